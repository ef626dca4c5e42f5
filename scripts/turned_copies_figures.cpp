// The figures of docs/turned-copies.md: a mandala drawn on a new white motif in D12 with a soft
// 5-pixel pen, and wide hard strokes across D(632), as a user would draw them on the canvas;
// each canvas written whole and a corner of it enlarged, and the holes counted: light pixels
// (red 128 or more) whose eight neighbours are all dark. Built against the engine's library (see
// docs/turned-copies.md); takes the folder to write into and a name for this build's figures.
#include "engine.h"

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tessamura;

namespace {

int Buracos(const QImage &imagem) {
    int n = 0;
    for (int y = 1; y + 1 < imagem.height(); ++y)
        for (int x = 1; x + 1 < imagem.width(); ++x) {
            if (qRed(imagem.pixel(x, y)) < 128)
                continue;
            bool cercado = true;
            for (int dy = -1; dy <= 1 && cercado; ++dy)
                for (int dx = -1; dx <= 1 && cercado; ++dx)
                    cercado = (dx == 0 && dy == 0) || qRed(imagem.pixel(x + dx, y + dy)) < 128;
            n += cercado;
        }
    return n;
}

void Traca(Motor &m, const std::vector<QPoint> &pontos) {
    m.Image2MouseDown(Botao::Esquerdo, pontos[0].x(), pontos[0].y());
    for (size_t i = 1; i < pontos.size(); ++i)
        m.Image2MouseMove(pontos[i].x(), pontos[i].y());
    m.Image2MouseUp();
}

// A corner of the picture, each pixel made a square of `vezes`.
QImage Aumenta(const QImage &imagem, QRect parte, int vezes) {
    return imagem.copy(parte).scaled(parte.size() * vezes, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: turned_copies_figures FOLDER NAME\n");
        return 2;
    }
    const QString pasta = QString::fromLocal8Bit(argv[1]), nome = QString::fromLocal8Bit(argv[2]);
    {
        // The mandala: loops and spokes round the disc's centre (300, 300), in several copies.
        Motor m(QSize(600, 600));
        m.NovoMotivo(QSize(400, 400));
        m.Clica(212); // D12
        Caneta c;
        c.largura = 5;
        c.suave = true;
        m.DefineCaneta(c);
        std::vector<QPoint> volta;
        for (int i = 0; i <= 120; ++i) {
            const double t = i * 2 * M_PI / 120, r = 170 + 25 * std::sin(3 * t);
            volta.push_back(QPoint(int(300 + r * std::cos(t)), int(300 + r * std::sin(t))));
        }
        Traca(m, volta);
        Traca(m, {{300, 230}, {330, 120}, {420, 150}});
        Traca(m, {{240, 300}, {120, 260}});
        m.Tela().save(pasta + QStringLiteral("/mandala-%1.png").arg(nome));
        Aumenta(m.Tela(), QRect(330, 90, 150, 110), 4)
            .save(pasta + QStringLiteral("/mandala-%1-enlarged.png").arg(nome));
        std::printf("%s mandala (D12, soft 5-px pen): %d holes on the canvas, %d in the motif\n",
                    argv[2], Buracos(m.Tela()), Buracos(m.Motivo()));
    }
    {
        Motor m(QSize(600, 500));
        m.NovoMotivo(QSize(400, 400));
        m.Clica(17); // D(632)
        Caneta c;
        c.largura = 24;
        m.DefineCaneta(c);
        Traca(m, {{20, 40}, {580, 90}, {60, 300}, {560, 460}});
        Traca(m, {{300, 20}, {250, 480}});
        m.Tela().save(pasta + QStringLiteral("/d632-%1.png").arg(nome));
        std::printf("%s D(632), hard 24-px pen: %d holes on the canvas, %d in the motif\n", argv[2],
                    Buracos(m.Tela()), Buracos(m.Motivo()));
    }
    return 0;
}
