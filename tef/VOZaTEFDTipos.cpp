/*
 * Turns enumeration values into their identifiers as text, for the host. One macro generates a
 * NomeEnum overload per enumeration, each with its own table indexed by the value;
 * NomesTVOZaTEFDTipo builds the full list of managers from the same function.
 */
#include "VOZaTEFDTipos.h"

#include <QStringList>

namespace {
// A value outside the table gives its number, so 99 becomes "99" and nothing is read past the end.
QString nome(const char* const* nomes, int n, int i)
{
    return i >= 0 && i < n ? QString::fromLatin1(nomes[i]) : QString::number(i);
}
}  // namespace

// The value is the index: names must follow the enumerators' order, from 0 and without gaps. A
// missing name shifts those after it.
#define KESTRUNOVA_NOMES(Tipo, ...)                                     \
    QString NomeEnum(Tipo v)                                            \
    {                                                                   \
        static const char* const nomes[] = {__VA_ARGS__};               \
        return nome(nomes, int(sizeof nomes / sizeof *nomes), int(v));  \
    }

// For example gpVeSPague is 6 and finds the seventh name.
KESTRUNOVA_NOMES(TVOZaTEFDTipo, "gpNenhum", "gpTefDial", "gpTefDisc", "gpHiperTef", "gpCliSiTef", "gpTefGpu",
                 "gpVeSPague", "gpBanese", "gpTefAuttar", "gpGoodCard", "gpFoxWin", "gpCliDTEF", "gpPetrocard",
                 "gpCrediShop", "gpTicketCar", "gpConvCard", "gpCappta")
KESTRUNOVA_NOMES(TVOZaTEFDReqEstado, "reqNenhum", "reqIniciando", "reqCriandoArquivo", "reqAguardandoResposta",
                 "reqConferindoResposta", "reqFinalizada")
KESTRUNOVA_NOMES(TVOZaTEFDRespEstado, "respNenhum", "respAguardandoResposta", "respProcessando", "respConcluida")
KESTRUNOVA_NOMES(TVOZaTEFDOperacaoECF, "opeAbreGerencial", "opeFechaGerencial", "opePulaLinhas",
                 "opeSubTotalizaCupom", "opeFechaCupom", "opeFechaVinculado", "opeCancelaCupom",
                 "opeImprimePagamentos")
KESTRUNOVA_NOMES(TVOZaTEFDInfoECF, "ineSubTotal", "ineEstadoECF", "ineTotalAPagar")
KESTRUNOVA_NOMES(TVOZaTEFDOperacaoMensagem, "opmOK", "opmYesNo", "opmExibirMsgOperador", "opmRemoverMsgOperador",
                 "opmExibirMsgCliente", "opmRemoverMsgCliente", "opmDestaqueVia")
KESTRUNOVA_NOMES(TVOZaTEFDTipoRelatorio, "trGerencial", "trVinculado")

#undef KESTRUNOVA_NOMES

QStringList NomesTVOZaTEFDTipo()
{
    // The last enumerator bounds the loop; a manager added after it must replace it here.
    QStringList r;
    for (int i = 0; i <= int(TVOZaTEFDTipo::gpCappta); ++i)
        r << NomeEnum(TVOZaTEFDTipo(i));
    return r;
}
