/*
 * Asks for a user's name and password and confirms only if that user holds the right named by
 * campo_permissao. That is either a known column of usuarios or the word "true", which asks just
 * for the logged-in user's own password. btConfirmaClick first resolves the column, then checks
 * the credentials, then reads the right; on success the user's id is left in id_usuario_retorno. A
 * refusal at either of the last two steps keeps the dialog open for another try.
 */
#include "frmConfirmacaoSenha.h"

#include "ApoioFormularios.h"

#include "Credenciais.h"
#include "Projeto.h"
#include "frmLogin.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSet>

using plat::Consulta;

namespace {

// A column name cannot be a bound parameter and has to be written into the SQL text, so only names
// in this set are accepted. A new right must be added here, in lower case, or btConfirmaClick
// throws for it.
const QSet<QString>& colunasDeDireito()
{
    // Built on the first call and shared afterwards.
    static const QSet<QString> colunas = {
        QStringLiteral("b_acesso_caixa"),
        QStringLiteral("b_acesso_abertura_caixa"),
        QStringLiteral("b_acesso_mov_caixa"),
        QStringLiteral("b_acesso_clientes"),
        QStringLiteral("b_acesso_produtos"),
        QStringLiteral("b_acesso_usuarios"),
        QStringLiteral("b_acesso_configuracao"),
        QStringLiteral("b_acesso_cpagar_creceber"),
        QStringLiteral("b_acesso_devolucao"),
        QStringLiteral("b_acesso_nfe"),
        QStringLiteral("b_acesso_promocao"),
        QStringLiteral("b_permite_acesso_orcamento"),
        QStringLiteral("b_acesso_venda_mesa"),
        QStringLiteral("b_acesso_venda_comanda"),
        QStringLiteral("b_acesso_venda_balcao"),
        QStringLiteral("b_acesso_venda_delivery"),
        QStringLiteral("b_acesso_venda_pdv"),
        QStringLiteral("b_acesso_venda_touch"),
        QStringLiteral("b_acesso_venda_cnoturna"),
        QStringLiteral("b_alteracao_estoque"),
        QStringLiteral("b_permite_transferencia_estoque"),
        QStringLiteral("b_alteracao_precou_venda"),
        QStringLiteral("b_cancelamento_mesa"),
        QStringLiteral("b_cancelamento_balcao"),
        QStringLiteral("b_cancelamento_pdv"),
        QStringLiteral("b_cancelamento_delivery"),
        QStringLiteral("b_transferencia_mesa"),
        QStringLiteral("b_permite_transferencia_item"),
        QStringLiteral("b_permite_juntar_mesa_comanda"),
        QStringLiteral("b_reabrir_mesa_comanda"),
        QStringLiteral("b_permite_quantidade_mesa_comanda"),
        QStringLiteral("b_permite_desconto_item_mesa_comanda"),
        QStringLiteral("b_permite_pag_antecipado_mesa_comanda"),
        QStringLiteral("b_permite_prefechamento_mesa_comanda"),
        QStringLiteral("b_permite_fechamento_mesa_comanda"),
        QStringLiteral("b_libera_venda_conta_atraso"),
        QStringLiteral("b_funcao_garcom"),
        QStringLiteral("b_funcao_entregador"),
        QStringLiteral("b_funcao_vendedor"),
    };
    return colunas;
}

}  // namespace

// Ignores letter case and outer spaces, so " B_ACESSO_NFE " is accepted; whoever then uses the
// name must normalise it the same way, as btConfirmaClick does.
bool TfrmConfirmacaoSenha::EhColunaDeDireito(const QString& coluna)
{
    return colunasDeDireito().contains(coluna.trimmed().toLower());
}

TfrmConfirmacaoSenha::TfrmConfirmacaoSenha(QWidget* sender, const QString& campo_permissao_)
    : plat::TDialogo(sender), campo_permissao(campo_permissao_)
{
    setObjectName(QStringLiteral("frmConfirmacaoSenha"));
    setWindowTitle(QStringLiteral("Identifique-se para continuar"));
    // No close button is requested, so the ways out offered here are the two buttons and Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    imgFundo = new QLabel(this);
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    edUsuario->setMaxLength(30);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setMaxLength(30);
    edSenha->setEchoMode(QLineEdit::Password);
    apoio::NovosBotoesConfirmaCancela(this, btConfirma, btCancela);
    auto* grade = new QGridLayout(this);
    grade->addWidget(imgFundo, 0, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Usuário"), this), 1, 0);
    grade->addWidget(edUsuario, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Senha"), this), 2, 0);
    grade->addWidget(edSenha, 2, 1);
    grade->addWidget(btConfirma, 3, 0);
    grade->addWidget(btCancela, 3, 1);
    // The filter sees the keys before these widgets do, which lets eventFilter give Enter and Esc
    // one meaning across the form.
    for (QWidget* w : {static_cast<QWidget*>(edUsuario), static_cast<QWidget*>(edSenha),
                       static_cast<QWidget*>(btConfirma), static_cast<QWidget*>(btCancela)})
        w->installEventFilter(this);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });

    CompletarLogins(edUsuario, LoginsAtivos());

    // Stays 0 when the company has no row, and the background is then chosen for 0.
    int ramo = 0;
    Consulta empresa;
    empresa.definirSQL(QStringLiteral("select ramo_atividade from empresas where emp_001 = :emp"));
    empresa.parametro(QStringLiteral("emp"), Projeto.iEmp);
    empresa.abrir();
    if (!empresa.vazia())
        ramo = empresa.inteiro(QStringLiteral("ramo_atividade"));
    CarregarFundoLogin(imgFundo, ramo);
    apoio::LarguraDoTitulo(this);
}

// This mode affects three places together: the name filled in by FormShow, the column tested, and
// the restriction to the logged-in user in btConfirmaClick.
bool TfrmConfirmacaoSenha::semDireito() const
{
    return campo_permissao.trimmed().toUpper() == QLatin1String("TRUE");
}

void TfrmConfirmacaoSenha::focar(QWidget* w)
{
    // Qt gives the focus at once only in an active window, otherwise when it becomes active;
    // m_foco keeps the widget that was asked for.
    m_foco = w;
    w->setFocus();
}

void TfrmConfirmacaoSenha::FormShow()
{
    // The name is already known in this mode, so only the password is left to type.
    if (semDireito()) {
        edUsuario->setText(Projeto.sLoginUsuario);
        focar(edSenha);
    } else {
        focar(edUsuario);
    }
}

void TfrmConfirmacaoSenha::btConfirmaClick()
{
    // In the "true" mode the SQL literal true takes the column's place, so the query further down
    // grants the right to the user found. An unknown name throws before any credentials are
    // checked.
    QString coluna;
    if (semDireito())
        coluna = QStringLiteral("true");
    else if (EhColunaDeDireito(campo_permissao))
        coluna = plat::IdentificadorSQL(campo_permissao.trimmed().toLower());
    else
        throw plat::Erro(QStringLiteral("Permissão desconhecida: \"%1\".").arg(campo_permissao));
    // The same check as the login; with "true" only the logged-in user may answer.
    const std::optional<UsuarioConferido> usuario
        = ConferirCredenciais(edUsuario->text(), edSenha->text(), semDireito() ? Projeto.iUsuario : 0);
    // One message covers both a wrong name and a wrong password, and the focus returns to the
    // name.
    if (!usuario) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Usuário ou senha inválidos!"),
                              plat::Icone::Informacao);
        focar(edUsuario);
        return;
    }
    Consulta q;
    // A null right counts as not granted. For b_acesso_nfe the text becomes "select
    // coalesce(b_acesso_nfe, false) as permitido ..."; the id is bound as a value.
    q.definirSQL(QStringLiteral("select coalesce(%1, false) as permitido from usuarios where usu_001 = :id").arg(coluna));
    q.parametro(QStringLiteral("id"), usuario->id);
    q.abrir();
    // A user row that no longer exists is refused as well, not only a right that is false.
    if (!q.vazia() && q.logico(QStringLiteral("permitido"))) {
        id_usuario_retorno = usuario->id;
        Confirmar();
        return;
    }
    // The credentials were right but the right is missing: the result is cleared and the dialog
    // stays open, so someone else can identify themselves.
    id_usuario_retorno = 0;
    Tag = 0;
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Usuário %1 não permitido!").arg(usuario->nome),
                          plat::Icone::Aviso);
}

void TfrmConfirmacaoSenha::btCancelaClick()
{
    Tag = 0;
    reject();
}

void TfrmConfirmacaoSenha::keyPressEvent(QKeyEvent* e)
{
    // Esc goes through btCancelaClick so that Tag is cleared; QDialog's own handling would only
    // reject.
    if (e->key() == Qt::Key_Escape) {
        btCancelaClick();
        return;
    }
    plat::TDialogo::keyPressEvent(e);
}

// Returning true consumes the key, so neither the widget nor the dialog's default button acts on
// it a second time.
bool TfrmConfirmacaoSenha::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Escape) {
            btCancelaClick();
            return true;
        }
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter presses a focused button, but in a text field it only moves on as Tab does, so
            // typing the name and Enter does not submit the form.
            if (auto* botao = qobject_cast<QPushButton*>(objeto))
                botao->click();
            else
                focusNextChild();
            return true;
        }
    }
    return plat::TDialogo::eventFilter(objeto, evento);
}
