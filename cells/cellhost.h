// What the cells ask of the main controller: the warning countdown and the modified state
// after an edit, the model-image window, the read/write password dialog, the settings tree,
// the document's clipboard, the segment-font geometry and the pictures of the resource forms.
// The main controller implements it and registers it at start-up (SetCellHost); without one
// every request does nothing and every question answers "none".
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class cmcCellCapsule;
class cmcCellObj;
class datClipCh;

// The geometry of one character of the radio's segment display: segment i is drawn as its
// triangles; the extents cover every point of every triangle.
struct SegFontGeometry {
    struct Point {
        int x = 0;
        int y = 0;
    };
    using Triangle = std::array<Point, 3>;
    std::vector<std::vector<Triangle>> segments;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    // The width and height of the extents, at least 1, for the scales that divide by them.
    int SpanX() const { return maxX > minX ? maxX - minX : 1; }
    int SpanY() const { return maxY > minY ? maxY - minY : 1; }
};

// A node of the settings tree, as the host names it; 0 is none.
using CellTreeNode = intptr_t;

class CellHost {
public:
    virtual ~CellHost() = default;

    // Starts the countdown to the warning check again (after an edit).
    virtual void RestartWarningCountdown() {}
    // Compares the document with its compare copy and shows the modified state.
    virtual void RefreshModifiedState() {}
    // Remembers the grid cursor and opens the model-image window for the current sheet.
    virtual void ShowModelImageWindow(const cmcCellCapsule&) {}
    // The read/write password dialog on the current password (16 bytes and a zero): the 16
    // bytes entered when the user confirmed, none when cancelled.
    virtual std::optional<std::array<uint8_t, 16>> AskRdWrPassword(const std::array<uint8_t, 17>&) {
        return std::nullopt;
    }

    // The settings tree: its selected node, a node's children, their text, picture index,
    // overlay index (-1 none, 0 error, 1 warning) and whether it is expanded, and selecting a
    // node (which opens its sheet).
    virtual CellTreeNode SelectedTreeNode() const { return 0; }
    virtual std::vector<CellTreeNode> TreeChildren(CellTreeNode) const { return {}; }
    virtual std::string TreeNodeText(CellTreeNode) const { return {}; }
    virtual int TreeNodeImageIndex(CellTreeNode) const { return -1; }
    virtual int TreeNodeOverlayIndex(CellTreeNode) const { return -1; }
    virtual bool TreeNodeExpanded(CellTreeNode) const { return false; }
    virtual void SelectTreeNode(CellTreeNode) {}
    // Gives the input focus to the current sheet's grid.
    virtual void FocusCurrentGrid() {}
    // Opens the sheet of a sheet spec in the main window in place of the one shown.
    virtual void ShowSheet(const std::string& /*spec*/) {}

    // The document's channel clipboard; null when there is none.
    virtual datClipCh* DocumentClipboard() { return nullptr; }
    // The shared segment-font character; null when none is built.
    virtual const SegFontGeometry* SegmentFontGeometry() const { return nullptr; }
    // The help topic of a cell (for a channel cell the help of its bank's kind); 0 none.
    virtual int SelectCellHelp(const cmcCellObj&) { return 0; }
    // Shows the topic of the help file in the context-help pop-up at the cursor.
    virtual void ShowContextHelp(const std::string& /*help_file*/, int /*topic*/) {}
    // A picture of the resource forms by name (such as "Res_EqualImgBase"); a null image when
    // there is none.
    virtual QImage Picture(std::string_view) const { return {}; }
    // Whether the sheet on show is the sheet the main controller keeps by name (its kept sheet
    // name equals the shown sheet's); the frequency check of the channel cells reads it.
    virtual bool KeptSheetShown() const { return false; }
};

// The registered host, or a host that does nothing when none is registered.
CellHost& TheCellHost();
// Registers the host (null: none); returns the previous one. The caller keeps it.
CellHost* SetCellHost(CellHost* host);
