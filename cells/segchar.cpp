/*
 * Builds a segmented character from text definitions and keeps which of its segments are lit. Each
 * definition line becomes a Segment made of triangles, and Segchar copies all their points into
 * one geometry with its bounding box. Hit testing runs from Segchar through Segment to the single
 * triangle, while the lit state passes in and out as a bit pattern. A malformed definition ends in
 * a fatal defect, not in a partly built character.
 */
#include "cells/segchar.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "common/textutil.h"

namespace {

double PointDistance(SegPoint p, SegPoint q) {
    const double dx = static_cast<double>(p.x) - q.x;
    const double dy = static_cast<double>(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Distance of P from the line through A and B (from A when they are the same point). The
// products are taken in 64 bits so that large coordinates cannot overflow.
double PointLineDistance(SegPoint a, SegPoint b, SegPoint p) {
    if (a.x == b.x && a.y == b.y) return PointDistance(a, p);
    const int64_t dy = int64_t{a.y} - b.y;
    const int64_t dx = int64_t{a.x} - b.x;
    const int64_t cross = dy * (int64_t{b.x} - p.x) - dx * (int64_t{b.y} - p.y);
    // The cross product is twice the area of triangle A, B, P; dividing it by the length of AB
    // leaves the height of P above the line.
    return std::fabs(static_cast<double>(cross)) / std::sqrt(static_cast<double>(dy * dy + dx * dx));
}

double TriangleArea(SegPoint a, SegPoint b, SegPoint c) {
    return PointDistance(a, b) * PointLineDistance(a, b, c) * 0.5;
}

// A number of a definition line; blanks around it are allowed, anything else is a defect of
// our own text table.
int ParseSegNumber(std::string_view text, int line_number) {
    std::string trimmed(text);
    TrimBlanks(trimmed);
    int value = 0;
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over first.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // Requiring the parse to reach the end rejects trailing characters such as "12x", and the
    // error code catches numbers too large for an int.
    if (trimmed.empty() || error != std::errc() || end != last)
        FatalDefect(std::string(Segchar::kDataKey) + " line " + std::to_string(line_number) + ": '" + trimmed +
                    "' is not a valid integer value");
    return value;
}

[[noreturn]] void BadSegLine(int line_number, const char* what) {
    FatalDefect(std::string(Segchar::kDataKey) + " line " + std::to_string(line_number) + ": " + what);
}

bool IsSkippedLine(const std::string& line) { return line.rfind("//", 0) == 0 || line == "0"; }

}  // namespace

bool PointInTriangle(SegPoint a, SegPoint b, SegPoint c, SegPoint p) {
    // P splits the triangle into three whose areas add up to the whole only when P is inside or on
    // an edge. For (0,0), (4,0), (0,4) the area is 8: P (1,1) gives 2 + 2 + 4 = 8, while P (4,4)
    // gives 8 + 8 + 8 = 24. The 0.01 absorbs rounding in the square roots, which could otherwise
    // reject points that belong to the triangle.
    return TriangleArea(a, b, c) + 0.01 >= TriangleArea(a, b, p) + TriangleArea(a, p, c) + TriangleArea(p, b, c);
}

bool dataTriangle::Contains(int x, int y) const { return PointInTriangle(points[0], points[1], points[2], {x, y}); }

Segment::Segment(std::string_view line, int line_number) : line_number_(line_number) {
    const size_t bar = line.find('|');
    const int count = ParseSegNumber(line.substr(0, bar), line_number);
    // The sign of the leading count carries the clickable flag: "2" means two triangles that react
    // to a click, "-2" two triangles that ToggleAt passes over.
    clickable_ = count > 0;
    const int triangles = count < 0 ? -count : count;
    triangles_.reserve(static_cast<size_t>(triangles));
    for (int i = 0; i < triangles; ++i) triangles_.push_back(ReadTriangle(line, i));
}

dataTriangle Segment::ReadTriangle(std::string_view line, int i) const {
    size_t pos = std::string_view::npos;
    size_t from = 0;
    // Triangle i starts behind bar number i + 1, counted from the start of the line, so triangle 1
    // skips two bars.
    for (int bars = 0; bars <= i; ++bars) {
        pos = line.find('|', from);
        if (pos == std::string_view::npos) BadSegLine(line_number_, "a triangle is missing");
        from = pos + 1;
    }
    dataTriangle triangle;
    triangle.number = i;
    for (SegPoint& point : triangle.points) {
        const size_t open = line.find('(', from);
        // A failed search hands npos on to the next one, so the single test of the closing bracket
        // catches a missing bracket or comma.
        const size_t comma = open == std::string_view::npos ? open : line.find(',', open + 1);
        const size_t close = comma == std::string_view::npos ? comma : line.find(')', comma + 1);
        if (close == std::string_view::npos) BadSegLine(line_number_, "a point is missing");
        point.x = ParseSegNumber(line.substr(open + 1, comma - open - 1), line_number_);
        point.y = ParseSegNumber(line.substr(comma + 1, close - comma - 1), line_number_);
        from = close + 1;
    }
    return triangle;
}

bool Segment::Contains(int x, int y) const {
    for (const dataTriangle& triangle : triangles_)
        if (triangle.Contains(x, y)) return true;
    return false;
}

Segchar::Segchar() { Build(TheGTex()); }

Segchar::Segchar(cmcGTex& table) { Build(table); }

void Segchar::Build(cmcGTex& table) {
    std::vector<std::string> lines;
    int counted = 0;
    for (int n = 0;; ++n) {
        std::string line = LookupText(table, kDataKey, n);
        // The '#' line is the only way out of this loop, so the table's text must have one. It is
        // tested before trimming, so the '#' has to be the very first character.
        if (!line.empty() && line[0] == '#') break;
        TrimBlanks(line);
        if (!IsSkippedLine(line)) ++counted;
        lines.push_back(std::move(line));
    }
    segments_.reserve(static_cast<size_t>(counted));
    for (int i = 0; i < counted; ++i) segments_.emplace_back(lines[static_cast<size_t>(i)], i);

    bool first = true;
    geometry_.segments.reserve(segments_.size());
    for (const Segment& segment : segments_) {
        auto& triangles = geometry_.segments.emplace_back();
        for (const dataTriangle& triangle : segment.Triangles()) {
            triangles.push_back({triangle.points[0], triangle.points[1], triangle.points[2]});
            for (const SegPoint& p : triangle.points) {
                // The first point seeds the box; starting from a fixed zero would stretch it to
                // the origin for shapes lying away from it. Without any point the bounds keep
                // their initial values.
                if (first) {
                    geometry_.minX = geometry_.maxX = p.x;
                    geometry_.minY = geometry_.maxY = p.y;
                    first = false;
                    continue;
                }
                geometry_.minX = std::min(geometry_.minX, p.x);
                geometry_.maxX = std::max(geometry_.maxX, p.x);
                geometry_.minY = std::min(geometry_.minY, p.y);
                geometry_.maxY = std::max(geometry_.maxY, p.y);
            }
        }
    }
}

void Segchar::SetLitSegments(uint32_t pattern) {
    const int n = SegmentCount();
    for (int i = 0; i < n; ++i) {
        // The first segment takes the highest bit. With seven segments, pattern 65 (binary
        // 1000001) lights segments 0 and 6.
        const int bit = n - 1 - i;
        // Shifting a 32-bit value by 32 or more is undefined, so the range is tested first; a
        // segment whose bit would lie beyond 31 is turned off.
        segments_[static_cast<size_t>(i)].lit = bit < 32 && ((pattern >> bit) & 1u) != 0;
    }
}

uint32_t Segchar::LitPattern() const {
    const int n = SegmentCount();
    uint32_t pattern = 0;
    for (int i = 0; i < n; ++i) {
        // The bit order must match SetLitSegments, so that a pattern set there reads back the
        // same, apart from bits that have no segment.
        const int bit = n - 1 - i;
        if (bit < 32 && segments_[static_cast<size_t>(i)].lit) pattern |= 1u << bit;
    }
    return pattern;
}

void Segchar::ToggleAt(int x, int y) {
    for (Segment& segment : segments_) {
        if (segment.Clickable() && segment.Contains(x, y)) {
            segment.lit = !segment.lit;
            // Stopping at the first hit matters because edges count as inside: a click on an edge
            // shared by two segments toggles only the earlier one.
            return;
        }
    }
}
