// The maker mode, the cautions that guard risky permissions and the clone write, the profile
// test behind the profile caution, and the model's status-bar layout and drawing.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <bitset>

#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "mainwin/indMain.h"
#include "platform/statusbar.h"

namespace {

// A warning box with OK and Cancel over all lines of `key`, captioned with the program's title.
int AskCaution(std::string_view key, bool topmost) {
    uint32_t flags = mb::kOkCancel | mb::kIconWarning;
    if (topmost) flags |= mb::kTopmost;
    return ShowAppMessage(LookupTextBlock(key), LookupText("GI_Sys_AppTitle", 0), flags);
}

// Feeds the characters of key presses in the main window to the controller. A key press travels
// from the focus widget up to its parents, so only its first receiver counts.
class MakerKeyFilter : public QObject {
public:
    // The filter belongs to qApp and is deleted with it. It keeps just a reference to the
    // controller, so the controller has to exist for as long as key presses can arrive.
    explicit MakerKeyFilter(indMain& main) : QObject(qApp), main_(main) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Without a focus widget the active window counts as the first receiver. With neither,
        // `first` is null and matches no widget, so the key is ignored.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        // The window test keeps out keys typed in dialogs and other top-level windows.
        if (widget != first || !main_.MainForm || widget->window() != main_.MainForm.data()) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Each printable character goes to OnKey by itself. Enter and Backspace are not printable,
        // so Backspace does not take back a typed character.
        for (const QChar c : text)
            if (c.isPrint()) main_.OnKey(c.unicode());
        // Returning false lets the key go on to the widget, so typing works as usual while the
        // filter listens.
        return false;
    }

private:
    indMain& main_;
};

}  // namespace

int indMain::AskMakerCaution() { return AskCaution("GI_Mess_Maker_Caution", true); }
bool indMain::AskRoamEditCaution() { return AskCaution("GI_Mess_RoamEdit_Caution", false) == kIdOk; }
bool indMain::AskSecurityEditCaution() { return AskCaution("GI_Mess_SecurityEdit_Caution", false) == kIdOk; }
int indMain::AskFactoryAdjCaution() { return AskCaution("GI_Mess_FactADJMode_Caution", true); }
int indMain::AskModelTypeError() { return AskCaution("GI_Mess_ModelType_Error", true); }
int indMain::AskProfileErase(bool save) {
    return AskCaution(save ? "GI_Mess_ProfileEraseConfirm_Save" : "GI_Mess_ProfileEraseConfirm_Write", true);
}

void indMain::EnterMakerMode() {
    if (MakerModeOn != 0) return;
    if (AskMakerCaution() != kIdOk) {
        // After a refusal the whole word has to be typed again; the characters left from the first
        // attempt cannot bring the caution back.
        MakerKeysTyped.clear();
        return;
    }
    MakerModeOn = 1;
    RebuildTree();
    MakerPanelText = LookupText("GI_StatusPanel_Maker", 0);
    if (StatusBar && !StatusBar->Panels().empty()) {
        // The maker panel goes in just before the last panel: with four panels the position is 3.
        // The panel reference is taken after the insertion, since inserting can move the stored
        // panels.
        const int position = static_cast<int>(StatusBar->Panels().size()) - 1;
        InsertStatusPanel(*StatusBar, position);
        TStatusPanel& panel = StatusBar->Panels()[static_cast<size_t>(position)];
        panel.owner_draw = true;
        panel.bevel = true;
        panel.text.clear();
        // The two extra letters are measured only to leave a margin around the centred text.
        panel.width = StatusBar->fontMetrics().horizontalAdvance(QString::fromStdString(MakerPanelText + "XX"));
        // DrawStatusPanel recognises the maker panel by this index, so it has to stay the panel's
        // real position.
        MakerPanel = position;
    }
    LayoutStatusBar();
}

void indMain::EnterFactoryAdjust() {
    if (FactoryAdjustOn == 0 && AskFactoryAdjCaution() == kIdOk) FactoryAdjustOn = 1;
}

void indMain::OnKey(int ch) {
    // The base class gets the character first, whether or not maker mode is on.
    cuiMain::OnKey(ch);
    if (MakerModeOn != 0) return;
    const indEnviron* env = Environ();
    if (env == nullptr || env->MakerWord.IsEmpty()) return;
    // Typing is gathered in lower case, so Shift and Caps Lock make no difference. The text is
    // UTF-8, so the limit of 32 below counts bytes, not characters.
    MakerKeysTyped += QString(QChar(ch).toLower()).toStdString();
    // The word is compared with what was typed last; the last 32 bytes hold any stored word.
    if (MakerKeysTyped.size() > 32) MakerKeysTyped.erase(0, MakerKeysTyped.size() - 32);
    // The end of the typed text is tested after each character, so the mode is offered as soon as
    // the last letter is typed, without Enter.
    if (env->MakerWord.MatchesEndOf(MakerKeysTyped)) EnterMakerMode();
}

void indMain::SetRoamEdit(bool on) {
    // The question is asked only when going from off to on. A refusal becomes "off" and is still
    // passed to the base class.
    if (RoamEdit == 0 && on && !AskRoamEditCaution()) on = false;
    cuiMain::SetRoamEdit(on);
}

void indMain::SetSecurityEdit(int on) {
    // A refusal sets `on` back to 0, which equals the current state, so the next line returns
    // without posting an event. States are compared as true or false: 5 against a stored 1 is no
    // change.
    if (SecurityEditOn == 0 && on != 0 && !AskSecurityEditCaution()) on = 0;
    if ((on != 0) == (SecurityEditOn != 0)) return;
    SecurityEditOn = on != 0 ? 1 : 0;
    TheEvMan().Post(ev::RebuildTree);
}

void indMain::DrawStatusPanel(QPainter& painter, int panel, const QRect& rect) {
    // While no maker panel exists MakerPanel may be negative; the second test then sends even an
    // equal panel number to the base class.
    if (panel != MakerPanel || MakerPanel < 0) {
        cuiMain::DrawStatusPanel(painter, panel, rect);
        return;
    }
    painter.save();
    painter.fillRect(rect, QColor(0x80, 0, 0));
    painter.setPen(Qt::white);
    painter.setClipRect(rect);
    painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(MakerPanelText));
    painter.restore();
}

int indMain::GetRadioType() const {
    // Only the two low bits count: 3 gives 0, 2 gives 1, and both 1 and 0 give 2. A byte of 0x07
    // has low bits 3 and so gives 0.
    const int bits = ModelInfoReply[50] & 3;
    return bits == 3 ? 0 : bits == 2 ? 1 : 2;
}

// Works in two passes: first the profile numbers used by channels are marked, then each profile
// list is searched for one that is switched on but unmarked. The first such profile ends the
// search.
bool indMain::HasUnusedProfiles() {
    // One set per profile kind; numbers outside a set's range came from the image and mark
    // nothing.
    std::bitset<128> conv, sst, mst;
    std::bitset<32> analog;
    auto mark = [](auto& set, int n) {
        if (n >= 0 && n < static_cast<int>(set.size())) set.set(static_cast<size_t>(n));
    };
    datCh ch(&Document);
    const ChKind kind = GetChannelKind();
    const int total = TotalBankChannels();
    for (int i = 0; i < total; ++i) {
        ch.Decode(kind, i);
        if (!ch.InUse) continue;
        const int bank = BankOfChannelNumber(i + 1);
        if (IsVEXABank(bank)) {
            mark(sst, ch.DigiProfSst);
        } else if (IsBankTypeF(bank)) {
            mark(mst, ch.DigiProfMst);
        } else {
            // These are two separate tests because a channel can use both signals and then marks a
            // profile of each kind.
            if (ch.UsesDigSignal()) mark(conv, ch.DigiProfConv);
            if (ch.UsesAnalogSignal()) mark(analog, ch.AnaProf);
        }
    }
    auto unused = [&](ChKind profile_kind, auto& set) {
        datCh profile(&Document);
        // The count is cut to the size of the set because bitset::test throws beyond it. A count
        // of 200 against 128 bits checks profiles 0 to 127.
        const int count = std::min(GetProfileCount(profile_kind), static_cast<int>(set.size()));
        for (int n = 0; n < count; ++n) {
            profile.Decode(profile_kind, n);
            if (profile.ProfOn && !set.test(static_cast<size_t>(n))) return true;
        }
        return false;
    };
    return unused(kKindDigiProfConv, conv) || unused(kKindDigiProfSst, sst) || unused(kKindDigiProfMst, mst) ||
           unused(kKindAnaProfSignaling, analog);
}

void indMain::WatchMakerKeys() {
    // A second filter would pass every key to OnKey twice, so repeated calls install nothing.
    if (key_filter_ == nullptr) {
        key_filter_ = new MakerKeyFilter(*this);
        qApp->installEventFilter(key_filter_);
    }
}
