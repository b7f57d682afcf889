// Clone files: writing, reading back, and the refusal of damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "platform/messagebox.h"
#include "tests/support/commalocale.h"
#include "tests/support/fakedocument.h"
#include "tests/support/shippedtexts.h"

namespace {

// Writes clone files with cmcKpdFile, reads them back and compares the images, then damages the
// text by hand to see which result each kind of damage gets. The fixture holds a temporary folder
// and a source image of pseudo-random bytes; Save and Load both go through Configure, so writer
// and reader agree on the codes and the accepted map revisions. A test that needs another setting
// calls Configure first and overrides it afterwards. Address ranges are inclusive pairs: 0 to
// 65407 is 65408 bytes, and {1, 0} starts past its end and covers nothing.
const CloneAddressRanges kRadioPart = {{0, 65407}, {1, 0}};

// Binary mode keeps each \r\n as it was written, which the searches below depend on. A path that
// cannot be opened yields an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class KpdFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        image.SetSize(places::kDocumentSize);
        // The seed is fixed, so a failure repeats with the same bytes.
        std::mt19937 rng(7);
        for (int i = 0; i < image.Size(); ++i) image.Bytes()[i] = static_cast<uint8_t>(rng());
    }

    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // A file object set up as the document commands set it up.
    void Configure(cmcKpdFile& file, cmcEeprom& bound, bool plain = false) {
        file.SetImage(&bound);
        file.SetModelCode(kModelCode);
        file.SetSubCode(0);
        file.SetMapRev(3);
        file.SetAdrBit(32);
        // Accepts map revisions up to 3: the 3 set above passes, while a file edited to 4 is
        // refused with kKpdMapRev.
        file.SetMapRevCheck([](int mapRev) { return mapRev < 4; });
        KpdWriterInfo info;
        info.plainFiles = plain;
        info.esn = "12345678901";
        file.SetWriterInfo(info);
    }

    // A failed write is recorded with EXPECT, because ASSERT needs a function that returns void.
    // The path comes back in either case, and a second save to the same name replaces the first.
    std::string Save(const std::string& name, const CloneAddressRanges& ranges = kRadioPart,
                     bool plain = false) {
        cmcKpdFile file;
        Configure(file, image, plain);
        const std::string path = Path(name);
        EXPECT_EQ(file.Write(path, ranges), kKpdOk);
        return path;
    }

    // Reads into a fresh image filled with a pattern; returns the result and the image.
    int Load(const std::string& path, cmcEeprom& into, const CloneAddressRanges* ranges = &kRadioPart) {
        // The image is sized and filled before the read, so bytes outside the file's range should
        // still hold 0xA5 afterwards. Whatever the image held before is lost.
        into.SetSize(places::kDocumentSize);
        into.Fill(0xA5);
        cmcKpdFile file;
        Configure(file, into);
        return file.Read(path, ranges);
    }

    QTemporaryDir dir;
    cmcEeprom image;
};

// The extension selects the form: .kpr is written unscrambled, .kpn gets a first line of its own,
// and capital letters make no difference.
TEST_F(KpdFile, EveryExtensionLoadsBackByteIdentical) {
    for (const char* name : {"a.kpd", "b.kpx", "c.kpr", "d.kpn", "E.KPD"}) {
        const std::string path = Save(name);
        cmcEeprom loaded;
        ASSERT_EQ(Load(path, loaded), kKpdOk) << name;
        EXPECT_EQ(std::memcmp(loaded.Bytes(), image.Bytes(), 65408), 0) << name;
        EXPECT_EQ(loaded.Bytes()[65408], 0xA5) << name;
        const std::string text = ReadText(path);
        const bool scrambled = std::string(name) != "c.kpr";
        EXPECT_NE(text.find(scrambled ? "\r\n#ENC=1\r\n" : "\r\n#ENC=0\r\n"), std::string::npos) << name;
        EXPECT_EQ(text.rfind(std::string(name) == "d.kpn" ? "37700000\r\n" : "40030000\r\n", 0), 0u) << name;
    }
}

// Load sets the reader to 32 address bits whatever the file uses, so reading the narrower files
// depends on the width given in their header.
TEST_F(KpdFile, EveryAddressWidthLoadsBack) {
    for (int bits : {16, 24, 32}) {
        cmcKpdFile file;
        Configure(file, image);
        file.SetAdrBit(bits);
        const std::string path = Path("w.kpd");
        ASSERT_EQ(file.Write(path, {{65000, 65407}, {1, 0}}), kKpdOk);
        // The address takes one hex digit per four bits: 65000 is FDE8, padded to 4, 6 or 8
        // digits. The 08 after it is the byte count, since 65000 lies 8 past a multiple of 16 and
        // the first line stops at the next one.
        EXPECT_NE(ReadText(path).find("\r\n" + std::string(bits / 4 - 4, '0') + "FDE808"), std::string::npos)
            << bits;
        cmcEeprom loaded;
        const CloneAddressRanges ranges = {{65000, 65407}, {1, 0}};
        ASSERT_EQ(Load(path, loaded, &ranges), kKpdOk) << bits;
        EXPECT_EQ(std::memcmp(loaded.Bytes() + 65000, image.Bytes() + 65000, 408), 0) << bits;
    }
}

TEST_F(KpdFile, PlainSwitchWritesUnscrambledExceptEarlierProgramFiles) {
    // Known first bytes make the first data line predictable: address 00000000, count 10 hex for
    // 16 bytes, then 1234.
    image.Bytes()[0] = 0x12;
    image.Bytes()[1] = 0x34;
    const std::string plain = ReadText(Save("p.kpd", kRadioPart, true));
    EXPECT_NE(plain.find("#ENC=0\r\n"), std::string::npos);
    EXPECT_NE(plain.find("#GC=\r\n"), std::string::npos);
    EXPECT_NE(plain.find("\r\n00000000101234"), std::string::npos);
    const std::string scrambled = ReadText(Save("p.kpd", kRadioPart, false));
    EXPECT_EQ(scrambled.find("\r\n00000000101234"), std::string::npos);
    const std::string earlier = ReadText(Save("p.kpn", kRadioPart, true));
    EXPECT_NE(earlier.find("#ENC=1\r\n"), std::string::npos);
    cmcEeprom loaded;
    EXPECT_EQ(Load(Path("p.kpd"), loaded), kKpdOk);
}

TEST_F(KpdFile, HeaderLinesInOrder) {
    const std::string text = ReadText(Save("h.kpd"));
    const char* keys[] = {
        "#TimeStamp=", "#Save=",    "#GC=",      "#ESN=12345678901", "#RadioName=", "#CpuRev=",   "#CpuSum=",
        "#UnitID1=",   "#UnitID2=", "#Comment=", "#MapRev=3",        "#ENC=1",      "#AdrBit=32", "#CD="};
    // Each search starts just past the previous find, so a key that stands too early is not found
    // and the order is proved. The line end put before the key makes sure that it opens its line.
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = text.find(std::string("\r\n") + key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found + 1;
    }
    const size_t gc = text.find("#GC=") + 4;
    EXPECT_EQ(text.find("\r\n", gc) - gc, 52u);
    EXPECT_EQ(text.find("App Title"), std::string::npos);
}

// A data line runs to the next address divisible by 16, not for a fixed 16 bytes. The range 8 to
// 40 splits into 8 to 15, 16 to 31 and 32 to 40, which gives 8, 16 and 9 bytes. The .kpr form is
// used because its lines can be read directly.
TEST_F(KpdFile, LinesEndAtSixteenByteBoundaries) {
    struct Case {
        int first, last;
        std::vector<int> lengths;
    };
    for (const Case& c : {Case{0, 40, {16, 16, 9}}, Case{8, 40, {8, 16, 9}}, Case{15, 15, {1}}}) {
        const std::string text = ReadText(Save("r.kpr", {{c.first, c.last}, {1, 0}}));
        std::vector<int> lengths;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // getline drops the \n but keeps the \r, so the eight-digit first line has size 9.
            // What is left are data lines, whose count follows eight address digits.
            if (line.empty() || line[0] == '#' || line.size() == 9) continue;
            lengths.push_back(std::stoi(line.substr(8, 2), nullptr, 16));
        }
        EXPECT_EQ(lengths, c.lengths) << c.first << ".." << c.last;
    }
}

// Each control character becomes one blank, so \r\n turns into two and a lone \n into one. Written
// as they are, they would start extra #ENC and #AdrBit lines in the header.
TEST_F(KpdFile, ControlCharactersInHeaderValuesCannotStartLines) {
    cmcKpdFile file;
    Configure(file, image);
    file.SetComment("evil\r\n#ENC=0\n#AdrBit=16");
    const std::string path = Path("c.kpd");
    ASSERT_EQ(file.Write(path, kRadioPart), kKpdOk);
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("#Comment=evil  #ENC=0 #AdrBit=16\r\n"), std::string::npos);
    cmcEeprom loaded;
    EXPECT_EQ(Load(path, loaded), kKpdOk);
}

TEST_F(KpdFile, KeysCountOnlyRightAfterTheHash) {
    // Plain data, then a comment and a radio name that carry keys later in the line.
    const std::string path = Path("k.kpd");
    // Taken as keys, ENC=1 would call for a digest that is not there, and AdrBit=99 is none of the
    // widths the files use. With 16 address bits the data line reads as address 0010, count 02,
    // bytes AB and CD. The lines end in a bare \n, which the reader accepts too.
    WriteText(path,
              "40030000\n#RadioName=x ENC=1\n#Comment=AdrBit=99\n#MapRev=3\n#AdrBit=16\n"
              "001002ABCD\n");
    cmcEeprom loaded;
    EXPECT_EQ(Load(path, loaded, nullptr), kKpdOk);
    EXPECT_EQ(loaded.Bytes()[16], 0xAB);
    EXPECT_EQ(loaded.Bytes()[17], 0xCD);
    EXPECT_EQ(loaded.Bytes()[18], 0xA5);
}

// Follows result codes to keys, texts and boxes. Codes 0 and 1 have no key and must not open a
// box, while 2 to 11 each need a text.
TEST_F(KpdFile, MessageTextsComeFromTheTable) {
    EXPECT_STREQ(KpdFileErrorKey(7), "GI_Mess_FileErr_Format");
    EXPECT_STREQ(KpdFileErrorKey(0), "");
    EXPECT_STREQ(KpdFileErrorKey(1), "");
    ScopedShippedTexts texts;
    EXPECT_EQ(KpdFileErrorText(7),
              LookupText("GI_Mess_FileErr_Headline") + "\n\n" + LookupText("GI_Mess_FileErr_Format"));
    for (int code = 2; code <= 11; ++code) EXPECT_FALSE(KpdFileErrorText(code).empty()) << code;
    ScriptedMessageBoxes boxes;
    ShowKpdFileError(0);
    ShowKpdFileError(1);
    EXPECT_TRUE(boxes.Shown().empty());
    ShowKpdFileError(9);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, KpdFileErrorText(9));
    EXPECT_NE(boxes.Shown()[0].flags & mb::kIconWarning, 0u);
    EXPECT_EQ(boxes.Shown()[0].caption, LookupText("GI_Sys_AppTitle"));
}

// Damaged files: every one gets its result and leaves the bound image byte-identical.
TEST_F(KpdFile, DamagedFilesAreRefusedAndChangeNothing) {
    // Both files hold bytes 0 to 40 in lines of 16, 16 and 9. The scrambled one serves for header
    // and digest damage, the .kpr one mainly for data lines, whose digits can be predicted.
    const std::string good = ReadText(Save("good.kpd", {{0, 40}, {1, 0}}));
    const std::string plainGood = ReadText(Save("plain.kpr", {{0, 40}, {1, 0}}));
    // Changes the first match only, on a copy. A missing pattern is reported, since the text would
    // otherwise go on undamaged and the case would test nothing.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const size_t cd = good.find("#CD=") + 4;
    // Skips the line end and starts at the first data line: characters 0 to 9 are address and
    // count, 10 and 11 the first data byte.
    const std::string firstData = good.substr(good.find("\r\n00000000") + 2, 50);
    struct Case {
        const char* what;
        std::string text;
        int result;
        int ranges = 0;  // 0: the file's own range, 1: a smaller one, 2: a larger one
    };
    // Counts are wrong in both directions: 11 hex promises 17 bytes where 16 follow, and 08 covers
    // only eight of the last line's nine. Wrapping to 32 bits would hide some oversized numbers:
    // 4294967296 would become 0, which the map revision check accepts, and 4294967328 would become
    // a valid 32. The model and map revision cases damage a scrambled file yet expect their own
    // result, not the one for the digest.
    const std::vector<Case> cases = {
        {"not digits in the first line", replace(good, "40030000", "4003000A"), kKpdFormat},
        {"short first line", replace(good, "40030000", "4003000"), kKpdFormat},
        {"empty file", "", kKpdFormat},
        {"wrong model code", replace(good, "40030000", "40040000"), kKpdModel},
        {"wrong sub code", replace(good, "40030000", "40030001"), kKpdExtra},
        {"bad AdrBit", replace(good, "#AdrBit=32", "#AdrBit=20"), kKpdFormat},
        {"count does not match", replace(plainGood, "0000000010", "0000000011"), kKpdFormat},
        {"non-hex data", replace(plainGood, "0000000010", "00000000G0"), kKpdFormat},
        {"blank line", replace(plainGood, "\r\n00000010", "\r\n\r\n00000010"), kKpdFormat},
        {"too long line", replace(plainGood, "#Comment=", "#Comment=" + std::string(800, 'x')), kKpdFormat},
        {"truncated last line", plainGood.substr(0, plainGood.find("\r\n#CD=")), kKpdFormat},
        {"address outside the image", replace(plainGood, "0000000010", "0FFFFFFF10"), kKpdData},
        {"digest differs", good.substr(0, cd) + (good[cd] == '0' ? "1" : "0") + good.substr(cd + 1),
         kKpdExtra},
        {"digest short", good.substr(0, cd) + "ABCD\r\n", kKpdExtra},
        {"digest not hex", good.substr(0, cd) + std::string(32, 'Z') + "\r\n", kKpdExtra},
        {"scrambled without digest", good.substr(0, cd - 4), kKpdExtra},
        {"scrambled data altered", replace(good, firstData.substr(0, 12), firstData.substr(0, 10) + "00"),
         kKpdExtra},
        {"MapRev refused", replace(good, "#MapRev=3", "#MapRev=4"), kKpdMapRev},
        {"data beyond the ranges", good, kKpdData, 1},
        {"data short of the ranges", good, kKpdCoverage, 2},
        {"count one short", replace(plainGood, "0000002009", "0000002008"), kKpdFormat},
        // Header numbers that cannot be read are a damaged header, never some other number.
        {"MapRev too large", replace(good, "#MapRev=3", "#MapRev=99999999999999999999999"), kKpdFormat},
        {"MapRev above 32 bits", replace(good, "#MapRev=3", "#MapRev=4294967296"), kKpdFormat},
        {"MapRev without digits", replace(good, "#MapRev=3", "#MapRev="), kKpdFormat},
        {"MapRev a sign only", replace(good, "#MapRev=3", "#MapRev=-"), kKpdFormat},
        {"AdrBit too large", replace(good, "#AdrBit=32", "#AdrBit=4294967328"), kKpdFormat},
        {"ENC without digits", replace(good, "#ENC=1", "#ENC=yes"), kKpdFormat},
        {"ENC too large", replace(good, "#ENC=1", "#ENC=18446744073709551616"), kKpdFormat},
    };
    const std::string path = Path("bad.kpd");
    // The undamaged file has to load first; otherwise the refusals below could come from something
    // other than the damage.
    WriteText(path, good);
    cmcEeprom loaded;
    const CloneAddressRanges own = {{0, 40}, {1, 0}};
    ASSERT_EQ(Load(path, loaded, &own), kKpdOk);
    for (const Case& c : cases) {
        WriteText(path, c.text);
        cmcEeprom bound;
        bound.SetSize(places::kDocumentSize);
        bound.Fill(0x3C);
        const cmcEeprom before(bound);
        cmcKpdFile file;
        Configure(file, bound);
        // Indexed by the case's ranges field: 0 to 40 as in the file, 0 to 15 so that data falls
        // outside, and the radio part so that data is missing.
        const CloneAddressRanges choices[3] = {{{0, 40}, {1, 0}}, {{0, 15}, {1, 0}}, kRadioPart};
        EXPECT_EQ(file.Read(path, &choices[c.ranges]), c.result) << c.what;
        // This holds for late errors too: a bad last line must not leave the bytes of the earlier
        // lines in the image.
        EXPECT_TRUE(bound.Equals(before)) << c.what;
    }
}

// The file holds bytes 0 to 40. Wanting 0 to 100 leaves bytes uncovered and gives kKpdCoverage;
// wanting 0 to 39 leaves byte 40 outside and gives kKpdData; null ranges set no limit.
TEST_F(KpdFile, CoverageResults) {
    const std::string path = Save("cov.kpd", {{0, 40}, {1, 0}});
    cmcEeprom loaded;
    const CloneAddressRanges exact = {{0, 40}, {1, 0}};
    const CloneAddressRanges wider = {{0, 100}, {1, 0}};
    const CloneAddressRanges narrower = {{0, 39}, {1, 0}};
    EXPECT_EQ(Load(path, loaded, &exact), kKpdOk);
    EXPECT_EQ(Load(path, loaded, &wider), kKpdCoverage);
    EXPECT_EQ(loaded.Bytes()[0], 0xA5);
    EXPECT_EQ(Load(path, loaded, &narrower), kKpdData);
    EXPECT_EQ(Load(path, loaded, nullptr), kKpdOk);
    EXPECT_EQ(loaded.Bytes()[40], image.Bytes()[40]);

    // This object has read nothing and gets no ranges, which counts as missing coverage, not as
    // success.
    cmcKpdFile file;
    Configure(file, loaded);
    EXPECT_EQ(file.CheckCoverage(nullptr), kKpdCoverage);
}

TEST_F(KpdFile, UsedAreaCoverage) {
    // The used area runs to the end of the 128-byte block that holds the second group's start.
    image.Bytes()[1040] = 0x10;
    // The two bytes form 1085 hex with the high byte first. That lies in the block 1080 to 10FF,
    // so a file from 0 to 10FF just covers the used area.
    image.Bytes()[1041] = 0x85;
    const std::string path = Save("used.kpd", {{0, 0x10FF}, {1, 0}});
    cmcEeprom loaded;
    loaded.SetSize(places::kDocumentSize);
    cmcKpdFile file;
    Configure(file, loaded);
    ASSERT_EQ(file.Read(path, nullptr), kKpdOk);
    const CloneAddressRanges all = kRadioPart;
    EXPECT_EQ(file.CheckCoverageUsedAreas(&all), kKpdOk);
    const CloneAddressRanges small = {{0, 100}, {1, 0}};
    EXPECT_EQ(file.CheckCoverageUsedAreas(&small), kKpdOk);  // the used area alone suffices

    // Ends at 1000 hex, short of 10FF, so now the ranges decide: too little for the wide one, too
    // much for the narrow one, and right for the one that equals the file's own.
    const std::string part = Save("part.kpd", {{0, 0x1000}, {1, 0}});
    ASSERT_EQ(file.Read(part, nullptr), kKpdOk);
    EXPECT_EQ(file.CheckCoverageUsedAreas(&all), kKpdCoverage);
    EXPECT_EQ(file.CheckCoverageUsedAreas(&small), kKpdData);
    const CloneAddressRanges same = {{0, 0x1000}, {1, 0}};
    EXPECT_EQ(file.CheckCoverageUsedAreas(&same), kKpdOk);
}

TEST_F(KpdFile, FileWithoutEncIsReadPlainAndItsDigestIgnored) {
    const std::string path = Path("plain.kpd");
    WriteText(path, "40030000\r\n#MapRev=1\r\n#AdrBit=16\r\n001002ABCD\r\n#CD=00\r\n");
    cmcEeprom loaded;
    EXPECT_EQ(Load(path, loaded, nullptr), kKpdOk);
    EXPECT_EQ(loaded.Bytes()[17], 0xCD);
    WriteText(path, "40030000\r\n#MapRev=1\r\n#AdrBit=16\r\n001003ABCD\r\n");
    EXPECT_EQ(Load(path, loaded, nullptr), kKpdFormat);
    WriteText(path, "40030000\r\n#AdrBit=16\r\n001002ABCD");  // last line without its end
    EXPECT_EQ(Load(path, loaded, nullptr), kKpdFormat);

    cmcKpdFile file;
    file.SetImage(&loaded);
    file.SetModelCode(kModelCode);
    // This object was set up without Configure and has no map revision check, and the file has no
    // #MapRev line. The read is refused instead of letting the revision pass.
    WriteText(path, "40030000\r\n#AdrBit=16\r\n001002ABCD\r\n");
    EXPECT_EQ(file.Read(path, nullptr), kKpdMapRev);  // no MapRev check installed
    EXPECT_EQ(file.Read(Path("missing.kpd"), nullptr), kKpdFileOpen);
}

TEST_F(KpdFile, HeaderCheckDecidesOnTheCodes) {
    const std::string path = Save("hc.kpd");
    cmcEeprom loaded;
    loaded.SetSize(places::kDocumentSize);
    cmcKpdFile file;
    Configure(file, loaded);
    file.SetModelCode(0x1234);  // the check decides instead of the object's codes
    file.SetHeaderCheck([](int model, int sub, int& result) {
        if (model == 0x4003 && sub == 0) return true;
        result = kKpdModel;
        return false;
    });
    EXPECT_EQ(file.Read(path, nullptr), kKpdOk);
    // When the check returns false, Read returns the value it put into result, so the check picks
    // the error.
    file.SetHeaderCheck([](int, int, int& result) {
        result = kKpdExtra;
        return false;
    });
    EXPECT_EQ(file.Read(path, nullptr), kKpdExtra);
}

// A FIFO or a folder of a clone file's name is refused at once: nothing waits for a writer.
TEST_F(KpdFile, OnlyRegularFilesAreRead) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // hang the test here.
    const std::string fifo = Path("pipe.kpd");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = Path("folder.kpd");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ScopedShippedTexts texts;
    ScriptedMessageBoxes boxes;
    for (const std::string& path : {fifo, folder}) {
        cmcEeprom loaded;
        loaded.SetSize(places::kDocumentSize);
        loaded.Fill(0x3C);
        const cmcEeprom before(loaded);
        cmcKpdFile file;
        Configure(file, loaded);
        EXPECT_EQ(file.LoadFromFile(path, nullptr), kKpdNotRegular) << path;
        EXPECT_TRUE(loaded.Equals(before)) << path;
    }
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[0].text.find(LookupText("GI_Mess_FileErr_NotRegular")), std::string::npos);
    // Load refills the image it is given, here the fixture's own, so this stays the last step.
    EXPECT_EQ(Load(Path("missing.kpd"), image), kKpdFileOpen);
}

TEST_F(KpdFile, FailedSaveLeavesTheOldFileUntouched) {
    cmcKpdFile file;
    Configure(file, image);
    // The target is a folder: it is never replaced, and nothing is written.
    const std::string folder = Path("folder.kpd");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(file.Write(folder, kRadioPart), kKpdNotRegular);
    EXPECT_EQ(file.Write(Path("no/such/folder/x.kpd"), kRadioPart), kKpdFileOpen);
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    // A successful save replaces the old contents and keeps its permissions.
    const std::string path = Path("keep.kpd");
    // Mode 0640 differs from the 0600 that temporary files usually get, so a replacement that did
    // not carry the mode over would show.
    WriteText(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(file.Write(path, kRadioPart), kKpdOk);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(ReadText(path), "old");
}

TEST_F(KpdFile, OwnIdLines) {
    cmcEeprom doc;
    doc.SetSize(places::kDocumentSize);
    layout::SetWord(doc, 106753, 2);  // bank 0: channels 0, 1
    layout::SetWord(doc, 106755, 1);  // bank 1: channel 2, a VEXA bank
    doc.Bytes()[106781] = 0x40;
    doc.Bytes()[68010 + 26 + 2] = 0x10;   // channel 1 has a frequency
    doc.Bytes()[68010 + 26 + 12] = 0x01;  // and a digital SigType
    doc.Bytes()[107246 + 48] = 0x01;      // bank 0 own-ID type
    layout::SetWord(doc, 2050, 1234);
    layout::SetWord(doc, 2052, 77);
    cmcKpdFile file;
    Configure(file, doc);
    const std::string path = Path("id.kpd");
    ASSERT_EQ(file.Write(path, kRadioPart), kKpdOk);
    std::string text = ReadText(path);
    EXPECT_NE(text.find("#UnitID1=1234 (M)\r\n"), std::string::npos);
    EXPECT_NE(text.find("#UnitID2=77\r\n"), std::string::npos);

    doc.Bytes()[121494 + 5 * 2 + 4] = 0x40;  // VEXA channel in trunking use
    // Bank records are 54 bytes apart; this is the byte set for bank 0 above, now for bank 1.
    doc.Bytes()[107246 + 54 + 48] = 0x01;
    doc.Bytes()[68010 + 26 + 12] = 0x00;  // channel 1 analog only: no UnitID1
    // The same object writes again after the document changed, so the ID lines must be worked out
    // at each write, not at binding.
    ASSERT_EQ(file.Write(path, kRadioPart), kKpdOk);
    text = ReadText(path);
    EXPECT_NE(text.find("#UnitID1=\r\n"), std::string::npos);
    EXPECT_NE(text.find("#UnitID2=77 (M)\r\n"), std::string::npos);
}

TEST_F(KpdFile, HeaderValuesComeFromTheDocumentHost) {
    ScopedShippedTexts texts;
    FakeDocument host;
    host.esn_text = "0123456789012";
    host.radio_name = "Truck\n7";
    host.model_info[34] = 0x21;
    host.cpu_sum_text = "$BEEF";
    cmcKpdFile file;
    // Neither Configure nor SetWriterInfo is called, so the writer has to get ESN, radio name and
    // the rest from the host, which is not handed to it.
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetMapRev(3);
    file.SetAdrBit(32);
    const std::string path = Path("host.kpn");
    ASSERT_EQ(file.Write(path, kRadioPart), kKpdOk);
    const std::string text = ReadText(path);
    for (const std::string& line :
         std::vector<std::string>{"#ESN=0123456789012", "#RadioName=Truck 7", "#CpuRev=2.1", "#CpuSum=$BEEF",
                                  "#App Title=" + LookupText("GI_Sys_AppTitle")}) {
        EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    }
    EXPECT_TRUE(host.radio_name.empty());  // the held name is used once

    host.plain_file_switch = true;
    // The plain switch now comes from the host too, and .kpd follows it. The .kpn write already
    // used up the name, so #RadioName is empty.
    ASSERT_EQ(file.Write(Path("host.kpd"), kRadioPart), kKpdOk);
    EXPECT_NE(ReadText(Path("host.kpd")).find("#ENC=0\r\n#AdrBit=32"), std::string::npos);
    EXPECT_NE(ReadText(Path("host.kpd")).find("#RadioName=\r\n"), std::string::npos);
}

// A comma locale could turn 1.2 into 1,2 or put a separator into 1234, and either would change the
// header lines.
TEST_F(KpdFile, NumbersIgnoreACommaDecimalLocale) {
    ScopedCommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale";
    cmcKpdFile file;
    Configure(file, image);
    KpdWriterInfo info;
    info.cpuRev = 0x12;
    file.SetWriterInfo(info);
    file.SetMapRev(1234);
    const std::string path = Path("locale.kpd");
    ASSERT_EQ(file.Write(path, kRadioPart), kKpdOk);
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("#CpuRev=1.2\r\n"), std::string::npos);
    EXPECT_NE(text.find("#MapRev=1234\r\n"), std::string::npos);
    cmcEeprom loaded;
    loaded.SetSize(places::kDocumentSize);
    cmcKpdFile reader;
    Configure(reader, loaded);
    // The check from Configure takes revisions below 4 and would refuse 1234.
    reader.SetMapRevCheck([](int mapRev) { return mapRev == 1234; });
    EXPECT_EQ(reader.Read(path, &kRadioPart), kKpdOk);
}

TEST_F(KpdFile, AnImageResizedAfterBindingIsReadSafely) {
    const std::string path = Save("resized.kpd", {{0, 40}, {1, 0}});
    cmcEeprom small;
    cmcKpdFile file;
    Configure(file, small);  // bound while still empty
    // The read must go by the image as it is now; a pointer or size kept from the binding would be
    // out of date.
    small.SetSize(64);
    const CloneAddressRanges ranges = {{0, 40}, {1, 0}};
    EXPECT_EQ(file.Read(path, &ranges), kKpdOk);
    EXPECT_EQ(small.Bytes()[40], image.Bytes()[40]);
    // Bytes 1040 and 1041, which give the used area, lie beyond these 64 bytes. The file matches
    // the ranges exactly, and that is enough.
    EXPECT_EQ(file.CheckCoverageUsedAreas(&ranges), kKpdOk);
}

TEST_F(KpdFile, ContentsInMemoryReadAsTheirNameSays) {
    cmcKpdFile writer;
    Configure(writer, image);
    // No file is written here; the name only tells writer and reader which form to use.
    const std::string text = writer.WriteBytes("mem.kpn", {{0, 40}, {1, 0}});
    EXPECT_EQ(text.rfind("37700000\r\n", 0), 0u);
    const CloneAddressRanges ranges = {{0, 40}, {1, 0}};
    cmcEeprom loaded;
    loaded.SetSize(places::kDocumentSize);
    cmcKpdFile reader;
    Configure(reader, loaded);
    EXPECT_EQ(reader.ReadBytes(text, "other.kpd", &ranges), kKpdModel);
    EXPECT_EQ(reader.ReadBytes(text, "other.KPN", &ranges), kKpdOk);
    EXPECT_EQ(std::memcmp(loaded.Bytes(), image.Bytes(), 41), 0);
    // The file path reads the same bytes the same way.
    const std::string path = Path("mem.kpn");
    WriteText(path, text);
    cmcEeprom fromFile;
    EXPECT_EQ(Load(path, fromFile, &ranges), kKpdOk);
    EXPECT_EQ(std::memcmp(fromFile.Bytes(), image.Bytes(), 41), 0);
}

}  // namespace
