/*
 * Lists the current company's quotes in one situation, shows the items of the highlighted one and
 * returns the one chosen. The query result is copied to qrOrcamentos and the upper grid is filled
 * in the same order, so a grid row is also an index into that list; the item view and the final
 * choice depend on this, and sorting the grid alone would break it. Situation 11 makes the screen
 * a picker of authorised quotes, with one more filter and an expiry check. The outcome travels in
 * Tag and id_orcamentoretorno, which the function at the end reads after the modal run.
 */
#include "frmConsultaorcamento.h"

#include "ApoioFormularios.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// Column 1 takes the spare width, so titulos needs at least two entries; in both grids that column
// holds the name, of the client or of the product.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = apoio::NovoNomeado<QTableWidget>(pai, nome);
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->setVisible(false);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

}  // namespace

TfrmConsultaorcamento::TfrmConsultaorcamento(QWidget* sender, int situacao_, bool parcelado_, const QString& tipo_finalizacao_)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmConsultaorcamento"));
    setWindowTitle(QStringLiteral("Consulta de orçamento"));
    DefinirTamanho(820, 560);
    auto* layout = new QVBoxLayout(pnPrincipal);
    lbTitulo = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTitulo");
    layout->addWidget(lbTitulo);
    auto* busca = new QHBoxLayout();
    edPesquisa = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edPesquisa");
    cbCampo = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbCampo");
    cbCampo->addItems({QStringLiteral("Código"), QStringLiteral("Nome")});
    btAtualizar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btAtualizar");
    btAtualizar->setText(QStringLiteral("Pesquisar"));
    // In a dialog an auto-default button also answers Enter, so the search that returnPressed
    // starts from the edit box would run twice.
    btAtualizar->setAutoDefault(false);
    busca->addWidget(edPesquisa, 1);
    busca->addWidget(cbCampo);
    busca->addWidget(btAtualizar);
    layout->addLayout(busca);
    grdOrcamentos = grade(pnPrincipal, "grdOrcamentos",
                          {QStringLiteral("Orçamento"), QStringLiteral("Cliente"), QStringLiteral("Data"), QStringLiteral("Validade"),
                           QStringLiteral("Total:R$")});
    layout->addWidget(grdOrcamentos, 2);
    grdItens = grade(pnPrincipal, "grdItens",
                     {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Valor unitário"),
                      QStringLiteral("Valor total")});
    layout->addWidget(grdItens, 1);
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("F12(SAIR)"));
    btAlterar = NovoBotao(QStringLiteral("btAlterar"), QStringLiteral("F2(ALTERAR)"));
    AdicionarBotao(btSair);
    AdicionarBotao(btAlterar);
    connect(btAlterar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { acAlterarExecute(); }); });
    // Tag goes back to the caller as part of the result, so it is set to 0 before the form closes
    // to say that nothing was chosen.
    connect(btSair, &QPushButton::clicked, this, [this] {
        Tag = 0;
        Cancelar();
    });
    // The keys click the buttons instead of calling the handlers, so key and mouse share one path
    // and a disabled button also blocks its key.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, btAlterar, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_F12), this), &QShortcut::activated, btSair, &QPushButton::click);
    connect(btAtualizar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAtualizarClick(); }); });
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { btAtualizarClick(); }); });
    // The row is -1 when the grid loses its current cell; mostrarItens then just empties the
    // items.
    connect(grdOrcamentos, &QTableWidget::currentCellChanged, this, [this](int l, int, int, int) { mostrarItens(l); });

    // All three must be stored before abrirLista at the end, which filters by them.
    situacao = situacao_;
    parcelado = parcelado_;
    tipo_finalizacao = tipo_finalizacao_;
    if (situacao == 11) {
        lbTitulo->setText(QStringLiteral("ORÇAMENTOS AUTORIZADOS"));
        btAlterar->setToolTip(QStringLiteral("F2| SELECIONAR ORÇAMENTO"));
        btAlterar->setText(QStringLiteral("F2(SELECIONAR)"));
    } else {
        lbTitulo->setText(QStringLiteral("ORÇAMENTOS PENDENTES"));
        btAlterar->setToolTip(QStringLiteral("F2| ALTERAR ORÇAMENTO"));
    }
    abrirLista(QString(), QVariant());
}

TfrmConsultaorcamento::~TfrmConsultaorcamento() = default;

void TfrmConsultaorcamento::FormShow()
{
    TfrmModelo::FormShow();
    edPesquisa->clear();
    edPesquisa->setFocus();
}

// condicao is pasted into the SQL, so it must be fixed text from the code that starts with " and"
// and uses :valor; what the user types goes in valor. An empty condicao lists all quotes of the
// situation and binds no :valor.
void TfrmConsultaorcamento::abrirLista(const QString& condicao, const QVariant& valor)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // The left join keeps quotes whose client is not found, and coalesce counts a null parcelado
    // as false. The :tipo filter exists only for situation 11, so its parameter is bound below
    // under the same test.
    q.definirSQL(QStringLiteral("select o.id_orcamento, c.cli_003, o.data, o.data_validade, o.valor_total from orcamento o "
                                "left join clientes c on c.cli_001 = o.id_cliente and c.emp_001 = o.id_empresa "
                                "where o.id_empresa = :emp and o.id_situacao = :situacao and coalesce(o.parcelado, false) = :parcelado")
                 + (situacao == 11 ? QStringLiteral(" and o.tipo_fechamento = :tipo") : QString()) + condicao
                 + QStringLiteral(" order by o.data, o.id_orcamento"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("situacao"), situacao);
    q.parametro(QStringLiteral("parcelado"), parcelado);
    if (situacao == 11)
        q.parametro(QStringLiteral("tipo"), tipo_finalizacao);
    if (!condicao.isEmpty())
        q.parametro(QStringLiteral("valor"), valor);
    q.abrir();
    // The list is renewed before the grid is touched: resizing the grid can raise
    // currentCellChanged, and mostrarItens would then look the row up in the old list.
    qrOrcamentos.clear();
    for (q.primeiro(); !q.fim(); q.proximo())
        qrOrcamentos.append({q.inteiro(QStringLiteral("id_orcamento")), q.texto(QStringLiteral("cli_003")),
                             q.dataHora(QStringLiteral("data")), q.data(QStringLiteral("data_validade")),
                             q.decimal(QStringLiteral("valor_total"))});
    grdOrcamentos->setRowCount(int(qrOrcamentos.size()));
    for (int i = 0; i < qrOrcamentos.size(); ++i) {
        const TOrcamentoLista& o = qrOrcamentos.at(i);
        const QStringList t{QString::number(o.id_orcamento), o.cliente, o.data.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                            o.data_validade.toString(kFormatoData), o.valor_total.paraTextoBrasil(2)};
        for (int c = 0; c < t.size(); ++c)
            grdOrcamentos->setItem(i, c, new QTableWidgetItem(t.at(c)));
    }
    if (!qrOrcamentos.isEmpty())
        grdOrcamentos->setCurrentCell(0, 0);
    // setCurrentCell raises no signal when cell (0, 0) was already current, as in a second search
    // made from the first row. This direct call makes sure that the items belong to the new list.
    mostrarItens(qrOrcamentos.isEmpty() ? -1 : 0);
}

// Empties the grid before checking the row, so -1 or a row past the end of the list leaves no
// items of another quote behind.
void TfrmConsultaorcamento::mostrarItens(int linha)
{
    grdItens->setRowCount(0);
    if (linha < 0 || linha >= qrOrcamentos.size())
        return;
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // Items whose product is not found are still listed, without a name, because of the left join.
    // The company is part of both the join and the filter, as ids are matched within one company.
    q.definirSQL(QStringLiteral("select i.id_material, m.mat_003, i.quantidade, i.valor_unitario, i.valor_total from orcamento_item i "
                                "left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa "
                                "where i.id_orcamento = :id and i.id_empresa = :emp order by i.item"));
    q.parametro(QStringLiteral("id"), qrOrcamentos.at(linha).id_orcamento);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    grdItens->setRowCount(q.quantidade());
    int i = 0;
    for (q.primeiro(); !q.fim(); q.proximo(), ++i) {
        const QStringList t{QString::number(q.inteiro(QStringLiteral("id_material"))), q.texto(QStringLiteral("mat_003")),
                            q.decimal(QStringLiteral("quantidade")).paraTextoBrasil(3),
                            q.decimal(QStringLiteral("valor_unitario")).paraTextoBrasil(2),
                            q.decimal(QStringLiteral("valor_total")).paraTextoBrasil(2)};
        for (int c = 0; c < t.size(); ++c)
            grdItens->setItem(i, c, new QTableWidgetItem(t.at(c)));
    }
}

// The first entry of cbCampo looks for one exact number, the other for a part of the client's
// name. Both replace the whole list and select its first row.
void TfrmConsultaorcamento::btAtualizarClick()
{
    const QString texto = edPesquisa->text().trimmed();
    if (cbCampo->currentIndex() == 0) {
        bool ok = false;
        const int id = texto.toInt(&ok);
        // Text that is not a whole number, such as "12a" or an empty box, searches for quote 0
        // instead of listing everything.
        abrirLista(QStringLiteral(" and o.id_orcamento = :valor"), ok ? id : 0);
    } else {
        // strpos compares plain text, so a typed % or _ stands for itself, unlike in LIKE. Both
        // sides are put in upper case: "ana" finds "Mariana". coalesce turns a missing name into
        // an empty text.
        abrirLista(QStringLiteral(" and strpos(upper(coalesce(c.cli_003, '')), upper(:valor)) > 0"), texto);
    }
    grdOrcamentos->setFocus();
}

// Serves both modes, since altering and selecting both end by returning the quote's number. With
// no current row, currentRow() is -1 and the user is sent back to the search box.
void TfrmConsultaorcamento::acAlterarExecute()
{
    const int linha = grdOrcamentos->currentRow();
    if (qrOrcamentos.isEmpty() || linha < 0 || linha >= qrOrcamentos.size()) {
        plat::MostrarMensagem(QStringLiteral("Alerta"), QStringLiteral("Não existe orçamento para ser alterado"), plat::Icone::Pergunta);
        edPesquisa->setFocus();
        return;
    }
    const TOrcamentoLista& o = qrOrcamentos.at(linha);
    // Only authorised quotes are held to their validity, and one without a date never expires. The
    // comparison is strict: valid until 10 May, a quote is accepted on the 10th and refused on the
    // 11th.
    if (situacao == 11 && o.data_validade.isValid() && o.data_validade < plat::Hoje()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Este orçamento já está vencido!"), plat::Icone::Informacao);
        return;
    }
    // Stored before Confirmar, so the number is in place when the modal run ends and Abrir reads
    // it.
    id_orcamentoretorno = o.id_orcamento;
    Confirmar();
}

// The form lives on the stack, so both results are copied out before it is destroyed. The number
// is written only on a successful choice; after F12, Tag is 0 and the number keeps its earlier
// value.
pdv::TConsultaOrcamento TConsultaOrcamentoPDV::Abrir(QWidget* owner, int situacao, bool parcelado, const QString& tipo_finalizacao)
{
    TfrmConsultaorcamento f(owner, situacao, parcelado, tipo_finalizacao);
    plat::ExecModal(&f);
    return {f.Tag, f.id_orcamentoretorno};
}
