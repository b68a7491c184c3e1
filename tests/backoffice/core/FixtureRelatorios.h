/*
 * Fills a test database with fixed rows whose dates and amounts let a report be checked by simple
 * sums, and gives short ways to run a report's query and read it back. SetUp runs the base
 * fixture's first, then one batch of inserts that builds on its companies. A test takes the filter
 * for company 1 in March 2026 and passes it with a report's index to linhas() or quantidade(),
 * which have a fresh query built from them and open it. linhas() leaves the opening and reading to
 * linhasDaConsulta(), which also serves queries built elsewhere. textoPdf() stands apart and reads
 * a finished PDF through an external program.
 */
#pragma once
// The sales and stock reports on a month of fixture sales: a table's sale with two cash items, the
// last half-second of the month and the first instant of the next, a delivery without a cash
// register, a cancelled sale, another company's; payables, notes in and out. The reports' rules are
// tested on the core's start (tests/backoffice/core), their forms on the shell's.
#include "FixtureBackofficeNucleo.h"

#include <RelatoriosVendas.h>
#include <Sql.h>

#include <QProcess>
#include <QStringList>

// A PDF's text as pdftotext lays it out.
inline QString textoPdf(const QString& arquivo)
{
    QProcess p;
    // The final "-" makes pdftotext write to its standard output instead of a file, and -layout
    // keeps columns side by side, so a test can look for a whole printed row.
    p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // Waits at most 30 seconds, and the outcome is not reported: if the program cannot be started
    // the text comes back empty, and after a timeout it holds only what had arrived by then.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows of a report's query, opened here, each as the named fields' values joined by ";".
inline QStringList linhasDaConsulta(plat::Consulta& q, const QStringList& campos)
{
    // The query must arrive with its SQL and parameters set. Opening leaves it on the first row,
    // so the loop reads before it advances, and a result without rows gives an empty list.
    q.abrir();
    QStringList r;
    for (; !q.fim(); q.proximo()) {
        QStringList l;
        for (const QString& c : campos)
            l << plat::VariantTexto(q.valor(c));
        r << l.join(QLatin1Char(';'));
    }
    return r;
}

template <class Base>
class TesteRelatoriosSobre : public TesteBackofficeSobre<Base> {
protected:
    void SetUp() override
    {
        TesteBackofficeSobre<Base>::SetUp();
        // Parent rows come before those that refer to them. Sale 1 adds up: its items of 15.00 and
        // 40.00 make 55.00, its cash entries of 30.00 and 25.00 make the same, and its ven_008 of
        // 5.50 is a tenth of it. Its third item, 45.00 with sit_001 = 2, is outside that total.
        // Rows that a March report of company 1 might take in wrongly carry amounts that stand out
        // in a sum, such as 500.00 for sale 3 and 99.00 for company 2. Changing an amount here
        // changes the totals that tests expect.
        this->banco->executar(QStringLiteral(
            "update empresas set comissao_vendedor = 10 where emp_001 = 1;"
            "insert into usuarios (usu_001, usu_002, usu_003, sit_001) values (1, 'CAIXA', 'caixa', 4), (10, 'GARCOM A', 'garcoma', 4),"
            " (11, 'VENDEDOR B', 'vendb', 4);"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'BEBIDAS', 4), (1, 2, 'PRATOS', 4);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);"
            "insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao) values (1, 1, 'GERAL', 4),"
            " (2, 1, 'BAR', 4);"
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, id_situacao)"
            " values (1, 1, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', 4);"
            "insert into materiais (emp_001, mat_001, mat_004, mat_003, cat_001, uni_001, mat_008, mat_012, sit_001, tipo,"
            " mat_014, id_fornecedor) values"
            " (1, 1, '001', 'REFRIGERANTE', 1, 1, 5.00, 2.00, 4, 'P', 1, null),"
            " (1, 2, '002', 'FILE', 2, 1, 40.00, 0, 4, 'P', null, 1),"
            " (1, 3, '003', 'PORCAO SERVICO', 2, 1, 10.00, 4, 4, 'S', null, null);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values"
            " (1, 1, 1, 10), (1, 2, 1, 5), (2, 1, 1, 3);"
            "insert into formapgto (emp_001, for_001, for_002, sit_001) values (1, 1, 'DINHEIRO', 4);"
            "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (1, 1, 'CLIENTE X', 4);"
            "insert into caixa (id_empresa, id_caixa, data_abertura, id_usuario, id_situacao)"
            " values (1, 1, '2026-03-01 08:00', 1, 1), (2, 1, '2026-03-01 08:00', 1, 1);"
            // 1: a table's sale with two cash items; 2: the last half-second of the month; 3: the first
            // instant of the next; 4: a delivery without cash register; 5: a cancelled sale; 9: the other company.
            "insert into venda (emp_001, ven_001, ven_004, ven_024, sit_001, ven_008, ven_009, id_vendedor, ven_029,"
            " cli_001, ven_037, ven_038, tipofiscal, numero_cupom) values"
            " (1, 1, '2026-03-10 12:00', 'M', 1, 5.50, 55.00, 11, 101, 1, '2026-03-10 12:05', 'CHAVE1', 'NFCE', 7),"
            " (1, 2, '2026-03-31 23:59:59.5', 'B', 1, 0, 5.00, null, 102, null, null, null, null, null),"
            " (1, 3, '2026-04-01 00:00', 'B', 1, 0, 500.00, 11, 103, null, null, null, null, null),"
            " (1, 4, '2026-03-15 18:00', 'D', 1, 0, 35.00, 11, 104, null, null, null, null, null),"
            " (1, 5, '2026-03-12 20:00', 'M', 2, 0, 80.00, null, 105, null, null, null, null, null),"
            " (2, 9, '2026-03-10 12:00', 'B', 1, 0, 99.00, null, 109, null, null, null, null, null);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, acrescimo, gar_001,"
            " sit_001) values"
            " (1, 1, 1, 1, 3, 5.00, 15.00, 0, 0, 10, 4), (1, 1, 2, 2, 1, 40.00, 40.00, 0, 0, 10, 4),"
            " (1, 1, 3, 1, 9, 5.00, 45.00, 0, 0, 10, 2),"
            " (1, 2, 1, 1, 1, 5.00, 5.00, 0, 0, null, 4),"
            " (1, 3, 1, 1, 100, 5.00, 500.00, 0, 0, null, 4),"
            " (1, 4, 1, 1, 7, 5.00, 35.00, 0, 0, null, 4),"
            " (1, 5, 1, 2, 2, 40.00, 80.00, 0, 0, null, 2),"
            " (2, 9, 1, 1, 50, 1.98, 99.00, 0, 0, null, 4);"
            "insert into materiais (emp_001, mat_001, mat_004, mat_003, sit_001) values (2, 1, '001', 'OUTRA', 4);"
            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, data,"
            " id_venda, observacao) values"
            " (1, 1, 1, 'E', 'V', 30.00, 1, '2026-03-10 12:10', 1, null),"
            " (1, 1, 2, 'E', 'V', 25.00, 1, '2026-03-10 12:10', 1, null),"
            " (1, 1, 3, 'E', 'V', 5.00, 1, '2026-03-31 23:59:59.6', 2, null),"
            " (1, 1, 4, 'E', 'V', 500.00, 1, '2026-04-01 00:00', 3, null),"
            " (1, 1, 5, 'S', 'R', 20.00, 1, '2026-03-11 10:00', null, 'SANGRIA DO DIA'),"
            " (2, 1, 1, 'E', 'V', 99.00, 1, '2026-03-10 12:10', 9, null);"
            "insert into trocogarcom (id_trocogarcom, id_caixa, id_empresa, id_usuario, id_venda, valor)"
            " values (1, 1, 1, 10, 1, 3.00);"
            "insert into venda_pag_antecipado (id_venda_pag_antecipado, id_venda, id_empresa, id_formapgto, valor, data_hora,"
            " id_situacao, id_usuario) values (1, 1, 1, 1, 20.00, '2026-03-10 11:00', 4, 1);"
            "insert into cpagar (id_cpagar, id_empresa, descricao, valor, valor_pago, data, data_vencimento, data_pagamento,"
            " id_situacao) values"
            " (1, 1, 'ALUGUEL', 30.00, 30.00, '2026-03-01', '2026-03-10', '2026-03-10 09:00', 7),"
            " (2, 1, 'LUZ', 12.00, null, '2026-03-01', '2026-04-01', null, 4),"
            " (3, 1, 'AGUA', 8.00, null, '2026-03-01', '2026-03-31', null, 4);"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'VENDA DE MERCADORIA');"
            "insert into nota_saida (id_nota_saida, id_empresa, id_cliente, id_usuario, id_situacao, numero, serie, modelo_especie,"
            " cfop, data_emissao, data_saida, valor_total) values"
            " (1, 1, 1, 1, 11, 123, 1, '55', '5102', '2026-03-05', '2026-03-05', 100.00),"
            " (2, 1, 1, 1, 11, 124, 1, '55', '5102', '2026-04-01', '2026-04-01', 70.00);"
            "insert into nota_entrada (id_nota_entrada, id_empresa, id_fornecedor, id_usuario, id_situacao, numero, data_emissao,"
            " data_entrada, valor_total) values (1, 1, 1, 1, 1, 555, '2026-03-18', '2026-03-20', 60.00);"
            "insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, quantidade, valor_unitario,"
            " valor_base_pis_cofins, descricao_fornecedor, unidade, id_situacao) values (1, 1, 1, 2, 2, 30.00, 60.00, 'FILE MIGNON', 'KG', 4);"));
    }

    using TFiltroRelatorioVendas = relatorios::TFiltroRelatorioVendas;

    TFiltroRelatorioVendas filtro() const
    {
        // The filter's other fields keep their defaults, and the caller gets its own copy to
        // narrow further. The end is a date without a time, which the rows test closely: sale 2,
        // at 23:59:59.5 on the 31st, would be lost by a limit of 23:59:59, and sale 3, at midnight
        // on April 1, would be let in by a limit that includes that instant. Between them, the
        // sales of company 1 with sit_001 = 1 come to 55.00 + 5.00 + 35.00 = 95.00 for March.
        TFiltroRelatorioVendas f;
        f.empresa = 1;
        f.inicio = QDate(2026, 3, 1);
        f.fim = QDate(2026, 3, 31);
        return f;
    }

    // The rows of report `indice`, each as "field=value" of the named fields joined by ";".
    QStringList linhas(int indice, const TFiltroRelatorioVendas& f, const QStringList& campos)
    {
        plat::Consulta q;
        relatorios::MontarConsultaVendas(indice, f, q);
        // The strings hold the values alone, in the order of campos and without the field names: a
        // row with mat_004 and mat_003 asked for reads "001;REFRIGERANTE".
        return linhasDaConsulta(q, campos);
    }

    int quantidade(int indice, const TFiltroRelatorioVendas& f)
    {
        plat::Consulta q;
        relatorios::MontarConsultaVendas(indice, f, q);
        // The count is asked for only once the query is open, since it belongs to the result and
        // not to the SQL.
        q.abrir();
        return q.quantidade();
    }
};
