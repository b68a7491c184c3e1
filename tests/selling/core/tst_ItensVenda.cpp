// A sale's lines: the one read of the closing and its receipts (the lines that are not cancelled,
// with product, size name and add-ons, in one query) and the one insert of every writer (what it is
// given, the table's own values for the rest, and the sale's next numbers for unnumbered lines).
#include "FixtureNucleo.h"
#include "ItensVenda.h"

#include <DecimalTeste.h>
#include <Sql.h>

namespace {

using testsupport::D;

class ItensVenda : public TesteNucleo {
protected:
    void SetUp() override
    {
        TesteNucleo::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        banco->executar(QStringLiteral(
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (7, 1, 'COZINHA');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, id_setor) values "
            "(1, 1, 'PIZZA', '301', 7), (1, 2, null, '205', null), (2, 1, 'OUTRA', '9', null);"
            "insert into desc_tamanho_material values (1, 'Pequena', 'Média', null, 'Gigante', 'Família');"
            "insert into opcional (id_empresa, id_opcional, descricao, valor) values "
            "(1, 1, 'BORDA', 8.00), (1, 2, 'BACON', null), (1, 3, 'QUEIJO', 2.50);"
            "insert into venda (emp_001, ven_001, ven_024, sit_001) values (1, 5, 'M', 8), (2, 5, 'M', 8);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, acrescimo, "
            "  ite_006, sit_001, tamanho, b_venda_tamanho, item_fracionado, data_hora_lancamento) values "
            "(1, 5, 1, 1, 1.000, 40.00, 48.00, null, 8.00, ' SEM CEBOLA ', 4, 'M', true, null, '2027-01-02 20:00:01'),"
            "(1, 5, 2, 1, 0.500, 40.00, 20.00, 0.00, null, null, 4, 'G', true, 3, null),"
            "(1, 5, 3, 2, 2.000, 6.00, 12.00, 1.50, 0, '', 5, 'X', false, 0, null),"
            "(1, 5, 4, 1, 1.000, 40.00, 40.00, 0, 0, null, 2, null, null, null, null),"
            "(1, 5, 5, 1, 1.000, 40.00, 40.00, 0, 0, null, 0, null, null, null, null),"
            "(1, 5, 6, 99, 1.000, 40.00, 40.00, 0, 0, null, 4, null, null, null, null),"
            "(1, 5, 7, null, 1.000, 1.00, 1.00, 0, 0, null, 4, null, null, null, null),"
            "(2, 5, 1, 1, 1.000, 9.00, 9.00, 0, 0, null, 4, null, null, null, null);"
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
            "(1, 5, 1, 3), (1, 5, 1, 1), (1, 5, 2, 2), (1, 5, 2, 404), (1, 5, 4, 1), (2, 5, 1, 1);"));
    }

    // The stored row of a line, every column but its number, as text.
    QString linhaGuardada(int ven, int ite)
    {
        return banco->valor(QStringLiteral("select (to_jsonb(v) - 'ite_001')::text from vendaitem v "
                                           "where emp_001 = 1 and ven_001 = %1 and ite_001 = %2")
                                .arg(ven)
                                .arg(ite));
    }
};

TEST_F(ItensVenda, LeituraDasLinhasNaoCanceladasComProdutoTamanhoEOpcionaisNumaConsulta)
{
    plat::Conexao& c = banco->conexao();
    const long long antes = c.idasEVoltas();
    const QList<venda::TItemVenda> itens = venda::LerItens(1, 5, &c);
    EXPECT_EQ(c.idasEVoltas() - antes, 1);
    // Cancelled, pending and inactive lines (0 to 3) are left out, and so are lines without a product.
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0].nro_item, 1);
    EXPECT_EQ(itens[1].nro_item, 2);
    EXPECT_EQ(itens[2].nro_item, 3);

    const venda::TItemVenda& a = itens[0];
    EXPECT_EQ(a.id_material, 1);
    EXPECT_EQ(a.descricao, QStringLiteral("PIZZA"));
    EXPECT_EQ(a.cod_produto, QStringLiteral("301"));
    EXPECT_EQ(a.id_setor, 7);
    EXPECT_EQ(a.qtdevenda, D("1.000"));
    EXPECT_EQ(a.qtdevenda.escala(), 3);
    EXPECT_EQ(a.vlrvenda, D("40.00"));
    EXPECT_EQ(a.valor_total, D("48.00"));
    EXPECT_FALSE(a.desconto.has_value());
    EXPECT_EQ(a.acrescimo, D("8.00"));
    EXPECT_EQ(a.observacao, QStringLiteral(" SEM CEBOLA "));
    EXPECT_EQ(a.data_hora_lancamento, QDateTime(QDate(2027, 1, 2), QTime(20, 0, 1)));
    EXPECT_EQ(a.situacao, 4);
    EXPECT_EQ(a.status, QStringLiteral("ATIVO"));
    EXPECT_EQ(a.tamanho, QStringLiteral("M"));
    EXPECT_EQ(a.b_venda_tamanho, std::optional<bool>(true));
    EXPECT_EQ(a.nome_tamanho, QStringLiteral("Média"));
    EXPECT_FALSE(a.item_fracionado.has_value());
    EXPECT_FALSE(a.fracionado());
    // The add-ons in the order of their keys; one whose register row is gone is not read.
    ASSERT_EQ(a.opcionais.size(), 2);
    EXPECT_EQ(a.opcionais[0].id_opcional, 1);
    EXPECT_EQ(a.opcionais[0].descricao, QStringLiteral("BORDA"));
    EXPECT_EQ(a.opcionais[0].valor, std::optional<plat::Decimal>(D("8.00")));
    EXPECT_EQ(a.opcionais[1].id_opcional, 3);
    EXPECT_EQ(a.opcionais[1].valor, std::optional<plat::Decimal>(D("2.50")));

    const venda::TItemVenda& b = itens[1];
    EXPECT_EQ(b.desconto, std::optional<plat::Decimal>(D("0")));
    EXPECT_EQ(b.acrescimo, D("0"));
    EXPECT_TRUE(b.observacao.isNull());
    // A size the company left unnamed has no name.
    EXPECT_TRUE(b.nome_tamanho.isNull());
    EXPECT_EQ(b.item_fracionado, std::optional<int>(3));
    EXPECT_TRUE(b.fracionado());
    ASSERT_EQ(b.opcionais.size(), 1);
    EXPECT_FALSE(b.opcionais[0].valor.has_value());

    const venda::TItemVenda& x = itens[2];
    EXPECT_TRUE(x.descricao.isNull());
    EXPECT_EQ(x.id_setor, 0);
    EXPECT_EQ(x.situacao, 5);
    EXPECT_EQ(x.observacao, QString(QLatin1String("")));
    EXPECT_FALSE(x.observacao.isNull());
    EXPECT_TRUE(x.nome_tamanho.isNull());  // not one of the company's sizes
    EXPECT_EQ(x.b_venda_tamanho, std::optional<bool>(false));
    EXPECT_EQ(x.item_fracionado, std::optional<int>(0));
    EXPECT_FALSE(x.fracionado());
    EXPECT_TRUE(x.opcionais.isEmpty());

    EXPECT_TRUE(venda::LerItens(1, 6, &c).isEmpty());
}

// A line given nothing is the line the table makes of a bare insert with the three marks and the
// status: a writer that leaves a column alone gets what it got before it shared this insert.
TEST_F(ItensVenda, OQueNaoEDadoEOQueATabelaDa)
{
    plat::Conexao& c = banco->conexao();
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, sit_001) values (1, 6, 'B', 0);"
                                   "insert into vendaitem (emp_001, ven_001, ite_001, ite_008, ite_011, ite_012, sit_001) "
                                   "values (1, 6, 1, 'N', 'N', 'N', 4)"));
    venda::TNovaLinha l;
    l.lancamento_agora = false;
    EXPECT_EQ(venda::InserirItemVenda(c, 1, 6, l), 2);
    EXPECT_EQ(linhaGuardada(6, 2), linhaGuardada(6, 1));
}

// Every column as given: empty text stays empty text, no value stays none, money and quantities keep
// their places, and the moment is the one given, the transaction's, or none.
TEST_F(ItensVenda, CadaColunaComoFoiDada)
{
    plat::Conexao& c = banco->conexao();
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, sit_001) values (1, 6, 'B', 0)"));
    struct Caso {
        const char* nome;
        std::function<void(venda::TNovaLinha&)> preencher;
        const char* coluna;
        const char* esperado;  // the column as text; "<null>" for none
    };
    const QDateTime momento(QDate(2027, 3, 4), QTime(5, 6, 7, 890));
    const Caso casos[] = {
        {"quantity keeps its places", [](venda::TNovaLinha& l) { l.quantidade = D("0.333"); }, "ite_002", "0.333"},
        {"money", [](venda::TNovaLinha& l) { l.valor_total = D("12.5"); }, "ite_005", "12.50"},
        {"no discount", [](venda::TNovaLinha&) {}, "desconto", "<null>"},
        {"a discount of zero", [](venda::TNovaLinha& l) { l.desconto = D("0"); }, "desconto", "0.00"},
        {"an empty note", [](venda::TNovaLinha& l) { l.observacao = QString(QLatin1String("")); }, "ite_006", ""},
        {"no note", [](venda::TNovaLinha&) {}, "ite_006", "<null>"},
        {"a note with quotes, braces and a backslash",
         [](venda::TNovaLinha& l) { l.observacao = QStringLiteral("a \"b\", {c} \\ NULL ção"); }, "ite_006",
         "a \"b\", {c} \\ NULL ção"},
        {"a waiter of zero", [](venda::TNovaLinha& l) { l.id_garcom = 0; }, "gar_001", "0"},
        {"a mark", [](venda::TNovaLinha& l) { l.a_imprimir = QStringLiteral("S"); }, "ite_011", "S"},
        {"no status", [](venda::TNovaLinha& l) { l.situacao.reset(); }, "sit_001", "<null>"},
        {"no size flag", [](venda::TNovaLinha&) {}, "b_venda_tamanho", "<null>"},
        {"a size flag", [](venda::TNovaLinha& l) { l.b_venda_tamanho = false; }, "b_venda_tamanho", "false"},
        {"no 70 % mark", [](venda::TNovaLinha& l) { l.b_70pc_valor_unit.reset(); }, "b_70pc_valor_unit", "<null>"},
        {"the preparation mark", [](venda::TNovaLinha& l) { l.b_producao = false; }, "b_producao", "false"},
        {"the split group", [](venda::TNovaLinha& l) { l.item_fracionado = 4; }, "item_fracionado", "4"},
        {"the terminal", [](venda::TNovaLinha& l) { l.computador = QStringLiteral("CAIXA-2"); }, "ite_comp", "CAIXA-2"},
        {"the moment given", [&momento](venda::TNovaLinha& l) { l.data_hora_lancamento = momento; },
         "data_hora_lancamento", "2027-03-04 05:06:07.89"},
        {"no moment", [](venda::TNovaLinha& l) { l.lancamento_agora = false; }, "data_hora_lancamento", "<null>"},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        venda::TNovaLinha l;
        l.nro_item = ++n;
        caso.preencher(l);
        ASSERT_EQ(venda::InserirItemVenda(c, 1, 6, l), n);
        const QString valor = banco->valor(QStringLiteral("select coalesce(%1::text, '<null>') from vendaitem "
                                                          "where emp_001 = 1 and ven_001 = 6 and ite_001 = %2")
                                               .arg(QString::fromLatin1(caso.coluna))
                                               .arg(n));
        EXPECT_EQ(valor, QString::fromUtf8(caso.esperado));
    }
    // Without a moment given, the moment of the transaction that writes the line.
    plat::Transacao t(&c);
    venda::TNovaLinha l;
    const int numero = venda::InserirItemVenda(c, 1, 6, l);
    EXPECT_EQ(banco->valor(QStringLiteral("select data_hora_lancamento = localtimestamp from vendaitem "
                                          "where emp_001 = 1 and ven_001 = 6 and ite_001 = %1")
                               .arg(numero)),
              QStringLiteral("true"));
    t.confirmar();
}

// Unnumbered lines take the sale's next numbers in their order, after the largest one (a cancelled
// line's too); numbered ones keep theirs; one statement whatever their number.
TEST_F(ItensVenda, NumerosDasLinhasSemNumero)
{
    plat::Conexao& c = banco->conexao();
    auto linha = [](int numero, const char* nota) {
        venda::TNovaLinha l;
        l.nro_item = numero;
        l.observacao = QString::fromLatin1(nota);
        return l;
    };
    const long long antes = c.idasEVoltas();
    const QList<int> numeros =
        venda::InserirItensVenda(c, 1, 5, {linha(0, "a"), linha(20, "b"), linha(0, "c"), linha(-1, "d")});
    EXPECT_EQ(c.idasEVoltas() - antes, 1);
    EXPECT_EQ(numeros, (QList<int>{8, 20, 9, 10}));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ite_001 || ite_006, ',' order by ite_001) from vendaitem "
                                          "where emp_001 = 1 and ven_001 = 5 and ite_006 in ('a', 'b', 'c', 'd')")),
              QStringLiteral("8a,9c,10d,20b"));
    // The other company's sale of the same key numbers on its own.
    EXPECT_EQ(venda::InserirItemVenda(c, 2, 5, linha(0, "e")), 2);
    EXPECT_TRUE(venda::InserirItensVenda(c, 1, 5, {}).isEmpty());
}

}  // namespace
