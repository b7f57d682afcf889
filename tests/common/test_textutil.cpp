/*
 * Checks the text helpers with tables of inputs and expected results: field splitting, blank
 * handling, hex conversion, bit and nibble access, character classes, number parsing and
 * formatting, and the measuring of multi-line text. Number parsing and formatting are run again
 * under a locale with a decimal comma, where the results must stay the same.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <clocale>
#include <string>
#include <vector>

#include "common/bitutil.h"
#include "common/charclass.h"
#include "common/measuretext.h"
#include "common/osversion.h"
#include "common/textutil.h"
#include "tests/support/commalocale.h"

using std::nullopt;
using std::optional;
using std::string;

TEST(TextFields, ExtractField) {
    const struct {
        const char* text;
        int n;
        // nullopt means that there is no such field, which differs from an empty one. Fields count
        // from 0, and even an empty text has one empty field.
        optional<string> field;
    } cases[] = {
        {"a,,b", 0, "a"}, {"a,,b", 1, ""},      {"a,,b", 2, "b"},           {"a,,b", 3, nullopt},
        {"", 0, ""},      {"", 1, nullopt},     {"abc", 0, "abc"},          {"a,", 1, ""},
        {",", 0, ""},     {"a,b", -1, nullopt}, {"\xE2\x80\x9C,x", 1, "x"},  // bytes of a UTF-8 character
                                                                             // never act as separators
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractField(c.text, ',', c.n), c.field) << c.text << " " << c.n;

    EXPECT_EQ(ExtractFieldAnyOf("a b\tc", " \t", 2), "c");
    EXPECT_EQ(ExtractFieldAnyOf("a b\tc", " \t", 3), nullopt);
    // With no separators given, the whole text is field 0.
    EXPECT_EQ(ExtractFieldAnyOf("a,b", "", 0), "a,b");
}

TEST(TextFields, BlanksCopiesAndAmpersands) {
    EXPECT_EQ(SkipBlanks(" \t x y "), "x y ");
    EXPECT_EQ(SkipBlanks(" \t"), "");
    // Only spaces and tabs are trimmed, at both ends; the line feed in the last case stays.
    for (const auto& [in, out] : std::vector<std::pair<string, string>>{
             {" \t a b \t ", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}, {"\tx\n", "x\n"}}) {
        string s = in;
        TrimBlanks(s);
        EXPECT_EQ(s, out) << '"' << in << '"';
    }
    string r = " a\tb c ";
    RemoveBlanks(r);
    EXPECT_EQ(r, "abc");

    EXPECT_EQ(DupText(nullptr), "");
    EXPECT_EQ(DupText("abc"), "abc");
    EXPECT_EQ(DupTextN(nullptr, 3), "");
    EXPECT_EQ(DupTextN("abcdef", 3), "abc");
    // A count beyond the end of the text stops at its end.
    EXPECT_EQ(DupTextN("ab", 5), "ab");

    EXPECT_EQ(DoubleAmpersands("R&D && more&"), "R&&D &&&& more&&");
    // The two UTF-8 bytes C3 A9 become a single 16-bit unit.
    EXPECT_EQ(ToWideText("a\xC3\xA9"), u"a\u00e9");
    EXPECT_EQ(ToWideText("").size(), 0u);
}

TEST(Hex, TextToHexAndBack) {
    // The length is passed explicitly because the text starts with a zero byte, which would
    // otherwise end it at once.
    EXPECT_EQ(TextToHex(string("\x00\x1A\xFFz", 4)), "001AFF7A");
    EXPECT_EQ(HexToText("414243"), "ABC");
    EXPECT_EQ(HexToText("410042"), "AB");   // a 00 pair adds nothing
    EXPECT_EQ(HexToText("4142a"), "AB\n");  // a last single digit counts alone
    EXPECT_EQ(HexToText("61"), "a");
    EXPECT_EQ(HexToText(""), "");
    // One character that is not a hex digit rejects the whole text, a blank included.
    EXPECT_EQ(HexToText("41G2"), nullopt);
    EXPECT_EQ(HexToText("4 "), nullopt);
    const string password = "p\xE4ss w0rd";
    // The round trip holds because the text has no zero byte; a 00 pair would be dropped on the
    // way back.
    EXPECT_EQ(HexToText(TextToHex(password)), password);
}

TEST(Hex, HexTextToBuffDigitsAndPairs) {
    cmcBuff b = HexTextToBuff("1A 2");
    ASSERT_EQ(b.Length(), 2);
    EXPECT_EQ(*b.At(0), 0x1A);
    // A last single digit fills the high half here, so "2" gives 0x20, whereas HexToText takes it
    // as the low half.
    EXPECT_EQ(*b.At(1), 0x20);
    // Characters that are not hex digits are skipped, so "zz" adds no byte.
    cmcBuff c = HexTextToBuff("ff-0e:zz");
    ASSERT_EQ(c.Length(), 2);
    EXPECT_EQ(*c.At(0), 0xFF);
    EXPECT_EQ(*c.At(1), 0x0E);
    EXPECT_EQ(HexTextToBuff("").Length(), 0);

    EXPECT_EQ(HexDigit(0), '0');
    EXPECT_EQ(HexDigit(9), '9');
    EXPECT_EQ(HexDigit(10), 'A');
    EXPECT_EQ(HexDigit(15), 'F');
    EXPECT_EQ(HexDigit(16), -1);
    EXPECT_EQ(HexDigit(0x105), '5');  // only the low byte counts
    // The high digit's character goes into the upper byte: '3' is 0x33 and 'C' is 0x43, which
    // makes 0x3343.
    EXPECT_EQ(ByteToHexPair(0x3C), ('3' << 8) | 'C');
}

TEST(Bits, NibblesHighFirst) {
    uint8_t bytes[2] = {0x12, 0x34};
    EXPECT_EQ(GetNibble(bytes, 0), 1);
    EXPECT_EQ(GetNibble(bytes, 1), 2);
    EXPECT_EQ(GetNibble(bytes, 3), 4);
    // Only the low half of 0xAF is stored, and the other half of the byte is kept: 0x12 becomes
    // 0xF2.
    SetNibble(bytes, 0, 0xAF);  // stores v & 0xF
    SetNibble(bytes, 3, 0xB);
    EXPECT_EQ(bytes[0], 0xF2);
    EXPECT_EQ(bytes[1], 0x3B);
}

TEST(Bits, BitsMostSignificantFirst) {
    uint8_t bytes[3] = {0x80, 0x40, 0};
    EXPECT_TRUE(TestBitMsb(bytes, 0));
    EXPECT_FALSE(TestBitMsb(bytes, 1));
    // Bit 9 is in byte 9 / 8 = 1, at position 1 from the top, which is mask 0x40.
    EXPECT_TRUE(TestBitMsb(bytes, 9));
    SetBitMsb(bytes, 23, true);
    SetBitMsb(bytes, 0, false);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 0x01);
    std::vector<uint8_t> big(8192, 0);
    // The last bit of 8192 bytes: 65535 / 8 = 8191 with remainder 7, hence mask 0x01. An index
    // held in a signed 16-bit value would fail here.
    SetBitMsb(big.data(), 65535, true);
    EXPECT_EQ(big[8191], 1);
}

TEST(CharClasses, Masks) {
    const struct {
        int ch;
        // The mask joins class bits, and one matching class is enough: 0x9C2 is 0x800, 0x100,
        // 0x80, 0x40 and 0x2, so '5' matches through 0x2 and 'x' through none. An empty mask
        // matches nothing.
        int mask;
        bool in;
    } cases[] = {
        {31, 0x1, true},       {127, 0x1, true},      {32, 0x1, false},    {0x2500, 0x1, true},
        {'0', 0x2, true},      {':', 0x2, true},      {';', 0x2, false},   {' ', 0x4, true},
        {'~', 0x4, true},      {127, 0x4, false},     {161, 0x8, true},    {160, 0x8, false},
        {0x20000, 0x10, true}, {0x20, 0x10, false},   {'a', 0x20, true},   {0xA1, 0x20, true},
        {0xA0, 0x20, false},   {0x20000, 0x20, true}, {13, 0x40, true},    {8, 0x80, true},
        {' ', 0x100, true},    {'.', 0x200, true},    {'-', 0x400, true},  {'o', 0x800, true},
        {'O', 0x800, true},    {'0', 0x800, false},   {0x130, 0x2, true},  {'x', 0x9C2, false},
        {'5', 0x9C2, true},    {13, 0xE0, true},      {0x7F, 0xE0, false}, {'a', 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCharOfClasses(c.ch, c.mask), c.in) << c.ch << " " << c.mask;
    EXPECT_TRUE(IsPrintableAsciiChar(32));
    EXPECT_FALSE(IsPrintableAscii(127));
    EXPECT_TRUE(IsInRange(5, 5, 7));
    EXPECT_FALSE(IsInRange(8, 5, 7));
    EXPECT_FALSE(IsJapaneseSystem());
    OsVersionInfo v;
    EXPECT_FALSE(GetOsVersion(&v));
}

TEST(ParseRoundedNumber, Cases) {
    // Halves round away from zero. Letters, blanks and commas are passed over, so "1a2" reads as
    // 12, while a second dot or a later minus ends the number. At most nine characters are used,
    // sign and dot included: "-999999999" keeps eight digits, and "9999999.5" just fits.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12.5", 13},
        {"-12.5", -13},
        {"1a2", 12},
        {"", 0},
        {"1234567890123", 123456789},
        {"COM3", 3},
        {"12.4", 12},
        {"-0.4", 0},
        {".5", 1},
        {"x", 0},
        {"-", 0},
        {"1-2", 1},
        {"1.2.3", 1},
        {"--5", 0},
        {"-999999999", -99999999},
        {"9999999.5", 10000000},
        {" 4 5 ", 45},
        {"2,5", 25},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRoundedNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumber, ReadsLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading blanks and one sign are accepted, and reading stops at the first other character. A
    // value too large for int gives 0, while the largest int itself is still read.
    const Case cases[] = {
        {"42", 42},     {"  -17x", -17}, {"\t+8", 8},  {"", 0},          {"x1", 0},
        {"--5", 0},     {"- 5", 0},      {"3.9", 3},    {"99999999999", 0}, {"2147483647", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseRoundedNumber, IgnoresACommaDecimalLocale) {
    ScopedCommaLocale comma;
    // Without a comma locale in force the checks below would prove nothing.
    ASSERT_TRUE(comma.Active());
    // A parser that follows the locale would stop at the dot and give 12.
    EXPECT_EQ(ParseRoundedNumber("12.5"), 13);
    EXPECT_EQ(ParseRoundedNumber("7.49"), 7);
    EXPECT_EQ(ParseRoundedNumber("7,5"), 75);
}

TEST(MeasureTextLines, WidestLineAndSummedHeights) {
    QFont font;
    font.setPixelSize(12);
    QFontMetrics fm(font);
    // Starting at -1 shows whether the call really writes a result of 0.
    int w = -1, h = -1;
    // An empty text is one empty line, as high as a line of text.
    MeasureTextLines(fm, "", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, fm.height());
    MeasureTextLinesN(fm, "", &w, &h, 0);
    EXPECT_EQ(h, 0);
    MeasureTextLines(fm, "ab\nabcdef\nx", &w, &h);
    EXPECT_EQ(w, fm.horizontalAdvance("abcdef"));
    EXPECT_EQ(h, 3 * fm.height());
    // The last argument limits the number of lines, so the wider second line counts for neither
    // width nor height.
    MeasureTextLinesN(fm, "ab\nabcdef\nx", &w, &h, 1);
    EXPECT_EQ(w, fm.horizontalAdvance("ab"));
    EXPECT_EQ(h, fm.height());
    // A line end at the end of the text opens one more, empty line.
    MeasureTextLines(fm, "a\n", &w, &h);
    EXPECT_EQ(h, 2 * fm.height());
}

TEST(TextNumbers, FormatFixedIsLocaleFree) {
    struct Case {
        double value;
        int decimals, width;
        const char* text;
    };
    // The width is a minimum that pads on the left, so "90.0" is not cut to three characters. The
    // tie 2.5 goes to the even 2, unlike in ParseRoundedNumber.
    const Case cases[] = {
        {251 * 10.0 / 255, 2, 3, "9.84"}, {0.0, 2, 3, "0.00"},   {90.0, 1, 3, "90.0"},
        {0.0, 1, 3, "0.0"},               {5.0, 1, 5, "  5.0"},  {-5.204, 2, 3, "-5.20"},
        {18.6666, 2, 3, "18.67"},         {2.5, 0, 0, "2"},
    };
    ScopedCommaLocale comma;
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width), c.text) << c.value;
    EXPECT_EQ(FormatFixed(1e300, 0).size(), 301u);  // the largest values fit the buffer
    EXPECT_EQ(FormatFixed(std::nan(""), 2, 5), "  nan");
    EXPECT_EQ(FormatFixed(-HUGE_VAL, 2), "-inf");
}
