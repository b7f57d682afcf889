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
    kAttrIsRef1 = 1u << 0,          // channel: reference word 1 names it
    kAttrIsRef2 = 1u << 1,          // channel: reference word 2 names it
    kAttrIsRef3 = 1u << 2,          // channel: reference word 3 names it and is enabled
    kAttrRef3Off = 1u << 3,         // channel: reference word 3 is disabled (image-wide)
    kAttrBankTypeE = 1u << 4,       // channel: bank of type E (never in this model)
    kAttrRptBankCh = 1u << 5,       // channel: its bank is an LTR repeater bank
    kAttrIsHomeRpt = 1u << 6,       // repeater list: home repeater
    kAttrIsHomeRpt2 = 1u << 7,      // repeater list: second home repeater
    kAttrClearHomeRpt = 1u << 10,   // repeater list: storing clears the bank's home repeater
    kAttrClearHomeRpt2 = 1u << 11,  // VEXA repeater list: storing clears the second one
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
    int32_t EncryptModeSel = 0;  // encryption mode of a channel
    int32_t DpmrCallList = 0;    // dPMR call-list entry of a channel
    int32_t ChGrpChannel = 0;    // channel group: the channel of a signal-select entry

    // ---- Fields of the other kinds ----
    // Add the fields of further kinds here (value-initialised, so Clear needs no change).
    int32_t ProfOn = 0;        // profiles
    int32_t NxdnIdType = 0;    // call list: set = individual, clear = talk group
    int32_t DpmrConvOff = 0;   // call list: never stored in this model
    int32_t DpmrTrunkOff = 0;  // call list: never stored in this model
    int32_t DsTx = 0;          // digital status
    int32_t DsRx = 0;          // digital status
    int32_t DsTxOff = 0;       // digital status: never stored, reads 0
    // Kinds this model's image does not hold (no codec): a decode leaves them 0 and a store
    // keeps nothing.
    int32_t DpmrCallId = 0;    // dPMR common profile (56): call-list entry
    int32_t BeepLevel = 0;     // beep setting (33): option value of the level
    int32_t RingRepeat = 0;    // ringer program (34): 0 off, 1 on
    int32_t RingInterval = 0;  // ringer program: repeat interval in half seconds, 1..120
    int32_t VibRepeat = 0;     // vibration pattern (35): 0 off, 1 on
    int32_t VibInterval = 0;   // vibration pattern: repeat interval in half seconds, 1..120
    int32_t PosOverwrite = 0;  // GPS position list (64): overwrite, 0 off, 1 on
    int32_t PosAlarm = 0;      // GPS position list: alarm, 0 off, 1 on
    int32_t PosLatitude = 0;   // GPS position list: as the position editor holds it
    int32_t PosLongitude = 0;

    // Call list (kind 3), with its 2-tone and 5-tone side records.
    int32_t RingerType = 0;  // coded reference (ChRef)
    int32_t MdcOff = 0;
    int32_t MskOff = 0;
    int32_t VibrationType = 0;
    int32_t ListNo = 0;
    int32_t PrevLink = 0;
    int32_t NextLink = 0;
    int32_t NxdnIdConv = 0;
    int32_t NxdnIdSingle = 0;
    int32_t NxdnIdMultiLo = 0;
    int32_t NxdnIdMultiHi = 0;
    int32_t NxdnConvOff = 0;
    int32_t NxdnSingleOff = 0;
    int32_t NxdnMultiOff = 0;
    int32_t MdcId = 0;
    int32_t MdcStrip = 0;
    int32_t MskId = 0;  // four packed decimal digits; 65535 when a digit is above 9
    int32_t MskIdHigh = 0;
    int32_t MskIdFlag = 0;
    int32_t TwoToneFreq1 = 0;
    int32_t TwoToneFreq2 = 0;
    int32_t TwoTonePeriod1 = 0;
    int32_t TwoTonePeriod2 = 0;
    int32_t TwoToneOff = 0;
    int32_t AbcDec = 0;
    int32_t AbcAud = 0;
    int32_t FiveToneOff = 0;
    std::array<uint8_t, 8> TxCode{};  // 5-tone transmit digits, as stored
    int32_t InputDigit = 0;
    int32_t Update = 0;
    int32_t DigitSet = 0;  // image-wide digit set, decode only

    // DTMF entries (6) and DTMF decode entries (26).
    std::array<uint8_t, 12> Digits{};  // 24 four-bit digits, high nibble first
    int32_t DigitCount = 0;

    // Scan lists (7).
    int32_t Prio2On = 0;
    int32_t ScanPwrSave = 0;
    int32_t ScanMode = 0;
    int32_t DispText = 0;
    int32_t TxAction = 0;
    int32_t CancelCh = 0;
    int32_t TalkBack = 0;
    int32_t TxChType = 0;
    int32_t Prio1Type = 0;
    int32_t Prio2Type = 0;
    int32_t TxCh = 0;
    int32_t Prio1Ch = 0;
    int32_t Prio2Ch = 0;

    // Continuous-tone entries (8).
    int32_t CToneSel = 0;

    // 5-tone RX and TX codes (9, 10), 2-tone codes (12), DTMF decode entries (26).
    std::array<uint8_t, 12> FiveToneCode{};  // receive digits, as stored
    int32_t StatusDigit8 = 0;
    std::array<uint8_t, 4> StatusDigit16{};  // as stored
    int32_t Aud = 0;
    int32_t IdDec = 0;
    int32_t EmerCancel = 0;
    int32_t Aux = 0;
    int32_t Aux2 = 0;
    int32_t Exo = 0;
    int32_t AutoTx = 0;
    int32_t Stun = 0;
    int32_t Bell = 0;
    int32_t Scan = 0;
    int32_t Sfunc = 0;
    int32_t Beep = 0;  // kinds 9, 12: coded reference; kind 26: value with a hundreds flag
    int32_t Abc = 0;
    std::array<uint8_t, 4> TxCodeHead{};  // as stored
    int32_t TxSel = 0;
    int32_t GroupCall = 0;
    int32_t Ans = 0;
    int32_t TwoToneCodeNo = 0;  // call-list entry whose tone frequencies the code uses
    int32_t CodeTypeSet = 0;

    // User tones (11).
    int32_t UToneEncode = 0;
    int32_t UToneDecLow = 0;
    int32_t UToneDecHigh = 0;

    // MSK ID groups, status messages and short texts (17, 18, 19).
    int32_t MskAdr = 0;
    int32_t MskSFunc = 0;
    int32_t MskAlert = 0;  // value with a hundreds flag
    int32_t MskBell = 0;
    int32_t StBit7 = 0;
    int32_t StBit6 = 0;
    int32_t StBit5 = 0;
    int32_t StBeep = 0;  // value with a hundreds flag
    int32_t StByte9 = 0;
    int32_t StSel = 0;
    int32_t StTxMsg = 0;
    int32_t StTxOn = 0;

    // Banks (14).
    int32_t ZoneOwnIdType = 0;
    int32_t ZoneBlockIdEna = 0;
    int32_t ZoneSqlType = 0;
    int32_t ZonePwrSave = 0;
    int32_t ZoneTot = 0;
    int32_t LtrFlag7 = 0;
    int32_t LtrBlockIdEna = 0;
    int32_t LtrDecPriTg = 0;
    int32_t LtrTotDispatch = 0;
    int32_t LtrTotPhone = 0;
    int32_t LtrTaBusyLockout = 0;
    int32_t LtrPwrSave = 0;
    int32_t LtrBeepOnRx = 0;
    int32_t LtrBeepHandShake = 0;
    int32_t LtrBlockIdStart = 0;
    int32_t LtrBlockIdEnd = 0;
    int32_t LtrPriTgId = 0;
    int32_t LtrNumPreBit = 0;
    int32_t LtrNumHangBit = 0;
    int32_t HomeRptNo = 0;  // 1-based position in the bank's LTR repeater list, 0 = none
    int32_t VexaWord = 0;
    int32_t VexaHome1 = 0;  // 1-based positions in the bank's VEXA repeater list, 0 = none
    int32_t VexaHome2 = 0;
    int32_t VexaBit = 0;
    int32_t VexaPair = 0;
    int32_t VexaBits = 0;
    int32_t VexaPwrSave = 0;
    int32_t VoteRfPo = 0;
    int32_t VoteScrm = 0;
    int32_t VoteBits45 = 0;
    int32_t VoteEncryptNo = 0;
    int32_t ZoneUnitId1 = 0;
    int32_t ZoneUnitId2 = 0;
    int32_t ZoneBlockIdStart1 = 0;
    int32_t ZoneBlockIdEnd1 = 0;
    int32_t ZoneBlockIdStart2 = 0;
    int32_t ZoneBlockIdEnd2 = 0;
    int32_t IsRpt = 0;      // LTR repeater bank
    int32_t BankTypeB = 0;  // voting zone
    int32_t IsVexa = 0;     // VEXA trunking bank
    int32_t BankTypeD = 0;
    int32_t BankTypeE = 0;  // always 0 in this model

    // LTR and VEXA repeater lists (25, 30).
    int32_t RptRxFreq = 0;
    int32_t RptTxFreq = 0;
    int32_t RptRxDat = 0;
    int32_t RptTxDat = 0;
    int32_t RptNar = 0;
    int32_t RptRfPo = 0;
    int32_t RptPhone = 0;

    // Custom-edit words (4): the two image bytes as they stand, the first in the low byte.
    uint16_t CEditWord = 0;

    // Digital lists (21, 23, 24, 28, 29), channel groups (36), zone RX talk groups (51).
    int32_t NacRx = 0;
    int32_t NacTx = 0;
    int32_t NacSel = 0;
    int32_t DsDecExo = 0;
    int32_t DsBeep = 0;  // coded reference (ChRef)
    int32_t DsAux = 0;
    int32_t DsAud = 0;
    int32_t DsAux2 = 0;
    int32_t DsSelection = 0;
    int32_t RotaryStatusNo = 0;
    int32_t EncKey = 0;
    int32_t EncKeyId = 0;
    int32_t EncBit7 = 0;
    int32_t EncBit6 = 0;
    std::array<uint8_t, 100> SdmMessage{};
    int32_t SdmSel = 0;
    int32_t ChGrpType = 0;
    int32_t ChGrpNumber = 0;
    int32_t RxTgConv = 0;
    int32_t RxTgTrunk = 0;
    int32_t RxTgOn = 0;  // bit 0 conventional slot on, bit 1 trunking slot on
    // Individual-ID list (20) and colour-code channel (22): this model keeps neither, so no
    // codec fills or stores them; the colour codes are RxCc / TxCc above.
    int32_t DigInvId = 0;
    int32_t DigInvSel = 0;
    int32_t CcSel = 0;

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
    // For a record of an analog profile kind (59..63): sets ProfOn; for kind 59 also fits
    // SigTypeBits to the model's options. The record is not stored.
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
