// The tool bar of cells: one button per line of a description in the text table (see
// sheets/cellitems.h; the lines have no depth). A caption "-" is an 8-pixel gap, "/" ends a
// row of buttons; every other line is a button whose picture is the cell's picture and whose
// tool tip is its caption. On event 20 every button asks the engine for its state (Flag0
// pressed, shown as a check button that is down; Flag2 disabled); a click hands the button's
// cell to the click handler, by default the engine with key 13, and refreshes nothing.
#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolbarrows.h"
#include "sheets/cellitems.h"

class cmcGTex;
struct cmcEvRec;
class cmcEvMan;
class TCustomImageList;

class cuiToolBar {
public:
    using ClickFn = std::function<void(QToolButton* button)>;

    // Makes the tool bar control on `owner` (the main form), put into every call context as
    // owner.
    cuiToolBar(QWidget* owner, cmcGTex& texts, std::string_view key, TCustomImageList* images);
    ~cuiToolBar();
    cuiToolBar(const cuiToolBar&) = delete;
    cuiToolBar& operator=(const cuiToolBar&) = delete;

    void SetCellEngine(CellItemEngine engine) { engine_ = std::move(engine); }
    // Makes the buttons; an empty click function selects OnButtonClick.
    void Build(ClickFn click = {});
    // Asks the engine for every button's state.
    void Refresh();
    void OnButtonClick(QToolButton* button);

    TToolBarRows* Control() const { return bar_; }
    // The buttons in the order of the lines (gaps and row ends have none).
    std::vector<QToolButton*> Buttons() const;
    // The button's cell; null for none.
    const cmcCellObj* CellOf(const QToolButton* button) const;

    static constexpr int kGapWidth = 8;

private:
    static void OnEventThunk(void* self, const cmcEvRec& event);
    void OnEvent(const cmcEvRec& event);
    QIcon PictureIcon(int index) const;

    struct Button {
        QPointer<QToolButton> button;
        cmcCellObj* cell = nullptr;
        int picture = -1;
    };

    QPointer<QWidget> owner_;
    cmcGTex* texts_ = nullptr;
    std::string key_;
    TCustomImageList* images_ = nullptr;
    QPointer<TToolBarRows> bar_;
    int line_count_ = 0;
    int build_count_ = 0;  // a refresh stops when the engine rebuilt the bar
    std::unique_ptr<cmcCellObj> basic_cell_;
    std::vector<std::unique_ptr<cmcCellObj>> cells_;
    std::vector<Button> buttons_;
    ClickFn click_;
    CellItemEngine engine_ = FreshCellEngine();
    std::unique_ptr<QObject> guard_ = std::make_unique<QObject>();
    cmcEvMan* hub_ = nullptr;
};
