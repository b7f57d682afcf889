// Start-up and exit of the programming software. The entry builds the six global objects in
// order (settings store with the instance lock, text table, language manager, event hub, main
// controller, auto-save list), ends a second instance silently, creates the main form (which
// builds the window), the model-option dialog with its first-start show, and runs the loop.
// At exit the globals go in reverse order, the main form last.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/indEnviron.h"

class TForm1;

// The application object: an exception that reaches the event loop is shown, as the class
// library's application does, and the program goes on. Defects still end the program.
class PqApplication : public QApplication {
public:
    PqApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class cmcGTex;
class cmcGLang;
class cmcEvMan;
class datAutoSaveList;
class indMain;

struct StartupOptions {
    // Where the settings and the instance lock live; none: the user's.
    std::optional<indEnviron::Places> places;
    // The folder of the data files; empty: the program file's folder.
    std::string program_folder;
    // Runs the shown main form; by default the event loop. Its result is the exit status.
    std::function<int(TForm1& form)> run;
    // Makes the main controller; by default an indMain on the program folder.
    std::function<std::unique_ptr<indMain>(const std::string& program_folder)> make_main;
};

// The six global objects of the program, built in order and put in place, taken away and
// destroyed in reverse order.
class ProgramGlobals {
public:
    explicit ProgramGlobals(const StartupOptions& options);
    ~ProgramGlobals();
    ProgramGlobals(const ProgramGlobals&) = delete;
    ProgramGlobals& operator=(const ProgramGlobals&) = delete;

    indEnviron& Settings() { return *environ_; }
    indMain& Main() { return *main_; }

private:
    // Takes the globals away and destroys them in reverse order (those that were made).
    void Release();

    std::unique_ptr<indEnviron> environ_;
    indEnviron* previous_environ_ = nullptr;
    std::unique_ptr<cmcGTex> texts_;
    cmcGTex* previous_texts_ = nullptr;
    std::unique_ptr<cmcGLang> lang_;
    cmcGLang* previous_lang_ = nullptr;
    std::unique_ptr<cmcEvMan> hub_;
    cmcEvMan* previous_hub_ = nullptr;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<datAutoSaveList> auto_save_list_;
};

// The entry with a running application object; returns the program's exit status (1 when an
// initial clone file cannot be read).
int RunProgram(const StartupOptions& options);

// Ends the program as a logout or a kill asks (the close-signal callback, on the GUI thread):
// every box or dialog that is open closes as its close box would, every event loop ends and
// no new one waits, and RunProgram then closes the main form without a question (the settings
// are written as at a normal close) and returns 0. The same in every state: with the
// first-start dialog, any box or none open. No box shows after it: what a box would say on the
// way out (such as settings that could not be saved) goes to standard error.
void EndProgramBySignal();
