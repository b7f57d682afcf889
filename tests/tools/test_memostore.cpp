// The memo file: its INI text in UTF-16, the store and read of notes, the section map.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/messagebox.h"
#include "tests/support/testutil.h"
#include "tests/tools/toolsfixture.h"
#include "tools/memostore.h"
#include "tools/profiletext.h"

namespace {

// UTF-16LE with the byte-order mark, as the memo file holds its text.
std::string Utf16(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

class MemoStore : public ToolsTest {
protected:
    std::string MemoFile() const { return Base() + "/cache/PQ6110K/PQ6110K.mem"; }
};

TEST_F(MemoStore, NewFileHoldsOnlyTheByteOrderMarkInAPrivateFolder) {
    EXPECT_EQ(EnsureMemoFile(), MemoFile());
    EXPECT_EQ(env->View.MemoFilePath, MemoFile());
    EXPECT_EQ(ReadFile(MemoFile()), "\xFF\xFE");
    EXPECT_EQ(Mode(MemoFile()), 0600u);
    EXPECT_EQ(Mode(Base() + "/cache/PQ6110K"), 0700u);

    // An existing memo file is never emptied; a path naming no file is replaced.
    ASSERT_TRUE(StoreMemo("CL_A", QStringLiteral("x")));
    env->View.MemoFilePath = Base() + "/gone.mem";
    EXPECT_EQ(EnsureMemoFile(), MemoFile());
    EXPECT_NE(ReadFile(MemoFile()), "\xFF\xFE");
    EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("x"));
    EXPECT_EQ(Mode(MemoFile()), 0600u);  // each store keeps it private
}

TEST_F(MemoStore, ExactBytesOfANoteOfTwoLines) {
    EnsureMemoFile();
    ASSERT_TRUE(StoreMemo("CL_Ch_Name", QStringLiteral("a\nb")));
    EXPECT_EQ(ReadFile(MemoFile()), Utf16(u"[CL_Ch_Name]\r\nText=\"a\\r\\nb\"\r\n"));
    EXPECT_EQ(LoadMemo("CL_Ch_Name"), QStringLiteral("a\nb"));
    EXPECT_TRUE(MemoExists("CL_Ch_Name"));
    EXPECT_FALSE(MemoExists("CL_Other"));
    EXPECT_FALSE(MemoExists(""));
}

TEST_F(MemoStore, NotesComeBackWhole) {
    EnsureMemoFile();
    QString long_note;
    for (int i = 0; i < 2048; ++i) long_note += i % 50 == 49 ? QChar(u'\n') : QChar(u'a' + i % 26);
    const QString cases[] = {
        long_note,
        QStringLiteral("   "),                       // blanks only
        QStringLiteral("  both ends  "),
        QStringLiteral("typed \\r\\n here"),         // reads back as a line break
        QStringLiteral("\"quoted\""),
        QStringLiteral("Funkgerät ✓ 日本"),
        QStringLiteral("[Section]\nText=x"),
        QStringLiteral("crlf\r\nline"),
    };
    const QString expected_back[] = {
        long_note,
        QStringLiteral("   "),
        QStringLiteral("  both ends  "),
        QStringLiteral("typed \n here"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("Funkgerät ✓ 日本"),
        QStringLiteral("[Section]\nText=x"),
        QStringLiteral("crlf\nline"),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(StoreMemo("CL_Note" + std::to_string(i), cases[i]));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LoadMemo("CL_Note" + std::to_string(i)), expected_back[i]);
    }
}

TEST_F(MemoStore, EmptyingRemovesTheSectionWithItsLines) {
    EnsureMemoFile();
    StoreMemo("CL_A", QStringLiteral("one"));
    StoreMemo("CL_B", QStringLiteral("two"));
    StoreMemo("CL_C", QStringLiteral("three"));
    StoreMemo("cl_b", QStringLiteral("TWO"));  // names without case
    EXPECT_EQ(LoadMemo("CL_B"), QStringLiteral("TWO"));
    ASSERT_TRUE(StoreMemo("CL_B", QString()));
    EXPECT_FALSE(MemoExists("CL_B"));
    EXPECT_EQ(LoadMemo("CL_B"), QString());
    EXPECT_EQ(ReadFile(MemoFile()), Utf16(u"[CL_A]\r\nText=\"one\"\r\n[CL_C]\r\nText=\"three\"\r\n"));
}

TEST_F(MemoStore, ForeignCompanionsRead) {
    struct Case {
        const char* name;
        std::string bytes;
        QString note;  // of CL_X
    };
    const Case cases[] = {
        {"utf-8 without mark, blanks and blank lines", "; notes\n\n [ cl_x ] \n  text  =  \"a\\r\\nb \"  \n", QStringLiteral("a\nb ")},
        {"utf-8 with mark", "\xEF\xBB\xBF[CL_X]\r\nText=plain\r\n", QStringLiteral("plain")},
        {"single quotes", "[CL_X]\nText='q'\n", QStringLiteral("q")},
        {"utf-16 big endian", std::string("\xFE\xFF\0[\0C\0L\0_\0X\0]\0\n\0T\0e\0x\0t\0=\0z", 28), QStringLiteral("z")},
        {"second section of the name not read", "[CL_X]\nText=1\n[CL_X]\nText=2\n", QStringLiteral("1")},
        {"not text", "\x80\x81\xFE[CL_X]\nText=1\n", QString()},
        {"a byte that is not text in another note", "[CL_W]\nText=a\xE9" "b\n[CL_X]\nText=plain\n", QStringLiteral("plain")},
        {"a byte that is not text in this note", "[CL_X]\nText=caf\xE9\n", QStringLiteral("caf\uFFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("companion.mem"), c.bytes);
        env->View.MemoFilePath = Path("companion.mem");
        EXPECT_EQ(LoadMemo("CL_X"), c.note);
    }
}

// A memo file that cannot be read whole still gives every note it can; before a store rewrites
// it, the file as it was is kept beside it (".bad", then ".bad2" ...) and a box says so, once.
TEST_F(MemoStore, AFileNotReadWholeIsKeptBesideItBeforeItIsRewritten) {
    ScriptedMessageBoxes boxes;
    struct Case {
        const char* name;
        std::string bytes;
        QString a;  // the note of CL_A
    };
    const Case cases[] = {
        {"utf-8 with a Latin-1 byte", "[CL_A]\r\nText=\"caf\xE9\"\r\n[CL_B]\r\nText=\"ascii\"\r\n",
         QStringLiteral("caf\uFFFD")},
        {"utf-16 with an odd last byte", Utf16(u"[CL_A]\r\nText=\"x\"\r\n[CL_B]\r\nText=ascii\r\n") + "A",
         QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("m.mem");
        for (const char* old : {".bad", ".bad2"}) ::unlink((path + old).c_str());
        WriteFile(path, c.bytes);
        env->View.MemoFilePath = path;
        EXPECT_EQ(LoadMemo("CL_A"), c.a);
        EXPECT_EQ(LoadMemo("CL_B"), QStringLiteral("ascii"));
        const size_t shown = boxes.Shown().size();
        ASSERT_TRUE(StoreMemo("CL_C", QStringLiteral("new")));
        EXPECT_EQ(ReadFile(path + ".bad"), c.bytes);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_NE(boxes.Shown().back().text.find("'" + path + ".bad'"), std::string::npos);
        EXPECT_EQ(LoadMemo("CL_A"), c.a);
        EXPECT_EQ(LoadMemo("CL_B"), QStringLiteral("ascii"));
        EXPECT_EQ(LoadMemo("CL_C"), QStringLiteral("new"));
        // Read whole now: the next store says nothing and keeps no other copy.
        ASSERT_TRUE(StoreMemo("CL_D", QStringLiteral("d")));
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + ".bad2")));
        // Damaged again: the first copy stays, the new one goes beside it.
        WriteFile(path, c.bytes);
        ASSERT_TRUE(StoreMemo("CL_C", QStringLiteral("again")));
        EXPECT_EQ(ReadFile(path + ".bad"), c.bytes);
        EXPECT_EQ(ReadFile(path + ".bad2"), c.bytes);
    }
}

// A store never leaves a file that does not read back: one that changes no line leaves the
// file as it is, byte for byte (notes from elsewhere keep their encoding, their line ends and a
// last line without one), and one that would make the file larger than the limit is refused,
// the file as it was, with one box for each refused store; the refused note is kept until a
// store of it succeeds.
TEST_F(MemoStore, AStoreChangesNoBytesNeedlesslyAndNeverGrowsPastTheLimit) {
    ScriptedMessageBoxes boxes;
    const size_t limit = 4096;
    ScopedMemoFileLimit small(limit);
    const std::string path = Path("m.mem");
    env->View.MemoFilePath = path;
    const std::string utf8 = "[CL_A]\nText=\"a\"";
    WriteFile(path, utf8);
    EXPECT_TRUE(StoreMemo("CL_A", QStringLiteral("a")));
    EXPECT_TRUE(StoreMemo("CL_None", QString()));
    EXPECT_EQ(ReadFile(path), utf8);

    // One note of one line without a line end, two bytes under the limit.
    std::string big = Utf16(u"[CL_Big]\r\nText=");
    const size_t head = big.size();
    big.resize(limit - 2, '\0');
    for (size_t i = head; i < big.size(); i += 2) big[i] = 'a';
    WriteFile(path, big);
    EXPECT_TRUE(StoreMemo("CL_None", QString()));
    EXPECT_TRUE(boxes.Shown().empty());
    for (size_t refused = 1; refused <= 2; ++refused) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(StoreMemo("CL_New", QStringLiteral("n")));
        EXPECT_TRUE(ReadFile(path) == big);
        EXPECT_FALSE(MemoExists("CL_New"));
        ASSERT_EQ(boxes.Shown().size(), refused);
        const std::string& text = boxes.Shown().back().text;
        EXPECT_NE(text.find("'" + path + "'"), std::string::npos) << text;
        EXPECT_NE(text.find("4096 bytes"), std::string::npos) << text;
        EXPECT_EQ(UnstoredMemo("CL_New"), QStringLiteral("n"));
        EXPECT_EQ(UnstoredMemo("cl_new"), QStringLiteral("n"));  // names without case
    }
    EXPECT_EQ(UnstoredMemo("CL_Big"), std::nullopt);

    // Room made, the note is stored and no longer kept.
    ASSERT_TRUE(StoreMemo("CL_Big", QString()));
    ASSERT_TRUE(StoreMemo("CL_New", QStringLiteral("n")));
    EXPECT_EQ(UnstoredMemo("CL_New"), std::nullopt);
    EXPECT_EQ(LoadMemo("CL_New"), QStringLiteral("n"));
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

// A memo file found larger than the limit at a store is moved aside, with one box that names
// its size; the note starts a new file.
TEST_F(MemoStore, AFileOverTheLimitIsMovedAsideWithItsSizeNamed) {
    ScriptedMessageBoxes boxes;
    const std::string path = Path("m.mem");
    WriteFile(path, Utf16(u"[CL_A]\r\nText=\"a\"\r\n"));
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxMemoFileSize + 1)), 0);  // sparse
    env->View.MemoFilePath = path;
    ASSERT_TRUE(StoreMemo("CL_B", QStringLiteral("b")));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string& text = boxes.Shown()[0].text;
    EXPECT_NE(text.find("'" + path + "'"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(kMaxMemoFileSize + 1) + " bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("64 MiB"), std::string::npos) << text;
    EXPECT_NE(text.find("'" + path + ".bad'"), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(::stat((path + ".bad").c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), kMaxMemoFileSize + 1);
    EXPECT_EQ(LoadMemo("CL_B"), QStringLiteral("b"));
    EXPECT_FALSE(MemoExists("CL_A"));
    EXPECT_EQ(UnstoredMemo("CL_B"), std::nullopt);
}

// The file as last read is used again only while it is the same file with the same size and
// modification time (to the nanosecond), under the same limit: a file changed behind the
// program's back in any of these is read anew, by loads and by stores.
TEST_F(MemoStore, AFileChangedBehindTheProgramsBackIsReadAnew) {
    EnsureMemoFile();
    const std::string path = MemoFile();
    auto notes = [](char16_t note) { return Utf16(u"[CL_A]\r\nText=\"" + std::u16string(1, note) + u"\"\r\n"); };
    auto modified = [](const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mtim;
    };
    auto set_modified = [](const std::string& p, timespec t) {
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    };
    struct Case {
        const char* what;
        std::function<void(char16_t, timespec)> change;  // A's note, the file's modification time
    };
    const Case cases[] = {
        {"rewritten, a second later",
         [&](char16_t note, timespec t) {
             WriteFile(path, notes(note));
             set_modified(path, {t.tv_sec + 1, t.tv_nsec});
         }},
        {"rewritten, a nanosecond apart",
         [&](char16_t note, timespec t) {
             WriteFile(path, notes(note));
             set_modified(path, {t.tv_sec, t.tv_nsec == 0 ? 1 : t.tv_nsec - 1});
         }},
        {"replaced by another file of that size and time",
         [&](char16_t note, timespec t) {
             WriteFile(path + ".new", notes(note));
             set_modified(path + ".new", t);
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         }},
    };
    WriteFile(path, notes(u'a'));
    ASSERT_EQ(LoadMemo("CL_A"), QStringLiteral("a"));
    const size_t size = ReadFile(path).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(MemoExists("CL_A"));  // read, and kept
        c.change(u'b', modified(path));
        ASSERT_EQ(ReadFile(path).size(), size);
        EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("b"));
        // A store starts from what the file holds now.
        c.change(u'c', modified(path));
        ASSERT_TRUE(StoreMemo("CL_B", QStringLiteral("b")));
        ASSERT_TRUE(StoreMemo("CL_B", QString()));
        EXPECT_TRUE(ReadFile(path) == notes(u'c'));
    }
    // Read under a larger limit, the file is too large under a smaller one.
    ASSERT_TRUE(MemoExists("CL_A"));
    {
        ScopedMemoFileLimit small(ReadFile(path).size() - 1);
        EXPECT_FALSE(MemoExists("CL_A"));
    }
    EXPECT_TRUE(MemoExists("CL_A"));
}

// A rewrite in place to the same size that puts the old modification time back (cp -p,
// touch -r, rsync -t) is still a change: the file is read anew, by loads and by stores.
TEST_F(MemoStore, ARewriteThatPutsItsModificationTimeBackIsReadAnew) {
    EnsureMemoFile();
    const std::string path = MemoFile();
    auto notes = [](char16_t note) { return Utf16(u"[CL_A]\r\nText=\"" + std::u16string(1, note) + u"\"\r\n"); };
    // Rewrites the file with A's note and puts its times back. The system sets the change time
    // from a clock that may not have moved on since the last change: the times are put back
    // again until it has, as a rewrite a moment later would find it.
    auto rewrite = [&](char16_t note) {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        WriteFile(path, notes(note));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct stat after {};
        do {
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            ASSERT_EQ(::stat(path.c_str(), &after), 0);
        } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec &&
                 std::chrono::steady_clock::now() < give_up);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        ASSERT_FALSE(after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    };
    WriteFile(path, notes(u'a'));
    ASSERT_EQ(LoadMemo("CL_A"), QStringLiteral("a"));  // read, and kept
    rewrite(u'b');
    EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("b"));
    // A store starts from what the file holds now.
    rewrite(u'c');
    ASSERT_TRUE(StoreMemo("CL_B", QStringLiteral("b")));
    ASSERT_TRUE(StoreMemo("CL_B", QString()));
    EXPECT_TRUE(ReadFile(path) == notes(u'c'));
}

// Notes that could not be written into the memo file when it was replaced (the disk full: here
// a file-size limit) stand in for it: loads read them, never the notes the file still holds; a
// store that changes nothing leaves them held, quietly; FlushMemos writes them once the file
// can be written, and so does the first store of a note that works, with the note.
TEST_F(MemoStore, NotesThatCouldNotBeWrittenStandInForTheFile) {
    ScriptedMessageBoxes boxes;
    EnsureMemoFile();
    const std::string path = MemoFile();
    const std::string before = Utf16(u"[CL_A]\r\nText=\"of the notes before\"\r\n");
    const std::string taken = "[CL_A]\nText=\"taken\"\n[CL_B]\nText=\"b\"\n";
    for (const bool flushed : {true, false}) {
        SCOPED_TRACE(flushed ? "flushed" : "stored with a note");
        WriteFile(path, before);
        ASSERT_EQ(LoadMemo("CL_A"), QStringLiteral("of the notes before"));
        ScopedFileSizeLimit full(0);
        EXPECT_FALSE(ReplaceMemos(taken));
        EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("taken"));
        EXPECT_TRUE(MemoExists("CL_B"));
        EXPECT_TRUE(StoreMemo("CL_B", QStringLiteral("b")));  // changes nothing
        EXPECT_FALSE(FlushMemos());
        EXPECT_TRUE(ReadFile(path) == before);
        EXPECT_TRUE(boxes.Shown().empty());
        full.Lift();
        if (flushed) {
            EXPECT_TRUE(FlushMemos());
            EXPECT_EQ(ReadFile(path), taken);
        } else {
            EXPECT_TRUE(StoreMemo("CL_C", QStringLiteral("c")));
            EXPECT_TRUE(FlushMemos());  // nothing held any more
            EXPECT_EQ(LoadMemo("CL_C"), QStringLiteral("c"));
        }
        EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("taken"));
        EXPECT_EQ(LoadMemo("CL_B"), QStringLiteral("b"));
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

// At the program's end the notes held in the memo file's place are written; where they cannot
// be, the memo file that still holds the notes they replaced is emptied in place, or removed
// where even that fails. Only a regular file at its name: the file a link names and a folder
// stay as they are, and a file with another name (a hard link: a backup, a snapshot) loses
// only the store's name, so the other keeps its notes; where that name cannot go either (a
// store folder that cannot be written), the file stays. The held notes and the notes of
// refused stores are dropped; nothing is said.
TEST_F(MemoStore, AtTheEndHeldNotesAreWrittenOrTheNotesTheyReplacedGo) {
    ScriptedMessageBoxes boxes;
    const std::string before = Utf16(u"[CL_A]\r\nText=\"of the notes before\"\r\n");
    const std::string taken = Utf16(u"[CL_A]\r\nText=\"taken\"\r\n[CL_B]\r\nText=\"b\"\r\n");
    enum class Place { kFile, kLink, kHardLink, kFolder };
    struct Case {
        const char* what;
        Place place;                      // at the memo file's name
        rlim_t limit;                     // file sizes while the notes are taken
        bool lifted;                      // before the end
        std::optional<std::string> left;  // what a file there holds after the end; none: it is gone
        QString next;                     // the note of CL_A that the next run finds
        bool read_only_folder = false;    // the store folder, at the end
    };
    const Case cases[] = {
        {"writable again", Place::kFile, 16, true, taken, QStringLiteral("taken")},
        {"still full, two bytes fit", Place::kFile, 16, false, std::string("\xFF\xFE"), QString()},
        {"still full, nothing fits", Place::kFile, 0, false, std::nullopt, QString()},
        {"a link to the notes before", Place::kLink, 16, false, before,
         QStringLiteral("of the notes before")},
        {"a hard link elsewhere", Place::kHardLink, 16, false, std::nullopt, QString()},
        {"a hard link elsewhere, the store folder read-only", Place::kHardLink, 16, false, before,
         QStringLiteral("of the notes before"), true},
        {"a folder", Place::kFolder, 16, false, before, QString()},
    };
    const std::string target = Path("target.mem");
    const std::string other_name = Path("snapshot.mem");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = MemoFile();
        const std::string folder = QFileInfo(QString::fromStdString(path)).path().toStdString();
        ::unlink(path.c_str());
        ::unlink(other_name.c_str());
        std::remove((path + "/inside").c_str());
        ::rmdir(path.c_str());
        env->View.MemoFilePath.clear();
        ASSERT_EQ(EnsureMemoFile(), path);
        switch (c.place) {
            case Place::kFile:
                WriteFile(path, before);
                break;
            case Place::kLink:
                WriteFile(target, before);
                ASSERT_EQ(::unlink(path.c_str()), 0);
                ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
                break;
            case Place::kHardLink:
                WriteFile(path, before);
                ASSERT_EQ(::link(path.c_str(), other_name.c_str()), 0);
                break;
            case Place::kFolder:
                ASSERT_EQ(::unlink(path.c_str()), 0);
                ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
                WriteFile(path + "/inside", before);
                break;
        }
        {
            ScopedFileSizeLimit full(c.limit);
            EXPECT_FALSE(ReplaceMemos(taken));
            EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("taken"));
            EXPECT_FALSE(StoreMemo("CL_C", QStringLiteral("refused"), MemoRefusal::kQuiet));
            if (c.lifted) full.Lift();
            if (c.read_only_folder) {
                // Root writes into read-only folders: the end runs as an ordinary user, who owns
                // the file and its folder and may reach them.
                ASSERT_EQ(::chmod(Base().c_str(), 0711), 0);
                ASSERT_EQ(::chmod((Base() + "/cache").c_str(), 0711), 0);
                ASSERT_TRUE(GiveToOrdinaryUser(path) && GiveToOrdinaryUser(folder));
                ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
                EXPECT_EQ(RunAsOrdinaryUser([] {
                              SettleMemosAtExit();
                              return 0;
                          }),
                          0);
                ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
                ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
                ForgetUnstoredMemos();  // as the end in the ordinary user's process did
            } else {
                SettleMemosAtExit();
            }
        }
        EXPECT_EQ(UnstoredMemo("CL_C"), std::nullopt);
        switch (c.place) {
            case Place::kFile:
            case Place::kHardLink:
                EXPECT_EQ(Exists(path), c.left.has_value());
                if (c.left) {
                    EXPECT_TRUE(ReadFile(path) == *c.left);
                }
                if (c.place == Place::kHardLink) {
                    EXPECT_TRUE(ReadFile(other_name) == before) << "the other name lost its notes";
                }
                break;
            case Place::kLink: {
                EXPECT_TRUE(ReadFile(target) == *c.left);
                char link[4096] = {};
                ASSERT_GT(::readlink(path.c_str(), link, sizeof link - 1), 0);
                EXPECT_EQ(link, target);
                break;
            }
            case Place::kFolder:
                EXPECT_TRUE(ReadFile(path + "/inside") == *c.left);
                break;
        }
        // What the next run finds in the file's place, no longer what was held.
        EXPECT_EQ(LoadMemo("CL_A"), c.next);
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST_F(MemoStore, StoreKeepsOtherLinesAndAddsKeysToTheirSection) {
    WriteFile(Path("m.mem"), "; head\n[CL_A]\nOther=1\n\n[CL_B]\nText=\"b\"\n");
    env->View.MemoFilePath = Path("m.mem");
    ASSERT_TRUE(StoreMemo("CL_A", QStringLiteral("a")));
    EXPECT_EQ(ReadFile(Path("m.mem")),
              Utf16(u"; head\r\n[CL_A]\r\nOther=1\r\nText=\"a\"\r\n\r\n[CL_B]\r\nText=\"b\"\r\n"));
}

TEST_F(MemoStore, MissingFileGivesNoNotesAndAStoreMakesIt) {
    env->View.MemoFilePath.clear();
    EXPECT_EQ(LoadMemo("CL_A"), QString());
    EXPECT_FALSE(MemoExists("CL_A"));
    ASSERT_TRUE(StoreMemo("CL_A", QStringLiteral("a")));
    EXPECT_EQ(env->View.MemoFilePath, MemoFile());
    ::unlink(MemoFile().c_str());  // deleted while the program runs
    EXPECT_EQ(LoadMemo("CL_A"), QString());
    EXPECT_EQ(EnsureMemoFile(), MemoFile());
    EXPECT_EQ(ReadFile(MemoFile()), "\xFF\xFE");
}

TEST_F(MemoStore, SectionMapIsAFixedListOf81Names) {
    ASSERT_EQ(MemoSharedKeyCount(), 81);
    std::set<std::string> names;
    for (int i = 0; i < MemoSharedKeyCount(); ++i) names.insert(MemoSharedKey(i));
    EXPECT_EQ(names.size(), 81u);
    EXPECT_EQ(MemoSharedKey(81), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"CL_MdlImgDisp_Key_Conv_P1", "CL_KDisp_Key_Conv_P1"},
        {"CL_MdlImgDisp_Key_Shift_10Key_Dkey", "CL_KDisp_Key_Shift_10Key_Dkey"},
        {"CL_MdlImgDisp_RotarySelStat", "CL_KDisp_RotarySelStat"},
        {"CL_MdlImgDisp_Key_Conv_LeftUp", "CL_MdlImgDisp_Key_Conv_LeftUp"},
        {"CL_MdlImgDisp_Key_Shift_ExtEmr", "CL_MdlImgDisp_Key_Shift_ExtEmr"},
        {"CL_MdlImgDisp_Key_Conv_P1x", "CL_MdlImgDisp_Key_Conv_P1x"},
        {"CL_KDisp_Key_Conv_P1", "CL_KDisp_Key_Conv_P1"},
        {"CL_Ch_Name", "CL_Ch_Name"},
    };
    for (const auto& [label, section] : cases) EXPECT_EQ(MemoSectionOf(label), section) << label;

    EnsureMemoFile();
    StoreMemo("CL_MdlImgDisp_Key_Conv_P1", QStringLiteral("shared"));
    EXPECT_EQ(LoadMemo("CL_KDisp_Key_Conv_P1"), QStringLiteral("shared"));
    StoreMemo("CL_MdlImgDisp_Key_Conv_LeftUp", QStringLiteral("own"));
    EXPECT_FALSE(MemoExists("CL_KDisp_Key_Conv_LeftUp"));
}

TEST(ProfileText, WriteAndRemoveByTheProfileRules) {
    auto profile = ProfileText::Decode("[a]\nk=1\n[b]\nk=2\n[A]\nk=3\n");
    ASSERT_TRUE(profile);
    profile->Write("B", "K", "9");  // replaces in place, names without case
    profile->Write("c", "k", "4");  // a new section at the end
    profile->RemoveSection("a");    // both sections of the name, with their lines
    EXPECT_EQ(profile->Lines(), (QStringList{"[b]", "K=9", "[c]", "k=4"}));
    EXPECT_EQ(profile->Read("C", "K"), QStringLiteral("4"));
    EXPECT_EQ(profile->Read("a", "k"), std::nullopt);
}

}  // namespace
