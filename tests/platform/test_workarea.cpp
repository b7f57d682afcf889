#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/messagebox.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"

namespace {

// Two monitors side by side; each loses a 40-pixel panel at its bottom.
class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        SetMonitorsForTest(
            {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}}});
    }
    void TearDown() override { SetMonitorsForTest({}); }
    const WinRect left_{0, 0, 1920, 1040};
    const WinRect right_{1920, 0, 3200, 984};
};

TEST_F(TwoMonitors, NearestMonitorOfPointsAndRectangles) {
    EXPECT_EQ(DesktopWorkArea(), left_);
    EXPECT_EQ(WorkAreaOfPoint(10, 10), left_);
    EXPECT_EQ(WorkAreaOfPoint(1920, 10), right_);
    EXPECT_EQ(WorkAreaOfPoint(5000, 500), right_);  // outside both: the nearest
    EXPECT_EQ(WorkAreaOfPoint(-300, 2000), left_);
    // The largest overlap wins; a rectangle off every monitor goes to the nearest.
    EXPECT_EQ(WorkAreaOfRect(WinRect::FromSize(1800, 100, 400, 300)), right_);
    EXPECT_EQ(WorkAreaOfRect(WinRect::FromSize(1700, 100, 400, 300)), left_);
    EXPECT_EQ(WorkAreaOfRect(WinRect::FromSize(3300, 2000, 10, 10)), right_);
    EXPECT_EQ(WorkAreaOfWindow(nullptr), left_);
    EXPECT_EQ(WorkAreaOfForm(nullptr), left_);
}

TEST_F(TwoMonitors, KeepRectInWorkArea) {
    const WinRect work{100, 50, 1100, 850};
    struct Case {
        WinRect in, out;
    } cases[] = {
        {WinRect::FromSize(200, 100, 300, 200), WinRect::FromSize(200, 100, 300, 200)},  // inside
        {WinRect::FromSize(1000, 800, 300, 200),
         WinRect::FromSize(800, 650, 300, 200)},                                    // beyond right, bottom
        {WinRect::FromSize(0, 0, 300, 200), WinRect::FromSize(100, 50, 300, 200)},  // before left, top
        {WinRect::FromSize(500, 500, 1500, 900), WinRect::FromSize(100, 50, 1500, 900)},  // larger: left, top
    };
    for (const Case& c : cases) EXPECT_EQ(KeepRectInWorkArea(c.in, work), c.out);
}

TEST_F(TwoMonitors, CenterRectOverStaysOnTheMonitor) {
    EXPECT_EQ(CenterRectOver(WinRect::FromSize(0, 0, 200, 100), WinRect::FromSize(400, 300, 600, 500)),
              WinRect::FromSize(600, 500, 200, 100));
    // Centred over a window at the bottom right of the right monitor, the box is pulled in.
    EXPECT_EQ(CenterRectOver(WinRect::FromSize(0, 0, 400, 300), WinRect::FromSize(3100, 900, 100, 84)),
              WinRect::FromSize(2800, 684, 400, 300));
}

TEST_F(TwoMonitors, FormCornersAreBroughtOntoMonitors) {
    struct Case {
        WinRect in, out;
    } cases[] = {
        // Inside: unchanged.
        {WinRect::FromSize(100, 100, 800, 600), WinRect::FromSize(100, 100, 800, 600)},
        // Spanning both monitors: the right monitor is shorter, so the form moves up.
        {WinRect::FromSize(1500, 500, 800, 600), WinRect::FromSize(1500, 384, 800, 600)},
        // Off the right edge of the right monitor.
        {WinRect::FromSize(3000, 100, 800, 600), WinRect::FromSize(2400, 100, 800, 600)},
        // Above and left of everything.
        {WinRect::FromSize(-50, -20, 800, 600), WinRect::FromSize(0, 0, 800, 600)},
        // Larger than the work area: the left and top corners win.
        {WinRect::FromSize(-10, -10, 4000, 1200), WinRect::FromSize(0, 0, 4000, 1200)},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepCornersOnMonitors(c.in), c.out) << c.in.left << "," << c.in.top;
}

// Rectangles from outside values never overflow: every value is first clamped to what a screen
// can hold, so right, bottom, width and height are exact.
TEST(WinRectSize, ValuesAreClampedToTheScreen) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        int left, top, width, height;
        WinRect expected;
    } cases[] = {
        {10, 20, 300, 200, {10, 20, 310, 220}},
        {kMax, kMax, kMax, kMax, {32767, 32767, 65534, 65534}},
        {kMin, kMin, kMin, kMin, {-32767, -32767, -65534, -65534}},
        {kMin, 0, kMax, 0, {-32767, 0, 0, 0}},
        {32767, -32767, 32768, 40000, {32767, -32767, 65534, 0}},
    };
    for (const auto& c : cases) {
        const WinRect r = WinRect::FromSize(c.left, c.top, c.width, c.height);
        EXPECT_EQ(r, c.expected) << c.left << "," << c.top << " " << c.width << "x" << c.height;
        EXPECT_EQ(r.Width(), c.expected.right - c.expected.left);
    }
}

// A rectangle larger than the box round both monitors' work areas keeps its left and top and
// shrinks to the work area of its monitor, where the corner rule then puts it; one that fits
// the box (a window across both monitors) stays as it is.
TEST_F(TwoMonitors, OversizedRectanglesShrinkToTheirMonitor) {
    EXPECT_EQ(FitSizeToMonitors(WinRect::FromSize(5, 6, 32767, 32767)), WinRect::FromSize(5, 6, 1920, 1040));
    EXPECT_EQ(FitSizeToMonitors(WinRect::FromSize(5, 6, 3200, 900)), WinRect::FromSize(5, 6, 3200, 900));
    EXPECT_EQ(FitSizeToMonitors(WinRect::FromSize(5, 6, 800, 1041)), WinRect::FromSize(5, 6, 800, 1040));
    const WinRect far = WinRect::FromSize(32767, 32767, 32767, 32767);
    EXPECT_EQ(KeepCornersOnMonitors(FitSizeToMonitors(far)), right_);
    const WinRect before = WinRect::FromSize(-32767, -32767, 32767, 32767);
    EXPECT_EQ(KeepCornersOnMonitors(FitSizeToMonitors(before)), left_);
}

// A form as large as the work area or larger, or hanging off it, shows with all of its frame
// (on this platform 2 pixels round the client area) in the work area.
TEST(FittedForm, TheFrameOfAFittedFormLiesInTheWorkArea) {
    const WinRect work{0, 0, 800, 560};
    SetMonitorsForTest({{{0, 0, 800, 600}, work}});
    const QRect cases[] = {{0, 0, 800, 560}, {0, 0, 32767, 32767}, {700, 500, 300, 200}};
    for (const QRect& c : cases) {
        SCOPED_TRACE(c.width());
        QWidget form;
        form.setGeometry(c);
        FitFormToMonitors(&form);
        form.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        ASSERT_NE(form.frameGeometry(), form.geometry()) << "the platform draws no frame";
        const WinRect frame = WindowRect(&form);
        EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
                    frame.bottom <= work.bottom)
            << frame.left << "," << frame.top << " " << frame.Width() << "x" << frame.Height();
    }
    SetMonitorsForTest({});
}

// A form that the fit shrinks to fill the work area in a direction is one pixel less there, so
// that no window manager takes it for one maximised in it; a form that fills it in one direction
// at its own size keeps it; one that fills it both ways at its own size is a pixel less high.
TEST(FittedForm, AFormShrunkToFillTheWorkAreaIsOnePixelLessThere) {
    SetMonitorsForTest({{{0, 0, 800, 600}, {0, 0, 800, 560}}});
    const struct {
        QSize given;
        QSize fitted;
    } cases[] = {
        {{1000, 300}, {799, 300}}, {{300, 900}, {300, 559}}, {{1000, 900}, {799, 559}},
        {{800, 300}, {800, 300}},  {{800, 900}, {800, 559}}, {{400, 300}, {400, 300}},
        {{800, 560}, {800, 559}},  {{300, 560}, {300, 560}},
    };
    for (const auto& c : cases) {
        QWidget form;
        form.setGeometry(QRect(QPoint(0, 0), c.given));
        FitFormToMonitors(&form);
        EXPECT_EQ(form.size(), c.fitted) << c.given.width() << "x" << c.given.height();
    }
    SetMonitorsForTest({});
}

// A form whose minimum grows after the fit (a form sets it once its controls are laid out) to
// where the frame covers the work area both ways again shows a pixel short of it where it can:
// the fit's pixel less in width undone by a minimum as wide as the work area is taken in height.
TEST(FittedForm, AFormWhoseMinimumGrewAfterTheFitShowsShortOfTheWorkArea) {
    SetMonitorsForTest({{{0, 0, 800, 600}, {0, 0, 800, 560}}});
    const struct {
        QSize given;
        QSize minimum;
        QSize shown;
    } cases[] = {
        {{1000, 560}, {800, 300}, {800, 559}},  // the fit made it 799 wide; the minimum 800
        {{1000, 560}, {800, 560}, {800, 560}},  // at its minimum both ways: nothing less
        {{1000, 560}, {300, 300}, {799, 560}},  // the minimum leaves the fit's size
    };
    for (const auto& c : cases) {
        QWidget form;
        form.resize(c.given);
        form.move(0, 0);  // the frame's place
        FitFormToMonitors(&form);
        form.setMinimumSize(c.minimum);
        form.show();
        EXPECT_EQ(form.size(), c.shown) << c.given.width() << "x" << c.given.height() << ", minimum "
                                        << c.minimum.width() << "x" << c.minimum.height();
    }
    SetMonitorsForTest({});
}

// The size a fitted window opens at, its frame at the work area's left and top (margins 10 wide
// and 34 high, an 800x600 work area): one pixel less where the fit shrank it to cover the work
// area; where the frame still covers it both ways, one pixel less in height, else in width;
// never below the minimum, and nothing where the frame leaves the work area uncovered somewhere.
TEST(FittedForm, AWindowOpensShortOfCoveringTheWorkArea) {
    const WinRect work{0, 0, 800, 600};
    const struct {
        QSize client;      // after the fit
        QSize remembered;  // before it
        QSize minimum;
        QSize opens;
    } cases[] = {
        {{790, 566}, {1014, 734}, {0, 0}, {789, 565}},      // shrunk both ways (a larger screen's)
        {{790, 300}, {1014, 300}, {0, 0}, {789, 300}},      // shrunk in width only
        {{500, 566}, {500, 900}, {0, 0}, {500, 565}},       // shrunk in height only
        {{790, 566}, {790, 566}, {0, 0}, {790, 565}},       // covers both ways at its own size
        {{802, 566}, {802, 566}, {802, 300}, {802, 565}},   // wider than the work area at its minimum
        {{802, 566}, {802, 900}, {802, 300}, {802, 565}},   // the same, shrunk in height
        {{790, 566}, {790, 566}, {300, 566}, {789, 566}},   // at its minimum height: a pixel less wide
        {{802, 566}, {802, 566}, {802, 566}, {802, 566}},   // at its minimum both ways
        {{790, 566}, {1014, 734}, {790, 566}, {790, 566}},  // shrunk to its minimum both ways
        {{790, 300}, {790, 300}, {0, 0}, {790, 300}},       // as wide as the work area at its own size
        {{500, 566}, {500, 566}, {0, 0}, {500, 566}},       // as high as the work area at its own size
        {{400, 300}, {400, 300}, {0, 0}, {400, 300}},
    };
    for (const auto& c : cases) {
        const WinRect frame = WinRect::FromSize(0, 0, c.client.width() + 10, c.client.height() + 34);
        EXPECT_EQ(SizeShortOfWorkArea(frame, c.client, c.remembered, c.minimum, work), c.opens)
            << c.client.width() << "x" << c.client.height() << " from " << c.remembered.width() << "x"
            << c.remembered.height() << ", minimum " << c.minimum.width() << "x" << c.minimum.height();
    }
    // A frame that leaves the work area uncovered at a side is not short of it there.
    EXPECT_EQ(SizeShortOfWorkArea(WinRect::FromSize(5, 0, 800, 600), {790, 566}, {790, 566}, {}, work),
              QSize(790, 566));
}

TEST_F(TwoMonitors, KeepControlOnMonitorMovesAWindow) {
    QWidget window;
    window.setGeometry(1700, 900, 300, 200);
    KeepControlOnMonitor(&window);
    const WinRect r = WindowRect(&window);
    EXPECT_LE(r.right, 1920);
    EXPECT_LE(r.bottom, 1040);
    EXPECT_GE(r.left, 0);

    QWidget wide;
    wide.setGeometry(500, 100, 2500, 100);
    KeepControlOnMonitor(&wide);
    EXPECT_EQ(WindowRect(&wide).left, 0);
}

TEST(MessageBoxFlags, ButtonsAndDefaults) {
    struct Case {
        uint32_t flags;
        std::vector<int> answers;
        int def;
    } cases[] = {
        {mb::kOk | mb::kIconError | mb::kTopmost, {kIdOk}, kIdOk},
        {mb::kOkCancel | mb::kDefButton2, {kIdOk, kIdCancel}, kIdCancel},
        {mb::kYesNo | mb::kIconQuestion, {kIdYes, kIdNo}, kIdYes},
        {mb::kYesNo | mb::kDefButton2, {kIdYes, kIdNo}, kIdNo},
        {mb::kYesNoCancel | mb::kDefButton3, {kIdYes, kIdNo, kIdCancel}, kIdCancel},
        {mb::kAbortRetryIgnore, {kIdAbort, kIdRetry, kIdIgnore}, kIdAbort},
        {mb::kRetryCancel, {kIdRetry, kIdCancel}, kIdRetry},
        {mb::kOk | mb::kDefButton3, {kIdOk}, kIdOk},  // a default past the buttons: the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxAnswers(c.flags), c.answers) << c.flags;
        EXPECT_EQ(MessageBoxDefaultAnswer(c.flags), c.def) << c.flags;
    }
}

TEST(MessageBoxService, ScriptedBackendRecordsAndAnswers) {
    ScriptedMessageBoxes boxes;
    boxes.Answer(kIdNo);
    MessageBoxRequest request;
    request.text = "Save <b>changes</b>?";
    request.caption = "PQ6110K";
    request.flags = mb::kYesNoCancel;
    EXPECT_EQ(ShowMessageBox(request), kIdNo);
    EXPECT_EQ(ShowMessageBox(request), kIdYes);  // script used up: the default button
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Save <b>changes</b>?");
}

// The Qt backend: plain text, the flags' buttons, centred in the work area, answer numbers out.
TEST(MessageBoxService, QtBackendShowsPlainTextInTheWorkArea) {
    struct Case {
        uint32_t flags;
        QMessageBox::StandardButton press;  // NoButton: Escape
        int answer;
    } cases[] = {
        {mb::kYesNo, QMessageBox::No, kIdNo},
        {mb::kYesNoCancel, QMessageBox::Yes, kIdYes},
        {mb::kOkCancel, QMessageBox::NoButton, kIdCancel},
        {mb::kOk | mb::kIconError | mb::kTopmost, QMessageBox::NoButton, kIdOk},
    };
    for (const Case& c : cases) {
        MessageBoxRequest request;
        request.text = "<b>Radio 1</b> & file.kpd";
        request.caption = "Caption";
        request.flags = c.flags;
        request.work_area = {200, 100, 1000, 700};
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            checked = true;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), QString("<b>Radio 1</b> & file.kpd"));
            EXPECT_EQ(box->windowTitle(), QString("Caption"));
            const QRect g = box->frameGeometry();
            EXPECT_GE(g.left(), 200);
            EXPECT_GE(g.top(), 100);
            EXPECT_EQ((box->windowFlags() & Qt::WindowStaysOnTopHint) != 0, (c.flags & mb::kTopmost) != 0);
            if (c.press == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(QtMessageBoxBackend().Show(request), c.answer);
        EXPECT_TRUE(checked);
    }
}

}  // namespace
