// Helpers shared by the window's Qt Test suites.
#pragma once

#include <QImage>
#include <QWidget>
#include <QtTest>

namespace janela {

// Shows the window and waits until it has the focus, as a user's window does.
inline bool MostraAtiva(QWidget &w) {
    w.show();
    return QTest::qWaitForWindowActive(&w);
}

// A picture with no symmetry of its own, the same on every run.
inline QImage Aleatoria(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x ^ y) & 255));
    return img;
}

} // namespace janela
