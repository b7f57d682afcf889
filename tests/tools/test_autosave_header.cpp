// The auto-save header reader and the fixed-buffer line reader under it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/tools/toolsfixture.h"
#include "tools/autosavelist.h"
#include "tools/linereader.h"

namespace {

using AutoSaveHeader = ToolsTest;

// Checks the header reading from the bottom up: raw bytes become lines, lines become the fields of
// a list entry, and a serial number leads to the radio name in its file. The tests write small
// files into the fixture's folder and compare what is read back. The 768-byte line buffer shows
// through in the upper layer too, since it decides where a long header line is split.
TEST_F(AutoSaveHeader, LineReaderReadsAsTextModeThroughItsBuffer) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string long_line(800, 'x');
    // A piece holds at most 767 characters, so 800 x's come back as 767 and then 33 with the line
    // end. CR LF counts as one character: 766 y's and their line end make exactly 767 and stay in
    // one piece.
    const Case cases[] = {
        {"crlf", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
        {"lf", "ab\ncd", {"ab\n", "cd"}},
        {"lone cr is text", "a\rb\n\r", {"a\rb\n", "\r"}},
        {"long line in chunks", long_line + "\n", {std::string(767, 'x'), std::string(33, 'x') + "\n"}},
        {"cr lf across the buffer's end", std::string(766, 'y') + "\r\nz", {std::string(766, 'y') + "\n", "z"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("lines"), c.bytes);
        FixedLineReader reader(768);
        ASSERT_TRUE(reader.Open(Path("lines")));
        std::vector<std::string> got;
        std::string line;
        while (reader.ReadLine(line)) got.push_back(line);
        EXPECT_EQ(got, c.lines);
        // ReadLine's false ends the loop above; this check tells a normal end of file from a read
        // error.
        EXPECT_FALSE(reader.HadError());
    }
}

TEST_F(AutoSaveHeader, LineReaderRefusesWhatIsNotAPlainFile) {
    // Asserted because without the FIFO the first Open below would be refused merely for a missing
    // file.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    ::mkdir(Path("folder").c_str(), 0700);
    // One reader takes all three tries, so a refused Open must leave it fit for the next.
    FixedLineReader reader(768);
    EXPECT_FALSE(reader.Open(Path("fifo")));  // returns at once: no writer is waited for
    EXPECT_FALSE(reader.Open(Path("folder")));
    EXPECT_FALSE(reader.Open(Path("missing")));
}

TEST_F(AutoSaveHeader, ValidityAndValuesByTable) {
    // With "#Comment=" this makes 804 characters: the first piece takes 767, and the remaining 37
    // start with 'c' instead of '#'. That piece counts as the data line, so the file is valid but
    // its ESN is never reached.
    const std::string long_value(795, 'c');
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::string esn, radio, unit34;
        uint8_t has_esn, has_unit3;
    };
    // A valid file needs the exact first line with its line end, and later a line that is not a
    // header line, even an empty one. A wrong first line leaves the fields empty, while a missing
    // data line gives 0 with the ESN already filled in. The dash in unit34 comes with UnitID3,
    // hence "12-" but plain "34".
    const Case cases[] = {
        {"crlf", "40030000\r\n#ESN=123\r\n#RadioName=Car 7 \r\n0000\r\n", 1, "123", "Car 7 ", "", 1, 0},
        {"lf", "40030000\n#ESN=123\n0000\n", 1, "123", "", "", 1, 0},
        {"an empty line ends the header", "40030000\n#ESN=1\n\n", 1, "1", "", "", 1, 0},
        {"sub code 1", "40030001\n#ESN=1\n0000\n", 0, "", "", "", 0, 0},
        {"seven digits", "4003000\n#ESN=1\n0000\n", 0, "", "", "", 0, 0},
        {"a letter", "4003000A\n#ESN=1\n0000\n", 0, "", "", "", 0, 0},
        {"nine characters", "400300000\n#ESN=1\n0000\n", 0, "", "", "", 0, 0},
        {"another model", "40040000\n#ESN=1\n0000\n", 0, "", "", "", 0, 0},
        {"first line without line end", "40030000", 0, "", "", "", 0, 0},
        {"no data line", "40030000\n#ESN=1\n#CpuRev=1.0\n", 0, "1", "", "", 1, 0},
        // The reader's 768-byte buffer: the rest of a long line reads as a line of its own,
        // which is not a header line and so ends the header.
        {"800-byte header line", "40030000\n#Comment=" + long_value + "\n#ESN=9\n0000\n", 1, "", "", "", 0, 0},
        {"ESN= inside a comment", "40030000\n#ESN=5\n#Comment=old ESN=7 RadioName=x\n0000\n", 1, "5", "", "", 1,
         0},
        {"a later line replaces", "40030000\n#ESN=5\n#ESN=6\n0000\n", 1, "6", "", "", 1, 0},
        {"UnitID3 alone", "40030000\n#UnitID3=12\n0000\n", 1, "", "", "12-", 0, 1},
        {"UnitID4 alone", "40030000\n#UnitID4=34\n0000\n", 1, "", "", "34", 0, 0},
        {"UnitID3 and UnitID4", "40030000\r\n#UnitID3=12\r\n#UnitID4=34\r\n0000\r\n", 1, "", "", "12-34", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("a.kpx"), c.bytes);
        stAutoSaveList_Data entry;
        // A leftover name shows that the reader clears it in valid and invalid cases alike; a
        // caller has to set FileName after the call.
        entry.FileName = "stale";
        EXPECT_EQ(ReadAutoSaveHeader(Path("a.kpx"), entry), c.result);
        EXPECT_EQ(entry.FileName, "");
        EXPECT_EQ(entry.ESN, c.esn);
        EXPECT_EQ(entry.HasESN, c.has_esn);
        EXPECT_EQ(entry.RadioName, c.radio);
        EXPECT_EQ(entry.UnitID34, c.unit34);
        EXPECT_EQ(entry.HasUnitID3, c.has_unit3);
    }
}

TEST_F(AutoSaveHeader, EveryColumnAndTheRawUnitIds) {
    WriteFile(Path("b.kpx"),
              "40030000\r\n#TimeStamp=2024/05/06 07:08:09\r\n#Build=1.2.3\r\n#RadioName=Base\r\n#CpuRev=1.10\r\n"
              "#UnitID1=100\r\n#UnitID2=(M)\r\n#UnitID3=7\r\n#UnitID4=8\r\n#ESN=1234567890123\r\n0000\r\n");
    stAutoSaveList_Data e;
    ASSERT_EQ(ReadAutoSaveHeader(Path("b.kpx"), e), 1);
    EXPECT_EQ(e.TimeStamp, "2024/05/06 07:08:09");
    EXPECT_EQ(e.Build, "1.2.3");
    EXPECT_EQ(e.RadioName, "Base");
    EXPECT_EQ(e.CpuRev, "1.10");
    EXPECT_EQ(e.UnitID1, "100");
    EXPECT_EQ(e.UnitID2, "(M)");
    EXPECT_EQ(e.UnitID34, "7-8");
    EXPECT_EQ(e.UnitID3Raw, "7\n");  // the line end kept (CR LF read as LF)
    EXPECT_EQ(e.UnitID4Raw, "8\n");
    EXPECT_EQ(e.ESN, "1234567890123");
    // With flags of 0 or 1, the sum reaches 8 only if all eight are set. UnitID4 has no flag in
    // this sum.
    EXPECT_EQ(e.HasTimeStamp + e.HasBuild + e.HasRadioName + e.HasCpuRev + e.HasUnitID1 + e.HasUnitID2 +
                  e.HasUnitID3 + e.HasESN,
              8);
}

TEST_F(AutoSaveHeader, RadioNameOfASerialNumber) {
    ::mkdir(Path("auto").c_str(), 0700);
    env->AutoSaveFolder = Path("auto") + "/";
    // The blanks and the tab around the name are trimmed here, whereas ReadAutoSaveHeader keeps
    // them, as "Car 7 " shows above.
    WriteFile(Path("auto/111.kpx"), "40030000\r\n#RadioName=  Truck 4 \t\r\n0000\r\n");
    WriteFile(Path("auto/222.kpx"), "40030000\r\n#ESN=222\r\n0000\r\n");
    WriteFile(Path("auto/333.kpx"), "40030001\r\n#RadioName=x\r\n0000\r\n");
    // This valid file lies just where "../secret" would lead from the auto folder, so the empty
    // answer below comes from refusing the name, not from a missing file.
    WriteFile(Path("secret.kpx"), "40030000\r\n#RadioName=outside\r\n0000\r\n");
    EXPECT_EQ(ReadAutoSaveRadioName("111"), "Truck 4");
    EXPECT_EQ(ReadAutoSaveRadioName("222"), "");  // no radio name
    EXPECT_EQ(ReadAutoSaveRadioName("333"), "");  // not valid
    EXPECT_EQ(ReadAutoSaveRadioName("444"), "");  // missing
    EXPECT_EQ(ReadAutoSaveRadioName("../secret"), "");  // not a plain file name
    EXPECT_EQ(ReadAutoSaveRadioName(""), "");
    // 111.kpx still exists and was read above, so only the cleared folder setting can make the
    // last answer empty.
    env->AutoSaveFolder.clear();
    EXPECT_EQ(ReadAutoSaveRadioName("111"), "");
}

}  // namespace
