// The sheet factory: the class a sheet reference's tag and param call for.
#include <gtest/gtest.h>

#include <typeinfo>

#include "sheets/iuiSh_ChBank.h"
#include "sheets/iuiSh_Common.h"
#include "sheets/iuiSh_Mch.h"
#include "sheets/sheetfactory.h"
#include "tests/support/sheetbench.h"

TEST(SheetFactory, ClassOfRef) {
    struct Case {
        const char* sheet_ref;
        SheetClass expected;
    };
    // Known tags such as St_Bank, St_Common or St_AA settle the class whatever the param says.
    // Otherwise the param decides, by a whole word or by the block letter it begins with: "HNetX"
    // is neither and gives a plain sheet, while "SysRegX" still passes through its 'S'.
    const Case cases[] = {
        {"[St_Bank]GI_Sheet_BankOpLtr,Bank 3,2,0", SheetClass::ChBank},
        {"[St_ChBank]GI_Sheet_Zone,Bank 1", SheetClass::ChBank},
        {"[St_MenuCate]GI_Sheet_Sel_MenuCateList", SheetClass::ChBank},
        {"[St_Common]GI_Sheet_Common,X", SheetClass::Common},
        {"[St_Other]GI_Sheet_A,SysReg", SheetClass::Mch},
        {"GI_Sheet_A,Phone", SheetClass::Mch},
        {"GI_Sheet_A,HNet", SheetClass::Mch},
        {"[St_AA]GI_Sheet_A", SheetClass::Mch},
        {"[St_PHunt]GI_Sheet_A,", SheetClass::Mch},
        {"GI_Sheet_CallList,X", SheetClass::Mch},
        {"GI_Sheet_A,R 0,3", SheetClass::Mch},
        {"GI_Sheet_A,z", SheetClass::Mch},
        {"GI_Sheet_A,P_DC", SheetClass::Mch},
        {"GI_Sheet_A,A", SheetClass::Plain},  // 'A' is no block letter of the factory
        {"GI_Sheet_A,SysRegX", SheetClass::Mch},  // begins with 'S'
        {"GI_Sheet_A,HNetX", SheetClass::Plain},
        {"GI_Sheet_A,", SheetClass::Plain},
        {"GI_Sheet_A", SheetClass::Plain},
        {"[st_bank]GI_Sheet_A", SheetClass::Plain},  // tags compare case-sensitively
    };
    for (const Case& c : cases) EXPECT_EQ(SheetClassOfRef(c.sheet_ref), c.expected) << c.sheet_ref;
}

TEST(SheetFactory, MakesTheSheetWithItsReferenceAndParam) {
    SheetBench bench({Sheet("GI_Sheet_A", {"A{S}"})});
    auto bank = MakeSheetForRef(&bench.owner, "[St_Bank]GI_Sheet_A,Bank 3,2,0", bench.Texts(), nullptr);
    auto* as_bank = dynamic_cast<iuiSh_ChBank*>(bank.get());
    ASSERT_NE(as_bank, nullptr);
    EXPECT_EQ(bank->Key(), "GI_Sheet_A");
    EXPECT_EQ(bank->GetSpec(), "[St_Bank]GI_Sheet_A,Bank 3,2,0");
    EXPECT_EQ(bank->GetParam(), "Bank 3,2,0");
    // The bank number is the first item of the param: "Bank 3,2,0" gives 3.
    EXPECT_EQ(as_bank->BankNumber(), 3);
    EXPECT_NE(dynamic_cast<iuiSh_Common*>(
                  MakeSheetForRef(&bench.owner, "[St_Common]GI_Sheet_A", bench.Texts(), nullptr).get()),
              nullptr);
    auto list = MakeSheetForRef(&bench.owner, "GI_Sheet_A,X", bench.Texts(), nullptr);
    EXPECT_NE(dynamic_cast<iuiSh_Mch*>(list.get()), nullptr);
    auto plain = MakeSheetForRef(&bench.owner, "GI_Sheet_A", bench.Texts(), nullptr);
    ASSERT_NE(plain, nullptr);
    // A dynamic_cast to cuiSheet would also accept the derived sheets, so the exact class is
    // compared with typeid. The named reference keeps the call on the smart pointer out of the
    // typeid operand.
    const cuiSheet& plain_sheet = *plain;
    EXPECT_EQ(typeid(plain_sheet), typeid(cuiSheet));
    // After Show the grid holds the one row of the description.
    plain->Show();
    EXPECT_EQ(plain->Grid()->RowCount(), 1);
}
