// The sales and stock reports' queries and printouts without a screen, on a month of fixture sales:
// the period's end excluded to the instant, sales without a cash register left out where the report
// asks for one and counted once with two cash items, the filters, the rows of every report, the
// figures that must agree, and the stock report's pages.
#include "FixtureRelatorios.h"

#include <RelatorioPdf.h>
#include <RelatoriosEstoque.h>

#include <QTemporaryDir>

namespace {

using relatorios::TFiltroRelatorioVendas;
using Relatorios = TesteRelatoriosSobre<TesteNucleo>;

TEST_F(Relatorios, ProdutosVendidosPeriodoCaixaEFiltros)
{
    const QStringList campos{QStringLiteral("mat_004"), QStringLiteral("qtdevenda"), QStringLiteral("vlrvenda")};
    // Sale 2 (23:59:59.5 of the last day) counts, sale 3 (00:00 of the next) and sale 4 (no cash item)
    // do not; sale 1's two cash items count it once; its cancelled item is left out.
    EXPECT_EQ(linhas(0, filtro(), campos),
              (QStringList{QStringLiteral("001;4.000;20.00"), QStringLiteral("002;1.000;40.00")}));
    TFiltroRelatorioVendas f = filtro();
    f.tipoVenda = QStringLiteral("B");
    EXPECT_EQ(linhas(0, f, campos), QStringList{QStringLiteral("001;1.000;5.00")});
    f = filtro();
    f.categoria = 2;
    EXPECT_EQ(linhas(0, f, campos), QStringList{QStringLiteral("002;1.000;40.00")});
    // The grouped report takes closed sales with or without a register.
    EXPECT_EQ(linhas(1, filtro(), {QStringLiteral("ven_004"), QStringLiteral("mat_004"), QStringLiteral("qtdevenda")}),
              (QStringList{QStringLiteral("10/03/2026;001;3.000"), QStringLiteral("10/03/2026;002;1.000"),
                           QStringLiteral("15/03/2026;001;7.000"), QStringLiteral("31/03/2026;001;1.000")}));
    // Cancelled: the cancelled sale's item and the cancelled item of a sale through the register.
    EXPECT_EQ(linhas(2, filtro(), campos),
              (QStringList{QStringLiteral("001;9.000;45.00"), QStringLiteral("002;2.000;80.00")}));
}

TEST_F(Relatorios, LinhasDeCadaRelatorio)
{
    TFiltroRelatorioVendas f = filtro();
    f.fornecedor = 1;
    const int esperadas[27] = {2, 4, 2, 1, 2, 2, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1, 0, 1, 0, 3, 3, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(quantidade(i, f), esperadas[i]) << "relatório " << i << " " << relatorios::RelatoriosVendas().at(i).toStdString();
    // Report 3 without a supplier lists nothing.
    EXPECT_EQ(quantidade(3, filtro()), 0);
    // The payable due on the first day after "Fim" is not listed.
    EXPECT_EQ(linhas(25, filtro(), {QStringLiteral("descricao")}), QStringList{QStringLiteral("AGUA")});
    // The waiter filter names the first item's waiter.
    f = filtro();
    f.garcom = QStringLiteral("GARCOM A");
    EXPECT_EQ(linhas(4, f, {QStringLiteral("pessoa"), QStringLiteral("tipo_venda"), QStringLiteral("total_acrescimo_venda")}),
              QStringList{QStringLiteral("GARCOM A;Mesa;5.50")});
}

TEST_F(Relatorios, FigurasQueConcordam)
{
    // Report 19: the running balance ends on the sum of the balances.
    plat::Consulta q;
    relatorios::MontarConsultaVendas(19, filtro(), q);
    q.abrir();
    plat::TRelatorio r = relatorios::RelatorioVendas(19, filtro(), false, q);
    ASSERT_EQ(r.registros.size(), 3);
    plat::Decimal soma;
    for (const auto& reg : r.registros)
        soma += plat::Decimal::deVariant(reg.valores.value(QStringLiteral("saldo")));
    EXPECT_EQ(plat::Decimal::deVariant(r.registros.last().valores.value(QStringLiteral("acumulado"))), soma);
    EXPECT_EQ(soma.paraTexto(), QStringLiteral("65.00"));
    // Report 20: a cost of 0 gives 100.
    EXPECT_EQ(linhas(20, filtro(), {QStringLiteral("cod_ref"), QStringLiteral("margem_calc")}),
              (QStringList{QStringLiteral("002;100.00"), QStringLiteral("003;150.00"), QStringLiteral("001;150.00")}));
    // Report 14's totals are report 13's.
    const auto somar = [this](int indice, const char* venda, const char* comissao) {
        plat::Consulta c;
        relatorios::MontarConsultaVendas(indice, filtro(), c);
        c.abrir();
        plat::Decimal v, k;
        for (; !c.fim(); c.proximo()) {
            v += c.decimal(QString::fromLatin1(venda));
            k += c.decimal(QString::fromLatin1(comissao));
        }
        return v.paraTexto() + QLatin1Char('/') + k.paraTextoBrasil(2);
    };
    EXPECT_EQ(somar(13, "total_vendas", "total_comissao"), somar(14, "total_venda", "total_comissao"));
    EXPECT_EQ(somar(13, "total_vendas", "total_comissao"), QStringLiteral("95.00/9,50"));

    // Report 0 on A4: its rows form one group closed by "Sub total:" (addition, discount and total);
    // the closing "Total:" carries the total alone.
    relatorios::MontarConsultaVendas(0, filtro(), q);
    q.abrir();
    r = relatorios::RelatorioVendas(0, filtro(), false, q);
    ASSERT_EQ(r.grupos.size(), 1);
    // Without a day to head the group, the columns' header stays on every page.
    EXPECT_EQ(r.cabecalhoColunas.size(), 1);
    EXPECT_TRUE(r.grupos.at(0).cabecalho.isEmpty());
    plat::TContextoRelatorio ctx;
    ctx.relatorio = &r;
    ctx.registro = int(r.registros.size()) - 1;
    ctx.fimGrupo = int(r.registros.size());
    QStringList subtotal, total;
    for (const plat::TCelula& c : r.grupos.at(0).rodape.at(0).celulas)
        subtotal << c.textoEm(ctx);
    for (const plat::TCelula& c : r.resumo.last().celulas)
        total << c.textoEm(ctx);
    EXPECT_EQ(subtotal.join(QLatin1Char('|')), QStringLiteral("Sub total:|||0,00|0,00|60,00"));
    EXPECT_EQ(total.join(QLatin1Char('|')), QStringLiteral("Total:|||||60,00"));
}

TEST_F(Relatorios, EstoqueLinhasEPaginas)
{
    relatorios::TFiltroRelatorioEstoque f;
    f.empresa = 1;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    const auto contar = [](int indice, const relatorios::TFiltroRelatorioEstoque& fe) {
        plat::Consulta q;
        relatorios::MontarConsultaEstoque(indice, fe, q);
        q.abrir();
        return q.quantidade();
    };
    banco->executar(QStringLiteral(
        "insert into materiais (emp_001, mat_001, mat_004, mat_003, uni_001, sit_001, tipo) values (1, 4, '004', 'XAROPE', 1, 4, 'I');"
        "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, codigo_sistema)"
        " values (3, 1, 1, 1, 1);"
        "insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, data, id_usuario, id_fornecedor)"
        " values (1, 1, 5, 'E', '2026-03-02 10:00', 1, 1), (1, 1, 1, 'S', '2026-03-31 23:59:59', 1, null),"
        " (1, 1, 9, 'E', '2026-04-01 00:00', 1, 1);"));
    // Product 1 in two sectors gives two rows; product 3, the product side of a recipe, none.
    EXPECT_EQ(contar(0, f), 4);  // 1 twice, 2, 4 (no stock)
    f.tipoProduto = QStringLiteral("S");
    EXPECT_EQ(contar(0, f), 0);
    f.tipoProduto.clear();
    EXPECT_EQ(contar(1, f), 2);
    f.tipoMovimento = QStringLiteral("E");
    EXPECT_EQ(contar(2, f), 1);
    f.tipoMovimento.clear();
    EXPECT_EQ(contar(3, f), 1);
    EXPECT_EQ(contar(4, f), 4);
    EXPECT_EQ(contar(5, f), 4);  // product 1 in two sectors, 2, 3
    EXPECT_EQ(contar(6, f), 3);  // product 4 has no category
    EXPECT_EQ(contar(7, f), 1);
    f.fornecedor = 2;
    EXPECT_EQ(contar(7, f), 0);
    f.fornecedor = 0;

    // Enough products for a second page.
    banco->executar(QStringLiteral(
        "insert into materiais (emp_001, mat_001, mat_004, mat_003, uni_001, cat_001, sit_001, mat_008, tipo)"
        " select 1, 100 + g, lpad(g::text, 4, '0'), 'PRODUTO ' || g, 1, 1, 4, 2.00, 'P' from generate_series(1, 80) g;"
        "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade)"
        " select 100 + g, 1, 1, 1 from generate_series(1, 80) g;"));
    plat::Consulta q;
    relatorios::MontarConsultaEstoque(0, f, q);
    q.abrir();
    QTemporaryDir pasta;
    const QString arq = pasta.filePath(QStringLiteral("estoque.pdf"));
    plat::SalvarRelatorioPdf(relatorios::RelatorioEstoque(0, f, q), arq);
    const QString t = textoPdf(arq);
    EXPECT_TRUE(t.contains(QStringLiteral("RELATÓRIO DE ESTOQUE")));
    EXPECT_TRUE(t.contains(QStringLiteral("Página 1 de 2"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("QTD. TOTAL")));
    // The unit's sums: 80 × 2.00 + 10 × 5.00 + 5 × 5.00 + 3 × 40.00.
    EXPECT_TRUE(t.contains(QStringLiteral("355,00"))) << t.toStdString();
}

}  // namespace
