// The message boxes of the programming software, placed on the monitor of the window they
// concern. Flags and answers are the window system's numbers (platform/messagebox.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/messagebox.h"

class QWidget;

// Shows a box owned by `owner`, centred in the work area of the monitor nearest `placement`
// (the desktop's work area when there is none); returns the answer.
int MessageBoxOnMonitor(QWidget* owner, const std::string& text, const std::string& caption, uint32_t flags,
                        const QWidget* placement);
// A box owned by and placed on the main form; before the main form exists (messages during
// start-up) on the desktop's work area.
int ShowAppMessage(const std::string& text, const std::string& caption, uint32_t flags);
// A box owned by and placed on the monitor of the given window.
int ShowOwnedMessage(QWidget* owner, const std::string& text, const std::string& caption, uint32_t flags);
