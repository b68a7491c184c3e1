// The supplier NF-e import's reading, without a database: the import's object reads the company's
// settings when it is made, so the target runs what its CarregarBytes hands the bytes to, the text of
// a file's bytes and the NF-e reader (one note or a file of several, plain or in nfeProc), and reads
// the first note's values the import takes from it.
#include "Apoio.h"

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString texto = TNotasFiscais::TextoDosBytes(fuzz::Bytes(dados, tamanho));
    fuzz::Ler([&] {
        TVOZaNFe componente;
        TNotasFiscais& notas = componente.NotasFiscais();
        if (!notas.LoadFromString(texto, false) || notas.Count() == 0)
            return;
        const TNFe& nfe = notas.Items(0)->NFe();
        (void)nfe.infNFe.ID.mid(3, 44);
        for (qsizetype i = 0; i < nfe.Det.Count(); ++i)
            (void)nfe.Det.Items(i)->Prod.xProd.size();
        for (qsizetype i = 0; i < nfe.Cobr.Dup.Count(); ++i)
            (void)nfe.Cobr.Dup.Items(i)->vDup.paraTexto();
    });
    return 0;
}
