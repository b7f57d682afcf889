/*
 * Runs the life of a pick-list pop-up: the shared constructor builds the window, has a maker
 * function create the sheet, shows both and starts listening for events. Escape, deactivation and
 * closing events only release the window; its destruction then deletes the chooser. The two
 * derived classes differ in the maker, the param and the help page posted at the end.
 */
#include "sheets/cuiFlector.h"

#include <set>

#include "cells/cellcapsule.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/popupform.h"
#include "sheets/popups.h"

namespace {

ChooserSheetMaker& MchSheetMaker() {
    // A static inside the function exists from the first call on, so a maker can be registered
    // even while other static objects are still being constructed.
    static ChooserSheetMaker maker;
    return maker;
}

std::unique_ptr<cuiSheet> MakePlainSheet(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id,
                                         int start_index, cmcGTex& texts, std::string_view key,
                                         TCustomImageList* images) {
    return std::make_unique<cuiSheet>(owner, capsule, start_cell_id, start_index, texts, key, images);
}

// The choosers whose windows are open.
std::set<PopupChooser*>& OpenChoosers() {
    static std::set<PopupChooser*> open;
    return open;
}

// The argument is a direction, not a number of windows: the constructor passes 1 and the
// destructor 0.
void CountModal(int open) {
    if (indEnviron* environ = Environ()) environ->CountModalWindow(open);
}

}  // namespace

ChooserSheetMaker SetMchSheetMaker(ChooserSheetMaker maker) {
    // The moved-from function is assigned anew at once. Passing the returned maker back in
    // restores the earlier state.
    ChooserSheetMaker previous = std::move(MchSheetMaker());
    MchSheetMaker() = std::move(maker);
    return previous;
}

PopupChooser::PopupChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index, cmcGTex& texts,
                           std::string_view key, const ChooserSheetMaker& make, const std::string* param)
    : owner_(capsule.Owner), texts_(&texts), key_(key), images_(capsule.Images) {
    form_ = new TPopupForm(owner_.data());
    form_->setWindowTitle(QString::fromStdString(LookupText("GI_Sys_AppTitle", 0)));

    // The sheet gets key_, the chooser's own copy, because the caller's string view may not last
    // as long as the window.
    sheet_ = make(form_, &capsule, start_cell_id, start_index, *texts_, key_, images_);
    if (param) sheet_->SetParam(*param);
    sheet_->SetChooserMode(true);
    if (const SheetCellHandler& engine = PopupEngineForTest()) sheet_->SetCellHandler(engine);
    CountModal(1);
    sheet_->Show();

    // The size comes from the shown sheet and has to be settled before the window is placed at the
    // cell.
    FitPopupToSheet(capsule, form_, *sheet_);
    sheet_->ScrollHome();
    PlacePopupAtCell(capsule, form_);

    // Hooked up before show(), so that a deactivation right after it is not missed.
    form_->OnDestroy = [this] { OnFormDestroy(); };
    form_->OnDeactivate = [this] { OnFormDeactivate(); };
    form_->OnKeyDown = [this](int& key, ShiftState) { OnFormKeyDown(key); };
    // A Qt pop-up lies over every other window of the program and takes the keyboard grab.
    form_->show();
    if (cuiGrid* grid = sheet_->Grid()) grid->setFocus();

    TheEvMan().AddListener(&EvMethod<PopupChooser, &PopupChooser::OnEvent>, this);
    listening_ = true;
    OpenChoosers().insert(this);
}

PopupChooser::~PopupChooser() {
    OpenChoosers().erase(this);
    CountModal(0);
    // The option chooser hands the help pane back the page of the edited cell.
    const indEnviron* env = Environ();
    if (posts_help_ && env && !env->View.HelpPageName.empty()) TheEvMan().PostText(ev::ShowCellHelp, "");
    // Done before the sheet goes, so that the event sent by its destruction does not reach this
    // half-destroyed chooser.
    if (listening_) TheEvMan().RemoveListener(&EvMethod<PopupChooser, &PopupChooser::OnEvent>, this);
    sheet_.reset();  // tells the pop-ups over its grid (event 1)
}

PopupChooser* PopupChooser::OfForm(const QWidget* form) {
    for (PopupChooser* chooser : OpenChoosers())
        if (form && chooser->form_ == form) return chooser;
    return nullptr;
}

void PopupChooser::OnFormKeyDown(int& key) {
    if (key != vk::kEscape) return;
    // Clearing the key marks it as used; other keys pass on unchanged to the sheet.
    key = 0;
    form_->SetModalResult(TForm::mrCancel);
    form_->Release();
}

void PopupChooser::OnFormDeactivate() { form_->Release(); }

// Must stay the last access to the object; form handlers may not touch members afterwards.
void PopupChooser::OnFormDestroy() { delete this; }

void PopupChooser::OnEvent(const cmcEvRec& event) {
    // Its grid closing and the closing of the cell editors both close it without a commit.
    if (ReadPopupEvent(event, owner_.data(), !form_->IsReleased()) != PopupEvent::None) form_->Release();
}

cuiFlector::cuiFlector(const cmcCellCapsule& capsule, int start_cell_id, int start_index, cmcGTex& texts,
                       std::string_view sheet_key)
    : PopupChooser(capsule, start_cell_id, start_index, texts, sheet_key, MakePlainSheet, nullptr) {
    // Set after the base constructor has run; it is read only in the base destructor.
    posts_help_ = true;
}

// The maker is looked up at each opening, so a later registration affects only choosers opened
// after it.
indFlector::indFlector(const cmcCellCapsule& capsule, int start_cell_id, int start_index, cmcGTex& texts,
                       std::string_view sheet_key, const std::string& param)
    : PopupChooser(capsule, start_cell_id, start_index, texts, sheet_key,
                   MchSheetMaker() ? MchSheetMaker() : ChooserSheetMaker(MakePlainSheet), &param) {}
