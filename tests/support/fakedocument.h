// A document host for tests: real images of the document size, settable model values, and
// counters for the operations that belong to the main controller. It registers itself while
// it lives and restores the previous host when it goes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/cmcEeprom.h"
#include "image/document.h"

class FakeDocument : public DocumentHost {
public:
    FakeDocument();
    ~FakeDocument() override;
    FakeDocument(const FakeDocument&) = delete;
    FakeDocument& operator=(const FakeDocument&) = delete;

    cmcEeprom& DocumentImage() override { return document; }
    cmcEeprom& SecondImage() override { return second; }
    const cmcEeprom& DefaultImage() const override { return defaults; }
    int ModelType() const override { return model_type; }
    int ViewType() const override { return view_type; }
    uint32_t ModelOptionWord() const override { return option_word; }
    const std::array<uint8_t, kModelInfoSize>& ModelInfo() const override { return model_info; }
    std::string RadioEsnText() const override { return esn_text; }
    std::string RadioCpuSumText() const override { return cpu_sum_text; }
    uint32_t RadioSerial() const override { return radio_serial; }
    AltModelState& AltModelFlags() override { return alt_model; }
    std::string& RadioName() override { return radio_name; }
    bool PlainFileSwitch() const override { return plain_file_switch; }
    bool OwnIdOverwrite() const override { return own_id_overwrite; }
    void LoadCallListToneFields(cmcEeprom&) override { ++load_tone_calls; }
    void StoreCallListToneFields(cmcEeprom&) override { ++store_tone_calls; }
    int CheckCloneHeader(const cmcEeprom&, bool) const override { return clone_header_result; }
    bool IsNewerDataLocked(const cmcEeprom&) const override { return newer_data_locked; }
    void ConvertImageForFile(cmcEeprom&, int) override { ++convert_calls; }
    AdjustState& Adjust() override { return adjust; }
    MainWindowRefs RegisteredWindows() const override { return windows; }

    // Sets one bit of the model option word (bit numbers of ModelOptionFlags).
    void SetOption(int bit, bool on);

    cmcEeprom document;
    cmcEeprom second;
    cmcEeprom defaults;
    int model_type = 0;
    int view_type = 0;
    uint32_t option_word = 0;
    std::array<uint8_t, kModelInfoSize> model_info{};
    std::string esn_text;
    std::string cpu_sum_text;
    uint32_t radio_serial = 0;
    AltModelState alt_model;
    std::string radio_name;
    bool plain_file_switch = false;
    bool own_id_overwrite = true;
    int clone_header_result = 0;
    bool newer_data_locked = false;
    int load_tone_calls = 0;
    int store_tone_calls = 0;
    int convert_calls = 0;
    AdjustState adjust;
    MainWindowRefs windows;

private:
    DocumentHost* previous_ = nullptr;
};
