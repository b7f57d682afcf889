// What the gallery and the sweep find, and the list of known faults: a finding that matches
// an entry is reported but does not fail the test. Each entry names its check, the page (a
// prefix of the sheet reference, "" any page) and the cell ("" any cell).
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

// ---- Known faults ----
// A fault that the checks find and that is accepted for now; empty when nothing is.
inline const std::vector<KnownFault>& KnownFaults() {
    static const std::vector<KnownFault> list = {};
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
