// The recent-file list: most recent first, at most `capacity` entries. Paths compare equal
// when their normalised forms are equal, case-sensitively (Linux file names).
#pragma once

#include <string>
#include <vector>

class cmcRecent {
public:
    explicit cmcRecent(int capacity) : capacity_(capacity < 0 ? 0 : capacity) {}

    void Clear() { entries_.clear(); }
    // Cuts the list to its capacity and returns the number of entries.
    int Count();
    // Removes every equal entry, puts the path at the top, cuts the list to its capacity.
    void AddToTop(const std::string& path);
    // Removes every equal entry, appends the path, cuts the list to its capacity. Loading
    // the settings appends Recent0..Recent9 in order, an empty one too.
    void Append(const std::string& path);
    // Entry n as shown: only the file name when the entry's folder is the given folder,
    // else the full path; empty when n is not below the count. An empty folder never
    // matches an entry that has one, so DisplayName(n, "") is always the full path.
    std::string DisplayName(int n, const std::string& folder) const;

    // The comparison form of a path: runs of '/' joined, "." segments and a trailing '/'
    // dropped (".." is kept: through a link it need not name the parent).
    static std::string NormalisePath(const std::string& path);

private:
    void RemoveEqual(const std::string& path);
    void Cut();

    int capacity_;
    std::vector<std::string> entries_;
};
