// The flash loader's settings object: it holds the single-instance lock and the one remembered
// setting, the COM port number. The first instance reads the port from the loader settings
// file at construction and writes it back at destruction; a second instance reads and writes
// nothing. The first instance also puts the file's Ports table (section "Ports", "COMn=path")
// in force for the port resolver when the file has that section; it is never written.
#pragma once

#include <memory>
#include <string>

class InstanceLock;

class clsEnviron {
public:
    // Takes the lock named `lock_name` (in `lock_folder`, or beside the settings file when
    // empty) and, in the first instance, reads "ComPort" of section "Global" from `settings_path`.
    clsEnviron(const std::string& lock_name, std::string settings_path, const std::string& lock_folder = {});
    // The first instance writes the port; then the lock is let go.
    ~clsEnviron();
    clsEnviron(const clsEnviron&) = delete;
    clsEnviron& operator=(const clsEnviron&) = delete;

    // 1 when this process holds the lock (also when the lock could not be made at all), else 0.
    int IsFirstInstance() const { return first_instance_; }
    // The port; one outside GetComPortMin..GetComPortMax is first set back to the lowest.
    int GetComPort();
    // Stores n only when it is within GetComPortMin..GetComPortMax; returns GetComPort.
    int SetComPort(int n);
    int GetComPortMin() const { return lowest_port_; }
    int GetComPortMax() const { return highest_port_; }

    const std::string& SettingsPath() const { return settings_path_; }

private:
    std::string SettingsFolder() const;
    void LoadSettings();
    void SaveSettings();

    std::unique_ptr<InstanceLock> lock_;
    std::string settings_path_;
    int first_instance_ = 0;
    int lowest_port_ = 1;
    int highest_port_ = 256;
    int port_ = 1;
};

// The loader settings file of the program file `program_file_name`: its name with the
// extension replaced by ".INI", in the user's config folder ($XDG_CONFIG_HOME, else ~/.config).
std::string LoaderSettingsPath(const std::string& program_file_name);
