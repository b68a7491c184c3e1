/*
 * Builds a stock adjustment in memory and posts it as a whole. The form alternates between an idle
 * state, where btNovo and btSair work, and an entry state, where the other controls do.
 * VerificarCodigo turns a code into id_produto, and btInserirClick uses that id to append a line
 * to cdsListaprodutos, then sets it back to zero. That list is the source of the grid: whatever
 * changes it calls MostrarItens afterwards. Saving hands the list, the date and id_usuario to
 * ajuste::SalvarAjuste.
 */
#include "frmAjusteestoque.h"

#include "ApoioEstoque.h"
#include "ApoioFormularios.h"
#include "EdicaoNumero.h"
#include "Projeto.h"
#include "frmBuscaRegistro.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kAlerta = QStringLiteral("ALERTA");

}  // namespace

TfrmAjusteestoque::TfrmAjusteestoque(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmAjusteestoque"));
    setWindowTitle(QStringLiteral("AJUSTE DE ESTOQUE"));
    // Asked before any widget is built, because Abort ends the construction here. The same
    // id_usuario later goes to SalvarAjuste with the lines.
    if (!TfrmMenu::ConfirmacaoSenha(QStringLiteral("b_permite_transferencia_estoque"), id_usuario))
        plat::Abort();

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* campos = new QGridLayout();
    layout->addLayout(campos);
    auto* tipo = new QGroupBox(QStringLiteral("TIPO DE MOVIMENTO"), pnPrincipal);
    auto* tl = new QHBoxLayout(tipo);
    rbEntrada = apoio::NovoNomeado<QRadioButton>(tipo, "rbEntrada");
    rbEntrada->setText(QStringLiteral("ENTRADA"));
    rbSaida = apoio::NovoNomeado<QRadioButton>(tipo, "rbSaida");
    rbSaida->setText(QStringLiteral("SAÍDA"));
    tl->addWidget(rbEntrada);
    tl->addWidget(rbSaida);
    campos->addWidget(tipo, 0, 0, 1, 2);
    auto* filtro = new QGroupBox(QStringLiteral("FILTRO"), pnPrincipal);
    auto* fl = new QHBoxLayout(filtro);
    cbSetor = apoio::NovoNomeado<QComboBox>(filtro, "cbSetor");
    fl->addWidget(new QLabel(QStringLiteral("SETOR"), filtro));
    fl->addWidget(cbSetor, 1);
    edData = apoio::NovoNomeado<QDateEdit>(filtro, "edData");
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edData->setCalendarPopup(true);
    fl->addWidget(new QLabel(QStringLiteral("DATA"), filtro));
    fl->addWidget(edData);
    campos->addWidget(filtro, 0, 2, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("CÓDIGO"), pnPrincipal), 1, 0);
    edCodigo = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCodigo");
    campos->addWidget(edCodigo, 1, 1);
    btBusca = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBusca");
    btBusca->setText(QStringLiteral("..."));
    // Buttons in a QDialog are auto-default, so Enter in the code field could otherwise press this
    // one and open the search.
    btBusca->setAutoDefault(false);
    campos->addWidget(btBusca, 1, 2);
    lbDescricao = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbDescricao");
    campos->addWidget(lbDescricao, 1, 3, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("QUANTIDADE"), pnPrincipal), 2, 0);
    edQuantidade = new TEdicaoNumero(pnPrincipal, 2, false);
    edQuantidade->setObjectName(QStringLiteral("edQuantidade"));
    campos->addWidget(edQuantidade, 2, 1);
    btInserir = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btInserir");
    btInserir->setText(QStringLiteral("+"));
    btInserir->setToolTip(QStringLiteral("Inserir item"));
    btInserir->setAutoDefault(false);
    campos->addWidget(btInserir, 2, 2);
    grItens = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grItens");
    // The fifth column has no title. It holds the "Excluir" cells, and the cellClicked handler
    // below knows it by its index, 4.
    grItens->setColumnCount(5);
    grItens->setHorizontalHeaderLabels({QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("QUANTIDADE"),
                                        QStringLiteral("SETOR"), QString()});
    // The grid only displays cdsListaprodutos; text typed into a cell would never reach the list
    // that is saved.
    grItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grItens, 1);

    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("NOVO (F2)"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("CANCELAR (F3)"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("SALVAR (F5)"));
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("SAIR (F9)"));
    // Ties a button and its key to one command. The lambdas copy f and b, since the parameters are
    // gone by the time a click arrives.
    const auto ligar = [this](QPushButton* b, QKeySequence tecla, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [f] { plat::ExecutarComando(f); });
        auto* atalho = new QShortcut(tecla, this);
        // The key presses the button instead of calling f, so a disabled button also disables its
        // key: F5 does nothing while the form is idle.
        connect(atalho, &QShortcut::activated, this, [b] {
            if (b->isEnabled())
                b->click();
        });
    };
    ligar(btNovo, QKeySequence(Qt::Key_F2), [this] { btNovoClick(); });
    ligar(btCancelar, QKeySequence(Qt::Key_F3), [this] { btCancelarClick(); });
    ligar(btSalvar, QKeySequence(Qt::Key_F5), [this] { btSalvarClick(); });
    ligar(btSair, QKeySequence(Qt::Key_F9), [this] { reject(); });
    connect(btInserir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btInserirClick(); }); });
    connect(btBusca, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaClick(); }); });
    // editingFinished comes with Enter and with loss of focus, so tabbing out of the field is
    // enough to look the code up.
    connect(edCodigo, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { VerificarCodigo(); }); });
    // The clicked row serves directly as an index into cdsListaprodutos, which holds because
    // MostrarItens adds the rows in list order and the grid is not sorted.
    connect(grItens, &QTableWidget::cellClicked, this, [this](int l, int c) {
        if (c == 4)
            plat::ExecutarComando([this, l] { ExcluirItem(l); });
    });
    edData->setDate(plat::Hoje());
    DefinirTamanho(900, 560);
    EstadoOcioso();
}

// Idle state, entered at construction, on cancel and after a successful save. btNovoClick switches
// the same ten widgets the other way, so a new entry control belongs in both lists.
void TfrmAjusteestoque::EstadoOcioso()
{
    btNovo->setEnabled(true);
    btSair->setEnabled(true);
    // The element type is spelled out because the pointers are of different classes, from which a
    // braced list cannot deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{btCancelar, btSalvar, rbEntrada, rbSaida, cbSetor, edData, edCodigo,
                                                      btBusca, edQuantidade, btInserir})
        w->setEnabled(false);
}

void TfrmAjusteestoque::btNovoClick()
{
    // The sectors are loaded again for each adjustment, and before an index is chosen further
    // down.
    estoque::PreencherSetoresAtivos(cbSetor);
    btNovo->setEnabled(false);
    // With btSair off, F9 is off too, until the adjustment is cancelled or saved.
    btSair->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btCancelar, btSalvar, rbEntrada, rbSaida, cbSetor, edData, edCodigo,
                                                      btBusca, edQuantidade, btInserir})
        w->setEnabled(true);
    rbEntrada->setChecked(true);
    edData->setDate(plat::Hoje());
    // Selects the first sector, or none (-1) when the list is empty; the code that reads the
    // sector then uses 0.
    cbSetor->setCurrentIndex(cbSetor->count() > 0 ? 0 : -1);
    cdsListaprodutos.clear();
    MostrarItens();
    edCodigo->setFocus();
}

// Drops the lines without asking. They exist only in cdsListaprodutos until they are saved, so
// there is nothing to undo in the database.
void TfrmAjusteestoque::btCancelarClick()
{
    cbSetor->setCurrentIndex(-1);
    edCodigo->clear();
    edQuantidade->clear();
    lbDescricao->clear();
    cdsListaprodutos.clear();
    MostrarItens();
    EstadoOcioso();
}

bool TfrmAjusteestoque::VerificarCodigo()
{
    const QString codigo = edCodigo->text().trimmed();
    // A blank field can be left without an alert. btInserirClick tests for blank text itself, so
    // true here does not mean that a product was found.
    if (codigo.isEmpty())
        return true;
    plat::Consulta q;
    // The user types mat_004, while the lines are keyed by mat_001, so both are read. The search
    // in btBuscaClick applies the same sit_001 and company conditions.
    q.definirSQL(QStringLiteral("select mat_001, mat_003, mat_004 from materiais where emp_001 = :emp and sit_001 = 4 "
                                "and mat_004 = :codigo limit 1"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigo"), codigo);
    q.abrir();
    if (q.fim()) {
        estoque::Alertar(QStringLiteral("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!"), edCodigo);
        edCodigo->clear();
        lbDescricao->clear();
        // Zero stands for "no product" and makes btInserirClick refuse the line.
        id_produto = 0;
        return false;
    }
    // The stored spelling replaces the typed one, so the line inserted later carries the code as
    // registered.
    edCodigo->setText(q.texto(QStringLiteral("mat_004")));
    lbDescricao->setText(q.texto(QStringLiteral("mat_003")));
    id_produto = plat::VariantInteiro(q.valor(QStringLiteral("mat_001")));
    return true;
}

void TfrmAjusteestoque::btBuscaClick()
{
    const int setor = cbSetor->currentIndex() < 0 ? 0 : cbSetor->currentData().toInt();
    // Offers the products linked to the chosen sector through setor_estoque_material. Column
    // indexes start at 0: MAT_001 is left out of the visible ones, and the returned column, 1, is
    // MAT_004, the code that VerificarCodigo searches by.
    auto busca = TfrmBuscaRegistro::CreateForm(
        this,
        QStringLiteral(" SELECT MAT.MAT_001,  MAT.MAT_004 ,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_008,  "
                       "MAT.TIPO      FROM MATERIAIS MAT "
                       "join setor_estoque_material s on s.id_material = mat.mat_001 and s.id_empresa = mat.emp_001 "
                       "left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001 "
                       "left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001"),
        {1, 2, 3, 4, 5, 6},
        {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Unidade"),
         QStringLiteral("Preço"), QStringLiteral("Tipo")},
        1, 1, QStringLiteral(" mat.sit_001=4 and mat.emp_001=:id_empresa and s.id_setor=") + QString::number(setor), 800,
        500, false, QString(), false);
    plat::ExecModal(busca.get());
    // Any Tag other than 1 leaves the code, the description and id_produto as they were.
    if (busca->Tag != 1)
        return;
    // setText does not emit editingFinished, so the lookup is called by hand; it fills the
    // description and id_produto just as for a typed code.
    edCodigo->setText(plat::VariantTexto(busca->valor_retorno));
    if (VerificarCodigo() && edQuantidade->isEnabled())
        edQuantidade->setFocus();
}

void TfrmAjusteestoque::btInserirClick()
{
    if (edCodigo->text().trimmed().isEmpty() || id_produto == 0)
        return estoque::Alertar(QStringLiteral("PRODUTO NÃO PODE SER VAZIO,POR FAVOR INSIRA UM PRODUTO!"), edCodigo);
    const Decimal quantidade = edQuantidade->valor();
    // Accepts quantities above zero up to and including 9999999: 0.01 passes, while 0, -5 and
    // 10000000 are refused. The field keeps its text so that it can be corrected.
    if (!(quantidade > Decimal()) || quantidade > Decimal(9999999))
        return estoque::Alertar(QStringLiteral("QUANTIDADE INVÁLIDA!"), edQuantidade);
    // A product may appear once in the list, whatever its sector or direction: with product 10
    // listed as an entry, an exit of product 10 is refused as well. as_const keeps the loop from
    // detaching the list.
    for (const ajuste::TLinhaAjuste& l : std::as_const(cdsListaprodutos))
        if (l.id_codigo == id_produto) {
            estoque::Alertar(QStringLiteral("ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!"), edCodigo);
            edCodigo->clear();
            edQuantidade->clear();
            lbDescricao->clear();
            id_produto = 0;
            return;
        }
    ajuste::TLinhaAjuste l;
    l.codigo = edCodigo->text();
    l.descricao = lbDescricao->text();
    l.quantidade = quantidade;
    // Sector and direction are copied into the line at this moment, so changing them afterwards
    // affects only later lines. The date is not copied; it is read once, on saving, for the whole
    // list.
    l.setor = cbSetor->currentText();
    l.id_setor = cbSetor->currentIndex() < 0 ? 0 : cbSetor->currentData().toInt();
    l.id_codigo = id_produto;
    l.tipo_movimento = rbSaida->isChecked() ? QStringLiteral("S") : QStringLiteral("E");
    cdsListaprodutos << l;
    MostrarItens();
    edCodigo->clear();
    edQuantidade->clear();
    lbDescricao->clear();
    id_produto = 0;
    edCodigo->setFocus();
}

void TfrmAjusteestoque::ExcluirItem(int linha)
{
    // Guards removeAt, which needs an index inside the list.
    if (linha < 0 || linha >= cdsListaprodutos.size())
        return;
    if (!plat::PerguntarSimNao(kAlerta, QStringLiteral("DESEJA REALMENTE EXCLUIR ESSE PRODUTO?"), plat::Icone::Pergunta))
        return;
    cdsListaprodutos.removeAt(linha);
    MostrarItens();
}

bool TfrmAjusteestoque::btSalvarClick()
{
    // Nothing to post: returns false without a message and stays in the entry state.
    if (cdsListaprodutos.isEmpty())
        return false;
    // On plat::Erro the form stays in the entry state with its lines, so the user can correct them
    // and save again.
    try {
        ajuste::SalvarAjuste(*plat::Conexao::ouPrincipal(nullptr), cdsListaprodutos, edData->date(), id_usuario);
    } catch (const plat::Erro& e) {
        // Nothing was written: the list stays.
        plat::MostrarMensagem(kAlerta, e.mensagem(), plat::Icone::Erro);
        return false;
    }
    plat::MostrarMensagem(kAlerta, QStringLiteral("PRODUTO ATUALIZADO COM SUCESSO!"), plat::Icone::Informacao);
    // Emptying the list and going idle keeps a second F5 from posting the same movements twice.
    cdsListaprodutos.clear();
    MostrarItens();
    EstadoOcioso();
    return true;
}

// Rebuilds the grid from scratch, so row r shows line r of the list again after an insertion or a
// removal.
void TfrmAjusteestoque::MostrarItens()
{
    grItens->setRowCount(0);
    for (const ajuste::TLinhaAjuste& l : std::as_const(cdsListaprodutos)) {
        const int r = grItens->rowCount();
        grItens->insertRow(r);
        // The order must follow the header labels, with "Excluir" last, at the index the click
        // handler tests.
        const QStringList textos = {l.codigo, l.descricao, l.quantidade.paraTextoBrasil(2), l.setor,
                                    QStringLiteral("Excluir")};
        for (int c = 0; c < textos.size(); ++c)
            grItens->setItem(r, c, new QTableWidgetItem(textos.at(c)));
    }
}
