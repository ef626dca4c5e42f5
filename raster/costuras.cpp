#include "costuras.h"

#include <cwchar>
#include <utility>
#include <vector>

namespace tessamura {

void FechaCosturas(Plano mapa) {
    FechaCosturas(mapa, INT32_MAX, true, true);
}

int32_t FechaCosturas(Plano mapa, int32_t maximoDePassos, bool voltaX, bool voltaY) {
    if (mapa.Vazio())
        return 0;
    const int32_t w = mapa.largura, h = mapa.altura;
    struct Costura {
        int32_t x, y;
        uint32_t valor; // what the pass gives it, IndiceVazio while none
    };
    std::vector<Costura> costuras;
    // The seams are few in a large plane: the search for them goes through the C library's
    // wide-character search, which looks at many values at a time.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t) && IndiceVazio == 0);
    for (int32_t y = 0; y < h; ++y) {
        const auto *linha = reinterpret_cast<const wchar_t *>(mapa.Linha(y));
        for (const wchar_t *p = linha; (p = std::wmemchr(p, 0, size_t(linha + w - p))); ++p)
            costuras.push_back({int32_t(p - linha), y, IndiceVazio});
    }
    int32_t passos = 0;
    while (!costuras.empty() && passos < maximoDePassos) {
        ++passos;
        // Every pixel of a pass looks at the plane as the pass found it: the values it gives
        // are written only once all are chosen. A neighbour beyond an edge that does not wrap
        // is not there.
        for (Costura &c : costuras) {
            const int32_t esquerda = c.x == 0 ? (voltaX ? w - 1 : -1) : c.x - 1;
            const int32_t direita = c.x == w - 1 ? (voltaX ? 0 : -1) : c.x + 1;
            const int32_t acima = c.y == 0 ? (voltaY ? h - 1 : -1) : c.y - 1;
            const int32_t abaixo = c.y == h - 1 ? (voltaY ? 0 : -1) : c.y + 1;
            for (const auto &[x, y] : {std::pair{esquerda, c.y}, std::pair{direita, c.y},
                                       std::pair{c.x, acima}, std::pair{c.x, abaixo}}) {
                const uint32_t v = x < 0 || y < 0 ? IndiceVazio : mapa.Linha(y)[x];
                if (v != IndiceVazio) {
                    c.valor = v;
                    break;
                }
            }
        }
        const size_t antes = costuras.size();
        for (const Costura &c : costuras)
            if (c.valor != IndiceVazio)
                mapa.Linha(c.y)[c.x] = c.valor;
        std::erase_if(costuras, [](const Costura &c) { return c.valor != IndiceVazio; });
        if (costuras.size() == antes)
            break;
    }
    return passos;
}

} // namespace tessamura
