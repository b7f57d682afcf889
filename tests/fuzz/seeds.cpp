// Makes the starting corpora of the fuzz targets from real inputs:
//
//   pq_fuzzseeds <folder of the initial clone files> <seeds folder>
//
// writes <seeds folder>/<target>/<name> for every target: the initial clone files as built,
// clone files from the writer for each extension, address width and range list (and a plain
// one), packed areas of the initial images for the unpacking, frame streams of a clone read,
// settings files and loader settings files as the programs write them, and the answers of
// good flash-write runs of both loader variants.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "flashloader/clsMainSeq.h"
#include "flashloader/clsMainSeqOld.h"
#include "image/cloneframe.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "platform/settingsfile.h"
#include "tests/fuzz/clonedrvharness.h"
#include "tests/fuzz/seqharness.h"

namespace fs = std::filesystem;

namespace {

// Root folder of everything written. It stays empty until main sets it from the second argument,
// and Put reads it on each call, so no maker may run before that.
fs::path g_out;

// Ends the process with status 1, so helpers can return plain values and need no error path. Seeds
// written before the failure stay on disk.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "pq_fuzzseeds: %s\n", what.c_str());
    std::exit(1);
}

// Builds <g_out>/<target>/<name>, creating the folders on the way. A file of the same name is
// replaced, so names must differ within a target. Binary mode keeps CR LF pairs and zero bytes as
// given.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that did not open also fails the write, so this one test catches a bad path as
    // well.
    if (!out) Fail("cannot write " + (dir / name).string());
}

// Goes through a string built from the iterator range, which keeps zero bytes.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    Put(target, name, std::string(bytes.begin(), bytes.end()));
}

// Reads in binary mode so that line ends reach the parser, or the seed, unchanged. An empty file
// gives an empty string; only a file that does not open is fatal.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses a clone file into a fresh image of `size` bytes. The reader is given the image's address,
// so the image must have its size and be attached before ReadBytes runs.
cmcEeprom LoadInitial(const fs::path& path, int size) {
    cmcEeprom image;
    image.SetSize(size);
    cmcKpdFile file;
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetSubCode(kSubCode);
    // Accepts whatever map revision the file names, so the revision check cannot turn an initial
    // file away.
    file.SetMapRevCheck([](int) { return true; });
    const std::string text = ReadFile(path);
    // Any result but kKpdOk ends the program, so callers can use the returned image without a
    // check.
    if (file.ReadBytes(text, path.filename().string(), nullptr) != kKpdOk) Fail("cannot load " + path.string());
    return image;
}

void CloneFiles(const fs::path& initial) {
    for (const char* name : {"PQ6110K_Lmr.kpd", "PQ6110K_Pmr.kpd", "PQ6110K_Ext.kpd"})
        Put("fuzz_kpdfile", name, ReadFile(initial / name));

    // One image serves all the files written below; only the ranges decide which part of it a file
    // carries.
    cmcEeprom image = LoadInitial(initial / "PQ6110K_Lmr.kpd", places::kDocumentSize);
    // Some bytes in the editor part too, so every range carries data.
    for (int a = 113328; a < 113488; ++a) image.Bytes()[a] = static_cast<uint8_t>(a * 11);
    // The name becomes the first part of the seed's file name. The ranges must close with the pair
    // {1, 0}, whose first address lies above its last and which marks the end of a list.
    struct RangeList {
        const char* name;
        CloneAddressRanges ranges;
    };
    // Lists of one, two and three ranges. "repeaters" covers exactly the 160 bytes filled above
    // and is the only list with addresses above 65535, too large for 16 bits.
    const RangeList lists[] = {
        {"header", {{0, 255}, {1024, 1065}, {1, 0}}},
        {"ownids", {{2048, 2303}, {1, 0}}},
        {"packedend", {{65000, 65407}, {1, 0}}},
        {"repeaters", {{113328, 113487}, {1, 0}}},
        {"scattered", {{8, 40}, {2304, 2400}, {65400, 65407}, {1, 0}}},
    };
    // Four extensions, three address widths and five lists give 60 files.
    for (const char* ext : {".kpd", ".kpx", ".kpn", ".kpr"}) {
        for (int bits : {16, 24, 32}) {
            for (const RangeList& list : lists) {
                // A new writer for each combination, so no setting carries over from the file
                // before.
                cmcKpdFile file;
                file.SetImage(&image);
                file.SetModelCode(kModelCode);
                file.SetSubCode(kSubCode);
                file.SetMapRev(kImageMapRev);
                file.SetAdrBit(bits);
                file.SetComment("Repeater Data");
                KpdWriterInfo info;
                info.esn = "0123456789AB";
                info.build = "1.0.0";
                info.cpuRev = 0x12;
                info.cpuSum = "ABCD";
                file.SetWriterInfo(info);
                // For example "ownids-24.kpx". The writer receives this name too, and it is the
                // only way the extension reaches it.
                const std::string name = std::string(list.name) + "-" + std::to_string(bits) + ext;
                Put("fuzz_kpdfile", name, file.WriteBytes(name, list.ranges));
            }
        }
    }
    // A plain file of a document (the plain-file switch) with LF line ends.
    cmcKpdFile plain;
    // Address width, sub code and comment are not set here, so this file is written with the
    // class's own defaults for them.
    plain.SetImage(&image);
    plain.SetModelCode(kModelCode);
    plain.SetMapRev(kImageMapRev);
    KpdWriterInfo info;
    info.plainFiles = true;
    plain.SetWriterInfo(info);
    std::string text = plain.WriteBytes("plain.kpd", {{0, 95}, {1, 0}});
    // Drops the CR of each CR LF pair and searches again from the start, until no pair is left. A
    // run such as CR CR LF therefore shrinks to a single LF, while a CR with no LF after it would
    // stay.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    Put("fuzz_kpdfile", "plain-lf.kpd", text);
}

// Unpacking: header bytes 1040..1065, then the packed area up to its end word.
void PackedImages(const fs::path& initial) {
    for (const char* name : {"PQ6110K_Lmr.kpd", "PQ6110K_Pmr.kpd"}) {
        const cmcEeprom image = LoadInitial(initial / name, places::kDocumentSize);
        // The end word is the address just past the last packed byte, so the length is end -
        // kPackedStart.
        const int end = layout::GetWord(image, layout::kHdrPackedEnd);
        std::string bytes(reinterpret_cast<const char*>(image.Bytes()) + 1040, 26);
        // Guards the copy against a bad end word. kPackedEnd is itself a valid byte, so an end of
        // kPackedEnd + 1 means a full area. With an empty area or an end out of range the seed
        // holds just the 26 header bytes.
        if (end > layout::kPackedStart && end <= layout::kPackedEnd + 1)
            bytes.append(reinterpret_cast<const char*>(image.Bytes()) + layout::kPackedStart,
                         static_cast<size_t>(end - layout::kPackedStart));
        Put("fuzz_unpack", name, bytes);
    }
}

// Frame streams: byte 0 chooses the address width, the end-frame count and the image size;
// then the radio's data frames of the initial image's first bytes and its end frame.
void FrameStreams(const fs::path& initial) {
    const cmcEeprom image = LoadInitial(initial / "PQ6110K_Lmr.kpd", places::kDocumentSize);
    // Two widths and two frame sizes give four seeds, from "read-64" to "read-128-wide".
    for (int wide = 0; wide < 2; ++wide) {
        for (int size : {64, 128}) {
            cmcBuff stream;
            const uint8_t head = static_cast<uint8_t>(0xFE | wide);  // 12320-byte image, with count
            // The options byte must come before the first frame. It is 0xFE for narrow addresses
            // and 0xFF for wide ones, as `wide` sets bit 0.
            stream.AppendByte(head);
            int frames = 0;
            for (int a = 0; a < 2048; a += size, ++frames)
                cloneframe::AppendReadDataFrame(stream, static_cast<uint32_t>(a), wide != 0, image.Bytes() + a, size);
            // The count has to match the frames appended above: 2048 bytes make 32 frames of 64 or
            // 16 frames of 128, with no short frame at the end.
            stream.AppendBuff(cloneframe::EndFrame(true, true, frames));
            Put("fuzz_cloneframe", "read-" + std::to_string(size) + (wide ? "-wide" : ""),
                std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.Length())));
        }
    }
}

// Fills a settings object in memory and stores its serialized text, so the seeds follow the real
// format. The values are picked for their awkward cases: quotes, backslashes, control bytes,
// negative numbers and raw binary.
void SettingsFiles() {
    const std::string root = "Software\\Tesk\\PS-K7300R (NXDN)";
    SettingsFile file;
    file.WriteInteger(root + "\\Global", "BBT", 753951);
    file.WriteText(root + "\\Global", "AutoSave Directory", "/home/user/Clone \"files\"\\auto");
    file.WriteInteger(root + "\\Global", "ComPort", 3);
    file.WriteText(root + "\\Recent File List", "Recent0", "/home/user/radio 1.kpd");
    // The literal has 9 characters; length 10 also takes in its closing zero byte. The text thus
    // carries a tab, 0x01 and 0x00.
    file.WriteText(root + "\\Recent File List", "Recent1", std::string("tab\there\x01", 10));
    file.WriteInteger(root + "\\View Option", "ViewType", -1);
    // The explicit length is needed because the first byte is zero: built without it, the string
    // would be empty.
    file.WriteBinary(root + "\\Grid", "[Sheet]Widths", std::string("\x00\x10\xFF\x7F", 4));
    file.WriteText(root + "\\Password", "MakerGondlixMode", "676F6E646C6978");
    file.WriteText(root + "\\Password", "AdjustMode", "00");
    // The smallest 32-bit int. It is written as a subtraction because 2147483648 does not fit an
    // int, so the plain negative literal would have a wider type.
    file.WriteInteger(root + "\\EditForm Position", "Memo_Left", -2147483647 - 1);
    file.WriteText("Ports", "COM1", "/dev/serial/by-id/usb-FTDI_cable-if00-port0");
    Put("fuzz_settingsfile", "program.conf", file.Serialize());
    // The first three lines name a key, a value and a text for the operations.
    Put("fuzz_settingsfile", "operations.conf", root + "\\Global\nBBT\n753951\n" + file.Serialize());
}

void LoaderSettingsFiles() {
    Put("fuzz_loaderini", "port.ini", "[Global]\nComPort=7\n");
    // Mixes a comment line, CR LF, blanks around the equals sign and a lower-case key. ComPort
    // appears again under [Other], so a reader that ignored sections would meet two values.
    Put("fuzz_loaderini", "ports.ini",
        "; loader settings\r\n[Global]\r\nComPort = 12 \r\n\r\n[Ports]\r\nCOM1=/dev/serial/by-id/usb-FTDI-if00\r\n"
        "com200 = /dev/ttyXR0\r\nCOM300=/dev/null\r\n[Other]\r\nComPort=5\r\n");
    // A lower-case section name, no ComPort key at all and a [Ports] section without entries.
    Put("fuzz_loaderini", "nokey.ini", "[global]\nPort=3\n[Ports]\n");
}

// A good run of a sequence, its answers recorded: `answer` gives the answer to what the step
// that began in `state` sent (`sent` bytes).
template <class Seq>
void RecordRun(const std::string& target, const clsFirmwareSet& firmware, uint8_t options,
               const std::function<std::vector<uint8_t>(int state, int64_t sent, Seq& seq)>& answer) {
    // Declared first so that it is destroyed last: the port inside the sequence keeps a reference
    // to this clock.
    seqfuzz::ClockScope clock;
    auto port = std::make_unique<seqfuzz::ScriptPort>(clock.Clock(), options, std::deque<std::vector<uint8_t>>{},
                                                      std::deque<bool>{});
    // Taken before the port moves into the sequence. The move hands over the pointer, not the
    // object, so `line` stays valid as long as `seq` lives.
    seqfuzz::ScriptPort& line = *port;
    // Must come before the first step. From here each send adds an empty entry to Recorded(), and
    // without such an entry Answer does nothing.
    line.StartRecording();
    Seq seq(std::move(port), firmware);
    // The same start as in seqfuzz::Drive, so a replay of the seed passes through the same steps
    // before the run.
    for (int i = 0; i < 10 && seq.GetState() != Seq::Ready; ++i) {
        seq.Step();
        line.Advance(seqfuzz::kStepMs);
    }
    seq.StartRun();
    for (int i = 0; i < seqfuzz::kMaxRunSteps; ++i) {
        // Read before Step, which may move on to another state: the answer depends on the state
        // that did the sending.
        const int state = seq.GetState();
        const size_t sends = line.Recorded().size();
        const int64_t before = line.BytesSent();
        if (seq.Step() != 0) Fail(target + ": the recorded run failed in state " + std::to_string(state));
        // A grown record means this step sent something. After several sends in one step only the
        // last gets the answer and the others stay empty, which a replay repeats, as it uses one
        // chunk per send.
        if (line.Recorded().size() != sends) line.Answer(answer(state, line.BytesSent() - before, seq));
        line.Advance(seqfuzz::kStepMs);
        if (seq.GetState() == Seq::Ready) break;
    }
    // Reaching Ready is not enough, and the loop can also end by running out of steps. Only a run
    // count of 1 shows that the run was completed.
    if (seq.GetRunCount() != 1) Fail(target + ": the recorded run did not complete");
    // Named after the options value, such as "good-0" or, with echo, slow line and cancel at end
    // together, 1 + 4 + 16, "good-21".
    Put(target, "good-" + std::to_string(options), seqfuzz::MakeInput(options, line.Recorded()));
}

// Records a good run of each variant under four option sets. Recording itself pays no heed to
// kCancelAtEnd; that bit takes effect when Drive replays the seed.
void SequenceRuns() {
    const uint8_t options[] = {0, seqfuzz::kEchoCable, seqfuzz::kSlowLine,
                               seqfuzz::kEchoCable | seqfuzz::kSlowLine | seqfuzz::kCancelAtEnd};
    const int64_t writer = seqfuzz::CurrentFirmware().writer_range.Length();
    int64_t writer_sent = 0;
    for (uint8_t o : options) {
        // The count lives outside the callback, which captures it by reference, so it must go back
        // to zero for each run.
        writer_sent = 0;
        RecordRun<clsMainSeq>("fuzz_mainseq", seqfuzz::CurrentFirmware(), o,
                              [&](int state, int64_t sent, clsMainSeq&) -> std::vector<uint8_t> {
                                  switch (state) {
                                      case clsMainSeq::Firm_SendData:
                                          writer_sent += sent;
                                          // The writer goes out over one or more sends, and the
                                          // acknowledgement may come only once all 300 bytes
                                          // (0xFFC000 to 0xFFC12B) are sent. Earlier sends get an
                                          // empty answer.
                                          if (writer_sent >= writer) return {0xAA};
                                          return {};
                                      case clsMainSeq::Boot_Check_Loop:
                                          return {0x55};
                                      case clsMainSeq::BitRate_00_First:
                                      case clsMainSeq::BitRate_00_Next:
                                      case clsMainSeq::FlachChk:
                                          return {0x00};
                                      case clsMainSeq::Bitrate_Send55:
                                          return {0xAA};
                                      case clsMainSeq::Firm_SendAdr:
                                          // The writer's length, high byte first: 300 is 0x012C,
                                          // so the answer is 0x01, 0x2C.
                                          return {static_cast<uint8_t>(writer >> 8), static_cast<uint8_t>(writer)};
                                      case clsMainSeq::RomW_Data:
                                      case clsMainSeq::RomW_Sum:
                                          return {0xFB};
                                      default:
                                          // An empty answer still takes up a chunk in the seed,
                                          // which keeps later answers in line with their sends.
                                          return {};
                                  }
                              });
        // The older firmware set has no flash writer, so this callback counts nothing. The boot
        // states also differ: 0x55 answers Boot_Start_Cmd here, while Boot_Check_Loop gets 0x00.
        RecordRun<clsMainSeqOld>("fuzz_mainseq_old", seqfuzz::OlderFirmware(), o,
                                 [](int state, int64_t, clsMainSeqOld&) -> std::vector<uint8_t> {
                                     switch (state) {
                                         case clsMainSeqOld::Boot_Check_Loop:
                                         case clsMainSeqOld::BitRate_00_Next:
                                         case clsMainSeqOld::FlachChk:
                                             return {0x00};
                                         case clsMainSeqOld::Boot_Start_Cmd:
                                             return {0x55};
                                         case clsMainSeqOld::Bitrate_Send55:
                                             return {0xAA};
                                         case clsMainSeqOld::Firm_SendAdr:
                                             return {0x02, 0xAA};
                                         case clsMainSeqOld::RomW_Data:
                                         case clsMainSeqOld::RomW_Sum:
                                             return {0xFB};
                                         default:
                                             return {};
                                     }
                                 });
    }
}

std::vector<uint8_t> Bytes(const cmcBuff& buff) {
    return std::vector<uint8_t>(buff.Data(), buff.Data() + buff.Length());
}

// A good radio's side of each clone job.
void CloneDriverStreams(const fs::path& initial) {
    const cmcEeprom image = LoadInitial(initial / "PQ6110K_Lmr.kpd", places::kDocumentSize);
    // Model information: an E1 reply with the model code and a 126-byte information block.
    std::vector<uint8_t> info = {0xFE, 0xFE, 0xEF, 0xEE, 0xE1, 0x40, 0x03, 0x00, 0x00, 126};
    // The 126 before this loop counts itself, so 125 bytes follow. The modulus keeps each of them
    // below 0xF0 (i = 9 gives 261 % 240 = 21), so none can look like the frame bytes 0xFD or 0xFE.
    for (int i = 1; i < 126; ++i) info.push_back(static_cast<uint8_t>((i * 29) % 0xF0));
    info.push_back(0xFD);
    // Frame size 0 makes ParseInput keep its default of 16, which this job does not use. The 136
    // bytes are cut into chunks of 127 and 9.
    Put("fuzz_clonedrv", "info", clonefuzz::MakeInput(clonefuzz::kJobInfo, 0, info));
    // Reads: the data frames of the asked ranges and the end frame.
    for (uint8_t job : {uint8_t{clonefuzz::kJobRead}, uint8_t{clonefuzz::kJobReadTwo}}) {
        for (uint8_t wide : {uint8_t{0}, uint8_t{clonefuzz::kWide}}) {
            // kEndCount is set in each read because the end frame below carries a count. The
            // values are 9 and 13 for the whole image, 11 and 15 for two ranges.
            const uint8_t options = static_cast<uint8_t>(job | wide | clonefuzz::kEndCount);
            cmcBuff radio;
            int frames = 0;
            // The harness asks for its ranges through the same function, so the stream covers just
            // what the job requests.
            for (const AddressRange& pair : clonefuzz::RangesOf(options)) {
                if (pair.IsEnd()) break;
                // Frames start again at each range's first address and the count runs on across
                // ranges: 16 frames for the whole image, 4 + 8 = 12 for the two ranges.
                for (int a = pair.first; a <= pair.last; a += 128, ++frames)
                    cloneframe::AppendReadDataFrame(radio, static_cast<uint32_t>(a), wide != 0, image.Bytes() + a,
                                                    std::min(128, pair.last - a + 1));
            }
            radio.AppendBuff(cloneframe::EndFrame(true, true, frames));
            Put("fuzz_clonedrv", "read-" + std::to_string(options), clonefuzz::MakeInput(options, 0, Bytes(radio)));
        }
    }
    // Writes: go-ahead bytes where the radio gives them, then the acknowledgement frame.
    for (uint8_t extra : {uint8_t{0}, static_cast<uint8_t>(clonefuzz::kAckWait | clonefuzz::kAckInterval)}) {
        std::vector<uint8_t> radio;
        // Order matters: the go-ahead byte first, then the interval acknowledgements, then the
        // closing frame.
        if (extra & clonefuzz::kAckWait) radio.push_back(0xFB);
        if (extra & clonefuzz::kAckInterval) radio.insert(radio.end(), 16, 0xFB);
        for (uint8_t b : {0xFE, 0xFE, 0xEF, 0xEE, 0xE6, 0x00, 0xFD}) radio.push_back(b);
        const uint8_t options = static_cast<uint8_t>(clonefuzz::kJobWrite | extra);
        // Gives "write-2" and "write-98" (2 + 32 + 64). Each stream fits one chunk, 7 or 24 bytes,
        // so the whole answer is in the receive buffer before the first tick.
        Put("fuzz_clonedrv", "write-" + std::to_string(options), clonefuzz::MakeInput(options, 64, radio));
    }
}

}  // namespace

// Returns 2 for wrong usage, while a failure during the work exits with 1 through Fail. The makers
// do not depend on each other's output.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pq_fuzzseeds <folder of the initial clone files> <seeds folder>\n");
        return 2;
    }
    const fs::path initial = argv[1];
    g_out = argv[2];
    CloneFiles(initial);
    PackedImages(initial);
    FrameStreams(initial);
    SettingsFiles();
    LoaderSettingsFiles();
    SequenceRuns();
    CloneDriverStreams(initial);
    return 0;
}
