// Editors of fixed-width names and the caption of a bank.
//
// A name field is `len` bytes of radio text, filled with NUL after the text and without a
// terminator of its own when the text fills it. The editors never step: Space, Backspace,
// Enter or a printable character begins in-place editing, and a commit (typed text or pick)
// stores the typed bytes cut or NUL-filled to the field's width, an empty text clearing the
// name. Bytes the kind cannot hold are cleared to NUL in every mode, so the text ends there:
//   - EditPrintableName: bytes outside 32..126 (the text is shown without trailing blanks);
//   - EditNameNoSpaces: bytes outside 33..126, a blank included;
//   - EditLowerCaseName: the same after each byte is turned to lower case.
// Each answers 1 when a text was committed.
#pragma once

#include <cstdint>
#include <string>

class cmcCellCapsule;
class cmcEeprom;

int EditPrintableName(cmcCellCapsule& capsule, uint8_t* bytes, int len, int* out);
int EditNameNoSpaces(cmcCellCapsule& capsule, uint8_t* bytes, int len, int* out);
int EditLowerCaseName(cmcCellCapsule& capsule, uint8_t* bytes, int len, int* out);

// The name of bank b: its 8 name bytes with dotted bytes decoded and the characters the radio
// cannot show as '*'. "" for a bank outside 0..7 or an image that is not document-sized.
std::string BankNameText(const cmcEeprom& image, int bank);
// "n: name" for bank b (n = b + 1); "" where BankNameText has no bank.
std::string FormatBankCaption(const cmcEeprom& image, int bank);
