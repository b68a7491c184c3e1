// The one check of a login and password, and the two dialogs that use it giving its answer; logins
// unique ignoring case.
#include "Credenciais.h"
#include "FixtureApp.h"
#include "frmConfirmacaoSenha.h"
#include "frmNovaSenha.h"
#include "frmLogin.h"

#include <TamanhoTela.h>
#include <QLineEdit>

namespace {

// Fixture that seeds seven users, each one standing for a case of the credential check: a plain
// active user, one refused by situation, one refused by the inactive flag, three with clear
// passwords and one whose hash is written directly. The tests refer to these users by id, so
// changing an id or a password here changes the expected values in the tables below.
class Credenciais : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirUsuario(1, QStringLiteral("JOAO"), QStringLiteral("SENHA1"));
        inserirUsuario(2, QStringLiteral("INATIVO"), QStringLiteral("S2"), 3);
        inserirUsuario(3, QStringLiteral("DEMITIDO"), QStringLiteral("S3"), 4, true);
        inserirUsuario(4, QStringLiteral("Antigo"), QStringLiteral("ABC123"), 4, false, true);  // clear, older data
        inserirUsuario(5, QStringLiteral("VELHO"), QStringLiteral("XYZ"), 4, false, true);
        inserirUsuario(6, QStringLiteral("CLARO"), QStringLiteral("abc"), 4, false, true);  // clear, typed in lower case
        // The typed password is compared in upper case, so typing abc looks for ABC and this
        // stored abc does not match. User 4 shows the opposite: abc123 typed becomes the stored
        // ABC123.
        inserirUsuario(7, QStringLiteral("NOVO"), QStringLiteral("?"));
        // Replaces the placeholder password with a value made by SenhaGuardada from mixed-case
        // text; the row that types minhA shows that the case is folded on both sides.
        banco->executar(QStringLiteral("update usuarios set usu_004 = '%1' where usu_001 = 7").arg(SenhaGuardada(QStringLiteral("Minha"))));
        // Everybody gets the permission the confirmation dialog asks for, so a refusal there comes
        // from the credentials and not from a missing right.
        banco->executar(QStringLiteral("update usuarios set b_cancelamento_mesa = true"));
    }

    QString guardada(int id)
    {
        return banco->valor(QStringLiteral("select usu_004 from usuarios where usu_001 = %1").arg(id));
    }
};

// The rows share one database, as SetUp runs once for the whole test. The clear password of user 4
// is replaced during its own row and stays replaced for the rows after it.
TEST_F(Credenciais, UmaConferenciaParaOLoginEParaAConfirmacao)
{
    enum class Guardada { Hash, EmClaro };
    const struct {
        const char* nome;
        const char* login;
        const char* senha;
        int somente;    // the user the look-up is limited to (the own-password prompt); 0 for none
        int esperado;   // the user identified; 0 for none
        int conferido;  // a user whose stored password is looked at afterwards; 0 for none
        Guardada guardada;
    } casos[] = {
        {"login e senha", "JOAO", "SENHA1", 0, 1, 0, Guardada::Hash},
        {"minúsculas e brancos", "  joao ", "senha1", 0, 1, 0, Guardada::Hash},
        {"senha errada", "JOAO", "SENHA2", 0, 0, 0, Guardada::Hash},
        {"texto de SQL na senha", "JOAO", "' or ''='", 0, 0, 0, Guardada::Hash},
        {"texto de SQL no login", "' or ''='", "SENHA1", 0, 0, 0, Guardada::Hash},
        {"login desconhecido", "NINGUEM", "SENHA1", 0, 0, 0, Guardada::Hash},
        {"vazios", "", "", 0, 0, 0, Guardada::Hash},
        {"situação inativa", "inativo", "S2", 0, 0, 0, Guardada::Hash},
        {"inativado", "demitido", "S3", 0, 0, 0, Guardada::Hash},
        {"senha em claro errada fica como está", "VELHO", "XY", 0, 0, 5, Guardada::EmClaro},
        {"senha em claro trocada pelo hash", "antigo", "abc123", 0, 4, 4, Guardada::Hash},
        {"senha em claro minúscula não confere", "CLARO", "abc", 0, 0, 6, Guardada::EmClaro},
        {"senha guardada pela instalação", "novo", "minhA", 0, 7, 7, Guardada::Hash},
        {"limitada ao próprio usuário", "joao", "SENHA1", 1, 1, 0, Guardada::Hash},
        {"limitada a outro usuário", "joao", "SENHA1", 4, 0, 0, Guardada::Hash},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString login = QString::fromUtf8(c.login);
        const QString senha = QString::fromUtf8(c.senha);
        // The routine itself, then each dialog through it: the same answer every time, also once the
        // first of them has upgraded a clear password.
        const auto usuario = ConferirCredenciais(login, senha, c.somente);
        EXPECT_EQ(usuario ? usuario->id : 0, c.esperado);
        // The name comes from usu_002, a column apart from the login, so this also proves that the
        // right row was read.
        if (usuario) {
            EXPECT_EQ(usuario->nome,
                      banco->valor(QStringLiteral("select usu_002 from usuarios where usu_001 = %1").arg(c.esperado)));
        }

        // The login dialog has no way to limit the look-up to one user, so rows with a limit skip
        // it. The globals are reset first; otherwise the user left by an earlier row could pass
        // for this one's.
        if (c.somente == 0) {
            ZerarProjeto();
            TfrmLogin d;
            EXPECT_EQ(d.Valida_Usuario(NormalizarLogin(login), senha), c.esperado != 0);
            EXPECT_EQ(Projeto.iUsuario, c.esperado);
            EXPECT_EQ(Projeto.sUsuario, usuario ? usuario->nome : QString());
            EXPECT_EQ(Projeto.sLoginUsuario, c.esperado ? NormalizarLogin(login) : QString());
        }

        Projeto.iUsuario = c.somente;
        testsupport::RespondedorTeste r;
        // Set before the click, because a refusal opens a message box that has to be answered
        // while btConfirmaClick is still running.
        r.esperar(c.esperado ? 0 : 1);
        TfrmConfirmacaoSenha d(nullptr, c.somente ? QStringLiteral("true") : QStringLiteral("b_cancelamento_mesa"));
        d.edUsuario->setText(login);
        d.edSenha->setText(senha);
        d.btConfirmaClick();
        EXPECT_EQ(d.Tag, c.esperado ? 1 : 0);
        EXPECT_EQ(d.id_usuario_retorno, c.esperado);
        EXPECT_EQ(r.textos(), c.esperado ? QStringList() : QStringList{QStringLiteral("Usuário ou senha inválidos!")});

        // Looked at after all the checks of the row. VELHO with XY must still hold its clear text,
        // while antigo must now hold a hash that accepts ABC123, the upper-case form of what was
        // typed.
        if (c.conferido) {
            const QString valor = guardada(c.conferido);
            EXPECT_EQ(plat::EhHashSenha(valor), c.guardada == Guardada::Hash) << valor.toStdString();
            if (c.esperado) {
                EXPECT_TRUE(plat::VerificarSenha(senha.toUpper(), valor));
            }
        }
    }
}

TEST_F(Credenciais, DialogosDeSenhaMostramOTituloInteiro)
{
    TfrmConfirmacaoSenha confirmacao(nullptr, QStringLiteral("b_cancelamento_mesa"));
    TfrmNovaSenha nova;
    // The dialogs are of different classes, so the list holds base pointers. The pieces that do
    // not fit are joined into one string, which makes a failure print them.
    for (QWidget* janela : std::initializer_list<QWidget*>{&confirmacao, &nova})
        EXPECT_EQ(testsupport::NaoCabe(janela, testsupport::Tela1024).join(QLatin1Char('\n')).toStdString(), "");
}

// Code 23505 is PostgreSQL's unique violation. Id 10 belongs to no seeded user and each refused
// insert leaves it free, so the duplicate can only be the login; antigo against the stored Antigo
// covers a login kept in mixed case.
TEST_F(Credenciais, LoginEhUnicoSemDistinguirMaiusculas)
{
    const char* repetidos[] = {"joao", "Joao", "JOAO", "antigo"};
    for (const char* l : repetidos) {
        SCOPED_TRACE(l);
        try {
            inserirUsuario(10, QString::fromUtf8(l), QStringLiteral("X"));
            ADD_FAILURE() << "aceito: " << l;
        } catch (const plat::ErroBanco& e) {
            EXPECT_EQ(e.codigo(), QStringLiteral("23505")) << e.what();
        }
    }
    // A rename onto another user's login in another case is refused as well.
    try {
        banco->executar(QStringLiteral("update usuarios set usu_003 = 'Joao' where usu_001 = 5"));
        ADD_FAILURE() << "renomeado";
    } catch (const plat::ErroBanco& e) {
        EXPECT_EQ(e.codigo(), QStringLiteral("23505")) << e.what();
    }
    // A longer login that merely starts with an existing one is accepted, and with the same id the
    // refused inserts tried.
    EXPECT_NO_THROW(inserirUsuario(10, QStringLiteral("JOAO2"), QStringLiteral("X")));
}

}  // namespace
