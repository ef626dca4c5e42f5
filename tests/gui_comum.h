// Helpers shared by the window's Qt Test suites.
#pragma once

#include "main_window.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <vector>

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

// A mouse event of the given kind at `p` in `w`'s coordinates, as the window system sends it.
inline void Envia(QWidget *w, QEvent::Type tipo, Qt::MouseButton botao, Qt::MouseButtons botoes,
                  QPoint p, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
    QMouseEvent e(tipo, QPointF(p), w->mapToGlobal(QPointF(p)), botao, botoes, teclas);
    QApplication::sendEvent(w, &e);
}

// A stroke with the left button through `pontos`, press to release.
inline void Traca(QWidget *w, const std::vector<QPoint> &pontos) {
    Envia(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pontos.front());
    for (size_t i = 1; i < pontos.size(); ++i)
        Envia(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pontos[i]);
    Envia(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pontos.back());
}

// Where the windows of a suite keep their settings, never the user's: the folders that the test
// run names for this suite alone (each suite, and each at twice the density, has its own, so
// that suites running side by side never read each other's), else Qt's folder for tests.
inline void PastasDoTeste() {
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") ||
        qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QStandardPaths::setTestModeEnabled(true);
}

// Each window starts with the pen that the last one left: each test starts from the first pen.
inline void EsqueceCaneta() {
    PreferenciasDoTessamura().remove(QStringLiteral("pen"));
}

} // namespace janela
