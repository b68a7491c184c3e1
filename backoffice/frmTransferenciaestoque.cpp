/*
 * Moves stock of products or ingredients from one sector to another and looks up past transfers.
 * btNovoClick unlocks the form and loads the origin's stock into cdsEstoque; FiltrarCodigo narrows
 * it to the typed code, and btInserirClick turns the first match into a row of
 * cdsProdutostransferidos. That list exists only in memory until btConfirmarClick posts it as a
 * whole, shows the printable text and locks the form again through EstadoInicial. The second tab
 * is separate: btPesquisarClick fills historico and MostrarDetalhe reads the items of one of its
 * rows.
 */
#include "frmTransferenciaestoque.h"

#include "ApoioEstoque.h"
#include "ApoioFormularios.h"
#include "EdicaoNumero.h"
#include "Projeto.h"
#include "frmBuscaRegistro.h"
#include "frmMenu.h"
#include "frmVisualizaRelatorioTexto.h"

#include <Abortar.h>
#include <Formatos.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using plat::Decimal;
using transferencia::TItemTransferencia;

namespace {

const QString kAlerta = QStringLiteral("ALERTA");

// Creates a read-only grid in which a click selects one whole row. The number of titles sets the
// number of columns.
QTableWidget* novaGrade(QWidget* pai, const char* nome, const QStringList& colunas)
{
    auto* g = apoio::NovoNomeado<QTableWidget>(pai, nome);
    g->setColumnCount(int(colunas.size()));
    g->setHorizontalHeaderLabels(colunas);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Appends one row, with the texts in column order. The table takes ownership of the items, so they
// are not deleted here.
void linha(QTableWidget* g, const QStringList& textos)
{
    const int l = g->rowCount();
    g->insertRow(l);
    for (int c = 0; c < textos.size(); ++c)
        g->setItem(l, c, new QTableWidgetItem(textos.at(c)));
}

}  // namespace

// Checks the permission first, then builds both tabs, connects them, fills the sector lists and
// ends in the locked state. id_usuario goes into the password check and is used afterwards for the
// name on the printout and for the posting, so the check has to stay ahead of both.
TfrmTransferenciaestoque::TfrmTransferenciaestoque(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmTransferenciaestoque"));
    setWindowTitle(QStringLiteral("TRANSFERÊNCIA DE ESTOQUE"));
    // A refusal calls plat::Abort before any widget of this form has been built.
    if (!TfrmMenu::ConfirmacaoSenha(QStringLiteral("b_permite_transferencia_estoque"), id_usuario))
        plat::Abort();
    {
        plat::Consulta q;
        q.definirSQL(QStringLiteral("select usu_002 from usuarios where usu_001 = :id"));
        q.parametro(QStringLiteral("id"), id_usuario);
        q.abrir();
        // A user that is not found gives an empty name instead of reading a row that does not
        // exist.
        nome_usuario = q.fim() ? QString() : q.texto(QStringLiteral("usu_002"));
    }

    auto* layout = new QVBoxLayout(pnPrincipal);
    pcPrincipal = apoio::NovoNomeado<QTabWidget>(pnPrincipal, "pcPrincipal");
    layout->addWidget(pcPrincipal);
    auto* pagina = new QWidget(pcPrincipal);
    pcPrincipal->addTab(pagina, QStringLiteral("TRANSFERÊNCIA"));
    auto* pl = new QVBoxLayout(pagina);
    auto* campos = new QGridLayout();
    pl->addLayout(campos);
    const auto rotulo = [&](const QString& t, int l, int c) { campos->addWidget(new QLabel(t, pagina), l, c); };
    cbOrigem = apoio::NovoNomeado<QComboBox>(pagina, "cbOrigem");
    cbDestino = apoio::NovoNomeado<QComboBox>(pagina, "cbDestino");
    cbTipoEstoque = apoio::NovoNomeado<QComboBox>(pagina, "cbTipoEstoque");
    cbTipoEstoque->addItems({QStringLiteral("PRODUTOS"), QStringLiteral("INGREDIENTES")});
    edData = apoio::NovoNomeado<QDateEdit>(pagina, "edData");
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edData->setCalendarPopup(true);
    edHora = apoio::NovoNomeado<QTimeEdit>(pagina, "edHora");
    edHora->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edCodigo = apoio::NovoNomeado<QLineEdit>(pagina, "edCodigo");
    btBusca = apoio::NovoNomeado<QPushButton>(pagina, "btBusca");
    btBusca->setText(QStringLiteral("..."));
    btBusca->setAutoDefault(false);
    lbDescricao = apoio::NovoNomeado<QLabel>(pagina, "lbDescricao");
    edQuantidade = new TEdicaoNumero(pagina, 3, false);
    edQuantidade->setObjectName(QStringLiteral("edQuantidade"));
    edQuantidade->definirMaximo(Decimal(transferencia::kQuantidadeMaximaTransferencia));
    // Lets eventFilter fill in a quantity when the field gains focus.
    edQuantidade->installEventFilter(this);
    rotulo(QStringLiteral("SETOR ORIGEM"), 0, 0);
    campos->addWidget(cbOrigem, 0, 1);
    rotulo(QStringLiteral("SETOR DESTINO"), 0, 2);
    campos->addWidget(cbDestino, 0, 3);
    rotulo(QStringLiteral("TIPO ESTOQUE"), 1, 0);
    campos->addWidget(cbTipoEstoque, 1, 1);
    rotulo(QStringLiteral("DATA"), 1, 2);
    campos->addWidget(edData, 1, 3);
    rotulo(QStringLiteral("HORÁRIO"), 1, 4);
    campos->addWidget(edHora, 1, 5);
    rotulo(QStringLiteral("CÓDIGO"), 2, 0);
    campos->addWidget(edCodigo, 2, 1);
    campos->addWidget(btBusca, 2, 2);
    campos->addWidget(lbDescricao, 2, 3, 1, 3);
    rotulo(QStringLiteral("QUANTIDADE"), 3, 0);
    campos->addWidget(edQuantidade, 3, 1);
    btInserir = apoio::NovoNomeado<QPushButton>(pagina, "btInserir");
    btInserir->setText(QStringLiteral("Inserir item"));
    btInserir->setAutoDefault(false);
    campos->addWidget(btInserir, 3, 2);
    auto* grades = new QHBoxLayout();
    pl->addLayout(grades, 1);
    grEstoque = novaGrade(pagina, "grEstoque", {QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("QUANTIDADE")});
    // The last column has no title; it holds the "Excluir" text and is the column 6 tested by the
    // click handler further down.
    grItens = novaGrade(pagina, "grItens",
                        {QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("ESTQ ORIGEM"),
                         QStringLiteral("ESTQ DESTINO"), QStringLiteral("QTDE TRANSFERIDA"), QStringLiteral("VALOR TOTAL"),
                         QString()});
    grades->addWidget(grEstoque, 1);
    auto* detalhes = new QVBoxLayout();
    detalhes->addWidget(new QLabel(QStringLiteral("DETALHES DA TRANSFERÊNCIA"), pagina));
    detalhes->addWidget(grItens, 1);
    grades->addLayout(detalhes, 2);

    auto* paginaHist = new QWidget(pcPrincipal);
    pcPrincipal->addTab(paginaHist, QStringLiteral("ITENS TRANSFERIDOS"));
    auto* hl = new QVBoxLayout(paginaHist);
    auto* filtros = new QHBoxLayout();
    hl->addLayout(filtros);
    cbHistOrigem = apoio::NovoNomeado<QComboBox>(paginaHist, "cbHistOrigem");
    edHistData = apoio::NovoNomeado<QDateEdit>(paginaHist, "edHistData");
    edHistData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edHistData->setCalendarPopup(true);
    cbHistTipo = apoio::NovoNomeado<QComboBox>(paginaHist, "cbHistTipo");
    cbHistTipo->addItems({QStringLiteral("PRODUTOS"), QStringLiteral("INGREDIENTES")});
    btPesquisar = apoio::NovoNomeado<QPushButton>(paginaHist, "btPesquisar");
    btPesquisar->setText(QStringLiteral("Pesquisar"));
    filtros->addWidget(new QLabel(QStringLiteral("SETOR DE ORIGEM"), paginaHist));
    filtros->addWidget(cbHistOrigem);
    filtros->addWidget(new QLabel(QStringLiteral("DATA"), paginaHist));
    filtros->addWidget(edHistData);
    filtros->addWidget(new QLabel(QStringLiteral("TIPO ESTOQUE"), paginaHist));
    filtros->addWidget(cbHistTipo);
    filtros->addWidget(btPesquisar);
    grHistorico = novaGrade(paginaHist, "grHistorico",
                            {QStringLiteral("DATA"), QStringLiteral("HORÁRIO"), QStringLiteral("ESTOQUE ORIGEM"),
                             QStringLiteral("ESTOQUE DESTINO"), QStringLiteral("USUÁRIO RESPONSÁVEL PELA TRANSFERÊNCIA")});
    grHistDetalhe = novaGrade(paginaHist, "grHistDetalhe",
                              {QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("QUANTIDADE"),
                               QStringLiteral("VALOR TOTAL")});
    hl->addWidget(grHistorico, 1);
    hl->addWidget(grHistDetalhe, 1);

    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("NOVO"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("CONFIRMAR TRANSFERÊNCIA"));
    btCancelarTransferencia = NovoBotao(QStringLiteral("btCancelarTransferencia"), QStringLiteral("CANCELAR TRANSFERÊNCIA"));
    // Wraps a method in a slot that runs it through plat::ExecutarComando, so each button action
    // passes through the same command wrapper. The captured this stays valid because the form is
    // also the context object of the connections, which end with it.
    const auto acao = [this](auto f) { return [this, f] { plat::ExecutarComando([this, f] { (this->*f)(); }); }; };
    connect(btNovo, &QPushButton::clicked, this, acao(&TfrmTransferenciaestoque::btNovoClick));
    connect(btInserir, &QPushButton::clicked, this, acao(&TfrmTransferenciaestoque::btInserirClick));
    connect(btBusca, &QPushButton::clicked, this, acao(&TfrmTransferenciaestoque::btBuscaClick));
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmarClick(); }); });
    connect(btCancelarTransferencia, &QPushButton::clicked, this,
            acao(&TfrmTransferenciaestoque::btCancelarTransferenciaClick));
    connect(btPesquisar, &QPushButton::clicked, this, acao(&TfrmTransferenciaestoque::btPesquisarClick));
    // textChanged also fires when the text is set from code, so filling or clearing the code
    // refreshes the list without a separate call.
    connect(edCodigo, &QLineEdit::textChanged, this, [this] { FiltrarCodigo(); });
    // activated fires only for a choice made by the user. Index changes from code do not reload
    // the stock, which is why btNovoClick calls CarregarEstoque itself.
    connect(cbOrigem, &QComboBox::activated, this, [this] { plat::ExecutarComando([this] { CarregarEstoque(); }); });
    connect(cbTipoEstoque, &QComboBox::activated, this, [this] { plat::ExecutarComando([this] { CarregarEstoque(); }); });
    connect(grItens, &QTableWidget::cellClicked, this, [this](int l, int c) {
        // Only the "Excluir" column deletes; a click on columns 0 to 5 just selects the row.
        if (c == 6)
            plat::ExecutarComando([this, l] { ExcluirItem(l); });
    });
    // The signal's first argument is the new current row, and it is -1 when the grid is emptied;
    // MostrarDetalhe handles that value.
    connect(grHistorico, &QTableWidget::currentCellChanged, this,
            [this](int l) { plat::ExecutarComando([this, l] { MostrarDetalhe(l); }); });

    numero_colunas_impressora = transferencia::ColunasImpressoraCaixa();
    estoque::PreencherSetoresAtivos(cbOrigem);
    estoque::PreencherSetoresAtivos(cbDestino);
    estoque::PreencherSetoresAtivos(cbHistOrigem);
    edHistData->setDate(plat::Hoje());
    DefinirTamanho(1100, 640);
    EstadoInicial();
}

// Locks the entry fields, leaves "NOVO" as the way to start, and returns to the first tab with the
// present date and time. It redraws the pending list but does not empty it, so a caller that wants
// it gone has to clear it first.
void TfrmTransferenciaestoque::EstadoInicial()
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbOrigem, cbDestino, btConfirmar, btCancelarTransferencia, btInserir,
                                                      edData, edHora, cbTipoEstoque, edCodigo, btBusca, edQuantidade})
        w->setEnabled(false);
    btNovo->setEnabled(true);
    edData->setDate(plat::Hoje());
    edHora->setTime(plat::Agora().time());
    cbTipoEstoque->setCurrentIndex(0);
    pcPrincipal->setCurrentIndex(0);
    MostrarItens();
}

// Returns the sector number stored with the selected entry, or 0 when nothing is selected.
int TfrmTransferenciaestoque::Setor(const QComboBox* c) const
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

// Index 1 is "INGREDIENTES", so this depends on the order in which the two entries were added in
// the constructor.
bool TfrmTransferenciaestoque::Ingredientes() const
{
    return cbTipoEstoque->currentIndex() == 1;
}

// Opens the form for a transfer. "CONFIRMAR TRANSFERÊNCIA" stays disabled here and is enabled by
// btInserirClick once an item has been added.
void TfrmTransferenciaestoque::btNovoClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{edData, edHora, cbOrigem, cbDestino, cbTipoEstoque, edCodigo,
                                                      btBusca, edQuantidade, btInserir, btCancelarTransferencia})
        w->setEnabled(true);
    btNovo->setEnabled(false);
    btConfirmar->setEnabled(false);
    edData->setDate(plat::Hoje());
    edHora->setTime(plat::Agora().time());
    // A sector chosen earlier is kept; only an empty selection moves to the first entry. If both
    // combos end up on the same sector, btInserirClick refuses the item until one of them is
    // changed.
    if (cbOrigem->currentIndex() < 0 && cbOrigem->count() > 0)
        cbOrigem->setCurrentIndex(0);
    if (cbDestino->currentIndex() < 0 && cbDestino->count() > 0)
        cbDestino->setCurrentIndex(0);
    CarregarEstoque();
    edCodigo->setFocus();
}

// Reads the stock of the origin sector for the selected type. The filter has to follow at once,
// because cdsEstoqueFiltrado, the grid and the description still come from the previous load.
void TfrmTransferenciaestoque::CarregarEstoque()
{
    cdsEstoque = transferencia::EstoqueSetor(*plat::Conexao::ouPrincipal(nullptr), Ingredientes(), Setor(cbOrigem));
    FiltrarCodigo();
}

// Rebuilds the filtered list and the grid from cdsEstoque without touching the database. An empty
// code shows everything; otherwise the whole code must match, ignoring case, so "12" finds 12 but
// not 120.
void TfrmTransferenciaestoque::FiltrarCodigo()
{
    const QString codigo = edCodigo->text();
    cdsEstoqueFiltrado.clear();
    for (const auto& e : std::as_const(cdsEstoque))
        if (codigo.isEmpty() || e.codigo_material.compare(codigo, Qt::CaseInsensitive) == 0)
            cdsEstoqueFiltrado << e;
    grEstoque->setRowCount(0);
    for (const auto& e : std::as_const(cdsEstoqueFiltrado))
        linha(grEstoque, {e.codigo_material, e.descricao_material, e.quantidade.paraTextoBrasil(3)});
    // The description appears only for a typed code, because with an empty one the first row is
    // just the start of the full list.
    lbDescricao->setText(!codigo.isEmpty() && !cdsEstoqueFiltrado.isEmpty() ? cdsEstoqueFiltrado.first().descricao_material
                                                                           : QString());
}

// Opens the search for the selected type, limited to the origin sector, so that the picked code
// belongs to the stock the form works with.
void TfrmTransferenciaestoque::btBuscaClick()
{
    const QString setor = QString::number(Setor(cbOrigem));
    std::unique_ptr<TfrmBuscaRegistro> busca;
    if (!Ingredientes()) {
        // The shown columns start at 1, so the five titles match the five positions after MAT_001,
        // which is selected but has no title.
        busca = TfrmBuscaRegistro::CreateForm(
            this,
            QStringLiteral(" SELECT MAT.MAT_001,  MAT.MAT_004 ,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_012  "
                           "FROM MATERIAIS MAT "
                           "join setor_estoque_material s on s.id_material = mat.mat_001 and s.id_empresa = mat.emp_001 "
                           "left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001 "
                           "left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001"),
            {1, 2, 3, 4, 5},
            {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Unidade"),
             QStringLiteral("Preço")},
            1, 1, QStringLiteral(" mat.sit_001=4 and MAT.emp_001=:id_empresa and s.id_setor=") + setor, 800, 500, false,
            QString(), true);
    } else {
        // The picked ingredient's reference code, which the stock list is filtered by.
        busca = TfrmBuscaRegistro::CreateForm(
            this,
            QStringLiteral("select c.codigo_ref, c.descricao, c.valor_custo,  sc.quantidade,  se.descricao,  un.uni_003      "
                           "from composicao c "
                           "join setor_estoque_composicao sc on sc.id_composicao = c.id_composicao and "
                           "sc.id_empresa = c.id_empresa "
                           "join setor_estoque se on se.id_setor = sc.id_setor and se.id_empresa = sc.id_empresa "
                           "join unidades un on un.uni_001 = c.id_unidade and un.emp_001 = c.id_empresa"),
            {0, 1, 2, 3, 4},
            {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor Custo"),
             QStringLiteral("Quantidade"), QStringLiteral("Setor")},
            0, 1, QStringLiteral(" c.id_situacao=4 and c.id_empresa=:id_empresa and se.id_setor=") + setor, 800, 500,
            false, QString(), false);
    }
    plat::ExecModal(busca.get());
    // Any Tag other than 1 means nothing was picked, and the code already typed stays.
    if (busca->Tag != 1)
        return;
    // Setting the text triggers FiltrarCodigo through textChanged, so the grid and the description
    // follow the picked item.
    edCodigo->setText(plat::VariantTexto(busca->valor_retorno));
    // Gaining the focus also sets the quantity to 1 through eventFilter, leaving the item ready to
    // insert.
    if (edQuantidade->isEnabled())
        edQuantidade->setFocus();
}

// Validates the entry and adds it to the pending list; nothing is written to the database. The
// checks that need only the form come first, then the stock is read again and the checks against
// it and against the list follow. A failed check returns before the list is changed.
void TfrmTransferenciaestoque::btInserirClick()
{
    if (cbTipoEstoque->currentIndex() < 0)
        return estoque::Alertar(QStringLiteral("CAMPO PRODUTO OU INGREDIENTE NÃO PODE SER VAZIO"), cbTipoEstoque);
    if (cbOrigem->currentIndex() < 0)
        return estoque::Alertar(QStringLiteral("POR FAVOR PREENCHER O CAMPO SETOR ORIGEM!"), cbOrigem);
    if (cbDestino->currentIndex() < 0)
        return estoque::Alertar(QStringLiteral("POR FAVOR PREENCHER O CAMPO SETOR DESTINO!"), cbDestino);
    const Decimal quantidade = edQuantidade->valor();
    if (!transferencia::QuantidadeTransferenciaValida(quantidade))
        return estoque::Alertar(QStringLiteral("QUANTIDADE INVÁLIDA!"), edQuantidade);
    if (edCodigo->text().trimmed().isEmpty())
        return estoque::Alertar(QStringLiteral("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO!"), edCodigo);
    if (Setor(cbOrigem) == Setor(cbDestino))
        return estoque::Alertar(QStringLiteral("O SETOR ORIGEM NÃO PODE SER O MESMO DO SETOR DESTINO, POR FAVOR VERIFIQUE OS "
                                      "SETORES"),
                       cbDestino);
    // The list as it is in the database now.
    CarregarEstoque();
    // The code is known not to be blank by now, so the filtered list holds only rows with exactly
    // that code, and empty means the origin sector does not have the item.
    if (cdsEstoqueFiltrado.isEmpty())
        return estoque::Alertar(QStringLiteral("PRODUTO NÃO ENCONTRADO!"), edCodigo);
    const transferencia::TEstoqueSetor item = cdsEstoqueFiltrado.first();
    // Stays false when the company row is missing or the setting is null, so the stock limit
    // applies unless negative stock is expressly allowed.
    bool negativo = false;
    {
        plat::Consulta q;
        q.definirSQL(QStringLiteral("select coalesce(b_trabalha_estoque_negativo, false) from empresas where emp_001 = :emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        negativo = !q.fim() && q.valor(0).toBool();
    }
    // The whole stock may be moved: with 5 in stock, 5 passes and 5.001 is refused. With negative
    // stock allowed, both pass.
    if (!negativo && quantidade > item.quantidade)
        return estoque::Alertar(QStringLiteral("A QUANTIDADE A SER TRANSFERIDA É MAIOR QUE O ESTOQUE ATUAL DO PRODUTO!"),
                       edQuantidade);
    // A transfer holds one kind of material only, and the first item inserted decides which.
    // Posting and history handle products and ingredients apart, so a mixed list must not get past
    // this point.
    for (const TItemTransferencia& i : std::as_const(cdsProdutostransferidos))
        if (i.tipo_material != item.tipo_material)
            return estoque::Alertar(QStringLiteral("O TIPO DE PRODUTO QUE VOCÊ ESTA TENTANDO INSERIR, É DIFERENTE DOS PRODUTOS JÁ "
                                          "SELECIONADAS PARA TRANSFERÊNCIA\r\nSÓ É POSSÍVEL INSERIR UM TIPO DE MATERIAL "
                                          "POR TRANSFERÊNCIA!"),
                           cbTipoEstoque);
    // The comparison is by material alone, so an item already listed is refused even with a
    // different origin or destination. This also keeps the stock check above valid, since an
    // item's quantity cannot be split over several rows. Ids need no type comparison here because
    // the loop before has ruled out a mix.
    for (const TItemTransferencia& i : std::as_const(cdsProdutostransferidos))
        if (i.id_produto == item.id_material) {
            estoque::Alertar(QStringLiteral("ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!"), edCodigo);
            edCodigo->clear();
            edQuantidade->clear();
            lbDescricao->clear();
            return;
        }
    TItemTransferencia t;
    t.codigo = item.codigo_material;
    t.descricao = item.descricao_material;
    // Each item stores its own sectors, both number and name, so changing the combos afterwards
    // affects only the items inserted later.
    t.id_estoque_origem = Setor(cbOrigem);
    t.id_estoque_destino = Setor(cbDestino);
    t.estoque_origem = cbOrigem->currentText();
    t.estoque_destino = cbDestino->currentText();
    t.qtd_estoque_transferido = quantidade;
    // The value is quantity times price, rounded to two places for the row: 1.25 at 3.33 gives
    // 4.1625 and is stored as 4.16.
    t.valor_total_produto = (quantidade * item.preco).arredondado(2);
    t.id_produto = item.id_material;
    t.tipo_material = item.tipo_material;
    cdsProdutostransferidos << t;
    MostrarItens();
    // Clearing the code brings the full stock list back through textChanged, ready for the next
    // item.
    edCodigo->clear();
    edQuantidade->clear();
    lbDescricao->clear();
    edCodigo->setFocus();
    btConfirmar->setEnabled(true);
}

// The grid row is used directly as the index in the pending list, which holds because MostrarItens
// draws the list in order. The confirm button is not changed when the last item goes;
// btConfirmarClick refuses an empty list itself.
void TfrmTransferenciaestoque::ExcluirItem(int l)
{
    if (l < 0 || l >= cdsProdutostransferidos.size())
        return;
    if (!plat::PerguntarSimNao(kAlerta, QStringLiteral("DESEJA REALMENTE EXCLUIR ESSE PRODUTO?"), plat::Icone::Pergunta))
        return;
    cdsProdutostransferidos.removeAt(l);
    MostrarItens();
}

void TfrmTransferenciaestoque::btCancelarTransferenciaClick()
{
    // The question is asked only when there is something to lose; with an empty list the form goes
    // straight back to its initial state.
    if (!cdsProdutostransferidos.isEmpty() &&
        plat::PerguntarSimNao(QStringLiteral("ATENÇÃO"),
                              QStringLiteral("DESEJA DESCARTAR A TRANSFERÊNCIA DOS ITENS SELECIONADOS?"),
                              plat::Icone::Pergunta))
        cdsProdutostransferidos.clear();
    EstadoInicial();
}

// Reads the pending list, so it has to be called before the list is cleared.
QString TfrmTransferenciaestoque::TextoImpressao(const QDateTime& momento) const
{
    return transferencia::TextoTransferencia(cdsProdutostransferidos, nome_usuario, momento, numero_colunas_impressora);
}

// Posts the pending list and returns true only after the posting succeeded. The order matters: the
// text is made while the list is still full, the preview and the success message come only after
// the posting, and the list is cleared last. Every return of false leaves the list as it was, so
// the user can correct the entry and confirm again.
bool TfrmTransferenciaestoque::btConfirmarClick()
{
    const QTime hora = edHora->time();
    // One moment is shared by the printed text and all the items posted, taken from the fields and
    // not from the clock at confirmation.
    const QDateTime momento(edData->date(), hora);
    if (cdsProdutostransferidos.isEmpty()) {
        plat::MostrarMensagem(QString(), QStringLiteral("NÃO EXISTE PRODUTOS A SEREM TRANSFERIDOS"), plat::Icone::Informacao);
        return false;
    }
    // A time edit always holds a time, so midnight stands for "not filled in". A transfer at
    // exactly 00:00:00 is therefore refused, while 00:00:01 is accepted.
    if (hora == QTime(0, 0)) {
        plat::MostrarMensagem(kAlerta,
                              QStringLiteral("O CAMPO HORARIO NÃO PODE SER VAZIO,POR FAVOR PREENCHA O HORÁRIO DA "
                                             "TRANSFERÊNCIA"),
                              plat::Icone::Aviso);
        edHora->setFocus();
        return false;
    }
    const QString texto = TextoImpressao(momento);
    // A plat::Erro from the posting is shown and ends the confirmation here, before the preview
    // opens.
    try {
        transferencia::PostarTransferencia(*plat::Conexao::ouPrincipal(nullptr), cdsProdutostransferidos, momento,
                                           id_usuario);
    } catch (const plat::Erro& e) {
        // Nothing was posted: the list stays.
        plat::MostrarMensagem(kAlerta, e.mensagem(), plat::Icone::Erro);
        return false;
    }
    {
        TfrmVisualizaRelatorioTexto preview(this, QStringLiteral("CAIXA"), texto);
        plat::ExecModal(&preview);
    }
    plat::MostrarMensagem(kAlerta, QStringLiteral("PRODUTOS TRANSFERIDOS COM SUCESSO!"), plat::Icone::Informacao);
    // From here on the items count as done; clearing them keeps a second confirmation from posting
    // them again.
    cdsProdutostransferidos.clear();
    // Reads the stock again, so the grid shows the quantities after the transfer.
    CarregarEstoque();
    // The history is searched again only if an earlier search left rows on the second tab, so that
    // they can include the new transfer.
    if (!historico.isEmpty())
        btPesquisarClick();
    EstadoInicial();
    return true;
}

// Loads the transfers that left the chosen sector on the chosen day, for the selected type. The
// result replaces historico, whose order the grid follows, so a grid row is also an index into it.
void TfrmTransferenciaestoque::btPesquisarClick()
{
    if (cbHistOrigem->currentIndex() < 0) {
        estoque::Alertar(QStringLiteral("SETOR NÃO INFORMADO!"), cbHistOrigem);
        return;
    }
    historico = transferencia::HistoricoTransferencias(*plat::Conexao::ouPrincipal(nullptr), cbHistTipo->currentIndex() == 1,
                                                        Setor(cbHistOrigem), edHistData->date());
    grHistorico->setRowCount(0);
    // The details belong to the previous search and are removed even when the new one finds
    // nothing.
    grHistDetalhe->setRowCount(0);
    for (const auto& h : std::as_const(historico))
        linha(grHistorico, {h.data.toString(QStringLiteral("dd/MM/yyyy")), h.data.toString(QStringLiteral("HH:mm:ss")),
                            h.origem, h.destino, h.usuario});
    // Shows the items of the first transfer at once, without waiting for a click on the grid.
    if (!historico.isEmpty())
        MostrarDetalhe(0);
}

// Empties the detail grid first, so a row outside the list, such as the -1 sent when the history
// grid is cleared, leaves it blank.
void TfrmTransferenciaestoque::MostrarDetalhe(int l)
{
    grHistDetalhe->setRowCount(0);
    if (l < 0 || l >= historico.size())
        return;
    // No transfer id is used: the items are found by type, origin sector and the exact date and
    // time of the history row.
    const auto itens = transferencia::ItensTransferencia(*plat::Conexao::ouPrincipal(nullptr),
                                                         cbHistTipo->currentIndex() == 1, Setor(cbHistOrigem),
                                                         historico.at(l).data);
    for (const auto& i : itens)
        linha(grHistDetalhe, {i.codigo, i.descricao, i.quantidade.paraTextoBrasil(3), plat::DinheiroTexto(i.valor_total)});
}

// Sets the quantity to 1 each time the field gains focus, replacing whatever was there, so coming
// back to the field starts again from 1. The event still goes on to the base class, which the
// field needs to take the focus normally.
bool TfrmTransferenciaestoque::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edQuantidade && evento->type() == QEvent::FocusIn)
        edQuantidade->definirValor(Decimal(1));
    return TfrmModelo::eventFilter(objeto, evento);
}

// Redraws the whole grid from the pending list, one row per item in the same order. ExcluirItem
// relies on that match, so sorting or skipping rows here would make it remove the wrong item.
void TfrmTransferenciaestoque::MostrarItens()
{
    grItens->setRowCount(0);
    for (const TItemTransferencia& i : std::as_const(cdsProdutostransferidos))
        linha(grItens, {i.codigo, i.descricao, i.estoque_origem, i.estoque_destino, i.qtd_estoque_transferido.paraTextoBrasil(3),
                        plat::DinheiroTexto(i.valor_total_produto), QStringLiteral("Excluir")});
}
