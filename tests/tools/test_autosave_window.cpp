// The auto-save list window on a temporary auto-save folder of clone files, with the shipped
// sheet, the real auto-save list cells, a recording tool host and scripted boxes and dialogs;
// the copy helper's questions; the language dialog and switch; the two diagnostic windows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/filedialog.h"
#include "platform/workarea.h"
#include "sheets/cuiSheet.h"
#include "tests/support/cellbench.h"
#include "tests/support/faketoolhost.h"
#include "tests/support/testutil.h"
#include "tools/autosavecells.h"
#include "tools/autosavelist.h"
#include "tools/cuiDebugWin.h"
#include "tools/cuiLanguage.h"
#include "tools/filecopy.h"
#include "tools/iuiAutoSaveList.h"

namespace {

// The cell host of the program as far as the auto-save list cells go.
class ListCellHost : public FakeCellHost {
public:
    // Looks the list up on each call, so the cells work on whatever list is installed at that
    // moment rather than on a pointer taken earlier.
    CellAutoSaveList* AutoSaveList() override { return &AutoSaveListForCells(); }
};

// Builds a small clone file with CRLF line ends: the model on the first line, then the # header
// lines, then the data. The time stamp inside the text is what the list sorts by in these tests,
// and a different model is how the import test gets a file that is refused.
std::string CloneFile(const std::string& esn, const std::string& time_stamp, const std::string& model = "40030000") {
    return model + "\r\n#ESN=" + esn + "\r\n#RadioName=Radio " + esn + "\r\n#TimeStamp=" + time_stamp +
           "\r\n#Build=100\r\n0000\r\n000102030405060708090A0B0C0D0E0F\r\n";
}

// Binary mode keeps the CRLF pairs exactly as given on every platform, and an existing file is
// replaced. The parent folder must exist already, because the stream does not create it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reads the raw bytes, so two files can be compared exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Forms closed in these tests are destroyed through deferred deletion, which processEvents alone
// does not carry out when no event loop is running, hence the explicit second call. Several rounds
// are made because handling one event can post another.
void DrainDeferred() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        // The host set before is kept, so that the destructor can put it back for the tests that
        // follow.
        previous_cell_host_ = SetCellHost(&cell_host);
        const WinRect screen = WinRect::FromSize(0, 0, 1920, 1080);
        // One monitor whose work area is 40 pixels shorter than its screen (1040 of 1080), so
        // placement does not depend on the machine that runs the test.
        SetMonitorsForTest({{screen, WinRect::FromSize(0, 0, 1920, 1040)}});
        // Folder strings end in a slash throughout, since paths are made by plain joining: folder
        // + "111.kpx".
        base = dir.path().toStdString() + "/";
        folder = base + "auto/";
        std::filesystem::create_directories(folder);
        bench.settings->AutoSaveFolder = folder;
        main_form.resize(900, 700);
        main_form.move(100, 150);
        bench.View().MainForm = &main_form;
        // The list is created before a test has written its entries. The tests put their files
        // first and call Open() afterwards, so the folder's contents are those found at opening.
        list = std::make_unique<datAutoSaveList>();
        previous_list_ = SetTheAutoSaveList(list.get());
    }
    // Pending deletions run first, while this test's list, cell host and monitors are still
    // installed, because a dying window may still reach for them. The globals are put back next,
    // and only then do the members they pointed to go away.
    ~WindowTest() override {
        DrainDeferred();
        SetTheAutoSaveList(previous_list_);
        SetCellHost(previous_cell_host_);
        SetMonitorsForTest({});
    }

    // The file is named after the ESN, so a second call with the same ESN replaces the first entry
    // instead of adding one.
    void PutEntry(const std::string& esn, const std::string& time_stamp) {
        WriteFile(folder + esn + ".kpx", CloneFile(esn, time_stamp));
    }
    // The caller owns the window and has to let it go before the fixture ends, as it uses the main
    // form, the texts and the installed list. A local variable in the test body does this.
    std::unique_ptr<iuiAutoSaveList> Open() {
        return std::make_unique<iuiAutoSaveList>(&main_form, "PQ6110K", bench.Texts(), "GI_Sheet_AutoSaveList", nullptr);
    }
    // Puts the cursor on the row of entry `entry` (from 0), in the name column.
    static void SelectEntryRow(iuiAutoSaveList& window, int entry) {
        cuiGrid* grid = window.Sheet()->Grid();
        // Row 0 is the heading, so entry 0 is in row 1 and entry 2 in row 3.
        grid->MoveCursorTo(1, entry + 1, true, false);
    }
    // Keeps the order and the repeats of the recorded events and drops all codes not asked for. A
    // test can thus check that one event came before another, or came just once, without being
    // upset by unrelated events in between.
    std::vector<int> CodesOf(std::initializer_list<int> wanted) const {
        std::vector<int> codes;
        for (const auto& e : bench.events.Events())
            if (std::find(wanted.begin(), wanted.end(), e.code) != wanted.end()) codes.push_back(e.code);
        return codes;
    }

    // Members are destroyed in reverse order, so the bench with its settings and texts outlives
    // the forms and the list declared below it.
    CellBench bench;
    ListCellHost cell_host;
    FakeToolHost tool_host;
    ScriptedFileDialogs dialogs;
    // Removes the folder and all files written below it when the fixture is destroyed.
    QTemporaryDir dir;
    std::string base, folder;
    QWidget main_form;
    std::unique_ptr<datAutoSaveList> list;

private:
    CellHost* previous_cell_host_ = nullptr;
    datAutoSaveList* previous_list_ = nullptr;
};

// ---- The auto-save list window ----

using AutoSaveWindow = WindowTest;

TEST_F(AutoSaveWindow, ListsEveryEntryBelowTheHeadingNewestFirst) {
    PutEntry("111", "2024/01/01 10:00:00");
    PutEntry("222", "2024/03/01 10:00:00");
    PutEntry("333", "2024/02/01 10:00:00");
    auto window = Open();
    cuiGrid* grid = window->Sheet()->Grid();
    // Three entries and the heading row.
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(window->Sheet()->GetCellAt(1, 0).Index, 0);
    EXPECT_EQ(window->Sheet()->GetCellAt(1, 3).Index, 3);
    SelectEntryRow(*window, 0);
    EXPECT_EQ(window->SelectedEntry(), 0);
    // The entries were written out of order: 222 is from March, 333 from February and 111 from
    // January, so the order expected is 222, 333, 111.
    EXPECT_EQ(list->GetEntryPath(0), folder + "222.kpx");  // newest first
}

TEST_F(AutoSaveWindow, OpenOpensTheEntryUntitledAndClosesEvenWhenRefused) {
    PutEntry("111", "2024/01/01 10:00:00");
    PutEntry("222", "2024/03/01 10:00:00");
    // Runs once for each result the tool host is told to return; the window has to behave the same
    // both times.
    for (int result : {0, 1}) {
        tool_host.opened_documents.clear();
        tool_host.open_result = result;
        auto window = Open();
        window->Form()->show();
        // Entry 1 is the older file, 111, so a window that took the first entry regardless of the
        // cursor would fail here.
        SelectEntryRow(*window, 1);
        window->OnOpen();
        ASSERT_EQ(tool_host.opened_documents.size(), 1u);
        EXPECT_EQ(tool_host.opened_documents[0].first, folder + "111.kpx");
        // The second value is the flag that asks for an untitled document, so that saving does not
        // go back into the auto-save file.
        EXPECT_TRUE(tool_host.opened_documents[0].second);
        EXPECT_FALSE(window->Form()->isVisible());
        // The form must not be left disabled after the document has been opened, even though it is
        // hidden by now.
        EXPECT_TRUE(window->Form()->isEnabled());
    }
}

TEST_F(AutoSaveWindow, DeleteRemovesTheFileAndShrinksTheGrid) {
    PutEntry("111", "2024/01/01 10:00:00");
    PutEntry("222", "2024/03/01 10:00:00");
    PutEntry("333", "2024/02/01 10:00:00");
    auto window = Open();
    cuiGrid* grid = window->Sheet()->Grid();
    // Cancel keeps everything.
    SelectEntryRow(*window, 1);
    // The answer has to be queued before the call, because OnDelete asks its question and goes on
    // with the reply before it returns.
    bench.message_boxes.Answer(kIdCancel);
    window->OnDelete();
    EXPECT_TRUE(Exists(folder + "333.kpx"));
    EXPECT_EQ(grid->RowCount(), 4);
    // OK deletes the entry's file; 78 then 13; the cursor goes to the entry before.
    bench.events.Clear();
    bench.message_boxes.Answer(kIdOk);
    window->OnDelete();
    EXPECT_FALSE(Exists(folder + "333.kpx"));
    // The order matters as well as the presence: the rows are reported gone before the repaint is
    // asked for.
    EXPECT_EQ(CodesOf({ev::RowsDeleted, ev::RepaintAll}), (std::vector<int>{ev::RowsDeleted, ev::RepaintAll}));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(grid->RowCount(), 3);
    // Entry 1 was in row 2, so the cursor moves up to row 1, which holds entry 0 (222). The next
    // delete relies on this and selects nothing itself.
    EXPECT_EQ(grid->Row(), 1);
    // The first entry: the cursor stays on the first entry row.
    bench.message_boxes.Answer(kIdOk);
    window->OnDelete();
    EXPECT_FALSE(Exists(folder + "222.kpx"));
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Row(), 1);
    // With 222 gone, 111 has moved up to become entry 0 under a cursor that did not move.
    EXPECT_EQ(window->SelectedEntry(), 0);
    // The last one: only the heading row is left, with the cursor on it.
    bench.message_boxes.Answer(kIdOk);
    window->OnDelete();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Row(), 0);
    // The heading row counts as no entry, which is given as -1.
    EXPECT_EQ(window->SelectedEntry(), -1);
}

TEST_F(AutoSaveWindow, FailedDeleteKeepsTheEntryAndSaysSo) {
    PutEntry("111", "2024/01/01 10:00:00");
    auto window = Open();
    // The file turned into a folder with contents meanwhile: it cannot be deleted.
    std::filesystem::remove(folder + "111.kpx");
    // A folder that is not empty cannot be removed by a plain delete, which makes the failure
    // certain even for a user with full rights, where a read-only file might still be deleted.
    std::filesystem::create_directories(folder + "111.kpx/inside");
    SelectEntryRow(*window, 0);
    bench.message_boxes.Answer(kIdOk);
    bench.events.Clear();
    window->OnDelete();
    // The first box is the question and the second the report of the failure, which has to name
    // the file.
    ASSERT_EQ(bench.message_boxes.Shown().size(), 2u);
    EXPECT_NE(bench.message_boxes.Shown()[1].text.find("111.kpx"), std::string::npos);
    // The file is still there, so the entry and its row stay and no deleted rows are announced.
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(window->Sheet()->Grid()->RowCount(), 2);
    EXPECT_TRUE(CodesOf({ev::RowsDeleted}).empty());
}

TEST_F(AutoSaveWindow, OpenAndDeleteDoNothingOnTheHeadingRow) {
    auto window = Open();  // an empty list: the heading row only
    EXPECT_EQ(window->Sheet()->Grid()->Row(), 0);
    window->OnOpen();
    window->OnDelete();
    EXPECT_TRUE(tool_host.opened_documents.empty());
    // OnDelete gives up before it asks, so not even the question is shown.
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
}

TEST_F(AutoSaveWindow, ButtonsAreIgnoredWhileTheMainFormIsDisabled) {
    PutEntry("111", "2024/01/01 10:00:00");
    auto window = Open();
    // A real entry is selected, so the disabled main form is the only reason left for Open and
    // Delete to do nothing.
    SelectEntryRow(*window, 0);
    main_form.setEnabled(false);
    window->OnOpen();
    window->OnDelete();
    window->OnCopyAll();
    window->OnImport();
    window->OnChangeFolder();
    window->Button(4)->click();
    EXPECT_TRUE(tool_host.opened_documents.empty());
    EXPECT_TRUE(bench.message_boxes.Shown().empty());
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(Exists(folder + "111.kpx"));
}

TEST_F(AutoSaveWindow, ImportCopiesGoodFilesAsKpxAndRefusesOthers) {
    PutEntry("111", "2024/01/01 10:00:00");
    // The dot in the folder name is deliberate. The file "noext" has no dot of its own, so a
    // search for the extension over the whole path would find this one and cut the path at "my".
    const std::string outside = base + "my.files/";
    std::filesystem::create_directories(outside);
    WriteFile(outside + "other model.kpd", CloneFile("999", "2024/05/01 10:00:00", "40040000"));
    // Only the last extension is exchanged: fleet.v2.kpd becomes fleet.v2.kpx, not fleet.kpx.
    WriteFile(outside + "fleet.v2.kpd", CloneFile("555", "2024/04/01 10:00:00"));
    WriteFile(outside + "noext", CloneFile("666", "2024/04/02 10:00:00"));
    tool_host.last_folder = outside;
    auto window = Open();
    // The refused file comes first, so the test also shows that one bad file does not stop the two
    // after it.
    dialogs.AnswerMany({outside + "other model.kpd", outside + "fleet.v2.kpd", outside + "noext"});
    window->OnImport();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].kind, FileDialogKind::kOpenMany);
    EXPECT_EQ(dialogs.Shown()[0].folder, outside);
    ASSERT_EQ(bench.message_boxes.Shown().size(), 1u);  // the file-error box for the other model
    EXPECT_EQ(bench.message_boxes.Shown()[0].flags & 0xF0, 0x10u);
    EXPECT_EQ(ReadFile(folder + "fleet.v2.kpx"), ReadFile(outside + "fleet.v2.kpd"));
    EXPECT_TRUE(Exists(folder + "noext.kpx"));
    EXPECT_FALSE(Exists(folder + "other model.kpx"));
    // The entry that was there and the two imported ones; the grid has one row more for the
    // heading.
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(window->Sheet()->Grid()->RowCount(), 4);
}

TEST_F(AutoSaveWindow, CopyAllCopiesEveryKpxWithTheOverwriteQuestion) {
    PutEntry("111", "2024/01/01 10:00:00");
    PutEntry("222", "2024/03/01 10:00:00");
    // This file has an upper-case extension and contents the list cannot use. It is still expected
    // in the copy, so the files are chosen by extension in any case and not by the list's entries.
    WriteFile(folder + "broken.KPX", "not a clone file\r\n");
    WriteFile(folder + "notes.txt", "other\r\n");
    const std::string target = base + "backup";
    std::filesystem::create_directories(target);
    WriteFile(target + "/111.kpx", "old");
    WriteFile(target + "/222.kpx", "old");
    auto window = Open();
    dialogs.Answer(target);  // without the trailing slash
    // Answers are used up in the order of the questions. The one for 111.kpx has to come first,
    // although the window lists the newer 222.kpx above it. broken.KPX has no namesake in the
    // target and raises no question.
    bench.message_boxes.Answer(kIdNo);  // keep the old 111.kpx, replace 222.kpx
    bench.message_boxes.Answer(kIdYes);
    window->OnCopyAll();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].kind, FileDialogKind::kFolder);
    EXPECT_EQ(dialogs.Shown()[0].folder, folder);
    ASSERT_EQ(bench.message_boxes.Shown().size(), 2u);
    EXPECT_EQ(bench.message_boxes.Shown()[0].flags & 0xF, mb::kYesAllNoCancel);
    EXPECT_EQ(ReadFile(target + "/111.kpx"), "old");
    EXPECT_EQ(ReadFile(target + "/222.kpx"), ReadFile(folder + "222.kpx"));
    EXPECT_EQ(ReadFile(target + "/broken.KPX"), "not a clone file\r\n");
    EXPECT_FALSE(Exists(target + "/notes.txt"));
}

TEST_F(AutoSaveWindow, CopyAllDoesNothingForAnEmptyList) {
    // The folder does hold a kpx file, but it is not a valid clone and makes no entry. Whether
    // there is anything to copy is decided by the list, so the folder dialog never opens.
    WriteFile(folder + "broken.kpx", "not a clone file\r\n");
    auto window = Open();
    window->OnCopyAll();
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(AutoSaveWindow, ChangeFolderSortsNewestFirstAgain) {
    PutEntry("111", "2024/01/01 10:00:00");
    const std::string other = base + "other/";
    std::filesystem::create_directories(other);
    WriteFile(other + "a.kpx", CloneFile("777", "2024/01/01 10:00:00"));
    WriteFile(other + "b.kpx", CloneFile("888", "2024/06/01 10:00:00"));
    auto window = Open();
    // Moves the sorting away from newest first, so that the return to it after the folder change
    // can be seen.
    list->SortKey = datAutoSaveList::kSortRadioName;
    list->Ascending = 1;
    // Cancelling the folder dialog must leave the stored folder as it was.
    dialogs.Cancel();
    window->OnChangeFolder();
    EXPECT_EQ(bench.settings->AutoSaveFolder, folder);
    dialogs.Answer(base + "other");
    window->OnChangeFolder();
    // The dialog answered without a trailing slash, but the setting is stored with one, as paths
    // are joined straight onto it.
    EXPECT_EQ(bench.settings->AutoSaveFolder, other);
    EXPECT_EQ(list->SortKey, datAutoSaveList::kSortTimeStamp);
    EXPECT_EQ(list->Ascending, 0);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetEntryPath(0), other + "b.kpx");
    EXPECT_EQ(window->Sheet()->Grid()->RowCount(), 3);
}

TEST_F(AutoSaveWindow, FirstOpeningFitsTheSheetAndIsCentred) {
    PutEntry("111", "2024/01/01 10:00:00");
    auto window = Open();
    EXPECT_TRUE(window->FirstUse());
    int others = 0;
    for (int i : {0, 1, 2, 3, 5}) others += window->Button(i)->width();
    // The close button counts twice. With every button 100 pixels wide this would be 2 * 100 + 5 *
    // 100 + 95 = 795.
    EXPECT_EQ(window->MinWidth(), 2 * window->Button(4)->width() + others + 95);
    const QWidget* bottom = window->Button(4)->parentWidget();
    // The smallest height follows the bottom panel: a panel of 40 pixels would give 320.
    EXPECT_EQ(window->MinHeight(), 8 * bottom->height());
    EXPECT_EQ(window->Form()->minimumWidth(), window->MinWidth());
    // The close button 5 pixels inside the bottom panel's right edge; the others to its left.
    EXPECT_LT(window->Button(3)->x() + window->Button(3)->width(), window->Button(4)->x());
    EXPECT_LT(window->Button(5)->x() + window->Button(5)->width(), window->Button(0)->x());
    const QWidget* form = window->Form();
    const int fit_w = window->Sheet()->GetFitWidth();
    EXPECT_GE(form->width(), std::max(fit_w, window->MinWidth()));
    // Centred over the main form (as far as the work area lets it).
    const int form_centre = form->x() + form->width() / 2;
    const int main_centre = main_form.x() + main_form.width() / 2;
    // Halving whole numbers drops up to half a pixel on each side, so the centres need not agree
    // exactly.
    EXPECT_NEAR(form_centre, main_centre, 2);
}

// The first opening is never larger than its monitor's work area, whatever the list holds: a
// long list fills the work area's height and scrolls inside it with every button on the
// screen; a short list opens at the sheet's fit. The minimum size still wins where the work
// area is smaller (the buttons' row is about 800 pixels wide, so at 800x600 it is the width).
struct FirstOpeningCase {
    int screen_w, screen_h;
    // Given apart from the screen size because it may start below the top edge, as in the cases
    // where it runs from 30.
    WinRect work;
    int entries;
};

// GoogleTest finds this function by the type's namespace and prints the case readably in failure
// messages instead of as raw bytes.
void PrintTo(const FirstOpeningCase& c, std::ostream* out) {
    *out << c.screen_w << "x" << c.screen_h << " screen, " << c.entries << " entries";
}

class AutoSaveFirstOpening : public WindowTest, public ::testing::WithParamInterface<FirstOpeningCase> {};

TEST_P(AutoSaveFirstOpening, StaysInsideTheWorkArea) {
    const FirstOpeningCase& c = GetParam();
    // Names counted up from 1000 keep the files distinct; the shared time stamp does no harm, as
    // the order is not checked here.
    for (int i = 0; i < c.entries; ++i) PutEntry(std::to_string(1000 + i), "2024/01/01 10:00:00");
    // Replaces the fixture's monitor. This has to come before Open(), which places the form for
    // the first time.
    SetMonitorsForTest({{WinRect::FromSize(0, 0, c.screen_w, c.screen_h), c.work}});
    // The main form lies 20 pixels inside the work area on each side: a work area of 800 by 570
    // gives a form of 760 by 530.
    main_form.setGeometry(c.work.left + 20, c.work.top + 20, c.work.Width() - 40, c.work.Height() - 40);
    auto window = Open();
    ASSERT_TRUE(window->FirstUse());
    QWidget* form = window->Form();
    cuiGrid* grid = window->Sheet()->Grid();
    const int text_h = QFontMetrics(grid->font()).boundingRect(QStringLiteral("W")).height();
    const int bottom_h = window->Button(4)->parentWidget()->height();
    // The size wanted is the sheet's fit plus one text height of room, and for the height also the
    // bottom panel, but never less than the minimum.
    const int fit_w = std::max(window->Sheet()->GetFitWidth() + text_h, window->MinWidth());
    const int fit_h = std::max(window->Sheet()->GetFitHeight() + text_h + bottom_h, window->MinHeight());
    form->show();
    DrainDeferred();  // the fit once the form is framed
    const WinRect r = WindowRect(form);
    // WindowRect includes the window frame and the form's own size does not, so the difference is
    // what the frame adds. It can only be measured after the form has been shown.
    const int frame_w = r.Width() - form->width(), frame_h = r.Height() - form->height();
    // Each way: the minimum where even that does not fit, else the fit up to the work area.
    const bool width_fits = window->MinWidth() + frame_w <= c.work.Width();
    const bool height_fits = window->MinHeight() + frame_h <= c.work.Height();
    if (width_fits) {
        // For a work area 1280 wide, a fit of 900 with an 8 pixel frame would open at 908, and a
        // fit of 1400 would be cut to 1280, frame included.
        EXPECT_EQ(r.Width(), std::min(fit_w + frame_w, c.work.Width()));
        EXPECT_TRUE(r.left >= c.work.left && r.right <= c.work.right) << r.left << " " << r.Width();
    } else {
        EXPECT_EQ(form->width(), window->MinWidth());
    }
    if (!height_fits) {
        EXPECT_EQ(form->height(), window->MinHeight());
        // A form held at its minimum height is taller than the work area, so the checks on its
        // edges and buttons below cannot apply.
        return;
    }
    EXPECT_EQ(r.Height(), std::min(fit_h + frame_h, c.work.Height()));
    EXPECT_TRUE(r.top >= c.work.top && r.bottom <= c.work.bottom) << r.top << " " << r.Height();
    if (fit_h + frame_h > c.work.Height()) {
        // The rows that did not fit have to be reachable, so the grid must have something to
        // scroll.
        EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
    }
    for (int i = 0; i < 6; ++i) {
        const WinRect b = WindowRect(window->Button(i));
        EXPECT_TRUE(b.left >= c.work.left && b.top >= c.work.top && b.right <= c.work.right &&
                    b.bottom <= c.work.bottom)
            << "button " << i << " at " << b.left << "," << b.top;
    }
    window->OnCloseButton();
}

INSTANTIATE_TEST_SUITE_P(Screens, AutoSaveFirstOpening,
                         ::testing::Values(FirstOpeningCase{800, 600, WinRect::FromSize(0, 0, 800, 570), 200},
                                           FirstOpeningCase{1280, 1024, WinRect::FromSize(0, 30, 1280, 994), 200},
                                           FirstOpeningCase{1280, 1024, WinRect::FromSize(0, 30, 1280, 994), 1},
                                           FirstOpeningCase{500, 300, WinRect::FromSize(0, 0, 500, 300), 200}),
                         [](const ::testing::TestParamInfo<FirstOpeningCase>& info) {
                             // Test names may hold only letters and digits here and must be
                             // unique. The entry count tells the two 1280x1024 cases apart, as in
                             // Screen1280x1024With200Entries and Screen1280x1024With1Entries.
                             const FirstOpeningCase& c = info.param;
                             return "Screen" + std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h) + "With" +
                                    std::to_string(c.entries) + "Entries";
                         });

TEST_F(AutoSaveWindow, LaterOpeningsRestoreThePlacementButNeverMinimised) {
    PutEntry("111", "2024/01/01 10:00:00");
    // A stored record is what makes this a later opening. It has to be there before the window is
    // made; 50 and 1100 come back below as the left edge and the width.
    bench.settings->StoreFormPosition("GI_Sheet_AutoSaveList", 50, 60, 1100, 500, 1, 1, 0, 0, 1, 0);
    auto window = Open();
    EXPECT_FALSE(window->FirstUse());
    EXPECT_EQ(window->Form()->x(), 50);
    EXPECT_EQ(window->Form()->width(), 1100);
    EXPECT_FALSE(window->Form()->windowState() & Qt::WindowMinimized);
    const stFormPosition* record = bench.settings->FindFormPosition("GI_Sheet_AutoSaveList");
    ASSERT_NE(record, nullptr);
    // The record is marked open as long as the window exists, and the window state stored before
    // has been replaced by the normal one.
    EXPECT_EQ(record->Open, 1);
    EXPECT_EQ(record->WindowState, 0);
}

TEST_F(AutoSaveWindow, ModalRunEndsWithHelpPageRepaintAndWarningCheck) {
    PutEntry("111", "2024/01/01 10:00:00");
    PutEntry("222", "2024/03/01 10:00:00");
    QWidget help_pane;
    bench.View().HelpPane = &help_pane;
    bench.View().HelpPageName = "main.html";
    bench.View().HelpPageFound = 0;
    bool seen = false;
    // Acts once the window runs (the form is known as the auto-save list form).
    QTimer poll;
    // RunAutoSaveList does not return until the window closes, so the test can act on it only from
    // a timer that fires inside that modal loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!bench.View().AutoSaveListForm || !bench.View().AutoSaveListForm->isVisible()) return;
        // Stopped before anything else, so that the steps below run once even if they let events
        // through.
        poll.stop();
        QWidget* form = bench.View().AutoSaveListForm;
        seen = true;
        // Stands for the help page changing while the window is open; the page from before the run
        // must be back afterwards.
        bench.View().HelpPageName = "autosave.html";
        {
            SaveReadmePicture(*form, "autosave-list.png");
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text() == "Close") b->click();
        }
    });
    poll.start(5);
    // Should the window never show, the run still ends (and the test fails on `seen`).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(20000);
    // Cleared just before the run, so the single repaint expected below can only come from the run
    // itself.
    bench.events.Clear();
    RunAutoSaveList(&main_form, "PQ6110K", bench.Texts(), "GI_Sheet_AutoSaveList", nullptr);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(bench.View().AutoSaveListForm);
    EXPECT_EQ(bench.View().HelpPageName, "main.html");
    EXPECT_EQ(bench.View().HelpPageFound, 1);
    EXPECT_EQ(CodesOf({ev::RepaintAll}), std::vector<int>{ev::RepaintAll});
    EXPECT_EQ(tool_host.warning_checks, 1);
    const stFormPosition* record = bench.settings->FindFormPosition("GI_Sheet_AutoSaveList");
    ASSERT_NE(record, nullptr);
    // The same record that is marked open during the run is marked closed once it has ended.
    EXPECT_EQ(record->Open, 0);
}

// ---- The copy helper ----

using FileCopy = WindowTest;

TEST_F(FileCopy, AnswersOfTheOverwriteQuestion) {
    struct Case {
        std::vector<int> answers;
        std::vector<bool> replaced;  // of a, b, c
        int questions;
        bool cancelled;
    };
    // In the third case "a" is kept by No, and Yes to all given for "b" also covers "c", hence two
    // questions. In the fourth "a" is already replaced when the question for "b" is cancelled; it
    // stays replaced, and "c" is never asked about.
    const Case cases[] = {
        {{kIdYes, kIdYes, kIdYes}, {true, true, true}, 3, false},
        {{kIdYesToAll}, {true, true, true}, 1, false},
        {{kIdNo, kIdYesToAll}, {false, true, true}, 2, false},
        {{kIdYes, kIdCancel}, {true, false, false}, 2, true},
    };
    for (const Case& c : cases) {
        // A fresh set of boxes for each case, so the count of questions and any unused answers do
        // not carry over to the next.
        ScriptedMessageBoxes boxes;
        // The loop variable refers into the array, so the difference of the addresses is the
        // case's index and the folders are t0 to t3.
        const std::string target = base + "t" + std::to_string(&c - cases) + "/";
        std::filesystem::create_directories(target);
        std::vector<FileCopyJob> jobs;
        for (const char* name : {"a", "b", "c"}) {
            WriteFile(folder + name, std::string("new ") + name);
            WriteFile(target + name, "old");
            jobs.push_back({folder + name, target + name});
        }
        for (int a : c.answers) boxes.Answer(a);
        const FileCopyResult result = CopyFilesAsking(nullptr, jobs);
        EXPECT_EQ(static_cast<int>(boxes.Shown().size()), c.questions);
        EXPECT_EQ(result.cancelled, c.cancelled);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(ReadFile(jobs[i].target) != "old", c.replaced[i]) << jobs[i].target;
    }
}

TEST_F(FileCopy, SkipsAFileCopiedOntoItselfAndReportsFailuresByName) {
    ScriptedMessageBoxes boxes;
    WriteFile(folder + "same.kpx", "same");
    WriteFile(folder + "good.kpx", "good");
    const std::string target = base + "t/";
    std::filesystem::create_directories(target);
    // The two failing jobs stand before the last good one, which shows that a failure does not end
    // the run. The second fails because its target folder does not exist and is not created.
    const FileCopyResult result = CopyFilesAsking(
        nullptr, {{folder + "same.kpx", folder + "same.kpx"},
                  {folder + "missing.kpx", target + "missing.kpx"},
                  {folder + "good.kpx", base + "no folder/good.kpx"},
                  {folder + "good.kpx", target + "good.kpx"}});
    // Opening the target for writing would have emptied the source, as they are the same file, so
    // the job must be skipped before that.
    EXPECT_EQ(ReadFile(folder + "same.kpx"), "same");
    // The skipped file counts neither as copied nor as failed.
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.failed.size(), 2u);
    ASSERT_EQ(boxes.Shown().size(), 1u);  // one report, no question for the file on itself
    // The report gives bare file names, one to a line, in the order of the jobs.
    EXPECT_NE(boxes.Shown()[0].text.find("missing.kpx\ngood.kpx"), std::string::npos);
    EXPECT_EQ(ReadFile(target + "good.kpx"), "good");
}

TEST_F(FileCopy, ManyFilesShowProgressAndAllArrive) {
    std::vector<FileCopyJob> jobs;
    const std::string target = base + "many/";
    std::filesystem::create_directories(target);
    // Five files more than the threshold, so the copy runs the way meant for large numbers. The
    // target folder is empty, so no question is asked.
    for (int i = 0; i < kCopyProgressThreshold + 5; ++i) {
        const std::string name = std::to_string(i) + ".kpx";
        WriteFile(folder + name, name);
        jobs.push_back({folder + name, target + name});
    }
    const FileCopyResult result = CopyFilesAsking(&main_form, jobs);
    EXPECT_EQ(result.copied, kCopyProgressThreshold + 5);
    EXPECT_EQ(ReadFile(target + "3.kpx"), "3.kpx");
}

// ---- The language dialog and switch ----

using LanguageDialog = WindowTest;

TEST_F(LanguageDialog, OkWithoutAChangeSwitchesNothing) {
    bench.settings->Language = 0;
    // The call returns while the dialog is still open, and the main form is blocked by being
    // disabled. The test does not own the dialog and must not touch it after DrainDeferred().
    auto* dialog = OpenLanguageDialog(&main_form, "PQ6110K", bench.Texts(), "GI_Sheet_LanguageSel", nullptr);
    EXPECT_FALSE(main_form.isEnabled());
    EXPECT_EQ(bench.settings->ModalWindowCount(), 1);
    EXPECT_TRUE(dialog->Form()->isVisible());
    EXPECT_TRUE(dialog->Form()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dialog->Form()->testAttribute(Qt::WA_ShowWithoutActivating));
    dialog->OkButton()->click();
    DrainDeferred();
    // The language is still the one the dialog opened with, so OK has nothing to switch.
    EXPECT_TRUE(tool_host.steps.empty());
    EXPECT_TRUE(main_form.isEnabled());
    EXPECT_EQ(bench.settings->ModalWindowCount(), 0);
}

TEST_F(LanguageDialog, CancelPutsTheLanguageBack) {
    bench.settings->Language = 0;
    QWidget mch, adjust;
    bench.View().MchWindowForm = &mch;
    bench.View().AdjustWindowForm = &adjust;
    auto* dialog = OpenLanguageDialog(&main_form, "PQ6110K", bench.Texts(), "GI_Sheet_LanguageSel", nullptr);
    EXPECT_FALSE(mch.isEnabled());
    EXPECT_FALSE(adjust.isEnabled());
    bench.settings->Language = 1;  // as the language cell does when another row is chosen
    bench.events.Clear();
    dialog->CancelButton()->click();
    DrainDeferred();
    // The language cell writes straight into the settings, so Cancel has to restore the value from
    // before the dialog opened.
    EXPECT_EQ(bench.settings->Language, 0);
    EXPECT_TRUE(tool_host.steps.empty());
    EXPECT_TRUE(main_form.isEnabled());
    EXPECT_TRUE(mch.isEnabled());
    EXPECT_TRUE(adjust.isEnabled());
    EXPECT_EQ(bench.settings->ModalWindowCount(), 0);
    EXPECT_EQ(CodesOf({ev::RestoreMchZOrder}), std::vector<int>{ev::RestoreMchZOrder});
}

TEST_F(LanguageDialog, AnotherRowAndOkRunTheSwitchInOrder) {
    // Both passes expect the same steps from the tool host; only the rebuild event depends on
    // whether that window is open.
    for (bool mch_open : {false, true}) {
        tool_host.steps.clear();
        bench.events.Clear();
        bench.settings->Language = 0;
        QWidget mch;
        bench.View().MchWindowForm = mch_open ? &mch : nullptr;
        auto* dialog = OpenLanguageDialog(&main_form, "PQ6110K", bench.Texts(), "GI_Sheet_LanguageSel", nullptr);
        bench.settings->Language = 1;
        dialog->OkButton()->click();
        DrainDeferred();
        // The whole sequence is compared, so a step that is added, dropped or moved fails the
        // test.
        EXPECT_EQ(tool_host.steps, (std::vector<std::string>{"language 1", "cache", "menu", "tree", "caption",
                                                             "reopen", "close sheet"}));
        EXPECT_EQ(CodesOf({ev::RebuildMchSheet}).size(), mch_open ? 1u : 0u);
        EXPECT_EQ(bench.settings->Language, 1);
        EXPECT_TRUE(main_form.isEnabled());
        EXPECT_TRUE(mch.isEnabled());
        EXPECT_EQ(bench.settings->ModalWindowCount(), 0);
        // The form is a local of this pass and is about to be destroyed, so the view must not keep
        // its address.
        bench.View().MchWindowForm = nullptr;
    }
}

TEST_F(LanguageDialog, CloseBoxKeepsTheNewValueWithoutSwitching) {
    bench.settings->Language = 0;
    auto* dialog = OpenLanguageDialog(&main_form, "PQ6110K", bench.Texts(), "GI_Sheet_LanguageSel", nullptr);
    bench.settings->Language = 1;
    dialog->Form()->close();
    DrainDeferred();
    // The third way out of the dialog: OK switches and Cancel restores, but closing the form does
    // neither. The value stays at 1 while the windows are enabled again as usual.
    EXPECT_EQ(bench.settings->Language, 1);
    EXPECT_TRUE(tool_host.steps.empty());
    EXPECT_TRUE(main_form.isEnabled());
    EXPECT_EQ(bench.settings->ModalWindowCount(), 0);
}

// ---- The diagnostic windows ----

using DebugWindows = WindowTest;

TEST_F(DebugWindows, FreeWindowIsAtLeast100PixelsHigh) {
    // An owner 50 pixels high would make the window too small, so the lower limit of 100 applies;
    // an owner of 1000 gives 800.
    for (auto [owner_height, expected] : {std::pair{50, 100}, std::pair{1000, 800}}) {
        main_form.resize(900, owner_height);
        auto* window = new cuiDebugWin(&main_form);
        EXPECT_EQ(window->Form()->height(), expected);
        window->Form()->close();
        // The window goes away completely before the next pass creates another one.
        DrainDeferred();
    }
}

TEST_F(DebugWindows, FreeWindowAppendsOnlyWithoutASelection) {
    auto* window = new cuiDebugWin(&main_form);
    TheEvMan().SendText(ev::DebugText, "first");
    TheEvMan().SendText(ev::DebugText, "second");
    EXPECT_EQ(window->Memo()->toPlainText().toStdString(), "first\nsecond");
    // New text would disturb a selection being read or copied, so a line that arrives meanwhile is
    // left out of the memo.
    window->Memo()->selectAll();
    TheEvMan().SendText(ev::DebugText, "third");
    EXPECT_EQ(window->Memo()->toPlainText().toStdString(), "first\nsecond");
    window->Form()->close();
    DrainDeferred();
    // By now the memo is destroyed, so the window must have stopped listening when it closed, or
    // this text would go to a dead object.
    TheEvMan().SendText(ev::DebugText, "after");  // nobody listens any more
}

TEST_F(DebugWindows, DumpWindowMovesTheCursorToAnAddress) {
    auto* window = new cuiEeDebugWin(&main_form, "PQ6110K", bench.Texts());
    // The cursor is moved by an event and not by a call on the window, so this also checks that
    // the window began listening when it was created.
    TheEvMan().Send(ev::EepromDebugCursor, 0, 0x23);
    EXPECT_EQ(window->Grid()->Col(), 9);
    EXPECT_EQ(window->Grid()->Row(), 5);
    TheEvMan().Send(ev::RefreshEepromDebug);
    // Drops the events sent above, so only those caused by the two calls below are compared.
    bench.events.Clear();
    window->OnSetComp();
    window->OnRedraw();
    EXPECT_EQ(CodesOf({ev::TakeCompareCopy, ev::UpdateTree}),
              (std::vector<int>{ev::TakeCompareCopy, ev::UpdateTree}));
    window->Form()->close();
    DrainDeferred();
}

}  // namespace
