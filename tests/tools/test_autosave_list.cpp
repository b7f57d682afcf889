// The auto-save list: scanning the folder, the watch that decides when to scan again, the
// sort by each column, the getters and the rewrite of a file's radio name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "platform/messagebox.h"
#include "tests/support/testutil.h"
#include "tests/tools/toolsfixture.h"
#include "tools/autosavecells.h"
#include "tools/autosavelist.h"

namespace {

std::string Header(const std::string& lines) {
    return "40030000\r\n" + lines + "0000\r\n";
}

class AutoSaveList : public ToolsTest {
protected:
    void SetUp() override {
        folder = Path("auto") + "/";
        ::mkdir(folder.c_str(), 0700);
        env->AutoSaveFolder = folder;
        list = std::make_unique<datAutoSaveList>();
    }

    void Put(const std::string& name, const std::string& header_lines) { WriteFile(folder + name, Header(header_lines)); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const stAutoSaveList_Data& e : list->Entries()) names.push_back(e.FileName);
        return names;
    }

    std::string folder;
    std::unique_ptr<datAutoSaveList> list;
};

TEST_F(AutoSaveList, ScanKeepsValidPlainKpxFilesInNameOrderUpToTheCap) {
    // 10001 valid files, invalid ones between them; a FIFO and a folder named like entries.
    for (int i = 0; i < 10001; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05d.kpx", i);
        Put(name, "#ESN=" + std::to_string(i) + "\r\n");
        if (i % 1000 == 0) WriteFile(folder + std::string(name, 5) + "a.kpx", "garbage\r\n");
    }
    ASSERT_EQ(::mkfifo((folder + "00000x.kpx").c_str(), 0600), 0);
    ::mkdir((folder + "00000y.KPX").c_str(), 0700);
    Put("00000z.KpX", "");  // the extension in any case
    Put("00000z.kpd", "");  // another extension
    list->SortKey = 99;      // keep the listing order
    list->Load();
    ASSERT_EQ(list->GetCount(), 10000);
    EXPECT_EQ(list->Entries()[0].FileName, "00000.kpx");
    EXPECT_EQ(list->Entries()[1].FileName, "00000z.KpX");
    EXPECT_EQ(list->Entries()[2].FileName, "00001.kpx");
    EXPECT_EQ(list->Entries()[9999].FileName, "09998.kpx");
}

TEST_F(AutoSaveList, MissingFolderListsNothingWithAnInvalidWatch) {
    list->SetFolder(Path("nowhere"));
    EXPECT_EQ(env->AutoSaveFolder, Path("nowhere") + "/");
    list->Load();
    EXPECT_TRUE(list->IsLoaded());
    EXPECT_EQ(list->GetCount(), 0);
    // The folder appears later: without a request nothing scans again.
    ::mkdir(Path("nowhere").c_str(), 0700);
    WriteFile(Path("nowhere/1.kpx"), Header(""));
    list->Load();
    EXPECT_EQ(list->GetCount(), 0);
    list->ReloadRequested = 1;
    list->Load();
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->ReloadRequested, 0);
}

TEST_F(AutoSaveList, TheWatchDecidesWhenToScanAgain) {
    Put("1.kpx", "#ESN=1\r\n");
    Put("2.kpx", "#ESN=2\r\n");
    Put("3.kpx", "#ESN=3\r\n");
    list->Load();
    ASSERT_EQ(list->GetCount(), 3);

    // Deleted through the list window: the entry goes and the look at the watch takes in
    // every change so far (here also a file made meanwhile), so the next load does not scan.
    Put("made-meanwhile.kpx", "");
    ASSERT_EQ(::unlink(list->GetEntryPath(0).c_str()), 0);
    list->RemoveEntry(0);
    EXPECT_EQ(list->GetCount(), 2);
    list->Load();
    EXPECT_EQ(list->GetCount(), 2);  // a scan would list three

    // A file made by another program: the next load scans.
    Put("4.kpx", "#ESN=4\r\n");
    list->Load();
    EXPECT_EQ(list->GetCount(), 4);

    // Without a change the entries stay as they are, even when the sort was changed.
    list->Ascending = 1;
    list->Load();
    EXPECT_EQ(list->Ascending, 1);
}

TEST_F(AutoSaveList, RemoveEntryActsOnlyWhenTheWatchSawTheDeletion) {
    Put("1.kpx", "");
    Put("2.kpx", "");
    list->Load();
    list->RemoveEntry(0);  // nothing was deleted
    EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(AutoSaveList, SetFolderResetsTheSortAndUnloads) {
    Put("1.kpx", "");
    list->SortKey = 2;
    list->Ascending = 1;
    list->Load();
    ASSERT_TRUE(list->IsLoaded());
    ::mkdir(Path("other").c_str(), 0700);
    list->SetFolder(Path("other") + "/");
    EXPECT_EQ(list->SortKey, 5);
    EXPECT_EQ(list->Ascending, 0);
    EXPECT_FALSE(list->IsLoaded());
    EXPECT_EQ(list->GetEntryPath(0), "");
    list->Load();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(AutoSaveList, SortByEachColumn) {
    struct Case {
        int32_t key;
        uint8_t ascending;
        std::vector<std::string> headers;  // in listing order a.kpx, b.kpx, ...
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, 1, {"#RadioName=b\r\n", "#RadioName=B\r\n", "#RadioName=\xC3\xA9\r\n", "#RadioName=ba\r\n"}, {"b", "a", "d", "c"}},
        {1, 1, {"#CpuRev=9.0\r\n", "#CpuRev=10.1\r\n"}, {"b", "a"}},
        {2, 1, {"#UnitID1=10\r\n", "#UnitID1=9\r\n", "#UnitID1=09\r\n"}, {"b", "c", "a"}},
        {3, 0, {"#UnitID2=10\r\n", "#UnitID2=9\r\n"}, {"a", "b"}},
        // Absent UnitID3 before an empty one; equal UnitID3 decided by UnitID4.
        {4, 1, {"#UnitID3=\r\n", "", "#UnitID3=5\r\n#UnitID4=2\r\n", "#UnitID3=5\r\n#UnitID4=10\r\n", "#UnitID3=5\r\n#UnitID4=1\r\n"},
         {"b", "a", "e", "c", "d"}},
        // Newest first by default; an empty or unreadable stamp is the oldest.
        {5, 0, {"#TimeStamp=2024/01/02 03:04:05\r\n", "#TimeStamp=2024/11/02 03:04:05\r\n", "#TimeStamp=junk\r\n",
                "#TimeStamp=2023/12/31 23:59:59\r\n"}, {"b", "a", "d", "c"}},
        {6, 1, {"#Build=10.0\r\n", "#Build=9.9\r\n"}, {"b", "a"}},
        {7, 0, {"#ESN=1000000000002\r\n", "#ESN=1000000000010\r\n", "#ESN=1000000000001\r\n"}, {"b", "a", "c"}},
        {42, 1, {"#ESN=2\r\n", "#ESN=1\r\n"}, {"a", "b"}},  // another key leaves the order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
        for (size_t i = 0; i < c.headers.size(); ++i) Put(std::string(1, char('a' + i)) + ".kpx", c.headers[i]);
        list = std::make_unique<datAutoSaveList>();
        list->SortKey = c.key;
        list->Ascending = c.ascending;
        list->Load();
        std::vector<std::string> order;
        for (const std::string& name : Names()) order.push_back(name.substr(0, 1));
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(AutoSaveList, EqualEntriesEndWhereTheExchangesLeaveThem) {
    // B1 and B2 equal, A earlier; listed B1, B2, A and sorted ascending: A, B2, B1.
    Put("1.kpx", "#TimeStamp=2024/05/05 10:00:00\r\n#ESN=B1\r\n");
    Put("2.kpx", "#TimeStamp=2024/05/05 10:00:00\r\n#ESN=B2\r\n");
    Put("3.kpx", "#TimeStamp=2024/05/04 10:00:00\r\n#ESN=A\r\n");
    list->Ascending = 1;
    list->Load();
    EXPECT_EQ(Names(), (std::vector<std::string>{"3.kpx", "2.kpx", "1.kpx"}));
    list->Ascending = 0;
    list->Sort();
    EXPECT_EQ(Names(), (std::vector<std::string>{"2.kpx", "1.kpx", "3.kpx"}));
}

TEST_F(AutoSaveList, GettersCutCopyAndRefuse) {
    Put("1.kpx", "#RadioName=Alpha Bravo Charlie Delta Echo\r\n#UnitID4=77\r\n#CpuRev=1.2\r\n");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(list->GetRadioName(0, buffer, 8), 0);  // not loaded
    list->Load();
    EXPECT_EQ(list->GetRadioName(0, buffer, 8), 1);
    EXPECT_STREQ(buffer, "Alpha B");
    EXPECT_EQ(list->GetCpuRev(0, buffer, 5), 1);
    EXPECT_STREQ(buffer, "1.2");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(list->GetUnitId34(0, buffer, 8), 0);  // UnitID4 without UnitID3
    EXPECT_EQ(list->GetEsn(0, buffer, 8), 0);       // absent
    EXPECT_EQ(list->GetRadioName(1, buffer, 8), 0);
    EXPECT_EQ(list->GetRadioName(-1, buffer, 8), 0);
    EXPECT_EQ(list->GetRadioName(0, nullptr, 8), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(list->Entries()[0].UnitID34, "77");
    EXPECT_EQ(list->GetEntryPath(0), folder + "1.kpx");
}

TEST_F(AutoSaveList, SetRadioNameCases) {
    struct Case {
        const char* name;
        std::string header;  // lines between the first line and the data line
        const char* text;
        int result;
        std::string expected;  // the file afterwards
    };
    const Case cases[] = {
        {"replaced", "#ESN=1\r\n#RadioName=Old\r\n", "New", 1, Header("#ESN=1\r\n#RadioName=New\r\n")},
        {"same name", "#RadioName=Old\r\n", "Old", 0, Header("#RadioName=Old\r\n")},
        {"trailing blanks dropped", "#RadioName=Old  \r\n", "Old", 1, Header("#RadioName=Old\r\n")},
        {"blanks only", "#RadioName=Old\r\n", "   ", 0, Header("#RadioName=Old\r\n")},
        {"empty", "#RadioName=Old\r\n", "", 0, Header("#RadioName=Old\r\n")},
        {"inserted before the data", "#ESN=1\r\n#CpuRev=1.0\r\n", "Van", 1,
         Header("#ESN=1\r\n#CpuRev=1.0\r\n#RadioName=Van\r\n")},
        {"two lines both replaced", "#RadioName=A\r\n#ESN=1\r\n#RadioName=B\r\n", "C", 1,
         Header("#RadioName=C\r\n#ESN=1\r\n#RadioName=C\r\n")},
        {"a comment holding the key stays", "#Comment=RadioName=x\r\n#RadioName=A\r\n", "C", 1,
         Header("#Comment=RadioName=x\r\n#RadioName=C\r\n")},
        {"a line break stays one line", "#RadioName=A\r\n", "X\r\n#ESN=9\nY", 1,
         Header("#RadioName=X  #ESN=9 Y\r\n")},
        {"cut to the size", "#RadioName=A\r\n", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1,
         Header("#RadioName=ABCDEFGHIJKLMNOPQRSTUVWX\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("1.kpx", c.header);
        list = std::make_unique<datAutoSaveList>();
        list->Load();
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->SetRadioName(0, c.text, 24), c.result);
        EXPECT_EQ(ReadFile(folder + "1.kpx"), c.expected);
        EXPECT_EQ(list->Entries()[0].FileName, "1.kpx");
    }
    EXPECT_EQ(list->SetRadioName(0, nullptr, 24), 0);
    EXPECT_EQ(list->SetRadioName(1, "x", 24), 0);
}

// The header reader reads 768-byte pieces and stops at the rest of a longer header line: a name
// that would stand after such a line is refused with a message and the file stays; a name before
// it, or after a line that just fits, is stored and read back.
TEST_F(AutoSaveList, ANameTheHeaderReaderCannotReachIsRefused) {
    ScriptedMessageBoxes boxes;
    const std::string comment = "#Comment=" + std::string(900, 'c') + "\r\n";
    const std::string fits = "#Comment=" + std::string(757, 'c') + "\r\n";  // 766 characters and LF
    struct Case {
        const char* name;
        std::string header;
        int result;
        std::string expected;  // the name read back
    };
    const Case cases[] = {
        {"inserted after a long line", "#ESN=1\r\n" + comment, 0, ""},
        {"replaced after a long line", comment + "#RadioName=Old\r\n", 0, ""},
        {"replaced before a long line", "#RadioName=Old\r\n" + comment, 1, "New"},
        {"after a line that just fits", fits, 1, "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("1.kpx", c.header);
        const std::string before = ReadFile(folder + "1.kpx");
        list = std::make_unique<datAutoSaveList>();
        list->Load();
        ASSERT_EQ(list->GetCount(), 1);
        const size_t shown = boxes.Shown().size();
        EXPECT_EQ(list->SetRadioName(0, "New", 24), c.result);
        EXPECT_EQ(list->Entries()[0].RadioName, c.expected);
        stAutoSaveList_Data entry;
        ReadAutoSaveHeader(folder + "1.kpx", entry);
        EXPECT_EQ(entry.RadioName, c.expected);
        if (c.result == 0) {
            EXPECT_EQ(ReadFile(folder + "1.kpx"), before);
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_NE(boxes.Shown().back().text.find("'1.kpx'"), std::string::npos);
        } else {
            EXPECT_EQ(boxes.Shown().size(), shown);
        }
    }
}

TEST_F(AutoSaveList, RenamedCloneFileStillLoadsWithTheSameImage) {
    cmcEeprom image;
    image.SetSize(places::kDocumentSize);
    std::mt19937 rng(3);
    for (int i = 0; i < image.Size(); ++i) image.Bytes()[i] = static_cast<uint8_t>(rng());
    auto configure = [](cmcKpdFile& file, cmcEeprom& bound) {
        file.SetImage(&bound);
        file.SetModelCode(kModelCode);
        file.SetSubCode(0);
        file.SetMapRev(3);
        file.SetAdrBit(32);
        file.SetMapRevCheck([](int map_rev) { return map_rev < 4; });
        KpdWriterInfo info;
        info.esn = "1234567890123";
        info.radioName = "Old name";
        file.SetWriterInfo(info);
    };
    const CloneAddressRanges ranges = {{0, 65407}, {1, 0}};
    const std::string path = folder + "1234567890123.kpx";
    {
        cmcKpdFile file;
        configure(file, image);
        ASSERT_EQ(file.Write(path, ranges), kKpdOk);
    }
    ::chmod(path.c_str(), 0640);
    const std::string before = ReadFile(path);
    list->Load();
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->SetRadioName(0, "Fire truck 12", 24), 1);
    const std::string after = ReadFile(path);

    // Only the radio-name line differs.
    const size_t at = before.find("#RadioName=Old name\r\n");
    ASSERT_NE(at, std::string::npos);
    std::string expected = before;
    expected.replace(at, std::strlen("#RadioName=Old name\r\n"), "#RadioName=Fire truck 12\r\n");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(Mode(path), 0640u);
    EXPECT_EQ(list->Entries()[0].RadioName, "Fire truck 12");

    cmcEeprom loaded;
    loaded.SetSize(places::kDocumentSize);
    cmcKpdFile reader;
    configure(reader, loaded);
    ASSERT_EQ(reader.Read(path, &ranges), kKpdOk);
    EXPECT_TRUE(std::equal(loaded.Bytes(), loaded.Bytes() + 65408, image.Bytes()));
}

TEST_F(AutoSaveList, ReadOnlyFolderLeavesTheFileAndNoStrayFile) {
    Put("1.kpx", "#RadioName=Old\r\n");
    list->Load();
    ASSERT_EQ(::chmod(Base().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod((folder + "1.kpx").c_str(), 0644), 0);
    // Root writes into read-only folders: the rename runs as an ordinary user.
    const int result = RunAsOrdinaryUser([&] { return list->SetRadioName(0, "New", 24); });
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(result, 1);  // carried out, whatever its outcome
    EXPECT_EQ(ReadFile(folder + "1.kpx"), Header("#RadioName=Old\r\n"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(AutoSaveList, GlobalListIsPutInPlaceAndLetGo) {
    auto other = std::make_unique<datAutoSaveList>();
    datAutoSaveList* previous = SetTheAutoSaveList(other.get());
    EXPECT_EQ(TheAutoSaveList(), other.get());
    other.reset();
    EXPECT_EQ(TheAutoSaveList(), nullptr);
    SetTheAutoSaveList(previous);
}

}  // namespace

namespace {

// The list as the auto-save list cells see it: the global list, or nothing without one.
TEST_F(AutoSaveList, CellsReachTheGlobalList) {
    CellAutoSaveList& cells = AutoSaveListForCells();
    char buffer[24] = "untouched";
    EXPECT_FALSE(cells.GetEsn(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "untouched");
    cells.Sort();  // nothing to sort, no crash

    Put("100.kpx", "#ESN=100\r\n#RadioName=OLD\r\n#TimeStamp=2026/01/01 10:00:00\r\n");
    Put("200.kpx", "#ESN=200\r\n#TimeStamp=2026/01/02 10:00:00\r\n");
    list->Load();
    datAutoSaveList* previous = SetTheAutoSaveList(list.get());
    EXPECT_EQ(cells.SortColumn(), datAutoSaveList::kSortTimeStamp);
    EXPECT_EQ(cells.SortOrder(), 0);
    ASSERT_TRUE(cells.GetEsn(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "200");  // newest first
    cells.SetSortColumn(datAutoSaveList::kSortEsn);
    cells.SetSortOrder(7);  // any order other than 0 is ascending
    EXPECT_EQ(list->Ascending, 1);
    cells.Sort();
    ASSERT_TRUE(cells.GetEsn(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "100");
    cells.SetRadioName(0, "NEW", 24);
    ASSERT_TRUE(cells.GetRadioName(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "NEW");
    EXPECT_FALSE(cells.GetRadioName(5, buffer, sizeof buffer));
    SetTheAutoSaveList(previous);
}

}  // namespace
