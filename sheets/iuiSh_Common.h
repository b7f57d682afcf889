// The common sheet: the settings pages of the radio's common functions. A plain sheet that
// also knows the row condition "Only_Maker": its rows stay only in the maker mode.
#pragma once

#include "sheets/cuiSheet.h"

class iuiSh_Common : public cuiSheet {
public:
    using cuiSheet::cuiSheet;
    ~iuiSh_Common() override = default;

    void ApplyCellsDirective(std::string_view directive) override;
};
