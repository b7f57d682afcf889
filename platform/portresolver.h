// The one mapping from port number (1..256) to device path, shared by all programs:
//   1..64    /dev/ttyUSB0..63
//   65..128  /dev/ttyACM0..63
//   129..192 /dev/ttyS0..63
//   193..256 the other serial devices that sysfs shows, in natural name order.
// The Ports table (COMn = any path, e.g. a /dev/serial/by-id/... link) overrides a number;
// the program sets it at start-up from its settings, tests point a number at a pseudo-terminal.
#pragma once

#include <map>
#include <string>
#include <vector>

constexpr int kFirstPortNumber = 1;
constexpr int kLastPortNumber = 256;

// Replaces the Ports table. Entries with numbers outside 1..256 or empty paths are dropped.
void SetPortOverrides(const std::map<int, std::string>& table);
const std::map<int, std::string>& PortOverrides();

// Reads a Ports-table name: "COMn" (any case) with n in 1..256 gives n, anything else 0.
int PortNumberFromName(const std::string& name);

// The number that a kernel name of the three fixed families has (ttyUSB3 gives 4, ttyACM0
// 65, ttyS1 130); 0 for any other name.
int FixedPortNumber(const std::string& kernel_name);

// The serial devices of sysfs outside the fixed families, in the order that numbers them
// from 193.
std::vector<std::string> OtherSerialDevices(const std::vector<std::string>& sysfs_devices);

// The number of the device `kernel_name`: its fixed number, else 193 + its place among
// `others` (from OtherSerialDevices); 0 when it has none.
int PortNumberOfDevice(const std::string& kernel_name, const std::vector<std::string>& others);

// The device path of port `n`, without the Ports table; empty when no device can have it.
std::string DefaultPortDevicePath(int n);

// The device path of port `n`; empty when n is outside 1..256 or no device has that number.
std::string PortDevicePath(int n);
