/*
 * Runs a window whose sheet writes straight into the document image, so giving up the edits means
 * copying old bytes back. The constructor registers the list's byte ranges in the snapshot, builds
 * buttons and sheet, and fills the snapshot last. Cancel and ConfirmClose both rely on
 * ConfirmDiscard, which compares the image with that copy, asks the user and restores on OK. The
 * OK button asks nothing itself and leaves the edits in the image.
 */
#include "tools/iuiRptSetWin.h"

#include <QPushButton>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "image/document.h"
#include "sheets/iuiSh_Mch.h"

namespace {

constexpr int kRecordSize = 10;

// The areas a repeater list occupies in the document: its records, its header and the bytes
// of the banks that refer to it.
void AddListAreas(ImageSnapshot& snapshot, int kind) {
    // The 160 records fill bytes 113328 to 114927, and the single bank bytes lie 8 apart, from
    // 113271 to 113327. A kind without a branch here adds no areas.
    if (kind == 25) {
        snapshot.AddBytes(113328, 160 * kRecordSize);
        snapshot.AddBytes(113252, 8);
        for (int b = 0; b < 8; ++b) snapshot.AddBytes(113271 + 8 * b, 1);
    } else if (kind == 30) {
        snapshot.AddBytes(122214, 240 * kRecordSize);
        snapshot.AddBytes(121472, 8);
        // Two neighbouring bytes per bank, 10 apart: 122140 and 122141 for the first, 122210 and
        // 122211 for the last.
        for (int b = 0; b < 8; ++b) {
            snapshot.AddBytes(122140 + 10 * b, 1);
            snapshot.AddBytes(122141 + 10 * b, 1);
        }
    }
}

}  // namespace

std::string iuiRptSetWin::SheetKeyOf(int list_kind) {
    switch (list_kind) {
    case 25:
        return "GI_Sheet_RptSetWin";
    case 30:
        return "GI_Sheet_RptSetWin_VEXA";
    case 51:
        return "GI_Sheet_DIG_RXTG";
    default:
        return {};
    }
}

iuiRptSetWin::iuiRptSetWin(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                           TCustomImageList* images, const cmcCellCapsule* capsule, int list_kind)
    : ListWindow(owner, caption, texts, sheet_key, images, &indViewState::RepeaterWindowForm), kind_(list_kind) {
    // Other kinds get only the OK button, so their cancel_, load_ and save_ stay null.
    const bool lists = kind_ == 25 || kind_ == 30;
    record_count_ = kind_ == 25 ? 160 : kind_ == 30 ? 240 : 0;
    AddListAreas(snapshot_, kind_);

    if (lists) {
        cancel_ = AddRightButton(LookupText(texts, "GI_AppInd_Button_OkCancel", 1), true);
        ok_ = AddRightButton(LookupText(texts, "GI_AppInd_Button_OkCancel", 0));
        const std::string load = LookupText(texts, "GI_AppInd_Button_LoadSave", 0);
        const std::string save = LookupText(texts, "GI_AppInd_Button_LoadSave", 1);
        load_ = AddLeftButton(load, load);
        save_ = AddLeftButton(save, save);
        QWidget::setTabOrder(ok_, cancel_);
        QWidget::setTabOrder(cancel_, load_);
        QWidget::setTabOrder(load_, save_);
        QObject::connect(cancel_, &QPushButton::clicked, form_, [this] {
            if (ConfirmDiscard() == 1) CloseWindow();
        });
        QObject::connect(load_, &QPushButton::clicked, form_, [this] {
            if (ToolHost* host = GetToolHost()) host->OpenRepeaterFile(kind_);
        });
        QObject::connect(save_, &QPushButton::clicked, form_, [this] {
            if (ToolHost* host = GetToolHost()) host->SaveRepeaterFile(kind_);
        });
    } else {
        ok_ = AddRightButton(LookupText(texts, "GI_AppInd_Button_OkCancel", 0));
    }
    QObject::connect(ok_, &QPushButton::clicked, form_, [this] { CloseWindow(); });

    auto sheet = std::make_unique<iuiSh_Mch>(sheet_panel_.data(), capsule, 1, 0, texts, sheet_key_, images_);
    sheet->SetSpec(sheet_key_);
    sheet->SetParam("R 9");
    sheet_ = std::move(sheet);

    // A nonzero result marks a first opening, which alone gets the computed size.
    const bool first = RestorePlacement() != 0;
    sheet_->Show();
    SavePlacement(1);
    TheEvMan().Send(ev::RewriteSheetTitle);
    if (first) FirstOpeningSize();
    BorrowPanes(false);
    FinishOpening(first);

    // Taken after the sheet is shown, so whatever the opening steps changed in the image belongs
    // to the starting state and does not count as an edit.
    if (lists) {
        if (const cmcEeprom* image = DocumentImageOrNull()) snapshot_.Take(*image);
    }
    Listen();
}

iuiRptSetWin::~iuiRptSetWin() { Teardown(); }

int iuiRptSetWin::ConfirmDiscard() {
    if (kind_ != 25 && kind_ != 30) return 1;
    cmcEeprom* image = DocumentImageOrNull();
    if (!image || !snapshot_.Differs(*image)) return 1;
    const int answer = ShowOwnedMessage(form_, LookupTextBlock(*texts_, "GI_Mess_Confirm_Repeater"),
                                        LookupText(*texts_, "GI_Sys_AppTitle", 0), mb::kOkCancel | mb::kIconWarning);
    // Any answer but OK keeps the window open with the edits still in place.
    if (answer != kIdOk) return 0;
    snapshot_.Restore(*image);
    // Must follow the restore, so that the host packs the bytes just put back.
    if (ToolHost* host = GetToolHost()) host->PackImage();
    return 1;
}

void iuiRptSetWin::OnEvent(const cmcEvRec& event) { CloseOnEvent(event, true); }
