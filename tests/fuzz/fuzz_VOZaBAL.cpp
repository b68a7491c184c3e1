// The scales' replies: the fuzzer's bytes read as the reply of the model the first byte chooses
// (every model of the list, the generic one cutting the weight at the positions of the next two
// bytes).
#include "Apoio.h"

#include <VOZaBAL.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    if (tamanho < 3)
        return 0;
    fuzz::Ler([&] {
        TVOZaBAL balanca;
        balanca.SetModelo(TVOZaBALModelo(dados[0] % (balDigitron_UL + 1)));
        balanca.SetPosIni(dados[1]);
        balanca.SetPosFim(dados[2]);
        (void)TVOZaBALClass::PesoParaTexto(balanca.InterpretarRepostaPeso(fuzz::Bytes(dados + 3, tamanho - 3)));
    });
    return 0;
}
