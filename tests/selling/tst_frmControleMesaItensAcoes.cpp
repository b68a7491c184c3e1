// The item-actions dialog driven headless: the discount's value/percent coupling, the quantity and note
// entries, the cancellation with its justification rule and split groups, the add-ons, the printout,
// what the confirmation writes while another terminal works on the same sale, and the temporary mode
// that writes nothing.
#include "FixtureApp.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMenu.h"

#include <VOZaPosPrinter.h>

#include <Sql.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <optional>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;
using testsupport::Opt;

// Each test starts with open sales that have no lines yet, adds its own through item(), drives the
// dialog through its public methods and fields, and reads the outcome back with linha(), versao()
// or fotografia(). Results are therefore compared with the database and not only with the dialog's
// working list.
class ItensAcoes : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(7, QStringLiteral("CAIXA"), QStringLiteral("c7"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 7;
        // The three sales differ in type because settings and texts depend on it: sale 1 is on
        // table 5, sale 2 is tab 33 and sale 3 is a counter sale with neither. Add-ons 5
        // (inactive) and 6 (of company 2) exist only to be left out of the dialog's list.
        banco->executar(QStringLiteral(
            "insert into materiais (emp_001, mat_001, mat_003) values "
            "(1, 1, 'PIZZA CALABRESA'), (1, 2, 'PIZZA MUSSARELA'), (1, 3, 'CERVEJA'), (1, 4, 'REFRIGERANTE');"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 5, 'MESA 05', 5, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, ven_029, sit_001) values "
            "(1, 1, 'M', 5, null, 101, 8), (1, 2, 'C', null, 33, 102, 8), (1, 3, 'B', null, null, 103, 0);"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "(1, 1, 'BORDA CATUPIRY', 6.00, 4), (1, 2, 'BACON EXTRA', 4.50, 4), (1, 3, 'Sem Cebola', 0.00, 4), "
            "(1, 4, 'GELO E LIMAO', 0.00, 4), (1, 5, 'INATIVO', 1.00, 3), (2, 6, 'OUTRA EMPRESA', 1.00, 4);"));
    }

    // A live line of a sale.
    void item(int venda, int nro, int mat, const char* qtd, const char* preco, const char* desconto, const char* total,
              const char* fracionado = "null", const char* acrescimo = "0", int sit = 4)
    {
        // Numbers go in as text so that the database parses them exactly, and fracionado is pasted
        // unquoted so that the default "null" becomes a real NULL, meaning no group. Each arg()
        // call fills the lowest marker left, so the arguments must stay in marker order: venda,
        // nro and mat take %1 to %3, the six texts %4 to %9, and sit takes %10.
        banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, desconto, "
                                       "ite_005, item_fracionado, acrescimo, sit_001, ite_006) values "
                                       "(1, %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, '')")
                            .arg(venda)
                            .arg(nro)
                            .arg(mat)
                            .arg(QString::fromLatin1(qtd), QString::fromLatin1(preco), QString::fromLatin1(desconto),
                                 QString::fromLatin1(total), QString::fromLatin1(fracionado), QString::fromLatin1(acrescimo))
                            .arg(sit));
    }

    std::unique_ptr<TfrmControleMesaItensAcoes> abrir(int venda, int modo, bool touch = false, bool temporario = false)
    {
        // The 7 is the user SetUp() created; cancellations are expected to store it in
        // id_usuario_cancelamento.
        return std::make_unique<TfrmControleMesaItensAcoes>(nullptr, venda, 7, modo, touch, temporario);
    }

    static void selecionar(TfrmControleMesaItensAcoes& f, int nro_item)
    {
        // SelecionarItem() takes a position in the list, while the tests think in line numbers,
        // and the two part ways once a cancelled line drops out. An unknown number fails the test
        // but does not stop it, so the previous line stays selected.
        for (int l = 0; l < f.cdsVendaItem.size(); ++l)
            if (f.cdsVendaItem.at(l).nro_item == nro_item)
                return f.SelecionarItem(l);
        ADD_FAILURE() << "no line " << nro_item;
    }

    QString linha(int venda, int nro, const char* colunas = "desconto || '/' || ite_005")
    {
        // colunas is an SQL expression, not just a column name. Joining with || gives NULL as soon
        // as one part is NULL, so a column that may be empty needs a coalesce in the expression
        // passed in.
        return banco->valor(QStringLiteral("select %1 from vendaitem where emp_001 = 1 and ven_001 = %2 and ite_001 = %3")
                                .arg(QString::fromLatin1(colunas))
                                .arg(venda)
                                .arg(nro));
    }

    // The row version of a line: it changes whenever the row is written, even with equal values.
    QString versao(int venda, int nro) { return linha(venda, nro, "xmin::text"); }

    // Everything the dialog could write, as text.
    QString fotografia()
    {
        // Whole rows are cast to text in a fixed order, so a change in a column the test does not
        // name still shows. The coalesce covers tables without rows, where string_agg gives NULL.
        // A row rewritten with equal values looks the same here; versao() is the check for that.
        return banco->valor(QStringLiteral(
                   "select coalesce(string_agg(v::text, ';' order by v.ven_001, v.ite_001), '') from vendaitem v")) +
               QStringLiteral(" | ") +
               banco->valor(QStringLiteral("select coalesce(string_agg(o::text, ';' order by o::text), '') from vendaitemopcional o")) +
               QStringLiteral(" | ") + banco->valor(QStringLiteral("select string_agg(v::text, ';' order by ven_001) from venda v"));
    }

    // Settings are written here before abrir(), because the dialog takes them when it is opened.
    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    QList<int> opcionaisGravados(int venda, int nro)
    {
        QList<int> r;
        // valor() yields a single value, so the ids are joined into one text and split again
        // below. They are sorted, which makes the result independent of insertion order, and an
        // add-on stored twice would appear twice.
        const QString t = banco->valor(QStringLiteral("select coalesce(string_agg(id_opcional::text, ',' order by id_opcional), '') "
                                                      "from vendaitemopcional where id_empresa = 1 and id_venda = %1 and id_vendaitem = %2")
                                           .arg(venda)
                                           .arg(nro));
        // An item without add-ons gives an empty text, which split() would otherwise turn into one
        // empty part and so into an id of 0.
        for (const QString& s : t.split(QLatin1Char(','), Qt::SkipEmptyParts))
            r.append(s.toInt());
        return r;
    }
};

// --- discount -----------------------------------------------------------------------------------------

TEST_F(ItensAcoes, DescontoPercentualEValorAcoplados)
{
    // The discount is cut, not rounded, to cents: 10 % of 3 x 3.33 = 9.99 is 0.999, stored as 0.99
    // with a total of 9.00. In the last row 1.00 of 9.99 reads as 10,01 %, and 10.01 % of 9.99 is
    // 0.999999, again cut to 0.99. With an addition the base is quantity x price + addition, so
    // 3.00 on 10.00 + 2.00 is 25 %.
    const struct {
        const char* qtd;
        const char* preco;
        const char* acrescimo;
        bool porValor;       // typed into the value field, else into the percentage field
        const char* entrada;  // nullptr: an empty field
        const char* desconto;
        const char* total;
        const char* percentual;  // as the percentage field shows it
    } casos[] = {
        {"3", "3.33", "0", false, "10", "0.99", "9.00", "10,00"},
        {"2", "5.00", "0", false, "10", "1.00", "9.00", "10,00"},
        {"1", "10.00", "2.00", false, "50", "6.00", "6.00", "50,00"},
        {"2", "5.00", "0", false, "150", "10.00", "0.00", "100,00"},  // at most 100 %
        {"2", "5.00", "0", false, "-5", "0.00", "10.00", "0,00"},
        {"2", "5.00", "0", true, "2.50", "2.50", "7.50", "25,00"},
        {"2", "5.00", "0", true, "50", "10.00", "0.00", "100,00"},  // lowered to quantity x price
        {"1", "10.00", "2.00", true, "13", "12.00", "0.00", "100,00"},  // the base includes the addition
        {"1", "10.00", "2.00", true, "3", "3.00", "9.00", "25,00"},
        {"2", "5.00", "0", true, "-3", "0.00", "10.00", "0,00"},
        {"2", "5.00", "0", true, nullptr, "0.00", "10.00", "0,00"},
        // The stored value is the one recomputed from the percentage: 1.00 on 3 x 3.33 ends as 0.99.
        {"3", "3.33", "0", true, "1.00", "0.99", "9.00", "10,01"},
    };
    // Each case gets a sale of its own, from 11 on, clear of the sales 1 to 3 from SetUp(), so a
    // value written by one case cannot satisfy the next.
    int venda = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.qtd) + " x " + c.preco + " + " + c.acrescimo + (c.porValor ? " R$ " : " % ")
                     + (c.entrada ? c.entrada : "(vazio)"));
        ++venda;
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_025, ven_029, sit_001) values (1, %1, 'M', 5, %1, 8)")
                            .arg(venda));
        // Stored with discount 0 and total 0, values that no case ends with together. Even a
        // discount of 0.00 thus changes the total, to 10.00, and gives the confirmation something
        // to write.
        item(venda, 1, 1, c.qtd, c.preco, "0", "0", "null", c.acrescimo);
        auto f = abrir(venda, TfrmControleMesaItensAcoes::ModoDesconto);
        ASSERT_EQ(f->cdsVendaItem.size(), 1);
        if (c.porValor)
            f->DefinirDescontoValor(Opt(c.entrada));
        else
            f->DefinirDescontoPercentual(D(c.entrada));
        const TItemVendaAcao& i = *f->ItemAtual();
        EXPECT_EQ(i.desconto, D(c.desconto));
        EXPECT_EQ(i.valor_total_calc, D(c.total));
        EXPECT_EQ(f->edDescontoPercent->text(), QString::fromLatin1(c.percentual));
        // The value field is refilled with the recomputed discount, so 1.00 typed on 9.99 shows as
        // 0,99 afterwards, the same figure that is stored.
        EXPECT_EQ(f->edDescontoValor->text(), D(c.desconto).paraTextoBrasil(2, false));
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        // Read from the table, since Tag only tells that the dialog accepted the confirmation.
        EXPECT_EQ(linha(venda, 1), QStringLiteral("%1/%2").arg(QString::fromLatin1(c.desconto), QString::fromLatin1(c.total)));
    }
}

TEST_F(ItensAcoes, DescontoDosCamposDigitados)
{
    item(1, 1, 1, "2", "5.00", "0", "10.00");
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoDesconto);
    f->edDescontoPercent->setText(QStringLiteral("15"));
    // setText() does not emit editingFinished in Qt, so the signal that normally follows leaving
    // the field or pressing Enter is emitted by hand. 15 % of 2 x 5.00 is 1.50, which leaves the
    // 8,50 on the label.
    emit f->edDescontoPercent->editingFinished();
    EXPECT_EQ(f->ItemAtual()->desconto, D("1.50"));
    EXPECT_EQ(f->lbDescTotal->text(), QStringLiteral("8,50"));
    f->edDescontoPercent->setText(QStringLiteral("1,2,3"));  // no number: nothing changes
    emit f->edDescontoPercent->editingFinished();
    EXPECT_EQ(f->edDescontoPercent->text(), QStringLiteral("15,00"));
    // Brazilian notation, with the dot for thousands and the comma for decimals. It must be read
    // as one thousand and lowered to the base of 10.00; read as 1.0 it would leave a discount of
    // 1.00 instead.
    f->edDescontoValor->setText(QStringLiteral("1.000,00"));  // above the base
    emit f->edDescontoValor->editingFinished();
    EXPECT_EQ(f->ItemAtual()->desconto, D("10.00"));
    EXPECT_EQ(f->edDescontoPercent->text(), QStringLiteral("100,00"));
}

// Every line keeps its own percentage; only lines whose discount or total changes are written, and the
// untouched ones count when their own percentage gives another total than the one stored.
TEST_F(ItensAcoes, DescontoGravaSoAsLinhasQueMudam)
{
    item(1, 1, 1, "2", "5.00", "0", "10.00");
    // The percentage is derived from the stored values: 0.99 / 9.99 reads as 9,91 %. Applied again
    // it gives 0.990009, cut to 0.99, so the total stays 9.00 and the line counts as unchanged.
    item(1, 2, 3, "3", "3.33", "0.99", "9.00");   // 10 %, stored as the calculation gives it
    // This line is never selected, yet it has to be written: 10.00 less its discount of 1.00 is
    // 9.00, not the stored 10.00.
    item(1, 3, 4, "2", "5.00", "1.00", "10.00");  // 10 %, but the total was never taken down
    // The base is 0 here, so a percentage cannot be obtained by dividing by it and has to be set
    // to 0. Discount and total then stay 0 and the line is not written.
    item(1, 4, 2, "0", "5.00", "0", "0.00");      // no quantity: the percentage reads as 0
    // Taken before the dialog opens; comparing values alone would not reveal an update that wrote
    // the same figures again.
    const QString v2 = versao(1, 2);
    const QString v4 = versao(1, 4);
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoDesconto);
    ASSERT_EQ(f->cdsVendaItem.size(), 4);
    EXPECT_EQ(f->cdsVendaItem.at(3).desconto_perc, Decimal());
    selecionar(*f, 1);
    f->DefinirDescontoPercentual(D("20"));
    selecionar(*f, 2);
    EXPECT_EQ(f->edDescontoPercent->text(), QStringLiteral("9,91"));  // 0.99 of 9.99
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(linha(1, 1), QStringLiteral("2.00/8.00"));
    EXPECT_EQ(linha(1, 2), QStringLiteral("0.99/9.00"));
    EXPECT_EQ(versao(1, 2), v2);  // nothing to change: not written
    EXPECT_EQ(linha(1, 3), QStringLiteral("1.00/9.00"));
    EXPECT_EQ(versao(1, 4), v4);
}

// --- quantity and notes ----------------------------------------------------------------------------------

TEST_F(ItensAcoes, QuantidadeRecusasERecalculo)
{
    item(1, 1, 1, "2", "5.00", "1.00", "9.00");  // 10 %
    item(1, 2, 2, "0.5", "40.00", "0", "20.00", "1");
    item(1, 3, 3, "0.5", "40.00", "0", "20.00", "1");
    const struct {
        int nro;
        const char* entrada;  // nullptr: emptied
        const char* mensagem;
        const char* quantidade;
        const char* desconto;
        const char* total;
    } casos[] = {
        {1, "3", nullptr, "3.000", "1.50", "13.50"},
        {1, nullptr, nullptr, "2.000", "1.00", "9.00"},  // the old quantity comes back
        {1, "0", "Quantidade inválida!", "2.000", "1.00", "9.00"},
        {1, "-1", "Quantidade inválida!", "2.000", "1.00", "9.00"},
        {1, "2.5", nullptr, "2.500", "1.25", "11.25"},
        {2, "1", "Este item faz parte de uma composição (item fracionado), não é possível alterar sua quantidade!",
         "0.500", "0.00", "20.00"},
    };
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoQuantidade);
    // One dialog serves all the cases, so their order matters. The emptied field comes right after
    // the quantity was set to 3, and it must bring back the 2.000 loaded from the sale, not the
    // 3.000 entered just before.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.nro) + " " + (c.entrada ? c.entrada : "(vazio)"));
        testsupport::RespondedorTeste r;
        r.esperar(c.mensagem ? 1 : 0);
        selecionar(*f, c.nro);
        f->DefinirQuantidade(Opt(c.entrada));
        // The whole list of messages is compared, so a message shown for an accepted quantity
        // fails the case as much as a wrong text does.
        EXPECT_EQ(r.textos(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        if (c.mensagem) {
            EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
            EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);
        }
        const TItemVendaAcao& i = *f->ItemAtual();
        EXPECT_EQ(i.qtdevenda.paraTexto(), QString::fromLatin1(c.quantidade));
        EXPECT_EQ(i.desconto, D(c.desconto));
        EXPECT_EQ(i.valor_total_calc, D(c.total));
        EXPECT_EQ(f->edQuantidade->text(), i.qtdevenda.paraTextoBrasil(3, false));
    }
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(linha(1, 1, "ite_002 || '/' || quantidade_impressao || '/' || desconto || '/' || ite_005"),
              QStringLiteral("2.500/2.500/1.25/11.25"));
    EXPECT_EQ(linha(1, 2, "ite_002"), QStringLiteral("0.500"));
}

TEST_F(ItensAcoes, ObservacaoCortadaAoTamanhoDaColuna)
{
    item(1, 1, 1, "1", "5.00", "0", "5.00");
    item(1, 2, 2, "1", "5.00", "0", "5.00");
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoObservacao);
    selecionar(*f, 2);
    // The field cuts what is typed into it, but DefinirObservacao() below hands over its text
    // directly and needs a cut of its own: 11 + 250 = 261 characters must be stored as 200, with
    // the beginning kept.
    f->dbeObs->setText(QString(250, QLatin1Char('x')));  // typed past the field's length
    EXPECT_EQ(f->dbeObs->text().size(), TfrmControleMesaItensAcoes::TamanhoTexto);
    f->DefinirObservacao(QStringLiteral("SEM CEBOLA ") + QString(250, QLatin1Char('y')));
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(linha(1, 2, "length(ite_006)"), QStringLiteral("200"));
    EXPECT_TRUE(linha(1, 2, "ite_006").startsWith(QStringLiteral("SEM CEBOLA y")));
    EXPECT_EQ(linha(1, 1, "ite_006"), QString());
}

// --- what another terminal does meanwhile ---------------------------------------------------------------

TEST_F(ItensAcoes, AlteracaoDeOutroTerminalSobreviveAConfirmacao)
{
    item(1, 1, 1, "2", "5.00", "0", "10.00");
    item(1, 2, 3, "3", "3.33", "0", "9.99");
    item(1, 3, 4, "2", "5.00", "1.00", "10.00");  // total not yet taken down
    // A second connection commits its changes independently of the dialog's. In each block below
    // it writes after the dialog has loaded its copy; done earlier, the change would simply be
    // part of that copy and there would be no conflict to test.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    auto executarNoOutro = [&](const QString& sql) {
        plat::Consulta q(outro.get());
        q.definirSQL(sql);
        q.executar();
    };

    // Notes: the other waiter's note on line 2 stays.
    {
        auto f = abrir(1, TfrmControleMesaItensAcoes::ModoObservacao);
        executarNoOutro(QStringLiteral("update vendaitem set ite_006 = 'SEM GELO' where emp_001 = 1 and ven_001 = 1 and ite_001 = 2"));
        selecionar(*f, 1);
        f->DefinirObservacao(QStringLiteral("BEM PASSADA"));
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(linha(1, 1, "ite_006"), QStringLiteral("BEM PASSADA"));
        EXPECT_EQ(linha(1, 2, "ite_006"), QStringLiteral("SEM GELO"));
    }
    // Discounts: line 3's quantity changed elsewhere, so its recomputation from the old copy is not
    // written over it.
    {
        auto f = abrir(1, TfrmControleMesaItensAcoes::ModoDesconto);
        executarNoOutro(QStringLiteral("update vendaitem set ite_002 = 4, desconto = 2.00, ite_005 = 18.00 "
                                       "where emp_001 = 1 and ven_001 = 1 and ite_001 = 3"));
        selecionar(*f, 1);
        f->DefinirDescontoPercentual(D("10"));
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(linha(1, 1), QStringLiteral("1.00/9.00"));
        EXPECT_EQ(linha(1, 3, "ite_002 || '/' || desconto || '/' || ite_005"), QStringLiteral("4.000/2.00/18.00"));
    }
    // The same line changed on both terminals: refused, the list shows the other's values, nothing written.
    {
        testsupport::RespondedorTeste r;
        auto f = abrir(1, TfrmControleMesaItensAcoes::ModoQuantidade);
        executarNoOutro(QStringLiteral("update vendaitem set ite_002 = 5, ite_005 = 16.65 where emp_001 = 1 and ven_001 = 1 and ite_001 = 2"));
        selecionar(*f, 2);
        f->DefinirQuantidade(D("1"));
        selecionar(*f, 1);
        f->DefinirQuantidade(D("3"));
        r.esperar(1);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 0);
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(QStringLiteral("Os itens desta venda foram alterados em outro terminal")));
        EXPECT_EQ(linha(1, 2, "ite_002"), QStringLiteral("5.000"));
        EXPECT_EQ(linha(1, 1, "ite_002"), QStringLiteral("2.000"));  // line 1 is not written alone either
        selecionar(*f, 2);
        // The refusal has read the lines again: the list holds the other terminal's 5 and no
        // longer the 1 entered here. Quantities have to be entered anew before the next
        // confirmation.
        EXPECT_EQ(f->ItemAtual()->qtdevenda, D("5"));
        // Confirming again now writes over the values just shown.
        selecionar(*f, 1);
        f->DefinirQuantidade(D("3"));
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(linha(1, 1, "ite_002 || '/' || ite_005"), QStringLiteral("3.000/13.50"));
        EXPECT_EQ(linha(1, 2, "ite_002"), QStringLiteral("5.000"));
    }
}

// The confirmation holds the sale row: while another terminal holds it, nothing is written and the
// dialog stays open; once it is free the same confirmation goes through.
TEST_F(ItensAcoes, ConfirmacaoEsperaAVendaLivre)
{
    item(1, 1, 1, "1", "5.00", "0", "5.00");
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoObservacao);
    f->DefinirObservacao(QStringLiteral("SEM GELO"));
    // The wait is a static shared by all the dialogs of the process, so it is kept here and put
    // back below; left at 50 ms it would reach the tests that run after this one.
    const int espera = TfrmControleMesaItensAcoes::EsperaTravaMs;
    TfrmControleMesaItensAcoes::EsperaTravaMs = 50;
    {
        // The row lock lives as long as this transaction, so the confirmation has to happen inside
        // the block. Only the row in venda is locked, not its lines, so the refusal shows that the
        // dialog asks for the sale before it writes to an item.
        plat::Transacao t(outro.get());
        plat::Consulta q(outro.get());
        q.definirSQL(QStringLiteral("select 1 from venda where emp_001 = 1 and ven_001 = 1 for update"));
        q.abrir();
        testsupport::RespondedorTeste r;
        r.esperar(1);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 0);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda está sendo alterada em outro terminal. Aguarde alguns "
                                                         "instantes e tente novamente.")});
        EXPECT_EQ(linha(1, 1, "ite_006"), QString());
        t.confirmar();
    }
    TfrmControleMesaItensAcoes::EsperaTravaMs = espera;
    // The dialog still holds the note, so it is confirmed again without being typed again.
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(linha(1, 1, "ite_006"), QStringLiteral("SEM GELO"));
    // The wait applies to that confirmation only.
    EXPECT_EQ(banco->valor(QStringLiteral("show lock_timeout")), QStringLiteral("0"));
}

TEST_F(ItensAcoes, ConfirmacaoEhUmaTransacaoSo)
{
    item(1, 1, 1, "1", "5.00", "0", "5.00");
    item(1, 2, 2, "1", "5.00", "0", "5.00");
    // The second update fails: the first one must not stay.
    banco->executar(QStringLiteral(
        "create function tst_falha() returns trigger language plpgsql as $$ begin "
        "if new.ite_001 = 2 then raise exception 'falha forcada'; end if; return new; end $$;"
        "create trigger tst_falha before update on vendaitem for each row execute function tst_falha();"));
    // Taken after the trigger is in place and before the edits, so it must match the state left by
    // the rollback exactly.
    const QString antes = fotografia();
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoObservacao);
    selecionar(*f, 1);
    f->DefinirObservacao(QStringLiteral("A"));
    selecionar(*f, 2);
    f->DefinirObservacao(QStringLiteral("B"));
    // A database error is not turned into a message here; it leaves btConfirmaClick() as an
    // exception. Tag must still be 0 then, or the caller would take the rolled back changes as
    // written.
    EXPECT_THROW(f->btConfirmaClick(), plat::ErroBanco);
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(fotografia(), antes);
}

// --- cancellation ------------------------------------------------------------------------------------------

TEST_F(ItensAcoes, CancelamentoRegraDaJustificativa)
{
    // Sale 1 follows the table setting, 2 the tab setting and 3 the counter setting, and a key of
    // another type has no effect. Blanks and tabs alone count as no reason, and an accepted reason
    // is stored without its outer spaces: "  cliente desistiu " becomes "cliente desistiu".
    const struct {
        int venda;
        const char* chave;  // justification setting switched on, or none
        bool touch;
        QString justificativa;
        bool cancela;
        const char* gravada;
    } casos[] = {
        {1, nullptr, false, QString(), true, ""},
        {1, "CKEXIGEJUSTIFICATIVACANCITEMMESA", false, QStringLiteral("   "), false, nullptr},
        {1, "CKEXIGEJUSTIFICATIVACANCITEMMESA", true, QString(), true, ""},  // never asked on a touch screen
        {1, "CKEXIGEJUSTIFICATIVACANCITEMMESA", false, QStringLiteral("  cliente desistiu "), true, "cliente desistiu"},
        {1, "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA", false, QString(), true, ""},  // another sale type's setting
        {2, "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA", false, QString(), false, nullptr},
        {3, "CKEXIGEJUSTIFICATIVACANCITEMBALCAO", false, QStringLiteral("\t"), false, nullptr},
        {3, "CKEXIGEJUSTIFICATIVACANCITEMPDV", false, QString(), true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.venda) + " " + (c.chave ? c.chave : "-") + (c.touch ? " touch " : " ")
                     + c.justificativa.toStdString());
        banco->executar(QStringLiteral("delete from vendaitem"));
        item(c.venda, 1, 1, "1", "5.00", "0", "5.00");
        item(c.venda, 2, 3, "1", "5.00", "0", "5.00");
        // The settings file outlives a case, so it is removed before each one; otherwise the key
        // switched on by an earlier case would still demand a reason in a later one.
        QFile::remove(cfg());
        if (c.chave)
            GravarConfigLogico(QString::fromLatin1(c.chave), true, cfg());
        testsupport::RespondedorTeste r;
        auto f = abrir(c.venda, TfrmControleMesaItensAcoes::ModoCancelamento, c.touch);
        // The dialog is never shown in this test, so isVisible() would be false in every case.
        // isVisibleTo() tells whether the tabs would appear once the dialog is shown.
        EXPECT_EQ(f->pcAcoes->isVisibleTo(f.get()), !c.touch);
        selecionar(*f, 2);
        EXPECT_EQ(f->lbCancelamento->text(), QStringLiteral("Informe o motivo do cancelamento do item 2"));
        f->DefinirJustificativa(c.justificativa);
        r.esperar(c.cancela ? 0 : 1);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, c.cancela ? 1 : 0);
        EXPECT_EQ(r.textos(), c.cancela ? QStringList() : QStringList{QStringLiteral("Informe o motivo do cancelamento para continuar!")});
        EXPECT_EQ(linha(c.venda, 1, "sit_001"), QStringLiteral("4"));
        if (c.cancela) {
            EXPECT_EQ(f->item_exclusao, 2);
            EXPECT_FALSE(f->flag_exclusao_fracionado);
            // The coalesce makes a reason stored as NULL and one stored as an empty text read
            // alike; without it a NULL would blank the whole joined value and hide the status and
            // the user.
            EXPECT_EQ(linha(c.venda, 2, "sit_001 || '/' || id_usuario_cancelamento || '/' || coalesce(justificativa_cancelamento, '')"),
                      QStringLiteral("2/7/") + QString::fromUtf8(c.gravada));
            EXPECT_EQ(f->cdsVendaItem.size(), 1);  // the list was read again
        } else {
            EXPECT_EQ(linha(c.venda, 2, "sit_001"), QStringLiteral("4"));
        }
    }
}

TEST_F(ItensAcoes, CancelamentoDeParteCancelaOGrupo)
{
    item(1, 1, 1, "0.5", "40.00", "0", "20.00", "7");
    item(1, 2, 3, "1", "5.00", "0", "5.00");
    item(1, 3, 2, "0.5", "40.00", "0", "20.00", "7");
    item(1, 4, 2, "0.5", "30.00", "0", "15.00", "3");
    const QString pergunta = QStringLiteral(
        "Este item faz parte de uma composição (item fracionado), todos os itens serão removidos. Deseja continuar?");
    {
        // Declined, then a plain line is cancelled instead: that is no group.
        auto g = abrir(1, TfrmControleMesaItensAcoes::ModoCancelamento);
        selecionar(*g, 3);
        testsupport::RespondedorTeste r;
        r.responderProxima(false);
        g->btConfirmaClick();
        EXPECT_EQ(g->Tag, 0);
        EXPECT_EQ(r.textos(), QStringList{pergunta});
        EXPECT_TRUE(r.mensagens().at(0).pergunta);
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from vendaitem where sit_001 = 2")), QStringLiteral("0"));
        // The same dialog goes on after the "no". The group that was asked about must leave no
        // trace: item_exclusao is the line number 2 and the group flag stays off.
        selecionar(*g, 2);
        g->btConfirmaClick();
        EXPECT_EQ(g->Tag, 1);
        EXPECT_EQ(g->item_exclusao, 2);
        EXPECT_FALSE(g->flag_exclusao_fracionado);
    }
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoCancelamento);
    selecionar(*f, 3);
    f->DefinirJustificativa(QString(300, QLatin1Char('j')));
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->item_exclusao, 7);  // the group number
    EXPECT_TRUE(f->flag_exclusao_fracionado);
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ite_001 || ':' || sit_001, ',' order by ite_001) from vendaitem")),
              QStringLiteral("1:2,2:2,3:2,4:4"));
    // The reason is cut to the column.
    EXPECT_EQ(linha(1, 1, "length(justificativa_cancelamento) || '/' || id_usuario_cancelamento"), QStringLiteral("200/7"));
}

TEST_F(ItensAcoes, CancelamentoFeitoEmOutroTerminalNaoEhRepetido)
{
    item(1, 1, 1, "1", "5.00", "0", "5.00");
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoCancelamento);
    // Done after the dialog has listed the line as live. User 9 and his reason must survive,
    // because a second cancellation would replace both with the ones entered here.
    banco->executar(QStringLiteral("update vendaitem set sit_001 = 2, id_usuario_cancelamento = 9, "
                                   "justificativa_cancelamento = 'no caixa' where ite_001 = 1"));
    testsupport::RespondedorTeste r;
    r.esperar(1);
    f->DefinirJustificativa(QStringLiteral("duplicado"));
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(linha(1, 1, "id_usuario_cancelamento || '/' || justificativa_cancelamento"), QStringLiteral("9/no caixa"));
    // The list was read again after the refusal, and the sale's only line is now cancelled.
    EXPECT_TRUE(f->cdsVendaItem.isEmpty());
}

TEST_F(ItensAcoes, ComprovanteDoCancelamento)
{
    item(1, 1, 1, "0.5", "40.00", "0", "20.00", "3");
    item(1, 2, 2, "0.5", "40.00", "0", "20.00", "3");
    item(1, 3, 3, "1", "5.00", "0", "5.00");
    banco->executar(QStringLiteral("update vendaitem set ite_006 = 'SEM CEBOLA' where ite_001 = 1"));
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA"), true, cfg());
    GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_TERMICA"), cfg());
    // Opened only after the settings are written, since the printing flag and the printer name are
    // already filled in when the constructor returns.
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoCancelamento);
    EXPECT_TRUE(f->bImprimeCupomItemCancelado);
    EXPECT_EQ(f->sCamImpCaixa, QStringLiteral("CAIXA_TERMICA"));
    EXPECT_EQ(f->nNomeUsuario, QStringLiteral("Usuário CAIXA"));
    QList<plat::TRelatorio> impressos;
    QStringList impressoras;
    // With this hook set, the report and the printer name are handed to the test instead of being
    // sent to a printer, so the content can be examined without a print queue.
    f->aoImprimirRelatorio = [&](const plat::TRelatorio& rel, const QString& imp) {
        impressos.append(rel);
        impressoras.append(imp);
    };
    selecionar(*f, 2);
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    f->btConfirmaClick();
    ASSERT_EQ(f->Tag, 1);
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressoras, QStringList{QStringLiteral("CAIXA_TERMICA")});
    const plat::TRelatorio& rel = impressos.first();
    EXPECT_TRUE(rel.pagina.bobina());
    EXPECT_EQ(rel.pagina.largura, 80);
    EXPECT_EQ(rel.pagina.margemEsquerda, 5);
    EXPECT_EQ(rel.pagina.margemDireita, 3);
    EXPECT_EQ(rel.pagina.margemSuperior, 10);
    EXPECT_EQ(rel.variaveis.value(QStringLiteral("sUsuario")).toString(), QStringLiteral("Usuário CAIXA"));
    EXPECT_EQ(rel.variaveis.value(QStringLiteral("descricao_mesa")).toString(), QStringLiteral("MESA 05"));
    EXPECT_EQ(rel.variaveis.value(QStringLiteral("nro_venda")).toInt(), 101);
    EXPECT_EQ(rel.variaveis.value(QStringLiteral("observacoes")).toString(), QStringLiteral("SEM CEBOLA"));
    ASSERT_EQ(rel.registros.size(), 2);  // the two parts of the group
    plat::TContextoRelatorio ctx;
    ctx.relatorio = &rel;
    // Records count from 0, so this is the second part of the group. The :3 in the template asks
    // for three decimals, which turns 0.5 into "0,500".
    ctx.registro = 1;
    EXPECT_EQ(ctx.preencher(QStringLiteral("[qtdevenda:3] [descricao_item] [fracionado]")),
              QStringLiteral("0,500 PIZZA MUSSARELA SIM"));
    // The printed time comes from the clock, so only its form is checked: day/month/year and
    // hours:minutes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                    .match(rel.variaveis.value(QStringLiteral("sData")).toString())
                    .hasMatch());
    EXPECT_GT(plat::ContarPaginas(rel), 0);

    // A tab prints with its own setting; a counter sale never prints.
    banco->executar(QStringLiteral("delete from vendaitem"));
    item(2, 1, 1, "1", "5.00", "0", "5.00");
    auto comanda = abrir(2, TfrmControleMesaItensAcoes::ModoCancelamento);
    EXPECT_FALSE(comanda->bImprimeCupomItemCancelado);
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA"), true, cfg());
    // Opened again because the dialog above took its flag before the setting was written. The
    // table setting from the first part is still on and did not switch printing on for the tab.
    comanda = abrir(2, TfrmControleMesaItensAcoes::ModoCancelamento);
    EXPECT_TRUE(comanda->bImprimeCupomItemCancelado);
    EXPECT_EQ(comanda->MontarCupomCancelamento(comanda->cdsVendaItem, QString()).variaveis.value(QStringLiteral("descricao_mesa")).toString(),
              QStringLiteral("COMANDA 33"));
    item(3, 1, 1, "1", "5.00", "0", "5.00");
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMBALCAO"), true, cfg());
    EXPECT_FALSE(abrir(3, TfrmControleMesaItensAcoes::ModoCancelamento)->bImprimeCupomItemCancelado);
}

// A printout that fails after the cancellation was written is reported, and the caller still learns of
// the cancellation.
TEST_F(ItensAcoes, FalhaDaImpressaoNaoEscondeOCancelamento)
{
    item(1, 1, 1, "1", "5.00", "0", "5.00");
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA"), true, cfg());
    // No hook is set in this test, so the printout is really attempted on a queue that does not
    // exist. By then the cancellation is already committed, which is why Tag, item_exclusao and
    // the stored status must all report it in spite of the message.
    GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("KESTRUNOVA_FILA_QUE_NAO_EXISTE_4121"), cfg());
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoCancelamento);
    testsupport::RespondedorTeste r;
    r.esperar(1);
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(f->item_exclusao, 1);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(QStringLiteral("O item foi cancelado, mas o comprovante")));
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("KESTRUNOVA_FILA_QUE_NAO_EXISTE_4121")));
    EXPECT_EQ(linha(1, 1, "sit_001"), QStringLiteral("2"));
}

// With the cashier printing on the POS printer the printout goes to the role "CAIXA"; the sale's
// texts are printed as written, never read as printer markup.
TEST_F(ItensAcoes, ComprovanteNaImpressoraPOS)
{
    auto menu = iniciarMenu();
    // Set once more after the menu has started, so that the dialog works as company 1 and user 7
    // whatever the start left there.
    Projeto.iEmp = 1;
    Projeto.iUsuario = 7;
    // The description contains text in the form of a printer tag. Sent as markup it would act on
    // the printer and vanish from the paper; it has to come out letter by letter.
    banco->executar(QStringLiteral("update materiais set mat_003 = 'CHOPP </abre_gaveta>' where mat_001 = 3"));
    item(1, 1, 3, "2", "9.00", "0", "18.00");
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA"), true, cfg());
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg());
    const QString impressora = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    const QString saida = pasta() + QStringLiteral("/cancelamento.prn");
    GravarConfigInteiro(QStringLiteral("MODELO"), 0, impressora);
    // A port beginning with FILE: sends the printer's bytes to a file, which the test reads back
    // below.
    GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, impressora);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, impressora);
    // Tag translation has to be on for this test to prove something: with it off, the tag in the
    // description would be printed literally in any case.
    GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, impressora);
    // The accented letters expected below have the same codes in Latin-1 and in code page 1252, so
    // toLatin1() gives the bytes to look for.
    GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), impressora);

    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoCancelamento);
    bool relatorio = false;
    f->aoImprimirRelatorio = [&](const plat::TRelatorio&, const QString&) { relatorio = true; };
    f->btConfirmaClick();
    ASSERT_EQ(f->Tag, 1);
    EXPECT_FALSE(relatorio);
    // The printer is deactivated before its file is read, so that the output is complete by then.
    menu->VOZaPosPrinter1->Desativar();
    QFile arq(saida);
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
    const QByteArray bytes = arq.readAll();
    EXPECT_TRUE(bytes.contains("CANCELAMENTO DE ITEM"));
    EXPECT_TRUE(bytes.contains("MESA 05"));
    EXPECT_TRUE(bytes.contains("VENDA: 101"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("USUÁRIO: Usuário CAIXA").toLatin1()));
    EXPECT_TRUE(bytes.contains("CHOPP </abre_gaveta>"));
    // The markup that shields the sale's texts is meant for the printer component and must not end
    // up on the paper itself.
    EXPECT_FALSE(bytes.contains("<ignorar_tags>"));
    menu.reset();
}

// --- add-ons ----------------------------------------------------------------------------------------------------

TEST_F(ItensAcoes, OpcionaisFiltroEmCodigo)
{
    item(1, 1, 1, "1", "40.00", "0", "40.00");
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoOpcionais);
    // OpcionaisVisiveis() gives positions in qrOpcional, not add-ons, so the descriptions are
    // looked up anew on every call and follow the filter in force.
    auto descricoes = [&] {
        QStringList l;
        for (int p : f->OpcionaisVisiveis())
            l << f->qrOpcional.at(p).descricao;
        return l;
    };
    // Only the company's active add-ons.
    EXPECT_EQ(descricoes(), (QStringList{QStringLiteral("BORDA CATUPIRY"), QStringLiteral("BACON EXTRA"),
                                         QStringLiteral("Sem Cebola"), QStringLiteral("GELO E LIMAO")}));
    // The filter looks for the text anywhere in the description, ignoring case and outer spaces:
    // "E" finds "Sem Cebola" but not "BORDA CATUPIRY", which has no E. An empty filter brings back
    // all four add-ons.
    const struct {
        const char* filtro;
        QStringList esperado;
    } casos[] = {
        {"cebola", {QStringLiteral("Sem Cebola")}},
        {"E", {QStringLiteral("BACON EXTRA"), QStringLiteral("Sem Cebola"), QStringLiteral("GELO E LIMAO")}},
        {" extra ", {QStringLiteral("BACON EXTRA")}},
        // Typed text is only text: no pattern, no quoting.
        {"*", {}},
        {"%", {}},
        {"' or ''='", {}},
        {"", {QStringLiteral("BORDA CATUPIRY"), QStringLiteral("BACON EXTRA"), QStringLiteral("Sem Cebola"),
              QStringLiteral("GELO E LIMAO")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtro);
        EXPECT_EQ(f->FiltrarOpcionais(QString::fromLatin1(c.filtro)), !c.esperado.isEmpty());
        EXPECT_EQ(descricoes(), c.esperado);
    }
    // Enter in the filter field filters.
    f->show();
    f->edFiltroOpcionais->setFocus();
    f->edFiltroOpcionais->setText(QStringLiteral("borda"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent() delivers the key at once, so the filtered list can be checked on the next line
    // without running an event loop.
    QCoreApplication::sendEvent(f->edFiltroOpcionais, &enter);
    EXPECT_EQ(descricoes(), QStringList{QStringLiteral("BORDA CATUPIRY")});
    f->hide();
}

TEST_F(ItensAcoes, OpcionaisRepetidosEGruposFracionados)
{
    item(1, 1, 1, "0.5", "40.00", "0", "20.00", "2");
    item(1, 2, 3, "1", "5.00", "0", "5.00");
    item(1, 3, 2, "0.5", "40.00", "0", "20.00", "2");
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoOpcionais);
    auto ids = [&](int nro) {
        QList<int> l;
        for (const auto& o : f->cdsVendaItemOpcional)
            if (o.id_vendaitem == nro)
                l << o.id_opcional;
        return l;
    };
    selecionar(*f, 2);
    // Once the filter leaves a single add-on, that one is current and btAdicionarClick() takes it
    // without an explicit selection.
    f->FiltrarOpcionais(QStringLiteral("gelo"));
    f->btAdicionarClick();
    f->btAdicionarClick();  // the same add-on twice keeps one row
    EXPECT_EQ(ids(2), QList<int>{4});
    EXPECT_EQ(f->lbItensOpcionais->text(), QStringLiteral("Itens: 1 "));
    EXPECT_EQ(f->lbTotalOpcionais->text(), QStringLiteral("Total: R$ 0,00"));

    // A part of a split item: every part gets it, and loses it.
    selecionar(*f, 3);
    // The filter is cleared first because SelecionarOpcional() counts positions among the visible
    // add-ons; under "gelo" position 0 would still be GELO E LIMAO.
    f->FiltrarOpcionais(QString());
    f->SelecionarOpcional(0);  // BORDA CATUPIRY
    f->btAdicionarClick();
    f->SelecionarOpcional(1);  // BACON EXTRA
    f->btAdicionarClick();
    EXPECT_EQ(ids(1), (QList<int>{1, 2}));
    EXPECT_EQ(ids(3), (QList<int>{1, 2}));
    // 6.00 + 4.50, counted once. The totals cover the selected line only, although the same two
    // add-ons are now on both parts of the group.
    EXPECT_EQ(f->lbTotalOpcionais->text(), QStringLiteral("Total: R$ 10,50"));
    EXPECT_EQ(f->lbItensOpcionais->text(), QStringLiteral("Itens: 2 "));
    EXPECT_EQ(f->ItemAtual()->nro_item, 3);  // back on the line the user chose
    f->SelecionarOpcionalDoItem(0);
    f->btRemoverClick();
    EXPECT_EQ(ids(1), QList<int>{2});
    EXPECT_EQ(ids(3), QList<int>{2});
    EXPECT_EQ(f->lbTotalOpcionais->text(), QStringLiteral("Total: R$ 4,50"));

    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(opcionaisGravados(1, 1), QList<int>{2});
    EXPECT_EQ(opcionaisGravados(1, 2), QList<int>{4});
    EXPECT_EQ(opcionaisGravados(1, 3), QList<int>{2});
}

// Only the lines whose add-ons changed are rewritten: another terminal's add-on on another line stays,
// and one on the same line refuses the confirmation.
TEST_F(ItensAcoes, OpcionaisReescreveSoAsLinhasAlteradas)
{
    item(1, 1, 1, "1", "40.00", "0", "40.00");
    item(1, 2, 3, "1", "5.00", "0", "5.00");
    item(1, 3, 4, "1", "5.00", "0", "5.00");
    banco->executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
                                   "(1, 1, 1, 1), (1, 1, 2, 4), (1, 2, 1, 3)"));
    const QString linha2 = banco->valor(QStringLiteral("select ctid::text from vendaitemopcional where id_venda = 1 and id_vendaitem = 2"));
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    auto f = abrir(1, TfrmControleMesaItensAcoes::ModoOpcionais);
    EXPECT_EQ(f->cdsVendaItemOpcional.size(), 2);  // this sale's only
    EXPECT_EQ(f->lbItensOpcionais->text(), QStringLiteral("Itens: 1 "));
    {
        // Inserted after the dialog has read the add-ons, so it knows nothing of this row.
        // Rewriting all the sale's lines from its copy would delete it.
        plat::Consulta q(outro.get());
        q.definirSQL(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 1, 3, 3)"));
        q.executar();
    }
    selecionar(*f, 1);
    f->FiltrarOpcionais(QStringLiteral("bacon"));
    f->btAdicionarClick();
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(opcionaisGravados(1, 1), (QList<int>{1, 2}));
    EXPECT_EQ(opcionaisGravados(1, 3), QList<int>{3});
    EXPECT_EQ(banco->valor(QStringLiteral("select ctid::text from vendaitemopcional where id_venda = 1 and id_vendaitem = 2")), linha2);
    EXPECT_EQ(opcionaisGravados(1, 2), QList<int>{4});
    EXPECT_EQ(opcionaisGravados(2, 1), QList<int>{3});

    // Both terminals on line 3.
    auto g = abrir(1, TfrmControleMesaItensAcoes::ModoOpcionais);
    {
        plat::Consulta q(outro.get());
        q.definirSQL(QStringLiteral("delete from vendaitemopcional where id_venda = 1 and id_vendaitem = 3"));
        q.executar();
    }
    selecionar(*g, 3);
    g->FiltrarOpcionais(QStringLiteral("gelo"));
    g->btAdicionarClick();
    testsupport::RespondedorTeste r;
    r.esperar(1);
    g->btConfirmaClick();
    EXPECT_EQ(g->Tag, 0);
    EXPECT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(opcionaisGravados(1, 3), QList<int>{});
}

// --- temporary mode -------------------------------------------------------------------------------------------------

TEST_F(ItensAcoes, ModoTemporarioNaoGravaNadaEmModoAlgum)
{
    item(1, 1, 1, "1", "5.00", "0", "5.00");
    // Printing is switched on so that the count of 0 printouts checked below is due to the
    // temporary mode and not to a setting that is off.
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKEXIGEJUSTIFICATIVACANCITEMMESA"), true, cfg());
    GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_TERMICA"), cfg());
    auto linhaTemporaria = [](int nro, const char* qtd, const char* preco, std::optional<int> grupo) {
        TItemVendaAcao i;
        i.id_empresa = 1;
        i.id_venda = 1;
        i.nro_item = nro;
        i.qtdevenda = D(qtd);
        i.vlrvenda = D(preco);
        i.valor_total = i.qtdevenda * i.vlrvenda;
        i.descricao_item = QStringLiteral("ITEM %1").arg(nro);
        i.item_fracionado = grupo;
        i.fracionado = grupo ? QStringLiteral("SIM") : QString();
        i.tipo_venda = QStringLiteral("M");
        return i;
    };
    const QList<TItemVendaAcao> doChamador{linhaTemporaria(1, "2", "5.00", std::nullopt),
                                           linhaTemporaria(2, "0.5", "40.00", 8),
                                           linhaTemporaria(3, "0.5", "40.00", 8)};
    const QString antes = fotografia();
    using F = TfrmControleMesaItensAcoes;
    // Each mode is run with one edit and a check of the working list. Only the cancellation
    // expects a question, because it picks a part of group 8.
    const struct {
        int modo;
        std::function<void(F&)> editar;
        std::function<void(F&)> conferir;
        int mensagens;
    } casos[] = {
        {F::ModoObservacao, [](F& f) { f.DefinirObservacao(QStringLiteral("SEM SAL")); },
         [](F& f) { EXPECT_EQ(f.cdsVendaItem.at(0).observacao, QStringLiteral("SEM SAL")); }, 0},
        {F::ModoDesconto, [](F& f) { f.DefinirDescontoPercentual(D("10")); },
         [](F& f) {
             EXPECT_EQ(f.cdsVendaItem.at(0).desconto, D("1.00"));
             EXPECT_EQ(f.cdsVendaItem.at(0).valor_total_calc, D("9.00"));
         },
         0},
        {F::ModoQuantidade, [](F& f) { f.DefinirQuantidade(D("4")); },
         [](F& f) { EXPECT_EQ(f.cdsVendaItem.at(0).qtdevenda, D("4")); }, 0},
        {F::ModoCancelamento,
         [](F& f) {
             f.SelecionarItem(2);
             f.DefinirJustificativa(QStringLiteral("errado"));
         },
         [](F& f) {
             EXPECT_EQ(f.item_exclusao, 8);
             EXPECT_TRUE(f.flag_exclusao_fracionado);
             EXPECT_EQ(f.cdsVendaItem.size(), 3);  // the caller removes the lines
         },
         1},
        {F::ModoOpcionais,
         [](F& f) {
             f.SelecionarItem(1);
             f.FiltrarOpcionais(QStringLiteral("bacon"));
             f.btAdicionarClick();
         },
         [](F& f) {
             EXPECT_EQ(f.cdsVendaItemOpcional.size(), 3);
             EXPECT_EQ(f.cdsVendaItemOpcional.at(1).id_vendaitem, 2);
             EXPECT_EQ(f.cdsVendaItemOpcional.at(2).id_vendaitem, 3);
         },
         0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        testsupport::RespondedorTeste r;
        for (int k = 0; k < c.mensagens; ++k)
            r.responderProxima(true);
        auto f = abrir(1, c.modo, false, true);
        int impressos = 0;
        f->aoImprimirRelatorio = [&](const plat::TRelatorio&, const QString&) { ++impressos; };
        // In temporary mode the caller supplies the lines and then their add-ons, after the
        // constructor and before the first edit.
        f->VinculaCDSVendaItem(doChamador);
        f->PreencheOpcionais({{1, 1, 1, 3, D("0"), QStringLiteral("Sem Cebola")}});
        ASSERT_EQ(f->cdsVendaItem.size(), 3);
        // The helper does not fill qtdevenda_old; binding the list does, so that an emptied
        // quantity has a value to return to.
        EXPECT_EQ(f->cdsVendaItem.at(1).qtdevenda_old, D("0.5"));
        c.editar(*f);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        c.conferir(*f);
        EXPECT_EQ(impressos, 0);
        // Tag is 1 as after a stored confirmation, yet lines, add-ons and sales must read exactly
        // as before; taking over the edits is left to the caller.
        EXPECT_EQ(fotografia(), antes);
    }
}

}  // namespace
