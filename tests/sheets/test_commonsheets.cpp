// The shipped sheets of the set-mode, common-function, tone and DTMF cells, built from the
// shipped text table and drawn through the real cell engine; pictures go beside the test
// program (build/tests/sheet_common_*.png).
#include "tests/sheets/shippedsheets.h"

TEST(CommonSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    DrawShippedSheets("sheet_common_", {
        {"GI_Sheet_SetMode", 23},     {"GI_Sheet_Common_Port", 5},     {"GI_Sheet_Common_StunRevive", 11},
        {"GI_Sheet_Common_Timer", 12}, {"GI_Sheet_Common_Function", 36}, {"GI_Sheet_CTone", 41},
        {"GI_Sheet_UserTone", 11},    {"GI_Sheet_Common_Ctcss", 6},    {"GI_Sheet_DTMF", 9},
        {"GI_Sheet_DTMF_Decode", 11}, {"GI_Sheet_DTMF_Timer", 7},
    });
}
