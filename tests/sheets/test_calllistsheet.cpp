// The shipped call-list sheet, built from the shipped text table and drawn through the real
// cell engine on a short list; the picture goes beside the test program
// (build/tests/sheet_calllist.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "cells/cellengine.h"
#include "sheets/cuiGrid.h"
#include "tests/cells/calllist_bench.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

TEST(CallListSheet, BuildsAndDrawsThroughTheEngine) {
    SheetBench bench;
    bench.document.SetOption(1, true);
    MakeCallList(bench.document.document, {{}, {.individual = true}, {.individual = true, .conv_off = true}});
    bench.EditRecord(kKindCallList, 1, [](datCh& r) {
        r.Name = {'B', 'A', 'S', 'E', ' ', ' ', ' ', ' '};
        r.NxdnIdConv = 1001;
        r.ListNo = 2;
    });
    cells::indActiveCell active;
    bench.handler.answer = [&](cmcCellCapsule& c, int notify) { return cells::ProcessCell(active, c, notify); };
    bench.owner.resize(1200, 400);
    bench.owner.show();
    auto sheet = bench.Open("GI_Sheet_CallList");
    ASSERT_NE(sheet->Grid(), nullptr);
    EXPECT_EQ(sheet->Grid()->RowCount(), 501);  // the header and one row per possible entry
    QApplication::processEvents();
    const QImage picture = bench.owner.grab().toImage();
    EXPECT_TRUE(picture.save(QDir(QString::fromStdString(BinDir())).filePath("../tests/sheet_calllist.png")));
}
