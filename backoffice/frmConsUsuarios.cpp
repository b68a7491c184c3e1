/*
 * Lists the users and opens their records. Every load goes through AbrirConsulta(), which
 * remembers the condition and its values so that Abrir() can repeat the same search once a record
 * closes. CondicaoBusca() only builds the text and the bound value, without touching the form.
 * After each record, the logged-in user's name and login in the shared Projeto object are read
 * again.
 */
#include "frmConsUsuarios.h"

#include "frmDetalheUsuario.h"

#include <ApoioFormularios.h>
#include <Projeto.h>

#include <Modal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Has neither filter nor order, because AbrirConsulta() appends both. The column order matters:
// the grid picks its columns by position. A null function flag falls into the else branch and
// shows as "NÃO".
const QString kSqlUsuarios = QStringLiteral(
    "select usu_001, usu_002, usu_003, "
    "cast(case when b_funcao_garcom then 'SIM' else 'NÃO' end as varchar(3)) as garcom, "
    "cast(case when b_funcao_entregador then 'SIM' else 'NÃO' end as varchar(3)) as entregador, "
    "cast(fn_situacoes(sit_001) as varchar(100)) as situacao from usuarios");

}  // namespace

TfrmConsUsuarios::TfrmConsUsuarios(QWidget* sender) : TfrmModeloConsulta(sender)
{
    setObjectName(QStringLiteral("frmConsUsuarios"));
    setWindowTitle(QStringLiteral("Usuários"));
    // The order of these items is the field number CondicaoBusca() expects: 0 for the name, 1 for
    // the login.
    cbCampoFiltro->addItems({QStringLiteral("Nome"), QStringLiteral("Login")});
    ckTermoParcialBusca = new QCheckBox(QStringLiteral("Busca por termo parcial"), this);
    ckTermoParcialBusca->setObjectName(QStringLiteral("ckTermoParcialBusca"));
    if (auto* barra = btPesquisar->parentWidget()->layout())
        barra->addWidget(ckTermoParcialBusca);
    AbrirConsulta(QString(), {});
}

// Field 1 with " Ana " and the partial option gives " where upper(usu_003) like upper(:termo) "
// with termo = "%Ana%". Any field other than 0 searches the login. An empty text gives "%", which
// matches every non-null value. The typed text travels as a bound value; only the fixed column
// name enters the SQL. The surrounding spaces let the condition be joined directly to the select.
QString TfrmConsUsuarios::CondicaoBusca(int campo, const QString& termo, bool parcial, QVariantMap& parametros)
{
    const QString coluna = campo == 0 ? QStringLiteral("usu_002") : QStringLiteral("usu_003");
    parametros.clear();
    parametros.insert(QStringLiteral("termo"),
                      (parcial ? QStringLiteral("%") : QString()) + termo.trimmed() + QStringLiteral("%"));
    return QStringLiteral(" where upper(%1) like upper(:termo) ").arg(coluna);
}

void TfrmConsUsuarios::AbrirConsulta(const QString& condicao, const QVariantMap& parametros)
{
    m_condicao = condicao;
    m_parametros = parametros;
    qrConsulta.fechar();
    qrConsulta.definirSQL(kSqlUsuarios + condicao + QStringLiteral(" order by usu_002"));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qrConsulta.parametro(it.key(), it.value());
    qrConsulta.abrir();
    // The types are derived from the result, so this can only come after the query is open.
    dsConsulta->carregar(qrConsulta, apoio::TiposPelosValores(qrConsulta));
    CarregarGrade({0, 1, 2, 3, 4, 5}, {QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Login"),
                                       QStringLiteral("Garçom"), QStringLiteral("Entregador"), QStringLiteral("Status")});
}

void TfrmConsUsuarios::btPesquisarClick()
{
    QVariantMap parametros;
    const QString condicao = CondicaoBusca(cbCampoFiltro->currentIndex(), edBusca->text(),
                                           ckTermoParcialBusca->isChecked(), parametros);
    AbrirConsulta(condicao, parametros);
    FocarResultado();
}

// Id 0 stands for a new user. The reload happens whether the record was saved or cancelled, as the
// dialog's result is not looked at.
void TfrmConsUsuarios::Abrir(int id)
{
    {
        TfrmDetalheUsuario f(this, id);
        plat::ExecModal(&f);
    }
    // The list is refreshed with the search the user made, not reset to every user.
    const QString condicao = m_condicao;
    // Local copies, because AbrirConsulta() takes references and assigns the very members they
    // would otherwise point to.
    const QVariantMap parametros = m_parametros;
    AbrirConsulta(condicao, parametros);
    // One's own name or login may have changed; the rights are read where they are checked.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select usu_002, usu_003 from usuarios where usu_001 = :id"));
    q.parametro(QStringLiteral("id"), Projeto.iUsuario);
    q.abrir();
    // If the user's row is not found, the name and login in memory stay as they were. The login is
    // kept trimmed and in upper case, so "ana " becomes "ANA"; the name is kept as stored.
    if (!q.vazia()) {
        Projeto.sUsuario = q.texto(QStringLiteral("usu_002"));
        Projeto.sLoginUsuario = q.texto(QStringLiteral("usu_003")).trimmed().toUpper();
    }
}

void TfrmConsUsuarios::btNovoClick()
{
    Abrir(0);
}

void TfrmConsUsuarios::btAbrirRegistroClick()
{
    // With no rows there is no current record to take an id from, so nothing opens and the list is
    // not reloaded.
    if (Registros() == 0)
        return;
    Abrir(ValorCampo(QStringLiteral("usu_001")).toInt());
}
