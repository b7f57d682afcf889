// The analog signalling tables: DTMF, scan lists, continuous tones, 5-tone and 2-tone codes,
// user tones, MSK tables and DTMF decode entries.
#include "image/imagebits.h"
#include "image/imageplaces.h"
#include "tests/image/recordtest.h"

namespace {

class SignallingTest : public RecordTest {};

// The 68-byte record that RX code i and 2-tone code i have in common; each kind writes its own
// bits in it.
int Shared(int i) {
    return 109112 + 68 * i;
}

}  // namespace

TEST_F(SignallingTest, DtmfScanAndToneLayouts) {
    // These are the last entries of three tables that lie back to back: 107678 + 40 * 4 = 107838,
    // and 107838 + 17 * 18 = 108144. A stride too large would leave the table.
    const int d = 108144 + 21 * 7;
    const int s = 107838 + 18 * 16;
    const int t = 107678 + 4 * 39;
    RunLayoutCases({
        {"DTMF entry 7",
         kKindDtmf,
         7,
         [](datCh& r) {
             r.Text = Text("CALL");
             r.Digits[0] = 0x12;
             r.Digits[11] = 0xEF;
             r.DigitCount = 24;
         },
         {{d, 'C'}, {d + 8, 0x12}, {d + 19, 0xEF}, {d + 20, 24}}},
        {"scan list 16: spread values at their largest",
         kKindScan,
         16,
         [](datCh& r) {
             r.Prio2On = 1;
             r.ScanPwrSave = 1;
             r.ScanMode = 15;
             r.DispText = 7;
             r.TxAction = 1;
             r.CancelCh = 31;
             r.TalkBack = 1;
             r.TxChType = 15;
             r.Prio1Type = 0;
             r.Prio2Type = 15;
             r.TxCh = 0xFFFF;
             r.Prio1Ch = 0x0102;
             r.Prio2Ch = 1;
         },
         {{s + 8, 0x9F},
          {s + 9, 0xDE},
          {s + 10, 0xF0},
          {s + 11, 0xFF},
          {s + 12, 0xFF},
          {s + 14, 1},
          {s + 17, 1}}},
        {"scan list 0: display text bit 2 and cancel bit 4 only",
         kKindScan,
         0,
         [](datCh& r) {
             r.DispText = 4;
             r.CancelCh = 16;
         },
         {{107838 + 9, 0x0A}, {107838 + 11, 0x00}}},
        {"continuous tone 39",
         kKindCTone,
         39,
         [](datCh& r) {
             // A switched-on CTCSS tone leaves byte 0 at 0x00, so On has no set bit of its own.
             // The DCS side gives 0x61 0xFF: bit 0 of the first byte is bit 8 of code 0x1FF, and
             // the two other bits are Dcs and DcsInv.
             r.RxTone.On = 1;
             r.RxTone.CtcssNo = 50;
             r.TxTone.On = 1;
             r.TxTone.Dcs = 1;
             r.TxTone.DcsInv = 1;
             r.TxTone.DcsCode = 0x1FF;
             r.CToneSel = 1;
         },
         {{t, 0x00}, {t + 1, 50}, {t + 2, 0x61}, {t + 3, 0xFF}, {106723 + 4, 0x01}}},
        {"user tone 14",
         kKindUserTone,
         14,
         [](datCh& r) {
             r.UToneEncode = 0xFFFF;
             r.UToneDecLow = 0x0102;
             r.UToneDecHigh = 0x0304;
         },
         {{106976 + 28, 0xFF}, {107006 + 56, 1}, {107006 + 57, 2}, {107006 + 58, 3}, {107006 + 59, 4}}},
    });
}

TEST_F(SignallingTest, FiveToneCodeLayouts) {
    const int u = Shared(7);
    const int a = 71628 + 16 * 31;
    const int b = 108312 + 25 * 31;
    RunLayoutCases({
        {"RX code 7",
         kKindRxCode,
         7,
         [](datCh& r) {
             // The twelve code bytes are split: the first four are at offset 4, the other eight at
             // offset 60 up to the end of the record. Index 4 (0x14) is found at 60 and index 11
             // (0x1B) at 67.
             for (int k = 0; k < 12; ++k) r.FiveToneCode[k] = static_cast<uint8_t>(0x10 + k);
             r.Text = Text("RXTEXT");
             r.StatusDigit8 = 0x99;
             r.StatusDigit16 = {1, 2, 3, 4};
             r.Aud = 3;
             r.IdDec = 1;
             r.EmerCancel = 1;
             r.Aux2 = 3;
             r.Exo = 1;
             r.AutoTx = 0;
             r.Stun = 1;  // value bit 0 sits in image bit 2
             r.Bell = 2;
             r.Scan = 1;  // value bit 0 sits in image bit 7
             r.Sfunc = 1;
             r.Beep = 305;
             r.Aux = 0x42;
             r.Abc = 0x8000;
         },
         {{u + 4, 0x10},
          {u + 7, 0x13},
          {u + 60, 0x14},
          {u + 67, 0x1B},
          {u + 24, 'R'},
          {u + 40, 0x99},
          {u + 41, 0xC0},
          {u + 42, 0x40},
          {u + 43, 0x80},
          {u + 45, 0x0C},
          {u + 46, 0x86},
          {u + 47, 0xB0},
          {u + 48, 0xE8},
          {u + 49, 0x42},
          {u + 51, 5},
          {u + 52, 1},
          {u + 55, 4},
          {u + 58, 0x80}}},
        {"RX code 1 stun bits 1..3", kKindRxCode, 1, [](datCh& r) { r.Stun = 14; }, {{Shared(1) + 46, 0x38}}},
        {"TX code 31",
         kKindTxCode,
         31,
         [](datCh& r) {
             // Head and code fill the first 12 of 16 bytes. Bytes 12 to 15 of a record in this
             // table are where a 2-tone code keeps its two frequencies.
             r.TxCodeHead = {0xA1, 0xA2, 0xA3, 0xA4};
             r.TxCode = {1, 2, 3, 4, 5, 6, 7, 8};
             r.Name = Text("TXNAME");
             r.Update = 1;
             r.AbcDec = 1;
             r.AbcAud = 0;
             r.TxSel = 0;
             // Update is 1 here and the low byte still reads 0xFE, so it is not merged into this
             // word as it is in the call list's 5-tone record.
             r.InputDigit = 0x12FE;
         },
         {{a, 0xA1},
          {a + 3, 0xA4},
          {a + 4, 1},
          {a + 11, 8},
          {b + 8, 'T'},
          {b + 16, 0xFF},
          {b + 18, 0xB0},
          {b + 19, 0x12},
          {b + 20, 0xFE}}},
        {"TX code 0 selected, no name", kKindTxCode, 0, [](datCh& r) { r.TxSel = 1; }, {{108312 + 18, 0x00}}},
    });
}

TEST_F(SignallingTest, TwoToneCodeTakesItsDecodeWindowsFromTheCallListEntry) {
    doc.SetOption(6, true);
    // Call-list entry 3 in slot 3 with tone frequencies 1000 and 2000.
    imgbits::SetBE16(doc.document, places::kCallListSlots + 6, 3);
    datCh entry(&doc.document);
    entry.Decode(kKindCallList, 3);
    entry.TwoToneFreq1 = 1000;
    entry.TwoToneFreq2 = 2000;
    // Must come before the code is stored: the code holds only the entry number, and its store
    // looks the frequencies up in the stored call list.
    entry.Store();

    rec.Decode(kKindTwoToneCode, 2);
    rec.TwoToneCodeNo = 3;
    rec.CodeTypeSet = 1;
    rec.Text = Text("CODE TXT");
    rec.Name = Text("OLD NAME");
    rec.StoreAndReload();
    EXPECT_EQ(Word(107224 + 4), 3);
    // Each window is the frequency plus and minus 2 percent: 1000 gives 980 to 1020 and 2000 gives
    // 1960 to 2040. Record 2 starts 16 bytes into this table.
    EXPECT_EQ(Word(107090 + 16), 980);
    EXPECT_EQ(Word(107090 + 18), 1020);
    EXPECT_EQ(Word(107094 + 16), 1960);
    EXPECT_EQ(Word(107094 + 18), 2040);
    EXPECT_EQ(Word(71612 + 32 + 12), 1000);
    EXPECT_EQ(Word(71612 + 32 + 14), 2000);
    const int n = 108287 + 25 * 2;
    EXPECT_EQ(Byte(n + 17), 0x11);
    EXPECT_EQ(Byte(n + 18) & 0x20, 0x20);
    // Storing replaces the name by the text, so OLD NAME is gone from the record and from both
    // places in the image.
    EXPECT_EQ(rec.Name, Text("CODE TXT"));
    EXPECT_EQ(Byte(n), 'C');
    EXPECT_EQ(Byte(Shared(2) + 16), 'C');
    EXPECT_EQ(rec.CodeTypeSet, 1);

    rec.CodeTypeSet = 0;
    rec.StoreAndReload();
    EXPECT_EQ(Byte(n + 17), 0x1F);
    EXPECT_EQ(rec.CodeTypeSet, 0);
}

TEST_F(SignallingTest, TwoToneCodeNamingNoEntryGetsZeroWindows) {
    Bytes(107090 + 8, {1, 2, 3, 4, 5, 6, 7, 8});
    rec.Decode(kKindTwoToneCode, 1);
    // Call-list entries end at 499, so 600 names none. This is not treated as damage: the windows
    // become 0 and no message appears.
    rec.TwoToneCodeNo = 600;
    rec.Store();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Byte(107090 + 8 + k), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SignallingTest, TwoToneCodeSharedRecordLayout) {
    const int u = Shared(10);
    RunLayoutCases({
        {"2-tone code 10",
         kKindTwoToneCode,
         10,
         [](datCh& r) {
             r.GroupCall = 0x55;
             r.Text = Text("T");
             r.Name = r.Text;
             r.Scan = 1;
             r.Sfunc = 1;
             // 14 takes the high nibble of byte 45 and 1 goes to byte 50. Aux2 shares byte 45 with
             // its value 2, giving 0xE2.
             r.Beep = 301;  // type 14, number 1, flagged
             r.Exo = 1;
             r.AutoTx = 1;
             r.Stun = 15;
             r.Bell = 3;
             r.Aux = 9;
             r.Aux2 = 2;
             r.Ans = 1;
         },
         {{u, 0x55},
          {u + 8, 'T'},
          {u + 16, 'T'},
          {u + 41, 0x1C},
          {u + 42, 0xBF},
          {u + 43, 0x30},
          {u + 44, 9},
          {u + 45, 0xE2},
          {u + 50, 1},
          {u + 56, 0xFF},
          {u + 57, 0xFF}}},
    });
}

// The two kinds keep separate bits in the same bytes. In the layout cases above, byte 41 holds
// 0xC0 for an RX code and 0x1C for a 2-tone code, byte 42 0x40 and 0xBF, byte 43 0x80 and 0x30,
// byte 45 0x0C and 0xE2. No pair overlaps, so a store must merge its bits instead of writing whole
// bytes.
TEST_F(SignallingTest, RxCodeAndTwoToneCodeShareTheirRecordWithoutDisturbingEachOther) {
    doc.document.Fill(0);
    datCh rx(&doc.document), two(&doc.document);
    rx.Decode(kKindRxCode, 4);
    rx.Aud = 2;
    rx.IdDec = 1;
    rx.EmerCancel = 1;
    rx.Aux2 = 1;
    rx.Beep = 9;
    rx.Store();
    two.Decode(kKindTwoToneCode, 4);
    two.Scan = 3;
    two.Stun = 15;
    two.Aux2 = 3;
    two.Beep = 112;
    two.StoreAndReload();
    datCh again(&doc.document);
    again.Decode(kKindRxCode, 4);
    EXPECT_EQ(again.Aud, 2);
    EXPECT_EQ(again.IdDec, 1);
    EXPECT_EQ(again.EmerCancel, 1);
    EXPECT_EQ(again.Aux2, 1);
    EXPECT_EQ(again.Beep, 9);
    EXPECT_EQ(two.Scan, 3);
    EXPECT_EQ(two.Stun, 15);
    EXPECT_EQ(two.Aux2, 3);
    EXPECT_EQ(two.Beep, 112);
}

TEST_F(SignallingTest, HundredsFlagValues) {
    struct Case {
        int value, flag, stored, back;
    };
    // The hundred becomes a flag and the rest is cut to four bits. 103 is flag 1 and 3; 17 keeps
    // only 17 & 15 = 1; 200 gives neither flag nor value and reads back as 0.
    const Case cases[] = {{103, 1, 3, 103}, {17, 0, 1, 1}, {0, 0, 0, 0}, {115, 1, 15, 115}, {200, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        doc.document.Fill(0);
        rec.Decode(kKindMskMsgStatus, 20);
        rec.StBeep = c.value;
        rec.StoreAndReload();
        // Flag and value share one byte here: 103 gives 0x13. In the two kinds below the flag is
        // bit 2 of one byte and the value the high nibble of another, so 103 gives 0x04 and 0x30.
        EXPECT_EQ(Byte(110913 + 240 + 8), c.flag << 4 | c.stored);
        EXPECT_EQ(rec.StBeep, c.back);

        rec.Decode(kKindMskIdGroup, 7);
        rec.MskAlert = c.value;
        rec.StoreAndReload();
        EXPECT_EQ(Byte(110153 + 378 + 35), c.flag << 2);
        EXPECT_EQ(Byte(110153 + 378 + 39), c.stored << 4);
        EXPECT_EQ(rec.MskAlert, c.back);

        rec.Decode(kKindDtmfRx, 9);
        rec.Beep = c.value;
        rec.StoreAndReload();
        EXPECT_EQ(Byte(115696 + 594 + 45), c.flag << 2);
        EXPECT_EQ(Byte(115696 + 594 + 49), c.stored << 4);
        EXPECT_EQ(rec.Beep, c.back);
    }
}

TEST_F(SignallingTest, MskTableLayouts) {
    const int g = 110153 + 54 * 7;
    RunLayoutCases({
        {"ID group 7",
         kKindMskIdGroup,
         7,
         [](datCh& r) {
             r.MskAdr = 0xBEEF;
             r.Name = Text("GROUP");
             r.MskSFunc = 1;
             // Bell 3 accounts for two of the three bits in 0x07. The third says that the name is
             // not blank; with eight spaces and no bell the byte is 0x00.
             r.MskBell = 3;
         },
         {{g, 0xBE}, {g + 1, 0xEF}, {g + 18, 'G'}, {g + 35, 0x08}, {g + 36, 0x07}}},
        {"ID group 0 with a blank name",
         kKindMskIdGroup,
         0,
         [](datCh& r) { r.Name = Text("        "); },
         {{110153 + 36, 0x00}}},
        {"status 0",
         kKindMskMsgStatus,
         0,
         [](datCh& r) {
             r.Name = Text("ST");
             r.StBit7 = 1;
             r.StBit6 = 0;
             r.StBit5 = 1;
             r.StByte9 = 0x77;
             r.StSel = 3;
             r.Text2 = Text("T2");
             r.StTxMsg = 1;
             r.StTxOn = 1;
         },
         {{110913, 'S'},
          {110913 + 8, 0xA0},
          {110913 + 9, 0x77},
          {110913 + 10, 3},
          {110625, 'T'},
          {110625 + 8, 3}}},
        {"short text 7",
         kKindMskMsgShortTxt,
         7,
         [](datCh& r) {
             // Entry 7 is the last of its table: 72196 + 8 * 8 = 72260 is where the call list's
             // main records begin.
             r.Name = Text("SHORT");
             r.StTxMsg = 1;
         },
         {{72196 + 56, 'S'}, {111201 + 14, 0x02}}},
    });
}

TEST_F(SignallingTest, DtmfDecodeEntryLayout) {
    const int a = 115696 + 66 * 9;
    RunLayoutCases({
        {"decode entry 9",
         kKindDtmfRx,
         9,
         [](datCh& r) {
             r.Digits[0] = 0x98;
             r.Digits[11] = 0x76;
             r.Text = Text("DEC");
             r.Aud = 3;
             r.Scan = 1;
             r.Sfunc = 1;
             r.Exo = 1;
             r.IdDec = 1;
             r.AutoTx = 0;
             r.Stun = 6;  // bits 1, 2
             r.Bell = 1;
             r.EmerCancel = 1;
             r.Abc = 0x1234;
             // A count of 7 covers only the first four digit bytes, yet byte 11 is stored as 0x76:
             // digits behind the count are kept, not cleared.
             r.DigitCount = 7;
         },
         {{a, 0x98},
          {a + 11, 0x76},
          {a + 28, 'D'},
          {a + 45, 0xD8},
          {a + 46, 0xD5},
          {a + 47, 0xA0},
          {a + 60, 0x12},
          {a + 64, 7}}},
    });
}
