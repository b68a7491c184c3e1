#pragma once
// Posting and deletion of an incoming invoice. Posting claims the invoice (state 0 to 1), enters its
// active lines into stock sector 1 and turns its instalments into payables, all in one transaction
// joined with the caller's; deletion removes an invoice still being typed with its child rows.
// Everything runs for the logged-in company (Projeto.iEmp) on the main connection unless another is
// given.
#include <Abortar.h>
#include <Decimal.h>

#include <QList>
#include <QString>

namespace plat {
class Conexao;
}

namespace nfentrada {

// One line of an invoice as the stock posting takes it.
struct TItemLancamento {
    int id_item = 0;          // id_material, or id_composicao for a raw material
    plat::Decimal quantidade;
    int id_fornecedor = 0;
    QString tipo_item;        // "M" product, anything else raw material
    plat::Decimal valor_unitario;
    plat::Decimal valor_venda;
    int id_nota_entrada = 0;
};

enum class TResultadoLancamento {
    NaoEncontrada,  // no such invoice of the company: nothing written, nothing to say
    JaLancada,      // another terminal (or an earlier action) posted it already
    Lancada,        // stock and payables posted
    LancadaSemConta // stock posted; the instalments wait for the company's default payables account
};

// The invoice has no active line: the posting was rolled back and the invoice stays in state 0.
class ENotaSemItens : public plat::Erro {
public:
    ENotaSemItens();
};

// The chart-of-accounts entry the instalments of one posting go to. id_conta 0: the company's
// default (empresas.id_conta_padrao_cpagar_nfe). gravar_padrao: the entry becomes the company's
// default, in the posting's transaction, unless another terminal set one meanwhile.
struct TContaLancamento {
    int id_conta = 0;
    bool gravar_padrao = false;
};

// An active payables entry of the chart of accounts (conta with b_pagar).
struct TContaPagar {
    int id_conta = 0;
    QString descricao;
};

// The company's default payables account for the incoming invoices; 0 when none is set.
int ContaPadraoContasPagar(plat::Conexao* conexao = nullptr);
// The company's active payables accounts, by code.
QList<TContaPagar> ContasPagarAtivas(plat::Conexao* conexao = nullptr);
// Whether the invoice has instalments, which its posting turns into payables.
bool NotaTemDuplicatas(int id_nota_entrada, plat::Conexao* conexao = nullptr);

// The active lines of an invoice in the order of their item, for LancarEstoque.
QList<TItemLancamento> ItensLancamento(int id_nota_entrada, plat::Conexao* conexao = nullptr);

// What one MovimentarEstoque per line, in order, writes: movement `movimento` into sector 1 with the
// prices updated, noted "Nota: <id_nota_entrada>"; an entry ("E") in statements that do not grow with
// the lines (MovimentarEstoqueEntradas). One transaction, joined with the caller's.
void LancarEstoque(const QList<TItemLancamento>& itens, const QString& movimento, int usuario_mov,
                   plat::Conexao* conexao = nullptr);

// Posts the invoice (see the header), its instalments into the account `conta` names. With no
// account given and no default set, the stock is posted without payables (LancadaSemConta).
// ENotaSemItens when it has no active line; any failure rolls everything back and leaves the
// invoice in state 0.
TResultadoLancamento LancarNota(int id_nota_entrada, int usuario_mov, plat::Conexao* conexao = nullptr,
                                const TContaLancamento& conta = {});

enum class TResultadoExclusao { NaoEncontrada, JaLancada, Excluida };
// The invoice's instalments, lines, referenced documents and header, in one transaction, after the
// header was locked and found still in state 0.
TResultadoExclusao ExcluirNota(int id_nota_entrada, plat::Conexao* conexao = nullptr);

}  // namespace nfentrada
