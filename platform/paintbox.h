// A plain drawing area: the owner paints it and hears its mouse presses through hooks.
#pragma once

#include <QWidget>
#include <functional>

class QPainter;

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent) : QWidget(parent) {}

    // Paints the box; the painter is open on it.
    std::function<void(QPainter& painter)> OnPaint;
    // A mouse button went down at (x, y) of the box.
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
