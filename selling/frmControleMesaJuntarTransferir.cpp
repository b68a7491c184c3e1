/*
 * Moves a table sale to another table chosen from a list of free ones. The constructor first
 * checks the right to do so, then builds the controls and fills them through lerOrigem and
 * lerMesasLivres; FormShow closes the dialog if no free table was found. Saving passes the origin
 * and the chosen table to MoverVendaMesa, whose result closes the dialog or, when the destination
 * is no longer available, reloads the list for another choice. The combo box and mesasLivres hold
 * the same tables in the same order, and the selected index links them.
 */
#include "frmControleMesaJuntarTransferir.h"

#include "JuntarTransferir.h"
#include "Projeto.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using plat::Conexao;
using plat::Consulta;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
}

// The right is checked before any control is created, so a refusal that aborts leaves nothing half
// built on screen.
TfrmControleMesaJuntarTransferir::TfrmControleMesaJuntarTransferir(QWidget* sender, int id_venda_, int nro_mesa_,
                                                                   int modo_tela, int id_usuario_tranferencia)
    : TfrmModelo(sender), id_venda(id_venda_), nro_mesa(nro_mesa_), gModoTela(modo_tela)
{
    setObjectName(QStringLiteral("frmControleMesaJuntarTransferir"));
    setWindowTitle(QStringLiteral("Controle de mesa - Mover"));
    DefinirTamanho(520, 260);

    // The right of the user who authorised the move, or of the logged-in one.
    {
        // The user checked is the one passed in, or the logged-in user when 0 is passed: 7 reads
        // the right of user 7, 0 reads that of Projeto.iUsuario. A user not found counts as having
        // no right.
        Consulta q(Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral("select b_transferencia_mesa from usuarios where usu_001 = :usuario"));
        q.parametro(QStringLiteral("usuario"), id_usuario_tranferencia != 0 ? id_usuario_tranferencia : Projeto.iUsuario);
        q.abrir();
        const bool direito = !q.vazia() && q.logico(QStringLiteral("b_transferencia_mesa"));
        // The main menu's own check handles the logged-in user. An authorising user, or a run
        // without the menu window, takes the other branch, which shows the refusal and aborts.
        if (id_usuario_tranferencia == 0 && frmMenu) {
            frmMenu->VerificaPermissaoAcesso(direito);
        } else if (!direito) {
            plat::MostrarMensagem(cAtencao, QStringLiteral("Acesso negado para o usuário %1!").arg(Projeto.sUsuario),
                                  plat::Icone::Aviso);
            plat::Abort();
        }
    }

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* origem = new QGroupBox(QStringLiteral("Mesa de origem"), pnPrincipal);
    auto* fo = new QFormLayout(origem);
    lbMesaOrigem = new QLabel(origem);
    lbValorOrigem = new QLabel(origem);
    lbStatusOrigem = new QLabel(origem);
    fo->addRow(QStringLiteral("Mesa:"), lbMesaOrigem);
    fo->addRow(QStringLiteral("Valor:"), lbValorOrigem);
    fo->addRow(QStringLiteral("Status:"), lbStatusOrigem);
    layout->addWidget(origem);
    auto* destino = new QGroupBox(QStringLiteral("Mesa destino"), pnPrincipal);
    auto* fd = new QFormLayout(destino);
    cbMesaDestino = new QComboBox(destino);
    cbMesaDestino->setObjectName(QStringLiteral("cbMesaDestino"));
    fd->addRow(QStringLiteral("Mesa:"), cbMesaDestino);
    layout->addWidget(destino);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // Keeps Save enabled only while a table is chosen. The signal comes for changes made by code
    // as well as by the user, so SelecionarDestino has the same effect as a pick in the list.
    connect(cbMesaDestino, &QComboBox::currentIndexChanged, this, [this](int i) { btSalvar->setEnabled(i >= 0); });

    // Both reads write into the labels, the combo box and btSalvar, so they must come after all of
    // these are created.
    lerOrigem();
    lerMesasLivres();
}

// Fills the origin's labels and keeps its id and number for the move and the question. When the
// sale, or its table, is not found, the table number given by the caller is shown, id_mesa_origem
// stays 0 and the value and status stay blank.
void TfrmControleMesaJuntarTransferir::lerOrigem()
{
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral(
        "select m.mes_001, m.mes_003, m.mes_002, coalesce(v.ven_009, 0) as valor, "
        "       case when v.sit_001 = 4 then 'LIVRE' else fn_situacoes(v.sit_001) end as status "
        "  from venda v join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
        " where v.ven_001 = :venda and v.emp_001 = :emp"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        nroMesaOrigem = QString::number(nro_mesa);
        lbMesaOrigem->setText(nroMesaOrigem);
        return;
    }
    id_mesa_origem = q.inteiro(QStringLiteral("mes_001"));
    nroMesaOrigem = q.texto(QStringLiteral("mes_003"));
    // The trim matters when the table has no name: number 12 with the name "VARANDA" shows "12
    // VARANDA", and with an empty name just "12".
    lbMesaOrigem->setText((nroMesaOrigem + QLatin1Char(' ') + q.texto(QStringLiteral("mes_002"))).trimmed());
    lbValorOrigem->setText(q.decimal(QStringLiteral("valor")).paraTextoBrasil(2));
    lbStatusOrigem->setText(q.texto(QStringLiteral("status")));
}

// Rebuilds the list and the combo box together, so their positions match again after each call. An
// earlier choice is lost, and the user has to pick again.
void TfrmControleMesaJuntarTransferir::lerMesasLivres()
{
    mesasLivres.clear();
    cbMesaDestino->clear();
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(SqlMesasLivres());
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("nro_mesa"), nro_mesa);
    q.abrir();
    for (; !q.fim(); q.proximo())
        mesasLivres.append({q.inteiro(QStringLiteral("mes_001")), q.inteiro(QStringLiteral("mes_003")),
                            q.texto(QStringLiteral("descricao"))});
    for (const TMesaLivre& m : std::as_const(mesasLivres))
        cbMesaDestino->addItem(m.descricao, m.id_mesa);
    // Qt selects the first entry added to an empty combo box, which would make it a destination
    // nobody chose, so the selection is removed.
    cbMesaDestino->setCurrentIndex(-1);
    // Set explicitly because currentIndexChanged is only sent on a change: with no free table the
    // index stays at -1 and the handler may not run.
    btSalvar->setEnabled(false);
}

// Used after a refused destination. Its return value is only needed by a caller that has more to
// do, since the dialog has already been rejected when it is false.
bool TfrmControleMesaJuntarTransferir::carregarMesasLivres()
{
    lerMesasLivres();
    if (!mesasLivres.isEmpty())
        return true;
    plat::MostrarMensagem(cAtencao, QStringLiteral("Não existem mesas disponíveis para esta ação!"), plat::Icone::Aviso);
    Tag = 0;
    reject();
    return false;
}

void TfrmControleMesaJuntarTransferir::SelecionarDestino(int indice)
{
    cbMesaDestino->setCurrentIndex(indice);
}

int TfrmControleMesaJuntarTransferir::DestinoSelecionado() const
{
    return cbMesaDestino->currentIndex();
}

// The constructor leaves an empty list unreported; it is dealt with here, where the dialog closes
// with Tag 0 before the focus is set.
void TfrmControleMesaJuntarTransferir::FormShow()
{
    TfrmModelo::FormShow();
    if (mesasLivres.isEmpty()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Não existem mesas disponíveis para esta ação!"),
                              plat::Icone::Aviso);
        Tag = 0;
        reject();
        return;
    }
    cbMesaDestino->setFocus(Qt::OtherFocusReason);
}

void TfrmControleMesaJuntarTransferir::btSalvarClick()
{
    // Save is disabled without a choice, but this method is public and can be called directly, so
    // the index is checked before it is used on the list.
    const int i = DestinoSelecionado();
    if (i < 0 || i >= mesasLivres.size()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Selecione a mesa de destino!"), plat::Icone::Aviso);
        return;
    }
    // A copy, so it does not depend on mesasLivres, which lerMesasLivres clears and refills.
    const TMesaLivre destino = mesasLivres.at(i);
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Deseja mesmo transferir a venda da mesa ") + nroMesaOrigem
                                             + QStringLiteral(" para a mesa ") + QString::number(destino.nro_mesa)
                                             + QStringLiteral("?")))
        return;
    // Both tables are passed, the origin as it was read at creation, and the result tells whether
    // the move was made.
    const TResultadoMesa r =
        MoverVendaMesa(*Conexao::ouPrincipal(nullptr), Projeto.iEmp, id_venda, id_mesa_origem, destino.id_mesa);
    switch (r) {
    case TResultadoMesa::Feito:
        // Set only after a successful move and before the dialog closes, so the caller finds it
        // filled when Tag is 1; otherwise it keeps its initial 0.
        id_mesa_destino = destino.id_mesa;
        plat::MostrarMensagem(cAtencao, QStringLiteral("Venda transferida com sucesso!"), plat::Icone::Informacao);
        Confirmar();
        return;
    case TResultadoMesa::DestinoIndisponivel:
        // Another free table may do: the list is read again and the dialog stays.
        plat::MostrarMensagem(cAtencao, MensagemDestinoIndisponivel(), plat::Icone::Aviso);
        carregarMesasLivres();
        return;
    // For any other result the origin shown can no longer be relied on, and it is read only at
    // creation, so the dialog closes with Tag 0 instead of staying for another try.
    default:
        plat::MostrarMensagem(cAtencao, MensagemVendaAlterada(), plat::Icone::Aviso);
        Tag = 0;
        reject();
        return;
    }
}

void TfrmControleMesaJuntarTransferir::btCancelarClick()
{
    Tag = 0;
    reject();
}
