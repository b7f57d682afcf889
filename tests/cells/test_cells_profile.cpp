// Profile cells (digital, dPMR and analog profile lists) with their row protocol, and the
// position-list, beep, ringer and vibration cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cells/casealerts.h"
#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/listops.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// Bits of the model-option word.
constexpr int kAnalogSig = 5, k2Tone = 6, k5Tone = 7, kTolq = 8, kMdc = 9, k2T5T = 10;

// googletest builds a new ProfileCells for each test, so the options switched on by the
// constructor are back for the next test even when one switches some of them off.
class ProfileCells : public ::testing::Test {
protected:
    ProfileCells() {
        // With these six options on, the tests below only have to switch off the ones whose
        // absence they look at.
        for (int bit : {kAnalogSig, k2Tone, k5Tone, kTolq, kMdc, k2T5T}) bench.document.SetOption(bit, true);
    }
    cmcCellObj& Cell(int cell_id, int index, const char* category) { return bench.ParseCell(cell_id, index, category); }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    // The reference points straight into the document image, so a write through it goes past the
    // cells and their checks.
    uint8_t& At(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    // Returns a copy, so a test can hold it as the state before an action and compare each byte of
    // the image afterwards.
    std::vector<uint8_t> Image() {
        const uint8_t* b = bench.document.DocumentImage().Bytes();
        return {b, b + bench.document.DocumentImage().Size()};
    }
    // n profiles of the kind, each in use or not.
    void Profiles(ChKind kind, int n, bool in_use = true) {
        // The count goes first, so that records 0 to n - 1 belong to the list when they are
        // edited. Only ProfOn is written; the other fields keep what the records already hold.
        SetProfileCount(n, kind);
        for (int i = 0; i < n; ++i) bench.EditRecord(kind, i, [&](datCh& r) { r.ProfOn = in_use ? 1 : 0; });
    }
    // n call-list entries: the individual ones (NxdnIdType 1) are those in `individual`.
    void CallList(int n, const std::vector<int>& individual) {
        // The list is emptied and then grown one entry at a time. The count is raised to i + 1
        // only after entry i has been inserted, so it does not run ahead of the records.
        SetListCount(0, kKindCallList);
        for (int i = 0; i < n; ++i) {
            int changes = 0;
            // ASSERT_TRUE leaves only this helper, which is why it returns void. The calling test
            // records the failure but runs on with a shorter list.
            ASSERT_TRUE(InsertListEntryNoGroup(bench.document.DocumentImage(), bench.document.defaults, i + 1,
                                               kKindCallList, i, changes));
            SetListCount(i + 1, kKindCallList);
        }
        // A second pass over the finished list gives each entry a known type and an ID that is on,
        // whatever the defaults put there. An index in `individual` that is not below n matches no
        // entry and has no effect.
        for (int i = 0; i < n; ++i)
            bench.EditRecord(kKindCallList, i, [&](datCh& r) {
                r.NxdnIdType = 0;
                r.NxdnConvOff = 0;
                for (int k : individual)
                    if (k == i) r.NxdnIdType = 1;
            });
    }

    // The repaint events (13) a call posted.
    int PostedRepaints(const std::function<void()>& call) {
        // The Tick and Clear before the call get rid of repaints left by earlier steps. The Tick
        // after it lets the events posted by the call arrive before they are counted.
        bench.Tick();
        bench.events.Clear();
        call();
        bench.Tick();
        return static_cast<int>(bench.events.EventsOf(ev::RepaintAll).size());
    }

    // All helpers work on this one bench, so the document, events and host records carry over from
    // one step of a test to the next.
    CellBench bench;
};

constexpr const char* kConv = "CT_DigiProf_Conv";

// ---- Row protocol ----

TEST_F(ProfileCells, SpaceAfterTheLastEntryAppendsOne) {
    // Entries are numbered from 0, so with three of them index 3 is the row just past the end.
    Profiles(kKindDigiProfConv, 3);
    const CellCall call = bench.Key(Cell(CL_DigiConvProf_Mch_Change_Call_Type, 3, kConv), kKeySpace);
    const std::vector<RecordedEvent> inserts = call.EventsOf(ev::InsertProfileEntry);
    // The ASSERT stops the test here if there is no event, because the next lines read inserts[0].
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].a, 53);
    // The event carries 3, the index of the new entry, which is also the count before the append.
    EXPECT_EQ(inserts[0].b, 3);
    EXPECT_EQ(GetProfileCount(kKindDigiProfConv), 4);
    EXPECT_EQ(bench.Record(kKindDigiProfConv, 3).ProfOn, 1);
    EXPECT_FALSE(call.text.empty());  // the new entry's call type
}

TEST_F(ProfileCells, AFullListShowsTheOverflowMessageAndChangesNothing) {
    // The list is full at 128 entries, which puts the row past the end at index 128.
    Profiles(kKindDigiProfConv, 128);
    const std::vector<uint8_t> before = Image();
    const CellCall call = bench.Key(Cell(CL_DigiConvProf_Mch_Ind_List, 128, kConv), kKeySpace);
    ASSERT_EQ(call.boxes.size(), 1u);
    EXPECT_EQ(call.boxes[0].text, LookupText("GI_AppMess_ChErr_Overflow", 0));
    EXPECT_TRUE(call.EventsOf(ev::InsertProfileEntry).empty());
    // The whole image is compared, so a refused append may not leave even a partly written record
    // behind.
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(call.text, "");
}

TEST_F(ProfileCells, OtherKeysPastTheEndLeaveTheListAndShowNothing) {
    Profiles(kKindDigiProfConv, 2);
    const std::vector<uint8_t> before = Image();
    // The int casts give the braced list a single element type, since it mixes characters with a
    // key constant.
    for (int key : {int('x'), int('o'), int(kKeyNone)}) {
        const CellCall call = bench.Key(Cell(CL_DigiConvProf_Mch_Ind_List, 2, kConv), key);
        EXPECT_EQ(call.text, "") << key;
        EXPECT_TRUE(call.EventsOf(ev::InsertProfileEntry).empty()) << key;
    }
    // Drawing the row past the end without a key also shows nothing, here through another cell of
    // the same profile.
    EXPECT_EQ(bench.Draw(Cell(CL_DigiConvProf_Mch_TG_List, 2, kConv)).text, "");
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(GetProfileCount(kKindDigiProfConv), 2);
}

TEST_F(ProfileCells, ADigitOnAnUnusedEntryPutsItIntoUse) {
    Profiles(kKindDigiProfConv, 3, false);
    // An entry that exists but is not in use draws as empty, just like the row past the end.
    EXPECT_EQ(bench.Draw(Cell(CL_DigiConvProf_Mch_Ind_List, 1, kConv)).text, "");
    // The cell is parsed inside the lambda, so whatever parsing and the key post is counted
    // together, and exactly one repaint may come of it.
    EXPECT_EQ(PostedRepaints([&] { bench.Key(Cell(CL_DigiConvProf_Mch_Ind_List, 1, kConv), '5'); }), 1);
    EXPECT_EQ(bench.Record(kKindDigiProfConv, 1).ProfOn, 1);
    // Entry 0 stays out of use and the count stays 3, so the digit activated the entry it was
    // typed on and appended nothing.
    EXPECT_EQ(bench.Record(kKindDigiProfConv, 0).ProfOn, 0);
    EXPECT_EQ(GetProfileCount(kKindDigiProfConv), 3);
}

TEST_F(ProfileCells, EveryAnalogKindIsPutInUseThroughItsCells) {
    struct Case {
        ChKind kind;
        int cell_id;
        const char* category;
        bool edits_always;  // the MSK cells edit whatever ProfOn says: only an append puts it in use
    };
    // Each row names one cell as the way into its kind. The two kinds that share records use the
    // same cell ID and are told apart by the category alone.
    const Case cases[] = {{kKindAnaProfSignaling, CL_AnaProf_Mch_Log, "CT_AnaProf_Signaling", false},
                          {kKindAnaProfCommon, CL_AnaProf_Mch_Log, "CT_AnaProf_Common", false},
                          {kKindAnaProf2Tone, CL_AnaProf_Mch_RxCNo2, "CT_AnaProf_2Tone", false},
                          {kKindAnaProf5Tone, CL_AnaProf_Mch_Form, "CT_AnaProf_5Tone", false},
                          {kKindAnaProfMsk, CL_AnaProf_Mch_Msk_Rpt, "CT_AnaProf_MSK", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // The signalling and common profiles share their records: the other one holds none.
        SetProfileCount(0, kKindAnaProfSignaling);
        SetProfileCount(0, kKindAnaProfCommon);
        // The MSK kind skips this block, because a key on an MSK entry that is not in use edits
        // the entry and leaves ProfOn at 0.
        if (!c.edits_always) {
            // An activating key on an entry not in use puts it in use and redraws every cell.
            Profiles(c.kind, 2, false);
            const int repaints = PostedRepaints([&] { bench.Key(Cell(c.cell_id, 1, c.category), kKeyEnter); });
            EXPECT_EQ(bench.Record(c.kind, 1).ProfOn, 1);
            EXPECT_EQ(bench.Record(c.kind, 0).ProfOn, 0);
            EXPECT_EQ(repaints, 1);
        }
        // A Space on the row after the last entry appends an entry in use.
        Profiles(c.kind, 2, false);
        // The Profiles call above takes both entries out of use again after the activation step.
        // Index 2 is then the first row past the end, and the 1 found in record 2 can only come
        // from the append.
        bench.Key(Cell(c.cell_id, 2, c.category), kKeySpace);
        EXPECT_EQ(GetProfileCount(c.kind), 3);
        EXPECT_EQ(bench.Record(c.kind, 2).ProfOn, 1);
    }
}

// A profile added through any of its cells is in use, the name cells too, also where the
// entry's records belong to a list that shares them (the signalling profiles of a new
// document hold one entry that is not in use).
TEST_F(ProfileCells, AProfileAddedThroughAnyOfItsCellsIsInUse) {
    struct Case {
        ChKind kind;
        int cell_id;
        const char* category;
        int key;
        ChKind sharing;  // the list that holds the entry's records (0: none)
    };
    // Each of the eleven rows runs twice, once with the sharing list holding an entry and once
    // with all lists empty. The name cells are entered with Enter or a letter, the other cells
    // with Space.
    const Case cases[] = {
        {kKindAnaProfCommon, CL_AnaProf_Com_Name, "CT_AnaProf_Common", kKeyEnter, kKindAnaProfSignaling},
        {kKindAnaProfCommon, CL_AnaProf_Com_Name, "CT_AnaProf_Common", 'A', kKindAnaProfSignaling},
        {kKindAnaProfCommon, CL_AnaProf_Mch_Moni, "CT_AnaProf_Common", kKeySpace, kKindAnaProfSignaling},
        {kKindAnaProfSignaling, CL_AnaProf_Com_Name, "CT_AnaProf_Signaling", kKeyEnter, kKindAnaProfCommon},
        {kKindAnaProfSignaling, CL_AnaProf_Mch_SigType_Type, "CT_AnaProf_Signaling", kKeySpace,
         kKindAnaProfCommon},
        {kKindAnaProf2Tone, CL_AnaProf_2Tone_Name, "CT_AnaProf_2Tone", kKeyEnter, kKindAnaProfSignaling},
        {kKindAnaProf2Tone, CL_AnaProf_Mch_2Tone, "CT_AnaProf_2Tone", kKeySpace, kKindAnaProfSignaling},
        {kKindAnaProf5Tone, CL_AnaProf_5Tone_Name, "CT_AnaProf_5Tone", kKeyEnter, kKindAnaProfSignaling},
        {kKindAnaProf5Tone, CL_AnaProf_Mch_Pos, "CT_AnaProf_5Tone", kKeySpace, kKindAnaProfSignaling},
        {kKindAnaProfMsk, CL_AnaProf_MSK_Name, "CT_AnaProf_MSK", kKeyEnter, 0},
        {kKindAnaProfMsk, CL_AnaProf_Mch_Msk_SendStatus, "CT_AnaProf_MSK", kKeySpace, 0},
    };
    for (const Case& c : cases) {
        // The MSK rows have no sharing list, so for them both passes do the same.
        for (const bool shared : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.category << " cell " << c.cell_id << " key " << c.key
                                            << (shared ? ", records shared" : ""));
            // The signalling profile reads the 2-tone record with the 2-tone option, the 5-tone
            // record without it.
            bench.document.SetOption(k2Tone, c.kind != kKindAnaProf5Tone);
            bench.document.SetOption(k5Tone, c.kind == kKindAnaProf5Tone);
            for (const ChKind kind : {kKindAnaProfSignaling, kKindAnaProfCommon, kKindAnaProf2Tone,
                                      kKindAnaProf5Tone, kKindAnaProfMsk})
                SetProfileCount(0, kind);
            // The sharing list gets one entry with ProfOn 0. An append that took over the shared
            // record as it stands would therefore leave the new profile out of use.
            if (shared && c.sharing != 0) Profiles(c.sharing, 1, false);
            // With the list empty, index 0 is already the row past the end, so the key appends
            // instead of editing.
            bench.Key(Cell(c.cell_id, 0, c.category), c.key);
            EXPECT_EQ(GetProfileCount(c.kind), 1);
            EXPECT_EQ(bench.Record(c.kind, 0).ProfOn, 1);
            if (shared && c.sharing != 0) {
                // Adding a profile to one list must not lengthen the list that shares its records.
                EXPECT_EQ(GetProfileCount(c.sharing), 1);
            }
        }
    }
    bench.document.SetOption(k5Tone, true);
}

TEST_F(ProfileCells, NamesAreEditedButNotKept) {
    Profiles(kKindDigiProfConv, 2);
    Profiles(kKindAnaProfCommon, 2);
    for (auto [id, category] : {std::pair{CL_DigiConvProf_Name, kConv}, std::pair{CL_AnaProf_Com_Name, "CT_AnaProf_Common"}}) {
        // Plain auto drops the reference, so this is a copy of the parsed cell and does not change
        // when line after line parses further cells.
        const auto cell = Cell(id, 1, category);
        // The typed name still posts one repaint, although nothing of it is found when the cell is
        // drawn again.
        EXPECT_EQ(PostedRepaints([&] { bench.Typed(cell, "ABC"); }), 1);
        EXPECT_EQ(bench.Draw(Cell(id, 1, category)).text, "");
    }
    EXPECT_EQ(bench.Record(kKindDigiProfConv, 1).ProfOn, 1);
}

// ---- Digital profiles ----

TEST_F(ProfileCells, FixedCallTypeIsTealCentredAndTakesNoKey) {
    Profiles(kKindDigiProfConv, 1);
    // Bit 0 of byte 116398 decides whether the call type may be changed. While it is clear, bit
    // 0x20 of byte 116408 picks the text: clear shows text 1, set shows text 0.
    At(116398) &= ~1;
    At(116408) &= ~0x20;
    cmcCellObj& cell = Cell(CL_DigiConvProf_Mch_Change_Call_Type, 0, kConv);
    CellCall call = bench.Draw(cell);
    EXPECT_EQ(call.text, LookupText("GI_Mess_CallType", 1));
    EXPECT_EQ(call.font_color, clTeal);
    EXPECT_EQ(call.h_align, 1);
    At(116408) |= 0x20;
    EXPECT_EQ(bench.Draw(cell).text, LookupText("GI_Mess_CallType", 0));
    // The snapshot is taken after the direct byte edits, so the comparison below covers only the
    // Space and the pick.
    const std::vector<uint8_t> before = Image();
    bench.Key(cell, kKeySpace);
    bench.Pick(cell, Option(1));
    EXPECT_EQ(Image(), before);

    // With bit 0 set the same pick is accepted, and it is stored in the profile record instead of
    // byte 116408.
    At(116398) |= 1;
    bench.Pick(cell, Option(1));
    EXPECT_EQ(bench.Record(kKindDigiProfConv, 0).ChangeCallType, 1);
}

TEST_F(ProfileCells, ListReferencesAreMarked) {
    Profiles(kKindDigiProfConv, 1);
    CallList(3, {1});  // entry 1 individual, entries 0 and 2 talk groups
    // Writes one reference field, chosen by a member pointer, and draws its cell. The one helper
    // thus serves both IndList and TgList, and the profile stays in use between calls.
    auto marked = [&](int cell_id, int32_t datChFields::*field, int32_t value) {
        bench.EditRecord(kKindDigiProfConv, 0, [&](datCh& r) { r.*field = value; });
        return bench.Draw(Cell(cell_id, 0, kConv)).error;
    };
    EXPECT_FALSE(marked(CL_DigiConvProf_Mch_Ind_List, &datChFields::IndList, 1));
    EXPECT_TRUE(marked(CL_DigiConvProf_Mch_Ind_List, &datChFields::IndList, 0));  // a talk group
    // Valid references run from 0 to 2 here, so 3, the number of entries, is the first one past
    // the list.
    EXPECT_TRUE(marked(CL_DigiConvProf_Mch_Ind_List, &datChFields::IndList, 3));  // past the list
    EXPECT_FALSE(marked(CL_DigiConvProf_Mch_TG_List, &datChFields::TgList, 2));
    EXPECT_TRUE(marked(CL_DigiConvProf_Mch_TG_List, &datChFields::TgList, 1));  // an individual
    EXPECT_TRUE(marked(CL_DigiConvProf_Mch_TG_List, &datChFields::TgList, 7));
    // Entry 2 passed as a talk group above. With NxdnConvOff set the same reference is marked, so
    // the type alone is not enough.
    bench.EditRecord(kKindCallList, 2, [](datCh& r) { r.NxdnConvOff = 1; });
    EXPECT_TRUE(marked(CL_DigiConvProf_Mch_TG_List, &datChFields::TgList, 2));  // its ID is off
    // An entry not in use is not checked.
    bench.EditRecord(kKindDigiProfConv, 0, [](datCh& r) { r.ProfOn = 0; });
    // TgList still points at the entry whose ID is off, so the missing mark is due to ProfOn
    // alone.
    EXPECT_FALSE(bench.Draw(Cell(CL_DigiConvProf_Mch_TG_List, 0, kConv)).error);
}

TEST_F(ProfileCells, DpmrCommonProfileKeepsNothing) {
    CallList(2, {});
    // No dPMR profile is set up first. Typing changes no byte of the image, and the cell draws
    // empty afterwards.
    cmcCellObj& cell = Cell(CL_DpmrComProf_Mch_CallId_List, 0, "CT_DpmrProf_Common");
    const std::vector<uint8_t> before = Image();
    bench.Typed(cell, "2");
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(bench.Draw(cell).text, "");
    EXPECT_EQ(bench.Draw(Cell(CL_DpmrComProf_Mch_RXTG_List, 0, "CT_DpmrProf_Common")).text, "");
}

// ---- Analog profiles ----

constexpr const char* kSig = "CT_AnaProf_Signaling";

TEST_F(ProfileCells, SignalTypeBitsAndTexts) {
    Profiles(kKindAnaProfSignaling, 1);
    // The bits are cleared first so that the masked result shows only what the pick wrote.
    bench.EditRecord(kKindAnaProfSignaling, 0, [](datCh& r) { r.SigTypeBits = 0; });
    cmcCellObj& log = Cell(CL_AnaProf_Mch_SigType_Log, 0, kSig);
    bench.Pick(log, Option(2));
    // The two bits stand in reverse order: bit 0 counts 2 and bit 1 counts 1. Option 2 is
    // therefore stored as binary 01, and a stored 2 reads back as value 1.
    EXPECT_EQ(bench.Record(kKindAnaProfSignaling, 0).SigTypeBits & 3, 1);  // bit 0 := 1, bit 1 := 0
    EXPECT_EQ(bench.Draw(log).text, LookupText("GI_AppInd_Text_ProfAna_Type", 4));
    bench.EditRecord(kKindAnaProfSignaling, 0, [](datCh& r) { r.SigTypeBits = 2; });  // value 1
    EXPECT_EQ(bench.Draw(log).text, LookupText("GI_AppInd_Text_ProfAna_Type", 3));

    bench.EditRecord(kKindAnaProfSignaling, 0, [](datCh& r) { r.SigTypeBits = 0; });
    EXPECT_EQ(bench.Draw(log).text, LookupText("GI_AppInd_Text_ProfAna_Type", 0));
    // Value 0 has its own text on the decode cell: text 1, where the log cell shows text 0.
    EXPECT_EQ(bench.Draw(Cell(CL_AnaProf_Mch_SigType_Dec, 0, kSig)).text, LookupText("GI_AppInd_Text_ProfAna_Type", 1));
    // Without the 2-tone option value 0 stays stored but the log cell shows text 2, so the text
    // depends on the options as well as on the bits.
    bench.document.SetOption(k2Tone, false);
    EXPECT_EQ(bench.Draw(log).text, LookupText("GI_AppInd_Text_ProfAna_Type", 2));
}

TEST_F(ProfileCells, SpaceSkipsASignalTypeTheOptionsDoNotOffer) {
    Profiles(kKindAnaProfSignaling, 1);
    bench.EditRecord(kKindAnaProfSignaling, 0, [](datCh& r) { r.SigTypeBits = 0; });
    bench.document.SetOption(kTolq, false);
    cmcCellObj& emg = Cell(CL_AnaProf_Mch_SigType_Emg, 0, kSig);
    // Space moves from 0 to 1, which needs TOLQ, and goes on to 2. The skip is part of the same
    // key stroke, so there is still only one repaint.
    EXPECT_EQ(PostedRepaints([&] { bench.Key(emg, kKeySpace); }), 1);
    // The emergency type uses bits 2 and 3 in the same reversed order. Shifted down by two, value
    // 2 reads as 1.
    EXPECT_EQ((bench.Record(kKindAnaProfSignaling, 0).SigTypeBits >> 2) & 3, 1);  // value 2: bit 2 set
    EXPECT_EQ(bench.Draw(emg).text, LookupText("GI_AppInd_Text_ProfAna_Type", 4));

    // The decode type never takes 1, even with TOLQ offered.
    bench.document.SetOption(kTolq, true);
    cmcCellObj& dec = Cell(CL_AnaProf_Mch_SigType_Dec, 0, kSig);
    // Four steps are enough to pass the end of a two-bit value and come round again, so the skip
    // is also tried after the wrap. Text 3 is the one that stands for value 1.
    for (int i = 0; i < 4; ++i) {
        bench.Key(dec, kKeySpace);
        const int bits = bench.Record(kKindAnaProfSignaling, 0).SigTypeBits;
        EXPECT_NE(bench.Draw(dec).text, LookupText("GI_AppInd_Text_ProfAna_Type", 3)) << bits;
    }
    // A direct pick of option 1 must not get value 1 in either, since it does not pass through the
    // stepping.
    bench.Pick(dec, Option(1));
    EXPECT_NE(bench.Draw(dec).text, LookupText("GI_AppInd_Text_ProfAna_Type", 3));
}

// With no signal type offered at all, the fitting after a step of the list finds nothing to fit
// to: it ends after one pass and leaves the value as the step gave it, in both directions and
// across the wrap of the list.
TEST_F(ProfileCells, NoOfferedSignalTypeEndsTheFitting) {
    Profiles(kKindAnaProfSignaling, 1);
    bench.EditRecord(kKindAnaProfSignaling, 0, [](datCh& r) { r.AnaSig = 1; });
    // kAnalogSig, k2Tone and k5Tone stay on. Taking away these three is enough to leave no signal
    // type on offer.
    for (int bit : {k2T5T, kTolq, kMdc}) bench.document.SetOption(bit, false);
    cmcCellObj& type = Cell(CL_AnaProf_Mch_SigType_Type, 0, kSig);
    // Each step starts from the result of the one before, beginning at 1, so the order matters:
    // forward 2, 3 and round to 0, then back round to 3 and 2.
    const struct {
        int key;
        int32_t expected;
    } steps[] = {{kKeySpace, 2}, {kKeySpace, 3}, {kKeySpace, 0}, {kKeyBack, 3}, {kKeyBack, 2}};
    for (const auto& step : steps) {
        bench.Key(type, step.key);
        EXPECT_EQ(bench.Record(kKindAnaProfSignaling, 0).AnaSig, step.expected) << step.key;
    }
}

TEST_F(ProfileCells, AnUnavailableSignalTypeIsMarked) {
    Profiles(kKindAnaProfSignaling, 1);
    // Bit 1 alone is value 1 in the reversed order, the type that needs TOLQ. The stored value
    // stays the same while only the option changes.
    bench.EditRecord(kKindAnaProfSignaling, 0, [](datCh& r) { r.SigTypeBits = 1 << 1; });  // _Log value 1
    cmcCellObj& log = Cell(CL_AnaProf_Mch_SigType_Log, 0, kSig);
    EXPECT_FALSE(bench.Draw(log).error);
    bench.document.SetOption(kTolq, false);
    EXPECT_TRUE(bench.Draw(log).error);
}

TEST_F(ProfileCells, MskCallNumbersKeepTheTopBit) {
    Profiles(kKindAnaProfMsk, 1, false);  // MSK cells edit an entry not in use
    bench.EditRecord(kKindAnaProfMsk, 0, [](datCh& r) { r.MskRxCNo = 130; });
    cmcCellObj& cell = Cell(CL_AnaProf_Mch_Msk_RxCNo, 0, "CT_AnaProf_MSK");
    // 130 is the top bit, 128, plus 2, and the cell edits the lower part doubled, as 4. Places 1
    // to 8 run from the highest bit to the lowest, so 4 shows as a 6 in the sixth place.
    EXPECT_EQ(bench.Draw(cell).text.substr(0, 7), "_____6_") << bench.Draw(cell).text;  // edited as 4
    bench.Key(cell, '7');                                      // 4 + 2 = 6
    // Key 7 switches on the bit worth 2 in the seventh place, giving 6. Halved again this is 3,
    // and with the kept 128 it is stored as 131.
    EXPECT_EQ(bench.Record(kKindAnaProfMsk, 0).MskRxCNo, 131);
    // The edit went through and the entry is still out of use, unlike in the other analog kinds.
    EXPECT_EQ(bench.Record(kKindAnaProfMsk, 0).ProfOn, 0);

    bench.Pick(Cell(CL_AnaProf_Mch_Msk_SendStatus, 0, "CT_AnaProf_MSK"), bench.Parse("{(%FlexMark[1])}"));
    EXPECT_EQ(bench.Record(kKindAnaProfMsk, 0).MskSendStatus, 1);
}

TEST_F(ProfileCells, CodeReferencesAreMarkedPastTheCallList) {
    Profiles(kKindAnaProf2Tone, 1);
    CallList(4, {});
    cmcCellObj& cell = Cell(CL_AnaProf_Mch_2Tone, 0, "CT_AnaProf_2Tone");
    auto marked = [&](int32_t v) {
        bench.EditRecord(kKindAnaProf2Tone, 0, [&](datCh& r) { r.TwoToneCode = v; });
        return bench.Draw(cell).error;
    };
    // 0x7FFF means no code, so it is not compared with the length of the call list. Real codes run
    // from 0 to 3 with these four entries.
    EXPECT_FALSE(marked(0x7FFF));
    EXPECT_FALSE(marked(3));
    EXPECT_TRUE(marked(4));
    // Space steps through "none" at the end of the list.
    bench.EditRecord(kKindAnaProf2Tone, 0, [](datCh& r) { r.TwoToneCode = 3; });
    bench.Key(cell, kKeySpace);
    // From the last entry Space goes to "none", not to 4 and not straight back to 0.
    EXPECT_EQ(bench.Record(kKindAnaProf2Tone, 0).TwoToneCode, 0x7FFF);
}

TEST_F(ProfileCells, MskRepeatMarks) {
    Profiles(kKindAnaProfMsk, 1);
    CallList(2, {});
    cmcCellObj& cell = Cell(CL_AnaProf_Mch_Msk_Rpt, 0, "CT_AnaProf_MSK");
    // Sets the repeat mode and the entry it refers to together, so no mark can come from a value
    // left by an earlier call.
    auto marks = [&](int mode, int entry) {
        bench.EditRecord(kKindAnaProfMsk, 0, [&](datCh& r) {
            r.MskRpt = mode;
            r.RptC = entry;
        });
        return bench.Draw(cell);
    };
    EXPECT_FALSE(marks(1, 1).error);
    // Entry 2 is past a list of two entries, so mode 2 is marked for its reference.
    EXPECT_TRUE(marks(2, 2).error);
    bench.document.SetOption(k5Tone, false);
    // Entry 0 exists, so this error comes from mode 1 without the 5-tone option.
    EXPECT_TRUE(marks(1, 0).error);
    // The 5-tone option has to be back on, or its error would hide that a missing k2T5T alone
    // gives a warning and no error.
    bench.document.SetOption(k5Tone, true);
    bench.document.SetOption(k2T5T, false);
    const CellCall call = marks(1, 0);
    EXPECT_FALSE(call.error);
    EXPECT_TRUE(call.warning);
}

// ---- Position list, beep, ringer and vibration ----

TEST_F(ProfileCells, IntervalWithRepeatOffDrawsDashesAndTakesNoKey) {
    cmcCellObj& cell = Cell(CL_RingerProg_Interval, 1, "CT_RingerProg");
    // The alignment is set by hand to show that the dashes leave it alone, unlike the fixed call
    // type, which centres its cell.
    cell.HAlign = 2;
    const CellCall drawn = bench.Draw(cell);
    EXPECT_EQ(drawn.text, "----");
    EXPECT_EQ(drawn.font_color, clSilver);
    EXPECT_EQ(drawn.h_align, 2);
    for (int key : {int(kKeySpace), int(kKeyEnter), int('5')}) {
        const CellCall call = bench.Key(Cell(CL_Vibration_Interval, 1, "CT_Vibration"), key);
        // Result 0 and an empty request list show that no editing began, not even on Enter or a
        // digit.
        EXPECT_EQ(call.result, 0) << key;
        EXPECT_TRUE(call.port_requests.empty()) << key;
    }
}

TEST_F(ProfileCells, IntervalOfOneIsHalfASecond) {
    cmcCellObj& cell = Cell(CL_RingerProg_Interval, 1, "CT_RingerProg");
    auto capsule = bench.MakeCapsule(cell, false);
    cells::indActiveCell active;
    // The frame is built by hand because a drawn cell has repeat off and would show dashes. Repeat
    // and interval are put into frame.Rec before the cell function reads them through the two
    // member pointers.
    CellFrame frame(active, *capsule, 0);
    frame.Rec.RingRepeat = 1;
    frame.Rec.RingInterval = 1;
    AlertIntervalCell(frame, &datChFields::RingRepeat, &datChFields::RingInterval);
    // An interval of 1 stands for 0.500, padded with blanks on the left to seven characters.
    EXPECT_EQ(capsule->Text, "  0.500");
}

TEST_F(ProfileCells, AlertCommitsShowTheClearedValueAgain) {
    // Beep level 5 is beep record 4 at any index: no record of the kind is kept.
    for (int index : {0, 4, 9}) {
        cmcCellObj& beep = Cell(CL_Beep_Level05, index, "CT_BeepSetting");
        bench.Pick(beep, Option(3));
        // Level 5 after a pick of 3 draws the same as level 1, which was never picked, so the pick
        // has left no trace.
        EXPECT_EQ(bench.Draw(beep).text, bench.Draw(Cell(CL_Beep_Level01, 0, "CT_BeepSetting")).text);
    }
    // Taken after the beep picks, so the comparison at the end covers the ringer, position-list
    // and vibration edits only.
    const std::vector<uint8_t> before = Image();
    cmcCellObj& repeat = Cell(CL_RingerProg_Repeat, 1, "CT_RingerProg");
    const std::string off = bench.Draw(repeat).text;
    bench.Pick(repeat, Option(1));
    EXPECT_EQ(bench.Draw(repeat).text, off);
    bench.Pick(Cell(CL_Gps_PosList_OverW, 0, "CT_PosList"), Option(1));
    // The overwrite cell has the same off text as the ringer repeat, so the text saved above
    // serves for both.
    EXPECT_EQ(bench.Draw(Cell(CL_Gps_PosList_OverW, 0, "CT_PosList")).text, off);
    bench.Typed(Cell(CL_Vibration_Text, 1, "CT_Vibration"), "BUZZ");
    EXPECT_EQ(bench.Draw(Cell(CL_Vibration_Text, 1, "CT_Vibration")).text, "");
    EXPECT_EQ(Image(), before);
}

TEST_F(ProfileCells, RingerPatternAsksForTheRingerWindow) {
    cmcCellObj& cell = Cell(CL_RingerProg_Pattern, 1, "CT_RingerProg");
    bench.Key(cell, kKeySpace);
    // Space must not open the window; only the Enter that follows does.
    EXPECT_TRUE(bench.host.commands.empty());
    const CellCall call = bench.Key(cell, kKeyEnter);
    ASSERT_EQ(bench.host.commands.size(), 1u);
    // The command is its name and the cell ID, with one blank after the ID that belongs to the
    // expected text.
    EXPECT_EQ(bench.host.commands[0], "ShowRingerWindow " + std::to_string(CL_RingerProg_Pattern) + " ");
    EXPECT_EQ(call.text, "");

    const CellCall total = bench.Draw(Cell(CL_RingerProg_FreqTotal, 1, "CT_RingerProg"));
    EXPECT_EQ(total.text, "---");
    EXPECT_EQ(total.font_color, clTeal);
}

// ---- Shipped data ----

TEST_F(ProfileCells, TheCallListChoosersOfTheReferenceCellsAreShipped) {
    // Seven kinds with three parts each make 21 keys, such as GI_Sheet_Sel_CallList_MSK_Style.
    // Only their presence is checked, not their text.
    for (const char* kind : {"NXDNConv", "NXDNSingle", "NXDNMulti", "dPMR", "2T_OFF", "5T", "MSK"}) {
        const std::string key = std::string("GI_Sheet_Sel_CallList_") + kind;
        for (const char* part : {"_Cells", "_Style", "_BasicCell"})
            EXPECT_TRUE(bench.Texts().TryLookup(key + part, 0).has_value()) << key << part;
    }
}

}  // namespace
