/*
 * Two scope objects take the main windows out of use and put them back through construction and
 * destruction alone, so an early return still undoes the change. InactiveMainScope holds a
 * ModalWindowScope as its last member, so the count rises before its constructor's body and falls
 * only after its destructor's body has sent the event and moved the focus.
 * MakeTransientForMainForm works apart from both.
 */
#include "tools/modalscopes.h"

#include <QWindow>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"

ModalWindowScope::ModalWindowScope() {
    if (indEnviron* env = Environ()) env->CountModalWindow(1);
}

ModalWindowScope::~ModalWindowScope() {
    if (indEnviron* env = Environ()) env->CountModalWindow(0);
}

InactiveMainScope::InactiveMainScope() {
    if (indEnviron* env = Environ()) {
        for (QWidget* w : {env->View.MainForm.data(), env->View.MchWindowForm.data(),
                           env->View.AdjustWindowForm.data()}) {
            if (w == nullptr) continue;
            w->setEnabled(false);
            // A QPointer turns null when its window is deleted, so the destructor skips one that
            // went away meanwhile.
            disabled_.emplace_back(w);
        }
    }
}

InactiveMainScope::~InactiveMainScope() {
    for (const QPointer<QWidget>& w : disabled_) {
        if (w) w->setEnabled(true);
    }
    TheEvMan().SendText(ev::RestoreMchZOrder, "");
    if (indEnviron* env = Environ(); env != nullptr && env->View.MainForm) {
        QWidget* main = env->View.MainForm;
        main->activateWindow();
        main->setFocus();
    }
}

void MakeTransientForMainForm(QWidget* window) {
    indEnviron* env = Environ();
    if (window == nullptr || env == nullptr || !env->View.MainForm) return;
    QWidget* main = env->View.MainForm->window();
    // Both need their native windows for the link between them.
    (void)window->winId();
    (void)main->winId();
    if (window->windowHandle() != nullptr && main->windowHandle() != nullptr)
        window->windowHandle()->setTransientParent(main->windowHandle());
}
