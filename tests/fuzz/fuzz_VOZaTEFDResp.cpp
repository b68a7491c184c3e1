// The answer files of the payment managers, in every dialect: the fuzzer's bytes as a file in the
// exchange folder, read and mapped by each dialect's response as a start reads a leftover answer
// or a pending backup, then the fields a sale takes from it. The Banese answer's first line is also
// cut into its voucher lines.
#include "Apoio.h"

#include <VOZaTEFDBanese.h>
#include <VOZaTEFDCliSiTef.h>
#include <VOZaTEFDResp.h>
#include <VOZaTEFDRespCliDTEF.h>
#include <VOZaTEFDRespVeSPague.h>
#include <VOZaTEFDTicketCar.h>

#include <TextoAnsi.h>

#include <functional>
#include <memory>

namespace {

void LerComo(std::unique_ptr<TVOZaTEFDResp> resp, const QString& arquivo)
{
    fuzz::Ler([&] {
        resp->LeArquivo(arquivo);
        (void)resp->TransacaoAprovada();
        for (int i = 0; i < resp->Parcelas()->Count(); ++i)
            (void)resp->Parcelas()->Objects(i)->Valor.paraTexto();
        for (int i = 0; i < resp->CorrespBancarios()->Count(); ++i)
            (void)resp->CorrespBancarios()->Objects(i)->ValorPago.paraTexto();
        (void)(resp->ValorTotal - resp->Saque + resp->Desconto).paraTexto();
        (void)resp->ImagemComprovante1aVia().join(QString()).size();
        (void)resp->ImagemComprovante2aVia().join(QString()).size();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QByteArray bytes = fuzz::Bytes(dados, tamanho);
    const QString arquivo = fuzz::GravarArquivo(bytes, QStringLiteral("IntPos.001"));
    LerComo(std::make_unique<TVOZaTEFDRespTXT>(), arquivo);
    LerComo(std::make_unique<TVOZaTEFDRespCliSiTef>(), arquivo);
    LerComo(std::make_unique<TVOZaTEFDRespCliDTEF>(), arquivo);
    LerComo(std::make_unique<TVOZaTEFDRespVeSPague>(), arquivo);
    LerComo(std::make_unique<TVOZaTEFDRespBanese>(), arquivo);
    LerComo(std::make_unique<TVOZaTEFDRespTicketCar>(), arquivo);
    fuzz::Ler([&] { (void)TVOZaTEFDBanese::LinhasComprovante(plat::AnsiParaTexto(bytes.left(bytes.indexOf('\n')))); });
    return 0;
}
