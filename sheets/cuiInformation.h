// The information dialog: one sheet (the radio's clone information) in a small topmost dialog
// with a single button. While it is open the window that opened it, the memory-channel window
// and the adjustment window take no input; closing it gives them input back and the focus to
// the window that opened it.
//
// The opener makes the dialog with new and forgets it: the dialog frees itself when its form is
// destroyed. It is not modal in Qt's sense (no nested loop): it disables the windows itself.
// The form is no child of the opener (Qt disables a child window with its parent): it is only
// transient for it, and goes when the opener goes.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <string_view>

class cmcGTex;
class cuiSheet;
class QPushButton;
class QWidget;
class TCustomImageList;
class TForm;
class TPanel;

class cuiInformation {
public:
    // Builds and shows the dialog of `sheet_key` over `owner` (the window to disable).
    cuiInformation(QWidget* owner, const std::string& caption, cmcGTex& texts, std::string_view sheet_key,
                   TCustomImageList* images);
    cuiInformation(const cuiInformation&) = delete;
    cuiInformation& operator=(const cuiInformation&) = delete;

    TForm* Form() const { return form_; }
    cuiSheet* Sheet() const { return sheet_.get(); }
    TPanel* Panel() const { return panel_; }
    QPushButton* Button() const { return button_; }

private:
    // Runs from the form's destruction only.
    ~cuiInformation();

    QPointer<QWidget> owner_;
    TForm* form_ = nullptr;
    std::unique_ptr<cuiSheet> sheet_;
    TPanel* panel_ = nullptr;
    QPushButton* button_ = nullptr;
};
