// The main window's shared services: supervisor and own-password prompts, justification, the access
// and open-register checks.
#include "FixtureApp.h"
#include "frmConfirmacaoSenha.h"
#include "frmMemo.h"
#include "frmMenu.h"

#include <Abortar.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class ServicosMenu : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        escreverServidor();
        banco->executar(QStringLiteral("insert into log_versao (data_lancamento, data_atualizacao, versao) values (now(), now(), '%1')")
                            .arg(plat::VersaoExecutavel()));
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("GARCOM"), QStringLiteral("G1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        inserirUsuario(3, QStringLiteral("EXGERENTE"), QStringLiteral("G3"), 3);
        inserirUsuario(4, QStringLiteral("DEMITIDO"), QStringLiteral("G4"), 4, true);
        banco->executar(QStringLiteral("update usuarios set b_cancelamento_mesa = true where usu_001 in (2, 3, 4)"));
        menu = std::make_unique<TfrmMenu>();
        menu->aoEncerrarPrograma = [] {};
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário GARCOM");
        Projeto.sLoginUsuario = QStringLiteral("GARCOM");
    }
    void TearDown() override
    {
        menu.reset();
        TesteApp::TearDown();
    }

    // The prompt answered with one login after another; the last answer is Esc.
    void responder(const QStringList& tentativas)
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [tentativas](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            for (const QString& t : tentativas) {
                c->edUsuario->setText(t.section(QLatin1Char('/'), 0, 0));
                c->edSenha->setText(t.section(QLatin1Char('/'), 1));
                c->btConfirmaClick();
                if (c->Tag == 1)
                    return c->result();
            }
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(c->edSenha, &esc);
            return c->result();
        });
    }

    std::unique_ptr<TfrmMenu> menu;
};

TEST_F(ServicosMenu, ConfirmacaoSenhaPorDireito)
{
    const struct {
        const char* direito;
        QStringList tentativas;
        bool confirmado;
        int id;
        QStringList mensagens;
    } casos[] = {
        {"b_cancelamento_mesa", {QStringLiteral("gerente/g2")}, true, 2, {}},
        {"B_CANCELAMENTO_MESA", {QStringLiteral("GERENTE/G2")}, true, 2, {}},
        {"b_cancelamento_mesa", {QStringLiteral("garcom/g1")}, false, 0, {QStringLiteral("Usuário Usuário GARCOM não permitido!")}},
        {"b_cancelamento_mesa",
         {QStringLiteral("garcom/g1"), QStringLiteral("gerente/g2")},
         true,
         2,
         {QStringLiteral("Usuário Usuário GARCOM não permitido!")}},
        {"b_cancelamento_mesa", {QStringLiteral("gerente/errada")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
        {"b_cancelamento_mesa", {QStringLiteral("exgerente/g3")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
        {"b_cancelamento_mesa", {QStringLiteral("demitido/g4")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
        // Own password: the lookup is limited to the logged-in user.
        {"true", {QStringLiteral("GARCOM/g1")}, true, 1, {}},
        {"TRUE", {QStringLiteral("GERENTE/G2")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.direito) + " " + c.tentativas.join(QLatin1Char(',')).toStdString());
        testsupport::RespondedorTeste r;
        r.esperar(int(c.mensagens.size()));
        responder(c.tentativas);
        int id = -1;
        EXPECT_EQ(menu->ConfirmacaoSenha(QString::fromLatin1(c.direito), id), c.confirmado);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(r.textos(), c.mensagens);
    }
}

TEST_F(ServicosMenu, ConfirmacaoSimplesPreencheOLoginERecusaOutro)
{
    testsupport::RespondedorTeste r;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
        auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
        EXPECT_EQ(c->edUsuario->text(), QStringLiteral("GARCOM"));
        EXPECT_EQ(c->controleFocado(), c->edSenha);
        c->edSenha->setText(QStringLiteral("G1"));
        c->btConfirmaClick();
        return c->result();
    });
    EXPECT_TRUE(menu->ConfirmacaoSenhaSimples());
}

TEST_F(ServicosMenu, DireitoDesconhecidoNuncaVaiAoSql)
{
    testsupport::RespondedorTeste r;
    r.esperar(1);  // the error report
    responder({QStringLiteral("gerente/g2")});
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
        auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
        c->edUsuario->setText(QStringLiteral("gerente"));
        c->edSenha->setText(QStringLiteral("g2"));
        plat::ExecutarComando([c] { c->btConfirmaClick(); });
        return c->result();
    });
    int id = 0;
    EXPECT_FALSE(menu->ConfirmacaoSenha(QStringLiteral("true) or (1=1"), id));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("Permissão desconhecida")));
}

TEST_F(ServicosMenu, JustificativaEmBrancoFicaAbertaECancelarDaVazio)
{
    testsupport::RespondedorTeste r;
    r.esperar(1);
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [](QDialog* d) {
        auto* m = static_cast<TfrmMemo*>(d);
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Cancelamento"));
        m->Memo1->setPlainText(QStringLiteral("   "));
        m->btConfirmaClick();
        EXPECT_EQ(m->controleFocado(), m->Memo1);
        EXPECT_NE(m->result(), QDialog::Accepted);
        m->Memo1->setPlainText(QStringLiteral("  cliente desistiu "));
        EXPECT_EQ(m->lbNumCaracteres->text(), QStringLiteral("16 Caracter(es)"));
        m->btConfirmaClick();
        return m->result();
    });
    EXPECT_EQ(SolicitarJustificativa(QStringLiteral("Cancelamento"), QStringLiteral("Item"), QStringLiteral("1 X CERVEJA")),
              QStringLiteral("cliente desistiu"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário informar uma justificativa.")});

    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [](QDialog* d) {
        auto* m = static_cast<TfrmMemo*>(d);
        m->Memo1->setPlainText(QStringLiteral("digitado e desistido"));
        m->btCancelaClick();
        return m->result();
    });
    EXPECT_EQ(SolicitarJustificativa(QStringLiteral("C"), QStringLiteral("T"), QStringLiteral("X")), QString());
}

TEST_F(ServicosMenu, VerificacoesTerminamACriacaoEmSilencioDepoisDaMensagem)
{
    testsupport::RespondedorTeste r;
    // A module constructor that calls the checks is cancelled: its command runs nothing further.
    bool passou = false;
    r.esperar(1);
    EXPECT_FALSE(plat::ExecutarComando([&] {
        menu->VerificaPermissaoAcesso(false);
        passou = true;
    }));
    EXPECT_FALSE(passou);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Acesso negado para o usuário Usuário GARCOM!"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);

    r.limpar();
    r.esperar(1);
    Projeto.iIDCaixa = 0;
    EXPECT_FALSE(plat::ExecutarComando([&] {
        menu->VerificaCaixaAberto();
        passou = true;
    }));
    EXPECT_FALSE(passou);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário GARCOM!")});
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);

    r.limpar();
    Projeto.iIDCaixa = 5;
    EXPECT_TRUE(plat::ExecutarComando([&] {
        menu->VerificaPermissaoAcesso(true);
        menu->VerificaCaixaAberto();
    }));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

}  // namespace
