/*
 * Shows the transactions of imported bank statements in a grid and opens, for a double-clicked
 * row, the screen with the records that may match it. The extrato list holds the data and the grid
 * is a rendering of it: an import appends to the list, then preencher rebuilds the grid, so grid
 * row i is list entry i. The double click relies on that to find its transaction by row number.
 * Import errors are held back until the rows read so far are on screen.
 */
#include "frmConcilicaoBancaria.h"

#include "ApoioFormularios.h"
#include "OFXReader.h"
#include "frmConciliacaoBancariaDetalhes.h"

#include <Abortar.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Modal.h>

#include <Decimal.h>

#include <QFileInfo>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rows alternate by record number, odd ones white on amber and even ones black on white; a selected
// row keeps the system's highlight colours.
class TCoresExtrato : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        // The base class goes first because it fills the option, background included, from the
        // item's roles and would overwrite colours set before it.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        if (opcao->state & QStyle::State_Selected)
            return;
        // row() counts from 0 and the record number from 1: row 0 is record 1, odd and amber, row
        // 1 is record 2, white.
        const bool impar = (indice.row() + 1) % 2 == 1;
        opcao->backgroundBrush = impar ? QColor(255, 191, 0) : QColor(Qt::white);
        opcao->palette.setColor(QPalette::Text, impar ? QColor(Qt::white) : QColor(Qt::black));
    }
};

}  // namespace

TfrmConcilicaoBancaria::TfrmConcilicaoBancaria(QWidget* owner) : TfrmModelo(owner)
{
    setObjectName(QStringLiteral("frmConcilicaoBancaria"));
    setWindowTitle(QStringLiteral("Conciliação Bancária"));
    DefinirTamanho(1000, 560);
    auto* layout = new QVBoxLayout(pnPrincipal);
    btImportar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btImportar");
    btImportar->setText(QStringLiteral("Importar"));
    btImportar->setAutoDefault(false);
    auto* topo = new QHBoxLayout();
    topo->addWidget(btImportar);
    topo->addStretch(1);
    layout->addLayout(topo);
    DBGrid1 = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "DBGrid1");
    DBGrid1->setColumnCount(5);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("DOCUMENTO"), QStringLiteral("DATA DO MOVIMENTO"), QStringLiteral("TIPO"),
                                        QStringLiteral("VALOR"), QStringLiteral("DESCRIÇÃO")});
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    DBGrid1->setColumnWidth(1, 140);
    // setItemDelegate does not take ownership, so the grid is made the delegate's parent and
    // destroys it.
    DBGrid1->setItemDelegate(new TCoresExtrato(DBGrid1));
    layout->addWidget(DBGrid1, 1);
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    AdicionarBotao(btSair);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btImportar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btImportarClick(); }); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int l, int) { plat::ExecutarComando([this, l] { DBGrid1DblClick(l); }); });
    // Comes last because it fills DBGrid1, which must exist by then.
    FormCreate();
}

void TfrmConcilicaoBancaria::FormCreate()
{
    extrato.clear();
    preencher();
}

void TfrmConcilicaoBancaria::btImportarClick()
{
    const QString caminho =
        plat::EscolherArquivoAbrir(QStringLiteral("Importar"), QStringLiteral("Extrato OFX|*.ofx|Extrato OFC|*.ofc|Todos|*.*"));
    if (!caminho.isEmpty())
        ImportarArquivo(QFileInfo(caminho).absoluteFilePath());
}

void TfrmConcilicaoBancaria::ImportarArquivo(const QString& caminho)
{
    TOFXReader leitor(this);
    leitor.OFXFile = caminho;
    // A false return and a thrown plat::Erro both end as text in erro, so either way control
    // reaches the loop below and the message waits until the list is filled.
    bool ok = false;
    QString erro;
    try {
        ok = leitor.Import();
        if (!ok)
            erro = QStringLiteral("Import file %1 with errors!").arg(caminho);
    } catch (const plat::Erro& e) {
        erro = e.mensagem();
    }
    // What was read before an error stays listed.
    for (int i = 0; i < leitor.Count(); ++i) {
        const TOFXItem& m = leitor.Get(i);
        // The cuts keep the widths noted in TLinhaExtrato: a document number of 15 characters
        // keeps its first 12.
        extrato << TLinhaExtrato{m.Document.left(12), m.MovDate, m.MovType.left(20), m.Value.left(30), m.Description.left(78)};
    }
    preencher();
    // An error takes precedence over the warning about an incomplete file, so one import shows at
    // most one message.
    if (!erro.isEmpty())
        plat::MostrarMensagem(QStringLiteral("Erro"), erro, plat::Icone::Erro);
    else if (leitor.Incompleto)
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Arquivo %1 incompleto: o último movimento termina no fim do arquivo.").arg(caminho),
                              plat::Icone::Aviso);
}

void TfrmConcilicaoBancaria::preencher()
{
    DBGrid1->setRowCount(int(extrato.size()));
    for (int i = 0; i < extrato.size(); ++i) {
        const TLinhaExtrato& l = extrato.at(i);
        // The row keeps the amount as the statement writes it ("-194.50"); the list shows it as money
        // is shown here, or as written when it is no number.
        plat::Decimal valor;
        const QString valorTela =
            TfrmConciliacaoBancariaDetalhes::LerValor(l.VALOR, valor) ? valor.paraTextoBrasil(2) : l.VALOR;
        const QStringList textos{l.DOCUMENTO, l.DATA_DO_MOVIMENTO.toString(QStringLiteral("dd/MM/yyyy")), l.TIPO, l.VALOR,
                                 l.DESCRICAO};
        for (int k = 0; k < textos.size(); ++k) {
            // Column 3 is the amount: the cell shows valorTela, while Qt::UserRole keeps the
            // statement's own text for each column.
            auto* item = new QTableWidgetItem(QStringLiteral("  ") + (k == 3 ? valorTela : textos.at(k)));
            // Without this a double click would also start the cell editor.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setData(Qt::UserRole, textos.at(k));
            DBGrid1->setItem(i, k, item);
        }
    }
}

bool TfrmConcilicaoBancaria::DBGrid1DblClick(int linha)
{
    if (linha < 0 || linha >= extrato.size())
        return false;
    const TLinhaExtrato& l = extrato.at(linha);
    // A row without a document number is passed over silently, while a bad amount below gets a
    // message.
    if (l.DOCUMENTO.trimmed().isEmpty())
        return false;
    plat::Decimal valor;
    // The amount is checked before the dialog is built, so the detail screen opens only with a
    // VALOR that LerValor accepts.
    if (!TfrmConciliacaoBancariaDetalhes::LerValor(l.VALOR, valor)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Valor inválido no extrato: %1").arg(l.VALOR),
                              plat::Icone::Aviso);
        return false;
    }
    TfrmConciliacaoBancariaDetalhes d(this);
    d.DOCUMENTO = l.DOCUMENTO;
    d.DATA = l.DATA_DO_MOVIMENTO.toString(QStringLiteral("dd/MM/yyyy"));
    d.TIPO = l.TIPO;
    d.VALOR = l.VALOR;
    d.DESCRICAO = l.DESCRICAO;
    // The modal run comes after the fields are filled, since the dialog has to know its
    // transaction when it is shown.
    plat::ExecModal(&d);
    return true;
}

void ExecutarConciliacaoBancaria(QWidget* owner)
{
    TfrmConcilicaoBancaria f(owner);
    plat::ExecModal(&f);
}
