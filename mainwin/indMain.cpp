/*
 * Supplies the model-specific answers the shared main window asks for through virtual calls: model
 * code, address ranges, newer-data lock and status bar layout. Most overrides run the base version
 * first and then add to its result. The controller registers itself as the global instance and as
 * an event listener when built, and undoes both when destroyed. The view type links the tree and
 * the document: a rebuild names the model in the root and stores the variant in the image.
 */
#include "mainwin/indMain.h"

#include <QTreeWidget>
#include <cstdlib>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "image/pack.h"
#include "mainwin/iuiTree.h"
#include "platform/statusbar.h"
#include "sheets/sheetdesc.h"

namespace {

indMain* g_main = nullptr;

constexpr int kNewerLockByte = 109860;

}  // namespace

indMain* TheMain() { return g_main; }

indMain::indMain(const std::string& program_folder) : cuiMain("PQ6110K", kDocumentSize, program_folder) {
    indMain::InitModelInfo();
    if (g_main == nullptr) g_main = this;
    TheEvMan().AddListener(&EvMethod<indMain, &indMain::OnModelEvent>, this);
}

// The windows go while this object still listens to the hub. The key watch belongs to the
// application, so its guarded pointer may already be null, which delete accepts.
indMain::~indMain() {
    Printer.reset();  // may end a running list job, which still sends its events
    CloseOwnWindows();
    delete key_filter_.data();
    TheEvMan().RemoveListener(&EvMethod<indMain, &indMain::OnModelEvent>, this);
    if (g_main == this) g_main = nullptr;
}

void indMain::InitModelInfo() {
    cuiMain::InitModelInfo();
    EndAddress = kEndAddress;
    ModelCode = kModelCode;
    SubCode = 0;
    AltModelCode = 0;
    ModelInfoReceived = false;
    AltModelFlags() = {};
}

void indMain::SetOptionFlagsFromWord(uint32_t word) { SetOptionFlags(ModelOptionFlags::FromWord(word)); }

// The registry export ends the program before any widget exists. The option flags are set ahead of
// the base build, so that it already sees them.
void indMain::BuildUi(QWidget* form, TCustomImageList* tree_images, TCustomImageList* bar_images) {
    const std::vector<std::string> args = CommandLine();
    if (RunRegistryExport(args)) throw ProgramEndRequest{0};
    SetOptionFlagsFromWord(ModelOptionWord());
    cuiMain::BuildUi(form, tree_images, bar_images);
    Printer = std::make_unique<cuiPrinter>(form);
    ShowBetaNotice();
    RunCommandLineSwitches(args);
    WatchMakerKeys();
}

void indMain::RebuildTree() {
    cuiMain::RebuildTree();
    const int variant = ViewType();
    if (Tree && Tree->View()) {
        if (QTreeWidgetItem* root = Tree->View()->topLevelItem(0)) {
            // The name is appended, so the root text must be fresh from the base rebuild or the
            // name would appear twice.
            const std::string model = FormatTextArgs("%s", {LookupText("GI_AppInd_Model", variant)});
            root->setText(0, root->text(0) + QString::fromStdString(model));
        }
    }
    // Only the high four bits change: variant 2 turns 0x15 into 0x25.
    if (Document.IsValidAddress(kViewTypeByte))
        Document.SetByte(kViewTypeByte,
                         static_cast<uint8_t>((variant << 4) | (Document.GetByte(kViewTypeByte) & 0x0F)));
}

// Unpacks a copy, leaving the caller's image as it is. A text that is not a number reads as 0,
// which turns the lock off.
bool indMain::IsNewerDataLocked(const cmcEeprom& image) const {
    if (image.Size() < kDocumentSize) return false;
    const long lock = std::atol(LookupText("GI_Sys_LockoutNewerData", 0).c_str());
    if (lock == 0) return false;
    cmcEeprom copy(image);
    pack::Dynamic2Static(copy, pack::HostPackContext());
    return copy.GetByte(kNewerLockByte) != 0;
}

void indMain::CheckWarnings(int* errors, int* warnings) {
    cuiMain::CheckWarnings(errors, warnings);
    TheEvMan().Post(ev::RefreshTreeIcons);
    TheEvMan().Post(ev::TreeUpdated);
}

// The second range {1, 0} starts past its end and so is empty. Open (3) and save (2) take the
// default, which ends at kEndAddress.
CloneAddressRanges indMain::NewAddressRanges(int kind) {
    switch (kind) {
    case 0:
        return {{1024, 65407}, {1, 0}};
    case 5:
        return {{0, 214}, {1, 0}};
    case 6:
        return {{0, 8}, {1, 0}};
    case 7:
        return {{0, 11999}, {1, 0}};
    default:
        return {{0, 65407}, {1, 0}};
    }
}

void indMain::LayoutStatusBar() {
    // The status text takes what the other panels leave, but at least 100 pixels.
    if (!StatusBar || StatusBar->Panels().empty()) return;
    // Middle panels of 50 and 80 take 134; with a bar 400 wide and 20 high, the last takes 22 and
    // the text gets 244.
    int others = 0;
    for (size_t i = 1; i + 1 < StatusBar->Panels().size(); ++i) others += StatusBar->Panels()[i].width + 2;
    const int last = StatusBar->Panels().size() > 1 ? StatusBar->height() + 2 : 0;
    StatusBar->Panels()[0].width = std::max(100, StatusBar->width() - others - last);
    StatusBar->update();
}

int indMain::ModelVariantFromInfo() const { return GetRadioType(); }
