// Draws the tree and tool-bar pictures of the main window (mainwin/icons/*.png), 16 x 16 each.
// Build by hand and run with the target folder: drawicons mainwin/icons
#include <QGuiApplication>
#include <QImage>
#include <QDir>

#include "../mainwin/pictures/iconshapes.h"

// Collects the shapes of the tree and of the tool bar in one list and renders them in turn to a
// file named after the shape. The folder comes from the first argument.
int main(int argc, char** argv) {
    // Qt's font support needs this object, so it exists before a painter draws text on an image.
    QGuiApplication app(argc, argv);
    const QColor blue(40, 90, 190), green(40, 150, 70), orange(230, 140, 30), grey(120, 120, 120), red(200, 40, 40),
        yellow(240, 200, 40), teal(20, 140, 150), purple(130, 70, 170), brown(170, 120, 60);
    std::vector<IconShape> icons = TreeIconShapes();
    const IconShape bar[] = {
        {"Bar_File_New", blue, 'n', ""}, {"Bar_File_Open", yellow, 'f', ""}, {"Bar_File_Save", blue, 's', "S"},
        {"Bar_Com1", teal, 'b', "1"}, {"Bar_Com2", teal, 'b', "2"}, {"Bar_Com3", teal, 'b', "3"},
        {"Bar_Com4", teal, 'b', "4"}, {"Bar_Clone_Read", green, 'a', ""}, {"Bar_Clone_Write", red, 'a', ""},
        {"Bar_Clone_Info", blue, 'c', "i"}, {"Bar_Pcg_Pen", brown, 'p', ""}, {"Bar_Pcg_Fill", purple, 's', ""},
        {"Bar_Pcg_Slider", grey, 'b', "="}, {"Bar_Page_Top", blue, 'b', "|<"}, {"Bar_Page_Previous", blue, 'b', "<"},
        {"Bar_Page_Next", blue, 'b', ">"}, {"Bar_Page_Last", blue, 'b', ">|"}, {"Bar_Page_Zoom", teal, 'c', "+"},
        {"Bar_IO_Check", green, 'b', "IO"}, {"Bar_Flash_Write", orange, 'b', "F"},
    };
    icons.insert(icons.end(), std::begin(bar), std::end(bar));
    // QImage::save creates no folders, so the target path is made first.
    QDir().mkpath(argv[1]);
    for (const IconShape& s : icons) {
        // A new QImage holds undefined pixels; the fill clears them, and what the shape leaves
        // uncovered stays see-through.
        QImage img(16, 16, QImage::Format_ARGB32); img.fill(Qt::transparent);
        // The painter is ended before the image is saved.
        QPainter p(&img); DrawIconShape(p, s); p.end();
        img.save(QString::fromLatin1(argv[1]) + "/" + s.name + ".png");
    }
}
