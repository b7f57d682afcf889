// The radio roads of the main window, end to end: the real window's menu items start clone
// read, clone information, clone write and the adjust read; the port leads to a pseudo-terminal
// whose far end is the simulated radio; message boxes are scripted and the dialogs are answered
// from the event loop as a user would answer them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "cells/cellvocab.h"
#include "common/cmcGTex.h"
#include "image/datCh.h"
#include "image/callrefs.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "image/indCloneMan.h"
#include "image/pack.h"
#include "mainwin/smalldialog.h"
#include "platform/popupform.h"
#include "platform/portresolver.h"
#include "sheets/cuiMenu.h"
#include "tests/mainwin/mainrig.h"
#include "tests/mainwin/roadhelpers.h"
#include "tests/support/pty.h"
#include "tests/support/radiosim.h"
#include "tests/support/testutil.h"

using namespace cells;

namespace {

constexpr int kPort = 17;
// Inclusive end of the image that the radio holds: 65407 is 0xFF7F, so an image has 65408 bytes,
// or 511 blocks of 128. The document is longer than this, so tests that compare the whole document
// go by its Size() instead.
constexpr int kRadioLast = 65407;

// Simulator options: model information, clone password, fault, model code.
RadioSim::Options Opts(std::vector<uint8_t> info = {}, std::string password = {},
                       RadioSim::Fault fault = RadioSim::Fault::kNone, uint16_t model = 0x4003) {
    RadioSim::Options o;
    o.model_info = std::move(info);
    o.password = std::move(password);
    o.fault = fault;
    o.model_code = model;
    return o;
}

// The raw model-information bytes as the radio sends them: bytes FA..FF escaped.
std::vector<uint8_t> Escaped(const std::vector<uint8_t>& info) {
    std::vector<uint8_t> raw;
    for (uint8_t b : info) {
        if (b >= 0xFA) {
            raw.push_back(0xFF);
            // Only the low nibble follows the FF mark: FA goes out as FF 0A and FF as FF 0F. The
            // raw form is therefore longer than the record, while the record's own length byte
            // keeps counting the bytes before escaping.
            raw.push_back(b & 0x0F);
        } else {
            raw.push_back(b);
        }
    }
    return raw;
}

// Builds a finished model-information job by hand, so that DecodeModelInfo can be tested without a
// port or a simulator. The result starts as kCloneOk, so a refusal can only come from the decoding
// itself.
dst_CDrv_Result InfoJob(const std::vector<uint8_t>& raw, uint16_t model = 0x4003) {
    dst_CDrv_Result job;
    job.JobKind = kJobModelInfo;
    job.Result = kCloneOk;
    job.ModelCode = model;
    job.ModelInfo.AppendBytes(raw.data(), static_cast<int>(raw.size()));
    return job;
}

std::vector<std::string> BoxTexts(const ScriptedMessageBoxes& boxes) {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& r : boxes.Shown()) texts.push_back(r.text);
    return texts;
}

// Counts the log entries that equal the whole line. The tests use it to prove how often something
// went over the line: "E0" stands for a model-information read, "E3" for a write, and a count of 0
// shows that a road stopped before that point.
int Count(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// The main window with its port on a pseudo-terminal and the simulated radio at its far end.
class RoadTest : public ::testing::Test {
protected:
    // A derived fixture can pass a factory that makes its own main window class, as
    // WarningWriteTest does; the other fixtures leave the argument empty.
    explicit RoadTest(std::function<std::unique_ptr<indMain>(const std::string&)> make_main = {})
        : rig({}, std::move(make_main)) {}

    void SetUp() override {
        OpenRoadWindow(rig, kPort, pty.SlavePath(), 0);
        line_clock.Attach(pty, false);
    }
    void TearDown() override {
        // The simulator goes first, while the pseudo-terminal it talks through still exists. The
        // port overrides do not belong to the fixture, so they are cleared by hand; otherwise the
        // next test would start with the path of a closed terminal.
        sim.reset();
        SetPortOverrides({});
    }

    // Puts a fresh simulator with an empty log and the known memory at the far end. The speed
    // check is switched off whatever the caller passed, and a test that needs other memory calls
    // SetMemory after this.
    RadioSim& StartSim(RadioSim::Options options = {}) {
        options.check_speed = false;
        // The new simulator is built before the assignment destroys the old one. A test that
        // starts a second one therefore calls sim.reset() first, or two radios would share the
        // pseudo-terminal for a moment.
        sim = std::make_unique<RadioSim>(pty, std::move(options));
        sim->SetMemory(RadioSim::KnownMemory());
        return *sim;
    }
    indMain& Main() { return rig.Main(); }
    // Triggers the menu item in the calling thread, so a dialog or box that the handler opens
    // directly is answered before Click returns; some tests check the outcome on the very next
    // line. A missing item ends only this helper, not the calling test.
    void Click(int cell_id) {
        QAction* item = Main().Menu->FindItemByCell(nullptr, cell_id);
        ASSERT_NE(item, nullptr) << cell_id;
        item->trigger();
    }
    // The radio hears our bytes at once; once it has nothing on its way, the time that they
    // still need on the line passes at once too (the driver waits for it before it ends a
    // write and closes the port).
    void PassLineTime() {
        // Without a simulator there is no answer to wait for, so the line time passes in every
        // round.
        if (sim == nullptr || sim->Quiet()) line_clock.PassLineTime(pty);
    }
    // Pumps until `done` holds and no job runs.
    bool RunUntil(const std::function<bool()>& done, int ms = 60000) {
        return PumpEventsUntil(
            [&] {
                PassLineTime();
                // Both parts must hold in the same round: a message box or a changed flag can show
                // up while the job that caused it is still running. On a time-out the result is
                // false, so callers assert it.
                return done() && !Main().CloneManager()->IsBusy();
            },
            ms);
    }
    // Pumps until the clone manager has been idle for 300 ms (a road has ended).
    bool RunRoad(int ms = 60000) {
        // A road is a chain of jobs with short idle gaps between them, so one idle moment proves
        // nothing. Each busy round restarts the timer, and only an unbroken 300 ms counts as the
        // end. If no job ever starts, the wait also ends after 300 ms, which is what the tests
        // that expect no traffic rely on.
        QElapsedTimer idle;
        idle.start();
        return PumpEventsUntil(
            [&] {
                PassLineTime();
                if (Main().CloneManager()->IsBusy()) idle.restart();
                return idle.elapsed() > 300;
            },
            ms);
    }
    std::unique_ptr<LoopActor> AnswerPassword(const std::string& password) {
        // The leading :: picks the free helper; without it the member of the same name would hide
        // it. Callers keep the returned actor in a variable, because dropping the pointer would
        // destroy it before the dialog opens.
        return ::AnswerPassword(Main(), password);
    }
    // Arms the answer to the write confirmation before the click that opens it: ok chooses between
    // OK and Cancel, own_ids is the state wanted for the own-ID box, and first can inspect or use
    // the dialog before it is answered.
    std::unique_ptr<LoopActor> AnswerConfirmation(bool ok, bool own_ids, std::function<void(QDialog&)> first = {}) {
        return ::AnswerConfirmation(Main(), ok, own_ids, std::move(first));
    }
    // The auto-save copy of the default simulator's radio: empty when there is none.
    std::string AutoSaveText() {
        // The file name is appended to the folder without a separator, so the AutoSaveFolder
        // setting has to end with one.
        QFile file(QString::fromStdString(rig.Settings().AutoSaveFolder) + "0001001193046.kpx");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }
    std::vector<uint8_t> DocumentBytes(int first, int last) {
        // Both ends are inclusive, hence the + 1: (0, kRadioLast) yields 65408 bytes, the size of
        // the simulator's known memory.
        return std::vector<uint8_t>(Main().Document.Bytes() + first, Main().Document.Bytes() + last + 1);
    }

    // Real time at a quarter pace, so that a loaded machine does not fire time-outs.
    ScopedLineClock line_clock{4};
    // Members are destroyed in reverse order, and the order here depends on that: the simulator
    // goes before the pseudo-terminal it refers to, and the window goes while the line clock still
    // exists.
    MainRig rig;
    PtyPeer pty;
    std::unique_ptr<RadioSim> sim;
};

// ---- Tables ----

TEST(CloneRoadTables, EndAddressFromTheReply) {
    // The reply gives an address as four hex characters and a block size; the end is the last
    // address of the block that holds that address. 0x1200 is 4608, and with blocks of 128 the end
    // is 4608 + 127 = 4735. Lower-case digits count the same, a character that is no hex digit
    // gives the result of a 0 in its place, and block size 0 leaves the address as it is.
    struct Case {
        const char* digits;
        int block;
        int end;
    } cases[] = {
        {"FF7F", 128, 65407}, {"1200", 128, 4735}, {"ff7f", 128, 65407}, {"12G0", 128, 4735},
        {"0000", 16, 15},     {"1200", 0, 0x1200},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kModelInfoSize> info{};
        // The characters fill bytes 55 to 58 without a terminating zero, as text fields in the
        // reply have none; byte 102 takes the block size.
        std::copy_n(c.digits, 4, info.begin() + 55);
        info[102] = static_cast<uint8_t>(c.block);
        EXPECT_EQ(cuiMain::EndAddressOf(info), c.end) << c.digits << " " << c.block;
    }
}

TEST(CloneRoadTables, ModelInformationIsCheckedBeforeItIsKept) {
    MainRig rig;
    indMain& main = rig.Main();
    const std::vector<uint8_t> good = RadioSim::DefaultModelInfo();
    // Changes one byte of the good record before escaping, so the framing stays valid and only the
    // changed value can cause a refusal.
    auto with = [&](int at, uint8_t value) {
        std::vector<uint8_t> info = good;
        info[static_cast<size_t>(at)] = value;
        return Escaped(info);
    };
    std::vector<uint8_t> short_reply(good.begin(), good.begin() + 100);
    // The length byte is made to agree with the 100 bytes, so the case tests the shortness and not
    // a wrong length. The record ends before byte 102, the block size; the 110-byte reply further
    // down is long enough and is accepted.
    short_reply[0] = 100;
    std::vector<uint8_t> length_off = Escaped(good);
    // One less than the 126 bytes that follow from decoding. Byte 0 is below FA and so is not
    // escaped, which is why index 0 is the same byte in the raw form.
    length_off[0] = 125;
    std::vector<uint8_t> dangling = Escaped(good);
    // An escape mark with nothing after it cannot be decoded, although the record in front of it
    // is complete.
    dangling.push_back(0xFF);
    // State 3 in byte 35 is the highest that passes here; state 4 has a refusal code of its own,
    // while the other faults share kCloneModelInfoRefused. The model code travels in the job, not
    // in the reply bytes.
    struct Case {
        std::string name;
        std::vector<uint8_t> raw;
        uint16_t model;
        int result;
    } cases[] = {
        {"good", Escaped(good), 0x4003, kCloneOk},
        {"state 3", with(35, 3), 0x4003, kCloneOk},
        {"state 4", with(35, 4), 0x4003, kCloneRadioStateRefused},
        {"other model", Escaped(good), 0x4004, kCloneModelInfoRefused},
        {"length byte", length_off, 0x4003, kCloneModelInfoRefused},
        {"block size 0", with(102, 0), 0x4003, kCloneModelInfoRefused},
        {"short", Escaped(short_reply), 0x4003, kCloneModelInfoRefused},
        {"dangling escape", dangling, 0x4003, kCloneModelInfoRefused},
    };
    for (const Case& c : cases) {
        // The 0x55 pattern makes leftovers visible: a byte that the decoding failed to store would
        // keep it.
        main.ModelInfoReply.fill(0x55);
        dst_CDrv_Result job = InfoJob(c.raw, c.model);
        main.DecodeModelInfo(&job);
        EXPECT_EQ(job.Result, c.result) << c.name;
        if (c.result == kCloneOk) {
            EXPECT_EQ(main.ModelInfoReply[120], 0xFA) << "FF 0A decodes to FA";
            EXPECT_EQ(main.ModelInfoReply[125], 0xFF);
            EXPECT_EQ(main.ModelInfoReply[0], 126);
        }
    }
    // A reply shorter than the record: the bytes past it are 0.
    std::vector<uint8_t> info(good.begin(), good.begin() + 110);
    info[0] = 110;
    dst_CDrv_Result job = InfoJob(Escaped(info));
    // Filling with 0x55 again matters here, since the zeros expected at 110 and 125 must have been
    // written by the decoding and not been there before.
    main.ModelInfoReply.fill(0x55);
    main.DecodeModelInfo(&job);
    EXPECT_EQ(job.Result, kCloneOk);
    EXPECT_EQ(main.ModelInfoReply[109], info[109]);
    EXPECT_EQ(main.ModelInfoReply[110], 0);
    EXPECT_EQ(main.ModelInfoReply[125], 0);
}

// The limit is 24 bytes, not 24 characters, and a cut may not split a UTF-8 sequence, so a name
// can come out shorter than the limit.
TEST(CloneRoadTables, RadioNameIsCutAtACharacterBoundary) {
    EXPECT_EQ(indMain::CutRadioName("Radio 1"), "Radio 1");
    EXPECT_EQ(indMain::CutRadioName(std::string(30, 'a')), std::string(24, 'a'));
    // 23 letters and a two-byte character: the character does not fit whole.
    EXPECT_EQ(indMain::CutRadioName(std::string(23, 'a') + "\xC3\xA9" + "b"), std::string(23, 'a'));
    // Here 22 + 2 bytes fill the 24 exactly, so the character stays and only the b is dropped. The
    // b is a literal of its own because a hex escape takes every hex digit that follows, and b is
    // one.
    EXPECT_EQ(indMain::CutRadioName(std::string(22, 'a') + "\xC3\xA9" + "b"), std::string(22, 'a') + "\xC3\xA9");
}

TEST(CloneRoadTables, OwnIdsOfTheImage) {
    MainRig rig;
    indMain& main = rig.Main();
    rig.Settings().ModelOptionFlags = 0x3FF;
    cmcEeprom& doc = main.Document;
    // Serial 1230000 (0x12C4B0), automatic conventional ID with 5 as its ten-thousands digit.
    const std::string esn = "00010012C4B0";
    // The serial text takes bytes 37 to 48 of the reply; ParseOwnSerial must run again after each
    // change to it, since OwnSerial is kept apart from the reply.
    std::copy(esn.begin(), esn.end(), main.ModelInfoReply.begin() + 37);
    main.ParseOwnSerial();
    EXPECT_EQ(main.OwnSerial, 1230000u);
    doc.SetByte(2060, 0xC0);
    doc.SetByte(2056, 5);
    doc.SetByte(2057, 7);
    // The serial ends in 0000, and the digit 5 then gives 60000, not 50000; in the same way the 7
    // in byte 2057 gives 8000, not 7000.
    EXPECT_EQ(main.ImageConvOwnId(), "60000");
    EXPECT_EQ(main.ImageSstOwnId(), "8000");
    // Every ID differs: the lines follow in the order A, B, C, E, F, D.
    doc.SetByte(2110, 1);
    doc.SetByte(2114, 2);
    doc.SetByte(2116, 3);
    doc.SetByte(2100, 4);
    // Cancel in the warning makes CheckOwnIds return false, which stops a write.
    rig.boxes.Answer(kIdCancel);
    EXPECT_FALSE(main.CheckOwnIds());
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    std::string expected = LookupText("GI_Mess_Own_ID_Check_Warning", 0) + "\n" +
                           LookupText("GI_Mess_Own_ID_Check_Warning", 1);
    for (int line : {2, 3, 4, 5, 6, 7}) expected += "\n" + LookupText("GI_Mess_Own_ID_Check_Warning", line);
    EXPECT_EQ(rig.boxes.Shown()[0].text, expected);
    // The same IDs in the reply: no question.
    std::copy_n("60000", 5, main.ModelInfoReply.begin() + 86);
    // The reply holds these two IDs as decimal text, five characters from byte 86 and four from
    // byte 91. The remaining four are compared as numbers: image byte 2100 with reply byte 105,
    // 2110 with 115, 2114 with 117 and 2116 with 119.
    std::copy_n("8000", 4, main.ModelInfoReply.begin() + 91);
    main.ModelInfoReply[105] = 4;
    main.ModelInfoReply[115] = 1;
    main.ModelInfoReply[117] = 2;
    main.ModelInfoReply[119] = 3;
    EXPECT_TRUE(main.CheckOwnIds());
    // Shown() keeps every box since the start of the test, so a size that is still 1 means that no
    // new question came.
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
    // No serial: an automatic ID is 0.
    main.ModelInfoReply[40] = 'x';
    main.ParseOwnSerial();
    EXPECT_EQ(main.ImageConvOwnId(), "00000");
}

// ---- Clone read ----

TEST_F(RoadTest, ReadFillsTheDocumentFromTheRadio) {
    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    // The picture variant in byte 50 decides the view type after a read: 2 gives view 1, and the
    // next test covers 3 giving 0 and 0 giving 2.
    info[50] = 2;
    StartSim(Opts(info));
    // Noted before the click, because the sheet may be gone for a while after the document has
    // been replaced; its return is awaited only if there was one to begin with.
    const bool had_sheet = Main().CurrentSheet != nullptr;
    Click(CL_Menu_Clone_Read);
    ASSERT_TRUE(RunUntil([&] { return Main().Modified != 0; }));
    EXPECT_EQ(DocumentBytes(0, kRadioLast), RadioSim::KnownMemory());
    EXPECT_TRUE(Main().IsUntitled());
    EXPECT_EQ(rig.Settings().ViewType, 1);
    EXPECT_EQ(Count(sim->Log(), "E0"), 1);
    // The message is evaluated only when the expectation fails, and then the list has at least one
    // text, so index 0 exists.
    EXPECT_TRUE(rig.boxes.Shown().empty()) << BoxTexts(rig.boxes)[0];
    EXPECT_NE(AutoSaveText().find("Save=Read"), std::string::npos);
    if (had_sheet) {
        EXPECT_TRUE(PumpEventsUntil([&] { return Main().CurrentSheet != nullptr; }, 5000));
    }
}

TEST_F(RoadTest, ViewTypeFollowsThePictureVariant) {
    for (const auto& [byte50, view] : {std::pair{3, 0}, std::pair{0, 2}}) {
        std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        info[50] = static_cast<uint8_t>(byte50);
        // The old radio has to be gone before the next one starts on the same pseudo-terminal.
        sim.reset();
        StartSim(Opts(info));
        // The previous read left the flag set; without the reset the wait below would hold at
        // once, before the new read had done anything.
        Main().Modified = 0;
        Click(CL_Menu_Clone_Read);
        ASSERT_TRUE(RunUntil([&] { return Main().Modified != 0; }));
        EXPECT_EQ(rig.Settings().ViewType, view) << byte50;
    }
}

TEST_F(RoadTest, ReadWithAClonePassword) {
    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    // Bit 0x08 says that the radio wants its clone password. The later tests add 0x10, which
    // waives it for a read but not for a write.
    info[53] = 0x08;
    // Cancel: nothing more is sent.
    StartSim(Opts(info, "1234"));
    auto cancel = AnswerPassword("");
    Click(CL_Menu_Clone_Read);
    ASSERT_TRUE(RunUntil([&] { return cancel->Done(); }));
    // Waits for quiet after the Cancel, so that a read sent by mistake would show up in the log
    // before it is counted.
    RunRoad();
    EXPECT_EQ(Count(sim->Log(), "E0"), 1);
    EXPECT_EQ(Count(sim->Log(), "E2"), 0);
    EXPECT_EQ(Main().Modified, 0);
    // OK: one more model-information read, then the read carries the password frame.
    auto ok = AnswerPassword("1234");
    Click(CL_Menu_Clone_Read);
    ASSERT_TRUE(RunUntil([&] { return Main().Modified != 0; }));
    // The log covers both attempts: one model-information read for the cancelled one, and two for
    // the second, before and after the password dialog.
    EXPECT_EQ(Count(sim->Log(), "E0"), 3);
    EXPECT_EQ(Count(sim->Log(), "password ok"), 1);
    EXPECT_EQ(DocumentBytes(0, kRadioLast), RadioSim::KnownMemory());
}

TEST_F(RoadTest, ReadWithoutPasswordWhenTheRadioWaivesIt) {
    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    info[53] = 0x18;
    StartSim(Opts(info));
    Click(CL_Menu_Clone_Read);
    ASSERT_TRUE(RunUntil([&] { return Main().Modified != 0; }));
    EXPECT_EQ(Count(sim->Log(), "E0"), 1);
    EXPECT_EQ(Count(sim->Log(), "password ok"), 0);
}

TEST_F(RoadTest, AFailedReadLeavesTheDocumentAsItWas) {
    std::vector<uint8_t> bad_mark = RadioSim::KnownMemory();
    // Inverting all bits ensures that the byte differs from the expected mark. The transfer itself
    // succeeds in this case, so the refusal comes from the check of the image after it has
    // arrived.
    bad_mark[1024] ^= 0xFF;
    struct Case {
        std::string name;
        RadioSim::Options options;
        std::vector<uint8_t> memory;
        // The code whose text the box must show; -1 means that only the appearance of exactly one
        // box is checked.
        int code;
    } cases[] = {
        {"bad checksum", Opts({}, {}, RadioSim::Fault::kBadChecksum), {}, -1},
        {"silence", Opts({}, {}, RadioSim::Fault::kSilence), {}, -1},
        {"other model", Opts({}, {}, RadioSim::Fault::kNone, 0x4004), {}, kCloneModelInfoRefused},
        {"maker mark", Opts(), bad_mark, kCloneImageRefused},
    };
    for (const Case& c : cases) {
        Main().SetDocumentFileName("/tmp/kept.kpd");
        Main().Modified = 0;
        // Takes the whole document, not only the part up to kRadioLast, so a change behind the
        // radio's image is noticed too.
        const std::vector<uint8_t> before = DocumentBytes(0, Main().Document.Size() - 1);
        rig.boxes.Answer(kIdOk);
        sim.reset();
        StartSim(c.options);
        if (!c.memory.empty()) sim->SetMemory(c.memory);
        const size_t boxes = rig.boxes.Shown().size();
        Click(CL_Menu_Clone_Read);
        ASSERT_TRUE(RunUntil([&] { return rig.boxes.Shown().size() > boxes; })) << c.name;
        // The wait above ends with the first box; the road is then left to run out, so that the
        // count below would catch a second one.
        RunRoad();
        ASSERT_EQ(rig.boxes.Shown().size(), boxes + 1) << c.name;
        if (c.code >= 0) {
            EXPECT_EQ(rig.boxes.Shown().back().text, indCloneMan::CloneErrorText(c.code)) << c.name;
        }
        EXPECT_EQ(DocumentBytes(0, Main().Document.Size() - 1), before) << c.name;
        EXPECT_EQ(Main().GetDocumentFileName(), "/tmp/kept.kpd") << c.name;
        EXPECT_EQ(Main().Modified, 0) << c.name;
        EXPECT_EQ(AutoSaveText(), "") << c.name;
    }
}

// ---- Clone information ----

TEST_F(RoadTest, CloneInformationOpensAfterAGoodReplyOnly) {
    // Counts the visible forms that carry the program's title. Other windows may match as well, so
    // the test compares with the count from before the click rather than with a fixed number.
    auto info_forms = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TForm*>(w) && w->isVisible() &&
                w->windowTitle() == QString::fromStdString(LookupText("GI_Sys_AppTitle")))
                ++n;
        return n;
    };
    const int before = info_forms();
    StartSim(Opts({}, {}, RadioSim::Fault::kSilence));
    rig.boxes.Answer(kIdOk);
    Click(CL_Menu_Clone_Info);
    ASSERT_TRUE(RunUntil([&] { return !rig.boxes.Shown().empty(); }));
    EXPECT_EQ(info_forms(), before);
    sim.reset();
    // The same click with an answering radio must now add a form, which shows that the failed
    // attempt left nothing behind that blocks the next.
    StartSim();
    Click(CL_Menu_Clone_Info);
    ASSERT_TRUE(RunUntil([&] { return info_forms() > before; }));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TForm*>(w) && w->isVisible()) w->close();
    rig.Settle();
}

// ---- Clone write ----

class WriteTest : public RoadTest {
protected:
    // A document with channel 1 in use and nothing the warning check counts as an error.
    void SetUp() override {
        // The base part has to come first, since it opens the window whose document is changed
        // below. A failed assertion in here keeps the test body from running.
        RoadTest::SetUp();
        UseChannelOne(Main());
        ASSERT_GT(CountUsedChannels(), 0);
        MakeCheckClean(Main().Document);
        int errors = 0, warnings = 0;
        Main().CheckWarnings(&errors, &warnings);
        ASSERT_EQ(errors, 0);
    }
    // What the radio must hold after a write of the document: our packed copy.
    cmcEeprom ExpectedImage(uint8_t state) {
        // Works on a copy, because conversion and packing change the bytes and the live document
        // must stay as the user sees it. The state byte is set last so that neither step can
        // overwrite it; it has to match the radio state in byte 35 of the reply.
        cmcEeprom copy(Main().Document);
        Main().ConvertImage(copy, 1, 1);
        pack::Static2Dynamic(copy, pack::HostPackContext());
        copy.SetByte(1032, state);
        return copy;
    }
    void ExpectRadioHolds(const cmcEeprom& expected, int first, bool own_ids) {
        const std::vector<uint8_t> memory = sim->Memory();
        const std::vector<uint8_t> written = sim->WrittenMask();
        const int last = indMain::GetPackedEndBlock(expected);
        int differ = 0, unwritten = 0;
        for (int a = 0; a <= kRadioLast; ++a) {
            // The own-ID block, 256 bytes inside the written range. With first = 1024 and own_ids
            // false, 1024 to 2047 and 2304 to last must be written, while 0 to 1023, the block
            // itself and everything behind last must stay untouched.
            const bool own = a >= 2048 && a <= 2303;
            const bool expect_written = a >= first && a <= last && (!own || own_ids);
            // Counts deviations both ways, bytes that were left out and bytes that were written
            // without permission. Sums are checked after the loop, so a bad write gives two
            // failures and not thousands.
            if (expect_written != (written[static_cast<size_t>(a)] != 0)) ++unwritten;
            if (expect_written && memory[static_cast<size_t>(a)] != expected.GetByte(a)) ++differ;
        }
        EXPECT_EQ(unwritten, 0);
        EXPECT_EQ(differ, 0);
    }
};

TEST_F(WriteTest, WriteSendsThePackedDocument) {
    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    info[35] = 2;
    info[104] = 0x80;  // the radio's own IDs may stay: no question
    StartSim(Opts(info));
    Main().SetDocumentFileName("/tmp/radio.kpd");
    // Makes the current document the state to compare with, so IsModified() is false before the
    // write and must still be false after it.
    Main().TakeCompareCopy();
    auto confirm = AnswerConfirmation(true, false);
    Click(CL_Menu_Clone_Write);
    ASSERT_TRUE(RunUntil([&] { return !rig.boxes.Shown().empty(); }));
    // One model-information read comes before the questions and a second one after the
    // confirmation, just ahead of the write.
    EXPECT_EQ(Count(sim->Log(), "E0"), 2);
    ASSERT_EQ(BoxTexts(rig.boxes), std::vector<std::string>{LookupTextBlock("GI_Mess_CloneWrite_Succeeded")});
    ExpectRadioHolds(ExpectedImage(2), 1024, false);
    EXPECT_EQ(sim->Memory()[1032], 2);
    EXPECT_EQ(Main().GetDocumentFileName(), "/tmp/radio.kpd");
    EXPECT_FALSE(Main().IsModified());
    EXPECT_EQ(rig.Settings().OwnIdOverwrite, 0);
    EXPECT_NE(AutoSaveText().find("Save=Write"), std::string::npos);
    // The plain entry is a prefix of the maker-mode entry, so the search above would find either;
    // only this line proves that it was the plain one.
    EXPECT_EQ(AutoSaveText().find("Save=WriteGondlixd"), std::string::npos);
}

TEST_F(WriteTest, OwnIdsAreWrittenOnlyWhenAllowed) {
    // Box unticked and the radio keeps its IDs: the warning; OK writes the own-ID block.
    StartSim();
    auto confirm = AnswerConfirmation(true, false);
    rig.boxes.Answer(kIdOk);
    Click(CL_Menu_Clone_Write);
    ASSERT_TRUE(RunUntil([&] { return rig.boxes.Shown().size() >= 2; }));
    EXPECT_EQ(rig.boxes.Shown()[0].text, LookupTextBlock("GI_Mess_Own_ID_Write_Error"));
    // OK in the warning sets the override, and that alone lets the own-ID block through, as the
    // box in the confirmation stayed unticked.
    EXPECT_EQ(Main().OwnIdOverride, 1);
    ExpectRadioHolds(ExpectedImage(0), 1024, true);
    // Cancel stops: nothing is written.
    sim.reset();
    StartSim();
    rig.boxes.Answer(kIdCancel);
    auto again = AnswerConfirmation(true, false);
    Click(CL_Menu_Clone_Write);
    // Two boxes are left over from the first write, so the third is the warning of this attempt.
    ASSERT_TRUE(RunUntil([&] { return again->Done() && rig.boxes.Shown().size() >= 3; }));
    RunRoad();
    EXPECT_EQ(Count(sim->Log(), "E3"), 0);
    // The new simulator began with an empty log, so this counts the second attempt alone: it
    // stopped before the repeated model-information read.
    EXPECT_EQ(Count(sim->Log(), "E0"), 1);
}

TEST_F(WriteTest, MakerModeWritesFromAddressZero) {
    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    info[104] = 0x02;
    StartSim(Opts(info));
    Main().MakerModeOn = 1;
    rig.boxes.Answer(kIdOk);  // the maker caution, once the cautions join the road
    auto confirm = AnswerConfirmation(true, true);
    Click(CL_Menu_Clone_Write);
    // The maker caution is the first box, so waiting for any box would end too early; the wait
    // looks for the success text as the latest one.
    ASSERT_TRUE(RunUntil([&] {
        return !rig.boxes.Shown().empty() &&
               rig.boxes.Shown().back().text == LookupTextBlock("GI_Mess_CloneWrite_Succeeded");
    }));
    // Maker mode starts at 0 instead of 1024, and the ticked box adds the own-ID block, so the
    // range is written without a gap.
    ExpectRadioHolds(ExpectedImage(0), 0, true);
    EXPECT_EQ(rig.Settings().OwnIdOverwrite, 1);
    EXPECT_EQ(rig.boxes.Shown()[0].text, LookupTextBlock("GI_Mess_Maker_Caution"));
    EXPECT_NE(AutoSaveText().find("Save=WriteGondlixd"), std::string::npos);
}

TEST_F(WriteTest, WriteWithAClonePassword) {
    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    info[53] = 0x18;  // the waiver counts for reads only
    info[104] = 0x80;
    StartSim(Opts(info, "pw"));
    auto confirm = AnswerConfirmation(true, false);
    auto password = AnswerPassword("pw");
    Click(CL_Menu_Clone_Write);
    ASSERT_TRUE(RunUntil([&] { return !rig.boxes.Shown().empty(); }));
    // One more than a write without a password, which takes two.
    EXPECT_EQ(Count(sim->Log(), "E0"), 3);
    EXPECT_EQ(Count(sim->Log(), "password ok"), 1);
    EXPECT_EQ(BoxTexts(rig.boxes), std::vector<std::string>{LookupTextBlock("GI_Mess_CloneWrite_Succeeded")});
}

TEST_F(WriteTest, NothingIsWrittenWithoutEveryConfirmation) {
    // The image's clone password asks first; Cancel there, or in the confirmation, ends it.
    Main().Document.SetByte(106782, 1);
    StartSim();
    rig.boxes.Answer(kIdCancel);
    Click(CL_Menu_Clone_Write);
    ASSERT_TRUE(RunUntil([&] { return !rig.boxes.Shown().empty(); }));
    RunRoad();
    EXPECT_EQ(rig.boxes.Shown()[0].text, LookupTextBlock("GI_Mess_Confirm_CloneWriteClonePass"));
    rig.boxes.Answer(kIdOk);
    auto cancel = AnswerConfirmation(false, true);
    Click(CL_Menu_Clone_Write);
    ASSERT_TRUE(RunUntil([&] { return cancel->Done(); }));
    RunRoad();
    // Both attempts run against the same simulator, so the log holds one model-information read
    // for each; neither reached the second read or the write.
    EXPECT_EQ(Count(sim->Log(), "E0"), 2);
    EXPECT_EQ(Count(sim->Log(), "E3"), 0);
    EXPECT_EQ(Main().Menu != nullptr, true);
}

TEST_F(WriteTest, NoUsedChannelReadsNothing) {
    datCh rec(&Main().Document);
    const ChKind kind = GetChannelKind();
    for (int i = 0; i < 128; ++i) {
        // Each record is decoded, changed and encoded again, so only the three fields that make a
        // channel count as used are cleared.
        rec.Decode(kind, i);
        rec.RxFreq = 0;
        rec.GrpRxId = 0;
        rec.VexaTrkUse = 0;
        rec.Encode(kind, i);
    }
    ASSERT_EQ(CountUsedChannels(), 0);
    StartSim();
    Click(CL_Menu_Clone_Write);
    RunRoad();
    EXPECT_EQ(BoxTexts(rig.boxes), std::vector<std::string>{LookupTextBlock("GI_AppMess_CloneErr_NoActualCh")});
    // The refusal comes before any traffic. RunRoad therefore returns after its 300 ms without a
    // job, and the radio has logged nothing.
    EXPECT_EQ(Count(sim->Log(), "E0"), 0);
}

// A model whose warning check finds an error.
class ErrorMain : public indMain {
public:
    using indMain::indMain;
    // The real check runs first, so the warnings stay as found; then the error count is forced to
    // 1. Callers may pass null for errors, hence the test.
    void CheckWarnings(int* errors, int* warnings) override {
        indMain::CheckWarnings(errors, warnings);
        if (errors) *errors = 1;
    }
};

class WarningWriteTest : public RoadTest {
protected:
    WarningWriteTest()
        : RoadTest([](const std::string& folder) { return std::make_unique<ErrorMain>(folder); }) {}
    void SetUp() override {
        RoadTest::SetUp();
        // The fixture builds on RoadTest and not on WriteTest, whose set-up asserts that the check
        // finds no error and would fail with this window class.
        UseChannelOne(Main());
    }
};

TEST_F(WarningWriteTest, AnErrorOfTheWarningCheckReadsNothing) {
    StartSim();
    Click(CL_Menu_Clone_Write);
    RunRoad();
    EXPECT_EQ(BoxTexts(rig.boxes), std::vector<std::string>{LookupTextBlock("GI_Mess_DataError")});
    EXPECT_EQ(Count(sim->Log(), "E0"), 0);
}

// The program as a new user starts it: the default option word (2-tone only), a channel typed
// on the first bank's page; the warning check finds no error and the write goes through.
TEST_F(RoadTest, ANewChannelUnderTheDefaultOptionsIsWritten) {
    ASSERT_EQ(rig.Settings().ModelOptionFlags, 0x040);
    // Types the text into the first cell of the id on the page of the tree node, as the
    // sheet's editor commits it.
    auto type_into = [&](const std::string& node_prefix, int cell_id, const std::string& text) {
        // The tree adds a bank's node once the controller has handled the bank's new count.
        QTreeWidgetItem* page = nullptr;
        // Polls the tree, because the second call needs a node that exists only after the first
        // call's channel count has been handled.
        PumpEventsUntil(
            [&] {
                for (QTreeWidgetItem* node : Main().Tree->Nodes()) {
                    const cmcCellObj* cell = cuiTree::CellOf(node);
                    // Keeps the first match. rfind with start 0 succeeds only for a match at the
                    // very beginning, so it works as a starts-with test; nodes without a cell or a
                    // name are skipped.
                    if (!page && cell && cell->Name && cell->Name->rfind(node_prefix, 0) == 0) page = node;
                }
                return page != nullptr;
            },
            10000);
        ASSERT_NE(page, nullptr) << node_prefix;
        rig.Select(page);
        // Fetched after the selection, since choosing a page can replace the current sheet and an
        // earlier pointer would be stale.
        cuiSheet* sheet = Main().CurrentSheet.get();
        ASSERT_NE(sheet, nullptr);
        cmcCellObj* target = nullptr;
        // Only the rows and columns already built are searched, and both loops stop at the first
        // cell with the id.
        for (int row = 0; row < sheet->RowsBuilt() && !target; ++row)
            for (int col = 0; col < sheet->ColsBuilt() && !target; ++col)
                if (sheet->GetCellAt(col, row).CellId == cell_id) target = &sheet->GetCellAt(col, row);
        ASSERT_NE(target, nullptr) << cell_id;
        cmcCellCapsule typed;
        typed.Cell = target;
        typed.Owner = sheet->Owner();
        typed.Mode = kModeTyped;
        typed.InputText = text;
        sheet->RunCellHandler(typed, 1);
        rig.Settle();
        // Stops the delayed tree change that the input may have started, so that it does not fire
        // in the middle of the next step.
        rig.StopTreeChangeDelay();
    };
    // One channel in bank 1 (the bank page), then its receive frequency (the bank's own page).
    type_into("[St_Bank]GI_Sheet_BankOp", CL_Mch_Bank, "1");
    // Banks count from 0 here, so bank 1 on the page is index 0.
    ASSERT_EQ(BankChannelCount(0), 1);
    type_into("[St_ChBank]", CL_Mch_FreqR, "451");
    ASSERT_EQ(CountUsedChannels(), 1);
    int errors = 0, warnings = 0;
    Main().CheckWarnings(&errors, &warnings);
    EXPECT_EQ(errors, 0);
    // The write runs with the tree's first page on show, as the other write tests do.
    rig.Select(Main().Tree->View()->topLevelItem(0));

    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    info[104] = 0x80;  // the radio's own IDs may stay: no question
    StartSim(Opts(info));
    auto confirm = AnswerConfirmation(true, false);
    Click(CL_Menu_Clone_Write);
    ASSERT_TRUE(RunUntil([&] { return !rig.boxes.Shown().empty(); }));
    EXPECT_EQ(BoxTexts(rig.boxes), std::vector<std::string>{LookupTextBlock("GI_Mess_CloneWrite_Succeeded")});
}

TEST_F(WriteTest, ARefusedWriteChangesNothing) {
    std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
    info[104] = 0x80;
    // The radio answers the model-information reads normally and refuses only the write, so the
    // road gets as far as it can before it fails.
    StartSim(Opts(info, {}, RadioSim::Fault::kRefuseWrite));
    Main().SetDocumentFileName("/tmp/radio.kpd");
    Main().TakeCompareCopy();
    auto confirm = AnswerConfirmation(true, false);
    Click(CL_Menu_Clone_Write);
    ASSERT_TRUE(RunUntil([&] { return !rig.boxes.Shown().empty(); }));
    RunRoad();
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    EXPECT_NE(rig.boxes.Shown()[0].text, LookupTextBlock("GI_Mess_CloneWrite_Succeeded"));
    // An auto-save copy is made only for a write that succeeded.
    EXPECT_EQ(AutoSaveText(), "");
    EXPECT_EQ(Main().GetDocumentFileName(), "/tmp/radio.kpd");
    EXPECT_FALSE(Main().IsModified());
}

}  // namespace

// ---- Adjustment ----

namespace {

using AdjustTest = RoadTest;

// Looks for the pair anywhere in the list. Tests that care about order or about extra commands
// compare the whole list instead.
bool HasCommand(const std::vector<std::pair<int, int>>& commands, int command, int value) {
    return std::find(commands.begin(), commands.end(), std::pair{command, value}) != commands.end();
}

TEST_F(AdjustTest, ARefusedAdjustReadLeavesNoAdjustmentPending) {
    StartSim();
    // Cancel of the caution.
    rig.boxes.Answer(kIdCancel);
    Click(CL_Menu_Ad_Read);
    // Checked without pumping events: the caution is answered inside the click, and Cancel must
    // have cleared the mode by then. A mode left standing would turn the next ordinary read into
    // an adjust read.
    EXPECT_EQ(Main().Adjust().Mode, 0);
    EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock("GI_Mess_Adjust_Caution"));
    // A wrong adjust-read password.
    rig.Settings().AdjustPassword.Set("secret");
    // Withdraws the access, so that the click has to ask for the password just set.
    Main().AdjustReadAccess = 0;
    rig.boxes.Answer(kIdOk);  // the password's error box
    auto wrong = AnswerPassword("wrong");
    Click(CL_Menu_Ad_Read);
    EXPECT_TRUE(wrong->Done());
    EXPECT_EQ(Main().Adjust().Mode, 0);
    EXPECT_EQ(Count(sim->Log(), "E0"), 0);
    // A later ordinary read starts no adjustment.
    Click(CL_Menu_Clone_Read);
    ASSERT_TRUE(RunUntil([&] { return Main().Modified != 0; }));
    RunRoad();
    EXPECT_TRUE(sim->AdjustCommands().empty());
    EXPECT_EQ(Main().AdjustDataShown, 0);
}

TEST_F(AdjustTest, AdjustReadEntersAdjustmentModeAndSendsTheChannel) {
    StartSim();
    rig.boxes.Answer(kIdOk);
    Click(CL_Menu_Ad_Read);
    EXPECT_EQ(Main().Adjust().Mode, 2);
    // Command 0 selects the channel, and the value counts from 1. With no used channel in the
    // document the first one, 1, is sent.
    ASSERT_TRUE(RunUntil([&] { return HasCommand(sim->AdjustCommands(), 0, 1); }));
    const std::vector<std::pair<int, int>> commands = sim->AdjustCommands();
    EXPECT_TRUE(HasCommand(commands, 2, 1));
    EXPECT_EQ(Main().AdjustDataShown, 1);
    // The mode is 2 only while the read is on its way; once the channel has gone out it is back at
    // 0.
    EXPECT_EQ(Main().Adjust().Mode, 0);
    // One more than an ordinary read needs, namely the model-information read that opens the
    // adjustment.
    EXPECT_EQ(Count(sim->Log(), "E0"), 2);
}

// The factory-adjust mode skips the model-information read of the entry: the adjust read reads
// no image, the mode command goes out at once, the adjustment data are shown and the first used
// channel follows; a later ordinary read starts no adjustment.
TEST_F(AdjustTest, FactoryAdjustModeSendsTheModeCommandAtOnce) {
    StartSim();
    datCh rec(&Main().Document);
    // Record indexes count from 0 and the channel command from 1, so index 2 appears below as the
    // pair {0, 3}.
    rec.Decode(1, 2);
    rec.RxFreq = 451000000;
    rec.Encode(1, 2);
    Main().FactoryAdjustOn = 1;
    rig.boxes.Answer(kIdOk);
    Click(CL_Menu_Ad_Read);
    EXPECT_EQ(Main().AdjustDataShown, 1);
    ASSERT_TRUE(RunUntil([&] { return HasCommand(sim->AdjustCommands(), 0, 3); }));
    // The full list is compared, so the order counts: the mode command must reach the radio before
    // the channel does.
    EXPECT_EQ(sim->AdjustCommands(), (std::vector<std::pair<int, int>>{{2, 1}, {0, 3}}));
    EXPECT_EQ(Main().Adjust().Mode, 0);
    EXPECT_EQ(Count(sim->Log(), "E0"), 0);  // no model-information read, no image read
    RunRoad();

    // Nothing to save: the ordinary read starts at once.
    Main().TakeCompareCopy();
    Main().Modified = 0;
    Click(CL_Menu_Clone_Read);
    ASSERT_TRUE(RunUntil([&] { return Main().Modified != 0; }));
    RunRoad();
    // Still the two commands from before: the ordinary read added none.
    EXPECT_EQ(sim->AdjustCommands().size(), 2u);
}

TEST_F(AdjustTest, TheFirstUsedChannelIsSent) {
    StartSim();
    // With no channel in use the search falls back to channel 1 instead of reporting a failure.
    EXPECT_EQ(Main().FirstUsedAdjustChannel(), 1);
    datCh rec(&Main().Document);
    rec.Decode(1, 4);
    rec.RxFreq = 451000000;
    rec.Encode(1, 4);
    // The state that a finished adjust read would leave is set by hand, so that sending the
    // channel can be tested alone; the call must put it back to 0.
    Main().Adjust().Mode = 3;
    Main().SendAdjustChannel();
    EXPECT_EQ(Main().Adjust().Mode, 0);
    ASSERT_TRUE(RunUntil([&] { return !sim->AdjustCommands().empty(); }));
    EXPECT_EQ(sim->AdjustCommands(), (std::vector<std::pair<int, int>>{{0, 5}}));
}

TEST_F(AdjustTest, ValueWritesAndRefusals) {
    StartSim();
    // Each word is split into bytes, high byte first, and each byte has its own command: 0x1234
    // goes out as 0x12 with command 0x44 and 0x34 with 0x40, and 0xABCD as 0xAB with 0x43 and 0xCD
    // with 0x41.
    ASSERT_EQ(Main().SendAdjustWordPair(0x1234, 0xABCD), 1);
    ASSERT_TRUE(RunUntil([&] { return sim->AdjustCommands().size() >= 4; }));
    EXPECT_EQ(sim->AdjustCommands(),
              (std::vector<std::pair<int, int>>{{0x44, 0x12}, {0x40, 0x34}, {0x43, 0xAB}, {0x41, 0xCD}}));
    // With the main form disabled nothing starts.
    Main().MainForm->setEnabled(false);
    uint8_t shown = 0;
    EXPECT_EQ(Main().RunAdjustCommand(5, 7, &shown, false), 0);
    EXPECT_EQ(Main().StartBpfSweep(666), 0);
    EXPECT_EQ(Main().StartLevelSearch(0, 0), 0);
    // A refused command must also leave the caller's display value alone.
    EXPECT_EQ(shown, 0);
    Main().MainForm->setEnabled(true);
    // Outside the pair table: nothing.
    EXPECT_EQ(Main().StartLevelSearch(2, 0), 0);
    EXPECT_EQ(Main().StartLevelSearch(0, 2), 0);
    EXPECT_FALSE(Main().CloneManager()->IsBusy());
    // A command without reply shows the sent value at once.
    ASSERT_EQ(Main().RunAdjustCommand(5, 0x107, &shown, false), 1);
    // Only the low byte is sent and shown: 0x107 becomes 0x07. The value is there before the job
    // has ended.
    EXPECT_EQ(shown, 0x07);
    // Lets the started command finish before the fixture takes the simulator away.
    RunRoad();
}

TEST_F(AdjustTest, LevelSearchTargetsFromTheStoredPair) {
    StartSim();
    // The target is the middle of the stored pair, (100 + 200) / 2 = 150, in either order. The
    // tolerance is half the distance, 50, when the lower value comes first, and 49 when the pair
    // is reversed.
    for (const auto& [lo, hi, target, tolerance] : {std::tuple{100, 200, 150, 50}, std::tuple{200, 100, 150, 49}}) {
        Main().Document.SetByte(692 + 4 + 2, static_cast<uint8_t>(lo));
        Main().Document.SetByte(693 + 4 + 2, static_cast<uint8_t>(hi));
        ASSERT_EQ(Main().StartLevelSearch(1, 1), 1);
        EXPECT_EQ(Main().Adjust().Target, target);
        EXPECT_EQ(Main().Adjust().Tolerance, tolerance);
        EXPECT_EQ(Main().Adjust().Address, 688 + 2 + 1);
        // The first round ends with status 8, so a new search must reset it at its start;
        // otherwise the wait below would end at once on the old value.
        EXPECT_EQ(Main().LevelStatus, 0);
        ASSERT_TRUE(RunUntil([&] { return Main().LevelStatus == 8; })) << lo;
        RunRoad();
    }
}

}  // namespace

// ---- The write confirmation and the radio-name dialog ----

namespace {

using ConfirmTest = RoadTest;

// Every visible control lies inside its dialog.
void ExpectInside(QWidget& dialog) {
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (w->isVisible()) {
            EXPECT_TRUE(dialog.rect().contains(w->geometry())) << w->metaObject()->className();
        }
}

TEST_F(ConfirmTest, TheRadioNameIsChosenAndKept) {
    // Declared before the actors, because the confirmation's callback stores into it by reference.
    QPushButton* name_button = nullptr;
    // Armed first although its dialog opens second: the name dialog comes up inside the
    // confirmation, from the click on the name button, and must find its actor waiting.
    auto name = std::make_unique<LoopActor>(
        [this] { return Main().NameDialog && Main().NameDialog->isVisible(); },
        [&, this] {
            SmallDialog& d = *Main().NameDialog;
            ExpectInside(d);
            EXPECT_LT(d.OkButton()->x(), d.CancelButton()->x());
            EXPECT_EQ(Main().NameEdit->text().toStdString(), LookupText("GI_AutoSaveList_RadioName_Default"));
            SaveReadmePicture(d, "dialog-radio-name.png");
            rig.boxes.Answer(kIdOk);
            // A name of blanks alone counts as empty: the box appears and the dialog stays open
            // for another try.
            Main().NameEdit->setText("   ");
            d.OkButton()->click();
            EXPECT_TRUE(d.isVisible());
            // Blanks around the name are removed, so Car 7 is what the panel and RadioName() show.
            Main().NameEdit->setText("  Car 7  ");
            d.OkButton()->click();
        });
    auto confirm = AnswerConfirmation(true, true, [&](QDialog& d) {
        ExpectInside(d);
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isDefault()) name_button = b;
        ASSERT_NE(name_button, nullptr);
        SaveReadmePicture(d, "dialog-write-confirm.png");
        // The click returns only after the name dialog has closed, so the panel can be checked on
        // the next line.
        name_button->click();
        EXPECT_EQ(Main().NamePanel->text(), "Car 7");
    });
    // Starts from the opposite value, so the 1 expected below proves that the ticked box was
    // stored.
    rig.Settings().OwnIdOverwrite = 0;
    EXPECT_EQ(Main().ShowWriteConfirmation(), 1);
    EXPECT_TRUE(name->Done());
    EXPECT_EQ(rig.boxes.Shown().size(), 1u);
    EXPECT_EQ(rig.boxes.Shown()[0].text, LookupTextBlock("GI_AppInd_Opt_EnterName_OutofRange"));
    EXPECT_EQ(Main().RadioName(), "Car 7");
    EXPECT_EQ(rig.Settings().OwnIdOverwrite, 1);
    EXPECT_EQ(Main().OwnIdOverride, 0);
    // Cancel: no name, the box's state still stored.
    Main().RadioName().clear();
    auto cancel = AnswerConfirmation(false, false);
    EXPECT_EQ(Main().ShowWriteConfirmation(), 0);
    EXPECT_EQ(Main().RadioName(), "");
    EXPECT_EQ(rig.Settings().OwnIdOverwrite, 0);
}

}  // namespace

namespace {

TEST_F(WriteTest, CancelOfACautionSendsNoWrite) {
    struct Case {
        std::string name;
        int maker;
        uint8_t byte50;  // the radio's picture variant bits
        std::string key;
    } cases[] = {
        {"maker caution", 1, 3, "GI_Mess_Maker_Caution"},
        {"radio type", 0, 2, "GI_Mess_ModelType_Error"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> info = RadioSim::DefaultModelInfo();
        info[50] = c.byte50;
        sim.reset();
        StartSim(Opts(info));
        // Set in each round, so that the maker mode of the first case does not carry over into the
        // second.
        Main().MakerModeOn = c.maker;
        const size_t shown = rig.boxes.Shown().size();
        rig.boxes.Answer(kIdCancel);
        Click(CL_Menu_Clone_Write);
        ASSERT_TRUE(RunUntil([&] { return rig.boxes.Shown().size() > shown; })) << c.name;
        RunRoad();
        EXPECT_EQ(rig.boxes.Shown().back().text, LookupTextBlock(c.key)) << c.name;
        // No actor answers a confirmation in this test: Cancel of the caution has to end the road
        // before that dialog opens, and with no further box.
        EXPECT_EQ(rig.boxes.Shown().size(), shown + 1) << c.name;
        // The caution comes after the first model-information read, which the radio-type check
        // needs, and before the repeated one.
        EXPECT_EQ(Count(sim->Log(), "E0"), 1) << c.name;
        EXPECT_EQ(Count(sim->Log(), "E3"), 0) << c.name;
    }
}

}  // namespace
