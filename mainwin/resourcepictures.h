// The program's own pictures, loaded once from its resource before the window is built: the 76
// radio pictures by slot (13..88) and by name, the About pictures, the equalizer pictures and
// the 48-pixel tree pictures (also as the image list the sheets' page trees show).
#pragma once

#include <QImage>
#include <QSize>
#include <map>
#include <string>
#include <string_view>

#include "platform/panel.h"

class ResourcePictures {
public:
    static constexpr int kFirstRadioSlot = 13;
    static constexpr int kLastRadioSlot = 88;
    static constexpr int kRadioPictureCount = kLastRadioSlot - kFirstRadioSlot + 1;
    static constexpr int kLargeTreeIconSize = 48;

    // Reads every picture from the resource. A picture the resource lacks becomes a blank one
    // of its size, so the slots and the tree list keep their places.
    void Load();
    bool Loaded() const { return loaded_; }

    // The radio picture of a slot 13..88; a null image for any other slot or before Load.
    QImage RadioPicture(int slot) const;
    // Any picture by name ("Frontview_TFT", "Res_AppImageLogo", "Res_EqualImgBase",
    // "imgIcon_TreeR_Rig"); a null image for an unknown name.
    QImage Picture(std::string_view name) const;
    // The 37 tree pictures at 48 x 48, in the main tree's order.
    TCustomImageList& LargeTreeImages() { return large_tree_; }

    // The name and size of a radio picture slot ("" and an empty size outside 13..88).
    static std::string_view RadioPictureName(int slot);
    static QSize RadioPictureSize(int slot);
    // The name of the 48-pixel picture of a tree picture ("Tree_Rig" -> "imgIcon_TreeR_Rig").
    static std::string LargeTreeIconName(std::string_view tree_picture);

private:
    bool loaded_ = false;
    std::map<std::string, QImage, std::less<>> by_name_;
    TCustomImageList large_tree_;
};
