/*
 * Loads the program's pictures from the built-in resource and hands them out by name or radio
 * slot. One list of names and sizes, expanded from the .def file, drives both the loading and the
 * slot lookups. A slot is turned into a name, and the name is looked up in the map that Load
 * fills. Name and size queries by slot need no loading, while the pictures themselves do.
 */
#include "mainwin/resourcepictures.h"

#include <QString>
#include <array>

#include "mainwin/TForm1.h"

// Q_INIT_RESOURCE declares a function of its own and cannot be used inside a namespace, so this
// wrapper stands before the unnamed one.
static void InitRadioPictureResource() { Q_INIT_RESOURCE(radiopictures); }

namespace {

struct PictureSize {
    const char* name;
    int width, height;
};

// The slot number is dropped here and the position stands for it, so the .def lines must run from
// slot 13 upward without gaps: slot 20 is element 7. A shorter list would leave null names at the
// end.
constexpr std::array<PictureSize, ResourcePictures::kRadioPictureCount> kRadio = {{
#define PQ_RADIO_PICTURE(slot, name, width, height) {#name, width, height},
#include "mainwin/pictures/radiopictures.def"
}};
constexpr PictureSize kResources[] = {
#define PQ_RESOURCE_PICTURE(name, width, height) {#name, width, height},
#include "mainwin/pictures/radiopictures.def"
};

// A picture of the wrong size is replaced too, so callers can rely on the listed width and height.
// The blank needs a format with alpha to be transparent.
QImage LoadPicture(const std::string& name, int width, int height) {
    QImage picture(QStringLiteral(":/pictures/") + QString::fromStdString(name) + QStringLiteral(".png"));
    if (picture.isNull() || picture.width() != width || picture.height() != height) {
        picture = QImage(width, height, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    return picture;
}

}  // namespace

// Both stores are emptied first, so a second call does not append the tree pictures again and
// shift their indexes.
void ResourcePictures::Load() {
    InitRadioPictureResource();
    by_name_.clear();
    large_tree_.Clear();
    for (const PictureSize& p : kRadio) by_name_[p.name] = LoadPicture(p.name, p.width, p.height);
    for (const PictureSize& p : kResources) by_name_[p.name] = LoadPicture(p.name, p.width, p.height);
    for (const char* tree_picture : TForm1::TreePictureNames()) {
        const std::string name = LargeTreeIconName(tree_picture);
        QImage picture = LoadPicture(name, kLargeTreeIconSize, kLargeTreeIconSize);
        // The list gets its picture before the move into the map, which would leave nothing to
        // add.
        large_tree_.Add(picture);
        by_name_[name] = std::move(picture);
    }
    loaded_ = true;
}

QImage ResourcePictures::RadioPicture(int slot) const {
    const std::string_view name = RadioPictureName(slot);
    return name.empty() ? QImage() : Picture(name);
}

QImage ResourcePictures::Picture(std::string_view name) const {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? QImage() : it->second;
}

std::string_view ResourcePictures::RadioPictureName(int slot) {
    // The range test guards the array index. The returned name points at a literal and stays valid
    // for the whole run.
    if (slot < kFirstRadioSlot || slot > kLastRadioSlot) return {};
    return kRadio[slot - kFirstRadioSlot].name;
}

QSize ResourcePictures::RadioPictureSize(int slot) {
    if (slot < kFirstRadioSlot || slot > kLastRadioSlot) return {};
    const PictureSize& p = kRadio[slot - kFirstRadioSlot];
    return {p.width, p.height};
}

std::string ResourcePictures::LargeTreeIconName(std::string_view tree_picture) {
    // A name without the prefix is kept whole, and one shorter than five characters simply fails
    // the comparison.
    if (tree_picture.substr(0, 5) == "Tree_") tree_picture.remove_prefix(5);
    return "imgIcon_TreeR_" + std::string(tree_picture);
}
