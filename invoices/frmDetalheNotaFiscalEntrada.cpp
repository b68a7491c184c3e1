/*
 * Builds and runs the entry window for an incoming invoice: the header fields, a grid of value
 * editors, and tabs for items, referenced documents, instalments, notes and carrier. The
 * constructor makes the widgets, binds them to columns of qrCadastro and connects the lookups;
 * EstadoMudou then fills the labels and grids from the record. Child rows belong to a saved
 * invoice, so adding one may first save the header and reopen it for editing. Item changes pass
 * through AtualizaTotalNota, which puts the new totals in both the record and the editors. While
 * m_lendo is set, the lookups fill labels without warning or clearing anything.
 */
#include "frmDetalheNotaFiscalEntrada.h"

#include "ApoioFormularios.h"
#include "EdicaoNumero.h"
#include "Projeto.h"
#include "frmBuscaRegistro.h"
#include "frmDetalheNotaEntradaDocReferenciado.h"
#include "frmDetalheNotaEntradaDuplicata.h"
#include "frmDetalheNotaEntradaItem.h"

#include <Abortar.h>
#include <Mensagens.h>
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using nfentrada::TTabelaNota;
using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Column and caption of each value editor. This one list creates the editors, keys them in
// `valores` and binds them to the record. AtualizaTotalNota and cabecalho look columns up in
// `valores` and use the pointer without testing it, so a column they name must stay in this list.
const char* const kValores[][2] = {
    {"valor_produtos", "Valor Produtos"}, {"valor_base_icms", "Base ICMS"}, {"valor_icms", "Valor ICMS"},
    {"valor_base_icms_sub", "Base ICMS ST"}, {"valor_icms_sub", "Valor ICMS ST"}, {"valor_ipi", "Valor IPI"},
    {"valor_pis", "Valor PIS"}, {"valor_cofins", "Valor COFINS"}, {"valor_despesas", "Outras Despesas"},
    {"valor_desconto", "Desconto"}, {"valor_frete", "Valor Frete"}, {"valor_seguro", "Valor Seguro"},
    {"valor_total", "Valor Total"},
};

// Makes a grid the user can select in but not type in. Whole-row, single selection matters because
// itemAtual works on one current row. The grid starts under `pai` and is moved to its tab page
// later.
QTableWidget* novaGrade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = apoio::NovoNomeado<QTableWidget>(pai, nome);
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Fills a grid by position: query column 0 goes to grid column 0, and so on, so each select must
// list its columns in the order of the grid's titles. Query columns beyond the titles are dropped.
// The SQL has to use both :id and :emp, and its first column has to be the item number, since
// itemAtual reads the key back from there.
void preencher(QTableWidget* g, const QString& sql, int id_nota)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // Removing the old rows first lets the same function serve the first load and each reload
    // after a change.
    g->setRowCount(0);
    for (q.primeiro(); !q.fim(); q.proximo()) {
        const int l = g->rowCount();
        g->insertRow(l);
        for (int c = 0; c < q.campos() && c < g->columnCount(); ++c) {
            const QVariant v = q.valor(c);
            const bool numero = v.canConvert<Decimal>() || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
            QString t = plat::VariantTexto(v);
            // Only decimals whose text has a point are reformatted to two places: a quantity
            // reading 12 stays 12, while 12.5 goes through paraTextoBrasil(2). This affects the
            // cell text alone; a third decimal is still in the table even if the grid doesn't show
            // it.
            if (v.canConvert<Decimal>() && !t.isEmpty() && t.contains(QLatin1Char('.')))
                t = plat::VariantDecimal(v).paraTextoBrasil(2);
            // Replaces the general text of a date with the day-first form the header's date
            // editors use.
            if (v.typeId() == QMetaType::QDate)
                t = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            auto* i = new QTableWidgetItem(t);
            if (numero)
                i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(l, c, i);
        }
    }
}

}  // namespace

// The order of the steps matters: the editors must exist before they are bound, the bindings come
// before Montar, and EstadoMudou runs last because it touches the labels, buttons and grids made
// along the way. An id of 0 or less stands for an invoice with no stored row yet.
TfrmDetalheNotaFiscalEntrada::TfrmDetalheNotaFiscalEntrada(QWidget* sender, int usuario, int id_nota_entrada)
    : TfrmModeloDetalheNota(sender, QStringLiteral("nota_entrada"), QStringLiteral("id_nota_entrada"), id_nota_entrada),
      id_usuario_nota(usuario)
{
    setObjectName(QStringLiteral("frmDetalheNotaFiscalEntrada"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada"));
    DefinirTamanho(1100, 680);
    gerar_chave = false;
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* topo = new QGridLayout();
    layout->addLayout(topo);
    const auto rotulo = [this](const QString& t) { return new QLabel(t, pnPrincipal); };
    topo->addWidget(rotulo(QStringLiteral("Chave de autorização")), 0, 0);
    edChave = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edChave");
    edChave->setReadOnly(true);
    topo->addWidget(edChave, 0, 1, 1, 5);
    topo->addWidget(rotulo(QStringLiteral("CFOP")), 1, 0);
    edCfop = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCfop");
    edCfop->setMaxLength(4);
    topo->addWidget(edCfop, 1, 1);
    auto* btCfop = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaCfop");
    btCfop->setText(QStringLiteral("..."));
    // In a dialog, an auto-default button can be pressed by Enter typed in a field. Turning that
    // off here and on the other buttons keeps Enter in an editor from opening a search or starting
    // an action on a child row.
    btCfop->setAutoDefault(false);
    topo->addWidget(btCfop, 1, 2);
    lbCfop = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCfop");
    topo->addWidget(lbCfop, 1, 3, 1, 3);
    topo->addWidget(rotulo(QStringLiteral("Número")), 2, 0);
    edNumero = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNumero");
    topo->addWidget(edNumero, 2, 1);
    topo->addWidget(rotulo(QStringLiteral("Data Emissão")), 2, 2);
    edEmissao = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edEmissao");
    edEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edEmissao->setCalendarPopup(true);
    topo->addWidget(edEmissao, 2, 3);
    topo->addWidget(rotulo(QStringLiteral("Data Entrada")), 2, 4);
    edEntrada = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edEntrada");
    edEntrada->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edEntrada->setCalendarPopup(true);
    // Qt shows this text in place of the date when the editor stands at its minimum date, so that
    // date looks blank. It has to be a space, because an empty string turns the feature off.
    edEntrada->setSpecialValueText(QStringLiteral(" "));
    topo->addWidget(edEntrada, 2, 5);

    auto* gbFornecedor = new QGroupBox(QStringLiteral("Fornecedor"), pnPrincipal);
    layout->addWidget(gbFornecedor);
    auto* gf = new QGridLayout(gbFornecedor);
    edFornecedor = apoio::NovoNomeado<QLineEdit>(gbFornecedor, "edFornecedor");
    auto* btFornecedor = apoio::NovoNomeado<QPushButton>(gbFornecedor, "btBuscaFornecedor");
    btFornecedor->setText(QStringLiteral("..."));
    btFornecedor->setAutoDefault(false);
    lbFornecedor = apoio::NovoNomeado<QLabel>(gbFornecedor, "lbFornecedor");
    lbCnpjFornecedor = apoio::NovoNomeado<QLabel>(gbFornecedor, "lbCnpjFornecedor");
    lbEnderecoFornecedor = apoio::NovoNomeado<QLabel>(gbFornecedor, "lbEnderecoFornecedor");
    gf->addWidget(edFornecedor, 0, 0);
    gf->addWidget(btFornecedor, 0, 1);
    gf->addWidget(lbFornecedor, 0, 2, 1, 3);
    gf->addWidget(new QLabel(QStringLiteral("CNPJ:"), gbFornecedor), 1, 0);
    gf->addWidget(lbCnpjFornecedor, 1, 1, 1, 2);
    gf->addWidget(new QLabel(QStringLiteral("Endereço:"), gbFornecedor), 1, 3);
    gf->addWidget(lbEnderecoFornecedor, 1, 4);

    auto* gbValores = new QGroupBox(QStringLiteral("Valores"), pnPrincipal);
    layout->addWidget(gbValores);
    auto* gv = new QGridLayout(gbValores);
    int n = 0;
    // Seven editors to a band, each with its caption in the row above. For n = 8, valor_despesas,
    // 8 / 7 gives band 1 and 8 % 7 gives column 1, so the caption lands in row 2 and the editor in
    // row 3.
    for (const auto& v : kValores) {
        auto* e = new TEdicaoNumero(gbValores, 2);
        e->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(v[0]));
        // Freight and insurance are the two values typed by hand. The others are read-only because
        // AtualizaTotalNota overwrites them with the totals computed for the invoice.
        const bool editavel = QLatin1String(v[0]) == QLatin1String("valor_frete") || QLatin1String(v[0]) == QLatin1String("valor_seguro");
        e->setReadOnly(!editavel);
        gv->addWidget(new QLabel(QString::fromUtf8(v[1]), gbValores), (n / 7) * 2, n % 7);
        gv->addWidget(e, (n / 7) * 2 + 1, n % 7);
        valores.insert(QString::fromLatin1(v[0]), e);
        ++n;
    }

    pcPaginas = apoio::NovoNomeado<QTabWidget>(pnPrincipal, "pcPaginas");
    layout->addWidget(pcPaginas, 1);
    // Adds a tab with the three action buttons for one child table and, when given, its grid below
    // them. It returns the page's layout so that a caller can put more on the page. The buttons
    // are also collected in botoesFilhos, which EstadoMudou enables and disables together.
    const auto pagina = [this](const QString& titulo, QTableWidget* g, TTabelaNota tabela) {
        auto* w = new QWidget(pcPaginas);
        auto* v = new QVBoxLayout(w);
        auto* botoes = new QHBoxLayout();
        v->addLayout(botoes);
        // The number of the table ends each button's object name, so the buttons of the three
        // pages get distinct names although their captions repeat.
        const QString base = QStringLiteral("%1").arg(int(tabela));
        for (const auto& [legenda, acao] : {std::pair{QStringLiteral("Adicionar"), 0}, std::pair{QStringLiteral("Remover"), 1},
                                            std::pair{QStringLiteral("Alterar"), 2}}) {
            auto* b = new QPushButton(legenda, w);
            b->setObjectName(QStringLiteral("bt%1%2").arg(legenda, base));
            b->setAutoDefault(false);
            botoes->addWidget(b);
            botoesFilhos << b;
            // The table and the action are copied into the handler because it runs long after this
            // lambda and its loop have ended. The action is captured as `a = acao` since a
            // structured binding can't be captured directly before C++20.
            connect(b, &QPushButton::clicked, this, [this, tabela, a = acao] {
                plat::ExecutarComando([this, tabela, a] {
                    if (a == 0)
                        Adicionar(tabela);
                    else if (a == 1)
                        Remover(tabela);
                    else
                        Alterar(tabela);
                });
            });
        }
        botoes->addStretch(1);
        if (g) {
            g->setParent(w);
            v->addWidget(g, 1);
        }
        pcPaginas->addTab(w, titulo);
        return v;
    };
    grdItens = novaGrade(pnPrincipal, "grdItens",
                         {QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("CST"),
                          QStringLiteral("CFOP"), QStringLiteral("Quantidade"), QStringLiteral("Peso"),
                          QStringLiteral("Valor Unitário"), QStringLiteral("Subtotal"), QStringLiteral("Desconto"),
                          QStringLiteral("Total"), QStringLiteral("ICMS"), QStringLiteral("IPI"), QStringLiteral("Tipo")});
    // The description takes the width left over by the other columns. The index is the position in
    // the title list above, so it must move if the titles do.
    grdItens->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    pagina(QStringLiteral("Itens"), grdItens, TTabelaNota::Itens);
    grdDocReferenciados = novaGrade(pnPrincipal, "grdDocReferenciados",
                                    {QStringLiteral("Item"), QStringLiteral("Tipo"), QStringLiteral("Chave"),
                                     QStringLiteral("Número do ECF"), QStringLiteral("COO")});
    grdDocReferenciados->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    pagina(QStringLiteral("Doc. Referenciados"), grdDocReferenciados, TTabelaNota::DocReferenciados);
    grdDuplicatas = novaGrade(pnPrincipal, "grdDuplicatas",
                              {QStringLiteral("Item"), QStringLiteral("Número"), QStringLiteral("Vencimento"),
                               QStringLiteral("Valor")});
    grdDuplicatas->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    {
        // No grid is passed here because this page also holds the invoice number and the payment
        // type. They are inserted at position 0, above the buttons, and the grid is appended
        // afterwards, giving fields, buttons, grid from top to bottom.
        auto* v = pagina(QStringLiteral("Faturamento"), nullptr, TTabelaNota::Duplicatas);
        auto* g = new QGridLayout();
        v->insertLayout(0, g);
        // The page widget isn't returned by `pagina`, so it is taken back from the layout to serve
        // as parent of the extra fields.
        QWidget* w = v->parentWidget();
        edNumeroFatura = apoio::NovoNomeado<QLineEdit>(w, "edNumeroFatura");
        edNumeroFatura->setMaxLength(50);
        cbTipoPagamento = apoio::NovoNomeado<QComboBox>(w, "cbTipoPagamento");
        // The second argument is the code kept as the entry's data. NovoRegistro starts a new
        // invoice with 0, which is this first entry.
        cbTipoPagamento->addItem(QStringLiteral("A Vista"), 0);
        cbTipoPagamento->addItem(QStringLiteral("A prazo"), 1);
        cbTipoPagamento->addItem(QStringLiteral("Outros"), 2);
        g->addWidget(new QLabel(QStringLiteral("Numero da Fatura"), w), 0, 0);
        g->addWidget(edNumeroFatura, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Tipo de Pagamento"), w), 0, 2);
        g->addWidget(cbTipoPagamento, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Duplicatas"), w), 1, 0);
        grdDuplicatas->setParent(w);
        v->addWidget(grdDuplicatas, 1);
    }
    {
        auto* w = new QWidget(pcPaginas);
        auto* v = new QVBoxLayout(w);
        meInfoComplementar = apoio::NovoNomeado<QPlainTextEdit>(w, "meInfoComplementar");
        v->addWidget(meInfoComplementar);
        pcPaginas->addTab(w, QStringLiteral("Informações Complementares"));
    }
    {
        auto* w = new QWidget(pcPaginas);
        auto* g = new QGridLayout(w);
        QPushButton* btTransportador = apoio::NovoNomeado<QPushButton>(w, "btBuscaTransportador");
        btTransportador->setText(QStringLiteral("..."));
        btTransportador->setAutoDefault(false);
        edTransportador = apoio::NovoNomeado<QLineEdit>(w, "edTransportador");
        lbTransportador = apoio::NovoNomeado<QLabel>(w, "lbTransportador");
        lbCnpjTransportador = apoio::NovoNomeado<QLabel>(w, "lbCnpjTransportador");
        lbIeTransportador = apoio::NovoNomeado<QLabel>(w, "lbIeTransportador");
        g->addWidget(new QLabel(QStringLiteral("Transportador"), w), 0, 0);
        g->addWidget(edTransportador, 0, 1);
        g->addWidget(btTransportador, 0, 2);
        g->addWidget(lbTransportador, 0, 3, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("CNPJ:"), w), 1, 0);
        g->addWidget(lbCnpjTransportador, 1, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("IE:"), w), 1, 3);
        g->addWidget(lbIeTransportador, 1, 4);
        cbModalidade = apoio::NovoNomeado<QComboBox>(w, "cbModalidade");
        cbModalidade->addItem(QStringLiteral("Por conta do emitente"), 0);
        cbModalidade->addItem(QStringLiteral("Por conta do destinatário/remetente"), 1);
        cbModalidade->addItem(QStringLiteral("Por conta de terceiros"), 2);
        cbModalidade->addItem(QStringLiteral("Transporte próprio por conta do remetente"), 3);
        cbModalidade->addItem(QStringLiteral("Transporte próprio por conta do destinatário"), 4);
        // The code is not the position in the list: this sixth entry has index 5 but carries 9.
        // Code that reads or sets the choice has to go by the data, not by the index.
        cbModalidade->addItem(QStringLiteral("Sem frete"), 9);
        g->addWidget(new QLabel(QStringLiteral("Modalidade do frete"), w), 2, 0);
        g->addWidget(cbModalidade, 2, 1, 1, 3);
        // Puts a caption at the given column and its editor in the next one, so the calls use
        // columns 0 and 2 to fit two fields in a row. It captures the locals of this block by
        // reference and must not be kept beyond it.
        const auto campo = [&](const char* nome, const QString& r, int linha, int coluna) {
            auto* e = apoio::NovoNomeado<QLineEdit>(w, nome);
            g->addWidget(new QLabel(r, w), linha, coluna);
            g->addWidget(e, linha, coluna + 1);
            return e;
        };
        edQtdVolumes = campo("edQtdVolumes", QStringLiteral("Quantidade de volumes"), 3, 0);
        edNumeroVolumes = campo("edNumeroVolumes", QStringLiteral("Numeração dos volumes"), 3, 2);
        edEspecie = campo("edEspecie", QStringLiteral("Espécie"), 4, 0);
        edMarca = campo("edMarca", QStringLiteral("Marca"), 4, 2);
        // Weights are made with 3, where the money editors use 2, and the same 3 is passed when
        // these two are bound below. Change both places together.
        edPesoLiquido = new TEdicaoNumero(w, 3);
        edPesoLiquido->setObjectName(QStringLiteral("edPesoLiquido"));
        edPesoBruto = new TEdicaoNumero(w, 3);
        edPesoBruto->setObjectName(QStringLiteral("edPesoBruto"));
        g->addWidget(new QLabel(QStringLiteral("Peso líquido"), w), 5, 0);
        g->addWidget(edPesoLiquido, 5, 1);
        g->addWidget(new QLabel(QStringLiteral("Peso bruto"), w), 5, 2);
        g->addWidget(edPesoBruto, 5, 3);
        edPlaca = campo("edPlaca", QStringLiteral("Placa Veículo"), 6, 0);
        edPlaca->setMaxLength(8);
        edPlacaUF = campo("edPlacaUF", QStringLiteral("UF"), 6, 2);
        edPlacaUF->setMaxLength(2);
        edRntc = campo("edRntc", QStringLiteral("RNTC (ANTT)"), 7, 0);
        edRntc->setMaxLength(20);
        pcPaginas->addTab(w, QStringLiteral("Transportador / Volumes"));
        connect(btTransportador, &QPushButton::clicked, this, [this] {
            plat::ExecutarComando([this] {
                // Carriers are rows of the supplier table, so this search and TransportadorMudou
                // both read `fornecedor`. The list is narrowed to the current company and to
                // id_situacao 4.
                auto f = TfrmBuscaRegistro::CreateForm(
                    this,
                    QStringLiteral("select id_fornecedor, nome_fantasia, razao_social,  cast(case when tipo_pessoa='J' then "
                                   "'Jurídica' else 'Física' end as varchar(10)) as tipo_p,  cast(fn_situacoes(id_situacao) as "
                                   "varchar(100)) as situacao from fornecedor "),
                    {0, 1, 2, 3, 4},
                    {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"),
                     QStringLiteral("Tipo"), QStringLiteral("Status")},
                    0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"), 800, 500, false, QString(), false);
                plat::ExecModal(f.get());
                if (f->Tag == 1) {
                    edTransportador->setText(plat::VariantTexto(f->valor_retorno));
                    // Setting the text from code doesn't emit editingFinished, so the lookup is
                    // called by hand. Without it the labels would keep describing the previous
                    // carrier. The supplier and CFOP searches do the same.
                    TransportadorMudou();
                }
            });
        });
        // The button is a local of this block, so it joins EditsValidacao here instead of with the
        // other two search buttons further down.
        EditsValidacao << btTransportador;
    }

    VincularCampo(QStringLiteral("chave_autorizacao"), edChave, QStringLiteral("Chave de autorização"));
    // The required columns are checked in this order.
    VincularCampo(QStringLiteral("id_fornecedor"), edFornecedor, QStringLiteral("ID Fornecedor"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("numero"), edNumero, QStringLiteral("Número"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("data_emissao"), edEmissao, QStringLiteral("Data Emissão"), true, TTipoValor::Data);
    VincularCampo(QStringLiteral("cfop"), edCfop, QStringLiteral("CFOP"), true);
    VincularCampo(QStringLiteral("data_entrada"), edEntrada, QStringLiteral("Data Entrada"), false, TTipoValor::Data);
    // Binds the value editors under the same names used to create them. The loop has to come after
    // the one that fills `valores`, or each lookup would give a null pointer.
    for (const auto& v : kValores)
        VincularCampo(QString::fromLatin1(v[0]), valores.value(QString::fromLatin1(v[0])), QString::fromUtf8(v[1]), false,
                      TTipoValor::Decimal);
    VincularCampo(QStringLiteral("numero_fatura"), edNumeroFatura, QStringLiteral("Numero da Fatura"));
    VincularCampo(QStringLiteral("tipo_pagamento"), cbTipoPagamento, QStringLiteral("tipo_pagamento"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("info_complementar"), meInfoComplementar, QStringLiteral("Informações Complementares"));
    VincularCampo(QStringLiteral("id_transportador"), edTransportador, QStringLiteral("Transportador"), false,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("transp_modalidade"), cbModalidade, QStringLiteral("transp_modalidade"), true,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("transp_quantidade_volumes"), edQtdVolumes, QStringLiteral("Quantidade de volumes"), false,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("transp_numero_volumes"), edNumeroVolumes, QStringLiteral("Numeração dos volumes"));
    VincularCampo(QStringLiteral("transp_especie"), edEspecie, QStringLiteral("Espécie"));
    VincularCampo(QStringLiteral("transp_marca"), edMarca, QStringLiteral("Marca"));
    VincularCampo(QStringLiteral("transp_peso_liquido"), edPesoLiquido, QStringLiteral("Peso líquido"), false,
                  TTipoValor::Decimal, 3);
    VincularCampo(QStringLiteral("transp_peso_bruto"), edPesoBruto, QStringLiteral("Peso bruto"), false, TTipoValor::Decimal, 3);
    VincularCampo(QStringLiteral("transp_placa_numero"), edPlaca, QStringLiteral("Placa Veículo"));
    VincularCampo(QStringLiteral("transp_placa_uf"), edPlacaUF, QStringLiteral("UF"));
    VincularCampo(QStringLiteral("transp_rntc"), edRntc, QStringLiteral("RNTC (ANTT)"));
    EditsValidacao << btCfop << btFornecedor;

    // editingFinished comes on Enter or when the field loses focus, so the database is asked once
    // per entry and not at each key. It can also come with the text unchanged; the lookup then
    // simply runs again.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { FornecedorMudou(); }); });
    connect(edTransportador, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { TransportadorMudou(); }); });
    connect(edCfop, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { CfopMudou(); }); });
    connect(edNumero, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { NumeroMudou(); }); });
    // The only two editable values feed the spread over the items, so leaving either one
    // recomputes the whole set of totals at once.
    for (const char* c : {"valor_frete", "valor_seguro"})
        connect(valores.value(QString::fromLatin1(c)), &QLineEdit::editingFinished, this,
                [this] { plat::ExecutarComando([this] { AtualizaTotalNota(); }); });
    connect(btFornecedor, &QPushButton::clicked, this, [this] {
        plat::ExecutarComando([this] {
            auto f = TfrmBuscaRegistro::CreateForm(
                this,
                QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj, fn_situacoes(id_situacao) as status "
                               "from fornecedor "),
                {0, 1, 2, 3, 4},
                {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão social"),
                 QStringLiteral("CNPJ"), QStringLiteral("Status")},
                0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"), 800, 500, false, QString(), false);
            plat::ExecModal(f.get());
            if (f->Tag == 1) {
                edFornecedor->setText(plat::VariantTexto(f->valor_retorno));
                FornecedorMudou();
            }
        });
    });
    connect(btCfop, &QPushButton::clicked, this, [this] {
        plat::ExecutarComando([this] {
            auto f = TfrmBuscaRegistro::CreateForm(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                                                   {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, 1, QString(), 0,
                                                   0, false, QString(), false);
            plat::ExecModal(f.get());
            if (f->Tag == 1) {
                edCfop->setText(plat::VariantTexto(f->valor_retorno));
                CfopMudou();
            }
        });
    });

    // A posted invoice opens read-only.
    Montar(id_nota_entrada > 0 && TemRegistro() && plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_situacao"))) == 0);
    // Called directly now that the widgets and the record are in place, so that the names, the
    // grids and the state of the child buttons match what was just opened.
    EstadoMudou();
}

// Gives 0 when there is no record. The callers take a result above zero as proof that the invoice
// is stored and can own child rows.
int TfrmDetalheNotaFiscalEntrada::IdNota() const
{
    return TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_nota_entrada"))) : 0;
}

// Starting values of a new invoice. id_situacao 0 is the value the constructor tests for before it
// opens a stored invoice for editing. Payment 0 is "A Vista" and freight 1 is the second entry of
// cbModalidade. data_entrada is left out on purpose of the flow in AntesGravar, which fills it at
// saving time if it is still null.
void TfrmDetalheNotaFiscalEntrada::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("id_usuario"), id_usuario_nota);
    qrCadastro->definir(QStringLiteral("id_situacao"), 0);
    qrCadastro->definir(QStringLiteral("data_emissao"), plat::Hoje());
    qrCadastro->definir(QStringLiteral("tipo_pagamento"), 0);
    qrCadastro->definir(QStringLiteral("transp_modalidade"), 1);
    qrCadastro->definir(QStringLiteral("transp_quantidade_volumes"), 1);
    qrCadastro->definir(QStringLiteral("serie"), 1);
}

// Brings the window in line with the record after a change of state: child buttons work only while
// editing or inserting, and the labels and grids are read again. It is also what reloads them
// after a save followed by a reopening.
void TfrmDetalheNotaFiscalEntrada::EstadoMudou()
{
    // Before the constructor has made the items grid there is nothing to enable or fill, so an
    // early call ends here.
    if (!grdItens)
        return;
    const bool editando = Estado() == TEstado::Editando || Estado() == TEstado::Inserindo;
    for (QWidget* b : std::as_const(botoesFilhos))
        b->setEnabled(editando);
    // The flag also stops a nested call from loading everything a second time. Without a record
    // there are no keys to look up.
    if (m_lendo || !TemRegistro())
        return;
    // The lookups below run on stored keys, not on something the user typed. With the flag set, an
    // unknown key leaves blank labels but raises no message, stays in its editor and isn't erased
    // from the record, and the duplicate check is skipped.
    m_lendo = true;
    FornecedorMudou();
    TransportadorMudou();
    CfopMudou();
    m_lendo = false;
    AbrirFilhos();
}

// Reloads the three child grids from the database, so only stored rows appear. The item query
// takes code and description from `composicao` when tipo_item is 'C' and from `materiais`
// otherwise. Both are left joins, so an item whose product is not found still gets a row. The
// subtotal is before discount: 3 units at 10.50 show 31.50 whatever the discount column says.
void TfrmDetalheNotaFiscalEntrada::AbrirFilhos()
{
    const int id = IdNota();
    preencher(grdItens,
              QStringLiteral("select i.item, case when i.tipo_item = 'C' then cast(i.id_composicao as varchar(50)) else m.mat_004 end, "
                             "cast(case when i.tipo_item = 'C' then c.descricao else m.mat_003 end as varchar(60)), i.cst, i.cfop, "
                             "i.quantidade, i.peso_unitario_liquido * i.quantidade, i.valor_unitario, "
                             "cast(i.valor_unitario * i.quantidade as numeric(15,2)), i.valor_desconto, i.valor_total, "
                             "i.valor_icms, i.valor_ipi, case when i.tipo_item = 'C' then 'M. Prima' else 'Produto' end "
                             "from nota_entrada_item i left join materiais m on m.mat_001 = i.id_material and "
                             "m.emp_001 = i.id_empresa left join composicao c on c.id_composicao = i.id_composicao and "
                             "c.id_empresa = i.id_empresa where i.id_nota_entrada = :id and i.id_empresa = :emp order by i.item"),
              id);
    preencher(grdDocReferenciados,
              QStringLiteral("select item, tipo_doc, chave_nfe, numero_ecf, numero_cupom_ecf from nota_entrada_doc_referenciado "
                             "where id_nota_entrada = :id and id_empresa = :emp order by item"),
              id);
    preencher(grdDuplicatas,
              QStringLiteral("select item, numero_duplicata, data_vencimento, valor from nota_entrada_duplicata "
                             "where id_nota_entrada = :id and id_empresa = :emp order by item"),
              id);
}

// Looks the typed supplier up within the current company and shows its name, CNPJ and address.
// Text that isn't a number becomes 0 through toInt and is searched for as key 0. Empty text just
// blanks the labels and skips the duplicate check.
void TfrmDetalheNotaFiscalEntrada::FornecedorMudou()
{
    const QString texto = edFornecedor->text().trimmed();
    if (texto.isEmpty()) {
        lbFornecedor->clear();
        lbCnpjFornecedor->clear();
        lbEnderecoFornecedor->clear();
        return;
    }
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select f.razao_social, f.cnpj, cast(concat_ws(' ', f.endereco_logradouro, f.endereco_numero, "
                                "f.endereco_cidade) as varchar(100)) as endereco from fornecedor f "
                                "where f.id_fornecedor = :id and f.id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), texto.toInt());
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        lbFornecedor->clear();
        lbCnpjFornecedor->clear();
        lbEnderecoFornecedor->clear();
        // A key the user typed that matches nothing is removed from the editor and, while the
        // record can be changed, from the column as well, so the rejected key can't be saved.
        if (!m_lendo) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Fornecedor não encontrado!"), plat::Icone::Aviso);
            edFornecedor->clear();
            if (Estado() == TEstado::Editando || Estado() == TEstado::Inserindo)
                qrCadastro->definir(QStringLiteral("id_fornecedor"), QVariant());
        }
    } else {
        lbFornecedor->setText(q.texto(QStringLiteral("razao_social")));
        lbCnpjFornecedor->setText(q.texto(QStringLiteral("cnpj")));
        lbEnderecoFornecedor->setText(q.texto(QStringLiteral("endereco")));
    }
    // After a rejected key the editor is empty, so this call returns at once; the check only asks
    // the database when a supplier and a number are both present.
    if (!m_lendo)
        duplicado();
}

void TfrmDetalheNotaFiscalEntrada::NumeroMudou()
{
    duplicado();
}

// Warns when the supplier already has an invoice with this number, and needs both fields, which is
// why a change of either one leads here. It passes the invoice's own id and the issue date along.
// The warning only moves the focus back to the number; it neither clears the field nor stops a
// save.
void TfrmDetalheNotaFiscalEntrada::duplicado()
{
    const QString fornecedor = edFornecedor->text().trimmed(), numero = edNumero->text().trimmed();
    if (fornecedor.isEmpty() || numero.isEmpty())
        return;
    if (nfentrada::NumeroDuplicado(IdNota(), fornecedor.toInt(), numero.toInt(), edEmissao->date())) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Já existe uma nota com esse número para este fornecedor!"),
                              plat::Icone::Aviso);
        edNumero->setFocus();
    }
}

// Same pattern as FornecedorMudou, but the labels are cleared first, so each early return leaves
// them blank instead of showing the previous carrier.
void TfrmDetalheNotaFiscalEntrada::TransportadorMudou()
{
    const QString texto = edTransportador->text().trimmed();
    lbTransportador->clear();
    lbCnpjTransportador->clear();
    lbIeTransportador->clear();
    if (texto.isEmpty())
        return;
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select nome_fantasia, cnpj, inscricao_estadual from fornecedor where id_fornecedor = :id "
                                "and id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), texto.toInt());
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        if (!m_lendo) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Transportador (fornecedor) não encontrado!"), plat::Icone::Aviso);
            edTransportador->clear();
            if (Estado() == TEstado::Editando || Estado() == TEstado::Inserindo)
                qrCadastro->definir(QStringLiteral("id_transportador"), QVariant());
        }
        return;
    }
    lbTransportador->setText(q.texto(QStringLiteral("nome_fantasia")));
    lbCnpjTransportador->setText(q.texto(QStringLiteral("cnpj")));
    lbIeTransportador->setText(q.texto(QStringLiteral("inscricao_estadual")));
}

// The CFOP is looked up as text and without a company filter, unlike suppliers and carriers. An
// unknown code is handled as there: message, empty editor and null column, or just a blank label
// while loading.
void TfrmDetalheNotaFiscalEntrada::CfopMudou()
{
    const QString texto = edCfop->text().trimmed();
    lbCfop->clear();
    if (texto.isEmpty())
        return;
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :c"));
    q.parametro(QStringLiteral("c"), texto);
    q.abrir();
    if (q.vazia()) {
        if (!m_lendo) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("CFOP não encontrada(o)!"), plat::Icone::Aviso);
            edCfop->clear();
            if (Estado() == TEstado::Editando || Estado() == TEstado::Inserindo)
                qrCadastro->definir(QStringLiteral("cfop"), QVariant());
        }
        return;
    }
    lbCfop->setText(q.texto(QStringLiteral("cfop_descricao")));
}

// Last checks on the record before it is written. plat::Abort has to leave the method, since no
// return follows it: that is what keeps a failed check from running on into the next step.
void TfrmDetalheNotaFiscalEntrada::AntesGravar()
{
    // These columns have no editor on this window, so they are tested here by name and their
    // captions come from the small table below.
    for (const char* c : {"id_empresa", "id_usuario", "id_situacao"})
        if (qrCadastro->valor(QString::fromLatin1(c)).isNull()) {
            static const QHash<QString, QString> rotulos{{QStringLiteral("id_empresa"), QStringLiteral("ID Empresa")},
                                                         {QStringLiteral("id_usuario"), QStringLiteral("ID Usuário")},
                                                         {QStringLiteral("id_situacao"), QStringLiteral("Status")}};
            plat::MostrarMensagem(kAtencao,
                                  QStringLiteral("O campo obrigatório %1 não foi preenchido!").arg(rotulos.value(QString::fromLatin1(c))),
                                  plat::Icone::Aviso);
            plat::Abort();
        }
    if (!nfentrada::UFPlacaValida(plat::VariantTexto(qrCadastro->valor(QStringLiteral("transp_placa_uf"))))) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("UF da placa do veículo de transporte inválida!"), plat::Icone::Aviso);
        edPlacaUF->setFocus();
        plat::Abort();
    }
    // Only a new invoice gets today's date as its entry date. When an existing one is edited, an
    // empty date is left empty.
    if (Estado() == TEstado::Inserindo && qrCadastro->valor(QStringLiteral("data_entrada")).isNull())
        qrCadastro->definir(QStringLiteral("data_entrada"), plat::Agora().date());
}

// Gathers the header values needed to spread freight and insurance. Those two come from the
// editors, so a value just typed counts already; the products value comes from the record. A
// caller that knows a newer products value must therefore set it in qrCadastro first, as Remover
// does.
nfentrada::TCabecalhoRateio TfrmDetalheNotaFiscalEntrada::cabecalho() const
{
    nfentrada::TCabecalhoRateio c;
    c.valor_frete = valores.value(QStringLiteral("valor_frete"))->valor();
    c.valor_seguro = valores.value(QStringLiteral("valor_seguro"))->valor();
    c.valor_produtos = plat::VariantDecimal(qrCadastro->valor(QStringLiteral("valor_produtos")));
    return c;
}

void TfrmDetalheNotaFiscalEntrada::RateiaFreteSeguro()
{
    if (IdNota() > 0)
        nfentrada::RateiaFreteSeguro(IdNota(), cabecalho());
}

// Has the totals recomputed for the stored items, then copies them to the record and the screen.
// It does nothing outside editing and inserting or before the invoice has an id, so callers that
// save first must return to editing before calling it. Nothing is saved here: the totals wait in
// qrCadastro for the next save.
void TfrmDetalheNotaFiscalEntrada::AtualizaTotalNota()
{
    if ((Estado() != TEstado::Editando && Estado() != TEstado::Inserindo) || IdNota() <= 0)
        return;
    const nfentrada::TTotaisNota t = nfentrada::AtualizaTotalNota(IdNota(), cabecalho());
    // The list is complete before the loop writes to any editor, so freight and insurance are
    // taken as typed. With 30.00 in valor_frete, that 30.00 goes to the computation and then into
    // the column and back into its editor.
    const QList<QPair<const char*, Decimal>> campos{
        {"valor_icms", t.valor_icms},         {"valor_base_icms", t.valor_base_icms}, {"valor_icms_sub", t.valor_icms_sub},
        {"valor_base_icms_sub", t.valor_base_icms_sub}, {"valor_ipi", t.valor_ipi}, {"valor_despesas", t.valor_despesas},
        {"valor_desconto", t.valor_desconto}, {"valor_pis", t.valor_pis},           {"valor_cofins", t.valor_cofins},
        {"valor_produtos", t.valor_produtos}, {"valor_total", t.valor_total},
        {"valor_frete", cabecalho().valor_frete}, {"valor_seguro", cabecalho().valor_seguro}};
    for (const auto& [c, v] : campos) {
        qrCadastro->definir(QString::fromLatin1(c), QVariant::fromValue(v));
        valores.value(QString::fromLatin1(c))->definirValor(v);
    }
    // This column has no editor here and is reset to a default Decimal on each recomputation.
    qrCadastro->definir(QStringLiteral("valor_icms_retido"), QVariant::fromValue(Decimal()));
}

void TfrmDetalheNotaFiscalEntrada::ReordenaItensNf(TTabelaNota tabela)
{
    if (IdNota() > 0)
        nfentrada::ReordenaItensNf(tabela, IdNota());
}

// Instalments are the default branch, so a table value added later would silently get their grid
// until it has a case of its own.
QTableWidget* TfrmDetalheNotaFiscalEntrada::grade(TTabelaNota tabela) const
{
    switch (tabela) {
    case TTabelaNota::Itens:
        return grdItens;
    case TTabelaNota::DocReferenciados:
        return grdDocReferenciados;
    default:
        return grdDuplicatas;
    }
}

// Gives the item number in column 0 of the current row, or 0 for an empty grid, which the callers
// treat as nothing selected. When no row is current, currentRow is -1 and the first row is used:
// with items 1, 2 and 3 and no choice made, the result is 1.
int TfrmDetalheNotaFiscalEntrada::itemAtual(TTabelaNota tabela) const
{
    QTableWidget* g = grade(tabela);
    if (g->rowCount() == 0)
        return 0;
    const int l = std::max(0, g->currentRow());
    return g->item(l, 0) ? g->item(l, 0)->text().toInt() : 0;
}

// Makes sure there is a stored invoice for the child row to point to, and returns false if the
// user declines or no id results. A new invoice is saved after a question. One being edited is
// saved without asking, and only for items; documents and instalments leave its pending changes
// alone.
bool TfrmDetalheNotaFiscalEntrada::gravarParaFilhos(TTabelaNota tabela)
{
    if (Estado() == TEstado::Inserindo) {
        if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("A nota atual deve ser salva para poder inserir os itens, gostaria "
                                                           "de salvar agora?")))
            return false;
        btSalvarClick();
        // Saving is followed by a return to editing because the callers go on working on the
        // record, and AtualizaTotalNota ignores calls in other states.
        btEditarClick();
    } else if (Estado() == TEstado::Editando && tabela == TTabelaNota::Itens) {
        btSalvarClick();
        btEditarClick();
    }
    return IdNota() > 0;
}

// Opens the editor of one child row and waits for it to close. Item 0 asks for a new row, as
// Adicionar does. The window lives on the stack and no result is returned, so callers can't tell
// saving from cancelling and reload in both cases.
void TfrmDetalheNotaFiscalEntrada::abrirEditor(TTabelaNota tabela, int item)
{
    const int id = IdNota();
    switch (tabela) {
    case TTabelaNota::Itens: {
        TfrmDetalheNotaEntradaItem f(this, id, item);
        plat::ExecModal(&f);
        break;
    }
    case TTabelaNota::DocReferenciados: {
        TfrmDetalheNotaEntradaDocReferenciado f(this, id, item);
        plat::ExecModal(&f);
        break;
    }
    case TTabelaNota::Duplicatas: {
        TfrmDetalheNotaEntradaDuplicata f(this, id, item);
        plat::ExecModal(&f);
        break;
    }
    }
}

void TfrmDetalheNotaFiscalEntrada::Adicionar(TTabelaNota tabela)
{
    if (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo)
        return;
    if (!gravarParaFilhos(tabela))
        return;
    // Refuses another instalment once the sum has reached the invoice total held in the record.
    // With a total of 100.00, stored instalments of 60.00 and 40.00 end here, while 60.00 and
    // 30.00 still open the editor. A total of zero is refused too, since 0 >= 0.
    if (tabela == TTabelaNota::Duplicatas
        && nfentrada::SomaDuplicatas(IdNota()) >= plat::VariantDecimal(qrCadastro->valor(QStringLiteral("valor_total")))) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("O valor das duplicatas já atingiu o valor total da nota!"),
                              plat::Icone::Informacao);
        return;
    }
    abrirEditor(tabela, 0);
    if (tabela == TTabelaNota::Itens) {
        // The totals must be set while the record is still being edited, so this comes before the
        // save that stores them. The last call returns the window to editing for the next item.
        AtualizaTotalNota();
        btSalvarClick();
        btEditarClick();
    }
    AbrirFilhos();
}

// Opens the chosen row for editing. An empty grid ends the call without a message, whereas Remover
// tells the user.
void TfrmDetalheNotaFiscalEntrada::Alterar(TTabelaNota tabela)
{
    if (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo)
        return;
    const int item = itemAtual(tabela);
    if (item <= 0)
        return;
    abrirEditor(tabela, item);
    if (tabela == TTabelaNota::Itens) {
        btSalvarClick();
        // Editing has to be resumed before the totals are computed, because AtualizaTotalNota
        // returns without doing anything in other states.
        btEditarClick();
        AtualizaTotalNota();
    }
    AbrirFilhos();
}

// Deletes the chosen row after a confirmation that names its number. That number matters because,
// with no row selected, itemAtual falls back to the first one.
void TfrmDetalheNotaFiscalEntrada::Remover(TTabelaNota tabela)
{
    if (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo)
        return;
    const int item = itemAtual(tabela);
    if (item <= 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Nenhum item selecionado!"), plat::Icone::Informacao);
        return;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma a exclusão do item %1?").arg(item)))
        return;
    nfentrada::TTotaisNota totais;
    // The header passed here still holds the products value from before the removal. If items of
    // 100.00 and 50.00 make up 150.00 and the second is removed, this call carries 150.00; the
    // 100.00 returned in `totais` is then set in the record, so the recomputation below works with
    // 100.00.
    nfentrada::RemoverItemNota(tabela, IdNota(), item, cabecalho(), &totais);
    if (tabela == TTabelaNota::Itens) {
        // Spread once more over the products value the removal left.
        qrCadastro->definir(QStringLiteral("valor_produtos"), QVariant::fromValue(totais.valor_produtos));
        AtualizaTotalNota();
    }
    plat::MostrarMensagem(kAtencao, QStringLiteral("Item excluído!"), plat::Icone::Informacao);
    // The grids are read again so that the removed row disappears and the item numbers shown are
    // the stored ones, which the next action will use as keys.
    AbrirFilhos();
}
