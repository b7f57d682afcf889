/*
 * Turns the text definition of a cell into the fields of a cmcCellObj and decides which cells the
 * model's options hide. ParseCellDefinition cuts the text at the first unescaped '|', resets the
 * cell to its parent's values, then parses the attributes inside braces before the caption outside
 * them. Both parts use the caller's loop counters, so a counter moved in the attributes shows its
 * new value in the caption. Macros come from a table pointer that ScopedCellModelTable swaps. The
 * hiding test looks only at a cell's lowest-numbered flag.
 */
#include "cells/cellobj.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "common/charclass.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "common/textutil.h"
#include "image/document.h"

namespace {

constexpr char kChNoError[] = "Ch No. Error";
constexpr char kIllegalChNo[] = "Illegal Ch No.";
// Macros may use further macros; a chain this deep can only be a macro that names itself.
constexpr int kMaxMacroDepth = 32;

uint8_t Byte(std::string_view text, size_t i) {
    return static_cast<uint8_t>(text[i]);
}

// A text shorter than the prefix simply does not match, because substr clips the length.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text after the first '=', or none.
std::optional<std::string_view> AfterEquals(std::string_view text) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return text.substr(eq + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A counter reference "@chN" followed by a non-digit or the end: the counter. Anything else,
// or a reference while no counters are given, is a defect of our files.
int32_t& LoopCounterRef(cmcCellObj& cell, std::string_view text) {
    // Only one digit is accepted, so "@ch3" names counter 3 while "@ch12" is refused. The caller
    // gets a reference and may change the counter in place.
    if (text.size() < 4 || text[0] != '@' || text[1] != 'c' || text[2] != 'h' || !IsDigit(text[3]) ||
        (text.size() > 4 && IsDigit(text[4])) || cell.LoopCounters == nullptr)
        FatalDefect(kChNoError);
    return (*cell.LoopCounters)[text[3] - '0'];
}

void ParseLetters(cmcCellObj& cell, std::string_view attributes, int depth);

// The name part of a reference: each single-byte '\' dropped, the byte after it kept.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A double-byte character is copied whole, because its second byte can have the value of
        // '\' and would otherwise be dropped as an escape.
        if (IsDbcsLeadByte(Byte(text, i)) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
        } else if (text[i] == '\\') {
            if (i + 1 < text.size()) out += text[++i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// "%" reference: [category "."] cell id ["[" index "]"] [":" name].
void ParseCellRef(cmcCellObj& cell, std::string_view ref) {
    // The category ends at the first single-byte '.', unless an escape stands before it.
    size_t dot = std::string_view::npos;
    // The search runs over the whole reference, name included. A '.' in the name of a reference
    // without a category therefore needs an escape: "12:a\.b" has no category, and its name
    // becomes "a.b".
    for (size_t i = 0; i < ref.size(); ++i) {
        if (IsDbcsLeadByte(Byte(ref, i))) {
            ++i;
            continue;
        }
        if (ref[i] == '.') {
            dot = i;
            break;
        }
    }
    if (dot != std::string_view::npos && !(dot > 0 && ref[dot - 1] == '\\')) {
        cell.Category = cells::CellCategoryOfName(ref.substr(0, dot));
        ref.remove_prefix(dot + 1);
    }
    // npos is the largest size_t, so min picks whichever delimiter comes first, and gives npos
    // only when both are absent. A '[' inside the name, after the ':', does not start an index.
    const size_t id_end = std::min(ref.find('['), ref.find(':'));
    cell.CellId = cells::CellIdOfName(ref.substr(0, id_end));
    if (id_end == std::string_view::npos) return;
    ref.remove_prefix(id_end);
    if (ref.front() == '[') {
        const size_t close = ref.find(']');
        // For "[12]" close is 3, so two characters from position 1 are taken. Without a ']' the
        // rest of the text is the index and no name is read.
        const std::string_view index = ref.substr(1, close == std::string_view::npos ? ref.npos : close - 1);
        cell.Index = !index.empty() && index.front() == '@' ? LoopCounterRef(cell, index) : LeadingNumber(index);
        if (close == std::string_view::npos) return;
        ref.remove_prefix(close + 1);
    }
    if (!ref.empty() && ref.front() == ':') cell.Name = Unescape(ref.substr(1));
}

// "@chN ++" or "@chN = k".
void ParseCounterGroup(cmcCellObj& cell, std::string_view text) {
    // The counter belongs to the caller, so the change stays for later groups, for the caption and
    // for the next definitions parsed with the same counters. With counter 1 at 4, "(@ch1
    // ++)(%7[@ch1])" gives index 5.
    int32_t& counter = LoopCounterRef(cell, text);
    std::string_view rest = text.substr(4);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (StartsWith(rest, "++")) {
        // Stops at the largest value, since going past it would be a signed overflow.
        if (counter < std::numeric_limits<int32_t>::max()) ++counter;
    } else if (!rest.empty() && rest.front() == '=') {
        counter = LeadingNumber(rest.substr(1));
    }
}

// Returns the pointer by reference so that ScopedCellModelTable can replace and restore it. Null
// means that macros are read through LookupText alone.
cmcGTex*& CellModelTable() {
    static cmcGTex* table = nullptr;
    return table;
}

// Carries out one parenthesised group, chosen by its first characters; a group that matches no
// form is ignored. Later groups overwrite what earlier ones or the parent set.
void ParseGroup(cmcCellObj& cell, std::string_view group, int depth) {
    if (group.empty()) return;
    if (group.front() == '$') {
        if (depth >= kMaxMacroDepth) FatalDefect("CellModel macros nest too deep: '" + std::string(group) + "'");
        const std::string key = "CellModel_" + std::string(group.substr(1));
        std::optional<std::string> model;
        if (cmcGTex* table = CellModelTable()) model = table->TryLookup(key, 0);
        // The macro's text is parsed at this point with a negation countdown of its own, so a '!'
        // before the group does not reach into it. LookupText is asked only when the swapped-in
        // table is absent or lacks the key.
        ParseLetters(cell, model ? *model : LookupText(key, 0), depth + 1);
    } else if (StartsWith(group, "Color")) {
        if (const auto name = AfterEquals(group)) LookupColorName(*name, &cell.Color);
    } else if (StartsWith(group, "Font")) {
        if (const auto description = AfterEquals(group)) {
            // Reset does not inherit the font, so the first Font group starts from a copy of the
            // parent's. A further Font group of the same cell builds on the font made so far.
            if (!cell.Font) {
                cell.Font.emplace();
                if (cell.Parent && cell.Parent->Font) CopyFont(&*cell.Font, &*cell.Parent->Font);
            }
            ParseFontText(*description, &*cell.Font);
        }
    } else if (group.front() == '%') {
        ParseCellRef(cell, group.substr(1));
    } else if (group.front() == '@') {
        ParseCounterGroup(cell, group);
    } else if (StartsWith(group, "ImageIndex")) {
        if (const auto number = AfterEquals(group)) cell.ImageIndex = LeadingNumber(*number);
    } else if (StartsWith(group, "PopupMenu")) {
        if (const auto name = AfterEquals(group)) cell.PopupMenu = std::string(*name);
    } else if (group.size() >= 7 && StartsWith(group, "Flag") && group[5] == '=') {
        // The form is exactly one flag character and one digit: "FlagA=1" sets flag A and
        // "FlagA=0" clears one inherited from the parent. Other values leave the flag as it was.
        const int number = CellFlagOfLetter(group[4]);
        if (number >= 0 && (group[6] == '0' || group[6] == '1')) cell.SetFlag(number, group[6] == '1');
    }
}

// One attribute letter with the negation countdown n (a letter after '!' sees n != 0).
void ApplyLetter(cmcCellObj& cell, char letter, int n) {
    // Alignment letters ignore the negation. The three bar letters share one field, so a negated
    // one of them removes the bar whichever kind was set.
    const bool set = n == 0;
    switch (letter) {
        case '<': cell.HAlign = 0; break;
        case '^': cell.HAlign = 1; break;
        case '>': cell.HAlign = 2; break;
        case '~': cell.VAlign = 0; break;
        case '-': cell.VAlign = 1; break;
        case '_': cell.VAlign = 2; break;
        case 'W': cell.FitWidth = set; break;
        case 'H': cell.FitHeight = set; break;
        case '+': cell.JoinLeft = set; break;
        case 'B': cell.LineBottom = set; break;
        case 'U': cell.LineTop = set; break;
        case 'X': cell.RightBar = set ? 1 : 0; break;
        case 'Q': cell.RightBar = set ? 2 : 0; break;
        case 'Z': cell.RightBar = set ? 3 : 0; break;
        case 'S': cell.Selectable = set; break;
        case 'R': cell.KeepWidth = set; break;
        case 'T': cell.FollowLeft = set; break;
        default: break;
    }
}

// Walks the attribute text from left to right; n says for how many more characters a '!' still
// counts. In "!WH" the '!' sets 2 and the step at the loop's end makes it 1, so W is cleared; then
// n is 0 and H is set. A blank also uses up the count, so in "! W" the W is set.
void ParseLetters(cmcCellObj& cell, std::string_view attributes, int depth) {
    int n = 0;
    bool escaped = false;
    for (size_t i = 0; i < attributes.size(); ++i) {
        const char c = attributes[i];
        if (IsDbcsLeadByte(static_cast<uint8_t>(c))) {
            ++i;  // a double-byte character is never syntax
            continue;
        }
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (c == '(') {
            n = std::max(0, n - 1);
            // Collect the group up to a ')' that no '\' escapes; each byte counts n down, but
            // neither a '\' nor the byte it escapes.
            std::string group;
            bool group_escaped = false;
            bool closed = false;
            size_t j = i + 1;
            for (; j < attributes.size(); ++j) {
                const char g = attributes[j];
                if (IsDbcsLeadByte(static_cast<uint8_t>(g)) && j + 1 < attributes.size()) {
                    group += g;
                    group += attributes[++j];
                    continue;
                }
                if (group_escaped) {
                    group_escaped = false;
                    group += g;
                    continue;
                }
                if (g == '\\') {
                    group_escaped = true;
                    // The '\' stays in the group text because ParseCellRef and Unescape still need
                    // to see it.
                    group += g;
                    continue;
                }
                n = std::max(0, n - 1);
                if (g == ')') {
                    closed = true;
                    break;
                }
                group += g;
            }
            // Moves to the closing ')', which the loop then steps over. For a group that is never
            // closed j is the text's end, so parsing stops and the group is dropped.
            i = j;
            if (closed) ParseGroup(cell, group, depth);
            continue;
        }
        if (c == '!') {
            // Sets the count afresh rather than toggling it, so "!!W" clears W just as "!W" does.
            n = 2;
        } else {
            ApplyLetter(cell, c, n);
        }
        n = std::max(0, n - 1);
    }
}

// The counter expression of a caption escape "\(@chN+k)", blanks and tabs removed.
std::string CounterText(cmcCellObj& cell, std::string_view expression) {
    // Removing the blanks first lets LoopCounterRef check the character right after the digit and
    // puts a '+' at position 4. With counter 1 at 4, "@ch1 + 2" gives "6"; a tail that does not
    // start with '+' adds nothing.
    std::string text;
    for (char c : expression)
        if (c != ' ' && c != '\t') text += c;
    const int32_t value = LoopCounterRef(cell, text);
    const std::string_view rest = std::string_view(text).substr(4);
    // Added in 64 bits so that a counter near the int32 limit cannot overflow.
    const int64_t sum = int64_t{value} + (!rest.empty() && rest.front() == '+' ? LeadingNumber(rest.substr(1)) : 0);
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, sum);
    // At most six characters are kept, from the front: 1234567 shows as "123456".
    const size_t length = std::min<size_t>(static_cast<size_t>(result.ptr - digits), 6);
    return std::string(digits, length);
}

bool IsTrimmed(char c) {
    // The unsigned cast keeps bytes from 0x80 up, which may be negative as char, from being
    // trimmed as blanks.
    return static_cast<uint8_t>(c) <= ' ';
}

void ParseCaption(cmcCellObj& cell, std::string_view caption) {
    while (!caption.empty() && IsTrimmed(caption.front())) caption.remove_prefix(1);
    while (!caption.empty() && IsTrimmed(caption.back())) caption.remove_suffix(1);
    // Drops the caption that Reset copied from the parent, so a parsed definition without caption
    // text ends with no caption.
    cell.Caption.reset();
    if (caption.empty()) return;
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (IsDbcsLeadByte(static_cast<uint8_t>(c)) && i + 1 < caption.size()) {
            out += c;
            out += caption[++i];
            continue;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= caption.size()) break;  // a '\' at the very end adds nothing
        const char e = caption[i];
        switch (e) {
            case 'n':
            case 'N':
                out += '\n';
                break;
            // Gives a blank that survives the trimming above, for a caption that must begin or end
            // with one.
            case '_':
                out += ' ';
                break;
            case '(': {
                const size_t close = caption.find(')', i + 1);
                if (close == std::string_view::npos) FatalDefect(kIllegalChNo);
                out += CounterText(cell, caption.substr(i + 1, close - i - 1));
                i = close;
                break;
            }
            default:
                out += e;
                break;
        }
    }
    cell.Caption = std::move(out);
}

// Splits a definition into its attribute text (inside braces) and its caption text.
void ParseBody(cmcCellObj& cell, std::string_view definition) {
    std::string attributes, caption;
    bool inside = false;
    for (size_t i = 0; i < definition.size(); ++i) {
        const char c = definition[i];
        std::string& to = inside ? attributes : caption;
        if (IsDbcsLeadByte(static_cast<uint8_t>(c)) && i + 1 < definition.size()) {
            to += c;
            to += definition[++i];
        } else if (c == '{') {
            inside = true;
        } else if (c == '}') {
            inside = false;
        } else {
            to += c;
        }
    }
    // Attributes go first, because a counter group in them must take effect before the caption
    // prints that counter.
    ParseLetters(cell, attributes, 0);
    ParseCaption(cell, caption);
}

}  // namespace

// Maps '0'..'8' to 0..8, 'A'..'T' to consecutive numbers from kFlagA, and 'Z' to kFlagZ; -1 means
// that the character names no flag.
int CellFlagOfLetter(char c) {
    if (c >= '0' && c <= '8') return c - '0';
    if (c >= 'A' && c <= 'T') return kFlagA + (c - 'A');
    if (c == 'Z') return kFlagZ;
    return -1;
}

cmcCellObj::cmcCellObj() {
    Reset();
}

void cmcCellObj::SetFlag(int number, bool on) {
    // Keeps the shift below within the 32 bits of the word; a number outside, such as the -1 of
    // CellFlagOfLetter, changes nothing.
    if (number < 0 || number >= 32) return;
    const uint32_t bit = 1u << number;
    ModelFlags = on ? (ModelFlags | bit) : (ModelFlags & ~bit);
}

void cmcCellObj::FreeTexts() {
    Name.reset();
    Caption.reset();
    PopupMenu.reset();
    Font.reset();
}

// Copies what a child inherits. Font and PopupMenu are left out: ParseGroup copies the parent's
// font on demand, and GetPopupMenuName searches the parents. A new inheritable field must be added
// here as well.
void cmcCellObj::CopyDefinition(const cmcCellObj& source) {
    Category = source.Category;
    CellId = source.CellId;
    Index = source.Index;
    Name = source.Name;
    ImageIndex = source.ImageIndex;
    HAlign = source.HAlign;
    VAlign = source.VAlign;
    FitWidth = source.FitWidth;
    FitHeight = source.FitHeight;
    JoinLeft = source.JoinLeft;
    LineBottom = source.LineBottom;
    LineTop = source.LineTop;
    RightBar = source.RightBar;
    Selectable = source.Selectable;
    KeepWidth = source.KeepWidth;
    FollowLeft = source.FollowLeft;
    ModelFlags = source.ModelFlags;
    Color = source.Color;
    Caption = source.Caption;
}

// Sets defaults, then lays the parent's definition over them. Category and Index have no default
// here, so without a parent they keep their values.
void cmcCellObj::Reset() {
    FreeTexts();
    CellId = cells::kNoCellId;
    ImageIndex = -1;
    HAlign = VAlign = 0;
    FitWidth = FitHeight = JoinLeft = LineBottom = LineTop = false;
    RightBar = 0;
    Selectable = KeepWidth = FollowLeft = false;
    ModelFlags = 0;
    Color = clWindow;
    if (Parent && Parent != this) CopyDefinition(*Parent);
}

void cmcCellObj::Assign(const cmcCellObj& source) {
    if (&source != this) *this = source;
}

void cmcCellObj::SetCaption(std::string_view text) {
    Caption = std::string(text);
}

const std::string& cmcCellObj::GetCaption() const {
    // Gives the returned reference something lasting to point at when there is no caption.
    static const std::string kEmpty;
    return Caption ? *Caption : kEmpty;
}

// Answers the nearest non-empty menu name, starting with the cell itself; an empty name does not
// stop the search. The parents are reached by pointer, so they must still exist at this call.
std::optional<std::string> cmcCellObj::GetPopupMenuName() const {
    // Bounded walk: a chain that loops back on itself ends as "none".
    int steps = 0;
    for (const cmcCellObj* c = this; c && steps < 1000; c = c->Parent, ++steps)
        if (c->PopupMenu && !c->PopupMenu->empty()) return c->PopupMenu;
    return std::nullopt;
}

std::array<int32_t, 3> cmcCellObj::GetCellRef() const {
    return {Category, CellId, Index};
}

// Parses one definition and returns the text after its '|', so a caller can work through a list:
// "A|B|C" parses "A" and returns "B|C". The result is a view into the given text. With skip
// non-zero the cell only takes its parent's values, and no counter moves.
std::string_view ParseCellDefinition(cmcCellObj& cell, std::string_view text, CellLoopCounters* counters,
                                     cmcCellObj* parent, int skip) {
    // Must come before Reset, which copies from the parent.
    cell.Parent = parent;
    size_t end = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = Byte(text, i);
        if (IsDbcsLeadByte(b)) {
            ++i;
        } else if (b == '\\') {
            ++i;  // the next byte is ordinary, whatever it is
        } else if (b == '|') {
            end = i;
            break;
        }
    }
    const std::string_view definition = text.substr(0, end);
    const std::string_view tail = end < text.size() ? text.substr(end + 1) : std::string_view();
    cell.Reset();
    if (skip == 0) {
        cell.LoopCounters = counters;
        try {
            ParseBody(cell, definition);
        } catch (...) {
            // The counters are only borrowed for the parse; clearing the pointer here too leaves
            // no cell pointing at them after an exception.
            cell.LoopCounters = nullptr;
            throw;
        }
        cell.LoopCounters = nullptr;
    }
    return tail;
}

// The lowest number wins: a cell with flags A and C answers A. With no flag the answer is 0, which
// IsFlagHiddenFor never hides, so such a cell stays visible.
int IndexOfFirstCellFlag(const cmcCellObj& cell) {
    for (int n = 0; n <= kFlagZ; ++n)
        if (cell.Flag(n)) return n;
    return 0;
}

bool IsFlagHiddenFor(int number, const ModelOptionFlags& o, int view_type) {
    const auto view_is = [view_type](std::initializer_list<int> types) {
        return std::find(types.begin(), types.end(), view_type) != types.end();
    };
    switch (number) {
        case kFlagA: return !o.OptNxdnMst;
        case kFlagB: return !o.OptNxdnSst;
        case kFlagC: return !o.OptNxdnConv;
        case kFlagD: return !o.OptDigital;
        case kFlagE: return !o.OptLtr;
        // F needs either option and is hidden only when both are missing, while G and H below need
        // both of theirs and are hidden when one is missing.
        case kFlagF: return !o.OptAnalogSig && !o.OptLtr;
        case kFlagG: return !o.Opt2T5T || !o.Opt2Tone;
        case kFlagH: return !o.Opt2T5T || !o.Opt5Tone;
        case kFlagI: return !o.OptTolq;
        case kFlagJ: return !o.OptMdc;
        case kFlagK: return !o.OptDigital && !o.OptTolq;
        case kFlagL: return !o.OptNxdnSst && !o.OptNxdnMst;
        case kFlagM: return !o.OptNxdnSst && !o.OptNxdnMst && !o.OptLtr;
        // Within view types 0 to 4, O shows exactly where N does not, and Q where P does not. A
        // view type outside that range hides all four.
        case kFlagN: return !view_is({0, 1, 3});
        case kFlagO: return !view_is({2, 4});
        case kFlagP: return !view_is({0, 1, 2});
        case kFlagQ: return !view_is({3, 4});
        case kFlagR:
        case kFlagS:
        case kFlagT: return true;  // their option is never set in this model
        default: return false;     // Flag0..Flag8, FlagZ
    }
}

bool IsFlagHidden(int number) {
    return IsFlagHiddenFor(number, CurrentModelOptions(), CurrentViewType());
}

bool IsCellHiddenByModel(const cmcCellObj& cell) {
    return IsFlagHidden(IndexOfFirstCellFlag(cell));
}

// Keeps a pointer to the table, so the table must outlive this object. Nested scopes must end in
// reverse order, since each puts back the pointer it found.
ScopedCellModelTable::ScopedCellModelTable(cmcGTex& table) : previous_(CellModelTable()) {
    CellModelTable() = &table;
}

ScopedCellModelTable::~ScopedCellModelTable() { CellModelTable() = previous_; }
