#include "picture_files.h"

#include "diagnostics.h"
#include "estado.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tessamura {

namespace {

// Picture formats by file extension. Looked up here rather than by asking Qt which formats
// it reads: that question loads every picture plugin installed, which costs more than a
// whole pattern.
const QHash<QString, QByteArray> &Formatos() {
    static const QHash<QString, QByteArray> formatos{
        {"bmp", "bmp"},   {"dib", "bmp"},  {"xpm", "xpm"},   {"png", "png"},   {"pbm", "pbm"},
        {"pgm", "pgm"},   {"ppm", "ppm"},  {"jpg", "jpeg"},  {"jpeg", "jpeg"}, {"jpe", "jpeg"},
        {"jfif", "jpeg"}, {"ico", "ico"},  {"icns", "icns"}, {"cur", "cur"},   {"gif", "gif"},
        {"tga", "tga"},   {"tif", "tiff"}, {"tiff", "tiff"}, {"webp", "webp"}, {"xbm", "xbm"},
    };
    return formatos;
}

QByteArray FormatoDaExtensao(const QString &nome) {
    return Formatos().value(QFileInfo(nome).suffix().toLower());
}

// The format that a file's content shows, when it is one that this program reads by its
// extension too. TGA has no signature: random bytes may pass for one, so it is never guessed.
QByteArray FormatoDoConteudo(const QString &nome) {
    QByteArray formato;
    {
        const CalaDecodificadores cala;
        formato = QImageReader::imageFormat(nome);
    }
    if (formato == "tga")
        return {};
    for (const QByteArray &conhecido : Formatos())
        if (formato == conhecido)
            return formato;
    return {};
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

} // namespace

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
    if (!semCompressao)
        return inicio + tamanho <= d.size();
    if (largura < 0)
        return false; // a negative width: no picture at all
    // Row length times row count may pass 64 bits; the rows that fit do not.
    const qint64 linha = (largura * bits + 31) / 32 * 4, resto = d.size() - inicio;
    return resto >= 0 && (linha == 0 || std::abs(altura) <= resto / linha);
}

// The segments before the first scan are stepped over by their lengths (an embedded thumbnail
// has its own marker); inside the scans a byte 0xFF is followed by 0x00 or a restart number,
// never by 0xD9.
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

namespace {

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

// Reads `nome` strictly as `formato`, with every check a loaded file goes through.
std::optional<QString> LeComo(const QString &nome, const QByteArray &formato, QImage *lida) {
    const CalaDecodificadores cala;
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
    *lida = leitor.read();
    if (lida->isNull()) {
        if (leitor.error() == QImageReader::UnsupportedFormatError)
            return QStringLiteral("no reader for %1 pictures is installed")
                .arg(QString::fromLatin1(formato));
        const QString motivo = leitor.errorString();
        return motivo.isEmpty() ? QStringLiteral("the picture cannot be read") : motivo;
    }
    if (Truncado(formato, nome))
        return QStringLiteral("the file ends before the last of its pixels (it is cut short)");
    return std::nullopt;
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
    // The extension's format first. A file whose content is another picture format (the
    // canvas is saved as BMP whatever its name says) is then read as what it holds.
    QImage lida;
    if (const auto erro = LeComo(nome, formato, &lida)) {
        const QByteArray conteudo = FormatoDoConteudo(nome);
        if (conteudo.isEmpty() || conteudo == formato)
            return erro;
        if (const auto erroDoConteudo = LeComo(nome, conteudo, &lida))
            return QStringLiteral("%1 content, not %2 as its name says: %3")
                .arg(QString::fromLatin1(conteudo.toUpper()),
                     QString::fromLatin1(formato.toUpper()), *erroDoConteudo);
    }
    QImage opaca = Opaca(lida);
    if (opaca.isNull())
        return QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
            .arg(lida.width())
            .arg(lida.height());
    *imagem = std::move(opaca);
    return std::nullopt;
}

namespace {

// Writes all of `n` bytes. A write may stop short without an error; the next one then fails
// with the system's reason (a full disk, a size limit), which is returned.
std::optional<QString> EscreveTudo(QSaveFile &arquivo, const char *dados, qint64 n) {
    for (qint64 feito = 0; feito < n;) {
        const qint64 escrito = arquivo.write(dados + feito, n - feito);
        if (escrito <= 0)
            return arquivo.errorString();
        feito += escrito;
    }
    return std::nullopt;
}

// Writes a w x h picture as a 24-bit BMP, rows bottom up as the format has them, each asked of
// `linha` just before it is written. Encoded here rather than by Qt's writer, which first loads
// every picture plugin installed to ask whether one of them writes BMP; and a block at a time,
// so that the file's bytes never all sit in memory at once.
std::optional<QString> EscreveBmp(QSaveFile &arquivo, int32_t largura, int32_t altura,
                                  QPoint pontosPorMetro, const LinhaDeCima &linha) {
    const qint64 bytesLinha = (qint64(largura) * 3 + 3) / 4 * 4;
    constexpr qint64 Cabecalho = 14 + 40;
    const qint64 dados = bytesLinha * altura;
    // A block of whole rows, 64 KiB or one row if that is longer.
    const qint64 linhasPorBloco =
        std::max<qint64>(1, (64 * 1024) / std::max<qint64>(bytesLinha, 1));
    QByteArray bloco(std::max(Cabecalho, linhasPorBloco * bytesLinha), '\0');
    char *p = bloco.data();
    const auto u16 = [&p](quint16 v) { qToLittleEndian(v, p), p += 2; };
    const auto u32 = [&p](quint32 v) { qToLittleEndian(v, p), p += 4; };
    *p++ = 'B', *p++ = 'M';
    u32(quint32(Cabecalho + dados)), u32(0), u32(Cabecalho);
    u32(40), u32(largura), u32(altura), u16(1), u16(24), u32(0), u32(quint32(dados));
    u32(quint32(pontosPorMetro.x())), u32(quint32(pontosPorMetro.y())), u32(0), u32(0);
    if (const auto erro = EscreveTudo(arquivo, bloco.constData(), Cabecalho))
        return erro;
    for (int32_t y = altura - 1; y >= 0;) {
        p = bloco.data();
        for (qint64 k = 0; k < linhasPorBloco && y >= 0; ++k, --y, p += bytesLinha) {
            const QRgb *origem = linha(y);
            auto *destino = reinterpret_cast<uchar *>(p);
            for (int32_t x = 0; x < largura; ++x) {
                *destino++ = uchar(qBlue(origem[x]));
                *destino++ = uchar(qGreen(origem[x]));
                *destino++ = uchar(qRed(origem[x]));
            }
            while (destino < reinterpret_cast<uchar *>(p + bytesLinha))
                *destino++ = 0;
        }
        if (const auto erro = EscreveTudo(arquivo, bloco.constData(), p - bloco.constData()))
            return erro;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> LimiteDoBmp(qint64 largura, qint64 altura) {
    // The header keeps the sides as signed 32-bit numbers and the file's size as an unsigned one.
    if (largura > std::numeric_limits<int32_t>::max() ||
        altura > std::numeric_limits<int32_t>::max() ||
        14 + 40 + (largura * 3 + 3) / 4 * 4 * altura > std::numeric_limits<quint32>::max())
        return QStringLiteral("a picture of %1 x %2 pixels is too large for a BMP file, which "
                              "holds at most 4 GiB")
            .arg(largura)
            .arg(altura);
    return std::nullopt;
}

std::optional<QString> SalvaBmpDeLinhas(int32_t largura, int32_t altura, QPoint pontosPorMetro,
                                        const LinhaDeCima &linha, const QString &nome) {
    if (const auto erro = LimiteDoBmp(largura, altura))
        return erro;
    // Through QSaveFile: the old file is replaced only once the new one is complete.
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    if (const auto erro = EscreveBmp(arquivo, largura, altura, pontosPorMetro, linha)) {
        arquivo.cancelWriting(); // which replaces the error string
        return erro;
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

std::optional<QString> SalvaBmp(const QImage &imagem, const QString &nome) {
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull() && !imagem.isNull())
        return QStringLiteral("not enough memory to convert the picture");
    return SalvaBmpDeLinhas(
        rgb.width(), rgb.height(), QPoint(rgb.dotsPerMeterX(), rgb.dotsPerMeterY()),
        [&rgb](int32_t y) { return reinterpret_cast<const QRgb *>(rgb.constScanLine(y)); }, nome);
}

namespace {

// The formats that a picture may be written in, by extension. A fixed table rather than asking
// Qt which formats it writes: that question loads every picture plugin there is, and costs a
// script that runs the render tool thousands of times more than the whole pattern does.
QByteArray FormatoDeEscrita(const QString &nome) {
    static const std::pair<const char *, const char *> formatos[] = {
        {"png", "png"},  {"jpg", "jpeg"},  {"jpeg", "jpeg"}, {"ppm", "ppm"},   {"pgm", "pgm"},
        {"pbm", "pbm"},  {"xpm", "xpm"},   {"xbm", "xbm"},   {"ico", "ico"},   {"cur", "cur"},
        {"tif", "tiff"}, {"tiff", "tiff"}, {"webp", "webp"}, {"icns", "icns"}, {"wbmp", "wbmp"},
    };
    const QString ext = QFileInfo(nome).suffix().toLower();
    for (const auto &[extensao, formato] : formatos)
        if (ext == QLatin1String(extensao))
            return formato;
    return {};
}

} // namespace

std::optional<QString> SalvaImagem(const QImage &imagem, const QString &nome) {
    const QString ext = QFileInfo(nome).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return SalvaBmp(imagem, nome);
    const QByteArray formato = FormatoDeEscrita(nome);
    if (formato.isEmpty())
        return QStringLiteral("cannot tell a picture format from the name");
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    QImageWriter escritor(&arquivo, formato);
    bool escreveu;
    {
        const CalaDecodificadores cala; // libpng reports a failed write on stderr as well
        escreveu = escritor.write(imagem);
    }
    if (!escreveu) {
        arquivo.cancelWriting();
        return escritor.error() == QImageWriter::UnsupportedFormatError
                   ? QStringLiteral("no writer for %1 pictures is installed")
                         .arg(QString::fromLatin1(formato))
                   : escritor.errorString();
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

} // namespace tessamura
