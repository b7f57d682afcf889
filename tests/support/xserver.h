// A real X server for tests that need the window system: Xvfb on a display it picks itself
// (-displayfd), its screen read from the frame-buffer file it keeps up to date (-fbdir), and
// the keyboard and mouse of a user through xdotool.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdint>
#include <functional>
#include <string>

class XServer {
public:
    XServer() {
        process_.setProgram("Xvfb");
        process_.setArguments({"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               "-fbdir", folder_.path()});
        process_.start();
        if (!process_.waitForStarted(10000)) return;
        QElapsedTimer waited;
        waited.start();
        while (display_.isEmpty() && waited.elapsed() < 30000 && process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
            const QByteArray out = process_.readAllStandardOutput().trimmed();
            if (!out.isEmpty()) display_ = ":" + QString::fromLatin1(out);
        }
    }
    ~XServer() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return !display_.isEmpty(); }
    const QString& Display() const { return display_; }

    // The screen as Xvfb holds it now (a null image when the file cannot be read).
    QImage Screen() const {
        QFile file(folder_.path() + "/Xvfb_screen0");
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray d = file.readAll();
        auto word = [&d](int i) {
            const auto* p = reinterpret_cast<const uint8_t*>(d.constData()) + 4 * i;
            return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        };
        if (d.size() < 100) return {};
        const uint32_t header = word(0), width = word(4), height = word(5), byte_order = word(7);
        const uint32_t bits = word(11), line = word(12), colours = word(19);
        const qsizetype start = header + 12 * colours;
        if (bits != 32 || d.size() < start + static_cast<qsizetype>(line) * height) return {};
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(d.constData()) + start + y * line;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + 4 * x;
                out[x] = byte_order == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[1], p[2], p[3]);
            }
        }
        return image;
    }

    // The environment of a program on this display.
    QProcessEnvironment Environment(
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const {
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    // Runs xdotool with these arguments on this display; true when it ended with status 0.
    bool XDo(const QStringList& args) const {
        QProcess tool;
        tool.setProcessEnvironment(Environment());
        tool.start("xdotool", args);
        return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QString display_;
};

// Lets the test's own event loop run while waiting until `done` holds or `ms` have passed.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}
