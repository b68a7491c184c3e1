/*
 * Runs the product query, draws its rows in the grid and sends the chosen row to the register,
 * duplication or label dialog. The query is kept as a list of lines: a search swaps one line and
 * one set of bound values, then Atualizar() rebuilds and reloads everything from those two
 * members. The dialogs run modally and the list is reloaded after them with the same lines and
 * values, so the search in force survives. Row colours are not stored: the delegate asks the form
 * for them at each paint, from the data last loaded.
 */
#include "frmConsProduto.h"

#include "ApoioFormularios.h"
#include "frmEtiquetaProduto.h"
#include "ExportarGrade.h"
#include "IniciadorProcesso.h"
#include "ListaProdutos.h"
#include "Projeto.h"
#include "frmDetalheProduto.h"
#include "frmProdutoDuplicar.h"

#include <Abortar.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QBoxLayout>
#include <QTableView>

namespace {

// The main window's red style for inactive rows.
class TDelegadoProduto : public QStyledItemDelegate {
public:
    TDelegadoProduto(TfrmConsProduto* lista) : QStyledItemDelegate(lista), m_lista(lista) {}

protected:
    // The base call has to come first, because it fills the option from the model and would
    // overwrite the brush set here. A brush without style, which FundoLinha() returns for an
    // active row, leaves the normal colours alone. The view's row number is used directly as the
    // dataset row, so a sorting or filtering layer between the two would colour the wrong rows.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const QBrush fundo = m_lista->FundoLinha(indice.row());
        if (fundo.style() != Qt::NoBrush) {
            opcao->backgroundBrush = fundo;
            opcao->palette.setColor(QPalette::Text, Qt::white);
        }
    }

private:
    TfrmConsProduto* m_lista;
};

}  // namespace

TfrmConsProduto::TfrmConsProduto(QWidget* sender) : TfrmModeloConsulta(sender)
{
    setObjectName(QStringLiteral("frmConsProduto"));
    setWindowTitle(QStringLiteral("Consulta de produtos"));
    DefinirTamanho(1000, 560);
    // The field chooser is hidden because the search filter tests description and code together,
    // leaving nothing to choose.
    lbCampoFiltro->hide();
    cbCampoFiltro->hide();
    ckTermoParcial = apoio::NovoNomeado<QCheckBox>(pnPrincipal, "ckTermoParcial");
    ckTermoParcial->setText(QStringLiteral("Busca por termo parcial"));
    // Beside the search button.
    if (auto* l = qobject_cast<QBoxLayout*>(pnPrincipal->layout()))
        if (auto* linha = qobject_cast<QBoxLayout*>(l->itemAt(0)->layout()))
            linha->addWidget(ckTermoParcial);
    btDuplicar = NovoBotao(QStringLiteral("btDuplicar"), QStringLiteral("Duplicar"));
    btEtiqueta = NovoBotao(QStringLiteral("btEtiqueta"), QStringLiteral("Etiqueta"));
    btExcel = NovoBotao(QStringLiteral("btExcel"), QStringLiteral("Excel"));
    connect(btDuplicar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btDuplicarClick(); }); });
    connect(btEtiqueta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btEtiquetaClick(); }); });
    connect(btExcel, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btExcelClick(); }); });
    // Each key typed runs the search again with the text so far.
    connect(edBusca, &QLineEdit::textEdited, this, [this] { plat::ExecutarComando([this] { btPesquisarClick(); }); });
    // A view does not take ownership of its delegate; the delegate is freed with the form, which
    // it receives as its QObject parent.
    cxGrid1->setItemDelegate(new TDelegadoProduto(this));

    m_linhas = produto::LinhasListaProdutos(false);
    i_where = 2;
    Atualizar();
}

// Reloads the grid from m_linhas and m_parametros. Values are bound after the SQL is set and
// before the query opens; a parameter named in the lines but absent from m_parametros would stay
// unbound.
void TfrmConsProduto::Atualizar()
{
    qrConsulta.fechar();
    qrConsulta.definirSQL(m_linhas.join(QLatin1Char('\n')));
    qrConsulta.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    for (auto it = m_parametros.cbegin(); it != m_parametros.cend(); ++it)
        qrConsulta.parametro(it.key(), it.value());
    // The column types are described once and reused, since a search changes the filter line and
    // not the selected columns. A change to the column list has to keep SelectListaProdutos() and
    // the query lines in step.
    if (m_tipos.isEmpty())
        m_tipos = apoio::DescreverCampos(qrConsulta.conexao(), produto::SelectListaProdutos());
    qrConsulta.abrir();
    dsConsulta->carregar(qrConsulta, m_tipos);
    // Field positions and captions pair up in order: position 1 is "Código" and position 9 is
    // "Tipo". Positions 0 and 8 are left out of the grid but can still be read by name.
    CarregarGrade({1, 2, 3, 4, 5, 6, 7, 9},
                  {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Categoria"),
                   QStringLiteral("Un. Medida"), QStringLiteral("Valor Venda"), QStringLiteral("NCM"),
                   QStringLiteral("Status"), QStringLiteral("Tipo")});
}

// For " caf " the pattern is "caf%", or "%caf%" with the partial box ticked. The filter line is
// replaced, not appended, so repeated searches never pile up conditions, and the parameter map is
// replaced along with it.
void TfrmConsProduto::btPesquisarClick()
{
    const QString padrao = (ckTermoParcial->isChecked() ? QStringLiteral("%") : QString()) +
                           edBusca->text().trimmed() + QStringLiteral("%");
    m_linhas[i_where] = produto::FiltroBuscaProdutos();
    m_parametros = {{QStringLiteral("p"), padrao}};
    Atualizar();
}

// Id 0 opens the register without an existing product. The inner block destroys the dialog before
// the list is reloaded.
void TfrmConsProduto::btNovoClick()
{
    {
        TfrmDetalheProduto f(this, 0);
        plat::ExecModal(&f);
    }
    Atualizar();
}

// The id is read before the dialog opens, while the current row is still the one chosen. An empty
// list opens nothing but is still reloaded, which can bring in products added meanwhile.
void TfrmConsProduto::btAbrirRegistroClick()
{
    if (Registros() > 0) {
        const int id = ValorCampo(QStringLiteral("mat_001")).toInt();
        plat::ExecutarComando([&] {
            TfrmDetalheProduto f(this, id);
            plat::ExecModal(&f);
        });
    }
    Atualizar();
}

void TfrmConsProduto::btDuplicarClick()
{
    if (Registros() > 0) {
        const int id = ValorCampo(QStringLiteral("mat_001")).toInt();
        plat::ExecutarComando([&] {
            TfrmProdutoDuplicar f(this, id);
            plat::ExecModal(&f);
        });
    }
    Atualizar();
}

void TfrmConsProduto::btEtiquetaClick()
{
    plat::ExecutarComando([&] {
        TfrmEtiquetaProduto f(this);
        plat::ExecModal(&f);
    });
    Atualizar();
}

void TfrmConsProduto::btExcelClick()
{
    const QString caminho = plat::EscolherArquivoSalvar(QStringLiteral("Exportar Produtos"), kFiltroExportarGrade,
                                                        QStringLiteral("xls"), false);
    // An empty path means no file was chosen, so nothing is written and no message appears.
    if (caminho.isEmpty())
        return;
    Exportar(caminho);
}

void TfrmConsProduto::Exportar(const QString& caminho)
{
    if (FormatoExportacao(caminho) == TFormatoExportacao::Nenhum) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Formato de arquivo não suportado!"),
                              plat::Icone::Informacao);
        return;
    }
    // The desktop opener starts only when the grid was written, so a failed export does not open a
    // missing or stale file.
    if (GravarGrade(*dsConsulta, caminho))
        IniciadorProcesso().Iniciar(QStringLiteral("xdg-open"), {caminho});
}

// A row out of range, or a result without the id_situacao column, counts as active, so painting
// never reads outside the data.
bool TfrmConsProduto::Inativo(int linha) const
{
    const int campo = int(dsConsulta->nomes().indexOf(QStringLiteral("id_situacao")));
    return linha >= 0 && linha < dsConsulta->linhas() && campo >= 0 && dsConsulta->valor(linha, campo).toInt() == 3;
}

QBrush TfrmConsProduto::FundoLinha(int linha) const
{
    return Inativo(linha) ? QBrush(QColor(200, 0, 0)) : QBrush();
}

void TfrmConsProduto::FormShow()
{
    TfrmModeloConsulta::FormShow();
    // Comes after the base step so that the search box ends up with the focus, ready for typing.
    edBusca->setFocus(Qt::OtherFocusReason);
}

// Enter opens the record from inside the grid and searches from the search box. From another field
// it does nothing, yet still returns true; other keys return false.
bool TfrmConsProduto::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (apoio::Dentro(campo, cxGrid1))
        plat::ExecutarComando([this] { btAbrirRegistroClick(); });
    else if (campo == edBusca)
        plat::ExecutarComando([this] { btPesquisarClick(); });
    return true;
}
