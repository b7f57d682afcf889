// The one main of every test program: a QApplication on the offscreen platform, so widget
// tests run headless, and a defect handler that throws, so fatal messages can be asserted.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/fatal.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    SetFatalHandler([](const std::string& message) { throw FatalDefectError(message); });
    return RUN_ALL_TESTS();
}
