// The model's side of loading images and of the program's start: the options word an image
// brings, the image conversion between the file layout and the editor's, the model change and
// the command-line switches.
#include <QCoreApplication>
#include <cctype>
#include <cstdlib>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/convert.h"
#include "image/listops.h"
#include "image/pack.h"
#include "mainwin/indMain.h"
#include "tools/modeloptiondialog.h"

namespace {

constexpr int kOptionWordByte = 106778;
constexpr uint32_t k2Tone = 1u << 6;
constexpr uint32_t k5Tone = 1u << 7;
constexpr uint32_t kPair = 1u << 10;

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Leaves exactly one of the two tone bits set. With both set, 0x00C0 becomes 0x0040; with neither,
// 0x0400 loses the pair bit and becomes 0x0040. A word with k5Tone alone, such as 0x0480, keeps
// its pair bit.
uint32_t indMain::NormalisedOptionWord(uint32_t word) {
    if ((word & k2Tone) && (word & k5Tone)) word &= ~k5Tone;
    if (!(word & (k2Tone | k5Tone))) word = (word & ~kPair) | k2Tone;
    return word;
}

void indMain::ApplyImageOptions(cmcEeprom& image) {
    pack::Dynamic2Static(image, pack::HostPackContext());
    if (image.IsValidRange(kOptionWordByte, 2)) {
        // The high byte is stored first: the bytes 0x04 and 0x40 give 0x0440. An image too short
        // to hold both bytes leaves the options as they are.
        const uint32_t word = (image.GetByte(kOptionWordByte) << 8) | image.GetByte(kOptionWordByte + 1);
        indEnviron* env = Environ();
        if (env != nullptr && word != static_cast<uint32_t>(env->ModelOptionFlags)) {
            env->ModelOptionFlags = static_cast<int32_t>(NormalisedOptionWord(word));
            SetOptionFlagsFromWord(static_cast<uint32_t>(env->ModelOptionFlags));
            RebuildTree();
        }
    }
    // Not interactive, so no question is asked and ChangeModel leaves the document alone. If model
    // 0 is already in use the call does nothing.
    ChangeModel(0, false);
    ConvertImageForFile(image, 0);
}

void indMain::ShowModelOptions(int /*model_type*/) {
    TForm2 dialog(MainForm);
    dialog.exec();
}

void indMain::ConvertImageForFile(cmcEeprom& image, int direction) { ConvertImage(image, direction, 0); }

void indMain::ConvertImage(cmcEeprom& image, int direction, int /*for_radio*/) {
    convert::ConvertImage(image, direction, convert::HostConvertContext());
}

void indMain::ChangeModel(int model, bool interactive) {
    indEnviron* env = Environ();
    if (env == nullptr || model == env->ModelType) return;
    if (interactive && ShowAppMessage(LookupTextBlock("GI_AppMess_ChangeModel"), LookupText("GI_Sys_AppTitle", 0),
                                      mb::kOkCancel | mb::kIconWarning | mb::kTopmost) != kIdOk)
        return;
    // The new model's files are read over copies of the images in use: a file that cannot be
    // read leaves the old model, its images and the document as they were.
    const cmcEeprom old_default(Default), old_extended(Extended);
    // Only InitialFileError is handled here; any other exception passes to the caller without the
    // two images being put back.
    try {
        LoadInitialImages(model);
    } catch (const InitialFileError&) {
        Default.Assign(old_default);
        Extended.Assign(old_extended);
        return;
    }
    // The model number is stored only once its files have been read, so a failed load leaves it
    // matching the restored images.
    env->ModelType = model;
    pack::UnpackDefaultImage(Default, {nullptr, Options.Opt2Tone});
    // Only a change made by the user starts a new document from the default image. The extended
    // image and the view type go in before PackImage, so that packing works on the completed
    // document.
    if (interactive) {
        Document.Assign(Default);
        InsertExtendedImage(Document);
        SetViewTypeNibble(Document);
        pack::PackImage(Document, pack::HostPackContext());
        Pristine = 1;
        TakeCompareCopy();
        SetDocumentFileName({});
        InitDigStatusSavedFields();
    }
    // From here on both kinds of change do the same: the adjustment state is reset and the tree
    // rebuilt.
    Adjust().Mode = 0;
    AdjustDataShown = 0;
    RebuildTree();
    TheEvMan().Send(ev::DropMchContext);
}

bool indMain::RunRegistryExport(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        const size_t colon = arg.find(':');
        // The whole part before the first colon has to equal the switch, and case matters here. In
        // "/otap_reg:A:B" the key is "A:B", since later colons stay in it.
        if (colon == std::string::npos || colon == 0 || arg.compare(0, colon, "/otap_reg") != 0) continue;
        const std::string key = arg.substr(colon + 1);
        // The first matching argument ends the search. The result is true even without an
        // environment, when nothing is written: it says that the switch was found.
        if (const indEnviron* env = Environ()) {
            // The key is a name inside the settings file; the store refuses any other.
            env->RegWriteString(SettingsRoot::CurrentUser, key + "AutoSave", env->AutoSaveFolder, "AutoSave Directory");
            env->RegWriteString(SettingsRoot::CurrentUser, key + "SystemProtocol", "7", "SystemProtocol");
        }
        return true;
    }
    return false;
}

void indMain::RunCommandLineSwitches(const std::vector<std::string>& args) {
    const indEnviron* env = Environ();
    for (const std::string& arg : args) {
        // The maker switch is "/" followed by the maker word.
        const std::string a = Lower(arg);
        // The argument is compared in lower case without its slash. A lone "/" is skipped, and so
        // is a word longer than the significant characters, before Matches is called.
        if (env != nullptr && !env->MakerWord.IsEmpty() && a.size() > 1 && a[0] == '/' &&
            a.size() - 1 <= RememberedPassword::kSignificantChars && env->MakerWord.Matches(a.substr(1)))
            EnterMakerMode();
    }
    // Each switch has its own loop, so the order on the command line does not matter: the maker
    // caution comes before the factory one even if "/factory_adj" is written first.
    for (const std::string& arg : args)
        if (Lower(arg) == "/factory_adj") EnterFactoryAdjust();
    for (const std::string& arg : args)
        if (Lower(arg) == "/plain_kpd") plain_file_switch_ = true;
    for (const std::string& arg : args)
        if (Lower(arg) == "/write_all") WriteAll = 1;
}

void indMain::ShowBetaNotice() {
    const std::string text = LookupText("GI_Sys_BRC", 0);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The text counts as a number only if strtol reads it to the end. "0" therefore suppresses the
    // notice, while an empty text, "0x" or any non-zero number lets it appear.
    const bool number = !text.empty() && end != nullptr && *end == '\0';
    if (number && value == 0) return;
    const std::string title = LookupText("GI_Sys_AppTitle", 0);
    ShowAppMessage(title + " Beta Version", title + "(Beta)", mb::kOk | mb::kIconWarning | mb::kTopmost);
}

std::vector<std::string> indMain::CommandLine() const {
    // A filled Arguments list replaces the real command line. Otherwise Qt's list is used, which
    // starts with the program's own name.
    if (!Arguments.empty()) return Arguments;
    std::vector<std::string> args;
    for (const QString& a : QCoreApplication::arguments()) args.push_back(a.toStdString());
    return args;
}
