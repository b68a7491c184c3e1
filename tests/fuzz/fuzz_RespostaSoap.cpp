// The SOAP wrapper of the authority's answers: the reply read as the transport gives it (each byte
// one character) and as UTF-8 text, the answer element of each kind the services ask for taken out
// of it, and the masking of the CSC service's secret element over the reply and over the answer, as
// the saved answer files get it.
#include "Apoio.h"

#include <VOZaDFeWebService.h>
#include <vovRespostaSoap.h>

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QByteArray bytes = fuzz::Bytes(dados, tamanho);
    static const QStringList elementos[] = {
        {QStringLiteral("nfeResultMsg")},
        {QStringLiteral("nfeStatusServicoNF2Result"), QStringLiteral("nfeResultMsg")},
        {QStringLiteral("Body")},
    };
    for (const QString& resposta : {QString::fromLatin1(bytes), QString::fromUtf8(bytes)}) {
        for (const QStringList& e : elementos) {
            const TConteudoSoap r = LerConteudoSoap(resposta, e);
            if (!r.lida && !r.conteudo.isEmpty())
                std::abort();  // an answer out of a reply that was refused
            (void)TDFeWebService::MascararElemento(r.conteudo, QStringLiteral("codigoCsc"));
        }
        (void)TDFeWebService::MascararElemento(resposta, QStringLiteral("codigoCsc"));
    }
    return 0;
}
