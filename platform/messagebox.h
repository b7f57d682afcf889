// Message boxes behind a service that tests script. Callers pass the window system's flag
// numbers (button set, icon, default button, topmost) and get its answer numbers back, so
// code written against those numbers keeps them. Texts are always shown as plain text: names
// and file names reach these boxes and must never be read as markup.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/workarea.h"

class QWidget;

namespace mb {
// Button sets (low four bits).
constexpr uint32_t kOk = 0x0;
constexpr uint32_t kOkCancel = 0x1;
constexpr uint32_t kAbortRetryIgnore = 0x2;
constexpr uint32_t kYesNoCancel = 0x3;
constexpr uint32_t kYesNo = 0x4;
constexpr uint32_t kRetryCancel = 0x5;
// Yes, Yes to all, No, Cancel (the file copies' overwrite question; no window-system number).
constexpr uint32_t kYesAllNoCancel = 0x8;
// Icons.
constexpr uint32_t kIconError = 0x10;
constexpr uint32_t kIconQuestion = 0x20;
constexpr uint32_t kIconWarning = 0x30;
constexpr uint32_t kIconInformation = 0x40;
// Default button (the first when none is given).
constexpr uint32_t kDefButton2 = 0x100;
constexpr uint32_t kDefButton3 = 0x200;
// Modality and placement.
constexpr uint32_t kSystemModal = 0x1000;
constexpr uint32_t kTaskModal = 0x2000;
constexpr uint32_t kSetForeground = 0x10000;
constexpr uint32_t kTopmost = 0x40000;
}  // namespace mb

// Answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdYesToAll = 20;

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    std::string text;
    std::string caption;
    uint32_t flags = 0;
    WinRect work_area;  // the box is centred in this work area
};

// The answers of the buttons of a flag word, in the order shown.
std::vector<int> MessageBoxAnswers(uint32_t flags);
// The answer of the default button.
int MessageBoxDefaultAnswer(uint32_t flags);
// The answer when the box is closed without a button (Escape or the window's close button).
int MessageBoxCloseAnswer(uint32_t flags);

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// Shows a box through the backend in force (the Qt one unless a test put another in place).
int ShowMessageBox(const MessageBoxRequest& request);
// Puts `backend` in force (nullptr: the Qt one); returns the previous one. The caller keeps
// ownership.
MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend);

// The Qt backend: a QMessageBox centred in the request's work area.
class QtMessageBoxBackend : public MessageBoxBackend {
public:
    int Show(const MessageBoxRequest& request) override;
};

// A backend for tests: records every request and answers from a script; with the script
// used up it answers the default button. Puts itself in force for its lifetime.
class ScriptedMessageBoxes : public MessageBoxBackend {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Answer(int answer) { answers_.push_back(answer); }
    const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
    int Show(const MessageBoxRequest& request) override;

private:
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> shown_;
    MessageBoxBackend* previous_ = nullptr;
};
