/*
 * Runs the main window: it holds the documents, builds the panes, menu, tool bar, tree and status
 * bar, and shows one sheet at a time. The constructor registers the object as host of the lower
 * layers, and BuildUi then loads the initial images before it creates controls. A tree selection
 * runs the selected cell's command after a short delay, while ShowSheet replaces the current sheet
 * and CloseSheet remembers its position. Replaced sheets and trees are freed from the event loop.
 * A periodic task reopens a sheet when none is shown and runs delayed warning checks.
 */
#include "mainwin/cuiMain.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "cells/calllistcover.h"
#include "cells/channelcells.h"
#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/fcache.h"
#include "cells/segchar.h"
#include "common/appmessage.h"
#include "cells/editsupport.h"
#include "common/cmcEvMan.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/cmcTask.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "common/indEnviron.h"
#include "common/pq_constants.h"
#include "common/qtfontcolor.h"
#include "common/textutil.h"
#include "image/imageops.h"
#include "image/indCloneMan.h"
#include "image/kpdfile.h"
#include "image/listops.h"
#include "image/pack.h"
#include "mainwin/iuiTree.h"
#include "platform/dock.h"
#include "platform/messagebox.h"
#include "platform/panel.h"
#include "platform/splitter.h"
#include "platform/statusbar.h"
#include "platform/windowplace.h"
#include "platform/workarea.h"
#include "tools/autosavecells.h"
#include "tools/calllistexchange.h"
#include "tools/customdisplayexchange.h"
#include "tools/cuiHtmlHelp.h"
#include "tools/cuiDebugWin.h"
#include "tools/cuiLanguage.h"
#include "sheets/cellitems.h"
#include "sheets/cuiMenu.h"
#include "sheets/cuiSheet.h"
#include "sheets/cuiToolBar.h"
#include "sheets/iuiSh_Mch.h"
#include "sheets/sheetdesc.h"
#include "sheets/sheetfactory.h"
#include "sheets/sheetuiport.h"

namespace {

// Bit 0x40 of this byte selects which of the two tone tables belongs to the call list.
constexpr int kToneOptionByte = 106779;
constexpr int kCallListPlace = 72260;
// The tone field fills the end of the record: 40 + 12 = 52.
constexpr int kCallListRecord = 52;
constexpr int kToneFieldOffset = 40;
constexpr int kToneFieldSize = 12;
// 500 entries of 12 bytes take 6000 bytes, so this table ends exactly where kToneTableOther
// begins.
constexpr int kToneTable2Tone = 137836;
constexpr int kToneTableOther = 143836;
constexpr int kCallListEntries = 500;
// This is the last address, not a size: a full copy takes 65408 bytes.
constexpr int kRadioSpaceEnd = 65407;

// Frees an object once control is back in the event loop.
class Disposal : public QObject {
public:
    explicit Disposal(std::function<void()> free) : free_(std::move(free)) {}
    // The destructor does the freeing, so the object goes away exactly once, whether the event
    // loop runs deleteLater or the shutdown code deletes the disposal early.
    ~Disposal() override {
        if (free_) free_();
    }

private:
    std::function<void()> free_;
};

// The void pointer must have been registered as a cuiMain pointer, as the constructor does with
// `this`; the cast back relies on it.
void TaskThunk(void* self, cmcTask*) { static_cast<cuiMain*>(self)->OnTaskTick(); }

void EventThunk(void* self, const cmcEvRec& event) { static_cast<cuiMain*>(self)->OnEvent(event); }

// The keys of the sheets that want neither the help pane nor the memo pane.
constexpr const char* kPaneLessKeys[] = {
    "GI_Sheet_TopPage",
    "GI_Sheet_Memory_CH_Top",
    "GI_Sheet_TreeTop",
    "GI_Sheet_TopPage_ADJ",
    "GI_Sheet_Trunk_Top",
    "GI_Sheet_Trunk_ChId_Top",
    "GI_Sheet_Trunk_AA_Top",
    "GI_Sheet_Trunk_SHunt_Top",
    "GI_Sheet_Trunk_Phone_Top",
    "GI_Sheet_Mode3_TrunkTop",
    "GI_Sheet_Mode3_SystemExpert_Top",
    "GI_Sheet_Maker",
    "GI_Sheet_Menu_Top",
};

}  // namespace

// Compares whole keys, so the caller passes the key split off by SplitSheetSpec and not a full
// sheet reference with its tag.
bool IsPaneLessSheetKey(std::string_view key) {
    for (const char* k : kPaneLessKeys)
        if (key == k) return true;
    return false;
}

cuiMain::cuiMain(const std::string& program_code, int image_size, const std::string& program_folder)
    : ImageSize(image_size), program_code_(program_code) {
    // The folder always gets its trailing slash here, because the file names below are simply
    // appended to it.
    program_folder_ = program_folder.empty() ? cmcGLang::ProgramFolder() : program_folder;
    if (!program_folder_.empty() && program_folder_.back() != '/') program_folder_ += '/';

    // The text table and the language list; the language stored is kept when the list has it.
    // Every text-table file is checked before its first lookup: one that is missing or cut
    // short ends start-up with a message naming the file, not a key.
    RequireWholeTextTableFile(program_folder_ + program_code_ + "A.OVL");
    // Registered before the language is selected, so that files opened through the language object
    // pass the same check.
    TheGLang().SetFileCheck(RequireWholeTextTableFile);
    TheGTex().OpenFile(program_folder_ + program_code_ + "A.OVL");
    TheGLang().OpenLanguageList(program_folder_ + program_code_ + "L.OVL");
    const int count = TheGLang().LanguageCount();
    // Without an environment, the first language is taken.
    const int language = Environ() ? Environ()->LanguageIndexFor(count) : 0;
    TheGLang().SelectLanguage(language);

    // The previous global cache is kept, so that the destructor can put it back before this one is
    // freed.
    option_cache_ = std::make_unique<cmcFCache>();
    previous_cache_ = SetTheFCache(option_cache_.get());
    segchar_ = std::make_unique<Segchar>(TheGTex());

    // The folder of the file dialogs: the stored one, else the documents folder, else here.
    if (Environ() && !Environ()->CurrentDirectory.empty()) {
        last_folder_ = Environ()->CurrentDirectory;
    } else {
        last_folder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        if (last_folder_.empty()) last_folder_ = QDir::currentPath().toStdString();
    }

    // The clone manager must exist before BindCloneHooks, which calls it straight away.
    clone_man_ = std::make_unique<indCloneMan>();
    BindCloneHooks();
    HtmlHelp = std::make_unique<cuiHtmlHelp>();
    // Trunk access is open from the start if there is no environment or its password is empty.
    TrunkAccess = (Environ() == nullptr || Environ()->TrunkPassword.IsEmpty()) ? 1 : 0;

    Document.SetSize(ImageSize);
    Second.SetSize(ImageSize);
    // Default takes its size from the freshly sized Document; LoadInitialImages fills it later.
    Default.Assign(Document);
    Extended.SetSize(kExtendedSize);
    Modified = 0;
    Pristine = 1;

    ControllerTask = new cmcTask();
    ControllerTask->SetHandler(&TaskThunk, this);
    // With -1 the task rests while there is no window. BuildUi sets 50 as its last step, and
    // OnFormClose goes back to -1.
    ControllerTask->SetInterval(-1);
    TheEvMan().AddListener(&EventThunk, this);

    // The hosts the lower layers call upwards through.
    previous_document_host_ = SetDocumentHost(this);
    previous_cell_host_ = SetCellHost(this);
    previous_sheet_host_ = SetSheetHost(this);
    previous_tool_host_ = SetToolHost(this);
    previous_row_host_ = SetRowCommandHost(&CellsRowCommandHost());
    previous_port_ = RegisterSheetCellUiPort();
    RegisterMchSheetMaker();

    // Named with its class, because an override in a derived class cannot be reached during
    // construction anyway.
    cuiMain::InitModelInfo();
}

// The task and the event listener go first, so no tick or event reaches a half-destroyed object.
// The hosts are restored last, in the reverse order of their registration.
cuiMain::~cuiMain() {
    if (Environ()) Environ()->View.MchWindowForm = nullptr;
    cmcTask::Release(ControllerTask);
    ControllerTask = nullptr;
    TheEvMan().RemoveListener(&EventThunk, this);
    SheetPositions.clear();
    clone_man_.reset();
    if (HtmlHelp) HtmlHelp->CloseAll();
    HtmlHelp.reset();
    Tree.reset();
    CurrentSheet.reset();
    // Objects still waiting for the event loop are freed now. A QPointer whose object is already
    // gone is null, and deleting null does nothing.
    for (QPointer<QObject>& d : disposals_) delete d.data();
    disposals_.clear();
    ToolBar.reset();
    Menu.reset();
    WarningTick.reset();
    SetCellUiPort(previous_port_);
    SetRowCommandHost(previous_row_host_);
    SetToolHost(previous_tool_host_);
    SetSheetHost(previous_sheet_host_);
    SetCellHost(previous_cell_host_);
    SetDocumentHost(previous_document_host_);
    // Must happen before the members are destroyed, or the global cache pointer would refer to the
    // freed option_cache_.
    SetTheFCache(previous_cache_);
}

cmcGTex& cuiMain::Texts() { return TheGTex(); }

void cuiMain::InitModelInfo() {
    // Zero in AltModelCode means that there is no second model code; MatchModel tests for it.
    ModelCode = 0;
    SubCode = 0;
    AltModelCode = 0;
    EndAddress = 0;
    BlockSize = 16;
}

// ---- DocumentHost ----

int cuiMain::ModelType() const { return Environ() ? Environ()->ModelType : 0; }
int cuiMain::ViewType() const { return Environ() ? Environ()->ViewType : 0; }
uint32_t cuiMain::ModelOptionWord() const {
    return Environ() ? static_cast<uint32_t>(Environ()->ModelOptionFlags) : 0u;
}
// A missing environment counts as yes, which makes indMain compare the own IDs before a write.
bool cuiMain::OwnIdOverwrite() const { return Environ() == nullptr || Environ()->OwnIdOverwrite != 0; }

// Reads the last seven digits of the printed ESN as a decimal number: an ESN ending in "0001234"
// gives 1234. Without a readable ESN the result is 0.
uint32_t cuiMain::RadioSerial() const {
    const std::string esn = FormatRadioEsn();
    if (esn.size() < 7) return 0;
    uint32_t serial = 0;
    for (char c : esn.substr(esn.size() - 7)) serial = serial * 10 + static_cast<uint32_t>(c - '0');
    return serial & 0xFFFFFFu;
}

MainWindowRefs cuiMain::RegisteredWindows() const {
    MainWindowRefs refs;
    refs.MainForm = MainForm;
    if (Environ()) refs.PaneHost = Environ()->View.PaneHostForm;
    return refs;
}

// Takes twelve hexadecimal characters from offset 37 of the reply in groups of 4, 2 and 6 and
// prints each in decimal. "0123", "0A" and "0004D2" become 0291, 10 and 0001234, joined to
// "0291100001234".
std::string cuiMain::FormatRadioEsn() const {
    const uint8_t* d = ModelInfoReply.data() + 37;
    // One character that is not hexadecimal makes the whole ESN empty; RadioSerial relies on that
    // to return 0.
    for (int i = 0; i < 12; ++i)
        if (!std::isxdigit(d[i])) return {};
    auto hex = [&](int from, int n) {
        long v = 0;
        for (int i = from; i < from + n; ++i) {
            const char c = static_cast<char>(std::toupper(d[i]));
            // Digits sort below letters in ASCII, so after toupper one comparison tells the two
            // kinds apart.
            v = v * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
        }
        return v;
    };
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%07ld", static_cast<int>(hex(0, 4)), static_cast<int>(hex(4, 2)),
                  hex(6, 6));
    return buf;
}

// Reads four hexadecimal characters at offsets 59 to 62, so "1a2b" gives "$1A2B". One invalid
// character gives the placeholder "$----".
std::string cuiMain::FormatRadioCpuSum() const {
    const uint8_t* d = ModelInfoReply.data() + 59;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        if (!std::isxdigit(d[i])) return "$----";
        const char c = static_cast<char>(std::toupper(d[i]));
        v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%04X", v);
    return buf;
}

// ---- Image services ----

int cuiMain::CheckCloneHeader(const cmcEeprom& image, bool full) const {
    // The result is 0 for an accepted image and 1 for a refused one, so callers test for non-zero
    // as failure.
    const uint8_t* b = image.Bytes();
    const int size = image.Size();
    // This minimum size covers every fixed offset read below, so the later reads need no range
    // test of their own.
    if (b == nullptr || size < 2304) return 1;
    auto word = [&](int at) { return (b[at] << 8) | b[at + 1]; };
    if (word(128) != kModelCode) return 1;
    if (b[1032] > 3) return 1;
    // The short check stops here; a received image also has to pass the maker marks and the end
    // address.
    if (!full) return 0;
    if (std::memcmp(b + 1024, kMakerMarker.data(), 8) != 0) return 1;
    if (word(1034) != kModelCode) return 1;
    // Both words are addresses in the radio's space. Their difference, moved by 2304, gives the
    // end of the packed data in this image.
    const int end = word(1042);
    if (end == 0) return 1;
    // The maker mark again at the end of the packed data; an end word that points outside
    // the image refuses it.
    const int at = end - word(1044) + 2304 - 8;
    // With an end word of 20480 and a start word of 4096, the mark is expected at 20480 - 4096 +
    // 2304 - 8 = 18680. The test keeps all eight bytes inside the image, also when the words are
    // inconsistent and the place comes out negative.
    if (at < 0 || at > size - 8) return 1;
    return std::memcmp(b + at, kMakerMarker.data(), 8) == 0 ? 0 : 1;
}

void cuiMain::CopyReceivedImage(cmcEeprom* target, const cmcEeprom* source) {
    if (!target || !source || !target->Bytes() || !source->Bytes()) return;
    // The smallest of the three sizes limits the copy. Bytes of the target beyond it, such as the
    // extended block of a full document, stay as they were.
    const int n = std::min({kRadioSpaceEnd + 1, target->Size(), source->Size()});
    target->WriteBlock(0, source->Bytes(), n);
}

void cuiMain::InsertExtendedImage(cmcEeprom& image) {
    // Does nothing unless the whole block is loaded and fits, so an image never gets part of it.
    if (Extended.Size() < kExtendedSize || !image.IsValidRange(kExtendedPlace, kExtendedSize)) return;
    image.WriteBlock(kExtendedPlace, Extended.Bytes(), kExtendedSize);
}

// Copies the 12-byte tone fields from the table chosen by the option bit into the 500 call list
// records. StoreCallListToneFields is the exact reverse.
void cuiMain::LoadCallListToneFields(cmcEeprom& image) {
    // One test for the full document size covers all record and table addresses used in the loop.
    if (!image.IsValidRange(0, kDocumentSize)) return;
    const bool two_tone = (image.GetByte(kToneOptionByte) & 0x40) != 0;
    uint8_t* b = image.Bytes();
    // For i = 1 the field at 72260 + 52 + 40 = 72352 is filled from 137836 + 12 = 137848 if the
    // bit is set, else from 143848.
    for (int i = 0; i < kCallListEntries; ++i)
        std::memcpy(b + kCallListPlace + kCallListRecord * i + kToneFieldOffset,
                    b + (two_tone ? kToneTable2Tone : kToneTableOther) + kToneFieldSize * i, kToneFieldSize);
}

void cuiMain::StoreCallListToneFields(cmcEeprom& image) {
    if (!image.IsValidRange(0, kDocumentSize)) return;
    // The bit is read at the time of the call, so changing it between load and store sends the
    // fields to the other table.
    const bool two_tone = (image.GetByte(kToneOptionByte) & 0x40) != 0;
    uint8_t* b = image.Bytes();
    for (int i = 0; i < kCallListEntries; ++i)
        std::memcpy(b + (two_tone ? kToneTable2Tone : kToneTableOther) + kToneFieldSize * i,
                    b + kCallListPlace + kCallListRecord * i + kToneFieldOffset, kToneFieldSize);
}

bool cuiMain::MatchModel(int model_code, int sub_code, int* error) {
    // The second model code matches only if it is not 0; otherwise a file with code 0 would pass
    // on any model without one.
    if (model_code != ModelCode && !(AltModelCode != 0 && model_code == AltModelCode)) {
        if (error) *error = kKpdModel;
        return false;
    }
    // A sub code of 256 lies outside the range of a byte and matches any model.
    if (sub_code != SubCode && sub_code != 256) {
        if (error) *error = kKpdExtra;
        return false;
    }
    // Once a radio has sent its model information, a file no longer changes this flag;
    // DecodeModelInfo clears it then.
    if (!ModelInfoReceived) alt_model_.Carried = AltModelCode != 0 && model_code == AltModelCode;
    return true;
}

// The kind is ignored here. The first range is the radio's whole space, and the second, from 1 to
// 0, is empty because its end lies before its start. The clone roads then lower the first range's
// end.
CloneAddressRanges cuiMain::NewAddressRanges(int) { return {{0, kRadioSpaceEnd}, {1, 0}}; }

// ---- Documents ----

void cuiMain::LoadInitialImages(int model_index) {
    // Default and Extended are both needed before StartUpImages, which unpacks the first and
    // copies the second into it.
    LoadInitialFile(program_folder_ + LookupText("GI_App_InitialFile", model_index), Default, 3);
    LoadInitialFile(program_folder_ + LookupText("GI_App_ExtendedInitialFile", model_index), Extended, 7);
}

void cuiMain::LoadInitialFile(const std::string& path, cmcEeprom& image, int range_kind) {
    cmcKpdFile file;
    SetUpCloneFile(file, &image);
    const CloneAddressRanges ranges = NewAddressRanges(range_kind);
    const int result = file.Read(path, &ranges);
    // Past this line the program cannot start: two messages are shown and the exception leaves
    // BuildUi before any control is created.
    if (result == kKpdOk) return;
    // The reader's message names the file: it lies beside the program, not where the user chose.
    ShowAppMessage(KpdFileErrorText(result) + "\n\n" + path, LookupText("GI_Sys_AppTitle"),
                   mb::kOk | mb::kIconWarning | mb::kTopmost);
    MessageBoxRequest request;
    request.text = FormatTextArgs("Cannot open '%s'.", {path});
    request.caption = ProgramFileName();
    request.flags = mb::kOk | mb::kIconError | mb::kTopmost;
    request.work_area = DesktopWorkArea();
    ShowMessageBox(request);
    throw InitialFileError{path};
}

void cuiMain::StartUpImages() {
    // Unpacking comes before the extended block is inserted, and the document is copied only from
    // the finished default. Changing this order would leave the document without one of the steps.
    pack::UnpackDefaultImage(Default, {nullptr, Options.Opt2Tone});
    InsertExtendedImage(Default);
    DocumentFromDefault();
    Pristine = 1;
    // Makes the fresh document the reference for IsModified, so it starts out unmodified.
    TakeCompareCopy();
    CloseSheet();
    DebugCopy.Assign(Default);
}

std::string cuiMain::GetDocumentFileName() const {
    // An unnamed document gets a name in the last folder: "/docs" gives "/docs/Untitled". The
    // slash is added only when it is missing.
    if (!document_file_name_.empty()) return document_file_name_;
    std::string name = last_folder_;
    if (name.empty() || name.back() != '/') name += '/';
    return name + "Untitled";
}

void cuiMain::SetDocumentFileName(const std::string& name) {
    document_file_name_ = name;
    UpdateCaption();
}

void cuiMain::UpdateCaption() {
    const std::string path = GetDocumentFileName();
    // The title shows only what follows the last slash, so "/docs/site" appears as "site" in front
    // of the program name.
    const size_t slash = path.rfind('/');
    const std::string title = (slash == std::string::npos ? path : path.substr(slash + 1)) + " - " +
                              LookupText("GI_Sys_AppTitle");
    if (MainForm) MainForm->setWindowTitle(QString::fromStdString(title));
}

bool cuiMain::IsModified() {
    // Changes written straight into the image are noticed here, by comparison with CompareCopy.
    // Once set, the flag stays set even if the bytes return to their old values; TakeCompareCopy
    // clears it.
    if (Modified == 0 && Document.Differs(CompareCopy)) MarkModified();
    return Modified != 0;
}

void cuiMain::MarkModified() {
    Modified = 1;
    Pristine = 0;
    UpdateCaption();
}

void cuiMain::TakeCompareCopy() {
    // Copying and clearing the flag belong together: if only the flag were cleared, the next
    // IsModified would find the old difference and set it again.
    CompareCopy.Assign(Document);
    Modified = 0;
    UpdateCaption();
}

// ---- Window ----

void cuiMain::BuildUi(QWidget* form, TCustomImageList* tree_images, TCustomImageList* bar_images) {
    // An environment must be registered before this call, since it is used here without a test.
    indEnviron* env = Environ();
    // Only models 0 and 1 are accepted. Any other stored value falls back to 0, because the index
    // selects the initial files.
    if (env->ModelType < 0 || env->ModelType > 1) env->ModelType = 0;
    LoadInitialImages(env->ModelType);
    StartUpImages();

    MainForm = form;
    auto* main_window = qobject_cast<QMainWindow*>(form);
    // Works for a plain widget too, which then serves as the area itself; a main window without a
    // central widget gets one.
    QWidget* area = main_window ? main_window->centralWidget() : form;
    if (main_window && !area) {
        area = new QWidget(main_window);
        main_window->setCentralWidget(area);
    }
    KeepChildrenAligned(area);
    // The panes take their sizes from the area, so it has the form's size from the start.
    ResizeControl(area, form->width(), form->height());
    tree_images_ = tree_images;
    bar_images_ = bar_images;

    // Main menu.
    QWidget* menu_root = main_window ? static_cast<QWidget*>(main_window->menuBar()) : new QMenuBar(form);
    Menu = std::make_unique<cuiMenu>(form, menu_root, TheGTex(), "GI_Menu_Main");  // not-a-text-key: _Body
    Menu->SetImages(tree_images_);
    Menu->Build();

    // The line between the menu and the tool bar.
    auto* separator = new TPanel(area);
    separator->SetBevel(TBevel::None, 0);
    separator->resize(area->width(), 2);
    SetControlAlign(separator, TAlign::Top);
    separator_ = separator;

    ToolBar = std::make_unique<cuiToolBar>(area, TheGTex(), "GI_ToolBar_Main", bar_images_);  // not-a-text-key
    ToolBar->Build();
    if (QWidget* bar = ToolBar->Control()) {
        bar->resize(area->width(), bar->sizeHint().height());
        SetControlAlign(bar, TAlign::Top);
        bar->setVisible(env->ToolbarVisible != 0);
        // A hidden bar also gets height 0, as in ToggleToolBar.
        if (env->ToolbarVisible == 0) bar->resize(bar->width(), 0);
    }
    // OnEvent answers this with the events that rebuild the menus and refresh the tool bar, so
    // both objects must exist by now.
    TheEvMan().Send(ev::RefreshMenus);

    TreePanel = new TPanel(area);
    TreePanel->SetBevel(TBevel::None, 0);
    TreePanel->resize(180, area->height());
    SetControlAlign(TreePanel, TAlign::Left);
    // Has the same alignment as the tree panel and is created after it, so it lies on the panel's
    // right edge.
    TreeSplitter = new TSplitter(area);
    TreeSplitter->resize(3, area->height());
    TreeSplitter->SetMinSize(8);
    SetControlAlign(TreeSplitter, TAlign::Left);

    ClientPanel = new TPanel(area);
    ClientPanel->SetBevel(TBevel::None, 0);
    SetControlAlign(ClientPanel, TAlign::Client);
    // Read after the client alignment, when the panel has its real size. The splits below start
    // from it: a height of 800 gives 200 above, 200 below and the rest between.
    const int ch = ClientPanel->height(), cw = ClientPanel->width();

    LowerPanel = new TPanel(ClientPanel);
    LowerPanel->SetBevel(TBevel::None, 0);
    LowerPanel->resize(cw, ch / 4);
    SetControlAlign(LowerPanel, TAlign::Bottom);
    auto* lower_splitter = new TSplitter(ClientPanel);
    lower_splitter->resize(cw, 3);
    lower_splitter->SetMinSize(90);
    SetControlAlign(lower_splitter, TAlign::Bottom);

    UpperPanel = new TPanel(ClientPanel);
    UpperPanel->SetBevel(TBevel::None, 0);
    UpperPanel->resize(cw, ch / 4);
    SetControlAlign(UpperPanel, TAlign::Top);
    auto* upper_splitter = new TSplitter(ClientPanel);
    upper_splitter->resize(cw, 3);
    upper_splitter->SetMinSize(90);
    SetControlAlign(upper_splitter, TAlign::Top);

    MiddlePanel = new TPanel(ClientPanel);
    MiddlePanel->SetBevel(TBevel::None, 0);
    MiddlePanel->resize(cw, ch / 2);
    SetControlAlign(MiddlePanel, TAlign::Client);

    LowerRightPanel = new TPanel(LowerPanel);
    LowerRightPanel->SetBevel(TBevel::None, 0);
    LowerRightPanel->resize(cw / 3, LowerPanel->height());
    SetControlAlign(LowerRightPanel, TAlign::Right);
    auto* memo_splitter = new TSplitter(LowerPanel);
    memo_splitter->resize(3, LowerPanel->height());
    memo_splitter->SetMinSize(90);
    SetControlAlign(memo_splitter, TAlign::Right);
    LowerClientPanel = new TPanel(LowerPanel);
    LowerClientPanel->SetBevel(TBevel::None, 0);
    SetControlAlign(LowerClientPanel, TAlign::Client);

    // The pane layout code finds the splitters and panes through this shared state, so they are
    // entered before any layout call below.
    indViewState& view = env->View;
    view.UpperSplitter = upper_splitter;
    view.LowerSplitter = lower_splitter;
    view.MemoSplitter = memo_splitter;
    view.RightArea = ClientPanel.data();
    view.SheetPane = UpperPanel.data();
    view.ChannelPane = MiddlePanel.data();
    view.BottomPane = LowerPanel.data();
    view.HelpArea = LowerClientPanel.data();
    view.MemoArea = LowerRightPanel.data();

    // A stored height of 0 means that none was saved, and the quarter chosen above stays.
    if (env->DockMemWinHeight != 0) UpperPanel->resize(UpperPanel->width(), env->DockMemWinHeight);
    if (env->DockPHelpWinHeight != 0) LowerPanel->resize(LowerPanel->width(), env->DockPHelpWinHeight);
    // The pane layout sets tops and heights and switches alignments: its panels are ordered by
    // position, and the sheet pane is the dock site of the side forms.
    AlignByPosition(ClientPanel);
    AlignByPosition(LowerPanel);
    MakeDockSite(UpperPanel);
    RememberPaneSizes(0);
    // Starts with the sheet pane alone; ShowSheet chooses the layout for each sheet through
    // SelectPaneLayout.
    ArrangeSheetPaneAlone();
    cells::ResetTrunkBankTable();
    RebuildTree();
    // The stored width is held at the splitter's minimum or more, so a saved 0 cannot make the
    // tree panel vanish.
    TreePanel->resize(std::max(env->SplitterV, TreeSplitter->MinSize()), TreePanel->height());

    // Status bar: the first panel is owner-drawn with the status text.
    StatusBar = new TStatusBar(area);
    StatusBar->lower();  // aligned first, so it keeps the bottom edge
    SetControlAlign(StatusBar, TAlign::Bottom);
    StatusBar->Panels().push_back({StatusBar->height(), false, false, {}});
    StatusBar->OnResize = [this] { LayoutStatusBar(); };
    StatusBar->OnDrawPanel = [this](QPainter& p, int panel, const QRect& r) { DrawStatusPanel(p, panel, r); };
    InsertStatusPanel(*StatusBar, 0);
    // The reference is taken after the insertion, because adding a panel can move the vector's
    // storage.
    TStatusPanel& first = StatusBar->Panels()[0];
    first.owner_draw = true;
    first.bevel = false;
    first.width = 0;
    StatusTextColor = clWindowText;
    StatusBackColor = clBtnFace;
    AlignChildren(area);
    LayoutStatusBar();

    // The document's addresses run up to kDocumentSize, so a smaller image could not hold it. The
    // message is shown first, then the program is ended.
    if (ImageSize < kDocumentSize) {
        MessageBoxRequest request;
        request.text = "Self Check Error.\nEEPROM Map is too large.";
        request.caption = ProgramFileName();
        request.flags = mb::kOk | mb::kIconError | mb::kTopmost;
        request.work_area = DesktopWorkArea();
        ShowMessageBox(request);
        FatalDefect("Self Check Error.\nEEPROM Map is too large.");
    }

    // Started last, so that the first tick finds all controls in place. That tick can already
    // reopen a sheet.
    ControllerTask->SetInterval(50);
}

void cuiMain::ArrangeSheetPaneAlone() {
    if (!UpperPanel) return;
    // The splitters are hidden along with their panels; otherwise their bars would remain beside
    // the sheet pane.
    for (QWidget* w : {static_cast<QWidget*>(MiddlePanel.data()), static_cast<QWidget*>(LowerPanel.data()),
                       Environ()->View.UpperSplitter.data(), Environ()->View.LowerSplitter.data()}) {
        if (w) w->hide();  // hidden panels take no room
    }
    SetControlAlign(UpperPanel, TAlign::Client);
}

bool cuiMain::OnFormCloseQuery() {
    // A close after the form was closed ends the program at once with status 0 (through the
    // event loop, so the settings are still written).
    if (!MainForm) {
        QCoreApplication::exit(0);
        return true;
    }
    // In this mode cell editors are still closed, but neither the save question nor the disabled
    // window can hold the program back.
    if (end_without_question_) {
        CloseCellEditors();
    } else {
        // A disabled main window, as while a modal dialog is open, refuses to close.
        if (!MainForm->isEnabled()) return false;
        if (AskSaveChanges(false) == kIdCancel) return false;
    }
    indEnviron* env = Environ();
    // The position is the frame's, as the start places it; the client's would move the window
    // down by its title bar at every start. A maximised window's frame has other margins than
    // its restored one.
    const WinRect place = NormalFramePlacement(MainForm);
    env->MainLeft = place.left;
    env->MainTop = place.top;
    env->MainWidth = place.Width();
    env->MainHeight = place.Height();
    if (TreePanel) env->SplitterV = TreePanel->width();
    // Marks the time in which the side windows are closed by the program itself; it is set back to
    // 0 as soon as they have been asked to close.
    env->View.WindowsClosing = 1;
    for (QWidget* w : {env->View.HelpPane.data(), env->View.MchWindowForm.data(), env->View.AdjustWindowForm.data(),
                       env->View.MemoPane.data()})
        if (w) w->close();
    env->View.WindowsClosing = 0;
    if (Menu) {
        // The old menu's root is read before the assignment destroys the old menu object, so the
        // exit menu is built in the same place.
        Menu = std::make_unique<cuiMenu>(MainForm, Menu->Root(), TheGTex(), "GI_Menu_MainExit");  // not-a-text-key
        Menu->SetImages(tree_images_);
        Menu->Build();
    }
    if (Tree && Tree->View()) Tree->View()->hide();
    if (ToolBar && ToolBar->Control()) ToolBar->Control()->hide();
    return true;
}

void cuiMain::OnFormClose() {
    // The task is stopped first; otherwise a tick could look for a sheet to reopen while the tree
    // and sheet are being removed.
    if (ControllerTask) ControllerTask->SetInterval(-1);
    CurrentSheet.reset();
    Tree.reset();
    for (QPointer<QObject>& d : disposals_) delete d.data();
    disposals_.clear();
    // A null MainForm is the sign that the form was closed, and the next OnFormCloseQuery ends the
    // program because of it.
    MainForm = nullptr;
}

void cuiMain::ToggleToolBar() {
    indEnviron* env = Environ();
    // The setting changes even if the bar does not exist yet; BuildUi applies it when it creates
    // the bar.
    env->ToolbarVisible = env->ToolbarVisible ? 0 : 1;
    if (!ToolBar || !ToolBar->Control()) return;
    QWidget* bar = ToolBar->Control();
    bar->setVisible(env->ToolbarVisible != 0);
    bar->resize(bar->width(), env->ToolbarVisible ? bar->sizeHint().height() : 0);
    if (bar->parentWidget()) AlignChildren(bar->parentWidget());
}

// Makes room at a position and returns how many panels moved. The place itself is left holding a
// copy of its old panel, which the caller overwrites, as BuildUi does.
int cuiMain::InsertStatusPanel(TStatusBar& bar, int position) {
    std::vector<TStatusPanel>& panels = bar.Panels();
    panels.push_back(panels.empty() ? TStatusPanel{} : panels.back());
    const int last = static_cast<int>(panels.size()) - 1;
    int moved = 0;
    // Runs from the end, so that no panel is overwritten before it was copied. With A, B, C and
    // position 1 the result is A, B, B, C and two panels have moved.
    for (int i = last - 1; i >= position && i >= 0; --i) {
        panels[static_cast<size_t>(i + 1)] = panels[static_cast<size_t>(i)];
        ++moved;
    }
    bar.update();
    return moved;
}

void cuiMain::DrawStatusPanel(QPainter& painter, int panel, const QRect& rect) {
    if (panel != 0 || !StatusBar) return;
    const QPalette palette = StatusBar->palette();
    painter.fillRect(rect, ToQColor(StatusBackColor, palette));
    painter.setPen(ToQColor(StatusTextColor, palette));
    // The text is centred by hand from the font height, since the drawing flags align it to the
    // top.
    const int h = painter.fontMetrics().height();
    painter.drawText(QRect(rect.left(), rect.top() + (rect.height() - h) / 2, rect.width(), h),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(StatusText));
}

void cuiMain::SetStatus(TColor text_color, TColor back_color, const std::string& text) {
    // The values are stored even without a status bar; DrawStatusPanel uses them when it paints.
    StatusTextColor = text_color;
    StatusBackColor = back_color;
    StatusText = text;
    if (StatusBar) StatusBar->update();
}

// ---- Sheets ----

std::unique_ptr<cuiSheet> cuiMain::CreateSheet(QWidget* owner, const std::string& sheet_ref) {
    return MakeSheetForRef(owner, sheet_ref, TheGTex(), tree_images_);
}

// Takes ownership and delays the deletion, because the request may come from a handler of the very
// sheet being removed.
void cuiMain::DisposeSheet(std::unique_ptr<cuiSheet> sheet) {
    if (!sheet) return;
    auto* disposal = new Disposal([s = sheet.release()] { delete s; });
    // Kept in this list too, so that closing the form can free the sheet if the event loop has not
    // done so by then.
    disposals_.push_back(disposal);
    disposal->deleteLater();
}

void cuiMain::PackImage() { pack::PackImage(Document, pack::HostPackContext()); }

bool cuiMain::HelpPaneWanted() const {
    const indEnviron* env = Environ();
    return env && env->View.SidePanesAllowed != 0;
}

void cuiMain::HandOverPaneLayout(const BottomPaneLayout& layout) {
    // The first layout handed over wins until ApplyPaneHandOver has used it; later ones are
    // dropped.
    if (!PaneHandOver) PaneHandOver = layout;
}

void cuiMain::ApplyPaneHandOver() {
    // PaneHandOver must hold a layout here; ShowSheet tests for that. It is taken out before the
    // environment test, so it is used up in any case.
    const BottomPaneLayout layout = *PaneHandOver;
    PaneHandOver.reset();
    indEnviron* env = Environ();
    if (!env) return;
    indViewState& view = env->View;
    if (QWidget* bottom = view.BottomPane) {
        // The geometry is set before the alignment, so the alignment starts from the handed-over
        // height.
        bottom->setGeometry(bottom->x(), layout.top, bottom->width(), layout.height);
        SetControlAlign(bottom, layout.align);
    }
    if (QWidget* memo = view.MemoArea) {
        memo->resize(layout.memo_width, memo->height());
        if (memo->parentWidget()) AlignChildren(memo->parentWidget());
    }
}

void cuiMain::ShowSheet(const std::string& sheet_ref) {
    if (!UpperPanel) return;
    // The old sheet is closed first, which stores its position; showing the same key again then
    // finds that position below.
    CloseSheet();
    CurrentSheet = CreateSheet(UpperPanel, sheet_ref);
    const SheetSpecParts parts = SplitSheetSpec(sheet_ref);
    kept_sheet_shown_ = !KeptSheetName.empty() && parts.key == KeptSheetName;
    int col = 0, row = 0, left = 0, top = 0;
    // A key without a stored position leaves the sheet at its own start cell.
    if (FindSheetPosition(parts.key, &col, &row, &left, &top)) CurrentSheet->SetStartCell(col, row, left, top);
    CurrentSheet->SetResetColWidths(ReopenFlag != 0);

    indEnviron* env = Environ();
    indViewState& view = env->View;
    const bool panes_wanted = !IsPaneLessSheetKey(parts.key);
    // Shared with HelpPaneWanted, so it has to be set before the pane events are posted.
    view.SidePanesAllowed = panes_wanted ? 1 : 0;
    cmcEvMan& hub = TheEvMan();
    // The pane is requested only once: the created flag is set right beside the post, so the next
    // ShowSheet does not ask for a second pane.
    if (env->PHelpFloatingCheck == 0 && env->HelpPaneOn == 1 && view.HelpPaneCreated == 0) {
        hub.Post(ev::HelpPaneCommand);
        view.HelpPaneCreated = 1;
    }
    // Sent for every sheet, with 1 only if the sheet wants panes and the pane exists, so it also
    // turns the pane off for sheets that do not want it.
    hub.Post(ev::HelpPaneMode, 0, panes_wanted && view.HelpPaneCreated ? 1 : 0);
    // The tag decides this, not the key, so it holds for every bank whichever key the model uses.
    view.MchSheetShown = parts.tag == "St_ChBank" ? 1 : 0;
    if (env->MchWinWanted == 1 && view.MchWinOpen == 0) {
        hub.Post(ev::MchWindowCommand);
        view.MchWinOpen = 1;
    }
    if (env->MemoPaneOn == 1 && view.MemoPaneCreated == 0) {
        hub.Post(ev::MemoPaneCommand);
        view.MemoPaneCreated = 1;
    }
    hub.Post(ev::MemoTextCommand, 0, panes_wanted && view.MemoPaneCreated ? 1 : 0);
    if (panes_wanted && PaneHandOver) ApplyPaneHandOver();
    hub.Post(ev::DockedMchCommand, 0, view.MchSheetShown && view.MchWinOpen ? 1 : 0);
    if (!(view.MchSheetShown && view.MchWinOpen)) RedockSidePanes();
    SelectPaneLayout();

    // The flag surrounds only the Show call, so code that runs during the opening can tell it from
    // later changes.
    view.SheetOpening = 1;
    CurrentSheet->Show();
    view.SheetOpening = 0;
    // Holds for one opening only: it was passed to SetResetColWidths above and must not affect the
    // next sheet.
    ReopenFlag = 0;

    // Puts the focus back on the side where CloseSheet found it, grid or tree.
    if (FocusInSheet == 1) {
        cuiGrid* grid = CurrentSheet ? CurrentSheet->Grid() : nullptr;
        if (grid && grid->isEnabled() && grid->isVisible()) grid->setFocus();
    } else if (Tree && Tree->View()) {
        Tree->View()->setFocus();
    }
}

void cuiMain::CloseSheet() {
    if (!CurrentSheet) return;
    cuiGrid* grid = CurrentSheet->Grid();
    // The position is stored only while the grid is visible; otherwise the earlier record stays.
    if (grid && grid->isVisible()) {
        const SheetSpecParts parts = SplitSheetSpec(CurrentSheet->GetSpec());
        // There is one record per key, the latest in front. ReopenSheet takes the front one when
        // there is no tree.
        SheetPositions.remove_if([&](const SheetPositionRecord& r) { return r.key == parts.key; });
        SheetPositions.push_front({parts.key, CurrentSheet->GetSpec(), grid->Col(), grid->Row(), grid->LeftCol(),
                                   grid->TopRow()});
        QWidget* focus = MainForm ? MainForm->focusWidget() : nullptr;
        const bool tree_has_focus = Tree && Tree->View() && focus == Tree->View();
        // Anything other than the tree counts as the sheet, also when no widget has the focus.
        FocusInSheet = tree_has_focus ? 0 : 1;
    }
    // Hidden at once, because the sheet itself lives on until the event loop frees it and would
    // otherwise show behind its successor.
    if (CurrentSheet->TitlePanel()) CurrentSheet->TitlePanel()->hide();
    if (CurrentSheet->GridPanel()) CurrentSheet->GridPanel()->hide();
    // The move leaves CurrentSheet null, so a second CloseSheet returns at its first test and
    // OnTaskTick sees that a sheet is missing.
    DisposeSheet(std::move(CurrentSheet));
}

void cuiMain::ResetColWidths() { cuiSheet::ResetColWidthKeys(); }

bool cuiMain::FindSheetPosition(const std::string& key, int* col, int* row, int* left_col, int* top_row) const {
    *col = *row = *left_col = *top_row = 0;
    // The results were set to 0 before the search, so an unknown key gives position 0 along with
    // false.
    for (const SheetPositionRecord& r : SheetPositions)
        if (r.key == key) {
            *col = r.col;
            *row = r.row;
            *left_col = r.left_col;
            *top_row = r.top_row;
            return true;
        }
    return false;
}

bool cuiMain::SavedSheetPosition(const std::string& sheet_ref, int* col, int* row, int* left_col, int* top_row) const {
    return FindSheetPosition(SplitSheetSpec(sheet_ref).key, col, row, left_col, top_row);
}

// Replaces the record of that key and moves it to the front, which also makes it the sheet that
// ReopenSheet opens without a tree.
void cuiMain::SaveSheetPosition(const std::string& sheet_ref, int col, int row, int left_col, int top_row) {
    const std::string key = SplitSheetSpec(sheet_ref).key;
    SheetPositions.remove_if([&](const SheetPositionRecord& r) { return r.key == key; });
    SheetPositions.push_front({key, sheet_ref, col, row, left_col, top_row});
}

void cuiMain::ReopenSheet() {
    if (!MainForm || !MainForm->isVisible()) return;
    if (Tree) {
        // With a tree, the selected node decides what is shown, by the same command that a
        // selection runs; stored positions then give only the start cell.
        if (const cmcCellObj* cell = Tree->GetSelectedCell()) RunItemCommand(FreshCellEngine(), MainForm, cell);
        return;
    }
    if (!SheetPositions.empty()) ShowSheet(SheetPositions.front().sheet_ref);
}

void cuiMain::OnTaskTick() {
    // Closing a sheet is therefore enough to have it built anew: OnCloneReadDone and StartUpImages
    // call CloseSheet and leave the reopening to the next tick.
    if (!CurrentSheet) ReopenSheet();
    if (WarningTick && WarningTick->Remaining() == 0) {
        // Dropped before the check, so a check scheduled meanwhile starts a new countdown and is
        // not lost.
        WarningTick.reset();
        CheckWarnings(nullptr, nullptr);
        TheEvMan().Post(ev::RefreshEepromDebug);
    }
}

void cuiMain::ScheduleWarningCheck() {
    if (!WarningTick) WarningTick = std::make_unique<cmcTick>();
    // Each call starts the 250 again, so a burst of changes leads to a single check after the last
    // of them.
    WarningTick->Start(250);
}

void cuiMain::CloseCellEditors() { TheEvMan().Send(ev::CloseCellEditors); }

// Evaluates the check cells, counts their results and marks the tree nodes of the same names.
// Either pointer may be null when only the marks are wanted. Without a tree both counts stay 0.
void cuiMain::CheckWarnings(int* errors, int* warnings) {
    if (errors) *errors = 0;
    if (warnings) *warnings = 0;
    if (!Tree) return;
    cmcCellObj cell;
    std::vector<std::string> error_names, warning_names;
    for (int n = 0;; ++n) {
        const std::string line = LookupText("GI_WarningCheckList", n);
        // The list must end with a line that starts with '#'; an empty line does not stop the
        // loop.
        if (!line.empty() && line[0] == '#') break;
        EvaluateCheckCell(cell, line, 0, error_names, warning_names, errors, warnings);
    }
    char text[160];
    for (int bank = 0; bank < 8; ++bank) {
        // Named as the tree names the bank's node, by the model.
        std::snprintf(text, sizeof text, "{(%%CL_Check_Mch:[St_ChBank]GI_Sheet_Mch_%s,Bank %d)}",
                      ModelType() == 1 ? "Pmr" : "Lmr", bank);
        EvaluateCheckCell(cell, text, bank, error_names, warning_names, errors, warnings);
    }
    // With access each trunk part is checked under its own node; without it one check stands for
    // the whole trunk page.
    if (TrunkAccess) {
        std::snprintf(text, sizeof text, "{(%%CL_Check_Trunk_AA:[St_AA]GI_Sheet_Trunk_AA,AA %d)}", 0);
        EvaluateCheckCell(cell, text, 0, error_names, warning_names, errors, warnings);
        EvaluateCheckCell(cell, "{(%CL_Check_Trunk_ChId:[St_ChId]GI_Sheet_Trunk_ChId,ChId 0)}", 0, error_names,
                          warning_names, errors, warnings);
        EvaluateCheckCell(cell, "{(%CL_Check_Trunk_SHunt:[St_SHunt]GI_Sheet_Trunk_SHunt,SHunt 0)}", 0, error_names,
                          warning_names, errors, warnings);
    } else {
        EvaluateCheckCell(cell, "{(%CL_Check_Trunk_Top:GI_Sheet_Trunk_Top)}", 0, error_names, warning_names, errors,
                          warnings);
    }
    if (!cell.Name || !Tree->View()) return;
    QTreeWidget* view = Tree->View();
    // Old marks are cleared only now, after all checks, so the tree keeps them until the new lists
    // are complete.
    if (QTreeWidgetItem* root = view->topLevelItem(0)) Tree->ClearMarks(root);
    for (int i = view->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* top = view->topLevelItem(i);
        // Errors are marked after warnings, so a name found in both lists gets its error mark
        // last.
        Tree->MarkNodesInList(top, warning_names, 1);
        Tree->MarkNodesInList(top, error_names, 0);
    }
}

void cuiMain::EvaluateCheckCell(cmcCellObj& cell, const std::string& text, int index,
                                std::vector<std::string>& errors, std::vector<std::string>& warnings,
                                int* error_count, int* warning_count) {
    // The cell object is reused by the caller, so it is emptied first; a name or flag of the
    // previous check must not carry over.
    cell = cmcCellObj();
    ParseCellDefinition(cell, text, nullptr, nullptr);
    cell.Index = index;
    cmcCellCapsule capsule;
    capsule.Owner = MainForm;
    capsule.Cell = &cell;
    capsule.RowParam = index;
    cells::indActiveCell active;
    cells::ProcessCell(active, capsule, 0);
    const std::string name = cell.Name ? *cell.Name : std::string();
    // A cell with both marks counts once, as an error.
    if (capsule.MarkError) {
        errors.push_back(name);
        if (error_count) ++*error_count;
    } else if (capsule.MarkWarning) {
        warnings.push_back(name);
        if (warning_count) ++*warning_count;
    }
}

// ---- Tree ----

void cuiMain::RebuildTree() {
    if (!TreePanel) return;
    if (Tree) {
        // Hidden at once, because the deletion waits for the event loop and the old view would
        // otherwise remain beside the new one.
        if (Tree->View()) Tree->View()->hide();
        auto* disposal = new Disposal([t = Tree.release()] { delete t; });
        disposals_.push_back(disposal);
        disposal->deleteLater();
    }
    Tree = std::make_unique<iuiTree>(TreePanel, TheGTex(), "GI_Tree_Main", tree_images_);  // not-a-text-key
    QTreeWidget* view = Tree->View();
    SetControlAlign(view, TAlign::Client);
    view->hide();
    Tree->Build();
    // The check runs again on expanding and collapsing, so that the marks are renewed for the
    // nodes now visible.
    QObject::connect(view, &QTreeWidget::itemExpanded, view, [this] { CheckWarnings(nullptr, nullptr); });
    QObject::connect(view, &QTreeWidget::itemCollapsed, view, [this] { CheckWarnings(nullptr, nullptr); });
    // A negative number in the text table becomes 0, which is the shortest delay a timer takes.
    const int delay = std::max(0, static_cast<int>(ReadDecimal(LookupText("GI_Sys_TreeChangeDelay", 0))));
    auto* change_timer = new QTimer(view);
    change_timer->setSingleShot(true);
    change_timer->setInterval(delay);
    QObject::connect(change_timer, &QTimer::timeout, view, [this] { OnTreeChange(); });
    // Each change restarts the single-shot timer, so moving quickly through the tree opens only
    // the sheet where the selection comes to rest. The timer belongs to the view and is destroyed
    // with it.
    QObject::connect(view, &QTreeWidget::currentItemChanged, change_timer, [change_timer] { change_timer->start(); });
    QObject::connect(view, &QTreeWidget::itemDoubleClicked, view, [this] { CheckTrunkNetworkAccess(); });
    if (MainForm) view->installEventFilter(MainForm);
    CheckWarnings(nullptr, nullptr);
    CloseSheet();
    view->show();
    TheEvMan().Send(ev::UpdateTree);
    // The first selection starts the timer above, and OnTreeChange then opens that node's sheet.
    if (QTreeWidgetItem* first = view->topLevelItem(0)) view->setCurrentItem(first);
}

void cuiMain::OnTreeChange() {
    if (!Tree) return;
    const cmcCellObj* cell = Tree->GetSelectedCell();
    if (!cell) return;
    const std::string name = cell->Name ? *cell->Name : std::string();
    // Selecting the node of the sheet already shown does not build it again. "GI_Sheet_TreeTop" is
    // the exception and always runs its command.
    if (CurrentSheet && name != "GI_Sheet_TreeTop" && name == CurrentSheet->GetSpec()) return;
    RunItemCommand(FreshCellEngine(), MainForm, cell);
}

void cuiMain::OnTreeKey(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right) CheckTrunkNetworkAccess();
}

// Removes every node whose cell has the flag, together with its children, and returns the number
// of nodes left.
int cuiMain::RemoveTreeNodesWithFlag(cuiTree& tree, int flag) {
    for (;;) {
        bool removed = false;
        for (QTreeWidgetItem* node : tree.Nodes()) {
            const cmcCellObj* cell = cuiTree::CellOf(node);
            if (cell && cell->Flag(flag)) {
                tree.DeleteChildren(node);
                delete node;
                removed = true;
                // The search starts over after each removal, because the node list may still
                // contain pointers to the children just deleted.
                break;
            }
        }
        if (!removed) return static_cast<int>(tree.Nodes().size());
    }
}

CellTreeNode cuiMain::SelectedTreeNode() const {
    if (!Tree || !Tree->View()) return 0;
    // The handle is the item's address as a number, with 0 for none. It is valid only as long as
    // the item, so RebuildTree makes all earlier handles useless.
    return reinterpret_cast<CellTreeNode>(Tree->View()->currentItem());
}

std::vector<CellTreeNode> cuiMain::TreeChildren(CellTreeNode node) const {
    std::vector<CellTreeNode> out;
    if (!Tree || !Tree->View()) return out;
    // Handle 0 stands for the invisible root, so its children are the top-level nodes.
    if (node == 0) {
        for (int i = 0; i < Tree->View()->topLevelItemCount(); ++i)
            out.push_back(reinterpret_cast<CellTreeNode>(Tree->View()->topLevelItem(i)));
        return out;
    }
    auto* item = reinterpret_cast<QTreeWidgetItem*>(node);
    for (int i = 0; i < item->childCount(); ++i) out.push_back(reinterpret_cast<CellTreeNode>(item->child(i)));
    return out;
}

std::string cuiMain::TreeNodeText(CellTreeNode node) const {
    return node ? reinterpret_cast<QTreeWidgetItem*>(node)->text(0).toStdString() : std::string();
}

int cuiMain::TreeNodeImageIndex(CellTreeNode node) const {
    // No node gives -1, which cannot be mistaken for the first picture, number 0.
    return node ? cuiTree::PictureOf(reinterpret_cast<QTreeWidgetItem*>(node)) : -1;
}

int cuiMain::TreeNodeOverlayIndex(CellTreeNode node) const {
    return node ? cuiTree::OverlayOf(reinterpret_cast<QTreeWidgetItem*>(node)) : -1;
}

bool cuiMain::TreeNodeExpanded(CellTreeNode node) const {
    return node && reinterpret_cast<QTreeWidgetItem*>(node)->isExpanded();
}

void cuiMain::SelectTreeNode(CellTreeNode node) {
    if (Tree && Tree->View() && node) Tree->View()->setCurrentItem(reinterpret_cast<QTreeWidgetItem*>(node));
}

void cuiMain::FocusCurrentGrid() {
    if (CurrentSheet && CurrentSheet->Grid()) CurrentSheet->Grid()->setFocus();
}

void cuiMain::FocusSettingsTree() {
    if (Tree && Tree->View()) Tree->View()->setFocus();
}

const SegFontGeometry* cuiMain::SegmentFontGeometry() const { return segchar_ ? &segchar_->Geometry() : nullptr; }

bool cuiMain::SetMemoCell(int cell_id) {
    // Only identifiers 301 to 2929 are accepted; for others the stored memo section stays
    // unchanged.
    if (cell_id <= 300 || cell_id >= 2930) return false;
    const std::string name = cells::GetCellIdName(cell_id);
    indViewState& view = Environ()->View;
    view.MemoSection = name;
    view.MemoSectionCopy = name;
    return true;
}

void cuiMain::ShowContextHelp(const std::string& help_file, int topic) {
    if (HtmlHelp) HtmlHelp->ShowContextPopup(help_file, topic);
}

void cuiMain::ShowHelpPagePopup(const std::string& help_file, const std::string& page) {
    if (HtmlHelp) HtmlHelp->ShowPagePopup(help_file, page);
}

void cuiMain::ShowHelpContents(const std::string& help_file) {
    if (HtmlHelp) HtmlHelp->ShowContents(help_file);
}

void cuiMain::ShowOrHideMchWindow(int b) { TheEvMan().SendText(b ? ev::ShowDockedMch : ev::HideMch, ""); }

// ---- Events ----

void cuiMain::OnEvent(const cmcEvRec& event) {
    cmcEvMan& hub = TheEvMan();
    const int code = event.code;
    switch (code) {
    case ev::RefreshMenus:
        // One event is turned into two, so a sender need not know that menus and tool bar are
        // refreshed separately.
        hub.Send(ev::RebuildMenus);
        hub.Send(ev::RefreshToolBar);
        return;
    case ev::StatusText:
        SetStatus(static_cast<TColor>(event.a), static_cast<TColor>(event.b), event.Text());
        return;
    case ev::TakeCompareCopy:
        // This fills DebugCopy, not the CompareCopy behind IsModified, so the modified state does
        // not change.
        DebugCopy.Assign(Document);
        return;
    case ev::OpenDebugWindow:
        // An event in Asked mode is only a query and must not open a window or, further down, edit
        // a list.
        if (event.mode != cmcEvRec::Asked) new cuiDebugWin(MainForm);
        return;
    case ev::OpenEepromDebug:
        if (event.mode != cmcEvRec::Asked)
            new cuiEeDebugWin(MainForm, LookupText("GI_Sys_AppTitle"), TheGTex());
        return;
    case ev::ShowAbout:
        ShowAbout();
        return;
    case ev::OpenCompareWindow:
        ShowDebugCompare();
        return;
    default:
        break;
    }
    // These are range tests, so the list codes must stay contiguous in the event table; a code
    // added inside a range is treated as a list edit.
    const bool list_event = (code >= ev::InsertChannel && code <= ev::DeleteProfileEntry) ||
                            (code >= ev::InsertLtrRepeater && code <= ev::DeleteVexaRepeater) ||
                            code == ev::InsertMenuCategory || code == ev::DeleteMenuCategory;
    if (!list_event || event.mode == cmcEvRec::Asked) return;
    // Replies only when the list changed (a refused insert sends nothing).
    if (!ApplyListEditEvent(code, event.a, event.b)) return;
    const intptr_t a = event.a, b = event.b;
    switch (code) {
    case ev::InsertChannel:
    case ev::InsertLtrRepeater:
    case ev::InsertVexaRepeater:
        hub.Send(ev::RowsInserted);
        hub.Send(ev::RewriteSheetTitle);
        break;
    case ev::DeleteChannel:
        // The sheet removes its row first; the title and the repaint from index b onwards then
        // work on the shortened list.
        hub.Send(ev::RowsDeleted);
        hub.Send(ev::RewriteSheetTitle);
        hub.Send(ev::RepaintFromIndex, 0, b);
        // The tree is updated only when the last channel of bank a is gone.
        if (BankChannelCount(static_cast<int>(a)) == 0) hub.Send(ev::UpdateTree);
        break;
    case ev::DeleteLtrRepeater:
    case ev::DeleteVexaRepeater:
        hub.Send(ev::RowsDeleted);
        hub.Send(ev::RewriteSheetTitle);
        hub.Send(ev::RepaintFromIndex, 0, b);
        break;
    case ev::InsertCallListEntry:
        hub.Send(ev::RowsInserted);
        hub.Send(ev::CallListTitle);
        break;
    case ev::DeleteCallListEntry:
        hub.Send(ev::RowsDeleted);
        hub.Send(ev::CallListTitle);
        break;
    case ev::InsertProfileEntry:
        hub.Send(ev::ProfileRowsInserted);
        hub.Send(ev::ProfileTitle, a);
        // Index a is passed along, so that only the title of the profile concerned is meant.
        break;
    case ev::DeleteProfileEntry:
        hub.Send(ev::ProfileRowsDeleted);
        hub.Send(ev::ProfileTitle, a);
        break;
    case ev::InsertMenuCategory:
        hub.Send(ev::RowAppended);
        break;
    case ev::DeleteMenuCategory:
        hub.Send(ev::RowRemoved);
        hub.Send(ev::RepaintFromIndex, 0, b);
        break;
    default:
        break;
    }
}

// ---- Commands of the cells ----

void cuiMain::ImportCustomDisplay() { ::ImportCustomDisplay(); }
// The leading :: reaches the free function; without it the member would call itself without end.
void cuiMain::ExportCustomDisplay() { ::ExportCustomDisplay(); }
void cuiMain::ImportCallList() { ::ImportCallList(); }
void cuiMain::ExportCallList() { ::ExportCallList(); }

void cuiMain::CloseMainForm() {
    if (MainForm) MainForm->close();
}

bool cuiMain::IsCurrentSheetPrintable() const { return CurrentSheet && CurrentSheet->IsPrintable(); }

int cuiMain::EditTopSubItemCount() const {
    // Gives -1 if the menu or its edit item is missing, and 0 if the item exists without a
    // submenu.
    if (!Menu) return -1;
    QAction* item = Menu->FindItemByCell(nullptr, cells::CL_Menu_Edit_Top);
    if (!item) return -1;
    return item->menu() ? static_cast<int>(item->menu()->actions().size()) : 0;
}

void cuiMain::MarkMemoRepost() {
    if (indEnviron* env = Environ()) env->View.MemoForceRefresh = 1;
}

CellAutoSaveList* cuiMain::AutoSaveList() { return &AutoSaveListForCells(); }

// ---- Documents and the language switch (tool host) ----

int cuiMain::OpenDocument(const std::string& path, bool untitled) { return OpenDocumentOp(path, untitled); }

void cuiMain::SelectLanguage(int language) { TheGLang().SelectLanguage(language); }

void cuiMain::RenewOptionCache() {
    auto fresh = std::make_unique<cmcFCache>();
    // The new cache is made current before the assignment below frees the old one, so the global
    // pointer never refers to freed memory.
    SetTheFCache(fresh.get());
    option_cache_ = std::move(fresh);
}

void cuiMain::RebuildMainMenu() {
    if (!Menu) return;
    // The source is set again before building, because the menu texts depend on the language now
    // selected.
    Menu->SetSource(TheGTex(), "GI_Menu_Main");  // not-a-text-key: _Body
    Menu->Build();
}

void cuiMain::ReloadLanguage() { ReloadProgramLanguage(*this); }

void cuiMain::ShowLanguageDialog(const cmcCellCapsule&) {
    OpenLanguageDialog(MainForm, LookupText("GI_Sys_AppTitle"), TheGTex(), "GI_Sheet_LanguageSel", tree_images_);
}

void cuiMain::SetSecurityEdit(int on) {
    // The caution appears only when switching on. Any answer but OK turns the request into 0,
    // which equals the present state, so the next line returns.
    if (SecurityEditOn == 0 && on != 0 && AskOkCancel("GI_Mess_SecurityEdit_Caution") != kIdOk) on = 0;
    // Compared as yes or no, so another non-zero value does not count as a change and causes no
    // rebuild.
    if ((on != 0) == (SecurityEditOn != 0)) return;
    SecurityEditOn = on != 0 ? 1 : 0;
    TheEvMan().Post(ev::RebuildTree);
}

// The tree shows the roaming pages only while the switch is on, so a change rebuilds it.
void cuiMain::SetRoamEdit(bool on) {
    // Without a change no rebuild is posted, so the call at the end of a clone read costs nothing
    // while the switch is already off.
    if (on == (RoamEdit != 0)) return;
    RoamEdit = on ? 1 : 0;
    TheEvMan().Post(ev::RebuildTree);
}
