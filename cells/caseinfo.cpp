// Information cells: the columns of the auto-save list window, the fields of the
// clone-information sheet (what the connected radio reported in its last model-information
// reply) and the two cells of the language chooser. None of them reads or changes the image.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cells/casekit.h"
#include "cells/cellautosave.h"
#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "cells/editname.h"
#include "cells/editpick.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "image/document.h"
#include "image/imageops.h"

namespace cells {

namespace {

// ---- Auto-save list ----

using AutoSaveGetter = bool (CellAutoSaveList::*)(int, char*, int) const;

// How a unit-ID column replaces its texts: "(M)" always; the unused form is empty for the
// first and second ID and "-" for the joined third and fourth.
enum class UnitIds { None, Single, Joined };

// The heading cell of a sortable column: picks the sort order; only the sort column shows it.
void SortSelector(CellFrame& f, int column) {
    CellAutoSaveList* list = TheCellHost().AutoSaveList();
    int32_t order = list ? list->SortOrder() : 0;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Sort", &order, &f.Result) == 1 && list) {
        list->SetSortOrder(order == 0 ? 0 : 1);
        list->SetSortColumn(column);
        list->Sort();
        f.RefreshFlags |= RefreshAll;
    }
    if (!list || list->SortColumn() != column) f.Capsule.Text = "-";
}

std::string UnknownText() { return LookupText("GI_AutoSaveList_Param_Unknown"); }

void AutoSaveText(CellFrame& f, AutoSaveGetter getter, int size, UnitIds ids) {
    const CellAutoSaveList* list = TheCellHost().AutoSaveList();
    std::string buffer(static_cast<size_t>(size), '\0');
    const bool got = list && (list->*getter)(f.Index - 1, buffer.data(), size);
    std::string text = got ? std::string(buffer.c_str()) : std::string();
    if (got && ids != UnitIds::None) {
        if (text == "(M)")
            text = LookupText("GI_AutoSaveList_UnitId_MultipleId");
        else if (ids == UnitIds::Single ? text.empty() : text == "-")
            text = LookupText("GI_AutoSaveList_UnitId_Unused");
    }
    f.Capsule.Text = text.empty() ? UnknownText() : text;
}

template <int Column, AutoSaveGetter Getter, int Size, UnitIds Ids = UnitIds::None>
void AutoSaveColumn(CellFrame& f) {
    if (f.Index == 0)
        SortSelector(f, Column);
    else
        AutoSaveText(f, Getter, Size, Ids);
}

void AutoSaveChNo(CellFrame& f) {
    f.Capsule.Text = f.Index == 0 ? LookupText("GI_AutoSaveList_ChNo_Sort") : std::to_string(f.Index);
}

// Copies "%s" of a text into the zeroed name buffer, at most size - 1 bytes.
void FillName(std::array<uint8_t, 24>& name, const std::string& text) {
    const size_t n = std::min(text.size(), name.size() - 1);
    std::copy_n(text.begin(), n, name.begin());
}

void AutoSaveName(CellFrame& f) {
    if (f.Index == 0) {
        SortSelector(f, 0);
        return;
    }
    CellAutoSaveList* list = TheCellHost().AutoSaveList();
    const int entry = f.Index - 1;
    std::array<uint8_t, 24> name{};
    const bool got = list && list->GetRadioName(entry, reinterpret_cast<char*>(name.data()), 24);
    if (got && name[0] == 0) FillName(name, LookupText("GI_AutoSaveList_RadioName_Default"));
    if (name[0] == 0) FillName(name, UnknownText());
    if (EditPrintableName(f.Capsule, name.data(), 24, &f.Result) != 1 || !list) return;
    const std::string typed(reinterpret_cast<const char*>(name.data()), 24);
    list->SetRadioName(entry, typed.c_str(), 24);
    f.RefreshFlags |= RefreshAll;
}

// ---- Clone information ----

const std::array<uint8_t, kModelInfoSize>& Info() {
    static const std::array<uint8_t, kModelInfoSize> none{};
    const DocumentHost* host = GetDocumentHost();
    return host ? host->ModelInfo() : none;
}

// The number of the decimal digits at bytes first..first + n - 1, up to the first byte that is
// not a digit (radio input: no sign, no blanks, no locale).
long DigitsNumber(const std::array<uint8_t, kModelInfoSize>& info, int first, int n) {
    long value = 0;
    for (int i = first; i < first + n; ++i) {
        if (info[i] < '0' || info[i] > '9') break;
        value = value * 10 + (info[i] - '0');
    }
    return value;
}

// A revision character as sent; '?' for a byte that is not printable ASCII.
char Printable(uint8_t byte) { return byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '?'; }

// The DSP revision and checksum show only when byte 51 bit 0 is clear and bit 4 or 5 is set.
bool DspShown(const std::array<uint8_t, kModelInfoSize>& info) {
    return (info[51] & 0x01) == 0 && (info[51] & 0x30) != 0;
}

void CloneModel(CellFrame& f) {
    f.Capsule.Text = LookupText("GI_Mess_CloneInfo_Model") + "\n" + LookupText("GI_Mess_CloneInfo_UiType", Info()[50] & 3);
}

void CloneRevision(CellFrame& f) {
    const int rev = Info()[34];
    f.Capsule.Text = std::to_string(rev >> 4) + "." + std::to_string(rev & 0x0F);
}

void CloneRevisionDsp(CellFrame& f) {
    const auto& info = Info();
    if (!DspShown(info)) return;
    f.Capsule.Text = {Printable(info[75]), '.', Printable(info[76])};
}

// A comment of 16 characters: shown through the text editor, which never gets a key.
template <int First>
void CloneComment(CellFrame& f) {
    std::array<uint8_t, 16> text{};
    std::copy_n(Info().begin() + First, text.size(), text.begin());
    f.Capsule.Key = kKeyNone;
    int ignored = 0;
    EditPrintableName(f.Capsule, text.data(), static_cast<int>(text.size()), &ignored);
}

void CloneDigitalUnitId(CellFrame& f) {
    f.Capsule.Key = kKeyNone;
    const auto& info = Info();
    std::string text;
    if (info[53] & 0x02)
        text += std::to_string(DigitsNumber(info, 86, 5)) + " (" + LookupText("GI_Mess_CloneInfo_DigiType", 0) + ")\n";
    if (info[53] & 0x01)
        text += std::to_string(DigitsNumber(info, 91, 4)) + " (" + LookupText("GI_Mess_CloneInfo_DigiType", 1) + ")\n";
    f.Capsule.Text = text;
}

void CloneDpmrUnitId(CellFrame& f) {
    const auto& info = Info();
    char line[48];
    std::string text;
    if (info[53] & 0x02) {
        std::snprintf(line, sizeof line, "%07ld (Conventional)\n", UnpackBcd7(&info[86]));
        text += line;
    }
    if (info[53] & 0x01) {
        std::snprintf(line, sizeof line, "%07ld (Trunking)", UnpackBcd7(&info[91]));
        text += line;
    }
    f.Capsule.Text = text;
}

void CloneStunKill(CellFrame& f) {
    static const char* const kTypeKeys[] = {
        "GI_Mess_CloneInfo_StunKill_DTMF",    "GI_Mess_CloneInfo_StunKill_2Tone",     "GI_Mess_CloneInfo_StunKill_5Tone",
        "GI_Mess_CloneInfo_StunKill_TOLQ",    "GI_Mess_CloneInfo_StunKill_MDC",       "GI_Mess_CloneInfo_StunKill_Digital",
        "GI_Mess_CloneInfo_StunKill_VEXATrunk", "GI_Mess_CloneInfo_StunKill_dPMR"};
    const auto& info = Info();
    const int type = info[54] & 0x0F;
    if (type == 0 || type > 8) return;
    std::string text = LookupText(kTypeKeys[type - 1]);
    if (type == 6 || type == 7) {
        text += " ";
        if (info[54] & 0x20)
            text += FormatTextArgs(LookupText("GI_Mess_CloneInfo_StunKill_ID"), {std::to_string(DigitsNumber(info, 95, 5))});
    }
    text += FormatTextArgs(LookupText((info[54] & 0x10) ? "GI_Mess_CloneInfo_Kill" : "GI_Mess_CloneInfo_Stun"), {});
    f.Capsule.Text = text;
}

void CloneOverVolt(CellFrame& f) {
    if (Info()[53] & 0x20) f.Capsule.Text = LookupText("GI_Mess_CloneInfo_OverVolt");
}

void CloneEsn(CellFrame& f) {
    const DocumentHost* host = GetDocumentHost();
    const std::string esn = host ? host->RadioEsnText() : std::string();
    f.Capsule.Text = esn.empty() ? " " : esn;
}

void CloneCheckSum(CellFrame& f) {
    const DocumentHost* host = GetDocumentHost();
    if (host) f.Capsule.Text = host->RadioCpuSumText();
}

// "$" and the four hexadecimal characters of bytes 81..84; "$----" when one is not a digit.
void CloneCheckSumDsp(CellFrame& f) {
    const auto& info = Info();
    if (!DspShown(info)) return;
    int value = 0;
    for (int i = 81; i <= 84; ++i) {
        const int c = info[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            f.Capsule.Text = "$----";
            return;
        }
        value = value * 16 + digit;
    }
    char text[16];
    std::snprintf(text, sizeof text, "$%04X", value);
    f.Capsule.Text = text;
}

// The option and spacer fields show nothing.
void CloneNothing(CellFrame&) {}

// ---- Language ----

// Field 0 of line n of the language list; "" when the line or the field is missing.
std::string LanguageName(int n) {
    cmcGLang* lang = TheGLangOrNull();
    if (!lang || n < 0 || n >= lang->LanguageCount()) return {};
    return ExtractField(lang->LookupListText("GI_Sys_Language", n), '\t', 0).value_or(std::string());
}

void LanguageText(CellFrame& f) { f.Capsule.Text = LanguageName(f.Index); }

// The language of the language dialog, picked from the rows of "GI_Sheet_Sel_Language".
void LanguageSelect(CellFrame& f) {
    indEnviron* env = Environ();
    int32_t value = env ? env->Language : 0;
    if (EditRefPick(f.Capsule, "GI_Sheet_Sel_Language", Flex_Language_ChNo, &value, 0, "Y", &f.Result) == 1 && env)
        env->Language = value;
    f.Capsule.Text = LanguageName(env ? env->Language : 0);
}

}  // namespace

void RegisterInfoCases() {
    using L = CellAutoSaveList;
    RegisterCellCase(CL_AutoSaveList_ChNo, &AutoSaveChNo);
    RegisterCellCase(CL_AutoSaveList_Name, &AutoSaveName);
    RegisterCellCase(CL_AutoSaveList_CpuRev, &AutoSaveColumn<1, &L::GetCpuRev, 5>);
    RegisterCellCase(CL_AutoSaveList_UnitID, &AutoSaveColumn<2, &L::GetUnitId1, 13, UnitIds::Single>);
    RegisterCellCase(CL_AutoSaveList_UnitID_Single, &AutoSaveColumn<3, &L::GetUnitId2, 13, UnitIds::Single>);
    RegisterCellCase(CL_AutoSaveList_UnitID_Multi, &AutoSaveColumn<4, &L::GetUnitId34, 13, UnitIds::Joined>);
    RegisterCellCase(CL_AutoSaveList_TimeStamp, &AutoSaveColumn<5, &L::GetTimeStamp, 21>);
    RegisterCellCase(CL_AutoSaveList_Version, &AutoSaveColumn<6, &L::GetBuild, 10>);
    RegisterCellCase(CL_AutoSaveList_ESN, &AutoSaveColumn<7, &L::GetEsn, 14>);

    RegisterCellCase(CL_CloneInfo_Model, &CloneModel);
    RegisterCellCase(CL_CloneInfo_Revision, &CloneRevision);
    RegisterCellCase(CL_CloneInfo_Revision_DSP, &CloneRevisionDsp);
    RegisterCellCase(CL_CloneInfo_Comment1, &CloneComment<2>);
    RegisterCellCase(CL_CloneInfo_Comment2, &CloneComment<18>);
    RegisterCellCase(CL_CloneInfo_Digital_UnitID, &CloneDigitalUnitId);
    RegisterCellCase(CL_CloneInfo_Dpmr_UnitID, &CloneDpmrUnitId);
    RegisterCellCase(CL_CloneInfo_StunKill, &CloneStunKill);
    RegisterCellCase(CL_CloneInfo_OverVolt, &CloneOverVolt);
    RegisterCellCase(CL_CloneInfo_Esn, &CloneEsn);
    RegisterCellCase(CL_CloneInfo_CheckSum, &CloneCheckSum);
    RegisterCellCase(CL_CloneInfo_CheckSum_DSP, &CloneCheckSumDsp);
    RegisterCellCase(CL_CloneInfo_Option, &CloneNothing);
    RegisterCellCase(CL_CloneInfo_Dummy, &CloneNothing);

    RegisterCellCase(CL_Language_Text, &LanguageText);
    RegisterCellCase(CL_Langage_Select, &LanguageSelect);
}

}  // namespace cells
