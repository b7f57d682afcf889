/*
 * Builds a small copy of the kernel's tty tree in a temporary folder and points the port listing's
 * sysfs and /dev roots at it until the object is destroyed. Each added tty gets a class/tty entry;
 * one with hardware behind it also gets a device folder elsewhere in the tree, reached through a
 * "device" link.
 */
#include "tests/support/fakesysfs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/portlist.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << "\n";
}

void Link(const fs::path& target, const fs::path& link) {
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(target, link);
}

}  // namespace

FakeSysfs::FakeSysfs() {
    static int counter = 0;
    // The process id keeps parallel test programs apart and the counter keeps objects of one
    // program apart, as in fakesysfs_4711_2.
    root_ = testing::TempDir() + "fakesysfs_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    fs::remove_all(root_);
    fs::create_directories(SysRoot() + "/class/tty");
    fs::create_directories(DevRoot());
    old_sys_ = SysfsRoot();
    // The member function of the same name hides the global one, hence the "::".
    old_dev_ = ::DevRoot();
    SetSysfsRoot(SysRoot());
    SetDevRoot(DevRoot());
}

FakeSysfs::~FakeSysfs() {
    SetSysfsRoot(old_sys_);
    SetDevRoot(old_dev_);
    std::error_code ec;
    // The error code overload reports a failure instead of throwing, which a destructor must not
    // do.
    fs::remove_all(root_, ec);
}

void FakeSysfs::AddUsbTty(const std::string& name, const std::string& product, const std::string& maker,
                          const std::string& driver) {
    const std::string port = "1-" + std::to_string(++usb_count_);
    // The first adapter sits at usb1/1-1 with its interface at 1-1/1-1:1.0, the second at
    // usb1/1-2.
    const fs::path usb_device = fs::path(SysRoot()) / "devices/pci0000:00/0000:00:14.0/usb1" / port;
    const fs::path interface = usb_device / (port + ":1.0");
    // usb-serial puts a port device of the tty's name under the interface; cdc-acm does not.
    const bool acm = name.rfind("ttyACM", 0) == 0;
    // So ttyUSB0 links to 1-1:1.0/ttyUSB0, one level further below the product file than ttyACM0,
    // which links to 1-1:1.0 itself.
    const fs::path device = acm ? interface : interface / name;
    fs::create_directories(device);
    if (!product.empty()) WriteFile(usb_device / "product", product);
    if (!maker.empty()) WriteFile(usb_device / "manufacturer", maker);
    if (!driver.empty()) {
        const fs::path drivers = fs::path(SysRoot()) / "bus/usb-serial/drivers" / driver;
        fs::create_directories(drivers);
        Link(drivers, device / "driver");
    }
    Link(device, fs::path(SysRoot()) / "class/tty" / name / "device");
}

void FakeSysfs::AddUart(const std::string& name, int type, const std::string& driver) {
    const fs::path device = fs::path(SysRoot()) / "devices/platform" / (driver + "." + name);
    fs::create_directories(device);
    const fs::path drivers = fs::path(SysRoot()) / "bus/platform/drivers" / driver;
    fs::create_directories(drivers);
    Link(drivers, device / "driver");
    // Here the tty's entry is a real folder, since it holds the type file next to the device link.
    const fs::path tty = fs::path(SysRoot()) / "class/tty" / name;
    Link(device, tty / "device");
    WriteFile(tty / "type", std::to_string(type));
}

void FakeSysfs::AddVirtualTty(const std::string& name) {
    fs::create_directories(fs::path(SysRoot()) / "class/tty" / name);
}

std::string FakeSysfs::AddDevNode(const std::string& name) {
    const std::string path = DevRoot() + "/" + name;
    std::ofstream(path) << "";
    return path;
}
