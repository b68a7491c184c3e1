// The item-entry window driven headless on a map: the lines a direct entry writes, grouping onto a line
// as increments, terminals inserting into one sale at once, a sale closed by another terminal while the
// window is open, a company without its size names, the header, totals and keys of the window.
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "Terminais.h"
#include "Utilitarios.h"
#include "frmControleMesa.h"
#include "frmLancamentosProdutos.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <DecimalTeste.h>
#include <PastaPrograma.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace {

using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;

class Lancamentos : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("g2"));
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_venda_tamanho, tamanho_padrao, valor_tam_g, b_peso_balanca, tara_balanca, "
            "  b_exige_alterar_preco_venda, b_exige_70pc_valor_unit) values "
            "(1, 1, 'REFRIGERANTE', '101', 1, 3, 4, true, 6.50, 2, false, null, null, false, 0, false, false),"
            "(1, 2, 'PORTUGUESA', '201', 1, 5, 4, true, 99.00, null, true, 'G', 45.00, false, 0, false, false);"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
            "(1, 11, 'MESA 03', 3, 4), (1, 12, 'MESA 12', 12, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, "
            "  dat_001_1, nro_pessoas, usu_001_1) values "
            "(1, 1, 'M', 11, null, 8, 0, 0, 1, localtimestamp, 2, 2),"
            "(1, 2, 'C', null, 33, 8, 0, 0, 2, localtimestamp, 1, 2)"));
        entrarComoCaixa();
        menu = iniciarMenu();
        plat::Conexao::definirPrincipal(&banco->conexao());
    }

    void TearDown() override
    {
        janela.reset();
        mapa.reset();
        sMesaRetorno.clear();
        sModoRetorno.clear();
        menu.reset();
        TesteApp::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // The map on table 3 (or tab 33) and the item window on it.
    void abrir(bool comanda = false, int numero = 3)
    {
        mapa = std::make_unique<TfrmControleMesa>(nullptr, QStringLiteral("M"));
        mapa->executarFormShow();
        if (comanda) {
            mapa->rbComanda->setChecked(true);
            mapa->rbMesaClick();
        }
        const int linha = mapa->qrVendaMesa->localizar(numero, comanda ? QStringLiteral("C") : QStringLiteral("M"));
        ASSERT_GE(linha, 0);
        mapa->IrPara(linha);
        mapa->DBCtrlGrid1Click();
        janela = std::make_unique<TfrmLancamentosProdutos>(mapa.get(), QStringLiteral("M"));
    }

    // Types the code, leaves the edit, types the quantity and presses the insert button.
    void lancar(const QString& codigo, const QString& quantidade)
    {
        janela->edCodProduto->setText(codigo);
        janela->edCodProdutoExit();
        janela->edQuantidade->setText(quantidade);
        janela->AdvGlowButton5Click();
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }

    static QString Linha()
    {
        return QStringLiteral(
            "select concat_ws('|', emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, "
            " coalesce(ite_006, '-'), gar_001, ite_013, ite_012, sit_001, ite_011, ite_008, coalesce(tamanho, '-'), "
            " b_venda_tamanho, coalesce(item_fracionado::text, '-'), quantidade_impressao, b_70pc_valor_unit) "
            " from vendaitem where ven_001 = %1 and ite_001 = %2");
    }

    std::unique_ptr<TfrmMenu> menu;
    std::unique_ptr<TfrmControleMesa> mapa;
    std::unique_ptr<TfrmLancamentosProdutos> janela;
};

TEST_F(Lancamentos, EntradaDiretaGravaALinhaComONumeroSeguinteAoMaior)
{
    // A cancelled line counts for the number: it is never reused.
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        "(1, 1, 5, 1, 1, 6.50, 6.50, 2)"));
    abrir();
    testsupport::RespondedorTeste r;
    janela->edObservacao->setText(QStringLiteral("SEM GELO"));
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_EQ(v(Linha().arg(1).arg(6)), "1|1|6|1|2.000|6.50|13.00|0.00|SEM GELO|2|2|N|4|N|N|-|f|-|2.000|f");
    EXPECT_EQ(v(QStringLiteral("select ite_comp = '%1' and data_hora_lancamento is not null from vendaitem "
                               "where ven_001 = 1 and ite_001 = 6")
                    .arg(NomeComputador())),
              "true");
    // The sale total, the map and the window follow.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "13.00");
    EXPECT_EQ(janela->ldValorVenda->text(), QStringLiteral("13,00"));
    EXPECT_EQ(janela->lbPagPendente1->text(), QStringLiteral("13,00"));
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 1);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).nro_item, 6);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).descricao_item, QStringLiteral("REFRIGERANTE"));
    EXPECT_TRUE(janela->edCodProduto->text().isEmpty());
    EXPECT_TRUE(janela->edObservacao->text().isEmpty());
    EXPECT_FALSE(janela->bInsereItem1);
    EXPECT_FALSE(janela->busca->qrBuscaItem.has_value());

    // The next one follows; nothing found to insert is refused.
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_001::text, ',' order by ite_001) from vendaitem where ven_001 = 1")),
              "5,6,7");
    r.esperar(1);
    EXPECT_THROW(janela->AdvGlowButton5Click(), plat::EAbort);
    EXPECT_EQ(r.textos().value(0), QStringLiteral("Não foi informado nenhum item a adicionar!"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 3);
}

TEST_F(Lancamentos, QuantidadeForaDosLimitesNaoGrava)
{
    abrir();
    const struct {
        const char* quantidade;
        bool aceita;
    } casos[] = {{"0", false}, {"0,0009", false}, {"1000000", false}, {"abc", false}, {"", false},
                 {"0,001", true}, {"1,5", true}};
    int linhas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade);
        testsupport::RespondedorTeste r;
        if (c.aceita) {
            lancar(QStringLiteral("101"), QString::fromUtf8(c.quantidade));
            ++linhas;
            EXPECT_TRUE(r.mensagens().isEmpty());
        } else {
            r.esperar(1);
            EXPECT_THROW(lancar(QStringLiteral("101"), QString::fromUtf8(c.quantidade)), plat::EAbort);
            EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Quantidade inválida!")});
            janela->busca->qrBuscaItem.reset();
        }
        EXPECT_EQ(contar(QStringLiteral("vendaitem")), linhas);
    }
}

TEST_F(Lancamentos, AgrupamentoSomaNaLinhaEImprimeSoOAcrescimo)
{
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
    // A line with a discount never takes more.
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " quantidade_impressao, ite_008, ite_011) values (1, 1, 1, 1, 1, 6.50, 5.50, 1.00, 4, 0, 'S', 'S')"));
    abrir();
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_EQ(v(Linha().arg(1).arg(2)), "1|1|2|1|2.000|6.50|13.00|0.00||2|2|N|4|N|N|-|f|-|2.000|f");

    // The kitchen printed the line, and another terminal changed its note, in between.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    {
        plat::Consulta q(outro.get());
        q.definirSQL(QStringLiteral("update vendaitem set quantidade_impressao = 0, ite_008 = 'S', ite_011 = 'S', "
                                    "ite_006 = 'GELADO' where ven_001 = 1 and ite_001 = 2"));
        q.executar();
    }
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 2);
    EXPECT_EQ(v(Linha().arg(1).arg(2)), "1|1|2|1|3.000|6.50|19.50|0.00|GELADO|2|2|N|4|N|N|-|f|-|1.000|f");
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ite_002, ite_005, desconto, quantidade_impressao, ite_008) "
                               "from vendaitem where ven_001 = 1 and ite_001 = 1")),
              "1.000|5.50|1.00|0.000|S");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "25.00");
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 2);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(1).qtdevenda, D("3"));

    // Grouping is per sale type: the tab's setting is off.
    janela.reset();
    abrir(true, 33);
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 2")), 2);
}

TEST_F(Lancamentos, TerminaisNaMesmaVendaNaoRepetemNemPerdemItens)
{
    constexpr int terminais = 4;
    constexpr int rodadas = 10;  // each: one line of its own, and one grouped onto the shared line
    const QString computador = NomeComputador();
    const int erros = EmTerminais(*banco, terminais, QStringLiteral("terminal_lancamento"),
        [&](int n, plat::Conexao& conexao, Largada& largada) {
            for (int r = 0; r < rodadas; ++r) {
                largada.arrive_and_wait();
                lancamento::TNovoItem item;
                item.emp = 1;
                item.id_venda = 1;
                item.id_material = 1;
                item.quantidade = plat::Decimal(1);
                item.valor_unit = D("6.50");
                item.valor_total = D("6.50");
                item.observacao = QStringLiteral("T%1 R%2").arg(n).arg(r);
                item.id_garcom = 2;
                item.computador = computador;
                const auto g1 = lancamento::GravarItemDireto(item, false, &conexao);
                EXPECT_EQ(g1.resultado, lancamento::TResultado::Inserido);
                item.id_material = 2;
                item.valor_unit = D("45.00");
                item.valor_total = D("45.00");
                item.tamanho = QStringLiteral("G");
                item.observacao.clear();
                lancamento::GravarItemDireto(item, true, &conexao);
            }
        });
    ASSERT_EQ(erros, 0);
    const int proprias = terminais * rodadas;
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1 and mat_001 = 1")), proprias);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1 and mat_001 = 1 and ite_006 like 'T%'")), proprias);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1")), proprias + 1);
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(distinct ite_001), min(ite_001), max(ite_001)) "
                               "from vendaitem where ven_001 = 1")),
              std::to_string(proprias + 1) + "|1|" + std::to_string(proprias + 1));
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ite_002, quantidade_impressao, ite_005) from vendaitem "
                               "where ven_001 = 1 and mat_001 = 2")),
              std::to_string(proprias) + ".000|" + std::to_string(proprias) + ".000|" + std::to_string(proprias * 45)
                  + ".00");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")),
              std::to_string(proprias * 13 / 2 + proprias * 45) + ".00");
}

TEST_F(Lancamentos, VendaFechadaPorOutroTerminalNaoRecebeItens)
{
    const struct {
        const char* nome;
        const char* sql;
    } casos[] = {
        {"pré-fechada", "update venda set sit_001 = 21 where ven_001 = 1"},
        {"fechada", "update venda set sit_001 = 1, ven_015 = 1 where ven_001 = 1"},
        {"cancelada", "update venda set sit_001 = 2 where ven_001 = 1"},
    };
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " quantidade_impressao) values (1, 1, 1, 1, 1, 6.50, 6.50, 0, 4, 1)"));
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco->executar(QStringLiteral("update venda set sit_001 = 8, ven_015 = 0, ven_009 = 6.50 where ven_001 = 1"));
        janela.reset();
        abrir();
        testsupport::RespondedorTeste r;
        janela->edCodProduto->setText(QStringLiteral("101"));
        janela->edCodProdutoExit();
        janela->edQuantidade->setText(QStringLiteral("1"));
        {
            plat::Consulta q(outro.get());
            q.definirSQL(QString::fromUtf8(c.sql));
            q.executar();
        }
        r.esperar(1);
        EXPECT_THROW(janela->AdvGlowButton5Click(), plat::EAbort);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda não está aberta!")});
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), sum(ite_002), sum(quantidade_impressao)) "
                                   "from vendaitem where ven_001 = 1")),
                  "1|1.000|1.000");
        EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "6.50");
        EXPECT_FALSE(banco->conexao().emTransacao());
    }
}

TEST_F(Lancamentos, SemNomesDeTamanhoOsItensAparecemEOProdutoEVendido)
{
    banco->executar(QStringLiteral(
        "delete from desc_tamanho_material;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001, "
        " tamanho, b_venda_tamanho) values (1, 1, 1, 2, 1, 45.00, 45.00, 0, 4, 'G', true),"
        " (1, 1, 2, 99, 1, 3.00, 3.00, 0, 4, null, false)"));
    abrir();
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 2);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).descricao_item, QStringLiteral("PORTUGUESA"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).desc_tamanho, QString());
    // A product removed from the register is listed all the same.
    EXPECT_EQ(janela->cdsVendaItemLanc.at(1).nro_item, 2);
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("1"));
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 3);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(2).nro_item, 3);
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1 and mat_001 = 1")), 1);

    // With the names, the size is shown.
    banco->executar(QStringLiteral("insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família')"));
    janela->CarregarItens();
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).descricao_item, QStringLiteral("PORTUGUESA (Grande)"));
}

TEST_F(Lancamentos, CabecalhoTotaisEReinicioDoMapa)
{
    banco->executar(QStringLiteral("update venda set ven_009 = 55.00 where ven_001 = 1;"
                                   "update venda set ven_009 = 20.00 where ven_001 = 2"));
    const struct {
        bool comanda;
        int numero;
        bool taxa;
        const char* cabecalho;
        const char* taxaTexto;
        const char* total;
        const char* pagar;
        const char* modo;
    } casos[] = {
        {false, 3, true, "Mesa 3", "5,50", "55,00", "60,50", "Mesa"},
        {false, 3, false, "Mesa 3", "0,00", "55,00", "55,00", "Mesa"},
        {true, 33, false, "Comanda 33", "0,00", "20,00", "20,00", "Comanda"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cabecalho);
        GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), c.taxa, cfg());
        janela.reset();
        abrir(c.comanda, c.numero);
        EXPECT_EQ(janela->Label16->text(), QString::fromUtf8(c.cabecalho));
        EXPECT_EQ(janela->lbValorTaxa->text(), QString::fromUtf8(c.taxaTexto));
        EXPECT_EQ(janela->ldValorVenda->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(janela->lbPagPendente1->text(), QString::fromUtf8(c.pagar));
        EXPECT_EQ(janela->lbDescontoItem->text(), QStringLiteral("0,00"));
        EXPECT_EQ(sModoRetorno, QString::fromUtf8(c.modo));
        EXPECT_FALSE(janela->edCodGarcom->isEnabled());
        EXPECT_TRUE(janela->bInsereItem1);
        janela->Sair();
        EXPECT_EQ(sMesaRetorno, QString::number(c.numero));
        EXPECT_TRUE(mapa->Reiniciar);
    }
    // Without an open cash register no window is made.
    janela.reset();
    Projeto.iIDCaixa = 0;
    testsupport::RespondedorTeste r;
    r.esperar(1);
    EXPECT_THROW(TfrmLancamentosProdutos(mapa.get(), QStringLiteral("M")), plat::EAbort);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
}

}  // namespace

namespace {

TEST_F(Lancamentos, PromocaoGravaODescontoENuncaAgrupa)
{
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISMESA"), true, cfg());
    banco->executar(QStringLiteral(
        "insert into promocao (id_empresa, id_promocao, desconto, id_categoria, id_produto, dia_seg, dia_ter, "
        "dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_mesa, tipo_comanda, tipo_balcao, tipo_pdv, "
        "tipo_delivery, id_situacao) values "
        "(1, 1, 10.00, 3, 1, true, true, true, true, true, true, true, true, false, false, false, false, 4)"));
    abrir();
    testsupport::RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', ite_001, ite_002, desconto, ite_005), ',' "
                               "order by ite_001) from vendaitem where ven_001 = 1")),
              "1|2.000|1.30|11.70,2|2.000|1.30|11.70");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "23.40");
}

TEST_F(Lancamentos, EnterPassaAoProximoCampoSemFecharAJanela)
{
    abrir();
    janela->show();
    janela->edCodProduto->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(janela.get(), &enter);
    EXPECT_EQ(janela->AKey, 13);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->result(), 0);
    QKeyEvent outra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(janela.get(), &outra);
    EXPECT_EQ(janela->AKey, 0);
    janela->hide();
}

}  // namespace

namespace {

TEST_F(Lancamentos, AvisoDeEstoqueMinimoDepoisDeGravar)
{
    GravarConfigLogico(QStringLiteral("CKAVISAESTOQUEMINIMOMESA"), true, cfg());
    banco->executar(QStringLiteral("update materiais set mat_014 = 5 where mat_001 = 1"));
    abrir();
    testsupport::RespondedorTeste r;
    r.esperar(1);
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                              "O produto REFRIGERANTE atingiu seu estoque mínimo!\r\nEstoque atual: 0,000\r\n"
                              "Estoque mínimo: 5,000")});
    EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 1")), 1);
    EXPECT_FALSE(banco->conexao().emTransacao());
}

TEST_F(Lancamentos, ListaDoGarcomAindaNaoGrava)
{
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true, cfg());
    abrir();
    EXPECT_TRUE(janela->edCodGarcom->isEnabled());
    EXPECT_TRUE(janela->edSenhaGarcom->isEnabled());
    testsupport::RespondedorTeste r;
    EXPECT_THROW(lancar(QStringLiteral("101"), QStringLiteral("1")), plat::EAbort);
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
}

}  // namespace
