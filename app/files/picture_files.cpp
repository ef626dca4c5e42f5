#include "picture_files.h"

#include "colour.h"
#include "cores.h"
#include "diagnostics.h"
#include "jpeg_reader.h"
#include "tiff_reader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>
#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace tessamura {

namespace {

// Looked up here rather than by asking Qt which formats it has: that question loads every
// picture plugin installed, which costs more than a whole pattern. TGA is read only by its
// extension (it has no signature); WBMP, which has none either, is only written.
constexpr FormatoDeArquivo Tabela[] = {
    {"bmp", "bmp"},   {"dib", "bmp"},   {"png", "png"},   {"jpg", "jpeg"},  {"jpeg", "jpeg"},
    {"jpe", "jpeg"},  {"jfif", "jpeg"}, {"heic", "heif"}, {"heif", "heif"}, {"avif", "avif"},
    {"webp", "webp"}, {"tif", "tiff"},  {"tiff", "tiff"}, {"gif", "gif"},   {"ppm", "ppm"},
    {"pgm", "pgm"},   {"pbm", "pbm"},   {"xpm", "xpm"},   {"xbm", "xbm"},   {"ico", "ico"},
    {"cur", "cur"},   {"icns", "icns"}, {"tga", "tga"},
};

// The formats offered in the tile dialog first, in the order it offers them. WBMP, which has no
// signature, is only written. A side of JPEG holds 65 500 pixels (libjpeg's JPEG_MAX_DIMENSION)
// and one of WebP 16 383; the streamed formats otherwise hold what a 32-bit side holds, and
// those made whole MaxPixelsInteiro in all.
constexpr qint64 LadoJpeg = 65500, LadoWebp = 16383;
constexpr FormatoDeGravacao Gravacao[] = {
    {"png", "png", "PNG", FormatoPoster::Png, MaxLadoPoster},
    {"jpg", "jpeg", "JPEG", FormatoPoster::Jpeg, LadoJpeg},
    {"jpeg", "jpeg", "JPEG", FormatoPoster::Jpeg, LadoJpeg},
    {"webp", "webp", "WebP", FormatoPoster::Inteiro, LadoWebp},
    {"tif", "tiff", "TIFF", FormatoPoster::Tiff, MaxLadoPoster},
    {"tiff", "tiff", "TIFF", FormatoPoster::Tiff, MaxLadoPoster},
    {"bmp", "bmp", "BMP", FormatoPoster::Bmp, MaxLadoPoster},
    {"ppm", "ppm", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"pgm", "pgm", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"pbm", "pbm", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"xpm", "xpm", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"xbm", "xbm", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"ico", "ico", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"cur", "cur", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"icns", "icns", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
    {"wbmp", "wbmp", nullptr, FormatoPoster::Inteiro, MaxLadoPoster},
};

QString Extensao(const QString &nome) {
    return QFileInfo(nome).suffix().toLower();
}

template <typename Formato> QStringList Extensoes(std::span<const Formato> tabela) {
    QStringList lista;
    for (const Formato &f : tabela)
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
        if (formato == f.formato)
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

bool TrocaOsLados(int o) {
    return o >= 5 && o <= 8;
}

QString SemMemoria(QSize tamanho) {
    return QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels")
        .arg(tamanho.width())
        .arg(tamanho.height());
}

std::span<const FormatoDeArquivo> FormatosDeArquivo() {
    return Tabela;
}

std::span<const FormatoDeGravacao> FormatosDeGravacao() {
    return Gravacao;
}

const FormatoDeGravacao *FormatoDeGravacaoDe(const QString &nome) {
    const QString ext = Extensao(nome);
    for (const FormatoDeGravacao &f : Gravacao)
        if (ext == QLatin1String(f.extensao))
            return &f;
    return nullptr;
}

Falha LimiteDeGravacao(const FormatoDeGravacao &f, qint64 largura, qint64 altura) {
    const QString tamanho = QStringLiteral("%1 x %2").arg(largura).arg(altura);
    if (largura < 1 || altura < 1)
        return QStringLiteral("a picture of %1 pixels has nothing in it").arg(tamanho);
    if (largura > MaxLadoPoster || altura > MaxLadoPoster)
        return QStringLiteral("%1 is too large: a side holds at most %2 pixels")
            .arg(tamanho)
            .arg(MaxLadoPoster);
    if (f.escrita == FormatoPoster::Inteiro && largura * altura > MaxPixelsInteiro)
        return QStringLiteral("%1 is too large: a canvas holds at most %2 pixels (2 GiB at 4 "
                              "bytes a pixel), e.g. 23170x23170, except in PNG, TIFF, JPEG and "
                              "BMP")
            .arg(tamanho)
            .arg(MaxPixelsInteiro);
    if (largura > f.maiorLado || altura > f.maiorLado)
        return QStringLiteral("%1 is too large for a %2 file, whose sides hold at most %3 pixels")
            .arg(tamanho, f.nome ? QString::fromLatin1(f.nome)
                                 : QString::fromLatin1(QByteArray(f.formato).toUpper()))
            .arg(f.maiorLado);
    if (f.escrita == FormatoPoster::Bmp)
        return LimiteDoBmp(largura, altura);
    return std::nullopt;
}

QByteArray FormatoParaLer(const QString &nome) {
    const QString ext = Extensao(nome);
    for (const FormatoDeArquivo &f : Tabela)
        if (ext == QLatin1String(f.extensao))
            return f.formato;
    return {};
}

QStringList ExtensoesQueLe() {
    return Extensoes(FormatosDeArquivo());
}

QStringList ExtensoesQueGrava() {
    return Extensoes(FormatosDeGravacao());
}

QString FiltroDeLeitura() {
    return Filtro(ExtensoesQueLe());
}

QString FiltroDeGravacao() {
    return Filtro(ExtensoesQueGrava());
}

QStringList FiltrosDoTile() {
    QStringList filtros;
    QString anterior;
    for (const FormatoDeGravacao &f : Gravacao) {
        if (!f.nome)
            continue;
        const QString padrao = QStringLiteral("*.") + QString::fromLatin1(f.extensao);
        // The rows of one format stand together: "JPEG (*.jpg *.jpeg)".
        if (anterior == QLatin1String(f.nome))
            filtros.last().insert(filtros.last().size() - 1, u' ' + padrao);
        else
            filtros << QStringLiteral("%1 (%2)").arg(QLatin1String(f.nome), padrao);
        anterior = QLatin1String(f.nome);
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

// Qt decodes a BMP that stops short without an error, filling the missing pixels with grey or
// with whatever the memory held; such a file is refused. (JPEG is read by libjpeg itself,
// which says so.)
bool Truncado(const QByteArray &formato, const QString &nome) {
    if (formato != "bmp")
        return false;
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    return !BmpCompleto(arquivo.readAll());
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
    if (TrocaOsLados(o))
        return imagem.transformed(QTransform().rotate(o == 8 ? 270 : 90));
    return imagem;
}

// The orientation that a WebP file's Exif data record, which Qt's reader leaves unapplied.
int OrientacaoDoArquivoWebp(const QString &nome) {
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return 1;
    // Mapped rather than read: the Exif data usually come after all of the picture's bytes.
    const uchar *bytes = arquivo.map(0, arquivo.size());
    return bytes ? OrientacaoDoWebp(QByteArrayView(bytes, arquivo.size()))
                 : OrientacaoDoWebp(arquivo.readAll());
}

// A C stream of the file, closed with it.
struct ArquivoC {
    std::FILE *f;
    explicit ArquivoC(const QString &nome) : f(std::fopen(QFile::encodeName(nome), "rb")) {}
    ~ArquivoC() {
        if (f)
            std::fclose(f);
    }
    ArquivoC(const ArquivoC &) = delete;
    ArquivoC &operator=(const ArquivoC &) = delete;
    QString Motivo() const {
        return QStringLiteral("the file cannot be opened (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
};

// ---- What each reader says of the picture before its pixels

// The size of a picture as stored, and whether its orientation swaps its sides. An invalid
// size when the reader cannot tell it without decoding.
struct Cabecalho {
    QSize guardado;
    bool trocaLados = false;
};

Falha CabecalhoDoQt(const QString &nome, const QByteArray &formato, Cabecalho *c) {
    const CalaDecodificadores cala;
    QImageReader leitor(nome, formato);
    leitor.setAutoDetectImageFormat(false);
    leitor.setDecideFormatFromContent(false);
    if (!leitor.canRead()) {
        if (leitor.error() == QImageReader::UnsupportedFormatError &&
            !QImageReader::supportedImageFormats().contains(formato))
            return QStringLiteral("no reader for %1 pictures is installed")
                .arg(QString::fromLatin1(formato));
        return QStringLiteral("the content is no %1 picture").arg(QString::fromLatin1(formato));
    }
    c->guardado = leitor.size();
    if (formato == "tiff")
        c->trocaLados = leitor.transformation() & QImageIOHandler::TransformationRotate90;
    else if (formato == "webp")
        c->trocaLados = TrocaOsLados(OrientacaoDoArquivoWebp(nome));
    return std::nullopt;
}

Falha CabecalhoDoJpeg(const QString &nome, Cabecalho *c) {
    const ArquivoC arquivo(nome);
    if (!arquivo.f)
        return arquivo.Motivo();
    CabecalhoJpeg h;
    if (auto erro = LeCabecalhoJpeg(arquivo.f, &h))
        return erro;
    c->guardado = h.tamanho;
    c->trocaLados = TrocaOsLados(h.orientacao);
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

// A HEIF or AVIF file's primary picture, its boxes read but nothing decoded.
struct Heif {
    Libheif<heif_context, heif_context_free> contexto;
    Libheif<heif_image_handle, heif_image_handle_release> principal;
};

Falha AbreHeif(const QString &nome, Heif *h) {
    h->contexto.p = heif_context_alloc();
    if (!h->contexto.p)
        return QStringLiteral("there is not enough memory to read the picture");
    heif_error erro =
        heif_context_read_from_file(h->contexto.p, QFile::encodeName(nome).constData(), nullptr);
    if (erro.code != heif_error_Ok)
        return MotivoDoLibheif(erro);
    erro = heif_context_get_primary_image_handle(h->contexto.p, &h->principal.p);
    if (erro.code != heif_error_Ok)
        return MotivoDoLibheif(erro);
    // The size coded, which a crop cuts down but which the decoder allocates first.
    const QSize codificado(heif_image_handle_get_ispe_width(h->principal.p),
                           heif_image_handle_get_ispe_height(h->principal.p));
    if (PassaDoLimite(codificado))
        return AlemDoLimite(codificado);
    return std::nullopt;
}

// libheif gives the size shown, turned as the file records: that is the size upright.
Falha CabecalhoDoHeif(const QString &nome, Cabecalho *c) {
    const CalaDecodificadores cala;
    Heif h;
    if (auto erro = AbreHeif(nome, &h))
        return erro;
    c->guardado = QSize(heif_image_handle_get_width(h.principal.p),
                        heif_image_handle_get_height(h.principal.p));
    return std::nullopt;
}

Falha CabecalhoComo(const QString &nome, const QByteArray &formato, Cabecalho *c) {
    if (formato == "jpeg")
        return CabecalhoDoJpeg(nome, c);
    if (LidoPeloLibheif(formato))
        return CabecalhoDoHeif(nome, c);
    return CabecalhoDoQt(nome, formato, c);
}

// ---- The pixels

// Reads `nome` strictly as `formato` with Qt's reader, with every check a loaded file goes
// through, and the colour description that the file holds.
Falha LeComQt(const QString &nome, const QByteArray &formato, Decodificada *d) {
    if (formato == "tiff") {
        bool lida = false;
        if (auto erro = LeCmykDoTiff(nome, d, &lida))
            return erro;
        if (lida)
            return std::nullopt;
    }
    const CalaDecodificadores cala;
    // Qt's decoders refuse pictures past a process-wide limit of their own, 128 MB unless set.
    QImageReader::setAllocationLimit(int(LimiteDeDecodificacao >> 20));
    QImageReader leitor(nome, formato);
    leitor.setAutoDetectImageFormat(false);
    leitor.setDecideFormatFromContent(false);
    // Upright, as photo viewers show it: TIFF files record a turn or a mirror.
    leitor.setAutoTransform(true);
    // Say plainly when a picture is too large to decode, rather than the reader's generic text.
    const QSize declarado = leitor.size();
    if (declarado.isValid() && PassaDoLimite(declarado))
        return AlemDoLimite(declarado);
    Decodificada lida;
    lida.imagem = leitor.read();
    if (lida.imagem.isNull()) {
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
    if (formato == "webp")
        lida.orientacao = OrientacaoDoArquivoWebp(nome);
    if (formato == "tiff") {
        lida.cor.icc = PerfilDoTiff(nome);
    } else if (formato == "png" || formato == "webp") {
        QFile arquivo(nome);
        if (arquivo.open(QIODevice::ReadOnly))
            lida.cor.icc = formato == "png" ? PerfilDoPng(arquivo) : PerfilDoWebp(arquivo);
    }
    *d = std::move(lida);
    return std::nullopt;
}

// A JPEG whole, or, with `reduzida` valid, at libjpeg's smallest reduction that leaves at least
// twice that size (so that the area average still makes every pixel of it) and averaged down to
// it as it is decoded.
Falha LeJpeg(const QString &nome, QSize reduzida, Decodificada *d) {
    const ArquivoC arquivo(nome);
    if (!arquivo.f)
        return arquivo.Motivo();
    if (!reduzida.isValid())
        return DecodificaJpeg(arquivo.f, 1, d);
    CabecalhoJpeg h;
    if (auto erro = LeCabecalhoJpeg(arquivo.f, &h))
        return erro;
    const QSize guardada = TrocaOsLados(h.orientacao) ? reduzida.transposed() : reduzida;
    std::rewind(arquivo.f);
    return DecodificaJpegEmMedia(arquivo.f, ReducaoJpeg(h.tamanho, guardada * 2), guardada, d);
}

// libheif's RGB or RGBA rows into an RGB32 or ARGB32 picture.
Falha CopiaDoLibheif(const heif_image *decodificada, bool alfa, QImage *lida) {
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

// The colours that a HEIF picture's boxes say its numbers mean: an ICC profile, else the
// primaries and transfer of its nclx box.
DescricaoDeCor CorDoHeif(const heif_image_handle *principal) {
    DescricaoDeCor cor;
    const heif_color_profile_type tipo = heif_image_handle_get_color_profile_type(principal);
    if (tipo == heif_color_profile_type_rICC || tipo == heif_color_profile_type_prof) {
        cor.icc.resize(qsizetype(heif_image_handle_get_raw_color_profile_size(principal)));
        if (heif_image_handle_get_raw_color_profile(principal, cor.icc.data()).code !=
            heif_error_Ok)
            cor.icc.clear();
        return cor;
    }
    heif_color_profile_nclx *nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(principal, &nclx).code != heif_error_Ok || !nclx)
        return cor;
    CorNclx n;
    n.vermelho[0] = nclx->color_primary_red_x, n.vermelho[1] = nclx->color_primary_red_y;
    n.verde[0] = nclx->color_primary_green_x, n.verde[1] = nclx->color_primary_green_y;
    n.azul[0] = nclx->color_primary_blue_x, n.azul[1] = nclx->color_primary_blue_y;
    n.branco[0] = nclx->color_primary_white_x, n.branco[1] = nclx->color_primary_white_y;
    n.transferencia = int(nclx->transfer_characteristics);
    heif_nclx_color_profile_free(nclx);
    cor.nclx = n;
    return cor;
}

// Reads a HEIF or AVIF file through libheif, which applies the turn and mirror that the file
// records, as every HEIF reader must, and decodes on every core.
Falha LeComLibheif(const QString &nome, Decodificada *d) {
    const CalaDecodificadores cala;
    Heif h;
    if (auto erro = AbreHeif(nome, &h))
        return erro;
    heif_context_set_max_decoding_threads(
        h.contexto.p, int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u)));
    const QSize declarado(heif_image_handle_get_width(h.principal.p),
                          heif_image_handle_get_height(h.principal.p));
    if (PassaDoLimite(declarado))
        return AlemDoLimite(declarado);
    const bool alfa = heif_image_handle_has_alpha_channel(h.principal.p);
    Libheif<heif_decoding_options, heif_decoding_options_free> opcoes;
    opcoes.p = heif_decoding_options_alloc();
    if (!opcoes.p)
        return SemMemoria(declarado);
    opcoes.p->convert_hdr_to_8bit = 1; // phones store 10-bit pictures too
    Libheif<heif_image, heif_image_release> decodificada;
    const heif_error erro = heif_decode_image(
        h.principal.p, &decodificada.p, heif_colorspace_RGB,
        alfa ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, opcoes.p);
    if (erro.code == heif_error_Memory_allocation_error)
        return SemMemoria(declarado);
    if (erro.code != heif_error_Ok)
        return MotivoDoLibheif(erro);
    Decodificada lida;
    if (auto falha = CopiaDoLibheif(decodificada.p, alfa, &lida.imagem))
        return falha;
    lida.cor = CorDoHeif(h.principal.p);
    *d = std::move(lida);
    return std::nullopt;
}

// Decodes `nome` as `formato`: whole, or, where its reader can make it smaller for less (a
// JPEG) and `reduzida` is valid, already shrunk to that size upright (d->media).
Falha DecodificaComo(const QString &nome, const QByteArray &formato, QSize reduzida,
                     Decodificada *d) {
    if (formato == "jpeg")
        return LeJpeg(nome, reduzida, d);
    if (LidoPeloLibheif(formato))
        return LeComLibheif(nome, d);
    return LeComQt(nome, formato, d);
}

// The decoded picture as a motif: sRGB, upright, opaque. `d` goes on holding what it told of
// the picture, not its pixels.
Falha ComoMotivo(Decodificada &d, QImage *imagem) {
    if (auto erro = ParaSrgb(&d))
        return erro;
    const QSize guardado = d.imagem.size();
    QImage endireitada = Endireita(std::move(d.imagem), d.orientacao);
    if (endireitada.isNull())
        return SemMemoria(guardado);
    QImage opaca = Opaca(endireitada);
    if (opaca.isNull())
        return SemMemoria(endireitada.size());
    // Its numbers are sRGB now, whatever Qt's reader read of the file's description.
    opaca.setColorSpace(QColorSpace());
    *imagem = std::move(opaca);
    return std::nullopt;
}

QString Maiusculas(const QByteArray &formato) {
    return QString::fromLatin1(formato.toUpper());
}

// Reads the header of `nome` as its extension says, or as its content shows when the extension
// is another format's (the canvas is saved as BMP whatever its name says) or when there is none.
// `contexto` gets what the errors of the decode are to start with.
Falha CabecalhoDoArquivo(const QString &nome, const QByteArray &extensao, QByteArray *formato,
                         QString *contexto, Cabecalho *c) {
    if (extensao.isEmpty()) {
        const QByteArray conteudo = FormatoDoConteudo(nome);
        if (conteudo.isEmpty())
            return QStringLiteral("the file name has no extension, and the content is no "
                                  "picture format that this program reads");
        *formato = conteudo;
        *contexto = QStringLiteral("read as %1 for its content (the name has no extension): %2")
                        .arg(Maiusculas(conteudo));
        if (const auto erro = CabecalhoComo(nome, conteudo, c))
            return contexto->arg(*erro);
        return std::nullopt;
    }
    const auto erro = CabecalhoComo(nome, extensao, c);
    if (!erro) {
        *formato = extensao;
        *contexto = QStringLiteral("%1");
        return std::nullopt;
    }
    const QByteArray conteudo = FormatoDoConteudo(nome);
    if (conteudo.isEmpty() || conteudo == extensao)
        return erro;
    *formato = conteudo;
    *contexto = QStringLiteral("%1 content, not %2 as its name says: %3")
                    .arg(Maiusculas(conteudo), Maiusculas(extensao));
    *c = Cabecalho();
    if (const auto erroDoConteudo = CabecalhoComo(nome, conteudo, c))
        return contexto->arg(*erroDoConteudo);
    return std::nullopt;
}

} // namespace

Falha AbreImagem(const QString &nome, ImagemAberta *aberta) {
    const QString ext = QFileInfo(nome).suffix();
    const QByteArray extensao = FormatoParaLer(nome);
    if (!ext.isEmpty() && extensao.isEmpty())
        return QStringLiteral("\".%1\" is not a known picture format").arg(ext);
    const QFileInfo info(nome);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a picture file");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read (permission denied)");
    ImagemAberta a;
    a.nome = nome;
    Cabecalho c;
    if (auto erro = CabecalhoDoArquivo(nome, extensao, &a.formato, &a.contexto, &c))
        return erro;
    if (c.guardado.isValid()) {
        if (PassaDoLimite(c.guardado))
            return a.contexto.arg(AlemDoLimite(c.guardado));
        a.tamanho = c.trocaLados ? c.guardado.transposed() : c.guardado;
    } else {
        // No size before the pixels: the picture is decoded whole now.
        Decodificada d;
        if (auto erro = DecodificaComo(nome, a.formato, QSize(), &d))
            return a.contexto.arg(*erro);
        if (auto erro = ComoMotivo(d, &a.inteira))
            return a.contexto.arg(*erro);
        a.tamanho = a.inteira.size();
    }
    *aberta = std::move(a);
    return std::nullopt;
}

Falha DecodificaImagem(const ImagemAberta &aberta, QSize reduzida, QImage *imagem) {
    QImage motivo = aberta.inteira;
    if (motivo.isNull()) {
        Decodificada d;
        if (auto erro = DecodificaComo(aberta.nome, aberta.formato, reduzida, &d))
            return aberta.contexto.arg(*erro);
        const bool media = d.media;
        if (auto erro = ComoMotivo(d, &motivo))
            return aberta.contexto.arg(*erro);
        // A header that lies about the size: what was asked about it does not hold. (An
        // average made as the rows came has the size asked, from that very header.)
        if (!media && motivo.size() != aberta.tamanho)
            return aberta.contexto.arg(
                QStringLiteral("its header claims %1 x %2 pixels, but it holds %3 x %4")
                    .arg(aberta.tamanho.width())
                    .arg(aberta.tamanho.height())
                    .arg(motivo.width())
                    .arg(motivo.height()));
    }
    if (reduzida.isValid() && reduzida != motivo.size())
        if (auto erro = Reduz(motivo, reduzida, &motivo))
            return aberta.contexto.arg(*erro);
    *imagem = std::move(motivo);
    return std::nullopt;
}

void PreparaDecodificacao() {
    // Qt's decoders refuse pictures past a process-wide limit of their own, 128 MB unless set.
    QImageReader::setAllocationLimit(int(LimiteDeDecodificacao >> 20));
}

Falha DecodificaPng(const QByteArray &png, bool opaca, QImage *imagem, bool cala) {
    QBuffer buffer;
    buffer.setData(png);
    if (!buffer.open(QIODevice::ReadOnly))
        return QStringLiteral("the picture cannot be read");
    Decodificada d;
    {
        std::optional<CalaDecodificadores> calado;
        if (cala) {
            calado.emplace();
            PreparaDecodificacao();
        }
        QImageReader leitor(&buffer, "png");
        leitor.setAutoDetectImageFormat(false);
        leitor.setDecideFormatFromContent(false);
        const QSize declarado = leitor.size();
        if (!declarado.isValid())
            return QStringLiteral("it is not a PNG picture");
        if (PassaDoLimite(declarado))
            return AlemDoLimite(declarado);
        d.imagem = leitor.read();
        if (d.imagem.isNull()) {
            if (!CabeNaMemoria(declarado))
                return SemMemoria(declarado);
            const QString motivo = leitor.errorString();
            return motivo.isEmpty() ? QStringLiteral("the picture cannot be read") : motivo;
        }
        if (d.imagem.size() != declarado)
            return QStringLiteral("its header claims %1 x %2 pixels, but it holds %3 x %4")
                .arg(declarado.width())
                .arg(declarado.height())
                .arg(d.imagem.width())
                .arg(d.imagem.height());
    }
    buffer.seek(0);
    d.cor.icc = PerfilDoPng(buffer);
    if (opaca)
        return ComoMotivo(d, imagem);
    if (auto erro = ParaSrgb(&d))
        return erro;
    QImage com = d.imagem.convertToFormat(QImage::Format_ARGB32);
    if (com.isNull())
        return SemMemoria(d.imagem.size());
    com.setColorSpace(QColorSpace());
    *imagem = std::move(com);
    return std::nullopt;
}

QImage Achatada(const QImage &imagem) {
    return Opaca(imagem);
}

Falha CarregaImagem(const QString &nome, QImage *imagem) {
    ImagemAberta aberta;
    if (auto erro = AbreImagem(nome, &aberta))
        return erro;
    return DecodificaImagem(aberta, QSize(), imagem);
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

Falha Reduz(const QImage &imagem, QSize tamanho, QImage *reduzida) {
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return SemMemoria(imagem.size());
    QImage r;
    try {
        MediaDeAreas media(rgb.size(), tamanho);
        for (int y = 0; y < rgb.height(); ++y)
            media.Linha(y, reinterpret_cast<const QRgb *>(rgb.constScanLine(y)));
        r = media.Resultado();
    } catch (const std::bad_alloc &) {
    }
    if (r.isNull())
        return SemMemoria(tamanho);
    *reduzida = std::move(r);
    return std::nullopt;
}

std::vector<MediaDeAreas::Parte> MediaDeAreas::Partes(int origem, int destino) {
    // A new pixel covers `escala` >= 1 source pixels, so a source pixel falls in one new pixel
    // or across the border of two.
    const long double escala = (long double)origem / destino;
    std::vector<Parte> partes(static_cast<size_t>(origem));
    for (int i = 0; i < origem; ++i) {
        const int n = std::min(int(i / escala), destino - 1);
        const long double fim = (n + 1) * escala;
        partes[size_t(i)] = {n, float(std::min<long double>(1, fim - i))};
    }
    return partes;
}

MediaDeAreas::MediaDeAreas(QSize origem, QSize destino)
    : origem_(origem), destino_(destino), colunas_(Partes(origem.width(), destino.width())),
      linhas_(Partes(origem.height(), destino.height())), linha_(size_t(destino.width()) * 3),
      soma_(size_t(destino.width()) * size_t(destino.height()) * 3) {}

void MediaDeAreas::Linha(int y, const QRgb *linha) {
    std::fill(linha_.begin(), linha_.end(), 0.0f);
    const int w = destino_.width();
    for (int x = 0; x < origem_.width(); ++x) {
        const Parte p = colunas_[size_t(x)];
        const float c[3] = {float(qRed(linha[x])), float(qGreen(linha[x])), float(qBlue(linha[x]))};
        float *d = linha_.data() + 3 * p.primeiro;
        for (int k = 0; k < 3; ++k)
            d[k] += p.peso * c[k];
        if (p.peso < 1 && p.primeiro + 1 < w)
            for (int k = 0; k < 3; ++k)
                d[3 + k] += (1 - p.peso) * c[k];
    }
    const Parte p = linhas_[size_t(y)];
    float *s = soma_.data() + size_t(p.primeiro) * size_t(w) * 3;
    for (size_t i = 0; i < linha_.size(); ++i)
        s[i] += p.peso * linha_[i];
    if (p.peso < 1 && p.primeiro + 1 < destino_.height())
        for (size_t i = 0; i < linha_.size(); ++i)
            s[linha_.size() + i] += (1 - p.peso) * linha_[i];
}

QImage MediaDeAreas::Resultado() const {
    QImage r(destino_, QImage::Format_RGB32);
    if (r.isNull())
        return r;
    const float area = float((long double)origem_.width() / destino_.width() *
                             ((long double)origem_.height() / destino_.height()));
    const auto nivel = [area](float v) { return std::clamp(int(std::lround(v / area)), 0, 255); };
    const float *s = soma_.data();
    for (int y = 0; y < destino_.height(); ++y) {
        auto *p = reinterpret_cast<QRgb *>(r.scanLine(y));
        for (int x = 0; x < destino_.width(); ++x, s += 3)
            p[x] = qRgb(nivel(s[0]), nivel(s[1]), nivel(s[2]));
    }
    return r;
}

namespace {

// Writes all of `n` bytes. A write may stop short without an error; the next one then fails
// with the system's reason (a full disk, a size limit), which is returned.
Falha EscreveTudo(QSaveFile &arquivo, const char *dados, qint64 n) {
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
Falha EscreveBmp(QSaveFile &arquivo, int32_t largura, int32_t altura, QPoint pontosPorMetro,
                 const LinhaDeCima &linha) {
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

Falha LimiteDoBmp(qint64 largura, qint64 altura) {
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

Falha SalvaBmpDeLinhas(int32_t largura, int32_t altura, QPoint pontosPorMetro,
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

Falha SalvaBmp(const QImage &imagem, const QString &nome) {
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull() && !imagem.isNull())
        return QStringLiteral("not enough memory to convert the picture");
    return SalvaBmpDeLinhas(
        rgb.width(), rgb.height(), QPoint(rgb.dotsPerMeterX(), rgb.dotsPerMeterY()),
        [&rgb](int32_t y) { return reinterpret_cast<const QRgb *>(rgb.constScanLine(y)); }, nome);
}

} // namespace tessamura
