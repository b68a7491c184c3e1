// The tax authority's other answers to the NF-e services, read from the fuzzer's text on libxml2's
// tree and with the substring reader: the service status, a batch sent and its receipt, a note's
// situation (with its stored events), a taxpayer's registration and the NFC-e security codes. The
// first byte chooses the answer's reader.
#include "Apoio.h"

#include <vovAdmCSCNFCe.h>
#include <vovConsultasNFe.h>
#include <vovRetConsCad.h>
#include <vovRetConsReciDFe.h>
#include <vovRetConsSitNFe.h>

namespace {

// One answer made with `argumentos`, its text given, read by `ler`.
template <class Resposta, class... Argumentos>
void Ler(const QString& texto, bool arvore, bool (Resposta::*ler)(), const Argumentos&... argumentos)
{
    fuzz::Ler([&] {
        Resposta resposta(argumentos...);
        resposta.UsarArvore = arvore;
        resposta.Leitor.Arquivo = texto;
        (resposta.*ler)();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    const QString texto = QString::fromUtf8(fuzz::Bytes(dados + 1, tamanho - 1));
    const QString nfe = QStringLiteral("NFe");
    for (const bool arvore : {true, false}) {
        switch (dados[0] % 6) {
        case 0: Ler(texto, arvore, &TRetConsStatServ::LerXml, nfe); break;
        case 1: Ler(texto, arvore, &TretEnvNFe::LerXml); break;
        case 2: Ler(texto, arvore, &TRetConsReciDFe::LerXML, nfe); break;
        case 3: Ler(texto, arvore, &TRetConsSitNFe::LerXml); break;
        case 4: Ler(texto, arvore, &TRetConsCad::LerXML); break;
        default: Ler(texto, arvore, &TRetAdmCSCNFCe::LerXml); break;
        }
    }
    return 0;
}
