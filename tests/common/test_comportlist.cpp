// The COM-port lists and combo-box helpers over a fake sysfs tree.
#include <gtest/gtest.h>

#include <QComboBox>

#include "common/comportlist.h"
#include "platform/portresolver.h"
#include "tests/support/fakesysfs.h"

namespace {

// Each test gets its own tree. The tests expect ttyUSB2, ttyUSB6 and ttyUSB9 as ports 3, 7 and 10,
// one above the digit in the name, and ttyS1 as 130.
class ComPortListTest : public ::testing::Test {
protected:
    // ttyUSB9 goes in before ttyUSB2, so a list in the order of insertion would fail the numeric
    // order the tests expect.
    void SetUp() override {
        sysfs.AddUsbTty("ttyUSB9", "FT232R USB UART", "FTDI");
        sysfs.AddUsbTty("ttyUSB2", "CP2102", "Silicon Labs");
        sysfs.AddUsbTty("ttyUSB6", "", "", "");  // neither strings nor driver: no name
        sysfs.AddUart("ttyS1", 4);
    }
    // The overrides are set through a free function and not held by the fixture, so they are
    // cleared here lest they reach the next test.
    void TearDown() override { SetPortOverrides({}); }

    QStringList Items(const QComboBox& box) {
        QStringList items;
        for (int i = 0; i < box.count(); ++i) items.append(box.itemText(i));
        return items;
    }

    FakeSysfs sysfs;
};

}  // namespace

TEST(ComPortNumber, ParsesEntries) {
    struct Case {
        const char* entry;
        int number;
    };
    // The number follows an upper-case COM or stands at the start, after optional blanks; anything
    // else gives 0. A long run of digits is cut after nine, so 1234567890123 yields 123456789,
    // which still fits an int.
    const Case cases[] = {
        {"COM7", 7}, {"7: FTDI FT232R (/dev/ttyUSB6)", 7},
        {"12", 12},  {"COMX", 0},
        {"LPT1", 0}, {"", 0},
        {"com7", 0}, {" 3", 3},
        {"COM", 0},  {"1234567890123", 123456789},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseComPortNumber(QString::fromUtf8(c.entry)), c.number) << c.entry;
}

// Sorted as text, "10" would come before "3". The second comparison also has to rank plain "COM10"
// and list entries such as "3: b" together by their port number.
TEST(ComPortNumber, SortsByNumberNotText) {
    QStringList list{"10", "3", "1"};
    std::sort(list.begin(), list.end(), CompareAsNumbers);
    EXPECT_EQ(list, (QStringList{"1", "3", "10"}));
    QStringList entries{"COM10", "3: b", "COM1"};
    std::sort(entries.begin(), entries.end(), CompareByPortNumber);
    EXPECT_EQ(entries, (QStringList{"COM1", "3: b", "COM10"}));
}

TEST_F(ComPortListTest, NumberListsAreNumeric) {
    QStringList numbers;
    ListRegistryComPorts(numbers);
    EXPECT_EQ(numbers, (QStringList{"3", "7", "10", "130"}));
    QStringList same;
    ListDosComPorts(same);
    EXPECT_EQ(same, numbers);
}

// Port 7 is asked for but gets no entry, because ttyUSB6 has no name to show.
TEST_F(ComPortListTest, NamedListShowsNumberProductAndPath) {
    QStringList entries;
    ListPortFriendlyNames({"3", "7", "10", "130"}, entries);
    const QString dev = QString::fromStdString(sysfs.DevRoot());
    EXPECT_EQ(entries, (QStringList{"3: Silicon Labs CP2102 (" + dev + "/ttyUSB2)",
                                    "10: FTDI FT232R USB UART (" + dev + "/ttyUSB9)",
                                    "130: serial8250 (" + dev + "/ttyS1)"}));
    // Only the numbers passed in are looked up, so the other named ports stay out.
    QStringList only;
    ListPortFriendlyNames({"10"}, only);
    EXPECT_EQ(only.size(), 1);
    EXPECT_EQ(ParseComPortNumber(only[0]), 10);
}

// 42 is not among the ports, yet the typed text must survive the refill. A null box is accepted
// and ignored.
TEST_F(ComPortListTest, FillKeepsTheText) {
    QComboBox box;
    box.setEditable(true);
    box.setEditText("42");
    FillComPortList(&box);
    EXPECT_EQ(Items(box), (QStringList{"3", "7", "10", "130"}));
    EXPECT_EQ(box.currentText(), "42");
    FillComPortList(nullptr);
}

TEST_F(ComPortListTest, FillWithNamesSelectsTheCurrentPortAndLeavesUnchangedItems) {
    QComboBox box;
    box.setEditable(true);
    box.setEditText("COM10");
    FillComPortListWithNames(&box);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(ParseComPortNumber(box.currentText()), 10);

    // Without the edit field currentText() is the selected item, so from here on the checks follow
    // the selection, which starts at port 3.
    box.setEditable(false);
    box.setCurrentIndex(0);
    int removed = 0;
    QObject::connect(box.model(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    FillComPortListWithNames(&box);
    EXPECT_EQ(removed, 0);  // same list: the items stay
    EXPECT_EQ(box.currentIndex(), 0);

    // A new port changes the list, so the items are rebuilt; the selection is then found again by
    // port number, not by index.
    sysfs.AddUsbTty("ttyACM0", "Cable", "Maker");
    FillComPortListWithNames(&box);
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(ParseComPortNumber(box.currentText()), 3);  // the port it had stays selected
    FillComPortListWithNames(nullptr);
}

TEST_F(ComPortListTest, SelectByNumber) {
    QComboBox box;
    FillComPortListWithNames(&box);
    SelectComPortItem(&box, 130);
    EXPECT_EQ(ParseComPortNumber(box.currentText()), 130);
    SelectComPortItem(&box, 99);  // no such port: nothing changes
    EXPECT_EQ(ParseComPortNumber(box.currentText()), 130);
    SelectComPortItem(&box, ParseComPortNumber("COM7"));  // unnamed: not in the list
    EXPECT_EQ(ParseComPortNumber(box.currentText()), 130);
    SelectComPortItem(nullptr, 3);
}
