#ifndef KESTRUNOVA_PLATFORM_PASTAPROGRAMA_H
#define KESTRUNOVA_PLATFORM_PASTAPROGRAMA_H
// An include guard rather than #pragma once: this header is in the precompiled headers, and a
// precompiled header taken from the compiler cache of another folder does not know it by its path.
// The program folder (KESTRUNOVA_HOME, else the executable's folder) and the program version.
#include <QString>

namespace plat {

// The program folder with a closing "/".
QString PastaPrograma();
// A path under the program folder; the Windows form "CONF\\SERVER.XML" is accepted and turned into
// "CONF/SERVER.XML".
QString CaminhoPrograma(const QString& relativo);
// Overrides the program folder (tests); an empty text returns to the environment's choice.
void DefinirPastaPrograma(const QString& pasta);

// "%d.%d.%d.%d" of the build's version.
QString VersaoExecutavel();

}  // namespace plat

#endif  // KESTRUNOVA_PLATFORM_PASTAPROGRAMA_H
