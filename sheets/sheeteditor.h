// The in-place text editor of a sheet: a plain-text editor without border, laid over the
// current cell on the grid's panel. Enter never breaks a line (the sheet takes it), the text
// is held to a length in characters, input methods are off. Leaving it commits, to the menu
// bar and the window's menus too, except when the window loses activation or the editor's own
// context menu opens (the editor is still there on return). While hidden, the focus it is
// given goes to its stand-in (the grid): the menu bar hands the focus back to the widget that
// had it when the menu bar was entered.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <string>

#include "platform/gridkeys.h"

class SheetCellEditor : public QPlainTextEdit {
public:
    explicit SheetCellEditor(QWidget* parent);

    // A key going down (a virtual-key code); setting it to 0 consumes it.
    std::function<void(int& key, ShiftState shift)> OnKeyDown;
    // The editor lost the input focus (commit); not run while detached.
    std::function<void()> OnExit;

    void SetMaxLength(int characters);
    int MaxLength() const { return max_length_; }
    std::string Utf8Text() const;
    void SetUtf8Text(const std::string& text);
    // Selects `length` characters from `start` (both clamped to the text).
    void SetSelection(int start, int length);
    // Hides the editor without running OnExit.
    void HideQuietly();
    // The widget that takes the focus in place of the hidden editor.
    void SetStandIn(QWidget* stand_in) { stand_in_ = stand_in; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void HoldLength();

    int max_length_ = 1024;
    bool quiet_ = false;
    QPointer<QWidget> stand_in_;
};
