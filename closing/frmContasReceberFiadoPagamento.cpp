/*
 * Takes payment for a chosen set of customer receivables. The constructor loads them into
 * cdsCReceberFiado, the list that the grid, the totals, the confirmation and both receipts read.
 * An edit in the grid goes through grdContasChanged and alterarConta into that list, CalcularLinha
 * works out the row again, and preencherGrade redraws the grid from the result. Confirming
 * compares the typed amount with the rows, hands the list to GravarPagamentosFiado, which checks
 * it against the database and writes in one transaction, and then prints the receipt. The status,
 * payment count and paid sum read at loading travel with each row, so that accounts changed in the
 * meantime are refused.
 */
#include "frmContasReceberFiadoPagamento.h"

#include <TiposVenda.h>

#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <VOZaTagProcessor.h>
#include <Mensagens.h>
#include <Relatorio.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>
#include <VOZaPosPrinter.h>

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using plat::Decimal;
using plat::TBanda;
using plat::TCelula;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// Shared by the grid and the POS receipt, so a due date reads the same on both.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// Amounts are compared, stored and printed at two decimals through this helper. A difference below
// half a cent therefore cannot make a confirmation fail or leave a fully paid account open.
Decimal cent(const Decimal& v)
{
    return v.arredondado(2);
}

// The grid's columns, in the order they are shown.
enum Coluna {
    // The order is a contract: the header labels in the constructor and the list of texts in
    // preencherGrade follow it by position, and the right alignment starts at cDias. cColunas
    // comes last because its value is the number of columns, so a new column goes before it.
    cNota, cTipoVenda, cVencimento, cDias, cValor, cJaPago, cDesconto, cAcrescimo, cTaxa, cJuros, cTotal, cPagamento,
    cColunas
};


}  // namespace

// Builds the window and also loads its data, so the object is ready to show once this returns.
// id_usuario_pagamento is kept and later recorded on the instalments, the accounts and the
// register entry.
TfrmContasReceberFiadoPagamento::TfrmContasReceberFiadoPagamento(QWidget* sender, const QList<int>& ItensSelecionados,
                                                                 int id_usuario_pagamento)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmContasReceberFiadoPagamento"));
    setWindowTitle(QStringLiteral("Contas a Receber - Crediário - Pagamento"));
    DefinirTamanho(980, 520);

    auto* layout = new QVBoxLayout(pnPrincipal);
    grdContas = new QTableWidget(0, cColunas, pnPrincipal);
    grdContas->setObjectName(QStringLiteral("grdContas"));
    grdContas->setHorizontalHeaderLabels({QStringLiteral("Nota"), QStringLiteral("Tipo Venda"), QStringLiteral("Vencimento"),
                                          QStringLiteral("Dias Atraso"), QStringLiteral("Valor Conta"), QStringLiteral("Já Pago"),
                                          QStringLiteral("Desconto"), QStringLiteral("Acréscimo"), QStringLiteral("Taxa Juros"),
                                          QStringLiteral("Valor juros"), QStringLiteral("Total"), QStringLiteral("Pagamento")});
    grdContas->verticalHeader()->setVisible(false);
    grdContas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdContas->setTabKeyNavigation(false);
    layout->addWidget(grdContas, 1);
    lbTotais = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTotais");
    layout->addWidget(lbTotais);

    auto* grupo = new QGroupBox(QStringLiteral("Dados do pagamento"), pnPrincipal);
    auto* campos = new QFormLayout(grupo);
    edValorPagamentoCaixa = apoio::NovoNomeado<QLineEdit>(grupo, "edValorPagamentoCaixa");
    // Accepts up to 15 digits or dots, then optionally a comma with at most two decimals: "1234,5"
    // and "1.234,56" pass, while "1,234" and a minus sign do not. An empty field also passes, so
    // the handlers still have to deal with text that gives no number.
    edValorPagamentoCaixa->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[\\d.]{0,15}(,\\d{0,2})?$")), edValorPagamentoCaixa));
    campos->addRow(QStringLiteral("Valor recebido"), edValorPagamentoCaixa);
    auto* destino = new QLabel(QStringLiteral("Caixa"), grupo);
    campos->addRow(QStringLiteral("Destino"), destino);
    cbFormaPagamento = apoio::NovoNomeado<QComboBox>(grupo, "cbFormaPagamento");
    campos->addRow(QStringLiteral("Forma de pagamento"), cbFormaPagamento);
    meObservacao = apoio::NovoNomeado<QLineEdit>(grupo, "meObservacao");
    campos->addRow(QStringLiteral("Observação"), meObservacao);
    layout->addWidget(grupo);

    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // Qt emits cellChanged for cells set by the program as well as for the user's edits, which is
    // why grdContasChanged tests m_preenchendo first.
    connect(grdContas, &QTableWidget::cellChanged, this, [this](int l, int c) { grdContasChanged(l, c); });
    connect(edValorPagamentoCaixa, &QLineEdit::editingFinished, this, [this] { edValorPagamentoCaixaExit(); });
    // QLineEdit has no signal for gaining focus, so eventFilter watches for it here. Leaving the
    // field is covered by the editingFinished connection above.
    edValorPagamentoCaixa->installEventFilter(this);
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    // Opening.
    id_usuario_contas_pagar = id_usuario_pagamento;
    itens = ItensSelecionados;
    // With nothing selected there is nothing to load or pay, so this test stands before all the
    // queries.
    if (itens.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        plat::Abort();
    }
    // Must be read before carregarContas, because CalcularLinha chooses the interest formula by it
    // while the rows are loaded.
    RetornaValorSQLInteiro(tipo_calculo_juros, QStringLiteral("select tipo_calculo_juros from empresas where emp_001=:emp"), {},
                           false, {Projeto.iEmp});
    {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        // Offers the company's payment methods in status 4, leaving out those flagged b_fiado or
        // b_devolucao; a null flag counts as not set. The key for_001 goes into the item's data,
        // from where btConfirmaClick takes it.
        q.definirSQL(QStringLiteral("select for_001, for_002, emp_001 from formapgto where emp_001=:emp and sit_001=4 "
                                    "and not coalesce(b_fiado, false) and not coalesce(b_devolucao, false) order by for_001"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo())
            cbFormaPagamento->addItem(q.texto(QStringLiteral("for_002")), q.inteiro(QStringLiteral("for_001")));
        // Index -1 means no method was found; btConfirmaClick then passes 0 as the method's key.
        cbFormaPagamento->setCurrentIndex(cbFormaPagamento->count() > 0 ? 0 : -1);
    }
    // Without a main window the setting cannot be read and the mode stays false, which leads
    // imprimirRecibo to the A4 report.
    impressora_modo_pos = frmMenu && LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), frmMenu->arquivoCFG(), 0) == 1;
    // The accounts come before the customer, since carregarCliente takes the customer's key from
    // the first loaded row.
    carregarContas();
    carregarCliente();
}

TfrmContasReceberFiadoPagamento::~TfrmContasReceberFiadoPagamento() = default;

// Type 1 charges the rate once, however many days late: 200,00 at 5% gives 10,00 after one day or
// after ninety. Type 2 compounds by whole months and ignores the days: 100,00 at 2% for 3 months
// is 100 x 1,061208 - 100, which rounds to 6,12. For other types the result is zero.
Decimal TfrmContasReceberFiadoPagamento::CalcularJuros(int tipo, const Decimal& valor, const Decimal& taxa, int dias,
                                                       int meses)
{
    // Turns the days into a factor of 0 or 1, so an account that is not yet overdue carries no
    // type 1 interest.
    const int atraso = dias >= 1 ? 1 : 0;
    if (tipo == 1)
        return cent(taxa.dividido(Decimal(100), 18) * valor * Decimal(atraso));
    if (tipo == 2) {
        const Decimal fator = Decimal(1) + taxa.dividido(Decimal(100), 18);
        Decimal potencia(1);
        // Rounding at each turn keeps the power at 18 decimals; unrounded, the digits would grow
        // with the number of months. Zero months leave the power at 1 and the interest at zero.
        for (int i = 0; i < meses; ++i)
            potencia = (potencia * fator).arredondado(18);
        return cent(valor * potencia - valor);
    }
    return Decimal();
}

// Counts the whole months completed by yesterday, not by today. An account due 10/01 gives 0 on
// 10/02, because yesterday was the 9th, and 1 on 11/02. An invalid due date, or one that is today
// or later, gives 0.
int TfrmContasReceberFiadoPagamento::MesesVencimento(const QDate& vencimento, const QDate& hoje)
{
    if (!vencimento.isValid() || hoje <= vencimento)
        return 0;
    const QDate ontem = hoje.addDays(-1);
    int meses = (ontem.year() - vencimento.year()) * 12 + (ontem.month() - vencimento.month());
    // The plain month difference counts a month as soon as the calendar turns, so one is taken
    // back until the due day is reached. Due 31/01 and seen on 01/03 of a common year, yesterday
    // is 28/02: 1 month less 1 gives 0.
    if (ontem.day() < vencimento.day())
        --meses;
    return std::max(meses, 0);
}

// Recalculates one row in place. With a value of 100,00, 30,00 already paid, a discount of 5,00
// and interest of 2,00, the remainder is 67,00. The interest is based on the account's full value,
// so earlier payments do not lower it.
void TfrmContasReceberFiadoPagamento::CalcularLinha(TContaReceberFiado& c, int tipo)
{
    // Has to be tested before the remainder changes. A payment equal to the old remainder means
    // "pay it all" and follows the new one; a different amount typed by the user stays as it is.
    // With 67,00 left and 67,00 to pay, a further discount of 7,00 moves both to 60,00, but a
    // typed 50,00 remains 50,00.
    const bool acompanha = c.valor_pago == c.valor_restante_calc;
    // Under another calculation type the row keeps the interest it already has, and that amount
    // still enters the remainder below.
    if (tipo == 1 || tipo == 2)
        c.valor_juros = CalcularJuros(tipo, c.valor, c.taxa_juros, c.dias_vencimento, c.meses_vencimento);
    c.valor_restante_calc = c.valor - c.valor_pago_db - c.valor_desconto + c.valor_acrescimo + c.valor_juros;
    if (acompanha)
        c.valor_pago = c.valor_restante_calc;
}

// Reads the accounts afresh and replaces the list, so discounts, rates and payments typed but not
// saved are lost. It runs at opening and again when the confirmation finds that an account has
// changed.
void TfrmContasReceberFiadoPagamento::carregarContas()
{
    cdsCReceberFiado.clear();
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // The rate is the customer's own when it is not zero, else the company's, and zero when the
    // company does not use customer control. Payments are summed and counted in status 4 alone,
    // the same filter GravarPagamentosFiado applies, because the two results are compared there.
    // The left joins keep accounts that have no sale or customer row.
    q.definirSQL(QStringLiteral(
        "select c.id_creceber, c.nota, v.ven_024, c.data_vencimento, c.valor, c.valor_desconto, c.valor_acrescimo, "
        " c.id_conta, c.id_usuario_pagamento, c.descricao, c.data_pagamento, c.documento, c.id_cliente, c.id_situacao, "
        " case when e.b_utiliza_controle_cliente then case when coalesce(cl.taxa_juros, 0) <> 0 then cl.taxa_juros "
        "   else coalesce(e.taxa_juros, 0) end else 0 end as taxa_juros, "
        " (select coalesce(sum(p.valor), 0) from creceber_parcela p where p.id_creceber = c.id_creceber "
        "   and p.id_empresa = c.id_empresa and p.id_situacao = 4) as valor_pago_db, "
        " (select count(*) from creceber_parcela p where p.id_creceber = c.id_creceber "
        "   and p.id_empresa = c.id_empresa and p.id_situacao = 4) as pagamentos "
        "from creceber c "
        "join empresas e on e.emp_001 = c.id_empresa "
        "left join venda v on v.ven_001 = c.id_venda and v.emp_001 = c.id_empresa "
        "left join clientes cl on cl.cli_001 = c.id_cliente and cl.emp_001 = c.id_empresa "
        "where c.id_empresa = :emp and c.id_creceber = any(cast(:itens as integer[])) "
        "order by c.data_vencimento, c.id_creceber"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("itens"), ArraySqlInteiros(itens));
    q.abrir();
    const QDate hoje = plat::Hoje();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TContaReceberFiado c;
        c.id_creceber = q.inteiro(QStringLiteral("id_creceber"));
        c.nota = q.inteiro(QStringLiteral("nota"));
        c.tipo_venda = tipovenda::NomeNaLista(q.texto(QStringLiteral("ven_024")));
        c.data_vencimento = q.data(QStringLiteral("data_vencimento"));
        // An account due in the future would give a negative number of days, so it is held at 0,
        // as is one without a valid due date.
        c.dias_vencimento = c.data_vencimento.isValid() ? std::max<qint64>(0, c.data_vencimento.daysTo(hoje)) : 0;
        c.meses_vencimento = MesesVencimento(c.data_vencimento, hoje);
        c.valor = q.decimal(QStringLiteral("valor"));
        c.valor_pago_db = q.decimal(QStringLiteral("valor_pago_db"));
        // A negative stored discount or addition counts as zero, the same rule alterarConta
        // applies to typed ones.
        c.valor_desconto = std::max(q.decimal(QStringLiteral("valor_desconto")), Decimal());
        c.valor_acrescimo = std::max(q.decimal(QStringLiteral("valor_acrescimo")), Decimal());
        c.taxa_juros = q.decimal(QStringLiteral("taxa_juros"));
        c.id_conta = q.inteiro(QStringLiteral("id_conta"));
        c.id_usuario_pagamento = q.inteiro(QStringLiteral("id_usuario_pagamento"));
        c.descricao = q.texto(QStringLiteral("descricao"));
        c.data_pagamento = q.dataHora(QStringLiteral("data_pagamento"));
        c.documento = q.texto(QStringLiteral("documento"));
        c.id_cliente = q.inteiro(QStringLiteral("id_cliente"));
        // The status and the number of payments are a snapshot for GravarPagamentosFiado, which
        // refuses the whole batch if either has changed. The query does not filter by status, so
        // an account outside status 4 can be shown here, but it cannot be paid.
        c.situacao_lida = q.inteiro(QStringLiteral("id_situacao"));
        c.pagamentos_lidos = q.inteiro(QStringLiteral("pagamentos"));
        // Every row starts paying its whole remainder.
        c.valor_pago = c.valor_restante_calc;
        // The payment was just made equal to the remainder, so CalcularLinha sees a row that pays
        // in full and carries the newly calculated remainder into the payment.
        CalcularLinha(c, tipo_calculo_juros);
        cdsCReceberFiado.append(c);
    }
    preencherGrade();
    edValorPagamentoCaixa->setText(cent(totalPago()).paraTextoBrasil(2, false));
}

// Loads the customer's details for the receipt from the first account alone, so the selection is
// expected to belong to one customer. The old details are cleared first: an empty list or an
// unknown customer leaves blanks, not an earlier name.
void TfrmContasReceberFiadoPagamento::carregarCliente()
{
    cliente = {};
    if (cdsCReceberFiado.isEmpty())
        return;
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select cli_002, substr(coalesce(cep_004, '') || ' ' || coalesce(cli_008, ''), 1, 100) as endereco, "
                                "cep_003, cidade_desc, cli_012, cli_004 from clientes where cli_001 = :cli and emp_001 = :emp"));
    q.parametro(QStringLiteral("cli"), cdsCReceberFiado.first().id_cliente);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return;
    cliente.nome = q.texto(QStringLiteral("cli_002"));
    cliente.endereco = q.texto(QStringLiteral("endereco"));
    cliente.bairro = q.texto(QStringLiteral("cep_003"));
    cliente.cidade = q.texto(QStringLiteral("cidade_desc"));
    cliente.telefone = q.texto(QStringLiteral("cli_012"));
    cliente.cpf = q.texto(QStringLiteral("cli_004"));
}

Decimal TfrmContasReceberFiadoPagamento::totalValor() const
{
    Decimal s;
    for (const auto& c : cdsCReceberFiado)
        s += c.valor;
    return s;
}

// This sum is what the amount received must match at confirmation, and what the field is refilled
// with after a row changes.
Decimal TfrmContasReceberFiadoPagamento::totalPago() const
{
    Decimal s;
    for (const auto& c : cdsCReceberFiado)
        s += c.valor_pago;
    return s;
}

Decimal TfrmContasReceberFiadoPagamento::totalRestante() const
{
    Decimal s;
    for (const auto& c : cdsCReceberFiado)
        s += c.valor_restante_calc;
    return s;
}

// Redraws the whole grid and the totals line from the list. The list holds the real values and the
// cells are just their text, so a change belongs in the list first, followed by a call to this
// method.
void TfrmContasReceberFiadoPagamento::preencherGrade()
{
    // Held until the end of the redraw: each setItem emits cellChanged, and without the flag
    // grdContasChanged would take the cells being written for user edits and start another redraw.
    m_preenchendo = true;
    grdContas->setRowCount(int(cdsCReceberFiado.size()));
    Decimal jaPago, desconto, acrescimo, juros;
    for (int i = 0; i < cdsCReceberFiado.size(); ++i) {
        const TContaReceberFiado& c = cdsCReceberFiado.at(i);
        // One text per column, in the order of Coluna, because the loop below reads the list by
        // column number.
        const QStringList textos{QString::number(c.nota),
                                 c.tipo_venda,
                                 c.data_vencimento.toString(kFormatoData),
                                 QString::number(c.dias_vencimento),
                                 c.valor.paraTextoBrasil(2),
                                 c.valor_pago_db.paraTextoBrasil(2),
                                 c.valor_desconto.paraTextoBrasil(2),
                                 c.valor_acrescimo.paraTextoBrasil(2),
                                 c.taxa_juros.paraTextoBrasil(2),
                                 c.valor_juros.paraTextoBrasil(2),
                                 c.valor_restante_calc.paraTextoBrasil(2),
                                 c.valor_pago.paraTextoBrasil(2)};
        for (int col = 0; col < cColunas; ++col) {
            auto* item = new QTableWidgetItem(textos.at(col));
            // These four columns are the ones grdContasChanged handles. Making another one
            // editable also needs a case there, or the typed text would not reach the list.
            const bool editavel = col == cDesconto || col == cAcrescimo || col == cTaxa || col == cPagamento;
            if (!editavel)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (col >= cDias)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not pile up items.
            grdContas->setItem(i, col, item);
        }
        jaPago += c.valor_pago_db;
        desconto += c.valor_desconto;
        acrescimo += c.valor_acrescimo;
        juros += c.valor_juros;
    }
    lbTotais->setText(QStringLiteral("Valores totais   Valor Conta: %1   Já pago: %2   Desconto: %3   Acréscimo: %4   "
                                     "Juros: %5   Total: %6   Pagamento: %7")
                          .arg(totalValor().paraTextoBrasil(2), jaPago.paraTextoBrasil(2), desconto.paraTextoBrasil(2),
                               acrescimo.paraTextoBrasil(2), juros.paraTextoBrasil(2), totalRestante().paraTextoBrasil(2),
                               totalPago().paraTextoBrasil(2)));
    m_preenchendo = false;
}

// Applies one edited value to a row, recalculates it and refreshes the screen. A row outside the
// list is ignored, and so is a call made while another change is being calculated. A negative
// discount, addition or rate becomes zero.
void TfrmContasReceberFiadoPagamento::alterarConta(int linha, Campo campo, const Decimal& valor)
{
    if (flag_calculando || linha < 0 || linha >= cdsCReceberFiado.size())
        return;
    flag_calculando = true;
    TContaReceberFiado& c = cdsCReceberFiado[linha];
    const Decimal v = valor.sinal() < 0 ? Decimal() : valor;
    switch (campo) {
    case Campo::Desconto:
        c.valor_desconto = v;
        break;
    case Campo::Acrescimo:
        c.valor_acrescimo = v;
        break;
    case Campo::TaxaJuros:
        c.taxa_juros = v;
        break;
    case Campo::Pagamento:
        // A negative payment is kept: the confirmation names the row.
        c.valor_pago = valor;
        break;
    }
    // Also needed after a payment edit, where the remainder comes out the same. Typing less than
    // the remainder detaches the payment from it; typing the exact remainder attaches it again for
    // later edits.
    CalcularLinha(c, tipo_calculo_juros);
    flag_calculando = false;
    preencherGrade();
    // Keeps the amount received equal to the sum of the rows, so a change made in the grid does
    // not by itself cause a mismatch at confirmation.
    edValorPagamentoCaixa->setText(cent(totalPago()).paraTextoBrasil(2, false));
}

// Translates a user's edit of a cell into a field and a number for alterarConta. Text that cannot
// be read as a number counts as zero, and the redraw then replaces it with the value actually
// stored in the list.
void TfrmContasReceberFiadoPagamento::grdContasChanged(int linha, int coluna)
{
    if (m_preenchendo || linha < 0 || linha >= cdsCReceberFiado.size())
        return;
    const QString texto = grdContas->item(linha, coluna) ? grdContas->item(linha, coluna)->text().trimmed() : QString();
    bool ok = false;
    Decimal v = Decimal::deTextoBrasil(texto, &ok);
    if (!ok)
        v = Decimal();
    Campo campo;
    switch (coluna) {
    case cDesconto:
        campo = Campo::Desconto;
        break;
    case cAcrescimo:
        campo = Campo::Acrescimo;
        break;
    case cTaxa:
        campo = Campo::TaxaJuros;
        break;
    case cPagamento:
        campo = Campo::Pagamento;
        break;
    default:
        return;
    }
    alterarConta(linha, campo, v);
}

// On entering the field, an amount that is unreadable, zero or negative is replaced by the sum of
// the rows. A positive amount typed earlier is left alone, even if it differs from that sum.
void TfrmContasReceberFiadoPagamento::edValorPagamentoCaixaEnter()
{
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(edValorPagamentoCaixa->text(), &ok);
    if (!ok || v <= Decimal())
        edValorPagamentoCaixa->setText(cent(totalPago()).paraTextoBrasil(2, false));
}

// With a single account the typed amount becomes that row's payment; text that gives no number
// becomes zero. With several there is no rule for dividing it, so the rows stay as they are and
// btConfirmaClick compares the sums. No recalculation is needed, as the remainder does not depend
// on the payment.
void TfrmContasReceberFiadoPagamento::edValorPagamentoCaixaExit()
{
    if (cdsCReceberFiado.size() != 1)
        return;
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(edValorPagamentoCaixa->text(), &ok);
    TContaReceberFiado& c = cdsCReceberFiado[0];
    c.valor_pago = ok ? v : Decimal();
    preencherGrade();
}

bool TfrmContasReceberFiadoPagamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edValorPagamentoCaixa && evento->type() == QEvent::FocusIn)
        edValorPagamentoCaixaEnter();
    // The event is passed on after the refill, so the field still receives its focus normally.
    return TfrmModelo::eventFilter(objeto, evento);
}

// Enter moves to the next field, and returning true marks the key as handled. Buttons and the grid
// are left out so that Enter keeps its own effect there.
bool TfrmContasReceberFiadoPagamento::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !qobject_cast<QPushButton*>(campo)
        && !qobject_cast<QTableWidget*>(campo)) {
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}

// Validates, writes, prints and closes, in that order. Each refusal returns with the window still
// open, so the user can correct the values and confirm again.
void TfrmContasReceberFiadoPagamento::btConfirmaClick()
{
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    // Comes first, since the payments are entered in the register given by Projeto.iIDCaixa.
    frmMenu->VerificaCaixaAberto();
    bool ok = false;
    const Decimal recebido = Decimal::deTextoBrasil(edValorPagamentoCaixa->text(), &ok);
    // Two rows paying 50,00 and 30,00 need exactly 80,00 in the field. Unreadable text counts as
    // zero, so it passes only when the rows also add up to zero.
    if (cent(ok ? recebido : Decimal()) != cent(totalPago())) {
        avisar(QStringLiteral("O valor informado para pagamento é diferente do total informado nas contas a receber!"));
        return;
    }
    bool falha = false;
    // The loop runs through all the rows before giving up, so the user hears about each bad one in
    // a single attempt. The number shown is the row's position in the grid, counted from 1. A zero
    // payment within the remainder is accepted and simply not written.
    for (int i = 0; i < cdsCReceberFiado.size(); ++i) {
        const TContaReceberFiado& c = cdsCReceberFiado.at(i);
        if (cent(c.valor_pago) > cent(c.valor_restante_calc)) {
            avisar(QStringLiteral("O valor de pagamento informado do item %1 é superior ao valor da conta!").arg(i + 1));
            falha = true;
        } else if (cent(c.valor_pago) < Decimal()) {
            avisar(QStringLiteral("O valor de pagamento informado do item %1 é inváilido!").arg(i + 1));
            falha = true;
        }
    }
    if (falha)
        return;
    const int id_forma = cbFormaPagamento->currentIndex() >= 0 ? cbFormaPagamento->currentData().toInt() : 0;
    bool gravado = false;
    try {
        gravado = GravarPagamentosFiado(*plat::Conexao::ouPrincipal(nullptr), cdsCReceberFiado, Projeto.iEmp, Projeto.iIDCaixa,
                                        id_forma, id_usuario_contas_pagar, meObservacao->text());
    } catch (const ECaixaNaoAberto& e) {
        // Closed on another terminal meanwhile: nothing was written; the terminal learns which
        // register is open now.
        frmMenu->carregaCaixaUsuario();
        avisar(e.mensagem());
        return;
    }
    if (!gravado) {
        avisar(QStringLiteral("A situação desta conta foi alterada em outro terminal!"));
        // The rows on screen no longer match the database; loading them again brings the current
        // status, payments and snapshot, without which a new attempt would be refused in the same
        // way.
        carregarContas();
        return;
    }
    // When no row pays anything there is nothing to acknowledge, so the receipt is skipped and the
    // window still closes as confirmed.
    const bool algum = std::any_of(cdsCReceberFiado.cbegin(), cdsCReceberFiado.cend(),
                                   [](const TContaReceberFiado& c) { return cent(c.valor_pago) > Decimal(); });
    if (algum)
        imprimirRecibo(plat::Agora());
    Confirmar();
}

// Works in two passes inside one transaction: the first locks and checks all the accounts, the
// second writes. A false result therefore comes before any insert or update, and a single outdated
// account stops the payment of all the others too. The caller must already have checked the
// amounts against the remainders.
bool GravarPagamentosFiado(plat::Conexao& c, const QList<TContaReceberFiado>& contas, int emp, int id_caixa,
                           int id_forma, int id_usuario, const QString& observacao)
{
    plat::Transacao t(&c);
    // The rows are held in key order, so two terminals paying overlapping lists wait for each other
    // instead of locking each other out.
    QList<TContaReceberFiado> porChave = contas;
    std::sort(porChave.begin(), porChave.end(),
              [](const TContaReceberFiado& a, const TContaReceberFiado& b) { return a.id_creceber < b.id_creceber; });
    for (const TContaReceberFiado& conta : std::as_const(porChave)) {
        plat::Consulta q(&c);
        q.definirSQL(QStringLiteral(
            "select r.id_situacao, (select count(*) from creceber_parcela p where p.id_creceber = r.id_creceber "
            " and p.id_empresa = r.id_empresa and p.id_situacao = 4) as pagamentos, "
            " (select coalesce(sum(p.valor), 0) from creceber_parcela p where p.id_creceber = r.id_creceber "
            " and p.id_empresa = r.id_empresa and p.id_situacao = 4) as pago "
            "from creceber r where r.id_creceber = :id and r.id_empresa = :emp for update"));
        q.parametro(QStringLiteral("id"), conta.id_creceber);
        q.parametro(QStringLiteral("emp"), emp);
        q.abrir();
        // The count and the sum are both needed: one cancelled payment replaced by another of a
        // different value keeps the count, and two payments can add up to the same sum as one. If
        // the screen read one payment of 30,00 and the database now shows two totalling 50,00, the
        // batch is refused.
        if (q.vazia() || q.inteiro(QStringLiteral("id_situacao")) != 4 || conta.situacao_lida != 4
            || q.inteiro(QStringLiteral("pagamentos")) != conta.pagamentos_lidos
            || q.decimal(QStringLiteral("pago")) != conta.valor_pago_db)
            return false;
    }
    for (const TContaReceberFiado& conta : contas) {
        const Decimal pagamento = cent(conta.valor_pago);
        // An account with nothing to pay is left untouched, so a discount, addition or interest
        // changed on its row is not stored either.
        if (pagamento <= Decimal())
            continue;
        plat::Consulta q(&c);
        // Numbers the instalment after the highest one of the account, or 1 when there is none.
        // The lock taken on the account in the first pass makes other runs of this function wait,
        // so they do not pick the same number.
        q.definirSQL(QStringLiteral(
            "insert into creceber_parcela (parcela, id_creceber, id_empresa, valor, data, id_situacao, id_usuario) "
            "select coalesce(max(parcela), 0) + 1, :id, :emp, :valor, localtimestamp, 4, :usu from creceber_parcela "
            "where id_creceber = :id and id_empresa = :emp"));
        q.parametro(QStringLiteral("id"), conta.id_creceber);
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("valor"), pagamento.paraTexto());
        q.parametro(QStringLiteral("usu"), id_usuario);
        q.executar();
        // Earlier payments are not deducted here, unlike in valor_restante_calc, because the
        // update compares this total with the sum of all the instalments, old and new. 100,00 plus
        // 2,00 interest less 5,00 discount gives 97,00.
        const Decimal valorConta = conta.valor + conta.valor_acrescimo + conta.valor_juros - conta.valor_desconto;
        // Has to run after the insert, so that its sums include the new instalment. With a total
        // of 97,00 and 30,00 paid before, paying 67,00 reaches 97,00 and sets status 7; paying
        // 50,00 reaches 80,00 and the account stays in status 4.
        q.definirSQL(QStringLiteral(
            "update creceber set id_usuario_pagamento = :usu, descricao = :descricao, "
            " valor_pago = (select coalesce(sum(valor), 0) from creceber_parcela where id_creceber = :id "
            "   and id_empresa = :emp and id_situacao = 4), "
            " data_pagamento = localtimestamp, "
            " id_situacao = case when round(cast(:valor_conta as numeric), 2) = (select round(coalesce(sum(valor), 0), 2) "
            "   from creceber_parcela where id_creceber = :id and id_empresa = :emp and id_situacao = 4) then 7 else 4 end, "
            " valor_juros = :juros, valor_total = :valor_conta, valor_desconto = :desconto, valor_acrescimo = :acrescimo "
            "where id_creceber = :id and id_empresa = :emp"));
        q.parametro(QStringLiteral("usu"), id_usuario);
        q.parametro(QStringLiteral("descricao"), conta.descricao.left(150));
        q.parametro(QStringLiteral("id"), conta.id_creceber);
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("valor_conta"), cent(valorConta).paraTexto());
        q.parametro(QStringLiteral("juros"), cent(conta.valor_juros).paraTexto());
        q.parametro(QStringLiteral("desconto"), cent(conta.valor_desconto).paraTexto());
        q.parametro(QStringLiteral("acrescimo"), cent(conta.valor_acrescimo).paraTexto());
        q.executar();
        // This call and the next receive the connection of the open transaction, so the register
        // entry and the customer's movement belong to the same commit as the instalment. Both use
        // the rounded payment, the amount that was inserted.
        LancarItemCaixa(id_caixa, id_forma, QStringLiteral("E"), conta.id_creceber, 0, QStringLiteral("C"), false, 0, 0, 0,
                        observacao, pagamento, &c, id_usuario);
        MovimentarContaCliente(emp, conta.id_cliente, id_usuario, pagamento, QStringLiteral("E"),
                               QStringLiteral("Pagamento de conta "), plat::Agora(), 0, false, 0, false, &c);
    }
    // A single commit after the last account: an exception on any row leaves the function before
    // this point, so no part of the batch is confirmed.
    t.confirmar();
    return true;
}

// Builds the receipt as lines of text with printer tags. Names, addresses and documents go through
// TextoLivre, with the tags added outside that call; a new field from the database should follow
// the same pattern.
QString TfrmContasReceberFiadoPagamento::TextoReciboPOS(const QDateTime& data_pagamento) const
{
    QString fantasia, rua, numero, bairro, fone;
    {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = :emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // If the company row is not found, the heading fields stay blank and the receipt is still
        // produced.
        if (!q.vazia()) {
            fantasia = q.texto(QStringLiteral("emp_003"));
            rua = q.texto(QStringLiteral("cep_004"));
            numero = q.texto(QStringLiteral("emp_007"));
            bairro = q.texto(QStringLiteral("cep_003"));
            fone = q.texto(QStringLiteral("emp_013"));
        }
    }
    QStringList l;
    l << QStringLiteral("</zera>") << QStringLiteral("<e>**RECIBO DE PAGAMENTO**</e>") << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("</ae>") + TextoLivre(fantasia);
    // The columns are sized for a 48-character line: 40 for the street and 8 for the number here,
    // the full 48 for the district below.
    l << TextoLivre(AlinharTexto(rua, QStringLiteral("E"), 40) + AlinharTexto(numero, QStringLiteral("E"), 8));
    l << TextoLivre(AlinharTexto(bairro, QStringLiteral("E"), 48));
    l << QStringLiteral("FONE: ") + TextoLivre(AlinharTexto(fone, QStringLiteral("E"), 40));
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Cliente:  ") + TextoLivre(cliente.nome) << QStringLiteral("Endereço: ") + TextoLivre(cliente.endereco)
      << QStringLiteral("Bairro:   ") + TextoLivre(cliente.bairro) << QStringLiteral("Cidade:   ") + TextoLivre(cliente.cidade)
      << QStringLiteral("Telefone: ") + TextoLivre(cliente.telefone) << QStringLiteral("CPF:      ") + TextoLivre(cliente.cpf);
    l << QStringLiteral("</ae>") << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("<n>Data do pagamento: ") + data_pagamento.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
             + QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>") << QStringLiteral("Documento      Dt Vencimento        Valor pago");
    // Lists all the accounts of the window, including those paying zero. The widths 15, 13 and 18
    // add up to 46 characters, within the 48 used above, and line up with the heading just before.
    for (const TContaReceberFiado& c : cdsCReceberFiado)
        l << QStringLiteral("</ae>") + TextoLivre(AlinharTexto(c.documento, QStringLiteral("E"), 15, QStringLiteral(".")))
                 + AlinharTexto(c.data_vencimento.toString(kFormatoData), QStringLiteral("E"), 13)
                 + AlinharNumero(QStringLiteral("R$ ") + cent(c.valor_pago).paraTextoBrasil(2, false), QStringLiteral("D"), 18);
    bool ok = false;
    const Decimal recebido = Decimal::deTextoBrasil(edValorPagamentoCaixa->text(), &ok);
    l << QStringLiteral("</linha_simples>");
    // Prints the amount from the field, which btConfirmaClick has already found equal to the sum
    // of the rows.
    l << QStringLiteral("Forma de Pgto:") + TextoLivre(cbFormaPagamento->currentText()) + QStringLiteral("     R$ ")
             + cent(ok ? recebido : Decimal()).paraTextoBrasil(2, false);
    l << QStringLiteral("</linha_simples>") << QStringLiteral("</ce>") + Projeto.sInfoDevSistema2
      << QStringLiteral("Versão ") + VersaoArquivoPrograma() << QStringLiteral("</linha_simples>") << QString() << QString()
      << QStringLiteral("</corte_total>");
    return l.join(QStringLiteral("\r\n"));
}

// The same receipt as an A4 report. The names in square brackets in the bands must match the keys
// inserted in r.variaveis or in the detail rows, so renaming one side means renaming the other.
plat::TRelatorio TfrmContasReceberFiadoPagamento::repReciboPagamento(const QDateTime& data_pagamento) const
{
    plat::TRelatorio r;
    r.nome = QStringLiteral("repReciboPagamento");
    r.pagina = plat::TPaginaRelatorio::A4();
    QVariantMap empresa;
    {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = :emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // The column names serve as the variable names too, which is why the title bands refer to
        // [emp_003] and the others directly. An absent company still defines them, as empty texts.
        for (const char* campo : {"emp_003", "cep_004", "emp_007", "cep_003", "emp_013"})
            empresa.insert(QString::fromLatin1(campo), q.vazia() ? QString() : q.texto(QString::fromLatin1(campo)));
    }
    // This assignment replaces the whole map, so it must stay ahead of the inserts below.
    r.variaveis = empresa;
    r.variaveis.insert(QStringLiteral("sDataPagamento"), data_pagamento.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    r.variaveis.insert(QStringLiteral("sFormaPag"), cbFormaPagamento->currentText());
    r.variaveis.insert(QStringLiteral("sSisDev"), Projeto.sInfoDevSistema2);
    r.variaveis.insert(QStringLiteral("cli_nome"), cliente.nome);
    r.variaveis.insert(QStringLiteral("cli_endereco"), cliente.endereco);
    r.variaveis.insert(QStringLiteral("cli_bairro"), cliente.bairro);
    r.variaveis.insert(QStringLiteral("cli_cidade"), cliente.cidade);
    r.variaveis.insert(QStringLiteral("cli_telefone"), cliente.telefone);
    r.variaveis.insert(QStringLiteral("cli_cpf"), cliente.cpf);
    const auto centro = [](const QString& t) { return TCelula(t, 0, plat::TAlinhamento::Centro); };
    r.titulo = {
        TBanda{centro(QStringLiteral("*** RECIBO DE PAGAMENTO ***"))}.comNegrito().comFonte(12),
        TBanda{TCelula(QStringLiteral("[emp_003]"))}.comNegrito(),
        TBanda{TCelula(QStringLiteral("[cep_004], [emp_007] - [cep_003]"))},
        TBanda{TCelula(QStringLiteral("Fone.: [emp_013]"))}.comLinhaAbaixo(),
        TBanda{TCelula(QStringLiteral("Data do pagamento: [sDataPagamento]"))},
        TBanda{TCelula(QStringLiteral("Cliente: [cli_nome]"))},
        TBanda{TCelula(QStringLiteral("Endereço: [cli_endereco]"))},
        TBanda{TCelula(QStringLiteral("Bairro: [cli_bairro]"))},
        TBanda{TCelula(QStringLiteral("Cidade: [cli_cidade]"))},
        TBanda{TCelula(QStringLiteral("Telefone: [cli_telefone]"))},
        TBanda{TCelula(QStringLiteral("CPF: [cli_cpf]"))}.comLinhaAbaixo(),
    };
    r.cabecalhoColunas = {TBanda{TCelula(QStringLiteral("Documento"), 60), TCelula(QStringLiteral("Dt. Venc"), 40),
                                 TCelula(QStringLiteral("Valor pago"), 0, plat::TAlinhamento::Direita)}
                              .comNegrito()
                              .comLinhaAbaixo()};
    r.detalhe = {TBanda{TCelula(QStringLiteral("[documento]"), 60), TCelula(QStringLiteral("[vencimento]"), 40),
                        TCelula(plat::Campo(QStringLiteral("valor_pago"), 2), 0, plat::TAlinhamento::Direita)}};
    // The total is summed from the detail rows, not taken from the typed field as in the POS text.
    r.resumo = {
        TBanda{TCelula(QStringLiteral("[sFormaPag]"), 100),
               TCelula::Calculada([](const plat::TContextoRelatorio& ctx) {
                   return QStringLiteral("R$ ") + ctx.soma(QStringLiteral("valor_pago")).paraTextoBrasil(2);
               }, 0, plat::TAlinhamento::Direita)}
            .comNegrito()
            .comLinhaAcima(),
        TBanda{TCelula(QStringLiteral("[sSisDev]"))}.comFonte(7),
    };
    // Each payment is rounded before it is added, so the total in the summary equals the sum of
    // the printed lines.
    for (const TContaReceberFiado& c : cdsCReceberFiado)
        r.adicionar({{QStringLiteral("documento"), c.documento},
                     {QStringLiteral("vencimento"), c.data_vencimento},
                     {QStringLiteral("valor_pago"), QVariant::fromValue(cent(c.valor_pago))}});
    return r;
}

// Runs after the payment has been committed, so it cannot undo anything. On the POS path a
// printing error is shown and swallowed, which lets btConfirmaClick go on and close the window. If
// the printer cannot be configured, it returns without a receipt. The main window must exist for
// this path, which btConfirmaClick has checked.
void TfrmContasReceberFiadoPagamento::imprimirRecibo(const QDateTime& data_pagamento)
{
    if (impressora_modo_pos) {
        if (!frmMenu->ConfiguraImpressoraPOS(QStringLiteral("CAIXA")))
            return;
        try {
            frmMenu->VOZaPosPrinter1->Imprimir(TextoReciboPOS(data_pagamento), false, true, true, 1);
        } catch (const std::exception& e) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao imprimir o recibo! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                                  plat::Icone::Erro);
        }
        return;
    }
    plat::VisualizarRelatorio(repReciboPagamento(data_pagamento), QString(), 1, this);
}

void TfrmContasReceberFiadoPagamento::btCancelarClick()
{
    Tag = 0;
    Cancelar();
}
