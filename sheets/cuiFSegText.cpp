/*
 * Edits a text in a one-line box, with a painted preview above a sheet of characters to pick from.
 * The box holds the escaped form and text_bytes_ the plain bytes: a change in the box runs
 * OnMemoChange, which refills the bytes and repaints the preview. A picked character is inserted
 * into the box and so takes the same path. Commit sends the box's text to the cell once and
 * releases the form, Cancel only releases it, and the form's destruction deletes the editor.
 */
#include "sheets/cuiFSegText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/qtfontcolor.h"
#include "platform/customgrid.h"
#include "platform/paintbox.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "sheets/popups.h"
#include "sheets/sheetcanvas.h"

namespace {

constexpr char kPickerKey[] = "GI_Sheet_Sel_Text";
constexpr int kPanelBorder = 5;
constexpr int kButtonGap = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// Names up to this length take one row of 8 characters; longer texts rows of 25.
constexpr int kShortLength = 8;
constexpr int kLongRow = 25;

TPanel* MakePanel(QWidget* parent, TAlign align) {
    auto* panel = new TPanel(parent);
    panel->SetBevel(TBevel::None, 0);
    panel->SetBorderWidth(kPanelBorder);
    SetControlAlign(panel, align);
    return panel;
}

// The font of the edited cell: its own, else the definition it starts from; none: the form's.
const TFont* CellFont(const cmcCellCapsule& capsule) {
    const cmcCellObj* cell = capsule.Cell;
    if (!cell) return nullptr;
    // The pointer leads into the cell's own data, so the caller converts it at once and does not
    // keep it.
    if (cell->Font) return &*cell->Font;
    if (cell->Parent && cell->Parent->Font) return &*cell->Parent->Font;
    return nullptr;
}

}  // namespace

cuiFSegText::cuiFSegText(const cmcCellCapsule& capsule, cmcGTex& texts, const std::vector<uint8_t>& start,
                         bool select_all, int length, const SegUserGlyphs& user_glyphs)
    : capsule_(std::make_unique<cmcCellCapsule>()), owner_(capsule.Owner), texts_(&texts),
      user_glyphs_(user_glyphs), length_(std::max(length, 1)) {
    capsule_->CopyFrom(capsule);
    // Remembered for OnPickCell, which leaves cells with this id alone.
    edited_cell_id_ = capsule.Cell ? capsule.Cell->CellId : cells::kNoCellId;
    // Filled here directly, because the box gets its first text before textChanged is connected
    // and OnMemoChange does not run for it.
    text_bytes_.AssignBytes(start.data(), static_cast<int>(start.size()));

    form_ = new TPopupForm(owner_.data());
    form_->setWindowTitle(QString::fromStdString(LookupText("GI_Sys_AppTitle", 0)));
    KeepChildrenAligned(form_);
    auto* outer = new TPanel(form_);
    outer->SetBevel(TBevel::Raised, 2);
    SetControlAlign(outer, TAlign::Client);
    // Creation order is the alignment order: the two top panels, the buttons, then the picker.
    memo_panel_ = MakePanel(outer, TAlign::Top);
    preview_panel_ = MakePanel(outer, TAlign::Top);
    TPanel* button_panel = MakePanel(outer, TAlign::Bottom);
    button_panel->SetBorderWidth(0);
    picker_panel_ = MakePanel(outer, TAlign::Client);

    memo_ = new QLineEdit(memo_panel_);
    // The limit applies to the escaped text in the box, not to the plain bytes.
    memo_->setMaxLength(kMemoLimit);
    memo_->setContextMenuPolicy(Qt::NoContextMenu);
    SetControlAlign(memo_, TAlign::Client);
    if (const TFont* font = CellFont(capsule)) memo_->setFont(ToQFont(*font));
    const int font_h = QFontMetrics(memo_->font()).height();
    // The font is set before it is measured. The size hint is the lower bound, so that the box's
    // own frame and margins fit round a small font.
    const int memo_h = std::max(static_cast<int>(font_h * 1.5), memo_->sizeHint().height());
    ResizeControl(memo_panel_, memo_panel_->width(), memo_h + 2 * kPanelBorder);
    // A long text gets one and a half font heights for each row: length 60 takes 3 rows, and a
    // font 16 high gives 72 + 2 = 74 pixels.
    const int preview_h = length_ <= kShortLength ? memo_panel_->height() + 2
                                                  : static_cast<int>(font_h * 1.5 * PreviewRows()) + 2;
    ResizeControl(preview_panel_, preview_panel_->width(), preview_h);
    auto* preview = new TPaintBox(preview_panel_);
    preview->OnPaint = [this](QPainter& painter) { PaintPreview(painter); };
    preview_ = preview;
    SetControlAlign(preview_, TAlign::Client);

    ok_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 0)), button_panel);
    cancel_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 1)), button_panel);
    ok_button_->resize(kButtonWidth, kButtonHeight);
    cancel_button_->resize(kButtonWidth, kButtonHeight);
    ok_button_->setDefault(true);
    // 25 + 5 = 30 pixels: the buttons sit at the top edge and the rest is the gap below them.
    ResizeControl(button_panel, button_panel->width(), kButtonHeight + kPanelBorder);

    memo_->setText(QString::fromStdString(EscapePercentText(text_bytes_)));
    if (select_all) memo_->selectAll();
    else memo_->end(false);

    picker_ = std::make_unique<cuiSheet>(picker_panel_, &capsule, cells::Flex0, 0, *texts_, kPickerKey,
                                         capsule.Images);
    // Set before Show(), so that the first cells already go through OnPickCell.
    picker_->SetCellHandler([this](cmcCellCapsule& cell, int notify) { return OnPickCell(cell, notify); });
    picker_->Show();
    cuiGrid* grid = picker_->Grid();
    grid->SetScrollBars(GridScrollBars::Vertical);

    // The window as wide as the picker needs, its picker part five eighths as high.
    ResizeControl(form_, 400, 300);
    const int fit_w = picker_->GetFitWidth();
    // A fit height of 400 gives 250; the vertical scroll bar reaches the rows beyond.
    const int fit_h = picker_->GetFitHeight() * 5 / 8;
    const int buttons_w = 2 * kButtonWidth + kButtonGap + 2 * kPanelBorder;
    // The provisional 400 x 300 layout tells how much room lies round the picker; that is added to
    // the wanted size. The button positions below depend on the final width.
    ResizeControl(form_, std::max(fit_w, buttons_w) + (form_->width() - picker_panel_->width()),
                  form_->height() + fit_h - picker_panel_->height());
    const int cancel_left = button_panel->width() - kPanelBorder - kButtonWidth;
    cancel_button_->move(cancel_left, 0);
    ok_button_->move(cancel_left - kButtonGap - kButtonWidth, 0);
    PlacePopupAtCell(*capsule_, form_);

    // Keys in the box: Enter commits, Escape drops. In the picker they are the picker's; on
    // the buttons Enter and Escape act as OK and Cancel.
    form_->OnKeyDown = [this](int& key, ShiftState) {
        if (key != vk::kReturn && key != vk::kEscape) return;
        QWidget* focus = QApplication::focusWidget();
        // OnPickCell handles these keys itself: there Enter commits, while Escape only returns to
        // the box.
        if (focus && picker_panel_->isAncestorOf(focus)) return;
        if (key == vk::kReturn) Commit();
        else Cancel();
        // `key` is a reference; 0 tells the form that the key is used up.
        key = 0;
    };
    QObject::connect(memo_, &QLineEdit::textChanged, form_, [this] { OnMemoChange(); });
    QObject::connect(ok_button_, &QPushButton::clicked, form_, [this] { Commit(); });
    QObject::connect(cancel_button_, &QPushButton::clicked, form_, [this] { Cancel(); });
    form_->OnClose = [this] { form_->Release(); };
    // Nothing may touch the editor after this, and it has to be made with new.
    form_->OnDestroy = [this] { delete this; };
    // Passes Commit as the way to close with the value; after Cancel, cancelled_ is already set.
    form_->OnDeactivate = [this] { CloseEditorForm(*form_, cancelled_, [this] { Commit(); }); };
    form_->show();
    memo_->setFocus();
    TheEvMan().AddListener(&EvMethod<cuiFSegText, &cuiFSegText::OnEvent>, this);
    listening_ = true;
}

cuiFSegText::~cuiFSegText() {
    // Keeps the event manager from calling a deleted object.
    if (listening_) TheEvMan().RemoveListener(&EvMethod<cuiFSegText, &cuiFSegText::OnEvent>, this);
    // The picker's handler captures `this`, so the picker goes while the other fields still exist.
    picker_.reset();
}

// Rounds up: lengths 9 to 25 take one row, 26 takes two.
int cuiFSegText::PreviewRows() const { return length_ <= kShortLength ? 1 : (length_ + kLongRow - 1) / kLongRow; }

int cuiFSegText::PreviewColumns() const { return length_ <= kShortLength ? kShortLength : kLongRow; }

void cuiFSegText::OnMemoChange() {
    // Undoes the escaping, so that the preview shows the bytes and not their written form.
    text_bytes_ = UnescapePercentText(memo_->text().toStdString());
    preview_->update();
}

void cuiFSegText::PaintPreview(QPainter& painter) {
    const QWidget& box = *preview_;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws on the right and bottom edges too, hence the 1 taken off to keep the
    // frame inside the box.
    painter.drawRect(0, 0, box.width() - 1, box.height() - 1);
    QtSheetCanvas canvas(painter, preview_, box.palette());
    canvas.SetFontColor(clWindowText);
    DrawPreviewText(canvas, {1, 2, box.width() - 2, box.height() - 2});
}

void cuiFSegText::DrawPreviewText(CellCanvas& canvas, const WinRect& rect) const {
    cmcCellCapsule capsule;
    capsule.Canvas = &canvas;
    capsule.CellRect = rect;
    std::vector<uint8_t> text(text_bytes_.Data(), text_bytes_.Data() + text_bytes_.Length());
    // The closing 0 goes onto a copy, so text_bytes_ stays as typed. An empty text still hands
    // over one byte.
    text.push_back(0);
    DrawSegText(capsule, text, length_, PreviewColumns(), PreviewRows(), user_glyphs_);
}

// Handles keys first and then paints the cell, so a single call may do both. In Flex0 cells the
// index is the character code.
int cuiFSegText::OnPickCell(cmcCellCapsule& capsule, int notify) {
    const cmcCellObj* cell = capsule.Cell;
    if (!cell) return 0;
    if (cell->CellId == cells::Flex0) {
        const int code = cell->Index;
        const int key = capsule.Key;
        // Taken out of the capsule, so that the key is not acted on again after this call.
        capsule.Key = kKeyNone;
        if (key == kKeySpace || key == kKeyDblClick) {
            InsertChar(code);
            // Space leaves the focus in the picker for further picks; a double click returns to
            // the box.
            if (key == kKeyDblClick) memo_->setFocus();
        } else if (key == kKeyEnter) {
            Commit();
        } else if (key == kKeyBack || key == kKeyEsc) {
            memo_->setFocus();
        } else if (key >= 32 && key <= 255) {
            // A character typed while the picker has the focus. Bytes 128..255 arrive as the
            // negative keys -128..-1 and insert nothing.
            InsertChar(key);
            memo_->setFocus();
        }
        capsule.Text.clear();
        const uint8_t one[1] = {static_cast<uint8_t>(code)};
        // The test guards the cast above, which would turn code 256 into 0 and draw the wrong
        // character.
        if (code >= 0 && code <= 255) DrawSegTextNarrow(capsule, one, 1, 1, 1, user_glyphs_);
        return 0;
    }
    // Other cells of the sheet run through the popup engine; one with the edited cell's id is
    // answered with 0 and not run.
    if (cell->CellId != edited_cell_id_) return RunPopupEngine(capsule, notify);
    return 0;
}

void cuiFSegText::InsertChar(int code) {
    if (code < 0 || code > 255) return;
    cmcBuff one;
    one.AppendByte(static_cast<uint8_t>(code));
    // Escaped like the rest of the box's text. QLineEdit::insert replaces a selection if there is
    // one, else it inserts at the cursor, and the change signal updates the preview.
    memo_->insert(QString::fromStdString(EscapePercentText(one)));
}

void cuiFSegText::Commit() {
    // A released form commits nothing, so a deactivation that follows Cancel cannot write the text
    // after all.
    if (committed_ || form_->IsReleased()) return;
    // Set before the commit, which may itself lead back here through a deactivation or an event.
    committed_ = true;
    // The cell receives the escaped text as it stands in the box.
    CommitPopupText(*capsule_, memo_->text().toStdString());
    form_->Release();
}

void cuiFSegText::Cancel() {
    // Set before Release(), so that closing handlers already see the editor as cancelled.
    cancelled_ = true;
    form_->Release();
}

void cuiFSegText::OnEvent(const cmcEvRec& event) {
    AnswerEditorEvent(event, owner_.data(), *form_, cancelled_, [this] { Commit(); });
}
