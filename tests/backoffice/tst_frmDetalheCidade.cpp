// The city register: the state a new city proposes, its key over the whole table, and a city in
// use that stays; on the program's base data, the states and a shop's own city after the published ones.
#include "FixtureBackoffice.h"
#include "frmDetalheCidade.h"

#include <DadosBase.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Cidade = TesteBackoffice;

TEST_F(Cidade, NovaCidadePropoeOEstadoDaEmpresa)
{
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheCidade f(nullptr, 0);
        EXPECT_EQ(f.cbUF->currentText(), QStringLiteral("SP"));  // state 26: the company has no city
        EXPECT_EQ(f.edCodigo->text(), QStringLiteral("201"));
    }
    banco->executar(QStringLiteral("update empresas set cid_001 = 100 where emp_001 = 1"));
    TfrmDetalheCidade f(nullptr, 0);
    EXPECT_EQ(f.cbUF->currentText(), QStringLiteral("MG"));
    f.edCidade->setText(QStringLiteral("CONTAGEM"));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select cid_001 || '/' || est_001 from cidades where cid_002 = 'CONTAGEM'")),
              QStringLiteral("201/11"));
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("201"));
}

TEST_F(Cidade, CidadeUsadaNaoEExcluidaEFica)
{
    banco->executar(QStringLiteral("insert into cidades values (300, 'SEM USO', null, 26)"));
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        r.esperar();
        TfrmDetalheCidade f(nullptr, 100);  // named by a postal code
        f.btExcluir->click();
        ASSERT_EQ(r.mensagens().size(), 2);
        EXPECT_EQ(r.mensagens().at(1).texto, QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso "
                                                             "o item já tenha sido usado no sistema!"));
        EXPECT_EQ(r.mensagens().at(1).icone, plat::Icone::Erro);
        EXPECT_EQ(f.edCidade->text(), QStringLiteral("BELO HORIZONTE"));
        EXPECT_EQ(valor(QStringLiteral("select count(*) from cidades where cid_001 = 100")), QStringLiteral("1"));
    }
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    TfrmDetalheCidade f(nullptr, 300);
    f.btExcluir->click();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from cidades where cid_001 = 300")), QStringLiteral("0"));
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Fechado);
}

// A fresh install's states and cities: the list holds the 27 states, a company without a city
// proposes São Paulo, and the shop's own city takes the key after the published ones.
class CidadeDadosDeBase : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        testsupport::CarregarDadosBase(*banco);
    }
};

TEST_F(CidadeDadosDeBase, NovaCidadeDaLojaDepoisDasPublicadas)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheCidade f(nullptr, 0);
    EXPECT_EQ(f.cbUF->count(), 27);
    EXPECT_EQ(f.cbUF->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("5572"));
    f.edCidade->setText(QStringLiteral("DISTRITO NOVO"));
    f.btSalvarClick();
    EXPECT_EQ(banco->valor(QStringLiteral("select c.cid_001 || '/' || e.est_003 from cidades c join estados e "
                                          "on e.est_001 = c.est_001 where c.cid_002 = 'DISTRITO NOVO'")),
              QStringLiteral("5572/SP"));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

}  // namespace
