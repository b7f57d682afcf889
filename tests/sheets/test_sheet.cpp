// The sheet engine headless: reading descriptions, building the grid, remembered widths.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <fstream>
#include <numeric>

#include "common/fatal.h"
#include "common/measuretext.h"
#include "common/qtfontcolor.h"
#include "image/imageops.h"
#include "platform/panel.h"
#include "tests/support/sheetbench.h"
#include "tests/support/shippedtexts.h"

namespace {

// Gathers, for each grid row, the index of the description line it came from. Directive lines make
// no row but still use up an index, and a looped line turns up once per pass, so the resulting
// list shows both what was skipped and what was repeated.
std::vector<int> RowLines(const cuiSheet& sheet) {
    std::vector<int> lines;
    for (int r = 0; r < sheet.Grid()->RowCount(); ++r) lines.push_back(sheet.RowAttrs()[r].line);
    return lines;
}

}  // namespace

TEST(SheetStyle, Items) {
    SheetBench bench;
    struct Case {
        const char* item;
        std::function<bool(cuiSheet&)> check;
    };
    // Keywords and values match exactly: "line" in lower case leaves the mode at 0, and NoPrintX
    // does not count as NoPrint. Numbers are read leniently, so " 3x" gives 3. A title is all that
    // follows the first '=', later ones included, and an unknown colour name falls back to
    // clGrayText.
    const Case cases[] = {
        {"MultiSelect=Cell", [](cuiSheet& s) { return s.MultiSelectMode() == 1; }},
        {"MultiSelect=Line", [](cuiSheet& s) { return s.MultiSelectMode() == 2; }},
        {"MultiSelect=line", [](cuiSheet& s) { return s.MultiSelectMode() == 0; }},
        {"MultiSelect", [](cuiSheet& s) { return s.MultiSelectMode() == 0; }},
        {"NoPrint", [](cuiSheet& s) { return !s.IsPrintable() && !s.CanPrint(); }},
        {"NoPrintX", [](cuiSheet& s) { return s.IsPrintable(); }},
        {"FixedCols=2", [](cuiSheet& s) { return s.FixedColsStyle() == 2; }},
        {"FixedRows= 3x", [](cuiSheet& s) { return s.FixedRowsStyle() == 3; }},
        {"PrintFontRatio=150", [](cuiSheet& s) { return s.PrintFontRatio() == 150; }},
        {"TitleString=", [](cuiSheet& s) { return s.GetTitle().empty(); }},
        {"TitleString=Head=line", [](cuiSheet& s) { return s.GetTitle() == "Head=line"; }},
        {"TitleColor=NoSuchColour", [](cuiSheet& s) { return s.TitleColor() == clGrayText; }},
        {"TitleColor=clRed", [](cuiSheet& s) { return s.TitleColor() == clRed; }},
        {"ColSizing", [](cuiSheet& s) { return (s.Flags() & cuiSheet::kColSizing) != 0; }},
        {"ColorSelectLine", [](cuiSheet& s) { return (s.Flags() & cuiSheet::kColorSelectLine) != 0; }},
        {"Unknown=1", [](cuiSheet& s) { return s.Flags() == 0 && s.MultiSelectMode() == 0; }},
    };
    for (const Case& c : cases) {
        // A new sheet for each case keeps one item's effect out of the next. The sheet is not
        // shown, so its key needs no description in the table.
        cuiSheet sheet(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_X", nullptr);
        sheet.ApplyStyleItem(c.item);
        EXPECT_TRUE(c.check(sheet)) << c.item;
    }
}

TEST(SheetReading, LoopsSkipsAndConditions) {
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        std::vector<int> lines;
    };
    const std::vector<Case> cases = {
        {"loop of three", {":(LoopFrom 3)", "A{S}", "B{S}", ":(End)"}, {1, 2, 1, 2, 1, 2}},
        {"LoopTo ends too", {":(LoopFrom 2)", "A{S}", ":(LoopTo)", "C"}, {1, 1, 3}},
        {"count 0 keeps the body", {":(LoopFrom 0)", "A{S}", "B{S}", ":(End)"}, {1, 2}},
        {"count -5 keeps the body", {":(LoopFrom -5)", "A{S}", "B{S}", ":(End)"}, {1, 2}},
        {"no number, no loop", {":(LoopFrom)", "A{S}", "B{S}", ":(End)"}, {1, 2}},
        {"named loop (the call list's two entries) before a loop",
         {":(LoopFrom CallList)", "A{S}", ":(End)", ":(LoopFrom 2)", "B{S}", ":(End)"},
         {1, 1, 4, 4}},
        {"skip covers directive lines", {":(Only_FlagA 2)", ":(LoopFrom 3)", "A{S}", "B{S}"}, {3}},
        {"condition without number", {":(Only_FlagA)", "A{S}"}, {1}},
        {"Never", {":(Never 1)", "A{S}", "B{S}"}, {2}},
        {"HH_RSEL under HH", {":(Only_HH_RSEL 1)", "A{S}", "B{S}"}, {2}},
        {"last flag drops the row", {"A{S}|B{(FlagA=1)}", "C{(FlagA=1)}|D{S}", "E"}, {1, 2}},
        {"SelectOFF rows", {"A{S}", ":(SelectOFF)", "B{S}", ":(SelectON)", "C{S}"}, {0, 2, 4}},
        {"empty line is a row", {"A{S}", "", "B"}, {0, 1, 2}},
        {"stops at the first #", {"A{S}", "#Next", "B"}, {0}},
    };
    for (const Case& c : cases) {
        SheetBench bench({Sheet("GI_Sheet_Read", c.cells)});
        bench.document.view_type = 3;
        auto sheet = bench.Open("GI_Sheet_Read");
        EXPECT_EQ(RowLines(*sheet), c.lines) << c.name;
    }
}

// The widest row sets the column count, here the three cells of the B row. Rows read between
// SelectOFF and SelectON lose their select flags, and their cells may not join a multiple
// selection.
TEST(SheetReading, SelectFlagsAndColumnCount) {
    SheetBench bench({Sheet("GI_Sheet_Read", {"A{S}", ":(SelectOFF)", "B{S}|x|y", ":(SelectON)", "C{S}"},
                            "(MultiSelect=Line)")});
    auto sheet = bench.Open("GI_Sheet_Read");
    EXPECT_EQ(sheet->Grid()->ColCount(), 3);
    EXPECT_EQ(sheet->RowAttrs()[1].flags, 0u);
    EXPECT_TRUE(sheet->GetCellId(0, 0).MayJoin());
    EXPECT_FALSE(sheet->GetCellId(0, 1).MayJoin());
    // The C row has a single cell in its description, yet the cell in its third column may join
    // too, since the permission follows the row.
    EXPECT_TRUE(sheet->GetCellId(2, 2).MayJoin());
}

// The loop count comes from the document. With two profiles of kind 53, the ConvN loop gives 3
// rows, one more than the profiles, and the Conv loop gives exactly 2. Four call list entries with
// a two-line body give 8 rows.
TEST(SheetReading, NamedLoopsCountTheDocument) {
    SheetBench bench({Sheet("GI_Sheet_ConvN", {":(LoopFrom DigiPro_ConvN)", "A{S}", ":(End)"}),
                      Sheet("GI_Sheet_Conv", {":(LoopFrom DigiPro_Conv)", "A{S}", ":(End)"}),
                      Sheet("GI_Sheet_Calls", {":(LoopFrom CallList)", "A{S}", "B", ":(End)"})});
    SetProfileCount(2, 53);
    SetListCount(4, 3);
    EXPECT_EQ(bench.Open("GI_Sheet_ConvN")->Grid()->RowCount(), 3);
    EXPECT_EQ(bench.Open("GI_Sheet_Conv")->Grid()->RowCount(), 2);
    EXPECT_EQ(bench.Open("GI_Sheet_Calls")->Grid()->RowCount(), 8);
}

TEST(SheetReading, NoRowIsADefect) {
    // Four ways to end up with no row: no lines, a skip reaching past the last line, a lone row
    // dropped by its last cell's flag, and nothing but a directive.
    for (const std::vector<std::string>& cells : std::vector<std::vector<std::string>>{
             {}, {":(Never 5)", "A{S}"}, {"A{(FlagA=1)}"}, {":(SelectON)"}}) {
        SheetBench bench({Sheet("GI_Sheet_Empty", cells)});
        try {
            bench.Open("GI_Sheet_Empty");
            // Reached when Open returns normally, so a sheet without rows that builds quietly
            // fails the test.
            ADD_FAILURE() << "no defect";
        } catch (const FatalDefectError& e) {
            EXPECT_NE(std::string(e.what()).find("Illegal Cell assign"), std::string::npos);
        }
    }
}

TEST(SheetEngine, MeasuredSizes) {
    // The doubled backslash puts a backslash and an n into the description. The engine turns them
    // into a line break, so the expected height is measured on text with a real newline.
    const std::vector<std::string> cells = {"Wide caption{WS}|Tall\\ncaption{H}|plain", "x"};
    for (const char* key : {"GI_Sheet_Sizes", "GI_Sheet_TopPage"}) {
        SheetBench bench({Sheet(key, cells)});
        auto sheet = bench.Open(key);
        cuiGrid* grid = sheet->Grid();
        // Measuring with the cell's own font on the grid as paint device gives the same resolution
        // as the engine uses. Widths get 8 pixels of padding; heights get 4, or 2 for
        // GI_Sheet_TopPage.
        const QFontMetrics metrics(ToQFont(sheet->GetCellFont(sheet->GetCellAt(0, 0))), grid);
        int w = 0, h = 0;
        MeasureTextLines(metrics, "Wide caption", &w, &h);
        EXPECT_EQ(grid->ColWidth(0), w + 8) << key;
        MeasureTextLines(metrics, "Tall\ncaption", &w, &h);
        EXPECT_EQ(grid->RowHeight(0), h + (std::string(key) == "GI_Sheet_TopPage" ? 2 : 4)) << key;
        // Without W or H in any of its cells, a column or row stays at 1 pixel.
        EXPECT_EQ(grid->ColWidth(2), 1) << key;  // not measured
        EXPECT_EQ(grid->RowHeight(1), 1) << key;
    }
}

TEST(SheetEngine, MeasuredSizesForPrinting) {
    SheetBench bench({Sheet("GI_Sheet_Sizes", {"Wide caption{WS}|plain"})});
    QImage printer(10, 10, QImage::Format_RGB32);
    const int screen_dpi = bench.owner.logicalDpiY();
    // Gives the image six times the screen's resolution, converted from dots per inch to dots per
    // metre. At 96 dpi that is 576 / 0.0254, rounded to 22677. Padding and unmeasured sizes scale
    // along: 8 becomes 48 and 1 becomes 6.
    printer.setDotsPerMeterY(qRound(screen_dpi * 6 / 0.0254));
    printer.setDotsPerMeterX(qRound(screen_dpi * 6 / 0.0254));
    auto sheet = bench.Open("GI_Sheet_Sizes", [&](cuiSheet& s) { s.SetPrinter(&printer); });
    EXPECT_EQ(sheet->PrintScale(), 6.0);
    const QFontMetrics metrics(ToQFont(sheet->GetCellFont(sheet->GetCellAt(0, 0))), &printer);
    int w = 0, h = 0;
    MeasureTextLines(metrics, "Wide caption", &w, &h);
    EXPECT_EQ(sheet->Grid()->ColWidth(0), w + 48);
    EXPECT_EQ(sheet->Grid()->ColWidth(1), 6);
}

TEST(SheetEngine, ColumnsHiddenByTheVariant) {
    const std::string cells =
        "{S(%CT_Mch.CL_Msk_IdGroup_Text)}a|{S(%CT_Mch.CL_Zone_PwrSave)}b|{S(%CT_Mch.CL_Msk_Msg_Status_Horn)}c|"
        "{S(%CT_Mch.CL_Mdc_General_10key_Timeout)}d|{S(%CT_Mch.CL_Msk_Msg_Status_Rriority_forNoLCD)}e|f{S}";
    // One string per view type, naming the columns expected to have zero width. Column f has no
    // variant-dependent name and is in none of them.
    const char* hidden[] = {"ce", "cde", "acd", "be", "abd"};
    for (int v = 0; v < 5; ++v) {
        SheetBench bench({Sheet("GI_Sheet_Hidden", {cells})});
        bench.document.view_type = v;
        auto sheet = bench.Open("GI_Sheet_Hidden");
        std::string got;
        for (int c = 0; c < 6; ++c) {
            const bool gone = sheet->Grid()->ColWidth(c) == 0;
            if (gone) got.push_back(char('a' + c));
            // A hidden cell must lose its Selectable mark as well as its width.
            EXPECT_EQ(sheet->GetCellAt(c, 0).Selectable, !gone) << v << " col " << c;
        }
        EXPECT_EQ(got, hidden[v]) << "variant " << v;
    }
}

// Cell b carries no S, so once variant 2 hides a, nothing can be selected and the grid is
// disabled. Changing the variant on the same bench works because each Open builds a new sheet.
TEST(SheetEngine, OnlySelectableCellHiddenDisablesTheGrid) {
    SheetBench bench({Sheet("GI_Sheet_Hidden", {"{S(%CT_Mch.CL_Msk_IdGroup_Text)}a|b"})});
    bench.document.view_type = 2;
    EXPECT_FALSE(bench.Open("GI_Sheet_Hidden")->Grid()->isEnabled());
    bench.document.view_type = 0;
    EXPECT_TRUE(bench.Open("GI_Sheet_Hidden")->Grid()->isEnabled());
}

TEST(SheetEngine, StartPositions) {
    SheetBench bench({Sheet("GI_Sheet_Start", {"a{S}|b{S}", "{S(%CT_Mch.CL_Mch_FreqR[3])}c|d{S}", "e{S}|f{S}"})});
    // Opens a sheet for index 3 of CL_Mch_FreqR, which the description places at column 0, row 1.
    // A start cell inside the grid wins; one outside it, such as row 9 of 3 or -1, gives way to
    // the search for that cell. The start cell is set before Show, which picks the position.
    auto open = [&](int col, int row) {
        auto sheet = std::make_unique<cuiSheet>(&bench.owner, nullptr, cells::CellIdOfName("CL_Mch_FreqR"), 3,
                                                bench.Texts(), "GI_Sheet_Start", nullptr);
        sheet->SetCellHandler(bench.handler.Handler());
        sheet->SetStartCell(col, row, 0, 0);
        sheet->Show();
        return std::make_pair(sheet->Grid()->Col(), sheet->Grid()->Row());
    };
    EXPECT_EQ(open(1, 2), std::make_pair(1, 2));
    EXPECT_EQ(open(1, 9), std::make_pair(0, 1));  // past the end: the start-cell search
    EXPECT_EQ(open(-1, -1), std::make_pair(0, 1));
}

TEST(SheetEngine, OpenedEvents) {
    struct Case {
        const char* key;
        int code;
        intptr_t a;
    };
    const Case cases[] = {
        {"GI_Sheet_Sel_MenuCateList", 72, 0},
        {"GI_Sheet_CallList", 68, 0},
        {"GI_Sheet_Profile_Analog_MSK", 69, 63},
        {"GI_Sheet_Profile_Digital_Conv", 69, 53},
        {"GI_Sheet_Other", 0, 0},
    };
    for (const Case& c : cases) {
        SheetBench bench({Sheet(c.key, {"a{S}"})});
        // Drops whatever the bench recorded during its own setup, so the events counted below come
        // from opening the sheet.
        bench.events.Clear();
        auto sheet = bench.Open(c.key);
        int seen = 0;
        // Looks for all three codes, not just the expected one, so a wrong or additional event
        // also fails. Code 0 in the table means that none may be seen.
        for (int code : {68, 69, 72})
            for (const RecordedEvent& e : bench.events.EventsOf(code)) {
                EXPECT_EQ(code, c.code) << c.key;
                EXPECT_EQ(e.a, c.a) << c.key;
                ++seen;
            }
        EXPECT_EQ(seen, c.code ? 1 : 0) << c.key;
    }
}

// Sizes must be right without the owner ever being shown. After resizing the owner to the fit
// size, the grid's client area holds exactly its two columns and two rows, with the title panel
// already allowed for.
TEST(SheetEngine, FitSizesOfAHiddenOwner) {
    SheetBench bench({Sheet("GI_Sheet_Fit", {"Caption one{WHS}|Two{W}", "three{WH}|4"}, "(TitleString=Title)")});
    auto sheet = bench.Open("GI_Sheet_Fit");
    ASSERT_FALSE(bench.owner.isVisible());
    ASSERT_NE(sheet->TitlePanel(), nullptr);
    EXPECT_EQ(sheet->TitlePanel()->width(), bench.owner.width());
    ResizeControl(&bench.owner, sheet->GetFitWidth(), sheet->GetFitHeight());
    cuiGrid* grid = sheet->Grid();
    EXPECT_EQ(grid->ClientWidth(), grid->ColWidth(0) + grid->ColWidth(1));
    EXPECT_EQ(grid->ClientHeight(), grid->RowHeight(0) + grid->RowHeight(1));
}

// Every key of the program's table with all three entries builds, one test per picture
// variant (the whole table is long under the sanitizers).
class ShippedDescriptions : public ::testing::TestWithParam<int> {};

// Collects base names from lines such as "#GI_Sheet_Gps_Cells", which yields GI_Sheet_Gps, and
// keeps those whose _Style and _BasicCell entries also exist. Each one is then built and shown for
// the variant given as parameter.
TEST_P(ShippedDescriptions, BuildForTheVariant) {
    SheetBench bench;
    ScopedShippedTexts shipped;
    std::vector<std::string> keys;
    std::ifstream file(BinDir() + "/PQ6110KA.OVL");
    const std::string suffix = "_Cells";
    for (std::string line; std::getline(file, line);) {
        // getline leaves the carriage return of a CRLF line in place, which would defeat the
        // suffix comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skips lines too short to hold a name between '#' and the suffix. It also keeps the
        // unsigned subtraction in the next check from wrapping around.
        if (line.size() <= suffix.size() + 1 || line[0] != '#') continue;
        if (line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        const std::string base = line.substr(1, line.size() - 1 - suffix.size());
        if (shipped.Table().TryLookup(base + "_Style", 0) && shipped.Table().TryLookup(base + "_BasicCell", 0))
            keys.push_back(base);
    }
    // A file that cannot be opened yields no lines, and the loop below would then pass without
    // building anything.
    ASSERT_FALSE(keys.empty());
    const int v = GetParam();
    bench.document.view_type = v;
    for (const std::string& key : keys) {
        cuiSheet sheet(&bench.owner, nullptr, 0, 0, shipped.Table(), key, nullptr);
        sheet.SetCellHandler(bench.handler.Handler());
        EXPECT_NO_THROW(sheet.Show()) << key << " variant " << v;
    }
}

// The end of Range is excluded, so this runs view types 0 to 4.
INSTANTIATE_TEST_SUITE_P(SheetEngine, ShippedDescriptions, ::testing::Range(0, 5));
