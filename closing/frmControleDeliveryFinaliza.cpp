/*
 * Concludes a delivery order by driving a hidden closing screen that holds the payment lines and
 * does the closing. The constructor checks the cash register and the order, fills the fields from
 * the sale's row and takes the three money figures from that hidden screen. Both actions first
 * store the note and the courier: changing the payment shows the closing screen and then replaces
 * it with a new one, while confirming runs its conclusion and goes on only when its Tag comes back
 * as 1. The delivery time is written last, and this dialog's own Tag tells the caller whether the
 * sale was concluded.
 */
#include "frmControleDeliveryFinaliza.h"

#include "ApoioFormularios.h"
#include "Delivery.h"
#include "Projeto.h"
#include "frmControleDeliveryFechamento.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using plat::Decimal;

namespace delivery {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

QString moeda(const Decimal& v)
{
    return QStringLiteral("R$") + v.arredondado(2).paraTextoBrasil(2);
}

}  // namespace

TfrmControleDeliveryFinaliza::TfrmControleDeliveryFinaliza(QWidget* sender, int id_venda_)
    : TfrmModelo(sender), id_venda(id_venda_)
{
    // Has to come before the iIDCaixa test, which relies on what is loaded here. Without a main
    // window the test uses the value already in Projeto.
    if (frmMenu)
        frmMenu->carregaCaixaUsuario();
    if (Projeto.iIDCaixa == 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"),
                              plat::Icone::Informacao);
        plat::Abort();
    }
    if (id_venda < 1) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não foi informada a venda!"), plat::Icone::Informacao);
        plat::Abort();
    }
    setObjectName(QStringLiteral("frmControleDeliveryFinaliza"));
    setWindowTitle(QStringLiteral("Controle Delivery - Finalizar"));
    DefinirTamanho(560, 360);
    auto* f = new QFormLayout(pnPrincipal);
    lbTroco = new QLabel(QStringLiteral("R$0"), pnPrincipal);
    lbTroco->setObjectName(QStringLiteral("lbTroco"));
    lbAdiantamento = new QLabel(QStringLiteral("R$0"), pnPrincipal);
    lbAdiantamento->setObjectName(QStringLiteral("lbAdiantamento"));
    lbTotalReceber = new QLabel(QStringLiteral("R$0"), pnPrincipal);
    lbTotalReceber->setObjectName(QStringLiteral("lbTotalReceber"));
    lbSubtotal = new QLabel(pnPrincipal);
    lbSubtotal->setObjectName(QStringLiteral("lbSubtotal"));
    lbDataSaida = new QLabel(pnPrincipal);
    lbDataSaida->setObjectName(QStringLiteral("lbDataSaida"));
    lbHoraSaida = new QLabel(pnPrincipal);
    lbHoraSaida->setObjectName(QStringLiteral("lbHoraSaida"));
    lbEntregador = new QLabel(pnPrincipal);
    cbEntregador = new QComboBox(pnPrincipal);
    cbEntregador->setObjectName(QStringLiteral("cbEntregador"));
    edObservacao = new QLineEdit(pnPrincipal);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaxLength(200);
    btAlterarPagamento = new QPushButton(QStringLiteral("Alterar forma de pagamento"), pnPrincipal);
    btAlterarPagamento->setObjectName(QStringLiteral("btAlterarPagamento"));
    f->addRow(QStringLiteral("Troco:"), lbTroco);
    f->addRow(QStringLiteral("Adiantamento:"), lbAdiantamento);
    f->addRow(QStringLiteral("Total a Receber:"), lbTotalReceber);
    f->addRow(QStringLiteral("Subtotal:"), lbSubtotal);
    f->addRow(QStringLiteral("Data Saída:"), lbDataSaida);
    f->addRow(QStringLiteral("Hora Saída:"), lbHoraSaida);
    f->addRow(QStringLiteral("Entregador:"), lbEntregador);
    f->addRow(QStringLiteral("Alterar entregador:"), cbEntregador);
    f->addRow(QStringLiteral("Observações"), edObservacao);
    f->addRow(QString(), btAlterarPagamento);
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancela);
    AdicionarBotao(btConfirma);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btAlterarPagamento, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btAlterarPagamentoClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] {
        // Callers can tell a cancelled dialog from a finished one by Tag, so it is set before
        // closing.
        Tag = 0;
        reject();
    });

    // Delete in the courier box empties it (an order picked up at the counter goes without one);
    // Enter in a field moves to the next.
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) {
        // Entry 0 is the blank one, with id 0 as its data, so after Delete EntregadorSelecionado
        // gives 0 and the row is saved without a courier.
        if (campo == cbEntregador && e->key() == Qt::Key_Delete) {
            cbEntregador->setCurrentIndex(0);
            return true;
        }
        if ((campo == cbEntregador || campo == edObservacao)
            && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
            return apoio::FocarProximoCampo(this);
        return false;
    });

    // The box must be full before lerVenda runs, because lerVenda looks the order's courier up
    // among these entries by id.
    qrEntregador = ListarEntregadores();
    cbEntregador->addItem(QString(), 0);
    for (const TEntregador& e : std::as_const(qrEntregador))
        cbEntregador->addItem(e.nome, e.id_usuario);

    // False means that no sale has this id in the current company. The test comes before the
    // closing screen is created, so that screen is built for an existing order only.
    if (!lerVenda()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não foi informada a venda!"), plat::Icone::Informacao);
        plat::Abort();
    }

    // Built in registering mode and not shown; it can refuse with an abort of its own, which also
    // ends this constructor. MostrarValores reads from it, so it must exist first.
    frmFechamento = std::make_unique<TfrmControleDeliveryFechamento>(this, id_venda, false);
    MostrarValores();
}

// Defined here and not in the header, where the closing screen is only forward declared: the
// unique_ptr needs the complete type to delete it.
TfrmControleDeliveryFinaliza::~TfrmControleDeliveryFinaliza() = default;

// Loads the sale's row into the fields, replacing what was typed in them; when no row is found it
// returns false and leaves them as they were. The left join keeps an order without a courier in
// the result. The subtotal is ven_009 less ven_007, so 50.00 and 5.00 show 45.00, and a null
// counts as zero.
bool TfrmControleDeliveryFinaliza::lerVenda()
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select coalesce(v.id_entregador, 0) as id_entregador, u.usu_002, v.ven_027, v.data_saida, "
                                "coalesce(v.b_taxa_entrega, false) as b_taxa_entrega, "
                                "coalesce(v.ven_009, 0) - coalesce(v.ven_007, 0) as subtotal_venda from venda v "
                                "left join usuarios u on u.usu_001 = v.id_entregador where v.ven_001 = :id and v.emp_001 = :emp"));
    q.parametro(QStringLiteral("id"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return false;
    lbEntregador->setText(q.texto(QStringLiteral("usu_002")));
    // findData gives -1 for a courier who is no longer in the list, and max turns that into the
    // blank entry. An order without a courier has id 0 and finds the blank entry directly.
    cbEntregador->setCurrentIndex(std::max(0, cbEntregador->findData(q.inteiro(QStringLiteral("id_entregador")))));
    edObservacao->setText(q.texto(QStringLiteral("ven_027")));
    data_saida = q.dataHora(QStringLiteral("data_saida"));
    b_taxa_entrega = q.logico(QStringLiteral("b_taxa_entrega"));
    lbSubtotal->setText(moeda(q.decimal(QStringLiteral("subtotal_venda"))));
    // An order that has not left yet has no departure time, and both labels stay empty.
    lbDataSaida->setText(data_saida.isValid() ? data_saida.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    lbHoraSaida->setText(data_saida.isValid() ? data_saida.toString(QStringLiteral("HH:mm")) : QString());
    return true;
}

int TfrmControleDeliveryFinaliza::EntregadorSelecionado() const
{
    return cbEntregador->currentData().toInt();
}

// Copies the figures the closing screen has already worked out; nothing is calculated here. It
// must be called again whenever frmFechamento is replaced, or the labels keep the old screen's
// values.
void TfrmControleDeliveryFinaliza::MostrarValores()
{
    const fechamento::TVendaMesa& v = frmFechamento->cdsVendaMesa;
    lbTroco->setText(moeda(v.valor_troco));
    lbAdiantamento->setText(moeda(v.total_pago));
    lbTotalReceber->setText(moeda(v.valor_restante));
}

// Stores the note and the courier at once, in a statement of its own. They stay saved even if the
// payment change or the conclusion that follows is given up.
void TfrmControleDeliveryFinaliza::gravarDialogo()
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("update venda set ven_027 = :obs, id_entregador = :entregador where ven_001 = :id and emp_001 = :emp"));
    q.parametro(QStringLiteral("obs"), edObservacao->text());
    // No courier is stored as null, not as 0; lerVenda turns the null back into 0 when it reads
    // the row.
    q.parametro(QStringLiteral("entregador"), EntregadorSelecionado() > 0 ? QVariant(EntregadorSelecionado()) : QVariant());
    q.parametro(QStringLiteral("id"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.executar();
}

void TfrmControleDeliveryFinaliza::btAlterarPagamentoClick()
{
    // Saved first because lerVenda at the end fills the fields from the row again, which would
    // otherwise discard a note or a courier not yet stored.
    gravarDialogo();
    // The outcome is not examined: registered or cancelled, the screen is rebuilt from what the
    // order has stored.
    plat::ExecModal(frmFechamento.get());
    // The screen's lines as registered now; a new hidden screen reads them as the conclusion will.
    frmFechamento = std::make_unique<TfrmControleDeliveryFechamento>(this, id_venda, false);
    MostrarValores();
    // A discount given on the closing screen changes the subtotal.
    lerVenda();
}

void TfrmControleDeliveryFinaliza::btConfirmaClick()
{
    // A courier is required only when the order has b_taxa_entrega set; other orders may be
    // concluded with the blank entry.
    if (b_taxa_entrega && EntregadorSelecionado() == 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não foi informado o entregador!"), plat::Icone::Informacao);
        cbEntregador->setFocus();
        return;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirmar a finalização da venda?")))
        return;
    gravarDialogo();
    // The hidden screen was built for registering, so it is switched to concluding and given the
    // courier before it is run.
    frmFechamento->venda_concluida = true;
    frmFechamento->id_entregador = EntregadorSelecionado();
    frmFechamento->nome_entregador = cbEntregador->currentText();
    // Cleared so that a 1 left from an earlier run cannot be taken for the success of this one.
    frmFechamento->Tag = 0;
    frmFechamento->ConfirmarDelivery();
    // Not concluded: the dialog stays open, without a delivery time, and the operator can try
    // again.
    if (frmFechamento->Tag != 1)
        return;
    const QDateTime agora = plat::Agora();
    plat::Consulta q;
    // The departure already recorded by the dispatch is kept: out at 19:10 and concluded at 19:45
    // keeps 19:10. An order that was never dispatched gets 19:45 for both times.
    q.definirSQL(QStringLiteral("update venda set data_entrega = :agora, data_saida = coalesce(data_saida, :agora) "
                                "where ven_001 = :id and emp_001 = :emp"));
    q.parametro(QStringLiteral("agora"), agora);
    q.parametro(QStringLiteral("id"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.executar();
    Tag = 1;
    accept();
}

}  // namespace delivery
