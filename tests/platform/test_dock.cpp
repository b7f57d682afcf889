/*
 * Checks widget alignment, frame drawing and docking by comparing exact geometries, pixels and
 * callback counts. The alignment tests build a small parent by hand, and most docking tests start
 * from a shared rig whose dock site holds one client control, so the room a docked form takes
 * shows up as room the client loses. Docking moves a form into a frame with a caption strip,
 * either inside the site or as a floating tool window, and drags go through the same states. The
 * default tree class and the raise hook are process-wide, so the tests that set them clear them
 * again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <memory>

#include "platform/dock.h"
#include "platform/panel.h"
#include "platform/splitter.h"

namespace {

// The Qt parent owns the returned widget, so callers keep a plain pointer and do not delete it.
QWidget* Child(QWidget* parent, TAlign align, int w, int h) {
    auto* child = new QWidget(parent);
    child->resize(w, h);
    SetControlAlign(child, align);
    return child;
}

// ---- Alignment by position ----

TEST(AlignByPosition, OrdersEachSideByPositionAndLaysTheClientLast) {
    QWidget parent;
    parent.resize(300, 200);
    QWidget* client = Child(&parent, TAlign::Client, 10, 10);  // created first, laid out last
    QWidget* a = Child(&parent, TAlign::Top, 300, 20);
    QWidget* b = Child(&parent, TAlign::Top, 300, 30);
    QWidget* bottom = Child(&parent, TAlign::Bottom, 300, 40);
    AlignByPosition(&parent);
    // Equal positions keep creation order.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 300, 20));
    // The two top children take 20 and 30 and the bottom one 40, so the client starts at 50 and
    // gets 200 - 20 - 30 - 40 = 110.
    EXPECT_EQ(b->geometry(), QRect(0, 20, 300, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 160, 300, 40));
    EXPECT_EQ(client->geometry(), QRect(0, 50, 300, 110));
    // Moving b above a puts it first.
    SetControlTop(b, -1);
    // The -1 only serves as a sort key below a's 0. The layout then places b at 0, and a follows
    // at 30.
    EXPECT_EQ(b->geometry(), QRect(0, 0, 300, 30));
    EXPECT_EQ(a->geometry(), QRect(0, 30, 300, 20));
    // A hidden child takes no room; hiding and showing realign at once.
    b->hide();
    EXPECT_EQ(a->geometry().top(), 0);
    // With b's 30 gone the client starts at 20 and grows to 200 - 20 - 40 = 140.
    EXPECT_EQ(client->geometry(), QRect(0, 20, 300, 140));
    b->show();
    EXPECT_EQ(client->geometry(), QRect(0, 50, 300, 110));
    b->hide();
    // A child keeps its height when the room runs out; the client gets nothing.
    ResizeControl(&parent, 300, 50);
    // b is still hidden, so a's 20 and the bottom's 40 ask for 60 of the 50 available. The
    // client's height stops at 0 instead of becoming -10.
    EXPECT_EQ(bottom->height(), 40);
    EXPECT_EQ(client->height(), 0);
    ResizeControl(&parent, 300, 200);
    // A height set directly holds.
    SetControlHeight(bottom, 70);
    // The bottom edge stays put and the top moves: 200 - 70 = 130, which leaves the client 130 -
    // 20 = 110.
    EXPECT_EQ(bottom->geometry(), QRect(0, 130, 300, 70));
    EXPECT_EQ(client->geometry(), QRect(0, 20, 300, 110));
}

TEST(AlignByPosition, BottomChildrenStackFromTheEdgeByTheirBottomEdges) {
    QWidget parent;
    parent.resize(100, 300);
    QWidget* upper = Child(&parent, TAlign::Bottom, 100, 50);
    QWidget* lower = Child(&parent, TAlign::Bottom, 100, 60);
    AlignByPosition(&parent);
    EXPECT_EQ(upper->geometry(), QRect(0, 250, 100, 50));  // creation order first: at the edge
    EXPECT_EQ(lower->geometry(), QRect(0, 190, 100, 60));
    // At top 290 with height 60 it ends at 350, past the other's 300, so it takes the edge at 300
    // - 60 = 240 and the other moves up to 240 - 50 = 190. Comparing bottom edges is what decides
    // the order here.
    SetControlTop(lower, 290);  // its bottom edge now lies below the other's
    EXPECT_EQ(lower->geometry(), QRect(0, 240, 100, 60));
    EXPECT_EQ(upper->geometry(), QRect(0, 190, 100, 50));
}

TEST(AlignByPosition, SplitterResizesTheNeighbourLaidOutBeforeItAndKeepsItsMinimum) {
    QWidget parent;
    parent.resize(200, 400);
    auto* splitter = new TSplitter(&parent);  // created before its neighbour
    splitter->resize(200, 3);
    splitter->SetMinSize(90);
    SetControlAlign(splitter, TAlign::Bottom);
    QWidget* pane = Child(&parent, TAlign::Bottom, 200, 150);
    QWidget* client = Child(&parent, TAlign::Client, 1, 1);
    AlignByPosition(&parent);
    // A top 3 above the pane's puts the splitter's bottom edge at the pane's top. The pane then
    // sorts nearer the parent's edge and is laid out first, which makes it the splitter's target.
    SetControlTop(splitter, pane->y() - 3);  // over the pane
    ASSERT_EQ(splitter->Target(), pane);
    splitter->MoveBy(-50);  // up: the pane grows
    // The pane grows from 150 to 200, so its top is 400 - 200 = 200. The splitter sits above it at
    // 200 - 3 = 197, and that is also all the client has left.
    EXPECT_EQ(pane->geometry(), QRect(0, 200, 200, 200));
    EXPECT_EQ(splitter->geometry(), QRect(0, 197, 200, 3));
    EXPECT_EQ(client->height(), 197);
    // Unlimited, the move would take the pane from 200 to -300.
    splitter->MoveBy(500);  // far down: the pane keeps 90
    EXPECT_EQ(pane->height(), 90);
}

// ---- Raised frame ----

TEST(DrawRaisedFrame, WithTopEqualToBottomDrawsOneLineAlongTheTop) {
    QImage image(30, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read; an image should not be
        // examined while a painter is still active on it.
        QPainter painter(&image);
        DrawRaisedFrame(painter, 2, 5, 20, 5);
    }
    const QRgb shadow = QApplication::palette().color(QPalette::Dark).rgb();
    // Both ends are inclusive: the line covers x = 2 and x = 20.
    for (int x = 2; x <= 20; ++x) EXPECT_EQ(image.pixel(x, 5), shadow) << x;
    // The rows next to the line stay white, so it is one pixel thick and no second edge is drawn
    // beside it.
    for (int y : {4, 6})
        for (int x = 0; x < 30; ++x) EXPECT_EQ(image.pixel(x, y), QColor(Qt::white).rgb()) << x << "," << y;
}

TEST(DrawRaisedFrame, ABoxHasHighlightTopLeftAndShadowBottomRight) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawRaisedFrame(painter, 2, 2, 12, 12);
    }
    const QRgb light = QApplication::palette().color(QPalette::Light).rgb();
    const QRgb dark = QApplication::palette().color(QPalette::Dark).rgb();
    // Each edge is sampled near its middle, away from the corners where two colours meet. Right
    // and bottom are inclusive too, so the shadow lies at 12, not 11.
    EXPECT_EQ(image.pixel(7, 2), light);
    EXPECT_EQ(image.pixel(2, 7), light);
    EXPECT_EQ(image.pixel(7, 12), dark);
    EXPECT_EQ(image.pixel(12, 7), dark);
}

// ---- Docking ----

// A main window with a dock site and a client control in it, and a plain form to dock.
struct DockRig {
    // Qt::Window keeps the form a top-level window although main is its parent. Its size is set
    // before it is made dockable, and the tests count on that 200 by 80 both for the room it takes
    // when docked and for its size when dragged out.
    DockRig() {
        main.setGeometry(100, 100, 600, 400);
        site = new QWidget(&main);
        site->setGeometry(0, 0, 600, 400);
        sheet = Child(site, TAlign::Client, 10, 10);
        MakeDockSite(site);
        form = new QWidget(&main, Qt::Window);
        form->setWindowTitle("form");
        form->resize(200, 80);
        dock = TDockable::Of(form);
    }
    // Held by value, so the rig's end deletes main and with it the site and the form as Qt
    // children. A test may delete either one earlier, since a deleted child leaves its parent's
    // list.
    QWidget main;
    QWidget* site = nullptr;
    QWidget* sheet = nullptr;
    QWidget* form = nullptr;
    TDockable* dock = nullptr;
};

TEST(Dock, DocksAtEachSideOfTheSiteAndTheClientTakesTheRest) {
    DockRig rig;
    ASSERT_NE(rig.dock, nullptr);
    EXPECT_EQ(rig.dock->Owner(), &rig.main);
    EXPECT_EQ(TDockable::Of(rig.form), rig.dock);
    // Docked at the top or bottom, the frame is as high as the form plus its caption strip. At the
    // left or right it takes the form's width of 200 and the site's full height.
    const int h = 80 + TDockable::kCaptionHeight;
    struct Case {
        TAlign side;
        QRect frame, sheet;
    } cases[] = {
        {TAlign::Bottom, {0, 400 - h, 600, h}, {0, 0, 600, 400 - h}},
        {TAlign::Top, {0, 0, 600, h}, {0, h, 600, 400 - h}},
        {TAlign::Left, {0, 0, 200, 400}, {200, 0, 400, 400}},
        {TAlign::Right, {400, 0, 200, 400}, {0, 0, 400, 400}},
    };
    // The form goes from side to side without floating in between. It is stretched to 600 wide at
    // the top, yet takes 200 at the left, so the size used is the undocked one and not the current
    // one.
    for (const Case& c : cases) {
        rig.dock->ManualDock(rig.site, c.side);
        EXPECT_TRUE(rig.dock->Docked());
        EXPECT_EQ(rig.dock->HostDockSite(), rig.site);
        EXPECT_EQ(rig.dock->DockSide(), c.side);
        EXPECT_EQ(rig.dock->Frame()->geometry(), c.frame) << static_cast<int>(c.side);
        EXPECT_EQ(rig.sheet->geometry(), c.sheet) << static_cast<int>(c.side);
        // The form's geometry is relative to its frame, where it fills everything below the
        // caption strip.
        EXPECT_EQ(rig.form->geometry(), QRect(0, TDockable::kCaptionHeight, c.frame.width(),
                                              c.frame.height() - TDockable::kCaptionHeight));
    }
}

TEST(Dock, FloatsAsAToolWindowOverItsOwnerAtTheRectangle) {
    DockRig rig;
    rig.dock->ManualDock(rig.site, TAlign::Bottom);
    std::vector<QRect> noted;
    rig.dock->OnFloatRectChanged = [&](const QRect& r) { noted.push_back(r); };
    rig.dock->ManualFloat(QRect(150, 160, 250, 120));
    QWidget* frame = rig.dock->Frame();
    EXPECT_FALSE(rig.dock->Docked());
    EXPECT_EQ(rig.dock->HostDockSite(), nullptr);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(frame->windowType(), Qt::Tool);
    EXPECT_EQ(frame->parentWidget(), &rig.main);
    EXPECT_EQ(frame->windowTitle(), "form");
    EXPECT_EQ(frame->geometry(), QRect(150, 160, 250, 120));
    EXPECT_EQ(rig.dock->FloatRect(), QRect(150, 160, 250, 120));
    EXPECT_EQ(rig.dock->UndockWidth(), 250);
    EXPECT_EQ(rig.dock->UndockHeight(), 120);
    // The number of notices is left open; only the last must carry the final rectangle.
    ASSERT_FALSE(noted.empty());
    EXPECT_EQ(noted.back(), QRect(150, 160, 250, 120));
    // The site's sheet takes the whole site again.
    EXPECT_EQ(rig.sheet->geometry(), QRect(0, 0, 600, 400));
    // Docking again keeps the last floating rectangle.
    rig.dock->ManualDock(rig.site, TAlign::Top);
    EXPECT_EQ(rig.dock->FloatRect(), QRect(150, 160, 250, 120));
}

TEST(Dock, HidingTheControlHidesItsFrameAndFreesTheRoom) {
    DockRig rig;
    rig.dock->ManualDock(rig.site, TAlign::Bottom);
    rig.form->hide();
    // main is never shown in this test, so isVisible would be false throughout. isHidden tells an
    // explicit hide apart from a parent that is not shown.
    EXPECT_TRUE(rig.dock->Frame()->isHidden());
    EXPECT_EQ(rig.sheet->geometry(), QRect(0, 0, 600, 400));
    rig.form->show();
    EXPECT_FALSE(rig.dock->Frame()->isHidden());
    EXPECT_EQ(rig.sheet->height(), 400 - 80 - TDockable::kCaptionHeight);
}

TEST(Dock, ClosingTheFloatingWindowAsksTheControl) {
    struct Refusing : QWidget {
        bool refuse = true;
        int asked = 0;
        // Qt hands over a close event already accepted, so doing nothing lets the close go ahead
        // and only ignore() stops it.
        void closeEvent(QCloseEvent* e) override {
            ++asked;
            if (refuse) e->ignore();
        }
    };
    QWidget main;
    auto* form = new Refusing;
    form->setParent(&main, Qt::Window);
    TDockable* dock = TDockable::Of(form);
    dock->ManualFloat(QRect(10, 10, 100, 100));
    // close() returns false when the close event was refused, so the frame has to pass on the
    // control's answer as its own.
    EXPECT_FALSE(dock->Frame()->close());
    EXPECT_EQ(form->asked, 1);
    form->refuse = false;
    EXPECT_TRUE(dock->Frame()->close());
}

TEST(Dock, DeletingTheControlRemovesItsFrame) {
    DockRig rig;
    rig.dock->ManualDock(rig.site, TAlign::Bottom);
    QPointer<QWidget> frame = rig.dock->Frame();
    delete rig.form;
    // No event loop runs here, so deletions queued with deleteLater are carried out by hand before
    // the check. The QPointer turns null once its widget is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    // Deleting the site with a docked control deletes both.
    QWidget* form = new QWidget(&rig.main, Qt::Window);
    // rig.form is already deleted, so this part works on a fresh form. Once docked, the form goes
    // down with the site although it was created as main's child.
    QPointer<QWidget> watch = form;
    TDockable::Of(form)->ManualDock(rig.site, TAlign::Left);
    delete rig.site;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(Dock, IsDraggedOutOfTheSiteAndDroppedBackWithTheEndOfDockingNotice) {
    DockRig rig;
    rig.main.show();
    rig.dock->ManualDock(rig.site, TAlign::Bottom);
    int ends = 0;
    std::vector<bool> docked_at_end;
    rig.dock->OnEndDock = [&] {
        ++ends;
        docked_at_end.push_back(rig.dock->Docked());
    };
    // The drag calls take global positions. This one is the point (20, 5) within the strip, and
    // the offsets expected below come from it.
    const QPoint strip = rig.dock->CaptionStrip()->mapToGlobal(QPoint(20, 5));
    // A click without moving changes nothing.
    rig.dock->BeginDrag(strip);
    rig.dock->EndDrag(strip);
    EXPECT_TRUE(rig.dock->Docked());
    EXPECT_EQ(ends, 0);

    // Out: floats at its undocked size with the press point under the cursor.
    rig.dock->BeginDrag(strip);
    rig.dock->DragTo(strip + QPoint(0, -100));
    EXPECT_FALSE(rig.dock->Docked());
    // The cursor went up 100 and keeps its place (20, 5) in the frame, so the top left corner is
    // the press point plus (-20, -105).
    EXPECT_EQ(rig.dock->Frame()->geometry(), QRect(strip + QPoint(-20, -105), QSize(200, 80)));
    rig.dock->DragTo(QPoint(900, 50));  // outside the main window
    rig.dock->EndDrag(QPoint(900, 50));
    EXPECT_FALSE(rig.dock->Docked());
    // 900 - 20 = 880 and 50 - 5 = 45, the same grip offset as before.
    EXPECT_EQ(rig.dock->FloatRect().topLeft(), QPoint(880, 45));
    EXPECT_EQ(ends, 1);

    // Back: dropped near the site's left edge, it docks at the left.
    const QPoint floating = rig.dock->CaptionStrip()->mapToGlobal(QPoint(20, 5));
    // 10 from the left edge and halfway down the 400 high site, so no other side is as near.
    const QPoint near_left = rig.site->mapToGlobal(QPoint(10, 200));
    rig.dock->BeginDrag(floating);
    rig.dock->DragTo(near_left);
    rig.dock->EndDrag(near_left);
    EXPECT_TRUE(rig.dock->Docked());
    EXPECT_EQ(rig.dock->DockSide(), TAlign::Left);
    EXPECT_EQ(ends, 2);
    // The callback reads Docked() while it runs, so this also shows that the notice comes after
    // the drop has taken effect.
    EXPECT_EQ(docked_at_end, (std::vector<bool>{false, true}));
}

TEST(Dock, RefusesDockingByDragWhileTheFormSaysSo) {
    DockRig rig;
    rig.main.show();
    rig.dock->ManualFloat(QRect(900, 100, 200, 80));
    // The refusal covers drags only; ManualDock below goes through while it is still set.
    rig.dock->SetDragDockRefused(true);
    bool ended = false;
    rig.dock->OnEndDock = [&] { ended = true; };
    // 10 above the bottom edge of the 400 high site, well inside it, so the refusal and not the
    // position keeps the form floating.
    const QPoint over_site = rig.site->mapToGlobal(QPoint(300, 390));
    rig.dock->BeginDrag(rig.dock->CaptionStrip()->mapToGlobal(QPoint(5, 5)));
    rig.dock->DragTo(over_site);
    rig.dock->EndDrag(over_site);
    // The notice of the end comes even when the drop does not dock.
    EXPECT_TRUE(ended);
    EXPECT_FALSE(rig.dock->Docked());
    // The program still docks it.
    rig.dock->ManualDock(rig.site, TAlign::Bottom);
    EXPECT_TRUE(rig.dock->Docked());
}

TEST(Dock, TheCaptionStripsMouseDragsTheControl) {
    DockRig rig;
    rig.main.show();
    rig.dock->ManualDock(rig.site, TAlign::Bottom);
    int presses = 0;
    rig.dock->OnCaptionPress = [&] { ++presses; };
    QWidget* strip = rig.dock->CaptionStrip();
    const QPoint local(30, 5);
    const QPoint global = strip->mapToGlobal(local);
    // Qt takes the button that changed and then the buttons held: a press has both, a move has no
    // changed button, and a release has none held.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &press);
    const QPoint away = global + QPoint(0, -150);
    QMouseEvent move(QEvent::MouseMove, strip->mapFromGlobal(away), away, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &move);
    EXPECT_TRUE(rig.dock->Dragging());
    EXPECT_FALSE(rig.dock->Docked());
    const QPoint back = rig.site->mapToGlobal(QPoint(300, 395));
    // The local position is worked out only now, because the strip has moved with its floating
    // frame since the press.
    QMouseEvent release(QEvent::MouseButtonRelease, strip->mapFromGlobal(back), back, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &release);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(rig.dock->Docked());
    EXPECT_EQ(rig.dock->DockSide(), TAlign::Bottom);
}

// A tree class of our own: counts the site's presses and draws one line for one control.
struct LineTree : TDockTree {
    explicit LineTree(QWidget* site) : TDockTree(site) {}
    QWidget* lined = nullptr;
    int presses = 0;
    void PaintDockFrame(QPainter& painter, QWidget* control, const QRect& rect) override {
        if (control == lined)
            DrawRaisedFrame(painter, rect.left(), rect.top(), rect.right(), rect.top());
        else
            TDockTree::PaintDockFrame(painter, control, rect);
    }
    bool DockSiteWindowProc(QEvent* event) override {
        // Only presses count, so a click, which is a press and a release, adds 1.
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

TEST(DockTree, TheDefaultClassMakesTheTreesOfNewSites) {
    SetDefaultDockTreeClass([](QWidget* site) { return new LineTree(site); });
    QWidget main;
    main.resize(300, 200);
    auto* site = new QWidget(&main);
    site->resize(300, 200);
    auto* tree = dynamic_cast<LineTree*>(MakeDockSite(site));
    // Cleared before the assertion below, which returns from the test on failure and would
    // otherwise leave this class in force for later tests.
    SetDefaultDockTreeClass({});
    ASSERT_NE(tree, nullptr);
    // Asking again for the same site gives its existing tree, even though the default class has
    // changed since.
    EXPECT_EQ(MakeDockSite(site), tree);
    EXPECT_EQ(DockTreeOf(site), tree);
    EXPECT_EQ(DockTreeOf(&main), nullptr);
    QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tree->presses, 1);

    auto* plain_site = new QWidget(&main);
    EXPECT_EQ(dynamic_cast<LineTree*>(MakeDockSite(plain_site)), nullptr);

    // The lined control's frame shows one line along its top; the other's the grip.
    auto* lined = new QWidget(&main, Qt::Window);
    lined->resize(100, 40);
    tree->lined = lined;
    TDockable::Of(lined)->ManualDock(site, TAlign::Top);
    // grab() renders the strip into a picture without the window being shown.
    const QImage picture = TDockable::Of(lined)->CaptionStrip()->grab().toImage();
    const QRgb dark = QApplication::palette().color(QPalette::Dark).rgb();
    int dark_rows = 0;
    for (int y = 0; y < picture.height(); ++y)
        if (picture.pixel(picture.width() / 2, y) == dark) ++dark_rows;
    // Row 0 must be dark and the whole middle column may hold just that one dark pixel, so nothing
    // else dark is drawn below the line.
    EXPECT_EQ(picture.pixel(picture.width() / 2, 0), dark);
    EXPECT_EQ(dark_rows, 1);
}

}  // namespace

namespace {

TEST(FloatingWindowOf, IsTheFrameWhileFloatingAndNoneWhileDocked) {
    QWidget main;
    auto* site = new QWidget(&main);
    auto* form = new QWidget(&main, Qt::Window);
    EXPECT_EQ(FloatingWindowOf(form), form);  // a window that never docked
    TDockable* dock = TDockable::Of(form);
    dock->ManualDock(site, TAlign::Bottom);
    EXPECT_EQ(FloatingWindowOf(form), nullptr);
    dock->ManualFloat(QRect(0, 0, 50, 50));
    EXPECT_EQ(FloatingWindowOf(form), dock->Frame());
    EXPECT_EQ(FloatingWindowOf(nullptr), nullptr);
    EXPECT_EQ(FloatingWindowOf(site), nullptr);  // a child widget

    std::vector<QWidget*> raised;
    // The hook holds a reference to the local vector, so it has to be cleared before the test
    // returns.
    SetRaiseWindowHook([&](QWidget* w) { raised.push_back(w); });
    RaiseWindow(&main);
    RaiseWindow(nullptr);
    SetRaiseWindowHook({});
    // The null window does not reach the hook, so one entry remains from two calls.
    EXPECT_EQ(raised, std::vector<QWidget*>{&main});
}

}  // namespace
