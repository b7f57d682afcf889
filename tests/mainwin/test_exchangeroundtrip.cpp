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

// ---- Through a saved file ----

// The option words of the round trip through a saved file: the typical choices (all on runs as
// 0x77F) and the 2-tone and 5-tone options beside the digital systems.
constexpr uint32_t kFileWords[] = {0x040, 0x043, 0x045, 0x049, 0x050, 0x460, 0x4A0, 0x767, 0x7A7, 0x77F};

// The fields of a call-list entry that the file carries, by the records that hold them (the
// entry number apart: an imported entry is numbered by its place).
void CopyMainColumns(datCh& to, const datCh& from) {
    to.Name = from.Name;
    to.RingerType = from.RingerType;
    to.NxdnIdType = from.NxdnIdType;
    to.NxdnIdConv = from.NxdnIdConv;
    to.NxdnIdSingle = from.NxdnIdSingle;
    to.MdcId = from.MdcId;
    to.Sel = from.Sel;
    to.NxdnConvOff = from.NxdnConvOff;
    to.NxdnSingleOff = from.NxdnSingleOff;
    to.MdcOff = from.MdcOff;
}
void CopyTwoToneColumns(datCh& to, const datCh& from) {
    to.TwoToneFreq1 = from.TwoToneFreq1;
    to.TwoToneFreq2 = from.TwoToneFreq2;
    to.TwoTonePeriod1 = from.TwoTonePeriod1;
    to.TwoTonePeriod2 = from.TwoTonePeriod2;
    to.TwoToneOff = from.TwoToneOff;
}
void CopyFiveToneColumns(datCh& to, const datCh& from) {
    to.TxCode = from.TxCode;
    to.InputDigit = from.InputDigit;
    to.Update = from.Update;
    to.AbcDec = from.AbcDec;
    to.AbcAud = from.AbcAud;
    to.FiveToneOff = from.FiveToneOff;
}

datCh Entry(MainRig& rig, int position) {
    datCh r(&rig.Main().Document);
    r.Decode(kKindCallList, position);
    return r;
}

bool SameFields(const datCh& a, const datCh& b) {
    return static_cast<const datChFields&>(a) == static_cast<const datChFields&>(b);
}

// Every field of a call-list entry that differs between two decodings, by name.
std::string Differences(const datCh& a, const datCh& b) {
    std::string text;
    auto check = [&](const char* name, bool same) {
        if (!same) text += std::string(" ") + name;
    };
#define PQ_FIELD(f) check(#f, a.f == b.f)
    PQ_FIELD(Name); PQ_FIELD(RingerType); PQ_FIELD(Sel); PQ_FIELD(MdcOff); PQ_FIELD(MskOff);
    PQ_FIELD(VibrationType); PQ_FIELD(ListNo); PQ_FIELD(PrevLink); PQ_FIELD(NextLink);
    PQ_FIELD(NxdnIdConv); PQ_FIELD(NxdnIdSingle); PQ_FIELD(NxdnIdMultiLo); PQ_FIELD(NxdnIdMultiHi);
    PQ_FIELD(NxdnIdType); PQ_FIELD(NxdnConvOff); PQ_FIELD(NxdnSingleOff); PQ_FIELD(NxdnMultiOff);
    PQ_FIELD(MdcId); PQ_FIELD(MdcStrip); PQ_FIELD(MskId); PQ_FIELD(MskIdHigh); PQ_FIELD(MskIdFlag);
    PQ_FIELD(TwoToneFreq1); PQ_FIELD(TwoToneFreq2); PQ_FIELD(TwoTonePeriod1); PQ_FIELD(TwoTonePeriod2);
    PQ_FIELD(TwoToneOff); PQ_FIELD(AbcDec); PQ_FIELD(AbcAud); PQ_FIELD(FiveToneOff); PQ_FIELD(TxCode);
    PQ_FIELD(InputDigit); PQ_FIELD(Update); PQ_FIELD(DigitSet);
#undef PQ_FIELD
    return text;
}

// Exports the call list of the document on show, imports the file again (no message), checks
// every appended entry, saves, opens the file again and checks them once more. An appended
// entry equals the entry it came from in every column of the file and, in every other field,
// the entry that the page's Insert gives its position (`TemplateCallListEntry`). The file keeps
// one tone family, the one of the model's option; opened again, the other family of every
// entry is a new entry's.
void ExpectReadsBackThroughAFile(MainRig& rig, const std::string& name) {
    SCOPED_TRACE(name);
    indMain& main = rig.Main();
    const std::string folder = rig.dir.path().toStdString() + "/";
    ScriptedFileDialogs dialogs;
    const int n = ImageCallListCount(main.Document);
    ASSERT_GE(n, 2);
    const size_t shown = rig.boxes.Shown().size();
    dialogs.Answer(folder + name + ".tsv");
    ASSERT_EQ(ExportCallList(), 0);
    dialogs.Answer(folder + name + ".tsv");
    EXPECT_EQ(ImportCallList(), 0);
    for (size_t b = shown; b < rig.boxes.Shown().size(); ++b) ADD_FAILURE() << rig.boxes.Shown()[b].text;
    ASSERT_EQ(ImageCallListCount(main.Document), 2 * n);

    const bool two_tone = main.Options.Opt2Tone;
    auto check = [&](const char* when, bool both_families) {
        SCOPED_TRACE(when);
        for (int q = n; q < 2 * n; ++q) {
            const datCh original = Entry(rig, q - n);
            const datCh templ = TemplateCallListEntry(main.DefaultImage(), q);
            datCh want = templ;
            CopyMainColumns(want, original);
            if (both_families || two_tone) CopyTwoToneColumns(want, original);
            if (both_families || !two_tone) CopyFiveToneColumns(want, original);
            const datCh copy = Entry(rig, q);
            EXPECT_TRUE(SameFields(copy, want)) << "position " << q << ":" << Differences(copy, want);
        }
        if (both_families) return;
        for (int q = 0; q < 2 * n; ++q) {
            const datCh templ = TemplateCallListEntry(main.DefaultImage(), q);
            datCh want = Entry(rig, q);
            if (two_tone)
                CopyFiveToneColumns(want, templ);
            else
                CopyTwoToneColumns(want, templ);
            EXPECT_TRUE(SameFields(Entry(rig, q), want)) << "position " << q << ":" << Differences(Entry(rig, q), want);
        }
    };
    check("imported", true);
    const std::string path = folder + name + ".kpd";
    ASSERT_EQ(main.SaveDocumentOp(path), 0);
    ASSERT_EQ(main.NewDocumentOp(), 1);
    ASSERT_EQ(main.OpenDocumentOp(path, false), 0);
    ASSERT_EQ(ImageCallListCount(main.Document), 2 * n);
    check("saved and opened again", false);
    for (size_t b = shown; b < rig.boxes.Shown().size(); ++b) ADD_FAILURE() << rig.boxes.Shown()[b].text;
}

// Every document the program makes reads back its own call-list file, also through a saved
// file: a new document, a document opened again after entries were added on the call-list
// page, and one that took a refused and a partial row from a file. Imported entries switch on
// no ID and no code that their file does not carry.
TEST(ExchangeRoundTrip, EveryDocumentReadsBackThroughASavedFile) {
    for (const uint32_t word : kFileWords) {
        SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << word);
        MainRig rig({}, {}, [&](indEnviron& s) {
            s.ModelOptionFlags = static_cast<int32_t>(indMain::NormalisedOptionWord(word));
        });
        rig.MakeForm();
        rig.Show();
        rig.form->resize(2400, 700);  // every column of the page in view
        rig.Settle();
        indMain& main = rig.Main();
        const std::string folder = rig.dir.path().toStdString() + "/";

        ExpectReadsBackThroughAFile(rig, "new");

        // Entries added on the call-list page, saved and opened again.
        ASSERT_EQ(main.NewDocumentOp(), 1);
        rig.Select(main.Tree->FindNodeByName("GI_Sheet_CallList"));
        const std::vector<PageEdit> added = {
            {cells::CL_CallList_Name, 'A', nullptr},
            {cells::CL_CallList_NXDN_Id_Conv, '5', "5"},
            {cells::CL_CallList_2T_Freq1, '6', "600.0"},
            {cells::CL_CallList_5T_Code, '1', "12345"},
        };
        for (const PageEdit& e : added) {
            const int index = ImageCallListCount(main.Document);
            EditOnPage(rig, e, index);
            ASSERT_EQ(ImageCallListCount(main.Document), index + 1) << cells::CellIdName(e.cell);
        }
        ASSERT_EQ(main.SaveDocumentOp(folder + "added.kpd"), 0);
        ASSERT_EQ(main.NewDocumentOp(), 1);
        ASSERT_EQ(main.OpenDocumentOp(folder + "added.kpd", false), 0);
        ExpectReadsBackThroughAFile(rig, "reopened");

        // A row with a refused 2-tone frequency and a row of name and frequencies only.
        ASSERT_EQ(main.NewDocumentOp(), 1);
        std::string file = LookupText(kCallListSectionKey, 0) + "\r\n";
        file += LookupText(kCallListSectionKey, 1) + "\t" + LookupText(kCallListSectionKey, 7) + "\t" +
                LookupText(kCallListSectionKey, 8) + "\r\n";
        file += "Refused\t2499\t15000\r\nPartial\t6000\t7000\r\n#\r\n";
        std::ofstream(folder + "rows.tsv", std::ios::binary) << file;
        ScriptedFileDialogs dialogs;
        dialogs.Answer(folder + "rows.tsv");
        const size_t shown = rig.boxes.Shown().size();
        EXPECT_EQ(ImportCallList(), 1);
        ASSERT_EQ(rig.boxes.Shown().size(), shown + 1);  // the refused frequency
        EXPECT_EQ(ImageCallListCount(main.Document), 4);
        ExpectReadsBackThroughAFile(rig, "refused");
    }
}

}  // namespace
