// How every operation that can fail says so, from the engine and the picture files to the
// window and the render tool: it returns a Falha, which holds what went wrong as one sentence
// for the user, or nothing when all went well. A failed operation leaves what it was given as
// it was. (Inside the engine the memory that cannot be had is std::bad_alloc, as C++ has it;
// it never gets past the engine's operations.)
#pragma once

#include <QString>
#include <optional>

namespace tessamura {

using Falha = std::optional<QString>;

} // namespace tessamura
