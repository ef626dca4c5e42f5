// Picture files: loading a motif (with the checks that keep a damaged file from becoming one)
// and saving the canvas as BMP.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

namespace tessamura {

// Loads a picture file as the motif. On failure returns the reason and changes nothing.
std::optional<QString> CarregaImagem(const QString &nome, QImage *imagem);
// Writes the canvas as a 24-bit BMP under exactly `nome`. On failure returns the reason; an
// existing file of that name keeps its content.
std::optional<QString> SalvaBmp(const QImage &imagem, const QString &nome);
// Row y (counted from the top) of a picture being written.
using LinhaDeCima = std::function<const QRgb *(int32_t y)>;
// The same for a w x h picture whose rows are made as they are written, bottom row first.
std::optional<QString> SalvaBmpDeLinhas(int32_t largura, int32_t altura, QPoint pontosPorMetro,
                                        const LinhaDeCima &linha, const QString &nome);
// Why a BMP file cannot hold a picture of this size, or nothing when it can.
std::optional<QString> LimiteDoBmp(qint64 largura, qint64 altura);
// Writes a picture in the format its name's extension names (bmp: 24-bit, as SalvaBmp). On
// failure returns the reason; an existing file of that name keeps its content.
std::optional<QString> SalvaImagem(const QImage &imagem, const QString &nome);

// Qt decodes a BMP or a JPEG that stops short without an error; these checks find such a file
// from its bytes, which may be anything. Bytes that are not a file of that kind pass: the
// reader refuses those itself.
// Whether a BMP holds all the pixel rows its header promises. Uncompressed rows have a known
// length; run-length coded data are checked against the header's own count when it gives one.
bool BmpCompleto(QByteArrayView d);
// Whether a JPEG's entropy-coded data reach their end-of-image marker.
bool JpegCompleto(QByteArrayView d);

} // namespace tessamura
