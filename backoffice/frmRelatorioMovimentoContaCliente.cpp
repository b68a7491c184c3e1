#include "frmRelatorioMovimentoContaCliente.h"

#include "ApoioCadastros.h"
#include "Projeto.h"
#include "RelatoriosClientes.h"
#include "UtilitariosJanelas.h"

#include <Mensagens.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfrmRelatorioMovimentoContaCliente::TfrmRelatorioMovimentoContaCliente(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioMovimentoContaCliente"));
    setWindowTitle(QStringLiteral("Relatório de movimento de conta cliente"));
    auto* form = new QFormLayout(pnPrincipal);
    edInicio = new QDateEdit;
    edInicio->setObjectName(QStringLiteral("edInicio"));
    edFim = new QDateEdit;
    edFim->setObjectName(QStringLiteral("edFim"));
    for (QDateEdit* d : {edInicio, edFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    form->addRow(QStringLiteral("Início"), edInicio);
    form->addRow(QStringLiteral("Fim"), edFim);
    auto* linha = new QWidget;
    auto* hc = new QHBoxLayout(linha);
    hc->setContentsMargins(0, 0, 0, 0);
    edCliente = new QLineEdit;
    edCliente->setObjectName(QStringLiteral("edCliente"));
    edCliente->setMaxLength(10);
    edCliente->setFixedWidth(90);
    edCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edCliente));
    btBuscaCliente = new QPushButton(QStringLiteral("..."));
    btBuscaCliente->setFixedWidth(30);
    lbCliente = new QLabel;
    hc->addWidget(edCliente);
    hc->addWidget(btBuscaCliente);
    hc->addWidget(lbCliente, 1);
    form->addRow(QStringLiteral("Cliente"), linha);
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { edClienteExit(); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { btBuscaClienteClick(); });
    edInicio->setDate(QDate(plat::Hoje().year(), plat::Hoje().month(), 1));
    edFim->setDate(plat::Hoje());
    DefinirTamanho(460, 200);
}

void TfrmRelatorioMovimentoContaCliente::btImprimirClick()
{
    plat::Consulta q;
    relatorios::MontarConsultaMovimentoConta({Projeto.iEmp, edInicio->date(), edFim->date(), cod_cliente}, q);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Sem dados para exibir!"), plat::Icone::Informacao);
        return;
    }
    plat::VisualizarRelatorio(relatorios::RelatorioMovimentoConta(q), QString(), 1, this);
}

void TfrmRelatorioMovimentoContaCliente::edClienteExit()
{
    BuscarDescricaoCodigo(cod_cliente, edCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Cliente"), false);
}

void TfrmRelatorioMovimentoContaCliente::btBuscaClienteClick()
{
    const auto v = cadastros::EscolherRegistro(
        this, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "), {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
         QStringLiteral("Status")},
        1, QStringLiteral(" emp_001=") + QString::number(Projeto.iEmp));
    if (!v)
        return;
    edCliente->setText(plat::VariantTexto(*v));
    edClienteExit();
}
