/*
 * Runs the report chosen in cbRelatorio and shows it in the preview or writes it as a PDF. The
 * index of that combo steers the whole form: which filters are enabled, which of them Filtro
 * passes on, and which path btImprimirClick takes. Fiscal reports go through GeraRelatorioCFe with
 * a local query; the others keep their query in m_query and end in Mostrar. The customer and CFOP
 * used by the queries are the numbers stored by the exit handlers of their fields, not the text on
 * screen.
 */
#include "frmRelatorioVendas.h"

#include "ApoioCadastros.h"
#include "ApoioRelatorios.h"
#include "ConfigArquivo.h"
#include "Projeto.h"
#include "UtilitariosJanelas.h"
#include "frmMenu.h"

#include <Mensagens.h>
#include <RelatorioPdf.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

// Builds the widgets, connects them, and then loads the lists from the database. An i_relatorio
// outside the list, such as -1, selects the first report.
TfrmRelatorioVendas::TfrmRelatorioVendas(QWidget* sender, int i_relatorio) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioVendas"));
    setWindowTitle(QStringLiteral("Relatórios"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* form = new QFormLayout;
    v->addLayout(form);
    cbRelatorio = new QComboBox;
    cbRelatorio->setObjectName(QStringLiteral("cbRelatorio"));
    cbRelatorio->addItems(relatorios::RelatoriosVendas());
    form->addRow(QStringLiteral("Relatório"), cbRelatorio);
    edInicio = relatorios::NovoCampoData("edInicio");
    edFim = relatorios::NovoCampoData("edFim");
    form->addRow(QStringLiteral("Início"), edInicio);
    form->addRow(QStringLiteral("Fim"), edFim);
    cbCategoria = new QComboBox;
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    form->addRow(QStringLiteral("Categoria"), cbCategoria);
    cbGarcom = new QComboBox;
    cbGarcom->setObjectName(QStringLiteral("cbGarcom"));
    form->addRow(QStringLiteral("Garçon"), cbGarcom);
    cbFiltrarPor = new QComboBox;
    cbFiltrarPor->setObjectName(QStringLiteral("cbFiltrarPor"));
    cbFiltrarPor->addItems(relatorios::FiltrosTipoVenda());
    form->addRow(QStringLiteral("Filtrar por"), cbFiltrarPor);
    cbImpressora = new QComboBox;
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    cbImpressora->addItems({QStringLiteral("Gráfica A4"), QStringLiteral("Térmica (bobina)")});
    form->addRow(QStringLiteral("Impressora"), cbImpressora);

    gbFiltroNFe = new QGroupBox(QStringLiteral("Filtro NFe"));
    auto* fn = new QFormLayout(gbFiltroNFe);
    edCliente = relatorios::NovoCampoCodigo("edCliente", 10);
    btBuscaCliente = relatorios::NovoBotaoBusca("btBuscaCliente");
    lbCliente = new QLabel;
    fn->addRow(QStringLiteral("Cliente"), relatorios::LinhaCodigo(edCliente, btBuscaCliente, lbCliente));
    edCFOP = relatorios::NovoCampoCodigo("edCFOP", 4);
    btBuscaCFOP = relatorios::NovoBotaoBusca("btBuscaCFOP");
    lbCFOP = new QLabel;
    fn->addRow(QStringLiteral("CFOP"), relatorios::LinhaCodigo(edCFOP, btBuscaCFOP, lbCFOP));
    v->addWidget(gbFiltroNFe);

    gbFornecedor = new QGroupBox(QStringLiteral("Fornecedor"));
    auto* ff = new QFormLayout(gbFornecedor);
    // This is a plain line edit with no validator set here, so it accepts letters too;
    // btImprimirClick checks that the text is a number before the supplier report runs.
    edFornecedor = new QLineEdit;
    edFornecedor->setObjectName(QStringLiteral("edFornecedor"));
    edFornecedor->setMaxLength(10);
    edFornecedor->setFixedWidth(90);
    btBuscaFornecedor = relatorios::NovoBotaoBusca("btBuscaFornecedor");
    lbFornecedor = new QLabel;
    ff->addRow(QStringLiteral("Fornecedor"), relatorios::LinhaCodigo(edFornecedor, btBuscaFornecedor, lbFornecedor));
    v->addWidget(gbFornecedor);
    v->addStretch();

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(cbRelatorio, &QComboBox::currentIndexChanged, this, [this] { AplicarHabilitacao(); });
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { edClienteExit(); });
    connect(edCFOP, &QLineEdit::editingFinished, this, [this] { edCFOPExit(); });
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { edFornecedorExit(); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { btBuscaClienteClick(); });
    connect(btBuscaCFOP, &QPushButton::clicked, this, [this] { btBuscaCFOPClick(); });
    connect(btBuscaFornecedor, &QPushButton::clicked, this, [this] { btBuscaFornecedorClick(); });

    // The company's categories in the order the database gives them, after "(TODAS)".
    cbCategoria->addItem(QStringLiteral("(TODAS)"), 0);
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    for (; !q.fim(); q.proximo())
        cbCategoria->addItem(q.texto(QStringLiteral("cat_002")), q.inteiro(QStringLiteral("cat_001")));
    // The waiter list holds names without ids, so the filter works by name. Index 0 is the entry
    // for everyone, and Filtro passes a name on only for a higher index; blank names are left out
    // by the query.
    cbGarcom->addItem(QStringLiteral("(Todos)"));
    plat::Consulta u;
    u.definirSQL(QStringLiteral("select usu_002 from usuarios where coalesce(usu_002, '') <> '' order by usu_002"));
    u.abrir();
    for (; !u.fim(); u.proximo())
        cbGarcom->addItem(u.texto(QStringLiteral("usu_002")));
    cbRelatorio->setCurrentIndex(i_relatorio >= 0 && i_relatorio < cbRelatorio->count() ? i_relatorio : 0);
    relatorios::PeriodoMesAtual(edInicio, edFim);
    // Needed although currentIndexChanged is connected: when the chosen report is index 0, the
    // index does not change and no signal comes, so the filters would keep their initial enabled
    // state.
    AplicarHabilitacao();
    DefinirTamanho(528, 600);
}

// Puts the period back to the default on every show, so dates typed during an earlier showing are
// replaced, while the chosen report and its other filters stay.
void TfrmRelatorioVendas::FormShow()
{
    TfrmModelo::FormShow();
    relatorios::PeriodoMesAtual(edInicio, edFim);
    AplicarHabilitacao();
}

// Enables the filters that the selected report uses. The numbers are positions in the list from
// RelatoriosVendas(), and Filtro repeats the category and sale type sets, so a change in one place
// has to be made in the other. For example, index 3 leaves only the supplier group on among these
// four, and index 4 only cbFiltrarPor.
void TfrmRelatorioVendas::AplicarHabilitacao()
{
    const int i = cbRelatorio->currentIndex();
    cbCategoria->setEnabled(i == 0 || i == 1 || i == 2 || i == 20);
    cbFiltrarPor->setEnabled(i == 0 || i == 1 || i == 2 || i == 4 || i == 5);
    gbFiltroNFe->setEnabled(i == 15 || i == 16);
    gbFornecedor->setEnabled(i == 3);
}

// Gathers the form's values for the query builder. Category, sale type and waiter are filled only
// for the reports that use them and otherwise keep the defaults of the structure, so a choice left
// in a disabled combo has no effect. Supplier, customer and CFOP are passed for every report.
relatorios::TFiltroRelatorioVendas TfrmRelatorioVendas::Filtro() const
{
    relatorios::TFiltroRelatorioVendas f;
    const int i = cbRelatorio->currentIndex();
    f.empresa = Projeto.iEmp;
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    // The item data is the cat_001 stored with each name, and 0 for "(TODAS)".
    if (i == 0 || i == 1 || i == 2 || i == 20)
        f.categoria = cbCategoria->currentData().toInt();
    if (i == 0 || i == 1 || i == 2 || i == 4 || i == 5)
        f.tipoVenda = relatorios::LetraTipoVenda(cbFiltrarPor->currentIndex());
    if ((i == 4 || i == 5) && cbGarcom->currentIndex() > 0)
        f.garcom = cbGarcom->currentText();
    // toInt gives 0 for an empty or non-numeric field, so a blank supplier is passed as 0.
    f.fornecedor = edFornecedor->text().trimmed().toInt();
    f.cliente = cod_cliente;
    f.cfop = QString::number(cfop);
    return f;
}

// Closes the query before binding, so one that was already open runs again with the current
// values. It needs a query whose SQL is already set.
bool TfrmRelatorioVendas::PreparaQuery(plat::Consulta& query)
{
    query.fechar();
    query.parametro(QStringLiteral("emp"), Projeto.iEmp);
    query.parametro(QStringLiteral("dtini"), QDateTime(edInicio->date(), QTime(0, 0)));
    // The end is midnight of the following day, which takes in the whole last day: for 1 to 31
    // March, dtini is 1 March 00:00 and dtfim is 1 April 00:00, so a sale at 23:59 on the 31st
    // lies before the bound.
    query.parametro(QStringLiteral("dtfim"), QDateTime(edFim->date().addDays(1), QTime(0, 0)));
    query.abrir();
    return !query.vazia();
}

// Needs an open query. Filtro is read again here for the report, which matches the query because
// both happen within the same click.
void TfrmRelatorioVendas::Mostrar(int indice, plat::Consulta& q)
{
    // The roll is used only when it is selected and the report has a roll layout; otherwise the
    // report falls back to A4 without a message.
    const bool bobina = cbImpressora->currentIndex() == 1 && relatorios::TemModeloBobina(indice);
    plat::TRelatorio r = relatorios::RelatorioVendas(indice, Filtro(), bobina, q);
    QString impressora;
    // The configured roll printer is looked up only for the roll layout and only while the main
    // menu form exists, since the settings file path comes from it. In the other cases the printer
    // name stays empty.
    if (bobina && frmMenu)
        impressora = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), frmMenu->arquivoCFG(), QString());
    plat::VisualizarRelatorio(r, impressora, 1, this);
}

// The common path for reports that are not fiscal: build the query, open it, and either tell the
// user there is no data or show the result. The query lives in m_query, so it outlasts this call
// and is destroyed when the next run replaces it or the form is destroyed.
void TfrmRelatorioVendas::Rodar(int indice)
{
    m_query = std::make_unique<plat::Consulta>();
    relatorios::MontarConsultaVendas(indice, Filtro(), *m_query);
    m_query->abrir();
    if (m_query->vazia()) {
        plat::MostrarMensagem(kAtencao, relatorios::MensagemSemDadosVendas(indice), plat::Icone::Informacao);
        return;
    }
    Mostrar(indice, *m_query);
}

void TfrmRelatorioVendas::MontaSqlProdVendidos() { Rodar(relatorios::rvProdutosVendidos); }
void TfrmRelatorioVendas::MontaSqlProdVendidosAgrupado() { Rodar(relatorios::rvProdutosVendidosData); }
void TfrmRelatorioVendas::MontaSqlProdCancelados() { Rodar(relatorios::rvProdutosCancelados); }

// Follows the same path as Rodar, except that the query is opened through PreparaQuery, which
// binds the company and the period itself. Returns whether the report was shown.
bool TfrmRelatorioVendas::GeraRelatorioResumoFinanceiro()
{
    m_query = std::make_unique<plat::Consulta>();
    relatorios::MontarConsultaVendas(relatorios::rvResumoFinanceiro, Filtro(), *m_query);
    if (!PreparaQuery(*m_query)) {
        plat::MostrarMensagem(kAtencao, relatorios::MensagemSemDadosVendas(19), plat::Icone::Informacao);
        return false;
    }
    Mostrar(relatorios::rvResumoFinanceiro, *m_query);
    return true;
}

// The filter is built from the arguments and not from Filtro, so the dates and the CFOP do not
// depend on the form's fields. No message is shown for an empty list; the caller decides what to
// do with false.
bool TfrmRelatorioVendas::GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final,
                                           const QString& tipo_fiscal, bool exporta_pdf, const QString& caminho_pdf,
                                           const QString& cfop_rep)
{
    relatorios::TFiltroRelatorioVendas f;
    f.empresa = Projeto.iEmp;
    f.inicio = data_inicial;
    f.fim = data_final;
    // A PDF run passes 0, so a customer left selected on the form does not carry over into the
    // file.
    f.cliente = exporta_pdf ? 0 : cod_cliente;
    // A blank CFOP becomes "0", the same text Filtro produces when none has been chosen.
    f.cfop = cfop_rep.trimmed().isEmpty() ? QStringLiteral("0") : cfop_rep.trimmed();
    // The two NF-e lists leave tipoFiscal at its default, whatever the caller passed.
    if (indice_rel != relatorios::rvNFeAutorizadas && indice_rel != relatorios::rvNFeCanceladas)
        f.tipoFiscal = tipo_fiscal;
    plat::Consulta q;
    relatorios::MontarConsultaVendas(indice_rel, f, q);
    q.abrir();
    // Leaving here, before the folder is made, is what keeps an empty list from creating a folder
    // or a file.
    if (q.vazia())
        return false;
    // The false asks for the A4 layout: cbImpressora is not consulted for fiscal lists.
    plat::TRelatorio r = relatorios::RelatorioVendas(indice_rel, f, false, q);
    if (exporta_pdf) {
        // mkpath creates the missing parent folders too, and succeeds when the folder already
        // exists.
        QDir().mkpath(QFileInfo(caminho_pdf).absolutePath());
        plat::SalvarRelatorioPdf(r, caminho_pdf);
    } else {
        plat::VisualizarRelatorio(r, QString(), 1, this);
    }
    return true;
}

// Checks the supplier, then sends fiscal reports to GeraRelatorioCFe and the rest to the switch.
// The fiscal test has to come before the switch, whose default would send those reports through
// Rodar.
void TfrmRelatorioVendas::btImprimirClick()
{
    const int i = cbRelatorio->currentIndex();
    if (i == relatorios::rvProdutosFornecedor) {
        bool ok = true;
        const QString t = edFornecedor->text().trimmed();
        // An empty supplier is accepted and reaches the query as 0. "12a" is refused, and so is
        // 9999999999, which fits the ten characters but not an int.
        if (!t.isEmpty())
            t.toInt(&ok);
        if (!ok) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Fornecedor inválido, Por favor informe um fornecedor válido"),
                                  plat::Icone::Aviso);
            edFornecedor->setFocus();
            return;
        }
    }
    // GeraRelatorioCFe only returns false for an empty list, so the message for the user is given
    // here.
    if (relatorios::EhRelatorioFiscal(i)) {
        if (!GeraRelatorioCFe(i, edInicio->date(), edFim->date(), relatorios::TipoFiscalRelatorio(i), false, QString(),
                              QString::number(cfop)))
            plat::MostrarMensagem(kAtencao, relatorios::MensagemSemDadosVendas(i), plat::Icone::Informacao);
        return;
    }
    switch (i) {
    case relatorios::rvProdutosVendidos: MontaSqlProdVendidos(); break;
    case relatorios::rvProdutosVendidosData: MontaSqlProdVendidosAgrupado(); break;
    case relatorios::rvProdutosCancelados: MontaSqlProdCancelados(); break;
    case relatorios::rvResumoFinanceiro: GeraRelatorioResumoFinanceiro(); break;
    default: Rodar(i); break;
    }
}

void TfrmRelatorioVendas::edClienteExit()
{
    BuscarDescricaoCodigo(cod_cliente, edCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Cliente"), false);
}

void TfrmRelatorioVendas::edCFOPExit()
{
    // The code stands in quotes in the pattern, so the database gets it as a text literal although
    // cfop holds it as an int.
    BuscarDescricaoCodigo(cfop, edCFOP, lbCFOP, QStringLiteral("select cfop_descricao from cfop where cfop_codigo='%d' "),
                          QStringLiteral("CFOP"), false);
}

// Only refreshes the name beside the field. The code is not stored, because Filtro parses the text
// again; a blank, non-numeric or unknown code leaves the label empty.
void TfrmRelatorioVendas::edFornecedorExit()
{
    lbFornecedor->clear();
    bool ok = false;
    const int codigo = edFornecedor->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select nome_fantasia from fornecedor where id_empresa = :emp and id_fornecedor = :forn"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("forn"), codigo);
    q.abrir();
    if (!q.vazia())
        lbFornecedor->setText(q.texto(QStringLiteral("nome_fantasia")));
}

void TfrmRelatorioVendas::btBuscaClienteClick()
{
    const auto v = relatorios::EscolherCliente(this);
    if (!v)
        return;
    // Setting the text from code does not emit editingFinished, so the exit handler is called to
    // update cod_cliente and the label. The CFOP and supplier searches below do the same for their
    // fields.
    edCliente->setText(plat::VariantTexto(*v));
    edClienteExit();
}

void TfrmRelatorioVendas::btBuscaCFOPClick()
{
    const auto v = cadastros::EscolherRegistro(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                                               {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, QString());
    if (!v)
        return;
    edCFOP->setText(plat::VariantTexto(*v));
    edCFOPExit();
}

void TfrmRelatorioVendas::btBuscaFornecedorClick()
{
    // The company condition is handed over apart from the select, so the search lists only this
    // company's suppliers.
    const auto v = cadastros::EscolherRegistro(
        this, QStringLiteral(" select id_fornecedor, nome_fantasia,razao_social from fornecedor  "), {0, 1, 2},
        {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão Social")}, 1,
        QStringLiteral(" id_empresa=") + QString::number(Projeto.iEmp));
    if (!v)
        return;
    edFornecedor->setText(plat::VariantTexto(*v));
    edFornecedorExit();
}
