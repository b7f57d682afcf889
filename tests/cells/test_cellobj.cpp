// Cell definitions: the parser's splitting, escapes, letters, groups, loop counters and
// inheritance, the model-flag rules, and the defects of our own definition texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/fatal.h"
#include "tests/support/cellbench.h"
#include "tests/support/testutil.h"

using namespace cells;

namespace {

// The list alternates a "#CellModel_" key with its text, so entries must be added in pairs. A
// group such as ($Sel) gives only the part after that prefix. The texts carry no braces because
// they are expanded where attributes are already being read. Nest uses Sel to prove that one text
// can pull in another, and Loop names itself, which only the fatal-defect test may expand.
std::vector<std::string> MacroTexts() {
    return {
        "#CellModel_Sel",   "S^",
        "#CellModel_Nest",  "($Sel)(FlagB=1)",
        "#CellModel_Loop",  "($Loop)",
        "#CellModel_Blank", "",
    };
}

}  // namespace

// The tail is a string_view and owns nothing, so each definition text sits in a named object that
// outlives the checks on it.
TEST(CellDefinition, SplitsAtUnescapedBarsAndReturnsTheTail) {
    CellBench bench;
    struct Case {
        std::string text;
        std::optional<std::string> caption;
        std::string tail;
    };
    // In "A\|B" the backslash makes the bar caption text, so nothing splits and the tail is empty.
    // A leading bar gives no caption at all (nullopt), not an empty one.
    const Case cases[] = {
        {"Abc|Def", "Abc", "Def"},
        {"A\\|B", "A|B", ""},
        {"plain", "plain", ""},
        {"|x", std::nullopt, "x"},
        {"{S}a\\\\|b", "a\\", "b"},  // an escaped backslash does not escape the bar
        {"a|", "a", ""},
    };
    for (const Case& c : cases) {
        cmcCellObj cell;
        const std::string_view tail = ParseCellDefinition(cell, c.text, nullptr, nullptr);
        EXPECT_EQ(cell.Caption, c.caption) << c.text;
        // An empty tail has two causes: no unescaped bar, as in "plain", or a bar at the very end,
        // as in "a|". The tail alone cannot tell them apart.
        EXPECT_EQ(tail, c.tail) << c.text;
    }
    const auto row = bench.ParseRow("a|b|c");
    // ASSERT stops the test here on a wrong count, because the next lines index the row without a
    // check of their own.
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0]->GetCaption(), "a");
    EXPECT_EQ(row[1]->GetCaption(), "b");
    EXPECT_EQ(row[2]->GetCaption(), "c");
}

TEST(CellDefinition, MultiByteCharactersAreNeverSyntax) {
    CellBench bench;
    // UTF-8 bytes are all above 127, so none of them splits or escapes.
    const std::string text = "\xE3\x83\x81|\xEF\xBD\x9C{S}";
    cmcCellObj cell;
    const std::string_view tail = ParseCellDefinition(cell, text, nullptr, nullptr);
    EXPECT_EQ(cell.GetCaption(), "\xE3\x83\x81");
    // The split falls at the plain bar between the two characters. The tail comes back unread,
    // with its braces still in it, ready to be parsed as the next definition.
    EXPECT_EQ(tail, "\xEF\xBD\x9C{S}");
}

TEST(CellDefinition, CaptionTrimmingAndEscapes) {
    CellBench bench;
    struct Case {
        std::string text;
        std::optional<std::string> caption;
    };
    // Only blanks and tabs at the outer ends are trimmed; the inner blank of "Ab c" stays. Text
    // before and after a brace part is joined without a gap, a lone backslash at the end is
    // dropped, and an escape without a special meaning yields its own character, so "\x" gives
    // "x". A text with attributes only leaves the caption unset.
    const Case cases[] = {
        {"  Ab c \t", "Ab c"},
        {"Line\\nTwo\\NThree", "Line\nTwo\nThree"},
        {"a\\_b", "a b"},
        {"back\\\\slash", "back\\slash"},
        {"brace{S}s join", "braces join"},
        {"{S}", std::nullopt},
        {"end\\", "end"},
        {"\\x\\{", "x"},  // the brace always switches: "{" opens attributes
    };
    for (const Case& c : cases) {
        cmcCellObj& cell = bench.Parse(c.text);
        // The field is compared rather than GetCaption(), which returns "" for an unset caption
        // and would hide the difference between unset and empty.
        EXPECT_EQ(cell.Caption, c.caption) << c.text;
    }
}

TEST(CellDefinition, Letters) {
    CellBench bench;
    struct Case {
        std::string text;
        std::function<bool(const cmcCellObj&)> check;
    };
    // '!' negates just the next letter: "{SW!S}" clears S and leaves W, and "{!SW}" never touches
    // W. X, Q and Z share the one RightBar value, so "!Q" after X sets it to 0 although Q was not
    // the one in force. A whole group also uses up a pending '!', which is why S stays set after
    // "!(ImageIndex=4)". A group without its closing parenthesis has no effect.
    const Case cases[] = {
        {"{<}", [](const cmcCellObj& c) { return c.HAlign == 0; }},
        {"{^}", [](const cmcCellObj& c) { return c.HAlign == 1; }},
        {"{>}", [](const cmcCellObj& c) { return c.HAlign == 2; }},
        {"{~}", [](const cmcCellObj& c) { return c.VAlign == 0; }},
        {"{-}", [](const cmcCellObj& c) { return c.VAlign == 1; }},
        {"{_}", [](const cmcCellObj& c) { return c.VAlign == 2; }},
        {"{!>}", [](const cmcCellObj& c) { return c.HAlign == 2; }},  // alignment ignores '!'
        {"{W}", [](const cmcCellObj& c) { return c.FitWidth; }},
        {"{H}", [](const cmcCellObj& c) { return c.FitHeight; }},
        {"{+}", [](const cmcCellObj& c) { return c.JoinLeft; }},
        {"{B}", [](const cmcCellObj& c) { return c.LineBottom; }},
        {"{U}", [](const cmcCellObj& c) { return c.LineTop; }},
        {"{X}", [](const cmcCellObj& c) { return c.RightBar == 1; }},
        {"{Q}", [](const cmcCellObj& c) { return c.RightBar == 2; }},
        {"{Z}", [](const cmcCellObj& c) { return c.RightBar == 3; }},
        {"{X!Q}", [](const cmcCellObj& c) { return c.RightBar == 0; }},
        {"{S}", [](const cmcCellObj& c) { return c.Selectable; }},
        {"{R}", [](const cmcCellObj& c) { return c.KeepWidth; }},
        {"{T}", [](const cmcCellObj& c) { return c.FollowLeft; }},
        {"{SW!S}", [](const cmcCellObj& c) { return !c.Selectable && c.FitWidth; }},
        {"{!SW}", [](const cmcCellObj& c) { return !c.Selectable && c.FitWidth; }},
        {"{! S}", [](const cmcCellObj& c) { return c.Selectable; }},  // the blank takes the '!'
        {"{!?S}", [](const cmcCellObj& c) { return c.Selectable; }},  // so does an unknown letter
        {"{!\\xS}", [](const cmcCellObj& c) { return !c.Selectable; }},  // an escape does not
        {"{!(ImageIndex=4)S}", [](const cmcCellObj& c) { return c.Selectable && c.ImageIndex == 4; }},
        {"{S}{!S}", [](const cmcCellObj& c) { return !c.Selectable; }},  // brace parts join
        {"{(ImageIndex=2}", [](const cmcCellObj& c) { return c.ImageIndex == -1; }},  // group left open
    };
    for (const Case& c : cases) EXPECT_TRUE(c.check(bench.Parse(c.text))) << c.text;
}

TEST(CellDefinition, LettersStartFromTheParent) {
    CellBench bench;
    // The reference is used after further Parse calls, so the bench has to keep its parsed cells
    // in place. The child also stores this address in Parent, so a parent must outlive its
    // children.
    cmcCellObj& parent = bench.Parse("{S^}");
    cmcCellObj& named = bench.Parse("{S}Name", &parent);
    EXPECT_TRUE(named.Selectable);
    EXPECT_EQ(named.HAlign, 1);
    EXPECT_EQ(named.Parent, &parent);
    // Selectable starts out true from the parent here, so this shows that a negated letter really
    // clears an inherited value.
    EXPECT_FALSE(bench.Parse("{!S}", &parent).Selectable);
    EXPECT_TRUE(bench.Parse("{! S}", &parent).Selectable);
}

TEST(CellDefinition, Groups) {
    CellBench bench(MacroTexts());
    struct Case {
        std::string text;
        std::function<bool(const cmcCellObj&)> check;
    };
    // Flag digits 0 to 8 map to bits 0 to 8, and letters start at bit 10 for A, reach bit 29 for T
    // and then jump to bit 30 for Z; 9 and U name no flag. "=1" sets a flag and "=0" clears it.
    // Numbers are read up to the first foreign character, so " -3x" gives -3. In a cell reference
    // the category, index and name are optional, and a dot or backslash inside the name needs an
    // escape.
    const Case cases[] = {
        {"{($Sel)}", [](const cmcCellObj& c) { return c.Selectable && c.HAlign == 1; }},
        {"{($Nest)}", [](const cmcCellObj& c) { return c.Selectable && c.Flag(kFlagB); }},
        {"{($Blank)S}", [](const cmcCellObj& c) { return c.Selectable; }},
        {"{(Color=clRed)}", [](const cmcCellObj& c) { return c.Color == clRed; }},
        {"{(Color=clNoSuch)}", [](const cmcCellObj& c) { return c.Color == clWindow; }},
        {"{(Color)}", [](const cmcCellObj& c) { return c.Color == clWindow; }},
        {"{(Font=,Arial,clBlue,20)}",
         [](const cmcCellObj& c) { return c.Font && c.Font->name == "Arial" && c.Font->color == clBlue; }},
        {"{(Font)}", [](const cmcCellObj& c) { return !c.Font; }},
        {"{(ImageIndex=12)}", [](const cmcCellObj& c) { return c.ImageIndex == 12; }},
        {"{(ImageIndex= -3x)}", [](const cmcCellObj& c) { return c.ImageIndex == -3; }},
        {"{(ImageIndex)}", [](const cmcCellObj& c) { return c.ImageIndex == -1; }},
        {"{(PopupMenu=GI_Popup)}", [](const cmcCellObj& c) { return c.PopupMenu == "GI_Popup"; }},
        {"{(Flag0=1)(Flag8=1)}", [](const cmcCellObj& c) { return c.ModelFlags == (1u << 0 | 1u << 8); }},
        {"{(FlagA=1)(FlagT=1)(FlagZ=1)}",
         [](const cmcCellObj& c) { return c.ModelFlags == (1u << 10 | 1u << 29 | 1u << 30); }},
        {"{(FlagA=1)(FlagA=0)}", [](const cmcCellObj& c) { return c.ModelFlags == 0; }},
        {"{(FlagU=1)(Flag9=1)(FlagA=2)(FlagA1)}", [](const cmcCellObj& c) { return c.ModelFlags == 0; }},
        {"{(Whatever=1)}", [](const cmcCellObj& c) { return c.ModelFlags == 0 && !c.Selectable; }},
        {"{(%CT_Mch.CL_Mch_FreqR)}",
         [](const cmcCellObj& c) { return c.Category == CT_Mch && c.CellId == CL_Mch_FreqR && c.Index == 0; }},
        {"{(%CL_Mch_FreqR[17])}",
         [](const cmcCellObj& c) { return c.Category == kNoCategory && c.CellId == CL_Mch_FreqR && c.Index == 17; }},
        {"{(%CT_Mch.Flex0[-2]:Na\\.me\\\\x)}",
         [](const cmcCellObj& c) { return c.CellId == Flex0 && c.Index == -2 && c.Name == "Na.me\\x"; }},
        {"{(%Flex1:Open\\.sheet)}", [](const cmcCellObj& c) { return c.CellId == Flex1 && c.Name == "Open.sheet"; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.check(bench.Parse(c.text))) << c.text;
}

TEST(CellDefinition, LoopCounters) {
    CellBench bench;
    // The braces zero all counters, which the later checks of untouched counters rely on.
    CellLoopCounters counters{};
    // The group stores 5, then the caption prints 5 + 2 = 7. The sum is only printed: the counter
    // still holds 5 afterwards.
    EXPECT_EQ(bench.Parse("{(@ch0=5)}\\(@ch0+2)", nullptr, &counters).GetCaption(), "7");
    EXPECT_EQ(counters[0], 5);
    counters[0] = 1234567;
    // A counter prints at most six characters, so 1234567 loses its last digit.
    EXPECT_EQ(bench.Parse("\\(@ch0)", nullptr, &counters).GetCaption(), "123456");
    counters[2] = -5;
    // Blanks inside the parentheses are ignored, and the result may be negative: -5 + 1 = -4. The
    // text on both sides stays in the caption.
    EXPECT_EQ(bench.Parse("No.\\( @ch2 + 1 )!", nullptr, &counters).GetCaption(), "No.-4!");
    counters[1] = 3;
    cmcCellObj& ref = bench.Parse("{(%CT_Mch.CL_Mch_FreqR[@ch1]:Label)}", nullptr, &counters);
    EXPECT_EQ(ref.Index, 3);
    EXPECT_EQ(ref.Name, "Label");
    EXPECT_EQ(ref.LoopCounters, nullptr);  // set only during the parse
    // Both spellings of the increment count, taking counter 9 from 0 to 2. An operation that is
    // neither an increment nor an assignment, like "-", leaves its counter alone.
    bench.Parse("{(@ch9++)(@ch9 ++)(@ch3 = 42)(@ch4 -)}", nullptr, &counters);
    EXPECT_EQ(counters[9], 2);
    EXPECT_EQ(counters[3], 42);
    EXPECT_EQ(counters[4], 0);
    // Groups run before the caption, so the caption sees the counter they set.
    EXPECT_EQ(bench.Parse("\\(@ch5){(@ch5=8)}", nullptr, &counters).GetCaption(), "8");
    // A row counts with the counters as each definition leaves them.
    counters[6] = 0;
    // The first definition raises the counter from 0 to 1 and prints it, then the second raises
    // the same counter to 2. The order of definitions in a row therefore matters.
    const auto row = bench.ParseRow("{(@ch6++)}\\(@ch6)|{(@ch6++)}\\(@ch6)", nullptr, &counters);
    EXPECT_EQ(row[0]->GetCaption(), "1");
    EXPECT_EQ(row[1]->GetCaption(), "2");
}

TEST(CellDefinition, InheritanceAndReset) {
    CellBench bench;
    cmcCellObj& parent =
        bench.Parse("{S>(Color=clRed)(Font=,Arial,clBlue,20)(PopupMenu=GI_Menu)(%CT_Mch.CL_Mch_FreqR[4]:P)(ImageIndex=3)(FlagD=1)}Cap");
    ASSERT_TRUE(parent.Font);
    // An empty text shows plain inheritance: references, image index, letters, colour and flags
    // are copied, while caption, font and pop-up menu are not.
    cmcCellObj& child = bench.Parse("", &parent);
    EXPECT_EQ(child.Caption, std::nullopt);  // no caption text never keeps the parent's
    EXPECT_EQ(child.GetCaption(), "");
    EXPECT_EQ(child.Category, CT_Mch);
    EXPECT_EQ(child.CellId, CL_Mch_FreqR);
    EXPECT_EQ(child.Index, 4);
    EXPECT_EQ(child.Name, "P");
    EXPECT_EQ(child.ImageIndex, 3);
    EXPECT_TRUE(child.Selectable);
    EXPECT_EQ(child.HAlign, 2);
    EXPECT_EQ(child.Color, clRed);
    EXPECT_TRUE(child.Flag(kFlagD));
    EXPECT_FALSE(child.Font);  // never copied
    EXPECT_EQ(child.PopupMenu, std::nullopt);
    EXPECT_EQ(child.GetPopupMenuName(), "GI_Menu");  // found through the parent

    // A font group starts from the parent's font, or from a default font without one.
    cmcCellObj& bold = bench.Parse("{(Font=,Arial,,,,fsBold)}", &parent);
    // Only the name and style are given, and the empty fields between them keep the parent's
    // colour and height.
    ASSERT_TRUE(bold.Font);
    EXPECT_EQ(bold.Font->color, clBlue);
    EXPECT_EQ(bold.Font->Height(), 20);
    EXPECT_EQ(bold.Font->style, fsBold);
    cmcCellObj& plain = bench.Parse("{(Font=,,,,,fsBold)}");
    ASSERT_TRUE(plain.Font);
    // The expected font is built from a default TFont plus the style, so the test holds whatever
    // the defaults are.
    TFont expected;
    expected.style = fsBold;
    EXPECT_EQ(*plain.Font, expected);

    // Skip 1: the parent's values, only the tail split.
    CellLoopCounters counters{};
    cmcCellObj skipped;
    const std::string_view tail =
        ParseCellDefinition(skipped, "{W(@ch0=9)(Font=,X)}Own\\|x|rest", &counters, &parent, 1);
    // The escaped bar in "Own\|x" still does not split, so skipping a definition must honour
    // escapes to find where the next one starts.
    EXPECT_EQ(tail, "rest");
    // Unlike an ordinary parse of an empty text, a skipped one takes the parent's caption too.
    EXPECT_EQ(skipped.Caption, "Cap");
    EXPECT_FALSE(skipped.FitWidth);
    EXPECT_FALSE(skipped.Font);
    // Groups in a skipped definition do not run, so its "@ch0=9" must not disturb counters that
    // later definitions read.
    EXPECT_EQ(counters[0], 0);

    // Reparsing the same object starts again from the parent; category and index without a
    // parent stay from the previous parse.
    cmcCellObj reused;
    ParseCellDefinition(reused, "{W(%CT_Mch.Flex0[5]:N)(Font=,A)(PopupMenu=M)}x", nullptr, nullptr);
    // The second text names only a cell id, so whatever else is found afterwards was either reset
    // or left over from the first parse.
    ParseCellDefinition(reused, "{(%Flex1)}", nullptr, nullptr);
    EXPECT_EQ(reused.Category, CT_Mch);
    EXPECT_EQ(reused.Index, 5);
    EXPECT_EQ(reused.CellId, Flex1);
    EXPECT_FALSE(reused.FitWidth);
    EXPECT_EQ(reused.Name, std::nullopt);
    EXPECT_FALSE(reused.Font);
    EXPECT_EQ(reused.PopupMenu, std::nullopt);
    EXPECT_EQ(reused.Caption, std::nullopt);
}

TEST(CellDefinition, AssignCaptionsAndCellRef) {
    CellBench bench;
    cmcCellObj& source = bench.Parse("{(Font=,Arial)(PopupMenu=M)(%CT_CallList.Flex1[7]:N)S}Text");
    cmcCellObj copy;
    // Assign copies more than inheritance does: the font, pop-up menu name and caption come along
    // as well.
    copy.Assign(source);
    ASSERT_TRUE(copy.Font);
    EXPECT_EQ(copy.Font->name, "Arial");
    EXPECT_EQ(copy.PopupMenu, "M");
    EXPECT_EQ(copy.Caption, "Text");
    // Changing the copy's font and then reading the source's proves that the two cells do not
    // share one font object.
    copy.Font->name = "Other";
    EXPECT_EQ(source.Font->name, "Arial");  // a copy of its own
    copy.SetCaption("New");
    EXPECT_EQ(copy.GetCaption(), "New");
    // The order is category, cell id, index.
    const std::array<int32_t, 3> ref = source.GetCellRef();
    EXPECT_EQ(ref, (std::array<int32_t, 3>{CT_CallList, Flex1, 7}));
    cmcCellObj fresh;
    EXPECT_EQ(fresh.Category, kNoCategory);
    EXPECT_EQ(fresh.CellId, kNoCellId);
    EXPECT_EQ(fresh.ImageIndex, -1);
    EXPECT_EQ(fresh.Color, clWindow);
    EXPECT_EQ(fresh.GetPopupMenuName(), std::nullopt);
    // An empty own pop-up menu name defers to the parent's.
    cmcCellObj& parent = bench.Parse("{(PopupMenu=P)}");
    cmcCellObj& child = bench.Parse("{(PopupMenu=)}", &parent);
    EXPECT_EQ(child.GetPopupMenuName(), "P");
}

TEST(CellDefinition, DefectsOfOurOwnTextsEndTheProgram) {
    CellBench bench(MacroTexts());
    CellLoopCounters counters{};
    struct Case {
        std::string text;
        bool with_counters;
        std::string message;
    };
    // A counter is "@ch" and exactly one digit, so "@ch12", "@cx0" and a bare "@ch" all fail. A
    // counter left open in a caption has its own message. Names are matched with case, so "flex0"
    // is not Flex0. The message quotes the offending name, which lets the author of a definition
    // find it.
    const Case cases[] = {
        {"{(@ch0++)}", false, "Ch No. Error"},  // no counters: a menu or tree definition
        {"{(@cx0++)}", true, "Ch No. Error"},
        {"{(@ch12=1)}", true, "Ch No. Error"},
        {"{(@ch)}", true, "Ch No. Error"},
        {"{(%Flex0[@chA])}", true, "Ch No. Error"},
        {"\\(@ch0", true, "Illegal Ch No."},
        {"\\(ch0)", true, "Ch No. Error"},
        {"{(%CT_NoSuch.Flex0)}", true, "Cannot use the specified category.\n'CT_NoSuch'"},
        {"{(%CT_Mch.CL_NoSuch)}", true, "Cannot use the specified cell.\n'CL_NoSuch'"},
        {"{(%flex0)}", true, "Cannot use the specified cell.\n'flex0'"},
        {"{($Missing)}", true, "GTEX Error !\nThe index 'CellModel_Missing' was not found."},
    };
    for (const Case& c : cases) {
        cmcCellObj cell;
        // The helper returns the text of the fatal error the call raised, or "(no defect)" when it
        // raised none.
        EXPECT_EQ(FatalMessageOf([&] { ParseCellDefinition(cell, c.text, c.with_counters ? &counters : nullptr, nullptr); }),
                  c.message)
            << c.text;
        // The counters pointer must be cleared on the failing path too, or the cell would keep
        // pointing at counters that belong to the caller.
        EXPECT_EQ(cell.LoopCounters, nullptr) << c.text;
    }
    cmcCellObj loop;
    // Only the fact of a defect is checked, not its wording: a text that includes itself has to
    // end in an error instead of expanding forever.
    EXPECT_NE(FatalMessageOf([&] { ParseCellDefinition(loop, "{($Loop)}", nullptr, nullptr); }), "(no defect)");
}

TEST(CellModelFlags, FirstFlagDecides) {
    CellBench bench;
    // A cell without flags gives 0, the same answer as one with Flag0, so callers cannot tell the
    // two apart by this index.
    EXPECT_EQ(IndexOfFirstCellFlag(bench.Parse("")), 0);
    EXPECT_EQ(IndexOfFirstCellFlag(bench.Parse("{(Flag0=1)}")), 0);
    // The lowest set bit wins: bits 5 and 30 give 5.
    EXPECT_EQ(IndexOfFirstCellFlag(bench.Parse("{(Flag5=1)(FlagZ=1)}")), 5);
    cmcCellObj& a_and_d = bench.Parse("{(FlagA=1)(FlagD=1)}");
    EXPECT_EQ(IndexOfFirstCellFlag(a_and_d), kFlagA);
    // Hidden exactly when multi-site trunking is off; FlagD is not looked at.
    bench.document.option_word = 0;
    // With the word zeroed first, bit 3 is the only option on. FlagA, at bit 10, comes before
    // FlagD and needs just this option, so the cell is shown although FlagD alone would be hidden.
    bench.document.SetOption(3, true);  // multi-site on, digital off
    EXPECT_FALSE(IsCellHiddenByModel(a_and_d));
    bench.document.option_word = 1;  // digital on, multi-site off
    EXPECT_TRUE(IsCellHiddenByModel(a_and_d));
}

TEST(CellModelFlags, HiddenByOptionsAndViewType) {
    // Option bits: 0 digital, 1 conv, 2 sst, 3 mst, 4 ltr, 5 analog sig, 6 2-tone, 7 5-tone,
    // 8 tolq, 9 mdc, 10 2T/5T.
    struct Case {
        int flag;
        uint32_t word;
        bool hidden;
    };
    // Some flags accept either of two options: F takes bit 4 or 5, K bit 0 or 8, L bit 2 or 3. G
    // and H need both of theirs, G bits 6 and 10, H bits 7 and 10. The word 0x7FF turns on all
    // eleven options, and R, S and T stay hidden even then.
    const Case option_cases[] = {
        {kFlag0, 0, false},          {kFlag8, 0, false},
        {9, 0, false},               {kFlagZ, 0, false},
        {kFlagA, 0, true},           {kFlagA, 1u << 3, false},
        {kFlagB, 0, true},           {kFlagB, 1u << 2, false},
        {kFlagC, 0, true},           {kFlagC, 1u << 1, false},
        {kFlagD, 0, true},           {kFlagD, 1u << 0, false},
        {kFlagE, 0, true},           {kFlagE, 1u << 4, false},
        {kFlagF, 0, true},           {kFlagF, 1u << 5, false},
        {kFlagF, 1u << 4, false},    {kFlagG, 1u << 6, true},
        {kFlagG, 1u << 10, true},    {kFlagG, 1u << 6 | 1u << 10, false},
        {kFlagH, 1u << 7, true},     {kFlagH, 1u << 7 | 1u << 10, false},
        {kFlagI, 0, true},           {kFlagI, 1u << 8, false},
        {kFlagJ, 0, true},           {kFlagJ, 1u << 9, false},
        {kFlagK, 0, true},           {kFlagK, 1u << 0, false},
        {kFlagK, 1u << 8, false},    {kFlagL, 0, true},
        {kFlagL, 1u << 2, false},    {kFlagL, 1u << 3, false},
        {kFlagM, 1u << 1, true},     {kFlagM, 1u << 4, false},
        {kFlagR, 0x7FF, true},       {kFlagS, 0x7FF, true},
        {kFlagT, 0x7FF, true},       {kFlagA, 0x7FF, false},
    };
    // IsFlagHidden takes only the flag, yet its answer follows this object's fields, so the fake
    // document must exist before the first call.
    FakeDocument document;
    for (const Case& c : option_cases) {
        document.option_word = c.word;
        EXPECT_EQ(IsFlagHidden(c.flag), c.hidden) << "flag " << c.flag << " word " << c.word;
    }
    // The variant flags over ViewType 0..4 and a value outside them (7): N display, O no
    // display, P hand-held, Q mobile.
    const int view_types[] = {0, 1, 2, 3, 4, 7};
    // Columns follow view_types. Over 0 to 4, N and O are exact opposites, and so are P and Q, so
    // each view type shows one flag of either pair. The outside value 7 shows none of the four.
    const bool shown[4][6] = {
        {true, true, false, true, false, false},   // N
        {false, false, true, false, true, false},  // O
        {true, true, true, false, false, false},   // P
        {false, false, false, true, true, false},  // Q
    };
    document.option_word = 0;
    for (int f = 0; f < 4; ++f)
        for (int v = 0; v < 6; ++v) {
            document.view_type = view_types[v];
            // Adding f to kFlagN relies on N, O, P and Q having consecutive values in the same
            // order as the rows of the table.
            EXPECT_EQ(IsFlagHidden(kFlagN + f), !shown[f][v]) << "flag " << kFlagN + f << " view " << view_types[v];
        }
}
