/*
 * Lists the company's sales in status 21 and takes the chosen one back for this terminal. FormShow
 * calls abrir, which fills qrPesquisavendabalcao and the grid in the same order, so a grid row
 * number is also the index in the list. btConfirmaClick relies on that to find the sale, then asks
 * and calls balcao::Retomar. Only a successful call sets ven_001 and emp_001; the other ways out
 * close the form with Tag 0.
 */
#include "frmPesquisavendabalcao1.h"

#include "Projeto.h"
#include "Utilitarios.h"
#include "VendaBalcao.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString cAtencao = QStringLiteral("Atenção");
}

TfrmPesquisavendabalcao1::TfrmPesquisavendabalcao1(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmPesquisavendabalcao1"));
    setWindowTitle(QStringLiteral("Pesquisa Vendas Balcão"));
    DefinirTamanho(560, 360);
    auto* layout = new QVBoxLayout(pnPrincipal);
    grdVendas = new QTableWidget(0, 3, pnPrincipal);
    grdVendas->setObjectName(QStringLiteral("grdVendas"));
    grdVendas->setHorizontalHeaderLabels({QStringLiteral("Venda"), QStringLiteral("Cliente"), QStringLiteral("Valor R$")});
    grdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One selected row at most, and no editing: the current row alone tells which sale is meant.
    grdVendas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVendas->verticalHeader()->setVisible(false);
    grdVendas->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdVendas, 1);
    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Finalizar Venda"));
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // A double click takes the same path as the button, question included.
    connect(grdVendas, &QTableWidget::cellDoubleClicked, this,
            [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
}

TfrmPesquisavendabalcao1::~TfrmPesquisavendabalcao1() = default;

// The list is a snapshot read without reserving anything, so another terminal may take a sale
// while it is on screen. Retomar settles that later.
void TfrmPesquisavendabalcao1::abrir()
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("SELECT * FROM VENDA WHERE SIT_001=21 and emp_001=:emp_001 order by ven_001"));
    q.parametro(QStringLiteral("emp_001"), Projeto.iEmp);
    q.abrir();
    qrPesquisavendabalcao.clear();
    for (q.primeiro(); !q.fim(); q.proximo())
        qrPesquisavendabalcao.append({q.inteiro(QStringLiteral("ven_001")), q.inteiro(QStringLiteral("emp_001")),
                                      q.texto(QStringLiteral("nome_cliente")), q.decimal(QStringLiteral("ven_009"))});
    // The grid must stay unsorted. If its rows were reordered, the row number would pick a
    // different sale from qrPesquisavendabalcao.
    grdVendas->setRowCount(int(qrPesquisavendabalcao.size()));
    for (int i = 0; i < qrPesquisavendabalcao.size(); ++i) {
        const TVendaEspera& v = qrPesquisavendabalcao.at(i);
        grdVendas->setItem(i, 0, new QTableWidgetItem(QString::number(v.ven_001)));
        grdVendas->setItem(i, 1, new QTableWidgetItem(v.nome_cliente));
        auto* valor = new QTableWidgetItem(QStringLiteral("R$ ") + v.ven_009.paraTextoBrasil(2));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdVendas->setItem(i, 2, valor);
    }
    // Sales come in ascending ven_001, so the last row is the newest: 3 sales select row 2. With
    // none the argument is -1, which DefinirLinhaAtual ignores.
    DefinirLinhaAtual(int(qrPesquisavendabalcao.size()) - 1);
}

// Gives -1 when no row is current, as in an empty grid, so callers must check the range.
int TfrmPesquisavendabalcao1::LinhaAtual() const
{
    return grdVendas->currentRow();
}

void TfrmPesquisavendabalcao1::DefinirLinhaAtual(int linha)
{
    if (linha >= 0 && linha < grdVendas->rowCount())
        grdVendas->setCurrentCell(linha, 0);
}

void TfrmPesquisavendabalcao1::FormShow()
{
    TfrmModelo::FormShow();
    abrir();
    grdVendas->setFocus(Qt::OtherFocusReason);
}

// Having no sale to take and answering no to the question both close the form, rather than return
// to the list.
void TfrmPesquisavendabalcao1::btConfirmaClick()
{
    const int linha = LinhaAtual();
    if (qrPesquisavendabalcao.isEmpty() || linha < 0 || linha >= qrPesquisavendabalcao.size()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Não existe vendas a serem fechadas! "), plat::Icone::Pergunta);
        Tag = 0;
        reject();
        return;
    }
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Deseja realmente retornar a essa venda?"))) {
        Tag = 0;
        reject();
        return;
    }
    const TVendaEspera v = qrPesquisavendabalcao.at(linha);
    if (!balcao::Retomar(v.emp_001, v.ven_001, NomeComputador())) {
        Tag = 0;
        // The form is rejected before the message appears, so the cashier is not left with a list
        // that is out of date.
        reject();
        plat::MostrarMensagem(cAtencao, balcao::MensagemVendaNaoEmEspera(), plat::Icone::Informacao);
        return;
    }
    // Set only after the sale was really taken back, so a refusal leaves both at the value they
    // had.
    ven_001 = v.ven_001;
    emp_001 = v.emp_001;
    Confirmar();
}

void TfrmPesquisavendabalcao1::btCancelaClick()
{
    Tag = 0;
    reject();
}
