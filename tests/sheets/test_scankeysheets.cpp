// The shipped sheets of the scan, channel-group, GPS, password, key, display and
// extended-function cells, built from the shipped text table and drawn through the real cell
// engine; pictures go beside the test program (build/tests/sheet_scan_*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "cells/cellengine.h"
#include "sheets/cuiGrid.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

namespace {

QString Out(const std::string& name) {
    return QDir(QString::fromStdString(BinDir())).filePath(QString::fromStdString("../tests/sheet_scan_" + name + ".png"));
}

struct Shown {
    const char* key;
    int rows;  // grid rows, the header row included
};

}  // namespace

TEST(ScanKeySheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    const Shown sheets[] = {
        {"GI_Sheet_ScanList", 18},  {"GI_Sheet_ScanCommon", 14},      {"GI_Sheet_VoteScan", 16},
        {"GI_Sheet_ChGrp", 18},     {"GI_Sheet_SigSelTbl", 17},       {"GI_Sheet_Gps", 8},
        {"GI_Sheet_Common_Security", 7}, {"GI_Sheet_KeyAssign", 18},  {"GI_Sheet_MdlImgWin", 16},
        {"GI_Sheet_KeyDisp", 20},   {"GI_Sheet_Extend", 20},          {"GI_Sheet_Sel_MenuCateList", 2},
        {"GI_Sheet_MenuOperation", 2},
    };
    SheetBench bench;
    cells::indActiveCell active;
    bench.handler.answer = [&](cmcCellCapsule& c, int notify) { return cells::ProcessCell(active, c, notify); };
    bench.owner.resize(900, 560);
    bench.owner.show();
    for (const Shown& s : sheets) {
        auto sheet = bench.Open(s.key);
        ASSERT_NE(sheet->Grid(), nullptr) << s.key;
        EXPECT_EQ(sheet->Grid()->RowCount(), s.rows) << s.key;
        QApplication::processEvents();
        const QImage picture = bench.owner.grab().toImage();
        EXPECT_TRUE(picture.save(Out(std::string(s.key).substr(9)))) << s.key;
        sheet.reset();
    }
}
