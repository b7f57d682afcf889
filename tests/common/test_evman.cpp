/*
 * Exercises the event hub that windows use to send, post and ask each other things. A Send walks
 * the listeners at once, newest first; a Post waits in a queue for the next Tick; an Ask is a
 * delivery whose listeners may leave answers, returned as a chain. Probes register with the hub,
 * log what they receive and run an action, so a test can change the hub in the middle of a
 * delivery. Removed listeners are only marked at first, and their nodes are freed by a Tick
 * outside any delivery.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "common/cmcEvMan.h"
#include "tests/support/testutil.h"

namespace {

// A listener object that records what reaches it and runs an optional action.
struct Probe {
    std::string name;
    std::vector<std::string>* log;
    std::function<void(const cmcEvRec&)> action;

    // The hub takes a plain function and an object pointer, so this static function casts the
    // pointer back to the probe. The log entry is written before the action runs; nested events
    // therefore appear after the one that caused them.
    static void On(void* object, const cmcEvRec& e) {
        auto* p = static_cast<Probe*>(object);
        p->log->push_back(p->name + ":" + std::to_string(e.code));
        if (p->action) p->action(e);
    }
};

class EvMan : public ::testing::Test {
protected:
    // The hub keeps the probe's raw address. Holding each probe by unique_ptr keeps that address
    // valid when the vector grows, also when a listener calls this during a delivery.
    Probe& Listen(const std::string& name, std::function<void(const cmcEvRec&)> action = nullptr) {
        probes_.push_back(std::make_unique<Probe>(Probe{name, &log_, std::move(action)}));
        hub_.AddListener(&Probe::On, probes_.back().get());
        return *probes_.back();
    }
    std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

    cmcEvMan hub_;
    std::vector<std::string> log_;
    std::vector<std::unique_ptr<Probe>> probes_;
};

using Log = std::vector<std::string>;

}  // namespace

// Distinct codes within the range 1 to 131, and 131 of them, leave no gap.
TEST(EventCodes, TableCoversOneToOneHundredThirtyOneOnce) {
    std::set<int> codes;
    std::set<std::string> names;
    for (const ev::CodeName& c : ev::kCodeNames) {
        EXPECT_GE(c.code, ev::kFirstCode);
        EXPECT_LE(c.code, ev::kLastCode);
        EXPECT_TRUE(codes.insert(c.code).second) << c.code;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
    EXPECT_EQ(codes.size(), 131u);
    EXPECT_EQ(ev::WindowClosed, 1);
    EXPECT_EQ(ev::CurrentCell, 12);
    EXPECT_EQ(ev::RestoreMchZOrder, 112);
    EXPECT_EQ(ev::RebuildSheet, 131);
}

TEST_F(EvMan, NewestListenerFirstAndADuplicateOnce) {
    Probe& older = Listen("older");
    Listen("newer");
    hub_.AddListener(&Probe::On, &older);  // again: moves to the front, the old node is marked
    hub_.AddListener(nullptr, &older);     // ignored
    EXPECT_EQ(hub_.ListenerNodeCount(), 3);
    hub_.Send(5);
    EXPECT_EQ(TakeLog(), (Log{"older:5", "newer:5"}));
    // The tick frees the marked node of the first registration, which brings the count from 3 to
    // 2.
    hub_.Tick();
    EXPECT_EQ(hub_.ListenerNodeCount(), 2);
    hub_.RemoveListener(&Probe::On, &older);
    hub_.Send(6);
    EXPECT_EQ(TakeLog(), (Log{"newer:6"}));
}

TEST_F(EvMan, PostsWaitForTheTickAndKeepTheirOrder) {
    Listen("p", [&](const cmcEvRec& e) {
        if (e.code == 1) hub_.Post(3);  // posted during the tick: waits for the next one
    });
    hub_.Post(1, 10, 20);
    hub_.Post(2);
    EXPECT_EQ(hub_.QueuedCount(), 2);
    EXPECT_TRUE(TakeLog().empty());
    // A tick delivers only what was queued when it began. Otherwise a listener that posts again on
    // each event could keep one tick running without end.
    hub_.Tick();
    EXPECT_EQ(TakeLog(), (Log{"p:1", "p:2"}));
    EXPECT_EQ(hub_.QueuedCount(), 1);
    hub_.Tick();
    EXPECT_EQ(TakeLog(), (Log{"p:3"}));
    EXPECT_EQ(hub_.QueuedCount(), 0);
}

// The nested event reaches every listener before the outer walk goes on, so b sees 2 before 1.
TEST_F(EvMan, SendNestsInsideADelivery) {
    Listen("b");
    Listen("a", [&](const cmcEvRec& e) {
        if (e.code == 1) hub_.Send(2);
    });
    hub_.Send(1);
    EXPECT_EQ(TakeLog(), (Log{"a:1", "a:2", "b:2", "b:1"}));
}

// The walk for event 1 is already past the front of the list when "late" is added there, so "late"
// first hears event 3.
TEST_F(EvMan, ListenersAddedOrRemovedDuringADelivery) {
    Probe* late = nullptr;
    Probe& self = Listen("self");
    self.action = [&](const cmcEvRec& e) {
        if (e.code != 1) return;
        hub_.RemoveListener(&Probe::On, &self);
        hub_.Send(2);  // the nested send skips the removed listener
        late = &Listen("late");
    };
    Listen("front");
    hub_.Send(1);
    EXPECT_EQ(TakeLog(), (Log{"front:1", "self:1", "front:2"}));
    hub_.Send(3);
    EXPECT_EQ(TakeLog(), (Log{"late:3", "front:3"}));
    ASSERT_NE(late, nullptr);
}

TEST_F(EvMan, ATickInsideADeliveryLeavesTheWalkIntact) {
    // A listener that runs a nested event loop lets the hub tick; the sweep must wait.
    Probe& second = Listen("second");
    Probe& first = Listen("first");
    first.action = [&](const cmcEvRec&) {
        // "second" is removed before the walk reaches it and must not hear event 7, yet both nodes
        // still have to exist, because the outer walk is standing on one of them.
        hub_.RemoveListener(&Probe::On, &second);
        hub_.RemoveListener(&Probe::On, &first);
        hub_.Tick();
    };
    hub_.Send(7);
    EXPECT_EQ(TakeLog(), (Log{"first:7"}));
    EXPECT_EQ(hub_.ListenerNodeCount(), 2);
    hub_.Tick();
    EXPECT_EQ(hub_.ListenerNodeCount(), 0);
}

TEST_F(EvMan, AskCollectsAnswersNewestListenerFirst) {
    EXPECT_EQ(hub_.Ask(61), nullptr);  // nobody listens
    Listen("old", [&](const cmcEvRec& e) {
        if (e.code == 61) hub_.AnswerPair(1, 2);
    });
    Listen("silent");
    Listen("new", [&](const cmcEvRec& e) {
        if (e.code != 61) return;
        EXPECT_EQ(e.mode, cmcEvRec::Asked);
        hub_.AnswerValue(e.b);
    });
    // The newest listener answers first with 42, "silent" adds nothing to the chain, and the pair
    // from "old" comes second. The chain belongs to the hub and stays valid until the next outer
    // Ask.
    const cmcEvAns* first = hub_.Ask(61, 0, 42);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 42);
    EXPECT_EQ(first->value2, 0);
    ASSERT_NE(first->Next(), nullptr);
    EXPECT_EQ(first->Next()->value, 1);
    EXPECT_EQ(first->Next()->value2, 2);
    EXPECT_EQ(first->Next()->Next(), nullptr);
    // Stays readable after other traffic; answers outside an Ask go nowhere.
    hub_.Send(9);
    hub_.Post(9);
    hub_.Tick();
    hub_.AnswerValue(99);
    EXPECT_EQ(first->value, 42);
    EXPECT_EQ(hub_.Ask(62), nullptr);  // frees the earlier chain (the sanitizer run checks it)
}

TEST_F(EvMan, NestedAsksKeepTheirOwnChains) {
    Listen("inner", [&](const cmcEvRec& e) {
        if (e.code == 73) hub_.AnswerPair(5, 0);
    });
    Listen("outer", [&](const cmcEvRec& e) {
        // The nested Ask for 73 reaches this listener too; without the return it would ask again
        // without end.
        if (e.code != 61) return;
        const cmcEvAns* bank = hub_.Ask(73);
        ASSERT_NE(bank, nullptr);
        // The inner chain is complete, so this answer goes to the Ask for 61: 5 * 10 = 50, as its
        // single entry.
        hub_.AnswerPair(bank->value * 10, 1);
        const cmcEvAns* again = hub_.Ask(73);  // a second nested Ask after answering
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->value, 5);
    });
    const cmcEvAns* a = hub_.Ask(61);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 50);
    EXPECT_EQ(a->value2, 1);
    EXPECT_EQ(a->Next(), nullptr);
}

TEST_F(EvMan, PayloadsAreCopies) {
    std::vector<cmcEvRec> seen;
    Listen("p", [&](const cmcEvRec& e) { seen.push_back(e); });
    char buffer[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    hub_.PostData(19, buffer, sizeof buffer);
    std::memset(buffer, 0, sizeof buffer);  // the raiser may reuse its buffer at once
    // A null pointer or a length of zero gives an event without payload, unlike an empty text,
    // which still carries its one NUL byte.
    hub_.PostData(19, nullptr, 4);
    hub_.PostData(19, buffer, 0);
    hub_.PostText(84, "node");
    hub_.Tick();
    hub_.SendText(94, "GI_Sheet_Win_AD");
    hub_.SendWithText(98, 3, 4, "");
    hub_.Send(1, 0, 77);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].payload.size(), 12u);
    EXPECT_EQ(seen[0].payload[11], 12);
    EXPECT_FALSE(seen[1].HasPayload());
    EXPECT_FALSE(seen[2].HasPayload());
    EXPECT_EQ(seen[3].Text(), "node");
    EXPECT_EQ(seen[3].payload.size(), 5u);         // with its NUL
    EXPECT_EQ(seen[4].Text(), "GI_Sheet_Win_AD");
    EXPECT_EQ(seen[4].mode, cmcEvRec::Now);
    EXPECT_EQ(seen[5].a, 3);
    EXPECT_EQ(seen[5].b, 4);
    EXPECT_EQ(seen[5].payload.size(), 1u);
    EXPECT_EQ(seen[5].Text(), "");
    EXPECT_EQ(seen[6].Text(), "");
    EXPECT_EQ(seen[6].b, 77);
}

TEST_F(EvMan, AnswersCarryDataAndTypedObjectCopies) {
    struct Cell {
        std::string label;
        std::vector<int> values;
    };
    Listen("data", [&](const cmcEvRec&) {
        const unsigned char bytes[3] = {7, 8, 9};
        hub_.AnswerData(bytes, sizeof bytes);
    });
    // Registered last, so its answer heads the chain and the raw bytes follow.
    Listen("object", [&](const cmcEvRec&) {
        Cell cell{"CL_Name", {1, 2, 3}};
        hub_.AnswerObject(cell);  // the sheet's own cell goes away after the answer
    });
    const cmcEvAns* a = hub_.Ask(12);
    ASSERT_NE(a, nullptr);
    const Cell* cell = a->Object<Cell>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->label, "CL_Name");
    EXPECT_EQ(cell->values, (std::vector<int>{1, 2, 3}));
    // Asking for another type than the one stored returns null instead of reinterpreting the
    // object.
    EXPECT_EQ(a->Object<int>(), nullptr);
    ASSERT_NE(a->Next(), nullptr);
    EXPECT_EQ(a->Next()->data, (std::vector<unsigned char>{7, 8, 9}));
    EXPECT_EQ(a->Next()->Object<Cell>(), nullptr);
}

TEST_F(EvMan, TickRunsItsHookFirst) {
    std::vector<std::string> order;
    hub_.SetTickHook([&] { order.push_back("hook"); });
    Listen("p", [&](const cmcEvRec&) { order.push_back("event"); });
    hub_.Post(13);
    hub_.Tick();
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "event"}));
}

TEST_F(EvMan, ItsTaskDeliversPostsEveryTenMilliseconds) {
    Listen("p");
    hub_.Post(26);
    // No Tick is called here; the hub's own timer must deliver while the event loop runs, with two
    // seconds as the limit.
    EXPECT_TRUE(PumpEventsUntil([&] { return !log_.empty(); }, 2000));
    EXPECT_EQ(TakeLog(), (Log{"p:26"}));
}

namespace {

struct Window {
    int seen = 0;
    void OnEvent(const cmcEvRec& e) { seen += e.code; }
};

}  // namespace

TEST(EvMethod, AdaptsAMemberFunction) {
    cmcEvMan hub;
    // The global hub is swapped for a local one and put back at the end, since it would otherwise
    // point to a destroyed object.
    cmcEvMan* previous = SetTheEvMan(&hub);
    Window w;
    TheEvMan().AddListener(&EvMethod<Window, &Window::OnEvent>, &w);
    // The same function and object again must not lead to two calls. Codes are unique and 1 is
    // WindowClosed, so the sum of 2 is one delivery of code 2.
    TheEvMan().AddListener(&EvMethod<Window, &Window::OnEvent>, &w);
    TheEvMan().Send(ev::RefreshMenus);
    EXPECT_EQ(w.seen, 2);
    TheEvMan().RemoveListener(&EvMethod<Window, &Window::OnEvent>, &w);
    TheEvMan().Send(ev::RefreshMenus);
    EXPECT_EQ(w.seen, 2);
    SetTheEvMan(previous);
}

TEST_F(EvMan, AListenerChangesTheFirstIntegerForTheListenersAfterIt) {
    std::vector<intptr_t> seen;
    Listen("last", [&](const cmcEvRec& e) { seen.push_back(e.a); });  // sees the nested 5, then 78
    Listen("middle", [&](const cmcEvRec& e) {
        if (e.code != 78) return;
        seen.push_back(e.a);
        hub_.Send(5, 7);  // a nested delivery changes only its own event
        hub_.SetDeliveredA(0);
    });
    Listen("first", [&](const cmcEvRec& e) {
        if (e.code == 5) hub_.SetDeliveredA(9);
    });
    // "middle" records 1 and sends event 5, whose integer "first" changes from 7 to 9 before
    // "last" records it. Back in the outer event "middle" sets 0, which "last" records.
    hub_.Send(78, 1);
    EXPECT_EQ(seen, (std::vector<intptr_t>{1, 9, 0}));
    hub_.SetDeliveredA(3);  // outside a delivery: nothing
    seen.clear();
    // A posted event must allow the same change while the tick delivers it.
    hub_.Post(78, 1);
    hub_.Tick();
    EXPECT_EQ(seen, (std::vector<intptr_t>{1, 9, 0}));
}
