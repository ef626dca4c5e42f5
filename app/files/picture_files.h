// Picture files: the formats read and written, loading a motif (with the checks that keep a
// damaged file from becoming one, and its colours made sRGB) and saving the canvas as BMP.
#pragma once

#include "falha.h"

#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace tessamura {

// One file-name extension of a picture format that a motif may be loaded from. The loader, the
// open dialog's filter and the render tool's help all read this one table.
struct FormatoDeArquivo {
    const char *extensao; // lower case, without the dot
    const char *formato;  // the name Qt's readers know it by; "heif" and "avif" go to libheif
};
std::span<const FormatoDeArquivo> FormatosDeArquivo();

// How a format is written: a row at a time as the picture is made, by libpng, libtiff, libjpeg
// or the program's own BMP writer, or whole by Qt's writer.
enum class FormatoPoster { Inteiro, Png, Tiff, Jpeg, Bmp };

// The largest side of a picture in a format that is written as it goes.
constexpr qint64 MaxLadoPoster = std::numeric_limits<int32_t>::max();
// The most pixels of a picture that is made whole (2 GiB at four bytes a pixel).
constexpr qint64 MaxPixelsInteiro = std::numeric_limits<int32_t>::max() / 4;

// One file-name extension that pictures are written under. The tile dialog, the posters, the
// tile and the render tool's outputs and help all read this one table.
struct FormatoDeGravacao {
    const char *extensao; // lower case, without the dot
    const char *formato;  // the name Qt's writers know it by
    const char *nome;     // as the tile dialog offers it; null where it does not
    FormatoPoster escrita;
    qint64 maiorLado; // the format's own limit on a side
};
std::span<const FormatoDeGravacao> FormatosDeGravacao();
// The row of the extension that `nome` ends in (any case), or null.
const FormatoDeGravacao *FormatoDeGravacaoDe(const QString &nome);
// Why a picture of largura x altura cannot be written in `f`, in one line, or nothing.
Falha LimiteDeGravacao(const FormatoDeGravacao &f, qint64 largura, qint64 altura);

// The resolution written into files when none is asked for; 72 dots per inch, so that a tile is
// the same file whichever program writes it.
constexpr int PpiPadrao = 72;

// The format that the name's extension names (any case), or empty.
QByteArray FormatoParaLer(const QString &nome);
// The extensions, in the tables' order.
QStringList ExtensoesQueLe();
QStringList ExtensoesQueGrava();
// A file dialog's name filter, "Pictures (*.bmp *.dib ...)".
QString FiltroDeLeitura();
QString FiltroDeGravacao();
// The tile dialog's filters: one for each format the writer table offers it, with its
// extensions, e.g. "JPEG (*.jpg *.jpeg)".
QStringList FiltrosDoTile();

// The most memory a picture may be decoded into, at four bytes a pixel: 268 435 456 pixels,
// e.g. 16384 x 16384.
constexpr qint64 LimiteDeDecodificacao = qint64(1) << 30;

// What a load says when the memory for a decoded picture of this size cannot be had.
QString SemMemoria(QSize tamanho);
// Whether the Exif orientation `o` turns the picture a quarter, which swaps its sides.
bool TrocaOsLados(int o);

// A picture file opened to be loaded: its format and its size upright, from its header, before
// any of its pixels is decoded (so that the offer to shrink it costs nothing).
struct ImagemAberta {
    QString nome;
    QByteArray formato; // the extension's, or the content's when that is another
    QSize tamanho;      // upright, as the file records its turn
    // What the errors of the decode start with, a "%1" to be filled with their reason: how the
    // format was chosen.
    QString contexto;
    // The picture itself, made a motif, when its reader tells no size without decoding it.
    QImage inteira;
};

// Opens a picture file to be loaded, with the checks of its name, its header and the decoding
// limit. On failure returns the reason.
Falha AbreImagem(const QString &nome, ImagemAberta *aberta);

// The picture of an opened file as a motif: sRGB (converted from the colours its file
// describes), upright, opaque RGB32. With `reduzida` valid, shrunk to that size by the area
// average; a JPEG is then decoded at the codec's smallest reduction that leaves at least twice
// that size. On failure, among them a file whose pixels disagree with its header, returns the
// reason.
Falha DecodificaImagem(const ImagemAberta &aberta, QSize reduzida, QImage *imagem);

// The bytes of a PNG held in memory (a layer of a document), decoded with the checks of a
// loaded file and its colours made sRGB: with `opaca`, as a motif (flattened onto white, RGB32);
// without, keeping its transparency (ARGB32). On failure returns the reason. The decoders'
// complaints are kept off stderr and their limit set, which touches the whole process: to
// decode several at once on several threads, do both once around them (`cala` false, a
// CalaDecodificadores alive and PreparaDecodificacao called).
Falha DecodificaPng(const QByteArray &png, bool opaca, QImage *imagem, bool cala = true);
// Sets the decoders' process-wide limit to LimiteDeDecodificacao.
void PreparaDecodificacao();
// A picture flattened onto white as opaque RGB32; null when the memory cannot be had.
QImage Achatada(const QImage &imagem);

// Loads a picture file whole as the motif (AbreImagem, then DecodificaImagem). On failure
// returns the reason and changes nothing.
Falha CarregaImagem(const QString &nome, QImage *imagem);

// The largest size with the proportions of `tamanho` that fits `caixa`, each side at least 1;
// `tamanho` itself when it fits already.
QSize TamanhoQueCabe(QSize tamanho, QSize caixa);
// `imagem` shrunk to `tamanho`, each pixel the average of the area it covers, so that fine
// detail turns to its mean colour instead of to stripes. On failure returns the reason.
Falha Reduz(const QImage &imagem, QSize tamanho, QImage *reduzida);

// The same average made from rows handed in from the top as they are decoded, so that the
// picture never needs to be held whole: each row of the source adds its pixels, with the part
// of their area that each new pixel covers, to the one or two new rows and columns it falls in.
class MediaDeAreas {
  public:
    // From a picture of `origem` to one of `destino`, which is no larger on either side.
    MediaDeAreas(QSize origem, QSize destino);
    // Source row y (in order, RGB32). Throws std::bad_alloc when the sums do not fit.
    void Linha(int y, const QRgb *linha);
    // The average, once every row has been given; null when the memory cannot be had.
    QImage Resultado() const;

  private:
    // Where source column or row i falls: the first new one, and the part of it in that one.
    struct Parte {
        int primeiro;
        float peso;
    };
    static std::vector<Parte> Partes(int origem, int destino);
    QSize origem_, destino_;
    std::vector<Parte> colunas_, linhas_;
    std::vector<float> linha_; // one source row summed into the new columns
    std::vector<float> soma_;  // every new row
};
// Writes the canvas as a 24-bit BMP under exactly `nome`. On failure returns the reason; an
// existing file of that name keeps its content.
Falha SalvaBmp(const QImage &imagem, const QString &nome);
// Row y (counted from the top) of a picture being written.
using LinhaDeCima = std::function<const QRgb *(int32_t y)>;
// The same for a w x h picture whose rows are made as they are written, bottom row first.
Falha SalvaBmpDeLinhas(int32_t largura, int32_t altura, QPoint pontosPorMetro,
                       const LinhaDeCima &linha, const QString &nome);
// Why a BMP file cannot hold a picture of this size, or nothing when it can.
Falha LimiteDoBmp(qint64 largura, qint64 altura);
// Writes a picture in the format its name's extension names, as the writer table has it,
// marked `ppi` dots per inch and, where the format can say so, sRGB. On failure returns the
// reason; an existing file of that name keeps its content.
Falha SalvaImagem(const QImage &imagem, const QString &nome, int ppi = PpiPadrao);

// Whether a BMP holds all the pixel rows its header promises: Qt decodes one that stops short
// without an error. Uncompressed rows have a known length; run-length coded data are checked
// against the header's own count when it gives one. The bytes may be anything; those that are
// not a BMP pass, since the reader refuses them itself.
bool BmpCompleto(QByteArrayView d);

// The Orientation entry (tag 0x0112) of the first directory of Exif data laid out as TIFF,
// after an optional "Exif\0\0" mark; 1 when there is none.
int OrientacaoExif(QByteArrayView t);

// The orientation that a WebP file's Exif data record, 1 to 8 as Exif numbers them; 1 (as
// stored) when the bytes record none or are not a WebP file.
int OrientacaoDoWebp(QByteArrayView d);

} // namespace tessamura
