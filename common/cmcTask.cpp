#include "common/cmcTask.h"

cmcTask::cmcTask() {
    setTimerType(Qt::PreciseTimer);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &cmcTask::Dispatch);
}

void cmcTask::SetHandler(HandlerFn fn, void* data) {
    if (fn == nullptr)
        handler_ = nullptr;
    else
        handler_ = [fn, data](cmcTask* task) { fn(data, task); };
}

void cmcTask::SetHandler(std::function<void(cmcTask*)> fn) { handler_ = std::move(fn); }

bool cmcTask::SetInterval(int ms) {
    interval_ = ms;
    if (ms < 0) {
        stop();
    } else {
        start(ms == 0 ? 1 : ms);
    }
    stopped_ = !isActive();
    return stopped_;
}

void cmcTask::Stop() {
    handler_ = nullptr;
    SetInterval(-1);
}

void cmcTask::DeleteLater() {
    delete_later_ = true;
    SetInterval(1);
}

void cmcTask::Release(cmcTask* task) {
    if (task == nullptr) return;
    task->Stop();
    if (task->busy_)
        task->DeleteLater();
    else
        delete task;
}

void cmcTask::Dispatch() {
    if (delete_later_) {
        // Freed once control is back in the event loop, never under a caller's feet.
        stop();
        stopped_ = true;
        handler_ = nullptr;
        QObject::deleteLater();
        return;
    }
    RunNow();
}

bool cmcTask::RunNow() {
    if (delete_later_ || busy_ || !handler_) return false;
    busy_ = true;
    // Copy: the handler may replace itself or stop the task while it runs.
    auto handler = handler_;
    handler(this);
    busy_ = false;
    return true;
}
