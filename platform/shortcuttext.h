// The class library's shortcut texts ("Ctrl+S", "Shift+Del", "Enter", "F5") read as Qt key
// sequences. Modifier prefixes "Shift+", "Ctrl+" and "Alt+" in any case, then a key name of
// the class library ("BkSp", "Tab", "Esc", "Enter", "Space", "PgUp", "PgDn", "End", "Home",
// "Left", "Up", "Right", "Down", "Ins", "Del", "F1".."F12") or a single character; other names
// are tried as Qt's portable key names. "Enter" is both the main and the keypad Enter key.
#pragma once

#include <QKeySequence>
#include <QList>
#include <string_view>

// The key sequences of a shortcut text; empty when the text names no key.
QList<QKeySequence> ShortCutFromText(std::string_view text);
