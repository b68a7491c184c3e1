// The table bill: its values by sale type, service, cover, advances and people; the POS text of a bill
// of two waiters on both widths (golden files) and its real printing; grouping of equal items; the
// reprint question; the report route (printer queue, preview, PDF); and the partial bill of the map on
// a sale another terminal closed meanwhile.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "ConfigArquivo.h"
#include "CupomNaoFiscal.h"
#include "FixtureApp.h"
#include "PostagensVenda.h"
#include "frmControleMesa.h"
#include "frmControleMesaRelatorios.h"
#include "frmFechamentoMesaComanda.h"
#include "frmMenu.h"

#include <DecimalTeste.h>
#include <RelatorioPdf.h>
#include <VOZaPosPrinter.h>
#include <VOZaPosPrinterTipos.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using plat::Decimal;
using testsupport::D;

// Fixture for the bill tests: a seeded company, a cashier logged into the menu, and one sale that
// is always number 1. A test writes settings through cfg, builds the sale with venda, item and
// adiantamento, then runs the form from conta() or the one owned by the map. Reports reach the
// aoImprimirRelatorio hook instead of a printer, and impressos records them. Helpers insert rows
// directly, so totals are what the test passes in, not something the helpers work out.
class ContaMesa : public TesteAppMenu {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: the inserts below go through banco.
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("ANA"), QStringLiteral("a2"));
        inserirUsuario(3, QStringLiteral("BETO"), QStringLiteral("b3"));
        // The table has key 15 (mes_001) but number 5 (mes_003). Sales point to it by the key,
        // while the map tests look it up by the number, so the two values differ on purpose in
        // every expectation.
        banco->executar(QStringLiteral(
            "update empresas set emp_003 = 'BAR DO PORTO', cep_004 = 'RUA DAS FLORES', emp_007 = '1200', "
            "cep_003 = 'CENTRO', emp_013 = '(11) 3333-4444', numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 15, 'MESA 05', 5, 4);"
            "insert into materiais (emp_001, mat_001, mat_004, mat_003) values (1, 1, 'CHP', 'CHOPP PILSEN'), "
            "(1, 2, 'FRI', 'PORCAO FRITAS'), (1, 3, 'CAL', 'PIZZA CALABRESA'), (1, 4, 'ATU', 'PIZZA ATUM');"
            "insert into formapgto (emp_001, for_001, for_002) values (1, 1, 'DINHEIRO'), (1, 2, 'PIX');"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "(1, 1, 'CHEDDAR', 5.00, 4), (1, 2, 'BORDA', 8.00, 4)"));
        // The menu opens only once the users, their rights and the till row exist. The settings
        // path comes from the menu, so no setting can be written before this point.
        abrirMenuComoCaixa();
        cfg = menu->arquivoCFG();
        // Mode 0 sends the bill down the report route, to the queue named in CAMIMPCAIXA; RotaPOS
        // overrides it with 1.
        GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 0, cfg);
        GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA-HP"), cfg);
        GravarConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICO"), QStringLiteral("Serviço opcional"), cfg);
        GravarConfigTexto(QStringLiteral("EDMENSAGEMCOUVERTMESA"), QStringLiteral("Couvert artistico"), cfg);
        // Cover is 15 per man and 10 per woman, for tables and tabs alike. Two men and one woman
        // therefore owe 2 x 15 + 10 = 40, and one of each owes 25.
        GravarConfigInteiro(QStringLiteral("EDVALORCOUVERTMASC"), 15, cfg);
        GravarConfigInteiro(QStringLiteral("EDVALORCOUVERTFEM"), 10, cfg);
        GravarConfigInteiro(QStringLiteral("EDVALORCOUVERTMASCCOMANDA"), 15, cfg);
        GravarConfigInteiro(QStringLiteral("EDVALORCOUVERTFEMCOMANDA"), 10, cfg);
    }

    void TearDown() override
    {
        // Modal handlers are registered globally, and several capture local variables of a test
        // body by reference. They are dropped here so that none can run in a later test with
        // dangling references.
        plat::LimparManipuladoresModais();
        TesteAppMenu::TearDown();
    }

    // Sale 1: table 5 (or tab 12), opened at a fixed moment, with its people and cover counts.
    void venda(const char* tipo, const char* pessoas, int homens = 0, int mulheres = 0, int sit = 8)
    {
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_004, ven_024, ven_025, ven_026, ven_027, "
                                       "ven_029, nro_pessoas, nro_couvert_m, nro_couvert_f, sit_001) values "
                                       "(1, 1, '2024-03-12 19:30:00', '%1', %2, %3, 'ANIVERSARIO', 77, %4, %5, %6, %7)")
                            .arg(QString::fromLatin1(tipo),
                                 tipo[0] == 'M' ? QStringLiteral("15") : QStringLiteral("null"),
                                 tipo[0] == 'M' ? QStringLiteral("null") : QStringLiteral("12"),
                                 QString::fromLatin1(pessoas))
                            .arg(homens)
                            .arg(mulheres)
                            .arg(sit));
    }

    // qtd, preco, total and fracionado are pasted as SQL text, which lets "null" mark an item that
    // is not split. Parts of one split item share the same fracionado number. The total is not
    // derived from the other arguments, so a caller must pass one that fits: 1 x 35.00 with 5.00
    // added is 40.00. sit 4 is an active item, 2 a cancelled one.
    void item(int nro, int mat, const char* qtd, const char* preco, const char* total, int garcom = 2,
              const char* acrescimo = "0", const char* fracionado = "null", int sit = 4)
    {
        banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                       "desconto, acrescimo, gar_001, item_fracionado, sit_001, b_venda_tamanho) values "
                                       "(1, 1, %1, %2, %3, %4, %5, 0, %6, %7, %8, %9, false)")
                            .arg(nro)
                            .arg(mat)
                            .arg(QString::fromLatin1(qtd), QString::fromLatin1(preco), QString::fromLatin1(total))
                            .arg(QString::fromLatin1(acrescimo))
                            .arg(garcom)
                            .arg(QString::fromLatin1(fracionado))
                            .arg(sit));
    }

    // Forms of payment are 1 for DINHEIRO and 2 for PIX, as seeded in SetUp. situacao 4 is an
    // active advance and 2 a reversed one, which the bill must ignore.
    void adiantamento(int forma, const char* valor, int situacao)
    {
        banco->executar(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao) "
                                       "values (1, 1, %1, %2, %3)")
                            .arg(forma)
                            .arg(QString::fromLatin1(valor))
                            .arg(situacao));
    }

    // Two waiters: ANA's five draughts, BETO's portion with an add-on; a split pizza with an add-on on one
    // half; an advance by PIX and a reversed one in cash.
    void contaDeDoisGarcons()
    {
        // One man and one woman, two people in all: cover is 15 + 10 = 25. Items come to 60 for
        // ANA and 40 + 22 + 18 = 80 for BETO, 140 together.
        venda("M", "2", 1, 1);
        item(1, 1, "5", "12.00", "60.00", 2);
        item(2, 2, "1", "35.00", "40.00", 3, "5.00");
        item(3, 3, "0.5", "44.00", "22.00", 3, "0", "1");
        item(4, 4, "0.5", "36.00", "18.00", 3, "0", "1");
        // CHEDDAR hangs on the portion (item 2) and BORDA on the first half of the pizza (item 3).
        // The bill shows BORDA under item 4, the last part.
        banco->executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
                                       "(1, 1, 2, 1), (1, 1, 3, 2)"));
        adiantamento(2, "30.00", 4);
        adiantamento(1, "20.00", 2);
    }

    std::unique_ptr<TfrmControleMesaRelatorios> conta()
    {
        auto f = std::make_unique<TfrmControleMesaRelatorios>(menu.get());
        // The hook replaces real printing and keeps both the name with its queue and a full copy
        // of the report, so a test can inspect it after ImprimeVenda returns. It captures the
        // fixture, so the form must not outlive the test.
        f->aoImprimirRelatorio = [this](const plat::TRelatorio& r, const QString& impressora) {
            impressos.append({r.nome, impressora});
            ultimo = r;
        };
        return f;
    }

    // Flattens a data set into text, fields split by "|" and rows by ";", so that a whole result
    // can be compared in one line. An empty set gives an empty string. The walk moves the cursor
    // and leaves it past the last row, so a caller that needs a current row must position it
    // again.
    QString linhas(TConjuntoDados& ds, const QStringList& campos)
    {
        QStringList r;
        for (ds.primeiro(); !ds.fim(); ds.proximo()) {
            QStringList v;
            for (const QString& c : campos) {
                const QVariant x = ds.valor(c);
                // Decimals go through paraTexto, which keeps their scale: a quantity reads 5.000
                // and a price 30.00. Expected texts must therefore carry the same number of
                // places.
                v << (x.metaType() == QMetaType::fromType<Decimal>() ? x.value<Decimal>().paraTexto() : x.toString());
            }
            r << v.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(';'));
    }

    QString cfg;
    QList<QPair<QString, QString>> impressos;
    plat::TRelatorio ultimo;
};

// Service by the sale type's switch against the 10 % choice, cover on or off, active and reversed
// advances, people 0 or none.
TEST_F(ContaMesa, ValoresDaConta)
{
    struct Caso {
        const char* nome;
        const char* tipo;
        // dez is passed as the second argument of AbrirDados; true takes the service off even when
        // the sale type's switch is on.
        bool taxaMesa, taxaComanda, dez, couvert;
        const char* pessoas;
        bool adiantamentos;
        const char* servico;
        const char* couvertTotal;
        const char* antecipado;
        const char* pendente;
        const char* porPessoa;
    };
    // Active items are worth 100.00 in every case. In the last one, 100 + 10 service + 40 cover -
    // 30 advance leaves 120.00 pending, but the share per person leaves the cover out: (110 - 30)
    // / 4 = 20.00. With 0 or null people the share is the whole 80.00, as if there were one
    // person.
    const Caso casos[] = {
        {"mesa com serviço", "M", true, false, false, false, "2", false, "10.00", "0", "0", "110.00", "55.00"},
        {"mesa sem os 10%", "M", true, false, true, false, "2", false, "0.00", "0", "0", "100.00", "50.00"},
        {"comanda: a chave da mesa não vale", "C", true, false, false, false, "2", false, "0.00", "0", "0", "100.00", "50.00"},
        {"comanda com serviço", "C", false, true, false, false, "2", false, "10.00", "0", "0", "110.00", "55.00"},
        {"couvert", "M", true, false, false, true, "2", false, "10.00", "40.00", "0", "150.00", "55.00"},
        {"couvert desligado", "M", true, false, false, false, "2", false, "10.00", "0", "0", "110.00", "55.00"},
        {"só o adiantamento ativo", "M", true, false, false, false, "2", true, "10.00", "0", "30.00", "80.00", "40.00"},
        {"ninguém à mesa", "M", true, false, false, false, "0", true, "10.00", "0", "30.00", "80.00", "80.00"},
        {"pessoas em branco", "M", true, false, false, false, "null", true, "10.00", "0", "30.00", "80.00", "80.00"},
        {"tudo", "M", true, false, false, true, "4", true, "10.00", "40.00", "30.00", "120.00", "20.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case rebuilds sale 1 from nothing, since the helpers use fixed numbers and would
        // clash with the rows of the previous case.
        banco->executar(QStringLiteral("delete from venda_pag_antecipado; delete from vendaitem; delete from venda"));
        venda(c.tipo, c.pessoas, 2, 1);
        item(1, 1, "5", "12.00", "60.00");
        item(2, 2, "1", "40.00", "40.00");
        item(3, 2, "1", "99.00", "99.00", 2, "0", "null", 2);  // cancelled
        if (c.adiantamentos) {
            adiantamento(2, "30.00", 4);
            adiantamento(1, "20.00", 2);  // reversed
        }
        GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), c.taxaMesa, cfg);
        GravarConfigLogico(QStringLiteral("TAXAADICIONALCOMANDA"), c.taxaComanda, cfg);
        GravarConfigLogico(QStringLiteral("CKCOUVERTMESA"), c.couvert, cfg);
        GravarConfigLogico(QStringLiteral("CKCOUVERTCOMANDA"), c.couvert, cfg);
        // A new form per case, made after the settings are written, so nothing read under the
        // previous settings can carry over.
        auto f = conta();
        ASSERT_TRUE(f->AbrirDados(1, c.dez));
        // 60.00 + 40.00; the cancelled item of 99.00 must not count.
        EXPECT_EQ(f->totalItens(), D("100.00"));
        EXPECT_EQ(f->valorServico(), D(c.servico));
        EXPECT_EQ(f->totalCouvert(), D(c.couvertTotal));
        EXPECT_EQ(f->valorAntecipado(), D(c.antecipado));
        EXPECT_EQ(f->valorPendente(), D(c.pendente));
        EXPECT_EQ(plat::VariantDecimal(f->qrVendaMesaRep().valor(QStringLiteral("valor_pessoa"))), D(c.porPessoa));
        // The advances as paid, then what is still due.
        EXPECT_EQ(linhas(f->qrVendaPagAntecipado(), {QStringLiteral("desc_formapag"), QStringLiteral("valor")}),
                  (c.adiantamentos ? QStringLiteral("PIX|30.00;") : QString()) + QStringLiteral("PAGAMENTO PENDENTE|")
                      + D(c.pendente).paraTexto());
    }
}

// One row per waiter: only the first subtracts the advances, so the rows add up to the sale.
TEST_F(ContaMesa, DoisGarconsComAdiantamento)
{
    GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), true, cfg);
    GravarConfigLogico(QStringLiteral("CKCOUVERTMESA"), true, cfg);
    contaDeDoisGarcons();
    auto f = conta();
    ASSERT_TRUE(f->AbrirDados(1, false));
    // ANA: 60 + 6 service - 30 advance = 36, or 18.00 for each of two people. BETO: 80 + 8 = 88,
    // or 44.00 each. The cover of 25.00 is the sale's total repeated on both rows, so adding that
    // column up would count it twice.
    EXPECT_EQ(linhas(f->qrVendaMesaRep(), {QStringLiteral("usu_002"), QStringLiteral("total_itens"),
                                            QStringLiteral("valor_tx"), QStringLiteral("valor_total_venda"),
                                            QStringLiteral("valor_antecipado"), QStringLiteral("valor_pessoa"),
                                            QStringLiteral("total_couvert"), QStringLiteral("descricao_mesa")}),
              QStringLiteral("Usuário ANA|60.00|6.00|66.00|30.00|18.00|25.00|MESA 05;"
                             "Usuário BETO|80.00|8.00|88.00|0|44.00|25.00|MESA 05"));
    EXPECT_EQ(f->valorPendente(), D("149.00"));  // 140 + 14 service + 25 cover - 30
    // Whole items only. Parts of a split item are kept in a set of their own, where the stored
    // quantity 0.5 is shown as the fraction 1/2.
    EXPECT_EQ(linhas(f->qrVendaItemRep(), {QStringLiteral("nro_item"), QStringLiteral("descricao_item"),
                                           QStringLiteral("qtdevenda")}),
              QStringLiteral("1|CHOPP PILSEN|5.000;2|PORCAO FRITAS|1.000"));
    EXPECT_EQ(linhas(f->qrVendaItemFracionadoRep(), {QStringLiteral("item_fracionado"), QStringLiteral("nro_item"),
                                                     QStringLiteral("qtd_fracao")}),
              QStringLiteral("1|3|1/2;1|4|1/2"));
    // The split item's add-ons once, under its last part.
    TConjuntoDados& partes = f->qrVendaItemFracionadoRep();
    QStringList opcionais;
    // The add-ons follow the current part, so the outer loop steps through the parts while linhas
    // walks only the add-on set. BORDA costs 8.00 and is charged for half a pizza, hence 4,00; the
    // first part gives an empty string.
    for (partes.primeiro(); !partes.fim(); partes.proximo())
        opcionais << linhas(f->qrVendaItemFracionadoOpcional(), {QStringLiteral("descricao")});
    EXPECT_EQ(opcionais, (QStringList{QString(), QStringLiteral("Opcional: BORDA (Valor: 4,00)")}));

    for (int colunas : {42, 48}) {
        SCOPED_TRACE(colunas);
        // Company, operator, developer line and version are overwritten with fixed values, so the
        // golden texts depend only on the sale and the layout. The width is set before the text is
        // built, because each width has its own golden file.
        TCupomNaoFiscal c = f->CupomPrefechamento(false);
        c.colunas = colunas;
        c.empresa = {QStringLiteral("BAR DO PORTO"), QStringLiteral("RUA DAS FLORES"), QStringLiteral("1200"),
                     QStringLiteral("CENTRO"), QStringLiteral("(11) 3333-4444")};
        c.operador = QStringLiteral("Usuário CAIXA");
        c.infoDevSistema = QStringLiteral("Desenvolvido por Talvora");
        c.versao = QStringLiteral("1.0.0.1");
        EXPECT_DOURADO(MontarCupomNaoFiscal(c),
                        colunas == 42 ? QStringLiteral("conta_mesa_estreito.txt") : QStringLiteral("conta_mesa_largo.txt"));
    }
}

// Three equal draughts and one with an addition, grouping on: two lines, one of quantity 3.
TEST_F(ContaMesa, AgrupamentoDeItensIguais)
{
    // Item 2 comes from another waiter and item 4 stands after the one with the addition, yet both
    // join item 1: neither the waiter nor the position splits a group. The group keeps the lowest
    // item number and sums the quantity and the total, 3 x 12.00 = 36.00.
    venda("M", "1");
    item(1, 1, "1", "12.00", "12.00");
    item(2, 1, "1", "12.00", "12.00", 3);
    item(3, 1, "1", "12.00", "14.00", 2, "2.00");
    item(4, 1, "1", "12.00", "12.00");
    for (bool agrupa : {false, true}) {
        SCOPED_TRACE(agrupa);
        GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISIMPRESSAOMESA"), agrupa, cfg);
        auto f = conta();
        ASSERT_TRUE(f->AbrirDados(1, false));
        EXPECT_EQ(linhas(f->qrVendaItemRep(), {QStringLiteral("nro_item"), QStringLiteral("qtdevenda"),
                                               QStringLiteral("valor_total")}),
                  agrupa ? QStringLiteral("1|3.000|36.00;3|1.000|14.00")
                         : QStringLiteral("1|1.000|12.00;2|1.000|12.00;3|1.000|14.00;4|1.000|12.00"));
    }
}

// A pre-closed sale asks before printing again; a bill a mobile device asked for does not.
TEST_F(ContaMesa, PerguntaDeReimpressao)
{
    // The question is expected only for situation 21 with neither mobile mark set. Either the
    // mobile argument or the flag stored on the sale is enough to skip it.
    struct Caso {
        const char* nome;
        int situacao;
        bool mobile;
        bool pedidoNoBanco;
        std::optional<bool> resposta;  // the question's answer, when it is asked
        bool impresso;
    };
    const Caso casos[] = {
        {"aberta", 8, false, false, std::nullopt, true},
        {"pré-fechada, não", 21, false, false, false, false},
        {"pré-fechada, sim", 21, false, false, true, true},
        {"pedida pelo celular", 21, true, false, std::nullopt, true},
        {"pedido ainda marcado", 21, false, true, std::nullopt, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco->executar(QStringLiteral("delete from vendaitem; delete from venda"));
        venda("M", "2", 0, 0, c.situacao);
        item(1, 1, "1", "12.00", "12.00");
        banco->executar(QStringLiteral("update venda set imprimir_prefechamento_mobile = %1")
                            .arg(c.pedidoNoBanco ? QStringLiteral("true") : QStringLiteral("false")));
        impressos.clear();
        testsupport::RespondedorTeste r;
        // This tests whether an answer is present, not its value: a stored false still queues the
        // reply "no". An empty resposta means that no question may appear, which is checked below.
        if (c.resposta)
            r.responderProxima(*c.resposta);
        auto f = conta();
        // The form has not loaded the sale beforehand; ImprimeVenda loads it itself. A refused
        // reprint returns false and sends no report.
        EXPECT_EQ(f->ImprimeVenda(1, false, false, false, QStringLiteral("nota"), c.mobile), c.impresso);
        EXPECT_EQ(impressos.size(), c.impresso ? 1 : 0);
        if (c.resposta) {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Esta venda já está fechada, gostaria de reimprimir?"));
            EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        } else {
            EXPECT_TRUE(r.mensagens().isEmpty());
        }
    }
}

// The report route: the full or the summarised layout on the cashier's queue, the message variables
// as plain texts, the preview, and the report as a PDF.
TEST_F(ContaMesa, RotaDeRelatorio)
{
    GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), true, cfg);
    GravarConfigLogico(QStringLiteral("CKCOUVERTMESA"), true, cfg);
    contaDeDoisGarcons();
    auto f = conta();
    ASSERT_TRUE(f->ImprimeVenda(1, false, false, false, QString()));
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos.at(0), (QPair<QString, QString>{QStringLiteral("RepFechaConta"), QStringLiteral("CAIXA-HP")}));
    EXPECT_EQ(ultimo.variaveis.value(QStringLiteral("sMensagemTxServico")).toString(), QStringLiteral("Serviço opcional"));
    EXPECT_EQ(ultimo.variaveis.value(QStringLiteral("sMensagemCouvert")).toString(), QStringLiteral("Couvert artistico"));
    EXPECT_EQ(ultimo.variaveis.value(QStringLiteral("Mesa")).toString(), QStringLiteral("MESA 05"));
    EXPECT_EQ(ultimo.variaveis.value(QStringLiteral("valor_pendente")).value<Decimal>(), D("149.00"));
    // Whole items come first and the parts after them, so index 1 is the portion with CHEDDAR and
    // index 2 the first half of the pizza. CHEDDAR shows its full 5,00 because the portion is a
    // whole unit.
    ASSERT_EQ(ultimo.registros.size(), 4);  // two items and two parts
    EXPECT_EQ(ultimo.registros.at(1).detalhes.value(QStringLiteral("opcionais")).value(0).value(QStringLiteral("descricao")),
              QVariant(QStringLiteral("Opcional: CHEDDAR (Valor: 5,00)")));
    EXPECT_EQ(ultimo.registros.at(2).valores.value(QStringLiteral("qtde")), QVariant(QStringLiteral("1/2")));
    const QByteArray pdf = plat::RelatorioParaPdf(ultimo);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GE(plat::ContarPaginas(ultimo), 1);

    // The fourth argument picks the summarised layout, which carries its totals as variables and
    // has no item records.
    ASSERT_TRUE(f->ImprimeVenda(1, false, false, true, QString()));
    EXPECT_EQ(impressos.last().first, QStringLiteral("RepFechaContaResumida"));
    EXPECT_TRUE(ultimo.registros.isEmpty());
    EXPECT_TRUE(plat::RelatorioParaPdf(ultimo).startsWith("%PDF"));

    // The preview prints only from its own button.
    int previas = 0;
    // The handler stands in for a user who closes the preview without printing. ImprimeVenda still
    // returns true, so its result does not prove that anything was printed.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&previas](QDialog*) {
        ++previas;
        return int(QDialog::Rejected);
    });
    impressos.clear();
    EXPECT_TRUE(f->ImprimeVenda(1, true, false, false, QString()));
    EXPECT_EQ(previas, 1);
    EXPECT_TRUE(impressos.isEmpty());
}

// The POS route: the bill on the cashier's POS printer (a file port), with the advances as paid and
// what is still due.
TEST_F(ContaMesa, RotaPOS)
{
    GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), true, cfg);
    GravarConfigLogico(QStringLiteral("CKCOUVERTMESA"), true, cfg);
    // Mode 1 switches the cashier from the report queue to the POS printer, whose own settings
    // file is filled in below. The FILE: port writes the output to the test folder, where it can
    // be read back.
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg);
    const QString saida = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
    GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
    GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
    contaDeDoisGarcons();
    auto f = conta();
    testsupport::RespondedorTeste r;
    ASSERT_TRUE(f->ImprimeVenda(1, false, false, false, QString()));
    // The printer is deactivated before its output file is opened, so the reading starts only
    // after the printer has finished with it.
    menu->VOZaPosPrinter1->Desativar();
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_TRUE(impressos.isEmpty());
    QFile impresso(saida);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(impresso.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("MESA 05"))) << texto.toStdString();
    // The search text starts after the accented letter of "Usuário", so the check does not depend
    // on how the printer encodes it.
    EXPECT_TRUE(texto.contains(QStringLiteral("rio ANA|Usu"))) << texto.toStdString();  // both waiters
    // Label and amount fill the 48 columns set above: 39 on the left and 9 on the right.
    EXPECT_TRUE(texto.contains(QStringLiteral("PIX").leftJustified(39) + QStringLiteral("30,00").rightJustified(9)));
    EXPECT_TRUE(texto.contains(QStringLiteral("PAGAMENTO PENDENTE").leftJustified(39) + QStringLiteral("149,00").rightJustified(9)));
}

// The partial bill (F5) of the map: the chooser, the bill, the sale pre-closed; a sale another terminal
// closed while the chooser was open stays closed, and the user is told.
TEST_F(ContaMesa, ContaParcialDoMapa)
{
    venda("M", "2");
    item(1, 1, "1", "12.00", "12.00");
    for (bool fechadaNoMeio : {false, true}) {
        SCOPED_TRACE(fechadaNoMeio);
        // The first pass leaves the sale pre-closed (21), so it is put back to open before each
        // map is created.
        banco->executar(QStringLiteral("update venda set sit_001 = 8"));
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmFechamentoMesaComanda"), [&](QDialog* d) {
            auto* f = static_cast<TfrmFechamentoMesaComanda*>(d);
            f->btImprimirClick();
            if (fechadaNoMeio) {
                // The change goes through a second connection, as another terminal's would. It
                // happens after the print click but before the chooser returns, so the sale is
                // already closed (1) when the map comes to pre-close it.
                auto outro = banco->novaConexao(QStringLiteral("outro_caixa"));
                plat::Consulta q(outro.get());
                q.definirSQL(QStringLiteral("update venda set sit_001 = 1 where emp_001 = 1 and ven_001 = 1"));
                q.executar();
            }
            return f->result();
        });
        testsupport::RespondedorTeste r;
        if (fechadaNoMeio)
            r.esperar();
        // The map is created after the sale is reset, and the cursor must be on table 5 before the
        // action runs, because it works on the selected sale.
        TfrmControleMesa mapa(nullptr, QStringLiteral("M"));
        mapa.IrPara(mapa.qrVendaMesa->localizar(5, QStringLiteral("M")));
        ASSERT_TRUE(mapa.acPreFechamentoImprimir->isEnabled());
        // The map prints through its own report form, not through conta(), so the hook must be set
        // on that one.
        mapa.frmControleMesaRelatorios->aoImprimirRelatorio = [this](const plat::TRelatorio& rel, const QString& imp) {
            impressos.append({rel.nome, imp});
        };
        impressos.clear();
        mapa.acPreFechamentoImprimirExecute();
        // The bill is printed in both passes. Only the change of situation is refused when the
        // sale was closed meanwhile.
        EXPECT_EQ(impressos.size(), 1);
        EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 from venda where ven_001 = 1")),
                  fechadaNoMeio ? QStringLiteral("1") : QStringLiteral("21"));
        EXPECT_EQ(r.textos(), fechadaNoMeio ? QStringList{QStringLiteral("A situação desta venda foi alterada em outro terminal!")}
                                            : QStringList());
    }
}

// The item-entry window's F5 is the map's partial bill; the window closes afterwards.
TEST_F(ContaMesa, ContaParcialDaJanelaDeItens)
{
    venda("M", "2");
    item(1, 1, "1", "12.00", "12.00");
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmFechamentoMesaComanda"), [](QDialog* d) {
        auto* f = static_cast<TfrmFechamentoMesaComanda*>(d);
        f->btImprimirClick();
        return f->result();
    });
    bool fechou = false;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLancamentosProdutos"), [&fechou](QDialog* d) {
        QAction* f5 = nullptr;
        // The action is found by its shortcut, so the test covers the key itself and not an action
        // name.
        for (QAction* a : d->actions())
            if (a->shortcut() == QKeySequence(Qt::Key_F5))
                f5 = a;
        // An ASSERT cannot be used here, since it needs a function returning void and this handler
        // returns a value. The check for null below keeps a failed lookup from crashing the test.
        EXPECT_NE(f5, nullptr);
        if (f5)
            f5->trigger();
        // Triggering F5 runs the chooser and the bill to the end before returning, so the state of
        // the window can be read straight away. fechou starts as false and also fails the test if
        // the window never opens.
        fechou = d->result() == QDialog::Rejected && !d->isVisible();
        return d->result();
    });
    TfrmControleMesa mapa(nullptr, QStringLiteral("M"));
    mapa.IrPara(mapa.qrVendaMesa->localizar(5, QStringLiteral("M")));
    mapa.frmControleMesaRelatorios->aoImprimirRelatorio = [this](const plat::TRelatorio& rel, const QString& imp) {
        impressos.append({rel.nome, imp});
    };
    mapa.AbrirLancamentos();
    EXPECT_TRUE(fechou);
    EXPECT_EQ(impressos.size(), 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("21"));
}

// The pre-closing changes the sale only while its row is open or pre-closed.
TEST_F(ContaMesa, PreFecharSoVendaAbertaOuPreFechada)
{
    struct Caso {
        int antes;
        int depois;
        bool ok;
    };
    for (const Caso& c : {Caso{8, 21, true}, Caso{21, 21, true}, Caso{1, 1, false}, Caso{2, 2, false}}) {
        SCOPED_TRACE(c.antes);
        // A new row for each case also clears usu_001_2, so a value found there afterwards can
        // only come from this call.
        banco->executar(QStringLiteral("delete from venda"));
        venda("M", "2", 0, 0, c.antes);
        testsupport::RespondedorTeste r;
        if (!c.ok)
            r.esperar();
        EXPECT_EQ(PreFecharVenda(1), c.ok);
        // The text joins the situation and whether a user was recorded: "21/true" after a
        // successful call, "1/false" when a closed sale is refused. A refusal must leave both
        // untouched, and pre-closing a sale that is already at 21 still succeeds.
        EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 || '/' || (usu_001_2 is not null) from venda")),
                  QStringLiteral("%1/%2").arg(c.depois).arg(c.ok ? QStringLiteral("true") : QStringLiteral("false")));
    }
}

}  // namespace
