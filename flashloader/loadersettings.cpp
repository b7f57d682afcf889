#include "flashloader/loadersettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <map>

#include "flashloader/loaderini.h"
#include "platform/instancelock.h"
#include "platform/portresolver.h"

namespace {
constexpr const char* kSection = "Global";
constexpr const char* kKey = "ComPort";
constexpr const char* kPortsSection = "Ports";
}  // namespace

clsEnviron::clsEnviron(const std::string& lock_name, std::string settings_path,
                       const std::string& lock_folder)
    : settings_path_(std::move(settings_path)) {
    lock_ = std::make_unique<InstanceLock>(lock_name, lock_folder.empty() ? SettingsFolder() : lock_folder);
    first_instance_ = lock_->IsFirstInstance() ? 1 : 0;
    if (first_instance_ != 0) LoadSettings();
}

clsEnviron::~clsEnviron() {
    if (first_instance_ != 0) SaveSettings();
    lock_.reset();
}

// The settings file's folder, made when missing as a save makes it: the lock lies beside the
// file, so that two processes never share one settings file. Empty when it cannot be made.
std::string clsEnviron::SettingsFolder() const {
    const QFileInfo file(QString::fromStdString(settings_path_));
    const QString folder = file.absolutePath();
    return QDir().mkpath(folder) ? folder.toStdString() : std::string();
}

int clsEnviron::GetComPort() {
    if (port_ < lowest_port_ || port_ > highest_port_) port_ = lowest_port_;
    return port_;
}

int clsEnviron::SetComPort(int n) {
    if (n >= lowest_port_ && n <= highest_port_) port_ = n;
    return GetComPort();
}

void clsEnviron::LoadSettings() {
    SetComPort(ReadIniInteger(settings_path_, kSection, kKey, port_));
    // The Ports table ("COMn=path" in section "Ports") points port numbers at any device,
    // such as a /dev/serial/by-id/... link, as in every program of the project.
    if (const auto entries = ReadIniSection(settings_path_, kPortsSection)) {
        std::map<int, std::string> table;
        for (const auto& [name, path] : *entries) {
            const int n = PortNumberFromName(name);
            if (n != 0 && !path.empty()) table[n] = path;
        }
        SetPortOverrides(table);
    }
}

void clsEnviron::SaveSettings() {
    // A file that cannot be written keeps what it held; at exit there is no one left to tell.
    WriteIniInteger(settings_path_, kSection, kKey, GetComPort());
}

std::string LoaderSettingsPath(const std::string& program_file_name) {
    std::string name = program_file_name;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    if (name.empty() || name == "." || name == "..") name = "loader";
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder.toStdString() + "/" + name + ".INI";
}
