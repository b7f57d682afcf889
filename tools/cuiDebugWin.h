// The two diagnostic windows of the controller's events: a free-text log (event 5 opens it,
// event 22 appends a line) and an image dump of the whole document, 16 bytes a row (event 6
// opens it, 23 repaints it, 24 moves its cursor to an image address). Nothing in the program
// raises these events; the windows answer them when they are raised. Each frees itself when
// its form closes.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <string>

#include "platform/workarea.h"
#include "sheets/cuiGrid.h"

class QWidget;
class TPanel;
class cmcEeprom;
class cmcGTex;
struct cmcEvRec;

class cuiDebugWin {
public:
    explicit cuiDebugWin(QWidget* owner);
    ~cuiDebugWin();
    cuiDebugWin(const cuiDebugWin&) = delete;
    cuiDebugWin& operator=(const cuiDebugWin&) = delete;

    void OnEvent(const cmcEvRec& event);
    QWidget* Form() const { return form_; }
    QPlainTextEdit* Memo() const { return memo_; }

    static constexpr int kMinHeight = 100;

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    QPointer<QWidget> form_;
    QPointer<QPlainTextEdit> memo_;
    bool releasing_ = false;
};

// The dump is a grid of three header rows and one row per 16 bytes of the document, with the
// address in column 0 and each byte in column (byte mod 16) x 2 + 3 (the columns between are
// gaps). Only the rows in sight are drawn, each from the document as it stands, so the whole
// image is shown without building a cell for each byte.
class cuiEeDebugWin {
public:
    cuiEeDebugWin(QWidget* owner, const std::string& caption, cmcGTex& texts);
    ~cuiEeDebugWin();
    cuiEeDebugWin(const cuiEeDebugWin&) = delete;
    cuiEeDebugWin& operator=(const cuiEeDebugWin&) = delete;

    void OnEvent(const cmcEvRec& event);
    void OnSetComp();
    void OnRedraw();

    QWidget* Form() const { return form_; }
    cuiGrid* Grid() const { return grid_; }
    // Close, "Set Comp", "Redraw".
    QPushButton* Button(int i) const { return buttons_[i]; }

    static constexpr int kHeaderRows = 3;
    static constexpr int kFirstByteColumn = 3;
    static constexpr int kColumns = kFirstByteColumn + 32;
    // The grid position of an image address.
    static int ColumnOf(intptr_t address) { return static_cast<int>(address % 16) * 2 + kFirstByteColumn; }
    static int RowOf(intptr_t address) { return static_cast<int>(address / 16) + kHeaderRows; }
    // The text of a grid cell: the header captions, the row's address, a byte of `image` in
    // hexadecimal ("--" past its end) or nothing.
    static std::string CellText(const cmcEeprom* image, int col, int row);

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void DrawCell(int col, int row, const WinRect& rect, unsigned state);
    QPointer<QWidget> owner_;
    QPointer<QWidget> form_;
    QPointer<TPanel> panel_;
    QPointer<cuiGrid> grid_;
    QPointer<QPushButton> buttons_[3];
    bool releasing_ = false;
};
