// A repeating timer that calls one handler on each tick, on the GUI thread. A tick that
// arrives while the handler still runs (a nested modal loop) is dropped, so the handler is
// never re-entered. A task can be freed from inside its own handler (DeleteLater, Release).
#pragma once

#include <QTimer>
#include <functional>

class cmcTask : public QTimer {
    Q_OBJECT
public:
    using HandlerFn = void (*)(void* data, cmcTask* task);

    cmcTask();
    ~cmcTask() override = default;

    // Sets the handler; does not start the timer.
    void SetHandler(HandlerFn fn, void* data);
    void SetHandler(std::function<void(cmcTask*)> fn);

    // ms < 0 stops the timer; ms >= 0 runs it every ms milliseconds (0 means 1 ms).
    // Returns whether the timer is now stopped.
    bool SetInterval(int ms);

    // Clears the handler and stops the timer.
    void Stop();

    // Marks the task to free itself on its next tick (1 ms from now); the handler is not
    // called again.
    void DeleteLater();

    // How an owner lets go of its task: stopped at once, freed at once unless the task's own
    // handler is on the stack, in which case it is freed after that handler has returned.
    static void Release(cmcTask* task);

    int Interval() const { return interval_; }
    bool IsStopped() const { return stopped_; }
    bool IsBusy() const { return busy_; }
    bool IsMarkedForDeletion() const { return delete_later_; }

    // One tick, as the timer delivers it; tests call it directly.
    void Dispatch();
    // Runs the handler at once, as a tick would, for a wake-up that does not come from the
    // timer (bytes arriving on a port). Like a tick it is dropped while the handler already
    // runs (a nested modal loop) and once the task is marked for deletion; returns whether the
    // handler ran.
    bool RunNow();

private:
    std::function<void(cmcTask*)> handler_;
    int interval_ = -1;
    bool busy_ = false;
    bool delete_later_ = false;
    bool stopped_ = true;
};
