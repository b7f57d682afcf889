// The model-option dialog: its group rules, the load and store of the option word, the
// first-start show, and a picture of it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "tests/support/faketoolhost.h"
#include "tests/tools/toolsfixture.h"
#include "tools/modeloptiondialog.h"

namespace {

class ModelOption : public ToolsTest {
protected:
    // The state of the nine boxes as a bit word (bits of the option word).
    static uint32_t Boxes(const TForm2& f) {
        uint32_t w = 0;
        const std::pair<QCheckBox*, int> boxes[] = {{f.CheckBox1, 0}, {f.CheckBox2, 1}, {f.CheckBox3, 2},
                                                    {f.CheckBox4, 3}, {f.CheckBox5, 4}, {f.CheckBox6, 5},
                                                    {f.CheckBox9, 8}, {f.CheckBox10, 9}, {f.CheckBox11, 10}};
        for (const auto& [box, bit] : boxes) w |= box->isChecked() ? 1u << bit : 0;
        return w;
    }

    FakeToolHost host;
};

TEST_F(ModelOption, GroupRulesByTable) {
    struct Case {
        const char* name;
        uint32_t start;            // boxes before (set through the load with the rules)
        std::function<void(TForm2&)> act;
        uint32_t boxes;            // boxes after
        bool tone_enabled;
    };
    const Case cases[] = {
        {"digital checks its two shown modes", 0, [](TForm2& f) { f.CheckBox1->click(); }, 0x007, false},
        {"unchecking both modes unchecks digital", 0x007,
         [](TForm2& f) {
             f.CheckBox2->click();
             f.CheckBox3->click();
         },
         0x000, false},
        {"one mode keeps digital", 0x007, [](TForm2& f) { f.CheckBox2->click(); }, 0x005, false},
        {"a mode set by code checks digital only", 0, [](TForm2& f) { f.CheckBox4->setChecked(true); }, 0x009, false},
        {"digital off leaves the hidden mode", 0x00F, [](TForm2& f) { f.CheckBox1->click(); }, 0x008, false},
        {"analog checks its three children and the tone choice", 0,
         [](TForm2& f) { f.CheckBox6->click(); }, 0x720, true},
        {"unchecking the three children unchecks analog", 0x720,
         [](TForm2& f) {
             f.CheckBox9->click();
             f.CheckBox10->click();
             f.CheckBox11->click();
         },
         0x000, false},
        {"the tone box alone", 0, [](TForm2& f) { f.CheckBox11->click(); }, 0x420, true},
        {"TOLQ alone leaves the tone choice off", 0, [](TForm2& f) { f.CheckBox9->click(); }, 0x120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm2 form;
        env->ModelOptionFlags = static_cast<int32_t>(c.start);
        form.LoadOptionBoxes();
        ASSERT_EQ(Boxes(form), c.start);
        c.act(form);
        EXPECT_EQ(Boxes(form), c.boxes);
        EXPECT_EQ(form.RadioButton1->isEnabled(), c.tone_enabled);
        EXPECT_EQ(form.RadioButton2->isEnabled(), c.tone_enabled);
    }
}

TEST_F(ModelOption, WordsThroughLoadAndOk) {
    struct Case {
        uint32_t word;
        uint32_t stored;
    };
    // Each from a dialog whose boxes are all unchecked and whose tone choice is untouched.
    const Case cases[] = {
        {1, 0},          // digital without a mode loads unchecked; no tone bit: the choice stays unset
        {192, 64},       // both tone bits: 2-tone wins
        {8, 9},          // the hidden multi-site mode checks digital and survives
        {16, 16},        // the hidden LTR box keeps its bit
        {0x4A7, 0x4A7},  // 5-tone with its box and analog signalling
        {64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        TForm2 form;
        env->ModelOptionFlags = static_cast<int32_t>(c.word);
        host.rebuild_count = 0;
        form.show();  // the show loads the boxes
        form.Button1->click();
        EXPECT_EQ(static_cast<uint32_t>(env->ModelOptionFlags), c.stored);
        EXPECT_EQ(host.rebuild_count, 1);
        const ModelOptionFlags expected = ModelOptionFlags::FromWord(c.stored);
        EXPECT_EQ(host.options.OptDigital, expected.OptDigital);
        EXPECT_EQ(host.options.Opt2Tone, expected.Opt2Tone);
        EXPECT_EQ(host.options.Opt5Tone, expected.Opt5Tone);
        EXPECT_EQ(host.options.OptNxdnMst, expected.OptNxdnMst);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(ModelOption, LoadClearsTheLosingToneFlag) {
    TForm2 form;
    env->ModelOptionFlags = 192;
    form.LoadOptionBoxes();
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton2->isChecked());
    EXPECT_TRUE(host.options.Opt2Tone);
    EXPECT_FALSE(host.options.Opt5Tone);
    EXPECT_EQ(env->ModelOptionFlags, 192);  // the word itself changes only with OK
}

TEST_F(ModelOption, CancelKeepsTheWord) {
    TForm2 form;
    env->ModelOptionFlags = 64;
    form.show();
    form.CheckBox1->click();
    form.Button2->click();
    EXPECT_EQ(env->ModelOptionFlags, 64);
    EXPECT_EQ(host.rebuild_count, 0);
}

TEST_F(ModelOption, FirstStartShowsOnceWithDefaults) {
    ASSERT_EQ(env->ModelOptionInit, 0);
    ASSERT_EQ(env->ModelOptionFlags, 64);
    TForm2 form;
    int shows = 0;
    auto answer = [&](bool ok) {
        QTimer::singleShot(0, &form, [&, ok] {
            ++shows;
            EXPECT_EQ(env->ModelOptionInit, 1);  // set before it shows
            EXPECT_EQ(Boxes(form), 0u);
            EXPECT_TRUE(form.RadioButton1->isChecked());
            EXPECT_FALSE(form.RadioButton1->isEnabled());
            EXPECT_FALSE(form.RadioButton2->isEnabled());
            (ok ? form.Button1 : form.Button2)->click();
        });
    };
    answer(false);
    form.ShowAtFirstStart();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(env->ModelOptionInit, 1);  // also after Cancel
    form.ShowAtFirstStart();              // not again
    EXPECT_EQ(shows, 1);

    env->ModelOptionInit = 0;
    answer(true);
    form.ShowAtFirstStart();
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(env->ModelOptionFlags, 64);
    EXPECT_EQ(host.rebuild_count, 1);
}

TEST_F(ModelOption, LayoutFollowsTheRowsAndIsPictured) {
    env->ModelOptionFlags = 0x4A7;
    TForm2 form;
    form.show();
    const int h = form.fontMetrics().height();
    EXPECT_EQ(form.CheckBox2->y() - form.CheckBox1->y(), 2 * h);
    EXPECT_EQ(form.CheckBox6->y() - form.CheckBox3->y(), 3 * h);  // the hidden rows take no step
    EXPECT_EQ(form.CheckBox10->y() - form.CheckBox9->y(), 2 * h);
    EXPECT_FALSE(form.CheckBox4->isVisible());
    EXPECT_FALSE(form.CheckBox5->isVisible());
    EXPECT_GE(form.width(), 330);
    EXPECT_GT(form.Button1->y(), form.GroupBox1->geometry().bottom());
    EXPECT_LT(form.Button1->geometry().bottom(), form.height());
    EXPECT_LE(form.GroupBox1->geometry().right(), form.width());
    EXPECT_LE(form.RadioGroup1->geometry().right(), form.GroupBox1->width());
    const QString out = QDir(QString::fromStdString(BinDir())).filePath(QStringLiteral("../tests/modeloption.png"));
    EXPECT_TRUE(form.grab().save(out));
}

}  // namespace
