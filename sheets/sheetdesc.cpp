/*
 * Parses the short texts that describe a sheet and decides which of its rows apply to the current
 * model. The parsing helpers are independent of each other: they cut a line into a head and items,
 * a sheet reference into tag, key and parameter, or read a number. The row conditions share one
 * constant table that pairs a keyword with a test. A caller first collects the model's state with
 * CurrentRowConditionInputs and then passes it to IsRowConditionSkipped or RowConditionStays, so
 * the tests themselves read nothing but that snapshot.
 */
#include "sheets/sheetdesc.h"

#include <climits>

#include "common/charclass.h"
#include "common/cmcEeprom.h"

namespace {

// Returns a view into the caller's text, so the result is valid only as long as that text is.
std::string_view TrimBlanksTabs(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

void clsSheeRowAtr::Grow(int row) {
    if (row < Count()) return;
    // Adds half as much again in reserve, so that rows added one by one do not resize each time:
    // row 10 gives 10 + 5 + 1 = 16 entries. The final 1 makes row 0 work.
    entries_.resize(static_cast<size_t>(row + row / 2 + 1));
}

// The head ends at the first blank and the rest is split at commas. "Head a, b,,c" gives the head
// "Head" and the items "a", "b", an empty one and "c". A text that starts with a blank has an
// empty head.
cmcScrBlock::cmcScrBlock(std::string_view text) {
    const size_t blank = text.find(' ');
    head_ = std::string(TrimBlanksTabs(text.substr(0, blank)));
    if (blank == std::string_view::npos) return;
    std::string_view rest = TrimBlanksTabs(text.substr(blank));
    // Without this check, blanks after the head would produce one empty item instead of none.
    if (rest.empty()) return;
    for (;;) {
        const size_t comma = rest.find(',');
        items_.emplace_back(TrimBlanksTabs(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

std::string cmcScrBlock::GetItem(int i) const {
    // An index out of range gives the same result as an empty item; ItemCount tells the two apart.
    if (i < 0 || i >= ItemCount()) return {};
    return items_[static_cast<size_t>(i)];
}

namespace {

// The head of a reference (before the first comma) and the bracket positions in it.
struct SpecHead {
    std::string_view head;
    // Can hold a position while close is npos, when a '[' is never closed, so callers test close
    // and not open.
    size_t open;
    size_t close;  // npos: no tag
};

SpecHead FindSpecHead(std::string_view sheet_ref) {
    // Brackets after the first comma belong to the parameter and are not looked at.
    const std::string_view head = sheet_ref.substr(0, sheet_ref.find(','));
    const size_t open = head.find('[');
    const size_t close = open == std::string_view::npos ? open : head.find(']', open + 1);
    return {head, open, close};
}

}  // namespace

// "[T]Key,P,Q" gives the tag "T", the key "Key" and the parameter "P,Q", as only the first comma
// splits. An unclosed "[TKey" has no tag and is kept whole as the key. The parts are copies and do
// not depend on sheet_ref afterwards.
SheetSpecParts SplitSheetSpec(std::string_view sheet_ref) {
    SheetSpecParts parts;
    const size_t comma = sheet_ref.find(',');
    if (comma != std::string_view::npos) parts.param = std::string(sheet_ref.substr(comma + 1));
    const SpecHead h = FindSpecHead(sheet_ref);
    if (h.close != std::string_view::npos) {
        parts.tag = std::string(h.head.substr(h.open + 1, h.close - h.open - 1));
        parts.key = std::string(h.head.substr(h.close + 1));
    } else {
        parts.key = std::string(h.head);
    }
    return parts;
}

// Gives the tag without copying, as a view into sheet_ref. An empty tag "[]" and a missing one
// look the same.
std::string_view SheetSpecTag(std::string_view sheet_ref) {
    const SpecHead h = FindSpecHead(sheet_ref);
    if (h.close == std::string_view::npos) return {};
    return h.head.substr(h.open + 1, h.close - h.open - 1);
}

void ForEachParenItem(std::string_view line, const std::function<void(std::string_view)>& item) {
    size_t start = std::string_view::npos;  // index after the '(' of the open item
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<uint8_t>(line[i]);
        // The byte after a lead byte is part of the same character, so it is skipped and never
        // compared with the brackets.
        if (IsDbcsLeadByte(c)) {
            ++i;
            continue;
        }
        // Items do not nest: inside an open item another '(' is plain text, so "(a(b)c)" reports
        // just "a(b". An item that is never closed is not reported.
        if (start == std::string_view::npos) {
            if (c == '(') start = i + 1;
        } else if (c == ')') {
            item(line.substr(start, i - start));
            start = std::string_view::npos;
        }
    }
}

// Reads leading blanks or tabs, one optional sign and then digits up to the first other character.
// Text without digits gives 0, and values out of range are held at the int32_t limits.
int32_t ReadDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value one above INT32_MAX keeps long digit strings from overflowing int64_t,
        // yet lets "-2147483648" come out exactly after the sign is applied.
        if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t DirectiveNumber(std::string_view directive, bool* has_number) {
    const size_t blank = directive.find(' ');
    // True when something follows the first blank, whether or not it is a digit: "Rows 12" gives
    // 12, while "Rows x" gives 0 with has_number set.
    const bool has = blank != std::string_view::npos && blank + 1 < directive.size();
    if (has_number) *has_number = has;
    return has ? ReadDecimal(directive.substr(blank + 1)) : 0;
}

namespace {

struct RowCondition {
    std::string_view keyword;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever a test needs
    // has to be a field of RowConditionInputs.
    bool (*stays)(const RowConditionInputs&);
};

bool Variant(const RowConditionInputs& in, std::initializer_list<int> variants) {
    for (int v : variants)
        if (in.view_type == v) return true;
    return false;
}

// The conditions in the order they are tested; a row stays when `stays` answers true.
const RowCondition kConditions[] = {
    {"Only_FlagA", [](const RowConditionInputs& in) { return in.options.OptNxdnMst; }},
    {"Only_FlagB", [](const RowConditionInputs& in) { return in.options.OptNxdnSst; }},
    {"Only_FlagC", [](const RowConditionInputs& in) { return in.options.OptNxdnConv; }},
    {"Only_FlagD", [](const RowConditionInputs& in) { return in.options.OptDigital; }},
    {"Only_FlagE", [](const RowConditionInputs& in) { return in.options.OptLtr; }},
    {"Only_FlagF", [](const RowConditionInputs& in) { return in.options.OptAnalogSig || in.options.OptLtr; }},
    {"Only_FlagG", [](const RowConditionInputs& in) { return in.options.Opt2T5T && in.options.Opt2Tone; }},
    {"Only_FlagH", [](const RowConditionInputs& in) { return in.options.Opt2T5T && in.options.Opt5Tone; }},
    {"Only_FlagI", [](const RowConditionInputs& in) { return in.options.OptTolq; }},
    {"Only_FlagJ", [](const RowConditionInputs& in) { return in.options.OptMdc; }},
    {"Only_FlagK", [](const RowConditionInputs& in) { return in.options.OptDigital || in.options.OptTolq; }},
    {"Only_FlagL", [](const RowConditionInputs& in) { return in.options.OptNxdnMst || in.options.OptNxdnSst; }},
    {"Only_FlagM",
     [](const RowConditionInputs& in) { return in.options.OptNxdnMst || in.options.OptNxdnSst || in.options.OptLtr; }},
    {"Only_FlagR", [](const RowConditionInputs&) { return false; }},
    {"Only_FlagS", [](const RowConditionInputs&) { return false; }},
    {"Only_FlagT", [](const RowConditionInputs&) { return false; }},
    {"Only_FlagU", [](const RowConditionInputs&) { return false; }},
    {"Only_Conv_Trunk", [](const RowConditionInputs&) { return true; }},
    {"Only_HH", [](const RowConditionInputs& in) { return Variant(in, {0, 1, 2}); }},
    {"Only_MOB", [](const RowConditionInputs& in) { return Variant(in, {3, 4}); }},
    {"Only_LCD", [](const RowConditionInputs& in) { return Variant(in, {0, 1, 3}); }},
    {"Only_NOLCD", [](const RowConditionInputs& in) { return Variant(in, {2, 4}); }},
    {"Only_TKEY", [](const RowConditionInputs& in) { return Variant(in, {0, 3, 4}); }},
    {"Only_HH_RSEL", [](const RowConditionInputs& in) { return Variant(in, {2}); }},
    {"Only_HH_ENCODER", [](const RowConditionInputs& in) { return Variant(in, {0, 1}); }},
    {"Only_DgStatus", [](const RowConditionInputs&) { return true; }},
    {"Only_Not_HH_DB", [](const RowConditionInputs& in) { return Variant(in, {0, 1, 3, 4}); }},
    {"Only_HH_DB", [](const RowConditionInputs& in) { return Variant(in, {2}); }},
    {"Only_MOB_DD", [](const RowConditionInputs& in) { return Variant(in, {3}); }},
    {"Only_MOB_DS", [](const RowConditionInputs& in) { return Variant(in, {4}); }},
    {"Only_Not_MOB_DS", [](const RowConditionInputs& in) { return Variant(in, {0, 1, 2, 3}); }},
    {"Only_SACC", [](const RowConditionInputs& in) { return (in.image_byte_184 & 0x80) != 0; }},
    {"Only_CloneInfo_StunKill", [](const RowConditionInputs& in) { return (in.model_info_byte_54 & 0x0F) != 0; }},
    {"Only_CloneInfo_OverVolt", [](const RowConditionInputs& in) { return (in.model_info_byte_53 & 0x20) != 0; }},
    {"Only_ShiftKey_OFF", [](const RowConditionInputs&) { return true; }},
    {"Only_Model_LTR", [](const RowConditionInputs& in) { return in.options.OptLtr; }},
    {"Only_Model_MST", [](const RowConditionInputs& in) { return in.options.OptNxdnMst && !in.options.OptLtr; }},
    {"Only_Model_Conv_SST",
     [](const RowConditionInputs& in) {
         const ModelOptionFlags& o = in.options;
         return (o.OptNxdnConv || o.OptNxdnSst) && !o.OptNxdnMst && !o.OptLtr;
     }},
    {"Only_Model_Dpmr", [](const RowConditionInputs&) { return false; }},
    {"Only_Model_NOT_ALL",
     [](const RowConditionInputs& in) {
         // For any set of flags exactly one of the LTR, MST, Conv_SST and NOT_ALL model conditions
         // holds: LTR comes first, then MST, then Conv or SST, and this one takes the remainder. A
         // change to one of them must keep the others in step.
         const ModelOptionFlags& o = in.options;
         return !o.OptNxdnConv && !o.OptNxdnSst && !o.OptNxdnMst && !o.OptLtr;
     }},
    {"Only_Model_2Tone", [](const RowConditionInputs& in) { return in.options.Opt2Tone; }},
    {"Only_Model_5Tone", [](const RowConditionInputs& in) { return in.options.Opt5Tone; }},
    {"Only_2T_5T", [](const RowConditionInputs& in) { return in.options.Opt2T5T; }},
    {"Only_Digi_2T_5T", [](const RowConditionInputs& in) { return in.options.OptDigital || in.options.Opt2T5T; }},
};

}  // namespace

RowConditionInputs CurrentRowConditionInputs() {
    RowConditionInputs in;
    in.options = CurrentModelOptions();
    in.view_type = CurrentViewType();
    // Without a document image or host the byte fields keep their initial values, and the
    // conditions on them are tested against those.
    if (const cmcEeprom* image = DocumentImageOrNull()) in.image_byte_184 = image->GetByte(184);
    if (DocumentHost* host = GetDocumentHost()) {
        const auto& info = host->ModelInfo();
        in.model_info_byte_53 = info[53];
        in.model_info_byte_54 = info[54];
    }
    return in;
}

// Keywords match as prefixes, so a directive may carry further text and may also meet several
// entries, all of which must hold. "Only_HH_RSEL" also meets "Only_HH": with view_type 0 the
// shorter one stays but the longer one, which wants 2, skips the row. A directive that matches no
// entry is not skipped.
bool IsRowConditionSkipped(std::string_view directive, const RowConditionInputs& in) {
    for (const RowCondition& c : kConditions)
        if (BeginsWith(directive, c.keyword) && !c.stays(in)) return true;
    return false;
}

// Here the whole keyword must match, so a shorter entry has no say, and nullopt tells an unknown
// keyword from one whose condition fails.
std::optional<bool> RowConditionStays(std::string_view keyword, const RowConditionInputs& in) {
    for (const RowCondition& c : kConditions)
        if (c.keyword == keyword) return c.stays(in);
    return std::nullopt;
}

int RowConditionCount() {
    return static_cast<int>(std::size(kConditions));
}

// i must be from 0 to RowConditionCount() - 1, as it is used directly as the table index.
std::string_view RowConditionKeyword(int i) {
    return kConditions[i].keyword;
}
