/*
 * Checks the date, time and position texts of cuiFTextGps: which are valid for each kind, how they
 * are converted, and whether each kind's entry form holds them. Kinds 0 to 2 are dates in three
 * field orders, 3 is a time, 4 and 5 are latitude and longitude with seconds, 6 and 7 the same
 * with decimal minutes. Typed text goes through Converted, which turns blanks into zeros and dates
 * year first, and then to IsValidText.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/templateedit.h"
#include "sheets/cuiFTextGps.h"

namespace {

QString Deg(const char* text) { return QString::fromUtf8(text); }

// The limits themselves are valid and the next step is not: 090°00.0000' passes and 090°00.0001'
// fails. The letter must suit the axis, and kinds outside 0 to 7 refuse even a good text.
TEST(TextGpsCheck, TextsByKind) {
    struct Case {
        int kind;
        const char* text;  // converted text (blanks already zeros)
        bool valid;
    } cases[] = {
        {0, "2024/02/29", true},
        {0, "2024/02/30", false},
        {0, "2023/02/29", false},
        {0, "2024/13/01", false},
        {0, "2024-02-29", false},
        {0, "2024/2/29", false},
        {3, "23:59:59", true},
        {3, "24:00:00", false},
        {3, "12:60:00", false},
        {3, "12:00:60", false},
        {6, "090°00.0000'N", true},
        {6, "090°00.0001'N", false},
        {6, "045°60.0000'S", false},
        {6, "045°30.0000'E", false},
        {6, "045°30.0000'0", false},
        {7, "180°00.0000'W", true},
        {7, "180°00.0001'E", false},
        {7, "123°59.9999'E", true},
        {7, "123°59.9999'N", false},
        {4, "090°00'00\"N", true},
        {4, "089°59'59\"S", true},
        {4, "090°00'01\"N", false},
        {4, "045°00'60\"N", false},
        {5, "180°00'00\"E", true},
        {5, "180°00'01\"W", false},
        {5, "100°60'00\"W", false},
        {6, "090°00'00\"N", false},  // seconds form under a decimal kind
        {8, "2024/02/29", false},
        {-1, "23:59:59", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cuiFTextGps::IsValidText(Deg(c.text), c.kind), c.valid) << c.kind << " " << c.text;
}

TEST(TextGpsCheck, ConversionAndLocale) {
    EXPECT_EQ(cuiFTextGps::BlanksToZeros(Deg(" 90°00.0000' ")), Deg("090°00.0000'0"));
    // Kind 7 with the letter blank fails: the blank becomes '0'.
    EXPECT_FALSE(cuiFTextGps::IsValidText(cuiFTextGps::Converted(Deg("120°00.0000' "), 7), 7));
    struct Case {
        int kind;
        const char* shown;
        const char* iface;
    } cases[] = {{0, "2024/02/29", "2024/02/29"}, {1, "02/29/2024", "2024/02/29"}, {2, "29/02/2024", "2024/02/29"}};
    for (const Case& c : cases) {
        EXPECT_EQ(cuiFTextGps::ReorderDate(Deg(c.iface), false, c.kind), Deg(c.shown)) << c.kind;
        EXPECT_EQ(cuiFTextGps::ReorderDate(Deg(c.shown), true, c.kind), Deg(c.iface)) << c.kind;
    }
    // A date without two-digit month and day comes back unchanged.
    EXPECT_EQ(cuiFTextGps::ReorderDate(Deg("2024/2/9"), false, 1), Deg("2024/2/9"));
    EXPECT_TRUE(cuiFTextGps::IsValidText(cuiFTextGps::Converted(Deg("02/29/2024"), 1), 1));

    // German writes a decimal comma, yet the point must still be read. The default locale is
    // shared by the whole process, so it is restored afterwards.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(cuiFTextGps::IsValidText(Deg("090°00.0000'N"), 6));
    EXPECT_TRUE(cuiFTextGps::IsValidText(Deg("2024/02/29"), 0));
    EXPECT_TRUE(cuiFTextGps::IsValidText(Deg("23:59:59"), 3));
    QLocale::setDefault(saved);
}

TEST(TextGpsCheck, KindFormsFitTheirTexts) {
    // The samples are in order of kind. The blank before 45 must survive the edit and becomes 045
    // only in Converted.
    const char* samples[] = {"2024/02/29", "02/29/2024", "29/02/2024", "12:34:56",
                             " 45°30'15\"N", "120°30'15\"E", " 45°30.1234'N", "120°30.1234'E"};
    for (int kind = 0; kind < 8; ++kind) {
        const auto* form = cuiFTextGps::FormOf(kind);
        ASSERT_NE(form, nullptr);
        TemplateEdit edit;
        edit.SetTemplate(QString::fromUtf16(form->pattern));
        edit.SetValue(Deg(samples[kind]));
        EXPECT_EQ(edit.Value(), Deg(samples[kind])) << kind;
        EXPECT_TRUE(cuiFTextGps::IsValidText(cuiFTextGps::Converted(edit.Value(), kind), kind)) << kind;
        EXPECT_EQ(edit.PlaceAt(form->caret_start), TemplateEdit::Place::Digit) << kind;
    }
    EXPECT_EQ(cuiFTextGps::FormOf(8), nullptr);
}

}  // namespace
