// The chooser of the table or tab to pay or bill, driven headless: which sale each number finds (tables
// active or reserved, tabs, pre-closed sales, other companies, a text that is no number), what
// "Confirma" returns with its two choices, and the people and cover counts it stores.
#include "FixtureApp.h"
#include "frmFechamentoMesaComanda.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

class FechamentoMesaComanda : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        entrarComoCaixa();
        // Tables 5 (occupied), 6 (pre-closed), 7 (inactive, with a sale), 8 (free; its last sale closed),
        // 9 (reserved, occupied); tab 33 open, tab 34 whose items are all cancelled; table 5 of company 2.
        banco->executar(QStringLiteral(
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
            "(1, 15, 'MESA 05', 5, 4), (1, 16, 'MESA 06', 6, 4), (1, 17, 'MESA 07', 7, 3), (1, 18, 'MESA 08', 8, 4), "
            "(1, 19, 'MESA 09', 9, 19), (2, 15, 'MESA 05', 5, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, ven_009, sit_001, usu_001_1, nro_pessoas) values "
            "(1, 1, 'M', 15, null, 50.00, 8, 1, 3), (1, 2, 'M', 16, null, 20.00, 21, 1, null), "
            "(1, 3, 'M', 17, null, 9.00, 8, 1, 2), (1, 4, 'M', 18, null, 9.00, 1, 1, 2), "
            "(1, 5, 'M', 19, null, 9.00, 8, 1, 2), (1, 6, 'C', null, 33, 30.00, 8, 1, 1), "
            "(1, 7, 'C', null, 34, 0, 8, 1, 1), (2, 1, 'M', 15, null, 70.00, 8, 1, 4);"
            "insert into vendaitem (emp_001, ven_001, ite_001, ite_005, sit_001) values "
            "(1, 1, 1, 50.00, 4), (1, 2, 1, 20.00, 4), (1, 3, 1, 9.00, 4), (1, 5, 1, 9.00, 4), (1, 6, 1, 30.00, 4), "
            "(1, 7, 1, 12.00, 2), (1, 7, 2, 3.00, 3), (2, 1, 1, 70.00, 4)"));
    }

    QString contagens(int venda)
    {
        return banco->valor(QStringLiteral("select concat_ws('/', coalesce(nro_pessoas::text, '-'), "
                                           "coalesce(nro_couvert_m::text, '-'), coalesce(nro_couvert_f::text, '-')) "
                                           "from venda where emp_001 = 1 and ven_001 = %1")
                                .arg(venda));
    }
};

const QString kNaoEncontrada = QStringLiteral("Mesa/Venda não encontrada!");

TEST_F(FechamentoMesaComanda, QualVendaCadaNumeroEncontra)
{
    struct Caso {
        const char* tipo;
        int numero;
        int venda;             // the sale found; 0 none
        const char* confirma;  // the message of "Confirma", or nullptr when it returns the sale
    };
    const Caso casos[] = {
        {"M", 5, 1, nullptr},                          // occupied
        {"M", 6, 2, nullptr},                          // pre-closed: found like an occupied one
        {"M", 7, 0, "Mesa/Venda não encontrada!"},     // a table neither active nor reserved
        {"M", 8, 0, "Mesa/Venda não encontrada!"},     // free: its sale is closed
        {"M", 9, 5, nullptr},                          // reserved table with a sale
        {"M", 20, 0, "Mesa/Venda não encontrada!"},    // no such table
        {"C", 33, 6, nullptr},                         // a tab: no table to join
        {"M", 33, 0, "Mesa/Venda não encontrada!"},    // the tab's number as a table
        {"C", 5, 0, "Mesa/Venda não encontrada!"},     // the table's number as a tab
        {"C", 34, 7, "Esta venda não possui itens!"},  // every item cancelled or deleted
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.numero));
        testsupport::RespondedorTeste r;
        if (c.venda == 0)
            r.esperar();  // said on the look-up
        TfrmFechamentoMesaComanda f(nullptr, c.numero, QString::fromLatin1(c.tipo));
        EXPECT_EQ(f.qrVendaAberta(), c.venda != 0);
        EXPECT_EQ(f.DBEdit1->isEnabled(), c.venda != 0);
        if (c.venda) {
            EXPECT_EQ(f.qrVenda().id_venda, c.venda);
        }
        if (c.confirma)
            r.esperar();
        f.btImprimirClick();
        EXPECT_EQ(f.venda_retorno, c.confirma ? 0 : c.venda);
        EXPECT_EQ(f.Tag, c.confirma ? 0 : 1);
        QStringList esperadas;
        if (c.venda == 0)
            esperadas << kNaoEncontrada;
        if (c.confirma)
            esperadas << QString::fromUtf8(c.confirma);
        EXPECT_EQ(r.textos(), esperadas);
    }
}

// A text that is no number finds nothing: the same message, not the crash report.
TEST_F(FechamentoMesaComanda, TextoQueNaoENumero)
{
    for (const char* texto : {"abc", "5a", "1.5", "99999999999"}) {
        SCOPED_TRACE(texto);
        testsupport::RespondedorTeste r;
        TfrmFechamentoMesaComanda f(nullptr, 5, QStringLiteral("M"));
        ASSERT_TRUE(f.qrVendaAberta());
        f.edMesaComanda->setText(QString::fromLatin1(texto));
        r.esperar(2);
        f.edMesaComandaExit();
        EXPECT_FALSE(f.qrVendaAberta());
        f.btImprimirClick();
        EXPECT_EQ(f.venda_retorno, 0);
        EXPECT_EQ(r.textos(), (QStringList{kNaoEncontrada, kNaoEncontrada}));
        ASSERT_EQ(r.mensagens().size(), 2);
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    }
}

TEST_F(FechamentoMesaComanda, ResumidoEDezPorCento)
{
    struct Caso {
        bool resumido;
        bool dez;
    };
    for (const Caso& c : {Caso{false, false}, Caso{true, false}, Caso{false, true}, Caso{true, true}}) {
        TfrmFechamentoMesaComanda f(nullptr, 5, QStringLiteral("M"));
        f.chboxResumido->setChecked(c.resumido);
        f.ckb10->setChecked(c.dez);
        f.btImprimirClick();
        EXPECT_EQ(f.venda_retorno, 1);
        EXPECT_EQ(f.Resumido, c.resumido);
        EXPECT_EQ(f.IsDezPorCento, c.dez);
    }
    // Once ticked within one use, "Retirar 10%" stays chosen even when cleared before confirming.
    testsupport::RespondedorTeste r;
    TfrmFechamentoMesaComanda f(nullptr, 34, QStringLiteral("C"));
    f.ckb10->setChecked(true);
    r.esperar();
    f.btImprimirClick();  // no items: stays open
    f.ckb10->setChecked(false);
    f.edMesaComanda->setText(QStringLiteral("33"));
    f.edMesaComandaExit();
    f.btImprimirClick();
    EXPECT_EQ(f.venda_retorno, 6);
    EXPECT_TRUE(f.IsDezPorCento);
}

TEST_F(FechamentoMesaComanda, PessoasECouvertGravados)
{
    struct Caso {
        const char* pessoas;
        const char* homens;
        const char* mulheres;
        const char* gravado;  // people/men/women
    };
    const Caso casos[] = {
        {"4", "2", "1", "4/2/1"},
        {"", "0", "3", "1/0/3"},  // empty people: 1
        {"0", "", "", "1/-/-"},   // below 1: 1; empty cover counts stay empty
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.gravado);
        TfrmFechamentoMesaComanda f(nullptr, 5, QStringLiteral("M"));
        EXPECT_EQ(f.DBEdit1->text(), QStringLiteral("3"));  // as stored
        f.DBEdit1->setText(QString::fromLatin1(c.pessoas));
        f.dbeditCouvertm->setText(QString::fromLatin1(c.homens));
        f.dbeditCouvertf->setText(QString::fromLatin1(c.mulheres));
        f.btImprimirClick();
        EXPECT_EQ(f.venda_retorno, 1);
        EXPECT_EQ(contagens(1), QString::fromLatin1(c.gravado));
        banco->executar(QStringLiteral("update venda set nro_pessoas = 3 where emp_001 = 1 and ven_001 = 1"));
    }
    EXPECT_EQ(banco->valor(QStringLiteral("select nro_pessoas from venda where emp_001 = 2 and ven_001 = 1")),
              QStringLiteral("4"));  // the other company's table 5 is untouched
}

// Counts posted by going back to the number field stay stored after "Cancelar".
TEST_F(FechamentoMesaComanda, CancelarDepoisDePostarMantemAsContagens)
{
    TfrmFechamentoMesaComanda f(nullptr, 5, QStringLiteral("M"));
    f.DBEdit1->setText(QStringLiteral("6"));
    f.dbeditCouvertm->setText(QStringLiteral("2"));
    f.edMesaComandaEnter();
    f.btFecharClick();
    EXPECT_EQ(f.venda_retorno, 0);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_EQ(contagens(1), QStringLiteral("6/2/-"));

    // Without going back nothing is posted.
    TfrmFechamentoMesaComanda g(nullptr, 6, QStringLiteral("M"));
    g.DBEdit1->setText(QStringLiteral("9"));
    g.btFecharClick();
    EXPECT_EQ(contagens(2), QStringLiteral("-/-/-"));
}

TEST_F(FechamentoMesaComanda, CouvertNegativoRecusado)
{
    struct Caso {
        bool masculino;
        const char* mensagem;
    };
    const Caso casos[] = {
        {true, "Número inválido para couvert masculino, por favor informe um número válido!"},
        {false, "Número inválido para couvert feminino, por favor informe um número válido!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        testsupport::RespondedorTeste r;
        TfrmFechamentoMesaComanda f(nullptr, 5, QStringLiteral("M"));
        QLineEdit* campo = c.masculino ? f.dbeditCouvertm : f.dbeditCouvertf;
        campo->setText(QStringLiteral("-2"));
        r.esperar();
        if (c.masculino)
            f.dbeditCouvertmExit();
        else
            f.dbeditCouvertfExit();
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(campo->text(), QStringLiteral("0"));
        EXPECT_EQ(f.focusWidget(), campo);
    }
}

// With the company's quick partial bill the focus starts on "Confirma", and confirming returns the
// table's sale; without it, on the number.
TEST_F(FechamentoMesaComanda, ParcialRapida)
{
    for (bool rapida : {false, true}) {
        SCOPED_TRACE(rapida);
        banco->executar(QStringLiteral("update empresas set b_parcial_rapida = %1 where emp_001 = 1")
                            .arg(rapida ? QStringLiteral("true") : QStringLiteral("false")));
        TfrmFechamentoMesaComanda f(nullptr, 5, QStringLiteral("M"));
        f.executarFormShow();
        EXPECT_EQ(f.focusWidget(), rapida ? static_cast<QWidget*>(f.btImprimir) : f.edMesaComanda);
        f.btImprimirClick();
        EXPECT_EQ(f.venda_retorno, 1);
    }
}

}  // namespace
