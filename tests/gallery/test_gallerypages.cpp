// The gallery's checks of the first start and of the top pages, through the real main window:
// - a new document is clean (no error and no warning in the warning check, no mark in the
//   settings tree) under every option word the first-start dialog can give: the dialog's
//   boxes and tone choice are set in every combination the user can reach from its first
//   showing, the word is stored as OK stores it, File > New starts the document (the default
//   run: every word on the first image, the words with every box ticked on the second);
// - the top pages ("Memory channels", "Settings", "Trunking", "Radio menu") show their page
//   tree on the screen: each line where the window last painted it, whole, with its picture
//   (tests/mainwin/toppages.h). The default run takes the default and the fullest option word
//   of each initial image; PQ_SWEEP_ALL every option word of the gallery.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <set>
#include <sstream>

#include "tests/gallery/galleryrig.h"
#include "tests/mainwin/toppages.h"
#include "tools/modeloptiondialog.h"

namespace gallery {
namespace {

// The first start's option word (the settings' default): 2-tone chosen, nothing else.
constexpr uint32_t kFirstStartWord = 0x040;
// The bits of the dialog's shown boxes: NXDN digital, conventional and single-site trunking,
// analog signalling, TOLQ, MDC and 2-tone/5-tone.
constexpr uint32_t kEveryShownBox = 0x727;

std::string Hex(uint32_t word) {
    std::ostringstream text;
    text << "0x" << std::hex << word;
    return text.str();
}

// Every option word the first-start dialog gives: from its first showing, each shown box
// ticked or not (a parent box follows its children) and either tone chosen.
std::vector<uint32_t> FirstStartWords(TForm2& dialog) {
    std::set<uint32_t> words;
    QCheckBox* const boxes[] = {dialog.CheckBox2, dialog.CheckBox3, dialog.CheckBox9, dialog.CheckBox10,
                                dialog.CheckBox11};
    for (unsigned ticked = 0; ticked < (1u << std::size(boxes)); ++ticked)
        for (QRadioButton* tone : {dialog.RadioButton1, dialog.RadioButton2}) {
            dialog.LoadOptionBoxes();
            // The tone is chosen while its box is ticked; the box is then set as wanted.
            dialog.CheckBox11->setChecked(true);
            tone->setChecked(true);
            for (size_t b = 0; b < std::size(boxes); ++b) boxes[b]->setChecked(((ticked >> b) & 1u) != 0);
            words.insert(dialog.WordOfBoxes());
        }
    return {words.begin(), words.end()};
}

TEST(FirstStart, ANewDocumentIsCleanUnderEveryOptionWordOfTheDialog) {
    std::vector<Finding> findings;
    for (const InitialImage& image : kInitialImages) {
        GalleryRig rig(image, kFirstStartWord, false);
        TForm2 dialog(rig.form.get());
        rig.Settings().ModelOptionFlags = kFirstStartWord;
        std::vector<uint32_t> words = FirstStartWords(dialog);
        ASSERT_GE(words.size(), 2u);
        // The second model's image differs from the first only in its model byte: the default
        // run gives it the words with every shown box ticked, the full run every word.
        if (&image != &kInitialImages[0] && !RunEverything())
            std::erase_if(words, [](uint32_t w) { return (w & kEveryShownBox) != kEveryShownBox; });
        for (const uint32_t word : words) {
            // The boxes as the user left them, their word stored as OK stores it (OK also
            // rebuilds the tree, which File > New does again), then File > New.
            rig.Settings().ModelOptionFlags = static_cast<int32_t>(word);
            dialog.LoadOptionBoxes();
            ASSERT_EQ(dialog.WordOfBoxes(), word);
            dialog.StoreOptionBoxes();
            rig.Main().NewDocumentOp();  // File > New
            const std::string page = std::string(image.name) + " " + Hex(word);
            int errors = 0, warnings = 0;
            for (QTreeWidgetItem* node : rig.Main().Tree->Nodes())
                if (cuiTree::OverlayOf(node) >= 0)
                    findings.push_back(
                        {"new-document", page, node->text(0).toStdString(),
                         cuiTree::OverlayOf(node) == 0 ? "marked in error" : "marked with a warning"});
            rig.Main().CheckWarnings(&errors, &warnings);
            if (errors + warnings > 0)
                findings.push_back(
                    {"new-document", page, "",
                     std::to_string(errors) + " errors, " + std::to_string(warnings) + " warnings"});
        }
        std::cout << image.name << ": " << words.size() << " option words of the first-start dialog\n";
    }
    ReportFindings(findings);
}

std::vector<ImageWordCase> TopPagesCases() {
    std::vector<ImageWordCase> cases;
    for (int i = 0; i < static_cast<int>(std::size(kInitialImages)); ++i)
        for (int w = 0; w < static_cast<int>(std::size(kOptionWords)); ++w) {
            const std::string name = kOptionWords[w].name;
            if (RunEverything() || name == "default" || name == "all_on") cases.push_back({i, w});
        }
    return cases;
}

class TopPages : public ::testing::TestWithParam<ImageWordCase> {};

TEST_P(TopPages, ShowTheirPageTreeOnTheScreen) {
    const ImageWordCase c = GetParam();
    GalleryRig rig(kInitialImages[c.image], kOptionWords[c.word].word, false);
    rig.GiveBanksChannels(1);
    // Every font size of the View menu in the full run; the sample takes one a case, in turn.
    const std::vector<int> offered = rig.FontSizesOffered();
    ASSERT_FALSE(offered.empty());
    const size_t number = static_cast<size_t>(c.image) * std::size(kOptionWords) + static_cast<size_t>(c.word);
    const std::vector<int> sizes = RunEverything() ? offered : std::vector<int>{offered[number % offered.size()]};
    std::vector<Finding> findings;
    for (const int size : sizes) {
        ASSERT_TRUE(rig.ChooseFontSize(size));
        const std::string at_size = std::to_string(size) + "pct";
        int pages = 0;
        for (const std::string& name : rig.PageNames()) {
            if (!IsTopPageKey(SplitSheetSpec(name).key) || !rig.OpenPage(name)) continue;
            ++pages;
            for (const std::string& fault : TopPageFaults(rig.Main()))
                findings.push_back({"top-page", name, "", fault + " at " + at_size});
            const std::string file =
                OutputFolder() + "/top-" + CaseName(c) + "-" + at_size + "-" + FileNameOf(name) + ".png";
            rig.form->grab().save(QString::fromStdString(file));
        }
        EXPECT_GE(pages, 3) << at_size;  // "Memory channels", "Settings", "Radio menu"; "Trunking" with its options
    }
    ReportFindings(findings);
}

INSTANTIATE_TEST_SUITE_P(Pages, TopPages, ::testing::ValuesIn(TopPagesCases()),
                         [](const ::testing::TestParamInfo<ImageWordCase>& info) {
                             return CaseName(info.param);
                         });

}  // namespace
}  // namespace gallery
