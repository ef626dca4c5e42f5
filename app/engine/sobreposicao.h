// The symmetry overlay: the cell as it is paved, the mirrors, the glide axes and the turn centres
// of a pattern, drawn over a picture of it. It is a picture of its own, never part of the
// pattern's: the canvas, its saves, the tile and the posters are the same with it or without.
#pragma once

#include "simetria.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace tessamura {

// Draws the marks of `s` that meet `area` (pixel coordinates, where pixel (x, y) is the point
// (x, y)) on `pintor`, whose device shows pixel (x, y) of the pattern as the square from (x, y)
// to (x + 1, y + 1): dark marks with a light outline, so that they show on any picture.
//  - the cell: thin dotted lines along its borders as it is paved;
//  - mirrors: solid lines; glide axes: dashed lines;
//  - turn centres: a lens for 2, a triangle for 3, a square for 4, a hexagon for 6.
//
// `lugar` takes the pattern's points to the painter's, for a view that shows the pattern zoomed:
// the marks are then drawn at the painter's own resolution, their lines as thin as at a pixel a
// pixel and their turn centres `tamanho` times as large.
void DesenhaSimetria(QPainter &pintor, const SimetriaDoPadrao &s, const QRectF &area,
                     const QTransform &lugar = QTransform(), double tamanho = 1);

// The overlay of a canvas of `tela`, transparent but for the marks, a pixel to a canvas pixel.
// Null when the memory cannot be had.
QImage FazSobreposicao(const SimetriaDoPadrao &s, QSize tela);

// Lays the overlay's band of rows [y0, y0 + n) of a picture `largura` pixels wide over `linhas`
// (RGB32, `passo` pixels from one row to the next): the render tool's way to draw it over a
// poster a band at a time. Returns false when the memory for the band cannot be had.
bool SobrepoeFaixa(const SimetriaDoPadrao &s, qint64 largura, qint64 y0, int n, QRgb *linhas,
                   qsizetype passo);

} // namespace tessamura
