// The flash loaders' serial line on the common serial port (cmcComm).
#pragma once

#include <memory>
#include <string>

#include "common/cmcComm.h"
#include "flashloader/clsPort.h"

// Adapts cmcComm to the clsPort interface. Apart from Open, Pause and IsPseudoTerminal, the
// overrides only pass the call on to comm_, so their results and limits are those of cmcComm.
class clsCommPort : public clsPort {
public:
    bool Open(int port_number, const std::string& settings) override;
    void Close() override { comm_.Close(); }
    bool IsOpen() const override { return comm_.IsOpen(); }
    std::string OpenError() const override { return comm_.LastError(); }
    bool IsPseudoTerminal() const override { return pseudo_terminal_; }
    void Send(const uint8_t* bytes, int count) override { comm_.Send(bytes, count); }
    int Read(uint8_t* buffer, int count) override { return comm_.Read(buffer, count); }
    int ReadableCount() override { return comm_.ReadableCount(); }
    int PendingSendCount() override { return comm_.PendingSendCount(); }
    int FreeSendSpace() override { return comm_.FreeSendSpace(); }
    bool HasWriteError() const override { return comm_.HasWriteError(); }
    bool SetDtrControl(int mode) override { return comm_.SetDtrControl(mode); }
    bool SetRtsControl(int mode) override { return comm_.SetRtsControl(mode); }
    bool SetBaudRate(int baud) override { return comm_.SetBaudRate(baud); }
    void Pause() override;

    // Gives access past the interface; the reference is valid as long as this object. Opening the
    // port through it leaves pseudo_terminal_ unchanged.
    cmcComm& Comm() { return comm_; }

private:
    cmcComm comm_;
    // Belongs to the last Open call; Close does not reset it.
    bool pseudo_terminal_ = false;
};

// Whether the device at `path` is the slave side of a pseudo-terminal.
bool IsPseudoTerminalDevice(const std::string& path);

std::unique_ptr<clsPort> MakeCommPort();
