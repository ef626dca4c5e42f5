// Fuzzes what the loader reads of a file's bytes itself: the check that finds a BMP cut short
// (Qt decodes such a file without an error), a WebP file's orientation, the JPEG decoder, the
// colour profiles of PNG and WebP chunks and their conversion to sRGB. They read whatever bytes
// a user's file holds. Each input is used three times:
// - as a file: the checks run on it and on some of its beginnings, clean under the
//   sanitizers; a BMP beginning judged complete means the whole file is complete too, since
//   more bytes never take pixels away; an orientation is always one of Exif's eight; the JPEG
//   decoder reads it at some reduction without harm;
// - as a recipe: a picture of the input's size, pixels and kind is written by Qt as BMP or as
//   JPEG. The whole file must be complete (the JPEG decodes), and the file cut anywhere in its
//   pixel data must not;
// - as a colour profile: of a picture of RGB, grey or CMYK numbers, as a JPEG's, a PNG's and a
//   WebP's chunks carry it. The conversion keeps the size and makes every pixel opaque.
#include "colour.h"
#include "jpeg_reader.h"
#include "picture_files.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include "comum.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QBuffer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace tessamura;

void Exige(bool condicao, const char *o_que, qsizetype corte = -1) {
    if (!condicao) {
        std::fprintf(stderr, "fuzz_loader: %s (cut at %lld)\n", o_que, (long long)corte);
        std::abort();
    }
}

// The JPEG decoder on bytes in memory, at a reduction; whether it decoded them.
bool DecodificaBytes(QByteArrayView d, int reducao) {
    if (d.isEmpty())
        return false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(
        fmemopen(const_cast<char *>(d.data()), size_t(d.size()), "rb"), std::fclose);
    Exige(f != nullptr, "fmemopen failed");
    Decodificada lida;
    const bool decodificou = !DecodificaJpeg(f.get(), reducao, &lida);
    if (decodificou)
        Exige(!lida.imagem.isNull(), "a JPEG decoded to no picture");
    return decodificou;
}

void ComoArquivo(QByteArrayView d) {
    const bool bmp = BmpCompleto(d);
    const int orientacao = OrientacaoDoWebp(d);
    Exige(orientacao >= 1 && orientacao <= 8, "a WebP orientation outside 1 to 8");
    for (const qsizetype corte : {d.size() / 3, d.size() / 2, d.size() - 1}) {
        if (corte < 0)
            continue;
        const QByteArrayView inicio = d.first(corte);
        // A BMP's header is the first 54 bytes: a shorter beginning is no BMP at all.
        if (corte >= 54 && BmpCompleto(inicio))
            Exige(bmp, "a BMP's beginning is complete but the whole file is not", corte);
    }
    DecodificaBytes(d, 1 << (d.size() % 4));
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
    const auto completo = [jpeg](QByteArrayView b) {
        return jpeg ? DecodificaBytes(b, 1) : BmpCompleto(b);
    };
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

// A PNG's chunks with an iCCP chunk of `perfil`, compressed, before its (empty) pixels.
QByteArray PngCom(const QByteArray &perfil) {
    const auto chunk = [](const char *tipo, const QByteArray &dados) {
        QByteArray c(4, '\0');
        qToBigEndian<quint32>(quint32(dados.size()), c.data());
        return c + tipo + dados + QByteArray(4, '\0'); // the reader checks no CRC
    };
    // qCompress puts the length first, then a zlib stream.
    const QByteArray iccp = QByteArray("icc\0\0", 5) + qCompress(perfil).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", QByteArray(13, '\0')) +
           chunk("iCCP", iccp) + chunk("IDAT", {});
}

QByteArray WebpCom(const QByteArray &perfil) {
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray corpo = "WEBPVP8X" + le32(10) + QByteArray(10, '\0') + "ICCP" +
                       le32(quint32(perfil.size())) + perfil;
    if (perfil.size() % 2)
        corpo += '\0';
    return "RIFF" + le32(quint32(corpo.size())) + corpo;
}

void ComoPerfil(const uint8_t *dados, size_t tamanho) {
    const QByteArray perfil(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    for (const auto &[bytes, doPng] : {std::pair(PngCom(perfil), true), {WebpCom(perfil), false}}) {
        QBuffer arquivo;
        arquivo.setData(bytes);
        arquivo.open(QIODevice::ReadOnly);
        const QByteArray lido = doPng ? PerfilDoPng(arquivo) : PerfilDoWebp(arquivo);
        Exige(lido == perfil,
              doPng ? "a PNG's profile read back changed" : "a WebP's profile read back changed");
    }
    constexpr QImage::Format formatos[] = {QImage::Format_RGB32, QImage::Format_Grayscale8,
                                           QImage::Format_ARGB32};
    for (int k = 0; k < 4; ++k) {
        Decodificada d;
        FuzzedDataProvider p(dados, tamanho);
        d.imagem = fuzz::Aleatoria(p, 7, 5).convertToFormat(formatos[k % 3]);
        d.numeros = k == 3 ? Numeros::CmykInvertido : Numeros::Rgb;
        d.cor.icc = perfil;
        Exige(!ParaSrgb(&d), "a conversion of a 7 x 5 picture failed");
        Exige(d.imagem.size() == QSize(7, 5), "a conversion changed the size");
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                Exige(qAlpha(d.imagem.pixel(x, y)) == 255, "a conversion made a pixel transparent");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    ComoArquivo(QByteArrayView(dados, qsizetype(tamanho)));
    FuzzedDataProvider d(dados, tamanho);
    ComoReceita(d);
    ComoPerfil(dados, tamanho);
    return 0;
}
