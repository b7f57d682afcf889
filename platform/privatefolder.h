// The private per-user folder for the program's temporary files: $XDG_CACHE_HOME/<program>
// (default ~/.cache/<program>), mode 0700. Files there are never shared with other users, as a
// name in the system's common temporary folder would be.
#pragma once

#include <string>

// The folder with a trailing '/', created when missing; an existing folder that is a link, not
// a folder, or not the user's own is refused (empty text). Its mode is set to 0700.
std::string PrivateTempFolder(const std::string& program);
// The folder's name as PrivateTempFolder gives it (with a trailing '/'), nothing made or checked:
// where the folder is looked for, to name it when it cannot be had. Empty for a name that
// PrivateTempFolder refuses.
std::string PrivateTempFolderName(const std::string& program);
