// Rows of a test under each sans-serif face that a common desktop gives as its default face:
// the test runs again in a process of its own whose fontconfig prefers that face (fontconfig
// reads its configuration once in a process), as the real-X tests run again on a display.
#pragma once

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <string>

// DejaVu Sans (the first choice of fontconfig's own configuration, which Qt's packages bring),
// Liberation Sans, Noto Sans (KDE Plasma's) and Cantarell (GNOME's interface face);
// scripts/common.sh installs them.
inline constexpr const char* kDesktopFaces[] = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Cantarell"};

// A row's name: the face without its blanks ("NotoSans").
struct DesktopFaceName {
    std::string operator()(const ::testing::TestParamInfo<const char*>& info) const;
};

// Runs the test `test` ("Suite.Name") of this program again in a process whose fontconfig
// prefers `face` for sans-serif. Passes when the test passed there with `face` as the
// application's font; a face that is not installed fails, where a substitute would stand in.
::testing::AssertionResult PassesUnderDefaultFace(const char* face, const std::string& test);

// Makes `env` the environment of a process whose fontconfig prefers `face` for sans-serif,
// with the configuration written to `config_file`; such a test process checks as it starts
// that the face is in force (DefaultFaceMismatch). False when the file cannot be written.
bool PreferFaceIn(QProcessEnvironment& env, const QString& face, const QString& config_file);

// In a process that PassesUnderDefaultFace or PreferFaceIn started: why the application's font is not the face
// it was started for. Empty when it is, and in any other process.
std::string DefaultFaceMismatch();
