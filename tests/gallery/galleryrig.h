// The page gallery's rig: the real main window started in-process for one initial image, one
// model option word and one font size, with or without the memory-channel window and the
// panes; the banks given channels; the pages of the settings tree found by name; and the
// measurements of a page that a picture alone would not prove (row heights, shown texts that
// fit their columns, segment-font texts as high as the grid's text, the status bar), on the
// screen and as printed.
#pragma once

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QImage>
#include <QTreeWidgetItemIterator>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/imageops.h"
#include "platform/popupform.h"
#include "sheets/cuiMenu.h"
#include "sheets/cuiTree.h"
#include "tests/gallery/knownfaults.h"
#include "tests/mainwin/mainrig.h"

namespace gallery {

// The model option words the gallery opens the tree with (as the option dialog stores them:
// one of 2-tone and 5-tone is always chosen).
struct OptionWord {
    const char* name;
    uint32_t word;
};
inline constexpr OptionWord kOptionWords[] = {
    {"default", 0x040},      {"all_on", 0x77F},      {"nxdn_conv_only", 0x043},
    {"ltr_only", 0x050},     {"analog_2tone", 0x460}, {"analog_5tone", 0x4A0},
};

// The shipped initial images: the model types of the two models.
struct InitialImage {
    const char* name;
    int model_type;
};
inline constexpr InitialImage kInitialImages[] = {{"Lmr", 0}, {"Pmr", 1}};

// One initial image under one option word: a parameter of the gallery's tests, named
// "<image>_<word>".
struct ImageWordCase {
    int image;  // index into kInitialImages
    int word;   // index into kOptionWords
};
inline std::string CaseName(const ImageWordCase& c) {
    return std::string(kInitialImages[c.image].name) + "_" + kOptionWords[c.word].name;
}
inline void PrintTo(const ImageWordCase& c, std::ostream* out) { *out << CaseName(c); }

// PQ_SWEEP_ALL=1: every page, option word, pane layout, cell and row instead of the sample;
// PQ_SWEEP_ALL=pages: the same but for the rows of repeating blocks, of which the first, a
// middle and the last are taken.
bool RunEverything();
bool RunEveryRow();
// The folder the pictures and the timing lists go to: $PQ_GALLERY_DIR, else
// build/tests/gallery.
std::string OutputFolder();
// A file name of letters, digits, '-' and '_' for a page's sheet reference.
std::string FileNameOf(const std::string& text);

struct GalleryRig : MainRig {
    // `font_size`: the View menu's font size (percent) the window is switched to before any
    // page opens; 0 keeps the size a first start gives.
    GalleryRig(const InitialImage& image, uint32_t option_word, bool panes, int font_size = 0);
    // Delivers the posted events and what they post in turn, with the window work they queue.
    void Deliver();
    // Runs the View menu's command of that cell.
    void ClickMenu(const char* cell_name);
    // The font sizes (percent) the View menu offers, in its order.
    std::vector<int> FontSizesOffered();
    // Chooses a font size through the View menu, as a user does (the page on show opens again
    // at the new size); false when the menu offers no such size.
    bool ChooseFontSize(int percent);
    // The sheet references of every node of the settings tree, in tree order.
    std::vector<std::string> PageNames();
    // Opens the page of that node through the tree; false when the node is gone.
    bool OpenPage(const std::string& name);
    // Gives each bank `per_bank` channels through the controller's insert event.
    void GiveBanksChannels(int per_bank);
    // Puts a frequency on every channel of every bank, so that their rows show values.
    void TuneChannels();
    // Gives the call list and every profile list `count` entries (at most each one's room), the
    // profiles' entries in use.
    void GiveListsEntries(int count);
    // Leaves every list with the fewest entries a technician can leave it with: no channel in
    // any bank (so no zone), one call-list entry, one entry in each profile list.
    void LeaveFewestEntries();
};

// Every bank filled with channels up to its share of the 128 channels, the call list and
// every profile list at least half full (through the controller's insert events).
void FillEveryList(GalleryRig& rig);

// What the gallery measures on a page.
struct PageFindings {
    std::vector<Finding> findings;
    int rows_checked = 0;
    int texts_checked = 0;
};
// Draws the rows of the current sheet that the check covers (every row, or the first 64 and
// the last ones in the sample) through the sheet's own cell painter onto a measuring canvas:
// every row drawing text at least as high as the text's line, every shown line inside its
// cell (or the cell's span of joined columns). Segment-font texts: each column's cells that
// show one, or show nothing, are given a name of full length (typed into the cell, the
// document put back after the drawing); its characters must be at least as high as the
// capitals of the cell's font and lie inside the cell.
PageFindings MeasurePage(const std::string& page, cuiSheet& sheet, bool every_row);
// The same on the page as printed: its sheet built for a printer as the page printer builds it
// (the printer font of the settings, the remembered widths scaled to it) and drawn at the
// printer's resolution. Nothing for a page that is not printed.
PageFindings MeasurePrintedPage(const std::string& page, indMain& main, bool every_row);
// The status bar at least as high as its font's line and the panels' margins.
std::vector<Finding> MeasureStatusBar(const std::string& page, indMain& main);

// What the cell at (col, row) shows when drawn now: its lines joined by '\n', and a mark of
// the shapes it draws (segment-font texts are polygons).
std::string ShownText(cuiSheet& sheet, int col, int row);

// ---- Pop-up windows that an edit opens ----

// The visible pop-up window (a chooser or a pop-up editor), if one shows.
TPopupForm* OpenPopup();
// The text box of a pop-up text editor (the segment text's escaped text), if one shows.
QLineEdit* PopupTextBox();
// The visible pop-up chooser: a pop-up window without a text box.
TPopupForm* OpenChooser();
// A key pressed and let go on the widget.
void PressKey(QWidget* target, int qt_key, const QString& text = {});
// The visible top-level windows.
std::set<QWidget*> TopLevels();
// Whether the sheet lets its cursor stand on the cell (the cursor is moved there to ask).
bool Selectable(cuiGrid& grid, int col, int row);
// Closes what an edit left open: the chooser, the in-place editor (without its commit) and
// the windows the edit opened (those not in `before`).
void CloseLeftovers(GalleryRig& rig, cuiSheet* sheet, const std::set<QWidget*>& before);

// While an edit runs: a modal window it opens is closed as soon as its loop runs.
struct ModalCloser {
    ModalCloser() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        timer.start();
    }
    QTimer timer;
};

}  // namespace gallery
