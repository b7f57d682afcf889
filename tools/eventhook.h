// Calls a function whenever a widget receives an event of one type (a resize, a close), before
// the widget handles it; the event goes on to the widget. The hook is a child of the widget and
// goes with it.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

class WidgetEventHook : public QObject {
public:
    WidgetEventHook(QWidget* watched, QEvent::Type type, std::function<void()> action)
        : QObject(watched), type_(type), action_(std::move(action)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) action_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> action_;
};

// Deletes `object` (a window object that owns its form) once control is back in the event loop;
// `releasing` makes a second request do nothing.
template <class T>
void DeleteWhenIdle(T* object, bool& releasing) {
    if (releasing) return;
    releasing = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [object] { delete object; }, Qt::QueuedConnection);
}
