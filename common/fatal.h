// The one exit for defects of the program itself (a key missing from our own text table,
// an index past the end of a buffer the program filled). Input from files or radios must
// never reach it: callers check such input and report it as an ordinary error.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// Shows `message` (a message box captioned with the program file's name when a GUI exists,
// standard error otherwise) and ends the program at once, without running destructors, so
// nothing half-done is saved.
[[noreturn]] void FatalDefect(const std::string& message);

// The handler FatalDefect runs. It must not return; if it does, the program still ends.
using FatalHandler = std::function<void(const std::string& message)>;

// Installs a handler (tests install one that throws FatalDefectError); an empty handler
// restores the default. Returns the previous handler.
FatalHandler SetFatalHandler(FatalHandler handler);

// The flash loaders show the box owned by their window, without the topmost flag.
void SetFatalBoxTopmost(bool topmost);

// The box of the default handler: captioned with the program file's name, error icon, owned
// by and placed on the monitor of the main form (before it exists, the desktop's work area);
// a program without a main form (a flash loader) uses its active window.
void ShowDefectBox(const std::string& message);

// What the test handler throws.
class FatalDefectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program file's name without its folder; empty when unknown.
std::string ProgramFileName();
