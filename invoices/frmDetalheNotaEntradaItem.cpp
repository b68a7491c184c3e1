/*
 * Edits one item of an incoming invoice: what was received, its values and its tax data. The
 * constructor builds the editors from tables, binds them to the record's columns and wires their
 * signals, and only then asks the base form to set itself up. A product, raw material or
 * classification code, typed or picked in a search, is looked up in the database, and what is
 * found goes to both qrCadastro and the screen. Calcular then passes the editors' numbers to
 * nfentrada::CalcularItem and shows the results. The flag flag_calcula_bases, shared by the
 * handlers, remembers whether the last word on the tax bases was the user's. Before a save the
 * figures are worked out again, and AntesGravar refuses contradictory items.
 */
#include "frmDetalheNotaEntradaItem.h"

#include "ApoioFormularios.h"
#include "EdicaoNumero.h"
#include "Projeto.h"
#include "frmBuscaRegistro.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Refuses a save: shows the reason, moves the focus to the field at fault when one is given, and
// aborts. AntesGravar has no return after its calls to this, so its later checks rely on Abort not
// coming back.
void recusar(const QString& texto, QWidget* foco)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
    if (foco)
        foco->setFocus();
    plat::Abort();
}

// The classification codes: their table's description by the bound code, and the label of the
// not-found warning.
struct TCodigo {
    // The record's column in qrCadastro, which CodigoMudou sets to null when the code is not
    // found.
    const char* coluna;
    // Takes a single parameter, :c, and must return the description as its first column, because
    // lerDescricao reads valor(0).
    const char* sql;
    const char* rotulo;
    // True binds the code as typed, so leading zeros count; false binds it as an integer, so "01"
    // and "1" find the same row.
    bool texto;
};

// The order is a contract: mostrarDescricoes and CodigoMudou pair these rows by index with their
// own lists of editors and labels. A row added, removed or moved here must be changed in both
// lists too, or a code would be looked up in another code's table.
const TCodigo kCodigos[] = {
    {"cst", "select icm_descricao from cst_icms where icm_codigo = :c", "CST", false},
    {"cfop", "select cfop_descricao from cfop where cfop_codigo = :c", "CFOP", true},
    {"csosn", "select cso_descricao from csosn_icms where cso_codigo = :c", "CSOSN", false},
    {"cst_pis", "select pis_descricao from cst_pis where pis_codigo = :c", "CST", false},
    {"cst_cofins", "select cof_descricao from cst_cofins where cof_codigo = :c", "CST", false},
    {"cest", "select cest_descricao from cest where cest_codigo = :c", "CEST", true},
};

// Looks up one code's description and reports through achou whether it exists. The separate flag
// is needed because an existing code may have an empty description, which the returned text alone
// could not tell from a missing one.
QString lerDescricao(const TCodigo& c, const QString& codigo, bool* achou)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QString::fromLatin1(c.sql));
    bool ok = true;
    // For a numeric code, ok turns false when the text is not an integer. "abc" is bound as 0, but
    // even if a row with code 0 exists the result still counts as not found.
    q.parametro(QStringLiteral("c"), c.texto ? QVariant(codigo) : QVariant(codigo.toInt(&ok)));
    q.abrir();
    *achou = ok && !q.vazia();
    return *achou ? plat::VariantTexto(q.valor(0)) : QString();
}

// The columns computed or typed as money or quantities: the name a message gives each, its
// decimals, the group it is shown in and, where the group says the rest, its shorter caption there
// (an empty one: the group's title is the caption).
struct TNumero {
    // Serves as the record's column, as the key in numeros and, after "ed_", as the editor's
    // object name.
    const char* coluna;
    const char* rotulo;
    // Used twice, for the editor and for the column's binding, so that what is shown and what is
    // stored keep the same number of decimals.
    int casas;
    // Must match the title given to grupo() exactly, accents included. A row whose group matches
    // no call gets no editor in numeros, though the binding loop later asks for one.
    const char* grupo;
    // When null, rotulo is used as the caption.
    const char* legenda = nullptr;
};

// Within a group, the order of the rows is the order of the editors on screen.
const TNumero kNumeros[] = {
    {"quantidade", "Quantidade", 3, "Valores"},
    {"valor_unitario", "Valor unitário", 2, "Valores"},
    {"valor_desconto", "Desconto", 2, "Valores"},
    {"valor_despesas", "Outras Despesas", 2, "Valores"},
    {"valor_total", "Total", 2, "Valores"},
    {"icms_aliq", "Alíquota ICMS", 2, "ICMS"},
    {"valor_base_icms", "Base de Cálculo", 2, "ICMS"},
    {"icms_aliq_reducao", "Redução", 2, "ICMS"},
    {"valor_icms", "Valor do ICMS", 2, "ICMS"},
    {"mvast", "MVA", 2, "Substituição Tributária"},
    {"valor_base_icms_sub", "Base de Cálculo ST", 2, "Substituição Tributária", "Base de Cálculo"},
    {"valor_icms_sub", "Valor ST", 2, "Substituição Tributária", "Valor"},
    {"ipi_aliq", "Alíquota IPI", 2, "IPI", "Alíquota"},
    {"valor_base_ipi", "Base de cálculo IPI", 2, "IPI", "Base de cálculo"},
    {"valor_ipi", "Valor IPI", 2, "IPI", "Valor"},
    {"peso_unitario_bruto", "Peso Bruto", 3, "Peso Unitário"},
    {"peso_unitario_liquido", "Peso Liquído", 3, "Peso Unitário"},
    {"valor_base_pis_cofins", "Base PIS / COFINS", 2, "PIS"},
    {"pis_aliq", "Alíquota PIS", 2, "PIS", "Alíquota"},
    {"valor_pis", "Valor PIS", 2, "PIS", "Valor"},
    {"cofins_aliq", "Alíquota COFINS", 2, "COFINS", "Alíquota"},
    {"valor_cofins", "Valor COFINS", 2, "COFINS", "Valor"},
    {"valor_icms_isento", "Isentas", 2, "Isentas", ""},
};

// Bases the user may type over. Typing in one of them turns flag_calcula_bases off. They are not
// in kGatilhos, so leaving such a field does not recalculate by itself; the next trigger or Salvar
// does.
const QStringList kBases{QStringLiteral("valor_base_icms"), QStringLiteral("valor_base_icms_sub"),
                         QStringLiteral("valor_base_ipi"), QStringLiteral("valor_base_pis_cofins")};
// Shown read-only, since Calcular overwrites them with its results.
const QStringList kCalculados{QStringLiteral("valor_total"), QStringLiteral("valor_icms"), QStringLiteral("valor_pis"),
                              QStringLiteral("valor_cofins")};
// Leaving any of these fields runs Calcular. The CST and CSOSN codes also feed the calculation,
// but they reach it through CodigoMudou.
const QStringList kGatilhos{QStringLiteral("quantidade"), QStringLiteral("valor_unitario"), QStringLiteral("valor_desconto"),
                            QStringLiteral("valor_despesas"), QStringLiteral("icms_aliq"), QStringLiteral("icms_aliq_reducao"),
                            QStringLiteral("pis_aliq"), QStringLiteral("cofins_aliq")};

}  // namespace

TfrmDetalheNotaEntradaItem::TfrmDetalheNotaEntradaItem(QWidget* sender, int nota, int id_tabela)
    : TfrmModeloDetalheNota(sender, QStringLiteral("nota_entrada_item"), QStringLiteral("item"), id_tabela,
                            QStringLiteral("id_nota_entrada"), nota),
      id_nota(nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaEntradaItem"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada - Item"));
    DefinirTamanho(1000, 680);
    {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        // Reads what the item needs from its invoice: the company's tax regime, with null read as
        // 0, for Calcular, and the invoice's CFOP, offered later to items that have none. Without
        // a matching row both members keep their initial values.
        q.definirSQL(QStringLiteral("select coalesce(e.crt_codigo, 0) as regime, n.cfop from nota_entrada n "
                                    "join empresas e on e.emp_001 = n.id_empresa where n.id_nota_entrada = :id and n.id_empresa = :emp"));
        q.parametro(QStringLiteral("id"), id_nota);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia()) {
            regime_empresa = q.inteiro(QStringLiteral("regime"));
            cfop_nota = q.texto(QStringLiteral("cfop"));
        }
    }
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* g = new QGridLayout();
    layout->addLayout(g);
    // Puts a caption at the given column and its editor in the next one, spanning largura columns.
    // The description, at column 0 with width 5, fills columns 1 to 5 and leaves 6 for the stock's
    // caption.
    const auto texto = [&](const char* nome, int linha, int coluna, const QString& rotulo, int largura = 1) {
        auto* l = new QLabel(rotulo, pnPrincipal);
        g->addWidget(l, linha, coluna);
        auto* e = apoio::NovoNomeado<QLineEdit>(pnPrincipal, nome);
        l->setBuddy(e);
        g->addWidget(e, linha, coluna + 1, 1, largura);
        return e;
    };
    auto* lbTipoItem = new QLabel(QStringLiteral("Tipo de Item"), pnPrincipal);
    g->addWidget(lbTipoItem, 0, 0);
    cbTipoItem = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbTipoItem");
    lbTipoItem->setBuddy(cbTipoItem);
    // The second argument is the value the code compares: TipoMudou and AntesGravar look for "C",
    // and NovoRegistro starts with "M". The visible text can change freely, these letters cannot.
    cbTipoItem->addItem(QStringLiteral("Produto"), QStringLiteral("M"));
    cbTipoItem->addItem(QStringLiteral("Matéria prima (Composição / Ingrediente)"), QStringLiteral("C"));
    g->addWidget(cbTipoItem, 0, 1, 1, 2);
    edProduto = texto("edProduto", 0, 3, QStringLiteral("Produto"));
    auto* btProduto = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaProduto");
    btProduto->setText(QStringLiteral("..."));
    // In a dialog, Qt makes push buttons auto-default, and Enter in a field could then open the
    // search.
    btProduto->setAutoDefault(false);
    g->addWidget(btProduto, 0, 5);
    edCodigo = texto("edCodigo", 0, 6, QStringLiteral("Código"), 2);
    // Only shows the code found for the item; it is not bound to a column. The same goes for the
    // stock below.
    edCodigo->setReadOnly(true);
    edDescricao = texto("edDescricao", 1, 0, QStringLiteral("Descrição"), 5);
    edDescricao->setReadOnly(true);
    edEstoque = texto("edEstoque", 1, 6, QStringLiteral("Estoque"), 2);
    edEstoque->setReadOnly(true);
    edMateriaPrima = texto("edMateriaPrima", 2, 0, QStringLiteral("Matéria prima"));
    auto* btMateria = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaMateriaPrima");
    btMateria->setText(QStringLiteral("..."));
    btMateria->setAutoDefault(false);
    g->addWidget(btMateria, 2, 2);
    edUnidade = texto("edUnidade", 2, 3, QStringLiteral("Unidade"), 2);
    edUnidade->setMaxLength(3);
    edSerial = texto("edSerial", 2, 6, QStringLiteral("Serial"), 2);
    edSerial->setMaxLength(100);
    edNumeracao = texto("edNumeracao", 3, 0, QStringLiteral("Numeração"), 2);
    edNumeracao->setMaxLength(100);
    edNcm = texto("edNcm", 3, 3, QStringLiteral("NCM"), 2);
    edNcm->setMaxLength(10);
    edComplemento = texto("edComplemento", 3, 6, QStringLiteral("Complemento"), 2);
    edComplemento->setMaxLength(200);
    // Three caption and editor pairs a row, the editors sharing the width.
    for (int c : {1, 4, 7})
        g->setColumnStretch(c, 1);

    // The values and taxes, each group with its own fields; the grid's pairs are caption and editor.
    const auto grupo = [&](const char* titulo, const char* nome, int pares) {
        auto* caixa = new QGroupBox(QString::fromUtf8(titulo), pnPrincipal);
        caixa->setObjectName(QString::fromLatin1(nome));
        auto* grade = new QGridLayout(caixa);
        int n = 0;
        // Places the next pair, counting in n. With 4 pairs a line, n = 5 gives row 1, caption in
        // column 2 and editor in column 3. With an empty caption its column stays free, and the
        // editor keeps its place.
        const auto colocar = [&](QWidget* e, const QString& legenda) {
            if (!legenda.isEmpty()) {
                auto* l = new QLabel(legenda, caixa);
                l->setBuddy(e);
                grade->addWidget(l, n / pares, (n % pares) * 2);
            }
            grade->addWidget(e, n / pares, (n % pares) * 2 + 1);
            ++n;
        };
        for (const TNumero& v : kNumeros) {
            if (qstrcmp(v.grupo, titulo) != 0)
                continue;
            auto* e = new TEdicaoNumero(caixa, v.casas);
            e->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(v.coluna));
            numeros.insert(QString::fromLatin1(v.coluna), e);
            colocar(e, QString::fromUtf8(v.legenda ? v.legenda : v.rotulo));
            // The subtotal follows the unit value, and the discount's percentage sits beside the discount.
            if (qstrcmp(v.coluna, "valor_unitario") == 0) {
                // Not a kNumeros row because it is not stored: Calcular derives it from quantity
                // and unit value. In "Valores" it takes position 2, so n is 3 afterwards and the
                // jump below gives (3 / 4 + 1) * 4 = 4, the start of the second line.
                edSubtotal = new TEdicaoNumero(caixa, 2);
                edSubtotal->setObjectName(QStringLiteral("edSubtotal"));
                edSubtotal->setReadOnly(true);
                colocar(edSubtotal, QStringLiteral("Subtotal"));
                // The discount, its percentage, the expenses and the total on a row of their own.
                n = (n / pares + 1) * pares;
            } else if (qstrcmp(v.coluna, "valor_desconto") == 0) {
                // Also unbound: Calcular fills it with the percentage that CalcularItem returns.
                edDescontoPerc = new TEdicaoNumero(caixa, 2);
                edDescontoPerc->setObjectName(QStringLiteral("edDescontoPerc"));
                edDescontoPerc->setReadOnly(true);
                colocar(edDescontoPerc, QStringLiteral("% Desconto"));
            }
        }
        return caixa;
    };
    layout->addWidget(grupo("Valores", "gbValores", 4));

    auto* classificacao = new QGroupBox(QStringLiteral("Classificação"), pnPrincipal);
    auto* gc = new QGridLayout(classificacao);
    // Builds one classification line: caption, code, search button and description. The label is
    // returned through the reference, straight into the form's member; editor and button come back
    // as a pair, because the button is needed only for wiring the search further down.
    const auto codigo = [&](const char* nome, const char* botao, int linha, const QString& rotulo, QLabel*& descricao) {
        auto* l = new QLabel(rotulo, classificacao);
        gc->addWidget(l, linha, 0);
        auto* e = apoio::NovoNomeado<QLineEdit>(classificacao, nome);
        l->setBuddy(e);
        // A code is a few digits: the room goes to its description.
        e->setMaximumWidth(90);
        gc->addWidget(e, linha, 1);
        auto* b = apoio::NovoNomeado<QPushButton>(classificacao, botao);
        b->setText(QStringLiteral("..."));
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        gc->addWidget(b, linha, 2);
        descricao = new QLabel(classificacao);
        gc->addWidget(descricao, linha, 3);
        gc->setColumnStretch(3, 1);
        EditsValidacao << b;
        return std::pair{e, b};
    };
    auto [cst, btCst] = codigo("edCst", "btBuscaCst", 0, QStringLiteral("CST"), lbCst);
    auto [cfop, btCfop] = codigo("edCfop", "btBuscaCfop", 1, QStringLiteral("CFOP"), lbCfop);
    auto [csosn, btCsosn] = codigo("edCsosn", "btBuscaCsosn", 2, QStringLiteral("CSOSN"), lbCsosn);
    auto [cstPis, btCstPis] = codigo("edCstPis", "btBuscaCstPis", 3, QStringLiteral("CST PIS"), lbCstPis);
    auto [cstCofins, btCstCofins] = codigo("edCstCofins", "btBuscaCstCofins", 4, QStringLiteral("CST COFINS"), lbCstCofins);
    auto [cest, btCest] = codigo("edCest", "btBuscaCest", 5, QStringLiteral("CEST"), lbCest);
    edCst = cst;
    edCfop = cfop;
    edCsosn = csosn;
    edCstPis = cstPis;
    edCstCofins = cstCofins;
    edCest = cest;

    // The classification across the form, its descriptions with the room; below it the taxes, a
    // group each.
    layout->addWidget(classificacao);
    // The tax groups come after the classification on screen, and they must exist before the loops
    // below, which look editors up by column.
    auto* icms = new QHBoxLayout;
    layout->addLayout(icms);
    icms->addWidget(grupo("ICMS", "gbICMS", 2));
    icms->addWidget(grupo("Substituição Tributária", "gbST", 2));
    icms->addWidget(grupo("IPI", "gbIPI", 2));
    auto* outros = new QHBoxLayout;
    layout->addLayout(outros);
    outros->addWidget(grupo("Peso Unitário", "gbPesoUnitario", 2));
    outros->addWidget(grupo("PIS", "gbPIS", 2));
    outros->addWidget(grupo("COFINS", "gbCOFINS", 2));
    outros->addWidget(grupo("Isentas", "gbIsentas", 1));
    // Needs the groups above, whose construction fills numeros.
    for (const QString& c : kCalculados)
        numero(c)->setReadOnly(true);

    VincularCampo(QStringLiteral("tipo_item"), cbTipoItem, QStringLiteral("Tipo de Item"), true);
    VincularCampo(QStringLiteral("id_material"), edProduto, QStringLiteral("Produto"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("id_composicao"), edMateriaPrima, QStringLiteral("Matéria prima"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("descricao_fornecedor"), edDescricao, QStringLiteral("Descrição"));
    VincularCampo(QStringLiteral("unidade"), edUnidade, QStringLiteral("Unidade"), true);
    VincularCampo(QStringLiteral("serial"), edSerial, QStringLiteral("Serial"));
    VincularCampo(QStringLiteral("numeracao"), edNumeracao, QStringLiteral("Numeração"));
    VincularCampo(QStringLiteral("ncm"), edNcm, QStringLiteral("NCM"));
    VincularCampo(QStringLiteral("complemento_descricao"), edComplemento, QStringLiteral("Complemento"));
    VincularCampo(QStringLiteral("cst"), edCst, QStringLiteral("CST"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("cfop"), edCfop, QStringLiteral("CFOP"));
    VincularCampo(QStringLiteral("csosn"), edCsosn, QStringLiteral("CSOSN"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("cst_pis"), edCstPis, QStringLiteral("CST PIS"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("cst_cofins"), edCstCofins, QStringLiteral("CST COFINS"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("cest"), edCest, QStringLiteral("CEST"));
    // Binds every kNumeros row in one pass, so a new numeric column needs just its table row and a
    // group that shows it. Only quantidade gets the same true flag as tipo_item and unidade.
    for (const TNumero& v : kNumeros)
        VincularCampo(QString::fromLatin1(v.coluna), numero(QString::fromLatin1(v.coluna)), QString::fromUtf8(v.rotulo),
                      QLatin1String(v.coluna) == QLatin1String("quantidade"), TTipoValor::Decimal, v.casas);
    EditsValidacao << btProduto << btMateria;

    connect(cbTipoItem, &QComboBox::currentIndexChanged, this, [this] { plat::ExecutarComando([this] { TipoMudou(); }); });
    connect(edProduto, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { ProdutoMudou(); }); });
    connect(edMateriaPrima, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { MateriaPrimaMudou(); }); });
    // The editor is captured by value because CodigoMudou recognises which code changed by
    // comparing this pointer.
    for (QLineEdit* e : {edCst, edCfop, edCsosn, edCstPis, edCstCofins, edCest})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { plat::ExecutarComando([this, e] { CodigoMudou(e); }); });
    for (const QString& c : kGatilhos)
        connect(numero(c), &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { Calcular(); }); });
    // A newly typed price makes the bases follow the calculation again, undoing an earlier manual
    // base. textEdited arrives while typing, before editingFinished runs Calcular, so the flag is
    // already set by then. Qt emits it only for the user's edits, which is why code that sets the
    // price must set the flag itself.
    connect(numero(QStringLiteral("valor_unitario")), &QLineEdit::textEdited, this, [this] { flag_calcula_bases = true; });
    // A typed base is kept from now on. The test on flag_calculando keeps the values Calcular
    // itself writes from being taken for the user's.
    for (const QString& c : kBases)
        connect(numero(c), &QLineEdit::textEdited, this, [this] {
            if (!flag_calculando)
                flag_calcula_bases = false;
        });
    // Wires a button to a plain list search. The lambda stores the sql pointer and converts it
    // only on the click, so pass string literals, or text that outlives the form.
    const auto busca = [this](QPushButton* b, QLineEdit* e, const char* sql, QStringList legendas) {
        connect(b, &QPushButton::clicked, this, [this, e, sql, legendas] {
            plat::ExecutarComando([this, e, sql, legendas] { buscar(e, QString::fromUtf8(sql), legendas); });
        });
    };
    busca(btCst, edCst, "select icm_codigo, icm_descricao from cst_icms", {QStringLiteral("CST"), QStringLiteral("Descrição")});
    busca(btCsosn, edCsosn, "select cso_codigo, cso_descricao from csosn_icms",
          {QStringLiteral("CSOSN"), QStringLiteral("Descrição")});
    busca(btCstPis, edCstPis, "select pis_codigo, pis_descricao from cst_pis",
          {QStringLiteral("CST PIS"), QStringLiteral("Descrição")});
    busca(btCstCofins, edCstCofins, "select cof_codigo, cof_descricao from cst_cofins",
          {QStringLiteral("CST COFINS"), QStringLiteral("Descrição")});
    // Three columns are selected but only two have captions; buscar shows as many columns as there
    // are captions, so the third stays hidden.
    busca(btCfop, edCfop, "select cfop_codigo, cfop_descricao, cfop_descritivonf from cfop",
          {QStringLiteral("CFOP"), QStringLiteral("Descrição")});
    busca(btCest, edCest, "select cest_codigo, ncm_codigo, cest_descricao from cest",
          {QStringLiteral("CEST"), QStringLiteral("NCM"), QStringLiteral("Descrição")});
    // Wired apart from the codes because it needs a filter and a hidden first column, and because
    // the choice must then go through ProdutoMudou, which fills the rest of the item. The final 1
    // makes the captions start at the second column, so "Código" heads mat_004 and not the
    // internal mat_001.
    connect(btProduto, &QPushButton::clicked, this, [this] {
        plat::ExecutarComando([this] {
            buscar(edProduto,
                   QStringLiteral("select m.mat_001, m.mat_004, m.mat_003, c.cat_002, u.uni_002, m.mat_008 from materiais m "
                                  "left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
                                  "left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"),
                   {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Unidade"),
                    QStringLiteral("Preço")},
                   QStringLiteral(" m.sit_001 = 4 and m.emp_001 = :id_empresa"), true, 1);
            ProdutoMudou();
        });
    });
    // Here the first column is shown, since for a raw material id_composicao itself is the visible
    // code.
    connect(btMateria, &QPushButton::clicked, this, [this] {
        plat::ExecutarComando([this] {
            buscar(edMateriaPrima,
                   QStringLiteral(" select id_composicao, descricao, valor_custo,  u.uni_003 as unidade  from composicao c join "
                                  "unidades u on c.id_unidade = u.uni_001 and c.id_empresa=u.emp_001 "),
                   {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"), QStringLiteral("Unidade")},
                   QStringLiteral(" c.id_situacao=4 and c.id_empresa=:id_empresa"));
            MateriaPrimaMudou();
        });
    });

    // Comes after all bindings and connections; the argument is true when an existing item's id
    // was given.
    Montar(id_tabela > 0);
    // Called explicitly because the combo box already stands on its first entry, "Produto":
    // selecting that same entry emits no currentIndexChanged, and the product and raw material
    // fields would not be enabled or disabled.
    TipoMudou();
}

// Starting values of a new item: the link to its invoice, the type "Produto" and a quantity of 1,
// given as a Decimal like the form's other numbers.
void TfrmDetalheNotaEntradaItem::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("id_nota_entrada"), id_nota);
    qrCadastro->definir(QStringLiteral("tipo_item"), QStringLiteral("M"));
    qrCadastro->definir(QStringLiteral("quantidade"), QVariant::fromValue(Decimal(1)));
}

// The descriptions, the item's code and its stock are not bound columns, so they have to be read
// again here.
void TfrmDetalheNotaEntradaItem::EstadoMudou()
{
    mostrarDescricoes();
}

// Refills everything on screen that is looked up and not stored. The codes are taken from the
// editors, but the product or raw material from qrCadastro, so the record must already hold the id
// when this is called.
void TfrmDetalheNotaEntradaItem::mostrarDescricoes()
{
    // The labels exist only once the constructor has built the classification box; before that, or
    // without a record, there is nothing to fill.
    if (!TemRegistro() || !lbCst)
        return;
    const QList<QPair<QLineEdit*, QLabel*>> pares{{edCst, lbCst},       {edCfop, lbCfop},           {edCsosn, lbCsosn},
                                                  {edCstPis, lbCstPis}, {edCstCofins, lbCstCofins}, {edCest, lbCest}};
    for (int i = 0; i < pares.size(); ++i) {
        const QString c = pares.at(i).first->text().trimmed();
        bool achou = false;
        // An unknown code simply leaves its label empty here. The warning belongs to CodigoMudou,
        // when the user changes the code.
        pares.at(i).second->setText(c.isEmpty() ? QString() : lerDescricao(kCodigos[i], c, &achou));
    }
    const int material = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_material")));
    const int composicao = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_composicao")));
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // A product takes precedence if both ids are filled. Both queries return the same column
    // names, codigo, descricao and estoque, so the reading below serves either one.
    if (material > 0) {
        // The stock is that of the item's own sector. The left join and coalesce make an item
        // without a stock row show zero instead of disappearing.
        q.definirSQL(QStringLiteral("select m.mat_004 as codigo, m.mat_003 as descricao, coalesce(s.quantidade, 0) as estoque "
                                    "from materiais m left join setor_estoque_material s on s.id_material = m.mat_001 and "
                                    "s.id_setor = m.id_setor and s.id_empresa = m.emp_001 where m.mat_001 = :id and m.emp_001 = :emp"));
        q.parametro(QStringLiteral("id"), material);
    } else if (composicao > 0) {
        q.definirSQL(QStringLiteral("select cast(c.id_composicao as varchar(20)) as codigo, c.descricao, coalesce(s.quantidade, 0) "
                                    "as estoque from composicao c left join setor_estoque_composicao s on s.id_composicao = "
                                    "c.id_composicao and s.id_setor = c.id_setor and s.id_empresa = c.id_empresa "
                                    "where c.id_composicao = :id and c.id_empresa = :emp"));
        q.parametro(QStringLiteral("id"), composicao);
    } else {
        return;
    }
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return;
    edCodigo->setText(q.texto(QStringLiteral("codigo")));
    edEstoque->setText(q.decimal(QStringLiteral("estoque")).paraTextoBrasil(3));
    // Only fills a gap: a description stored with the item, which may be the supplier's wording,
    // is not replaced by the register's.
    if (edDescricao->text().isEmpty())
        edDescricao->setText(q.texto(QStringLiteral("descricao")));
}

// Sets a column and its editor together, so that record and screen do not drift apart. Numeric
// editors receive a Decimal through definirValor, the others plain text; with a null editor only
// the record changes.
void TfrmDetalheNotaEntradaItem::definirTexto(QLineEdit* e, const QString& coluna, const QVariant& v)
{
    qrCadastro->definir(coluna, v);
    if (auto* n = qobject_cast<TEdicaoNumero*>(e))
        n->definirValor(plat::VariantDecimal(v));
    else if (e)
        e->setText(plat::VariantTexto(v));
}

// Allows typing only in the field that fits the item's type, and in neither unless the record is
// being edited or inserted. Any type other than "C" counts as a product, the same rule AntesGravar
// applies. The other field is just disabled; its id is cleared on saving.
void TfrmDetalheNotaEntradaItem::TipoMudou()
{
    const bool produto = cbTipoItem->currentData().toString() != QLatin1String("C");
    const bool editando = Estado() == TEstado::Editando || Estado() == TEstado::Inserindo;
    edProduto->setEnabled(editando && produto);
    edMateriaPrima->setEnabled(editando && !produto);
}

// Copies the chosen product's data into the item: description, unit, tax codes, rates and price,
// replacing what was there. It runs both on leaving the field and after the search, and does
// nothing when the field is empty or the record is not being edited.
void TfrmDetalheNotaEntradaItem::ProdutoMudou()
{
    const QString texto = edProduto->text().trimmed();
    if (texto.isEmpty() || (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo))
        return;
    // mostrarDescricoes, called at the end, takes id_material from qrCadastro, and when the
    // product is found this method does not set it itself.
    LerEditores();
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral(
        "select m.mat_003, m.mat_004, m.sit_001, coalesce(s.quantidade, 0) as estoque, u.uni_003, m.ncm, m.cst_consumidor, m.cest, "
        "m.cso_codigo, m.pis_codigo_saida, m.cof_codigo_saida, coalesce(m.icms, 0) as icms, coalesce(m.ipi, 0) as ipi, "
        "coalesce(m.pis, 0) as pis, coalesce(m.cofins, 0) as cofins, coalesce(m.mat_008, 0) as mat_008 from materiais m "
        "left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
        "left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_setor = m.id_setor and s.id_empresa = m.emp_001 "
        "where m.mat_001 = :id and m.emp_001 = :emp"));
    // Text that is not a number becomes 0 and is searched as such.
    q.parametro(QStringLiteral("id"), texto.toInt());
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // The emptiness test must come first: only then is there a row to read sit_001 from. Either
    // refusal clears the product's id and leaves the other fields alone.
    if (q.vazia() || q.inteiro(QStringLiteral("sit_001")) == 3) {
        plat::MostrarMensagem(kAtencao, q.vazia() ? QStringLiteral("Produto não encontrado!")
                                                  : QStringLiteral("Não é possível adicionar este item pois o produto encontra-se inativo!"),
                              plat::Icone::Informacao);
        definirTexto(edProduto, QStringLiteral("id_material"), QVariant());
        return;
    }
    definirTexto(edDescricao, QStringLiteral("descricao_fornecedor"), q.valor(QStringLiteral("mat_003")));
    edCodigo->setText(q.texto(QStringLiteral("mat_004")));
    edEstoque->setText(q.decimal(QStringLiteral("estoque")).paraTextoBrasil(3));
    definirTexto(edUnidade, QStringLiteral("unidade"), q.valor(QStringLiteral("uni_003")));
    definirTexto(edNcm, QStringLiteral("ncm"), q.valor(QStringLiteral("ncm")));
    definirTexto(edCst, QStringLiteral("cst"), q.valor(QStringLiteral("cst_consumidor")));
    definirTexto(edCest, QStringLiteral("cest"), q.valor(QStringLiteral("cest")));
    definirTexto(edCsosn, QStringLiteral("csosn"), q.valor(QStringLiteral("cso_codigo")));
    definirTexto(edCstPis, QStringLiteral("cst_pis"), q.valor(QStringLiteral("pis_codigo_saida")));
    definirTexto(edCstCofins, QStringLiteral("cst_cofins"), q.valor(QStringLiteral("cof_codigo_saida")));
    definirTexto(numero(QStringLiteral("icms_aliq")), QStringLiteral("icms_aliq"), q.valor(QStringLiteral("icms")));
    definirTexto(numero(QStringLiteral("ipi_aliq")), QStringLiteral("ipi_aliq"), q.valor(QStringLiteral("ipi")));
    definirTexto(numero(QStringLiteral("pis_aliq")), QStringLiteral("pis_aliq"), q.valor(QStringLiteral("pis")));
    definirTexto(numero(QStringLiteral("cofins_aliq")), QStringLiteral("cofins_aliq"), q.valor(QStringLiteral("cofins")));
    definirTexto(numero(QStringLiteral("valor_unitario")), QStringLiteral("valor_unitario"), q.valor(QStringLiteral("mat_008")));
    // The price was set by code, which emits no textEdited, so the bases are released here;
    // otherwise a base typed for the previous product would still hold.
    flag_calcula_bases = true;
    // The invoice's CFOP is only a default: one already given to the item stays.
    if (edCfop->text().trimmed().isEmpty())
        definirTexto(edCfop, QStringLiteral("cfop"), cfop_nota);
    mostrarDescricoes();
    // Last, because it reads the price, rates and codes from the editors filled above.
    Calcular();
}

// The raw material's counterpart of ProdutoMudou. It brings only description, unit and cost, plus
// the invoice's CFOP when none is given; the other tax codes and the rates keep what they had.
void TfrmDetalheNotaEntradaItem::MateriaPrimaMudou()
{
    const QString texto = edMateriaPrima->text().trimmed();
    if (texto.isEmpty() || (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo))
        return;
    LerEditores();
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral(
        "select c.descricao, coalesce(s.quantidade, 0) as estoque, u.uni_003, coalesce(c.valor_custo, 0) as valor_custo "
        "from composicao c left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa "
        "left join setor_estoque_composicao s on s.id_composicao = c.id_composicao and s.id_setor = c.id_setor and "
        "s.id_empresa = c.id_empresa where c.id_composicao = :id and c.id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), texto.toInt());
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Item não encontrado!"), plat::Icone::Informacao);
        definirTexto(edMateriaPrima, QStringLiteral("id_composicao"), QVariant());
        return;
    }
    definirTexto(edDescricao, QStringLiteral("descricao_fornecedor"), q.valor(QStringLiteral("descricao")));
    // The typed id is also the code shown, unlike a product, whose mat_004 differs from its id.
    edCodigo->setText(texto);
    edEstoque->setText(q.decimal(QStringLiteral("estoque")).paraTextoBrasil(3));
    definirTexto(edUnidade, QStringLiteral("unidade"), q.valor(QStringLiteral("uni_003")));
    definirTexto(numero(QStringLiteral("valor_unitario")), QStringLiteral("valor_unitario"),
                 q.valor(QStringLiteral("valor_custo")));
    // Needed for the same reason as with a product: the cost was not typed by the user.
    flag_calcula_bases = true;
    if (edCfop->text().trimmed().isEmpty())
        definirTexto(edCfop, QStringLiteral("cfop"), cfop_nota);
    Calcular();
}

// Checks a classification code after it was typed or picked and shows its description. An empty
// code is accepted and only clears the label; an unknown one is reported, then erased from the
// screen and, while editing, from the record, so that it cannot be saved.
void TfrmDetalheNotaEntradaItem::CodigoMudou(QLineEdit* edit)
{
    const QList<QPair<QLineEdit*, QLabel*>> pares{{edCst, lbCst},       {edCfop, lbCfop},           {edCsosn, lbCsosn},
                                                  {edCstPis, lbCstPis}, {edCstCofins, lbCstCofins}, {edCest, lbCest}};
    // The index found here also selects the kCodigos row, hence the need for the same order in
    // both.
    for (int i = 0; i < pares.size(); ++i) {
        if (pares.at(i).first != edit)
            continue;
        const QString c = edit->text().trimmed();
        if (c.isEmpty()) {
            pares.at(i).second->clear();
        } else {
            bool achou = false;
            const QString d = lerDescricao(kCodigos[i], c, &achou);
            if (!achou) {
                plat::MostrarMensagem(kAtencao, QString::fromLatin1(kCodigos[i].rotulo) + QStringLiteral(" não encontrada(o)!"),
                                      plat::Icone::Aviso);
                edit->clear();
                pares.at(i).second->clear();
                if (Estado() == TEstado::Editando || Estado() == TEstado::Inserindo)
                    qrCadastro->definir(QString::fromLatin1(kCodigos[i].coluna), QVariant());
            } else {
                pares.at(i).second->setText(d);
            }
        }
        // Of these codes, only CST and CSOSN are inputs of the calculation. This runs after an
        // erased code too, so that the totals do not keep the effect of the old one.
        if (edit == edCst || edit == edCsosn)
            Calcular();
    }
}

// Recalculates the item from what the editors show and writes the results back to the editors, not
// to qrCadastro.
void TfrmDetalheNotaEntradaItem::Calcular()
{
    const auto v = [this](const char* c) { return numero(QString::fromLatin1(c))->valor(); };
    // Rounded to cents at once: 1.255 at 10.10 gives 12.6755, shown as 12.68. It is worked out
    // before the state test, so that it also appears when the item is only being viewed.
    const Decimal subtotal = (v("quantidade") * v("valor_unitario")).arredondado(2);
    edSubtotal->definirValor(subtotal);
    // Stored amounts are left as they are outside editing. The flag stops a nested call while
    // results are being written.
    if (flag_calculando || (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo))
        return;
    flag_calculando = true;
    nfentrada::TCalculoItem i;
    i.quantidade = v("quantidade");
    i.valor_unitario = v("valor_unitario");
    i.valor_desconto = v("valor_desconto");
    i.valor_despesas = v("valor_despesas");
    i.icms_aliq = v("icms_aliq");
    i.icms_aliq_reducao = v("icms_aliq_reducao");
    i.pis_aliq = v("pis_aliq");
    i.cofins_aliq = v("cofins_aliq");
    // An empty or non-numeric code enters the calculation as 0.
    i.cst = edCst->text().trimmed().toInt();
    i.csosn = edCsosn->text().trimmed().toInt();
    // The current bases go in as well as come out, so CalcularItem has the user's typed base at
    // hand when flag_calcula_bases is false.
    i.valor_base_icms = v("valor_base_icms");
    i.valor_base_pis_cofins = v("valor_base_pis_cofins");
    nfentrada::CalcularItem(i, regime_empresa, flag_calcula_bases);
    numero(QStringLiteral("valor_icms"))->definirValor(i.valor_icms);
    numero(QStringLiteral("valor_pis"))->definirValor(i.valor_pis);
    numero(QStringLiteral("valor_cofins"))->definirValor(i.valor_cofins);
    numero(QStringLiteral("valor_total"))->definirValor(i.valor_total);
    numero(QStringLiteral("valor_base_icms"))->definirValor(i.valor_base_icms);
    numero(QStringLiteral("valor_base_pis_cofins"))->definirValor(i.valor_base_pis_cofins);
    edDescontoPerc->definirValor(i.valor_desconto_perc);
    flag_calculando = false;
}

// Opens the search window over a query and puts the chosen value in the editor. Outside editing it
// does nothing, so the buttons cannot change a record that is only being viewed.
void TfrmDetalheNotaEntradaItem::buscar(QLineEdit* edit, const QString& sql, const QStringList& legendas,
                                        const QString& filtro, bool produto, int primeira)
{
    if (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo)
        return;
    // Column positions to show, one for each caption: five captions starting at 1 give 1 to 5, and
    // column 0 stays hidden. The order of the captions must follow the select list.
    QList<int> visiveis;
    for (int i = 0; i < legendas.size(); ++i)
        visiveis << primeira + i;
    // The filtered searches, those of products and raw materials, get a larger window, 800 by 500;
    // the code lists pass 0 for both sizes.
    const bool grande = !filtro.isEmpty();
    auto f = TfrmBuscaRegistro::CreateForm(this, sql, visiveis, legendas, 0, 1, filtro, grande ? 800 : 0, grande ? 500 : 0,
                                           false, QString(), produto);
    plat::ExecModal(f.get());
    // With any other Tag the editor keeps its text.
    if (f->Tag == 1) {
        edit->setText(plat::VariantTexto(f->valor_retorno));
        // setText does not emit editingFinished, so the check has to be called by hand. Products
        // and raw materials are left out because their buttons call ProdutoMudou or
        // MateriaPrimaMudou right after this.
        if (edit != edProduto && edit != edMateriaPrima)
            CodigoMudou(edit);
    }
}

// Last checks on the record, reading qrCadastro and not the editors. Beyond refusing, it makes
// sure that an item points either to a product or to a raw material, never to both.
void TfrmDetalheNotaEntradaItem::AntesGravar()
{
    const auto d = [this](const char* c) { return plat::VariantDecimal(qrCadastro->valor(QString::fromLatin1(c))); };
    // Equal weights pass: 2.000 net with 2.000 gross is accepted, 2.001 net is refused.
    if (d("peso_unitario_liquido") > d("peso_unitario_bruto"))
        recusar(QStringLiteral("O peso líquido informado deve ser menor que o peso bruto!"),
                numero(QStringLiteral("peso_unitario_liquido")));
    // Either one alone is fine: a discount of 5.00 with expenses of 0 passes, with expenses of
    // 3.00 it is refused.
    if (d("valor_desconto").sinal() > 0 && d("valor_despesas").sinal() > 0)
        recusar(QStringLiteral("Não é possível informar desconto e acréscimo simultaneamente no item!"),
                numero(QStringLiteral("valor_desconto")));
    const bool produto = plat::VariantTexto(qrCadastro->valor(QStringLiteral("tipo_item"))) != QLatin1String("C");
    if (produto) {
        if (plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_material"))) <= 0)
            recusar(QStringLiteral("Não foi informado o material!"), edProduto);
        // A raw material chosen before the type was switched is still in the record, since
        // TipoMudou only disables its field. Left there, the item would carry two ids. The null
        // test avoids writing to a column that is already empty.
        if (!qrCadastro->valor(QStringLiteral("id_composicao")).isNull())
            qrCadastro->definir(QStringLiteral("id_composicao"), QVariant());
    } else {
        if (plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_composicao"))) <= 0)
            recusar(QStringLiteral("Não foi informado a matéria prima!"), edMateriaPrima);
        // The mirror case: a product picked first, then the type changed to raw material.
        if (!qrCadastro->valor(QStringLiteral("id_material")).isNull())
            qrCadastro->definir(QStringLiteral("id_material"), QVariant());
    }
}

// Recalculates before saving because not every change triggers it: a base typed by hand, for
// example, only sets a flag. The order matters, as the base form's Salvar must find the final
// figures in the editors.
void TfrmDetalheNotaEntradaItem::Salvar()
{
    Calcular();
    TfrmModeloDetalheNota::Salvar();
}
