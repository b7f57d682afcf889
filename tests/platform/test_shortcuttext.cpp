// Shortcut texts of the class library read as Qt key sequences.
#include <gtest/gtest.h>

#include "platform/shortcuttext.h"

TEST(ShortCutText, NamesAndModifiers) {
    struct Case {
        const char* text;
        QList<QKeySequence> keys;
    };
    // Letter case does not matter, and one text may give several sequences, as Enter does. Text
    // without a complete key gives an empty list, not a partial sequence: Ctrl+ has nothing after
    // the plus, Ctrl+Shift has modifiers only, and F0 and F99 name no key.
    const std::vector<Case> cases = {
        {"Ctrl+S", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {"ctrl+s", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {"Shift+Ctrl+Del", {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete)}},
        {"Alt+F4", {QKeySequence(Qt::ALT | Qt::Key_F4)}},
        {"Enter", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
        {"Ins", {QKeySequence(Qt::Key_Insert)}},
        {"PgDn", {QKeySequence(Qt::Key_PageDown)}},
        {"BkSp", {QKeySequence(Qt::Key_Backspace)}},
        {"F12", {QKeySequence(Qt::Key_F12)}},
        {"Ctrl+1", {QKeySequence(Qt::CTRL | Qt::Key_1)}},
        {"Backspace", {QKeySequence(Qt::Key_Backspace)}},  // Qt's own name
        {"", {}},
        {"Ctrl+", {}},
        {"F0", {}},
        {"F99", {}},
        {"NoSuchKey", {}},
        {"Ctrl+Shift", {}},
    };
    // Whole lists are compared, so order counts: Return comes before Enter.
    for (const Case& c : cases) EXPECT_EQ(ShortCutFromText(c.text), c.keys) << c.text;
}
