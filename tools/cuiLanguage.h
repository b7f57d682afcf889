// The language dialog: the language list as a small sheet ("GI_Sheet_LanguageSel"); choosing a
// row sets the "Language" setting at once (the cell engine's language cells). OK switches the
// running program when the value changed, Cancel puts the old value back, the close box keeps
// the value without switching (the program starts in it next time). While it is shown the main
// form, the memory-channel window and the adjustment window are disabled; the dialog is not
// modal and stays above them. It frees itself when its form closes.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <memory>
#include <string>

class QWidget;
class TCustomImageList;
class TPanel;
class cmcGTex;
class cuiSheet;
class InactiveMainScope;
class ToolHost;

class cuiLanguage {
public:
    cuiLanguage(QWidget* owner, const std::string& caption, cmcGTex& texts, const std::string& sheet_key,
                TCustomImageList* images);
    // Runs when the form is destroyed: the windows are enabled again, the modal count drops,
    // event 112 is sent, the main form gets the focus, the sheet is freed.
    ~cuiLanguage();
    cuiLanguage(const cuiLanguage&) = delete;
    cuiLanguage& operator=(const cuiLanguage&) = delete;

    void OnOk();
    void OnCancel();

    QWidget* Form() const { return form_; }
    cuiSheet* Sheet() const { return sheet_.get(); }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    int LanguageAtOpen() const { return language_at_open_; }

private:
    QPointer<QWidget> owner_;
    QPointer<QWidget> form_;
    QPointer<TPanel> panel_;
    QPointer<QPushButton> ok_, cancel_;
    std::unique_ptr<cuiSheet> sheet_;
    std::unique_ptr<InactiveMainScope> inactive_;
    int language_at_open_ = 0;
    bool releasing_ = false;
};

// Opens the language dialog (it frees itself).
cuiLanguage* OpenLanguageDialog(QWidget* owner, const std::string& caption, cmcGTex& texts,
                                const std::string& sheet_key, TCustomImageList* images);

// The language switch, in this order: the language tables of the "Language" setting, a new
// option cache, the main menu, the settings tree, the caption, the reopen flag, the current
// sheet closed (the controller reopens it), and event 101 while the memory-channel window is
// open. The tool bar keeps its texts.
void ReloadProgramLanguage(ToolHost& host);
