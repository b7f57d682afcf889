#include "sheets/sheetcanvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/qtfontcolor.h"

namespace {

// Lines kept per font before the font's lines are forgotten (a long session must not grow).
constexpr size_t kMaxLinesPerFont = 4096;

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One measured line of text; its glyph runs are shaped when it is first drawn.
struct ShapedLine {
    QString text;
    int width = 0;
    bool shaped = false;
    bool plain = true;  // no control characters: its glyph runs can be drawn directly
    QList<QGlyphRun> runs;  // positions relative to the left end of the baseline
};

// What identifies a font slot: the font's description (not its colour), the device's
// resolution and the application font the description starts from.
struct FontKey {
    std::string name;
    int charset = 0;
    int style = 0;
    int pitch = 0;
    int height = 0;
    int dpi_x = -1;
    int dpi_y = -1;
    int generation = 0;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    size_t operator()(const FontKey& k) const {
        size_t h = std::hash<std::string>{}(k.name);
        for (int v : {k.charset, k.style, k.pitch, k.height, k.dpi_x, k.dpi_y, k.generation})
            h = h * 1000003u ^ std::hash<int>{}(v);
        return h;
    }
};

}  // namespace

struct SheetFontSlot {
    SheetFontSlot(const QFont& f, QPaintDevice* device) : font(f), metrics(f, device) {
        height = metrics.height();
        ascent = metrics.ascent();
        decorated = f.underline() || f.strikeOut() || f.overline();
    }
    QFont font;
    QFontMetrics metrics;
    int height = 0;
    int ascent = 0;
    // Underlined or struck-out text is left to the painter's text drawing, which places the
    // lines its own way.
    bool decorated = false;
    std::unordered_map<std::string, ShapedLine, StringHash, std::equal_to<>> lines;

    ShapedLine& Line(std::string_view line) {
        auto it = lines.find(line);
        if (it != lines.end()) return it->second;
        if (lines.size() >= kMaxLinesPerFont) lines.clear();
        ShapedLine shaped;
        shaped.text = QString::fromUtf8(line.data(), qsizetype(line.size()));
        shaped.width = metrics.horizontalAdvance(shaped.text);
        for (const QChar c : shaped.text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) shaped.plain = false;
        return lines.emplace(std::string(line), std::move(shaped)).first->second;
    }
};

namespace {

// The font table of the program's painting thread. A slot lives as long as the program (a
// canvas keeps a pointer to it); a change of the application font starts a new generation.
struct FontSlots {
    std::unordered_map<FontKey, std::unique_ptr<SheetFontSlot>, FontKeyHash> table;
    QFont app_font;
    int generation = 0;
    bool app_font_known = false;

    void CheckAppFont() {
        const QFont app = QGuiApplication::font();
        if (app_font_known && app == app_font) return;
        if (app_font_known) ++generation;
        app_font = app;
        app_font_known = true;
    }

    SheetFontSlot& For(const TFont& font, QPaintDevice* device) {
        FontKey key{font.name,
                    font.charset,
                    font.style,
                    static_cast<int>(font.pitch),
                    font.Height(),
                    device ? device->logicalDpiX() : -1,
                    device ? device->logicalDpiY() : -1,
                    generation};
        auto it = table.find(key);
        if (it == table.end()) {
            // Pixel sizes are those of the device painted on, as the sheet measured its cells there.
            const QFont qfont = device ? QFont(ToQFont(font), device) : ToQFont(font);
            it = table.emplace(std::move(key), std::make_unique<SheetFontSlot>(qfont, device)).first;
        }
        return *it->second;
    }
};

FontSlots& TheFontSlots() {
    static FontSlots table;
    return table;
}

}  // namespace

QtSheetCanvas::QtSheetCanvas(QPainter& painter, QPaintDevice* device, const QPalette& palette)
    : painter_(painter), device_(device), palette_(palette) {
    raster_ = painter_.paintEngine() != nullptr && painter_.paintEngine()->type() == QPaintEngine::Raster;
    TheFontSlots().CheckAppFont();
}

QtSheetCanvas::~QtSheetCanvas() = default;

QColor QtSheetCanvas::Q(TColor colour) const {
    return ToQColor(colour, palette_);
}

SheetFontSlot& QtSheetCanvas::Slot() {
    if (slot_) return *slot_;
    if (font_set_) {
        slot_ = &TheFontSlots().For(tfont_, device_);
    } else {
        // No font set yet: the painter's own font, kept by this canvas alone.
        own_slot_ = std::make_unique<SheetFontSlot>(device_ ? QFont(painter_.font(), device_) : painter_.font(),
                                                    device_);
        slot_ = own_slot_.get();
    }
    return *slot_;
}

void QtSheetCanvas::SetBrushColor(TColor colour) {
    brush_color_ = colour;
    brush_clear_ = false;
}

void QtSheetCanvas::SetFont(const TFont& font) {
    font_color_ = font.color;
    TFont plain = font;
    plain.color = 0;
    if (font_set_ && plain == tfont_) return;
    tfont_ = plain;
    font_set_ = true;
    slot_ = nullptr;
}

void QtSheetCanvas::FillRect(const WinRect& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    painter_.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Q(brush_color_));
}

namespace {

// Shapes the line as drawText shapes a single line; the runs are moved onto the baseline.
void Shape(ShapedLine& shaped, const SheetFontSlot& slot, QPaintDevice* device, Qt::LayoutDirection direction) {
    QTextLayout layout(shaped.text, slot.font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine text_line = layout.createLine();
    if (text_line.isValid()) text_line.setPosition(QPointF(0, 0));
    layout.endLayout();
    if (text_line.isValid()) {
        const qreal ascent = text_line.ascent();
        shaped.runs = text_line.glyphRuns();
        for (QGlyphRun& run : shaped.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions) p.ry() -= ascent;
            run.setPositions(positions);
        }
    }
    shaped.shaped = true;
}

}  // namespace

void QtSheetCanvas::TextOut(int x, int y, std::string_view line, const WinRect* clip) {
    SheetFontSlot& slot = Slot();
    ShapedLine& shaped = slot.Line(line);
    const bool direct = raster_ && shaped.plain && !slot.decorated;
    if (direct && !clip) {
        // The common case changes the pen alone: put it back rather than save and restore the
        // painter's whole state.
        if (!shaped.shaped) Shape(shaped, slot, device_, painter_.layoutDirection());
        if (!brush_clear_) painter_.fillRect(QRect(x, y, shaped.width, slot.height), Q(brush_color_));
        const QPen pen = painter_.pen();
        painter_.setPen(Q(font_color_));
        const QPointF origin(x, y + slot.ascent);
        for (const QGlyphRun& run : shaped.runs) painter_.drawGlyphRun(origin, run);
        painter_.setPen(pen);
        pen_ = {x + shaped.width, y};
        return;
    }
    painter_.save();
    if (clip) painter_.setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()), Qt::IntersectClip);
    if (!brush_clear_) painter_.fillRect(QRect(x, y, shaped.width, slot.height), Q(brush_color_));
    painter_.setPen(Q(font_color_));
    if (direct) {
        if (!shaped.shaped) Shape(shaped, slot, device_, painter_.layoutDirection());
        const QPointF origin(x, y + slot.ascent);
        for (const QGlyphRun& run : shaped.runs) painter_.drawGlyphRun(origin, run);
    } else {
        painter_.setFont(slot.font);
        painter_.drawText(QPoint(x, y + slot.ascent), shaped.text);
    }
    painter_.restore();
    pen_ = {x + shaped.width, y};
}

int QtSheetCanvas::TextWidth(std::string_view line) {
    return Slot().Line(line).width;
}

int QtSheetCanvas::TextHeight(std::string_view) {
    return Slot().height;
}

void QtSheetCanvas::Polygon(std::span<const CellPoint> points, int pen_width, TColor pen, TColor fill) {
    QPolygon polygon;
    for (const CellPoint& p : points) polygon << QPoint(p.x, p.y);
    painter_.save();
    painter_.setPen(QPen(Q(pen), pen_width));
    painter_.setBrush(Q(fill));
    painter_.drawPolygon(polygon);
    painter_.restore();
}

void QtSheetCanvas::FillPolygon(std::span<const CellPoint> points) {
    Polygon(points, 1, brush_color_, brush_color_);
}

void QtSheetCanvas::StretchDraw(const WinRect& rect, const QImage& picture) {
    painter_.drawImage(QRect(rect.left, rect.top, rect.Width(), rect.Height()), picture);
}

void QtSheetCanvas::Draw(int x, int y, const QImage& picture) {
    painter_.drawImage(QPoint(x, y), picture);
}
