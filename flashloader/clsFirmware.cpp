/*
 * Packs firmware blocks into containers and brings them back into an image store.
 * MakeFirmwareContainer takes the digest of the plain bytes and then scrambles them;
 * PlaceFirmwareBlock goes the other way, parsing the header, copying the bytes, unscrambling them
 * and comparing the digest. ParseFirmwareBlock checks only the form of a container, so a wrong key
 * shows up at the digest comparison alone.
 */
#include "flashloader/clsFirmware.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'P', 'Q', 'F', 'W', 'B', 'L', 'K', '1'};

uint32_t ReadBE32(const uint8_t* p) {
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void AppendBE32(std::vector<uint8_t>& out, uint32_t v) {
    // The shifts 24, 16, 8 and 0 put the high byte first: 0x00FFA000 is appended as 00 FF A0 00.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

Sha256Digest FirmwareDigest(const uint8_t* bytes, int64_t count) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count)));
    const QByteArray result = hash.result();
    Sha256Digest digest{};
    std::memcpy(digest.data(), result.constData(), digest.size());
    return digest;
}

// The result's scrambled bytes are a view into the container, which must outlive it. error may be
// null and is not touched on success.
std::optional<FirmwareBlock> ParseFirmwareBlock(std::span<const uint8_t> container, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<FirmwareBlock> {
        if (error != nullptr) *error = why;
        return std::nullopt;
    };
    // Must come first, because the reads below use fixed offsets within the 52 header bytes.
    if (container.size() < kFirmwareHeaderSize) return fail("firmware block too short");
    if (std::memcmp(container.data(), kMagic, sizeof kMagic) != 0) return fail("not a firmware block");
    FirmwareBlock block;
    block.range.first = ReadBE32(container.data() + 8);
    block.range.last = ReadBE32(container.data() + 12);
    block.placeholder = (ReadBE32(container.data() + 16) & 1) != 0;
    std::memcpy(block.digest.data(), container.data() + 20, block.digest.size());
    if (block.range.last < block.range.first) return fail("firmware block range reversed");
    // The last address is inclusive: 0x1000 to 0x10FF needs 256 bytes, so the whole container must
    // have 308.
    if (static_cast<int64_t>(container.size() - kFirmwareHeaderSize) != block.range.Length())
        return fail("firmware block length does not match its range");
    block.scrambled = container.subspan(kFirmwareHeaderSize);
    return block;
}

// The sizes are not compared here: plain must hold exactly range.Length() bytes, or
// ParseFirmwareBlock refuses the result.
std::vector<uint8_t> MakeFirmwareContainer(loader::BlockRange range, const std::vector<uint8_t>& plain,
                                           const loader::ScrambleKey& key, bool placeholder) {
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    AppendBE32(out, range.first);
    AppendBE32(out, range.last);
    AppendBE32(out, placeholder ? 1u : 0u);
    const Sha256Digest digest = FirmwareDigest(plain.data(), static_cast<int64_t>(plain.size()));
    out.insert(out.end(), digest.begin(), digest.end());
    const size_t at = out.size();
    out.insert(out.end(), plain.begin(), plain.end());
    // Only the bytes behind the header are scrambled. PlaceFirmwareBlock undoes this with the same
    // call, so Scramble has to be its own inverse.
    loader::Scramble(out.data() + at, static_cast<int64_t>(plain.size()), key);
    return out;
}

std::vector<uint8_t> MakePlaceholderContent(loader::BlockRange range) {
    const int64_t length = range.Length();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(length, 0)), 0xFF);
    // The start address seeds the sequence, so a given range gives the same bytes each time.
    uint32_t state = 0x9E3779B9u ^ range.first;
    const int64_t blank_tail = length - length / 8;
    for (int64_t i = 0; i < length; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int64_t block = i / 128;
        // Blocks 5, 18, 31 and so on stay blank. With a length of 1024 that is bytes 640 to 767,
        // and the tail begins at 896.
        const bool blank = (block % 13 == 5) || i >= blank_tail;
        // The generator has advanced even for a blank byte, so a byte's value depends on its
        // position alone.
        if (!blank) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(state >> 24);
    }
    static const char kNote[] = "PLACEHOLDER FIRMWARE - NOT FOR A RADIO";
    // Copies the closing zero too, and cuts the note when the range is shorter.
    std::memcpy(bytes.data(), kNote, std::min<size_t>(sizeof kNote, bytes.size()));
    return bytes;
}

std::string PlaceFirmwareBlock(std::span<const uint8_t> container, loader::BlockRange expected,
                               const loader::ScrambleKey& key, clsMotS& store) {
    std::string error;
    const auto block = ParseFirmwareBlock(container, &error);
    if (!block) return error;
    if (block->range.first != expected.first || block->range.last != expected.last)
        return "firmware block range differs from the range table";
    // A negative Low marks an empty store. Up to this point the store has not been touched.
    if (store.Low() >= 0) return "image store not empty";
    const int64_t length = block->range.Length();
    uint8_t* place = store.Reserve(block->range.first, length);
    if (place == nullptr) return "firmware block does not fit the image store";
    std::memcpy(place, block->scrambled.data(), static_cast<size_t>(length));
    loader::Scramble(place, length, key);
    // The digest covers the plain bytes, so it can be checked only after unscrambling. On a
    // mismatch the fill empties the store again, and no damaged bytes stay behind.
    if (FirmwareDigest(place, length) != block->digest) {
        store.Fill(store.FillByte());
        return "firmware block digest mismatch (damaged block or wrong key)";
    }
    return {};
}

bool clsFirmwareSet::IsPlaceholder() const {
    for (const auto& container : {writer, rom}) {
        // An absent block says nothing about the others, so a set with no blocks at all is not a
        // placeholder.
        if (container.empty()) continue;
        const auto block = ParseFirmwareBlock(container, nullptr);
        if (!block || block->placeholder) return true;
    }
    return false;
}
