#pragma once
// The request and response messages of the CF-e route's SAT operations: how a request's values are
// read (texts, decimals with ".", integers, digits, required fields and the code tables) into the CF-e
// and cancellation models and the component's settings, and the response built from the device's
// answer, its keys in the order the request builders rely on.
#include "ObjetoJSON.h"

#include <VOZaSATConfig.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>

#include <QString>
#include <QStringList>
#include <optional>

enum Enum_Operacao { opAutorizar = 0, opCancelar = 1, opConsultar = 2 };

// The key's value as text: a text's characters, a number's JSON text; empty for a missing key, null,
// an array or an object.
QString LerValorJSON(const TObjetoJSON& dados, const QString& chave);
// The value as given when, trimmed, it is neither empty nor "null"; otherwise throws plat::Erro
// "Campo Obrigatório com valor em branco [" + campo + "].".
QString ValidarCampoObrigatorio(const QString& valor, const QString& campo);
// A JSON number's text read with "." whatever the regional settings; empty or unreadable gives 0.
plat::Decimal DecimalJSON(const QString& valor);
// An integer's text; empty or unreadable gives the default.
int InteiroJSON(const QString& valor, int padrao = 0);

// "P" is production, anything else homologation.
TvovTipoAmbiente AmbienteJSON(const TObjetoJSON& dados);

// The sale request's settings part, in this order: NumeroCaixa, Ambiente, Emit_CNPJ, Emit_InscEst,
// Emit_InscMun, the fixed ISSQN regime and apportionment, Emit_RegTrib.
void LerConfigVendaSAT(const TObjetoJSON& dados, TVOZaSATConfig& Config);
// The sale request's document part: the additional text, the buyer and the delivery, then the items
// (numbered from 1, their product, apportioned discount and surcharge left to the device), the
// totals and the payments, each in the request's order. The first value refused throws plat::Erro
// with its message; the model is then partly filled.
void LerDadosVendaSAT(const TObjetoJSON& dados, vovCFe::TCFe& CFe);

// The cancellation request into a cleared cancellation model: Ambiente, ChaveAut (chCanc = "CFe" +
// its digits), DataHoraEmissao ("dd/MM/yyyy HH:mm:ss"), the software house's CNPJ and signature given,
// NumeroCaixa.
void LerPedidoCancelamentoSAT(const TObjetoJSON& dados, vovCFeCanc::TCFeCanc& CFeCanc, TVOZaSATConfig& Config,
                              const QString& cnpjSoftwareHouse, const QString& assinaturaAC);
// The session query: Ambiente into the settings; the session asked for (numSessao, required).
int LerPedidoConsultaSAT(const TObjetoJSON& dados, TVOZaSATConfig& Config);

// What a response carries.
struct TRetornoSAT {
    bool MFe = false;  // "MFE" when the component drives an MF-e, else "SAT"
    int numeroSessao = 0;
    int codigoDeRetorno = 0;
    QString mensagem;
    QString serieSAT;
    QString XML;
    // Only for a cancellation the device accepted (7000): the authorised sale's file.
    std::optional<QString> XML_Aut;
    QString Chave;
};

// Success: tipo_fiscal, numeroSessao, codigoDeRetorno, mensagem, serieSAT, XML, then XML_Aut (when
// given) and Chave. Failure: tipo_fiscal, numeroSessao, codigoDeRetorno and Chave as null, mensagem,
// serieSAT, XML as null.
TObjetoJSON MontarRetornoSAT(bool sucesso, const TRetornoSAT& retorno);

// The answer's message: the fourth field when there are four or more, else all of them joined with
// CR LF.
QString MensagemRespostaSAT(const QStringList& campos);
