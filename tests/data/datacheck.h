// The check of the shipped text files against the code: every text key and language token
// that the code names literally must be in the tables beside the program, in every language,
// because a missing one ends the program when it is looked up.
//
// Convention (see docs/architecture.md, "Text table"): a string literal that consists only of
// a key starting with "GI_" or a token starting with "LG_" (letters, digits, '_') is a key
// the code looks up. A literal ending in '_' is a prefix that the code completes and is not
// checked; a line holding the marker "not-a-text-key" is skipped. A list key handed to a chooser
// is never marked: the chooser looks its sheet up.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace datacheck {

// One literal key found in the sources.
struct SourceKey {
    std::string key;
    std::string where;  // "path:line"
};

// The literal keys in the .h/.cpp/.def/.inc files under the given folders of `root`.
std::vector<SourceKey> ScanSourceKeys(const std::string& root, const std::vector<std::string>& folders);

// The program folders scanned by the check (the flash loaders keep their own table).
std::vector<std::string> ProgramSourceFolders();

// Lines of a text file (LF or CR LF, byte-order mark skipped); false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>* lines);

// The key lines of a table up to and with "#End_Of_Ovl".
std::vector<std::string> KeysOf(const std::vector<std::string>& lines);

// Problems of the shipped tables in `bin_dir` (text table "PQ6110KA.OVL", language list
// "PQ6110KL.OVL", every language's resource table and help overlay) and of the keys the code
// names; empty when all is well.
std::vector<std::string> CheckTables(const std::string& bin_dir, const std::vector<SourceKey>& keys);

// Problems of the fragment folders "<name>.OVL.d" under `data_dir`: every fragment ends with
// a line end, the last one holds just "#End_Of_Ovl".
std::vector<std::string> CheckFragments(const std::string& data_dir);

}  // namespace datacheck
