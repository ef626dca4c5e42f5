// The rosettes Cn and Dn: every pixel of the canvas, the tile and a poster against the formula,
// the turns and mirrors that hold on them, the thumbnail's grey, and a stroke's rebuild.
#include "fixtures.h"
#include "rosetas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <set>

namespace tessamura {
namespace {

using teste::Px;

// Every pixel a colour of its own, the index plus one: a canvas pixel tells which motif pixel it
// shows (no index reaches white or the grey of the shading).
QImage MotivoNumerado(int largura, int altura) {
    QImage m(largura, altura, QImage::Format_RGB32);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x)
            m.setPixel(x, y, 0xFF000000u | QRgb(1 + y * largura + x));
    return m;
}

// The motif pixel that a numbered motif's colour names; none for white.
std::optional<QPoint> Numero(QRgb cor, int largura) {
    if (cor == Branco)
        return std::nullopt;
    const int i = int(cor & 0xFFFFFF) - 1;
    return QPoint(i % largura, i / largura);
}

// The rosette as a picture shows it, worked out here from what it is rather than from the
// engine's steps: the picture's pixel (x, y) is the point z = u + iv from the disc's centre
// (W/2 - 1/2, H/2 - 1/2). Inside the disc of radius R it is turned back onto the wedge by a
// multiple of the wedge's angle (360/n degrees; for Dn, twice the wedge of 180/n, and the second
// half mirrored across the wedge's far ray), and the wedge's centre in the motif is added: the
// motif pixel nearest that point, or white outside the disc or the motif. The wedge's centre and
// R are the motif's top-left corner and min(L, A) for a wedge of at most 90 degrees, the middle
// of its top edge and min(L/2, A) for one of up to 180, and its centre and min(L, A)/2 for C1.
//
// The engine's pixel must be the nearest; where the point lies within 1e-9 of a pixel of the half
// between two pixels, or within 1e-12 of a radian of a sector's edge, either choice is the
// formula's, and all of them are given.
std::vector<std::optional<QPoint>> Formula(int n, bool espelhos, int L, int A, long long W,
                                           long long H, long long x, long long y) {
    using Complexo = std::complex<long double>;
    const long double pi = std::numbers::pi_v<long double>;
    const long double cunha = (espelhos ? pi : 2 * pi) / n;
    long double cx, cy, R;
    if (cunha <= pi / 2 + 1e-15L) {
        cx = -0.5L, cy = -0.5L, R = std::min(L, A);
    } else if (cunha <= pi + 1e-15L) {
        cx = (L / 2) - 0.5L, cy = -0.5L, R = std::min(L / 2, A);
    } else {
        cx = (L / 2) - 0.5L, cy = (A / 2) - 0.5L, R = std::min(L, A) / 2;
    }
    const Complexo z((long double)x - ((long double)W / 2 - 0.5L),
                     (long double)y - ((long double)H / 2 - 0.5L));
    // u and v are halves or whole numbers: the square of the distance is exact.
    if (std::norm(z) >= R * R)
        return {std::nullopt};
    long double theta = std::arg(z);
    if (theta < 0)
        theta += 2 * pi;
    // The turn of a whole sector (two wedges for Dn) that brings it onto the first.
    const long double setor = espelhos ? 2 * cunha : cunha;
    std::vector<long double> voltas{std::floor(theta / setor)};
    const long double perto = std::nearbyint(theta / setor);
    if (std::abs(theta - perto * setor) < 1e-12L)
        voltas = {perto, perto - 1};
    std::vector<std::optional<QPoint>> pixeis;
    const auto junta = [&](std::optional<QPoint> p) {
        if (std::find(pixeis.begin(), pixeis.end(), p) == pixeis.end())
            pixeis.push_back(p);
    };
    for (const long double k : voltas) {
        Complexo w = z * std::polar(1.0L, -k * setor);
        const long double angulo = theta - k * setor;
        if (espelhos && angulo > cunha + 1e-12L)
            w = std::polar(1.0L, 2 * cunha) * std::conj(w); // across the far ray
        const long double X = cx + w.real(), Y = cy + w.imag();
        const auto escolhas = [](long double v) {
            const long double r = std::nearbyint(v);
            std::vector<long double> e{r};
            if (std::abs(std::abs(v - std::floor(v)) - 0.5L) < 1e-9L)
                e = {std::floor(v), std::floor(v) + 1};
            return e;
        };
        for (const long double px : escolhas(X))
            for (const long double py : escolhas(Y))
                junta(px < 0 || py < 0 || px >= L || py >= A
                          ? std::nullopt
                          : std::optional<QPoint>(QPoint(int(px), int(py))));
    }
    return pixeis;
}

bool DaFormula(const std::vector<std::optional<QPoint>> &esperados, std::optional<QPoint> p) {
    return std::find(esperados.begin(), esperados.end(), p) != esperados.end();
}

int NumeroDe(int n, bool espelhos) {
    return (espelhos ? 200 : 100) + n;
}

const int Ordens[] = {1, 2, 3, 4, 5, 6, 7, 12, 60};

// The first pixel of a W x H picture (given by `pixel`) that is not the formula's, "" if none.
std::string ForaDaFormula(int n, bool espelhos, QSize motivo, long long W, long long H,
                          const std::function<QRgb(int x, int y)> &pixel) {
    for (long long y = 0; y < H; ++y)
        for (long long x = 0; x < W; ++x) {
            const auto esperado = Formula(n, espelhos, motivo.width(), motivo.height(), W, H, x, y);
            const auto feito = Numero(pixel(int(x), int(y)), motivo.width());
            if (!DaFormula(esperado, feito))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}

TEST(Rosettes, CanvasTileAndPosterFollowTheFormula) {
    for (QSize t : {QSize(61, 47), QSize(64, 50), QSize(47, 61)})
        for (bool espelhos : {false, true})
            for (int n : Ordens) {
                SCOPED_TRACE(testing::Message() << (espelhos ? "D" : "C") << n << ", motif "
                                                << t.width() << "x" << t.height());
                Motor m(QSize(300, 240));
                // The construction's own pixels: the formula's.
                ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
                ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(t.width(), t.height())));
                ASSERT_FALSE(m.Clica(NumeroDe(n, espelhos)));
                ASSERT_EQ(ForaDaFormula(n, espelhos, t, 300, 240,
                                        [&](int x, int y) { return Px(m.Tela(), x, y); }),
                          "")
                    << "canvas";
                const QImage tile = teste::CelulaDe(m);
                ASSERT_EQ(tile.width(), tile.height());
                ASSERT_EQ(ForaDaFormula(n, espelhos, t, tile.width(), tile.height(),
                                        [&](int x, int y) { return Px(tile, x, y); }),
                          "")
                    << "tile";
                // A poster of odd sizes has its centre on a pixel, where the sector's edges and the
                // halves between pixels are met exactly.
                ParteMostrada parte;
                ASSERT_FALSE(m.ParteQueMostra(151, 97, &parte));
                ASSERT_EQ(QSize(parte.largura(), parte.altura()), QSize(151, 97));
                std::vector<QRgb> linha(151);
                ASSERT_EQ(ForaDaFormula(n, espelhos, t, 151, 97,
                                        [&](int x, int y) {
                                            if (x == 0)
                                                parte.Linha(y, linha.data());
                                            return linha[size_t(x)];
                                        }),
                          "")
                    << "poster";
            }
}

// Every rosette, its rows as the engine makes them against the formula, on pictures of even sizes
// (the centre on a corner between pixels) and odd ones (on a pixel, where points lie on the
// sectors' edges and halfway between pixels).
TEST(Rosettes, EveryOrderFollowsTheFormulaRowByRow) {
    const QSize t(70, 64);
    for (int numero = 101; numero <= 260; ++numero) {
        if (!GrupoDe(numero))
            continue;
        const Roseta r = RosetaDe(numero, t.width(), t.height());
        const SetoresDaRoseta setores(r);
        const Motivo indices{nullptr, t.width(), t.height(), t.width()};
        for (Figura f : {Figura{140, 130}, Figura{139, 129}}) {
            SCOPED_TRACE(testing::Message()
                         << GrupoDe(numero)->legenda << " on " << f.largura << "x" << f.altura);
            std::vector<uint32_t> linha(size_t(f.largura));
            for (int y = 0; y < f.altura; ++y) {
                setores.Linha(f, y, 0, f.largura, indices, 0, linha.data());
                for (int x = 0; x < f.largura; ++x) {
                    const uint32_t v = linha[size_t(x)];
                    const std::optional<QPoint> feito =
                        v ? std::optional<QPoint>(
                                QPoint(int(v - 1) % t.width(), int(v - 1) / t.width()))
                          : std::nullopt;
                    ASSERT_TRUE(DaFormula(
                        Formula(r.n, r.espelhos, t.width(), t.height(), f.largura, f.altura, x, y),
                        feito))
                        << x << ", " << y;
                }
            }
        }
    }
}

// The window's canvas, with a disc larger than the canvas's height.
TEST(Rosettes, TheWindowsCanvasFollowsTheFormula) {
    const QSize t(700, 560);
    for (int numero : {105, 212, 260, 101, 202}) {
        SCOPED_TRACE(numero);
        Motor m;
        // The construction's own pixels: the formula's.
        ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
        ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(t.width(), t.height())));
        ASSERT_FALSE(m.Clica(numero));
        ASSERT_EQ(ForaDaFormula(numero % 100, numero > 200, t, 1200, 1000,
                                [&](int x, int y) { return Px(m.Tela(), x, y); }),
                  "");
    }
}

// The motif pixel that canvas pixel p shows.
std::optional<QPoint> Mostrado(const QImage &tela, QPoint p, int largura) {
    return Numero(Px(tela, p.x(), p.y()), largura);
}

// Whether the point (u, v) from the disc's centre lies two pixels or more from the centre and from
// the edges of the sectors of angle `a`, across which Cn's pattern jumps from one side of the
// wedge to the other.
bool LongeDasArestas(double u, double v, double a) {
    const double r = std::hypot(u, v), phi = std::atan2(v, u);
    return r >= 2 && r * std::abs(std::sin(phi - std::round(phi / a) * a)) >= 2;
}

// Turns by 2 pi / n about the canvas's centre, and Dn's mirrors, hold on every pixel where they
// carry pixels onto pixels (turns by a half or a quarter; the mirrors at 0 and, for even n, at
// 90 degrees); the other turns hold to the nearest pixel: the pixel nearest a pixel's image shows
// a motif pixel next to the one it shows.
TEST(Rosettes, TheirTurnsAndMirrorsHold) {
    const QSize t(200, 180);
    const QSize tela(500, 400);
    const double cx = tela.width() / 2.0 - 0.5, cy = tela.height() / 2.0 - 0.5;
    for (bool espelhos : {false, true})
        for (int n : Ordens) {
            SCOPED_TRACE(testing::Message() << (espelhos ? "D" : "C") << n);
            Motor m(tela);
            // The construction's own pixels: the formula's.
            ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
            ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(t.width(), t.height())));
            ASSERT_FALSE(m.Clica(NumeroDe(n, espelhos)));
            const QImage &c = m.Tela();
            const double a = 2 * M_PI / n;
            long exatos = 0, vizinhos = 0;
            for (int y = 0; y < tela.height(); ++y)
                for (int x = 0; x < tela.width(); ++x) {
                    const auto aqui = Mostrado(c, {x, y}, t.width());
                    const double u = x - cx, v = y - cy;
                    // The turn: exact for n = 2 and 4, to the nearest pixel otherwise.
                    const double tu = u * std::cos(a) - v * std::sin(a);
                    const double tv = u * std::sin(a) + v * std::cos(a);
                    const QPoint q(int(std::lround(cx + tu)), int(std::lround(cy + tv)));
                    if (q.x() < 0 || q.y() < 0 || q.x() >= tela.width() || q.y() >= tela.height())
                        continue;
                    const auto la = Mostrado(c, q, t.width());
                    if (n == 2 || n == 4) {
                        ASSERT_EQ(aqui, la) << "turn at " << x << ", " << y;
                        ++exatos;
                    } else if (aqui && la && LongeDasArestas(u, v, a)) {
                        ASSERT_LE((*aqui - *la).manhattanLength(), 2)
                            << "turn at " << x << ", " << y;
                        ++vizinhos;
                    }
                    if (!espelhos)
                        continue;
                    ASSERT_EQ(aqui, Mostrado(c, {x, tela.height() - 1 - y}, t.width()))
                        << "mirror at 0 degrees, " << x << ", " << y;
                    if (n % 2 == 0) {
                        ASSERT_EQ(aqui, Mostrado(c, {tela.width() - 1 - x, y}, t.width()))
                            << "mirror at 90 degrees, " << x << ", " << y;
                    }
                }
            EXPECT_GT(exatos + vizinhos, 20000);
        }
}

// The grey of the thumbnail is where no pixel of the tile reads the motif.
TEST(Rosettes, TheThumbnailShadesWhatNoPixelOfTheTileReads) {
    for (QSize t : {QSize(61, 47), QSize(150, 130), QSize(300, 120), QSize(130, 260)})
        for (bool espelhos : {false, true})
            for (int n : Ordens) {
                SCOPED_TRACE(testing::Message() << (espelhos ? "D" : "C") << n << ", motif "
                                                << t.width() << "x" << t.height());
                Motor m;
                // The construction's own pixels: the formula's.
                ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
                ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(t.width(), t.height())));
                ASSERT_FALSE(m.Clica(NumeroDe(n, espelhos)));
                const QImage tile = teste::CelulaDe(m);
                std::set<std::pair<int, int>> lidos;
                for (int y = 0; y < tile.height(); ++y)
                    for (int x = 0; x < tile.width(); ++x)
                        if (const auto p = Numero(Px(tile, x, y), t.width()))
                            lidos.insert({p->x(), p->y()});
                for (int y = 0; y < std::min(100, t.height()); ++y)
                    for (int x = 0; x < std::min(100, t.width()); ++x)
                        ASSERT_EQ(Px(m.Miniatura(), x, y) == Cinza, !lidos.count({x, y}))
                            << x << ", " << y;
            }
}

// A motif of another size loaded after the press is read with the sizes the press set, as every
// group's is: the same motif pixels, now of the new motif.
TEST(Rosettes, ALoadAfterThePressKeepsItsSizes) {
    for (int numero : {105, 201, 212}) {
        SCOPED_TRACE(numero);
        Motor m(QSize(300, 240));
        // The construction's own pixels: the formula's.
        ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
        ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(61, 47)));
        ASSERT_FALSE(m.Clica(numero));
        ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(64, 50)));
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_TRUE(DaFormula(Formula(numero % 100, numero > 200, 61, 47, 300, 240, x, y),
                                      Numero(Px(m.Tela(), x, y), 64)))
                    << x << ", " << y;
    }
}

// A rosette's map is made by its press; strokes and their rebuilds never make it again.
TEST(Rosettes, StrokesKeepThePressesMap) {
    Motor m;
    // The construction's own pixels: the formula's.
    ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
    ASSERT_FALSE(m.Clica(212));
    const auto mapa = SondaDoMotor::MapaAtual(m);
    m.Image1MouseDown(Botao::Esquerdo, 10, 10);
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(m.Image1MouseMove(20 + 7 * i, 15 + 3 * i));
    EXPECT_EQ(SondaDoMotor::MapaAtual(m), mapa);
}

TEST(Rosettes, AreReachedByNumberNameAndSymbol) {
    EXPECT_EQ(Grupos().size(), 18u);
    EXPECT_EQ(AchaGrupo("C5")->numero, 105);
    EXPECT_EQ(AchaGrupo("d60")->numero, 260);
    EXPECT_EQ(AchaGrupo("C1")->numero, 101);
    EXPECT_EQ(AchaGrupo(QString::fromUtf8("*22•"))->numero, 222);
    EXPECT_EQ(AchaGrupo(QString::fromUtf8("7•"))->numero, 107);
    // The buttons' names come first.
    EXPECT_EQ(AchaGrupo("D22")->numero, 8);
    EXPECT_EQ(AchaGrupo("D42")->numero, 12);
    EXPECT_EQ(AchaGrupo("D33")->numero, 15);
    for (int numero : {100, 161, 200, 261, 26, 99})
        EXPECT_EQ(GrupoDe(numero), nullptr) << numero;
    EXPECT_STREQ(GrupoDe(206)->descricao.simetria, "*6•");
    EXPECT_STREQ(GrupoDe(106)->descricao.simetria, "6•");
    EXPECT_EQ(Padroes().size(), 18u + 7u + 120u);
}

} // namespace
} // namespace tessamura

namespace tessamura {
namespace {

// The point of the motif that pixel (x, y) of a W x H picture shows, unrounded, worked out as
// Formula does; none outside the disc, or within 1e-9 of a radian of a sector's edge, where
// either sector's point is the formula's.
std::optional<QPointF> PontoDaFormula(int n, bool espelhos, int L, int A, long long W, long long H,
                                      long long x, long long y) {
    using Complexo = std::complex<long double>;
    const long double pi = std::numbers::pi_v<long double>;
    const long double cunha = (espelhos ? pi : 2 * pi) / n;
    long double cx = -0.5L, cy = -0.5L, R = std::min(L, A);
    if (cunha > pi / 2 + 1e-15L && cunha <= pi + 1e-15L)
        cx = (L / 2) - 0.5L, R = std::min(L / 2, A);
    else if (cunha > pi + 1e-15L)
        cx = (L / 2) - 0.5L, cy = (A / 2) - 0.5L, R = std::min(L, A) / 2;
    const Complexo z((long double)x - ((long double)W / 2 - 0.5L),
                     (long double)y - ((long double)H / 2 - 0.5L));
    if (std::norm(z) >= R * R)
        return std::nullopt;
    long double theta = std::arg(z);
    if (theta < 0)
        theta += 2 * pi;
    const long double setor = espelhos ? 2 * cunha : cunha;
    if (std::abs(theta / setor - std::nearbyint(theta / setor)) * setor < 1e-9L)
        return std::nullopt;
    const long double k = std::floor(theta / setor);
    Complexo w = z * std::polar(1.0L, -k * setor);
    if (espelhos && theta - k * setor > cunha)
        w = std::polar(1.0L, 2 * cunha) * std::conj(w);
    return QPointF(double(cx + w.real()), double(cy + w.imag()));
}

// The motif read at a point by bilinear interpolation, clamped at its edge: the test's own.
QRgb Bilinear(const QImage &m, QPointF p) {
    const int x0 = int(std::floor(p.x())), y0 = int(std::floor(p.y()));
    const double tx = p.x() - x0, ty = p.y() - y0;
    const auto px = [&](int x, int y) {
        return Px(m, std::clamp(x, 0, m.width() - 1), std::clamp(y, 0, m.height() - 1));
    };
    const auto canal = [&](int desloca) {
        double v = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                v += (i ? tx : 1 - tx) * (j ? ty : 1 - ty) *
                     ((px(x0 + i, y0 + j) >> desloca) & 0xFF);
        return int(std::nearbyint(v));
    };
    return qRgb(canal(16), canal(8), canal(0));
}

// Smooth turns: a rosette's pixel in a turned copy takes the motif at the formula's point before
// it is rounded, read between the pixels round it; a pixel of the unturned sector, and every pixel
// of a rosette of quarter turns, keeps the motif pixel exactly. The canvas, the tile and a poster
// alike; the construction's pixels come back when asked for.
TEST(Rosettes, SmoothTurnsSampleTheMotifAtTheFormulasUnroundedPoint) {
    const QSize t(61, 47);
    const QImage motivo = teste::MotivoAleatorio(t.width(), t.height(), 9);
    for (const int numero : {105, 206, 112, 104}) {
        SCOPED_TRACE(numero);
        const int n = numero % 100;
        const bool espelhos = numero > 200;
        Motor m(QSize(300, 240));
        ASSERT_FALSE(m.UsaMotivo(motivo));
        ASSERT_FALSE(m.Clica(numero));
        EXPECT_TRUE(m.Suave(Familia::Rosetas)) << "rosettes are smooth until told otherwise";
        const QImage tile = teste::CelulaDe(m);
        int amostrados = 0, exatos = 0, diferentes = 0;
        const auto confere = [&](const QImage &figura) {
            for (int y = 0; y < figura.height(); ++y)
                for (int x = 0; x < figura.width(); ++x) {
                    const auto q = PontoDaFormula(n, espelhos, t.width(), t.height(),
                                                  figura.width(), figura.height(), x, y);
                    if (!q || std::nearbyint(q->x()) < 0 || std::nearbyint(q->y()) < 0 ||
                        std::nearbyint(q->x()) >= t.width() || std::nearbyint(q->y()) >= t.height())
                        continue;
                    const QRgb feito = Px(figura, x, y);
                    const bool inteiro = std::abs(q->x() - std::nearbyint(q->x())) < 1e-9 &&
                                         std::abs(q->y() - std::nearbyint(q->y())) < 1e-9;
                    if (inteiro) {
                        ++exatos;
                        ASSERT_EQ(feito, Px(motivo, int(std::nearbyint(q->x())),
                                            int(std::nearbyint(q->y()))))
                            << x << ", " << y;
                        continue;
                    }
                    ++amostrados;
                    const QRgb esperado = Bilinear(motivo, *q);
                    // The engine's sums in double round at most a level apart from the test's.
                    ASSERT_LE(std::abs(qRed(feito) - qRed(esperado)), 1) << x << ", " << y;
                    ASSERT_LE(std::abs(qGreen(feito) - qGreen(esperado)), 1) << x << ", " << y;
                    ASSERT_LE(std::abs(qBlue(feito) - qBlue(esperado)), 1) << x << ", " << y;
                    diferentes += feito != Px(motivo, int(std::nearbyint(q->x())),
                                              int(std::nearbyint(q->y())));
                }
        };
        confere(m.Tela());
        confere(tile);
        if (n == 4) {
            EXPECT_EQ(amostrados, 0) << "quarter turns keep their pixels";
        } else {
            EXPECT_GT(amostrados, 1000);
            EXPECT_GT(diferentes, amostrados / 2) << "the turned copies are not the exact pixels";
        }
        EXPECT_GT(exatos, 500);
        // The exact pixels come back.
        ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
        Motor exato(QSize(300, 240));
        ASSERT_FALSE(exato.DefineSuave(Familia::Rosetas, false));
        ASSERT_FALSE(exato.UsaMotivo(motivo));
        ASSERT_FALSE(exato.Clica(numero));
        EXPECT_EQ(m.Tela(), exato.Tela());
        EXPECT_EQ(n == 4, m.Tela() == exato.Tela() && tile == teste::CelulaDe(exato));
    }
}

// Every pixel of every rosette, C1 to C60 and D1 to D60, on the window's canvas and on one of odd
// sizes, against the formula: 288 million pixels, so it runs apart from the rest, labelled slow.
TEST(RosettesSlow, EveryRosetteOnTheCanvasFollowsTheFormula) {
    const QSize t(400, 400);
    for (const Figura f : {Figura{1200, 1000}, Figura{1201, 999}})
        for (int numero = 101; numero <= 260; ++numero) {
            if (!GrupoDe(numero))
                continue;
            SCOPED_TRACE(testing::Message()
                         << GrupoDe(numero)->legenda << " on " << f.largura << "x" << f.altura);
            const Roseta r = RosetaDe(numero, t.width(), t.height());
            const SetoresDaRoseta setores(r);
            const Motivo indices{nullptr, t.width(), t.height(), t.width()};
            std::vector<uint32_t> linha(size_t(f.largura));
            for (int y = 0; y < f.altura; ++y) {
                setores.Linha(f, y, 0, f.largura, indices, 0, linha.data());
                for (int x = 0; x < f.largura; ++x) {
                    const uint32_t v = linha[size_t(x)];
                    const std::optional<QPoint> feito =
                        v ? std::optional<QPoint>(
                                QPoint(int(v - 1) % t.width(), int(v - 1) / t.width()))
                          : std::nullopt;
                    ASSERT_TRUE(DaFormula(
                        Formula(r.n, r.espelhos, t.width(), t.height(), f.largura, f.altura, x, y),
                        feito))
                        << x << ", " << y;
                }
            }
        }
}

} // namespace
} // namespace tessamura
