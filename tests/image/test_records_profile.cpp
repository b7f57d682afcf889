// Custom-edit words, digital lists, channel groups and the digital and analog profiles.
#include "tests/image/recordtest.h"

namespace {

class ProfileRecordTest : public RecordTest {};

// Bases of four tables with 32 records each, packed back to back with strides 5, 5, 11 and 9:
// 153420 + 32 * 5 = 153580, 153580 + 32 * 5 = 153740, 153740 + 32 * 11 = 154092. A wrong stride
// would run into the next table.
constexpr int kJ = 153420, kK = 153580, kI = 153740, kM = 154092;

}  // namespace

TEST_F(ProfileRecordTest, DigitalListLayouts) {
    // A status is split over two tables of 12 bytes per entry, and the second text's table ends
    // where the name's table begins: 118594 + 100 * 12 = 119794.
    const int st = 119794 + 12 * 99, sb = 118594 + 12 * 99;
    // The custom-edit word is stored low byte first, 0x3412 as 0x12 0x34, unlike the other words
    // in these cases, which have the high byte first.
    RunLayoutCases({
        {"custom-edit word 15: the bytes as they stand",
         kKindCEdit,
         15,
         [](datCh& r) { r.CEditWord = 0x3412; },
         {{106944 + 30, 0x12}, {106944 + 31, 0x34}}},
        {"NAC channel 39",
         kKindDigNacCh,
         39,
         [](datCh& r) {
             r.NacRx = 0xFFF;
             r.NacTx = 0x293;
             // The selection is one bit in a separate table: 39 / 8 = 4 picks the byte and 39 % 8
             // = 7 the bit. It comes out as 0x01, so bits are counted from the top.
             r.NacSel = 1;
         },
         {{116934 + 156, 0x0F}, {116934 + 157, 0xFF}, {116934 + 159, 0x93}, {106728 + 4, 0x01}}},
        {"status 99",
         kKindDigStatus,
         99,
         [](datCh& r) {
             r.Name = Text("STATUS");
             r.DsDecExo = 1;
             // The type goes to the low nibble of byte 8 here, not to the high one as in the call
             // list: 0xDE ends in 14. The number goes to byte 11.
             r.DsBeep = 304;  // type 14, number 4, flagged
             r.DsRx = 1;
             r.DsAux = 0x55;
             r.DsAud = 3;
             r.DsAux2 = 2;
             r.Text2 = Text("TEXT2");
             r.DsSelection = 1;
             r.DsTx = 0;
         },
         {{st, 'S'},
          {st + 8, 0xDE},
          {st + 9, 0x55},
          {st + 10, 0xC2},
          {st + 11, 4},
          {sb, 'T'},
          {sb + 8, 0x02}}},
        {"status 0, unflagged beep type 3",
         kKindDigStatus,
         0,
         [](datCh& r) {
             r.DsBeep = 3;
             r.DsTx = 1;
         },
         {{119794 + 8, 0x03}, {119794 + 11, 0}, {118594 + 8, 0x01}}},
        {"rotary status 15",
         kKindDigRotaryStatus,
         15,
         [](datCh& r) { r.RotaryStatusNo = 255; },
         {{106814 + 15, 255}}},
        {"encryption key 63",
         kKindDigEncryption,
         63,
         [](datCh& r) {
             r.EncKey = 0xA55A;
             r.EncKeyId = 7;
             r.EncBit7 = 1;
             r.EncBit6 = 1;
         },
         {{121184 + 252, 0xA5}, {121184 + 253, 0x5A}, {121184 + 254, 7}, {121184 + 255, 0xC0}}},
        {"short data message 9",
         kKindDigSdm,
         9,
         [](datCh& r) {
             r.SdmMessage.fill('m');
             // The last of the 100 characters is stored as well, at 900 + 99, so a full message
             // has no terminator before the next one starts.
             r.SdmMessage[99] = 'z';
             r.SdmSel = 1;
         },
         {{98260 + 900, 'm'}, {98260 + 999, 'z'}, {121144 + 18, 0x02}}},
        {"channel group 15",
         kKindChGrp,
         15,
         [](datCh& r) {
             r.ChGrpType = 2;
             r.ChGrpNumber = 0x0180;
         },
         {{110024 + 60, 2}, {110024 + 62, 0x01}, {110024 + 63, 0x80}}},
    });
}

TEST_F(ProfileRecordTest, DigitalProfileLayouts) {
    struct Kind {
        ChKind kind;
        int base;
    };
    // Each table has 128 records of 7 bytes, 896 in all, which is the distance from one base to
    // the next. Profile 127 is the last record of its table.
    for (const Kind& k :
         {Kind{kKindDigiProfConv, 149836}, Kind{kKindDigiProfSst, 150732}, Kind{kKindDigiProfMst, 151628}}) {
        const int a = k.base + 7 * 127;
        RunLayoutCases({
            {"profile 127",
             k.kind,
             127,
             [](datCh& r) {
                 r.ProfOn = 1;
                 r.ChangeCallType = 1;
                 r.IndList = 499;
                 r.TgList = 0x7FFF;
             },
             {{a, 0x80},
              {a + 1, 0x80},
              {a + 2, 0},
              {a + 3, 0x01},
              {a + 4, 0xF3},
              {a + 5, 0x7F},
              {a + 6, 0xFF}}},
        });
    }
}

TEST_F(ProfileRecordTest, AnalogProfileLayouts) {
    RunLayoutCases({
        {"common 31",
         kKindAnaProfCommon,
         31,
         [](datCh& r) {
             r.ProfOn = 1;
             r.Log = 15;
             r.Call = 1;
             r.PTT = 1;
             r.ChMuteLmr = 1;
             r.Moni = 9;
             r.Sel = 3;
         },
         {{kJ + 155, 0x80}, {kJ + 156, 0xFD}, {kJ + 157, 0x9C}}},
        {"2-tone 31",
         kKindAnaProf2Tone,
         31,
         [](datCh& r) {
             r.ProfOn = 1;
             r.TwoToneCode = 0xFFFF;
             // A ten-bit value kept at the top of its word: 1023 << 6 = 0xFFC0. The six bits under
             // it are not part of the receive code.
             r.RxCNo = 1023;
         },
         {{kK + 155, 0x80}, {kK + 156, 0xFF}, {kK + 157, 0xFF}, {kK + 158, 0xFF}, {kK + 159, 0xC0}}},
        {"5-tone 31",
         kKindAnaProf5Tone,
         31,
         [](datCh& r) {
             r.ProfOn = 1;
             r.Pos = 2;
             r.Form = 15;
             r.RptL = 1;
             // Codes are 15 bits wide because the matching L field takes the top bit: 1 with
             // 0x7FFF gives 0xFFFF, 0 with 0x1234 stays 0x1234, and 1 with 0 gives 0x8000.
             r.RptC = 0x7FFF;
             r.StnL = 0;
             r.StnC = 0x1234;
             r.IdL = 1;
             r.IdC = 0;
             r.MskRxCNo = 200;
             r.RxCNo = 100;
         },
         {{kI + 341, 0x80},
          {kI + 342, 0x8F},
          {kI + 344, 0xFF},
          {kI + 345, 0xFF},
          {kI + 346, 0x12},
          {kI + 347, 0x34},
          {kI + 348, 0x80},
          {kI + 349, 0x00},
          {kI + 350, 200},
          {kI + 351, 100}}},
        {"MSK 31",
         kKindAnaProfMsk,
         31,
         [](datCh& r) {
             r.ProfOn = 1;
             r.MskRpt = 3;
             r.MskSendStatus = 1;
             r.RptC = 0xFFFF;
             r.StnC = 0x8001;
             r.MskRxCNo = 1;
             r.RxCNo = 2;
         },
         {{kM + 279, 0x80},
          {kM + 280, 0x0E},
          {kM + 282, 0xFF},
          {kM + 283, 0xFF},
          {kM + 284, 0x80},
          {kM + 285, 0x01},
          {kM + 286, 1},
          {kM + 287, 2}}},
    });
}

TEST_F(ProfileRecordTest, TwoToneReceiveCodeKeepsTheLowBitsOfItsWord) {
    // 0x002A >> 6 is 0, so these bits lie outside the receive code. Storing has to merge them
    // back: 5 << 6 = 0x140, and with 0x2A the word is 0x16A.
    Bytes(kK + 3, {0x00, 0x2A});
    rec.Decode(kKindAnaProf2Tone, 0);
    EXPECT_EQ(rec.RxCNo, 0);
    rec.RxCNo = 5;
    rec.Store();
    EXPECT_EQ(Word(kK + 3), (5 << 6) | 0x2A);
}

TEST_F(ProfileRecordTest, SignallingProfileOneHotGroup) {
    struct Case {
        int nibble, decoded;
    };
    // The lowest set bit decides: 0xE has bits 1 to 3 set and reads 1, while 0xF reads 0. An empty
    // nibble also reads 0.
    for (const Case& c :
         {Case{0x0, 0}, Case{0x1, 0}, Case{0x2, 1}, Case{0x4, 2}, Case{0x8, 3}, Case{0xE, 1}, Case{0xF, 0}}) {
        doc.document.SetByte(kJ, static_cast<uint8_t>(c.nibble));
        rec.Decode(kKindAnaProfSignaling, 0);
        EXPECT_EQ(rec.AnaSig, c.decoded) << c.nibble;
    }
    struct Store {
        int value, nibble;
    };
    // Storing writes exactly one bit, 1 << value, and a value outside 0 to 3 falls back to bit 0,
    // as 5 and -1 show.
    for (const Store& s : {Store{0, 1}, Store{1, 2}, Store{2, 4}, Store{3, 8}, Store{5, 1}, Store{-1, 1}}) {
        doc.document.SetByte(kJ, 0xFF);
        rec.Decode(kKindAnaProfSignaling, 0);
        rec.AnaSig = s.value;
        rec.Store();
        EXPECT_EQ(Byte(kJ) & 0x0F, s.nibble) << s.value;
        EXPECT_EQ(Byte(kJ) & 0x80, 0x80);  // the other bits keep their values
    }
}

TEST_F(ProfileRecordTest, SignallingProfileLayout) {
    RunLayoutCases({
        {"signalling 5",
         kKindAnaProfSignaling,
         5,
         [](datCh& r) {
             r.ProfOn = 1;
             r.Log = 1;
             r.AnaSig = 2;
             r.MdcSystem = 0x99;
             // The five bits change places on the way: 0x1F stays 0x1F, but a 1 alone is stored as
             // 0x04.
             r.SigTypeBits = 0x1F;
         },
         {{kJ + 25, 0x84}, {kJ + 26, 0x10}, {kJ + 28, 0x99}, {kJ + 29, 0x1F}}},
        {"signalling type bits are spread",
         kKindAnaProfSignaling,
         0,
         [](datCh& r) { r.SigTypeBits = 1; },
         {{kJ + 4, 0x04}}},
    });
}

TEST_F(ProfileRecordTest, SignallingProfileToneRecordsFollowTheModelOptions) {
    struct Case {
        const char* name;
        bool two_five, two, five;
        bool k_used, i_used;
    };
    // Option 10 gates both tone systems: the first case has options 6 and 7 on and still uses
    // neither tone record.
    const Case cases[] = {{"no 2-tone/5-tone", false, true, true, false, false},
                          {"2-tone", true, true, false, true, false},
                          {"5-tone", true, false, true, false, true},
                          {"both", true, true, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.document.Fill(0);
        doc.SetOption(10, c.two_five);
        doc.SetOption(6, c.two);
        doc.SetOption(7, c.five);
        Bytes(kK + 5 * 4, {0x00, 0x12, 0x34, 0x02, 0x40});  // code 0x1234, receive code 9
        Bytes(kI + 11 * 4, {0x00, 0x4A, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
        rec.Decode(kKindAnaProfSignaling, 4);
        EXPECT_EQ(rec.TwoToneCode, c.k_used ? 0x1234 : 0);
        EXPECT_EQ(rec.RptC, c.i_used ? 0x21 : 0);
        EXPECT_EQ(rec.Form, c.i_used ? 0x0A : 0);
        // Both tone records supply a receive code. When both are in use the 5-tone one wins, so
        // its 0 replaces the 9.
        EXPECT_EQ(rec.RxCNo, c.i_used ? 0 : (c.k_used ? 9 : 0));
        rec.ProfOn = 1;
        rec.Store();
        // ProfOn is copied into the tone records in use; in a record that is not in use the bit
        // stays clear.
        EXPECT_EQ(Byte(kK + 5 * 4) & 0x80, c.k_used ? 0x80 : 0);
        EXPECT_EQ(Byte(kI + 11 * 4) & 0x80, c.i_used ? 0x80 : 0);
    }
}
