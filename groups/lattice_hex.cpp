#include "lattice_hex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessamura {

namespace {

// √3 with the full 64-bit mantissa: the cell's points must round the same way on every run.
long double Raiz3() {
    return sqrtl(3.0L);
}

// The cell routines copy through these, so that the destination of every copy can be noted
// when a record is asked for.
void Registra(Estado &s, const Triangulo &destino) {
    if (s.RegistroDestinos)
        s.RegistroDestinos->push_back(destino);
}

void Registra(Estado &s, const std::array<Triangulo, 2> &destinos) {
    Registra(s, destinos[0]);
    Registra(s, destinos[1]);
}

void CopiaTriangulo(Estado &s, Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3) {
    tessamura::CopiaTriangulo(s.Bitmap, P1, P2, P3, Q1, Q2, Q3, s.AvaliacaoDasCopias);
    Registra(s, Triangulo{Q1, Q2, Q3});
}

void TransladaTriangulo(Estado &s, Point P1, Point P2, Point P3, Point V) {
    Registra(s, tessamura::TransladaTriangulo(s.Bitmap, P1, P2, P3, V, s.AvaliacaoDasCopias));
}

void TransladaQuadrilatero(Estado &s, Point P1, Point P2, Point P3, Point P4, Point V) {
    Registra(s,
             tessamura::TransladaQuadrilatero(s.Bitmap, P1, P2, P3, P4, V, s.AvaliacaoDasCopias));
}

void RodaTriangulo(Estado &s, Point P1, Point P2, Point P3, Point C, double Angulo) {
    Registra(s, tessamura::RodaTriangulo(s.Bitmap, P1, P2, P3, C, Angulo, s.AvaliacaoDasCopias));
}

void RodaQuadrilatero(Estado &s, Point P1, Point P2, Point P3, Point P4, Point C, double Angulo) {
    Registra(
        s, tessamura::RodaQuadrilatero(s.Bitmap, P1, P2, P3, P4, C, Angulo, s.AvaliacaoDasCopias));
}

// Direct access to a picture's pixels for the copy loops; writes outside it are dropped.
class Pixels {
  public:
    explicit Pixels(QImage &imagem)
        : base_(reinterpret_cast<QRgb *>(imagem.bits())),
          passo_(imagem.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb))),
          largura_(imagem.width()), altura_(imagem.height()) {}

    void Escreve(int32_t X, int32_t Y, QRgb cor) {
        if (X >= 0 && Y >= 0 && X < largura_ && Y < altura_)
            base_[Y * passo_ + X] = cor;
    }

  private:
    QRgb *base_;
    qsizetype passo_;
    int32_t largura_, altura_;
};

// Motif row Y, the nearest row for a Y outside the motif (which must have pixels).
const QRgb *LinhaDoMotivo(const Estado &s, int32_t Y) {
    return reinterpret_cast<const QRgb *>(
        s.Image3.constScanLine(std::clamp(Y, 0, s.Image3.height() - 1)));
}

// Cell row Y, or null for a row outside the cell, whose writes are dropped.
QRgb *LinhaDaCelula(Estado &s, int32_t Y) {
    return Y >= 0 && Y < s.Bitmap.height() ? reinterpret_cast<QRgb *>(s.Bitmap.scanLine(Y))
                                           : nullptr;
}

// Nothing can be built from a motif without pixels, nor into a cell without pixels.
bool HaCelula(const Estado &s) {
    return !s.Bitmap.isNull() && s.Image3.width() > 0 && s.Image3.height() > 0;
}

// The cell is W x 2L for every hexagonal group.
QSize TamanhoDaCelula(int32_t L) {
    return QSize(Round(2.0L * L / Raiz3()), 2 * L);
}

// Side of the cell built on the largest equilateral triangle, one side on the motif's left
// edge, that fits the motif: one and a half times that triangle's side.
int32_t LadoDoTriangulo(int32_t Larg, int32_t Alt) {
    const long double r3 = Raiz3();
    if (Alt < 2.0L * Larg / r3)
        return Round(3.0L * Alt / 2);
    return Round((2.0L * Larg / r3) * 3 / 2);
}

// Side of the cell built on the largest right triangle with angles of 30 and 60 degrees, its
// short leg on the motif's left edge, that fits the motif: three times that leg.
int32_t LadoDoMeioTriangulo(int32_t Larg, int32_t Alt) {
    const long double r3 = Raiz3();
    if (Alt < Larg / r3)
        return 3 * Alt;
    return Round((Larg / r3) * 3);
}

QSize DimensionaPeloMenorLado(Estado &s) {
    s.Lado = s.Alt < s.Larg ? s.Alt : s.Larg;
    return TamanhoDaCelula(s.Lado);
}

QSize DimensionaPeloTriangulo(Estado &s) {
    s.Lado = LadoDoTriangulo(s.Larg, s.Alt);
    return TamanhoDaCelula(s.Lado);
}

QSize DimensionaPeloMeioTriangulo(Estado &s) {
    s.Lado = LadoDoMeioTriangulo(s.Larg, s.Alt);
    return TamanhoDaCelula(s.Lado);
}

// The white cell with the motif's square of side L + 1 in its top-left corner; `desce` moves
// the motif down by a third of L. Rows and columns past the motif repeat its edge.
void ComecaCelula333(Estado &s, bool desce) {
    s.Bitmap.fill(Branco);
    const int32_t L = s.Lado;
    const int32_t colunas = std::min(L + 1, s.Bitmap.width());
    const int32_t linhas = std::min(L + 1, s.Bitmap.height());
    const int32_t largMotivo = s.Image3.width();
    const int32_t lidas = std::min(colunas, largMotivo);
    for (int32_t Y = 0; Y < linhas; ++Y) {
        const int32_t linha = desce ? Round(Y - L / 3.0L) : Y;
        const QRgb *origem = LinhaDoMotivo(s, linha);
        auto *destino = reinterpret_cast<QRgb *>(s.Bitmap.scanLine(Y));
        std::memcpy(destino, origem, sizeof(QRgb) * lidas);
        std::fill(destino + lidas, destino + colunas, origem[largMotivo - 1]);
    }
}

// The 120-degree and 60-degree corners of the rhombus that the three-fold cells grow from.
void PontosPadrao333(const Medidas333 &m, int32_t L, Point &P1, Point &P2, Point &P3, Point &P4) {
    P1 = {0, m.t};
    P2 = {0, L - 1};
    P3 = {m.s, m.m};
    P4 = {m.s, 0};
}

// From the rhombus P1 P2 P3 P4 to the whole cell by turns of a third of a turn about its
// corners and shifts along the lattice; S333 and D(333) differ only in what the rhombus holds.
void CompletaCelula333(Estado &s, const Medidas333 &m, Point &P1, Point &P2, Point &P3, Point &P4,
                       Point &V) {
    const int32_t L = s.Lado;
    // Three rhombi round P3 make a hexagon; one more below it, turned about P2.
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, 120);
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, 240);
    RodaQuadrilatero(s, P1, P2, P3, P4, P2, 240);
    // The top corners, from triangles turned about P1 and P4.
    RodaTriangulo(s, P1, P2, P3, P1, 120);
    RodaTriangulo(s, P1, P3, P4, P4, 120);
    // One lattice step down and right, then the lower rhombus of the hexagon to the bottom
    // corners.
    V = {m.s, m.v};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    P1 = {m.s, m.d};
    P4 = {m.W, L - 1};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    V = {-m.s, m.v};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
}

// Paints thumbnail column X grey from row Y0 to row Y1, both inclusive; whatever lies outside
// the thumbnail is left alone.
void SombreiaColuna(Estado &s, int32_t X, int32_t Y0, int32_t Y1) {
    QImage &miniatura = s.Image1;
    if (X < 0 || X >= miniatura.width())
        return;
    Y0 = std::max(Y0, 0);
    Y1 = std::min(Y1, miniatura.height() - 1);
    if (Y0 > Y1)
        return;
    Pixels pixels(miniatura);
    for (int32_t Y = Y0; Y <= Y1; ++Y)
        pixels.Escreve(X, Y, Cinza);
}

// Greys the columns from s to the motif's right edge: no hexagonal group reads them.
void SombreiaDireita(Estado &s, int32_t de) {
    for (int32_t X = de; X <= s.Larg - 1; ++X)
        SombreiaColuna(s, X, 0, s.Alt - 1);
}

void SombreiaS333(Estado &s) {
    const int32_t L = s.Lado;
    const long double r3 = Raiz3();
    const int32_t ms = MedidasDe333(L).s;
    for (int32_t X = 0; X <= ms; ++X)
        SombreiaColuna(s, X, 0, Round(L / 3.0L - X / r3));
    for (int32_t X = 0; X <= ms; ++X)
        SombreiaColuna(s, X, Round(L - 1 - X / r3), s.Alt - 1);
    SombreiaDireita(s, ms);
}

void SombreiaD333(Estado &s) {
    const int32_t L = s.Lado;
    const long double r3 = Raiz3();
    const int32_t ms = MedidasDe333(L).s;
    for (int32_t X = 0; X <= ms; ++X)
        SombreiaColuna(s, X, 0, Round(X / r3));
    for (int32_t X = 0; X <= ms; ++X)
        SombreiaColuna(s, X, Round(2.0L * L / 3 - 1 - X / r3), s.Alt - 1);
    SombreiaDireita(s, ms);
}

void SombreiaD33(Estado &s) {
    const int32_t L = s.Lado;
    const long double r3 = Raiz3();
    const int32_t ms = MedidasDe333(L).s;
    for (int32_t X = 0; X <= ms; ++X)
        SombreiaColuna(s, X, 0, Round(L / 3.0L - X / r3));
    // The lower side of the triangle is three times as steep as the upper.
    for (int32_t X = 0; X <= ms; ++X)
        SombreiaColuna(s, X, Round(L - 1 - X * r3), s.Alt - 1);
    SombreiaDireita(s, ms);
}

// S632 reads the same equilateral triangle of the motif as D(333), with the same s.
void SombreiaS632(Estado &s) {
    SombreiaD333(s);
}

void SombreiaD632(Estado &s) {
    const int32_t L = s.Lado;
    const long double r3 = Raiz3();
    const int32_t ms = MedidasDe632(L).s;
    for (int32_t X = 0; X <= ms; ++X)
        SombreiaColuna(s, X, Round(L / 3.0L - X / r3), s.Alt - 1);
    SombreiaDireita(s, ms);
}

// The start of the S632 cell: the motif's triangle goes down by a third of L onto P1 P2 P4, and
// its half-turn about the middle of P2 P4 onto P2 P3 P4: together the rhombus. Column by
// column, pixel by pixel: the plain form, which the faster one below is tested against.
void ComecaCelulaS632PorColunas(Estado &s, const Medidas632 &m) {
    const long double L = s.Lado;
    const long double r3 = Raiz3();
    Pixels celula(s.Bitmap);
    // The quotients do not depend on the pixel: worked out once, they give the same values.
    const long double terco = L / 3, cincoTercos = 5 * L / 3;
    for (int32_t X = 0; X <= m.s; ++X) {
        const long double recuo = (L / r3 - X) / r3;
        const int32_t fim = Round(2 * L / 3 + recuo);
        const int32_t girado = Round(L / r3 - X);
        for (int32_t Y = Round(2 * L / 3 - recuo) - 1; Y <= fim; ++Y) {
            s.Cor = LeMotivo(s, X, Round(Y - terco));
            celula.Escreve(X, Y, s.Cor);
            celula.Escreve(girado, Round(cincoTercos - Y), s.Cor);
        }
    }
}

// The same cell along scan lines. Step (X, Y) of the plain form reads the motif and writes the
// cell twice: at (X, Y), and turned, at (G - X, C - Y), where G and C are the rounded L/sqrt(3)
// and 5L/3 (checked below for every X and Y used). The cell is only written, so the steps may
// run in any order as long as each pixel ends with its last write in the plain order. A pixel
// has at most two writers: the step at its own place, and the step at its turned place; both
// involve the same two steps, (X, Y) and (G - X, C - Y), and the earlier write of the two, in
// the plain order, is left out. Then the rows go one by one, each row's steps writing one row
// left to right and one right to left.
void ComecaCelulaS632(Estado &s, const Medidas632 &m) {
    if (s.AvaliacaoDasCopias == Avaliacao::Referencia)
        return ComecaCelulaS632PorColunas(s, m);
    const long double L = s.Lado;
    const long double r3 = Raiz3();
    const long double terco = L / 3, cincoTercos = 5 * L / 3;
    // Each column's rows, as the plain form works them out; kept in the state so that a rerun
    // allocates nothing.
    const int32_t colunas = m.s + 1;
    if (colunas <= 0)
        return;
    s.Rascunho.resize(2 * static_cast<size_t>(colunas));
    int32_t *const inicio = s.Rascunho.data(), *const fim = inicio + colunas;
    const int32_t G = Round(L / r3), C = Round(cincoTercos);
    for (int32_t X = 0; X < colunas; ++X) {
        const long double recuo = (L / r3 - X) / r3;
        fim[X] = Round(2 * L / 3 + recuo);
        inicio[X] = Round(2 * L / 3 - recuo) - 1;
        // The turned column must be G - X, and the first row must rise and the last fall as
        // X grows (they do: the quotients are monotonic).
        if (Round(L / r3 - X) != G - X ||
            (X > 0 && (inicio[X] < inicio[X - 1] || fim[X] > fim[X - 1])))
            return ComecaCelulaS632PorColunas(s, m);
    }
    const int32_t primeira = inicio[0], ultima = fim[0];
    for (int32_t Y = primeira; Y <= ultima; ++Y)
        if (Round(cincoTercos - Y) != C - Y)
            return ComecaCelulaS632PorColunas(s, m);

    auto existe = [&](int32_t X, int32_t Y) {
        return X >= 0 && X < colunas && inicio[X] <= Y && Y <= fim[X];
    };
    const int32_t largura = s.Bitmap.width(), largMotivo = s.Image3.width();
    // Row Y is worked by the columns 0 .. min(a, b): a is the last whose first row is at or
    // above Y (it rises with Y), b the last whose last row is at or below Y (it falls).
    int32_t a = -1, b = colunas - 1;
    for (int32_t Y = primeira; Y <= ultima; ++Y) {
        while (a + 1 < colunas && inicio[a + 1] <= Y)
            ++a;
        while (b >= 0 && fim[b] < Y)
            --b;
        const QRgb *motivo = LinhaDoMotivo(s, Round(Y - terco));
        const int32_t Y2 = C - Y;
        QRgb *direta = LinhaDaCelula(s, Y), *girada = LinhaDaCelula(s, Y2);
        for (int32_t X = 0, fimX = std::min(a, b); X <= fimX; ++X) {
            const QRgb cor = motivo[std::min(X, largMotivo - 1)];
            const int32_t X2 = G - X;
            // Whether the other step that writes these two pixels comes after this one in the
            // plain order (X first, then Y): its writes are then the last. When the other step
            // is this one, both writes put the same colour on the same pixel.
            const bool cede = existe(X2, Y2) && (X2 > X || (X2 == X && Y2 > Y));
            if (cede)
                continue;
            if (direta && X < largura)
                direta[X] = cor;
            if (girada && X2 >= 0 && X2 < largura)
                girada[X2] = cor;
        }
    }
    // The colour read last in the plain order.
    for (int32_t X = colunas - 1; X >= 0; --X)
        if (inicio[X] <= fim[X]) {
            s.Cor = LeMotivo(s, X, Round(fim[X] - terco));
            break;
        }
}

// The start of the D(632) cell: the motif's right triangle goes down by two thirds of L, and
// its mirror image across the row 2L/3 above it: together the triangle P1 P2 P3. Column by
// column, pixel by pixel: the plain form, which the faster one below is tested against.
void ComecaCelula632PorColunas(Estado &s, const Medidas632 &m) {
    const long double L = s.Lado;
    const long double r3 = Raiz3();
    Pixels celula(s.Bitmap);
    // The quotients do not depend on the pixel: worked out once, they give the same values.
    const long double doisTercos = 2 * L / 3, quatroTercos = 4 * L / 3;
    for (int32_t X = 0; X <= m.s; ++X) {
        const int32_t fim = Round(2 * L / 3 + (L / r3 - X) / r3);
        for (int32_t Y = m.u - 1; Y <= fim; ++Y) {
            s.Cor = LeMotivo(s, X, Round(Y - doisTercos));
            celula.Escreve(X, Y, s.Cor);
            celula.Escreve(X, Round(quatroTercos - Y), s.Cor);
        }
    }
}

// The same cell along scan lines. Column X takes rows m.u - 1 to its end, each read once and
// written twice, and writes nothing outside its own column; so the columns may be interleaved,
// and walking the rows (each column's rows still in increasing order) gives the same pixels.
void ComecaCelula632(Estado &s, const Medidas632 &m) {
    if (s.AvaliacaoDasCopias == Avaliacao::Referencia)
        return ComecaCelula632PorColunas(s, m);
    const long double L = s.Lado;
    const long double r3 = Raiz3();
    const long double doisTercos = 2 * L / 3, quatroTercos = 4 * L / 3;
    // The column's last row; it falls as X grows, so the columns that reach row Y are 0 to
    // some `ultima` that only falls as Y grows.
    auto fim = [&](int32_t X) { return Round(2 * L / 3 + (L / r3 - X) / r3); };
    const int32_t primeira = m.u - 1;
    const int32_t largura = s.Bitmap.width(), largMotivo = s.Image3.width();
    int32_t ultima = m.s;
    for (int32_t Y = primeira; ultima >= 0; ++Y) {
        while (ultima >= 0 && fim(ultima) < Y)
            --ultima;
        if (ultima < 0)
            break;
        const QRgb *motivo = LinhaDoMotivo(s, Round(Y - doisTercos));
        QRgb *direta = LinhaDaCelula(s, Y), *espelhada = LinhaDaCelula(s, Round(quatroTercos - Y));
        const int32_t colunas = std::min(ultima, largura - 1);
        for (int32_t X = 0; X <= colunas; ++X) {
            const QRgb cor = motivo[std::min(X, largMotivo - 1)];
            if (direta)
                direta[X] = cor;
            if (espelhada)
                espelhada[X] = cor;
        }
    }
    // The colour read last, in the order of columns.
    for (int32_t X = m.s; X >= 0; --X)
        if (fim(X) >= primeira) {
            s.Cor = LeMotivo(s, X, Round(fim(X) - doisTercos));
            break;
        }
}

} // namespace

Medidas333 MedidasDe333(int32_t Lado) {
    const long double L = Lado;
    const long double r3 = Raiz3();
    Medidas333 m{};
    m.s = Round(L / r3);
    m.W = Round(2 * L / r3);
    m.H = 2 * Lado;
    m.t = Round(L / 3);
    m.m = Round(L - 1 - L / 3);
    m.d = Round(2 * (L - 1 - L / 3));
    m.v = Round(2 * (L - 1 - L / 3) - L / 3);
    return m;
}

Medidas632 MedidasDe632(int32_t Lado) {
    const long double L = Lado;
    const long double r3 = Raiz3();
    Medidas632 m{};
    m.s = Round(L / r3);
    m.W = Round(2 * L / r3);
    m.H = 2 * Lado;
    m.t = Round(L / 3);
    m.u = Round(2 * L / 3);
    m.d = Round(4 * L / 3);
    return m;
}

void DesenvolveS333(Estado &s) {
    if (!HaCelula(s))
        return;
    const Medidas333 m = MedidasDe333(s.Lado);
    ComecaCelula333(s, false);
    // This group keeps its points to itself.
    Point P1, P2, P3, P4, V;
    PontosPadrao333(m, s.Lado, P1, P2, P3, P4);
    CompletaCelula333(s, m, P1, P2, P3, P4, V);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD333(Estado &s) {
    if (!HaCelula(s))
        return;
    const Medidas333 m = MedidasDe333(s.Lado);
    // The motif's triangle lands on P1 P2 P3; its mirror image across P1 P3 completes the
    // rhombus.
    ComecaCelula333(s, true);
    PontosPadrao333(m, s.Lado, s.P1, s.P2, s.P3, s.P4);
    CopiaTriangulo(s, s.P1, s.P2, s.P3, s.P1, s.P4, s.P3);
    CompletaCelula333(s, m, s.P1, s.P2, s.P3, s.P4, s.V);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD33(Estado &s) {
    if (!HaCelula(s))
        return;
    const int32_t L = s.Lado;
    const Medidas333 m = MedidasDe333(L);
    Point &P1 = s.P1, &P2 = s.P2, &P3 = s.P3, &P4 = s.P4, &V = s.V;
    ComecaCelula333(s, false);
    PontosPadrao333(m, L, P1, P2, P3, P4);
    // The triangle P1 P2 P4 mirrored across its long side completes the rhombus.
    CopiaTriangulo(s, P1, P2, P4, P3, P2, P4);
    RodaTriangulo(s, P1, P2, P3, P1, 120);
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, 120);
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, 240);
    V = {m.s, m.v};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    // The left half of the hexagon's lower rhombus to the right-hand corners.
    P1 = {m.s, m.m};
    P3 = {m.s, m.d};
    V = {m.s, L};
    TransladaTriangulo(s, P1, P2, P3, V);
    V = {m.s, -L};
    TransladaTriangulo(s, P1, P2, P3, V);
    // The right half of the hexagon to the lower left, below P2.
    P1 = {m.s, 0};
    P2 = {m.s, m.d};
    P3 = {m.W, L - 1};
    P4 = {m.W, m.t};
    V = {-m.s, L - 1};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    Tessamura(s, s.Bitmap);
}

void DesenvolveS632(Estado &s) {
    if (!HaCelula(s))
        return;
    const int32_t Lado = s.Lado;
    const Medidas632 m = MedidasDe632(Lado);
    Point &P1 = s.P1, &P2 = s.P2, &P3 = s.P3, &P4 = s.P4, &V = s.V;

    s.Bitmap.fill(Branco);
    ComecaCelulaS632(s, m);
    P1 = {0, m.t};
    P2 = {0, Lado - 1};
    P3 = {m.s, m.d};
    P4 = {m.s, m.u};

    RodaQuadrilatero(s, P1, P2, P3, P4, P1, 60);
    RodaTriangulo(s, P1, P2, P4, P1, 120);
    RodaTriangulo(s, P1, P2, P4, P2, 240);
    RodaQuadrilatero(s, P1, P2, P3, P4, P4, 120);
    V = {m.s, 1 - Lado};
    TransladaTriangulo(s, P2, P3, P4, V);
    V = {m.s, Lado - 1};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    P2 = {m.s, 0};
    TransladaTriangulo(s, P1, P2, P4, V);
    P1 = {m.W, m.t};
    P2 = {m.W, Lado - 1};
    V = {-m.s, Lado - 2};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD632(Estado &s) {
    if (!HaCelula(s))
        return;
    const int32_t Lado = s.Lado;
    const long double L = Lado;
    const long double r3 = Raiz3();
    const Medidas632 m = MedidasDe632(Lado);
    Point &P1 = s.P1, &P2 = s.P2, &P3 = s.P3, &P4 = s.P4, &V = s.V;

    s.Bitmap.fill(Branco);
    ComecaCelula632(s, m);
    P1 = {0, m.t};
    P2 = {0, Lado - 1};
    P3 = {m.s, m.u};
    P4 = {m.s, 0};

    // Six turns about P3 fill the hexagon round it.
    RodaTriangulo(s, P1, P2, P3, P3, -60);
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, -60);
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, 180);
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, 240);
    RodaQuadrilatero(s, P1, P2, P3, P4, P3, 120);
    // Its right half to the left-hand corners, its left half to the right-hand ones.
    P1 = {m.W, m.t};
    P2 = {m.W, Lado - 1};
    P3 = {m.s, m.d};
    V = {Round(-L / r3), Lado};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    V = {-m.s, -Lado};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    P1 = {0, m.t};
    P2 = {0, Lado - 1};
    V = {m.s, Lado};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    V = {m.s, -Lado};
    TransladaQuadrilatero(s, P1, P2, P3, P4, V);
    Tessamura(s, s.Bitmap);
}

bool S333Click(Estado &s) {
    return CliqueDeGrupo(s, 13, DimensionaPeloMenorLado, DesenvolveS333, SombreiaS333);
}

bool D333Click(Estado &s) {
    return CliqueDeGrupo(s, 14, DimensionaPeloTriangulo, DesenvolveD333, SombreiaD333);
}

bool D33Click(Estado &s) {
    return CliqueDeGrupo(s, 15, DimensionaPeloMenorLado, DesenvolveD33, SombreiaD33);
}

bool S632Click(Estado &s) {
    return CliqueDeGrupo(s, 16, DimensionaPeloTriangulo, DesenvolveS632, SombreiaS632);
}

bool D632Click(Estado &s) {
    return CliqueDeGrupo(s, 17, DimensionaPeloMeioTriangulo, DesenvolveD632, SombreiaD632);
}

} // namespace tessamura
