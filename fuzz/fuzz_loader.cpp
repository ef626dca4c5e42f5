// Fuzzes the loader's own byte checks, which find a BMP or a JPEG file cut short (Qt decodes
// such a file without an error), and its reading of a WebP file's orientation. They read
// whatever bytes a user's file holds. Each input is used twice:
// - as a file: the checks run on it and on some of its beginnings, clean under the
//   sanitizers; a beginning judged complete means the whole file is complete too, since
//   more bytes never take pixels away; an orientation is always one of Exif's eight;
// - as a recipe: a picture of the input's size, pixels and kind is written by Qt as BMP or as
//   JPEG. The whole file must be complete, and the file cut anywhere in its pixel data must not.
#include "picture_files.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include "comum.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tessamura;

void Exige(bool condicao, const char *o_que, qsizetype corte = -1) {
    if (!condicao) {
        std::fprintf(stderr, "fuzz_loader: %s (cut at %lld)\n", o_que, (long long)corte);
        std::abort();
    }
}

void ComoArquivo(QByteArrayView d) {
    const bool bmp = BmpCompleto(d), jpeg = JpegCompleto(d);
    const int orientacao = OrientacaoDoWebp(d);
    Exige(orientacao >= 1 && orientacao <= 8, "a WebP orientation outside 1 to 8");
    for (const qsizetype corte : {d.size() / 3, d.size() / 2, d.size() - 1}) {
        if (corte < 0)
            continue;
        const QByteArrayView inicio = d.first(corte);
        // A BMP's header is the first 54 bytes: a shorter beginning is no BMP at all.
        if (corte >= 54 && BmpCompleto(inicio))
            Exige(bmp, "a BMP's beginning is complete but the whole file is not", corte);
        if (JpegCompleto(inicio))
            Exige(jpeg, "a JPEG's beginning is complete but the whole file is not", corte);
    }
}

// A picture of the recipe's size and pixels, in one of the kinds that the writers store
// differently: 24-bit colour, 8-bit palette or grey, 1-bit.
QImage Figura(FuzzedDataProvider &d) {
    const int w = d.ConsumeIntegralInRange<int>(1, 48);
    const int h = d.ConsumeIntegralInRange<int>(1, 48);
    const QImage figura = fuzz::Aleatoria(d, w, h);
    constexpr QImage::Format tipos[] = {QImage::Format_RGB32, QImage::Format_Indexed8,
                                        QImage::Format_Grayscale8, QImage::Format_Mono};
    return figura.convertToFormat(tipos[d.ConsumeIntegralInRange<int>(0, 3)]);
}

QByteArray Escrita(const QImage &figura, const char *formato, FuzzedDataProvider &d) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, formato);
    if (QByteArray(formato) == "jpeg") {
        escritor.setQuality(d.ConsumeIntegralInRange<int>(1, 100));
        escritor.setProgressiveScanWrite(d.ConsumeBool());
        escritor.setOptimizedWrite(d.ConsumeBool());
    }
    Exige(escritor.write(figura), "Qt could not write the picture");
    return bytes;
}

// Where a JPEG's entropy-coded data start: just after the first scan's header.
qsizetype InicioDaVarredura(const QByteArray &jpeg) {
    const qsizetype sos = jpeg.indexOf(QByteArrayView("\xFF\xDA", 2));
    Exige(sos >= 0 && sos + 4 <= jpeg.size(), "Qt wrote a JPEG without a scan");
    return sos + 2 + qFromBigEndian<quint16>(jpeg.constData() + sos + 2);
}

void ComoReceita(FuzzedDataProvider &d) {
    const QImage figura = Figura(d);
    const bool jpeg = d.ConsumeBool();
    const QByteArray arquivo = Escrita(figura, jpeg ? "jpeg" : "bmp", d);
    const auto completo = jpeg ? JpegCompleto : BmpCompleto;
    Exige(completo(arquivo), "a whole file is taken as cut short");
    // The pixel data: after the headers (and a BMP's palette), to the end of the file.
    const qsizetype inicio =
        jpeg ? InicioDaVarredura(arquivo) : qFromLittleEndian<quint32>(arquivo.constData() + 10);
    Exige(inicio < arquivo.size(), "the file has no pixel data");
    const qsizetype corte = d.ConsumeIntegralInRange<qsizetype>(inicio, arquivo.size() - 1);
    Exige(!completo(QByteArrayView(arquivo).first(corte)),
          jpeg ? "a JPEG cut in its pixel data is taken as complete"
               : "a BMP cut in its pixel data is taken as complete",
          corte);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    ComoArquivo(QByteArrayView(dados, qsizetype(tamanho)));
    FuzzedDataProvider d(dados, tamanho);
    ComoReceita(d);
    return 0;
}
