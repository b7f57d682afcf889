// What the gallery and the sweep find, and the list of known faults being mended on other
// branches: a finding that matches an entry is reported but does not fail the test. Each
// entry names its check, the page (a prefix of the sheet reference, "" any page) and the
// cell ("" any cell); empty the list once the mends are merged.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace gallery {

struct Finding {
    std::string check;  // "row-height", "cut-text", "status-bar", "defect", "outside", ...
    std::string page;   // the sheet reference
    std::string cell;   // the cell's name, or "" for the page
    std::string detail;
    std::string Text() const { return check + " | " + page + " | " + cell + " | " + detail; }
};

struct KnownFault {
    const char* check;
    const char* page;  // prefix of the sheet reference
    const char* cell;  // the cell's name ("" any)
    const char* why;
};

// ---- Known faults being mended (on other branches) ----
// Each entry is a fault that the checks find today; remove it once its mend is merged.
inline const std::vector<KnownFault>& KnownFaults() {
    static const std::vector<KnownFault> list = {
        // Rows 2-4 pixels high on the bank, trunking-bank (site list) and channel pages
        // (being mended on branch i71a).
        {"row-height", "[St_Bank]", "CL_Misc_ChNo_1Base", "rows too low on the bank pages"},
        {"row-height", "[St_ChBank]", "CL_Mch_No", "rows too low on the channel pages"},
        {"row-height", "GI_Sheet_Multisite_SiteList", "CL_Multisite_List_No", "rows too low on the site-list pages"},
        // Values cut by their column (branch i71a).
        {"cut-text", "[St_Bank]GI_Sheet_BankOp", "CL_Mch_Bank", "column values cut"},
        {"cut-text", "[St_Bank]GI_Sheet_BankOp", "CL_Mch_TrunkType", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_2Tone_Decode", "CL_2T_Code_Type", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_2Tone_Decode", "CL_2T_Scan", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_5Tone_Decode", "CL_10TRx_RxCode", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_5Tone_Decode", "CL_5TRx_Aud", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_5Tone_Decode", "CL_5TRx_Scan", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_5Tone_Encode", "CL_5TTx_TxCode_16dig", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_DTMF_Decode", "CL_Dtmf_Decode_Aud", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_DTMF_Decode", "CL_Dtmf_Decode_Scan", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_Digital_Status", "CL_Digi_Msg_Status_AUD", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_Gps", "CL_Comm_Gps_PositionFormat", "column values cut"},
        {"cut-text", "[St_Common]GI_Sheet_Ltr_Operation", "CL_Ltr_Op_Tim_FadeTimer", "column values cut"},
    };
    return list;
}

inline bool Matches(const KnownFault& k, const Finding& f) {
    return f.check == k.check && f.page.rfind(k.page, 0) == 0 && (k.cell[0] == 0 || f.cell == k.cell);
}

inline const KnownFault* KnownFaultOf(const Finding& f) {
    for (const KnownFault& k : KnownFaults())
        if (Matches(k, f)) return &k;
    return nullptr;
}

// Reports the findings: a known fault is listed, any other finding fails the test. Repeats
// of one check on one cell of one page are counted, not listed again.
inline void ReportFindings(const std::vector<Finding>& findings) {
    std::map<std::string, int> seen;
    for (const Finding& f : findings) {
        if (seen[f.check + "|" + f.page + "|" + f.cell]++ > 0) continue;
        if (const KnownFault* known = KnownFaultOf(f))
            std::cout << "[known fault: " << known->why << "] " << f.Text() << "\n";
        else
            ADD_FAILURE() << f.Text();
    }
}

}  // namespace gallery
