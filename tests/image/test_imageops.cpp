// Image operations: digits, coded references, banks, lists, counts and finders.
#include <gtest/gtest.h>

#include <array>

#include "common/cmcEvMan.h"
#include "image/datCh.h"
#include "image/dsigaddr.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/support/fakedocument.h"

// Exercises the free functions that work on the current document: digit packing, coded references,
// banks, lists, profile counts and finders. Bank and list functions store only counts and derive
// first, last and owner by adding up the counts before them, so changing one count moves what
// follows. Out-of-range input gives a fallback such as zero, the last valid position or kNoBank,
// depending on the function. The tests need a FakeDocument in scope, except those for pure
// calculations and the one that checks behaviour with no document at all.
TEST(ImageOpsDigits, Bcd4) {
    const uint8_t a[] = {0x12, 0x34};
    const uint8_t bad[] = {0x12, 0x3A};
    const uint8_t bad_hi[] = {0xA0, 0x00};
    EXPECT_EQ(Bcd4ToInt(a), 1234);
    // One nibble above 9 spoils the whole number. 65535 cannot be mistaken for a result, since
    // four digits reach only 9999.
    EXPECT_EQ(Bcd4ToInt(bad), 65535);
    EXPECT_EQ(Bcd4ToInt(bad_hi), 65535);
    std::array<uint8_t, 4> buf{};
    IntToBcd4(7, buf.data(), 4);
    EXPECT_EQ(buf, (std::array<uint8_t, 4>{0x00, 0x07, 0xFF, 0xFF}));
    IntToBcd4(123456, buf.data(), 4);
    // Only the last four digits fit, so 123456 keeps 3456. Bytes after the two digit bytes are
    // filled with 0xFF up to the given length.
    EXPECT_EQ(buf, (std::array<uint8_t, 4>{0x34, 0x56, 0xFF, 0xFF}));
    std::array<uint8_t, 3> guard{0, 0x11, 0x22};
    IntToBcd4(98, guard.data(), 1);  // only the first byte is the caller's
    // 98 is packed as 00 98; with room for one byte only the leading 00 is written and 98 is
    // dropped.
    EXPECT_EQ(guard, (std::array<uint8_t, 3>{0x00, 0x11, 0x22}));
    const uint8_t seven[] = {0x12, 0x34, 0x56, 0x7F};
    // Seven digits take three and a half bytes, and the low half of the last byte does not affect
    // the number even though 0xF is no digit.
    EXPECT_EQ(UnpackBcd7(seven), 1234567);
}

TEST(ImageOpsChRef, DecodeCases) {
    struct Case {
        int value, type, number, flag;
    };
    // Codes from 200 mean type 14, with 300 and above adding the flag: 305 is number 5 with the
    // flag. Below 200 the type is the code itself, less 100 when flagged, so 107 is type 7 and 115
    // type 15.
    const Case cases[] = {{305, 14, 5, 1}, {215, 14, 15, 0}, {107, 7, 0, 1},  {7, 7, 0, 0},
                          {200, 14, 0, 0}, {300, 14, 0, 1},  {115, 15, 0, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        const ChRef r = DecodeChRef(c.value);
        EXPECT_EQ(r.type, c.type) << c.value;
        EXPECT_EQ(r.flag, c.flag) << c.value;
        // The number is compared for type 14 alone, since the code of another type has no room for
        // it.
        if (c.type == 14) {
            EXPECT_EQ(r.number, c.number) << c.value;
        }
    }
}

TEST(ImageOpsChRef, EncodeRoundTripsOverItsDomain) {
    // Type 14 carries numbers 0..99 (the user tones); other types carry no number.
    for (int type = 0; type < 16; ++type) {
        for (int flag = 0; flag < 2; ++flag) {
            const int last = type == 14 ? 99 : 255;
            for (int number = 0; number <= last; ++number) {
                const ChRef r = DecodeChRef(EncodeChRef(type, number, flag));
                ASSERT_EQ(r.type, type) << type << " " << number << " " << flag;
                ASSERT_EQ(r.flag, flag) << type << " " << number << " " << flag;
                if (type == 14) {
                    ASSERT_EQ(r.number, number) << number << " " << flag;
                }
            }
        }
    }
    EXPECT_EQ(EncodeChRef(14, 5, 1), 305);
    EXPECT_EQ(EncodeChRef(14, 5, 0), 205);
    // The 77 is lost: type 3 with the flag encodes as 3 + 100.
    EXPECT_EQ(EncodeChRef(3, 77, 1), 103);
    // Above 99 the code of type 14 is ambiguous: 14/150/0 and 14/50/1 share 350.
    EXPECT_EQ(EncodeChRef(14, 150, 0), EncodeChRef(14, 50, 1));
}

// Supplies a document whose bank counts each test sets for itself, so positions can be worked out
// from small numbers.
class BankTest : public ::testing::Test {
protected:
    // Fills banks from 0 upwards and leaves those past the end of the list as they are, which in a
    // new document means empty.
    void Counts(std::initializer_list<int> counts) {
        int b = 0;
        for (int c : counts) SetBankChannelCount(b++, c);
    }
    FakeDocument doc;
};

// With counts 10, 0 and 5, bank 0 covers channels 0..9 and bank 2 covers 10..14. The empty bank in
// the middle owns no channel and is passed over.
TEST_F(BankTest, BankArithmetic) {
    Counts({10, 0, 5});
    EXPECT_EQ(BankOfChannel(12), 2);
    EXPECT_EQ(BankOfChannel(15), kNoBank);
    EXPECT_EQ(BankOfChannel(0), 0);
    EXPECT_EQ(BankOfChannel(9), 0);
    EXPECT_EQ(BankOfChannel(10), 2);
    EXPECT_EQ(BankOfChannel(-1), kNoBank);
    EXPECT_EQ(BankFirstChannel(2), 10);
    EXPECT_EQ(BankFirstChannel(0), 0);
    // An empty bank has no last channel of its own; the result is the one before its start, 10 - 1
    // = 9. It must not be taken as a channel of bank 1.
    EXPECT_EQ(BankLastChannel(1), 9);
    EXPECT_EQ(BankLastChannel(2), 14);
    // Channel numbers start at 1, so 11 is index 10. Unlike the lookup by index, this one answers
    // bank 0 for a number past the end, which looks the same as a real hit.
    EXPECT_EQ(BankOfChannelNumber(11), 2);
    EXPECT_EQ(BankOfChannelNumber(10), 0);
    EXPECT_EQ(BankOfChannelNumber(16), 0);
    EXPECT_EQ(TotalBankChannels(), 15);
    EXPECT_EQ(TotalBankChannelsOf(doc.document), 15);
    EXPECT_EQ(BankChannelCount(8), 0);
    EXPECT_EQ(BankChannelCount(-1), 0);
    EXPECT_EQ(CountNonEmptyBanks(), 2);
    // The argument is a position among the non-empty banks: position 0 is bank 0 and position 1
    // skips the empty bank 1.
    EXPECT_EQ(FindNonEmptyBank(1), 2);
    EXPECT_EQ(FindNonEmptyBank(2), kNoBank);
}

// With no channels at all the group count is still 1 and the finder returns bank 0, so callers
// have one entry to show. The last channel is 0, not -1.
TEST_F(BankTest, EmptyBanks) {
    EXPECT_EQ(CountBankGroup(0), 1);
    EXPECT_EQ(CountBankGroup(1), 1);
    EXPECT_EQ(FindBankInGroup(0, 0), 0);
    EXPECT_EQ(BankLastChannel(0), 0);
    EXPECT_EQ(FindBankNotTypeB(0), kNoBank);
}

TEST_F(BankTest, BankGroupsAndTypeB) {
    Counts({1, 2, 0, 3});
    SetBankTypeB(1, true);
    SetBankTypeB(2, true);  // empty: in no group
    EXPECT_EQ(CountBankGroup(1), 1);
    EXPECT_EQ(FindBankInGroup(0, 1), 1);
    EXPECT_EQ(CountBankGroup(0), 2);
    EXPECT_EQ(FindBankInGroup(1, 0), 3);
    // Only banks 0 and 3 are in this group, so position 2 falls back to bank 0 instead of
    // reporting kNoBank.
    EXPECT_EQ(FindBankInGroup(2, 0), 0);
    EXPECT_EQ(CountBanksNotTypeB(), 2);
    EXPECT_EQ(FindBankNotTypeB(1), 3);
}

// Each type is one byte with a bit per bank, the highest bit for bank 0. Setting banks 0 and 7
// gives 0x80 and then 0x81.
TEST_F(BankTest, BankTypesAreBitsOfTheDocument) {
    struct TypeOps {
        bool (*is)(int);
        bool (*set)(int, bool);
        int place;
    };
    const TypeOps ops[] = {{IsRptBank, SetRptBank, places::kBankRptBits},
                           {IsBankTypeB, SetBankTypeB, places::kBankTypeBBits},
                           {IsVEXABank, SetVEXABank, places::kBankVexaBits},
                           {IsBankTypeD, SetBankTypeD, places::kBankTypeDBits}};
    for (const TypeOps& t : ops) {
        doc.document.Fill(0);
        EXPECT_TRUE(t.set(0, true));
        EXPECT_EQ(doc.document.GetByte(t.place), 0x80);
        EXPECT_TRUE(t.set(7, true));
        EXPECT_EQ(doc.document.GetByte(t.place), 0x81);
        EXPECT_TRUE(t.is(7));
        // The setter returns the resulting state, so false here is a successful clear. For banks 8
        // and -1 false means refusal, and the comparison of the whole document tells the two
        // apart.
        EXPECT_FALSE(t.set(7, false));
        EXPECT_FALSE(t.is(7));
        const cmcEeprom before = doc.document;
        EXPECT_FALSE(t.set(8, true));
        EXPECT_FALSE(t.set(-1, true));
        EXPECT_TRUE(doc.document.Equals(before));
        EXPECT_FALSE(t.is(8));
    }
    EXPECT_FALSE(SetBankTypeE(0, true));
    EXPECT_FALSE(IsBankTypeE(0));
    EXPECT_FALSE(IsBankTypeF(0));
    EXPECT_FALSE(IsBankTypeG(0));
}

TEST_F(BankTest, CountsFromTheImageAreOnlyNumbers) {
    // A corrupt count word selects no record beyond the channel list.
    for (int b = 0; b < 8; ++b) imgbits::SetBE16(doc.document, places::kBankChannelCounts + 2 * b, 0xFFFF);
    EXPECT_EQ(TotalBankChannels(), 8 * 0xFFFF);
    // Bank 7 would start at 7 * 65535, far past the 128 channel records. The count has to skip
    // such indexes and not read whatever lies there.
    EXPECT_EQ(CountUsedChannelsInBank(0), 0);
    EXPECT_EQ(CountUsedChannelsInBank(7), 0);
    EXPECT_EQ(SetBankChannelCount(0, -1), 0);
    // The count is held to 16 bits: negative becomes 0 and 70000 becomes 65535.
    EXPECT_EQ(SetBankChannelCount(0, 70000), 0xFFFF);
}

TEST_F(BankTest, UsedChannels) {
    Counts({3, 2});
    datCh rec(&doc.document);
    for (int i : {0, 2, 4}) {
        rec.Decode(GetChannelKind(), i);
        // In a conventional bank a non-zero frequency is what makes a channel used. Channels 0 and
        // 2 fall in bank 0 and channel 4 in bank 1, hence the counts 2 and 1.
        rec.RxFreq = 150000000 + i;
        rec.Store();
    }
    EXPECT_EQ(CountUsedChannelsInBank(0), 2);
    EXPECT_EQ(CountUsedChannelsInBank(1), 1);
    EXPECT_EQ(CountUsedChannelsInBank(8), 0);
    EXPECT_EQ(CountUsedChannels(), 3);
}

TEST_F(BankTest, RepeaterListsOfABank) {
    for (ChKind kind : {kKindRpt, kKindVexaRpt}) {
        doc.document.Fill(0);
        EXPECT_EQ(SetBankListCount(0, 4, kind), 4);
        EXPECT_EQ(SetBankListCount(2, 3, kind), 3);
        EXPECT_EQ(BankListCount(2, kind), 3);
        EXPECT_EQ(BankListCountOf(2, 99, kind), 3);
        EXPECT_EQ(ImageBankListCount(doc.document, 2, kind), 3);
        // The four entries of bank 0 come first, so bank 2 starts at entry 4. Empty bank 1 gives 3
        // as its last entry, the one just before its start.
        EXPECT_EQ(BankListFirst(2, kind), 4);
        EXPECT_EQ(BankListLast(0, kind), 3);
        EXPECT_EQ(BankListLast(1, kind), 3);
        EXPECT_EQ(BankListTotal(kind), 7);
        EXPECT_EQ(BankOfListEntry(3, kind), 0);
        EXPECT_EQ(BankOfListEntry(4, kind), 2);
        // Seven entries end at index 6; an index past them yields bank 0, not kNoBank.
        EXPECT_EQ(BankOfListEntry(7, kind), 0);
    }
    // The last pass of the loop cleared the document and wrote only the second kind, so a zero
    // here shows that the two kinds keep separate counts.
    EXPECT_EQ(doc.document.GetByte(places::kRptListCounts + 2), 0);
    EXPECT_EQ(doc.document.GetByte(places::kVexaListCounts + 2), 3);
    EXPECT_EQ(BankListCapacity(kKindRpt), 20);
    EXPECT_EQ(BankListCapacity(kKindVexaRpt), 30);
    EXPECT_EQ(BankListCapacity(kKindCallList), 0);
    const cmcEeprom before = doc.document;
    EXPECT_EQ(SetBankListCount(1, 5, kKindCallList), 0);
    EXPECT_EQ(SetBankListCount(8, 5, kKindRpt), 0);
    EXPECT_TRUE(doc.document.Equals(before));
}

TEST_F(BankTest, ListAndProfileCounts) {
    SetListCount(12, kKindCallList);
    IncListCount(kKindCallList);
    EXPECT_EQ(GetListCount(kKindCallList), 13);
    EXPECT_EQ(imgbits::GetBE16(doc.document, places::kCallListCount), 13);
    SetListCount(0, kKindDigInv);
    DecListCount(kKindDigInv);
    EXPECT_EQ(GetListCount(kKindDigInv), 0);  // never below zero
    EXPECT_EQ(GetListCount(kKindMch), 0);
    const std::pair<ChKind, int> profiles[] = {
        {53, places::kDigiProfConvCount},     {54, places::kDigiProfSstCount},
        {55, places::kDigiProfMstCount},      {56, places::kDpmrProfCommonCount},
        {59, places::kAnaProfSignalingCount}, {60, places::kAnaProfCommonCount},
        {61, places::kAnaProf2ToneCount},     {62, places::kAnaProf5ToneCount},
        {63, places::kAnaProfMskCount}};
    for (const auto& [kind, place] : profiles) {
        // Uses the kind number as the count, so each place gets a different value and two kinds
        // sharing a place by mistake would fail.
        SetProfileCount(static_cast<int>(kind), kind);
        IncProfileCount(kind);
        EXPECT_EQ(imgbits::GetBE16(doc.document, place), static_cast<int>(kind) + 1) << kind;
        DecProfileCount(kind);
        EXPECT_EQ(GetProfileCount(kind), static_cast<int>(kind)) << kind;
        EXPECT_EQ(ImageProfileCount(doc.document, kind), static_cast<int>(kind)) << kind;
    }
    // Kinds 57 and 58 have no count of their own and report that of kind 56, which the loop left
    // at 56.
    EXPECT_EQ(GetProfileCount(57), 56);
    EXPECT_EQ(GetProfileCount(58), 56);
    EXPECT_EQ(GetProfileCount(3), 0);
    EXPECT_EQ(FindDpmrConvProfile(3), 3);
    // A position past the end is limited to the count, so 80 comes back as 56.
    EXPECT_EQ(FindDpmrTrunkProfile(80), 56);
}

TEST_F(BankTest, CallListFindersOverAnEmptyList) {
    EXPECT_EQ(CountCallListInd(), 0);
    EXPECT_EQ(CountCallListTg(), 0);
    EXPECT_EQ(FindCallListAny(0), 0);
    datCh rec;
    EXPECT_FALSE(IsCallListUsableAs(0, rec, 0));
}

TEST_F(BankTest, DigitalStatusFinders) {
    // With no status permitted to transmit, every position past the lead is blocked for the
    // uses that need transmission; use 1 blocks nothing.
    EXPECT_EQ(CountDigStatusType1(), 101);
    // Only the lead position is left for these uses. Use 4 has a lead of 0, so its count drops to
    // 0, while use 1 has positions 0..100.
    EXPECT_EQ(CountDigStatusType0(), 1);
    EXPECT_EQ(CountDigStatusType2(), 1);
    EXPECT_EQ(CountDigStatusType4(), 0);
    EXPECT_EQ(FindDigStatus(5, 1), 5);
    EXPECT_EQ(FindDigStatus(500, 1), 100);  // the last unblocked position
    EXPECT_EQ(FindDigStatus(3, 2), 0);
    EXPECT_EQ(FindDigStatus(0, 4), 0);
    EXPECT_FALSE(IsDigStatusBlockedForUse(doc.document, 2, 0));
    EXPECT_TRUE(IsDigStatusBlockedForUse(doc.document, 2, 1));
    EXPECT_EQ(GetStatusListLead(4), 0);
    EXPECT_EQ(GetStatusListLead(2), 1);
}

TEST(ImageOpsFixed, StatusSlotsAndTrunkTables) {
    EXPECT_EQ(FindStatusSlot(24, 1), 24);
    // Slots are capped at a last position that depends on the second argument: 24 for 1 and 25 for
    // 2.
    EXPECT_EQ(FindStatusSlot(25, 1), 24);
    EXPECT_EQ(FindStatusSlot(25, 2), 25);
    EXPECT_EQ(FindStatusSlot(40, 2), 25);
    EXPECT_EQ(CountStatusSlotsT1() + CountStatusSlotsT2() + CountStatusSlotsT3() + CountStatusSlotsT4(), 100);
    EXPECT_EQ(TrunkNetworkRowCount(0), 3);
    EXPECT_EQ(TrunkAaLast(3), 0);
    EXPECT_EQ(MenuCateCount(), 0);
}

TEST(ImageOpsWithoutDocument, ReadZeroAndWriteNothing) {
    // Stops the test if an earlier one left a document installed, since the checks below would
    // then read real counts.
    ASSERT_EQ(GetDocumentHost(), nullptr);
    EXPECT_EQ(BankChannelCount(0), 0);
    EXPECT_EQ(SetBankChannelCount(0, 5), 0);
    EXPECT_EQ(BankOfChannel(0), kNoBank);
    EXPECT_FALSE(SetRptBank(0, true));
    EXPECT_EQ(GetListCount(kKindCallList), 0);
    // With no model to ask, the channel kind falls back to the first of the two.
    EXPECT_EQ(GetChannelKind(), kKindMch);
    EXPECT_EQ(FindDigStatus(3, 1), 0);
}

TEST(ImageOpsModel, ChannelKindFollowsTheModelType) {
    FakeDocument doc;
    EXPECT_EQ(GetChannelKind(), kKindMch);
    doc.model_type = 1;
    EXPECT_EQ(GetChannelKind(), kKindMch2);
    EXPECT_EQ(ChannelKindOfVariant(0), kKindMch);
    EXPECT_EQ(ChannelKindOfVariant(1), kKindMch2);
}

TEST(ImageOpsCells, HiddenForViewType) {
    FakeDocument doc;
    struct Case {
        int view;
        bool alternative;
        bool hidden;
    };
    // Flags: f0 offered, f1 not, f2 offered, f3 not, f4 offered, f5 offered.
    const Case cases[] = {{0, false, true}, {0, true, false}, {1, false, true},  {2, false, false},
                          {2, true, true},  {3, true, true},  {3, false, false}, {4, false, false},
                          {4, true, true},  {5, false, true}, {-1, true, true}};
    for (const Case& c : cases) {
        doc.view_type = c.view;
        EXPECT_EQ(IsHiddenForViewType(true, false, true, false, true, true, c.alternative), c.hidden)
            << c.view << " " << c.alternative;
    }
}

// The bytes are compared as one big-endian number, not one by one. 0x0FFF is below 0x1000 and
// becomes 0x1000, although its second byte alone is above both limits.
TEST(ImageOpsCells, ClampBytesToRange) {
    const uint8_t low[] = {0x10, 0x00};
    const uint8_t high[] = {0x20, 0x80};
    struct Case {
        uint8_t in[2];
        uint8_t out[2];
    };
    const Case cases[] = {{{0x0F, 0xFF}, {0x10, 0x00}},
                          {{0x15, 0x55}, {0x15, 0x55}},
                          {{0x20, 0x81}, {0x20, 0x80}},
                          {{0xFF, 0x00}, {0x20, 0x80}}};
    for (const Case& c : cases) {
        uint8_t v[2] = {c.in[0], c.in[1]};
        ClampBytesToRange(v, low, high, 2);
        EXPECT_EQ(v[0], c.out[0]);
        EXPECT_EQ(v[1], c.out[1]);
    }
}

TEST(DataSignallingAddresses, RowsFollowTheEntryCount) {
    FakeDocument doc;
    datTolqAdr table(&doc.document);
    EXPECT_EQ(table.EntryCount, 0);
    EXPECT_EQ(table.Fixed[5].low, 0);
    // With no entries a row that runs from 0 to the count less one becomes 0..-1, an empty range.
    EXPECT_EQ(table.Fixed[5].high, -1);
    EXPECT_EQ(table.Fixed[6].high, -1);
    // Values the user might have set in the first and last tables. StoreCount rebuilds the row
    // limits, and these must come through it unchanged.
    table.Fixed[2].extra = 77;
    table.Entries[499].extra = 5;
    table.EntryCount = 0x0123;
    table.StoreCount();
    EXPECT_EQ(doc.document.GetByte(places::kTolqEntryCount), 0x01);
    EXPECT_EQ(doc.document.GetByte(places::kTolqEntryCount + 1), 0x23);
    const int n = 0x0123;
    // With n = 291, some rows cover the entries 0..290 and others start at 291 and run to 4095, so
    // the limits have to be rebuilt when the count changes.
    const int expected[14][2] = {{0, 0},     {0, 4095},  {n, 4095}, {4095, 4095}, {0, 4095},
                                 {0, n - 1}, {0, n - 1}, {n, 4095}, {n, 4095},    {n, 4095},
                                 {n, 4095},  {n, 4095},  {n, 4095}, {n, 4095}};
    for (int r = 0; r < 14; ++r) {
        EXPECT_EQ(table.Fixed[r].low, expected[r][0]) << r;
        EXPECT_EQ(table.Fixed[r].high, expected[r][1]) << r;
    }
    for (const auto& row : table.Entries) {
        EXPECT_EQ(row.low, 0);
        EXPECT_EQ(row.high, 4095);
    }
    EXPECT_EQ(table.Fixed[2].extra, 77);
    EXPECT_EQ(table.Entries[499].extra, 5);
    datTolqAdr again(&doc.document);
    EXPECT_EQ(again.EntryCount, n);
}

namespace {
// Stands in for a window that knows the selected bank. It replies through the hub while the event
// is being delivered, and the asking function picks up the answer.
struct BankSheet {
    int bank = 0;
    // Static because the hub takes a plain function and a separate pointer, which is cast back to
    // the sheet here.
    static void OnEvent(void* self, const cmcEvRec& e) {
        if (e.code == ev::AskCurrentBank) TheEvMan().AnswerPair(static_cast<BankSheet*>(self)->bank, 0);
    }
};
}  // namespace

TEST(ImageOpsBanks, CurrentBankIsAskedThroughTheEventHub) {
    cmcEvMan hub;
    // The hub is local to the test, so the earlier one is kept and put back at the end; otherwise
    // the global pointer would outlive it.
    cmcEvMan* previous = SetTheEvMan(&hub);
    // With nobody listening there is no answer and the bank is taken as 0.
    EXPECT_EQ(QueryCurrentBank(), 0);
    BankSheet sheet;
    sheet.bank = 5;
    hub.AddListener(&BankSheet::OnEvent, &sheet);
    EXPECT_EQ(QueryCurrentBank(), 5);
    // Uses the same function and pointer pair as the registration, and comes before the sheet goes
    // out of scope so the hub holds no pointer to it.
    hub.RemoveListener(&BankSheet::OnEvent, &sheet);
    SetTheEvMan(previous);
}
