// Alt with a character key types nothing into a text box: on Windows the key goes to the menu
// bar's access keys and an edit control never sees it as text, while Qt's text boxes would
// type the character. Installed once for the application, the filter drops such key presses
// aimed at a text box (line edits, plain and rich text edits, spin boxes). A key that matches
// a shortcut (a menu bar's access key) never reaches it. Ctrl with Alt (AltGr on Windows)
// still types.
#pragma once

class QKeyEvent;
class QObject;

// Whether `event`, aimed at `receiver`, is a character typed with Alt into a text box.
bool IsAltTypingIntoTextBox(const QObject* receiver, const QKeyEvent& event);
// Installs the filter on the application (once; later calls do nothing).
void StopAltTypingInTextBoxes();
