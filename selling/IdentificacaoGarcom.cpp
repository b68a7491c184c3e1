/*
 * Identifies the waiter from a code and a password typed in two edits. The free functions work on
 * the database; the class turns their results into focus moves, messages and two public results.
 * Leaving the code edit either runs the identification, moves on to the password, or opens a
 * search that refills the code. Each identification ends in the optional callback, which finds the
 * results already set.
 */
#include "IdentificacaoGarcom.h"

#include <Credenciais.h>
#include <Projeto.h>
#include <frmBuscaRegistro.h>

#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QLineEdit>
#include <QStringList>

using plat::Consulta;

namespace {

const QString cAtencao = QStringLiteral("Atenção");

}  // namespace

namespace garcom {

// Blanks around the number are ignored: " 12 " gives 12, while "ana" or a number too large for an
// int gives 0.
int IdDoCodigo(const QString& codigo)
{
    bool ok = false;
    const int id = codigo.trimmed().toInt(&ok);
    return ok ? id : 0;
}

int BuscarGarcomAtivo(const QString& codigo)
{
    const QString texto = codigo.trimmed();
    // An empty code stops here, so it is not compared with the logins in the table.
    if (texto.isEmpty())
        return 0;
    Consulta q(plat::Conexao::principal());
    // A code such as "ana" binds 0 as the id and is found by its login; "12" may match an id or a
    // login, and the lowest id is taken when both exist.
    q.definirSQL(QStringLiteral("select usu_001 from usuarios where sit_001 = 4 and b_funcao_garcom "
                                "and (usu_001 = :id or usu_003 = :login) order by usu_001 limit 1"));
    q.parametro(QStringLiteral("id"), IdDoCodigo(texto));
    q.parametro(QStringLiteral("login"), texto);
    q.abrir();
    return q.vazia() ? 0 : q.inteiro(QStringLiteral("usu_001"));
}

std::optional<TUsuarioIdentificado> IdentificarUsuario(const QString& codigo, const QString& senha)
{
    QString login = codigo.trimmed();
    const int id = IdDoCodigo(login);
    if (login.isEmpty())
        return std::nullopt;
    if (id != 0) {
        // A user id: his login goes through the same check as the login dialog's, limited to him.
        Consulta q(plat::Conexao::principal());
        // An inactive user gives no row and ends like a wrong password, so the caller shows one
        // message for both.
        q.definirSQL(QStringLiteral("select usu_003 from usuarios where usu_001 = :id and sit_001 = 4 and dat_001_3 is null"));
        q.parametro(QStringLiteral("id"), id);
        q.abrir();
        if (q.vazia())
            return std::nullopt;
        login = q.texto(QStringLiteral("usu_003"));
    }
    // Here id is 0 when the code was a login, and the user's own id when it was a number.
    const std::optional<UsuarioConferido> u = ConferirCredenciais(login, senha, id);
    if (!u)
        return std::nullopt;
    return TUsuarioIdentificado{u->id, u->nome};
}

std::optional<QString> NomeGarcomDoItem(int id_garcom)
{
    Consulta q(plat::Conexao::principal());
    // There is no test of sit_001 here, unlike the search by code, so a waiter who is no longer
    // active still gives a name.
    q.definirSQL(QStringLiteral("select usu_002 from usuarios where usu_001 =:id_garcom and b_funcao_garcom "));
    q.parametro(QStringLiteral("id_garcom"), id_garcom);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Garçom não encontrado!"), plat::Icone::Aviso);
        return std::nullopt;
    }
    return q.texto(QStringLiteral("usu_002"));
}

}  // namespace garcom

TIdentificacaoGarcom::TIdentificacaoGarcom(QWidget* janela, QLineEdit* edCodGarcom, QLineEdit* edSenha, bool habilitado)
    : m_janela(janela), m_codigo(edCodGarcom), m_senha(edSenha)
{
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->clear();
    m_codigo->setEnabled(habilitado);
    m_senha->setEnabled(habilitado);
}

QString TIdentificacaoGarcom::SqlPesquisaGarcom()
{
    return QStringLiteral("  select usu_001, usu_002, usu_003 from usuarios ");
}

QString TIdentificacaoGarcom::FiltroPesquisaGarcom()
{
    return QStringLiteral(" sit_001 = 4 and b_funcao_garcom ");
}

void TIdentificacaoGarcom::edCodGarcomExit()
{
    if (!m_senha->text().isEmpty()) {
        edSenhaExit();
        return;
    }
    if (garcom::BuscarGarcomAtivo(m_codigo->text()) == 0) {
        acPesquisaGarcomExecute();
        return;
    }
    m_senha->setFocus();
}

void TIdentificacaoGarcom::edSenhaExit()
{
    // The typed password lives only in the edit, and leaves it on every outcome that is not a success.
    const std::optional<garcom::TUsuarioIdentificado> u = garcom::IdentificarUsuario(m_codigo->text(), m_senha->text());
    // A failed check leaves the id and Tag as they were, so an earlier identification stays in
    // force; only the branch for an id below 1 resets them.
    if (!u) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Usuário ou senha inválidos!"), plat::Icone::Informacao);
        m_senha->clear();
        m_codigo->setFocus();
    } else if (u->id < 1) {
        id_usuario_retorno_garcom = 0;
        Tag = 0;
        m_senha->clear();
        plat::MostrarMensagem(cAtencao, QStringLiteral("Usuário %1 não permitido!").arg(u->nome), plat::Icone::Aviso);
    } else {
        id_usuario_retorno_garcom = u->id;
        Tag = 1;
    }
    // An empty std::function throws when called, hence the test.
    if (aposIdentificacao)
        aposIdentificacao();
}

void TIdentificacaoGarcom::acPesquisaGarcomExecute()
{
    m_codigo->setFocus();
    auto busca = TfrmBuscaRegistro::CreateForm(
        m_janela, SqlPesquisaGarcom(), {0, 1, 2},
        {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Usuário")}, 0, 1, FiltroPesquisaGarcom(), 0,
        0, false, QString(), false);
    // The chosen code does not identify anybody by itself: the password is still to be typed.
    if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1)
        m_codigo->setText(plat::VariantTexto(busca->valor_retorno));
    else
        m_codigo->clear();
}

void TIdentificacaoGarcom::LimparCampos()
{
    m_codigo->clear();
    m_senha->clear();
}
