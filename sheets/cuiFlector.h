// The pop-up choosers of pick-list cells: a borderless window next to the edited cell holding
// a sheet of the options. Enter, a double click or a click picks (the sheet commits the pick to
// the edited cell through the cell engine in mode 2 and hides the window); Escape, a click
// elsewhere, event 1 naming the edited cell's grid and event 21 close it without a change.
//
// cuiFlector holds a plain sheet of an option list; indFlector holds a memory-channel sheet
// whose rows come from a block of the image named by its param. The opener makes a chooser
// with new and forgets it: the chooser lives until its window is destroyed and deletes itself
// then. While open it counts as a modal window and answers 1 to event 25 asked for its grid.
// When the option chooser closes while a help page is remembered, it posts event 116 so the
// help pane shows the edited cell's page again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sheets/cuiSheet.h"

class TPopupForm;
class cmcGTex;
struct cmcEvRec;

// Makes the sheet of a chooser: (owner window, capsule, start cell id, start index, text
// table, key, image list).
using ChooserSheetMaker = std::function<std::unique_ptr<cuiSheet>(
    QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index, cmcGTex& texts,
    std::string_view key, TCustomImageList* images)>;

// The maker of the memory-channel sheet of indFlector (the memory-channel list sheet registers
// it at start-up); returns the previous one. Without one, indFlector shows a plain sheet of the
// key that keeps its param.
ChooserSheetMaker SetMchSheetMaker(ChooserSheetMaker maker);

// What both choosers share: the window, the sheet and the life cycle.
class PopupChooser {
public:
    PopupChooser(const PopupChooser&) = delete;
    PopupChooser& operator=(const PopupChooser&) = delete;

    TPopupForm* Form() const { return form_; }
    cuiSheet* Sheet() const { return sheet_.get(); }
    // The open chooser whose window that is; none for any other window.
    static PopupChooser* OfForm(const QWidget* form);

    // Handlers of the window and the listener.
    void OnFormKeyDown(int& key);
    void OnFormDeactivate();
    void OnFormDestroy();
    void OnEvent(const cmcEvRec& event);

protected:
    // Steps of the construction up to showing the window; `param` goes to the sheet's SetParam
    // before it is shown when given.
    PopupChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index, cmcGTex& texts,
                 std::string_view key, const ChooserSheetMaker& make, const std::string* param);
    // Called from the window's destruction only.
    virtual ~PopupChooser();

    // Set by the option chooser: closing posts event 116 (show the cell's help page) while a
    // help page is remembered.
    bool posts_help_ = false;

private:
    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    std::string key_;
    TCustomImageList* images_ = nullptr;
    TPopupForm* form_ = nullptr;
    std::unique_ptr<cuiSheet> sheet_;
    bool listening_ = false;
};

class cuiFlector : public PopupChooser {
public:
    cuiFlector(const cmcCellCapsule& capsule, int start_cell_id, int start_index, cmcGTex& texts,
               std::string_view sheet_key);
};

class indFlector : public PopupChooser {
public:
    indFlector(const cmcCellCapsule& capsule, int start_cell_id, int start_index, cmcGTex& texts,
               std::string_view sheet_key, const std::string& param);
};
