// The district register: its two save messages, the fee without a minus, and a district in use
// that is inactivated instead of deleted.
#include "FixtureBackoffice.h"
#include "frmDetalheBairro.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Bairro = TesteBackoffice;

// Drives the district form against the test database and reads the table back after the buttons
// are used. A responder object takes the queued answers to the dialogs and keeps the texts shown,
// so it is created and primed before the action that raises them. The first test saves a new
// district, and the second deletes under three mixes of answers.
TEST_F(Bairro, MensagensDeGravacaoEChave)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheBairro f(nullptr, 0);
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Descrição não informada!")});
    f.edBairro->setText(QStringLiteral("CENTRO"));
    r.limpar();
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Taxa não informada!")});
    QTest::keyClicks(f.edTaxa, QStringLiteral("-5,50"));
    EXPECT_EQ(f.edTaxa->text(), QStringLiteral("5,50"));
    // Company 1 holds key 1 and company 2 holds key 9, so the save must give 2. A key counted over
    // both companies would give 10.
    banco->executar(QStringLiteral("insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) "
                                   "values (1, 1, 'JA EXISTE', 1, 4), (2, 9, 'OUTRA', 1, 4)"));
    f.btSalvarClick();
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("select bai_002 || '/' || bai_003 || '/' || sit_001 || '/' || usu_001_1 from bairro "
                                   "where emp_001 = 1 and bai_001 = 2")),
              QStringLiteral("CENTRO/5.50/4/1"));
}

TEST_F(Bairro, ExclusaoRecusadaInativaEFechaORegistro)
{
    banco->executar(QStringLiteral(
        "insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) values (1, 1, 'USADO', 1, 4), "
        "(1, 2, 'LIVRE', 2, 4);"
        "insert into clientes (emp_001, cli_001, cli_002, bai_001) values (1, 1, 'CLIENTE', 1)"));
    // Each case holds a district, the answers in the order the questions come and the status left.
    // An empty status means that the row is gone.
    const struct {
        int id;
        QList<bool> respostas;
        const char* situacao;
    } casos[] = {{1, {true, true}, "3"}, {1, {false}, "4"}, {2, {true}, ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        // The first case leaves district 1 at 3, so every case starts again from 4.
        banco->executar(QStringLiteral("update bairro set sit_001 = 4"));
        testsupport::RespondedorTeste r;
        for (bool sim : c.respostas)
            r.responderProxima(sim);
        TfrmDetalheBairro f(nullptr, c.id);
        f.btExcluir->click();
        EXPECT_EQ(r.mensagens().size(), c.respostas.size());
        EXPECT_EQ(valor(QStringLiteral("select sit_001 from bairro where emp_001 = 1 and bai_001 = %1").arg(c.id)),
                  QString::fromLatin1(c.situacao));
        EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Fechado);
        EXPECT_TRUE(f.btNovo->isEnabled());
        EXPECT_FALSE(f.btEditar->isEnabled());
    }
}

}  // namespace
