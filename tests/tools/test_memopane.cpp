// The memo pane on stand-in panels and the real memo file: the events, the blank state, the
// stale state while a modal window skips a load, and the length cap of every road of pasting.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QClipboard>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "common/eventcodes.h"
#include "platform/messagebox.h"
#include "tests/tools/panesfixture.h"
#include "tools/iuiWinMemo.h"
#include "tools/memostore.h"

namespace {

class MemoPane : public PanesTest {
protected:
    MemoPane() { pane = new iuiWinMemo(texts.Table()); }
    ~MemoPane() override { delete pane.data(); }

    MemoEdit* Edit() { return pane->Edit(); }
    QString Text() { return Edit()->toPlainText(); }
    std::string BlankMessage() { return LookupText("GI_Sys_MemoDisp_BalnkMsg", 0); }

    // The focus arrives on a cell: the sheets' focus hook sets the sections and sends 125.
    void FocusCell(const std::string& label, int cell_id = 500) {
        indViewState& view = env->View;
        view.PrevMemoSection = view.MemoSection;
        view.MemoSection = label;
        view.MemoSectionCopy = label;
        view.MemoCellId = cell_id;
        events.Hub().SendText(ev::ShowCellMemo, "");
        view.PrevMemoSection = label;
    }
    // The user enters the edit, types a note and leaves.
    void Type(const QString& note) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(Edit(), &in);
        Edit()->setPlainText(note);
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(Edit(), &out);
    }

    QPointer<iuiWinMemo> pane;
};

TEST_F(MemoPane, BuildsInTheMemoAreaEmptyAndEditable) {
    EXPECT_EQ(Edit()->parentWidget(), memo_area);
    EXPECT_EQ(env->View.MemoPane.data(), Edit());
    EXPECT_EQ(Edit()->geometry(), memo_area->contentsRect());
    EXPECT_TRUE(Text().isEmpty());
    EXPECT_FALSE(Edit()->isReadOnly());
    EXPECT_FALSE(pane->Blank());
    EXPECT_EQ(Edit()->MaxLength(), 2048);
    EXPECT_EQ(ReadFile(env->View.MemoFilePath), "\xFF\xFE");
}

TEST_F(MemoPane, CellChangeStoresTheShownNoteAndLoadsTheNext) {
    FocusCell("CL_A");
    EXPECT_TRUE(pane->Blank());
    EXPECT_TRUE(Edit()->isReadOnly());
    EXPECT_EQ(Text().toStdString(), BlankMessage());

    Type(QStringLiteral("note of a\nsecond line"));
    FocusCell("CL_B");  // stores A, loads B (none)
    EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("note of a\nsecond line"));
    EXPECT_TRUE(pane->Blank());
    EXPECT_FALSE(MemoExists("CL_B"));  // the blank message is never stored

    FocusCell("CL_A");
    EXPECT_FALSE(pane->Blank());
    EXPECT_FALSE(Edit()->isReadOnly());
    EXPECT_EQ(Text(), QStringLiteral("note of a\nsecond line"));

    // Emptying the note and moving on removes its section.
    Type(QString());
    EXPECT_TRUE(pane->Blank());
    FocusCell("CL_B");
    EXPECT_FALSE(MemoExists("CL_A"));

    // The none id loads nothing: the text stays, its state is shown again.
    FocusCell("CL_C");
    Type(QStringLiteral("c"));
    FocusCell("CL_D", iuiWinMemo::kNoCell);
    EXPECT_EQ(LoadMemo("CL_C"), QStringLiteral("c"));
    EXPECT_EQ(Text(), QStringLiteral("c"));
}

TEST_F(MemoPane, StoreEventKeepsWhatIsBeingTyped) {
    FocusCell("CL_A");
    Type(QStringLiteral("typed"));
    Edit()->SetMaxLength(2000);
    events.Hub().SendText(ev::StoreMemo, "");
    EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("typed"));
    EXPECT_EQ(Edit()->MaxLength(), 2048);
    EXPECT_EQ(Text(), QStringLiteral("typed"));  // nothing else changes
}

TEST_F(MemoPane, LoadEventShowsTheNoteOfTheNamedSectionOrBlank) {
    StoreMemo("CL_KDisp_Key_Conv_P1", QStringLiteral("key note"));
    struct Case {
        const char* label;
        const char* shown;  // null: blank
    } cases[] = {
        {"CL_MdlImgDisp_Key_Conv_P1", "key note"},  // shares the key-display cell's section
        {"CL_KDisp_Key_Conv_P1", "key note"},
        {"CL_Nothing", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        env->View.MemoSectionCopy = c.label;
        events.Hub().SendText(ev::LoadMemo, "");
        if (c.shown) {
            EXPECT_FALSE(pane->Blank()) << c.label;
            EXPECT_EQ(Text().toStdString(), c.shown) << c.label;
        } else {
            EXPECT_TRUE(pane->Blank()) << c.label;
            EXPECT_EQ(Text().toStdString(), BlankMessage()) << c.label;
            EXPECT_TRUE(Edit()->isReadOnly()) << c.label;
        }
    }
}

TEST_F(MemoPane, EnteringLeavesTheBlankStateAndLeavingEmptyEntersIt) {
    FocusCell("CL_A");
    ASSERT_TRUE(pane->Blank());
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(Edit(), &in);
    EXPECT_FALSE(pane->Blank());
    EXPECT_TRUE(Text().isEmpty());
    EXPECT_FALSE(Edit()->isReadOnly());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Edit(), &out);
    EXPECT_TRUE(pane->Blank());
    EXPECT_EQ(Text().toStdString(), BlankMessage());
    EXPECT_FALSE(MemoExists("CL_A"));  // nothing is stored on leaving
}

TEST_F(MemoPane, HideEventHidesTheMemoAreaAndItsSplitter) {
    window.show();
    events.Hub().SendText(ev::HideMemoPane, "");
    EXPECT_FALSE(memo_area->isVisible());
    EXPECT_FALSE(memo_splitter->isVisible());
    EXPECT_FALSE(pane.isNull());  // only hidden
}

TEST_F(MemoPane, CloseEventReleasesThePaneAndClearsTheWishUnlessTheWindowCloses) {
    for (int closing : {0, 1}) {
        if (!pane) pane = new iuiWinMemo(texts.Table());
        env->MemoPaneOn = 1;
        env->View.MemoPaneCreated = 1;
        env->View.WindowsClosing = closing;
        events.Hub().SendText(ev::CloseMemoPane, "");
        EXPECT_TRUE(env->View.MemoPane.isNull()) << closing;
        EXPECT_EQ(env->MemoPaneOn, closing ? 1 : 0) << closing;
        RunDeferredDeletes();
        EXPECT_TRUE(pane.isNull()) << closing;
        EXPECT_EQ(env->View.MemoPaneCreated, 0) << closing;
        EXPECT_EQ(memo_area->findChildren<MemoEdit*>().size(), 0) << closing;
        // The event hub no longer reaches it.
        events.Hub().SendText(ev::ShowCellMemo, "");
    }
    env->View.WindowsClosing = 0;
}

TEST_F(MemoPane, SkippedLoadLeavesThePaneStaleAndStoringNothing) {
    FocusCell("CL_A");
    Type(QStringLiteral("note of a"));
    FocusCell("CL_B");
    Type(QStringLiteral("note of b"));

    env->CountModalWindow(1);
    FocusCell("CL_A");  // stores B, but the load of A is skipped
    EXPECT_TRUE(pane->Stale());
    EXPECT_TRUE(pane->Blank());
    EXPECT_TRUE(Edit()->isReadOnly());
    EXPECT_EQ(Text().toStdString(), BlankMessage());
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(Edit(), &in);
    EXPECT_TRUE(Edit()->isReadOnly());  // a stale pane takes no typing
    FocusCell("CL_C");  // would store the stale text under A
    events.Hub().SendText(ev::StoreMemo, "");
    EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("note of a"));
    EXPECT_EQ(LoadMemo("CL_B"), QStringLiteral("note of b"));
    EXPECT_FALSE(MemoExists("CL_C"));

    env->CountModalWindow(0);
    FocusCell("CL_B");
    EXPECT_FALSE(pane->Stale());
    EXPECT_EQ(Text(), QStringLiteral("note of b"));
    EXPECT_EQ(LoadMemo("CL_A"), QStringLiteral("note of a"));
}

TEST_F(MemoPane, DeletedFileComesBackWithOnlyTheByteOrderMark) {
    FocusCell("CL_A");
    Type(QStringLiteral("x"));
    FocusCell("CL_B");
    const std::string path = env->View.MemoFilePath;
    ASSERT_EQ(std::remove(path.c_str()), 0);
    FocusCell("CL_C");  // B's blank stores nothing; the file is made anew
    EXPECT_EQ(ReadFile(path), "\xFF\xFE");
    EXPECT_FALSE(MemoExists("CL_A"));
}

// A note that the store refuses at the size limit: one box when it is refused, none when it is
// passed through again with nothing typed, and the note shows again whenever its cell is
// visited, in a pane built anew too; with room made it is stored.
TEST_F(MemoPane, ANoteRefusedAtTheLimitIsSaidOnceAndShownAgain) {
    ScriptedMessageBoxes boxes;
    ScopedMemoFileLimit limit(4096);
    ASSERT_TRUE(StoreMemo("CL_Big", QString(2000, QChar(u'x'))));  // 4040 bytes
    const QString typed = QStringLiteral("typed at the limit");
    FocusCell("CL_A");
    Type(typed);
    FocusCell("CL_B");  // the store of A is refused
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("'" + env->View.MemoFilePath + "'"), std::string::npos);
    EXPECT_FALSE(MemoExists("CL_A"));
    EXPECT_TRUE(pane->Blank());

    FocusCell("CL_A");  // B's blank stores nothing, says nothing
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_FALSE(pane->Blank());
    EXPECT_FALSE(Edit()->isReadOnly());
    EXPECT_EQ(Text(), typed);
    events.Hub().SendText(ev::StoreMemo, "");  // still refused, nothing typed: no box more
    EXPECT_EQ(boxes.Shown().size(), 1u);
    FocusCell("CL_B");
    EXPECT_EQ(boxes.Shown().size(), 1u);
    env->View.MemoSectionCopy = "CL_A";
    events.Hub().SendText(ev::LoadMemo, "");
    EXPECT_EQ(Text(), typed);

    delete pane.data();
    pane = new iuiWinMemo(texts.Table());
    FocusCell("CL_A");
    EXPECT_EQ(Text(), typed);

    // The other note emptied, A's note fits.
    FocusCell("CL_Big");  // refused once more, without a box
    EXPECT_EQ(boxes.Shown().size(), 1u);
    Type(QString());
    FocusCell("CL_A");
    EXPECT_EQ(Text(), typed);
    FocusCell("CL_B");
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LoadMemo("CL_A"), typed);
    EXPECT_FALSE(MemoExists("CL_Big"));
}

// A kept note changed by typing is a new note: its refusal is said in a box of its own, and the
// changed note is the one kept; passes with nothing typed then say nothing.
TEST_F(MemoPane, AKeptNoteChangedByTypingIsSaidAgain) {
    ScriptedMessageBoxes boxes;
    ScopedMemoFileLimit limit(4096);
    ASSERT_TRUE(StoreMemo("CL_Big", QString(2000, QChar(u'x'))));
    FocusCell("CL_A");
    Type(QStringLiteral("first note typed"));
    FocusCell("CL_B");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    FocusCell("CL_A");
    Type(QStringLiteral("second note typed"));
    FocusCell("CL_B");
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(UnstoredMemo("CL_A"), QStringLiteral("second note typed"));
    FocusCell("CL_A");
    EXPECT_EQ(Text(), QStringLiteral("second note typed"));
    events.Hub().SendText(ev::StoreMemo, "");
    FocusCell("CL_B");
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_FALSE(MemoExists("CL_A"));
}

// A changed note that cannot be stored because no notes file can be had (its folder cannot be
// made) or the file cannot be written (the disk full: here a file-size limit) is said in one
// box that names the file, or where it would be, and why; the note stays kept and shows again,
// and passes with nothing typed say nothing, before and after. Once the file can be written
// the kept note is stored.
TEST_F(MemoPane, ANoteThatCannotBeWrittenIsSaidOnceAndShownAgain) {
    ScriptedMessageBoxes boxes;
    const std::string blocked = Base() + "/blocked";
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    WriteFile(blocked + "/PQ6110K", "a file where the folder would be");
    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> obstruct;  // in force while the object lives
        std::string where;                                // named in the box
        int why;                                          // the line of the reason
    };
    const Case cases[] = {
        {"no notes file can be had",
         [&]() -> std::shared_ptr<void> {
             env->View.MemoFilePath.clear();
             return std::make_shared<ScopedEnvVar>("XDG_CACHE_HOME", blocked);
         },
         blocked + "/PQ6110K/PQ6110K.mem", 0},
        {"the write fails", [] { return std::make_shared<ScopedFileSizeLimit>(0); }, env->View.MemoFilePath, 2},
    };
    const QString typed = QStringLiteral("typed where it cannot be stored");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t shown = boxes.Shown().size();
        FocusCell("CL_A");
        std::shared_ptr<void> obstruction = c.obstruct();
        FocusCell("CL_B");  // moves with nothing typed
        FocusCell("CL_A");
        events.Hub().SendText(ev::StoreMemo, "");
        EXPECT_EQ(boxes.Shown().size(), shown);

        Type(typed);
        FocusCell("CL_B");
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        const std::string& text = boxes.Shown().back().text;
        EXPECT_NE(text.find("'" + c.where + "'"), std::string::npos) << text;
        EXPECT_NE(text.find(LookupText("GI_Mess_Memo_NotStoredWhy", c.why)), std::string::npos) << text;
        EXPECT_EQ(UnstoredMemo("CL_A"), typed);
        FocusCell("CL_A");
        EXPECT_EQ(Text(), typed);
        events.Hub().SendText(ev::StoreMemo, "");
        FocusCell("CL_B");
        EXPECT_EQ(boxes.Shown().size(), shown + 1);

        obstruction.reset();
        FocusCell("CL_A");
        EXPECT_EQ(Text(), typed);
        FocusCell("CL_B");
        EXPECT_EQ(LoadMemo("CL_A"), typed);
        EXPECT_EQ(UnstoredMemo("CL_A"), std::nullopt);
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        ASSERT_TRUE(StoreMemo("CL_A", QString()));
    }
}

// A notes file that cannot be read whole (an odd byte count, taken at open or found in the
// memo file's place) and cannot be written (the disk full: here a file-size limit below its
// size) is no reason for a box while no note changes: moves with nothing typed say nothing and
// make no file. A changed note that cannot be stored is said in one box; passes of it with
// nothing typed say nothing and make no file either, also where a copy of the file would fit
// but the file written anew would not. Once the file can be written, the first store keeps the
// file as it was beside it as ".bad" and says so in its one box.
TEST_F(MemoPane, ANotesFileNotReadWholeThatCannotBeWrittenIsSaidOnlyForAChangedNote) {
    ScriptedMessageBoxes boxes;
    auto utf16 = [](const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return bytes;
    };
    const std::string odd = utf16(u"[CL_A]\r\nText=\"x\"\r\n[CL_B]\r\nText=\"b\"\r\n") + "A";
    const rlim_t size = odd.size();
    struct Case {
        const char* what;
        bool held;  // taken at open, held in the memo file's place; else the memo file itself
        rlim_t limit;
    };
    const Case cases[] = {
        {"the memo file, no room for a copy", false, size - 1},
        {"the memo file, room for a copy only", false, size + 8},
        {"taken at open, no room for a copy", true, size - 1},
    };
    const QString typed = QStringLiteral("typed where it cannot be stored");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Base() + "/notes " + c.what;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/m.mem";
        env->View.MemoFilePath = path;
        WriteFile(path, c.held ? utf16(u"[CL_A]\r\nText=\"before\"\r\n") : odd);
        auto files = [&] {
            return QDir(QString::fromStdString(folder))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
        };
        const QStringList files_before = files();
        const std::string bytes_before = ReadFile(path);
        const size_t shown = boxes.Shown().size();
        auto full = std::make_unique<ScopedFileSizeLimit>(c.limit);
        if (c.held) {
            ASSERT_FALSE(ReplaceMemos(odd));
        }
        FocusCell("CL_A");
        ASSERT_EQ(Text(), QStringLiteral("x"));
        FocusCell("CL_B");  // moves with nothing typed
        FocusCell("CL_A");
        events.Hub().SendText(ev::StoreMemo, "");
        EXPECT_EQ(boxes.Shown().size(), shown);
        EXPECT_EQ(files(), files_before);

        Type(typed);
        FocusCell("CL_B");
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_NE(boxes.Shown().back().text.find("'" + path + "'"), std::string::npos)
            << boxes.Shown().back().text;
        FocusCell("CL_A");
        EXPECT_EQ(Text(), typed);
        events.Hub().SendText(ev::StoreMemo, "");
        FocusCell("CL_B");
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(files(), files_before);
        EXPECT_TRUE(ReadFile(path) == bytes_before);

        full.reset();
        FocusCell("CL_A");
        FocusCell("CL_B");
        ASSERT_EQ(boxes.Shown().size(), shown + 2);
        EXPECT_NE(boxes.Shown().back().text.find("'" + path + ".bad'"), std::string::npos)
            << boxes.Shown().back().text;
        EXPECT_TRUE(ReadFile(path + ".bad") == odd);
        EXPECT_EQ(LoadMemo("CL_A"), typed);
        EXPECT_EQ(LoadMemo("CL_B"), QStringLiteral("b"));
    }
}

// Each road of pasting, with the cap in force after a key stroke (2000 characters).
TEST_F(MemoPane, PasteCapHoldsOnEveryRoad) {
    enum class Road { CtrlV, ShiftInsert, Menu, Drop, MiddleClick };
    struct Case {
        int before;    // characters already in the note
        int selected;  // of them selected at the end
        int pasted;
        int inserted;
    } cases[] = {
        {0, 0, 3000, 2000}, {1990, 10, 100, 20}, {2000, 0, 5, 0}, {2040, 0, 5, 0}, {10, 0, 5, 5},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (Road road : {Road::CtrlV, Road::ShiftInsert, Road::Menu, Road::Drop, Road::MiddleClick}) {
        if (road == Road::MiddleClick && !clipboard->supportsSelection()) continue;
        for (const Case& c : cases) {
            const std::string what = "road " + std::to_string(static_cast<int>(road)) + " before " +
                                     std::to_string(c.before);
            FocusCell("CL_P", iuiWinMemo::kNoCell);  // keeps the text, shows its state
            Edit()->setReadOnly(false);
            Edit()->setPlainText(QString(c.before, QChar(u'a')));
            QTextCursor cursor = Edit()->textCursor();
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, c.selected);
            Edit()->setTextCursor(cursor);
            QTest::keyClick(Edit(), Qt::Key_Shift);  // a key stroke: the cap becomes 2000
            ASSERT_EQ(Edit()->MaxLength(), 2000);
            const QString paste(c.pasted, QChar(u'b'));
            clipboard->setText(paste);
            switch (road) {
                case Road::CtrlV:
                    QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
                    break;
                case Road::ShiftInsert:
                    QTest::keyClick(Edit(), Qt::Key_Insert, Qt::ShiftModifier);
                    break;
                case Road::Menu:
                    Edit()->paste();
                    break;
                case Road::Drop: {
                    QMimeData data;
                    data.setText(paste);
                    const QPointF at = Edit()->cursorRect().center();
                    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(Edit()->viewport(), &enter);
                    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(Edit()->viewport(), &drop);
                    break;
                }
                case Road::MiddleClick:
                    clipboard->setText(paste, QClipboard::Selection);
                    QTest::mouseClick(Edit()->viewport(), Qt::MiddleButton, Qt::NoModifier,
                                      Edit()->cursorRect().center());
                    break;
            }
            // A drop puts the text where it is dropped: the selection stays.
            const int replaced = road == Road::Drop ? 0 : c.selected;
            const int room = std::max(0, 2000 - c.before + replaced);
            EXPECT_EQ(Text().count(QChar(u'b')), std::min(c.pasted, room)) << what;
            EXPECT_EQ(Text().count(QChar(u'a')), c.before - replaced) << what;
            if (road != Road::Drop) {
                EXPECT_EQ(Text().count(QChar(u'b')), c.inserted) << what;
            }
        }
    }
}

TEST_F(MemoPane, TypingStopsAtTheCap) {
    FocusCell("CL_P", iuiWinMemo::kNoCell);
    Edit()->setReadOnly(false);
    Edit()->setPlainText(QString(1999, QChar(u'a')));
    Edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Edit(), "xyz");
    EXPECT_EQ(Text().size(), 2000);
    QTest::keyClick(Edit(), Qt::Key_Backspace);  // deleting still works
    EXPECT_EQ(Text().size(), 1999);
}

}  // namespace
