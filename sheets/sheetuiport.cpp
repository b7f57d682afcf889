#include "sheets/sheetuiport.h"

SheetCellUiPort& TheSheetCellUiPort() {
    static SheetCellUiPort port;
    return port;
}

CellUiPort* RegisterSheetCellUiPort() {
    return SetCellUiPort(&TheSheetCellUiPort());
}
