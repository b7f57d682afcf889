/*
 * Lets the user switch the segments of one character and hands the resulting pattern to the cell.
 * The constructor builds the form, loads the pattern into segchar_ and disables the main form.
 * Paint and ClickAt share one scale, so a click lands on the segment drawn there. OK, Cancel, the
 * close box and the end of the owner all release the form, whose destruction deletes the editor;
 * only OnOk commits first.
 */
#include "sheets/cuiSegEdit.h"

#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cells/cellcapsule.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "platform/paintbox.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "sheets/popups.h"

namespace {

constexpr int kPanelBorder = 5;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 4;

}  // namespace

// One factor serves both axes, so the character keeps its proportions: extents of 90 by 60 allow 2
// and 3, and the smaller, 2, fits both. The early return avoids a division by zero.
double cuiSegEdit::ScaleOf(const Segchar& segchar) {
    const int dx = segchar.MaxX() - segchar.MinX();
    const int dy = segchar.MaxY() - segchar.MinY();
    if (dx <= 0 || dy <= 0) return 1.0;
    return std::min(static_cast<double>(kAreaSpan) / dx, static_cast<double>(kAreaSpan) / dy);
}

// With scale 2 and a minimum of 0, x = 50 becomes (50 - 10) / 2 = 20. Fractions are cut toward
// zero.
SegPoint cuiSegEdit::AreaToSegment(const Segchar& segchar, int x, int y) {
    const double k = ScaleOf(segchar);
    return {static_cast<int>(std::trunc((x - kAreaMargin) / k + segchar.MinX())),
            static_cast<int>(std::trunc((y - kAreaMargin) / k + segchar.MinY()))};
}

// Reverses the example above: 20 * 2 + 10 = 50. Because of the cutting the round trip is not
// exact; area x = 51 also maps to 20 and comes back as 50.
SegPoint cuiSegEdit::SegmentToArea(const Segchar& segchar, SegPoint point) {
    const double k = ScaleOf(segchar);
    return {static_cast<int>(std::trunc((point.x - segchar.MinX()) * k)) + kAreaMargin,
            static_cast<int>(std::trunc((point.y - segchar.MinY()) * k)) + kAreaMargin};
}

cuiSegEdit::cuiSegEdit(const cmcCellCapsule& capsule, int /*kind*/, uint32_t pattern)
    : capsule_(std::make_unique<cmcCellCapsule>()), owner_(capsule.Owner) {
    // The editor outlives the constructor call, so it works on its own capsule.
    capsule_->CopyFrom(capsule);
    if (indEnviron* environ = Environ()) main_form_ = environ->View.MainForm;

    // Not owned by a widget: a child window would be disabled with the main form.
    form_ = new TForm(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint);
    form_->setWindowTitle(QString::fromStdString(LookupText("GI_AppInd_CharacterEditorCaption", 0)));
    KeepChildrenAligned(form_);

    // The column of the buttons first: the alignment goes in creation order.
    auto* column = new TPanel(form_);
    column->SetBevel(TBevel::None, 0);
    column->SetBorderWidth(kPanelBorder);
    SetControlAlign(column, TAlign::Right);
    auto* area_panel = new TPanel(form_);
    area_panel->SetBevel(TBevel::None, 0);
    area_panel->SetBorderWidth(kPanelBorder);
    SetControlAlign(area_panel, TAlign::Client);
    auto* area = new TPaintBox(area_panel);
    area->OnPaint = [this](QPainter& painter) { Paint(painter); };
    area->OnMouseDown = [this](Qt::MouseButton button, int x, int y) {
        if (button == Qt::LeftButton) ClickAt(x, y);
    };
    area_ = area;
    SetControlAlign(area_, TAlign::Client);

    ok_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 0)), column);
    cancel_button_ = new QPushButton(QString::fromStdString(LookupText("GI_AppInd_Button_OkCancel", 1)), column);
    ok_button_->setDefault(true);
    form_->SetDefaultButton(ok_button_);
    form_->SetCancelButton(cancel_button_);

    // The borders are added around the contents: the column is 84 + 10 = 94 wide and the area
    // panel 200 + 10 = 210, so the form measures 304 by 210.
    const int column_w = kButtonWidth + 2 * kPanelBorder;
    const int area_w = kAreaSize + 2 * kPanelBorder;
    ResizeControl(column, column_w, area_w);
    ResizeControl(form_, area_w + column_w, area_w);
    form_->setFixedSize(form_->size());
    // The buttons stack up from the bottom: Cancel starts at 210 - 5 - 25 = 180 and OK at 180 - 4
    // - 25 = 151.
    const int cancel_top = area_w - kPanelBorder - kButtonHeight;
    cancel_button_->setGeometry(kPanelBorder, cancel_top, kButtonWidth, kButtonHeight);
    ok_button_->setGeometry(kPanelBorder, cancel_top - kButtonGap - kButtonHeight, kButtonWidth, kButtonHeight);
    // Placed only after sizing, so the position can be worked out from the final size.
    PlacePopupAtCell(*capsule_, form_);

    segchar_.SetLitSegments(pattern);

    QObject::connect(ok_button_, &QPushButton::clicked, form_, [this] { OnOk(); });
    QObject::connect(cancel_button_, &QPushButton::clicked, form_, [this] { OnCancel(); });
    form_->OnClose = [this] { form_->Release(); };
    form_->OnDestroy = [this] { delete this; };
    // The cell's grid going takes the editor with it, uncommitted.
    if (QWidget* owner = owner_.data())
        QObject::connect(owner, &QObject::destroyed, form_, [this] { form_->Release(); });

    if (main_form_) main_form_->setEnabled(false);
    // Forces the native window into being; without it windowHandle() would still be null when the
    // transient parent is set.
    form_->winId();
    QWidget* above = main_form_ ? main_form_->window() : (owner_ ? owner_->window() : nullptr);
    if (above && above->windowHandle()) form_->windowHandle()->setTransientParent(above->windowHandle());
    form_->show();
    form_->activateWindow();
    ok_button_->setFocus();
}

cuiSegEdit::~cuiSegEdit() {
    // The guarded pointer is null if the main form has gone. Otherwise it is enabled before it is
    // activated, because a disabled window cannot take the focus.
    if (main_form_) {
        main_form_->setEnabled(true);
        main_form_->activateWindow();
        main_form_->setFocus();
    }
}

void cuiSegEdit::Paint(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QPoint> points(3);
    for (int i = 0; i < segchar_.SegmentCount(); ++i) {
        const Segment& segment = segchar_.SegmentAt(i);
        // A segment that cannot be clicked is not drawn, so the background shows in its place.
        if (!segment.Clickable()) continue;
        const QColor colour = segment.lit ? Qt::black : Qt::white;
        // Pen and brush share the colour, so the triangles of a segment join without visible
        // outlines.
        painter.setPen(colour);
        painter.setBrush(colour);
        for (const dataTriangle& triangle : segment.Triangles()) {
            for (int k = 0; k < 3; ++k) {
                const SegPoint p = SegmentToArea(segchar_, triangle.points[k]);
                points[static_cast<size_t>(k)] = QPoint(p.x, p.y);
            }
            painter.drawPolygon(points.data(), 3);
        }
    }
}

void cuiSegEdit::ClickAt(int x, int y) {
    const SegPoint p = AreaToSegment(segchar_, x, y);
    segchar_.ToggleAt(p.x, p.y);
    // The lit state lives in segchar_ alone; the repaint reads it from there.
    area_->update();
}

void cuiSegEdit::OnOk() {
    // A second OK, or one arriving after the form was released, commits nothing. The flag is set
    // before the commit so that a nested call cannot commit again.
    if (!committed_ && !form_->IsReleased()) {
        committed_ = true;
        CommitPopupText(*capsule_, std::to_string(segchar_.LitPattern()));
    }
    form_->Release();
}

void cuiSegEdit::OnCancel() { form_->Release(); }
