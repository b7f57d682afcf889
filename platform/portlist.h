// The host's serial ports, read from sysfs (/sys/class/tty/*/device) with the USB product and
// maker names. No port is opened to find out whether it exists.
#pragma once

#include <string>
#include <vector>

struct SerialPortInfo {
    int number = 0;            // port number 1..256 (see portresolver.h)
    std::string device_path;   // what the port opens: /dev/<name> or the path from the Ports table
    std::string kernel_name;   // ttyUSB0, ttyACM1, ...; empty when sysfs does not know the device
    std::string product_name;  // the USB maker and product, else the driver's name; may be empty
};

// The sysfs and /dev folders that the listing reads; tests point them at a fake tree.
// Defaults "/sys" and "/dev".
void SetSysfsRoot(const std::string& root);
const std::string& SysfsRoot();
void SetDevRoot(const std::string& root);
const std::string& DevRoot();

// The kernel names of the serial devices that sysfs shows (those with a device behind them,
// without the unused placeholders of built-in UARTs), in natural order (ttyS2 before ttyS10).
std::vector<std::string> SysfsSerialDevices();

// The serial ports reachable by number, in ascending number order: every device of
// SysfsSerialDevices that has a number not taken over by the Ports table, and every entry of
// the Ports table whose path exists.
std::vector<SerialPortInfo> ListSerialPorts();

// The product name sysfs gives the tty `kernel_name`; empty when there is none.
std::string SysfsProductName(const std::string& kernel_name);
