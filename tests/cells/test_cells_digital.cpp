// NXDN list cells and digital function cells: RX/TX pairs, encryption keys, the status lists
// by use, the ringer value, the GPS emergency report, reference and status marks, and the
// function status selections that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/ringervalue.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/cells/calllist_bench.h"
#include "tests/support/cellbenchtest.h"

using namespace cells;

namespace {

// Runs the digital cells against records and image bytes prepared in advance, then checks the
// text, the marks, the repaint flags and what was stored. Setup goes straight to records or bytes,
// so that a test can start from states the cells themselves would not produce, such as a clear set
// flag beside a value. The cell is then drawn, keyed, typed into or picked for, and the image is
// read back. Where a cell must not write, a copy of the whole image is compared before and after.
class DigitalCells : public CellBenchTest {
protected:
    cmcCellObj& Cell(int cell_id, int index = 0, const char* category = "CT_Null") {
        return bench.ParseCell(cell_id, index, category);
    }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    // Copies the image into a vector, so later cell calls cannot alter the snapshot. The two
    // pointers in the braces are taken as a range, not as two elements.
    std::vector<uint8_t> Image() {
        const uint8_t* b = bench.document.DocumentImage().Bytes();
        return {b, b + bench.document.DocumentImage().Size()};
    }
    // Stores both codes directly. Typing the receive code through its cell could move the transmit
    // code too, which would spoil the starting state.
    void Nac(int index, int rx, int tx) {
        bench.EditRecord(kKindDigNacCh, index, [&](datCh& r) {
            r.NacRx = rx;
            r.NacTx = tx;
        });
    }
    // The two flags tell a stored zero from no value: EncBit7 belongs to the key and EncBit6 to
    // the key ID. The numbers may be anything while their flag is clear.
    void Encryption(int index, int key, int key_set, int id, int id_set) {
        bench.EditRecord(kKindDigEncryption, index, [&](datCh& r) {
            r.EncKey = key;
            r.EncBit7 = key_set;
            r.EncKeyId = id;
            r.EncBit6 = id_set;
        });
    }

};

// ---- RX/TX pairs ----

TEST_F(DigitalCells, TransmitNacFollowsReceiveOnlyWhenEqual) {
    // The pair starts equal at 5 and 5, so typing 7 moves both. The comparison uses the receive
    // code from before the edit; afterwards the two would already differ.
    Nac(3, 5, 5);
    bench.Typed(Cell(CL_Digi_NacCh_RxNac, 3, "CT_DIG_NacCh"), "7");
    EXPECT_EQ(bench.Record(kKindDigNacCh, 3).NacRx, 7);
    EXPECT_EQ(bench.Record(kKindDigNacCh, 3).NacTx, 7);
    CellCall tx = bench.Draw(Cell(CL_Digi_NacCh_TxNac, 3, "CT_DIG_NacCh"));
    // Equality alone decides the display: a matching transmit code is drawn as an arrow with
    // alignment 1, a differing one as its number with alignment 0.
    EXPECT_EQ(tx.text, "<-");
    EXPECT_EQ(tx.h_align, 1);

    Nac(4, 5, 6);
    bench.Typed(Cell(CL_Digi_NacCh_RxNac, 4, "CT_DIG_NacCh"), "7");
    EXPECT_EQ(bench.Record(kKindDigNacCh, 4).NacTx, 6);
    tx = bench.Draw(Cell(CL_Digi_NacCh_TxNac, 4, "CT_DIG_NacCh"));
    EXPECT_EQ(tx.text, "6");
    EXPECT_EQ(tx.h_align, 0);

    // In-place editing of an equal pair starts from the number, not from the arrow.
    const CellCall enter = bench.Key(Cell(CL_Digi_NacCh_TxNac, 3, "CT_DIG_NacCh"), kKeyEnter);
    // Result 2 is what a call returns when in-place editing starts. The text and the alignment
    // must then be those of a number, or the user would be editing the arrow.
    EXPECT_EQ(enter.result, 2);
    EXPECT_EQ(enter.text, "7");
    EXPECT_EQ(enter.h_align, 0);
}

// ---- Encryption keys ----

TEST_F(DigitalCells, NewEncryptionEntryShowsNothingUntilAValueIsCommitted) {
    // All values and flags are zero. Both cells stay blank because of the clear flags; a zero with
    // its flag set would count as a value.
    Encryption(5, 0, 0, 0, 0);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Encryption_Key, 5, "CT_DIG_Encryption")).text, "");
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Encryption_KeyId, 5, "CT_DIG_Encryption")).text, "");

    bench.Typed(Cell(CL_Digi_Encryption_Key, 5, "CT_DIG_Encryption"), "1234");
    datCh r = bench.Record(kKindDigEncryption, 5);
    EXPECT_EQ(r.EncKey, 1234);
    // Committing the key sets its own flag and leaves that of the ID clear, so each half becomes
    // set only by its own entry.
    EXPECT_EQ(r.EncBit7, 1);
    EXPECT_EQ(r.EncBit6, 0);

    bench.Typed(Cell(CL_Digi_Encryption_KeyId, 5, "CT_DIG_Encryption"), "12");
    r = bench.Record(kKindDigEncryption, 5);
    EXPECT_EQ(r.EncKeyId, 12);
    EXPECT_EQ(r.EncBit6, 1);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Encryption_KeyId, 5, "CT_DIG_Encryption")).text, "12");
}

TEST_F(DigitalCells, ASetKeyNeverReachesTheDisplayText) {
    // The key has four digits but the mask has five stars, so the length of the key does not show
    // either.
    Encryption(2, 4321, 1, 3, 1);
    cmcCellObj& key = Cell(CL_Digi_Encryption_Key, 2, "CT_DIG_Encryption");
    EXPECT_EQ(bench.Draw(key).text, "*****");
    // Off the canvas (print, evaluation) too.
    auto capsule = bench.MakeCapsule(key, false);
    // This run has no grid, and the mask still has to replace the number.
    EXPECT_EQ(bench.Run(*capsule, 0).text, "*****");
    // In-place editing starts empty; a typed digit starts with that digit alone.
    CellCall enter = bench.Key(key, kKeyEnter);
    EXPECT_EQ(enter.result, 2);
    EXPECT_EQ(enter.text, "");
    // The typed 9 replaces the whole content. Appending it to the current value would put the key
    // into the edit text.
    CellCall digit = bench.Key(key, '9');
    EXPECT_EQ(digit.result, 2);
    EXPECT_EQ(digit.text, "9");
    // A step changes the key and still shows the mask.
    EXPECT_EQ(bench.Key(key, kKeySpace).text, "*****");
    // The step works on the stored number, 4321 + 1 = 4322, although neither is shown.
    EXPECT_EQ(bench.Record(kKindDigEncryption, 2).EncKey, 4322);
    // The search is for 432 because it begins both the key before the step and the key after it.
    for (const CellCall& c : {enter, digit}) EXPECT_EQ(c.text.find("432"), std::string::npos);
}

TEST_F(DigitalCells, EncryptionMarks) {
    // The option is cleared first, since it turns off the missing-key mark and the key ID itself,
    // which the checks below rely on.
    SetBit(121452, 0, false);
    // A key ID without a key marks the key cell; the next case is its mirror image, where only the
    // ID cell is marked.
    Encryption(0, 0, 0, 7, 1);  // key unset, ID set
    EXPECT_TRUE(bench.Draw(Cell(CL_Digi_Encryption_Key, 0, "CT_DIG_Encryption")).error);
    Encryption(1, 100, 1, 0, 0);  // key set, ID unset
    EXPECT_FALSE(bench.Draw(Cell(CL_Digi_Encryption_Key, 1, "CT_DIG_Encryption")).error);
    EXPECT_TRUE(bench.Draw(Cell(CL_Digi_Encryption_KeyId, 1, "CT_DIG_Encryption")).error);

    // Two entries with the same key ID: only the later one is marked.
    Encryption(2, 200, 1, 9, 1);
    // Entries 2 and 6 now share ID 9. The search looks only at entries before the one drawn, so
    // entry 2 finds nothing and entry 6 finds entry 2.
    Encryption(6, 300, 1, 9, 1);
    EXPECT_FALSE(bench.Draw(Cell(CL_Digi_Encryption_KeyId, 2, "CT_DIG_Encryption")).error);
    EXPECT_TRUE(bench.Draw(Cell(CL_Digi_Encryption_KeyId, 6, "CT_DIG_Encryption")).error);
    // An earlier entry whose ID flag is clear does not count.
    Encryption(2, 200, 1, 9, 0);
    EXPECT_FALSE(bench.Draw(Cell(CL_Digi_Encryption_KeyId, 6, "CT_DIG_Encryption")).error);

    // Every key-ID call asks for the whole sheet to be repainted.
    const CellCall step = bench.Key(Cell(CL_Digi_Encryption_KeyId, 6, "CT_DIG_Encryption"), kKeySpace);
    // Stops the test before back() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(step.hook_flags.empty());
    EXPECT_NE(step.hook_flags.back() & RefreshAll, 0);

    // With the low-level compatibility option the key ID does not apply and the key is not
    // marked for a missing key.
    SetBit(121452, 0, true);
    // The snapshot is taken after the option bit is set, so the comparison below concerns only the
    // drawing and the key on the disabled cell.
    const std::vector<uint8_t> before = Image();
    const CellCall id = bench.Draw(Cell(CL_Digi_Encryption_KeyId, 6, "CT_DIG_Encryption"));
    EXPECT_EQ(id.text, "---");
    EXPECT_EQ(id.font_color, clSilver);
    bench.Key(Cell(CL_Digi_Encryption_KeyId, 6, "CT_DIG_Encryption"), kKeySpace);
    EXPECT_EQ(Image(), before);
    // Entry 0 still has an ID and no key, the state that was marked at the start of this test.
    // Only the option bit explains the change.
    EXPECT_FALSE(bench.Draw(Cell(CL_Digi_Encryption_Key, 0, "CT_DIG_Encryption")).error);
}

// ---- Status lists ----

TEST_F(DigitalCells, StatusTextsByUseEditTheNthUsableStatus) {
    // Transmit statuses (use 0) are those with DsTx set; receive ones (use 3) those without DsRx.
    for (int i = 0; i < 100; ++i)
        bench.EditRecord(kKindDigStatus, i, [&](datCh& r) {
            // Every one of the 100 statuses gets both switches, so the expected positions do not
            // depend on defaults. Transmit finds 4, 9 and 20; receive finds 50 and up.
            r.DsTx = (i == 4 || i == 9 || i == 20) ? 1 : 0;
            r.DsRx = (i < 50) ? 1 : 0;
        });
    // Positions in these lists count from 1, so index 0 matches no status and shows an empty text.
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Msg_Status_Text_List_StatusDigit, 0, "CT_DIG_Status")).text, "");
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Msg_Status_Text_List_StatusDigit_Rx, 0, "CT_DIG_Status")).text, "");

    // FindDigStatus gives a number counted from 1, here 10 for the second transmit status, so 1 is
    // taken off to get the record index 9.
    const int second_tx = FindDigStatus(2, 0) - 1;
    EXPECT_EQ(second_tx, 9);
    bench.Typed(Cell(CL_Digi_Msg_Status_Text_List_StatusDigit, 2, "CT_DIG_Status"), "TXTWO");
    const RecordText tx = bench.Record(kKindDigStatus, second_tx).Text2;
    // The transmit list edits Text2 while the receive list below edits Name. Both are padded with
    // blanks to eight characters, so five letters are followed by three blanks.
    EXPECT_EQ(std::string(tx.begin(), tx.end()), "TXTWO   ");

    const int first_rx = FindDigStatus(1, 3) - 1;
    EXPECT_EQ(first_rx, 50);
    bench.Typed(Cell(CL_Digi_Msg_Status_Text_List_StatusDigit_Rx, 1, "CT_DIG_Status"), "RXONE");
    const RecordText rx = bench.Record(kKindDigStatus, first_rx).Name;
    EXPECT_EQ(std::string(rx.begin(), rx.end()), "RXONE   ");

    // Past the usable statuses: nothing shown, nothing edited.
    const std::vector<uint8_t> before = Image();
    // Only three statuses have DsTx set, so position 4 has no record behind it. Typing there must
    // not fall back on some other status.
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Msg_Status_Text_List_StatusDigit, 4, "CT_DIG_Status")).text, "");
    bench.Typed(Cell(CL_Digi_Msg_Status_Text_List_StatusDigit, 4, "CT_DIG_Status"), "LOST");
    EXPECT_EQ(Image(), before);
}

TEST_F(DigitalCells, StatusCellsFollowTheReceiveAndTransmitSwitches) {
    // With DsRx at 1 and DsTx at 0, status 7 may neither be sent nor use the receive options, so
    // the cells below show dashes.
    bench.EditRecord(kKindDigStatus, 7, [](datCh& r) {
        r.DsRx = 1;
        r.DsTx = 0;
    });
    const std::vector<uint8_t> before = Image();
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Msg_Status_DecExo, 7, "CT_DIG_Status")).text, "----");
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Msg_Status_AUD, 7, "CT_DIG_Status")).text, "---");
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Msg_Status_Selection, 7, "CT_DIG_Status")).text, "---");
    // Dashes alone would not prove the cells are locked; the keys show that a step writes nothing
    // either.
    bench.Key(Cell(CL_Digi_Msg_Status_AUX, 7, "CT_DIG_Status"), kKeySpace);
    bench.Key(Cell(CL_Digi_Msg_Status_DecExo, 7, "CT_DIG_Status"), kKeySpace);
    EXPECT_EQ(Image(), before);

    // The switches are now turned the other way through their own cells, after which the same
    // status accepts a selection and an AUD value.
    bench.Pick(Cell(CL_Digi_Msg_Status_RX, 7, "CT_DIG_Status"), Option(0));
    bench.Pick(Cell(CL_Digi_Msg_Status_TX, 7, "CT_DIG_Status"), Option(1));
    EXPECT_NE(bench.Draw(Cell(CL_Digi_Msg_Status_Selection, 7, "CT_DIG_Status")).text, "---");
    bench.Pick(Cell(CL_Digi_Msg_Status_AUD, 7, "CT_DIG_Status"), Option(2));
    EXPECT_EQ(bench.Record(kKindDigStatus, 7).DsAud, 2);
}

// ---- Ringer value ----

TEST(RingerValue, DecodeAndEncode) {
    // The parts are the range bit, the nibble and the program. Nibble 14 selects a program and
    // gives 200 + program, any other nibble gives itself, and the range bit adds 100: {1, 14, 7}
    // is 200 + 7 + 100 = 307.
    struct Case {
        RingerParts parts;
        int value;
    };
    for (const Case& c : {Case{{1, 5, 0}, 105}, Case{{0, 5, 0}, 5}, Case{{0, 14, 7}, 207}, Case{{1, 14, 7}, 307}}) {
        EXPECT_EQ(RingerValueOf(c.parts), c.value);
    }
    // The second number is the program already stored. A value below 200 names no program, so 103
    // splits into range bit 1 and nibble 3 and passes the 77 through; 305 carries its own program
    // 5 and ignores it.
    struct Pick {
        int value;
        int kept;
        RingerParts parts;
    };
    for (const Pick& p : {Pick{305, 77, {1, 14, 5}}, Pick{205, 77, {0, 14, 5}}, Pick{103, 77, {1, 3, 77}},
                          Pick{15, 9, {0, 15, 9}}}) {
        const RingerParts got = RingerPartsOf(p.value, p.kept);
        EXPECT_EQ(got.range_bit, p.parts.range_bit) << p.value;
        EXPECT_EQ(got.nibble, p.parts.nibble) << p.value;
        EXPECT_EQ(got.program, p.parts.program) << p.value;
    }
}

TEST_F(DigitalCells, RingerCellsWriteTheirThreePlaces) {
    // The value is spread over bit 2 of 121168, the low nibble of 121171 and the whole of 121172.
    // The high nibble A is planted to show that it is left alone.
    At(121168) = 0x00;
    At(121171) = 0xA0;
    At(121172) = 42;
    // 305 splits into range bit 1, nibble 14 and program 5, which gives 0x04, 0xAE and 5.
    bench.Pick(Cell(CL_Digi_CallAlert_Ringer), Option(305));
    EXPECT_EQ(At(121168), 0x04);
    EXPECT_EQ(At(121171), 0xAE);  // high nibble kept
    EXPECT_EQ(At(121172), 5);
    bench.Pick(Cell(CL_Digi_CallAlert_Ringer), Option(103));
    EXPECT_EQ(At(121168), 0x04);
    EXPECT_EQ(At(121171), 0xA3);
    EXPECT_EQ(At(121172), 5);  // a beep keeps the program byte
    // 14 lies below 100, so the range bit left by the picks before it must be cleared again.
    bench.Pick(Cell(CL_Digi_CallAlert_Ringer), Option(14));
    EXPECT_EQ(At(121168), 0x00);

    // A program the list does not hold shows "error" and is not rewritten by drawing.
    At(121164) = 0x00;
    // Nibble 14 makes the program byte count. By the sum alone, 200 + 150 is 350, also the value
    // of program 50 with the range bit set, yet the cell has to report an error and not show that
    // ringer.
    At(121165) = 0x0E;
    At(121166) = 150;
    const std::vector<uint8_t> before = Image();
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_SDM_Setting_Ringer)).text, "error");
    EXPECT_EQ(Image(), before);
    At(121166) = 7;
    EXPECT_NE(bench.Draw(Cell(CL_Digi_SDM_Setting_Ringer)).text, "error");
}

// ---- GPS on emergency ----

TEST_F(DigitalCells, EmergencyReportSwitchesItsFourDependentReports) {
    At(116394) = 0xFF;
    At(116425) = 0xFF;
    // The switch itself is bit 3 of 116394. Its dependents are bits 2 and 1 of that byte and bits
    // 1 and 0 of 116425, so switching off turns 0xFF into 0xF1 and 0xFC, with all other bits kept.
    bench.Pick(Cell(CL_Digi_Gps_Send_Emer), Option(0));
    EXPECT_EQ(At(116394), 0xF1);
    EXPECT_EQ(At(116425), 0xFC);
    bench.Pick(Cell(CL_Digi_Gps_Send_Emer), Option(1));
    EXPECT_EQ(At(116394), 0xFF);
    EXPECT_EQ(At(116425), 0xFF);
    // An inconsistent image is brought in line when the cell is drawn.
    At(116394) = 0x08;
    At(116425) = 0x00;
    // Drawing this cell can write to the image: with only bit 3 set, 0x08 becomes 0x0E and 0x00
    // becomes 0x03. A caller cannot treat a repaint of it as read-only.
    bench.Draw(Cell(CL_Digi_Gps_Send_Emer));
    EXPECT_EQ(At(116394), 0x0E);
    EXPECT_EQ(At(116425), 0x03);
}

// ---- References and status numbers ----

TEST_F(DigitalCells, CallListReferenceMarks) {
    // Entry 1 is a talk group, entry 2 has its conventional ID off, entry 3 its single-site ID.
    MakeCallList(bench.document.document, {{.individual = true},
                                           {},
                                           {.individual = true, .conv_off = true},
                                           {.individual = true, .single_off = true}});
    struct Case {
        int cell_id;
        int offset;
        int entry;
        bool marked;
    };
    // Each reference needs an existing individual entry whose ID is on for its own kind of system.
    // Entry 2 is therefore marked for the conventional cells but not for the VEXA ones, and entry
    // 3 the other way round. Entries 4, 9 and 32767 lie past the end of the four-entry list.
    const Case cases[] = {
        {CL_Digi_Status_Set_PowerStatID, 121142, 0, false},      {CL_Digi_Status_Set_PowerStatID, 121142, 1, true},
        {CL_Digi_Status_Set_PowerStatID, 121142, 2, true},       {CL_Digi_Status_Set_PowerStatID, 121142, 3, false},
        {CL_Digi_Status_Set_PowerStatID, 121142, 4, true},       {CL_Digi_Status_Set_PowerStatID, 121142, 32767, true},
        {CL_Digi_Status_Set_VEXA_PowerStatID, 121482, 2, false}, {CL_Digi_Status_Set_VEXA_PowerStatID, 121482, 3, true},
        {CL_Digi_Gps_GPS_Send_ID, 116410, 2, true},              {CL_Digi_GPS_VEXA_GPS_Send_ID, 121484, 0, false},
        {CL_Digi_GPS_VEXA_GPS_Send_ID, 121484, 9, true},
    };
    for (const Case& c : cases) {
        // The reference is planted as a two-byte number, high byte first, which allows entry
        // numbers that could not be picked from this short list.
        SetBe16(c.offset, c.entry);
        EXPECT_EQ(bench.Draw(Cell(c.cell_id)).error, c.marked) << CellIdName(c.cell_id) << " entry " << c.entry;
    }
    // A typed entry number is stored zero-based.
    bench.Typed(Cell(CL_Digi_Status_Set_PowerStatID), "3");
    EXPECT_EQ(Be16(121142), 2);
}

TEST_F(DigitalCells, StatusNumberMarkedWhenTheStatusMayNotServeTheUse) {
    // Entries 4 and 5 are numbered 5 and 6 in the status bytes, which count from 1. The call-list
    // references in the previous test count from 0.
    bench.EditRecord(kKindDigStatus, 4, [](datCh& r) { r.DsTx = 0; });
    bench.EditRecord(kKindDigStatus, 5, [](datCh& r) {
        r.DsTx = 1;
        r.DsRx = 0;
    });
    At(121139) = 5;  // status 5 = entry 4, not a transmit status
    EXPECT_TRUE(bench.Draw(Cell(CL_Digi_Status_Set_PowerONStat)).error);
    At(121139) = 6;
    EXPECT_FALSE(bench.Draw(Cell(CL_Digi_Status_Set_PowerONStat)).error);
    // The same entry loses its suitability for the GPS status as soon as DsRx is set, although it
    // is still a transmit status.
    bench.EditRecord(kKindDigStatus, 5, [](datCh& r) { r.DsRx = 1; });
    At(121141) = 6;  // a receive-enabled status cannot serve the GPS status
    EXPECT_TRUE(bench.Draw(Cell(CL_Digi_Status_Set_GpsStatus)).error);
    // Zero means that no status is chosen, so there is nothing to check and no mark.
    At(121141) = 0;
    EXPECT_FALSE(bench.Draw(Cell(CL_Digi_Status_Set_GpsStatus)).error);
}

// ---- Image fields ----

TEST_F(DigitalCells, LogSwitchesAreGreyWithoutTheCallLogButStayEditable) {
    // Each tuple holds the cell, its image byte and the bit of its switch. The bit differs between
    // cells, 4 for two of them and 5 for the call alert.
    for (const auto& [id, offset, bit] : {std::tuple{CL_Digi_Status_Set_Log, 121138, 4},
                                          std::tuple{CL_Digi_SDM_Setting_Log, 121164, 4},
                                          std::tuple{CL_Digi_CallAlert_Log, 121168, 5}}) {
        SetBit(116408, 7, false);
        EXPECT_EQ(bench.Draw(Cell(id)).font_color, clSilver) << CellIdName(id);
        // The bit is read just before the step and compared just after, so the test works from
        // either starting value.
        const bool was = BitOf(offset, bit);
        bench.Key(Cell(id), kKeySpace);
        EXPECT_NE(BitOf(offset, bit), was) << CellIdName(id);
        SetBit(116408, 7, true);
        EXPECT_NE(bench.Draw(Cell(id)).font_color, clSilver) << CellIdName(id);
    }
}

TEST_F(DigitalCells, FixedIdRanges) {
    // 70000 does not fit in sixteen bits. It must be limited before it is stored, giving 65519;
    // cutting it to sixteen bits would leave 4464.
    bench.Typed(Cell(CL_Digi_Stun_FixedID), "70000");
    EXPECT_EQ(Be16(116366), 65519);
    bench.Typed(Cell(CL_Digi_Kill_FixedID), "0");
    EXPECT_EQ(Be16(116362), 1);
    // The VEXA IDs have their own upper limit of 2000, so 5000 is cut while 1999 passes unchanged.
    bench.Typed(Cell(CL_Digi_Stun_VEXA_FixedID), "5000");
    EXPECT_EQ(Be16(116368), 2000);
    bench.Typed(Cell(CL_Digi_Kill_VEXA_FixedID), "1999");
    EXPECT_EQ(Be16(116364), 1999);
}

TEST_F(DigitalCells, FunctionStatusSelectionsChangeNothing) {
    const std::vector<uint8_t> before = Image();
    for (int id : {CL_Digi_Stun_Status, CL_Digi_Revive_Status, CL_Digi_Kill_Status, CL_Digi_Ambience_Status}) {
        const CellCall drawn = bench.Draw(Cell(id));
        EXPECT_EQ(drawn.text, "----") << CellIdName(id);
        EXPECT_EQ(drawn.font_color, clSilver) << CellIdName(id);
        // The casts give all elements one type, which the braced list needs because key constants
        // and a character are mixed. Result 0 means that no call started an edit.
        for (int key : {int(kKeySpace), int(kKeyBack), int(kKeyEnter), int('4')})
            EXPECT_EQ(bench.Key(Cell(id), key).result, 0) << CellIdName(id);
        // Text and a pick are also delivered directly, so a value that arrives without an edit or
        // a chooser having been opened is ignored as well.
        bench.Typed(Cell(id), "4");
        bench.Pick(Cell(id), Option(4));
        EXPECT_TRUE(bench.port.requests.empty()) << CellIdName(id);
    }
    EXPECT_EQ(Image(), before);
}

TEST_F(DigitalCells, CallAlertAuxKeepsItsActionOnlyWithAnOutput) {
    At(121169) = 2;
    At(121170) = 0x82;
    // Picking 0 resets both places: 121169 goes from 2 to 0, and 121170 loses its 0x02 while bit 7
    // stays.
    bench.Pick(Cell(CL_Digi_CallAlert_Aux), Option(0));
    EXPECT_EQ(At(121169), 0);
    EXPECT_EQ(At(121170), 0x80);
}

}  // namespace

namespace {

// The choosers these cells open are built from keys formed at run time, which the data check
// cannot see: every one of them is shipped.
TEST_F(DigitalCells, EveryChooserOpenedIsShipped) {
    const int ids[] = {CL_Digi_Status_Set_PowerStatID, CL_Digi_Status_Set_VEXA_PowerStatID, CL_Digi_Gps_GPS_Send_ID,
                       CL_Digi_GPS_VEXA_GPS_Send_ID,   CL_Digi_Status_Set_PowerONStat,      CL_Digi_Status_Set_GpsStatus,
                       CL_Digi_Status_Set_Send_Status_Num, CL_Digi_Status_Set_Bell,         CL_Digi_CallAlert_Aux,
                       CL_Digi_CallAlert_Ringer,       CL_Digi_Stun_Mode,                   CL_Digi_RMONI_Mode,
                       CL_Digi_Gps_Sentence,           CL_Digi_Gps_Send_Emer};
    for (int id : ids) {
        const CellCall call = bench.Key(Cell(id), kKeyEnter);
        // Exactly one request must come back before it is indexed. The assertion leaves the whole
        // test, so cells later in the list are not reached after such a failure.
        ASSERT_EQ(call.port_requests.size(), 1u) << CellIdName(id);
        const std::string key = call.port_requests[0].sheet_key;
        // The chooser's cell list is stored under the sheet key plus _Cells. TryLookup returns an
        // optional, so a missing key is reported by name and the loop goes on.
        EXPECT_TRUE(bench.Texts().TryLookup(key + "_Cells", 0).has_value()) << key;
    }
    // Checked outside the loop because this cell belongs to a record and needs an index and a
    // category, which the loop does not pass.
    const CellCall rotary = bench.Key(Cell(CL_Digi_RotaryStatus_StatusNumber, 0, "CT_DIG_RotaryStatus"), kKeyEnter);
    ASSERT_EQ(rotary.port_requests.size(), 1u);
    EXPECT_TRUE(bench.Texts().TryLookup(rotary.port_requests[0].sheet_key + "_Cells", 0).has_value());
}

}  // namespace
