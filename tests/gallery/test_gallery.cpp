// The page gallery: the real main window, for each shipped initial image and each option word
// of the table, opens every node of the settings tree (the bank nodes too, the banks given
// channels), paints each page into a picture and checks what can be measured: rows at least
// as high as their text's line, shown texts inside their cells, the status bar's height, no
// defect exit. Each page's open and repaint times are written beside the pictures.
//
// The default run takes a fixed sample: each case opens every third page (the case's number
// chooses which third) and alternates the pane layouts, so the twelve cases together open
// every page of each image. PQ_SWEEP_ALL=1 (scripts/gallery) opens every page of every case
// with and without the memory-channel window and the panes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <fstream>

#include "common/fatal.h"
#include "tests/gallery/galleryrig.h"

namespace gallery {
namespace {

constexpr int kSampleStride = 3;

struct GalleryCase {
    int image;
    int word;
};

std::vector<GalleryCase> Cases() {
    std::vector<GalleryCase> cases;
    for (int i = 0; i < static_cast<int>(std::size(kInitialImages)); ++i)
        for (int w = 0; w < static_cast<int>(std::size(kOptionWords)); ++w) cases.push_back({i, w});
    return cases;
}

std::string CaseName(const GalleryCase& c) {
    return std::string(kInitialImages[c.image].name) + "_" + kOptionWords[c.word].name;
}

void PrintTo(const GalleryCase& c, std::ostream* out) { *out << CaseName(c); }

class Gallery : public ::testing::TestWithParam<GalleryCase> {};

TEST_P(Gallery, EveryPageOpensPaintsAndMeasures) {
    const GalleryCase c = GetParam();
    const int number = c.image * static_cast<int>(std::size(kOptionWords)) + c.word;
    const bool everything = RunEverything();
    std::vector<bool> layouts;
    if (everything) layouts = {false, true};
    else layouts = {number % 2 == 1};
    const std::string folder = OutputFolder();
    std::ofstream times(folder + "/times-" + CaseName(c) + ".csv", std::ios::trunc);
    times << "page,panes,open_ms,repaint_ms\n";
    std::vector<Finding> findings;
    int pages = 0, opened = 0;
    for (const bool panes : layouts) {
        GalleryRig rig(kInitialImages[c.image], kOptionWords[c.word].word, panes);
        rig.GiveBanksChannels(2);
        rig.TuneChannels();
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
                const std::string file = folder + "/" + CaseName(c) + (panes ? "-panes-" : "-") + FileNameOf(name) + ".png";
                EXPECT_TRUE(picture.save(QString::fromStdString(file), "PNG", 80)) << file;
                times << '"' << name << "\"," << (panes ? 1 : 0) << ',' << open_ms << ',' << repaint_ms << '\n';
                PageFindings measured = MeasurePage(name, *sheet, RunEveryRow());
                findings.insert(findings.end(), measured.findings.begin(), measured.findings.end());
                for (Finding& f : MeasureStatusBar(name, rig.Main())) findings.push_back(std::move(f));
            } catch (const FatalDefectError& e) {
                findings.push_back({"defect", name, "", std::string("painting: ") + e.what()});
                break;
            }
        }
    }
    std::cout << CaseName(c) << ": " << opened << " of " << pages << " pages opened and measured\n";
    EXPECT_GT(opened, 0);
    ReportFindings(findings);
}

INSTANTIATE_TEST_SUITE_P(Pages, Gallery, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GalleryCase>& info) { return CaseName(info.param); });

}  // namespace
}  // namespace gallery
