/*
 * Takes a supplier's NF-e XML from file to recorded incoming invoice, letting the user match or
 * create the missing records on the way. The data lives in `importacao`; the widgets are a view
 * that Mostrar refills from it, and edits go back through its Definir methods. Loading a file
 * reads the XML and looks up supplier, carrier and products. The user then corrects the items,
 * creates what is missing with btVerificarImportarCadastrosClick and records the invoice with
 * btImportarNFeClick, which refuses while CadastrosPendentes reports something. m_mostrando tells
 * cells filled by Mostrar from cells typed by the user.
 */
#include "frmControleNotaFiscalEntradaImportacao.h"

#include "ApoioFormularios.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmBuscaRegistro.h"
#include "frmContaPagarNota.h"
#include "frmContasPagarInclusao.h"
#include "frmMenu.h"

#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kQuebra = QStringLiteral("\r\n");

void avisar(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(kAtencao, texto, icone);
}

// A new QTableWidgetItem is editable by default, so the flag is taken away unless the column is
// meant for typing. The table becomes the item's owner when the caller passes it to setItem.
QTableWidgetItem* celula(const QString& texto, bool editavel = false)
{
    auto* i = new QTableWidgetItem(texto);
    if (!editavel)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

// The number of titles sets the number of columns, so a title's position in the list is the column
// index that Mostrar and editarLinha use. Selection is limited to one whole row because the
// commands work on currentRow.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = apoio::NovoNomeado<QTableWidget>(pai, nome);
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

}  // namespace

// Returns null when the user neither holds b_acesso_nfe nor passes ConfirmacaoSenha, so the caller
// must test the result before using it. Otherwise the caller owns the form.
std::unique_ptr<TfrmControleNotaFiscalEntradaImportacao> TfrmControleNotaFiscalEntradaImportacao::Criar(QWidget* sender,
                                                                                                        int usuario)
{
    bool direito = false;
    // The coalesce makes a null right count as false, and a user whose sit_001 is not 4 gives no
    // row at all.
    RetornaValorSQLLogico(direito,
                          QStringLiteral("select coalesce(b_acesso_nfe, false) from usuarios where usu_001 = :id and sit_001 = 4"),
                          {}, false, {usuario});
    // The password is asked for only when the query did not grant the right, since && stops at the
    // first false operand.
    if (!direito && !TfrmMenu::ConfirmacaoSenha(QStringLiteral("b_acesso_nfe"), usuario))
        return nullptr;
    return std::make_unique<TfrmControleNotaFiscalEntradaImportacao>(sender, usuario);
}

// Builds the widgets and connects them, but loads nothing: the value labels stay empty until
// Mostrar runs.
TfrmControleNotaFiscalEntradaImportacao::TfrmControleNotaFiscalEntradaImportacao(QWidget* sender, int usuario)
    : TfrmModelo(sender), importacao(usuario)
{
    setObjectName(QStringLiteral("frmControleNotaFiscalEntradaImportacao"));
    setWindowTitle(QStringLiteral("Controle de Nota Fiscal de Entrada - Importação XML"));
    DefinirTamanho(1150, 650);
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* cab = new QGridLayout();
    layout->addLayout(cab);
    edArquivo = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edArquivo");
    edArquivo->setReadOnly(true);
    btSelecionar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btSelecionar");
    btSelecionar->setText(QStringLiteral("Selecionar"));
    // Buttons inside a QDialog are auto-default, so Enter in a field such as edMargem would click
    // one of them. Turning it off here and on the buttons of the items page leaves Enter to finish
    // the edit.
    btSelecionar->setAutoDefault(false);
    cab->addWidget(new QLabel(QStringLiteral("Arquivo"), pnPrincipal), 0, 0);
    cab->addWidget(edArquivo, 0, 1, 1, 5);
    cab->addWidget(btSelecionar, 0, 6);
    // Puts the caption in `coluna` and the value in the next one, so a field takes 1 + `colunas`
    // grid columns. "Natureza da operação" starts at 0 with 3 for its value and fills columns 0 to
    // 3, which is why "Fornecedor" starts at 4.
    const auto rotulo = [&](const QString& texto, const char* nome, int linha, int coluna, int colunas = 1) {
        cab->addWidget(new QLabel(texto, pnPrincipal), linha, coluna);
        auto* l = apoio::NovoNomeado<QLabel>(pnPrincipal, nome);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cab->addWidget(l, linha, coluna + 1, 1, colunas);
        return l;
    };
    lbNatureza = rotulo(QStringLiteral("Natureza da operação"), "lbNatureza", 1, 0, 3);
    lbFornecedor = rotulo(QStringLiteral("Fornecedor"), "lbFornecedor", 1, 4, 2);
    lbCnpj = rotulo(QStringLiteral("CNPJ"), "lbCnpj", 2, 0);
    lbUf = rotulo(QStringLiteral("UF"), "lbUf", 2, 2);
    lbNumero = rotulo(QStringLiteral("Número"), "lbNumero", 2, 4);
    lbSerie = rotulo(QStringLiteral("Série"), "lbSerie", 3, 0);
    lbCfop = rotulo(QStringLiteral("CFOP"), "lbCfop", 3, 2);
    lbEmissao = rotulo(QStringLiteral("Data Emissão"), "lbEmissao", 3, 4);
    lbChave = rotulo(QStringLiteral("Chave de Autorização"), "lbChave", 4, 0, 5);
    lbValores = rotulo(QStringLiteral("Valores"), "lbValores", 5, 0, 5);
    lbValores->setWordWrap(true);

    pcPaginas = apoio::NovoNomeado<QTabWidget>(pnPrincipal, "pcPaginas");
    layout->addWidget(pcPaginas, 1);
    auto* itens = new QWidget(pcPaginas);
    auto* li = new QVBoxLayout(itens);
    // The order of these titles is fixed by index elsewhere: Mostrar fills columns 0 to 12 and
    // editarLinha reads 8, 9, 11 and 12. A column inserted in the middle shifts those numbers, and
    // the widths below, and they must change together.
    grdItens = grade(itens, "grdItens",
                     {QString(), QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("CFOP"),
                      QStringLiteral("Quantidade"), QStringLiteral("Valor Unitário"), QStringLiteral("Total"),
                      QStringLiteral("Tipo Item"), QStringLiteral("Cód. Interno"), QStringLiteral("Produto Correspondente"),
                      QStringLiteral("Categoria"), QStringLiteral("Valor Venda")});
    grdItens->setColumnWidth(0, 28);
    grdItens->setColumnWidth(1, 50);
    grdItens->setColumnWidth(3, 240);
    grdItens->setColumnWidth(10, 200);
    grdItens->setColumnWidth(11, 180);
    li->addWidget(grdItens, 1);
    lbProdutosNovos = apoio::NovoNomeado<QLabel>(itens, "lbProdutosNovos");
    lbProdutosNovos->setWordWrap(true);
    li->addWidget(lbProdutosNovos);
    auto* margens = new QHBoxLayout();
    li->addLayout(margens);
    margens->addWidget(new QLabel(QStringLiteral("Margem (%)"), itens));
    edMargem = apoio::NovoNomeado<QLineEdit>(itens, "edMargem");
    margens->addWidget(edMargem);
    margens->addWidget(new QLabel(QStringLiteral("Valor Venda"), itens));
    edValorVenda = apoio::NovoNomeado<QLineEdit>(itens, "edValorVenda");
    margens->addWidget(edValorVenda);
    btAplicarMargem = apoio::NovoNomeado<QPushButton>(itens, "btAplicarMargem");
    btAplicarMargem->setText(QStringLiteral("Aplicar Margem para todos os Itens"));
    btAplicarMargem->setAutoDefault(false);
    margens->addWidget(btAplicarMargem);
    btBuscaProduto = apoio::NovoNomeado<QPushButton>(itens, "btBuscaProduto");
    btBuscaProduto->setText(QStringLiteral("Produto Correspondente..."));
    btBuscaProduto->setAutoDefault(false);
    margens->addWidget(btBuscaProduto);
    btBuscaCategoria = apoio::NovoNomeado<QPushButton>(itens, "btBuscaCategoria");
    btBuscaCategoria->setText(QStringLiteral("Categoria..."));
    btBuscaCategoria->setAutoDefault(false);
    margens->addWidget(btBuscaCategoria);
    margens->addStretch(1);
    pcPaginas->addTab(itens, QStringLiteral("Itens"));
    grdDocRef = grade(pcPaginas, "grdDocRef",
                      {QStringLiteral("Tipo"), QStringLiteral("Chave NF-e"), QStringLiteral("Número ECF"), QStringLiteral("COO")});
    pcPaginas->addTab(grdDocRef, QStringLiteral("Doc. Referenciados"));
    auto* fat = new QWidget(pcPaginas);
    auto* lf = new QVBoxLayout(fat);
    lbFatura = apoio::NovoNomeado<QLabel>(fat, "lbFatura");
    lf->addWidget(lbFatura);
    grdDuplicatas = grade(fat, "grdDuplicatas", {QStringLiteral("Duplicata"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    lf->addWidget(grdDuplicatas, 1);
    pcPaginas->addTab(fat, QStringLiteral("Faturamento"));
    mmInfo = apoio::NovoNomeado<QPlainTextEdit>(pcPaginas, "mmInfo");
    mmInfo->setReadOnly(true);
    pcPaginas->addTab(mmInfo, QStringLiteral("Informações Complementares"));
    lbTransportador = apoio::NovoNomeado<QLabel>(pcPaginas, "lbTransportador");
    lbTransportador->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    pcPaginas->addTab(lbTransportador, QStringLiteral("Transportador / Volumes"));
    pcPaginas->setCurrentIndex(0);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImportarNFe = NovoBotao(QStringLiteral("btImportarNFe"), QStringLiteral("Importar NFe"));
    btVerificarImportarCadastros = NovoBotao(QStringLiteral("btVerificarImportarCadastros"), QStringLiteral("Verificar e Importar Cadastros"));
    for (QPushButton* b : {btSair, btImportarNFe, btVerificarImportarCadastros})
        AdicionarBotao(b);
    // The member pointer is captured by value because the connection outlives this constructor.
    // Handlers run inside plat::ExecutarComando, so an exception one of them lets out, such as the
    // one btVerificarImportarCadastrosClick rethrows, passes through there.
    const auto ligar = [this](QPushButton* b, void (TfrmControleNotaFiscalEntradaImportacao::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { plat::ExecutarComando([this, m] { (this->*m)(); }); });
    };
    ligar(btSelecionar, &TfrmControleNotaFiscalEntradaImportacao::btSelecionarClick);
    ligar(btAplicarMargem, &TfrmControleNotaFiscalEntradaImportacao::btAplicarMargemClick);
    ligar(btBuscaProduto, &TfrmControleNotaFiscalEntradaImportacao::btBuscaProdutoClick);
    ligar(btBuscaCategoria, &TfrmControleNotaFiscalEntradaImportacao::btBuscaCategoriaClick);
    ligar(btVerificarImportarCadastros, &TfrmControleNotaFiscalEntradaImportacao::btVerificarImportarCadastrosClick);
    ligar(btImportarNFe, &TfrmControleNotaFiscalEntradaImportacao::btImportarNFeClick);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // cellChanged is emitted for setItem as well as for typing. Without the m_mostrando test, the
    // first cell filled by Mostrar would call editarLinha, which calls Mostrar again, and so on
    // without end.
    connect(grdItens, &QTableWidget::cellChanged, this, [this](int l, int c) {
        if (!m_mostrando)
            plat::ExecutarComando([this, l, c] { editarLinha(l, c); });
    });
    // Copies the margin and sale price of the new current row into the two fields below the grid.
    // The row is -1 when no cell is current. setText does not emit editingFinished, so filling the
    // fields does not count as an edit.
    connect(grdItens, &QTableWidget::currentCellChanged, this, [this](int l, int, int, int) {
        if (l >= 0 && l < importacao.cdsNotaEntradaItem.size()) {
            edMargem->setText(importacao.cdsNotaEntradaItem.at(l).margem.paraTextoBrasil(2, false));
            edValorVenda->setText(importacao.cdsNotaEntradaItem.at(l).valor_venda.paraTextoBrasil(2, false));
        }
    });
    // Shared by both fields: `margem` chooses which text is read and which value of the current
    // item is set. With no current item it returns without a message, because there is nothing to
    // apply the value to.
    const auto editarValor = [this](bool margem) {
        const int l = grdItens->currentRow();
        if (l < 0 || l >= importacao.cdsNotaEntradaItem.size())
            return;
        bool ok = false;
        const Decimal v = Decimal::deTextoBrasil((margem ? edMargem : edValorVenda)->text(), &ok);
        QString erro;
        // When the text does not parse, || stops before either Definir method is called, so `erro`
        // stays empty and the message is "Valor inválido!". When the number parses but is refused,
        // the text that the method left in `erro` is shown instead.
        if (!ok || !(margem ? importacao.DefinirMargem(l, v, &erro) : importacao.DefinirValorVenda(l, v, &erro))) {
            avisar(erro.isEmpty() ? QStringLiteral("Valor inválido!") : erro);
            (margem ? edMargem : edValorVenda)->setFocus();
            return;
        }
        Mostrar();
    };
    // editingFinished comes on Enter and also when the field loses focus, so a margin typed before
    // clicking elsewhere is applied too.
    connect(edMargem, &QLineEdit::editingFinished, this, [editarValor] { plat::ExecutarComando([editarValor] { editarValor(true); }); });
    connect(edValorVenda, &QLineEdit::editingFinished, this,
            [editarValor] { plat::ExecutarComando([editarValor] { editarValor(false); }); });
}

// Refills the whole form from `importacao`. It is called after loads, edits and registrations, and
// also with nothing loaded, when it blanks the form.
void TfrmControleNotaFiscalEntradaImportacao::Mostrar()
{
    // Stays set until the last line of the method, so that the cellChanged signals raised by the
    // fills below are ignored.
    m_mostrando = true;
    const nfentrada::TNotaImportada& n = importacao.cdsNotaEntrada;
    // Numbers and composed texts would print something even for a cleared record, so they depend
    // on `doc`. The plain strings need no test because they are simply empty then.
    const bool doc = importacao.carregada;
    lbNatureza->setText(n.natureza_operacao);
    // The supplier's id is an optional: the test asks whether the lookup left a value, not whether
    // that value differs from zero.
    lbFornecedor->setText(doc ? n.fornecedor_razao + (n.id_fornecedor_interno ? QStringLiteral("  [encontrado]")
                                                                               : QStringLiteral("  [não encontrado]"))
                              : QString());
    lbCnpj->setText(n.fornecedor_cnpj);
    lbUf->setText(n.fornecedor_uf);
    lbNumero->setText(doc ? QString::number(n.numero) : QString());
    lbSerie->setText(doc ? QString::number(n.serie) : QString());
    lbCfop->setText(n.cfop);
    // An invalid QDate gives an empty string, so the issue date needs no `doc` test.
    lbEmissao->setText(n.data_emissao.date().toString(QStringLiteral("dd/MM/yyyy")));
    lbChave->setText(n.chave_autorizacao);
    lbValores->setText(doc ? QStringLiteral("Produtos %1  Frete %2  Seguro %3  Desconto %4  IPI %5  ICMS %6  ICMS ST %7  Total %8")
                                 .arg(n.valor_produtos.paraTextoBrasil(2), n.valor_frete.paraTextoBrasil(2),
                                      n.valor_seguro.paraTextoBrasil(2), n.valor_desconto.paraTextoBrasil(2),
                                      n.valor_ipi.paraTextoBrasil(2), n.valor_icms.paraTextoBrasil(2),
                                      n.valor_icms_sub.paraTextoBrasil(2), n.valor_total.paraTextoBrasil(2))
                           : QString());
    const auto& itens = importacao.cdsNotaEntradaItem;
    const QMap<int, QString> categorias = doc ? importacao.CategoriasAtivas() : QMap<int, QString>();
    // Gives texts such as "7 - BEBIDAS". editarLinha reads the number back from in front of the
    // dash, so this format and that parsing must change together. An id missing from the map gives
    // "7 - " with no name.
    const auto categoria = [&categorias](int id) { return QStringLiteral("%1 - %2").arg(id).arg(categorias.value(id)); };
    // QMap keeps its keys in order, so firstKey is the lowest active category code. It must not be
    // called on an empty map, hence the test.
    const QString padrao = categorias.isEmpty() ? QStringLiteral("sem categoria")
                                                : categoria(categorias.firstKey()) + QStringLiteral(" (padrão)");
    bool novos = false;
    grdItens->setRowCount(int(itens.size()));
    for (int l = 0; l < itens.size(); ++l) {
        const auto& i = itens.at(l);
        grdItens->setItem(l, 0, celula(i.flag_encontrado ? QStringLiteral("✔") : QStringLiteral("✘")));
        grdItens->setItem(l, 1, celula(QString::number(i.item)));
        grdItens->setItem(l, 2, celula(i.codigo));
        grdItens->setItem(l, 3, celula(i.descricao));
        grdItens->setItem(l, 4, celula(i.cfop));
        grdItens->setItem(l, 5, celula(i.quantidade.paraTextoBrasil(3)));
        grdItens->setItem(l, 6, celula(i.valor_unitario.paraTextoBrasil(2)));
        grdItens->setItem(l, 7, celula(i.valor_total.paraTextoBrasil(2)));
        // The cell shows words while the item holds a code: "C" gives "Matéria Prima" and any
        // other value gives "Produto". editarLinha turns the words back into the code.
        grdItens->setItem(l, 8, celula(i.tipo_item == QLatin1String("C") ? QStringLiteral("Matéria Prima") : QStringLiteral("Produto"), true));
        grdItens->setItem(l, 9, celula(i.cod_ref_interno, true));
        grdItens->setItem(l, 10, celula(i.descricao_interna));
        const bool novo = nfentrada::TImportacaoNFeEntrada::ProdutoNovo(i);
        novos = novos || novo;
        // A chosen category comes first. Without one, a new product shows the default with
        // "(padrão)" after it, and an item that already has its product shows an empty cell.
        grdItens->setItem(l, 11, celula(i.id_categoria ? categoria(*i.id_categoria) : novo ? padrao : QString(), true));
        const bool produto = i.tipo_item != QLatin1String("C");
        // Raw materials get an empty, locked sale price cell; the other items show their price and
        // can be edited.
        grdItens->setItem(l, 12, celula(produto ? i.valor_venda.paraTextoBrasil(2) : QString(), produto));
    }
    // The explanation appears when at least one row is a new product, and is cleared again once
    // none is left.
    lbProdutosNovos->setText(
        novos ? QStringLiteral("Os itens sem produto correspondente (✘) viram produtos novos em \"Verificar e Importar "
                               "Cadastros\", na categoria da coluna Categoria; sem uma escolhida, em %1. Ao importar a nota, "
                               "o Valor Venda de cada linha passa a ser o preço de venda do produto, novo ou já cadastrado: "
                               "com margem 0 ele é igual ao custo.")
                    .arg(categorias.isEmpty() ? QStringLiteral("nenhuma (a empresa não tem categoria ativa: cadastre uma em "
                                                               "2 - CADASTROS, CATEGORIA)")
                                              : categoria(categorias.firstKey()) + QStringLiteral(", a primeira categoria ativa"))
              : QString());
    grdDocRef->setRowCount(int(importacao.cdsDocRef.size()));
    for (int l = 0; l < importacao.cdsDocRef.size(); ++l) {
        const auto& d = importacao.cdsDocRef.at(l);
        grdDocRef->setItem(l, 0, celula(d.tipo_doc == QLatin1String("ECF") ? QStringLiteral("Cupom fiscal (ECF)") : QStringLiteral("SAT / NFe")));
        grdDocRef->setItem(l, 1, celula(d.chave_nfe));
        // The ECF numbers are optional: a missing one leaves the cell empty, whereas a recorded 0
        // is printed as 0.
        grdDocRef->setItem(l, 2, celula(d.numero_ecf ? QString::number(*d.numero_ecf) : QString()));
        grdDocRef->setItem(l, 3, celula(d.numero_cupom_ecf ? QString::number(*d.numero_cupom_ecf) : QString()));
    }
    // Payment type 0 is shown as "A Vista" and any other value as "A prazo".
    lbFatura->setText(doc ? QStringLiteral("Numero da Fatura: %1    Tipo de Pagamento: %2")
                                .arg(n.numero_fatura, n.tipo_pagamento == 0 ? QStringLiteral("A Vista") : QStringLiteral("A prazo"))
                          : QString());
    grdDuplicatas->setRowCount(int(importacao.cdsDuplicata.size()));
    for (int l = 0; l < importacao.cdsDuplicata.size(); ++l) {
        const auto& d = importacao.cdsDuplicata.at(l);
        grdDuplicatas->setItem(l, 0, celula(d.numero_duplicata));
        grdDuplicatas->setItem(l, 1, celula(d.data_vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        grdDuplicatas->setItem(l, 2, celula(d.valor.paraTextoBrasil(2)));
    }
    mmInfo->setPlainText(n.info_complementar);
    // value() gives an empty string for a code that is not in this table, so an unlisted freight
    // mode leaves its place blank.
    static const QHash<int, QString> modalidades{{0, QStringLiteral("Por conta do emitente")},
                                                 {1, QStringLiteral("Por conta do destinatário/remetente")},
                                                 {2, QStringLiteral("Por conta de terceiros")},
                                                 {9, QStringLiteral("Sem frete")}};
    // The nine strings go into one arg call, which replaces the markers in a single pass. A
    // carrier name that happens to contain "%3" is therefore printed as it stands; chained calls
    // would replace it.
    lbTransportador->setText(
        doc ? QStringLiteral("Transportador: %1%2\nCNPJ: %3   IE: %4\nModalidade do frete: %5\nVolumes: %6  Espécie: %7  Marca: %8  "
                             "Numeração: %9")
                  .arg(n.transportador_razao,
                       n.transportador_cnpj.isEmpty() ? QString()
                       : n.id_transportador_interno   ? QStringLiteral("  [encontrado]")
                                                      : QStringLiteral("  [não encontrado]"),
                       n.transportador_cnpj, n.transportador_ie, modalidades.value(n.transp_modalidade),
                       n.transp_quantidade_volumes ? QString::number(*n.transp_quantidade_volumes) : QString(), n.transp_especie,
                       n.transp_marca, n.transp_numero_volumes)
            : QString());
    m_mostrando = false;
}

// Takes one cell typed by the user back into `importacao`. It ends in Mostrar whatever happened,
// so a refused text is overwritten by the value still stored and a accepted one is shown in its
// standard form.
void TfrmControleNotaFiscalEntradaImportacao::editarLinha(int l, int c)
{
    // item() returns null for a cell that was never filled, so it is tested before its text is
    // read.
    if (l < 0 || l >= importacao.cdsNotaEntradaItem.size() || !grdItens->item(l, c))
        return;
    const QString texto = grdItens->item(l, c)->text().trimmed();
    if (c == 8) {
        // Accepts the code "C" or anything that starts with "Mat" in any case, which includes the
        // "Matéria Prima" written by Mostrar. Everything else, an empty cell too, becomes "M".
        const bool materia = texto == QLatin1String("C") || texto.startsWith(QLatin1String("Mat"), Qt::CaseInsensitive);
        importacao.DefinirTipoItem(l, materia ? QStringLiteral("C") : QStringLiteral("M"));
    } else if (c == 9) {
        importacao.DefinirCodRefInterno(l, texto);
    } else if (c == 11) {
        // The cell shows "code - name": the code typed or left in front is the category.
        const QString codigo = texto.section(QLatin1Char('-'), 0, 0).trimmed();
        bool ok = false;
        // "7 - BEBIDAS" leaves "7" in `codigo` and gives category 7, and a bare "12" is taken
        // whole. "-5" has nothing before its dash, so `ok` is false and the warning follows.
        const int cat = codigo.toInt(&ok);
        // An empty cell is no error: it withdraws the choice. DefinirCategoria is reached only
        // when the text gave a number, and its false result also leads to the warning.
        if (!texto.isEmpty() && (!ok || !importacao.DefinirCategoria(l, cat)))
            plat::MostrarMensagem(QStringLiteral("ALTERTA"),
                                  QStringLiteral("CATEGORIA NÃO CADASTRADA, POR FAVOR INFORMAR UMA CATEGORIA CADASTRADA"),
                                  plat::Icone::Pergunta);
        // With the choice removed, Mostrar shows the default category again if the item is a new
        // product.
        if (texto.isEmpty())
            importacao.cdsNotaEntradaItem[l].id_categoria.reset();
    } else if (c == 12) {
        bool ok = false;
        const Decimal v = Decimal::deTextoBrasil(texto, &ok);
        QString erro;
        if (!ok || !importacao.DefinirValorVenda(l, v, &erro))
            avisar(erro.isEmpty() ? QStringLiteral("Valor inválido!") : erro);
    }
    Mostrar();
}

// Loads the XML first and looks up the records afterwards, because the lookups work on the invoice
// just read. The form ends up either with a complete invoice or with none.
void TfrmControleNotaFiscalEntradaImportacao::CarregarArquivo(const QString& caminho)
{
    edArquivo->setText(caminho);
    try {
        importacao.CarregarArquivo(caminho);
        importacao.VerificaFornecedorTransportador();
        importacao.VerificaProdutos(false);
    } catch (const std::exception& e) {
        // The failure may come from a lookup, after the invoice was already read, so the flag and
        // the data are cleared together. With `carregada` false, the import button refuses and the
        // registration button does nothing.
        importacao.carregada = false;
        importacao.cdsNotaEntrada = {};
        importacao.cdsNotaEntradaItem.clear();
        importacao.cdsDocRef.clear();
        importacao.cdsDuplicata.clear();
        // Empties the screen before the message, so the previous invoice is not left showing under
        // the new file name.
        Mostrar();
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("Não foi possível carregar este arquivo, certifique-se de que o XML é de uma nota válida!") +
                                  kQuebra + QStringLiteral("Detalhes do erro: ") + kQuebra + QString::fromUtf8(e.what()),
                              plat::Icone::Aviso);
        return;
    }
    Mostrar();
    // The margin, product and category commands act on the current row, so the first item is made
    // current. An invoice without items has no cell to choose.
    if (!importacao.cdsNotaEntradaItem.isEmpty())
        grdItens->setCurrentCell(0, 1);
}

void TfrmControleNotaFiscalEntradaImportacao::btSelecionarClick()
{
    const QString caminho = plat::EscolherArquivoAbrir(QStringLiteral("Selecionar"), QStringLiteral("Arquivo XML|*.xml"));
    // An empty path means the choice was cancelled; the invoice already on the form stays.
    if (caminho.isEmpty())
        return;
    CarregarArquivo(caminho);
}

void TfrmControleNotaFiscalEntradaImportacao::btAplicarMargemClick()
{
    // currentRow is -1 when no row is current, and max turns that into 0, the first item.
    importacao.AplicarMargemTodos(std::max(0, grdItens->currentRow()));
    Mostrar();
}

// Searches for the registered record that corresponds to the current item and stores its code. The
// item's type decides the table, so it should be right in the "Tipo Item" column before the
// search.
void TfrmControleNotaFiscalEntradaImportacao::btBuscaProdutoClick()
{
    const int l = grdItens->currentRow();
    if (l < 0 || l >= importacao.cdsNotaEntradaItem.size())
        return;
    const bool materia = importacao.cdsNotaEntradaItem.at(l).tipo_item == QLatin1String("C");
    // Raw materials are looked for in composicao and other items in materiais. The left joins keep
    // products without a category or unit in the list, and they compare emp_001 too, so that an
    // equal code of another company does not match. Both searches are limited to situation 4 and
    // one company.
    auto f = materia ? TfrmBuscaRegistro::CreateForm(this, QStringLiteral("select codigo_ref, descricao from composicao "), {0, 1},
                                                     {QStringLiteral("Código"), QStringLiteral("Descrição")}, 0, 1,
                                                     QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"), 800, 500, false,
                                                     QString(), false)
                     : TfrmBuscaRegistro::CreateForm(
                           this,
                           QStringLiteral("select m.mat_004, m.mat_003, c.cat_002, u.uni_002, m.mat_008 from materiais m "
                                          "left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
                                          "left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "),
                           {0, 1, 2, 3, 4},
                           {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                            QStringLiteral("Unidade"), QStringLiteral("Preço")},
                           0, 1, QStringLiteral(" m.sit_001=4 and m.emp_001=:id_empresa"), 800, 500, false, QString(), false);
    plat::ExecModal(f.get());
    // Tag 1 is the search form's sign that a record was chosen; with any other value the item
    // keeps its code.
    if (f->Tag == 1) {
        importacao.DefinirCodRefInterno(l, plat::VariantTexto(f->valor_retorno));
        Mostrar();
    }
}

void TfrmControleNotaFiscalEntradaImportacao::btBuscaCategoriaClick()
{
    const int l = grdItens->currentRow();
    if (l < 0 || l >= importacao.cdsNotaEntradaItem.size())
        return;
    auto f = TfrmBuscaRegistro::CreateForm(this, QStringLiteral("select cat_001, cat_002,fn_situacoes(sit_001) from categoria "),
                                           {0, 1, 2},
                                           {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Situação")}, 0,
                                           1, QStringLiteral("sit_001=4 and emp_001=:id_empresa"), 800, 500, false, QString(), false);
    plat::ExecModal(f.get());
    if (f->Tag == 1) {
        // The chosen category still goes through DefinirCategoria, as a typed one does, and a
        // refusal gives the same warning.
        if (!importacao.DefinirCategoria(l, plat::VariantInteiro(f->valor_retorno)))
            plat::MostrarMensagem(QStringLiteral("ALTERTA"),
                                  QStringLiteral("CATEGORIA NÃO CADASTRADA, POR FAVOR INFORMAR UMA CATEGORIA CADASTRADA"),
                                  plat::Icone::Pergunta);
        Mostrar();
    }
}

// Creates the supplier, carrier and products that the invoice needs and the database lacks.
// CadastrosPendentes fills the three flags, which decide what is created after the user agrees.
void TfrmControleNotaFiscalEntradaImportacao::btVerificarImportarCadastrosClick()
{
    if (!importacao.carregada)
        return;
    bool fornecedor = false, transportador = false, produtos = false;
    if (!importacao.CadastrosPendentes(fornecedor, transportador, produtos)) {
        Mostrar();
        avisar(QStringLiteral("Todos os dados de fornecedor e produtos já encontram-se no banco de dados!"));
        return;
    }
    Mostrar();
    if (plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma a importação dos dados de fornecedor e produtos desta nota?"))) {
        if (fornecedor || transportador) {
            importacao.ImportaFornecedorTransportador();
            // Repeats the lookup so that `importacao` finds the records just created before the
            // products are handled.
            importacao.VerificaFornecedorTransportador();
        }
        if (produtos) {
            // Override cursors are stacked, so this one needs exactly one restore on either way
            // out: in the catch or after the try.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                importacao.ImportaProdutos();
            } catch (...) {
                QApplication::restoreOverrideCursor();
                // Some products may have been created before the failure, so the items are checked
                // and shown again before the exception goes on to the caller.
                importacao.VerificaProdutos(true);
                Mostrar();
                throw;
            }
            QApplication::restoreOverrideCursor();
        }
    }
    // This also runs when the user answers no, so the marks on the form reflect a fresh lookup in
    // both cases.
    importacao.VerificaFornecedorTransportador();
    importacao.VerificaProdutos(true);
    Mostrar();
}

// Records the invoice after a chain of tests: loaded, nothing pending, not a duplicate, account
// chosen, user agreed. Leaving at any of these points comes before GravarNota, so the invoice is
// not written.
void TfrmControleNotaFiscalEntradaImportacao::btImportarNFeClick()
{
    if (!importacao.carregada) {
        avisar(QStringLiteral("Nenhuma nota selecionada para importar!"));
        return;
    }
    bool fornecedor = false, transportador = false, produtos = false;
    // Asks again instead of relying on the marks on the screen, since items may have been edited
    // after loading. The message gathers one line per kind: supplier and products missing give two
    // lines under the heading, with the carrier left out.
    if (importacao.CadastrosPendentes(fornecedor, transportador, produtos)) {
        Mostrar();
        QString texto = QStringLiteral("Impossível fazer a importação!") + kQuebra;
        if (fornecedor)
            texto += QStringLiteral("Fornecedor não encontrado no cadastro!") + kQuebra;
        if (transportador)
            texto += QStringLiteral("Transportador não encontrado no cadastro!") + kQuebra;
        if (produtos)
            texto += QStringLiteral("Produto(s) não encontrado(s) no cadastro! Faça a importação dos cadastros ou selecione os "
                                    "registros correspondentes para cada item!") + kQuebra;
        avisar(texto);
        return;
    }
    if (importacao.NotaDuplicada()) {
        avisar(QStringLiteral("Esta nota já foi cadastrada!"));
        return;
    }
    // The instalments' account is settled before anything is written, and asked outside the write.
    nfentrada::TContaLancamento conta;
    const bool duplicatas = !importacao.cdsDuplicata.isEmpty();
    if (duplicatas) {
        // An empty result means that the user gave up the choice, which ends the import without a
        // message. An invoice without instalments skips the question and passes the default
        // `conta`.
        const auto escolhida = ContaDasDuplicatas(this);
        if (!escolhida)
            return;
        conta = *escolhida;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma a importação desta nota?")))
        return;
    // These three refusals are shown as warnings and leave the form open with its invoice. The
    // duplicate is handled here although NotaDuplicada was asked above, because another user may
    // record the same invoice while the questions are open. Other exceptions leave this method.
    try {
        importacao.GravarNota(nullptr, conta);
    } catch (const nfentrada::ENotaSemItens& e) {
        avisar(e.mensagem());
        return;
    } catch (const nfentrada::ENotaDuplicada& e) {
        avisar(e.mensagem());
        return;
    } catch (const nfentrada::ESemContaPagar& e) {
        avisar(e.mensagem());
        return;
    }
    // Set as soon as the invoice is recorded and before the next questions, so the result stands
    // whatever the user answers to them.
    Tag = 1;
    avisar(QStringLiteral("Nota importada com sucesso!"));
    // The instalments of the document are the payables already; a manual one would pay the bill twice.
    if (!duplicatas && plat::PerguntarSimNao(QStringLiteral("Pergunta..."), QStringLiteral("Essa entrada gerou cobrança?"))) {
        // Opens the payable with the user, supplier, total and number of the invoice already
        // filled in. The supplier's id falls back to 0 if the lookup left none.
        TfrmContasPagarInclusao f(this, importacao.id_usuario_nota, importacao.cdsNotaEntrada.id_fornecedor_interno.value_or(0),
                                  importacao.cdsNotaEntrada.valor_total, importacao.cdsNotaEntrada.numero);
        plat::ExecModal(&f);
    }
    // Closes the form even when the manual payable was abandoned, because the invoice itself is
    // already recorded.
    accept();
}
