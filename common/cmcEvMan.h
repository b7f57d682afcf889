// The event hub: the programming software's message bus on the GUI thread. Every window
// object, the main controller, the sheets, the menus and the tree register one listener
// (function, object); any component raises events by code (common/eventcodes.h) with two
// integers and an optional payload copied into the event:
//   Send  delivers to every listener at once (the newest listener first);
//   Post  queues the event for the hub's next 10 ms tick (posts made during a tick wait for
//         the tick after it, in order);
//   Ask   delivers at once; listeners append answers (AnswerValue, AnswerPair, AnswerData,
//         AnswerObject) that the asker reads back as a chain.
// A listener may add or remove listeners, itself included, and raise events while it handles
// one: removed listeners are only marked (never called again) and unlinked by the sweep at the
// end of a tick that runs while no delivery is in progress.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/eventcodes.h"

class cmcTask;

// One raised event, as a listener receives it; owned by the hub (do not keep it).
struct cmcEvRec {
    enum Mode { Queued = 0, Now = 1, Asked = 2 };

    int code = 0;
    int mode = Queued;
    intptr_t a = 0;
    intptr_t b = 0;                      // often an object identity
    std::vector<unsigned char> payload;  // copy of the raiser's bytes; empty: none

    bool HasPayload() const { return !payload.empty(); }
    // The payload as text, up to its NUL; "" without payload.
    std::string Text() const;
};

// One answer to an Ask. The chain returned by Ask stays owned by the hub and valid until the
// next Ask at the same nesting depth or the hub's end.
class cmcEvAns {
public:
    intptr_t value = 0;
    intptr_t value2 = 0;
    std::vector<unsigned char> data;  // AnswerData: a copy of plain bytes
    std::any object;                  // AnswerObject: a typed copy of an object

    const cmcEvAns* Next() const { return next_.get(); }
    // The object of AnswerObject<T>, or nullptr when the answer holds no T.
    template <class T>
    const T* Object() const {
        return std::any_cast<T>(&object);
    }

private:
    friend class cmcEvMan;
    std::unique_ptr<cmcEvAns> next_;
    cmcEvAns* prev_ = nullptr;
    cmcEvAns* parent_ = nullptr;        // the record current when the Ask began
    std::unique_ptr<cmcEvAns> nested_;  // the chain of an Ask made while this record was current
};

class cmcEvMan {
public:
    using ListenerFn = void (*)(void* object, const cmcEvRec& event);

    // Starts the hub's 10 ms task.
    cmcEvMan();
    ~cmcEvMan();
    cmcEvMan(const cmcEvMan&) = delete;
    cmcEvMan& operator=(const cmcEvMan&) = delete;

    // Registers (fn, object) in front of every other listener; an equal registration is
    // removed first. A null function is ignored.
    void AddListener(ListenerFn fn, void* object);
    // Marks every equal registration removed. A null function is ignored.
    void RemoveListener(ListenerFn fn, void* object);

    void Send(int code, intptr_t a = 0, intptr_t b = 0);
    void Post(int code, intptr_t a = 0, intptr_t b = 0);
    // Texts travel with their terminating NUL.
    void SendText(int code, std::string_view text);
    void SendWithText(int code, intptr_t a, intptr_t b, std::string_view text);
    void PostText(int code, std::string_view text);
    void PostWithText(int code, intptr_t a, intptr_t b, std::string_view text);
    // Plain bytes only (no object that owns memory); a null pointer or size 0 gives no payload.
    void PostData(int code, const void* bytes, size_t n);

    // Delivers at once; returns the first answer (the newest listener's), or nullptr when no
    // listener answered.
    const cmcEvAns* Ask(int code, intptr_t a = 0, intptr_t b = 0);

    // Called by a listener while it handles an asked event; each appends one answer. Answers
    // given while no Ask runs are dropped.
    void AnswerValue(intptr_t value) { AnswerPair(value, 0); }
    void AnswerPair(intptr_t value, intptr_t value2);
    void AnswerData(const void* bytes, size_t n);
    template <class T>
    void AnswerObject(const T& object) {
        if (cmcEvAns* a = BeginAnswer()) a->object = object;
    }

    // Called by a listener while it handles an event: the event's first integer becomes `a`
    // for the listeners after it (the record travels along the chain). Nothing outside a
    // delivery.
    void SetDeliveredA(intptr_t a);

    // The first step of each tick (keeping the satellite windows in order above the main
    // form); the main window fills it in.
    void SetTickHook(std::function<void()> hook) { tick_hook_ = std::move(hook); }

    // One tick, as the hub's task runs it; tests call it directly.
    void Tick();

    int QueuedCount() const { return static_cast<int>(queue_.size()); }
    // Registrations still linked, marked ones included (they go at the sweep).
    int ListenerNodeCount() const { return static_cast<int>(listeners_.size()); }

    static constexpr int kTickMs = 10;

private:
    struct Listener {
        ListenerFn fn;
        void* object;
        bool removed = false;
    };
    struct Queued {
        std::unique_ptr<cmcEvRec> event;
        bool is_new = true;
        bool done = false;
    };

    void Raise(int code, intptr_t a, intptr_t b, const void* payload, size_t size, int mode);
    void Deliver(cmcEvRec& event);
    cmcEvAns* BeginAnswer();

    std::list<Queued> queue_;
    std::list<Listener> listeners_;
    std::unique_ptr<cmcEvAns> root_answer_;
    cmcEvAns* current_answer_ = nullptr;
    int ask_depth_ = 0;
    int delivering_ = 0;
    cmcEvRec* delivered_ = nullptr;  // the event being delivered (the innermost one)
    bool ticking_ = false;
    std::function<void()> tick_hook_;
    cmcTask* task_ = nullptr;
};

// Adapts a member function to a listener: hub.AddListener(&EvMethod<MyWin, &MyWin::OnEvent>, this).
template <class T, void (T::*Method)(const cmcEvRec&)>
void EvMethod(void* object, const cmcEvRec& event) {
    (static_cast<T*>(object)->*Method)(event);
}

// The program's event hub, created in main() after the language manager; tests put their own
// in place. TheEvMan() without one in place is a defect.
cmcEvMan& TheEvMan();
cmcEvMan* SetTheEvMan(cmcEvMan* hub);
