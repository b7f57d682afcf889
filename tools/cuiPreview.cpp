/*
 * Collects page records during a print layout, shows them one at a time in a modal window and
 * reports whether Print was pressed. Calls come in order: AllocatePages sizes the record list and
 * the picture, AddPage fills the record at counter_, CountPage steps past it, and Run opens the
 * window. From Run on, counter_ holds the index of the last page instead of a count, and paging
 * uses it as the upper bound. Page steps go through GoToPage to RenderPage, which paints picture_
 * with DrawPage and displays it with ShowPicture. An event filter hands key presses to OnKey
 * before the widgets get them.
 */
#include "tools/cuiPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "platform/panel.h"
#include "sheets/cuiSheet.h"
#include "tools/cuiPrinter.h"
#include "tools/modalscopes.h"
#include "tools/toolhost.h"

namespace {

// One hook shared by all previews. As a function-local static it is built on first use, so it can
// be set from other static initialisers whatever their order.
cuiPreview::RunHook& RunHookSlot() {
    static cuiPreview::RunHook hook;
    return hook;
}

cuiPreview::DialogHook& DialogHookSlot() {
    static cuiPreview::DialogHook hook;
    return hook;
}

// The sheets whose grids are printed as they are laid out, without fitting.
bool KeepsItsGrid(const std::string& key) {
    return key == "GI_Sheet_RptSetWin_VEXA" || key == "GI_Sheet_RptSetWin" ||
           key == "GI_Sheet_RptSetWin_Multisite";
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The font height of a picture canvas for a size in points (negative, as the class library
// writes it).
int CanvasFontHeight(int points, int dpi) {
    // Rounded to the nearest pixel before the sign is added: 10 points at 96 dpi is 13.33, so the
    // result is -13.
    return -static_cast<int>(std::lround(double(points) * dpi / 72));
}

}  // namespace

// The form's key preview and the scroll box's resizes.
class PreviewKeyFilter : public QObject {
public:
    PreviewKeyFilter(cuiPreview& preview, QObject* parent) : QObject(parent), preview_(preview) {}

protected:
    // Returning true stops a key from reaching the widget. A key that a child ignores travels on
    // to its parents and passes this filter again, so OnKey must have no side effect on the paths
    // where it returns false. A viewport resize redraws only the fitted view, as the actual-size
    // picture does not depend on the room; the event itself is still passed on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) return preview_.OnKey(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::Resize && preview_.scroll_box_ && watched == preview_.scroll_box_->viewport() &&
            !preview_.actual_size_)
            preview_.ShowPicture();
        return false;
    }

private:
    cuiPreview& preview_;
};

// The printer is kept as a plain pointer and not owned; it must outlive the preview, because
// DrawPage and Relayout call it.
cuiPreview::cuiPreview(QWidget* owner_form, const std::string& caption, TCustomImageList* images, cuiPrinter& printer)
    : owner_form_(owner_form), printer_(&printer), modal_(std::make_unique<ModalWindowScope>()) {
    BuildWindow(caption, images);
}

// The form has no parent, so it is deleted here, and its child widgets go with it. The
// environment's pointer is cleared first, and only if it still names this form. modal_ is a member
// and is released after this body, so the modal scope ends once the window is gone.
cuiPreview::~cuiPreview() {
    if (indEnviron* env = Environ(); env && env->View.PrintPreviewForm == form_.data())
        env->View.PrintPreviewForm = nullptr;
    delete form_.data();
}

// Falls back to 96 when there is no primary screen or it reports a resolution that rounds to zero
// or less, so callers can multiply and divide by the result.
int cuiPreview::PreviewDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
    return dpi > 0 ? dpi : 96;
}

// Returns the hook that was set before, so a caller can put it back afterwards.
cuiPreview::RunHook cuiPreview::SetRunHook(RunHook hook) {
    RunHook previous = std::move(RunHookSlot());
    RunHookSlot() = std::move(hook);
    return previous;
}

cuiPreview::DialogHook cuiPreview::SetSettingDialogHook(DialogHook hook) {
    DialogHook previous = std::move(DialogHookSlot());
    DialogHookSlot() = std::move(hook);
    return previous;
}

WinRect cuiPreview::ToPreviewRect(const WinRect& rect, const QPaintDevice& printer) const {
    // The leading :: is needed: inside the class the plain name finds this two-argument member and
    // hides the free function.
    return ::ToPreviewRect(rect, PreviewDpi(), printer.logicalDpiY());
}

// ---- The window ----

void cuiPreview::BuildWindow(const std::string& caption, TCustomImageList* images) {
    // A top-level of its own (transient for the main form), so that disabling the main form
    // leaves it usable.
    form_ = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    form_->setWindowTitle(Q(caption));
    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    top_panel_ = new QWidget(form_);
    top_panel_->setFixedHeight(25);
    auto* top_layout = new QVBoxLayout(top_panel_);
    top_layout->setContentsMargins(4, 0, 0, 0);
    tool_bar_ = new QToolBar(top_panel_);
    tool_bar_->setMovable(false);
    tool_bar_->setFloatable(false);
    tool_bar_->setIconSize(QSize(16, 16));
    top_layout->addWidget(tool_bar_);
    layout->addWidget(top_panel_);

    // Tab focus only: a mouse click on these buttons leaves the focus in the page field. The & in
    // the text makes an Alt shortcut, which OnKey lets through.
    auto text_button = [&](const char* text) {
        auto* b = new QToolButton(tool_bar_);
        b->setText(QString::fromUtf8(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFixedWidth(70);
        b->setFocusPolicy(Qt::TabFocus);
        tool_bar_->addWidget(b);
        return b;
    };
    // Uses the text fallback when there is no image list or the list gives a null picture, so the
    // button is not left blank. These buttons take no focus at all, so digits typed after a click
    // still go to the page field.
    auto picture_button = [&](int picture, const char* hint, const char* fallback) {
        auto* b = new QToolButton(tool_bar_);
        const QImage image = images ? images->Picture(picture) : QImage();
        if (!image.isNull()) {
            b->setIcon(QIcon(QPixmap::fromImage(image)));
        } else {
            b->setText(QString::fromUtf8(fallback));
        }
        b->setToolTip(QString::fromUtf8(hint));
        b->setFocusPolicy(Qt::NoFocus);
        tool_bar_->addWidget(b);
        return b;
    };
    print_button_ = text_button("&Print");
    tool_bar_->addSeparator();
    setting_button_ = text_button("&Setting");
    tool_bar_->addSeparator();
    top_button_ = picture_button(13, "Top Page", "|<");
    prev_button_ = picture_button(14, "Previous Page", "<");
    page_field_ = new QLineEdit(tool_bar_);
    page_field_->setFixedWidth(30);
    // Three characters limit the entry to 999, so the number parsed in EnterPageNumber cannot
    // overflow an int.
    page_field_->setMaxLength(3);
    page_field_->setText(QStringLiteral("1"));
    tool_bar_->addWidget(page_field_);
    total_label_ = new QLabel(QStringLiteral(" / 1"), tool_bar_);
    total_label_->setTextFormat(Qt::PlainText);
    total_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tool_bar_->addWidget(total_label_);
    next_button_ = picture_button(15, "Next Page", ">");
    last_button_ = picture_button(16, "Last Page", ">|");
    tool_bar_->addSeparator();
    zoom_button_ = picture_button(17, "Zoom", "Zoom");
    zoom_button_->setCheckable(true);
    // Tab runs from the page field to Print and then to Setting, although the field stands to the
    // right of both.
    QWidget::setTabOrder(page_field_, print_button_);
    QWidget::setTabOrder(print_button_, setting_button_);

    auto* client = new QFrame(form_);
    client->setFrameStyle(QFrame::Box | QFrame::Plain);
    client->setAutoFillBackground(true);
    QPalette grey = client->palette();
    grey.setColor(QPalette::Window, QColor(85, 85, 85));
    client->setPalette(grey);
    auto* client_layout = new QVBoxLayout(client);
    client_layout->setContentsMargins(1, 1, 1, 1);
    scroll_box_ = new QScrollArea(client);
    scroll_box_->setFrameShape(QFrame::NoFrame);
    scroll_box_->setAlignment(Qt::AlignCenter);
    scroll_box_->setPalette(grey);
    scroll_box_->viewport()->setPalette(grey);
    scroll_box_->viewport()->setAutoFillBackground(true);
    // Made without a parent; setWidget below hands the label to the scroll area, which then owns
    // it.
    page_image_ = new QLabel;
    page_image_->setAlignment(Qt::AlignCenter);
    page_image_->setPalette(grey);
    scroll_box_->setWidget(page_image_);
    client_layout->addWidget(scroll_box_);
    layout->addWidget(client, 1);

    status_bar_ = new QStatusBar(form_);
    status_bar_->setSizeGripEnabled(false);
    status_panel_ = new QLabel(QStringLiteral(" 1 / 1"), status_bar_);
    status_panel_->setTextFormat(Qt::PlainText);
    status_panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_panel_->setFixedWidth(80);
    auto* second_panel = new QLabel(status_bar_);
    second_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_bar_->addWidget(status_panel_);
    status_bar_->addWidget(second_panel, 1);
    layout->addWidget(status_bar_);

    QObject::connect(print_button_, &QToolButton::clicked, form_, [this] {
        // The flag is set before the close, because closing ends the modal loop in Run and Run
        // then returns this flag. Closing the window another way leaves it as it was.
        print_flag_ = 1;
        form_->close();
    });
    QObject::connect(setting_button_, &QToolButton::clicked, form_, [this] { ShowSettingDialog(); });
    QObject::connect(top_button_, &QToolButton::clicked, form_, [this] { GoToPage(0); });
    QObject::connect(prev_button_, &QToolButton::clicked, form_, [this] { StepPage(false); });
    QObject::connect(next_button_, &QToolButton::clicked, form_, [this] { StepPage(true); });
    // counter_ is read at the click, when Run has already turned it into the index of the last
    // page.
    QObject::connect(last_button_, &QToolButton::clicked, form_, [this] { GoToPage(counter_); });
    QObject::connect(zoom_button_, &QToolButton::toggled, form_, [this](bool down) { SetActualSize(down); });

    key_filter_ = new PreviewKeyFilter(*this, form_);
    form_->installEventFilter(key_filter_);
    // Covers the widgets that exist at this point. The setting dialog is created later, so its
    // keys do not pass through OnKey.
    for (QWidget* child : form_->findChildren<QWidget*>()) child->installEventFilter(key_filter_);
    // The viewport is already among the children above. Installing the same filter again only
    // moves it to the front, so events are not handled twice; this line makes sure that viewport
    // resizes are seen.
    scroll_box_->viewport()->installEventFilter(key_filter_);
}

// Must run before AddPage, which drops pages that have no record. The printer is kept by pointer
// for DrawPage and Relayout, so it has to stay alive while the preview is in use. A negative count
// is taken as zero.
void cuiPreview::AllocatePages(QPrinter& printer, int count) {
    print_device_ = &printer;
    pages_.assign(static_cast<size_t>(std::max(0, count)), dst_Preview{});
    current_ = 0;
    counter_ = 0;
    const int p = PreviewDpi();
    const int d = std::max(1, printer.logicalDpiY());
    // Page pixels times screen dpi over printer dpi: 4800 pixels at 600 dpi on a 96 dpi screen
    // give 96 * 4800 / 600 = 768. The product is formed in 64 bits so that a large page at high
    // resolution cannot overflow, and the result is at least 1 so the image is not null.
    const int width = std::max(1, static_cast<int>(int64_t(p) * printer.width() / d));
    const int height = std::max(1, static_cast<int>(int64_t(p) * printer.height() / d));
    picture_ = QImage(width, height, QImage::Format_RGB32);
    // Gives the picture the screen's resolution; 96 dpi becomes 3780 dots per metre. DrawPage
    // reads it back through logicalDpiY to turn the point size into pixels.
    const int dots_per_metre = static_cast<int>(std::lround(p / 0.0254));
    picture_.setDotsPerMeterX(dots_per_metre);
    picture_.setDotsPerMeterY(dots_per_metre);
    picture_.fill(Qt::white);
    page_image_->resize(width, height);
    const WinRect work = WorkAreaOfForm(owner_form_);
    // The 50 extra pixels leave room around the page, so a 768 pixel page asks for 818. A smaller
    // work area wins, and the fitted view then scales the page down.
    const int form_width = std::min(width + 50, work.Width());
    const int form_height =
        std::min(height + top_panel_->height() + status_bar_->sizeHint().height() + 50, work.Height());
    form_->resize(form_width, form_height);
}

void cuiPreview::AddPage(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins, int first_col,
                         int first_row, int col_count, int row_count, const WinRect& cells, float scale) {
    // Kept in printer pixels, and stored even when the page itself is dropped below, because
    // Relayout passes these margins to the printer again.
    printer_margins_ = margins;
    if (counter_ < 0 || counter_ >= static_cast<int>(pages_.size())) return;
    // The index is counter_, which only CountPage advances; a second AddPage before it overwrites
    // the same record.
    dst_Preview& page = pages_[counter_];
    page.sheet_ref = sheet_ref;
    page.margins = ToPreviewRect(margins, printer);
    page.cells = ToPreviewRect(cells, printer);
    page.first_col = first_col;
    page.first_row = first_row;
    page.col_count = col_count;
    page.row_count = row_count;
    page.scale = scale;
}

void cuiPreview::CountPage() {
    // Stops at the number of records, so after Run subtracts one, counter_ is still a valid index.
    if (counter_ < static_cast<int>(pages_.size())) ++counter_;
}

int cuiPreview::Run() {
    if (counter_ < 1) return 0;
    // Turns the count into the last index: three counted pages give 2, and paging runs from 0 to
    // 2. With no page counted the function has already returned 0 without showing a window.
    counter_ -= 1;
    current_ = 0;
    RenderPage();
    const WinRect work = WorkAreaOfForm(owner_form_);
    // Centres the form in the work area: a form 818 wide in 1920 starts 551 pixels from the left
    // edge. The max keeps the left and top edges inside if the form is larger than the area.
    const int left = std::max(work.left, work.left + (work.Width() - form_->width()) / 2);
    const int top = std::max(work.top, work.top + (work.Height() - form_->height()) / 2);
    form_->move(left, top);
    MakeTransientForMainForm(form_);
    indEnviron* env = Environ();
    if (env) env->View.PrintPreviewForm = form_;
    page_field_->setFocus();
    if (RunHookSlot()) {
        // A zero timer queued before exec fires once the modal loop is running. The hook is looked
        // up again then, since it may have been replaced or cleared in the meantime, and with
        // form_ as context the call is dropped if the form is gone.
        QTimer::singleShot(0, form_, [this] {
            if (RunHookSlot()) RunHookSlot()(*this);
        });
    }
    form_->exec();
    if (env) env->View.PrintPreviewForm = nullptr;
    return print_flag_;
}

// ---- Pages ----

void cuiPreview::ClampPage() {
    if (current_ > counter_) current_ = counter_;
    if (current_ < 0) current_ = 0;
}

// Accepts any index, since clamping comes before drawing: StepPage may ask for -1 or one past the
// end, and the page at that end is simply drawn again.
void cuiPreview::GoToPage(int index) {
    current_ = index;
    ClampPage();
    RenderPage();
}

void cuiPreview::StepPage(bool forward) {
    GoToPage(current_ + (forward ? 1 : -1));
}

void cuiPreview::UpdateButtons() {
    // Starts with all four enabled and switches off one pair at each end. With a single page both
    // tests hold and all four are off.
    for (QToolButton* b : {top_button_, prev_button_, next_button_, last_button_}) b->setEnabled(true);
    if (current_ <= 0) {
        top_button_->setEnabled(false);
        prev_button_->setEnabled(false);
    }
    if (current_ >= counter_) {
        next_button_->setEnabled(false);
        last_button_->setEnabled(false);
    }
}

void cuiPreview::ClearPage() {
    picture_.fill(Qt::white);
    QPainter painter(&picture_);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel further than the given width and
    // height; the -1 keeps the right and bottom edges inside the picture.
    painter.drawRect(0, 0, picture_.width() - 1, picture_.height() - 1);
}

// The picture is wiped first, so a page whose sheet cannot be created appears as an empty frame
// rather than as the page before. Indexes count from 0 and the texts from 1, so index 0 of three
// pages reads "1" and " / 3".
void cuiPreview::RenderPage() {
    ClearPage();
    if (current_ >= 0 && current_ < static_cast<int>(pages_.size()) && current_ <= counter_) DrawPage(pages_[current_]);
    ShowPicture();
    UpdateButtons();
    page_field_->setText(QString::number(current_ + 1));
    page_field_->setCursorPosition(static_cast<int>(page_field_->text().size()));
    total_label_->setText(QStringLiteral(" / %1").arg(counter_ + 1));
    status_panel_->setText(QStringLiteral(" %1 / %2").arg(current_ + 1).arg(counter_ + 1));
    form_->update();
}

void cuiPreview::DrawPage(const dst_Preview& page) {
    if (!print_device_ || page.sheet_ref.empty()) return;
    // The page's sheet on a host that is never shown; the sheet goes before its host.
    std::unique_ptr<QWidget> host(new QWidget(owner_form_));
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->hide();
    // As large as the page, so the grid's width guard leaves the fitted columns alone.
    host->resize(picture_.size());
    // Declared after the host, so it is destroyed before it on every return path.
    std::unique_ptr<cuiSheet> sheet = CreateToolSheet(host.get(), page.sheet_ref);
    if (!sheet) return;
    sheet->SetDrawOnBitmap(true);
    sheet->SetPreviewTarget(print_device_, &picture_);
    const int size = Environ() ? Environ()->FontSizePrinter : 10;
    // Points become pixels, then the page's scale shrinks them: 10 points at 96 dpi is -13, and a
    // scale of 0.8 makes -10.4, cut to -10. A very small scale can cut to 0, so the next line puts
    // -1 in its place.
    int height = static_cast<int>(CanvasFontHeight(size, picture_.logicalDpiY()) * page.scale);
    if (height == 0) height = -1;
    sheet->SetPrintFontHeight(height);
    sheet->Show();
    if (!sheet->Grid()) return;
    QPainter painter(&picture_);
    const WinRect area = printer_->DrawFrame(picture_, &painter, *sheet, page.margins, true);
    const PageCells cells{page.first_col, page.first_row, page.col_count, page.row_count};
    // The first of two passes: without a painter it is called for the rectangle the cells take,
    // which the fit below compares with the space recorded on paper. The second pass, after the
    // grid is adjusted, paints.
    const WinRect measured = cuiPrinter::DrawCells(*sheet, area, cells, nullptr);
    if (!KeepsItsGrid(sheet->Key())) {
        // The fit works on this copy of the column widths and row heights; the loops then carry
        // only the sizes that differ back to the sheet's grid.
        PageGrid grid = cuiPrinter::GridOf(*sheet);
        FitPageToRecord(grid, cells, page.cells, page.margins, measured);
        cuiGrid* g = sheet->Grid();
        for (int c = 0; c < static_cast<int>(grid.widths.size()); ++c)
            if (g->ColWidth(c) != grid.widths[c]) g->SetColWidth(c, grid.widths[c]);
        for (int r = 0; r < static_cast<int>(grid.heights.size()); ++r)
            if (g->RowHeight(r) != grid.heights[r]) g->SetRowHeight(r, grid.heights[r]);
    }
    cuiPrinter::DrawCells(*sheet, area, cells, &painter);
    painter.end();
    sheet->SetDrawOnBitmap(false);
}

void cuiPreview::ShowPicture() {
    const QPixmap pixmap = QPixmap::fromImage(picture_);
    if (actual_size_) {
        scroll_box_->setWidgetResizable(false);
        scroll_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        page_image_->setPixmap(pixmap);
        page_image_->resize(picture_.size());
    } else {
        // The bars go off before the viewport is measured, so the room they took is included and
        // the scaled picture cannot bring them back. An 800 x 1000 picture in a 500 x 500 viewport
        // becomes 400 x 500. The 1 x 1 minimum avoids scaling to an empty size.
        scroll_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_box_->setWidgetResizable(true);
        const QSize room = scroll_box_->viewport()->size().expandedTo(QSize(1, 1));
        page_image_->setPixmap(pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void cuiPreview::SetActualSize(bool on) {
    actual_size_ = on;
    // Keeps the button in step when the call does not come from it. setChecked then emits toggled,
    // which enters this method once more; by that time the states agree, so it goes no deeper.
    if (zoom_button_->isChecked() != on) zoom_button_->setChecked(on);
    ShowPicture();
}

// ---- Keys ----

void cuiPreview::EnterPageNumber() {
    std::string text = page_field_->text().trimmed().toStdString();
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number; an empty field or "1.5" counts as 0, which GoToPage(-1)
    // clamps to the first page. With three pages "7" becomes index 6 and is clamped to 2, and
    // RenderPage rewrites the field as "3".
    if (error != std::errc() || end != text.data() + text.size()) number = 0;
    GoToPage(number - 1);
}

// The navigation keys are handled before the modifier test, so they also work with Ctrl or Alt
// held. Up and Down scroll at actual size and change pages in the fitted view.
bool cuiPreview::OnKey(QKeyEvent& event) {
    const int key = event.key();
    QScrollBar* vertical = scroll_box_->verticalScrollBar();
    QScrollBar* horizontal = scroll_box_->horizontalScrollBar();
    switch (key) {
        case Qt::Key_PageUp:
            StepPage(false);
            return true;
        case Qt::Key_PageDown:
            StepPage(true);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (actual_size_) {
                vertical->triggerAction(key == Qt::Key_Up ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
            } else {
                StepPage(key == Qt::Key_Down);
            }
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // In the fitted view there is nothing to scroll sideways, so the key goes on and can
            // move the cursor in the page field.
            if (!actual_size_) return false;
            horizontal->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EnterPageNumber();
            return true;
        // These carry a control character as their text, which the digit test at the end would
        // swallow; they must pass for editing and for moving the focus.
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
    }
    // Accelerators and keys without a character pass; of the characters only the digits and
    // '.' reach the page field.
    if (event.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = event.text();
    if (text.isEmpty()) return false;
    const QChar ch = text.at(0);
    if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.')) return false;
    // Other characters are consumed, including Space, so Space does not press a focused button.
    return true;
}

// ---- Font size ----

void cuiPreview::Relayout() {
    if (!print_device_) return;
    std::vector<std::string> sheet_refs;
    for (const dst_Preview& page : pages_)
        if (!page.sheet_ref.empty() && std::find(sheet_refs.begin(), sheet_refs.end(), page.sheet_ref) == sheet_refs.end())
            sheet_refs.push_back(page.sheet_ref);
    int count = 0;
    for (const std::string& sheet_ref : sheet_refs) count += printer_->PrintSheet(*print_device_, sheet_ref, printer_margins_, true, false);
    pages_.assign(static_cast<size_t>(std::max(0, count)), dst_Preview{});
    current_ = 0;
    counter_ = 0;
    for (const std::string& sheet_ref : sheet_refs) printer_->PrintSheet(*print_device_, sheet_ref, printer_margins_, true, true);
    // Back from a count to the last index, as in Run, but not below 0 if no page was laid out.
    counter_ = std::max(0, counter_ - 1);
    current_ = 0;
}

void cuiPreview::ShowSettingDialog() {
    QDialog dialog(form_, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(QStringLiteral("Setting"));
    const QFontMetrics metrics(dialog.font());
    auto* label = new QLabel(QStringLiteral("Font Size: "), &dialog);
    auto* combo = new QComboBox(&dialog);
    for (const char* item : {"1", "2", "3", "4", "5"}) combo->addItem(QString::fromLatin1(item));
    const int size = Environ() ? Environ()->FontSizePrinter : 10;
    // The entries 1 to 5 stand for font sizes 8 to 12: size 10 selects index 2, shown as "3", and
    // OK stores index + 8. A size outside that range shows the nearest end.
    combo->setCurrentIndex(std::clamp(size - 8, 0, 4));
    const int label_text_width = metrics.horizontalAdvance(label->text());
    combo->resize(std::max(2 * metrics.horizontalAdvance(QStringLiteral("WWW")), combo->minimumSizeHint().width()),
                  combo->sizeHint().height());
    label->setGeometry(10, 10, label_text_width, combo->height());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    combo->move(10 + label_text_width + 10, 10);

    const QString ok_text = Q(LookupText("GI_AppInd_Button_OkCancel", 0));
    const QString cancel_text = Q(LookupText("GI_AppInd_Button_OkCancel", 1));
    const int button_width = metrics.horizontalAdvance(Q(LookupText("GI_AppInd_Opt_ComSel_SizeOfButtons", 0)));
    const int button_height = 2 * metrics.height();
    auto* ok = new QPushButton(ok_text, &dialog);
    auto* cancel = new QPushButton(cancel_text, &dialog);
    // QRect's bottom() and right() name the last pixel inside, so + 1 gives the true edge and + 10
    // the gap. A button 75 wide at x = 10 has right() = 84, and the next one starts at 95.
    ok->setGeometry(10, label->geometry().bottom() + 1 + 10, button_width, button_height);
    ok->setDefault(true);
    cancel->setGeometry(ok->geometry().right() + 1 + 10, ok->y(), button_width, button_height);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    int client_width = cancel->geometry().right() + 1 + 10;
    client_width = std::max(client_width, combo->geometry().right() + 1 + 10);
    dialog.setFixedSize(client_width, cancel->geometry().bottom() + 1 + 10);
    CenterControlOver(&dialog, form_);
    if (DialogHookSlot()) {
        QTimer::singleShot(0, &dialog, [&dialog, combo] {
            if (DialogHookSlot()) DialogHookSlot()(dialog, *combo);
        });
    }
    if (dialog.exec() == QDialog::Accepted) {
        if (Environ()) Environ()->FontSizePrinter = combo->currentIndex() + 8;
        // Relayout must come before RenderPage: it rebuilds the records with the new font size and
        // goes back to the first page, which is then drawn.
        Relayout();
        RenderPage();
    }
    // Runs after Cancel as well, so typed digits go to the page field again.
    page_field_->setFocus();
}
