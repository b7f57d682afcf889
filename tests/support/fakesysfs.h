// A fake sysfs tree and /dev folder in a temporary folder, put in force for the serial-port
// listing and the port resolver while the object lives.
#pragma once

#include <string>

class FakeSysfs {
public:
    FakeSysfs();
    ~FakeSysfs();
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const std::string& Root() const { return root_; }
    std::string SysRoot() const { return root_ + "/sys"; }
    std::string DevRoot() const { return root_ + "/dev"; }

    // A USB adapter's tty (ttyUSBn or ttyACMn): the product and maker strings sit on the
    // USB device above the tty; empty strings (also the driver) leave those files out.
    void AddUsbTty(const std::string& name, const std::string& product, const std::string& maker,
                   const std::string& driver = "ftdi_sio");
    // A built-in UART with its port type (0 marks an empty slot).
    void AddUart(const std::string& name, int type, const std::string& driver = "serial8250");
    // A tty without a device behind it (a console).
    void AddVirtualTty(const std::string& name);
    // Creates the file /dev/<name> in the fake /dev; returns its path.
    std::string AddDevNode(const std::string& name);

private:
    std::string root_;
    std::string old_sys_;
    std::string old_dev_;
    int usb_count_ = 0;
};
