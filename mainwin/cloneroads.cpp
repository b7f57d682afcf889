// The clone roads of the main controller: clone read (and the adjust read that starts the
// adjustment after it), clone information and clone write. Each road is a chain of clone
// manager jobs whose completions run the next step; the hooks check every model-information
// reply and every received image before a completion sees them.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cells/caseadjust.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/cmcCloneDrv.h"
#include "image/imageops.h"
#include "image/indCloneMan.h"
#include "image/layout.h"
#include "image/listops.h"
#include "image/pack.h"
#include "mainwin/indMain.h"
#include "mainwin/jobcall.h"
#include "platform/messagebox.h"
#include "sheets/cuiInformation.h"

namespace {

// This offset indexes the raw reply, while the other offsets here index the decoded one.
// DecodeModelInfo compares the byte with the decoded size.
constexpr int kModelInfoLength = 0;
// The reply byte at this offset may be 0 to 3. A higher value ends the job as refused, and an
// accepted one is copied into the outgoing image at kOutgoingStateByte.
constexpr int kRefusalByte = 35;
constexpr int kLastRefusalAccepted = 3;
// Four hexadecimal characters start here, at offsets 55 to 58, most significant first.
constexpr int kEndDigits = 55;
constexpr int kBlockSizeByte = 102;
// A reply must reach the block size byte (the end address is rounded with it).
constexpr int kShortestReply = kBlockSizeByte + 1;
// An escape stands for no byte itself: the byte after it, ORed with 0xF0, is the decoded one.
constexpr uint8_t kEscape = 0xFF;
constexpr int kPasswordAsked = 0x08;
// In OnReadModelInfo this bit overrules kPasswordAsked: a reply with both bits set goes on without
// the password question.
constexpr int kPasswordWaived = 0x10;
constexpr int kPasswordFlagsByte = 53;
constexpr int kOutgoingStateByte = 1032;
// The high four bits of this image byte are compared with GetRadioType() before a write.
constexpr int kImageVariantByte = 106619;
constexpr int kImageClonePasswordByte = 106782;

// Message boxes of the roads: all lines of `key`, caption "GI_Sys_AppTitle", topmost.
int RoadBox(const std::string& key, uint32_t flags) {
    return ShowAppMessage(LookupTextBlock(key), LookupText("GI_Sys_AppTitle"), flags | mb::kTopmost);
}

}  // namespace

// ---- cuiMain: hooks ----

void cuiMain::BindCloneHooks() {
    clone_man_->SetModelInfoHook(&JobCall<cuiMain, &cuiMain::DecodeModelInfo>, this);
    clone_man_->SetImageHook(&JobCall<cuiMain, &cuiMain::CheckReceivedImage>, this);
}

// Results that already failed, and jobs of other kinds, pass through unchanged. Otherwise the
// reply is unescaped into ModelInfoReply, or job->Result is changed so that the completion stops.
void cuiMain::DecodeModelInfo(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk || job->JobKind != kJobModelInfo) return;
    if (job->ModelCode != ModelCode) {
        job->Result = kCloneModelInfoRefused;
        return;
    }
    // Each 16-bit code is split high byte first: 0x1234 gives 0x12, 0x34.
    ModelInfoCodes = {static_cast<uint8_t>(job->ModelCode >> 8), static_cast<uint8_t>(job->ModelCode),
                      static_cast<uint8_t>(job->SubCode >> 8), static_cast<uint8_t>(job->SubCode)};
    // MatchModel sets Carried only while ModelInfoReceived is false, so once a matching radio has
    // answered the flag stays cleared there. Both lines run before the length checks and hold even
    // if the reply is refused below.
    alt_model_.Carried = false;
    ModelInfoReceived = true;

    const cmcBuff& raw = job->ModelInfo;
    std::vector<uint8_t> decoded;
    decoded.reserve(static_cast<size_t>(raw.Length()));
    bool dangling_escape = false;
    for (int i = 0; i < raw.Length(); ++i) {
        const uint8_t b = raw.Data()[i];
        if (b != kEscape) {
            decoded.push_back(b);
        } else if (i + 1 < raw.Length()) {
            // The pre-increment consumes the second byte of the pair, so it is not decoded again.
            // FF 03 gives F3, and FF 0F gives a literal FF.
            decoded.push_back(static_cast<uint8_t>(raw.Data()[++i] | 0xF0));
        } else {
            dangling_escape = true;
        }
    }
    // The length byte must count the decoded bytes; a reply too short to hold the block size,
    // a block size of 0 or an escape without its byte is refused as well (each would make the
    // end address and the write frames meaningless).
    if (raw.Length() == 0 || dangling_escape || raw.Data()[kModelInfoLength] != decoded.size() ||
        static_cast<int>(decoded.size()) < kShortestReply || decoded[kBlockSizeByte] == 0) {
        // ModelInfoReply is left untouched by this refusal, so it still holds what it held before
        // the job.
        job->Result = kCloneModelInfoRefused;
        return;
    }
    // Clearing first makes offsets beyond a short reply read as 0 instead of bytes of an earlier
    // radio. The copy is cut to the array size.
    ModelInfoReply.fill(0);
    std::copy_n(decoded.begin(), std::min<size_t>(decoded.size(), ModelInfoReply.size()), ModelInfoReply.begin());
    // The reply is stored before this refusal, so its fields can still be read although the job
    // counts as failed.
    if (ModelInfoReply[kRefusalByte] > kLastRefusalAccepted) job->Result = kCloneRadioStateRefused;
}

// The full header check comes first, so IsNewerDataLocked judges only images whose header and end
// mark were accepted.
void cuiMain::CheckReceivedImage(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk || job->JobKind != kJobRead) return;
    if (CheckCloneHeader(job->Image, true) != 0) {
        job->Result = kCloneImageRefused;
    } else if (IsNewerDataLocked(job->Image)) {
        job->Result = kCloneNewerDataRefused;
    }
}

// Turns the four hexadecimal digits into an address and moves it to the last byte of its block.
// With digits "1234" and block size 16, v is 4660, v % 16 is 4, and the result is 4671 (0x123F).
int cuiMain::EndAddressOf(const std::array<uint8_t, kModelInfoSize>& info) {
    int v = 0;
    // The weights run 4096, 256, 16, 1. A character that is no hexadecimal digit adds nothing but
    // still uses up its place.
    int weight = 4096;
    for (int i = kEndDigits; i < kEndDigits + 4; ++i) {
        const int c = std::toupper(info[static_cast<size_t>(i)]);
        if (c >= '0' && c <= '9') {
            v += weight * (c - '0');
        } else if (c >= 'A' && c <= 'F') {
            v += weight * (c - 'A' + 10);
        }
        weight /= 16;
    }
    const int s = info[kBlockSizeByte];
    // A block size of 0 would divide by zero below, so the address is returned unrounded.
    if (s == 0) return v;
    // An address already on a block boundary takes in that whole block: 0x1240 with block size 16
    // gives 0x124F.
    return v + s - (v % s) - 1;
}

// ---- cuiMain: clone read ----

void cuiMain::StartCloneRead() {
    // The save question of a modified document comes first (Cancel: nothing happens).
    if (AskSaveChanges(false) == kIdCancel) return;
    // Tested after the question, so the answer holds for the moment the job starts and not for the
    // moment the command was given.
    if (clone_man_->IsBusy()) return;
    TheEvMan().SendText(ev::StoreMemo, "");
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    clone_man_->StartModelInfoRead(&JobCall<cuiMain, &cuiMain::OnReadModelInfo>, this);
}

void cuiMain::StartAdjustRead() {
    AskAdjustReadPassword();
    // Every early return before the read sets Mode back to 0, because OnCloneReadDone starts the
    // adjustment whenever it finds 2.
    if (AdjustReadAccess == 0) {
        adjust_.Mode = 0;
        return;
    }
    if (RoadBox("GI_Mess_Adjust_Caution", mb::kOkCancel | mb::kIconWarning) != kIdOk) {
        adjust_.Mode = 0;
        return;
    }
    if (clone_man_->IsBusy()) {
        // Left at 2, the next ordinary read would start the adjustment.
        adjust_.Mode = 0;
        return;
    }
    adjust_.Mode = 2;
    // The factory-adjust mode reads no image: the radio enters its adjustment mode at once.
    if (FactoryAdjustOn != 0) {
        EnterFactoryAdjustMode();
        return;
    }
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    clone_man_->StartModelInfoRead(&JobCall<cuiMain, &cuiMain::OnReadModelInfo>, this);
}

void cuiMain::OnReadModelInfo(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk || clone_man_->IsBusy()) return;
    // The ranges live in a member because the job gets a pointer to them and runs on after this
    // method returns. OnCloneReadDone releases them.
    JobRanges = NewAddressRanges(1);
    (*JobRanges)[0].last = EndAddressFromInfo();
    clone_man_->SetImageSize(Document.Size());
    clone_man_->StartCloneRead(&*JobRanges, &JobCall<cuiMain, &cuiMain::OnCloneReadDone>, this);
}

void cuiMain::OnCloneReadDone(dst_CDrv_Result* job) {
    if (job->Result == kCloneOk) {
        // The document is built in layers: defaults, extended block, packing, then the received
        // bytes on top. Addresses the radio does not deliver therefore keep their default values,
        // and a different order would overwrite received data.
        Document.Assign(Default);
        InsertExtendedImage(Document);
        pack::PackImage(Document, pack::HostPackContext());
        CopyReceivedImage(&Document, &job->Image);
        // Second gets the received bytes too, but without the options that ApplyImageOptions then
        // sets in Document.
        CopyReceivedImage(&Second, &job->Image);
        ApplyImageOptions(Document);
        MarkModified();
        // With an empty name GetDocumentFileName falls back to "Untitled", so the data read is not
        // tied to the file that was open before.
        SetDocumentFileName("");
        InitDigStatusSavedFields();
        if (indEnviron* env = Environ()) env->ViewType = ModelVariantFromInfo();
        // Runs only after the document is filled and the view type is taken from the reply.
        if (adjust_.Mode == 2) StartAdjustment();
        if (indEnviron* env = Environ()) env->View.AdjustValuesRequested = 0;
        cells::ClearAdjRefKindSent();
        // Closing before the rebuild records the sheet's position; the CloseSheet inside
        // RebuildTree then finds no sheet and returns.
        CloseSheet();
        RebuildTree();
        TheEvMan().Send(ev::UpdateTree);
        SetRoamEdit(false);
        AutoSaveImage(0);
    }
    // Released after a failed job as well, since the next read creates its own ranges.
    JobRanges.reset();
}

// ---- cuiMain: clone information ----

void cuiMain::ReadCloneInfo() {
    if (clone_man_->IsBusy()) return;
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    clone_man_->StartModelInfoRead(&JobCall<cuiMain, &cuiMain::OnCloneInfoRead>, this);
}

void cuiMain::OnCloneInfoRead(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk) return;
    // The window frees itself when it closes.
    new cuiInformation(MainForm, LookupText("GI_Sys_AppTitle"), TheGTex(), "GI_Sheet_CloneInfo", tree_images_);
}

// ---- cuiMain: clone write ----

void cuiMain::StartCloneWrite() {
    // Open cell editors are closed first, so that the write does not start with an edit still in
    // progress.
    CloseCellEditors();
    if (clone_man_->IsBusy()) return;
    TheEvMan().SendText(ev::StoreMemo, "");
    clone_man_->SetModelCodes(static_cast<uint16_t>(ModelCode), 0);
    clone_man_->StartModelInfoRead(&JobCall<cuiMain, &cuiMain::OnWriteModelInfo>, this);
}

void cuiMain::OnWriteModelInfo(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk || clone_man_->IsBusy()) return;
    clone_man_->SetImageSize(Document.Size());
    // The document is converted in a copy: the write leaves it, its name and its modified
    // state as they were.
    cmcEeprom copy(Document);
    ConvertImage(copy, 1, 1);
    // The kind is 1 in maker mode and 0 otherwise. The base NewAddressRanges ignores it, so it
    // matters only to an override.
    JobRanges = NewAddressRanges(MakerModeOn != 0 ? 1 : 0);
    clone_man_->StartCloneWrite(copy, &*JobRanges, &JobCall<cuiMain, &cuiMain::OnCloneWriteDone>, this);
}

// On success the sheet is closed and the image auto-saved before the message appears; a failed
// write only releases the ranges.
void cuiMain::OnCloneWriteDone(dst_CDrv_Result* job) {
    if (job->Result == kCloneOk) {
        CloseSheet();
        AutoSaveImage(1);
        RoadBox("GI_Mess_CloneWrite_Succeeded", mb::kOk | mb::kIconInformation);
    }
    JobRanges.reset();
}

// ---- indMain: packed image ----

int indMain::GetPackedEndBlock(const cmcEeprom& image) {
    // An image too small for the header word gives 0.
    if (!image.IsValidRange(layout::kHdrPackedEnd, 2)) return 0;
    // Keeps the top nine bits of the word and sets the low seven, giving the last byte of a
    // 128-byte block: 0x1234 becomes 0x127F, 0x12C5 becomes 0x12FF.
    return (image.GetByte(layout::kHdrPackedEnd) << 8) | (image.GetByte(layout::kHdrPackedEnd + 1) & 0x80) | 0x7F;
}

// ---- indMain: clone read ----

void indMain::StartCloneRead() {
    // PasswordGiven is 1 once the password step is passed; PasswordPass is 1 while a second reply
    // is awaited after the password was entered. Both must start at 0, or an earlier attempt would
    // count for this one.
    PasswordGiven = 0;
    PasswordPass = 0;
    cuiMain::StartCloneRead();
}

void indMain::StartAdjustRead() {
    PasswordGiven = 0;
    PasswordPass = 0;
    cuiMain::StartAdjustRead();
}

// May run twice for one read. If a password is asked for and given, the model information is read
// again and this call ends with PasswordPass at 1; the second reply sets it to 0 and the image
// read starts.
void indMain::OnReadModelInfo(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk || clone_man_->IsBusy()) return;
    const uint8_t flags = ModelInfoReply[kPasswordFlagsByte];
    if ((flags & kPasswordAsked) == 0 || (flags & kPasswordWaived) != 0) {
        PasswordGiven = 1;
    } else if (PasswordPass == 1) {
        PasswordPass = 0;
    } else {
        AskClonePassword();
        if (PasswordGiven == 1) {
            clone_man_->StartModelInfoRead(&JobCall<cuiMain, &cuiMain::OnReadModelInfo>, this);
            PasswordPass = 1;
        }
    }
    // Stops both when no password was given and when the second reply is still on its way.
    if (PasswordGiven != 1 || PasswordPass != 0) return;
    // The pass is used up here, so the next read has to earn it again.
    PasswordGiven = 0;
    JobRanges = NewAddressRanges(1);
    (*JobRanges)[0].last = EndAddressFromInfo();
    clone_man_->SetWideAddress(true);
    clone_man_->SetImageSize(Document.Size());
    cmcCloneDrv::SetJobJustEnded(false);
    clone_man_->StartCloneRead(&*JobRanges, &JobCall<cuiMain, &cuiMain::OnCloneReadDone>, this);
}

// ---- indMain: clone write ----

void indMain::StartCloneWrite() {
    // With the key-load window open, the channel and data checks here and the confirmations in
    // OnWriteModelInfo are skipped.
    const bool key_load = Environ() && Environ()->View.KeyLoadWindowForm != nullptr;
    if (key_load) {
        WriteSecondPass = 0;
        PasswordGiven = 0;
        cuiMain::StartCloneWrite();
        return;
    }
    if (CountUsedChannels() == 0) {
        RoadBox("GI_AppMess_CloneErr_NoActualCh", mb::kOk | mb::kIconError);
        return;
    }
    int errors = 0;
    int warnings = 0;
    // Warnings are counted but do not stop the write; one error does. Both counts stay 0 while
    // there is no tree.
    CheckWarnings(&errors, &warnings);
    if (errors > 0) {
        RoadBox("GI_Mess_DataError", mb::kOk | mb::kIconError);
        return;
    }
    WriteSecondPass = 0;
    PasswordGiven = 0;
    PasswordPass = 0;
    cuiMain::StartCloneWrite();
}

// Can run three times for one write: the first reply leads to the confirmations, the second to the
// password question, and the third starts the write. Without a password the second reply already
// starts it.
void indMain::OnWriteModelInfo(dst_CDrv_Result* job) {
    if (job->Result != kCloneOk || clone_man_->IsBusy()) return;
    const bool key_load = Environ() && Environ()->View.KeyLoadWindowForm != nullptr;
    if (WriteSecondPass == 0 && !key_load) {
        // The confirmations, each only while every one before it was answered OK.
        if (MakerModeOn != 0 && AskMakerCaution() != kIdOk) return;
        // Only the high four bits count: 0x2A gives variant 2. An image that does not reach this
        // address counts as variant 0.
        const int image_variant = Document.IsValidAddress(kImageVariantByte) ? Document.GetByte(kImageVariantByte) >> 4 : 0;
        if (GetRadioType() != image_variant && AskModelTypeError() != kIdOk) return;
        if (!ConfirmProfilesDropped(false)) return;
        if (Document.IsValidAddress(kImageClonePasswordByte) && Document.GetByte(kImageClonePasswordByte) != 0 &&
            AskClonePassConfirm() != kIdOk)
            return;
        if (ShowWriteConfirmation() != 1) return;
        WriteSecondPass = 1;
        // The radio is asked again after the confirmations, so the password flags and state byte
        // used below come from a reply newer than the boxes.
        clone_man_->StartModelInfoRead(&JobCall<cuiMain, &cuiMain::OnWriteModelInfo>, this);
        return;
    }
    if ((ModelInfoReply[kPasswordFlagsByte] & kPasswordAsked) == 0) {
        PasswordGiven = 1;
        WriteSecondPass = 0;
    } else if (PasswordPass == 1) {
        PasswordPass = 0;
        WriteSecondPass = 0;
    } else {
        AskClonePassword();
        if (PasswordGiven == 1) {
            PasswordPass = 1;
            clone_man_->StartModelInfoRead(&JobCall<cuiMain, &cuiMain::OnWriteModelInfo>, this);
        }
    }
    // If the password is not given, WriteSecondPass stays 1 until the next StartCloneWrite resets
    // it.
    if (PasswordGiven != 1 || PasswordPass != 0) return;
    PasswordGiven = 0;
    // Must precede CheckOwnIds, which derives the document's own IDs from OwnSerial.
    ParseOwnSerial();
    OwnIdOk = 1;
    if (cuiMain::OwnIdOverwrite()) OwnIdOk = CheckOwnIds() ? 1 : 0;
    if (OwnIdOk == 0) return;

    cmcEeprom copy(Document);
    clone_man_->SetWideAddress(true);
    clone_man_->SetImageSize(copy.Size());
    JobRanges = NewAddressRanges(MakerModeOn != 0 ? 1 : 0);
    PrepareWriteImage(copy);
    ConvertImage(copy, 1, 1);
    if (!key_load) {
        // A true result means failure. Packing has to precede the end address, because
        // GetPackedEndBlock reads the header of the packed copy and the range is then cut to the
        // smaller end.
        if (pack::Static2Dynamic(copy, pack::HostPackContext())) {
            // The data does not fit the radio's memory: nothing half-packed is sent.
            JobRanges.reset();
            RoadBox("GI_Mess_DataError", mb::kOk | mb::kIconError);
            return;
        }
        (*JobRanges)[0].last = std::min(GetPackedEndBlock(copy), (*JobRanges)[0].last);
        PrepareOutputImage(copy);
    }
    // DecodeModelInfo let through at most 3 here, the same limit CheckCloneHeader puts on this
    // byte.
    copy.SetByte(kOutgoingStateByte, ModelInfoReply[kRefusalByte]);
    clone_man_->StartCloneWrite(copy, &*JobRanges, &JobCall<cuiMain, &cuiMain::OnCloneWriteDone>, this);
}

// ---- indMain: own IDs ----

void indMain::ParseOwnSerial() {
    // Set to 0 first, so a reply with a non-hexadecimal character leaves "no serial", which
    // DerivedOwnId turns into ID 0.
    OwnSerial = 0;
    const uint8_t* d = ModelInfoReply.data() + 37;
    for (int i = 0; i < 12; ++i)
        if (!std::isxdigit(d[i])) return;
    uint32_t serial = 0;
    // Only the last six of the twelve characters count, at most 24 bits: "0004D2" gives 1234.
    for (int i = 6; i < 12; ++i) {
        const int c = std::toupper(d[i]);
        serial = serial * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    OwnSerial = serial;
}

namespace {

int Word(const cmcEeprom& image, int at) { return (image.GetByte(at) << 8) | image.GetByte(at + 1); }

int InfoWord(const std::array<uint8_t, kModelInfoSize>& info, int at) {
    return (info[static_cast<size_t>(at)] << 8) | info[static_cast<size_t>(at + 1)];
}

// An own ID derived from the serial: its last `digits` digits plus the stored higher part.
long DerivedOwnId(uint32_t serial, int modulus, int high_part) {
    // Without a serial the ID is 0, whatever the stored higher part is.
    if (serial == 0) return 0;
    const long low = static_cast<long>(serial % static_cast<uint32_t>(modulus));
    // With modulus 10000 and higher part 3, serial 1234567 gives 34567. A remainder of 0 raises
    // the higher part by one: serial 120000 gives 40000.
    return low + (high_part + (low == 0 ? 1 : 0)) * static_cast<long>(modulus);
}

}  // namespace

std::string indMain::ImageConvOwnId() const {
    // Bit 0x80 of byte 2060 selects the derived ID; otherwise the word stored at 2050 is used.
    const long id = (Document.GetByte(2060) & 0x80) != 0 ? DerivedOwnId(OwnSerial, 10000, Document.GetByte(2056))
                                                          : Word(Document, 2050);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%05ld", id);
    return buf;
}

std::string indMain::ImageSstOwnId() const {
    // Works like ImageConvOwnId, but with bit 0x40, three serial digits and four printed places.
    const long id = (Document.GetByte(2060) & 0x40) != 0 ? DerivedOwnId(OwnSerial, 1000, Document.GetByte(2057))
                                                          : Word(Document, 2052);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04ld", id);
    return buf;
}

bool indMain::CheckOwnIds() {
    // A document without this area has nothing to compare and passes.
    if (!Document.IsValidRange(2048, 256)) return true;
    const ModelOptionFlags options = CurrentModelOptions();
    const auto& info = ModelInfoReply;
    auto radio_text = [&](int at, int n) { return std::string(reinterpret_cast<const char*>(info.data() + at), n); };
    // A check whose option is off passes. The text is cut to the radio's field width, since a
    // large ID prints longer than its padding.
    const bool a = !options.OptNxdnConv || ImageConvOwnId().substr(0, 5) == radio_text(86, 5);
    const bool b = !options.OptNxdnSst || ImageSstOwnId().substr(0, 4) == radio_text(91, 4);
    bool c = true;
    for (int i = 0; i < 5; ++i)
        if (Word(Document, 2100 + 2 * i) != InfoWord(info, 105 + 2 * i)) c = false;
    c = c || !options.OptMdc;
    const bool d = !options.OptTolq || Word(Document, 2110) == InfoWord(info, 115);
    const bool e = !options.OptTolq || Word(Document, 2114) == InfoWord(info, 117);
    const bool f = !options.OptTolq || Document.GetByte(2116) == info[119];
    if (a && b && c && d && e && f) return true;
    std::string text = LookupText("GI_Mess_Own_ID_Check_Warning", 0) + "\n" + LookupText("GI_Mess_Own_ID_Check_Warning", 1);
    // The lines in the order A, B, C, E, F, D.
    const std::pair<bool, int> lines[] = {{a, 2}, {b, 3}, {c, 4}, {e, 5}, {f, 6}, {d, 7}};
    for (const auto& [passed, line] : lines)
        if (!passed) text += "\n" + LookupText("GI_Mess_Own_ID_Check_Warning", line);
    // OK accepts the differences and lets the write go on; any other answer makes OnWriteModelInfo
    // stop.
    return ShowAppMessage(text, LookupText("GI_Sys_AppTitle"), mb::kTopmost | mb::kIconWarning | mb::kOkCancel) ==
           kIdOk;
}
