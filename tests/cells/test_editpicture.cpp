/*
 * Checks how cell pictures are painted and how the clone password editor treats its byte buffers.
 * The drawing tests hand a capsule with a recording canvas to the draw functions and then inspect
 * the recorded calls. The password tests queue answers in the fake host, call the editor once per
 * key and compare the fresh bytes with the stored or the entered ones.
 */
#include <gtest/gtest.h>

#include <array>

#include "cells/editpicture.h"
#include "tests/support/cellbench.h"

namespace {

constexpr int kUntouched = -1;

class PictureCellTest : public ::testing::Test {
protected:
    // Resets the shared canvas along with building the capsule, so recorded calls belong to the
    // latest capsule alone. The yellow brush is a marker that differs from the brush colours the
    // drawing cases expect.
    std::unique_ptr<cmcCellCapsule> Drawn(TColor font, bool printing) {
        auto capsule = bench.MakeCapsule(*cell, false);
        capsule->Canvas = &bench.canvas;
        capsule->CellRect = WinRect::FromSize(100, 40, 120, 30);
        capsule->IsPrinting = printing ? 1 : 0;
        bench.canvas.calls.clear();
        bench.canvas.font_color = font;
        bench.canvas.brush_color = clYellow;
        return capsule;
    }

    CellBench bench;
    cmcCellObj* cell = &bench.Parse("{(%CT_Mch.CL_Equalizer_BandImgBase)}");
    QImage picture{QSize(20, 10), QImage::Format_RGB32};
};

TEST_F(PictureCellTest, PictureIsStretchedWithTheFontColourAsBrush) {
    struct Case {
        TColor font;
        bool printing;
        TColor brush;
    };
    // On screen the brush takes the font colour as it is. When printing, white stays white and the
    // other colours tried here turn black.
    const Case cases[] = {
        {clNavy, false, clNavy},
        {clWhite, false, clWhite},
        {clWhite, true, clWhite},
        {clNavy, true, clBlack},
        {clWindowText, true, clBlack},
    };
    const WinRect target = WinRect::FromSize(1, 2, 30, 40);
    for (const Case& c : cases) {
        auto capsule = Drawn(c.font, c.printing);
        DrawCellPicture(*capsule, picture, target);
        ASSERT_EQ(bench.canvas.calls.size(), 1u);
        const RecordingCanvas::Call& call = bench.canvas.calls[0];
        EXPECT_EQ(call.op, RecordingCanvas::Op::StretchDraw);
        EXPECT_EQ(call.brush, c.brush);
        EXPECT_EQ(call.rect, target);
        EXPECT_EQ(call.picture_size, QSize(20, 10));
        // The brush colour is changed for the one drawing call and has to be put back afterwards.
        EXPECT_EQ(bench.canvas.brush_color, clYellow);
    }
    auto capsule = Drawn(clNavy, false);
    DrawCellPicture(*capsule, QImage(), target);
    capsule->Canvas = nullptr;
    DrawCellPicture(*capsule, picture, target);
    EXPECT_TRUE(bench.canvas.calls.empty());
}

TEST_F(PictureCellTest, EqualizerPictureSitsAtTheTopRight) {
    auto capsule = Drawn(clBlack, false);
    DrawEqualizerPicture(*capsule);
    EXPECT_TRUE(bench.canvas.calls.empty());  // the host has no such picture

    bench.host.pictures["Res_EqualImgBase"] = QImage(QSize(39, 109), QImage::Format_RGB32);
    DrawEqualizerPicture(*capsule);
    ASSERT_EQ(bench.canvas.calls.size(), 1u);
    const RecordingCanvas::Call& call = bench.canvas.calls[0];
    EXPECT_EQ(call.op, RecordingCanvas::Op::Draw);
    // The cell starts at 100 and is 120 wide, so its right edge is 220 and the picture starts at
    // 181. It keeps its own size, although 109 is taller than the 30 of the cell.
    EXPECT_EQ(call.x, 220 - 39);
    EXPECT_EQ(call.y, 40);
    EXPECT_EQ(call.picture_size, QSize(39, 109));
}

class ClonePasswordTest : public ::testing::Test {
protected:
    struct Outcome {
        int result = 0;
        int out = kUntouched;
        std::string text = "unset";
        std::array<uint8_t, 16> fresh{};
    };
    Outcome Call(int key, bool grid = true, bool drawn = false) {
        auto capsule = bench.MakeCapsule(*cell, grid);
        capsule->Key = key;
        if (drawn) capsule->Canvas = &bench.canvas;
        Outcome o;
        // 0xEE occurs in no password used here, so bytes the editor failed to fill would stand
        // out.
        o.fresh.fill(0xEE);
        o.result = EditClonePassword(*capsule, current, o.fresh, &o.out);
        o.text = capsule->Text;
        return o;
    }

    CellBench bench;
    cmcCellObj* cell = &bench.Parse("{(%CT_Mch.CL_Comm_ClonePasswordStr)}");
    std::array<uint8_t, 16> current = {'s', 'e', 'c', 'r', 'e', 't', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

TEST_F(ClonePasswordTest, CancelKeepsTheStoredBytes) {
    // No answer is queued, which the fake host treats as a cancelled dialog. The fresh buffer is
    // filled all the same, with a copy of the current bytes.
    const Outcome o = Call(kKeyEnter);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.fresh, current);
    EXPECT_EQ(o.text, "");
    // The dialog never sees the stored password.
    ASSERT_EQ(bench.host.password_requests.size(), 1u);
    EXPECT_EQ(bench.host.password_requests[0], (std::array<uint8_t, 17>{}));
}

TEST_F(ClonePasswordTest, ConfirmedDialogGivesTheNewBytes) {
    std::array<uint8_t, 16> entered{};
    entered.fill(' ');
    entered[0] = '1';
    entered[1] = '2';
    for (int key : {int(kKeyEnter), int(kKeyBack), int('x'), int(kKeySpace)}) {
        bench.host.password_answers.push_back(entered);
        const Outcome o = Call(key);
        EXPECT_EQ(o.result, 1) << key;
        EXPECT_EQ(o.fresh, entered) << key;
        EXPECT_EQ(o.text, "");
    }
    EXPECT_EQ(bench.host.password_requests.size(), 4u);
}

TEST_F(ClonePasswordTest, OtherCallsDoNothing) {
    struct Case {
        int key;
        bool grid, drawn;
    };
    // No key, F1, a missing grid and a drawing call must all leave the dialog closed. 200 - 256 is
    // -56, the value a character code above 127 takes in a signed char.
    const Case cases[] = {{kKeyNone, true, false}, {kKeyF1, true, false}, {kKeyEnter, false, false},
                          {kKeyNone, false, true}, {200 - 256, true, false}};
    for (const Case& c : cases) {
        // With an answer waiting, a dialog opened by mistake would return result 1 and be noticed.
        bench.host.password_answers.push_back(std::array<uint8_t, 16>{});
        const Outcome o = Call(c.key, c.grid, c.drawn);
        EXPECT_EQ(o.result, 0) << c.key;
        EXPECT_EQ(o.fresh, current);
        EXPECT_EQ(o.text, "");
        bench.host.password_answers.clear();
    }
    EXPECT_TRUE(bench.host.password_requests.empty());
}

TEST_F(ClonePasswordTest, AtMostSixteenBytesAreTouched) {
    std::array<uint8_t, 20> longer{};
    longer.fill('a');
    std::array<uint8_t, 20> fresh{};
    fresh.fill(0xEE);
    std::array<uint8_t, 16> entered{};
    entered.fill('b');
    bench.host.password_answers.push_back(entered);
    auto capsule = bench.MakeCapsule(*cell, true);
    capsule->Key = kKeyEnter;
    // Both buffers hold 20 bytes but the password has 16, so the last four must keep their 0xEE.
    // The out pointer may be null on this path.
    EXPECT_EQ(EditClonePassword(*capsule, longer, fresh, nullptr), 1);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(fresh[i], 'b');
    for (size_t i = 16; i < 20; ++i) EXPECT_EQ(fresh[i], 0xEE);
}

}  // namespace
