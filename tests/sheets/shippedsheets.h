// Builds shipped sheets from the shipped text table, draws them through the real cell engine
// and saves a picture of each beside the test program
// (build/tests/<prefix><key without "GI_Sheet_">.png).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <functional>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "sheets/cuiGrid.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

struct ShippedSheet {
    const char* key;
    int rows;  // grid rows, the header row included; 0: rows depend on the model options
};

// `prepare` (when given) readies the bench first, e.g. the maker mode or held values.
inline void DrawShippedSheets(const std::string& picture_prefix, const std::vector<ShippedSheet>& sheets,
                              const std::function<void(SheetBench&)>& prepare = {}) {
    SheetBench bench;
    if (prepare) prepare(bench);
    cells::indActiveCell active;
    bench.handler.answer = [&](cmcCellCapsule& c, int notify) { return cells::ProcessCell(active, c, notify); };
    bench.owner.resize(900, 560);
    bench.owner.show();
    const QDir out(QString::fromStdString(BinDir()));
    for (const ShippedSheet& s : sheets) {
        auto sheet = bench.Open(s.key);
        ASSERT_NE(sheet->Grid(), nullptr) << s.key;
        if (s.rows > 0) {
            EXPECT_EQ(sheet->Grid()->RowCount(), s.rows) << s.key;
        }
        QApplication::processEvents();
        const QImage picture = bench.owner.grab().toImage();
        const std::string name = "../tests/" + picture_prefix + std::string(s.key).substr(9) + ".png";
        EXPECT_TRUE(picture.save(out.filePath(QString::fromStdString(name)))) << s.key;
        sheet.reset();
    }
}
