// The program's own exchange files read back: a new document's call list and custom-display
// texts, exported and imported again under each option word of the model-option dialog's
// typical choices, on both models.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/cmcGTex.h"
#include "platform/filedialog.h"
#include "tests/mainwin/mainrig.h"
#include "tests/mainwin/optionwords.h"
#include "tools/calllistexchange.h"
#include "tools/customdisplayexchange.h"

namespace {

constexpr size_t kEntryNumberColumn = 16;
constexpr size_t kPositionColumn = 23;

// The data rows of an exported call-list file, split into fields.
std::vector<std::vector<std::string>> DataRows(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n < 2 || line == "#") continue;  // title and column names
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

std::vector<uint8_t> Bytes(const cmcEeprom& image) {
    return std::vector<uint8_t>(image.Bytes(), image.Bytes() + image.Size());
}

// An import of the file just exported shows no message and appends every entry again with the
// same values (the entry number and position are those of its new place); the entries already
// there keep theirs. The custom-display import of the file just exported changes nothing and
// only says that this model keeps no such texts.
TEST(ExchangeRoundTrip, ANewDocumentReadsBackItsOwnFiles) {
    for (const int model : {0, 1}) {
        for (const OptionWord& w : kWords) {
            if (model == 1 && w.word != 0x040 && w.word != 0x7FF) continue;
            SCOPED_TRACE(testing::Message() << "model " << model << ", " << w.what);
            MainRig rig({}, {}, [&](indEnviron& s) {
                s.ModelType = model;
                s.ModelOptionFlags = static_cast<int32_t>(indMain::NormalisedOptionWord(w.word));
            });
            rig.MakeForm();
            indMain& main = rig.Main();
            ScriptedFileDialogs dialogs;
            const std::string folder = rig.dir.path().toStdString() + "/";

            dialogs.Answer(folder + "a.tsv");
            ASSERT_EQ(ExportCallList(), 0);
            const auto exported = DataRows(folder + "a.tsv");
            ASSERT_FALSE(exported.empty());
            dialogs.Answer(folder + "a.tsv");
            EXPECT_EQ(ImportCallList(), 0);
            for (const auto& box : rig.boxes.Shown()) ADD_FAILURE() << box.text;
            dialogs.Answer(folder + "b.tsv");
            ASSERT_EQ(ExportCallList(), 0);
            const auto again = DataRows(folder + "b.tsv");
            const size_t n = exported.size();
            ASSERT_EQ(again.size(), 2 * n);
            for (size_t q = 0; q < 2 * n; ++q) {
                std::vector<std::string> want = exported[q % n];
                want[kEntryNumberColumn] = std::to_string(q + 1);
                want[kPositionColumn] = std::to_string(q);
                EXPECT_EQ(again[q], want) << "position " << q;
            }

            const std::vector<uint8_t> before = Bytes(main.Document);
            const size_t shown = rig.boxes.Shown().size();
            dialogs.Answer(folder + "texts.LGP");
            ASSERT_EQ(ExportCustomDisplay(), 0);
            dialogs.Answer(folder + "texts.LGP");
            EXPECT_EQ(ImportCustomDisplay(), 0);
            EXPECT_TRUE(Bytes(main.Document) == before);
            ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
            EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock("GI_Mess_CustDisp_NotKept"));
        }
    }
}

}  // namespace
