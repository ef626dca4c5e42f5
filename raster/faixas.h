// Work on the rows of a plane shared among the processor's cores.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tessamura {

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

} // namespace tessamura
