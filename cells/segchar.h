// The geometry of one character of the radio's segment display: its segments, each made of
// triangles, read from the text-table key "GI_PCG_Seg_Data", and which segments are lit.
// The segment-font drawing uses one shared instance (its geometry through CellHost); the
// segment-pattern editor builds its own and toggles segments with the mouse.
//
// Key format, each line trimmed of blanks first: the segment lines come first, one per
// segment: a decimal count t, then for each of the |t| triangles a '|' followed by three
// points "(x, y)" (other characters between the points are ignored). A negative count makes
// a segment that is drawn in the font but cannot be clicked. The segment lines are counted up
// to the first line that starts with '#', without the lines that start with "//" and the lines
// that are exactly "0": such lines may only follow the segment lines.
//
// A pattern lights segment i with bit (n - 1 - i): the first segment is the most significant.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cells/cellhost.h"

class cmcGTex;

using SegPoint = SegFontGeometry::Point;

// True when P lies inside the triangle ABC or on its edges: the areas of the three triangles
// that P makes with the sides add up to the area of ABC (within 0.01).
bool PointInTriangle(SegPoint a, SegPoint b, SegPoint c, SegPoint p);

struct dataTriangle {
    SegPoint points[3];
    int number = 0;  // its place within its segment

    bool Contains(int x, int y) const;
};

class Segment {
public:
    // Segment of the (trimmed) definition line `line`, the line_number-th of the key. A
    // number that does not parse, or a triangle without its '|', is a defect of our own data.
    Segment(std::string_view line, int line_number);

    bool Contains(int x, int y) const;

    const std::vector<dataTriangle>& Triangles() const { return triangles_; }
    int LineNumber() const { return line_number_; }
    bool Clickable() const { return clickable_; }
    bool lit = false;

private:
    dataTriangle ReadTriangle(std::string_view line, int i) const;

    std::vector<dataTriangle> triangles_;
    int line_number_ = 0;
    bool clickable_ = false;
};

class Segchar {
public:
    static constexpr const char* kDataKey = "GI_PCG_Seg_Data";

    // Reads the segments from the program's text table, or from `table`. A missing key ends
    // the program (the text table's missing-key defect).
    Segchar();
    explicit Segchar(cmcGTex& table);

    int SegmentCount() const { return static_cast<int>(segments_.size()); }
    const Segment& SegmentAt(int i) const { return segments_.at(static_cast<size_t>(i)); }
    bool IsLit(int i) const { return SegmentAt(i).lit; }

    // Segment i is lit when bit (n - 1 - i) of the pattern is set; segments past the 32 bits
    // of the pattern are dark.
    void SetLitSegments(uint32_t pattern);
    // The pattern of the lit segments, clickable or not (the inverse of SetLitSegments).
    uint32_t LitPattern() const;
    // The first clickable segment, in line order, that contains the point changes its lit
    // state; no other segment changes.
    void ToggleAt(int x, int y);

    // Extents over every point of every triangle (all 0 without any triangle).
    int MinX() const { return geometry_.minX; }
    int MaxX() const { return geometry_.maxX; }
    int MinY() const { return geometry_.minY; }
    int MaxY() const { return geometry_.maxY; }

    // The segments' triangles and the extents, as the segment-font drawing reads them.
    const SegFontGeometry& Geometry() const { return geometry_; }

private:
    void Build(cmcGTex& table);

    std::vector<Segment> segments_;
    SegFontGeometry geometry_;
};
