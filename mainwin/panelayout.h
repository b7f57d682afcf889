// The dock tree of the main form's dock sites: the docked memory-channel sheet shows a single
// line along its top instead of a caption strip's grip, and a press in a site brings a
// floating memory-channel window up with the main form.
#pragma once

#include "platform/dock.h"

class TMyDockTree : public TDockTree {
public:
    using TDockTree::TDockTree;
    void PaintDockFrame(QPainter& painter, QWidget* control, const QRect& rect) override;

protected:
    bool DockSiteWindowProc(QEvent* event) override;
};

// Brings `main_form` and then the floating window that carries `control` to the top of the
// window order without activating, moving or sizing either; nothing when `control` is docked.
void RaiseFloatingOverMain(QWidget* main_form, QWidget* control);
