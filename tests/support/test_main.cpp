// The one main of every test program: a QApplication on the offscreen platform, so widget
// tests run headless, and a defect handler that throws, so fatal messages can be asserted.
// Each test program keeps its private cache folder (memo file, auto-save copies) in a
// temporary folder of its own: test programs run side by side must not share those files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "common/fatal.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir cache;
    if (cache.isValid()) ::setenv("XDG_CACHE_HOME", cache.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    SetFatalHandler([](const std::string& message) { throw FatalDefectError(message); });
    return RUN_ALL_TESTS();
}
