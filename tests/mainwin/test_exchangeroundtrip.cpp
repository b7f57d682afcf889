// The program's own exchange files read back: a new document's call list and custom-display
// texts, and call-list entries added on the call-list page, exported and imported again under
// each option word of the model-option dialog's typical choices, on both models.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cells/cellvocab.h"
#include "common/cmcGTex.h"
#include "image/callrefs.h"
#include "image/listops.h"
#include "platform/filedialog.h"
#include "sheets/cuiSheet.h"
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

// Runs `body` on a new document of each model under each option word (the second model's image
// differs only in its model byte: the default and the fullest word cover it).
void ForEachNewDocument(const std::function<void(MainRig&)>& body) {
    for (const int model : {0, 1}) {
        for (const OptionWord& w : kWords) {
            if (model == 1 && w.word != 0x040 && w.word != 0x7FF) continue;
            SCOPED_TRACE(testing::Message() << "model " << model << ", " << w.what);
            MainRig rig({}, {}, [&](indEnviron& s) {
                s.ModelType = model;
                s.ModelOptionFlags = static_cast<int32_t>(indMain::NormalisedOptionWord(w.word));
            });
            rig.MakeForm();
            body(rig);
        }
    }
}

using Rows = std::vector<std::vector<std::string>>;

// An import of the file just exported shows no message and appends every entry again with the
// same values (the entry number and position are those of its new place); the entries already
// there keep theirs. `exported`: the data rows of the first export.
void ExpectCallListReadsBack(MainRig& rig, ScriptedFileDialogs& dialogs, Rows& exported, size_t boxes_before = 0) {
    const std::string folder = rig.dir.path().toStdString() + "/";
    dialogs.Answer(folder + "a.tsv");
    ASSERT_EQ(ExportCallList(), 0);
    exported = DataRows(folder + "a.tsv");
    ASSERT_FALSE(exported.empty());
    dialogs.Answer(folder + "a.tsv");
    EXPECT_EQ(ImportCallList(), 0);
    for (size_t b = boxes_before; b < rig.boxes.Shown().size(); ++b) ADD_FAILURE() << rig.boxes.Shown()[b].text;
    dialogs.Answer(folder + "b.tsv");
    ASSERT_EQ(ExportCallList(), 0);
    const auto again = DataRows(folder + "b.tsv");
    const size_t n = exported.size();
    ASSERT_EQ(again.size(), 2 * n);
    for (size_t q = 0; q < 2 * n; ++q) {
        std::vector<std::string> want = exported[q % n];
        if (q >= n) {
            want[kEntryNumberColumn] = std::to_string(q + 1);
            want[kPositionColumn] = std::to_string(q);
        }
        EXPECT_EQ(again[q], want) << "position " << q;
    }
}

// A new document's call list reads back; the custom-display import of the file just exported
// changes nothing and only says that this model keeps no such texts.
TEST(ExchangeRoundTrip, ANewDocumentReadsBackItsOwnFiles) {
    ForEachNewDocument([](MainRig& rig) {
        indMain& main = rig.Main();
        ScriptedFileDialogs dialogs;
        const std::string folder = rig.dir.path().toStdString() + "/";
        Rows exported;
        ExpectCallListReadsBack(rig, dialogs, exported);

        const std::vector<uint8_t> before = Bytes(main.Document);
        const size_t shown = rig.boxes.Shown().size();
        dialogs.Answer(folder + "texts.LGP");
        ASSERT_EQ(ExportCustomDisplay(), 0);
        dialogs.Answer(folder + "texts.LGP");
        EXPECT_EQ(ImportCustomDisplay(), 0);
        EXPECT_TRUE(Bytes(main.Document) == before);
        ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);
        EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock("GI_Mess_CustDisp_NotKept"));
    });
}

// One edit on the call-list page as the technician makes it: the key on the cell of the entry,
// then, when the key opened the cell's editor, the text committed from it.
struct PageEdit {
    int cell;
    int key;
    const char* text;  // null: the key alone (a pick or a step)
};

// Runs the edit on the cell of entry `index` of the page on show.
void EditOnPage(MainRig& rig, const PageEdit& e, int index) {
    cuiSheet* sheet = rig.Main().CurrentSheet.get();
    ASSERT_NE(sheet, nullptr);
    int col = -1, row = -1;
    for (int r = 0; r < sheet->RowsBuilt() && col < 0; ++r)
        for (int c = 0; c < sheet->ColsBuilt() && col < 0; ++c)
            if (sheet->GetCellAt(c, r).CellId == e.cell && sheet->GetCellAt(c, r).Index == index) {
                col = c;
                row = r;
            }
    ASSERT_GE(col, 0) << cells::CellIdName(e.cell) << " " << index;
    // The technician's click puts the cursor on the cell; the key goes to it.
    sheet->PlaceCursor(col, row);
    sheet->SendKey(col, row, e.key, 0, nullptr);
    if (e.text != nullptr && sheet->Editor() != nullptr && sheet->Editor()->isVisible()) {
        sheet->Editor()->setPlainText(QString::fromUtf8(e.text));
        sheet->EndInPlaceEdit();
    }
    sheet->HideEditor(false);
    rig.Deliver();
}

// Entries that the technician adds on the call-list page, each by the first edit on the row
// after the last entry (through every cell that adds an entry there), some then edited
// further: the program's own export of them reads back with no message and the same values.
// An added entry holds no ID and no code until one is given; switching one Off again puts the
// value of the default image's entry in its place.
TEST(ExchangeRoundTrip, EntriesAddedOnTheCallListPageReadBack) {
    constexpr size_t kConvId = 3, kSingleId = 4, kFreq1 = 6, kFirstBlank = 17, kSingleBlank = 18,
                     kTwoToneBlank = 20;
    // Positions of some of the entries added.
    constexpr size_t kDefaultEntries = 2;  // the entries of a new document
    constexpr size_t kByName = kDefaultEntries, kByConv = kDefaultEntries + 4, kSingleOff = kDefaultEntries + 5,
                     kTwoToneOff = kDefaultEntries + 8, kByNumber = kDefaultEntries + 13;
    const std::vector<std::vector<PageEdit>> added = {
        {{cells::CL_CallList_Name, 'A', nullptr}},  // the segment editor takes the key
        {{cells::CL_CallList_RingerType, kKeySpace, nullptr}},
        {{cells::CL_CallList_VibrationType, kKeySpace, nullptr}},
        {{cells::CL_CallList_NXDN_Id_Type, kKeySpace, nullptr}},
        {{cells::CL_CallList_NXDN_Id_Conv, '5', "5"}},
        {{cells::CL_CallList_NXDN_Id_Single, '7', "7"}, {cells::CL_CallList_NXDN_Id_Single, 'o', "off"}},
        {{cells::CL_CallList_NXDN_Id_Multi, '2', "2-9"}},
        {{cells::CL_CallList_Mdc_Id, '1', "1a"}},
        {{cells::CL_CallList_2T_Freq1, '5', "500.0"}, {cells::CL_CallList_2T_Freq1, 'o', "off"}},
        {{cells::CL_CallList_2T_Freq1, '6', "600.0"}},
        {{cells::CL_CallList_5T_Code, '1', "12345"}},
        {{cells::CL_CallList_10T_Code, '1', "1234567890"}},
        {{cells::CL_CallList_Sel, kKeySpace, nullptr}},
        {{cells::CL_CallList_Index, '9', "9"}},
    };
    ForEachNewDocument([&](MainRig& rig) {
        rig.Show();
        rig.form->resize(2400, 700);  // every column of the page in view
        rig.Settle();
        rig.Select(rig.Main().Tree->FindNodeByName("GI_Sheet_CallList"));
        for (const std::vector<PageEdit>& edits : added) {
            const int index = ImageCallListCount(rig.Main().Document);
            for (const PageEdit& e : edits) EditOnPage(rig, e, index);
            ASSERT_EQ(ImageCallListCount(rig.Main().Document), index + 1) << cells::CellIdName(edits[0].cell);
        }
        for (const auto& box : rig.boxes.Shown()) ADD_FAILURE() << box.text;
        ScriptedFileDialogs dialogs;
        Rows exported;
        ExpectCallListReadsBack(rig, dialogs, exported);
        ASSERT_EQ(exported.size(), added.size() + kDefaultEntries);
        for (size_t k = kFirstBlank; k < kFirstBlank + 5; ++k) EXPECT_EQ(exported[kByName][k], "1") << k;
        EXPECT_EQ(exported[kByConv][kConvId], "5");
        EXPECT_EQ(exported[kByConv][kFirstBlank], "0");
        EXPECT_EQ(exported[kByNumber][kEntryNumberColumn], "9");
        const std::vector<std::string>& first = exported[0];  // the default image's entry
        EXPECT_EQ(exported[kSingleOff][kSingleId], first[kSingleId]);
        EXPECT_EQ(exported[kSingleOff][kSingleBlank], "1");
        EXPECT_EQ(exported[kTwoToneOff][kFreq1], first[kFreq1]);
        EXPECT_EQ(exported[kTwoToneOff][kTwoToneBlank], "1");
    });
}

// Rows of the call list cleared by the row command (those the template's list holds and those
// past it) start again as added entries do: the export of them reads back.
TEST(ExchangeRoundTrip, ClearedCallListRowsReadBack) {
    ForEachNewDocument([&](MainRig& rig) {
        rig.Show();
        rig.form->resize(2400, 700);
        rig.Settle();
        rig.Select(rig.Main().Tree->FindNodeByName("GI_Sheet_CallList"));
        for (const char* id : {"5", "6"}) {
            const int index = ImageCallListCount(rig.Main().Document);
            EditOnPage(rig, {cells::CL_CallList_NXDN_Id_Conv, id[0], id}, index);
            ASSERT_EQ(ImageCallListCount(rig.Main().Document), index + 1);
        }
        const int count = ImageCallListCount(rig.Main().Document);
        RowCommandState st;
        st.command = kRowClear;
        st.selectionFlags = kSelRows;
        st.selFirst = 0;
        st.selLast = count - 1;
        rig.boxes.Answer(kIdOk);
        datCh record(&rig.Main().Document);
        record.Decode(kKindCallList, count - 1);
        RunRowCommand(st, record, 0, count - 1, 0);
        rig.Deliver();
        ASSERT_EQ(rig.boxes.Shown().size(), 1u);  // the clear question
        EXPECT_EQ(ImageCallListCount(rig.Main().Document), count);
        ScriptedFileDialogs dialogs;
        Rows exported;
        const size_t asked = rig.boxes.Shown().size();
        ExpectCallListReadsBack(rig, dialogs, exported, asked);
        ASSERT_EQ(exported.size(), static_cast<size_t>(count));
        EXPECT_EQ(exported.back()[3], exported[0][3]);  // the typed ID is gone with the rest
    });
}

}  // namespace
