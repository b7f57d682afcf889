/*
 * Filters row conditions before the base sheet sees them: when one fails, its rows are skipped and
 * the directive ends there; otherwise it is passed on to the base. The maker mode and "Never" are
 * decided here, the rest by RowConditionStays.
 */
#include "sheets/iuiSh_Common.h"

#include <optional>

#include "sheets/sheetdesc.h"
#include "sheets/sheethost.h"

namespace {

// The conditions this sheet judges itself, in the order they are tested.
constexpr std::string_view kKeywords[] = {
    "Only_FlagA",         "Only_FlagB",        "Only_FlagC",
    "Only_FlagD",         "Only_FlagE",        "Only_FlagF",
    "Only_FlagG",         "Only_FlagH",        "Only_FlagI",
    "Only_FlagJ",         "Only_FlagK",        "Only_FlagL",
    "Only_FlagM",         "Only_MOB",          "Only_NOLCD",
    "Only_TKEY",          "Only_LCD",          "Only_HH",
    "Only_HH_RSEL",       "Only_HH_ENCODER",   "Only_DgStatus",
    "Only_SACC",          "Only_Maker",        "Never",
    "Only_CloneInfo_StunKill", "Only_CloneInfo_OverVolt", "Only_ShiftKey_OFF",
    "Only_Model_LTR",     "Only_Model_MST",    "Only_Model_Conv_SST",
    "Only_Model_Dpmr",    "Only_Model_NOT_ALL", "Only_Model_2Tone",
    "Only_Model_5Tone",   "Only_2T_5T",        "Only_Digi_2T_5T",
};

}  // namespace

void iuiSh_Common::ApplyCellsDirective(std::string_view d) {
    const RowConditionInputs inputs = CurrentRowConditionInputs();
    for (std::string_view keyword : kKeywords) {
        // Matching is by prefix and goes on after a condition that holds. "Only_HH_RSEL" is thus
        // tested first as "Only_HH" and then under its full name, and both must hold.
        if (!BeginsWith(d, keyword)) continue;
        bool stays = true;
        if (keyword == "Only_Maker")
            stays = TheSheetHost().MakerMode();
        else if (keyword == "Never")
            stays = false;
        else
            stays = RowConditionStays(keyword, inputs).value_or(true);
        if (!stays) {
            bool has_number = false;
            const int32_t n = DirectiveNumber(d, &has_number);
            if (has_number) skip_lines_ = n;
            return;
        }
        // These two conditions end here even when they hold, so the base sheet never receives
        // them.
        if (keyword == "Only_CloneInfo_StunKill" || keyword == "Only_CloneInfo_OverVolt") return;
    }
    cuiSheet::ApplyCellsDirective(d);
}
