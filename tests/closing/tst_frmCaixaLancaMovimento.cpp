// Withdrawals and supplies on the real database: the row of each classification with the authorising
// user, the forms a withdrawal offers, refused amounts, a register closed meanwhile, and the voucher.
#include "FixtureCaixa.h"
#include "frmCaixaLancaMovimento.h"

#include <Abortou.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <Teclado.h>

// Drives the cash movement dialog through its own widgets on a real database and checks the
// caixaitem rows, the messages and the voucher text that result. The fixture opens a register for
// this computer and has the menu load it into the shared Projeto state, which dialogs built later
// work from. A dialog is constructed, shown through executarFormShow, filled in and confirmed. A
// RespondedorTeste has to be told of a message before the click that raises it. Rows are then read
// back with SQL, so the checks cover what was stored and not only what the screen shows.
static void PrintTo(const QString& s, std::ostream* o)
{
    *o << '"' << s.toStdString() << '"';
}

class CaixaLancaMovimento : public CaixaTeste {
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        abrirCaixa(1, 1, NomeComputador());
        // The register must be open before the menu loads it. A test that changes the caixa row
        // and wants the change seen has to make this call again.
        menu->carregaCaixaUsuario();
    }

    // The show step is called by hand because the dialog is not opened as a window. The type is
    // passed as text so that a test can also try a lower-case letter.
    std::unique_ptr<TfrmCaixaLancaMovimento> criar(const QString& tipo)
    {
        auto f = std::make_unique<TfrmCaixaLancaMovimento>(nullptr, tipo);
        f->executarFormShow();
        return f;
    }

    // Keeps the combo's own order, so comparing the list checks the sorting as well as which forms
    // are offered.
    static QStringList formas(const TfrmCaixaLancaMovimento& f)
    {
        QStringList r;
        for (int i = 0; i < f.cbFormapgto->count(); ++i)
            r << f.cbFormapgto->itemText(i);
        return r;
    }
};

TEST_F(CaixaLancaMovimento, LinhaDeCadaClassificacao)
{
    // The last column is the expected row: type, classification, payment form, amount, user and
    // note. Only an upper-case "S" makes a withdrawal: the lower-case one gets the supply heading
    // and is stored as E|S.
    const struct {
        const char* tipo;
        int categoria;
        const char* cabecalho;
        const char* linha;
    } casos[] = {
        {"S", 0, "MOVIMENTO DE CAIXA - RETIRADA", "S|R|1|12.34|2|sangria"},
        {"S", 1, "MOVIMENTO DE CAIXA - RETIRADA", "S|D|1|12.34|2|sangria"},
        {"E", 0, "MOVIMENTO DE CAIXA - SUPRIMENTO", "E|S|2|12.34|2|sangria"},
        {"E", 1, "MOVIMENTO DE CAIXA - SUPRIMENTO", "E|C|2|12.34|2|sangria"},
        {"s", 0, "MOVIMENTO DE CAIXA - SUPRIMENTO", "E|S|2|12.34|2|sangria"},
    };
    // The authoriser is user 2, which is why the expected rows carry 2 while the screen still
    // names the logged-in cashier.
    autorizar(QStringLiteral("GERENTE/G2"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        // Item 1 is the row already there once the register is open. Removing the later ones makes
        // the next movement item 2 again, the number the query below looks for.
        banco->executar(QStringLiteral("delete from caixaitem where item > 1"));
        auto f = criar(QString::fromLatin1(c.tipo));
        EXPECT_EQ(f->lbTipoMovimentoCaixa->text(), QString::fromUtf8(c.cabecalho));
        EXPECT_EQ(f->lbUsuario->text(), QStringLiteral("Usuário CAIXA"));
        EXPECT_EQ(f->lbData->text(), QStringLiteral("14/12/2026 09:30"));
        EXPECT_EQ(f->cbCategoria->currentIndex(), 0);
        f->edValor->setText(QStringLiteral("12,34"));
        f->edObservacao->setText(QStringLiteral("sangria"));
        f->cbCategoria->setCurrentIndex(c.categoria);
        // A withdrawal keeps the cash form it opened with, expected as id 1. Index 1 of the supply
        // list is expected as id 2.
        if (QString::fromLatin1(c.tipo) != QLatin1String("S"))
            f->cbFormapgto->setCurrentIndex(1);  // CHEQUE
        testsupport::RespondedorTeste r;
        r.esperar();
        f->btConfirma->click();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Movimento de caixa inserido com sucesso!"));
        EXPECT_EQ(f->Tag, 1);
        // In SQL one null operand makes the joined text null, so a missing column fails the
        // comparison just as a missing row does.
        EXPECT_EQ(banco->valor(QStringLiteral(
                      "select string_agg(tipo_movimento || '|' || classificacao || '|' || id_formapgto || '|' || valor "
                      "|| '|' || id_usuario || '|' || observacao, ' ') from caixaitem where item = 2 and id_caixa = 1 "
                      "and (data is not null) and (hora is not null) and id_venda is null")),
                  QString::fromLatin1(c.linha));
    }
}

TEST_F(CaixaLancaMovimento, RetiradaOfereceSoDinheiroEValorInvalido)
{
    auto retirada = criar(QStringLiteral("S"));
    EXPECT_EQ(formas(*retirada), (QStringList{QStringLiteral("DINHEIRO"), QStringLiteral("DINHEIRO 2")}));
    EXPECT_TRUE(retirada->rbSaida->isChecked());
    // The direction follows from the type given to the dialog, so the user cannot turn a
    // withdrawal into a supply.
    EXPECT_FALSE(retirada->rbSaida->isEnabled());
    auto suprimento = criar(QStringLiteral("E"));
    EXPECT_EQ(formas(*suprimento), (QStringList{QStringLiteral("CARTAO LOJA"), QStringLiteral("CHEQUE"),
                                                QStringLiteral("DINHEIRO"), QStringLiteral("DINHEIRO 2"),
                                                QStringLiteral("MASTER CREDITO"), QStringLiteral("PIX"),
                                                QStringLiteral("VISA DEBITO")}));
    // A minus sign cannot be typed; zero and nothing are refused before the password is asked.
    retirada->edValor->setText(QString());
    plat::EnviarTexto(QStringLiteral("-5"), retirada->edValor);
    EXPECT_EQ(retirada->edValor->text(), QStringLiteral("5"));
    // Cleared here so that the check after the loop speaks only of these refused amounts.
    prompts.clear();
    for (const char* v : {"0,00", "", "0"}) {
        retirada->edValor->setText(QString::fromLatin1(v));
        testsupport::RespondedorTeste r;
        r.esperar();
        retirada->btConfirmaClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Valor inválido!"));
        EXPECT_EQ(retirada->Tag, 0);
    }
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from caixaitem")), QStringLiteral("1"));
}

TEST_F(CaixaLancaMovimento, SemCaixaOuComCaixaFechadoNadaEGravado)
{
    // The register closed on another terminal after the dialog opened.
    auto f = criar(QStringLiteral("E"));
    banco->executar(QStringLiteral("update caixa set id_situacao = 1"));
    f->edValor->setText(QStringLiteral("5,00"));
    {
        // The block ends this responder before the next one is created further down.
        testsupport::RespondedorTeste r;
        r.esperar();
        f->btConfirmaClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("O caixa 1 não está aberto. Abra um caixa para continuar."));
    }
    EXPECT_EQ(f->Tag, 0);
    // The refused confirmation also clears the register kept in Projeto. The next attempt
    // therefore complains that the user has no open register, instead of naming register 1.
    EXPECT_EQ(Projeto.iIDCaixa, 0);
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from caixaitem")), QStringLiteral("1"));
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_EQ(ExecutarCaixaLancaMovimento(nullptr, QStringLiteral("S")), 0);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!"));
}

TEST_F(CaixaLancaMovimento, ComprovanteDaRetirada)
{
    // Opening date and opening time are separate values. The slip takes the day from the first and
    // the hour from the second, giving 14/12/2026 08:15, so neither the midnight nor the 1899 date
    // may show up in it.
    Projeto.dCaixaDataAbertura = QDateTime(QDate(2026, 12, 14), QTime(0, 0));
    Projeto.dCaixaHoraAbertura = QDateTime(QDate(1899, 12, 30), QTime(8, 15));
    auto f = criar(QStringLiteral("S"));
    f->edValor->setText(QStringLiteral("1234,5"));
    f->cbCategoria->setCurrentIndex(1);
    // Longer than the slip prints: of these 50 characters 44 are expected.
    f->edObservacao->setText(QString(50, QLatin1Char('x')));
    EXPECT_EQ(f->TextoComprovante(QStringLiteral("RELATÓRIO DE RETIRADA DE CAIXA"), QStringLiteral("14/12/2026 10:00")),
              QStringLiteral("</zera>\r\n<n>      RELATÓRIO DE RETIRADA DE CAIXA      </n>\r\n")
                  + QString(42, QLatin1Char('-')) + QStringLiteral("\r\n")
                  + QStringLiteral("USUARIO DO CAIXA:  Usuário CAIXA  CAIXA N:1\r\n"
                                   "DATA ABERTURA:   14/12/2026 08:15\r\n"
                                   "DATA LANCAMENTO :  14/12/2026 10:00\r\n"
                                   "Outro débito :R$1234,50\r\n")
                  + QString(42, QLatin1Char('-')) + QStringLiteral("\r\nOBSERVAÇÃO\r\n") + QString(44, QLatin1Char('x'))
                  + QStringLiteral("\r\n\r\n\r\n\r\n") + QString(42, QLatin1Char('-'))
                  + QStringLiteral("\r\nASSINATURA\r\n</corte_total>"));
}

// The slip names the register's user, who may be another than the one logged in and moving the cash
// (the screen shows that one).
TEST_F(CaixaLancaMovimento, ComprovanteNomeiaOUsuarioDoCaixa)
{
    // Only the register changes hands; the login stays with user 1. The reload that follows brings
    // the new owner into the state the slip is written from.
    banco->executar(QStringLiteral("update caixa set id_usuario = 2 where id_caixa = 1"));
    menu->carregaCaixaUsuario();
    auto f = criar(QStringLiteral("S"));
    f->edValor->setText(QStringLiteral("10"));
    EXPECT_EQ(f->lbUsuario->text(), QStringLiteral("Usuário CAIXA"));
    EXPECT_TRUE(f->TextoComprovante(QStringLiteral("RELATÓRIO DE RETIRADA DE CAIXA"), QStringLiteral("14/12/2026 10:00"))
                    .contains(QStringLiteral("\r\nUSUARIO DO CAIXA:  Usuário GERENTE  CAIXA N:1\r\n")));
}
