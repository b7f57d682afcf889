// The print lists: the sheets of the settings tree, with the repeater and talk-group sheets
// of the banks that have them right after the third node.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "cells/cellobj.h"
#include "common/cmcEeprom.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/imageops.h"
#include "sheets/cuiTree.h"
#include "tests/mainwin/mainrig.h"
#include "tests/support/pdfprint.h"
#include "tools/cuiPreview.h"
#include "tools/cuiPrinter.h"
#include "tools/printlayout.h"
#include "common/cmcTask.h"
#include "common/cmcGTex.h"

namespace {

using Strings = std::vector<std::string>;

// The sheet references of the tree's nodes that carry a cell.
Strings TreeRefs(indMain& main) {
    Strings refs;
    for (QTreeWidgetItem* node : main.Tree->Nodes())
        if (const cmcCellObj* cell = cuiTree::CellOf(node); cell && cell->Name) refs.push_back(*cell->Name);
    return refs;
}

// The tree's list with `banks` inserted after the third node.
Strings WithBankSheets(indMain& main, const Strings& banks) {
    Strings refs;
    int index = 0;
    for (QTreeWidgetItem* node : main.Tree->Nodes()) {
        if (const cmcCellObj* cell = cuiTree::CellOf(node); cell && cell->Name) refs.push_back(*cell->Name);
        if (index++ == 2) refs.insert(refs.end(), banks.begin(), banks.end());
    }
    return refs;
}

TEST(PrintLists, BankSheetsFollowTheThirdNode) {
    MainRig rig;
    rig.MakeForm();
    indMain& main = rig.Main();
    ASSERT_GE(main.Tree->Nodes().size(), 3u);
    cmcEeprom& image = *DocumentImageOrNull();

    // Neither repeater banks nor talk groups: exactly the tree.
    EXPECT_EQ(main.TreeSheetList(-1), TreeRefs(main));
    EXPECT_EQ(main.RepeaterPrint, 0);

    // A VEXA bank with an empty VEXA list but talk-group bytes: only its talk-group sheet.
    SetVEXABank(2, true);
    image.SetByte(137802 + 2 * 2 + 1, 5);
    image.SetByte(137786 + 2 * 2, 7);  // the other table's bytes do not count for a VEXA bank
    EXPECT_EQ(main.TreeSheetList(-1), WithBankSheets(main, {"GI_Sheet_DIG_RXTG,R 9,2"}));
    EXPECT_EQ(main.RepeaterPrint, 1);

    // A repeater bank with entries (its talk-group bytes are not looked at) and a VEXA bank with
    // VEXA entries.
    SetRptBank(1, true);
    SetBankListCount(1, 3, kKindRpt);
    image.SetByte(137786 + 2 * 1, 9);
    SetVEXABank(3, true);
    SetBankListCount(3, 2, kKindVexaRpt);
    image.SetByte(137786 + 2 * 5, 1);
    EXPECT_EQ(main.TreeSheetList(-1),
              WithBankSheets(main, {"GI_Sheet_RptSetWin,R 9,1", "GI_Sheet_DIG_RXTG,R 9,2",
                                    "GI_Sheet_RptSetWin_VEXA,R 9,3", "GI_Sheet_DIG_RXTG,R 9,5"}));

    // The bank operation-letter list: the first three nodes, then the bank sheets.
    Strings first;
    for (int i = 0; i < 3; ++i)
        if (const cmcCellObj* cell = cuiTree::CellOf(main.Tree->Nodes()[i]); cell && cell->Name)
            first.push_back(*cell->Name);
    first.insert(first.end(), {"GI_Sheet_RptSetWin,R 9,1", "GI_Sheet_DIG_RXTG,R 9,2", "GI_Sheet_RptSetWin_VEXA,R 9,3",
                               "GI_Sheet_DIG_RXTG,R 9,5"});
    EXPECT_EQ(main.TreeSheetList(3), first);
}

TEST(PrintLists, ShortTreeGetsNoBankSheets) {
    MainRig rig;
    rig.MakeForm();
    indMain& main = rig.Main();
    SetVEXABank(2, true);
    DocumentImageOrNull()->SetByte(137802 + 4, 5);
    // Only two nodes left.
    while (main.Tree->Nodes().size() > 2) delete main.Tree->Nodes().back();
    EXPECT_EQ(main.TreeSheetList(-1), TreeRefs(main));
}

}  // namespace

namespace {

// The controller with the list printing recorded.
class ListMain : public indMain {
public:
    using indMain::indMain;
    void PrintSheetList(const std::vector<std::string>& list) override { printed.push_back(list); }
    std::vector<Strings> printed;
};

TEST(PrintLists, SiteListPrintsAloneInListMode) {
    MainRig rig({}, [](const std::string& folder) { return std::make_unique<ListMain>(folder); });
    rig.MakeForm();
    auto& main = static_cast<ListMain&>(rig.Main());
    main.ShowSheet("GI_Sheet_Multisite_SiteList,m");
    ASSERT_TRUE(main.CurrentSheet);
    ASSERT_EQ(main.CurrentSheet->GetSpec(), "GI_Sheet_Multisite_SiteList,m");
    main.PrintCurrentSheet();
    EXPECT_EQ(main.printed, std::vector<Strings>{Strings{"GI_Sheet_Multisite_SiteList,m"}});
    main.PrintTreeSheets();
    ASSERT_EQ(main.printed.size(), 2u);
    EXPECT_EQ(main.printed[1], main.TreeSheetList(-1));
}

}  // namespace

namespace {

// `text` with every run of blanks made one space (the PDF's text comes out so).
std::string OneSpaced(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// Print All through the controller's printer into a PDF: the preview's Print is pressed, the
// list is sent by ticking the printer's task by hand, and the PDF holds the sheets of the list in
// order, each with its own pages.
TEST(PrintLists, PrintAllToPdfHoldsThePagesOfTheList) {
    QTemporaryDir out;
    const QString pdf = out.filePath("all.pdf");
    PdfPrintBackend backend(pdf);
    MainRig rig;
    rig.MakeForm();
    indMain& main = rig.Main();
    main.Printer = std::make_unique<cuiPrinter>(rig.form.get(), &backend);
    struct FreePrinter {
        indMain& main;
        ~FreePrinter() { main.Printer.reset(); }  // before the backend goes
    } free_printer{main};
    int previews = 0, preview_pages = 0;
    auto previous = cuiPreview::SetRunHook([&](cuiPreview& preview) {
        ++previews;
        preview_pages = preview.PageCounter() + 1;
        preview.PrintButton()->click();
    });
    struct RestoreHook {
        cuiPreview::RunHook hook;
        ~RestoreHook() { cuiPreview::SetRunHook(std::move(hook)); }
    } restore{std::move(previous)};

    // A small document: the first three nodes, then one VEXA bank's talk-group sheet.
    while (main.Tree->Nodes().size() > 3) delete main.Tree->Nodes().back();
    SetVEXABank(2, true);
    DocumentImageOrNull()->SetByte(137802 + 2 * 2 + 1, 5);
    const Strings list = main.TreeSheetList(-1);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back(), "GI_Sheet_DIG_RXTG,R 9,2");
    main.ShowSheet(list.front());
    ASSERT_TRUE(main.CurrentSheet);

    main.PrintTreeSheets();
    ASSERT_EQ(previews, 1);
    ASSERT_TRUE(main.Printer->ListJobActive());
    main.Printer->Task()->stop();  // the test ticks the task itself
    for (size_t i = 0; i < list.size() && main.Printer->ListJobActive(); ++i) main.Printer->Task()->Dispatch();
    ASSERT_FALSE(main.Printer->ListJobActive());
    EXPECT_TRUE(main.Printer->PrintList().empty());
    EXPECT_TRUE(rig.boxes.Shown().empty());

    // Each sheet's pages, in the list's order: its first page carries its title.
    QPrinter& printer = backend.Printer();
    const WinRect margins = PrintableRect(LookupText("GI_Sys_Printer_Margins", 0), printer.logicalDpiY(),
                                          printer.width(), printer.height());
    const int total = PdfPages(pdf);
    EXPECT_EQ(total, preview_pages);
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    int page = 1;
    Strings printed;
    for (const std::string& sheet_ref : list) {
        SCOPED_TRACE(sheet_ref);
        const int pages = main.Printer->PrintSheet(printer, sheet_ref, margins, true, false);
        if (pages == 0) continue;  // a sheet that may not be printed (the top page)
        printed.push_back(sheet_ref);
        std::unique_ptr<cuiSheet> sheet = main.CreateSheet(&host, sheet_ref);
        sheet->Show();  // builds it, title included
        const std::string title = sheet->GetTitle();
        ASSERT_FALSE(title.empty());
        EXPECT_NE(OneSpaced(PdfPageText(pdf, page)).find(OneSpaced(title)), std::string::npos) << "page " << page;
        page += pages;
    }
    EXPECT_EQ(page - 1, total);
    // A tree sheet and the bank's talk-group sheet after it.
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.back(), "GI_Sheet_DIG_RXTG,R 9,2");
}

}  // namespace
