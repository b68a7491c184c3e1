/*
 * Builds the search bar, the read-only grid and the buttons of a list window, and routes clicks,
 * double clicks and Enter to three handlers that do nothing at this level. An heir's search loads
 * dsConsulta, shows it with CarregarGrade and places the focus with FocarResultado. The row and
 * column readers then work on what dsConsulta holds and on the grid's current index.
 */
#include "frmModeloConsulta.h"

#include "ApoioFormularios.h"

#include <Abortar.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmModeloConsulta::TfrmModeloConsulta(QWidget* parent) : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmModeloConsulta"));
    auto* layout = new QVBoxLayout(pnPrincipal);
    const apoio::TBarraBusca barra = apoio::NovaBarraBusca(pnPrincipal);
    auto* busca = barra.layout;
    lbBusca = barra.lbBusca;
    edBusca = barra.edBusca;
    lbCampoFiltro = barra.lbCampoFiltro;
    cbCampoFiltro = barra.cbCampoFiltro;
    btPesquisar = barra.btPesquisar;
    layout->addLayout(busca);

    cxGrid1 = apoio::NovaGradeSomenteLeitura(pnPrincipal);
    layout->addWidget(cxGrid1, 1);
    dsConsulta = new apoio::TModeloGrade(this);
    dsConsulta->setObjectName(QStringLiteral("dsConsulta"));

    btAbrirRegistro = NovoBotao(QStringLiteral("btAbrirRegistro"), QStringLiteral("Abrir"));
    btAbrirRegistro->setToolTip(QStringLiteral("Abrir registro"));
    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"));

    // The lambdas look the virtual handler up when the click comes, so an heir's override runs
    // although the connection is made in the base constructor.
    connect(btPesquisar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btPesquisarClick(); }); });
    connect(btNovo, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btNovoClick(); }); });
    connect(btAbrirRegistro, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btAbrirRegistroClick(); }); });
    connect(cxGrid1, &QTableView::doubleClicked, this,
            [this] { plat::ExecutarComando([this] { btAbrirRegistroClick(); }); });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
}

TfrmModeloConsulta::~TfrmModeloConsulta() = default;

void TfrmModeloConsulta::btPesquisarClick() {}
void TfrmModeloConsulta::btNovoClick() {}
void TfrmModeloConsulta::btAbrirRegistroClick() {}

bool TfrmModeloConsulta::IsGridFocused() const
{
    return apoio::Dentro(apoio::CampoFocado(this), cxGrid1);
}

int TfrmModeloConsulta::Registros() const
{
    return dsConsulta->linhas();
}

int TfrmModeloConsulta::LinhaAtual() const
{
    if (dsConsulta->linhas() == 0)
        return -1;
    const QModelIndex i = cxGrid1->currentIndex();
    return i.isValid() ? i.row() : 0;
}

QVariant TfrmModeloConsulta::ValorCampo(const QString& nome) const
{
    // The first column whose name matches wins, ignoring case; an unknown name gives an invalid
    // QVariant.
    for (int i = 0; i < dsConsulta->nomes().size(); ++i)
        if (dsConsulta->nomes().at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return dsConsulta->valor(LinhaAtual(), i);
    return {};
}

void TfrmModeloConsulta::CarregarGrade(const QList<int>& visiveis, const QStringList& legendas, int larguraMinima)
{
    dsConsulta->definirVisiveis(visiveis, legendas);
    // QTableView::setModel installs a new selection model, so the binding is done once and later
    // loads keep it.
    if (!m_gradeLigada) {
        cxGrid1->setModel(dsConsulta);
        m_gradeLigada = true;
    }
    QHeaderView* h = cxGrid1->horizontalHeader();
    if (larguraMinima > 0)
        h->setMinimumSectionSize(larguraMinima);
    const int n = dsConsulta->columnCount();
    for (int c = 0; c < n; ++c) {
        // With 4 columns, 0 and 3 fit their content while 1 and 2 share the remaining width. A
        // single column stretches over the whole grid.
        const bool ajustar = n > 1 && (c == 0 || c == n - 1);
        h->setSectionResizeMode(c, ajustar ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    }
    // Making the first row current lets Enter open a record without choosing a row first.
    if (dsConsulta->rowCount() > 0)
        cxGrid1->setCurrentIndex(dsConsulta->index(0, 0));
}

void TfrmModeloConsulta::FocarResultado()
{
    if (dsConsulta->linhas() > 0)
        cxGrid1->setFocus(Qt::OtherFocusReason);
    else
        edBusca->setFocus(Qt::OtherFocusReason);
}

bool TfrmModeloConsulta::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // An empty grid falls through to the field step at the end, so Enter there moves on instead of
    // opening nothing.
    if (apoio::Dentro(campo, cxGrid1)) {
        if (dsConsulta->linhas() > 0) {
            plat::ExecutarComando([this] { btAbrirRegistroClick(); });
            return true;
        }
    } else if (campo == edBusca) {
        plat::ExecutarComando([this] { btPesquisarClick(); });
        return true;
    }
    apoio::FocarProximoCampo(this);
    return true;
}

void TfrmModeloConsulta::FormShow()
{
    // The base runs first, so the focus set afterwards is the one that stays.
    TfrmModelo::FormShow();
    edBusca->setFocus(Qt::OtherFocusReason);
}
