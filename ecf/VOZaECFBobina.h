#pragma once
// The journal copy's door: the component tells it each document step it carried out, with the data
// the step's lines need, and the journal composes and shows them (an on-screen memo, an event). A
// component without a journal, or with one not in use, calls nothing here, and the readings made
// only for the journal (subtotal, paid total, state, receipt number) are not sent to the printer.
//
// Every step has an empty body, so a journal that mirrors only some documents overrides only those.
// The texts are the program's text (already decoded from the printer's code page); values are the
// rounded values the printer received.
#include <Decimal.h>

#include <QString>

#include "VOZaECFTipos.h"

// One item sold, as the journal line shows it.
struct TVOZaECFBobinaItem {
    QString Codigo;
    QString Descricao;
    QString AliquotaICMS; // as the caller gave it, not the printer's index
    plat::Decimal Qtd;
    plat::Decimal ValorUnitario;
    plat::Decimal ValorDescontoAcrescimo;
    QString Unidade;
    QString TipoDescontoAcrescimo; // "$" or "%"
    QString DescontoAcrescimo;     // "D" or "A"
};

class IVOZaECFBobina {
public:
    virtual ~IVOZaECFBobina() = default;

    // True while a memo is attached or the lines' event is assigned.
    virtual bool EmUso() const = 0;

    // --- the fiscal receipt ------------------------------------------------------------------------
    virtual void AbreCupom(const QString& /*CPF_CNPJ*/) {}
    virtual void AbreBilhetePassagem() {}
    virtual void VendeItem(const TVOZaECFBobinaItem& /*Item*/) {}
    virtual void DescontoAcrescimoItemAnterior(const plat::Decimal& /*Valor*/, const QString& /*DescontoAcrescimo*/) {}
    virtual void CancelaItemVendido(int /*NumItem*/) {}
    virtual void CancelaItemVendidoParcial(int /*NumItem*/) {}
    // After SubtotalizaCupom and SubtotalizaNaoFiscal: D, the discount (negative) or surcharge.
    virtual void Subtotaliza(const plat::Decimal& /*D*/) {}
    // After EfetuaPagamento and EfetuaPagamentoNaoFiscal.
    virtual void EfetuaPagamento(const QString& /*DescricaoFormaPagto*/, const plat::Decimal& /*Valor*/,
                                 const QString& /*Observacao*/) {}
    // Before the closing command, when the driver prints the consumer in its own footer: the
    // consumer's pieces ("|CPF/CNPJ consumidor: " ...), for the journal only.
    virtual void ConsumidorRodape(const QString& /*Texto*/) {}
    // After the closing: the observation as printed (decoded).
    virtual void FechaCupom(const QString& /*Observacao*/) {}
    // EstadoAnterior is the state before the cancellation: estVenda/estPagamento when the open
    // receipt was cancelled, otherwise the last, closed one (its COO and value).
    virtual void CancelaCupom(TVOZaECFEstado /*EstadoAnterior*/, const plat::Decimal& /*Subtotal*/,
                              const QString& /*COO*/, const plat::Decimal& /*Valor*/) {}

    // --- non-fiscal receipts -----------------------------------------------------------------------
    virtual void AbreNaoFiscal(const QString& /*CPF_CNPJ*/) {}
    virtual void RegistraItemNaoFiscal(const QString& /*DescricaoCNF*/, const plat::Decimal& /*Valor*/,
                                       const QString& /*Obs*/) {}
    virtual void CancelaItemNaoFiscal(int /*NumItem*/) {}
    virtual void FechaNaoFiscal(const QString& /*Observacao*/) {}
    virtual void CancelaNaoFiscal(TVOZaECFEstado /*EstadoAnterior*/, const QString& /*COO*/,
                                  const plat::Decimal& /*Valor*/) {}
    // NumeroAntes: the receipt number read before the reversal; Quantidade reversed.
    virtual void EstornaCCD(int /*NumeroAntes*/, int /*Quantidade*/) {}

    // --- readings, reports and linked receipts -------------------------------------------------------
    // A document of its own: start, the title (e.g. "LEITURA X", "REDUCAO Z"), and later its lines.
    virtual void InicioDocumento(const QString& /*Operacao*/, const QString& /*Titulo*/) {}
    // Raw lines of a report or linked receipt, wrapped by the journal to its columns.
    virtual void Linhas(const QString& /*Operacao*/, const QString& /*Texto*/) {}
    // The journal's footer that ends a document (FechaRelatorio only when the state changed).
    virtual void Rodape(const QString& /*Operacao*/) {}
    virtual void PulaLinhas(int /*NumLinhas*/) {}
};
