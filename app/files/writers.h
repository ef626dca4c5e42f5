// The writers of the formats in the writer table: PNG, TIFF and JPEG through libpng, libtiff and
// libjpeg and BMP through the program's own row writer, a row at a time as the picture is made;
// the rest whole, through Qt. Each says that its numbers are sRGB where the format can (PNG's
// sRGB chunk, an ICC profile in JPEG, TIFF and WebP) and carries the resolution it is given.
#pragma once

#include "picture_files.h"

#include <QRgb>
#include <QString>
#include <cstdint>
#include <functional>

namespace tessamura {

// The rows of a picture being written, asked for from the top (the BMP writer asks from the
// bottom); each is valid until the next is asked for, and may throw std::bad_alloc.
class Linhas {
  public:
    virtual ~Linhas() = default;
    // Row y as R, G, B bytes.
    virtual const uint8_t *Rgb(qint64 y) = 0;
    // Row y as RGB32 pixels.
    virtual const QRgb *Rgb32(qint64 y) = 0;
};

// The n RGB32 pixels of `de` as R, G, B bytes into `para`.
void ParaRgb(const QRgb *de, qint64 n, uint8_t *para);

// The rows of a picture held whole.
class LinhasDaImagem : public Linhas {
  public:
    // `imagem` is RGB32 and outlives this.
    explicit LinhasDaImagem(const QImage &imagem) : imagem_(imagem) {}
    const uint8_t *Rgb(qint64 y) override;
    const QRgb *Rgb32(qint64 y) override;

  private:
    const QImage &imagem_;
    std::vector<uint8_t> rgb_;
};

// Told after each row written: rows done and rows in all.
using Avanco = std::function<void(qint64 feitas, qint64 total)>;

// Dots per metre for `ppi` dots per inch, as BMP and PNG keep a resolution.
int32_t PontosPorMetro(int ppi);

// Whether a TIFF of these sizes needs 64-bit offsets (BigTIFF): a classic one ends at 4 GiB.
bool PrecisaBigTiff(qint64 largura, qint64 altura);

// Writes the largura x altura picture of `linhas` under `nome` in the format `f` of the writer
// table, marked `ppi` dots per inch. The file replaces an older one of that name only once it
// is complete. The size must be one that `f` holds (LimiteDeGravacao). On failure returns the
// reason.
Falha GravaLinhas(Linhas &linhas, qint64 largura, qint64 altura, const QString &nome,
                  const FormatoDeGravacao &f, int ppi, const Avanco &avanco = {});

// A picture as the bytes of a PNG file, 8-bit RGB marked sRGB and `ppi` dots per inch, made in
// memory by the same writer as the PNG files.
Falha CodificaPng(const QImage &imagem, QByteArray *png, int ppi = PpiPadrao);

} // namespace tessamura
