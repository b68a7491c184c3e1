/*
 * Lists the company's incoming invoices by a filter and starts their entry, change, deletion, XML
 * import and posting. Filtro gathers the fields, SQLNotaEntrada and VincularFiltroNotaEntrada turn
 * them into a query with its parameters, btFiltrarClick loads the rows into qrNotaEntrada and
 * preencher draws them, so grid row i is element i of that list. The handlers that work on one
 * note take it from NotaAtual and fill the list again afterwards, since other forms or the
 * nfentrada functions do the real work. Posting also needs an account from ContaDasDuplicatas when
 * the note has instalments.
 */
#include "frmControleNotaFiscalEntrada.h"

#include "ApoioFormularios.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmBuscaRegistro.h"
#include "frmContaPagarNota.h"
#include "frmControleNotaFiscalEntradaImportacao.h"
#include "frmDetalheNotaFiscalEntrada.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

}  // namespace

// Builds the text with named parameters only; no typed value is put into it. Each optional
// condition added here has its counterpart in VincularFiltroNotaEntrada, tested in the same way,
// so a change to one function has to be made in the other.
QString SQLNotaEntrada(const TFiltroNotaEntrada& f)
{
    // The left joins keep a note in the list even when its supplier or CFOP has no row of its own.
    // The supplier is matched by company as well as by code.
    QString sql = QStringLiteral(
        "select ne.id_nota_entrada, ne.id_fornecedor, f.razao_social as nome_fornecedor, ne.serie, ne.numero, ne.cfop, "
        "ne.valor_total, ne.valor_desconto, ne.valor_base_icms, ne.valor_icms, ne.id_situacao, ne.data_entrada "
        "from nota_entrada ne left join fornecedor f on f.id_fornecedor = ne.id_fornecedor and f.id_empresa = ne.id_empresa "
        "left join cfop c on c.cfop_codigo = ne.cfop "
        "where ne.id_empresa = :emp");
    // The upper limit is exclusive and data_fim is bound as the day after the chosen one, so a
    // time of day stored on the last day does not drop the note.
    sql += f.tipo_data == TFiltroNotaEntrada::Emissao
               ? QStringLiteral(" and ne.data_emissao >= :data_inicio and ne.data_emissao < :data_fim")
               : QStringLiteral(" and ne.data_entrada >= :data_inicio and ne.data_entrada < :data_fim");
    if (f.cod_fornecedor != 0)
        sql += QStringLiteral(" and ne.id_fornecedor = :id_fornecedor");
    // Any other value of situacao, such as Todas, adds no condition and brings the notes of both
    // situations.
    if (f.situacao == TFiltroNotaEntrada::EmDigitacao)
        sql += QStringLiteral(" and ne.id_situacao = 0");
    else if (f.situacao == TFiltroNotaEntrada::Lancada)
        sql += QStringLiteral(" and ne.id_situacao = 1");
    if (!f.cfop.trimmed().isEmpty())
        sql += QStringLiteral(" and ne.cfop = :cfop");
    return sql + QStringLiteral(" order by ne.data_entrada, ne.numero");
}

// Gives a value to each parameter SQLNotaEntrada wrote for the same filter. Pass both functions
// the same `f`: the supplier and the CFOP are bound only under the conditions that put them into
// the text.
void VincularFiltroNotaEntrada(plat::Consulta& q, const TFiltroNotaEntrada& f)
{
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("data_inicio"), f.inicio);
    // A filter from 01/03 to 31/03 binds data_fim as 01/04, which the text compares with "<", so
    // the whole of 31/03 is included.
    q.parametro(QStringLiteral("data_fim"), f.fim.addDays(1));
    if (f.cod_fornecedor != 0)
        q.parametro(QStringLiteral("id_fornecedor"), f.cod_fornecedor);
    if (!f.cfop.trimmed().isEmpty())
        q.parametro(QStringLiteral("cfop"), f.cfop.trimmed());
}

TfrmControleNotaFiscalEntrada::TfrmControleNotaFiscalEntrada(QWidget* sender, int usuario)
    : TfrmModelo(sender), id_usuario_nota(usuario)
{
    setObjectName(QStringLiteral("frmControleNotaFiscalEntrada"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada"));
    DefinirTamanho(1100, 600);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGridLayout();
    layout->addLayout(filtros);
    filtros->addWidget(new QLabel(QStringLiteral("Data:"), pnPrincipal), 0, 0);
    cbTipoData = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbTipoData");
    // Filtro passes the combo's index on as tipo_data, so the order of these items must follow the
    // constants of TFiltroNotaEntrada.
    cbTipoData->addItems({QStringLiteral("Entrada"), QStringLiteral("Emissão")});
    filtros->addWidget(cbTipoData, 0, 1);
    edInicio = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edInicio");
    edFim = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edFim");
    for (QDateEdit* d : {edInicio, edFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    filtros->addWidget(edInicio, 0, 2);
    filtros->addWidget(new QLabel(QStringLiteral("a"), pnPrincipal), 0, 3);
    filtros->addWidget(edFim, 0, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor:"), pnPrincipal), 1, 0);
    edFornecedor = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edFornecedor");
    auto* btBuscaFornecedor = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaFornecedor");
    btBuscaFornecedor->setText(QStringLiteral("..."));
    btBuscaFornecedor->setAutoDefault(false);
    lbFornecedor = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbFornecedor");
    filtros->addWidget(edFornecedor, 1, 1);
    filtros->addWidget(btBuscaFornecedor, 1, 2);
    filtros->addWidget(lbFornecedor, 1, 3, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("CFOP:"), pnPrincipal), 2, 0);
    edCfop = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCfop");
    edCfop->setMaxLength(4);
    auto* btBuscaCfop = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaCfop");
    btBuscaCfop->setText(QStringLiteral("..."));
    btBuscaCfop->setAutoDefault(false);
    lbCfop = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCfop");
    filtros->addWidget(edCfop, 2, 1);
    filtros->addWidget(btBuscaCfop, 2, 2);
    filtros->addWidget(lbCfop, 2, 3, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Situação:"), pnPrincipal), 3, 0);
    cbSituacao = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbSituacao");
    // As with the date type, the index itself becomes the filter's situacao; a new item or another
    // order needs the matching constants.
    cbSituacao->addItems({QStringLiteral("Todas"), QStringLiteral("Em digitação"), QStringLiteral("Lançada")});
    filtros->addWidget(cbSituacao, 3, 1);
    btFiltrar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btFiltrar");
    btFiltrar->setText(QStringLiteral("Filtrar"));
    btFiltrar->setAutoDefault(false);
    // The button spans the four filter rows, and the empty column 5 before it takes the spare
    // width, which keeps the button at the right edge.
    filtros->addWidget(btFiltrar, 0, 6, 4, 1);
    filtros->setColumnStretch(5, 1);

    grdNotas = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdNotas");
    const QStringList titulos{QStringLiteral("Número"),      QStringLiteral("Série"),     QStringLiteral("Data Entrada"),
                              QStringLiteral("Fornecedor"),  QStringLiteral("CFOP"),      QStringLiteral("Valor Total"),
                              QStringLiteral("Desconto"),    QStringLiteral("Base ICMS"), QStringLiteral("Valor ICMS"),
                              QStringLiteral("Situação")};
    grdNotas->setColumnCount(int(titulos.size()));
    grdNotas->setHorizontalHeaderLabels(titulos);
    grdNotas->verticalHeader()->setVisible(false);
    grdNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdNotas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(grdNotas, 1);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImportarXML = NovoBotao(QStringLiteral("btImportarXML"), QStringLiteral("Importar XML"));
    btLancarNota = NovoBotao(QStringLiteral("btLancarNota"), QStringLiteral("Lançar Nota"));
    btAlterar = NovoBotao(QStringLiteral("btAlterar"), QStringLiteral("Alterar"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"));
    btIncluir = NovoBotao(QStringLiteral("btIncluir"), QStringLiteral("Incluir"));
    for (QPushButton* b : {btSair, btImportarXML, btLancarNota, btAlterar, btExcluir, btIncluir})
        AdicionarBotao(b);

    // Connects a button to a method of the form so that the method runs inside
    // plat::ExecutarComando. The method pointer is captured by value because the connection
    // outlives this lambda's call.
    const auto ligar = [this](QPushButton* b, void (TfrmControleNotaFiscalEntrada::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { plat::ExecutarComando([this, m] { (this->*m)(); }); });
    };
    ligar(btFiltrar, &TfrmControleNotaFiscalEntrada::btFiltrarClick);
    ligar(btBuscaFornecedor, &TfrmControleNotaFiscalEntrada::btBuscaFornecedorClick);
    ligar(btBuscaCfop, &TfrmControleNotaFiscalEntrada::btBuscaCfopClick);
    ligar(btIncluir, &TfrmControleNotaFiscalEntrada::btIncluirClick);
    ligar(btAlterar, &TfrmControleNotaFiscalEntrada::btAlterarClick);
    ligar(btExcluir, &TfrmControleNotaFiscalEntrada::btExcluirClick);
    ligar(btLancarNota, &TfrmControleNotaFiscalEntrada::btLancarNotaClick);
    ligar(btImportarXML, &TfrmControleNotaFiscalEntrada::btImportarXMLClick);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter or when the field loses focus. The filter relies on the codes
    // these two handlers parse, not on each keystroke.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edFornecedorExit(); }); });
    connect(edCfop, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCfopExit(); }); });
    connect(grdNotas, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { plat::ExecutarComando([this] { btAlterarClick(); }); });

    // The starting period runs from the first day of the current month to today: opened on 17
    // March, the form shows 1 to 17 March. The filter fields must be set before the btFiltrarClick
    // at the end of the constructor, which reads them for the first list.
    const QDate hoje = plat::Hoje();
    edInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edFim->setDate(hoje);
    cbTipoData->setCurrentIndex(TFiltroNotaEntrada::Entrada);
    cbSituacao->setCurrentIndex(TFiltroNotaEntrada::Todas);
    id_setor_estoque = 1;
    btFiltrarClick();
}

// The supplier comes from the code edFornecedorExit parsed, not from the field's text. For the
// CFOP the parsed number only tells whether to filter, and the text is what gets compared: "5102"
// is passed on as typed, while "abc" parsed to 0 and leaves the CFOP out.
TFiltroNotaEntrada TfrmControleNotaFiscalEntrada::Filtro() const
{
    TFiltroNotaEntrada f;
    f.tipo_data = cbTipoData->currentIndex();
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    f.cod_fornecedor = cod_fornecedor_filtro;
    f.cfop = cfop_filtro != 0 ? edCfop->text().trimmed() : QString();
    f.situacao = cbSituacao->currentIndex();
    return f;
}

// Reads the notes again with the current filter and redraws the grid. This replaces the elements
// of qrNotaEntrada, so a pointer taken from NotaAtual must not be used after a call to it.
void TfrmControleNotaFiscalEntrada::btFiltrarClick()
{
    const TFiltroNotaEntrada f = Filtro();
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(SQLNotaEntrada(f));
    VincularFiltroNotaEntrada(q, f);
    // The query is opened before the old list is cleared: if opening it throws, the list and the
    // grid still match each other.
    q.abrir();
    qrNotaEntrada.clear();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TNotaEntradaLinha n;
        n.id_nota_entrada = q.inteiro(QStringLiteral("id_nota_entrada"));
        n.id_fornecedor = q.inteiro(QStringLiteral("id_fornecedor"));
        n.nome_fornecedor = q.texto(QStringLiteral("nome_fornecedor"));
        n.serie = q.inteiro(QStringLiteral("serie"));
        n.numero = q.inteiro(QStringLiteral("numero"));
        n.cfop = q.texto(QStringLiteral("cfop"));
        n.valor_total = q.decimal(QStringLiteral("valor_total"));
        n.valor_desconto = q.decimal(QStringLiteral("valor_desconto"));
        n.valor_base_icms = q.decimal(QStringLiteral("valor_base_icms"));
        n.valor_icms = q.decimal(QStringLiteral("valor_icms"));
        n.id_situacao = q.inteiro(QStringLiteral("id_situacao"));
        n.data_entrada = q.data(QStringLiteral("data_entrada"));
        qrNotaEntrada << n;
    }
    preencher();
}

// Draws qrNotaEntrada row by row in its own order, which NotaAtual depends on to find the note of
// a row. The grid's columns must stay in the order of the titles set in the constructor.
void TfrmControleNotaFiscalEntrada::preencher()
{
    // Taken before the row count changes, since shrinking the grid can move the current row. What
    // is kept is the position, not the note: with row 7 current and 5 notes left, row 4 is
    // selected; with no current row (-1), row 0 is. An empty list is skipped below because
    // std::clamp needs its upper limit not to be under the lower one.
    const int atual = grdNotas->currentRow();
    grdNotas->setRowCount(int(qrNotaEntrada.size()));
    for (int i = 0; i < qrNotaEntrada.size(); ++i) {
        const TNotaEntradaLinha& n = qrNotaEntrada.at(i);
        grdNotas->setItem(i, 0, apoio::CelulaLeitura(QString::number(n.numero), true));
        grdNotas->setItem(i, 1, apoio::CelulaLeitura(QString::number(n.serie), true));
        grdNotas->setItem(i, 2, apoio::CelulaLeitura(n.data_entrada.toString(QStringLiteral("dd/MM/yyyy"))));
        grdNotas->setItem(i, 3, apoio::CelulaLeitura(n.nome_fornecedor));
        grdNotas->setItem(i, 4, apoio::CelulaLeitura(n.cfop));
        grdNotas->setItem(i, 5, apoio::CelulaLeitura(n.valor_total.paraTextoBrasil(2), true));
        grdNotas->setItem(i, 6, apoio::CelulaLeitura(n.valor_desconto.paraTextoBrasil(2), true));
        grdNotas->setItem(i, 7, apoio::CelulaLeitura(n.valor_base_icms.paraTextoBrasil(2), true));
        grdNotas->setItem(i, 8, apoio::CelulaLeitura(n.valor_icms.paraTextoBrasil(2), true));
        auto* s = apoio::CelulaLeitura(n.id_situacao == 1 ? QStringLiteral("LANÇADA") : QStringLiteral("EM DIGITAÇÃO"));
        s->setForeground(n.id_situacao == 1 ? QColor(0, 130, 0) : QColor(200, 120, 0));
        grdNotas->setItem(i, 9, s);
    }
    if (!qrNotaEntrada.isEmpty())
        grdNotas->setCurrentCell(std::clamp(atual, 0, int(qrNotaEntrada.size()) - 1), 0);
}

// Returns null only for an empty list. With no current row (-1) the clamp gives the first note, so
// the callers' "none selected" message appears just when there are no notes. The pointer leads
// into qrNotaEntrada and lasts until the next btFiltrarClick.
const TNotaEntradaLinha* TfrmControleNotaFiscalEntrada::NotaAtual() const
{
    const int l = grdNotas->currentRow();
    if (qrNotaEntrada.isEmpty())
        return nullptr;
    return &qrNotaEntrada.at(std::clamp(l, 0, int(qrNotaEntrada.size()) - 1));
}

// Turns the typed text into the filter's supplier code and shows the name. Empty or non-numeric
// text gives 0, which means every supplier and blanks the label. A number is kept in the filter
// whether or not a name is found for it.
void TfrmControleNotaFiscalEntrada::edFornecedorExit()
{
    bool ok = false;
    cod_fornecedor_filtro = edFornecedor->text().trimmed().toInt(&ok);
    if (!ok)
        cod_fornecedor_filtro = 0;
    QString nome;
    if (cod_fornecedor_filtro != 0)
        RetornaValorSQLTexto(nome, QStringLiteral("select razao_social from fornecedor where id_fornecedor = :id and id_empresa = :emp"),
                             {}, false, {cod_fornecedor_filtro, Projeto.iEmp});
    lbFornecedor->setText(nome);
}

// Works like edFornecedorExit, but the lookup uses the trimmed text because the cfop table is
// searched by the code as text. The number in cfop_filtro serves as the sign that a CFOP was
// given.
void TfrmControleNotaFiscalEntrada::edCfopExit()
{
    bool ok = false;
    cfop_filtro = edCfop->text().trimmed().toInt(&ok);
    if (!ok)
        cfop_filtro = 0;
    QString descricao;
    if (cfop_filtro != 0)
        RetornaValorSQLTexto(descricao, QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"), {}, false,
                             {edCfop->text().trimmed()});
    lbCfop->setText(descricao);
}

void TfrmControleNotaFiscalEntrada::btBuscaFornecedorClick()
{
    // The search offers only suppliers with id_situacao 4. One in another situation can still be
    // typed in the field, since edFornecedorExit looks only at the code and the company.
    auto f = TfrmBuscaRegistro::CreateForm(
        this,
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj, fn_situacoes(id_situacao) as status from fornecedor "),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão social"), QStringLiteral("CNPJ"),
         QStringLiteral("Status")},
        0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"), 800, 500, false, QString(), false);
    plat::ExecModal(f.get());
    if (f->Tag == 1) {
        // setText does not emit editingFinished, so the exit handler is called here; otherwise the
        // field would show the new code while the filter kept the old one.
        edFornecedor->setText(plat::VariantTexto(f->valor_retorno));
        edFornecedorExit();
    }
}

void TfrmControleNotaFiscalEntrada::btBuscaCfopClick()
{
    auto f = TfrmBuscaRegistro::CreateForm(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                                           {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, 1,
                                           QStringLiteral(" substring(cfop_codigo,1,1) in ('5','6') "), 0, 0, false,
                                           QString(), false);
    plat::ExecModal(f.get());
    if (f->Tag == 1) {
        // The handler has to be called by hand here too, for cfop_filtro and the description to
        // follow the new text.
        edCfop->setText(plat::VariantTexto(f->valor_retorno));
        edCfopExit();
    }
}

void TfrmControleNotaFiscalEntrada::btIncluirClick()
{
    {
        // Key 0 stands for no existing note. The inner block destroys the form before the list is
        // read again, and the reading happens however the form was closed.
        TfrmDetalheNotaFiscalEntrada f(this, id_usuario_nota, 0);
        plat::ExecModal(&f);
    }
    btFiltrarClick();
}

// Also runs on a double click in the grid. The situation is not tested here, so a posted note is
// opened as well.
void TfrmControleNotaFiscalEntrada::btAlterarClick()
{
    const TNotaEntradaLinha* n = NotaAtual();
    if (!n) {
        avisar(QStringLiteral("Nenhuma nota selecionada!"));
        return;
    }
    {
        TfrmDetalheNotaFiscalEntrada f(this, id_usuario_nota, n->id_nota_entrada);
        plat::ExecModal(&f);
    }
    btFiltrarClick();
}

void TfrmControleNotaFiscalEntrada::btImportarXMLClick()
{
    {
        auto f = TfrmControleNotaFiscalEntradaImportacao::Criar(this, id_usuario_nota);
        // Criar may return no form; nothing is shown then, but the list is still read again.
        if (f)
            plat::ExecModal(f.get());
    }
    btFiltrarClick();
}

// The situation in the list may be out of date if the note was posted elsewhere since the last
// reading. The test here only spares the question; the result of ExcluirNota is what decides the
// message, and it can still say the note was already posted.
void TfrmControleNotaFiscalEntrada::btExcluirClick()
{
    const TNotaEntradaLinha* n = NotaAtual();
    if (!n) {
        avisar(QStringLiteral("Nenhuma nota selecionada!"));
        return;
    }
    if (n->id_situacao != 0) {
        avisar(QStringLiteral("Esta nota já foi lançada, não será possível sua exclusão!"));
        return;
    }
    const int id = n->id_nota_entrada;
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma a exclusão da nota %1?").arg(n->numero)))
        return;
    const auto r = nfentrada::ExcluirNota(id);
    // The list is refreshed before the message, so the user already sees the outcome behind it. A
    // result other than the two below gives no message.
    btFiltrarClick();
    if (r == nfentrada::TResultadoExclusao::Excluida)
        avisar(QStringLiteral("Nota excluída com sucesso!"));
    else if (r == nfentrada::TResultadoExclusao::JaLancada)
        avisar(QStringLiteral("Esta nota já foi lançada, não será possível sua exclusão!"));
}

// Posts the current note in a fixed order: the situation, the account for the instalments, the
// confirmation, then LancarNota. Giving up at the account or answering no leaves the note as it
// was, though an account created in the dialog on the way remains.
void TfrmControleNotaFiscalEntrada::btLancarNotaClick()
{
    const TNotaEntradaLinha* n = NotaAtual();
    if (!n) {
        avisar(QStringLiteral("Nenhuma nota selecionada!"));
        return;
    }
    if (n->id_situacao != 0) {
        avisar(QStringLiteral("Esta nota já foi lançada!"));
        btFiltrarClick();
        return;
    }
    // The key and the number are copied so that the steps below do not depend on `n`, which any
    // btFiltrarClick makes invalid.
    const int id = n->id_nota_entrada;
    const int numero = n->numero;
    // Without the account the instalments would be lost: a posted invoice is never posted again.
    nfentrada::TContaLancamento conta;
    // A note without instalments needs no account: the question is skipped and `conta` goes on
    // with its initial values.
    if (nfentrada::NotaTemDuplicatas(id)) {
        const auto escolhida = ContaDasDuplicatas(this);
        if (!escolhida) {
            btFiltrarClick();
            return;
        }
        conta = *escolhida;
    }
    bool lancada = false;
    if (plat::PerguntarSimNao(
            kAtencao, QStringLiteral("Confirma o lançamento dos itens em estoque e contas a pagar da nota %1?").arg(numero))) {
        // The list is read again after a failure too, so the grid shows the note's stored
        // situation, and the exception then goes on to the caller. The 0 stands for the form's own
        // user.
        try {
            lancada = LancarNota(id, 0, conta);
        } catch (...) {
            btFiltrarClick();
            throw;
        }
    }
    btFiltrarClick();
    if (lancada)
        avisar(QStringLiteral("Nota itens em estoque e contas a pagar lançados com sucesso!"));
}

// Posts the note and turns the outcome into messages. True means the note was posted, with or
// without its instalments; false means it was not. ENotaSemItens becomes a message here, while
// other exceptions pass to the caller. With usuario_mov 0 the movement is made under the user the
// form was opened with.
bool TfrmControleNotaFiscalEntrada::LancarNota(int id_nota_entrada, int usuario_mov, const nfentrada::TContaLancamento& conta)
{
    nfentrada::TResultadoLancamento r;
    try {
        r = nfentrada::LancarNota(id_nota_entrada, usuario_mov != 0 ? usuario_mov : id_usuario_nota, nullptr, conta);
    } catch (const nfentrada::ENotaSemItens& e) {
        avisar(e.mensagem());
        return false;
    }
    // A result without a case of its own would leave the switch and return true, so a new value of
    // TResultadoLancamento that means failure needs its case here. NaoEncontrada returns false
    // without a message.
    switch (r) {
    case nfentrada::TResultadoLancamento::NaoEncontrada:
        return false;
    case nfentrada::TResultadoLancamento::JaLancada:
        avisar(QStringLiteral("Esta nota já foi lançada!"));
        return false;
    case nfentrada::TResultadoLancamento::LancadaSemConta:
        avisar(QStringLiteral("Não foi definida nas configurações a conta padrão para lançamento das contas a pagar, as "
                              "duplicatas dessa nota não foram lançadas!"));
        return true;
    case nfentrada::TResultadoLancamento::Lancada:
        break;
    }
    return true;
}

// Passes the items on to the stock posting with the same rule for the user as LancarNota: 0
// becomes id_usuario_nota, any other value is used as given.
void TfrmControleNotaFiscalEntrada::LancarEstoque(const QList<nfentrada::TItemLancamento>& DataSetItens,
                                                  const QString& Movimento, int usuario_mov)
{
    nfentrada::LancarEstoque(DataSetItens, Movimento, usuario_mov != 0 ? usuario_mov : id_usuario_nota);
}

// Opens the screen only after the password check for b_acesso_nfe succeeds. The user that check
// hands back becomes the form's user, under whom notes are entered, imported and posted.
void ExecutarControleNotaFiscalEntrada(QWidget* owner)
{
    int id_usuario = 0;
    if (!TfrmMenu::ConfirmacaoSenha(QStringLiteral("b_acesso_nfe"), id_usuario))
        return;
    TfrmControleNotaFiscalEntrada f(owner, id_usuario);
    plat::ExecModal(&f);
}
