// A status bar of panels side by side: each panel has a width, a bevel and either a text or
// owner drawing (the owner paints it through OnDrawPanel). The last panel reaches to the right
// edge. OnResize runs when the bar changes size (the owner lays its panels out there).
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QPainter;

struct TStatusPanel {
    int width = 50;
    bool bevel = true;
    bool owner_draw = false;
    std::string text;
};

class TStatusBar : public QWidget {
public:
    explicit TStatusBar(QWidget* parent);

    std::vector<TStatusPanel>& Panels() { return panels_; }
    const std::vector<TStatusPanel>& Panels() const { return panels_; }
    // The rectangle of panel i; empty for an index out of range.
    QRect PanelRect(int i) const;

    std::function<void(QPainter& painter, int panel, const QRect& rect)> OnDrawPanel;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<TStatusPanel> panels_;
};
