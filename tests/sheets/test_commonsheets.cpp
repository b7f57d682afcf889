// The shipped sheets of the set-mode, common-function, tone and DTMF cells, built from the
// shipped text table and drawn through the real cell engine; pictures go beside the test
// program (build/tests/sheet_common_*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "cells/cellengine.h"
#include "sheets/cuiGrid.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

namespace {

QString Out(const std::string& name) {
    return QDir(QString::fromStdString(BinDir())).filePath(QString::fromStdString("../tests/sheet_common_" + name + ".png"));
}

struct Shown {
    const char* key;
    int rows;  // grid rows, the header row included
};

}  // namespace

TEST(CommonSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    const Shown sheets[] = {
        {"GI_Sheet_SetMode", 23},     {"GI_Sheet_Common_Port", 5},     {"GI_Sheet_Common_StunRevive", 11},
        {"GI_Sheet_Common_Timer", 12}, {"GI_Sheet_Common_Function", 36}, {"GI_Sheet_CTone", 41},
        {"GI_Sheet_UserTone", 11},    {"GI_Sheet_Common_Ctcss", 6},    {"GI_Sheet_DTMF", 9},
        {"GI_Sheet_DTMF_Decode", 11}, {"GI_Sheet_DTMF_Timer", 7},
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
