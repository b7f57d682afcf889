#include "flashloader/loaderwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#ifdef PQ_HAVE_XCB
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include "common/comportlist.h"
#include "flashloader/clsGTex.h"
#include "flashloader/clsStrCom.h"
#include "flashloader/loaderportdialog.h"
#include "flashloader/loadersettings.h"
#include "flashloader/loaderstartup.h"

namespace {

constexpr const char* kFrameLine = "***********************";
// The error code of a port that cannot be opened, in both variants.
constexpr int kErrorComOpen = 3;
constexpr const char* kPlaceholderNotice =
    "Placeholder firmware: written only to a simulated radio (a pseudo-terminal).";
// A banner without its end mark stops here.
constexpr int kMaxBannerLines = 1000;

std::string Text(const char* key, int line) {
    return LoaderText().GetText(key, line);
}

// Line `line` of `key` as a decimal integer; `fallback` when it is none.
int TextInteger(const char* key, int line, int fallback) {
    const std::string text = Text(key, line);
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last ? value : fallback;
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Whether the X server holds the key with the X key code `code` down now; nothing where the
// program has no X connection (another window system, the offscreen platform).
std::optional<bool> ServerKeyDown(quint32 code) {
#ifdef PQ_HAVE_XCB
    if (code == 0 || code > 255 || qGuiApp == nullptr) return std::nullopt;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return std::nullopt;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (reply == nullptr) return std::nullopt;
    const bool down = ((reply->keys[code / 8] >> (code % 8)) & 1) != 0;
    std::free(reply);
    return down;
#else
    (void)code;
    return std::nullopt;
#endif
}

}  // namespace

// Follows every key in every window of the program as the window system delivers it (an
// application event filter on the events that reach a window: a box takes the press that
// closes it, the window below only the repeats and the release), and tells a new stroke of a
// key from a repeat of a held one.
//
// Under X a held key repeats as a release and a press with one time stamp, and Qt flags the
// pair as a repeat only when the press is already queued as the release is handled; on a
// loaded machine many pairs come unflagged. So a press is a repeat when it carries the flag
// or follows a release of the key with its own time stamp: judged by the events' times,
// never by when they arrive. Whether a key is down is the X server's word where there is
// one, since a box that is destroyed before the release that closed it was delivered takes
// that release with it; elsewhere the events tell, and a new stroke of a key never seen
// going up shows that its release was lost.
//
// A box or dialog that opens while keys are down takes none of those keys' repeats or
// releases: each acts on it again only from its next new stroke. So a key held at the prompt
// while the run fails at once cannot close the error box before the technician has seen it.
//
// Space presses the focused button as it goes down and clicks it as it comes up. Under X a
// held Space repeats as releases and presses, many of them unflagged, which would click a
// box's OK and then the window's again and again, and a Space held since before the window
// showed would click OK there. So Space's repeats reach no window, and its release only after
// a new stroke the watch saw: a button is clicked by a new press of Space and its real
// release.
class KeyWatch : public QObject {
public:
    // `key` is held down now (both Enter keys count as one).
    bool Down(int key) const {
        const auto it = keys_.find(Folded(key));
        if (it == keys_.end()) return false;
        if (const std::optional<bool> server = ServerKeyDown(it->second.code)) return *server;
        return it->second.down;
    }
    // How often `key` was seen going up.
    uint64_t Ups(int key) const {
        const auto it = keys_.find(Folded(key));
        return it != keys_.end() ? it->second.ups : 0;
    }
    // `press` is a new stroke of its key and no repeat.
    bool IsStroke(const QKeyEvent& press) {
        const Key& state = keys_[Folded(press.key())];
        // A press sent to a widget directly has not passed a window.
        if (&press != state.last_press || press.timestamp() != state.last_press_time) return Note(press).stroke;
        return state.stroke;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && watched->isWidgetType()) {
            Opened(static_cast<QWidget*>(watched));
        } else if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
            const auto& key = *static_cast<const QKeyEvent*>(event);
            if (key.key() == 0) return QObject::eventFilter(watched, event);
            const Key& state = Note(key);
            if (Held(static_cast<QWindow*>(watched), key, state)) return true;
            if (key.key() == Qt::Key_Space && !state.acts) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Key {
        bool down = false;
        uint64_t ups = 0;
        quint32 code = 0;  // the X key code, once seen
        // The last press noted and its judgement.
        const QKeyEvent* last_press = nullptr;
        quint64 last_press_time = 0;
        bool stroke = false;
        // A new stroke was seen and the key has not gone up since.
        bool struck = false;
        // The last event noted is a new stroke or the real release that ends one.
        bool acts = false;
    };
    // A box or dialog that opened while keys were down, and the keys that have not been
    // pressed anew on it since.
    struct Guard {
        QPointer<QWidget> dialog;
        std::vector<int> held;
    };

    static int Folded(int key) { return key == Qt::Key_Enter ? Qt::Key_Return : key; }

    const Key& Note(const QKeyEvent& event) {
        const int id = Folded(event.key());
        Key& key = keys_[id];
        const bool after_own_release = type_ == QEvent::KeyRelease && key_ == id && event.timestamp() == time_;
        if (event.type() == QEvent::KeyPress) {
            key.stroke = !event.isAutoRepeat() && !after_own_release;
            if (key.stroke && key.down) ++key.ups;  // the release went unseen
            key.down = true;
            key.last_press = &event;
            key.last_press_time = event.timestamp();
            key.acts = key.stroke;
            key.struck = key.struck || key.stroke;
        } else if (!ServerKeyDown(event.nativeScanCode()).value_or(false)) {
            // A release while the server still holds the key is a repeat's.
            key.down = false;
            ++key.ups;
            key.acts = key.struck && !event.isAutoRepeat();
            key.struck = key.struck && event.isAutoRepeat();
        } else {
            key.acts = false;
        }
        type_ = event.type();
        key_ = id;
        time_ = event.timestamp();
        if (event.nativeScanCode() != 0) key.code = event.nativeScanCode();
        return key;
    }

    void Opened(QWidget* widget) {
        std::erase_if(guards_, [widget](const Guard& g) { return g.dialog.isNull() || g.dialog == widget; });
        if (!widget->isWindow() || qobject_cast<QDialog*>(widget) == nullptr) return;
        Guard guard{widget, {}};
        for (const auto& [id, key] : keys_)
            if (Down(id)) guard.held.push_back(id);
        if (!guard.held.empty()) guards_.push_back(std::move(guard));
    }

    // Whether `event`, which reached `window`, belongs to a key held since a dialog on that
    // window opened: a repeat or a release, not the key's next new stroke.
    bool Held(const QWindow* window, const QKeyEvent& event, const Key& key) {
        for (Guard& guard : guards_) {
            if (guard.dialog.isNull() || guard.dialog->windowHandle() != window) continue;
            const auto held = std::find(guard.held.begin(), guard.held.end(), Folded(event.key()));
            if (held == guard.held.end()) return false;
            if (event.type() == QEvent::KeyPress && key.stroke) {
                guard.held.erase(held);
                return false;
            }
            return true;
        }
        return false;
    }

    std::map<int, Key> keys_;
    // The last event noted.
    QEvent::Type type_ = QEvent::None;
    int key_ = 0;
    quint64 time_ = 0;
    std::vector<Guard> guards_;
};

TForm1::TForm1(LoaderWindowConfig config, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      config_(std::move(config)),
      key_watch_(std::make_unique<KeyWatch>()) {
    QCoreApplication::instance()->installEventFilter(key_watch_.get());
    setWindowTitle(QStringLiteral("Loading..."));

    // Size and place: the outer size from the text table; centred across, at 0.8 of the
    // centred top.
    const int width = TextInteger("Sys_Form_Size", 0, 560);
    const int height = TextInteger("Sys_Form_Size", 1, 400);
    setFixedSize(width, height);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int left = (desk.width() - width) / 2;
    const int top = static_cast<int>(((desk.height() - height) / 2) * 0.8);
    move(left, top);

    title_ = Text("Sys_AppTitle", 0);
    setWindowTitle(Q(title_));

    // Menu: 100 items up front, each handled by Button1Click with its line number.
    menu_bar_ = new QMenuBar(this);
    menu_bar_->setNativeMenuBar(false);
    for (int i = 0; i < kMenuItems; ++i) {
        QAction* item = new QAction(QStringLiteral("---"), this);
        connect(item, &QAction::triggered, this, [this, i] { Button1Click(i); });
        items_[static_cast<size_t>(i)] = item;
    }
    BuildMenu();
    items_[0]->setVisible(false);

    const int menu_height = menu_bar_->sizeHint().height();
    menu_bar_->setGeometry(0, 0, width, menu_height);
    client_ = new QWidget(this);
    client_->setGeometry(0, menu_height, width, height - menu_height);

    panel1_ = new QFrame(client_);
    panel1_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel1_->setLineWidth(3);
    panel_main_ = new QFrame(client_);
    panel_main_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_main_->setLineWidth(3);
    progress_bar_ = new QProgressBar(panel_main_);
    progress_bar_->setRange(0, 255);
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(false);
    button_start_ = new QPushButton(panel_main_);
    button_cancel_ = new QPushButton(panel_main_);
    button_exit_ = new QPushButton(panel_main_);
    connect(button_start_, &QPushButton::clicked, this, [this] { Button_StartClick(); });
    connect(button_cancel_, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
    connect(button_exit_, &QPushButton::clicked, this, [this] { Button_ExitClick(); });
    for (QPushButton* button : {button_start_, button_cancel_, button_exit_}) button->installEventFilter(this);
    memo_widget_ = new QPlainTextEdit(panel_main_);
    memo_widget_->setReadOnly(true);
    memo_widget_->setFocusPolicy(Qt::ClickFocus);
    memo_widget_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_widget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LayoutControls(width, height - menu_height);

    button_start_->setText(Q(Text("App_ButtonCaption", 0)));
    button_cancel_->setText(Q(Text("App_ButtonCaption", 1)));
    button_exit_->setText(Q(Text("App_ButtonCaption", 2)));

    // Banner: the lines of "Seq_Message_00" up to its "#" line.
    std::string banner;
    for (int line = 0; line < kMaxBannerLines; ++line) {
        const std::string text = Text("Seq_Message_00", line);
        if (text == clsGTex::kErrorText || Trimmed(text) == "#") break;
        if (line > 0) banner += "\r\n";
        banner += text;
    }
    memo_.SetText(banner + "\r\n\r\n");

    sequence_ = config_.make_sequence();
    // One more than the highest state, so the first step always writes its tip.
    last_shown_state_ = sequence_->StateCount();
    if (sequence_->IsPlaceholderFirmware()) memo_.Insert(memo_.Count() - 1, kPlaceholderNotice);

    QFont font(Q(Text("Sys_Font_Name", 0)));
    const int points = TextInteger("Sys_Font_Size", 0, 10);
    if (points > 0) font.setPointSize(points);
    // The menu bar keeps the system's font, as the window system's menus do.
    menu_bar_->setFont(QGuiApplication::font());
    SetControlFont(this, font);
    SetControlFont(memo_widget_, font);
    SetControlFont(button_start_, font);
    SetControlFont(button_cancel_, font);
    SetControlFont(button_exit_, font);

    ShowMemo();
    UpdateButtons();
    UpdatePortMarks();

    pump_.setTimerType(Qt::PreciseTimer);
    pump_.setInterval(1);
    connect(&pump_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    pump_.start();
}

TForm1::~TForm1() {
    ending_ = true;
    pump_.stop();
    for (QPushButton* button : {button_start_, button_cancel_, button_exit_}) button->removeEventFilter(this);
    QCoreApplication::instance()->removeEventFilter(key_watch_.get());
    // The sequence goes first: it closes the serial port.
    sequence_.reset();
}

void TForm1::LayoutControls(int client_width, int client_height) {
    panel1_->setGeometry(3, 3, client_width - 6, client_height - 6);
    const QRect p1 = panel1_->geometry();
    panel_main_->setGeometry(p1.left() + 6, p1.top() + 6, p1.width() - 12, p1.height() - 12);
    const int panel_width = panel_main_->width();
    const int panel_height = panel_main_->height();

    const int bar_width = panel_width - 20;
    const int bar_top = panel_height - 16 - 8;
    progress_bar_->setGeometry(10, bar_top, bar_width, 16);

    const int button_width = LoaderButtonWidth(bar_width);
    const int button_height = 2 * 16;
    const int button_top = bar_top - button_height - 5;
    const int start_left = 10;
    const int exit_left = 10 + bar_width - button_width;
    button_start_->setGeometry(start_left, button_top, button_width, button_height);
    button_exit_->setGeometry(exit_left, button_top, button_width, button_height);
    button_cancel_->setGeometry((start_left + exit_left) / 2, button_top, button_width, button_height);

    memo_widget_->setGeometry(10, 10, panel_width - 20, button_top - 10 - 8);
}

void TForm1::SetControlFont(QWidget* widget, const QFont& font) {
    widget->setFont(font);
}

void TForm1::BuildMenu() {
    struct Entry {
        int level;
        int parent;  // -1 on the menu bar
    };
    std::vector<Entry> entries;
    std::vector<int> last_at_level;  // the last item built at each level
    for (int r = 0; r < kMenuItems; ++r) {
        const std::string line = Text("App_MenuList", r);
        if (clsStrCom(line).FieldCount("+") < 2) break;
        int level = r == 0 ? 0 : static_cast<int>(line.find('+'));
        if (r > 0 && level > entries.back().level + 1) level = entries.back().level + 1;
        const int parent = level == 0 ? -1 : last_at_level[static_cast<size_t>(level - 1)];
        entries.push_back({level, parent});
        last_at_level.resize(static_cast<size_t>(level) + 1);
        last_at_level[static_cast<size_t>(level)] = r;

        // The caption: the line without its first level + 1 characters, up to a comma.
        std::string caption = line.substr(static_cast<size_t>(level) + 1);
        const size_t comma = caption.find(',');
        if (comma != std::string::npos) caption.erase(comma);
        items_[static_cast<size_t>(r)]->setText(Q(caption));
        captions_[static_cast<size_t>(r)] = Q(caption);
    }
    // Items with sub-items get their menus before anything is placed.
    std::vector<QMenu*> menus(entries.size(), nullptr);
    for (const Entry& entry : entries) {
        if (entry.parent < 0 || menus[static_cast<size_t>(entry.parent)] != nullptr) continue;
        QMenu* menu = new QMenu(this);
        connect(menu, &QMenu::aboutToShow, this, [this] { ShowPortDevices(); });
        menus[static_cast<size_t>(entry.parent)] = menu;
        items_[static_cast<size_t>(entry.parent)]->setMenu(menu);
    }
    for (size_t r = 0; r < entries.size(); ++r) {
        QAction* item = items_[r];
        if (entries[r].parent < 0) {
            menu_bar_->addAction(item);
        } else {
            menus[static_cast<size_t>(entries[r].parent)]->addAction(item);
        }
    }
}

void TForm1::ShowPortDevices() {
    // "n: product (device path)" of the ports present behind the port items, as the
    // programming software lists them; an item without a device keeps its caption.
    QStringList numbers;
    for (int i = kItemFirstPort; i <= kItemLastPort; ++i)
        numbers.append(QString::number(i - kItemFirstPort + 1));
    QStringList entries;
    ListPortFriendlyNames(numbers, entries);
    for (int i = kItemFirstPort; i <= kItemLastPort; ++i) {
        QString text = captions_[static_cast<size_t>(i)];
        for (const QString& entry : entries) {
            if (ParseComPortNumber(entry) == i - kItemFirstPort + 1) text += QStringLiteral("\t") + entry;
        }
        QAction* item = items_[static_cast<size_t>(i)];
        if (item->text() != text) item->setText(text);
    }
}

QAction* TForm1::MenuItem(int index) const {
    if (index < 0 || index >= kMenuItems) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void TForm1::UpdatePortMarks() {
    const int port = LoaderEnviron().GetComPort();
    for (int i = 0; i < kMenuItems; ++i) {
        QAction* item = items_[static_cast<size_t>(i)];
        bool mark = false;
        if (i >= kItemFirstPort && i <= kItemLastPort) mark = port == i - kItemFirstPort + 1;
        if (i == kItemMore) mark = port >= 5;
        if (item->menu() != nullptr) continue;
        if (item->isCheckable() != mark) item->setCheckable(mark);
        if (item->isChecked() != mark) item->setChecked(mark);
    }
}

void TForm1::Button1Click(int item) {
    if (item >= kItemFirstPort && item <= kItemLastPort) {
        if (sequence_->IsIdle()) {
            clsEnviron& environ = LoaderEnviron();
            environ.SetComPort(item - kItemFirstPort + environ.GetComPortMin());
        }
    } else if (item == kItemMore) {
        ShowComPortDialog();
    }
    // A checkable item flips its own mark when chosen; the marks follow the setting only.
    UpdatePortMarks();
}

void TForm1::Button_StartClick() {
    if (!sequence_->IsIdle()) return;
    if (sequence_->GetState() == sequence_->ReadyState()) sequence_->StartRun();
}

void TForm1::Button_CancelClick() {
    if (!sequence_->IsBusy()) return;
    sequence_->Cancel();
    memo_.SetText(memo_.Text() + "\r\n\r\n" + Text("Seq_Mess_Cancel", 0) + "\r\n\r\n");
    ShowMemo();
}

void TForm1::Button_ExitClick() {
    ending_ = true;
    pump_.stop();
    QuitLoader(0);
}

void TForm1::ShowComPortDialog() {
    // Freed when it closes; steps go on while its modal loop runs.
    LoaderPortDialog dialog(this, config_.port_box_caption);
    com_dialog_ = &dialog;
    com_dialog_edit_ = dialog.Edit();
    dialog.exec();
    com_dialog_ = nullptr;
    com_dialog_edit_ = nullptr;
    NoteBoxClosed();
}

void TForm1::NoteBoxClosed() {
    enter_down_at_box_ = key_watch_->Down(Qt::Key_Return);
    ups_at_box_ = key_watch_->Ups(Qt::Key_Return);
}

bool TForm1::EnterHeldFromBox() const {
    return enter_down_at_box_ && key_watch_->Ups(Qt::Key_Return) == ups_at_box_;
}

void TForm1::SetPumpRunning(bool running) {
    if (running && !ending_) {
        pump_.start();
    } else {
        pump_.stop();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter means OK, the default button, wherever the focus is, and nothing while OK is
    // disabled; a held key's repeats are no new strokes, and the key that closed a box counts
    // again only once it has gone up. Esc means Cancel. Keys a focused button does not take
    // (Enter, Esc) arrive here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (key_watch_->IsStroke(*event) && !EnterHeldFromBox() && button_start_->isEnabled())
            button_start_->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (button_cancel_->isEnabled()) button_cancel_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            switch (static_cast<QFocusEvent*>(event)->reason()) {
                case Qt::TabFocusReason:
                case Qt::BacktabFocusReason:
                case Qt::MouseFocusReason:
                case Qt::ShortcutFocusReason:
                    user_focus_ = static_cast<QWidget*>(watched);
                    break;
                default:
                    break;
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Space presses Cancel or Exit only where the user put the focus.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && watched != button_start_ &&
                watched != user_focus_)
                return true;
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::UpdateButtons() {
    const bool idle = sequence_->IsIdle();
    const bool busy = sequence_->IsBusy();
    QPushButton* acting = idle ? button_start_ : busy ? button_cancel_ : nullptr;
    // The button that acts is enabled first and takes the focus when it changes, before the
    // other is disabled: a focused button that is disabled hands the focus on down the tab
    // order, which ends at Exit.
    if (acting != nullptr) acting->setEnabled(true);
    if (acting != acting_button_) {
        acting_button_ = acting;
        QWidget* focus = focusWidget();
        if (acting != nullptr) {
            acting->setFocus(Qt::OtherFocusReason);
            user_focus_ = nullptr;
        } else if (focus == button_start_ || focus == button_cancel_) {
            // No button acts: the keys go to the window itself.
            focus->clearFocus();
            user_focus_ = nullptr;
        }
    }
    button_start_->setEnabled(idle);
    button_cancel_->setEnabled(busy);
}

void TForm1::Timer1Timer() {
    if (in_step_ || ending_) return;
    in_step_ = true;
    RunSequenceStep();
    if (!ending_) {
        LimitMemo();
        progress_bar_->setValue(std::clamp(sequence_->GetProgress(), 0, 255));
        UpdateCaption();
        UpdatePortMarks();
        UpdateButtons();
        ShowMemo();
    }
    in_step_ = false;
}

void TForm1::RunSequenceStep() {
    // The port follows the setting until a run starts; during a run it stays.
    if (sequence_->GetState() <= sequence_->ReadyState())
        sequence_->SetPortNumber(LoaderEnviron().GetComPort());
    const int error = sequence_->Step();
    if (error != 0) {
        sequence_->ClearError();
        const std::string before = memo_.Text();
        const std::string text = ErrorText(error);
        if (ending_) return;
        memo_.SetText(before + "\r\n" + kFrameLine + "\r\n" + text + "\r\n" + kFrameLine + "\r\n\r\n");
        return;
    }
    const int state = sequence_->GetState();
    if (state == last_shown_state_) return;
    last_shown_state_ = state;
    ShowTip(state);
}

void TForm1::ShowTip(int state) {
    const clsStrCom line(Text("Seq_Mess_SequenceTips", state));
    const int count = line.FieldCount("@");
    for (int i = 1; i < count; ++i) {
        const std::string piece = line.Field("@", i);
        if (piece == "$") {
            memo_.Add("");
        } else if (piece == "%R") {
            char sum[16];
            std::snprintf(sum, sizeof sum, "Sum=$%04X", static_cast<unsigned>(sequence_->RomSum()));
            memo_.Add(sum);
        } else if (piece == "%C") {
            memo_.AppendToLast(std::to_string(sequence_->GetRunCount() + 1));
        } else {
            memo_.AppendToLast(piece);
        }
    }
}

std::string TForm1::ErrorText(int code) {
    std::string text = Text("Seq_Mess_Error_Top", 0);
    const clsStrCom line(Text("Seq_Mess_Error_Main", code));
    const int count = line.FieldCount("@");
    bool fatal = false;
    for (int i = 1; i < count; ++i) {
        const std::string piece = line.Field("@", i);
        if (piece == "$") {
            text += "\r\n";
        } else if (piece == "%F") {
            fatal = true;
        } else {
            text += piece;
        }
    }
    // Why the port could not be opened, when the system said.
    const std::string reason = sequence_->OpenFailure();
    if (code == kErrorComOpen && !reason.empty()) text += "\r\n\r\n" + reason;
    ShowLoaderErrorBox(this, Text("Sys_AppTitle", 0), text);
    NoteBoxClosed();
    if (fatal) {
        ending_ = true;
        pump_.stop();
        QuitLoader(0);
    }
    return text;
}

void TForm1::LimitMemo() {
    while (memo_.Count() > kMemoMaxLines) {
        for (int i = 0; i < kMemoDropLines; ++i) memo_.Delete(0);
    }
}

void TForm1::UpdateCaption() {
    const int position = progress_bar_->value();
    std::string caption = title_;
    if (position != 0) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%3d", position * 100 / 255);
        caption = std::string(percent) + "% - " + title_;
    }
    const QString text = Q(caption);
    // Rewritten only when it changes, so a step does not redraw the caption.
    if (windowTitle() != text) setWindowTitle(text);
}

void TForm1::ShowMemo() {
    if (memo_.Revision() == shown_revision_) return;
    shown_revision_ = memo_.Revision();
    memo_widget_->setPlainText(Q(memo_.DisplayText()));
    // The caret to the end, the newest line in view.
    QTextCursor cursor = memo_widget_->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo_widget_->setTextCursor(cursor);
    memo_widget_->ensureCursorVisible();
}
