// Start-up and exit of both flash-loader programs. The entry makes the two global objects in
// order (the settings object with the instance lock, then the text table), ends a second
// instance silently, hands the text table its compiled-in lines, checks its marker line and
// runs the one window. At exit the window goes first (it stops the sequence and closes the
// port), then the text table, then the settings object, which writes the port in the first
// instance and lets go of the lock.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "flashloader/loadertexts.h"

class clsEnviron;
class clsGTex;

// What tells the two loader programs apart at start-up.
struct LoaderProgram {
    LoaderVariant variant;
    const char* lock_name;          // name of the single-instance lock
    const char* program_name;       // used for the settings file when the program file's name is unknown
    const char* const* text_lines;  // the compiled-in text table (null: the variant's own)
};

const LoaderProgram& CurrentLoaderProgram();
const LoaderProgram& OlderLoaderProgram();

// The global objects, reached from the window and its dialogs while the program runs. Calling
// them when none is in place is a program defect.
clsEnviron& LoaderEnviron();
clsGTex& LoaderText();
bool HasLoaderGlobals();
// Puts objects in place (tests); null clears. The caller keeps ownership.
void SetLoaderGlobals(clsEnviron* environ, clsGTex* text);

// Plain error box of the loaders (platform/messagebox.h): error icon, OK button, owned by
// `owner` (else the active window), not topmost, text shown as it stands.
void ShowLoaderErrorBox(QWidget* owner, const std::string& caption, const std::string& text);

// Ends the program through its exit sequence (settings written, lock let go): leaves every
// event loop, so the entry returns. Exit commands use this, never std::exit.
void QuitLoader(int exit_code = 0);

using LoaderWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// The entry with a running application object: returns the program's exit code.
// `settings_path` empty means LoaderSettingsPath of the program file; `lock_folder` empty means
// the settings file's folder.
int RunLoaderEntry(const LoaderProgram& program, const LoaderWindowFactory& make_window,
                   const std::string& settings_path = {}, const std::string& lock_folder = {});

// main() of a loader program: makes the application object, then runs the entry.
int RunLoaderProgram(int& argc, char** argv, const LoaderProgram& program,
                     const LoaderWindowFactory& make_window);
