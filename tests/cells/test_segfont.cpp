/*
 * Checks the segment font from character codes to drawn polygons, and the cells that edit such
 * text. Codes select 14-bit glyphs, a percent notation carries bytes as printable text, and a
 * recording canvas captures each polygon so that positions and colours can be compared exactly.
 * The cell tests build on the drawing fixture and send keys or input text through the edit
 * functions, then look at the stored bytes, the shown text and the requests sent to a fake user
 * interface port. The last test paints the real font into an image.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "cells/editsegfont.h"
#include "cells/segchar.h"
#include "cells/segfont.h"
#include "common/qtfontcolor.h"
#include "sheets/sheetcanvas.h"
#include "tests/support/cellbench.h"
#include "tests/support/testutil.h"

namespace {

// Start value of the out parameter. The edit functions set it to 1 when they open an editor, so
// finding -1 afterwards proves that they left it alone.
constexpr int kUntouched = -1;

// Builds a buffer from byte values, so zero and high bytes can be written without string literal
// trouble.
cmcBuff Bytes(std::initializer_list<uint8_t> bytes) {
    cmcBuff b;
    for (uint8_t x : bytes) b.AppendByte(x);
    return b;
}

std::vector<uint8_t> ToVector(const cmcBuff& b) {
    return std::vector<uint8_t>(b.Data(), b.Data() + b.Length());
}

// ---- Character classes and glyphs ----

TEST(SegmentFont, CharacterClasses) {
    // The rows sit on both sides of each class border: 15/16, 31/32, 126/127 and 255/256. Code 127
    // is in two classes at once, as it counts as text and still needs escaping.
    struct Case {
        int code;
        bool user, escape, text, nibble;
    };
    const Case cases[] = {
        {0, false, false, false, true},   {15, false, false, false, true}, {16, true, true, false, false},
        {31, true, true, false, false},   {32, false, false, true, false},  {126, false, false, true, false},
        {127, false, true, true, false},  {255, false, true, true, false},  {256, false, false, false, false},
        {-1, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUserCharCode(c.code), c.user) << c.code;
        EXPECT_EQ(NeedsPercentEscape(c.code), c.escape) << c.code;
        EXPECT_EQ(IsTextOrHighChar(c.code), c.text) << c.code;
        EXPECT_EQ(IsNibbleValue(c.code), c.nibble) << c.code;
    }
}

TEST(SegmentFont, GlyphsByCode) {
    // 96 glyphs cover the codes 32 to 127. Each must stay below 0x4000, because bit 13 is segment
    // 0 and higher bits have no segment.
    static_assert(SegmentFontGlyphs.size() == 96);
    EXPECT_TRUE(std::all_of(SegmentFontGlyphs.begin(), SegmentFontGlyphs.end(), [](uint16_t p) { return p < 0x4000; }));
    SegUserGlyphs user{};
    // User glyphs belong to the codes 16 to 31, with index code - 16, so entry 1 is drawn for code
    // 17 and entry 15 for code 31.
    user[1] = 0x1234;
    user[15] = 0x0FFF;
    EXPECT_EQ(SegmentGlyphOf('0', user), 0x3F24);
    EXPECT_EQ(SegmentGlyphOf('A', user), 0x3B18);
    EXPECT_EQ(SegmentGlyphOf(' ', user), 0);
    EXPECT_EQ(SegmentGlyphOf(127, user), 0x0405);
    EXPECT_EQ(SegmentGlyphOf(17, user), 0x1234);
    EXPECT_EQ(SegmentGlyphOf(31, user), 0x0FFF);
    for (int code : {0, 15, 128, 200, 255}) EXPECT_EQ(SegmentGlyphOf(code, user), 0) << code;

    // Two bytes make one glyph, high byte first: entry 0 is 0x0000 and entry 1 is 0x1234. The
    // single 0xAB has no partner, so entry 2 keeps its zero.
    const uint8_t image_bytes[] = {0x00, 0x00, 0x12, 0x34, 0xAB};
    const SegUserGlyphs read = UserGlyphsFromBytes(image_bytes);
    EXPECT_EQ(read[1], 0x1234);
    EXPECT_EQ(read[2], 0);  // only one byte of it was handed in
}

// ---- Percent escaping ----

TEST(PercentText, Escape) {
    // 20 becomes %14 and 200 becomes %C8. The 0 byte ends the text, so the 66 behind it is not
    // written.
    EXPECT_EQ(EscapePercentText(Bytes({65, 20, 200, 0, 66})), "A%14%C8");
    EXPECT_EQ(EscapePercentText(Bytes({'%', ' ', '~', 127, 16, 31, 255})), "%% ~%7F%10%1F%FF");
    // Every code below 16 that is tried here ends the text, not only 0.
    EXPECT_EQ(EscapePercentText(Bytes({'A', 15, 'B'})), "A");
    EXPECT_EQ(EscapePercentText(Bytes({})), "");
    cmcBuff long_text;
    long_text.AppendFill('x', 1500);
    EXPECT_EQ(EscapePercentText(long_text), std::string(1024, 'x'));
}

TEST(PercentText, Unescape) {
    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    // Only two hex digits with a value of at least 16 are decoded: %41 gives 'A', but %0F stays as
    // three characters, as does %G1. A doubled percent sign gives one. Byte 127 must be written as
    // %7F, because a raw 127 is turned into a blank like the other control characters.
    const Case cases[] = {
        {"A%41%%%0F", {'A', 'A', '%', '%', '0', 'F'}},
        {"A%14%C8", {65, 20, 200}},
        {"%c8%Ff", {200, 255}},
        {"%", {'%'}},
        {"%4", {'%', '4'}},
        {"x%G1", {'x', '%', 'G', '1'}},
        {"%7F", {127}},
        {"\xC3\xA9", {0xE9}},                 // é
        {"\xE2\x82\xAC", {' '}},              // € is above U+00FF
        {"a\tb\x7F", {'a', ' ', 'b', ' '}},   // controls
        {"\xFF\xFE", {' ', ' '}},             // not UTF-8
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ToVector(UnescapePercentText(c.text)), c.bytes) << c.text;

    // At most 1024 characters are read; a two-byte character counts once.
    std::string long_text;
    for (int i = 0; i < 1100; ++i) long_text += "\xC3\xA9";
    // The 1100 characters take 2200 bytes of UTF-8, so a limit counted in bytes would give only
    // 512 here.
    EXPECT_EQ(UnescapePercentText(long_text).Length(), 1024);
}

TEST(PercentText, EveryByteStringRoundTrips) {
    cmcBuff all;
    // The loop starts at 16 because lower codes end the escaped text. The result has 531
    // characters, which stays below the limit of 1024, so nothing is cut.
    for (int b = 16; b <= 255; ++b) all.AppendByte(static_cast<uint8_t>(b));
    const std::string text = EscapePercentText(all);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; }));
    EXPECT_EQ(ToVector(UnescapePercentText(text)), ToVector(all));
}

// ---- Drawing ----

// A geometry of 14 segments: segment i is one triangle; segment 0 spans the extents 0..100 x
// 0..200.
SegFontGeometry TestGeometry() {
    // One triangle per segment means one recorded polygon per lit segment. The round extents make
    // the scale easy to follow: a pitch of 10 gives 0.8 * 10 / 100 = 0.08.
    SegFontGeometry g;
    g.segments.push_back({{{{0, 0}, {100, 0}, {0, 200}}}});
    for (int i = 1; i < 14; ++i) g.segments.push_back({{{{i, i}, {i + 10, i}, {i, i + 10}}}});
    g.minX = 0;
    g.maxX = 100;
    g.minY = 0;
    g.maxY = 200;
    return g;
}

// Number of set bits, which is the number of polygons expected for one character in the test
// geometry.
int LitCount(uint16_t pattern) {
    return __builtin_popcount(pattern);
}

class SegTextDrawTest : public ::testing::Test {
protected:
    SegTextDrawTest() { bench.host.segment_geometry = TestGeometry(); }

    // Gives a capsule ready for drawing on the recording canvas. Earlier calls are dropped, and
    // pen and brush start in two different colours, so a test can tell the text colour from a
    // brush that was put back.
    std::unique_ptr<cmcCellCapsule> Drawn(WinRect rect) {
        auto capsule = bench.MakeCapsule(*cell, false);
        capsule->Canvas = &bench.canvas;
        capsule->CellRect = rect;
        bench.canvas.calls.clear();
        bench.canvas.font_color = clNavy;
        bench.canvas.brush_color = clYellow;
        return capsule;
    }

    CellBench bench;
    // Members are initialised in the order they are declared, so the bench must stay above this
    // line, which already uses it.
    cmcCellObj* cell = &bench.Parse("{(%CT_Mch.CL_Mch_Text[0])}");
    SegUserGlyphs user{};
};

TEST_F(SegTextDrawTest, NarrowCellIsLimitedByItsWidth) {
    // 80 wide, 160 high, 8 characters: pitch 10, row 160; s = min(0.8 * 10 / 100, 0.8 * 160 / 200).
    auto capsule = Drawn(WinRect::FromSize(10, 20, 80, 160));
    const uint8_t text[] = {'A', 'B', 0};
    // The 0 byte stops the drawing after two characters although eight would fit.
    DrawSegText(*capsule, text, 8, 8, 1, user);
    const auto& calls = bench.canvas.calls;
    ASSERT_EQ(calls.size(), static_cast<size_t>(LitCount(0x3B18) + LitCount(0x3C4A)));
    // 'A' lights segment 0: (0,0) (100,0) (0,200) at s = 0.08, w = 10, offsets 1 and 16.
    const std::vector<CellPoint> first = {{11, 36}, {19, 36}, {11, 52}};
    EXPECT_EQ(calls[0].points, first);
    // 'B' is one pitch to the right.
    const auto b_first = calls[static_cast<size_t>(LitCount(0x3B18))];
    // 11 for the first character plus the pitch of 10 gives 21.
    EXPECT_EQ(b_first.points[0], (CellPoint{21, 36}));
    for (const auto& c : calls) EXPECT_EQ(c.brush, clNavy);
    // Drawing fills with the font colour but must hand the canvas back with its old brush.
    EXPECT_EQ(bench.canvas.brush_color, clYellow);
    EXPECT_EQ(bench.canvas.font_color, clNavy);
    EXPECT_EQ(capsule->Text, "");
}

TEST_F(SegTextDrawTest, RowsAndTheOliveTail) {
    // Two characters a row (n = 2 limits a), two rows: 'C' starts the second row in olive.
    auto capsule = Drawn(WinRect::FromSize(0, 0, 200, 400));
    const uint8_t text[] = {'0', '0', '0', '0', '0'};
    // The limit 2 caps the 8 characters per row, so the pitch is 200 / 2 = 100 and the row height
    // 400 / 2 = 200. The same limit marks where the colour changes: characters after the second
    // are olive.
    DrawSegText(*capsule, text, 2, 8, 2, user);
    const size_t per_char = static_cast<size_t>(LitCount(0x3F24));
    const auto& calls = bench.canvas.calls;
    ASSERT_EQ(calls.size(), 4 * per_char);  // the fifth would be on a third row
    EXPECT_EQ(calls[0].brush, clNavy);
    EXPECT_EQ(calls[2 * per_char - 1].brush, clNavy);
    EXPECT_EQ(calls[2 * per_char].brush, clOlive);
    EXPECT_EQ(calls.back().brush, clOlive);
    // Row height 200: the third character stands 200 lower than the first, at the left.
    EXPECT_EQ(calls[2 * per_char].points[0].y - calls[0].points[0].y, 200);
    EXPECT_EQ(calls[2 * per_char].points[0].x, calls[0].points[0].x);
    EXPECT_EQ(bench.canvas.brush_color, clYellow);
}

TEST_F(SegTextDrawTest, UserGlyphsAndBlanks) {
    user[1] = 0x2000;  // segment 0 only
    auto capsule = Drawn(WinRect::FromSize(0, 0, 80, 20));
    // Only code 17 has lit segments. 200 has no glyph, 5 is no text code, and 16 selects user
    // entry 0, which is empty.
    const uint8_t text[] = {17, 200, 5, 16, 0};
    DrawSegText(*capsule, text, 8, 8, 1, user);
    ASSERT_EQ(bench.canvas.calls.size(), 1u);
    // The top edge is 100 units wide at scale 0.08, so 8 pixels.
    EXPECT_EQ(bench.canvas.calls[0].points[1].x - bench.canvas.calls[0].points[0].x, 8);
}

TEST_F(SegTextDrawTest, NothingIsDrawnWithoutWhatItNeeds) {
    const uint8_t text[] = {'A', 0};
    struct Case {
        const char* what;
        WinRect rect;
        int n, a, b;
    };
    // Pitch and row height are whole numbers: 7 pixels for 8 characters and 1 pixel for 2 rows
    // both give 0. The zero counts must also end the drawing before they are used as divisors.
    const Case cases[] = {
        {"a of 0", WinRect::FromSize(0, 0, 80, 20), 8, 0, 1},
        {"b of 0", WinRect::FromSize(0, 0, 80, 20), 8, 8, 0},
        {"n of 0", WinRect::FromSize(0, 0, 80, 20), 0, 8, 1},
        {"narrower than a character", WinRect::FromSize(0, 0, 7, 20), 8, 8, 1},
        {"lower than a row", WinRect::FromSize(0, 0, 80, 1), 8, 8, 2},
        {"an inverted rectangle", WinRect{80, 20, 0, 0}, 8, 8, 1},
    };
    for (const Case& c : cases) {
        auto capsule = Drawn(c.rect);
        DrawSegText(*capsule, text, c.n, c.a, c.b, user);
        EXPECT_TRUE(bench.canvas.calls.empty()) << c.what;
    }
    auto capsule = Drawn(WinRect::FromSize(0, 0, 80, 20));
    // With minX also 0 the geometry has no width left to scale by.
    bench.host.segment_geometry->maxX = 0;
    DrawSegText(*capsule, text, 8, 8, 1, user);
    EXPECT_TRUE(bench.canvas.calls.empty()) << "flat geometry";
    bench.host.segment_geometry.reset();
    DrawSegText(*capsule, text, 8, 8, 1, user);
    EXPECT_TRUE(bench.canvas.calls.empty()) << "no geometry";
    capsule->Canvas = nullptr;
    // The geometry is put back so that the canvas is the only thing missing in the last case.
    bench.host.segment_geometry = TestGeometry();
    DrawSegText(*capsule, text, 8, 8, 1, user);
    EXPECT_TRUE(bench.canvas.calls.empty()) << "no canvas";
    // Leaving early must not leave a changed brush behind.
    EXPECT_EQ(bench.canvas.brush_color, clYellow);
}

// ---- The text and pattern cells ----

class SegTextCellTest : public SegTextDrawTest {
protected:
    struct Outcome {
        int result = 0;
        int out = kUntouched;
        std::string text;
    };
    // Runs one edit on a fresh capsule, so no key, mode or text carries over between calls. What
    // lasts is the field itself and the requests collected by the port.
    Outcome Call(std::span<uint8_t> field, bool wide, int key, int mode = kModeDisplay, std::string input = {},
                 bool grid = true) {
        auto capsule = bench.MakeCapsule(*cell, grid);
        capsule->Key = key;
        capsule->Mode = mode;
        capsule->InputText = std::move(input);
        Outcome o;
        o.result = wide ? EditSegTextWide(*capsule, field, user, &o.out) : EditSegTextNarrow(*capsule, field, user, &o.out);
        o.text = capsule->Text;
        return o;
    }
};

TEST_F(SegTextCellTest, NameCommitsBlankPaddedAndShowsTrimmed) {
    std::array<uint8_t, 8> name;
    // The old content is not blank, so a commit that failed to pad the rest would leave an x
    // behind.
    name.fill('x');
    const Outcome typed = Call(name, false, kKeyNone, kModeTyped, "AB");
    EXPECT_EQ(typed.result, 1);
    EXPECT_EQ(std::string(name.begin(), name.end()), "AB      ");
    EXPECT_EQ(typed.text, "AB");
    const Outcome shown = Call(name, false, kKeyNone, kModeDisplay, {}, false);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(shown.text, "AB");

    // The pop-up editor's escaped text, cut to the field.
    const Outcome picked = Call(name, false, kKeyNone, kModePick, "%10%C8 %%abcdefgh");
    EXPECT_EQ(picked.result, 1);
    EXPECT_EQ(std::vector<uint8_t>(name.begin(), name.end()),
              (std::vector<uint8_t>{16, 200, ' ', '%', 'a', 'b', 'c', 'd'}));
    EXPECT_EQ(picked.text, "%10%C8 %%abcd");

    // A 0 byte ends the shown text.
    name = {'H', 'I', 0, 'X', ' ', ' ', ' ', ' '};
    EXPECT_EQ(Call(name, false, kKeyNone).text, "HI");
}

TEST_F(SegTextCellTest, KeysOpenTheSegmentTextEditor) {
    std::array<uint8_t, 8> name = {'C', 'H', 17, ' ', ' ', ' ', ' ', ' '};
    user[1] = 0x1111;
    struct Case {
        int key;
        std::vector<uint8_t> start;
        bool select_all;
    };
    // Enter and Back open the editor with the present text, without its trailing blanks and fully
    // selected. A character key starts with that character alone and selects nothing, so further
    // typing adds to it.
    const Case cases[] = {
        {kKeyEnter, {'C', 'H', 17}, true},
        {kKeyBack, {'C', 'H', 17}, true},
        {'q', {'q'}, false},
        {kKeySpace, {' '}, false},
    };
    for (const Case& c : cases) {
        bench.port.requests.clear();
        const Outcome o = Call(name, false, c.key);
        EXPECT_EQ(o.out, 1) << c.key;
        EXPECT_EQ(o.result, 0);
        ASSERT_EQ(bench.port.requests.size(), 1u) << c.key;
        const FakeCellUiPort::Request& r = bench.port.requests[0];
        EXPECT_EQ(r.kind, FakeCellUiPort::Kind::SegmentText);
        EXPECT_EQ(r.start_bytes, c.start);
        EXPECT_EQ(r.select_all, c.select_all);
        EXPECT_EQ(r.length, 8);
        EXPECT_EQ(r.user_glyphs[1], 0x1111);
    }
    bench.port.requests.clear();
    // The same Enter key opens nothing when the capsule is made without the grid flag, and F1
    // opens nothing even with it.
    EXPECT_EQ(Call(name, false, kKeyEnter, kModeDisplay, {}, false).out, kUntouched);
    EXPECT_EQ(Call(name, false, kKeyF1).out, kUntouched);
    EXPECT_TRUE(bench.port.requests.empty());
}

TEST_F(SegTextCellTest, WideFieldsDrawTwentyFiveARow) {
    // The field is full and has no 0 byte, so its length alone ends the drawing.
    std::array<uint8_t, 100> message;
    message.fill('0');
    auto capsule = Drawn(WinRect::FromSize(0, 0, 250, 100));
    int out = kUntouched;
    // A wide field is painted and leaves Text empty, unlike the narrow one, which returns its
    // escaped text.
    EXPECT_EQ(EditSegTextWide(*capsule, message, user, &out), 0);
    EXPECT_EQ(capsule->Text, "");
    const size_t per_char = static_cast<size_t>(LitCount(0x3F24));
    const auto& calls = bench.canvas.calls;
    ASSERT_EQ(calls.size(), 100 * per_char);
    // Pitch 10 across, four rows of 25: character 25 opens the second row.
    EXPECT_EQ(calls[25 * per_char].points[0].x, calls[0].points[0].x);
    EXPECT_EQ(calls[25 * per_char].points[0].y - calls[0].points[0].y, 25);
    EXPECT_EQ(calls[24 * per_char].points[0].x - calls[0].points[0].x, 24 * 10);
}

TEST_F(SegTextCellTest, PatternCellDrawsItsOneCharacterAndCommitsANumber) {
    // The bytes are read high byte first as 0x2001: bit 13 is segment 0 and bit 0 is segment 13.
    std::array<uint8_t, 2> pattern = {0x20, 0x01};  // segments 0 and 13
    auto capsule = Drawn(WinRect::FromSize(0, 0, 40, 40));
    int out = kUntouched;
    EXPECT_EQ(EditSegPattern(*capsule, pattern, &out), 0);
    EXPECT_EQ(bench.canvas.calls.size(), 2u);
    EXPECT_EQ(capsule->Text, "");

    struct Case {
        std::string text;
        std::array<uint8_t, 2> want;
        int result;
    };
    // Any number from 0 to 65535 is stored, even with bits above the 14 segments; 15384 is 0x3C18.
    // Other input returns 0 and leaves both bytes as they were.
    const Case cases[] = {
        {"65535", {0xFF, 0xFF}, 1}, {"0", {0, 0}, 1}, {"15384", {0x3C, 0x18}, 1},
        {"65536", {0x20, 0x01}, 0}, {"-1", {0x20, 0x01}, 0}, {"x", {0x20, 0x01}, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the same bytes, so a rejected input shows as unchanged.
        pattern = {0x20, 0x01};
        auto commit = bench.MakeCapsule(*cell, true);
        commit->Mode = kModePick;
        commit->InputText = c.text;
        EXPECT_EQ(EditSegPattern(*commit, pattern, &out), c.result) << c.text;
        EXPECT_EQ(pattern, c.want) << c.text;
    }

    pattern = {0x12, 0x34};
    auto enter = bench.MakeCapsule(*cell, true);
    enter->Key = kKeyEnter;
    // The variable is shared with the calls above, so it is reset before checking that Enter sets
    // it.
    out = kUntouched;
    EXPECT_EQ(EditSegPattern(*enter, pattern, &out), 0);
    EXPECT_EQ(out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].kind, FakeCellUiPort::Kind::SegmentPattern);
    EXPECT_EQ(bench.port.requests[0].pattern, 0x1234u);
    EXPECT_EQ(bench.port.requests[0].kind_arg, 15);
}

// ---- A picture of the shipped font, for people to look at ----

TEST_F(SegTextDrawTest, ShippedFontPicture) {
    Segchar segchar;
    ASSERT_EQ(segchar.SegmentCount(), 14);
    bench.host.segment_geometry = segchar.Geometry();

    // 16 columns of 28 pixels, and 6 + 2 rows of 48. The extra 20 and 30 pixels are margins of 10
    // around and between the two blocks.
    QImage picture(16 * 28 + 20, 8 * 48 + 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QtSheetCanvas canvas(painter, &picture, QApplication::palette());
    auto capsule = bench.MakeCapsule(*cell, false);
    capsule->Canvas = &canvas;
    // The printable characters, 16 a row, then a sample name of 8 with two more in olive.
    std::vector<uint8_t> chars;
    for (int code = 32; code < 128; ++code) chars.push_back(static_cast<uint8_t>(code));
    capsule->CellRect = WinRect::FromSize(10, 10, 16 * 28, 6 * 48);
    // 96 characters at 16 a row fill exactly 6 rows, and the limit of 96 keeps all of them in the
    // first colour.
    DrawSegText(*capsule, chars, 96, 16, 6, user);
    const uint8_t name[] = {'C', 'H', '-', '0', '1', ' ', 'O', 'K', 'X', 'Y'};
    canvas.SetFontColor(clNavy);
    capsule->CellRect = WinRect::FromSize(10, 10 + 6 * 48 + 10, 8 * 28, 2 * 48);
    // The limit is 8, so the last two of the ten characters go to the second row in olive.
    DrawSegText(*capsule, name, 8, 8, 2, user);
    // Painting must be finished before the image is read and saved below.
    painter.end();

    // Something was drawn in both colours.
    bool navy = false, olive = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Only pixels of the exact colour count, so a blended shade does not pass as navy or
            // olive.
            const QRgb p = picture.pixel(x, y);
            navy |= p == ToQColor(clNavy).rgb();
            olive |= p == ToQColor(clOlive).rgb();
        }
    EXPECT_TRUE(navy);
    EXPECT_TRUE(olive);
    picture.save(QDir(QString::fromStdString(BinDir())).filePath(QStringLiteral("../tests/segment-font.png")));
}

}  // namespace
