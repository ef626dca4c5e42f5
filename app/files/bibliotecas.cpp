/*
 * Builds the HTML text about the program: its version, then a list of the libraries it uses, each
 * with version and licence. Versions are asked of the libraries as they run, except
 * libjpeg-turbo's, which is a macro fixed at compile time.
 */
#include "bibliotecas.h"

#include <QtGlobal>
#include <cstdio>
#include <jpeglib.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

namespace tessamura {

namespace {

// Two steps are needed: # does not expand its argument, so TESSAMURA_TEXTO alone would give the
// macro's name instead of its value.
#define TESSAMURA_TEXTO(x) #x
#define TESSAMURA_TEXTO_DE(x) TESSAMURA_TEXTO(x)

// libtiff's version text runs over several lines; its first says the version.
QString VersaoDoTiff() {
    const QString texto = QString::fromLatin1(TIFFGetVersion());
    const QString primeira = texto.section(QLatin1Char('\n'), 0, 0);
    // Takes what follows the first "Version "; without that word the result is empty.
    return primeira.section(QStringLiteral("Version "), 1).trimmed();
}

QString VersaoDoLcms() {
    const int v = cmsGetEncodedCMMversion(); // e.g. 2140 for 2.14
    // For 2140: 2140 / 1000 = 2 and 140 / 10 = 14, giving "2.14"; the last digit is dropped.
    return QStringLiteral("%1.%2").arg(v / 1000).arg(v % 1000 / 10);
}

} // namespace

QString TextoSobre() {
    struct Biblioteca {
        QString nome, versao, licenca;
    };
    const Biblioteca bibliotecas[] = {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL 3.0")},
        {QStringLiteral("libheif"), QString::fromLatin1(heif_get_version()),
         QStringLiteral("LGPL 3.0")},
        {QStringLiteral("Little CMS"), VersaoDoLcms(), QStringLiteral("MIT")},
        {QStringLiteral("libpng"), QString::fromLatin1(png_get_libpng_ver(nullptr)),
         QStringLiteral("the libpng licence")},
        {QStringLiteral("libjpeg-turbo"),
         QString::fromLatin1(TESSAMURA_TEXTO_DE(LIBJPEG_TURBO_VERSION)),
         QStringLiteral("the IJG licence and BSD 3-clause")},
        {QStringLiteral("libtiff"), VersaoDoTiff(), QStringLiteral("the libtiff licence")},
        {QStringLiteral("zlib"), QString::fromLatin1(zlibVersion()),
         QStringLiteral("the zlib licence")},
    };
    // TESSAMURA_VERSAO must be a string literal, as QStringLiteral takes nothing else. The list
    // opened here is closed at the return.
    QString texto = QStringLiteral("<p><b>Tessamura %1</b></p><p>Draws wallpaper patterns: a "
                                   "motif repeated by the turns, mirrors and glides of a "
                                   "symmetry group.</p><p>It uses these libraries:</p><ul>")
                        .arg(QStringLiteral(TESSAMURA_VERSAO));
    for (const Biblioteca &b : bibliotecas)
        texto += QStringLiteral("<li>%1 %2 (%3)</li>").arg(b.nome, b.versao, b.licenca);
    return texto + QStringLiteral("</ul>");
}

} // namespace tessamura
