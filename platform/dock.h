// Docking of tool forms: a form docks into a dock site (a panel) at a side through the
// alignment helper of platform/panel.h, or floats as a tool window above its owner window.
// A docked form sits in a frame with a caption strip; dragging the strip out of the site
// floats the form, dropping it on a dock site docks it there at the side nearest the drop
// point. Each dock site has a dock tree that draws the frames of its docked forms and sees
// the site's own events first; the class of new trees is settable.
//
// Everything applies at once, so docking and floating hold on windows that were never shown.
// Window systems that let no client place or restack top-level windows (Wayland) keep the
// floating rectangle and the raise as hints only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

#include "platform/panel.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"

class QPainter;

// Draws a raised frame with the button-highlight colour from (right, top) to (left, top) and on
// to (left, bottom), then with the button-shadow colour on to (right, bottom) and to
// (right, top - 1). With top equal to bottom it is a single line along the top.
void DrawRaisedFrame(QPainter& painter, int left, int top, int right, int bottom);

// The dock tree of one dock site.
class TDockTree : public QObject {
public:
    // Becomes the site's tree: it sees the site's events before the site (DockSiteWindowProc).
    explicit TDockTree(QWidget* site);
    ~TDockTree() override;

    QWidget* Site() const { return site_; }

    // Draws the caption strip (`rect`, in the strip's coordinates) of the docked `control`:
    // a raised frame with two grip lines.
    virtual void PaintDockFrame(QPainter& painter, QWidget* control, const QRect& rect);

protected:
    // Every event of the site before the site gets it; true swallows it.
    virtual bool DockSiteWindowProc(QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> site_;
};

// Makes the tree of a new dock site (the class library's default dock-tree class).
using DockTreeClass = std::function<TDockTree*(QWidget* site)>;
// Chooses the tree class of sites made from now on; an empty function restores TDockTree.
void SetDefaultDockTreeClass(DockTreeClass make);
// Makes `site` a dock site with a tree of the default class, once (later calls return the
// tree it has). Its children are aligned by position from then on (AlignByPosition).
TDockTree* MakeDockSite(QWidget* site);
// The tree of a dock site; null for a widget that is none.
TDockTree* DockTreeOf(const QWidget* site);
// The dock site under the screen point `global` (visible and enabled), the innermost when
// sites lie in one another; null when there is none.
QWidget* DockSiteAt(const QPoint& global);

// The window that carries `control` while it floats (its frame, or the control itself when it
// is a window that never docked); null when it is docked, in a parent, or missing.
QWidget* FloatingWindowOf(QWidget* control);

// Brings a top-level window to the top of the window order without activating, moving or
// sizing it. The hook replaces the system's raise (where the window system gives no order
// to look at, a test watches the calls); an empty function restores it.
void RaiseWindow(QWidget* window);
void SetRaiseWindowHook(std::function<void(QWidget*)> hook);

// The docking state of one control (a tool form or any other widget).
class TDockable : public QObject {
public:
    // Height of the caption strip of a docked or floating control.
    static constexpr int kCaptionHeight = 12;

    // The state of `control`, made at the first call (a child object of the control). `owner`
    // is the window the control floats above; by default the window of the control's parent
    // at that call. The undocked size starts as the control's size.
    static TDockable* Of(QWidget* control, QWidget* owner = nullptr);
    // The state of `control` when it has one; null otherwise.
    static TDockable* Find(const QWidget* control);
    ~TDockable() override;

    QWidget* Control() const { return control_; }
    // The frame that carries the control (caption strip on top, the control below it): a child
    // of the dock site while docked, a tool window while floating.
    QWidget* Frame() const { return frame_; }
    QWidget* CaptionStrip() const { return strip_; }
    QWidget* Owner() const { return owner_; }

    // Docks the control into `site` (made a dock site when it is none) at `side`; Client fills
    // what the site's other aligned children leave. TAlign::None docks at the bottom.
    void ManualDock(QWidget* site, TAlign side);
    // Both show the control and its frame; hiding or showing the control later hides or shows
    // the frame with it.
    // Floats the control as a tool window above the owner, the frame at `rect` (screen).
    void ManualFloat(const QRect& rect);
    // The same with the tool window at a place it remembers (RestoreFramePlacement: its
    // window frame's left and top, its client area's size), maximised when `maximised`. The
    // control's minimum size, when it has one, becomes the frame's (with the caption strip)
    // before the frame is placed.
    void FloatAt(const WinRect& place, bool maximised);
    bool Docked() const;
    QWidget* HostDockSite() const;
    TAlign DockSide() const { return Docked() ? side_ : TAlign::None; }
    // The floating frame's rectangle (screen); the last one while docked.
    QRect FloatRect() const;

    // The size of the floating frame.
    void SetUndockedSize(int width, int height);
    int UndockWidth() const { return undock_width_; }
    int UndockHeight() const { return undock_height_; }

    // While set, a drag of the caption strip never docks the control (it floats where dropped).
    void SetDragDockRefused(bool refused) { drag_dock_refused_ = refused; }
    bool DragDockRefused() const { return drag_dock_refused_; }

    // The end of a drag of the caption strip (the control is docked or floats after it).
    std::function<void()> OnEndDock;
    // A left-button press on the caption strip.
    std::function<void()> OnCaptionPress;
    // The floating frame was moved or resized (its new rectangle).
    std::function<void(const QRect&)> OnFloatRectChanged;

    // The drag of the caption strip, in screen coordinates (the strip's mouse handlers call
    // these): a press, moves, the release. Nothing happens before the cursor has moved the
    // start-drag distance; a drag that began docked floats the control at its undocked size.
    void BeginDrag(const QPoint& global);
    void DragTo(const QPoint& global);
    void EndDrag(const QPoint& global);
    bool Dragging() const { return drag_started_; }

protected:
    // The frame shows and hides with the control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDockable(QWidget* control, QWidget* owner);
    void Carry();
    // Floats the control in its frame, made a tool window of `size` that `place` places.
    void Float(const QSize& size, const std::function<void(QWidget* frame)>& place);
    void NoteFloatRect();

    friend class DockFrame;
    QPointer<QWidget> control_;
    QPointer<QWidget> owner_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> strip_;
    TAlign side_ = TAlign::Bottom;
    QRect float_rect_;
    int undock_width_ = 200, undock_height_ = 150;
    bool drag_dock_refused_ = false;
    bool carrying_ = false;
    bool drag_pressed_ = false;
    bool drag_started_ = false;
    QPoint drag_start_;
    QPoint drag_offset_;  // the press point inside the frame
};
