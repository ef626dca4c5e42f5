#include "canvas_view.h"

#include "processador.h"
#include "sobreposicao.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTabletEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

using tessamura::Botao;

namespace {

// Position of a mouse event in whole pixels of the control.
QPoint Posicao(const QMouseEvent *e) {
    return e->position().toPoint();
}

// Around a canvas smaller than the view, and past its edges.
constexpr QRgb CinzaNeutro = 0xFF9A9A9A;
// How far past the canvas's edges the scroll bars reach, so that its border pixels can be seen
// whole and the canvas starts where it always has, 8 pixels down.
constexpr int Margem = 8;
// The pixel grid shows from this zoom up.
constexpr long double ZoomDaGrade = 8;

const std::array<NivelDeZoom, 19> Niveis{{{1, 16, "6.25 %"},
                                          {1, 12, "8.33 %"},
                                          {1, 8, "12.5 %"},
                                          {1, 6, "16.7 %"},
                                          {1, 4, "25 %"},
                                          {1, 3, "33 %"},
                                          {1, 2, "50 %"},
                                          {2, 3, "67 %"},
                                          {1, 1, "100 %"},
                                          {3, 2, "150 %"},
                                          {2, 1, "200 %"},
                                          {3, 1, "300 %"},
                                          {4, 1, "400 %"},
                                          {6, 1, "600 %"},
                                          {8, 1, "800 %"},
                                          {12, 1, "1200 %"},
                                          {16, 1, "1600 %"},
                                          {24, 1, "2400 %"},
                                          {32, 1, "3200 %"}}};

int IndiceDoNivel(int num, int den) {
    for (size_t i = 0; i < Niveis.size(); ++i)
        if (Niveis[i].num == num && Niveis[i].den == den)
            return int(i);
    return NivelDeCem();
}

int Piso(long double v) {
    return int(std::floor(v));
}

int Teto(long double v) {
    return int(std::ceil(v));
}

// Qt shares a blit of many rows among its threads; for the small strips that a pan or a stroke
// repaints, waking them costs more than it saves, so the view draws in bands of fewer rows.
constexpr int LinhasPorFaixa = 64;

// The region's rectangles cut into bands of LinhasPorFaixa rows at most.
std::vector<QRect> Faixas(const QRegion &regiao) {
    std::vector<QRect> faixas;
    for (const QRect &r : regiao)
        for (int y = r.top(); y <= r.bottom(); y += LinhasPorFaixa)
            faixas.emplace_back(r.left(), y, r.width(),
                                std::min(LinhasPorFaixa, r.bottom() + 1 - y));
    return faixas;
}

// Nearest pixels along a row: linha[x] = fonte[indices[x]], opaque, for x in [x0, x1), where
// the indices never fall (a canvas pixel is a device pixel or more across) and stay below `lado`.
void LinhaMaisPerto(const QRgb *fonte, const int *indices, QRgb *linha, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
        linha[x] = fonte[indices[x]] | 0xFF000000u;
}

#ifdef TESSAMURA_AVX2
// Eight at a time: the eight canvas pixels from the first one's onwards, loaded together, hold
// all eight (the indices grow by less than one a device pixel), and a permutation picks them.
__attribute__((target("avx2"))) void LinhaMaisPertoAvx2(const QRgb *fonte, const int *indices,
                                                        QRgb *linha, int x0, int x1, int lado) {
    const __m256i opaco = _mm256_set1_epi32(int(0xFF000000u));
    int x = x0;
    for (; x + 8 <= x1 && indices[x] + 8 <= lado; x += 8) {
        const int primeiro = indices[x];
        const __m256i i =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(indices + x)),
                             _mm256_set1_epi32(primeiro));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(fonte + primeiro));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(linha + x),
                            _mm256_or_si256(_mm256_permutevar8x32_epi32(v, i), opaco));
    }
    LinhaMaisPerto(fonte, indices, linha, x, x1);
}
#endif

// A pixel of the grid: half way to a mid grey.
QRgb Grade(QRgb p) {
    return 0xFF000000u | (((p & 0xFEFEFEu) >> 1) + 0x404040u);
}

// The viewport: the neutral grey wherever the canvas does not cover it, painted in bands (see
// LinhasPorFaixa).
class Visor : public QWidget {
  public:
    explicit Visor(QWidget *pai) : QWidget(pai) { setAttribute(Qt::WA_OpaquePaintEvent, true); }

  protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter pintor(this);
        for (const QRect &r : Faixas(e->region()))
            pintor.fillRect(r, QColor::fromRgb(CinzaNeutro));
    }
};

// A scroll bar that keeps its last two pictures: a style's scroll bar costs many times the
// strip of canvas that a pan brings in to paint (and a tall one is shared among Qt's threads),
// and a zoom step there and back shows the same bars again. A picture is kept by all that the
// style draws from, and only while the mouse is neither over the bar nor pressed on it (the
// style then also draws which part it is on).
class Barra : public QScrollBar {
  public:
    Barra(Qt::Orientation o, QWidget *pai) : QScrollBar(o, pai) {}

  protected:
    void paintEvent(QPaintEvent *e) override {
        if (premida_ || underMouse() || isSliderDown()) {
            QScrollBar::paintEvent(e);
            return;
        }
        QStyleOptionSlider o;
        initStyleOption(&o);
        const Chave chave{o.rect.size(), int(o.orientation), o.minimum,
                          o.maximum,     o.sliderPosition,   o.sliderValue,
                          o.pageStep,    o.singleStep,       o.upsideDown,
                          int(o.state),  int(o.direction),   palette().cacheKey(),
                          style(),       devicePixelRatioF()};
        auto figura = std::find_if(figuras_.begin(), figuras_.end(),
                                   [&](const Figura &f) { return f.chave == chave; });
        if (figura == figuras_.end()) {
            if (figuras_.size() >= 2)
                figuras_.erase(std::min_element(
                    figuras_.begin(), figuras_.end(),
                    [](const Figura &a, const Figura &b) { return a.uso < b.uso; }));
            QImage imagem((QSizeF(size()) * chave.razao).toSize(),
                          QImage::Format_ARGB32_Premultiplied);
            if (imagem.isNull()) {
                QScrollBar::paintEvent(e);
                return;
            }
            imagem.setDevicePixelRatio(chave.razao);
            imagem.fill(Qt::transparent);
            // As QScrollBar paints itself, neither pressed nor under the mouse.
            QPainter lapis(&imagem);
            o.subControls = QStyle::SC_All;
            o.activeSubControls = QStyle::SC_None;
            style()->drawComplexControl(QStyle::CC_ScrollBar, &o, &lapis, this);
            figuras_.push_back(Figura{chave, std::move(imagem), 0});
            figura = figuras_.end() - 1;
        }
        figura->uso = ++usos_;
        QPainter pintor(this);
        const qreal r = chave.razao;
        for (const QRect &f : Faixas(e->region()))
            pintor.drawImage(QRectF(f), figura->imagem,
                             QRectF(f.x() * r, f.y() * r, f.width() * r, f.height() * r));
    }
    void mousePressEvent(QMouseEvent *e) override {
        premida_ = true;
        QScrollBar::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        QScrollBar::mouseReleaseEvent(e);
        premida_ = e->buttons() != Qt::NoButton;
    }

  private:
    struct Chave {
        QSize tamanho;
        int orientacao, minimo, maximo, posicao, valor, pagina, passo;
        bool invertida;
        int estado, direcao;
        qint64 paleta;
        const QStyle *estilo;
        qreal razao;
        bool operator==(const Chave &) const = default;
    };
    struct Figura {
        Chave chave;
        QImage imagem;
        uint64_t uso;
    };
    std::vector<Figura> figuras_;
    uint64_t usos_ = 0;
    bool premida_ = false;
};

} // namespace

Botao BotaoDe(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return Botao::Esquerdo;
    case Qt::RightButton:
        return Botao::Direito;
    case Qt::MiddleButton:
        return Botao::Meio;
    default:
        return Botao::Outro;
    }
}

namespace {

// The fill's cursor: a cross about the pixel it fills from, and a pail below and right of it.
QCursor CursorDoBalde(qreal razao) {
    constexpr int lado = 26, centro = 7;
    QPixmap figura(QSize(lado, lado) * razao);
    figura.setDevicePixelRatio(razao);
    figura.fill(Qt::transparent);
    {
        QPainter pintor(&figura);
        pintor.setRenderHint(QPainter::Antialiasing);
        const QPointF c(centro + 0.5, centro + 0.5);
        QPolygonF balde;
        balde << QPointF(12, 14) << QPointF(23, 14) << QPointF(21, 24) << QPointF(14, 24);
        for (const auto &[cor, espessura] :
             {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.0}}) {
            pintor.setPen(QPen(cor, espessura));
            pintor.drawLine(c + QPointF(-6, 0), c + QPointF(-2, 0));
            pintor.drawLine(c + QPointF(2, 0), c + QPointF(6, 0));
            pintor.drawLine(c + QPointF(0, -6), c + QPointF(0, -2));
            pintor.drawLine(c + QPointF(0, 2), c + QPointF(0, 6));
            pintor.drawPolygon(balde);
            pintor.drawArc(QRectF(13.5, 9, 8, 10), 0, 180 * 16);
        }
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor(Qt::black));
        pintor.drawPolygon(QPolygonF() << QPointF(12.5, 17) << QPointF(22.5, 17) << QPointF(21, 24)
                                       << QPointF(14, 24));
    }
    return QCursor(figura, centro, centro);
}

} // namespace

QCursor CursorDaCaneta(double diametro, qreal razao, tessamura::Ferramenta ferramenta) {
    if (ferramenta == tessamura::Ferramenta::Balde)
        return CursorDoBalde(razao);
    // A circle of the pen's width, dark inside light so that it shows on any colour, with the
    // hot spot at its centre; a thin pen gets a small cross around the pixel it draws. A circle
    // too large for a cursor is the cross too. The eraser's dark line is dashed, and its cross
    // turned by 45 degrees.
    const bool borracha = ferramenta == tessamura::Ferramenta::Borracha;
    constexpr double MaiorCirculo = 240;
    const bool circulo = diametro > 4 && diametro <= MaiorCirculo;
    const int lado = circulo ? std::max(int(std::ceil(diametro)) + 4, 15) : 15;
    QPixmap figura(QSize(lado, lado) * razao);
    figura.setDevicePixelRatio(razao);
    figura.fill(Qt::transparent);
    {
        QPainter pintor(&figura);
        pintor.setRenderHint(QPainter::Antialiasing);
        const QPointF centro(lado / 2.0, lado / 2.0);
        for (const auto &[cor, espessura] :
             {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.0}}) {
            QPen lapis(cor, espessura);
            if (borracha && cor == Qt::black)
                lapis.setDashPattern({3, 2});
            pintor.setPen(lapis);
            if (circulo)
                pintor.drawEllipse(centro, diametro / 2.0, diametro / 2.0);
            else if (borracha)
                for (const QPointF d : {QPointF(1, 1), QPointF(1, -1)}) {
                    pintor.drawLine(centro - d * 5, centro - d * 1.5);
                    pintor.drawLine(centro + d * 1.5, centro + d * 5);
                }
            else {
                pintor.drawLine(centro + QPointF(-6, 0), centro + QPointF(-2, 0));
                pintor.drawLine(centro + QPointF(2, 0), centro + QPointF(6, 0));
                pintor.drawLine(centro + QPointF(0, -6), centro + QPointF(0, -2));
                pintor.drawLine(centro + QPointF(0, 2), centro + QPointF(0, 6));
            }
        }
    }
    return QCursor(figura, lado / 2, lado / 2);
}

TImage::TImage(QWidget *parent) : QWidget(parent) {
    // The control paints every pixel itself, so nothing behind it needs repainting first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TImage::paintEvent(QPaintEvent *e) {
    QPainter pintor(this);
    PintaUmPorUm(pintor, e->region());
}

void TImage::PintaUmPorUm(QPainter &pintor, const QRegion &regiao) {
    const QRect area = picture_ ? picture_->rect() : QRect();
    // Only the damaged part, and around a missing or smaller picture the window's background.
    for (const QRect &r : regiao - area)
        pintor.fillRect(r, palette().window());
    // The marks repeat as the canvas repeats the cell; a region's rectangles never overlap, so
    // each takes its marks right after its pixels.
    const bool marcas = sobreposicao_ && !sobreposicao_->isNull();
    const int w = marcas ? sobreposicao_->width() : 0, h = marcas ? sobreposicao_->height() : 0;
    for (const QRect &r : Faixas(regiao & area)) {
        pintor.drawImage(r.topLeft(), *picture_, r);
        if (marcas)
            for (int y = r.top() / h * h; y <= r.bottom(); y += h)
                for (int x = r.left() / w * w; x <= r.right(); x += w) {
                    const QRect copia = r & QRect(x, y, w, h);
                    pintor.drawImage(copia.topLeft(), *sobreposicao_, copia.translated(-x, -y));
                }
    }
}

void TImage::mousePressEvent(QMouseEvent *e) {
    Toque(e, 1);
    if (OnMouseDown)
        OnMouseDown(BotaoDe(e->button()), Posicao(e).x(), Posicao(e).y(), e->modifiers());
}

void TImage::mouseMoveEvent(QMouseEvent *e) {
    Toque(e, 1);
    if (OnMouseMove)
        OnMouseMove(Posicao(e).x(), Posicao(e).y());
}

void TImage::mouseReleaseEvent(QMouseEvent *e) {
    Toque(e, 1);
    if (OnMouseUp)
        OnMouseUp(BotaoDe(e->button()), Posicao(e).x(), Posicao(e).y());
}

void TImage::tabletEvent(QTabletEvent *e) {
    // Taken here, so that no mouse event is made from it and the stroke is drawn once.
    e->accept();
    Toque(e, e->pressure());
    const QPoint p = e->position().toPoint();
    switch (e->type()) {
    case QEvent::TabletPress:
        if (OnMouseDown)
            OnMouseDown(BotaoDe(e->button()), p.x(), p.y(), e->modifiers());
        break;
    case QEvent::TabletMove:
        if (OnMouseMove)
            OnMouseMove(p.x(), p.y());
        break;
    case QEvent::TabletRelease:
        if (OnMouseUp)
            OnMouseUp(BotaoDe(e->button()), p.x(), p.y());
        break;
    default:
        e->ignore();
    }
    Toque(e, 1);
}

std::span<const NivelDeZoom> NiveisDeZoom() {
    return Niveis;
}

int NivelDeCem() {
    return 8;
}

QPointF MapaDaVista::NaTela(QPointF p) const {
    const long double r = razao_;
    const auto eixo = [&](qreal v) {
        const long double dispositivo = std::floor(static_cast<long double>(v) * r);
        return double((dispositivo + 0.5L) / r / zoom_ - 0.5L);
    };
    return {eixo(p.x()), eixo(p.y())};
}

QPoint MapaDaVista::PixelNaTela(QPointF p) const {
    const long double r = razao_;
    const auto eixo = [&](qreal v) {
        const long double dispositivo = std::floor(static_cast<long double>(v) * r);
        return Piso((dispositivo + 0.5L) / r / zoom_);
    };
    return {eixo(p.x()), eixo(p.y())};
}

QPointF MapaDaVista::NaVista(QPointF c) const {
    return {double((static_cast<long double>(c.x()) + 0.5L) * zoom_),
            double((static_cast<long double>(c.y()) + 0.5L) * zoom_)};
}

QRect MapaDaVista::NaVista(const QRect &r) const {
    if (r.isEmpty())
        return {};
    const int x0 = Piso(r.left() * zoom_), y0 = Piso(r.top() * zoom_);
    const int x1 = Teto((static_cast<long double>(r.right()) + 1) * zoom_);
    const int y1 = Teto((static_cast<long double>(r.bottom()) + 1) * zoom_);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QSize MapaDaVista::TamanhoNaVista(QSize tela) const {
    return {Teto(tela.width() * zoom_), Teto(tela.height() * zoom_)};
}

Amostrador::Eixo::Eixo(long double escala, int lado) {
    // The device pixels that show some of the canvas.
    const int quantos = Teto(lado * escala);
    perto.resize(size_t(quantos));
    primeiro.resize(size_t(quantos));
    n.resize(size_t(quantos));
    inicio.resize(size_t(quantos));
    for (int d = 0; d < quantos; ++d) {
        const int p = Piso((static_cast<long double>(d) + 0.5L) / escala);
        perto[size_t(d)] = p < lado ? p : -1;
        if (escala >= 1)
            continue;
        // The canvas pixels that device pixel d covers, each weighed by how much of it, the
        // weights rounded so that they sum to Um exactly.
        const long double a = static_cast<long double>(d) / escala;
        const long double b =
            std::min(static_cast<long double>(lado), static_cast<long double>(d + 1) / escala);
        const int p0 = Piso(a), p1 = std::min(lado, Teto(b));
        inicio[size_t(d)] = peso.size();
        primeiro[size_t(d)] = p0;
        n[size_t(d)] = p1 - p0;
        const long double comprimento = b - a;
        long double antes = 0;
        for (int q = p0; q < p1; ++q) {
            const long double ate = std::nearbyint(
                Um * ((std::min(b, static_cast<long double>(q + 1)) - a) / comprimento));
            peso.push_back(uint32_t(ate - antes));
            antes = ate;
        }
    }
    if (escala >= 1)
        return;
    deDispositivo.assign(size_t(std::max(lado, 0)), quantos);
    ateDispositivo.assign(size_t(std::max(lado, 0)), -1);
    for (int d = 0; d < quantos; ++d)
        for (int q = primeiro[size_t(d)]; q < primeiro[size_t(d)] + n[size_t(d)]; ++q) {
            deDispositivo[size_t(q)] = std::min(deDispositivo[size_t(q)], d);
            ateDispositivo[size_t(q)] = std::max(ateDispositivo[size_t(q)], d);
        }
}

void Amostrador::Prepara(long double escala, QSize tela) {
    if (escala == escala_ && tela == tela_)
        return;
    escala_ = escala;
    tela_ = tela;
    colunas_ = Eixo(escala, tela.width());
    linhas_ = Eixo(escala, tela.height());
    // A whole number of canvas pixels to a device pixel, up to 16: each device pixel's sums
    // (16 x 16 x 255 at most) fit 16 bits a channel.
    caixa_ = 0;
    if (escala < 1) {
        const long double k = std::nearbyint(1 / escala);
        if (k >= 2 && k <= 16 && std::fabs(escala * k - 1) < 1e-12L)
            caixa_ = int(k);
    }
}

void Amostrador::Media(const QImage &tela, long double escala, QRect area, QRgb *destino,
                       qsizetype passo) {
    Prepara(escala, tela.size());
    if (area.isEmpty())
        return;
    if (caixa_)
        PorCaixas(tela, area, destino, passo);
    else
        PorArea(tela, area, destino, passo);
}

QRect Amostrador::NoDispositivo(const QImage &tela, long double escala, QRect r) {
    Prepara(escala, tela.size());
    r &= tela.rect();
    if (r.isEmpty() || escala >= 1)
        return {};
    return QRect(
        QPoint(colunas_.deDispositivo[size_t(r.left())], linhas_.deDispositivo[size_t(r.top())]),
        QPoint(colunas_.ateDispositivo[size_t(r.right())],
               linhas_.ateDispositivo[size_t(r.bottom())]));
}

QRect Amostrador::Cobre(const QImage &tela, long double escala, QRect area) {
    Prepara(escala, tela.size());
    area &= QRect(0, 0, int(colunas_.perto.size()), int(linhas_.perto.size()));
    if (area.isEmpty() || escala >= 1)
        return {};
    const auto eixo = [](const Eixo &e, int a, int b) {
        return std::pair{e.primeiro[size_t(a)], e.primeiro[size_t(b)] + e.n[size_t(b)] - 1};
    };
    const auto [x0, x1] = eixo(colunas_, area.left(), area.right());
    const auto [y0, y1] = eixo(linhas_, area.top(), area.bottom());
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

bool Reduzida::Prepara(long double escala, QSize tela, qreal razao) {
    escala_ = escala;
    tela_ = tela;
    chave_ = 0;
    // Up to 64 MiB a zoom (a canvas of 16384 x 16384 would take 477 MiB at 67 %): past that the
    // view averages what it paints each time, as it would with no memory to spare.
    const QSize lado(Teto(tela.width() * escala), Teto(tela.height() * escala));
    constexpr int64_t Maximo = int64_t(64) << 20;
    if (int64_t(lado.width()) * lado.height() * int64_t(sizeof(QRgb)) > Maximo)
        return false;
    imagem_ = QImage(lado, QImage::Format_RGB32);
    if (imagem_.isNull())
        return false;
    imagem_.setDevicePixelRatio(razao);
    colunas_ = (tela.width() + Lado - 1) / Lado;
    linhas_ = (tela.height() + Lado - 1) / Lado;
    sujo_.assign(size_t(colunas_) * size_t(linhas_), uint8_t{1});
    return true;
}

void Reduzida::Invalida() {
    std::fill(sujo_.begin(), sujo_.end(), uint8_t{1});
}

void Reduzida::Danifica(const QRegion &naTela, qint64 chave) {
    const QRect canvas(QPoint(0, 0), tela_);
    for (const QRect &r : naTela) {
        const QRect d = r & canvas;
        if (d.isEmpty())
            continue;
        for (int ty = d.top() / Lado; ty <= d.bottom() / Lado; ++ty)
            std::fill_n(sujo_.begin() + qsizetype(ty) * colunas_ + d.left() / Lado,
                        d.right() / Lado - d.left() / Lado + 1, uint8_t{1});
    }
    chave_ = chave;
}

void Reduzida::Confere(const QImage &tela) {
    if (tela.cacheKey() != chave_) {
        Invalida();
        chave_ = tela.cacheKey();
    }
}

void Reduzida::Atualiza(const QImage &tela, QRect area) {
    area &= imagem_.rect();
    if (area.isEmpty())
        return;
    const QRect coberto = amostrador_.Cobre(tela, escala_, area);
    if (coberto.isEmpty())
        return;
    const int tx0 = coberto.left() / Lado, tx1 = coberto.right() / Lado;
    const int ty0 = coberto.top() / Lado, ty1 = coberto.bottom() / Lado;
    QRgb *base = reinterpret_cast<QRgb *>(imagem_.bits());
    const qsizetype passo = imagem_.bytesPerLine() / qsizetype(sizeof(QRgb));
    const QRect canvas(QPoint(0, 0), tela_);
    // The marked tiles in runs along each row of tiles; a run that the row below repeats
    // grows down, so that a canvas marked whole is averaged in one piece.
    std::vector<Bloco> &abertos = abertos_, &proximos = proximos_;
    abertos.clear();
    const auto fecha = [&](const Bloco &b) {
        const QRect naTela = QRect(QPoint(b.x0 * Lado, b.y0 * Lado),
                                   QPoint(b.x1 * Lado + Lado - 1, b.y1 * Lado + Lado - 1)) &
                             canvas;
        const QRect d = amostrador_.NoDispositivo(tela, escala_, naTela) & imagem_.rect();
        if (!d.isEmpty())
            amostrador_.Media(tela, escala_, d, base + qsizetype(d.top()) * passo + d.left(),
                              passo);
        for (int ty = b.y0; ty <= b.y1; ++ty)
            std::fill_n(sujo_.begin() + qsizetype(ty) * colunas_ + b.x0, b.x1 - b.x0 + 1,
                        uint8_t{0});
    };
    for (int ty = ty0; ty <= ty1 + 1; ++ty) {
        proximos.clear();
        if (ty <= ty1) {
            const uint8_t *linha = sujo_.data() + qsizetype(ty) * colunas_;
            for (int tx = tx0; tx <= tx1;) {
                if (!linha[tx]) {
                    ++tx;
                    continue;
                }
                const int inicio = tx;
                while (tx <= tx1 && linha[tx])
                    ++tx;
                const auto igual =
                    std::find_if(abertos.begin(), abertos.end(),
                                 [&](const Bloco &b) { return b.x0 == inicio && b.x1 == tx - 1; });
                if (igual != abertos.end()) {
                    Bloco b = *igual;
                    b.y1 = ty;
                    abertos.erase(igual);
                    proximos.push_back(b);
                } else
                    proximos.push_back(Bloco{inicio, tx - 1, ty, ty});
            }
        }
        for (const Bloco &b : abertos)
            fecha(b);
        abertos.swap(proximos);
    }
}

void Amostrador::PorCaixas(const QImage &tela, QRect area, QRgb *destino, qsizetype passo) const {
    // Device pixel (x, y) is the box of canvas pixels [kx, kx + k) x [ky, ky + k), cut at the
    // canvas's edges: first each device row's canvas rows summed down, canvas column by canvas
    // column, then k of those sums across, the total divided by the pixels with the rounding of
    // the weighed average (half up), exactly.
    const int k = caixa_;
    const int largura = tela_.width(), altura = tela_.height();
    const int c0 = area.left() * k, c1 = std::min(largura, (area.right() + 1) * k);
    const size_t canais = size_t(c1 - c0) * 4;
    colunasSomadas_.resize(canais + 8);
    uint16_t *soma = colunasSomadas_.data();
    const uchar *base = tela.constBits();
    const qsizetype bytesPorLinha = tela.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int l0 = y * k, l1 = std::min(altura, l0 + k);
        // Four canvas pixels at a time, down the device row's canvas rows in registers.
        const uchar *topo = base + qsizetype(l0) * bytesPorLinha + qsizetype(c0) * 4;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= canais; i += 16) {
            __m128i baixo = zero, alto = zero;
            const uchar *fonte = topo + i;
            for (int l = l0; l < l1; ++l, fonte += bytesPorLinha) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(fonte));
                baixo = _mm_add_epi16(baixo, _mm_unpacklo_epi8(v, zero));
                alto = _mm_add_epi16(alto, _mm_unpackhi_epi8(v, zero));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(soma + i), baixo);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(soma + i + 8), alto);
        }
#endif
        for (; i < canais; ++i) {
            uint16_t t = 0;
            const uchar *fonte = topo + i;
            for (int l = l0; l < l1; ++l, fonte += bytesPorLinha)
                t = uint16_t(t + *fonte);
            soma[i] = t;
        }
        const uint32_t linhas = uint32_t(l1 - l0);
        // (2 s + d) / 2d by a multiplication: s is below 2^16 and d at most 256, so the
        // reciprocal rounded up gives the quotient exactly.
        const auto reciproco = [](uint32_t d) {
            return ((uint64_t(1) << 32) + 2 * d - 1) / (2 * d);
        };
        const uint32_t dInteiro = uint32_t(k) * linhas;
        // A whole box of a power of two pixels: (s + d / 2) / d is a shift, four channels at once
        // (s + d / 2 is below 2^16).
        const bool potencia = (dInteiro & (dInteiro - 1)) == 0;
        const uint64_t rInteiro = potencia ? 0 : reciproco(dInteiro);
        QRgb *saida = destino + qsizetype(y - area.top()) * passo;
#if defined(__SSE2__)
        const __m128i metade = _mm_set1_epi16(short(dInteiro / 2));
        const __m128i deslocamento = _mm_cvtsi32_si128(potencia ? __builtin_ctz(dInteiro) : 0);
#endif
        for (int x = area.left(); x <= area.right(); ++x) {
            const int p0 = x * k - c0, n = std::min(k, largura - x * k);
            uint64_t canal[4] = {0, 0, 0, 0};
            const uint16_t *s = soma + size_t(p0) * 4;
#if defined(__SSE2__)
            __m128i t = _mm_setzero_si128();
            for (int j = 0; j < n; ++j)
                t = _mm_add_epi16(t, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + 4 * j)));
            if (potencia && n == k) {
                const __m128i m = _mm_srl_epi16(_mm_add_epi16(t, metade), deslocamento);
                saida[x - area.left()] =
                    0xFF000000u | uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(m, m)));
                continue;
            }
            const uint64_t v = uint64_t(_mm_cvtsi128_si64(t));
            for (int c = 0; c < 4; ++c)
                canal[c] = (v >> (16 * c)) & 0xFFFFu;
#else
            for (int j = 0; j < n; ++j)
                for (int c = 0; c < 4; ++c)
                    canal[c] += s[4 * j + c];
#endif
            const uint32_t d = n == k ? dInteiro : uint32_t(n) * linhas;
            const uint64_t r = n == k && !potencia ? rInteiro : reciproco(d);
            const auto media = [&](uint64_t v) { return uint32_t(((2 * v + d) * r) >> 32); };
            saida[x - area.left()] =
                0xFF000000u | (media(canal[2]) << 16) | (media(canal[1]) << 8) | media(canal[0]);
        }
    }
}

void Amostrador::Amostra(const QImage &tela, long double escala, QRect area, QImage &quadro,
                         QRgb fundo, bool grade) {
    Prepara(escala, tela.size());
    if (escala >= 1) {
        MaisPerto(tela, area, quadro, fundo, grade);
        return;
    }
    const int w = area.width(), h = area.height();
    // The device pixels of the area that show some of the canvas: columns [x0, x1), rows
    // [y0, y1) of the area; the rest is the background.
    const int x0 = std::clamp(-area.left(), 0, w);
    const int x1 = std::clamp(int(colunas_.perto.size()) - area.left(), x0, w);
    const int y0 = std::clamp(-area.top(), 0, h);
    const int y1 = std::clamp(int(linhas_.perto.size()) - area.top(), y0, h);
    for (int y = 0; y < h; ++y) {
        QRgb *destino = reinterpret_cast<QRgb *>(quadro.scanLine(y));
        if (y < y0 || y >= y1) {
            std::fill(destino, destino + w, fundo);
            continue;
        }
        std::fill(destino, destino + x0, fundo);
        std::fill(destino + x1, destino + w, fundo);
    }
    if (x0 >= x1 || y0 >= y1)
        return;
    Media(tela, escala, QRect(area.left() + x0, area.top() + y0, x1 - x0, y1 - y0),
          reinterpret_cast<QRgb *>(quadro.scanLine(y0)) + x0,
          quadro.bytesPerLine() / qsizetype(sizeof(QRgb)));
}

void Amostrador::MaisPerto(const QImage &tela, QRect area, QImage &quadro, QRgb fundo,
                           bool grade) const {
    const int w = area.width(), h = area.height();
    const auto origem = [](const Eixo &e, int d) {
        return d >= 0 && d < int(e.perto.size()) ? e.perto[size_t(d)] : -1;
    };
    const QRgb *base = reinterpret_cast<const QRgb *>(tela.constBits());
    const qsizetype passo = tela.bytesPerLine() / qsizetype(sizeof(QRgb));
    // The columns that show the canvas, [x0, x1): past them, and before them, the background.
    // indices[x] is the canvas column of the area's column x.
    const int x0 = std::clamp(-area.left(), 0, w);
    int x1 = std::clamp(int(colunas_.perto.size()) - area.left(), x0, w);
    const int *indices = colunas_.perto.data() + area.left();
    while (x1 > x0 && indices[x1 - 1] < 0)
        --x1;
    const int antesDaFaixa = origem(colunas_, area.left() + x0 - 1);
#ifdef TESSAMURA_AVX2
    const bool avx2 = tessamura::TemAvx2();
#endif
    int anterior = origem(linhas_, area.top() - 1), copiada = -1;
    for (int y = 0; y < h; ++y) {
        QRgb *linha = reinterpret_cast<QRgb *>(quadro.scanLine(y));
        const int sy = origem(linhas_, area.top() + y);
        const bool linhaDaGrade = grade && sy != anterior;
        anterior = sy;
        if (sy < 0) {
            std::fill(linha, linha + w, fundo);
            continue;
        }
        // A row like the one above it is a copy of it.
        if (y > 0 && sy == copiada && !linhaDaGrade) {
            std::memcpy(linha, quadro.constScanLine(y - 1), sizeof(QRgb) * size_t(w));
            continue;
        }
        // A row of the grid is no row to copy.
        copiada = linhaDaGrade ? -1 : sy;
        const QRgb *fonte = base + qsizetype(sy) * passo;
        std::fill(linha, linha + x0, fundo);
        std::fill(linha + x1, linha + w, fundo);
#ifdef TESSAMURA_AVX2
        if (avx2)
            LinhaMaisPertoAvx2(fonte, indices, linha, x0, x1, tela.width());
        else
#endif
            LinhaMaisPerto(fonte, indices, linha, x0, x1);
        if (!grade)
            continue;
        for (int x = x0; x < x1; ++x)
            if (linhaDaGrade || indices[x] != (x > x0 ? indices[x - 1] : antesDaFaixa))
                linha[x] = Grade(linha[x]);
    }
}

void Amostrador::PorArea(const QImage &tela, QRect area, QRgb *saida, qsizetype passoSaida) const {
    // The area lies within the device pixels that show some of the canvas.
    const int x0 = 0, x1 = area.width(), y0 = 0, y1 = area.height();
    // First across: each canvas row that the area's rows cover, averaged over each device
    // column in Um-ths; then down, over each device row's canvas rows. Red and blue share one
    // 64-bit word, 32 bits apart, which no sum outgrows (Um * Um * 255 plus a half is below
    // 2^32); green has a word of its own.
    const size_t largura = size_t(x1 - x0);
    const int r0 = linhas_.primeiro[size_t(area.top() + y0)];
    const int r1 =
        linhas_.primeiro[size_t(area.top() + y1 - 1)] + linhas_.n[size_t(area.top() + y1 - 1)];
    soma_.resize(size_t(r1 - r0) * largura * 2);
    const QRgb *base = reinterpret_cast<const QRgb *>(tela.constBits());
    const qsizetype passo = tela.bytesPerLine() / qsizetype(sizeof(QRgb));
    const int *primeiro = colunas_.primeiro.data() + area.left() + x0;
    const int *quantos = colunas_.n.data() + area.left() + x0;
    const size_t *inicio = colunas_.inicio.data() + area.left() + x0;
    for (int r = r0; r < r1; ++r) {
        const QRgb *fonte = base + qsizetype(r) * passo;
        uint64_t *linha = soma_.data() + size_t(r - r0) * largura * 2;
        for (size_t x = 0; x < largura; ++x) {
            const QRgb *p = fonte + primeiro[x];
            const uint32_t *peso = colunas_.peso.data() + inicio[x];
            uint64_t vermelhoEAzul = 0, verde = 0;
            for (int i = 0, n = quantos[x]; i < n; ++i) {
                vermelhoEAzul += peso[i] * (((uint64_t(p[i]) & 0xFF0000u) << 16) | (p[i] & 0xFFu));
                verde += peso[i] * ((p[i] >> 8) & 0xFFu);
            }
            linha[x * 2] = vermelhoEAzul;
            linha[x * 2 + 1] = verde;
        }
    }
    constexpr uint64_t metade = uint64_t(Um) * Um / 2;
    std::vector<uint64_t> &acumulado = acumulado_;
    acumulado.resize(largura * 2);
    for (int y = y0; y < y1; ++y) {
        const size_t d = size_t(area.top() + y);
        std::fill(acumulado.begin(), acumulado.end(), metade | (metade << 32));
        const uint32_t *peso = linhas_.peso.data() + linhas_.inicio[d];
        for (int j = 0, n = linhas_.n[d]; j < n; ++j) {
            const uint64_t *linha =
                soma_.data() + size_t(linhas_.primeiro[d] + j - r0) * largura * 2;
            const uint64_t py = peso[j];
            for (size_t k = 0; k < largura * 2; ++k)
                acumulado[k] += py * linha[k];
        }
        QRgb *destino = saida + qsizetype(y) * passoSaida + x0;
        for (size_t x = 0; x < largura; ++x) {
            const uint64_t ra = acumulado[x * 2], g = acumulado[x * 2 + 1];
            destino[x] = 0xFF000000u | (uint32_t((ra >> 56) & 0xFFu) << 16) |
                         (uint32_t((g >> 24) & 0xFFu) << 8) | uint32_t((ra >> 24) & 0xFFu);
        }
    }
}

ImagemDaTela::ImagemDaTela(const tessamura::Motor &motor, QWidget *parent)
    : TImage(parent), motor_(motor) {}

void ImagemDaTela::Danifica(const QRegion &naTela) {
    const QImage *figura = picture();
    const qint64 chave = figura ? figura->cacheKey() : 0;
    for (Reduzida &c : reduzidas_)
        c.Danifica(naTela, chave);
}

void ImagemDaTela::Invalida() {
    for (Reduzida &c : reduzidas_)
        c.Invalida();
}

Amostrador &ImagemDaTela::AmostradorPara(long double escala, QSize tela) {
    Amostrador *a = &amostradores_[0], *b = &amostradores_[1];
    if (!(a->escala() == escala && a->tela() == tela)) {
        if (b->escala() == escala && b->tela() == tela)
            a = b;
        else if (b->uso < a->uso)
            a = b;
    }
    a->uso = ++usos_;
    return *a;
}

Reduzida *ImagemDaTela::ReduzidaPara(long double escala, QSize tela, qreal razao) {
    // Those of another canvas's size are of no more use.
    std::erase_if(reduzidas_, [&](const Reduzida &c) {
        return c.tela() != tela || c.imagem().devicePixelRatio() != razao;
    });
    for (Reduzida &c : reduzidas_)
        if (c.escala() == escala)
            return &c;
    // Two zooms at most: the one shown and the one before it, for a step there and back.
    constexpr size_t Maximo = 2;
    if (reduzidas_.size() >= Maximo)
        reduzidas_.erase(
            std::min_element(reduzidas_.begin(), reduzidas_.end(),
                             [](const Reduzida &a, const Reduzida &b) { return a.uso < b.uso; }));
    reduzidas_.emplace_back();
    if (!reduzidas_.back().Prepara(escala, tela, razao)) {
        reduzidas_.pop_back();
        return nullptr;
    }
    return &reduzidas_.back();
}

void ImagemDaTela::PintaReduzida(QPainter &pintor, const QRegion &regiao, const MapaDaVista &m,
                                 const QImage &figura, bool marcas) {
    Reduzida *c = ReduzidaPara(m.escala(), figura.size(), m.razao());
    const long double r = m.razao();
    std::vector<QRect> areas;
    if (r == 1)
        areas.assign(regiao.begin(), regiao.end());
    else
        for (const QRect &q : regiao)
            areas.emplace_back(QPoint(Piso(q.left() * r), Piso(q.top() * r)),
                               QPoint(Teto((static_cast<long double>(q.right()) + 1) * r) - 1,
                                      Teto((static_cast<long double>(q.bottom()) + 1) * r) - 1));
    c->Confere(figura);
    c->uso = ++usos_;
    // What the damaged rectangles show is brought up to date first...
    for (const QRect &a : areas)
        c->Atualiza(figura, a);
    // ... then painted. A region's rectangles come in bands of one top and height, left to
    // right; neighbours in a band are painted together, from the first's left to the last's
    // right (all of the kept averages there are up to date, and the painter keeps to the region
    // anyway), as long as the rows that Qt fills stay below those it shares among its threads
    // (see LinhasPorFaixa).
    const QImage &fonte = c->imagem();
    const QRect naFonte = fonte.rect();
    std::vector<QRect> faixas;
    for (size_t i = 0; i < areas.size();) {
        QRect grupo = areas[i];
        int linhas = grupo.height();
        for (++i; i < areas.size() && areas[i].top() == grupo.top() &&
                  areas[i].height() == grupo.height() && linhas + grupo.height() <= LinhasPorFaixa;
             ++i) {
            grupo |= areas[i];
            linhas += grupo.height();
        }
        for (int y = grupo.top(); y <= grupo.bottom(); y += LinhasPorFaixa)
            faixas.emplace_back(grupo.left(), y, grupo.width(),
                                std::min(LinhasPorFaixa, grupo.bottom() + 1 - y));
    }
    for (const QRect &faixa : faixas) {
        if (!marcas && r == 1) {
            const QRect daFonte = faixa & naFonte;
            if (!daFonte.isEmpty())
                pintor.drawImage(daFonte.topLeft(), fonte, daFonte);
            if (daFonte != faixa)
                for (const QRect &fora : QRegion(faixa) - naFonte)
                    pintor.fillRect(fora, QColor::fromRgb(CinzaNeutro));
            continue;
        }
        QImage quadro = Rascunho(faixa.size());
        if (quadro.isNull())
            continue;
        quadro.fill(CinzaNeutro);
        const QRect daFonte = faixa & naFonte;
        for (int yy = daFonte.top(); yy <= daFonte.bottom(); ++yy)
            std::memcpy(quadro.scanLine(yy - faixa.top()) + (daFonte.left() - faixa.left()) * 4,
                        fonte.constScanLine(yy) + daFonte.left() * 4,
                        size_t(daFonte.width()) * sizeof(QRgb));
        if (marcas)
            DesenhaMarcas(quadro, faixa, m);
        quadro.setDevicePixelRatio(double(r));
        pintor.drawImage(QPointF(double(faixa.left() / r), double(faixa.top() / r)), quadro);
    }
}

void ImagemDaTela::paintEvent(QPaintEvent *e) {
    QPainter pintor(this);
    const MapaDaVista m = mapa();
    const QImage *figura = picture();
    const bool temFigura = figura && !figura->isNull();
    if (temFigura && m.zoom() == 1 && m.razao() == 1) {
        // A pixel to a pixel: the canvas as it is, the overlay's own picture over it.
        PintaUmPorUm(pintor, e->region());
        return;
    }
    const long double escala = m.escala(), r = m.razao();
    const bool marcas = temFigura && sobreposicao() && !sobreposicao()->isNull();
    const QSize tela = temFigura ? figura->size() : tamanho_;
    // Below 100 %, the averages kept for this zoom, where their memory could be had.
    if (temFigura && escala < 1 && ReduzidaPara(escala, tela, m.razao())) {
        PintaReduzida(pintor, e->region(), m, *figura, marcas);
        return;
    }
    for (const QRect &q : e->region()) {
        // The device pixels of the damaged rectangle, a band at a time.
        const QRect area(QPoint(Piso(q.left() * r), Piso(q.top() * r)),
                         QPoint(Teto((static_cast<long double>(q.right()) + 1) * r) - 1,
                                Teto((static_cast<long double>(q.bottom()) + 1) * r) - 1));
        for (int y = area.top(); y <= area.bottom(); y += LinhasPorFaixa) {
            const QRect faixa(area.left(), y, area.width(),
                              std::min(LinhasPorFaixa, area.bottom() + 1 - y));
            QImage quadro = Rascunho(faixa.size());
            if (quadro.isNull())
                continue;
            if (temFigura) {
                AmostradorPara(escala, tela)
                    .Amostra(*figura, escala, faixa, quadro, CinzaNeutro,
                             grade_ && m.zoom() >= ZoomDaGrade);
            } else {
                // A canvas not made yet is white.
                quadro.fill(CinzaNeutro);
                const QRect branca(
                    QPoint(0, 0), QSize(Teto(tela.width() * escala), Teto(tela.height() * escala)));
                QPainter(&quadro).fillRect(branca.translated(-faixa.topLeft()), Qt::white);
            }
            if (marcas)
                DesenhaMarcas(quadro, faixa, m);
            quadro.setDevicePixelRatio(double(r));
            pintor.drawImage(QPointF(double(faixa.left() / r), double(faixa.top() / r)), quadro);
        }
    }
}

QImage ImagemDaTela::Rascunho(QSize tamanho) {
    const size_t n = size_t(tamanho.width()) * size_t(tamanho.height());
    if (rascunho_.size() < n)
        rascunho_.resize(n);
    return QImage(reinterpret_cast<uchar *>(rascunho_.data()), tamanho.width(), tamanho.height(),
                  qsizetype(tamanho.width()) * qsizetype(sizeof(QRgb)), QImage::Format_RGB32);
}

void ImagemDaTela::DesenhaMarcas(QImage &quadro, QRect faixa, const MapaDaVista &m) {
    // The marks at the device's own resolution: the pattern's point (x, y) falls at
    // ((x + 1/2) s, (y + 1/2) s) of the device, s its pixels to a canvas pixel.
    QPainter lapis(&quadro);
    const double s = double(m.escala()), r = m.razao();
    const QTransform lugar(s, 0, 0, s, -faixa.left(), -faixa.top());
    const double folga = 12 * r / s;
    const QRectF naTela(faixa.left() / s - 0.5, faixa.top() / s - 0.5, faixa.width() / s,
                        faixa.height() / s);
    // The turn centres' marks shrink with the view below 100 %, so that they do not bury a
    // pattern seen whole.
    const double tamanho = r * std::clamp(double(m.zoom()), 0.4, 1.0);
    tessamura::DesenhaSimetria(lapis, motor_.Simetria(),
                               naTela.adjusted(-folga, -folga, folga, folga), lugar, tamanho);
}

void ImagemDaTela::mousePressEvent(QMouseEvent *e) {
    Toque(e, 1);
    if (AoPressionar)
        AoPressionar(BotaoDe(e->button()), mapa().NaTela(e->position()), e->modifiers());
}

void ImagemDaTela::mouseMoveEvent(QMouseEvent *e) {
    Toque(e, 1);
    // Moves without a button only tell the status bar where the mouse is.
    if (AoMover && e->buttons() != Qt::NoButton)
        AoMover(mapa().NaTela(e->position()));
}

void ImagemDaTela::mouseReleaseEvent(QMouseEvent *e) {
    Toque(e, 1);
    if (AoSoltar)
        AoSoltar(BotaoDe(e->button()));
}

void ImagemDaTela::tabletEvent(QTabletEvent *e) {
    // Taken here, so that no mouse event is made from it and the stroke is drawn once.
    e->accept();
    Toque(e, e->pressure());
    const QPointF p = mapa().NaTela(e->position());
    switch (e->type()) {
    case QEvent::TabletPress:
        if (AoPressionar)
            AoPressionar(BotaoDe(e->button()), p, e->modifiers());
        break;
    case QEvent::TabletMove:
        if (AoMover && e->buttons() != Qt::NoButton)
            AoMover(p);
        break;
    case QEvent::TabletRelease:
        if (AoSoltar)
            AoSoltar(BotaoDe(e->button()));
        break;
    default:
        e->ignore();
    }
    Toque(e, 1);
}

CanvasView::CanvasView(const tessamura::Motor &motor, QWidget *parent)
    : QWidget(parent), motor_(motor), nivel_(NivelDeCem()) {
    visor_ = new Visor(this);
    visor_->setObjectName(QStringLiteral("Visor"));
    visor_->setMouseTracking(true);
    imagem_ = new ImagemDaTela(motor, visor_);
    imagem_->setObjectName(QStringLiteral("Image2"));
    imagem_->setMouseTracking(true);
    imagem_->DefineTamanho(motor.TamanhoDaTelaAtual());
    imagem_->setGeometry(QRect(desvio_, motor.TamanhoDaTelaAtual()));
    horizontal_ = new Barra(Qt::Horizontal, this);
    horizontal_->setObjectName(QStringLiteral("BarraHorizontal"));
    vertical_ = new Barra(Qt::Vertical, this);
    vertical_->setObjectName(QStringLiteral("BarraVertical"));
    for (QScrollBar *b : {horizontal_, vertical_}) {
        b->hide();
        b->setSingleStep(20);
        // Each bar moves the canvas along its own axis only: the other may not have caught up
        // with the pan yet.
        connect(b, &QScrollBar::valueChanged, this, [this, b](int valor) {
            if (ajustando_)
                return;
            inicial_ = false;
            PoeDesvio(b == horizontal_ ? QPoint(Margem - valor, desvio_.y())
                                       : QPoint(desvio_.x(), Margem - valor));
        });
    }
    barras_.setSingleShot(true);
    barras_.setInterval(16);
    connect(&barras_, &QTimer::timeout, this, [this] { AplicaBarras(); });
    barra_ = new QStatusBar(this);
    barra_->setObjectName(QStringLiteral("BarraDeEstado"));
    barra_->setSizeGripEnabled(false);
    estado_ = new QLabel(barra_);
    estado_->setObjectName(QStringLiteral("Estado"));
    barra_->addWidget(estado_, 1);
    imagem_->installEventFilter(this);
    visor_->installEventFilter(this);
    // Space is the hand while the mouse is over the canvas, whatever has the focus.
    qApp->installEventFilter(this);
    AtualizaEstado();
    AtualizaCursor();
}

void CanvasView::resizeEvent(QResizeEvent *) {
    Dispoe();
}

QPoint CanvasView::DesvioValido(QPoint desvio) const {
    const QSize tela = imagem_->size(), vista = visor_->size();
    const auto eixo = [](int d, int t, int v) {
        // A canvas smaller than the view sits in its middle.
        if (t <= v)
            return (v - t) / 2;
        return std::clamp(d, v - t - Margem, Margem);
    };
    return {eixo(desvio.x(), tela.width(), vista.width()),
            eixo(desvio.y(), tela.height(), vista.height())};
}

void CanvasView::Dispoe() {
    const QSize tela = imagem_->mapa().TamanhoNaVista(motor_.TamanhoDaTelaAtual());
    const int barra = barra_->sizeHint().height();
    const int bh = horizontal_->sizeHint().height(), bv = vertical_->sizeHint().width();
    bool h = false, v = false;
    int w = width(), a = std::max(0, height() - barra);
    // Each scroll bar takes room that may call for the other.
    for (int i = 0; i < 3; ++i) {
        w = std::max(0, width() - (v ? bv : 0));
        a = std::max(0, height() - barra - (h ? bh : 0));
        h = tela.width() > w;
        v = tela.height() > a;
    }
    visor_->setGeometry(0, 0, w, a);
    horizontal_->setGeometry(0, a, w, bh);
    vertical_->setGeometry(w, 0, bv, a);
    horizontal_->setVisible(h);
    vertical_->setVisible(v);
    barra_->setGeometry(0, height() - barra, width(), barra);
    imagem_->resize(tela);
    PoeDesvio(inicial_ ? QPoint(-Margem, Margem) : desvio_);
    // The bars are painted with the view laid out anew: as the pan now is, rather than as it
    // was until the next frame (which would paint them twice).
    barras_.stop();
    AplicaBarras();
}

void CanvasView::PoeDesvio(QPoint desvio) {
    // Until the first zoom or pan the canvas stays where it has always started, in a view of any
    // size; that place is always within the scroll bars' range where they show.
    desvio_ = inicial_ ? QPoint(-Margem, Margem) : DesvioValido(desvio);
    if (imagem_->pos() != desvio_)
        imagem_->move(desvio_);
    AtualizaBarras();
}

void CanvasView::AtualizaBarras() {
    // The bars follow the pan at most once a frame: a style's scroll bar costs more to paint
    // than the strip of canvas that a pan brings into view, and a drag moves the canvas many
    // times a frame.
    if (!barras_.isActive())
        barras_.start();
}

void CanvasView::AplicaBarras() {
    ajustando_ = true;
    const QSize tela = imagem_->size(), vista = visor_->size();
    horizontal_->setRange(0, std::max(0, tela.width() - vista.width() + 2 * Margem));
    horizontal_->setPageStep(std::max(1, vista.width()));
    horizontal_->setValue(Margem - desvio_.x());
    vertical_->setRange(0, std::max(0, tela.height() - vista.height() + 2 * Margem));
    vertical_->setPageStep(std::max(1, vista.height()));
    vertical_->setValue(Margem - desvio_.y());
    ajustando_ = false;
}

void CanvasView::Desloca(QPoint delta) {
    inicial_ = false;
    PoeDesvio(desvio_ + delta);
}

std::optional<QPointF> CanvasView::MouseNaVista() const {
    if (mouse_ && visor_->rect().contains(*mouse_))
        return QPointF(*mouse_);
    return std::nullopt;
}

void CanvasView::DefineNivel(int i, std::optional<QPointF> sobre) {
    i = std::clamp(i, 0, int(NiveisDeZoom().size()) - 1);
    if (i == nivel_)
        return;
    const QPointF ponto =
        sobre ? *sobre
              : MouseNaVista().value_or(QPointF(visor_->width() / 2.0, visor_->height() / 2.0));
    const long double antes = zoom();
    nivel_ = i;
    const long double depois = zoom();
    // The canvas point under the middle of the device pixel at `ponto` stays there, as near as
    // the pan's whole points allow, and always in the same canvas pixel while one canvas pixel
    // is a device pixel or more.
    const long double r = imagem_->devicePixelRatioF();
    const auto eixo = [&](qreal p, int d) {
        const long double meio = (std::floor(static_cast<long double>(p) * r) + 0.5L) / r;
        const long double naTela = (meio - d) / antes;
        const int alvo = Piso(naTela);
        int novo = int(std::nearbyint(meio - naTela * depois));
        const auto pixel = [&](int desvio) { return Piso((meio - desvio) / depois); };
        if (pixel(novo) > alvo && pixel(novo + 1) == alvo)
            ++novo;
        else if (pixel(novo) < alvo && pixel(novo - 1) == alvo)
            --novo;
        return novo;
    };
    desvio_ = QPoint(eixo(ponto.x(), desvio_.x()), eixo(ponto.y(), desvio_.y()));
    inicial_ = false;
    imagem_->DefineZoom(depois);
    Dispoe();
    imagem_->update();
    for (size_t k = 0; k < AcoesDosNiveis.size(); ++k)
        AcoesDosNiveis[k]->setChecked(int(k) == nivel_);
    if (AcaoAproxima)
        AcaoAproxima->setEnabled(nivel_ + 1 < int(NiveisDeZoom().size()));
    if (AcaoAfasta)
        AcaoAfasta->setEnabled(nivel_ > 0);
    AtualizaCursor();
    AtualizaEstado();
}

void CanvasView::Ajusta() {
    const QSize tela = motor_.TamanhoDaTelaAtual();
    const int w = width(), a = std::max(0, height() - barra_->sizeHint().height());
    int escolhido = 0;
    for (int i = int(NiveisDeZoom().size()) - 1; i >= 0; --i) {
        const QSize t = MapaDaVista(NiveisDeZoom()[size_t(i)].fator()).TamanhoNaVista(tela);
        if (t.width() <= w && t.height() <= a) {
            escolhido = i;
            break;
        }
    }
    DefineNivel(escolhido, QPointF(visor_->width() / 2.0, visor_->height() / 2.0));
    // Already at that level, the canvas is brought back into the middle all the same.
    Dispoe();
}

void CanvasView::Atualiza() {
    imagem_->Invalida();
    imagem_->DefineTamanho(motor_.TamanhoDaTelaAtual());
    if (imagem_->size() != imagem_->mapa().TamanhoNaVista(motor_.TamanhoDaTelaAtual()))
        Dispoe();
    imagem_->update();
    AtualizaEstado();
}

void CanvasView::MostraMudanca(const QRegion &naTela) {
    imagem_->Danifica(naTela);
    if (zoom() == 1) {
        imagem_->update(naTela);
        return;
    }
    imagem_->update(NaVista(naTela));
}

QRegion CanvasView::NaVista(const QRegion &naTela) {
    // What MapaDaVista::NaVista gives each rectangle, from the view's edges of each canvas
    // pixel's edge, worked out once a zoom and canvas size; a region's rectangles come in bands
    // of one height, left to right, so each band is a region at once and the bands are joined
    // two by two.
    const MapaDaVista m = imagem_->mapa();
    const QSize tela = motor_.TamanhoDaTelaAtual();
    if (bordas_.zoom != m.zoom() || bordas_.tela != tela) {
        bordas_.zoom = m.zoom();
        bordas_.tela = tela;
        const auto eixo = [&](int lado, std::vector<int> &piso, std::vector<int> &teto) {
            piso.resize(size_t(lado) + 1);
            teto.resize(size_t(lado) + 1);
            for (int c = 0; c <= lado; ++c) {
                piso[size_t(c)] = Piso(c * m.zoom());
                teto[size_t(c)] = Teto(static_cast<long double>(c) * m.zoom());
            }
        };
        eixo(tela.width(), bordas_.pisoX, bordas_.tetoX);
        eixo(tela.height(), bordas_.pisoY, bordas_.tetoY);
    }
    const QRect canvas(QPoint(0, 0), tela);
    std::vector<QRegion> faixas;
    std::vector<QRect> linha;
    const auto fecha = [&] {
        if (linha.empty())
            return;
        QRegion faixa;
        faixa.setRects(linha.data(), int(linha.size()));
        faixas.push_back(faixa);
        linha.clear();
    };
    int topo = INT_MIN, altura = -1;
    for (const QRect &bruto : naTela) {
        const QRect r = bruto & canvas;
        if (r.isEmpty()) {
            if (!bruto.isEmpty())
                faixas.push_back(QRegion(m.NaVista(bruto)));
            continue;
        }
        if (r.top() != topo || r.height() != altura) {
            fecha();
            topo = r.top();
            altura = r.height();
        }
        const int y0 = bordas_.pisoY[size_t(r.top())], y1 = bordas_.tetoY[size_t(r.bottom()) + 1];
        const int x0 = bordas_.pisoX[size_t(r.left())], x1 = bordas_.tetoX[size_t(r.right()) + 1];
        if (!linha.empty() && x0 <= linha.back().right() + 1)
            linha.back().setRight(std::max(linha.back().right(), x1 - 1));
        else if (!linha.empty() && x0 < linha.back().left())
            faixas.push_back(QRegion(x0, y0, x1 - x0, y1 - y0)); // not in a region's order
        else
            linha.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    fecha();
    while (faixas.size() > 1) {
        std::vector<QRegion> juntas;
        for (size_t i = 0; i + 1 < faixas.size(); i += 2)
            juntas.push_back(faixas[i] | faixas[i + 1]);
        if (faixas.size() % 2)
            juntas.push_back(faixas.back());
        faixas.swap(juntas);
    }
    return faixas.empty() ? QRegion() : faixas.front();
}

void CanvasView::DefineLarguraDaCaneta(int largura) {
    larguraDaCaneta_ = largura;
    AtualizaCursor();
}

void CanvasView::DefineFerramenta(tessamura::Ferramenta ferramenta) {
    ferramenta_ = ferramenta;
    AtualizaCursor();
}

void CanvasView::AtualizaCursor() {
    if (espaco_ || arrasto_) {
        imagem_->setCursor(arrasto_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        return;
    }
    imagem_->setCursor(CursorDaCaneta(double(larguraDaCaneta_ * zoom()),
                                      imagem_->devicePixelRatioF(), ferramenta_));
}

void CanvasView::AtualizaEstado() {
    const QSize tela = motor_.TamanhoDaTelaAtual();
    QStringList partes{QString::fromUtf8(NiveisDeZoom()[size_t(nivel_)].rotulo),
                       QStringLiteral("%1 \u00D7 %2").arg(tela.width()).arg(tela.height())};
    if (motor_.Tela().isNull()) {
        partes << QStringLiteral("Press a group's button on the right to make a pattern, then "
                                 "draw on it with the left button.");
    } else if (const auto mouse = MouseNaVista()) {
        const QPoint p = imagem_->mapa().PixelNaTela(*mouse - QPointF(desvio_));
        if (QRect(QPoint(0, 0), tela).contains(p)) {
            partes << QStringLiteral("Canvas %1, %2").arg(p.x()).arg(p.y());
            if (const auto m = motor_.PixelDoMotivoNaTela(p.x(), p.y()))
                partes << QStringLiteral("Motif %1, %2").arg(m->x()).arg(m->y());
            else
                partes << QStringLiteral("No motif pixel");
        }
    }
    estado_->setText(partes.join(QStringLiteral("    ")));
}

void CanvasView::wheelEvent(QWheelEvent *e) {
    Roda(e, visor_->mapFrom(this, e->position()));
}

void CanvasView::Roda(QWheelEvent *e, QPointF sobre) {
    if (e->modifiers() & Qt::ControlModifier) {
        // A notch is 120; a touchpad's smaller turns add up to one.
        rodaAcumulada_ += e->angleDelta().y();
        for (; rodaAcumulada_ >= 120; rodaAcumulada_ -= 120)
            Aproxima(sobre);
        for (; rodaAcumulada_ <= -120; rodaAcumulada_ += 120)
            Afasta(sobre);
        e->accept();
        return;
    }
    QPoint delta = e->pixelDelta();
    if (delta.isNull())
        delta = e->angleDelta() * QApplication::wheelScrollLines() * 20 / 120;
    if (e->modifiers() & Qt::ShiftModifier)
        delta = QPoint(delta.x() ? delta.x() : delta.y(), 0);
    Desloca(delta);
    e->accept();
}

bool CanvasView::TeclaEspaco(QEvent *evento) {
    if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease)
        return false;
    const auto *tecla = static_cast<QKeyEvent *>(evento);
    if (tecla->key() != Qt::Key_Space)
        return false;
    if (evento->type() == QEvent::KeyPress) {
        // Elsewhere Space keeps its meaning: it presses the focused button.
        if (!espaco_ && (!MouseNaVista() || tecla->modifiers() != Qt::NoModifier))
            return false;
        if (!espaco_) {
            espaco_ = true;
            AtualizaCursor();
        }
        return true;
    }
    if (!espaco_)
        return false;
    if (!tecla->isAutoRepeat()) {
        espaco_ = false;
        AtualizaCursor();
    }
    return true;
}

bool CanvasView::Arrasta(QObject *, QEvent *evento) {
    const auto *e = static_cast<QMouseEvent *>(evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (e->button() == Qt::MiddleButton || (espaco_ && e->button() == Qt::LeftButton)) {
            arrasto_ = e->globalPosition().toPoint();
            AtualizaCursor();
            return true;
        }
        return false;
    case QEvent::MouseMove:
        if (!arrasto_)
            return false;
        Desloca(e->globalPosition().toPoint() - *arrasto_);
        arrasto_ = e->globalPosition().toPoint();
        return true;
    case QEvent::MouseButtonRelease:
        if (!arrasto_)
            return false;
        if (e->buttons() & (Qt::MiddleButton | Qt::LeftButton))
            return true;
        arrasto_.reset();
        AtualizaCursor();
        return true;
    default:
        return false;
    }
}

bool CanvasView::eventFilter(QObject *objeto, QEvent *evento) {
    if (TeclaEspaco(evento))
        return true;
    if (objeto != imagem_ && objeto != visor_)
        return false;
    switch (evento->type()) {
    case QEvent::Wheel: {
        // Here rather than where it would reach the view: a wheel event that a program sends is
        // not handed on to the parents.
        auto *e = static_cast<QWheelEvent *>(evento);
        Roda(e, static_cast<QWidget *>(objeto)->mapTo(visor_, e->position()));
        return true;
    }
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(evento);
        mouse_ = static_cast<QWidget *>(objeto)->mapTo(visor_, e->position().toPoint());
        if (e->buttons() == Qt::NoButton)
            AtualizaEstado();
        break;
    }
    case QEvent::Leave:
        if (objeto == visor_) {
            mouse_.reset();
            AtualizaEstado();
        }
        break;
    default:
        break;
    }
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return Arrasta(objeto, evento);
    default:
        return false;
    }
}

void CanvasView::CriaAcoes(QWidget *janela, QMenu *ver, QMenu *arquivo,
                           const std::function<void()> &tamanhoDaTela) {
    const auto acao = [janela](QMenu *menu, const QString &texto, QList<QKeySequence> teclas,
                               const std::function<void()> &faz) {
        QAction *a = menu->addAction(texto);
        a->setShortcuts(teclas);
        a->setShortcutContext(Qt::WindowShortcut);
        // The menu shows the first key; the others are the same key on other keyboards.
        QObject::connect(a, &QAction::triggered, janela, [faz] { faz(); });
        janela->addAction(a);
        return a;
    };
    ver->addSeparator();
    AcaoAproxima =
        acao(ver, QStringLiteral("Zoom &in"),
             {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
              QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
             [this] { Aproxima(); });
    AcaoAfasta = acao(ver, QStringLiteral("Zoom &out"),
                      {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                      [this] { Afasta(); });
    AcaoAjusta = acao(ver, QStringLiteral("&Fit the canvas"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
                      [this] { Ajusta(); });
    // GIMP's keys: 1 to 5 for 100 % to 1600 %, Shift with 2 to 5 for 50 % down to 6.25 %; with
    // Shift a keyboard may report the symbol over the digit instead.
    struct Tecla {
        int num, den;
        QList<QKeySequence> teclas;
    };
    const std::array<Tecla, 9> teclas{{
        {1, 1, {QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::Key_1)}},
        {2, 1, {QKeySequence(Qt::Key_2)}},
        {4, 1, {QKeySequence(Qt::Key_3)}},
        {8, 1, {QKeySequence(Qt::Key_4)}},
        {16, 1, {QKeySequence(Qt::Key_5)}},
        {1, 2, {QKeySequence(Qt::SHIFT | Qt::Key_2), QKeySequence(Qt::SHIFT | Qt::Key_At)}},
        {1, 4, {QKeySequence(Qt::SHIFT | Qt::Key_3), QKeySequence(Qt::SHIFT | Qt::Key_NumberSign)}},
        {1, 8, {QKeySequence(Qt::SHIFT | Qt::Key_4), QKeySequence(Qt::SHIFT | Qt::Key_Dollar)}},
        {1, 16, {QKeySequence(Qt::SHIFT | Qt::Key_5), QKeySequence(Qt::SHIFT | Qt::Key_Percent)}},
    }};
    QMenu *niveis = ver->addMenu(QStringLiteral("Zoom &level"));
    niveis->setObjectName(QStringLiteral("MenuDosNiveis"));
    AcoesDosNiveis.clear();
    for (size_t i = 0; i < NiveisDeZoom().size(); ++i) {
        const NivelDeZoom &n = NiveisDeZoom()[i];
        QList<QKeySequence> deste;
        for (const Tecla &t : teclas)
            if (t.num == n.num && t.den == n.den)
                deste = t.teclas;
        const int indice = int(i);
        QAction *a = acao(niveis, QString::fromUtf8(n.rotulo), deste,
                          [this, indice] { DefineNivel(indice); });
        a->setCheckable(true);
        a->setChecked(indice == nivel_);
        AcoesDosNiveis.push_back(a);
    }
    AcaoCem = AcoesDosNiveis[size_t(IndiceDoNivel(1, 1))];
    AcaoGrade = acao(ver, QStringLiteral("&Pixel grid"), {}, [this] {
        imagem_->DefineGrade(AcaoGrade->isChecked());
        imagem_->update();
    });
    AcaoGrade->setCheckable(true);
    AcaoGrade->setToolTip(QStringLiteral("Lines between the canvas's pixels from 800 %"));

    // File › Canvas size…, with the saves, before Quit.
    AcaoTamanho = new QAction(QStringLiteral("Canvas si&ze…"), janela);
    AcaoTamanho->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    AcaoTamanho->setShortcutContext(Qt::WindowShortcut);
    connect(AcaoTamanho, &QAction::triggered, janela, [tamanhoDaTela] { tamanhoDaTela(); });
    QAction *antes = nullptr;
    for (QAction *a : arquivo->actions())
        if (a->isSeparator())
            antes = a;
    arquivo->insertAction(antes, AcaoTamanho);
    janela->addAction(AcaoTamanho);
}

std::optional<QSize> PerguntaTamanhoDaTela(QWidget *pai, QSize atual) {
    QDialog dialogo(pai);
    dialogo.setWindowTitle(QStringLiteral("Canvas size"));
    // This screen's size in device pixels, for a desktop's wallpaper.
    QSize monitor(1920, 1080);
    if (const QScreen *tela = pai ? pai->screen() : QGuiApplication::primaryScreen())
        monitor = (QSizeF(tela->size()) * tela->devicePixelRatio()).toSize();
    struct Opcao {
        QString nome;
        QSize tamanho;
    };
    const std::vector<Opcao> opcoes{
        {QStringLiteral("The default"), tessamura::TamanhoDaTela},
        {QStringLiteral("This screen"), monitor},
        {QStringLiteral("Full HD"), {1920, 1080}},
        {QStringLiteral("QHD"), {2560, 1440}},
        {QStringLiteral("4K UHD"), {3840, 2160}},
        {QStringLiteral("Phone, Full HD upright"), {1080, 1920}},
        {QStringLiteral("Phone, 1170 wide"), {1170, 2532}},
        {QStringLiteral("A4 at 300 ppi"), {2480, 3508}},
    };
    auto *lista = new QComboBox(&dialogo);
    lista->setObjectName(QStringLiteral("Tamanhos"));
    lista->addItem(QStringLiteral("Another size"), QSize());
    for (const Opcao &o : opcoes)
        lista->addItem(QStringLiteral("%1: %2 \u00D7 %3")
                           .arg(o.nome)
                           .arg(o.tamanho.width())
                           .arg(o.tamanho.height()),
                       o.tamanho);
    const auto lado = [&](const QString &nome, int valor) {
        auto *caixa = new QSpinBox(&dialogo);
        caixa->setObjectName(nome);
        caixa->setRange(tessamura::MenorLadoDaTela, tessamura::MaiorLadoDaTela);
        caixa->setValue(valor);
        caixa->setSuffix(QStringLiteral(" px"));
        return caixa;
    };
    QSpinBox *largura = lado(QStringLiteral("Largura"), atual.width());
    QSpinBox *altura = lado(QStringLiteral("Altura"), atual.height());
    const auto mostraEscolha = [=] {
        const QSize t(largura->value(), altura->value());
        int i = 0;
        for (int k = 1; k < lista->count(); ++k)
            if (lista->itemData(k).toSize() == t) {
                i = k;
                break;
            }
        const QSignalBlocker quieto(lista);
        lista->setCurrentIndex(i);
    };
    mostraEscolha();
    QObject::connect(lista, &QComboBox::currentIndexChanged, &dialogo, [=](int i) {
        const QSize t = lista->itemData(i).toSize();
        if (t.isEmpty())
            return;
        const QSignalBlocker a(largura), b(altura);
        largura->setValue(t.width());
        altura->setValue(t.height());
    });
    QObject::connect(largura, &QSpinBox::valueChanged, &dialogo, mostraEscolha);
    QObject::connect(altura, &QSpinBox::valueChanged, &dialogo, mostraEscolha);
    auto *formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Width:"), largura);
    formulario->addRow(QStringLiteral("Height:"), altura);
    formulario->addRow(QStringLiteral("Size:"), lista);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    auto *coluna = new QVBoxLayout(&dialogo);
    coluna->addLayout(formulario);
    coluna->addWidget(new QLabel(QStringLiteral("The pattern is laid out again for the new size. "
                                                "It is no change to the motif: Ctrl+Z leaves it."),
                                 &dialogo));
    coluna->addWidget(botoes);
    // Width, then Tab to the height, then Return: a size typed at once goes where it looks.
    QWidget::setTabOrder(largura, altura);
    QWidget::setTabOrder(altura, lista);
    largura->setFocus();
    // Once shown: the focus that the window gives the box on showing would clear a selection
    // made before.
    QMetaObject::invokeMethod(
        largura, [largura] { largura->selectAll(); }, Qt::QueuedConnection);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(largura->value(), altura->value());
}
