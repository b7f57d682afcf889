/*
 * Parses description lines into cells, makes buttons for them and copies the cells' state onto
 * those buttons. Build creates both lists, Refresh lets the engine update a cell and then reads
 * its flags and picture back, and a hub event starts that same pass. The button records hold plain
 * pointers to cells owned by cells_, so Build replaces both lists together and cell pointers taken
 * before it no longer hold.
 */
#include "sheets/cuiToolBar.h"

#include <QIcon>
#include <QPixmap>

#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "platform/panel.h"

cuiToolBar::cuiToolBar(QWidget* owner, cmcGTex& texts, std::string_view key, TCustomImageList* images)
    : owner_(owner), texts_(&texts), key_(key), images_(images) {
    bar_ = new TToolBarRows(owner);
    hub_ = &TheEvMan();
    hub_->AddListener(&cuiToolBar::OnEventThunk, this);
}

cuiToolBar::~cuiToolBar() {
    if (hub_) hub_->RemoveListener(&cuiToolBar::OnEventThunk, this);
    // The buttons point at the cells freed here.
    if (bar_) bar_->Clear();
}

QIcon cuiToolBar::PictureIcon(int index) const {
    if (!images_ || index < 0) return {};
    const QImage picture = images_->Picture(index);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

void cuiToolBar::Build(ClickFn click) {
    click_ = std::move(click);
    ++build_count_;
    line_count_ = CountBodyLines(*texts_, key_);
    basic_cell_ = LoadItemsBasicCell(*texts_, key_);
    // The controls go before the cells they refer to are freed by the clear below.
    if (bar_) bar_->Clear();
    buttons_.clear();
    cells_.clear();
    for (int n = 0; n < line_count_; ++n) {
        // Each cell has its own allocation, so the pointers kept in buttons_ stay good while the
        // vector grows.
        cells_.push_back(std::make_unique<cmcCellObj>());
        cmcCellObj& cell = *cells_.back();
        ParseCellDefinition(cell, LookupText(*texts_, key_ + "_Body", n), nullptr, basic_cell_.get());
        // Without the control the lines are still parsed, but no button records are made.
        if (!bar_) continue;
        const std::string& caption = cell.GetCaption();
        if (caption == "-") {
            bar_->AddGap(kGapWidth);
        } else if (caption == "/") {
            bar_->EndRow();
        } else {
            auto* button = new QToolButton;
            button->setAutoRaise(false);
            button->setToolTip(QString::fromStdString(caption));
            button->setIcon(PictureIcon(cell.ImageIndex));
            bar_->AddControl(button);
            // guard_ is the connection's context object: when it is destroyed with the tool bar,
            // the connection ends and the captured this is no longer used.
            QObject::connect(button, &QToolButton::clicked, guard_.get(), [this, button] {
                if (click_)
                    click_(button);
                else
                    OnButtonClick(button);
            });
            buttons_.push_back({button, &cell, cell.ImageIndex});
        }
    }
}

std::vector<QToolButton*> cuiToolBar::Buttons() const {
    std::vector<QToolButton*> out;
    for (const Button& b : buttons_)
        if (b.button) out.push_back(b.button);
    return out;
}

const cmcCellObj* cuiToolBar::CellOf(const QToolButton* button) const {
    for (const Button& b : buttons_)
        if (b.button == button) return b.cell;
    return nullptr;
}

void cuiToolBar::Refresh() {
    cmcCellCapsule capsule;
    const int build = build_count_;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        cmcCellObj* cell = buttons_[i].cell;
        if (!buttons_[i].button || !cell) continue;
        capsule.Reset();
        capsule.Owner = owner_;
        capsule.Cell = cell;
        // The engine runs from a copy, so a call to SetCellEngine from inside it cannot replace
        // the function being executed.
        CellItemEngine engine = engine_;
        engine(capsule, 0);
        // The engine may have rebuilt the tool bar.
        if (build != build_count_) return;
        if (!buttons_[i].button) continue;
        Button& b = buttons_[i];
        const bool pressed = cell->Flag(kFlag0);
        // Qt ignores setChecked(true) on a button that is not checkable, so this comes first. A
        // released button becomes a plain one again, which a click does not toggle.
        b.button->setCheckable(pressed);
        b.button->setChecked(pressed);
        b.button->setEnabled(!cell->Flag(kFlag2));
        if (b.picture != cell->ImageIndex) {
            b.picture = cell->ImageIndex;
            b.button->setIcon(PictureIcon(b.picture));
        }
    }
}

void cuiToolBar::OnButtonClick(QToolButton* button) {
    const cmcCellObj* cell = CellOf(button);
    if (cell) RunItemCommand(engine_, owner_, cell);
}

void cuiToolBar::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<cuiToolBar*>(self)->OnEvent(event);
}

void cuiToolBar::OnEvent(const cmcEvRec& event) {
    if (event.code == ev::RefreshToolBar) Refresh();
}
