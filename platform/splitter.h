// A splitter bar in the alignment scheme of platform/panel.h: a thin control aligned to a side
// of its parent that, when dragged, resizes the control it sits beside (the last control
// created before it with the same alignment; in a parent aligned by position, the neighbour
// laid out just before it) and aligns the parent again. Sizes change live.
#pragma once

#include <QPointer>
#include <QWidget>

class TSplitter : public QWidget {
public:
    explicit TSplitter(QWidget* parent);

    // The size the resized control keeps at least.
    void SetMinSize(int size) { min_size_ = size; }
    int MinSize() const { return min_size_; }

    // The control the splitter resizes; null when none.
    QWidget* Target() const;
    // Moves the splitter by `delta` pixels (right or down positive), as a drag does.
    void MoveBy(int delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool Vertical() const;  // a bar between left and right neighbours
    void UpdateCursor();
    int min_size_ = 30;
    bool dragging_ = false;
    QPoint last_;
};
