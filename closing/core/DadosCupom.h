#pragma once
// What a closing receipt prints, read for the sale as it is now: the same datasets feed the POS text
// and the graphic template of both closing screens.
#include "ConjuntosCupom.h"
#include "CupomNaoFiscal.h"
#include "ItensCupom.h"
#include "ParcelasPagamento.h"
#include "ServicoFechamento.h"

#include <Sql.h>

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace fechamento {


// The datasets point into each other: made in place, never moved.
struct TDadosCupom {
    TDadosCupom() = default;
    TDadosCupom(TDadosCupom&&) = delete;
    TDadosCupom& operator=(TDadosCupom&&) = delete;

    plat::Consulta creceber, cliente;
    TItensCupom itens;
    TConjuntoMemoria cabecalho{QStringList()};
    ::TParcelasPagamento parcelas;
    TConjuntoMemoria* dsItens = nullptr;
    TConjuntoMemoria* dsFracionados = nullptr;
    std::unique_ptr<TConjuntoConsulta> dsCreceber, dsCliente;
    std::unique_ptr<TConjuntoDetalhe> dsOpcionais, dsOpcionaisFracionados;
};

// How a screen's receipt reads its sale.
struct TOpcoesDadosCupom {
    bool agrupar = false;  // plain items merged per product, size, price, note, status and discount
    bool taxa = false;     // the items carry the 10 % service charge
    // A delivery order's: each item's note as a line before its add-ons (a split item's in its
    // description), and the customer's full address and telephones.
    bool delivery = false;
    // Further fields of the header record (a delivery's address, note and fee flag).
    QList<QPair<QString, QVariant>> cabecalhoExtra;
};

// Opens every dataset of the receipt of the closing's sale with its current payment lines, from the
// sale's lines as the closing read them (venda::LerItens): only its receivables and its customer are
// read here.
void AbrirDadosCupom(TDadosCupom& d, const TVendaMesa& v, const QList<venda::TItemVenda>& itens,
                     const QList<TParcelaPagamento>& linhas, const TOpcoesDadosCupom& opcoes);

}  // namespace fechamento
