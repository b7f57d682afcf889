// The generated initial clone files load through the reader and unpack as default images.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "common/pq_constants.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "image/pack.h"
#include "tests/support/shippedtexts.h"
#include "tests/support/testutil.h"

namespace {

int LoadInitial(const std::string& name, cmcEeprom& image, const CloneAddressRanges& ranges) {
    cmcKpdFile file;
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetSubCode(0);
    file.SetMapRevCheck([](int mapRev) { return mapRev < 4; });
    return file.Read(BinDir() + "/" + name, &ranges);
}

TEST(InitialImages, RadioImagesLoadAndUnpack) {
    ScopedShippedTexts texts;
    for (int model = 0; model < 2; ++model) {
        const std::string name = LookupText("GI_App_InitialFile", model);
        cmcEeprom image;
        image.SetSize(places::kDocumentSize);
        ASSERT_EQ(LoadInitial(name, image, {{0, 65407}, {1, 0}}), kKpdOk) << name;

        // What the image check of the main controller demands of a full radio image.
        const uint8_t* b = image.Bytes();
        EXPECT_EQ(layout::GetWord(image, 128), kModelCode);
        EXPECT_EQ(layout::GetWord(image, 1034), kModelCode);
        EXPECT_LE(b[1032], 3);
        EXPECT_EQ(std::memcmp(b + 1024, kMakerMarker.data(), 8), 0);
        const int end = layout::GetWord(image, layout::kHdrPackedEnd);
        ASSERT_GT(end, 8);
        const int endOffset = end - pack::GetPackedBase(image) + 2304;
        EXPECT_EQ(std::memcmp(b + endOffset - 8, kMakerMarker.data(), 8), 0);
        EXPECT_EQ(b[130], model);

        pack::UnpackDefaultImage(image, {&image, false});
        // Two call-list entries (the individual entry and the talk group that the references of
        // a new document name), in slots 0 and 1.
        EXPECT_EQ(layout::GetWord(image, places::kCallListCount), 2);
        EXPECT_EQ(layout::GetWord(image, layout::kCallSlotTable), 0);
        EXPECT_EQ(layout::GetWord(image, layout::kCallSlotTable + 2), 1);
        for (int i : {2, 250, 499}) EXPECT_EQ(layout::GetWord(image, layout::kCallSlotTable + 2 * i), 500);
        for (int c : {1, 127}) {
            EXPECT_EQ(std::memcmp(b + 68010, b + 68010 + 26 * c, 26), 0) << c;
            EXPECT_EQ(std::memcmp(b + 102516, b + 102516 + 32 * c, 32), 0) << c;
        }
        EXPECT_EQ(b[68010 + 14], ' ');
        for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(layout::GetWord(image, 106753 + 2 * bank), 0);

        // A document started from it packs, and a received copy of its radio part laid over
        // the default image (as an opened file is) unpacks back to the document.
        cmcEeprom doc(image);
        ASSERT_EQ(pack::PackImage(doc, {&image, false}), 0);
        cmcEeprom received(image);
        received.WriteBlock(0, doc.Bytes(), 65408);
        pack::Dynamic2Static(received, {&image, false});
        for (const auto& block : layout::kBlocks) {
            // The call list always unpacks 500 records; those behind its count are
            // filled from the bytes that follow it and are not in use.
            if (block.id == 11) continue;
            EXPECT_EQ(
                std::memcmp(received.Bytes() + block.offset, doc.Bytes() + block.offset, block.Length()), 0)
                << name << " block " << block.id;
        }
    }
}

TEST(InitialImages, ExtendedImageLoads) {
    ScopedShippedTexts texts;
    for (int model = 0; model < 2; ++model) {
        cmcEeprom image;
        image.SetSize(12000);
        image.Fill(0x5A);
        EXPECT_EQ(LoadInitial(LookupText("GI_App_ExtendedInitialFile", model), image, {{0, 11999}, {1, 0}}),
                  kKpdOk);
        EXPECT_EQ(image.Bytes()[11999], 0);
    }
}

// The generator refuses a description line whose bytes the radio file would not carry (an
// editor-only table or count, the packed area that packing rewrites), naming the byte, instead
// of dropping it; the image part below the packed area is carried.
TEST(InitialImages, TheGeneratorRefusesBytesTheFileDoesNotCarry) {
    std::ifstream shipped(std::string(PQ_SOURCE_DIR) + "/image/gen/initial-images.txt");
    std::stringstream text;
    text << shipped.rdbuf();
    const std::string description = text.str();
    const std::string first_radio = "radio PQ6110K_Lmr.kpd\n";
    const size_t at = description.find(first_radio);
    ASSERT_NE(at, std::string::npos);
    struct Case {
        const char* line;
        const char* refusal;  // empty: generated
    } cases[] = {
        {"set 137162 00 01", "byte 137162 is not carried by the file"},  // the individual-ID list count
        {"set 3000 01", "byte 3000 is not carried by the file"},         // the packed area
        {"set 2200 01", ""},                                           // the own-ID block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QTemporaryDir dir;
        std::string changed = description;
        changed.insert(at + first_radio.size(), std::string(c.line) + "\n");
        const std::string path = dir.path().toStdString() + "/images.txt";
        std::ofstream(path) << changed;
        QProcess generator;
        generator.start(QString::fromStdString(BinDir() + "/../tools/pq_geninitial"),
                        {QString::fromStdString(path), dir.path()});
        ASSERT_TRUE(generator.waitForFinished(60000));
        const std::string errors = generator.readAllStandardError().toStdString();
        EXPECT_EQ(generator.exitCode(), c.refusal[0] ? 1 : 0) << errors;
        if (c.refusal[0]) {
            EXPECT_NE(errors.find(c.refusal), std::string::npos) << errors;
        }
    }
}

}  // namespace
