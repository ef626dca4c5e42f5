// The program without widgets: start-up state, the group table, the button presses, the
// dispatch, the mouse handlers' logic, loading a motif and saving the canvas. The window and
// the render tool both drive this.
#pragma once

#include "estado.h"
#include "grupo.h"
#include "picture_files.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace tessamura {

// The seventeen groups in button order; entry i has number i + 1. Toro has no construction:
// it paves with the motif itself.
const std::array<Grupo, 17> &Grupos();

// The group named by a number ("7"), a button name ("D2222") or a caption ("D(2222)").
const Grupo *AchaGrupo(const QString &nome);

// The built-in motif, 100 x 100.
QImage MotivoEmbutido();

void FormCreate(Estado &s);
void DesenvolveToro(Estado &s);

// A group button: set Orbifold, Larg and Alt (and Lado), size the cell, work out its map,
// rebuild, redraw the thumbnail and shade it where the group reads only part of the motif.
// Returns false, with the state exactly as it was, when the memory cannot be had.
bool Clica(Estado &s, int32_t grupo);

// Rebuilds the current group from the motif with the sizes its button last set: the gather
// through the map, then the paving (Toro paves with the motif).
void DesenvolveAtual(Estado &s);

// The whole cell of the current group (2 to 17) in colours, as of the current motif; null
// when there is none or the memory cannot be had.
const QImage &CelulaCompleta(Estado &s);

// The tile of the current pattern: the whole cell (for Toro the motif), which repeats
// seamlessly; null when the memory for it cannot be had. It is marked 72 dots per inch, so
// that its file is the same whichever program writes it (a picture made under a window takes
// the screen's resolution).
const QImage &Tile(Estado &s);

// The construction of group `g` (2 to 17) run on colours, pixel by pixel, into `celula`, which
// must have the cell's size and holds what the cell held before; with `Larg`, `Alt` and `Lado`
// from `s`. The plain reference that the gather through the map must match.
void ConstroiEmCores(const Estado &s, const Grupo &g, QImage &celula);

// The part of the current pattern's cell that a picture of a given size, paved from (0, 0),
// shows: its top-left corner of min(cell, picture) size, which the picture repeats. It is
// handed out a row at a time, so that a poster never holds more of it in colours than a row.
class ParteMostrada {
  public:
    int32_t largura() const { return largura_; }
    int32_t altura() const { return altura_; }
    // Row y (0 <= y < altura()) of the part: largura() pixels into `destino`. May be called
    // from several threads at once.
    void Linha(int32_t y, QRgb *destino) const;

  private:
    friend std::optional<QString> ParteQueMostra(Estado &, qint64, qint64, ParteMostrada *);
    int32_t largura_ = 0, altura_ = 0;
    QImage motivo_;                    // the motif, kept as it was when the part was asked for
    std::shared_ptr<const Mapa> mapa_; // the map the rows are gathered through; none for Toro
};

// The part of the current pattern (Toro or a pressed group) that a picture of largura x altura
// shows. On failure returns the reason and leaves `parte` alone.
std::optional<QString> ParteQueMostra(Estado &s, qint64 largura, qint64 altura,
                                      ParteMostrada *parte);

enum class Botao { Esquerdo, Direito, Meio, Outro };

// The engine with its dialogs behind seams, so that tests never open a real one.
class Motor {
  public:
    Estado s;
    // Returns the chosen file name, or nothing when the user cancels.
    std::function<std::optional<QString>()> EscolheArquivoParaAbrir;
    std::function<std::optional<QString>()> EscolheArquivoParaSalvar;
    // Shows an error to the user.
    std::function<void(const QString &)> Avisa;

    Motor();
    void Clica(int32_t grupo); // a group button
    void Image1MouseDown(Botao botao, int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    void Image2MouseDown(Botao botao);
    // The load of a right click on the thumbnail once a file is chosen; false on failure.
    bool CarregaMotivo(const QString &nome);
    bool SalvaTela(const QString &nome);
    // Writes the whole cell of the current pattern (for Toro the motif), the tile that repeats
    // seamlessly, in the format its extension names; a name without one gets ".png". Returns
    // the reason on failure, with the state as it was; nothing means the tile is saved.
    std::optional<QString> SalvaTile(const QString &nome);
};

} // namespace tessamura
