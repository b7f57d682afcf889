// The firmware blocks that a loader carries, and how they are placed into image stores.
//
// Each block is embedded as one container:
//   "PQFWBLK1", first address (32-bit big-endian), last address (inclusive, same form),
//   flags (32-bit big-endian; bit 0: placeholder content, not real firmware),
//   SHA-256 of the unscrambled bytes (32 bytes), then last - first + 1 scrambled bytes.
// Placing a block reserves its range in an empty store, copies the bytes there, unscrambles
// them in place and checks the digest, so a wrong key or a damaged block is never written
// into a radio.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flashloader/clsMotS.h"
#include "flashloader/loaderconst.h"

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest FirmwareDigest(const uint8_t* bytes, int64_t count);

struct FirmwareBlock {
    loader::BlockRange range{};
    bool placeholder = false;
    Sha256Digest digest{};
    std::span<const uint8_t> scrambled;  // range.Length() bytes inside the container
};

inline constexpr size_t kFirmwareHeaderSize = 8 + 4 + 4 + 4 + 32;

// Reads a container; nullopt with a reason for a bad magic, a short container, a reversed
// range or a length that does not match the range.
std::optional<FirmwareBlock> ParseFirmwareBlock(std::span<const uint8_t> container, std::string* error);

// Builds a container from the plain (unscrambled) bytes of a block.
std::vector<uint8_t> MakeFirmwareContainer(loader::BlockRange range, const std::vector<uint8_t>& plain,
                                           const loader::ScrambleKey& key, bool placeholder);

// Deterministic stand-in content for a range: pseudo-random bytes (every value, the escaped
// ones too) with blank 128-byte blocks among them and a blank last eighth, headed by a text
// that names it a placeholder.
std::vector<uint8_t> MakePlaceholderContent(loader::BlockRange range);

// Places a container into `store` (which must be empty): the range must be `expected`.
// Returns an empty text on success, else the reason (the store is then left empty).
std::string PlaceFirmwareBlock(std::span<const uint8_t> container, loader::BlockRange expected,
                               const loader::ScrambleKey& key, clsMotS& store);

// The blocks of one loader and the key that unscrambles them. Embedded blocks live for the
// whole program; blocks made at run time (tests) are kept alive through `keep`.
struct clsFirmwareSet {
    std::span<const uint8_t> writer;  // empty when the variant has no flash writer
    std::span<const uint8_t> rom;
    loader::BlockRange writer_range{};
    loader::BlockRange rom_range{};
    loader::ScrambleKey key{};
    std::shared_ptr<const void> keep;

    // Whether any block is placeholder content (unreadable containers count as placeholders).
    bool IsPlaceholder() const;
};

// The current loader's blocks as built into the program.
clsFirmwareSet EmbeddedFirmwareCurrent();
// The older loader's block as built into the program (no flash writer).
clsFirmwareSet EmbeddedFirmwareOlder();
