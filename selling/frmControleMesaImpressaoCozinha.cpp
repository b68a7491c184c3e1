#include "frmControleMesaImpressaoCozinha.h"

#include "Projeto.h"
#include "frmLancamentosProdutos.h"

#include <Sql.h>

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

TfrmControleMesaImpressaoCozinha::TfrmControleMesaImpressaoCozinha(
    QWidget* Sender, int id_venda_, bool temporario_, const QList<lancamento::TItemLancamento>* DataSetItensTemp)
    : plat::TDialogo(Sender), id_venda(id_venda_), temporario(temporario_)
{
    setObjectName(QStringLiteral("frmControleMesaImpressaoCozinha"));
    setWindowTitle(QStringLiteral("Controle Mesa - Impressão à Cozinha"));
    if (temporario)
        carregarDaLista(DataSetItensTemp ? *DataSetItensTemp : QList<lancamento::TItemLancamento>());
    else
        carregarDoBanco();
}

void TfrmControleMesaImpressaoCozinha::carregarDoBanco()
{
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral(
        "select vi.ite_001, vi.mat_001, m.mat_003, vi.ite_002, vi.ite_006, vi.ite_008, vi.ite_013, "
        " vi.quantidade_impressao from vendaitem vi "
        " left join materiais m on m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001 "
        " where vi.emp_001=:emp and vi.ven_001=:id_venda and vi.sit_001 not in (0,1,2,3) "
        " order by vi.ite_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    int ordem = 0;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TLinhaImpressaoCozinha l;
        l.ordem_item = ++ordem;
        l.nro_item = q.inteiro(QStringLiteral("ite_001"));
        l.id_material = q.inteiro(QStringLiteral("mat_001"));
        l.descricao_item = q.texto(QStringLiteral("mat_003"));
        l.observacao = q.texto(QStringLiteral("ite_006"));
        l.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        l.ite_008 = q.texto(QStringLiteral("ite_008"));
        l.ite_011 = l.ite_008 == QLatin1String("N") ? QStringLiteral("S") : QStringLiteral("N");
        l.ite_013 = q.inteiro(QStringLiteral("ite_013"));
        l.quantidade_impressao = q.decimal(QStringLiteral("quantidade_impressao"));
        if (l.quantidade_impressao.ehZero())
            l.quantidade_impressao = l.qtdevenda;
        l.id_empresa = Projeto.iEmp;
        l.id_venda = id_venda;
        cdsVendaItem.append(l);
    }
}

void TfrmControleMesaImpressaoCozinha::carregarDaLista(const QList<lancamento::TItemLancamento>& itens)
{
    int ordem = 0;
    for (const auto& i : itens) {
        TLinhaImpressaoCozinha l;
        l.ordem_item = ++ordem;
        l.nro_item = i.nro_item;
        l.id_material = i.id_material;
        l.descricao_item = i.descricao_item;
        l.observacao = i.observacao;
        l.qtdevenda = i.qtdevenda;
        l.ite_008 = i.ite_008;
        l.ite_011 = i.ite_011;
        l.ite_013 = i.ite_013;
        l.quantidade_impressao = i.quantidade_impressao;
        if (l.quantidade_impressao <= Decimal())
            l.quantidade_impressao = l.qtdevenda;
        l.id_empresa = Projeto.iEmp;
        l.id_venda = id_venda;
        cdsVendaItem.append(l);
    }
}

void TfrmControleMesaImpressaoCozinha::btConfirmaClick()
{
    Confirmar();
}

void TfrmControleMesaImpressaoCozinha::btCancelaClick()
{
    Tag = 0;
    Cancelar();
}

void TfrmControleMesaImpressaoCozinha::MarcarImprimir(int linha, bool imprimir)
{
    if (linha < 0 || linha >= cdsVendaItem.size())
        return;
    auto& l = cdsVendaItem[linha];
    l.ite_011 = imprimir ? QStringLiteral("S") : QStringLiteral("N");
    if (imprimir)
        l.ite_008 = QStringLiteral("N");
}

void TfrmControleMesaImpressaoCozinha::GravarAlteracoes(Conexao*)
{
}
