/*
 * Gives the cell cases their shared ways to show a cell that does not apply, write back a record
 * and reach the document image. Text and font colour belong to the current call, while alignment
 * and flags go through MutableCell into the caller's cell definition and stay there after it. The
 * image accessors ask InImage before they touch a byte, so a short or missing image gives none or
 * false. Segment texts reach their editors as spans over the live bytes, together with user glyphs
 * read afresh from the image. CommitRecord ends an edit made on the decoded record; direct image
 * writes do without it.
 */
#include "cells/casekit.h"

#include "cells/cellcanvas.h"
#include "cells/cellops.h"
#include "cells/editsegfont.h"
#include "cells/segfont.h"
#include "common/cmcEeprom.h"
#include "common/cmcGLang.h"
#include "common/indEnviron.h"
#include "image/imagebits.h"

namespace cells {

// The caller owns the cell definitions it hands to the engine; the engine writes their
// alignment and flag bits as the caller expects.
cmcCellObj& MutableCell(CellFrame& frame) { return const_cast<cmcCellObj&>(*frame.Capsule.Cell); }

void SetCellFlag(CellFrame& frame, int flag, bool on) { MutableCell(frame).SetFlag(flag, on); }

void AddCellFlag(CellFrame& frame, int flag) { MutableCell(frame).SetFlag(flag, true); }

// The two parts are joined as they are, with no separator added between them.
std::string HelpFilePath() {
    cmcGLang* lang = TheGLangOrNull();
    if (!lang) return {};
    return cmcGLang::ProgramFolder() + lang->LookupHelpText("GI_Sys_MyHelpFile", 0);
}

bool HelpCommandDisabled() {
    const indEnviron* env = Environ();
    if (!env) return true;
    const indViewState& view = env->View;
    return (view.HelpPane && view.HelpPane->isVisible()) || view.HelpPaneDocked == 0;
}

namespace {

// The size is compared with the image first, so the subtraction cannot go below zero, and offset +
// size is never formed, so it cannot overflow. With 100 bytes and size 4, offset 96 passes and 97
// fails.
bool InImage(const CellFrame& frame, int offset, int size) {
    return frame.Image != nullptr && offset >= 0 && size <= frame.Image->Size() && offset <= frame.Image->Size() - size;
}

}  // namespace

void NotApplicableStyle(CellFrame& frame) {
    if (!frame.Drawing()) return;
    frame.Capsule.Text = "----";
    Align(frame, 1, 1);
    frame.Capsule.Canvas->SetFontColor(clSilver);
}

// The results are string literals, so the pointer stays valid for the whole run. The last return
// catches a number outside the enumeration.
const char* NaTextOf(NaText form) {
    switch (form) {
        case NaText::Dashes4:
            return "----";
        case NaText::Dashes3:
            return "---";
        case NaText::Dash1:
            return "-";
        case NaText::Dashes4Pad:
            return "----  ";
        case NaText::Empty:
            return "";
    }
    return "----";
}

// May be called off the canvas: the text is set anyway, and SetFontColour ignores a missing
// canvas.
void NotApplicable(CellFrame& frame, NaForm form) {
    frame.Capsule.Text = NaTextOf(form.text);
    if (form.centre) Align(frame, 1, 1);
    if (form.silver_drawn) SetFontColour(frame, clSilver);
}

bool HeaderRowForm(CellFrame& frame) {
    if (frame.Index != 0) return false;
    frame.Capsule.Text = "----";
    return true;
}

void SetFontColour(CellFrame& frame, TColor colour) {
    if (frame.Capsule.Canvas) frame.Capsule.Canvas->SetFontColor(colour);
}

void Greyed(CellFrame& frame) { SetFontColour(frame, clSilver); }

// Both fields are written on each call, so a caller that gives only the horizontal value also puts
// the vertical one back to middle.
void Align(CellFrame& frame, int horizontal, int vertical) {
    cmcCellObj& cell = MutableCell(frame);
    cell.HAlign = static_cast<uint8_t>(horizontal);
    cell.VAlign = static_cast<uint8_t>(vertical);
}

// The store comes first, so that whatever repaints after the notification finds the new record.
void CommitRecord(CellFrame& frame) {
    frame.Rec.StoreAndReload();
    ForgetPaintShare();
    NotifyMemoryChannelWindow(frame.Capsule);
}

namespace {
SegUserGlyphs DocumentUserGlyphs(const CellFrame& frame) {
    // Two bytes each, so the patterns fill 32 bytes, 106944 to 106975. If the image does not reach
    // that far, the editor gets the value-initialised set.
    constexpr int kUserCharacters = 106944;  // 16 big-endian patterns
    SegUserGlyphs user{};
    if (InImage(frame, kUserCharacters, 32))
        user = UserGlyphsFromBytes(std::span<const uint8_t>(frame.Image->Bytes() + kUserCharacters, 32));
    return user;
}
}  // namespace

int EditDocumentSegText(CellFrame& frame, std::span<uint8_t> field) {
    return EditSegTextNarrow(frame.Capsule, field, DocumentUserGlyphs(frame), &frame.Result);
}

int EditDocumentSegTextWide(CellFrame& frame, std::span<uint8_t> field) {
    return EditSegTextWide(frame.Capsule, field, DocumentUserGlyphs(frame), &frame.Result);
}

// The span points into the image itself, so an edit changes the document with no store step. A
// place outside gives 0, which callers testing for 1 take as no change.
int EditImageSegText(CellFrame& frame, int offset) {
    if (!InImage(frame, offset, 8)) return 0;
    return EditDocumentSegText(frame, std::span<uint8_t>(frame.Image->Bytes() + offset, 8));
}

std::optional<int> ImageBit(const CellFrame& frame, int offset, int bit) {
    if (!InImage(frame, offset, 1) || bit < 0 || bit > 7) return std::nullopt;
    return imgbits::TestBit(*frame.Image, offset, bit) ? 1 : 0;
}

bool SetImageBit(CellFrame& frame, int offset, int bit, bool on) {
    if (!InImage(frame, offset, 1) || bit < 0 || bit > 7) return false;
    imgbits::SetBit(*frame.Image, offset, bit, on);
    return true;
}

std::optional<int> ImageNibble(const CellFrame& frame, int offset, int nibble) {
    if (!InImage(frame, offset, 1) || nibble < 0 || nibble > 1) return std::nullopt;
    // The high bit is passed first: nibble 1 is bits 7 to 4, nibble 0 is bits 3 to 0.
    return imgbits::GetBits(*frame.Image, offset, 4 * nibble + 3, 4 * nibble);
}

bool SetImageNibble(CellFrame& frame, int offset, int nibble, int value) {
    if (!InImage(frame, offset, 1) || nibble < 0 || nibble > 1) return false;
    imgbits::SetBits(*frame.Image, offset, 4 * nibble + 3, 4 * nibble, value);
    return true;
}

std::optional<int> ImageByte(const CellFrame& frame, int offset) {
    if (!InImage(frame, offset, 1)) return std::nullopt;
    return frame.Image->GetByte(offset);
}

// Only the low 8 bits are kept: 300 would be stored as 44 and still return true, so the caller
// must limit the value.
bool SetImageByte(CellFrame& frame, int offset, int value) {
    if (!InImage(frame, offset, 1)) return false;
    frame.Image->SetByte(offset, static_cast<uint8_t>(value));
    return true;
}

std::optional<uint32_t> ImageBe16(const CellFrame& frame, int offset) {
    if (!InImage(frame, offset, 2)) return std::nullopt;
    return static_cast<uint32_t>(imgbits::GetBE16(*frame.Image, offset));
}

bool SetImageBe16(CellFrame& frame, int offset, uint32_t value) {
    if (!InImage(frame, offset, 2)) return false;
    imgbits::SetBE16(*frame.Image, offset, static_cast<int>(value & 0xFFFF));
    return true;
}

// The halves are made unsigned before the shift, so a set top bit does not overflow a signed int.
// Bytes 00 01 00 02 read as 65538.
std::optional<uint32_t> ImageBe32(const CellFrame& frame, int offset) {
    if (!InImage(frame, offset, 4)) return std::nullopt;
    return static_cast<uint32_t>(imgbits::GetBE16(*frame.Image, offset)) << 16 |
           static_cast<uint32_t>(imgbits::GetBE16(*frame.Image, offset + 2));
}

bool SetImageBe32(CellFrame& frame, int offset, uint32_t value) {
    // One check covers all four bytes before the first write, so a value is never left half
    // written at the end of the image.
    if (!InImage(frame, offset, 4)) return false;
    imgbits::SetBE16(*frame.Image, offset, static_cast<int>(value >> 16));
    imgbits::SetBE16(*frame.Image, offset + 2, static_cast<int>(value & 0xFFFF));
    return true;
}

}  // namespace cells
