/*
 * Turns a clone image into a text file of hexadecimal lines and back. Writing gives a model line,
 * "#" header lines, data lines of address, count and bytes, and a closing MD5 line. Reading takes
 * the lines in one pass, writes data straight into the bound image and puts the old contents back
 * if a later check fails. Both directions run the digest over the code text and the unscrambled
 * bytes, so their steps have to stay matched. SetImage comes first; two bitmaps with one bit per
 * address then tell whether a file covered the wanted ranges.
 */
#include "image/kpdfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>

#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "common/md5.h"
#include "common/pq_constants.h"
#include "common/scramble.h"
#include "common/textutil.h"
#include "image/document.h"
#include "image/layout.h"
#include "platform/atomicfile.h"
#include "platform/readfile.h"

namespace {

// Lines of this many characters or more are not a clone file's.
constexpr size_t kMaxLineLength = 768;
// A clone file of the whole image takes well under a megabyte.
constexpr long kMaxFileSize = 16L * 1024 * 1024;

const char kHex[] = "0123456789ABCDEF";

std::string HexBytes(const uint8_t* bytes, size_t n) {
    std::string text;
    text.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

// Address digits of a data line: 6 for 24 bits, 8 for 32, else 4.
int AddressDigits(int adrBit) {
    return adrBit == 24 ? 6 : adrBit == 32 ? 8 : 4;
}

// Fills from the right and drops what does not fit: 0x12345 in 4 digits becomes "2345".
std::string HexNumber(uint64_t value, int digits) {
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kHex[value & 15];
    return text;
}

// Takes small letters too, although the writer uses capitals. The -1 lets callers test a character
// before they compute with it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A header number: blanks, a sign, then at least one digit; what follows the digits is read
// over. None when there is no digit or the number does not fit in 32 bits (a damaged header
// must not read as some other number).
std::optional<int> HeaderNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Testing inside the loop keeps a long run of digits from overflowing. 2147483648 itself
        // passes here because it is valid with a minus sign; the range test below refuses it
        // without one.
        if (value > int64_t{1} << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

// Header values never carry control characters: a name must not start a line of its own.
std::string CleanValue(std::string value) {
    for (char& c : value) {
        // The unsigned view leaves bytes from 0x80 up alone, so UTF-8 text is kept.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return value;
}

// Lowers only the text, so the suffix has to be given in small letters.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[text.size() - n + i])));
        if (a != suffix[i]) return false;
    }
    return true;
}

std::string TimeStampText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The "GC=" value: the program code text mixed with time-seeded pseudo-random bytes.
std::string GcValue() {
    // Each character c becomes two bytes, ~h ^ c and h, with a new h every time. Filled up to 24
    // bytes and followed by one more pair, the value has 26 bytes or 52 digits for a code text of
    // up to 12 characters. ReadBytes passes over this header line.
    std::mt19937 random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    auto next = [&random] { return static_cast<uint8_t>(random() & 0xFF); };
    std::vector<uint8_t> bytes;
    for (const char* p = kProgramCode; *p; ++p) {
        const uint8_t h = next();
        bytes.push_back(static_cast<uint8_t>(~h ^ static_cast<uint8_t>(*p)));
        bytes.push_back(h);
    }
    while (bytes.size() < 24) bytes.push_back(next());
    const uint8_t h = next();
    bytes.push_back(static_cast<uint8_t>(~7 ^ h));
    bytes.push_back(h);
    return HexBytes(bytes.data(), bytes.size());
}

}  // namespace

namespace {

// Own-ID header values. UnitID1 looks at the banks that are not VEXA banks, UnitID2 at the
// VEXA banks; " (M)" marks a value that a bank's own-ID type asks for.
std::string OwnIdValue(const cmcEeprom& image, bool vexa) {
    // The reads below use fixed places in the image, so a smaller image gives an empty value.
    if (image.Size() < places::kDocumentSize) return {};
    bool present = false;
    bool marked = false;
    int first = 0;
    for (int b = 0; b < 8 && !marked; ++b) {
        const int count = layout::GetWord(image, places::kBankChannelCounts + 2 * b);
        const int bankFirst = first;
        // Added before any bank is skipped, because channels are numbered through all banks:
        // counts 10, 0 and 5 put the third bank's channels at 10..14.
        first += count;
        if (count == 0 || layout::GetListBit(image, places::kBankVexaBits, b) != vexa) continue;
        const bool ownIdType =
            (image.GetByte(places::kBankRecords + places::kBankRecordSize * b + 48) & 1) != 0;
        // A VEXA bank with channels is enough for a value, and just its first channel decides
        // about the mark. The other banks need a channel that passes the test in the loop below.
        if (vexa) {
            present = true;
            if (bankFirst < places::kMaxChannels) {
                const bool trunkUse =
                    (image.GetByte(places::kChannelV + places::kChannelVSize * bankFirst + 4) & 0x40) != 0;
                marked = trunkUse && ownIdType;
            }
            continue;
        }
        for (int c = bankFirst; c < bankFirst + count && c < places::kMaxChannels; ++c) {
            const uint8_t* a = image.Bytes() + places::kChannelA + places::kChannelASize * c;
            // The first channel with a nonzero byte among its first four and a low bit set in byte
            // 12 decides for its bank. If it gives no mark, the search goes on with the next bank.
            if ((a[0] | a[1] | a[2] | a[3]) != 0 && (a[12] & 3) != 0) {
                present = true;
                marked = ownIdType;
                break;
            }
        }
    }
    if (!present) return {};
    const int word = layout::GetWord(image, vexa ? 2052 : 2050);
    return std::to_string(word) + (marked ? " (M)" : "");
}

// The lowest address sits in bit 0: address 13 sets bit 5 of byte 1. There is no bounds test, so
// callers check addresses against the image first.
void SetBit(std::vector<uint8_t>& bits, int64_t address) {
    bits[static_cast<size_t>(address >> 3)] |= static_cast<uint8_t>(1u << (address & 7));
}

// Sets the bits of the addresses first..last, whole bytes at a time where it can.
void SetBits(std::vector<uint8_t>& bits, int64_t first, int64_t last) {
    // For 5..20 this loop sets 5 to 7, the fill sets byte 1 (8..15) and the last loop sets 16 to
    // 20. A range whose last address lies before its first sets nothing.
    int64_t a = first;
    for (; a <= last && (a & 7) != 0; ++a) SetBit(bits, a);
    if (last - a + 1 >= 8) {
        const int64_t bytes = (last - a + 1) / 8;
        std::fill_n(bits.begin() + a / 8, bytes, 0xFF);
        a += bytes * 8;
    }
    for (; a <= last; ++a) SetBit(bits, a);
}

// Writes the whole file through a temporary file in the same folder, then renames it over
// the old one, so a failed save leaves the old file untouched. Result 0, 2, 3 or 11 (a name
// that is not a regular file, left as it is).
int SaveTextAtomically(const std::string& path, const std::string& content) {
    switch (::WriteFileAtomically(path, content)) {
        case AtomicWriteResult::kOk:
            return kKpdOk;
        case AtomicWriteResult::kCannotCreate:
            return kKpdFileOpen;
        case AtomicWriteResult::kNotRegular:
            return kKpdNotRegular;
        case AtomicWriteResult::kWriteFailed:
            break;
    }
    return kKpdFileAccess;
}

// The header values that the program holding the document keeps; empty without one.
KpdWriterInfo HostWriterInfo(bool earlier) {
    KpdWriterInfo info;
    // Comes from the application object, so it is filled in even without a host.
    info.build = QCoreApplication::applicationVersion().toStdString();
    DocumentHost* host = GetDocumentHost();
    if (!host) return info;
    info.esn = host->RadioEsnText();
    info.radioName = host->RadioName();
    info.cpuRev = host->ModelInfo()[34];
    info.cpuSum = host->RadioCpuSumText();
    info.plainFiles = host->PlainFileSwitch();
    if (earlier) info.appTitle = LookupText("GI_Sys_AppTitle");
    return info;
}

void ClearHostRadioName() {
    if (DocumentHost* host = GetDocumentHost()) host->RadioName().clear();
}

}  // namespace

// What the file name decides for one save or load. The scrambled flag serves the writer; the
// reader goes by the file's ENC line.
struct cmcKpdFile::Variant {
    bool earlier = false;  // ".kpn": the related earlier program's file
    bool scrambled = true;
    int modelCode = 0;
    std::string codeText;
};

// A file that cannot be opened while saving is reported as an access error. Codes without a text,
// kKpdOk among them, give an empty key.
const char* KpdFileErrorKey(int code, KpdFileAction action) {
    switch (code) {
        case kKpdFileOpen:
            return action == KpdFileAction::kSave ? "GI_Mess_FileErr_FileAccess" : "GI_Mess_FileErr_FileOpen";
        case kKpdFileAccess:
            return "GI_Mess_FileErr_FileAccess";
        case kKpdModel:
            return "GI_Mess_FileErr_Model";
        case kKpdExtra:
            return "GI_Mess_FileErr_Extra";
        case kKpdMapRev:
            return "GI_Mess_FileErr_MapRev";
        case kKpdFormat:
            return "GI_Mess_FileErr_Format";
        case kKpdCoverage:
            return "GI_Mess_FileErr_Coverage";
        case kKpdData:
            return "GI_Mess_FileErr_Data";
        case kKpdNewer:
            return "GI_Mess_FileErr_Newer";
        case kKpdNotRegular:
            return action == KpdFileAction::kSave ? "GI_Mess_FileErr_SaveNotRegular"
                                                  : "GI_Mess_FileErr_NotRegular";
        default:
            return "";
    }
}

// The image is not owned and has to outlive its use here. The maps are rounded up to whole bytes,
// so 1001 addresses take 126. Until ranges are given, the whole image counts as expected.
void cmcKpdFile::SetImage(cmcEeprom* image) {
    image_ = image;
    const size_t n = image ? (static_cast<size_t>(image->Size()) + 7) / 8 : 0;
    expected_.assign(n, 0);
    loaded_.assign(n, 0);
    if (image && image->Size() > 0) SetBits(expected_, 0, image->Size() - 1);
}

void cmcKpdFile::SetSaveKind(int kind) {
    static const char* const kTexts[] = {"User", "Read", "Write", "WriteGondlixd"};
    saveText_ = kind >= 0 && kind <= 3 ? kTexts[kind] : "";
}

// From here on the host is no longer asked for header values, and Write leaves the host's radio
// name alone.
void cmcKpdFile::SetWriterInfo(const KpdWriterInfo& info) {
    writerInfo_ = info;
    haveWriterInfo_ = true;
}

// One leading byte, the 16 digest bytes at 1..16 and one closing byte make 18. The key depends on
// the code text alone, so writer and reader arrive at the same one without storing it in the file.
std::array<uint8_t, 18> cmcKpdFile::MakeKey(const std::string& codeText) {
    const std::string text = codeText + kKpdKeyConstant;
    const auto digest = Md5Of(text.data(), text.size());
    std::array<uint8_t, 18> key{};
    key[0] = 0x01;
    std::copy(digest.begin(), digest.end(), key.begin() + 1);
    key[17] = kKpdKeyCounter;
    return key;
}

cmcKpdFile::Variant cmcKpdFile::VariantOf(const std::string& path) const {
    Variant v;
    v.earlier = EndsWithNoCase(path, ".kpn");
    v.modelCode = v.earlier ? kEarlierModelCode : modelCode_;
    v.codeText = v.earlier ? kEarlierProgramCode : kProgramCode;
    return v;
}

// ENC and AdrBit have to stand before the data, because the reader applies each header line from
// the point where it meets it.
std::vector<std::string> cmcKpdFile::HeaderLines(const Variant& variant, bool scrambled) {
    const KpdWriterInfo info = haveWriterInfo_ ? writerInfo_ : HostWriterInfo(variant.earlier);
    std::vector<std::pair<std::string, std::string>> lines;
    lines.emplace_back("TimeStamp=", TimeStampText());
    lines.emplace_back("Save=", saveText_);
    if (variant.earlier) lines.emplace_back("App Title=", info.appTitle);
    if (!info.build.empty()) lines.emplace_back("Build=", info.build);
    lines.emplace_back("GC=", scrambled ? GcValue() : "");
    lines.emplace_back("ESN=", info.esn);
    lines.emplace_back("RadioName=", info.radioName.substr(0, 25));
    std::string cpuRev;
    // The two halves of the byte are printed as decimal numbers: 0x12 gives "1.2" and 0x1A gives
    // "1.10". Zero stands for an unknown value and leaves both CPU lines empty.
    if (info.cpuRev != 0) cpuRev = std::to_string(info.cpuRev >> 4) + "." + std::to_string(info.cpuRev & 15);
    lines.emplace_back("CpuRev=", cpuRev);
    lines.emplace_back("CpuSum=", info.cpuRev != 0 ? info.cpuSum : "");
    lines.emplace_back("UnitID1=", image_ ? OwnIdValue(*image_, false) : "");
    lines.emplace_back("UnitID2=", image_ ? OwnIdValue(*image_, true) : "");
    lines.emplace_back("Comment=", comment_);
    lines.emplace_back("MapRev=", std::to_string(mapRev_));
    lines.emplace_back("ENC=", scrambled ? "1" : "0");
    lines.emplace_back("AdrBit=", std::to_string(adrBit_));
    std::vector<std::string> out;
    // Every value passes through CleanValue here, so a line break in the comment or radio name
    // becomes a blank.
    for (auto& [key, value] : lines) out.push_back("#" + key + CleanValue(value));
    return out;
}

std::string cmcKpdFile::WriteBytes(const std::string& fileName, const CloneAddressRanges& ranges) {
    if (!image_) return {};
    Variant variant = VariantOf(fileName);
    const KpdWriterInfo info = haveWriterInfo_ ? writerInfo_ : HostWriterInfo(false);
    // A ".kpn" file is scrambled whatever the switch says. Other files are plain if they end in
    // ".kpr" or the plain-file switch is on.
    variant.scrambled = variant.earlier || !(EndsWithNoCase(fileName, ".kpr") || info.plainFiles);
    const auto key = MakeKey(variant.codeText);

    std::string content = HexNumber(static_cast<uint16_t>(variant.modelCode), 4) +
                          HexNumber(static_cast<uint16_t>(subCode_), 4) + "\r\n";
    for (const std::string& line : HeaderLines(variant, variant.scrambled)) content += line + "\r\n";

    Md5Context digest;
    Md5Init(&digest);
    Md5Update(&digest, variant.codeText.data(), variant.codeText.size());
    const int digits = AddressDigits(adrBit_);
    const uint64_t addressMask = digits >= 8 ? 0xFFFFFFFFu : (uint64_t{1} << (4 * digits)) - 1;
    for (const AddressRange& range : ranges) {
        // A range with an invalid end stops the whole list, not just itself. ExpectedBits stops in
        // the same way, so a file written and checked with the same ranges matches.
        if (range.IsEnd() || !image_->IsValidAddress(range.first) || !image_->IsValidAddress(range.last))
            break;
        for (int a = range.first; a <= range.last;) {
            // Lines end at multiples of the line length: with 64, the range 100..200 gives lines
            // of 28, 64 and 9 bytes. The length has to lie within 1..255, because the count has
            // two digits and the buffer holds 256 bytes.
            const int n = std::min(lineLength_ - a % lineLength_, range.last - a + 1);
            uint8_t bytes[256];
            image_->ReadBlock(a, bytes, n);
            // Taken before the bytes are scrambled in place, as the reader takes it after
            // unscrambling. Swapping the two steps would make the reader refuse the file.
            Md5Update(&digest, bytes, static_cast<size_t>(n));
            if (variant.scrambled) ScrambleWithKey18(bytes, bytes, static_cast<size_t>(n), key.data());
            content += HexNumber(static_cast<uint64_t>(a) & addressMask, digits) +
                       HexNumber(static_cast<uint64_t>(n), 2) + HexBytes(bytes, static_cast<size_t>(n)) +
                       "\r\n";
            a += n;
        }
    }
    Md5Final(&digest);
    // Covers the code text and data, not the header lines, so an edited comment does not break the
    // digest.
    content += "#CD=" + HexBytes(digest.digest, 16) + "\r\n";
    return content;
}

int cmcKpdFile::Write(const std::string& path, const CloneAddressRanges& ranges) {
    if (!image_) return kKpdNotProduced;
    const int result = SaveTextAtomically(path, WriteBytes(path, ranges));
    // A name taken from the host serves for one save and is cleared even when that save failed.
    if (!haveWriterInfo_) ClearHostRadioName();
    return result;
}

// Adds the message to Write, and LoadFromFile does so for Read. The code still goes back to the
// caller, who need not report it again.
int cmcKpdFile::SaveToFile(const std::string& path, const CloneAddressRanges& ranges) {
    const int result = Write(path, ranges);
    ShowKpdFileError(result, KpdFileAction::kSave);
    return result;
}

int cmcKpdFile::LoadFromFile(const std::string& path, const CloneAddressRanges* ranges) {
    const int result = Read(path, ranges);
    ShowKpdFileError(result);
    return result;
}

int cmcKpdFile::ParseDataLine(const std::string& line, bool unscramble, const std::array<uint8_t, 18>& key,
                              Md5Context& digest) {
    const size_t digits = static_cast<size_t>(AddressDigits(adrBit_));
    const size_t length = line.size();
    // A line holds the address, a two-digit count and two digits per byte. These limits allow 1 to
    // 255 bytes, so a count of 0 is refused and the 256-byte buffer suffices. With 4 address
    // digits, "010002ABCD" puts 2 bytes at address 256 and has the required length of 4 + 2 + 4 =
    // 10.
    if (length < digits + 4 || length > digits + 512) return kKpdFormat;
    for (char c : line) {
        if (HexDigit(c) < 0) return kKpdFormat;
    }
    int64_t address = 0;
    for (size_t i = 0; i < digits; ++i) address = address * 16 + HexDigit(line[i]);
    const int count = HexDigit(line[digits]) * 16 + HexDigit(line[digits + 1]);
    if (length != digits + 2 + 2 * static_cast<size_t>(count)) return kKpdFormat;
    // A well-formed line that points outside the image is a data error, not a format error. The
    // test has to come before the write and before SetBits, which checks no bounds.
    if (!image_->IsValidRange(address, count)) return kKpdData;
    uint8_t bytes[256];
    for (int i = 0; i < count; ++i) {
        const size_t at = digits + 2 + 2 * static_cast<size_t>(i);
        bytes[i] = static_cast<uint8_t>(HexDigit(line[at]) * 16 + HexDigit(line[at + 1]));
    }
    if (unscramble) UnscrambleWithKey18(bytes, bytes, static_cast<size_t>(count), key.data());
    Md5Update(&digest, bytes, static_cast<size_t>(count));
    // Goes into the image before the file as a whole has been checked; ReadBytes puts the old
    // contents back if a later line or the digest fails.
    image_->WriteBlock(address, bytes, count);
    SetBits(loaded_, address, address + count - 1);
    return kKpdOk;
}

int cmcKpdFile::Read(const std::string& path, const CloneAddressRanges* ranges) {
    if (!image_) return kKpdNotProduced;
    FitBitmaps();
    // Done before the file is opened, so a failed open does not leave the coverage of an earlier
    // file behind.
    std::fill(loaded_.begin(), loaded_.end(), 0);

    // A FIFO, folder or device is refused without waiting on it. One byte more than a clone
    // file may hold is enough to refuse a larger one.
    ReadFileResult file = ReadOutsideFile(path, static_cast<size_t>(kMaxFileSize));
    switch (file.status) {
        case ReadFileStatus::kOk:
            break;
        case ReadFileStatus::kNotRegular:
            return kKpdNotRegular;
        case ReadFileStatus::kTooLarge:
            return kKpdFormat;
        default:
            return kKpdFileOpen;
    }
    const std::string& text = file.bytes;
    return ReadBytes(text, path, ranges);
}

int cmcKpdFile::ReadBytes(std::string_view text, const std::string& fileName, const CloneAddressRanges* ranges) {
    // Repeats the preparation done in Read, because this method can also be called directly with
    // bytes in memory.
    if (!image_) return kKpdNotProduced;
    const Variant variant = VariantOf(fileName);
    FitBitmaps();
    std::fill(loaded_.begin(), loaded_.end(), 0);
    if (static_cast<long>(text.size()) > kMaxFileSize) return kKpdFormat;
    // A full copy of the image, taken before the first data line can change it. Each return from
    // here on has to go through finish, or a failed load would leave a half-written image.
    cmcEeprom before(*image_);

    auto finish = [&](int result) {
        if (result != kKpdOk) image_->Assign(before);
        return result;
    };

    Md5Context digest;
    Md5Init(&digest);
    Md5Update(&digest, variant.codeText.data(), variant.codeText.size());
    std::array<uint8_t, 18> key{};
    bool unscramble = false;
    bool scrambledSeen = false;
    bool digestValid = false;
    uint8_t stored[16] = {};
    bool dataSeen = false;

    size_t pos = 0;
    for (int lineNo = 0; pos < text.size() || lineNo == 0; ++lineNo) {
        const size_t newline = text.find('\n', pos);
        const bool hasEnd = newline != std::string_view::npos;
        std::string line(text.substr(pos, hasEnd ? newline - pos : std::string_view::npos));
        pos = hasEnd ? newline + 1 : text.size();
        if (hasEnd && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= kMaxLineLength) return finish(kKpdFormat);

        if (lineNo == 0) {
            if (line.size() != 8) return finish(kKpdFormat);
            for (char c : line) {
                if (c < '0' || c > '9') return finish(kKpdFormat);
            }
            // The digits are read as hexadecimal: "1234" is 0x1234, or 4660. The loop above has
            // ruled out characters for which HexDigit gives -1.
            const int model =
                HexDigit(line[0]) << 12 | HexDigit(line[1]) << 8 | HexDigit(line[2]) << 4 | HexDigit(line[3]);
            const int sub =
                HexDigit(line[4]) << 12 | HexDigit(line[5]) << 8 | HexDigit(line[6]) << 4 | HexDigit(line[7]);
            if (headerCheck_) {
                // A header check replaces both comparisons below. The preset code covers a check
                // that refuses without giving a reason, and a refusal that reports kKpdOk is
                // turned into a model error so that it cannot pass as success.
                int result = kKpdModel;
                if (!headerCheck_(model, sub, result)) return finish(result == kKpdOk ? kKpdModel : result);
            } else if (model != variant.modelCode) {
                return finish(kKpdModel);
            } else if (sub != subCode_) {
                return finish(kKpdExtra);
            }
            continue;
        }

        // Header lines are accepted anywhere after the first line, and unknown keys are passed
        // over. Keys have to match in case.
        if (!line.empty() && line[0] == '#') {
            const std::string_view body = std::string_view(line).substr(1);
            auto value = [&body](std::string_view key) -> std::optional<std::string_view> {
                if (body.substr(0, key.size()) != key) return std::nullopt;
                return body.substr(key.size());
            };
            if (auto v = value("MapRev=")) {
                const std::optional<int> number = HeaderNumber(*v);
                if (!number) return finish(kKpdFormat);
                mapRev_ = *number;
            } else if (auto v = value("AdrBit=")) {
                const std::optional<int> bits = HeaderNumber(*v);
                // An empty optional differs from all three numbers, so a value without digits is
                // refused here too.
                if (bits != 16 && bits != 24 && bits != 32) return finish(kKpdFormat);
                adrBit_ = *bits;
            } else if (auto v = value("ENC=")) {
                const std::optional<int> number = HeaderNumber(*v);
                if (!number) return finish(kKpdFormat);
                unscramble = *number != 0;
                if (unscramble) {
                    key = MakeKey(variant.codeText);
                    // Stays set even if a later ENC line switches unscrambling off, so the digest
                    // is still demanded at the end.
                    scrambledSeen = true;
                }
            } else if (auto v = value("CD=")) {
                // Digits beyond the first 32 are ignored. A short or damaged value does not stop
                // the reading; it counts at the end, and only for a scrambled file.
                digestValid = v->size() >= 32;
                for (size_t i = 0; i < 16 && digestValid; ++i) {
                    const int hi = HexDigit((*v)[2 * i]);
                    const int lo = HexDigit((*v)[2 * i + 1]);
                    if (hi < 0 || lo < 0)
                        digestValid = false;
                    else
                        stored[i] = static_cast<uint8_t>(hi * 16 + lo);
                }
            }
            continue;
        }

        if (!dataSeen) {
            // Asked once, at the first data line, so the MapRev line has to come before it.
            // Without a check function, data is refused.
            if (!mapRevCheck_ || !mapRevCheck_(mapRev_)) return finish(kKpdMapRev);
            dataSeen = true;
        }
        // The line end is the line's last character; a last line without one loses a digit.
        if (!hasEnd && !line.empty()) line.pop_back();
        const int result = ParseDataLine(line, unscramble, key, digest);
        if (result != kKpdOk) return finish(result);
    }

    Md5Final(&digest);
    // Plain files are not compared with their digest, so they can be edited by hand and still
    // load.
    if (scrambledSeen && (!digestValid || std::memcmp(digest.digest, stored, 16) != 0))
        return finish(kKpdExtra);
    return finish(ranges ? CheckCoverage(ranges) : kKpdOk);
}

// Overlapping ranges do no harm, since a bit can be set twice. The ranges must not be null; the
// callers test that.
std::vector<uint8_t> cmcKpdFile::ExpectedBits(const CloneAddressRanges* ranges) const {
    std::vector<uint8_t> bits(loaded_.size(), 0);
    for (const AddressRange& range : *ranges) {
        if (range.IsEnd() || !image_->IsValidAddress(range.first) || !image_->IsValidAddress(range.last))
            break;
        SetBits(bits, range.first, range.last);
    }
    return bits;
}

void cmcKpdFile::FitBitmaps() {
    // The bound image may have changed its size since it was bound.
    const size_t n = (static_cast<size_t>(image_->Size()) + 7) / 8;
    // A change in map size drops the record of what was loaded and makes the whole image expected
    // again; otherwise both maps stay as they are.
    if (loaded_.size() != n) {
        loaded_.assign(n, 0);
        expected_.assign(n, 0);
        if (image_->Size() > 0) SetBits(expected_, 0, image_->Size() - 1);
    }
}

int cmcKpdFile::CheckCoverage(const CloneAddressRanges* ranges) {
    if (!ranges || !image_) return kKpdCoverage;
    FitBitmaps();
    if (loaded_.empty()) return kKpdCoverage;
    expected_ = ExpectedBits(ranges);
    if (expected_ == loaded_) return kKpdOk;
    for (size_t i = 0; i < loaded_.size(); ++i) {
        // Data outside the ranges outweighs gaps. With 0..15 expected, a file holding 0..23 gives
        // kKpdData and one holding 0..7 gives kKpdCoverage.
        if (loaded_[i] & ~expected_[i]) return kKpdData;
    }
    return kKpdCoverage;
}

int cmcKpdFile::CheckCoverageUsedAreas(const CloneAddressRanges* ranges) {
    if (!ranges || !image_) return kKpdCoverage;
    FitBitmaps();
    if (loaded_.empty()) return kKpdCoverage;
    // The last used address is rounded up to the end of its 128-byte block: bytes 0x12 and 0x85
    // give 0x1200 | 0x80 | 0x7F = 0x12FF. It is capped at the image's last address, and an
    // unreadable byte counts as 0.
    const int usedEnd = std::min<int>(
        (image_->TryGetByte(1040).value_or(0) << 8) | (image_->TryGetByte(1041).value_or(0) & 0x80) | 0x7F,
        image_->Size() - 1);
    std::vector<uint8_t> used(loaded_.size(), 0);
    SetBits(used, 0, usedEnd);
    // A file that holds exactly the used area passes without regard to the ranges; anything else
    // is judged by CheckCoverage.
    if (used == loaded_) return kKpdOk;
    return CheckCoverage(ranges);
}
