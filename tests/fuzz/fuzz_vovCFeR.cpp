// The CF-e XML reader (the SAT device's authorised document, as it comes back in a sale's answer and
// from a file), the cancellation document's reader, and the device's answer line (fields between
// "|") that carries them.
#include "Apoio.h"

#include <VOZaSATResposta.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>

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
    TVOZaSATResposta resposta;
    resposta.SetRetornoStr(QString::fromUtf8(xml));
    return 0;
}
