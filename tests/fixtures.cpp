#include "fixtures.h"

#include <QPainter>
#include <random>

namespace tessamura::teste {

QImage MotivoAleatorio(int largura, int altura, uint32_t semente) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    std::mt19937 gerador(semente);
    for (int y = 0; y < altura; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y));
        for (int x = 0; x < largura; ++x) {
            linha[x] = 0xFF000000u | (gerador() & 0xFFFFFFu);
            if (linha[x] == Branco)
                linha[x] = 0xFFFFFFFEu;
        }
    }
    return imagem;
}

QImage MotivoF(int largura, int altura) {
    QImage imagem = Solida(largura, altura, qRgb(0, 0, 255));
    const int w = largura, h = altura;
    auto retangulo = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1 && y < h; ++y)
            for (int x = x0; x < x1 && x < w; ++x)
                reinterpret_cast<QRgb *>(imagem.scanLine(y))[x] = qRgb(255, 0, 0);
    };
    retangulo(w / 5, h / 10, w / 5 + std::max(1, w / 6), h * 9 / 10);        // the stem
    retangulo(w / 5, h / 10, w * 4 / 5, h / 10 + std::max(1, h / 8));        // the top bar
    retangulo(w / 5, h * 2 / 5, w * 3 / 5, h * 2 / 5 + std::max(1, h / 10)); // the middle bar
    return imagem;
}

QImage MotivoGradiente(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    for (int y = 0; y < altura; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y));
        for (int x = 0; x < largura; ++x)
            linha[x] = qRgb(255 * x / std::max(1, largura - 1), 255 * y / std::max(1, altura - 1),
                            255 * (x + y) / std::max(1, largura + altura - 2));
    }
    return imagem;
}

QImage Solida(int largura, int altura, QRgb cor) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(cor);
    return imagem;
}

Estado EstadoCom(const QImage &motivo) {
    Estado s;
    FormCreate(s);
    s.Image3 = motivo.convertToFormat(QImage::Format_RGB32);
    return s;
}

void ExecucaoSimples::Clica(const Estado &s) {
    const Grupo &g = Grupos()[s.Orbifold - 1];
    Tamanhos t{s.Larg, s.Alt, 0};
    celula = Solida(g.Dimensiona(t).width(), g.Dimensiona(t).height(), Branco);
    Refaz(s);
}

void ExecucaoSimples::Refaz(const Estado &s) {
    const Grupo &g = Grupos()[s.Orbifold - 1];
    ConstroiEmCores(s, g, celula);
    mostrada = g.FechaCosturas ? FechaCosturasEmCores(celula.copy()) : celula.copy();
    tela = Solida(s.TamanhoTela.width(), s.TamanhoTela.height(), Branco);
    Tessamura(tela, mostrada);
}

QImage FechaCosturasEmCores(QImage celula) {
    const int w = celula.width(), h = celula.height();
    for (bool mudou = true; mudou;) {
        mudou = false;
        const QImage antes = celula.copy();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (antes.pixel(x, y) != Branco)
                    continue;
                const QPoint vizinhos[] = {
                    {(x + w - 1) % w, y}, {(x + 1) % w, y}, {x, (y + h - 1) % h}, {x, (y + 1) % h}};
                for (QPoint v : vizinhos)
                    if (antes.pixel(v) != Branco) {
                        celula.setPixel(x, y, antes.pixel(v));
                        mudou = true;
                        break;
                    }
            }
    }
    return celula;
}

} // namespace tessamura::teste
