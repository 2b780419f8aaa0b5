// x-screen-grab FILE: saves the whole screen of the X server named by DISPLAY as
// an RGB PNG, for tests that photograph real windows under Xvfb. It uses the Qt
// the window itself is drawn with, so the tests need no image package.
#include <cstdio>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv); // takes Qt's own options out of argv
    if (argc != 2) {
        std::fprintf(stderr, "usage: x-screen-grab FILE.png\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot =
        screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888) : QImage();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "x-screen-grab: cannot photograph the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
