/*
 * Asks on the touch screen who is acting and hands the answer back through public members. The
 * constructor loads the selectable users with their rights into qrGarcom, builds one tile per user
 * and selects the first; tiles and qrGarcom share one index, held in m_atual. Confirming reads the
 * covers, then checks password, covers and right as the mode requires, and a refusal ends the
 * command before accept(). id_garcom and Tag 1 are set last, so the caller must look at Tag before
 * using the results.
 */
#include "frmVendaTouchAbertura.h"

#include "IdentificacaoGarcom.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>
#include <Teclado.h>

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using plat::Consulta;

namespace {

const QString cAtencao = QStringLiteral("Atenção");
constexpr int cColunasGarcom = 4;

}  // namespace

// One list serves three ends: the columns of SqlGarcom, the keys of each TGarcom's direitos, and
// the names a mode-3 prompt accepts. A name added here must therefore exist as a logical column of
// usuarios, or the list's query fails for every mode.
const QStringList& TfrmVendaTouchAbertura::DireitosUsuario()
{
    static const QStringList direitos = {
        QStringLiteral("b_acesso_caixa"), QStringLiteral("b_alteracao_estoque"), QStringLiteral("b_cancelamento_mesa"),
        QStringLiteral("b_transferencia_mesa"), QStringLiteral("b_acesso_produtos"), QStringLiteral("b_acesso_clientes"),
        QStringLiteral("b_acesso_cpagar_creceber"), QStringLiteral("b_acesso_mov_caixa"),
        QStringLiteral("b_acesso_abertura_caixa"), QStringLiteral("b_alteracao_precou_venda"),
        QStringLiteral("b_acesso_venda_balcao"), QStringLiteral("b_acesso_venda_mesa"),
        QStringLiteral("b_acesso_venda_comanda"), QStringLiteral("b_acesso_venda_delivery"),
        QStringLiteral("b_acesso_venda_touch"), QStringLiteral("b_funcao_entregador"), QStringLiteral("b_funcao_garcom"),
        QStringLiteral("b_acesso_configuracao"), QStringLiteral("b_acesso_usuarios"),
        QStringLiteral("b_cancelamento_delivery"), QStringLiteral("b_acesso_venda_pdv"), QStringLiteral("b_cancelamento_pdv"),
        QStringLiteral("b_cancelamento_balcao"), QStringLiteral("b_reabrir_mesa_comanda"),
        QStringLiteral("b_permite_prefechamento_mesa_comanda"), QStringLiteral("b_permite_fechamento_mesa_comanda"),
        QStringLiteral("b_permite_transferencia_item"),
    };
    return direitos;
}

// The right columns are joined into the select as they stand, so they come from the fixed list and
// not from the caller's text. Each appended piece starts with a space to keep the statement well
// formed.
QString TfrmVendaTouchAbertura::SqlGarcom(int modo_tela)
{
    // Users carry no company: the list is the shop's. An inactivated user (dat_001_3) is gone for
    // every check of a password, so he is not offered either.
    QString sql = QStringLiteral("select usu_001 as id_garcom, substr(usu_002, 1, 30) as nome_gacom, ") +
                  DireitosUsuario().join(QStringLiteral(", ")) +
                  QStringLiteral(" from usuarios where sit_001 = 4 and dat_001_3 is null");
    if (modo_tela == 1 || modo_tela == 2)
        sql += QStringLiteral(" and b_funcao_garcom ");
    return sql + QStringLiteral(" order by usu_001");
}

// The right's name is trimmed and lower-cased on entry because the lookups in DireitosUsuario()
// and in direitos are exact: " B_Acesso_Caixa " becomes "b_acesso_caixa" and matches.
TfrmVendaTouchAbertura::TfrmVendaTouchAbertura(QWidget* sender, bool b_exige_senha_garcom, bool b_exige_couvert,
                                               int modo_tela, const QString& campo_permissao_usuario)
    : plat::TDialogo(sender),
      m_exigeSenha(b_exige_senha_garcom),
      m_exigeCouvert(b_exige_couvert),
      m_modo(modo_tela),
      m_campo(campo_permissao_usuario.trimmed().toLower())
{
    setObjectName(QStringLiteral("frmVendaTouchAbertura"));
    if (m_modo == 3 && !DireitosUsuario().contains(m_campo))
        throw plat::Erro(QStringLiteral("Permissão desconhecida: %1").arg(campo_permissao_usuario));

    Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(SqlGarcom(m_modo));
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TGarcom g;
        g.id_garcom = q.inteiro(QStringLiteral("id_garcom"));
        g.nome_gacom = q.texto(QStringLiteral("nome_gacom"));
        // Every right is loaded with the user, so the mode-3 check at confirmation needs no
        // further query; it sees the rights as they were when the dialog was created.
        for (const QString& d : DireitosUsuario())
            g.direitos.insert(d, q.logico(d));
        qrGarcom.append(g);
    }
    if (qrGarcom.isEmpty()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Não foi encontrado nenhum garçom!"), plat::Icone::Informacao);
        plat::Abort();
    }
    // The widgets must exist before the first selection, since TocarGarcom paints the tiles and
    // asks edSenha whether it can take the focus.
    montarTela();
    TocarGarcom(0);
}

void TfrmVendaTouchAbertura::montarTela()
{
    setWindowTitle(m_modo == 1 ? QStringLiteral("Abertura de Venda") : QStringLiteral("Informe o usuário"));
    setMinimumSize(760, 520);
    auto* raiz = new QHBoxLayout(this);

    auto* esquerda = new QVBoxLayout;
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    auto* grade = new QWidget(area);
    auto* gl = new QGridLayout(grade);
    // The tile keeps its position i, which is also the user's position in qrGarcom. With four
    // columns, i = 5 lands on row 1, column 1. Reordering one list without the other would select
    // the wrong user.
    for (int i = 0; i < qrGarcom.size(); ++i) {
        auto* b = new QPushButton(qrGarcom.at(i).nome_gacom, grade);
        b->setObjectName(QStringLiteral("tileGarcom%1").arg(i));
        b->setMinimumSize(150, 70);
        // Tiles and keypad keys refuse the focus so that the edit being filled keeps it; otherwise
        // a touch on a key would make the key itself the target of TeclarNumero.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { TocarGarcom(i); });
        gl->addWidget(b, i / cColunasGarcom, i % cColunasGarcom);
        tilesGarcom.append(b);
    }
    gl->setAlignment(Qt::AlignTop);
    area->setWidget(grade);
    esquerda->addWidget(area, 1);

    lbSenha = new QLabel(QStringLiteral("Senha de acesso"), this);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    esquerda->addWidget(lbSenha);
    esquerda->addWidget(edSenha);
    lbSenha->setVisible(m_exigeSenha);
    edSenha->setVisible(m_exigeSenha);

    grCouvert = new QGroupBox(QStringLiteral("COUVERT"), this);
    auto* cl = new QHBoxLayout(grCouvert);
    // Up to six digits or nothing at all: an empty field is acceptable while typing and counts as
    // zero on confirmation.
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), this);
    edCouvertMasculino = new QLineEdit(QStringLiteral("0"), grCouvert);
    edCouvertMasculino->setObjectName(QStringLiteral("edCouvertMasculino"));
    edCouvertFeminino = new QLineEdit(QStringLiteral("0"), grCouvert);
    edCouvertFeminino->setObjectName(QStringLiteral("edCouvertFeminino"));
    for (QLineEdit* e : {edCouvertMasculino, edCouvertFeminino}) {
        e->setValidator(digitos);
        e->installEventFilter(this);
    }
    cl->addWidget(new QLabel(QStringLiteral("Masculino"), grCouvert));
    cl->addWidget(edCouvertMasculino);
    cl->addWidget(new QLabel(QStringLiteral("Feminino"), grCouvert));
    cl->addWidget(edCouvertFeminino);
    // Outside mode 1 the group stays hidden with both edits at "0", so confirmation still reads
    // them and gives zero covers and one person.
    grCouvert->setVisible(m_modo == 1);
    esquerda->addWidget(grCouvert);
    raiz->addLayout(esquerda, 3);

    auto* direita = new QVBoxLayout;
    auto* teclado = new QGridLayout;
    const QStringList teclas = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("0"), QStringLiteral("⬅")};
    // Three keys to a row, so the eleventh, the backspace, sits at row 3, column 1, beside the
    // zero.
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas.at(i), this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(64, 56);
        const QString t = teclas.at(i);
        connect(b, &QPushButton::clicked, this, [this, t] { TeclarNumero(t); });
        teclado->addWidget(b, i / 3, i % 3);
    }
    direita->addLayout(teclado);
    auto* btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    auto* btCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancela->setObjectName(QStringLiteral("btCancela"));
    for (QPushButton* b : {btConfirma, btCancela})
        b->setMinimumHeight(56);
    // Confirming may leave through Abort and so runs inside ExecutarComando; cancelling has no
    // such exit and is connected directly.
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    direita->addStretch(1);
    direita->addWidget(btConfirma);
    direita->addWidget(btCancela);
    raiz->addLayout(direita, 1);
}

void TfrmVendaTouchAbertura::destacarAtual()
{
    for (int i = 0; i < tilesGarcom.size(); ++i)
        tilesGarcom.at(i)->setStyleSheet(i == m_atual ? QStringLiteral("background-color: #F73F25; color: white;")
                                                      : QString());
}

void TfrmVendaTouchAbertura::TocarGarcom(int linha)
{
    if (linha < 0 || linha >= qrGarcom.size())
        return;
    m_atual = linha;
    destacarAtual();
    // isVisibleTo(this) tells whether the edit would show once the dialog does. isVisible() would
    // be false during the constructor's call, and the password would not get its initial focus.
    if (edSenha->isVisibleTo(this) && edSenha->isEnabled())
        edSenha->setFocus(Qt::OtherFocusReason);
}

void TfrmVendaTouchAbertura::TeclarNumero(const QString& tecla)
{
    // The keys go to the edit this dialog last focused, active window or not.
    QWidget* alvo = focusWidget();
    if (!qobject_cast<QLineEdit*>(alvo))
        return;
    plat::EnviarTexto(tecla == QStringLiteral("⬅") ? QStringLiteral("\b") : tecla, alvo);
}

// Does not return: Abort leaves the calling command, and btConfirmaClick relies on that to skip
// the steps after a failed check.
void TfrmVendaTouchAbertura::recusar(const QString& texto, int icone)
{
    plat::MostrarMensagem(cAtencao, texto, static_cast<plat::Icone>(icone));
    plat::Abort();
}

void TfrmVendaTouchAbertura::btConfirmaClick()
{
    // Cleared first, so that a refusal further down cannot leave a confirmed state behind.
    Tag = 0;
    bool okF = true, okM = true;
    const QString f = edCouvertFeminino->text().trimmed();
    const QString m = edCouvertMasculino->text().trimmed();
    qtd_couvert_f = f.isEmpty() ? 0 : f.toInt(&okF);
    qtd_couvert_m = m.isEmpty() ? 0 : m.toInt(&okM);
    // One unreadable count discards both, so a half-read pair is not passed on.
    if (!okF || !okM || qtd_couvert_f < 0 || qtd_couvert_m < 0)
        qtd_couvert_f = qtd_couvert_m = 0;
    // An opening has at least one person: 2 and 3 covers give 5 people, 0 and 0 give 1.
    qtd_pessoas = std::max(1, qtd_couvert_f + qtd_couvert_m);

    if (m_atual < 0)
        plat::Abort();
    const TGarcom& g = qrGarcom.at(m_atual);
    if (m_exigeSenha || m_modo != 1) {
        // The same check as the login's (the typed password upper-cased), limited to the chosen user.
        if (!garcom::IdentificarUsuario(QString::number(g.id_garcom), edSenha->text())) {
            // A refused password also clears the user, so the caller cannot pick up an id that was
            // not proved.
            id_garcom = 0;
            recusar(QStringLiteral("Senha inválida!"), int(plat::Icone::Informacao));
        }
    }
    if (m_modo == 1 && m_exigeCouvert && qtd_couvert_f + qtd_couvert_m < 1)
        recusar(QStringLiteral("Quantidade de couvert informada é inválida!"), int(plat::Icone::Informacao));
    // A right missing from the hash reads as false and is refused. The test follows the password
    // check, so the answer about a user's rights is given after he has identified himself.
    if (m_modo == 3 && !g.direitos.value(m_campo))
        recusar(QStringLiteral("Usuário %1 não possui esta permissão!").arg(g.nome_gacom), int(plat::Icone::Aviso));
    id_garcom = g.id_garcom;
    Tag = 1;
    accept();
}

void TfrmVendaTouchAbertura::btCancelaClick()
{
    Tag = 0;
    reject();
}

bool TfrmVendaTouchAbertura::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn) {
        // The selection waits for the next turn of the event loop, because the mouse press that
        // brought the focus is still to be handled and would drop it by placing the cursor. With
        // the edit as the timer's context, the call is dropped if the edit is destroyed first.
        if (auto* e = qobject_cast<QLineEdit*>(objeto))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    }
    // The event is passed on, not consumed, so the edit still handles its own focus change.
    return plat::TDialogo::eventFilter(objeto, evento);
}
