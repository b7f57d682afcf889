// Helpers of the radio roads driven through the real window: an actor that answers a dialog
// from the event loop, the answers of the password and write-confirmation dialogs, and a
// document that the write's warning check passes.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "common/cmcGTex.h"
#include "image/callrefs.h"
#include "image/cmcCloneDrv.h"
#include "image/datCh.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "mainwin/indMain.h"
#include "mainwin/smalldialog.h"
#include "platform/popupform.h"
#include "platform/portresolver.h"
#include "tests/mainwin/mainrig.h"

// The program's window with its port `port` on `device` at the clone speed `speed_type`, an
// auto-save folder of its own, shown and ready for a road.
inline void OpenRoadWindow(MainRig& rig, int port, const std::string& device, int speed_type) {
    rig.Settings().ComPort = port;
    rig.Settings().ComSpeedHigh = speed_type;
    QDir(rig.dir.path()).mkpath("autosave");
    rig.Settings().AutoSaveFolder = rig.dir.path().toStdString() + "/autosave/";
    SetPortOverrides({{port, device}});
    rig.MakeForm();
    rig.Show();
    cmcCloneDrv::SetJobJustEnded(false);
}

// Runs `act` once when `ready` first holds, polling from the event loop every `poll_ms`.
class LoopActor {
public:
    LoopActor(std::function<bool()> ready, std::function<void()> act, int poll_ms = 5)
        : ready_(std::move(ready)), act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (done_ || !ready_()) return;
            done_ = true;
            timer_.stop();
            act_();
        });
        timer_.start(poll_ms);
    }
    bool Done() const { return done_; }

private:
    std::function<bool()> ready_;
    std::function<void()> act_;
    QTimer timer_;
    bool done_ = false;
};

// The answers of the password dialog (OK with `password`, or Cancel when empty).
inline std::unique_ptr<LoopActor> AnswerPassword(indMain& main, const std::string& password, int poll_ms = 5) {
    return std::make_unique<LoopActor>(
        [&main] { return main.DialogForm && main.DialogForm->isVisible() && main.DialogEdit; },
        [&main, password] {
            if (password.empty()) {
                main.DialogForm->CancelButton()->click();
            } else {
                main.DialogEdit->setText(QString::fromStdString(password));
                main.DialogForm->OkButton()->click();
            }
        },
        poll_ms);
}

// Answers the write confirmation: the own-ID box as given, then OK or Cancel.
inline std::unique_ptr<LoopActor> AnswerConfirmation(indMain& main, bool ok, bool own_ids,
                                                     std::function<void(QDialog&)> first = {}, int poll_ms = 5) {
    return std::make_unique<LoopActor>(
        [&main] { return main.ConfirmDialog && main.ConfirmDialog->isVisible(); },
        [&main, ok, own_ids, first] {
            QDialog& d = *main.ConfirmDialog;
            if (first) first(d);
            d.findChild<QCheckBox*>()->setChecked(own_ids);
            const QString caption = QString::fromStdString(LookupText("GI_AppInd_Opt_ClonePwd_Buttons", ok ? 0 : 1));
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == caption) {
                    b->click();
                    return;
                }
        },
        poll_ms);
}

// Channel 1 of bank 1 in use.
inline void UseChannelOne(indMain& main) {
    datCh rec(&main.Document);
    const ChKind kind = GetChannelKind();
    if (BankChannelCount(0) == 0) SetBankChannelCount(0, 1);
    rec.Decode(kind, 0);
    rec.RxFreq = 451000000;
    rec.TxFreq = 451000000;
    rec.Encode(kind, 0);
    main.TakeCompareCopy();
}

// What the warning check needs to find no error on the initial image with channel 1 in use:
// the analog signalling profiles on, and one individual call-list entry for the GPS send ID.
inline void MakeCheckClean(cmcEeprom& doc) {
    for (int i = 0; i < 32; ++i) {
        datCh profile(&doc);
        profile.Decode(kKindAnaProfSignaling, i);
        profile.ProfOn = 1;
        profile.StoreAndReload();
    }
    for (int i = 0; i < kCallListEntries; ++i)
        imgbits::SetBE16(doc, places::kCallListSlots + 2 * i, i < 1 ? i : kCallListEntries);
    imgbits::SetBE16(doc, places::kCallListCount, 1);
    datCh entry(&doc);
    entry.Decode(kKindCallList, 0);
    entry.NxdnIdType = 1;
    entry.NxdnConvOff = 0;
    entry.StoreAndReload();
    imgbits::SetBE16(doc, 116410, 0);  // the GPS send ID: entry 0
}
