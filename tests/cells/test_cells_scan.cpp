// Scan, channel-group, GPS, comment, password, key, display and extended-function cells.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/fcache.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

constexpr int kOptDigitalBit = 0;

// Unlike a fixture that switches options on, this one leaves them as the bench has them. Tests
// that depend on the digital option set it themselves through Digital.
class ScanKeyCells : public ::testing::Test {
protected:
    // The defaults suit the cells that belong to no list; Scan and Group fill in the category for
    // those that do.
    cmcCellObj& Cell(int cell_id, int index = 0, const char* category = "CT_Null") {
        return bench.ParseCell(cell_id, index, category);
    }
    cmcCellObj& Scan(int cell_id, int list = 0) { return Cell(cell_id, list, "CT_Scan"); }
    cmcCellObj& Group(int cell_id, int group = 0) { return Cell(cell_id, group, "CT_CHGRP"); }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    uint8_t& At(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    // Words are stored high byte first: 12350 is 0x303E, so 0x30 goes to the offset and 0x3E to
    // the byte after it. Word reads them back in the same order.
    void SetWord(int offset, int value) {
        At(offset) = static_cast<uint8_t>(value >> 8);
        At(offset + 1) = static_cast<uint8_t>(value);
    }
    int Word(int offset) { return At(offset) << 8 | At(offset + 1); }
    void Digital(bool on) { bench.document.SetOption(kOptDigitalBit, on); }
    // Takes all channels out of the eight banks and makes each bank an ordinary one. Tests call it
    // before AddChannels so that channel numbers start at 0 and no bank flag is left over.
    void EmptyBanks() {
        for (int bank = 0; bank < 8; ++bank) {
            SetBankChannelCount(bank, 0);
            SetBankTypeB(bank, false);
            SetRptBank(bank, false);
            SetVEXABank(bank, false);
        }
    }
    void EditScan(int list, const std::function<void(datCh&)>& edit) { bench.EditRecord(kKindScan, list, edit); }
    // The value comes before the kind here, the other way round from the cache call, so that the
    // kind can default to Flex0.
    std::string OptionText(const char* key, int value, int kind = Flex0) {
        return TheFCache().OptionText(key, kind, value);
    }

    CellBench bench;
};

// ---- Scan lists ----

TEST_F(ScanKeyCells, ScanModeZeroGreysTheDependentFieldsAndTheyIgnoreKeys) {
    // TxChType and CancelCh are given values other than 0, so the dashes come from scan mode 0 and
    // not from empty fields.
    EditScan(0, [](datCh& r) {
        r.ScanMode = 0;
        r.TxChType = 1;
        r.CancelCh = 1;
    });
    // These 18 bytes are copied before any key and compared after all 21 key strokes, three on
    // each of the seven cells.
    const std::vector<uint8_t> before(&At(107838), &At(107838) + 18);
    for (int id : {CL_ScanList_TX_CH, CL_ScanList_TalkBack, CL_ScanList_TX_Action, CL_ScanList_Cancel_CH,
                   CL_ScanList_DispText, CL_ScanList_Prio1_CH, CL_ScanList_Prio2_CH}) {
        const CellCall drawn = bench.Draw(Scan(id));
        EXPECT_EQ(drawn.text, "----") << CellIdName(id);
        EXPECT_EQ(drawn.font_color, clSilver) << CellIdName(id);
        for (int key : {kKeySpace, kKeyBack, kKeyEnter}) bench.Key(Scan(id), key);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), &At(107838)));
    EXPECT_TRUE(bench.port.requests.empty());
    // Mode, text and power save stay editable.
    for (int id : {CL_ScanList_ScanMode, CL_ScanList_Text, CL_ScanList_PwrSave})
        EXPECT_NE(bench.Draw(Scan(id)).text, "----") << CellIdName(id);
    // Power save takes its step while the mode is still 0. The mode is stepped last, since that
    // ends the state under test.
    bench.Key(Scan(CL_ScanList_PwrSave), kKeySpace);
    EXPECT_EQ(bench.Record(kKindScan, 0).ScanPwrSave, 1);
    bench.Key(Scan(CL_ScanList_ScanMode), kKeySpace);
    EXPECT_EQ(bench.Record(kKindScan, 0).ScanMode, 1);
}

TEST_F(ScanKeyCells, PriorityChannelsApplyOnlyInPriorityScan) {
    // Mode 2 is the priority scan. In modes 1 and 3 both priority cells draw dashes, while the TX
    // channel cell stays live in all three.
    for (int mode : {1, 2, 3}) {
        EditScan(0, [&](datCh& r) { r.ScanMode = mode; });
        for (int id : {CL_ScanList_Prio1_CH, CL_ScanList_Prio2_CH})
            EXPECT_EQ(bench.Draw(Scan(id)).text == "----", mode != 2) << CellIdName(id) << " mode " << mode;
        EXPECT_NE(bench.Draw(Scan(CL_ScanList_TX_CH)).text, "----");
    }
}

TEST_F(ScanKeyCells, ScanChannelsInTypeBBanksAreMarkedAndBadWordsMarkNothing) {
    // Each bank gets two channels, so bank 0 holds channels 0 and 1 and bank 1 holds 2 and 3. Only
    // bank 1 is type B.
    EmptyBanks();
    bench.AddChannels(0, 2);
    bench.AddChannels(1, 2);
    SetBankTypeB(1, true);
    EditScan(0, [](datCh& r) {
        r.ScanMode = 2;
        r.Prio1Type = 5;
        r.Prio1Ch = 2;  // the first channel of bank 1
        r.Prio2Type = 4;
        r.Prio2Ch = 2;
    });
    EXPECT_TRUE(bench.Draw(Scan(CL_ScanList_Prio1_CH)).error);
    // Both priorities hold channel 2. Only type 5 uses that number, so the same value gives no
    // error under type 4.
    EXPECT_FALSE(bench.Draw(Scan(CL_ScanList_Prio2_CH)).error);  // type 4 names no channel
    // Channel 0 lies in the ordinary bank 0, so the mark goes away with the type still 5.
    EditScan(0, [](datCh& r) { r.Prio1Ch = 0; });
    EXPECT_FALSE(bench.Draw(Scan(CL_ScanList_Prio1_CH)).error);

    // Type 1 follows the reference word: a word past the last channel names none.
    EditScan(0, [](datCh& r) { r.Prio1Type = 1; });
    // Prio1Ch is still 0, so the error comes from the word: channel 3 is the second one of the
    // type B bank.
    SetWord(71338, 3);
    EXPECT_TRUE(bench.Draw(Scan(CL_ScanList_Prio1_CH)).error);
    // Only channels 0 to 3 exist, so 128 names none, and the cell gives neither an error nor a
    // warning.
    SetWord(71338, 128);
    const CellCall none = bench.Draw(Scan(CL_ScanList_Prio1_CH));
    EXPECT_FALSE(none.error);
    EXPECT_FALSE(none.warning);
}

TEST_F(ScanKeyCells, VoteCheckStepsOverTheRssiCheckWithoutDigital) {
    Digital(false);
    // The value is split over two bytes: bit 0 of 106648 counts 2 and bit 6 of 106733 counts 1.
    // The masks keep the neighbouring bits.
    auto set = [&](int v) {
        At(106648) = static_cast<uint8_t>((At(106648) & ~1) | (v >> 1));
        At(106733) = static_cast<uint8_t>((At(106733) & ~0x40) | ((v & 1) << 6));
    };
    auto value = [&] { return (At(106648) & 1) * 2 + ((At(106733) >> 6) & 1); };
    cmcCellObj& cell = Cell(CL_ScanComm_VoteCheckCONT);
    set(1);
    // From 1 the next value is 2, which needs digital, so the step goes on to 0. Back from 0
    // passes over 2 in the same way and ends at 1.
    bench.Key(cell, kKeySpace);
    EXPECT_EQ(value(), 0);
    set(0);
    bench.Key(cell, kKeyBack);
    EXPECT_EQ(value(), 1);
    set(0);
    // A direct pick is not corrected like a step: 2 is stored and drawn with a warning until
    // digital is on.
    bench.Pick(cell, Option(2));
    EXPECT_EQ(value(), 2);
    EXPECT_TRUE(bench.Draw(cell).warning);
    Digital(true);
    EXPECT_FALSE(bench.Draw(cell).warning);
    set(1);
    // With digital on the same key from the same value stops at 2.
    bench.Key(cell, kKeySpace);
    EXPECT_EQ(value(), 2);
}

TEST_F(ScanKeyCells, PowerOnScanSpreadsOverTwoBytes) {
    // The start values are chosen to show both halves: bit 7 of 106644 counts 2 and bit 5 of
    // 106739 counts 1. 0xDF has all bits but that one set, so a write that touched its neighbours
    // would show.
    At(106644) = 0x00;
    At(106739) = 0xDF;
    bench.Pick(Cell(CL_ScanComm_PwrOnScan), Option(2));
    // Option 2 is binary 10: the high half is set and the low half stays clear. Option 1 turns
    // both round, giving 0x00 and 0xFF.
    EXPECT_EQ(At(106644), 0x80);
    EXPECT_EQ(At(106739), 0xDF);
    bench.Pick(Cell(CL_ScanComm_PwrOnScan), Option(1));
    EXPECT_EQ(At(106644), 0x00);
    EXPECT_EQ(At(106739), 0xFF);
}

TEST_F(ScanKeyCells, RssiTimerAndVoteLevels) {
    At(106772) = 255;
    // The byte counts in tens, so 255 shows as 2550. A typed 1234 is stored as 123 and loses its
    // last digit.
    EXPECT_EQ(bench.Draw(Cell(CL_ScanComm_VoteTimer_Rssi)).text, "2550");
    bench.Typed(Cell(CL_ScanComm_VoteTimer_Rssi), "1234");
    EXPECT_EQ(At(106772), 123);
    At(106773) = 0xB0;
    // The byte is read as signed: 0xB0 is 176, and 176 - 256 gives -80.
    EXPECT_EQ(bench.Draw(Cell(CL_ScanComm_VoteLevel_Fast)).text, "-80");
}

// ---- Channel groups ----

TEST_F(ScanKeyCells, GroupTypeThreeIsUndoneWithoutAZoneBank) {
    EmptyBanks();
    bench.AddChannels(0, 3);
    bench.EditRecord(kKindChGrp, 0, [](datCh& r) {
        r.ChGrpType = 2;
        r.ChGrpNumber = 5;
    });
    // The step from 2 reaches 3, finds no bank to refer to and ends at 0. The number 5 belonged to
    // the old type and is cleared with it.
    const CellCall step = bench.Key(Group(CL_Comm_ChGrp_Type), kKeySpace);
    EXPECT_EQ(bench.Record(kKindChGrp, 0).ChGrpType, 0);
    EXPECT_EQ(bench.Record(kKindChGrp, 0).ChGrpNumber, 0);
    EXPECT_EQ(step.text, OptionText("GI_Sheet_CL_Comm_ChGrp_Type_Mark", 0, FlexMark));
    // Backwards from 0 the step meets 3 as well and passes on to 2.
    bench.Key(Group(CL_Comm_ChGrp_Type), kKeyBack);
    EXPECT_EQ(bench.Record(kKindChGrp, 0).ChGrpType, 2);

    // With a voting zone, type 3 takes its bank.
    bench.AddChannels(4, 1);
    SetBankTypeB(4, true);
    bench.Key(Group(CL_Comm_ChGrp_Type), kKeySpace);
    EXPECT_EQ(bench.Record(kKindChGrp, 0).ChGrpType, 3);
    // For type 3 the number is a bank, not a channel: bank 4 is the one that is type B and holds a
    // channel.
    EXPECT_EQ(bench.Record(kKindChGrp, 0).ChGrpNumber, 4);
}

TEST_F(ScanKeyCells, GroupTypeOneTakesTheFirstOrdinaryChannel) {
    EmptyBanks();
    bench.AddChannels(0, 2);
    bench.AddChannels(1, 2);
    // Making bank 0 type B rules out channels 0 and 1, so the first ordinary channel is the first
    // one of bank 1.
    SetBankTypeB(0, true);
    bench.Pick(Group(CL_Comm_ChGrp_Type), bench.Parse("{(%FlexMark[1])}"));
    EXPECT_EQ(bench.Record(kKindChGrp, 0).ChGrpType, 1);
    EXPECT_EQ(bench.Record(kKindChGrp, 0).ChGrpNumber, BankFirstChannel(1));
}

TEST_F(ScanKeyCells, GroupNumberShowsDashesForNoneAndAllGreyWhenSwitchedOff) {
    bench.EditRecord(kKindChGrp, 0, [](datCh& r) { r.ChGrpType = 0; });
    // Bit 0x02 of byte 106735 switches the group cells off when set. It is cleared here so that
    // silver can only come from type 0.
    At(106735) &= ~0x02;
    const CellCall none = bench.Draw(Group(CL_Comm_ChGrp_Number));
    EXPECT_EQ(none.text, "---");
    EXPECT_EQ(none.font_color, clSilver);
    bench.EditRecord(kKindChGrp, 0, [](datCh& r) {
        r.ChGrpType = 2;
        r.ChGrpNumber = 3;
    });
    // The stored number counts from 0 and the text from 1, so 3 shows as scan list 4.
    EXPECT_EQ(bench.Draw(Group(CL_Comm_ChGrp_Number)).text, "Scan list 4");
    EXPECT_EQ(bench.Draw(Group(CL_Comm_ChGrp_Number)).font_color, clWindowText);
    At(106735) |= 0x02;
    for (int id : {CL_Comm_ChGrp_Type, CL_Comm_ChGrp_Number})
        EXPECT_EQ(bench.Draw(Group(id)).font_color, clSilver) << CellIdName(id);
}

// ---- Comments, passwords, security edit ----

TEST_F(ScanKeyCells, CommentsStoreBlanksAndTheClonePasswordZeroForForeignBytes) {
    // The string is built from two parts because "\x07C" would be read as one longer hexadecimal
    // escape.
    bench.Typed(Cell(CL_Comm_CloneComment1), std::string("AB\x07") + "C");
    // The byte 7 becomes a blank and keeps its place, and the rest of the 16 bytes is filled with
    // blanks.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&At(106912)), 16), "AB C            ");

    std::array<uint8_t, 16> answer{};
    std::memcpy(answer.data(), "pw\x07x", 4);
    // The host hands out this answer when Enter asks for a password, so it has to be queued before
    // the key.
    bench.host.password_answers.push_back(answer);
    bench.Key(Cell(CL_Comm_ClonePasswordStr), kKeyEnter);
    EXPECT_EQ(At(106782), 'p');
    // The third byte, 7, is stored as 0 and not closed up, so the x stays in the fourth place.
    EXPECT_EQ(At(106784), 0);
    EXPECT_EQ(At(106785), 'x');
}

TEST_F(ScanKeyCells, SecretsShowAMaskAndEditingStartsEmpty) {
    std::memset(&At(106782), 0, 16);
    const CellCall blank = bench.Draw(Cell(CL_Comm_ClonePasswordStr));
    EXPECT_EQ(blank.text, LookupText("GI_AppInd_Opt_RdWrPwd_BlankMessage"));
    EXPECT_EQ(blank.font_color, clSilver);
    std::memcpy(&At(106782), "secret", 6);
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_ClonePasswordStr)).text.find("secret"), std::string::npos);
    // The text must not be empty either, so a mask stands in for the stored characters.
    EXPECT_FALSE(bench.Draw(Cell(CL_Comm_ClonePasswordStr)).text.empty());

    // Each byte holds two decimal digits, so these three read 123456. The check below fails if
    // either cell shows any digit at all.
    At(106612) = 0x12;
    At(106613) = 0x34;
    At(106614) = 0x56;
    for (int id : {CL_Comm_UserPassword, CL_Comm_DealerPasscode}) {
        const CellCall drawn = bench.Draw(Cell(id));
        EXPECT_EQ(drawn.text.find_first_of("0123456789"), std::string::npos) << CellIdName(id);
    }
    EXPECT_FALSE(bench.Draw(Cell(CL_Comm_UserPassword)).text.empty());
    const CellCall enter = bench.Key(Cell(CL_Comm_UserPassword), kKeyEnter);
    // Enter begins editing with an empty text, so neither the stored digits nor their mask end up
    // in the edit field.
    EXPECT_EQ(enter.result, 2);
    EXPECT_EQ(enter.text, "");
    bench.Typed(Cell(CL_Comm_UserPassword), "654321");
    // The six typed digits are packed two to a byte, the first pair in the lowest byte.
    EXPECT_EQ(At(106612), 0x65);
    EXPECT_EQ(At(106613), 0x43);
    EXPECT_EQ(At(106614), 0x21);
}

TEST_F(ScanKeyCells, SecurityEditSwitchGoesThroughTheHost) {
    bench.Key(Cell(CL_Comm_SecurityExpert), kKeySpace);
    EXPECT_EQ(bench.host.security_edit_calls, std::vector<int>{1});
    EXPECT_EQ(bench.host.security_edit, 1);
    bench.host.refuse_security_edit = true;
    // The state goes back to 0 so that Space asks for 1 again. The host refuses, and the cell must
    // show the off text, not the value it asked for.
    bench.host.security_edit = 0;
    const CellCall refused = bench.Key(Cell(CL_Comm_SecurityExpert), kKeySpace);
    EXPECT_EQ(refused.text, OptionText("GI_Sheet_Sel_Misc_OnOff", 0));
}

// ---- GPS ----

TEST_F(ScanKeyCells, GpsChannelInARepeaterBankWarnsOnlyWithDigital) {
    EmptyBanks();
    bench.AddChannels(0, 1, [](datCh& r, int) { r.RxFreq = 450000000 / 10; });
    bench.AddChannels(1, 1, [](datCh& r, int) { r.RxFreq = 450000000 / 10; });
    // Bank 1 holds just one channel, number 1, and is the repeater bank that the GPS channel word
    // points into.
    SetRptBank(1, true);
    At(106734) |= 0x04;
    At(116396) |= 0x08;
    SetWord(106812, BankFirstChannel(1));
    Digital(true);
    EXPECT_TRUE(bench.Draw(Cell(CL_Comm_Gps_MoveGps)).warning);
    // Only the option changes between the two draws, so the warning depends on digital as well as
    // on the bank.
    Digital(false);
    EXPECT_FALSE(bench.Draw(Cell(CL_Comm_Gps_MoveGps)).warning);
    // A channel word that names no channel warns (with digital).
    Digital(true);
    // Only channels 0 and 1 exist, so 1000 lies well past the last one.
    SetWord(106812, 1000);
    EXPECT_TRUE(bench.Draw(Cell(CL_Comm_Gps_MoveGps)).warning);
}

TEST_F(ScanKeyCells, GpsPriorityCopyFollowsAfterEveryCall) {
    // The four start values cover each combination of bits 1 and 2. In 0x02 and 0x04 the two
    // disagree, in 0x00 and 0x06 they already agree.
    for (uint8_t start : {uint8_t{0x02}, uint8_t{0x04}, uint8_t{0x00}, uint8_t{0x06}}) {
        for (int key : {kKeyNone, kKeySpace}) {
            At(116396) = start;
            bench.Key(Cell(CL_Comm_Gps_Prio), key);
            // Bits 1 and 2 must be equal after the call even with kKeyNone, so a plain call also
            // brings them together.
            EXPECT_EQ((At(116396) >> 2) & 1, (At(116396) >> 1) & 1) << int(start) << " key " << key;
        }
    }
}

// ---- Keys and display ----

TEST_F(ScanKeyCells, PowerSwitchNeverKeepsOddValuesOnTheFirstVariants) {
    // Bit 7 of byte 106721 counts 2 and bit 4 of byte 106645 counts 1, so an odd value is one with
    // the second bit set.
    auto value = [&] { return ((At(106721) >> 7) & 1) * 2 + ((At(106645) >> 4) & 1); };
    auto set = [&](int v) {
        At(106721) = static_cast<uint8_t>((At(106721) & 0x7F) | ((v >> 1) << 7));
        At(106645) = static_cast<uint8_t>((At(106645) & ~0x10) | ((v & 1) << 4));
    };
    for (int view : {0, 1, 2}) {
        bench.SetViewType(view);
        set(0);
        bench.Key(Cell(CL_KDisp_PwrSW), kKeySpace);  // 0 -> 1 -> 0
        EXPECT_EQ(value(), 0) << view;
        set(0);
        bench.Key(Cell(CL_KDisp_PwrSW_HH), kKeyBack);  // 0 -> 3 -> 2
        EXPECT_EQ(value(), 2) << view;
        set(1);
        // Drawing marks an odd value that is already stored but does not correct it; only the step
        // keys move past it.
        EXPECT_TRUE(bench.Draw(Cell(CL_KDisp_PwrSW)).warning) << view;
        EXPECT_EQ(value(), 1);
    }
    // View type 3 accepts the odd values, so the same Space stops at 1 and draws without a
    // warning.
    bench.SetViewType(3);
    set(0);
    bench.Key(Cell(CL_KDisp_PwrSW), kKeySpace);
    EXPECT_EQ(value(), 1);
    EXPECT_FALSE(bench.Draw(Cell(CL_KDisp_PwrSW)).warning);
}

TEST_F(ScanKeyCells, BeepFrequencyUserCtcssAndBatteryPower) {
    SetWord(106622, 12345);
    // The cell shows a tenth of the word and drops the rest. Space takes 1234 to 1235, which is
    // stored as 12350, so the trailing 5 is gone.
    EXPECT_EQ(bench.Draw(Cell(CL_Exp_BeepFreq_Low)).text, "1234");
    bench.Key(Cell(CL_Exp_BeepFreq_Low), kKeySpace);
    EXPECT_EQ(Word(106622), 12350);

    struct Case {
        const char* lo;
        const char* hi;
        const char* typed_low;
        int stored_low;
        const char* typed_high;
        int stored_high;
    } cases[] = {
        {"500", "3500", "10", 600, "999", 3000},
        {"800", "2500", "10", 800, "999", 2500},
        {"", "2500", "10", 600, "999", 2500},
    };
    // The limits from the text narrow a fixed range of 600 to 3000 but cannot widen it: 500 and
    // 3500 have no effect, 800 and 2500 do. An empty lower limit leaves 600 in force.
    for (const Case& c : cases) {
        bench.SetTexts({"#GI_Value_User_Ctcss", c.lo, c.hi});
        bench.Typed(Cell(CL_Exp_UserCtcss), c.typed_low);
        EXPECT_EQ(Word(107220), c.stored_low) << c.lo << " " << c.hi;
        // 999 lands on the upper limit and not on 999, because the typed number is in coarser
        // units than the stored word.
        bench.Typed(Cell(CL_Exp_UserCtcss), c.typed_high);
        EXPECT_EQ(Word(107220), c.stored_high) << c.lo << " " << c.hi;
    }
}

TEST_F(ScanKeyCells, BatteryPowerZeroShowsOneAndScrollTimerIsMirrored) {
    At(106721) &= ~0x0C;
    EXPECT_EQ(bench.Draw(Cell(CL_KDisp_RfPoBatt)).text, OptionText("GI_Sheet_Sel_Batt_RfPwr", 1));
    // The shown 1 is only a reading of 0: drawing writes nothing back.
    EXPECT_EQ(At(106721) & 0x0C, 0);
    bench.Key(Cell(CL_KDisp_RfPoBatt), kKeySpace);
    // Space steps from the shown 1, not from the stored 0, and so stores 2, which is 0x08 in bits
    // 2 and 3.
    EXPECT_EQ(At(106721) & 0x0C, 0x08);

    // The two copies differ on purpose. The cell reads 106747 and shows the timer as off, and the
    // next key writes 1 to both.
    At(106747) = 0;
    At(110617) = 7;
    EXPECT_EQ(bench.Draw(Cell(CL_KDisp_ScrollTimer)).text, LookupText("GI_AppInd_TimerOff"));
    bench.Key(Cell(CL_KDisp_ScrollTimer), kKeySpace);
    EXPECT_EQ(At(106747), 1);
    EXPECT_EQ(At(110617), 1);
}

TEST_F(ScanKeyCells, SignalSelectModeClearsTheNumberOnlyForAnotherType) {
    bench.EditRecord(kKindChGrp, 2, [](datCh& r) {
        r.ChGrpType = 1;
        r.ChGrpNumber = 9;
    });
    // Picking the type the group already has must keep its number 9. Only the change to type 2
    // below clears it, since a number means something else under each type.
    bench.Pick(Cell(CL_KDisp_SigSelTbl_Mode, 2), Option(1));
    EXPECT_EQ(bench.Record(kKindChGrp, 2).ChGrpNumber, 9);
    bench.Pick(Cell(CL_KDisp_SigSelTbl_Mode, 2), Option(2));
    EXPECT_EQ(bench.Record(kKindChGrp, 2).ChGrpType, 2);
    EXPECT_EQ(bench.Record(kKindChGrp, 2).ChGrpNumber, 0);
}

TEST_F(ScanKeyCells, TenkeyTimeoutOpensTheModelImageAndNeverBeginsEditing) {
    At(106752) = 20;
    for (int key : std::vector<int>{'5', ':', kKeyEnter, kKeySpace, kKeyBack, 'o', 'O'}) {
        // The list is emptied for each key, so a size of 1 shows that this very key opened the
        // window.
        bench.host.model_image_windows.clear();
        const CellCall call = bench.Key(Cell(CL_KDisp_Tenkey_Timeout), key);
        EXPECT_EQ(call.result, 0) << key;
        EXPECT_EQ(bench.host.model_image_windows.size(), 1u) << key;
        EXPECT_EQ(At(106752), 20) << key;
    }
    // The model image's own cell edits.
    bench.Key(Cell(CL_MdlImgDisp_Tenkey_Timeout), kKeySpace);
    // Only a change from 20 is required here, not a particular new value.
    EXPECT_NE(At(106752), 20);
}

TEST_F(ScanKeyCells, KeyCellsOpenTheModelImageWithTheirTwinFocused) {
    bench.Key(Cell(CL_KDisp_Key_Conv_P0), kKeyEnter);
    // The window is asked for with the ID of the key sheet cell, while the view is told to focus
    // the matching cell of the model image.
    EXPECT_EQ(bench.host.model_image_windows, std::vector<int>{CL_KDisp_Key_Conv_P0});
    EXPECT_EQ(bench.View().ModelImageKeyToFocus, CL_MdlImgDisp_Key_Conv_P0);
    // The external emergency key and the model image's keys never open it.
    bench.Key(Cell(CL_KDisp_Key_Conv_ExtEmr), kKeyEnter);
    bench.Key(Cell(CL_MdlImgDisp_Key_Conv_P0), kKeyEnter);
    // The count is still 1 from the first Enter, so neither of the two later ones asked for a
    // window.
    EXPECT_EQ(bench.host.model_image_windows.size(), 1u);
    // A key without a place in the pair table shows nothing.
    EXPECT_EQ(bench.Draw(Cell(CL_KDisp_Key_Conv_P4)).text, "");
}

TEST_F(ScanKeyCells, DrainBeepExistsOnlyInMakerMode) {
    SetWord(868, 3000);
    const std::vector<uint8_t> before{At(868), At(869)};
    for (int key : {kKeyNone, kKeySpace, kKeyBack, kKeyEnter}) {
        const CellCall call = bench.Key(Cell(CL_Exp_DrainBuzzBeep), key);
        // Outside maker mode the cell gives no text and no result for any of the four keys, and
        // the word stays at 3000.
        EXPECT_EQ(call.text, "");
        EXPECT_EQ(call.result, 0);
    }
    EXPECT_EQ(Word(868), 3000);
    bench.host.maker_mode = true;
    EXPECT_EQ(bench.Draw(Cell(CL_Exp_DrainBuzzBeep)).text, "300");
    bench.Key(Cell(CL_Exp_DrainBuzzBeep), kKeySpace);
    // The cell shows a tenth of the word, and one Space adds 2 to the shown 300, so 3020 is
    // stored.
    EXPECT_EQ(Word(868), 3020);
}

TEST_F(ScanKeyCells, RotaryStatusOnTheModelImageFitsItsStep) {
    Digital(false);
    bench.SetViewType(0);
    At(106646) &= ~0x10;
    // This bit is the low half of the rotary value, with bit 4 of byte 106646 counting 2. It is
    // also the bit that turns the channel-group cells grey when set.
    At(106735) &= ~0x02;
    bench.Key(Cell(CL_MdlImgDisp_RotarySelStat), kKeySpace);  // 0 -> 1 (no digital) -> back to 0? no: up to 2
    const int value = ((At(106646) >> 4) & 1) * 2 + ((At(106735) >> 1) & 1);
    // The check only rules out 1, the value that does not fit without digital.
    EXPECT_NE(value, 1);
    // On the key sheet the step keys open the model image.
    bench.Key(Cell(CL_KDisp_RotarySelStat), kKeySpace);
    // The earlier Space on the model image's own cell asked for no window, so the list holds just
    // the request from the key sheet.
    EXPECT_EQ(bench.host.model_image_windows, std::vector<int>{CL_KDisp_RotarySelStat});
}

}  // namespace
