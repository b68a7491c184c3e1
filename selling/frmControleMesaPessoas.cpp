/*
 * Edits the number of people, the couvert counts, the CPF and the customer of one sale. The row is
 * held in qrVenda, opened and put in edit mode by the constructor; each control writes its change
 * there through definir, and nothing is sent to the database until btSalvarClick calls gravar.
 * While carregar copies the row into the controls, m_carregando stops their signals from writing
 * back. The customer code takes a longer path: edClienteChange looks it up before storing it,
 * whether it was typed or came from the search window.
 */
#include "frmControleMesaPessoas.h"

#include "RotinasBanco.h"
#include "frmBuscaRegistro.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using plat::Conexao;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
}

// Throws when the sale does not exist, so a dialog that was created has a row to edit. The key
// values given to abrir follow the order of the key columns above: company, then sale.
TfrmControleMesaPessoas::TfrmControleMesaPessoas(QWidget* sender, int id_venda, int id_empresa_)
    : TfrmModelo(sender),
      qrVenda(QStringLiteral("venda"), {QStringLiteral("emp_001"), QStringLiteral("ven_001")}, Conexao::ouPrincipal(nullptr)),
      id_empresa(id_empresa_)
{
    setObjectName(QStringLiteral("frmControleMesaPessoas"));
    setWindowTitle(QStringLiteral("Controle de Mesa - Pessoas"));
    DefinirTamanho(480, 300);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* topo = new QFormLayout;
    spPessoas = new QSpinBox(pnPrincipal);
    // This range and the couvert ones limit what the controls show and accept. A stored value
    // outside them is adjusted on screen only, because carregar's signals are not written back: a
    // couvert of 130 shows as 100 and stays 130 in the row until the user changes it.
    spPessoas->setRange(1, 9999);
    topo->addRow(QStringLiteral("Qtde. de pessoas:"), spPessoas);
    layout->addLayout(topo);
    auto* couvert = new QGroupBox(QStringLiteral("Couvert"), pnPrincipal);
    auto* fc = new QFormLayout(couvert);
    spCouvertM = new QSpinBox(couvert);
    spCouvertF = new QSpinBox(couvert);
    spCouvertM->setRange(0, 100);
    spCouvertF->setRange(0, 100);
    fc->addRow(QStringLiteral("Masculino:"), spCouvertM);
    fc->addRow(QStringLiteral("Feminino:"), spCouvertF);
    layout->addWidget(couvert);
    auto* fd = new QFormLayout;
    edCpf = new QLineEdit(pnPrincipal);
    edCpf->setMaxLength(TamanhoCpf);
    fd->addRow(QStringLiteral("CPF do cliente:"), edCpf);
    auto* linhaCliente = new QHBoxLayout;
    edCliente = new QLineEdit(pnPrincipal);
    edCliente->setMaximumWidth(90);
    btBuscarCliente = new QPushButton(QStringLiteral("..."), pnPrincipal);
    btBuscarCliente->setObjectName(QStringLiteral("btBuscarCliente"));
    lbCliente = new QLabel(pnPrincipal);
    linhaCliente->addWidget(edCliente);
    linhaCliente->addWidget(btBuscarCliente);
    linhaCliente->addWidget(lbCliente, 1);
    fd->addRow(QStringLiteral("Cliente:"), linhaCliente);
    layout->addLayout(fd);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btBuscarCliente, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscarClienteClick(); }); });
    // These handlers are connected before carregar runs, so filling the controls triggers them;
    // m_carregando is what keeps that from marking untouched columns as changed.
    connect(spPessoas, &QSpinBox::valueChanged, this, [this](int v) { definir(QStringLiteral("nro_pessoas"), v); });
    connect(spCouvertM, &QSpinBox::valueChanged, this, [this](int v) { definir(QStringLiteral("nro_couvert_m"), v); });
    connect(spCouvertF, &QSpinBox::valueChanged, this, [this](int v) { definir(QStringLiteral("nro_couvert_f"), v); });
    // An emptied CPF is handed on as a null text value, not as an empty string.
    connect(edCpf, &QLineEdit::textChanged, this, [this](const QString& t) {
        definir(QStringLiteral("cpf_cliente"), t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t));
    });
    // editingFinished comes on Enter or when the field loses focus, so the customer is looked up
    // once per entry and not for each digit typed.
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edClienteChange(); }); });

    if (!qrVenda.abrir({id_empresa, id_venda}))
        throw plat::Erro(QStringLiteral("Venda não encontrada!"));
    // Must come before the user can touch a control, since from then on each change goes straight
    // into the row.
    qrVenda.editar();
    carregar();
    // edClienteChange passes this flag to its lookup, in the place where carregar passes false.
    aviso = true;
}

// Copies the row into the controls. Everything between the two assignments of m_carregando may
// emit change signals, so a new control with a handler must be filled inside them.
void TfrmControleMesaPessoas::carregar()
{
    m_carregando = true;
    spPessoas->setValue(plat::VariantInteiro(qrVenda.valor(QStringLiteral("nro_pessoas"))));
    spCouvertM->setValue(plat::VariantInteiro(qrVenda.valor(QStringLiteral("nro_couvert_m"))));
    spCouvertF->setValue(plat::VariantInteiro(qrVenda.valor(QStringLiteral("nro_couvert_f"))));
    edCpf->setText(plat::VariantTexto(qrVenda.valor(QStringLiteral("cpf_cliente"))));
    // The walk-in customer (0) has no code to show. A customer missing from the register shows no name
    // and is left as stored until the user changes it.
    const int cliente = plat::VariantInteiro(qrVenda.valor(QStringLiteral("cli_001")));
    // Setting the text from code does not emit editingFinished, so edClienteChange does not run
    // here and the name has to be read separately below.
    edCliente->setText(cliente > 0 ? QString::number(cliente) : QString());
    lbCliente->clear();
    if (cliente > 0) {
        QString nome;
        if (RetornaValorSQLTexto(nome, QStringLiteral("select cli_002 from clientes where cli_001 = :cli and emp_001 = :emp"),
                                 QStringLiteral("Cliente"), false, {cliente, id_empresa}))
            lbCliente->setText(nome);
    }
    m_carregando = false;
}

// The single way from the controls to the row. Calls made while loading are dropped, so only
// changes that follow the load reach qrVenda.
void TfrmControleMesaPessoas::definir(const QString& coluna, const QVariant& valor)
{
    if (m_carregando)
        return;
    qrVenda.definir(coluna, valor);
}

void TfrmControleMesaPessoas::FormShow()
{
    TfrmModelo::FormShow();
    spPessoas->setFocus(Qt::OtherFocusReason);
}

// Applies the customer field to the row. An empty field removes the customer, an unknown code
// clears both the field and the stored customer, and a known one shows the name, is stored and may
// fill in the CPF.
void TfrmControleMesaPessoas::edClienteChange()
{
    const QString texto = edCliente->text().trimmed();
    const QVariant atual = qrVenda.valor(QStringLiteral("cli_001"));
    if (texto.isEmpty()) {
        lbCliente->clear();
        // Only a real customer is replaced by null. With 15 stored, emptying the field removes it;
        // with 0 stored the field was already empty, so leaving it that way does not change the
        // row.
        if (plat::VariantInteiro(atual) > 0)
            definir(QStringLiteral("cli_001"), QVariant(QMetaType::fromType<int>()));
        return;
    }
    // The conversion also fails for numbers too large for an int, so both "12a" and "99999999999"
    // are looked up as -1.
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    QString nome;
    // A text that is no number is a code no customer has.
    if (!RetornaValorSQLTexto(nome, QStringLiteral("select cli_002 from clientes where cli_001 = :cli and emp_001 = :emp"),
                              QStringLiteral("Cliente"), aviso, {ok ? codigo : -1, id_empresa})) {
        // Clearing by code does not emit editingFinished, so this method is not entered again.
        edCliente->clear();
        lbCliente->clear();
        definir(QStringLiteral("cli_001"), QVariant(QMetaType::fromType<int>()));
        return;
    }
    lbCliente->setText(nome);
    definir(QStringLiteral("cli_001"), codigo);
    // The customer's document is only a default: it is used when the sale has no CPF yet, so one
    // already entered is never replaced. The walk-in code 0 is left out.
    if (codigo > 0 && plat::VariantTexto(qrVenda.valor(QStringLiteral("cpf_cliente"))).trimmed().isEmpty()) {
        // Writing the document into edCpf is enough to store it, because the field's textChanged
        // handler passes it to qrVenda. It is cut to TamanhoCpf, the same limit the field has for
        // typing.
        QString documento;
        if (RetornaValorSQLTexto(documento, QStringLiteral("select cli_004 from clientes where cli_001 = :cli and emp_001 = :emp"),
                                 QString(), false, {codigo, id_empresa})
            && !documento.isEmpty())
            edCpf->setText(documento.left(TamanhoCpf));
    }
}

void TfrmControleMesaPessoas::btBuscarClienteClick()
{
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
         QStringLiteral("Status")},
        0, 1, QStringLiteral(" sit_001=4 and emp_001=:id_empresa"), 800, 500, false, QString(), false);
    // Both conditions are needed: the window must be accepted and must have set its Tag to 1
    // before its return value is used.
    if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1) {
        edCliente->setText(plat::VariantTexto(busca->valor_retorno));
        // Called directly because setText does not emit editingFinished; without it the code would
        // be shown but neither looked up nor stored.
        edClienteChange();
    }
}

// A database error is shown and the dialog stays open with the entries still in place, so the user
// can correct them or try again. Other exceptions are not caught here and pass to the caller.
void TfrmControleMesaPessoas::btSalvarClick()
{
    try {
        qrVenda.gravar();
    } catch (const plat::ErroBanco& e) {
        plat::MostrarMensagem(cAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    accept();
}

// Drops the pending changes in qrVenda before closing, so nothing entered here is written.
void TfrmControleMesaPessoas::btCancelarClick()
{
    qrVenda.cancelar();
    reject();
}
