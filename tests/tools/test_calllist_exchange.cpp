// Call-list and custom-display exchange files: the column readers, the stores into the image,
// the export rows, and the commands end to end with scripted dialogs and message boxes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <sstream>
#include <vector>

#include "common/cmcGTex.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "tests/support/fakedocument.h"
#include "tests/support/faketoolhost.h"
#include "tests/tools/toolsfixture.h"
#include "tools/calllistexchange.h"
#include "tools/customdisplayexchange.h"

namespace {

// Places of an entry's three records, written here byte by byte so the tests do not lean on
// the code under test.
int M(int r) { return 72260 + 52 * r; }
// Records are 12 bytes apart, so record 2 is at 137860. Five hundred of them end at 143836,
// exactly where the table of F begins.
int T(int r) { return 137836 + 12 * r; }
int F(int r) { return 143836 + 12 * r; }
constexpr int kCount = 137160;
// One 16-bit record number per list position, two bytes apart: position 3 is read at 67014. A
// position and the record it names can differ, so tests go through this table to find an entry's
// data.
constexpr int kIndex = 67008;
// One bit per list position, not per record. The 64 bytes from here up to kIndex have room for 512
// bits.
constexpr int kUsedBits = 66944;

// Fixture for the tests below. A test prepares the image inside doc, queues dialog and box
// answers, runs a command, then checks the image, the written file, the boxes shown and what host
// recorded. Answers must be queued before the command runs, because the dialogs are scripted.
class Exchange : public ToolsTest {
protected:
    cmcEeprom& Img() { return doc.document; }
    // Stores the high byte first, so 0x1801 becomes 0x18 at a and 0x01 at a + 1. Get16 reads in
    // the same order.
    void Put16(int a, int v) {
        Img().SetByte(a, static_cast<uint8_t>(v >> 8));
        Img().SetByte(a + 1, static_cast<uint8_t>(v));
    }
    int Get16(int a) { return (Img().GetByte(a) << 8) | Img().GetByte(a + 1); }
    // Counts b from the lowest bit of the byte, unlike Used, which counts positions from the
    // highest.
    bool Bit(int a, int b) { return (Img().GetByte(a) >> b) & 1; }
    // Writes the characters alone, with no terminator or padding; bytes after the text keep what
    // they held.
    void PutText(int a, const std::string& s) {
        for (size_t k = 0; k < s.size(); ++k) Img().SetByte(a + static_cast<int>(k), static_cast<uint8_t>(s[k]));
    }
    // Copies the whole image, so comparing two snapshots shows a change at any address, not just
    // in the call-list tables.
    std::vector<uint8_t> Snapshot() { return std::vector<uint8_t>(Img().Bytes(), Img().Bytes() + Img().Size()); }
    // Position 0 is the top bit of the first byte. Position 9 gives byte 66945 and mask 0x40.
    bool Used(int p) { return (Img().GetByte(kUsedBits + p / 8) & (0x80 >> (p % 8))) != 0; }
    // A list of `index.size()` entries naming the given records.
    void SetList(const std::vector<int>& index) {
        // Sets the count and ORs in the used bits but clears none, so a second call with a shorter
        // list leaves the earlier used bits and records in place.
        Put16(kCount, static_cast<int>(index.size()));
        for (size_t p = 0; p < index.size(); ++p) {
            Put16(kIndex + 2 * static_cast<int>(p), index[p]);
            Img().SetByte(kUsedBits + static_cast<int>(p) / 8,
                          static_cast<uint8_t>(Img().GetByte(kUsedBits + static_cast<int>(p) / 8) | (0x80 >> (p % 8))));
        }
    }
    // Every field of entry p off its default, within the ranges the import takes.
    void FillEntry(int p, int r) {
        // Room for eight characters and the terminator, eight being the length of the name field.
        char name[9];
        std::snprintf(name, sizeof name, "E%03d", p);
        PutText(M(r), name);
        Img().SetByte(M(r) + 8, static_cast<uint8_t>(0xE0 | (p % 2 ? 0x08 : 0)));  // ringer type 14
        Img().SetByte(M(r) + 9, static_cast<uint8_t>(p % 90));
        // The different divisors make the flags change at different entries, so two mixed-up flag
        // columns do not agree throughout the list. Entry 2 gives 0x40, entry 3 gives 0xC8.
        Img().SetByte(M(r) + 10, static_cast<uint8_t>((p % 2) << 7 | ((p / 2) % 2) << 6 | ((p / 3) % 2) << 3));
        // Bit 7 repeats the ID type held in bit 6 of byte 10. Both use (p / 2) % 2, because the
        // two copies have to agree.
        Img().SetByte(M(r) + 25, static_cast<uint8_t>(((p / 2) % 2) << 7 | ((p / 5) % 2) << 2 | ((p / 7) % 2) << 1));
        // The entry number starts at 1000 so that it differs from position + 1, the number an
        // appended entry is given.
        Put16(M(r) + 12, 1000 + p);
        Put16(M(r) + 18, 1000 + p);
        Put16(M(r) + 20, 1 + p);
        Put16(M(r) + 30, 0x0a00 + p);
        // Both frequencies stay inside the accepted 2500 to 33000: entry 259 gets 3259 and 4259.
        Put16(T(r), 3000 + p);
        Put16(T(r) + 2, 4000 + p);
        Img().SetByte(T(r) + 4, static_cast<uint8_t>(p % 200));
        Img().SetByte(T(r) + 5, 250);
        Img().SetByte(T(r) + 10, static_cast<uint8_t>(p % 2));
        // Every fifth entry gets a code starting with the digit f, which the export writes but the
        // import refuses.
        const bool f_code = p % 5 == 0;
        // Bit 0 is the five-tone blank flag. It is forced on for an f code, because a refused code
        // marks the field blank and the flag would otherwise differ after a round trip.
        Img().SetByte(F(r), static_cast<uint8_t>((p % 2) << 7 | ((p / 2) % 2) << 6 | (f_code ? 1 : (p / 3) % 2)));
        const uint8_t code[8] = {static_cast<uint8_t>(f_code ? 0xF1 : 0x12), 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde,
                                 static_cast<uint8_t>(p)};
        for (int k = 0; k < 8; ++k) Img().SetByte(F(r) + 2 + k, code[k]);
        // The low bit is a flag with its own column and is not part of the exported mask: 0x1801
        // comes out as 6144 (0x1800) and a separate 1.
        Put16(F(r) + 10, (2 * p) | (p % 2));
    }

    std::string Title() { return LookupText(kCallListSectionKey, 0); }
    // Builds a section's first two lines from the text table. Column numbers start at 1, while the
    // fields returned by Rows start at 0, so column 18 here is field 17 there.
    std::string Head(std::initializer_list<int> cols) {
        std::string h = Title() + "\r\n";
        bool first = true;
        for (int c : cols) {
            h += (first ? "" : "\t") + LookupText(kCallListSectionKey, c);
            first = false;
        }
        return h + "\r\n";
    }
    // Data rows of an exported file, split into fields.
    std::vector<std::vector<std::string>> Rows(const std::string& path) {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(ReadFile(path));
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            // The first two lines are the title and the column names. getline removes only the
            // line feed, so the section end still carries its carriage return here.
            if (++n <= 2 || line == "#\r") continue;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields;
            std::istringstream f(line);
            // Empty fields between tabs are kept, but an empty last field yields nothing, so such
            // a row comes back one field shorter.
            std::string field;
            while (std::getline(f, field, '\t')) fields.push_back(field);
            rows.push_back(fields);
        }
        return rows;
    }
    // Queues the path as the dialog's answer and returns the command's own result: 0 when it went
    // through without complaint, 1 otherwise.
    int Export(const std::string& path) {
        dialogs.Answer(path);
        return ExportCallList();
    }
    int Import(const std::string& text) {
        WriteFile(Path("in.tsv"), text);
        dialogs.Answer(Path("in.tsv"));
        return ImportCallList();
    }

    // Holds two images: document, which the commands read and change, and defaults, the template
    // that appended entries start from.
    FakeDocument doc;
    FakeToolHost host;
    ScriptedFileDialogs dialogs;
    ScriptedMessageBoxes boxes;
};

// ---- Column readers ----

TEST_F(Exchange, ColumnReadsByTable) {
    // Matches no marker index, since the loop over markers starts at 0; such a case therefore
    // expects every marker to be clear.
    constexpr int kNone = -1;
    struct Case {
        int type;
        const char* text;
        int position;
        int result;
        std::optional<int> staged;
        int marker;
    };
    // Result 0 is accepted, 1 is a text with masked characters, 2 is refused and 3 is a position
    // beyond the 500 entries. A refused setting still stages a fallback, such as 10 for
    // kColPeriod1 "256". A refused ID or frequency stages nothing and raises its marker instead,
    // so the store can leave the old value and switch the field off.
    const Case cases[] = {
        {kColRinger, "303", 0, 0, 303, kNone},
        {kColRinger, "", 0, 0, 0, kNone},
        {kColRinger, "1000", 0, 2, 1, kNone},
        {kColRinger, "1a", 0, 2, 1, kNone},
        {kColIdType, "1", 0, 0, 1, kNone},
        {kColIdType, "2", 0, 2, 0, kNone},
        {kColConvId, "", 0, 0, 0, kNone},
        {kColConvId, "65519", 0, 0, 65519, kNone},
        {kColConvId, "65520", 0, 2, std::nullopt, kMarkConv},
        {kColConvId, "65535", 0, 0, 65535, kNone},
        {kColConvId, "123456", 0, 2, std::nullopt, kMarkConv},
        {kColSingleId, "", 0, 2, std::nullopt, kMarkSingle},
        {kColSingleId, "2000", 0, 0, 2000, kNone},
        {kColSingleId, "2001", 0, 2, std::nullopt, kMarkSingle},
        {kColSingleId, "2047", 0, 0, 2047, kNone},
        {kColMdcId, "abc", 0, 0, 0x0abc, kNone},
        {kColMdcId, "0x1F", 0, 0, 0x1f, kNone},
        {kColMdcId, " -1", 0, 0, 0xffff, kNone},
        {kColMdcId, "zz", 0, 0, 0, kNone},
        {kColMdcId, "", 0, 0, 0, kNone},
        {kColMdcId, "12345", 0, 2, std::nullopt, kMarkMdc},
        {kColMdcId, "a\x01", 0, 1, std::nullopt, kMarkMdc},
        {kColFreq1, "2499", 0, 2, std::nullopt, kMarkTwoTone},
        {kColFreq1, "2500", 0, 0, 2500, kNone},
        {kColFreq2, "33000", 0, 0, 33000, kNone},
        {kColFreq2, "33001", 0, 2, std::nullopt, kMarkTwoTone},
        {kColPeriod1, "255", 0, 0, 255, kNone},
        {kColPeriod1, "256", 0, 2, 10, kNone},
        {kColPeriod2, "x", 0, 2, 20, kNone},
        {kColInputMask, "65472", 0, 0, 65472, kNone},
        {kColInputMask, "65473", 0, 2, 6144, kNone},
        {kColUpdate, "2", 0, 2, 1, kNone},
        {kColDecode, "x", 0, 2, 0, kNone},
        {kColAudio, "1", 0, 0, 1, kNone},
        {kColSelect, "", 0, 0, 0, kNone},
        {kColEntryNumber, "junk", 0, 0, std::nullopt, kNone},
        {kColConvBlank, "0", 0, 0, 0, kNone},
        {kColConvBlank, "5", 0, 2, 1, kNone},
        {kColUsed, "junk", 0, 0, std::nullopt, kNone},
        {kColPosition, "junk", 0, 0, std::nullopt, kNone},
        {kColConvId, "1", 499, 0, 1, kNone},
        {kColConvId, "1", 500, 3, std::nullopt, kNone},
        {kColPosition, "1", 500, 3, std::nullopt, kNone},
        {0, "1", 500, 0, std::nullopt, kNone},
    };
    for (const Case& c : cases) {
        // A new staging for each case, because markers and values stay set between reads and would
        // leak into the next one.
        CallListStaging s;
        const std::string label = std::to_string(c.type) + " '" + c.text + "' at " + std::to_string(c.position);
        EXPECT_EQ(ReadCallListColumn(s, c.type, c.text, c.position), c.result) << label;
        // Type 0 stands for a column whose name was not recognised; it has no staged value to
        // compare.
        if (c.type >= kColName) {
            EXPECT_EQ(s.value[static_cast<size_t>(c.type)], c.staged) << label;
        }
        for (int k = 0; k < kMarkerCount; ++k) EXPECT_EQ(s.marker[static_cast<size_t>(k)], k == c.marker) << label;
    }
}

// The marker left by the refused ID overrules a blank column read after it: the "0" that would
// normally switch the ID on gives 2, and the staged flag stays 1.
TEST_F(Exchange, BlankColumnOfARefusedFieldIsRefused) {
    CallListStaging s;
    EXPECT_EQ(ReadCallListColumn(s, kColConvId, "70000", 0), 2);
    EXPECT_EQ(ReadCallListColumn(s, kColConvBlank, "0", 0), 2);
    EXPECT_EQ(s.value[kColConvBlank], 1);
}

TEST_F(Exchange, NameAndToneCodeReads) {
    CallListStaging s;
    EXPECT_EQ(ReadCallListColumn(s, kColName, "Short", 0), 0);
    EXPECT_EQ(*s.name, (std::array<uint8_t, 8>{'S', 'h', 'o', 'r', 't', 0, 0, 0}));
    // The two bytes of the accented letter count separately towards the eight and each becomes
    // '*'. The literal is split because C to F are hex digits and would otherwise be read as part
    // of the \xA9 escape.
    EXPECT_EQ(ReadCallListColumn(s, kColName, "AB\xC3\xA9" "CDEFGH", 0), 1);  // cut at 8, masked
    EXPECT_EQ(*s.name, (std::array<uint8_t, 8>{'A', 'B', '*', '*', 'C', 'D', 'E', 'F'}));

    EXPECT_EQ(ReadCallListColumn(s, kColToneCode, "0123456789abcdef", 0), 0);
    EXPECT_EQ(*s.code, (std::array<uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}));
    // Capital digits are accepted. The three digits e, 1, 2 fill one and a half bytes, so the
    // second byte becomes 0x2f.
    EXPECT_EQ(ReadCallListColumn(s, kColToneCode, "E12", 0), 0);  // filled up with 'f'
    EXPECT_EQ(*s.code, (std::array<uint8_t, 8>{0xe1, 0x2f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
    // A leading f in either case, no digits, seventeen digits, and a control character. An f is
    // refused in first place only; the full sixteen-digit code above ends in one.
    for (const char* bad : {"f123", "F1", "", "0123456789abcdef0", "1\x01"}) {
        // s still holds the code accepted above, which would make has_value() true here.
        CallListStaging r;
        EXPECT_EQ(ReadCallListColumn(r, kColToneCode, bad, 0), 2) << bad;
        EXPECT_FALSE(r.code.has_value()) << bad;
        EXPECT_TRUE(r.marker[kMarkFiveTone]) << bad;
    }
}

TEST_F(Exchange, FieldTests) {
    // Starts at -1 so that the 0 after reading an empty text must have been written by the call.
    int v = -1;
    EXPECT_EQ(ParseDecimalColumn(v, "", 3), 0);
    EXPECT_EQ(v, 0);
    // Digits only: a sign is refused here, although the hex reader below accepts one.
    EXPECT_EQ(ParseDecimalColumn(v, "+1", 3), 2);
    EXPECT_EQ(ParseDecimalColumn(v, "1234", 3), 2);
    // Leading white space, a sign and the 0x prefix are passed over, and reading stops at the
    // first character that is no hex digit. It reports no error, which is why "zz" reads as 0 in
    // the table above.
    EXPECT_EQ(ParseHexField("\t+0x7fz"), 0x7f);
    EXPECT_EQ(ParseHexField("0x"), 0);
    EXPECT_EQ(ParseHexField("-ff"), -0xff);
    uint8_t bytes[] = {0, 0x0f, 0x10, 0x7f, 0x80, 'a'};
    // 0x0f and 0x80 are replaced while 0x10 and 0x7f stay. The return value 1 says that something
    // was replaced.
    EXPECT_EQ(MaskControlCharacters(bytes, 6), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 1, 5), std::string("*\x10\x7f*a"));
    EXPECT_TRUE(IsToneDigit("E", 0));
    EXPECT_FALSE(IsToneDigit("f", 0));
    EXPECT_FALSE(IsToneDigit("1", 1));
}

// ---- Export ----

TEST_F(Exchange, OneExportedEntryIsPinned) {
    SetList({0});
    // The tab inside the name has to leave as '*'; written as it is, it would split the name into
    // two columns and shift the rest of the row.
    PutText(M(0), std::string("AB\tC", 4));
    Img().SetByte(M(0) + 8, 0x38);  // ringer type 3, flag
    Img().SetByte(M(0) + 10, 0x48);  // ID type copy, MDC blank
    Img().SetByte(M(0) + 25, 0x84);  // ID type, conventional blank
    Put16(M(0) + 12, 1);
    Put16(M(0) + 18, 65535);
    Put16(M(0) + 20, 2047);
    Put16(M(0) + 30, 0x0abc);
    Put16(T(0), 2500);
    Put16(T(0) + 2, 33000);
    Img().SetByte(T(0) + 4, 10);
    Img().SetByte(T(0) + 5, 20);
    Img().SetByte(T(0) + 10, 1);
    // Bit 7 is an exported flag and bit 0 is the five-tone blank.
    Img().SetByte(F(0), 0x81);
    const uint8_t code[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    for (int k = 0; k < 8; ++k) Img().SetByte(F(0) + 2 + k, code[k]);
    Put16(F(0) + 10, 0x1801);

    EXPECT_EQ(Export(Path("out.tsv")), 0);
    std::string names;
    for (int j = 1; j <= kCallListColumnCount; ++j) names += (j > 1 ? "\t" : "") + LookupText(kCallListSectionKey, j);
    // The row is spelled out as text, so a change in column order, digit case or number format
    // shows up here. The last two fields are the used flag and the position.
    EXPECT_EQ(ReadFile(Path("out.tsv")),
              Title() + "\r\n" + names + "\r\n" +
                  "AB*C\t103\t1\t65535\t2047\tabc\t2500\t33000\t10\t20\t0123456789abcdef\t6144\t1\t1\t0\t0\t1"
                  "\t1\t0\t1\t1\t1\t1\t0\r\n#\r\n");
    EXPECT_TRUE(boxes.Shown().empty());
    // The dialog: the document's name with the contents suffix, the call-list filter.
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].file_name, "Untitled" + LookupText(kCallListContentsKey, 0) + ".tsv");
    EXPECT_EQ(dialogs.Shown()[0].filter, LookupText(kCallListDialogKey, 1));
    EXPECT_EQ(host.last_folder, Base());
    EXPECT_EQ(env->CurrentDirectory, Base());
}

TEST_F(Exchange, DamagedIndexEntryIsSkippedWithAWarning) {
    // Record 700 lies beyond the 500 records, so position 1 has no data that could be exported.
    SetList({0, 700, 2});
    for (int r : {0, 2}) FillEntry(r, r);
    // The result is 1 although the file was written with the remaining rows.
    EXPECT_EQ(Export(Path("out.tsv")), 1);
    const auto rows = Rows(Path("out.tsv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][23], "0");
    // The row after the gap keeps its list position 2 and is not renumbered to 1.
    EXPECT_EQ(rows[1][23], "2");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, LookupText(kCallListSkippedKey, 0) + " 1");
}

TEST_F(Exchange, FailedWriteKeepsTheOldFileAndSaysSo) {
    // The target is a folder holding a file: the replace fails, and what was there stays.
    const std::string target = Path("target.tsv");
    ::mkdir(target.c_str(), 0755);
    // With a file inside, the folder is not empty, so it cannot be replaced by a rename.
    WriteFile(target + "/old", "old");
    SetList({0});
    boxes.Answer(kIdYes);  // replace it
    EXPECT_EQ(Export(target), 1);
    EXPECT_EQ(ReadFile(target + "/old"), "old");
    // The first box is the question answered with Yes, the second is the error.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, LookupText("GI_Mess_FileErr_FileAccess", 0) + "\n" + target);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(Base())).entryList(QDir::Files).size(), 0);
}

TEST_F(Exchange, CancelledDialogsDoNothing) {
    // Each command opens its own dialog, so each needs its own queued cancel.
    dialogs.Cancel();
    EXPECT_EQ(ExportCallList(), 1);
    dialogs.Cancel();
    EXPECT_EQ(ImportCallList(), 1);
    EXPECT_EQ(host.rebuild_count, 0);
    EXPECT_TRUE(host.last_folder.empty());
}

// ---- Import ----

TEST_F(Exchange, RoundTripAppendsUpToTheCapacity) {
    std::vector<int> index;
    // 260 entries exported and read back make 520, so 240 rows fit below the limit of 500 and 20
    // are turned away with result 1.
    for (int p = 0; p < 260; ++p) {
        index.push_back(p);
        FillEntry(p, p);
    }
    SetList(index);
    ASSERT_EQ(Export(Path("a.tsv")), 0);
    dialogs.Answer(Path("a.tsv"));
    EXPECT_EQ(ImportCallList(), 1);
    EXPECT_EQ(Get16(kCount), 500);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string reason2 = LookupText("GI_Sys_ImportExport_ImportErrorMessageReason", 2);
    // Looks for one line of the message and does not compare the whole, because this import also
    // refuses the codes that start with f.
    EXPECT_NE(boxes.Shown()[0].text.find("\n" + reason2), std::string::npos);
    EXPECT_EQ(host.rebuild_count, 1);
    EXPECT_EQ(host.trunk_access, 0);

    ASSERT_EQ(Export(Path("b.tsv")), 0);
    const auto before = Rows(Path("a.tsv"));
    const auto after = Rows(Path("b.tsv"));
    ASSERT_EQ(after.size(), 500u);
    for (int q = 0; q < 500; ++q) {
        // Positions from 260 on are copies of the first rows: position 300 is compared with
        // exported row 40.
        const int p = q < 260 ? q : q - 260;
        std::vector<std::string> want = before[static_cast<size_t>(p)];
        if (q >= 260) {
            want[16] = std::to_string(q + 1);  // entry number: position + 1
            want[23] = std::to_string(q);
            // A refused code is not taken from the file, so the stored value is copied into the
            // expectation and this field is not compared.
            if (want[10][0] == 'f') want[10] = after[static_cast<size_t>(q)][10];  // refused code
        }
        EXPECT_EQ(after[static_cast<size_t>(q)], want) << "position " << q;
    }
}

TEST_F(Exchange, SortedListWithDeletedEntriesKeepsItsLiveEntries) {
    // Three entries after sorting and deleting: position 0 lives in record 3.
    SetList({3, 0, 1});
    PutText(M(3), "L3");
    PutText(M(0), "L0");
    PutText(M(1), "L1");
    EXPECT_EQ(Import(Head({1}) + "New\r\n#\r\n"), 0);
    EXPECT_EQ(Get16(kCount), 4);
    // Position 3 has its index at kIndex + 6. Records 3, 0 and 1 are held, which leaves record 2.
    EXPECT_EQ(Get16(kIndex + 6), 2);  // the lowest record no entry holds
    // Taking the record number from the position would have written the new entry over record 3,
    // which position 0 still uses.
    EXPECT_EQ(Img().GetByte(M(3)), 'L');
    EXPECT_EQ(Img().GetByte(M(2)), 'N');
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(Exchange, RowsWithoutUsedAndPositionColumnsAreAppended) {
    SetList({0});
    EXPECT_EQ(Import(Head({1, 3}) + "A\t1\r\nB\t0\r\n#\r\n"), 0);
    EXPECT_EQ(Get16(kCount), 3);
    for (int p : {1, 2}) {
        // The file has no used column, so the import has to set the bit itself.
        EXPECT_TRUE(Used(p));
        EXPECT_EQ(Get16(kIndex + 2 * p), p);
    }
    EXPECT_EQ(Img().GetByte(M(1)), 'A');
    // The ID type is stored twice, in byte 25 and in byte 10; the import has to write both.
    EXPECT_TRUE(Bit(M(1) + 25, 7));
    EXPECT_TRUE(Bit(M(1) + 10, 6));
    EXPECT_FALSE(Bit(M(2) + 25, 7));
    EXPECT_EQ(host.rebuild_count, 1);
}

// An appended entry starts as the page's Insert starts one, from the template's entry of its
// position (past the template's list: its first entry with every ID and code Off, numbered by
// its place, with both tone side records); a row stores only its own fields over it, and a
// refused field keeps the template's value. Nothing the record held before is left: no ID is
// switched on that the file does not carry.
TEST_F(Exchange, AnAppendedEntryStartsFromTheTemplatesEntry) {
    cmcEeprom& t = doc.defaults;
    // Does what Put16 does, but on the template image instead of the document.
    auto put16 = [&](int a, int v) {
        t.SetByte(a, static_cast<uint8_t>(v >> 8));
        t.SetByte(a + 1, static_cast<uint8_t>(v));
    };
    // The template's list: one entry in slot 0 with every ID on.
    put16(kCount, 1);
    put16(kIndex, 0);
    t.SetByte(kUsedBits, 0x80);
    t.SetByte(M(0) + 11, 3);  // vibration type
    put16(M(0) + 12, 1);
    put16(M(0) + 18, 4321);
    put16(M(0) + 20, 12);
    put16(M(0) + 22, 0x0203);  // multi-site ID
    t.SetByte(M(0) + 24, 4);
    put16(M(0) + 30, 0x0abc);
    t.SetByte(M(0) + 34, 0x12);  // MSK ID 1234
    t.SetByte(M(0) + 35, 0x34);
    put16(T(0), 10000);
    put16(T(0) + 2, 15000);
    t.SetByte(T(0) + 4, 7);
    for (int k = 0; k < 8; ++k) t.SetByte(F(0) + 2 + k, static_cast<uint8_t>(0x11 * (k + 1)));
    // The document's list holds one entry; what the records after it held before: an ID, and
    // no ID or code Off.
    SetList({0});
    // These values differ from the template's, so a field that the import fails to overwrite is
    // noticed below.
    for (int r : {1, 2, 3}) {
        Put16(M(r) + 18, 777);
        Put16(M(r) + 22, 0x0909);
        Put16(T(r), 0);
    }

    // Row A sets each of its four columns, B ends after the name, and C carries 2499, one below
    // the lowest frequency. That one refusal makes the result 1, yet the three rows are all
    // appended.
    EXPECT_EQ(Import(Head({1, 3, 4, 7}) + "A\t1\t100\t3000\r\nB\r\nC\t0\t0\t2499\r\n#\r\n"), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);  // C's frequency is refused
    EXPECT_EQ(Get16(kCount), 4);
    // The document's one entry holds record 0, so positions 1 to 3 take records 1 to 3 and p
    // serves for both. A's ID is Off as well: its row gives an ID but no blank column to switch it
    // on.
    for (int p : {1, 2, 3}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Img().GetByte(M(p) + 11), 3);
        EXPECT_EQ(Get16(M(p) + 12), p + 1);  // numbered by its place
        EXPECT_EQ(Get16(M(p) + 20), 12);
        EXPECT_EQ(Get16(M(p) + 22), 0x0203);
        EXPECT_EQ(Get16(M(p) + 30), 0x0abc);
        EXPECT_EQ(Get16(M(p) + 34), 0x1234);
        // Every ID and code Off: conventional, single-site, multi-site, MDC, MSK, 2-tone, 5-tone.
        EXPECT_EQ(Img().GetByte(M(p) + 25) & 0x07, 0x07);
        // Bit 3 is the MDC blank and bit 2 the MSK blank.
        EXPECT_EQ(Img().GetByte(M(p) + 10) & 0x0C, 0x0C);
        EXPECT_TRUE(Bit(T(p) + 10, 0));
        EXPECT_TRUE(Bit(F(p), 0));
        EXPECT_EQ(Get16(T(p) + 2), 15000);
        EXPECT_EQ(Img().GetByte(T(p) + 4), 7);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(Img().GetByte(F(p) + 2 + k), 0x11 * (k + 1)) << k;
    }
    EXPECT_EQ(Img().GetByte(M(1)), 'A');
    EXPECT_EQ(Get16(M(1) + 18), 100);
    EXPECT_EQ(Get16(T(1)), 3000);
    EXPECT_TRUE(Bit(M(1) + 25, 7));
    EXPECT_EQ(Img().GetByte(M(2)), 'B');  // the short row: its name only
    // The template's ID, neither the 777 left in the record nor the value of the row before.
    EXPECT_EQ(Get16(M(2) + 18), 4321);
    EXPECT_EQ(Get16(T(2)), 10000);
    EXPECT_EQ(Get16(T(3)), 10000);  // the refused frequency keeps the template's
}

TEST_F(Exchange, ARefusedIdMarksItsBlankBitWhereverItsColumnStands) {
    // Blank column before the ID column, and a row without the blank column.
    EXPECT_EQ(Import(Head({18, 3, 4}) + "0\t0\t70000\r\n" + "0\t0\t5\r\n#\r\n" + Head({4}) + "99999\r\n#\r\n"), 1);
    EXPECT_EQ(Get16(kCount), 3);
    // The row's "0" for the blank column was read before its ID 70000 was refused, and still the
    // bit ends up set.
    EXPECT_TRUE(Bit(M(0) + 25, 2));
    EXPECT_FALSE(Bit(M(1) + 25, 2));
    EXPECT_EQ(Get16(M(1) + 18), 5);
    EXPECT_TRUE(Bit(M(2) + 25, 2));
    // Two rows were refused, in two different sections, but they are reported in one box with the
    // reason given once.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              LookupTextBlock("GI_Sys_CustDisp_ImportExport_ImportErrorMessageCommon") + "\n" +
                  LookupText("GI_Sys_ImportExport_ImportErrorMessageReason", 1));
}

TEST_F(Exchange, TwoToneOwnNumbersNameTheRecord) {
    SetList({0});  // position 1 takes record 1
    EXPECT_EQ(Import(Head({3, 7, 8}) + "1\t3000\t4000\r\n0\t3000\t4000\r\n#\r\n"), 0);
    // With ID type 1 both numbers name the entry's own record.
    EXPECT_EQ(Get16(T(1) + 6), 1);
    EXPECT_EQ(Get16(T(1) + 8), 1);
    // Position 2 finds record 2 unused.
    EXPECT_EQ(Get16(T(2) + 6), 2);
    // With ID type 0 only the first number names the record; the second is stored as 0xFFFF.
    EXPECT_EQ(Get16(T(2) + 8), 65535);
}

TEST_F(Exchange, AFileThatCannotBeOpenedIsReported) {
    SetList({0});
    const std::vector<uint8_t> before = Snapshot();
    dialogs.Answer(Path("missing.tsv"));
    EXPECT_EQ(ImportCallList(), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(Path("missing.tsv")), std::string::npos);
    EXPECT_EQ(host.rebuild_count, 0);
    EXPECT_TRUE(Snapshot() == before);
}

// A byte-order mark and every kind of line end still find the section; a file with no section
// this program knows is reported by name and changes nothing: not the list, not trunk access,
// not the tree.
TEST_F(Exchange, ImportLineEndsAndFilesWithoutAKnownSection) {
    // Builds the title and the name column with the given line end, so the cases differ in nothing
    // but their line ends and leading mark.
    auto head = [this](const std::string& end) { return Title() + end + LookupText(kCallListSectionKey, 1) + end; };
    struct Case {
        const char* name;
        std::string text;
        int result;
        int count;  // list entries afterwards (one before)
    };
    const Case cases[] = {
        {"CR LF", head("\r\n") + "A\r\n#\r\n", 0, 2},
        {"byte-order mark", "\xEF\xBB\xBF" + head("\r\n") + "A\r\nB\r\n#\r\n", 0, 3},
        {"lone CR", head("\r") + "A\rB\r#\r", 0, 3},
        {"mark and lone CR", "\xEF\xBB\xBF" + head("\r") + "A\r#\r", 0, 2},
        {"no known section", "Names\r\nA\r\n#\r\n", 1, 1},
        {"empty file", "", 1, 1},
        {"a title not in column 0", "x\t" + head("\r\n") + "A\r\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the count back to one, so each accepted case appends from position 1 again.
        SetList({0});
        const std::vector<uint8_t> before = Snapshot();
        host.rebuild_count = 0;
        // A successful import sets this to 0; starting from -1 shows whether that step was
        // reached.
        host.trunk_access = -1;
        // The list of shown boxes grows over the cases, so the checks compare with its size before
        // the import.
        const size_t shown = boxes.Shown().size();
        EXPECT_EQ(Import(c.text), c.result);
        EXPECT_EQ(Get16(kCount), c.count);
        if (c.result == 0) {
            EXPECT_EQ(Img().GetByte(M(1)), 'A');
            EXPECT_EQ(boxes.Shown().size(), shown);
            EXPECT_EQ(host.rebuild_count, 1);
            EXPECT_EQ(host.trunk_access, 0);
        } else {
            EXPECT_TRUE(Snapshot() == before);
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_NE(boxes.Shown().back().text.find(Path("in.tsv")), std::string::npos);
            // This text introduces errors in rows; a file without a known section gets a message
            // of its own.
            EXPECT_EQ(boxes.Shown().back().text.find(LookupTextBlock("GI_Sys_CustDisp_ImportExport_ImportErrorMessageCommon")),
                      std::string::npos);
            EXPECT_EQ(host.rebuild_count, 0);
            EXPECT_EQ(host.trunk_access, -1);
        }
    }
    // The custom-display import alike; a recognised file says that its texts are not kept.
    for (const std::string& text : {std::string("Texts\r\nx\r\n"), std::string()}) {
        WriteFile(Path("in.LGP"), text);
        dialogs.Answer(Path("in.LGP"));
        host.rebuild_count = 0;
        host.trunk_access = -1;
        EXPECT_EQ(ImportCustomDisplay(), 1);
        EXPECT_NE(boxes.Shown().back().text.find(Path("in.LGP")), std::string::npos);
        EXPECT_EQ(host.rebuild_count, 0);
        EXPECT_EQ(host.trunk_access, -1);
    }
    // A recognised title is enough for the import to succeed, here with a byte-order mark and lone
    // carriage returns together.
    WriteFile(Path("in.LGP"), "\xEF\xBB\xBF" + LookupText(CustomDisplaySection[0].key, 0) + "\rnames\r#\r");
    dialogs.Answer(Path("in.LGP"));
    EXPECT_EQ(ImportCustomDisplay(), 0);
    EXPECT_EQ(boxes.Shown().back().text, LookupTextBlock("GI_Mess_CustDisp_NotKept"));
    EXPECT_EQ(boxes.Shown().back().flags, mb::kOk | mb::kIconInformation | mb::kTopmost);
    EXPECT_EQ(host.rebuild_count, 1);
    EXPECT_EQ(host.trunk_access, 0);
}

// ---- Custom display ----

TEST_F(Exchange, CustomDisplayExportHoldsThreeLinesASection) {
    dialogs.Answer(Path("texts.LGP"));
    EXPECT_EQ(ExportCustomDisplay(), 0);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].file_name, "Untitled" + LookupText(kCustomDisplayContentsKey, 0) + ".LGP");
    EXPECT_EQ(dialogs.Shown()[0].kind, FileDialogKind::kSave);
    std::string want;
    for (const ExchangeSection& s : CustomDisplaySection) {
        std::string names = LookupText(s.key, 1);
        // The names of a section end at the first text containing '#'. The loop depends on that
        // entry and has no other limit.
        for (int j = 2; LookupText(s.key, j).find('#') == std::string::npos; ++j) names += "\t" + LookupText(s.key, j);
        want += LookupText(s.key, 0) + "\r\n" + names + "\r\n#\r\n";
    }
    EXPECT_EQ(ReadFile(Path("texts.LGP")), want);
    EXPECT_TRUE(host.last_folder.empty());  // this command leaves the folder as it was

    // Reads the exported file straight back; the comparison at the end shows that the image is
    // left unchanged.
    const std::vector<uint8_t> before = Snapshot();
    dialogs.Answer(Path("texts.LGP"));
    EXPECT_EQ(ImportCustomDisplay(), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);  // only that this model keeps no such texts
    EXPECT_EQ(boxes.Shown()[0].text, LookupTextBlock("GI_Mess_CustDisp_NotKept"));
    EXPECT_EQ(host.rebuild_count, 1);
    EXPECT_EQ(host.trunk_access, 0);
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(Exchange, CustomDisplayShowsOneMessageForSeveralErrors) {
    const std::string title = LookupText(CustomDisplaySection[1].key, 0);
    std::string wide;
    // One column more than the 128 a header may have.
    for (int i = 0; i < 129; ++i) wide += "x\t";
    std::string text = title + "\n" + wide + "\n";
    // With the title and the header before them, these rows take the file two lines over the
    // limit, which is a second error in the same import.
    for (int i = 0; i < kExchangeMaxLines; ++i) text += "row\n";
    WriteFile(Path("bad.LGP"), text);
    dialogs.Answer(Path("bad.LGP"));
    EXPECT_EQ(ImportCustomDisplay(), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Both errors share one text, followed by a blank line and the note that the texts are not
    // kept.
    EXPECT_EQ(boxes.Shown()[0].text, LookupTextBlock("GI_Sys_CustDisp_ImportExport_ImportErrorMessageCommon") +
                                         "\n\n" + LookupTextBlock("GI_Mess_CustDisp_NotKept"));
    EXPECT_EQ(boxes.Shown()[0].caption, LookupText("GI_Sys_AppTitle", 0));
    // A warning icon here; the same note without errors comes with the information icon.
    EXPECT_EQ(boxes.Shown()[0].flags, mb::kOk | mb::kIconWarning | mb::kTopmost);
    // The tree is rebuilt in spite of the errors, because the section was recognised.
    EXPECT_EQ(host.rebuild_count, 1);
}

}  // namespace
