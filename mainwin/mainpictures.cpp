// The controller's side of the program's pictures: loading them, answering the cells, the
// sheets' page trees and the tools, and the focused-cell mark on the model-image window's
// picture.
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "common/indEnviron.h"
#include "mainwin/indMain.h"
#include "mainwin/radiomarks.h"

void cuiMain::LoadResourcePictures() {
    pictures_.Load();
    large_tree_images_ = &pictures_.LargeTreeImages();
    // The page tree's overlays, as on the main tree's list.
    large_tree_images_->SetOverlay(0, 13);
    large_tree_images_->SetOverlay(1, 12);
}

QImage cuiMain::Picture(std::string_view name) const { return pictures_.Picture(name); }

QPixmap indMain::RadioPicture(int slot) const {
    const QImage picture = Pictures().RadioPicture(slot);
    return picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
}

void indMain::MarkRadioPicture(const cmcCellCapsule& capsule) {
    DrawRadioPictureMark(capsule.Cell ? capsule.Cell->CellId : cells::kNoCellId);
}

void indMain::DrawRadioPictureMark(int cell_id) {
    indEnviron* env = Environ();
    if (env == nullptr || !env->View.ModelImageWindowForm) return;
    QLabel* label = env->View.ModelImagePicture;
    if (label == nullptr) return;
    const RadioMark* mark = FindRadioMark(env->ViewType, cell_id);
    if (mark != nullptr) {
        QPixmap pixmap = label->pixmap();
        if (pixmap.isNull()) {
            pixmap = QPixmap(label->size().expandedTo(QSize(1, 1)));
            pixmap.fill(Qt::white);
        }
        {
            QPainter painter(&pixmap);
            PaintRadioMark(painter, *mark, Pictures());
        }
        label->setPixmap(pixmap);
    }
    // Scheduled, not painted here: the mark is set while the sheet draws its current cell.
    label->update();
}
