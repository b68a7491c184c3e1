/*
 * Lets the user settle a set of chosen instalments in one go. The constructor builds the widgets,
 * loads the instalments into cdsContasPagar and wires the signals; from then on that list is the
 * truth and the grid is redrawn from it by preencher. Edits in the grid pass through gradeMudou
 * and alterarConta, while the fields below act on the row held in m_linha. m_preenchendo marks
 * writes made by the code, so that their signals are not taken for user edits. btConfirmaClick
 * compares the amount entered with totalPago and only then hands the payments to
 * cpagar::PagarContas.
 */
#include "frmContasPagarPagamento.h"

#include "ApoioFormularios.h"
#include "CodigoComBusca.h"
#include "EdicaoNumero.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// The new item has no owner until setItem gives it to the table. Only the editable flag is removed
// for a read-only cell, so it can still be selected and made current, which linhaAtual depends on.
QTableWidgetItem* celula(const QString& texto, bool editavel, bool direita = false)
{
    auto* i = new QTableWidgetItem(texto);
    if (!editavel)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// The order must match the titles given to the grid. It also carries meaning in gradeMudou: the
// columns before cDesconto are read-only, and the three from cDesconto on are the editable
// amounts.
enum Coluna { cVencimento, cDataPagamento, cNota, cFornecedor, cDocumento, cValor, cDesconto, cAcrescimo, cPago };

}  // namespace

TfrmContasPagarPagamento::TfrmContasPagarPagamento(QWidget* sender, const QList<int>& ItensSelecionados, int usuario)
    : TfrmModelo(sender), id_usuario_pagamento(usuario)
{
    // An empty selection is refused before any widget is built or any query runs.
    if (ItensSelecionados.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        plat::Abort();
    }
    setObjectName(QStringLiteral("frmContasPagarPagamento"));
    setWindowTitle(QStringLiteral("Contas a Pagar - Pagamento"));
    DefinirTamanho(1000, 600);
    auto* layout = new QVBoxLayout(pnPrincipal);
    grdContas = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdContas");
    const QStringList titulos{QStringLiteral("Vencimento"), QStringLiteral("Data Pagamento"), QStringLiteral("Nota"),
                              QStringLiteral("Fornecedor"), QStringLiteral("Documento"),      QStringLiteral("Valor"),
                              QStringLiteral("Desconto"),   QStringLiteral("Acréscimo"),      QStringLiteral("Valor Pago")};
    grdContas->setColumnCount(int(titulos.size()));
    grdContas->setHorizontalHeaderLabels(titulos);
    grdContas->verticalHeader()->setVisible(false);
    grdContas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdContas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdContas->horizontalHeader()->setSectionResizeMode(cFornecedor, QHeaderView::Stretch);
    layout->addWidget(grdContas, 1);
    auto* totais = new QHBoxLayout();
    layout->addLayout(totais);
    // Adds a caption and an empty value label side by side and returns the value label;
    // mostrarTotais fills in the text later. Capturing by reference is fine because the lambda is
    // used only inside the constructor.
    const auto total = [&](const QString& texto, const char* nome) {
        totais->addWidget(new QLabel(texto, pnPrincipal));
        auto* l = apoio::NovoNomeado<QLabel>(pnPrincipal, nome);
        totais->addWidget(l);
        return l;
    };
    totais->addStretch(1);
    lbTotalValor = total(QStringLiteral("Valor"), "lbTotalValor");
    lbTotalDesconto = total(QStringLiteral("Desconto"), "lbTotalDesconto");
    lbTotalAcrescimo = total(QStringLiteral("Acréscimo"), "lbTotalAcrescimo");
    lbTotalPago = total(QStringLiteral("Valor Pago"), "lbTotalPago");

    auto* baixo = new QHBoxLayout();
    layout->addLayout(baixo);
    auto* dados = new QGroupBox(QStringLiteral("Dados da conta"), pnPrincipal);
    baixo->addWidget(dados, 1);
    auto* gd = new QGridLayout(dados);
    gd->addWidget(new QLabel(QStringLiteral("Data Pagamento"), dados), 0, 0);
    edDataPagamento = apoio::NovoNomeado<QDateEdit>(dados, "edDataPagamento");
    edDataPagamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edDataPagamento->setCalendarPopup(true);
    gd->addWidget(edDataPagamento, 0, 1);
    gd->addWidget(new QLabel(QStringLiteral("Histórico"), dados), 1, 0);
    edHistorico = apoio::NovoNomeado<QLineEdit>(dados, "edHistorico");
    edHistorico->setMaxLength(150);
    gd->addWidget(edHistorico, 1, 1, 1, 3);
    gd->addWidget(new QLabel(QStringLiteral("Conta"), dados), 2, 0);
    edConta = apoio::NovoNomeado<QLineEdit>(dados, "edConta");
    edConta->setMaxLength(10);
    gd->addWidget(edConta, 2, 1);
    lbConta = apoio::NovoNomeado<QLabel>(dados, "lbConta");
    gd->addWidget(lbConta, 2, 2, 1, 2);

    auto* origem = new QGroupBox(QStringLiteral("Pagamento"), pnPrincipal);
    baixo->addWidget(origem, 1);
    auto* go = new QGridLayout(origem);
    rbContaBancaria = apoio::NovoNomeado<QRadioButton>(origem, "rbContaBancaria");
    rbContaBancaria->setText(QStringLiteral("Conta bancária"));
    rbCaixa = apoio::NovoNomeado<QRadioButton>(origem, "rbCaixa");
    rbCaixa->setText(QStringLiteral("Caixa"));
    go->addWidget(rbContaBancaria, 0, 0);
    go->addWidget(rbCaixa, 0, 2);
    edContaCorrente = apoio::NovoNomeado<QLineEdit>(origem, "edContaCorrente");
    auto* btBuscaContaCorrente = apoio::NovoNomeado<QPushButton>(origem, "btBuscaContaCorrente");
    btBuscaContaCorrente->setText(QStringLiteral("..."));
    btBuscaContaCorrente->setAutoDefault(false);
    lbContaCorrente = apoio::NovoNomeado<QLabel>(origem, "lbContaCorrente");
    go->addWidget(edContaCorrente, 1, 0);
    go->addWidget(btBuscaContaCorrente, 1, 1);
    go->addWidget(lbContaCorrente, 2, 0, 1, 2);
    edValorBanco = apoio::NovoNomeado<TEdicaoNumero>(origem, "edValorBanco");
    go->addWidget(edValorBanco, 3, 0, 1, 2);
    cbFormaPagamento = apoio::NovoNomeado<QComboBox>(origem, "cbFormaPagamento");
    go->addWidget(cbFormaPagamento, 1, 2);
    edValorCaixa = apoio::NovoNomeado<TEdicaoNumero>(origem, "edValorCaixa");
    // Both pointers are already set when the filters go in, since eventFilter compares the object
    // against the two of them.
    edValorBanco->installEventFilter(this);
    edValorCaixa->installEventFilter(this);
    go->addWidget(edValorCaixa, 3, 2);
    go->addWidget(new QLabel(QStringLiteral("Observações:"), origem), 4, 0);
    meObservacao = apoio::NovoNomeado<QPlainTextEdit>(origem, "meObservacao");
    meObservacao->setMaximumHeight(50);
    go->addWidget(meObservacao, 5, 0, 1, 3);
    // The code found by this search is what btConfirmaClick reads, through
    // buscaContaCorrente->codigo, and not the text of edContaCorrente.
    buscaContaCorrente = BuscaContaCorrente(edContaCorrente, lbContaCorrente, btBuscaContaCorrente);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        // Tag 0 marks the dialog as left without a payment, in contrast to the Tag 1 of a
        // confirmed one.
        Tag = 0;
        Cancelar();
    });

    // The instalments, each about to be paid by this user.
    QStringList lista;
    // The ids become one PostgreSQL array literal, for example {3,7,12}, which the query casts to
    // integer[]. One parameter thus serves a selection of whatever size.
    for (int id : ItensSelecionados)
        lista << QString::number(id);
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // The left joins keep an instalment whose supplier or account is missing, with those names
    // empty. The order by due date and then id fixes the order of cdsContasPagar, whose index is
    // also the grid row.
    q.definirSQL(QStringLiteral(
        "select c.id_cpagar, c.descricao, c.nota, c.documento, c.valor, coalesce(c.valor_desconto, 0) as valor_desconto, "
        "coalesce(c.valor_acrescimo, 0) as valor_acrescimo, coalesce(c.valor_pago, 0) as valor_pago, c.id_conta, "
        "c.data_pagamento, f.nome_fantasia, co.descricao as conta_desc, c.data_vencimento from cpagar c "
        "left join fornecedor f on f.id_fornecedor = c.id_fornecedor and f.id_empresa = c.id_empresa "
        "left join conta co on co.id_conta = c.id_conta and co.id_empresa = c.id_empresa "
        "where c.id_empresa = :emp and c.id_cpagar = any(cast(:ids as integer[])) order by c.data_vencimento, c.id_cpagar"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("ids"), QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}'));
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TContaPagamentoLinha l;
        cpagar::TPagamentoConta& p = l.pagamento;
        p.id_cpagar = q.inteiro(QStringLiteral("id_cpagar"));
        p.descricao = q.texto(QStringLiteral("descricao"));
        p.valor = q.decimal(QStringLiteral("valor"));
        p.valor_desconto = q.decimal(QStringLiteral("valor_desconto"));
        p.valor_acrescimo = q.decimal(QStringLiteral("valor_acrescimo"));
        const Decimal pago = q.decimal(QStringLiteral("valor_pago"));
        // An instalment with nothing paid yet is proposed at its full net amount: 100.00 with a
        // discount of 5.00 and interest of 2.00 gives 97.00. One that already has a paid amount
        // starts at 0.
        p.valor_pago = pago.ehZero() ? p.valor - p.valor_desconto + p.valor_acrescimo : Decimal();
        p.id_conta = q.inteiro(QStringLiteral("id_conta"));
        // Without a stored payment date the current moment is used, time of day included.
        p.data_pagamento = q.nulo(QStringLiteral("data_pagamento")) ? plat::Agora() : q.dataHora(QStringLiteral("data_pagamento"));
        l.nota = q.inteiro(QStringLiteral("nota"));
        l.documento = q.texto(QStringLiteral("documento"));
        l.nome_fornecedor = q.texto(QStringLiteral("nome_fantasia"));
        l.conta_desc = q.texto(QStringLiteral("conta_desc"));
        l.data_vencimento = q.data(QStringLiteral("data_vencimento"));
        cdsContasPagar.append(l);
    }
    plat::Consulta fp(plat::Conexao::ouPrincipal(nullptr));
    fp.definirSQL(QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = 4 order by for_001"));
    fp.parametro(QStringLiteral("emp"), Projeto.iEmp);
    fp.abrir();
    for (fp.primeiro(); !fp.fim(); fp.proximo()) {
        // The id and the combo entry are added together, so both lists share the same index;
        // btConfirmaClick turns the chosen index back into for_001 that way.
        formasPagamento << fp.inteiro(QStringLiteral("for_001"));
        cbFormaPagamento->addItem(fp.texto(QStringLiteral("for_002")));
    }
    // Index -1 leaves the combo without a choice when the company has no payment form.
    cbFormaPagamento->setCurrentIndex(formasPagamento.isEmpty() ? -1 : 0);

    // editingFinished comes on Enter and also when the field loses focus, so the account is
    // checked even if its text was not changed.
    connect(edConta, &QLineEdit::editingFinished, this, [this] {
        plat::ExecutarComando([this] {
            if (m_linha >= 0)
                alterarContaLinha(m_linha, edConta->text());
        });
    });
    // textEdited is emitted for typing only, not for setText, so linhaAtual can fill the field
    // without writing back and no m_preenchendo check is needed here.
    connect(edHistorico, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_linha >= 0 && m_linha < cdsContasPagar.size())
            cdsContasPagar[m_linha].pagamento.descricao = t;
    });
    // Unlike textEdited, dateChanged is also emitted when the code sets the date. Without the
    // m_preenchendo check, moving to another row would count as an edit of that row.
    connect(edDataPagamento, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_preenchendo || m_linha < 0 || m_linha >= cdsContasPagar.size())
            return;
        cpagar::TPagamentoConta& p = cdsContasPagar[m_linha].pagamento;
        // Only the day changes; the time already held is kept, so 10/03 14:35 moved to 12/03 stays
        // at 14:35.
        p.data_pagamento = QDateTime(d, p.data_pagamento.time());
        preencher();
    });
    connect(grdContas, &QTableWidget::cellChanged, this, [this](int l, int c) { gradeMudou(l, c); });
    connect(grdContas, &QTableWidget::currentCellChanged, this, [this](int l, int, int, int) { linhaAtual(l); });
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // choosing "Caixa" switches this one off and emits toggled as well.
    connect(rbContaBancaria, &QRadioButton::toggled, this, [this] { origemMudou(); });
    rbContaBancaria->setChecked(true);
    // Sets which fields are enabled. The instalments are already loaded, so it also fills the bank
    // value with the total, which is why both values are put back to 0 afterwards.
    origemMudou();
    // Both values start at 0: entering one, or switching to it, fills it with the total.
    edValorBanco->definirValor(Decimal());
    edValorCaixa->definirValor(Decimal());
    preencher();
    // The first row is made current by hand, so the fields below are filled before the user clicks
    // in the grid; -1 means there is no row.
    linhaAtual(cdsContasPagar.isEmpty() ? -1 : 0);
}

TfrmContasPagarPagamento::~TfrmContasPagarPagamento() = default;

// Adds the amounts as they are and rounds the sum once, to 2 places: 97.00 and 50.50 give 147.50.
// btConfirmaClick rounds the entered value the same way, so the two can be compared exactly.
Decimal TfrmContasPagarPagamento::totalPago() const
{
    Decimal t;
    for (const TContaPagamentoLinha& l : cdsContasPagar)
        t += l.pagamento.valor_pago;
    return t.arredondado(2);
}

// Redraws the whole grid from cdsContasPagar and then the totals. setItem deletes the item it
// replaces, so a pointer to a cell must not be kept across this call. m_preenchendo is a plain
// bool and ends as false, so a caller that has set it itself loses its guard here.
void TfrmContasPagarPagamento::preencher()
{
    m_preenchendo = true;
    grdContas->setRowCount(int(cdsContasPagar.size()));
    for (int i = 0; i < cdsContasPagar.size(); ++i) {
        const TContaPagamentoLinha& l = cdsContasPagar.at(i);
        const cpagar::TPagamentoConta& p = l.pagamento;
        grdContas->setItem(i, cVencimento, celula(l.data_vencimento.toString(QStringLiteral("dd/MM/yyyy")), false));
        grdContas->setItem(i, cDataPagamento, celula(p.data_pagamento.date().toString(QStringLiteral("dd/MM/yyyy")), false));
        grdContas->setItem(i, cNota, celula(QString::number(l.nota), false, true));
        grdContas->setItem(i, cFornecedor, celula(l.nome_fornecedor, false));
        grdContas->setItem(i, cDocumento, celula(l.documento, false));
        grdContas->setItem(i, cValor, celula(p.valor.paraTextoBrasil(2), false, true));
        grdContas->setItem(i, cDesconto, celula(p.valor_desconto.paraTextoBrasil(2), true, true));
        grdContas->setItem(i, cAcrescimo, celula(p.valor_acrescimo.paraTextoBrasil(2), true, true));
        grdContas->setItem(i, cPago, celula(p.valor_pago.paraTextoBrasil(2), true, true));
    }
    m_preenchendo = false;
    mostrarTotais();
}

// Changes only the labels. A payment value already filled in keeps its old amount when a row
// changes, and btConfirmaClick then refuses it as different from the total.
void TfrmContasPagarPagamento::mostrarTotais()
{
    Decimal v, d, a;
    for (const TContaPagamentoLinha& l : cdsContasPagar) {
        v += l.pagamento.valor;
        d += l.pagamento.valor_desconto;
        a += l.pagamento.valor_acrescimo;
    }
    lbTotalValor->setText(v.paraTextoBrasil(2));
    lbTotalDesconto->setText(d.paraTextoBrasil(2));
    lbTotalAcrescimo->setText(a.paraTextoBrasil(2));
    lbTotalPago->setText(totalPago().paraTextoBrasil(2));
}

// Makes a row the target of the date, history and account fields and shows its data there. With an
// index outside the list, such as -1, the fields keep their text, but their handlers ignore edits
// because they check m_linha.
void TfrmContasPagarPagamento::linhaAtual(int linha)
{
    m_linha = linha;
    m_preenchendo = true;
    if (linha >= 0 && linha < cdsContasPagar.size()) {
        const TContaPagamentoLinha& l = cdsContasPagar.at(linha);
        edDataPagamento->setDate(l.pagamento.data_pagamento.date());
        edHistorico->setText(l.pagamento.descricao);
        edConta->setText(l.pagamento.id_conta > 0 ? QString::number(l.pagamento.id_conta) : QString());
        lbConta->setText(l.conta_desc);
    }
    m_preenchendo = false;
}

// Receives cellChanged both from the user and from the setItem calls of preencher; the latter are
// dropped through m_preenchendo. Text that is not a number is reported and replaced by the stored
// amount, and a valid one goes on to alterarConta.
void TfrmContasPagarPagamento::gradeMudou(int linha, int coluna)
{
    if (m_preenchendo || !grdContas->item(linha, coluna))
        return;
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(grdContas->item(linha, coluna)->text().trimmed(), &ok);
    // cPago has no test of its own: the read-only columns also end up as ValorPago here, and the
    // check that follows discards them before c is used.
    const Campo c = coluna == cDesconto ? Campo::Desconto : coluna == cAcrescimo ? Campo::Acrescimo : Campo::ValorPago;
    if (coluna < cDesconto)
        return;
    if (!ok) {
        avisar(QStringLiteral("Valor inválido!"));
        preencher();
        return;
    }
    alterarConta(linha, c, v);
}

// The cpagar functions decide whether the amount is accepted and work on the payment in the list
// itself. The grid is redrawn in both cases, so a refused entry does not stay visible and an
// accepted one appears formatted, with the totals up to date.
bool TfrmContasPagarPagamento::alterarConta(int linha, Campo campo, const Decimal& valor)
{
    if (linha < 0 || linha >= cdsContasPagar.size())
        return false;
    cpagar::TPagamentoConta& p = cdsContasPagar[linha].pagamento;
    bool ok = false;
    switch (campo) {
    case Campo::Desconto:
        ok = cpagar::AjustarDesconto(p, valor);
        break;
    case Campo::Acrescimo:
        ok = cpagar::AjustarAcrescimo(p, valor);
        break;
    case Campo::ValorPago:
        ok = cpagar::AjustarValorPago(p, valor);
        break;
    }
    if (!ok)
        avisar(QStringLiteral("Valor inválido!"));
    preencher();
    return ok;
}

// Accepts only an account of the current company with b_pagar set and id_situacao 4. The row is
// written only after the account is found, so a refusal keeps the old one and puts its code back
// in edConta. The messages and labels belong to the current row, so linha is expected to be
// m_linha.
bool TfrmContasPagarPagamento::alterarContaLinha(int linha, const QString& codigo)
{
    if (linha < 0 || linha >= cdsContasPagar.size())
        return false;
    TContaPagamentoLinha& l = cdsContasPagar[linha];
    if (codigo.trimmed().isEmpty()) {
        avisar(QStringLiteral("É necessário informar uma conta!"));
        edConta->setText(l.pagamento.id_conta > 0 ? QString::number(l.pagamento.id_conta) : QString());
        return false;
    }
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select descricao from conta where b_pagar and id_situacao=4 and id_conta = :id and id_empresa = :emp"));
    bool ok = false;
    const int id = codigo.trimmed().toInt(&ok);
    // Text that is not a whole number, such as 12a, is searched as 0.
    q.parametro(QStringLiteral("id"), ok ? id : 0);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Conta não encontrada(o)!"), plat::Icone::Aviso);
        edConta->setText(l.pagamento.id_conta > 0 ? QString::number(l.pagamento.id_conta) : QString());
        return false;
    }
    l.pagamento.id_conta = id;
    l.conta_desc = q.texto(QStringLiteral("descricao"));
    lbConta->setText(l.conta_desc);
    return true;
}

// The side not chosen is disabled and cleared. With a total of 147.50, switching to "Caixa" leaves
// the bank at 0 and the cash value at 147.50. An amount typed on one side is therefore lost on
// switching away, and coming back brings the total again.
void TfrmContasPagarPagamento::origemMudou()
{
    const bool banco = rbContaBancaria->isChecked();
    edContaCorrente->setEnabled(banco);
    edValorBanco->setEnabled(banco);
    edValorCaixa->setEnabled(!banco);
    cbFormaPagamento->setEnabled(!banco);
    TEdicaoNumero* ativo = banco ? edValorBanco : edValorCaixa;
    (banco ? edValorCaixa : edValorBanco)->definirValor(Decimal());
    if (ativo->valor().sinal() <= 0)
        ativo->definirValor(totalPago());
}

bool TfrmContasPagarPagamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if ((objeto == edValorBanco || objeto == edValorCaixa) && evento->type() == QEvent::FocusIn) {
        // The cast is sound because objeto was just found to be one of the two TEdicaoNumero
        // fields.
        auto* e = static_cast<TEdicaoNumero*>(objeto);
        if (e->valor().sinal() <= 0)
            e->definirValor(totalPago());
    }
    // The event is passed on to the base class, so the field still gets its focus after being
    // filled.
    return TfrmModelo::eventFilter(objeto, evento);
}

// Gathers the origin of the money, checks the amount, asks for confirmation and pays. Each refusal
// returns with the dialog still open and the entries intact, so the user can correct them and try
// again.
void TfrmContasPagarPagamento::btConfirmaClick()
{
    const Decimal total = totalPago();
    cpagar::TOrigemPagamento origem;
    origem.caixa = rbCaixa->isChecked();
    origem.id_usuario = id_usuario_pagamento;
    origem.observacao = meObservacao->toPlainText();
    Decimal valor;
    if (origem.caixa) {
        valor = edValorCaixa->valor().arredondado(2);
        if (!frmMenu)
            throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
        // The register is checked before Projeto.iIDCaixa is read, so the id is taken only once
        // the check has passed. The call stands outside the try below, so an exception from it
        // goes to the caller.
        frmMenu->VerificaCaixaAberto();
        origem.id_caixa = Projeto.iIDCaixa;
        // QList::value returns 0 for an index outside the list, so a combo without a choice (-1)
        // gives form 0 and no out-of-range access.
        origem.id_formapgto = formasPagamento.value(cbFormaPagamento->currentIndex());
    } else {
        valor = edValorBanco->valor().arredondado(2);
        if (buscaContaCorrente->codigo <= 0) {
            avisar(QStringLiteral("Não foi informada a conta corrente!"));
            edContaCorrente->setFocus();
            return;
        }
        origem.id_contacorrente = buscaContaCorrente->codigo;
    }
    // The amount must match to the cent: 147.49 against a total of 147.50 is refused. To pay less,
    // the amount paid is lowered in the rows first, so that it is known which instalment it
    // belongs to.
    if (valor != total) {
        avisar(QStringLiteral("O valor informado para pagamento é diferente do total informado nas contas a pagar!"));
        return;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma o pagamento das contas?")))
        return;
    QList<cpagar::TPagamentoConta> contas;
    // Only the payment part of a row is passed on; the note, document and names serve the display.
    for (const TContaPagamentoLinha& l : cdsContasPagar)
        contas << l.pagamento;
    // These two errors are shown as a message and leave the dialog open. Other exceptions leave
    // the method, and in no failing case is Confirmar reached.
    try {
        cpagar::PagarContas(contas, origem);
    } catch (const cpagar::EContaAlterada& e) {
        avisar(e.mensagem());
        return;
    } catch (const ECaixaNaoAberto& e) {
        avisar(e.mensagem());
        return;
    }
    Confirmar();
}
