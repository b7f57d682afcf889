// What the cells draw on: the canvas a sheet paints (or prints) a cell on. The cells set the
// font colour (a cell that does not apply is drawn in silver), fill polygons (the segment font)
// and draw pictures; the sheets implement it on a QPainter, tests record the calls.
#pragma once

#include <QImage>
#include <span>

#include "common/fontcolor.h"
#include "platform/workarea.h"

struct CellPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CellPoint&) const = default;
};

class CellCanvas {
public:
    virtual ~CellCanvas() = default;

    virtual TColor FontColor() const = 0;
    virtual void SetFontColor(TColor colour) = 0;
    virtual TColor BrushColor() const = 0;
    virtual void SetBrushColor(TColor colour) = 0;
    // Fills the polygon with the brush colour and outlines it in the same colour.
    virtual void FillPolygon(std::span<const CellPoint> points) = 0;
    // Draws the picture stretched into the rectangle.
    virtual void StretchDraw(const WinRect& rect, const QImage& picture) = 0;
    // Draws the picture at its natural size with its top-left corner at (x, y).
    virtual void Draw(int x, int y, const QImage& picture) = 0;
};
