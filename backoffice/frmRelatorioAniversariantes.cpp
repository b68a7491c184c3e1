/*
 * Asks for a month and previews the customers whose birthday falls in it. The constructor
 * preselects the current month, and btImprimirClick runs the query for the company in use and
 * opens the preview only when there are rows.
 */
#include "frmRelatorioAniversariantes.h"

#include "Projeto.h"
#include "RelatoriosClientes.h"

#include <Mensagens.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

TfrmRelatorioAniversariantes::TfrmRelatorioAniversariantes(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioAniversariantes"));
    setWindowTitle(QStringLiteral("Relatório de Aniversariantes"));
    auto* form = new QFormLayout(pnPrincipal);
    cbMes = new QComboBox;
    cbMes->setObjectName(QStringLiteral("cbMes"));
    cbMes->addItems(relatorios::MesesAno());
    // Months count from 1 and combo rows from 0, so March (3) selects row 2. btImprimirClick adds
    // the 1 back, which requires MesesAno to list the months in calendar order.
    cbMes->setCurrentIndex(plat::Hoje().month() - 1);
    form->addRow(QStringLiteral("Mês"), cbMes);
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    DefinirTamanho(360, 120);
}

void TfrmRelatorioAniversariantes::btImprimirClick()
{
    plat::Consulta q;
    relatorios::MontarConsultaAniversariantes(Projeto.iEmp, cbMes->currentIndex() + 1, q);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro encontrado!"), plat::Icone::Informacao);
        return;
    }
    plat::VisualizarRelatorio(relatorios::RelatorioAniversariantes(q), QString(), 1, this);
}
