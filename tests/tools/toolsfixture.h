// What the tools' tests share: a settings store in a temporary folder put in place as the
// program's, the shipped texts, an event hub, and the user's cache folder pointed into the
// temporary folder (the private folder for temporary files lies there); each test starts with
// no notes kept from failed stores.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "common/cmcEvMan.h"
#include "common/indEnviron.h"
#include "tests/support/shippedtexts.h"
#include "tools/memostore.h"

class ScopedEnvVar {
public:
    ScopedEnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvVar() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A size limit of the memo file in force for the object's lifetime.
class ScopedMemoFileLimit {
public:
    explicit ScopedMemoFileLimit(size_t limit) : previous_(SetMemoFileLimit(limit)) {}
    ~ScopedMemoFileLimit() { SetMemoFileLimit(previous_); }
    ScopedMemoFileLimit(const ScopedMemoFileLimit&) = delete;
    ScopedMemoFileLimit& operator=(const ScopedMemoFileLimit&) = delete;

private:
    size_t previous_;
};

// Files this process writes may not grow past `bytes` until Lift or the object's end, as on a
// full disk: the soft limit of the file size is lowered, with SIGXFSZ ignored, so that a write
// past it fails (EFBIG) instead of ending the process.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        lowered.rlim_cur = std::min(bytes, previous_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() { Lift(); }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    void Lift() {
        if (lifted_) return;
        lifted_ = true;
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = SIG_DFL;
    bool lifted_ = false;
};

class ToolsTest : public ::testing::Test {
protected:
    ToolsTest() : cache_("XDG_CACHE_HOME", Base() + "/cache") {
        const std::string base = Base();
        ::mkdir((base + "/locks").c_str(), 0700);
        env = std::make_unique<indEnviron>(
            kAppMutexName, kAppSettingsKey, kAppSettingsKey,
            indEnviron::Places{SettingsStore(base + "/user/settings.conf", true),
                               SettingsStore(base + "/machine/settings.conf", false), base + "/locks"});
        previous_env_ = SetEnviron(env.get());
        previous_hub_ = SetTheEvMan(&hub);
        ForgetUnstoredMemos();  // each test is a run of its own
    }
    ~ToolsTest() override {
        ForgetUnstoredMemos();
        SetTheEvMan(previous_hub_);
        SetEnviron(previous_env_);
    }

    std::string Base() const { return dir_.path().toStdString(); }
    std::string Path(const std::string& name) const { return Base() + "/" + name; }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QTemporaryDir dir_;
    ScopedEnvVar cache_;
    ScopedShippedTexts texts;
    cmcEvMan hub;
    std::unique_ptr<indEnviron> env;

private:
    indEnviron* previous_env_ = nullptr;
    cmcEvMan* previous_hub_ = nullptr;
};
