// The SAT device's status answer (ConsultarStatusOperacional): the answer line cut into its fields
// and read into the status and the network settings; and the same bytes as this terminal's file of
// recent session numbers, from which a number is drawn (always one of 1..999998) and recorded.
#include "Apoio.h"

#include <SessoesRecentes.h>
#include <VOZaSATResposta.h>
#include <VOZaSATStatus.h>
#include <vovRede.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QByteArray bytes = fuzz::Bytes(dados, tamanho);
    TVOZaSATResposta resposta;
    resposta.SetRetornoStr(QString::fromUtf8(bytes));
    TVOZaSATStatus status;
    vovRede::TRede rede;
    fuzz::Ler([&] { status.LerRetorno(resposta.RetornoLst(), rede); });
    (void)status.DH_ATUAL.toString();

    const QString arquivo = fuzz::GravarArquivo(bytes, QStringLiteral("SessoesRecentes.txt"));
    fuzz::Ler([&] {
        TSessoesRecentes sessoes(arquivo);
        const int n = sessoes.Sortear();
        if (n < TSessoesRecentes::kMinimo || n > TSessoesRecentes::kMaximo)
            std::abort();
        sessoes.Registrar(n);
    });
    return 0;
}
