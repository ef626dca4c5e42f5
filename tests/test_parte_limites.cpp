// The limit of the walk back through a construction's copies, a bit of a mask for each copy: a
// construction of exactly as many copies as the mask has bits is followed back, the last copy
// on the mask's last bit, and one of a copy more is built whole; both give the corner of the
// whole construction.
#include "parte.h"

#include <gtest/gtest.h>

#include <QSize>

namespace tessamura {
namespace {

constexpr int32_t Lado = 12; // of the motif patch that the construction starts from

// A construction of `copias` triangle copies across a 90 x 70 cell, each reading what the ones
// before it wrote: shifts of the patch's triangle, and every fifth copy a turn by 60 degrees,
// which reads through the double sums. Seams closed or not.
template <int Copias, bool Fecha> const Grupo &GrupoDeCopias() {
    static const Grupo g = [] {
        Grupo r{};
        r.numero = 90 + Copias;
        r.botao = r.legenda = "Copias";
        r.FechaCosturas = Fecha;
        r.ValorInicial = [](const Construcao &c) {
            return PixelAPixel([&c](int32_t x, int32_t y) {
                return x < Lado && y < Lado ? c.LeMotivo(x, y) : c.Branco;
            });
        };
        r.Desenvolve = [](Construcao &c) {
            c.Branqueia();
            for (int32_t y = 0; y < Lado && y < c.Bitmap.altura; ++y)
                for (int32_t x = 0; x < Lado && x < c.Bitmap.largura; ++x)
                    c.Bitmap.Linha(y)[x] = c.LeMotivo(x, y);
            for (int32_t k = 0; k < Copias; ++k) {
                const Triangulo fonte{Point{0, 0}, Point{Lado - 1, 0}, Point{0, Lado - 1}};
                const Triangulo destino =
                    k % 5 == 4 ? RodaTriangulo(c.Bitmap, fonte[0], fonte[1], fonte[2],
                                               Point{8 * (k % 8) + 14, 8 * (k / 8) + 14}, 60)
                               : TransladaTriangulo(c.Bitmap, fonte[0], fonte[1], fonte[2],
                                                    Point{7 * (k % 8) + 3, 9 * (k / 8) + k % 3});
                if (c.Copias)
                    c.Copias->push_back({fonte, destino});
            }
        };
        return r;
    }();
    return g;
}

// The part of `celula` that g's construction leaves, the pixels followed back where they can be.
Matriz Parte(const Grupo &g, QSize celula, QSize parte) {
    Construcao c;
    c.motivo = {nullptr, Lado, Lado, Lado};
    c.Branco = IndiceVazio;
    Matriz m = Matriz::Nova(parte.width(), parte.height());
    ConstroiParte(g, c, celula, m.plano(), nullptr, true);
    return m;
}

bool Iguais(const Matriz &a, const Matriz &b) {
    for (int32_t y = 0; y < a.altura(); ++y)
        if (!std::equal(a.Linha(y), a.Linha(y) + a.largura(), b.Linha(y)))
            return false;
    return true;
}

template <bool Fecha> void ComoAInteira() {
    static_assert(MaximoDeCopias == 32, "the constructions below are laid out for 32 copies");
    const QSize celula(90, 70);
    const Grupo *grupos[] = {&GrupoDeCopias<31, Fecha>(), &GrupoDeCopias<32, Fecha>(),
                             &GrupoDeCopias<33, Fecha>()};
    Matriz inteiras[3];
    for (int i = 0; i < 3; ++i) {
        inteiras[i] = Parte(*grupos[i], celula, celula);
        for (QSize p : {QSize(89, 70), QSize(30, 20), QSize(5, 69)}) {
            SCOPED_TRACE(testing::Message()
                         << grupos[i]->numero - 90 << " copies, seams closed " << Fecha << ", part "
                         << p.width() << "x" << p.height());
            const Matriz parte = Parte(*grupos[i], celula, p);
            for (int32_t y = 0; y < p.height(); ++y)
                for (int32_t x = 0; x < p.width(); ++x)
                    ASSERT_EQ(parte.Linha(y)[x], inteiras[i].Linha(y)[x]) << x << ", " << y;
        }
    }
    // The last copy of each shows in the part: each construction differs from the one before.
    EXPECT_FALSE(Iguais(inteiras[0], inteiras[1]));
    EXPECT_FALSE(Iguais(inteiras[1], inteiras[2]));
}

TEST(MapaDaParte, AsManyCopiesAsTheMaskHasBitsAreFollowedBack) {
    ComoAInteira<false>();
    ComoAInteira<true>();
}

} // namespace
} // namespace tessamura
