// Icons of tree nodes from an image list: a picture with an overlay picture drawn over it.
// Each (picture, overlay) pair is composed once and kept.
#pragma once

#include <QIcon>
#include <map>
#include <utility>

class TCustomImageList;

// Overlay indices of the trees: the error and the warning mark.
inline constexpr int kOverlayError = 0;
inline constexpr int kOverlayWarning = 1;
// Pictures of the tree image list that the two overlays show.
inline constexpr int kErrorMarkPicture = 13;
inline constexpr int kWarningMarkPicture = 12;

// Points overlay 0 at the error-mark picture and overlay 1 at the warning-mark picture.
void SetTreeOverlays(TCustomImageList* images);

class TreeIconCache {
public:
    explicit TreeIconCache(TCustomImageList* images = nullptr) : images_(images) {}
    void SetImages(TCustomImageList* images);
    // Picture `picture` with overlay `overlay` (-1 none) drawn over it; a null icon when the
    // list has no such picture.
    QIcon Icon(int picture, int overlay);

private:
    TCustomImageList* images_ = nullptr;
    std::map<std::pair<int, int>, QIcon> cache_;
};
