/*
 * Shows a word of option bits as check boxes and turns the boxes back into that word when the
 * dialog is accepted. Each show that the program causes loads the boxes from the settings store
 * and hands the flags to the tool host; the first button stores the boxes and has the host rebuild
 * its tree, while the second leaves the stored word alone. In between, toggle rules keep each
 * parent box in step with its children. Those rules share one running flag, because setChecked
 * calls the connected rule before it returns.
 */
#include "tools/modeloptiondialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <algorithm>

#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "platform/workarea.h"
#include "tools/toolhost.h"

namespace {

// The dialog's own layout values (the rows follow the text height).
constexpr int kMargin = 12;         // form edge to labels and group box
constexpr int kBoxIndent = 16;      // group box edge to a parent box
constexpr int kChildIndent = 36;    // group box edge to a child box
constexpr int kBoxWidth = 240;
constexpr int kRadioGroupGap = 8;   // between the 2-tone/5-tone box and the choice beside it
constexpr int kRadioGroupWidth = 140;
constexpr int kButtonWidth = 88;
constexpr int kButtonGap = 12;

QString Text(const char* key, int line) {
    return QString::fromStdString(LookupText(key, line));
}

// Guards a rule: the boxes it sets run no rule of their own.
class RuleGuard {
public:
    // Only the guard that finds the flag clear becomes active, and only that one clears it again.
    // A rule entered from inside another gets an inactive guard, returns at once and leaves the
    // flag set for the outer rule.
    explicit RuleGuard(bool& running) : running_(running), active_(!running) { running_ = true; }
    ~RuleGuard() {
        if (active_) running_ = false;
    }
    bool Active() const { return active_; }

private:
    bool& running_;
    bool active_;
};

}  // namespace

TForm2::TForm2(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // LayOut takes this width as the least width of the form; the height is replaced by the one it
    // works out.
    resize(330, 430);
    setWindowTitle(Text("GI_AppInd_ModelOption_TitleText", 0));

    Label1 = new QLabel(Text("GI_AppInd_ModelOption_Note1Text", 0), this);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QString(), this);
    GroupBox1 = new QGroupBox(Text("GI_AppInd_ModelOption_GroupText", 0), this);
    auto box = [this](int line) { return new QCheckBox(Text("GI_AppInd_ModelOption_CheckBoxText", line), GroupBox1); };
    CheckBox1 = box(0);
    CheckBox2 = box(1);
    CheckBox3 = box(2);
    CheckBox4 = box(3);
    CheckBox5 = box(4);
    CheckBox6 = box(5);
    CheckBox11 = box(6);
    CheckBox9 = box(7);
    CheckBox10 = box(8);
    // The two radio buttons have this box as their parent, which makes them exclude each other
    // without a button group. No signal of theirs is connected: their state is read when the boxes
    // are stored.
    RadioGroup1 = new QGroupBox(GroupBox1);
    RadioButton1 = new QRadioButton(Text("GI_AppInd_ModelOption_RadioCheckText", 0), RadioGroup1);
    RadioButton2 = new QRadioButton(Text("GI_AppInd_ModelOption_RadioCheckText", 1), RadioGroup1);
    Button1 = new QPushButton(Text("GI_AppInd_ModelOption_ButtonText", 0), this);
    Button2 = new QPushButton(Text("GI_AppInd_ModelOption_ButtonText", 1), this);
    Button1->setDefault(true);

    // Every box enabled, the tone choice disabled; the multi-site and LTR boxes hidden.
    RadioButton1->setEnabled(false);
    RadioButton2->setEnabled(false);
    CheckBox4->setVisible(false);
    CheckBox5->setVisible(false);

    LayOut();

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::CheckBox1Click);
    for (QCheckBox* b : {CheckBox2, CheckBox3, CheckBox4})
        connect(b, &QCheckBox::toggled, this, &TForm2::DigitalChildClick);
    connect(CheckBox6, &QCheckBox::toggled, this, &TForm2::CheckBox6Click);
    for (QCheckBox* b : {CheckBox9, CheckBox10}) connect(b, &QCheckBox::toggled, this, &TForm2::AnalogChildClick);
    connect(CheckBox11, &QCheckBox::toggled, this, &TForm2::CheckBox11Click);
}

void TForm2::LayOut() {
    const QFontMetrics metrics(font());
    const int h = metrics.height();  // the height of "W"
    const int s = 2 * h;             // one row step

    Label1->setGeometry(kMargin, kMargin, 300, Label1->heightForWidth(300));
    Label2->setGeometry(kMargin, Label1->geometry().bottom() + 1, 300, h);
    const int group_top = Label2->geometry().bottom() + 1 + h / 2;

    // Rows in the group box's coordinates; a hidden box takes no step.
    auto step_below = [](const QWidget* box, const QWidget* previous, int step) {
        // isVisibleTo asks whether the box would show along with its parent. Plain isVisible would
        // be false for every box here, as the layout runs in the constructor before the dialog is
        // shown.
        return previous->y() + (box->isVisibleTo(box->parentWidget()) ? step : 0);
    };
    auto place = [](QWidget* w, int x, int y, int width) { w->setGeometry(x, y, width, w->sizeHint().height()); };
    // Each row is measured from the y of the one before, so the boxes must be placed from top to
    // bottom. With h = 16 and s = 32 the first three lie at 32, 64 and 96; the hidden CheckBox4
    // and CheckBox5 stay at 96, and CheckBox6 comes at 96 + 48 = 144.
    place(CheckBox1, kBoxIndent, 2 * h, kBoxWidth);
    place(CheckBox2, kChildIndent, step_below(CheckBox2, CheckBox1, s), kBoxWidth);
    place(CheckBox3, kChildIndent, step_below(CheckBox3, CheckBox2, s), kBoxWidth);
    place(CheckBox4, kChildIndent, step_below(CheckBox4, CheckBox3, s), kBoxWidth);
    place(CheckBox5, kBoxIndent, step_below(CheckBox5, CheckBox4, s + h), kBoxWidth);
    place(CheckBox6, kBoxIndent, step_below(CheckBox6, CheckBox5, s + h), kBoxWidth);
    // The text's advance leaves out the check mark, so three wide letters are added to make room
    // for it.
    const int tone_width = metrics.horizontalAdvance(CheckBox11->text() + QStringLiteral("WWW"));
    place(CheckBox11, kChildIndent, step_below(CheckBox11, CheckBox6, s), tone_width);
    const bool tone_shown = CheckBox11->isVisibleTo(GroupBox1);
    const int radio_top = CheckBox6->y() + (tone_shown ? s + 5 : 0);
    const int rb1_top = radio_top + (tone_shown ? s : 0);
    const int rb2_top = rb1_top + (tone_shown ? s : 0);
    const int radio_left = CheckBox11->x() + tone_width + kRadioGroupGap;
    RadioGroup1->setGeometry(radio_left, radio_top, kRadioGroupWidth, rb2_top + s - radio_top);
    // The radio buttons are placed in RadioGroup1's coordinates, hence the subtraction of
    // radio_top. With h = 16, radio_top is 181 and the rows are 213 and 245, which gives y = 24
    // and y = 56 inside the box.
    place(RadioButton1, 12, rb1_top - radio_top - h / 2, kRadioGroupWidth - 20);
    place(RadioButton2, 12, rb2_top - radio_top - h / 2, kRadioGroupWidth - 20);
    place(CheckBox9, kChildIndent, rb2_top + s + h, kBoxWidth);
    place(CheckBox10, kChildIndent, step_below(CheckBox10, CheckBox9, s), kBoxWidth);
    const int group_width = std::max(kChildIndent + kBoxWidth, radio_left + kRadioGroupWidth) + kMargin;
    GroupBox1->setGeometry(kMargin, group_top, group_width, CheckBox10->y() + 6 * h - CheckBox1->y());

    // The buttons four and a half rows below the last box (in the form's coordinates).
    const int button_top = group_top + CheckBox10->y() + (9 * s) / 2;
    const int button_height = std::max(Button1->sizeHint().height(), 2 * h);

    // The form: wide enough for the caption, labels and group box, not narrower than designed.
    const int content = std::max({metrics.horizontalAdvance(windowTitle()) + 10, Label1->geometry().right() + 1,
                                  Label2->geometry().right() + 1, GroupBox1->geometry().right() + 1});
    const int form_width = std::max(width(), content + h);
    // The pair is centred with half the gap on each side of the middle: in a form 330 wide,
    // Button1 spans 71 to 159 and Button2 171 to 259, leaving 71 at both edges.
    Button1->setGeometry(form_width / 2 - kButtonGap / 2 - kButtonWidth, button_top, kButtonWidth, button_height);
    Button2->setGeometry(form_width / 2 + kButtonGap / 2, button_top, kButtonWidth, button_height);
    setFixedSize(form_width, button_top + button_height + h);
}

void TForm2::ShowAtFirstStart() {
    indEnviron* env = Environ();
    if (env == nullptr || env->ModelOptionInit != 0) return;
    // Set before exec, which runs an event loop of its own, so a second call meanwhile opens
    // nothing. A cancelled dialog counts as shown too.
    env->ModelOptionInit = 1;
    exec();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Loading again then would throw away ticks not yet stored.
    if (!event->spontaneous()) FormShow();
}

void TForm2::FormShow() {
    LoadOptionBoxes();
    if (indEnviron* env = Environ(); env != nullptr && env->View.MainForm) CenterControlOver(this, env->View.MainForm);
}

// The toggle rules run during the load, and children are set after their parent so that their own
// bits win. From clear boxes, the word 0x1 ticks CheckBox1 and by its rule CheckBox2 and
// CheckBox3; their zero bits then untick both, and the last one unticks CheckBox1 as well. Without
// a settings store the word counts as 0.
void TForm2::LoadOptionBoxes() {
    indEnviron* env = Environ();
    const uint32_t word = env != nullptr ? static_cast<uint32_t>(env->ModelOptionFlags) : 0;
    ModelOptionFlags flags = ModelOptionFlags::FromWord(word);
    auto bit = [word](int n) { return ((word >> n) & 1u) != 0; };
    // In this order: each box set may run its group rule.
    CheckBox1->setChecked(bit(0));
    CheckBox2->setChecked(bit(1));
    CheckBox3->setChecked(bit(2));
    CheckBox4->setChecked(bit(3));
    CheckBox5->setChecked(bit(4));
    CheckBox6->setChecked(bit(5));
    CheckBox9->setChecked(bit(8));
    CheckBox10->setChecked(bit(9));
    CheckBox11->setChecked(bit(10));
    RadioButton1->setEnabled(bit(10));
    RadioButton2->setEnabled(bit(10));
    // At most one tone flag reaches the host: when both are set, the first test clears Opt5Tone
    // and so the second is skipped. When neither is set, the radio buttons keep the state they
    // had.
    if (flags.Opt2Tone) {
        RadioButton1->setChecked(true);  // the other button of the choice goes off
        flags.Opt5Tone = false;
    }
    if (flags.Opt5Tone) {
        RadioButton2->setChecked(true);
        flags.Opt2Tone = false;
    }
    if (ToolHost* host = GetToolHost()) host->SetOptionFlags(flags);
}

// The place in the array is the bit number: CheckBox6, RadioButton1 and CheckBox11 alone give 0x20
// + 0x40 + 0x400 = 0x460. Hidden and disabled buttons count by their checked state too, so bits 3
// and 4 pass from load to store although the user cannot see their boxes. Bits above 10 are not
// carried over.
uint32_t TForm2::WordOfBoxes() const {
    const bool bits[11] = {CheckBox1->isChecked(),    CheckBox2->isChecked(),    CheckBox3->isChecked(),
                           CheckBox4->isChecked(),    CheckBox5->isChecked(),    CheckBox6->isChecked(),
                           RadioButton1->isChecked(), RadioButton2->isChecked(), CheckBox9->isChecked(),
                           CheckBox10->isChecked(),   CheckBox11->isChecked()};
    uint32_t word = 0;
    for (int n = 0; n < 11; ++n) {
        if (bits[n]) word |= 1u << n;
    }
    return word;
}

void TForm2::StoreOptionBoxes() {
    const uint32_t word = WordOfBoxes();
    if (indEnviron* env = Environ()) env->ModelOptionFlags = static_cast<int32_t>(word);
    if (ToolHost* host = GetToolHost()) host->SetOptionFlags(ModelOptionFlags::FromWord(word));
}

void TForm2::Button1Click() {
    StoreOptionBoxes();
    // After the store, so that the host already has the new flags when it rebuilds.
    if (ToolHost* host = GetToolHost()) host->RebuildTree();
    accept();
}

void TForm2::Button2Click() {
    reject();
}

void TForm2::EnableToneChoice() {
    RadioButton1->setEnabled(CheckBox11->isChecked());
    RadioButton2->setEnabled(CheckBox11->isChecked());
}

void TForm2::CheckBox1Click() {
    const RuleGuard guard(rules_running_);
    if (!guard.Active()) return;
    CheckBox2->setChecked(CheckBox1->isChecked());
    CheckBox3->setChecked(CheckBox1->isChecked());
}

void TForm2::DigitalChildClick() {
    const RuleGuard guard(rules_running_);
    if (!guard.Active()) return;
    // The parent stays ticked while at least one child is. The guard matters here: without it,
    // ticking CheckBox2 alone would tick CheckBox1, whose rule would then tick CheckBox3 as well.
    CheckBox1->setChecked(CheckBox2->isChecked() || CheckBox3->isChecked() || CheckBox4->isChecked());
}

void TForm2::CheckBox6Click() {
    const RuleGuard guard(rules_running_);
    if (!guard.Active()) return;
    CheckBox11->setChecked(CheckBox6->isChecked());
    CheckBox9->setChecked(CheckBox6->isChecked());
    CheckBox10->setChecked(CheckBox6->isChecked());
    // Needed here because CheckBox11's own rule, which otherwise does this, returned early under
    // the guard held above.
    EnableToneChoice();
}

void TForm2::AnalogChildClick() {
    const RuleGuard guard(rules_running_);
    if (!guard.Active()) return;
    CheckBox6->setChecked(CheckBox9->isChecked() || CheckBox10->isChecked() || CheckBox11->isChecked());
}

void TForm2::CheckBox11Click() {
    const RuleGuard guard(rules_running_);
    if (!guard.Active()) return;
    CheckBox6->setChecked(CheckBox9->isChecked() || CheckBox10->isChecked() || CheckBox11->isChecked());
    EnableToneChoice();
}
