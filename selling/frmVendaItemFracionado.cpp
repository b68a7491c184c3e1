/*
 * Builds one sale item out of several products, each a part in cdsItens. A typed or searched code
 * is read into qrBuscaItem, with its size and price settled there, and btInserirClick checks it
 * and appends it as a part. After each insertion or removal, rateiaValores recomputes the parts
 * and the item's value through the fracionado functions and redraws the grid. m_atual is the row
 * that the grid, the note field, the removal and the 70pc rule share. The size of the first sized
 * part is kept in tamanho and applies to later sized parts until the list is empty again.
 */
#include "frmVendaItemFracionado.h"

#include "frmVendaSelecaoTamanho.h"

#include "ApoioFormularios.h"
#include "Projeto.h"
#include "frmBuscaRegistro.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using plat::Decimal;

namespace {

const QString cAtencao = QStringLiteral("Atenção");

// The grid's columns.
enum Coluna { ColItem, ColProduto, ColTamanho, ColQuantidade, ColValorUnit, ColExcluir, NumColunas };

// The largest unit price a part may take.
const Decimal cValorUnitMaximo(99999999);

// Restores the apportionment guard however the apportionment ends.
class GuardaRateio {
public:
    // The flag is true while an apportionment may start. It is lowered here and raised by the
    // destructor, so an exception leaving rateiaValores cannot block later apportionments.
    explicit GuardaRateio(bool& flag) : m_flag(flag) { m_flag = false; }
    ~GuardaRateio() { m_flag = true; }
    // A copy would raise the flag when it died, while the first guard still counts on it being
    // down.
    GuardaRateio(const GuardaRateio&) = delete;
    GuardaRateio& operator=(const GuardaRateio&) = delete;

private:
    bool& m_flag;
};

}  // namespace

// The two b_ flags are kept for the apportionment, while habilita_valor_unitario only decides
// whether the price field is enabled. The refresh calls stand at the end because they write to the
// labels, fields and grid created before them.
TfrmVendaItemFracionado::TfrmVendaItemFracionado(QWidget* sender, bool habilita_valor_unitario,
                                                 bool b_item_maior_valor, bool b_70pc_categoria_diferente)
    : TfrmModelo(sender), b_item_maior_valor(b_item_maior_valor), b_70pc_categoria_diferente(b_70pc_categoria_diferente)
{
    setObjectName(QStringLiteral("frmVendaItemFracionado"));
    setWindowTitle(QStringLiteral("Inserir Item Fracionado"));

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* linhaProduto = new QGridLayout;
    lbProduto = new QLabel(QStringLiteral("Produto"), pnPrincipal);
    lbProduto->setObjectName(QStringLiteral("lbProduto"));
    edCodProduto = new QLineEdit(pnPrincipal);
    edCodProduto->setObjectName(QStringLiteral("edCodProduto"));
    edCodProduto->setMaxLength(50);
    lbProduto->setBuddy(edCodProduto);
    btBuscaProduto = new QToolButton(pnPrincipal);
    btBuscaProduto->setObjectName(QStringLiteral("btBuscaProduto"));
    btBuscaProduto->setText(QStringLiteral("..."));
    btBuscaProduto->setToolTip(QStringLiteral("Pesquisar produto [F2]"));
    // Without focus on click, the button leaves the caret in the code field, so opening the search
    // does not first trigger a read of a half-typed code.
    btBuscaProduto->setFocusPolicy(Qt::NoFocus);
    lbDescricaoProduto = new QLabel(pnPrincipal);
    lbDescricaoProduto->setObjectName(QStringLiteral("lbDescricaoProduto"));
    QFont negrito = lbDescricaoProduto->font();
    negrito.setBold(true);
    lbDescricaoProduto->setFont(negrito);
    lbValor = new QLabel(QStringLiteral("Valor"), pnPrincipal);
    lbValor->setObjectName(QStringLiteral("lbValor"));
    edValor = new QLineEdit(pnPrincipal);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Two decimals, at most 9999999.
    edValor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,7}(,\\d{0,2})?$")), edValor));
    // When disabled, the field is also skipped by focar, so a request to move there leaves the
    // focus where it is.
    edValor->setEnabled(habilita_valor_unitario);
    lbValor->setBuddy(edValor);
    btInserir = new QPushButton(QStringLiteral("+"), pnPrincipal);
    btInserir->setObjectName(QStringLiteral("btInserir"));
    btInserir->setToolTip(QStringLiteral("Inserir item"));
    btInserir->setAutoDefault(false);
    linhaProduto->addWidget(lbProduto, 0, 0);
    auto* codigo = new QHBoxLayout;
    codigo->setSpacing(0);
    codigo->addWidget(edCodProduto);
    codigo->addWidget(btBuscaProduto);
    linhaProduto->addLayout(codigo, 1, 0);
    linhaProduto->addWidget(lbDescricaoProduto, 1, 1);
    linhaProduto->addWidget(lbValor, 0, 2);
    linhaProduto->addWidget(edValor, 1, 2);
    linhaProduto->addWidget(btInserir, 1, 3);
    linhaProduto->setColumnStretch(1, 1);
    layout->addLayout(linhaProduto);

    grdItens = new QTableWidget(0, NumColunas, pnPrincipal);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Tamanho"),
                                         QStringLiteral("Quantidade"), QStringLiteral("Valor Unit."), QString()});
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next field instead of walking through its cells.
    grdItens->setTabKeyNavigation(false);
    grdItens->verticalHeader()->setVisible(false);
    grdItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdItens->horizontalHeader()->setSectionResizeMode(ColProduto, QHeaderView::Stretch);
    layout->addWidget(grdItens, 1);

    lbObservacao = new QLabel(QStringLiteral("Observações do item:"), pnPrincipal);
    lbObservacao->setObjectName(QStringLiteral("lbObservacao"));
    mmObservacao = new QPlainTextEdit(pnPrincipal);
    mmObservacao->setObjectName(QStringLiteral("mmObservacao"));
    mmObservacao->setFixedHeight(60);
    lbObservacao->setBuddy(mmObservacao);
    layout->addWidget(lbObservacao);
    layout->addWidget(mmObservacao);

    auto* linhaValor = new QHBoxLayout;
    lbTituloValorItem = new QLabel(QStringLiteral("Valor do item: "), pnPrincipal);
    lbTituloValorItem->setObjectName(QStringLiteral("lbTituloValorItem"));
    lbValorItem = new QLabel(fracionado::TextoValorItem(Decimal(0)), pnPrincipal);
    lbValorItem->setObjectName(QStringLiteral("lbValorItem"));
    lbValorItem->setFont(negrito);
    linhaValor->addStretch(1);
    linhaValor->addWidget(lbTituloValorItem);
    linhaValor->addWidget(lbValorItem);
    layout->addLayout(linhaValor);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));

    setTabOrder(edCodProduto, edValor);
    setTabOrder(edValor, btInserir);
    setTabOrder(btInserir, grdItens);
    setTabOrder(grdItens, mmObservacao);
    setTabOrder(mmObservacao, btConfirmar);
    setTabOrder(btConfirmar, btCancelar);

    // Commands that can end in an abort are started through plat::ExecutarComando; cancelling has
    // nothing to refuse and is called directly.
    connect(btBuscaProduto, &QToolButton::clicked, this, [this] { plat::ExecutarComando([this] { BuscaProduto(); }); });
    connect(btInserir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btInserirClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // The grid's current row drives m_atual, and the note field follows it. Qt reports row -1 when
    // no cell is current, which leaves no part selected and an empty note.
    connect(grdItens, &QTableWidget::currentCellChanged, this, [this](int linha) {
        m_atual = (linha >= 0 && linha < cdsItens.size()) ? linha : -1;
        carregarObservacao();
    });
    // Typing goes straight into the current part, so there is no separate save step. The handler
    // ignores changes made while m_carregandoObservacao is set, because setPlainText emits the
    // same signal as typing.
    connect(mmObservacao, &QPlainTextEdit::textChanged, this, [this] {
        if (m_carregandoObservacao || m_atual < 0 || m_atual >= cdsItens.size())
            return;
        QString texto = mmObservacao->toPlainText();
        if (texto.size() > fracionado::TamanhoObservacao) {
            texto.truncate(fracionado::TamanhoObservacao);
            // Putting the shortened text back would re-enter this handler, so the flag is raised
            // around it. setPlainText also sends the cursor to the start, hence the move to the
            // end for the user to go on from there.
            m_carregandoObservacao = true;
            mmObservacao->setPlainText(texto);
            mmObservacao->moveCursor(QTextCursor::End);
            m_carregandoObservacao = false;
        }
        cdsItens[m_atual].observacao = texto;
    });
    // textEdited fires for the user's typing and not for setText, so the price shown by
    // atualizarBusca is not read back from its two-decimal text. Text that does not parse empties
    // the price, which btInserirClick then refuses.
    connect(edValor, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (!qrBuscaItem.aberta() || edValor->isReadOnly())
            return;
        bool ok = false;
        const Decimal v = Decimal::deTextoBrasil(texto, &ok);
        qrBuscaItem.valor_unit = ok ? std::optional<Decimal>(v) : std::nullopt;
    });
    edCodProduto->installEventFilter(this);
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    tamanho.clear();
    tamanho_desc.clear();
    m_valorItem = Decimal(0).comEscala(2);
    atualizarBusca();
    atualizarGrade();
}

TfrmVendaItemFracionado::~TfrmVendaItemFracionado() = default;

// Finds one available product of the company by its reference code. The outer joins keep a product
// that has no unit or no size descriptions, and if several products share the code the lowest
// mat_001 wins. The name is selected twice so that descricao_old still holds it if descricao
// changes.
QString TfrmVendaItemFracionado::SqlBuscaItem()
{
    return QStringLiteral(
        "select mat.mat_001 as id_material, mat.mat_003 as descricao, mat.mat_003 as descricao_old, "
        "dt.tamanho_p as descricao_p, dt.tamanho_m as descricao_m, dt.tamanho_g as descricao_g, "
        "dt.tamanho_gg as descricao_gg, dt.tamanho_extra as descricao_extra, "
        "mat.tamanho_padrao, mat.b_venda_tamanho, "
        "mat.valor_tam_p, mat.valor_tam_m, mat.valor_tam_g, mat.valor_tam_gg, mat.valor_tam_extra, "
        "uni.uni_002 as unidade, mat.mat_008 as valor_unit, mat.mat_004 as cod_ref, 1.00 as quantidade, "
        "coalesce(mat.mat_021, 0) as cod_impressora, mat.cat_001 "
        "from materiais mat "
        "left outer join unidades uni on (uni.emp_001 = mat.emp_001) and (uni.uni_001 = mat.uni_001) "
        "left outer join desc_tamanho_material dt on (dt.id_empresa = mat.emp_001) "
        "where mat.mat_004 = :codigo and mat.emp_001 = :id_empresa and mat.disponivel = true "
        "order by mat.mat_001 limit 1");
}

// The column order matters to BuscaProduto, which pairs positions 1 to 5 with its five headings;
// MAT_001 comes before them at position 0.
QString TfrmVendaItemFracionado::SqlBuscaProduto()
{
    return QStringLiteral(
        " SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_008  FROM MATERIAIS MAT "
        " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
        " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)");
}

QString TfrmVendaItemFracionado::FiltroBuscaProduto()
{
    return QStringLiteral(" mat.sit_001=4 and mat.disponivel = true and MAT.emp_001=:id_empresa");
}

void TfrmVendaItemFracionado::focar(QWidget* w)
{
    if (w && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// Does not return: Abort throws, so callers write no return after it and may rely on the checked
// condition from then on. The focus has to be moved before the throw.
void TfrmVendaItemFracionado::recusar(const QString& texto, QWidget* foco)
{
    plat::MostrarMensagem(cAtencao, texto, plat::Icone::Informacao);
    focar(foco);
    plat::Abort();
}

// Drops the product together with the size chosen for it, so that a size picked for one product
// cannot reach the next. The text in the code field is left alone.
void TfrmVendaItemFracionado::fecharBusca()
{
    qrBuscaItem.fechar();
    m_tamanhoBusca.clear();
    m_tamanhoDescBusca.clear();
    atualizarBusca();
}

// Moves the grid's cursor and lets currentCellChanged update m_atual and the note. A row outside
// the grid is ignored.
void TfrmVendaItemFracionado::DefinirItemAtual(int linha)
{
    if (linha >= 0 && linha < grdItens->rowCount())
        grdItens->setCurrentCell(linha, ColItem);
}

void TfrmVendaItemFracionado::edCodProdutoExit()
{
    const QString codigo = edCodProduto->text().trimmed();
    if (codigo.isEmpty())
        return;
    // Already read: leaving the field again does not ask for the size once more.
    if (qrBuscaItem.aberta() && !qrBuscaItem.vazio && qrBuscaItem.cod_ref == codigo)
        return;
    BuscaItem();
}

// Reads the typed code into qrBuscaItem and, for a product sold by size, settles the size and its
// price. It can end in three ways: product open, search closed after the size choice was given up,
// or an abort.
void TfrmVendaItemFracionado::BuscaItem()
{
    if (m_buscando)
        return;
    m_buscando = true;
    // The size dialog and the messages take the focus from the code field, which could start a
    // second read in the middle of this one. The destructor lowers the flag on each way out,
    // exceptions included.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_buscando};

    const QString codigo = edCodProduto->text().trimmed();
    // Closing first means a query that fails leaves no earlier product open to be inserted under
    // the new code.
    fecharBusca();
    plat::Consulta q;
    q.definirSQL(SqlBuscaItem());
    q.parametro(QStringLiteral("codigo"), codigo);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        edCodProduto->clear();
        fecharBusca();
        recusar(QStringLiteral("Produto não encontrado!"), edCodProduto);
    }
    TBuscaItem b;
    b.estado = TBuscaItem::Estado::Editando;
    b.vazio = false;
    b.id_material = q.inteiro(QStringLiteral("id_material"));
    b.descricao = q.texto(QStringLiteral("descricao"));
    b.descricao_old = q.texto(QStringLiteral("descricao_old"));
    b.descricao_p = q.texto(QStringLiteral("descricao_p"));
    b.descricao_m = q.texto(QStringLiteral("descricao_m"));
    b.descricao_g = q.texto(QStringLiteral("descricao_g"));
    b.descricao_gg = q.texto(QStringLiteral("descricao_gg"));
    b.descricao_extra = q.texto(QStringLiteral("descricao_extra"));
    b.tamanho_padrao = q.texto(QStringLiteral("tamanho_padrao"));
    b.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
    // Prices that are null in the database stay empty instead of becoming zero. An empty price
    // shows as a blank field and is refused on insertion.
    b.valor_tam_p = q.decimalOuNulo(QStringLiteral("valor_tam_p"));
    b.valor_tam_m = q.decimalOuNulo(QStringLiteral("valor_tam_m"));
    b.valor_tam_g = q.decimalOuNulo(QStringLiteral("valor_tam_g"));
    b.valor_tam_gg = q.decimalOuNulo(QStringLiteral("valor_tam_gg"));
    b.valor_tam_extra = q.decimalOuNulo(QStringLiteral("valor_tam_extra"));
    b.unidade = q.texto(QStringLiteral("unidade"));
    b.valor_unit = q.decimalOuNulo(QStringLiteral("valor_unit"));
    b.cod_ref = q.texto(QStringLiteral("cod_ref"));
    b.quantidade = q.decimal(QStringLiteral("quantidade"));
    b.cod_impressora = q.inteiro(QStringLiteral("cod_impressora"));
    b.cat_001 = q.inteiro(QStringLiteral("cat_001"));
    // The member is filled before the size is handled, because the size choice and aplicarTamanho
    // both work on qrBuscaItem.
    qrBuscaItem = b;

    if (qrBuscaItem.b_venda_tamanho) {
        // Once the item has a size, later sized products take it without a question. If the first
        // part was "G", the second is priced at its own valor_tam_g.
        QString codigoTamanho = tamanho;
        if (codigoTamanho.isEmpty()) {
            try {
                QString escolhido;
                if (SelecionarTamanho(this, qrBuscaItem.id_material, escolhido))
                    codigoTamanho = escolhido;
            } catch (const plat::EAbort&) {
                // No sizes for the product: it cannot become a part at its unsized price.
                fecharBusca();
                focar(edCodProduto);
                // Passing the abort on stops the caller too, so btInserirClick does not go on to
                // add a second message about a missing item.
                throw;
            }
        }
        // Giving up the choice is not an error here: the search is closed and the method returns
        // normally. When btInserirClick made the call, it then finds no open product and refuses.
        if (codigoTamanho.isEmpty()) {
            fecharBusca();
            focar(edCodProduto);
            return;
        }
        aplicarTamanho(codigoTamanho);
    }
    atualizarBusca();
}

// Sets the size of the product being read and swaps its price for that size's price. With "GG",
// the description comes from descricao_gg and valor_unit becomes valor_tam_gg, which may be empty.
// The item's own tamanho is not touched until the part is inserted.
void TfrmVendaItemFracionado::aplicarTamanho(const QString& codigo)
{
    struct Opcao {
        const char* codigo;
        QString TBuscaItem::*descricao;
        std::optional<Decimal> TBuscaItem::*valor;
    };
    // The table holds member pointers, not values, so one static copy serves every product read.
    static const Opcao opcoes[] = {
        {"P", &TBuscaItem::descricao_p, &TBuscaItem::valor_tam_p},
        {"M", &TBuscaItem::descricao_m, &TBuscaItem::valor_tam_m},
        {"G", &TBuscaItem::descricao_g, &TBuscaItem::valor_tam_g},
        {"GG", &TBuscaItem::descricao_gg, &TBuscaItem::valor_tam_gg},
        {"E", &TBuscaItem::descricao_extra, &TBuscaItem::valor_tam_extra},
    };
    qrBuscaItem.tamanho_padrao = codigo;
    m_tamanhoBusca = codigo;
    // Starting value for a code the table does not have; a match below replaces it.
    m_tamanhoDescBusca = tamanho_desc;
    for (const auto& o : opcoes) {
        if (codigo == QLatin1String(o.codigo)) {
            m_tamanhoDescBusca = qrBuscaItem.*(o.descricao);
            qrBuscaItem.valor_unit = qrBuscaItem.*(o.valor);
            return;
        }
    }
    // Reached for a code outside the table: the price read from mat_008 stays and the product's
    // original name is put back.
    qrBuscaItem.descricao = qrBuscaItem.descricao_old;
}

void TfrmVendaItemFracionado::atualizarBusca()
{
    lbDescricaoProduto->setText(qrBuscaItem.aberta() ? qrBuscaItem.descricao : QString());
    edValor->setText(qrBuscaItem.aberta() && qrBuscaItem.valor_unit ? qrBuscaItem.valor_unit->paraTextoBrasil(2, false)
                                                                    : QString());
    // A product being read keeps its own price.
    edValor->setReadOnly(qrBuscaItem.emEdicao());
}

// Lets the user pick a product and then follows the same path as a typed code. If the search is
// cancelled, whatever the code field already held is still processed.
void TfrmVendaItemFracionado::BuscaProduto()
{
    focar(edCodProduto);
    {
        // The inner block destroys the search form before the product is read, so a size dialog or
        // message does not open while it still exists.
        auto busca = TfrmBuscaRegistro::CreateForm(
            this, SqlBuscaProduto(), {1, 2, 3, 4, 5},
            {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Unidade"),
             QStringLiteral("Preço")},
            1, 1, FiltroBuscaProduto(), 800, 500, false, QString(), true);
        if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1)
            edCodProduto->setText(plat::VariantTexto(busca->valor_retorno));
    }
    // Called directly because setting the text causes no focus change. A product already open
    // under this code is not read again.
    edCodProdutoExit();
    focar(edValor);
}

// Turns the open product into a part. All refusals come before the first change to tamanho or
// cdsItens, so a refused insertion leaves the item as it was.
void TfrmVendaItemFracionado::btInserirClick()
{
    // Pressing the button leaves the code field: a code typed since the last read is read first.
    const QString codigo = edCodProduto->text().trimmed();
    if (!codigo.isEmpty() && !(qrBuscaItem.aberta() && qrBuscaItem.cod_ref == codigo))
        BuscaItem();

    if (!qrBuscaItem.aberta() || qrBuscaItem.vazio)
        recusar(QStringLiteral("Não foi informado nenhum item a adicionar!"), edCodProduto);
    const std::optional<Decimal> valor = qrBuscaItem.valor_unit;
    // The price must be above zero and may equal the maximum. Testing for an empty price first is
    // what makes the later dereferences valid.
    if (!valor || valor->sinal() <= 0 || *valor > cValorUnitMaximo)
        recusar(QStringLiteral("Valor unitário inválido!"), edValor);
    // A product can be a part once; the comparison is by id_material, whatever the size.
    for (const auto& i : cdsItens)
        if (i.id_material == qrBuscaItem.id_material)
            recusar(QStringLiteral("Item já informado!"), edCodProduto);
    if (cdsItens.size() >= fracionado::MaximoPartes)
        recusar(QStringLiteral("Não é possível informar mais itens!"), edCodProduto);

    // The first sized part fixes the item's size.
    if (tamanho.isEmpty() && !m_tamanhoBusca.isEmpty()) {
        tamanho = m_tamanhoBusca;
        tamanho_desc = m_tamanhoDescBusca;
    }
    TItemFracionado parte;
    // Numbers follow the insertion order from 1: with two parts in the list, the new one gets 3.
    parte.nro_item = int(cdsItens.size()) + 1;
    parte.id_material = qrBuscaItem.id_material;
    parte.quantidade = Decimal(1);
    parte.descricao = qrBuscaItem.descricao;
    parte.cod_ref = qrBuscaItem.cod_ref;
    parte.valor_unit = *valor;
    // Both prices start equal, so the price as read remains beside valor_unit when the
    // apportionment receives the parts.
    parte.valor_unit_ref = *valor;
    parte.tamanho_desc = tamanho_desc;
    parte.tamanho = tamanho;
    parte.cod_impressora = qrBuscaItem.cod_impressora;
    parte.id_categoria = qrBuscaItem.cat_001;
    parte.b_70pc_valor_unit = false;
    cdsItens.append(parte);
    // The new part becomes current before the recalculation, since atualizarGrade restores the row
    // in m_atual and valida70pc passes it on.
    m_atual = int(cdsItens.size()) - 1;

    // With the field empty, leaving it later does not read the same product again.
    edCodProduto->clear();
    fecharBusca();
    rateiaValores();
    if (b_70pc_categoria_diferente)
        valida70pc();
    // A full list accepts no more codes, so the focus goes to the confirm button instead.
    focar(cdsItens.size() >= fracionado::MaximoPartes ? static_cast<QWidget*>(btConfirmar) : edCodProduto);
}

// Removes the current part and keeps m_atual valid. Removing row 2 of three leaves two parts and
// moves m_atual to 1; removing row 0 keeps 0, now the next part; removing the last remaining part
// gives -1.
void TfrmVendaItemFracionado::ExcluirItem()
{
    if (cdsItens.isEmpty() || m_atual < 0 || m_atual >= cdsItens.size())
        return;
    cdsItens.removeAt(m_atual);
    if (m_atual >= cdsItens.size())
        m_atual = int(cdsItens.size()) - 1;
    rateiaValores();
    if (b_70pc_categoria_diferente)
        valida70pc();
    focar(edCodProduto);
}

// Recomputes the parts and the item's value, then refreshes the label and the grid. A call made
// while another is running returns without doing anything.
void TfrmVendaItemFracionado::rateiaValores()
{
    if (!flag_rateio)
        return;
    GuardaRateio guarda(flag_rateio);
    if (cdsItens.isEmpty()) {
        // An empty list forgets the size, so the next sized product asks for one again.
        tamanho.clear();
        tamanho_desc.clear();
        m_valorItem = Decimal(0).comEscala(2);
    } else {
        m_valorItem = fracionado::Ratear(cdsItens, b_item_maior_valor, b_70pc_categoria_diferente, tamanho, tamanho_desc);
    }
    lbValorItem->setText(fracionado::TextoValorItem(m_valorItem));
    atualizarGrade();
}

void TfrmVendaItemFracionado::valida70pc()
{
    if (!b_70pc_categoria_diferente || cdsItens.isEmpty())
        return;
    // The apportionment is repeated when Aplicar70pc returns true. This cannot loop, because
    // rateiaValores does not call back here. Without a current part, row 0 is used.
    if (fracionado::Aplicar70pc(cdsItens, m_atual < 0 ? 0 : m_atual))
        rateiaValores();
}

void TfrmVendaItemFracionado::btConfirmarClick()
{
    if (cdsItens.size() < 2) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("É necessário informar pelo menos dois itens!"),
                              plat::Icone::Informacao);
        focar(edCodProduto);
        return;
    }
    Confirmar();
}

void TfrmVendaItemFracionado::btCancelarClick()
{
    Tag = 0;
    reject();
}

// Rewrites the grid from cdsItens while keeping the current row. The row is copied first and
// restored at the end.
void TfrmVendaItemFracionado::atualizarGrade()
{
    const int atual = m_atual;
    {
        // Changing the row count and the current cell would emit currentCellChanged, and its
        // handler would alter m_atual and reload the note halfway through.
        const QSignalBlocker bloqueio(grdItens);
        grdItens->setRowCount(int(cdsItens.size()));
        for (int i = 0; i < cdsItens.size(); ++i) {
            const TItemFracionado& p = cdsItens.at(i);
            auto celula = [&](int coluna, const QString& texto, bool direita) {
                auto* item = new QTableWidgetItem(texto);
                if (direita)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table owns its cells and deletes the one it replaces, so rewriting a row
                // does not leak.
                grdItens->setItem(i, coluna, item);
            };
            celula(ColItem, QString::number(p.nro_item), true);
            celula(ColProduto, p.descricao, false);
            celula(ColTamanho, p.tamanho_desc, false);
            celula(ColQuantidade, p.quantidade.paraTextoBrasil(3), true);
            celula(ColValorUnit, p.valor_unit.paraTextoBrasil(2), true);
            // Rows are cut from the end of the grid, so a delete button belongs to a position and
            // not to a part. Existing buttons are kept and just missing ones are created.
            if (!grdItens->cellWidget(i, ColExcluir)) {
                auto* excluir = new QToolButton(grdItens);
                excluir->setText(QStringLiteral("X"));
                excluir->setToolTip(QStringLiteral("Excluir item"));
                excluir->setFocusPolicy(Qt::NoFocus);
                // The button looks itself up to learn its row at the moment of the click, and
                // makes that row current because ExcluirItem removes the part at m_atual. The loop
                // must stop afterwards, as the removal has rebuilt the grid.
                connect(excluir, &QToolButton::clicked, this, [this, excluir] {
                    for (int linha = 0; linha < grdItens->rowCount(); ++linha) {
                        if (grdItens->cellWidget(linha, ColExcluir) == excluir) {
                            DefinirItemAtual(linha);
                            plat::ExecutarComando([this] { ExcluirItem(); });
                            return;
                        }
                    }
                });
                grdItens->setCellWidget(i, ColExcluir, excluir);
            }
        }
        if (atual >= 0 && atual < grdItens->rowCount())
            grdItens->setCurrentCell(atual, ColItem);
        else
            grdItens->setCurrentCell(-1, -1);
    }
    // The signals were blocked, so the current row and the note are brought up to date by hand.
    // The note field is enabled while there is at least one part.
    m_atual = (atual >= 0 && atual < cdsItens.size()) ? atual : -1;
    mmObservacao->setEnabled(!cdsItens.isEmpty());
    carregarObservacao();
}

void TfrmVendaItemFracionado::carregarObservacao()
{
    // The flag keeps the loaded text from being taken as typing and written back to the list.
    m_carregandoObservacao = true;
    mmObservacao->setPlainText(m_atual >= 0 && m_atual < cdsItens.size() ? cdsItens.at(m_atual).observacao : QString());
    m_carregandoObservacao = false;
}

// The field is ignored, so F2 and Enter mean the same wherever the focus is: search for a product
// and go to the next field.
bool TfrmVendaItemFracionado::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    Q_UNUSED(campo);
    const int tecla = e->key();
    if (tecla == Qt::Key_F2) {
        plat::ExecutarComando([this] { BuscaProduto(); });
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}

bool TfrmVendaItemFracionado::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edCodProduto && evento->type() == QEvent::FocusOut) {
        // Only a move to another field of the form counts, not a message box or a dialog on top.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        // m_buscando covers the focus moves caused by a read in progress. The event still goes to
        // the base class afterwards, so the field handles its own loss of focus.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && !m_buscando)
            plat::ExecutarComando([this] { edCodProdutoExit(); });
    }
    return TfrmModelo::eventFilter(objeto, evento);
}
