// The shipped sheets of the scan, channel-group, GPS, password, key, display and
// extended-function cells, built from the shipped text table and drawn through the real cell
// engine; pictures go beside the test program (build/tests/sheet_scan_*.png).
#include "tests/sheets/shippedsheets.h"

TEST(ScanKeySheets, EverySheetBuildsAndDrawsThroughTheEngine) {
    DrawShippedSheets("sheet_scan_", {
        {"GI_Sheet_ScanList", 18},  {"GI_Sheet_ScanCommon", 14},      {"GI_Sheet_VoteScan", 16},
        {"GI_Sheet_ChGrp", 18},     {"GI_Sheet_SigSelTbl", 17},       {"GI_Sheet_Gps", 8},
        {"GI_Sheet_Common_Security", 7}, {"GI_Sheet_KeyAssign", 18},  {"GI_Sheet_MdlImgWin", 16},
        {"GI_Sheet_KeyDisp", 20},   {"GI_Sheet_Extend", 20},          {"GI_Sheet_Sel_MenuCateList", 2},
        {"GI_Sheet_MenuOperation", 2},
    });
}
