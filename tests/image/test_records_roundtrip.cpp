// Every coded record kind beside the memory channels: a record decoded from a filled image,
// encoded into a blank image and decoded again reads the same (all-ones images give every field
// its largest value, all-zeros its smallest), and encoding writes nothing outside the kind's own
// places.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/image/recordtest.h"

namespace {

// Keep these in ascending order: the kind test compares them with a list counted up from 0. Kinds
// 1 and 2 are absent here, and that test adds them in front.
constexpr ChKind kRecordKinds[] = {3,  4,  6,  7,  8,  9,  10, 11, 12, 14, 17, 18, 19, 21, 23, 24,
                                   25, 26, 28, 29, 30, 36, 51, 53, 54, 55, 59, 60, 61, 62, 63};

struct Fill {
    const char* name;
    int pattern;  // -1: random bytes with seed 1..
    unsigned seed;
};
const Fill kFills[] = {{"zeros", 0x00, 0}, {"ones", 0xFF, 0},  {"0x55", 0x55, 0}, {"0xAA", 0xAA, 0},
                       {"random1", -1, 1}, {"random2", -1, 2}, {"random3", -1, 3}};

// Random fills are repeatable because the generator is seeded from the table, so a seed gives the
// same bytes on each call. Each draw supplies one byte, its lowest eight bits.
void FillImage(cmcEeprom& img, const Fill& f) {
    if (f.pattern >= 0) {
        img.Fill(static_cast<uint8_t>(f.pattern));
        return;
    }
    std::mt19937 gen(f.seed);
    for (int a = 0; a < img.Size(); ++a) img.SetByte(a, static_cast<uint8_t>(gen()));
}

// Fields that a kind derives from its place or from image-wide values, or that it decodes but
// does not store, are left out of the comparison.
void DropUnstoredFields(datChFields& r, ChKind kind, const ModelOptionFlags& opt) {
    // Run on both copies, so a field cleared here is 0 on both sides and cannot fail the
    // comparison.
    r.DigitSet = 0;
    switch (kind) {
        case 3:
            // Decoding fills the fields of both side records, but encoding writes just one of
            // them. In a blank target the other stays zero, so with 2-tone the 5-tone fields would
            // come back as 0, and the other way round.
            if (opt.Opt2Tone) {
                r.AbcDec = r.AbcAud = r.FiveToneOff = r.InputDigit = r.Update = 0;
                r.TxCode = {};
            } else {
                r.TwoToneFreq1 = r.TwoToneFreq2 = r.TwoTonePeriod1 = r.TwoTonePeriod2 = r.TwoToneOff = 0;
            }
            break;
        case 25:
        case 30:
            r.LtrFlag7 = r.HomeRptNo = r.VexaBit = r.VexaHome1 = r.VexaHome2 = 0;
            r.Attr = 0;
            break;
        default:
            break;
    }
}

struct Options {
    const char* name;
    bool two_tone, five_tone, two_five;
};
const Options kOptions[] = {
    {"2-tone", true, false, true}, {"5-tone", false, true, true}, {"none", false, false, false}};

}  // namespace

TEST(RecordKinds, ThirtyThreeKindsAreCoded) {
    std::vector<ChKind> coded;
    for (ChKind k = 0; k < 70; ++k)
        if (IsCodedKind(k)) coded.push_back(k);
    std::vector<ChKind> expected = {1, 2};
    expected.insert(expected.end(), std::begin(kRecordKinds), std::end(kRecordKinds));
    EXPECT_EQ(coded, expected);
}

// One test per option set and fill, so each stays short on a slow (sanitized, loaded) build;
// the filled and the blank image are made once per test and copied for each record.
class RecordRoundTripPerFill : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RecordRoundTripPerFill, DecodeEncodeDecodeReadsTheSame) {
    const Options& o = kOptions[std::get<0>(GetParam())];
    const Fill& f = kFills[std::get<1>(GetParam())];
    cmcEeprom filled;
    filled.SetSize(places::kDocumentSize);
    FillImage(filled, f);
    cmcEeprom blank;
    blank.SetSize(places::kDocumentSize);
    for (ChKind kind : kRecordKinds) {
        const int lo = LookupKindMinIndex(kind), hi = LookupKindMaxIndex(kind);
        for (int index : {lo, (lo + hi) / 2, hi}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " index " << index << " fill " << f.name
                                            << " options " << o.name);
            ScriptedMessageBoxes boxes;
            FakeDocument doc;
            // The sheet is not touched again, but it supplies the shown bank, which chooses the
            // places of bank-list records.
            ShownBankSheet sheet;
            doc.SetOption(6, o.two_tone);
            doc.SetOption(7, o.five_tone);
            doc.SetOption(10, o.two_five);
            cmcEeprom& source = doc.second;
            source = filled;
            cmcEeprom target = blank;
            // The call-list entry lives in a slot other than its index.
            const int slot = 499 - index;
            // Both images need the word: decoding finds the record through the source's slot table
            // and encoding through the target's. Without it an all-ones fill would give slot
            // 0xFFFF, which is refused.
            for (cmcEeprom* img : {&source, &target}) {
                img->SetByte(places::kCallListSlots + 2 * index, static_cast<uint8_t>(slot >> 8));
                img->SetByte(places::kCallListSlots + 2 * index + 1, static_cast<uint8_t>(slot));
            }

            datCh first(&source);
            first.Decode(kind, index);
            first.SetImage(&target);
            ASSERT_TRUE(first.Encode(kind, index));
            datCh second(&target);
            second.Decode(kind, index);

            datChFields a = first, b = second;
            if (kind == kKindTwoToneCode) a.Name = a.Text;  // storing a 2-tone code names it by its text
            // A number with a non-decimal digit decodes as 65535 and is stored as 5535, which is
            // what the second decode returns.
            if (kind == kKindCallList) a.MskId %= 10000;    // only four digits are stored
            DropUnstoredFields(a, kind, doc.Options());
            DropUnstoredFields(b, kind, doc.Options());
            EXPECT_TRUE(a == b);
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OptionsAndFills, RecordRoundTripPerFill,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kOptions))),
                                          testing::Range(0, static_cast<int>(std::size(kFills)))),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             std::string name = std::string(kOptions[std::get<0>(info.param)].name) + "_" +
                                                kFills[std::get<1>(info.param)].name;
                             // Test names may hold only letters, digits and underscores, so
                             // 2-tone_0x55 becomes 2_tone_0x55. The cast matters because isalnum
                             // is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(RecordRoundTrip, StoringWhatWasReadChangesNothingOfAStoredImage) {
    // Once a record has been stored, decoding and storing it again leaves the image as it is.
    for (ChKind kind : kRecordKinds) {
        const int lo = LookupKindMinIndex(kind), hi = LookupKindMaxIndex(kind);
        for (int index : {lo, hi}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " index " << index);
            ScriptedMessageBoxes boxes;
            FakeDocument doc;
            ShownBankSheet sheet;
            doc.SetOption(6, true);
            // Position 4 is the first random fill, so reordering the table changes what this test
            // uses.
            FillImage(doc.document, kFills[4]);
            // After the random fill the slot word could be anything; these two bytes make it 7, a
            // valid slot, so that a call-list record can be stored.
            doc.document.SetByte(places::kCallListSlots + 2 * index, 0);
            doc.document.SetByte(places::kCallListSlots + 2 * index + 1, 7);
            datCh rec(&doc.document);
            rec.Decode(kind, index);
            rec.Store();
            // The first store may change the random image, for example when an undecodable MSK
            // number becomes 5535. Only the second store has to be without effect.
            const cmcEeprom once = doc.document;
            rec.Decode(kind, index);
            rec.Store();
            EXPECT_TRUE(SameImage(doc.document, once));
        }
    }
}

namespace {

struct Region {
    int first;
    int length;
    bool may_stay_blank = false;  // written from other state than the record's own fields
};

// The places a record of the kind at index i (call list: in slot s; bank lists: of bank b) may
// write.
std::vector<Region> PlacesOf(ChKind kind, int i, int s, int b) {
    // The addresses are written out instead of taken from the places constants, so a table that
    // moves there without a change here fails the test.
    switch (kind) {
        case 3:
            // The main and side records go by slot, the used bit by entry. The 5-tone record may
            // stay blank because the test turns option 6 on, and then the 2-tone record is written
            // instead.
            return {
                {72260 + 52 * s, 52}, {137836 + 12 * s, 12}, {143836 + 12 * s, 12, true}, {66944 + i / 8, 1}};
        case 4:
            return {{106944 + 2 * i, 2}};
        case 6:
            return {{108144 + 21 * i, 21}};
        case 7:
            return {{107838 + 18 * i, 18}};
        case 8:
            return {{107678 + 4 * i, 4}, {106723 + i / 8, 1}};
        case 9:
            return {{109112 + 68 * i, 68}};
        case 10:
            return {{71628 + 16 * i, 16}, {108312 + 25 * i, 25}};
        case 11:
            return {{106976 + 2 * i, 2}, {107006 + 4 * i, 4}};
        case 12:
            // The first region is the record that kind 9 also uses. The windows and tone words are
            // derived from the call-list entry that the code names, so they can be zero. The bases
            // 71612 and 108287 lie one record, 16 and 25 bytes, below those of kind 10, so index 1
            // here falls into the records of index 0 there.
            return {{109112 + 68 * i, 68},
                    {107224 + 2 * i, 2},
                    {107090 + 8 * i, 8, true},
                    {71612 + 16 * i + 12, 4, true},
                    {108287 + 25 * i, 19}};
        case 14:
            // The six word tables follow one another 16 bytes apart, room for eight records. The
            // last three regions do not move with the index: they are shared by the whole image.
            return {{107246 + 54 * i, 54}, {113264 + 8 * i, 8}, {122134 + 10 * i, 10}, {109964 + 4 * i, 4},
                    {137178 + 2 * i, 2},   {137194 + 2 * i, 2}, {137210 + 2 * i, 2},   {137226 + 2 * i, 2},
                    {137242 + 2 * i, 2},   {137258 + 2 * i, 2}, {106769, 1, true},     {106780, 2, true},
                    {106830, 1, true}};
        case 17:
            return {{110153 + 54 * i, 54}};
        case 18:
            return {{110913 + 12 * i, 12}, {110625 + 12 * i, 12}};
        case 19:
            return {{72196 + 8 * i, 8}, {111201 + 2 * i, 1}};
        case 21:
            return {{116934 + 4 * i, 4}, {106728 + i / 8, 1}};
        case 23:
            return {{119794 + 12 * i, 12}, {118594 + 12 * i, 12}};
        case 24:
            return {{106814 + i, 1}};
        case 25:
            // The second region is the last byte of the bank's own 8-byte record, which kind 14
            // also writes.
            return {{113328 + 10 * i, 10}, {113264 + 8 * b + 7, 1}};
        case 26:
            return {{115696 + 66 * i, 66}};
        case 28:
            return {{121184 + 4 * i, 4}};
        case 29:
            return {{98260 + 100 * i, 100}, {121144 + 2 * i, 1}};
        case 30:
            return {{122214 + 10 * i, 10}, {122134 + 10 * b + 6, 2}};
        case 36:
            return {{110024 + 4 * i, 4}};
        case 51:
            return {{137274 + 32 * b + 2 * i, 2},
                    {137530 + 32 * b + 2 * i, 2},
                    {137786 + 2 * b, 2},
                    {137802 + 2 * b, 2}};
        case 53:
            return {{149836 + 7 * i, 7}};
        case 54:
            return {{150732 + 7 * i, 7}};
        case 55:
            return {{151628 + 7 * i, 7}};
        case 59:
            // A signalling profile also writes both tone records, as options 6, 7 and 10 are on in
            // the test.
            return {{153420 + 5 * i, 5}, {153580 + 5 * i, 5}, {153740 + 11 * i, 11}};
        case 60:
            return {{153420 + 5 * i, 5}};
        case 61:
            return {{153580 + 5 * i, 5}};
        case 62:
            return {{153740 + 11 * i, 11}};
        case 63:
            return {{154092 + 9 * i, 9}};
        default:
            // An empty list stops the test, so a kind added to the table of record kinds needs a
            // case here.
            return {};
    }
}

}  // namespace

TEST(RecordPlaces, EncodingWritesOnlyTheKindsPlacesAndEachOfThem) {
    for (ChKind kind : kRecordKinds) {
        const int lo = LookupKindMinIndex(kind), hi = LookupKindMaxIndex(kind);
        for (int index : {lo, hi}) {
            for (int bank : {0, 7}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " index " << index << " bank " << bank);
                ScriptedMessageBoxes boxes;
                FakeDocument doc;
                ShownBankSheet sheet;
                sheet.bank = bank;
                doc.SetOption(6, true);
                doc.SetOption(7, true);
                doc.SetOption(10, true);
                // Repeater entries: the first and the last of the bank's room.
                if (kind == kKindRpt || kind == kKindVexaRpt) {
                    const int room = BankListCapacity(kind);
                    // A bank's first position depends on the counts of the banks before it, so
                    // those are filled to capacity first.
                    for (int k = 0; k < bank; ++k) SetBankListCount(k, room, kind);
                    index = BankListFirst(bank, kind) + (index == lo ? 0 : room - 1);
                }
                const int slot = 499 - index;
                doc.second.Fill(0xFF);
                cmcEeprom& target = doc.document;
                // Set after the fill, which would otherwise leave slot word 0xFFFF in the source.
                for (cmcEeprom* img : {&doc.second, &target}) {
                    img->SetByte(places::kCallListSlots + 2 * index, static_cast<uint8_t>(slot >> 8));
                    img->SetByte(places::kCallListSlots + 2 * index + 1, static_cast<uint8_t>(slot));
                }
                // Taken once the slot words are in place, so they do not count as bytes written by
                // the encode.
                const cmcEeprom before = target;
                datCh rec(&doc.second);
                rec.Decode(kind, index);
                // The mark makes encoding write the bank's own place as well, which kinds 25 and
                // 30 are expected to fill.
                rec.Attr |= kAttrIsHomeRpt;
                rec.SetImage(&target);
                ASSERT_TRUE(rec.Encode(kind, index));

                const std::vector<Region> regions = PlacesOf(kind, index, slot, bank);
                ASSERT_FALSE(regions.empty());
                for (int a = 0; a < target.Size(); ++a) {
                    if (target.GetByte(a) == before.GetByte(a)) continue;
                    bool inside = false;
                    for (const Region& r : regions)
                        inside = inside || (a >= r.first && a < r.first + r.length);
                    EXPECT_TRUE(inside) << "byte " << a;
                }
                // With every field at its largest, each place receives something.
                for (const Region& r : regions) {
                    if (r.may_stay_blank) continue;
                    bool written = false;
                    for (int a = r.first; a < r.first + r.length; ++a)
                        written = written || target.GetByte(a) != 0;
                    EXPECT_TRUE(written) << "place " << r.first;
                }
            }
        }
    }
}
