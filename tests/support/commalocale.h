// Puts a locale with a decimal comma in force, to show that numbers are read and written
// without the user's locale. Uses an installed German locale, else compiles one with
// localedef into a private folder (the "locales" package provides the sources).
#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

class ScopedCommaLocale {
public:
    ScopedCommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        if (TrySet()) return;
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) return;
        const QString target = dir_->filePath("de_DE.UTF-8");
        if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", target}) != 0) return;
        const char* old = std::getenv("LOCPATH");
        if (old != nullptr) old_locpath_ = old;
        had_locpath_ = old != nullptr;
        setenv("LOCPATH", dir_->path().toLocal8Bit().constData(), 1);
        set_locpath_ = true;
        TrySet();
    }
    ~ScopedCommaLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        if (set_locpath_) {
            if (had_locpath_)
                setenv("LOCPATH", old_locpath_.c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // Whether a comma-decimal locale is now in force.
    bool Active() const { return active_; }

private:
    bool TrySet() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0)
                return active_ = true;
        }
        std::setlocale(LC_ALL, previous_.c_str());
        return false;
    }

    std::string previous_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::string old_locpath_;
    bool had_locpath_ = false;
    bool set_locpath_ = false;
    bool active_ = false;
};
