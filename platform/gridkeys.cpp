/*
 * Translates Qt key events and modifiers into Windows-style numbers through stateless functions.
 * One key press can give both a key-down code and a typed byte, as Return gives 13 for each, or
 * just one: a plain letter has a byte but code 0.
 */
#include "platform/gridkeys.h"

#include <QKeyEvent>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, int>, 16> kNamedKeys{{
    {Qt::Key_Backspace, vk::kBack},
    {Qt::Key_Return, vk::kReturn},
    {Qt::Key_Enter, vk::kReturn},
    {Qt::Key_Escape, vk::kEscape},
    {Qt::Key_Space, vk::kSpace},
    {Qt::Key_PageUp, vk::kPrior},
    {Qt::Key_PageDown, vk::kNext},
    {Qt::Key_End, vk::kEnd},
    {Qt::Key_Home, vk::kHome},
    {Qt::Key_Left, vk::kLeft},
    {Qt::Key_Up, vk::kUp},
    {Qt::Key_Right, vk::kRight},
    {Qt::Key_Down, vk::kDown},
    {Qt::Key_Insert, vk::kInsert},
    {Qt::Key_Delete, vk::kDelete},
    {Qt::Key_Menu, vk::kApps},
}};

}  // namespace

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    ShiftState state = 0;
    if (modifiers & Qt::ShiftModifier) state |= shift::kShift;
    if (modifiers & Qt::AltModifier) state |= shift::kAlt;
    if (modifiers & Qt::ControlModifier) state |= shift::kCtrl;
    if (buttons & Qt::LeftButton) state |= shift::kLeft;
    if (buttons & Qt::RightButton) state |= shift::kRight;
    if (buttons & Qt::MiddleButton) state |= shift::kMiddle;
    return state;
}

int KeyDownCode(const QKeyEvent& event) {
    const int key = event.key();
    // Both number ranges run without gaps, so the offset carries over: F10 gives 0x70 + 9 = 0x79.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk::kF1 + (key - Qt::Key_F1);
    for (const auto& [qt_key, code] : kNamedKeys) {
        if (qt_key == key) return code;
    }
    return 0;
}

std::optional<int8_t> KeyPressByte(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::AltModifier) return std::nullopt;
    const int key = event.key();
    // These keys are settled before the Ctrl test, so Ctrl+Enter still gives 13.
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return int8_t{13};
        case Qt::Key_Backspace:
            return int8_t{8};
        case Qt::Key_Escape:
            return int8_t{27};
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return std::nullopt;
        default:
            break;
    }
    if (mods & Qt::ControlModifier) {
        // Shift is not looked at: Ctrl+C and Ctrl+Shift+C both give 3.
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<int8_t>(key - Qt::Key_A + 1);
        return std::nullopt;
    }
    const QString text = event.text();
    // Counts UTF-16 units, so a character outside the basic plane, stored as two, gives nothing,
    // as does empty text.
    if (text.size() != 1) return std::nullopt;
    const char16_t c = text.at(0).unicode();
    if (c >= 0x20 && c <= 0x7E) return static_cast<int8_t>(c);
    // For example é, U+00E9, gives 233 - 256 = -23. The controls below 0x20 and 0x7F match neither
    // range.
    if (c >= 0x80 && c <= 0xFF) return static_cast<int8_t>(static_cast<int>(c) - 256);
    return std::nullopt;
}
