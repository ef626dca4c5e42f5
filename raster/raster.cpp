#include "raster.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstring>

namespace tessamura {

QImage NovaCelula(QSize tamanho) {
    if (tamanho.width() <= 0 || tamanho.height() <= 0)
        return QImage();
    constexpr size_t PaginaGrande = size_t{2} << 20;
    const size_t porLinha = size_t(tamanho.width()) * sizeof(QRgb);
    const size_t bytes = porLinha * size_t(tamanho.height());
    if (bytes / porLinha != size_t(tamanho.height()) ||
        porLinha > size_t(std::numeric_limits<qsizetype>::max()))
        return QImage();
    if (bytes < 2 * PaginaGrande)
        return QImage(tamanho, QImage::Format_RGB32);
    const size_t arredondado = (bytes + PaginaGrande - 1) / PaginaGrande * PaginaGrande;
    void *memoria = std::aligned_alloc(PaginaGrande, arredondado);
    if (!memoria)
        return QImage();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memoria, arredondado, MADV_HUGEPAGE); // advice only: fine if it is not taken
#endif
    QImage imagem(static_cast<uchar *>(memoria), tamanho.width(), tamanho.height(),
                  qsizetype(porLinha), QImage::Format_RGB32, [](void *m) { std::free(m); },
                  memoria);
    if (imagem.isNull())
        std::free(memoria);
    return imagem;
}

void Tessamura(QImage &tela, const QImage &Graphic) {
    const int w = Graphic.width();
    const int h = Graphic.height();
    const int largura = tela.width();
    const int altura = tela.height();
    if (w <= 0 || h <= 0 || largura <= 0 || altura <= 0)
        return;
    const QImage fonte = Graphic.format() == QImage::Format_RGB32
                             ? Graphic
                             : Graphic.convertToFormat(QImage::Format_RGB32);
    if (fonte.isNull())
        return;

    // The first band of rows: each row is the picture's row repeated across the canvas,
    // doubling what is already written so that long rows take few copies.
    const int faixa = std::min(h, altura);
    const size_t bytesPorLinha = static_cast<size_t>(tela.bytesPerLine());
    uchar *base = tela.bits();
    for (int y = 0; y < faixa; ++y) {
        auto *destino = reinterpret_cast<QRgb *>(base + y * bytesPorLinha);
        int feito = std::min(w, largura);
        std::memcpy(destino, fonte.constScanLine(y), sizeof(QRgb) * feito);
        while (feito < largura) {
            const int n = std::min(feito, largura - feito);
            std::memcpy(destino + feito, destino, sizeof(QRgb) * n);
            feito += n;
        }
    }
    // The bands below repeat the first, again by doubling the rows already paved.
    int feitas = faixa;
    while (feitas < altura) {
        const int n = std::min(feitas, altura - feitas);
        std::memcpy(base + feitas * bytesPorLinha, base, n * bytesPorLinha);
        feitas += n;
    }
}

} // namespace tessamura
