#include "picture_files.h"

#include "cores.h"
#include "diagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>
#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tessamura {

namespace {

// Looked up here rather than by asking Qt which formats it has: that question loads every
// picture plugin installed, which costs more than a whole pattern. TGA is read only by its
// extension (it has no signature); WBMP, which has none either, is only written.
constexpr FormatoDeArquivo Tabela[] = {
    {"bmp", "bmp", true, true},    {"dib", "bmp", true, false},   {"png", "png", true, true},
    {"jpg", "jpeg", true, true},   {"jpeg", "jpeg", true, true},  {"jpe", "jpeg", true, false},
    {"jfif", "jpeg", true, false}, {"heic", "heif", true, false}, {"heif", "heif", true, false},
    {"avif", "avif", true, false}, {"webp", "webp", true, true},  {"tif", "tiff", true, true},
    {"tiff", "tiff", true, true},  {"gif", "gif", true, false},   {"ppm", "ppm", true, true},
    {"pgm", "pgm", true, true},    {"pbm", "pbm", true, true},    {"xpm", "xpm", true, true},
    {"xbm", "xbm", true, true},    {"ico", "ico", true, true},    {"cur", "cur", true, true},
    {"icns", "icns", true, true},  {"tga", "tga", true, false},   {"wbmp", "wbmp", false, true},
};

QByteArray FormatoDaExtensao(const QString &nome, bool FormatoDeArquivo::*uso) {
    const QString ext = QFileInfo(nome).suffix().toLower();
    for (const FormatoDeArquivo &f : Tabela)
        if (f.*uso && ext == QLatin1String(f.extensao))
            return f.formato;
    return {};
}

QStringList Extensoes(bool FormatoDeArquivo::*uso) {
    QStringList lista;
    for (const FormatoDeArquivo &f : Tabela)
        if (f.*uso)
            lista << QString::fromLatin1(f.extensao);
    return lista;
}

QString Filtro(const QStringList &extensoes) {
    QStringList padroes;
    for (const QString &ext : extensoes)
        padroes << QStringLiteral("*.") + ext;
    return QStringLiteral("Pictures (%1)").arg(padroes.join(QLatin1Char(' ')));
}

bool LidoPeloLibheif(const QByteArray &formato) {
    return formato == "heif" || formato == "avif";
}

// HEIF and AVIF by their first box, which Qt's readers do not know.
QByteArray FormatoHeifDoConteudo(const QString &nome) {
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray inicio = arquivo.read(64);
    const auto *bytes = reinterpret_cast<const uint8_t *>(inicio.constData());
    if (heif_check_filetype(bytes, int(inicio.size())) != heif_filetype_yes_supported)
        return {};
    const heif_brand2 marca = heif_read_main_brand(bytes, int(inicio.size()));
    const bool avif =
        marca == heif_fourcc_to_brand("avif") || marca == heif_fourcc_to_brand("avis");
    return avif ? "avif" : "heif";
}

// The format that a file's content shows, when it is one that this program reads by its
// extension too. TGA has no signature: random bytes may pass for one, so it is never guessed.
QByteArray FormatoDoConteudo(const QString &nome) {
    if (QByteArray heif = FormatoHeifDoConteudo(nome); !heif.isEmpty())
        return heif;
    QByteArray formato;
    {
        const CalaDecodificadores cala;
        formato = QImageReader::imageFormat(nome);
    }
    if (formato == "tga")
        return {};
    for (const FormatoDeArquivo &f : Tabela)
        if (f.le && formato == f.formato)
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

std::span<const FormatoDeArquivo> FormatosDeArquivo() {
    return Tabela;
}

QByteArray FormatoParaLer(const QString &nome) {
    return FormatoDaExtensao(nome, &FormatoDeArquivo::le);
}

QByteArray FormatoParaGravar(const QString &nome) {
    return FormatoDaExtensao(nome, &FormatoDeArquivo::grava);
}

QStringList ExtensoesQueLe() {
    return Extensoes(&FormatoDeArquivo::le);
}

QStringList ExtensoesQueGrava() {
    return Extensoes(&FormatoDeArquivo::grava);
}

QString FiltroDeLeitura() {
    return Filtro(ExtensoesQueLe());
}

QString FiltroDeGravacao() {
    return Filtro(ExtensoesQueGrava());
}

QStringList
FiltrosPorFormato(std::initializer_list<std::pair<const char *, const char *>> formatos) {
    QStringList filtros;
    for (const auto &[nome, formato] : formatos) {
        QStringList padroes;
        for (const FormatoDeArquivo &f : Tabela)
            if (f.grava && qstrcmp(f.formato, formato) == 0)
                padroes << QStringLiteral("*.") + QString::fromLatin1(f.extensao);
        filtros << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(nome), padroes.join(u' '));
    }
    return filtros;
}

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

// The Orientation entry (tag 0x0112) of the first directory of Exif data laid out as TIFF,
// after an optional "Exif\0\0" mark; 1 when there is none.
int OrientacaoExif(QByteArrayView t) {
    if (t.startsWith(QByteArrayView("Exif\0\0", 6)))
        t = t.sliced(6);
    const bool grande = t.startsWith(QByteArrayView("MM\0*", 4));
    if (t.size() < 8 || (!grande && !t.startsWith(QByteArrayView("II*\0", 4))))
        return 1;
    const auto u16 = [&](qint64 i) {
        return grande ? qFromBigEndian<quint16>(t.data() + i)
                      : qFromLittleEndian<quint16>(t.data() + i);
    };
    const auto u32 = [&](qint64 i) {
        return qint64(grande ? qFromBigEndian<quint32>(t.data() + i)
                             : qFromLittleEndian<quint32>(t.data() + i));
    };
    const qint64 diretorio = u32(4);
    if (diretorio < 8 || diretorio + 2 > t.size())
        return 1;
    const qint64 entradas = u16(diretorio);
    for (qint64 e = diretorio + 2, k = 0; k < entradas && e + 12 <= t.size(); ++k, e += 12) {
        if (u16(e) != 0x0112)
            continue;
        const int valor = u16(e + 8); // a SHORT sits at the start of the value field
        return u16(e + 2) == 3 && valor >= 1 && valor <= 8 ? valor : 1;
    }
    return 1;
}

} // namespace

// A RIFF file of chunks, each a four-letter name, a 32-bit little-endian length and the data
// padded to an even length; the Exif data are the chunk "EXIF".
int OrientacaoDoWebp(QByteArrayView d) {
    if (d.size() < 12 || !d.startsWith("RIFF") || d.sliced(8, 4) != QByteArrayView("WEBP"))
        return 1;
    for (qint64 i = 12; i + 8 <= d.size();) {
        const qint64 tamanho = qFromLittleEndian<quint32>(d.data() + i + 4);
        if (d.sliced(i, 4) == QByteArrayView("EXIF"))
            return OrientacaoExif(d.sliced(i + 8, std::min(tamanho, d.size() - i - 8)));
        i += 8 + tamanho + (tamanho & 1);
    }
    return 1;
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

bool PassaDoLimite(QSize tamanho) {
    return qint64(tamanho.width()) * tamanho.height() * 4 > LimiteDeDecodificacao;
}

QString AlemDoLimite(QSize tamanho) {
    return QStringLiteral("the picture claims %1 x %2 pixels, more than the 1 GiB that may be "
                          "decoded (%3 pixels at 4 bytes each)")
        .arg(tamanho.width())
        .arg(tamanho.height())
        .arg(LimiteDeDecodificacao / 4);
}

QString SemMemoria(QSize tamanho) {
    return QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels")
        .arg(tamanho.width())
        .arg(tamanho.height());
}

// Whether the system gives the memory of a picture of this size; asked after a decode has
// failed, to tell that apart from damage. The pages are never touched.
bool CabeNaMemoria(QSize tamanho) {
    return !QImage(tamanho, QImage::Format_RGB32).isNull();
}

// A picture turned and mirrored upright from the Exif orientation `o`: 2 mirrors it, 3 turns
// it half round, 4 flips it, 5 flips it and turns it a quarter clockwise, 6 turns it a
// quarter clockwise, 7 mirrors and turns it so, 8 turns it a quarter anticlockwise.
QImage Endireita(QImage imagem, int o) {
    const bool espelha = o == 2 || o == 3 || o == 7, vira = o == 3 || o == 4 || o == 5;
    if (espelha || vira)
        imagem = std::move(imagem).mirrored(espelha, vira);
    if (o >= 5 && o <= 8)
        return imagem.transformed(QTransform().rotate(o == 8 ? 270 : 90));
    return imagem;
}

// Qt's WebP reader leaves the orientation that the file's Exif data record unapplied.
QImage EndireitaWebp(const QString &nome, QImage imagem) {
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return imagem;
    // Mapped rather than read: the Exif data usually come after all of the picture's bytes.
    const uchar *bytes = arquivo.map(0, arquivo.size());
    const int o = bytes ? OrientacaoDoWebp(QByteArrayView(bytes, arquivo.size()))
                        : OrientacaoDoWebp(arquivo.readAll());
    return Endireita(std::move(imagem), o);
}

// Reads `nome` strictly as `formato` with Qt's reader, with every check a loaded file goes
// through.
std::optional<QString> LeComQt(const QString &nome, const QByteArray &formato, QImage *lida) {
    const CalaDecodificadores cala;
    // Qt's decoders refuse pictures past a process-wide limit of their own, 128 MB unless set.
    QImageReader::setAllocationLimit(int(LimiteDeDecodificacao >> 20));
    QImageReader leitor(nome, formato);
    leitor.setAutoDetectImageFormat(false);
    leitor.setDecideFormatFromContent(false);
    // Upright, as photo viewers show it: JPEG and TIFF files record a turn or a mirror.
    leitor.setAutoTransform(true);
    // Say plainly when a picture is too large to decode, rather than the reader's generic text.
    const QSize declarado = leitor.size();
    if (declarado.isValid() && PassaDoLimite(declarado))
        return AlemDoLimite(declarado);
    *lida = leitor.read();
    if (lida->isNull()) {
        if (leitor.error() == QImageReader::UnsupportedFormatError)
            return QStringLiteral("no reader for %1 pictures is installed")
                .arg(QString::fromLatin1(formato));
        if (declarado.isValid() && !CabeNaMemoria(declarado))
            return SemMemoria(declarado);
        const QString motivo = leitor.errorString();
        return motivo.isEmpty() ? QStringLiteral("the picture cannot be read") : motivo;
    }
    if (Truncado(formato, nome))
        return QStringLiteral("the file ends before the last of its pixels (it is cut short)");
    if (formato == "webp") {
        const QSize tamanho = lida->size();
        *lida = EndireitaWebp(nome, std::move(*lida));
        if (lida->isNull())
            return SemMemoria(tamanho);
    }
    return std::nullopt;
}

// Owns one of libheif's objects, released by `Libera`.
template <typename T, auto Libera> struct Libheif {
    T *p = nullptr;
    Libheif() = default;
    Libheif(const Libheif &) = delete;
    Libheif &operator=(const Libheif &) = delete;
    ~Libheif() {
        if (p)
            Libera(p);
    }
};

QString MotivoDoLibheif(const heif_error &erro) {
    return QStringLiteral("the picture cannot be read (%1)").arg(QString::fromUtf8(erro.message));
}

// libheif's RGB or RGBA rows into an RGB32 or ARGB32 picture.
std::optional<QString> CopiaDoLibheif(const heif_image *decodificada, bool alfa, QImage *lida) {
    const heif_channel canal = heif_channel_interleaved;
    const int largura = heif_image_get_width(decodificada, canal);
    const int altura = heif_image_get_height(decodificada, canal);
    int passo = 0;
    const uint8_t *planos = heif_image_get_plane_readonly(decodificada, canal, &passo);
    if (!planos || largura <= 0 || altura <= 0 ||
        heif_image_get_bits_per_pixel_range(decodificada, canal) != 8)
        return QStringLiteral("the picture cannot be read (no 8-bit RGB from its decoder)");
    *lida = QImage(largura, altura, alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (lida->isNull())
        return SemMemoria(QSize(largura, altura));
    const int n = alfa ? 4 : 3;
    for (int y = 0; y < altura; ++y) {
        const uint8_t *origem = planos + qsizetype(y) * passo;
        auto *destino = reinterpret_cast<QRgb *>(lida->scanLine(y));
        for (int x = 0; x < largura; ++x, origem += n)
            destino[x] = qRgba(origem[0], origem[1], origem[2], alfa ? origem[3] : 0xFF);
    }
    return std::nullopt;
}

// Reads a HEIF or AVIF file through libheif, which applies the turn and mirror that the file
// records, as every HEIF reader must.
std::optional<QString> LeComLibheif(const QString &nome, QImage *lida) {
    const CalaDecodificadores cala;
    Libheif<heif_context, heif_context_free> contexto;
    contexto.p = heif_context_alloc();
    if (!contexto.p)
        return QStringLiteral("there is not enough memory to read the picture");
    heif_error erro =
        heif_context_read_from_file(contexto.p, QFile::encodeName(nome).constData(), nullptr);
    if (erro.code != heif_error_Ok)
        return MotivoDoLibheif(erro);
    Libheif<heif_image_handle, heif_image_handle_release> principal;
    erro = heif_context_get_primary_image_handle(contexto.p, &principal.p);
    if (erro.code != heif_error_Ok)
        return MotivoDoLibheif(erro);
    // The size shown, and the size coded, which a crop cuts down to it but which the decoder
    // allocates first.
    const QSize declarado(heif_image_handle_get_width(principal.p),
                          heif_image_handle_get_height(principal.p));
    const QSize codificado(heif_image_handle_get_ispe_width(principal.p),
                           heif_image_handle_get_ispe_height(principal.p));
    for (const QSize tamanho : {declarado, codificado})
        if (PassaDoLimite(tamanho))
            return AlemDoLimite(tamanho);
    const bool alfa = heif_image_handle_has_alpha_channel(principal.p);
    Libheif<heif_decoding_options, heif_decoding_options_free> opcoes;
    opcoes.p = heif_decoding_options_alloc();
    if (!opcoes.p)
        return SemMemoria(declarado);
    opcoes.p->convert_hdr_to_8bit = 1; // phones store 10-bit pictures too
    Libheif<heif_image, heif_image_release> decodificada;
    erro = heif_decode_image(principal.p, &decodificada.p, heif_colorspace_RGB,
                             alfa ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                             opcoes.p);
    if (erro.code == heif_error_Memory_allocation_error)
        return SemMemoria(declarado);
    if (erro.code != heif_error_Ok)
        return MotivoDoLibheif(erro);
    return CopiaDoLibheif(decodificada.p, alfa, lida);
}

std::optional<QString> LeComo(const QString &nome, const QByteArray &formato, QImage *lida) {
    return LidoPeloLibheif(formato) ? LeComLibheif(nome, lida) : LeComQt(nome, formato, lida);
}

QString Maiusculas(const QByteArray &formato) {
    return QString::fromLatin1(formato.toUpper());
}

// Reads the file as its extension says, or as its content shows when the extension is another
// format's (the canvas is saved as BMP whatever its name says) or when there is none.
std::optional<QString> Le(const QString &nome, const QByteArray &formato, QImage *lida) {
    if (formato.isEmpty()) {
        const QByteArray conteudo = FormatoDoConteudo(nome);
        if (conteudo.isEmpty())
            return QStringLiteral("the file name has no extension, and the content is no "
                                  "picture format that this program reads");
        if (const auto erro = LeComo(nome, conteudo, lida))
            return QStringLiteral("read as %1 for its content (the name has no extension): %2")
                .arg(Maiusculas(conteudo), *erro);
        return std::nullopt;
    }
    const auto erro = LeComo(nome, formato, lida);
    if (!erro)
        return std::nullopt;
    const QByteArray conteudo = FormatoDoConteudo(nome);
    if (conteudo.isEmpty() || conteudo == formato)
        return erro;
    if (const auto erroDoConteudo = LeComo(nome, conteudo, lida))
        return QStringLiteral("%1 content, not %2 as its name says: %3")
            .arg(Maiusculas(conteudo), Maiusculas(formato), *erroDoConteudo);
    return std::nullopt;
}

} // namespace

std::optional<QString> CarregaImagem(const QString &nome, QImage *imagem) {
    const QString ext = QFileInfo(nome).suffix();
    const QByteArray formato = FormatoParaLer(nome);
    if (!ext.isEmpty() && formato.isEmpty())
        return QStringLiteral("\".%1\" is not a known picture format").arg(ext);
    const QFileInfo info(nome);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a picture file");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read (permission denied)");
    QImage lida;
    if (const auto erro = Le(nome, formato, &lida))
        return erro;
    QImage opaca = Opaca(lida);
    if (opaca.isNull())
        return SemMemoria(lida.size());
    *imagem = std::move(opaca);
    return std::nullopt;
}

QSize TamanhoQueCabe(QSize tamanho, QSize caixa) {
    if (tamanho.width() <= caixa.width() && tamanho.height() <= caixa.height())
        return tamanho;
    // The side that reaches past the box the most by proportion is the one that meets it.
    const long double escala = std::min((long double)caixa.width() / tamanho.width(),
                                        (long double)caixa.height() / tamanho.height());
    const auto lado = [escala](int l, int maximo) {
        return std::clamp(int(std::nearbyint(l * escala)), 1, maximo);
    };
    return QSize(lado(tamanho.width(), caixa.width()), lado(tamanho.height(), caixa.height()));
}

std::optional<QString> Reduz(const QImage &imagem, QSize tamanho, QImage *reduzida) {
    // Qt's smooth scaling, when it shrinks, averages the source pixels that each new pixel
    // covers, in parts where it covers them in part.
    QImage r = imagem.scaled(tamanho, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);
    if (r.isNull())
        return SemMemoria(tamanho);
    *reduzida = std::move(r);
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

std::optional<QString> SalvaImagem(const QImage &imagem, const QString &nome) {
    const QString ext = QFileInfo(nome).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return SalvaBmp(imagem, nome);
    const QByteArray formato = FormatoParaGravar(nome);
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
