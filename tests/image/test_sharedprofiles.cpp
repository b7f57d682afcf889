// The analog profile lists that share image records, through the row commands and the
// controller's list events, under the model option words. The signalling profile shares its
// record J with the common profile always, record K with the 2-tone profile and record I with
// the 5-tone profile while the model has those options. No row command on one list changes or
// shifts a profile that a list sharing its records still counts: insert, delete and move are
// refused with a message, clear asks first and names the other list's profiles, and an append
// keeps the other list's fields (only putting the entry in use). Deleting the last row shifts
// nothing: it is allowed and keeps the records the other list counts.
#include "tests/image/test_listops_fixture.h"

namespace {

// Bits of the model option word.
constexpr uint32_t k2Tone = 1u << 6;
constexpr uint32_t k5Tone = 1u << 7;
constexpr uint32_t k2T5T = 1u << 10;

// The option words of the initial-image test as the program runs them: a word with both the
// 2-tone and the 5-tone option keeps the 2-tone one, so "all on" (0x7FF) runs as 0x77F. The
// signalling profile reads the 2-tone record under 0x460 and 0x77F and the 5-tone record under
// 0x4A0; under the others it shares only record J with the common profile.
constexpr uint32_t kWords[] = {0x040, 0x77F, 0x043, 0x045, 0x049, 0x050, 0x460, 0x4A0, 0x160, 0x260};

constexpr ChKind kAnalogKinds[] = {kKindAnaProfSignaling, kKindAnaProfCommon, kKindAnaProf2Tone,
                                   kKindAnaProf5Tone, kKindAnaProfMsk};

// The records of the analog profile entries: entry i at first + size x i.
struct Area {
    int first;
    int size;
    bool operator==(const Area&) const = default;
};
constexpr Area kJ{153420, 5};
constexpr Area kK{153580, 5};
constexpr Area kI{153740, 11};
constexpr Area kM{154092, 9};
constexpr Area kAreas[] = {kJ, kK, kI, kM};

// The records a kind reads and writes under an option word, as the record layout gives them.
std::vector<Area> AreasOf(ChKind kind, uint32_t word) {
    switch (kind) {
        case kKindAnaProfSignaling: {
            std::vector<Area> areas{kJ};
            if ((word & k2T5T) && (word & k2Tone)) areas.push_back(kK);
            if ((word & k2T5T) && (word & k5Tone)) areas.push_back(kI);
            return areas;
        }
        case kKindAnaProfCommon:
            return {kJ};
        case kKindAnaProf2Tone:
            return {kK};
        case kKindAnaProf5Tone:
            return {kI};
        default:
            return {kM};
    }
}

bool Shares(ChKind a, ChKind b, uint32_t word) {
    for (const Area x : AreasOf(a, word))
        for (const Area y : AreasOf(b, word))
            if (x == y) return true;
    return false;
}

enum class Command { Append, AppendTwo, Insert, Delete, DeleteLast, DeleteLastTwo, MoveUp, MoveDown, ClearOk,
                     ClearCancel };

struct CommandCase {
    Command command;
    const char* name;
    int row_command;
    int answer;       // to the question the command asks (0: none)
    int first, last;  // the selected rows (the list holds 3 entries)
    int lowest;       // the lowest entry the command writes
};
constexpr CommandCase kCommands[] = {
    {Command::Append, "append", kRowInsert, 0, 3, 3, 3},
    {Command::AppendTwo, "append two rows", kRowInsert, 0, 3, 4, 3},
    {Command::Insert, "insert", kRowInsert, 0, 1, 1, 1},
    {Command::Delete, "delete", kRowDelete, kIdOk, 1, 1, 1},
    {Command::DeleteLast, "delete the last row", kRowDelete, kIdOk, 2, 2, 2},
    {Command::DeleteLastTwo, "delete the last two rows", kRowDelete, kIdOk, 1, 2, 1},
    {Command::MoveUp, "move up", kRowMoveUp, 0, 2, 2, 1},
    {Command::MoveDown, "move down", kRowMoveDown, 0, 1, 1, 1},
    {Command::ClearOk, "clear (OK)", kRowClear, kIdOk, 1, 1, 1},
    {Command::ClearCancel, "clear (Cancel)", kRowClear, kIdCancel, 1, 1, 1},
};

bool IsAppend(Command c) {
    return c == Command::Append || c == Command::AppendTwo;
}
bool IsClear(Command c) {
    return c == Command::ClearOk || c == Command::ClearCancel;
}

constexpr int kCount = 3;  // entries of the list the command runs on

// How many entries the other lists hold: past the entries the commands write, or ending before
// them; the common profiles and the others apart, so that the 2-tone and 5-tone lists alone
// hold a signalling row.
struct OtherCounts {
    const char* what;
    int common;
    int rest;
    int Of(ChKind kind) const { return kind == kKindAnaProfCommon ? common : rest; }
};
constexpr OtherCounts kOtherCounts[] = {
    {"the other lists hold the rows", 5, 5},
    {"the other lists end before the rows", 1, 1},
    {"the lists but the common one hold the rows", 1, 5},
};

class SharedProfileTest : public ListOpsTest {
protected:
    // Every analog profile record of the document and of the template filled with patterns of
    // their own; the list under test holds 3 entries, the other analog lists as `others` says.
    void Prepare(uint32_t word, ChKind kind, const OtherCounts& others) {
        doc.option_word = word;
        for (const Area a : kAreas) {
            for (int k = 0; k < 32 * a.size; ++k) {
                Img().SetByte(a.first + k, static_cast<uint8_t>(k * 37 + a.first));
                doc.defaults.SetByte(a.first + k, static_cast<uint8_t>(k * 11 + 0x45));
            }
        }
        for (const ChKind other : kAnalogKinds)
            SetProfileCount(other == kind ? kCount : others.Of(other), other);
    }
    static std::vector<uint8_t> RecordBytes(const cmcEeprom& image, ChKind kind, uint32_t word, int i) {
        std::vector<uint8_t> bytes;
        for (const Area a : AreasOf(kind, word)) {
            const uint8_t* first = image.Bytes() + a.first + a.size * i;
            bytes.insert(bytes.end(), first, first + a.size);
        }
        return bytes;
    }
    static datCh Decoded(cmcEeprom& image, ChKind kind, int i) {
        datCh r(&image);
        r.Decode(kind, i);
        return r;
    }
    // The same values, wherever the records lie.
    static bool SameFields(const datCh& a, const datCh& b) {
        datChFields x = a;
        x.Index = b.Index;
        return x == static_cast<const datChFields&>(b);
    }
    // Runs the command with the answer of the question it may ask in place.
    void RunCommand(const CommandCase& c, ChKind kind, ScriptedMessageBoxes& boxes) {
        if (c.answer != 0) boxes.Answer(c.answer);
        RowCommandState st = Selection(c.row_command, c.first, c.last);
        // A profile sheet allows the rows of the list's entries.
        Run(st, kind, c.first, 0, GetProfileCount(kind) - 1);
    }
};

TEST_F(SharedProfileTest, NoRowCommandChangesOrShiftsAnotherListsProfiles) {
    for (const uint32_t word : kWords) {
        for (const ChKind kind : kAnalogKinds) {
            for (const CommandCase& c : kCommands) {
                for (const OtherCounts& others : kOtherCounts) {
                    SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << word << std::dec << ", kind "
                                                    << kind << ", " << c.name << ", " << others.what);
                    Prepare(word, kind, others);
                    // The lists that share the records written and still count them.
                    std::vector<ChKind> holders;
                    for (const ChKind other : kAnalogKinds)
                        if (other != kind && Shares(kind, other, word) && others.Of(other) > c.lowest)
                            holders.push_back(other);
                    cmcEeprom before_image(Img());
                    ScriptedMessageBoxes answers;  // this case's questions only
                    RunCommand(c, kind, answers);

                    // The other lists keep their counts whatever happened.
                    for (const ChKind other : kAnalogKinds) {
                        if (other != kind) {
                            EXPECT_EQ(GetProfileCount(other), others.Of(other)) << "count of " << other;
                        }
                    }

                    const bool refused = !holders.empty() && !IsAppend(c.command) && !IsClear(c.command) &&
                                         c.command != Command::DeleteLast;
                    if (refused || (c.command == Command::ClearCancel)) {
                        EXPECT_FALSE(Img().Differs(before_image)) << "the image changed";
                        EXPECT_EQ(GetProfileCount(kind), kCount);
                    }
                    if (refused) {
                        EXPECT_EQ(answers.Shown().size(), 1u);
                        if (!answers.Shown().empty()) {
                            EXPECT_EQ(answers.Shown().back().text,
                                      LookupTextBlock("GI_AppMess_ListErr_SharedProfile"));
                        }
                        continue;
                    }
                    if (IsClear(c.command)) {
                        // The question names the lists whose profiles go too.
                        EXPECT_EQ(answers.Shown().size(), 1u);
                        const std::string text = answers.Shown().empty() ? "" : answers.Shown().back().text;
                        if (holders.empty()) {
                            EXPECT_EQ(text, LookupTextBlock("GI_AppMess_Conv_Clear"));
                        } else {
                            EXPECT_EQ(text.rfind(LookupTextBlock("GI_AppMess_Conv_ClearShared"), 0), 0u)
                                << text;
                            for (const ChKind other : kAnalogKinds) {
                                if (other == kind) continue;
                                const std::string name = LookupText("GI_AppMess_SharedProfileName",
                                                                    other - kKindAnaProfSignaling) +
                                                         " 2";
                                const bool named = text.find(name) != std::string::npos;
                                EXPECT_EQ(named, std::count(holders.begin(), holders.end(), other) == 1)
                                    << other << " in " << text;
                            }
                        }
                        if (c.command == Command::ClearCancel) continue;
                        EXPECT_TRUE(SameFields(Decoded(Img(), kind, 1), Decoded(doc.defaults, kind, 1)));
                    }

                    // The other lists' records: byte-equal, except that an append puts a shared
                    // entry in use and an answered clear clears the shared entries it names.
                    for (const ChKind other : kAnalogKinds) {
                        if (other == kind) continue;
                        for (int i = 0; i < others.Of(other); ++i) {
                            const bool written = i >= c.first && i <= c.last && Shares(kind, other, word);
                            if (written && IsClear(c.command)) continue;
                            if (!written || !IsAppend(c.command)) {
                                EXPECT_EQ(RecordBytes(Img(), other, word, i),
                                          RecordBytes(before_image, other, word, i))
                                    << "list " << other << " entry " << i;
                                continue;
                            }
                            datCh now = Decoded(Img(), other, i);
                            const datCh then = Decoded(before_image, other, i);
                            EXPECT_TRUE(now.ProfOn == then.ProfOn || now.ProfOn == 1)
                                << "list " << other << " entry " << i;
                            now.ProfOn = then.ProfOn;
                            EXPECT_TRUE(SameFields(now, then)) << "list " << other << " entry " << i;
                        }
                    }

                    // The command did its work on its own list.
                    switch (c.command) {
                        case Command::Append:
                        case Command::AppendTwo:
                            EXPECT_EQ(GetProfileCount(kind), kCount + c.last - c.first + 1);
                            for (int i = c.first; i <= c.last; ++i)
                                EXPECT_EQ(Decoded(Img(), kind, i).ProfOn, 1) << i;
                            break;
                        case Command::Insert:
                            EXPECT_EQ(GetProfileCount(kind), kCount + 1);
                            EXPECT_TRUE(SameFields(Decoded(Img(), kind, 2), Decoded(before_image, kind, 1)));
                            break;
                        case Command::Delete:
                            EXPECT_EQ(GetProfileCount(kind), kCount - 1);
                            EXPECT_TRUE(SameFields(Decoded(Img(), kind, 1), Decoded(before_image, kind, 2)));
                            break;
                        case Command::DeleteLast:
                            EXPECT_EQ(GetProfileCount(kind), kCount - 1);
                            for (int i = 0; i < kCount - 1; ++i)
                                EXPECT_TRUE(SameFields(Decoded(Img(), kind, i), Decoded(before_image, kind, i))) << i;
                            break;
                        case Command::DeleteLastTwo:
                            EXPECT_EQ(GetProfileCount(kind), kCount - 2);
                            EXPECT_TRUE(SameFields(Decoded(Img(), kind, 0), Decoded(before_image, kind, 0)));
                            break;
                        case Command::MoveUp:
                        case Command::MoveDown:
                            EXPECT_EQ(GetProfileCount(kind), kCount);
                            EXPECT_TRUE(SameFields(Decoded(Img(), kind, 1), Decoded(before_image, kind, 2)));
                            break;
                        default:
                            EXPECT_EQ(GetProfileCount(kind), kCount);
                            break;
                    }
                }
            }
        }
    }
}

// The only row of a list stays, whether or not another list shares its records: the list must
// keep one entry.
TEST_F(SharedProfileTest, TheOnlyRowOfASharedListStays) {
    for (const uint32_t word : {0x040u, 0x460u, 0x4A0u}) {
        for (const ChKind kind : kAnalogKinds) {
            SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << word << std::dec << ", kind " << kind);
            Prepare(word, kind, kOtherCounts[0]);
            SetProfileCount(1, kind);
            const cmcEeprom before(Img());
            ScriptedMessageBoxes answers;
            answers.Answer(kIdOk);  // the delete question, when it is asked
            RowCommandState st = Selection(kRowDelete, 0, 0);
            Run(st, kind, 0, 0, 0);
            EXPECT_EQ(GetProfileCount(kind), 1);
            EXPECT_FALSE(Img().Differs(before));
            ASSERT_FALSE(answers.Shown().empty());
            EXPECT_EQ(answers.Shown().back().text, LookupTextBlock("GI_AppMess_ListErr_NoList"));
        }
    }
}

}  // namespace
