// The raster engine: points, rounding, clamped reads, planes of 32-bit values, paving, the
// gather through a map, and the triangle copies. Nothing here knows of widgets.
#pragma once

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessamura {

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(Point, Point) = default;
};

// Nearest integer, an exact half going to the even neighbour (the default rounding mode).
inline int32_t Round(long double v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // fistp converts in the current rounding mode, which is the default (to nearest, halves to
    // even) throughout the program: the same integer as nearbyintl, without the library call
    // that saves and restores the floating-point environment on every pixel.
    long long r;
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
    return static_cast<int32_t>(r);
#else
    return static_cast<int32_t>(std::nearbyintl(v));
#endif
}

// A rectangle of 32-bit values, row by row, that someone else owns: a picture's pixels, or the
// motif indices of a map while it is built. The cell constructions work on it without caring
// which of the two it holds.
struct Plano {
    uint32_t *base = nullptr;
    int32_t largura = 0, altura = 0;
    qsizetype passo = 0; // values per row

    Plano() = default;
    Plano(uint32_t *b, int32_t w, int32_t h, qsizetype p)
        : base(b), largura(w), altura(h), passo(p) {}
    // A picture's pixels; the picture must be Format_RGB32 (a null picture gives an empty plane).
    Plano(QImage &imagem); // NOLINT: implicit, so pictures pass where planes are asked for

    bool Vazio() const { return base == nullptr || largura <= 0 || altura <= 0; }
    uint32_t *Linha(int32_t y) const { return base + y * passo; }
    // Writes value v at (x, y); a write outside the plane is dropped.
    void Escreve(int32_t x, int32_t y, uint32_t v) const {
        if (x >= 0 && y >= 0 && x < largura && y < altura)
            Linha(y)[x] = v;
    }
    void Preenche(uint32_t v) const;
};

// Gives a Matriz's values back to where they came from.
struct LiberaMatriz {
    size_t mapeados = 0; // bytes mapped from the system, or 0 for the heap
    void operator()(uint32_t *p) const;
};

// A plane that owns its values. A large one is placed on huge pages where the system offers
// them: the triangle copies walk it column by column, one page per row, and with small pages
// nearly every value would cost a TLB miss.
class Matriz {
  public:
    Matriz() = default;
    Matriz(Matriz &&outra) noexcept { *this = std::move(outra); }
    Matriz &operator=(Matriz &&outra) noexcept {
        valores_ = std::move(outra.valores_);
        largura_ = std::exchange(outra.largura_, 0);
        altura_ = std::exchange(outra.altura_, 0);
        capacidade_ = std::exchange(outra.capacidade_, 0);
        return *this;
    }
    // A plane of zeros; empty when the memory cannot be had (or the size is not positive).
    static Matriz Nova(int32_t largura, int32_t altura);
    // The same on `velha`'s memory when that holds it, cleared unless `limpa` is false (then
    // its values are whatever was there); else on new memory, and `velha`'s given back. Memory
    // fresh from the system comes a page fault at a time, which costs more than clearing memory
    // that the process already has.
    static Matriz Reaproveita(Matriz velha, int32_t largura, int32_t altura, bool limpa = true);

    bool Vazia() const { return !valores_; }
    int32_t largura() const { return largura_; }
    int32_t altura() const { return altura_; }
    Plano plano() { return Plano(valores_.get(), largura_, altura_, largura_); }
    const uint32_t *Linha(int32_t y) const { return valores_.get() + qsizetype(y) * largura_; }

    // Bytes of memory it holds, which its plane may not fill.
    size_t Capacidade() const { return capacidade_; }

  private:
    std::unique_ptr<uint32_t[], LiberaMatriz> valores_;
    int32_t largura_ = 0, altura_ = 0;
    size_t capacidade_ = 0;
};

// A new RGB32 picture for a cell, on huge pages when large (as Matriz). Null when the memory
// cannot be had.
QImage NovaCelula(QSize tamanho);

// Paves the w x h rectangle `tela` (passo values per row) with copies of the fw x fh picture
// `fonte` at (i*fw, j*fh), row by row from the top-left corner, cut at the edges. `fonte` may
// be the top-left corner of `tela` itself, which then repeats across the rest.
void Pavimenta(QRgb *tela, int32_t w, int32_t h, qsizetype passo, const QRgb *fonte, int32_t fw,
               int32_t fh, qsizetype passoFonte);

// Paves `tela` with copies of `Graphic`. A picture of zero width or height draws nothing.
void Tessamura(QImage &tela, const QImage &Graphic);

// Calls porLinhas(de, ate) for rows de to ate - 1, rows 0 to n - 1 in all, in bands worked on
// at once by as many threads as the processor runs (up to 8), this one among them: for work on
// rows that do not depend on each other. An exception in any band comes out here, once all have
// finished. It starts threads, and so allocates memory: not for the rebuilds of every mouse
// move.
// A band has at least `minimo` rows.
template <class PorLinhas> void EmFaixas(int32_t n, PorLinhas porLinhas, int32_t minimo = 64) {
    const int32_t nucleos = int32_t(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int32_t faixas = std::clamp(n / std::max(minimo, 1), 1, nucleos);
    std::vector<std::exception_ptr> erros(static_cast<size_t>(faixas));
    auto faixa = [&](int32_t k) {
        try {
            porLinhas(int32_t(int64_t{n} * k / faixas), int32_t(int64_t{n} * (k + 1) / faixas));
        } catch (...) {
            erros[size_t(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    int32_t k = 1;
    try {
        for (; k < faixas; ++k)
            threads.emplace_back(faixa, k);
    } catch (const std::system_error &) {
        // No more threads to be had: the bands left are worked here.
    }
    faixa(0);
    for (int32_t resto = k; resto < faixas; ++resto)
        faixa(resto);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &erro : erros)
        if (erro)
            std::rethrow_exception(erro);
}

// A map names the motif pixel that each cell pixel shows by its index plus one, row * passo +
// column + 1, and the white fill by IndiceVazio, which no index reaches. A new Matriz is then
// all fill without a pass to make it so.
constexpr uint32_t IndiceVazio = 0;

// The gather: each pixel of the w x h rectangle `destino` takes the motif pixel that the map
// names at the same place (see IndiceVazio), or `branco` where it holds IndiceVazio. The rectangle
// is worked in small tiles, so that a turned region, whose motif pixels lie along slanting lines,
// reads the motif from a few cache lines at a time.
// Eight pixels at a time where the processor has AVX2; the map's values must then be below 2^31.
void Recolhe(const uint32_t *mapa, qsizetype passoMapa, const QRgb *motivo, QRgb *destino,
             qsizetype passoDestino, int32_t w, int32_t h, QRgb branco);
// The same one pixel at a time: what Recolhe is tested against.
void RecolheSimples(const uint32_t *mapa, qsizetype passoMapa, const QRgb *motivo, QRgb *destino,
                    qsizetype passoDestino, int32_t w, int32_t h, QRgb branco);

// Closes the seams of a map: where two copies meet, the rounding of their corners can leave
// pixels that hold the fill (IndiceVazio). In passes over the plane in row order, each such
// pixel takes the value of the first of its four neighbours, left, right, above, below, that
// did not hold the fill when the pass began; the plane wraps around at its edges, as the paving
// repeats it. The passes stop when no pixel holds the fill, or when one changes nothing (a plane
// with nothing but the fill stays so).
void FechaCosturas(Plano mapa);
// The same on a plane that may be a piece of a larger one: at most `maximoDePassos` passes, and
// wrapping around only at the edges that voltaX (left and right) and voltaY (top and bottom)
// say; beyond the others a pixel has no neighbour. Returns the passes made.
int32_t FechaCosturas(Plano mapa, int32_t maximoDePassos, bool voltaX, bool voltaY);

// Copies the triangle P1 P2 P3 of `cell` onto its triangle Q1 Q2 Q3 by the affine map that
// carries each Qi to Pi, column by column, reading each source pixel just before the write.
// A source position outside the cell reads the nearest cell value; a destination pixel
// outside it is not written; a collinear destination copies nothing.
// It takes the fastest of its ways that gives this exact result: a shift row by row or column
// by column, sums in double checked near half-way, or the plain long double scan.
void CopiaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3);

// While set, every triangle copy in the process takes the plain long double scan instead of its
// faster ways: the switch by which tests hold the two against each other. Returns what it was.
bool UsaCopiasDeReferencia(bool usa);

// The affine map of a triangle copy: the source of destination pixel (X, Y) is
// (X*A + E + Y*B, X*C + F + Y*D). Each numerator is an exact integer converted to double;
// A..F are double quotients. A collinear destination has Denominador == 0 and A..F all 0.
struct Afim {
    double Denominador = 0, A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
};
Afim CoeficientesAfins(Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3);

// One step of a triangle copy: the destination pixel written and the cell pixel it reads
// (the rounded source position, clamped to the cell).
struct Visita {
    Point Destino, Fonte;
    friend bool operator==(const Visita &, const Visita &) = default;
};
// The visits CopiaTriangulo makes in a cell of `largura` x `altura`, in their order, without
// touching any picture. Replaying them (read Fonte, write Destino, one after the other) on the
// cell gives exactly CopiaTriangulo's result.
std::vector<Visita> VisitasDoTriangulo(int largura, int altura, Point P1, Point P2, Point P3,
                                       Point Q1, Point Q2, Point Q3);

// The motions return the destination they computed, so callers can record it.
using Triangulo = std::array<Point, 3>;
Triangulo TransladaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point V);
std::array<Triangulo, 2> TransladaQuadrilatero(Plano cell, Point P1, Point P2, Point P3, Point P4,
                                               Point V);
Triangulo RodaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point C, double Angulo);
std::array<Triangulo, 2> RodaQuadrilatero(Plano cell, Point P1, Point P2, Point P3, Point P4,
                                          Point C, double Angulo);

// An edge from (x0, y0) to (x1, y1), x1 >= x0: the row at column X is
// Round((y1 - y0) / (x1 - x0 + 1) * (X - x0 + 1) + y0), left to right in long double. The
// divisor is never 0; the edge reaches y1 at column x1 but is already one step along at x0, as
// if it ran from (x0 - 1, y0), and the pixels of every copy follow that lean.
class Aresta {
  public:
    Aresta() = default;
    Aresta(Point de, Point para)
        : x0_(de.X), y0_(de.Y), quociente_(static_cast<long double>(int64_t{para.Y} - de.Y) /
                                           static_cast<long double>(int64_t{para.X} - de.X + 1)) {}

    int32_t Linha(int32_t X) const {
        return Round(quociente_ * static_cast<long double>(int64_t{X} - x0_ + 1) +
                     static_cast<long double>(y0_));
    }

  private:
    int64_t x0_ = 0, y0_ = 0;
    long double quociente_ = 0;
};

// The columns that a copy onto Q1 Q2 Q3 with coefficients k scans in a cell of `largura` x
// `altura`, one at a time: its first pass goes over columns De(0) to Ate(0), its second over De(1)
// to Ate(1), left to right; the column of the middle vertex comes in both. In each column it
// visits Linhas(passada, X): rows de to ate, both inclusive, none when de > ate. Nothing (De > Ate)
// when k is collinear.
class Varredura {
  public:
    Varredura(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3);
    int32_t De(int passada) const { return de_[passada]; }
    int32_t Ate(int passada) const { return ate_[passada]; }
    // Rows from the smaller edge row to the larger, inside the cell.
    std::pair<int32_t, int32_t> Linhas(int passada, int32_t X) const {
        const int32_t y0 = (passada == 0 ? EsqCen_ : CenDir_).Linha(X), y1 = EsqDir_.Linha(X);
        return {std::max(std::min(y0, y1), 0), std::min(std::max(y0, y1), yMax_)};
    }

  private:
    Aresta EsqCen_, EsqDir_, CenDir_;
    int32_t yMax_;
    int32_t de_[2] = {0, 0}, ate_[2] = {-1, -1};
};

// The cell pixel that a copy with coefficients k reads for destination pixel (X, Y): the
// rounded source position clamped to the cell, exactly as the copy works it out.
Point FonteDaCopia(const Afim &k, int32_t largura, int32_t altura, int32_t X, int32_t Y);

} // namespace tessamura
