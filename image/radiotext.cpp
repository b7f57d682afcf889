/*
 * Tests, cleans and decodes fixed-width text by byte count, so a NUL never ends the scan early,
 * and orders records through their slot numbers. The functions share no state and work only on
 * what the caller passes.
 */
#include "image/radiotext.h"

#include <utility>

#include "common/charclass.h"
#include "common/fatal.h"

bool IsBlankText(const uint8_t* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] != ' ' && text[i] != 0) return false;
    return true;
}

void BlankInvalidChars(uint8_t* text, int n) {
    for (int i = 0; i < n; ++i)
        if (!IsPrintableAsciiChar(text[i])) text[i] = ' ';
}

std::string DecodeDottedText(const uint8_t* bytes, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        // Unflagged bytes pass through unchanged, NUL included: C1 42 gives "A.B".
        if ((b & 0x80) == 0) {
            out += static_cast<char>(b);
            continue;
        }
        const uint8_t low = b & 0x7F;
        if (low != 0 && low != ' ')
            out += static_cast<char>(low);
        else if (i != 0)
            out += ' ';
        out += '.';
    }
    return out;
}

void MaskInvalidChars(std::string& text, size_t n) {
    if (text.size() > n) text.resize(n);
    for (char& c : text)
        if (!IsPrintableAsciiChar(static_cast<uint8_t>(c))) c = '*';
}

void SortOrderTable(std::span<OrderEntry> records, int& count, uint16_t value) {
    const size_t n = records.size();
    for (OrderEntry& r : records) {
        // Checked for every record before sorting, because the comparison below indexes by slot
        // unchecked.
        if (r.slot >= n) FatalDefect("Order table slot outside the table.");
        if (r.flag != value) {
            --count;
            if (r.group == 1) {
                r.key = 0xFFFFFFFFu;
                r.secondKey = 255;
            } else {
                // Keys and count change in place, so a second call on the same records would shift
                // them again.
                r.key += 0x10000000u;
            }
        } else if (r.group == 1) {
            r.key = 0x0FFFFFFFu;
            r.secondKey = 255;
        }
    }
    // Here k is a place, not a record number: with slots 2, 0, 1, place 0 compares record 2 with
    // record 0.
    auto after = [&](size_t k) {
        const OrderEntry& a = records[records[k].slot];
        const OrderEntry& b = records[records[k + 1].slot];
        return a.key > b.key || (a.key == b.key && a.secondKey > b.secondKey);
    };
    // Each pass leaves its largest record at place end - 1, so the next can stop one earlier.
    for (size_t end = n; end > 1; --end) {
        bool exchanged = false;
        for (size_t k = 0; k + 1 < end; ++k) {
            if (after(k)) {
                std::swap(records[k].slot, records[k + 1].slot);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
}
