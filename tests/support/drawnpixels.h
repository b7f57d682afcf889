// What a window shows on the screen, as opposed to what its widgets would draw now: the
// offscreen platform keeps each window's backing store as it was last painted, so a part that
// was never repainted after a change still shows the old pixels there, while QWidget::grab
// draws everything afresh.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

// The pixels of `rect` (in `widget`'s coordinates) as the widget's window last painted them.
inline QImage DrawnPixels(QWidget* widget, const QRect& rect) {
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, rect.topLeft());
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of `rect` as the widget draws them now.
inline QImage RenderedPixels(QWidget* widget, const QRect& rect) {
    return widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows what the widget draws now in `rect`.
inline bool ShowsCurrentPixels(QWidget* widget, const QRect& rect) {
    return DrawnPixels(widget, rect) == RenderedPixels(widget, rect);
}

// The number of pixels of `image` that are darker than `limit` (0..255) in every channel: the
// ink of text drawn on a light ground.
inline int InkPixels(const QImage& image, int limit = 128) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < limit && c.green() < limit && c.blue() < limit) ++n;
        }
    return n;
}

// The pixels of `image` inside `rect` that differ from the colour most of them have: what is
// drawn over the ground, whatever the colours of ground and ink.
inline int InkOverGround(const QImage& image, const QRect& rect) {
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty()) return 0;
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // The colours counted in an open-addressed table of plain arrays: this runs for every cell
    // of every chooser in the gallery, under the sanitizers too, where a map's node per colour
    // or a sort was most of the test's time.
    const size_t pixels = static_cast<size_t>(r.width()) * static_cast<size_t>(r.height());
    size_t size = 64;
    while (size < 2 * pixels) size *= 2;
    std::vector<QRgb> colour_table(size);
    std::vector<int> count_table(size, 0);
    QRgb* const colours = colour_table.data();
    int* const counts = count_table.data();
    const size_t mask = size - 1;
    int most = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;  // RGB32 keeps the alpha byte at 0xFF
            size_t i = (c * 2654435761u) & mask;
            while (counts[i] != 0 && colours[i] != c) i = (i + 1) & mask;
            colours[i] = c;
            if (++counts[i] > most) most = counts[i];
        }
    }
    return static_cast<int>(pixels) - most;
}
