// The closing screen driven headless on the real database: the totals of each kind of sale, the
// discount limit with a supervisor, which payment form binds each button and brand item, the merging
// of payment lines, refused input, the MF-e announcement of card lines, and F6 on the map opening the
// screen for the selected sale.
#include "ApoioFechamento.h"
#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "FechamentoMapa.h"
#include "FixtureApp.h"
#include "NotaFiscalFalsa.h"
#include "RegrasValores.h"
#include "UltimaFormaPagamento.h"
#include "VendaTouch.h"
#include "Utilitarios.h"
#include "frmBuscaRegistro.h"
#include "frmConfirmacaoSenha.h"
#include "frmControleMesa.h"
#include "frmControleMesaFechamento.h"
#include "frmFechamentoMesaComanda.h"
#include "frmJuncaoefechamentocomanda.h"
#include "frmLancamentosProdutos.h"
#include "frmMenu.h"
#include "frmVisualizaRelatorioTexto.h"

#include <TamanhoTela.h>
#include <Abortar.h>
#include <DecimalTeste.h>
#include <PastaPrograma.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <optional>

// Texts in failures as text.
static void PrintTo(const QString& s, std::ostream* o)
{
    *o << '"' << s.toStdString() << '"';
}

using fechamento::TfrmControleMesaFechamento;
using testsupport::D;

namespace {

const QString kInvalido = QStringLiteral("Valor inválido!");
// Compared as a whole with the text shown on screen, so it has to match letter for letter.
const QString kLimite = QStringLiteral("Você ultrapassou o seu limete de desconto, Deseja pedi para quem tem permissão "
                                       "para autorizar?");
// Shown when the validator answers with a refusal. When the validator fails instead, its own error
// text is shown.
const QString kRecusado = QStringLiteral("Desculpe, o pagamento não pode ser processado. Verifique os valores de pagamento.");

// Gives each test a company with an open register, two users with different discount limits, one
// table, two products and a wide choice of payment forms. Tests write configuration keys, insert a
// sale with venda and any advances with antecipado, and only then call abrir, because the screen
// takes all of these in while opening. After that they pay through pagar or escolher and compare
// the payment lines as one text from linhas. Modal dialogs are answered by handlers registered
// under the dialog's class name.
class Fechamento : public TesteApp {
protected:
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Login; }
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        // The second company exists to own a cash form with key 1, lower than those of company 1.
        // It would win the cash button if forms were not filtered by company.
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        // Without an open register the closing screen's constructor aborts, so this has to come
        // before a test builds one.
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        // The cashier may give 5 % discount and user 2 up to 15 %; user 2 also holds
        // b_funcao_garcom, the permission the supervisor prompt asks for. Among the cash forms,
        // key 2 is a return form, 16 is inactive and 1 belongs to the other company, which leaves
        // 3 and 7, and 3 wins. Form 14 is the on-account one and carries account 77.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true, pecentual_desconto = 5 "
            "where usu_001 = 1;"
            "update usuarios set b_funcao_garcom = true, pecentual_desconto = 15 where usu_001 = 2;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 4);"
            "insert into materiais (emp_001, mat_001, mat_003) values (1, 1, 'CERVEJA'), (1, 2, 'PORCAO');"
            // Inserted out of key order: the buttons follow the key, not the order rows come back in.
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, bandeira_cartao, b_fiado, b_devolucao, "
            "id_conta, sit_001) values "
            "(1, 7, 'DINHEIRO B', 1, null, false, false, null, 4), (1, 3, 'DINHEIRO', 1, null, false, false, null, 4), "
            "(1, 9, 'MASTER 2', 3, 'M', false, false, null, 4), (1, 5, 'MASTER 1', 3, 'M', false, false, null, 4), "
            "(1, 6, 'CREDITO SEM BANDEIRA', 3, null, false, false, null, 4), (1, 4, 'ELO CREDITO', 3, 'E', false, false, null, 4), "
            "(1, 10, 'DINERS CREDITO', 3, 'D', false, false, null, 4), (1, 8, 'DINERS', 4, 'D', false, false, null, 4), "
            "(1, 12, 'CHEQUE B', 2, null, false, false, null, 4), (1, 11, 'CHEQUE', 2, null, false, false, null, 4), "
            "(1, 14, 'A RECEBER', 10, null, true, false, 77, 4), (1, 20, 'VALE REFEICAO', 6, null, false, false, null, 4), "
            "(1, 15, 'PIX', 11, null, false, false, null, 4), (1, 16, 'DINHEIRO VELHO', 1, null, false, false, null, 3), "
            "(1, 2, 'DEVOLUCAO', 1, null, false, true, null, 4), (2, 1, 'OUTRA EMPRESA', 1, null, false, false, null, 4)"));
        entrarComoCaixa();
        Projeto.sLoginUsuario = QStringLiteral("CAIXA");
        menu = iniciarMenu();
        // The closing screen is built without being handed a connection, so the fixture's
        // connection is made the principal one.
        plat::Conexao::definirPrincipal(&banco->conexao());
        // The last payment form is kept outside the screen and would carry over from one test to
        // the next.
        fechamento::DefinirUltimaFormaPagamento(0);
    }

    // The menu goes first, while what the base fixture set up is still there.
    void TearDown() override
    {
        menu.reset();
        TesteApp::TearDown();
    }

    // Keys are written here before the screen is opened, since the tests expect them to show in
    // the first totals.
    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // A sale of the type with one item of the given total (and a cancelled one that never counts).
    void venda(int id, const char* tipo, const char* total, int pessoas = 0, int homens = 0, int mulheres = 0)
    {
        plat::Consulta q(&banco->conexao());
        // The shown number is the key plus 100, so sale 1 appears as 101 and a mix-up of the two
        // is noticed. Table 11 is filled in only for type M and tab 33 only for type C; other
        // types have neither.
        q.definirSQL(QStringLiteral(
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_009, ven_029, dat_001_1, "
            "nro_pessoas, nro_couvert_m, nro_couvert_f) values (1, :id, :tipo, case when :tipo = 'M' then 11 end, "
            "case when :tipo = 'C' then 33 end, 8, :total, :id + 100, localtimestamp, :pessoas, :homens, :mulheres)"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("tipo"), QString::fromLatin1(tipo));
        q.parametro(QStringLiteral("total"), QString::fromLatin1(total));
        q.parametro(QStringLiteral("pessoas"), pessoas);
        q.parametro(QStringLiteral("homens"), homens);
        q.parametro(QStringLiteral("mulheres"), mulheres);
        q.executar();
        // The total goes into item 1 as well as into ven_009. Item 2 is worth 9.00 in the
        // cancelled state, so a sale of 100.00 that comes out as 109.00 has counted it.
        q.definirSQL(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001, "
            "data_hora_lancamento) values (1, :id, 1, 1, 1, :total, :total, 4, 2, localtimestamp), "
            "(1, :id, 2, 2, 1, 9.00, 9.00, 2, 1, localtimestamp)"));
        // The statement has been replaced, so its parameters are set again.
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("total"), QString::fromLatin1(total));
        q.executar();
    }

    // Must run before abrir: the screen turns these rows into payment lines when it opens.
    void antecipado(int id_venda, int forma, const char* valor)
    {
        banco->executar(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, "
                                       "id_situacao) values (%1, 1, %2, %3, 4)")
                            .arg(id_venda)
                            .arg(forma)
                            .arg(QString::fromLatin1(valor)));
    }

    // Takes the sale's key; nro_venda is the number shown to people and may be left at 0. The last
    // constructor argument is the touch mode, off here, so a test of the keypad builds the form
    // itself.
    std::unique_ptr<TfrmControleMesaFechamento> abrir(int id_venda, int nro_venda = 0)
    {
        auto f = std::make_unique<TfrmControleMesaFechamento>(nullptr, id_venda, nro_venda, false);
        f->executarFormShow();
        return f;
    }

    // The supervisor prompt answered with login/password, or cancelled when empty.
    void supervisor(const QString& tentativa)
    {
        // The handler replaces the modal loop: it fills in the prompt, confirms it and hands back
        // the dialog's result. Each call is counted in prompts, so a test can tell how often the
        // supervisor was asked.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this, tentativa](QDialog* d) {
            ++prompts;
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            EXPECT_EQ(c->campo_permissao, QStringLiteral("b_funcao_garcom"));
            if (tentativa.isEmpty())
                return int(QDialog::Rejected);
            // "GERENTE/g2" splits at the first slash into the login GERENTE and the password g2.
            c->edUsuario->setText(tentativa.section(QLatin1Char('/'), 0, 0));
            c->edSenha->setText(tentativa.section(QLatin1Char('/'), 1));
            c->btConfirmaClick();
            return c->result();
        });
    }

    // One line reads form:description:amount, then ":A" for an advance and ":F" with the account
    // for an on-account line, as in "14:A RECEBER (ANTECIPADO):25.00:A:F77". The texts go in
    // through a single arg call with several arguments, so a percent sign inside a description is
    // not taken for a placeholder.
    static QString linhas(const TfrmControleMesaFechamento& f)
    {
        QStringList r;
        for (const auto& p : f.cdsParcelasPagamentos->linhas())
            r << QStringLiteral("%1:%2:%3%4%5").arg(p.id_formapgto).arg(p.desc_formapag, p.valor.paraTexto(),
                                                  p.antecipado ? QStringLiteral(":A") : QString(),
                                                  p.fiado ? QStringLiteral(":F%1").arg(p.id_conta) : QString());
        return r.join(QStringLiteral(" | "));
    }

    // A click on a disabled button does nothing in Qt, so once the sale is paid this adds no line
    // and raises no message.
    static void pagar(TfrmControleMesaFechamento& f, QPushButton* botao, const QString& valor)
    {
        f.edValorPagamento->setText(valor);
        botao->click();
    }

    // Triggering a disabled action does nothing, so the item is checked first and a missing
    // binding fails here by name. ASSERT needs a void function and leaves only this helper; the
    // calling test goes on.
    static void escolher(TfrmControleMesaFechamento& f, QMenu* menu, const QString& item, const QString& valor)
    {
        f.edValorPagamento->setText(valor);
        QAction* a = TfrmControleMesaFechamento::ItemMenu(menu, item);
        ASSERT_TRUE(a) << item.toStdString();
        ASSERT_TRUE(a->isEnabled()) << item.toStdString();
        a->trigger();
    }

    // Everything the closing writes, as one text to compare before and after.
    QString gravado()
    {
        // The aggregates are ordered so that equal data gives equal text. concat_ws skips nulls,
        // so an empty table drops out of the text, while the counts always stay in it.
        return banco->valor(QStringLiteral(
            "select concat_ws('#', (select string_agg(v::text, ',' order by ven_001) from venda v), "
            "(select string_agg(i::text, ',' order by ven_001, ite_001) from vendaitem i), "
            "(select count(*) from encerravenda), (select count(*) from encerravendaitem), "
            "(select count(*) from caixaitem), (select count(*) from creceber), "
            "(select string_agg(a::text, ',' order by id_venda_pag_antecipado) from venda_pag_antecipado a))"));
    }

    std::unique_ptr<TfrmMenu> menu;
    // Raised by the supervisor handlers; a test that loops over cases sets it back to zero for
    // each one.
    int prompts = 0;
};

TEST_F(Fechamento, TotaisPorTipoDeVenda)
{
    // por_pessoa is what each person still owes after the advance, and por_pessoa_total is the
    // share of the full total. In the first case these are (100.00 − 10.00) ÷ 3 = 30.00 and 100.00
    // ÷ 3 = 33.33.
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* total_itens;
        int pessoas, homens, mulheres;
        QStringList chavesLigadas;
        const char* antecipado;  // cash advance, or null
        QStringList pagamentos;  // cash payments typed, in order
        const char* tx;
        const char* couvert;
        const char* total;
        const char* por_pessoa;
        const char* por_pessoa_total;
        const char* restante;
        const char* troco;
    };
    const QStringList mesa{QStringLiteral("TAXAADICIONAL"), QStringLiteral("CKCOUVERTMESA")};
    // In the second case 10 % of 45.55 is 4.555, rounded to 4.56. The cover is 2 × 15 + 1 × 10 =
    // 40.00, so the total is 90.11 and half of it, 45.055, becomes 45.06. Two payments of 50 leave
    // 9.89 as change. In the fourth case 100.50 ÷ 4 = 25.125 goes down to 25.12, because halves go
    // to the even cent. A sale with no people counted shows its full total per person.
    const Caso casos[] = {
        {"mesa sem taxa, 3 pessoas, antecipado", "M", "100.00", 3, 0, 0, {}, "10.00", {}, "0", "0", "100.00", "30.00",
         "33.33", "90.000", "0.000"},
        {"mesa com taxa (metade para o par) e couvert, troco", "M", "45.55", 2, 2, 1, mesa, nullptr,
         {QStringLiteral("50,00"), QStringLiteral("50")}, "4.56", "40.00", "90.11", "45.06", "45.06", "0.000", "9.890"},
        {"comanda lê só as chaves de comanda", "C", "80.00", 0, 2, 0, mesa, nullptr, {QStringLiteral("30")}, "0", "0",
         "80.00", "80.00", "80.00", "50.000", "0.000"},
        {"comanda com suas chaves", "C", "80.00", 4, 1, 0,
         {QStringLiteral("TAXAADICIONALCOMANDA"), QStringLiteral("CKCOUVERTCOMANDA")}, nullptr, {}, "8.00", "12.50",
         "100.50", "25.12", "25.12", "100.500", "0.000"},
        {"balcão nunca tem taxa nem couvert", "B", "50.00", 1, 3, 3, mesa, nullptr,
         {QStringLiteral("20"), QStringLiteral("10,5")}, "0", "0", "50.00", "50.00", "50.00", "19.500", "0.000"},
        {"pdv pago exato", "P", "12.34", 0, 0, 0, {}, nullptr, {QStringLiteral("12,34")}, "0", "0", "12.34", "12.34",
         "12.34", "0.000", "0.000"},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All four keys are written in every round, on or off, because the file outlives the case
        // and a key left on would change the next totals.
        for (const char* k : {"TAXAADICIONAL", "CKCOUVERTMESA", "TAXAADICIONALCOMANDA", "CKCOUVERTCOMANDA"})
            GravarConfigLogico(QString::fromLatin1(k), c.chavesLigadas.contains(QString::fromLatin1(k)), cfg());
        // Table covers are whole amounts here, while the tab cover is written as 12.5 to show that
        // cents survive. The tab price for women is not set, and the tab cases have none.
        GravarConfigInteiro(QStringLiteral("EDVALORCOUVERTMASC"), 15, cfg());
        GravarConfigInteiro(QStringLiteral("EDVALORCOUVERTFEM"), 10, cfg());
        TArquivoConfig(cfg()).gravaFloat(QStringLiteral("EDVALORCOUVERTMASCCOMANDA"), 12.5);
        venda(++id, c.tipo, c.total_itens, c.pessoas, c.homens, c.mulheres);
        if (c.antecipado)
            antecipado(id, 3, c.antecipado);
        auto f = abrir(id);
        for (const QString& p : c.pagamentos)
            pagar(*f, f->btDinheiro, p);
        const auto& v = f->cdsVendaMesa;
        // Charge, cover and totals are compared as numbers, so "0" matches 0.00. Remainder and
        // change are compared as text, which also fixes their three decimals.
        EXPECT_EQ(v.valor_tx, D(c.tx));
        EXPECT_EQ(v.total_couvert, D(c.couvert));
        EXPECT_EQ(v.valor_total_venda, D(c.total));
        EXPECT_EQ(v.valor_pessoa, D(c.por_pessoa));
        EXPECT_EQ(v.valor_pessoa_total, D(c.por_pessoa_total));
        EXPECT_EQ(v.valor_restante.paraTexto(), QString::fromLatin1(c.restante));
        EXPECT_EQ(v.valor_troco.paraTexto(), QString::fromLatin1(c.troco));
        // The payment value is the remainder, and with nothing left every button is off.
        EXPECT_EQ(f->edValorPagamento->text(), v.valor_restante.paraTextoBrasil(2, false));
        EXPECT_EQ(f->btDinheiro->isEnabled(), !v.valor_restante.ehZero());
        // The graphic receipt's figure per person is what each still pays, the advance taken off.
        if (c.antecipado) {
            // The report is captured as a PDF job instead of being printed. Its text is simplified
            // first, so the layout's line breaks and runs of spaces do not matter when the label
            // and amount are looked for.
            QList<testsupport::TrabalhoRelatorio> trabalhos;
            f->aoImprimirRelatorio = testsupport::capturarEmPdf(trabalhos, pasta());
            f->ImprimeCupom(1);
            ASSERT_EQ(trabalhos.size(), 1);
            EXPECT_TRUE(trabalhos.at(0).texto.simplified().contains(
                QStringLiteral("Total por pessoa: ") + D(c.por_pessoa).paraTextoBrasil(2)))
                << trabalhos.at(0).texto.toStdString();
        }
    }
}

// One table of sales: the service charge, the total with it and the value per person agree to the
// cent on the map (its row, its cell and its pane), the item window, the touch tile, the tab desk, the
// closing screen and the closing receipt's text, with the rule's rounding (halves to the even cent).
// The map, the item window and the closing read one sale model; a sale carrying a discount and an
// addition has them in its total (ven_009), which every screen charges the service on.
TEST_F(Fechamento, MesmosCentavosDoMapaAoFechamento)
{
    // The defaults let the plain rows give four values only. For 12.25 the charge 1.225 goes to
    // 1.22, and 13.47 ÷ 2 = 6.735 goes to 6.74. For 12.35 the charge 1.235 goes up to 1.24. For
    // 0.05 the charge of half a cent goes to zero.
    const struct {
        const char* itens;
        int pessoas;
        const char* servico;
        const char* por_pessoa;
        const char* acrescimo = "0.00";
        const char* desconto = "0.00";
        int homens = 0;
        const char* couvert = "0.00";
    } casos[] = {{"12.25", 2, "1.22", "6.74"}, {"0.05", 1, "0.00", "0.05"}, {"45.50", 4, "4.55", "12.51"},
                 {"12.35", 3, "1.24", "4.53"},
                 // 50,00 + 3,75 − 1,50 = 52,25: the charge 5,225 goes to 5,22; 57,47 ÷ 3 = 19,156… to 19,16.
                 {"50.00", 3, "5.22", "19.16", "3.75", "1.50"},
                 // Two covers of 15,00 on the closing: (12,25 + 1,22 + 30,00) ÷ 2 = 21,735 to 21,74.
                 {"12.25", 2, "1.22", "21.74", "0.00", "0.00", 2, "30.00"}};
    GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKCOUVERTMESA"), true, cfg());
    GravarConfigInteiro(QStringLiteral("EDVALORCOUVERTMASC"), 15, cfg());
    // The closing receipt goes to the POS text, shown in its preview.
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg());
    // With the preview on, the receipt's text passes through a dialog, where the handler below can
    // copy it.
    banco->executar(QStringLiteral("update empresas set b_pre_visualizacao_cupom = true"));
    QString cupom;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVisualizaRelatorioTexto"), [&cupom](QDialog* d) {
        cupom = static_cast<TfrmVisualizaRelatorioTexto*>(d)->textoImpressao();
        return int(QDialog::Accepted);
    });
    // The amount of the receipt line that begins with the label.
    auto noCupom = [&cupom](const QString& rotulo) {
        // Takes the first line that begins with the label and drops the dots and colon between
        // label and amount. That also drops a thousands separator, so it suits amounts below
        // 1.000,00 such as these. A missing line returns a text naming the label, which makes the
        // failed comparison readable.
        for (const QString& l : cupom.split(QStringLiteral("\r\n")))
            if (l.startsWith(rotulo))
                return l.mid(rotulo.size()).remove(QLatin1Char('.')).remove(QLatin1Char(':')).trimmed();
        return QStringLiteral("(sem a linha %1)").arg(rotulo);
    };
    int id = 50;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.itens);
        // Each sale uses the same table, so the previous one is removed before the map is searched
        // by table number. Items go before the sale they refer to.
        banco->executar(QStringLiteral("delete from vendaitem; delete from venda"));
        venda(++id, "M", c.itens, c.pessoas, c.homens);
        const plat::Decimal total_venda = D(c.itens) + D(c.acrescimo) - D(c.desconto);
        const bool ajustada = total_venda != D(c.itens);
        // The helper stores only the sum of the items in ven_009, so the adjusted total is written
        // afterwards. For 50.00 + 3.75 − 1.50 the sale is stored as 52.25.
        if (ajustada)
            banco->executar(QStringLiteral("update venda set ven_007 = %1, ven_008 = %2, ven_009 = %3 where ven_001 = %4")
                                .arg(QString::fromLatin1(c.desconto), QString::fromLatin1(c.acrescimo),
                                     total_venda.paraTexto())
                                .arg(id));
        const plat::Decimal esperado = D(c.servico);
        // The bare rule is checked before the screens, so a failure here points to the rounding
        // and one further down to a screen.
        EXPECT_EQ(valores::TaxaServico(total_venda), esperado);
        const QString servico = esperado.paraTextoBrasil(2);
        const QString com_servico = (total_venda + esperado).paraTextoBrasil(2);

        plat::Consulta mapa(&banco->conexao());
        mapa.definirSQL(TConsultaMapa::SQL());
        mapa.parametro(QStringLiteral("emp"), 1);
        mapa.parametro(QStringLiteral("flag_tx_servico"), true);
        mapa.abrir();
        // Without this flag the loop would pass even if the query did not return the sale at all.
        bool achou = false;
        for (mapa.primeiro(); !mapa.fim(); mapa.proximo()) {
            if (mapa.inteiro(QStringLiteral("id_venda")) != id)
                continue;
            achou = true;
            EXPECT_EQ(mapa.decimal(QStringLiteral("valor_tx")), esperado) << "mapa";
        }
        EXPECT_TRUE(achou);

        // The map's cell and pane, and the item window it opens on the table, read the sale model.
        {
            TfrmControleMesa m(nullptr, QStringLiteral("M"));
            m.executarFormShow();
            // The search goes by the table's number, 3, and not by its key, 11.
            const int linha = m.qrVendaMesa->localizar(3, QStringLiteral("M"));
            ASSERT_GE(linha, 0);
            m.IrPara(linha);
            // Moving to the row and clicking it selects the sale, whose figures the pane's labels
            // and the item window below are then compared with.
            m.DBCtrlGrid1Click();
            // Here venda is the namespace, although the fixture has a method of that name: a name
            // before :: is looked up only among namespaces and types.
            EXPECT_EQ(venda::ValorCelula(m.qrVendaMesa->Venda(linha)).paraTextoBrasil(2), com_servico) << "célula";
            EXPECT_EQ(m.lbValorServico->text(), servico) << "mapa";
            EXPECT_EQ(m.lbTotalVenda->text(), total_venda.paraTextoBrasil(2)) << "mapa";
            EXPECT_EQ(m.lbAPagar->text(), com_servico) << "mapa";
            // The window is a child of the map and both live on the stack. Being declared later it
            // is destroyed first and leaves its parent; in the other order the map would try to
            // delete it.
            TfrmLancamentosProdutos j(&m, QStringLiteral("M"));
            EXPECT_EQ(j.lbValorTaxa->text(), servico) << "janela de itens";
            EXPECT_EQ(j.ldValorVenda->text(), total_venda.paraTextoBrasil(2)) << "janela de itens";
            EXPECT_EQ(j.lbPagPendente1->text(), com_servico) << "janela de itens";
            EXPECT_EQ(j.ednro_pessoas->text(), QString::number(c.pessoas)) << "janela de itens";
        }

        // The tile's valor_venda includes the service charge, unlike the map's lbTotalVenda, which
        // shows the sale without it.
        const QList<vendatouch::TTile> tiles = vendatouch::LerTiles(1, &banco->conexao());
        const auto tile = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.id_venda == id; });
        ASSERT_NE(tile, tiles.end());
        EXPECT_EQ(tile->valor_tx, esperado) << "touch";
        EXPECT_EQ(tile->valor_venda, total_venda + esperado) << "touch";

        // The tab desk charges the service on the tab's products, not on the sale's total: a sale with
        // a discount or an addition of its own is not its case.
        if (!ajustada) {
            juncaocomanda::TItemComanda linha;
            linha.valor_total = D(c.itens);
            linha.id_situacao = 4;
            EXPECT_EQ(juncaocomanda::CalcularTotais({linha}, true).servicos, esperado) << "comandas";
        }

        auto f = abrir(id);
        EXPECT_EQ(f->cdsVendaMesa.valor_tx, esperado) << "fechamento";
        EXPECT_EQ(f->lbValorTx->text(), servico) << "fechamento";
        EXPECT_EQ(f->cdsVendaMesa.total_couvert, D(c.couvert)) << "fechamento";
        EXPECT_EQ(f->cdsVendaMesa.valor_total_venda, total_venda + esperado + D(c.couvert));
        EXPECT_EQ(f->cdsVendaMesa.valor_pessoa, D(c.por_pessoa));

        // The receipt on both widths prints the closing's sub total, total, per person and cash paid:
        // the wide layout adds the cover to a bill's figures, which have it without, but a closing's
        // have it already, and its payment lines paid it.
        pagar(*f, f->btDinheiro, f->edValorPagamento->text());
        ASSERT_EQ(f->cdsParcelasPagamentos->quantidade(), 1);
        for (int colunas : {42, 48}) {
            SCOPED_TRACE(colunas);
            GravarConfigInteiro(QStringLiteral("COLUNAS"), colunas, TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA")));
            // Emptied so that a receipt that does not reach the preview cannot pass on the text of
            // the other width.
            cupom.clear();
            f->ImprimeCupom(1);
            const plat::Decimal total = f->cdsVendaMesa.valor_total_venda;
            EXPECT_EQ(noCupom(QStringLiteral("Sub total")), total_venda.paraTextoBrasil(2)) << cupom.toStdString();
            EXPECT_EQ(noCupom(QStringLiteral("Taxa de servico (+)")), servico) << cupom.toStdString();
            EXPECT_EQ(noCupom(QStringLiteral("Couvert (+)")), D(c.couvert).paraTextoBrasil(2)) << cupom.toStdString();
            EXPECT_EQ(noCupom(QStringLiteral("Total por pessoa: R$")), D(c.por_pessoa).paraTextoBrasil(2))
                << cupom.toStdString();
            // The total is followed directly by a markup tag. Including the "<" in the search
            // means the amount must end there and cannot match the start of a longer number.
            EXPECT_TRUE(cupom.contains(QStringLiteral("R$ %1</").arg(total.paraTextoBrasil(2)))) << cupom.toStdString();
            EXPECT_EQ(noCupom(QStringLiteral("Dinheiro")), total.paraTextoBrasil(2)) << cupom.toStdString();
        }
    }
}

TEST_F(Fechamento, TaxaDispensadaDepoisDoDesconto)
{
    GravarConfigLogico(QStringLiteral("TAXAADICIONAL"), true, cfg());
    venda(1, "M", "100.00");
    auto f = abrir(1);
    EXPECT_EQ(f->cdsVendaMesa.valor_tx, D("10.00"));
    f->edDescontoValor->setText(QStringLiteral("10"));
    f->edDescontoValorExit();
    // The percentage is taken on the total with the charge: 10 ÷ 110 = 9.0909 %.
    EXPECT_EQ(f->cdsVendaMesa.desconto_percent.arredondado(4), D("9.0909"));
    f->ckNaoCobrarTaxa->setChecked(true);
    // setChecked does not emit clicked in Qt, so the click handler is called by hand.
    f->ckNaoCobrarTaxaClick();
    EXPECT_EQ(f->cdsVendaMesa.valor_tx, D("0"));
    // Without the charge the discount of 10.00 comes off the items alone: 100.00 − 10.00 = 90.00.
    EXPECT_EQ(f->cdsVendaMesa.valor_total_venda, D("90.00"));
    EXPECT_EQ(f->qrVendaItem.first().valor_taxa10, D("0"));
    f->ckNaoCobrarTaxa->setChecked(false);
    f->ckNaoCobrarTaxaClick();
    // The charge comes back on the discounted amount: 10 % of 90.00 is 9.00, giving 99.00. The
    // item's own valor_taxa10 returns to 10.00, counted on its undiscounted price.
    EXPECT_EQ(f->cdsVendaMesa.valor_tx, D("9.00"));
    EXPECT_EQ(f->cdsVendaMesa.valor_total_venda, D("99.00"));
    EXPECT_EQ(f->qrVendaItem.first().valor_taxa10, D("10.00"));
}

TEST_F(Fechamento, LimiteDeDescontoComSupervisor)
{
    // An empty resposta means the question must not appear at all; true or false is the answer
    // given when it does.
    struct Caso {
        const char* nome;
        const char* percentual;
        std::optional<bool> resposta;  // to the question, when asked
        QString supervisor;            // login/password; empty: the prompt is cancelled
        int limiteSupervisor;
        bool linha;
        const char* desconto;  // after leaving the percentage field
    };
    // The cashier's limit is 5 % and the supervisor's 15 %. Exactly 5 passes without a question,
    // 10 needs the supervisor, and 20 is refused even with the right password because it exceeds
    // the supervisor's limit too.
    const Caso casos[] = {
        {"dentro do limite do usuário", "5", std::nullopt, {}, 15, true, "5.00"},
        {"acima, não pede", "10", false, {}, 15, false, "0"},
        {"acima, supervisor cancela", "10", true, {}, 15, false, "0"},
        {"acima, senha errada e cancela", "10", true, QStringLiteral("GERENTE/errada"), 15, false, "0"},
        {"acima, supervisor autoriza", "10", true, QStringLiteral("GERENTE/g2"), 15, true, "10.00"},
        {"acima também do limite do supervisor", "20", true, QStringLiteral("GERENTE/g2"), 15, false, "0"},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco->executar(QStringLiteral("update usuarios set pecentual_desconto = %1 where usu_001 = 2").arg(c.limiteSupervisor));
        venda(++id, "M", "100.00");
        auto f = abrir(id);
        testsupport::RespondedorTeste r;
        prompts = 0;
        // Drops the prompt handler of the previous case, so the one registered below is the one
        // that answers.
        plat::LimparManipuladoresModais();
        const bool errada = c.supervisor.endsWith(QLatin1String("errada"));
        if (errada) {
            // A wrong password keeps the prompt open; the cashier then gives up.
            plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this](QDialog* d) {
                ++prompts;
                auto* p = static_cast<TfrmConfirmacaoSenha*>(d);
                p->edUsuario->setText(QStringLiteral("GERENTE"));
                p->edSenha->setText(QStringLiteral("errada"));
                p->btConfirmaClick();
                return int(QDialog::Rejected);
            });
        } else {
            supervisor(c.supervisor);
        }

        // Leaving the percentage field checks the limit once.
        QStringList esperadas;
        // The answer is queued before the action that raises the question. With a wrong password a
        // second message follows the question, and the expected texts keep that order.
        if (c.resposta) {
            r.responderProxima(*c.resposta);
            esperadas << kLimite;
            if (errada) {
                r.esperar();
                esperadas << QStringLiteral("Usuário ou senha inválidos!");
            }
        }
        f->edDescontoPercent->setText(QString::fromLatin1(c.percentual));
        f->edDescontoPercentExit();
        // A refused discount is worth 0, yet the percentage is left in place. That is why the
        // payment button further down finds the limit exceeded and asks again.
        EXPECT_EQ(f->cdsVendaMesa.desconto, D(c.desconto));
        EXPECT_EQ(f->cdsVendaMesa.desconto_percent, D(c.percentual)) << "the percentage stays as typed";

        // Every payment button checks it again.
        if (c.resposta) {
            // A second answer is needed because an earlier authorisation is not remembered: even
            // the approved 10 % is asked about once more when paying.
            r.responderProxima(*c.resposta);
            esperadas << kLimite;
            if (errada) {
                r.esperar();
                esperadas << QStringLiteral("Usuário ou senha inválidos!");
            }
        }
        f->edValorPagamento->setText(QStringLiteral("10"));
        f->btDinheiro->click();
        EXPECT_EQ(r.textos(), esperadas);
        // The payment line depends on the second check: a refusal there leaves the list empty,
        // even though the amount itself was valid.
        EXPECT_EQ(f->cdsParcelasPagamentos->quantidade(), c.linha ? 1 : 0);
        // One prompt on leaving the field and one on the payment button, and none when the cashier
        // declines the question or it is not asked.
        EXPECT_EQ(prompts, c.resposta.value_or(false) ? 2 : 0);
    }
}

TEST_F(Fechamento, BotoesPorTipoEBandeira)
{
    venda(1, "M", "100.00");
    auto f = abrir(1);
    using T = TfrmControleMesaFechamento;
    // The first cash, cheque and on-account forms by key win; inactive and return forms, and other
    // companies', bind nothing.
    EXPECT_EQ(T::TagDe(f->btDinheiro), 3);
    EXPECT_EQ(T::TagDe(f->btCheque), 11);
    EXPECT_EQ(T::TagDe(f->btFiado), 14);
    for (QPushButton* b : {f->btDinheiro, f->btCheque, f->btFiado, f->btCredito, f->btDebito, f->btOutros})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // A later form of one brand replaces an earlier one; a brand the menu lacks enables only the button.
    auto itens = [](const QMenu* m) {
        // Each item is written as text=form key, with "-" when disabled, so "Visa=0-" is a brand
        // without a payment form.
        QStringList r;
        for (const QAction* a : m->actions())
            r << QStringLiteral("%1=%2%3").arg(a->text()).arg(T::TagDe(a)).arg(a->isEnabled() ? QString() : QStringLiteral("-"));
        return r.join(QLatin1Char(' '));
    };
    // Master Card has forms 5 and 9, and 9 stays. Diners credit (10) and the form without a brand
    // (6) appear on no item, not even on "Outro".
    EXPECT_EQ(itens(f->pmCredito), QStringLiteral("Master Card=9 Visa=0- American Express=0- Elo=4 HiperCard=0- Outro=0-"));
    EXPECT_EQ(itens(f->pmDebito),
              QStringLiteral("Master Card=0- Visa=0- American Express=0- Elo=0- HiperCard=0- Diners=8 Outro=0-"));
    // "Outra" in key order: PIX (15) before VALE REFEICAO (20).
    EXPECT_EQ(itens(f->pmOutros), QStringLiteral("PIX=15 VALE REFEICAO=20"));

    // Descriptions of the menu lines.
    escolher(*f, f->pmCredito, QStringLiteral("Elo"), QStringLiteral("10"));
    escolher(*f, f->pmDebito, QStringLiteral("Diners"), QStringLiteral("10"));
    escolher(*f, f->pmOutros, QStringLiteral("PIX"), QStringLiteral("10"));
    // Card lines are described by the kind and the menu's brand name; lines from the other menu
    // take the form's own description.
    EXPECT_EQ(linhas(*f), QStringLiteral("4:Crédito Elo:10.00 | 8:Débito Diners:10.00 | 15:PIX:10.00"));
    EXPECT_EQ(fechamento::UltimaFormaPagamento(), 15);
    // The menu of "Outra" is rebuilt after a line, in the same order, without repeats.
    EXPECT_EQ(itens(f->pmOutros), QStringLiteral("PIX=15 VALE REFEICAO=20"));

    // With nothing left every button is off; deleting a line turns them on again.
    pagar(*f, f->btCheque, QStringLiteral("70"));
    // The three lines of 10 and the cheque of 70 make up the full 100.00.
    for (QPushButton* b : {f->btDinheiro, f->btCheque, f->btFiado, f->btCredito, f->btDebito, f->btOutros})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    // The index counts from 0, so 3 is the cheque, the fourth line. Removing it puts its 70 back
    // into the remainder.
    f->excluirParcela(3);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja exluir o registro?")});
    EXPECT_TRUE(f->btDinheiro->isEnabled());
    EXPECT_EQ(f->cdsVendaMesa.valor_restante, D("70"));

    // No active cash form: "Dinheiro" stays off, and Enter in the payment value cannot reach it.
    banco->executar(QStringLiteral("update formapgto set sit_001 = 3 where sfi_codigo = 1"));
    // The bindings are read when the buttons are loaded, so a change in formapgto is seen only
    // after loading them again. The tag must drop from 3 to 0, or the button would keep the old
    // form.
    f->carregaPagamentosBotoes();
    EXPECT_FALSE(f->btDinheiro->isEnabled());
    EXPECT_EQ(T::TagDe(f->btDinheiro), 0);
}

TEST_F(Fechamento, JuncaoDasLinhas)
{
    // Large enough that an amount is still due after all the steps; the buttons would otherwise be
    // disabled midway.
    venda(1, "M", "500.00");
    antecipado(1, 3, "15.00");   // cash
    antecipado(1, 14, "25.00");  // on account
    auto f = abrir(1);
    EXPECT_EQ(linhas(*f), QStringLiteral("3:DINHEIRO (ANTECIPADO):15.00:A | 14:A RECEBER (ANTECIPADO):25.00:A:F77"));
    EXPECT_EQ(f->ValorPagoAntecipado(), D("40.00"));

    // The field depois holds all lines after the two advances, not just what the step added, so a
    // step that disturbs an earlier line fails as well.
    struct Passo {
        const char* nome;
        std::function<void(TfrmControleMesaFechamento&)> fazer;
        const char* depois;
    };
    // Buttons are given as pointers to members, so the table names a button without holding a
    // particular form; the form arrives when the step runs.
    auto botao = [](QPushButton* TfrmControleMesaFechamento::*b, const char* valor) {
        return [b, valor](TfrmControleMesaFechamento& t) { pagar(t, t.*b, QString::fromLatin1(valor)); };
    };
    using T = TfrmControleMesaFechamento;
    const QString base = QStringLiteral("3:DINHEIRO (ANTECIPADO):15.00:A | 14:A RECEBER (ANTECIPADO):25.00:A:F77");
    // The rule behind the steps: cash and on-account payments are added to an earlier typed line
    // of the same form, but not to an advance. Cash of 20 and 30 becomes 50.00, and the advance of
    // 15.00 stays as it was. Card payments keep one line each, even with equal brand and amount.
    const Passo passos[] = {
        {"dinheiro beside an advance cash line is a line of its own", botao(&T::btDinheiro, "20"), " | 3:Dinheiro:20.00"},
        {"and then cash merges", botao(&T::btDinheiro, "30"), " | 3:Dinheiro:50.00"},
        {"on account beside an advance line of the same form is a line of its own", botao(&T::btFiado, "40"),
         " | 3:Dinheiro:50.00 | 14:A receber:40.00:F77"},
        {"and then on account merges", botao(&T::btFiado, "10,50"), " | 3:Dinheiro:50.00 | 14:A receber:50.50:F77"},
        {"two payments on one credit brand are two lines",
         [](T& t) {
             escolher(t, t.pmCredito, QStringLiteral("Master Card"), QStringLiteral("5"));
             escolher(t, t.pmCredito, QStringLiteral("Master Card"), QStringLiteral("5"));
         },
         " | 3:Dinheiro:50.00 | 14:A receber:50.50:F77 | 9:Crédito Master Card:5.00 | 9:Crédito Master Card:5.00"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.fazer(*f);
        EXPECT_EQ(linhas(*f), base + QString::fromUtf8(p.depois));
    }
    // The advances count as paid: 15 + 25 + 50 + 50.50 + 10 = 150.50, which leaves 349.50 of
    // 500.00.
    EXPECT_EQ(f->cdsVendaMesa.total_pago, D("150.50"));
    EXPECT_EQ(f->cdsVendaMesa.valor_restante, D("349.50"));
    const QString antes = linhas(*f);

    // Refused input adds nothing, and the lines typed so far stay.
    testsupport::RespondedorTeste r;
    // The last value is greater than zero but less than half a cent, so it is refused like zero.
    for (const char* valor : {"0", "-5", "abc", "", "0,004"}) {
        SCOPED_TRACE(valor);
        // The record is emptied in each round, so the single expected text belongs to this value
        // alone.
        r.limpar();
        r.esperar();
        pagar(*f, f->btDinheiro, QString::fromLatin1(valor));
        EXPECT_EQ(r.textos(), QStringList{kInvalido});
        EXPECT_EQ(r.mensagens().value(0).icone, plat::Icone::Informacao);
        EXPECT_EQ(linhas(*f), antes);
    }
    // An advance line cannot be deleted; another line asks first.
    r.limpar();
    r.esperar();
    f->excluirParcela(0);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possível excluir um pagamento antecipado!")});
    r.limpar();
    r.responderProxima(false);
    f->excluirParcela(2);
    EXPECT_EQ(linhas(*f), antes);
}

TEST_F(Fechamento, EntradasRecusadasPelosCampos)
{
    venda(1, "M", "100.00");
    auto f = abrir(1);
    int pos = 0;
    // A state of Intermediate counts as accepted, since the user may still be typing. validate
    // takes its text by non-const reference, hence the local copy.
    auto aceita = [&](QLineEdit* e, const char* t) {
        QString s = QString::fromLatin1(t);
        return e->validator()->validate(s, pos) != QValidator::Invalid;
    };
    EXPECT_TRUE(aceita(f->edDescontoPercent, "100"));
    EXPECT_FALSE(aceita(f->edDescontoPercent, "100,01"));
    EXPECT_FALSE(aceita(f->edDescontoPercent, "-1"));
    // The ceiling of the value field is the sale's amount, 100.00 here, and the ceiling itself is
    // allowed.
    EXPECT_TRUE(aceita(f->edDescontoValor, "100,00"));
    EXPECT_FALSE(aceita(f->edDescontoValor, "100,01"));
    // A value beyond the field's range that got in anyway is undone on leaving the field.
    f->edDescontoValor->setText(QStringLiteral("150"));
    f->edDescontoValorExit();
    EXPECT_EQ(f->edDescontoValor->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f->cdsVendaMesa.desconto, D("0"));

    // The CPF takes 20 characters; an invalid CPF or CNPJ only warns, and is kept as typed.
    EXPECT_EQ(f->edCPF->maxLength(), 20);
    testsupport::RespondedorTeste r;
    // A CPF and a CNPJ with correct check digits raise no message; the bad number and the empty
    // text below raise one each.
    f->edCPFChange(QStringLiteral("529.982.247-25"));
    f->edCPFChange(QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(r.textos().isEmpty());
    r.esperar(2);
    f->edCPFChange(QStringLiteral("123.456.789-00"));
    EXPECT_EQ(f->cdsVendaMesa.cpf_cliente, QStringLiteral("123.456.789-00"));
    f->edCPFChange(QString());
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("CPF/CNPJ inválido"), QStringLiteral("CPF/CNPJ inválido")}));
}

TEST_F(Fechamento, AnuncioDoPagamentoAoMFe)
{
    GravarConfigLogico(QStringLiteral("CKUTILIZASAT"), true, cfg());
    venda(1, "M", "100.00");
    // The fake and its installer are declared before the form, so they outlive it.
    testsupport::ValidadorFalso validador;
    testsupport::InstalarValidadorFalso instalado(validador);
    // The sale's key is 1 and its shown number 555, so the announcement reveals which of the two
    // it was given.
    auto f = abrir(1, 555);

    // Accepted: the line enters, with its identifier; cash lines are not announced.
    pagar(*f, f->btDinheiro, QStringLiteral("10"));
    escolher(*f, f->pmCredito, QStringLiteral("Elo"), QStringLiteral("30"));
    ASSERT_EQ(validador.chamadas.size(), 1);
    // By the values expected here, vICMS receives the sale's total and vTotalVenda the amount of
    // this one payment.
    EXPECT_EQ(validador.chamadas[0].vICMS, D("100.00"));
    EXPECT_EQ(validador.chamadas[0].vTotalVenda, D("30.00"));
    EXPECT_EQ(validador.chamadas[0].nFilial, 1);
    // The sale's key, not its shown number 555: the announcement row refers to the sale by it.
    EXPECT_EQ(validador.chamadas[0].nNumeroVenda, 1);
    EXPECT_EQ(validador.chamadas[0].tamanhoLista, 1);
    // One identifier for the one accepted payment; the refused and failed ones below leave this
    // list unchanged.
    EXPECT_EQ(f->IdPagamentos, (QList<qint64>{101}));
    const QString aceitas = QStringLiteral("3:Dinheiro:10.00 | 4:Crédito Elo:30.00");
    EXPECT_EQ(linhas(*f), aceitas);
    EXPECT_EQ(fechamento::UltimaFormaPagamento(), 4);

    struct Caso {
        const char* nome;
        testsupport::ValidadorFalso::Resposta resposta;
        QString erro;
        QString mensagem;
    };
    // A refusal shows the screen's fixed text, a failure the text given by the validator.
    const Caso casos[] = {
        {"recusado", testsupport::ValidadorFalso::Resposta::Recusa, {}, kRecusado},
        {"falha do validador", testsupport::ValidadorFalso::Resposta::Erro, QStringLiteral("Falha de comunicação com o MF-e."),
         QStringLiteral("Falha de comunicação com o MF-e.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        validador.resposta = c.resposta;
        validador.erro = c.erro;
        testsupport::RespondedorTeste r;
        r.esperar();
        // Both cases try the same debit payment. Lines, identifiers, last form and remainder must
        // all stay as before, with 100 − 10 − 30 = 60.00 still due.
        escolher(*f, f->pmDebito, QStringLiteral("Diners"), QStringLiteral("20"));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens()[0].texto, c.mensagem);
        EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Erro);
        EXPECT_EQ(linhas(*f), aceitas);
        EXPECT_EQ(f->IdPagamentos, (QList<qint64>{101}));
        EXPECT_EQ(fechamento::UltimaFormaPagamento(), 4);
        EXPECT_EQ(f->cdsVendaMesa.valor_restante, D("60.00"));
    }
    // Covers the refusal and the failure as well: a validator created for an attempt has to be
    // released however the attempt ends.
    EXPECT_EQ(validador.criados, validador.liberados);

    // A SAT that is no MF-e takes no announcement.
    validador.mfe = false;
    // The fake would refuse if asked, so a line that enters shows it was not asked. The count
    // stays at 3: one accepted call and the two failed ones above.
    validador.resposta = testsupport::ValidadorFalso::Resposta::Recusa;
    escolher(*f, f->pmOutros, QStringLiteral("PIX"), QStringLiteral("5"));
    EXPECT_EQ(validador.chamadas.size(), 3);
    EXPECT_EQ(linhas(*f), aceitas + QStringLiteral(" | 15:PIX:5.00"));
}

TEST_F(Fechamento, CondicaoDoOrcamentoEmParcelas)
{
    // Quote 1 uses the condition with three instalments and quote 2 the one with a single payment.
    // Both point to on-account form 14.
    banco->executar(QStringLiteral(
        "insert into condicaopagamento (id_empresa, id_condicaopagamento, descricao, numero_parcelas, id_formapgto, "
        "id_situacao) values (1, 1, '3X', 3, 14, 4), (1, 2, 'A VISTA', 1, 14, 4);"
        "insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_condicaopgto) values "
        "(1, 1, 0, 1, 1), (2, 1, 0, 1, 2)"));
    struct Caso {
        int orcamento;
        bool temParcela;
    };
    int id = 0;
    for (const Caso c : {Caso{1, true}, Caso{2, false}}) {
        SCOPED_TRACE(c.orcamento);
        venda(++id, "B", "123.45");
        // The helper inserts the sale without a quote, so the link is made here, before the screen
        // opens.
        banco->executar(QStringLiteral("update venda set id_orcamento = %1 where ven_001 = %2").arg(c.orcamento).arg(id));
        auto f = abrir(id);
        EXPECT_EQ(f->temParcela, c.temParcela);
        // Each quote has the condition of the same number, so one value serves as both.
        EXPECT_EQ(f->condicaoPagamento, c.orcamento);
        EXPECT_EQ(f->valorTotalDaVenda, D("123.45"));
        // The screen adds this line by itself when it opens. Even with three instalments it is a
        // single line over the full total, and nothing remains to pay.
        EXPECT_EQ(linhas(*f), QStringLiteral("14:A RECEBER:123.45:F77"));
        EXPECT_EQ(f->cdsVendaMesa.valor_restante, D("0"));
    }
}

TEST_F(Fechamento, ClienteEscolhidoERemovido)
{
    banco->executar(QStringLiteral(
        "insert into clientes (emp_001, cli_001, cli_002, cli_004, sit_001) values (1, 5, 'MARIA', '52998224725', 4)"));
    venda(1, "M", "100.00");
    auto f = abrir(1);
    EXPECT_TRUE(f->cdsVendaMesa.cli_001.isNull());
    int buscas = 0;
    // Acts as a user picking customer 5 in the search. The counter shows later that the search did
    // not open a second time.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        ++buscas;
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        EXPECT_EQ(b->caption_campos.value(4), QStringLiteral("Limite Crédito"));
        b->valor_retorno = 5;
        b->Confirmar();
        return int(QDialog::Accepted);
    });
    f->btClientes->click();
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(f->cdsVendaMesa.cli_001, QVariant(5));
    EXPECT_EQ(f->cdsVendaMesa.nome_cliente, QStringLiteral("MARIA"));
    EXPECT_EQ(f->edNomeCliente->text(), QStringLiteral("MARIA"));
    // With a customer the button offers "Alterar" and "Remover" instead of the search.
    f->btClientes->click();
    // Still 1, because the second click showed the menu instead of opening the search.
    EXPECT_EQ(buscas, 1);
    f->Remover1->trigger();
    EXPECT_TRUE(f->cdsVendaMesa.cli_001.isNull());
    EXPECT_EQ(f->cdsVendaMesa.nome_cliente, QString());
    // The second click left the menu open, so it is closed before the form goes away.
    f->pmClientes->hide();
}

TEST_F(Fechamento, EnterNoValorDoPagamento)
{
    venda(1, "M", "100.00");
    auto f = abrir(1);
    f->show();
    // Calls the form's key handler directly with the field as the target. A true result means the
    // key was consumed and goes no further.
    auto enter = [&](QWidget* campo) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        return f->FormKeyDown(campo, &e);
    };
    // With an amount left Enter goes to "Dinheiro"; with nothing left, to "Confirma".
    f->edValorPagamento->setFocus();
    EXPECT_TRUE(enter(f->edValorPagamento));
    EXPECT_EQ(f->focusWidget(), f->btDinheiro);
    pagar(*f, f->btDinheiro, QStringLiteral("100"));
    // The line's remainder comes into the field selected, ready to be typed over.
    EXPECT_TRUE(f->edValorPagamento->hasSelectedText());
    // Focus was last on "Dinheiro", so it is put back to try the same key with nothing left to
    // pay.
    f->edValorPagamento->setFocus();
    EXPECT_TRUE(enter(f->edValorPagamento));
    EXPECT_EQ(f->focusWidget(), f->btConfirma);
    // Elsewhere Enter moves to the next field.
    f->edNroPessoas->setFocus();
    EXPECT_TRUE(enter(f->edNroPessoas));
    // Checks only that the focus moved on, not which field follows, so the tab order may change
    // without touching this.
    EXPECT_NE(f->focusWidget(), f->edNroPessoas);
    f->hide();
}

TEST_F(Fechamento, TecladoNumericoNoModoDeToque)
{
    venda(1, "M", "100.00");
    // Outside the touch mode the keypad is not created at all, so code using the panel has to
    // allow for null.
    EXPECT_EQ(abrir(1)->pnTecladoNumerico, nullptr);

    // Built directly because abrir passes false for the touch mode.
    auto f = std::make_unique<TfrmControleMesaFechamento>(nullptr, 1, 0, true);
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_NE(f->pnTecladoNumerico, nullptr);
    // The keypad's width beside the fields, as far as the screen allows.
    const int largura = f->minimumWidth() + apoio::TTecladoNumerico::Largura + 6;
    // The wanted width is cut to the screen, but the form does not go below its own minimum even
    // on a narrower one.
    EXPECT_EQ(f->width(), std::max(f->minimumWidth(), std::min(largura, f->screen()->availableGeometry().width())));
    EXPECT_TRUE(f->pnTecladoNumerico->isVisible());
    auto tecla = [&](const char* nome) {
        // Keys are found by object name, btNum_ plus the key's name, so renaming them breaks this
        // lookup.
        auto* b = f->pnTecladoNumerico->findChild<QPushButton*>(QStringLiteral("btNum_") + QString::fromLatin1(nome));
        ASSERT_TRUE(b) << nome;
        b->click();
    };
    // The keys type into the focused field, which keeps the focus.
    EXPECT_EQ(f->focusWidget(), f->edValorPagamento);
    // The field opens holding the remainder, so it is emptied before typing.
    tecla("LIMPAR");
    for (const char* t : {"1", "2", "VIRGULA", "5", "0", "APAGAR"})
        tecla(t);
    // The keys give "12,50" and APAGAR takes off the last character. The text stays as typed and
    // is not padded to two decimals.
    EXPECT_EQ(f->edValorPagamento->text(), QStringLiteral("12,5"));
    EXPECT_EQ(f->focusWidget(), f->edValorPagamento);
    // Enter on the keypad is Enter in the field: with an amount left it goes to "Dinheiro".
    tecla("ENTER");
    EXPECT_EQ(f->focusWidget(), f->btDinheiro);

    // Esc hides the keypad and leaves the screen open; a numeric field taking the focus shows it again.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc is consumed by hiding the keypad, so it does not go on to close the form.
    EXPECT_TRUE(f->FormKeyDown(f->btDinheiro, &esc));
    EXPECT_FALSE(f->pnTecladoNumerico->isVisible());
    EXPECT_TRUE(f->isVisible());
    f->edDescontoPercent->setFocus();
    EXPECT_TRUE(f->pnTecladoNumerico->isVisible());
    tecla("LIMPAR");
    tecla("5");
    EXPECT_EQ(f->edDescontoPercent->text(), QStringLiteral("5"));
    f->hide();
}

TEST_F(Fechamento, CabeNasTelasComESemTeclado)
{
    venda(1, "M", "100.00");
    // The keypad widens the form, so both modes are measured on both screen sizes.
    for (bool toque : {false, true}) {
        auto f = std::make_unique<TfrmControleMesaFechamento>(nullptr, 1, 0, toque);
        for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
            EXPECT_EQ(testsupport::NaoCabe(f.get(), tela).join(QLatin1Char('\n')).toStdString(), "") << toque << " " << tela.width();
        f->hide();
    }
}

TEST_F(Fechamento, SemCaixaOuSemItens)
{
    venda(1, "M", "100.00");
    // No vendaitem row goes with this sale, which is what the first refusal is about.
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, sit_001, ven_009) values (1, 2, 'B', 0, 0)"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // The checks run inside the constructor, so no form exists after the abort and there is
    // nothing to show or release.
    EXPECT_THROW(TfrmControleMesaFechamento(nullptr, 2, 0, true), plat::EAbort);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta venda não possui itens!")});
    r.limpar();
    // Closed only now, so that each abort has one cause: sale 2 fails for its items, and sale 1,
    // which has one, fails for the register.
    banco->executar(QStringLiteral("update caixa set id_situacao = 1"));
    r.esperar();
    EXPECT_THROW(TfrmControleMesaFechamento(nullptr, 1, 0, false), plat::EAbort);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
    EXPECT_EQ(Projeto.iIDCaixa, 0);
}

TEST_F(Fechamento, F6NoMapaAbreOFechamentoECancelarNaoGrava)
{
    // One person already: the chooser has no count to correct.
    venda(1, "M", "100.00", 1);
    antecipado(1, 3, "15.00");
    fechamento::TFechamentoMapa tela;
    // The closing implementation is shared by the whole program. The earlier one is kept and put
    // back at the end, since this one is a local object.
    IFechamentoVenda* anterior = DefinirFechamentoVenda(&tela);
    int aberturas = 0;
    int vendaAberta = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesa"), [](QDialog*) { return int(QDialog::Rejected); });
    // F6 picks the sale in the chooser first.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmFechamentoMesaComanda"), [](QDialog* d) {
        auto* f = static_cast<TfrmFechamentoMesaComanda*>(d);
        f->btImprimirClick();
        return f->result();
    });
    // The name includes the namespace, as Qt's className does for a class declared inside one.
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmControleMesaFechamento"), [&](QDialog* d) {
        ++aberturas;
        auto* f = static_cast<TfrmControleMesaFechamento*>(d);
        f->executarFormShow();
        vendaAberta = f->cdsVendaMesa.id_venda;
        EXPECT_FALSE(f->modo_touch);
        // Sale 1 is shown as 101, its key plus 100, so the map passed on both the key and the
        // shown number.
        EXPECT_EQ(f->cdsVendaMesa.nro_venda, 101);
        // A payment is entered before cancelling, so the later comparison shows that typed lines
        // are not written until the closing is confirmed.
        pagar(*f, f->btDinheiro, QStringLiteral("50"));
        f->btCancela->click();
        EXPECT_EQ(f->Tag, 0);
        return f->result();
    });
    // Taken after the sale and its advance are in place and before the map opens, so anything that
    // merely opening the map or the screen writes would show as well.
    const QString antes = gravado();
    {
        TfrmControleMesa mapa(nullptr, QStringLiteral("M"));
        mapa.executarFormShow();
        // The table's number is searched for, not its key; -1 or any other negative result fails
        // the check below before the row is used.
        const int linha = mapa.qrVendaMesa->localizar(3, QStringLiteral("M"));
        ASSERT_GE(linha, 0);
        mapa.IrPara(linha);
        mapa.DBCtrlGrid1Click();
        EXPECT_EQ(mapa.acFecharMesa->text(), QStringLiteral("&Pagamento [F6]"));
        EXPECT_EQ(mapa.acFecharMesa->shortcut(), QKeySequence(Qt::Key_F6));
        ASSERT_TRUE(mapa.acFecharMesa->isEnabled());
        // Runs the action itself instead of sending a key; the shortcut was checked just above.
        TfrmControleMesa::Executar(mapa.acFecharMesa);
    }
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(vendaAberta, 1);
    EXPECT_EQ(gravado(), antes);
    DefinirFechamentoVenda(anterior);
}

}  // namespace
