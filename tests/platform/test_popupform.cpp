#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "platform/popupform.h"

namespace {

TEST(PopupRectAtCell, PlacesNextToTheCellInsideTheWorkArea) {
    const WinRect work{0, 0, 1000, 700};
    struct Case {
        const char* what;
        WinRect cell;
        int w, h;
        WinRect expected;
    } cases[] = {
        {"room below: 8 right, just below", {100, 100, 180, 120}, 200, 300, WinRect::FromSize(108, 120, 200, 300)},
        {"no room below, room above", {100, 500, 180, 520}, 200, 300, WinRect::FromSize(108, 200, 200, 300)},
        {"no room either way: covers at the bottom", {100, 300, 180, 320}, 200, 500, WinRect::FromSize(108, 200, 200, 500)},
        {"above exactly fitting is not room (H < Y - top)", {100, 300, 180, 320}, 200, 390, WinRect::FromSize(108, 310, 200, 390)},
        {"too wide at the right edge", {900, 100, 980, 120}, 200, 300, WinRect::FromSize(800, 120, 200, 300)},
        {"covering and too wide: left of the cell", {900, 300, 980, 320}, 200, 500, WinRect::FromSize(700, 200, 200, 500)},
        {"covering, too wide, no room on the left", {150, 300, 230, 320}, 900, 500, WinRect::FromSize(100, 200, 900, 500)},
        {"wider and higher than the work area: clamped", {100, 100, 180, 120}, 1200, 900, WinRect::FromSize(0, 0, 1200, 900)},
    };
    for (const Case& c : cases) EXPECT_EQ(PopupRectAtCell(c.cell, c.w, c.h, work), c.expected) << c.what;

    // A work area that does not start at 0 (a second monitor to the right).
    const WinRect second{1000, 50, 2000, 750};
    EXPECT_EQ(PopupRectAtCell({1990, 60, 1999, 70}, 2000, 2000, second), WinRect::FromSize(1000, 50, 2000, 2000));
    EXPECT_EQ(PopupRectAtCell({1100, 60, 1200, 80}, 100, 100, second), WinRect::FromSize(1108, 80, 100, 100));
}

// An object built on a form that frees itself from the form's destroy hook.
struct Built {
    QPointer<QWidget> child;
    bool child_alive_at_destroy = false;
    int destroyed = 0;
};

TEST(TForm, DestroyHookRunsBeforeTheChildrenGo) {
    Built built;
    auto* form = new TForm(nullptr);
    built.child = new QLineEdit(form);
    form->OnDestroy = [&] {
        ++built.destroyed;
        built.child_alive_at_destroy = !built.child.isNull();
    };
    delete form;
    EXPECT_EQ(built.destroyed, 1);
    EXPECT_TRUE(built.child_alive_at_destroy);
    EXPECT_TRUE(built.child.isNull());
}

TEST(TForm, ReleaseHidesAndDeletesAfterTheCurrentEvent) {
    QWidget owner;
    QPointer<TForm> form = new TForm(&owner);
    int destroyed = 0;
    form->OnDestroy = [&] { ++destroyed; };
    form->show();
    form->Release();
    form->Release();  // a second release does nothing
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->IsReleased());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST(TForm, OwnerTakesItsFormsWithIt) {
    auto* owner = new QWidget;
    QPointer<TForm> form = new TForm(owner);
    int destroyed = 0;
    form->OnDestroy = [&] { ++destroyed; };
    delete owner;
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST(TForm, KeyPreviewSeesKeysBeforeTheFocusedChild) {
    TForm form(nullptr);
    auto* edit = new QLineEdit(&form);
    auto* ok = new QPushButton("OK", &form);
    auto* cancel = new QPushButton("Cancel", &form);
    int ok_clicks = 0, cancel_clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++ok_clicks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancel_clicks; });
    form.SetDefaultButton(ok);
    form.SetCancelButton(cancel);
    std::vector<int> seen;
    form.OnKeyDown = [&](int& key, ShiftState) {
        seen.push_back(key);
        if (key == vk::kSpace) key = 0;  // consumed: the edit never sees it
    };
    form.show();
    edit->setFocus();
    QTest::keyClicks(edit, "ab");  // typed characters have no key-down code
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text().toStdString(), "b");
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(seen, (std::vector<int>{vk::kSpace, vk::kHome, vk::kDelete, vk::kEscape, vk::kReturn}));
    EXPECT_EQ(cancel_clicks, 1);
    EXPECT_EQ(ok_clicks, 1);
}

TEST(TPopupForm, HidingOtherThanByReleaseIsLosingTheActivation) {
    QWidget owner;
    {
        QPointer<TPopupForm> form = new TPopupForm(&owner);
        int deactivated = 0;
        form->OnDeactivate = [&] { ++deactivated; };
        form->show();
        form->Release();
        EXPECT_EQ(deactivated, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
    }
    {
        auto* form = new TPopupForm(&owner);
        int deactivated = 0;
        form->OnDeactivate = [&] {
            ++deactivated;
            form->Release();
        };
        form->show();
        form->hide();
        form->hide();
        EXPECT_EQ(deactivated, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(TPopupForm, AClickOutsideARealPopupDeactivatesIt) {
    QWidget main_window;
    main_window.setGeometry(0, 0, 600, 400);
    main_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_window));
    QPointer<TPopupForm> form = new TPopupForm(&main_window);
    int deactivated = 0;
    form->OnDeactivate = [&] {
        ++deactivated;
        form->Release();
    };
    form->setGeometry(50, 50, 100, 80);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    ASSERT_EQ(QApplication::activePopupWidget(), form.data());
    // The press goes through the window system to the main window, outside the pop-up.
    QTest::mouseClick(main_window.windowHandle(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(deactivated, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

}  // namespace
