/*
 * Checks the program's text tables against each other and against the keys named in its source
 * code. ScanSourceKeys collects the quoted keys with their places, and CheckTables loads the
 * shared tables, selects every listed language and tests that lines expand and keys exist.
 * CheckFragments looks separately at folders that hold a table in pieces. Findings are gathered as
 * one-line messages, so one run can report many of them; an empty result means that nothing was
 * found.
 */
#include "tests/data/datacheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"

namespace fs = std::filesystem;

namespace datacheck {

namespace {

constexpr const char* kTextTable = "PQ6110KA.OVL";
constexpr const char* kLanguageList = "PQ6110KL.OVL";

// A lone "#" is not a key line; CheckTokenLines takes it as the end of a block.
bool IsKeyLine(const std::string& line) {
    return line.size() >= 2 && line[0] == '#';
}

// Runs f; a defect it raises (the test handler throws) becomes its message.
template <class F>
std::optional<std::string> DefectOf(F&& f) {
    // Only FatalDefectError is turned into a message; any other exception passes on to the caller.
    try {
        f();
    } catch (const FatalDefectError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Defect messages may span several lines, but each problem in the list is to be a single one.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// A table as shipped: its lines (up to "#End_Of_Ovl") and a reader on the real code path.
struct Table {
    std::string name;
    std::vector<std::string> lines;
    // Held by pointer, so moving a Table into an optional or a vector moves just the pointer and
    // the opened reader stays where it is.
    std::unique_ptr<cmcGTex> reader = std::make_unique<cmcGTex>();
    bool Has(const std::string& key) const { return reader->TryLookup(key, 0).has_value(); }
};

// Gives nullopt only when the file cannot be read. A missing end line or a repeated key is
// reported, but the table is still returned so that later checks can go on.
std::optional<Table> LoadTable(const std::string& folder, const std::string& name,
                               std::vector<std::string>* problems) {
    Table t;
    t.name = name;
    if (!ReadLines(folder + name, &t.lines)) {
        problems->push_back(name + ": cannot be read");
        return std::nullopt;
    }
    auto end = std::find(t.lines.begin(), t.lines.end(), "#End_Of_Ovl");
    if (end == t.lines.end())
        problems->push_back(name + ": no \"#End_Of_Ovl\" line");
    else
        t.lines.erase(end + 1, t.lines.end());
    // The count is compared with exactly 2 below, so a key that occurs three times is reported
    // once.
    std::map<std::string, int> seen;
    for (const std::string& key : KeysOf(t.lines))
        if (++seen[key] == 2) problems->push_back(name + ": key '" + key + "' is there twice");
    // The reader opens the file itself and does not use the lines read above, so lookups take the
    // same path as in the program.
    t.reader->OpenFile(folder + name);
    return t;
}

struct Language {
    std::string name;
    cmcGLang::TokenMap tokens;
    // Empty when the table could not be read; help is also empty when the resource names no help
    // table. Users must test both.
    std::optional<Table> resource;
    std::optional<Table> help;
};

// Every line a lookup can return must expand in the language: its tokens are all known.
void CheckTokensOfTable(const Table& table, const Language& lang, std::vector<std::string>* problems) {
    // Lines are kept from the top of the file, blank ones too, so i + 1 is the line number an
    // editor shows.
    for (size_t i = 0; i < table.lines.size(); ++i) {
        std::string missing;
        if (!cmcGLang::TryExpand(lang.tokens, table.lines[i], &missing))
            problems->push_back(table.name + " line " + std::to_string(i + 1) + ": token '" + missing +
                                "' is not known in language '" + lang.name + "' (or does not end)");
    }
}

void CheckTokenLines(const Table& resource, std::vector<std::string>* problems) {
    // The name runs up to a tab, and a value may follow it. "LG_A", a tab and "x" match, but "LG_A
    // x" does not, because a blank may not stand in the name.
    static const std::regex token_line("LG_[^\t )}|]+(\t.*)?");
    auto begin = std::find(resource.lines.begin(), resource.lines.end(), "#GI_LnaguageResource");
    if (begin == resource.lines.end()) return;  // SelectLanguage reports it
    // The block ends at a lone "#" or at the end of the table. Any other key line inside it is
    // reported as a bad token line.
    for (auto it = begin + 1; it != resource.lines.end() && *it != "#"; ++it) {
        if (!std::regex_match(*it, token_line))
            problems->push_back(resource.name + ": token line '" + *it + "' is not \"LG_name<TAB>value\"");
    }
}

}  // namespace

std::vector<std::string> ProgramSourceFolders() {
    return {"platform", "common", "image", "cells", "sheets", "tools", "mainwin"};
}

// Returns one entry for each use, so a key named in two places is listed twice, each with its own
// place.
std::vector<SourceKey> ScanSourceKeys(const std::string& root, const std::vector<std::string>& folders) {
    // The quotes are part of the pattern, so a key matches only if it is the whole literal and not
    // a piece of a longer one.
    static const std::regex literal("\"((GI|LG)_[A-Za-z0-9_]*)\"");
    std::vector<SourceKey> keys;
    for (const std::string& folder : folders) {
        fs::path dir = fs::path(root) / folder;
        // A folder that does not exist is passed over without a message.
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".def" || ext == ".inc"))
                files.push_back(entry.path());
        }
        // Directory iteration has no fixed order; sorting keeps the reports the same from run to
        // run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                // This marker anywhere on a line exempts all literals on that line.
                if (line.find("not-a-text-key") != std::string::npos) continue;
                for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m) {
                    std::string key = (*m)[1];
                    if (key.back() == '_') continue;  // a prefix the code completes
                    keys.push_back({key, fs::relative(file, root).string() + ":" + std::to_string(number)});
                }
            }
        }
    }
    return keys;
}

// Returns false and leaves the output untouched if the file cannot be opened. Otherwise the old
// contents are replaced and line ends, with or without a carriage return, are removed.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A UTF-8 byte order mark would stand before the '#' of a first key line and hide that key.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    lines->clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(std::move(line));
        // Without a final line end, end is text.size() and this step ends the loop. A final line
        // end adds no empty line: "a\nb\n" gives two lines.
        start = end + 1;
    }
    return true;
}

// Keeps duplicates, which LoadTable counts, and includes the end key as the last entry.
std::vector<std::string> KeysOf(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    for (const std::string& line : lines) {
        if (!IsKeyLine(line)) continue;
        keys.push_back(line.substr(1));
        if (keys.back() == "End_Of_Ovl") break;
    }
    return keys;
}

std::vector<std::string> CheckTables(const std::string& bin_dir, const std::vector<SourceKey>& keys) {
    std::vector<std::string> problems;
    // File names are appended directly, so a slash is added where needed. An empty folder stays
    // empty and means the current directory.
    std::string folder = bin_dir.empty() || bin_dir.back() == '/' ? bin_dir : bin_dir + "/";

    std::optional<Table> text = LoadTable(folder, kTextTable, &problems);
    std::optional<Table> list = LoadTable(folder, kLanguageList, &problems);
    // Without both shared tables no language can be selected, so just the loading problems are
    // returned.
    if (!text || !list) return problems;

    // Each language as the program selects it, with the tables it names.
    std::vector<Language> languages;
    int count = 0;
    {
        cmcGLang lang(folder);
        lang.OpenLanguageList(folder + kLanguageList);
        // Counting the languages can itself raise a defect; without a count there is nothing to go
        // through, so the check ends here.
        if (auto defect = DefectOf([&] { count = lang.LanguageCount(); })) {
            problems.push_back(std::string(kLanguageList) + ": " + OneLine(*defect));
            return problems;
        }
    }
    if (count == 0) problems.push_back(std::string(kLanguageList) + ": no language");
    for (int i = 0; i < count; ++i) {
        // A new object for each language, so nothing from the previous selection can hide a gap in
        // this one.
        cmcGLang lang(folder);
        lang.OpenLanguageList(folder + kLanguageList);
        Language l;
        std::string entry = lang.LanguageList().Lookup("GI_Sys_Language", i);
        // An entry holds fields separated by tabs: the language name first, then the file name of
        // its resource table.
        l.name = entry.substr(0, entry.find('\t'));
        if (auto defect = DefectOf([&] { lang.SelectLanguage(i); })) {
            problems.push_back("language '" + l.name + "': " + OneLine(*defect));
            // A language that cannot be selected is left out of the list, so the checks below do
            // not report every key as missing in it.
            continue;
        }
        l.tokens = lang.Tokens();
        std::string resource = entry.substr(entry.find('\t') + 1);
        resource = resource.substr(0, resource.find('\t'));
        l.resource = LoadTable(folder, resource, &problems);
        // The name of the help table is itself a text in the language's resource table.
        std::optional<std::string> help = lang.Resource().TryLookup("GI_Sys_MyHelpOvl", 0);
        if (help) l.help = LoadTable(folder, *help, &problems);
        for (const char* key : {"GI_Sys_MyHelpFile"}) {
            if (!lang.Resource().TryLookup(key, 0)) problems.push_back(resource + ": no key '" + key + "'");
            if (!lang.HelpOverlay().TryLookup(key, 0))
                problems.push_back(help.value_or("help overlay") + ": no key '" + key + "'");
        }
        if (l.resource) CheckTokenLines(*l.resource, &problems);
        // Moved last, since the checks above still read l.resource.
        languages.push_back(std::move(l));
    }

    // Every line of every table expands in every language.
    for (const Language& l : languages) {
        CheckTokensOfTable(*text, l, &problems);
        CheckTokensOfTable(*list, l, &problems);
        if (l.resource) CheckTokensOfTable(*l.resource, l, &problems);
        if (l.help) CheckTokensOfTable(*l.help, l, &problems);
    }

    // Every key and token the code names.
    for (const SourceKey& k : keys) {
        // Tokens are looked up in each language's token map and not among table keys, so they are
        // finished here.
        if (k.key.rfind("LG_", 0) == 0) {
            for (const Language& l : languages)
                if (l.tokens.count(k.key) == 0)
                    problems.push_back(k.where + ": token '" + k.key + "' is not known in language '" +
                                       l.name + "'");
            continue;
        }
        // These two tables are shared by all languages, so a key found in either needs no check
        // per language.
        if (text->Has(k.key) || list->Has(k.key)) continue;
        // Option lists and sheets are named by their key; their cells stand under K_Cells.
        if (text->Has(k.key + "_Cells")) continue;
        std::vector<std::string> lacking;
        bool anywhere = false;
        for (const Language& l : languages) {
            bool here = (l.resource && l.resource->Has(k.key)) || (l.help && l.help->Has(k.key));
            anywhere = anywhere || here;
            if (!here) lacking.push_back(l.name);
        }
        // A key found nowhere gives one message instead of one per language. If only one of two
        // languages has it, the message names the other.
        if (!anywhere) {
            problems.push_back(k.where + ": key '" + k.key + "' is in no table (" + kTextTable + ")");
        } else {
            for (const std::string& name : lacking)
                problems.push_back(k.where + ": key '" + k.key + "' is missing in language '" + name + "'");
        }
    }
    return problems;
}

std::vector<std::string> CheckFragments(const std::string& data_dir) {
    std::vector<std::string> problems;
    if (!fs::is_directory(data_dir)) return {data_dir + ": no such folder"};
    for (const auto& entry : fs::directory_iterator(data_dir)) {
        std::string name = entry.path().filename().string();
        // The length is tested first because substr would throw if the start lay beyond the end of
        // a short name.
        if (!entry.is_directory() || name.size() < 6 || name.substr(name.size() - 6) != ".OVL.d") continue;
        std::vector<fs::path> parts;
        for (const auto& part : fs::directory_iterator(entry.path()))
            if (part.is_regular_file()) parts.push_back(part.path());
        // Name order decides which fragment counts as the last.
        std::sort(parts.begin(), parts.end());
        for (size_t i = 0; i < parts.size(); ++i) {
            std::ifstream in(parts[i], std::ios::binary);
            std::stringstream buffer;
            buffer << in.rdbuf();
            std::string bytes = buffer.str();
            std::string where = name + "/" + parts[i].filename().string();
            // If two fragments were joined, a missing line end would run the last line of one into
            // the first line of the next.
            if (bytes.empty() || bytes.back() != '\n')
                problems.push_back(where + ": does not end with a line end");
            bool last = i + 1 == parts.size();
            // The whole content is compared, so the end fragment can hold nothing besides the
            // marker line.
            bool is_end = bytes == "#End_Of_Ovl\n" || bytes == "#End_Of_Ovl\r\n";
            if (last && !is_end)
                problems.push_back(where + ": the last fragment must hold just \"#End_Of_Ovl\"");
            if (!last && bytes.find("#End_Of_Ovl") != std::string::npos)
                problems.push_back(where + ": \"#End_Of_Ovl\" before the last fragment");
        }
    }
    return problems;
}

}  // namespace datacheck
