// The canvas as the window shows it: at a zoom, panned, crisp on every screen. `CanvasView` holds
// the zoom, the pan, painting by damage and the map between the view's points and the canvas's,
// which the pen, the cursor, the picker and the overlay all go through.
#pragma once

#include "engine.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QInputEvent>
#include <QLabel>
#include <QMenu>
#include <QPointF>
#include <QRect>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// An image control: paints its picture unscaled at its top-left corner and reports mouse events.
class TImage : public QWidget {
  public:
    explicit TImage(QWidget *parent = nullptr);
    void setPicture(const QImage *picture) { picture_ = picture; }
    // A picture laid over the picture, repeated from its top-left corner, transparent but where it
    // marks something; none when null or empty.
    void setSobreposicao(const QImage *sobreposicao) { sobreposicao_ = sobreposicao; }
    const QImage *sobreposicao() const { return sobreposicao_; }
    const QImage *picture() const { return picture_; }

    // The mouse's buttons and the keys held with them. A tablet's pen reports through them too.
    std::function<void(tessamura::Botao, int X, int Y, Qt::KeyboardModifiers)> OnMouseDown;
    std::function<void(int X, int Y)> OnMouseMove;
    std::function<void(tessamura::Botao, int X, int Y)> OnMouseUp;
    // While one of those runs: the keys held, and the pressure of a tablet's pen (0 to 1; a
    // mouse presses at 1).
    Qt::KeyboardModifiers teclas() const { return teclas_; }
    double pressao() const { return pressao_; }

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    // A tablet's pen presses, moves and lifts as the mouse does, with its pressure.
    void tabletEvent(QTabletEvent *) override;
    // The picture a pixel to a pixel, the marks laid over it, in the damaged rectangles.
    void PintaUmPorUm(QPainter &pintor, const QRegion &regiao);
    // What the events hand on: the keys, and the pressure.
    void Toque(const QInputEvent *e, double pressao) {
        teclas_ = e->modifiers();
        pressao_ = pressao;
    }

  private:
    Qt::KeyboardModifiers teclas_;
    double pressao_ = 1;
    const QImage *picture_ = nullptr;
    const QImage *sobreposicao_ = nullptr;
};

tessamura::Botao BotaoDe(Qt::MouseButton b);

// The pen's outline, `diametro` pixels of the screen across, as a cursor: a full line for the
// pen, a dashed one for the eraser; the fill's is a cross with a pail beside it.
QCursor CursorDaCaneta(double diametro, qreal razao,
                       tessamura::Ferramenta ferramenta = tessamura::Ferramenta::Pincel);

// A zoom level: num / den points of the view to a canvas pixel, and how the menu names it.
struct NivelDeZoom {
    int num = 1, den = 1;
    const char *rotulo = "100 %";
    long double fator() const { return static_cast<long double>(num) / den; }
};
// From 6.25 % to 3200 %, in the order the + and - keys step through them.
std::span<const NivelDeZoom> NiveisDeZoom();
// The index of 100 %.
int NivelDeCem();

// Between the points of the view of the canvas (logical pixels of the widget that shows the
// canvas, from its top-left corner) and the canvas's, at a zoom and a device pixel ratio. A point
// of the view names the device pixel it falls in; the canvas's points are the engine's, where
// pixel (x, y)'s middle is the point (x, y).
class MapaDaVista {
  public:
    MapaDaVista(long double zoom = 1, qreal razao = 1) : zoom_(zoom), razao_(razao) {}
    long double zoom() const { return zoom_; }
    qreal razao() const { return razao_; }
    // Device pixels to a canvas pixel.
    long double escala() const { return zoom_ * static_cast<long double>(razao_); }

    // The canvas point under the middle of the device pixel that the view's point p falls in.
    QPointF NaTela(QPointF p) const;
    // The canvas pixel that holds it.
    QPoint PixelNaTela(QPointF p) const;
    // Where the canvas point c shows in the view.
    QPointF NaVista(QPointF c) const;
    // The view's rectangle, in whole logical pixels, that shows all of the canvas's rectangle r.
    QRect NaVista(const QRect &r) const;
    // The view's size of a canvas of `tela`.
    QSize TamanhoNaVista(QSize tela) const;

  private:
    long double zoom_;
    qreal razao_;
};

// Fills `quadro`, the device pixels `area` of a view at `escala` device pixels to a canvas pixel,
// from `tela`: at a canvas pixel to a device pixel or more each device pixel takes the canvas
// pixel its middle lies in (nearest pixel, no smoothing); below that, the average of the canvas
// pixels it covers, each weighed by how much of it it covers (area filtering). Device pixels past
// the canvas's edge are `fundo`. With `grade`, the first row and column of each canvas pixel are
// shaded: the pixel grid. What each device pixel row and column covers is worked out once for a
// zoom and a canvas size, and kept.
class Amostrador {
  public:
    void Amostra(const QImage &tela, long double escala, QRect area, QImage &quadro, QRgb fundo,
                 bool grade = false);
    // Below a device pixel to a canvas pixel: the averages of the device pixels `area`, all of
    // which show some of `tela`, written from `destino` on, `passo` pixels a row. Where a device
    // pixel is a whole number of canvas pixels across (at 50 %, 25 %...) the sums are plain
    // sums of boxes, worked out exactly.
    void Media(const QImage &tela, long double escala, QRect area, QRgb *destino, qsizetype passo);
    // Below a device pixel to a canvas pixel: the device pixels that show some of the canvas's
    // rectangle r.
    QRect NoDispositivo(const QImage &tela, long double escala, QRect r);
    // Below a device pixel to a canvas pixel: the canvas pixels that the device pixels `area`
    // (all of which show some of the canvas) cover.
    QRect Cobre(const QImage &tela, long double escala, QRect area);
    long double escala() const { return escala_; }
    QSize tela() const { return tela_; }
    uint64_t uso = 0; // when it was last sampled with, the older giving way to a new zoom

  private:
    static constexpr uint32_t Um = 4096; // the weights of a device pixel sum to this
    // Along one axis, for each device pixel: the canvas pixel its middle lies in (-1 past the
    // canvas), and below a device pixel to a canvas pixel the canvas pixels
    // [primeiro, primeiro + n) it covers, with their weights from peso[inicio].
    struct Eixo {
        Eixo() = default;
        Eixo(long double escala, int lado);
        std::vector<int> perto, primeiro, n;
        std::vector<size_t> inicio;
        std::vector<uint32_t> peso;
        // For each canvas pixel, the first and the last device pixel that cover some of it.
        std::vector<int> deDispositivo, ateDispositivo;
    };
    void Prepara(long double escala, QSize tela);
    void MaisPerto(const QImage &tela, QRect area, QImage &quadro, QRgb fundo, bool grade) const;
    void PorArea(const QImage &tela, QRect area, QRgb *destino, qsizetype passo) const;
    void PorCaixas(const QImage &tela, QRect area, QRgb *destino, qsizetype passo) const;

    long double escala_ = 0;
    QSize tela_;
    Eixo colunas_, linhas_;
    // Canvas pixels across a device pixel where that is a whole number up to 16, else 0.
    int caixa_ = 0;
    // Work rows of the average, kept from one paint to the next.
    mutable std::vector<uint64_t> soma_, acumulado_;
    mutable std::vector<uint16_t> colunasSomadas_;
};

// Below 100 %: the whole canvas averaged at one zoom, as the view shows it, kept from one paint
// to the next and brought up to date only where the canvas changed. The canvas is cut into tiles
// of Lado x Lado pixels; a tile that changed is marked, and the device pixels that show some of
// it are averaged again, from the canvas, before they are next painted.
class Reduzida {
  public:
    static constexpr int Lado = 16;
    long double escala() const { return escala_; }
    QSize tela() const { return tela_; }
    const QImage &imagem() const { return imagem_; }
    // Made for `escala` device pixels to a canvas pixel and a canvas of `tela`, every tile
    // marked; false when its memory could not be had.
    bool Prepara(long double escala, QSize tela, qreal razao);
    // The canvas's pixels `naTela` changed; `chave` is the canvas's cacheKey() after the change.
    void Danifica(const QRegion &naTela, qint64 chave);
    // Every tile marked.
    void Invalida();
    // The device pixels `area` (within the picture) as the canvas `tela` now is.
    void Atualiza(const QImage &tela, QRect area);
    // Marks every tile when `tela` changed since the last damage it was told of.
    void Confere(const QImage &tela);
    uint64_t uso = 0; // when it was last painted from, the oldest giving way to a new zoom

  private:
    long double escala_ = 0;
    QSize tela_;
    qint64 chave_ = 0;
    QImage imagem_;
    Amostrador amostrador_;
    int colunas_ = 0, linhas_ = 0;
    std::vector<uint8_t> sujo_;
    // Runs of marked tiles, [x0, x1] x [y0, y1], kept from one paint to the next.
    struct Bloco {
        int x0, x1, y0, y1;
    };
    std::vector<Bloco> abertos_, proximos_;
};

// The canvas itself, at the view's zoom: its own coordinates are the view's points.
class ImagemDaTela : public TImage {
  public:
    explicit ImagemDaTela(const tessamura::Motor &motor, QWidget *parent = nullptr);
    // The map of this view as it now is, on the screen it is on.
    MapaDaVista mapa() const { return MapaDaVista(zoom_, devicePixelRatioF()); }
    void DefineZoom(long double zoom) { zoom_ = zoom; }
    void DefineGrade(bool grade) { grade_ = grade; }
    bool grade() const { return grade_; }
    // The canvas's size while its picture is not made yet.
    void DefineTamanho(QSize tamanho) { tamanho_ = tamanho; }
    // The canvas's pixels `naTela` changed (a stroke): what the kept averages below 100 % must
    // take again. And the whole canvas changed.
    void Danifica(const QRegion &naTela);
    void Invalida();
    // The averaged canvases kept, one a zoom below 100 % (two at most).
    const std::vector<Reduzida> &reduzidas() const { return reduzidas_; }

    // A press, a move and a release of the mouse's buttons, at the canvas point under it.
    std::function<void(tessamura::Botao, QPointF, Qt::KeyboardModifiers)> AoPressionar;
    std::function<void(QPointF)> AoMover;
    std::function<void(tessamura::Botao)> AoSoltar;

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void tabletEvent(QTabletEvent *) override;

  private:
    // A picture of `tamanho` over memory kept from one paint to the next.
    QImage Rascunho(QSize tamanho);
    // The overlay's marks over the device pixels `faixa`, held in `quadro`.
    void DesenhaMarcas(QImage &quadro, QRect faixa, const MapaDaVista &m);

    // The averaged canvas for `escala`, made when there is none for it.
    Reduzida *ReduzidaPara(long double escala, QSize tela, qreal razao);
    // Below 100 %: the damaged region from the kept averages.
    void PintaReduzida(QPainter &pintor, const QRegion &regiao, const MapaDaVista &m,
                       const QImage &figura, bool marcas);

    const tessamura::Motor &motor_;
    std::vector<QRgb> rascunho_;
    // The tables of the zoom shown and of the one before it, for a step there and back.
    Amostrador amostradores_[2];
    Amostrador &AmostradorPara(long double escala, QSize tela);
    std::vector<Reduzida> reduzidas_;
    uint64_t usos_ = 0;
    long double zoom_ = 1;
    bool grade_ = false;
    QSize tamanho_;
};

// The view: the canvas at a zoom, in a viewport with scroll bars where it is larger, centred on a
// neutral grey where it is smaller, and a status bar at its foot.
class CanvasView : public QWidget {
  public:
    CanvasView(const tessamura::Motor &motor, QWidget *parent = nullptr);

    ImagemDaTela *imagem() const { return imagem_; }
    QWidget *visor() const { return visor_; }
    QScrollBar *barraHorizontal() const { return horizontal_; }
    QScrollBar *barraVertical() const { return vertical_; }
    QLabel *estado() const { return estado_; }
    QStatusBar *barraDeEstado() const { return barra_; }

    // The zoom level's index in NiveisDeZoom(), and the level itself.
    int nivel() const { return nivel_; }
    long double zoom() const { return NiveisDeZoom()[size_t(nivel_)].fator(); }
    // Zooms to level i about the view's point `sobre` (the viewport's coordinates): the canvas
    // point there stays there. Without one, about the mouse when it is over the view, else about
    // the view's middle.
    void DefineNivel(int i, std::optional<QPointF> sobre = std::nullopt);
    void Aproxima(std::optional<QPointF> sobre = std::nullopt) { DefineNivel(nivel_ + 1, sobre); }
    void Afasta(std::optional<QPointF> sobre = std::nullopt) { DefineNivel(nivel_ - 1, sobre); }
    // The level at which the whole canvas fits the view.
    void Ajusta();
    // Moves the canvas by `delta` points of the view, within the scroll bars' range.
    void Desloca(QPoint delta);
    // Where the canvas's top-left corner is in the viewport.
    QPoint desvio() const { return desvio_; }

    // The View menu's zoom entries, the pixel grid, and File › Canvas size…, added to the menus
    // and to `janela` so that their keys work wherever the focus is.
    void CriaAcoes(QWidget *janela, QMenu *ver, QMenu *arquivo,
                   const std::function<void()> &tamanhoDaTela);
    QAction *AcaoAproxima = nullptr, *AcaoAfasta = nullptr, *AcaoAjusta = nullptr,
            *AcaoCem = nullptr, *AcaoGrade = nullptr, *AcaoTamanho = nullptr;
    std::vector<QAction *> AcoesDosNiveis;

    // After a press, a load or a change of size: the canvas's size and the status bar.
    void Atualiza();
    // After a stroke: the canvas's pixels `naTela` are painted again, and nothing else.
    void MostraMudanca(const QRegion &naTela);
    // The view's points that show the canvas's pixels `naTela`: what MapaDaVista::NaVista gives
    // each of its rectangles, together.
    QRegion NaVista(const QRegion &naTela);
    // The pen's width in canvas pixels, for the cursor's outline, and its tool.
    void DefineLarguraDaCaneta(int largura);
    void DefineFerramenta(tessamura::Ferramenta ferramenta);
    // Whether Space is held with the mouse over the view: a drag then moves the canvas.
    bool maoLivre() const { return espaco_; }

  protected:
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

  private:
    void Roda(QWheelEvent *e, QPointF sobre); // the wheel at `sobre`, in the viewport
    void Dispoe();                            // places the viewport, the scroll bars and the canvas
    void PoeDesvio(QPoint desvio);            // within range, the canvas moved there
    void AtualizaBarras();                    // the scroll bars as the pan is, within a frame
    void AplicaBarras();                      // the scroll bars as the pan is, now
    void AtualizaEstado();                    // the status bar's text
    void AtualizaCursor();                    // the pen's outline at the current zoom
    bool Arrasta(QObject *, QEvent *);        // Space+drag and middle-drag
    bool TeclaEspaco(QEvent *);               // Space held over the view
    QPoint DesvioValido(QPoint desvio) const;
    std::optional<QPointF> MouseNaVista() const;

    const tessamura::Motor &motor_;
    QWidget *visor_;
    ImagemDaTela *imagem_;
    QScrollBar *horizontal_, *vertical_;
    QStatusBar *barra_;
    QLabel *estado_;
    int nivel_;
    QPoint desvio_{-8, 8}; // where the canvas starts, as it always has
    bool inicial_ = true;  // not panned nor zoomed yet: the canvas stays where it starts
    bool espaco_ = false;
    std::optional<QPoint> arrasto_; // the last point of a drag that moves the canvas
    std::optional<QPoint> mouse_;   // the mouse over the viewport, in its coordinates
    int rodaAcumulada_ = 0;         // the wheel's turn towards the next zoom step
    int larguraDaCaneta_ = 1;
    tessamura::Ferramenta ferramenta_ = tessamura::Ferramenta::Pincel;
    // Where each canvas pixel's edges fall in the view at the zoom: piso[c] is c * zoom rounded
    // down, teto[c] rounded up.
    struct Bordas {
        long double zoom = 0;
        QSize tela;
        std::vector<int> pisoX, tetoX, pisoY, tetoY;
    } bordas_;
    bool ajustando_ = false; // the scroll bars are being set from the pan
    QTimer barras_;          // till the scroll bars follow the pan
};

// File › Canvas size…: one of the usual sizes or any other, or nothing when cancelled. Opens with
// the width selected, for a size typed at once.
std::optional<QSize> PerguntaTamanhoDaTela(QWidget *pai, QSize atual);
