// The shipped sheets of the digital option, unit-ID, VEXA and emergency cells, built from the
// shipped text table and drawn through the real cell engine; pictures go beside the test
// program (build/tests/sheet_digoption_*.png).
#include "tests/sheets/shippedsheets.h"

TEST(DigitalOptionSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    DrawShippedSheets("sheet_digoption_", {
        {"GI_Sheet_Digital_Option_Display", 18},  {"GI_Sheet_Digital_Option_Trunk", 6},
        {"GI_Sheet_Digital_Option_Config", 23},   {"GI_Sheet_Digital_Option_TalkBack", 15},
        {"GI_Sheet_Digital_Option_Expert", 25},   {"GI_Sheet_Digital_UnitId", 0},
        {"GI_Sheet_VEXA_Option", 7},              {"GI_Sheet_Emergency_Function", 18},
        {"GI_Sheet_Emergency_Setting", 15},       {"GI_Sheet_Emergency_Signal", 0},
    });
}
