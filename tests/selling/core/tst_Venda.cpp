// The sale model and its loader: the header as the closing screens show it, the active lines with
// their add-ons and the active advance payments of the company's sale, one query per part asked (the
// advance payments within the header's); and the figures the map, the item window and the closing
// take from it.
#include "FixtureNucleo.h"
#include "Venda.h"

#include <DecimalTeste.h>

namespace {

using testsupport::D;

class ModeloVenda : public TesteNucleo {
protected:
    void SetUp() override
    {
        TesteNucleo::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("ANA"), QStringLiteral("a2"));
        inserirUsuario(3, QStringLiteral("BETO"), QStringLiteral("b3"));
        banco->executar(QStringLiteral(
            "update usuarios set usu_002 = 'ANA', usu_003 = 'ANA MARIA' where usu_001 = 2;"
            "update usuarios set usu_002 = 'BETO' where usu_001 = 3;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 4);"
            "insert into materiais (emp_001, mat_001, mat_003) values (1, 1, 'CERVEJA'), (1, 2, 'PORCAO'), (2, 1, 'OUTRA');"
            "insert into clientes (emp_001, cli_001, cli_002, cli_004, cep_004) values "
            "(1, 7, 'JOSE PEREIRA', '123.456.789-09', 'RUA A');"
            "insert into opcional (id_empresa, id_opcional, descricao, valor) values "
            "(1, 1, 'BACON', 3.50), (1, 2, 'QUEIJO', 2.00);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, sit_001) values "
            "(1, 3, 'DINHEIRO', 1, false, 4), (1, 14, 'A RECEBER', 10, true, 4);"
            // The sale: table 3, customer 7 without a name or CPF of its own, a discount and an addition.
            "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_007, ven_008, ven_029, "
            "  ven_027, dat_001_1, nro_pessoas, nro_couvert_m, cli_001, id_vendedor, usu_001_1) values "
            "(1, 5, 'M', 11, 8, 52.25, 1.50, 3.75, 105, 'JANELA', '2026-12-18 12:00', 3, 2, 7, 3, 1);"
            // Another company's sale under the same key.
            "insert into venda (emp_001, ven_001, ven_024, sit_001, ven_009) values (2, 5, 'B', 8, 99.00);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, acrescimo, "
            "  sit_001, gar_001, ite_006, data_hora_lancamento, item_fracionado) values "
            "(1, 5, 1, 1, 2, 10.00, 20.00, 0, 0, 4, 2, 'GELADA', '2026-12-18 12:05', null), "
            "(1, 5, 2, 2, 1, 9.00, 9.00, 0, 0, 2, 3, null, '2026-12-18 12:01', null), "
            "(1, 5, 3, 2, 1, 30.00, 30.00, 1.00, 1.00, 4, 3, null, '2026-12-18 12:10', 0), "
            "(2, 5, 1, 1, 1, 99.00, 99.00, 0, 0, 4, 3, null, '2026-12-18 11:00', null);"
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
            "(1, 5, 3, 2), (1, 5, 3, 1), (1, 5, 2, 1), (2, 5, 1, 1);"
            "insert into venda_pag_antecipado (id_empresa, id_venda, id_formapgto, valor, id_situacao) values "
            "(1, 5, 3, 10.00, 4), (1, 5, 3, 5.00, 2), (1, 5, 14, 2.50, 4), (2, 5, 3, 1.00, 4);"));
    }
};

TEST_F(ModeloVenda, LidaUmaVezComUmaConsultaPorParte)
{
    plat::Conexao& c = banco->conexao();
    venda::TVenda v;
    long long antes = c.idasEVoltas();
    ASSERT_TRUE(venda::LerVenda(v, 1, 5, venda::Cabecalho, &c));
    EXPECT_EQ(c.idasEVoltas() - antes, 1);
    EXPECT_TRUE(v.linhas.isEmpty());

    EXPECT_EQ(v.id_venda, 5);
    EXPECT_EQ(v.sit_001, 8);
    EXPECT_EQ(v.nro_venda, 105);
    EXPECT_EQ(v.tipo_venda, QStringLiteral("M"));
    EXPECT_EQ(v.nro_mesa, 3);
    EXPECT_EQ(v.descricao_mesa, QStringLiteral("MESA 03"));
    EXPECT_EQ(v.nro_nome_mesa, QStringLiteral("MESA 03 JANELA"));
    EXPECT_EQ(v.usu_001_1, 1);
    EXPECT_EQ(v.valor_venda, D("52.25"));
    EXPECT_EQ(v.desconto_venda, D("1.50"));
    EXPECT_EQ(v.acrescimo_venda, D("3.75"));
    // Only the active lines count, and only the active advance payments.
    EXPECT_EQ(v.nro_itens, 2);
    EXPECT_EQ(v.total_itens, D("50.00"));
    EXPECT_EQ(v.valor_desconto_itens, D("1.00"));
    EXPECT_EQ(v.valor_antecipado, D("12.50"));
    // The first waiter of the active lines by launch time; the seller is the sale's own.
    EXPECT_EQ(v.usu_002, QStringLiteral("ANA"));
    EXPECT_EQ(v.nome_vendendor, QStringLiteral("ANA MARIA"));
    EXPECT_EQ(v.vendedor, QStringLiteral("BETO"));
    // The customer's name and CPF stand in for the sale's, which has none.
    EXPECT_EQ(v.nome_cliente, QStringLiteral("JOSE PEREIRA"));
    EXPECT_EQ(v.cpf_cliente, QStringLiteral("123.456.789-09"));
    EXPECT_EQ(v.cpf_venda, QString());
    EXPECT_EQ(v.endereco_cliente, QStringLiteral("RUA A"));
    EXPECT_EQ(v.nro_pessoas, 3);
    EXPECT_TRUE(v.pessoas_informadas);
    EXPECT_EQ(v.nro_couvert_m, 2);

    antes = c.idasEVoltas();
    ASSERT_TRUE(venda::LerVenda(v, 1, 5, venda::Tudo, &c));
    // The advance payments come within the header's row.
    EXPECT_EQ(c.idasEVoltas() - antes, 3);
    ASSERT_EQ(v.linhas.size(), 2);
    EXPECT_EQ(v.linhas.at(0).nro_item, 1);
    EXPECT_EQ(v.linhas.at(0).descricao_item, QStringLiteral("CERVEJA"));
    EXPECT_EQ(v.linhas.at(0).qtdevenda, D("2"));
    EXPECT_EQ(v.linhas.at(0).valor_total, D("20.00"));
    EXPECT_EQ(v.linhas.at(0).nome_garcom, QStringLiteral("ANA"));
    EXPECT_EQ(v.linhas.at(0).observacao, QStringLiteral("GELADA"));
    EXPECT_EQ(v.linhas.at(1).nro_item, 3);
    EXPECT_EQ(v.linhas.at(1).desconto, D("1.00"));
    EXPECT_EQ(v.linhas.at(1).acrescimo, D("1.00"));
    EXPECT_EQ(v.linhas.at(1).item_fracionado, 0);
    // The add-ons of the active lines, in line and add-on order; the cancelled line's are gone.
    ASSERT_EQ(v.opcionais.size(), 2);
    EXPECT_EQ(v.opcionais.at(0).nro_item, 3);
    EXPECT_EQ(v.opcionais.at(0).descricao, QStringLiteral("BACON"));
    EXPECT_EQ(v.opcionais.at(0).valor, D("3.50"));
    EXPECT_EQ(v.opcionais.at(1).descricao, QStringLiteral("QUEIJO"));
    ASSERT_EQ(v.antecipados.size(), 2);
    EXPECT_EQ(v.antecipados.at(0).desc_formapgto, QStringLiteral("DINHEIRO"));
    EXPECT_TRUE(v.antecipados.at(0).dinheiro);
    EXPECT_EQ(v.antecipados.at(0).valor, D("10.00"));
    EXPECT_TRUE(v.antecipados.at(1).fiado);
    EXPECT_FALSE(v.antecipados.at(1).dinheiro);
    EXPECT_EQ(v.antecipados.at(1).valor, D("2.50"));
    // Asked alone, they are the same, in a query of their own.
    venda::TVenda so;
    antes = c.idasEVoltas();
    ASSERT_TRUE(venda::LerVenda(so, 1, 5, venda::Antecipados, &c));
    EXPECT_EQ(c.idasEVoltas() - antes, 1);
    ASSERT_EQ(so.antecipados.size(), 2);
    EXPECT_EQ(so.antecipados.at(0).id_venda_pag_antecipado, v.antecipados.at(0).id_venda_pag_antecipado);
    EXPECT_EQ(so.antecipados.at(1).id_formapgto, 14);
    EXPECT_EQ(so.antecipados.at(1).desc_formapgto, QStringLiteral("A RECEBER"));

    // A table that never had its count of people reads 0 people, and says so.
    banco->executar(QStringLiteral("update venda set nro_pessoas = null where emp_001 = 1"));
    ASSERT_TRUE(venda::LerVenda(v, 1, 5, venda::Cabecalho, &c));
    EXPECT_EQ(v.nro_pessoas, 0);
    EXPECT_FALSE(v.pessoas_informadas);

    // A sale without an active line is not read, and the model keeps what it had.
    banco->executar(QStringLiteral("update vendaitem set sit_001 = 2 where emp_001 = 1"));
    EXPECT_FALSE(venda::LerVenda(v, 1, 5, venda::Tudo, &c));
    EXPECT_EQ(v.nro_itens, 2);
    EXPECT_EQ(v.linhas.size(), 2);
}

TEST_F(ModeloVenda, FigurasDoMapaDaJanelaEDoFechamento)
{
    venda::TVenda v;
    ASSERT_TRUE(venda::LerVenda(v, 1, 5, venda::Cabecalho, &banco->conexao()));
    // The charge and the cover as the closing sets them, and its figures: 52,25 + 5,22 + 30,00 for
    // three people; the advance payments count only in the value still due per person.
    venda::DefinirTaxaECouvert(v, true, true, D("15.00"), D("10.00"));
    EXPECT_EQ(v.valor_tx, D("5.22"));
    v.total_pago_antecipado = v.valor_antecipado;
    venda::CalcularTotais(v);
    EXPECT_EQ(v.total_couvert, D("30.00"));
    EXPECT_EQ(v.valor_total_venda, D("87.47"));
    EXPECT_EQ(v.valor_pessoa_total, D("29.16"));
    EXPECT_EQ(v.valor_pessoa, D("24.99"));

    // The map and the item window: the charge shown added to what is still due, or not at all.
    venda::TTotaisTela t = venda::TotaisTela(&v);
    EXPECT_EQ(t.servico, D("5.22"));
    EXPECT_EQ(t.total, D("52.25"));
    EXPECT_EQ(t.a_pagar, D("44.97"));
    EXPECT_EQ(t.antecipado, D("12.50"));
    EXPECT_EQ(t.pessoas, 3);
    EXPECT_EQ(venda::ValorCelula(v), D("57.47"));
    venda::DefinirTaxaECouvert(v, false, false, D("15.00"), D("10.00"));
    t = venda::TotaisTela(&v);
    EXPECT_EQ(t.servico, D("0"));
    EXPECT_EQ(t.a_pagar, D("39.75"));
    EXPECT_EQ(venda::ValorCelula(v), D("52.25"));
    EXPECT_EQ(v.couvert_m, D("0"));
    // No sale selected: nothing.
    t = venda::TotaisTela(nullptr);
    EXPECT_EQ(t.total, D("0"));
    EXPECT_EQ(t.pessoas, 0);
}

}  // namespace
