// A simulated radio on the far end of a pseudo-terminal (PtyPeer), speaking the clone protocol:
// it answers the model-information request, serves a clone read from its memory image, takes a
// clone write with its go-ahead bytes and end reply, follows the line-speed commands of the
// speed script (frames at another speed than its own are garbled and ignored), checks the
// clone password when it has one, and has one switch for each fault the protocol can meet.
//
// It hears what the pseudo-terminal's peer hands over: at once, or, when the peer models the
// line (PtyPeer::ModelLine, ScopedLineClock::Attach), each byte once its time on the line has
// passed and at the speed it was sent at, bytes garbled by a change of speed as noise (which
// breaks the frame they belong to; BytesDuringChange counts them). It answers on the thread
// that hands the bytes over; its sends go through a writer thread of its own, which can pace
// them at the line speed the program set and can drop the line.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/pty.h"

class RadioSim {
public:
    enum class Fault {
        kNone,
        kBadChecksum,       // data frame `fault_frame` of a read has a wrong checksum
        kLengthMismatch,    // its count byte does not match its length
        kExtraFrame,        // an extra data frame at `extra_address` follows it
        kMissingFrame,      // it is left out (the end frame counts only the frames sent)
        kWrongEndCount,     // the end frame of a read counts one frame too many
        kWrongEndConstant,  // the end frame of a read carries another constant
        kSilence,           // no answer to any request
        kNoEndByte,         // data frame `fault_frame` of a read lacks its FD
        kRunawayFrame,      // data frame `fault_frame`, or the model information, runs on
                            // for 600 bytes without FD
        kEchoAll,           // every byte received is echoed
        kEchoChanged,       // every byte is echoed, the first request command byte changed
        kRefuseWrite,       // a write request is answered with FA
        kBadEndReply,       // a write end is answered FE FE EF EE E6 01 FD
        kDropLine,          // the line drops after write data frame `fault_frame`
        kWrongModelReply,   // the first adjustment reply carries another model code
    };

    struct Options {
        uint16_t model_code = 0x4003;
        uint16_t sub_code = 0x0000;
        // The unescaped model information behind model and sub code (DefaultModelInfo).
        std::vector<uint8_t> model_info;
        // A read serves addresses 0..last_address in frames of read_block bytes.
        int last_address = 65407;
        int read_block = 128;
        bool wide_address = true;
        bool end_frame_count = true;
        // A go-ahead FB after the write request and after each write data frame whose end
        // address + 1 is a multiple of ack_modulus (0: only after the request).
        bool ack_request = true;
        int ack_modulus = 128;
        // Clone password: empty means none; with one, reads and writes are ignored until the
        // password frame carried it.
        std::string password;
        // The radio's line speed at the start; frames that arrive at another speed are
        // ignored when check_speed is on.
        int radio_baud = 9600;
        bool check_speed = true;
        // Pace the radio's bytes at the line speed: each chunk reaches the program when its
        // last byte would have come off the wire.
        bool pace = false;
        // The radio's own delay before each answer (go-ahead, refusal, reply, served read),
        // in ms of real time; 0 answers at once.
        int ack_delay_ms = 0;
        Fault fault = Fault::kNone;
        int fault_frame = 3;
        uint32_t extra_address = 70000;
        // Adjustment commands (E8 frames whose sub-command is none of the script's): each is
        // recorded; the commands listed here are answered with a reply frame carrying the
        // value of adjust_reply (command, value, the last value received for each command),
        // by default the last value received for command 65.
        std::vector<int> adjust_reply_commands = {3};
        std::function<int(int command, int value, const std::map<int, int>& last)> adjust_reply;
    };

    // The default model information: 126 bytes, length byte 126, serial number digits, last
    // address "FF7F", write frame size 128, and a few bytes that need escaping.
    static std::vector<uint8_t> DefaultModelInfo();
    // The memory the radio serves by default: addresses 0..65407 of a known image.
    static std::vector<uint8_t> KnownMemory();

    RadioSim(PtyPeer& peer, Options options);
    ~RadioSim();
    RadioSim(const RadioSim&) = delete;
    RadioSim& operator=(const RadioSim&) = delete;

    // The memory image served by reads and written by writes (its size bounds addresses).
    void SetMemory(std::vector<uint8_t> memory);
    std::vector<uint8_t> Memory();
    // Addresses written by write data frames, one flag per memory byte.
    std::vector<uint8_t> WrittenMask();
    int WriteFramesReceived();
    // The adjustment commands received, as (command, value) in order.
    std::vector<std::pair<int, int>> AdjustCommands();
    // What the radio saw and did, one line per event ("E0", "speed 38400", "garbled E8 at
    // 38400", "mode write", "password ok", "E5 ok", ...).
    std::vector<std::string> Log();
    int RadioBaud();
    // Waits until the writer has sent everything queued.
    void Flush();
    // Whether the radio has nothing on its way: the peer has taken what the program wrote (a
    // round of the peer runs first) and every answer has gone out. A test whose clock stands
    // still may then let the line's own time pass without overtaking an answer.
    bool Quiet();
    // Bytes of the program that were still on the line when it changed the line's speed (a
    // modelled line garbles them); the log says "N bytes on the line during a change".
    int BytesDuringChange();
    // Every byte the radio's writer put on the line, in order (the echo of an echoing line
    // aside; the other direction is what the pseudo-terminal's peer received).
    std::vector<uint8_t> SentBytes();

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Outgoing {
        std::vector<uint8_t> bytes;
        bool hangup = false;
        TimePoint not_before;  // the radio's answer delay
    };
    // The time `n` bytes take on the line at its current speed (10 bits a byte).
    std::chrono::microseconds WireTime(size_t n) const;

    // Bytes heard at `baud` (0: noise).
    void OnBytes(std::span<const uint8_t> bytes, int baud);
    void Parse();
    void HandleFrame(uint8_t command, const std::vector<uint8_t>& body);
    void HandleScript(const std::vector<uint8_t>& body);
    void HandleWriteData(const std::vector<uint8_t>& frame);
    void HandleWriteEnd(const std::vector<uint8_t>& body);
    void HandleAdjust(const std::vector<uint8_t>& body);
    void ServeRead();
    void Send(std::vector<uint8_t> bytes);
    void SendHangup();
    void AddLog(std::string line);
    void RunWriter();
    bool Stopping();

    PtyPeer& peer_;
    Options options_;

    std::mutex mutex_;
    std::vector<uint8_t> memory_;
    std::vector<uint8_t> written_;
    int write_frames_ = 0;
    bool write_mode_ = false;
    bool unlocked_ = false;
    bool echo_changed_ = false;
    int radio_baud_ = 9600;
    std::vector<std::string> log_;
    std::vector<uint8_t> input_;
    std::vector<int> input_baud_;  // the line speed each byte of input_ was heard at
    int bytes_during_change_ = 0;
    std::vector<std::pair<int, int>> adjust_commands_;
    std::map<int, int> adjust_last_;
    bool adjust_fault_done_ = false;

    std::mutex out_mutex_;
    std::condition_variable out_cv_;
    std::deque<Outgoing> out_;
    bool out_busy_ = false;
    bool stop_ = false;
    std::vector<uint8_t> sent_;
    // When the line towards the program is free again (pacing).
    TimePoint out_line_free_;
    std::thread writer_;
};
