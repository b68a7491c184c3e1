/*
 * Lists a period's sales with totals, prints them and exports the visible grid. MontarConsulta
 * supplies the main query from Filtro, and DepoisDeFiltrar then adapts the columns, loads the sale
 * items and fills the total labels. Printing filters again and uses registros and itens, whereas
 * export takes the grid as it stands together with registros. The column order given to Iniciar is
 * shared knowledge, since columns are hidden by position.
 */
#include "frmRelatorioHistoricoVendasCliente.h"

#include "ApoioCadastros.h"
#include "ApoioRelatorios.h"
#include "ExportarGrade.h"
#include "IniciadorProcesso.h"
#include "Projeto.h"
#include "RelatoriosVendas.h"
#include "UtilitariosJanelas.h"

#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

TfrmRelatorioHistoricoVendasCliente::TfrmRelatorioHistoricoVendasCliente(QWidget* sender) : TfrmModeloRelatorioPeriodo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioHistoricoVendasCliente"));
    setWindowTitle(QStringLiteral("Histórico  de Vendas"));
    auto* rapidos = new QWidget;
    auto* hr = new QHBoxLayout(rapidos);
    hr->setContentsMargins(0, 0, 0, 0);
    btHoje = new QPushButton(QStringLiteral("Hoje"));
    btOntem = new QPushButton(QStringLiteral("Ontem"));
    btMesAtual = new QPushButton(QStringLiteral("Mês atual"));
    btMesAnterior = new QPushButton(QStringLiteral("Mês anterior"));
    int n = 0;
    for (QPushButton* b : {btHoje, btOntem, btMesAtual, btMesAnterior}) {
        hr->addWidget(b);
        // n is captured by value, so each button keeps its own number from 0 to 3 for Periodo. A
        // reference would point to a local variable that is gone once the constructor ends.
        connect(b, &QPushButton::clicked, this, [this, n] { Periodo(n); });
        ++n;
    }
    opcoes->addRow(QString(), rapidos);
    cbRelatorio = new QComboBox;
    cbRelatorio->setObjectName(QStringLiteral("cbRelatorio"));
    cbRelatorio->addItems(relatorios::ModosHistorico());
    opcoes->addRow(QStringLiteral("Relatório"), cbRelatorio);
    cbTipoVenda = new QComboBox;
    cbTipoVenda->setObjectName(QStringLiteral("cbTipoVenda"));
    cbTipoVenda->addItems(relatorios::FiltrosTipoVenda());
    opcoes->addRow(QStringLiteral("Tipo de Venda"), cbTipoVenda);
    cbSituacao = new QComboBox;
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->addItems(relatorios::SituacoesHistorico());
    opcoes->addRow(QStringLiteral("Situação"), cbSituacao);
    edCliente = relatorios::NovoCampoCodigo("edCliente", 10);
    btBuscaCliente = relatorios::NovoBotaoBusca("btBuscaCliente");
    lbCliente = new QLabel;
    opcoes->addRow(QStringLiteral("Cliente"), relatorios::LinhaCodigo(edCliente, btBuscaCliente, lbCliente));
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { edClienteExit(); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { btBuscaClienteClick(); });

    auto* totais = new QHBoxLayout;
    lbNroVendas = new QLabel;
    lbValorTotal = new QLabel;
    lbTotalDesconto = new QLabel;
    lbTotalAcrescimo = new QLabel;
    for (QLabel* l : {lbNroVendas, lbValorTotal, lbTotalDesconto, lbTotalAcrescimo})
        totais->addWidget(l);
    // The cast is not checked: it relies on the frame having given pnPrincipal a box layout. The
    // totals go in as the last item of that layout.
    static_cast<QBoxLayout*>(pnPrincipal->layout())->addLayout(totais);

    // "Imprimir" opens its menu; the frame's own button is not used.
    btImprimir->hide();
    btImprimirMenu = NovoBotao(QStringLiteral("btImprimirMenu"), QStringLiteral("Imprimir"));
    // The button is the parent of the menu and deletes it; setMenu alone would not take ownership.
    mnImprimir = new QMenu(btImprimirMenu);
    connect(mnImprimir->addAction(QStringLiteral("Imprimir")), &QAction::triggered, this, [this] { ImprimirRelatorio(); });
    connect(mnImprimir->addAction(QStringLiteral("Exportar para arquivo")), &QAction::triggered, this, [this] { ExportarArquivo(); });
    btImprimirMenu->setMenu(mnImprimir);

    // DepoisDeFiltrar hides columns 0, 1, 4, 5 and 6 of this list by number, so inserting or
    // moving an entry means adjusting those numbers. The field names are also the keys by which
    // the export finds values in registros.
    Iniciar({{QStringLiteral("Nro. Venda"), QStringLiteral("nro_venda")},
             {QStringLiteral("Data"), QStringLiteral("data_venda")},
             {QStringLiteral("Cliente"), QStringLiteral("nome_cliente")},
             {QStringLiteral("Telefone 1"), QStringLiteral("telefone1")},
             {QStringLiteral("Vendedor"), QStringLiteral("nome_vendedor")},
             {QStringLiteral("Usuário"), QStringLiteral("nome_usuario")},
             {QStringLiteral("Tipo"), QStringLiteral("tipo_venda")},
             {QStringLiteral("Desconto"), QStringLiteral("desconto"), 2},
             {QStringLiteral("Acréscimo"), QStringLiteral("acrescimo"), 2},
             {QStringLiteral("Total"), QStringLiteral("total_venda"), 2},
             {QStringLiteral("Status"), QStringLiteral("desc_status")}});
}

void TfrmRelatorioHistoricoVendasCliente::FormShow()
{
    TfrmModeloRelatorioPeriodo::FormShow();
    // Set after the base class has run, so that the current month replaces whatever dates were
    // there before.
    relatorios::PeriodoMesAtual(edInicio, edFim);
}

// Sets both date fields for a shortcut button; it does not run the filter. With today at 15 March
// 2024, 0 gives 15 March for both dates, 1 gives 14 March for both, 2 gives 1 to 31 March and 3
// gives 1 to 29 February.
void TfrmRelatorioHistoricoVendasCliente::Periodo(int rapido)
{
    const QDate hoje = plat::Hoje();
    QDate ini = hoje, fim = hoje;
    if (rapido == 1) {
        ini = fim = hoje.addDays(-1);
    } else if (rapido == 2) {
        ini = QDate(hoje.year(), hoje.month(), 1);
        // The first of the next month minus one day gives the last day of this one, whatever its
        // length and also across the end of a year.
        fim = ini.addMonths(1).addDays(-1);
    } else if (rapido == 3) {
        ini = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
        fim = ini.addMonths(1).addDays(-1);
    }
    edInicio->setDate(ini);
    edFim->setDate(fim);
}

// Reads the widgets at the moment of the call, so the main query, the items, the totals and the
// report agree only while the widgets stay unchanged between the calls. The customer comes from
// cod_cliente, which follows the field only after edClienteExit.
relatorios::TFiltroHistorico TfrmRelatorioHistoricoVendasCliente::Filtro() const
{
    relatorios::TFiltroHistorico f;
    f.empresa = Projeto.iEmp;
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    f.modo = cbRelatorio->currentIndex();
    f.tipoVenda = relatorios::LetraTipoVenda(cbTipoVenda->currentIndex());
    f.situacao = cbSituacao->currentIndex();
    f.cliente = cod_cliente;
    return f;
}

void TfrmRelatorioHistoricoVendasCliente::MontarConsulta(plat::Consulta& q)
{
    relatorios::MontarConsultaHistorico(Filtro(), q);
}

// Completes a filtering with what the main query does not bring: the items for printing and the
// totals. It expects registros to hold the new rows already, because the sales count is taken from
// it.
void TfrmRelatorioHistoricoVendasCliente::DepoisDeFiltrar()
{
    const bool soma = cbRelatorio->currentIndex() == relatorios::hSomatoria;
    // The summed mode hides sale number, date, seller, user and type. Passing the flag also shows
    // them again when another mode is filtered.
    for (int c : {0, 1, 4, 5, 6})
        grade->setColumnHidden(c, soma);
    // Emptied first, since the loop only appends and items of the previous filtering would
    // otherwise be printed too.
    itens.clear();
    plat::Consulta q;
    relatorios::MontarConsultaItensHistorico(Filtro(), q);
    q.abrir();
    for (; !q.fim(); q.proximo()) {
        QVariantMap m;
        for (int i = 0; i < q.campos(); ++i)
            m.insert(q.nomeCampo(i), q.valor(i));
        itens.append(m);
    }
    // The amounts come from TotaisHistorico with the same filter, not from adding up the grid
    // rows.
    const QVariantMap t = relatorios::TotaisHistorico(Filtro());
    lbValorTotal->setText(QStringLiteral("Valor Total: ") + plat::TextoRelatorio(t.value(QStringLiteral("total_venda")), 2));
    lbTotalDesconto->setText(QStringLiteral("Total Desconto: ") + plat::TextoRelatorio(t.value(QStringLiteral("desconto")), 2));
    lbTotalAcrescimo->setText(QStringLiteral("Total Acréscimo: ") + plat::TextoRelatorio(t.value(QStringLiteral("acrescimo")), 2));
    lbNroVendas->setText(QStringLiteral("Nro. vendas: ") + QString::number(registros.size()));
}

void TfrmRelatorioHistoricoVendasCliente::ImprimirRelatorio()
{
    // Filters again because the report receives Filtro() as it is now; rows from an earlier
    // filtering might not fit the criteria shown with them.
    btFiltrarClick();
    if (registros.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Sem dados para exibir no relatório!"), plat::Icone::Informacao);
        return;
    }
    plat::VisualizarRelatorio(relatorios::RelatorioHistorico(Filtro(), registros, itens), QString(), 1, this);
}

// Writes the visible columns of the grid to a file and opens it. Unlike printing it does not
// filter again, so the file holds the rows of the last filtering even if the criteria were edited
// since.
void TfrmRelatorioHistoricoVendasCliente::ExportarArquivo()
{
    const QString caminho =
        plat::EscolherArquivoSalvar(QStringLiteral("Exportar Histórico de vendas"), kFiltroExportarGrade, QStringLiteral("xls"), false);
    // An empty path means that no file was chosen, and nothing is written.
    if (caminho.isEmpty())
        return;
    QStringList cabecalhos;
    QList<int> colunas;
    // Keeps the original grid positions of the visible columns, because they are needed below to
    // reach both the cells and m_colunas. In the summed mode this leaves columns 2, 3, 7, 8, 9 and
    // 10.
    for (int c = 0; c < grade->columnCount(); ++c)
        if (!grade->isColumnHidden(c)) {
            colunas << c;
            cabecalhos << grade->horizontalHeaderItem(c)->text();
        }
    QList<QList<TCelulaExportacao>> linhas;
    for (int l = 0; l < grade->rowCount(); ++l) {
        QList<TCelulaExportacao> celulas;
        for (int c : colunas) {
            TCelulaExportacao cel;
            // A grid position without an item returns null and is exported as empty text.
            cel.texto = grade->item(l, c) ? grade->item(l, c)->text() : QString();
            const TColunaGrade& col = m_colunas.at(c);
            // A column with casas of zero or more is numeric. Its cell carries the displayed text
            // and also the value from registros, so the number does not depend on how the grid
            // formats it. Grid row l must be record l; sorting the grid alone would pair texts
            // with the wrong values.
            if (col.casas >= 0) {
                cel.numero = true;
                cel.valor = plat::VariantDecimal(registros.at(l).value(col.campo)).paraTexto();
            }
            celulas << cel;
        }
        linhas << celulas;
    }
    if (!GravarGrade(cabecalhos, linhas, caminho)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Formato de arquivo não suportado!"), plat::Icone::Aviso);
        // Returns before the launch below, so no program is started for a file that was not
        // written.
        return;
    }
    // xdg-open hands the file to the program the desktop associates with its type.
    IniciadorProcesso().Iniciar(QStringLiteral("xdg-open"), {caminho});
}

void TfrmRelatorioHistoricoVendasCliente::edClienteExit()
{
    // The %d marks the place of the customer code; the appended company number keeps customers of
    // other companies out of the lookup.
    BuscarDescricaoCodigo(cod_cliente, edCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Cliente"), false);
}

void TfrmRelatorioHistoricoVendasCliente::btBuscaClienteClick()
{
    const auto v = relatorios::EscolherCliente(this);
    if (!v)
        return;
    edCliente->setText(plat::VariantTexto(*v));
    // setText does not emit editingFinished, so the lookup is called here; without it Filtro would
    // go on using the previous cod_cliente.
    edClienteExit();
}
