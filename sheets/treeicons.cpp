/*
 * Builds tree icons from an image list, with an optional mark drawn over the base picture, and
 * keeps each result by picture and overlay number. SetTreeOverlays must have named the marks in
 * the list before icons with them are asked for, since finished icons are not rebuilt.
 */
#include "sheets/treeicons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "platform/panel.h"

void SetTreeOverlays(TCustomImageList* images) {
    if (!images) return;
    images->SetOverlay(kOverlayError, kErrorMarkPicture);
    images->SetOverlay(kOverlayWarning, kWarningMarkPicture);
}

void TreeIconCache::SetImages(TCustomImageList* images) {
    // The same list keeps its icons; another list empties the cache, because its numbers may mean
    // other pictures.
    if (images == images_) return;
    images_ = images;
    cache_.clear();
}

QIcon TreeIconCache::Icon(int picture, int overlay) {
    if (!images_) return {};
    const auto key = std::make_pair(picture, overlay);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    QImage base = images_->Picture(picture);
    QIcon icon;
    if (!base.isNull()) {
        // A format with alpha that QPainter can draw on, so the mark blends with the base.
        base = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int mark = overlay >= 0 ? images_->OverlayPicture(overlay) : -1;
        const QImage over = mark >= 0 ? images_->Picture(mark) : QImage();
        if (!over.isNull()) {
            QPainter painter(&base);
            // The mark is stretched to the full size of the base picture.
            painter.drawImage(QRect(QPoint(0, 0), base.size()), over);
        }
        icon = QIcon(QPixmap::fromImage(base));
    }
    // An empty icon is stored too, so a missing picture is not looked up again.
    cache_.emplace(key, icon);
    return icon;
}
