/*
 * Turns lines of the language files into text in the selected language. SelectLanguage follows a
 * chain: the list entry names the resource file, which fills the token map and names the help
 * overlay, so OpenLanguageList has to come first. Later lookups read a raw line from the list or
 * the overlay and replace its tokens from the map. Help lines are kept already expanded, which
 * ties them to the current map. A failed lookup or expansion ends the program, except in
 * TryExpand, which reports the token instead.
 */
#include "common/cmcGLang.h"

#include <QCoreApplication>

#include "common/fatal.h"
#include "common/textutil.h"

namespace {

cmcGLang* g_lang = nullptr;

constexpr std::string_view kLanguageKey = "GI_Sys_Language";
constexpr std::string_view kResourceKey = "GI_LnaguageResource";
constexpr std::string_view kHelpOverlayKey = "GI_Sys_MyHelpOvl";

}  // namespace

cmcGLang::cmcGLang(std::string program_folder) : folder_(std::move(program_folder)) {
    // An empty folder gets no slash, since "x.ovl" would otherwise become "/x.ovl" at the file
    // system's root.
    if (!folder_.empty() && folder_.back() != '/') folder_.push_back('/');
}

std::string cmcGLang::ProgramFolder() {
    if (QCoreApplication::instance() == nullptr) return {};
    return QCoreApplication::applicationDirPath().toStdString() + "/";
}

void cmcGLang::OpenLanguageList(const std::string& path) {
    if (file_check_) file_check_(path);
    list_.OpenFile(path);
}

void cmcGLang::SelectLanguage(int i) {
    help_lines_.clear();  // the tokens and the help overlay change
    // Tokens in the entry are still replaced by the words of the language selected before; on the
    // first call the map is empty, so a token here would end the program.
    std::string entry = ExpandLgTokens(list_.Lookup(kLanguageKey, i));
    std::optional<std::string> file = ExtractField(entry, '\t', 1);
    if (!file) FatalDefect(GTexMissingMessage(kLanguageKey));
    if (file_check_) file_check_(folder_ + *file);
    resource_.OpenFile(folder_ + *file);

    tokens_.clear();
    for (int n = 0;; ++n) {
        std::string line = resource_.Lookup(kResourceKey, n);
        if (line == "#") break;
        std::string token = *ExtractField(line, '\t', 0);
        // Values are stored unexpanded because they may name tokens further down the list. A line
        // without a value field makes its token expand to nothing.
        tokens_.try_emplace(std::move(token), ExtractField(line, '\t', 1).value_or(std::string()));
    }

    // Must follow the loop: the overlay's name may hold tokens of the language just loaded.
    const std::string help = folder_ + ExpandLgTokens(resource_.Lookup(kHelpOverlayKey, 0));
    if (file_check_) file_check_(help);
    help_.OpenFile(help);
}

int cmcGLang::LanguageCount() {
    for (int n = 0; n < 256; ++n) {
        std::string line = LookupListText(kLanguageKey, n);
        if (!line.empty() && line[0] == '#') return n;
    }
    return 255;
}

std::string cmcGLang::LookupListText(std::string_view key, int n) {
    return ExpandLgTokens(list_.Lookup(key, n));
}

std::string cmcGLang::LookupHelpText(std::string_view key, int n) {
    // A negative n must not reach the cast below, where -1 would become a huge index for resize.
    if (n < 0) return ExpandLgTokens(help_.Lookup(key, n));  // no such line: the lookup says so
    auto found = help_lines_.find(key);
    if (found == help_lines_.end()) found = help_lines_.emplace(std::string(key), HelpLines()).first;
    HelpLines& lines = found->second;
    const size_t i = static_cast<size_t>(n);
    if (i >= lines.size()) lines.resize(i + 1);
    if (!lines[i]) lines[i] = ExpandLgTokens(help_.Lookup(key, n));
    return *lines[i];
}

std::optional<std::string> cmcGLang::TryExpand(const TokenMap& tokens, std::string text,
                                               std::string* missing) {
    // Each replacement searches again from the start, so tokens inside values are replaced
    // too; the bound stops a value that names itself, directly or through others.
    for (int replaced = 0;; ++replaced) {
        size_t start = text.find("LG_");
        if (start == std::string::npos) return text;
        // With LG_A = "LG_B" and LG_B = "x", "LG_A)" becomes "LG_B)" and then "x)". Other
        // punctuation does not end a token: "LG_A." is looked up with its full stop.
        size_t end = text.find_first_of("\t )}|", start);
        size_t length = (end == std::string::npos ? text.size() : end) - start;
        std::string_view token(text.data() + start, length);
        auto found = tokens.find(token);
        // After 1000 replacements the next token fails even when it is in the map.
        if (found == tokens.end() || replaced >= kMaxReplacements) {
            if (missing != nullptr) *missing = std::string(token);
            return std::nullopt;
        }
        text.replace(start, length, found->second);
    }
}

std::string cmcGLang::ExpandOrFail(const TokenMap& tokens, std::string text) {
    std::string missing;
    std::optional<std::string> expanded = TryExpand(tokens, std::move(text), &missing);
    if (!expanded) FatalDefect(GTexMissingMessage(missing));
    return std::move(*expanded);
}

std::string cmcGLang::ExpandLgTokens(std::string text) const {
    return ExpandOrFail(tokens_, std::move(text));
}

std::string cmcGLang::ExpandWithoutTokens(std::string text) {
    static const TokenMap none;
    return ExpandOrFail(none, std::move(text));
}

std::string cmcGLang::LookupLgKey(std::string_view token) const {
    auto found = tokens_.find(token);
    if (found == tokens_.end()) FatalDefect(GTexMissingMessage(token));
    return found->second;
}

cmcGLang& TheGLang() {
    if (g_lang == nullptr) FatalDefect("The language manager is not in place.");
    return *g_lang;
}

cmcGLang* TheGLangOrNull() {
    return g_lang;
}

cmcGLang* SetTheGLang(cmcGLang* lang) {
    cmcGLang* old = g_lang;
    g_lang = lang;
    return old;
}
