// Groups 2 to 12 and 18: cell sizes, where a motif pixel lands, which write stays where two meet, the
// symmetry of the paved pattern and the grey on the thumbnail.
#include "fixtures.h"
#include "lattice_rect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tessamura {
namespace {

using teste::CelulaDe;
using teste::MotivoAleatorio;
using teste::Px;

// Every pixel a colour of its own (never white, grey or the sentinel), so that each cell pixel
// tells which motif pixel it came from.
QImage MotivoNumerado(int largura, int altura) {
    QImage m(largura, altura, QImage::Format_RGB32);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x)
            m.setPixel(x, y, 0xFF000000u | static_cast<QRgb>(1 + y * largura + x));
    return m;
}

using Posicoes = std::vector<QPoint>;
enum class Leitura { Tudo, Triangulo, Quarto };

struct Simetria {
    const char *nome;
    QPoint (*imagem)(int x, int y, int L, int A);
};

// One row per group: how its button sizes the cell, the cell positions of motif pixel (X, Y)
// in write order (the reference below writes them pixel by pixel), where motif pixel (10, 30)
// of a 100 x 100 motif ends up, and the mirrors, glides and turns of its pattern.
struct Grupo {
    const char *nome;
    int numero;
    Leitura leitura;
    Posicoes (*posicoes)(int X, int Y, int L, int A);
    QSize celula100;   // for a 100 x 100 motif
    QSize celula21x13; // for a 21 x 13 motif
    Posicoes destinos; // of motif pixel (10, 30), 100 x 100 motif
    bool quadrado;     // the pattern's symmetry needs a square motif
    std::vector<Simetria> simetrias;
};

void PrintTo(const Grupo &g, std::ostream *os) {
    *os << g.nome;
}

const std::vector<Grupo> &Grupos11() {
    static const std::vector<Grupo> g{
        {"Anel",
         2,
         Leitura::Tudo,
         [](int X, int Y, int L, int) -> Posicoes {
             return {{X, Y}, {2 * L - 1 - X, Y}};
         },
         {200, 100},
         {42, 13},
         {{10, 30}, {189, 30}},
         false,
         {{"mirror x = L - 1/2",
           [](int x, int y, int L, int) { return QPoint(2 * L - 1 - x, y); }}}},
        {"Klein",
         3,
         Leitura::Tudo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {{X, Y}, {L + X, A - 1 - Y}};
         },
         {200, 100},
         {42, 13},
         {{10, 30}, {110, 69}},
         false,
         {{"glide along y = (A - 1)/2 by L",
           [](int x, int y, int L, int A) { return QPoint(x + L, A - 1 - y); }}}},
        {"Mobius",
         4,
         Leitura::Tudo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {
                 {X, Y}, {L + X, A - 1 - Y}, {L - 1 - X, A + Y}, {2 * L - 1 - X, 2 * A - 1 - Y}};
         },
         {200, 200},
         {42, 26},
         {{10, 30}, {110, 69}, {89, 130}, {189, 169}},
         false,
         {{"glide along y = (A - 1)/2 by L",
           [](int x, int y, int L, int A) { return QPoint(x + L, A - 1 - y); }},
          {"glide along x = (L - 1)/2 by A",
           [](int x, int y, int L, int A) { return QPoint(L - 1 - x, y + A); }},
          {"half-turn about (L - 1/2, A - 1/2)",
           [](int x, int y, int L, int A) { return QPoint(2 * L - 1 - x, 2 * A - 1 - y); }}}},
        {"S2222",
         5,
         Leitura::Tudo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {{X, Y}, {2 * L - 1 - X, A - 1 - Y}};
         },
         {200, 100},
         {42, 13},
         {{10, 30}, {189, 69}},
         false,
         {{"half-turn about (L - 1/2, (A - 1)/2)",
           [](int x, int y, int L, int A) { return QPoint(2 * L - 1 - x, A - 1 - y); }}}},
        {"P22",
         6,
         Leitura::Tudo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {
                 {X, Y}, {2 * L - 1 - X, A - 1 - Y}, {L - 1 - X, A + Y}, {L + X, 2 * A - 1 - Y}};
         },
         {200, 200},
         {42, 26},
         {{10, 30}, {189, 69}, {89, 130}, {110, 169}},
         false,
         {{"half-turn about (L - 1/2, (A - 1)/2)",
           [](int x, int y, int L, int A) { return QPoint(2 * L - 1 - x, A - 1 - y); }},
          {"glide along x = (L - 1)/2 by A",
           [](int x, int y, int L, int A) { return QPoint(L - 1 - x, y + A); }},
          {"glide along y = A - 1/2 by L",
           [](int x, int y, int L, int A) { return QPoint(x + L, 2 * A - 1 - y); }}}},
        {"D2222",
         7,
         Leitura::Tudo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {
                 {X, Y}, {2 * L - 1 - X, Y}, {X, 2 * A - 1 - Y}, {2 * L - 1 - X, 2 * A - 1 - Y}};
         },
         {200, 200},
         {42, 26},
         {{10, 30}, {189, 30}, {10, 169}, {189, 169}},
         false,
         {{"mirror x = L - 1/2", [](int x, int y, int L, int) { return QPoint(2 * L - 1 - x, y); }},
          {"mirror y = A - 1/2",
           [](int x, int y, int, int A) { return QPoint(x, 2 * A - 1 - y); }}}},
        {"D22",
         8,
         Leitura::Tudo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {
                 {X, Y}, {2 * L - 1 - X, Y}, {2 * L + X, A - 1 - Y}, {4 * L - 1 - X, A - 1 - Y}};
         },
         {400, 100},
         {84, 13},
         {{10, 30}, {189, 30}, {210, 69}, {389, 69}},
         false,
         {{"mirror x = L - 1/2", [](int x, int y, int L, int) { return QPoint(2 * L - 1 - x, y); }},
          {"mirror x = 3L - 1/2",
           [](int x, int y, int L, int) { return QPoint(6 * L - 1 - x, y); }},
          {"half-turn about (2L - 1/2, (A - 1)/2)",
           [](int x, int y, int L, int A) { return QPoint(4 * L - 1 - x, A - 1 - y); }},
          {"glide along y = (A - 1)/2 by 2L",
           [](int x, int y, int L, int A) { return QPoint(x + 2 * L, A - 1 - y); }}}},
        {"D222",
         9,
         Leitura::Triangulo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {{X, Y},
                     {L - 1 - X, A - 1 - Y},
                     {L + X, A - 1 - Y},
                     {2 * L - 1 - X, Y},
                     {L + X, A + Y},
                     {2 * L - 1 - X, 2 * A - 1 - Y},
                     {X, 2 * A - 1 - Y},
                     {L - 1 - X, A + Y}};
         },
         {200, 200},
         {42, 26},
         {{10, 30}, {89, 69}, {110, 69}, {189, 30}, {110, 130}, {189, 169}, {10, 169}, {89, 130}},
         false,
         {{"mirror x = L - 1/2", [](int x, int y, int L, int) { return QPoint(2 * L - 1 - x, y); }},
          {"mirror y = A - 1/2", [](int x, int y, int, int A) { return QPoint(x, 2 * A - 1 - y); }},
          {"half-turn about ((L - 1)/2, (A - 1)/2)",
           [](int x, int y, int L, int A) { return QPoint(L - 1 - x, A - 1 - y); }}}},
        {"S442",
         10,
         Leitura::Triangulo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {{X, Y},
                     {L - 1 - X, A - 1 - Y},
                     {2 * L - 1 - Y, X},
                     {L + Y, A - 1 - X},
                     {L + X, A + Y},
                     {2 * L - 1 - X, 2 * A - 1 - Y},
                     {L - 1 - Y, A + X},
                     {Y, 2 * A - 1 - X}};
         },
         {200, 200},
         {42, 26},
         {{10, 30}, {89, 69}, {169, 10}, {130, 89}, {110, 130}, {189, 169}, {69, 110}, {30, 189}},
         true,
         {{"quarter-turn about (L - 1/2, L - 1/2)",
           [](int x, int y, int L, int) { return QPoint(2 * L - 1 - y, x); }},
          {"half-turn about ((L - 1)/2, (L - 1)/2)",
           [](int x, int y, int L, int) { return QPoint(L - 1 - x, L - 1 - y); }},
          {"shift (L, L)", [](int x, int y, int L, int) { return QPoint(x + L, y + L); }}}},
        {"D442",
         11,
         Leitura::Quarto,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {{X, Y},
                     {Y, X},
                     {L - 1 - X, A - 1 - Y},
                     {L - 1 - Y, A - 1 - X},
                     {2 * L - 1 - X, Y},
                     {2 * L - 1 - Y, X},
                     {L + X, A - 1 - Y},
                     {L + Y, A - 1 - X},
                     {X, 2 * A - 1 - Y},
                     {Y, 2 * A - 1 - X},
                     {L - 1 - X, A + Y},
                     {L - 1 - Y, A + X},
                     {2 * L - 1 - X, 2 * A - 1 - Y},
                     {2 * L - 1 - Y, 2 * A - 1 - X},
                     {L + X, A + Y},
                     {L + Y, A + X}};
         },
         {200, 200},
         {42, 26},
         {{10, 30},
          {30, 10},
          {89, 69},
          {69, 89},
          {189, 30},
          {169, 10},
          {110, 69},
          {130, 89},
          {10, 169},
          {30, 189},
          {89, 130},
          {69, 110},
          {189, 169},
          {169, 189},
          {110, 130},
          {130, 110}},
         true,
         {{"quarter-turn about (L - 1/2, L - 1/2)",
           [](int x, int y, int L, int) { return QPoint(2 * L - 1 - y, x); }},
          {"mirror x = L - 1/2", [](int x, int y, int L, int) { return QPoint(2 * L - 1 - x, y); }},
          {"mirror x = y", [](int x, int y, int, int) { return QPoint(y, x); }},
          {"mirror x + y = L - 1",
           [](int x, int y, int L, int) { return QPoint(L - 1 - y, L - 1 - x); }}}},
        {"D42",
         12,
         Leitura::Quarto,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {{X, Y},
                     {L - 1 - Y, X},
                     {L - 1 - X, A - 1 - Y},
                     {Y, A - 1 - X},
                     {2 * L - 1 - X, Y},
                     {L + Y, X},
                     {L + X, A - 1 - Y},
                     {2 * L - 1 - Y, A - 1 - X},
                     {X, 2 * A - 1 - Y},
                     {L - 1 - Y, 2 * A - 1 - X},
                     {L - 1 - X, A + Y},
                     {Y, A + X},
                     {2 * L - 1 - X, 2 * A - 1 - Y},
                     {L + Y, 2 * A - 1 - X},
                     {L + X, A + Y},
                     {2 * L - 1 - Y, A + X}};
         },
         {200, 200},
         {42, 26},
         {{10, 30},
          {69, 10},
          {89, 69},
          {30, 89},
          {189, 30},
          {130, 10},
          {110, 69},
          {169, 89},
          {10, 169},
          {69, 189},
          {89, 130},
          {30, 110},
          {189, 169},
          {130, 189},
          {110, 130},
          {169, 110}},
         true,
         {{"mirror x = L - 1/2", [](int x, int y, int L, int) { return QPoint(2 * L - 1 - x, y); }},
          {"mirror y = L - 1/2", [](int x, int y, int L, int) { return QPoint(x, 2 * L - 1 - y); }},
          {"quarter-turn about ((L - 1)/2, (L - 1)/2)",
           [](int x, int y, int L, int) { return QPoint(L - 1 - y, x); }}}},
        {"Dx",
         18,
         Leitura::Tudo,
         [](int X, int Y, int L, int A) -> Posicoes {
             return {{X, Y}, {2 * L - 1 - X, Y}, {L - 1 - X, A + Y}, {L + X, A + Y}};
         },
         {200, 200},
         {42, 26},
         {{10, 30}, {189, 30}, {89, 130}, {110, 130}},
         false,
         {{"mirror x = L - 1/2", [](int x, int y, int L, int) { return QPoint(2 * L - 1 - x, y); }},
          {"glide along x = (L - 1)/2 by A",
           [](int x, int y, int L, int A) { return QPoint(L - 1 - x, y + A); }},
          {"shift (L, A)", [](int x, int y, int L, int A) { return QPoint(x + L, y + A); }}}},
    };
    return g;
}

const Grupo &GrupoNumero(int n) {
    for (const Grupo &g : Grupos11())
        if (g.numero == n)
            return g;
    throw std::out_of_range("no such group");
}

// Whether the group reads motif pixel (x, y) of an L x A motif.
bool Le(Leitura l, int x, int y, int L, int A) {
    switch (l) {
    case Leitura::Tudo:
        return x < L && y < A;
    case Leitura::Triangulo:
        return x < L && x <= y && y < A;
    case Leitura::Quarto:
        return x <= L / 2 && x <= y && y <= A - 1 - x;
    }
    return false;
}

// The plain run: each motif pixel read in turn, X ascending then Y ascending, written to its
// positions one pixel at a time. Counts reads, writes per cell pixel and writes off the cell.
struct Execucao {
    QImage celula;
    std::vector<int> vezes;
    int lidos = 0;
    int fora = 0;
    int Vezes(int x, int y) const { return vezes[y * celula.width() + x]; }
};

Execucao Referencia(const Grupo &g, const QImage &motivo, int L, int A, QImage celula) {
    Execucao e{std::move(celula), {}, 0, 0};
    e.vezes.assign(static_cast<size_t>(e.celula.width()) * e.celula.height(), 0);
    for (int X = 0; X < L; ++X)
        for (int Y = 0; Y < A; ++Y) {
            if (!Le(g.leitura, X, Y, L, A))
                continue;
            ++e.lidos;
            const QRgb cor =
                motivo.pixel(std::min(X, motivo.width() - 1), std::min(Y, motivo.height() - 1));
            for (QPoint p : g.posicoes(X, Y, L, A)) {
                if (!e.celula.rect().contains(p)) {
                    ++e.fora;
                    continue;
                }
                e.celula.setPixel(p, cor);
                ++e.vezes[p.y() * e.celula.width() + p.x()];
            }
        }
    return e;
}

QImage Preenchida(QSize tamanho, QRgb cor) {
    QImage img(tamanho, QImage::Format_RGB32);
    img.fill(cor);
    return img;
}

int Conta(const QImage &img, QRgb cor) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += Px(img, x, y) == cor;
    return n;
}

class LatticeRectGrupo : public testing::TestWithParam<Grupo> {};

TEST_P(LatticeRectGrupo, CellSizeAndWherePixel10x30Lands) {
    const Grupo &g = GetParam();
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(100, 100)));
    ASSERT_FALSE(m.Clica(g.numero));
    EXPECT_EQ(m.GrupoAtual().numero, g.numero);
    EXPECT_EQ(m.TamanhosDoBotao().Larg, 100);
    EXPECT_EQ(m.TamanhosDoBotao().Alt, 100);
    const QImage celula = CelulaDe(m);
    ASSERT_EQ(celula.size(), g.celula100);

    // The cell pixels holding (10, 30)'s colour are exactly the listed ones.
    const QRgb cor = Px(m.Motivo(), 10, 30);
    Posicoes achadas;
    for (int y = 0; y < celula.height(); ++y)
        for (int x = 0; x < celula.width(); ++x)
            if (Px(celula, x, y) == cor)
                achadas.emplace_back(x, y);
    Posicoes esperadas = g.destinos;
    const auto ordem = [](QPoint a, QPoint b) {
        return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
    };
    std::sort(esperadas.begin(), esperadas.end(), ordem);
    EXPECT_EQ(achadas, esperadas);

    Motor impar;
    ASSERT_FALSE(impar.UsaMotivo(MotivoNumerado(21, 13)));
    ASSERT_FALSE(impar.Clica(g.numero));
    EXPECT_EQ(CelulaDe(impar).size(), g.celula21x13);

    // A motif without pixels gives no cell, and the construction handed no cell writes
    // nothing; an engine never takes such a motif.
    const tessamura::Grupo &grupo = *GrupoDe(g.numero);
    Tamanhos vazio{0, 0, 0};
    EXPECT_TRUE(grupo.Dimensiona(vazio).isEmpty());
    Construcao c;
    grupo.Desenvolve(c);
    const Retrato antes = teste::RetratoDe(impar);
    EXPECT_TRUE(impar.UsaMotivo(QImage()));
    teste::EsperaMesmoEstado(impar, antes);
}

// The cell equals the plain pixel-by-pixel run: after the button (white where nothing is
// written), after a rerun, and after another motif was loaded (the old size still rules; reads
// beyond a smaller motif take its nearest pixel). The pixels that no write reaches keep the
// white of the button's sizing through every rerun.
TEST_P(LatticeRectGrupo, CellEqualsThePlainRunOfTheTable) {
    const Grupo &g = GetParam();
    const QSize tamanhos[] = {{10, 10}, {11, 11}, {13, 7}, {7, 13},   {8, 7},
                              {9, 7},   {1, 1},   {2, 5},  {100, 60}, {60, 100}};
    for (QSize t : tamanhos) {
        const int L = t.width(), A = t.height();
        SCOPED_TRACE(testing::Message() << g.nome << " " << L << " x " << A);
        Motor m;
        ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(L, A)));
        ASSERT_FALSE(m.Clica(g.numero));
        const QImage celula = CelulaDe(m);
        EXPECT_EQ(celula,
                  Referencia(g, m.Motivo(), L, A, Preenchida(celula.size(), Branco)).celula);
        EXPECT_EQ(m.Tela(), [&] {
            QImage tela = Preenchida(TamanhoDaTela, Branco);
            Tessamura(tela, celula);
            return tela;
        }()) << "the button paves the canvas with its cell";

        m.DesenvolveAtual();
        EXPECT_EQ(CelulaDe(m), celula) << "a rerun gives the same cell";

        for (QSize novo : {QSize((L + 1) / 2, (A + 1) / 2), QSize(L + 3, A + 2)}) {
            ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(novo.width(), novo.height(), L * 1000 + A)));
            m.DesenvolveAtual();
            EXPECT_EQ(CelulaDe(m),
                      Referencia(g, m.Motivo(), L, A, Preenchida(celula.size(), Branco)).celula)
                << "new motif " << novo.width() << " x " << novo.height();
        }
    }
}

// The paved canvas of a random motif is unchanged by each mirror, glide and turn of the group.
// Each is moved by a whole number of cells (which the pattern repeats under) to near the
// canvas's middle, so that it maps most of the canvas onto the canvas.
TEST_P(LatticeRectGrupo, PatternKeepsTheGroupsSymmetries) {
    const Grupo &g = GetParam();
    const QSize t = g.quadrado ? QSize(41, 41) : QSize(31, 20);
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(t.width(), t.height(), 77)));
    ASSERT_FALSE(m.Clica(g.numero));
    const QImage &tela = m.Tela();
    const QSize celula = CelulaDe(m).size();
    const Tamanhos tb = m.TamanhosDoBotao();
    const QPoint meio(celula.width() * (tela.width() / 2 / celula.width()),
                      celula.height() * (tela.height() / 2 / celula.height()));
    for (const Simetria &sim : g.simetrias) {
        SCOPED_TRACE(sim.nome);
        int comparados = 0;
        const auto difere = [&] {
            for (int y = 0; y < tela.height(); ++y)
                for (int x = 0; x < tela.width(); ++x) {
                    const QPoint p = sim.imagem(x - meio.x(), y - meio.y(), tb.Larg, tb.Alt) + meio;
                    if (!tela.rect().contains(p))
                        continue;
                    ++comparados;
                    if (Px(tela, x, y) != Px(tela, p.x(), p.y()))
                        return testing::AssertionFailure()
                               << "canvas (" << x << ", " << y << ") differs from (" << p.x()
                               << ", " << p.y() << ")";
                }
            return testing::AssertionSuccess();
        };
        EXPECT_TRUE(difere());
        EXPECT_GT(comparados, 400000);
    }
}

// Grey exactly on the thumbnail pixels of the motif that the group does not read and, for a
// motif wider than high, on those below it with Alt <= Y < X <= Larg - 1; a group that reads the
// whole motif leaves no grey from an earlier group.
TEST_P(LatticeRectGrupo, ThumbnailShading) {
    const Grupo &g = GetParam();
    const bool sombreia = g.leitura != Leitura::Tudo;
    for (QSize t : {QSize(100, 100), QSize(100, 60)}) {
        const int L = t.width(), A = t.height();
        SCOPED_TRACE(testing::Message() << g.nome << " " << L << " x " << A);
        Motor m;
        ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(L, A, 5)));
        if (L == A) {
            ASSERT_FALSE(m.Clica(12)); // grey everywhere that any group greys
        }
        ASSERT_FALSE(m.Clica(g.numero));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                QRgb esperada;
                if (x < L && y < A)
                    esperada =
                        sombreia && !Le(g.leitura, x, y, L, A) ? Cinza : Px(m.Motivo(), x, y);
                else
                    esperada = sombreia && A <= y && y < x && x <= L - 1 ? Cinza : Branco;
                if (Px(m.Miniatura(), x, y) != esperada) {
                    ADD_FAILURE() << "thumbnail pixel (" << x << ", " << y << ")";
                    return;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(LatticeRect, LatticeRectGrupo, testing::ValuesIn(Grupos11()),
                         [](const testing::TestParamInfo<Grupo> &i) { return i.param.nome; });

// Which pixels several writes reach, and which write stays, turns on the sizes (parities,
// which side is longer and by how much). Every group against the plain run over every size up
// to 13 x 13 and some large ones: after the button, after a rerun, and after a smaller and a
// larger motif were loaded without pressing again. One state goes through all of it, so the
// map must follow every change of group and size.
TEST(LatticeRectCoverage, CellEqualsThePlainRunForEverySize) {
    std::vector<QSize> tamanhos;
    for (int L = 1; L <= 13; ++L)
        for (int A = 1; A <= 13; ++A)
            tamanhos.emplace_back(L, A);
    for (QSize t :
         {QSize(257, 257), QSize(300, 299), QSize(301, 120), QSize(120, 301), QSize(40, 530)})
        tamanhos.push_back(t);
    Motor m(QSize(16, 16)); // the paving is tested elsewhere; keep it cheap here
    for (QSize t : tamanhos) {
        const int L = t.width(), A = t.height();
        for (const Grupo &g : Grupos11()) {
            SCOPED_TRACE(testing::Message() << g.nome << " " << L << " x " << A);
            ASSERT_FALSE(m.UsaMotivo(MotivoNumerado(L, A)));
            ASSERT_FALSE(m.Clica(g.numero));
            const QSize celula = CelulaDe(m).size();
            const Execucao r = Referencia(g, m.Motivo(), L, A, Preenchida(celula, Branco));
            ASSERT_EQ(CelulaDe(m), r.celula);

            const QImage novos[] = {m.Motivo(), MotivoAleatorio((L + 1) / 2, (A + 2) / 3, L + A),
                                    MotivoAleatorio(L + 2, A + 1, L * A)};
            for (const QImage &novo : novos) {
                SCOPED_TRACE(testing::Message()
                             << "motif " << novo.width() << " x " << novo.height());
                ASSERT_FALSE(m.UsaMotivo(novo));
                m.DesenvolveAtual();
                ASSERT_EQ(CelulaDe(m),
                          Referencia(g, m.Motivo(), L, A, Preenchida(celula, Branco)).celula);
            }
        }
    }
}

// Cell after a rerun, with the reference's bookkeeping. The numbered motifs hold no white, so
// the white pixels are those that no write reaches.
struct Corrida {
    QImage celula;
    Execucao referencia;
};

Corrida Corre(const Grupo &g, int L, int A) {
    Motor m;
    EXPECT_FALSE(m.UsaMotivo(MotivoNumerado(L, A)));
    EXPECT_FALSE(m.Clica(g.numero));
    m.DesenvolveAtual();
    const QImage celula = CelulaDe(m);
    return {celula, Referencia(g, m.Motivo(), L, A, Preenchida(celula.size(), Branco))};
}

TEST(LatticeRectCoverage, EveryCellPixelWrittenOnceWhereNoTwoWritesMeet) {
    struct Caso {
        int grupo;
        QSize motivo;
    };
    std::vector<Caso> casos;
    for (int n : {2, 3, 4, 5, 6, 7, 8, 18})
        for (QSize t : {QSize(12, 12), QSize(13, 7), QSize(7, 13)})
            casos.push_back({n, t});
    casos.push_back({9, {8, 7}}); // D2(22) one pixel wider than high
    casos.push_back({9, {101, 100}});
    for (const Caso &c : casos) {
        const Grupo &g = GrupoNumero(c.grupo);
        SCOPED_TRACE(testing::Message()
                     << g.nome << " " << c.motivo.width() << " x " << c.motivo.height());
        const Corrida r = Corre(g, c.motivo.width(), c.motivo.height());
        EXPECT_EQ(Conta(r.celula, Branco), 0);
        EXPECT_EQ(r.referencia.fora, 0);
        const auto &v = r.referencia.vezes;
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int n) { return n == 1; }));
    }
}

// On a square motif of side n, D2(22) and S442 write each quadrant's diagonal twice: pixel (k, k)
// of the top-left quadrant keeps motif pixel (k, k) when 2k >= n - 1, else (n-1-k, n-1-k), and
// the other quadrants show its images. In D4(2) the pixel in column k on either diagonal keeps
// motif pixel (j, n - 1 - j), j = min(k, n - 1 - k).
TEST(LatticeRectCoverage, WhichMotifPixelWinsOnTheDiagonals) {
    for (int n : {100, 11}) {
        for (int grupo : {9, 10}) {
            const Grupo &g = GrupoNumero(grupo);
            SCOPED_TRACE(testing::Message() << g.nome << " " << n);
            const Corrida r = Corre(g, n, n);
            const QImage motivo = MotivoNumerado(n, n);
            for (int k = 0; k < n; ++k) {
                const int m = 2 * k >= n - 1 ? k : n - 1 - k;
                const QRgb cor = Px(motivo, m, m);
                EXPECT_EQ(Px(r.celula, k, k), cor) << k;
                EXPECT_EQ(Px(r.celula, 2 * n - 1 - k, k), cor) << k;
                EXPECT_EQ(Px(r.celula, k, 2 * n - 1 - k), cor) << k;
                EXPECT_EQ(Px(r.celula, 2 * n - 1 - k, 2 * n - 1 - k), cor) << k;
                EXPECT_EQ(r.referencia.Vezes(k, k), 2) << k;
            }
            if (n == 100) {
                EXPECT_EQ(Px(r.celula, 0, 0), Px(motivo, 99, 99));
            }
            EXPECT_EQ(Conta(r.celula, Branco), 0);
        }
        SCOPED_TRACE(testing::Message() << "D42 " << n);
        const Corrida r = Corre(GrupoNumero(12), n, n);
        const QImage motivo = MotivoNumerado(n, n);
        for (int k = 0; k < n; ++k) {
            const int j = std::min(k, n - 1 - k);
            const QRgb cor = Px(motivo, j, n - 1 - j);
            for (int y : {k, n - 1 - k}) {
                EXPECT_EQ(Px(r.celula, k, y), cor) << k;
                EXPECT_EQ(Px(r.celula, 2 * n - 1 - k, 2 * n - 1 - y), cor) << k;
            }
        }
        EXPECT_EQ(Conta(r.celula, Branco), 0);
    }
}

// Pixels read, cell pixels written and writes that fall off the cell, for square motifs and
// for motifs that are not square.
TEST(LatticeRectCoverage, CountsForMotifsThatAreNotSquare) {
    struct Caso {
        int grupo;
        QSize motivo;
        int lidos, escritos, fora; // -1: not checked
    };
    const Caso casos[] = {
        {10, {100, 100}, 5050, 40000, 0},   {11, {100, 100}, 2550, 40000, 0},
        {12, {100, 100}, 2550, 40000, 0},   {11, {101, 101}, 2601, 40804, 0},
        {12, {101, 101}, 2601, 40804, 0},   {10, {100, 60}, 1830, 13000, -1},
        {11, {100, 60}, 930, 14640, -1},    {12, {100, 60}, 930, 14640, -1},
        {10, {60, 100}, 4230, 19320, 4800}, {11, {60, 100}, 2170, 24000, 3100},
        {12, {60, 100}, 2170, 24000, 3100},
    };
    for (const Caso &c : casos) {
        const Grupo &g = GrupoNumero(c.grupo);
        SCOPED_TRACE(testing::Message()
                     << g.nome << " " << c.motivo.width() << " x " << c.motivo.height());
        const Corrida r = Corre(g, c.motivo.width(), c.motivo.height());
        EXPECT_EQ(r.referencia.lidos, c.lidos);
        EXPECT_EQ(r.celula.width() * r.celula.height() - Conta(r.celula, Branco), c.escritos);
        if (c.fora >= 0) {
            EXPECT_EQ(r.referencia.fora, c.fora);
        }
    }
}

} // namespace
} // namespace tessamura
