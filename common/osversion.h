// The version query of the Windows system. Our platform has no such version: the callers'
// Windows-only duties (such as tidying the file dialogs' size history) are skipped.
#pragma once

#include <string>

struct OsVersionInfo {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    unsigned platform = 0;
    std::string service_pack;
};

// Always false: there is no Windows version to report; the record is left as it is.
inline bool GetOsVersion(OsVersionInfo*) {
    return false;
}
