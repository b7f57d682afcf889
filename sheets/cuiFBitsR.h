// The bit-field editor: a borderless window next to a bit-field cell with one row of labelled
// check cells (one per option) and OK and Cancel. Space or a double click toggles the option
// under the cursor; OK, a click elsewhere or event 21 commits the value once to the cell
// through the cell engine (mode 2, the value as decimal InputText); Cancel, Escape and event 1
// naming the cell's grid drop it.
//
// The value: the option in column k (k = 1 for the first) is bit 26 - k. Options are labelled
// First .. Last; at most 26 options are shown (Last is limited to First + 25).
//
// cuiFBitsRBase is the window, its grid and buttons and the life cycle; cuiFBitsR knows the
// bits. The opener makes the editor with new and forgets it: it deletes itself when its window
// is destroyed. While open it counts as a modal window and answers 1 to event 25 for its grid.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cells/cellcanvas.h"
#include "cells/cellcapsule.h"
#include "platform/workarea.h"

class cuiSheet;
class cmcGTex;
class CellCanvas;
class QPushButton;
class TPanel;
class TPopupForm;
struct cmcEvRec;

// The caption of option n for a label kind: kind 2 shows 10 as "0"; kind 3 shows 1..9, then
// letters (10 "A" ...) with 17 as "Z"; any other kind the number.
std::string BitFieldLabel(int n, int kind);
// The 32 lines of the editor's private description table for the options first..last.
std::vector<std::string> BitFieldTemplateLines(int first, int last, int kind);
// The six points of the check mark in a cell rectangle: a tick in a square of side 0.7 times
// the rectangle's smaller side, centred.
std::vector<CellPoint> CheckMarkPolygon(const WinRect& rect);

class cuiFBitsRBase {
public:
    static constexpr int kMaxOptions = 26;

    cuiFBitsRBase(const cmcCellCapsule& capsule, cmcGTex& texts, int first, int last, int kind,
                  const std::string* sheet_key);
    cuiFBitsRBase(const cuiFBitsRBase&) = delete;
    cuiFBitsRBase& operator=(const cuiFBitsRBase&) = delete;

    virtual int HandleCell(cmcCellCapsule& capsule, int notify);
    virtual void OnOk() {}
    virtual void OnCancel() {}
    virtual void OnClose() {}
    virtual void OnDestroy() {}

    TPopupForm* Form() const { return form_; }
    cuiSheet* Sheet() const { return sheet_.get(); }
    QPushButton* OkButton() const { return ok_button_; }
    QPushButton* CancelButton() const { return cancel_button_; }
    bool Cancelled() const { return cancelled_; }
    int First() const { return first_; }
    int Last() const { return last_; }

    void OnEvent(const cmcEvRec& event);

protected:
    // Called from the window's destruction only.
    virtual ~cuiFBitsRBase();
    // The capsule copy the commit goes through.
    cmcCellCapsule& CapsuleCopy() { return *capsule_; }

    // Shows the window: made by the derived class's constructor once its fields are set, so
    // that the cells it draws see them.
    void Open();

private:
    void Commit();

    std::unique_ptr<cmcCellCapsule> capsule_;
    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    std::unique_ptr<cmcGTex> template_table_;
    std::string sheet_key_;
    TPopupForm* form_ = nullptr;
    TPanel* grid_panel_ = nullptr;
    std::unique_ptr<cuiSheet> sheet_;
    bool cancelled_ = false;
    int kind_ = 0;
    int first_ = 0, last_ = 0;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    bool listening_ = false;
};

class cuiFBitsR : public cuiFBitsRBase {
public:
    // The bit-field cell passes draw style 1 (check marks), kind 0, 2 or 3 and no sheet key.
    cuiFBitsR(const cmcCellCapsule& capsule, int32_t value, int first, int last, int kind, int draw_style,
              const std::string* sheet_key = nullptr);

    int HandleCell(cmcCellCapsule& capsule, int notify) override;
    void OnOk() override;

    int32_t Value() const { return value_; }
    bool Committed() const { return committed_; }

protected:
    ~cuiFBitsR() override = default;

private:
    int32_t value_ = 0;
    int draw_style_ = 1;
    bool committed_ = false;
};
