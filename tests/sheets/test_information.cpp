// The information dialog: closing keys, the windows it disables, its size and the modal count.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "common/indEnviron.h"
#include "platform/panel.h"
#include "platform/popupform.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiInformation.h"
#include "sheets/cuiSheet.h"
#include "tests/support/sheetbench.h"

namespace {

// The view state gets pointers to three plain widgets, and the dialog learns from there which
// windows to disable. They are fixture members, so they outlive the dialog of each test.
class InformationTest : public ::testing::Test {
protected:
    InformationTest()
        : bench({Sheet("GI_Sheet_Wide", {"A very long first column caption{<}|B{<}|Another wide column of text{<}|"
                                         "And one more wide column to the right{<}|The last wide column{<}"})}) {
        main.setGeometry(100, 100, 600, 400);
        main.show();
        mch.setGeometry(100, 520, 300, 100);
        mch.show();
        adjust.setGeometry(420, 520, 300, 100);
        adjust.show();
        bench.View().MainForm = &main;
        bench.View().MchWindowForm = &mch;
        bench.View().AdjustWindowForm = &adjust;
    }
    // Opens the dialog over the main form.
    void Open(const char* key = "GI_Sheet_CloneInfo") {
        // Nothing here deletes info. The dialog goes with its form, so after a close and Flush()
        // info is a stale pointer and only form may be asked.
        info = new cuiInformation(&main, "Clone information", bench.Texts(), key, nullptr);
        form = info->Form();
    }
    // Delivers pending deleteLater() requests at once. They otherwise wait for an event loop,
    // which these tests don't run, and form would still be set after a close.
    void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The argument is the enabled state expected of the three windows: false while the dialog is
    // open, true once it has gone.
    void ExpectInputTaken(bool taken) {
        EXPECT_EQ(main.isEnabled(), taken);
        EXPECT_EQ(mch.isEnabled(), taken);
        EXPECT_EQ(adjust.isEnabled(), taken);
    }

    SheetBench bench;
    QWidget main, mch, adjust;
    cuiInformation* info = nullptr;
    QPointer<TForm> form;
};

}  // namespace

TEST_F(InformationTest, EnterAndEscapeClose) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        Open();
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(info->Button()->text(), "OK");
        QTest::keyClick(info->Button(), key);
        Flush();
        EXPECT_TRUE(form.isNull()) << key;
    }
}

TEST_F(InformationTest, DisablesTheWindowsWhileOpen) {
    // Read before Open(), because constructing the dialog already raises the count.
    const int before = bench.settings->ModalWindowCount();
    Open();
    ExpectInputTaken(false);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt disables children along with their parent, so a form parented to the main window would
    // lose its own input too.
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_EQ(bench.settings->ModalWindowCount(), before + 1);
    QTest::mouseClick(info->Button(), Qt::LeftButton);
    Flush();
    EXPECT_TRUE(form.isNull());
    ExpectInputTaken(true);
    EXPECT_EQ(bench.settings->ModalWindowCount(), before);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main);
}

TEST_F(InformationTest, ClosingTheFormFreesIt) {
    Open();
    form->close();
    Flush();
    EXPECT_TRUE(form.isNull());
    ExpectInputTaken(true);
}

// The form has no parent widget, so Qt's deletion of children doesn't cover it. Destroying the
// owner must still free the form and enable the other windows again.
TEST_F(InformationTest, GoesWithItsOwner) {
    auto owner = std::make_unique<QWidget>();
    owner->show();
    info = new cuiInformation(owner.get(), "x", bench.Texts(), "GI_Sheet_CloneInfo", nullptr);
    form = info->Form();
    owner.reset();
    Flush();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(mch.isEnabled());
}

TEST_F(InformationTest, WideSheetWidensTheFormWithoutScrollBar) {
    Open("GI_Sheet_Wide");
    cuiSheet* sheet = info->Sheet();
    cuiGrid* grid = sheet->Grid();
    int sum = 0;
    for (int c = 0; c < grid->ColCount(); ++c) sum += grid->ColWidth(c);
    EXPECT_GE(grid->ClientWidth(), sum);
    EXPECT_GE(form->width(), sum);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    // The button sits 5 pixels from the right and bottom edges.
    const QRect b = info->Button()->geometry();
    // QRect::right() is the last pixel inside, hence the extra 1: a form 400 wide with the
    // button's right at 394 gives 400 - 394 - 1 = 5.
    EXPECT_EQ(form->width() - b.right() - 1, 5);
    EXPECT_EQ(form->height() - b.bottom() - 1, 5);
    EXPECT_GE(b.top(), info->Panel()->geometry().bottom());
    QTest::keyClick(info->Button(), Qt::Key_Escape);
    Flush();
}

// The picture of the README: the whole sheet above the OK button, nothing cut off.
TEST_F(InformationTest, Picture) {
    Open();
    QApplication::processEvents();
    // grab() renders in device pixels, so this equality, and the pixel positions used below, hold
    // at a device pixel ratio of 1.
    const QImage picture = form->grab().toImage();
    EXPECT_EQ(picture.size(), form->size());
    cuiGrid* grid = info->Sheet()->Grid();
    ASSERT_NE(grid, nullptr);
    // The sum reaches the row count when the last row is in view, as with top row 1 and 9 visible
    // rows of 10. A scrolled grid could also reach it, so the scroll bar is checked as well.
    EXPECT_EQ(grid->TopRow() + grid->VisibleRowCount(), grid->RowCount());
    EXPECT_EQ(grid->LeftCol() + grid->VisibleColCount(), grid->ColCount());
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    const QRect button = info->Button()->geometry();
    EXPECT_TRUE(form->rect().contains(button));
    EXPECT_GE(button.top(), info->Panel()->geometry().bottom());
    // Something is drawn: the cells' texts differ from the background.
    const QRect cells(info->Panel()->mapTo(form.data(), QPoint(0, 0)), info->Panel()->size());
    // The reference colour is taken at the panel's middle, 3 pixels above its lower end.
    const QRgb background = picture.pixel(cells.topLeft() + QPoint(cells.width() / 2, cells.height() - 3));
    int other = 0;
    // Every second pixel in both directions is sampled, about a quarter of the area: a panel of
    // 200 by 100 gives some 5000 samples.
    for (int y = cells.top(); y < cells.bottom(); y += 2)
        for (int x = cells.left(); x < cells.right(); x += 2) other += picture.pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(other, 50);
    picture.save(QString::fromUtf8(PQ_BIN_DIR) + "/information-dialog.png");
    QTest::keyClick(info->Button(), Qt::Key_Escape);
    Flush();
}
