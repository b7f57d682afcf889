// The memo pane: the note of the focused cell in the main window's memo area (View.MemoArea),
// kept in the memo file (tools/memostore.h). The sheets' focus hook and the controller set the
// memo fields of the view state and send the events; the pane stores the shown note under the
// label it was loaded for and loads the next one.
//
// iuiWinMemo is a QObject that carries the pane's life: closing the pane (event 124, or closing
// its edit, which is View.MemoPane) releases it with deleteLater. Its edit shows a note or the
// blank state (read-only, grey, "GI_Sys_MemoDisp_BalnkMsg").
#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <cstdint>
#include <string>

class cmcGTex;
struct cmcEvRec;
class iuiWinMemo;

// The memo edit: plain text with a length cap that holds for typing and for every road of
// pasting (keys, menu, drop, middle click: all come through insertFromMimeData).
class MemoEdit : public QPlainTextEdit {
public:
    MemoEdit(iuiWinMemo* pane, QWidget* parent);

    void SetMaxLength(int n) { max_length_ = n; }
    int MaxLength() const { return max_length_; }

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // How many more characters fit in place of the selection (never below 0).
    int Room() const;

    iuiWinMemo* pane_;
    int max_length_ = 2048;
};

class iuiWinMemo : public QObject {
public:
    static constexpr int kMaxLength = 2048;
    static constexpr int kTypingMaxLength = 2000;
    static constexpr int kNoCell = 2930;

    explicit iuiWinMemo(cmcGTex& texts);
    ~iuiWinMemo() override;
    iuiWinMemo(const iuiWinMemo&) = delete;
    iuiWinMemo& operator=(const iuiWinMemo&) = delete;

    void OnEvent(const cmcEvRec& event);

    // Event 125: stores the shown note, loads the focused cell's.
    void OnMemoCellChanged();
    // Event 126: stores the shown note.
    void StoreShownMemo();
    // Closes the pane (event 124): the close steps, then the object is released.
    void Close();

    MemoEdit* Edit() const { return edit_; }
    bool Blank() const { return blank_ != 0; }
    // A load was skipped while a modal window was open: the pane shows blank and stores nothing
    // until the next load runs.
    bool Stale() const { return stale_; }

    // The edit's handlers.
    void OnEnter();
    void OnExit();
    void OnEditClosed();

private:
    void StoreMemoOf(const std::string& label);
    void LoadMemoOf(const std::string& label);
    void ShowBlankState();

    QPointer<MemoEdit> edit_;
    uint8_t blank_ = 0;
    bool stale_ = false;
    uint64_t generation_ = 0;  // MemoFileGeneration when the shown note was loaded
    bool closing_ = false;
    std::string blank_text_;
};
