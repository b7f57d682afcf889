// The values of the pages whose columns were too narrow for them fit their columns.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/measuretext.h"
#include "common/qtfontcolor.h"
#include "image/imageops.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiTree.h"
#include "tests/mainwin/mainrig.h"
#include "tests/support/desktopfaces.h"

namespace {

// Every value drawn in the scrolling rows, left-aligned after the 4-pixel margin, fits the
// cell's span.
TEST(PageWidths, ValuesFitTheirColumns) {
    // The tree leaves out pages whose option bits are clear, so the low eleven bits are all set
    // before the form is built; otherwise a page below might not be found.
    MainRig rig({}, {}, [](indEnviron& env) { env.ModelOptionFlags = 0x7FF; });
    rig.MakeForm();
    rig.Show();
    // Inserted channels give the bank page rows with values to measure.
    for (int i = 0; i < 3; ++i) TheEvMan().Send(ev::InsertChannel, 0, BankFirstChannel(0));
    for (const char* spec :
         {"[St_Bank]GI_Sheet_BankOp,Bank 0", "[St_Common]GI_Sheet_DTMF_Decode", "[St_Common]GI_Sheet_2Tone_Decode",
          "[St_Common]GI_Sheet_5Tone_Decode", "[St_Common]GI_Sheet_5Tone_Encode", "[St_Common]GI_Sheet_Gps",
          "[St_Common]GI_Sheet_Digital_Status", "[St_Common]GI_Sheet_Ltr_Operation"}) {
        QTreeWidgetItem* node = rig.Main().Tree->FindNodeByName(spec);
        ASSERT_NE(node, nullptr) << spec;
        rig.Select(node);
        cuiSheet* sheet = rig.Main().CurrentSheet.get();
        ASSERT_TRUE(sheet && sheet->Grid()) << spec;
        cuiGrid& g = *sheet->Grid();
        // Header rows are skipped and the scan stops before row 12, which bounds the work on long
        // pages.
        for (int r = g.FixedRows(); r < std::min(g.RowCount(), 12); ++r)
            for (int c = 0; c < g.ColCount(); ++c) {
                const cmcCellObj& cell = sheet->GetCellAt(c, r);
                // Hidden columns and empty cells have nothing to fit, and a joined cell is already
                // counted in the span of the cell to its left.
                if (g.ColWidth(c) <= 0 || cell.JoinLeft || cell.CellId == 0) continue;
                int span = g.ColWidth(c);
                // Widths of 40, 30 and 30 with the last two cells joined left give a span of 100.
                for (int k = c + 1; k < g.ColCount() && sheet->GetCellAt(k, r).JoinLeft; ++k) span += g.ColWidth(k);
                const std::string text = cells::EvalCellText(&cell, 0);
                int w = 0, h = 0;
                MeasureTextLines(QFontMetrics(ToQFont(sheet->GetCellFont(cell))), text, &w, &h);
                // The 4 is the left margin: a text 60 pixels wide needs a span of at least 64.
                EXPECT_LE(w + 4, span) << spec << " row " << r << " column " << c << " '" << text << "'";
            }
    }
}

// The same under each default face of a common desktop.
class PageWidthsUnderDefaultFace : public ::testing::TestWithParam<const char*> {};

TEST_P(PageWidthsUnderDefaultFace, ValuesFitTheirColumns) {
    // The test is named by a string, so renaming it above means changing this text too.
    EXPECT_TRUE(PassesUnderDefaultFace(GetParam(), "PageWidths.ValuesFitTheirColumns"));
}

INSTANTIATE_TEST_SUITE_P(Faces, PageWidthsUnderDefaultFace, ::testing::ValuesIn(kDesktopFaces),
                         DesktopFaceName());

}  // namespace
