#include "platform/closesignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <memory>

namespace {

// A kill, a logout, Ctrl+C in the terminal that started the program.
constexpr int kCloseSignals[] = {SIGTERM, SIGHUP, SIGINT};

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
    for (const int signal : kCloseSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            RemoveCloseSignals();
            return false;
        }
    }
    return true;
}

void RemoveCloseSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCloseSignals) ::sigaction(signal, &action, nullptr);
    g_notifier.reset();
    g_on_close = nullptr;
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}
