#include "picture_files.h"

#include "estado.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <cstdlib>

namespace tessamura {

namespace {

// Picture formats by file extension.
QByteArray FormatoDaExtensao(const QString &nome) {
    static const QHash<QString, QByteArray> formatos{
        {"bmp", "bmp"},   {"dib", "bmp"},  {"xpm", "xpm"},   {"png", "png"},   {"pbm", "pbm"},
        {"pgm", "pgm"},   {"ppm", "ppm"},  {"jpg", "jpeg"},  {"jpeg", "jpeg"}, {"jpe", "jpeg"},
        {"jfif", "jpeg"}, {"ico", "ico"},  {"icns", "icns"}, {"cur", "cur"},   {"gif", "gif"},
        {"tga", "tga"},   {"tif", "tiff"}, {"tiff", "tiff"}, {"webp", "webp"}, {"xbm", "xbm"},
    };
    const QByteArray formato = formatos.value(QFileInfo(nome).suffix().toLower());
    if (formato.isEmpty() || !QImageReader::supportedImageFormats().contains(formato))
        return {};
    return formato;
}

// Flattens a picture onto white as opaque RGB32.
QImage Opaca(const QImage &imagem) {
    if (!imagem.hasAlphaChannel())
        return imagem.convertToFormat(QImage::Format_RGB32);
    QImage opaca(imagem.size(), QImage::Format_RGB32);
    if (opaca.isNull())
        return opaca;
    opaca.fill(Branco);
    QPainter(&opaca).drawImage(0, 0, imagem);
    return opaca;
}

// Whether a BMP holds all the pixel rows its header promises. Uncompressed rows have a known
// length; run-length coded data are checked against the header's own count when it gives one.
bool BmpCompleto(QByteArrayView d) {
    if (d.size() < 26 || !d.startsWith("BM"))
        return true; // not one: the reader has refused it already
    const auto u16 = [&](qsizetype i) { return qint64(qFromLittleEndian<quint16>(d.data() + i)); };
    const auto u32 = [&](qsizetype i) { return qint64(qFromLittleEndian<quint32>(d.data() + i)); };
    const auto i32 = [&](qsizetype i) { return qint64(qFromLittleEndian<qint32>(d.data() + i)); };
    const qint64 inicio = u32(10);
    qint64 largura, altura, bits, compressao = 0, tamanho = 0;
    if (u32(14) == 12) { // the old OS/2 header
        largura = u16(18), altura = u16(20), bits = u16(24);
    } else if (d.size() >= 54) {
        largura = i32(18), altura = i32(22), bits = u16(28), compressao = u32(30),
        tamanho = u32(34);
    } else {
        return false;
    }
    const bool semCompressao = compressao == 0 || compressao == 3 || compressao == 6;
    const qint64 dados =
        semCompressao ? (largura * bits + 31) / 32 * 4 * std::abs(altura) : tamanho;
    return inicio + dados <= d.size();
}

// Whether a JPEG's entropy-coded data reach their end-of-image marker. The segments before the
// first scan are stepped over by their lengths (an embedded thumbnail has its own marker);
// inside the scans a byte 0xFF is followed by 0x00 or a restart number, never by 0xD9.
bool JpegCompleto(QByteArrayView d) {
    qsizetype i = 2;
    while (i + 4 <= d.size()) {
        if (quint8(d[i]) != 0xFF)
            return true; // not a marker: the reader has refused it already
        const quint8 marcador = quint8(d[i + 1]);
        if (marcador == 0xDA)
            return d.sliced(i).indexOf(QByteArrayView("\xFF\xD9", 2)) >= 0;
        if (marcador == 0xFF)
            i += 1; // fill byte
        else if (marcador == 0x01 || (marcador >= 0xD0 && marcador <= 0xD9))
            i += 2; // markers without a segment
        else
            i += 2 + qFromBigEndian<quint16>(d.data() + i + 2);
    }
    return false;
}

// Qt decodes a BMP or a JPEG that stops short without an error, filling the missing pixels
// with grey or with whatever the memory held; such a file is refused.
bool Truncado(const QByteArray &formato, const QString &nome) {
    if (formato != "bmp" && formato != "jpeg")
        return false;
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray d = arquivo.readAll();
    return formato == "bmp" ? !BmpCompleto(d) : !JpegCompleto(d);
}

} // namespace

std::optional<QString> CarregaImagem(const QString &nome, QImage *imagem) {
    const QByteArray formato = FormatoDaExtensao(nome);
    if (formato.isEmpty()) {
        const QString ext = QFileInfo(nome).suffix();
        return ext.isEmpty() ? QStringLiteral("the file name has no picture extension")
                             : QStringLiteral("\".%1\" is not a known picture format").arg(ext);
    }
    const QFileInfo info(nome);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a picture file");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read (permission denied)");
    // Read strictly in the format that the extension names: content of another format is
    // an error, not a guess.
    QImageReader leitor(nome, formato);
    leitor.setAutoDetectImageFormat(false);
    leitor.setDecideFormatFromContent(false);
    // Say plainly when a picture is too large to decode, rather than the reader's generic text.
    const QSize declarado = leitor.size();
    const qint64 limite = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (declarado.isValid() && limite > 0 &&
        qint64(declarado.width()) * declarado.height() * 4 > limite)
        return QStringLiteral("the picture claims %1 x %2 pixels, more than the %3 MB that may "
                              "be decoded")
            .arg(declarado.width())
            .arg(declarado.height())
            .arg(QImageReader::allocationLimit());
    const QImage lida = leitor.read();
    if (lida.isNull()) {
        const QString motivo = leitor.errorString();
        return motivo.isEmpty() ? QStringLiteral("the picture cannot be read") : motivo;
    }
    if (Truncado(formato, nome))
        return QStringLiteral("the file ends before the last of its pixels (it is cut short)");
    QImage opaca = Opaca(lida);
    if (opaca.isNull())
        return QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
            .arg(lida.width())
            .arg(lida.height());
    *imagem = std::move(opaca);
    return std::nullopt;
}

std::optional<QString> SalvaBmp(const QImage &imagem, const QString &nome) {
    // Encoded in memory first: the file then sees plain writes, whose failure (a full disk, a
    // size limit) gives the system's own reason.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "bmp");
    if (!escritor.write(imagem.convertToFormat(QImage::Format_RGB32)))
        return escritor.errorString();
    // Through QSaveFile: the old file is replaced only once the new one is complete.
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    // A write may stop short without an error; the next one then fails with the reason.
    for (qint64 feito = 0; feito < bmp.size();) {
        const qint64 n = arquivo.write(bmp.constData() + feito, bmp.size() - feito);
        if (n <= 0) {
            const QString motivo = arquivo.errorString(); // cancelWriting() replaces it
            arquivo.cancelWriting();
            return motivo;
        }
        feito += n;
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

} // namespace tessamura
