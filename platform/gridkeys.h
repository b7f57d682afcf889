// Keys and mouse buttons as the cells and sheets know them: the Windows key numbers and the
// class library's shift state. One table turns a QKeyEvent into the key-down code and the
// typed byte that the grid hands to its owner.
#pragma once

#include <Qt>
#include <cstdint>
#include <optional>

class QKeyEvent;

// Shift state of keys and mouse buttons, one bit each.
using ShiftState = unsigned;
namespace shift {
constexpr ShiftState kShift = 0x01;
constexpr ShiftState kAlt = 0x02;
constexpr ShiftState kCtrl = 0x04;
constexpr ShiftState kLeft = 0x08;
constexpr ShiftState kRight = 0x10;
constexpr ShiftState kMiddle = 0x20;
}  // namespace shift

// Key-down codes (the virtual-key numbers).
namespace vk {
constexpr int kBack = 0x08;
constexpr int kReturn = 0x0D;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPrior = 0x21;
constexpr int kNext = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int kApps = 0x5D;
constexpr int kF1 = 0x70;
constexpr int kF10 = 0x79;
constexpr int kF12 = 0x7B;
}  // namespace vk

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

// The key-down code of a key, 0 for a key outside the table (such a key sends no key down).
// Tab and Shift+Tab are not in it: they move the focus on.
int KeyDownCode(const QKeyEvent& event);

// The byte a key types: Enter 13, Backspace 8, Escape 27, Ctrl+letter 1..26, the characters
// U+0020..U+007E as themselves and U+0080..U+00FF as the signed byte -128..-1. Nothing for
// other keys and characters (those reach cells only through the in-place editor) and nothing
// while Alt is held.
std::optional<int8_t> KeyPressByte(const QKeyEvent& event);
