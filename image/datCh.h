// One record of the memory image: a working copy of the record of one kind (ChKind) at one
// index, decoded from a bound image into named fields, edited, and encoded back.
//
// The record is flat: datChFields holds the union of the fields of every kind, each zero
// after a decode unless the kind decodes it. The codecs of the kinds live in files of their
// own (datCh_<kind>.cpp), listed in datCh_codecs.def; see docs/architecture.md.
#pragma once

#include <array>
#include <cstdint>

class cmcEeprom;

using ChKind = uint32_t;

// The record kinds by name: kKindMch = 1, kKindCallList = 3, ...
enum : ChKind {
#define PQ_CHKIND(number, id, name, lowest, highest, row_clear) kKind##id = number,
#include "image/datCh_kinds.def"
#undef PQ_CHKIND
};
inline constexpr ChKind kKindCount = 67;  // kinds 0..66

// Bits of the attribute word datChFields::Attr. The channel attribute cell edits the word as a
// bit field, so the bit numbers are part of the interface.
enum : uint16_t {
    kAttrIsRef1 = 1u << 0,      // channel: reference word 1 names it
    kAttrIsRef2 = 1u << 1,      // channel: reference word 2 names it
    kAttrIsRef3 = 1u << 2,      // channel: reference word 3 names it and is enabled
    kAttrRef3Off = 1u << 3,     // channel: reference word 3 is disabled (image-wide)
    kAttrBankTypeE = 1u << 4,   // channel: bank of type E (never in this model)
    kAttrRptBankCh = 1u << 5,   // channel: its bank is an LTR repeater bank
    kAttrIsHomeRpt = 1u << 6,   // repeater list: home repeater
    kAttrIsHomeRpt2 = 1u << 7,  // repeater list: second home repeater
};

// A tone code (2 image bytes): CTCSS number or DCS code.
struct ToneCode {
    uint8_t On = 0;
    uint8_t Dcs = 0;
    uint8_t DcsInv = 0;
    uint16_t DcsCode = 0;
    uint16_t CtcssNo = 0;

    bool operator==(const ToneCode&) const = default;
};

using RecordText = std::array<uint8_t, 8>;  // 8 bytes, no terminator, copied as they stand

// Every field of every kind; all zero when value-initialised.
struct datChFields {
    ChKind Kind = 0;
    int32_t Index = 0;  // as the caller gave it, before any indirection

    uint8_t Present = 0;
    uint8_t InUse = 0;
    uint16_t Attr = 0;

    // ---- Memory channels (kinds 1 and 2) ----
    uint8_t Inhibit = 0;
    uint8_t TxInhibit = 0;
    uint8_t ConvTrunk = 0;      // set by channel cells; no kind stores it
    uint8_t TrunkSystemNo = 0;  // set by channel cells; no kind stores it
    uint8_t ChMode = 0;         // bank kind: 0 conventional, 1 VEXA trunking, 2 LTR
    int32_t RxFreq = 0;
    int32_t TxFreq = 0;
    ToneCode RxTone;
    ToneCode TxTone;
    int32_t Nar = 0;
    int32_t SigType = 0;
    int32_t ScanList = 0;
    RecordText Name{};
    RecordText Text{};
    RecordText Text2{};
    int32_t RxNac = 0;
    int32_t TxNac = 0;
    int32_t PwrSave = 0;
    int32_t Moni = 0;
    int32_t ScanListSel = 0;
    int32_t Tot = 0;
    int32_t Lockout = 0;
    int32_t RfPo = 0;
    int32_t Log = 0;
    int32_t SqlTight = 0;
    int32_t ScanInc = 0;
    int32_t ChMuteLmr = 0;
    int32_t Sel = 0;
    int32_t Call = 0;
    int32_t PTT = 0;
    int32_t AutoReset = 0;
    int32_t ScrmOn = 0;
    int32_t Compander = 0;
    int32_t MskSig = 0;
    int32_t MskRpt = 0;
    int32_t MskSendStatus = 0;
    int32_t AutoChScan = 0;
    int32_t MdcSystem = 0;
    int32_t Pos = 0;
    int32_t Form = 0;
    int32_t RptL = 0;
    int32_t RptC = 0;
    int32_t StnL = 0;
    int32_t StnC = 0;
    int32_t TwoToneCode = 0;
    int32_t IdL = 0;
    int32_t IdC = 0;
    int32_t RxCNo = 0;
    int32_t MskRxCNo = 0;
    int32_t IndList = 0;
    int32_t SigTypeBits = 0;
    int32_t ChangeCallType = 0;
    int32_t SqlType = 0;
    int32_t Spare21 = 0;
    int32_t DtmfDec = 0;
    int32_t DigSendStatus = 0;
    int32_t AnaSig = 0;  // analog signalling system 0..3
    int32_t EncryptNo = 0;
    int32_t RxCNoDtmf = 0;
    int32_t TgList = 0;
    int32_t DigiProfConv = 0;
    int32_t DigiProfSst = 0;
    int32_t DigiProfMst = 0;
    int32_t AnaProf = 0;
    int32_t GrpRxId = 0;
    int32_t GrpTxId = 0;
    int32_t GrpHomeRptCh = 0;
    int32_t GrpBit0 = 0;
    int32_t GrpBit1 = 0;
    int32_t GrpBit2 = 0;
    int32_t GrpBlockIdStart = 0;
    int32_t GrpBlockIdEnd = 0;
    int32_t VexaTxInh = 0;
    int32_t VexaTrkUse = 0;
    int32_t ScanAdd = 0;  // 17 bits: bit 16 - k is scan list k
    // Used by channel cells, stored by no record: always 0 after a decode.
    int32_t BW = 0;
    int32_t RxCc = 0;
    int32_t TxCc = 0;
    int32_t VexaMsgTrunking = 0;
    int32_t DpmrProf = 0;

    // ---- Fields of the other kinds ----
    // Add the fields of further kinds here (value-initialised, so Clear needs no change).
    int32_t ProfOn = 0;        // profiles
    int32_t NxdnIdType = 0;    // call list: set = individual, clear = talk group
    int32_t DpmrConvOff = 0;   // call list: never stored in this model
    int32_t DpmrTrunkOff = 0;  // call list: never stored in this model
    int32_t DsTx = 0;          // digital status
    int32_t DsRx = 0;          // digital status
    int32_t DsTxOff = 0;       // digital status: never stored, reads 0

    bool operator==(const datChFields&) const = default;
};

class datCh : public datChFields {
public:
    datCh() { Clear(); }
    explicit datCh(cmcEeprom* image) : Image(image) { Clear(); }

    // Every field 0, Image kept, then Present set.
    void Clear();
    void SetImage(cmcEeprom* image) { Image = image; }

    // Clears the record, sets Kind and Index and fills the kind's fields from the bound image.
    // An uncoded kind, an index outside the kind's range, or no document-size image bound
    // leave the cleared record.
    void Decode(ChKind kind, int index);
    // Writes the record into the bound image at `index` of `kind` (0: the record's own Kind)
    // and sets Index; Kind is kept. Writes nothing for an uncoded kind, an index outside the
    // kind's range or without a document-size image. Returns whether it wrote.
    bool Encode(ChKind kind, int index);
    bool Store() { return Encode(Kind, Index); }
    void Reload() { Decode(Kind, Index); }
    // Store, then decode again so that the fields show what the image now holds.
    bool StoreAndReload();

    // Index limits of the list code (image operations): the table's range, except for the
    // kinds whose lists are bounded elsewhere (0 .. 100,000,000).
    static int MinIndex(ChKind kind);
    static int MaxIndex(ChKind kind);

    // For a channel record: SigType is not 0 / not 3. Other kinds: false.
    bool UsesDigSignal() const;
    bool UsesAnalogSignal() const;
    // For a record of kind 59 only: fits SigTypeBits to the model's options and sets ProfOn.
    // The record is not stored.
    void FitAnalogSignalingOptions();

    cmcEeprom* Image = nullptr;  // not owned
};

// The index table of the kinds: lowest and highest index and the row-clear flag. A kind
// outside 0..66 has the range 0..0 and no flag.
int LookupKindMinIndex(ChKind kind);
int LookupKindMaxIndex(ChKind kind);
bool KindRowClear(ChKind kind);
// Whether the kind is decoded and encoded (has a codec).
bool IsCodedKind(ChKind kind);
// Whether index lies in the kind's table range (the range Decode and Encode accept).
bool IsIndexInKindRange(ChKind kind, int index);
