// What the radio-image layer needs of the program that holds the open document: the document
// and the other memory images, the model identity and options, the kept model information of
// the connected radio, and the few operations on an image that the main controller owns.
//
// The image layer owns this interface; the main controller implements it and registers itself
// at start-up (SetDocumentHost). Tests register a fake (tests/support/fakedocument.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/cmcEeprom.h"

// The option flags of the model option word, one bit each from bit 0 up.
struct ModelOptionFlags {
    bool OptDigital = false;    // bit 0: NXDN digital
    bool OptNxdnConv = false;   // bit 1: NXDN conventional
    bool OptNxdnSst = false;    // bit 2: NXDN single-site trunking
    bool OptNxdnMst = false;    // bit 3: NXDN multi-site trunking
    bool OptLtr = false;        // bit 4: LTR
    bool OptAnalogSig = false;  // bit 5: analog signalling
    bool Opt2Tone = false;      // bit 6: 2-tone
    bool Opt5Tone = false;      // bit 7: 5-tone
    bool OptTolq = false;       // bit 8: TOLQ data signalling
    bool OptMdc = false;        // bit 9: MDC
    bool Opt2T5T = false;       // bit 10: 2-tone or 5-tone
    bool OptFlagR = false;      // no bit: never set in this model

    static ModelOptionFlags FromWord(uint32_t word);
};

// The two alternative-model-code flags of the last accepted image.
struct AltModelState {
    bool Carried = false;  // the image carried the alternative model code
    bool Held = false;     // that flag is held
};

inline constexpr int kModelInfoSize = 126;

// One model variant's record of the band-pass sweep.
struct AdjustSweepRecord {
    int BestValue = 0;
    int LastBestValue = 0;
    int BestLevel = 0;
};

// The main controller's adjustment state, set by the adjustment window and the adjustment
// commands, read and written in place by the adjustment driver and the clone manager.
struct AdjustState {
    int Mode = 0;                              // the adjustment mode; a failed clone-driver job sets it to 0
    int RunMode = 0;                           // AdjustRunMode: 3 = slow command ticks
    bool Repeat = false;                       // AdjustRepeat: the next command job is the repeated command
    int ModelVariant = 0;                      // 0..8
    bool AllBands = false;                     // the sweep reads its range from the all-bands texts
    int Address = 0;                           // the adjustment address (an image address)
    std::array<AdjustSweepRecord, 7> Sweep{};  // per model variant 0..6
    // Level bisection: target level, tolerance, low and high bounds, the levels read at the
    // values 0 and 255, the value found and the result word.
    int Target = 0;
    int Tolerance = 0;
    int Low = 0;
    int High = 0;
    int LevelAt0 = 0;
    int LevelAt255 = 0;
    int Found = 0;
    int ResultWord = 0;
};

class QWidget;
// The main window's registered windows, each null when absent: the clone manager disables and
// enables them around a job and uses them as owners of its message boxes.
struct MainWindowRefs {
    QWidget* MainForm = nullptr;
    QWidget* PaneHost = nullptr;          // the docked-pane host
    QWidget* ToolForm = nullptr;          // the open floating tool form
    QWidget* ModalTool = nullptr;         // the modal tool window
    QWidget* ControllerWindow = nullptr;  // the main controller's window
};

class DocumentHost {
public:
    virtual ~DocumentHost() = default;

    // The open document (the image every cell, row command and sort works on) and the second
    // image of the same size; the default image is the unpacked initial image of the model,
    // read-only for everyone but its loader.
    virtual cmcEeprom& DocumentImage() = 0;
    virtual cmcEeprom& SecondImage() = 0;
    virtual const cmcEeprom& DefaultImage() const = 0;

    // Settings values: ModelType (0 or 1, selects the memory-channel record kind), ViewType
    // (0..4, the radio model type of the View menu) and the model option word.
    virtual int ModelType() const = 0;
    virtual int ViewType() const = 0;
    virtual uint32_t ModelOptionWord() const = 0;
    ModelOptionFlags Options() const { return ModelOptionFlags::FromWord(ModelOptionWord()); }

    // The 126 bytes of the last accepted model-information reply (byte 0 holds its length,
    // 34 the CPU revision, 35 the radio's state, 102 the write frame size, 104 the option byte).
    virtual const std::array<uint8_t, kModelInfoSize>& ModelInfo() const = 0;
    // Serial-number and CPU-checksum texts of the connected radio (empty when unknown), and the
    // low 24 bits of its serial number (0 when no radio has been read).
    virtual std::string RadioEsnText() const = 0;
    virtual std::string RadioCpuSumText() const = 0;
    virtual uint32_t RadioSerial() const = 0;

    virtual AltModelState& AltModelFlags() = 0;
    // The radio name held for the next clone-file write; the writer clears it after use.
    virtual std::string& RadioName() = 0;
    // "/plain_kpd": clone files other than ".kpn" are written unscrambled.
    virtual bool PlainFileSwitch() const = 0;
    // Settings value "Own ID Overwrite": when false a clone write skips bytes 2048..2303.
    virtual bool OwnIdOverwrite() const = 0;

    // Image operations of the main controller.
    virtual void LoadCallListToneFields(cmcEeprom& image) = 0;   // side table -> records
    virtual void StoreCallListToneFields(cmcEeprom& image) = 0;  // records -> side table
    // Non-zero when the image is not this model's (full: also the maker marks and end word).
    virtual int CheckCloneHeader(const cmcEeprom& image, bool full) const = 0;
    virtual bool IsNewerDataLocked(const cmcEeprom& image) const = 0;
    virtual void ConvertImageForFile(cmcEeprom& image, int direction) = 0;

    // The adjustment state (indMain::AdjustState) and the main window's registered windows.
    virtual AdjustState& Adjust() = 0;
    virtual MainWindowRefs RegisteredWindows() const = 0;
};

// The registered host, or null when none is registered.
DocumentHost* GetDocumentHost();
// Registers the host (null unregisters); returns the previous one.
DocumentHost* SetDocumentHost(DocumentHost* host);

// The document image when a host is registered and its document has the document size;
// null otherwise. Image operations that read the document read nothing (zeros) without it.
cmcEeprom* DocumentImageOrNull();

// The option flags and the view type of the registered host; all off and 0 without one.
ModelOptionFlags CurrentModelOptions();
int CurrentViewType();
