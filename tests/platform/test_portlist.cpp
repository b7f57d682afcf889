// Port numbers, the Ports table and the listing of serial ports from a fake sysfs tree.
#include <gtest/gtest.h>

#include "platform/portlist.h"
#include "platform/portresolver.h"
#include "tests/support/fakesysfs.h"

namespace {

class PortListTest : public ::testing::Test {
protected:
    void TearDown() override { SetPortOverrides({}); }
    FakeSysfs sysfs;
};

}  // namespace

TEST(PortResolver, FixedFamiliesAndNames) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"ttyUSB0", 1}, {"ttyUSB63", 64}, {"ttyUSB64", 0}, {"ttyACM0", 65}, {"ttyACM63", 128},
        {"ttyS0", 129}, {"ttyS63", 192},  {"ttyS64", 0},   {"ttyUSB", 0},   {"ttyAMA0", 0},
        {"ttySAC1", 0}, {"ttyUSB-1", 0},  {"ttyUSB1x", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedPortNumber(c.name), c.number) << c.name;

    EXPECT_EQ(PortNumberFromName("COM3"), 3);
    EXPECT_EQ(PortNumberFromName("com256"), 256);
    EXPECT_EQ(PortNumberFromName("COM257"), 0);
    EXPECT_EQ(PortNumberFromName("COM0"), 0);
    EXPECT_EQ(PortNumberFromName("COMX"), 0);
    EXPECT_EQ(PortNumberFromName("COM"), 0);
    EXPECT_EQ(PortNumberFromName("LPT1"), 0);
}

TEST_F(PortListTest, NumbersMapToDevicePaths) {
    sysfs.AddUart("ttyAMA1", 91, "uart-pl011");
    sysfs.AddUart("ttyAMA0", 91, "uart-pl011");
    sysfs.AddUsbTty("rfcomm10", "", "");
    sysfs.AddUsbTty("rfcomm2", "", "");
    const std::string dev = sysfs.DevRoot();
    EXPECT_EQ(PortDevicePath(1), dev + "/ttyUSB0");
    EXPECT_EQ(PortDevicePath(64), dev + "/ttyUSB63");
    EXPECT_EQ(PortDevicePath(65), dev + "/ttyACM0");
    EXPECT_EQ(PortDevicePath(130), dev + "/ttyS1");
    EXPECT_EQ(PortDevicePath(193), dev + "/rfcomm2");  // natural order
    EXPECT_EQ(PortDevicePath(194), dev + "/rfcomm10");
    EXPECT_EQ(PortDevicePath(195), dev + "/ttyAMA0");
    EXPECT_EQ(PortDevicePath(196), dev + "/ttyAMA1");
    EXPECT_EQ(PortDevicePath(197), "");
    EXPECT_EQ(PortDevicePath(0), "");
    EXPECT_EQ(PortDevicePath(257), "");
    EXPECT_EQ(PortDevicePath(-1), "");
}

TEST_F(PortListTest, PortsTableOverridesANumber) {
    SetPortOverrides({{3, "/dev/serial/by-id/usb-Maker_Cable-if00-port0"},
                      {0, "/dev/x"},
                      {257, "/dev/y"},
                      {5, ""},
                      {6, std::string("/dev/a\0b", 8)}});
    EXPECT_EQ(PortOverrides().size(), 1u);
    EXPECT_EQ(PortDevicePath(3), "/dev/serial/by-id/usb-Maker_Cable-if00-port0");
    EXPECT_EQ(PortDevicePath(5), sysfs.DevRoot() + "/ttyUSB4");
}

TEST_F(PortListTest, ListingInNumericOrderWithProductNames) {
    sysfs.AddUsbTty("ttyUSB10", "FT232R USB UART", "FTDI");
    sysfs.AddUsbTty("ttyUSB2", "USB-Serial Controller", "Prolific Technology Inc.", "pl2303");
    sysfs.AddUsbTty("ttyACM0", "Maker Cable ACM", "Maker");  // maker already in the product
    sysfs.AddUsbTty("ttyUSB3", "", "", "cp210x");            // no strings: the driver's name
    sysfs.AddUart("ttyS0", 4);
    sysfs.AddUart("ttyS1", 0);  // an empty slot
    sysfs.AddVirtualTty("tty1");
    sysfs.AddVirtualTty("console");

    const auto ports = ListSerialPorts();
    ASSERT_EQ(ports.size(), 5u);
    const std::string dev = sysfs.DevRoot();
    EXPECT_EQ(ports[0].number, 3);
    EXPECT_EQ(ports[0].device_path, dev + "/ttyUSB2");
    EXPECT_EQ(ports[0].product_name, "Prolific Technology Inc. USB-Serial Controller");
    EXPECT_EQ(ports[1].number, 4);
    EXPECT_EQ(ports[1].product_name, "cp210x");
    EXPECT_EQ(ports[2].number, 11);
    EXPECT_EQ(ports[2].product_name, "FTDI FT232R USB UART");
    EXPECT_EQ(ports[3].number, 65);
    EXPECT_EQ(ports[3].product_name, "Maker Cable ACM");
    EXPECT_EQ(ports[4].number, 129);
    EXPECT_EQ(ports[4].kernel_name, "ttyS0");
    EXPECT_EQ(ports[4].product_name, "serial8250");
}

TEST_F(PortListTest, ListingFollowsThePortsTable) {
    sysfs.AddUsbTty("ttyUSB0", "FT232R USB UART", "FTDI");
    sysfs.AddUsbTty("ttyUSB1", "CP2102", "Silicon Labs");
    const std::string node = sysfs.AddDevNode("ttyUSB1");
    // Port 1 now names ttyUSB1; port 5 names a path that does not exist.
    SetPortOverrides({{1, node}, {5, sysfs.DevRoot() + "/missing"}});
    const auto ports = ListSerialPorts();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].number, 1);
    EXPECT_EQ(ports[0].device_path, node);
    EXPECT_EQ(ports[0].kernel_name, "ttyUSB1");
    EXPECT_EQ(ports[0].product_name, "Silicon Labs CP2102");
    EXPECT_EQ(ports[1].number, 2);
}

TEST_F(PortListTest, DeviceStringsAreCleaned) {
    sysfs.AddUsbTty("ttyUSB0", "  Odd\x01Name\x7F  ", "");
    const auto ports = ListSerialPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].product_name, "OddName");
}

TEST(PortList, MissingSysfsGivesAnEmptyList) {
    const std::string old = SysfsRoot();
    SetSysfsRoot("/nonexistent-sysfs");
    EXPECT_TRUE(ListSerialPorts().empty());
    EXPECT_TRUE(SysfsSerialDevices().empty());
    EXPECT_EQ(SysfsProductName("ttyUSB0"), "");
    SetSysfsRoot(old);
}
