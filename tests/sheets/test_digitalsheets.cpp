// The shipped sheets of the NXDN list and digital function cells, built from the shipped text
// table and drawn through the real cell engine; pictures go beside the test program
// (build/tests/sheet_digital_*.png).
#include "tests/sheets/shippedsheets.h"

TEST(DigitalSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    DrawShippedSheets("sheet_digital_", {
        {"GI_Sheet_Digital_NacCh", 41},          {"GI_Sheet_Digital_Status", 101},
        {"GI_Sheet_Digital_RotaryStatus", 17},   {"GI_Sheet_Digital_SDM", 11},
        {"GI_Sheet_ScramEnc_High_Level_Encryption", 65},
        {"GI_Sheet_Digital_Status_Setting", 0},  {"GI_Sheet_Digital_SDM_Setting", 6},
        {"GI_Sheet_Digital_CallAlert", 11},      {"GI_Sheet_Digital_StunKill", 0},
        {"GI_Sheet_Digital_GPS", 0},
    });
}
