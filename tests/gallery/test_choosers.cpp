// The choosers of the real main window: on every page of both initial images (every option on,
// then the pages that only the 5-tone option shows), at the smallest and the largest font size
// of the View menu, Enter opens the chooser of one cell of each cell id (the first two rows
// that carry it, so the header row of a list does not hide its entries). Each chooser window,
// as last painted, shows all its rows and columns or a scroll bar for them, lies inside the
// work area, shows ink in the cells of every visible row that has a text, and each shown text
// lies inside its cell. The size of each chooser list is printed once per case.
//
// The same sweep on a document whose lists hold the fewest entries a technician can leave them
// with (no channel, so no zone; one call-list entry; one entry per profile list): no Enter ends
// the program, a chooser that opens is drawn as above, and Escape closes it with the cell's
// value kept.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "sheets/cuiFlector.h"
#include "tests/gallery/galleryrig.h"
#include "tests/support/desktopfaces.h"
#include "tests/support/drawnpixels.h"

namespace gallery {
namespace {

struct ChooserCase {
    int image;  // index into kInitialImages
    int size;   // font size, percent
};

std::string CaseName(const ChooserCase& c) {
    return std::string(kInitialImages[c.image].name) + "_" + std::to_string(c.size) + "pct";
}
void PrintTo(const ChooserCase& c, std::ostream* out) { *out << CaseName(c); }

std::vector<ChooserCase> Cases() {
    std::vector<ChooserCase> cases;
    for (int i = 0; i < static_cast<int>(std::size(kInitialImages)); ++i)
        for (int size : {80, 150}) cases.push_back({i, size});
    return cases;
}

std::string RectText(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

class ChooserChecker {
public:
    ChooserChecker(std::vector<Finding>& findings, const ChooserCase& c) : findings_(findings), case_(c) {}

    // Checks the open chooser of `cell` on `page`; its place only when the cell itself lies in
    // the work area (the rig's window may be wider than the screen).
    void Check(const std::string& page, const std::string& cell, TPopupForm* form, bool cell_in_work_area) {
        PopupChooser* chooser = PopupChooser::OfForm(form);
        cuiSheet* sheet = chooser ? chooser->Sheet() : nullptr;
        cuiGrid* grid = sheet ? sheet->Grid() : nullptr;
        if (!grid) return;  // a pop-up editor (bit fields, texts), no chooser
        ++checked;
        QCoreApplication::processEvents();
        const std::string list = sheet->Key() + (sheet->GetParam().empty() ? "" : "[" + sheet->GetParam() + "]");
        const std::string where = list + " " + std::to_string(form->width()) + "x" +
                                  std::to_string(form->height()) + " px at " + std::to_string(case_.size) + " %";
        int all_w = 0, all_h = 0;
        for (int c = 0; c < grid->ColCount(); ++c) all_w += std::max(grid->ColWidth(c), 0);
        for (int r = 0; r < grid->RowCount(); ++r) all_h += std::max(grid->RowHeight(r), 0);
        if (sizes_.emplace(list, form->size()).second)
            std::cout << CaseName(case_) << ": chooser " << list << " " << form->width() << "x" << form->height()
                      << " px, " << grid->RowCount() << " rows of " << all_h << " px, columns " << all_w
                      << " px (from " << page << " " << cell << ")\n";
        const QWidget* view = grid->viewport();
        if (all_w > view->width() && !grid->horizontalScrollBar()->isVisible())
            findings_.push_back({"chooser-width", page, cell,
                                 where + ": columns of " + std::to_string(all_w) + " px in " +
                                     std::to_string(view->width()) + " px, no scroll bar"});
        if (all_h > view->height() && !grid->verticalScrollBar()->isVisible())
            findings_.push_back({"chooser-height", page, cell,
                                 where + ": " + std::to_string(grid->RowCount()) + " rows of " +
                                     std::to_string(all_h) + " px in " + std::to_string(view->height()) +
                                     " px, no scroll bar"});
        const QRect work = form->screen() ? form->screen()->availableGeometry() : QRect();
        if (cell_in_work_area && !work.isEmpty() && !work.contains(form->frameGeometry()))
            findings_.push_back({"chooser-place", page, cell,
                                 where + ": " + RectText(form->frameGeometry()) + " outside the work area " +
                                     RectText(work)});
        // The texts inside their cells.
        for (const Finding& f : MeasurePage(page + " > " + list, *sheet, false).findings)
            findings_.push_back({"chooser " + f.check, f.page, cell, f.detail + " at " + std::to_string(case_.size) + " %"});
        // The window as painted: every row in view that has a text shows it.
        const QImage drawn = DrawnPixels(form, form->rect());
        const QPoint origin = view->mapTo(form, QPoint(0, 0));
        int rows_seen = 0;
        for (int r = 0; r < grid->RowCount(); ++r) {
            for (int c = 0; c < grid->ColCount(); ++c) {
                const WinRect rect = grid->CellRect(c, r);
                // A row cut off by the bottom of the view may show none of its text.
                if (rect.Width() < 3 || rect.Height() < 3 || rect.Height() < grid->RowHeight(r)) continue;
                const QRect in_view(rect.left + 1, rect.top + 1, rect.Width() - 2, rect.Height() - 2);
                if (!QRect(QPoint(0, 0), view->size()).contains(in_view)) continue;
                if (ShownText(*sheet, c, r).empty()) continue;
                ++rows_seen;
                if (InkOverGround(drawn, in_view.translated(origin)) == 0)
                    findings_.push_back({"chooser-blank", page, cell,
                                         where + ": row " + std::to_string(r) + " col " + std::to_string(c) +
                                             " shows \"" + ShownText(*sheet, c, r) + "\" but nothing is drawn in " +
                                             RectText(in_view) + " of the view " + RectText(view->rect())});
                break;
            }
        }
        if (rows_seen == 0)
            findings_.push_back({"chooser-blank", page, cell, where + ": no row with a text in view"});
    }

    int checked = 0;

private:
    std::vector<Finding>& findings_;
    ChooserCase case_;
    std::map<std::string, QSize> sizes_;
};

// Opens the page again when an edit left it; false when it cannot be opened.
bool OnPage(GalleryRig& rig, const std::string& page) {
    if (rig.Main().CurrentSheet && rig.Main().CurrentSheet->GetSpec() == page) return true;
    if (!rig.OpenPage(page)) return false;
    return rig.Main().CurrentSheet && rig.Main().CurrentSheet->GetSpec() == page && rig.Main().CurrentSheet->Grid();
}

// Presses Enter on the cells of the page and checks the choosers they open; with `escape`, each
// chooser is then closed by Escape, which must close it and leave the document as it was. False
// after a defect exit.
bool CheckPage(GalleryRig& rig, const std::string& page, ChooserChecker& checker, std::vector<Finding>& findings,
               bool escape = false) {
    if (!OnPage(rig, page)) return true;
    cuiSheet* sheet = rig.Main().CurrentSheet.get();
    cuiGrid* grid = sheet->Grid();
    std::map<int, int> tries;   // by cell id
    std::set<int> opened;       // cell ids whose chooser was checked
    constexpr int kTries = 2;
    const int rows = grid->RowCount(), cols = grid->ColCount();
    for (int r = grid->FixedRows(); r < rows; ++r)
        for (int c = grid->FixedCols(); c < cols; ++c) {
            if (!OnPage(rig, page)) return true;
            sheet = rig.Main().CurrentSheet.get();
            grid = sheet->Grid();
            if (r >= grid->RowCount() || c >= grid->ColCount()) continue;
            const cmcCellObj cell = sheet->GetCellAt(c, r);
            if (cell.CellId == cells::kNoCellId || cell.JoinLeft || opened.count(cell.CellId) ||
                tries[cell.CellId] >= kTries)
                continue;
            if (grid->ColWidth(c) < 1 || grid->RowHeight(r) < 1 || !Selectable(*grid, c, r)) continue;
            ++tries[cell.CellId];
            const std::string name = cells::GetCellIdName(cell.CellId) + " row " + std::to_string(r);
            const std::set<QWidget*> before = TopLevels();
            const cmcEeprom snapshot(rig.Main().Document);
            try {
                ModalCloser closer;
                sheet->SelectCell(c, r);
                const WinRect rect = grid->CellRect(c, r);
                const QRect on_screen(grid->viewport()->mapToGlobal(QPoint(rect.left, rect.top)),
                                      QSize(rect.Width(), rect.Height()));
                const QScreen* screen = grid->screen();
                const bool in_work_area = screen && screen->availableGeometry().contains(on_screen);
                sheet->SendKey(c, r, kKeyEnter, 0, nullptr);
                if (TPopupForm* chooser = OpenChooser()) {
                    opened.insert(cell.CellId);
                    checker.Check(page, name, chooser, in_work_area);
                    if (escape) {
                        // (The first key on a profile's row may put the profile in use.)
                        const cmcEeprom opened_on(rig.Main().Document);
                        PressKey(chooser, Qt::Key_Escape);
                        rig.Deliver();
                        if (OpenChooser())
                            findings.push_back({"chooser-escape", page, name, "Escape leaves the chooser open"});
                        else if (rig.Main().Document.Differs(opened_on))
                            findings.push_back({"chooser-escape", page, name, "Escape changes the document"});
                    }
                }
            } catch (const FatalDefectError& e) {
                findings.push_back({"defect", page, name, std::string("Enter: ") + e.what()});
                return false;
            }
            CloseLeftovers(rig, rig.Main().CurrentSheet.get() == sheet ? sheet : nullptr, before);
            rig.Main().Document.Assign(snapshot);
        }
    return true;
}

// Opens every chooser of every page once, in the documents `prepare` makes of the initial image
// under the option words that show all pages between them (all on, and 5-tone), and reports
// the findings; `escape` also closes each chooser by Escape and checks the document it leaves.
void SweepChoosers(const ChooserCase& c, const std::function<void(GalleryRig&)>& prepare, bool escape,
                   const std::string& label) {
    std::vector<Finding> findings;
    ChooserChecker checker(findings, c);
    std::set<std::string> seen;
    int pages = 0;
    const int all_on = 1, five_tone = 5;  // kOptionWords
    for (const int word : {all_on, five_tone}) {
        GalleryRig rig(kInitialImages[c.image], kOptionWords[word].word, false, c.size);
        ASSERT_EQ(rig.Settings().FontSizePercentage, c.size);
        prepare(rig);
        if (::testing::Test::HasFatalFailure()) return;
        std::cout << kOptionWords[word].name << ": profile lists of";
        for (int k = static_cast<int>(kKindDigiProfConv); k <= static_cast<int>(kKindAnaProfMsk); ++k)
            std::cout << " " << GetProfileCount(static_cast<ChKind>(k));
        std::cout << " entries\n";
        bool going_on = true;
        for (const std::string& page : rig.PageNames()) {
            if (!seen.insert(page).second) continue;
            ++pages;
            if (!(going_on = CheckPage(rig, page, checker, findings, escape))) break;
        }
        if (!going_on) break;
    }
    std::cout << CaseName(c) << label << ": " << pages << " pages, " << checker.checked << " choosers opened\n";
    EXPECT_GT(checker.checked, 0);
    ReportFindings(findings);
}

class Choosers : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(Choosers, EachOpensAtTheSizeOfItsList) {
    SweepChoosers(
        GetParam(),
        [](GalleryRig& rig) {
            rig.GiveBanksChannels(2);
            rig.TuneChannels();
            rig.GiveListsEntries(3);
        },
        false, "");
}

INSTANTIATE_TEST_SUITE_P(Pages, Choosers, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ChooserCase>& info) { return CaseName(info.param); });

// One case of the same under each default face of a common desktop.
class ChoosersUnderDefaultFace : public ::testing::TestWithParam<const char*> {};

TEST_P(ChoosersUnderDefaultFace, EachOpensAtTheSizeOfItsList) {
    EXPECT_TRUE(PassesUnderDefaultFace(GetParam(), "Pages/Choosers.EachOpensAtTheSizeOfItsList/Pmr_150pct"));
}

INSTANTIATE_TEST_SUITE_P(Faces, ChoosersUnderDefaultFace, ::testing::ValuesIn(kDesktopFaces),
                         DesktopFaceName());

class ChoosersOverFewestEntries : public ::testing::TestWithParam<int> {};

TEST_P(ChoosersOverFewestEntries, OpenAndCloseKeepingTheValue) {
    SweepChoosers(
        ChooserCase{GetParam(), 100},
        [](GalleryRig& rig) {
            rig.LeaveFewestEntries();
            int channels = 0;
            for (int bank = 0; bank < places::kBankCount; ++bank) channels += BankChannelCount(bank);
            ASSERT_EQ(channels, 0);
            ASSERT_EQ(GetListCount(kKindCallList), 1);
        },
        true, " fewest entries");
}

INSTANTIATE_TEST_SUITE_P(Pages, ChoosersOverFewestEntries, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kInitialImages[info.param].name);
                         });

}  // namespace
}  // namespace gallery
