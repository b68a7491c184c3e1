/*
 * Splits the value of an on-account sale into rows: first the part the customer's balance covers,
 * then the instalments of the chosen payment condition. The list cdsParcelasFiado holds the truth
 * and the grid is redrawn from it, so a cell edit goes through grdParcelasChanged and
 * alterarParcela and comes back through preencherGrade. Whatever changes the customer starts the
 * list again at geraParcelaSaldo, and btGeraParcelasClick appends the instalments after it. The
 * flag m_preenchendo mutes the signals of the combo and the grid while the code itself fills them.
 * Confirming checks the customer, the credit limit and the sum of the rows before the dialog
 * closes.
 */
#include "frmVendaFiadoCrediario.h"

#include "ApoioFormularios.h"
#include "frmBuscaRegistro.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "UtilitariosJanelas.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <Formatos.h>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// Only the text shown in the document column; the code recognises the balance row by
// parcela_saldo_cliente, not by this text.
const QString kSaldoCliente = QStringLiteral("Saldo do cliente");
// Used both to write the due dates and to read what is typed in the grid, so changing it also
// changes which dates are accepted.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// Money as the dialog's messages write it: "R$ 1.234,56", "-R$ 5,00".

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

}  // namespace

// Builds the widgets, connects them and only then loads the data, so the slots already run during
// the opening steps and must cope with lists that are still empty.
TfrmVendaFiadoCrediario::TfrmVendaFiadoCrediario(QWidget* sender, int id_venda_, int id_cliente_,
                                                 const Decimal& valor_fiado_, bool condicao_pagamento,
                                                 int id_condicaoPagamento)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmVendaFiadoCrediario"));
    setWindowTitle(QStringLiteral("Controle a receber / Crediário"));
    DefinirTamanho(560, 560);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* campos = new QFormLayout();
    layout->addLayout(campos);

    auto* linhaCliente = new QHBoxLayout();
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName(QStringLiteral("edCodCliente"));
    edCodCliente->setMaxLength(10);
    edCodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), edCodCliente));
    edCodCliente->setFixedWidth(100);
    btBuscaCliente = new QPushButton(QStringLiteral("..."), pnPrincipal);
    btBuscaCliente->setObjectName(QStringLiteral("btBuscaCliente"));
    // In a dialog an auto-default button can be pressed by Enter from another field; here Enter is
    // meant to move between the fields.
    btBuscaCliente->setAutoDefault(false);
    lbCliente = new QLabel(pnPrincipal);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    linhaCliente->addWidget(edCodCliente);
    linhaCliente->addWidget(btBuscaCliente);
    linhaCliente->addWidget(lbCliente, 1);
    campos->addRow(QStringLiteral("Cliente"), linhaCliente);

    auto somenteLeitura = [this](const char* nome) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    edLancamento = somenteLeitura("edLancamento");
    campos->addRow(QStringLiteral("Lançamento"), edLancamento);
    edVenda = somenteLeitura("edVenda");
    campos->addRow(QStringLiteral("Venda"), edVenda);
    edDocumento = new QLineEdit(pnPrincipal);
    edDocumento->setObjectName(QStringLiteral("edDocumento"));
    // Leaves room for "-" and the instalment number in the receivable's 20 characters.
    edDocumento->setMaxLength(16);
    campos->addRow(QStringLiteral("Documento"), edDocumento);
    edValorCrediario = somenteLeitura("edValorCrediario");
    campos->addRow(QStringLiteral("Valor Crediário"), edValorCrediario);
    cbCondicaoPag = new QComboBox(pnPrincipal);
    cbCondicaoPag->setObjectName(QStringLiteral("cbCondicaoPag"));
    campos->addRow(QStringLiteral("Condição de Pagamento"), cbCondicaoPag);
    edDiaVencimento = new QLineEdit(pnPrincipal);
    edDiaVencimento->setObjectName(QStringLiteral("edDiaVencimento"));
    // The pattern lets through a minus and up to three digits, such as -5 or 120; the range of 0
    // to 31 is enforced by edDiaVencimentoChange.
    edDiaVencimento->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,3}")), edDiaVencimento));
    edDiaVencimento->setFixedWidth(60);
    campos->addRow(QStringLiteral("Dia de Vencimento"), edDiaVencimento);

    btGeraParcelas = new QPushButton(QStringLiteral("Gerar Parcelas"), pnPrincipal);
    btGeraParcelas->setObjectName(QStringLiteral("btGeraParcelas"));
    btGeraParcelas->setAutoDefault(false);
    layout->addWidget(btGeraParcelas, 0, Qt::AlignLeft);

    grdParcelas = new QTableWidget(0, 3, pnPrincipal);
    grdParcelas->setObjectName(QStringLiteral("grdParcelas"));
    grdParcelas->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    grdParcelas->verticalHeader()->setVisible(false);
    grdParcelas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdParcelas->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid instead of walking through its cells.
    grdParcelas->setTabKeyNavigation(false);
    layout->addWidget(grdParcelas, 1);

    auto* linhaTotal = new QHBoxLayout();
    linhaTotal->addStretch(1);
    linhaTotal->addWidget(new QLabel(QStringLiteral("Valor das parcelas"), pnPrincipal));
    lbTotal = new QLabel(pnPrincipal);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    lbTotal->setMinimumWidth(90);
    lbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linhaTotal->addWidget(lbTotal);
    layout->addLayout(linhaTotal);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));

    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaClienteClick(); }); });
    connect(btGeraParcelas, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btGeraParcelasClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCodClienteExit(); }); });
    // textEdited comes only from typing, not from setText. Code that fills the customer field
    // therefore calls edCodClienteChange or edCodClienteExit itself.
    connect(edCodCliente, &QLineEdit::textEdited, this, [this] { plat::ExecutarComando([this] { edCodClienteChange(); }); });
    connect(cbCondicaoPag, &QComboBox::currentIndexChanged, this, [this] { cbCondicaoPagChange(); });
    // textChanged also comes from setText, so a day written by cbCondicaoPagChange passes through
    // the same range check as a typed one.
    connect(edDiaVencimento, &QLineEdit::textChanged, this, [this] { edDiaVencimentoChange(); });
    connect(grdParcelas, &QTableWidget::cellChanged, this, [this](int l, int c) { grdParcelasChanged(l, c); });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    // Opening.
    valor_fiado = valor_fiado_;
    // The fields must be set before the calls below: carregarVenda looks the sale up by id_venda,
    // and geraParcelaSaldo works with id_cliente and valor_fiado.
    id_venda = id_venda_;
    id_cliente = id_cliente_;
    abrirCondicoes();
    carregarVenda();

    edCodCliente->setText(QString::number(id_cliente));
    edCodClienteExit();
    // A customer the closing named is kept; one it could not name (or that is not found) is asked for.
    const bool clienteLivre = id_cliente <= 0;
    edCodCliente->setReadOnly(!clienteLivre);
    btBuscaCliente->setEnabled(clienteLivre);

    edValorCrediario->setText(plat::ReaisTexto(valor_fiado));
    edLancamento->setText(plat::Hoje().toString(kFormatoData));
    Decimal valor_contas;
    // Called whatever the lookup gave, because edCodClienteExit rebuilds the balance row only when
    // the customer changed. What is left for instalments is dropped here; they wait for the
    // button.
    geraParcelaSaldo(valor_contas);

    if (condicao_pagamento)
        selecionarCondicao(id_condicaoPagamento);
    bool controleCliente = false;
    RetornaValorSQLLogico(controleCliente, QStringLiteral("select b_utiliza_controle_cliente from empresas where emp_001=:emp"),
                          QString(), false, {Projeto.iEmp});
    const int atual = condicaoAtual();
    // When the company works with customer control, the customer's own due day replaces that of
    // the selected condition, and of that one only: another condition picked later shows its own
    // day.
    if (controleCliente && atual >= 0) {
        QVariant dia;
        if (RetornaValorSQLVariant(dia, QStringLiteral("select coalesce(dia_vencimento, 0) from clientes where cli_001=:cli and emp_001=:emp"),
                                   QString(), false, {id_cliente, Projeto.iEmp}))
            cdsCondicaoPagamento[atual].periodicidade_inicio = plat::VariantInteiro(dia);
    }
    // Needed even if no selection signal came: the first condition was selected while
    // m_preenchendo was set, and the customer's day was put in the list without touching the
    // field.
    cbCondicaoPagChange();
}

TfrmVendaFiadoCrediario::~TfrmVendaFiadoCrediario() = default;

// Fills the list and the combo in the same order, so that the combo's index is also the index in
// cdsCondicaoPagamento. condicaoAtual depends on this; sorting or filtering just one of them would
// pair a condition with the wrong due day.
void TfrmVendaFiadoCrediario::abrirCondicoes()
{
    plat::Consulta q;
    // By key: the first condition is selected, so it must be the same one on every terminal.
    q.definirSQL(QStringLiteral("select id_condicaopagamento, descricao, coalesce(periodicidade_inicio, 0) as periodicidade_inicio "
                                "from condicaopagamento where id_situacao=4 and id_empresa=:emp order by id_condicaopagamento"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    cdsCondicaoPagamento.clear();
    for (q.primeiro(); !q.fim(); q.proximo())
        cdsCondicaoPagamento.append({q.inteiro(QStringLiteral("id_condicaopagamento")), q.texto(QStringLiteral("descricao")),
                                     q.inteiro(QStringLiteral("periodicidade_inicio"))});
    // Clearing the combo and adding the first item both move its index; the flag keeps
    // cbCondicaoPagChange from reacting to these passing states.
    m_preenchendo = true;
    cbCondicaoPag->clear();
    for (const auto& c : cdsCondicaoPagamento)
        cbCondicaoPag->addItem(c.descricao, c.id_condicaopagamento);
    cbCondicaoPag->setCurrentIndex(cdsCondicaoPagamento.isEmpty() ? -1 : 0);
    m_preenchendo = false;
}

void TfrmVendaFiadoCrediario::carregarVenda()
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select ven_029 as nro_venda, cli_001 as id_cliente from venda where ven_001 = :ven and emp_001=:emp"));
    q.parametro(QStringLiteral("ven"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // A sale not found for this company leaves both fields empty. The number is only the starting
    // text of the document, which the user may change before generating.
    const QString numero = q.vazia() ? QString() : q.texto(QStringLiteral("nro_venda"));
    edVenda->setText(numero);
    edDocumento->setText(numero);
}

void TfrmVendaFiadoCrediario::selecionarCondicao(int id_condicaopagamento)
{
    // The id was stored as item data by abrirCondicoes. An id that is not among the loaded
    // conditions leaves the current selection as it is.
    const int i = cbCondicaoPag->findData(id_condicaopagamento);
    if (i >= 0)
        cbCondicaoPag->setCurrentIndex(i);
}

int TfrmVendaFiadoCrediario::condicaoAtual() const
{
    const int i = cbCondicaoPag->currentIndex();
    return i >= 0 && i < cdsCondicaoPagamento.size() ? i : -1;
}

// Reads the day from the list, not from the field: edDiaVencimentoChange has already stored there
// what was typed, and no selection counts as 0.
int TfrmVendaFiadoCrediario::diaVencimento() const
{
    const int i = condicaoAtual();
    return i < 0 ? 0 : cdsCondicaoPagamento.at(i).periodicidade_inicio;
}

void TfrmVendaFiadoCrediario::cbCondicaoPagChange()
{
    if (m_preenchendo)
        return;
    // If the text differs, this runs edDiaVencimentoChange, which stores the same day back in the
    // selected condition.
    edDiaVencimento->setText(QString::number(diaVencimento()));
}

// Runs at each keystroke, so typing 15 stores 1 and then 15. An empty field or a lone minus counts
// as 0 without rewriting the text, which lets the user go on typing.
void TfrmVendaFiadoCrediario::edDiaVencimentoChange()
{
    bool ok = false;
    int dia = edDiaVencimento->text().trimmed().toInt(&ok);
    if (!ok)
        dia = 0;
    // Typing 45 stores 4 first; the second digit then resets the field to 0, and the nested call
    // stores that 0.
    if (dia < 0 || dia > 31) {
        edDiaVencimento->setText(QStringLiteral("0"));  // comes back here with 0
        return;
    }
    const int i = condicaoAtual();
    if (i >= 0)
        cdsCondicaoPagamento[i].periodicidade_inicio = dia;
}

Decimal TfrmVendaFiadoCrediario::total() const
{
    Decimal t;
    for (const auto& p : cdsParcelasFiado)
        t += p.valor;
    return t;
}

// Splits valor_fiado between the balance row and valor_contas. For a sale of 100,00, a balance of
// 150,00 gives a row of 100,00 and leaves 0; a balance of 30,00 gives 30,00 and leaves 70,00; a
// balance of -20,00 gives 0 and leaves 100,00.
void TfrmVendaFiadoCrediario::geraParcelaSaldo(Decimal& valor_contas)
{
    // The balance whatever the verdict; a customer not found keeps 0.
    Decimal saldo, limite;
    VerificarLimiteCredito(saldo, limite, id_cliente, Projeto.iEmp, valor_fiado);
    // Instalments already generated or edited go too, since they were computed from the earlier
    // balance; they have to be generated again.
    cdsParcelasFiado.clear();
    TParcelaFiado p;
    p.vencimento = plat::Hoje();
    p.documento = kSaldoCliente;
    p.parcela_saldo_cliente = true;
    if (saldo >= valor_fiado) {
        valor_parcela_saldo = valor_fiado;
        valor_contas = Decimal();
    } else if (saldo.sinal() <= 0) {
        valor_parcela_saldo = Decimal();
        valor_contas = valor_fiado;
    } else {
        valor_parcela_saldo = saldo;
        valor_contas = (valor_fiado - saldo).arredondado(2);
    }
    p.valor = valor_parcela_saldo;
    // Appended even with a value of 0, so the balance row is the first row of any list built here.
    cdsParcelasFiado.append(p);
    preencherGrade();
}

QList<Decimal> TfrmVendaFiadoCrediario::ValoresParcelas(const Decimal& valor, int n)
{
    return valores::Parcelas(valor, n);
}

// With a due day, dias_prazo gives only the number of instalments. On 20/03 with day 10, three
// instalments fall on 10/04, 10/05 and 10/06; with day 0 and terms of 30 and 60 days, they fall on
// 19/04 and 19/05.
QList<QDate> TfrmVendaFiadoCrediario::Vencimentos(const QDate& hoje, int dia, const QList<int>& dias_prazo)
{
    QDate inicio = hoje;
    if (dia > 0) {
        const int mes = hoje.month();
        // A day the month does not have would make an invalid QDate, so it is lowered first;
        // February is taken as 28 days in leap years too.
        if (mes == 2)
            dia = qMin(dia, 28);
        else if (mes == 4 || mes == 6 || mes == 9 || mes == 11)
            dia = qMin(dia, 30);
        inicio = QDate(hoje.year(), mes, dia);
        // Strictly later: when today is the due day itself, the first instalment falls today.
        if (hoje > inicio)
            inicio = inicio.addMonths(1);
    }
    QList<QDate> r;
    // Each date is counted from the first one, not from the one before it, so a short month does
    // not lower the later days: from 31/01 of a common year come 28/02 and then 31/03.
    for (qsizetype k = 0; k < dias_prazo.size(); ++k)
        r.append(dia > 0 ? inicio.addMonths(int(k)) : inicio.addDays(dias_prazo.at(k)));
    return r;
}

// The list is rebuilt from the balance row before the instalments are added, so pressing the
// button again replaces them instead of adding them twice, and hand-made edits are lost.
void TfrmVendaFiadoCrediario::btGeraParcelasClick()
{
    if (id_cliente < 1) {
        avisar(QStringLiteral("Cliente não informado!"));
        return;
    }
    Decimal valor_contas;
    geraParcelaSaldo(valor_contas);
    const QDate hoje = plat::Hoje();
    const int dia = diaVencimento();
    const int atual = condicaoAtual();
    // With no condition selected, or with the balance covering the whole sale, the list stays with
    // the balance row alone.
    if (atual < 0 || valor_contas.sinal() <= 0)
        return;

    // By days: the last instalment, the one that carries the remainder, is the latest one.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select dias_prazo from condicaopagamentoparcela where id_condicaopagamento=:cond and id_empresa=:emp "
                                "order by dias_prazo, nro_parcela"));
    q.parametro(QStringLiteral("cond"), cdsCondicaoPagamento.at(atual).id_condicaopagamento);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    QList<int> dias;
    for (q.primeiro(); !q.fim(); q.proximo())
        dias.append(q.inteiro(QStringLiteral("dias_prazo")));

    // A condition without instalment rows gives an empty dias; the loop below then adds nothing,
    // and confirmation refuses the list because its sum falls short.
    const QList<Decimal> valores = ValoresParcelas(valor_contas, int(dias.size()));
    const QList<QDate> vencimentos = Vencimentos(hoje, dia, dias);
    const QString documento = edDocumento->text();
    // The suffix counts from 1 in the order of the terms: document 123 gives 123-1, 123-2 and so
    // on.
    for (qsizetype k = 0; k < dias.size(); ++k)
        cdsParcelasFiado.append({QStringLiteral("%1-%2").arg(documento).arg(k + 1), vencimentos.at(k), valores.at(k), false});
    preencherGrade();
}

// An invalid date keeps the row's present one, and the value is rounded to the cent so that the
// sum can match the credit exactly. The grid is redrawn even if nothing changed, which is what
// replaces unreadable text in the cell.
void TfrmVendaFiadoCrediario::alterarParcela(int linha, const QDate& vencimento, const Decimal& valor)
{
    if (linha < 0 || linha >= cdsParcelasFiado.size())
        return;
    TParcelaFiado& p = cdsParcelasFiado[linha];
    if (vencimento.isValid())
        p.vencimento = vencimento;
    p.valor = p.parcela_saldo_cliente ? valor_parcela_saldo : valor.arredondado(2);
    preencherGrade();
}

void TfrmVendaFiadoCrediario::grdParcelasChanged(int linha, int coluna)
{
    // cellChanged also comes from the code's own filling of the cells; only edits by the user may
    // go on from here.
    if (m_preenchendo || linha < 0 || linha >= cdsParcelasFiado.size())
        return;
    const TParcelaFiado& p = cdsParcelasFiado.at(linha);
    const QString texto = grdParcelas->item(linha, coluna) ? grdParcelas->item(linha, coluna)->text() : QString();
    QDate vencimento = p.vencimento;
    Decimal valor = p.valor;
    if (coluna == 1) {
        const QDate d = QDate::fromString(texto.trimmed(), kFormatoData);
        if (d.isValid())
            vencimento = d;
    } else if (coluna == 2) {
        bool ok = false;
        const Decimal v = Decimal::deTextoBrasil(texto, &ok);
        if (ok)
            valor = v;
    }
    // What cannot be read puts the row's own value back.
    alterarParcela(linha, vencimento, valor);
}

void TfrmVendaFiadoCrediario::preencherGrade()
{
    // Without the flag each setItem would lead through grdParcelasChanged and alterarParcela back
    // into this method.
    m_preenchendo = true;
    grdParcelas->setRowCount(int(cdsParcelasFiado.size()));
    for (int i = 0; i < cdsParcelasFiado.size(); ++i) {
        const TParcelaFiado& p = cdsParcelasFiado.at(i);
        auto* documento = new QTableWidgetItem(p.documento);
        documento->setFlags(documento->flags() & ~Qt::ItemIsEditable);
        grdParcelas->setItem(i, 0, documento);
        auto* vencimento = new QTableWidgetItem(p.vencimento.toString(kFormatoData));
        auto* valor = new QTableWidgetItem(p.valor.paraTextoBrasil(2));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The balance row is fixed by the customer's balance, so its date and value are closed to
        // editing; the document is closed in every row.
        if (p.parcela_saldo_cliente) {
            vencimento->setFlags(vencimento->flags() & ~Qt::ItemIsEditable);
            valor->setFlags(valor->flags() & ~Qt::ItemIsEditable);
        }
        grdParcelas->setItem(i, 1, vencimento);
        grdParcelas->setItem(i, 2, valor);
    }
    lbTotal->setText(total().paraTextoBrasil(2));
    m_preenchendo = false;
}

// While a code is being typed, id_cliente is still the customer of the last lookup. The call
// serves to drop the instalments at once; the balance of the new customer comes with
// edCodClienteExit.
void TfrmVendaFiadoCrediario::edCodClienteChange()
{
    Decimal valor_contas;
    geraParcelaSaldo(valor_contas);
}

void TfrmVendaFiadoCrediario::edCodClienteExit()
{
    // Kept for the comparison after the lookup, which may change id_cliente. Leaving the field
    // with the same customer keeps the instalments as they are.
    const int anterior = id_cliente;
    BuscarDescricaoCodigo(id_cliente, edCodCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Cliente"), false);
    // The balance row must be the balance of the customer the instalments go to: one built for the
    // customer known before the lookup could cover a sale the new customer has no balance for.
    if (id_cliente != anterior) {
        Decimal valor_contas;
        geraParcelaSaldo(valor_contas);
    }
}

void TfrmVendaFiadoCrediario::btBuscaClienteClick()
{
    {
        auto busca = TfrmBuscaRegistro::CreateForm(
            this, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
            {0, 1, 2, 3, 4},
            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
             QStringLiteral("Status")},
            0, 1, QStringLiteral(" emp_001=") + QString::number(Projeto.iEmp), 800, 500, false, QString(), false);
        // Both the dialog result and Tag must say that a record was chosen. The inner block ends
        // before the lookup, so the search window is already gone when edCodClienteExit runs.
        if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1) {
            edCodCliente->setText(plat::VariantTexto(busca->valor_retorno));
            edCodClienteChange();
        }
    }
    edCodClienteExit();
}

void TfrmVendaFiadoCrediario::btConfirmaClick()
{
    // A cell still being edited is posted first: moving the current cell commits its editor.
    if (grdParcelas->currentIndex().isValid())
        grdParcelas->setCurrentIndex(QModelIndex());

    if (id_cliente < 1) {
        avisar(QStringLiteral("Cliente não informado!"));
        return;
    }
    Decimal saldo, limite;
    // Here the verdict on the limit counts, unlike in geraParcelaSaldo, which uses only the
    // balance. It is asked for the whole credit, not just for the part in instalments.
    if (!VerificarLimiteCredito(saldo, limite, id_cliente, Projeto.iEmp, valor_fiado)) {
        QString nome;
        RetornaValorSQLTexto(nome, QStringLiteral("select cli_002 from clientes where cli_001=:cli and emp_001=:emp"), QString(),
                             false, {id_cliente, Projeto.iEmp});
        avisar(QStringLiteral("O cliente %1 não possui saldo suficente!\r\nSaldo: %2\r\nLimite: %3")
                   .arg(nome, plat::ReaisTexto(saldo), plat::ReaisTexto(limite)));
        return;
    }
    // Exact decimals: the sum of the rows is the credit's value or it is not.
    if (total() != valor_fiado) {
        avisar(QStringLiteral("O valor das parcelas é diferente do valor do crediário!"));
        return;
    }
    // A matching sum does not rule out bad rows: 120,00 and -20,00 also make 100,00. The balance
    // row is exempt because it is rightly 0 for a customer without a positive balance.
    for (const auto& p : cdsParcelasFiado)
        if (!p.parcela_saldo_cliente && p.valor.sinal() <= 0) {
            avisar(QStringLiteral("Foi informada parcela de valor zero!"));
            return;
        }
    Confirmar();
}

void TfrmVendaFiadoCrediario::btCancelarClick()
{
    Tag = 0;
    reject();
}

// Enter moves to the next field, except in the grid, where it belongs to the cell editor, and on a
// button.
bool TfrmVendaFiadoCrediario::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !apoio::Dentro(campo, grdParcelas)
        && !qobject_cast<QPushButton*>(campo)) {
        // The lookup runs before the focus moves. If leaving the field triggers it again, the
        // customer is by then the same and the rows stay.
        if (campo == edCodCliente)
            plat::ExecutarComando([this] { edCodClienteExit(); });
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}
