// Payment conditions and payment forms: the instalments the form shows and saves (their days are
// tested in core/tst_RegrasCadastro.cpp), the save checks, the account a payment form takes, and the
// condition stored whole or not at all.
#include "FixtureBackoffice.h"
#include "frmDetalheCondicaoPagamento.h"
#include "frmDetalheFormaPgto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// These tests fill a form's widgets, call its slots directly as a user's actions would, and read
// the stored rows back with SQL. The fixture adds payment forms and accounts once the base SetUp
// has run, because it needs the open banco. A RespondedorTeste stands in for the user at message
// boxes: esperar comes before an action that must show one, textos holds what was shown, and
// limpar empties that list before the next comparison. A refused save is seen through Aborta,
// while a database failure comes out as plat::ErroBanco.
class Pagamentos : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        // Accounts 2 and 3 each differ from account 1 in what makes them unusable: 2 has
        // id_situacao 3, and 3 belongs to company 2. Payment forms 1 and 2 are taken, so the first
        // one a test saves gets for_001 3.
        banco->executar(QStringLiteral(
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, b_devolucao, sit_001) values "
            "(1, 1, 'DINHEIRO', 1, false, false, 4), (1, 2, 'CREDIARIO', 5, true, false, 4);"
            "insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao) values "
            "(1, 1, 'VENDAS', true, true, 4), (1, 2, 'PARADA', true, true, 3), (2, 3, 'DA OUTRA', true, true, 4)"));
    }
};

TEST_F(Pagamentos, CondicaoGeraParcelasEConfereAoGravar)
{
    testsupport::RespondedorTeste r;
    // Set before the form is built, because a new record takes its payment form from here: 2
    // selects CREDIARIO although DINHEIRO comes first.
    Projeto.iFormaPagamento = 2;
    TfrmDetalheCondicaoPagamento f(nullptr, 0);
    EXPECT_EQ(f.cbFormaPgto->currentText(), QStringLiteral("CREDIARIO"));
    EXPECT_EQ(f.edNumeroParcelas->text(), QStringLiteral("1"));
    EXPECT_EQ(f.edPeriodicidade->text(), QStringLiteral("30"));
    f.edDescricao->setText(QStringLiteral("3X"));
    r.esperar();
    // The count of 1 shown by default is no instalment yet. The list stays empty until
    // btGerarParcelasClick runs, so the save stops here although the description is filled.
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foram informadas as parcelas da condição de pagamento!")});

    f.edNumeroParcelas->setText(QStringLiteral("3"));
    // With an entry the first instalment falls on day 0 and the others follow every 30 days: 0,
    // 30, 60. Without it the days start at one full period, as the edit further down shows with
    // 30, 60.
    f.ckEntrada->setChecked(true);
    f.btGerarParcelasClick();
    EXPECT_EQ(f.Parcelas(), (QList<int>{0, 30, 60}));
    // Typing a new count does not rebuild the list: 4 is compared with the 3 generated instalments
    // and refused. Putting 3 back is enough to save, with no new generation.
    f.edNumeroParcelas->setText(QStringLiteral("4"));
    r.limpar();
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(),
              QStringList{QStringLiteral("A quantidade de parcelas informada é diferente das pasrcelas geradas!")});
    f.edNumeroParcelas->setText(QStringLiteral("3"));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select descricao || '/' || numero_parcelas || '/' || possui_entrada || '/' || "
                                   "id_formapgto || '/' || periodicidade_inicio || '/' || id_situacao "
                                   "from condicaopagamento")),
              QStringLiteral("3X/3/true/2/0/4"));
    // Instalments are numbered from 1 even when the first is the entry on day 0. The order by
    // inside string_agg fixes the text, since rows have no order of their own.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(nro_parcela || ':' || dias_prazo, ',' order by nro_parcela) "
                                   "from condicaopagamentoparcela where id_condicaopagamento = 1")),
              QStringLiteral("1:0,2:30,3:60"));

    // Generated again on edit, the old instalments give way to the new ones.
    f.btEditarClick();
    f.edNumeroParcelas->setText(QStringLiteral("2"));
    f.ckEntrada->setChecked(false);
    f.btGerarParcelasClick();
    f.btSalvarClick();
    // There is no filter on the condition here, so an instalment left from the first save, such as
    // 3:60, would appear in the text.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(nro_parcela || ':' || dias_prazo, ',' order by nro_parcela) "
                                   "from condicaopagamentoparcela")),
              QStringLiteral("1:30,2:60"));
}

// The entry box writes the open record as it is clicked, in a new record and in an edited one.
TEST_F(Pagamentos, EntradaVaiAoRegistroAoClicar)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheCondicaoPagamento f(nullptr, 0);
    // Reads the field of the open record at each call, not the box, so a box that changed without
    // reaching the record would be noticed.
    const auto entrada = [&] { return f.qrCadastro->valor(QStringLiteral("possui_entrada")); };
    EXPECT_EQ(entrada(), QVariant(false));
    // click() toggles the box and emits clicked as a user's click does; setChecked would not emit
    // clicked.
    f.ckEntrada->click();
    EXPECT_EQ(entrada(), QVariant(true));
    f.ckEntrada->click();
    EXPECT_EQ(entrada(), QVariant(false));
    // The third click leaves the entry true (false, true, false, true), and this is the value the
    // save stores.
    f.ckEntrada->click();
    f.edDescricao->setText(QStringLiteral("A VISTA"));
    f.btGerarParcelasClick();
    f.btSalvarClick();
    EXPECT_EQ(entrada().toBool(), true);
    // After the save the form is no longer editing and the box is off. click() does nothing on a
    // disabled button, so btEditarClick has to come before the next one.
    EXPECT_FALSE(f.ckEntrada->isEnabled());

    f.btEditarClick();
    f.ckEntrada->click();
    EXPECT_EQ(entrada(), QVariant(false));
    // The click had changed only the open record. Cancelling brings the box back to the stored
    // true, and the row in the table was never touched.
    f.btCancelarClick();
    EXPECT_TRUE(f.ckEntrada->isChecked());
    EXPECT_EQ(valor(QStringLiteral("select possui_entrada from condicaopagamento")), QStringLiteral("true"));
}

TEST_F(Pagamentos, FalhaNumaParcelaNaoDeixaCondicao)
{
    // The trigger lets instalment 1 through and fails on 2, so the save breaks halfway. Only a
    // single transaction around the condition and its instalments can leave both tables empty.
    banco->executar(QStringLiteral(
        "create function tst_recusa_parcela() returns trigger language plpgsql as $$ begin "
        "if new.nro_parcela = 2 then raise exception 'parcela recusada'; end if; return new; end $$;"
        "create trigger tst_recusa before insert on condicaopagamentoparcela for each row "
        "execute function tst_recusa_parcela();"));
    testsupport::RespondedorTeste r;
    TfrmDetalheCondicaoPagamento f(nullptr, 0);
    f.edDescricao->setText(QStringLiteral("2X"));
    f.edNumeroParcelas->setText(QStringLiteral("2"));
    f.btGerarParcelasClick();
    EXPECT_THROW(f.btSalvarClick(), plat::ErroBanco);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from condicaopagamento")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from condicaopagamentoparcela")), QStringLiteral("0"));
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // the second save below depends on this.
    EXPECT_FALSE(banco->conexao().emTransacao());
    // The form still holds what was typed, and saves once the database takes it.
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    EXPECT_EQ(f.edDescricao->text(), QStringLiteral("2X"));
    banco->executar(QStringLiteral("drop trigger tst_recusa on condicaopagamentoparcela"));
    // The instalments generated before the failure are still in the form, so no new generation is
    // needed. The condition gets key 1: the failed attempt used up none.
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from condicaopagamentoparcela where id_condicaopagamento = 1")),
              QStringLiteral("2"));
}

TEST_F(Pagamentos, FormaPgtoExigeContaAtivaDaEmpresaQuandoGeraTitulo)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheFormaPgto f(nullptr, 0);
    EXPECT_FALSE(f.edConta->isEnabled());
    f.edDescricao->setText(QStringLiteral("FIADO"));
    // The index is not the stored code: index 4 is saved as sfi_codigo 5, the last value in the
    // row read below.
    f.cbTipoSAT->setCurrentIndex(4);
    f.ckFiado->setChecked(true);
    EXPECT_TRUE(f.edConta->isEnabled());
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    // A fatal check, because at(0) on the next line needs a message in the list.
    ASSERT_EQ(r.textos(), QStringList{QStringLiteral("Informe a Conta forma de pagamento!")});
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);

    // Inactive, or of another company: refused; active of the company: its name.
    for (const char* id : {"2", "3"}) {
        SCOPED_TRACE(id);
        r.limpar();
        r.esperar();
        f.edConta->setText(QString::fromLatin1(id));
        // The lookup treats both accounts alike: one message, then the edit and the label are
        // emptied, so a refused key does not stay in the form.
        f.edContaChange();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Conta não encontrada(o)!")});
        EXPECT_TRUE(f.edConta->text().isEmpty());
        EXPECT_TRUE(f.lbConta->text().isEmpty());
    }
    r.limpar();
    f.edConta->setText(QStringLiteral("1"));
    f.edContaChange();
    EXPECT_EQ(f.lbConta->text(), QStringLiteral("VENDAS"));
    f.btSalvarClick();
    // Only the description, type, box and account were entered; O, 1, 30 and 0.00 are what the
    // form gives a new record. A null in any column would make the whole concatenation null and
    // fail the comparison.
    EXPECT_EQ(valor(QStringLiteral("select for_001 || '/' || b_fiado || '/' || id_conta || '/' || bandeira_cartao || "
                                   "'/' || codigo_ecf || '/' || dias || '/' || taxa || '/' || sit_001 || '/' || "
                                   "sfi_codigo from formapgto where for_002 = 'FIADO'")),
              QStringLiteral("3/true/1/O/1/30/0.00/4/5"));

    // Without the box the account may stay empty.
    TfrmDetalheFormaPgto g(nullptr, 0);
    g.edDescricao->setText(QStringLiteral("PIX"));
    g.cbTipoSAT->setCurrentIndex(10);
    g.btSalvarClick();
    // coalesce gives null a text of its own, so an account stored as 0 would not pass for an empty
    // one.
    EXPECT_EQ(valor(QStringLiteral("select coalesce(id_conta::text, 'nula') from formapgto where for_002 = 'PIX'")),
              QStringLiteral("nula"));
}

}  // namespace
