// The document operations on the real main window: the modified state, the save question,
// New, Open with its failures, Save with its comment and memo companion, the close query.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>

#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/textutil.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/kpdfile.h"
#include "image/pack.h"
#include "platform/filedialog.h"
#include "tests/mainwin/clonefiletext.h"
#include "tests/mainwin/mainrig.h"
#include "tests/tools/toolsfixture.h"
#include "tools/memostore.h"
#include "tools/profiletext.h"

namespace {

// A started main window with a folder for files.
struct DocRig : MainRig {
    DocRig() {
        MakeForm();
        folder = dir.path().toStdString() + "/files/";
        QDir().mkpath(QString::fromStdString(folder));
    }
    // A byte of the document changed as an edit does.
    void Edit(int at, uint8_t value) {
        Main().Document.SetByte(at, value);
        Main().IsModified();
    }
    std::string Saved(const std::string& name) {
        const std::string path = folder + name;
        EXPECT_EQ(Main().SaveDocumentOp(path), 0);
        return path;
    }
    ScriptedFileDialogs dialogs;
    std::string folder;
};

constexpr int kFreeByte = 106912;  // a comment byte: any value is kept by the conversion

TEST(Documents, AnEditUndoneByASecondEditStaysModified) {
    DocRig rig;
    indMain& m = rig.Main();
    ASSERT_EQ(m.Modified, 0);
    const uint8_t old = m.Document.GetByte(kFreeByte);
    rig.Edit(kFreeByte, static_cast<uint8_t>(old + 1));
    EXPECT_EQ(m.Modified, 1);
    EXPECT_EQ(m.Pristine, 0);
    rig.Edit(kFreeByte, old);
    EXPECT_TRUE(m.IsModified());
}

TEST(Documents, UnmodifiedNewAndOpenAskNothingButCommitEditors) {
    DocRig rig;
    const std::string path = rig.Saved("a.kpd");
    CodeLog log;
    EXPECT_EQ(rig.Main().NewDocumentOp(), 1);
    EXPECT_EQ(log.Count(ev::CloseCellEditors), 1);
    EXPECT_TRUE(rig.Main().IsUntitled());
    EXPECT_EQ(rig.Main().Pristine, 1);
    EXPECT_EQ(rig.Main().OpenDocumentOp(path, false), 0);
    EXPECT_EQ(log.Count(ev::CloseCellEditors), 2);
    EXPECT_TRUE(rig.boxes.Shown().empty());
    EXPECT_EQ(rig.Main().GetDocumentFileName(), path);
    EXPECT_EQ(rig.Main().Pristine, 0);
    EXPECT_EQ(rig.Settings().RecentFiles.DisplayName(0, ""), path);
}

TEST(Documents, ReopeningTheModifiedOpenFileGoesThroughSaveAs) {
    DocRig rig;
    const std::string path = rig.Saved("a.kpd");
    rig.Edit(kFreeByte, 'Q');
    rig.boxes.Answer(kIdYes);
    rig.dialogs.Answer(rig.folder + "b.kpd");
    EXPECT_EQ(rig.Main().OpenDocumentOp(path, false), 0);
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    EXPECT_EQ(rig.boxes.Shown()[0].text.rfind("The file that is being opened", 0), 0u);
    ASSERT_EQ(rig.dialogs.Shown().size(), 1u);
    EXPECT_EQ(rig.dialogs.Shown()[0].kind, FileDialogKind::kSave);
    EXPECT_EQ(rig.dialogs.Shown()[0].file_name, "a.kpd");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(rig.folder + "b.kpd")));
    // Another file while modified names the document in the question; Cancel ends Open.
    rig.Edit(kFreeByte, 'R');
    rig.boxes.Answer(kIdCancel);
    EXPECT_EQ(rig.Main().OpenDocumentOp(rig.folder + "b.kpd", false), 1);
    EXPECT_NE(rig.boxes.Shown()[1].text.find("'a.kpd'"), std::string::npos);
    EXPECT_EQ(rig.Main().Modified, 1);
}

TEST(Documents, ASavedFileOpensBackEqualAndTheCommentMarksHighBytes) {
    DocRig rig;
    indMain& m = rig.Main();
    const char line[] = "Fleet\x80" "A  ";
    for (int i = 0; i < 8; ++i) m.Document.SetByte(kFreeByte + i, static_cast<uint8_t>(line[i]));
    for (int i = 0; i < 8; ++i) m.Document.SetByte(106928 + i, static_cast<uint8_t>(i < 3 ? 'x' : ' '));
    m.IsModified();
    const std::string path = rig.Saved("c.kpd");
    EXPECT_EQ(HeaderValue(ReadAll(path), "Comment"), "Fleet?Axxx");
    EXPECT_EQ(HeaderValue(ReadAll(path), "Save"), "User");
    EXPECT_EQ(m.Modified, 0);
    // What was opened, saved again, opens back equal.
    m.NewDocumentOp();
    ASSERT_EQ(m.OpenDocumentOp(path, false), 0);
    const cmcEeprom opened(m.Document);
    const std::string again = rig.Saved("c2.kpd");
    m.NewDocumentOp();
    ASSERT_EQ(m.OpenDocumentOp(again, false), 0);
    EXPECT_FALSE(m.Document.Differs(opened));
    EXPECT_EQ(HeaderValue(ReadAll(again), "Comment"), "Fleet Axxx");
    EXPECT_EQ(m.Modified, 0);
    // As untitled (the auto-save list): no name, the folder stays.
    const std::string folder_before = m.LastFolder();
    m.SetLastFolder("/elsewhere");
    ASSERT_EQ(m.OpenDocumentOp(path, true), 0);
    EXPECT_TRUE(m.IsUntitled());
    EXPECT_EQ(m.LastFolder(), "/elsewhere");
}

// A clone file of the model written from an image, over the ranges given.
void WriteImageFile(const std::string& path, const cmcEeprom& image, const CloneAddressRanges& ranges) {
    cmcEeprom copy(image);
    cmcKpdFile file;
    file.SetImage(&copy);
    file.SetModelCode(0x4003);
    file.SetSubCode(0);
    file.SetMapRev(3);
    file.SetAdrBit(32);
    ASSERT_EQ(file.Write(path, ranges), kKpdOk);
}

TEST(Documents, FailedOpensLeaveTheDocument) {
    QTemporaryDir data_dir;
    // A copy of the data whose newer-data lock is on.
    const std::string data = CopyOfDataFiles(data_dir);
    {
        std::string table = ReadAll(data + "PQ6110KA.OVL");
        const std::string key = "#GI_Sys_LockoutNewerData\n0\n";
        const size_t at = table.find(key);
        ASSERT_NE(at, std::string::npos);
        table.replace(at, key.size(), "#GI_Sys_LockoutNewerData\n1\n");
        std::ofstream(data + "PQ6110KA.OVL", std::ios::binary | std::ios::trunc) << table;
    }
    MainRig rig(data);
    rig.MakeForm();
    indMain& m = rig.Main();
    const std::string folder = rig.dir.path().toStdString() + "/";
    const std::string named = folder + "named.kpd";
    ASSERT_EQ(m.SaveDocumentOp(named), 0);
    cmcEeprom packed;
    packed.SetSize(cuiMain::kDocumentSize);
    {
        cmcKpdFile file;
        file.SetImage(&packed);
        file.SetModelCode(0x4003);
        file.SetSubCode(0);
        file.SetMapRevCheck([](int map_rev) { return map_rev < 4; });
        ASSERT_EQ(file.Read(named, nullptr), kKpdOk);
    }

    cmcEeprom foreign(packed);
    foreign.SetByte(128, 0x40);
    foreign.SetByte(129, 0x04);
    WriteImageFile(folder + "header.kpd", foreign, {{0, 65407}, {1, 0}});
    cmcEeprom locked(packed);
    {
        // The lock byte lies in the unpacked layout: set it there and pack again.
        cmcEeprom unpacked(packed);
        pack::Dynamic2Static(unpacked, pack::HostPackContext());
        unpacked.SetByte(109860, 1);
        pack::PackImage(unpacked, pack::HostPackContext());
        locked = unpacked;
    }
    WriteImageFile(folder + "locked.kpd", locked, {{0, 65407}, {1, 0}});
    WriteImageFile(folder + "short.kpd", packed, {{0, 1000}, {1, 0}});
    // Each failing file has a memo companion that must not be taken.
    for (const char* name : {"header", "locked", "short", "missing"})
        std::ofstream(folder + name + ".mem") << "x";

    m.Document.SetByte(kFreeByte, 'M');
    m.IsModified();
    // Reader failure, foreign header (9), newer data locked (10), coverage (8).
    const char* const cases[] = {"missing.kpd", "header.kpd", "locked.kpd", "short.kpd"};
    const cmcEeprom before(m.Document);
    const std::string memo_before = ReadAll(EnsureMemoFile());
    for (const char* name : cases) {
        rig.boxes.Answer(kIdNo);
        m.AdjustDataShown = 1;
        const size_t shown = rig.boxes.Shown().size();
        EXPECT_EQ(m.OpenDocumentOp(folder + name, false), 1) << name;
        EXPECT_FALSE(m.Document.Differs(before)) << name;
        EXPECT_EQ(m.GetDocumentFileName(), named) << name;
        EXPECT_EQ(m.Modified, 1) << name;
        EXPECT_EQ(m.AdjustDataShown, 0) << name;
        EXPECT_EQ(ReadAll(EnsureMemoFile()), memo_before) << name;
        // The save question, then the clone-file message.
        EXPECT_EQ(rig.boxes.Shown().size(), shown + 2) << name;
    }
    const auto& shown = rig.boxes.Shown();
    EXPECT_NE(shown[3].text.find(KpdFileErrorText(kKpdData)), std::string::npos);
    EXPECT_EQ(shown[5].text, KpdFileErrorText(kKpdNewer));
    EXPECT_EQ(shown[7].text, KpdFileErrorText(kKpdCoverage));
}

TEST(Documents, FailedSaveKeepsNameAndCompareCopy) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string path = rig.Saved("d.kpd");
    rig.Edit(kFreeByte, 'S');
    const cmcEeprom compare(m.CompareCopy);
    EXPECT_EQ(m.SaveDocumentOp(rig.folder + "no/such/folder/e.kpd"), 1);
    EXPECT_EQ(m.GetDocumentFileName(), path);
    EXPECT_FALSE(m.CompareCopy.Differs(compare));
    EXPECT_EQ(m.Modified, 1);
    // So the save question answers Cancel.
    rig.boxes.Answer(kIdYes);
    rig.dialogs.Answer(rig.folder + "no/such/folder/e.kpd");
    EXPECT_EQ(m.AskSaveChanges(true), kIdCancel);
}

TEST(Documents, MemoCompanionTravelsWithTheFile) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string memo = EnsureMemoFile();
    ASSERT_FALSE(memo.empty());
    rig.Settings().View.MemoFilePath = memo;
    ASSERT_TRUE(StoreMemo("CL_Test_Label", "first note"));
    const std::string path = rig.Saved("f.kpd");
    EXPECT_EQ(m.MemoCompanionName, rig.folder + "f.mem");
    EXPECT_EQ(ReadAll(rig.folder + "f.mem"), ReadAll(memo));
    ASSERT_TRUE(StoreMemo("CL_Test_Label", "second note"));
    ASSERT_EQ(m.OpenDocumentOp(path, false), 0);
    EXPECT_EQ(LoadMemo("CL_Test_Label"), "first note");
    EXPECT_EQ(rig.Settings().View.MemoSection, "CL_Null");
    // With no memo file no companion is written and nothing is shown.
    rig.Settings().View.MemoFilePath.clear();
    rig.Saved("g.kpd");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(rig.folder + "g.mem")));
    EXPECT_TRUE(rig.boxes.Shown().empty());
}

// The notes companion "<name>.mem": a save never names the clone file so that the companion is
// the file itself, never writes the notes over a file that is not a notes file, and an open
// never takes a clone file, a folder or a named pipe as notes (it opens without notes); each
// refusal says so in a box.
TEST(Documents, TheMemoCompanionNeverReplacesOrReadsAnotherFile) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string& f = rig.folder;
    const std::string memo = EnsureMemoFile();
    rig.Settings().View.MemoFilePath = memo;
    ASSERT_TRUE(StoreMemo("CL_Test_Label", "the note"));
    const std::string notes = ReadAll(memo);
    const std::string clone = ReadAll(rig.Saved("clone.kpd"));
    ASSERT_EQ(ReadAll(f + "clone.mem"), notes);
    const size_t boxes_before = rig.boxes.Shown().size();

    // Save As "radio.mem": refused before anything is written; the document stays modified.
    rig.Edit(kFreeByte, 'Z');
    EXPECT_EQ(m.SaveDocumentOp(f + "radio.mem"), 1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(f + "radio.mem")));
    EXPECT_EQ(m.Modified, 1);
    ASSERT_EQ(rig.boxes.Shown().size(), boxes_before + 1);
    EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock("GI_Mess_FileErr_MemSelfName"));

    struct SaveCase {
        const char* name;
        std::string companion;  // written before the save; "/" makes a folder
        bool replaced;
    };
    const SaveCase saves[] = {
        {"b", clone, false},
        {"c", "just some text\n", false},
        {"e", "/", false},
        {"d", "\r\n [CL_Other] \r\nText=x\r\n", true},
        {"u", "\xEF\xBB\xBFnotes", true},
        {"g", "", true},
    };
    for (const SaveCase& c : saves) {
        SCOPED_TRACE(c.name);
        const std::string companion = f + c.name + ".mem";
        if (c.companion == "/") {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(companion)));
        } else {
            std::ofstream(companion, std::ios::binary) << c.companion;
        }
        const size_t shown = rig.boxes.Shown().size();
        rig.Saved(std::string(c.name) + ".kpd");
        EXPECT_EQ(m.Modified, 0);
        if (c.replaced) {
            EXPECT_EQ(ReadAll(companion), notes);
            EXPECT_EQ(rig.boxes.Shown().size(), shown);
        } else {
            if (c.companion != "/") {
                EXPECT_EQ(ReadAll(companion), c.companion);
            }
            ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
            EXPECT_EQ(rig.boxes.Shown().back().text,
                      FormatTextArgs(LookupTextBlock("GI_Mess_FileErr_MemForeign"), {companion}));
        }
    }

    // Opens: the clone file opens without notes, with a box saying why.
    std::ofstream(f + "c.mem", std::ios::binary | std::ios::trunc) << clone;  // a clone file named *.mem
    std::ofstream(f + "h.kpd", std::ios::binary) << clone;
    std::ofstream(f + "h.mem", std::ios::binary) << clone;  // its companion is a clone file too
    std::ofstream(f + "p.kpd", std::ios::binary) << clone;
    ASSERT_EQ(::mkfifo((f + "p.mem").c_str(), 0600), 0);
    std::ofstream(f + "q.kpd", std::ios::binary) << clone;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(f + "q.mem")));
    struct OpenCase {
        const char* file;
        const char* key;
        std::string companion;
    };
    const OpenCase opens[] = {
        {"c.mem", "GI_Mess_FileErr_MemIsClone", f + "c.mem"},
        {"h.kpd", "GI_Mess_FileErr_MemIsClone", f + "h.mem"},
        {"p.kpd", "GI_Mess_FileErr_MemNotRegular", f + "p.mem"},
        {"q.kpd", "GI_Mess_FileErr_MemNotRegular", f + "q.mem"},
    };
    for (const OpenCase& c : opens) {
        SCOPED_TRACE(c.file);
        rig.Settings().View.MemoSection = "CL_Test_Label";
        ASSERT_TRUE(StoreMemo("CL_Test_Label", "of the file before"));
        const size_t shown = rig.boxes.Shown().size();
        ASSERT_EQ(m.OpenDocumentOp(f + c.file, false), 0);
        EXPECT_EQ(m.GetDocumentFileName(), f + c.file);
        EXPECT_EQ(rig.Settings().View.MemoSection, "CL_Null");  // the open ran to its end
        EXPECT_EQ(ReadAll(memo), "\xFF\xFE");
        ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
        EXPECT_EQ(rig.boxes.Shown().back().text, FormatTextArgs(LookupTextBlock(c.key), {c.companion}));
        EXPECT_EQ(rig.boxes.Shown().back().text.find("basic_filebuf"), std::string::npos);
    }
    EXPECT_EQ(LoadMemo("CL_Test_Label"), "");
}

// The notes of a file opened before never travel on: A is opened with its notes, then B whose
// companion is refused (a folder, a named pipe, a clone file, a file far too large; the box
// says which), and B saved as C: C's companion holds no note of A. With no companion beside B
// at all the notes stay, as they always have.
TEST(Documents, NotesOfTheFileOpenedBeforeDoNotTravelOn) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string& f = rig.folder;
    rig.Settings().View.MemoFilePath = EnsureMemoFile();
    ASSERT_TRUE(StoreMemo("CL_Test_Label", "note of A"));
    const std::string a = rig.Saved("a.kpd");
    const std::string notes_of_a = ReadAll(f + "a.mem");
    const std::string clone = ReadAll(a);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;  // makes B's companion
        const char* key;                               // the box; null: no companion, no box
    };
    const Case cases[] = {
        {"folder", [](const std::string& p) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p))); },
         "GI_Mess_FileErr_MemNotRegular"},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "GI_Mess_FileErr_MemNotRegular"},
        {"clone file", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << clone; },
         "GI_Mess_FileErr_MemIsClone"},
        {"too large",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary) << "\xFF\xFE";
             ASSERT_EQ(::truncate(p.c_str(), (64 << 20) + 1), 0);
         },
         "GI_Mess_FileErr_MemTooLarge"},
        {"none", [](const std::string&) {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m.OpenDocumentOp(a, false), 0);
        ASSERT_EQ(LoadMemo("CL_Test_Label"), "note of A");
        const std::string b = f + "b_" + c.name + ".kpd";
        std::ofstream(b, std::ios::binary) << clone;
        const std::string b_notes = f + "b_" + c.name + ".mem";
        c.make(b_notes);
        const size_t shown = rig.boxes.Shown().size();
        ASSERT_EQ(m.OpenDocumentOp(b, false), 0);
        const std::string saved = rig.Saved(std::string("c_") + c.name + ".kpd");
        const std::string notes_of_c = ReadAll(f + "c_" + c.name + ".mem");
        if (c.key == nullptr) {
            EXPECT_EQ(notes_of_c, notes_of_a);
            EXPECT_EQ(rig.boxes.Shown().size(), shown);
            continue;
        }
        EXPECT_EQ(notes_of_c, "\xFF\xFE");
        EXPECT_EQ(LoadMemo("CL_Test_Label"), "");
        ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
        EXPECT_EQ(rig.boxes.Shown().back().text, FormatTextArgs(LookupTextBlock(c.key), {b_notes, "64 MiB"}));
    }
}

// A named pipe chosen as a clone file is refused at once with a message; nothing waits for it.
TEST(Documents, OpeningANamedPipeIsRefusedWithoutWaiting) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string path = rig.Saved("a.kpd");
    const std::string pipe = rig.folder + "pipe.kpd";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const size_t shown = rig.boxes.Shown().size();
    EXPECT_EQ(m.OpenDocumentOp(pipe, false), 1);
    EXPECT_EQ(m.GetDocumentFileName(), path);
    ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
    EXPECT_EQ(rig.boxes.Shown().back().text, KpdFileErrorText(kKpdNotRegular));
}

// Save As onto a name that is not a regular file (a named pipe by its own name or through a
// link, a device through a link) is refused after the dialog's "replace?" Yes, before anything
// is written: the save's failure box, no notes file beside it, the node and the document's
// name and state as they were.
TEST(Documents, SavingOverANamedPipeOrADeviceWritesNothing) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string& f = rig.folder;
    rig.Settings().View.MemoFilePath = EnsureMemoFile();
    ASSERT_TRUE(StoreMemo("CL_Test_Label", "a note"));
    const std::string path = rig.Saved("a.kpd");
    ASSERT_EQ(::mkfifo((f + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", (f + "N.kpd").c_str()), 0);
    const bool device = ::mknod((f + "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    ASSERT_EQ(::symlink("null", (f + "D.kpd").c_str()), 0);
    struct Case {
        const char* name;  // chosen in the dialog
        const char* node;  // the node at the end of the links
        mode_t type;
    };
    const Case cases[] = {
        {"N.kpd", "pipe", S_IFIFO},
        {"pipe", "pipe", S_IFIFO},
        {"D.kpd", "null", S_IFCHR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.type == S_IFCHR && !device) continue;
        rig.Edit(kFreeByte, static_cast<uint8_t>(m.Document.GetByte(kFreeByte) + 1));
        const size_t shown = rig.boxes.Shown().size();
        rig.dialogs.Answer(f + c.name);
        rig.boxes.Answer(kIdYes);  // the dialog's "replace?"
        EXPECT_EQ(m.SaveDocumentAsDialogOp(), 1);
        ASSERT_EQ(rig.boxes.Shown().size(), shown + 2);
        EXPECT_NE(rig.boxes.Shown()[shown].text.find("Do you want to replace it?"), std::string::npos);
        EXPECT_EQ(rig.boxes.Shown().back().text, KpdFileErrorText(kKpdNotRegular, KpdFileAction::kSave));
        struct stat st {};
        ASSERT_EQ(::lstat((f + c.node).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        for (const char* notes : {"N.mem", "pipe.mem", "D.mem", "null.mem"})
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(f + notes))) << notes;
        EXPECT_EQ(m.GetDocumentFileName(), path);
        EXPECT_EQ(m.Modified, 1);
    }
    if (!device) GTEST_SKIP() << "no device node can be made here; the named pipe cases stand";
}

TEST(Documents, CloseQueryAsksToSave) {
    DocRig rig;
    rig.Show();
    const std::string path = rig.Saved("h.kpd");
    rig.Edit(kFreeByte, 'C');
    rig.boxes.Answer(kIdCancel);
    EXPECT_FALSE(rig.form->close());
    EXPECT_TRUE(rig.form->isVisible());
    rig.boxes.Answer(kIdYes);
    EXPECT_TRUE(rig.form->close());
    EXPECT_EQ(rig.Main().Modified, 0);
    EXPECT_NE(ReadAll(path).find("#Save=User"), std::string::npos);
}

TEST(Documents, NewAndOpenDialogsUseTheirTexts) {
    DocRig rig;
    rig.dialogs.Cancel();
    EXPECT_EQ(rig.Main().OpenDocumentDialogOp(), 1);
    rig.dialogs.Cancel();
    EXPECT_EQ(rig.Main().SaveDocumentAsDialogOp(), 1);
    ASSERT_EQ(rig.dialogs.Shown().size(), 2u);
    for (const FileDialogRequest& r : rig.dialogs.Shown()) {
        EXPECT_EQ(r.default_suffix, "kpd");
        EXPECT_NE(r.filter.find("*.kpd"), std::string::npos);
        EXPECT_EQ(r.folder, rig.Main().LastFolder());
    }
    EXPECT_EQ(rig.dialogs.Shown()[1].file_name, "Untitled");
}

// The tools open a clone file through the tool host (the auto-save list's Open): the file
// becomes the untitled document; a file that cannot be opened leaves the document and answers 1.
TEST(Documents, TheToolHostOpensAFileAsAnUntitledDocument) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string path = rig.Saved("a.kpd");
    ToolHost& tools = m;
    EXPECT_EQ(tools.OpenDocument(path, true), 0);
    EXPECT_TRUE(m.IsUntitled());
    EXPECT_EQ(m.Modified, 0);
    rig.Edit(kFreeByte, 'Z');
    rig.boxes.Answer(kIdNo);
    EXPECT_EQ(tools.OpenDocument(rig.folder + "missing.kpd", true), 1);
    EXPECT_EQ(m.Document.GetByte(kFreeByte), 'Z');
    EXPECT_EQ(m.Modified, 1);
}

// Symbolic links in the tests' folders.
void Link(const std::string& text, const std::string& at) {
    ASSERT_EQ(::symlink(text.c_str(), at.c_str()), 0) << at;
}
bool IsLink(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isSymLink();
}
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}
// A file read in one piece (the notes at the size limit are large).
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The notes file is never the file saved: when the file that a save writes (the end of the
// name's link chain) has, under its name with ".mem", itself as notes file, the save is refused
// with a box and nothing changes: a link or a chain to the notes file, a target whose notes
// name is a link to it.
TEST(Documents, ASaveNeverWritesIntoItsOwnNotes) {
    DocRig rig;
    indMain& m = rig.Main();
    rig.Settings().View.MemoFilePath = EnsureMemoFile();
    ASSERT_TRUE(StoreMemo("CL_Test_Label", "notes being edited"));
    const std::string clone = ReadAll(rig.Saved("clone.kpd"));
    const std::string notes = std::string("\xFF\xFE[\0C\0L\0_\0O\0w\0n\0]\0\r\0\n\0", 22);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, text
        std::string file;                                        // the file the links end at
        std::string bytes;                                       // what it holds
    };
    const Case cases[] = {
        {"a link to its notes", {{"M.kpd", "M.mem"}}, "M.mem", notes},
        {"a chain to its notes", {{"K.kpd", "K2.kpd"}, {"K2.kpd", "sub/../N.mem"}}, "N.mem", notes},
        {"its notes name a link to it", {{"T.mem", "T.kpd"}}, "T.kpd", clone},
    };
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(rig.folder + "sub")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(rig.folder + c.file, std::ios::binary) << c.bytes;
        for (const auto& [name, text] : c.links) Link(text, rig.folder + name);
        const std::string saved = rig.folder + (c.file == "T.kpd" ? c.file : c.links.front().first);
        rig.Edit(kFreeByte, 'N');
        const size_t shown = rig.boxes.Shown().size();
        EXPECT_EQ(m.SaveDocumentOp(saved), 1);
        EXPECT_EQ(ReadAll(rig.folder + c.file), c.bytes);
        for (const auto& link : c.links) EXPECT_TRUE(IsLink(rig.folder + link.first));
        EXPECT_EQ(m.Modified, 1);
        EXPECT_EQ(m.GetDocumentFileName(), rig.folder + "clone.kpd");
        ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
        EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock("GI_Mess_FileErr_MemSelfName"));
    }
}

// The notes follow the file written: a save through a link, a chain of links or a link whose
// file is not there yet writes the notes beside the file the links end at, under its name; the
// link and what lies beside it stay as they are. Opening the link or the file itself then
// takes those notes.
TEST(Documents, TheNotesFollowTheFileALinkNames) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string& f = rig.folder;
    rig.Settings().View.MemoFilePath = EnsureMemoFile();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(f + "real")));
    const std::string clone = ReadAll(rig.Saved("clone.kpd"));
    std::ofstream(f + "real/T.kpd", std::ios::binary) << clone;
    std::ofstream(f + "real/U.kpd", std::ios::binary) << clone;
    std::ofstream(f + "L.mem", std::ios::binary) << "\xFF\xFE";  // notes beside the link stay
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, text; the first is saved
        std::string file;                                        // the file the links end at
    };
    const Case cases[] = {
        {"link", {{"L.kpd", "real/T.kpd"}}, "real/T.kpd"},
        {"chain", {{"C.kpd", "C2.kpd"}, {"C2.kpd", f + "real/U.kpd"}}, "real/U.kpd"},
        {"dangling link", {{"D.kpd", "real/V.kpd"}}, "real/V.kpd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, text] : c.links) Link(text, f + name);
        const std::string link = f + c.links.front().first;
        const std::string notes_file = f + c.file.substr(0, c.file.size() - 4) + ".mem";
        const QString note = QString::fromStdString(std::string("note of the ") + c.what);
        ASSERT_TRUE(StoreMemo("CL_Test_Label", note));
        const std::string notes = ReadAll(EnsureMemoFile());
        rig.Saved(c.links.front().first);
        EXPECT_EQ(ReadAll(f + c.file).substr(0, 8), clone.substr(0, 8));
        EXPECT_EQ(ReadAll(notes_file), notes);
        EXPECT_EQ(m.MemoCompanionName, notes_file);
        for (const auto& [name, text] : c.links) {
            EXPECT_TRUE(IsLink(f + name));
            const std::string beside = f + name.substr(0, name.size() - 4) + ".mem";
            if (name == "L.kpd") {
                EXPECT_EQ(ReadAll(beside), "\xFF\xFE");
            } else {
                EXPECT_FALSE(Exists(beside)) << beside;
            }
        }
        for (const std::string& opened : {link, f + c.file}) {
            ASSERT_TRUE(StoreMemo("CL_Test_Label", "of another file"));
            ASSERT_EQ(m.OpenDocumentOp(opened, false), 0) << opened;
            EXPECT_EQ(LoadMemo("CL_Test_Label"), note) << opened;
        }
    }
    EXPECT_TRUE(rig.boxes.Shown().empty());
}

// One limit for the notes. Notes just under and at 64 MiB are taken at open and reach the next
// save byte for byte, also when the memo pane stores the note it shows (which changes nothing)
// at the save and again later; notes of one byte more are refused at open with the size
// message. The notes opened are never changed.
TEST(Documents, NotesUpToTheLimitTravelWholeAndLargerOnesAreRefusedAtOpen) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string& f = rig.folder;
    rig.Settings().View.MemoFilePath = EnsureMemoFile();
    m.ToggleMemoPane(0);
    ASSERT_TRUE(rig.Settings().View.MemoPane);
    rig.Settings().View.PrevMemoSection = "CL_Shown";  // the pane shows an empty note
    const std::string clone = ReadAll(rig.Saved("clone.kpd"));
    constexpr size_t kLimit = size_t(64) << 20;
    struct Case {
        const char* what;
        size_t size;
        bool taken;
    };
    const Case cases[] = {{"64 MiB - 2", kLimit - 2, true}, {"64 MiB", kLimit, true}, {"64 MiB + 1", kLimit + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One note of one line in UTF-16LE, without a line end after it.
        std::string notes = std::string("\xFF\xFE[\0C\0L\0_\0B\0i\0g\0]\0\r\0\n\0T\0e\0x\0t\0=\0", 32);
        const size_t head = notes.size();
        notes.resize(c.size, '\0');
        for (size_t i = head; i < c.size; i += 2) notes[i] = 'a';
        const std::string x = f + "X" + std::to_string(c.size);
        std::ofstream(x + ".kpd", std::ios::binary) << clone;
        std::ofstream(x + ".mem", std::ios::binary) << notes;
        ASSERT_TRUE(ClearMemos());  // the notes before are at the limit: no note fits beside them
        ASSERT_TRUE(StoreMemo("CL_Test_Label", "of the file before"));
        const size_t shown = rig.boxes.Shown().size();
        ASSERT_EQ(m.OpenDocumentOp(x + ".kpd", false), 0);
        const std::string saved = f + "C" + std::to_string(c.size) + ".kpd";
        rig.Saved(saved.substr(f.size()));
        if (c.taken) {
            EXPECT_EQ(rig.boxes.Shown().size(), shown);
            EXPECT_TRUE(ReadWhole(saved.substr(0, saved.size() - 4) + ".mem") == notes);
            TheEvMan().SendText(ev::StoreMemo, "");  // a later store of the pane
            EXPECT_TRUE(ReadWhole(EnsureMemoFile()) == notes);
            EXPECT_EQ(rig.boxes.Shown().size(), shown);
        } else {
            ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
            EXPECT_EQ(rig.boxes.Shown().back().text,
                      FormatTextArgs(LookupTextBlock("GI_Mess_FileErr_MemTooLarge"), {x + ".mem", "64 MiB"}));
            EXPECT_EQ(ReadAll(saved.substr(0, saved.size() - 4) + ".mem"), "\xFF\xFE");
        }
        EXPECT_TRUE(ReadWhole(x + ".mem") == notes);
        ::unlink((x + ".mem").c_str());
        ::unlink((saved.substr(0, saved.size() - 4) + ".mem").c_str());
    }
}

// A note refused at the size limit belongs to the notes it was refused for. After Open of a
// clone file with notes beside it, the cell shows that file's own note; neither the kept note
// nor the text the pane still shows reaches the opened file's notes, at Save or at a cell
// change. New and an Open without notes beside the file leave the note kept.
TEST(Documents, ANoteRefusedAtTheLimitNeverReachesAnotherFilesNotes) {
    DocRig rig;
    indMain& m = rig.Main();
    indViewState& view = rig.Settings().View;
    view.MemoFilePath = EnsureMemoFile();
    m.ToggleMemoPane(0);
    auto* edit = qobject_cast<QPlainTextEdit*>(view.MemoPane.data());
    ASSERT_NE(edit, nullptr);
    const size_t limit = 4096;
    ScopedMemoFileLimit small(limit);
    // The sheets' focus hook: the shown note is stored under the cell it was loaded for.
    auto focus = [&](const char* cell) {
        view.PrevMemoSection = view.MemoSection;
        ASSERT_TRUE(m.SetMemoCell(cells::CellIdOfName(cell)));
        view.MemoCellId = cells::CellIdOfName(cell);
        TheEvMan().SendText(ev::ShowCellMemo, "");
        view.PrevMemoSection = view.MemoSection;
    };
    auto type = [&](const QString& note) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &in);
        edit->setPlainText(note);
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &out);
    };
    // Fills the notes to the limit: a note that grows is refused.
    auto fill = [&] {
        const size_t used = ReadAll(view.MemoFilePath).size();
        const size_t section = 2 * std::string("[CL_Big]\r\nText=\"\"\r\n").size();
        ASSERT_TRUE(StoreMemo("CL_Big", QString(static_cast<qsizetype>((limit - used - section) / 2), u'x')));
    };
    auto note_in = [](const std::string& path, const char* section) {
        const std::optional<ProfileText> notes = ProfileText::Decode(ReadAll(path));
        return notes ? notes->Read(section, "Text").value_or("(none)").toStdString() : "(unreadable)";
    };
    const char* x = "CL_Mch_FreqR";
    const char* y = "CL_Mch_FreqT";
    const std::string b_note = "B own note";
    const std::string a_note = "A typed note";

    focus(x);
    type(QString::fromStdString(b_note));
    focus(y);
    const std::string b = rig.Saved("b.kpd");
    ASSERT_EQ(note_in(rig.folder + "b.mem", x), b_note);

    // Document A: the notes filled, A's note on X refused with one box and shown again.
    ASSERT_EQ(m.NewDocumentOp(), 1);
    fill();
    focus(x);
    type(QString::fromStdString(a_note));
    focus(y);
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    focus(x);
    ASSERT_EQ(edit->toPlainText().toStdString(), a_note);

    // Open B while the pane shows A's note on X; B saved at once, then X visited and left.
    ASSERT_EQ(m.OpenDocumentOp(b, false), 0);
    rig.Saved("b.kpd");
    EXPECT_EQ(note_in(rig.folder + "b.mem", x), b_note);
    focus(x);
    EXPECT_EQ(edit->toPlainText().toStdString(), b_note);
    focus(y);
    rig.Saved("b.kpd");
    EXPECT_EQ(note_in(rig.folder + "b.mem", x), b_note);
    EXPECT_EQ(note_in(rig.folder + "b.mem", "CL_Null"), "(none)");
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);

    // A note kept in B's notes stays kept through New and an Open of a file without notes.
    fill();
    focus(x);
    type(QString::fromStdString(a_note));
    focus(y);
    ASSERT_EQ(rig.boxes.Shown().size(), 2u);
    const std::string c = rig.Saved("c.kpd");
    ASSERT_EQ(::unlink((rig.folder + "c.mem").c_str()), 0);
    ASSERT_EQ(m.NewDocumentOp(), 1);
    ASSERT_EQ(m.OpenDocumentOp(c, false), 0);
    focus(x);
    EXPECT_EQ(edit->toPlainText().toStdString(), a_note);
    EXPECT_EQ(UnstoredMemo(x).value_or("(none)").toStdString(), a_note);
}

// An Open whose notes cannot be written into the memo file (the disk full: here a file-size
// limit) never gives the opened file the notes of the file opened before. B is opened after A
// while nothing can be written: the pane shows B's own note (none when B's companion was
// refused, a named pipe, with its one box), and no box more is shown. Once files can be
// written, a Save As while the memo file still cannot be (a folder in its place) leaves the
// notes beside the file as they are and says so, the save done; a Save once it can be puts B's
// own notes beside B, never A's.
TEST(Documents, AnOpenWhoseNotesCannotBeWrittenNeverTakesTheNotesBefore) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string& f = rig.folder;
    indViewState& view = rig.Settings().View;
    const std::string memo = view.MemoFilePath = EnsureMemoFile();
    m.ToggleMemoPane(0);
    auto* edit = qobject_cast<QPlainTextEdit*>(view.MemoPane.data());
    ASSERT_NE(edit, nullptr);
    auto focus = [&](const char* cell) {
        view.PrevMemoSection = view.MemoSection;
        ASSERT_TRUE(m.SetMemoCell(cells::CellIdOfName(cell)));
        view.MemoCellId = cells::CellIdOfName(cell);
        TheEvMan().SendText(ev::ShowCellMemo, "");
        view.PrevMemoSection = view.MemoSection;
    };
    auto type = [&](const char* note) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &in);
        edit->setPlainText(QString::fromUtf8(note));
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &out);
    };
    auto note_in = [](const std::string& path, const char* section) {
        const std::optional<ProfileText> notes = ProfileText::Decode(ReadAll(path));
        return notes ? notes->Read(section, "Text").value_or("(none)").toStdString() : "(unreadable)";
    };
    const char* x = "CL_Mch_FreqR";
    const char* y = "CL_Mch_FreqT";
    focus(x);
    type("B OWN NOTE");
    focus(y);
    rig.Saved("b.kpd");
    const std::string notes_of_b = ReadAll(f + "b.mem");
    ASSERT_EQ(note_in(f + "b.mem", x), "B OWN NOTE");
    focus(x);
    type("A NOTE");
    focus(y);
    const std::string a = rig.Saved("a.kpd");
    ASSERT_EQ(note_in(f + "a.mem", x), "A NOTE");
    const std::string clone = ReadAll(a);

    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;  // makes B's companion
        const char* key;                               // its box at open; null: none
        const char* own;                               // B's own note on X as saved
    };
    const Case cases[] = {
        {"notes", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << notes_of_b; }, nullptr,
         "B OWN NOTE"},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "GI_Mess_FileErr_MemNotRegular", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m.OpenDocumentOp(a, false), 0);
        focus(x);
        ASSERT_EQ(edit->toPlainText().toStdString(), "A NOTE");
        focus(y);
        const std::string b = f + "b_" + c.name + ".kpd";
        const std::string b_notes = f + "b_" + c.name + ".mem";
        std::ofstream(b, std::ios::binary) << clone;
        c.make(b_notes);
        const size_t shown = rig.boxes.Shown().size();
        {
            ScopedFileSizeLimit full(0);
            ASSERT_EQ(m.OpenDocumentOp(b, false), 0);
            focus(x);
            const std::string on_x = edit->toPlainText().toStdString();
            full.Lift();
            EXPECT_NE(on_x, "A NOTE");
            if (std::string(c.own) == "(none)") {
                EXPECT_EQ(on_x, LookupText("GI_Sys_MemoDisp_BalnkMsg", 0));
            } else {
                EXPECT_EQ(on_x, c.own);
            }
        }
        focus(y);
        ASSERT_EQ(rig.boxes.Shown().size(), shown + (c.key ? 1 : 0));
        if (c.key) {
            EXPECT_EQ(rig.boxes.Shown().back().text, FormatTextArgs(LookupTextBlock(c.key), {b_notes}));
            ASSERT_EQ(::unlink(b_notes.c_str()), 0);
            std::ofstream(b_notes, std::ios::binary) << "";  // an ordinary file again
        }
        const std::string b_notes_before = ReadAll(b_notes);

        // The memo file cannot be written yet: nothing is put beside the file saved.
        ASSERT_EQ(::unlink(memo.c_str()), 0);
        ASSERT_EQ(::mkdir(memo.c_str(), 0700), 0);
        const std::string d = f + "d_" + c.name + ".kpd";
        rig.Edit(kFreeByte, 'D');
        ASSERT_EQ(m.SaveDocumentOp(d), 0);
        EXPECT_EQ(m.Modified, 0);
        EXPECT_EQ(m.GetDocumentFileName(), d);
        EXPECT_FALSE(Exists(f + "d_" + c.name + ".mem"));
        ASSERT_EQ(rig.boxes.Shown().size(), shown + (c.key ? 2 : 1));
        EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock("GI_Mess_FileErr_MemFileOpen"));
        EXPECT_EQ(ReadAll(b_notes), b_notes_before);

        // It can be: B's own notes go beside B.
        ASSERT_EQ(::rmdir(memo.c_str()), 0);
        rig.Saved("b_" + std::string(c.name) + ".kpd");
        EXPECT_EQ(note_in(b_notes, x), c.own);
        EXPECT_EQ(rig.boxes.Shown().size(), shown + (c.key ? 2 : 1));
        focus(x);
        EXPECT_NE(edit->toPlainText().toStdString(), "A NOTE");
        focus(y);
    }
}

// Notes taken at an open that could not be written into the memo file (the disk full: here a
// file-size limit below their size) are written at the program's end once the file can be
// written; while it still cannot, the memo file loses the notes they replaced. Either way the
// next run never shows the notes of the file opened before on its untitled document, nor
// saves them beside another file, and nothing is said at the end.
TEST(Documents, NotesHeldAtTheEndAreWrittenOrTheNotesTheyReplacedGo) {
    const char* x = "CL_Mch_FreqR";
    auto notes = [](const QString& section, const QString& note, int more) {
        ProfileText text = *ProfileText::Decode("\xFF\xFE");
        text.Write(section, "Text", u'"' + note + u'"');
        for (int i = 0; i < more; ++i)
            text.Write("CL_More" + QString::number(i), "Text", QString(2000, u'm'));
        return text.Encode();
    };
    auto note_in = [&](const std::string& path) {
        const std::optional<ProfileText> text = ProfileText::Decode(ReadAll(path));
        return text ? text->Read(x, "Text").value_or("(none)").toStdString() : "(unreadable)";
    };
    const std::string b_notes = notes(x, "B NOTE", 40);  // some 160 kB
    const rlim_t limit = 64 * 1024;
    ASSERT_GT(b_notes.size(), limit);
    for (const bool writable_at_end : {true, false}) {
        SCOPED_TRACE(writable_at_end ? "writable again at the end" : "still full at the end");
        std::string memo;
        {
            DocRig rig;
            indMain& m = rig.Main();
            memo = rig.Settings().View.MemoFilePath = EnsureMemoFile();
            const std::string a = rig.Saved("a.kpd");
            const std::string b = rig.folder + "b.kpd";
            std::ofstream(b, std::ios::binary) << ReadAll(a);
            std::ofstream(rig.folder + "a.mem", std::ios::binary) << notes(x, "A NOTE", 0);
            std::ofstream(rig.folder + "b.mem", std::ios::binary) << b_notes;
            ASSERT_EQ(m.OpenDocumentOp(a, false), 0);
            ASSERT_EQ(LoadMemo(x), "A NOTE");
            ScopedFileSizeLimit full(limit);
            ASSERT_EQ(m.OpenDocumentOp(b, false), 0);
            ASSERT_EQ(LoadMemo(x), "B NOTE");
            ASSERT_EQ(note_in(memo), "A NOTE");  // the notes replaced are still in the file
            if (writable_at_end) full.Lift();
            const size_t shown = rig.boxes.Shown().size();
            rig.globals.reset();  // the end, as every road to it ends
            EXPECT_EQ(rig.boxes.Shown().size(), shown);
        }
        if (writable_at_end) {
            EXPECT_TRUE(ReadAll(memo) == b_notes);
        } else {
            EXPECT_EQ(ReadAll(memo), "\xFF\xFE");
        }

        // The next run: its untitled document and a file saved under a new name.
        DocRig rig;
        rig.Settings().View.MemoFilePath = EnsureMemoFile();
        EXPECT_EQ(LoadMemo(x), writable_at_end ? "B NOTE" : "");
        rig.Saved("q.kpd");
        EXPECT_EQ(note_in(rig.folder + "q.mem"), writable_at_end ? "B NOTE" : "(none)");
        ::unlink(memo.c_str());  // each round starts without notes
    }
}

// A save's box speaks of saving: a save that fails through a link loop, a chain of 41 links or
// a link into a missing folder says the file was not saved, and never that it could not be
// used or opened; nothing changes. After a save that worked, notes that cannot be copied are
// reported without the headline of a clone file that failed.
TEST(Documents, ASavesBoxSpeaksOfSaving) {
    DocRig rig;
    indMain& m = rig.Main();
    const std::string& f = rig.folder;
    rig.Settings().View.MemoFilePath = EnsureMemoFile();
    const std::string named = rig.Saved("clone.kpd");
    Link("loop2.kpd", f + "loop1.kpd");
    Link("loop1.kpd", f + "loop2.kpd");
    for (int n = 0; n < 41; ++n) Link("n" + std::to_string(n + 1) + ".kpd", f + "n" + std::to_string(n) + ".kpd");
    Link("missing/x.kpd", f + "dangling.kpd");
    const std::string saved_box = LookupText("GI_Mess_FileErr_Headline", 1);
    for (const char* name : {"loop1.kpd", "n0.kpd", "dangling.kpd"}) {
        SCOPED_TRACE(name);
        rig.Edit(kFreeByte, 'F');
        const size_t shown = rig.boxes.Shown().size();
        EXPECT_EQ(m.SaveDocumentOp(f + name), 1);
        EXPECT_TRUE(IsLink(f + name));
        EXPECT_EQ(m.GetDocumentFileName(), named);
        EXPECT_EQ(m.Modified, 1);
        ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
        const std::string text = rig.boxes.Shown().back().text;
        EXPECT_EQ(text, KpdFileErrorText(kKpdFileOpen, KpdFileAction::kSave));
        EXPECT_EQ(text.rfind(saved_box, 0), 0u) << text;
        EXPECT_NE(text.find("not be saved"), std::string::npos) << text;
        EXPECT_EQ(text.find("could not be used"), std::string::npos) << text;
        EXPECT_EQ(text.find("cannot be opened"), std::string::npos) << text;
    }
    EXPECT_FALSE(Exists(f + "n41.kpd"));
    // The clone file is saved; its notes name a link into a missing folder.
    Link("missing/T.mem", f + "T.mem");
    const size_t shown = rig.boxes.Shown().size();
    rig.Saved("T.kpd");
    EXPECT_EQ(m.Modified, 0);
    ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
    EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock("GI_Mess_FileErr_MemFileOpen"));
    EXPECT_EQ(rig.boxes.Shown().back().text.find("could not be used"), std::string::npos);
}

}  // namespace
