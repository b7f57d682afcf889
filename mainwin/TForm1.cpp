#include "mainwin/TForm1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QTreeWidget>

#include "cells/cellobj.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/cmcTask.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/qtfontcolor.h"
#include "mainwin/indMain.h"
#include "mainwin/iuiTree.h"
#include "mainwin/panelayout.h"
#include "platform/alttyping.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"

static void InitMainwinResources() { Q_INIT_RESOURCE(mainwin_icons); }

namespace {

// Picture names in the order of the image numbers the text table uses.
constexpr const char* kTreeIcons[TForm1::kTreePictures] = {
    "Tree_Rig",         "Tree_Folder01",   "Tree_Note01",   "Tree_Note02",     "Tree_Bank0",     "Tree_Bank1",
    "Tree_Bank2",       "Tree_Bank3",      "Tree_Bank4",    "Tree_Bank5",      "Tree_Bank6",     "Tree_Bank7",
    "Tree_WarnW_RB",    "Tree_WarnE_RB",   "ADJTree_Rig",   "Tree_Note03",     "Tree_Channel",   "Tree_Call",
    "Tree_Trunking",    "Tree_Function",   "Tree_GPS",      "Tree_VoiceRec",   "Tree_Audio",     "Tree_microSD",
    "Tree_Bluetooth",   "Tree_Clock",      "Tree_Vibration", "Tree_AccSensor", "Tree_Utility",   "Tree_Information",
    "Tree_Folder",      "Tree_Setting",    "Tree_Scan",     "Tree_Mail",       "Tree_Screen",    "Tree_CallMail",
    "Tree_Rig_Mob",
};
constexpr const char* kBarIcons[TForm1::kToolBarPictures] = {
    "Bar_File_New",   "Bar_File_Open",  "Bar_File_Save",     "Bar_Com1",          "Bar_Com2",      "Bar_Com3",
    "Bar_Com4",       "Bar_Clone_Read", "Bar_Clone_Write",   "Bar_Clone_Info",    "Bar_Pcg_Pen",   "Bar_Pcg_Fill",
    "Bar_Pcg_Slider", "Bar_Page_Top",   "Bar_Page_Previous", "Bar_Page_Next",     "Bar_Page_Last", "Bar_Page_Zoom",
    "Bar_IO_Check",   "ADJTree_Rig",    "Bar_Flash_Write",
};

void LoadPictures(TCustomImageList& list, const char* const* names, int count) {
    InitMainwinResources();
    for (int i = 0; i < count; ++i) {
        QImage picture(QStringLiteral(":/mainwin/icons/") + QString::fromLatin1(names[i]) + QStringLiteral(".png"));
        if (picture.isNull()) {
            picture = QImage(16, 16, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
        }
        list.Add(picture);
    }
}

}  // namespace

void TForm1::LoadTreePictures(TCustomImageList& list) { LoadPictures(list, kTreeIcons, kTreePictures); }
void TForm1::LoadToolBarPictures(TCustomImageList& list) { LoadPictures(list, kBarIcons, kToolBarPictures); }
std::span<const char* const> TForm1::TreePictureNames() { return kTreeIcons; }

TForm1::TForm1(indMain& main) : main_(main) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QString caption = QString::fromStdString(LookupText("GI_Sys_AppTitle", 0));
    setWindowTitle(caption);
    QApplication::setApplicationDisplayName(QString());

    cmcCellObj basic;
    ParseCellDefinition(basic, LookupText("GI_Form_Main_BasicCell", 0), nullptr, nullptr);
    if (basic.Font) setFont(ToQFont(*basic.Font));

    // No text box of the program types a character for Alt with a key.
    StopAltTypingInTextBoxes();

    indEnviron* env = Environ();
    setMinimumSize(kMinWidth, kMinHeight);
    WinRect bounds = WinRect::FromSize(env->MainLeft, env->MainTop, env->MainWidth, env->MainHeight);
    if (env->MainWidth <= 0 || env->MainHeight <= 0) bounds = indEnviron::DefaultMainBounds(DesktopWorkArea());
    // The frame where it was left. Remembered bounds larger than the monitors hold shrink to
    // them, so the corners of the frame, title bar included, fit on; again once the window
    // manager has framed the window.
    RestoreFramePlacement(this,
                          WinRect::FromSize(bounds.left, bounds.top, std::max(bounds.Width(), kMinWidth),
                                            std::max(bounds.Height(), kMinHeight)));
    // Its place in its normal state, as the window system reports it, is what it stores.
    WatchNormalFramePlace(this);

    LoadTreePictures(tree_images_);
    LoadToolBarPictures(bar_images_);
    // The program's pictures, before the window: the first sheet may show the page tree.
    main_.LoadResourcePictures();

    // The idle task of the form never fires; the idle step runs when the event loop waits.
    idle_task_ = new cmcTask();
    idle_task_->SetInterval(-1);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { IdleStep(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            main_.OnAppActivate();
        else
            main_.OnAppDeactivate();
    });

    // The form's dock sites draw and handle their docked forms with our dock tree.
    SetDefaultDockTreeClass([](QWidget* site) { return new TMyDockTree(site); });
    setCentralWidget(new QWidget(this));
    try {
        main_.BuildUi(this, &tree_images_, &bar_images_);
    } catch (...) {
        // A start-up that ends here (a damaged initial file) runs no destructor.
        cmcTask::Release(idle_task_);
        idle_task_ = nullptr;
        throw;
    }
    env->View.MainForm = this;
}

TForm1::~TForm1() {
    if (Environ() && Environ()->View.MainForm == this) Environ()->View.MainForm = nullptr;
    cmcTask::Release(idle_task_);
}

void TForm1::IdleStep() {
    // The controller goes before the form at exit: only a living one arranges its panes.
    if (indMain* controller = TheMain()) controller->SelectPaneLayout();
    if (Environ() && Environ()->View.HelpIdlePending) TheEvMan().Send(ev::ApplyHelpZoom);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (indMain* controller = TheMain()) controller->RealignSidePanes();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (Environ()) Environ()->View.CloseCommand = 1;
    TheEvMan().SendText(ev::StoreMemo, "");
    if (!main_.OnFormCloseQuery()) {
        if (Environ()) Environ()->View.CloseCommand = 0;
        event->ignore();
        return;
    }
    main_.OnFormClose();
    event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    main_.OnFormShow();
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMaximized) && Environ() &&
        Environ()->View.MchWindowShown)
        TheEvMan().SendText(ev::RestoreMchZOrder, "");
    QMainWindow::changeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && main_.Tree && watched == main_.Tree->View())
        main_.OnTreeKey(static_cast<QKeyEvent*>(event)->key());
    return QMainWindow::eventFilter(watched, event);
}
