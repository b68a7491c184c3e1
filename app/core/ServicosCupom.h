#pragma once
// What the receipt engine of a sale (closing/core), which has no window, asks of the main window: the
// cash register open for the user, the receipt laid out and printed on a role's POS printer (the main
// window holds the one shared printer and the text preview), a text already in the markup on that
// printer, the company row of the receipts' header and the graphic receipt on a printer queue. The
// main window installs them while it lives, as the program installs the report printing of the
// platform; tests install the main window or their own.
#include "CupomNaoFiscal.h"

#include <QString>

namespace plat {
class TRelatorio;
}

class IServicosCupom {
public:
    virtual ~IServicosCupom() = default;
    // The register open for the user (or for any terminal with a shared register) into Projeto;
    // iIDCaixa 0 when there is none.
    virtual void CarregaCaixaUsuario() = 0;
    // The receipt in the tag markup for the role's printer, printed as numero_vias jobs or previewed
    // (the main window's ImprimeCupomPOS, with its parameters and its messages).
    virtual bool ImprimeCupomPOS(TConjuntoDados& dsVenda, TConjuntoDados* dsDadosCliente, TConjuntoDados& dsVendaItem,
                                 TConjuntoDados& dsVendaItemOpcional, TConjuntoDados& dsVendaItemFracionadoRep,
                                 TConjuntoDados& dsVendaItemFracionadoOpcional, TConjuntoDados& dsParcelasPagamentos,
                                 TConjuntoDados* dsCreceberFiado, int variacao_relatorio, const QString& mensagem_couvert,
                                 const QString& mensagem_final, const QString& mensagem_comanda,
                                 bool suprimir_cabecalho_rodape_cupom, const QString& entregador_delivery,
                                 const QString& impressora, int numero_vias, bool Pre_Fechamento,
                                 bool pre_visualizar_relatorio, bool finaliza, bool couvert_no_total) = 0;
    // A text in the markup on the role's POS printer, one copy: false when the printer could not be set
    // up (the set-up told why); a failed print throws.
    virtual bool ImprimeTextoPOS(const QString& impressora, const QString& texto) = 0;
    // The company row of the receipts' header (empty when the main window has none).
    virtual TEmpresaCupom EmpresaCupom() const = 0;
    // The graphic receipt on the printer queue; a failure throws.
    virtual void ImprimirRelatorio(const plat::TRelatorio& r, const QString& impressora, int copias) = 0;
};

// The services installed, nullptr when none (no main window).
IServicosCupom* ServicosCupom();
// Installs the services (not owned; nullptr removes them); returns the ones installed before.
IServicosCupom* DefinirServicosCupom(IServicosCupom* servicos);
