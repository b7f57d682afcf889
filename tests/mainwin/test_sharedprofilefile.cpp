// Profile lists that share records, through the real main window's row commands, list events,
// save and open: 2-tone profiles added after a file was opened keep the 2-tone codes that the
// file's channels gave the signalling profiles.
#include <gtest/gtest.h>

#include <QDir>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/listops.h"
#include "tests/mainwin/mainrig.h"

namespace {

constexpr int kAnalog2Tone = 0x460;  // analog signalling, 2-tone, 2-tone/5-tone

struct ProfileFileRig : MainRig {
    ProfileFileRig() : MainRig({}, {}, [](indEnviron& env) { env.ModelOptionFlags = kAnalog2Tone; }) {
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

}  // namespace
