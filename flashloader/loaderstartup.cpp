#include "flashloader/loaderstartup.h"

#include <QApplication>
#include <exception>
#include <optional>

#include "common/fatal.h"
#include "flashloader/clsGTex.h"
#include "flashloader/loadersettings.h"
#include "platform/closesignals.h"
#include "platform/messagebox.h"
#include "platform/workarea.h"

namespace {

clsEnviron* g_environ = nullptr;
clsGTex* g_text = nullptr;

constexpr const char* kOvlFailure = "Fatal error !\nCannot open OVL file.\nInstall this application again !";

// Puts the globals in place for the life of the entry and takes them away again.
class GlobalsInPlace {
public:
    GlobalsInPlace(clsEnviron* environ, clsGTex* text) { SetLoaderGlobals(environ, text); }
    ~GlobalsInPlace() { SetLoaderGlobals(nullptr, nullptr); }
    GlobalsInPlace(const GlobalsInPlace&) = delete;
    GlobalsInPlace& operator=(const GlobalsInPlace&) = delete;
};

}  // namespace

const LoaderProgram& CurrentLoaderProgram() {
    static const LoaderProgram program{LoaderVariant::Current, "Tesk PQ-7720L APP Exclusive Mutex", "PQ7720L",
                                       nullptr};
    return program;
}

const LoaderProgram& OlderLoaderProgram() {
    static const LoaderProgram program{LoaderVariant::Older, "Tesk PQ-7720M APP Exclusive Mutex", "flash",
                                       nullptr};
    return program;
}

clsEnviron& LoaderEnviron() {
    if (g_environ == nullptr) FatalDefect("The loader settings object is not in place.");
    return *g_environ;
}

clsGTex& LoaderText() {
    if (g_text == nullptr) FatalDefect("The loader text table is not in place.");
    return *g_text;
}

bool HasLoaderGlobals() {
    return g_environ != nullptr && g_text != nullptr;
}

void SetLoaderGlobals(clsEnviron* environ, clsGTex* text) {
    g_environ = environ;
    g_text = text;
}

void ShowLoaderErrorBox(QWidget* owner, const std::string& caption, const std::string& text) {
    MessageBoxRequest request;
    request.owner = owner != nullptr ? owner : QApplication::activeWindow();
    request.text = text;
    request.caption = caption;
    request.flags = mb::kOk | mb::kIconError;
    request.work_area = request.owner != nullptr ? WorkAreaOfWindow(request.owner) : DesktopWorkArea();
    ShowMessageBox(request);
}

namespace {

// The exit asked for while the entry runs. QCoreApplication::exit does nothing while no event
// loop runs, so an exit asked for before the window's loop starts (a SIGTERM handled inside a
// box shown while the window is made, a fault in its making) ends the entry at that point
// instead of being lost.
std::optional<int> g_quit_code;

}  // namespace

void QuitLoader(int exit_code) {
    g_quit_code = exit_code;
    QCoreApplication::exit(exit_code);
}

int RunLoaderEntry(const LoaderProgram& program, const LoaderWindowFactory& make_window,
                   const std::string& settings_path, const std::string& lock_folder) {
    std::string program_file = ProgramFileName();
    if (program_file.empty()) program_file = program.program_name;
    const std::string path = settings_path.empty() ? LoaderSettingsPath(program_file) : settings_path;

    // Global objects, in this order; they are destroyed in reverse after the window.
    clsEnviron environ(program.lock_name, path, lock_folder);
    clsGTex text;
    GlobalsInPlace globals(&environ, &text);

    if (environ.IsFirstInstance() == 0) return 0;

    text.SetLines(program.text_lines != nullptr ? program.text_lines : LoaderTextLines(program.variant));
    if (text.GetText("Sys_Ovl", 0) != "OVL") {
        ShowLoaderErrorBox(nullptr, program_file, kOvlFailure);
        return 1;
    }

    g_quit_code.reset();
    int code = 0;
    try {
        std::unique_ptr<QWidget> window = make_window();
        if (window) {
            window->show();
            code = g_quit_code ? *g_quit_code : QApplication::exec();
        }
    } catch (const FatalDefectError&) {
        throw;
    } catch (const std::exception& e) {
        ShowLoaderErrorBox(nullptr, program_file, e.what());
        code = 1;
    }
    return code;
}

int RunLoaderProgram(int& argc, char** argv, const LoaderProgram& program,
                     const LoaderWindowFactory& make_window) {
    QApplication app(argc, argv);
    // The loaders' defect box is owned by their window, not topmost.
    SetFatalBoxTopmost(false);
    // A logout, a kill or Ctrl+C in its terminal (SIGHUP, SIGTERM, SIGINT) ends the loader by
    // its exit sequence, as a session end closes a Windows program, so the port setting is
    // still written.
    InstallCloseSignals([] { QuitLoader(0); });
    const int code = RunLoaderEntry(program, make_window);
    RemoveCloseSignals();
    return code;
}
