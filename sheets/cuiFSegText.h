// The segment-text editor: a borderless window next to a name or message cell in the radio's
// segment font. From top to bottom: a one-line box in which the text is typed percent-escaped
// (so that every byte the radio shows, the user-defined characters too, can be entered), a
// preview drawing the text as the radio shows it, a picker sheet of the characters
// ("GI_Sheet_Sel_Text", cell id 1 with the character code as index) and OK and Cancel.
//
// The text is committed once through the cell engine (mode 2, the escaped text as InputText)
// by OK, Enter in the box, Enter in the picker, the loss of the activation and the
// close-editors event; Escape in the box, Cancel and the closing of the cell's grid drop it.
// The opener makes the editor with new and forgets it: it deletes itself when its window is
// destroyed.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cells/segfont.h"
#include "common/cmcBuff.h"
#include "platform/workarea.h"

class CellCanvas;
class cmcCellCapsule;
class cmcGTex;
class cuiSheet;
class QLineEdit;
class QPainter;
class QPushButton;
class TPanel;
class TPopupForm;
struct cmcEvRec;

class cuiFSegText {
public:
    static constexpr int kMemoLimit = 1024;  // characters of the escaped text

    // `start` is the field's bytes, `length` its size (8 or 100); `select_all`: the whole text
    // is selected (Enter opened the editor), else the caret stands at its end (a typed
    // character opened it and is part of `start`).
    cuiFSegText(const cmcCellCapsule& capsule, cmcGTex& texts, const std::vector<uint8_t>& start, bool select_all,
                int length, const SegUserGlyphs& user_glyphs);
    cuiFSegText(const cuiFSegText&) = delete;
    cuiFSegText& operator=(const cuiFSegText&) = delete;

    // The picker sheet's cell handler.
    int OnPickCell(cmcCellCapsule& capsule, int notify);
    // Puts the escaped form of one character at the caret, in place of the selection; codes
    // 0..15 insert nothing.
    void InsertChar(int code);
    void Commit();

    TPopupForm* Form() const { return form_; }
    QLineEdit* Memo() const { return memo_; }
    QWidget* Preview() const { return preview_; }
    cuiSheet* Picker() const { return picker_.get(); }
    QPushButton* OkButton() const { return ok_button_; }
    QPushButton* CancelButton() const { return cancel_button_; }
    // The current text as bytes.
    const cmcBuff& TextBytes() const { return text_bytes_; }
    // Draws the preview's text in the segment font into the rectangle (the preview's inside).
    void DrawPreviewText(CellCanvas& canvas, const WinRect& rect) const;
    // The rows and characters a row of the preview.
    int PreviewRows() const;
    int PreviewColumns() const;

private:
    // Called from the window's destruction only.
    ~cuiFSegText();
    void OnMemoChange();
    void PaintPreview(QPainter& painter);
    void OnEvent(const cmcEvRec& event);
    void Cancel();

    std::unique_ptr<cmcCellCapsule> capsule_;
    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    SegUserGlyphs user_glyphs_{};
    int length_ = 8;
    int edited_cell_id_ = 0;
    TPopupForm* form_ = nullptr;
    TPanel* memo_panel_ = nullptr;
    TPanel* preview_panel_ = nullptr;
    TPanel* picker_panel_ = nullptr;
    QLineEdit* memo_ = nullptr;
    QWidget* preview_ = nullptr;
    std::unique_ptr<cuiSheet> picker_;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    cmcBuff text_bytes_;
    bool cancelled_ = false;
    bool committed_ = false;
    bool listening_ = false;
};
