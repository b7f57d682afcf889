// The shipped sheets of the maker cells, the adjustment sheet cells and the adjustment
// window's readings, built from the shipped text table and drawn through the real cell
// engine; pictures go beside the test program (build/tests/sheet_maker_*.png).
#include "tests/sheets/shippedsheets.h"

TEST(MakerAdjustSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    DrawShippedSheets("sheet_maker_",
                      {
                          {"GI_Sheet_Maker", 2},          {"GI_Sheet_Maker_Squelch", 26},
                          {"GI_Sheet_Maker_Pll", 13},     {"GI_Sheet_Maker_Timer", 11},
                          {"GI_Sheet_Maker_Battery", 12}, {"GI_Sheet_Maker_ManDown", 19},
                          {"GI_Sheet_TopPage_ADJ", 2},    {"GI_Sheet_Adj_Channel", 8},
                          {"GI_Sheet_Adj_Tx", 36},        {"GI_Sheet_Adj_Rx", 30},
                          {"GI_Sheet_Adj_Rssi", 18},      {"GI_Sheet_Win_AD", 19},
                      },
                      [](SheetBench& bench) {
                          bench.host.maker_mode = true;
                          bench.sheet_host.maker_mode = true;
                          auto& held = bench.host.AdjustSheet().AdjustHeldValues;
                          for (size_t i = 0; i < held.size(); ++i) held[i] = static_cast<uint8_t>(100 + i * 4);
                      });
}
