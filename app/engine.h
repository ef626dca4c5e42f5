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

// The construction of group `g` (2 to 17) run on colours, pixel by pixel, into `celula`, which
// must have the cell's size and holds what the cell held before; with `Larg`, `Alt` and `Lado`
// from `s`. The plain reference that the gather through the map must match.
void ConstroiEmCores(const Estado &s, const Grupo &g, QImage &celula);

enum class Botao { Esquerdo, Direito, Meio, Outro };

// A loaded picture larger than this is offered shrunk to fit it: the canvas then shows its
// patterns repeated (the largest cells of groups 2 to 12 are twice the motif's sides).
constexpr QSize CaixaDoMotivo{400, 400};

// The answer to that offer: shrink the picture, keep it as it is, or drop the load.
enum class Escala { Reduz, Mantem, Cancela };

// The engine with its dialogs behind seams, so that tests never open a real one.
class Motor {
  public:
    Estado s;
    // Returns the chosen file name, or nothing when the user cancels.
    std::function<std::optional<QString>()> EscolheArquivoParaAbrir;
    std::function<std::optional<QString>()> EscolheArquivoParaSalvar;
    // Shows an error to the user.
    std::function<void(const QString &)> Avisa;
    // Asked before a picture larger than CaixaDoMotivo becomes the motif, with its size and the
    // size it would be shrunk to; by default it is kept as it is.
    std::function<Escala(QSize tamanho, QSize reduzido)> PerguntaEscala;

    Motor();
    void Clica(int32_t grupo); // a group button
    void Image1MouseDown(Botao botao, int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    void Image2MouseDown(Botao botao);
    // The load of a right click on the thumbnail once a file is chosen; false on failure and
    // when the load is dropped.
    bool CarregaMotivo(const QString &nome);
    bool SalvaTela(const QString &nome);

  private:
    // Puts the offer to shrink a picture too large to repeat on the canvas, and shrinks it when
    // so answered. Returns the reason when that fails; `cancelada` when the load is dropped.
    std::optional<QString> OfereceReducao(QImage &motivo, bool &cancelada);
};

} // namespace tessamura
