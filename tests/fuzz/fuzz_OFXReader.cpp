// The bank statement reader (OFX in SGML or XML, OFC) on a file of the fuzzer's bytes: the reader
// takes a file name only.
#include "Apoio.h"

#include <OFXReader.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    TOFXReader leitor;
    leitor.OFXFile = fuzz::GravarArquivo(fuzz::Bytes(dados, tamanho), QStringLiteral("extrato.ofx"));
    fuzz::Ler([&] {
        if (!leitor.Import())
            return;
        for (int i = 0; i < leitor.Count(); ++i)
            (void)leitor.Get(i).Value.size();
    });
    return 0;
}
