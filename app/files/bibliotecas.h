// The libraries that the program uses, with their versions and licences: what About tells.
#pragma once

#include <QString>

namespace tessamura {

// "About Tessamura": the program's version and the libraries it uses, as rich text.
QString TextoSobre();

} // namespace tessamura
