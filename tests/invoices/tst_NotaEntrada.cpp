// Incoming invoices typed in: the line computation as a table, the plate state, the apportioning of
// freight and insurance with the header's totals and the renumbering on the real database, and the
// header, line, reference and instalment editors driven headless.
#include "FixtureBackoffice.h"
#include "NotaEntrada.h"
#include "frmDetalheNotaEntradaDocReferenciado.h"
#include "frmDetalheNotaEntradaDuplicata.h"
#include "frmDetalheNotaEntradaItem.h"
#include "frmDetalheNotaFiscalEntrada.h"

#include <Abortou.h>
#include <DecimalTeste.h>
#include <EdicaoNumero.h>
#include <Relogio.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

using plat::Decimal;
using testsupport::D;

}  // namespace

TEST(NotaEntradaCalculo, Itens)
{
    const struct {
        const char* nome;
        int regime, cst, csosn;
        const char *quantidade, *unitario, *desconto, *despesas, *aliq, *reducao, *pis, *cofins;
        const char *total, *subtotal, *perc, *icms, *base_icms, *valor_pis, *valor_cofins;
    } casos[] = {
        {"desconto", 3, 0, 0, "2", "10.00", "1.00", "0", "0", "0", "0", "0", "19.00", "20.00", "5.00", "0.00", "19.00", "0.00", "0.00"},
        {"CST 20 com base cheia guardada", 3, 20, 0, "1", "100.00", "0", "0", "18", "33.33", "0", "0", "100.00", "100.00", "0.00",
         "12.00", "100.00", "0.00", "0.00"},
        {"centavo mínimo", 3, 0, 0, "1", "0.04", "0", "0", "12", "0", "0", "0", "0.04", "0.04", "0.00", "0.01", "0.04", "0.00", "0.00"},
        {"CST 40 sem ICMS, PIS e COFINS sempre", 3, 40, 0, "1", "100.00", "0", "0", "18", "0", "1.65", "7.6", "100.00", "100.00",
         "0.00", "0.00", "100.00", "1.65", "7.60"},
        {"simples só com CSOSN 101", 1, 0, 101, "1", "50.00", "0", "0", "10", "0", "0", "0", "50.00", "50.00", "0.00", "5.00",
         "50.00", "0.00", "0.00"},
        {"simples com CSOSN 102", 1, 0, 102, "1", "50.00", "0", "0", "10", "0", "0", "0", "50.00", "50.00", "0.00", "0.00", "50.00",
         "0.00", "0.00"},
        {"sem CST conta como 00", 3, 0, 0, "3", "10.00", "0", "1.50", "10", "0", "0", "0", "31.50", "30.00", "0.00", "3.15", "31.50",
         "0.00", "0.00"},
        {"sem valores", 3, 0, 0, "0", "0", "0", "0", "18", "0", "0", "0", "0.00", "0.00", "100.00", "0.00", "0.00", "0.00", "0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfentrada::TCalculoItem i;
        i.quantidade = D(c.quantidade);
        i.valor_unitario = D(c.unitario);
        i.valor_desconto = D(c.desconto);
        i.valor_despesas = D(c.despesas);
        i.icms_aliq = D(c.aliq);
        i.icms_aliq_reducao = D(c.reducao);
        i.pis_aliq = D(c.pis);
        i.cofins_aliq = D(c.cofins);
        i.cst = c.cst;
        i.csosn = c.csosn;
        nfentrada::CalcularItem(i, c.regime, true);
        EXPECT_EQ(i.valor_total, D(c.total));
        EXPECT_EQ(i.valor_subtotal, D(c.subtotal));
        EXPECT_EQ(i.valor_desconto_perc, D(c.perc));
        EXPECT_EQ(i.valor_icms, D(c.icms));
        EXPECT_EQ(i.valor_base_icms, D(c.base_icms));
        EXPECT_EQ(i.valor_base_pis_cofins, D(c.total));
        EXPECT_EQ(i.valor_pis, D(c.valor_pis));
        EXPECT_EQ(i.valor_cofins, D(c.valor_cofins));
    }
    // Bases not owned by the computation stay as typed.
    nfentrada::TCalculoItem i;
    i.quantidade = D("2");
    i.valor_unitario = D("10.00");
    i.valor_base_icms = D("7.00");
    nfentrada::CalcularItem(i, 3, false);
    EXPECT_EQ(i.valor_base_icms, D("7.00"));
    EXPECT_EQ(i.valor_total, D("20.00"));
    Decimal v;
    nfentrada::CalcularICMS(QStringLiteral("90"), D("18"), D("100"), D("33.33"), v);
    EXPECT_EQ(v, D("12.00"));
    EXPECT_EQ(nfentrada::SituacaoICMS(3, 0, 0), QStringLiteral("00"));
    EXPECT_EQ(nfentrada::SituacaoICMS(1, 20, 101), QStringLiteral("101"));
}

TEST(NotaEntradaCalculo, UFDaPlaca)
{
    for (const char* uf : {"", "SP", "EX", "TO", "DF"})
        EXPECT_TRUE(nfentrada::UFPlacaValida(QString::fromLatin1(uf))) << uf;
    for (const char* uf : {"sp", "Sp", "XX", "S", " SP"})
        EXPECT_FALSE(nfentrada::UFPlacaValida(QString::fromLatin1(uf))) << uf;
}

class NotaEntrada : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        banco->executar(QStringLiteral(
            "update empresas set crt_codigo = 3 where emp_001 = 1;"
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, cnpj, endereco_logradouro, "
            "endereco_numero, endereco_cidade, inscricao_estadual, id_situacao) values "
            "(1, 1, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', '11222333000181', 'RUA A', '10', 'SAO PAULO', '123', 4), "
            "(1, 2, 'TRANSPORTES SA', 'TRANSPORTES', '44555666000199', null, null, null, '456', 4);"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('1102', 'COMPRA PARA COMERCIALIZACAO');"
            "insert into cst_icms (icm_codigo, icm_descricao) values (0, 'TRIBUTADA INTEGRALMENTE'), (20, 'COM REDUCAO');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_008, mat_012, id_setor, uni_001, cst_consumidor, "
            "icms, sit_001) values (1, 1, 'CERVEJA', 'CERV1', 8.50, 4.00, 1, 1, 0, 18, 4), "
            "(1, 2, 'VELHO', 'V2', 1.00, 1.00, 1, 1, 0, 0, 3);"
            "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, id_unidade, id_setor, id_situacao) "
            "values (1, 5, 'FARINHA', 3.20, 1, 1, 4);"));
    }

    int nota(const char* produtos = "0", const char* emissao = "2026-12-10", int numero = 100)
    {
        return banco
            ->valor(QStringLiteral("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero, data_emissao, cfop, "
                                   "valor_produtos) values (1, 1, 1, %1, '%2', '1102', %3) returning id_nota_entrada")
                        .arg(numero)
                        .arg(QString::fromLatin1(emissao), QString::fromLatin1(produtos)))
            .toInt();
    }

    void linha(int id, int item, const char* total, const char* peso = "0", int situacao = 4)
    {
        banco->executar(QStringLiteral("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, unidade, "
                                       "quantidade, valor_unitario, valor_total, peso_unitario_bruto, id_situacao) values "
                                       "(%1, 1, %2, 1, 'UN', 1, %3, %3, %4, %5)")
                            .arg(id)
                            .arg(item)
                            .arg(QString::fromLatin1(total), QString::fromLatin1(peso))
                            .arg(situacao));
    }

    QString rateio(int id)
    {
        return banco->valor(QStringLiteral("select string_agg(item || ':' || valor_frete || '/' || valor_seguro, ' ' order by item) "
                                           "from nota_entrada_item where id_nota_entrada = %1")
                                .arg(id));
    }
};

TEST_F(NotaEntrada, RateioDeFreteESeguro)
{
    const struct {
        const char* nome;
        const char* produtos;
        QList<QPair<const char*, const char*>> linhas;  // total, gross weight
        const char* frete;
        const char* seguro;
        const char* esperado;
    } casos[] = {
        {"por peso", "100.00", {{"30.00", "1"}, {"70.00", "3"}}, "10.00", "0", "1:2.50/0.00 2:7.50/0.00"},
        {"por valor", "100.00", {{"30.00", "0"}, {"70.00", "0"}}, "10.00", "0", "1:3.00/0.00 2:7.00/0.00"},
        {"resto na linha 1", "30.00", {{"10.00", "0"}, {"10.00", "0"}, {"10.00", "0"}}, "10.00", "0",
         "1:3.34/0.00 2:3.33/0.00 3:3.33/0.00"},
        {"primeira linha de nota nova", "0", {{"50.00", "0"}}, "10.00", "5.00", "1:10.00/5.00"},
        {"valor dos produtos diferente das linhas", "100.00", {{"30.00", "0"}, {"60.00", "0"}}, "0", "10.00",
         "1:0.00/4.00 2:0.00/6.00"},
        {"linhas sem valor", "0", {{"0", "0"}, {"0", "0"}}, "10.00", "2.00", "1:10.00/2.00 2:0.00/0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = nota(c.produtos);
        int item = 0;
        for (const auto& [total, peso] : c.linhas)
            linha(id, ++item, total, peso);
        nfentrada::RateiaFreteSeguro(id, {D(c.frete), D(c.seguro), D(c.produtos)});
        EXPECT_EQ(rateio(id), QString::fromLatin1(c.esperado));
    }
}

TEST_F(NotaEntrada, RemocaoRenumeraETotaliza)
{
    const int id = nota("30.00");
    linha(id, 1, "10.00");
    linha(id, 2, "10.00");
    linha(id, 3, "10.00");
    banco->executar(QStringLiteral("update nota_entrada_item set valor_icms = item, valor_desconto = 1 where item = 3"));
    nfentrada::TTotaisNota t;
    nfentrada::RemoverItemNota(nfentrada::TTabelaNota::Itens, id, 1, {D("10.00"), D("0"), D("30.00")}, &t);
    // The former lines 2 and 3 are 1 and 2; shared by the products value held before the removal,
    // the new line 1 takes the remainder.
    EXPECT_EQ(rateio(id), QStringLiteral("1:6.67/0.00 2:3.33/0.00"));
    EXPECT_EQ(t.valor_produtos, D("20.00"));
    EXPECT_EQ(t.valor_total, D("30.00"));  // freight + lines
    EXPECT_EQ(t.valor_icms, D("3.00"));
    EXPECT_EQ(banco->valor(QStringLiteral("select valor_produtos || ' ' || valor_total || ' ' || valor_icms || ' ' || valor_desconto "
                                          "|| ' ' || valor_frete from nota_entrada where id_nota_entrada = %1")
                               .arg(id)),
              QStringLiteral("20.00 30.00 3.00 1.00 10.00"));
    banco->executar(QStringLiteral("insert into nota_entrada_duplicata (id_nota_entrada, id_empresa, item, numero_duplicata, "
                                   "data_vencimento, valor) values (%1, 1, 1, 'A', '2026-12-20', 10), (%1, 1, 2, 'B', "
                                   "'2026-12-21', 10), (%1, 1, 3, 'C', '2026-12-22', 10)")
                        .arg(id));
    nfentrada::RemoverItemNota(nfentrada::TTabelaNota::Duplicatas, id, 2, {}, nullptr);
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(item || numero_duplicata, ' ' order by item) from nota_entrada_duplicata")),
              QStringLiteral("1A 2C"));
}

TEST_F(NotaEntrada, NumeroRepetidoDoFornecedorNoAno)
{
    const int primeira = nota("0", "2026-03-10", 100);
    EXPECT_FALSE(nfentrada::NumeroDuplicado(primeira, 1, 100, QDate(2026, 3, 10)));
    EXPECT_TRUE(nfentrada::NumeroDuplicado(0, 1, 100, QDate(2026, 12, 1)));
    EXPECT_FALSE(nfentrada::NumeroDuplicado(0, 1, 100, QDate(2025, 12, 1)));
    EXPECT_FALSE(nfentrada::NumeroDuplicado(0, 2, 100, QDate(2026, 12, 1)));
    EXPECT_FALSE(nfentrada::NumeroDuplicado(0, 1, 101, QDate(2026, 12, 1)));
}

TEST_F(NotaEntrada, CabecalhoConfereEGrava)
{
    nota("0", "2026-01-05", 100);
    TfrmDetalheNotaFiscalEntrada f(nullptr, 1, 0);
    ASSERT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O campo obrigatório ID Fornecedor não foi preenchido!")});
    }
    f.edFornecedor->setText(QStringLiteral("1"));
    f.FornecedorMudou();
    EXPECT_EQ(f.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA LTDA"));
    EXPECT_EQ(f.lbCnpjFornecedor->text(), QStringLiteral("11222333000181"));
    EXPECT_EQ(f.lbEnderecoFornecedor->text(), QStringLiteral("RUA A 10 SAO PAULO"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O campo obrigatório Número não foi preenchido!")});
    }
    f.edNumero->setText(QStringLiteral("100"));
    {
        // Same supplier and year: a warning that does not block.
        testsupport::RespondedorTeste r;
        r.esperar();
        f.NumeroMudou();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Já existe uma nota com esse número para este fornecedor!")});
    }
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O campo obrigatório CFOP não foi preenchido!")});
    }
    f.edCfop->setText(QStringLiteral("1102"));
    f.CfopMudou();
    EXPECT_EQ(f.lbCfop->text(), QStringLiteral("COMPRA PARA COMERCIALIZACAO"));
    f.edTransportador->setText(QStringLiteral("2"));
    f.TransportadorMudou();
    EXPECT_EQ(f.lbIeTransportador->text(), QStringLiteral("456"));
    f.edPlacaUF->setText(QStringLiteral("sp"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("UF da placa do veículo de transporte inválida!")});
    }
    f.edPlacaUF->setText(QStringLiteral("SP"));
    f.Salvar();
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select numero || ' ' || id_usuario || ' ' || id_situacao || ' ' || cfop || ' ' || "
                                          "id_transportador || ' ' || transp_placa_uf || ' ' || transp_modalidade || ' ' || "
                                          "tipo_pagamento || ' ' || serie || ' ' || (data_entrada = current_date) "
                                          "from nota_entrada where id_nota_entrada > 1")),
              QStringLiteral("100 1 0 1102 2 SP 1 0 1 true"));
}

TEST_F(NotaEntrada, DuplicatasEDocumentosReferenciados)
{
    const int id = nota("300.00");
    banco->executar(QStringLiteral("update nota_entrada set valor_total = 300 where id_nota_entrada = %1").arg(id));
    {
        TfrmDetalheNotaEntradaDuplicata f(nullptr, id, 0);
        EXPECT_EQ(f.edValor->valor(), D("300.00"));
        f.edNumero->setText(QStringLiteral("1/2"));
        f.edValor->definirValor(D("100.00"));
        f.Salvar();
    }
    {
        TfrmDetalheNotaEntradaDuplicata f(nullptr, id, 0);
        EXPECT_EQ(f.edValor->valor(), D("200.00"));
        EXPECT_EQ(f.edVencimento->date(), plat::Hoje());
        f.edNumero->setText(QStringLiteral("2/2"));
        f.edValor->definirValor(D("0"));
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor inválido")});
    }
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(item || ':' || numero_duplicata || ':' || valor, ' ') "
                                          "from nota_entrada_duplicata")),
              QStringLiteral("1:1/2:100.00"));
    TfrmDetalheNotaEntradaDocReferenciado d(nullptr, id, 0);
    d.edChave->setText(QString(43, QLatin1Char('3')));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A chave da NFe/SAT é inválida!")});
    }
    d.cbTipoDoc->setCurrentIndex(1);
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Informe o número do ECF!")});
    }
    d.cbTipoDoc->setCurrentIndex(0);
    d.edChave->setText(QString(44, QLatin1Char('3')));
    d.Salvar();
    EXPECT_EQ(banco->valor(QStringLiteral("select item || tipo_doc || length(chave_nfe) from nota_entrada_doc_referenciado")),
              QStringLiteral("1NFE44"));
}

TEST_F(NotaEntrada, LinhaDoProdutoEDaMateriaPrima)
{
    const int id = nota();
    TfrmDetalheNotaEntradaItem f(nullptr, id, 0);
    EXPECT_EQ(f.regime_empresa, 3);
    EXPECT_EQ(f.cfop_nota, QStringLiteral("1102"));
    {
        testsupport::RespondedorTeste r;
        r.esperar(2);
        f.edProduto->setText(QStringLiteral("2"));
        f.ProdutoMudou();
        f.edProduto->setText(QStringLiteral("99"));
        f.ProdutoMudou();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Não é possível adicionar este item pois o produto encontra-se inativo!"),
                                           QStringLiteral("Produto não encontrado!")}));
    }
    f.edProduto->setText(QStringLiteral("1"));
    f.ProdutoMudou();
    EXPECT_EQ(f.numero(QStringLiteral("valor_unitario"))->valor(), D("8.50"));
    EXPECT_EQ(f.edUnidade->text(), QStringLiteral("UN"));
    EXPECT_EQ(f.edCfop->text(), QStringLiteral("1102"));
    f.numero(QStringLiteral("quantidade"))->definirValor(D("2"));
    f.Calcular();
    EXPECT_EQ(f.numero(QStringLiteral("valor_total"))->valor(), D("17.00"));
    EXPECT_EQ(f.numero(QStringLiteral("valor_icms"))->valor(), D("3.06"));
    // A base typed by hand survives a change of quantity; a new unit value owns it again.
    f.numero(QStringLiteral("valor_base_icms"))->setText(QStringLiteral("5,00"));
    emit f.numero(QStringLiteral("valor_base_icms"))->textEdited(QStringLiteral("5,00"));
    f.numero(QStringLiteral("quantidade"))->definirValor(D("3"));
    f.Calcular();
    EXPECT_EQ(f.numero(QStringLiteral("valor_base_icms"))->valor(), D("5.00"));
    emit f.numero(QStringLiteral("valor_unitario"))->textEdited(QStringLiteral("10,00"));
    f.numero(QStringLiteral("valor_unitario"))->definirValor(D("10.00"));
    f.Calcular();
    EXPECT_EQ(f.numero(QStringLiteral("valor_base_icms"))->valor(), D("30.00"));
    const auto recusa = [&](const QString& texto) {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{texto});
    };
    f.numero(QStringLiteral("peso_unitario_bruto"))->definirValor(D("1.000"));
    f.numero(QStringLiteral("peso_unitario_liquido"))->definirValor(D("1.001"));
    recusa(QStringLiteral("O peso líquido informado deve ser menor que o peso bruto!"));
    f.numero(QStringLiteral("peso_unitario_liquido"))->definirValor(D("1.000"));
    f.numero(QStringLiteral("valor_desconto"))->definirValor(D("1.00"));
    f.numero(QStringLiteral("valor_despesas"))->definirValor(D("1.00"));
    recusa(QStringLiteral("Não é possível informar desconto e acréscimo simultaneamente no item!"));
    f.numero(QStringLiteral("valor_despesas"))->definirValor(D("0"));
    f.cbTipoItem->setCurrentIndex(1);
    recusa(QStringLiteral("Não foi informado a matéria prima!"));
    f.edMateriaPrima->setText(QStringLiteral("5"));
    f.MateriaPrimaMudou();
    EXPECT_EQ(f.numero(QStringLiteral("valor_unitario"))->valor(), D("3.20"));
    f.Salvar();
    EXPECT_EQ(banco->valor(QStringLiteral("select item || ' ' || tipo_item || ' ' || coalesce(id_material, 0) || ' ' || id_composicao "
                                          "|| ' ' || descricao_fornecedor || ' ' || valor_total || ' ' || valor_desconto || ' ' || "
                                          "id_situacao from nota_entrada_item where id_nota_entrada = %1")
                               .arg(id)),
              QStringLiteral("1 C 0 5 FARINHA 8.60 1.00 4"));
}
