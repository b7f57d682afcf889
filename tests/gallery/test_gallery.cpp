// The page gallery: the real main window, for each shipped initial image, each option word of
// the table and each font size of the View menu, opens every node of the settings tree (the
// bank nodes too; the banks given tuned channels, the call list and the profile lists an
// entry), paints each page into a picture and checks what can be measured, on the screen and
// as printed: rows at least as high as their text's line, shown texts inside their cells,
// segment-font texts (names) as high as the capitals of the grid's text and inside their
// cells, the status bar's height, no defect exit. Each page's open and repaint times are
// written beside the pictures.
//
// The default run takes a fixed sample: each case opens every third page (the case's number
// chooses which third) at one font size (the sizes in turn) and alternates the pane layouts,
// so the twelve cases together open every page of each image and every third page at each
// font size; the cases without panes measure their pages as printed too. PQ_SWEEP_ALL=1 (scripts/gallery) opens every page of every case at every font
// size, with and without the memory-channel window and the panes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <fstream>
#include <map>

#include "common/fatal.h"
#include "tests/gallery/galleryrig.h"

namespace gallery {
namespace {

constexpr int kSampleStride = 3;

std::vector<ImageWordCase> Cases() {
    std::vector<ImageWordCase> cases;
    for (int i = 0; i < static_cast<int>(std::size(kInitialImages)); ++i)
        for (int w = 0; w < static_cast<int>(std::size(kOptionWords)); ++w) cases.push_back({i, w});
    return cases;
}

class Gallery : public ::testing::TestWithParam<ImageWordCase> {};

TEST_P(Gallery, EveryPageOpensPaintsAndMeasures) {
    const ImageWordCase c = GetParam();
    const int number = c.image * static_cast<int>(std::size(kOptionWords)) + c.word;
    const bool everything = RunEverything();
    std::vector<bool> layouts;
    if (everything) layouts = {false, true};
    else layouts = {number % 2 == 1};
    // The pages as printed: in the sample, the cases without panes (every page of each image).
    const bool print = everything || number % 2 == 0;
    const std::string folder = OutputFolder();
    std::ofstream times(folder + "/times-" + CaseName(c) + ".csv", std::ios::trunc);
    times << "page,panes,font_size,open_ms,repaint_ms\n";
    std::vector<Finding> findings;
    int pages = 0, opened = 0;
    // The font sizes are the View menu's, known once the first window stands.
    size_t size_runs = 1;
    for (size_t run = 0; run < size_runs; ++run) {
        for (const bool panes : layouts) {
            GalleryRig rig(kInitialImages[c.image], kOptionWords[c.word].word, panes);
            const std::vector<int> sizes = rig.FontSizesOffered();
            ASSERT_FALSE(sizes.empty());
            if (everything) size_runs = sizes.size();
            const int size = sizes[everything ? run : static_cast<size_t>(number) % sizes.size()];
            ASSERT_TRUE(rig.ChooseFontSize(size));
            ASSERT_EQ(rig.Settings().FontSizePercentage, size);
            const std::string at_size = "-" + std::to_string(size) + "pct";
            rig.GiveBanksChannels(2);
            rig.TuneChannels();
            rig.GiveListsEntries(1);
            const std::vector<std::string> names = rig.PageNames();
            ASSERT_FALSE(names.empty());
            for (size_t i = 0; i < names.size(); ++i) {
                if (!everything && (static_cast<int>(i) + number) % kSampleStride != 0) continue;
                const std::string& name = names[i];
                ++pages;
                QElapsedTimer clock;
                clock.start();
                try {
                    if (!rig.OpenPage(name)) {
                        findings.push_back({"gone", name, "", "the node went before it was opened"});
                        continue;
                    }
                } catch (const FatalDefectError& e) {
                    findings.push_back({"defect", name, "", std::string("opening: ") + e.what()});
                    break;  // the window's state after a defect exit is no measure of anything
                }
                const double open_ms = clock.nsecsElapsed() / 1e6;
                cuiSheet* sheet = rig.Main().CurrentSheet.get();
                if (!sheet || sheet->GetSpec() != name || !sheet->Grid()) {
                    findings.push_back({"not-opened", name, "", "the page's sheet is not on show"});
                    continue;
                }
                ++opened;
                try {
                    clock.restart();
                    sheet->Grid()->viewport()->repaint();
                    const double repaint_ms = clock.nsecsElapsed() / 1e6;
                    const QImage picture = rig.form->grab().toImage();
                    const std::string file = folder + "/" + CaseName(c) + at_size +
                                             (panes ? "-panes-" : "-") + FileNameOf(name) + ".png";
                    EXPECT_TRUE(picture.save(QString::fromStdString(file), "PNG", 80)) << file;
                    times << '"' << name << "\"," << (panes ? 1 : 0) << ',' << size << ',' << open_ms << ','
                          << repaint_ms << '\n';
                    std::vector<PageFindings> measured = {MeasurePage(name, *sheet, RunEveryRow())};
                    if (print) measured.push_back(MeasurePrintedPage(name, rig.Main(), RunEveryRow()));
                    for (const PageFindings& m : measured)
                        for (const Finding& f : m.findings)
                            findings.push_back(
                                {f.check, f.page, f.cell, f.detail + " at " + std::to_string(size) + " %"});
                    for (Finding& f : MeasureStatusBar(name, rig.Main())) findings.push_back(std::move(f));
                } catch (const FatalDefectError& e) {
                    findings.push_back({"defect", name, "", std::string("painting: ") + e.what()});
                    break;
                }
            }
        }
    }
    std::cout << CaseName(c) << ": " << opened << " of " << pages << " pages opened and measured\n";
    EXPECT_GT(opened, 0);
    ReportFindings(findings);
}

INSTANTIATE_TEST_SUITE_P(Pages, Gallery, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ImageWordCase>& info) { return CaseName(info.param); });

// The column widths of the page on show and of the memory-channel window's sheet.
struct ShownWidths {
    std::vector<int> page, mch_window;
    bool operator==(const ShownWidths&) const = default;
};

std::vector<int> ColumnWidths(const cuiGrid* grid) {
    std::vector<int> widths;
    for (int c = 0; grid && c < grid->ColCount(); ++c) widths.push_back(grid->ColWidth(c));
    return widths;
}

ShownWidths WidthsShown(GalleryRig& rig) {
    const indViewState& view = rig.Settings().View;
    const cuiGrid* mch = nullptr;
    for (const QWidget* w : {view.ChannelPane.data(), view.MchSheetControl.data(), view.MchWindowForm.data()})
        if (!mch && w) mch = w->findChild<cuiGrid*>();
    return {ColumnWidths(rig.Main().CurrentSheet ? rig.Main().CurrentSheet->Grid() : nullptr), ColumnWidths(mch)};
}

void PrintTo(const ShownWidths& w, std::ostream* out) {
    *out << "page " << ::testing::PrintToString(w.page) << ", memory-channel window "
         << ::testing::PrintToString(w.mch_window);
}

// View > Font size: the pages opened before at another size measure their columns again, as a
// window started at the new size measures them; none keeps the widths remembered at the old
// size, the memory-channel window's sheet neither.
TEST(FontSize, ChangeMeasuresTheColumnsAgain) {
    const std::vector<std::string> pages = {"[St_Bank]GI_Sheet_BankOp,Bank 0",
                                            "[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0"};
    const InitialImage& image = kInitialImages[0];
    const uint32_t word = kOptionWords[1].word;
    std::map<std::string, ShownWidths> started_at_100;
    {
        GalleryRig rig(image, word, true, 100);
        rig.GiveBanksChannels(2);
        rig.TuneChannels();
        for (const std::string& page : pages) {
            ASSERT_TRUE(rig.OpenPage(page)) << page;
            started_at_100[page] = WidthsShown(rig);
        }
    }
    GalleryRig rig(image, word, true);
    ASSERT_NE(rig.Settings().FontSizePercentage, 100);
    rig.GiveBanksChannels(2);
    rig.TuneChannels();
    for (const std::string& page : pages) ASSERT_TRUE(rig.OpenPage(page)) << page;
    ASSERT_FALSE(WidthsShown(rig).mch_window.empty()) << "the memory-channel window shows a sheet";
    ASSERT_TRUE(rig.ChooseFontSize(100));
    ASSERT_EQ(rig.SheetSpec(), pages.back());
    EXPECT_EQ(WidthsShown(rig), started_at_100[pages.back()]) << "the page on show, opened again at 100 %";
    for (const std::string& page : pages) {
        ASSERT_TRUE(rig.OpenPage(page)) << page;
        EXPECT_EQ(WidthsShown(rig), started_at_100[page]) << page;
    }
}

}  // namespace
}  // namespace gallery
