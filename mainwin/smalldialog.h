// The small modal dialogs of the main window (port selection, passwords), built in code from
// the text metrics of their font: a fixed-size form owned by the main form with a notice
// label, edit fields and an OK and a Cancel button whose handlers decide when it closes.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SmallDialog : public QDialog {
public:
    // A form without minimise and maximise buttons, owned by `owner`; caption `caption`.
    SmallDialog(QWidget* owner, const std::string& caption);

    // The margin used throughout: the text height of "W".
    int Margin() const { return TextHeight(QStringLiteral("W")); }
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

    // An auto-sized plain-text label (no accelerator characters) at (left, top).
    QLabel* AddLabel(const std::string& text, int left, int top);
    // An edit field with the input method off, as wide as `width_sample` and as high as
    // `height_sample` (never lower than Qt needs to show its text).
    QLineEdit* AddEdit(int max_length, const QString& width_sample, const QString& height_sample);
    // The height of `height_sample`, never lower than the widget needs.
    int FieldHeight(const QWidget* field, const QString& height_sample) const;
    // OK (line 0 of `buttons_key`) and Cancel (line 1), each as wide as line 0 of `size_key`
    // and twice as high as the text height of the OK caption. OK is the default button; Cancel,
    // Escape and the close box run `on_cancel`.
    void AddButtons(const std::string& buttons_key, const std::string& size_key, std::function<void()> on_ok,
                    std::function<void()> on_cancel);
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // Closes the form (the handlers call it).
    void Close() { QDialog::done(0); }
    // Shows an error box owned by the form: all lines of `key`, caption "GI_Sys_AppTitle",
    // topmost, error icon.
    void ShowError(const std::string& key);
    // Centres the form over `main_form` and shows it modally.
    void Run(QWidget* main_form);

    void reject() override;

private:
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::function<void()> on_cancel_;
};
