/*
 * Fills one MessageBoxRequest for each box and hands it to ShowMessageBox. The two shorter forms
 * differ just in the owner they choose, which they also pass as the placement.
 */
#include "common/appmessage.h"

#include <QWidget>

#include "common/indEnviron.h"

int MessageBoxOnMonitor(QWidget* owner, const std::string& text, const std::string& caption, uint32_t flags,
                        const QWidget* placement) {
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = caption;
    request.flags = flags;
    request.work_area = placement != nullptr ? WorkAreaOfWindow(placement) : DesktopWorkArea();
    return ShowMessageBox(request);
}

int ShowAppMessage(const std::string& text, const std::string& caption, uint32_t flags) {
    QWidget* main_form = nullptr;
    // The environment or its main form may be null; the box then has no owner and takes the
    // desktop's work area.
    if (const indEnviron* env = Environ()) main_form = env->View.MainForm.data();
    return MessageBoxOnMonitor(main_form, text, caption, flags, main_form);
}

int ShowOwnedMessage(QWidget* owner, const std::string& text, const std::string& caption, uint32_t flags) {
    return MessageBoxOnMonitor(owner, text, caption, flags, owner);
}
