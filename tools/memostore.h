// The memo file: one note per setting, kept in an INI file in UTF-16LE (tools/profiletext.h)
// with one section per cell label and the note as the key "Text", quoted, each line break
// written as the four characters \r\n. A note that is emptied loses its section. The file lies
// in the program's private temporary folder, mode 0600, and every store replaces it atomically;
// the documents copy it to and from a companion beside each clone file. The file as last read
// is kept decoded while it stays unchanged (same file, size, modification and change time), so
// that a large file is not read again at every cell change.
//
// The pane that shows the notes reads and stores them here; notes are handed over as text with
// "\n" line breaks.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The memo file's name in the private temporary folder.
inline constexpr char kMemoFileName[] = "PQ6110K.mem";

// The largest notes file read, taken beside a clone file or written: memo files of a program
// hold a few thousand notes at most, anything far larger is not one. A store that would make
// the file larger is refused, so the file always reads back.
inline constexpr size_t kMaxMemoFileSize = size_t(64) << 20;

// Puts the size limit of the memo file's reads and stores in force (kMaxMemoFileSize unless a
// test put a smaller one in place, so that it need not write files of that size); returns the
// previous one.
size_t SetMemoFileLimit(size_t limit);

// Makes sure the settings store's memo file path names an existing file: when it is empty or
// names no file, it becomes the default memo file, which is created holding only the bytes
// FF FE when missing. An existing memo file is never emptied here (only at the end, by
// SettleMemosAtExit). Returns the path (empty when no private folder could be had).
std::string EnsureMemoFile();

// Makes `bytes` the memo file's notes (a clone file's companion taken at open). The notes kept
// by UnstoredMemo are dropped with the notes they were refused for, whether the write worked
// or not, and MemoFileGeneration counts on. False when the file could not be written: the
// notes are then held in memory in its place, so that what the file still holds (the notes
// replaced) is never read, stored into or copied again. Loads read the held notes, a store
// writes them with its note, and FlushMemos writes them; the first write that works ends the
// holding.
bool ReplaceMemos(const std::string& bytes);
// Empties the memo file (only the bytes FF FE stay), as when the notes of the file opened before
// must not travel on with the next one: ReplaceMemos with no notes.
bool ClearMemos();
// Writes the notes that ReplaceMemos holds in memory into the memo file. True when the memo
// file holds the notes in use: none were held, or the write worked.
bool FlushMemos();
// At the program's end: writes the notes that ReplaceMemos holds (FlushMemos). Where that
// fails, the memo file still holds the notes they replaced, which the next run would show: it
// is emptied in place (only the bytes FF FE stay) or, where it cannot be or it has another name
// (a hard link), its name is removed, so the other names keep their notes. Only a regular file
// at the memo file's name is touched, never one a link names, never a folder; one whose name
// cannot be removed either (a store folder that cannot be written) stays as it is. Then the
// notes held and those kept from refused stores are dropped. Shows nothing.
void SettleMemosAtExit();
// How many times the memo file was replaced or emptied as a whole: a note shown while it was
// another count belongs to notes that are gone.
uint64_t MemoFileGeneration();

// Whether a refused store says so in a box.
enum class MemoRefusal { kSay, kQuiet };

// Stores the note of a cell label; an empty note removes the label's section. A store that
// changes nothing leaves the file as it is, byte for byte, and succeeds; with no memo file an
// empty note changes nothing. False when the note would grow the file past the size limit, no
// memo file can be had or the file could not be written (the old file then stays as it was);
// such a store says so in one box, naming the file (or where it would be) and why, unless
// asked to be quiet. A note that was not stored is kept in memory for its section until a
// later store of the section succeeds, the memo file is replaced or the program ends
// (UnstoredMemo), so that what was typed is never lost unseen.
bool StoreMemo(const std::string& label, const QString& note, MemoRefusal refusal = MemoRefusal::kSay);
// The note of a label's section that its last store could not put in the file; none when
// that store succeeded or there was none.
std::optional<QString> UnstoredMemo(const std::string& label);
// Drops the notes kept by UnstoredMemo and those held by ReplaceMemos, as a new run of the
// program starts without them.
void ForgetUnstoredMemos();
// The note of a cell label, whole; empty when there is none or the file cannot be read.
QString LoadMemo(const std::string& label);
// True when the label is not empty and its section exists with at least one key.
bool MemoExists(const std::string& label);

// The section that keeps a label's note: the key cells of the model-image window share their
// notes with the matching key-display cells; every other label is its own section.
std::string MemoSectionOf(const std::string& label);
// The fixed list of the shared key names (for the table's own checks).
int MemoSharedKeyCount();
const char* MemoSharedKey(int n);
