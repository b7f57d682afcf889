// What a sheet paints its cells on. The painter of the cells draws through this small canvas:
// fill a rectangle in the brush colour, write a line of text (optionally clipped) that moves
// the pen, polygons with a pen width and a fill, pictures and text measures. It is also the
// cells' own CellCanvas. QtSheetCanvas paints on a QPainter (the grid's viewport, a preview
// image or a printer); the tests record the calls instead.
#pragma once

#include <QFont>
#include <QPalette>
#include <memory>
#include <span>
#include <string_view>

#include "cells/cellcanvas.h"
#include "common/fontcolor.h"
#include "platform/workarea.h"

class QPainter;
class QPaintDevice;

class SheetCanvas : public CellCanvas {
public:
    // The font (its colour becomes the font colour).
    virtual void SetFont(const TFont& font) = 0;
    // Brush style: a clear brush makes text draw without a background.
    virtual bool BrushClear() const = 0;
    virtual void SetBrushClear(bool clear) = 0;
    // Fills the rectangle with the brush colour.
    virtual void FillRect(const WinRect& rect) = 0;
    // Writes one line of text (UTF-8) with its top-left corner at (x, y) in the font colour,
    // clipped to `clip` when one is given; the pen moves to (x + width, y).
    virtual void TextOut(int x, int y, std::string_view line, const WinRect* clip = nullptr) = 0;
    virtual CellPoint PenPos() const = 0;
    virtual void MoveTo(int x, int y) = 0;
    // Width and height of one line in the current font.
    virtual int TextWidth(std::string_view line) = 0;
    virtual int TextHeight(std::string_view line) = 0;
    // A polygon outlined by a pen of `pen_width` in `pen` and filled with `fill`.
    virtual void Polygon(std::span<const CellPoint> points, int pen_width, TColor pen, TColor fill) = 0;
};

struct SheetFontSlot;

// The canvas on a QPainter. Fonts are bound to the painted device's resolution; system
// colours resolve through `palette`. Fonts, their metrics and the shaped lines of text are
// kept between canvases (a repaint writes the same texts again), so a cell's text is shaped
// once and measured from the cache.
class QtSheetCanvas : public SheetCanvas {
public:
    QtSheetCanvas(QPainter& painter, QPaintDevice* device, const QPalette& palette);
    ~QtSheetCanvas() override;
    QtSheetCanvas(const QtSheetCanvas&) = delete;
    QtSheetCanvas& operator=(const QtSheetCanvas&) = delete;

    TColor FontColor() const override { return font_color_; }
    void SetFontColor(TColor colour) override { font_color_ = colour; }
    TColor BrushColor() const override { return brush_color_; }
    void SetBrushColor(TColor colour) override;
    void FillPolygon(std::span<const CellPoint> points) override;
    void StretchDraw(const WinRect& rect, const QImage& picture) override;
    void Draw(int x, int y, const QImage& picture) override;

    void SetFont(const TFont& font) override;
    bool BrushClear() const override { return brush_clear_; }
    void SetBrushClear(bool clear) override { brush_clear_ = clear; }
    void FillRect(const WinRect& rect) override;
    void TextOut(int x, int y, std::string_view line, const WinRect* clip = nullptr) override;
    CellPoint PenPos() const override { return pen_; }
    void MoveTo(int x, int y) override { pen_ = {x, y}; }
    int TextWidth(std::string_view line) override;
    int TextHeight(std::string_view line) override;
    void Polygon(std::span<const CellPoint> points, int pen_width, TColor pen, TColor fill) override;

private:
    QColor Q(TColor colour) const;
    // The font slot of the current font (made on first use).
    SheetFontSlot& Slot();

    QPainter& painter_;
    QPaintDevice* device_;
    QPalette palette_;
    // Glyph runs drawn straight on a raster engine; other engines (printers) get the text.
    bool raster_ = false;
    TFont tfont_;
    bool font_set_ = false;
    SheetFontSlot* slot_ = nullptr;
    std::unique_ptr<SheetFontSlot> own_slot_;
    TColor font_color_ = clWindowText;
    TColor brush_color_ = clWindow;
    bool brush_clear_ = false;
    CellPoint pen_;
};
