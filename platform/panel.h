// A panel with the class library's bevels and border width, the alignment of child controls
// (top, bottom, left, right, client, applied in creation order at once, so sizes hold before
// a window is shown), and an image list with overlay pictures.
#pragma once

#include <QFrame>
#include <QImage>
#include <map>
#include <vector>

enum class TAlign { None, Top, Bottom, Left, Right, Client };
enum class TBevel { None, Lowered, Raised };

// Gives `child` an alignment inside its parent and aligns the parent's children at once.
void SetControlAlign(QWidget* child, TAlign align);
TAlign ControlAlign(const QWidget* child);
// Lays out the aligned children of `parent` in creation order inside its contents rectangle:
// Top/Bottom take their height across the remaining width, Left/Right their width down the
// remaining height, Client the rest. Hidden children are laid out too.
void AlignChildren(QWidget* parent);
// Resizes `control` and aligns its children at once, also while it is hidden (a hidden
// widget gets its resize event only when it shows).
void ResizeControl(QWidget* control, int width, int height);
// Keeps the children of `parent` aligned whenever it is resized (for windows that are not
// panels; a TPanel does this itself).
void KeepChildrenAligned(QWidget* parent);
// Lays out the children of `parent` in the class library's order from now on: all Top
// children, then Bottom, Left, Right and Client last; within one alignment by position (the
// top edge for Top, the bottom edge for Bottom, the left edge for Left, the right edge for
// Right) and in creation order among equals. Hidden children take no room (showing or hiding
// a child aligns the parent again), and a child keeps
// its size when the room runs out (the client gets what is left, or nothing). So moving a
// control (SetControlTop) reorders it among its neighbours of the same alignment.
void AlignByPosition(QWidget* parent);
bool AlignsByPosition(const QWidget* parent);
// The aligned, not hidden children of `parent` in the order AlignChildren lays them out.
std::vector<QWidget*> AlignedChildren(const QWidget* parent);
// Moves `control` to `top` (or `left`), or gives it a height (or width), and aligns its
// parent at once.
void SetControlTop(QWidget* control, int top);
void SetControlLeft(QWidget* control, int left);
void SetControlHeight(QWidget* control, int height);
void SetControlWidth(QWidget* control, int width);

class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent = nullptr);

    // Outer bevel, its width, and the border between the bevel and the contents.
    void SetBevel(TBevel outer, int bevel_width);
    void SetBorderWidth(int width);
    // A single-line border around everything (the class library's bsSingle).
    void SetSingleBorder(bool on);
    TBevel BevelOuter() const { return bevel_; }
    int BevelWidth() const { return bevel_width_; }
    int BorderWidth() const { return border_width_; }
    // Everything between the panel's edge and its contents on one side.
    int FrameExtent() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Apply();
    TBevel bevel_ = TBevel::Raised;
    int bevel_width_ = 1;
    int border_width_ = 0;
    bool single_border_ = false;
};

// Pictures of the same size, with overlay pictures named by overlay index.
class TCustomImageList {
public:
    int Add(const QImage& picture);
    int Count() const { return static_cast<int>(pictures_.size()); }
    // Picture i; a null image for an index out of range.
    QImage Picture(int i) const;
    // Overlay `overlay` shows picture `picture`; false for a picture out of range.
    bool SetOverlay(int overlay, int picture);
    // The picture of an overlay index; -1 when none is set.
    int OverlayPicture(int overlay) const;
    void Clear();

private:
    std::vector<QImage> pictures_;
    std::map<int, int> overlays_;
};
