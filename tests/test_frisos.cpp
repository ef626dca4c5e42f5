// The seven borders, groups 19 to 25: the cell against the table of writes, the strip across the
// canvas's middle (and a poster's), the thumbnail, every element listed mapping the strip onto
// itself, and no border with a symmetry that its group lacks.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tessamura {
namespace {

using teste::MotivoAleatorio;
using teste::Px;

// Motif pixel (X, Y) of an L x A motif goes to these cell positions, in this order.
using Escritas = std::function<std::vector<QPoint>(int X, int Y, int L, int A)>;

struct Friso {
    int numero;
    const char *nome, *cristalografico, *legenda;
    QSize (*celula)(int L, int A);
    Escritas escritas;
    // Which kinds of symmetry its pattern has: a mirror across the strip, one along it, a glide
    // along it, a half-turn.
    bool atravessado, aoLongo, deslizamento, meiaVolta;
};

const std::vector<Friso> &Frisos7() {
    static const std::vector<Friso> f{
        {19, "hop", "p1", "∞∞", [](int L, int A) { return QSize(L, A); },
         [](int X, int Y, int, int) -> std::vector<QPoint> {
             return {{X, Y}};
         },
         false, false, false, false},
        {20, "step", "p11g", "∞×", [](int L, int A) { return QSize(2 * L, A); },
         [](int X, int Y, int L, int A) -> std::vector<QPoint> {
             return {{X, Y}, {L + X, A - 1 - Y}};
         },
         false, false, true, false},
        {21, "sidle", "p1m1", "*∞∞", [](int L, int A) { return QSize(2 * L, A); },
         [](int X, int Y, int L, int) -> std::vector<QPoint> {
             return {{X, Y}, {2 * L - 1 - X, Y}};
         },
         true, false, false, false},
        {22, "spinning-hop", "p2", "22∞", [](int L, int A) { return QSize(2 * L, A); },
         [](int X, int Y, int L, int A) -> std::vector<QPoint> {
             return {{X, Y}, {2 * L - 1 - X, A - 1 - Y}};
         },
         false, false, false, true},
        {23, "spinning-sidle", "p2mg", "2*∞", [](int L, int A) { return QSize(4 * L, A); },
         [](int X, int Y, int L, int A) -> std::vector<QPoint> {
             return {
                 {X, Y}, {2 * L - 1 - X, Y}, {2 * L + X, A - 1 - Y}, {4 * L - 1 - X, A - 1 - Y}};
         },
         true, false, true, true},
        {24, "jump", "p11m", "∞*", [](int L, int A) { return QSize(L, 2 * A); },
         [](int X, int Y, int, int A) -> std::vector<QPoint> {
             return {{X, Y}, {X, 2 * A - 1 - Y}};
         },
         false, true, false, false},
        {25, "spinning-jump", "p2mm", "*22∞", [](int L, int A) { return QSize(2 * L, 2 * A); },
         [](int X, int Y, int L, int A) -> std::vector<QPoint> {
             return {
                 {X, Y}, {2 * L - 1 - X, Y}, {X, 2 * A - 1 - Y}, {2 * L - 1 - X, 2 * A - 1 - Y}};
         },
         true, true, false, true},
    };
    return f;
}

// The cell as the table writes it, X the outer loop, later writes winning.
QImage CelulaDaTabela(const Friso &f, const QImage &motivo) {
    const int L = motivo.width(), A = motivo.height();
    QImage c(f.celula(L, A), QImage::Format_RGB32);
    c.fill(Branco);
    for (int X = 0; X < L; ++X)
        for (int Y = 0; Y < A; ++Y)
            for (QPoint p : f.escritas(X, Y, L, A))
                c.setPixel(p, Px(motivo, X, Y));
    return c;
}

// The strip's first row on a picture `altura` high.
int Topo(int celula, int altura) {
    return celula >= altura ? 0 : (altura - celula) / 2;
}

// The first pixel of a picture of `tamanho` (given by `pixel`) that is not the cell paved along
// the strip, white around it; "" when there is none.
std::string ForaDaFaixa(const QImage &celula, QSize tamanho,
                        const std::function<QRgb(int x, int y)> &pixel) {
    const int topo = Topo(celula.height(), tamanho.height());
    for (int y = 0; y < tamanho.height(); ++y)
        for (int x = 0; x < tamanho.width(); ++x) {
            const bool naFaixa = y >= topo && y < topo + celula.height();
            const QRgb esperado = naFaixa ? Px(celula, x % celula.width(), y - topo) : QRgb(Branco);
            if (pixel(x, y) != esperado)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}

// Odd, even, square and not, and strips taller than the canvas (1000 rows: 24 and 25 double the
// motif's height).
const QSize Motivos[] = {{24, 24}, {25, 25}, {30, 19}, {19, 31}, {13, 12}, {70, 520}, {41, 1003}};

TEST(Borders, CanvasCellPosterAndThumbnailFollowTheTable) {
    uint32_t semente = 1;
    for (const Friso &f : Frisos7())
        for (QSize t : Motivos)
            for (QSize tela : {TamanhoDaTela, QSize(301, 211)}) {
                SCOPED_TRACE(testing::Message()
                             << f.nome << ", motif " << t.width() << "x" << t.height()
                             << ", canvas " << tela.width() << "x" << tela.height());
                const QImage motivo = MotivoAleatorio(t.width(), t.height(), semente++);
                Motor m(tela);
                ASSERT_FALSE(m.UsaMotivo(motivo));
                ASSERT_FALSE(m.Clica(f.numero));
                const QImage celula = CelulaDaTabela(f, motivo);
                ASSERT_TRUE(teste::CelulaDe(m) == celula) << "the tile is not the table's cell";
                ASSERT_EQ(
                    ForaDaFaixa(celula, tela, [&](int x, int y) { return Px(m.Tela(), x, y); }),
                    "");
                // The whole motif is read: the thumbnail shades nothing.
                const QImage mini = m.Miniatura();
                for (int y = 0; y < std::min(100, t.height()); ++y)
                    for (int x = 0; x < std::min(100, t.width()); ++x)
                        ASSERT_EQ(Px(mini, x, y), Px(motivo, x, y)) << x << ", " << y;
                // A poster lays the strip out for its own size.
                if (tela != TamanhoDaTela)
                    continue;
                for (QSize poster : {QSize(1777, 1333), QSize(90, 51)}) {
                    ParteMostrada parte;
                    ASSERT_FALSE(m.ParteQueMostra(poster.width(), poster.height(), &parte));
                    std::vector<QRgb> linha(size_t(parte.largura()));
                    int feita = -1;
                    ASSERT_EQ(ForaDaFaixa(celula, poster,
                                          [&](int x, int y) {
                                              const int py = y % parte.altura();
                                              if (py != feita)
                                                  parte.Linha(py, linha.data());
                                              feita = py;
                                              return linha[size_t(x % parte.largura())];
                                          }),
                              "")
                        << "poster " << poster.width() << "x" << poster.height();
                }
            }
}

// The image of pixel (x, y) under e, when it is a pixel.
std::optional<QPoint> Imagem(const Elemento &e, int x, int y) {
    double X = 0, Y = 0;
    if (e.tipo == TipoElemento::Rotacao) {
        X = 2 * e.centro.x - x;
        Y = 2 * e.centro.y - y;
    } else {
        const double n = std::hypot(e.ate.x - e.de.x, e.ate.y - e.de.y);
        const double ux = (e.ate.x - e.de.x) / n, uy = (e.ate.y - e.de.y) / n;
        const double px = x - e.de.x, py = y - e.de.y;
        const double a = px * ux + py * uy, b = -px * uy + py * ux;
        X = e.de.x + a * ux + b * uy + e.desloca.x;
        Y = e.de.y + a * uy - b * ux + e.desloca.y;
    }
    if (std::abs(X - std::round(X)) > 1e-6 || std::abs(Y - std::round(Y)) > 1e-6)
        return std::nullopt;
    return QPoint(int(std::round(X)), int(std::round(Y)));
}

// Whether e maps the canvas onto itself on every pixel whose image is on it, the strip onto
// itself and the white around it onto white.
bool Vale(const QImage &tela, const Elemento &e) {
    for (int y = 0; y < tela.height(); ++y)
        for (int x = 0; x < tela.width(); ++x) {
            const auto q = Imagem(e, x, y);
            if (!q)
                return false;
            if (q->x() < 0 || q->y() < 0 || q->x() >= tela.width() || q->y() >= tela.height())
                continue;
            if (Px(tela, x, y) != Px(tela, q->x(), q->y()))
                return false;
        }
    return true;
}

TEST(Borders, EveryElementListedMapsTheStripOntoItself) {
    uint32_t semente = 50;
    for (const Friso &f : Frisos7())
        for (QSize t : {QSize(24, 24), QSize(25, 19), QSize(18, 27), QSize(90, 510)}) {
            SCOPED_TRACE(testing::Message()
                         << f.nome << ", motif " << t.width() << "x" << t.height());
            Motor m(QSize(400, 1000));
            ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(t.width(), t.height(), semente++)));
            ASSERT_FALSE(m.Clica(f.numero));
            int listados = 0;
            bool atravessado = false, aoLongo = false, deslizamento = false, meiaVolta = false;
            ElementosNaArea(m.Simetria(), AreaDaFigura(QSizeF(m.Tela().size())),
                            [&](const Elemento &e) {
                                ++listados;
                                EXPECT_TRUE(Vale(m.Tela(), e))
                                    << "element " << listados << " of kind " << int(e.tipo);
                                const bool vertical = e.de.x == e.ate.x;
                                atravessado |= e.tipo == TipoElemento::Espelho && vertical;
                                aoLongo |= e.tipo == TipoElemento::Espelho && !vertical;
                                deslizamento |= e.tipo == TipoElemento::Deslizamento;
                                meiaVolta |= e.tipo == TipoElemento::Rotacao && e.ordem == 2;
                            });
            // The list names every kind the group has.
            EXPECT_EQ(atravessado, f.atravessado);
            EXPECT_EQ(aoLongo, f.aoLongo);
            EXPECT_EQ(deslizamento, f.deslizamento);
            EXPECT_EQ(meiaVolta, f.meiaVolta);
        }
}

// Every mirror across the strip, mirror along its middle, glide along its middle by less than
// the cell and half-turn on its middle line, tried on the canvas of a random motif: those that
// hold are of the kinds the group has, and every kind it has holds somewhere.
TEST(Borders, NoBorderHasASymmetryItsGroupLacks) {
    uint32_t semente = 90;
    for (const Friso &f : Frisos7())
        for (QSize t : {QSize(12, 12), QSize(11, 14)}) {
            SCOPED_TRACE(testing::Message()
                         << f.nome << ", motif " << t.width() << "x" << t.height());
            Motor m(QSize(240, 120));
            ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(t.width(), t.height(), semente++)));
            ASSERT_FALSE(m.Clica(f.numero));
            const QSize celula = f.celula(t.width(), t.height());
            const double meio = Topo(celula.height(), 120) + (celula.height() - 1) / 2.0;
            bool atravessado = false, aoLongo = false, deslizamento = false, meiaVolta = false;
            for (int k = 2 * celula.width(); k < 4 * celula.width(); ++k) {
                atravessado |= Vale(m.Tela(), EspelhoVertical(k / 2.0));
                meiaVolta |= Vale(m.Tela(), Centro({k / 2.0, meio}, 2));
            }
            aoLongo = Vale(m.Tela(), EspelhoHorizontal(meio));
            for (int d = 1; d < celula.width(); ++d)
                deslizamento |= Vale(m.Tela(), DeslizamentoHorizontal(meio, d));
            EXPECT_EQ(atravessado, f.atravessado);
            EXPECT_EQ(aoLongo, f.aoLongo);
            EXPECT_EQ(deslizamento, f.deslizamento);
            EXPECT_EQ(meiaVolta, f.meiaVolta);
        }
}

TEST(Borders, AreReachedByNumberNameCaptionAndCrystallographicName) {
    EXPECT_EQ(Grupos().size(), 18u) << "the buttons' groups stay eighteen";
    for (const Friso &f : Frisos7()) {
        SCOPED_TRACE(f.nome);
        for (const char *nome : {f.nome, f.cristalografico, f.legenda})
            ASSERT_NE(AchaGrupo(QString::fromUtf8(nome)), nullptr) << nome;
        EXPECT_EQ(AchaGrupo(QString::fromUtf8(f.nome))->numero, f.numero);
        EXPECT_EQ(AchaGrupo(QString::fromUtf8(f.cristalografico))->numero, f.numero);
        EXPECT_EQ(AchaGrupo(QString::fromUtf8(f.legenda))->numero, f.numero);
        EXPECT_EQ(AchaGrupo(QString::number(f.numero))->numero, f.numero);
        EXPECT_STREQ(GrupoDe(f.numero)->descricao.simetria, f.legenda);
        EXPECT_EQ(GrupoDe(f.numero)->disposicao, Disposicao::Faixa);
    }
}

} // namespace
} // namespace tessamura
