// Profile lists through the row commands and the controller's list events: the analog
// signalling and common profiles share their records, so an append of one keeps the fields of
// the record the other already uses and a shift of a used record is refused; every profile
// added is in use, and no operation touches another kind's records or counts.
#include "tests/image/test_listops_fixture.h"

namespace {

// The record areas of the profile kinds and the area each kind writes.
struct Area {
    int first;
    int length;
};
constexpr Area kJ{153420, 5 * 32};
constexpr Area kK{153580, 5 * 32};
constexpr Area kI{153740, 11 * 32};
constexpr Area kM{154092, 9 * 32};
constexpr Area kConv{149836, 7 * 128};
constexpr Area kSst{150732, 7 * 128};
constexpr Area kMst{151628, 7 * 128};

Area AreaOf(ChKind kind) {
    switch (kind) {
        case kKindAnaProfSignaling:
        case kKindAnaProfCommon:
            return kJ;
        case kKindAnaProf2Tone:
            return kK;
        case kKindAnaProf5Tone:
            return kI;
        case kKindAnaProfMsk:
            return kM;
        case kKindDigiProfConv:
            return kConv;
        case kKindDigiProfSst:
            return kSst;
        default:
            return kMst;
    }
}

constexpr ChKind kProfileKinds[] = {kKindDigiProfConv, kKindDigiProfSst, kKindDigiProfMst, kKindAnaProfSignaling,
                                    kKindAnaProfCommon, kKindAnaProf2Tone, kKindAnaProf5Tone, kKindAnaProfMsk};

class ProfileListTest : public ListOpsTest {
protected:
    // Every profile area filled with a pattern, kind 59 profile 1 as a new document holds it.
    void SetUp() override {
        for (const Area a : {kJ, kK, kI, kM, kConv, kSst, kMst})
            for (int k = 0; k < a.length; ++k) Img().SetByte(a.first + k, static_cast<uint8_t>(0x11 + k % 7));
        Edit(kKindAnaProfSignaling, 0, [](datCh& p) {
            p.ProfOn = 1;
            p.Log = 5;
            p.Moni = 3;
            p.Call = 1;
        });
        for (const ChKind kind : kProfileKinds) SetProfileCount(3, kind);
    }
    std::vector<uint8_t> Bytes(Area a) { return {Img().Bytes() + a.first, Img().Bytes() + a.first + a.length}; }
    // The records of the kinds other than 59 and 60 and the counts of all kinds but those two.
    std::vector<uint8_t> OthersBytes() {
        std::vector<uint8_t> all;
        for (const Area a : {kK, kI, kM, kConv, kSst, kMst}) {
            const std::vector<uint8_t> b = Bytes(a);
            all.insert(all.end(), b.begin(), b.end());
        }
        for (const ChKind kind : kProfileKinds)
            if (kind != kKindAnaProfSignaling && kind != kKindAnaProfCommon)
                all.push_back(static_cast<uint8_t>(GetProfileCount(kind)));
        return all;
    }
    void Counts(int c59, int c60) {
        SetProfileCount(c59, kKindAnaProfSignaling);
        SetProfileCount(c60, kKindAnaProfCommon);
    }
    std::vector<int> CountsOfKinds() {
        std::vector<int> counts;
        for (const ChKind kind : kProfileKinds) counts.push_back(GetProfileCount(kind));
        return counts;
    }
    void Insert(ChKind kind, int row) {
        RowCommandState st = Selection(kRowInsert, row, row);
        Run(st, kind, row, 0, 31);
    }
    void Delete(ChKind kind, int row) {
        boxes.Answer(kIdOk);
        RowCommandState st = Selection(kRowDelete, row, row);
        Run(st, kind, row, 0, 31);
    }
};

TEST_F(ProfileListTest, SharedRecordsOfSignallingAndCommonProfiles) {
    enum Op { kAppend, kInsert, kDelete };
    struct Case {
        const char* what;
        ChKind kind;
        Op op;
        int row;
        int c59, c60;  // counts before
        enum { kKept, kTemplate, kShifted, kRefused, kLastRowGone } result;
    };
    const Case cases[] = {
        {"first common profile of a new document", kKindAnaProfCommon, kAppend, 0, 1, 0, Case::kKept},
        {"signalling append below the common count", kKindAnaProfSignaling, kAppend, 1, 1, 3, Case::kKept},
        {"common append past both counts", kKindAnaProfCommon, kAppend, 2, 1, 2, Case::kTemplate},
        {"signalling append past both counts", kKindAnaProfSignaling, kAppend, 3, 3, 1, Case::kTemplate},
        {"common insert over a used signalling record", kKindAnaProfCommon, kInsert, 0, 1, 2, Case::kRefused},
        {"signalling insert over a used common record", kKindAnaProfSignaling, kInsert, 1, 3, 2, Case::kRefused},
        {"common insert past the signalling count", kKindAnaProfCommon, kInsert, 1, 1, 3, Case::kShifted},
        {"common delete of a used signalling record", kKindAnaProfCommon, kDelete, 0, 1, 2, Case::kRefused},
        {"signalling delete of a used common record", kKindAnaProfSignaling, kDelete, 2, 4, 3, Case::kRefused},
        {"signalling delete past the common count", kKindAnaProfSignaling, kDelete, 2, 4, 2, Case::kShifted},
        {"common delete of its last row, a used signalling record", kKindAnaProfCommon, kDelete, 1, 3, 2,
         Case::kLastRowGone},
        {"signalling delete of its last row, a used common record", kKindAnaProfSignaling, kDelete, 2, 3, 3,
         Case::kLastRowGone},
    };
    const std::vector<uint8_t> start(Img().Bytes(), Img().Bytes() + Img().Size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(Img().Bytes(), start.data(), start.size());
        Counts(c.c59, c.c60);
        const ChKind other = c.kind == kKindAnaProfCommon ? kKindAnaProfSignaling : kKindAnaProfCommon;
        const int count = GetProfileCount(c.kind);
        const std::vector<uint8_t> j_before = Bytes(kJ);
        const std::vector<uint8_t> others_before = OthersBytes();
        const datCh other_before = Rec(other, c.row);
        const size_t shown = boxes.Shown().size();
        if (c.op == kDelete)
            Delete(c.kind, c.row);
        else
            Insert(c.kind, c.row);
        EXPECT_EQ(GetProfileCount(other), c.kind == kKindAnaProfCommon ? c.c59 : c.c60);
        // The other kinds' records and counts stay; this kind's count follows the operation.
        const int delta = c.result == Case::kRefused ? 0 : (c.op == kDelete ? -1 : 1);
        EXPECT_EQ(GetProfileCount(c.kind), count + delta);
        EXPECT_EQ(OthersBytes(), others_before);
        // The records of the rows below the operation stay as they were.
        const std::vector<uint8_t> j_after = Bytes(kJ);
        EXPECT_TRUE(std::equal(j_before.begin(), j_before.begin() + 5 * c.row, j_after.begin()));
        switch (c.result) {
            case Case::kKept: {
                // The entry keeps the other list's fields; the append puts it in use.
                EXPECT_EQ(Rec(c.kind, c.row).ProfOn, 1);
                datCh kept = Rec(other, c.row);
                EXPECT_EQ(kept.ProfOn, 1);
                kept.ProfOn = other_before.ProfOn;
                EXPECT_TRUE(static_cast<datChFields&>(kept) == static_cast<const datChFields&>(other_before));
                EXPECT_EQ(Rec(kKindAnaProfSignaling, 0).Log, 5);
                break;
            }
            case Case::kTemplate: {
                const datCh added = Rec(c.kind, c.row);
                EXPECT_EQ(added.ProfOn, 1);
                EXPECT_EQ(added.Log, 0);
                break;
            }
            case Case::kShifted:
                EXPECT_NE(j_after, j_before);
                break;
            case Case::kLastRowGone:  // only the count changes: the shared record stays
                EXPECT_EQ(j_after, j_before);
                break;
            case Case::kRefused:
                EXPECT_EQ(j_after, j_before);
                ASSERT_EQ(boxes.Shown().size(), shown + 1);
                EXPECT_EQ(boxes.Shown().back().text, LookupTextBlock("GI_AppMess_ListErr_SharedProfile"));
                break;
        }
        if (c.result != Case::kRefused) {
            EXPECT_EQ(boxes.Shown().size(), shown + (c.op == kDelete ? 1 : 0));  // the delete question
        }
    }
}

TEST_F(ProfileListTest, EveryOtherKindStaysAsItWas) {
    // Appends, inserts in the middle and deletes of the kinds with records of their own.
    for (const ChKind kind : {kKindDigiProfConv, kKindDigiProfSst, kKindDigiProfMst, kKindAnaProf2Tone,
                              kKindAnaProf5Tone, kKindAnaProfMsk}) {
        for (const int op : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " op " << op);
            SetUp();
            const Area area = AreaOf(kind);
            std::vector<int> counts = CountsOfKinds();
            const std::vector<uint8_t> j = Bytes(kJ);
            std::vector<Area> others;
            for (const Area a : {kJ, kK, kI, kM, kConv, kSst, kMst})
                if (a.first != area.first) others.push_back(a);
            std::vector<std::vector<uint8_t>> before;
            for (const Area a : others) before.push_back(Bytes(a));
            const std::vector<uint8_t> own = Bytes(area);
            if (op == 0) Insert(kind, 3);  // append
            if (op == 1) Insert(kind, 1);
            if (op == 2) Delete(kind, 1);
            for (size_t k = 0; k < others.size(); ++k) EXPECT_EQ(Bytes(others[k]), before[k]) << others[k].first;
            const size_t at = static_cast<size_t>(std::find(std::begin(kProfileKinds), std::end(kProfileKinds), kind) -
                                                  std::begin(kProfileKinds));
            counts[at] += op == 2 ? -1 : 1;
            EXPECT_EQ(CountsOfKinds(), counts);
            EXPECT_NE(Bytes(area), own);
            if (op != 2) {
                EXPECT_EQ(Rec(kind, op == 0 ? 3 : 1).ProfOn, 1);
            }
            EXPECT_EQ(Bytes(kJ), j);
        }
    }
}

}  // namespace
