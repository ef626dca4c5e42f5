// JPEG files read through libjpeg itself rather than Qt's reader: the header alone gives the
// size, the pixels can come at a half, a quarter or an eighth of their size (libjpeg then leaves
// out the finer frequencies, which takes a fraction of the time), and CMYK numbers, the embedded
// ICC profile and the Exif orientation reach the loader as the file has them.
#pragma once

#include "colour.h"

#include <QSize>
#include <cstdio>

namespace tessamura {

// What a JPEG's header says: its size as stored, and its Exif orientation.
struct CabecalhoJpeg {
    QSize tamanho;
    int orientacao = 1;
};

// Reads the header of the JPEG in `arquivo`, from its start. On failure returns the reason.
Falha LeCabecalhoJpeg(std::FILE *arquivo, CabecalhoJpeg *cabecalho);

// The largest of libjpeg's reductions 1, 2, 4 and 8 that leaves a picture stored at `tamanho`
// at least `minimo` on each side.
int ReducaoJpeg(QSize tamanho, QSize minimo);

// Decodes the JPEG in `arquivo`, from its start, at 1/`reducao` of its size (1, 2, 4 or 8):
// RGB32, Grayscale8, or CMYK numbers, with the file's ICC profile and orientation. A file that
// ends before its last pixel is refused. On failure returns the reason and leaves d alone.
Falha DecodificaJpeg(std::FILE *arquivo, int reducao, Decodificada *d);

// The same at 1/`reducao`, shrunk to `destino` (as stored, before the orientation is applied) by
// the area average a band of rows at a time as they are decoded, each band made sRGB first: the
// picture is never held whole. d->imagem is then the sRGB average, d->media set.
Falha DecodificaJpegEmMedia(std::FILE *arquivo, int reducao, QSize destino, Decodificada *d);

} // namespace tessamura
