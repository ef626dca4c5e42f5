// Posters: a pattern of any size, made a row at a time and written to its file as it goes, so
// that the memory a poster takes follows its width, never its area. PNG, TIFF, JPEG and BMP are
// written so; the other formats are made whole and written through Qt.
#pragma once

#include "engine.h"
#include "writers.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tessamura {

// Something laid over a band of rows of a poster as it is made (the symmetry overlay): rows y0
// to y0 + n - 1, `passo` pixels apart from one row to the next. False when it cannot be done for
// want of memory.
using Camada = std::function<bool(qint64 y0, int n, QRgb *linhas, qsizetype passo)>;

// The rows of a poster `largura` pixels wide: the part of the cell it shows, repeated from the
// top-left corner, as the paving of the canvas repeats it; with a `camada`, laid over them a band
// of rows at a time.
class LinhasDoPoster : public Linhas {
  public:
    LinhasDoPoster(const ParteMostrada &parte, qint64 largura, Camada camada = {});
    // Row y as R, G, B bytes, 3 * largura of them; valid until the next call. Throws
    // std::bad_alloc when a row does not fit in memory.
    const uint8_t *Rgb(qint64 y) override;
    // Row y as RGB32 pixels, as Rgb.
    const QRgb *Rgb32(qint64 y) override;

  private:
    const QRgb *LinhaDaParte(qint64 y);
    // Row y, paved, into `destino`.
    void Pavimentada(qint64 y, QRgb *destino);

    // Rows of a band made at once when there is a layer to lay over them.
    static constexpr int Faixa = 32;

    const ParteMostrada &parte_;
    qint64 largura_;
    int32_t feita_ = -1;        // the row of the part that parteRgb32_ holds
    std::vector<QRgb> parte32_; // one row of the part
    std::vector<uint8_t> rgb_;  // one row of the poster
    std::vector<QRgb> rgb32_;
    Camada camada_;
    std::vector<QRgb> faixa_; // a band of rows, with the layer over them
    qint64 faixaFeita_ = -1;  // its first row
};

// How a poster under `nome` is written, as the writer table has it for its extension: as it
// goes in PNG, TIFF, JPEG and BMP, whole through Qt otherwise.
FormatoPoster FormatoDoPoster(const QString &nome);

// Why a poster of largura x altura cannot be written under `nome`, in one line, or nothing: the
// writer table's limits (a name of no format: those that any format has).
Falha LimiteDoPoster(const QString &nome, qint64 largura, qint64 altura);

// Writes the largura x altura poster of `parte` under `nome`, in the format its extension names,
// marked `ppi` dots per inch, with `camada` laid over it. An existing file of that name is replaced
// only once the new one is complete. On failure returns the reason.
Falha SalvaPoster(const ParteMostrada &parte, qint64 largura, qint64 altura, const QString &nome,
                  const Avanco &avanco = {}, int ppi = PpiPadrao, const Camada &camada = {});

// A progress line for a long run: nothing for the first second, then "label 42%" rewritten in
// place whenever the percent changes, and a line end once finished.
class Progresso {
  public:
    // `segundos` tells the time since the run began; `escreve` puts text on the terminal.
    Progresso(QString rotulo, std::function<double()> segundos,
              std::function<void(const QString &)> escreve);
    void operator()(qint64 feitas, qint64 total);
    // Ends the line, if one was shown.
    void Termina();

  private:
    QString rotulo_;
    std::function<double()> segundos_;
    std::function<void(const QString &)> escreve_;
    int mostrado_ = -1; // the percent on the line, -1 while none is shown
    int visto_ = -1;    // the percent last looked at
};

} // namespace tessamura
