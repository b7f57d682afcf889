// Small operations on the memory image shared by the record codecs, the list operations, the
// sheets and the cell engine: packed decimal digits, coded references, the banks of memory
// channels and their types, the per-bank repeater lists, list and profile counts, and the
// finders that give the n-th entry of a filtered list.
//
// Unless an operation takes an image it works on the document image (DocumentImageOrNull);
// without a document it reads zeros and writes nothing. Counts read from the image are only
// used as numbers; walks over records stop at the list's capacity.
#pragma once

#include <cstdint>

#include "image/datCh.h"

class cmcEeprom;

// ---- Model helpers ----

// Record kind of the memory channels for a model type: 2 for model type 1, else 1.
ChKind ChannelKindOfVariant(int model_type);
// Record kind of the memory channels for the current model (the ModelType setting).
ChKind GetChannelKind();
// Number of fixed items before the status-list entries in a digital-status choice.
int GetStatusListLead(int use);

// ---- Digits and references ----

// Four packed decimal digits (high nibble of bytes[0] first); 65535 when a digit is above 9.
int Bcd4ToInt(const uint8_t* bytes);
// Fills n bytes with FF, then writes the last four decimal digits of the value into the first
// two bytes (as far as n allows).
void IntToBcd4(int value, uint8_t* buffer, int n);
// The first 7 packed decimal digits of 4 bytes as a number (the last nibble is not used).
long UnpackBcd7(const uint8_t* bytes);

struct ChRef {
    int type = 0;
    int number = 0;
    int flag = 0;
};
// type 14: number + 200 (+ 100 with the flag); other types: type (+ 100 with the flag). The
// code is unambiguous only for type-14 numbers below 100.
int EncodeChRef(int type, int number, int flag);
ChRef DecodeChRef(int value);

// ---- Banks of memory channels (counts and types from the document image) ----

inline constexpr int kNoBank = 8;

int BankChannelCount(int bank);
int BankChannelCountOf(const cmcEeprom& image, int bank);
int SetBankChannelCount(int bank, int count);
int BankFirstChannel(int bank);
int BankFirstChannelOf(const cmcEeprom& image, int bank);
int BankLastChannel(int bank);
int TotalBankChannels();
int TotalBankChannelsOf(const cmcEeprom& image);
// The bank holding 0-based channel index i; kNoBank when none.
int BankOfChannel(int index);
// The first bank at which the running sum of counts reaches n (1-based); 0 when none.
int BankOfChannelNumber(int n);
int CountUsedChannelsInBank(int bank);
int CountUsedChannels();
int CountNonEmptyBanks();
int FindNonEmptyBank(int n);
int CountBanksNotTypeB();
int FindBankNotTypeB(int n);
int CountBankGroup(int flag);
int FindBankInGroup(int n, int flag);

bool IsRptBank(int bank);
bool SetRptBank(int bank, bool on);
bool IsBankTypeB(int bank);
bool SetBankTypeB(int bank, bool on);
bool IsVEXABank(int bank);
bool SetVEXABank(int bank, bool on);
bool IsBankTypeD(int bank);
bool SetBankTypeD(int bank, bool on);
bool IsBankTypeE(int bank);
bool SetBankTypeE(int bank, bool on);
bool IsBankTypeF(int bank);
bool IsBankTypeG(int bank);

// ---- Repeater lists of a bank (kind 25 LTR, kind 30 VEXA; other kinds 0) ----

int BankListCount(int bank, ChKind kind);
int ImageBankListCount(const cmcEeprom& image, int bank, ChKind kind);
int BankListCountOf(int bank, int ignored, ChKind kind);
int SetBankListCount(int bank, int count, ChKind kind);
int BankListFirst(int bank, ChKind kind);
int BankListLast(int bank, ChKind kind);
int BankListTotal(ChKind kind);
int BankListCapacity(ChKind kind);
int BankOfListEntry(int index, ChKind kind);
// The bank of the sheet on show: the first answer to the event hub's AskCurrentBank; 0 when
// nobody answers. The answer is the sheet's number: callers check it like any bank number.
int QueryCurrentBank();

// ---- List and profile counts ----

int GetListCount(ChKind kind);
void ImageSetListCount(cmcEeprom& image, int count, ChKind kind);
void SetListCount(int count, ChKind kind);
void IncListCount(ChKind kind);
void DecListCount(ChKind kind);
int GetProfileCount(ChKind kind);
int ImageProfileCount(const cmcEeprom& image, ChKind kind);
void ImageSetProfileCount(cmcEeprom& image, int count, ChKind kind);
void SetProfileCount(int count, ChKind kind);
void IncProfileCount(ChKind kind);
void DecProfileCount(ChKind kind);
// Capacity of a profile list: 128 for kinds 53..58, 32 for 59..63, else 0.
int ProfileCapacity(ChKind kind);

// Tables this model does not have: fixed answers.
int MenuCateCount();
void IncMenuCateCount();
void DecMenuCateCount();
void SetMenuCateCount(int count);
int MultisiteListCount();
int TrunkSysRegCount();
int TrunkHNetCount();
int TrunkPhoneCount();
bool IsTrunkAaTable(int n);
bool IsTrunkChIdTable(int n);
bool IsTrunkSHuntTable(int n);
bool IsTrunkPHuntTable(int n);
int TrunkAaCount(int n);
int TrunkChIdCount(int n);
int TrunkSHuntCount(int n);
int TrunkPHuntCount(int n);
int TrunkChIdTableOfRow(int row);
int TrunkAaFirst(int n);
int TrunkAaLast(int n);
int TrunkChIdFirst(int n);
int TrunkChIdLast(int n);
int TrunkSHuntFirst(int n);
int TrunkSHuntLast(int n);
int TrunkPHuntFirst(int n);
int TrunkPHuntLast(int n);
int TrunkNetworkRowCount(int index);

// ---- Call-list filters (entries decoded from the document image) ----

// use 1 talk group, 2 individual, 3 any; record is the working record the entry is decoded in.
bool IsCallListUsableAs(int index, datCh& record, int use);
int CountCallListOfType(int n, int use);
int CountCallListInd();
int CountCallListTg();
int FindCallListInd(int n);
int FindCallListTg(int n);
int FindCallListAny(int n);
// Whether dPMR common profile `index` may serve the use of kind 57 (conventional) or 58
// (trunking): its two call-list references are both usable for it.
bool IsDpmrProfileUsable(int index, ChKind kind);
int FindDpmrConvProfile(int n);
int FindDpmrTrunkProfile(int n);

// ---- Digital status lists (kind 23) ----

bool IsDigStatusBlockedForUse(const cmcEeprom& image, int use, int n);
int CountDigStatusForSel(int n, int use);
int CountDigStatusType0();
int CountDigStatusType1();
int CountDigStatusType2();
int CountDigStatusType3();
int CountDigStatusType4();
int FindDigStatus(int n, int use);
bool IsStatusSlotBlocked();
int CountStatusSlotsT1();
int CountStatusSlotsT2();
int CountStatusSlotsT3();
int CountStatusSlotsT4();
int FindStatusSlot(int n, int type);

// ---- Two small operations of the cells ----

// True when the current view type (0..4) does not offer the item; each flag tells that a view
// type offers it.
bool IsHiddenForViewType(bool f0, bool f1, bool f2, bool f3, bool f4, bool f5, bool alternative);
// Compares n bytes as unsigned byte strings and brings them into [low, high].
void ClampBytesToRange(uint8_t* bytes, const uint8_t* low, const uint8_t* high, int n);
