/*
 * Places and sizes a window opened over a grid cell, closes it on hub events and hands its text to
 * the cell engine. Fit the window before placing it, since placing uses its current size. Editor
 * events pass through ReadPopupEvent to CloseEditorForm, whose released check keeps a second close
 * from committing again. The test handler is the one state kept between calls.
 */
#include "sheets/popups.h"

#include <QAbstractScrollArea>
#include <algorithm>

#include "cells/cellcapsule.h"
#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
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
    // CellRect counts from the viewport, not from the grid's frame. With the viewport at (100,
    // 200), a cell at left 30, top 40 lands at (130, 240) with its size unchanged. Without an
    // owner the rectangle stays as it is.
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
    // One side too large is enough. The fit size is asked again after the scroll bars are switched
    // on, then each side is capped: a fit of 900 by 1400 in a work area of 1920 by 1040 gives 900
    // by 1040.
    if (work.Width() < w || work.Height() < h) {
        grid->SetScrollBars(GridScrollBars::Both);
        w = std::min(sheet.GetFitWidth(), work.Width());
        h = std::min(sheet.GetFitHeight(), work.Height());
        ResizeControl(window, w, h);
    }
}

PopupEvent ReadPopupEvent(const cmcEvRec& event, const QWidget* owner, bool open) {
    // The event carries the grid's address as an integer; a null owner matches no event.
    const bool about_owner = owner && event.b == reinterpret_cast<intptr_t>(owner);
    switch (event.code) {
        case ev::WindowClosed:
            return about_owner ? PopupEvent::OwnerClosing : PopupEvent::None;
        case ev::CloseCellEditors:
            return PopupEvent::CloseEditors;
        case ev::IsEditorOpenOver:
            // Answers only when the pop-up is open over that grid; otherwise no value is written
            // at all.
            if (about_owner && open) TheEvMan().AnswerValue(1);
            return PopupEvent::None;
        default:
            return PopupEvent::None;
    }
}

void AnswerEditorEvent(const cmcEvRec& event, const QWidget* owner, TForm& form, bool& cancelled,
                       const std::function<void()>& commit) {
    switch (ReadPopupEvent(event, owner, !form.IsReleased())) {
        case PopupEvent::OwnerClosing:
            // Set before the release, so a close that follows cannot commit into a grid being
            // destroyed.
            cancelled = true;
            form.Release();
            break;
        case PopupEvent::CloseEditors:
            CloseEditorForm(form, cancelled, commit);
            break;
        case PopupEvent::None: break;
    }
}

void CloseEditorForm(TForm& form, bool cancelled, const std::function<void()>& commit) {
    if (form.IsReleased()) return;
    // Commits while the form is still unreleased, so the callback can read its controls.
    if (!cancelled) commit();
    form.Release();
}

int RunPopupEngine(cmcCellCapsule& capsule, int notify) {
    if (EngineForTest()) return EngineForTest()(capsule, notify);
    cells::indActiveCell active;
    return cells::ProcessCell(active, capsule, notify);
}

void CommitPopupText(cmcCellCapsule& capsule, const std::string& text) {
    cmcCellObj answer_cell;
    answer_cell.CellId = cells::Flex0;
    cmcCellCapsule answer;
    answer.Cell = &answer_cell;
    capsule.Answer = &answer;
    capsule.Mode = kModePick;
    capsule.Key = kKeyNone;
    capsule.InputText = text;
    RunPopupEngine(capsule, 1);
    // The answer capsule and its cell are locals of this function; a pointer left here would
    // dangle after the return. Mode, Key and InputText keep their new values.
    capsule.Answer = nullptr;
}

SheetCellHandler SetPopupEngineForTest(SheetCellHandler handler) {
    // A moved-from handler has no defined content, so the new one is assigned at once; the
    // returned one lets a test restore the earlier state.
    SheetCellHandler previous = std::move(EngineForTest());
    EngineForTest() = std::move(handler);
    return previous;
}

const SheetCellHandler& PopupEngineForTest() { return EngineForTest(); }
