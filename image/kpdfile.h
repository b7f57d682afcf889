// Clone files: a memory image, or the address ranges of it that a command names, as a text
// file: a model line, '#' header lines (key=value), hexadecimal data lines and a digest line.
// Unless written plain, the data bytes are scrambled with a key derived from the program
// code; the scrambling only keeps casual edits out of the data and is not protection.
//
// Reading checks everything before it is used and leaves the bound image as it was on any
// failure; writing goes to a temporary file in the same folder that replaces the old file
// only when it is complete.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/addressranges.h"

class cmcEeprom;

// Results of reading and writing.
enum KpdFileResult : int {
    kKpdOk = 0,
    kKpdNotProduced = 1,
    kKpdFileOpen = 2,    // the file cannot be opened
    kKpdFileAccess = 3,  // a write to the file failed
    kKpdModel = 4,       // model code differs
    kKpdExtra = 5,       // sub code or digest differs
    kKpdMapRev = 6,      // MapRev refused, or no MapRev check installed
    kKpdFormat = 7,      // format error
    kKpdCoverage = 8,    // the data do not cover the expected addresses
    kKpdData = 9,        // data outside the image or outside the expected ranges
    kKpdNewer = 10,      // refused as newer data (set by the main controller)
    kKpdNotRegular = 11, // not a regular file (a folder, a FIFO, a device): not opened or replaced
};

// Whether a result comes from reading a file or from saving one: a save's message says that the
// file was not saved, and never that it could not be used or opened.
enum class KpdFileAction { kRead, kSave };

// The text key of a result's message; empty for 0 and 1 (and unknown codes). A save that could
// not make or write its file says so with "GI_Mess_FileErr_FileAccess"; one refused because the
// name is not a regular file with "GI_Mess_FileErr_SaveNotRegular".
const char* KpdFileErrorKey(int code, KpdFileAction action = KpdFileAction::kRead);
// The message text of a result: the headline ("GI_Mess_FileErr_Headline", line 0 for a read,
// line 1 for a save), a blank line, the code's text.
std::string KpdFileErrorText(int code, KpdFileAction action = KpdFileAction::kRead);
// Shows the message box of a result; codes 0 and 1 show nothing.
void ShowKpdFileError(int code, KpdFileAction action = KpdFileAction::kRead);

// What the writer takes from the program that holds the document. Filled from the
// registered document host; tests set their own.
struct KpdWriterInfo {
    std::string esn;          // the radio's serial-number text
    std::string radioName;    // the name held for the next write
    uint8_t cpuRev = 0;       // CPU revision byte of the model information
    std::string cpuSum;       // CPU checksum text
    bool plainFiles = false;  // "/plain_kpd"
    std::string appTitle;     // for ".kpn" files
    std::string build;        // the program's version; the line is left out when empty
};

class cmcKpdFile {
public:
    using MapRevCheck = std::function<bool(int mapRev)>;
    // Decides on the codes of the first line; false ends the reading with `result`.
    using HeaderCheck = std::function<bool(int modelCode, int subCode, int& result)>;

    cmcKpdFile() = default;

    // Binds the image (not owned) for its whole address range.
    void SetImage(cmcEeprom* image);
    void SetModelCode(int code) { modelCode_ = code; }
    void SetSubCode(int code) { subCode_ = code; }
    void SetComment(const std::string& comment) { comment_ = comment; }
    void SetSaveKind(int kind);
    void SetMapRev(int mapRev) { mapRev_ = mapRev; }
    int GetMapRev() const { return mapRev_; }
    void SetAdrBit(int adrBit) { adrBit_ = adrBit; }
    void SetMapRevCheck(MapRevCheck check) { mapRevCheck_ = std::move(check); }
    void SetHeaderCheck(HeaderCheck check) { headerCheck_ = std::move(check); }
    // The writer's header values; by default taken from the document host at each write.
    void SetWriterInfo(const KpdWriterInfo& info);

    // Write or read and show a failure.
    int SaveToFile(const std::string& path, const CloneAddressRanges& ranges);
    int LoadFromFile(const std::string& path, const CloneAddressRanges* ranges);
    // The same without a message.
    int Write(const std::string& path, const CloneAddressRanges& ranges);
    int Read(const std::string& path, const CloneAddressRanges* ranges);
    // What Write puts into a file named `fileName` (its extension decides the variant), and
    // Read on a file's contents already in memory; Write and Read go through these.
    std::string WriteBytes(const std::string& fileName, const CloneAddressRanges& ranges);
    int ReadBytes(std::string_view contents, const std::string& fileName, const CloneAddressRanges* ranges);

    // 0 when the loaded addresses are exactly the list's; 9 when one lies outside it; else 8.
    int CheckCoverage(const CloneAddressRanges* ranges);
    // As CheckCoverage, but the used area of the image (0 up to the end of the 128-byte block
    // that holds the start of the second block group) is accepted as well.
    int CheckCoverageUsedAreas(const CloneAddressRanges* ranges);

    // The 18-byte data key of a program code text.
    static std::array<uint8_t, 18> MakeKey(const std::string& codeText);

private:
    struct Variant;
    Variant VariantOf(const std::string& path) const;
    std::vector<std::string> HeaderLines(const Variant& variant, bool scrambled);
    int ParseDataLine(const std::string& line, bool unscramble, const std::array<uint8_t, 18>& key,
                      struct Md5Context& digest);
    void FitBitmaps();
    std::vector<uint8_t> ExpectedBits(const CloneAddressRanges* ranges) const;

    cmcEeprom* image_ = nullptr;
    int modelCode_ = 0;
    int subCode_ = 0;
    std::string saveText_;
    std::string comment_;
    int lineLength_ = 16;
    int mapRev_ = -1;
    int adrBit_ = 16;
    std::vector<uint8_t> expected_;
    std::vector<uint8_t> loaded_;
    MapRevCheck mapRevCheck_;
    HeaderCheck headerCheck_;
    bool haveWriterInfo_ = false;
    KpdWriterInfo writerInfo_;
};
