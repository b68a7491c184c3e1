/*
 * Builds the dialog that closes a budget: it shows the total of the items, takes a discount or a
 * surcharge as percentage or amount, a payment condition and the kind of closing, and writes them
 * to the budget row. The constructor loads everything. After that each edit handler changes one
 * amount member and calls mostrarValores, which recomputes the total from the item sum, so the
 * members and not the texts are what btConfirmaClick saves. Nothing reaches the database before
 * the confirmation, and the dialog is accepted only when the update changed a row.
 */
#include "frmOrcamentofechaorcamento.h"

#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "frmMenu.h"
#include "frmOrcamento.h"
#include "Projeto.h"
#include "RegrasValores.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Creates an amount box for Brazilian notation: up to 15 digits or dots, then optionally a comma
// with at most two decimals, so "1.234,56" fits and a minus sign cannot be typed. The pattern also
// accepts an empty or half-typed text such as "12,", which matters because QLineEdit withholds
// editingFinished while its validator finds the text unacceptable.
QLineEdit* numero(QWidget* pai, const char* nome)
{
    auto* e = apoio::NovoNomeado<QLineEdit>(pai, nome);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[\\d.]{0,15}(,\\d{0,2})?$")), e));
    return e;
}

// Reads a box as a positive value. Text that does not parse, zero and negatives all give the
// default Decimal, the same value btConfirmaClick compares against to decide that no discount or
// surcharge was given.
Decimal lido(const QLineEdit* e)
{
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(e->text(), &ok);
    return ok && v.sinal() > 0 ? v : Decimal();
}

}  // namespace

// The order of loading matters: the conditions fill the combo first, because the budget's own
// condition is then looked up among them. The handlers are connected before the values are set,
// which is harmless since setText does not emit editingFinished.
TfrmOrcamentofechaorcamento::TfrmOrcamentofechaorcamento(QWidget* sender, int id_orcamento_, const QString& tipo_fechamento_)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmOrcamentofechaorcamento"));
    setWindowTitle(QStringLiteral("FECHAMENTO DE ATENDIMENTO"));
    DefinirTamanho(520, 380);
    auto* campos = new QFormLayout(pnPrincipal);
    lbVenda = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbVenda");
    campos->addRow(QStringLiteral("VENDA:"), lbVenda);
    lbCliente = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCliente");
    campos->addRow(QStringLiteral("CLIENTE:"), lbCliente);
    edValorTotal = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edValorTotal");
    edValorTotal->setReadOnly(true);
    // Keeps the computed total out of the Tab order, as it is an output only.
    edValorTotal->setFocusPolicy(Qt::NoFocus);
    campos->addRow(QStringLiteral("Valor Total: R$"), edValorTotal);
    auto* desconto = new QHBoxLayout();
    edPercDesconto = numero(pnPrincipal, "edPercDesconto");
    edValorDesconto = numero(pnPrincipal, "edValorDesconto");
    desconto->addWidget(edPercDesconto);
    desconto->addWidget(new QLabel(QStringLiteral("%"), pnPrincipal));
    desconto->addWidget(edValorDesconto);
    campos->addRow(QStringLiteral("F3 -Desconto"), desconto);
    auto* acrescimo = new QHBoxLayout();
    edPercAcrescimo = numero(pnPrincipal, "edPercAcrescimo");
    edValorAcrescimo = numero(pnPrincipal, "edValorAcrescimo");
    acrescimo->addWidget(edPercAcrescimo);
    acrescimo->addWidget(new QLabel(QStringLiteral("%"), pnPrincipal));
    acrescimo->addWidget(edValorAcrescimo);
    campos->addRow(QStringLiteral("F4 -Acréscimo"), acrescimo);
    cbCondicao = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbCondicao");
    campos->addRow(QStringLiteral("Condição de Pagamento"), cbCondicao);
    auto* grupo = new QGroupBox(QStringLiteral("Finalizar como:"), pnPrincipal);
    auto* linha = new QHBoxLayout(grupo);
    rbPDV = apoio::NovoNomeado<QRadioButton>(grupo, "rbPDV");
    rbPDV->setText(QStringLiteral("Venda (PDV)"));
    rbNotaFiscal = apoio::NovoNomeado<QRadioButton>(grupo, "rbNotaFiscal");
    rbNotaFiscal->setText(QStringLiteral("Nota Fiscal"));
    linha->addWidget(rbPDV);
    linha->addWidget(rbNotaFiscal);
    campos->addRow(grupo);
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    // Confirmation runs through ExecutarComando, whereas the cancel button resets Tag before it
    // closes the dialog.
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        Cancelar();
    });
    connect(edPercDesconto, &QLineEdit::editingFinished, this, [this] { edPercDescontoExit(); });
    connect(edValorDesconto, &QLineEdit::editingFinished, this, [this] { edValorDescontoExit(); });
    connect(edPercAcrescimo, &QLineEdit::editingFinished, this, [this] { edPercAcrescimoExit(); });
    connect(edValorAcrescimo, &QLineEdit::editingFinished, this, [this] { edValorAcrescimoExit(); });
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    // Opening.
    tipo_fechamento = tipo_fechamento_;
    id_orcamento = id_orcamento_;
    plat::Conexao* c = plat::Conexao::ouPrincipal(nullptr);
    {
        plat::Consulta q(c);
        q.definirSQL(QStringLiteral("select id_condicaopagamento, descricao, id_situacao from condicaopagamento "
                                    "where id_empresa = :emp order by id_condicaopagamento"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // All conditions of the company are listed, but only the first with id_situacao 4 is
        // preselected. With rows in status 5, 4, 4 that is index 1.
        int primeiraAtiva = -1;
        for (q.primeiro(); !q.fim(); q.proximo()) {
            cbCondicao->addItem(q.texto(QStringLiteral("descricao")), q.inteiro(QStringLiteral("id_condicaopagamento")));
            if (primeiraAtiva < 0 && q.inteiro(QStringLiteral("id_situacao")) == 4)
                primeiraAtiva = cbCondicao->count() - 1;
        }
        // Stays at -1 when no row qualified, which leaves the combo without a selection;
        // confirming then stores a null condition.
        cbCondicao->setCurrentIndex(primeiraAtiva);
    }
    plat::Consulta q(c);
    // The exists clause makes a budget without items return no row, just like an unknown id or one
    // whose customer is not found in the same company. A null condition arrives as 0, meaning
    // none.
    q.definirSQL(QStringLiteral("select o.id_orcamento, o.valor_total, o.valor_desconto, o.valor_acrescimo, o.id_situacao, "
                                "coalesce(o.id_condicaopgto, 0) as id_condicaopgto, o.tipo_fechamento, cl.cli_002, "
                                "(select sum(i.valor_total) from orcamento_item i where i.id_orcamento = o.id_orcamento "
                                " and i.id_empresa = o.id_empresa) as total_itens "
                                "from orcamento o join clientes cl on cl.cli_001 = o.id_cliente and cl.emp_001 = o.id_empresa "
                                "where o.id_orcamento = :id and o.id_empresa = :emp "
                                "and exists (select 1 from orcamento_item i where i.id_orcamento = o.id_orcamento)"));
    q.parametro(QStringLiteral("id"), id_orcamento);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existe orçamento para fechar!"), plat::Icone::Informacao);
        plat::Abort();
    }
    lbVenda->setText(QString::number(id_orcamento));
    lbCliente->setText(q.texto(QStringLiteral("cli_002")));
    total_itens = q.decimal(QStringLiteral("total_itens"));
    valor_total = q.decimal(QStringLiteral("valor_total"));
    valor_desconto = q.decimal(QStringLiteral("valor_desconto"));
    valor_acrescimo = q.decimal(QStringLiteral("valor_acrescimo"));
    id_situacao = q.inteiro(QStringLiteral("id_situacao"));
    id_condicaopgto = q.inteiro(QStringLiteral("id_condicaopgto"));
    // The condition the budget was closed with before, when there is one.
    if (const int i = cbCondicao->findData(id_condicaopgto); id_condicaopgto > 0 && i >= 0)
        cbCondicao->setCurrentIndex(i);
    // The two settings only lock the boxes. A discount or surcharge already stored in the budget
    // is still shown, counted in the total and saved again on confirmation.
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    const bool desconto_ok = LerConfigLogico(QStringLiteral("CKPERMITEDESCONTOFECHAMENTOORCAMENTO"), cfg, false);
    const bool acrescimo_ok = LerConfigLogico(QStringLiteral("CKPERMITEACRESCIMOFECHAMENTOORCAMENTO"), cfg, false);
    edPercDesconto->setEnabled(desconto_ok);
    edValorDesconto->setEnabled(desconto_ok);
    edPercAcrescimo->setEnabled(acrescimo_ok);
    edValorAcrescimo->setEnabled(acrescimo_ok);
    // Any stored value other than "P" selects the invoice option.
    const bool pdv = q.texto(QStringLiteral("tipo_fechamento")) == QLatin1String("P");
    rbPDV->setChecked(pdv);
    rbNotaFiscal->setChecked(!pdv);
    edPercDesconto->setText(Percentual(valor_desconto, total_itens).paraTextoBrasil(2, false));
    edPercAcrescimo->setText(Percentual(valor_acrescimo, total_itens).paraTextoBrasil(2, false));
    // Replaces the total read from the header by one computed from the item sum, so changes made
    // to the items since the last closing are taken in.
    mostrarValores();
}

TfrmOrcamentofechaorcamento::~TfrmOrcamentofechaorcamento() = default;

// Enter moves to the next field, except on a button, where the key is left to the button.
// Returning true reports the key as handled.
bool TfrmOrcamentofechaorcamento::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !qobject_cast<QPushButton*>(campo)) {
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}

Decimal TfrmOrcamentofechaorcamento::Percentual(const Decimal& valor, const Decimal& total)
{
    return valores::PercentualDoValor(valor, total, 2);
}

// The total is rebuilt from the item sum each time, never from the previous total, so repeated
// edits do not pile up: 250,00 with a discount of 12,50 gives 237,50 however often it runs. The
// percentage boxes are not touched here; handlers that take an amount update them beforehand.
void TfrmOrcamentofechaorcamento::mostrarValores()
{
    valor_total = (total_itens - valor_desconto + valor_acrescimo).arredondado(2);
    edValorTotal->setText(valor_total.paraTextoBrasil(2));
    edValorDesconto->setText(valor_desconto.paraTextoBrasil(2, false));
    edValorAcrescimo->setText(valor_acrescimo.paraTextoBrasil(2, false));
}

// The percentage applies to the item sum, before any surcharge: 10 on 250,00 gives a discount of
// 25,00. An emptied box sets the discount back to zero.
void TfrmOrcamentofechaorcamento::edPercDescontoExit()
{
    valor_desconto = valores::ValorDoPercentual(total_itens, lido(edPercDesconto));
    mostrarValores();
}

// The reverse way: the typed amount is kept and the percentage derived from it, 12,50 on 250,00
// showing 5,00. The percentage is rounded to two decimals, so the amount is the value that counts.
void TfrmOrcamentofechaorcamento::edValorDescontoExit()
{
    valor_desconto = lido(edValorDesconto).arredondado(2);
    edPercDesconto->setText(Percentual(valor_desconto, total_itens).paraTextoBrasil(2, false));
    mostrarValores();
}

void TfrmOrcamentofechaorcamento::edPercAcrescimoExit()
{
    valor_acrescimo = valores::ValorDoPercentual(total_itens, lido(edPercAcrescimo));
    mostrarValores();
}

// Mirrors edValorDescontoExit for the surcharge, with the same item sum as base.
void TfrmOrcamentofechaorcamento::edValorAcrescimoExit()
{
    valor_acrescimo = lido(edValorAcrescimo).arredondado(2);
    edPercAcrescimo->setText(Percentual(valor_acrescimo, total_itens).paraTextoBrasil(2, false));
    mostrarValores();
}

// Validates and writes the closing in one statement. Both early returns leave the dialog open with
// its values intact.
void TfrmOrcamentofechaorcamento::btConfirmaClick()
{
    // Discount and surcharge may both be filled while editing; the rule that only one applies is
    // enforced here, and it also catches a pair loaded from the database.
    if (valor_desconto > Decimal() && valor_acrescimo > Decimal()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não é possível aplicar desconto e acréscimo simultaneamente!"),
                              plat::Icone::Informacao);
        edPercDesconto->setFocus();
        return;
    }
    // No selection becomes 0, which is bound below as null instead of as a condition id.
    const int condicao = cbCondicao->currentIndex() >= 0 ? cbCondicao->currentData().toInt() : 0;
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // The status is checked in the statement: a budget imported or sold meanwhile is left as it is.
    q.definirSQL(QStringLiteral(" update orcamento set valor_total=:valor_total, valor_desconto=:valor_desconto,  "
                                "valor_acrescimo=:valor_acrescimo, id_situacao=:id_situacao,id_condicaopgto=:id_condicaopgto,  "
                                "parcelas=:parcelas, tipo_fechamento = :tipo_fechamento  where  id_orcamento=:id_orcamento and "
                                "id_empresa=:emp_001 and id_situacao in (0, 11)"));
    q.parametro(QStringLiteral("valor_total"), QVariant::fromValue(valor_total));
    q.parametro(QStringLiteral("valor_desconto"), QVariant::fromValue(valor_desconto));
    q.parametro(QStringLiteral("valor_acrescimo"), QVariant::fromValue(valor_acrescimo));
    // Status 11 is itself among those the where clause accepts, so a budget closed here can be
    // reopened in this dialog and closed again with other values.
    q.parametro(QStringLiteral("id_situacao"), 11);
    q.parametro(QStringLiteral("id_condicaopgto"), condicao > 0 ? QVariant(condicao) : QVariant());
    q.parametro(QStringLiteral("parcelas"), 1);
    q.parametro(QStringLiteral("tipo_fechamento"), rbPDV->isChecked() ? QStringLiteral("P") : QStringLiteral("N"));
    q.parametro(QStringLiteral("id_orcamento"), id_orcamento);
    q.parametro(QStringLiteral("emp_001"), Projeto.iEmp);
    // Zero rows means the budget is no longer in status 0 or 11, or no longer exists for this
    // company. Nothing was written, so the user is told and Confirmar is not reached.
    if (q.executar() == 0) {
        plat::MostrarMensagem(kAtencao, MensagemOrcamentoAlterado(), plat::Icone::Aviso);
        return;
    }
    Confirmar();
}
