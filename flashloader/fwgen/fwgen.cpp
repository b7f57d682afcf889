// Build tool: makes the firmware block containers that the loaders embed.
//
//   pq_fwgen placeholder <variant> <block> <out>
//       deterministic placeholder content of the block's fixed range, scrambled with the
//       variant's key and marked as a placeholder;
//   pq_fwgen pack <variant> <block> <stored> <digest> <out>
//       a real block: <stored> holds its range (first and last address, 32-bit big-endian)
//       and its scrambled bytes, <digest> the SHA-256 of the unscrambled bytes as 64
//       hexadecimal digits. The range must be the block's fixed range and the digest must
//       match, so a wrong key or a damaged block stops the build.
//
// <variant> is PQ7720L or flash, <block> writer or rom.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "flashloader/clsFirmware.h"

namespace {

struct BlockPlace {
    loader::BlockRange range;
    const loader::ScrambleKey* key;
};

std::optional<BlockPlace> FindBlock(const std::string& variant, const std::string& block) {
    if (variant == "PQ7720L" && block == "writer")
        return BlockPlace{loader::kWriterRange, &loader::kKeyCurrent};
    if (variant == "PQ7720L" && block == "rom") return BlockPlace{loader::kRomRange, &loader::kKeyCurrent};
    if (variant == "flash" && block == "rom") return BlockPlace{loader::kOlderRomRange, &loader::kKeyOlder};
    return std::nullopt;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::optional<Sha256Digest> ParseDigest(const std::vector<uint8_t>& text) {
    std::string hex;
    for (uint8_t c : text) {
        if (std::isxdigit(c)) {
            hex.push_back(static_cast<char>(c));
        } else if (!hex.empty()) {
            break;
        }
    }
    if (hex.size() != 64) return std::nullopt;
    Sha256Digest digest{};
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return digest;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "pq_fwgen: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "placeholder") {
        const auto sheet_ref = FindBlock(args[1], args[2]);
        if (!sheet_ref) return Fail("unknown block " + args[1] + " " + args[2]);
        const auto plain = MakePlaceholderContent(sheet_ref->range);
        if (!WriteFile(args[3], MakeFirmwareContainer(sheet_ref->range, plain, *sheet_ref->key, true)))
            return Fail("cannot write " + args[3]);
        return 0;
    }
    if (args.size() == 6 && args[0] == "pack") {
        const auto sheet_ref = FindBlock(args[1], args[2]);
        if (!sheet_ref) return Fail("unknown block " + args[1] + " " + args[2]);
        std::vector<uint8_t> stored, digest_text;
        if (!ReadFile(args[3], stored)) return Fail("cannot read " + args[3]);
        if (!ReadFile(args[4], digest_text)) return Fail("cannot read " + args[4]);
        const auto digest = ParseDigest(digest_text);
        if (!digest) return Fail(args[4] + ": no SHA-256 digest (64 hexadecimal digits)");
        if (stored.size() < 8) return Fail(args[3] + ": too short");
        const uint32_t first = (uint32_t{stored[0]} << 24) | (uint32_t{stored[1]} << 16) |
                               (uint32_t{stored[2]} << 8) | stored[3];
        const uint32_t last = (uint32_t{stored[4]} << 24) | (uint32_t{stored[5]} << 16) |
                              (uint32_t{stored[6]} << 8) | stored[7];
        if (first != sheet_ref->range.first || last != sheet_ref->range.last)
            return Fail(args[3] + ": range differs from the block's fixed range");
        if (static_cast<int64_t>(stored.size() - 8) != sheet_ref->range.Length())
            return Fail(args[3] + ": length does not match the range");
        std::vector<uint8_t> plain(stored.begin() + 8, stored.end());
        loader::Scramble(plain.data(), static_cast<int64_t>(plain.size()), *sheet_ref->key);
        if (FirmwareDigest(plain.data(), static_cast<int64_t>(plain.size())) != *digest)
            return Fail(args[3] + ": digest mismatch (damaged block or wrong key)");
        if (!WriteFile(args[5], MakeFirmwareContainer(sheet_ref->range, plain, *sheet_ref->key, false)))
            return Fail("cannot write " + args[5]);
        return 0;
    }
    return Fail(
        "usage: pq_fwgen placeholder <variant> <block> <out> | pack <variant> <block> <stored> <digest> "
        "<out>");
}
