// The shipped sheets of the NXDN list and digital function cells, built from the shipped text
// table and drawn through the real cell engine; pictures go beside the test program
// (build/tests/sheet_digital_*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "cells/cellengine.h"
#include "sheets/cuiGrid.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

namespace {

QString Out(const std::string& name) {
    return QDir(QString::fromStdString(BinDir())).filePath(QString::fromStdString("../tests/sheet_digital_" + name + ".png"));
}

struct Shown {
    const char* key;
    int rows;  // grid rows, the header row included; 0: rows depend on the model options
};

}  // namespace

TEST(DigitalSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    const Shown sheets[] = {
        {"GI_Sheet_Digital_NacCh", 41},          {"GI_Sheet_Digital_Status", 101},
        {"GI_Sheet_Digital_RotaryStatus", 17},   {"GI_Sheet_Digital_SDM", 11},
        {"GI_Sheet_ScramEnc_High_Level_Encryption", 65},
        {"GI_Sheet_Digital_Status_Setting", 0},  {"GI_Sheet_Digital_SDM_Setting", 6},
        {"GI_Sheet_Digital_CallAlert", 11},      {"GI_Sheet_Digital_StunKill", 0},
        {"GI_Sheet_Digital_GPS", 0},
    };
    SheetBench bench;
    cells::indActiveCell active;
    bench.handler.answer = [&](cmcCellCapsule& c, int notify) { return cells::ProcessCell(active, c, notify); };
    bench.owner.resize(900, 560);
    bench.owner.show();
    for (const Shown& s : sheets) {
        auto sheet = bench.Open(s.key);
        ASSERT_NE(sheet->Grid(), nullptr) << s.key;
        if (s.rows > 0) {
            EXPECT_EQ(sheet->Grid()->RowCount(), s.rows) << s.key;
        }
        QApplication::processEvents();
        const QImage picture = bench.owner.grab().toImage();
        EXPECT_TRUE(picture.save(Out(std::string(s.key).substr(9)))) << s.key;
        sheet.reset();
    }
}
