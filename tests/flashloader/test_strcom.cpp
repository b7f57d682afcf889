/*
 * Checks the text splitter: a text is cut at delimiter characters, n of them giving n + 1 fields,
 * with fields counted from 0 and positions from 1. Empty text still has one empty field.
 */
#include <gtest/gtest.h>

#include "flashloader/clsStrCom.h"

namespace {

TEST(StrCom, FieldCountAndFields) {
    struct Case {
        const char* text;
        int count;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"", 1, {""}},
        {"Standby          @%R", 2, {"Standby          ", "%R"}},
        {"Product          @!@$@@$@Illegal ESN.@$@Firmware update was cancelled.",
         8,
         {"Product          ", "!", "$", "", "$", "Illegal ESN.", "$", "Firmware update was cancelled."}},
        {"no delimiters", 1, {"no delimiters"}},
        {"@", 2, {"", ""}},
        {"a@@b@", 4, {"a", "", "b", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clsStrCom s(c.text);
        EXPECT_EQ(s.FieldCount("@"), c.count);
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(s.Field("@", static_cast<int>(i)), c.fields[i]);
        // Fields beyond the last are empty.
        EXPECT_EQ(s.Field("@", c.count), "");
        EXPECT_EQ(s.Field("@", c.count + 5), "");
    }
}

TEST(StrCom, NextDelimiterIsOneBased) {
    clsStrCom s;
    EXPECT_EQ(s.NextDelimiter("@", 1), 1);  // empty text: length + 1
    s.SetText("ab+c,d");
    EXPECT_EQ(s.Text(), "ab+c,d");
    EXPECT_EQ(s.NextDelimiter("+", 1), 3);
    // The search includes its start position. From 4 no '+' is left, so the answer is the length 6
    // plus 1.
    EXPECT_EQ(s.NextDelimiter("+", 3), 3);
    EXPECT_EQ(s.NextDelimiter("+", 4), 7);
    // Each character of the delimiter string counts by itself: from 4 the comma at 5 is found, and
    // the fields are "ab", "c" and "d".
    EXPECT_EQ(s.NextDelimiter("+,", 4), 5);
    EXPECT_EQ(s.FieldCount("+,"), 3);
    EXPECT_EQ(s.Field("+,", 1), "c");
}

TEST(StrCom, MenuLineSplitsAtPlus) {
    clsStrCom s(" +COM &1");
    EXPECT_EQ(s.FieldCount("+"), 2);
    EXPECT_EQ(s.NextDelimiter("+", 1) - 1, 1);  // one character before the first '+': level 1
    EXPECT_EQ(s.Field("+", 1), "COM &1");
    s.SetText("");
    EXPECT_LT(s.FieldCount("+"), 2);  // the empty line ends a menu
}

}  // namespace
