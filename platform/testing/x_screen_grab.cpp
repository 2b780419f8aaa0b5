// x-screen-grab FILE [WINDOW]: saves the whole screen of the X server named by
// DISPLAY, or only the window WINDOW (an X window id as xdotool prints it, decimal
// or 0x-hexadecimal), as an RGB PNG, for tests and the demo that photograph real
// windows. It uses the Qt the window itself is drawn with, so no image package is
// needed.
#include <cstdio>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The screen in its own pixels, whatever ratio the programs photographed run at.
    qunsetenv("QT_SCALE_FACTOR");
    QGuiApplication application(argc, argv); // takes Qt's own options out of argv
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: x-screen-grab FILE.png [WINDOW]\n");
        return 2;
    }
    WId window = 0;
    if (argc == 3) {
        bool valid = false;
        window = QByteArray(argv[2]).toULongLong(&valid, 0);
        if (!valid || window == 0) {
            std::fprintf(stderr, "x-screen-grab: '%s' is not an X window id\n", argv[2]);
            return 2;
        }
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot =
        screen ? screen->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB888)
               : QImage();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "x-screen-grab: cannot photograph the %s into %s\n",
                     window == 0 ? "screen" : "window", argv[1]);
        return 1;
    }
    return 0;
}
