// Renders an SVG icon to a square PNG of the given size, for the icon theme's fixed-size folders.
//   cv_render_icon SOURCE.svg SIZE OUTPUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: cv_render_icon SOURCE.svg SIZE OUTPUT.png\n", stderr);
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");  // a build machine has no display
    QGuiApplication application(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    bool sizeRead = false;
    const int size = QByteArray(argv[2]).toInt(&sizeRead);
    if (!renderer.isValid() || !sizeRead || size <= 0) {
        std::fprintf(stderr, "cv_render_icon: cannot render %s at %s\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
