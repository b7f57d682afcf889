#include "sheets/popups.h"

#include <QAbstractScrollArea>
#include <algorithm>

#include "cells/cellcapsule.h"
#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "platform/customgrid.h"
#include "platform/panel.h"
#include "platform/popupform.h"

namespace {

SheetCellHandler& EngineForTest() {
    static SheetCellHandler handler;
    return handler;
}

}  // namespace

WinRect CellScreenRect(const cmcCellCapsule& capsule) {
    QPoint origin(0, 0);
    if (QWidget* owner = capsule.Owner.data()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(owner);
        const QWidget* client = area ? area->viewport() : owner;
        origin = client->mapToGlobal(QPoint(0, 0));
    }
    const WinRect& r = capsule.CellRect;
    return WinRect::FromSize(origin.x() + r.left, origin.y() + r.top, r.Width(), r.Height());
}

void PlacePopupAtCell(const cmcCellCapsule& capsule, QWidget* window) {
    if (!window) return;
    const WinRect cell = CellScreenRect(capsule);
    const WinRect place = PopupRectAtCell(cell, window->width(), window->height(), WorkAreaOfRect(cell));
    window->move(place.left, place.top);
}

void FitPopupToSheet(const cmcCellCapsule& capsule, QWidget* window, cuiSheet& sheet) {
    const WinRect work = WorkAreaOfRect(CellScreenRect(capsule));
    cuiGrid* grid = sheet.Grid();
    grid->SetScrollBars(GridScrollBars::None);
    int w = sheet.GetFitWidth();
    int h = sheet.GetFitHeight();
    ResizeControl(window, w, h);
    if (work.Width() < w || work.Height() < h) {
        grid->SetScrollBars(GridScrollBars::Both);
        w = std::min(sheet.GetFitWidth(), work.Width());
        h = std::min(sheet.GetFitHeight(), work.Height());
        ResizeControl(window, w, h);
    }
}

PopupEvent ReadPopupEvent(const cmcEvRec& event, const QWidget* owner, bool open) {
    const bool about_owner = owner && event.b == reinterpret_cast<intptr_t>(owner);
    switch (event.code) {
        case ev::WindowClosed:
            return about_owner ? PopupEvent::OwnerClosing : PopupEvent::None;
        case ev::CloseCellEditors:
            return PopupEvent::CloseEditors;
        case ev::IsEditorOpenOver:
            if (about_owner && open) TheEvMan().AnswerValue(1);
            return PopupEvent::None;
        default:
            return PopupEvent::None;
    }
}

int RunPopupEngine(cmcCellCapsule& capsule, int notify) {
    if (EngineForTest()) return EngineForTest()(capsule, notify);
    cells::indActiveCell active;
    return cells::ProcessCell(active, capsule, notify);
}

SheetCellHandler SetPopupEngineForTest(SheetCellHandler handler) {
    SheetCellHandler previous = std::move(EngineForTest());
    EngineForTest() = std::move(handler);
    return previous;
}

const SheetCellHandler& PopupEngineForTest() { return EngineForTest(); }

bool FillSheetCellCapsule(cuiSheet& sheet, int col, int row, cmcCellCapsule& capsule) {
    cuiGrid* grid = sheet.Grid();
    if (!grid || col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount()) return false;
    capsule.Reset();
    capsule.Owner = grid;
    capsule.Grid = grid;
    capsule.Cell = &sheet.GetCellAt(col, row);
    capsule.CellRect = grid->CellRect(col, row);
    capsule.Answer = sheet.OriginCapsule();
    capsule.Sheet = &sheet;
    capsule.IsCurrent = col == grid->Col() && row == grid->Row();
    capsule.RefreshHook = {[](void* data, cmcCellCapsule&, int) {
                               if (auto* g = static_cast<QPointer<cuiGrid>*>(data)->data()) g->viewport()->update();
                           },
                           nullptr};
    return true;
}

int SendKeyToCurrentCell(cuiSheet& sheet, int key) {
    cuiGrid* grid = sheet.Grid();
    if (!grid) return 0;
    QPointer<cuiGrid> guarded(grid);
    cmcCellCapsule capsule;
    if (!FillSheetCellCapsule(sheet, grid->Col(), grid->Row(), capsule)) return 0;
    capsule.RefreshHook.data = &guarded;
    capsule.Key = key;
    return sheet.RunCellHandler(capsule, 1);
}

void BindCellKeys(cuiSheet& sheet) {
    cuiGrid* grid = sheet.Grid();
    if (!grid) return;
    grid->OnKeyDown = [&sheet](int& key, ShiftState) {
        if (key != vk::kSpace) return;
        key = 0;
        SendKeyToCurrentCell(sheet, kKeySpace);
    };
    grid->OnDblClick = [&sheet] { SendKeyToCurrentCell(sheet, kKeyDblClick); };
}

void CommitChooserPick(cuiSheet& sheet, int col, int row) {
    cmcCellCapsule* origin = sheet.OriginCapsule();
    // The picked cell's call context.
    cmcCellCapsule picked;
    if (!origin || !FillSheetCellCapsule(sheet, col, row, picked)) return;
    picked.RefreshHook = {};
    // The commit to the cell that opened the chooser.
    cmcCellCapsule pick;
    pick.CopyFrom(*origin);
    pick.Answer = &picked;
    pick.Mode = kModePick;
    pick.Key = kKeyNone;
    if (QWidget* owner = sheet.Owner()) owner->window()->hide();
    sheet.RunCellHandler(pick, 1);
}

void BindChooserInput(cuiSheet& sheet) {
    cuiGrid* grid = sheet.Grid();
    if (!grid) return;
    auto pick_current = [&sheet] {
        if (cuiGrid* g = sheet.Grid()) CommitChooserPick(sheet, g->Col(), g->Row());
    };
    grid->OnKeyDown = [pick_current](int& key, ShiftState) {
        if (key == vk::kReturn) {
            key = 0;
            pick_current();
        } else if (key == vk::kSpace) {
            key = 0;
        }
    };
    grid->OnDblClick = pick_current;
    grid->OnMouseUp = [&sheet, pick_current](MouseButton button, ShiftState, int x, int y) {
        cuiGrid* g = sheet.Grid();
        if (button != MouseButton::Left || !g) return;
        // A single click picks the option under the mouse, which the press made current.
        const GridCoord at = g->MouseCoord(x, y);
        int col = at.col;
        if (at.row != g->Row() || !sheet.FindOwnerCell(col, at.row) || col != g->Col()) return;
        pick_current();
    };
    auto hover = std::make_shared<QPoint>(-1, -1);
    grid->OnMouseMove = [&sheet, hover](ShiftState, int x, int y) {
        if (hover->x() >= 0 && hover->y() >= 0 && QPoint(x, y) != *hover) sheet.SelectCellAt(x, y, false);
        *hover = QPoint(x, y);
    };
}
