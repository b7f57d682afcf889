// The one main of every test program: a QApplication on the offscreen platform, so widget
// tests run headless, and a defect handler that throws, so fatal messages can be asserted.
// Each test program keeps its private cache folder (memo file, auto-save copies) in a
// temporary folder of its own: test programs run side by side must not share those files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/fatal.h"
#include "tests/support/desktopfaces.h"

namespace {

// A test that asks the application to quit (a program's exit sequence) leaves Qt's quit mark
// set, and every later event loop in the process (a modal dialog's among them) then returns at
// once. Tests run several to a process, so after each test the mark is cleared the one way Qt
// offers, a short application event loop (which also delivers what the test left posted).
class QuitMarkReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir cache;
    if (cache.isValid()) ::setenv("XDG_CACHE_HOME", cache.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    // A row of a test under a desktop's default face runs only under that face.
    if (const std::string wrong = DefaultFaceMismatch(); !wrong.empty()) {
        std::fprintf(stderr, "%s\n", wrong.c_str());
        return 1;
    }
    SetFatalHandler([](const std::string& message) { throw FatalDefectError(message); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuitMarkReset);
    return RUN_ALL_TESTS();
}
