// The model-option dialog: which radio systems and signalling functions the edited model
// carries, as the option word of the settings ("ModelOptionFlag"). Two runs of boxes form
// parent-and-children groups (NXDN digital over its three modes, analog signalling over
// 2-tone/5-tone, TOLQ and MDC); the 2-tone or 5-tone choice is enabled only while its box is
// checked. OK stores the word, hands the eleven option flags to the main controller and
// rebuilds the settings tree.
//
// main() makes the one dialog after the main form and then calls ShowAtFirstStart, which shows
// it once while "ModelOptionInit" is 0; later the menu command shows it again.
#pragma once

#include <QDialog>

#include "image/document.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* owner = nullptr);

    // Shows the dialog modally when "ModelOptionInit" is 0, after setting it to 1 (a cancelled
    // first show counts too).
    void ShowAtFirstStart();

    // Option word -> option flags -> boxes, and boxes -> option flags -> option word.
    void LoadOptionBoxes();
    void StoreOptionBoxes();

    // The option word of the boxes as they stand.
    uint32_t WordOfBoxes() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;   // NXDN digital (parent)
    QCheckBox* CheckBox2 = nullptr;   // NXDN conventional
    QCheckBox* CheckBox3 = nullptr;   // NXDN single-site trunking
    QCheckBox* CheckBox4 = nullptr;   // NXDN multi-site trunking (hidden)
    QCheckBox* CheckBox5 = nullptr;   // LTR (hidden)
    QCheckBox* CheckBox6 = nullptr;   // analog signalling (parent)
    QCheckBox* CheckBox9 = nullptr;   // TOLQ
    QCheckBox* CheckBox10 = nullptr;  // MDC
    QCheckBox* CheckBox11 = nullptr;  // 2-tone or 5-tone
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // 2-tone
    QRadioButton* RadioButton2 = nullptr;  // 5-tone
    QPushButton* Button1 = nullptr;        // OK
    QPushButton* Button2 = nullptr;        // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click();
    void Button2Click();
    // The group rules; none runs while another sets boxes.
    void CheckBox1Click();
    void DigitalChildClick();  // CheckBox2, CheckBox3, CheckBox4
    void CheckBox6Click();
    void AnalogChildClick();   // CheckBox9, CheckBox10
    void CheckBox11Click();
    void EnableToneChoice();
    void LayOut();

    bool rules_running_ = false;
};
