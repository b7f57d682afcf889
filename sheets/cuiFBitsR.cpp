/*
 * Shows a row of check cells in a small popup window and keeps the edited bits until they are
 * committed. Open() builds the panels, generates a private description table when no sheet key was
 * given, shows the sheet, sizes the form from it and then connects buttons, form hooks and the
 * event listener. From then on the sheet hands its cells to HandleCell, which flips and paints
 * bits of the value. OK, deactivation and events share the OnOk path, and the form's destruction
 * deletes the editor.
 */
#include "sheets/cuiFBitsR.h"

#include <QPushButton>
#include <algorithm>

#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "sheets/cuiSheet.h"
#include "sheets/popups.h"

namespace {

constexpr char kTemplateKey[] = "GI_Sheet_FBitsR";  // not-a-text-key: the private template's key
constexpr int kPanelBorder = 5;
constexpr int kButtonGap = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// Open() passes 1 and the destructor 0, so the two calls must stay paired. Without an environment
// nothing is counted.
void CountModal(int open) {
    if (indEnviron* environ = Environ()) environ->CountModalWindow(open);
}

}  // namespace

std::string BitFieldLabel(int n, int kind) {
    if (kind == 2 && n == 10) return "0";
    // 10 + 55 is 65, the code of "A", and 16 gives "G"; 17 would give "H" but is shown as "Z".
    if (kind == 3 && n >= 10) return n == 17 ? "Z" : std::string(1, static_cast<char>(n + 55));
    return std::to_string(n);
}

std::vector<std::string> BitFieldTemplateLines(int first, int last, int kind) {
    // The same limit as in the constructor, for direct callers: first 1 and last 40 give 26, and a
    // last below first gives a single option.
    last = std::clamp(last, first, first + cuiFBitsRBase::kMaxOptions - 1);
    std::string labels;
    for (int n = first; n <= last; ++n) labels += "|{($iChI)}" + BitFieldLabel(n, kind) + "|";
    std::string bits;
    const int options = last - first + 1;
    // k restarts at 1 whatever `first` is: options 5..7 become CL_FBits[1] to CL_FBits[3].
    // HandleCell works out the bit from this index, not from the label.
    for (int k = 1; k <= options; ++k) {
        bits += "|{($eWh)^(%CL_FBits[" + std::to_string(k) + "])}9|";
        // Separators stand between the options only, so three options get two.
        if (k < options) bits += "{($iQp)}";
    }
    return {
        "#GI_Sheet_FBitsR_Style",
        "(FixedCols=1)(FixedRows=1)",
        "#GI_Sheet_FBitsR_BasicCell",
        "{($Basic)(PopupMenu=GI_PMenu_NoItem)}",
        "#GI_Sheet_FBitsR_Cells",
        "",
        labels,
        "",
        bits,
        "",
        "",
        "#",
        "#CellModel_iChI",
        "^-WH(Color=clGray)(Font=,,clWhite,,,fsBold,)",
        "#CellModel_eWh",
        "S<_WHB",
        "#CellModel_iQp",
        "(%CT_Null.CL_Misc_QuarterPillar)",
        "#CellModel_Basic",
        "<-(Color=clWindow)(Font=DEFAULT_CHARSET,,clWindowText,-17,,,)(PopupMenu=GI_PMenu_Edit)",
        "#GI_PMenu_NoItem_BasicCell",
        "{($Basic)}",
        "#GI_PMenu_NoItem_Body",
        "+No item\t{(%CT_PopupMenu.CL_PMenu_NoItem)}",
        "#",
        "#GI_PMenu_Edit_BasicCell",
        "{($Basic)(%CT_PopupMenu.)}",
        "#GI_PMenu_Edit_Body",
        "+Edit...\t{(%CT_PopupMenu.CL_PMenu_Edit:Enter)}",
        "#",
        "#End_Of_Ovl",
        "",
    };
}

// Centres the square along the longer side and leaves 15 percent of the smaller side free at its
// edges. A 40 x 20 cell at 0,0 has d = 20, x_offset = (20 + 6) / 2 = 13 and y_offset = 3, so the
// square is 14 wide and spans x 13..27 and y 3..17.
std::vector<CellPoint> CheckMarkPolygon(const WinRect& rect) {
    const int w = rect.Width(), h = rect.Height();
    const int d = std::min(w, h);
    const int x_offset = w > h ? int((w - h + h * 0.3) * 0.5) : int(w * 0.3 * 0.5);
    const int y_offset = h > w ? int((h - w + w * 0.3) * 0.5) : int(h * 0.3 * 0.5);
    const int x0 = rect.left + x_offset, y0 = rect.top + y_offset;
    static constexpr double kShape[6][2] = {{0, 0.4}, {0, 0.6}, {0.4, 1}, {1, 0.35}, {1, 0.15}, {0.4, 0.7}};
    std::vector<CellPoint> points;
    for (const auto& [fx, fy] : kShape) points.push_back({int(x0 + d * fx * 0.7), int(y0 + d * fy * 0.7)});
    return points;
}

cuiFBitsRBase::cuiFBitsRBase(const cmcCellCapsule& capsule, cmcGTex& texts, int first, int last, int kind,
                             const std::string* sheet_key)
    : capsule_(std::make_unique<cmcCellCapsule>()), owner_(capsule.Owner), texts_(&texts), kind_(kind),
      first_(first), last_(std::clamp(last, first, first + kMaxOptions - 1)) {
    // The editor outlives this call, so it keeps its own copy for the sheet and the later commit.
    capsule_->CopyFrom(capsule);
    if (sheet_key) sheet_key_ = *sheet_key;
}

void cuiFBitsRBase::Open() {
    const cmcCellCapsule& capsule = *capsule_;
    form_ = new TPopupForm(owner_.data());
    form_->setWindowTitle(QString::fromStdString(LookupText("GI_Sys_AppTitle", 0)));
    KeepChildrenAligned(form_);

    auto* outer = new TPanel(form_);
    outer->SetBevel(TBevel::Raised, 2);
    SetControlAlign(outer, TAlign::Client);
    // The button panel first: the alignment goes in creation order.
    auto* button_panel = new TPanel(outer);
    button_panel->SetBevel(TBevel::None, 0);
    button_panel->SetBorderWidth(kPanelBorder);
    SetControlAlign(button_panel, TAlign::Bottom);
    grid_panel_ = new TPanel(outer);
    grid_panel_->SetBevel(TBevel::None, 0);
    grid_panel_->SetBorderWidth(kPanelBorder);
    SetControlAlign(grid_panel_, TAlign::Client);

    ok_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 0)), button_panel);
    cancel_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 1)), button_panel);
    ok_button_->resize(kButtonWidth, kButtonHeight);
    cancel_button_->resize(kButtonWidth, kButtonHeight);
    ok_button_->setDefault(true);
    form_->SetDefaultButton(ok_button_);
    form_->SetCancelButton(cancel_button_);

    cmcGTex* sheet_texts = texts_;
    std::string key = sheet_key_;
    if (key.empty()) {
        // The table is a member because the sheet made from it lives on after Open() returns.
        template_table_ = std::make_unique<cmcGTex>();
        template_table_->UseLines(BitFieldTemplateLines(first_, last_, kind_));
        sheet_texts = template_table_.get();
        key = kTemplateKey;
    }
    sheet_ = std::make_unique<cuiSheet>(grid_panel_, &capsule, 1, 0, *sheet_texts, key, capsule.Images);
    // Set before Show(), so that the first cells already come here. Open() runs in the derived
    // constructor's body, where the virtual call reaches cuiFBitsR::HandleCell. The sheet and the
    // commit share capsule_, so its old answer is dropped before each cell.
    sheet_->SetCellHandler([this](cmcCellCapsule& cell, int notify) {
        capsule_->Answer = nullptr;
        return HandleCell(cell, notify);
    });
    CountModal(1);
    {
        std::optional<ScopedCellModelTable> models;
        // The private table brings its own cell models, such as iChI and eWh; they are put in
        // force for Show() and withdrawn at the end of this block. A sheet from a caller's key
        // needs none of this.
        if (template_table_) models.emplace(*template_table_);
        sheet_->Show();
    }

    // Buttons at the right of their panel, which is as high as they are plus the border.
    ResizeControl(form_, 400, 200);
    ResizeControl(button_panel, button_panel->width(), cancel_button_->height() + kPanelBorder);
    AlignChildren(outer);

    cuiGrid* grid = sheet_->Grid();
    grid->SetScrollBars(GridScrollBars::None);
    const int w = sheet_->GetFitWidth();
    // The grid's whole height: a fixed cut of 12 pixels would hide most of the bit row here.
    const int h = sheet_->GetFitHeight();
    // The width that the buttons need: 75 + 75 + 10 + 8 = 168 pixels, the least width for the
    // grid's part.
    const int m = ok_button_->width() + cancel_button_->width() + 2 * kPanelBorder + kButtonGap;
    // Adds the surroundings to the wanted size. With a form 200 high, a grid panel 150 high and h
    // = 60, the form becomes 110 high.
    ResizeControl(form_, std::max(w, m) + (form_->width() - grid_panel_->width()),
                  form_->height() + h - grid_panel_->height());
    // Computed after the last resize, since the button panel's width follows the form's.
    const int cancel_left = button_panel->width() - cancel_button_->width() - kPanelBorder;
    cancel_button_->move(cancel_left, 0);
    ok_button_->move(cancel_left - ok_button_->width() - kButtonGap, 0);
    PlacePopupAtCell(capsule, form_);

    QObject::connect(ok_button_, &QPushButton::clicked, form_, [this] {
        OnOk();
        form_->Release();
    });
    QObject::connect(cancel_button_, &QPushButton::clicked, form_, [this] {
        OnCancel();
        // Set before Release(), so that a deactivation during closing finds the editor cancelled.
        cancelled_ = true;
        form_->Release();
    });
    form_->OnClose = [this] { OnClose(); };
    form_->OnDestroy = [this] {
        OnDestroy();
        // Must stay the last statement: no field may be touched after it. It also means that the
        // editor has to be made with new.
        delete this;
    };
    form_->OnDeactivate = [this] { CloseEditorForm(*form_, cancelled_, [this] { OnOk(); }); };
    form_->show();
    grid->setFocus();
    TheEvMan().AddListener(&EvMethod<cuiFBitsRBase, &cuiFBitsRBase::OnEvent>, this);
    listening_ = true;
}

cuiFBitsRBase::~cuiFBitsRBase() {
    CountModal(0);
    // Removed so that the event manager does not call a deleted object; the flag covers an editor
    // whose Open() never got as far as adding it.
    if (listening_) TheEvMan().RemoveListener(&EvMethod<cuiFBitsRBase, &cuiFBitsRBase::OnEvent>, this);
    // The sheet goes before the table that it may have been built on.
    sheet_.reset();
    template_table_.reset();
}

int cuiFBitsRBase::HandleCell(cmcCellCapsule&, int) { return 0; }

void cuiFBitsRBase::OnEvent(const cmcEvRec& event) {
    if (!form_) return;
    AnswerEditorEvent(event, owner_.data(), *form_, cancelled_, [this] { OnOk(); });
}

cuiFBitsR::cuiFBitsR(const cmcCellCapsule& capsule, int32_t value, int first, int last, int kind, int draw_style,
                     const std::string* sheet_key)
    : cuiFBitsRBase(capsule, TheGTex(), first, last, kind, sheet_key), value_(value), draw_style_(draw_style) {
    // Called here and not in the base, because value_ and draw_style_ must be set before the first
    // cell is drawn.
    Open();
}

int cuiFBitsR::HandleCell(cmcCellCapsule& capsule, int notify) {
    if (!capsule.Cell || capsule.Cell->CellId != cells::CL_FBits) return RunPopupEngine(capsule, 0);
    // Index 1 is bit 25 and index 26 is bit 0. An index of 27 gives -1, which has_bit rules out,
    // as such a shift would be undefined.
    const int bit = 26 - capsule.Cell->Index;
    const bool has_bit = bit >= 0 && bit < 32;
    bool state = has_bit && ((static_cast<uint32_t>(value_) >> bit) & 1u) != 0;
    if (has_bit && (capsule.Key == kKeySpace || capsule.Key == kKeyDblClick)) {
        state = !state;
        // The mask work is unsigned, so that bit 31 needs no signed shift. With value 0, toggling
        // index 26 gives 1 and toggling it again gives 0.
        const uint32_t mask = 1u << bit;
        value_ = static_cast<int32_t>(state ? (static_cast<uint32_t>(value_) | mask)
                                            : (static_cast<uint32_t>(value_) & ~mask));
    }
    capsule.Text.clear();
    // Runs after the toggle and so paints the new state. The mark takes the font's colour.
    if (capsule.Canvas && state && draw_style_ == 1) {
        CellCanvas& canvas = *capsule.Canvas;
        canvas.SetBrushColor(canvas.FontColor());
        const std::vector<CellPoint> mark = CheckMarkPolygon(capsule.CellRect);
        canvas.FillPolygon(mark);
    }
    if (notify != 0) capsule.Refresh(RefreshSelf);
    return 0;
}

void cuiFBitsR::OnOk() {
    if (committed_) return;
    // Set before the commit, so that a second OnOk, from a deactivation or an event during it,
    // returns at once.
    committed_ = true;
    CommitPopupText(CapsuleCopy(), std::to_string(value_));
}
