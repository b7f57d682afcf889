// The main form: caption and font from the text table, the remembered bounds kept on the
// monitors, the tree and tool-bar pictures, and the controller's window built on it. Closing
// asks the controller first; minimising and restoring keep the floating memory-channel window
// above it.
#pragma once

#include <QMainWindow>
#include <span>

#include "platform/panel.h"

class indMain;
class cmcTask;

class TForm1 : public QMainWindow {
public:
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 380;
    static constexpr int kTreePictures = 37;
    static constexpr int kToolBarPictures = 21;

    explicit TForm1(indMain& main);
    ~TForm1() override;

    TCustomImageList& TreeImages() { return tree_images_; }
    TCustomImageList& ToolBarImages() { return bar_images_; }

    // The shipped pictures, in the order the text table's image numbers name them.
    static void LoadTreePictures(TCustomImageList& list);
    static void LoadToolBarPictures(TCustomImageList& list);
    // The names of the tree pictures, in that order.
    static std::span<const char* const> TreePictureNames();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The application's idle step: the pane layout's refresh, then the help pane's zoom.
    void IdleStep();

private:

    indMain& main_;
    TCustomImageList tree_images_;
    TCustomImageList bar_images_;
    cmcTask* idle_task_ = nullptr;
};
