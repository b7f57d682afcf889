#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <limits>
#include <optional>
#include <vector>

#include "platform/messagebox.h"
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

// The normal state's frame margins from the window system's reports, in the orders window
// managers give them. A maximised frame here has a 19-pixel title bar and no borders, a normal
// one a 1-pixel border round it as well.
// The window system's reports of a window, in the orders seen (openbox at 800x600, its normal
// frame's margins 1,20, the maximised frame's 0,19): which of them are the restored geometry,
// the only ones a fit may act on, and which margins and normal place they leave.
TEST(NormalFrameReports, OnlyTheRestoredGeometryPlacesTheWindow) {
    struct Report {
        bool normal;
        QRect client;
        QRect frame;
        bool restored;  // the restored geometry: a fit may act on it
    };
    const QRect max_client(0, 19, 800, 581), max_frame(0, 0, 800, 600);
    const Report maximised{false, max_client, max_frame, false};
    // The maximised size reported in the normal state, with either frame's margins.
    const Report max_size{true, max_client, max_frame, false};
    const Report max_size_normal_frame{true, max_client, QRect(-1, -1, 802, 606), false};
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::optional<QPoint> margins;
        QRect place;
        std::optional<QPoint> known = std::nullopt;  // the normal margins known from another window
    };
    const Case cases[] = {
        {"shown normal, then maximised, the size reported before the state",
         {{true, QRect(100, 100, 300, 200), QRect(100, 100, 300, 200), false},
          {true, QRect(101, 120, 300, 200), QRect(100, 100, 302, 221), true},
          max_size,
          maximised},
         QPoint(1, 20),
         QRect(100, 100, 300, 200)},
        // The state reported before the size, with the geometry of the normal state.
        {"shown normal, moved, then maximised, the state reported before the size",
         {{true, QRect(101, 120, 300, 200), QRect(100, 100, 302, 221), true},
          {true, QRect(148, 151, 300, 200), QRect(147, 131, 302, 221), true},
          {false, QRect(148, 151, 300, 200), QRect(148, 132, 300, 219), false},
          {false, QRect(148, 151, 800, 581), QRect(148, 132, 800, 600), false},
          maximised},
         QPoint(1, 20),
         QRect(147, 131, 300, 200)},
        // Openbox moves the frame and sizes the client apart: the old size at the maximised
        // place first, then the maximised size.
        {"shown normal, then maximised, the maximised place reported before the size and the state",
         {{true, QRect(101, 120, 300, 200), QRect(100, 100, 302, 221), true},
          {true, QRect(0, 19, 300, 200), QRect(-1, -1, 302, 221), true},
          {true, max_client, max_frame, false},
          maximised},
         QPoint(1, 20),
         QRect(100, 100, 300, 200)},
        {"shown maximised, restored: the restored size at the maximised place first",
         {maximised,
          max_size_normal_frame,
          {true, QRect(0, 19, 400, 300), QRect(-1, -1, 402, 325), false},
          {true, QRect(133, 111, 400, 300), QRect(132, 91, 402, 325), true},
          maximised,
          {true, QRect(0, 19, 400, 300), QRect(-1, -1, 402, 325), false}},
         QPoint(1, 20),
         QRect(132, 91, 400, 300)},
        // The borders go as the maximise starts: the client shifts 1 px left and up inside
        // the frame, reported once with the normal margins, just before the state.
        {"shown normal, then maximised, the client's shift inside the frame reported first",
         {{true, QRect(294, 233, 400, 300), QRect(293, 213, 402, 325), true},
          {true, QRect(294, 233, 400, 300), QRect(293, 213, 402, 325), true},
          {true, QRect(293, 232, 400, 300), QRect(292, 212, 402, 325), true},
          {false, QRect(293, 232, 400, 300), QRect(292, 212, 402, 325), false},
          maximised},
         QPoint(1, 20),
         QRect(293, 213, 400, 300)},
        {"shown normal, moved just before it is maximised",
         {{true, QRect(294, 233, 400, 300), QRect(293, 213, 402, 325), true},
          {true, QRect(294, 233, 400, 300), QRect(293, 213, 402, 325), true},
          {true, QRect(394, 283, 400, 300), QRect(393, 263, 402, 325), true},
          maximised},
         QPoint(1, 20),
         QRect(393, 263, 400, 300)},
        // A report of the maximised window that still carries the normal margins: with the
        // normal margins known, the restored geometry is taken all the same.
        {"shown maximised, the normal margins known, the maximised frame reported with them",
         {maximised,
          {false, max_client, QRect(-1, -1, 802, 606), false},
          max_size_normal_frame,
          {true, QRect(0, 19, 400, 300), QRect(-1, -1, 402, 325), false},
          {true, QRect(401, 297, 400, 300), QRect(400, 277, 402, 325), true}},
         QPoint(1, 20),
         QRect(400, 277, 400, 300),
         QPoint(1, 20)},
        {"shown maximised, never restored", {{false, max_client, max_client, false}, maximised}, std::nullopt, {}},
        // The un-maximise seen in the fault: the normal margins with the maximised size, at the
        // maximised place and (Qt asks for the place, not the event) at the restored one; then
        // the restored geometry.
        {"shown maximised, restored: the maximised size first",
         {maximised,
          max_size_normal_frame,
          {true, QRect(133, 111, 800, 581), QRect(132, 91, 802, 606), false},
          {true, QRect(133, 111, 400, 300), QRect(132, 91, 402, 325), true},
          {true, QRect(133, 111, 400, 300), QRect(132, 91, 402, 325), true}},
         QPoint(1, 20),
         QRect(132, 91, 400, 300)},
        {"shown maximised, restored with the normal frame",
         {maximised,
          max_size,
          {true, QRect(264, 184, 439, 300), QRect(263, 164, 441, 321), true}},
         QPoint(1, 20),
         QRect(263, 164, 439, 300)},
        // Openbox: the normal state and the restored geometry come while the frame still has
        // the maximised margins; the normal frame's margins come with the next report.
        {"shown maximised, restored while the maximised frame's margins hold",
         {maximised,
          max_size,
          {true, QRect(0, 19, 439, 300), QRect(0, 0, 439, 319), false},
          {true, QRect(264, 184, 439, 300), QRect(264, 165, 439, 319), false},
          {true, QRect(264, 184, 439, 300), QRect(263, 164, 441, 321), true},
          maximised},
         QPoint(1, 20),
         QRect(263, 164, 439, 300)},
        // Maximised through the window manager after the restore: the maximised size, with
        // either frame's margins, comes before the state and places nothing.
        {"restored, then maximised through the window manager, the size first",
         {maximised,
          max_size_normal_frame,
          {true, QRect(133, 111, 400, 300), QRect(132, 91, 402, 325), true},
          max_size_normal_frame,
          max_size,
          maximised,
          max_size_normal_frame,
          {true, QRect(133, 111, 400, 300), QRect(132, 91, 402, 325), true},
          maximised},
         QPoint(1, 20),
         QRect(132, 91, 400, 300)},
        // A window manager that frames both states alike: shown normal, its place is taken;
        // the maximised size reported first with the same margins is given back as the state
        // comes.
        {"the same margins maximised and normal, shown normal",
         {{true, QRect(101, 120, 300, 200), QRect(101, 101, 300, 219), true},
          {true, max_client, max_frame, true},
          maximised},
         QPoint(0, 19),
         QRect(101, 101, 300, 200)},
        {"the same margins maximised and normal, shown maximised",
         {maximised, {true, QRect(264, 184, 439, 300), QRect(264, 165, 439, 319), false}, maximised},
         QPoint(0, 19),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NormalFrameReports reports;
        if (c.known) reports.KnowMargins(*c.known);
        int index = 0;
        for (const Report& r : c.reports) {
            reports.Note(r.normal, r.client, r.frame);
            EXPECT_EQ(reports.Restored(), r.restored) << "report " << index;
            ++index;
        }
        EXPECT_EQ(reports.Margins(), c.margins);
        EXPECT_EQ(reports.Place(), c.place);
    }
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
