// The call-list cells on the bench: stepping through Off, the last-entry refusal, the
// reference warning and its answers, the type change, the validity marks, the row append,
// the MDC and tone-family cells and the first-letter index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/calllistcover.h"
#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "image/callrefs.h"
#include "image/imagebits.h"
#include "image/imageplaces.h"
#include "platform/messagebox.h"
#include "tests/cells/calllist_bench.h"

namespace {

// Drives call-list cells through a test bench and checks what they leave behind in the image, in
// message boxes and in the events sent. A test first fills the image with entries, then sends a
// key, typed text or a draw to one cell, and afterwards decodes the entry again to compare it.
// Cells read the options, the entry table and the places that refer to an entry, so these have to
// be set before the call. The live image and the default image are separate: the second supplies
// the values that come back when an ID goes Off.
constexpr int kConv = 1, kSst = 2, kMst = 3, k2Tone = 6, k5Tone = 7, kMdc = 9, k2T5T = 10;
// This and the next two are byte offsets into the image, each read and written as a big-endian
// 16-bit entry index.
constexpr int kConvStatWord = 121142;
constexpr int kConvGpsWord = 116410;
constexpr int kConvZoneSlot = 137274;  // zone 0, slot 0

// Records whether the call-list message state was set while each box was up.
class ProbeBoxes : public ScriptedMessageBoxes {
public:
    int Show(const MessageBoxRequest& request) override {
        // The state is read before the base class handles the request, so the record shows what
        // the caller had set when it asked for the box, not what it left afterwards.
        state_while_shown.push_back(IsCallListMessageShown());
        return ScriptedMessageBoxes::Show(request);
    }
    std::vector<bool> state_while_shown;
};

// The list is flat, with each key followed by its text, so additions must come in pairs or later
// keys and texts change places. The short replies make the joined warning text easy to compare in
// full.
std::vector<std::string> Texts() {
    std::vector<std::string> t = CallListTexts();
    const std::vector<std::string> more = {
        "#GI_AppMess_CallListErr_IDOFF_GrpConv", "Last group conv",
        "#GI_AppMess_CallListErr_IDOFF_IndConv", "Last ind conv",
        "#GI_AppMess_CallListErr_IDOFF_GrpSst", "Last group sst",
        "#GI_AppMess_CallListErr_IDOFF_2Tone", "Last 2-tone",
        "#GI_AppMess_CallListWarn_Change_Top", "Top",
        "#GI_AppMess_CallListWarn_Change_Info", "Info",
        "#GI_AppMess_Conv_Modify", "Modify?",
        "#GI_AppMess_CallListWarn_SheetName_Zone", "Zone",
        "#GI_AppMess_CallListWarn_SheetName_ConvProf", "ConvProf",
        "#GI_AppMess_CallListWarn_SheetName_SSTProf", "SstProf",
        "#GI_AppMess_CallListWarn_SheetName_MSTProf", "MstProf",
        "#GI_AppMess_CallListWarn_SheetName_Stat", "Stat",
        "#GI_AppMess_CallListWarn_SheetName_GPS", "GPS",
        "#GI_AppInd_TimerOff", "OFF"};
    t.insert(t.end(), more.begin(), more.end());
    return t;
}

// A default shape is a talk group with its IDs on; tests rely on both when they need an entry that
// keeps an ID on.
EntryShape Tg() { return {}; }
EntryShape Ind() { return {.individual = true}; }

class CallListCells : public ::testing::Test {
protected:
    CallListCells() : bench(Texts()) {
        // The zero image names entry 0 from every zone slot and status word: the tests use
        // other entries and point those places away from them.
        imgbits::SetBE16(Img(), kConvStatWord, 0xFFFF);
        // 0xFFFF names no entry. With 0 left here, entry 0 would count as referenced and switching
        // it Off could bring up a warning.
        imgbits::SetBE16(Img(), kConvGpsWord, 0xFFFF);
        // Its digital profiles name entries 0 and 1 (the lists of the channel template): none
        // is counted.
        for (ChKind kind : {kKindDigiProfConv, kKindDigiProfSst, kKindDigiProfMst}) ImageSetProfileCount(Img(), 0, kind);
    }
    // This is the image being edited; the default image is reached separately as
    // bench.document.defaults.
    cmcEeprom& Img() { return bench.document.document; }
    // Options are only switched on here. The fixture is built anew for each test, so nothing
    // carries over between tests, but a loop inside one test has to switch them off itself.
    void Options(std::initializer_list<int> bits) {
        for (int bit : bits) bench.document.SetOption(bit, true);
    }
    // The cell text is parsed with row 0 and the row is then set through Index, so one pattern
    // serves every row, including the empty one just past the last entry.
    cmcCellObj& Cell(int cell_id, int index) {
        cmcCellObj& c = bench.Parse("{(%CT_CallList." + std::string(cells::CellIdName(cell_id)) + "[0])}");
        c.Index = index;
        return c;
    }
    CellCall Key(int cell_id, int index, int key) { return bench.Key(Cell(cell_id, index), key); }
    CellCall Typed(int cell_id, int index, std::string text) {
        return bench.Typed(Cell(cell_id, index), std::move(text));
    }
    CellCall Draw(int cell_id, int index) { return bench.Draw(Cell(cell_id, index)); }
    // Tests ask for the entry again after each key or text, because a record fetched earlier would
    // not prove what was stored.
    datCh Entry(int index) { return bench.Record(kKindCallList, index); }
    // Changes the record directly instead of through a cell, so it can set up values and Off
    // states without the cell's stepping rules or boxes.
    void Edit(int index, const std::function<void(datCh&)>& edit) { bench.EditRecord(kKindCallList, index, edit); }
    // Makes the entry used in three places at once: a zone slot, the status word and the GPS word.
    // The warning is then expected to list Zone, Stat and GPS, in that order.
    void ReferenceConv(int index) {
        imgbits::SetBE16(Img(), kConvZoneSlot, index);
        imgbits::SetBE16(Img(), kConvStatWord, index);
        imgbits::SetBE16(Img(), kConvGpsWord, index);
    }

    CellBench bench;
};

}  // namespace

TEST_F(CallListCells, SteppingPassesOffOnlyWhileAnotherEntryKeepsTheId) {
    Options({kConv, kSst});
    // The rows walk the ends of each range. With another ID on, Space goes 65535, Off, 0 and Back
    // goes 0, Off, 65535; otherwise Off is skipped and 65535 meets 0 directly. Conventional IDs
    // jump between 65519 and 65535, single-site IDs run from 1 to 2000 and then jump to 2047.
    struct Case {
        int cell;
        bool other_on;  // another talk group keeps this ID on
        int start;
        // When the entry starts Off, the start value has no influence: 7 with Space gives 0, not
        // 8.
        bool start_off;
        int key;
        int value;
        bool off;
    } cases[] = {
        {cells::CL_CallList_NXDN_Id_Conv, true, 65535, false, kKeySpace, 65535, true},
        {cells::CL_CallList_NXDN_Id_Conv, true, 7, true, kKeySpace, 0, false},
        {cells::CL_CallList_NXDN_Id_Conv, true, 0, false, kKeyBack, 0, true},
        {cells::CL_CallList_NXDN_Id_Conv, true, 7, true, kKeyBack, 65535, false},
        {cells::CL_CallList_NXDN_Id_Conv, false, 65535, false, kKeySpace, 0, false},
        {cells::CL_CallList_NXDN_Id_Conv, false, 0, false, kKeyBack, 65535, false},
        {cells::CL_CallList_NXDN_Id_Conv, false, 65519, false, kKeySpace, 65535, false},
        {cells::CL_CallList_NXDN_Id_Conv, false, 65535, false, kKeyBack, 65519, false},
        {cells::CL_CallList_NXDN_Id_Single, true, 2047, false, kKeySpace, 2047, true},
        {cells::CL_CallList_NXDN_Id_Single, true, 9, true, kKeySpace, 1, false},
        {cells::CL_CallList_NXDN_Id_Single, true, 1, false, kKeyBack, 1, true},
        {cells::CL_CallList_NXDN_Id_Single, false, 2047, false, kKeySpace, 1, false},
        {cells::CL_CallList_NXDN_Id_Single, false, 2000, false, kKeySpace, 2047, false},
        {cells::CL_CallList_NXDN_Id_Single, false, 2047, false, kKeyBack, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << " from " << c.start << " key " << c.key);
        const bool single = c.cell == cells::CL_CallList_NXDN_Id_Single;
        // Entry 1 is the one tested and entry 2 is the other talk group. Entry 0 is individual
        // with its IDs on, yet Off is still skipped when entry 2 is Off, so only entries of the
        // same type count.
        MakeCallList(Img(), {Ind(), Tg(), {.conv_off = !c.other_on, .single_off = !c.other_on}});
        Edit(1, [&](datCh& r) {
            (single ? r.NxdnIdSingle : r.NxdnIdConv) = c.start;
            (single ? r.NxdnSingleOff : r.NxdnConvOff) = c.start_off;
        });
        Key(c.cell, 1, c.key);
        const datCh e = Entry(1);
        EXPECT_EQ(single ? e.NxdnSingleOff : e.NxdnConvOff, c.off ? 1 : 0);
        // An entry that is Off keeps the default image's value (0, the empty default list).
        if (!c.off) {
            EXPECT_EQ(single ? e.NxdnIdSingle : e.NxdnIdConv, c.value);
        }
        // Stepping passes over a forbidden Off silently; the refusal box belongs to typed input.
        EXPECT_TRUE(bench.message_boxes.Shown().empty());
    }
}

TEST_F(CallListCells, TypedTalkGroupIdsSnapToTheLastGroupOrAllCall) {
    MakeCallList(Img(), {Tg(), Ind()});
    Typed(cells::CL_CallList_NXDN_Id_Conv, 0, "65525");
    EXPECT_EQ(Entry(0).NxdnIdConv, 65519);
    // The loop runs for 2001 and 2046, the two ends of the gap between the last group ID and
    // all-call. Space from 2000 or 2045 goes up to 2047, while typing 2001 or 2046 falls back to
    // 2000.
    for (int start = 2001; start <= 2046; start += 45) {
        Edit(0, [&](datCh& r) { r.NxdnIdSingle = start - 1; });
        Key(cells::CL_CallList_NXDN_Id_Single, 0, kKeySpace);
        EXPECT_EQ(Entry(0).NxdnIdSingle, 2047);
        Typed(cells::CL_CallList_NXDN_Id_Single, 0, std::to_string(start));
        EXPECT_EQ(Entry(0).NxdnIdSingle, 2000);
    }
}

TEST_F(CallListCells, TypingOffOnTheOnlyTalkGroupIsRefusedBetweenTheStateCalls) {
    Options({kConv});
    // The object is never handed to the bench, yet the boxes are read from it, so it must exist
    // before the text is typed.
    ProbeBoxes boxes;
    // Entry 1 has its ID on but is individual, so entry 0 is still the last talk group and may not
    // go Off.
    MakeCallList(Img(), {Tg(), Ind()});
    // 42 is neither a range end nor a default, so finding it afterwards shows that the refused
    // input stored nothing.
    Edit(0, [](datCh& r) { r.NxdnIdConv = 42; });
    const int focus_before = bench.host.grid_focus_requests;
    Typed(cells::CL_CallList_NXDN_Id_Conv, 0, "OFF");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Last group conv");
    EXPECT_EQ(boxes.Shown()[0].flags, mb::kOk | mb::kIconError | mb::kTopmost);
    EXPECT_EQ(boxes.state_while_shown, std::vector<bool>{true});
    EXPECT_FALSE(IsCallListMessageShown());
    // The grid asks for focus exactly once after the box closes.
    EXPECT_EQ(bench.host.grid_focus_requests, focus_before + 1);
    EXPECT_EQ(Entry(0).NxdnConvOff, 0);
    EXPECT_EQ(Entry(0).NxdnIdConv, 42);
}

TEST_F(CallListCells, ReferenceWarningAnswers) {
    Options({kConv});
    // Cancel means different things per input. After a key, the step skips Off and lands on the
    // next value, 65535 to 0 with Space or 0 to 65535 with Back; after typed text the old ID, 500,
    // stays.
    struct Case {
        int key;            // 0: typed "off"
        int answer;
        bool off;
        int value;
    } cases[] = {
        {0, kIdOk, true, 77},           // the default image's ID
        {kKeySpace, kIdCancel, false, 0},
        {kKeyBack, kIdCancel, false, 65535},
        {0, kIdCancel, false, 500},     // nothing stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " answer " << c.answer);
        ProbeBoxes boxes;
        boxes.Answer(c.answer);
        // The default list needs three entries here because the ID restored on OK comes from the
        // entry with the same index, 2.
        MakeCallList(bench.document.defaults, {Tg(), Tg(), Tg()});
        {
            datCh d(&bench.document.defaults);
            d.Decode(kKindCallList, 2);
            d.NxdnIdConv = 77;
            // Without this call the 77 would stay in the decoded record and never reach the
            // default image.
            d.StoreAndReload();
        }
        // Entry 0 is a second talk group with its ID on. Without it, Off would be refused as the
        // last entry and the reference warning would not be reached.
        MakeCallList(Img(), {Tg(), Ind(), Tg()});
        // Each start value is the one from which the key's next step is Off: 65535 for Space and 0
        // for Back.
        Edit(2, [&](datCh& r) { r.NxdnIdConv = c.key == kKeySpace ? 65535 : c.key == kKeyBack ? 0 : 500; });
        // The references are set again in each round, since the OK round removes them.
        ReferenceConv(2);
        if (c.key != 0)
            Key(cells::CL_CallList_NXDN_Id_Conv, 2, c.key);
        else
            Typed(cells::CL_CallList_NXDN_Id_Conv, 2, "off");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        // One box gathers all the places: the top line, a line for each sheet that uses the entry,
        // an empty line, then the information and the question.
        EXPECT_EQ(boxes.Shown()[0].text, "Top\nZone\nStat\nGPS\n\nInfo\nModify?");
        EXPECT_EQ(boxes.Shown()[0].caption, "Title");
        // The second button is the default, so pressing Enter without reading cancels and keeps
        // the references.
        EXPECT_EQ(boxes.Shown()[0].flags, mb::kOkCancel | mb::kIconWarning | mb::kDefButton2 | mb::kTopmost);
        EXPECT_EQ(boxes.state_while_shown, std::vector<bool>{true});
        const datCh e = Entry(2);
        EXPECT_EQ(e.NxdnConvOff, c.off ? 1 : 0);
        EXPECT_EQ(e.NxdnIdConv, c.value);
        // The three places are joined with "or", so after OK none of them may still name entry 2,
        // while after Cancel one remaining reference is enough to pass.
        const bool named = IsCallListUsedByConvZone(Img(), 2) || IsCallListUsedByConvStat(Img(), 2) ||
                           IsCallListUsedByConvGps(Img(), 2);
        EXPECT_EQ(named, !c.off);
    }
}

TEST_F(CallListCells, MultiSiteCancelAfterStepsKeepsTheDefaultHiPart) {
    Options({kMst});
    MakeCallList(bench.document.defaults, {Tg(), Tg(), Tg()});
    {
        datCh d(&bench.document.defaults);
        d.Decode(kKindCallList, 2);
        // The 9 here and the 4 in the edited entry both differ from the 1 expected at the end, so
        // a hi part carried over from either would be noticed.
        d.NxdnIdMultiHi = 9;
        d.StoreAndReload();
    }
    for (int key : {kKeySpace, kKeyBack}) {
        ProbeBoxes boxes;
        boxes.Answer(kIdCancel);
        MakeCallList(Img(), {Tg(), Ind(), Tg()});
        // The lo part starts at the end of its range, 2047 for Space or 1 for Back, and entry 0
        // keeps its ID on, so a single key leads to Off.
        Edit(2, [&](datCh& r) {
            r.NxdnIdMultiHi = 4;
            r.NxdnIdMultiLo = key == kKeySpace ? 2047 : 1;
        });
        imgbits::SetBE16(Img(), places::kCallListCount, 3);
        // A multi-site zone slot is a trunk zone's; the status word names it simply.
        ASSERT_FALSE(IsCallListUsedByMstStat(Img(), 2));
        Key(cells::CL_CallList_NXDN_Id_Multi, 2, key);
        // Without a reference there is no box: the entry is Off with the hi part 1.
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(Entry(2).NxdnMultiOff, 1);
        EXPECT_EQ(Entry(2).NxdnIdMultiHi, 1);
    }
}

TEST_F(CallListCells, TypeChange) {
    Options({kConv});
    // The only individual entry cannot become a talk group while talk groups exist.
    MakeCallList(Img(), {Tg(), Ind()});
    // Space switches between the two types; in the record 1 is individual and 0 is a talk group.
    Key(cells::CL_CallList_NXDN_Id_Type, 1, kKeySpace);
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(Entry(1).NxdnIdType, 1);

    // Cancel of the warning drops the change; OK stores it and moves the references.
    for (int answer : {kIdCancel, kIdOk}) {
        ProbeBoxes boxes;
        boxes.Answer(answer);
        // Entry 2 has another talk group and an individual entry beside it, so the last-entry
        // refusal does not get in the way and the box shown is the reference warning.
        MakeCallList(Img(), {Tg(), Ind(), Tg()});
        ReferenceConv(2);
        Key(cells::CL_CallList_NXDN_Id_Type, 2, kKeySpace);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Top\nZone\nStat\nGPS\n\nInfo\nModify?");
        // The type warning goes without the call-list message state.
        EXPECT_EQ(boxes.state_while_shown, std::vector<bool>{false});
        EXPECT_EQ(Entry(2).NxdnIdType, answer == kIdOk ? 1 : 0);
        // Cancel has to leave the reference alone as well as the type; the GPS word stands for the
        // three places here.
        EXPECT_EQ(IsCallListUsedByConvGps(Img(), 2), answer != kIdOk);
    }
}

TEST_F(CallListCells, ValidityMarksFollowTheirOptions) {
    // Each row gives the marks expected with the option on; with it off both must be clear.
    // All-call IDs are an error on an individual entry but only a warning on a talk group. For the
    // tone code the test is the group digit, 2: a code filled with 0x12 contains it and suits a
    // talk group, one filled with 0x34 does not and suits an individual entry.
    struct Case {
        int option;
        int cell;
        bool individual;
        std::function<void(datCh&)> edit;
        bool error;
        bool warning;
    } cases[] = {
        {kConv, cells::CL_CallList_NXDN_Id_Conv, true, [](datCh& r) { r.NxdnIdConv = 65535; }, true, false},
        {kConv, cells::CL_CallList_NXDN_Id_Conv, true, [](datCh& r) { r.NxdnIdConv = 0; }, true, false},
        {kConv, cells::CL_CallList_NXDN_Id_Conv, true, [](datCh& r) { r.NxdnIdConv = 5; }, false, false},
        {kConv, cells::CL_CallList_NXDN_Id_Conv, false, [](datCh& r) { r.NxdnIdConv = 65535; }, false, true},
        {kSst, cells::CL_CallList_NXDN_Id_Single, true, [](datCh& r) { r.NxdnIdSingle = 2047; }, true, false},
        {kSst, cells::CL_CallList_NXDN_Id_Single, false, [](datCh& r) { r.NxdnIdSingle = 2047; }, false, true},
        {kMst, cells::CL_CallList_NXDN_Id_Multi, true, [](datCh& r) { r.NxdnIdMultiLo = 2047; }, true, false},
        {kMst, cells::CL_CallList_NXDN_Id_Multi, false, [](datCh& r) { r.NxdnIdMultiLo = 2047; }, false, true},
        {kMdc, cells::CL_CallList_Mdc_Id, true, [](datCh& r) { r.MdcId = 0xE000; }, true, false},
        {kMdc, cells::CL_CallList_Mdc_Id, true, [](datCh& r) { r.MdcId = 0x1F23; }, true, false},
        {kMdc, cells::CL_CallList_Mdc_Id, true, [](datCh& r) { r.MdcId = 0x1234; }, false, false},
        {kMdc, cells::CL_CallList_Mdc_Id, true, [](datCh& r) { r.MdcId = 0xE000; r.MdcOff = 1; }, false, false},
        {k5Tone, cells::CL_CallList_10T_Code, true, [](datCh& r) { r.TxCode.fill(0x12); }, true, false},
        {k5Tone, cells::CL_CallList_10T_Code, true, [](datCh& r) { r.TxCode.fill(0x34); }, false, false},
        {k5Tone, cells::CL_CallList_10T_Code, false, [](datCh& r) { r.TxCode.fill(0x34); }, true, false},
        {k5Tone, cells::CL_CallList_10T_Code, false, [](datCh& r) { r.TxCode.fill(0x12); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " option " << c.option);
        // The same entry is drawn with the option off and then on, so a mark that ignores its
        // option fails in the first pass.
        for (bool option_on : {false, true}) {
            bench.document.SetOption(c.option, option_on);
            // The tone rows switch this second option together with the first, so they do not show
            // what either does alone.
            if (c.option == k5Tone) bench.document.SetOption(k2T5T, option_on);
            MakeCallList(Img(), {Tg(), Ind(), c.individual ? Ind() : Tg()});
            Img().Bytes()[106638] = 2;  // the group digit
            Edit(2, c.edit);
            const CellCall call = Draw(c.cell, 2);
            EXPECT_EQ(call.error, option_on && c.error);
            EXPECT_EQ(call.warning, option_on && c.warning);
        }
        // Options outlive the round, so they are cleared to keep the next row's option-off pass
        // from running with this row's settings.
        bench.document.SetOption(c.option, false);
        bench.document.SetOption(k2T5T, false);
    }
    // The all-call option clears the talk-group warning.
    Options({kConv});
    MakeCallList(Img(), {Tg(), Ind()});
    // This is the same ID that gives a talk group its warning in the table above, so only the bit
    // set next can explain the missing mark.
    Edit(0, [](datCh& r) { r.NxdnIdConv = 65535; });
    imgbits::SetBit(Img(), 121452, 7, true);
    EXPECT_FALSE(Draw(cells::CL_CallList_NXDN_Id_Conv, 0).warning);
}

TEST_F(CallListCells, RowAppend) {
    // With 499 entries, index 499 is the first free row, and one more entry reaches the limit of
    // 500.
    std::vector<EntryShape> entries(499, Tg());
    MakeCallList(Img(), entries);
    // A key that does not create an entry leaves the row empty.
    EXPECT_EQ(Key(cells::CL_CallList_NXDN_Id_Conv, 499, 'x').text, "");
    EXPECT_EQ(ImageCallListCount(Img()), 499);
    EXPECT_EQ(Draw(cells::CL_CallList_Name, 499).text, "");
    bench.events.Clear();
    // The same key does two things: it appends the entry and then acts on the cell as it would in
    // an existing row.
    const CellCall call = Key(cells::CL_CallList_NXDN_Id_Conv, 499, kKeySpace);
    ASSERT_EQ(call.EventsOf(ev::InsertCallListEntry).size(), 1u);
    EXPECT_EQ(call.EventsOf(ev::InsertCallListEntry)[0].a, 0);
    // The event carries the index of the new entry, which equals the count before the append.
    EXPECT_EQ(call.EventsOf(ev::InsertCallListEntry)[0].b, 499);
    EXPECT_EQ(ImageCallListCount(Img()), 500);
    // The new entry starts from the default image's entry with its IDs Off; Space switches the
    // ID on and steps it (no other individual entry keeps an ID on here).
    datCh first(&bench.document.defaults);
    // Row 499 is compared with default entry 0, so the source of a new entry does not depend on
    // the row it is added to.
    first.Decode(kKindCallList, 0);
    EXPECT_EQ(Entry(499).NxdnIdType, first.NxdnIdType);
    EXPECT_EQ(Entry(499).NxdnConvOff, 0);
    EXPECT_EQ(Entry(499).NxdnIdConv, first.NxdnIdConv + 1);
    EXPECT_EQ(Entry(499).Sel, 0);

    // Full: the overflow box, no event, nothing shown.
    bench.events.Clear();
    // At 500 entries the row past the end can no longer become an entry, whichever cell receives
    // the key.
    MakeCallList(Img(), std::vector<EntryShape>(500, Tg()));
    const CellCall full = Key(cells::CL_CallList_Index, 500, kKeySpace);
    EXPECT_TRUE(full.EventsOf(ev::InsertCallListEntry).empty());
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].text, "Full.");
    EXPECT_EQ(full.text, "");
}

TEST_F(CallListCells, MdcCells) {
    Options({kMdc});
    // Entry 1 of the default list gets its own ID so that the value restored by Off can be told
    // apart from the typed 0x12AB.
    MakeCallList(bench.document.defaults, {Ind(), Ind()});
    {
        datCh d(&bench.document.defaults);
        d.Decode(kKindCallList, 1);
        d.MdcId = 0x4321;
        d.StoreAndReload();
    }
    MakeCallList(Img(), {Tg(), Ind()});
    // The MDC ID belongs to individual entries; on a talk group the cell is greyed even with the
    // option on.
    const CellCall grey = Draw(cells::CL_CallList_Mdc_Id, 0);
    EXPECT_EQ(grey.text, "---");
    EXPECT_EQ(grey.font_color, clSilver);
    const int32_t before = Entry(0).MdcId;  // a greyed cell takes no key
    Key(cells::CL_CallList_Mdc_Id, 0, '5');
    EXPECT_EQ(Entry(0).MdcId, before);

    // Hex digits are accepted in lower case, and the cell shows them in upper case when drawn.
    Typed(cells::CL_CallList_Mdc_Id, 1, "12ab");
    EXPECT_EQ(Entry(1).MdcId, 0x12AB);
    // The alias edits the same entry; switching Off restores the default image's ID without
    // a box.
    EXPECT_EQ(Draw(cells::CL_Mdc_Alias1_ID, 1).text, "12AB");
    Typed(cells::CL_Mdc_Alias1_ID, 1, "off");
    EXPECT_EQ(Entry(1).MdcOff, 1);
    EXPECT_EQ(Entry(1).MdcId, 0x4321);
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
    // Once the ID is Off, the strip cells have nothing to show, under the alias name as well as
    // the list name.
    EXPECT_EQ(Draw(cells::CL_Mdc_Alias1_Strip, 1).text, "---");
    EXPECT_EQ(Draw(cells::CL_CallList_Mdc_Strip, 1).text, "---");
}

TEST_F(CallListCells, ToneFamilies) {
    MakeCallList(Img(), {Ind(), Ind()});
    // 2-tone off: the 2-tone cells are grey and take no key; the 10-tone input digits are
    // stored shifted left by 6.
    for (int cell : {cells::CL_CallList_2T_Freq1, cells::CL_CallList_2T_Freq2, cells::CL_CallList_2T_Period1,
                     cells::CL_CallList_2T_Period2}) {
        const CellCall call = Key(cell, 1, kKeySpace);
        EXPECT_EQ(call.text, "---") << cell;
    }
    EXPECT_EQ(Entry(1).TwoToneFreq1, 0);
    EXPECT_EQ(Entry(1).TwoTonePeriod1, 0);
    Key(cells::CL_CallList_10T_InpD, 1, '1');
    Key(cells::CL_CallList_10T_InpD, 1, '0');  // digit 10
    // Digit 1 sets bit 0 and digit 10 sets bit 9, and the second key keeps the first bit. That
    // gives 513, which shifted left by 6 is stored as 32832.
    EXPECT_EQ(Entry(1).InputDigit, (1 << 9 | 1) << 6);

    // 2-tone on: the 5-/10-tone cells are grey; the 2-tone cells edit.
    Options({k2Tone});
    for (int cell : {cells::CL_CallList_5T_Code, cells::CL_CallList_10T_Code, cells::CL_CallList_5T_InpD,
                     cells::CL_CallList_10T_InpD, cells::CL_CallList_5T_Upd, cells::CL_CallList_5T_Dec,
                     cells::CL_CallList_5T_Aud})
        EXPECT_EQ(Key(cell, 1, kKeySpace).text, "---") << cell;
    // The greyed input-digit cells received Space in the loop, so the unchanged mask shows that
    // they ignored the key and that turning 2-tone on did not clear it.
    EXPECT_EQ(Entry(1).InputDigit, (1 << 9 | 1) << 6);
    Typed(cells::CL_CallList_2T_Freq1, 1, "1234.5");
    // The frequency is stored in tenths, so 1234.5 becomes 12345 without a fraction.
    EXPECT_EQ(Entry(1).TwoToneFreq1, 12345);
}

TEST_F(CallListCells, AlphaIndexFollowsEditsAndAnUpToDateDrawWritesNothing) {
    MakeCallList(Img(), {Tg(), Tg(), Tg()});
    const auto name = [&](int i, const char* text) {
        Edit(i, [&](datCh& r) {
            // Names are padded with spaces, so the field is blanked first; otherwise the end of a
            // longer old name would remain behind a shorter one.
            r.Name.fill(' ');
            for (int k = 0; text[k] != 0 && k < 8; ++k) r.Name[k] = static_cast<uint8_t>(text[k]);
            r.Sel = 1;
        });
    };
    // The entries are not in alphabetical order, since BETA follows BRAVO, so an index that merely
    // copied the entry order would be wrong.
    name(0, "ALPHA");
    name(1, "BRAVO");
    name(2, "BETA");
    Key(cells::CL_CallList_Sel, 1, kKeySpace);  // deselects BRAVO
    EXPECT_EQ(Entry(1).Sel, 0);
    cmcEeprom expected = Img();
    // A full rebuild of an already correct index changes nothing. Comparing the whole image
    // therefore finds an index left stale by the Sel key without spelling out its layout.
    RebuildCallListAlphaIndex(expected);
    EXPECT_TRUE(std::equal(Img().Bytes(), Img().Bytes() + Img().Size(), expected.Bytes()));

    // The bytes are copied before the draw, and all of them are compared afterwards, so a write
    // anywhere in the image is caught, not just one in the index.
    const std::vector<uint8_t> before(Img().Bytes(), Img().Bytes() + Img().Size());
    Draw(cells::CL_CallList_Sel, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Img().Bytes()));
}
