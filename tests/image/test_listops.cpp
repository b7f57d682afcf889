// List operations and row commands: shifts, references that follow them, template resets and
// the refusals that leave the image unchanged.
#include "tests/image/test_listops_fixture.h"

namespace {

// Edits lists in an image and checks everything that has to move with the entries: records,
// references, counts, selection and messages. Row commands go through Run, with a RowCommandState,
// a list kind, a row and the lowest and highest row allowed; other tests call DeleteListEntry,
// FixRefsMove and the like directly on the image. Records get distinct frequencies from Freq(i),
// so one that moved can be recognised at its new place. Answers to message boxes are scripted
// before the command that asks, and many refusals are checked by comparing the whole image with an
// earlier copy.
constexpr int kGpsWord = 106812;
constexpr int kGpsFixedByte = 116396;

}  // namespace

TEST_F(ListOpsTest, DeletingChannel5FixesScanListChannels) {
    MakeChannels(10);
    // List 2 holds channel 5 in both priorities and 9 for transmit; list 3 holds 5 for transmit
    // and 4 as priority. So a deleted, a higher and a lower number all occur.
    Edit(kKindScan, 2, [](datCh& s) {
        s.Prio1Ch = 5;
        s.Prio1Type = 5;
        s.TxCh = 9;
        s.TxChType = 5;
        s.Prio2Ch = 5;
        s.Prio2Type = 5;
        s.Prio2On = 1;
    });
    Edit(kKindScan, 3, [](datCh& s) {
        s.TxCh = 5;
        s.TxChType = 5;
        s.Prio1Ch = 4;
    });
    boxes.Answer(kIdOk);
    RowCommandState st = Selection(kRowDelete, 5, 5);
    Run(st, kKindMch, 5, 0, 9);

    const datCh s2 = Rec(kKindScan, 2);
    // A reference to the deleted channel goes to number 0, but the type differs by field: the
    // first priority falls to type 1, the second priority and the transmit channel to type 0. The
    // 9 moves down to 8 and keeps its type.
    EXPECT_EQ(s2.Prio1Ch, 0);
    EXPECT_EQ(s2.Prio1Type, 1);
    EXPECT_EQ(s2.TxCh, 8);
    EXPECT_EQ(s2.TxChType, 5);
    EXPECT_EQ(s2.Prio2Ch, 0);
    EXPECT_EQ(s2.Prio2Type, 0);
    EXPECT_EQ(s2.Prio2On, 0);
    const datCh s3 = Rec(kKindScan, 3);
    EXPECT_EQ(s3.TxCh, 0);
    EXPECT_EQ(s3.TxChType, 0);
    EXPECT_EQ(s3.Prio1Ch, 4);

    // The channels closed up, the freed last place came from the template, the bank shrank.
    EXPECT_EQ(BankChannelCount(0), 9);
    EXPECT_EQ(Rec(kKindMch, 4).RxFreq, Freq(4));
    EXPECT_EQ(Rec(kKindMch, 5).RxFreq, Freq(6));
    EXPECT_EQ(Rec(kKindMch, 8).RxFreq, Freq(9));
    EXPECT_EQ(Rec(kKindMch, 127).RxFreq, 0);
    EXPECT_EQ(CountSent(ev::DeleteChannel), 1);
    EXPECT_FALSE(ChannelDeleteActive());
    EXPECT_EQ(st.jumpIndex, 5);
    EXPECT_EQ(st.jumpRequest, 1);
}

TEST_F(ListOpsTest, GpsChannelWordFollowsChannels) {
    struct Case {
        const char* what;
        int word;
        int op;  // 0 delete, 1 insert
        int s;
        int expected;
        bool fixed_after;
    };
    // 128 stands for no channel, as valid numbers end at 127. Deleting at 5 turns 5 into 128 and
    // clears the mark, turns 9 into 8 and leaves 3; inserting at 5 turns 5 into 6 and leaves 4. A
    // word that is already 128 is not shifted.
    const Case cases[] = {
        {"deleting the GPS channel", 5, 0, 5, 128, false},
        {"deleting a lower channel", 9, 0, 5, 8, true},
        {"deleting a higher channel", 3, 0, 5, 3, true},
        {"none stays none on delete", 128, 0, 5, 128, true},
        {"inserting below", 5, 1, 5, 6, true},
        {"inserting above", 4, 1, 5, 4, true},
        {"none stays none on insert", 128, 1, 0, 128, true},
        // An insert that moves the last channel to 128 leaves the fixed mark alone.
        {"inserting below the last channel", 127, 1, 0, 128, true},
        {"deleting the last channel", 127, 0, 127, 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetWord(kGpsWord, c.word);
        // Set again before each case, so a cleared mark can only come from the edit under test.
        imgbits::SetBit(Img(), kGpsFixedByte, 3, true);
        int changes = 0;
        if (c.op == 0)
            DeleteListEntryNoGroup(Img(), doc.defaults, 128, kKindMch, c.s, changes);
        else
            InsertListEntryNoGroup(Img(), doc.defaults, 128, kKindMch, c.s, changes);
        EXPECT_EQ(Word(kGpsWord), c.expected);
        EXPECT_EQ(imgbits::TestBit(Img(), kGpsFixedByte, 3), c.fixed_after);
        EXPECT_EQ(changes & (kChangeListShifted | kChangeRecordReset),
                  kChangeListShifted | kChangeRecordReset);
    }
    // A move leaves 128 alone as well, here with rows 4 to 6 going down by one.
    SetWord(kGpsWord, 128);
    FixRefsMove(Img(), kKindMch, 4, 6, +1);
    EXPECT_EQ(Word(kGpsWord), 128);
}

TEST_F(ListOpsTest, ChannelGroupsFollowChannelsLikeTheGpsWord) {
    Edit(kKindChGrp, 0, [](datCh& g) {
        g.ChGrpType = 1;
        g.ChGrpNumber = 5;
    });
    Edit(kKindChGrp, 1, [](datCh& g) {
        g.ChGrpType = 1;
        g.ChGrpNumber = 9;
    });
    Edit(kKindChGrp, 2, [](datCh& g) {
        g.ChGrpType = 0;  // not a channel: left alone
        g.ChGrpNumber = 9;
    });
    // Group 0 named the deleted channel and becomes 128, while group 1 goes from 9 to 8. The
    // insert at 2 lifts group 1 back to 9 and leaves the 128, and moving row 9 up brings it to 8
    // once more. Group 2 also held 9, but its type keeps it out.
    FixRefsDelete(Img(), kKindMch, 5);
    EXPECT_EQ(Rec(kKindChGrp, 0).ChGrpNumber, 128);
    EXPECT_EQ(Rec(kKindChGrp, 1).ChGrpNumber, 8);
    EXPECT_EQ(Rec(kKindChGrp, 2).ChGrpNumber, 9);
    FixRefsInsert(Img(), kKindMch, 2);
    EXPECT_EQ(Rec(kKindChGrp, 0).ChGrpNumber, 128);
    EXPECT_EQ(Rec(kKindChGrp, 1).ChGrpNumber, 9);
    FixRefsMove(Img(), kKindMch, 9, 9, -1);
    EXPECT_EQ(Rec(kKindChGrp, 1).ChGrpNumber, 8);
}

TEST_F(ListOpsTest, DeletingAProfileFixesPresentChannelsOnly) {
    MakeChannels(3);
    Edit(kKindMch, 0, [](datCh& r) { r.DigiProfConv = 3; });
    Edit(kKindMch, 1, [](datCh& r) { r.DigiProfConv = 7; });
    Edit(kKindMch, 2, [](datCh& r) { r.DigiProfConv = 2; });
    Edit(kKindMch, 50, [](datCh& r) { r.DigiProfConv = 7; });  // not present
    SetProfileCount(10, kKindDigiProfConv);
    int changes = 0;
    // Profile 3 goes: its user falls back to profile 0, 7 becomes 6, and 2 stays. Channel 50 lies
    // beyond the three present channels, so its 7 is left as it is.
    DeleteListEntry(Img(), doc.defaults, 10, kKindDigiProfConv, 3, 1, changes);
    EXPECT_EQ(Rec(kKindMch, 0).DigiProfConv, 0);
    EXPECT_EQ(Rec(kKindMch, 1).DigiProfConv, 6);
    EXPECT_EQ(Rec(kKindMch, 2).DigiProfConv, 2);
    EXPECT_EQ(Rec(kKindMch, 50).DigiProfConv, 7);
}

TEST_F(ListOpsTest, InsertingIntoEachCappedProfileKind) {
    struct Case {
        ChKind kind;
        int32_t datChFields::*field;
        int before;
        int after;
    };
    // An insert at 0 lifts each reference by one up to a cap: 128 for the first two kinds and 32
    // for kKindAnaProfSignaling, where a value already at the cap stays. For kKindDigiProfMst 200
    // still goes to 201, so the 128 does not apply there.
    const Case cases[] = {
        {kKindDigiProfConv, &datChFields::DigiProfConv, 128, 128},
        {kKindDigiProfConv, &datChFields::DigiProfConv, 5, 6},
        {kKindDigiProfSst, &datChFields::DigiProfSst, 128, 128},
        {kKindDigiProfSst, &datChFields::DigiProfSst, 127, 128},
        {kKindDigiProfMst, &datChFields::DigiProfMst, 200, 201},
        {kKindAnaProfSignaling, &datChFields::AnaProf, 32, 32},
        {kKindAnaProfSignaling, &datChFields::AnaProf, 31, 32},
        {kKindAnaProfSignaling, &datChFields::AnaProf, 0, 1},
    };
    MakeChannels(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.before);
        Edit(kKindMch, 0, [&](datCh& r) { r.*c.field = c.before; });
        int changes = 0;
        ASSERT_TRUE(InsertListEntry(Img(), doc.defaults, 5, c.kind, 0, 1, changes));
        EXPECT_EQ(Rec(kKindMch, 0).*c.field, c.after);
    }
}

TEST_F(ListOpsTest, ProfileEventsInsertAndDeleteThroughTheController) {
    SetProfileCount(2, kKindDigiProfSst);
    MakeChannels(2);
    Edit(kKindMch, 0, [](datCh& r) { r.DigiProfSst = 1; });
    Edit(kKindDigiProfSst, 1, [](datCh& p) { p.TgList = 42; });

    RowCommandState ins = Selection(kRowInsert, 0, 0);
    // Inserting at 0 pushes both profiles down, so the channel that used profile 1 must name 2 to
    // keep the same one. The value 42 shows where that profile went.
    Run(ins, kKindDigiProfSst, 0, 0, 1);
    EXPECT_EQ(GetProfileCount(kKindDigiProfSst), 3);
    const datCh fresh = Rec(kKindDigiProfSst, 0);
    EXPECT_EQ(fresh.ProfOn, 1);
    EXPECT_EQ(fresh.IndList, 0x7FFF);
    EXPECT_EQ(fresh.TgList, 0x7FFF);
    EXPECT_EQ(Rec(kKindDigiProfSst, 2).TgList, 42);
    EXPECT_EQ(Rec(kKindMch, 0).DigiProfSst, 2);

    boxes.Answer(kIdOk);
    RowCommandState del = Selection(kRowDelete, 0, 0);
    Run(del, kKindDigiProfSst, 0, 0, 2);
    EXPECT_EQ(GetProfileCount(kKindDigiProfSst), 2);
    EXPECT_EQ(Rec(kKindDigiProfSst, 1).TgList, 42);
    EXPECT_EQ(Rec(kKindMch, 0).DigiProfSst, 1);
}

TEST_F(ListOpsTest, MovingABlockOfChannelsDown) {
    MakeChannels(10);
    // Channels 4 to 6 change places with channel 7. References into the block rise by one, 7 drops
    // by the block's length of three to 4, and 3 and 8 lie outside and stay.
    const int refs[] = {3, 4, 5, 6, 7, 8};
    const int expected[] = {3, 5, 6, 7, 4, 8};
    for (int k = 0; k < 6; ++k) {
        Edit(kKindScan, k, [&](datCh& s) { s.TxCh = refs[k]; });
    }
    RowCommandState st = Selection(kRowMoveDown, 4, 6);
    Run(st, kKindMch, 4, 0, 9);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Rec(kKindScan, k).TxCh, expected[k]) << "scan list " << k;
    EXPECT_EQ(Rec(kKindMch, 4).RxFreq, Freq(7));
    EXPECT_EQ(Rec(kKindMch, 5).RxFreq, Freq(4));
    EXPECT_EQ(Rec(kKindMch, 7).RxFreq, Freq(6));
    // The jump goes to the leading edge of the block: 7 when moving down, 4 when moving up. The
    // selection travels with the block, so the command can be repeated.
    EXPECT_EQ(st.jumpIndex, 7);
    EXPECT_EQ(st.jumpRequest, 1);
    EXPECT_EQ(st.selFirst, 5);
    EXPECT_EQ(st.selLast, 7);
    EXPECT_TRUE(st.selectionFlags & kSelNewSelection);

    // Up again restores the order; at the allowed edge nothing moves.
    st.command = kRowMoveUp;
    // Uses the state as the first move left it, with rows 5 to 7 selected, which is why the row
    // passed is 5.
    Run(st, kKindMch, 5, 0, 9);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Rec(kKindScan, k).TxCh, refs[k]);
    EXPECT_EQ(st.jumpIndex, 4);
    const std::vector<uint8_t> before(Img().Bytes(), Img().Bytes() + Img().Size());
    // Row 9 is the highest allowed, so the block 8 to 9 has nowhere to go.
    RowCommandState edge = Selection(kRowMoveDown, 8, 9);
    Run(edge, kKindMch, 8, 0, 9);
    EXPECT_EQ(std::vector<uint8_t>(Img().Bytes(), Img().Bytes() + Img().Size()), before);
}

TEST_F(ListOpsTest, ReferenceChannelsAreNotDeleted) {
    MakeChannels(6);
    // One reference channel in the middle of the selection stops the delete of all three rows;
    // nothing is deleted in part.
    Edit(kKindMch, 3, [](datCh& r) { r.Attr |= kAttrIsRef2; });
    const std::vector<uint8_t> before(Img().Bytes(), Img().Bytes() + Img().Size());
    boxes.Answer(kIdOk);
    RowCommandState st = Selection(kRowDelete, 2, 4);
    Run(st, kKindMch, 2, 0, 5);
    EXPECT_EQ(std::vector<uint8_t>(Img().Bytes(), Img().Bytes() + Img().Size()), before);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, LookupTextBlock("GI_AppMess_ChErr_DelPrio"));
    EXPECT_EQ(CountSent(ev::DeleteChannel), 0);
    EXPECT_EQ(st.jumpRequest, 1);  // the sheet still goes back to the selection
}

TEST_F(ListOpsTest, ThirdReferenceIsSwitchedOffBeforeDeleting) {
    MakeChannels(6);
    Edit(kKindMch, 3,
         [](datCh& r) { r.Attr = static_cast<uint16_t>((r.Attr | kAttrIsRef3) & ~kAttrRef3Off); });
    ASSERT_TRUE(Rec(kKindMch, 3).Attr & kAttrIsRef3);
    boxes.Answer(kIdOk);
    RowCommandState st = Selection(kRowDelete, 3, 3);
    Run(st, kKindMch, 3, 0, 5);
    // The off bit is read from channel 0, not from the deleted row, so it is not tied to one
    // channel's record. Unlike the second reference, the third does not block the delete.
    EXPECT_TRUE(Rec(kKindMch, 0).Attr & kAttrRef3Off);
    EXPECT_EQ(BankChannelCount(0), 5);
}

TEST_F(ListOpsTest, RefusalsLeaveTheImageUnchanged) {
    MakeChannels(4);
    SetProfileCount(1, kKindAnaProfSignaling);
    MakeCallList(3);
    const std::vector<uint8_t> before(Img().Bytes(), Img().Bytes() + Img().Size());
    // Compares all bytes with the copy made after the setup. Each section must leave the image as
    // it was, which is why the sections can share it.
    auto unchanged = [&] {
        return std::vector<uint8_t>(Img().Bytes(), Img().Bytes() + Img().Size()) == before;
    };

    {  // the last profile of a list stays
        boxes.Answer(kIdOk);
        RowCommandState st = Selection(kRowDelete, 0, 0);
        Run(st, kKindAnaProfSignaling, 0, 0, 0);
        EXPECT_TRUE(unchanged());
        EXPECT_EQ(boxes.Shown().back().text, LookupTextBlock("GI_AppMess_ListErr_NoList"));
    }
    {  // the user cancels the delete
        boxes.Answer(kIdCancel);
        RowCommandState st = Selection(kRowDelete, 1, 2);
        Run(st, kKindMch, 1, 0, 3);
        EXPECT_TRUE(unchanged());
        // A cancelled delete asks for no jump, unlike one refused over a reference channel.
        EXPECT_EQ(st.jumpRequest, 0);
    }
    {  // the call-list coverage rule refuses
        // With the host refusing, the recorded call shows that it was asked once for the whole
        // selection, not once per row. The flag is put back afterwards for the later sections.
        host.coverage = false;
        RowCommandState st = Selection(kRowDelete, 0, 1);
        Run(st, kKindCallList, 0, 0, 2);
        EXPECT_TRUE(unchanged());
        ASSERT_EQ(host.coverage_calls.size(), 1u);
        EXPECT_EQ(host.coverage_calls[0], (std::array<int, 3>{0, 1, 1}));
        host.coverage = true;
    }
    {  // the user cancels the clear
        boxes.Answer(kIdCancel);
        RowCommandState st = Selection(kRowClear, 0, 1);
        Run(st, kKindMch, 0, 0, 3);
        EXPECT_TRUE(unchanged());
    }
    {  // a list that the row delete and insert do not handle: nothing at all
        const size_t shown = boxes.Shown().size();
        for (const ChKind kind : {ChKind{4}, ChKind{28}, ChKind{36}, ChKind{64}}) {
            RowCommandState del = Selection(kRowDelete, 0, 0);
            Run(del, kind, 0, 0, 0);
            RowCommandState ins = Selection(kRowInsert, 0, 0);
            Run(ins, kind, 0, 0, 0);
        }
        EXPECT_TRUE(unchanged());
        EXPECT_EQ(boxes.Shown().size(), shown);
        EXPECT_EQ(CountSent(ev::DeleteChannel) + CountSent(ev::InsertChannel), 0);
    }
    {  // events with indexes outside their lists
        // With four channels, three call list entries and one profile, the indexes 4, 3 and 1 are
        // the first past the end. Such events must be answered with false, not just do nothing.
        EXPECT_FALSE(ApplyListEditEvent(ev::DeleteChannel, 0, 4));
        EXPECT_FALSE(ApplyListEditEvent(ev::DeleteChannel, 9, 0));
        EXPECT_FALSE(ApplyListEditEvent(ev::DeleteCallListEntry, 0, 3));
        EXPECT_FALSE(ApplyListEditEvent(ev::InsertCallListEntry, 0, 7));
        EXPECT_FALSE(ApplyListEditEvent(ev::DeleteProfileEntry, kKindAnaProfSignaling, 1));
        EXPECT_FALSE(ApplyListEditEvent(ev::InsertProfileEntry, 12, 0));
        EXPECT_TRUE(unchanged());
    }
}

TEST_F(ListOpsTest, FullChannelListRefusesInsert) {
    // 100 and 28 make 128 channels: the limit is on the total over the banks, not on one bank.
    SetBankChannelCount(0, 100);
    SetBankChannelCount(1, 28);
    const std::vector<uint8_t> before(Img().Bytes(), Img().Bytes() + Img().Size());
    RowCommandState st = Selection(kRowInsert, 3, 4);
    Run(st, kKindMch, 3, 0, 99);
    EXPECT_EQ(std::vector<uint8_t>(Img().Bytes(), Img().Bytes() + Img().Size()), before);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, LookupTextBlock("GI_AppMess_ChErr_Overflow"));
    EXPECT_EQ(CountSent(ev::InsertChannel), 0);
}

TEST_F(ListOpsTest, InsertingChannelsShiftsTheFollowingOnes) {
    MakeChannels(4);
    // Names channel 2, whose number must rise once for each of the two inserts: 2 to 3 to 4.
    Edit(kKindScan, 0, [](datCh& s) { s.Prio1Ch = 2; });
    RowCommandState st = Selection(kRowInsert, 1, 2);
    Run(st, kKindMch, 1, 0, 3);
    EXPECT_EQ(CountSent(ev::InsertChannel), 2);
    EXPECT_EQ(BankChannelCount(0), 6);
    EXPECT_EQ(Rec(kKindMch, 0).RxFreq, Freq(0));
    EXPECT_EQ(Rec(kKindMch, 1).RxFreq, 0);  // from the template
    EXPECT_EQ(Rec(kKindMch, 2).RxFreq, 0);
    EXPECT_EQ(Rec(kKindMch, 3).RxFreq, Freq(1));
    EXPECT_EQ(Rec(kKindScan, 0).Prio1Ch, 4);
    EXPECT_TRUE(st.selectionFlags & kSelNewSelection);
}

TEST_F(ListOpsTest, ClearTakesTheTemplateRows) {
    MakeChannels(4);
    Edit(kKindMch, 2, [](datCh& r) { r.Attr |= kAttrIsRef1; });
    // Setting the attribute stores the channel number in this word, which lies just past the
    // channel records: 68010 + 128 * 26 = 71338. So resetting the record itself does not remove
    // the mark.
    ASSERT_EQ(Word(71338), 2);
    boxes.Answer(kIdOk);
    RowCommandState st = Selection(kRowClear, 1, 2);
    Run(st, kKindMch, 1, 0, 3);
    EXPECT_EQ(Rec(kKindMch, 1).RxFreq, 0);
    EXPECT_EQ(Rec(kKindMch, 2).RxFreq, 0);
    EXPECT_EQ(Rec(kKindMch, 3).RxFreq, Freq(3));
    EXPECT_TRUE(Rec(kKindMch, 2).Attr & kAttrIsRef1);  // the cleared row kept its reference mark
    // Clearing empties rows but, unlike deleting, neither closes them up nor changes the count.
    EXPECT_EQ(BankChannelCount(0), 4);
    EXPECT_EQ(boxes.Shown()[0].text, LookupTextBlock("GI_AppMess_Conv_Clear"));
}

TEST_F(ListOpsTest, DeletingARepeaterKeepsHomeMarksOnlyInsideTheGroupsBank) {
    // Banks 0, 1, 2 hold 3 LTR repeaters each (entries 0-2, 3-5, 6-8); bank 2 is on show and
    // its home repeater is position 3 (entry 8).
    const int bank2_home = 113264 + 8 * 2 + 7;
    // Called again before the second delete, because the first one shifts entries, a count and the
    // home byte.
    auto setup = [&] {
        for (int b = 0; b < 3; ++b) SetBankListCount(b, 3, kKindRpt);
        for (int i = 0; i < 9; ++i) Edit(kKindRpt, i, [&](datCh& r) { r.RptRxFreq = Freq(i); });
        Img().SetByte(bank2_home, 3);
    };
    current_bank = 2;
    setup();
    int changes = 0;
    // The sixth argument counts banks from 1, so 3 means bank 2. Entry 8 moves to 7, now the
    // second place of its bank, and the home goes from 3 to 2.
    DeleteListEntry(Img(), doc.defaults, 160, kKindRpt, 6, 3, changes);  // in bank 2
    EXPECT_EQ(Img().GetByte(bank2_home), 2);                             // the home followed its entry
    EXPECT_EQ(Rec(kKindRpt, 6).RptRxFreq, Freq(7));
    EXPECT_EQ(Rec(kKindRpt, 8).RptRxFreq, 0);

    setup();
    // Entry 8 moves to 7 here too, yet the home byte keeps its 3: bank 2 now starts at entry 5, so
    // its third place is still the same repeater.
    DeleteListEntry(Img(), doc.defaults, 160, kKindRpt, 3, 2, changes);  // in bank 1
    EXPECT_EQ(Img().GetByte(bank2_home), 3);  // entry 8's new place lies outside bank 1
}

TEST_F(ListOpsTest, BankMoveExchangesChannelsWithTheirReferences) {
    SetBankChannelCount(0, 2);
    SetBankChannelCount(1, 3);
    SetBankChannelCount(2, 2);
    for (int i = 0; i < 7; ++i) Edit(kKindMch, i, [&](datCh& r) { r.RxFreq = Freq(i); });
    Edit(kKindScan, 0, [](datCh& s) { s.TxCh = 2; });  // first channel of bank 1
    Edit(kKindScan, 1, [](datCh& s) { s.TxCh = 5; });  // first channel of bank 2
    MoveBank(Img(), kKindMch, 6, 1, +1);
    EXPECT_EQ(BankChannelCount(1), 2);
    EXPECT_EQ(BankChannelCount(2), 3);
    // Each number is the old place of the channel now there: the two of bank 2 come before the
    // three of bank 1. So a reference to 2 becomes 4 and one to 5 becomes 2.
    const int order[] = {0, 1, 5, 6, 2, 3, 4};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Rec(kKindMch, i).RxFreq, Freq(order[i])) << "channel " << i;
    EXPECT_EQ(Rec(kKindScan, 0).TxCh, 4);
    EXPECT_EQ(Rec(kKindScan, 1).TxCh, 2);

    MoveBank(Img(), kKindMch, 6, 2, -1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Rec(kKindMch, i).RxFreq, Freq(i)) << "channel " << i;
    EXPECT_EQ(Rec(kKindScan, 0).TxCh, 2);
    EXPECT_EQ(Rec(kKindScan, 1).TxCh, 5);
}

TEST_F(ListOpsTest, ZoneSlotSwapAndSavedStatusSets) {
    // Each zone has 32 bytes in the two word tables and 2 bytes in the third. Offsets 0 and 30 are
    // the first and last word of a slot, so a swap of only its beginning would show.
    SetWord(137274 + 32 * 1, 11);
    SetWord(137274 + 32 * 2, 22);
    SetWord(137530 + 32 * 2 + 30, 33);
    Img().SetByte(137786 + 2, 0xAA);
    SwapZoneCallListSlots(Img(), 1, +1);
    EXPECT_EQ(Word(137274 + 32 * 1), 22);
    EXPECT_EQ(Word(137274 + 32 * 2), 11);
    EXPECT_EQ(Word(137530 + 32 * 1 + 30), 33);
    EXPECT_EQ(Img().GetByte(137786 + 4), 0xAA);
    SwapZoneCallListSlots(Img(), 7, +1);  // no zone 8: nothing

    // Sets up the saved pair that each swap exchanges with DsTx and DsRx, so it comes first. 0 and
    // 1 become 1 and 0, and a second swap brings them back.
    InitDigStatusSavedFields();
    Edit(kKindDigStatus, 4, [](datCh& s) {
        s.DsTx = 0;
        s.DsRx = 1;
    });
    SwapDigStatusSavedFieldsStun(4);
    EXPECT_EQ(Rec(kKindDigStatus, 4).DsTx, 1);
    EXPECT_EQ(Rec(kKindDigStatus, 4).DsRx, 0);
    SwapDigStatusSavedFieldsStun(4);
    EXPECT_EQ(Rec(kKindDigStatus, 4).DsTx, 0);
    EXPECT_EQ(Rec(kKindDigStatus, 4).DsRx, 1);
    SwapDigStatusSavedFieldsStun(100);  // outside the list: nothing
}

TEST_F(ListOpsTest, CopyAndPasteRows) {
    MakeChannels(4);
    RowCommandState copy = Selection(kRowCopy, 1, 2);
    Run(copy, kKindMch, 1, 0, 5);
    EXPECT_TRUE(host.clip.AcceptsKind(kKindMch));
    EXPECT_EQ(host.clip.Count(), 2);
    EXPECT_EQ(copy.selFirst, 1);
    EXPECT_EQ(copy.selLast, 2);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, ev::StatusText);

    // Empty rows take the paste without a question; only the rows up to high are written.
    RowCommandState paste = Selection(kRowPaste, 5, 5);
    // Two rows are on the clipboard, but 5 is both the target and the highest row allowed, so only
    // the first is written and the selection covers just that row.
    Run(paste, kKindMch, 5, 0, 5);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Rec(kKindMch, 5).RxFreq, Freq(1));
    EXPECT_EQ(Rec(kKindMch, 6).RxFreq, 0);
    EXPECT_EQ(paste.selFirst, 5);
    EXPECT_EQ(paste.selLast, 5);

    // Rows that hold data are overwritten only when the user confirms.
    boxes.Answer(kIdCancel);
    RowCommandState over = Selection(kRowPaste, 0, 0);
    Run(over, kKindMch, 0, 0, 5);
    EXPECT_EQ(Rec(kKindMch, 0).RxFreq, Freq(0));
    EXPECT_EQ(boxes.Shown().back().text, LookupTextBlock("GI_AppMess_Conv_Overwrite"));
    boxes.Answer(kIdOk);
    Run(over, kKindMch, 0, 0, 5);
    EXPECT_EQ(Rec(kKindMch, 0).RxFreq, Freq(1));
    EXPECT_EQ(Rec(kKindMch, 1).RxFreq, Freq(2));

    // Another kind does not take the channels; a row outside the allowed rows copies nothing.
    RowCommandState other = Selection(kRowPaste, 0, 0);
    Run(other, kKindCEdit, 0, 0, 15);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    RowCommandState outside = Selection(kRowCopy, 3, 3);
    Run(outside, kKindMch, 3, 0, 2);
    // The count of 2 belongs to the earlier copy, which a copy that takes nothing must not
    // replace.
    EXPECT_EQ(host.clip.Count(), 2);
}

TEST_F(ListOpsTest, DigitalStatusRowsInUseAreNotCopied) {
    // Status records are 12 bytes apart, so this byte belongs to row 3, in the middle of the
    // selection. With 4 in it none of the three rows is copied; with 8 all of them are.
    Img().SetByte(133801 + 12 * 3, 4);
    RowCommandState st = Selection(kRowCopy, 2, 4);
    Run(st, kKindDigStatus, 2, 0, 99);
    EXPECT_FALSE(host.clip.AcceptsKind(kKindDigStatus));
    Img().SetByte(133801 + 12 * 3, 8);
    Run(st, kKindDigStatus, 2, 0, 99);
    EXPECT_EQ(host.clip.Count(), 3);
}

TEST_F(ListOpsTest, ZoneMoveExchangesRepeaterListsAndKeepsHomeBytes) {
    SetBankListCount(0, 2, kKindRpt);
    SetBankListCount(1, 3, kKindRpt);
    for (int i = 0; i < 5; ++i) Edit(kKindRpt, i, [&](datCh& r) { r.RptRxFreq = Freq(i); });
    const int home0 = 113264 + 7;
    const int home1 = 113264 + 8 + 7;
    Img().SetByte(home0, 2);
    Img().SetByte(home1, 1);
    // Banks of two and three entries change places, so entries 2 to 4 come first and 0 and 1
    // follow, and the counts go with them.
    MoveZone(Img(), kKindRpt, 159, 0, +1);
    EXPECT_EQ(BankListCount(0, kKindRpt), 3);
    EXPECT_EQ(BankListCount(1, kKindRpt), 2);
    const int order[] = {2, 3, 4, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Rec(kKindRpt, i).RptRxFreq, Freq(order[i])) << "entry " << i;
    // The home bytes stay with the bank and do not travel with the list: bank 0 keeps 2 and bank 1
    // keeps 1.
    EXPECT_EQ(Img().GetByte(home0), 2);
    EXPECT_EQ(Img().GetByte(home1), 1);
    MoveZone(Img(), kKindRpt, 159, 7, +1);  // no bank 8: nothing
    EXPECT_EQ(BankListCount(0, kKindRpt), 3);
}
