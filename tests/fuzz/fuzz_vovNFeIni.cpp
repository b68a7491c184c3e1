// The NF-e and NFC-e INI reader: the text loaded as the component loads an INI text, then read
// into a fresh document model, and the model written back as INI (the writer reads what the
// reader made).
#include "Apoio.h"

#include <vovIni.h>
#include <vovNFeIni.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    TMemIniFile ini;
    ini.SetTexto(QString::fromUtf8(fuzz::Bytes(dados, tamanho)));
    fuzz::Ler([&] {
        TNFe nfe;
        TNFeIni::LerIni(ini, nfe, TNFeIniPadroes());
        (void)TNFeIni::GerarIni(nfe);
    });
    return 0;
}
