/*
 * Runs one test again in a child process in which fontconfig prefers a chosen sans-serif face. The
 * parent writes a small configuration into a temporary folder, names it and the face in the
 * child's environment, and judges the child by its exit and its output. The child reads the same
 * face variable back and compares it with the family Qt really resolved, so a substituted font
 * shows up as a mismatch.
 */
#include "tests/support/desktopfaces.h"

#include <QByteArray>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include "tests/support/selfrun.h"

namespace {

// The face a process started by PassesUnderDefaultFace is to have as its default.
constexpr char kFaceVar[] = "PQ_TEST_DEFAULT_FACE";
// Only a process that hangs reaches it (a gallery case under the sanitizers takes minutes).
constexpr int kProcessLimitMs = 600000;

// A fontconfig file's text: the system's configuration, or the one in force, with `face` first
// for sans-serif.
QByteArray FontConfigPreferring(const QString& face) {
    // The new file takes the place of this one through the same variable, so it has to include it,
    // or its settings would be lost.
    const QString system = qEnvironmentVariable("FONTCONFIG_FILE", QStringLiteral("/etc/fonts/fonts.conf"));
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n"
               "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
               "<fontconfig>\n"
               "  <include>%1</include>\n"
               "  <match target=\"pattern\">\n"
               "    <test name=\"family\"><string>sans-serif</string></test>\n"
               "    <edit name=\"family\" mode=\"prepend_first\" binding=\"strong\">"
               "<string>%2</string></edit>\n"
               "  </match>\n"
               "</fontconfig>\n")
        .arg(system.toHtmlEscaped(), face.toHtmlEscaped())
        .toUtf8();
}

}  // namespace

bool PreferFaceIn(QProcessEnvironment& env, const QString& face, const QString& config_file) {
    QFile config(config_file);
    // The text may still sit in QFile's buffer here; the destructor flushes it on return, before a
    // caller can start the process that reads it.
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(FontConfigPreferring(face)) < 0)
        return false;
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config_file);
    env.insert(QString::fromLatin1(kFaceVar), face);
    return true;
}

std::string DesktopFaceName::operator()(const ::testing::TestParamInfo<const char*>& info) const {
    std::string name;
    // Googletest does not accept blanks in the name of a parameterized test.
    for (const char* c = info.param; *c; ++c)
        if (*c != ' ') name += *c;
    return name;
}

::testing::AssertionResult PassesUnderDefaultFace(const char* face, const std::string& test) {
    // The folder goes with this object, so it has to outlive the child that reads its
    // configuration there.
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!dir.isValid() || !PreferFaceIn(env, QString::fromUtf8(face), dir.filePath(QStringLiteral("fonts.conf"))))
        return ::testing::AssertionFailure() << "no fontconfig file for " << face;
    QProcess program;
    StartTestProgramAgain(program, env, {QStringLiteral("--gtest_filter=") + QString::fromStdString(test)});
    const bool finished = program.waitForFinished(kProcessLimitMs);
    if (!finished) {
        program.kill();
        // Waits for the killed child to be gone, so that the output it left can be read and
        // reported below.
        program.waitForFinished();
    }
    // Indented, so that its lines are not taken for this process's own.
    const std::string output = "  | " + program.readAll().replace("\n", "\n  | ").toStdString();
    if (!finished)
        return ::testing::AssertionFailure() << test << " under " << face << " did not end\n" << output;
    // A filter that matches no test also exits with 0, so the test's own OK line is required as
    // well.
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 ||
        output.find("[       OK ] " + test) == std::string::npos)
        return ::testing::AssertionFailure() << test << " under " << face << ":\n" << output;
    return ::testing::AssertionSuccess();
}

std::string DefaultFaceMismatch() {
    const QString face = qEnvironmentVariable(kFaceVar);
    const QString found = QFontInfo(QGuiApplication::font()).family();
    // Without the variable no face was asked for, so whatever font is found is right.
    if (face.isEmpty() || found == face) return {};
    return "The default sans-serif face is " + found.toStdString() + ", not " + face.toStdString() + " (is " +
           face.toStdString() + " installed?)";
}
