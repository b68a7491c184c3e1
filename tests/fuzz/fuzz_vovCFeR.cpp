// The CF-e XML reader (the SAT device's authorised document, as it comes back in a sale's answer and
// from a file), and the cancellation document's reader.
#include "Apoio.h"

#include <vovCFe.h>
#include <vovCFeCanc.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Iniciar();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QByteArray xml = fuzz::Bytes(dados, tamanho);
    fuzz::Ler([&] {
        vovCFe::TCFe cfe;
        cfe.SetXMLString(xml);
    });
    fuzz::Ler([&] {
        vovCFeCanc::TCFeCanc canc;
        canc.SetXMLString(xml);
    });
    return 0;
}
