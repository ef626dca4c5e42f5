// Documents: the work kept as an OpenRaster file (.ora), the paint programs' interchange
// format. A zip whose first entry, stored, is "mimetype" holding "image/openraster"; then
// stack.xml, the layers as PNG files under data/, Thumbnails/thumbnail.png and mergedimage.png.
//
// A Tessamura document is the motif's size and holds two layers: "Motif" (visible), the motif as
// drawn, and "As loaded" (hidden), what the eraser paints back. The merged image is the motif;
// the thumbnail is the pattern, so that a file manager shows what was made. What the canvas
// needs besides (the pattern, the sizes its last press set, the pen) is kept in stack.xml under
// an XML namespace of our own, which other programs ignore.
//
// An OpenRaster file of another program is read as a picture: its merged image, or without one
// its visible layers composited in order.
#pragma once

#include "documento.h"
#include "falha.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace tessamura {

// The attributes that make an OpenRaster file a Tessamura document live in this namespace.
inline constexpr char EspacoTessamura[] = "urn:x-tessamura:document:1";
// The largest side of the thumbnail that a file manager shows.
constexpr int LadoDaMiniaturaOra = 256;
// Stacks within stacks deeper than this are refused: no picture needs them, and a reader that
// followed them would be at the mercy of the file.
constexpr int MaiorAninhamento = 8;
// stack.xml larger than this is refused: it names layers, not pixels.
constexpr qint64 MaiorPilha = qint64(16) << 20;

// Whether `nome` names an OpenRaster file by its extension (any case).
bool NomeDeOpenRaster(const QString &nome);
// Whether the bytes begin as an OpenRaster file does: a zip whose first entry is "mimetype".
bool PareceOpenRaster(const QByteArray &inicio);

// Whether the file is one to open as OpenRaster: by its name, or by its first bytes.
bool EhOpenRaster(const QString &nome);

// An OpenRaster file as read: a Tessamura document, or the picture of another program's file.
struct OpenRasterLido {
    std::optional<Documento> documento;
    // The picture (opaque RGB32, sRGB) when the file is not a Tessamura document.
    QImage imagem;
};

// Reads an OpenRaster file, with every check that keeps a damaged or hostile one from being
// taken: the zip's consistency, the mimetype, stack.xml and its depth, layer paths inside the
// archive, sizes within the decoding limit before anything is inflated or decoded. On failure
// returns the reason in one line.
Falha LeOpenRaster(const QString &nome, OpenRasterLido *lido);
// The same from the file's bytes.
Falha LeOpenRasterDeBytes(const QByteArray &dados, OpenRasterLido *lido);

// The bytes of a Tessamura document of `d`, whose thumbnail is `padrao` (the canvas) scaled to
// fit LadoDaMiniaturaOra.
Falha CodificaOpenRaster(const Documento &d, const QImage &padrao, QByteArray *ora);
// Writes them under `nome` through a temporary file beside it that replaces the old file only
// once complete: a failed write leaves the old one as it was, and no temporary file.
Falha GravaOpenRaster(const Documento &d, const QImage &padrao, const QString &nome);

// The thumbnail of the pattern `padrao`: scaled by the area average to fit
// LadoDaMiniaturaOra on either side (never enlarged).
QImage MiniaturaDoPadrao(const QImage &padrao);

} // namespace tessamura
