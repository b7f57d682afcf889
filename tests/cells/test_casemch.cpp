// The memory-channel cells: the new-channel row, the frequency check, the not-applicable and
// greyed forms, the follow rules of the paired fields, the profile references, and the data
// their cases name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editbitfield.h"
#include "cells/fcache.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "platform/messagebox.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// Option word bits (ModelOptionFlags order).
enum OptionBit { kDigital = 0, kNxdnConv = 1, kNxdnSst = 2, kLtr = 4, k2Tone = 6, k5Tone = 7, kTolq = 8, kMdc = 9,
                 // The values are bit positions for SetOption, not masks. Positions 3 and 5 are
                 // simply not named here.
                 k2T5T = 10 };

class MchCells : public ::testing::Test {
protected:
    void SetUp() override {
        // Bank 0 holds three used channels; its sheet is open.
        first_ = bench.AddChannels(0, 3, [](datCh& r, int) { r.RxFreq = 150'000'000; });
        // The sheet is opened after the channels exist, so the bank's range already covers them
        // when the cells are drawn.
        bench.OpenBankSheet(0);
    }

    // The cell is parsed with index 0 and then pointed at the wanted record. The index is a
    // channel index, and it may lie one past the bank's last channel to reach the new-channel row.
    cmcCellObj& Cell(int cell_id, int index, int category = CT_Mch) {
        cmcCellObj& c = bench.Parse("{(%CT_Mch." + std::string(CellIdName(cell_id)) + "[0])}");
        c.Category = category;
        c.Index = index;
        return c;
    }
    cmcCellObj& Option(int option_cell_id, int index) {
        return bench.Parse("{(%" + std::string(CellIdName(option_cell_id)) + "[" + std::to_string(index) + "])}");
    }
    void Edit(int index, const std::function<void(datCh&)>& edit) { bench.EditRecord(GetChannelKind(), index, edit); }
    // The record is returned by value, so a result held from before a run goes stale and has to be
    // fetched again.
    datCh Rec(int index) { return bench.Record(GetChannelKind(), index); }
    // The word is cleared first, so the list given is the complete set of options and nothing
    // carries over from an earlier call in the same test.
    void Options(std::initializer_list<int> bits) {
        bench.document.option_word = 0;
        for (int bit : bits) bench.document.SetOption(bit, true);
    }
    uint8_t& Byte(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    // The new-channel row is the index just past the last channel of bank 0. It moves up when a
    // channel is added, so tests that add channels must ask again or keep the old value on
    // purpose.
    int NewRow() const { return GetBankRange(0).Last + 1; }

    CellBench bench;
    int first_ = 0;
};

// ---- New-channel row ----

TEST_F(MchCells, FullMemoryRefusesTheNewChannelOnce) {
    // Bank 1 is filled with whatever is lacking to reach the full 128, so the test does not depend
    // on how many channels SetUp made.
    bench.AddChannels(1, 128 - TotalBankChannels());
    ASSERT_EQ(TotalBankChannels(), 128);
    // The whole image is copied so that a refusal can be shown to leave no byte changed, not even
    // outside the channel records.
    const std::vector<uint8_t> before(bench.document.DocumentImage().Bytes(),
                                      bench.document.DocumentImage().Bytes() + bench.document.DocumentImage().Size());
    const CellCall call = bench.Key(Cell(CL_Mch_FreqR, NewRow()), '1');
    ASSERT_EQ(call.boxes.size(), 1u);
    EXPECT_NE(call.boxes[0].flags & mb::kTopmost, 0u);
    EXPECT_NE(call.boxes[0].flags & mb::kIconError, 0u);
    EXPECT_EQ(call.text, "");
    EXPECT_EQ(call.result, 0);
    // No insert event may be sent either, since other parts of the program would react to a
    // channel that was not created.
    EXPECT_TRUE(call.EventsOf(ev::InsertChannel).empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bench.document.DocumentImage().Bytes()));

    // The single-site profile cell adds channels in a VEXA bank too; its box is not topmost.
    SetVEXABank(0, true);
    // Memory is still full, so the same refusal is reached through another cell. Exactly one box
    // is expected here as well.
    const CellCall sst = bench.Key(Cell(CL_DigiProSst_ProfListSel, NewRow()), ' ');
    ASSERT_EQ(sst.boxes.size(), 1u);
    EXPECT_EQ(sst.boxes[0].flags & mb::kTopmost, 0u);
}

TEST_F(MchCells, TypedFrequencyOnTheNewRowCreatesTheChannel) {
    struct Case {
        std::initializer_list<int> options;
        int sig_type;
        // The value expected after creation, with -1 meaning that the record's earlier value must
        // survive.
        int ana_sig;
    } cases[] = {
        {{kNxdnConv, k2T5T, k2Tone}, 3, 0},
        {{k2T5T, k5Tone}, 0, 1},
        {{kTolq, kMdc}, 0, 3},
        {{kMdc}, 0, 2},
        {{}, 0, -1},  // unchanged
    };
    // Each round adds a channel, so the row is one higher every time. The table shows the
    // precedence: with both kTolq and kMdc set the analog signalling becomes 3, and it is 2 with
    // kMdc alone.
    for (const Case& c : cases) {
        Options(c.options);
        const int row = NewRow();
        // The value is read while the row is still unused, because creation may change it and the
        // last case needs the old one.
        const int ana_before = Rec(row).AnaSig;
        cmcCellObj& cell = Cell(CL_Mch_FreqR, row);
        const CellCall key = bench.Key(cell, '1');
        ASSERT_EQ(key.EventsOf(ev::InsertChannel).size(), 1u);
        // The event carries the bank in a and the index of the new channel in b.
        EXPECT_EQ(key.EventsOf(ev::InsertChannel)[0].a, 0);
        EXPECT_EQ(key.EventsOf(ev::InsertChannel)[0].b, row);
        EXPECT_EQ(key.result, 2);  // in-place editing begins on the new channel
        // The key press alone creates the channel and extends the bank. The text typed afterwards
        // merely fills in the frequency, so both steps are needed in this order.
        ASSERT_EQ(GetBankRange(0).Last, row);
        const CellCall typed = bench.Typed(cell, "145.5");
        const datCh r = Rec(row);
        EXPECT_EQ(r.RxFreq, 145'500'000);
        // The text is in MHz and the record in Hz: "145.5" becomes 145,500,000. On a new channel
        // the transmit frequency takes the same value.
        EXPECT_EQ(r.TxFreq, 145'500'000);
        EXPECT_EQ(r.SigType, c.sig_type);
        EXPECT_EQ(r.AnaSig, c.ana_sig < 0 ? ana_before : c.ana_sig);
        ASSERT_FALSE(typed.hook_flags.empty());
        EXPECT_NE(typed.hook_flags.back() & RefreshAll, 0);
    }
}

TEST_F(MchCells, ANewAnalogChannelPutsItsAnalogProfileInUse) {
    // The default option word: 2-tone only, no analog signalling lists to show.
    Options({k2Tone});
    // The list starts out empty, so the count found later can have grown only through the creation
    // of this channel.
    SetProfileCount(0, kKindAnaProfSignaling);
    const int row = NewRow();
    cmcCellObj& cell = Cell(CL_Mch_FreqR, row);
    bench.Key(cell, '1');
    bench.Typed(cell, "145.5");
    const datCh channel = Rec(row);
    ASSERT_TRUE(channel.UsesAnalogSignal());
    const datCh profile = bench.Record(kKindAnaProfSignaling, channel.AnaProf);
    EXPECT_EQ(profile.ProfOn, 1);
    // The count must exceed the profile's index for the reference to lie inside the list. An index
    // of 0, for example, needs a count of at least 1.
    EXPECT_GT(GetProfileCount(kKindAnaProfSignaling), channel.AnaProf);
    EXPECT_FALSE(bench.Draw(Cell(CL_AnaPro_SigListSel, row)).error);

    // A digital channel (NXDN conventional) names no analog profile: nothing is put in use.
    Options({kDigital, kNxdnConv, k2Tone});
    // Profile 1 is switched off and the coming channel is made to name it, so an unwanted
    // activation would be visible in ProfOn.
    bench.EditRecord(kKindAnaProfSignaling, 1, [](datCh& p) { p.ProfOn = 0; });
    const int next = NewRow();
    Edit(next, [](datCh& r) { r.AnaProf = 1; });
    bench.Key(Cell(CL_Mch_FreqR, next), '1');
    bench.Typed(Cell(CL_Mch_FreqR, next), "145.5");
    EXPECT_EQ(bench.Record(kKindAnaProfSignaling, 1).ProfOn, 0);
}

// Each road on which a used channel comes to name a profile puts that profile in use as opening
// the document does (the channel's call type and lists, the list's count covering it), so that
// its reference is not marked now and cleared by a save and reopen; a profile already in use
// keeps its own values.
TEST_F(MchCells, AChannelThatComesToNameAProfilePutsItInUse) {
    struct Case {
        const char* road;
        ChKind kind;    // of the profile the channel names
        bool new_row;   // the road starts on the new-channel row
        // set_up brings the channel to the state before the change and run performs the change
        // being tested. The references are written between the two.
        std::function<void(int row)> set_up, run;
        int reference_cell;  // the channel's cell that marks a switched-off profile; 0: none
    };
    // The lambdas capture the fixture and receive the row when called, so one table serves both
    // rounds although the new-channel row differs between them.
    const Case cases[] = {
        {"a receive frequency typed on the new-channel row", kKindDigiProfConv, true,
         [this](int row) { bench.Key(Cell(CL_Mch_FreqR, row), '1'); },
         [this](int row) { bench.Typed(Cell(CL_Mch_FreqR, row), "145.5"); }, CL_DigiProConv_ProfListSel},
        {"the signal type made digital", kKindDigiProfConv, false,
         [this](int row) { Edit(row, [](datCh& r) { r.SigType = 0; }); },
         [this](int row) { bench.Pick(Cell(CL_Mch_Dig_Sig, row), Option(FlexMark, 3)); },
         CL_DigiProConv_ProfListSel},
        {"the signal type made analog", kKindAnaProfSignaling, false,
         [this](int row) { Edit(row, [](datCh& r) { r.SigType = 3; }); },
         [this](int row) { bench.Pick(Cell(CL_Mch_Dig_Sig, row), Option(FlexMark, 0)); }, CL_AnaPro_SigListSel},
        {"a single-site profile picked for an unused VEXA channel", kKindDigiProfSst, false,
         [this](int row) {
             // In a VEXA bank a channel counts as unused while VexaTrkUse is 0, even though it has
             // a frequency. The pick is what brings it into use.
             SetVEXABank(0, true);
             Edit(row, [](datCh& r) { r.VexaTrkUse = 0; });
         },
         [this](int row) { bench.Pick(Cell(CL_DigiProSst_ProfListSel, row), Option(Flex0, 5)); },
         CL_DigiProSst_ProfListSel},
        {"an LTR group given to an unused channel", kKindDigiProfConv, false,
         [this](int row) {
             // In an LTR bank a group of 0 marks the channel as unused, so typing a group is the
             // step that makes it count. The signal type is digital to make the conventional
             // profile the one concerned.
             SetRptBank(0, true);
             Edit(row, [](datCh& r) { r.SigType = 3; r.GrpRxId = 0; });
         },
         [this](int row) { bench.Typed(Cell(CL_Grp_RxId, row), "5"); }, 0},
    };
    Options({kDigital, kNxdnConv, kNxdnSst, k2T5T, k2Tone});
    for (const Case& c : cases) {
        for (const bool already_in_use : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.road << (already_in_use ? ", profile in use" : ""));
            // The bank types are reset because the single-site and LTR roads change them, and the
            // following round would otherwise start in the wrong kind of bank.
            SetVEXABank(0, false);
            SetRptBank(0, false);
            const int row = c.new_row ? NewRow() : first_;
            // On the new-channel row this step creates the channel, so it has to precede the edit
            // that gives the channel its references and lists.
            c.set_up(row);
            // The channel names entry 5 of each list, which holds other lists than the channel.
            Edit(row, [](datCh& r) {
                r.DigiProfConv = r.DigiProfSst = r.AnaProf = 5;
                r.IndList = 4;
                r.TgList = 7;
                r.ChangeCallType = 1;
            });
            bench.EditRecord(c.kind, 5, [&](datCh& p) {
                p.ProfOn = already_in_use ? 1 : 0;
                // The profile starts with values that differ from the channel's 4 and 7, so
                // copying and keeping lead to different results.
                p.IndList = p.TgList = 0x7FFF;
                p.ChangeCallType = 0;
            });
            // Entry 5 needs a count of 6. A count of 1 leaves it outside the list, while 6 means
            // it is covered already.
            SetProfileCount(already_in_use ? 6 : 1, c.kind);
            c.run(row);
            const datCh channel = Rec(row);
            ASSERT_EQ(channel.InUse, 1);
            const datCh profile = bench.Record(c.kind, 5);
            EXPECT_EQ(profile.ProfOn, 1);
            // The expected count is 6 in both rounds: raised from 1 when the profile was unused,
            // and left alone when it was in use.
            EXPECT_EQ(GetProfileCount(c.kind), 6);
            if (c.kind != kKindAnaProfSignaling) {
                // A profile newly put in use takes the channel's list 4 in place of 0x7FFF. One
                // already in use keeps 0x7FFF, because other channels may rely on its settings.
                EXPECT_EQ(profile.IndList, already_in_use ? 0x7FFF : 4);
                EXPECT_EQ(profile.TgList, already_in_use ? 0x7FFF : 7);
                EXPECT_EQ(profile.ChangeCallType, already_in_use ? 0 : 1);
            }
            if (c.reference_cell != 0) {
                EXPECT_FALSE(bench.Draw(Cell(c.reference_cell, row)).error);
            }
        }
    }
}

TEST_F(MchCells, NewRowShowsNothingWithoutAKey) {
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_FreqR, NewRow())).text, "");
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_No, NewRow())).text, "");  // the engine's empty row
    // The number consists of the bank and the position within it, both counted from 1, with the
    // position padded by blanks.
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_No, first_ + 1)).text, "1-  2");
}

// ---- Frequency check ----

TEST_F(MchCells, BlockedBandIsAnErrorUnlessTheBankWasGivenATrunkType) {
    Edit(first_, [](datCh& r) { r.RxFreq = 300'000'000; r.TxFreq = 300'000'000; });
    EXPECT_TRUE(bench.Draw(Cell(CL_Mch_FreqR, first_)).error);
    EXPECT_TRUE(bench.Draw(Cell(CL_Mch_FreqT, first_)).error);
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_FreqR, first_ + 1)).error);  // 150 MHz
    // Entry 0 for the bank lifts the band check on both frequencies. Setting the entry to 8 below
    // brings the error back with the channel unchanged.
    SetTrunkBankEntry(0, 0);
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_FreqR, first_)).error);
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_FreqT, first_)).error);
    SetTrunkBankEntry(0, 8);
    EXPECT_TRUE(bench.Draw(Cell(CL_Mch_FreqR, first_)).error);
}

TEST_F(MchCells, ZeroFrequencyCountsByTheShownText) {
    // A used channel whose transmit side is 0: 0 lies in the refused band below 136 MHz.
    Edit(first_, [](datCh& r) { r.TxFreq = 0; });
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_FreqT, first_)).error);  // f == 0 is not checked
    // The record stays the same and this switch alone changes the rule, from testing the stored
    // value to testing whether a text is shown.
    bench.host.kept_sheet_shown = true;
    // While the kept sheet is on show the shown text decides: "0.000000" is a text.
    EXPECT_TRUE(bench.Draw(Cell(CL_Mch_FreqT, first_)).error);
    // The receive side of the new-channel row is never checked; its text is empty anyway.
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_FreqR, NewRow())).error);
}

// ---- Not applicable and greyed ----

struct NaRule {
    int cell_id;
    // Tells from the signal type and the analog signalling whether the setting is not applicable.
    // It restates the expected rule independently of the cell's own code.
    std::function<bool(int sig, int ana)> na;
    const char* text;  // drawn form
};

TEST_F(MchCells, NotApplicableMatrixOverSignalTypes) {
    // The options are switched on so that an inapplicable form can come from the channel's signal
    // type alone, not from a feature the model lacks.
    Options({kNxdnConv, k2T5T, k2Tone, k5Tone, kTolq, kMdc});
    // Signal type 0 is analog and 3 digital, with the mixed types 1 and 2 between them.
    // digital_only therefore covers 3, and digital_first covers 2 and 3.
    auto digital_only = [](int s, int) { return s == 3; };
    auto digital_first = [](int s, int) { return s >= 2; };
    const std::vector<NaRule> rules = {
        {CL_Mch_2Tone, [&](int s, int a) { return digital_first(s, a) || a != 0; }, "----"},
        {CL_Mch_Log, digital_only, "----"},
        {CL_Mch_Moni, [&](int s, int a) { return digital_only(s, a) || a == 0; }, "----"},
        {CL_Mch_Call, [&](int s, int a) { return digital_first(s, a) || a == 0; }, "----"},
        {CL_Mch_CH_Mute_Lmr, digital_only, "----"},
        {CL_Mch_Rpt_L, [&](int s, int a) { return digital_first(s, a) || a != 1; }, "-"},
        {CL_Mch_Rpt_C, [&](int s, int a) { return digital_first(s, a) || a != 1; }, "----"},
        {CL_Mch_Pos, [&](int s, int a) { return digital_first(s, a) || a != 1; }, "----"},
        {CL_Mch_RxCNo, [&](int s, int a) { return digital_only(s, a) || a != 1; }, "----"},
        {CL_Mch_RxCNo2, [&](int s, int a) { return digital_only(s, a) || a != 0; }, "----"},
        {CL_Mch_Mdc_System, [](int, int a) { return a != 2; }, "----"},
        {CL_Mch_Msk_Sig, digital_first, "----"},
        {CL_Mch_Msk_Rpt, [&](int s, int a) { return digital_first(s, a) || a != 3; }, "----"},
        {CL_Mch_Msk_Stn, [&](int s, int a) { return digital_first(s, a) || a != 3; }, "----"},
        {CL_Mch_Msk_RxCNo, [&](int s, int a) { return digital_only(s, a) || a != 3; }, "----"},
        {CL_Mch_CTone_R, digital_only, "----"},
        {CL_Mch_WNM, digital_only, "-"},
        {CL_Mch_BW, [](int s, int) { return s == 0; }, "-"},
        {CL_Mch_RxCc, [](int s, int) { return s == 0; }, "----"},
        {CL_Mch_Call_List, [](int s, int) { return s <= 1; }, "----"},
        {CL_Mch_SQL_Type, [](int s, int) { return s == 0; }, "----"},
        {CL_Mch_Change_Call_Type, [](int s, int) { return s == 0; }, "----"},
        {CL_Mch_Encryption_No, [](int s, int) { return s == 0; }, "----"},
        {CL_Mch_Dig_SendStatus, [](int s, int) { return s <= 1; }, "----"},
        {CL_DigiProConv_ProfListSel, [](int s, int) { return s == 0; }, "-"},
        {CL_AnaPro_SigListSel, digital_only, "----"},
        {CL_Mch_Compander, digital_only, "----"},
    };
    Byte(116398) |= 0x01;  // the call type is set per channel, so its editor runs
    // The 4 signal types and 4 kinds of analog signalling give 16 combinations, and the 27 rules
    // are tried on each, 432 cases in all.
    for (int sig = 0; sig <= 3; ++sig) {
        for (int ana = 0; ana <= 3; ++ana) {
            Edit(first_, [&](datCh& r) { r.SigType = sig; r.AnaSig = ana; });
            for (const NaRule& rule : rules) {
                // For CL_Mch_Moni, signal type 1 with signalling 0 is not applicable, while type 1
                // with signalling 1 is.
                const bool na = rule.na(sig, ana);
                cmcCellObj& cell = Cell(rule.cell_id, first_);
                const CellCall drawn = bench.Draw(cell);
                const std::string what = std::string(CellIdName(rule.cell_id)) + " sig " + std::to_string(sig) +
                                         " ana " + std::to_string(ana);
                if (na) {
                    EXPECT_EQ(drawn.text, rule.text) << what;
                    EXPECT_EQ(drawn.font_color, clSilver) << what;
                } else {
                    // The colour is not tested here, because an applicable setting may still be
                    // grey: CL_Mch_Mdc_System at signal type 1 with signalling 2 shows its value
                    // in silver.
                    EXPECT_NE(drawn.text, rule.text) << what;
                }
                // Enter reaches the editor (a chooser, a pop-up or in-place editing) only when
                // the setting applies.
                const CellCall enter = bench.Key(cell, kKeyEnter);
                // Either sign is enough, since some editors answer through the result and others
                // through a request to the port. Comparing with !na also catches an editor that
                // fails to open where it should.
                const bool editor_ran = enter.result != 0 || !enter.port_requests.empty();
                EXPECT_EQ(editor_ran, !na) << what;
            }
        }
    }
}

TEST_F(MchCells, GreyedFormsStillShowTheValue) {
    struct Case {
        int cell_id;
        std::function<void(datCh&)> edit;
        bool rpt_bank;
        bool greyed;
    } cases[] = {
        {CL_Mch_Nar, [](datCh& r) { r.SigType = 3; }, false, true},
        {CL_Mch_Nar, [](datCh& r) { r.SigType = 2; }, false, false},
        {CL_Mch_FreqT, [](datCh& r) { r.TxInhibit = 1; }, false, true},
        {CL_Mch_RxNac, [](datCh& r) { r.SigType = 0; }, false, true},
        {CL_Mch_RxNac, [](datCh& r) { r.SigType = 1; }, false, false},
        {CL_Mch_Ind_List, [](datCh& r) { r.SigType = 1; }, false, true},
        {CL_Mch_Ind_List, [](datCh& r) { r.SigType = 2; }, false, false},
        {CL_Mch_TG_List, [](datCh& r) { r.SigType = 0; }, false, true},
        {CL_Mch_DtmfDec, [](datCh&) {}, false, true},
        {CL_Mch_RxCNoDtmf, [](datCh& r) { r.SigType = 0; }, false, true},
        {CL_Mch_Mdc_System, [](datCh& r) { r.SigType = 1; r.AnaSig = 2; }, false, true},
        {CL_Mch_Mdc_System, [](datCh& r) { r.SigType = 0; r.AnaSig = 2; }, false, false},
    };
    for (const Case& c : cases) {
        // The same channel serves all the cases, so the fields they change are reset first.
        // Otherwise the transmit inhibit of one case would grey the next.
        Edit(first_, [](datCh& r) { r.SigType = 0; r.AnaSig = 0; r.TxInhibit = 0; });
        Edit(first_, c.edit);
        const CellCall drawn = bench.Draw(Cell(c.cell_id, first_));
        EXPECT_EQ(drawn.font_color == clSilver, c.greyed) << CellIdName(c.cell_id);
        // This separates grey from not applicable: the value must still be readable and not
        // replaced by the dashes.
        EXPECT_NE(drawn.text, "----") << CellIdName(c.cell_id);
    }
}

TEST_F(MchCells, ScanListPairSwapsWithTheScanMode) {
    for (bool one_list : {false, true}) {
        // One bit of the image selects the scan mode, and it is set or cleared without touching
        // its neighbours in the byte.
        if (one_list) Byte(106643) |= 0x40; else Byte(106643) &= ~0x40;
        const CellCall list = bench.Draw(Cell(CL_Mch_Scan_List, first_));
        const CellCall sel = bench.Draw(Cell(CL_Mch_Scan_ListSel, first_));
        // Exactly one of the two cells may be dashed in each mode. The dashed forms differ in
        // length, four characters for the first cell and three for the other.
        EXPECT_EQ(list.text == "----", !one_list);
        EXPECT_EQ(sel.text == "---", one_list);
    }
}

TEST_F(MchCells, WideNarrowSwitchWarnsAndDashes) {
    Byte(106734) &= ~0x80;
    Edit(first_, [](datCh& r) { r.Nar = 3; r.SigType = 0; });
    CellCall drawn = bench.Draw(Cell(CL_Mch_WNM, first_));
    EXPECT_TRUE(drawn.warning);
    EXPECT_EQ(drawn.text, "Switch, narrow");
    // Setting the bit is enough to lift the warning, with the channel still as it was. The warning
    // therefore depends on a setting of the whole document as well as on the channel.
    Byte(106734) |= 0x80;
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_WNM, first_)).warning);
    Edit(first_, [](datCh& r) { r.SigType = 3; });
    drawn = bench.Draw(Cell(CL_Mch_WNM, first_));
    EXPECT_EQ(drawn.text, "-");
    EXPECT_FALSE(drawn.warning);
}

TEST_F(MchCells, PriorityAttributeChecks) {
    struct Case {
        const char* what;
        // A mask with at most one priority flag set. Transmit inhibit is tolerated with priority 2
        // but is an error with priority 3, while an unused channel is an error for the priorities
        // tried on it.
        uint16_t attr;
        bool in_use;
        bool tx_inhibit;
        bool error;
    } cases[] = {
        {"no priority", 0, true, true, false},
        {"priority 3 in use", kAttrIsRef3, true, false, false},
        {"priority 3 transmit inhibited", kAttrIsRef3, true, true, true},
        {"priority 3 unused", kAttrIsRef3, false, false, true},
        {"priority 1 unused", kAttrIsRef1, false, false, true},
        {"priority 2 in use", kAttrIsRef2, true, true, false},
    };
    for (const Case& c : cases) {
        // The three reference words name no channel before each case (a cleared bit writes
        // nothing into them).
        for (int word : {71338, 71340, 106633}) {
            Byte(word) = 0;
            Byte(word + 1) = 200;
        }
        Edit(first_ + 1, [&](datCh& r) {
            r.Attr = c.attr;
            // A receive frequency of 0 is what makes the channel unused, so the in_use column is
            // turned into a frequency.
            r.RxFreq = c.in_use ? 150'000'000 : 0;
            r.TxInhibit = c.tx_inhibit;
        });
        // The draw comes from the record just edited, and no warning is looked at, since these
        // rules raise errors.
        EXPECT_EQ(bench.Draw(Cell(CL_Mch_Atr, first_ + 1)).error, c.error) << c.what;
    }
}

// ---- Follow rules ----

TEST_F(MchCells, ReceiveAccessCodeMovesAnEqualTransmitCode) {
    // With 5 the transmit code equals the receive code and follows it to 9. With 7 it was set on
    // its own and must stay at 7.
    for (int tx : {5, 7}) {
        Edit(first_, [&](datCh& r) { r.SigType = 3; r.RxNac = 5; r.TxNac = tx; });
        bench.Typed(Cell(CL_Mch_RxNac, first_), "9");
        EXPECT_EQ(Rec(first_).RxNac, 9);
        EXPECT_EQ(Rec(first_).TxNac, tx == 5 ? 9 : 7);
    }
    Edit(first_, [](datCh& r) { r.RxNac = 9; r.TxNac = 9; });
    cmcCellObj& tx = Cell(CL_Mch_TxNac, first_);
    // Equal codes are drawn as an arrow in place of the number. Typing still starts from the typed
    // digit, so the arrow does not end up in the input.
    EXPECT_EQ(bench.Draw(tx).text, "<-");
    const CellCall typing = bench.Key(tx, '4');
    EXPECT_EQ(typing.result, 2);
    EXPECT_EQ(typing.text, "4");
    Edit(first_, [](datCh& r) { r.TxNac = 12; });
    EXPECT_EQ(bench.Draw(tx).text, "12");
}

TEST_F(MchCells, MskCallNumbersMoveOnePlace) {
    Edit(first_, [](datCh& r) { r.SigType = 0; r.AnaSig = 3; r.MskRxCNo = 0x81; });
    cmcCellObj& cell = Cell(CL_Mch_Msk_RxCNo, first_);
    const CellCall enter = bench.Key(cell, kKeyEnter);
    ASSERT_EQ(enter.port_requests.size(), 1u);
    // The editor counts one place higher than the record. Bit 0 of 0x81 is sent as 0x02, and bit 7
    // is left out because it is not part of the call numbers.
    EXPECT_EQ(BitFieldFromExchanged(enter.port_requests[0].value, 7), 0x02);
    // The answer of this editor is a number in text form and not an option cell, so the capsule is
    // prepared by hand. Mode and InputText must be set before the run.
    auto capsule = bench.MakeCapsule(cell);
    capsule->Mode = kModePick;
    capsule->InputText = std::to_string(BitFieldToExchanged(0x06, 7));
    bench.Run(*capsule, 1);
    // The answer 0x06 moves down one place to 0x03, and the record's own bit 7 is kept, which
    // gives 0x83.
    EXPECT_EQ(Rec(first_).MskRxCNo, 0x83);
}

TEST_F(MchCells, MskRepeatCodeOrRepeatMode) {
    Options({kTolq});
    Edit(first_, [](datCh& r) { r.SigType = 0; r.AnaSig = 3; r.MskRpt = 0; r.RptC = 3; });
    cmcCellObj& cell = Cell(CL_Mch_Msk_Rpt, first_);
    bench.Pick(cell, Option(Flex0, 255));
    // The chooser offers two lists for two fields. A pick from Flex0 switches the repeat code on
    // and leaves the repeat mode at 3, so it can be returned to later.
    EXPECT_EQ(Rec(first_).MskRpt, 1);
    EXPECT_EQ(Rec(first_).RptC, 3);
    bench.Pick(cell, Option(Flex1, 12));
    // A pick from Flex1 does the opposite: it switches the repeat code off and stores the index,
    // here 12, as the repeat mode.
    EXPECT_EQ(Rec(first_).MskRpt, 0);
    EXPECT_EQ(Rec(first_).RptC, 12);
}

TEST_F(MchCells, SignalTypeWithoutConventionalOption) {
    Options({kNxdnSst});
    Edit(first_, [](datCh& r) { r.SigType = 3; });
    CellCall drawn = bench.Draw(Cell(CL_Mch_Dig_Sig, first_));
    EXPECT_EQ(drawn.text, "Digital");
    // A digital channel is still named as such without the conventional option, but it is marked
    // because the model does not offer that type here.
    EXPECT_TRUE(drawn.warning);
    SetVEXABank(0, true);
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_Dig_Sig, first_)).warning);
    // The first exemption is removed before the second is set, so each kind of bank is shown to
    // lift the warning by itself.
    SetVEXABank(0, false);
    SetRptBank(0, true);
    EXPECT_FALSE(bench.Draw(Cell(CL_Mch_Dig_Sig, first_)).warning);
    SetRptBank(0, false);
    Options({kNxdnConv});
    drawn = bench.Draw(Cell(CL_Mch_Dig_Sig, first_));
    EXPECT_EQ(drawn.text, "Digital");
    EXPECT_FALSE(drawn.warning);
    // A row without a receive frequency is the engine's empty row: nothing is drawn.
    Edit(first_ + 1, [](datCh& r) { r.RxFreq = 0; });
    EXPECT_EQ(bench.Draw(Cell(CL_Mch_Dig_Sig, first_ + 1)).text, "");
}

TEST_F(MchCells, EncryptionNumberWarning) {
    struct Case {
        const char* what;
        // A value of 2 selects encryption and makes the number matter. With 1 the channel uses the
        // scrambler, and the entry is not examined.
        int scrm;
        int sig;
        int bank_kind;  // 0 ordinary, 1 LTR, 2 VEXA
        // Both bits of the entry must be set for it to count as set up. The second and third cases
        // clear one at a time to show that neither is enough alone.
        bool bit7, bit6;
        int number;
        bool warning;
    } cases[] = {
        {"set-up entry", 2, 3, 0, true, true, 4, false},
        {"entry bit 7 clear", 2, 3, 0, false, true, 4, true},
        {"entry bit 6 clear", 2, 3, 0, true, false, 4, true},
        {"scrambler, not encryption", 1, 3, 0, false, false, 4, false},
        {"LTR bank", 2, 3, 1, false, false, 4, false},
        {"VEXA bank, analog", 2, 0, 2, false, true, 4, true},
        {"entry past the list", 2, 3, 0, true, true, 200, true},
    };
    for (const Case& c : cases) {
        SetRptBank(0, c.bank_kind == 1);
        SetVEXABank(0, c.bank_kind == 2);
        // Entry 4 is written even for the case that names number 200, so the warning there comes
        // from the reference past the list and not from a missing setup.
        bench.EditRecord(kKindDigEncryption, 4, [&](datCh& r) { r.EncBit7 = c.bit7; r.EncBit6 = c.bit6; });
        Edit(first_, [&](datCh& r) {
            r.ScrmOn = c.scrm;
            r.SigType = c.sig;
            r.EncryptNo = c.number;
            r.RxFreq = 150'000'000;
            // These two values keep the channel in use when the bank is a VEXA or an LTR bank.
            // Without them the row would count as empty and nothing would be examined.
            r.VexaTrkUse = 1;
            r.GrpRxId = 1;
        });
        EXPECT_EQ(bench.Draw(Cell(CL_Mch_Encryption_No, first_)).warning, c.warning) << c.what;
    }
}

// ---- Profile references ----

TEST_F(MchCells, ConventionalProfileGetsADefault) {
    Options({kNxdnConv});
    for (bool any_enabled : {true, false}) {
        // The whole list is switched off first, so the profile chosen as default is decided by
        // this test and not by the contents of the sample document.
        for (int i = 0; i < 128; ++i) bench.EditRecord(kKindDigiProfConv, i, [&](datCh& p) { p.ProfOn = 0; });
        if (any_enabled) bench.EditRecord(kKindDigiProfConv, 6, [](datCh& p) { p.ProfOn = 1; });
        // 128 is the empty reference, one past the 128 profiles numbered 0 to 127.
        Edit(first_, [](datCh& r) { r.SigType = 3; r.DigiProfConv = 128; });
        const std::vector<uint8_t> before(bench.document.DocumentImage().Bytes(),
                                          bench.document.DocumentImage().Bytes() + 154380);
        const CellCall drawn = bench.Draw(Cell(CL_DigiProConv_ProfListSel, first_));
        // The drawing itself repairs the reference. It takes profile 6 when that one is on, and
        // falls back to profile 0 when none is, in which case profile 0 is switched on as well.
        EXPECT_EQ(Rec(first_).DigiProfConv, any_enabled ? 6 : 0);
        EXPECT_EQ(bench.Record(kKindDigiProfConv, any_enabled ? 6 : 0).ProfOn, 1);
        EXPECT_FALSE(drawn.error);
        // A draw that changes the document is unusual, so the effect on the image is tested
        // directly. Code that draws this cell must not assume that the image stays the same.
        EXPECT_FALSE(std::equal(before.begin(), before.end(), bench.document.DocumentImage().Bytes()));
    }
    // An analog channel keeps its empty reference.
    Edit(first_ + 1, [](datCh& r) { r.SigType = 0; r.DigiProfConv = 128; });
    bench.Draw(Cell(CL_DigiProConv_ProfListSel, first_ + 1));
    EXPECT_EQ(Rec(first_ + 1).DigiProfConv, 128);
}

TEST_F(MchCells, SwitchedOffOrMissingProfileIsMarkedNotChanged) {
    Options({kNxdnConv});
    bench.EditRecord(kKindDigiProfConv, 2, [](datCh& p) { p.ProfOn = 0; });
    // Profile 2 exists but is off, and 200 lies past the list. Neither is the empty reference 128,
    // so both are marked and no default is put in their place.
    for (int reference : {2, 200}) {
        Edit(first_, [&](datCh& r) { r.SigType = 3; r.DigiProfConv = reference; });
        EXPECT_TRUE(bench.Draw(Cell(CL_DigiProConv_ProfListSel, first_)).error) << reference;
        // Both branches give back the reference that was written, which shows that the mark leaves
        // the user's choice in the record.
        EXPECT_EQ(Rec(first_).DigiProfConv, reference == 200 ? 200 : 2);
    }
    Edit(first_, [](datCh& r) { r.SigType = 0; r.AnaProf = 20; });
    bench.EditRecord(kKindAnaProfSignaling, 20, [](datCh& p) { p.ProfOn = 0; });
    EXPECT_TRUE(bench.Draw(Cell(CL_AnaPro_SigListSel, first_)).error);
}

TEST_F(MchCells, SingleSitePickTurnsVexaUseOn) {
    SetVEXABank(0, true);
    bench.EditRecord(kKindDigiProfSst, 1, [](datCh& p) { p.ProfOn = 1; });
    Edit(first_, [](datCh& r) { r.VexaTrkUse = 1; r.DigiProfSst = 0; });
    Edit(first_ + 1, [](datCh& r) { r.VexaTrkUse = 0; r.DigiProfSst = 0; });
    // The frequency is present, but in a VEXA bank the channel is unused while VexaTrkUse is 0, so
    // its row is drawn empty.
    EXPECT_EQ(bench.Draw(Cell(CL_DigiProSst_ProfListSel, first_ + 1)).text, "");
    const CellCall pick = bench.Pick(Cell(CL_DigiProSst_ProfListSel, first_ + 1), Option(Flex0, 1));
    // One pick makes two changes: it stores the profile and turns the use on. The row's other
    // cells then have something to show, hence the full refresh expected below.
    EXPECT_EQ(Rec(first_ + 1).VexaTrkUse, 1);
    EXPECT_EQ(Rec(first_ + 1).DigiProfSst, 1);
    ASSERT_FALSE(pick.hook_flags.empty());
    EXPECT_NE(pick.hook_flags.back() & RefreshAll, 0);
}

// ---- Pick cells by table ----

// A table whose cell lacks a setter or a getter is refused where it is built; the macro gives
// both at once.
TEST(ChannelPickTable, CellWithoutBothAccessorsIsRefused) {
    ChannelPickCell whole;
    whole.cell_id = CL_Mch_SQL_Type;
    whole.field = PQ_CHANNEL_FIELD(SqlType);
    // The complete cell must pass first. Without this, a check that refused every table would
    // satisfy the rest of the test.
    EXPECT_NO_THROW(CheckChannelPickTable(&whole, 1));
    datCh r;
    // The round trip shows that the two accessors made by the macro work on the same field.
    whole.field.set(r, 3);
    EXPECT_EQ(whole.field.get(r), 3);
    ChannelPickCell getter_only = whole;
    getter_only.field.set = nullptr;
    ChannelPickCell setter_only = whole;
    setter_only.field.get = nullptr;
    for (const ChannelPickCell& broken : {getter_only, setter_only}) {
        // The broken cell stands second, after a good one, so the check has to look at the entire
        // table and not just its start.
        const ChannelPickCell table[] = {whole, broken};
        EXPECT_THROW(CheckChannelPickTable(table, 2), FatalDefectError);
    }
}

// ---- Data ----

TEST_F(MchCells, OptionListsLoadWithTheirOptionCells) {
    struct List {
        const char* key;
        int option_cell_id;
    } lists[] = {
        {"GI_Sheet_Sel_Misc_OnOff2", Flex0}, {"GI_Sheet_Sel_Mch_ChInh", Flex0},
        {"GI_Sheet_Sel_Mch_CH_TxInh", Flex0}, {"GI_Sheet_Sel_Mch_Nar", Flex0},
        {"GI_Sheet_Sel_Mch_WNM", FlexMark}, {"GI_Sheet_Sel_Mch_BW", Flex0},
        {"GI_Sheet_Sel_Mch_RfPwr", Flex0}, {"GI_Sheet_Sel_Mch_Lockout_Pmr", Flex0},
        {"GI_Sheet_Sel_Mch_ScanInc", Flex0}, {"GI_Sheet_Sel_Mch_Scan_List", Flex0},
        {"GI_Sheet_Sel_Mch_Scan_ListSel", Flex0}, {"GI_Sheet_Sel_Mch_AutoReset_Pmr", Flex0},
        {"GI_Sheet_Sel_Mch_ScramOn", Flex0}, {"GI_Sheet_Sel_Mch_2Tone", Flex0},
        {"GI_Sheet_Sel_Mch_Log_Pmr", Flex0}, {"GI_Sheet_Sel_Mch_Moni", FlexMark},
        {"GI_Sheet_Sel_Mch_Sel", FlexMark}, {"GI_Sheet_Sel_Mch_Call", FlexMark},
        {"GI_Sheet_Sel_Mch_Ptt", FlexMark}, {"GI_Sheet_Sel_Mch_ChMute", FlexMark},
        {"GI_Sheet_Sel_Mch_Form", Flex0}, {"GI_Sheet_Sel_Mch_LTone", Flex0},
        {"GI_Sheet_Sel_RxC_AbcCode", Flex1}, {"GI_Sheet_Sel_Mch_Pos", Flex0},
        {"GI_Sheet_Sel_Mch_DTMF_Dec", Flex0}, {"GI_Sheet_Sel_Mch_ChMuteLtr", Flex0},
        {"GI_Sheet_Sel_Mch_Mdc_System_List", Flex0}, {"GI_Sheet_Sel_Mch_Msk_Signal_Pmr", Flex0},
        {"GI_Sheet_Sel_Mch_SendStatus", FlexMark}, {"GI_Sheet_Sel_Mch_Msk_ID", Flex0},
        {"GI_Sheet_Sel_Mch_Dig_Signal_Mark", FlexMark}, {"GI_Sheet_Sel_Mch_Dig_Signal2_Mark", FlexMark},
        {"GI_Sheet_Sel_Dig_Option_CallType2", Flex0}, {"GI_Sheet_Sel_Mch_SQL_Type", Flex0},
        {"GI_Sheet_Sel_EncryptionList", Flex0}, {"GI_Sheet_Sel_Mch_EncryptionMode", Flex0},
        {"GI_Sheet_Sel_Mch_Dig_SendStatus", FlexMark}, {"GI_Sheet_Sel_Misc_OnOff", Flex0},
        {"GI_Sheet_Sel_Mch_Atr", Flex0}, {"GI_Sheet_Sel_Mch_Conv_Trunk", Flex0},
    };
    for (const List& l : lists) {
        EXPECT_FALSE(TheFCache().OptionText(l.key, l.option_cell_id, 0).empty() &&
                     TheFCache().OptionText(l.key, l.option_cell_id, 1).empty())
            << l.key;
    }
    EXPECT_EQ(LookupText("GI_AppInd_Text_MemoryCH_ChType", 3), "Digital");
    EXPECT_FALSE(LookupText("GI_Mess_CallType", 1).empty());
}

TEST_F(MchCells, ShippedSheetsNameOnlyCellsWithACase) {
    for (const char* sheet : {"GI_Sheet_Mch_Lmr", "GI_Sheet_Mch_Pmr", "GI_Sheet_None"}) {
        const std::string key = std::string(sheet) + "_Cells";
        // The counters start at zero for each sheet and then carry over from row to row, so they
        // must be declared outside the line loop.
        CellLoopCounters counters{};
        int cells = 0;
        for (int line = 0;; ++line) {
            const std::optional<std::string> text = bench.Texts().TryLookup(key, line);
            // The assertion also ends the loop: a sheet without a closing '#' line would otherwise
            // run on without limit.
            ASSERT_TRUE(text.has_value()) << key;
            if (!text->empty() && text->front() == '#') break;
            // Empty lines and lines starting with ':' define no cells, so they are passed over
            // before the parser sees them.
            if (text->empty() || text->front() == ':') continue;
            for (cmcCellObj* cell : bench.ParseRow(*text, nullptr, &counters)) {
                ++cells;
                // A cell without an id has no case to look up, but it still counts towards the
                // number of cells parsed.
                if (cell->CellId == kNoCellId) continue;
                // Two failures are told apart: a cell assigned to the placeholder case, and a cell
                // with no case at all.
                EXPECT_NE(CellCaseOf(cell->CellId), &NotBuiltCase) << sheet << " " << CellIdName(cell->CellId);
                EXPECT_NE(CellCaseOf(cell->CellId), nullptr) << sheet << " " << CellIdName(cell->CellId);
            }
        }
        // Without a minimum, a sheet that yielded no cells would pass the test with nothing
        // examined.
        EXPECT_GT(cells, 10) << sheet;
    }
}

}  // namespace
