/*
 * Runs the program's settings object against real files in a temporary folder, from load through
 * exit save to the next start. A typical test lets one instance write a complete file, edits or
 * damages that file through a SettingsStore, and builds another instance to see what it loads.
 * Construction takes the lock and loads, destruction saves and gives the lock up, so one instance
 * must be gone before the file is edited or the next is made. The later tests cover the password
 * type, the registry-style calls, the default window bounds and the table of port paths.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "common/indEnviron.h"
#include "common/textutil.h"
#include "platform/portresolver.h"

namespace {

const std::string kKey = kAppSettingsKey;
const std::string kGlobal = kKey + "\\Global";

// Reads the raw bytes, so two states of a file can be compared exactly. A file that cannot be
// opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class EnvironTest : public ::testing::Test {
protected:
    // The first-start window bounds are worked out from the screen, so the tests fix a single
    // 1920x1080 monitor instead of depending on the machine they run on.
    void SetUp() override { SetMonitorsForTest({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}); }
    void TearDown() override { SetMonitorsForTest({}); }

    std::string Dir() const { return dir_.path().toStdString(); }
    std::string UserFile() const { return Dir() + "/user/settings.conf"; }
    SettingsStore User() const { return SettingsStore(UserFile(), true); }
    SettingsStore Machine() const { return SettingsStore(Dir() + "/machine/settings.conf", true); }
    // The machine store is reopened at the same path with false, as a store that is only read; the
    // tests fill that file through Machine(), which can write.
    indEnviron::Places PlacesOf() const {
        return {User(), SettingsStore(Machine().FilePath(), false), Dir() + "/locks"};
    }
    // Creates the lock folder and ignores the result, since a second call in the same test finds
    // it there. Every instance of a test shares the mutex name and this folder, so two that are
    // alive together compete for one lock.
    std::unique_ptr<indEnviron> Make() const {
        ::mkdir((Dir() + "/locks").c_str(), 0700);
        return std::make_unique<indEnviron>(kAppMutexName, kKey, kKey, PlacesOf());
    }
    // A complete, valid settings file as a first run leaves it.
    void WriteCompleteSettings() const { Make().reset(); }
    // Returning true from the callback has the change written. A failed ASSERT_TRUE leaves only
    // this helper, not the calling test, which then goes on with the unedited file.
    void Edit(const std::function<void(SettingsFile&)>& change) const {
        ASSERT_TRUE(User().Update([&](SettingsFile& f) {
            change(f);
            return true;
        }));
    }

    QTemporaryDir dir_;
};

TEST_F(EnvironTest, FirstStartAppliesDefaultsAndWritesEveryValueAtExit) {
    auto env = Make();
    EXPECT_EQ(env->IsFirstInstance(), 1);
    EXPECT_EQ(env->BBT, indEnviron::kValidMarker);
    EXPECT_EQ(env->ComPort, 1);
    EXPECT_EQ(env->ComSpeedHigh, 1);
    EXPECT_EQ(env->FontSizePercentage, 80);
    EXPECT_EQ(env->FontSizePrinter, 10);
    EXPECT_EQ(env->ModelOptionFlags, 64);
    EXPECT_EQ(env->PHelpAlignCheck, 2);
    EXPECT_EQ(env->OwnIdOverwrite, 1);
    EXPECT_EQ(env->SplitterV, 180);
    // 1920x1080 gives 1024x768 at 448,93.
    EXPECT_EQ(env->MainLeft, 448);
    EXPECT_EQ(env->MainTop, 93);
    EXPECT_EQ(env->MainWidth, 1024);
    EXPECT_EQ(env->MainHeight, 768);
    EXPECT_EQ(env->MdlImgWinHeight, 768);
    EXPECT_EQ(env->MdlImgWinWidth, 1250);
    EXPECT_TRUE(env->MakerWord.Matches("gondlix"));
    EXPECT_TRUE(env->AdjustPassword.IsEmpty());
    EXPECT_EQ(env->View.MchUndockedAtStart, 1);
    // Destroying the object performs the exit save; the checks below read what it wrote.
    env.reset();

    struct stat st {};
    ASSERT_EQ(::stat(UserFile().c_str(), &st), 0);
    // The file holds password data, so only its owner may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const SettingsFile file = User().Read();
    // The marker is checked as a plain number because it is part of the file format: a file with
    // another marker gets the defaults applied over its values.
    EXPECT_EQ(file.ReadInteger(kGlobal, "BBT"), 753951);
    EXPECT_EQ(file.ReadInteger(kKey + "\\Window Position", "Width"), 1024);
    EXPECT_EQ(file.ReadInteger(kKey + "\\View Option", "ViewType"), 0);
    EXPECT_EQ(file.ReadText(kKey + "\\Recent File List", "Recent9"), "");
    // "00" is the stored form of an empty password.
    EXPECT_EQ(file.ReadText(kKey + "\\Password", "AdjustMode"), "00");
    EXPECT_TRUE(file.KeyExists(kKey + "\\EditForm Position"));
}

// One row writes a single integer and names the field it must load into; the member pointer lets
// one loop check different fields of the object.
struct LoadCase {
    const char* subkey;
    const char* name;
    int32_t stored;
    int32_t indEnviron::*field;
    int32_t expected;
};

// Stored integers outside their range are brought to a usable value in one of two ways. Some are
// clamped to the nearest limit: ComPort 300 becomes 256, and a printer font size of 20 becomes 12.
// Others fall back to a fixed value: ViewType -1 and 7 both become 4, and a PHelp AlignCheck of 0
// becomes 2.
TEST_F(EnvironTest, LoadRules) {
    // In ModelOptionFlag the bits 0x040 and 0x080 exclude each other. With both stored 0x080 is
    // dropped, so 0x4C1 loads as 0x441; with neither, 0x400 loads as the default 0x040 and loses
    // its 0x400 bit. 0x480 has just one of the two and stays.
    const LoadCase cases[] = {
        {"Global", "ComPort", 0, &indEnviron::ComPort, 1},
        {"Global", "ComPort", 300, &indEnviron::ComPort, 256},
        {"Global", "ComPort", 77, &indEnviron::ComPort, 77},
        // The clone speed index: 0 = 9600, 1 = 38400, 2 = 115200.
        {"Global", "ComSpeedHigh", -1, &indEnviron::ComSpeedHigh, 0},
        {"Global", "ComSpeedHigh", 0, &indEnviron::ComSpeedHigh, 0},
        {"Global", "ComSpeedHigh", 1, &indEnviron::ComSpeedHigh, 1},
        {"Global", "ComSpeedHigh", 2, &indEnviron::ComSpeedHigh, 2},
        {"Global", "ComSpeedHigh", 3, &indEnviron::ComSpeedHigh, 2},
        {"Global", "PHelp AlignCheck", 0, &indEnviron::PHelpAlignCheck, 2},
        {"Global", "PHelp AlignCheck", 4, &indEnviron::PHelpAlignCheck, 4},
        {"Global", "AlignCheck", 3, &indEnviron::AlignCheck, 3},
        {"View Option", "FontSize Percentage", 5, &indEnviron::FontSizePercentage, 25},
        {"View Option", "FontSize Percentage", 5000, &indEnviron::FontSizePercentage, 1000},
        {"View Option", "FontSize Printer", 20, &indEnviron::FontSizePrinter, 12},
        {"View Option", "FontSize Printer", 2, &indEnviron::FontSizePrinter, 8},
        {"View Option", "Toolbar Visible", -2, &indEnviron::ToolbarVisible, 1},
        {"View Option", "ViewType", -1, &indEnviron::ViewType, 4},
        {"View Option", "ViewType", 7, &indEnviron::ViewType, 4},
        {"View Option", "ViewType", 3, &indEnviron::ViewType, 3},
        {"Setup", "ModelOptionFlag", 0x0C0, &indEnviron::ModelOptionFlags, 0x040},
        {"Setup", "ModelOptionFlag", 0x400, &indEnviron::ModelOptionFlags, 0x040},
        {"Setup", "ModelOptionFlag", 0x480, &indEnviron::ModelOptionFlags, 0x480},
        {"Setup", "ModelOptionFlag", 0x4C1, &indEnviron::ModelOptionFlags, 0x441},
        {"Window Position", "Width", 1500, &indEnviron::MainWidth, 1500},
        // Window geometry is clamped to what a screen can hold.
        {"Window Position", "Left", INT32_MAX, &indEnviron::MainLeft, 32767},
        {"Window Position", "Top", INT32_MIN, &indEnviron::MainTop, -32767},
        {"Window Position", "Height", INT32_MAX, &indEnviron::MainHeight, 32767},
        {"Window Position", "SplitterV", INT32_MAX, &indEnviron::SplitterV, 32767},
        {"Window Position", "DockMemWinHeight", INT32_MAX, &indEnviron::DockMemWinHeight, 32767},
        {"Window Position", "MdlImgWinSplitWidth", INT32_MIN, &indEnviron::MdlImgWinSplitWidth, -32767},
        {"Window Position", "S_HelpWinHeightWithMCH", -40000, &indEnviron::S_HelpWinHeightWithMCH, -32767},
        {"Setup", "Language", 2, &indEnviron::Language, 2},
        {"Setup", "Language", -1, &indEnviron::Language, 0},
    };
    // The file must be complete first: a missing value would fail the load and bring in the
    // defaults, hiding the rule under test.
    WriteCompleteSettings();
    for (const LoadCase& c : cases) {
        Edit([&](SettingsFile& f) { f.WriteInteger(kKey + "\\" + c.subkey, c.name, c.stored); });
        auto env = Make();
        EXPECT_EQ((*env).*(c.field), c.expected) << c.name << " " << c.stored;
        // The object must also be gone before the next row. While it holds the lock another
        // instance loads nothing, and a later save by it would overwrite the next edit.
        env.reset();  // saves the loaded value back
    }
    Edit([&](SettingsFile& f) { f.WriteInteger(kGlobal, "Own ID Overwrite", 5); });
    // The temporary lives to the end of this check, then saves and releases the lock, so the
    // following Edit works on a finished file.
    EXPECT_EQ(Make()->OwnIdOverwrite, 1);
    Edit([&](SettingsFile& f) { f.WriteInteger(kGlobal, "Own ID Overwrite", 0); });
    EXPECT_EQ(Make()->OwnIdOverwrite, 0);
}

// One unreadable value is enough to send the settings back to their defaults, including values
// that could be read. Apart from the case with no settings at all, the damaged file is kept under
// another name.
TEST_F(EnvironTest, UnreadableValuesFallBackToTheDefaults) {
    // Each case spoils a complete file in one way. "4142" is valid hexadecimal but has neither the
    // two characters of an empty password nor the 96 of a set one.
    struct Case {
        const char* what;
        std::function<void(SettingsFile&)> damage;
    } cases[] = {
        {"PHelp View deleted", [](SettingsFile& f) { f.DeleteValue(kGlobal, "PHelp View"); }},
        {"integer stored as text", [](SettingsFile& f) { f.WriteText(kGlobal, "ComSpeedHigh", "1"); }},
        {"subkey missing", [](SettingsFile& f) { f.DeleteKey(kKey + "\\Window Position"); }},
        {"password not hexadecimal",
         [](SettingsFile& f) { f.WriteText(kKey + "\\Password", "AdjustMode", "not hex"); }},
        {"password of another length",
         [](SettingsFile& f) { f.WriteText(kKey + "\\Password", "TrunkNetwork", "4142"); }},
        {"no settings at all", [](SettingsFile& f) { f.DeleteKey(kKey); }},
    };
    for (const Case& c : cases) {
        WriteCompleteSettings();
        // Values away from their defaults make the reset visible: ComPort must go from 77 back to
        // 1 and the font size from 150 to 80.
        Edit([](SettingsFile& f) {
            f.WriteInteger(kGlobal, "ComPort", 77);
            f.WriteInteger(kKey + "\\View Option", "FontSize Percentage", 150);
            f.WriteInteger(kKey + "\\View Option", "ViewType", 2);
        });
        // The kept file of the previous case is removed below as well; otherwise ".bad" would be
        // taken and the next free name used.
        Edit(c.damage);
        ::unlink((UserFile() + ".bad").c_str());
        // Taken after the damage and before the load, for comparison with the kept file once the
        // save is done.
        const std::string damaged = Slurp(UserFile());
        // Settings of this program that cannot be read are reset, and the file as it was is
        // kept beside the new one; without them it is a first start.
        const bool reset = std::string(c.what) != "no settings at all";
        auto env = Make();
        EXPECT_EQ(env->SettingsWereReset(), reset) << c.what;
        // The name is already known here although the file is moved only at the save.
        EXPECT_EQ(env->SettingsKeptAs(), reset ? UserFile() + ".bad" : "") << c.what;
        EXPECT_EQ(env->BBT, indEnviron::kValidMarker) << c.what;
        EXPECT_EQ(env->ComPort, 1) << c.what;
        EXPECT_EQ(env->FontSizePercentage, 80) << c.what;
        EXPECT_TRUE(env->MakerWord.Matches("gondlix")) << c.what;
        env.reset();
        // The defaults are written at exit, so the next start loads them.
        EXPECT_EQ(User().Read().ReadInteger(kGlobal, "ComPort"), 1) << c.what;
        if (reset) {
            EXPECT_EQ(Slurp(UserFile() + ".bad"), damaged) << c.what;
        } else {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(UserFile() + ".bad"))) << c.what;
        }
        // A further start must load the rewritten file without another reset, which shows that the
        // save left it complete.
        EXPECT_FALSE(Make()->SettingsWereReset()) << c.what;
    }
}

// A settings file that cannot be parsed is reset and moved aside at the save, under the first
// free name (".bad", then ".bad2" ...), which the load names beforehand; a folder or a named
// pipe in its place is reset too and left as it is, and the save at exit reports that it
// failed.
TEST_F(EnvironTest, UnreadableSettingsFilesAreResetAndKept) {
    ::mkdir((Dir() + "/user").c_str(), 0700);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string kept_as;  // "" left as it is
    };
    // The order of the rows matters: the second damaged file gets ".bad2" only because the first
    // row left ".bad" behind. The user folder is made beforehand, since an ofstream does not
    // create folders.
    const Case cases[] = {
        {"damaged file", [this] { std::ofstream(UserFile(), std::ios::binary) << "garbage\n"; }, ".bad"},
        {"second damaged file", [this] { std::ofstream(UserFile(), std::ios::binary) << "garbage 2\n"; }, ".bad2"},
        {"folder", [this] { ASSERT_EQ(::mkdir(UserFile().c_str(), 0700), 0); }, ""},
        {"named pipe", [this] { ASSERT_EQ(::mkfifo(UserFile().c_str(), 0600), 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::rmdir(UserFile().c_str());
        ::unlink(UserFile().c_str());
        c.make();
        // Read only for the ordinary files: opening a named pipe for reading would block until
        // something opens it for writing.
        const std::string before = c.kept_as.empty() ? std::string() : Slurp(UserFile());
        auto env = Make();
        EXPECT_TRUE(env->SettingsWereReset());
        EXPECT_EQ(env->ComPort, 1);
        EXPECT_EQ(env->SettingsKeptAs(), c.kept_as.empty() ? "" : UserFile() + c.kept_as);
        // The save is called directly because a destructor could not report its result. The first
        // call does the work; a repeated one returns true without trying again, even after a
        // failure.
        if (!c.kept_as.empty()) {
            EXPECT_TRUE(env->SaveAtExit());
            EXPECT_EQ(Slurp(UserFile() + c.kept_as), before);
            EXPECT_EQ(User().Read().ReadInteger(kGlobal, "ComPort"), 1);
        } else {
            EXPECT_FALSE(env->SaveAtExit());
            EXPECT_TRUE(env->SaveAtExit());  // once only
        }
        env.reset();
        EXPECT_EQ(Slurp(UserFile() + ".bad"), "garbage\n");  // an earlier kept file stays
    }
}

TEST_F(EnvironTest, ValuesReadBeforeAFailureKeepWhatHasNoDefault) {
    WriteCompleteSettings();
    // ViewType has no default: read before the failure it stays, after it it is never read.
    Edit([](SettingsFile& f) {
        // Language is read after ViewType, so the load has already taken the 3 when it fails.
        f.WriteInteger(kKey + "\\View Option", "ViewType", 3);
        f.DeleteValue(kKey + "\\Setup", "Language");
    });
    EXPECT_EQ(Make()->ViewType, 3);
    // The temporary above saved a complete file again, Language included, so Memo View is the one
    // missing value now. It is read before ViewType, which therefore keeps its initial 0.
    Edit([](SettingsFile& f) {
        f.WriteInteger(kKey + "\\View Option", "ViewType", 3);
        f.DeleteValue(kGlobal, "Memo View");
    });
    EXPECT_EQ(Make()->ViewType, 0);
}

// Unlike a missing value, a foreign marker does not stop the reading. ViewType keeps the 2 from
// the file as it has no default, while ComPort goes from 9 to 1 and the recent list is emptied.
TEST_F(EnvironTest, AnotherMarkerReadsEverythingThenAppliesTheDefaults) {
    WriteCompleteSettings();
    Edit([](SettingsFile& f) {
        f.WriteInteger(kGlobal, "BBT", 12345);
        f.WriteInteger(kGlobal, "ComPort", 9);
        f.WriteInteger(kKey + "\\View Option", "ViewType", 2);
        f.WriteText(kKey + "\\Recent File List", "Recent0", "/data/a.kpd");
    });
    auto env = Make();
    EXPECT_EQ(env->BBT, indEnviron::kValidMarker);
    EXPECT_EQ(env->ComPort, 1);
    EXPECT_EQ(env->ViewType, 2);
    EXPECT_EQ(env->RecentFiles.Count(), 0);
}

TEST_F(EnvironTest, TheFastestCloneSpeedSurvivesARestart) {
    // The temporary is destroyed at the end of this statement, which saves the 2 before the next
    // line reads the file.
    Make()->ComSpeedHigh = 2;
    EXPECT_EQ(User().Read().ReadInteger(kGlobal, "ComSpeedHigh"), 2);
    EXPECT_EQ(Make()->ComSpeedHigh, 2);
}

// An index is valid from 0 up to one below the count: 2 of 3 stays, 3 of 3 and -1 become 0. The
// call also writes the corrected index back to Language, so a later save stores a valid one.
TEST_F(EnvironTest, TheLanguageAtStartIsOneOfTheList) {
    const struct {
        int32_t saved;
        int count;
        int32_t index;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {-1, 3, 0}, {7, 1, 0}, {1, 255, 1}};
    auto env = Make();
    for (const auto& c : cases) {
        env->Language = c.saved;
        EXPECT_EQ(env->LanguageIndexFor(c.count), c.index) << c.saved << " of " << c.count;
        EXPECT_EQ(env->Language, c.index);
    }
}

TEST_F(EnvironTest, RecentFilesAndTextsRoundTrip) {
    {
        // AddToTop puts the newest file first, so new.kpd is saved ahead of old.kpd.
        auto env = Make();
        env->RecentFiles.AddToTop("/data/old.kpd");
        env->RecentFiles.AddToTop("/data/new.kpd");
        env->CurrentDirectory = "/data/clone files";
        env->AutoSaveFolder = "/data/auto/";
    }
    auto env = Make();
    // The count is 3 although a full file has entries up to Recent9: reading stops at the first
    // empty entry, after appending it.
    ASSERT_EQ(env->RecentFiles.Count(), 3);  // the stored empty Recent2 is appended too
    EXPECT_EQ(env->RecentFiles.DisplayName(0, ""), "/data/new.kpd");
    EXPECT_EQ(env->RecentFiles.DisplayName(1, ""), "/data/old.kpd");
    EXPECT_EQ(env->RecentFiles.DisplayName(2, ""), "");
    EXPECT_EQ(env->CurrentDirectory, "/data/clone files");
    EXPECT_EQ(env->AutoSaveFolder, "/data/auto/");
}

TEST_F(EnvironTest, ASecondInstanceLoadsAndWritesNothing) {
    WriteCompleteSettings();
    Edit([](SettingsFile& f) { f.WriteInteger(kGlobal, "ComPort", 5); });
    auto first = Make();
    EXPECT_EQ(first->ComPort, 5);
    // Taken while the first instance runs, so that any write by the second shows up as a
    // difference.
    const std::string before = Slurp(UserFile());
    {
        auto second = Make();
        // The first instance still holds the lock. The second therefore skips the load, and its
        // fields keep their zero or empty initial state instead of the defaults.
        EXPECT_EQ(second->IsFirstInstance(), 0);
        EXPECT_EQ(second->BBT, 0);
        EXPECT_EQ(second->ComPort, 0);
        EXPECT_TRUE(second->MakerWord.IsEmpty());
        EXPECT_EQ(second->FindFormPosition("Any"), nullptr);
        // Changed values and a valid marker give the second instance something it could save; the
        // unchanged file shows that the lock decides.
        second->ComPort = 9;
        second->BBT = indEnviron::kValidMarker;  // even so: no lock, no save
    }
    EXPECT_EQ(Slurp(UserFile()), before);
    first->ComPort = 6;
    first.reset();
    EXPECT_EQ(User().Read().ReadInteger(kGlobal, "ComPort"), 6);
    // The lock went with the first instance.
    EXPECT_EQ(Make()->IsFirstInstance(), 1);
}

TEST_F(EnvironTest, FormPositions) {
    {
        auto env = Make();
        EXPECT_EQ(env->FindFormPosition("Chooser"), nullptr);
        // The numbers are left, top, width and height, then four for the position in the grid,
        // then the window state and the open flag.
        env->StoreFormPosition("Chooser", 10, 20, 300, 200, 1, 2, 3, 4, 0, 1);
        env->StoreFormPosition("Memo", 11, 21, 301, 201, 5, 6, 7, 8, 2, 1);
        // Storing a known name updates its record instead of adding one, so the size stays at 2.
        env->StoreFormPosition("Chooser", 12, 22, 302, 202, 1, 2, 3, 4, 0, 0);  // moves to the front
        ASSERT_EQ(env->FormPositions().size(), 2u);
        EXPECT_EQ(env->FormPositions().front().Name, "Chooser");
        const stFormPosition* p = env->FindFormPosition("Memo");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->CurRow, 6);
        EXPECT_EQ(env->FindFormPosition("memo"), nullptr);  // names compare case-sensitively
    }
    const SettingsFile file = User().Read();
    EXPECT_EQ(file.ReadInteger(kKey + "\\EditForm Position", "Chooser_Left"), 12);
    EXPECT_EQ(file.ReadInteger(kKey + "\\EditForm Position", "Memo_WindowState"), 2);

    auto env = Make();
    const stFormPosition* p = env->FindFormPosition("Memo");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Left, 11);
    EXPECT_EQ(p->Height, 201);
    EXPECT_EQ(p->WindowState, 2);
    // Only the bounds and the window state come back from the file. The grid position reads as -1
    // and the open flag as 0, although 5 to 8 and 1 were stored.
    EXPECT_EQ(p->CurCol, -1);
    EXPECT_EQ(p->TopRow, -1);
    EXPECT_EQ(p->Open, 0);
    // Memo is in front after the search, even though Chooser was in front at the time of the save.
    EXPECT_EQ(env->FormPositions().front().Name, "Memo");
    // The old object must go before the next assignment: Make() runs before the pointer lets go of
    // its old object, so the new instance would find the lock held and load nothing.
    env.reset();

    // Bounds from the file are clamped to what a screen can hold; the window state stays.
    Edit([](SettingsFile& f) {
        for (const char* name : {"Memo_Left", "Memo_Width", "Memo_WindowState"})
            f.WriteInteger(kKey + "\\EditForm Position", name, INT32_MAX);
        f.WriteInteger(kKey + "\\EditForm Position", "Memo_Top", INT32_MIN);
    });
    env = Make();
    p = env->FindFormPosition("Memo");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Left, 32767);
    EXPECT_EQ(p->Top, -32767);
    EXPECT_EQ(p->Width, 32767);
    EXPECT_EQ(p->Height, 201);
    EXPECT_EQ(p->WindowState, INT32_MAX);
    env.reset();

    // A record with a value missing is not loaded.
    Edit([](SettingsFile& f) { f.DeleteValue(kKey + "\\EditForm Position", "Chooser_WindowState"); });
    env = Make();
    EXPECT_EQ(env->FindFormPosition("Chooser"), nullptr);
    // Without valid settings nothing is loaded at all.
    env->BBT = 0;
    // The record is still in the file; the cleared marker alone makes the search return null.
    EXPECT_EQ(env->FindFormPosition("Memo"), nullptr);
}

TEST_F(EnvironTest, NoPasswordIsStoredInTheClear) {
    {
        auto env = Make();
        env->MakerWord.Set("secretmk");
        env->AdjustPassword.Set("adjpass1");
        env->TrunkPassword.Set("trunkpw");
    }
    const std::string text = Slurp(UserFile());
    // The search is case-sensitive, so the value name MakerGondlixMode does not count as a find of
    // the default word. The hexadecimal form is searched too, since passwords are stored as
    // hexadecimal text.
    for (const char* secret : {"secretmk", "adjpass1", "trunkpw", "gondlix"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(text.find(TextToHex(secret)), std::string::npos) << secret;
    }
    auto env = Make();
    EXPECT_TRUE(env->MakerWord.Matches("secretmk"));
    EXPECT_FALSE(env->MakerWord.Matches("gondlix"));
    EXPECT_TRUE(env->AdjustPassword.Matches("adjpass1"));
    // Seven of the eight characters are not enough; a password is compared as a whole and not by
    // its beginning.
    EXPECT_FALSE(env->AdjustPassword.Matches("adjpass"));
    EXPECT_TRUE(env->TrunkPassword.Matches("trunkpw"));
    env->AdjustPassword.Clear();
    env.reset();
    EXPECT_EQ(User().Read().ReadText(kKey + "\\Password", "AdjustMode"), "00");
    EXPECT_TRUE(Make()->AdjustPassword.IsEmpty());
}

// Two stored forms the load accepts besides regular password text: a missing maker word gives the
// default word, and an empty text gives an empty password.
TEST_F(EnvironTest, AnAbsentMakerWordIsTheDefaultWord) {
    WriteCompleteSettings();
    Edit([](SettingsFile& f) {
        f.DeleteValue(kKey + "\\Password", "MakerGondlixMode");
        f.WriteText(kKey + "\\Password", "TrunkNetwork", "");
    });
    auto env = Make();
    EXPECT_EQ(env->ComPort, 1);
    EXPECT_TRUE(env->MakerWord.Matches("gondlix"));
    EXPECT_TRUE(env->TrunkPassword.IsEmpty());
}

// The limit of eight characters applies both to the password set and to the text compared, so
// "abcdefghXYZ" matches while the seven characters of "abcdefg" do not.
TEST(RememberedPassword, MatchingRules) {
    RememberedPassword p;
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_TRUE(p.Matches(""));
    EXPECT_FALSE(p.Matches("x"));
    EXPECT_EQ(p.ToStored(), "00");

    p.Set("abcdefghij");  // only the first eight characters count
    EXPECT_TRUE(p.Matches("abcdefgh"));
    EXPECT_TRUE(p.Matches("abcdefghXYZ"));
    EXPECT_FALSE(p.Matches("abcdefg"));
    EXPECT_FALSE(p.Matches(""));
    EXPECT_EQ(p.ToStored().size(), 96u);

    // Two passwords of the same text differ in their salt.
    RememberedPassword q;
    q.Set("abcdefgh");
    EXPECT_NE(p.ToStored(), q.ToStored());

    // The stored text carries what matching needs, so a copy made from it accepts the same
    // password.
    RememberedPassword copy;
    ASSERT_TRUE(copy.FromStored(q.ToStored()));
    EXPECT_TRUE(copy.Matches("abcdefgh"));
    // A refused text must leave the old password in place. "zz" has the wrong length and digits;
    // the 96 letters g have the right length but are not hexadecimal.
    EXPECT_FALSE(copy.FromStored("zz"));
    EXPECT_FALSE(copy.FromStored(std::string(96, 'g')));
    EXPECT_TRUE(copy.Matches("abcdefgh"));  // unchanged by a refused text
    EXPECT_TRUE(copy.FromStored("00"));
    EXPECT_TRUE(copy.IsEmpty());
}

// Text typed before the word is ignored, even a false start such as "gon" in "xxgongondlix"; text
// after it prevents a match.
TEST(RememberedPassword, TheMakerWordMatchesTheEndOfWhatWasTyped) {
    RememberedPassword word;
    word.Set("gondlix");
    EXPECT_TRUE(word.MatchesEndOf("gondlix"));
    EXPECT_TRUE(word.MatchesEndOf("xxgongondlix"));
    EXPECT_FALSE(word.MatchesEndOf("gondli"));
    EXPECT_FALSE(word.MatchesEndOf("gondlixx"));
    RememberedPassword empty;
    // An empty password matches an empty text in Matches, but here it must not match, or any input
    // would do.
    EXPECT_FALSE(empty.MatchesEndOf("anything"));
}

// A call with 0 takes one off and stops at zero, as the second 0 in a row shows. A call with 1
// adds one, and 5 on a count of 0 gives 5.
TEST_F(EnvironTest, ModalWindowCount) {
    auto env = Make();
    struct Step {
        int call, count;
    } steps[] = {{1, 1}, {1, 2}, {0, 1}, {1, 2}, {0, 1}, {0, 0}, {0, 0}, {5, 5}, {0, 4}};
    for (const Step& s : steps) {
        env->CountModalWindow(s.call);
        EXPECT_EQ(env->ModalWindowCount(), s.count) << s.call;
    }
}

TEST_F(EnvironTest, RegistryOperations) {
    auto env = Make();
    const std::string grid = kKey + "\\Grid\\Channels";
    // -1 stands for a missing value, so a stored -1 cannot be told apart from it.
    EXPECT_EQ(env->RegReadInteger(SettingsRoot::CurrentUser, grid, "Col0"), -1);
    env->RegWriteInteger(SettingsRoot::CurrentUser, grid, 64, "Col0");
    env->RegWriteString(SettingsRoot::CurrentUser, kKey + "\\Grid", "x", "Name");
    EXPECT_EQ(env->RegReadInteger(SettingsRoot::CurrentUser, grid, "Col0"), 64);
    ASSERT_TRUE(User().Update([&](SettingsFile& f) { return f.WriteBinary(grid, "Blob", "\x01\x02"); }));
    std::vector<uint8_t> bytes;
    // The result is the number of bytes read, or -1 when the value is missing.
    EXPECT_EQ(env->RegReadBinary(SettingsRoot::CurrentUser, grid, bytes, "Blob"), 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(env->RegReadBinary(SettingsRoot::CurrentUser, grid, bytes, "None"), -1);

    // Paths from outside stay names in the file.
    env->RegWriteInteger(SettingsRoot::CurrentUser, kKey + "\\..\\..\\etc", 1, "x");
    // A path with ".." is refused, so the write above stored nothing. The delete with ".." below
    // must likewise leave the grid in place.
    EXPECT_EQ(env->RegReadInteger(SettingsRoot::CurrentUser, kKey + "\\..\\..\\etc", "x"), -1);
    env->RegDeleteKey(SettingsRoot::CurrentUser, kKey, "..");
    EXPECT_EQ(env->RegReadInteger(SettingsRoot::CurrentUser, grid, "Col0"), 64);

    // Deleting Grid takes its subkey Channels with it.
    env->RegDeleteKey(SettingsRoot::CurrentUser, kKey, "Grid");
    EXPECT_EQ(env->RegReadInteger(SettingsRoot::CurrentUser, grid, "Col0"), -1);
    // The machine's settings are only read.
    env->RegWriteInteger(SettingsRoot::LocalMachine, kKey, 1, "x");
    EXPECT_EQ(env->RegReadInteger(SettingsRoot::LocalMachine, kKey, "x"), -1);

    // Values written by others survive the save at exit.
    env->RegWriteInteger(SettingsRoot::CurrentUser, grid, 80, "Col1");
    // The exit save must update its own values inside the existing file instead of replacing the
    // file, or Col1 would be lost.
    env.reset();
    EXPECT_EQ(User().Read().ReadInteger(grid, "Col1"), 80);
}

TEST_F(EnvironTest, SeveralIntegersOfOneKey) {
    auto env = Make();
    const std::string grid = kKey + "\\Grid\\Channels";
    // The batch write below has to replace this text by the integer 41; a text left under the name
    // would read as missing.
    env->RegWriteString(SettingsRoot::CurrentUser, grid, "text", "1");  // a text under a number's name
    env->RegWriteInteger(SettingsRoot::CurrentUser, grid, 7, "2");
    env->RegWriteIntegers(SettingsRoot::CurrentUser, grid, {{"0", 40}, {"1", 41}, {"2", 7}});
    // The results follow the order of the names asked for, one for each, with -1 in the place of a
    // missing one. No names give an empty list.
    EXPECT_EQ(env->RegReadIntegers(SettingsRoot::CurrentUser, grid, {"0", "1", "2", "3"}),
              (std::vector<int32_t>{40, 41, 7, -1}));
    EXPECT_EQ(env->RegReadIntegers(SettingsRoot::CurrentUser, grid, {}), std::vector<int32_t>{});
    // An invalid key path writes nothing and reads as missing; the machine's file is only read.
    env->RegWriteIntegers(SettingsRoot::CurrentUser, kKey + "\\..\\etc", {{"0", 1}});
    EXPECT_EQ(env->RegReadIntegers(SettingsRoot::CurrentUser, kKey + "\\..\\etc", {"0"}),
              std::vector<int32_t>{-1});
    env->RegWriteIntegers(SettingsRoot::LocalMachine, grid, {{"0", 1}});
    EXPECT_EQ(env->RegReadIntegers(SettingsRoot::LocalMachine, grid, {"0"}), std::vector<int32_t>{-1});
}

TEST_F(EnvironTest, MachineTextsAreReadInEveryCase) {
    // The machine file has to be written before Make(), which reads these texts while
    // constructing.
    ASSERT_TRUE(Machine().Update([](SettingsFile& f) {
        f.WriteText(kKey, "UserName", "Technician");
        return f.WriteText(kKey, "CompanyName", "Radio Shop");
    }));
    auto env = Make();  // no user settings: the load fails, the machine texts still come
    EXPECT_EQ(env->UserName, "Technician");
    EXPECT_EQ(env->CompanyName, "Radio Shop");
}

// In these cases the window is centred across the work area and gets three tenths of the spare
// height above it, rounded down: 1080 - 768 = 312 gives 93. The 1000x700 area is too small for
// 1024x768, so the window takes nine tenths of each side, 900x630, and its top is 50 + 21 = 71.
// Offsets of the work area are added, as in 1920 + 128 = 2048.
TEST(EnvironDefaults, MainBoundsFromTheWorkArea) {
    EXPECT_EQ(indEnviron::DefaultMainBounds({0, 0, 1920, 1080}), WinRect::FromSize(448, 93, 1024, 768));
    EXPECT_EQ(indEnviron::DefaultMainBounds({100, 50, 1100, 750}), WinRect::FromSize(150, 71, 900, 630));
    EXPECT_EQ(indEnviron::DefaultMainBounds({1920, 0, 3200, 984}), WinRect::FromSize(2048, 64, 1024, 768));
}

}  // namespace

namespace {

TEST(EnvironPorts, ThePortsTableComesFromTheSettings) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    SettingsStore user(d + "/u.conf", true);
    const std::string ports = std::string(kAppSettingsKey) + "\\Ports";
    // Only COM3 is usable. The other rows each break one rule: number out of range, name without a
    // port number, empty path, integer instead of text.
    ASSERT_TRUE(user.Update([&](SettingsFile& f) {
        f.WriteText(ports, "COM3", "/dev/serial/by-id/usb-Tesk_cable");
        f.WriteText(ports, "com300", "/dev/ttyUSB9");  // no such number
        f.WriteText(ports, "Printer", "/dev/lp0");
        f.WriteText(ports, "COM4", "");
        return f.WriteInteger(ports, "COM5", 7);  // not a path
    }));
    EXPECT_EQ(indEnviron::ReadPortsTable(user.Read(), ports),
              (std::map<int, std::string>{{3, "/dev/serial/by-id/usb-Tesk_cable"}}));
    {
        // Constructing the object also installs the table for PortDevicePath, which is asked here
        // without going through env.
        indEnviron env("ports-test", kAppSettingsKey, kAppSettingsKey,
                       {user, SettingsStore(d + "/m.conf", false), d});
        EXPECT_EQ(PortDevicePath(3), "/dev/serial/by-id/usb-Tesk_cable");
    }
    // The installed table outlives the object, so it is cleared for the tests that follow.
    SetPortOverrides({});
}

}  // namespace
