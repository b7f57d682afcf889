/*
 * Two diagnostic windows that live on events: each registers a static thunk with the event hub in
 * its constructor and removes it in its destructor. The log window appends the text of incoming
 * events to a memo. The dump window builds no cell contents; its grid calls back into DrawCell,
 * which asks CellText for the string and so reads the document afresh at each paint. A repaint is
 * therefore enough to show changed bytes. Closing either form hands the object to DeleteWhenIdle,
 * and the destructor then deletes the form.
 */
#include "tools/cuiDebugWin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "common/cmcEeprom.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "image/document.h"
#include "platform/panel.h"
#include "platform/workarea.h"
#include "tools/eventhook.h"

// ---- Free debug window ----

cuiDebugWin::cuiDebugWin(QWidget* owner) {
    form_ = new QWidget(owner, Qt::Window);
    form_->setWindowTitle(QStringLiteral("Free Debug Window"));
    KeepChildrenAligned(form_);
    memo_ = new QPlainTextEdit(form_);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetControlAlign(memo_, TAlign::Client);
    const int owner_height = owner ? owner->window()->height() : 0;
    ResizeControl(form_, form_->width(), std::max(kMinHeight, static_cast<int>(0.8 * owner_height)));
    if (owner) CenterControlOver(form_, owner->window());
    new WidgetEventHook(form_, QEvent::Close, [this] { DeleteWhenIdle(this, releasing_); });
    TheEvMan().AddListener(&cuiDebugWin::OnEventThunk, this);
    form_->show();
}

// The listener goes first, so no event can reach an object whose form is being torn down. The form
// is held by a QPointer: if its owner has already destroyed it, the pointer is null and the delete
// does nothing.
cuiDebugWin::~cuiDebugWin() {
    TheEvMan().RemoveListener(&cuiDebugWin::OnEventThunk, this);
    delete form_.data();
}

// The hub takes a plain function and an object pointer; this turns the pair back into a member
// call. RemoveListener must be given the same pair as AddListener.
void cuiDebugWin::OnEventThunk(void* self, const cmcEvRec& event) { static_cast<cuiDebugWin*>(self)->OnEvent(event); }

void cuiDebugWin::OnEvent(const cmcEvRec& event) {
    if (event.code != ev::DebugText || !memo_) return;
    // While the user has text selected, incoming lines are dropped, not queued, so the log does
    // not move under a selection about to be copied.
    if (memo_->textCursor().hasSelection()) return;
    memo_->appendPlainText(QString::fromStdString(event.Text()));
}

// ---- Image-dump window ----

namespace {

// The text margin on either side of a cell.
constexpr int kCellMargin = 3;

}  // namespace

// Of the three header rows, row 0 holds only "Image", row 1 the captions and row 2 nothing. Below
// them the row gives the multiple of 16 and the column the offset: row 5, column 9 is (5 - 3) * 16
// + (9 - 3) / 2 = 35, so the byte at address 0x23.
std::string cuiEeDebugWin::CellText(const cmcEeprom* image, int col, int row) {
    char text[16] = "";
    if (row < kHeaderRows) {
        if (row == 0 && col == 0) return "Image";
        if (row != 1) return "";
        if (col == 0) return "Address";
        // Bytes sit in the odd columns from 3 to 33, captioned 00 to 0F; columns 1, 2 and the even
        // ones after them stay blank as gaps.
        if (col >= kFirstByteColumn && (col - kFirstByteColumn) % 2 == 0)
            std::snprintf(text, sizeof text, "%02X", (col - kFirstByteColumn) / 2);
        return text;
    }
    // Widened before the multiplication, so that a large row number cannot overflow an int.
    const int64_t row_address = int64_t{row - kHeaderRows} * 16;
    if (col == 0) {
        std::snprintf(text, sizeof text, "%05llX", static_cast<unsigned long long>(row_address));
        return text;
    }
    if (col < kFirstByteColumn || (col - kFirstByteColumn) % 2 != 0) return "";
    const std::optional<uint8_t> byte =
        image ? image->TryGetByte(row_address + (col - kFirstByteColumn) / 2) : std::nullopt;
    // Reached for the unused tail of the last row, and for each byte cell when no document is
    // open.
    if (!byte) return "--";
    std::snprintf(text, sizeof text, "%02X", *byte);
    return text;
}

cuiEeDebugWin::cuiEeDebugWin(QWidget* owner, const std::string& caption, cmcGTex& texts) : owner_(owner) {
    // Events may arrive from here on, before the grid exists; OnEvent returns while grid_ is null.
    TheEvMan().AddListener(&cuiEeDebugWin::OnEventThunk, this);
    form_ = new QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form_->setWindowTitle(QString::fromStdString(caption));
    KeepChildrenAligned(form_);
    panel_ = new TPanel(form_);
    panel_->SetBevel(TBevel::Raised, 2);
    panel_->SetBorderWidth(8);
    SetControlAlign(panel_, TAlign::Top);
    KeepChildrenAligned(panel_);

    // One row per 16 bytes of the document, the last one partly filled.
    const cmcEeprom* image = DocumentImageOrNull();
    const int bytes = image ? image->Size() : 0;
    grid_ = new cuiGrid(panel_);
    SetControlAlign(grid_, TAlign::Client);
    grid_->SetColCount(kColumns);
    // Rounded up to whole rows: 33 bytes give (33 + 15) / 16 = 3. At least one data row is kept
    // even without a document, because the cursor is placed on the first one below. The count is
    // taken once, here; later repaints do not change it.
    grid_->SetRowCount(kHeaderRows + std::max(1, (bytes + 15) / 16));
    grid_->SetFixedCols(kFirstByteColumn);
    grid_->SetFixedRows(kHeaderRows);
    const QFontMetrics metrics = grid_->fontMetrics();
    grid_->SetDefaultRowHeight(metrics.height() + 2);
    grid_->SetColWidth(0, metrics.horizontalAdvance(QStringLiteral("Address")) + 2 * kCellMargin);
    for (int c = 1; c < kColumns; ++c) {
        const bool byte_column = c >= kFirstByteColumn && (c - kFirstByteColumn) % 2 == 0;
        // A byte column is as wide as two capital D's plus the margins that DrawCell takes off on
        // both sides; a gap is one space wide.
        grid_->SetColWidth(c, byte_column ? metrics.horizontalAdvance(QStringLiteral("DD")) + 2 * kCellMargin
                                          : metrics.horizontalAdvance(QLatin1Char(' ')));
    }
    grid_->SetScrollBars(GridScrollBars::Vertical);
    grid_->OnDrawCell = [this](cuiGrid&, int col, int row, const WinRect& rect, unsigned state) {
        DrawCell(col, row, rect, state);
    };
    // The cursor rests on the bytes only.
    grid_->OnSelectCell = [](cuiGrid&, int col, int, bool& allowed) {
        allowed = col >= kFirstByteColumn && (col - kFirstByteColumn) % 2 == 0;
    };
    grid_->MoveCursorTo(kFirstByteColumn, kHeaderRows, true, true);

    int columns_width = 0;
    for (int c = 0; c < kColumns; ++c) columns_width += grid_->ColWidth(c);
    const int frame = panel_->FrameExtent();
    const int grid_frame = 2 * grid_->frameWidth();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Half the screen height caps the grid; 384 stands in when Qt reports no screen.
    const int half_screen = screen ? screen->geometry().height() / 2 : 384;
    const int all_rows = grid_->RowCount() * grid_->DefaultRowHeight() + grid_frame;
    // A short image gets a panel that just fits its rows, a long one is cut at half the screen and
    // scrolls. The frame is added on both sides, since the grid fills what the panel leaves inside
    // it.
    const int panel_h = std::min(all_rows, half_screen) + 2 * frame;
    const int form_w = columns_width + grid_frame + grid_->verticalScrollBar()->sizeHint().width() + 2 * frame;

    // Buttons right to left, 5 pixels apart, each the size of the first.
    const QFontMetrics form_metrics = form_->fontMetrics();
    const char* captions[3] = {nullptr, "Set Comp", "Redraw"};
    const std::string close_text = LookupText(texts, "GI_AppInd_Button_OkCancel", 0);
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(QString::fromStdString(i == 0 ? close_text : captions[i]), form_);
        buttons_[i]->setAutoDefault(false);
    }
    // The first button's size hint may be narrower than "Set Comp", so the longest fixed caption
    // plus 16 pixels sets the lower limit.
    const int button_w =
        std::max(buttons_[0]->sizeHint().width(), form_metrics.horizontalAdvance(QStringLiteral("Set Comp")) + 16);
    const int button_h = buttons_[0]->sizeHint().height();
    panel_->resize(form_w, panel_h);
    ResizeControl(form_, form_w, panel_h + button_h + 10);
    // With buttons 80 wide, their left edges fall at form_w - 85, form_w - 170 and form_w - 255.
    int right = form_w - 5;
    for (int i = 0; i < 3; ++i) {
        buttons_[i]->resize(button_w, button_h);
        buttons_[i]->move(right - button_w, panel_h + 5);
        right -= button_w + 5;
    }
    QObject::connect(buttons_[0], &QPushButton::clicked, [this] {
        if (form_) form_->close();
    });
    QObject::connect(buttons_[1], &QPushButton::clicked, [this] { OnSetComp(); });
    QObject::connect(buttons_[2], &QPushButton::clicked, [this] { OnRedraw(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), form_);
    QObject::connect(escape, &QShortcut::activated, [this] {
        if (form_) form_->close();
    });
    if (owner_) {
        CenterControlOver(form_, owner_->window());
        // The owner stays enabled: the dump is a modeless window to be used beside it.
        owner_->setEnabled(true);
    }
    new WidgetEventHook(form_, QEvent::Close, [this] { DeleteWhenIdle(this, releasing_); });
    // Changing a window flag hides a widget that is already visible, so this has to come before
    // show().
    form_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form_->show();
    grid_->setFocus();
}

cuiEeDebugWin::~cuiEeDebugWin() {
    TheEvMan().RemoveListener(&cuiEeDebugWin::OnEventThunk, this);
    delete form_.data();
}

void cuiEeDebugWin::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<cuiEeDebugWin*>(self)->OnEvent(event);
}

// Paints one cell for the grid's draw callback. WinRect's right and bottom are exclusive, so plain
// differences give the width and height. The background is filled before the empty-text return, so
// gap cells are painted too.
void cuiEeDebugWin::DrawCell(int col, int row, const WinRect& rect, unsigned state) {
    QPainter* painter = grid_ ? grid_->Canvas() : nullptr;
    if (!painter) return;
    const QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    const QPalette& palette = grid_->palette();
    // Header and address cells keep the button colour even when the grid marks them selected.
    const bool current = (state & gd::kSelected) != 0 && (state & gd::kFixed) == 0;
    painter->fillRect(area, (state & gd::kFixed) != 0 ? palette.button()
                            : current                 ? palette.highlight()
                                                      : palette.base());
    const std::string text = CellText(DocumentImageOrNull(), col, row);
    if (text.empty()) return;
    painter->setPen(current ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(area.adjusted(kCellMargin, 0, -kCellMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::fromStdString(text));
}

void cuiEeDebugWin::OnSetComp() {
    // The compare copy is requested first; the refresh that follows comes back through OnEvent and
    // repaints the grid.
    TheEvMan().Send(ev::TakeCompareCopy);
    TheEvMan().Post(ev::RefreshEepromDebug);
}

void cuiEeDebugWin::OnRedraw() { TheEvMan().Send(ev::UpdateTree); }

void cuiEeDebugWin::OnEvent(const cmcEvRec& event) {
    // Events in the Asked mode are left alone; the window acts on the other modes.
    if (!grid_ || event.mode == cmcEvRec::Asked) return;
    if (event.code == ev::RefreshEepromDebug) {
        grid_->viewport()->update();
    } else if (event.code == ev::EepromDebugCursor) {
        // The sign is tested before the division, as a negative address would give a wrong cell.
        // Address 35 leads to column 3 * 2 + 3 = 9 and row 2 + 3 = 5. The limit is the grid's row
        // count, so an address just past the end but within the last row still moves the cursor,
        // onto a "--" cell.
        if (event.b < 0 || RowOf(event.b) >= grid_->RowCount()) return;
        grid_->MoveCursorTo(ColumnOf(event.b), RowOf(event.b), true, true);
    }
}
