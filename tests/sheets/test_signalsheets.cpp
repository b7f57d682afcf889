// The shipped sheets of the MDC, MSK, 2-tone and 5-tone cells, built from the shipped text
// table and drawn through the real cell engine; pictures go beside the test program
// (build/tests/sheet_signal_*.png).
#include "tests/sheets/shippedsheets.h"

TEST(SignalSheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    DrawShippedSheets("sheet_signal_", {
        {"GI_Sheet_MDC_System", 6},       {"GI_Sheet_MDC_General", 6},     {"GI_Sheet_MDC_PttId", 6},
        {"GI_Sheet_MDC_Emergency", 6},    {"GI_Sheet_MDC_SelCall", 6},     {"GI_Sheet_MDC_CallAlert", 6},
        {"GI_Sheet_MDC_RadioCheck", 6},   {"GI_Sheet_MDC_Status", 6},      {"GI_Sheet_MDC_Status_Text", 81},
        {"GI_Sheet_MDC_Msg_Text", 81},    {"GI_Sheet_MSK_Address", 8},     {"GI_Sheet_MSK_IdGroup", 9},
        {"GI_Sheet_MSK_Status_Text", 26}, {"GI_Sheet_MSK_ShortText", 9},   {"GI_Sheet_MSK_Timing", 8},
        {"GI_Sheet_MSK_Config", 22},      {"GI_Sheet_MSK_Presl", 7},       {"GI_Sheet_2Tone_Decode", 12},
        {"GI_Sheet_2Tone_Timer", 7},      {"GI_Sheet_5Tone_Decode", 9},    {"GI_Sheet_5Tone_Encode", 33},
        {"GI_Sheet_5Tone_Option", 24},
    });
}
