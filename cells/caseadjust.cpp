// Adjustment sheet cells: the test channel, its modes and the balance frequency, the labels of
// the sweep and capture buttons, the adjust-read password, and the radio's adjustment values in
// the image header. Every change is written into the document first and then sent to the
// connected radio through the main controller's adjustment commands (CellHost), which refuse
// them while a job runs. The channel and mode cells compare the held value with the value last
// sent on every call, so a refused command goes out again at the next call.
#include "cells/caseadjust.h"

#include <array>
#include <string>

#include "cells/casekit.h"
#include "cells/cellhost.h"
#include "cells/cellsupport.h"
#include "cells/cellvocab.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editname.h"
#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "image/datCh.h"
#include "image/document.h"

namespace cells {

namespace {

uint8_t g_ref_kind = 0;
bool g_ref_kind_sent = false;

constexpr int kChannels = 128;
constexpr int kChannelRxFreq = 68010;  // 26 bytes a channel, 32-bit, top bit not part of it
constexpr int kChannelStride = 26;
constexpr int kKeyEquals = '=';
constexpr const char* kSecretMask = "******";
constexpr const char* kLockedText = "----------------";

// The controller's run state (AdjustRunMode, AdjustRepeat); null without a document host.
AdjustState* RunState() {
    DocumentHost* host = GetDocumentHost();
    return host != nullptr ? &host->Adjust() : nullptr;
}

AdjustSheetState& Sheet() { return TheCellHost().AdjustSheet(); }

// The test channel's record (memory channel AdjustChannel - 1); cleared without a document.
void DecodeTestChannel(const CellFrame& f, datCh& rec) {
    rec.SetImage(f.Image);
    const int channel = Sheet().AdjustChannel;
    if (f.Image == nullptr || channel < 1 || channel > kChannels) return;
    rec.Decode(kKindMch, channel - 1);
}

int TestChannelSigType(const CellFrame& f) {
    datCh rec;
    DecodeTestChannel(f, rec);
    return rec.SigType;
}

// Runs the editor only to show the value (the caller acted on the key itself).
template <typename Editor>
void ShowWithoutKey(CellFrame& f, Editor editor) {
    const int32_t key = f.Capsule.Key;
    f.Capsule.Key = kKeyNone;
    editor();
    f.Capsule.Key = key;
}

// ---- Test channel ----

bool ChannelHasRx(const CellFrame& f, int v) {
    const std::optional<uint32_t> rx = ImageBe32(f, kChannelRxFreq + kChannelStride * (v - 1));
    return rx && (*rx & 0x7FFFFFFF) != 0;
}

int Wrap(int v) { return v > kChannels ? 1 : v < 1 ? kChannels : v; }

// After a send of the channel, the radio takes its modes from the channel's signal type.
void SendChannelIfChanged(CellFrame& f) {
    AdjustSheetState& s = Sheet();
    if (s.AdjustChannel == s.SentAdjustChannel) return;
    TheCellHost().RunAdjustCommand(0, s.AdjustChannel, &s.SentAdjustChannel, false);
    constexpr std::array<uint8_t, 4> kRx = {1, 3, 3, 2};
    constexpr std::array<uint8_t, 4> kTx = {1, 1, 10, 10};
    const int sig = TestChannelSigType(f);
    if (sig >= 0 && sig < 4) {
        s.AdjustRxMode = s.SentAdjustRxMode = kRx[static_cast<size_t>(sig)];
        s.AdjustTxMode = s.SentAdjustTxMode = kTx[static_cast<size_t>(sig)];
    }
    f.RefreshFlags |= RefreshCategory;
}

void ChannelNumber(CellFrame& f) {
    AdjustSheetState& s = Sheet();
    int32_t v = s.AdjustChannel;
    EditIntFine(f.Capsule, 0, &v, 0, kChannels + 1, &f.Result);
    if (v != s.AdjustChannel) {
        // Search in the direction of the change for a channel with a receive frequency; none
        // found leaves the channel as it is.
        const int step = v > s.AdjustChannel ? 1 : -1;
        v = Wrap(v);
        for (int tries = 0; v != s.AdjustChannel && tries < kChannels; ++tries) {
            if (ChannelHasRx(f, v)) {
                s.AdjustChannel = static_cast<uint8_t>(v);
                f.RefreshFlags |= RefreshCategory;
                break;
            }
            v = Wrap(v + step);
        }
    }
    SendChannelIfChanged(f);
    f.Capsule.Text = std::to_string(s.AdjustChannel);
}

void ChannelGroup(CellFrame& f) {
    constexpr std::array<int, 4> kLine = {0, 2, 3, 1};
    const int sig = TestChannelSigType(f);
    if (sig < 0 || sig > 3) return;
    f.Capsule.Text = LookupText("GI_Mess_Adj_ChGrp_Comment", kLine[static_cast<size_t>(sig)]);
}

std::string MegaHertz(int32_t hz) {
    const uint32_t f = static_cast<uint32_t>(hz);
    std::string fraction = std::to_string((f % 1000000) / 10);
    fraction.insert(0, 5 - fraction.size(), '0');
    return std::to_string(f / 1000000) + "." + fraction;
}

void ChannelFrequencies(CellFrame& f) {
    datCh rec;
    DecodeTestChannel(f, rec);
    f.Capsule.Text = "RX=" + MegaHertz(rec.RxFreq) + ", TX=" + MegaHertz(rec.TxFreq);
}

void ChannelPower(CellFrame& f) {
    datCh rec;
    DecodeTestChannel(f, rec);
    const int p = rec.RfPo == 3 ? 0 : rec.RfPo == 1 ? 1 : 2;
    int m = 5;
    if (rec.SigType == 0)
        m = (rec.Nar & 2) != 0 ? 2 : (rec.Nar & 1) != 0 ? 0 : 1;
    else if (rec.SigType == 3)
        m = rec.BW != 0 ? 4 : 3;
    f.Capsule.Text = LookupText("GI_Mess_Adj_ChRfPow_Mode_Comment", m) + ", " +
                     LookupText("GI_Mess_Adj_ChRfPow_RfPwr_Comment", p);
}

// ---- Modes ----

bool TxModeFits(int mode, int sig) { return mode <= 7 ? (sig == 0 || sig == 1) : (sig == 2 || sig == 3); }

bool RxModeFits(int mode, int sig) {
    if (sig == 0) return mode == 1;
    if (sig == 3) return mode == 2 || mode == 4;
    return sig == 1 || sig == 2;
}

void EditMode(CellFrame& f, uint8_t& held, int hi, bool (*fits)(int, int)) {
    int32_t v = held;
    EditIntFine(f.Capsule, 1, &v, 1, hi, &f.Result);
    if (v < 1) v = 1;
    if (f.Drawing() && !fits(v, TestChannelSigType(f))) SetFontColour(f, clSilver);
    if (v != held) {
        held = static_cast<uint8_t>(v);
        f.RefreshFlags |= RefreshCategory;
    }
}

void TxMode(CellFrame& f) {
    AdjustSheetState& s = Sheet();
    EditMode(f, s.AdjustTxMode, 18, &TxModeFits);
    if (s.AdjustTxMode != s.SentAdjustTxMode)
        TheCellHost().RunAdjustCommand(32, s.AdjustTxMode, &s.SentAdjustTxMode, false);
}

void RxMode(CellFrame& f) {
    AdjustSheetState& s = Sheet();
    EditMode(f, s.AdjustRxMode, 4, &RxModeFits);
    if (s.AdjustRxMode != s.SentAdjustRxMode) {
        // Leaving RX mode 4 needs the repeated command.
        if (s.SentAdjustRxMode == 4)
            if (AdjustState* run = RunState()) run->Repeat = true;
        TheCellHost().RunAdjustCommand(4, s.AdjustRxMode, &s.SentAdjustRxMode, false);
    }
}

void TxModeComment(CellFrame& f) { f.Capsule.Text = LookupText("GI_Mess_Adj_TxMode_Comment", Sheet().AdjustTxMode); }
void RxModeComment(CellFrame& f) { f.Capsule.Text = LookupText("GI_Mess_Adj_RxMode_Comment", Sheet().AdjustRxMode); }

// ---- Balance frequency ----

// Kept in the sheet's active-cell object (10 on a new sheet, so it shows 100), not in the
// image; a refused command leaves the old value.
void BalanceFrequency(CellFrame& f) {
    const uint8_t held = f.Active.FirstByte();
    int32_t v = held * 10;
    EditIntCoarseArrows(f.Capsule, 0, &v, 10, 2550, &f.Result);
    const int value = v / 10;
    if (value == held) return;
    f.RefreshFlags |= RefreshAll;
    uint8_t sent = held;
    TheCellHost().RunAdjustCommand(29, value, &sent, false);
    f.Active.SetFirstByte(sent);
}

// ---- Labels ----

void SweepLabel(CellFrame& f) { f.Capsule.Text = LookupText("GI_AppInd_Sweep_Start", 0); }

bool Capturing(int state) {
    const AdjustState* run = RunState();
    return run != nullptr && run->RunMode == 1 && Sheet().RssiCaptureState == state;
}

void CaptureS1Label(CellFrame& f) { f.Capsule.Text = LookupText("GI_AppInd_Catch_Start", Capturing(3) ? 1 : 0); }
void CaptureS3Label(CellFrame& f) { f.Capsule.Text = LookupText("GI_AppInd_Catch_Start", Capturing(1) ? 2 : 0); }
void RefKindLabel(CellFrame& f) { f.Capsule.Text = LookupText("GI_AppInd_Catch_Ref", 0); }

// ---- Adjust-read password ----

// Kept only as a salted hash: a set password shows a mask and its editor starts empty. An
// empty password unlocks the cell by itself.
void AdjustPassword(CellFrame& f) {
    indEnviron* env = Environ();
    AdjustSheetState& s = Sheet();
    if (env == nullptr || env->AdjustPassword.IsEmpty()) s.AdjustReadUnlocked = 1;
    if (s.AdjustReadUnlocked == 0) {
        if (f.Drawing()) {
            f.Capsule.Text = kLockedText;
            Align(f, 1, 1);
            SetFontColour(f, clSilver);
        }
        return;
    }
    std::array<uint8_t, 9> typed{};
    if (EditNameNoSpaces(f.Capsule, typed.data(), 8, &f.Result) == 1 && env != nullptr)
        env->AdjustPassword.Set(reinterpret_cast<const char*>(typed.data()));
    if (f.Result != 2) f.Capsule.Text = env != nullptr && !env->AdjustPassword.IsEmpty() ? kSecretMask : "";
    Align(f, 0, 1);
}

// ---- Parameters ----

enum class ParamKind : uint8_t { Byte, Signed, Freq };
enum class OnEnter : uint8_t { Edit, Sweep, LevelRx, LevelTx };
enum class Source : uint8_t { None, Tx, Rx };  // the channel frequency Key '=' takes

// A parameter at base + stride x row for rows 0..rows-1 (rows 0: one fixed address, any row).
struct ParamCell {
    int cell_id = 0;
    int base = 0;
    int stride = 0;
    int rows = 0;
    ParamKind kind = ParamKind::Byte;
    OnEnter enter = OnEnter::Edit;
    Source source = Source::None;
};

constexpr ParamCell Freq(int id, int base, int rows, Source source) {
    return {id, base, 2, rows, ParamKind::Freq, OnEnter::Edit, source};
}
constexpr ParamCell Bytes(int id, int base, int rows, OnEnter enter = OnEnter::Edit) {
    return {id, base, rows > 0 ? 1 : 0, rows, ParamKind::Byte, enter};
}
constexpr ParamCell Signed(int id, int base, int rows) {
    return {id, base, rows > 0 ? 1 : 0, rows, ParamKind::Signed};
}

constexpr ParamCell kParams[] = {
    Freq(CL_Adj_ParamRfpFreq, 528, 5, Source::Tx),
    Freq(CL_Adj_ParamBalFreq, 560, 5, Source::Tx),
    Freq(CL_Adj_ParamModFreq, 592, 5, Source::Tx),
    Freq(CL_Adj_ParamCtnFreq, 628, 5, Source::Tx),
    Freq(CL_Adj_ParamBpfFreq, 656, 5, Source::Rx),
    Freq(CL_Adj_ParamLvaRxFreq, 680, 2, Source::Rx),
    Freq(CL_Adj_ParamLvaTxFreq, 684, 2, Source::Tx),
    Freq(CL_Adj_ParamSqlFreq, 728, 5, Source::Rx),
    Bytes(CL_Adj_ParamRfpDatL1, 538, 5),
    Bytes(CL_Adj_ParamRfpDatL2, 543, 5),
    Bytes(CL_Adj_ParamRfpDatHi, 548, 5),
    Signed(CL_Adj_ParamRfpTemp, 553, 2),
    Bytes(CL_Adj_ParamRfpProtect, 555, 0),
    Bytes(CL_Adj_ParamRfpRatio, 556, 0),
    Bytes(CL_Adj_ParamBalDatW, 570, 5),
    Bytes(CL_Adj_ParamBalDatN, 575, 5),
    Bytes(CL_Adj_ParamBalDatM, 580, 5),
    Bytes(CL_Adj_ParamBalDatD, 585, 5),
    Signed(CL_Adj_ParamBalTemp, 590, 2),
    Bytes(CL_Adj_ParamModDatW, 602, 5),
    Bytes(CL_Adj_ParamModDatN, 607, 5),
    Bytes(CL_Adj_ParamModDatM, 612, 5),
    Bytes(CL_Adj_ParamModDatD, 617, 5),
    Signed(CL_Adj_ParamModTemp, 622, 2),
    Signed(CL_Adj_ParamModCTone, 624, 0),
    Bytes(CL_Adj_ParamCtnDatC, 638, 5),
    Bytes(CL_Adj_ParamCtnDatD, 643, 5),
    Signed(CL_Adj_ParamCtnTemp, 648, 2),
    Signed(CL_Adj_ParamCtnBw, 650, 5),
    Bytes(CL_Adj_ParamBpfDatT1, 666, 5, OnEnter::Sweep),
    Bytes(CL_Adj_ParamBpfDatT2, 671, 5, OnEnter::Sweep),
    Signed(CL_Adj_ParamBpfTemp, 676, 2),
    Bytes(CL_Adj_ParamLvaRxData, 688, 2, OnEnter::LevelRx),
    Bytes(CL_Adj_ParamLvaTxData, 690, 2, OnEnter::LevelTx),
    {CL_Adj_ParamLvaRxLimL, 692, 2, 2},
    {CL_Adj_ParamLvaRxLimH, 693, 2, 2},
    {CL_Adj_ParamLvaTxLimL, 696, 2, 2},
    {CL_Adj_ParamLvaTxLimH, 697, 2, 2},
    Signed(CL_Adj_ParamLvaTemp, 700, 2),
    Signed(CL_Adj_ParamSqlTemp, 705, 2),
    Signed(CL_Adj_ParamSqlBw, 707, 5),
    Bytes(CL_Adj_ParamRssiRatio, 714, 0),
    Signed(CL_Adj_ParamRssiS1dBm, 715, 0),
    Signed(CL_Adj_ParamRssiTemp, 716, 2),
    Bytes(CL_Adj_ParamRefDat, 718, 0),
    Bytes(CL_Adj_ParamSencDat, 719, 0),
    Bytes(CL_Adj_ParamTempDat, 720, 8),
    Bytes(CL_Adj_ParamSqlData, 738, 5),
};

const ParamCell* ParamOf(int cell_id) {
    for (const ParamCell& p : kParams)
        if (p.cell_id == cell_id) return &p;
    return nullptr;
}

// The address of the cell's row; -1 for a row past the table (it shows nothing: the bytes
// after a table belong to the next setting).
int AddressOf(const ParamCell& p, int row) {
    if (p.rows == 0) return p.base;
    if (row < 0 || row >= p.rows) return -1;
    return p.base + p.stride * row;
}

void FrequencyPoint(CellFrame& f, const ParamCell& p, int address) {
    const std::optional<uint32_t> word = ImageBe16(f, address);
    if (!word) return;
    CellHost& host = TheCellHost();
    int32_t v = *word == 0xFFFF ? 0 : static_cast<int32_t>(*word);
    // A typed 0 (or "off") means "not set": the editor's lowest value of 1 applies to steps.
    const int lowest = f.Capsule.Mode == kModeTyped ? 0 : 1;
    const auto edit = [&] { return EditScaledDecimal(f.Capsule, &v, 10, lowest, 7999, true, 2, &f.Result); };
    if (f.Key() == kKeyEquals) {
        datCh rec;
        DecodeTestChannel(f, rec);
        const int32_t hz = p.source == Source::Tx ? rec.TxFreq : rec.RxFreq;
        if (hz > 0) {
            const uint32_t units = static_cast<uint32_t>(hz) / 100000;
            SetImageBe16(f, address, units & 0xFFFF);
            host.SendAdjustWordPair(address, static_cast<int>(units & 0xFFFF));
            v = static_cast<int32_t>(units & 0xFFFF);
        }
        f.RefreshFlags |= RefreshAll;
        ShowWithoutKey(f, edit);
        return;
    }
    if (edit() != 1) return;
    const uint32_t stored = v == 0 ? 0xFFFF : static_cast<uint32_t>(v) & 0xFFFF;
    SetImageBe16(f, address, stored);
    host.SendAdjustWordPair(address, static_cast<int>(stored));
    f.RefreshFlags |= RefreshAll;
}

void ByteValue(CellFrame& f, const ParamCell& p, int address) {
    const std::optional<int> byte = ImageByte(f, address);
    if (!byte) return;
    const bool is_signed = p.kind == ParamKind::Signed;
    int32_t v = is_signed ? static_cast<int8_t>(*byte) : *byte;
    const auto edit = [&] {
        return EditIntFine(f.Capsule, 0, &v, is_signed ? -128 : 0, is_signed ? 127 : 255, &f.Result);
    };
    CellHost& host = TheCellHost();
    if (f.Key() == kKeyEnter && p.enter != OnEnter::Edit) {
        const int row = f.Index;
        if (p.enter == OnEnter::Sweep)
            host.StartBpfSweep(address);
        else
            host.StartLevelSearch(p.enter == OnEnter::LevelRx ? 0 : 1, row);
        f.RefreshFlags |= RefreshAll;
        ShowWithoutKey(f, edit);
        return;
    }
    if (edit() != 1) return;
    SetImageByte(f, address, v & 0xFF);
    host.SendAdjustWordByte(address, v & 0xFF);
}

void Parameter(CellFrame& f) {
    const ParamCell* p = ParamOf(f.CellId);
    if (p == nullptr) return;
    const int address = AddressOf(*p, f.Index);
    if (address < 0) return;
    if (p->kind == ParamKind::Freq)
        FrequencyPoint(f, *p, address);
    else
        ByteValue(f, *p, address);
}

// The voltage of a level byte of the same row, x 5 / 255.
template <int Base, int Stride>
void LevelVolts(CellFrame& f) {
    if (f.Index < 0 || f.Index > 1) return;
    const std::optional<int> byte = ImageByte(f, Base + Stride * f.Index);
    if (!byte) return;
    f.Capsule.Text = FormatFixed(*byte * 5.0 / 255, 2, 3) + "V";
}

// ---- RSSI capture ----

// Enter starts a capture of the radio's RSSI into S1 (712) or S3 (713); while it runs, every
// call of either RSSI cell asks the radio for a reading into that byte; the next Enter stops
// it, and once no job runs the last reading is written and sent and the capture ends.
template <int Address>
void RssiValue(CellFrame& f) {
    constexpr int kS1 = 712, kS3 = 713;
    const std::optional<int> s1 = ImageByte(f, kS1);
    const std::optional<int> s3 = ImageByte(f, kS3);
    if (!s1 || !s3) return;
    CellHost& host = TheCellHost();
    AdjustSheetState& s = Sheet();
    AdjustState* run = RunState();

    int32_t v = Address == kS1 ? *s1 : *s3;
    const int answer = EditIntFine(f.Capsule, 1, &v, 0, 255, &f.Result);
    if (answer == 1) {
        host.SendAdjustWordByte(Address, v & 0xFF);
        SetImageByte(f, Address, v & 0xFF);
    } else if (answer == 2 && run != nullptr) {
        if (run->RunMode == 0 && s.RssiCaptureState == 0) {
            run->RunMode = 1;
            s.RssiCaptureState = Address == kS1 ? 3 : 1;
        } else if (run->RunMode == 1) {
            if (s.RssiCaptureState == 1) s.RssiCaptureState = 2;
            if (s.RssiCaptureState == 3) s.RssiCaptureState = 4;
        }
    }
    if (run == nullptr || run->RunMode != 1) return;
    uint8_t* image = f.Image->Bytes();
    switch (s.RssiCaptureState) {
        case 1:
            host.RunAdjustCommand(3, 2, image + kS3, true);
            break;
        case 3:
            host.RunAdjustCommand(3, 2, image + kS1, true);
            break;
        case 2:
        case 4: {
            if (host.GetAdjustState() != 0 || host.IsCloneBusy() != 0) break;
            const int target = s.RssiCaptureState == 2 ? kS3 : kS1;
            const int last = target == kS3 ? *s3 : *s1;
            SetImageByte(f, target, last);
            host.SendAdjustWordByte(target, last);
            s.RssiCaptureState = 0;
            run->RunMode = 0;
            f.RefreshFlags |= RefreshAll;
            break;
        }
        default:
            break;
    }
}

// ---- Reference kind ----

void ReferenceKind(CellFrame& f) {
    CellHost& host = TheCellHost();
    if (!g_ref_kind_sent) {
        host.RunAdjustCommand(5, 0, &g_ref_kind, false);
        g_ref_kind = 0;
        g_ref_kind_sent = true;
    }
    int32_t v = g_ref_kind;
    if (EditInt(f.Capsule, &v, 0, 3, &f.Result) != 1) return;
    g_ref_kind = static_cast<uint8_t>(v);
    host.RunAdjustCommand(5, v, &g_ref_kind, false);
}

void NothingShown(CellFrame&) {}

}  // namespace

int AdjRefKind() { return g_ref_kind; }
bool AdjRefKindSent() { return g_ref_kind_sent; }
void ClearAdjRefKindSent() { g_ref_kind_sent = false; }

void RegisterAdjustCases() {
    RegisterCellCase(CL_Adjust_ChGrp, &ChannelGroup);
    RegisterCellCase(CL_Adjust_ChNo, &ChannelNumber);
    RegisterCellCase(CL_Adjust_ChNoFreq, &ChannelFrequencies);
    RegisterCellCase(CL_Adjust_ChRfPow, &ChannelPower);
    RegisterCellCase(CL_Adjust_TxMode, &TxMode);
    RegisterCellCase(CL_Adjust_TxModeComment, &TxModeComment);
    RegisterCellCase(CL_Adjust_RxMode, &RxMode);
    RegisterCellCase(CL_Adjust_RxModeComment, &RxModeComment);
    RegisterCellCase(CL_Adjust_BALFreq, &BalanceFrequency);
    RegisterCellCase(CL_Adjust_BpfT1_Sweep, &SweepLabel);
    RegisterCellCase(CL_Adjust_BpfT2_Sweep, &SweepLabel);
    RegisterCellCase(CL_Adjust_RssiCaptureS1, &CaptureS1Label);
    RegisterCellCase(CL_Adjust_RssiCaptureS3, &CaptureS3Label);
    RegisterCellCase(CL_Adjust_RefKindCapture, &RefKindLabel);
    RegisterCellCase(CL_Adjust_Password, &AdjustPassword);

    for (const ParamCell& p : kParams) RegisterCellCase(p.cell_id, &Parameter);
    RegisterCellCase(CL_Adj_ParamLvaRxDataV, &LevelVolts<688, 1>);
    RegisterCellCase(CL_Adj_ParamLvaTxDataV, &LevelVolts<690, 1>);
    RegisterCellCase(CL_Adj_ParamLvaRxLimLV, &LevelVolts<692, 2>);
    RegisterCellCase(CL_Adj_ParamLvaRxLimHV, &LevelVolts<693, 2>);
    RegisterCellCase(CL_Adj_ParamLvaTxLimLV, &LevelVolts<696, 2>);
    RegisterCellCase(CL_Adj_ParamLvaTxLimHV, &LevelVolts<697, 2>);
    RegisterCellCase(CL_Adj_ParamRssiS1, &RssiValue<712>);
    RegisterCellCase(CL_Adj_ParamRssiS3, &RssiValue<713>);
    RegisterCellCase(CL_Adj_ParamRefKind, &ReferenceKind);
    for (int id : {CL_Adj_ParamRfpDatRFP2, CL_Adj_ParamModDatDN, CL_Adj_ParamRefDat1, CL_Adj_ParamRefDat2,
                   CL_Adj_ParamRefDat3})
        RegisterCellCase(id, &NothingShown);
}

}  // namespace cells
