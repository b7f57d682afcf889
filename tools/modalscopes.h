// Scopes for windows that keep the main window inactive while they run.
//
// ModalWindowScope counts one modal window in the settings store for its lifetime (the help
// pane does not navigate and the memo pane does not load while the count is above 0).
//
// InactiveMainScope is what a print run or a modal dialog of the tools does around itself: it
// disables the main form, the memory-channel window and the adjustment window (those that
// exist), counts a modal window, and at its end enables them again, sends event 112 (the
// floating windows return above the main form) and gives the main form the focus.
//
// A window that stays usable meanwhile (a preview, a progress window) is a top-level window
// without a QWidget parent, so disabling the main form does not disable it, made transient for
// the main form so that it stays above it: MakeTransientForMainForm.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class ModalWindowScope {
public:
    ModalWindowScope();
    ~ModalWindowScope();
    ModalWindowScope(const ModalWindowScope&) = delete;
    ModalWindowScope& operator=(const ModalWindowScope&) = delete;
};

class InactiveMainScope {
public:
    InactiveMainScope();
    ~InactiveMainScope();
    InactiveMainScope(const InactiveMainScope&) = delete;
    InactiveMainScope& operator=(const InactiveMainScope&) = delete;

private:
    std::vector<QPointer<QWidget>> disabled_;
    ModalWindowScope modal_;
};

// Makes `window` (a top-level without parent) transient for the main form, when there is one.
void MakeTransientForMainForm(QWidget* window);
