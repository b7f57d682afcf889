#include "platform/closesignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <iterator>
#include <memory>

namespace {

// A kill, a logout, Ctrl+C in the terminal that started the program.
constexpr int kCloseSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCount = static_cast<int>(std::size(kCloseSignals));

// The action each signal had when the handlers were installed, put back by RemoveCloseSignals.
struct sigaction g_found[kCount];
bool g_saved[kCount] = {};

int g_pipe[2] = {-1, -1};
std::unique_ptr<QSocketNotifier> g_notifier;
std::function<void()> g_on_close;

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void DefaultClose() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->closeAllWindows();
    QCoreApplication::quit();
}

void OnReadable() {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (g_on_close)
        g_on_close();
    else
        DefaultClose();
}

}  // namespace

bool InstallCloseSignals(std::function<void()> on_close) {
    RemoveCloseSignals();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    g_on_close = std::move(on_close);
    g_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [] { OnReadable(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        // A signal ignored at the start stays ignored: nohup ignores SIGHUP, a shell ignores
        // SIGINT for a background job, so that the terminal's end or its Ctrl+C leaves the
        // program running.
        if (::sigaction(kCloseSignals[i], nullptr, &g_found[i]) != 0) {
            RemoveCloseSignals();
            return false;
        }
        if (g_found[i].sa_handler == SIG_IGN) continue;
        g_saved[i] = true;
        if (::sigaction(kCloseSignals[i], &action, nullptr) != 0) {
            RemoveCloseSignals();
            return false;
        }
    }
    return true;
}

void RemoveCloseSignals() {
    for (int i = 0; i < kCount; ++i) {
        if (g_saved[i]) ::sigaction(kCloseSignals[i], &g_found[i], nullptr);
        g_saved[i] = false;
    }
    g_notifier.reset();
    g_on_close = nullptr;
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}
