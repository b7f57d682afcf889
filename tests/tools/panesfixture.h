// What the memo-pane and help-pane tests share: the tools' fixture with an event recorder, a
// recording tool host, and stand-in panels for the main window's panes: a sheet pane and a
// bottom pane holding the help area (left) and the memo area (client), as the main window
// arranges them.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <filesystem>

#include "platform/panel.h"
#include "tests/support/cellbench.h"
#include "tests/support/faketoolhost.h"
#include "tests/tools/toolsfixture.h"

// A language list of two languages whose help overlays name the shipped help folder (English)
// and a small folder of their own (second), both relative to the program folder, as the
// shipped overlay names its folder. Put in place for the object's lifetime.
class HelpLanguages {
public:
    explicit HelpLanguages(const std::string& base) : lang_(base + "/") {
        const QDir program(QString::fromStdString(cmcGLang::ProgramFolder()));
        const std::string shipped = program.relativeFilePath(QString::fromStdString(BinDir() + "/help/en")).toStdString();
        const std::string second = program.relativeFilePath(QString::fromStdString(base + "/de")).toStdString();
        std::filesystem::create_directories(base + "/de");
        Write(base + "/de/index.htm", "<html><body>Inhalt</body></html>");
        Write(base + "/de/memo.htm", "<html><body>Notizen</body></html>");
        Write(base + "/L.OVL", "#GI_Sys_Language\nEnglish\tE.OVL\nDeutsch\tD.OVL\n#End_Of_Ovl\n");
        Write(base + "/E.OVL", "#GI_LnaguageResource\n#\n#GI_Sys_MyHelpOvl\nEH.OVL\n#End_Of_Ovl\n");
        Write(base + "/D.OVL", "#GI_LnaguageResource\n#\n#GI_Sys_MyHelpOvl\nDH.OVL\n#End_Of_Ovl\n");
        Write(base + "/EH.OVL", "#GI_Sys_MyHelpFile\n" + shipped + "\n#End_Of_Ovl\n");
        Write(base + "/DH.OVL", "#GI_Sys_MyHelpFile\n" + second + "\n#End_Of_Ovl\n");
        lang_.OpenLanguageList(base + "/L.OVL");
        lang_.SelectLanguage(0);
        previous_ = SetTheGLang(&lang_);
    }
    ~HelpLanguages() { SetTheGLang(previous_); }
    HelpLanguages(const HelpLanguages&) = delete;
    HelpLanguages& operator=(const HelpLanguages&) = delete;

    void Select(int i) { lang_.SelectLanguage(i); }

private:
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    cmcGLang lang_;
    cmcGLang* previous_ = nullptr;
};

class PanesTest : public ToolsTest {
protected:
    PanesTest() : languages(Base() + "/languages") {
        window.resize(900, 600);
        sheet_pane = new TPanel(&window);
        SetControlAlign(sheet_pane, TAlign::Client);
        bottom_pane = new TPanel(&window);
        bottom_pane->resize(900, 220);
        SetControlAlign(bottom_pane, TAlign::Bottom);
        help_area = new TPanel(bottom_pane);
        help_area->resize(520, 220);
        SetControlAlign(help_area, TAlign::Left);
        memo_splitter = new QWidget(bottom_pane);
        memo_splitter->resize(3, 220);
        SetControlAlign(memo_splitter, TAlign::Left);
        memo_area = new TPanel(bottom_pane);
        SetControlAlign(memo_area, TAlign::Client);
        KeepChildrenAligned(&window);
        AlignChildren(&window);
        sheet_pane->setFocusPolicy(Qt::StrongFocus);
        indViewState& view = env->View;
        view.MainForm = &window;
        view.SheetPane = sheet_pane;
        view.BottomPane = bottom_pane;
        view.HelpArea = help_area;
        view.MemoArea = memo_area;
        view.MemoSplitter = memo_splitter;
    }

    // Runs the deferred deletions (a closed pane releases itself with deleteLater).
    static void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    HelpLanguages languages;
    RecordingEventHub events;
    FakeToolHost tool_host;
    QWidget window;
    TPanel* sheet_pane = nullptr;
    TPanel* bottom_pane = nullptr;
    TPanel* help_area = nullptr;
    QWidget* memo_splitter = nullptr;
    TPanel* memo_area = nullptr;
};
