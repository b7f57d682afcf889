// The model's cautions and maker mode, the profile test, the radio type, the image options and
// the auto-save copy, on the real main window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <fstream>
#include <iterator>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/pack.h"
#include "platform/statusbar.h"
#include "tests/mainwin/clonefiletext.h"
#include "tests/mainwin/mainrig.h"
#include "tools/autosavelist.h"

namespace {

// Writes twelve characters into bytes 37 to 48 of the model reply, as text and not as converted
// numbers. The string must hold at least twelve characters, because the loop does not look for its
// end.
void SetEsn(indMain& main, const char* hex12) {
    for (int i = 0; i < 12; ++i) main.ModelInfoReply[static_cast<size_t>(37 + i)] = static_cast<uint8_t>(hex12[i]);
}

// HOME and the user folders pointed at a folder of the test's own, for the documents folder.
struct HomeFolder {
    // The old values are saved in the initialiser list, before the body overwrites them. The
    // environment belongs to the whole process, so without the destructor later tests would go on
    // using this folder.
    explicit HomeFolder(const QString& path)
        : old_home(qgetenv("HOME")), old_config(qgetenv("XDG_CONFIG_HOME")) {
        QDir().mkpath(path + "/config");
        qputenv("HOME", path.toUtf8());
        // The new config folder is empty, so no user-dirs setting of the real account can move the
        // documents folder away from Documents under HOME.
        qputenv("XDG_CONFIG_HOME", (path + "/config").toUtf8());
    }
    ~HomeFolder() {
        qputenv("HOME", old_home);
        qputenv("XDG_CONFIG_HOME", old_config);
    }
    QByteArray old_home, old_config;
};

TEST(MakerMode, CautionsUseTheirKeysAndFlags) {
    MainRig rig;
    indMain& m = rig.Main();
    struct Case {
        std::function<int()> ask;
        const char* key_start;
        bool topmost;
    };
    // Two of the questions return a bool, which is turned into an OK or Cancel code so that one
    // check fits all rows. The order matters: the two profile questions are compared after the
    // loop by their indexes 5 and 6.
    const Case cases[] = {
        {[&] { return m.AskMakerCaution(); }, "You are about to enter the maker mode", true},
        {[&] { return m.AskRoamEditCaution() ? kIdOk : kIdCancel; }, "You are about to edit the roaming", false},
        {[&] { return m.AskSecurityEditCaution() ? kIdOk : kIdCancel; }, "", false},
        {[&] { return m.AskFactoryAdjCaution(); }, "You are about to enter the factory", true},
        {[&] { return m.AskModelTypeError(); }, "The type of the connected radio", true},
        {[&] { return m.AskProfileErase(true); }, "The data hold profiles", true},
        {[&] { return m.AskProfileErase(false); }, "The data hold profiles", true},
    };
    for (const Case& c : cases) {
        // The answer is set before the question is asked, because the box is answered inside the
        // call.
        rig.boxes.Answer(kIdCancel);
        EXPECT_EQ(c.ask(), kIdCancel) << c.key_start;
        const MessageBoxRequest& shown = rig.boxes.Shown().back();
        // rfind() with position 0 looks at the start of the text alone, so a result of 0 means
        // "begins with".
        EXPECT_EQ(shown.text.rfind(c.key_start, 0), 0u) << shown.text;
        EXPECT_EQ((shown.flags & mb::kTopmost) != 0, c.topmost) << c.key_start;
        // The low four bits choose the buttons and the next four the icon. Each group is compared
        // whole, so no other button set or icon can pass.
        EXPECT_EQ(shown.flags & 0xF, mb::kOkCancel);
        EXPECT_EQ(shown.flags & 0xF0, mb::kIconWarning);
    }
    // The two profile questions begin with the same words, so the prefix check cannot tell them
    // apart; their full texts must differ.
    EXPECT_NE(rig.boxes.Shown()[5].text, rig.boxes.Shown()[6].text);
}

TEST(MakerMode, GetRadioTypeFromByte50) {
    MainRig rig;
    // Indexed by the low two bits of byte 50: 0 and 1 give type 2, 2 gives 1 and 3 gives 0. For
    // bits = 6, 6 & 3 is 2 and the expected type is 1.
    const int expected[] = {2, 2, 1, 0};
    for (int bits = 0; bits < 8; ++bits) {
        // The high bits are set and bit 2 varies through the loop, which shows that none of them
        // affects the type.
        rig.Main().ModelInfoReply[50] = static_cast<uint8_t>(0xF0 | bits);
        EXPECT_EQ(rig.Main().GetRadioType(), expected[bits & 3]) << bits;
    }
}

// Typing into the main window: each text goes through the application's key watch.
void Type(MainRig& rig, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // The target is chosen anew for each character, since a key press may move the focus. With
        // no focused widget the main window receives the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : rig.form.get();
        QApplication::sendEvent(target, &press);
    }
}

TEST(MakerMode, TheWordTypedLastOpensMakerModeAfterTheCaution) {
    struct Case {
        const char* typed;
        bool opens;
    };
    // What counts is the end of what was typed: "abxabc" and "aabc" both finish with the word
    // "abc", and upper case matches too. A word cut short or in another order does not open the
    // mode.
    const Case cases[] = {
        {"abxabc", true}, {"aabc", true}, {"ABC", true}, {"ab", false}, {"abx", false}, {"acb", false},
    };
    for (const Case& c : cases) {
        MainRig rig({}, {}, [](indEnviron& env) { env.MakerWord.Set("abc"); });
        rig.MakeForm();
        rig.Show();
        rig.form->activateWindow();
        QApplication::setActiveWindow(rig.form.get());
        // The caution appears while the last letter is being handled, so its answer must be ready
        // before typing starts.
        rig.boxes.Answer(kIdOk);
        Type(rig, c.typed);
        EXPECT_EQ(rig.Main().MakerModeOn, c.opens ? 1 : 0) << c.typed;
        EXPECT_EQ(rig.boxes.Shown().size(), c.opens ? 1u : 0u) << c.typed;
    }
}

TEST(MakerMode, CancelKeepsTheFlagsAndAnEmptyWordNeverMatches) {
    MainRig rig({}, {}, [](indEnviron& env) { env.MakerWord.Set("abc"); });
    rig.MakeForm();
    rig.boxes.Answer(kIdCancel);
    // The keys go straight to OnKey() here, without the window's event path, and the third one
    // brings up the caution that is cancelled.
    for (char c : std::string("abc")) rig.Main().OnKey(c);
    EXPECT_EQ(rig.Main().MakerModeOn, 0);
    EXPECT_TRUE(rig.Main().MakerKeysTyped.empty());
    // After a cancel the word must be typed whole again.
    rig.Main().OnKey('c');
    // The count covers the whole test: one box from the cancelled entry and none from the lone
    // 'c'. It must still be one after the word is cleared and "abcabc" is typed.
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
    rig.Settings().MakerWord.Clear();
    for (char c : std::string("abcabc")) rig.Main().OnKey(c);
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
}

TEST(MakerMode, MakerPanelIsMaroonBeforeTheLastPanel) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    TStatusBar& bar = *rig.Main().StatusBar;
    const size_t before = bar.Panels().size();
    CodeLog log;
    rig.boxes.Answer(kIdOk);
    rig.Main().EnterMakerMode();
    ASSERT_EQ(rig.Main().MakerModeOn, 1);
    ASSERT_EQ(bar.Panels().size(), before + 1);
    // The new panel takes the place of the last one and pushes it right. With 4 panels before, it
    // gets index 3 and the old last panel moves to 4.
    EXPECT_EQ(rig.Main().MakerPanel, static_cast<int>(before) - 1);
    EXPECT_TRUE(bar.Panels()[static_cast<size_t>(rig.Main().MakerPanel)].owner_draw);
    EXPECT_EQ(rig.Main().MakerPanelText, "MAKER MODE");
    // A second entry asks nothing and adds nothing.
    rig.Main().EnterMakerMode();
    EXPECT_EQ(bar.Panels().size(), before + 1);
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
    const QRect r = bar.PanelRect(rig.Main().MakerPanel);
    QImage shot = bar.grab().toImage();
    // The sample lies two pixels in from the panel's corner, to read its background and not its
    // edge.
    EXPECT_EQ(QColor(shot.pixel(r.left() + 2, r.top() + 2)), QColor(0x80, 0, 0));
    rig.form->grab().save(QString::fromStdString(std::string(PQ_BIN_DIR) + "/../tests/makermode.png"));
    // Panel 0 keeps 100 pixels on a narrow bar.
    bar.resize(60, bar.height());
    // The layout is run by hand after the resize. The bar is 60 pixels wide, less than the 100
    // that panel 0 must keep.
    rig.Main().LayoutStatusBar();
    EXPECT_EQ(bar.Panels()[0].width, 100);
}

TEST(MakerMode, RoamingOnTwiceAsksOnceOffNever) {
    MainRig rig;
    CellHost& host = rig.Main();
    rig.boxes.Answer(kIdCancel);
    // The first request is cancelled, so the mode stays off and the next request has to ask again.
    host.SetRoamEdit(true);
    EXPECT_FALSE(host.RoamEditOn());
    rig.boxes.Answer(kIdOk);
    host.SetRoamEdit(true);
    host.SetRoamEdit(true);
    EXPECT_TRUE(host.RoamEditOn());
    host.SetRoamEdit(false);
    EXPECT_FALSE(host.RoamEditOn());
    // Two boxes in all: the cancelled request and the accepted one. Switching on when already on,
    // and switching off, add none.
    EXPECT_EQ(rig.boxes.Shown().size(), 2u);
}

TEST(MakerMode, FactoryAdjustAfterItsCaution) {
    MainRig rig;
    rig.boxes.Answer(kIdCancel);
    rig.Main().EnterFactoryAdjust();
    EXPECT_EQ(rig.Main().FactoryAdjustOn, 0);
    rig.boxes.Answer(kIdOk);
    rig.Main().EnterFactoryAdjust();
    // The mode is already on at this second entry, so the total stays at two boxes: one cancelled
    // and one accepted.
    rig.Main().EnterFactoryAdjust();
    EXPECT_EQ(rig.Main().FactoryAdjustOn, 1);
    EXPECT_EQ(rig.boxes.Shown().size(), 2u);
}

// The document unpacked for record access, with channel 0 in use in bank 0.
struct ProfileDoc {
    // `ch` is built from `m`, so `m` must stay declared before it: members are initialised in the
    // order of their declaration, not of this list. The document is unpacked here because the
    // record access below needs that form.
    explicit ProfileDoc(MainRig& rig) : m(rig.Main()), ch(&m.Document) {
        pack::Dynamic2Static(m.Document, pack::HostPackContext());
    }
    // The record is read whole, changed in one field and written back, so its other fields keep
    // their values.
    void SetProfileOn(ChKind kind, int n, bool on) {
        datCh p(&m.Document);
        p.Decode(kind, n);
        p.ProfOn = on ? 1 : 0;
        p.Store();
    }
    void AllProfilesOff() {
        for (ChKind k : {kKindDigiProfConv, kKindDigiProfSst, kKindDigiProfMst, kKindAnaProfSignaling})
            for (int n = 0; n < GetProfileCount(k); ++n) SetProfileOn(k, n, false);
    }
    indMain& m;
    datCh ch;
};

TEST(MakerMode, HasUnusedProfiles) {
    MainRig rig;
    rig.MakeForm();
    ProfileDoc doc(rig);
    // Two channels in use in bank 0, a conventional bank.
    SetVEXABank(0, false);
    SetBankChannelCount(0, 2);
    for (int i = 0; i < 2; ++i) {
        datCh c(&rig.Main().Document);
        c.Decode(GetChannelKind(), i);
        c.RxFreq = 4500000 + i;
        c.Store();
    }
    // A total of two shows that no other bank has channels that could refer to a profile and upset
    // the results below.
    ASSERT_EQ(TotalBankChannels(), 2);
    ASSERT_GT(GetProfileCount(kKindDigiProfConv), 0);
    doc.AllProfilesOff();
    EXPECT_FALSE(rig.Main().HasUnusedProfiles());
    // A conventional profile in use that no channel names.
    datCh ch(&rig.Main().Document);
    const ChKind kind = GetChannelKind();
    // The channels are first turned away from the conventional profiles. Otherwise a reference
    // left in a record could count profile 0 as used once it is switched on.
    for (int i = 0; i < TotalBankChannels(); ++i) {
        ch.Decode(kind, i);
        if (!ch.InUse) continue;
        ch.DigiProfConv = 200;  // outside the set: marks nothing
        ch.SigType = 3;         // digital only
        ch.Store();
    }
    doc.SetProfileOn(kKindDigiProfConv, 0, true);
    const bool vexa0 = IsVEXABank(0) || IsBankTypeF(0);
    EXPECT_TRUE(rig.Main().HasUnusedProfiles());
    if (!vexa0) {
        ch.Decode(kind, 0);
        ASSERT_TRUE(ch.InUse);
        // Channel 0 now names profile 0, the one conventional profile in use, so nothing is left
        // unused and the answer turns to false.
        ch.DigiProfConv = 0;
        ch.Store();
        EXPECT_FALSE(rig.Main().HasUnusedProfiles());
    }
    // Multi-site profiles are referred to only from banks of type F.
    doc.SetProfileOn(kKindDigiProfMst, 0, true);
    // Looks through eight banks. With no bank of type F, nothing can refer to the multi-site
    // profile just switched on, so it must be reported as unused.
    bool any_f = false;
    for (int b = 0; b < 8; ++b) any_f = any_f || IsBankTypeF(b);
    if (!any_f) {
        EXPECT_TRUE(rig.Main().HasUnusedProfiles());
    }
}

TEST(ImageOptions, WordFromTheImageIsNormalisedAndUnchangedWordRebuildsNothing) {
    // With both 0x40 and 0x80 set, 0x80 is dropped: 0x4C0 becomes 0x440.
    EXPECT_EQ(indMain::NormalisedOptionWord(0x400 | 0x40 | 0x80), 0x400u | 0x40u);
    EXPECT_EQ(indMain::NormalisedOptionWord(0x400 | 0x1), 0x1u | 0x40u);
    EXPECT_EQ(indMain::NormalisedOptionWord(0x400 | 0x80), 0x400u | 0x80u);

    MainRig rig;
    rig.MakeForm();
    indMain& m = rig.Main();
    struct Case {
        uint32_t word, stored;
    };
    const Case cases[] = {{0x4C1, 0x441}, {0x403, 0x043}};
    for (const Case& c : cases) {
        cmcEeprom image(m.Document);
        // The option word is written to an unpacked copy, which is packed again before it is
        // applied, since ApplyImageOptions() is given a packed image.
        pack::Dynamic2Static(image, pack::HostPackContext());
        // The word is stored high byte first: 0x4C1 goes in as 0x04 and then 0xC1, and comes out
        // normalised as 0x441.
        image.SetByte(106778, static_cast<uint8_t>(c.word >> 8));
        image.SetByte(106779, static_cast<uint8_t>(c.word));
        pack::PackImage(image, pack::HostPackContext());
        m.ApplyImageOptions(image);
        EXPECT_EQ(static_cast<uint32_t>(rig.Settings().ModelOptionFlags), c.stored) << std::hex << c.word;
        EXPECT_EQ(m.Options.Opt2Tone, 1);
        EXPECT_EQ(m.Options.Opt5Tone, 0);
        EXPECT_EQ(m.Options.Opt2T5T, (c.stored & 0x400) ? 1 : 0);
    }
    // The same word again: no tree rebuild.
    QTreeWidgetItem* root = rig.TreeView()->topLevelItem(0);
    cmcEeprom image(m.Document);
    pack::PackImage(image, pack::HostPackContext());
    image.SetByte(106778, 0x04);
    image.SetByte(106779, 0x41);
    // Unpacks a copy to read the word as it stands in the unpacked form, and leaves `image` itself
    // packed for the call below.
    const cmcEeprom unpacked_word = [&] {
        cmcEeprom copy(image);
        pack::Dynamic2Static(copy, pack::HostPackContext());
        return copy;
    }();
    const uint32_t word = (unpacked_word.GetByte(106778) << 8) | unpacked_word.GetByte(106779);
    // The setting is made equal to the image's word beforehand, so applying the image changes
    // nothing. A rebuilt tree would show as a different root item.
    rig.Settings().ModelOptionFlags = static_cast<int32_t>(word);
    m.ApplyImageOptions(image);
    EXPECT_EQ(rig.TreeView()->topLevelItem(0), root);
}

TEST(AutoSave, KindsCommentNameAndFolder) {
    MainRig rig;
    rig.MakeForm();
    indMain& m = rig.Main();
    const std::string folder = rig.dir.path().toStdString() + "/autosave/";
    QDir().mkpath(QString::fromStdString(folder));
    rig.Settings().AutoSaveFolder = folder;
    // Comment lines: a 0x80 byte is a blank in an auto-saved file.
    const char line1[] = "AB\x80" "CD           ";
    // Fills two comment lines of 16 bytes each, the second starting right after the first at
    // 106912 + 16 = 106928. It holds "ZZ" and blanks.
    for (int i = 0; i < 16; ++i) {
        m.Document.SetByte(106912 + i, static_cast<uint8_t>(line1[i]));
        m.Document.SetByte(106928 + i, static_cast<uint8_t>(i < 2 ? 'Z' : ' '));
    }
    // No ESN: nothing written.
    m.AutoSaveImage(0);
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::Files).isEmpty());

    SetEsn(m, "0001020000FF");
    // The first ten characters stay and the last two are read as hex and written as three decimal
    // digits: FF becomes 255. The result also names the file.
    ASSERT_EQ(m.FormatRadioEsn(), "0001020000255");
    const std::string path = folder + "0001020000255.kpx";
    struct Case {
        int after_write, maker;
        const char* save;
    };
    const Case cases[] = {{0, 0, "Read"}, {1, 0, "Write"}, {1, 1, "WriteGondlixd"}};
    for (const Case& c : cases) {
        m.MakerModeOn = c.maker;
        // Cleared before each save, so the 1 checked below comes from this save and not from an
        // earlier row.
        TheAutoSaveList()->ReloadRequested = 0;
        m.AutoSaveImage(c.after_write);
        const std::string text = ReadAll(path);
        EXPECT_EQ(HeaderValue(text, "Save"), c.save);
        // The 0x80 byte becomes a blank, the trailing blanks of both lines go, and the second line
        // follows the first directly: "AB CD" and "ZZ" give "AB CDZZ".
        EXPECT_EQ(HeaderValue(text, "Comment"), "AB CDZZ");
        EXPECT_EQ(HeaderValue(text, "ESN"), "0001020000255");
        EXPECT_EQ(TheAutoSaveList()->ReloadRequested, 1);
    }
    // After a read the radio name comes from the existing auto-save file of the radio.
    ASSERT_TRUE(RewriteAutoSaveRadioName(path, "Truck 12"));
    // The save writes to the same path it takes the name from, so the old file has to be read
    // before it is replaced.
    m.AutoSaveImage(0);
    EXPECT_EQ(HeaderValue(ReadAll(path), "RadioName"), "Truck 12");
}

TEST(AutoSave, MissingConfiguredFolderWarnsThenTheDefaultIsMadeAndStored) {
    MainRig rig;
    rig.MakeForm();
    // Declared after the rig, so the environment is restored before the rig goes, and with it the
    // folder that HOME points into.
    HomeFolder home(rig.dir.path() + "/home");
    // This folder is never created, which is what brings up the warning and the change to the
    // default folder.
    rig.Settings().AutoSaveFolder = rig.dir.path().toStdString() + "/gone/";
    SetEsn(rig.Main(), "000102000001");
    rig.Main().AutoSaveImage(1);
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    EXPECT_EQ(rig.boxes.Shown()[0].text.rfind("The auto-save folder", 0), 0u);
    const QString made = rig.dir.path() + "/home/Documents/KPD Auto Save/PS-K7300R (NXDN)";
    // The stored folder ends with a slash, because file names are appended to it directly.
    EXPECT_EQ(rig.Settings().AutoSaveFolder, made.toStdString() + "/");
    // The ESN ends in hex 01, written as 001, which gives the thirteen digits of this file name.
    EXPECT_TRUE(QFileInfo::exists(made + "/0001020000001.kpx"));
    // The new folder must not be readable by the group or by other users.
    EXPECT_EQ(QFileInfo(made).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // Now it exists: no second warning.
    rig.Main().EnsureAutoSaveFolder();
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
}

}  // namespace
