// The two diagnostic windows of the controller's events: a free-text log (event 5 opens it,
// event 22 appends a line) and an image dump of the document in the sheet
// "GI_Sheet_EeDebugWin" (event 6 opens it, 23 repaints it, 24 moves its cursor to an image
// address). Nothing in the program raises these events; the windows answer them when they
// are raised. Each frees itself when its form closes.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <string>

#include "cells/cellsupport.h"

class QWidget;
class TCustomImageList;
class TPanel;
class cmcGTex;
class cuiSheet;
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

class cuiEeDebugWin {
public:
    cuiEeDebugWin(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                  TCustomImageList* images);
    ~cuiEeDebugWin();
    cuiEeDebugWin(const cuiEeDebugWin&) = delete;
    cuiEeDebugWin& operator=(const cuiEeDebugWin&) = delete;

    void OnEvent(const cmcEvRec& event);
    void OnSetComp();
    void OnRedraw();

    QWidget* Form() const { return form_; }
    cuiSheet* Sheet() const { return sheet_.get(); }
    // Close, "Set Comp", "Redraw".
    QPushButton* Button(int i) const { return buttons_[i]; }

    // The grid position of an image address.
    static int ColumnOf(intptr_t address) { return static_cast<int>(address % 16) * 2 + 3; }
    static int RowOf(intptr_t address) { return static_cast<int>(address / 16) + 3; }

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    QPointer<QWidget> owner_;
    QPointer<QWidget> form_;
    QPointer<TPanel> panel_;
    QPointer<QPushButton> buttons_[3];
    cells::indActiveCell active_;
    std::unique_ptr<cuiSheet> sheet_;
    bool releasing_ = false;
};
