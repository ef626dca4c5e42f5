// The program without widgets: the engine `Motor`, which the window and the render tool both
// drive. It starts as the program does, takes the button presses, the dispatch, the mouse
// handlers' logic, the loads and the saves, and hands out its pictures to be shown or written.
// Its state is its own.
#pragma once

#include "cores.h"
#include "desenho.h"
#include "disposicao.h"
#include "documento.h"
#include "falha.h"
#include "grupo.h"
#include "picture_files.h"
#include "preenchimento.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tessamura {

// The canvas: the window's picture of the pattern, and the size that a saved canvas has.
constexpr QSize TamanhoDaTela{1200, 1000};
// The sides that a canvas may have.
constexpr int32_t MenorLadoDaTela = 16, MaiorLadoDaTela = 16384;

// Every group, by number; entry i has number i + 1. Toro has no construction: it paves with
// the motif itself. The group tables are all there is to know of them: how many there are,
// their buttons and where those stand.
std::span<const Grupo> Grupos();

// Every pattern the engine makes: the eighteen groups of the buttons, then the seven borders
// (groups 19 to 25, which lay their cell along one strip across the canvas) and the rosettes
// (Cn, group 100 + n, and Dn, group 200 + n, for n from 1 to 60: one disc in the canvas's
// middle). Each is made by a press of its number, as a button's group is.
std::span<const Grupo> Padroes();

// The pattern of that number; null when there is none.
const Grupo *GrupoDe(int32_t numero);

// The pattern named by a number ("7"), a button name ("D2222", "hop", "C5"), a caption ("D(2222)",
// "∞∞"), a border's crystallographic name ("p2mg") or a border's or a rosette's symbol ("*5•").
// D22, D33 and D42 name the buttons' groups 8, 15 and 12, not those rosettes.
const Grupo *AchaGrupo(const QString &nome);

// Works out now what the first symmetry of each group costs, once for the program: which of the
// hexagonal constructions' copies make their elements (a tenth of a second or two each). Safe
// from any thread, and at once when done before.
void PreparaSimetria();

// The built-in motif, 100 x 100.
QImage MotivoEmbutido();

// The construction of group `g` (one with a construction) run on the colours of `motivo`, pixel
// by pixel, into `celula`, which must have the cell's size for the sizes `t` and holds what the
// cell held before. The plain reference that the engine's gather through its map must match.
void ConstroiEmCores(const Grupo &g, const QImage &motivo, const Tamanhos &t, QImage &celula);

struct Estado;  // the engine's state (estado.h), its own
struct Mapa;    // where each shown pixel of a cell takes its colour from (mapa.h)
struct Mudanca; // a change to the motif that can be taken back (historico.h)

// The part of the current pattern's cell that a picture of a given size, paved from (0, 0),
// shows: its top-left corner of min(cell, picture) size, which the picture repeats. It is
// handed out a row at a time, so that a poster never holds more of it in colours than a row.
class ParteMostrada {
  public:
    ParteMostrada();
    ~ParteMostrada();
    ParteMostrada(ParteMostrada &&) noexcept;
    ParteMostrada &operator=(ParteMostrada &&) noexcept;

    int32_t largura() const { return largura_; }
    int32_t altura() const { return altura_; }
    // Row y (0 <= y < altura()) of the part: largura() pixels into `destino`. May be called
    // from several threads at once.
    void Linha(int32_t y, QRgb *destino) const;

  private:
    void LinhaExata(int32_t y, QRgb *destino) const;
    friend class Motor;
    int32_t largura_ = 0, altura_ = 0;
    QImage motivo_;                    // the motif, kept as it was when the part was asked for
    std::shared_ptr<const Mapa> mapa_; // the map the rows are gathered through; none for Toro
    // A border or a rosette, laid out for the picture's own size, makes its rows itself.
    std::function<void(int32_t y, QRgb *destino)> porLinha_;
    // The copies that the smooth sampler reads over the rows, when it does.
    std::shared_ptr<const CopiasDoPadrao> suave_;
};

enum class Botao { Esquerdo, Direito, Meio, Outro };

// How a stroke goes on: freehand, or as one straight segment (Shift) from where it started, or
// from where the last stroke ended for a Shift+click, to the mouse, at any angle or held to a
// multiple of 15 degrees (Shift+Ctrl).
enum class Reta { Nao, Livre, De15Em15 };

// The sides of a new blank motif.
constexpr int32_t MenorLadoNovo = 1, MaiorLadoNovo = 4000;

// A loaded picture larger than this is offered shrunk to fit it: the canvas then shows its
// patterns repeated (the largest cells of groups 2 to 12 are twice the motif's sides).
constexpr QSize CaixaDoMotivo{400, 400};

// The answer to that offer: shrink the picture, keep it as it is, or drop the load.
enum class Escala { Reduz, Mantem, Cancela };

// The engine as the window and the render tool drive it, with its dialogs behind seams so that
// tests never open a real one. Every operation that can fail returns a Falha and then leaves
// the state as it was.
class Motor {
  public:
    // Returns the chosen file name, or nothing when the user cancels.
    std::function<std::optional<QString>()> EscolheArquivoParaAbrir;
    std::function<std::optional<QString>()> EscolheArquivoParaSalvar;
    // Asked before a picture larger than CaixaDoMotivo becomes the motif, with its size and the
    // size it would be shrunk to, as soon as its header gives them and before any of its pixels
    // is decoded; by default it is kept as it is.
    std::function<Escala(QSize tamanho, QSize reduzido)> PerguntaEscala;

    // Starts as the program does, on a canvas of `tela`. With `pinta` false it works out its maps
    // as for such a canvas but makes and paves none (Tela stays null and nothing saves it): for a
    // program that writes the pattern's pictures without showing it.
    explicit Motor(QSize tela = TamanhoDaTela, bool pinta = true);
    ~Motor();
    Motor(Motor &&) noexcept;
    Motor &operator=(Motor &&) noexcept;

    Falha Clica(int32_t grupo); // a group button
    // The left button starts a stroke; the right one loads a motif chosen in the open dialog.
    Falha Image1MouseDown(Botao botao, int X, int Y);
    // The same under a tablet's pressure (0 to 1; a mouse's is 1). With `reta`, a left press
    // (Shift+click) lays a straight segment from where the last stroke on the thumbnail ended,
    // when one has, and the moves after it move that segment's end.
    Falha Image1MouseDown(Botao botao, int X, int Y, double pressao, Reta reta);
    // Draws the stroke's next segment while one is under way, and rebuilds the pattern, as
    // every mouse move over the thumbnail does. When the pattern cannot follow the pen (there
    // is not the memory for it) the first move says so; the moves after it draw into the motif
    // and say nothing more, and the next press or load that succeeds makes the pattern follow
    // again.
    Falha Image1MouseMove(int X, int Y);
    // The same under a tablet's pressure: the pen's width and opacity go along the segment from
    // the last pressure to this one. With `reta` the stroke becomes one straight segment from
    // its start to (X, Y), shown as it moves: what it laid so far is taken back.
    Falha Image1MouseMove(int X, int Y, double pressao, Reta reta);
    // Ends the stroke, the smoothed pen first catching up with the mouse: from press to release
    // it is one change, which Desfaz takes back.
    Falha Image1MouseUp();
    // The right button saves the canvas under a name chosen in the save dialog; the left one
    // starts a stroke on the canvas at (X, Y).
    Falha Image2MouseDown(Botao botao, int X = 0, int Y = 0);
    // Draws the next segment of a stroke on the canvas while one is under way, and the pattern
    // follows, so that every copy shows it. In a copy that moves the motif by whole steps, each
    // canvas pixel that the pen covers takes its colour into the motif pixel that it shows (a
    // pixel that shows none, white that no copy reaches, is passed over). A turned copy (groups
    // 13 to 17, the rosettes) carries the segment into the motif by its own motion, and the pen
    // lays it there once, whole; in groups 13 to 17 shown exactly, whose pixels come through
    // several rounded copies, each canvas pixel that the pen covers whole also takes its colour
    // into the motif pixel it shows. Beyond the canvas's edge it draws nothing.
    Falha Image2MouseMove(int X, int Y);
    // The same at a point between pixels, as a zoomed view gives it: pixel (x, y)'s middle is the
    // point (x, y). A wider or soft pen measures from the point itself, the thin pen draws from
    // the pixel the point lies in.
    // Pressure and straight segments as on the thumbnail.
    Falha Image2MouseDown(Botao botao, QPointF ponto, double pressao = 1, Reta reta = Reta::Nao);
    Falha Image2MouseMove(QPointF ponto, double pressao = 1, Reta reta = Reta::Nao);
    Falha Image2MouseUp();

    // A click of the Fill tool on the canvas at `ponto` (in the pixel that the point lies in, see
    // Image2MouseDown): every motif pixel of the region around the motif pixel that it shows
    // takes the pen's colour at the pen's opacity (the eraser paints the colour too), in every
    // copy, as one change that Desfaz takes back. The region is found on the pattern: two motif
    // pixels are neighbours where any two canvas pixels that show them are, also beyond the
    // canvas's edge, where the pattern goes on (a repeated cell's edges meet). Pixels that show no
    // motif pixel are never filled and join nothing; a click on one, or outside the canvas, fills
    // nothing. The options are kept within their limits.
    Falha PreencheNaTela(QPointF ponto, const OpcoesDePreenchimento &opcoes);
    // The same on the thumbnail at (X, Y): the region is found on the motif picture itself, as the
    // thumbnail shows it.
    Falha PreencheNaMiniatura(int X, int Y, const OpcoesDePreenchimento &opcoes);

    // The pen of the thumbnail and the canvas; its width is kept within its limits.
    void DefineCaneta(const Caneta &caneta);
    const Caneta &CanetaAtual() const;
    // The colour of the thumbnail's or the canvas's pixel at (X, Y), for the pen to take; none
    // outside the picture.
    std::optional<QRgb> CorDaMiniatura(int X, int Y) const;
    std::optional<QRgb> CorDaTela(int X, int Y) const;
    // The motif pixel that canvas pixel (X, Y) shows; none outside the canvas, and where no copy
    // of the motif reaches.
    std::optional<QPoint> PixelDoMotivoNaTela(int X, int Y) const;

    // The canvas's size, and a new one: the pattern is laid out for it as a poster of that size
    // is (the wallpaper groups paved from the top-left corner, a border's strip across the
    // middle, a rosette in the middle). It is no change to the motif: Desfaz leaves it, as it
    // leaves a press. A size out of bounds, or one the memory cannot hold, changes nothing.
    QSize TamanhoDaTelaAtual() const;
    Falha MudaTamanhoDaTela(QSize tamanho);

    // Takes back the last change to the motif (a whole stroke, a load, a new motif), giving the
    // motif, the thumbnail and the canvas back as they were before it; Refaz puts it back. A
    // group press is no change to the motif: the pattern stays the one pressed since.
    Falha Desfaz();
    Falha Refaz();
    bool PodeDesfazer() const;
    bool PodeRefazer() const;
    // The memory that the changes kept for Desfaz and Refaz hold.
    qint64 MemoriaDoHistorico() const;

    // Starts a white motif of `tamanho`, or the built-in motif when none is given, and presses the
    // current group again for its size; a change that Desfaz takes back.
    Falha NovoMotivo(std::optional<QSize> tamanho);
    // The load of a right click on the thumbnail once a file is chosen; a load dropped at the
    // offer to shrink the picture changes nothing and is no failure.
    Falha CarregaMotivo(const QString &nome);
    // With `documento` given, it tells whether the file was a document (see Abre).
    Falha CarregaMotivo(const QString &nome, bool *documento);
    // Opens a file, a document or a picture alike: a Tessamura document gives back its motif,
    // eraser's picture, pattern and pen, and the canvas as it was, without the offer to shrink
    // it; another program's OpenRaster file or any picture is loaded as a picture. Either is a
    // change that Desfaz takes back. `documento` tells which it was.
    Falha Abre(const QString &nome, bool *documento = nullptr);
    // A picture as the new motif, as a loaded file becomes one.
    Falha UsaMotivo(QImage motivo);
    // What a document keeps of the work as it now is, and the work as a document gives it back
    // (a change that Desfaz takes back, after which nothing is unsaved).
    Documento DocumentoAtual() const;
    Falha AbreDocumento(Documento documento);
    // The pattern as a canvas of the engine's size shows it: the canvas itself, or made for it
    // when the engine shows none.
    QImage PadraoMostrado() const;
    // Writes the work as a document under `nome` (an OpenRaster file); then nothing is unsaved.
    Falha SalvaDocumento(const QString &nome);
    Falha SalvaTela(const QString &nome);
    // Writes the tile of the current pattern, its whole cell (see CelulaCompleta), which repeats
    // seamlessly, in the format its extension names at 72 dots per inch; a name without an
    // extension gets ".png".
    Falha SalvaTile(const QString &nome);
    // Rebuilds the current group from the motif with the sizes its button last set, as every
    // mouse move over the thumbnail does; says when the pattern cannot follow (see
    // Image1MouseMove).
    Falha DesenvolveAtual();
    // Whether the turned copies of family f's patterns are sampled smoothly: each of their pixels
    // takes the motif at the unrounded point that its copy maps it to, by bicubic interpolation,
    // instead of the construction's pixel (unturned and quarter-turned copies keep their pixels).
    // The canvas, the tile and the posters follow. Rosettes are smooth and groups 13 to 17 exact
    // until told otherwise.
    Falha DefineSuave(Familia f, bool suave);
    bool Suave(Familia f) const;
    // The family of the current pattern, when the choice applies to it.
    std::optional<Familia> FamiliaAtual() const;
    // Turns the symmetry overlay on or off. While on, every press and load makes it again.
    void MostraSimetria(bool mostra);
    bool SimetriaLigada() const;
    // While the overlay is on, the picture that is laid over the canvas to show it, transparent
    // but for the marks, repeated from the canvas's top-left corner as the canvas repeats the
    // cell: one cell's, or the canvas's when the canvas shows only part of a larger cell (null
    // while it is off, and when the memory for it cannot be had). The canvas itself, and so what
    // is saved, never holds them.
    const QImage &Sobreposicao() const;
    // The mirrors, glide axes and turn centres of the current pattern, cell by cell: what the
    // pattern that the canvas shows has, where its construction puts it. Worked out at most once
    // per press or load.
    const SimetriaDoPadrao &Simetria() const;
    // The same as a picture of largura x altura shows it (a poster): the canvas's for a wallpaper
    // pattern, whose cells repeat alike on any picture; laid out for that size for a border or a
    // rosette.
    SimetriaDoPadrao SimetriaNaFigura(qint64 largura, qint64 altura) const;

    // The whole cell of the current pattern in colours, as of the current motif: for Toro the
    // motif, for the others made by the whole construction when the canvas shows only part of
    // it. Fails for a cell over 2 GiB and when the memory cannot be had.
    Falha CelulaCompleta(QImage *celula);
    // The part of the pattern that a picture of largura x altura shows (see ParteMostrada).
    Falha ParteQueMostra(qint64 largura, qint64 altura, ParteMostrada *parte);

    const QImage &Motivo() const;
    const QImage &Miniatura() const;
    // The canvas: null until the first paving or save.
    const QImage &Tela() const;
    const Grupo &GrupoAtual() const;
    // The sizes that the current group's button last set (Toro's button sets none).
    Tamanhos TamanhosDoBotao() const;
    // Whether a stroke is under way, on the thumbnail or on the canvas.
    bool Escrevendo() const;
    // The thumbnail's pixels that the last mouse move drew on: the rectangle of its segment,
    // empty when it drew none.
    QRect UltimoRisco() const;
    // The canvas's pixels that the last mouse move may have changed, in small tiles: where the
    // motif pixels of its segment show, or the whole canvas when the move made it; empty when
    // it changed nothing.
    QRegion UltimaMudancaNaTela() const;
    // Whether there is a change (a stroke, a load, a new motif, an undo, a redo, a press) that
    // no save of the document has kept yet.
    bool Alterado() const;
    // Marks the work as unsaved (a recovered autosave is unsaved work).
    void MarcaAlterado();
    // Grows with every change, so that a copy of the work can be told apart from the work.
    uint64_t Versao() const;

  private:
    friend struct SondaDoMotor;
    // Makes `motivo` the motif, with a map that refers to it: a change that Desfaz takes back.
    Falha TrocaMotivo(QImage &motivo);
    // A picture opened (see ImagemAberta) as the motif, after the offer to shrink it.
    Falha CarregaAberta(const ImagemAberta &aberta);
    // Puts the offer to shrink a picture of `tamanho` too large to repeat on the canvas to
    // `reduzido`, and returns the answer; a picture that fits is kept without asking.
    Escala OfereceReducao(QSize tamanho, QSize *reduzido);
    // A mouse move's segment on the thumbnail or on the canvas (see Image1MouseMove and
    // Image2MouseMove).
    // `pontas` is the pen at the segment's ends, as set when none is given. `retirado` names the
    // pixels of a straight segment's last place, taken back, for the pattern to follow too.
    Falha RiscaNaMiniatura(QPoint de, QPoint ate, std::optional<Rasterizador::Pontas> pontas,
                           const std::vector<QRect> *retirado = nullptr);
    Falha RiscaNaTela(QPointF de, QPointF ate, const Rasterizador::Pontas &pontas,
                      const std::vector<QRect> *retirado = nullptr);
    // A stroke under way made one straight segment ending at `ate` (see Reta).
    Falha RetaNaMiniatura(QPoint ate, double pressao, Reta reta);
    Falha RetaNaTela(QPointF ate, double pressao, Reta reta);
    // Lays the pen over every motif pixel of `regiao` as one change, and the pattern follows.
    Falha PintaRegiao(const RegiaoDePreenchimento &regiao);
    // After the motif changed within `mudancas`: the pattern follows, rebuilt where they show when
    // the canvas showed the pattern before (see UltimaMudancaNaTela).
    Falha SegueOMotivo(const std::vector<QRect> &mudancas);
    // Takes back (desfaz) or puts back the newest change that can be.
    Falha Volta(bool desfaz);
    // Swaps a change with the state: what takes it back and puts it back. `trocou` says whether
    // it did, also when what follows the swap fails.
    Falha Troca(Mudanca &m, bool *trocou);
    Falha TrocaTraco(Mudanca &m);
    Falha TrocaInteira(Mudanca &m, bool *trocou);

    std::unique_ptr<Estado> s;
};

} // namespace tessamura
