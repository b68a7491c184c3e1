/*
 * Splits a customer's debt into monthly instalments and books them together with one sale and one
 * account movement. The constructor builds the fields and connects them; leaving a code field, or
 * picking a row in a search dialog, runs a lookup around cod_cliente and cod_conta, and the
 * generation reads these two members, not the code texts. The generation validates first, writes
 * everything through one connection inside one transaction, and keeps the new keys in the form
 * only after the commit. The grid is then filled from the database by those keys, so it shows what
 * was stored and not what was typed.
 */
#include "frmContasareceberinclusao.h"

#include "ApoioFormularios.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "UtilitariosJanelas.h"
#include "frmBuscaRegistro.h"
#include "frmVendaFiadoCrediario.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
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

using plat::Decimal;

namespace {

// Shared by the date fields and the grid, so a due date reads the same where it is entered and
// where it is listed.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// The focus moves only once the message call has returned, which puts the user in the field to
// correct. With a null campo the message is shown alone.
void alertar(const QString& texto, QWidget* campo)
{
    plat::MostrarMensagem(QStringLiteral("ALERTA"), texto, plat::Icone::Pergunta);
    if (campo)
        campo->setFocus();
}

}  // namespace

// The widgets are created before the connections that use them, and the payment forms are loaded
// last because cbEspecie must exist to receive them.
TfrmContasareceberinclusao::TfrmContasareceberinclusao(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmContasareceberinclusao"));
    setWindowTitle(QStringLiteral("INCLUSÃO CONTAS A RECEBER"));
    DefinirTamanho(760, 560);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* campos = new QFormLayout();
    layout->addLayout(campos);
    // Both date fields are made here and start on the same day, so an untouched form has its first
    // instalment due on the issue date.
    const auto data = [this](const char* nome) {
        auto* d = apoio::NovoNomeado<QDateEdit>(pnPrincipal, nome);
        d->setDisplayFormat(kFormatoData);
        d->setCalendarPopup(true);
        d->setDate(plat::Hoje());
        return d;
    };
    // The pattern accepts an empty text as well as digits, so a code can be cleared again. Letters
    // and signs cannot be typed.
    const auto codigo = [this](const char* nome) {
        auto* e = apoio::NovoNomeado<QLineEdit>(pnPrincipal, nome);
        e->setMaxLength(10);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), e));
        e->setFixedWidth(100);
        return e;
    };
    edEmissao = data("edEmissao");
    campos->addRow(QStringLiteral("Emissão:"), edEmissao);
    auto* linhaCliente = new QHBoxLayout();
    edCodCliente = codigo("edCodCliente");
    btBuscaCliente = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaCliente");
    btBuscaCliente->setText(QStringLiteral("..."));
    // In a Qt dialog an auto-default button can be pressed by Enter typed in another field. Here
    // Enter is meant to move between fields, so the search and generate buttons switch that off.
    btBuscaCliente->setAutoDefault(false);
    lbCliente = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCliente");
    linhaCliente->addWidget(edCodCliente);
    linhaCliente->addWidget(btBuscaCliente);
    linhaCliente->addWidget(lbCliente, 1);
    campos->addRow(QStringLiteral("Cliente:"), linhaCliente);
    edNota = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNota");
    // The note is an integer column; nine digits always fit it.
    edNota->setMaxLength(9);
    edNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edNota));
    campos->addRow(QStringLiteral("Nota:"), edNota);
    edHistorico = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edHistorico");
    edHistorico->setMaxLength(150);
    campos->addRow(QStringLiteral("Histórico:"), edHistorico);
    edValorNota = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edValorNota");
    // Accepts up to fifteen digits or dots, then optionally a comma with at most two decimals:
    // "1.234,56" can be typed, "1,234" cannot because of its third decimal, and a minus sign
    // cannot either. The position of the dots is not checked here; the text is parsed when the
    // instalments are generated.
    edValorNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[\\d.]{0,15}(,\\d{0,2})?$")), edValorNota));
    campos->addRow(QStringLiteral("Valor da nota:"), edValorNota);
    cbEspecie = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbEspecie");
    campos->addRow(QStringLiteral("Espécie:"), cbEspecie);
    edVencimento = data("edVencimento");
    campos->addRow(QStringLiteral("Data do Vencimento:"), edVencimento);
    auto* linhaConta = new QHBoxLayout();
    edCodConta = codigo("edCodConta");
    btBuscaConta = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaConta");
    btBuscaConta->setText(QStringLiteral("..."));
    btBuscaConta->setAutoDefault(false);
    lbConta = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbConta");
    linhaConta->addWidget(edCodConta);
    linhaConta->addWidget(btBuscaConta);
    linhaConta->addWidget(lbConta, 1);
    campos->addRow(QStringLiteral("Conta:"), linhaConta);
    edQtdPrestacoes = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edQtdPrestacoes");
    // Three digits limit a run to 999 instalments. An empty text and "0" pass this validator and
    // are refused by btGerarParcelasClick.
    edQtdPrestacoes->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edQtdPrestacoes));
    edQtdPrestacoes->setText(QStringLiteral("1"));
    edQtdPrestacoes->setFixedWidth(60);
    campos->addRow(QStringLiteral("Qtd. prestações:"), edQtdPrestacoes);
    btGerarParcelas = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btGerarParcelas");
    btGerarParcelas->setText(QStringLiteral("Gerar"));
    btGerarParcelas->setAutoDefault(false);
    layout->addWidget(btGerarParcelas, 0, Qt::AlignLeft);
    grdParcelas = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdParcelas");
    grdParcelas->setColumnCount(5);
    grdParcelas->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Espécie"),
                                            QStringLiteral("Histórico"), QStringLiteral("Valor")});
    grdParcelas->verticalHeader()->setVisible(false);
    // The grid is only a view of stored rows: nothing reads its cells back, so typing in it must
    // not be possible.
    grdParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdParcelas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(grdParcelas, 1);

    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    // Everything is written by "Gerar": both buttons only close.
    connect(btConfirma, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btGerarParcelas, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btGerarParcelasClick(); }); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaClienteClick(); }); });
    connect(btBuscaConta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaContaClick(); }); });
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCodClienteExit(); }); });
    connect(edCodConta, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCodContaExit(); }); });
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // Only the company's payment forms in situation 4 are offered. The name is the visible text
    // and for_001 travels as the item's data, which is what the receivable stores.
    q.definirSQL(QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = 4 order by for_002, for_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        cbEspecie->addItem(q.texto(QStringLiteral("for_002")), q.inteiro(QStringLiteral("for_001")));
    // findData gives -1 when the default payment form is not in the list, and index -1 leaves the
    // combo without a selection. The generation handles that case on its own.
    cbEspecie->setCurrentIndex(cbEspecie->findData(Projeto.iFormaPagamento));
}

TfrmContasareceberinclusao::~TfrmContasareceberinclusao() = default;

// Enter moves to the next field, except on a button, where the key is left for the button itself.
// When the focus leaves a code field Qt emits editingFinished, so Enter there also leads to the
// lookup.
bool TfrmContasareceberinclusao::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !qobject_cast<QPushButton*>(campo)) {
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}

// Instalment k lies k - 1 months after the first date, so k = 1 returns that date unchanged and k
// = 4 from 31/01 adds three months and gives 30/04. A k of zero or less is treated as 1.
QDate TfrmContasareceberinclusao::VencimentoParcela(const QDate& primeiro, int k)
{
    // Counted from the first date, not from the previous one: 31/01 gives 28/02 and then 31/03.
    return primeiro.addMonths(std::max(k, 1) - 1);
}

// Passes cod_cliente, the field and the label to the shared lookup. The %d marks the place of the
// code in the query, while the company is appended as a number, which limits the search to the
// current company's customers.
void TfrmContasareceberinclusao::edCodClienteExit()
{
    BuscarDescricaoCodigo(cod_cliente, edCodCliente, lbCliente,
                          QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Clientes"), true);
}

// The inner block destroys the search dialog before the lookup starts. The lookup is called
// directly because setText does not make a QLineEdit emit editingFinished; after a cancelled
// search it simply runs on the text that was already there.
void TfrmContasareceberinclusao::btBuscaClienteClick()
{
    {
        auto busca = TfrmBuscaRegistro::CreateForm(
            this,
            QStringLiteral("select cli_001, cli_002 , cli_003 ,  cast(case when tipo_pessoa='J' then 'Jurídica' else 'Física' end "
                           "as varchar(10)) as tipo_p,  cli_004,cli_017 as telefone from clientes "),
            {0, 1, 2}, {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Razão Social")}, 0, 1,
            QStringLiteral(" sit_001=4 and emp_001=") + QString::number(Projeto.iEmp), 800, 500, false, QString(), false);
        // Both the dialog result and Tag must confirm the choice; otherwise the code already typed
        // is kept.
        if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1)
            edCodCliente->setText(plat::VariantTexto(busca->valor_retorno));
    }
    edCodClienteExit();
}

// Works like the customer lookup, but on conta, whose key and company columns are named id_conta
// and id_empresa.
void TfrmContasareceberinclusao::edCodContaExit()
{
    BuscarDescricaoCodigo(cod_conta, edCodConta, lbConta,
                          QStringLiteral("select descricao from conta where id_conta=%d and id_empresa=") + QString::number(Projeto.iEmp),
                          QStringLiteral("Conta"), true);
}

// The search is limited by company only. Status and the pay/receive flags are shown as columns and
// do not filter the accounts, whereas the customer search also requires situation 4. As there, the
// lookup must be called by hand after setText.
void TfrmContasareceberinclusao::btBuscaContaClick()
{
    {
        auto busca = TfrmBuscaRegistro::CreateForm(
            this,
            QStringLiteral("select c.id_conta, c.nivel, c.descricao, c.sigla,  cast(case when c.b_pagar then 'SIM' else 'NÃO' end as "
                           "varchar(3))as b_pagar,  cast(case when c.b_receber then 'SIM' else 'NÃO' end as varchar(3)) as  b_receber,  "
                           "cast(fn_situacoes(c.id_situacao) as varchar(100)) as status  from conta  c "),
            {0, 1, 2, 3, 4, 5},
            {QStringLiteral("Código"), QStringLiteral("Nível"), QStringLiteral("Conta"), QStringLiteral("Sigla"),
             QStringLiteral("C. Pagar"), QStringLiteral("C. Receber"), QStringLiteral("Status")},
            0, 2, QStringLiteral(" id_empresa=") + QString::number(Projeto.iEmp), 800, 500, false, QStringLiteral("nivel"), false);
        if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1)
            edCodConta->setText(plat::VariantTexto(busca->valor_retorno));
    }
    edCodContaExit();
}

// Each failed check shows its message, focuses the field and returns before the transaction is
// opened, so refused input writes nothing. A successful run inserts one receivable per instalment,
// then one sale and one account movement for the whole value. The form stays open afterwards, and
// a further run replaces the keys kept from the previous one.
void TfrmContasareceberinclusao::btGerarParcelasClick()
{
    const QString nota = edNota->text().trimmed();
    if (nota.isEmpty()) {
        alertar(QStringLiteral("CAMPO NOTA NÃO PODE SER VAZIO"), edNota);
        return;
    }
    bool ok = false;
    // Text that does not parse and an amount of zero are refused by the same check, so every later
    // step can rely on a positive value with two decimals.
    const Decimal valor = Decimal::deTextoBrasil(edValorNota->text(), &ok).arredondado(2);
    if (!ok || valor <= Decimal()) {
        alertar(QStringLiteral("O CAMPO VALOR DA NOTA NÃO PODE SER VAZIO"), edValorNota);
        return;
    }
    if (cod_cliente <= 0) {
        alertar(QStringLiteral("O CAMPO CLIENTE  NÃO PODE SER VAZIO"), edCodCliente);
        return;
    }
    // toInt gives 0 for an empty text, so an empty field and a typed zero end in the same refusal.
    const int quantidade = edQtdPrestacoes->text().trimmed().toInt();
    if (quantidade <= 0) {
        alertar(QStringLiteral("QUANTIDADE DE PARCELAS INVÁLIDA!, POR FAVOR INFORME UM VALOR VÁLIDO"), edQtdPrestacoes);
        return;
    }
    const int emp = Projeto.iEmp;
    // Without a selected payment form the key is 0 and the description empty; the key passes
    // through ChaveOuNula before it is bound.
    const int especie = cbEspecie->currentIndex() >= 0 ? cbEspecie->currentData().toInt() : 0;
    const QString especie_desc = cbEspecie->currentIndex() >= 0 ? cbEspecie->currentText() : QString();
    const QDateTime emissao(edEmissao->date(), QTime(0, 0));
    // The loop below reads entry k - 1 for each instalment, so this list must hold at least
    // quantidade values; QList::at does not accept an index past the end.
    const QList<Decimal> valores = TfrmVendaFiadoCrediario::ValoresParcelas(valor, quantidade);
    plat::Conexao* c = plat::Conexao::ouPrincipal(nullptr);
    QList<int> geradas;
    int id_venda = 0;
    {
        // Receivables, sale and account movement all use connection c under this transaction.
        // confirmar is reached only when none of them threw, so a debt is not committed without
        // its counterpart.
        plat::Transacao t(c);
        for (int k = 1; k <= quantidade; ++k) {
            plat::Consulta q(c);
            // Each row starts in situation 4 with nothing paid. valor_nota repeats the whole note
            // on every row while valor holds the instalment's own share: a note of 300,00 in three
            // instalments stores 300,00 as valor_nota three times.
            q.definirSQL(QStringLiteral(
                "insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, nota, descricao, valor_nota, valor, "
                "valor_pago, data_vencimento, especie, especie_desc, documento, id_situacao) values (:emp, :data, :cli, :conta, "
                ":usu, :nota, :descricao, :valor_nota, :valor, 0, :vencimento, :especie, :especie_desc, :documento, 4) "
                "returning id_creceber"));
            q.parametro(QStringLiteral("emp"), emp);
            q.parametro(QStringLiteral("data"), emissao);
            q.parametro(QStringLiteral("cli"), cod_cliente);
            q.parametro(QStringLiteral("conta"), cod_conta);
            q.parametro(QStringLiteral("usu"), Projeto.iUsuario);
            q.parametro(QStringLiteral("nota"), nota.toInt());
            q.parametro(QStringLiteral("descricao"), edHistorico->text().left(150));
            q.parametro(QStringLiteral("valor_nota"), QVariant::fromValue(valor));
            q.parametro(QStringLiteral("valor"), QVariant::fromValue(valores.at(k - 1)));
            q.parametro(QStringLiteral("vencimento"), VencimentoParcela(edVencimento->date(), k));
            q.parametro(QStringLiteral("especie"), ChaveOuNula(especie));
            q.parametro(QStringLiteral("especie_desc"), especie_desc);
            // The document keeps the note as typed, while the nota column holds its number: "007"
            // is stored as 7, with the documents "007-1", "007-2" and so on. With nine digits, a
            // dash and three digits the text has at most 13 characters, so the cut at 20 does not
            // shorten it.
            q.parametro(QStringLiteral("documento"), QStringLiteral("%1-%2").arg(nota).arg(k).left(20));
            // Because of "returning" the insert yields a row, so it is opened like a select and
            // the new key is read from it.
            q.abrir();
            geradas << q.inteiro(QStringLiteral("id_creceber"));
        }
        // The callback receives the sale's key and must insert with exactly that key. It uses the
        // same connection as the receivables, which keeps the sale inside the transaction, and it
        // stores the full value once, however many instalments there are.
        id_venda = InserirComProximoCodigo(*c, QStringLiteral("venda"), QStringLiteral("ven_001"), emp, QStringLiteral("emp_001"),
                                           [&](int chave) {
                                               plat::Consulta q(c);
                                               q.definirSQL(QStringLiteral(
                                                   "insert into venda (ven_001, emp_001, ven_002, ven_004, cli_001, sit_001, usu_001_1, "
                                                   "dat_001_1, ven_009, ven_015, ven_024, ven_023, ven_029, nro_pessoas) values "
                                                   "(:ven, :emp, 0, localtimestamp, :cli, 1, :usu, localtimestamp, :valor, 0, 'B', 'N', 2, 1)"));
                                               q.parametro(QStringLiteral("ven"), chave);
                                               q.parametro(QStringLiteral("emp"), emp);
                                               q.parametro(QStringLiteral("cli"), cod_cliente);
                                               q.parametro(QStringLiteral("usu"), Projeto.iUsuario);
                                               q.parametro(QStringLiteral("valor"), QVariant::fromValue(valor));
                                               q.executar();
                                           });
        // The debt is owed on the account: paying the receivables credits it back.
        MovimentarContaCliente(emp, cod_cliente, Projeto.iUsuario, valor, QStringLiteral("S"),
                               QStringLiteral("Conta a receber incluída: nota ") + nota, plat::Agora(), 0, false, 0, true, c);
        t.confirmar();
    }
    // The members change only after the commit, so an exception above leaves the keys of the last
    // successful run in place.
    contas_geradas = geradas;
    id_venda_gerada = id_venda;
    mostrarParcelas();
}

// Reads the rows back by the keys in contas_geradas. The left join keeps an instalment that has no
// payment form, with that cell empty. Sorting by due date and then by key lists the instalments in
// the order they were created.
void TfrmContasareceberinclusao::mostrarParcelas()
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select c.data_vencimento, c.documento, f.for_002, c.descricao, c.valor from creceber c "
                                "left join formapgto f on f.for_001 = c.especie and f.emp_001 = c.id_empresa "
                                "where c.id_empresa = :emp and c.id_creceber = any(cast(:ids as integer[])) "
                                "order by c.data_vencimento, c.id_creceber"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    // The whole key list goes in as one array parameter, so the query text stays the same for any
    // number of instalments.
    q.parametro(QStringLiteral("ids"), ArraySqlInteiros(contas_geradas));
    q.abrir();
    grdParcelas->setRowCount(q.quantidade());
    int i = 0;
    // The row index advances together with the cursor. setItem hands the item to the table, which
    // deletes the one it replaces, so repeated runs need no clean-up here.
    for (q.primeiro(); !q.fim(); q.proximo(), ++i) {
        grdParcelas->setItem(i, 0, new QTableWidgetItem(q.data(QStringLiteral("data_vencimento")).toString(kFormatoData)));
        grdParcelas->setItem(i, 1, new QTableWidgetItem(q.texto(QStringLiteral("documento"))));
        grdParcelas->setItem(i, 2, new QTableWidgetItem(q.texto(QStringLiteral("for_002"))));
        grdParcelas->setItem(i, 3, new QTableWidgetItem(q.texto(QStringLiteral("descricao"))));
        auto* v = new QTableWidgetItem(q.decimal(QStringLiteral("valor")).paraTextoBrasil(2));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdParcelas->setItem(i, 4, v);
    }
}
