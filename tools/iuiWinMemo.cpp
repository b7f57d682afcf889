/*
 * Shows one plain-text note at a time in an edit and keeps it in step with the focused cell. On a
 * cell change the shown note is stored under the previous label, then the new label's note is
 * loaded and the blank state applied. blank_ marks the displayed text as a placeholder, stale_
 * marks a skipped load, and generation_ ties the note to the memo file it came from; StoreMemoOf
 * consults all three. The edit reports focus changes and closing back to the pane.
 */
#include "tools/iuiWinMemo.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <algorithm>
#include <optional>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "platform/panel.h"
#include "tools/memostore.h"

namespace {

const QColor kMemoBackground(252, 250, 176);
const QColor kMemoText(Qt::black);
const QColor kBlankText(160, 160, 164);  // the grey of the blank message

void SetTextColour(QPlainTextEdit* edit, const QColor& colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, colour);
    edit->setPalette(palette);
}

}  // namespace

// ---- MemoEdit ----

MemoEdit::MemoEdit(iuiWinMemo* pane, QWidget* parent) : QPlainTextEdit(parent), pane_(pane) {}

// Selected text counts as free, since an insertion replaces it: with a cap of 2000, 1990
// characters and 5 of them selected, 15 fit. A text already over the cap gives 0, not a negative
// number.
int MemoEdit::Room() const {
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    return std::max(0, max_length_ - (static_cast<int>(toPlainText().size()) - selected));
}

bool MemoEdit::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) return;
    QString text = source->text();
    // Pairs go first; otherwise each would turn into two line breaks. Converting before the cut
    // also makes the length count what is really inserted.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    text = text.left(Room());
    // Returning here leaves the selection alone, while inserting an empty text would delete it.
    if (text.isEmpty()) return;
    textCursor().insertText(text);
    ensureCursorVisible();
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
    // The first key press lowers the cap from 2048 to 2000, for later pastes too, until a cell
    // change or a store event raises it again.
    max_length_ = iuiWinMemo::kTypingMaxLength;
    const QString text = event->text();
    // Backspace and Delete yield no printable text, so they pass even when the note is full and it
    // can still be shortened.
    const bool typed = !text.isEmpty() && (text.at(0).isPrint() || event->key() == Qt::Key_Return ||
                                           event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab);
    if (typed && !isReadOnly() && !(event->modifiers() & Qt::ControlModifier) && Room() < text.size()) {
        event->accept();  // full: the character is dropped
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (pane_) pane_->OnEnter();
}

void MemoEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A context menu of the edit itself is no leaving.
    if (event->reason() != Qt::PopupFocusReason && pane_) pane_->OnExit();
}

void MemoEdit::closeEvent(QCloseEvent* event) {
    event->accept();
    if (pane_) pane_->OnEditClosed();
}

// ---- iuiWinMemo ----

iuiWinMemo::iuiWinMemo(cmcGTex& texts) {
    indEnviron* env = Environ();
    QWidget* area = env ? env->View.MemoArea.data() : nullptr;
    edit_ = new MemoEdit(this, area);
    edit_->setWindowTitle(QString::fromStdString(LookupText(texts, "GI_Sys_AppTitle", 0)));
    edit_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, kMemoBackground);
    palette.setColor(QPalette::Text, kMemoText);
    edit_->setPalette(palette);
    QFont font = edit_->font();
    font.setPixelSize(15);
    edit_->setFont(font);
    edit_->SetMaxLength(kMaxLength);
    // Without a memo area the edit has no parent and is not shown.
    if (area) {
        SetControlAlign(edit_, TAlign::Client);
        edit_->show();
    }
    blank_text_ = LookupText("GI_Sys_MemoDisp_BalnkMsg", 0);
    if (env) env->View.MemoPane = edit_.data();
    blank_ = 0;
    EnsureMemoFile();
    generation_ = MemoFileGeneration();
    TheEvMan().AddListener(EvMethod<iuiWinMemo, &iuiWinMemo::OnEvent>, this);
}

iuiWinMemo::~iuiWinMemo() {
    // Unregistered first, so no event reaches a half-destroyed pane.
    TheEvMan().RemoveListener(EvMethod<iuiWinMemo, &iuiWinMemo::OnEvent>, this);
    // The memo area, as the edit's parent, may have deleted it already; the QPointer is then null.
    if (edit_) {
        edit_->resize(0, edit_->height());
        delete edit_.data();
    }
    if (indEnviron* env = Environ()) {
        env->View.MemoPaneCreated = 0;
        env->View.MemoPane = nullptr;
    }
}

void iuiWinMemo::OnEvent(const cmcEvRec& event) {
    indEnviron* env = Environ();
    switch (event.code) {
        case ev::CloseMemoPane:
            Close();
            return;
        case ev::ShowCellMemo:
            OnMemoCellChanged();
            return;
        case ev::StoreMemo:
            StoreShownMemo();
            return;
        case ev::LoadMemo: {
            if (!env) return;
            const std::string label = env->View.MemoSectionCopy;
            // A note whose storing was refused counts as existing, even if the file has none under
            // this label.
            if (UnstoredMemo(label) || MemoExists(label)) {
                LoadMemoOf(label);
            } else {
                blank_ = 1;
                // Brought up to date so that the generation check in StoreMemoOf lets a note typed
                // from here on through.
                generation_ = MemoFileGeneration();
            }
            ShowBlankState();
            return;
        }
        case ev::HideMemoPane:
            if (env && env->View.MemoArea) env->View.MemoArea->hide();
            if (env && env->View.MemoSplitter) env->View.MemoSplitter->hide();
            return;
        case ev::ShowMemoPane:
            return;  // the pane's form is never shown on its own
        default:
            return;
    }
}

void iuiWinMemo::OnMemoCellChanged() {
    indEnviron* env = Environ();
    if (!env || closing_) return;
    if (edit_) edit_->SetMaxLength(kMaxLength);
    EnsureMemoFile();
    // Storing has to come before loading, which overwrites the edit's text. An empty previous
    // label means there is nothing to store.
    if (!env->View.PrevMemoSection.empty()) StoreMemoOf(env->View.PrevMemoSection);
    if (env->View.MemoCellId != kNoCell) LoadMemoOf(env->View.MemoSection);
    ShowBlankState();
}

void iuiWinMemo::StoreShownMemo() {
    indEnviron* env = Environ();
    if (!env || closing_) return;
    if (edit_) edit_->SetMaxLength(kMaxLength);
    if (!env->View.PrevMemoSection.empty()) StoreMemoOf(env->View.PrevMemoSection);
}

void iuiWinMemo::StoreMemoOf(const std::string& label) {
    // A stale pane holds no note of this label: storing would put another cell's note here.
    // Nor is a note shown before the memo file was replaced (another document's notes) stored
    // into the notes that took their place.
    if (!edit_ || stale_ || generation_ != MemoFileGeneration()) return;
    const QString text = edit_->toPlainText();
    // While blank_ is set the edit holds the blank message, so an empty note is stored instead of
    // that text.
    const QString note = !text.isEmpty() && blank_ == 0 ? text : QString();
    // A note the store refuses stays with it and shows again when its cell is visited. Shown
    // again and passed through with nothing typed, it is tried once more: its refusal was said.
    const std::optional<QString> kept = UnstoredMemo(label);
    StoreMemo(label, note, kept && *kept == note ? MemoRefusal::kQuiet : MemoRefusal::kSay);
}

void iuiWinMemo::LoadMemoOf(const std::string& label) {
    if (!edit_) return;
    indEnviron* env = Environ();
    // The edit's text is not touched here; both callers run ShowBlankState next, which puts the
    // blank message in.
    if (env && env->ModalWindowCount() != 0) {
        stale_ = true;
        blank_ = 1;
        return;
    }
    stale_ = false;
    generation_ = MemoFileGeneration();
    // A note that could not be stored is shown in place of what the file holds.
    const std::optional<QString> unstored = UnstoredMemo(label);
    const QString note = unstored ? *unstored : LoadMemo(label);
    edit_->setPlainText(note);
    blank_ = note.isEmpty() ? 1 : 0;
}

void iuiWinMemo::ShowBlankState() {
    if (!edit_) return;
    if (blank_ == 1) {
        edit_->setReadOnly(true);
        SetTextColour(edit_, kBlankText);
        // From here on the edit's text is no note, so code that reads it must check blank_ first.
        edit_->setPlainText(QString::fromStdString(blank_text_));
    } else {
        edit_->setReadOnly(false);
        SetTextColour(edit_, kMemoText);
    }
}

void iuiWinMemo::OnEnter() {
    // A stale pane stays read-only, because anything typed into it would not be stored.
    if (!edit_ || stale_) return;
    // The message is removed before the edit becomes writable, so typing starts from an empty
    // note.
    if (blank_ == 1) edit_->clear();
    edit_->setReadOnly(false);
    SetTextColour(edit_, kMemoText);
    blank_ = 0;
}

void iuiWinMemo::OnExit() {
    if (!edit_ || stale_) return;
    // Covers both a note the user has emptied and a blank pane left with nothing typed.
    if (edit_->toPlainText().isEmpty()) blank_ = 1;
    ShowBlankState();
}

void iuiWinMemo::OnEditClosed() {
    // Closing can be asked for more than once; only the first call does the steps.
    if (closing_) return;
    closing_ = true;
    if (indEnviron* env = Environ()) {
        // While windows are closing, MemoPaneOn keeps its value; only closing the pane by itself
        // clears it.
        if (env->View.WindowsClosing == 0) env->MemoPaneOn = 0;
        env->View.MemoPane = nullptr;
    }
    if (edit_) edit_->hide();
    // Deferred because this can run inside the edit's own closeEvent, and the destructor deletes
    // that edit.
    deleteLater();
}

void iuiWinMemo::Close() {
    if (edit_) {
        edit_->close();  // runs OnEditClosed
    } else {
        OnEditClosed();
    }
}
