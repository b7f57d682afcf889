/*
 * Shows a key-assignment sheet beside a picture of the radio, with OK and Cancel. The cell the
 * window was called from decides the opening row and the help section. Edits go into the document
 * image as they are made, so the constructor takes a snapshot of the bytes and bits concerned; OK
 * just closes, while Cancel compares with the snapshot and can put it back. Sizes and splitter
 * positions pass through the environment: BeforeRelease() stores them and the next constructor
 * applies them.
 */
#include "tools/iuiMdlImgWin.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "cells/cellcapsule.h"
#include "cells/cellvocab.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "image/document.h"
#include "platform/splitter.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"
#include "sheets/iuiSh_Mch.h"

namespace {

// Both ends count, so the callers depend on the numeric order of the cell ids.
bool Within(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

// The first matching group wins; an id in no group returns the default Opening. With a stored row
// of 6, a key-setting cell gives row 5 and section 3 for variant 3, but row 4 and section 2 for
// variant 1. A small stored row can give a negative result, which is why the constructor checks
// the range before it moves the cursor.
iuiMdlImgWin::Opening iuiMdlImgWin::OpeningFor(int id, int stored_row, int row_count, int variant) {
    using namespace cells;
    Opening o;
    if (Within(id, CL_KDisp_Key_Conv_RightUp, CL_KDisp_Key_Conv_Down) ||
        Within(id, CL_KDisp_Key_Shift_RightUp, CL_KDisp_Key_Shift_Down)) {
        o.row = stored_row;
        o.section = 1;
    } else if (Within(id, CL_KDisp_Key_Conv_Setting, CL_KDisp_Key_Conv_10Key_Dkey) ||
               Within(id, CL_KDisp_Key_Shift_Select, CL_KDisp_Key_Shift_10Key_Dkey) ||
               Within(id, CL_KDisp_KCEdit_KeyPad_1, CL_KDisp_KCEdit_KeyPad_updn) || id == CL_KDisp_Tenkey_Timeout ||
               id == CL_KDisp_10keyDtmf) {
        o.row = variant > 2 ? stored_row - 1 : stored_row - 2;
        o.section = variant > 2 ? 3 : 2;
    } else if (id == CL_KDisp_Tenkey_Select) {
        // This and the next two cases count from the bottom: with 20 rows, this one gives row 16
        // and the others row 19.
        o.row = row_count - 4;
        o.section = 1;
    } else if (id == CL_KDisp_ShiftSW) {
        o.row = row_count - 1;
        o.section = 4;
        o.help_row = true;
    } else if (id == CL_KDisp_RotarySelStat) {
        o.row = row_count - 1;
        o.section = 1;
        o.help_row = true;
    }
    return o;
}

// Each entry is a picture slot of the host and its left edge on the canvas. An unknown variant has
// no entries, which leaves the canvas white.
std::vector<iuiMdlImgWin::RadioPicture> iuiMdlImgWin::PicturesOf(int variant) {
    switch (variant) {
    case 0:
        return {{13, 0}};
    case 1:
        return {{30, 0}};
    case 2:
        return {{35, 0}};
    case 3:
        return {{43, 0}, {62, kSecondPictureLeft}};
    case 4:
        return {{54, 0}};
    default:
        return {};
    }
}

iuiMdlImgWin::iuiMdlImgWin(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                           TCustomImageList* images, const cmcCellCapsule* capsule)
    : ListWindow(owner, caption, texts, sheet_key, images, &indViewState::ModelImageWindowForm) {
    indEnviron* env = Environ();
    if (capsule && capsule->Cell) calling_cell_id_ = capsule->Cell->CellId;

    QPushButton* cancel = AddRightButton(LookupText(texts, "GI_AppInd_Button_OkCancel", 1), true);
    QPushButton* ok = AddRightButton(LookupText(texts, "GI_AppInd_Button_OkCancel", 0));
    QWidget::setTabOrder(ok, cancel);
    // OK needs no check, as the edits are already in the image; Cancel closes only when
    // ConfirmDiscard() allows it.
    QObject::connect(ok, &QPushButton::clicked, form_, [this] { CloseWindow(); });
    QObject::connect(cancel, &QPushButton::clicked, form_, [this] {
        if (ConfirmDiscard() == 1) CloseWindow();
    });

    auto sheet = std::make_unique<iuiSh_Mch>(sheet_panel_.data(), nullptr, 1, 0, texts, sheet_key_, images_);
    sheet->SetSpec(sheet_key_);
    sheet->SetParam("R 9");
    sheet_ = std::move(sheet);

    const bool first = RestorePlacement() != 0;
    // Cleared before the sheet is shown, so that OnEvent() cannot take a page left by an earlier
    // opening for this one's.
    if (env) {
        env->View.ModelImageHelpPage.clear();
        env->View.ModelImageHelpPending = 0;
    }
    sheet_->Show();
    if (cuiGrid* grid = sheet_->Grid(); grid && env) {
        indViewState& view = env->View;
        if (view.ModelImageCursorCol >= 0 && view.ModelImageCursorCol < grid->ColCount())
            grid->SetCol(view.ModelImageCursorCol);
        const Opening o = OpeningFor(calling_cell_id_, view.ModelImageCursorRow, grid->RowCount(), env->ViewType);
        if (o.row >= 0 && o.row < grid->RowCount()) grid->SetRow(o.row);
        if (o.help_row) view.ModelImageHelpRow = o.row;
        if (o.section != 0) view.ModelImageHelpMode = o.section;
        // Posted after the cursor and the help section are set, because the call passes on the
        // grid's current cell.
        sheet_->PostCellHelp(grid->Col(), grid->Row());
        sheet_->PostCellMemo(grid->Col(), grid->Row());
    }
    SavePlacement(1);
    if (first) FirstOpeningSize();

    // The sheet on the left, the picture on the right, a splitter between them.
    AlignChildren(form_);
    const QRect client = client_panel_->contentsRect();
    layout_panel_ = new TPanel(client_panel_);
    layout_panel_->SetBevel(TBevel::None, 0);
    layout_panel_->setGeometry(client);
    SetControlAlign(layout_panel_, TAlign::Client);
    layout_panel_->show();
    // Qt hides a widget when its parent changes, so the panel needs the show() below.
    sheet_panel_->setParent(layout_panel_);
    sheet_panel_->setGeometry(0, 0, client.width() / 2, client.height() / 2);
    SetControlAlign(sheet_panel_, TAlign::Left);
    sheet_panel_->show();
    auto* split = new TSplitter(layout_panel_);
    split->setGeometry(sheet_panel_->width(), 0, 3, layout_panel_->height());
    split->SetMinSize(8);
    SetControlAlign(split, TAlign::Left);
    split->show();
    picture_panel_ = new TPanel(layout_panel_);
    picture_panel_->SetBevel(TBevel::None, 0);
    picture_panel_->setAutoFillBackground(true);
    QPalette palette = picture_panel_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    picture_panel_->setPalette(palette);
    SetControlAlign(picture_panel_, TAlign::Client);
    picture_panel_->show();

    if (env && (env->HelpPaneOn != 0 || env->MemoPaneOn != 0) && env->View.BottomPane) {
        const int split_height = env->MdlImgWinSplitHeight;
        pane_splitter_ = new TSplitter(client_panel_);
        // With a client height of 500 and a split height of 120 the splitter's top is at 377,
        // leaving 120 below its 3 pixels.
        pane_splitter_->setGeometry(0, client.height() - split_height - 3, client.width(), 3);
        pane_splitter_->SetMinSize(kLeastBottomPane);
        SetControlAlign(pane_splitter_, TAlign::Bottom);
        pane_splitter_->show();
        loan_->Move(client_panel_, TAlign::Bottom, split_height, false);
    }
    if (env && env->S_HelpWinHeight >= env->MdlImgWinSplitHeight) {
        // A reference, so the remembered layout itself changes. The bottom edge stays where it
        // was: from a height of 100 to a split height of 150, the top moves up by 55 and the
        // height becomes 155.
        BottomPaneLayout& r = loan_->Remembered();
        r.top -= r.height == env->MdlImgWinSplitHeight ? 5 : env->MdlImgWinSplitHeight - r.height + 5;
        r.height = env->MdlImgWinSplitHeight + 5;
    }
    if (env) {
        // These sizes win over the placement record.
        if (env->MdlImgWinWidth > 0 && env->MdlImgWinHeight > 0) {
            ResizeControl(form_, env->MdlImgWinWidth, env->MdlImgWinHeight);
            // Never larger than the monitors hold (the default is larger than a small screen).
            FitFormToMonitors(form_);
        }
        if (env->MdlImgWinSplitWidth > 0) SetControlWidth(sheet_panel_, env->MdlImgWinSplitWidth);
        env->ResetModalWindowCount();
    }

    picture_ = new QLabel(picture_panel_);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->resize(kPictureWidth, kPictureHeight);
    SetControlAlign(picture_, TAlign::Client);
    picture_->show();
    if (env) env->View.ModelImagePicture = picture_;
    DrawPicture();

    FinishOpening(first);

    // Cancel notices and restores only the places listed here. A further field edited by the sheet
    // must be added before Take(), or its changes would survive a discard.
    snapshot_.AddBytes(106681, 16);
    snapshot_.AddBytes(106697, 16);
    snapshot_.AddBit(106734, 3);
    snapshot_.AddBit(106745, 1);
    snapshot_.AddBit(106741, 2);
    snapshot_.AddBit(106643, 4);
    snapshot_.AddBit(106646, 4);
    snapshot_.AddBit(106735, 1);
    if (const cmcEeprom* image = DocumentImageOrNull()) snapshot_.Take(*image);
    Listen();
    if (env) return_page_ = env->View.HelpPageName;
    discard_checked_ = false;
}

iuiMdlImgWin::~iuiMdlImgWin() {
    // Runs first, while this class's overrides can still be reached by virtual calls.
    Teardown();
    if (indEnviron* env = Environ()) env->View.ModelImageHelpMode = 0;
    if (ToolHost* host = GetToolHost()) host->RealignSidePanes();
}

void iuiMdlImgWin::DrawPicture() {
    QPixmap canvas(kPictureWidth, kPictureHeight);
    canvas.fill(Qt::white);
    ToolHost* host = GetToolHost();
    indEnviron* env = Environ();
    if (host && env) {
        // The painter's scope ends before setPixmap() takes the canvas, so painting on it is
        // finished by then.
        QPainter painter(&canvas);
        for (const RadioPicture& p : PicturesOf(env->ViewType)) {
            const QPixmap picture = host->RadioPicture(p.slot);
            if (!picture.isNull()) painter.drawPixmap(p.left, 0, picture);
        }
    }
    picture_->setPixmap(canvas);
}

// Returns 1 when the window may close and 0 when it must stay. Without changes, or without an
// image, it asks nothing and returns 1; with changes, any answer but OK keeps both the edits and
// the window.
int iuiMdlImgWin::ConfirmDiscard() {
    int result = 1;
    cmcEeprom* image = DocumentImageOrNull();
    if (image && snapshot_.Differs(*image)) {
        const int answer = ShowOwnedMessage(form_, LookupTextBlock(*texts_, "GI_Mess_Confirm_KeyAssign"),
                                            LookupText(*texts_, "GI_Sys_AppTitle", 0), mb::kOkCancel | mb::kIconWarning);
        if (answer == kIdOk) {
            snapshot_.Restore(*image);
            if (ToolHost* host = GetToolHost()) host->PackImage();
        } else {
            result = 0;
        }
    }
    // Set together with discard_checked_, which makes RestoreHelpPage() use this page instead of
    // return_page_.
    if (indEnviron* env = Environ()) env->View.ModelImageHelpPage = env->View.MainHelpPage;
    discard_checked_ = true;
    return result;
}

void iuiMdlImgWin::BeforeRelease() {
    indEnviron* env = Environ();
    if (!env) return;
    // The size in the normal state: a window closed maximised comes back maximised, and
    // restored at the size it had before.
    const WinRect normal = NormalFramePlacement(form_);
    env->MdlImgWinHeight = normal.Height();
    env->MdlImgWinWidth = normal.Width();
    // Stored only with help on and the pane moved by the loan; otherwise the earlier height
    // stands.
    if (env->HelpPaneOn != 0 && env->View.BottomPane && loan_->Moved()) env->MdlImgWinSplitHeight = env->View.BottomPane->height();
    if (sheet_panel_) env->MdlImgWinSplitWidth = sheet_panel_->width();
}

void iuiMdlImgWin::RestoreHelpPage() {
    indEnviron* env = Environ();
    if (!env) return;
    env->View.HelpPageName = discard_checked_ ? env->View.ModelImageHelpPage : return_page_;
    env->View.HelpPageFound = 1;
}

// Qt deletes the children too: the sheet panel, the splitter and the picture. BeforeRelease()
// therefore has to read the sheet panel's width earlier.
void iuiMdlImgWin::FreeLayoutPanel() { delete layout_panel_.data(); }

// The base gets each event first, and nothing more is done when it reports a close. Until a
// finished lookup supplies a page, return_page_ keeps the one noted at opening.
void iuiMdlImgWin::OnEvent(const cmcEvRec& event) {
    if (CloseOnEvent(event, true) || event.code != ev::ShowCellHelp) return;
    // The help lookup found the page of the model-image cell that stands for the calling key.
    if (indEnviron* env = Environ(); env && env->View.ModelImageHelpPending == 0 && !env->View.ModelImageHelpPage.empty())
        return_page_ = env->View.ModelImageHelpPage;
}
