// The toolkit of the case families: the not-applicable forms, greyed text, alignment, the
// commit idiom, and image accessors that report a place outside the image to the case
// instead of ending the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cells/cellengine.h"

class cmcEeprom;

namespace cells {

// ---- Not applicable ----

// The common form: only while drawn, "----" centred (middle) in silver. Off the canvas the
// text stays empty.
void NotApplicableStyle(CellFrame& frame);
// The other forms, set on every call, drawn or not.
enum class NaText { Dashes4, Dashes3, Dash1, Dashes4Pad, Empty };  // "----", "---", "-", "----  ", ""
const char* NaTextOf(NaText form);
struct NaForm {
    NaText text = NaText::Dashes4;
    bool centre = false;        // centre the text (else the alignment stays)
    bool silver_drawn = false;  // silver font while drawn
};
void NotApplicable(CellFrame& frame, NaForm form);
// The header row of a list sheet: at index 0 the text "----" in the normal colour (the
// alignment kept), on every call; true when it applied (the row then edits nothing).
bool HeaderRowForm(CellFrame& frame);

// ---- Looks ----

// The font colour of the canvas while drawn; nothing off the canvas.
void SetFontColour(CellFrame& frame, TColor colour);
// Greyed: silver while drawn.
void Greyed(CellFrame& frame);
// The cell's alignment: 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom. The
// sheet reads the capsule's alignment fields.
void Align(CellFrame& frame, int horizontal, int vertical = 1);

// ---- Menu items ----

// The cell definition the caller handed in: the menus and the tool bar read its flag bits
// (Flag0 checked, Flag1 hidden, Flag2 disabled, Flag3 caption replaced) and caption after the
// call.
cmcCellObj& MutableCell(CellFrame& frame);
void SetCellFlag(CellFrame& frame, int flag, bool on);
// Adds a flag; never clears one.
void AddCellFlag(CellFrame& frame, int flag);

// The help file: the program's folder followed by the help overlay's "GI_Sys_MyHelpFile";
// empty without a language manager.
std::string HelpFilePath();
// The help commands are disabled while the help pane exists and is shown, or while the help
// pane is not docked (also without a settings store).
bool HelpCommandDisabled();

// ---- Commit ----

// A value editor reported a change: the record is stored and read back, the memory-channel
// window repaints what shows it.
void CommitRecord(CellFrame& frame);

// ---- Segment texts ----

// A text of the radio's segment display (8 characters a row) with the user characters of the
// document (16 patterns at 106944); the editor writes the bytes of `field`.
int EditDocumentSegText(CellFrame& frame, std::span<uint8_t> field);
// The same for a long message, 25 characters a row (short data messages).
int EditDocumentSegTextWide(CellFrame& frame, std::span<uint8_t> field);

// ---- Image accessors ----
// Each reads or writes the document image at an offset; a place outside the image (or no
// image) reads as none and writes nothing, and the case decides what to show.
std::optional<int> ImageBit(const CellFrame& frame, int offset, int bit);
bool SetImageBit(CellFrame& frame, int offset, int bit, bool on);
// Nibble 0 is the low one.
std::optional<int> ImageNibble(const CellFrame& frame, int offset, int nibble);
bool SetImageNibble(CellFrame& frame, int offset, int nibble, int value);
std::optional<int> ImageByte(const CellFrame& frame, int offset);
bool SetImageByte(CellFrame& frame, int offset, int value);
// Big-endian 16- and 32-bit values.
std::optional<uint32_t> ImageBe16(const CellFrame& frame, int offset);
bool SetImageBe16(CellFrame& frame, int offset, uint32_t value);
std::optional<uint32_t> ImageBe32(const CellFrame& frame, int offset);
bool SetImageBe32(CellFrame& frame, int offset, uint32_t value);

}  // namespace cells
