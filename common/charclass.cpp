/*
 * Tests a key code against the classes picked by mask; one match is enough, and a mask of 0
 * matches nothing.
 */
#include "common/charclass.h"

bool IsCharOfClasses(int ch, int mask) {
    // The marker 0x20000 has the low byte 0, so it matches kClassControl as well as
    // kClassWideChar.
    const int b = ch & 0xFF;
    const bool wide = ch == kWideCharKey;
    return ((mask & kClassControl) && (b < 32 || b == 127)) ||
           ((mask & kClassDigitColon) && ((b >= '0' && b <= '9') || b == ':')) ||
           ((mask & kClassPrintable) && IsPrintableAscii(b)) || ((mask & kClassHighByte) && b > 160) ||
           ((mask & kClassWideChar) && wide) ||
           ((mask & kClassTextChar) && (IsPrintableAscii(b) || b > 160 || wide)) ||
           ((mask & kClassEnter) && b == 13) || ((mask & kClassBackspace) && b == 8) ||
           ((mask & kClassSpace) && b == ' ') || ((mask & kClassPeriod) && b == '.') ||
           ((mask & kClassMinus) && b == '-') || ((mask & kClassLetterO) && (b == 'o' || b == 'O'));
}
