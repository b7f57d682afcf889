// The shipped chooser sheets filled by the real cell engine, as a user sees them: the pictures
// go beside the test program (build/tests/chooser-*.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/segchar.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "platform/panel.h"
#include "sheets/cuiGrid.h"
#include "sheets/iuiSh_Mch.h"
#include "tests/support/sheetbench.h"
#include "tests/support/testutil.h"

namespace {

// Opens shipped chooser sheets over prepared records, saves a picture of each and checks the size
// of the grid. A test fills the document first, then calls Picture, which builds the sheet, shows
// it and leaves it in the fixture for the checks that follow. Every cell is evaluated by the real
// engine through the handler set in the constructor.
class ChooserSheets : public ::testing::Test {
protected:
    ChooserSheets() {
        bench.handler.answer = [](cmcCellCapsule& c, int notify) {
            // A new active cell for each call, so no state passes from one cell to the next.
            cells::indActiveCell active;
            return cells::ProcessCell(active, c, notify);
        };
    }

    // Opens the sheet as a chooser of `opener` would, fits the window to it and saves it.
    // A row chooser's sheet is the memory-channel sheet on the block its letter names.
    QImage Picture(const std::string& key, const std::string& file, const cmcCellCapsule* origin = nullptr,
                   const std::string& letter = "") {
        bench.owner.resize(520, 160);
        bench.owner.show();
        if (letter.empty()) {
            sheet = bench.Open(key, {}, origin);
        } else {
            // The new sheet is built before the assignment frees the old one, so a test that takes
            // a second picture resets the sheet first.
            sheet = std::make_unique<iuiSh_Mch>(&bench.owner, origin, 0, 0, bench.Texts(), key, nullptr);
            sheet->SetCellHandler(bench.handler.Handler());
            // The letter has to be set before Show, which lays out the rows of the block it names.
            sheet->SetParam(letter);
            sheet->Show();
        }
        const QImage picture = bench.owner.grab().toImage();
        picture.save(QDir(QString::fromStdString(BinDir())).filePath(QString::fromStdString("../tests/" + file)));
        return picture;
    }

    cmcEeprom& Doc() { return bench.document.DocumentImage(); }

    SheetBench bench;
    // Declared after the bench, so it is destroyed first, while its owner window still exists.
    std::unique_ptr<cuiSheet> sheet;
};

TEST_F(ChooserSheets, CallListWithTwoToneCodes) {
    bench.document.SetOption(6, true);
    bench.document.SetOption(10, true);
    const int n = 3;
    // Each slot is a big-endian 16-bit record number. The first three point to records 0, 1 and 2;
    // the others hold 500, one past the last valid record, which marks them as unused.
    for (int i = 0; i < 500; ++i) imgbits::SetBE16(Doc(), places::kCallListSlots + 2 * i, i < n ? i : 500);
    imgbits::SetBE16(Doc(), places::kCallListCount, n);
    const char* names[] = {"DISPATCH", "CAR 12  ", "BASE    "};
    for (int i = 0; i < n; ++i)
        bench.EditRecord(kKindCallList, i, [&](datCh& r) {
            // Names are exactly eight characters, padded with spaces and stored without a
            // terminator.
            for (int k = 0; k < 8; ++k) r.Name[static_cast<size_t>(k)] = static_cast<uint8_t>(names[i][k]);
            r.TwoToneFreq1 = 10000 + 1000 * i;
            r.TwoToneFreq2 = 15000;
            // Only the third entry has its two-tone code off, so both states appear in the
            // picture.
            r.TwoToneOff = i == 2;
        });
    bench.host.segment_geometry = Segchar(bench.Texts()).Geometry();  // names in the segment font
    const QImage picture = Picture("GI_Sheet_Sel_CallList_2T_OFF", "chooser-calllist.png");
    EXPECT_EQ(sheet->Grid()->RowCount(), n + 1);
    EXPECT_EQ(sheet->Grid()->ColCount(), 4);
    EXPECT_FALSE(picture.isNull());
}

TEST_F(ChooserSheets, AnalogProfilesUnderATolqChannel) {
    // Empties the banks so that the channel added next is the only one.
    for (int bank = 0; bank < 8; ++bank) SetBankChannelCount(bank, 0);
    const int channel = bench.AddChannels(0, 1, [](datCh& r, int) { r.AnaSig = 3; });
    ImageSetProfileCount(Doc(), 3, kKindAnaProfSignaling);
    for (int i = 0; i < 3; ++i)
        bench.EditRecord(kKindAnaProfCommon, i, [&](datCh& r) {
            r.ProfOn = 1;
            r.Moni = i == 0 ? 6 : 0;
            r.Sel = i == 0 ? 1 : 2;
            r.Call = i == 2;
            r.PTT = 0;
            r.ChMuteLmr = i != 1;
        });
    cmcCellObj& opener = bench.Parse("{(%CT_Mch.CL_AnaPro_SigListSel[0])}");
    // The opener must point at the channel before the capsule is made from it, because the chooser
    // learns through that capsule which channel it serves.
    opener.Index = channel;
    auto origin = bench.MakeCapsule(opener, true);
    Picture("GI_Sheet_Sel_ProfAnaSigNoSel", "chooser-analog-profiles.png", origin.get());
    // One row per profile and no header.
    EXPECT_EQ(sheet->Grid()->RowCount(), 3);
    EXPECT_EQ(sheet->Grid()->ColCount(), 7);
}

TEST_F(ChooserSheets, StatusesAndZones) {
    for (int i : {0, 2, 5}) bench.EditRecord(kKindDigStatus, i, [](datCh& r) { r.DsTx = 1; });
    Picture("GI_Sheet_Sel_Dig_Status_TxStatus_WithLast", "chooser-status.png", nullptr, "T");
    // Compared with the program's own count and not with 3, the number of records edited here.
    EXPECT_EQ(sheet->Grid()->RowCount(), CountDigStatusType2());
    for (int bank = 0; bank < 8; ++bank) SetBankChannelCount(bank, 0);
    bench.AddChannels(1, 2);
    bench.AddChannels(3, 1);
    sheet.reset();
    Picture("GI_Sheet_Sel_ScanZoneSel", "chooser-zones.png", nullptr, "B");
    EXPECT_EQ(sheet->Grid()->ColCount(), 2);
    // Only banks 1 and 3 have channels, so the chooser lists two zones and leaves out the six
    // empty banks.
    EXPECT_EQ(sheet->Grid()->RowCount(), 2);
}

}  // namespace
