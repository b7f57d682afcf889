#include "mainwin/startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "common/textutil.h"
#include "mainwin/TForm1.h"
#include "mainwin/indMain.h"
#include "platform/messagebox.h"
#include "platform/workarea.h"
#include "tools/autosavelist.h"
#include "tools/memostore.h"
#include "tools/modeloptiondialog.h"

namespace {

// Set by EndProgramBySignal while RunProgram runs.
bool g_end_by_signal = false;

// After a termination signal nobody may be there to answer a box: each box on the way out (a
// settings file that cannot be written, notes that cannot be stored) writes its text to standard
// error instead and answers as its close box would.
class StandardErrorBoxes : public MessageBoxBackend {
public:
    int Show(const MessageBoxRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        std::fflush(stderr);
        return MessageBoxCloseAnswer(request.flags);
    }
};
StandardErrorBoxes g_signal_boxes;
// The backend in force before the signal, put back when RunProgram ends.
MessageBoxBackend* g_boxes_before_signal = nullptr;
bool g_signal_boxes_in_force = false;

}  // namespace

void EndProgramBySignal() {
    g_end_by_signal = true;
    if (!g_signal_boxes_in_force) {
        g_boxes_before_signal = SetMessageBoxBackend(&g_signal_boxes);
        g_signal_boxes_in_force = true;
    }
    // The boxes and dialogs, innermost first, answer as their close box does; one that refuses
    // to close is hidden, which ends its loop all the same.
    for (int i = 0; i < 64; ++i) {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        modal->close();
        if (modal != nullptr && modal->isVisible()) modal->hide();
    }
    // Every running loop ends, and a loop started after this (a box the unwinding code shows)
    // returns at once.
    QCoreApplication::exit(0);
}

PqApplication::PqApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PqApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const FatalDefectError&) {
        throw;
    } catch (const std::exception& e) {
        MessageBoxRequest request;
        request.owner = activeWindow();
        request.text = e.what();
        request.caption = ProgramFileName();
        request.flags = mb::kOk | mb::kIconError;
        request.work_area = request.owner ? WorkAreaOfWindow(request.owner) : DesktopWorkArea();
        ShowMessageBox(request);
        return false;
    }
}

ProgramGlobals::ProgramGlobals(const StartupOptions& options) {
    try {
        environ_ = options.places ? std::make_unique<indEnviron>(kAppMutexName, kAppSettingsKey, kAppSettingsKey,
                                                                 *options.places)
                                  : std::make_unique<indEnviron>(kAppMutexName, kAppSettingsKey, kAppSettingsKey);
        previous_environ_ = SetEnviron(environ_.get());
        texts_ = std::make_unique<cmcGTex>();
        previous_texts_ = SetTheGTex(texts_.get());
        lang_ = std::make_unique<cmcGLang>(options.program_folder.empty() ? cmcGLang::ProgramFolder()
                                                                           : options.program_folder);
        previous_lang_ = SetTheGLang(lang_.get());
        hub_ = std::make_unique<cmcEvMan>();
        previous_hub_ = SetTheEvMan(hub_.get());
        main_ = options.make_main ? options.make_main(options.program_folder)
                                  : std::make_unique<indMain>(options.program_folder);
        auto_save_list_ = std::make_unique<datAutoSaveList>();
        SetTheAutoSaveList(auto_save_list_.get());
    } catch (...) {
        // A start that fails part way (a defect handler that throws) leaves no global behind.
        Release();
        throw;
    }
}

ProgramGlobals::~ProgramGlobals() {
    auto_save_list_.reset();
    main_.reset();
    // Notes held in the memo file's place are written, or the notes they replaced go: the
    // next run never shows them. Nothing is said.
    SettleMemosAtExit();
    // The settings are saved while the texts are still there to say that it failed.
    if (!environ_->SaveAtExit())
        ShowAppMessage(FormatTextArgs(LookupTextBlock("GI_Mess_Settings_NotSaved"), {environ_->SettingsFilePath()}),
                       LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconWarning | mb::kTopmost);
    Release();
}

void ProgramGlobals::Release() {
    auto_save_list_.reset();
    main_.reset();
    if (hub_) SetTheEvMan(previous_hub_);
    hub_.reset();
    if (lang_) SetTheGLang(previous_lang_);
    lang_.reset();
    if (texts_) SetTheGTex(previous_texts_);
    texts_.reset();
    if (environ_) SetEnviron(previous_environ_);
    environ_.reset();
}

int RunProgram(const StartupOptions& options) {
    // The main form outlives the globals: it is destroyed last.
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> options_dialog;
    g_end_by_signal = false;
    auto globals = std::make_unique<ProgramGlobals>(options);

    int status = 0;
    if (globals->Settings().IsFirstInstance()) {
        try {
            form = std::make_unique<TForm1>(globals->Main());
        } catch (const InitialFileError&) {
            status = 1;
        } catch (const ProgramEndRequest& end) {
            status = end.status;
        }
        if (form) {
            options_dialog = std::make_unique<TForm2>(form.get());
            form->show();
            if (globals->Settings().SettingsWereReset()) {
                // Says what becomes of the old file: kept aside, or left as it is.
                const std::string& path = globals->Settings().SettingsFilePath();
                const std::string& kept = globals->Settings().SettingsKeptAs();
                const std::string text =
                    kept.empty() ? FormatTextArgs(LookupTextBlock("GI_Mess_Settings_ResetUnreadable"), {path})
                                 : FormatTextArgs(LookupTextBlock("GI_Mess_Settings_Reset"), {path, kept});
                ShowAppMessage(text, LookupText("GI_Sys_AppTitle", 0), mb::kOk | mb::kIconWarning | mb::kTopmost);
            }
            options_dialog->ShowAtFirstStart();
            // An end asked for inside the first-start dialog (or a box before it) must not
            // start the main loop: nothing would end it.
            if (!g_end_by_signal) status = options.run ? options.run(*form) : QApplication::exec();
            if (g_end_by_signal) {
                globals->Main().EndWithoutQuestion();
                form->close();
                // The windows closed with the main form go; a list window still open (the
                // key-load window stays open as the cell editors close) closes as at its owner's
                // destruction, its place stored before the settings are written.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                TheEvMan().Send(ev::WindowClosed, 0, reinterpret_cast<intptr_t>(static_cast<QWidget*>(form.get())));
            }
        }
    }
    if (g_end_by_signal) status = 0;
    g_end_by_signal = false;
    // Windows closed as the program ended (a tool window closes with the main window) are
    // deleted while the parts they reach for as they go are still there: no loop runs after an
    // end by a signal to take their deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    options_dialog.reset();
    globals.reset();
    if (g_signal_boxes_in_force) {
        SetMessageBoxBackend(g_boxes_before_signal);
        g_signal_boxes_in_force = false;
    }
    return status;
}
