/*
 * Checks the editors for fixed-length name fields and the caption made from a bank's stored name.
 * The name tests pass an eight-byte array through Call, which runs an editor for a display, a key
 * or a commit, and then look at both the bytes left in the array and the text shown, since the two
 * can differ. Bytes that a field cannot hold become zero in place, and the text ends at the first
 * zero. The caption test works on an image directly, without the bench.
 */
#include <gtest/gtest.h>

#include <array>

#include "cells/editname.h"
#include "cells/editsupport.h"
#include "common/cmcEeprom.h"
#include "image/imageplaces.h"
#include "tests/cells/editor_calls.h"

namespace {

constexpr int kUntouched = EditorOutcome::kUntouched;
using Outcome = EditorOutcome;

using Bytes = std::array<uint8_t, 8>;
using NameEditor = int (*)(cmcCellCapsule&, uint8_t*, int, int*);

class NameEditorTest : public ::testing::Test {
protected:
    // A key in a grid (0: a display in a grid), or a commit of `typed` in mode 1 or 2.
    Outcome Call(NameEditor editor, Bytes& bytes, int key, int mode = kModeDisplay, const std::string& typed = {}) {
        // A commit is a call with key 0 whose mode and typed text are put into the capsule just
        // before the editor runs.
        const EditorFn edit = [&](cmcCellCapsule& cap, int* out) {
            if (mode != kModeDisplay) {
                cap.Mode = mode;
                cap.InputText = typed;
            }
            return editor(cap, bytes.data(), static_cast<int>(bytes.size()), out);
        };
        return calls.Key(edit, key);
    }
    CellBench bench;
    cmcCellObj* cell = &bench.Parse("{(%CL_Mch_RxNac[0])}");
    EditorCalls calls{bench, *cell};
};

// Builds a full field: longer text is cut to eight bytes and shorter text is followed by zeros.
Bytes Of(std::string_view s) {
    Bytes b{};
    std::copy(s.begin(), s.begin() + std::min<size_t>(s.size(), b.size()), b.begin());
    return b;
}

struct CommitCase {
    NameEditor editor;
    const char* typed;
    Bytes want;
    const char* shown;
};

TEST_F(NameEditorTest, CommitsCutOrFilledToTheFieldAndClearsWhatTheKindCannotHold) {
    // Characters after a cleared one keep their places, so "AB CD" is stored as A, B, 0, C, D and
    // shown as "AB". The literal with \x7F is split because B is a hex digit and would otherwise
    // be read as part of the escape.
    const CommitCase cases[] = {
        {EditPrintableName, "ABCDEFGHIJ", Of("ABCDEFGH"), "ABCDEFGH"},
        {EditPrintableName, "AB", Of("AB"), "AB"},
        {EditPrintableName, "AB  ", Of("AB  "), "AB"},  // trailing blanks are stored, not shown
        {EditPrintableName, "A B", Of("A B"), "A B"},
        {EditPrintableName, "", Of(""), ""},  // an empty text clears the name
        {EditNameNoSpaces, "AB CD", {'A', 'B', 0, 'C', 'D', 0, 0, 0}, "AB"},
        {EditLowerCaseName, "AbC", Of("abc"), "abc"},
        {EditLowerCaseName, "Ab C", {'a', 'b', 0, 'c', 0, 0, 0, 0}, "ab"},
        {EditPrintableName, "A\x7F" "B\xC3\xA9", {'A', 0, 'B', 0, 0, 0, 0, 0}, "A"},
    };
    for (const CommitCase& c : cases) {
        for (int mode : {kModeTyped, kModePick}) {
            // Starting from eight X's exposes any byte that a shorter commit fails to overwrite.
            Bytes bytes = Of("XXXXXXXX");
            const Outcome o = Call(c.editor, bytes, 0, mode, c.typed);
            EXPECT_EQ(o.result, 1) << c.typed;
            EXPECT_EQ(bytes, c.want) << c.typed;
            EXPECT_EQ(o.text, c.shown) << c.typed;
            EXPECT_EQ(o.sel_start, 0);
            EXPECT_EQ(o.sel_length, static_cast<int>(o.text.size()));
        }
    }
}

TEST_F(NameEditorTest, ShowingClearsBytesTheRadioCannotShow) {
    // Showing also writes to the field: 0x7F and 0x80 become zero although the result is 0, so the
    // result does not tell whether bytes were altered.
    Bytes bytes{'A', 'B', 0x7F, 'C', 0x80, 'D', 0, 0};
    const Outcome o = Call(EditPrintableName, bytes, 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, "AB");
    EXPECT_EQ(bytes, (Bytes{'A', 'B', 0, 'C', 0, 'D', 0, 0}));
    Bytes shown = Of("AB  ");
    EXPECT_EQ(Call(EditPrintableName, shown, 0).text, "AB");
    Bytes upper = Of("ABC");
    EXPECT_EQ(Call(EditLowerCaseName, upper, 0).text, "abc");
}

TEST_F(NameEditorTest, KeysBeginEditingAndNeverStep) {
    for (NameEditor editor : {EditPrintableName, EditNameNoSpaces, EditLowerCaseName}) {
        for (int key : {int(kKeySpace), int(kKeyBack), int(kKeyEnter)}) {
            Bytes bytes = Of("NAME");
            // Space and Back open the editing just as Enter does, signalled by out 2 with result
            // 0. The lower-case editor still rewrites the stored bytes on such a call.
            const Outcome o = Call(editor, bytes, key);
            EXPECT_EQ(o.result, 0);
            EXPECT_EQ(o.out, 2);
            EXPECT_EQ(bytes, Of(editor == EditLowerCaseName ? "name" : "NAME"));
        }
        Bytes bytes = Of("NAME");
        // A character key replaces the whole shown text with itself and puts the caret behind it.
        const Outcome o = Call(editor, bytes, 'q');
        EXPECT_EQ(o.out, 2);
        EXPECT_EQ(o.text, "q");
        EXPECT_EQ(o.sel_start, 1);
        EXPECT_EQ(o.sel_length, 0);
        EXPECT_EQ(Call(editor, bytes, kKeyDblClick).out, kUntouched);
    }
}

TEST(BankCaption, NumberAndDecodedName) {
    cmcEeprom image;
    image.SetSize(places::kDocumentSize);
    // The name is the first eight bytes of a bank's record. Banks count from 0 here and from 1 in
    // the caption.
    const auto set_name = [&](int bank, const Bytes& name) {
        image.WriteBlock(places::kBankRecords + places::kBankRecordSize * bank, name.data(), name.size());
    };
    set_name(0, Of("CH1     "));
    EXPECT_EQ(FormatBankCaption(image, 0), "1: CH1     ");
    // A set high bit adds a dot after the letter and 0x01 becomes an asterisk, so eight bytes give
    // nine characters. Trailing blanks stay, unlike in the name editors.
    set_name(7, {'A' | 0x80, 'B', 0x01, ' ', ' ', ' ', ' ', ' '});
    EXPECT_EQ(FormatBankCaption(image, 7), "8: A.B*     ");
    EXPECT_EQ(FormatBankCaption(image, 8), "");
    EXPECT_EQ(FormatBankCaption(image, -1), "");
    cmcEeprom small;
    small.SetSize(100);
    EXPECT_EQ(FormatBankCaption(small, 0), "");
}

}  // namespace
