// Profile lists that share records, through the real main window's row commands, list events,
// save and open: 2-tone profiles added after a file was opened keep the 2-tone codes that the
// file's channels gave the signalling profiles; the last row of either of two lists that count
// the same rows can be deleted, and the channels keep their profiles' values.
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/listops.h"
#include "tests/mainwin/mainrig.h"

namespace {

constexpr int kAnalog2Tone = 0x460;  // analog signalling, 2-tone, 2-tone/5-tone

struct ProfileFileRig : MainRig {
    explicit ProfileFileRig(uint32_t word = kAnalog2Tone)
        : MainRig({}, {}, [word](indEnviron& env) { env.ModelOptionFlags = static_cast<int32_t>(word); }) {
        MakeForm();
        folder = dir.path().toStdString() + "/files/";
        QDir().mkpath(QString::fromStdString(folder));
    }
    datCh Record(ChKind kind, int i) {
        datCh r(&Main().Document);
        r.Decode(kind, i);
        return r;
    }
    // Insert on the row after the last entry of a profile list, as its sheet's pop-up menu runs it.
    void AppendRow(ChKind kind) {
        const int count = GetProfileCount(kind);
        RowCommandState st;
        st.command = kRowInsert;
        datCh row = Record(kind, count);
        RunRowCommand(st, row, 0, count - 1, 0);
        Deliver();
    }
    // Delete on the last row of a profile list, as its sheet's pop-up menu runs it, with OK to
    // the question it may ask.
    void DeleteLastRow(ChKind kind) {
        const int count = GetProfileCount(kind);
        RowCommandState st;
        st.command = kRowDelete;
        datCh row = Record(kind, count - 1);
        boxes.Answer(kIdOk);
        RunRowCommand(st, row, 0, count - 1, 0);
        Deliver();
    }
    // Saves the document (the file's channels take their profiles' settings) and opens the file
    // again (the signalling profiles are made from the channels).
    void SaveAndReopen(const std::string& name) {
        const std::string path = folder + name;
        ASSERT_EQ(Main().SaveDocumentOp(path), 0);
        ASSERT_EQ(Main().NewDocumentOp(), 1);
        ASSERT_EQ(Main().OpenDocumentOp(path, false), 0);
    }
    std::string folder;
};

TEST(SharedProfileFile, TwoToneProfilesAddedAfterOpeningKeepTheChannelsTwoToneCode) {
    ProfileFileRig rig;
    // A channel in bank 1 on signalling profile 2, whose 2-tone code is call-list entry 2.
    while (GetProfileCount(kKindAnaProfSignaling) < 2) rig.AppendRow(kKindAnaProfSignaling);
    TheEvMan().Send(ev::InsertChannel, 0, 0);
    datCh ch = rig.Record(GetChannelKind(), 0);
    ch.RxFreq = 150'000'000;
    ch.TxFreq = 150'000'000;
    ch.SigType = 0;  // analog
    ch.AnaProf = 1;
    ch.StoreAndReload();
    datCh profile = rig.Record(kKindAnaProfSignaling, 1);
    profile.TwoToneCode = 1;  // entry numbers are kept minus one
    profile.StoreAndReload();

    // Opened again, the signalling profiles come from the channels; the 2-tone list holds none
    // of its own, while record K of profile 2 holds its code.
    rig.SaveAndReopen("a.kpd");
    EXPECT_EQ(GetProfileCount(kKindAnaProf2Tone), 0);
    ASSERT_GE(GetProfileCount(kKindAnaProfSignaling), 2);
    EXPECT_EQ(rig.Record(kKindAnaProfSignaling, 1).TwoToneCode, 1);

    // Two 2-tone profiles added: they are the signalling profiles' 2-tone records.
    rig.AppendRow(kKindAnaProf2Tone);
    rig.AppendRow(kKindAnaProf2Tone);
    EXPECT_EQ(GetProfileCount(kKindAnaProf2Tone), 2);
    EXPECT_EQ(rig.Record(kKindAnaProf2Tone, 1).TwoToneCode, 1);
    EXPECT_EQ(rig.Record(kKindAnaProf2Tone, 1).ProfOn, 1);

    // The channel kept its 2-tone code in the file: opened again, its profile has it.
    rig.SaveAndReopen("b.kpd");
    EXPECT_EQ(rig.Record(kKindAnaProfSignaling, 1).TwoToneCode, 1);
    EXPECT_TRUE(rig.boxes.Shown().empty());
}

// Two lists that count the same rows (three each): the signalling profiles with the common
// profiles, and with the 2-tone or the 5-tone profiles under the options that make them share
// records. Delete on the last row of either list takes only that row from its own list; the
// other list's profiles stay as they were, and three channels on signalling profiles 1..3 keep
// their values through a save and an open. Profiles 1 and 3 carry the same values, profile 2
// others, so that the channel whose profile goes (it names profile 1 then) keeps them too.
TEST(SharedProfileFile, TheLastRowOfListsCountingTheSameRowsCanBeDeleted) {
    struct Case {
        uint32_t word;
        ChKind other;  // the list sharing records with the signalling profiles
    };
    constexpr Case kCases[] = {{0x040, kKindAnaProfCommon},
                               {0x460, kKindAnaProf2Tone},
                               {0x767, kKindAnaProf2Tone},
                               {0x4A0, kKindAnaProf5Tone},
                               {0x7A7, kKindAnaProf5Tone}};
    constexpr int kRows = 3;
    for (const Case& c : kCases) {
        const ChKind lists[] = {kKindAnaProfSignaling, c.other};
        for (const ChKind deleted : lists) {
            SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.word << std::dec << ", deleting from "
                                            << deleted << ", sharing " << c.other);
            ProfileFileRig rig(c.word);
            // Three signalling profiles with values of their own, each named by an analog channel
            // of bank 1.
            while (GetProfileCount(kKindAnaProfSignaling) < kRows) rig.AppendRow(kKindAnaProfSignaling);
            for (int i = 0; i < kRows; ++i) {
                TheEvMan().Send(ev::InsertChannel, 0, i);
                datCh ch = rig.Record(GetChannelKind(), i);
                ch.RxFreq = 150'000'000 + 12'500 * i;
                ch.TxFreq = ch.RxFreq;
                ch.SigType = 0;  // analog
                ch.AnaProf = i;
                ch.StoreAndReload();
                datCh profile = rig.Record(kKindAnaProfSignaling, i);
                const int v = i == 1 ? 2 : 1;
                profile.Moni = v;
                profile.TwoToneCode = v - 1;  // entry numbers are kept minus one
                profile.RptC = v + 2;
                profile.StoreAndReload();
            }
            // Saved and opened again, the channels carry their profiles' values, and the
            // signalling profiles come from them.
            rig.SaveAndReopen("a.kpd");
            std::vector<datCh> channels;
            for (int i = 0; i < kRows; ++i) channels.push_back(rig.Record(GetChannelKind(), i));
            ASSERT_EQ(GetProfileCount(kKindAnaProfSignaling), kRows);
            EXPECT_NE(channels[0].Moni, channels[1].Moni);
            while (GetProfileCount(c.other) < kRows) rig.AppendRow(c.other);
            ASSERT_EQ(GetProfileCount(c.other), kRows);

            const ChKind kept = deleted == kKindAnaProfSignaling ? c.other : kKindAnaProfSignaling;
            std::vector<datCh> kept_profiles;
            for (int i = 0; i < kRows; ++i) kept_profiles.push_back(rig.Record(kept, i));
            const size_t shown = rig.boxes.Shown().size();
            rig.DeleteLastRow(deleted);
            for (size_t b = shown; b < rig.boxes.Shown().size(); ++b)
                EXPECT_EQ(rig.boxes.Shown()[b].text, LookupTextBlock("GI_AppMess_Conv_Delete"));
            EXPECT_EQ(GetProfileCount(deleted), kRows - 1);
            EXPECT_EQ(GetProfileCount(kept), kRows);
            for (int i = 0; i < kRows; ++i)
                EXPECT_TRUE(static_cast<const datChFields&>(rig.Record(kept, i)) ==
                            static_cast<const datChFields&>(kept_profiles[static_cast<size_t>(i)]))
                    << "profile " << i + 1 << " of list " << kept;

            // The channel on the deleted signalling profile names profile 1, whose values it had.
            if (deleted == kKindAnaProfSignaling) channels[kRows - 1].AnaProf = 0;
            rig.SaveAndReopen("b.kpd");
            for (int i = 0; i < kRows; ++i)
                EXPECT_TRUE(static_cast<const datChFields&>(rig.Record(GetChannelKind(), i)) ==
                            static_cast<const datChFields&>(channels[static_cast<size_t>(i)]))
                    << "channel " << i + 1;
        }
    }
}

}  // namespace
