// The shipped bank channel sheet drawn with the real channel cells (picture in build/tests).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QString>

#include "image/datCh.h"
#include "image/imageops.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "tests/support/sheetbench.h"
#include "tests/support/shippedtexts.h"

namespace {

TEST(ChannelSheet, ShippedBankSheetDrawsItsChannels) {
    SheetBench bench;
    ScopedShippedTexts shipped;
    bench.document.option_word = 0x7FF;
    bench.AddChannels(0, 4, [](datCh& r, int i) {
        r.RxFreq = 150'000'000 + 12'500 * i;
        r.TxFreq = r.RxFreq;
        r.SigType = i % 4;
        r.AnaSig = i % 3;
    });
    bench.OpenBankSheet(0);
    bench.owner.resize(1200, 220);
    cuiSheet sheet(&bench.owner, nullptr, 0, 0, shipped.Table(), "GI_Sheet_Mch_Lmr", nullptr);
    sheet.Show();
    bench.owner.show();
    ASSERT_NE(sheet.Grid(), nullptr);
    EXPECT_GE(sheet.Grid()->ColCount(), 60);
    const QImage picture = bench.owner.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(BinDir()) + "/../tests/channel-sheet.png");
}

}  // namespace
