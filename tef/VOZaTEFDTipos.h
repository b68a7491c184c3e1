#pragma once
// The enumerations of the card-payment layer; their order is significant and their names are passed
// to the host (NomeEnum).
#include <QString>
#include <QStringList>

// The payment managers. The terminal's settings keep a manager by its position here (TEF_TIPO,
// CBXGP): a new one goes at the end.
enum class TVOZaTEFDTipo {
    gpNenhum, gpTefDial, gpTefDisc, gpHiperTef, gpCliSiTef, gpTefGpu, gpVeSPague, gpBanese, gpTefAuttar,
    gpGoodCard, gpFoxWin, gpCliDTEF, gpPetrocard, gpCrediShop, gpTicketCar, gpConvCard, gpCappta
};

enum class TVOZaTEFDReqEstado {
    reqNenhum, reqIniciando, reqCriandoArquivo, reqAguardandoResposta, reqConferindoResposta, reqFinalizada
};

enum class TVOZaTEFDRespEstado { respNenhum, respAguardandoResposta, respProcessando, respConcluida };

enum class TVOZaTEFDOperacaoECF {
    opeAbreGerencial, opeFechaGerencial, opePulaLinhas, opeSubTotalizaCupom, opeFechaCupom, opeFechaVinculado,
    opeCancelaCupom, opeImprimePagamentos
};

enum class TVOZaTEFDInfoECF { ineSubTotal, ineEstadoECF, ineTotalAPagar };

enum class TVOZaTEFDOperacaoMensagem {
    opmOK, opmYesNo, opmExibirMsgOperador, opmRemoverMsgOperador, opmExibirMsgCliente, opmRemoverMsgCliente,
    opmDestaqueVia
};

enum class TVOZaTEFDTipoRelatorio { trGerencial, trVinculado };

enum class TVOZaTEFDRespParceladoPor { parcNenhum, parcADM, parcLoja };

enum class TVOZaTEFDRespTipoOperacao { opOutras, opAvista, opParcelado, opPreDatado };

// The value's name as written in the code ("opmOK", "ineSubTotal").
QString NomeEnum(TVOZaTEFDTipo v);
QString NomeEnum(TVOZaTEFDReqEstado v);
QString NomeEnum(TVOZaTEFDRespEstado v);
QString NomeEnum(TVOZaTEFDOperacaoECF v);
QString NomeEnum(TVOZaTEFDInfoECF v);
QString NomeEnum(TVOZaTEFDOperacaoMensagem v);
QString NomeEnum(TVOZaTEFDTipoRelatorio v);

// Every manager's name in the order of its stored number: "gpNenhum" … "gpCappta".
QStringList NomesTVOZaTEFDTipo();
