// The serial line as the flash-write sequences use it. The programs run it on the common
// serial port (clsCommPort adapts cmcComm); tests run it on an in-process fake with a manual
// clock. Reads never block; sends are queued and pumped by the port.
#pragma once

#include <cstdint>
#include <string>

class clsPort {
public:
    virtual ~clsPort() = default;

    // Opens the port numbered port_number with a line-settings text such as "9600,N,8,1";
    // false leaves it closed (OpenError tells why).
    virtual bool Open(int port_number, const std::string& settings) = 0;
    // Stops the pump, closes, empties the send queue, clears the write error; harmless when
    // closed.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Why the last Open failed, for people; empty when unknown.
    virtual std::string OpenError() const = 0;
    // Whether the open port is a pseudo-terminal (a simulated radio, never a real one).
    virtual bool IsPseudoTerminal() const = 0;

    // Queues count bytes and pumps them; nothing on a closed port.
    virtual void Send(const uint8_t* bytes, int count) = 0;
    // Takes at most count bytes already received, without waiting; 0 on a closed port.
    virtual int Read(uint8_t* buffer, int count) = 0;
    // Bytes received and waiting to be read.
    virtual int ReadableCount() = 0;
    // Bytes still waiting to go out (the driver's and the port's own queue).
    virtual int PendingSendCount() = 0;
    // The output-queue size (1024) minus PendingSendCount, signed; 0 when closed.
    virtual int FreeSendSpace() = 0;
    // Set after a failed write; cleared by Open and Close.
    virtual bool HasWriteError() const = 0;

    // DTR, RTS control modes (0 held off, 1 held on, 2 handshake) and the line speed. Each
    // stores its value and applies all settings; false when the port is closed (the value
    // is then used at the next Open) or the device refused them.
    virtual bool SetDtrControl(int mode) = 0;
    virtual bool SetRtsControl(int mode) = 0;
    virtual bool SetBaudRate(int baud) = 0;

    // A moment's pause inside the sequence's short busy waits (about a millisecond), so they
    // neither spin the processor nor stop a simulated line.
    virtual void Pause() = 0;
};
