// The segment-pattern editor: a dialog next to a user-character cell in which the character is
// designed by clicking its segments on and off. OK commits the pattern once to the cell
// through the cell engine (mode 2, the pattern in decimal as InputText); Cancel, the close box
// and the closing of the cell's grid commit nothing.
//
// While it is open the main form is disabled, so no other cell can be edited; it is enabled
// again however the editor ends. The dialog is therefore not a child of the main form (Qt
// disables child windows with their parent): it is a top-level window kept above the main form
// (transient) that closes with the cell's grid. The opener makes the editor with new and
// forgets it: it deletes itself when its window is destroyed.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "cells/segchar.h"

class cmcCellCapsule;
class QPainter;
class QPushButton;
class TForm;

class cuiSegEdit {
public:
    static constexpr int kAreaSize = 200;    // the drawing area, square
    static constexpr int kAreaMargin = 10;   // where the scaled geometry starts in it
    static constexpr int kAreaSpan = 180;    // the room the geometry is scaled into
    static constexpr int kButtonWidth = 84;

    // `kind` is not used (the user-character cell passes 15).
    cuiSegEdit(const cmcCellCapsule& capsule, int kind, uint32_t pattern);
    cuiSegEdit(const cuiSegEdit&) = delete;
    cuiSegEdit& operator=(const cuiSegEdit&) = delete;

    // The scale of the geometry's extents into the drawing area; 1 when it has no extent in x
    // or y.
    static double ScaleOf(const Segchar& segchar);
    // A point of the drawing area in segment coordinates, and back.
    static SegPoint AreaToSegment(const Segchar& segchar, int x, int y);
    static SegPoint SegmentToArea(const Segchar& segchar, SegPoint point);

    // A left press at (x, y) of the drawing area: toggles the clickable segment there.
    void ClickAt(int x, int y);
    void OnOk();
    void OnCancel();

    TForm* Form() const { return form_; }
    QWidget* Area() const { return area_; }
    QPushButton* OkButton() const { return ok_button_; }
    QPushButton* CancelButton() const { return cancel_button_; }
    const Segchar& Character() const { return segchar_; }

private:
    // Called from the window's destruction only.
    ~cuiSegEdit();
    void Paint(QPainter& painter);

    std::unique_ptr<cmcCellCapsule> capsule_;
    QPointer<QWidget> owner_;
    QPointer<QWidget> main_form_;
    Segchar segchar_;
    TForm* form_ = nullptr;
    QWidget* area_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    bool committed_ = false;
};
