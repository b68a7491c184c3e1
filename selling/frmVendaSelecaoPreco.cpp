/*
 * Builds two modal lists, one of a product's cash and credit prices and one of sellers, on a
 * shared base that owns the table, the two buttons and the key handling. Each derived constructor
 * runs its query, copies the rows into a list and fills the table in the same order, so the
 * current row number is also the index into that list. Confirming copies the chosen row into the
 * public result fields and then calls Confirmar(); cancelling sets Tag to 0 and rejects. An empty
 * query result shows a message and aborts inside the constructor, before the dialog can be shown.
 */
#include "frmVendaSelecaoPreco.h"

#include "ApoioFormularios.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString cAtencao = QStringLiteral("Atenção");

// The table starts without rows and belongs to pai, which deletes it. Cells cannot be edited and
// selection works by whole rows, so the current row alone identifies the choice.
QTableWidget* novaGrade(QWidget* pai, const QString& nome, const QStringList& colunas)
{
    auto* g = new QTableWidget(0, int(colunas.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(colunas);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons instead of walking from cell to cell.
    g->setTabKeyNavigation(false);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Enter on the list confirms when it has a row; elsewhere it moves on. Esc cancels.
bool teclaEscolha(QWidget* janela, QWidget* campo, QKeyEvent* e, QTableWidget* grade,
                  const std::function<void()>& confirmar, const std::function<void()>& cancelar)
{
    // The result tells whether the key was dealt with here. Enter inside an empty list is
    // swallowed too: it neither confirms nor moves the focus.
    const int tecla = e->key();
    if (tecla == Qt::Key_Escape) {
        cancelar();
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (apoio::Dentro(campo, grade)) {
            if (grade->rowCount() > 0)
                plat::ExecutarComando(confirmar);
            return true;
        }
        apoio::FocarProximoCampo(janela);
        return true;
    }
    return false;
}

}  // namespace

// ---- the list -------------------------------------------------------------------------------------

TfrmEscolhaLista::TfrmEscolhaLista(QWidget* sender, const QString& nomeLista, const QStringList& colunas)
    : TfrmModelo(sender)
{
    auto* layout = new QVBoxLayout(pnPrincipal);
    m_lista = novaGrade(pnPrincipal, nomeLista, colunas);
    layout->addWidget(m_lista, 1);
    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirmar"));
    // btConfirmaClick is pure virtual in this class. The lambdas reach the derived version because
    // they run on later events, once the derived object is complete; a direct call from this
    // constructor would be undefined behaviour.
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // A double click does not pass through the button, so the button's enabled state has to be
    // tested here.
    connect(m_lista, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btConfirma->isEnabled())
            plat::ExecutarComando([this] { btConfirmaClick(); });
    });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) {
        return teclaEscolha(this, campo, e, m_lista, [this] { btConfirmaClick(); }, [this] { btCancelaClick(); });
    });
}

TfrmEscolhaLista::~TfrmEscolhaLista() = default;

// Qt answers -1 when no cell is current; both btConfirmaClick versions check for that before
// indexing their list.
int TfrmEscolhaLista::LinhaAtual() const
{
    return m_lista->currentRow();
}

// A row outside the table is ignored and the current row stays as it was, so passing 0 is fine
// even for an empty list.
void TfrmEscolhaLista::DefinirLinhaAtual(int linha)
{
    if (linha >= 0 && linha < m_lista->rowCount())
        m_lista->setCurrentCell(linha, 0);
}

void TfrmEscolhaLista::btCancelaClick()
{
    Tag = 0;
    reject();
}

// ---- price ----------------------------------------------------------------------------------------

TfrmVendaSelecaoPreco::TfrmVendaSelecaoPreco(QWidget* sender, int id_material)
    : TfrmEscolhaLista(sender, QStringLiteral("grdPrecos"), {QStringLiteral("Preço"), QStringLiteral("Valor")}),
      grdPrecos(lista())
{
    // The initializer list can already call lista(): base classes are constructed before members,
    // so the table exists by then.
    setObjectName(QStringLiteral("frmVendaSelecaoPreco"));
    setWindowTitle(QStringLiteral("Seleção de preço de venda"));
    DefinirTamanho(420, 260);

    plat::Consulta q;
    q.definirSQL(SqlPrecos());
    q.parametro(QStringLiteral("id_material"), id_material);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        qrTamanhoMaterial.append({q.texto(QStringLiteral("desc")), q.texto(QStringLiteral("descricao")),
                                  q.decimal(QStringLiteral("valor"))});
    // Both halves of the query filter on the same product and company, so a product that exists
    // gives a cash row and a credit row even when it has no prices. An empty result therefore
    // means that the product was not found.
    if (qrTamanhoMaterial.isEmpty()) {
        Tag = 0;
        plat::MostrarMensagem(cAtencao, QStringLiteral("Produto não encontrado!"), plat::Icone::Informacao);
        plat::Abort();
    }
    grdPrecos->setRowCount(int(qrTamanhoMaterial.size()));
    for (int i = 0; i < qrTamanhoMaterial.size(); ++i) {
        grdPrecos->setItem(i, 0, new QTableWidgetItem(qrTamanhoMaterial.at(i).descricao));
        // The formatted text is for display; confirmation takes the Decimal from qrTamanhoMaterial
        // and does not parse the cell.
        auto* v = new QTableWidgetItem(qrTamanhoMaterial.at(i).valor.paraTextoBrasil(2));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdPrecos->setItem(i, 1, v);
    }
    DefinirLinhaAtual(0);
}

TfrmVendaSelecaoPreco::~TfrmVendaSelecaoPreco() = default;

// The constant column ordem fixes the order, since a union alone guarantees none. Both halves cast
// the label to the same type so that the columns match, and a null price becomes 0, which
// btConfirmaClick later refuses.
QString TfrmVendaSelecaoPreco::SqlPrecos()
{
    // The cash price first: Enter at once takes it.
    return QStringLiteral(
        "select 1 as ordem, mat_003 as desc, cast('A vista' as varchar(100)) as descricao, "
        " coalesce(mat_008, 0) as valor from materiais where mat_001=:id_material and emp_001=:id_empresa "
        "union all "
        "select 2 as ordem, mat_003 as desc, cast('A prazo' as varchar(100)) as descricao, "
        " coalesce(valor_tabela2, 0) as valor from materiais where mat_001=:id_material and emp_001=:id_empresa "
        "order by ordem");
}

void TfrmVendaSelecaoPreco::FormShow()
{
    TfrmModelo::FormShow();
    // The table needs the focus because teclaEscolha confirms on Enter when the field it receives
    // lies inside the list.
    grdPrecos->setFocus(Qt::OtherFocusReason);
    DefinirLinhaAtual(0);
}

void TfrmVendaSelecaoPreco::btConfirmaClick()
{
    const int linha = LinhaAtual();
    if (linha < 0 || linha >= qrTamanhoMaterial.size())
        return;
    // The field is written before the check, so after a refusal it still holds the refused price
    // while the dialog stays open.
    valor = qrTamanhoMaterial.at(linha).valor;
    // A null credit price arrives as 0, its sign is 0 and it is refused; 0.01 has a positive sign
    // and passes.
    if (valor.sinal() <= 0) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Valor inválido!"), plat::Icone::Informacao);
        plat::Abort();
    }
    Confirmar();
}

// ---- seller ---------------------------------------------------------------------------------------

TfrmVendaSelecaoVendedor::TfrmVendaSelecaoVendedor(QWidget* sender)
    : TfrmEscolhaLista(sender, QStringLiteral("grdVendedores"), {QStringLiteral("Código"), QStringLiteral("Nome")}),
      grdVendedores(lista())
{
    setObjectName(QStringLiteral("frmVendaSelecaoVendedor"));
    setWindowTitle(QStringLiteral("Seleção de Vendedor"));
    DefinirTamanho(420, 320);

    plat::Consulta q;
    q.definirSQL(QStringLiteral("select usu_001 as id_usuario, usu_002 as nome from usuarios "
                                "where sit_001=4 and b_funcao_vendedor order by usu_001"));
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        qrVendedor.append({q.inteiro(QStringLiteral("id_usuario")), q.texto(QStringLiteral("nome"))});
    if (qrVendedor.isEmpty()) {
        Tag = 0;
        plat::MostrarMensagem(cAtencao, QStringLiteral("Não foi encontrado nenhum usuário com a função de vendedor!"),
                              plat::Icone::Informacao);
        plat::Abort();
    }
    grdVendedores->setRowCount(int(qrVendedor.size()));
    for (int i = 0; i < qrVendedor.size(); ++i) {
        grdVendedores->setItem(i, 0, new QTableWidgetItem(QString::number(qrVendedor.at(i).id_usuario)));
        grdVendedores->setItem(i, 1, new QTableWidgetItem(qrVendedor.at(i).nome));
    }
    DefinirLinhaAtual(0);
}

TfrmVendaSelecaoVendedor::~TfrmVendaSelecaoVendedor() = default;

void TfrmVendaSelecaoVendedor::FormShow()
{
    TfrmModelo::FormShow();
    grdVendedores->setFocus(Qt::OtherFocusReason);
    // With sellers 3, 7 and 12 in the list and user 7 logged in, row 1 becomes current. If the
    // user is not listed, no call is made and the first row set by the constructor stays.
    for (int i = 0; i < qrVendedor.size(); ++i)
        if (qrVendedor.at(i).id_usuario == Projeto.iUsuario)
            DefinirLinhaAtual(i);
}

void TfrmVendaSelecaoVendedor::btConfirmaClick()
{
    const int linha = LinhaAtual();
    if (linha < 0 || linha >= qrVendedor.size())
        return;
    // Code and name come from the same list entry, so the two results describe the same seller.
    id_usuario = qrVendedor.at(linha).id_usuario;
    nome_usuario = qrVendedor.at(linha).nome;
    Confirmar();
}
