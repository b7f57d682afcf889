/*
 * Turns a shortcut written as text, such as "Ctrl+F5", into the Qt key sequences that stand for
 * it. ShortCutFromText strips the modifiers, then tries the Enter key, a table of short names,
 * function keys, single characters and last Qt's own parser; the first form that fits decides.
 * Text that names no usable key gives an empty list.
 */
#include "platform/shortcuttext.h"

#include <QString>
#include <cctype>
#include <string>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

struct KeyName {
    const char* name;
    int key;
};

const KeyName kKeyNames[] = {
    {"BkSp", Qt::Key_Backspace}, {"Tab", Qt::Key_Tab},     {"Esc", Qt::Key_Escape}, {"Space", Qt::Key_Space},
    {"PgUp", Qt::Key_PageUp},    {"PgDn", Qt::Key_PageDown}, {"End", Qt::Key_End},  {"Home", Qt::Key_Home},
    {"Left", Qt::Key_Left},      {"Up", Qt::Key_Up},       {"Right", Qt::Key_Right}, {"Down", Qt::Key_Down},
    {"Ins", Qt::Key_Insert},     {"Del", Qt::Key_Delete},
};

}  // namespace

QList<QKeySequence> ShortCutFromText(std::string_view text) {
    int modifiers = 0;
    for (;;) {
        // Modifiers may come in any order and case, so "shift+CTRL+a" works; what is left in
        // `text` is the key alone.
        if (StartsWithNoCase(text, "Shift+")) {
            modifiers |= Qt::SHIFT;
            text.remove_prefix(6);
        } else if (StartsWithNoCase(text, "Ctrl+")) {
            modifiers |= Qt::CTRL;
            text.remove_prefix(5);
        } else if (StartsWithNoCase(text, "Alt+")) {
            modifiers |= Qt::ALT;
            text.remove_prefix(4);
        } else {
            break;
        }
    }
    if (text.empty()) return {};
    // Qt tells the main Return key from the keypad's Enter, so the one name gives both sequences.
    if (EqualsNoCase(text, "Enter"))
        return {QKeySequence(modifiers | Qt::Key_Return), QKeySequence(modifiers | Qt::Key_Enter)};
    for (const KeyName& k : kKeyNames)
        if (EqualsNoCase(text, k.name)) return {QKeySequence(modifiers | k.key)};
    if (text.size() > 1 && (text[0] == 'F' || text[0] == 'f')) {
        int n = 0;
        for (char c : text.substr(1)) {
            // Testing `n` before it takes another digit keeps a long number from overflowing:
            // "F999" stops at the third 9, with `n` at 99.
            if (c < '0' || c > '9' || n > 24) return {};
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 24) return {QKeySequence(modifiers | (Qt::Key_F1 + n - 1))};
        return {};
    }
    if (text.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        if (c < 0x21 || c > 0x7E) return {};
        // Qt's codes for letters are those of the capitals, so "a" and "A" give the same key.
        return {QKeySequence(modifiers | std::toupper(c))};
    }
    const QKeySequence named = QKeySequence::fromString(QString::fromUtf8(text.data(), int(text.size())),
                                                        QKeySequence::PortableText);
    // A sequence of several keys, such as "X, Y", is refused.
    if (named.isEmpty() || named.count() != 1) return {};
    const Qt::Key key = named[0].key();
    if (key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
        key == Qt::Key_Meta)
        return {};
    return {QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers) | named[0].keyboardModifiers(),
                                         named[0].key()))};
}
