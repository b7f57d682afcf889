// The one window of a flash-loader program: built from the loader text table (size, place,
// title, fonts, captions, banner, menu), owner of the write sequence, and the place where a
// run is seen: progress bar, caption, message log, error boxes, the port check marks and the
// Start and Cancel buttons.
//
// A 1 ms precise timer in the GUI thread runs one step at a time (Timer1Timer). A guard drops
// ticks that arrive while a step is still on the stack, so steps never overlap: an error box
// shown from a step holds the sequence until it is closed, and the steps go on while the
// COM-port dialog's modal loop runs.
//
// Keys: Enter means OK while OK is enabled and nothing otherwise, but neither a held Enter nor
// the Enter that closed a box starts a run: a press counts only as a new stroke of the key
// (the repeats that reach the window need not carry the auto-repeat flag), and after a box
// only once the key has gone up (the X server says where there is one). A box or dialog that
// opens while a key is held takes none of that key's repeats or its release: it closes only on
// a new press (Enter, Esc) or a click. Esc means Cancel. The focus follows the button that
// acts: OK while the sequence is idle, Cancel during a run. Space presses OK, and Cancel or
// Exit only where the user put the focus (Tab or a click), so no stray key press ends or
// cancels a write. Space clicks a button (the window's or a box's) only by a new press and
// its real release: a held Space's repeats click nothing, nor does a Space held since before
// the window showed.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "flashloader/loadermemo.h"
#include "flashloader/loadersequence.h"

class QAction;
class QFrame;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class LoaderPortDialog;
class KeyWatch;

// What tells the two variants' windows apart.
struct LoaderWindowConfig {
    // Builds the variant's write sequence (with its port and firmware).
    std::function<std::unique_ptr<LoaderSequence>()> make_sequence;
    // Caption of the COM-port dialog's out-of-range box.
    std::string port_box_caption;
};

class TForm1 : public QWidget {
public:
    static constexpr int kMenuItems = 100;
    static constexpr int kMemoMaxLines = 120;
    static constexpr int kMemoDropLines = 10;
    // Menu lines that are commands.
    static constexpr int kItemFirstPort = 4;
    static constexpr int kItemLastPort = 7;
    static constexpr int kItemMore = 8;

    // Needs the loader's globals (settings object and text table) in place.
    explicit TForm1(LoaderWindowConfig config, QWidget* owner = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Commands.
    void Button1Click(int item);
    void Button_StartClick();
    void Button_CancelClick();
    void Button_ExitClick();
    // One step of the sequence and its outcome on the screen.
    void Timer1Timer();
    void ShowComPortDialog();
    void UpdatePortMarks();

    // The step timer; tests stop it and step by hand.
    void SetPumpRunning(bool running);
    bool IsPumpRunning() const { return pump_.isActive(); }

    // For tests and the screenshots.
    LoaderSequence& Sequence() { return *sequence_; }
    const LoaderMemo& Memo() const { return memo_; }
    QPlainTextEdit* MemoWidget() const { return memo_widget_; }
    QProgressBar* ProgressBar() const { return progress_bar_; }
    QPushButton* StartButton() const { return button_start_; }
    QPushButton* CancelButton() const { return button_cancel_; }
    QPushButton* ExitButton() const { return button_exit_; }
    QFrame* OuterPanel() const { return panel1_; }
    QFrame* MainPanel() const { return panel_main_; }
    QMenuBar* MenuBar() const { return menu_bar_; }
    QAction* MenuItem(int index) const;
    // The open COM-port dialog and its edit; null when none is open.
    LoaderPortDialog* ComDialog() const { return com_dialog_; }
    QLineEdit* ComDialogEdit() const { return com_dialog_edit_; }
    const std::string& Title() const { return title_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void ShowPortDevices();
    void LayoutControls(int client_width, int client_height);
    void SetControlFont(QWidget* widget, const QFont& font);
    void RunSequenceStep();
    std::string ErrorText(int code);
    void ShowTip(int state);
    void LimitMemo();
    void UpdateCaption();
    void ShowMemo();
    void UpdateButtons();
    // After a box or dialog of the window closed: Enter is ignored until the key that closed
    // it, if it is still down, has gone up.
    void NoteBoxClosed();
    bool EnterHeldFromBox() const;

    LoaderWindowConfig config_;
    QMenuBar* menu_bar_ = nullptr;
    std::array<QAction*, kMenuItems> items_{};
    std::array<QString, kMenuItems> captions_;  // as built from the text table
    std::unique_ptr<LoaderSequence> sequence_;
    int last_shown_state_ = 0;
    std::string title_;
    QTimer pump_;
    bool in_step_ = false;
    bool ending_ = false;

    QWidget* client_ = nullptr;
    QFrame* panel1_ = nullptr;
    QFrame* panel_main_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QPushButton* button_start_ = nullptr;
    QPushButton* button_cancel_ = nullptr;
    QPushButton* button_exit_ = nullptr;
    QPlainTextEdit* memo_widget_ = nullptr;
    LoaderMemo memo_;
    // The button the focus was last given to (OK or Cancel), and the button the user put the
    // focus on by Tab or a click since then (null: the focus is where the window put it).
    QPushButton* acting_button_ = nullptr;
    QWidget* user_focus_ = nullptr;
    uint64_t shown_revision_ = ~uint64_t{0};

    LoaderPortDialog* com_dialog_ = nullptr;
    QLineEdit* com_dialog_edit_ = nullptr;

    // The keys across all windows of the program: down or not, strokes and repeats; boxes
    // and dialogs that open while a key is held wait for its next stroke.
    std::unique_ptr<KeyWatch> key_watch_;
    // Enter was down when the last box closed, and how often it had gone up by then.
    bool enter_down_at_box_ = false;
    uint64_t ups_at_box_ = 0;
};

// Width of the Start, Cancel and Exit buttons for a progress bar of `bar_width` pixels: a
// shade under 5/16 of it, so a width that 16 divides gives one pixel less.
constexpr int LoaderButtonWidth(int bar_width) {
    return (5 * bar_width - 1) / 16;
}
