// The shipped profile sheets, built from the shipped text table and drawn through the real
// cell engine; pictures go beside the test program (build/tests/sheet_profile_*.png).
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>

#include "cells/cellengine.h"
#include "common/cmcEeprom.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/imageops.h"
#include "sheets/cuiGrid.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

namespace {

QString Out(const std::string& name) {
    return QDir(QString::fromStdString(BinDir())).filePath(QString::fromStdString("../tests/sheet_profile_" + name + ".png"));
}

struct Shown {
    const char* key;
    ChKind kind;
    bool append_row;  // a row after the last profile
};

}  // namespace

TEST(ProfileSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    const Shown sheets[] = {
        {"GI_Sheet_Profile_Digital_Conv", kKindDigiProfConv, true},
        {"GI_Sheet_Profile_Digital_SST", kKindDigiProfSst, true},
        {"GI_Sheet_Profile_Digital_MST", kKindDigiProfMst, true},
        {"GI_Sheet_Profile_dPMR_Common", kKindDpmrProfCommon, true},
        {"GI_Sheet_Profile_Analog_Signaling", kKindAnaProfSignaling, false},
        {"GI_Sheet_Profile_Analog_Common", kKindAnaProfCommon, true},
        {"GI_Sheet_Profile_Analog_2Tone", kKindAnaProf2Tone, true},
        {"GI_Sheet_Profile_Analog_5Tone", kKindAnaProf5Tone, true},
        {"GI_Sheet_Profile_Analog_MSK", kKindAnaProfMsk, true},
    };
    SheetBench bench;
    cells::indActiveCell active;
    bench.handler.answer = [&](cmcCellCapsule& c, int notify) { return cells::ProcessCell(active, c, notify); };
    bench.owner.resize(900, 400);
    bench.owner.show();
    // Three profiles of each list in use (when a document is in place).
    if (cmcEeprom* doc = DocumentImageOrNull()) {
        for (const Shown& s : sheets) {
            if (s.kind == kKindDpmrProfCommon) continue;  // not held by this model
            SetProfileCount(3, s.kind);
            for (int i = 0; i < 3; ++i) {
                datCh r(doc);
                r.Decode(s.kind, i);
                r.ProfOn = 1;
                r.Store();
            }
        }
    }
    for (const Shown& s : sheets) {
        auto sheet = bench.Open(s.key);
        ASSERT_NE(sheet->Grid(), nullptr) << s.key;
        // The header row, one row a profile and the row that appends one (a loop shows its
        // row at least once).
        const int rows = std::max(1, GetProfileCount(s.kind) + (s.append_row ? 1 : 0));
        EXPECT_EQ(sheet->Grid()->RowCount(), 1 + rows) << s.key;
        EXPECT_GE(sheet->Grid()->ColCount(), 3) << s.key;
        QApplication::processEvents();
        const QImage picture = bench.owner.grab().toImage();
        EXPECT_TRUE(picture.save(Out(std::string(s.key).substr(17)))) << s.key;
        sheet.reset();
    }
}
