// The cell support operations that need no call context.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "cells/cellsupport.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "image/imageops.h"
#include "tests/support/fakedocument.h"
#include "tests/support/shippedtexts.h"

using namespace cells;

namespace {

// Answers asked events with fixed first values, as the open sheets do.
class SheetAnswers {
public:
    // Listens for as long as the object lives. The hub holds a raw pointer to it, so the
    // destructor must remove the same function and pointer pair.
    explicit SheetAnswers(cmcEvMan& hub) : hub_(hub) { hub_.AddListener(&SheetAnswers::OnEvent, this); }
    ~SheetAnswers() { hub_.RemoveListener(&SheetAnswers::OnEvent, this); }
    // Answers by event code. Tests change them between calls, and a code without an entry is left
    // unanswered, as if no sheet were open.
    std::map<int, intptr_t> values;

private:
    static void OnEvent(void* self, const cmcEvRec& e) {
        const auto& values = static_cast<SheetAnswers*>(self)->values;
        if (e.mode != cmcEvRec::Asked) return;
        // The answer goes to the global event manager, not to hub_, so this works because the
        // fixture has made its own hub the global one.
        if (auto it = values.find(e.code); it != values.end()) TheEvMan().AnswerPair(it->second, 0);
    }
    cmcEvMan& hub_;
};

// Gives each test its own document and event hub. The hub is made global in the constructor and
// the previous one is restored in the destructor body, before the member is destroyed, so the
// global never points to a dead hub.
class CellSupportTest : public ::testing::Test {
protected:
    CellSupportTest() { previous_ = SetTheEvMan(&hub); }
    ~CellSupportTest() override { SetTheEvMan(previous_); }

    FakeDocument doc;
    cmcEvMan hub;

private:
    cmcEvMan* previous_ = nullptr;
};

}  // namespace

TEST_F(CellSupportTest, BankRanges) {
    const int counts[8] = {10, 0, 5, 3, 0, 0, 0, 0};
    for (int b = 0; b < 8; ++b) SetBankChannelCount(b, counts[b]);
    // A range holds bank, first, last and count. Banks 0 and 1 have 10 + 0 channels, so bank 2
    // starts at 10 and its five channels end at 14.
    EXPECT_EQ(GetBankRange(2), (ListRange{2, 10, 14, 5}));
    EXPECT_EQ(GetBankRange(0), (ListRange{0, 0, 9, 10}));
    EXPECT_TRUE(GetBankRange(8).IsNone());
    EXPECT_TRUE(GetBankRange(-1).IsNone());

    EXPECT_TRUE(GetCurrentBankRange().IsNone());  // no sheet answers
    SheetAnswers sheet(hub);
    struct Case {
        intptr_t answer;
        ListRange expected;
    };
    // The answer is a bank number from outside, so it is checked like a direct argument: 8, 9 and
    // -1 give no range.
    const Case cases[] = {{2, {2, 10, 14, 5}}, {3, {3, 15, 17, 3}}, {9, {}}, {8, {}}, {-1, {}}};
    for (const Case& c : cases) {
        sheet.values[ev::AskBankRange] = c.answer;
        EXPECT_EQ(GetCurrentBankRange(), c.expected) << c.answer;
    }
}

TEST_F(CellSupportTest, RepeaterListRanges) {
    // Each kind is counted on its own. Bank 0 has 4 entries of the first kind, so bank 1 runs from
    // 4 to 9, but none of the second kind, so there bank 1 starts at 0.
    SetBankListCount(0, 4, kKindRpt);
    SetBankListCount(1, 6, kKindRpt);
    SetBankListCount(1, 2, kKindVexaRpt);
    EXPECT_EQ(GetBankListRange(1, kKindRpt), (ListRange{1, 4, 9, 6}));
    EXPECT_EQ(GetBankListRange(1, kKindVexaRpt), (ListRange{1, 0, 1, 2}));
    // A bank with no entries of a kind gives no range, just like a bank number out of bounds.
    EXPECT_TRUE(GetBankListRange(1, kKindMultisiteRpt).IsNone());
    EXPECT_TRUE(GetBankListRange(8, kKindRpt).IsNone());

    EXPECT_TRUE(GetCurrentBankListRange(kKindRpt).IsNone());
    SheetAnswers sheet(hub);
    sheet.values[ev::AskCurrentBank] = 1;
    EXPECT_EQ(GetCurrentBankListRange(kKindRpt), (ListRange{1, 4, 9, 6}));
    sheet.values[ev::AskCurrentBank] = 9;
    EXPECT_TRUE(GetCurrentBankListRange(kKindRpt).IsNone());
}

TEST_F(CellSupportTest, TrunkTableRangesAreEmptyInThisModel) {
    SheetAnswers sheet(hub);
    for (int code :
         {ev::AskListEntryInfo1, ev::AskListEntryInfo2, ev::AskListEntryInfo3, ev::AskListEntryInfo4}) {
        // All four questions get a valid 0, so the empty ranges below cannot come from a missing
        // answer.
        sheet.values[code] = 0;
    }
    for (auto get : {GetCurrentTrunkAaRange, GetCurrentTrunkChIdRange, GetCurrentTrunkSHuntRange,
                     GetCurrentTrunkPHuntRange}) {
        EXPECT_TRUE(get().IsNone());
    }
    for (auto get : {GetTrunkAaRange, GetTrunkChIdRange, GetTrunkSHuntRange, GetTrunkPHuntRange}) {
        EXPECT_TRUE(get(0).IsNone());
        EXPECT_TRUE(get(1).IsNone());
    }
    // With no group entries to sort, the call must leave every byte of the document as it was.
    const std::vector<uint8_t> before(doc.document.Bytes(), doc.document.Bytes() + doc.document.Size());
    SortGroupEntries();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), doc.document.Bytes()));
}

TEST_F(CellSupportTest, NumberedLists) {
    // Two different counts, so a result shows which list it was taken from.
    SetListCount(7, kKindDigInv);
    SetListCount(12, kKindCallList);
    struct Case {
        const char* key;
        bool numbered;
        int count;
    };
    const Case cases[] = {
        {"GI_Sheet_Sel_IndList", true, 7},                // not-a-text-key
        {"GI_Sheet_Sel_DIG_INDList", true, 7},            // not-a-text-key
        {"GI_Sheet_Sel_TGList", true, 0},                 // not-a-text-key
        {"GI_Sheet_Sel_IndList_VEXA", true, 0},           // not-a-text-key
        {"GI_Sheet_Sel_TGList_VEXA", true, 0},            // not-a-text-key
        {"GI_Sheet_Sel_IndList_Multisite", true, 0},      // not-a-text-key
        {"GI_Sheet_Sel_TGList_Multisite", true, 0},       // not-a-text-key
        {"GI_Sheet_Sel_DIG_INDList_VEXA", true, 0},       // not-a-text-key
        {"GI_Sheet_Sel_DIG_INDList_Multisite", true, 0},  // not-a-text-key
        {"GI_Sheet_CallList", false, 12},
        {"GI_Sheet_Sel_indlist", false, 0},               // not-a-text-key
        {"GI_Sheet_Sel_IndList ", false, 0},              // not-a-text-key
        {"", false, 0},
    };
    // The two functions answer separate questions: the call list key is not a numbered list but
    // still has a count of 12. Keys must match exactly, so a lower-case spelling, a trailing space
    // or an empty key gives false and 0.
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumberedListKey(c.key), c.numbered) << c.key;
        EXPECT_EQ(NumberedListCount(c.key), c.count) << c.key;
    }
}

TEST_F(CellSupportTest, AnalogProfileTypeTexts) {
    ScopedShippedTexts texts;
    const std::string_view key = "GI_AppInd_Text_ProfAna_Type";
    // Five distinct lines, so that no key's "#" line is read as a type name.
    std::set<std::string> lines;
    for (int n = 0; n < 5; ++n) lines.insert(LookupText(key, n));
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.count(""), 0u);

    struct Case {
        int type;
        bool first_form;
        bool two_tone;
        int line;  // -1: ""
    };
    const Case cases[] = {{0, true, true, 0},   {0, false, true, 1}, {0, true, false, 2},
                          {0, false, false, 2}, {1, true, true, 3},  {1, false, false, 3},
                          {2, true, false, 4},  {3, true, true, -1}, {-1, true, true, -1}};
    for (const Case& c : cases) {
        doc.SetOption(6, c.two_tone);
        EXPECT_EQ(AnalogProfileTypeText(c.type, c.first_form), c.line < 0 ? "" : LookupText(key, c.line))
            << c.type << " " << c.first_form << " " << c.two_tone;
    }
}

TEST_F(CellSupportTest, MdcAndTolqChannels) {
    SetBankChannelCount(0, 4);
    SetBankChannelCount(1, 4);
    // Channels 4 to 7 now lie in a repeater bank. There both functions return true whatever the
    // record says, and even without one.
    SetRptBank(1, true);
    struct Case {
        bool record;
        int ana_sig, sig_type, channel;
        bool mdc, tolq;
    };
    const Case cases[] = {
        {true, 2, 0, 0, true, false},    {true, 3, 0, 0, false, true},   {true, 2, 1, 0, false, false},
        {true, 0, 0, 0, false, false},   {false, 2, 0, 0, false, false}, {true, 0, 0, 5, true, true},
        {false, 0, 0, 4, true, true},    {false, 0, 0, 3, false, false}, {false, 0, 0, 8, false, false},
        {false, 0, 0, -1, false, false},
    };
    // Outside that bank the record decides: AnaSig 2 is MDC and 3 is TOLQ, each with SigType 0.
    // Channels 8 and -1 belong to no bank, so without a record they give false.
    for (const Case& c : cases) {
        datCh rec(&doc.document);
        rec.AnaSig = c.ana_sig;
        rec.SigType = c.sig_type;
        // A null record is a normal input, and the answer then rests on the channel alone.
        const datCh* p = c.record ? &rec : nullptr;
        EXPECT_EQ(UsesMdcOrRptBank(p, c.channel), c.mdc)
            << c.ana_sig << " " << c.sig_type << " " << c.channel;
        EXPECT_EQ(UsesTolqOrRptBank(p, c.channel), c.tolq)
            << c.ana_sig << " " << c.sig_type << " " << c.channel;
    }
}

TEST(CellSupport, TiltAngles) {
    // The angle is the arc cosine of the reading over 1024: 512 / 1024 = 0.5 gives 60 degrees.
    // Readings past either end are held at 1 or -1, as the arc cosine of anything beyond is not a
    // number.
    EXPECT_NEAR(TiltAngleDegrees(1024), 0.0, 1e-9);
    EXPECT_NEAR(TiltAngleDegrees(512), 60.0, 1e-9);
    EXPECT_NEAR(TiltAngleDegrees(0), 90.0, 1e-9);
    EXPECT_NEAR(TiltAngleDegrees(-1024), 180.0, 1e-9);
    // Readings beyond the sensor's range stay numbers.
    EXPECT_NEAR(TiltAngleDegrees(5000), 0.0, 1e-9);
    EXPECT_NEAR(TiltAngleDegrees(-5000), 180.0, 1e-9);
}

TEST(CellSupport, CountsAndHandle) {
    // In both calls the middle argument comes back unchanged, including 0.
    EXPECT_EQ(FindAllowedCount(2, 17, 0), 17);
    EXPECT_EQ(FindAllowedCount(31, 0, 3), 0);
    indActiveCell handle;
    EXPECT_EQ(handle.Value0, 10);
    EXPECT_EQ(handle.Value1, -1);
    EXPECT_EQ(handle.FirstByte(), 10);
    handle.SetFirstByte(255);
    // 255 has to read back as 255 and not as -1, and setting the first byte must leave Value1
    // alone.
    EXPECT_EQ(handle.FirstByte(), 255);
    EXPECT_EQ(handle.Value1, -1);
}
