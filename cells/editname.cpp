/*
 * Commits, cleans and shows fixed-width name fields, and builds bank captions from the image. The
 * three public editors differ only in the kind they hand to EditName, which works in a fixed
 * order: store the typed text, clear the bytes the kind refuses, show what is left, then look at
 * the key. The bank functions only read the image and take no part in editing.
 */
#include "cells/editname.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "cells/cellcapsule.h"
#include "cells/editsupport.h"
#include "common/cmcEeprom.h"
#include "image/imageplaces.h"
#include "image/radiotext.h"

namespace {

enum class NameKind { Printable, NoSpaces, LowerCase };

// The byte the kind keeps in a name field, NUL for one it clears.
uint8_t KeptByte(NameKind kind, uint8_t b) {
    switch (kind) {
        case NameKind::Printable:
            return b >= 32 && b <= 126 ? b : 0;
        case NameKind::NoSpaces:
            return b >= 33 && b <= 126 ? b : 0;
        case NameKind::LowerCase: {
            // Only ASCII capitals are moved: 'Q' (81) becomes 'q' (113). The range test below
            // works on the shifted byte, the one that is kept.
            const uint8_t lower = b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
            return lower >= 33 && lower <= 126 ? lower : 0;
        }
    }
    return 0;
}

int EditName(cmcCellCapsule& capsule, uint8_t* bytes, int len, int* out, NameKind kind) {
    int result = 0;
    if (capsule.Mode == kModeTyped || capsule.Mode == kModePick) {
        const std::string& typed = capsule.InputText;
        for (int i = 0; i < len; ++i) bytes[i] = i < static_cast<int>(typed.size()) ? static_cast<uint8_t>(typed[i]) : 0;
        result = 1;
    }
    // Stored bytes are cleaned even when nothing was committed; the answer then stays 0. A refused
    // byte in the middle ends the shown name: "AB CD" without spaces becomes AB, NUL, CD and shows
    // "AB".
    for (int i = 0; i < len; ++i) bytes[i] = KeptByte(kind, bytes[i]);

    const uint8_t* end = std::find(bytes, bytes + len, 0);
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
    // For a text of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the whole text
    // goes. The bytes keep their blanks.
    if (kind == NameKind::Printable) text.erase(text.find_last_not_of(' ') + 1);
    ShowValueText(capsule, text);
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (key == kKeySpace || key == kKeyBack || key == kKeyEnter)
        SetOutFlag(out, 2);
    else if (c != 0)
        BeginEditWithChar(capsule, c, out);
    return result;
}

}  // namespace

int EditPrintableName(cmcCellCapsule& capsule, uint8_t* bytes, int len, int* out) {
    return EditName(capsule, bytes, len, out, NameKind::Printable);
}

int EditNameNoSpaces(cmcCellCapsule& capsule, uint8_t* bytes, int len, int* out) {
    return EditName(capsule, bytes, len, out, NameKind::NoSpaces);
}

int EditLowerCaseName(cmcCellCapsule& capsule, uint8_t* bytes, int len, int* out) {
    return EditName(capsule, bytes, len, out, NameKind::LowerCase);
}

std::string BankNameText(const cmcEeprom& image, int bank) {
    if (bank < 0 || bank >= places::kBankCount || image.Size() != places::kDocumentSize) return "";
    std::array<uint8_t, 8> name{};
    if (!image.ReadBlock(places::kBankRecords + places::kBankRecordSize * bank, name.data(), name.size())) return "";
    std::string text = DecodeDottedText(name.data(), static_cast<int>(name.size()));
    MaskInvalidChars(text, text.size());
    return text;
}

std::string FormatBankCaption(const cmcEeprom& image, int bank) {
    // The test is repeated because BankNameText answers "" for a missing bank as well as for an
    // empty name; without it bank 8 would read "9: ".
    if (bank < 0 || bank >= places::kBankCount || image.Size() != places::kDocumentSize) return "";
    return std::to_string(bank + 1) + ": " + BankNameText(image, bank);
}
