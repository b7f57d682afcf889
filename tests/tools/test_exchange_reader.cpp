// The exchange files' line reader (a recording hook shows what it hands on) and the sectioned
// writer.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "tests/tools/toolsfixture.h"
#include "tools/calllistexchange.h"
#include "tools/exchangefile.h"

namespace {

class RecordingHooks : public ExchangeRowHooks {
public:
    void BeginLine() override { ++lines; }
    int FirstRow() override { return first_row; }
    bool ReadField(int type, const std::string& text, int row, ExchangeFlags&) override {
        fields.push_back(std::to_string(row) + ":" + std::to_string(type) + "=" + text);
        return false;
    }
    void CommitRow(const ExchangeColumnTypes& types, int row) override {
        commits.push_back(std::to_string(row) + ":" + std::to_string(types[0]) + "," + std::to_string(types[1]));
    }

    int first_row = 7;
    int lines = 0;
    std::vector<std::string> fields;
    std::vector<std::string> commits;
};

class ExchangeReader : public ToolsTest {
protected:
    // The call-list section's title and column names as shipped.
    static std::string Title() { return LookupText(kCallListSectionKey, 0); }
    static std::string Col(int j) { return LookupText(kCallListSectionKey, j); }

    ExchangeReadOutcome Read(const std::string& text, std::span<const ExchangeSection> table = CallListSection) {
        WriteFile(Path("in.tsv"), text);
        return ReadExchangeFile(Path("in.tsv"), kCallListContentsKey, table, hooks);
    }

    RecordingHooks hooks;
};

TEST_F(ExchangeReader, RowsOfASectionGoToTheirColumnTypes) {
    const ExchangeReadOutcome out =
        Read(Title() + "\r\n" + Col(1) + "\t" + Col(2) + "\r\nA\t1\nB\t2\r\n#\r\n");
    EXPECT_TRUE(out.opened);
    EXPECT_TRUE(out.flags.none());
    EXPECT_EQ(hooks.fields, (std::vector<std::string>{"7:2=A", "7:3=1", "8:2=B", "8:3=2"}));
    EXPECT_EQ(hooks.commits, (std::vector<std::string>{"7:2,3", "8:2,3"}));
    EXPECT_EQ(hooks.lines, 5);
}

TEST_F(ExchangeReader, LinesOfTheFileByTable) {
    const std::string head = Title() + "\n" + Col(1) + "\t" + Col(2) + "\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> commits;
    };
    const Case cases[] = {
        // A title in the middle of the rows: the next line is a new column-name row, and
        // positions it does not name keep their types (no section end came between).
        {"title mid-rows", head + "A\t1\n" + Title() + "\n" + Col(2) + "\tUnknown\nB\t2\n", {"7:2,3", "7:3,3"}},
        // An empty line ends the section: the next lines are no rows.
        {"empty line", head + "A\t1\n\nB\t2\n", {"7:2,3"}},
        // A line of blanks is a row.
        {"line of blanks", head + "A\t1\n   \nB\t2\n", {"7:2,3", "8:2,3", "9:2,3"}},
        // After a section end the types are cleared: a title without a column row that names
        // anything gives rows of type 0.
        {"types cleared at the end", head + "A\t1\n#\n" + Title() + "\nUnknown\nB\t2\n", {"7:2,3", "7:0,0"}},
        // Lines before any title are read for nothing.
        {"before a title", "A\t1\n" + head + "B\t2\n", {"7:2,3"}},
    };
    for (const Case& c : cases) {
        hooks = RecordingHooks{};
        Read(c.text);
        EXPECT_EQ(hooks.commits, c.commits) << c.name;
    }
}

// A section outside the reader's table: its column row recognises nothing.
TEST_F(ExchangeReader, SectionOutsideTheTableRecognisesNoColumn) {
    Read(Title() + "\n" + Col(1) + "\t" + Col(2) + "\nA\t1\n", {});
    EXPECT_EQ(hooks.fields, (std::vector<std::string>{"7:0=A", "7:0=1"}));
}

TEST_F(ExchangeReader, MoreThan128ColumnsInAHeaderIsAnErrorInARowIsNot) {
    std::string wide;
    for (int i = 0; i < 129; ++i) wide += (i ? "\t" : "") + Col(1);
    EXPECT_TRUE(Read(Title() + "\n" + wide + "\n").flags.test(kFlagTooManyColumns));

    const ExchangeReadOutcome row = Read(Title() + "\n" + Col(1) + "\n" + wide + "\n");
    EXPECT_FALSE(row.flags.test(kFlagTooManyColumns));
    EXPECT_TRUE(row.flags.test(kFlagLongRow));
}

TEST_F(ExchangeReader, TenThousandLinesAreReadOneMoreIsAnError) {
    std::string lines;
    for (int i = 0; i < kExchangeMaxLines; ++i) lines += "x\n";
    ExchangeReadOutcome out = Read(lines);
    EXPECT_FALSE(out.flags.test(kFlagTooManyLines));
    EXPECT_EQ(hooks.lines, kExchangeMaxLines);
    hooks = RecordingHooks{};
    out = Read(lines + "x\n");
    EXPECT_TRUE(out.flags.test(kFlagTooManyLines));
    EXPECT_EQ(hooks.lines, kExchangeMaxLines);
}

TEST_F(ExchangeReader, AVeryLongLineContinuesAsFurtherLines) {
    const std::string head = Title() + "\n" + Col(1) + "\n";
    Read(head + std::string(kExchangeLineBuffer + 10, 'a') + "\n");
    ASSERT_EQ(hooks.commits.size(), 2u);
    EXPECT_EQ(hooks.fields[0].size(), std::string("7:2=").size() + kExchangeLineBuffer - 1);
}

TEST_F(ExchangeReader, AFileThatCannotBeOpenedReadsNothing) {
    const ExchangeReadOutcome out =
        ReadExchangeFile(Path("missing.tsv"), kCallListContentsKey, CallListSection, hooks);
    EXPECT_FALSE(out.opened);
    EXPECT_EQ(hooks.lines, 0);
}

TEST_F(ExchangeReader, SectionHeadAndEnd) {
    std::string file;
    WriteSectionHead(file, kCallListSectionKey, "\t");
    WriteSectionEnd(file);
    std::string names = Col(1);
    for (int j = 2; j <= kCallListColumnCount; ++j) names += "\t" + Col(j);
    EXPECT_EQ(file, Title() + "\r\n" + names + "\r\n#\r\n");
}

TEST_F(ExchangeReader, ProposedNames) {
    EXPECT_EQ(ProposedExchangeName("", "_CallList", ".tsv"), "Untitled_CallList.tsv");
    EXPECT_EQ(ProposedExchangeName("/home/u/radio.kpd", "_X", ".LGP"), "radio_X.LGP");
    // The extension is set on the joined name: its last '.' starts the part replaced.
    EXPECT_EQ(ProposedExchangeName("/home/u/radio.v2.kpd", "_X", ".LGP"), "radio.LGP");
    EXPECT_EQ(ProposedExchangeName("/home/u/radio", "_a.b", ".tsv"), "radio_a.tsv");
}

}  // namespace
