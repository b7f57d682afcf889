/*
 * Converts font sizes and applies textual font descriptions to a TFont. Only the pixel height is
 * stored; point sizes are computed from it and written back through it, so each conversion rounds
 * to whole numbers. ParseFontText splits the description and hands each field to a table match,
 * the colour hash or the number reader, then changes the font at once, field by field. Later
 * fields therefore see what earlier ones set, and a description that ends early leaves the fields
 * before it applied.
 */
#include "common/fontcolor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "common/cmcHash.h"
#include "common/textutil.h"

namespace {

// a * b / c rounded half away from zero, as the desktop's MulDiv (c > 0, small operands).
int MulDivRounded(int a, int b, int c) {
    // Half the divisor is added before the truncating division: 13 * 72 / 96 is 9.75, computed as
    // (936 + 48) / 96, which gives 10.
    const long long p = static_cast<long long>(a) * b;
    const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(q);
}

int ClampHeight(long long h) {
    // Negated as long long, so even the lowest int has a valid positive counterpart before the
    // upper limit applies.
    if (h < 0) h = -h;
    if (h < 1) return 1;
    if (h > TFont::kMaxHeight) return TFont::kMaxHeight;
    return static_cast<int>(h);
}

}  // namespace

void TFont::SetHeight(int h) {
    height_ = ClampHeight(h);
}

int TFont::Size() const {
    return MulDivRounded(height_, 72, kPixelsPerInch);
}

void TFont::SetSize(int points) {
    const long long p = std::llabs(static_cast<long long>(points));
    // This is p * 96 / 72 rounded, with both parts doubled. For 10 points (1920 + 72) / 144 gives
    // 13 pixels, which Size() turns back into 10. Zero points give 0, which the clamp raises to 1
    // pixel.
    height_ = ClampHeight((p * kPixelsPerInch * 2 + 72) / 144);
}

void CopyFont(TFont* destination, const TFont* source) {
    if (destination == nullptr || source == nullptr) return;
    *destination = *source;
    destination->SetHeight(source->Height());
}

namespace {

struct NamedValue {
    const char* name;
    uint32_t value;
};

// Source of the hash behind LookupColorName. The names are the keys texts must match exactly;
// several share a value, such as clGray and clDkGray, so a value does not lead back to one name.
constexpr NamedValue kColorNames[] = {
    {"clAqua", clAqua},
    {"clBlack", clBlack},
    {"clBlue", clBlue},
    {"clDkGray", clDkGray},
    {"clFuchsia", clFuchsia},
    {"clGray", clGray},
    {"clGreen", clGreen},
    {"clLime", clLime},
    {"clLtGray", clLtGray},
    {"clMaroon", clMaroon},
    {"clNavy", clNavy},
    {"clOlive", clOlive},
    {"clPurple", clPurple},
    {"clRed", clRed},
    {"clSilver", clSilver},
    {"clTeal", clTeal},
    {"clWhite", clWhite},
    {"clYellow", clYellow},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHightlightText", clHighlightText},  // the name as the text tables spell it
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
};

constexpr NamedValue kCharsetNames[] = {
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {"MAC_CHARSET", MAC_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {"JOHAB_CHARSET", JOHAB_CHARSET},
    {"GB2312_CHARSET", GB2312_CHARSET},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
    {"GREEK_CHARSET", GREEK_CHARSET},
    {"TURKISH_CHARSET", TURKISH_CHARSET},
    {"VIETNAMESE_CHARSET", VIETNAMESE_CHARSET},
    {"HEBREW_CHARSET", HEBREW_CHARSET},
    {"ARABIC_CHARSET", ARABIC_CHARSET},
    {"BALTIC_CHARSET", BALTIC_CHARSET},
    {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {"THAI_CHARSET", THAI_CHARSET},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
};

// Each value is a single bit, so ParseFontText can combine several words with OR.
constexpr NamedValue kStyleNames[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};

constexpr NamedValue kPitchNames[] = {
    {"fpDefault", static_cast<uint32_t>(TFontPitch::fpDefault)},
    {"fpFixed", static_cast<uint32_t>(TFontPitch::fpFixed)},
    {"fpVariable", static_cast<uint32_t>(TFontPitch::fpVariable)},
};

// The table is filled once, on the first lookup. Values are stored as int32_t, so system colours,
// which have the top bit set, are negative there; LookupColorName casts them back to the same
// bits.
const cmcHash& ColorNameTable() {
    static const cmcHash* table = [] {
        auto* t = new cmcHash(101);  // lives to the end of the program, like the names
        for (const auto& c : kColorNames) t->Add(c.name, static_cast<int32_t>(c.value));
        return t;
    }();
    return *table;
}

// The value of the first name of the table that the word (after leading blanks) consists of,
// followed only by blanks.
template <size_t N>
std::optional<uint32_t> MatchWord(std::string_view word, const NamedValue (&names)[N]) {
    word = SkipBlanks(word);
    for (const auto& n : names) {
        const std::string_view name(n.name);
        // The rest must be blank, so "fsBoldX" does not match fsBold. The second substr is reached
        // only after the prefix has matched, so its start is never past the end of the word.
        if (word.substr(0, name.size()) == name && SkipBlanks(word.substr(name.size())).empty())
            return n.value;
    }
    return std::nullopt;
}

// The leading integer of a text as the C library's atoi reads it (blanks, sign, digits),
// kept within the range of int.
int LeadingInt(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at 2^31 on every step keeps v * 10 from overflowing however many digits follow.
        // The cap is one above the largest int so that -2147483648 can still be read; the final
        // clamp lowers the positive case to 2147483647.
        v = std::min<long long>(v * 10 + (c - '0'), 1LL << 31);
    }
    v = negative ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A height or size field: "%n" gives n percent of the current value (at least 1), another
// number that value; 0 means "unchanged".
int ScaledValue(std::string_view field, int current) {
    field = SkipBlanks(field);
    if (!field.empty() && field[0] == '%') {
        // With a current value of 12, "%150" gives 18 and "%50" gives 6; fractions are cut off.
        // "%1" gives 0, raised to 1 below, so a percentage is never taken for the 0 that means
        // unchanged.
        const long long v = static_cast<long long>(current) * LeadingInt(field.substr(1)) / 100;
        return static_cast<int>(std::clamp<long long>(v, 1, INT32_MAX));
    }
    // Text without digits also gives 0 and so leaves the property alone. A negative number is
    // passed on; SetHeight and SetSize take its absolute value.
    return LeadingInt(field);
}

}  // namespace

int LookupColorName(std::string_view name, TColor* colour) {
    const auto* node = ColorNameTable().Find(name);
    if (node == nullptr) return 1;
    if (colour != nullptr) *colour = static_cast<TColor>(node->value);
    return 0;
}

void ParseFontText(std::string_view description, TFont* font) {
    if (font == nullptr) return;
    for (int i = 0; i < 7; ++i) {
        const auto field = ExtractField(description, ',', i);
        if (!field) return;
        switch (i) {
            case 0:
                if (auto v = MatchWord(*field, kCharsetNames)) font->charset = static_cast<uint8_t>(*v);
                break;
            case 1:
                // Unlike the other fields, this one has no input that fails to parse: a blank
                // field clears the face name.
                font->name = std::string(SkipBlanks(*field));
                break;
            case 2:
                // The result can be ignored, since an unknown name leaves the colour as it was.
                LookupColorName(*field, &font->color);
                break;
            case 3:
                if (int h = ScaledValue(*field, font->Height()); h != 0) font->SetHeight(h);
                break;
            case 4:
                // Works on the height that field 3 may just have set, and overrides it. From "16"
                // and "%50" the height becomes 16, its size 12 points, half of that 6 points, and
                // the final height 8 pixels.
                if (int s = ScaledValue(*field, font->Size()); s != 0) font->SetSize(s);
                break;
            case 5: {
                bool recognised = false;
                for (int w = 0;; ++w) {
                    const auto word = ExtractField(*field, '+', w);
                    if (!word) break;
                    if (auto v = MatchWord(*word, kStyleNames)) {
                        // The first known word clears the old style and later ones add to it, so
                        // "fsBold+fsItalic" gives 0x3 whatever was set before. Unknown words are
                        // skipped, and a field with no known word keeps the old style.
                        if (!recognised) font->style = 0;
                        recognised = true;
                        font->style |= static_cast<TFontStyles>(*v);
                    }
                }
                break;
            }
            case 6:
                // The enum orders fpVariable before fpFixed, unlike the name table, so the value
                // must come from the matched entry and not from its position.
                if (auto v = MatchWord(*field, kPitchNames)) font->pitch = static_cast<TFontPitch>(*v);
                break;
        }
    }
}
