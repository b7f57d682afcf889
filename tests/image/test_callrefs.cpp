// Call-list references: the remap after deletions and sorts, the defaults that take the place
// of a dropped entry, the delete warning and the first-letter index.
#include "tests/image/test_listops_fixture.h"

namespace {

// Two-byte words, 32 bytes to a zone, so a zone has room for 16 slots. The trunking block starts
// 256 bytes further on, which is 8 zones, so a zone number above 7 would run from the conventional
// words into the trunking ones.
constexpr int kConvSlot = 137274;   // + 32 z + 2 j
constexpr int kTrunkSlot = 137530;  // + 32 z + 2 j
constexpr int kVexaBits = 106781;
constexpr int kCallKeyA = 106844;
constexpr int kCallKeyB = 106846;
constexpr int kEmerKey = 109918;
// Unlike the call keys, which hold a plain entry number, this word and the other 5-tone references
// hold the number plus one, so that 0 can mean none.
constexpr int kReset1 = 106848;
constexpr int kRxCodeAbc = 109112 + 58;  // + 68 i
constexpr int kConvStatus = 121142;
constexpr int kSstGps = 121484;

}  // namespace

class CallRefsTest : public ListOpsTest {
protected:
    // Entry i: individual (type set) or talk group, with its conventional ID on or off.
    void SetType(int i, bool individual, bool conv_off = false, bool single_off = false) {
        // All three flags are written on each call, so leaving out the last two arguments also
        // clears NxdnConvOff and NxdnSingleOff, whatever the entry held before.
        Edit(kKindCallList, i, [&](datCh& r) {
            r.NxdnIdType = individual;
            r.NxdnConvOff = conv_off;
            r.NxdnSingleOff = single_off;
        });
    }
    std::vector<std::string> Names(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(EntryName(i));
        return out;
    }
};

// Entry 10 of 20 is deleted, which gives three outcomes: a reference above 10 drops by one (15 to
// 14, 19 to 18), one below it stays (3), and one to entry 10 itself takes the default that belongs
// to its place.
TEST_F(CallRefsTest, DeletingAnEntryMovesReferencesAndUsesDefaults) {
    MakeCallList(20);
    SetType(0, true, true);      // individual with its conventional ID off
    SetType(1, false);           // the lowest conventional talk group
    SetType(2, true, true);      // individual with its conventional ID off
    SetType(3, true);            // the lowest conventional individual
    SetWord(kConvSlot + 0, 10);  // zone 0 (conventional), slot 0
    SetWord(kConvSlot + 2, 15);  // slot 1
    SetWord(kConvSlot + 4, 3);   // slot 2
    SetWord(kConvStatus, 10);    // conventional status entry: default individual
    SetWord(kCallKeyB, 10);      // call key: default 0
    SetWord(kCallKeyA, 19);
    imgbits::SetListBit(Img(), kVexaBits, 1, true);  // zone 1 is a trunking zone
    SetWord(kTrunkSlot + 32 + 0, 10);
    SetWord(kConvSlot + 32 + 0, 10);  // zone 1's conventional slots are not its own: untouched

    ASSERT_TRUE(ApplyListEditEvent(ev::DeleteCallListEntry, 0, 10));
    EXPECT_EQ(GetListCount(kKindCallList), 19);
    EXPECT_EQ(Word(kConvSlot + 0), 1);
    EXPECT_EQ(Word(kConvSlot + 2), 14);
    EXPECT_EQ(Word(kConvSlot + 4), 3);
    // Entries 0 and 2 are individuals as well, but they are passed over because their conventional
    // ID is off. The default, 3, lies below the deleted entry and so needs no shift.
    EXPECT_EQ(Word(kConvStatus), 3);
    EXPECT_EQ(Word(kCallKeyB), 0);
    EXPECT_EQ(Word(kCallKeyA), 18);
    EXPECT_EQ(Word(kTrunkSlot + 32), 1);  // the lowest talk group with its trunking ID on
    EXPECT_EQ(Word(kConvSlot + 32), 10);
    // The entries closed up and the last place is free again.
    EXPECT_EQ(EntryName(9), "E9");
    EXPECT_EQ(EntryName(10), "E11");
    EXPECT_EQ(EntryName(18), "E19");
    // Position 19 is given up in both tables: its slot word goes to 500, the mark of a free place,
    // and its used bit is cleared.
    EXPECT_EQ(Word(places::kCallListSlots + 2 * 19), 500);
    EXPECT_FALSE(imgbits::TestListBit(Img(), places::kCallListUsedBits, 19));
}

// A drop map takes out entry 4 without closing the gap, so the reference to 9 stays 9 where a
// delete map would make it 8. 0x7FFF means none and passes through the remap unchanged.
TEST_F(CallRefsTest, DropMapSendsProfileReferencesToNone) {
    MakeCallList(12);
    SetProfileCount(2, kKindDigiProfConv);
    Edit(kKindDigiProfConv, 0, [](datCh& p) {
        p.TgList = 4;
        p.IndList = 0x7FFF;
    });
    Edit(kKindDigiProfConv, 1, [](datCh& p) { p.TgList = 9; });
    CallListMap map;
    MakeCallListDropMap(map, 4);
    RemapCallListRefsConv(Img(), map);
    EXPECT_EQ(Rec(kKindDigiProfConv, 0).TgList, 0x7FFF);
    EXPECT_EQ(Rec(kKindDigiProfConv, 0).IndList, 0x7FFF);
    EXPECT_EQ(Rec(kKindDigiProfConv, 1).TgList, 9);
}

// This goes through the whole delete event and not a hand-made map. A profile that loses its entry
// gets 0x7FFF, while a zone slot would get a default entry.
TEST_F(CallRefsTest, MultiSiteProfilesFollowTheirEntries) {
    MakeCallList(8);
    SetProfileCount(1, kKindDigiProfMst);
    Edit(kKindDigiProfMst, 0, [](datCh& p) {
        p.IndList = 5;
        p.TgList = 2;
    });
    ASSERT_TRUE(ApplyListEditEvent(ev::DeleteCallListEntry, 0, 2));
    EXPECT_EQ(Rec(kKindDigiProfMst, 0).IndList, 4);
    EXPECT_EQ(Rec(kKindDigiProfMst, 0).TgList, 0x7FFF);
}

TEST_F(CallRefsTest, OneBasedFiveToneReferences) {
    MakeCallList(8);
    SetWord(kEmerKey, 0x8005);    // long code, entry 4
    SetWord(kReset1, 0);          // none
    SetWord(kRxCodeAbc, 0x8000);  // code 0: a special value
    SetWord(kRxCodeAbc + 68, 6);  // code 1: entry 5
    CallListMap map;
    // With entry 2 gone, 0x8005 keeps its top bit while its low part goes from 5 (entry 4) to 4
    // (entry 3), giving 0x8004. In the same way 6 becomes 5. The words 0 and 0x8000 have no number
    // in their low part and must not be shifted.
    MakeCallListDeleteMap(map, 2);
    RemapCallListRefsFiveTone(Img(), map);
    EXPECT_EQ(Word(kEmerKey), 0x8004);
    EXPECT_EQ(Word(kReset1), 0);
    EXPECT_EQ(Word(kRxCodeAbc), 0x8000);
    EXPECT_EQ(Word(kRxCodeAbc + 68), 5);

    // The first remap left 0x8004 here, so the word is set again before entry 4 is dropped. Losing
    // the entry clears the number but keeps the top bit, hence 0x8000 and not 0.
    SetWord(kEmerKey, 0x8005);
    MakeCallListDeleteMap(map, 4);
    RemapCallListRefsFiveTone(Img(), map);
    EXPECT_EQ(Word(kEmerKey), 0x8000);
}

TEST_F(CallRefsTest, SortByNameOrder) {
    MakeCallList(5);
    const char* names[] = {"abc", "ABC", "1X", "[Q", "Bcd"};
    for (int i = 0; i < 5; ++i) SetName(i, names[i]);
    SetWord(kCallKeyA, 1);  // "ABC"
    SetWord(kCallKeyB, 4);  // "Bcd"
    SortCallListByName(Img());
    // Names are compared without regard to case, and lower case goes first on a tie. "[Q" comes
    // last because letters count as upper case: '[' is 0x5B, above 'B' (0x42) but below 'b'
    // (0x62), so folding to lower case would put it before "abc".
    EXPECT_EQ(Names(5), (std::vector<std::string>{"1X", "abc", "ABC", "Bcd", "[Q"}));
    // Each key still names the same text: "ABC" went from position 1 to 2 and "Bcd" from 4 to 3.
    EXPECT_EQ(Word(kCallKeyA), 2);
    EXPECT_EQ(Word(kCallKeyB), 3);
    // The links run through the new order, the first entry's previous being the last.
    EXPECT_EQ(Rec(kKindCallList, 0).PrevLink, 4);
    EXPECT_EQ(Rec(kKindCallList, 0).NextLink, 1);
    EXPECT_EQ(Rec(kKindCallList, 4).NextLink, 0);
    EXPECT_EQ(Word(106908), 4);
}

TEST_F(CallRefsTest, NameComparison) {
    auto text = [](const char* s) {
        RecordText t;
        // Record names are padded with spaces and have no terminator. The padding also decides the
        // order of "ab" and "abc", since a space sorts below 'c'. The copy has no length check, so
        // a name must fit in RecordText.
        t.fill(' ');
        std::memcpy(t.data(), s, std::strlen(s));
        return t;
    };
    struct Case {
        const char* j;
        const char* i;
        bool precedes;
    };
    // Where names differ in case alone, the first such letter decides: for "abC" and "aBc" it is
    // the second, and the lower-case b goes first. Equal names give false, so the order is strict.
    const Case cases[] = {
        {"abc", "ABC", true}, {"ABC", "abc", false}, {"aBc", "abC", false}, {"abC", "aBc", true},
        {"1X", "abc", true},  {"[Q", "Bcd", false},  {"Bcd", "[Q", true},   {"abc", "abc", false},
        {"ab", "abc", true},  {"b", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallListNamePrecedes(text(c.j), text(c.i)), c.precedes) << c.j << " before " << c.i;
}

TEST_F(CallRefsTest, SortByNumber) {
    int last_word = 0x1234;
    SetWord(106908, last_word);
    SetWord(106910, last_word);
    MakeCallList(0);
    SortCallListByNumber(Img());  // an empty list writes neither word
    EXPECT_EQ(Word(106908), last_word);
    EXPECT_EQ(Word(106910), last_word);

    MakeCallList(4);
    const int numbers[] = {30, 10, 40, 20};
    for (int i = 0; i < 4; ++i) Edit(kKindCallList, i, [&](datCh& r) { r.ListNo = numbers[i]; });
    SetWord(kConvSlot, 2);  // "E2", number 40
    SortCallListByNumber(Img());
    // The numbers 10, 20, 30 and 40 put E1, E3, E0 and E2 in order. The sort then renumbers the
    // entries from 1 without gaps, so the old numbers are lost.
    EXPECT_EQ(Names(4), (std::vector<std::string>{"E1", "E3", "E0", "E2"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Rec(kKindCallList, i).ListNo, i + 1);
    // With four entries this word gets the last position, 3, and the next one gets 4.
    EXPECT_EQ(Word(106908), 3);
    EXPECT_EQ(Word(106910), 4);
    EXPECT_EQ(Word(kConvSlot), 3);
}

TEST_F(CallRefsTest, FirstLetterIndex) {
    MakeCallList(6);
    const char* names[] = {"1X", "[Q", "abc", "Abd", "Bcd", "zz"};
    for (int i = 0; i < 6; ++i) SetName(i, names[i]);
    RebuildCallListAlphaIndex(Img());
    // The 28 words are two for names that begin with no letter, then one for each letter from
    // 106856 up to 106906. 500 stands for no entry.
    for (int k = 0; k < 28; ++k) EXPECT_EQ(Word(106852 + 2 * k), 500) << "word " << k;  // no entry selected

    // Entries count for the index once Sel is set; the names are the same as in the pass that gave
    // 500 throughout.
    for (int i = 0; i < 6; ++i) Edit(kKindCallList, i, [](datCh& r) { r.Sel = 1; });
    RebuildCallListAlphaIndex(Img());
    auto letter = [&](char c) { return Word(106856 + 2 * (c - 'A')); };
    // "abc" at 2 and "Abd" at 3 share the word for A whatever their case, and the lower position
    // is kept.
    EXPECT_EQ(letter('A'), 2);
    EXPECT_EQ(letter('B'), 4);
    EXPECT_EQ(letter('Z'), 5);
    EXPECT_EQ(letter('C'), 500);
    EXPECT_EQ(Word(106854), 0);  // a name beginning at or below 0x40
    EXPECT_EQ(Word(106852), 1);  // another name that does not begin with a letter
}

TEST_F(CallRefsTest, WarningNamesEachPlace) {
    MakeCallList(6);
    SetWord(kCallKeyB, 4);
    EXPECT_EQ(CallListWarningPlaces(Img(), 4, 4),
              (std::vector<std::string>{"GI_AppMess_CallListWarn_SheetName_KeyAssign"}));
    // The text is built from the places found: the top block, the place names, a blank line, then
    // the two closing blocks. When no place refers to the range, the result is an empty string and
    // not a warning without places.
    const std::string text = BuildCallListDeleteWarning(Img(), 4, 4);
    EXPECT_EQ(text, LookupTextBlock("GI_AppMess_CallListWarn_Delete_Top") + "\n" +
                        LookupText("GI_AppMess_CallListWarn_SheetName_KeyAssign", 0) + "\n\n" +
                        LookupTextBlock("GI_AppMess_CallListWarn_Delete_Info") + "\n" +
                        LookupTextBlock("GI_AppMess_Conv_Delete"));
    EXPECT_EQ(BuildCallListDeleteWarning(Img(), 1, 3), "");  // (call key A names entry 0)

    // Places show only under the options that offer them.
    SetWord(kConvSlot + 6, 1);
    SetWord(kSstGps, 2);
    SetWord(kReset1, 3);  // one-based: entry 2
    EXPECT_TRUE(CallListWarningPlaces(Img(), 1, 2).empty());
    doc.SetOption(1, true);   // conventional
    doc.SetOption(2, true);   // single-site trunking
    doc.SetOption(7, true);   // 5-tone
    doc.SetOption(10, true);  // 2-tone/5-tone
    // The places come in a fixed order and not in the order they were set: kSstGps was written
    // before kReset1, yet GPS is last. Both ends of the range count, so entry 1 (zone slot) and
    // entry 2 (GPS, and reset word 3 less one) are caught.
    EXPECT_EQ(CallListWarningPlaces(Img(), 1, 2),
              (std::vector<std::string>{"GI_AppMess_CallListWarn_SheetName_Zone",
                                        "GI_AppMess_CallListWarn_SheetName_5TReset1",
                                        "GI_AppMess_CallListWarn_SheetName_GPS"}));
}

TEST_F(CallRefsTest, RowDeleteWarnsAndCancelKeepsTheList) {
    MakeCallList(6);
    SetWord(kCallKeyB, 4);
    // The whole image is kept so that a cancelled delete can be compared byte for byte, not just
    // by its list count.
    const std::vector<uint8_t> before(Img().Bytes(), Img().Bytes() + Img().Size());
    RowCommandState st = Selection(kRowDelete, 3, 4);
    Run(st, kKindCallList, 3, 0, 5);  // the warning's default button is Cancel
    EXPECT_EQ(std::vector<uint8_t>(Img().Bytes(), Img().Bytes() + Img().Size()), before);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, BuildCallListDeleteWarning(Img(), 3, 4));
    // The mask keeps the low ten bits, which hold the buttons, icon and default button; higher
    // flag bits may differ.
    EXPECT_EQ(boxes.Shown()[0].flags & 0x3FF, mb::kOkCancel | mb::kIconWarning | mb::kDefButton2);

    // The answer has to be set before the command runs again, or the box would give Cancel as
    // before.
    boxes.Answer(kIdOk);
    Run(st, kKindCallList, 3, 0, 5);
    EXPECT_EQ(CountSent(ev::DeleteCallListEntry), 2);
    EXPECT_EQ(GetListCount(kKindCallList), 4);
    EXPECT_EQ(Names(4), (std::vector<std::string>{"E0", "E1", "E2", "E5"}));
    // Key B named E4, one of the two deleted rows, so it falls back to 0 and does not follow E5 to
    // its new position 3.
    EXPECT_EQ(Word(kCallKeyB), 0);
}

TEST_F(CallRefsTest, RowInsertAppendsToTheCallList) {
    MakeCallList(3);
    SetWord(kCallKeyA, 1);
    RowCommandState st = Selection(kRowInsert, 1, 1);
    Run(st, kKindCallList, 1, 0, 2);
    // The selection is row 1, but the new entry goes to position 3, behind the existing ones, so
    // no reference has to move.
    EXPECT_EQ(GetListCount(kKindCallList), 4);
    EXPECT_EQ(Names(3), (std::vector<std::string>{"E0", "E1", "E2"}));
    EXPECT_EQ(Word(kCallKeyA), 1);
    EXPECT_EQ(Word(places::kCallListSlots + 6), 3);  // the lowest free slot
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].code, ev::InsertCallListEntry);
    EXPECT_EQ(events[0].b, 3);
}

TEST_F(CallRefsTest, InsertInTheMiddleKeepsReferencesOnTheirEntries) {
    MakeCallList(4);
    SetWord(kCallKeyA, 2);
    int changes = 0;
    // This calls the insert directly, because the row command would append. It makes room at
    // position 1 and shifts E2 and key A from 2 to 3, but the list count has to be raised
    // separately afterwards.
    ASSERT_TRUE(InsertListEntry(Img(), doc.defaults, 5, kKindCallList, 1, 1, changes));
    IncListCount(kKindCallList);
    EXPECT_EQ(EntryName(3), "E2");
    EXPECT_EQ(Word(kCallKeyA), 3);
}

TEST_F(CallRefsTest, MovingCallListEntriesMovesTheirReferences) {
    MakeCallList(5);
    SetWord(kCallKeyA, 1);
    SetWord(kCallKeyB, 3);
    RowCommandState st = Selection(kRowMoveDown, 1, 2);
    Run(st, kKindCallList, 1, 0, 4);
    // Moving rows 1 and 2 down by one amounts to lifting E3 from 3 to 1, so key A goes from 1 to 2
    // and key B from 3 to 1.
    EXPECT_EQ(Names(5), (std::vector<std::string>{"E0", "E3", "E1", "E2", "E4"}));
    EXPECT_EQ(Word(kCallKeyA), 2);
    EXPECT_EQ(Word(kCallKeyB), 1);
}

TEST_F(CallRefsTest, IdFilters) {
    MakeCallList(2);
    datCh record(&Img());
    const uint8_t low[4] = {0x00, 0x00, 0x00, 0x10};
    const uint8_t high[4] = {0x00, 0x00, 0x10, 0x00};
    const uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_FALSE(IsCallListId1Filtered(0, record, low, high, 0));
    EXPECT_FALSE(IsCallListId1Filtered(0, record, low, high, 3));
    EXPECT_TRUE(IsCallListId1Filtered(0, record, low, high, 1));  // ID 0 lies below low
    EXPECT_FALSE(IsCallListId1Filtered(0, record, zero, high, 1));
    // Modes 1 and 2 give opposite results for the same bounds: ID 0 passes mode 1 and is filtered
    // in mode 2.
    EXPECT_TRUE(IsCallListId1Filtered(0, record, zero, high, 2));
    // A null lower bound filters the entry here, where a zero one lets it pass. Mode 1 gets its
    // upper bound in the second array and mode 2 in the third, with null in the other.
    EXPECT_TRUE(IsCallListId2Filtered(0, record, nullptr, high, nullptr, 1));
    EXPECT_FALSE(IsCallListId2Filtered(0, record, zero, high, nullptr, 1));
    EXPECT_FALSE(IsCallListId2Filtered(0, record, zero, nullptr, high, 2));
    EXPECT_TRUE(IsCallListId2Filtered(0, record, low, nullptr, high, 2));
}

TEST_F(CallRefsTest, WarningPlaceOfEachReference) {
    // Every option on; each case names entry 5 from one place only.
    for (const int bit : {1, 2, 3, 6, 7, 8, 10}) doc.SetOption(bit, true);
    SetProfileCount(1, kKindDigiProfConv);
    SetProfileCount(1, kKindDigiProfSst);
    SetProfileCount(1, kKindDigiProfMst);
    SetProfileCount(1, kKindAnaProfSignaling);
    struct Case {
        const char* place;
        std::function<void(bool)> use;  // true: name entry 5, false: name nothing of 5..5
    };
    auto word = [&](int address, int on, int off) {
        // The returned lambda outlives this call, so it must copy the address and both values;
        // references to the parameters would dangle by the time a case runs.
        return [=, this](bool u) { SetWord(address, u ? on : off); };
    };
    auto profile = [&](ChKind kind, int32_t datChFields::*field) {
        return [=, this](bool u) { Edit(kind, 0, [&](datCh& p) { p.*field = u ? 5 : 0x7FFF; }); };
    };
    // The "on" value follows the form of each place: 5 where the entry number is plain, 6 or
    // 0x8006 where it is one-based. The "off" value names nothing or an entry outside 5..5.
    const Case cases[] = {
        {"Zone", word(kConvSlot + 10, 5, 0)},
        {"ConvProf", profile(kKindDigiProfConv, &datChFields::TgList)},
        {"SSTProf", profile(kKindDigiProfSst, &datChFields::IndList)},
        {"MSTProf", profile(kKindDigiProfMst, &datChFields::TgList)},
        {"Stat", word(kConvStatus, 5, 0)},
        {"2TCode",
         [this](bool u) { Edit(kKindTwoToneCode, 3, [&](datCh& c) { c.TwoToneCodeNo = u ? 5 : 0; }); }},
        {"AnaProf", profile(kKindAnaProfSignaling, &datChFields::StnC)},
        {"5TABC", word(kRxCodeAbc + 68 * 2, 6, 0)},
        {"5TReset2", word(106850, 6, 0)},
        {"Emer", word(109940, 0x8006, 0x8000)},
        {"GPS", word(kSstGps, 5, 0)},
        {"KeyAssign", word(kCallKeyA, 5, 1)},
    };
    MakeCallList(8);
    SetWord(kCallKeyA, 1);
    // All places are switched off first, so that a later match can come from the case under test
    // alone.
    for (const Case& c : cases) c.use(false);
    ASSERT_TRUE(CallListWarningPlaces(Img(), 5, 5).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        c.use(true);
        EXPECT_EQ(CallListWarningPlaces(Img(), 5, 5),
                  (std::vector<std::string>{std::string("GI_AppMess_CallListWarn_SheetName_") + c.place}));
        // Without this the next case would report two places.
        c.use(false);
    }
}
