/*
 * Keeps a short list of file paths without duplicates and gives the text to show for each. Both
 * ways of adding first drop entries with the same normalised path, then store the path as given
 * and cut the list, so the stored spelling is the latest one.
 */
#include "common/cmcRecent.h"

#include <algorithm>

int cmcRecent::Count() {
    Cut();
    return static_cast<int>(entries_.size());
}

void cmcRecent::AddToTop(const std::string& path) {
    RemoveEqual(path);
    entries_.insert(entries_.begin(), path);
    Cut();
}

void cmcRecent::Append(const std::string& path) {
    RemoveEqual(path);
    entries_.push_back(path);
    // On a full list the cut drops a new path again; one that was already listed has freed its own
    // place and stays, now last.
    Cut();
}

std::string cmcRecent::DisplayName(int n, const std::string& folder) const {
    if (n < 0 || n >= static_cast<int>(entries_.size()) || n >= capacity_) return {};
    const std::string& entry = entries_[static_cast<size_t>(n)];
    const std::string normal = NormalisePath(entry);
    const size_t slash = normal.rfind('/');
    std::string entry_folder;
    // For "/a" the slash is at 0 and the substring would be empty, so the root is named
    // explicitly.
    if (slash != std::string::npos) entry_folder = slash == 0 ? "/" : normal.substr(0, slash);
    if (!folder.empty() && entry_folder == NormalisePath(folder)) {
        const size_t last = entry.rfind('/');
        return last == std::string::npos ? entry : entry.substr(last + 1);
    }
    return entry;
}

std::string cmcRecent::NormalisePath(const std::string& path) {
    if (path.empty()) return {};
    const bool absolute = path.front() == '/';
    std::string out = absolute ? "/" : "";
    size_t i = 0;
    while (i < path.size()) {
        // Without a further slash the segment ends at the end of the text. "/a//./b/" gives
        // "/a/b".
        const size_t end = std::min(path.find('/', i), path.size());
        const std::string_view segment(path.data() + i, end - i);
        if (!segment.empty() && segment != ".") {
            if (!out.empty() && out.back() != '/') out += '/';
            out.append(segment);
        }
        i = end + 1;
    }
    return out.empty() ? std::string(".") : out;
}

void cmcRecent::RemoveEqual(const std::string& path) {
    const std::string key = NormalisePath(path);
    std::erase_if(entries_, [&](const std::string& e) { return NormalisePath(e) == key; });
}

void cmcRecent::Cut() {
    if (entries_.size() > static_cast<size_t>(capacity_)) entries_.resize(static_cast<size_t>(capacity_));
}
