// Picture files: loading a motif (with the checks that keep a damaged file from becoming one)
// and saving the canvas as BMP.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace tessamura {

// Loads a picture file as the motif. On failure returns the reason and changes nothing.
std::optional<QString> CarregaImagem(const QString &nome, QImage *imagem);
// Writes the canvas as a 24-bit BMP under exactly `nome`. On failure returns the reason; an
// existing file of that name keeps its content.
std::optional<QString> SalvaBmp(const QImage &imagem, const QString &nome);

} // namespace tessamura
