// The help page of the focused cell: the table search, the cells whose page follows a key's or
// port's function or their channel's bank kind, and the model-image window's page request.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcEeprom.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/document.h"
#include "image/imageops.h"
#include "tests/mainwin/mainrig.h"

namespace {

// The help tables of the tests; the shipped ones are renamed out of the way.
const char* const kHelpTables[] = {
    "#GI_AppItem_CellName_to_HtmlHelpName",
    "CL_Dtmf_Code\tdtmf.htm",
    "CL_Dtmf_CodeEmer\tdtmf_emer.htm",
    "CL_Dtmf_CodeID\tdtmf_id.htm",
    "CL_Mch_Atr\tatr.htm",
    "CL_Mch_Atr_Strunk\tatr_vexa.htm",
    "CL_Mch_Atr_Voting\tatr_b.htm",
    "CL_Mch_FreqR\tfreq.htm",
    "CL_Mch_FreqR_Voting\tfreq_b.htm",
    "CL_Mch_Scrm_On\tscrm.htm",
    "CL_Mch_Scrm_On_Strunk\tscrm_vexa.htm",
    "CL_Mch_Scrm_On_Conv\tscrm_conv.htm",
    "CL_Mch_Scrm_On_forAnalog\tanalog.htm",
    "CL_Mch_Scrm_On_forAnalog_Conv\tanalog_conv.htm",
    "CL_Model_MdcLmr\tfirst.htm",
    "CL_Model_MdcLmr\tsecond.htm\textra field",
    "CL_Mch_No\t",
    "CL_Mch_No\tnever.htm",
    "CL_Mch_Bank\tbank.html",
    "CL_Mch_Rpt\tnoextension",
    "CL_Mch_UsedCHs\tused.htm",
    "#",
    "#GI_AppItem_KeyName_to_HtmlHelpName",
    "Monitor\tmonitor.htm",
    "Scan\tscan.htm",
    "Emergency\tkey_emer.htm",
    "#",
    "#GI_AppItem_InputFuncName_to_HtmlHelpName",
    "Emergency\tport_emer.htm",
    "Horn Alert\thorn.htm",
    "#",
};

// A copy of the data files whose help overlay holds the test tables instead of the shipped.
std::string DataWithHelpTables(const QTemporaryDir& dir) {
    // Works on a copy, so the data files the other tests load keep their own tables.
    const std::string folder = CopyOfDataFiles(dir);
    const std::string path = folder + "PQ6110KEH.OVL";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the four characters "#GI_" are replaced, so a heading becomes "#GI_Shipped_AppItem_..."
    // and lookups under the old name no longer reach it. Each table with this prefix is renamed,
    // not just the help tables. The step of 8 lands inside the new prefix, which cannot match
    // again, so the loop ends.
    for (size_t at = 0; (at = text.find("#GI_AppItem_", at)) != std::string::npos; at += 8)
        text.replace(at, 4, "#GI_Shipped_");
    std::string extra;
    for (const char* line : kHelpTables) extra += std::string(line) + "\n";
    // The test tables go in front of the last end mark, or at the end of the text when there is
    // none.
    const size_t end = text.rfind("#End_Of_Ovl");
    text.insert(end == std::string::npos ? text.size() : end, extra);
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the caller loads the folder.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

// Answers event 61 with a bank, as an open bank sheet does.
class BankSheetAnswer {
public:
    // The registration holds this object's address, so the object must stay in place until its
    // destructor removes the listener with the same function and pointer.
    explicit BankSheetAnswer(int bank) : bank_(bank) { TheEvMan().AddListener(&BankSheetAnswer::OnEvent, this); }
    ~BankSheetAnswer() { TheEvMan().RemoveListener(&BankSheetAnswer::OnEvent, this); }

private:
    static void OnEvent(void* self, const cmcEvRec& e) {
        // Other events, and this code when it is not asked as a question, pass without an answer.
        if (e.mode == cmcEvRec::Asked && e.code == ev::AskBankRange)
            TheEvMan().AnswerPair(static_cast<BankSheetAnswer*>(self)->bank_, 0);
    }
    int bank_;
};

// An index left out is 0; the fields not set here keep the defaults of cmcCellObj.
cmcCellObj Cell(const char* name, int index = 0) {
    cmcCellObj cell;
    cell.CellId = cells::CellIdOfName(name);
    cell.Index = index;
    return cell;
}

class CellHelp : public ::testing::Test {
protected:
    CellHelp() : rig(DataWithHelpTables(data)) {
        rig.MakeForm();
        // Banks of 10 channels: 0 plain, 1 VEXA, 2 type B, 3 plain.
        for (int b = 0; b < 4; ++b) SetBankChannelCount(b, 10);
        // With ten channels to a bank, channel numbers 10 to 19 fall in bank 1 and 20 to 29 in
        // bank 2; the indexes 15 and 25 used below rely on this.
        SetVEXABank(1, true);
        SetBankTypeB(2, true);
    }
    indMain& Main() { return rig.Main(); }
    indViewState& View() { return Environ()->View; }
    // Writes to the document image directly and needs that image to exist, which is why the form
    // is made first.
    void SetByte(int address, uint8_t value) { DocumentImageOrNull()->SetByte(address, value); }
    // The page of a cell and whether one was found.
    std::pair<std::string, int> Page(const cmcCellObj& cell) {
        // The result and the flag left in the view state must agree, so each lookup made through
        // here checks both.
        const int found = Main().SelectCellHelp(cell);
        EXPECT_EQ(found, View().HelpPageFound);
        return {View().HelpPageName, found};
    }

    // Must stay declared before the rig: members are built in this order, and the rig's
    // constructor argument fills this folder. Destruction runs in reverse, so the folder is
    // deleted only after the rig is gone.
    QTemporaryDir data;
    MainRig rig;
};

TEST_F(CellHelp, TableSearch) {
    struct Case {
        const char* what;
        const char* table;
        const char* item;
        int found;
        const char* page;
    };
    // CL_Model_MdcLmr has two lines and the second gives the page. CL_Mch_No has an empty page
    // first, which counts as found and stops the search before "never.htm".
    const Case cases[] = {
        {"plain line", "GI_AppItem_CellName_to_HtmlHelpName", "CL_Mch_Atr", 1, "atr.htm"},
        {"later line wins, extra fields ignored", "GI_AppItem_CellName_to_HtmlHelpName", "CL_Model_MdcLmr", 1,
         "second.htm"},
        {"empty page ends the search", "GI_AppItem_CellName_to_HtmlHelpName", "CL_Mch_No", 1, ""},
        {"no line", "GI_AppItem_CellName_to_HtmlHelpName", "CL_Nothing", 0, ""},
        {"whole field, case-sensitive", "GI_AppItem_KeyName_to_HtmlHelpName", "monitor", 0, ""},
        {"empty item", "GI_AppItem_KeyName_to_HtmlHelpName", "", 0, ""},
    };
    for (const Case& c : cases) {
        // A page left from before shows whether a failed search clears the name: it must end up
        // empty, not "before.htm".
        View().HelpPageName = "before.htm";
        EXPECT_EQ(Main().LookupHelpPage(c.table, c.item), c.found) << c.what;
        EXPECT_EQ(View().HelpPageName, c.page) << c.what;
    }
}

TEST_F(CellHelp, PageOfCell) {
    struct Case {
        const char* what;
        cmcCellObj cell;
        std::function<void()> setup;
        const char* page;
    };
    // Base addresses in the document image. Keys take one byte each, with the shift layer 16 bytes
    // on (8 and 24 for the same key). Ports take two bytes each, so port 2 is at 2 and 3 and port
    // 5 at 8 and 9.
    constexpr int kKeys = 106681, kPorts = 110012;
    // The cases run in order on one document, so bytes and flags set by one remain for the next.
    // CL_Mch_FreqR has a line only for the type-B variant, so index 15 in the VEXA bank falls back
    // to the plain page. "Emergency" stands in both the key and the port table with different
    // pages, which shows which table was searched.
    const Case cases[] = {
        {"DTMF code, index 5", Cell("CL_Dtmf_Code", 5), {}, "dtmf.htm"},
        {"DTMF code, index 6: emergency code", Cell("CL_Dtmf_Code", 6), {}, "dtmf_emer.htm"},
        {"DTMF code, index 7: ID code", Cell("CL_Dtmf_Code", 7), {}, "dtmf_id.htm"},
        {"channel of a plain bank", Cell("CL_Mch_Atr", 5), {}, "atr.htm"},
        {"channel of a VEXA bank", Cell("CL_Mch_Atr", 15), {}, "atr_vexa.htm"},
        {"channel of a type-B bank", Cell("CL_Mch_Atr", 25), {}, "atr_b.htm"},
        {"VEXA bank without a variant", Cell("CL_Mch_FreqR", 15), {}, "freq.htm"},
        {"plain bank's own variant", Cell("CL_Mch_Scrm_On", 35), {}, "scrm_conv.htm"},
        {"VEXA bank's scrambler", Cell("CL_Mch_Scrm_On", 15), {}, "scrm_vexa.htm"},
        {"analog scrambler, bank not conventional", Cell("CL_Mch_Scrm_On_forAnalog", 5),
         [this] { View().BankConvFlags[0] = 0; }, "analog.htm"},
        {"analog scrambler, conventional bank", Cell("CL_Mch_Scrm_On_forAnalog", 5),
         [this] { View().BankConvFlags[0] = 1; }, "analog_conv.htm"},
        {"key, normal layer", Cell("CL_KDisp_Key_Conv_P0"), [this] { SetByte(kKeys + 2, 15); }, "monitor.htm"},
        {"key, function changed", Cell("CL_KDisp_Key_Conv_P0"), [this] { SetByte(kKeys + 2, 16); }, "scan.htm"},
        {"key, shift layer 16 further", Cell("CL_MdlImgDisp_Key_Shift_ExtEmr"),
         [this] { SetByte(kKeys + 8, 15); SetByte(kKeys + 24, 85); }, "key_emer.htm"},
        {"key without a listed function", Cell("CL_KDisp_Key_Conv_Lower"), [this] { SetByte(kKeys + 15, 200); }, ""},
        {"input port", Cell("CL_OptPort_InOut_2"), [this] { SetByte(kPorts + 2, 0x80); SetByte(kPorts + 3, 1); },
         "port_emer.htm"},
        {"output port", Cell("CL_OptPort_InOut_5"), [this] { SetByte(kPorts + 8, 0x00); SetByte(kPorts + 9, 1); },
         "horn.htm"},
    };
    for (const Case& c : cases) {
        // Calling an empty std::function throws, so cases without a setup are skipped here.
        if (c.setup) c.setup();
        EXPECT_EQ(Page(c.cell).first, c.page) << c.what;
    }
}

TEST_F(CellHelp, ChannelPastTheBankTakesTheBankItsIndexNames) {
    // The bank sheet of bank 0 is open: index 3 is its channel 4; index 15 lies past its last
    // channel (9) and stands for channel number 15, in the VEXA bank 1.
    BankSheetAnswer sheet(0);
    // The listener above must be alive for these calls, as it supplies bank 0 as the open bank. In
    // a plain bank this cell stays as it is.
    EXPECT_EQ(BankVariantCellId(cells::CellIdOfName("CL_Mch_Atr"), 3), cells::CellIdOfName("CL_Mch_Atr"));
    EXPECT_EQ(BankVariantCellId(cells::CellIdOfName("CL_Mch_Atr"), 15), cells::CellIdOfName("CL_Mch_Atr_Strunk"));
    EXPECT_EQ(BankVariantCellId(cells::CellIdOfName("CL_Mch_Text"), 25), cells::CellIdOfName("CL_Mch_Text_Voting"));
    // The same index 3 gives a "_Conv" variant here, so a plain bank changes some cells and leaves
    // others.
    EXPECT_EQ(BankVariantCellId(cells::CellIdOfName("CL_Mch_Encryption_No"), 3),
              cells::CellIdOfName("CL_Mch_Encryption_No_Conv"));
    // A cell that is no channel cell keeps its id, even with an index that would fall in the VEXA
    // bank.
    EXPECT_EQ(BankVariantCellId(cells::CellIdOfName("CL_Dtmf_Code"), 15), cells::CellIdOfName("CL_Dtmf_Code"));
}

TEST_F(CellHelp, ModelImageRequestWaitsForAnHtmPage) {
    View().ModelImageHelpMode = 2;
    View().ModelImageGridRow = 7;
    Main().SelectCellHelpAtRow(Cell("CL_Mch_UsedCHs"), 4);  // another row: no request
    EXPECT_EQ(View().ModelImageHelpPending, 0);
    // With the grid row at 7, it is row 5 that starts the request; row 4 did not, although its
    // cell has an ".htm" page.
    Main().SelectCellHelpAtRow(Cell("CL_Mch_Bank"), 5);  // its row: pending, ".html" does not do
    EXPECT_EQ(View().ModelImageHelpPending, 1);
    Main().SelectCellHelpAtRow(Cell("CL_Mch_Rpt"), 1);  // no extension does not do either
    EXPECT_EQ(View().ModelImageHelpPending, 1);
    EXPECT_EQ(View().ModelImageHelpPage, "");
    // Once the request is pending the row no longer matters: row 1 completes it, and the page is
    // stored as the pending mark is cleared.
    Main().SelectCellHelpAtRow(Cell("CL_Mch_UsedCHs"), 1);  // any cell's ".htm" page does
    EXPECT_EQ(View().ModelImageHelpPending, 0);
    EXPECT_EQ(View().ModelImageHelpPage, "used.htm");
}

// Runs without the fixture, so the lookup goes through the tables under their own names, which the
// other tests rename.
TEST(CellHelpShipped, ShippedTablesAnswerTheirCells) {
    MainRig rig;
    rig.MakeForm();
    cmcCellObj cell;
    cell.CellId = cells::CellIdOfName("CL_Mch_Atr");
    EXPECT_EQ(rig.Main().SelectCellHelp(cell), 1);
    EXPECT_EQ(Environ()->View.HelpPageName, "channels.htm");
}

}  // namespace
