// The NF-e event and number-voiding readers on the fuzzer's text: a stored event file (request,
// signed request or the event with its answer), the authority's answer to an event batch, a voiding
// file and the answer to a voiding, each answer read on libxml2's tree and with the substring
// reader under every reader (TLeitor), which takes over where the tree does not fit.
#include "Apoio.h"

#include <vovConsultasNFe.h>
#include <vovEnvEventoNFe.h>
#include <vovRetEnvEventoNFe.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString texto = QString::fromUtf8(fuzz::Bytes(dados, tamanho));
    fuzz::Ler([&] {
        TEventoNFe eventos;
        eventos.LerXMLFromString(texto);
        for (qsizetype i = 0; i < eventos.Evento.Count(); ++i)
            (void)eventos.Evento.Items(i)->InfEvento.detEvento.xJust.size();
    });
    fuzz::Ler([&] {
        TinutNFe inutilizacao;
        inutilizacao.LerXMLFromString(texto);
    });
    for (const bool arvore : {true, false}) {
        fuzz::Ler([&] {
            TRetEventoNFe resposta;
            resposta.UsarArvore = arvore;
            resposta.Leitor.Arquivo = texto;
            resposta.LerXml();
            for (qsizetype i = 0; i < resposta.retEvento.Count(); ++i)
                (void)resposta.retEvento.Items(i)->RetInfEvento.xMotivo.size();
        });
        fuzz::Ler([&] {
            TRetInutNFe resposta;
            resposta.UsarArvore = arvore;
            resposta.Leitor.Arquivo = texto;
            resposta.LerXml();
        });
    }
    return 0;
}
