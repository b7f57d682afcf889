#include "tools/memostore.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "common/appmessage.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "common/pq_constants.h"
#include "platform/atomicfile.h"
#include "platform/privatefolder.h"
#include "platform/readfile.h"
#include "tools/profiletext.h"

namespace {

// A memo file without notes: the byte-order mark of UTF-16LE alone.
constexpr char kEmptyMemoFile[] = "\xFF\xFE";
constexpr char kImagePrefix[] = "CL_MdlImgDisp_";
constexpr char kKeyDisplayPrefix[] = "CL_KDisp_";

// The model-image key cells whose notes are the key-display cells' notes. A fixed list: other
// model-image keys keep sections of their own although key-display cells of their names exist.
constexpr std::array<const char*, 81> kSharedKeys = {
    "Key_Conv_P1",          "Key_Conv_P2",          "Key_Conv_Up",          "Key_Conv_Down",
    "Key_Conv_P0",          "Key_Conv_P3",          "Key_Conv_Opf1",        "Key_Conv_Opf2",
    "Key_Conv_P4",          "Key_Conv_RightUp",     "Key_Conv_RightDn",     "Key_Conv_Opf0",
    "Key_Conv_Upper",       "Key_Conv_Lower",       "Key_Shift_P1",         "Key_Shift_P2",
    "Key_Shift_Up",         "Key_Shift_Down",       "Key_Shift_P0",         "Key_Shift_P3",
    "Key_Shift_Opf1",       "Key_Shift_Opf2",       "Key_Shift_P4",         "Key_Shift_RightUp",
    "Key_Shift_RightDn",    "Key_Shift_Opf0",       "Key_Shift_Upper",      "Key_Shift_Lower",
    "10keyDtmf",            "Key_Conv_Setting",     "Key_Conv_Select",      "Key_Conv_10Key_1",
    "Key_Conv_10Key_2",     "Key_Conv_10Key_3",     "Key_Conv_10Key_4",     "Key_Conv_10Key_5",
    "Key_Conv_10Key_6",     "Key_Conv_10Key_7",     "Key_Conv_10Key_8",     "Key_Conv_10Key_9",
    "Key_Conv_10Key_0",     "Key_Conv_10Key_A",     "Key_Conv_10Key_S",     "Key_Conv_10Key_Akey",
    "Key_Conv_10Key_Bkey",  "Key_Conv_10Key_Ckey",  "Key_Conv_10Key_Dkey",  "Key_Shift_Select",
    "Key_Shift_10Key_1",    "Key_Shift_10Key_2",    "Key_Shift_10Key_3",    "Key_Shift_10Key_4",
    "Key_Shift_10Key_5",    "Key_Shift_10Key_6",    "Key_Shift_10Key_7",    "Key_Shift_10Key_8",
    "Key_Shift_10Key_9",    "Key_Shift_10Key_0",    "Key_Shift_10Key_A",    "Key_Shift_10Key_S",
    "Key_Shift_10Key_Akey", "Key_Shift_10Key_Bkey", "Key_Shift_10Key_Ckey", "Key_Shift_10Key_Dkey",
    "KCEdit_KeyPad_1",      "KCEdit_KeyPad_2",      "KCEdit_KeyPad_3",      "KCEdit_KeyPad_4",
    "KCEdit_KeyPad_5",      "KCEdit_KeyPad_6",      "KCEdit_KeyPad_7",      "KCEdit_KeyPad_8",
    "KCEdit_KeyPad_9",      "KCEdit_KeyPad_0",      "KCEdit_KeyPad_aster",  "KCEdit_KeyPad_sharp",
    "Tenkey_Timeout",       "KCEdit_KeyPad_updn",   "ShiftSW",              "Tenkey_Select",
    "RotarySelStat",
};

// The size limit in force (SetMemoFileLimit).
size_t g_file_limit = kMaxMemoFileSize;
// Counts the times the memo file was replaced or emptied as a whole (MemoFileGeneration).
uint64_t g_generation = 0;

const QString kTextKey = QStringLiteral("Text");

std::string MemoPath() {
    indEnviron* env = Environ();
    return env != nullptr ? env->View.MemoFilePath : std::string();
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The notes whose store failed, by section name folded to one case (section names are without
// case in the file).
std::map<QString, QString>& UnstoredNotes() {
    static std::map<QString, QString> notes;
    return notes;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What tells one state of the memo file from another: a file written anew, changed or
// replaced behind the program's back differs in one of these. The change time is set by the
// system at every change, also when a program puts the modification time back.
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;

    explicit FileStamp(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim) {}
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && SameTime(modified, o.modified) &&
               SameTime(changed, o.changed);
    }
};

// The memo file as read: how the read went, its text, and whether every byte was read as
// text (a file missing counts as whole; one that could not be read does not). The bytes are
// kept only for a file not read whole, which is kept aside before it is written anew.
struct MemoRead {
    ReadFileResult file;
    ProfileText profile;
    bool whole = false;
};

// The memo file as last read, while it keeps its stamp under the same limit: a cell change then
// neither reads nor decodes a large file again.
struct KeptRead {
    std::string path;
    FileStamp stamp;
    std::shared_ptr<const MemoRead> read;
};

std::optional<KeptRead>& KeptCopy() {
    static std::optional<KeptRead> kept;
    return kept;
}

// Every write of the memo file by the program drops the kept copy.
void DropKeptCopy() {
    KeptCopy().reset();
}

// Notes that ReplaceMemos could not write into the memo file: its bytes and what they read as.
// While they are held they stand for the file.
struct HeldNotes {
    std::string bytes;
    std::shared_ptr<const MemoRead> read;
};

std::optional<HeldNotes>& Held() {
    static std::optional<HeldNotes> held;
    return held;
}

// Decodes what was read of a notes file.
std::shared_ptr<MemoRead> DecodeRead(ReadFileResult file) {
    auto read = std::make_shared<MemoRead>();
    read->file = std::move(file);
    read->whole = read->file.status == ReadFileStatus::kMissing;
    if (read->file.status != ReadFileStatus::kOk) return read;
    read->profile = ProfileText::Decode(read->file.bytes, &read->whole).value_or(ProfileText{});
    if (read->whole) std::string().swap(read->file.bytes);
    return read;
}

// The notes of the memo file at `path`, or those held in its place.
std::shared_ptr<const MemoRead> ReadMemoFile(const std::string& path) {
    if (const std::optional<HeldNotes>& held = Held()) return held->read;
    std::optional<KeptRead>& kept = KeptCopy();
    // The stamp is taken before the read: a change while it reads gives another stamp next time.
    struct stat st {};
    const bool stamped = !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (stamped && kept && kept->path == path && kept->stamp == FileStamp(st)) return kept->read;
    kept.reset();
    std::shared_ptr<const MemoRead> read = DecodeRead(ReadOutsideFile(path, g_file_limit));
    if (stamped) kept = KeptRead{path, FileStamp(st), read};
    return read;
}

// The memo file as profile text; none when it is missing or cannot be read. A byte that is not
// text reads as U+FFFD in its note; the other notes read as they are.
const ProfileText* ReadProfile(const MemoRead& read) {
    return read.file.status == ReadFileStatus::kOk ? &read.profile : nullptr;
}

void ShowMemoMessage(const char* key, std::initializer_list<std::string_view> args) {
    ShowAppMessage(FormatTextArgs(LookupTextBlock(key), args), LookupText("GI_Sys_AppTitle", 0),
                   mb::kOk | mb::kIconWarning | mb::kTopmost);
}

// The size limit as the messages name it.
std::string LimitText() {
    return g_file_limit % (size_t(1) << 20) == 0 ? std::to_string(g_file_limit >> 20) + " MiB"
                                                 : std::to_string(g_file_limit) + " bytes";
}

// A memo file that could not be read whole, kept beside it before it is written anew.
struct KeptAside {
    std::string name;    // "<file>.bad", ".bad2" ...
    bool moved = false;  // the file itself went there (it could not be read); else a copy of it
    std::string size;    // the size of a file too large to be read, as the messages name it
};

// Keeps a memo file that could not be read whole beside it as "<file>.bad" (".bad2" ... when
// that name is taken), before the file is written anew. None when no copy could be kept
// (nothing is then written); a box says so unless the refusal is quiet.
std::optional<KeptAside> KeepUnreadableMemo(const std::string& path, const ReadFileResult& file,
                                            MemoRefusal refusal) {
    KeptAside kept{UnusedSideName(path, ".bad"), file.status != ReadFileStatus::kOk, "?"};
    const bool too_large = file.status == ReadFileStatus::kTooLarge;
    struct stat st {};
    if (too_large && ::stat(path.c_str(), &st) == 0) kept.size = std::to_string(st.st_size);
    // Bytes in hand are copied; a file that could not be read at all is moved aside whole.
    const bool ok = kept.moved ? std::rename(path.c_str(), kept.name.c_str()) == 0
                               : WriteFileAtomically(kept.name, file.bytes, 0600) == AtomicWriteResult::kOk;
    if (ok) return kept;
    if (refusal == MemoRefusal::kSay) {
        if (too_large) {
            ShowMemoMessage("GI_Mess_Memo_NotStoredTooLarge", {path, kept.size, LimitText(), kept.name});
        } else {
            ShowMemoMessage("GI_Mess_Memo_NotStoredUnreadable", {path, kept.name});
        }
    }
    return std::nullopt;
}

// Says where the file that could not be read whole was kept.
void SayKeptAside(const std::string& path, const ReadFileResult& file, const KeptAside& kept) {
    if (file.status == ReadFileStatus::kTooLarge) {
        ShowMemoMessage("GI_Mess_Memo_KeptTooLarge", {path, kept.size, LimitText(), kept.name});
    } else {
        ShowMemoMessage("GI_Mess_Memo_KeptUnreadable", {path, kept.name});
    }
}

QString SectionOf(const std::string& label) {
    return QString::fromUtf8(MemoSectionOf(label));
}

// Line breaks of every kind become the four characters \r\n, so a note stays on one line.
QString EscapeNote(const QString& note) {
    QString out;
    out.reserve(note.size() + 8);
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note[i];
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029)) {
            if (c == u'\r' && i + 1 < note.size() && note[i + 1] == u'\n') ++i;
            out += QStringLiteral("\\r\\n");
        } else {
            out += c;
        }
    }
    return out;
}

// Why a note could not be written: the line of "GI_Mess_Memo_NotStoredWhy" that says so.
enum WhyNotStored { kWhyNoFolder = 0, kWhyNoFile = 1, kWhyWriteFailed = 2, kWhyNotAFile = 3 };

int WhyLine(AtomicWriteResult result) {
    switch (result) {
        case AtomicWriteResult::kCannotCreate:
            return kWhyNoFile;
        case AtomicWriteResult::kNotRegular:
            return kWhyNotAFile;
        default:
            return kWhyWriteFailed;
    }
}

void SayNotStored(MemoRefusal refusal, const std::string& path, int why) {
    if (refusal == MemoRefusal::kSay)
        ShowMemoMessage("GI_Mess_Memo_NotStored", {path, LookupText("GI_Mess_Memo_NotStoredWhy", why)});
}

// Writes the note into the memo file: StoreMemo without the keeping of a note not stored.
bool WriteNote(const std::string& label, const QString& note, MemoRefusal refusal) {
    std::string path = MemoPath();
    if (!IsRegularFile(path)) path = EnsureMemoFile();
    // What cannot be read whole is kept aside before the file is written anew. With no file
    // (none could be had, or it could not be made) the notes are those held in its place, else
    // none: an empty note then changes nothing.
    const std::shared_ptr<const MemoRead> read = ReadMemoFile(path);
    ProfileText profile = read->profile;  // shares its lines with the kept copy until one changes
    const QString section = SectionOf(label);
    const bool changed = note.isEmpty() ? profile.RemoveSection(section)
                                        : profile.Write(section, kTextKey, u'"' + EscapeNote(note) + u'"');
    // Written anew, a file takes CR LF line ends in UTF-16LE: a store that changes no note
    // keeps the file as it is, so notes taken from a clone file travel on unchanged; one that
    // was not read whole is neither kept aside nor rewritten for it.
    if (!changed) return true;
    if (path.empty()) {
        SayNotStored(refusal, PrivateTempFolderName(kProgramCode) + kMemoFileName, kWhyNoFolder);
        return false;
    }
    if (profile.EncodedSize() > g_file_limit) {
        if (refusal == MemoRefusal::kSay) ShowMemoMessage("GI_Mess_Memo_NotStoredFull", {path, LimitText()});
        return false;
    }
    std::optional<KeptAside> kept;
    if (!read->whole && !(kept = KeepUnreadableMemo(path, read->file, refusal))) return false;
    DropKeptCopy();
    const AtomicWriteResult written = WriteFileAtomically(path, profile.Encode(), 0600);
    // A file moved aside is gone from its place whether the write worked or not.
    if (kept && (written == AtomicWriteResult::kOk || kept->moved)) SayKeptAside(path, read->file, *kept);
    if (written != AtomicWriteResult::kOk) {
        // The file stays as it was: a copy of it is not needed, and the next try makes none.
        if (kept && !kept->moved) ::unlink(kept->name.c_str());
        SayNotStored(refusal, path, WhyLine(written));
        return false;
    }
    Held().reset();  // the file holds the held notes now, with the note
    return true;
}

// Empties the regular file at `path` in place, so that only the bytes FF FE stay, or removes
// its name where that fails or the file has another name; a link or a folder at that name is
// left as it is, and so is a file whose name cannot be removed.
void EmptyOrRemoveMemoFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    DropKeptCopy();
    // In place, as a full disk or a folder that cannot be written still allows; O_NONBLOCK keeps
    // the open from waiting on a FIFO put there since. Only a file with no other name: one with
    // a hard link elsewhere (a backup, a snapshot) would lose its notes under that name too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat opened {};
        const bool emptied = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                             opened.st_nlink == 1 && ::ftruncate(fd, 0) == 0 &&
                             WriteAllToFd(fd, kEmptyMemoFile);
        ::close(fd);
        if (emptied) return;
    }
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

}  // namespace

std::string EnsureMemoFile() {
    indEnviron* env = Environ();
    if (env == nullptr) return {};
    std::string& path = env->View.MemoFilePath;
    if (IsRegularFile(path)) return path;
    const std::string folder = PrivateTempFolder(kProgramCode);
    if (folder.empty()) return path = {};
    path = folder + kMemoFileName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        DropKeptCopy();
        if (!WriteAllToFd(fd, kEmptyMemoFile)) {
            ::close(fd);
            ::unlink(path.c_str());
            return path;
        }
        ::close(fd);
    }
    return path;
}

bool ReplaceMemos(const std::string& bytes) {
    // The kept notes were refused by the notes replaced: they belong to another document.
    DropKeptCopy();
    UnstoredNotes().clear();
    ++g_generation;
    Held().reset();
    const std::string path = EnsureMemoFile();
    if (!path.empty() && WriteFileAtomically(path, bytes, 0600) == AtomicWriteResult::kOk) return true;
    // The file still holds the notes replaced: the new ones stand in its place until written.
    Held() = HeldNotes{bytes, DecodeRead(ReadFileResult{ReadFileStatus::kOk, bytes})};
    return false;
}

bool ClearMemos() {
    return ReplaceMemos(kEmptyMemoFile);
}

bool FlushMemos() {
    std::optional<HeldNotes>& held = Held();
    if (!held) return true;
    const std::string path = EnsureMemoFile();
    DropKeptCopy();
    if (path.empty() || WriteFileAtomically(path, held->bytes, 0600) != AtomicWriteResult::kOk) return false;
    held.reset();
    return true;
}

void SettleMemosAtExit() {
    if (!FlushMemos()) EmptyOrRemoveMemoFile(MemoPath());
    ForgetUnstoredMemos();
}

uint64_t MemoFileGeneration() {
    return g_generation;
}

bool StoreMemo(const std::string& label, const QString& note, MemoRefusal refusal) {
    const bool stored = WriteNote(label, note, refusal);
    const QString key = SectionOf(label).toCaseFolded();
    if (stored) {
        UnstoredNotes().erase(key);
    } else {
        UnstoredNotes()[key] = note;
    }
    return stored;
}

std::optional<QString> UnstoredMemo(const std::string& label) {
    const auto& notes = UnstoredNotes();
    const auto it = notes.find(SectionOf(label).toCaseFolded());
    if (it == notes.end()) return std::nullopt;
    return it->second;
}

void ForgetUnstoredMemos() {
    UnstoredNotes().clear();
    Held().reset();
}

QString LoadMemo(const std::string& label) {
    const std::shared_ptr<const MemoRead> read = ReadMemoFile(MemoPath());
    const ProfileText* profile = ReadProfile(*read);
    if (!profile) return {};
    QString value = profile->Read(SectionOf(label), kTextKey).value_or(QString());
    value.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
    return value;
}

bool MemoExists(const std::string& label) {
    if (label.empty()) return false;
    const std::shared_ptr<const MemoRead> read = ReadMemoFile(MemoPath());
    const ProfileText* profile = ReadProfile(*read);
    return profile && profile->SectionHasKeys(SectionOf(label));
}

std::string MemoSectionOf(const std::string& label) {
    const std::string_view prefix = kImagePrefix;
    if (label.compare(0, prefix.size(), prefix) != 0) return label;
    const std::string_view key = std::string_view(label).substr(prefix.size());
    for (const char* shared : kSharedKeys) {
        if (key == shared) return kKeyDisplayPrefix + std::string(key);
    }
    return label;
}

int MemoSharedKeyCount() {
    return static_cast<int>(kSharedKeys.size());
}

const char* MemoSharedKey(int n) {
    return n >= 0 && n < MemoSharedKeyCount() ? kSharedKeys[static_cast<size_t>(n)] : nullptr;
}

size_t SetMemoFileLimit(size_t limit) {
    DropKeptCopy();  // what was read under another limit
    return std::exchange(g_file_limit, limit);
}
