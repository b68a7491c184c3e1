/*
 * Lets the user choose a period and, optionally, a customer, and opens the account movement report
 * in the preview. The customer lookup writes its result to cod_cliente, and printing reads that
 * number and not the text of the field, so edClienteExit has to run before btImprimirClick can use
 * a new code. The query is built, opened and checked for rows on each print, so nothing is kept
 * between two runs.
 */
#include "frmRelatorioMovimentoContaCliente.h"

#include "ApoioCadastros.h"
#include "Projeto.h"
#include "RelatoriosClientes.h"
#include "UtilitariosJanelas.h"

#include "ApoioRelatorios.h"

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
    edInicio = relatorios::NovoCampoData("edInicio");
    edFim = relatorios::NovoCampoData("edFim");
    form->addRow(QStringLiteral("Início"), edInicio);
    form->addRow(QStringLiteral("Fim"), edFim);
    edCliente = relatorios::NovoCampoCodigo("edCliente", 10);
    btBuscaCliente = relatorios::NovoBotaoBusca("btBuscaCliente");
    lbCliente = new QLabel;
    form->addRow(QStringLiteral("Cliente"), relatorios::LinhaCodigo(edCliente, btBuscaCliente, lbCliente));
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    // editingFinished comes when the field loses focus or Enter is pressed, so the lookup runs
    // once per entry and not on every keystroke.
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { edClienteExit(); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { btBuscaClienteClick(); });
    relatorios::PeriodoMesAtual(edInicio, edFim);
    DefinirTamanho(460, 200);
}

void TfrmRelatorioMovimentoContaCliente::btImprimirClick()
{
    plat::Consulta q;
    relatorios::MontarConsultaMovimentoConta({Projeto.iEmp, edInicio->date(), edFim->date(), cod_cliente}, q);
    q.abrir();
    // An empty result stops here with a message, so the preview is opened only for a query that
    // has rows.
    if (q.vazia()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Sem dados para exibir!"), plat::Icone::Informacao);
        return;
    }
    plat::VisualizarRelatorio(relatorios::RelatorioMovimentoConta(q), QString(), 1, this);
}

void TfrmRelatorioMovimentoContaCliente::edClienteExit()
{
    // The pattern keeps a single %d for the customer code; the company number is already joined in
    // as text.
    BuscarDescricaoCodigo(cod_cliente, edCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Cliente"), false);
}

void TfrmRelatorioMovimentoContaCliente::btBuscaClienteClick()
{
    const auto v = relatorios::EscolherCliente(this);
    if (!v)
        return;
    // QLineEdit::setText does not emit editingFinished, so the lookup is called by hand; without
    // it cod_cliente and the label would keep the previous customer.
    edCliente->setText(plat::VariantTexto(*v));
    edClienteExit();
}
