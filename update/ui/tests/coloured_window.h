#pragma once

// A top-level window of one solid colour, shown and active, for widget tests
// that look at pixels and need focus and the cursor to behave as on a desktop.
#include <QColor>
#include <QPalette>
#include <QSize>
#include <QTest>
#include <QWidget>

namespace update_ui_test {

// Returns whether the window became active.
inline bool showActiveWindow(QWidget& window, QRgb colour, QSize size) {
    window.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(colour));
    window.setPalette(palette);
    window.resize(size);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace update_ui_test
