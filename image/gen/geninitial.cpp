// Builds the initial clone files that ship beside the programs from their readable
// description (initial-images.txt), with the program's own packer and clone-file writer, and
// reads every file back through the reader and the default image's unpacking to prove that
// the program will load it as described.
//
//   pq_geninitial <description> <output folder>
//
// Description lines ('#' starts a comment; numbers are decimal, bytes and words hexadecimal):
//   section NAME ... end           named lines for "include"
//   include NAME                   the lines of a section
//   radio FILE                     starts an initial radio image (editor layout, packed on output)
//   extended FILE SIZE             starts a plain image of SIZE bytes, written whole
//   set ADDRESS BYTE...            bytes from an address
//   fill ADDRESS COUNT BYTE        COUNT copies of a byte
//   words ADDRESS COUNT WORD       COUNT big-endian copies of a word
//   copies ADDRESS COUNT STRIDE BYTE...  COUNT copies of the bytes, STRIDE bytes apart
//   text ADDRESS LENGTH "TEXT"     a text padded with blanks to LENGTH bytes
//   marker ADDRESS                 the maker marker
//   repeat BLOCK                   element 0 of a list block copied into all its elements, at once
// Template blocks (one element in the radio's table) always repeat their first element.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "image/pack.h"

namespace {

struct Output {
    std::string file;
    bool radio = true;
    cmcEeprom image;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "pq_geninitial: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

long Number(const std::string& text, int base, const std::string& where) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, base);
    if (text.empty() || *end != '\0') Fail(where, "not a number: " + text);
    return value;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return {"\"unterminated"};
            words.push_back(line.substr(i, end - i + 1));
            i = end + 1;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Whether the radio file carries the byte: the image part below the packed area (the packing
// rewrites the packed area from the blocks), or the static place of a block. Anything else (an
// editor-only table or count) would be dropped silently on the way into the file.
bool CarriedByRadioFile(long address) {
    if (address >= layout::kRadioFirst && address < layout::kPackedStart) return true;
    return std::any_of(layout::kBlocks.begin(), layout::kBlocks.end(), [&](const layout::BlockInfo& block) {
        return address >= block.offset && address < block.offset + block.Length();
    });
}

void Put(Output& out, long address, const std::vector<uint8_t>& bytes, const std::string& where) {
    if (!out.image.WriteBlock(address, bytes.data(), static_cast<int64_t>(bytes.size())))
        Fail(where, "outside the image");
    if (!out.radio) return;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!CarriedByRadioFile(address + static_cast<long>(i)))
            Fail(where, "byte " + std::to_string(address + static_cast<long>(i)) + " is not carried by the file");
}

void RepeatFirstElement(cmcEeprom& image, const layout::BlockInfo& block) {
    for (int i = 1; i < block.count; ++i)
        image.WriteBlock(block.offset + i * block.size, image.Bytes() + block.offset, block.size);
}

void Apply(const std::vector<std::string>& w, Output* out, const std::string& where) {
    if (!out) Fail(where, "no image started");
    const std::string& op = w[0];
    auto need = [&](size_t n) {
        if (w.size() != n) Fail(where, "wrong number of words for " + op);
    };
    if (op == "set") {
        if (w.size() < 3) Fail(where, "set needs bytes");
        std::vector<uint8_t> bytes;
        for (size_t i = 2; i < w.size(); ++i) bytes.push_back(static_cast<uint8_t>(Number(w[i], 16, where)));
        Put(*out, Number(w[1], 10, where), bytes, where);
    } else if (op == "fill") {
        need(4);
        Put(*out, Number(w[1], 10, where),
            std::vector<uint8_t>(static_cast<size_t>(Number(w[2], 10, where)),
                                 static_cast<uint8_t>(Number(w[3], 16, where))),
            where);
    } else if (op == "words") {
        need(4);
        const long word = Number(w[3], 16, where);
        std::vector<uint8_t> bytes;
        for (long i = 0; i < Number(w[2], 10, where); ++i) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word));
        }
        Put(*out, Number(w[1], 10, where), bytes, where);
    } else if (op == "copies") {
        if (w.size() < 5) Fail(where, "copies needs bytes");
        std::vector<uint8_t> bytes;
        for (size_t i = 4; i < w.size(); ++i) bytes.push_back(static_cast<uint8_t>(Number(w[i], 16, where)));
        const long stride = Number(w[3], 10, where);
        if (stride < static_cast<long>(bytes.size())) Fail(where, "copies would overlap");
        for (long i = 0, at = Number(w[1], 10, where); i < Number(w[2], 10, where); ++i, at += stride)
            Put(*out, at, bytes, where);
    } else if (op == "text") {
        need(4);
        if (w[3].size() < 2 || w[3].front() != '"') Fail(where, "text needs a quoted text");
        const std::string text = w[3].substr(1, w[3].size() - 2);
        const size_t length = static_cast<size_t>(Number(w[2], 10, where));
        if (text.size() > length) Fail(where, "text longer than its field");
        std::vector<uint8_t> bytes(length, ' ');
        std::memcpy(bytes.data(), text.data(), text.size());
        Put(*out, Number(w[1], 10, where), bytes, where);
    } else if (op == "marker") {
        need(2);
        Put(*out, Number(w[1], 10, where), std::vector<uint8_t>(kMakerMarker.begin(), kMakerMarker.end()),
            where);
    } else if (op == "repeat") {
        // At once: lines further down may give single elements their own contents.
        need(2);
        const int id = static_cast<int>(Number(w[1], 10, where));
        const layout::BlockInfo* block = layout::FindBlock(id);
        if (!block) Fail(where, "no block " + w[1]);
        RepeatFirstElement(out->image, *block);
    } else {
        Fail(where, "unknown line: " + op);
    }
}

void Configure(cmcKpdFile& file, cmcEeprom& image) {
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetSubCode(kSubCode);
    file.SetMapRev(kImageMapRev);
    file.SetAdrBit(kImageAdrBit);
    file.SetMapRevCheck([](int mapRev) { return mapRev == kImageMapRev; });
    file.SetWriterInfo(KpdWriterInfo{});
}

void WriteRadio(Output& out, const std::string& folder) {
    const std::string where = out.file;
    std::array<int, layout::kBlockCount> counts{};
    for (size_t i = 0; i < layout::kBlocks.size(); ++i) {
        const layout::BlockInfo& block = layout::kBlocks[i];
        if (block.Mode() == layout::CopyMode::Template) RepeatFirstElement(out.image, block);
        counts[i] = block.Mode() == layout::CopyMode::Template ? 1 : block.count;
    }
    cmcEeprom packed(out.image);
    if (pack::PackWithCounts(packed, counts, {&packed, false})) Fail(where, "the image does not fit");

    cmcKpdFile file;
    Configure(file, packed);
    const CloneAddressRanges ranges = {{layout::kRadioFirst, layout::kRadioLast}, {1, 0}};
    const std::string path = folder + "/" + out.file;
    if (file.Write(path, ranges) != kKpdOk) Fail(where, "cannot write " + path);

    // Read it back as the program does and compare what the unpacking gives.
    cmcEeprom loaded;
    loaded.SetSize(places::kDocumentSize);
    cmcKpdFile reader;
    Configure(reader, loaded);
    if (const int result = reader.Read(path, &ranges); result != kKpdOk)
        Fail(where, "reads back with result " + std::to_string(result));
    pack::UnpackDefaultImage(loaded, {&loaded, false});
    // Packing itself writes into the static places only the element addresses of blocks 56
    // and 57 (into blocks 53 and 54) and the call list's tone fields.
    for (const layout::BlockInfo& block : layout::kBlocks) {
        if (std::memcmp(loaded.Bytes() + block.offset, packed.Bytes() + block.offset, block.Length()) != 0)
            Fail(where, "block " + std::to_string(block.id) + " does not unpack as described");
    }
    if (std::memcmp(loaded.Bytes(), packed.Bytes(), layout::kRadioLast + 1) != 0)
        Fail(where, "radio part differs");
}

void WriteExtended(Output& out, const std::string& folder) {
    cmcKpdFile file;
    Configure(file, out.image);
    const CloneAddressRanges ranges = {{0, out.image.Size() - 1}, {1, 0}};
    const std::string path = folder + "/" + out.file;
    if (file.Write(path, ranges) != kKpdOk) Fail(out.file, "cannot write " + path);
    cmcEeprom loaded;
    loaded.SetSize(out.image.Size());
    cmcKpdFile reader;
    Configure(reader, loaded);
    if (reader.Read(path, &ranges) != kKpdOk || !loaded.Equals(out.image))
        Fail(out.file, "does not read back");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pq_geninitial <description> <output folder>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) Fail(argv[1], "cannot be read");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    // Sections first, so that an include may name a section defined further down.
    std::map<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>> sections;
    std::vector<std::pair<std::string, std::vector<std::string>>> body;
    std::string current;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string where = std::string(argv[1]) + ":" + std::to_string(n + 1);
        const auto w = Words(lines[n]);
        if (w.empty()) continue;
        if (w[0] == "section") {
            if (w.size() != 2 || !current.empty()) Fail(where, "bad section line");
            current = w[1];
        } else if (w[0] == "end") {
            if (current.empty()) Fail(where, "end without section");
            current.clear();
        } else {
            (current.empty() ? body : sections[current]).emplace_back(where, w);
        }
    }
    if (!current.empty()) Fail(argv[1], "section " + current + " has no end");

    std::vector<Output> outputs;
    auto run = [&](const std::string& where, const std::vector<std::string>& w, auto& self) -> void {
        if (w[0] == "radio" || w[0] == "extended") {
            Output out;
            out.file = w.size() > 1 ? w[1] : "";
            out.radio = w[0] == "radio";
            if (out.file.empty() || out.file.find('/') != std::string::npos) Fail(where, "bad file name");
            if (out.radio && w.size() != 2) Fail(where, "radio takes a file name");
            if (!out.radio && w.size() != 3) Fail(where, "extended takes a file name and a size");
            out.image.SetSize(out.radio ? places::kDocumentSize : static_cast<int>(Number(w[2], 10, where)));
            outputs.push_back(std::move(out));
        } else if (w[0] == "include") {
            if (w.size() != 2 || !sections.count(w[1])) Fail(where, "no section to include");
            for (const auto& [at, words] : sections[w[1]]) self(at, words, self);
        } else {
            Apply(w, outputs.empty() ? nullptr : &outputs.back(), where);
        }
    };
    for (const auto& [where, w] : body) run(where, w, run);

    for (Output& out : outputs) {
        if (out.radio)
            WriteRadio(out, argv[2]);
        else
            WriteExtended(out, argv[2]);
    }
    return 0;
}
