// The print preview: shows the pages of a print before anything goes to the printer. The page
// printer allocates one page record per page it counted and hands every page to the preview
// while it lays the print out; the preview then runs as a modal window and answers whether the
// user pressed Print. Each page is drawn at the screen's resolution into a page picture: the
// page's sheet is built again from its sheet reference on a never-shown host, its grid fitted to the share
// of the page the cells take on paper, and painted with the printer's own frame and cell
// drawing. The window offers page stepping, a page number field, a zoom switch between the
// whole page and its actual size, the print font size (which lays all pages out again) and
// Print.
#pragma once

#include <QImage>
#include <QPointer>
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/workarea.h"
#include "tools/printlayout.h"

class cuiPrinter;
class cuiSheet;
class ModalWindowScope;
class QAction;
class QComboBox;
class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class TCustomImageList;

// One page of the preview.
struct dst_Preview {
    std::string sheet_ref;     // the sheet reference of the page's sheet
    WinRect margins;      // the printable rectangle, preview pixels
    WinRect cells;        // the cells' rectangle on paper, preview pixels
    int first_col = 0;    // first non-fixed column
    int first_row = 0;    // first non-fixed row
    int col_count = 0;    // non-fixed columns of the page
    int row_count = 0;    // non-fixed rows of the page
    float scale = 1.0f;   // the font scale the printer's fitting chose
};

class cuiPreview {
public:
    // Builds the window; `printer` lays the pages out again when the font size changes.
    cuiPreview(QWidget* owner_form, const std::string& caption, TCustomImageList* images, cuiPrinter& printer);
    ~cuiPreview();
    cuiPreview(const cuiPreview&) = delete;
    cuiPreview& operator=(const cuiPreview&) = delete;

    // `count` empty page records; the page picture sized as the printer's page at the screen's
    // resolution; the window sized to show it, within the work area of the main form's monitor.
    void AllocatePages(QPrinter& printer, int count);
    // Fills the next page record (rectangles in printer pixels); CountPage moves on.
    void AddPage(QPrinter& printer, const std::string& sheet_ref, const WinRect& margins, int first_col, int first_row,
                 int col_count, int row_count, const WinRect& cells, float scale);
    void CountPage();
    // Shows the window modally from the first page; 1 when the user pressed Print.
    int Run();

    void GoToPage(int index);
    void StepPage(bool forward);
    void ClampPage();
    void UpdateButtons();
    void RenderPage();
    // Lays every page out again (after the font size changed); the preview starts at page 1.
    void Relayout();
    void ShowSettingDialog();
    // Zoom down (true): the page at its actual size, scrolled; up: the whole page, scaled.
    void SetActualSize(bool on);

    // The resolution of the page picture: the screen's logical pixels per inch.
    static int PreviewDpi();
    // A printer rectangle in the picture's pixels.
    WinRect ToPreviewRect(const WinRect& rect, const QPaintDevice& printer) const;

    // Called once the window is shown, inside its modal loop (tests drive the window from it).
    using RunHook = std::function<void(cuiPreview&)>;
    static RunHook SetRunHook(RunHook hook);
    // Called with the setting dialog once it is shown (tests pick a size and press a button).
    using DialogHook = std::function<void(QDialog&, QComboBox&)>;
    static DialogHook SetSettingDialogHook(DialogHook hook);

    // For tests and the printer.
    QDialog* Form() const { return form_; }
    QLabel* PageImage() const { return page_image_; }
    QScrollArea* ScrollBox() const { return scroll_box_; }
    QLineEdit* PageField() const { return page_field_; }
    QLabel* TotalLabel() const { return total_label_; }
    QLabel* StatusPanel() const { return status_panel_; }
    QToolButton* TopButton() const { return top_button_; }
    QToolButton* PrevButton() const { return prev_button_; }
    QToolButton* NextButton() const { return next_button_; }
    QToolButton* LastButton() const { return last_button_; }
    QToolButton* ZoomButton() const { return zoom_button_; }
    QToolButton* PrintButton() const { return print_button_; }
    QToolButton* SettingButton() const { return setting_button_; }
    const QImage& Picture() const { return picture_; }
    const std::vector<dst_Preview>& Pages() const { return pages_; }
    int CurrentPage() const { return current_; }
    int PageCounter() const { return counter_; }
    bool PrintPressed() const { return print_flag_ != 0; }

private:
    friend class PreviewKeyFilter;
    void BuildWindow(const std::string& caption, TCustomImageList* images);
    void ClearPage();
    void DrawPage(const dst_Preview& page);
    void ShowPicture();
    void EnterPageNumber();
    // The form's key handling (it sees every key first); true when the key is consumed.
    bool OnKey(QKeyEvent& event);

    QPointer<QWidget> owner_form_;
    cuiPrinter* printer_;
    QPrinter* print_device_ = nullptr;
    QPointer<QDialog> form_;
    QWidget* top_panel_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    QScrollArea* scroll_box_ = nullptr;
    QLabel* page_image_ = nullptr;
    QStatusBar* status_bar_ = nullptr;
    QLabel* status_panel_ = nullptr;
    QToolButton* top_button_ = nullptr;
    QToolButton* prev_button_ = nullptr;
    QToolButton* next_button_ = nullptr;
    QToolButton* last_button_ = nullptr;
    QToolButton* zoom_button_ = nullptr;
    QToolButton* print_button_ = nullptr;
    QToolButton* setting_button_ = nullptr;
    QLineEdit* page_field_ = nullptr;
    QLabel* total_label_ = nullptr;
    QObject* key_filter_ = nullptr;
    QImage picture_;
    std::vector<dst_Preview> pages_;
    int print_flag_ = 0;
    int current_ = 0;
    int counter_ = 0;
    WinRect printer_margins_;  // printer pixels, for Relayout
    bool actual_size_ = false;
    // The preview counts as a modal window for its lifetime.
    std::unique_ptr<ModalWindowScope> modal_;
};
