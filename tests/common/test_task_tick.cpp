/*
 * Checks the countdown timer cmcTick on a manually driven clock and the periodic task cmcTask.
 * Tasks are run either by calling Dispatch directly or by pumping the event loop until a condition
 * holds or 2000 ms pass.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "common/cmcTask.h"
#include "common/cmcTick.h"
#include "tests/support/testutil.h"

TEST(cmcTick, CountsDownOnTheClockSeam) {
    ScopedManualClock clock;
    cmcTick t;
    EXPECT_EQ(t.Remaining(), 0u);
    t.Start(100);
    clock->Advance(30);
    EXPECT_EQ(t.Remaining(), 70u);
    clock->Advance(70);
    EXPECT_EQ(t.Remaining(), 0u);
    EXPECT_FALSE(t.IsRunning());
    clock->Set(0);  // stays idle whatever the clock does
    EXPECT_EQ(t.Remaining(), 0u);
    t.Start(0);
    EXPECT_EQ(t.Remaining(), 0u);
}

TEST(cmcTask, IntervalRules) {
    cmcTask task;
    EXPECT_TRUE(task.IsStopped());
    // Zero is refused and the interval still reads 1; a negative value is accepted but leaves the
    // timer inactive.
    EXPECT_FALSE(task.SetInterval(0));
    EXPECT_EQ(task.interval(), 1);
    EXPECT_TRUE(task.SetInterval(-5));
    EXPECT_FALSE(task.isActive());
}

TEST(cmcTask, NoHandlerDoesNothingAndHandlerRuns) {
    cmcTask task;
    task.Dispatch();
    int calls = 0;
    task.SetHandler([&](cmcTask*) { ++calls; });
    task.SetInterval(1);
    ASSERT_TRUE(PumpEventsUntil([&] { return calls >= 3; }, 2000));
    task.Stop();
    EXPECT_TRUE(task.IsStopped());
}

TEST(cmcTask, NestedTicksAreDropped) {
    cmcTask task;
    int calls = 0;
    int nested = 0;
    task.SetHandler([&](cmcTask* t) {
        ++calls;
        if (calls == 1) {
            t->Dispatch();  // as a nested message loop would deliver it
            // Still 1 here, since the inner Dispatch returned without entering the handler again.
            nested = calls;
        }
    });
    task.Dispatch();
    EXPECT_EQ(nested, 1);
}

TEST(cmcTask, DeleteLaterFreesOnNextTickWithoutCallingHandler) {
    auto* task = new cmcTask;
    // QPointer becomes null when the object is destroyed, so deletion can be observed without
    // touching freed memory.
    QPointer<cmcTask> guard(task);
    int calls = 0;
    task->SetHandler([&](cmcTask*) { ++calls; });
    task->SetInterval(5);
    task->DeleteLater();
    ASSERT_TRUE(PumpEventsUntil([&] { return guard.isNull(); }, 2000));
    EXPECT_EQ(calls, 0);
}

TEST(cmcTask, ReleaseFromInsideItsOwnHandlerIsDeferred) {
    auto* task = new cmcTask;
    QPointer<cmcTask> guard(task);
    task->SetHandler([&](cmcTask* t) { cmcTask::Release(t); });
    task->Dispatch();
    // The object must outlive the handler that releases it, because Dispatch is still running on
    // it.
    EXPECT_FALSE(guard.isNull());
    EXPECT_TRUE(task->IsMarkedForDeletion());
    // No interval was set, so the release alone must bring about the deletion.
    ASSERT_TRUE(PumpEventsUntil([&] { return guard.isNull(); }, 2000));
}
