// The print commands: the current sheet alone, or the list of every sheet of the settings tree
// with the repeater and talk-group sheets of the banks that have them.
#include <QTreeWidgetItem>
#include <string>
#include <vector>

#include "cells/cellobj.h"
#include "common/cmcEeprom.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/imageops.h"
#include "mainwin/indMain.h"
#include "mainwin/iuiTree.h"
#include "sheets/cuiSheet.h"
#include "sheets/cuiTree.h"
#include "tools/cuiPrinter.h"

namespace {

constexpr char kBankOpLetterSheet[] = "[St_Bank]GI_Sheet_BankOpLtr,Bank %d,%d,0";
constexpr char kSiteListSheet[] = "GI_Sheet_Multisite_SiteList,m";
// The talk-group bytes of each bank: two per bank, one table for VEXA banks and one for others.
constexpr int kVexaTalkGroups = 137802;
constexpr int kTalkGroups = 137786;

}  // namespace

void indMain::AddRepeaterSheets(std::vector<std::string>& list) {
    for (int b = 0; b < 8; ++b) {
        const std::string bank = std::to_string(b);
        if (IsRptBank(b) && BankListCount(b, kKindRpt) != 0) {
            list.push_back("GI_Sheet_RptSetWin,R 9," + bank);
            RepeaterPrint = 1;
        } else if (IsVEXABank(b) && BankListCount(b, kKindVexaRpt) != 0) {
            list.push_back("GI_Sheet_RptSetWin_VEXA,R 9," + bank);
            RepeaterPrint = 1;
        }
        if (!IsRptBank(b)) {
            const int address = (IsVEXABank(b) ? kVexaTalkGroups : kTalkGroups) + 2 * b;
            if (DocumentByte(address) != 0 || DocumentByte(address + 1) != 0) {
                list.push_back("GI_Sheet_DIG_RXTG,R 9," + bank);
                RepeaterPrint = 1;
            }
        }
    }
    PrintOffset = 0;
}

std::vector<std::string> indMain::TreeSheetList(int first_nodes) {
    std::vector<std::string> list;
    if (!Tree) return list;
    int index = 0;
    bool banks_added = false;
    for (QTreeWidgetItem* node : Tree->Nodes()) {
        if (first_nodes >= 0 && index >= first_nodes) break;
        const cmcCellObj* cell = cuiTree::CellOf(node);
        if (cell && cell->Name) list.push_back(*cell->Name);
        if (index == 2) {
            AddRepeaterSheets(list);
            banks_added = true;
        }
        ++index;
    }
    // A limited list always ends with the bank sheets; the whole tree only has them after its
    // third node.
    if (first_nodes >= 0 && !banks_added) AddRepeaterSheets(list);
    return list;
}

void indMain::PrintSheetList(const std::vector<std::string>& list) {
    if (!Printer || Printer->ListJobActive()) return;
    Printer->PrintList() = list;
    Printer->Print(1, CurrentSheet.get());
}

void indMain::PrintCurrentSheet() {
    const std::string sheet_ref = CurrentSheet ? CurrentSheet->GetSpec() : std::string();
    if (sheet_ref == kBankOpLetterSheet) {
        PrintBankOpLetterSheets();
    } else if (sheet_ref == kSiteListSheet) {
        PrintSiteList();
    } else {
        TheEvMan().SendText(ev::CloseCellEditors, "");
        if (Printer && CurrentSheet) Printer->Print(0, CurrentSheet.get());
    }
}

void indMain::PrintBankOpLetterSheets() {
    TheEvMan().SendText(ev::CloseCellEditors, "");
    // The first three nodes, then the bank sheets (added after the third node).
    PrintSheetList(TreeSheetList(3));
}

void indMain::PrintSiteList() {
    TheEvMan().SendText(ev::CloseCellEditors, "");
    PrintSheetList({kSiteListSheet});
}

void indMain::PrintTreeSheets() {
    TheEvMan().SendText(ev::CloseCellEditors, "");
    PrintSheetList(TreeSheetList(-1));
}
