/*
 * Shows the sizes of one product with their prices in a modal list and returns the code of the
 * chosen one. One table of sizes drives both the query, which has one union part per size, and the
 * order in which the rows are shown. The constructor builds the widgets, reads the rows into
 * qrTamanhoMaterial and then fills the grid, so a grid row number is also an index into that list.
 * SelecionarTamanho wraps the whole exchange: it creates the dialog, runs it and hands over the
 * code when the choice was confirmed.
 */
#include "frmVendaSelecaoTamanho.h"

#include "ApoioFormularios.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// The two column names are pasted into the SQL text by SqlTamanhoMaterial, so they must be real
// column names and must come from constants such as these, not from input.
struct Tamanho {
    const char* codigo;
    const char* descricao;  // column of desc_tamanho_material
    const char* valor;      // column of materiais
};

// The position in this array is the display order. A new size needs a line here and the two
// columns it names; the query and the sort then pick it up.
constexpr Tamanho cTamanhos[] = {
    {"P", "tamanho_p", "valor_tam_p"},
    {"M", "tamanho_m", "valor_tam_m"},
    {"G", "tamanho_g", "valor_tam_g"},
    {"GG", "tamanho_gg", "valor_tam_gg"},
    {"E", "tamanho_extra", "valor_tam_extra"},
};

// Gives the position of a code in cTamanhos: "P" is 0 and "GG" is 3. An unknown code gives 5, the
// array length, and so sorts after the known ones.
int ordemTamanho(const QString& codigo)
{
    for (int i = 0; i < int(std::size(cTamanhos)); ++i)
        if (codigo == QLatin1String(cTamanhos[i].codigo))
            return i;
    return int(std::size(cTamanhos));
}

}  // namespace

TfrmVendaSelecaoTamanho::TfrmVendaSelecaoTamanho(QWidget* sender, int id_material) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmVendaSelecaoTamanho"));
    setWindowTitle(QStringLiteral("Seleção de Tamanho"));
    DefinirTamanho(420, 320);

    auto* layout = new QVBoxLayout(pnPrincipal);
    lbProduto = new QLabel(pnPrincipal);
    lbProduto->setObjectName(QStringLiteral("lbProduto"));
    QFont negrito = lbProduto->font();
    negrito.setBold(true);
    lbProduto->setFont(negrito);
    layout->addWidget(lbProduto);
    grdTamanhos = new QTableWidget(0, 2, pnPrincipal);
    grdTamanhos->setObjectName(QStringLiteral("grdTamanhos"));
    grdTamanhos->setHorizontalHeaderLabels({QStringLiteral("Tamanho"), QStringLiteral("Valor")});
    grdTamanhos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTamanhos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdTamanhos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTamanhos->setTabKeyNavigation(false);
    grdTamanhos->verticalHeader()->setVisible(false);
    // The name column takes the spare width and the price column stays as wide as its content.
    grdTamanhos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdTamanhos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(grdTamanhos, 1);

    // The bar flows from right to left: Cancelar at the far right, Confirmar left of it.
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));
    // Qt's default tab order follows creation, which would visit Cancelar first. These two calls
    // make it list, Confirmar, Cancelar.
    setTabOrder(grdTamanhos, btConfirmar);
    setTabOrder(btConfirmar, btCancelar);
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(grdTamanhos, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btConfirmar->isEnabled())
            plat::ExecutarComando([this] { btConfirmarClick(); });
    });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    // The rows are read after the widgets exist because preencherGrade writes to the label, the
    // grid and the button.
    abrirTamanhos(id_material);
    if (qrTamanhoMaterial.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Produto não encontrado!"),
                              plat::Icone::Informacao);
        plat::Abort();
    }
    preencherGrade();
}

TfrmVendaSelecaoTamanho::~TfrmVendaSelecaoTamanho() = default;

QString TfrmVendaSelecaoTamanho::SqlTamanhoMaterial()
{
    QStringList partes;
    // For "GG" the part compares tamanho_padrao with 'GG', returns 'GG' as tamanho, and reads
    // dt.tamanho_gg and m.valor_tam_gg. The marker %1 occurs twice in the text and both places get
    // the code.
    for (const auto& t : cTamanhos) {
        partes << QStringLiteral("select  mat_003 as desc, tamanho_padrao='%1' as padrao, '%1' as tamanho, "
                                 "dt.%2 as desc_tamanho, m.%3 as valor "
                                 "from materiais m "
                                 "inner join desc_tamanho_material dt on (dt.id_empresa = m.emp_001) "
                                 "where m.mat_001=:id_material and m.emp_001=:id_empresa")
                      .arg(QLatin1String(t.codigo), QLatin1String(t.descricao), QLatin1String(t.valor));
    }
    return partes.join(QStringLiteral(" union all "));
}

void TfrmVendaSelecaoTamanho::abrirTamanhos(int id_material)
{
    // The parts of the union share the two parameter names, so each value is set once for the
    // whole query.
    plat::Consulta q;
    q.definirSQL(SqlTamanhoMaterial());
    q.parametro(QStringLiteral("id_material"), id_material);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    qrTamanhoMaterial.clear();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TTamanhoMaterial t;
        t.desc = q.texto(QStringLiteral("desc"));
        t.padrao = q.logico(QStringLiteral("padrao"));
        t.tamanho = q.texto(QStringLiteral("tamanho"));
        t.desc_tamanho = q.texto(QStringLiteral("desc_tamanho"));
        // A null price leaves the optional empty, which keeps "not priced" apart from a price of
        // 0.
        if (!q.nulo(QStringLiteral("valor")))
            t.valor = q.decimal(QStringLiteral("valor"));
        qrTamanhoMaterial.append(t);
    }
    // A union keeps the order of its parts only in practice; the list is always P, M, G, GG, E.
    std::stable_sort(qrTamanhoMaterial.begin(), qrTamanhoMaterial.end(),
                     [](const TTamanhoMaterial& a, const TTamanhoMaterial& b) {
                         // Sorting by array position gives P, M, G, GG, E, where comparing the
                         // codes as text would put E first.
                         return ordemTamanho(a.tamanho) < ordemTamanho(b.tamanho);
                     });
}

void TfrmVendaSelecaoTamanho::preencherGrade()
{
    // Each row carries the same product name, so the first one serves as the heading.
    lbProduto->setText(qrTamanhoMaterial.isEmpty() ? QString() : qrTamanhoMaterial.first().desc);
    grdTamanhos->setRowCount(int(qrTamanhoMaterial.size()));
    for (int i = 0; i < qrTamanhoMaterial.size(); ++i) {
        const auto& t = qrTamanhoMaterial.at(i);
        grdTamanhos->setItem(i, 0, new QTableWidgetItem(t.desc_tamanho));
        // A size without a price shows an empty cell, while a price of 0 is shown as a number.
        auto* valor = new QTableWidgetItem(t.valor ? t.valor->paraTextoBrasil(2) : QString());
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdTamanhos->setItem(i, 1, valor);
    }
    btConfirmar->setEnabled(!qrTamanhoMaterial.isEmpty());
    if (!qrTamanhoMaterial.isEmpty())
        DefinirLinhaAtual(0);
}

int TfrmVendaSelecaoTamanho::LinhaAtual() const
{
    return grdTamanhos->currentRow();
}

// Rows outside the grid are ignored, leaving the current row unchanged.
void TfrmVendaSelecaoTamanho::DefinirLinhaAtual(int linha)
{
    if (linha >= 0 && linha < grdTamanhos->rowCount())
        grdTamanhos->setCurrentCell(linha, 0);
}

void TfrmVendaSelecaoTamanho::FormShow()
{
    TfrmModelo::FormShow();
    grdTamanhos->setFocus(Qt::OtherFocusReason);
    // Row 0 is the fallback when no row is marked as default. If M is the default, padrao is true
    // at index 1 and the search stops there.
    int linha = 0;
    for (int i = 0; i < qrTamanhoMaterial.size(); ++i) {
        if (qrTamanhoMaterial.at(i).padrao) {
            linha = i;
            break;
        }
    }
    DefinirLinhaAtual(linha);
}

void TfrmVendaSelecaoTamanho::btConfirmarClick()
{
    // With no current cell the row is -1, and the dialog simply stays open.
    const int linha = LinhaAtual();
    if (linha < 0 || linha >= qrTamanhoMaterial.size())
        return;
    // The code is returned, not the company's name for the size, so callers do not depend on how a
    // company labels its sizes.
    tamanho = qrTamanhoMaterial.at(linha).tamanho;
    Confirmar();
}

void TfrmVendaSelecaoTamanho::btCancelarClick()
{
    Tag = 0;
    reject();
}

bool TfrmVendaSelecaoTamanho::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    // The result tells whether the key was handled. Enter confirms from inside the grid, is
    // swallowed when the grid is empty, and moves to the next field from elsewhere.
    const int tecla = e->key();
    if (tecla == Qt::Key_Escape) {
        btCancelarClick();
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (apoio::Dentro(campo, grdTamanhos)) {
            if (grdTamanhos->rowCount() > 0)
                plat::ExecutarComando([this] { btConfirmarClick(); });
            return true;
        }
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}

bool SelecionarTamanho(QWidget* sender, int id_material, QString& tamanho)
{
    // The dialog's constructor can abort, in which case nothing is shown and tamanho is not
    // touched. Cancelling also leaves the caller's tamanho as it was.
    auto dlg = std::make_unique<TfrmVendaSelecaoTamanho>(sender, id_material);
    if (plat::ExecModal(dlg.get()) == QDialog::Accepted && dlg->Tag == 1) {
        tamanho = dlg->tamanho;
        return true;
    }
    return false;
}
