/*
 * Shows the instalments to pay in a grid and runs the actions on the ticked ones. Control starts
 * in ExecutarControleContasPagar, which builds the form, where the supervisor prompt can still
 * refuse it, and then runs it modally. Data takes one path: the filter panel yields a
 * TFiltroContasPagar, btFiltrarClick queries it into qrContasPagar, and preencher copies that list
 * to the grid, row i showing element i. Ticks go back into the list through marcar, and the action
 * buttons read the list, not the grid. After an action the list is queried again, so the ticks
 * start out cleared.
 */
#include "frmControleContasPagar.h"

#include "ApoioFormularios.h"
#include "CodigoComBusca.h"
#include "FiltroContasPagarTela.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "frmContasPagarInclusao.h"
#include "frmContasPagarPagamento.h"
#include "frmControleContasPagarEditar.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relatorio.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QIcon>

#include <memory>

using plat::Decimal;
using plat::TBanda;
using plat::TCelula;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// Used by both the grid and the report, so a change here alters the dates in both.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// The status icons of the list: a coloured dot per display status.
QIcon iconeStatus(int cod)
{
    // One colour per code from 0 to 4. The array is static, so it is built on the first call and
    // reused for every row.
    static const QColor cores[] = {QColor(0, 150, 0), QColor(200, 0, 0), QColor(230, 140, 0), QColor(0, 90, 200),
                                   QColor(120, 120, 120)};
    QPixmap p(12, 12);
    // A new QPixmap has undefined contents; without this fill the corners around the dot could
    // show garbage.
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The clamp keeps the index inside the five colours: a code of 7 takes entry 4, the grey one,
    // and -1 takes entry 0, the green one.
    pintor.setBrush(cores[std::clamp(cod, 0, 4)]);
    pintor.setPen(Qt::NoPen);
    pintor.drawEllipse(1, 1, 10, 10);
    return QIcon(p);
}

}  // namespace

// Builds the widgets, connects them, and only then asks for the password. An exception from this
// constructor means that no form exists, so the caller has to be ready for plat::EAbort.
TfrmControleContasPagar::TfrmControleContasPagar(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmControleContasPagar"));
    setWindowTitle(QStringLiteral("Contas a Pagar"));
    DefinirTamanho(1100, 620);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGridLayout();
    layout->addLayout(filtros);
    // The panel creates the filter widgets inside this form's layout and m_filtro keeps the panel
    // alive for as long as the form. The four names are the ones this form gives to widgets of the
    // shared panel.
    m_filtro = std::make_unique<TFiltroContasPagarTela>(
        pnPrincipal, filtros, TFiltroContasPagarTela::Nomes{"rbIntervalo", "edFornecedor", "edConta", "btFiltrar"});
    // These members are only second pointers to the panel's widgets, so that the form can reach
    // them directly; the form must not delete them.
    rbTodasDatas = m_filtro->rbTodasDatas;
    rbIntervalo = m_filtro->rbIntervalo;
    cbFiltrarPor = m_filtro->cbFiltrarPor;
    edInicio = m_filtro->edInicio;
    edFim = m_filtro->edFim;
    cbCampoTexto = m_filtro->cbCampoTexto;
    edTexto = m_filtro->edTexto;
    cbSituacao = m_filtro->cbSituacao;
    edFornecedor = m_filtro->edFornecedor;
    lbFornecedor = m_filtro->lbFornecedor;
    edConta = m_filtro->edConta;
    lbConta = m_filtro->lbConta;
    buscaFornecedor = m_filtro->buscaFornecedor;
    buscaConta = m_filtro->buscaConta;
    btFiltrar = m_filtro->btFiltrar;

    grdContas = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdContas");
    // The order of the titles is the column order that preencher fills by number, 0 to 9. Column 0
    // has no title because it holds the tick. Moving a title means changing preencher, the stretch
    // column below and the column test in the cellChanged handler.
    const QStringList titulos{QString(),         QStringLiteral("Vencimento"), QStringLiteral("Fornecedor"),
                              QStringLiteral("Histórico"), QStringLiteral("Conta"), QStringLiteral("Nota"),
                              QStringLiteral("Documento"), QStringLiteral("Espécie"), QStringLiteral("Valor"),
                              QStringLiteral("Status")};
    grdContas->setColumnCount(int(titulos.size()));
    grdContas->setHorizontalHeaderLabels(titulos);
    grdContas->verticalHeader()->setVisible(false);
    grdContas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdContas->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Column 3, "Histórico", takes the width left over by the others.
    grdContas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(grdContas, 1);
    auto* detalhes = new QHBoxLayout();
    layout->addLayout(detalhes);
    // Adds a fixed caption followed by an empty named label, and returns the label so that
    // mostrarDetalhes can fill it later.
    const auto rotulo = [&](const QString& texto, const char* nome) {
        detalhes->addWidget(new QLabel(texto, pnPrincipal));
        auto* l = apoio::NovoNomeado<QLabel>(pnPrincipal, nome);
        detalhes->addWidget(l);
        return l;
    };
    lbDataPagamento = rotulo(QStringLiteral("Data Pagamento:"), "lbDataPagamento");
    lbValorPago = rotulo(QStringLiteral("Valor Pago:"), "lbValorPago");
    lbResponsavelPagamento = rotulo(QStringLiteral("Responsável:"), "lbResponsavelPagamento");
    lbDataCancelamento = rotulo(QStringLiteral("Data Cancelamento:"), "lbDataCancelamento");
    lbResponsavelCancelamento = rotulo(QStringLiteral("Responsável:"), "lbResponsavelCancelamento");
    detalhes->addStretch(1);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btEstorno = NovoBotao(QStringLiteral("btEstorno"), QStringLiteral("Estono"));
    btPagamento = NovoBotao(QStringLiteral("btPagamento"), QStringLiteral("Pagamento"));
    btRelatorio = NovoBotao(QStringLiteral("btRelatorio"), QStringLiteral("Relatório"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btAlterar = NovoBotao(QStringLiteral("btAlterar"), QStringLiteral("Alterar"));
    btIncluir = NovoBotao(QStringLiteral("btIncluir"), QStringLiteral("Incluir"));
    for (QPushButton* b : {btSair, btEstorno, btPagamento, btRelatorio, btCancelar, btAlterar, btIncluir})
        AdicionarBotao(b);

    // Connects a button to a method of this form, run through plat::ExecutarComando. The method
    // pointer is captured by value because the click comes long after this local lambda's argument
    // is gone.
    const auto ligar = [this](QPushButton* b, void (TfrmControleContasPagar::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { plat::ExecutarComando([this, m] { (this->*m)(); }); });
    };
    ligar(btFiltrar, &TfrmControleContasPagar::btFiltrarClick);
    ligar(btIncluir, &TfrmControleContasPagar::btIncluirClick);
    ligar(btAlterar, &TfrmControleContasPagar::btAlterarClick);
    ligar(btCancelar, &TfrmControleContasPagar::btCancelarClick);
    ligar(btRelatorio, &TfrmControleContasPagar::btRelatorioClick);
    ligar(btPagamento, &TfrmControleContasPagar::btPagamentoClick);
    ligar(btEstorno, &TfrmControleContasPagar::btEstornoClick);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // The signal fires both when the button is checked and when it is unchecked, so one connection
    // covers both changes of the date mode.
    connect(rbIntervalo, &QRadioButton::toggled, this, [this](bool) { m_filtro->AtualizarDatas(false); });
    // Carries a user's tick into the list. Writing items also raises cellChanged, so m_preenchendo
    // keeps the form's own writes out, and changes in columns other than 0 are ignored.
    connect(grdContas, &QTableWidget::cellChanged, this, [this](int l, int c) {
        if (!m_preenchendo && c == 0 && grdContas->item(l, 0))
            marcar(l, grdContas->item(l, 0)->checkState() == Qt::Checked);
    });
    // Only the new row matters here. It is -1 when the grid loses its current cell, and
    // mostrarDetalhes then blanks the labels.
    connect(grdContas, &QTableWidget::currentCellChanged, this, [this](int l, int, int, int) { mostrarDetalhes(l); });

    // The password prompt belongs to the main window, so this has to be tested before the call
    // below uses the pointer.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    // The id handed over here is the one later passed on to the inclusion, cancellation, payment
    // and reversal code, so none of those may run before this prompt has been confirmed. A refusal
    // leaves the constructor through plat::Abort.
    if (!frmMenu->ConfirmacaoSenha(QStringLiteral("b_acesso_cpagar_creceber"), id_usuario_contas_pagar))
        plat::Abort();
    m_filtro->AtualizarDatas(false);
}

// Defined here and not in the header, where TFiltroContasPagarTela is only declared: the
// unique_ptr needs the complete type to delete it.
TfrmControleContasPagar::~TfrmControleContasPagar() = default;

// Loads the list on showing, so the form opens with the rows of the filter's initial state.
void TfrmControleContasPagar::FormShow()
{
    TfrmModelo::FormShow();
    btFiltrarClick();
}

cpagar::TFiltroContasPagar TfrmControleContasPagar::Filtro() const
{
    return m_filtro->Filtro();
}

// Runs the query again and replaces the whole list. Each new row has selecao false, so ticks do
// not survive a reload. The action methods call this too, to show what they changed.
void TfrmControleContasPagar::btFiltrarClick()
{
    // The filter is read once, so that the SQL text and the values bound to it come from the same
    // state of the controls. The text must be set before the binding, and the binding done before
    // the query opens.
    const cpagar::TFiltroContasPagar f = Filtro();
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(cpagar::SQLContasPagar(f));
    cpagar::VincularFiltro(q, f, plat::Hoje());
    q.abrir();
    // Cleared only after the query has opened: if opening throws, the previous list and the grid
    // still match each other.
    qrContasPagar.clear();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TContaPagarLinha c;
        c.id_cpagar = q.inteiro(QStringLiteral("id_cpagar"));
        c.data = q.dataHora(QStringLiteral("data"));
        c.data_vencimento = q.data(QStringLiteral("data_vencimento"));
        c.fornecedor = q.texto(QStringLiteral("fornecedor"));
        c.descricao = q.texto(QStringLiteral("descricao"));
        c.conta_desc = q.texto(QStringLiteral("conta_desc"));
        c.nota = q.inteiro(QStringLiteral("nota"));
        c.documento = q.texto(QStringLiteral("documento"));
        // A null kind becomes -1, because 0 is itself a valid position in cpagar::Especies().
        c.especie = q.nulo(QStringLiteral("especie")) ? -1 : q.inteiro(QStringLiteral("especie"));
        c.valor = q.decimal(QStringLiteral("valor"));
        c.valor_pago = q.decimal(QStringLiteral("valor_pago"));
        c.id_situacao = q.inteiro(QStringLiteral("id_situacao"));
        c.cod_status_pag = q.inteiro(QStringLiteral("cod_status_pag"));
        c.id_caixa = q.inteiro(QStringLiteral("id_caixa"));
        c.data_pagamento = q.dataHora(QStringLiteral("data_pagamento"));
        c.usuario_pagamento = q.texto(QStringLiteral("usuario_pagamento"));
        c.data_cancelamento = q.dataHora(QStringLiteral("data_cancelamento"));
        c.usuario_cancelamento = q.texto(QStringLiteral("usuario_cancelamento"));
        qrContasPagar.append(c);
    }
    preencher();
}

// Copies the list to the grid without changing the order. marcar and mostrarDetalhes use the row
// number as an index into qrContasPagar, so the grid must not be sorted or filtered on its own.
void TfrmControleContasPagar::preencher()
{
    // Stays set during the whole fill, since each setItem raises cellChanged and would otherwise
    // be handled as a user's tick.
    m_preenchendo = true;
    // Shrinking the count deletes the surplus items, and setItem deletes the item it replaces, so
    // nothing has to be freed by hand on a reload.
    grdContas->setRowCount(int(qrContasPagar.size()));
    for (int i = 0; i < qrContasPagar.size(); ++i) {
        const TContaPagarLinha& c = qrContasPagar.at(i);
        auto* marca = new QTableWidgetItem();
        // The flags leave out ItemIsEditable, so the cell can be ticked but not typed into.
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(c.selecao ? Qt::Checked : Qt::Unchecked);
        grdContas->setItem(i, 0, marca);
        grdContas->setItem(i, 1, apoio::CelulaLeitura(c.data_vencimento.toString(kFormatoData)));
        grdContas->setItem(i, 2, apoio::CelulaLeitura(c.fornecedor));
        grdContas->setItem(i, 3, apoio::CelulaLeitura(c.descricao));
        grdContas->setItem(i, 4, apoio::CelulaLeitura(c.conta_desc));
        grdContas->setItem(i, 5, apoio::CelulaLeitura(QString::number(c.nota), true));
        grdContas->setItem(i, 6, apoio::CelulaLeitura(c.documento));
        grdContas->setItem(i, 7, apoio::CelulaLeitura(cpagar::EspecieTexto(c.especie)));
        grdContas->setItem(i, 8, apoio::CelulaLeitura(c.valor.paraTextoBrasil(2), true));
        // Text and icon follow cod_status_pag, which serves the display. The rules of the action
        // buttons test id_situacao instead.
        auto* status = apoio::CelulaLeitura(cpagar::StatusTexto(c.cod_status_pag));
        status->setIcon(iconeStatus(c.cod_status_pag));
        grdContas->setItem(i, 9, status);
    }
    m_preenchendo = false;
    // With no current cell currentRow is -1, and the maximum turns it into 0, so the first row's
    // details appear. An empty list passes -1 on purpose, to blank the labels.
    mostrarDetalhes(qrContasPagar.isEmpty() ? -1 : std::max(0, grdContas->currentRow()));
}

// Fills the labels under the grid from one row. An index outside the list, including -1, uses a
// default row, whose invalid dates and empty names leave the labels blank.
void TfrmControleContasPagar::mostrarDetalhes(int linha)
{
    const bool ha = linha >= 0 && linha < qrContasPagar.size();
    const TContaPagarLinha c = ha ? qrContasPagar.at(linha) : TContaPagarLinha();
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
    lbDataPagamento->setText(c.data_pagamento.isValid() ? c.data_pagamento.toString(formato) : QString());
    // An amount has no invalid state to test as the dates do, so ha decides whether it is shown at
    // all.
    lbValorPago->setText(ha ? c.valor_pago.paraTextoBrasil(2) : QString());
    lbResponsavelPagamento->setText(c.usuario_pagamento);
    lbDataCancelamento->setText(c.data_cancelamento.isValid() ? c.data_cancelamento.toString(formato) : QString());
    lbResponsavelCancelamento->setText(c.usuario_cancelamento);
}

// Sets the tick in the list and brings the grid into line with it. It serves both the cellChanged
// handler and calls from code; a row outside the list is ignored.
void TfrmControleContasPagar::marcar(int linha, bool marcada)
{
    if (linha < 0 || linha >= qrContasPagar.size())
        return;
    qrContasPagar[linha].selecao = marcada;
    // After a click the cell already shows the new state and is left alone. When called from code
    // the cell differs and is changed with m_preenchendo set, so that the change does not come
    // back here through cellChanged.
    if (grdContas->item(linha, 0) && (grdContas->item(linha, 0)->checkState() == Qt::Checked) != marcada) {
        m_preenchendo = true;
        grdContas->item(linha, 0)->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
        m_preenchendo = false;
    }
}

// Takes the ticks, not the highlighted row: a row that is only highlighted is not included, and
// the result can be empty.
QList<int> TfrmControleContasPagar::RegistrosSelecionados() const
{
    QList<int> r;
    for (const TContaPagarLinha& c : qrContasPagar)
        if (c.selecao)
            r << c.id_cpagar;
    return r;
}

// Tests the rows as last loaded, without asking the database. For ids 10 and 12, where row 12 has
// id_situacao 7, ContemPago gives true and ContemCancelado false. An empty id list always gives
// false, so callers must test for it separately.
bool TfrmControleContasPagar::ContemStatus(const QList<int>& Registros, int id_status) const
{
    for (const TContaPagarLinha& c : qrContasPagar)
        if (c.id_situacao == id_status && Registros.contains(c.id_cpagar))
            return true;
    return false;
}

// The inner block destroys the dialog before the list is queried again. The reload follows even
// when the user closes the dialog without adding anything.
void TfrmControleContasPagar::btIncluirClick()
{
    {
        TfrmContasPagarInclusao f(this, id_usuario_contas_pagar, 0, Decimal(), 0);
        plat::ExecModal(&f);
    }
    btFiltrarClick();
}

// Opens the editor for exactly one ticked instalment that is neither paid nor cancelled.
void TfrmControleContasPagar::btAlterarClick()
{
    const QList<int> r = RegistrosSelecionados();
    // Refuses both no tick and several, which also guarantees that r.first() below has an element.
    if (r.size() != 1) {
        avisar(QStringLiteral("É necessário selecionar apenas um registro para editar!"));
        return;
    }
    if (ContemPago(r)) {
        avisar(QStringLiteral("Não é possivel editar conta paga!"));
        return;
    }
    if (ContemCancelado(r)) {
        avisar(QStringLiteral("Não é possivel editar uma conta cancelada!"));
        return;
    }
    {
        TfrmControleContasPagarEditar f(this, r.first());
        // Must come before ExecModal, which returns only after the dialog has closed; this way the
        // form appears already in editing.
        f.btEditarClick();
        plat::ExecModal(&f);
    }
    btFiltrarClick();
}

// The situation tests let an empty selection through, so it is caught by its own test before the
// question is asked.
void TfrmControleContasPagar::btCancelarClick()
{
    const QList<int> r = RegistrosSelecionados();
    if (ContemPago(r)) {
        avisar(QStringLiteral("Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!"));
        return;
    }
    if (ContemCancelado(r)) {
        avisar(QStringLiteral("Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!"));
        return;
    }
    if (r.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma o cancelamento da(s) conta(s) selecionada(s)?")))
        return;
    // One call receives all the ticked ids together with the user confirmed when the form was
    // created.
    cpagar::CancelarContasPagar(r, id_usuario_contas_pagar);
    btFiltrarClick();
}

// Builds the report from the rows in memory, with no new query. Names in square brackets in the
// bands refer to the variables or row fields inserted under the same name, so both must be renamed
// together.
plat::TRelatorio TfrmControleContasPagar::repContasPagar() const
{
    plat::TRelatorio r;
    r.nome = QStringLiteral("repContasPagar");
    r.pagina = plat::TPaginaRelatorio::A4();
    r.variaveis.insert(QStringLiteral("impressao"), plat::Agora());
    r.variaveis.insert(QStringLiteral("sInfoFiltro"), cpagar::InfoFiltro(Filtro()));
    r.titulo = {TBanda{TCelula(QStringLiteral("RELATÓRIO DE CONTAS A PAGAR"), 0, plat::TAlinhamento::Centro)}
                    .comNegrito()
                    .comFonte(12),
                TBanda{TCelula(QStringLiteral("[sInfoFiltro]"), 0, plat::TAlinhamento::Centro)}.comLinhaAbaixo()};
    r.cabecalhoColunas = {TBanda{TCelula(QStringLiteral("EMISSAO"), 20), TCelula(QStringLiteral("VENCIMENTO"), 20),
                                TCelula(QStringLiteral("NOTA"), 16), TCelula(QStringLiteral("DOC."), 20),
                                TCelula(QStringLiteral("FORNECEDOR"), 50),
                                TCelula(QStringLiteral("VALOR"), 20, plat::TAlinhamento::Direita),
                                TCelula(QStringLiteral("VL. PAGO"), 20, plat::TAlinhamento::Direita),
                                TCelula(QStringLiteral("PAGAMENTO"), 0, plat::TAlinhamento::Direita)}
                             .comNegrito()
                             .comLinhaAbaixo()};
    // Widths and order repeat those of the column headings above, so that the values stand under
    // their titles.
    r.detalhe = {TBanda{TCelula(QStringLiteral("[emissao]"), 20), TCelula(QStringLiteral("[vencimento]"), 20),
                        TCelula(QStringLiteral("[nota]"), 16), TCelula(QStringLiteral("[documento]"), 20),
                        TCelula(QStringLiteral("[fornecedor]"), 50),
                        TCelula(QStringLiteral("[valor:2]"), 20, plat::TAlinhamento::Direita),
                        TCelula(QStringLiteral("[valor_pago:2]"), 20, plat::TAlinhamento::Direita),
                        TCelula(QStringLiteral("[pagamento]"), 0, plat::TAlinhamento::Direita)}};
    // The totals cover every loaded row, ticked or not.
    Decimal total, totalPago;
    for (const TContaPagarLinha& c : qrContasPagar) {
        total += c.valor;
        totalPago += c.valor_pago;
        r.adicionar({{QStringLiteral("emissao"), c.data.date().toString(kFormatoData)},
                     {QStringLiteral("vencimento"), c.data_vencimento.toString(kFormatoData)},
                     {QStringLiteral("nota"), c.nota},
                     {QStringLiteral("documento"), c.documento},
                     {QStringLiteral("fornecedor"), c.fornecedor},
                     {QStringLiteral("valor"), QVariant::fromValue(c.valor)},
                     {QStringLiteral("valor_pago"), QVariant::fromValue(c.valor_pago)},
                     {QStringLiteral("pagamento"),
                      c.data_pagamento.isValid() ? c.data_pagamento.date().toString(kFormatoData) : QString()}});
    }
    // The totals are known only after the loop, so they are inserted here as ready text for the
    // summary band.
    r.variaveis.insert(QStringLiteral("total"), total.paraTextoBrasil(2));
    r.variaveis.insert(QStringLiteral("total_pago"), totalPago.paraTextoBrasil(2));
    // The label's width is the sum of the five columns before the amount, 20 + 20 + 16 + 20 + 50 =
    // 126, which puts the totals under VALOR and VL. PAGO. A changed column width has to be
    // changed here too.
    r.resumo = {TBanda{TCelula(QStringLiteral("TOTAL"), 126).comNegrito(),
                        TCelula(QStringLiteral("[total]"), 20, plat::TAlinhamento::Direita).comNegrito(),
                        TCelula(QStringLiteral("[total_pago]"), 20, plat::TAlinhamento::Direita).comNegrito()}
                     .comLinhaAcima()};
    r.rodapePagina = {TBanda{TCelula(QStringLiteral("Página [PAGINA] / [PAGINAS]"), 60),
                             TCelula(QStringLiteral("[impressao]"), 0, plat::TAlinhamento::Direita)}
                          .comFonte(7)
                          .comLinhaAcima()};
    return r;
}

// Printing depends on loaded rows, not on ticks.
void TfrmControleContasPagar::btRelatorioClick()
{
    if (qrContasPagar.isEmpty()) {
        avisar(QStringLiteral("Sem dados para exibir no relatório!"));
        return;
    }
    plat::VisualizarRelatorio(repContasPagar(), QString(), 1, this);
}

// Paid and cancelled instalments are refused before the payment form is created, and a single such
// row blocks the whole selection.
void TfrmControleContasPagar::btPagamentoClick()
{
    const QList<int> r = RegistrosSelecionados();
    if (ContemPago(r)) {
        avisar(QStringLiteral("Não é possivel efetuar o pagamento pois uma conta já paga foi selecionada!"));
        return;
    }
    if (ContemCancelado(r)) {
        avisar(QStringLiteral("Não é possivel efetuar o pagamento pois uma conta cancelada foi selecionada!"));
        return;
    }
    if (r.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    {
        // Declared outside the try so that only the construction is covered by the catch. A
        // payment form that aborts while being built ends the click without a message or a reload,
        // as nothing was changed.
        std::unique_ptr<TfrmContasPagarPagamento> f;
        try {
            f = std::make_unique<TfrmContasPagarPagamento>(this, r, id_usuario_contas_pagar);
        } catch (const plat::EAbort&) {
            return;
        }
        plat::ExecModal(f.get());
    }
    btFiltrarClick();
}

// Reverses payments, so here it is the unpaid instalments, id_situacao 4, that block the
// selection.
void TfrmControleContasPagar::btEstornoClick()
{
    const QList<int> r = RegistrosSelecionados();
    if (ContemNaoPago(r)) {
        avisar(QStringLiteral("Não é possivel estornar a(s) conta(s) pois uma conta não paga foi selecionada!"));
        return;
    }
    if (ContemCancelado(r)) {
        avisar(QStringLiteral("Não é possivel estornar a(s) conta(s) pois uma conta cancelada foi selecionada!"));
        return;
    }
    if (r.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    // Becomes true when at least one ticked row has an id_caixa above 0. Ticked rows with id_caixa
    // 0 and 0 give false, 0 and 15 give true, and rows without a tick do not count.
    bool caixa = false;
    for (const TContaPagarLinha& c : qrContasPagar)
        caixa = caixa || (c.selecao && c.id_caixa > 0);
    // An iIDCaixa of 0 means that no cash register is open. That matters only if a ticked payment
    // went through one; other payments can be reversed without it.
    if (Projeto.iIDCaixa == 0 && caixa) {
        avisar(QStringLiteral("Não é possivel estornar a(s) conta(s) pois o método de pagamento selecionado de uma das conta "
                              "foi CAIXA e não existe caixa aberto para receber o estorno!"));
        return;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma o estono da(s) conta(s) selecionada(s)?")))
        return;
    // The tests above used the loaded rows, which may be out of date by now. When the reversal
    // reports a changed instalment or a closed cash register, the reason is shown and the list
    // reloaded, skipping the success message.
    try {
        cpagar::EstornarContas(r, Projeto.iIDCaixa, id_usuario_contas_pagar, plat::Agora());
    } catch (const cpagar::EContaAlterada& e) {
        avisar(e.mensagem());
        btFiltrarClick();
        return;
    } catch (const ECaixaNaoAberto& e) {
        avisar(e.mensagem());
        btFiltrarClick();
        return;
    }
    avisar(QStringLiteral("Conta(s) estornada(s) com sucesso!"));
    btFiltrarClick();
}

void ExecutarControleContasPagar(QWidget* owner)
{
    // Only the construction is inside the try: an abort there is the refused password. Exceptions
    // raised while the form runs are not caught here.
    std::unique_ptr<TfrmControleContasPagar> f;
    try {
        f = std::make_unique<TfrmControleContasPagar>(owner);
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
}
