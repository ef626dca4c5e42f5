// The program without widgets: start-up state, the group table, the button presses, the
// dispatch, the mouse handlers' logic, loading a motif and saving the canvas. The window and
// the render tool both drive this.
#pragma once

#include "estado.h"
#include "grupo.h"
#include "picture_files.h"

#include <QString>
#include <functional>
#include <optional>
#include <span>

namespace tessamura {

// Every group, by number; entry i has number i + 1. Toro has no construction: it paves with
// the motif itself. The group tables are all there is to know of them: how many there are,
// their buttons and where those stand.
std::span<const Grupo> Grupos();

// The group of that number; null when there is none.
const Grupo *GrupoDe(int32_t numero);

// The group named by a number ("7"), a button name ("D2222") or a caption ("D(2222)").
const Grupo *AchaGrupo(const QString &nome);

// The mirrors, glide axes and turn centres of the current pattern, cell by cell (see
// SimetriaDoPadrao): what the pattern that the canvas shows has, where its construction puts it.
// For Toro, the cell alone. Worked out at most once per press or load.
const SimetriaDoPadrao &SimetriaAtual(Estado &s);

// Works out now what the first symmetry of each group costs, once for the program: which of the
// hexagonal constructions' copies make their elements (a tenth of a second or two each). Safe
// from any thread, and at once when done before.
void PreparaSimetria();

// The built-in motif, 100 x 100.
QImage MotivoEmbutido();

void FormCreate(Estado &s);
void DesenvolveToro(Estado &s);

// A group button: set Orbifold, Larg and Alt (and Lado), size the cell, work out the map of the
// part of it that the canvas shows, rebuild, redraw the thumbnail and shade it where the group
// reads only part of the motif. Returns false, with the state exactly as it was, when there is
// no such group or the memory cannot be had.
bool Clica(Estado &s, int32_t grupo);

// Rebuilds the current group from the motif with the sizes its button last set: the gather
// through the map, then the paving (Toro paves with the motif). With `emFaixas`, a large gather
// is shared among the processor's cores, which starts threads (for a press or a load, not for
// the rebuild of every mouse move, which allocates nothing).
void DesenvolveAtual(Estado &s, bool emFaixas = false);

// The whole cell of the current group in colours, as of the current motif, made by the whole
// construction; null when the group has no construction (Toro's cell is the motif), when the
// cell is over 2 GiB or when the memory cannot be had, and then `erro` says which.
const QImage &CelulaCompleta(Estado &s, QString *erro = nullptr);

// The map of the top-left part of the current group's cell of size `parte` (cut to the cell),
// for the current motif and the sizes the button last set: exactly that corner of the whole
// cell's map, made without making the cell. Null when the group has no construction, before a
// press, or when the memory cannot be had. The gather through it (Recolhe) gives the colours.
std::shared_ptr<const Mapa> MapaDaParte(const Estado &s, QSize parte);

// The tile of the current pattern: the whole cell (for Toro the motif), which repeats
// seamlessly; null when it cannot be made, and then `erro` says why. It is marked 72 dots per
// inch, so that its file is the same whichever program writes it (a picture made under a window
// takes the screen's resolution).
const QImage &Tile(Estado &s, QString *erro = nullptr);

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

// A loaded picture larger than this is offered shrunk to fit it: the canvas then shows its
// patterns repeated (the largest cells of groups 2 to 12 are twice the motif's sides).
constexpr QSize CaixaDoMotivo{400, 400};

// The answer to that offer: shrink the picture, keep it as it is, or drop the load.
enum class Escala { Reduz, Mantem, Cancela };

// The engine as the window and the render tool drive it, with its dialogs behind seams so
// that tests never open a real one. Every operation that can fail returns what went wrong, as a
// sentence for the user, and then leaves the state as it was.
class Motor {
  public:
    // Returns the chosen file name, or nothing when the user cancels.
    std::function<std::optional<QString>()> EscolheArquivoParaAbrir;
    std::function<std::optional<QString>()> EscolheArquivoParaSalvar;
    // Asked before a picture larger than CaixaDoMotivo becomes the motif, with its size and the
    // size it would be shrunk to; by default it is kept as it is.
    std::function<Escala(QSize tamanho, QSize reduzido)> PerguntaEscala;

    // Starts as the program does, on a canvas of `tela`.
    explicit Motor(QSize tela = TamanhoDaTela);

    std::optional<QString> Clica(int32_t grupo); // a group button
    // The left button starts a stroke; the right one loads a motif chosen in the open dialog.
    std::optional<QString> Image1MouseDown(Botao botao, int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    // The right button saves the canvas under a name chosen in the save dialog.
    std::optional<QString> Image2MouseDown(Botao botao);
    // The load of a right click on the thumbnail once a file is chosen; a load dropped at the
    // offer to shrink the picture changes nothing and is no error.
    std::optional<QString> CarregaMotivo(const QString &nome);
    // A picture as the new motif, as a loaded file becomes one.
    std::optional<QString> UsaMotivo(QImage motivo);
    std::optional<QString> SalvaTela(const QString &nome);
    // Writes the whole cell of the current pattern (for Toro the motif), the tile that repeats
    // seamlessly, in the format its extension names; a name without one gets ".png".
    std::optional<QString> SalvaTile(const QString &nome);
    // Rebuilds the current group from the motif, as every mouse move over the thumbnail does.
    void DesenvolveAtual();
    // Turns the symmetry overlay on or off. While on, every press and load makes it again, and
    // every rebuild lays it over the canvas as TelaComSimetria.
    void MostraSimetria(bool mostra);
    bool SimetriaLigada() const { return s.MostraSimetria; }
    // The canvas with the overlay over it, for the window to show while it is on (null while it
    // is off); the canvas itself, and so what is saved, never holds the marks.
    const QImage &TelaComSimetria() const { return s.TelaComSimetria; }
    // The mirrors, glide axes and turn centres of the current pattern, cell by cell.
    const SimetriaDoPadrao &Simetria() { return SimetriaAtual(s); }

    const QImage &Motivo() const { return s.Image3; }
    const QImage &Miniatura() const { return s.Image1; }
    // The canvas: null until the first paving or save.
    const QImage &Tela() const { return s.Image2; }
    const Grupo &GrupoAtual() const { return Grupos()[s.Orbifold - 1]; }
    // The whole cell of the current group as of the current motif (Toro's is the motif); null
    // when the memory cannot be had.
    const QImage &CelulaCompleta(QString *erro = nullptr);
    // The tile of the current pattern (see Tile); null when it cannot be made, and `erro` says why.
    const QImage &Tile(QString *erro = nullptr) { return tessamura::Tile(s, erro); }
    // The part of the pattern that a picture of largura x altura shows (see ParteQueMostra).
    std::optional<QString> ParteQueMostra(qint64 largura, qint64 altura, ParteMostrada *parte) {
        return tessamura::ParteQueMostra(s, largura, altura, parte);
    }
    // Whether there is a stroke or a loaded motif that no save has kept yet.
    bool Alterado() const { return s.Alterado; }
    // All of the state, to read.
    const Estado &estado() const { return s; }

  private:
    // Makes `motivo` the motif, with a map that refers to it; false, with nothing changed, when
    // the memory for the map cannot be had.
    bool TrocaMotivo(QImage &motivo);
    // Puts the offer to shrink a picture too large to repeat on the canvas, and shrinks it when
    // so answered. Returns the reason when that fails; `cancelada` when the load is dropped.
    std::optional<QString> OfereceReducao(QImage &motivo, bool &cancelada);

    Estado s;
};

} // namespace tessamura
