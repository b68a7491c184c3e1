/*
 * Asks where the value of a return goes, to a customer's account or to the register, and takes an
 * observation. It writes nothing to the database: the opener runs it modally and then reads
 * id_cliente, rbCliente and meObservacao from the closed dialog, so it must outlive the closing.
 * The customer starts as the one passed in and can be typed or searched; both ways end in
 * edCodClienteExit, which looks up the name. btConfirmaClick lets the dialog close only when the
 * chosen destination can be used.
 */
#include "frmControleDevolucaoFechamento.h"

#include "ApoioFormularios.h"
#include "Projeto.h"
#include "Utilitarios.h"
#include "UtilitariosJanelas.h"
#include "frmBuscaRegistro.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using plat::Decimal;

namespace {

void avisar(const QString& texto)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, plat::Icone::Informacao);
}

}  // namespace

// The connections come before the initial values, and id_cliente is set before its text is written
// and looked up. The value is only displayed here; the user cannot change it.
TfrmControleDevolucaoFechamento::TfrmControleDevolucaoFechamento(QWidget* sender, const Decimal& valor_dev, int id_cliente_)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmControleDevolucaoFechamento"));
    setWindowTitle(QStringLiteral("Finalizar devolução"));
    DefinirTamanho(520, 340);
    auto* campos = new QFormLayout(pnPrincipal);
    auto* destino = new QHBoxLayout();
    rbCliente = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbCliente");
    rbCliente->setText(QStringLiteral("Crédito ao Cliente"));
    rbCaixa = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbCaixa");
    rbCaixa->setText(QStringLiteral("Caixa"));
    destino->addWidget(rbCliente);
    destino->addWidget(rbCaixa);
    campos->addRow(destino);
    auto* linha = new QHBoxLayout();
    edCodCliente = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCodCliente");
    edCodCliente->setMaxLength(10);
    // Digits only, or an empty field, since the code ends up in a numeric condition of the
    // customer query.
    edCodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), edCodCliente));
    btBuscaCliente = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaCliente");
    btBuscaCliente->setText(QStringLiteral("..."));
    btBuscaCliente->setAutoDefault(false);
    lbCliente = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCliente");
    linha->addWidget(edCodCliente);
    linha->addWidget(btBuscaCliente);
    linha->addWidget(lbCliente, 1);
    campos->addRow(QStringLiteral("Cliente"), linha);
    lbValor = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbValor");
    campos->addRow(QStringLiteral("Valor"), lbValor);
    meObservacao = apoio::NovoNomeado<QPlainTextEdit>(pnPrincipal, "meObservacao");
    campos->addRow(QStringLiteral("Observações:"), meObservacao);
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        Cancelar();
    });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaClienteClick(); }); });
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCodClienteExit(); }); });
    // The customer fields are usable only while the credit is chosen. The two radio buttons share
    // a parent and exclude each other, so listening to rbCliente alone also covers a click on
    // rbCaixa.
    const auto destinoMudou = [this] {
        edCodCliente->setEnabled(rbCliente->isChecked());
        btBuscaCliente->setEnabled(rbCliente->isChecked());
    };
    connect(rbCliente, &QRadioButton::toggled, this, destinoMudou);

    id_cliente = id_cliente_;
    valor = valor_dev;
    rbCliente->setChecked(true);
    destinoMudou();
    // A sale without a customer skips the lookup and leaves the field empty; the user then has to
    // pick one before a credit can be confirmed.
    if (id_cliente > 0) {
        edCodCliente->setText(QString::number(id_cliente));
        edCodClienteExit();
    }
    lbValor->setText(QStringLiteral("R$ ") + valor.arredondado(2).paraTextoBrasil(2, false));
}

TfrmControleDevolucaoFechamento::~TfrmControleDevolucaoFechamento() = default;

// The %d in the query stands for the typed code, while the company is already joined to the text,
// so a code is searched only within the current company.
void TfrmControleDevolucaoFechamento::edCodClienteExit()
{
    BuscarDescricaoCodigo(id_cliente, edCodCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Cliente"), false);
}

void TfrmControleDevolucaoFechamento::btBuscaClienteClick()
{
    {
        // The search lists the customers of the current company only. The code field changes just
        // when the search was accepted with Tag 1; otherwise it keeps what it had.
        auto busca = TfrmBuscaRegistro::CreateForm(
            this, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "), {0, 1, 2, 3, 4},
            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
             QStringLiteral("Status")},
            0, 1, QStringLiteral(" emp_001=") + QString::number(Projeto.iEmp), 800, 500, false, QString(), false);
        if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1)
            edCodCliente->setText(plat::VariantTexto(busca->valor_retorno));
    }
    // setText does not emit editingFinished, so the lookup has to be called here; without it the
    // name and id_cliente would not follow the code just chosen.
    edCodClienteExit();
}

// Each destination has its own condition: the register needs an open one, the credit needs a
// customer id of at least 1. plat::Abort leaves before Confirmar, so the dialog stays open with
// what was typed.
void TfrmControleDevolucaoFechamento::btConfirmaClick()
{
    // The item dialog already demanded an open register when it was created; this tests it again
    // at the moment of confirming, and only for a refund.
    if (rbCaixa->isChecked() && Projeto.iIDCaixa == 0) {
        avisar(QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"));
        plat::Abort();
    }
    if (rbCliente->isChecked() && id_cliente < 1) {
        avisar(QStringLiteral("Cliente não informado!"));
        // The field is enabled here, since this branch runs only with the credit chosen, so it can
        // take the focus.
        edCodCliente->setFocus();
        plat::Abort();
    }
    Confirmar();
}
