// Colours in and out. Inside, every picture is sRGB; a picture whose file says that its numbers
// mean other colours (an embedded ICC profile, HEIF's colour box) is converted to sRGB as it
// loads, by lcms2, as photo viewers do. What is written in PNG, JPEG, TIFF or WebP says that it
// is sRGB.
#pragma once

#include "falha.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <memory>
#include <optional>

namespace tessamura {

// HEIF's colour box ("nclx"): the primaries and the white point as CIE xy, and the transfer
// characteristics as ITU-T H.273 numbers them. Its matrix is the decoder's business: what
// reaches the loader is RGB already.
struct CorNclx {
    double vermelho[2] = {}, verde[2] = {}, azul[2] = {}, branco[2] = {};
    int transferencia = 2; // 2: unspecified
};

// What a picture file says that its numbers mean. Nothing said: they are sRGB.
struct DescricaoDeCor {
    QByteArray icc;              // an embedded ICC profile, as stored
    std::optional<CorNclx> nclx; // heeded only when there is no ICC profile
};

// How the four bytes of a decoded pixel are to be read.
enum class Numeros {
    Rgb,          // the picture's own format says
    Cmyk,         // C, M, Y, K in memory order, 0 = no ink
    CmykInvertido // the same, stored as 255 minus the ink, as Adobe's programs write them
};

// A picture as its decoder gives it, before it is made sRGB and upright.
struct Decodificada {
    // Any format Qt has; for CMYK numbers, 4 bytes a pixel in a Format_RGB32 picture.
    QImage imagem;
    Numeros numeros = Numeros::Rgb;
    DescricaoDeCor cor;
    int orientacao = 1; // as Exif numbers it, still to be applied
    bool media = false; // the decoder gave the area average at the size asked, sRGB already
};

// Makes d->imagem a picture of sRGB colours: RGB32, or ARGB32 when it has transparency. A
// description that lcms2 cannot use (a damaged profile, one of another colour space than the
// picture's numbers, an HDR transfer) is ignored: the numbers are then taken as sRGB, and CMYK
// ones are made RGB by the plain formula that takes them as Adobe's programs store them. On
// failure (memory only) returns the reason and leaves d as it was.
Falha ParaSrgb(Decodificada *d);

// ParaSrgb for pictures of one description, such as the bands of rows of one picture: the
// profile is read and each transform made once for all of them.
class ConversorParaSrgb {
  public:
    explicit ConversorParaSrgb(const DescricaoDeCor &cor);
    ConversorParaSrgb(const ConversorParaSrgb &) = delete;
    ConversorParaSrgb &operator=(const ConversorParaSrgb &) = delete;
    ~ConversorParaSrgb();
    // As ParaSrgb, for a picture described as given to the constructor.
    Falha Converte(Decodificada *d);
    // Whether the description is a grey profile, which holds for colour numbers only when every
    // pixel of the picture is grey.
    bool DeCinzas() const;

  private:
    struct Estado;
    std::unique_ptr<Estado> s;
    Falha Cmyk(Decodificada *d);
};

// An sRGB ICC profile (lcms2's own), for the files written.
const QByteArray &PerfilSrgb();

// The ICC profile of a PNG's iCCP chunk, inflated; empty when the file has none or it is damaged.
// Only the chunks before the pixels are read, from the device's start.
QByteArray PerfilDoPng(QIODevice &arquivo);

// The ICC profile of a WebP file's ICCP chunk, which comes before the pixels; or empty.
QByteArray PerfilDoWebp(QIODevice &arquivo);

} // namespace tessamura
