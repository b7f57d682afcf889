#include "common/cmcEvMan.h"

#include <cstring>

#include "common/cmcTask.h"
#include "common/fatal.h"

namespace {

cmcEvMan* g_hub = nullptr;

}  // namespace

std::string cmcEvRec::Text() const {
    if (payload.empty()) return {};
    const char* bytes = reinterpret_cast<const char*>(payload.data());
    return std::string(bytes, strnlen(bytes, payload.size()));
}

cmcEvMan::cmcEvMan() : root_answer_(std::make_unique<cmcEvAns>()), current_answer_(root_answer_.get()) {
    task_ = new cmcTask;
    task_->SetHandler([this](cmcTask*) { Tick(); });
    task_->SetInterval(kTickMs);
}

cmcEvMan::~cmcEvMan() {
    cmcTask::Release(task_);
    queue_.clear();
    listeners_.clear();
}

void cmcEvMan::AddListener(ListenerFn fn, void* object) {
    if (fn == nullptr) return;
    RemoveListener(fn, object);
    listeners_.push_front(Listener{fn, object});
}

void cmcEvMan::RemoveListener(ListenerFn fn, void* object) {
    if (fn == nullptr) return;
    for (Listener& l : listeners_)
        if (l.fn == fn && l.object == object) l.removed = true;
}

void cmcEvMan::Send(int code, intptr_t a, intptr_t b) {
    Raise(code, a, b, nullptr, 0, cmcEvRec::Now);
}

void cmcEvMan::Post(int code, intptr_t a, intptr_t b) {
    Raise(code, a, b, nullptr, 0, cmcEvRec::Queued);
}

void cmcEvMan::SendText(int code, std::string_view text) {
    SendWithText(code, 0, 0, text);
}

void cmcEvMan::SendWithText(int code, intptr_t a, intptr_t b, std::string_view text) {
    std::string copy(text);
    Raise(code, a, b, copy.c_str(), copy.size() + 1, cmcEvRec::Now);
}

void cmcEvMan::PostText(int code, std::string_view text) {
    PostWithText(code, 0, 0, text);
}

void cmcEvMan::PostWithText(int code, intptr_t a, intptr_t b, std::string_view text) {
    std::string copy(text);
    Raise(code, a, b, copy.c_str(), copy.size() + 1, cmcEvRec::Queued);
}

void cmcEvMan::PostData(int code, const void* bytes, size_t n) {
    Raise(code, 0, 0, bytes, n, cmcEvRec::Queued);
}

void cmcEvMan::Raise(int code, intptr_t a, intptr_t b, const void* payload, size_t size, int mode) {
    auto fill = [&](cmcEvRec& event) {
        event.code = code;
        event.mode = mode;
        event.a = a;
        event.b = b;
        if (payload != nullptr && size != 0) {
            const auto* bytes = static_cast<const unsigned char*>(payload);
            event.payload.assign(bytes, bytes + size);
        }
    };
    if (mode == cmcEvRec::Queued) {
        auto event = std::make_unique<cmcEvRec>();
        fill(*event);
        queue_.push_back(Queued{std::move(event)});
        return;
    }
    // Delivered at once: the record lives for the delivery only.
    cmcEvRec event;
    fill(event);
    Deliver(event);
}

void cmcEvMan::Deliver(cmcEvRec& event) {
    // Listeners added during the walk stand in front of it and are not called for this event;
    // nodes are unlinked only by a sweep outside every delivery, so the walk stays valid.
    ++delivering_;
    cmcEvRec* outer = delivered_;
    delivered_ = &event;
    for (Listener& l : listeners_) {
        if (!l.removed) l.fn(l.object, event);
    }
    delivered_ = outer;
    --delivering_;
}

void cmcEvMan::SetDeliveredA(intptr_t a) {
    if (delivered_) delivered_->a = a;
}

const cmcEvAns* cmcEvMan::Ask(int code, intptr_t a, intptr_t b) {
    cmcEvAns* parent = current_answer_;
    parent->nested_ = std::make_unique<cmcEvAns>();  // frees the chain of the last Ask here
    cmcEvAns* first = parent->nested_.get();
    first->parent_ = parent;
    current_answer_ = first;
    ++ask_depth_;
    Raise(code, a, b, nullptr, 0, cmcEvRec::Asked);
    --ask_depth_;
    // The current record is the empty one after the last answer (nested Asks have restored it).
    cmcEvAns* trailing = current_answer_;
    current_answer_ = parent;
    if (trailing == first)
        parent->nested_.reset();
    else
        trailing->prev_->next_.reset();
    return parent->nested_.get();
}

cmcEvAns* cmcEvMan::BeginAnswer() {
    if (ask_depth_ == 0) return nullptr;
    cmcEvAns* record = current_answer_;
    record->next_ = std::make_unique<cmcEvAns>();
    record->next_->prev_ = record;
    record->next_->parent_ = record->parent_;
    current_answer_ = record->next_.get();
    return record;
}

void cmcEvMan::AnswerPair(intptr_t value, intptr_t value2) {
    if (cmcEvAns* a = BeginAnswer()) {
        a->value = value;
        a->value2 = value2;
    }
}

void cmcEvMan::AnswerData(const void* bytes, size_t n) {
    if (cmcEvAns* a = BeginAnswer()) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        if (p != nullptr && n != 0) a->data.assign(p, p + n);
    }
}

void cmcEvMan::Tick() {
    if (ticking_) return;
    ticking_ = true;
    if (tick_hook_) tick_hook_();

    for (Queued& q : queue_) q.is_new = false;
    // Events posted during this walk are appended as new and wait for the next tick.
    for (Queued& q : queue_) {
        if (q.done || q.is_new) continue;
        Deliver(*q.event);
        q.done = true;
    }
    queue_.remove_if([](const Queued& q) { return q.done; });

    // A tick that runs inside a delivery (a listener's modal loop) leaves the listeners linked.
    if (delivering_ == 0) listeners_.remove_if([](const Listener& l) { return l.removed; });
    ticking_ = false;
}

cmcEvMan& TheEvMan() {
    if (g_hub == nullptr) FatalDefect("The event hub is not in place.");
    return *g_hub;
}

cmcEvMan* SetTheEvMan(cmcEvMan* hub) {
    cmcEvMan* old = g_hub;
    g_hub = hub;
    return old;
}
