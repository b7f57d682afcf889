// The language manager: the language list, the selected language's resource table with its
// language tokens, and that language's help overlay.
//
// Files (text-table format, see cmcGTex.h), beside the program:
//   language list "PQ6110KL.OVL": key "GI_Sys_Language", one line per language:
//       name TAB resource file name;
//   resource table of a language: key "GI_LnaguageResource" (spelled so), one line per token:
//       token TAB value, ended by a line "#" alone; key "GI_Sys_MyHelpOvl" names the help
//       overlay file, key "GI_Sys_MyHelpFile" the help pages;
//   help overlay: a text table of help texts.
//
// Every line that LookupText returns passes through ExpandLgTokens, which replaces each token
// (a word starting with "LG_", ended by a tab, space, ")", "}" or "|" or the text's end) by its
// value in the selected language.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cmcGTex.h"

class cmcGLang {
public:
    using TokenMap = std::map<std::string, std::string, std::less<>>;

    // `program_folder` is where the language files lie (the folder of the program file).
    explicit cmcGLang(std::string program_folder = ProgramFolder());
    ~cmcGLang() = default;
    cmcGLang(const cmcGLang&) = delete;
    cmcGLang& operator=(const cmcGLang&) = delete;

    // Runs before each file is taken as a source (the language list, a resource table, a help
    // overlay); the program checks there that the file is whole. None by default.
    void SetFileCheck(std::function<void(const std::string&)> check) { file_check_ = std::move(check); }

    // The language list takes the file (opened at its first lookup).
    void OpenLanguageList(const std::string& path);

    // Loads language i of the list: its resource table, its tokens (the first value of a token
    // wins) and its help overlay. A missing file, key or line ends the program (GTEX message).
    void SelectLanguage(int i);

    // Lines 0, 1, 2 ... of "GI_Sys_Language" before the first line that starts with '#';
    // 255 when 256 lines are read without one.
    int LanguageCount();

    // LookupText on the language list and on the help overlay (tokens replaced by this
    // manager's words). Help lines are kept once read, until the next SelectLanguage: the
    // cell help table is read line by line at every cell the cursor enters.
    std::string LookupListText(std::string_view key, int n);
    std::string LookupHelpText(std::string_view key, int n);

    // The text with every language token replaced, values expanded in turn. A token that is
    // not known, or one whose expansion does not end (a value naming itself), ends the program
    // with the GTEX message naming the token.
    std::string ExpandLgTokens(std::string text) const;

    // The value of one token, without further replacement; a missing token ends the program.
    std::string LookupLgKey(std::string_view token) const;

    const TokenMap& Tokens() const { return tokens_; }
    cmcGTex& LanguageList() { return list_; }
    cmcGTex& Resource() { return resource_; }
    cmcGTex& HelpOverlay() { return help_; }
    const std::string& Folder() const { return folder_; }

    // Expansion over a given token map: the token that could not be replaced is put in
    // `missing` and nothing is returned.
    static std::optional<std::string> TryExpand(const TokenMap& tokens, std::string text,
                                                std::string* missing);
    // Expansion with no language selected: a text without tokens passes unchanged.
    static std::string ExpandWithoutTokens(std::string text);

    // The folder of the running program file, with a trailing '/'.
    static std::string ProgramFolder();

    static constexpr int kMaxReplacements = 1000;

private:
    static std::string ExpandOrFail(const TokenMap& tokens, std::string text);

    std::string folder_;
    std::function<void(const std::string&)> file_check_;
    cmcGTex list_;
    cmcGTex resource_;
    cmcGTex help_;
    TokenMap tokens_;
    // Help lines read, by key and line number (empty where not read yet).
    using HelpLines = std::vector<std::optional<std::string>>;
    std::map<std::string, HelpLines, std::less<>> help_lines_;
};

// The program's language manager, created in main() after the text table; tests put their own
// in place. TheGLangOrNull() is nullptr while none is in place.
cmcGLang& TheGLang();
cmcGLang* TheGLangOrNull();
cmcGLang* SetTheGLang(cmcGLang* lang);
