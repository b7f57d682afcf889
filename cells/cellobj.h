// Cell definitions: every cell of the program (a grid cell, a menu item, a tool button, a tree
// node, an option of a pick list, a row of the warning check) is described by a short text of
// the text table. ParseCellDefinition turns one such text into a cmcCellObj: which cell it is
// (category, cell id, index), how it is laid out and drawn (alignment and the attribute
// letters), in which model configurations it exists (the model flags), its colour, font,
// picture, pop-up menu name and caption.
//
// Definition syntax, in short: "caption{attributes}" with the caption escapes \n, \_ (blank),
// \(@chN+k) (a loop counter's value) and \x (x itself); '|' separates definitions ('\|' is a
// bar in the caption). Attribute letters < ^ > ~ - _ W H + B U X Q Z S R T, '!' negating the
// next one, and groups in parentheses: ($macro) ("CellModel_" keys), (Color=name),
// (Font=description), (%CT_cat.CL_id[index]:name), (@chN++) and (@chN=k), (ImageIndex=n),
// (PopupMenu=name), (Flagc=0|1).
//
// All definition texts are our own data: an unknown category or cell id name, a bad loop
// counter reference or a missing macro key is a defect of the program's files and ends the
// program through FatalDefect.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cells/cellvocab.h"
#include "common/fontcolor.h"

class cmcGTex;

// The loop counters @ch0..@ch9 of the sheet being built.
using CellLoopCounters = std::array<int32_t, 10>;


// Numbers of the model flags (bit numbers of cmcCellObj::ModelFlags). Number 9 has no flag.
enum CellFlag : int {
    kFlag0 = 0,  // menus: checked; tree: maker mode only
    kFlag1 = 1,  // menus: hidden
    kFlag2 = 2,  // menus: disabled
    kFlag3 = 3,  // menus: the engine replaced the caption
    kFlag4 = 4,
    kFlag5 = 5,
    kFlag6 = 6,  // tree: adjustment mode only
    kFlag7 = 7,
    kFlag8 = 8,
    kFlagA = 10,  // NXDN multi-site trunking
    kFlagB = 11,  // NXDN single-site trunking
    kFlagC = 12,  // NXDN conventional
    kFlagD = 13,  // NXDN digital
    kFlagE = 14,  // LTR
    kFlagF = 15,  // analog signalling or LTR
    kFlagG = 16,  // 2-tone
    kFlagH = 17,  // 5-tone
    kFlagI = 18,  // TOLQ
    kFlagJ = 19,  // MDC
    kFlagK = 20,  // NXDN digital or TOLQ
    kFlagL = 21,  // single- or multi-site trunking
    kFlagM = 22,  // single-site, multi-site trunking or LTR
    kFlagN = 23,  // variants with a display: ViewType 0, 1, 3
    kFlagO = 24,  // variants without a display: ViewType 2, 4
    kFlagP = 25,  // hand-held variants: ViewType 0, 1, 2
    kFlagQ = 26,  // mobile variants: ViewType 3, 4
    kFlagR = 27,  // never in this model
    kFlagS = 28,
    kFlagT = 29,
    kFlagZ = 30,  // tree: never shown
};

// The model flag number of a flag letter of a "(Flagc=v)" group: '0'..'8', 'A'..'T', 'Z'; -1
// for any other character.
int CellFlagOfLetter(char c);

class cmcCellObj {
public:
    cmcCellObj();
    // Every field is a value, so a copy is the deep copy of Assign.
    cmcCellObj(const cmcCellObj&) = default;
    cmcCellObj& operator=(const cmcCellObj&) = default;
    cmcCellObj(cmcCellObj&&) = default;
    cmcCellObj& operator=(cmcCellObj&&) = default;

    // The definition this one starts from (a sheet's or menu's basic cell); not owned.
    cmcCellObj* Parent = nullptr;
    // The loop counters of the sheet being built; set only during one parse, null otherwise.
    CellLoopCounters* LoopCounters = nullptr;
    int32_t Category = cells::kNoCategory;  // 0..83, kNoCategory none
    int32_t CellId = cells::kNoCellId;      // 0..2929, kNoCellId: a plain text cell
    int32_t Index = 0;                    // record or list entry, row number, option value
    // The name of the reference group: a menu item's shortcut, the sheet reference a tree node
    // opens, the name the warning check reports. None is not "".
    std::optional<std::string> Name;
    int32_t ImageIndex = -1;  // picture of the owner's image list; -1 none

    // Layout attributes.
    uint8_t HAlign = 0;      // 0 left, 1 centre, 2 right
    uint8_t VAlign = 0;      // 0 top, 1 middle, 2 bottom
    bool FitWidth = false;   // 'W': the column widens to the caption
    bool FitHeight = false;  // 'H': the row grows to the caption
    bool JoinLeft = false;   // '+': continues the cell on its left
    bool LineBottom = false;  // 'B'
    bool LineTop = false;     // 'U'
    uint8_t RightBar = 0;     // 0 none, 1 full height ('X'), 2 lower three tenths ('Q'), 3 none ('Z')
    bool Selectable = false;  // 'S': the cursor may stop on the cell
    bool KeepWidth = false;   // 'R': the column width is clamped and remembered
    bool FollowLeft = false;  // 'T': belongs to the selectable cell on its left

    // The model flags, bit n = flag number n (CellFlag).
    uint32_t ModelFlags = 0;

    TColor Color = clWindow;  // background
    // The cell's own font; none means the owner's basic-cell font.
    std::optional<TFont> Font;
    // The cell's own pop-up menu name (see GetPopupMenuName).
    std::optional<std::string> PopupMenu;
    // The caption (the definition outside the braces, escapes applied); none reads as "".
    std::optional<std::string> Caption;

    bool Flag(int number) const { return number >= 0 && number < 32 && (ModelFlags >> number & 1u) != 0; }
    void SetFlag(int number, bool on);

    // Frees the texts and the font; cell id none, picture -1, every attribute and flag 0,
    // colour clWindow. Category, index and loop counters stay. Then, with a parent, copies the
    // parent's whole definition (category, cell id, index, picture, attributes, flags, colour,
    // name and caption), but never its font or pop-up menu name.
    void Reset();
    // Copy of every field, the font included (the same as assignment).
    void Assign(const cmcCellObj& source);
    void SetCaption(std::string_view text);
    // The caption, or "" when there is none.
    const std::string& GetCaption() const;
    // The own pop-up menu name when set and not empty, else the parent's, recursively; none
    // when no definition of the chain has one.
    std::optional<std::string> GetPopupMenuName() const;
    // {category, cell id, index} as three 32-bit integers (the payload of the cursor-moved
    // event).
    std::array<int32_t, 3> GetCellRef() const;
    // Frees name, caption, pop-up menu name and font.
    void FreeTexts();

private:
    // Copies every definition field but the parent, loop counters, font and pop-up menu name.
    void CopyDefinition(const cmcCellObj& source);
};

// Parses the first definition of `text` into `cell`, starting from `parent` (which becomes the
// cell's parent), with the loop counters of the sheet being built (null outside sheets). With
// skip 1 the cell only takes the parent's values (callers that count a row's cells). Returns
// the rest of the text after the first unescaped '|' (a view into `text`; empty when none), so
// callers loop while it is not empty: "a|b|c" gives three cells.
std::string_view ParseCellDefinition(cmcCellObj& cell, std::string_view text, CellLoopCounters* counters,
                                     cmcCellObj* parent, int skip = 0);

// While one is in place, the cell models ("$Name": the key "CellModel_Name") of the
// definitions parsed are looked up first in `table` (the private description table of a
// pop-up editor), then in the program's text table.
class ScopedCellModelTable {
public:
    explicit ScopedCellModelTable(cmcGTex& table);
    ~ScopedCellModelTable();
    ScopedCellModelTable(const ScopedCellModelTable&) = delete;
    ScopedCellModelTable& operator=(const ScopedCellModelTable&) = delete;

private:
    cmcGTex* previous_ = nullptr;
};

// The number of the first set model flag in the order Flag0 .. Flag8, FlagA .. FlagT, FlagZ;
// 0 when none is set (as for Flag0).
int IndexOfFirstCellFlag(const cmcCellObj& cell);
// True when the model options and the radio variant (ViewType) of the document host rule the
// cells of that flag out.
bool IsFlagHidden(int number);
// IsFlagHidden of the cell's first model flag: only the first set flag counts.
bool IsCellHiddenByModel(const cmcCellObj& cell);

// The same rule on given options, for tests and callers that hold them.
struct ModelOptionFlags;
bool IsFlagHiddenFor(int number, const ModelOptionFlags& options, int view_type);
