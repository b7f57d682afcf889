// The cell call context, the engine's small operations, the profile-sheet checks, the radio
// texts and the bench's own port and host defaults.
#include <gtest/gtest.h>

#include <QWidget>

#include "cells/cellcapsule.h"
#include "cells/cellhost.h"
#include "cells/cellobj.h"
#include "cells/cellops.h"
#include "cells/celluiport.h"
#include "cells/cellvocab.h"
#include "cells/profilesheet.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/radiotext.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// Receiver for both capsule hooks. A hook is a plain function with a data pointer, so Record is
// static and finds its log through data. The capsule's address is stored with the flags, which
// lets a test tell whether a copied hook reports the copy or its source.
struct HookLog {
    std::vector<std::pair<cmcCellCapsule*, int>> calls;
    static void Record(void* data, cmcCellCapsule& capsule, int flags) {
        static_cast<HookLog*>(data)->calls.emplace_back(&capsule, flags);
    }
};

// Fills every field that Reset clears with something that is not its reset value.
void FillEverything(cmcCellCapsule& c, const cmcCellObj& cell, QWidget* grid, HookLog& log) {
    // Static, because the capsule keeps pointers to these objects after this function has
    // returned.
    static cmcCellCapsule answer;
    static RecordingCanvas canvas;
    c.Answer = &answer;
    c.Owner = grid;
    c.Grid = grid;
    c.Cell = &cell;
    c.Canvas = &canvas;
    // Only a non-null address is wanted here. It points to a HookLog and must not be used as an
    // image list; the same goes for Sheet below.
    c.Images = reinterpret_cast<TCustomImageList*>(&log);
    c.CellRect = {1, 2, 30, 40};
    c.SelStart = 3;
    c.SelLength = 4;
    c.Key = kKeyEnter;
    c.Command = kRowCopy;
    c.InputText = "typed";
    c.Text = "shown";
    c.IsCurrent = 1;
    c.IsPrinting = 1;
    c.MarkWarning = 1;
    c.MarkError = 1;
    c.MarkPos = 2;
    c.Mode = kModePick;
    c.MoveRequest = 1;
    c.MoveCategory = 5;
    c.MoveCellId = 6;
    c.MoveIndex = 7;
    c.NextKey = kKeySpace;
    c.Sheet = reinterpret_cast<cuiSheet*>(&log);
    // All eight bits are set, so a bit lost in a reset or a copy shows up.
    c.SetRowSelectionByte(0xFF);
    c.FirstRow = 8;
    c.LastRow = 9;
    // Both hooks carry the same log, so the calls made through either of them end up in one list,
    // in the order in which they were made.
    c.RefreshHook = {&HookLog::Record, &log};
    c.EditHook = {&HookLog::Record, &log};
}

}  // namespace

TEST(CellCapsule, NewCapsuleAsksForTheDisplayOnly) {
    cmcCellCapsule c;
    EXPECT_EQ(c.Mode, kModeDisplay);
    EXPECT_EQ(c.Key, kKeyNone);
    EXPECT_EQ(c.Command, 0);
    EXPECT_TRUE(c.Text.empty());
    EXPECT_TRUE(c.InputText.empty());
    // An unset hook converts to false, which is how the tests tell it from a filled one.
    EXPECT_FALSE(c.RefreshHook);
    EXPECT_FALSE(c.EditHook);
    EXPECT_EQ(c.Grid, nullptr);
    EXPECT_EQ(c.RowParam, 0);
    c.Refresh(RefreshAll);  // no hook: nothing happens
}

TEST(CellCapsule, ResetAndCopyFromKeepRowParamAndUpperFlags) {
    CellBench bench;
    cmcCellObj& cell = bench.Parse("{(%CT_Mch.CL_Mch_FreqR[3])S}x");
    HookLog log;
    cmcCellCapsule c;
    FillEverything(c, cell, bench.grid.get(), log);
    // FillEverything leaves these two fields alone, so they get their own values here, and both
    // must survive Reset.
    c.RowParam = 5;
    c.UpperFlags = 0xA;
    c.Reset();
    EXPECT_EQ(c.RowParam, 5);
    EXPECT_EQ(c.UpperFlags, 0xA);
    EXPECT_EQ(c.Answer, nullptr);
    EXPECT_EQ(c.Owner, nullptr);
    EXPECT_EQ(c.Cell, nullptr);
    EXPECT_EQ(c.Canvas, nullptr);
    EXPECT_EQ(c.CellRect, WinRect());
    EXPECT_EQ(c.Key, 0);
    EXPECT_EQ(c.Text, "");
    EXPECT_EQ(c.InputText, "");
    // The OR is 0 only if all four flags are 0, so one line checks them together. The copy is
    // checked further down with a sum: four flags of 1 give 4.
    EXPECT_EQ(c.IsCurrent | c.IsPrinting | c.MarkWarning | c.MarkError, 0);
    EXPECT_EQ(c.RowSelectionByte(), 0);
    EXPECT_EQ(c.Mode, 0);
    EXPECT_EQ(c.MoveIndex, 0);
    EXPECT_EQ(c.Sheet, nullptr);
    EXPECT_FALSE(c.RefreshHook);
    EXPECT_FALSE(c.EditHook);

    cmcCellCapsule source;
    FillEverything(source, cell, bench.grid.get(), log);
    source.RowParam = 77;
    source.UpperFlags = 0x5;
    cmcCellCapsule target;
    // The target's values differ from the source's, 9 against 77 and 0xC against 0x5, so a value
    // that was kept cannot be mistaken for one that was copied.
    target.RowParam = 9;
    target.UpperFlags = 0xC;
    target.CopyFrom(source);
    EXPECT_EQ(target.RowParam, 9);
    EXPECT_EQ(target.UpperFlags, 0xC);
    EXPECT_EQ(target.Answer, source.Answer);
    EXPECT_EQ(target.Grid, bench.grid.get());
    EXPECT_EQ(target.Cell, &cell);
    EXPECT_EQ(target.CellRect, source.CellRect);
    EXPECT_EQ(target.InputText, "typed");
    EXPECT_EQ(target.Text, "shown");
    EXPECT_EQ(target.IsCurrent + target.IsPrinting + target.MarkWarning + target.MarkError, 4);
    EXPECT_EQ(target.MarkPos, 2);
    EXPECT_EQ(target.Mode, kModePick);
    EXPECT_EQ(target.MoveCellId, 6);
    EXPECT_EQ(target.NextKey, kKeySpace);
    EXPECT_EQ(target.RowSelectionByte(), 0xFF);
    EXPECT_EQ(target.FirstRow, 8);
    EXPECT_EQ(target.LastRow, 9);
    // The hook was copied from source but has to report target, because Refresh passes the capsule
    // it is called on.
    target.Refresh(RefreshSelf | RefreshIndex);
    // Called directly and not through Refresh, so flags of 0 are logged here, whereas Refresh
    // drops such a call.
    target.EditHook(target, 0);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], std::make_pair(&target, RefreshSelf | RefreshIndex));
    EXPECT_EQ(log.calls[1], std::make_pair(&target, 0));
    target.Refresh(0);  // no flags: no call
    EXPECT_EQ(log.calls.size(), 2u);
}

// Grid and Owner have to notice the widget's deletion by themselves. With ordinary pointers the
// copy would keep the address of a dead widget.
TEST(CellCapsule, ACopyWhoseGridWasDeletedReadsNoGrid) {
    CellBench bench;
    cmcCellObj& cell = bench.Parse("x");
    auto grid = std::make_unique<QWidget>();
    cmcCellCapsule original;
    original.Cell = &cell;
    original.Owner = grid.get();
    original.Grid = grid.get();
    cmcCellCapsule popup_copy;
    popup_copy.CopyFrom(original);
    // Deletes the widget while both capsules still refer to it. The cell belongs to the bench and
    // lives on, so the copy's Cell pointer must stay as it was.
    grid.reset();
    EXPECT_EQ(popup_copy.Grid, nullptr);
    EXPECT_EQ(popup_copy.Owner, nullptr);
    EXPECT_EQ(popup_copy.Cell, &cell);
}

TEST(CellCapsule, RunRowCommandFillsAndReadsBackTheRowState) {
    CellBench bench;
    datCh record(&bench.document.document);
    // Decoded from entry 2, the same row that FirstRow names below.
    record.Decode(kKindScan, 2);
    cmcCellCapsule c;
    c.Command = kRowMoveDown;
    c.RowSelection = 1;
    c.FirstRow = 2;
    c.LastRow = 3;
    // Moves the selected rows 2 to 3 down by one. The command writes the new place back into the
    // capsule: the rows become 3 to 4, the selection stays on, and a move request for row 4 takes
    // the cursor along.
    c.RunRowCommand(record, 0, 16, 0);
    EXPECT_TRUE(c.RowsMoved);
    EXPECT_TRUE(c.RowSelection);
    EXPECT_EQ(c.FirstRow, 3);
    EXPECT_EQ(c.LastRow, 4);
    EXPECT_EQ(c.MoveIndex, 4);
    EXPECT_EQ(c.MoveRequest, 1);

    // Up at the first allowed row, and the commands that are not list operations, change
    // nothing.
    for (int command : {int(kRowHelp), int(kRowSortName), int(kRowAutoEdit), 0}) {
        cmcCellCapsule d;
        d.Command = command;
        // A marker value: if the command wrote any new row, 11 would be gone.
        d.MoveIndex = 11;
        d.RunRowCommand(record, 0, 16, 0);
        EXPECT_FALSE(d.RowsMoved) << command;
        EXPECT_EQ(d.MoveIndex, 11) << command;
        EXPECT_EQ(d.MoveRequest, 0) << command;
    }
}

TEST(CellOps, BanksAndTheStub) {
    FakeDocument document;
    EXPECT_TRUE(IsBankIndex(0));
    EXPECT_TRUE(IsBankIndex(7));
    EXPECT_FALSE(IsBankIndex(8));
    EXPECT_FALSE(IsBankIndex(-1));
    EXPECT_FALSE(HasBank1Channels(document.document));
    // A bank's count takes two bytes, so bank 1's count begins at offset 2. Setting its high byte
    // to 1 and leaving the low byte at 0 gives 1 * 256 + 0 = 256.
    uint8_t* counts = document.document.Bytes() + places::kBankChannelCounts;
    counts[2] = 0x01;  // bank 1: 0x0100 channels, high byte first
    EXPECT_TRUE(HasBank1Channels(document.document));
    EXPECT_EQ(BankChannelCountOf(document.document, 1), 256);
    // Bank numbers outside 0 to 7 count as empty banks.
    EXPECT_EQ(BankChannelCountOf(document.document, 8), 0);
    EXPECT_EQ(BankChannelCountOf(document.document, -1), 0);
    // An image of just 100 bytes has to be answered with false as well.
    cmcEeprom small;
    small.SetSize(100);
    EXPECT_FALSE(HasBank1Channels(small));
    EXPECT_TRUE(ImageHookStub(1, true));
}

TEST(CellOps, NotifyMemoryChannelWindowOnlyWhileItIsOpen) {
    CellBench bench;
    // The two cells differ in category alone, so the category decides which of them may notify the
    // window.
    cmcCellObj& window_cell = bench.Parse("{(%CT_Mch_Win.CL_Mch_FreqR[16])}");
    cmcCellObj& other_cell = bench.Parse("{(%CT_Mch.CL_Mch_FreqR[16])}");
    auto window_capsule = bench.MakeCapsule(window_cell);
    auto other_capsule = bench.MakeCapsule(other_cell);

    // MchWinOpen has not been set yet, so even the window's own cell must stay silent.
    NotifyMemoryChannelWindow(*window_capsule);
    NotifyMemoryChannelWindow(*other_capsule);
    EXPECT_TRUE(bench.events.Events().empty());

    bench.View().MchWinOpen = 1;
    NotifyMemoryChannelWindow(*window_capsule);
    NotifyMemoryChannelWindow(*other_capsule);
    // Two events for the two calls, both from the window cell. The 16 in the first is the index in
    // that cell's text; the second asks for the window itself to be repainted.
    const std::vector<RecordedEvent> sent = {
        {ev::RepaintIndex, cmcEvRec::Now, 0, 16, ""},
        {ev::RepaintMchWindow, cmcEvRec::Now, 0, 0, ""},
    };
    EXPECT_EQ(bench.events.Events(), sent);  // sent at once, nothing queued
    EXPECT_EQ(bench.events.Hub().QueuedCount(), 0);
}

TEST(CellOps, ModelImageKeys) {
    CellBench bench;
    struct Case {
        int key;
        int image_cell;
    };
    // A sample of the mapping. The count further down guards its size.
    const Case mapped[] = {
        {CL_KDisp_Key_Conv_RightUp, CL_MdlImgDisp_Key_Conv_RightUp},
        {CL_KDisp_Key_Conv_DialCw, CL_MdlImgDisp_Key_Conv_DialCw},
        {CL_KDisp_Key_Conv_P4, CL_MdlImgDisp_Key_Conv_P4},
        {CL_KDisp_Key_Conv_Down, CL_MdlImgDisp_Key_Conv_Down},
        {CL_KDisp_Key_Shift_RightUp, CL_MdlImgDisp_Key_Shift_RightUp},
        {CL_KDisp_Key_Shift_Opf2, CL_MdlImgDisp_Key_Shift_Opf2},
        {CL_KDisp_Key_Shift_Down, CL_MdlImgDisp_Key_Shift_Down},
        {CL_KDisp_Tenkey_Select, CL_MdlImgDisp_Tenkey_Select},
        {CL_KDisp_RotarySelStat, CL_MdlImgDisp_RotarySelStat},
    };
    for (const Case& c : mapped) {
        // Set back before each call, so a value left by the previous key cannot pass for a result.
        bench.View().ModelImageKeyToFocus = 0;
        SetModelImageKey(c.key);
        EXPECT_EQ(bench.View().ModelImageKeyToFocus, c.image_cell) << GetCellIdName(c.key);
    }
    // Each comparison adds 1 for an id that has an image cell, since ids without one give a
    // negative number. A key added to the mapping or dropped from it changes the total of 32.
    int count = 0;
    for (int id = 0; id < kCellIdCount; ++id) count += ModelImageKeyOf(id) >= 0;
    EXPECT_EQ(count, 32);
    // Keys outside the table leave the cell to focus as it was.
    for (int id : {int(CL_KDisp_Key_Conv_DialCcw), int(CL_KDisp_Key_Conv_LeftUp), int(CL_KDisp_Key_Conv_ExtEmr),
                   int(CL_KDisp_Key_Conv_Opf), int(CL_KDisp_Tenkey_Timeout), int(CL_Mch_FreqR), -1, 5000}) {
        // 1234 is a marker that has to survive the call. The ids tried include neighbours of
        // mapped keys, an ordinary channel cell, a negative number and 5000.
        bench.View().ModelImageKeyToFocus = 1234;
        SetModelImageKey(id);
        EXPECT_EQ(bench.View().ModelImageKeyToFocus, 1234) << id;
    }
}

TEST(ProfileSheets, KeysAndMode) {
    CellBench bench;
    // Blanks after the name are ignored. A blank before it is not, and upper and lower case must
    // match.
    EXPECT_TRUE(IsProfileSheet("GI_Sheet_Profile_Analog_MSK   "));
    EXPECT_TRUE(IsProfileSheet("GI_Sheet_MDC_System"));
    EXPECT_FALSE(IsProfileSheet("gi_sheet_mdc_system"));
    EXPECT_FALSE(IsProfileSheet(" GI_Sheet_MDC_System"));
    EXPECT_FALSE(IsProfileSheet("GI_Sheet_Mch_Lmr"));
    EXPECT_TRUE(IsLmrChannelSheet("GI_Sheet_Mch_Lmr "));
    EXPECT_FALSE(IsLmrChannelSheet("GI_Sheet_Mch_Lmr2"));
    // Only the first 100 characters count.
    EXPECT_TRUE(IsProfileSheet("GI_Sheet_MDC_System" + std::string(81, ' ') + "tail"));
    // The name has 19 characters. With 81 blanks it fills the 100 exactly and the tail is cut off;
    // with 80 blanks the first letter of the tail is character 100 and spoils the match.
    EXPECT_FALSE(IsProfileSheet("GI_Sheet_MDC_System" + std::string(80, ' ') + "tail"));

    // The key is stored without the trailing blank, so later comparisons need no trimming.
    SetProfileSheetMode("GI_Sheet_Profile_Digital_SST ");
    EXPECT_EQ(bench.View().ProfileSheetMode, kProfileSheet);
    EXPECT_EQ(bench.View().ProfileSheetKey, "GI_Sheet_Profile_Digital_SST");
    // The LMR channel sheet has a mode of its own but no key, and the key of the profile sheet
    // before it must be cleared.
    SetProfileSheetMode("GI_Sheet_Mch_Lmr");
    EXPECT_EQ(bench.View().ProfileSheetMode, kLmrChannelSheet);
    EXPECT_EQ(bench.View().ProfileSheetKey, "");
    // Sets a key first, so the next call has something to clear.
    SetProfileSheetMode("GI_Sheet_Profile_Digital_SST");
    SetProfileSheetMode("GI_Sheet_Other");
    EXPECT_EQ(bench.View().ProfileSheetMode, kNoProfileSheet);
    EXPECT_EQ(bench.View().ProfileSheetKey, "");
}

TEST(RadioTexts, DottedAndMaskedNames) {
    // The top bit of a byte means a dot after its character. The three bytes give A with a dot, B,
    // and a blank with a dot, which makes five characters.
    const uint8_t dotted[] = {'A' + 0x80, 'B', 0x20 + 0x80};
    EXPECT_EQ(DecodeDottedText(dotted, 3), std::string("A.B .", 5));
    // The byte 0x80 holds a dot and no character. In first place it gives the dot alone, later in
    // the text it gives a blank and a dot.
    const uint8_t first_flagged[] = {0x80, 'x', 0x80};
    EXPECT_EQ(DecodeDottedText(first_flagged, 3), ".x .");
    EXPECT_EQ(DecodeDottedText(first_flagged, 0), "");
    // Zero bytes count as blank just as spaces do.
    const uint8_t blank[] = {' ', 0, ' '};
    EXPECT_TRUE(IsBlankText(blank, 3));
    // A flagged blank would show a dot, so the text is no longer blank.
    const uint8_t flagged_blank[] = {' ', 0x20 + 0x80};
    EXPECT_FALSE(IsBlankText(flagged_blank, 2));

    // The literal is split because a hex escape takes in all hex digits that follow, so the b and
    // the c would be read as part of the escapes before them. The text has 7 bytes and the limit
    // is 6: the control characters and the byte 0xC3 become asterisks and the last byte is cut
    // off.
    std::string text("a\x01" "b\x7F" "c\xC3\xA9", 7);
    MaskInvalidChars(text, 6);
    EXPECT_EQ(text, "a*b*c*");
    std::string shorter = "ok";
    // A text shorter than the limit is not padded.
    MaskInvalidChars(shorter, 6);
    EXPECT_EQ(shorter, "ok");
}

TEST(CellPortAndHost, DefaultsDoNothingAndRegistrationRestores) {
    cmcCellCapsule c;
    // Taken before a bench exists. The address is kept to check at the end that the same default
    // object is back in place.
    CellUiPort& idle_port = TheCellUiPort();
    idle_port.OpenOptionChooser(c, 1, 2, "k");
    EXPECT_FALSE(idle_port.IsShiftHeld());
    CellHost& idle_host = TheCellHost();
    EXPECT_EQ(idle_host.AskRdWrPassword({}), std::nullopt);
    EXPECT_EQ(idle_host.SelectedTreeNode(), 0);
    EXPECT_EQ(idle_host.DocumentClipboard(), nullptr);
    EXPECT_EQ(idle_host.SegmentFontGeometry(), nullptr);
    EXPECT_TRUE(idle_host.Picture("Res_EqualImgBase").isNull());
    {
        // The inner block limits the bench's life: creating it puts its fakes in place of the
        // defaults, and destroying it at the closing brace restores them.
        CellBench bench;
        EXPECT_EQ(&TheCellUiPort(), &bench.port);
        EXPECT_EQ(&TheCellHost(), &bench.host);
        cmcCellObj& cell = bench.Parse("{(%Flex1[4])}");
        auto capsule = bench.MakeCapsule(cell);
        TheCellUiPort().OpenRowChooser(*capsule, Flex1, 4, "GI_Sheet_Sel_X", "C");
        ASSERT_EQ(bench.port.requests.size(), 1u);
        EXPECT_EQ(bench.port.requests[0].kind, FakeCellUiPort::Kind::RowChooser);
        EXPECT_EQ(bench.port.requests[0].capsule->Cell, &cell);
        EXPECT_EQ(bench.port.requests[0].param, "C");
        // A single answer is queued. The first question uses it up and the second gets no answer,
        // yet both questions are recorded.
        bench.host.password_answers.push_back(std::array<uint8_t, 16>{'a'});
        std::array<uint8_t, 17> current{};
        current[0] = 'z';
        EXPECT_EQ(TheCellHost().AskRdWrPassword(current)->at(0), 'a');
        EXPECT_EQ(TheCellHost().AskRdWrPassword(current), std::nullopt);
        EXPECT_EQ(bench.host.password_requests.size(), 2u);
        EXPECT_EQ(bench.host.password_requests[0][0], 'z');
        // Parent 0 stands for the top level. Node handles start at 1, so a node's entry in the
        // fake's list is at its handle minus 1, as used below.
        const CellTreeNode root = bench.host.AddTreeNode(0, "Root", 1);
        const CellTreeNode child = bench.host.AddTreeNode(root, "Child", 2);
        EXPECT_EQ(TheCellHost().TreeChildren(root), std::vector<CellTreeNode>{child});
        EXPECT_EQ(TheCellHost().TreeNodeText(child), "Child");
        EXPECT_EQ(TheCellHost().TreeNodeImageIndex(child), 2);
        EXPECT_EQ(TheCellHost().TreeNodeOverlayIndex(child), -1);
        EXPECT_FALSE(TheCellHost().TreeNodeExpanded(root));
        bench.host.tree[child - 1].overlay_index = 1;
        bench.host.tree[root - 1].expanded = true;
        EXPECT_EQ(TheCellHost().TreeNodeOverlayIndex(child), 1);
        EXPECT_TRUE(TheCellHost().TreeNodeExpanded(root));
        // A handle that no node has gives the same -1 as a node without an overlay.
        EXPECT_EQ(TheCellHost().TreeNodeOverlayIndex(99), -1);
        TheCellHost().SelectTreeNode(child);
        EXPECT_EQ(TheCellHost().SelectedTreeNode(), child);
    }
    EXPECT_EQ(&TheCellUiPort(), &idle_port);
    EXPECT_EQ(&TheCellHost(), &idle_host);
}
