#include "sheets/sheetcanvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <vector>

#include "common/qtfontcolor.h"

QtSheetCanvas::QtSheetCanvas(QPainter& painter, QPaintDevice* device, const QPalette& palette)
    : painter_(painter), device_(device), palette_(palette) {
    font_ = device_ ? QFont(painter_.font(), device_) : painter_.font();
}

QColor QtSheetCanvas::Q(TColor colour) const {
    return ToQColor(colour, palette_);
}

void QtSheetCanvas::SetBrushColor(TColor colour) {
    brush_color_ = colour;
    brush_clear_ = false;
}

void QtSheetCanvas::SetFont(const TFont& font) {
    // Pixel sizes are those of the device painted on, as the sheet measured its cells there.
    font_ = device_ ? QFont(ToQFont(font), device_) : ToQFont(font);
    font_color_ = font.color;
}

void QtSheetCanvas::FillRect(const WinRect& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    painter_.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Q(brush_color_));
}

void QtSheetCanvas::TextOut(int x, int y, std::string_view line, const WinRect* clip) {
    const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    const QFontMetrics metrics(font_, device_);
    painter_.save();
    painter_.setFont(font_);
    painter_.setPen(Q(font_color_));
    if (clip) painter_.setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()), Qt::IntersectClip);
    if (!brush_clear_)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), Q(brush_color_));
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.restore();
    pen_ = {x + metrics.horizontalAdvance(text), y};
}

int QtSheetCanvas::TextWidth(std::string_view line) {
    return QFontMetrics(font_, device_).horizontalAdvance(QString::fromUtf8(line.data(), qsizetype(line.size())));
}

int QtSheetCanvas::TextHeight(std::string_view) {
    return QFontMetrics(font_, device_).height();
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
