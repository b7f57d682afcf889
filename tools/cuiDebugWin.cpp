#include "tools/cuiDebugWin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/textutil.h"
#include "image/document.h"
#include "platform/panel.h"
#include "platform/workarea.h"
#include "sheets/cuiSheet.h"
#include "tools/eventhook.h"

// ---- Free debug window ----

cuiDebugWin::cuiDebugWin(QWidget* owner) {
    form_ = new QWidget(owner, Qt::Window);
    form_->setWindowTitle(QStringLiteral("Free Debug Window"));
    KeepChildrenAligned(form_);
    memo_ = new QPlainTextEdit(form_);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetControlAlign(memo_, TAlign::Client);
    const int owner_height = owner ? owner->window()->height() : 0;
    ResizeControl(form_, form_->width(), std::max(kMinHeight, static_cast<int>(0.8 * owner_height)));
    if (owner) CenterControlOver(form_, owner->window());
    new WidgetEventHook(form_, QEvent::Close, [this] { DeleteWhenIdle(this, releasing_); });
    TheEvMan().AddListener(&cuiDebugWin::OnEventThunk, this);
    form_->show();
}

cuiDebugWin::~cuiDebugWin() {
    TheEvMan().RemoveListener(&cuiDebugWin::OnEventThunk, this);
    delete form_.data();
}

void cuiDebugWin::OnEventThunk(void* self, const cmcEvRec& event) { static_cast<cuiDebugWin*>(self)->OnEvent(event); }

void cuiDebugWin::OnEvent(const cmcEvRec& event) {
    if (event.code != ev::DebugText || !memo_) return;
    if (memo_->textCursor().hasSelection()) return;
    memo_->appendPlainText(QString::fromStdString(event.Text()));
}

// ---- Image-dump window ----

cuiEeDebugWin::cuiEeDebugWin(QWidget* owner, const std::string& caption, cmcGTex& texts,
                             const std::string& sheet_key, TCustomImageList* images)
    : owner_(owner) {
    TheEvMan().AddListener(&cuiEeDebugWin::OnEventThunk, this);
    form_ = new QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form_->setWindowTitle(QString::fromStdString(caption));
    KeepChildrenAligned(form_);
    panel_ = new TPanel(form_);
    panel_->SetBevel(TBevel::Raised, 2);
    panel_->SetBorderWidth(8);
    SetControlAlign(panel_, TAlign::Top);

    sheet_ = std::make_unique<cuiSheet>(panel_, nullptr, 1, 0, texts, sheet_key, images);
    // The byte cells show the document's bytes in hexadecimal; every other cell is the engine's.
    SheetCellHandler engine = DefaultSheetCellHandler(active_);
    sheet_->SetCellHandler([engine](cmcCellCapsule& capsule, int notify) {
        if (capsule.Cell && capsule.Cell->CellId == cells::FlexEeDebugWin) {
            // The index is the row of 16 bytes; the name the byte's column, "A" the address.
            const cmcCellObj& cell = *capsule.Cell;
            const int64_t row_address = int64_t{cell.Index} * 16;
            char text[16] = "--";
            const std::string name = cell.Name.value_or(std::string());
            if (name == "A") {
                std::snprintf(text, sizeof text, "%05llX", static_cast<unsigned long long>(row_address));
            } else if (const cmcEeprom* image = DocumentImageOrNull()) {
                const std::optional<uint8_t> byte = image->TryGetByte(row_address + LeadingNumber(name));
                if (byte) std::snprintf(text, sizeof text, "%02X", *byte);
            }
            capsule.Text = text;
            return 0;
        }
        return engine(capsule, notify);
    });
    sheet_->Show();
    cuiGrid* grid = sheet_->Grid();
    if (grid) grid->SetScrollBars(GridScrollBars::Vertical);

    const int frame = panel_->FrameExtent();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int half_screen = screen ? screen->geometry().height() / 2 : 384;
    const int fit_h = sheet_->GetFitHeight();
    const int panel_h = (fit_h < half_screen ? fit_h : half_screen) + 2 * frame;
    const int form_w = sheet_->GetFitWidth() + 2 * frame;

    // Buttons right to left, 5 pixels apart, each the size of the first.
    const QFontMetrics metrics = form_->fontMetrics();
    const char* captions[3] = {nullptr, "Set Comp", "Redraw"};
    const std::string close_text = LookupText(texts, "GI_AppInd_Button_OkCancel", 0);
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(QString::fromStdString(i == 0 ? close_text : captions[i]), form_);
        buttons_[i]->setAutoDefault(false);
    }
    const int button_w = std::max(buttons_[0]->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Set Comp")) + 16);
    const int button_h = buttons_[0]->sizeHint().height();
    panel_->resize(form_w, panel_h);
    ResizeControl(form_, form_w, panel_h + button_h + 10);
    int right = form_w - 5;
    for (int i = 0; i < 3; ++i) {
        buttons_[i]->resize(button_w, button_h);
        buttons_[i]->move(right - button_w, panel_h + 5);
        right -= button_w + 5;
    }
    QObject::connect(buttons_[0], &QPushButton::clicked, [this] {
        if (form_) form_->close();
    });
    QObject::connect(buttons_[1], &QPushButton::clicked, [this] { OnSetComp(); });
    QObject::connect(buttons_[2], &QPushButton::clicked, [this] { OnRedraw(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), form_);
    QObject::connect(escape, &QShortcut::activated, [this] {
        if (form_) form_->close();
    });
    if (owner_) {
        CenterControlOver(form_, owner_->window());
        owner_->setEnabled(true);
    }
    new WidgetEventHook(form_, QEvent::Close, [this] { DeleteWhenIdle(this, releasing_); });
    form_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form_->show();
}

cuiEeDebugWin::~cuiEeDebugWin() {
    TheEvMan().RemoveListener(&cuiEeDebugWin::OnEventThunk, this);
    sheet_.reset();
    delete form_.data();
}

void cuiEeDebugWin::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<cuiEeDebugWin*>(self)->OnEvent(event);
}

void cuiEeDebugWin::OnSetComp() {
    TheEvMan().Send(ev::TakeCompareCopy);
    TheEvMan().Post(ev::RefreshEepromDebug);
}

void cuiEeDebugWin::OnRedraw() { TheEvMan().Send(ev::UpdateTree); }

void cuiEeDebugWin::OnEvent(const cmcEvRec& event) {
    if (!sheet_ || !sheet_->Grid() || event.mode == cmcEvRec::Asked) return;
    if (event.code == ev::RefreshEepromDebug) {
        const cmcCellObj any;
        cmcCellCapsule all;
        all.Cell = &any;
        sheet_->InvalidateMatchingCells(all, RefreshAll);
    } else if (event.code == ev::EepromDebugCursor) {
        if (event.b < 0) return;
        sheet_->Grid()->MoveCursorTo(ColumnOf(event.b), RowOf(event.b), true, true);
    }
}
