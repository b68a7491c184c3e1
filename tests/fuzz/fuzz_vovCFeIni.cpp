// The CF-e INI reader: the text read into a fresh document (a text with a section, a key and a
// value is read as text, never as a file name), then the application's request written from it.
#include "Apoio.h"

#include <vovCFe.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    // A text that does not look like INI would be taken as the name of a file to read.
    QString texto = QString::fromUtf8(fuzz::Bytes(dados, tamanho));
    if (!texto.contains(QLatin1Char('[')) || !texto.contains(QLatin1Char(']')) || !texto.contains(QLatin1Char('=')))
        texto.prepend(QStringLiteral("[infCFe]\r\nversao=0.08\r\n"));
    fuzz::Ler([&] {
        vovCFe::TCFe cfe;
        if (cfe.LoadFromIni(texto))
            (void)cfe.GerarXML(true);
    });
    return 0;
}
