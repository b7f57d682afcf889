/*
 * Loads the user's saved settings into plain fields when the store is built and writes them back
 * at exit, both driven by one table of rows. Each row ties a subkey and value name to a member
 * pointer, so ReadAll and SaveSettings walk the same list and differ only in direction. The
 * constructor takes the instance lock first, because the lock decides whether anything is loaded
 * and later saved. When a load fails or the marker is wrong, SetDefaults fills the fields instead.
 * Passwords pass through as salted hashes, and tool-window positions are kept in a list, newest
 * first.
 */
#include "common/indEnviron.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <limits>
#include <variant>

#include "common/pq_constants.h"
#include "common/textutil.h"
#include "platform/portresolver.h"
#include "platform/privatefolder.h"

namespace {

// Returns the pointer by reference so that SetEnviron and the destructor can assign to it. The
// slot owns nothing: replacing the pointer frees no object.
indEnviron*& GlobalEnviron() {
    static indEnviron* environ = nullptr;
    return environ;
}

// ---- Remembered passwords ----

constexpr int kHashRounds = 1000;
// Two hexadecimal digits for each of the 16 salt bytes and 32 hash bytes, 96 in all. It must
// follow the sizes of salt_ and hash_, or FromStored refuses what ToStored writes.
constexpr size_t kStoredDigits = 2 * (16 + 32);

// The view points into the caller's text, so it must not outlive it. Shorter text comes back
// whole; "password1" gives "password".
std::string_view Significant(std::string_view text) {
    return text.substr(0, std::min(text.size(), RememberedPassword::kSignificantChars));
}

// ---- The table of saved settings ----

enum class Rule { AsStored, Clamp, NonZeroFlag, ViewType, ModelOptions, Screen };

// An integer setting with the rule applied to it on loading. The range in low and high is read for
// Rule::Clamp alone, and low must not exceed high, since std::clamp is undefined otherwise.
struct IntRow {
    int32_t indEnviron::*field;
    Rule rule = Rule::AsStored;
    int32_t low = 0, high = 0;
};
// A one-byte setting that the file holds as an integer; loading reduces it to 0 or 1.
struct ByteFlagRow {
    uint8_t indEnviron::*field;
};
struct TextRow {
    std::string indEnviron::*field;
};
// A place in the recent-file list. It has no member pointer because loading appends to RecentFiles
// and only saving uses the index.
struct RecentRow {
    int index;
};
// A password setting. The absent word is used when the value is missing or an empty text, not when
// it is the stored "00" of a cleared password.
struct PasswordRow {
    RememberedPassword indEnviron::*field;
    const char* absent;  // the password when no value is stored
};
// One saved value. Exactly one kind is held, and ReadAll and SaveSettings each test for the kinds
// in turn, so a new kind needs a branch in both.
struct Row {
    const char* subkey;
    const char* name;
    std::variant<IntRow, ByteFlagRow, TextRow, RecentRow, PasswordRow> kind;
};

const char kGlobal[] = "Global";
const char kRecent[] = "Recent File List";
const char kView[] = "View Option";
const char kWindow[] = "Window Position";
const char kSetup[] = "Setup";
const char kPassword[] = "Password";
const char kFormPositions[] = "EditForm Position";
// Indexed up to indEnviron::kRecentCapacity when the table is built, so raising that capacity
// needs more names here.
const char* const kRecentNames[] = {"Recent0", "Recent1", "Recent2", "Recent3", "Recent4",
                                    "Recent5", "Recent6", "Recent7", "Recent8", "Recent9"};

using E = indEnviron;

// Every saved setting in the order it is read; the form positions are saved between the two
// Setup groups. Window geometry loads clamped to what a screen can hold.
const std::vector<Row>& Rows() {
    // Built once, at the first call, and shared from then on. Rows of one subkey should stay
    // together, since ReadAll checks that a subkey exists whenever the subkey changes from one row
    // to the next.
    static const std::vector<Row> rows = [] {
        std::vector<Row> r = {
            {kGlobal, "BBT", IntRow{&E::BBT}},
            {kGlobal, "AutoSave Directory", TextRow{&E::AutoSaveFolder}},
            {kGlobal, "ComPort", IntRow{&E::ComPort, Rule::Clamp, 1, 256}},
            // The clone speed index, 0 = 9600, 1 = 38400, 2 = 115200.
            {kGlobal, "ComSpeedHigh", IntRow{&E::ComSpeedHigh, Rule::Clamp, 0, 2}},
            {kGlobal, "Current Directory", TextRow{&E::CurrentDirectory}},
            {kGlobal, "MCH View", IntRow{&E::MchWinWanted}},
            {kGlobal, "DockFloatCheck", IntRow{&E::DockFloatCheck}},
            {kGlobal, "AlignCheck", IntRow{&E::AlignCheck}},
            {kGlobal, "FloatingCheck", IntRow{&E::FloatingCheck}},
            {kGlobal, "PHelp AlignCheck", IntRow{&E::PHelpAlignCheck}},
            {kGlobal, "PHelp FloatingCheck", IntRow{&E::PHelpFloatingCheck}},
            {kGlobal, "PHelp View", IntRow{&E::HelpPaneOn}},
            {kGlobal, "Memo View", IntRow{&E::MemoPaneOn}},
            {kGlobal, "Own ID Overwrite", ByteFlagRow{&E::OwnIdOverwrite}},
        };
        // Rows are added in index order, so loading appends Recent0 first and Recent9 last, the
        // order in which saving asks for them by index.
        for (int i = 0; i < indEnviron::kRecentCapacity; ++i)
            r.push_back({kRecent, kRecentNames[i], RecentRow{i}});
        // Kept apart from the first list so that the recent-file rows made by the loop fall
        // between the Global and View Option groups.
        const Row rest[] = {
            {kView, "FontSize Percentage", IntRow{&E::FontSizePercentage, Rule::Clamp, 25, 1000}},
            {kView, "Toolbar Visible", IntRow{&E::ToolbarVisible, Rule::NonZeroFlag}},
            {kView, "FontSize Printer", IntRow{&E::FontSizePrinter, Rule::Clamp, 8, 12}},
            {kView, "ViewType", IntRow{&E::ViewType, Rule::ViewType}},
            {kWindow, "Left", IntRow{&E::MainLeft, Rule::Screen}},
            {kWindow, "Top", IntRow{&E::MainTop, Rule::Screen}},
            {kWindow, "Width", IntRow{&E::MainWidth, Rule::Screen}},
            {kWindow, "Height", IntRow{&E::MainHeight, Rule::Screen}},
            {kWindow, "SplitterV", IntRow{&E::SplitterV, Rule::Screen}},
            {kWindow, "DockMemWinTop", IntRow{&E::DockMemWinTop, Rule::Screen}},
            {kWindow, "DockMemWinLeft", IntRow{&E::DockMemWinLeft, Rule::Screen}},
            {kWindow, "DockMemWinHeight", IntRow{&E::DockMemWinHeight, Rule::Screen}},
            {kWindow, "DockMemWinWidth", IntRow{&E::DockMemWinWidth, Rule::Screen}},
            {kWindow, "DockMchWinTop", IntRow{&E::DockMchWinTop, Rule::Screen}},
            {kWindow, "DockMchWinLeft", IntRow{&E::DockMchWinLeft, Rule::Screen}},
            {kWindow, "DockMchWinHeight", IntRow{&E::DockMchWinHeight, Rule::Screen}},
            {kWindow, "DockMchWinWidth", IntRow{&E::DockMchWinWidth, Rule::Screen}},
            {kWindow, "DockPHelpWinTop", IntRow{&E::DockPHelpWinTop, Rule::Screen}},
            {kWindow, "DockPHelpWinLeft", IntRow{&E::DockPHelpWinLeft, Rule::Screen}},
            {kWindow, "DockPHelpWinHeight", IntRow{&E::DockPHelpWinHeight, Rule::Screen}},
            {kWindow, "DockPHelpWinWidth", IntRow{&E::DockPHelpWinWidth, Rule::Screen}},
            {kWindow, "FloatPHelpWinHeight", IntRow{&E::FloatPHelpWinHeight, Rule::Screen}},
            {kWindow, "FloatPHelpWinWidth", IntRow{&E::FloatPHelpWinWidth, Rule::Screen}},
            {kWindow, "MdlImgWinHeight", IntRow{&E::MdlImgWinHeight, Rule::Screen}},
            {kWindow, "MdlImgWinWidth", IntRow{&E::MdlImgWinWidth, Rule::Screen}},
            {kWindow, "MdlImgWinSplitHeight", IntRow{&E::MdlImgWinSplitHeight, Rule::Screen}},
            {kWindow, "MdlImgWinSplitWidth", IntRow{&E::MdlImgWinSplitWidth, Rule::Screen}},
            {kWindow, "S_MemWinHeight", IntRow{&E::S_MemWinHeight, Rule::Screen}},
            {kWindow, "S_MemWinHeightWithMCH", IntRow{&E::S_MemWinHeightWithMCH, Rule::Screen}},
            {kWindow, "S_MemWinHeightWithHelp", IntRow{&E::S_MemWinHeightWithHelp, Rule::Screen}},
            {kWindow, "S_MemWinHeightWithMCHandHelp", IntRow{&E::S_MemWinHeightWithMCHandHelp, Rule::Screen}},
            {kWindow, "S_MchWinHeight", IntRow{&E::S_MchWinHeight, Rule::Screen}},
            {kWindow, "S_MchWinHeightWithHelp", IntRow{&E::S_MchWinHeightWithHelp, Rule::Screen}},
            {kWindow, "S_HelpWinHeight", IntRow{&E::S_HelpWinHeight, Rule::Screen}},
            {kWindow, "S_HelpWinHeightWithMCH", IntRow{&E::S_HelpWinHeightWithMCH, Rule::Screen}},
            {kSetup, "ModelType", IntRow{&E::ModelType}},
            {kSetup, "ModelOptionFlag", IntRow{&E::ModelOptionFlags, Rule::ModelOptions}},
            {kSetup, "ModelOptionInit", IntRow{&E::ModelOptionInit}},
            {kSetup, "Language", IntRow{&E::Language, Rule::Clamp, 0, std::numeric_limits<int32_t>::max()}},
            {kPassword, "MakerGondlixMode", PasswordRow{&E::MakerWord, kDefaultMakerWord}},
            {kPassword, "AdjustMode", PasswordRow{&E::AdjustPassword, ""}},
            {kPassword, "TrunkNetwork", PasswordRow{&E::TrunkPassword, ""}},
        };
        r.insert(r.end(), std::begin(rest), std::end(rest));
        return r;
    }();
    return rows;
}

// SaveSettings and FindFormPosition both fill an array by these positions. Reordering the names
// without changing both would swap, for example, a width with a height.
const char* const kFormValueNames[] = {"Left", "Top", "Width", "Height", "WindowState"};

// Puts the window's name in front so that all windows can share one subkey: "Memo" and "Left" give
// "Memo_Left".
std::string FormValueName(const std::string& window, const char* value) {
    return window + "_" + value;
}

}  // namespace

// ---- RememberedPassword ----

void RememberedPassword::Clear() {
    empty_ = true;
    salt_.fill(0);
    hash_.fill(0);
}

// Hashes the salt followed by the text, then 999 more times the salt followed by the last digest,
// 1000 rounds in all. The round count, the order of salt and data and the cut to eight characters
// are all part of the stored form: change one and passwords saved earlier no longer match.
std::array<uint8_t, 32> RememberedPassword::Digest(std::string_view text) const {
    const QByteArrayView salt(salt_.data(), static_cast<qsizetype>(salt_.size()));
    const std::string_view significant = Significant(text);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(QByteArrayView(significant.data(), static_cast<qsizetype>(significant.size())));
    QByteArray digest = hash.result();
    for (int i = 1; i < kHashRounds; ++i) {
        hash.reset();
        hash.addData(salt);
        hash.addData(digest);
        digest = hash.result();
    }
    std::array<uint8_t, 32> out{};
    std::copy_n(digest.constData(), out.size(), out.begin());
    return out;
}

void RememberedPassword::Set(std::string_view text) {
    if (text.empty()) {
        Clear();
        return;
    }
    // The salt must be drawn before Digest runs, because Digest reads salt_. A new salt on each
    // call also means that setting the same word twice gives different stored texts.
    QRandomGenerator::system()->generate(salt_.begin(), salt_.end());
    empty_ = false;
    hash_ = Digest(text);
}

bool RememberedPassword::Matches(std::string_view typed) const {
    // The empty cases are settled without hashing, because a cleared password has no real digest
    // to compare with.
    if (empty_) return typed.empty();
    if (typed.empty()) return false;
    const std::array<uint8_t, 32> digest = Digest(typed);
    // Gathers the differences of all 32 bytes before deciding, so the loop does the same work
    // wherever the first difference lies. The result is 0 only if every pair is equal.
    uint8_t diff = 0;
    for (size_t i = 0; i < digest.size(); ++i) diff |= digest[i] ^ hash_[i];
    return diff == 0;
}

// Tries the endings from one character up to eight. With "gondlix" remembered, "abcgondlix"
// matches at n = 7. Each try costs a full Digest, so a miss on a long text runs 8 times 1000 hash
// rounds. An empty password never matches here, unlike in Matches, since otherwise nothing typed
// could be told from the word typed.
bool RememberedPassword::MatchesEndOf(std::string_view typed) const {
    if (empty_) return false;
    const size_t longest = std::min(typed.size(), kSignificantChars);
    for (size_t n = 1; n <= longest; ++n)
        if (Matches(typed.substr(typed.size() - n))) return true;
    return false;
}

// Writes the salt first and the hash after it, the order in which FromStored cuts them apart. The
// two digits "00" cannot be mistaken for a real entry, which has 96.
std::string RememberedPassword::ToStored() const {
    if (empty_) return "00";
    std::string bytes(salt_.begin(), salt_.end());
    bytes.append(hash_.begin(), hash_.end());
    return TextToHex(bytes);
}

bool RememberedPassword::FromStored(std::string_view stored) {
    if (stored.empty() || stored == "00") {
        Clear();
        return true;
    }
    // Both checks come before any member is changed, which is what leaves the password as it was
    // on failure. The digits need checking here because QByteArray::fromHex skips invalid
    // characters rather than failing, and the copies below rely on getting exactly 48 bytes.
    if (stored.size() != kStoredDigits || !std::all_of(stored.begin(), stored.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return false;
    const QByteArray bytes =
        QByteArray::fromHex(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())));
    std::copy_n(bytes.begin(), salt_.size(), salt_.begin());
    std::copy_n(bytes.begin() + salt_.size(), hash_.size(), hash_.begin());
    empty_ = false;
    return true;
}

// ---- indEnviron ----

indEnviron::Places indEnviron::DefaultPlaces() {
    // The lock folder is left empty, which makes TakeInstanceLock use the folders of the stores
    // themselves.
    return {SettingsStore::ForProgram(SettingsRoot::CurrentUser),
            SettingsStore::ForProgram(SettingsRoot::LocalMachine), std::string()};
}

// One program per store: the lock lies in the folder of each store the program writes, the
// settings file's (the settings folder, made as a save makes it) and then the notes store's (the
// private folder the memo file lives in), so two processes whose environments point at either
// one are one instance. A second instance found in the settings folder never makes the notes
// store's folder. Where the two are one folder (under one name or two), its one lock covers both.
void indEnviron::TakeInstanceLock() {
    // A given lock folder replaces both store folders, so no folder is made for the lock
    // elsewhere.
    if (!places_.lock_folder.empty()) {
        lock_ = std::make_unique<InstanceLock>(mutex_name_, places_.lock_folder);
        return;
    }
    lock_ = std::make_unique<InstanceLock>(mutex_name_, places_.user.MakeFolder());
    if (lock_->IsFirstInstance()) lock_->AlsoIn(PrivateTempFolder(kProgramCode));
}

indEnviron::indEnviron(const std::string& mutex_name, const std::string& user_key,
                       const std::string& machine_key)
    : indEnviron(mutex_name, user_key, machine_key, DefaultPlaces()) {}

indEnviron::indEnviron(const std::string& mutex_name, const std::string& user_key,
                       const std::string& machine_key, Places places)
    : mutex_name_(mutex_name), user_key_(user_key), machine_key_(machine_key), places_(std::move(places)) {
    // Set before the lock is tried, so that a second instance, which loads nothing, still starts
    // with these three on. In the first instance the load or the defaults overwrite them.
    HelpPaneOn = 1;
    MemoPaneOn = 1;
    OwnIdOverwrite = 1;

    TakeInstanceLock();
    if (lock_->IsFirstInstance()) {
        FirstInstance = 1;
        LoadSettings();
        // Covers a file whose values could all be read but whose marker differs. A failed load has
        // already run SetDefaults, which sets the marker, so the defaults are not applied twice.
        if (BBT != kValidMarker) SetDefaults();
        LoadPortsTable();
    } else {
        // Another instance runs: nothing is loaded, and nothing will be saved.
        FirstInstance = 0;
        lock_.reset();
    }

    // Worked out after the load because they depend on loaded values. In a second instance both
    // checks are still 0, so both panes count as undocked at the start.
    View.MchUndockedAtStart = FloatingCheck == 0;
    View.HelpUndockedAtStart = PHelpFloatingCheck == 0;
    // A stored 0 is replaced by 2, the value SetDefaults uses; it also applies to a second
    // instance, where the field was never loaded.
    if (PHelpAlignCheck == 0) PHelpAlignCheck = 2;
}

// Returns true when there is nothing to do: in a second instance, without the valid marker, or
// after an earlier call.
bool indEnviron::SaveAtExit() {
    if (!FirstInstance || BBT != kValidMarker || saved_at_exit_) return true;
    // Set before the save is tried, so a failed save is not tried again by the destructor; the
    // caller that got false is the one who knows.
    saved_at_exit_ = true;
    return SaveSettings();
}

indEnviron::~indEnviron() {
    // The save must come before the lock is released. In the other order a newly started instance
    // could take the lock and load the old settings while these are still being written.
    SaveAtExit();
    lock_.reset();
    // Clears the global pointer only if it still names this object, so destroying one store leaves
    // another that SetEnviron put in place.
    if (GlobalEnviron() == this) GlobalEnviron() = nullptr;
}

// Takes nine tenths of the work area, at most 1024 by 768, centred across and with three tenths of
// the spare height above. A work area of 1920 by 1040 at 0,0 gives a width of 1024, a height of
// 768, a left of 448 and a top of 272 * 3 / 10 = 81.
WinRect indEnviron::DefaultMainBounds(const WinRect& work) {
    const int width = std::min(work.Width() * 9 / 10, 1024);
    const int height = std::min(work.Height() * 9 / 10, 768);
    const int left = work.left + (work.Width() - width) / 2;
    const int top = work.top + (work.Height() - height) * 3 / 10;
    return WinRect::FromSize(left, top, width, height);
}

// The corrected index stays in Language and so reaches the next save. With three languages a
// stored 5 becomes 0; a count of 0 also gives 0.
int32_t indEnviron::LanguageIndexFor(int count) {
    if (Language < 0 || Language >= count) Language = 0;
    return Language;
}

// Makes sure at least one of the bits 0x40 and 0x80 is set and never both; 0x40 wins a conflict.
// So 0xC0 becomes 0x40, and 0x400 alone becomes 0x40, because with neither bit set kBoth is
// dropped too. Values with just one of the two, such as 0x480, pass unchanged.
void indEnviron::NormaliseModelOptions(int32_t& flags) {
    constexpr int32_t k2Tone = 0x40, k5Tone = 0x80, kBoth = 0x400;
    if ((flags & k2Tone) && (flags & k5Tone)) {
        flags &= ~k5Tone;
    } else if (!(flags & (k2Tone | k5Tone))) {
        flags &= ~kBoth;
        flags |= k2Tone;
    }
}

// Assigns each field as its row is read and stops at the first failure, so a false result leaves a
// mix of new and old values. LoadSettings therefore calls SetDefaults after a failure.
bool indEnviron::ReadAll(const SettingsFile& file) {
    std::string opened;  // the subkey last opened
    for (const Row& row : Rows()) {
        const std::string key = SettingsFile::JoinPath(user_key_, row.subkey);
        // The subkey itself must exist, even for groups whose values may all be missing. This is
        // checked once per run of rows with the same subkey.
        if (opened != row.subkey) {
            if (!file.KeyExists(key)) return false;
            opened = row.subkey;
        }
        if (const auto* r = std::get_if<IntRow>(&row.kind)) {
            const std::optional<int32_t> value = file.ReadInteger(key, row.name);
            if (!value) return false;
            int32_t v = *value;
            switch (r->rule) {
                case Rule::AsStored:
                    break;
                case Rule::Clamp:
                    // A value out of range is brought to the nearest end rather than refused: a
                    // ComPort of 0 loads as 1 and one of 300 as 256.
                    v = std::clamp(v, r->low, r->high);
                    break;
                case Rule::NonZeroFlag:
                    v = v != 0 ? 1 : 0;
                    break;
                case Rule::ViewType:
                    // Keeps 0 to 3 and turns everything else, negative values included, into 4.
                    v = v >= 0 && v <= 3 ? v : 4;
                    break;
                case Rule::ModelOptions:
                    NormaliseModelOptions(v);
                    break;
                case Rule::Screen:
                    v = ClampToScreen(v);
                    break;
            }
            this->*(r->field) = v;
        } else if (const auto* b = std::get_if<ByteFlagRow>(&row.kind)) {
            const std::optional<int32_t> value = file.ReadInteger(key, row.name);
            if (!value) return false;
            // Compares with 0 instead of narrowing the number: a stored 256 would become 0 in a
            // byte, but counts as on here.
            this->*(b->field) = *value != 0 ? 1 : 0;
        } else if (const auto* t = std::get_if<TextRow>(&row.kind)) {
            // A missing text reads as empty; a value of another type cannot be read.
            if (file.Find(key, row.name) != nullptr && !file.ReadText(key, row.name)) return false;
            this->*(t->field) = file.ReadText(key, row.name).value_or("");
        } else if (std::get_if<RecentRow>(&row.kind) != nullptr) {
            if (file.Find(key, row.name) != nullptr && !file.ReadText(key, row.name)) return false;
            RecentFiles.Append(file.ReadText(key, row.name).value_or(""));
        } else if (const auto* p = std::get_if<PasswordRow>(&row.kind)) {
            if (file.Find(key, row.name) != nullptr && !file.ReadText(key, row.name)) return false;
            const std::string stored = file.ReadText(key, row.name).value_or("");
            RememberedPassword& password = this->*(p->field);
            // A missing password gets the row's default word, hashed under a new salt. A password
            // cleared by the user is stored as "00" and goes to FromStored, so the default word
            // does not come back at the next start.
            if (stored.empty()) {
                password.Set(p->absent);
            } else if (!password.FromStored(stored)) {
                return false;
            }
        }
    }
    return true;
}

// A name for which PortNumberFromName gives 0 is left out. If two names give the same number, the
// later one in the order of ValueNames wins.
std::map<int, std::string> indEnviron::ReadPortsTable(const SettingsFile& file, const std::string& key) {
    std::map<int, std::string> table;
    for (const std::string& name : file.ValueNames(key)) {
        const int n = PortNumberFromName(name);
        const std::optional<std::string> path = file.ReadText(key, name);
        if (n != 0 && path && !path->empty()) table[n] = *path;
    }
    return table;
}

// Reads the file afresh and does not depend on whether the other settings loaded. Without a Ports
// subkey SetPortOverrides is not called at all, so the overrides in force stay.
void indEnviron::LoadPortsTable() {
    const SettingsFile file = places_.user.Read();
    const std::string key = SettingsFile::JoinPath(user_key_, "Ports");
    if (file.KeyExists(key)) SetPortOverrides(ReadPortsTable(file, key));
}

bool indEnviron::LoadSettings() {
    SettingsStore::ReadStatus status = SettingsStore::ReadStatus::kMissing;
    const SettingsFile file = places_.user.Read(&status);
    const bool ok = ReadAll(file);
    if (!ok) {
        SetDefaults();
        // No file, or one without this program's settings, is a first start. Anything else
        // that could not be read is reset: a damaged file is moved aside at the next save, one
        // with unreadable settings of this program copied aside; what cannot be read at all
        // stays as it is.
        if (status == SettingsStore::ReadStatus::kUnreadable) {
            settings_reset_ = true;
        } else if (status == SettingsStore::ReadStatus::kDamaged) {
            settings_reset_ = true;
            kept_as_ = places_.user.DamagedFileName();
        } else if (status == SettingsStore::ReadStatus::kOk && file.KeyExists(user_key_)) {
            // The file is sound and holds this program's key, but some row failed, for instance a
            // ComPort stored as text. Only this case sets keep_bad_copy_, which makes SaveSettings
            // ask for a copy under the chosen name.
            settings_reset_ = true;
            kept_as_ = places_.user.DamagedFileName();
            keep_bad_copy_ = true;
        }
    }

    // The machine's two texts are read in every case; a failure there changes nothing.
    const SettingsFile machine = places_.machine.Read();
    if (SettingsFile::IsValidKeyPath(machine_key_)) {
        UserName = machine.ReadText(machine_key_, "UserName").value_or(UserName);
        CompanyName = machine.ReadText(machine_key_, "CompanyName").value_or(CompanyName);
    }
    return ok;
}

// Sets the marker along with the values, which makes the defaults valid settings: SaveAtExit will
// write them. The form positions and the machine's two names are left alone.
void indEnviron::SetDefaults() {
    // During construction View.MainForm is still null, so no window is passed to WorkAreaOfForm
    // then.
    const WinRect bounds = DefaultMainBounds(WorkAreaOfForm(View.MainForm.data()));
    BBT = kValidMarker;
    AutoSaveFolder.clear();
    ComPort = 1;
    ComSpeedHigh = 1;
    CurrentDirectory.clear();
    MchWinWanted = 1;
    DockFloatCheck = 0;
    AlignCheck = 0;
    FloatingCheck = 0;
    PHelpAlignCheck = 2;
    PHelpFloatingCheck = 0;
    HelpPaneOn = 1;
    MemoPaneOn = 1;
    OwnIdOverwrite = 1;
    RecentFiles.Clear();
    FontSizePercentage = 80;
    ToolbarVisible = 1;
    FontSizePrinter = 10;
    MainLeft = bounds.left;
    MainTop = bounds.top;
    MainWidth = bounds.Width();
    MainHeight = bounds.Height();
    SplitterV = 180;
    DockMemWinTop = DockMemWinLeft = DockMemWinHeight = DockMemWinWidth = 0;
    DockMchWinTop = DockMchWinLeft = DockMchWinHeight = DockMchWinWidth = 0;
    DockPHelpWinTop = DockPHelpWinLeft = DockPHelpWinHeight = DockPHelpWinWidth = 0;
    FloatPHelpWinHeight = FloatPHelpWinWidth = 0;
    MdlImgWinHeight = bounds.Height();
    MdlImgWinWidth = 1250;
    MdlImgWinSplitHeight = 223;
    MdlImgWinSplitWidth = 620;
    S_MemWinHeight = S_MemWinHeightWithMCH = S_MemWinHeightWithHelp = S_MemWinHeightWithMCHandHelp = 0;
    S_MchWinHeight = S_MchWinHeightWithHelp = S_HelpWinHeight = S_HelpWinHeightWithMCH = 0;
    ModelType = 0;
    // 64 is 0x40, a value that NormaliseModelOptions leaves unchanged on the next load.
    ModelOptionFlags = 64;
    ModelOptionInit = 0;
    Language = 0;
    MakerWord.Set(kDefaultMakerWord);
    AdjustPassword.Clear();
    TrunkPassword.Clear();
}

// Writes all rows inside one Update call. After the first failed write ok stays false, the
// remaining writes are skipped and the callback returns false. Values go out as the fields hold
// them; ranges are applied on loading, so a field outside its range comes back corrected at the
// next start.
bool indEnviron::SaveSettings() {
    const bool saved = places_.user.Update([this](SettingsFile& file) {
        bool ok = true;
        bool forms_written = false;
        for (const Row& row : Rows()) {
            // The place of the form positions hangs on the row named "Language": without that row
            // they would not be saved. The string_view is needed because comparing two char
            // pointers would compare addresses.
            if (!forms_written && std::string_view(row.name) == "Language") {
                // The form positions, the most recently stored first.
                const std::string key = SettingsFile::JoinPath(user_key_, kFormPositions);
                // Made even when no position is remembered, so the subkey exists in the saved file
                // either way.
                ok = ok && file.CreateKey(key);
                for (const stFormPosition& p : form_positions_) {
                    // The order must match kFormValueNames. The grid position and Open are not
                    // written, which is why FindFormPosition has to fill them in itself.
                    const int values[] = {p.Left, p.Top, p.Width, p.Height, p.WindowState};
                    for (size_t i = 0; i < std::size(values); ++i)
                        ok = ok &&
                             file.WriteInteger(key, FormValueName(p.Name, kFormValueNames[i]), values[i]);
                }
                forms_written = true;
            }
            const std::string key = SettingsFile::JoinPath(user_key_, row.subkey);
            if (const auto* r = std::get_if<IntRow>(&row.kind)) {
                ok = ok && file.WriteInteger(key, row.name, this->*(r->field));
            } else if (const auto* b = std::get_if<ByteFlagRow>(&row.kind)) {
                ok = ok && file.WriteInteger(key, row.name, this->*(b->field));
            } else if (const auto* t = std::get_if<TextRow>(&row.kind)) {
                ok = ok && file.WriteText(key, row.name, this->*(t->field));
            } else if (const auto* rec = std::get_if<RecentRow>(&row.kind)) {
                ok = ok && file.WriteText(key, row.name, RecentFiles.DisplayName(rec->index, ""));
            } else if (const auto* p = std::get_if<PasswordRow>(&row.kind)) {
                ok = ok && file.WriteText(key, row.name, (this->*(p->field)).ToStored());
            }
        }
        return ok;
    }, keep_bad_copy_ ? kept_as_ : std::string());
    // Cleared only after a successful save, so that after a failed one the next try still asks for
    // the copy of the old file.
    if (saved) keep_bad_copy_ = false;
    return saved;
}

// Looks in memory first and then in the settings file, adding what it finds there to the list.
// Null means that the window has no complete saved position. The pointer leads into a std::list
// node, so later insertions and moves to the front do not invalidate it, though StoreFormPosition
// for the same name changes what it shows.
stFormPosition* indEnviron::FindFormPosition(const std::string& name) {
    for (stFormPosition& p : form_positions_)
        if (p.Name == name) return &p;
    // A second instance has no valid marker, as it loaded nothing, so it finds only positions
    // stored during its own run.
    if (BBT != kValidMarker) return nullptr;

    const SettingsFile file = places_.user.Read();
    const std::string key = SettingsFile::JoinPath(user_key_, kFormPositions);
    int values[std::size(kFormValueNames)] = {};
    for (size_t i = 0; i < std::size(kFormValueNames); ++i) {
        const std::optional<int32_t> v = file.ReadInteger(key, FormValueName(name, kFormValueNames[i]));
        // One missing value of the five rejects the whole position; nothing is added to the list,
        // and the next search reads the file again.
        if (!v) return nullptr;
        values[i] = *v;
    }
    stFormPosition p;
    p.Name = name;
    p.Left = ClampToScreen(values[0]);
    p.Top = ClampToScreen(values[1]);
    p.Width = ClampToScreen(values[2]);
    p.Height = ClampToScreen(values[3]);
    p.WindowState = values[4];
    // These were not saved, so -1 marks them as unknown, while 0 could be a real grid position.
    p.CurCol = p.CurRow = p.LeftCol = p.TopRow = -1;
    p.Open = 0;
    form_positions_.push_front(std::move(p));
    return &form_positions_.front();
}

void indEnviron::StoreFormPosition(const std::string& name, int left, int top, int width, int height,
                                   int cur_col, int cur_row, int left_col, int top_row, int window_state,
                                   int open) {
    // Finds the entry or makes one and brings it to the front, so the list runs from the latest
    // stored to the oldest, the order in which it is saved.
    auto it = std::find_if(form_positions_.begin(), form_positions_.end(),
                           [&](const stFormPosition& p) { return p.Name == name; });
    if (it == form_positions_.end()) {
        form_positions_.push_front(stFormPosition{});
        form_positions_.front().Name = name;
    } else {
        // Moves the node without copying it, so pointers handed out by FindFormPosition stay good.
        form_positions_.splice(form_positions_.begin(), form_positions_, it);
    }
    stFormPosition& p = form_positions_.front();
    p.Left = left;
    p.Top = top;
    p.Width = width;
    p.Height = height;
    p.CurCol = cur_col;
    p.CurRow = cur_row;
    p.LeftCol = left_col;
    p.TopRow = top_row;
    p.WindowState = window_state;
    p.Open = open;
}

// Opening two nested windows and closing both runs 1, 2, 1, 0, and the last step ends the
// counting. A close that arrives while no counting is on, passed as 0, leaves the count at 0.
void indEnviron::CountModalWindow(int open) {
    if (modal_counting_) {
        modal_count_ += open == 1 ? 1 : -1;
        if (modal_count_ <= 0) {
            modal_count_ = 0;
            modal_counting_ = false;
        }
    } else {
        // A window that opens starts the counting; nested windows then count up and down.
        modal_count_ = open;
        modal_counting_ = open > 0;
    }
}

void indEnviron::ResetModalWindowCount() {
    modal_count_ = 0;
    modal_counting_ = false;
}

const SettingsStore& indEnviron::StoreOf(SettingsRoot root) const {
    return root == SettingsRoot::CurrentUser ? places_.user : places_.machine;
}

// A missing value reads as -1, so a caller cannot tell it from a stored -1.
int32_t indEnviron::RegReadInteger(SettingsRoot root, const std::string& key_path,
                                   const std::string& name) const {
    const SettingsStore& store = StoreOf(root);
    return store.Read().ReadInteger(key_path, name).value_or(-1);
}

// Returns the number of bytes, which is 0 for a value that is present but empty, and -1 for a
// missing one. In the missing case the caller's buffer keeps its old content.
int indEnviron::RegReadBinary(SettingsRoot root, const std::string& key_path, std::vector<uint8_t>& out,
                              const std::string& name) const {
    const SettingsStore& store = StoreOf(root);
    const std::optional<std::string> bytes = store.Read().ReadBinary(key_path, name);
    if (!bytes) return -1;
    out.assign(bytes->begin(), bytes->end());
    return static_cast<int>(out.size());
}

// The result of Update is dropped, so a caller that needs to know whether the text was written
// must read it back.
void indEnviron::RegWriteString(SettingsRoot root, const std::string& key_path, const std::string& text,
                                const std::string& name) const {
    const SettingsStore& store = StoreOf(root);
    store.Update([&](SettingsFile& file) { return file.WriteText(key_path, name, text); });
}

void indEnviron::RegWriteInteger(SettingsRoot root, const std::string& key_path, int32_t number,
                                 const std::string& name) const {
    const SettingsStore& store = StoreOf(root);
    store.Update([&](SettingsFile& file) { return file.WriteInteger(key_path, name, number); });
}

// The results stand in the order of the names, one for each, so callers can match them by index.
// All come from a single read, so a save by another process cannot fall between two of them.
std::vector<int32_t> indEnviron::RegReadIntegers(SettingsRoot root, const std::string& key_path,
                                                 const std::vector<std::string>& names) const {
    std::vector<int32_t> numbers;
    numbers.reserve(names.size());
    if (names.empty()) return numbers;
    const SettingsFile file = StoreOf(root).Read();
    for (const std::string& name : names) numbers.push_back(file.ReadInteger(key_path, name).value_or(-1));
    return numbers;
}

void indEnviron::RegWriteIntegers(SettingsRoot root, const std::string& key_path,
                                  const std::vector<std::pair<std::string, int32_t>>& values) const {
    if (values.empty()) return;
    const SettingsStore& store = StoreOf(root);
    store.Update([&](SettingsFile& file) {
        bool changed = false;
        for (const auto& [name, number] : values) {
            // A missing value never equals a number when an empty optional is compared, so it is
            // written too. Returning false when nothing changed is what spares the file a needless
            // write.
            if (file.ReadInteger(key_path, name) == number) continue;
            if (file.WriteInteger(key_path, name, number)) changed = true;
        }
        return changed;
    });
}

void indEnviron::RegDeleteKey(SettingsRoot root, const std::string& key_path,
                              const std::string& subkey) const {
    const SettingsStore& store = StoreOf(root);
    store.Update([&](SettingsFile& file) {
        // The subkey is checked on its own before it is joined to the path, and a missing parent
        // ends the call; in both cases false is returned and nothing is deleted.
        if (!file.KeyExists(key_path) || !SettingsFile::IsValidKeyPath(subkey)) return false;
        return file.DeleteKey(SettingsFile::JoinPath(key_path, subkey));
    });
}

indEnviron* Environ() {
    return GlobalEnviron();
}

// Hands back the earlier store without deleting it, so the caller can put it back later. Null is
// accepted and leaves no global store.
indEnviron* SetEnviron(indEnviron* environ) {
    indEnviron* old = GlobalEnviron();
    GlobalEnviron() = environ;
    return old;
}
