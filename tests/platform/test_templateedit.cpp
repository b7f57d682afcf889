/*
 * Drives a TemplateEdit with key events and checks its text, value and caret. A template fixes the
 * length and mixes literals with places to fill; an empty place reads as an underscore in text()
 * but as a space in Value(). Each test sets the template first, since values and caret positions
 * are measured against it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/templateedit.h"

namespace {

TEST(TemplateEdit, LiteralsStayAndTypingSkipsThem) {
    TemplateEdit edit;
    // The backslash makes the 0 after it a literal and takes no place itself, so 11 template
    // characters give a length of 10.
    edit.SetTemplate(QStringLiteral("2\\099/99/99"));
    EXPECT_EQ(edit.Length(), 10);
    EXPECT_EQ(edit.text(), QStringLiteral("20__/__/__"));
    EXPECT_EQ(edit.Value(), QStringLiteral("20  /  /  "));
    edit.setCursorPosition(0);
    // Seven digits meet six places: 24, 02 and 29 fill them, and the last 0 arrives at caret 10
    // and is dropped.
    QTest::keyClicks(&edit, QStringLiteral("24x0/2290"));  // 'x' and '/' fit no place
    EXPECT_EQ(edit.Value(), QStringLiteral("2024/02/29"));
    EXPECT_EQ(edit.cursorPosition(), 10);
    QTest::keyClick(&edit, Qt::Key_5);  // past the end: nothing
    EXPECT_EQ(edit.Value(), QStringLiteral("2024/02/29"));
}

TEST(TemplateEdit, DeleteBlanksLettersUpperCaseAndSetValue) {
    TemplateEdit edit;
    edit.SetTemplate(QStringLiteral(" 99\u00B099.9999'L"));
    edit.SetValue(QStringLiteral(" 35\u00B012.3456'n"));
    EXPECT_EQ(edit.Value(), QStringLiteral(" 35\u00B012.3456'N"));
    edit.setCursorPosition(1);
    // Delete empties the place without pulling later characters left, so the literals keep their
    // positions.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Value(), QStringLiteral("  5\u00B012.3456'N"));
    EXPECT_EQ(edit.text(), QStringLiteral(" _5\u00B012.3456'N"));
    EXPECT_EQ(edit.cursorPosition(), 1);
    edit.setCursorPosition(12);
    QTest::keyClicks(&edit, QStringLiteral("7s"));  // a digit does not fit the letter place
    EXPECT_EQ(edit.Value(), QStringLiteral("  5\u00B012.3456'S"));
    edit.SetValue(QStringLiteral("x"));  // short and unfitting: all places empty
    EXPECT_EQ(edit.Value(), QStringLiteral("   \u00B0  .    ' "));
}

TEST(TemplateEdit, CaretBounds) {
    TemplateEdit edit;
    edit.SetTemplate(QStringLiteral(" 99\u00B099.9999'L"));
    edit.SetCaretBounds(1, 12);
    edit.setCursorPosition(5);
    QTest::keyClick(&edit, Qt::Key_Home);
    EXPECT_EQ(edit.cursorPosition(), 1);
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.cursorPosition(), 1);
    QTest::keyClick(&edit, Qt::Key_End);
    // End goes to 13, the text's length, past the upper bound of 12 that stops Right below.
    EXPECT_EQ(edit.cursorPosition(), 13);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 13);
    edit.setCursorPosition(11);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 12);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 12);
}

TEST(TemplateEdit, ShortcutsAndEnterAreLeftToTheWindow) {
    TemplateEdit edit;
    edit.SetTemplate(QStringLiteral("99:99:99"));
    edit.SetValue(QStringLiteral("12:34:56"));
    // A key event starts out accepted, so a false isAccepted() afterwards shows that the edit
    // passed it on.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCoreApplication::sendEvent(&edit, &paste);
    EXPECT_FALSE(paste.isAccepted());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&edit, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(edit.Value(), QStringLiteral("12:34:56"));
}

}  // namespace
