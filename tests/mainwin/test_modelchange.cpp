// The command-line switches, the beta notice and the model change.
#include <gtest/gtest.h>

#include <fstream>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "tests/mainwin/mainrig.h"

namespace {

// Builds the controller from scripted arguments, settings or data files, then checks the flags,
// message boxes and settings that result. Where a box is expected, its answer is queued before the
// call that shows it, because the boxes are modal steps inside start-up or ChangeModel. Tests that
// alter data files work on a temporary copy, prepared before MainRig reads it. The model tests
// take copies of the memory images first and compare them with Differs afterwards.
TEST(CommandLine, RegistryExportOnlyInItsExactForm) {
    MainRig rig;
    rig.Settings().AutoSaveFolder = "/data/auto/";
    const SettingsStore user = TempPlaces(rig.dir).user;
    struct Case {
        std::vector<std::string> args;
        bool runs;
    };
    // The match is exact: upper case, a missing colon or a leading colon all make the switch count
    // as absent. The other switches, tested below, ignore case.
    const Case cases[] = {
        {{"prog", "/OTAP_REG:x"}, false},
        {{"prog", "/otap_reg"}, false},
        {{"prog", ":/otap_reg"}, false},
        {{"prog", "/otap_reg:Software\\Other\\"}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(indMain::RunRegistryExport(c.args), c.runs) << c.args[1];
    const SettingsFile file = user.Read();
    EXPECT_EQ(file.ReadText("Software\\Other\\AutoSave", "AutoSave Directory"), "/data/auto/");
    EXPECT_EQ(file.ReadText("Software\\Other\\SystemProtocol", "SystemProtocol"), "7");
    // A key that is not a plain name inside the settings writes nothing, and the program still ends.
    EXPECT_TRUE(indMain::RunRegistryExport({"/otap_reg:..\\..\\x"}));
    // The prefix is joined to the section name as it stands, so without a closing backslash
    // "..\..\x" would give "..\..\xAutoSave". The settings are read again because the earlier read
    // came before this call.
    EXPECT_FALSE(user.Read().ReadText("..\\..\\xAutoSave", "AutoSave Directory").has_value());
}

TEST(CommandLine, ExportEndsTheProgramWithZeroBeforeAnyWindow) {
    QTemporaryDir dir;
    StartupOptions options;
    options.places = TempPlaces(dir);
    options.program_folder = BinDir() + "/";
    options.make_main = [](const std::string& folder) {
        auto m = std::make_unique<indMain>(folder);
        m->Arguments = {"prog", "/otap_reg:Software\\Export\\"};
        return m;
    };
    bool ran = false;
    // The 5 differs from the exit code 0 expected below, so a start that went on to the window
    // could not pass for a finished export.
    options.run = [&](TForm1&) {
        ran = true;
        return 5;
    };
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RunProgram(options), 0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(TempPlaces(dir).user.Read().ReadText("Software\\Export\\SystemProtocol", "SystemProtocol"), "7");
}

TEST(CommandLine, SwitchesInAnyCase) {
    MainRig rig({}, [](const std::string& folder) {
        auto m = std::make_unique<indMain>(folder);
        m->Arguments = {"prog", "/Factory_ADJ", "/PLAIN_kpd", "/write_all", "/GONDLIX"};
        return m;
    });
    rig.boxes.Answer(kIdOk);  // maker caution
    rig.boxes.Answer(kIdOk);  // factory-adjust caution
    rig.MakeForm();
    EXPECT_EQ(rig.Main().MakerModeOn, 1);
    EXPECT_EQ(rig.Main().FactoryAdjustOn, 1);
    EXPECT_TRUE(rig.Main().PlainFileSwitch());
    EXPECT_EQ(rig.Main().WriteAll, 1);
    // Four switches but two boxes: only the maker word and the factory adjustment ask for
    // confirmation.
    ASSERT_EQ(rig.boxes.Shown().size(), 2u);
    EXPECT_EQ(rig.boxes.Shown()[0].text.rfind("You are about to enter the maker mode", 0), 0u);
}

TEST(CommandLine, MakerSwitchFollowsTheConfiguredWord) {
    MainRig rig(
        {},
        [](const std::string& folder) {
            auto m = std::make_unique<indMain>(folder);
            m->Arguments = {"prog", "/gondlix", "/abc"};
            return m;
        },
        [](indEnviron& env) { env.MakerWord.Set("abc"); });
    // With the word set to "abc", /gondlix has no effect and /abc raises the one caution.
    // Cancelling it leaves the maker mode off.
    rig.boxes.Answer(kIdCancel);
    rig.MakeForm();
    EXPECT_EQ(rig.Main().MakerModeOn, 0);
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
}

TEST(CommandLine, BetaNoticeWhenTheNumberIsNotZero) {
    struct Case {
        const char* value;
        bool shown;
    };
    // Text that is not a number counts as not zero, so "beta" shows the notice just as "2" does.
    const Case cases[] = {{"0", false}, {"2", true}, {"beta", true}};
    for (const Case& c : cases) {
        QTemporaryDir data;
        const std::string folder = CopyOfDataFiles(data);
        std::ifstream in(folder + "PQ6110KA.OVL", std::ios::binary);
        std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The old value is part of the search text, so the replacement swaps the whole entry, and
        // the assertion below fails if the table no longer holds 0 there.
        const std::string key = "#GI_Sys_BRC\n0\n";
        const size_t at = table.find(key);
        ASSERT_NE(at, std::string::npos);
        table.replace(at, key.size(), std::string("#GI_Sys_BRC\n") + c.value + "\n");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before MainRig loads the folder.
        std::ofstream(folder + "PQ6110KA.OVL", std::ios::binary | std::ios::trunc) << table;
        MainRig rig(folder);
        rig.MakeForm();
        ASSERT_EQ(rig.boxes.Shown().size(), c.shown ? 1u : 0u) << c.value;
        if (c.shown) {
            EXPECT_NE(rig.boxes.Shown()[0].caption.find("(Beta)"), std::string::npos);
            EXPECT_NE(rig.boxes.Shown()[0].text.find("Beta Version"), std::string::npos);
        }
    }
}

TEST(ModelChange, SameModelCancelInteractiveAndNot) {
    MainRig rig;
    rig.MakeForm();
    indMain& m = rig.Main();
    const std::string folder = rig.dir.path().toStdString() + "/";
    ASSERT_EQ(m.SaveDocumentOp(folder + "x.kpd"), 0);
    // The edit comes after the save, so the document differs from its file, and before the copies,
    // so that they hold the edited state as the baseline.
    m.Document.SetByte(106912, 'E');
    m.IsModified();
    const cmcEeprom doc(m.Document), def(m.Default);

    // The model already set: nothing asked, nothing changed.
    m.ChangeModel(0, true);
    EXPECT_TRUE(rig.boxes.Shown().empty());
    // Cancel keeps the old model.
    rig.boxes.Answer(kIdCancel);
    m.ChangeModel(1, true);
    EXPECT_EQ(rig.Settings().ModelType, 0);
    EXPECT_FALSE(m.Default.Differs(def));

    // Not interactive: the initial images change, the document and its name stay.
    m.Adjust().Mode = 3;
    m.ChangeModel(1, false);
    EXPECT_EQ(rig.Settings().ModelType, 1);
    EXPECT_TRUE(m.Default.Differs(def));
    EXPECT_FALSE(m.Document.Differs(doc));
    EXPECT_EQ(m.GetDocumentFileName(), folder + "x.kpd");
    EXPECT_EQ(m.Modified, 1);
    // Mode was set to 3 before the call, so the 0 comes from the model change.
    EXPECT_EQ(m.Adjust().Mode, 0);

    // Interactive: an untitled, unmodified document from the new model.
    CodeLog log;
    rig.boxes.Answer(kIdOk);
    m.ChangeModel(0, true);
    EXPECT_EQ(rig.Settings().ModelType, 0);
    EXPECT_TRUE(m.IsUntitled());
    EXPECT_EQ(m.Modified, 0);
    EXPECT_EQ(m.Pristine, 1);
    // The log was created after the change to model 1, so it counts only the event of this change
    // back to model 0.
    EXPECT_EQ(log.Count(ev::DropMchContext), 1);
}

TEST(ModelChange, MissingFileAtRunTimeChangesNothing) {
    QTemporaryDir data;
    const std::string folder = CopyOfDataFiles(data);
    // Start-up with model 0 works without this file; only the switch to model 1 needs it.
    std::remove((folder + "PQ6110K_Pmr.kpd").c_str());
    MainRig rig(folder);
    rig.MakeForm();
    indMain& m = rig.Main();
    const cmcEeprom doc(m.Document), def(m.Default), ext(m.Extended);
    rig.boxes.Answer(kIdOk);
    m.ChangeModel(1, true);
    EXPECT_EQ(rig.Settings().ModelType, 0);
    // All three images must be unchanged: a failed read may not leave the initial images of one
    // model beside the settings of another.
    EXPECT_FALSE(m.Default.Differs(def));
    EXPECT_FALSE(m.Extended.Differs(ext));
    EXPECT_FALSE(m.Document.Differs(doc));
    // The question, the reader's message naming the file and "Cannot open".
    ASSERT_EQ(rig.boxes.Shown().size(), 3u);
    EXPECT_NE(rig.boxes.Shown()[1].text.find(folder + "PQ6110K_Pmr.kpd"), std::string::npos);
    EXPECT_EQ(rig.boxes.Shown()[2].text, "Cannot open '" + folder + "PQ6110K_Pmr.kpd'.");
}

}  // namespace
