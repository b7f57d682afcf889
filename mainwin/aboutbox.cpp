// The About box (event 3) and the debug compare window (event 7).
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "mainwin/cuiMain.h"
#include "platform/panel.h"
#include "platform/workarea.h"
#include "tools/modalscopes.h"

namespace {

// Sizes in pixels. The box is fixed at this size, and the button's place is worked out from its
// right and bottom edges.
constexpr int kAboutWidth = 450;
constexpr int kAboutHeight = 295;
constexpr int kAboutButtonWidth = 58;

// The About box: every character typed while it is active goes to the controller first (the
// form previews the keys of its controls), then on to the control as usual.
class AboutBox : public QDialog {
public:
    explicit AboutBox(cuiMain& main) : QDialog(nullptr), main_(main) {}

    // Installed on the box and its focusable controls. A key a control ignores goes on to the
    // box, so the box itself counts only the keys it receives first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key press that the focused button ignores is passed up to its parent, so the filter
        // sees it twice: once with the button watched, once with the box watched. On the second
        // pass the focus widget is still the button, which makes this false and keeps the
        // character from being counted again.
        const bool first = watched != this || focusWidget() == nullptr || focusWidget() == this;
        if (event->type() == QEvent::KeyPress && first) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys without text, such as Shift alone, give an empty string and send nothing.
            for (const QChar c : text) main_.OnKey(c.unicode());
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    cuiMain& main_;
};

}  // namespace

// Runs the box modally on the stack of this call: the main form is disabled first, the finished
// handler enables it again, and the box is destroyed on return.
void cuiMain::ShowAbout() {
    auto box = std::make_unique<AboutBox>(*this);
    AboutForm = box.get();
    // The box is a window of its own (made transient for the main form), so disabling the main
    // form leaves it usable.
    QPointer<QWidget> main_form = MainForm;
    if (main_form) main_form->setEnabled(false);
    box->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                        Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box->setWindowTitle(QString::fromStdString(LookupText("GI_App_About_Caption", 0)));
    box->setFixedSize(kAboutWidth, kAboutHeight);
    box->installEventFilter(box.get());

    // The pictures stand side by side from the left edge, each starting where the one before
    // ended: widths of 100 and 20 would put the third at x = 120. A null picture has width 0 and
    // takes no room.
    int left = 0;
    for (const char* name : {"Res_AppImageLogo", "Res_AppImageSpace", "Res_AppImageName"}) {
        const QImage picture = Picture(name);
        auto* label = new QLabel(box.get());
        label->setObjectName(QString::fromLatin1(name));
        label->setPixmap(QPixmap::fromImage(picture));
        label->setGeometry(left, 0, picture.width(), picture.height());
        left += picture.width();
    }

    auto* button = new QPushButton(QString::fromStdString(LookupText("GI_App_About_Button", 0)), box.get());
    button->setObjectName(QStringLiteral("AboutButton"));
    button->setDefault(true);
    button->setAutoDefault(true);
    button->installEventFilter(box.get());
    const int button_height = button->sizeHint().height();
    // With the constants above, x is 450 - 29 - 38 = 383, so the button ends at 441. Its lower
    // edge stays 10 pixels above the bottom whatever height the style asks for.
    button->setGeometry(kAboutWidth - kAboutButtonWidth / 2 - 38, kAboutHeight - button_height - 10, kAboutButtonWidth,
                        button_height);
    QObject::connect(button, &QPushButton::clicked, box.get(), &QDialog::accept);

    // Called before exec(), so it comes ahead of the first character this box passes to OnKey.
    ResetMakerKeyPosition();
    MakeTransientForMainForm(box.get());
    if (main_form) {
        // Centring may push the box over a screen edge when the main form stands near one, so the
        // monitor correction has to come second.
        CenterControlOver(box.get(), main_form->window());
        KeepControlOnMonitor(box.get());
    }
    // QDialog emits finished for the button, Escape and the close box alike, so each of these ways
    // out enables the main form again. The captured QPointer turns null if the form is destroyed
    // while the box is open.
    QObject::connect(box.get(), &QDialog::finished, box.get(), [main_form] {
        if (main_form) {
            main_form->setEnabled(true);
            main_form->activateWindow();
            main_form->setFocus();
        }
        TheEvMan().SendText(ev::RestoreMchZOrder, "");
    });
    button->setFocus();
    box->exec();
}

// Lists the differing bytes in address order. Images of different size give one message line
// instead, which also keeps every address of the loop inside both images. Equal images give an
// empty list.
std::vector<std::string> DebugCompareLines(const cmcEeprom& debug_copy, const cmcEeprom& document) {
    if (debug_copy.Size() != document.Size()) return {"Not match size !"};
    std::vector<std::string> lines;
    for (int address = 0; address < document.Size(); ++address) {
        const uint8_t before = debug_copy.GetByte(address), now = document.GetByte(address);
        if (before == now) continue;
        // The longest line takes 19 characters and the end mark, so 32 is enough. A change at
        // 0x1A2 from 0x0F to 0x10 reads "000001A2 : 0F -> 10".
        char line[32];
        std::snprintf(line, sizeof line, "%08X : %02X -> %02X", static_cast<unsigned>(address),
                      static_cast<unsigned>(before), static_cast<unsigned>(now));
        lines.emplace_back(line);
    }
    return lines;
}

// Shows what changed in Document since DebugCopy was last taken, then makes the present state the
// new base, so the next call lists only later changes.
void cuiMain::ShowDebugCompare() {
    QWidget* owner = MainForm ? MainForm->window() : nullptr;
    auto form = std::make_unique<QDialog>(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    DebugCompareForm = form.get();
    form->setWindowTitle(QStringLiteral("Debug compare"));
    if (TreePanel) {
        // The form is a top-level window and is placed in screen coordinates, hence the mapping.
        // It covers the tree panel exactly.
        const QPoint at = TreePanel->mapToGlobal(QPoint(0, 0));
        form->setGeometry(at.x(), at.y(), TreePanel->width(), TreePanel->height());
    }

    auto* layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* memo = new QPlainTextEdit(form.get());
    memo->setObjectName(QStringLiteral("DebugCompareMemo"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo, 1);
    auto* panel = new QWidget(form.get());
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(QStringLiteral("Close"), panel);
    button->setObjectName(QStringLiteral("DebugCompareClose"));
    button->setDefault(true);
    row->addWidget(button, 0, Qt::AlignLeft | Qt::AlignBottom);
    row->addStretch(1);
    panel->setFixedHeight(button->sizeHint().height());
    layout->addWidget(panel);
    QObject::connect(button, &QPushButton::clicked, form.get(), &QDialog::accept);

    QString text;
    for (const std::string& line : DebugCompareLines(DebugCopy, Document)) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += QString::fromStdString(line);
    }
    memo->setPlainText(text);
    // Must follow the comparison: copied earlier, both images would be equal and the memo empty.
    DebugCopy.Assign(Document);
    button->setFocus();
    form->exec();
}
