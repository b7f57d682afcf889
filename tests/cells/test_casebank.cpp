// The bank sheet's cells (channel counts, trunk types, zone settings, repeater and talk-group
// summaries, own unit ID), the LTR cells of banks, of the radio and of channel groups, and the
// repeater window's list cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editname.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/layout.h"
#include "image/pack.h"
#include "platform/messagebox.h"
#include "tests/cells/calllist_bench.h"
#include "tests/support/cellbench.h"

using namespace cells;
using imgbits::SetBE16;

namespace {
// Splits the value into two big-endian halves, the high one at the lower address. For example
// 450'000'000 is 0x1AD27480, so 0x1AD2 goes to address and 0x7480 to address + 2.
void SetBE32(cmcEeprom& img, int address, uint32_t value) {
    imgbits::SetBE16(img, address, static_cast<int>(value >> 16));
    imgbits::SetBE16(img, address + 2, static_cast<int>(value & 0xFFFF));
}
}  // namespace

namespace {

// Option word bits (ModelOptionFlags order).
enum OptionBit { kDigital = 0, kNxdnConv = 1, kNxdnSst = 2, kLtr = 4, k2Tone = 6, k5Tone = 7, kTolq = 8, kMdc = 9,
                 k2T5T = 10 };

// Fixture for all tests below. gtest builds a new one for each test, so options, events, answers
// and image edits do not carry over. Bank() and Channel() return records by value, so a test calls
// them again after an edit instead of keeping an old one.
class BankCells : public ::testing::Test {
protected:
    // Builds the cell from expression text such as {(%CT_BankOp.NAME[0])}. The text has index 0
    // each time and the wanted index is set on the parsed cell afterwards. Tests hold several of
    // these references at once, so the bench must keep earlier cells in place when it parses
    // another.
    cmcCellObj& Cell(int cell_id, int index, const char* category = "CT_BankOp") {
        cmcCellObj& c =
            bench.Parse("{(%" + std::string(category) + "." + std::string(CellIdName(cell_id)) + "[0])}");
        c.Index = index;
        return c;
    }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    // Replaces the whole option set, since the word is cleared before the bits go in. Options({})
    // therefore leaves no option on, and Options({kLtr}) after Options({kNxdnSst, kLtr}) leaves
    // just bit 4.
    void Options(std::initializer_list<int> bits) {
        bench.document.option_word = 0;
        for (int bit : bits) bench.document.SetOption(bit, true);
    }
    // Gives direct access to the image at an absolute offset, with no range check and no record
    // store in between. Assigning to the result changes the document at once.
    uint8_t& Byte(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    datCh Bank(int b) { return bench.Record(kKindBankOp, b); }
    void EditBank(int b, const std::function<void(datCh&)>& edit) { bench.EditRecord(kKindBankOp, b, edit); }
    // Returns the full name field, including whatever follows the typed text, which is why the
    // callers compare just the first five characters.
    std::string BankName(int b) {
        const datCh r = Bank(b);
        return std::string(r.Name.begin(), r.Name.end());
    }
    datCh Channel(int i) { return bench.Record(GetChannelKind(), i); }
    // Copies the whole image, so that a test can show that a refused call changed no byte at all.
    std::vector<uint8_t> Image() {
        const cmcEeprom& img = bench.document.DocumentImage();
        return std::vector<uint8_t>(img.Bytes(), img.Bytes() + img.Size());
    }
    // The image unpacks back to itself: only the radio part travels, and the channels rebuilt
    // from the packed area the cell wrote (both channel blocks, every allocated channel) are
    // the document's.
    void ExpectPacked() {
        const cmcEeprom& doc = bench.document.DocumentImage();
        cmcEeprom received;
        received.SetSize(doc.Size());
        // kRadioLast is the last address that travels, hence the + 1 for the length. Bytes after
        // it are not copied, so the channel blocks compared below have to come from
        // Dynamic2Static.
        received.WriteBlock(0, doc.Bytes(), layout::kRadioLast + 1);
        pack::Dynamic2Static(received, pack::HostPackContext());
        EXPECT_EQ(TotalBankChannelsOf(received), TotalBankChannels());
        for (const auto& b : layout::kBlocks) {
            if (b.id != 2 && b.id != 3) continue;
            // The block size is taken per channel. With 12 channels allocated, the first 12 *
            // b.size bytes of each block are compared, and what lies behind the last allocated
            // channel is left out.
            const int n = static_cast<int>(b.size) * TotalBankChannels();
            EXPECT_TRUE(std::equal(doc.Bytes() + b.offset, doc.Bytes() + b.offset + n, received.Bytes() + b.offset))
                << "block " << b.id;
        }
    }

    CellBench bench;
};

// ---- Channel count ----

TEST_F(BankCells, ShrinkingStopsAtTheLastUsedChannelAndMovesTheNextBankUp) {
    // Bank 0: 7 used channels and 3 blank ones; bank 1: 2 used channels.
    bench.AddChannels(0, 10, [](datCh& r, int i) {
        // Channels 7 to 9 get no frequency and stay blank, so they are the ones that may be
        // removed from the end.
        if (i < 7) r.RxFreq = r.TxFreq = 150'000'000 + 12'500 * i;
    });
    // The index passed to the callback runs over the whole channel list, not within the bank. Bank
    // 1 starts at 10, so i - 10 gives its channels 450'000'000 and 450'012'500.
    bench.AddChannels(1, 2, [](datCh& r, int i) { r.RxFreq = r.TxFreq = 450'000'000 + 12'500 * (i - 10); });
    cmcCellObj& count = Cell(CL_Mch_Bank, 0);
    // Each key removes one blank channel from the end of bank 0. Bank 0 starts at channel 0, so
    // the first channel of bank 1 has the same number as the new count: 9, then 8, then 7.
    for (int expected : {9, 8, 7}) {
        const CellCall call = bench.Key(count, kKeyBack);
        EXPECT_TRUE(call.boxes.empty());
        EXPECT_EQ(BankChannelCount(0), expected);
        EXPECT_EQ(BankFirstChannel(1), expected);
        ExpectPacked();
    }
    // The last channel left is now channel 6, which has a frequency (150'000'000 + 6 * 12'500 =
    // 150'075'000). The fourth key must therefore show one box and leave the count at 7.
    const CellCall refused = bench.Key(count, kKeyBack);
    ASSERT_EQ(refused.boxes.size(), 1u);
    EXPECT_NE(refused.boxes[0].text.find(LookupText("GI_AppMess_ChErr_NotBlank", 0)), std::string::npos);
    EXPECT_EQ(BankChannelCount(0), 7);
    // The channels of bank 1 follow their bank.
    EXPECT_EQ(Channel(7).RxFreq, 450'000'000);
    EXPECT_EQ(Channel(8).RxFreq, 450'012'500);
    EXPECT_EQ(Channel(6).RxFreq, 150'075'000);
    ExpectPacked();
}

TEST_F(BankCells, GrowingABankInsertsBlankChannelsAtItsEnd) {
    bench.AddChannels(0, 2, [](datCh& r, int) { r.RxFreq = r.TxFreq = 150'000'000; });
    // Each later bank gets its own number in its frequency, so that after the channels have moved
    // a channel still shows which bank it belongs to.
    for (int b = 1; b < 8; ++b) bench.AddChannels(b, 1, [b](datCh& r, int) { r.RxFreq = r.TxFreq = 440'000'000 + b; });
    const CellCall call = bench.Key(Cell(CL_Mch_Bank, 0), kKeySpace);
    EXPECT_NE(call.hook_flags.back() & RefreshCellId, 0);
    EXPECT_EQ(BankChannelCount(0), 3);
    // The new channel stands right behind the two old ones and is blank. Bank 1, which started at
    // channel 2, now starts at 3, and the loop below finds each bank's marked channel at its new
    // first position.
    EXPECT_EQ(Channel(2).Present, 0);
    for (int b = 1; b < 8; ++b) EXPECT_EQ(Channel(BankFirstChannel(b)).RxFreq, 440'000'000 + b) << b;
    ExpectPacked();

    // An empty bank grows at its own place.
    const CellCall empty = bench.Key(Cell(CL_Mch_Bank, 3), kKeySpace);
    EXPECT_TRUE(empty.boxes.empty());
    EXPECT_EQ(BankChannelCount(3), 2);
    // The bank's marked channel is still its first, so the new one was placed behind it and not in
    // front.
    EXPECT_EQ(Channel(BankFirstChannel(3)).RxFreq, 440'000'003);
}

TEST_F(BankCells, FullMemoryShowsTheOverflowBoxAndTheSummaries) {
    // 100 + 28 fills all 128 channels, so one more channel in any bank has no room, although bank
    // 0 itself is not the cause.
    bench.AddChannels(0, 100);
    bench.AddChannels(1, 28);
    const std::vector<uint8_t> before = Image();
    const CellCall call = bench.Key(Cell(CL_Mch_Bank, 0), kKeySpace);
    ASSERT_EQ(call.boxes.size(), 1u);
    EXPECT_NE(call.boxes[0].flags & mb::kIconError, 0u);
    EXPECT_EQ(BankChannelCount(0), 100);
    // Rows 0 to 7 of this sheet are banks, and rows 8 and 9 are summaries. Row 8 shows the
    // allocated total, 128, and row 9 what is left, 128 - 128 = 0.
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_Bank, 8)).text, LookupText("GI_Mess_Bank_Text", 0) + " 128");
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_Bank, 9)).text, LookupText("GI_Mess_Bank_Text", 1) + " 0");
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_UsedCHs, 8)).text, std::to_string(CountUsedChannels()));
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_TrunkType, 9)).text, LookupText("GI_Sheet_Sel_Bank_TrunkType_Error", 0));
}

// ---- Trunk type, name ----

TEST_F(BankCells, TrunkTypeKeepsTheHighestTypeAndUpdatesTheTables) {
    // The picked value is a set of type bits, and the highest type the bank can hold wins: 10 is 8
    // + 2, so VEXA is set and LTR is not. trunk_entry is the expected TrunkBankEntry(0), which is
    // 0 for VEXA and LTR and 8 for the rest. conv_flag is the expected entry in the view's
    // BankConvFlags.
    struct Case {
        int value;
        bool vexa, ltr, vote, type_d;
        int trunk_entry;
        int conv_flag;
    } cases[] = {
        {10, true, false, false, false, 0, 0},  // VEXA wins over LTR
        {2, false, true, false, false, 0, 0},
        {4, false, false, true, false, 8, 0},
        {32, false, false, false, true, 8, 1},
        {64, false, false, false, false, 8, 0},  // not held: conventional after the reload
        {16, false, false, false, false, 8, 0},
        {0, false, false, false, false, 8, 1},
    };
    Options({kNxdnSst, kLtr});
    bench.View().MchWinOpen = 1;
    cmcCellObj& type = Cell(CL_Mch_TrunkType, 0);
    for (const Case& c : cases) {
        // A type other than the case's, so that the pick is a change.
        EditBank(0, [&c](datCh& r) { (c.value == 2 ? r.BankTypeB : r.IsRpt) = 1; });
        // The preparing edit above may leave events of its own. Clearing the log here makes the
        // counts of exactly one below belong to the pick.
        bench.events.Clear();
        const CellCall call = bench.Pick(type, Option(c.value));
        // The icon and repaint events are read from the bench's log after this tick, while the
        // sheet reload is read from the events recorded with the call itself.
        bench.Tick();
        const datCh b = Bank(0);
        EXPECT_EQ(b.IsVexa != 0, c.vexa) << c.value;
        EXPECT_EQ(b.IsRpt != 0, c.ltr) << c.value;
        EXPECT_EQ(b.BankTypeB != 0, c.vote) << c.value;
        EXPECT_EQ(b.BankTypeD != 0, c.type_d) << c.value;
        EXPECT_EQ(TrunkBankEntry(0), c.trunk_entry) << c.value;
        EXPECT_EQ(bench.View().BankConvFlags[0], c.conv_flag) << c.value;
        EXPECT_EQ(bench.events.EventsOf(ev::RefreshTreeIcons).size(), 1u) << c.value;
        EXPECT_EQ(bench.events.EventsOf(ev::RepaintAll).size(), 1u) << c.value;
        EXPECT_EQ(call.EventsOf(ev::ReloadMchSheet).size(), 1u) << c.value;
        EXPECT_FALSE(call.warning) << c.value;
    }
    // A type that the model options lack is marked.
    Options({});
    // With no options, both type 8 and type 2 are marked. The LTR option then removes the mark
    // from type 2 without a new pick, so the mark is worked out at each draw from the current
    // options and not stored with the bank.
    bench.Pick(type, Option(8));
    EXPECT_TRUE(bench.Draw(type).warning);
    bench.Pick(type, Option(2));
    EXPECT_TRUE(bench.Draw(type).warning);
    Options({kLtr});
    EXPECT_FALSE(bench.Draw(type).warning);
    // The short form has no conventional-trunking type and leaves the help table alone.
    bench.View().BankConvFlags[1] = 7;
    // Value 10 again ends as VEXA. The 7 put into the help table beforehand is a value the long
    // form is not expected to write in the cases above, so finding it again shows that the entry
    // was not touched.
    bench.Pick(Cell(CL_Mch_TrunkType2, 1), Option(10));
    EXPECT_NE(Bank(1).IsVexa, 0);
    EXPECT_EQ(bench.View().BankConvFlags[1], 7);
}

TEST_F(BankCells, BankNameRenamesTheTreeNode) {
    bench.events.Clear();
    bench.Typed(Cell(CL_Mch_BankText, 2), "ALPHA");
    bench.Tick();
    EXPECT_EQ(BankName(2).substr(0, 5), "ALPHA");
    const std::vector<RecordedEvent> captions = bench.events.EventsOf(ev::SetNodeCaption);
    ASSERT_EQ(captions.size(), 1u);
    // The event carries the bank number in b, and its text must equal the caption built from the
    // image after the edit, not the bare typed name.
    EXPECT_EQ(captions[0].b, 2);
    EXPECT_EQ(captions[0].text.c_str(), FormatBankCaption(bench.document.DocumentImage(), 2));
}

// ---- Zone settings ----

TEST_F(BankCells, ZoneSettingsReachEveryChannelOfTheBank) {
    // Channels 0 and 1 belong to bank 0, channels 2 to 4 to bank 1 and channel 5 to bank 2. Bank 1
    // is edited, so a write that runs too far in either direction would show in a neighbour.
    bench.AddChannels(0, 2);
    bench.AddChannels(1, 3);
    bench.AddChannels(2, 1);
    // Pairs the bank's field with the channel field it is copied to. The member pointers let one
    // loop check every setting in both records.
    struct Case {
        int cell_id;
        int value;
        int32_t datChFields::*bank_field;
        int32_t datChFields::*channel_field;
    } cases[] = {
        {CL_Zone_PwrSave, 1, &datChFields::ZonePwrSave, &datChFields::PwrSave},
        {CL_Zone_Tot, 1, &datChFields::ZoneTot, &datChFields::Tot},
        {CL_Zone_Digital_SQL_Type, 2, &datChFields::ZoneSqlType, &datChFields::SqlType},
    };
    for (const Case& c : cases) {
        bench.Pick(Cell(c.cell_id, 1), Option(c.value));
        EXPECT_EQ(Bank(1).*c.bank_field, c.value) << c.cell_id;
        for (int i = BankFirstChannel(1); i <= BankLastChannel(1); ++i)
            EXPECT_EQ(Channel(i).*c.channel_field, c.value) << c.cell_id << " channel " << i;
        EXPECT_EQ(Channel(0).*c.channel_field, 0) << c.cell_id;
        EXPECT_EQ(Channel(BankFirstChannel(2)).*c.channel_field, 0) << c.cell_id;
    }
    // The power-save pick of the first case also lands in the VEXA and LTR fields, although bank 1
    // was never made either type. All three copies must agree, so that a later change of type
    // keeps the setting.
    EXPECT_EQ(Bank(1).VexaPwrSave, 1);
    EXPECT_EQ(Bank(1).LtrPwrSave, 1);
}

TEST_F(BankCells, OwnUnitIdShowsTheRadioIdUntilTheZoneHasItsOwn) {
    cmcCellObj& id = Cell(CL_Zone_Digital_UnitId, 0);
    // The radio's ID is stored high byte first: 0x01 and 0x02 give 1 * 256 + 2 = 258. It shows
    // only when the flag bits in byte 2060 are clear. With 0x80 set, the number in byte 2056 shows
    // instead, followed by stars, as in 12****.
    Byte(2050) = 0x01;
    Byte(2051) = 0x02;
    Byte(2056) = 12;
    Byte(2060) = 0x80;
    CellCall drawn = bench.Draw(id);
    EXPECT_EQ(drawn.text, "12****");
    EXPECT_EQ(drawn.font_color, clTeal);
    Byte(2060) = 0;
    EXPECT_EQ(bench.Draw(id).text, "258");
    // A VEXA bank reads other places than a conventional one: the number comes from byte 2057 and
    // the flag is 0x40, which gives 7*** with three stars instead of four.
    SetVEXABank(0, true);
    Byte(2057) = 7;
    Byte(2060) = 0x40;
    EXPECT_EQ(bench.Draw(id).text, "7***");
    // Typing edits nothing while the radio's ID is shown.
    const int32_t before = Bank(0).ZoneUnitId2;
    bench.Typed(id, "55");
    EXPECT_EQ(Bank(0).ZoneUnitId2, before);
    // With its own ID: VEXA 1..2000, else 1..max(1, the unit-ID limit).
    EditBank(0, [](datCh& r) { r.ZoneOwnIdType = 1; });
    bench.Typed(id, "5000");
    EXPECT_EQ(Bank(0).ZoneUnitId2, 2000);
    // Outside VEXA the typed ID goes to ZoneUnitId1 instead of ZoneUnitId2. The limit comes from
    // the text table: with 0 the range is still 1..1, so 77 is cut to 1, and with 60000 it is
    // kept.
    SetVEXABank(0, false);
    bench.SetTexts({"#GI_AppUnitIdMax", "0"});
    bench.Typed(id, "77");
    EXPECT_EQ(Bank(0).ZoneUnitId1, 1);
    bench.SetTexts({"#GI_AppUnitIdMax", "60000"});
    bench.Typed(id, "77");
    EXPECT_EQ(Bank(0).ZoneUnitId1, 77);
    SetRptBank(0, true);
    // An LTR bank has no own unit ID to show, so the cell gives dashes even though the zone's own
    // ID was set above.
    EXPECT_EQ(bench.Key(id, kKeyNone).text, "---");
}

// ---- Repeater and talk-group summaries ----

TEST_F(BankCells, RepeaterSummaryMarksAndOpensTheRepeaterWindow) {
    Options({kLtr, kNxdnSst});
    cmcCellObj& rpt = Cell(CL_Mch_Rpt, 0);
    EXPECT_EQ(bench.Draw(rpt).text, "---");  // conventional
    SetRptBank(0, true);
    EXPECT_TRUE(bench.Draw(rpt).error);  // no repeater
    SetBankListCount(0, 2, kKindRpt);
    const int e = BankListFirst(0, kKindRpt);
    // Writes one repeater entry straight into the image. Entries are 10 bytes long from 113328,
    // with receive frequency at + 0, transmit at + 4 and flags at + 8. Entry 1 thus has them at
    // 113338, 113342 and 113346.
    auto set_entry = [&](int i, uint32_t rx, uint32_t tx, uint8_t flags) {
        cmcEeprom& img = bench.document.DocumentImage();
        SetBE32(img, 113328 + 10 * i, rx);
        SetBE32(img, 113328 + 10 * i + 4, tx);
        img.SetByte(113328 + 10 * i + 8, flags);
    };
    // One entry with frequencies and one blank entry are not an error in themselves. The mark
    // checked next comes from the missing home repeater and goes away once HomeRptNo is set.
    set_entry(e, 450'000'000, 455'000'000, 0);
    set_entry(e + 1, 0, 0, 0);
    EXPECT_TRUE(bench.Draw(rpt).error);  // no home repeater
    EditBank(0, [](datCh& r) { r.HomeRptNo = 2; });
    CellCall ok = bench.Draw(rpt);
    EXPECT_EQ(ok.text, " 2");
    EXPECT_FALSE(ok.error);
    EXPECT_FALSE(ok.warning);
    set_entry(e + 1, 300'000'000, 0, 0);  // outside the band plan
    EXPECT_TRUE(bench.Draw(rpt).error);
    set_entry(e + 1, 0, 0, 0x04);  // narrow setting 2 without the switch mode
    EXPECT_TRUE(bench.Draw(rpt).warning);
    // Turns the switch mode on. The entry keeps its narrow setting, so the warning depends on both
    // places and must be worked out again when either changes.
    Byte(106734) = 0x80;
    EXPECT_FALSE(bench.Draw(rpt).warning);
    // Without the trunking options only the entries are checked.
    Options({});
    EditBank(0, [](datCh& r) { r.HomeRptNo = 0; });
    EXPECT_FALSE(bench.Draw(rpt).error);

    // The same cell opens list 25 while the bank is LTR and list 30 once it is VEXA. The
    // talk-group cell opens list 51, so the window kind follows the bank type at the time of the
    // key.
    bench.Key(rpt, kKeyEnter);
    SetRptBank(0, false);
    SetVEXABank(0, true);
    bench.Key(rpt, kKeyEnter);
    bench.Key(Cell(CL_Zone_Digital_RXTalkgroup, 0), kKeyEnter);
    ASSERT_EQ(bench.host.repeater_windows.size(), 3u);
    EXPECT_EQ(bench.host.repeater_windows[0].list_kind, 25);
    EXPECT_EQ(bench.host.repeater_windows[1].list_kind, 30);
    EXPECT_EQ(bench.host.repeater_windows[2].list_kind, 51);
    EXPECT_EQ(bench.host.repeater_windows[2].cell_id, CL_Zone_Digital_RXTalkgroup);
}

TEST_F(BankCells, ZoneTalkGroupsCheckTheirCallListEntries) {
    // Call-list entries: 0 a talk group with both IDs, 1 an individual, 2 a talk group without
    // a single-site ID, 3 one without a conventional ID.
    const int entries = 4;
    // The values follow the order of EntryShape: individual, conv_off, single_off. So {false,
    // false, true} is a talk group without a single-site ID, and {false, true} one without a
    // conventional ID.
    MakeCallList(bench.document.DocumentImage(), {{}, {true}, {false, false, true}, {false, true}});
    cmcEeprom& img = bench.document.DocumentImage();
    cmcCellObj& rxtg = Cell(CL_Zone_Digital_RXTalkgroup, 1);
    EXPECT_EQ(bench.Draw(rxtg).text, LookupText("GI_AppInd_Text_OnOff", 1));
    // A conventional bank needs the entry's conventional ID and a VEXA bank its single-site ID.
    // Entry 2 is therefore wrong just for VEXA and entry 3 just for conventional. Entry 4 is the
    // first number behind the list and must be an error, like 999.
    struct Case {
        bool vexa;
        bool trunk_slot;  // else the conventional slot of slot 3
        int entry;
        bool error;
    } cases[] = {
        {false, false, 0, false}, {false, false, 1, true}, {false, false, 2, false}, {false, false, 3, true},
        {false, false, entries, true}, {true, true, 2, true}, {true, true, 3, false}, {true, true, 0, false},
        {true, true, 999, true},
    };
    for (const Case& c : cases) {
        SetVEXABank(1, c.vexa);
        // Both on/off words of bank 1 are cleared first, so that a slot left on by the case before
        // cannot decide the result. There is one 16-bit word per bank, hence + 2 for bank 1.
        SetBE16(img, 137786 + 2, 0);
        SetBE16(img, 137802 + 2, 0);
        SetBE16(img, (c.trunk_slot ? 137802 : 137786) + 2, 0x1000);  // slot 3
        // Each bank has 16 slots of two bytes, so bank 1 starts at + 32 and slot 3 at + 6: 137274
        // + 38 = 137312 for the conventional list. In the on/off word slot 0 is the top bit, so
        // slot 3 is 0x8000 >> 3 = 0x1000.
        SetBE16(img, (c.trunk_slot ? 137530 : 137274) + 32 + 6, c.entry);
        const CellCall call = bench.Draw(rxtg);
        EXPECT_EQ(call.text, LookupText("GI_AppInd_Text_OnOff", 0));
        EXPECT_EQ(call.error, c.error) << c.vexa << c.trunk_slot << " " << c.entry;
    }
    SetRptBank(1, true);
    EXPECT_EQ(bench.Draw(rxtg).text, "---");
}

TEST_F(BankCells, VotingZoneEncryptionEntryOutsideTheListIsMarked) {
    Options({kNxdnConv});
    cmcCellObj& enc = Cell(CL_VoteZone_Encryption, 0);
    EXPECT_EQ(bench.Draw(enc).text, "---");
    // BankTypeB makes this a voting bank; before that the cell shows dashes. Entry 5 lies in the
    // encryption list and draws without a mark, while 200 lies outside and gives a warning.
    EditBank(0, [](datCh& r) {
        r.BankTypeB = 1;
        r.VoteScrm = 2;
        r.VoteEncryptNo = 5;
    });
    bench.EditRecord(kKindDigEncryption, 5, [](datCh& r) { r.EncBit7 = r.EncBit6 = 1; });
    EXPECT_FALSE(bench.Draw(enc).warning);
    EditBank(0, [](datCh& r) { r.VoteEncryptNo = 200; });
    EXPECT_TRUE(bench.Draw(enc).warning);
}

// ---- LTR settings of a bank ----

TEST_F(BankCells, BlockIdsStepWithinTheirRange) {
    SetRptBank(0, true);
    EditBank(0, [](datCh& r) {
        r.LtrBlockIdEna = 1;
        r.LtrBlockIdStart = 1;
        r.LtrBlockIdEnd = 3;
    });
    cmcCellObj& start = Cell(CL_Ltr_BlockIdStart, 0);
    // The start steps up to the end of the block and then wraps: 1, 2, 3 and back to 1.
    for (int expected : {2, 3, 1}) {
        bench.Key(start, kKeySpace);
        EXPECT_EQ(Bank(0).LtrBlockIdStart, expected);
    }
    bench.Key(start, kKeySpace);  // 2
    cmcCellObj& end = Cell(CL_Ltr_BlockIdEnd, 0);
    // The end has its own limit of 250, so 999 is cut. A step up from 250 wraps to the start of
    // the block, which the key above left at 2, and not to 1.
    bench.Typed(end, "999");
    EXPECT_EQ(Bank(0).LtrBlockIdEnd, 250);
    bench.Key(end, kKeySpace);
    EXPECT_EQ(Bank(0).LtrBlockIdEnd, 2);
    EXPECT_NE(bench.Draw(start).font_color, clSilver);
    EditBank(0, [](datCh& r) { r.LtrBlockIdEna = 0; });
    EXPECT_EQ(bench.Draw(start).font_color, clSilver);
    // A fresh conventional bank (start and end 0) never gives the editor an empty range.
    bench.Typed(Cell(CL_Ltr_BlockIdStart, 1), "9");
    // Start and end are both 0 here, so the upper limit taken from the end is raised to 1 and the
    // typed 9 is cut to 1. A conventional bank keeps the value in its own zone field, not in the
    // LTR one.
    EXPECT_EQ(Bank(1).ZoneBlockIdStart1, 1);
    SetVEXABank(2, true);
    bench.Typed(Cell(CL_Ltr_BlockIdEnd, 2), "5000");
    EXPECT_EQ(Bank(2).ZoneBlockIdEnd2, 2000);
}

TEST_F(BankCells, LtrOnlyCellsShowDashesOnOtherBanks) {
    // Gives the three kinds side by side: bank 0 is conventional, bank 1 VEXA and bank 2 LTR.
    SetVEXABank(1, true);
    SetRptBank(2, true);
    for (int id : {CL_Ltr_Op_NumPreBit, CL_Ltr_Op_NumHangBit}) {
        EXPECT_EQ(bench.Draw(Cell(id, 0)).text, "---");
        EXPECT_EQ(bench.Draw(Cell(id, 1)).text, "---");
        EXPECT_EQ(bench.Draw(Cell(id, 1)).font_color, clSilver);
        EXPECT_NE(bench.Draw(Cell(id, 2)).text, "---");
    }
    // The VEXA bank edits the VEXA field of a shared cell.
    bench.Pick(Cell(CL_Ltr_BeepOnRx, 1), Option(1));
    EXPECT_EQ(Bank(1).VexaBits, 4);
    EXPECT_EQ(Bank(1).LtrBeepOnRx, 0);
    bench.Pick(Cell(CL_Ltr_BeepOnRx, 2), Option(1));
    EXPECT_EQ(Bank(2).LtrBeepOnRx, 1);
    EXPECT_EQ(bench.Draw(Cell(CL_Ltr_BeepOnRx, 0)).text, "---");
    EXPECT_EQ(bench.Draw(Cell(CL_Ltr_RxBroadcast, 2)).text, "---");
}

// ---- LTR operation of the radio ----

TEST_F(BankCells, LtrOperationChangesOnlyItsBit) {
    // 0x5A has some of the tested bits on and some off, so the cases below switch in both
    // directions.
    Byte(113260) = 0x5A;
    struct Case {
        int cell_id;
        int offset;
        int bit;
    } cases[] = {
        {CL_Ltr_Op_DispOnPtt, 113260, 7}, {CL_Ltr_Op_DispOnRx, 113260, 6},  {CL_Ltr_Op_BeepWithinRange, 113260, 4},
        {CL_Ltr_Op_TA_withinRange, 113260, 2}, {CL_Ltr_AtbRingBack, 113260, 0}, {CL_Ltr_Op_LSD_Decoder, 113263, 7},
    };
    for (const Case& c : cases) {
        const uint8_t before = Byte(c.offset);
        const int now = (before >> c.bit) & 1;
        // Picks the opposite of the current value, so each pick is a real change. The exclusive or
        // then shows that the other seven bits stayed: bit 7 turns 0x5A into 0xDA, and bit 6 turns
        // that into 0x9A.
        bench.Pick(Cell(c.cell_id, 0, "CT_Ltr_Op"), Option(1 - now));
        EXPECT_EQ(Byte(c.offset), before ^ (1 << c.bit)) << c.cell_id;
    }
    // With bit 1 set the within-range cell is greyed, and with the byte at 0 it is not, so its
    // colour depends on a neighbouring setting in the same byte.
    Byte(113260) = 0x02;
    EXPECT_EQ(bench.Draw(Cell(CL_Ltr_Op_TA_withinRange, 0, "CT_Ltr_Op")).font_color, clSilver);
    const CellCall out = bench.Draw(Cell(CL_Ltr_Op_TA_OutOfRange, 0, "CT_Ltr_Op"));
    EXPECT_NE(out.hook_flags.empty() ? RefreshAll : 0, 0);
    Byte(113260) = 0;
    EXPECT_NE(bench.Draw(Cell(CL_Ltr_Op_TA_withinRange, 0, "CT_Ltr_Op")).font_color, clSilver);
}

TEST_F(BankCells, LtrTimersShowTheirUnits) {
    // The fade timer is held in tenths: 25 draws as 2.500, padded to seven characters. The
    // out-of-range timer shows the off text for 0 and stores a typed 30 as 30.
    Byte(113262) = 25;
    EXPECT_EQ(bench.Draw(Cell(CL_Ltr_Op_Tim_FadeTimer, 0, "CT_Ltr_Op")).text, "  2.500");
    Byte(113261) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Ltr_Op_Tim_OutOfRange, 0, "CT_Ltr_Op")).text, LookupText("GI_AppInd_TimerOff"));
    bench.Typed(Cell(CL_Ltr_Op_Tim_OutOfRange, 0, "CT_Ltr_Op"), "30");
    EXPECT_EQ(Byte(113261), 30);
}

// ---- LTR group of a channel ----

class GroupCells : public BankCells {
protected:
    // Bank 0 becomes LTR before its channels are added and its sheet is opened. Both channels
    // start with equal receive and transmit IDs, the state in which a new receive ID carries the
    // other along.
    void SetUp() override {
        SetRptBank(0, true);
        first_ = bench.AddChannels(0, 2, [](datCh& r, int) {
            r.GrpRxId = 10;
            r.GrpTxId = 10;
        });
        bench.OpenBankSheet(0);
    }
    cmcCellObj& Grp(int cell_id, int index) { return Cell(cell_id, index, "CT_Mch"); }
    int first_ = 0;
};

TEST_F(GroupCells, ReceiveIdCarriesAnEqualTransmitId) {
    bench.Typed(Grp(CL_Grp_RxId, first_), "20");
    EXPECT_EQ(Channel(first_).GrpRxId, 20);
    EXPECT_EQ(Channel(first_).GrpTxId, 20);
    // The second channel gets a transmit ID of its own. Typing a receive ID must then leave the 30
    // alone, where the first channel's equal pair moved from 10 to 20 together.
    bench.EditRecord(GetChannelKind(), first_ + 1, [](datCh& r) { r.GrpTxId = 30; });
    bench.events.Clear();
    bench.Typed(Grp(CL_Grp_RxId, first_ + 1), "20");
    bench.Tick();
    EXPECT_EQ(Channel(first_ + 1).GrpRxId, 20);
    EXPECT_EQ(Channel(first_ + 1).GrpTxId, 30);
    EXPECT_FALSE(bench.events.EventsOf(ev::RepaintAll).empty());
    // The transmit ID shows "<-" while it equals the receive ID.
    const CellCall tx = bench.Draw(Grp(CL_Grp_TxId, first_));
    EXPECT_EQ(tx.text, "<-");
    EXPECT_EQ(tx.h_align, 1);
    EXPECT_EQ(bench.Draw(Grp(CL_Grp_TxId, first_ + 1)).text, "30");
}

// Zero is not accepted as typed input, so the stored 5 stays. A zero already in the record is
// possible all the same and draws as an empty cell.
TEST_F(GroupCells, CommittedZeroHomeRepeaterKeepsTheOldValue) {
    bench.Typed(Grp(CL_Grp_HomeRptCh, first_), "5");
    EXPECT_EQ(Channel(first_).GrpHomeRptCh, 5);
    bench.Typed(Grp(CL_Grp_HomeRptCh, first_), "0");
    EXPECT_EQ(Channel(first_).GrpHomeRptCh, 5);
    bench.EditRecord(GetChannelKind(), first_ + 1, [](datCh& r) { r.GrpHomeRptCh = 0; });
    EXPECT_EQ(bench.Draw(Grp(CL_Grp_HomeRptCh, first_ + 1)).text, "");
}

TEST_F(GroupCells, NewGroupTakesTheSignallingOfTheModel) {
    struct Case {
        std::initializer_list<int> options;
        int ana_sig;  // -1: unchanged
    } cases[] = {
        {{k2T5T, k2Tone}, 0},
        {{k2T5T, k5Tone, kMdc}, 2},
        {{k2T5T, k5Tone}, 1},  // no MDC: the channel default instead of MDC
        {{kTolq, kMdc}, 2},
        {{kMdc}, 2},
        {{kTolq}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        Options(c.options);
        // The row just behind the bank's last channel is where a new group is entered. Each case
        // adds a channel, so the row is worked out again each time.
        const int row = GetBankRange(0).Last + 1;
        cmcCellObj& rx = Grp(CL_Grp_RxId, row);
        ASSERT_EQ(bench.Key(rx, '1').EventsOf(ev::InsertChannel).size(), 1u);
        // 3 is none of the values a case expects, so it shows whether the commit set the
        // signalling. It has to be written after the key, because the key is what inserts the
        // channel, and before the typed ID, because that commit makes the choice.
        bench.EditRecord(GetChannelKind(), row, [](datCh& r) { r.AnaSig = 3; });
        bench.Typed(rx, "7");
        EXPECT_EQ(Channel(row).GrpRxId, 7);
        EXPECT_EQ(Channel(row).AnaSig, c.ana_sig < 0 ? 3 : c.ana_sig);
    }
}

// ---- Repeater lists ----

class RepeaterCells : public BankCells {
protected:
    // Bank 0 is LTR and bank 1 VEXA. The list cells carry an entry index and no bank, so they ask
    // for the current bank. A test that works on bank 1 must change this answer first.
    void SetUp() override {
        SetRptBank(0, true);
        SetVEXABank(1, true);
        bench.SetAnswer(ev::AskCurrentBank, 0);
    }
    cmcCellObj& Rpt(int cell_id, int index) { return Cell(cell_id, index, "CT_Rpt"); }
    cmcCellObj& Vexa(int cell_id, int index) { return Cell(cell_id, index, "CT_VEXA_Rpt"); }
    datCh Entry(ChKind kind, int i) { return bench.Record(kind, i); }
};

TEST_F(RepeaterCells, NewEntryTakesItsTransmitFrequencyFromTheReceiveFrequency) {
    struct Case {
        // The distance to the transmit frequency depends on the receive frequency: 450 MHz gets 5
        // MHz more and 480 MHz gets 3 MHz more.
        const char* rx;
        int32_t rx_hz, tx_hz;
    } cases[] = {{"450", 450'000'000, 455'000'000}, {"480", 480'000'000, 483'000'000}};
    for (const Case& c : cases) {
        // The count is also the index of the first free row. The key on that row inserts the
        // entry, and the typed text, read in MHz, then fills in both frequencies.
        const int row = BankListCount(0, kKindRpt);
        cmcCellObj& rx = Rpt(CL_Rpt_FreqR, row);
        EXPECT_EQ(bench.Draw(rx).text, "");
        const CellCall key = bench.Key(rx, '4');
        ASSERT_EQ(key.EventsOf(ev::InsertLtrRepeater).size(), 1u);
        EXPECT_EQ(BankListCount(0, kKindRpt), row + 1);
        bench.Typed(rx, c.rx);
        EXPECT_EQ(Entry(kKindRpt, row).RptRxFreq, c.rx_hz);
        EXPECT_EQ(Entry(kKindRpt, row).RptTxFreq, c.tx_hz);
        ExpectPacked();
    }
    EXPECT_EQ(bench.Draw(Rpt(CL_Rpt_No, 1)).text, "  2");
}

TEST_F(RepeaterCells, FullListsRefuseANewEntry) {
    struct Case {
        ChKind kind;
        int bank;
        int cell_id;
        int per_bank, total;
    } cases[] = {{kKindRpt, 0, CL_Rpt_FreqR, 20, 160}, {kKindVexaRpt, 1, CL_Rpt_VEXA_FreqR, 30, 240}};
    for (const Case& c : cases) {
        bench.SetAnswer(ev::AskCurrentBank, c.bank);
        const char* category = c.kind == kKindRpt ? "CT_Rpt" : "CT_VEXA_Rpt";
        // The bank's own list is full.
        SetBankListCount(c.bank, c.per_bank, c.kind);
        std::vector<uint8_t> before = Image();
        // Aims at the first row behind the bank's own list. At this point the other banks still
        // have room, so it is the limit per bank that refuses the entry.
        CellCall call = bench.Key(Cell(c.cell_id, BankListLast(c.bank, c.kind) + 1, category), '4');
        ASSERT_EQ(call.boxes.size(), 1u) << c.kind;
        EXPECT_NE(call.boxes[0].flags & mb::kIconError, 0u);
        EXPECT_TRUE(Image() == before);
        // Every bank full is also the whole list full (8 banks of 20, or of 30).
        for (int b = 0; b < 8; ++b) SetBankListCount(b, c.per_bank, c.kind);
        ASSERT_EQ(BankListTotal(c.kind), c.total);
        before = Image();
        call = bench.Key(Cell(c.cell_id, BankListLast(c.bank, c.kind) + 1, category), '4');
        EXPECT_EQ(call.boxes.size(), 1u) << c.kind;
        EXPECT_TRUE(call.EventsOf(c.kind == kKindRpt ? ev::InsertLtrRepeater : ev::InsertVexaRepeater).empty());
        EXPECT_TRUE(Image() == before);
        // Empties the lists again, so that the next kind does not start with full ones.
        for (int b = 0; b < 8; ++b) SetBankListCount(b, 0, c.kind);
    }
}

TEST_F(RepeaterCells, HomeRepeatersAndTheirMarks) {
    SetBankListCount(0, 2, kKindRpt);
    bench.EditRecord(kKindRpt, 0, [](datCh& r) { r.RptRxFreq = r.RptTxFreq = 450'000'000; });
    bench.EditRecord(kKindRpt, 1, [](datCh& r) { r.RptRxFreq = r.RptTxFreq = 451'000'000; });
    EXPECT_TRUE(bench.Draw(Rpt(CL_Rpt_Atr, 0)).error);  // no home repeater
    // The home repeater is kept in the bank as a number counted from 1, so picking row 1 stores 2,
    // and 0 means that none is chosen.
    bench.Pick(Rpt(CL_Rpt_Atr, 1), Option(1));
    EXPECT_EQ(Bank(0).HomeRptNo, 2);
    CellCall home = bench.Draw(Rpt(CL_Rpt_Atr, 1));
    EXPECT_EQ(home.text, "H");
    EXPECT_FALSE(home.error);
    EXPECT_EQ(bench.Draw(Rpt(CL_Rpt_Atr, 0)).text, "");

    bench.SetAnswer(ev::AskCurrentBank, 1);
    SetBankListCount(1, 2, kKindVexaRpt);
    const int v0 = BankListFirst(1, kKindVexaRpt);
    bench.EditRecord(kKindVexaRpt, v0, [](datCh& r) { r.RptRxFreq = r.RptTxFreq = 450'000'000; });
    bench.EditRecord(kKindVexaRpt, v0 + 1, [](datCh& r) { r.RptRxFreq = r.RptTxFreq = 451'000'000; });
    EXPECT_TRUE(bench.Draw(Vexa(CL_Rpt_VEXA_Atr, v0)).error);
    // A VEXA bank has two home repeaters. The picked value says which of the two the row becomes,
    // so the second pick leaves the first in place.
    bench.Pick(Vexa(CL_Rpt_VEXA_Atr, v0), Option(1));
    bench.Pick(Vexa(CL_Rpt_VEXA_Atr, v0 + 1), Option(2));
    EXPECT_EQ(Bank(1).VexaHome1, 1);
    EXPECT_EQ(Bank(1).VexaHome2, 2);
    EXPECT_EQ(bench.Draw(Vexa(CL_Rpt_VEXA_Atr, v0)).text, "H1");
    EXPECT_EQ(bench.Draw(Vexa(CL_Rpt_VEXA_Atr, v0 + 1)).text, "H2");
    EXPECT_FALSE(bench.Draw(Vexa(CL_Rpt_VEXA_Atr, v0)).error);
}

TEST_F(RepeaterCells, NarrowSettingWithoutTheSwitchModeWarns) {
    SetBankListCount(0, 1, kKindRpt);
    bench.EditRecord(kKindRpt, 0, [](datCh& r) {
        r.RptRxFreq = r.RptTxFreq = 450'000'000;
        r.RptNar = 2;
    });
    EXPECT_TRUE(bench.Draw(Rpt(CL_Rpt_Nar, 0)).warning);
    Byte(106734) = 0x80;
    EXPECT_FALSE(bench.Draw(Rpt(CL_Rpt_Nar, 0)).warning);
    // Power 0 shows as the lowest power and stays 0 until a commit.
    EXPECT_EQ(bench.Draw(Rpt(CL_Rpt_RfPo, 0)).text, "Lowest");
    EXPECT_EQ(Entry(kKindRpt, 0).RptRfPo, 0);
}

TEST_F(RepeaterCells, BankTextNeedsAListSheet) {
    bench.Typed(Rpt(CL_Rpt_Text, 0), "NORTH");
    EXPECT_EQ(BankName(0).substr(0, 5), "NORTH");
    // Without an answer there is no current bank, so the cell draws empty and typed text is
    // dropped. Bank 0 keeps NORTH instead of being taken as a default.
    bench.ClearAnswer(ev::AskCurrentBank);
    EXPECT_EQ(bench.Draw(Rpt(CL_Rpt_Text, 0)).text, "");
    bench.Typed(Rpt(CL_Rpt_Text, 0), "SOUTH");
    EXPECT_EQ(BankName(0).substr(0, 5), "NORTH");
}

TEST_F(RepeaterCells, ZoneSlotChecksTheIdOfTheBankKind) {
    MakeCallList(bench.document.DocumentImage(), {{false, false, true}, {false, true}});
    cmcCellObj& tg = Cell(CL_Zone_Dig_RXTG_TGListNo, 0, "CT_Zone_Digi_RXTG");
    cmcCellObj& on = Cell(CL_Zone_Dig_RXTG_ONOFF, 0, "CT_Zone_Digi_RXTG");
    // The fixture made bank 0 LTR, so it is set back to conventional before use. In each pass the
    // slot must begin switched off, which the grey list number shows.
    for (int bank : {0, 1}) {  // 0: conventional here, 1: VEXA
        SetRptBank(0, false);
        bench.SetAnswer(ev::AskCurrentBank, bank);
        EXPECT_EQ(bench.Draw(tg).font_color, clSilver);
        bench.Pick(on, Option(1));
        const datCh slot = bench.Record(kKindZoneDigiRxTg, 0);
        // The flag differs by bank kind, 1 for conventional and 2 for VEXA, so switching a slot on
        // for one kind is not taken as on for the other.
        EXPECT_EQ(slot.RxTgOn, bank == 1 ? 2 : 1);
        // Typed numbers count from 1 while list entries count from 0, so typing 1 chooses entry 0.
        // That entry fails in the VEXA pass and entry 1 in the conventional pass.
        bench.Typed(tg, "1");  // entry 0: no single-site ID
        EXPECT_EQ(bench.Draw(tg).error, bank == 1);
        bench.Typed(tg, "2");  // entry 1: no conventional ID
        EXPECT_EQ(bench.Draw(tg).error, bank == 0);
    }
}

// The collect-site number of a multi-site repeater is not held in the image: no row is marked
// for it, whatever the row, so nothing shows an error the user cannot clear.
TEST_F(RepeaterCells, MultisiteCollectMarksNoRow) {
    for (int row : {0, 1, 5}) {
        const CellCall call = bench.Draw(Cell(CL_Multisite_Atr_Collect, row, "CT_Multisite_Rpt"));
        EXPECT_FALSE(call.error) << row;
        EXPECT_FALSE(call.warning) << row;
        EXPECT_EQ(call.text, "") << row;
    }
}

TEST_F(RepeaterCells, RoamingExpertSwitchGoesToTheHost) {
    bench.Pick(Cell(CL_MultiSite_RoamExpert, 0, "CT_Null"), Option(1));
    // Comparing the whole vector also checks that the pick reached the host exactly once.
    EXPECT_EQ(bench.host.roam_edits, std::vector<bool>{true});
}

}  // namespace
