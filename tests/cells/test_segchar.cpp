/*
 * Checks how segment geometry is read from a text table, and how lit segments map to a bit pattern
 * and to clicks. Two tests load the shipped table and the others feed a few lines through a small
 * wrapper, so every number can be checked by hand. Segment 0 is the highest used bit, so with 14
 * segments, segment i is bit 13 - i. The last tests cover flat or empty geometry and malformed
 * lines, which must throw while the object is being built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/segchar.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "tests/support/shippedtexts.h"

namespace {

// A table holding only the segment key with the given lines.
class SegTable {
public:
    // The lines are framed as one key section: the key goes in front, and the next key and the end
    // mark go behind, so reading stops after the given lines.
    explicit SegTable(std::vector<std::string> lines) {
        lines.insert(lines.begin(), "#GI_PCG_Seg_Data");
        lines.push_back("#Next_Key");
        lines.push_back("#End_Of_Ovl");
        table.UseLines(std::move(lines));
    }
    cmcGTex table;
};

// The centre of gravity of a triangle, well inside it.
SegPoint Centre(const SegFontGeometry::Triangle& t) {
    return {(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
}

TEST(SegcharShipped, FourteenSegmentsInPatternOrder) {
    ScopedShippedTexts texts;
    Segchar segchar;
    ASSERT_EQ(segchar.SegmentCount(), 14);
    // 0x3F24 has bits 13 to 8, 5 and 2 set. Counted down from bit 13, these are segments 0 to 5, 8
    // and 11.
    segchar.SetLitSegments(0x3F24);  // the digit 0
    std::vector<int> lit;
    for (int i = 0; i < segchar.SegmentCount(); ++i)
        if (segchar.IsLit(i)) lit.push_back(i);
    EXPECT_EQ(lit, (std::vector<int>{0, 1, 2, 3, 4, 5, 8, 11}));
    EXPECT_EQ(segchar.LitPattern(), 0x3F24u);
    EXPECT_EQ(segchar.Geometry().segments.size(), 14u);
    EXPECT_GT(segchar.Geometry().SpanX(), 1);
    EXPECT_GT(segchar.Geometry().SpanY(), segchar.Geometry().SpanX());
}

// Every segment of our geometry is clickable, and a click inside any of its triangles toggles
// that segment alone: no two segments overlap.
TEST(SegcharShipped, EachTriangleTogglesOnlyItsSegment) {
    ScopedShippedTexts texts;
    Segchar segchar;
    const SegFontGeometry& geometry = segchar.Geometry();
    for (int i = 0; i < segchar.SegmentCount(); ++i) {
        EXPECT_TRUE(segchar.SegmentAt(i).Clickable()) << i;
        for (const auto& triangle : geometry.segments[static_cast<size_t>(i)]) {
            // Clearing first makes the pattern after the click exactly one bit. A second segment
            // under the same point would show up as an extra or different bit.
            segchar.SetLitSegments(0);
            const SegPoint c = Centre(triangle);
            segchar.ToggleAt(c.x, c.y);
            EXPECT_EQ(segchar.LitPattern(), 1u << (13 - i)) << "segment " << i << " at " << c.x << "," << c.y;
        }
    }
}

// The border belongs to the triangle: (5,5) lies on the slanted edge x + y = 10 and counts as
// inside, while (6,5) with sum 11 does not.
TEST(PointInTriangle, InsideOnEdgeOutsideAndDegenerate) {
    const SegPoint a{0, 0}, b{10, 0}, c{0, 10};
    struct Case {
        SegPoint p;
        bool inside;
    } cases[] = {
        {{2, 2}, true},   {{0, 0}, true},     {{5, 0}, true},   {{5, 5}, true},  // corner, edges
        {{0, 7}, true},   {{6, 5}, false},    {{-1, 0}, false}, {{11, 0}, false},
        {{3, -1}, false}, {{10, 10}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(PointInTriangle(a, b, c, k.p), k.inside) << k.p.x << "," << k.p.y;
    // Coordinates whose products pass 32 bits.
    EXPECT_TRUE(PointInTriangle({0, 0}, {100000, 0}, {0, 100000}, {20000, 20000}));
    // The slanted edge is x + y = 100000, so the sum 120000 lies outside. 100000 * 100000 is
    // 10^10, far beyond 32 bits, and a wrapped product could flip the sign of a side test.
    EXPECT_FALSE(PointInTriangle({0, 0}, {100000, 0}, {0, 100000}, {60000, 60000}));
}

TEST(Segchar, ReadsCountsTrianglesAndExtents) {
    // The number before the bar is the triangle count, and a minus sign makes the segment not
    // clickable. Blanks, dashes and other separators between the points are skipped.
    SegTable t({"  2 |( 0 , 0 )-(10,0)x(0,10)| (10,0)(10,10)(0,10)  ", "-1|(20,-5)(30,0)(20,5)", "+1|(1,1)(2,1)(1,2)",
                "// comments and zero lines after the segments do not count", "0", "// more"});
    Segchar segchar(t.table);
    ASSERT_EQ(segchar.SegmentCount(), 3);
    const Segment& first = segchar.SegmentAt(0);
    ASSERT_EQ(first.Triangles().size(), 2u);
    EXPECT_EQ(first.Triangles()[1].number, 1);
    EXPECT_EQ(first.Triangles()[1].points[1].x, 10);
    EXPECT_EQ(first.Triangles()[1].points[1].y, 10);
    EXPECT_TRUE(first.Clickable());
    EXPECT_FALSE(segchar.SegmentAt(1).Clickable());
    EXPECT_EQ(segchar.SegmentAt(1).Triangles().size(), 1u);
    // Line numbers start at 0 below the key, so the third line is 2.
    EXPECT_EQ(segchar.SegmentAt(2).LineNumber(), 2);
    EXPECT_EQ(segchar.MinX(), 0);
    EXPECT_EQ(segchar.MaxX(), 30);
    // The -5 comes from the segment that cannot be clicked, so the extents cover such segments
    // too.
    EXPECT_EQ(segchar.MinY(), -5);
    EXPECT_EQ(segchar.MaxY(), 10);
}

TEST(Segchar, PatternBitsAndToggles) {
    // Segment 0 and 1 share the point (10,0); segment 2 cannot be clicked.
    SegTable t({"1|(0,0)(10,0)(0,10)", "1|(10,0)(20,0)(20,10)", "-1|(30,0)(40,0)(30,10)"});
    Segchar segchar(t.table);
    // With three segments, bit 2 is segment 0 and bit 0 is segment 2.
    segchar.SetLitSegments(0b101);
    EXPECT_TRUE(segchar.IsLit(0));
    EXPECT_FALSE(segchar.IsLit(1));
    EXPECT_TRUE(segchar.IsLit(2));

    segchar.ToggleAt(10, 0);  // shared point: the first segment only
    EXPECT_EQ(segchar.LitPattern(), 0b001u);
    segchar.ToggleAt(15, 0);  // on the edge of segment 1
    EXPECT_EQ(segchar.LitPattern(), 0b011u);
    segchar.ToggleAt(32, 2);  // inside the segment that cannot be clicked
    EXPECT_EQ(segchar.LitPattern(), 0b011u);
    segchar.ToggleAt(100, 100);  // nowhere
    EXPECT_EQ(segchar.LitPattern(), 0b011u);
    // Bits above the segments change nothing.
    segchar.SetLitSegments(0xFFFFFFF8u);
    EXPECT_EQ(segchar.LitPattern(), 0u);
}

// A span is never less than 1: here all y are 5, yet SpanY is 1, while SpanX is 9 - 5 = 4.
TEST(Segchar, FlatAndEmptyExtentsNeverDivideByZero) {
    SegTable flat({"1|(5,5)(9,5)(7,5)"});
    Segchar segchar(flat.table);
    EXPECT_EQ(segchar.Geometry().SpanX(), 4);
    EXPECT_EQ(segchar.Geometry().SpanY(), 1);

    SegTable empty({"// nothing"});
    Segchar none(empty.table);
    EXPECT_EQ(none.SegmentCount(), 0);
    EXPECT_EQ(none.MinX(), 0);
    EXPECT_EQ(none.MaxY(), 0);
    EXPECT_EQ(none.Geometry().SpanX(), 1);
    none.SetLitSegments(0xFFFF);
    EXPECT_EQ(none.LitPattern(), 0u);
}

TEST(Segchar, BadLinesAreDefectsOfOurData) {
    const std::vector<std::vector<std::string>> bad = {
        {"x|(0,0)(1,0)(0,1)"},      // count
        {"1|(0,0)(1,a)(0,1)"},      // coordinate
        {"2|(0,0)(1,0)(0,1)"},      // second triangle missing
        {"1|(0,0)(1,0)"},           // third point missing
        {"1|(0,0)(1,0)(0,1 2)"},    // two numbers
        {"|(0,0)(1,0)(0,1)"},       // empty count
    };
    for (const auto& lines : bad) {
        SegTable t(lines);
        EXPECT_THROW(Segchar segchar(t.table), FatalDefectError) << lines[0];
    }
    // A missing key is a defect, unlike a key without segment lines, which gives zero segments.
    cmcGTex no_key;
    no_key.UseLines({"#Other", "1", "#End_Of_Ovl"});
    EXPECT_THROW(Segchar segchar(no_key), FatalDefectError);
}

}  // namespace
