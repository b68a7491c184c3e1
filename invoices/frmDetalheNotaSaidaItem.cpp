/*
 * Edits one line of an outgoing note: its product, values, codes and taxes. A field the user
 * leaves goes to CampoMudou, which reads the editors into the record, runs the column's rule if
 * the value changed, and ends in qrCadastroCalcFields for taxes and total. Values picked in a
 * search enter through Definir and take the same path. The editors mirror the record, and m_vistos
 * keeps the last value handled per column, so that values set by code are not taken for typing.
 * The company's regime and the note's data are read once, when the form is built.
 */
#include "frmDetalheNotaSaidaItem.h"

#include "BuscaNotaSaida.h"

#include <EdicaoNumero.h>
#include <GradeCampos.h>
#include <Projeto.h>
#include <RegrasNotaSaida.h>
#include <RotinasBanco.h>

#include <Abortar.h>
#include <Mensagens.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using plat::Decimal;

namespace {

// Where a code column finds its description. The table and column names are pasted into the SQL
// text, so they must stay constants written here; the code itself travels as a parameter.
struct TTabelaCodigo {
    const char* coluna;
    const char* tabela;
    const char* campoCodigo;
    const char* campoDescricao;
    const char* nome;
    // True binds the code as text, false as an integer. A CEST may begin with a zero, which an
    // integer would lose.
    bool texto;
};

// The CFOP is left out on purpose of lookup: it has a rule of its own, qrCadastrocfopChange, and
// MostrarDescricoes treats it apart. A row added here also needs its editor and description made
// in the constructor, because CodigoMudou uses the description field without testing it.
const TTabelaCodigo kCodigos[] = {
    {"cst", "cst_icms", "icm_codigo", "icm_descricao", "CST", false},
    {"csosn", "csosn_icms", "cso_codigo", "cso_descricao", "CSOSN", false},
    {"cst_pis", "cst_pis", "pis_codigo", "pis_descricao", "CST", false},
    {"cst_cofins", "cst_cofins", "cof_codigo", "cof_descricao", "CST", false},
    {"cst_ipi", "cst_ipi", "ipi_codigo", "ipi_descricao", "CST", false},
    {"cest", "cest", "cest_codigo", "cest_descricao", "CEST", true},
};

// Null for a column without a lookup table, such as quantidade or cfop; CampoMudou uses that
// answer to decide whether a changed column needs CodigoMudou.
const TTabelaCodigo* tabelaDe(const QString& coluna)
{
    for (const TTabelaCodigo& t : kCodigos)
        if (coluna == QLatin1String(t.coluna))
            return &t;
    return nullptr;
}

// Null, invalid and blank text are all empty, but a zero is not: a CST typed as 0 is a real code
// and must get its lookup.
bool vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || plat::VariantTexto(v).trimmed().isEmpty();
}

// The columns NovoRegistro sets to zero, so that a new line calculates with numbers instead of
// nulls. The line's total is absent because the recalculation writes it.
const char* const kColunasNumero[] = {
    "quantidade", "valor_unitario", "valor_desconto", "valor_despesas", "icms_aliq", "icms_aliq_reducao",
    "valor_base_icms", "valor_icms", "mvast", "icms_aliq_sub", "valor_base_icms_sub", "valor_icms_sub", "valor_icms_isento",
    "ipi_aliq", "valor_base_ipi", "valor_ipi", "peso_unitario_bruto", "peso_unitario_liquido",
    "valor_base_pis_cofins", "pis_aliq", "valor_pis", "cofins_aliq", "valor_cofins"};

// The tax groups of the form in their order, each with its fields: caption, editor, column and
// decimals. One base serves PIS and COFINS; it stands in the PIS group.
struct TCampoImposto {
    const char* rotulo = nullptr;
    const char* nome = nullptr;
    // Null marks a slot the group does not use. IPI fills three of its four slots, and the
    // constructor's loop skips the last one by this test.
    const char* coluna = nullptr;
    int casas = 2;
};

struct TGrupoImposto {
    const char* titulo;
    const char* nome;
    int pares;    // pairs a row inside the group
    int largura;  // pairs of the form's row it takes
    TCampoImposto campos[4];
};

// The widths fill the six pairs of a row exactly: ICMS 2, ST 2 and IPI 2 make the first, PIS 2,
// COFINS 1, Isentas 1 and weights 2 the second. The order here is also the order in which the
// fields are created and bound, so moving a group moves both.
const TGrupoImposto kImpostos[] = {
    {"ICMS", "gbICMS", 2, 2,
     {{"Alíq. ICMS", "edAliqICMS", "icms_aliq"}, {"Base ICMS", "edBaseICMS", "valor_base_icms"},
      {"Redução base", "edReducaoICMS", "icms_aliq_reducao"}, {"Valor ICMS", "edValorICMS", "valor_icms"}}},
    {"Substituição Tributária", "gbST", 2, 2,
     {{"MVA", "edMVA", "mvast"}, {"Alíq. ST", "edAliqST", "icms_aliq_sub"}, {"Base ST", "edBaseST", "valor_base_icms_sub"},
      {"Valor ST", "edValorST", "valor_icms_sub"}}},
    {"IPI", "gbIPI", 2, 2,
     {{"Alíq. IPI", "edAliqIPI", "ipi_aliq"}, {"Base IPI", "edBaseIPI", "valor_base_ipi"}, {"Valor IPI", "edValorIPI", "valor_ipi"}}},
    {"PIS", "gbPIS", 2, 2,
     {{"Base PIS/COFINS", "edBasePisCofins", "valor_base_pis_cofins"}, {"Alíq. PIS", "edAliqPIS", "pis_aliq"},
      {"Valor PIS", "edValorPIS", "valor_pis"}}},
    {"COFINS", "gbCOFINS", 1, 1, {{"Alíq. COFINS", "edAliqCOFINS", "cofins_aliq"}, {"Valor COFINS", "edValorCOFINS", "valor_cofins"}}},
    {"Isentas", "gbIsentas", 1, 1, {{"Isentas", "edIsentas", "valor_icms_isento"}}},
    {"Peso Unitário", "gbPesoUnitario", 2, 2,
     {{"Peso bruto", "edPesoBruto", "peso_unitario_bruto", 3}, {"Peso líquido", "edPesoLiquido", "peso_unitario_liquido", 3}}},
};

}  // namespace

TfrmDetalheNotaSaidaItem::TfrmDetalheNotaSaidaItem(QWidget* sender, int id_nota, int id_tabela)
    : TfrmModeloLinhaNotaSaida(sender, QStringLiteral("nota_saida_item"), id_nota, id_tabela)
{
    setObjectName(QStringLiteral("frmDetalheNotaSaidaItem"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saida - Item"));
    DefinirTamanho(980, 630);
    // Comes before anything that can recalculate or apply a product, since those use the regime,
    // the purpose and the state match read here.
    LerContexto(id_nota);

    // The product and its companions on top, then the line's values, its codes and its taxes each in
    // a group of its own; Enter walks the fields in that order.
    TGradeCampos g(pnPrincipal, 4);
    edProduto = g.TextoComBusca(QStringLiteral("Produto"), "edProduto", btBuscaProduto, "btBuscaProduto");
    edCodigoProduto = g.Leitura(QStringLiteral("Código"), "edCodigoProduto");
    edDescricaoProduto = g.Leitura(QStringLiteral("Descrição"), "edDescricaoProduto", 2);
    m_edits.insert(QStringLiteral("id_material"), edProduto);
    VincularCampo(QStringLiteral("id_material"), edProduto, QStringLiteral("Produto"), true, TTipoValor::Inteiro);
    edEstoque = g.Leitura(QStringLiteral("Estoque"), "edEstoque");
    // The texts are bound after the values and taxes, so that the save's checks keep their order.
    QList<std::function<void()>> vincularTextos;
    const auto texto = [&](const QString& rotulo, const char* nome, const QString& coluna, bool obrigatorio, int largura) {
        QLineEdit* e = g.Texto(rotulo, nome, largura);
        m_edits.insert(coluna, e);
        // Everything is captured by value because the parameters of this lambda are gone when the
        // list is run further down.
        vincularTextos << [this, coluna, e, rotulo, obrigatorio] { VincularCampo(coluna, e, rotulo, obrigatorio); };
    };
    texto(QStringLiteral("Unidade"), "edUnidade", QStringLiteral("unidade"), true, 1);
    texto(QStringLiteral("NCM"), "edNCM", QStringLiteral("ncm"), true, 1);
    texto(QStringLiteral("Cód. ANP"), "edANP", QStringLiteral("codigo_anp"), false, 1);
    texto(QStringLiteral("Serial"), "edSerial", QStringLiteral("serial"), false, 1);
    texto(QStringLiteral("Numeração"), "edNumeracao", QStringLiteral("numeracao"), false, 1);
    texto(QStringLiteral("Complemento"), "edComplemento", QStringLiteral("complemento_descricao"), false, 2);

    // A titled group of the form, `largura` pairs of the grid wide, with its own grid of `pares` pairs
    // a row.
    const auto grupo = [&](TGradeCampos& gr, const QString& titulo, const char* nome, int pares, int largura) {
        auto* caixa = new QGroupBox(titulo, gr.grade()->parentWidget());
        caixa->setObjectName(QString::fromLatin1(nome));
        gr.ColocarSozinho(caixa, largura);
        return TGradeCampos(caixa, pares);
    };
    {
        TGradeCampos v = grupo(g, QStringLiteral("Valores"), "gbValores", 4, 4);
        Numero(v, QStringLiteral("Quantidade"), "edQuantidade", QStringLiteral("quantidade"), 3);
        Numero(v, QStringLiteral("Valor unitário"), "edValorUnitario", QStringLiteral("valor_unitario"), 2);
        Numero(v, QStringLiteral("Desconto"), "edDesconto", QStringLiteral("valor_desconto"), 2);
        // This and the subtotal are not bound to a column: qrCadastroCalcFields writes their text
        // directly. The total is read only too, but it is bound and stored.
        edDescontoPerc = v.Leitura(QStringLiteral("Desconto %"), "edDescontoPerc");
        Numero(v, QStringLiteral("Outras Despesas"), "edDespesas", QStringLiteral("valor_despesas"), 2);
        edSubtotal = v.Leitura(QStringLiteral("Subtotal"), "edSubtotal");
        Numero(v, QStringLiteral("Total"), "edTotal", QStringLiteral("valor_total"), 2, true);
    }

    // Classificação: each code with its description, two codes a row.
    {
        TGradeCampos c = grupo(g, QStringLiteral("Classificação"), "gbClassificacao", 4, 4);
        const auto codigo = [&](const QString& rotulo, const char* nome, const QString& coluna, bool texto) {
            QPushButton* b = nullptr;
            // The names are built from the editor's: edCST gives the button btedCST and the
            // description edCSTDescricao. Each temporary text lives only until its call ends.
            QLineEdit* e = c.TextoComBusca(rotulo, nome, b, (QByteArray("bt") + nome).constData());
            m_edits.insert(coluna, e);
            // CFOP, CEST and CST IPI may stay empty as far as the binding goes. The IPI code
            // becomes necessary only with a rate above zero, which AntesSalvar checks.
            const bool obrigatorio = coluna == QLatin1String("cst") || coluna == QLatin1String("csosn")
                                     || coluna == QLatin1String("cst_pis") || coluna == QLatin1String("cst_cofins");
            VincularCampo(coluna, e, rotulo, obrigatorio, texto ? TTipoValor::Texto : TTipoValor::Inteiro);
            QLineEdit* d = c.Leitura(QString(), (QByteArray(nome) + "Descricao").constData());
            descricoes.insert(coluna, d);
            EditsValidacao << b;
            connect(b, &QPushButton::clicked, this, [this, coluna] { plat::ExecutarComando([this, coluna] { Buscar(coluna); }); });
        };
        codigo(QStringLiteral("CST"), "edCST", QStringLiteral("cst"), false);
        codigo(QStringLiteral("CFOP"), "edCFOP", QStringLiteral("cfop"), true);
        codigo(QStringLiteral("CSOSN"), "edCSOSN", QStringLiteral("csosn"), false);
        codigo(QStringLiteral("CST PIS"), "edCSTPIS", QStringLiteral("cst_pis"), false);
        codigo(QStringLiteral("CST COFINS"), "edCSTCOFINS", QStringLiteral("cst_cofins"), false);
        codigo(QStringLiteral("CEST"), "edCEST", QStringLiteral("cest"), true);
        codigo(QStringLiteral("CST IPI"), "edCSTIPI", QStringLiteral("cst_ipi"), false);
    }

    // The taxes, groups of two or one pairs wide, six pairs a row.
    auto* pnImpostos = new QWidget(pnPrincipal);
    g.ColocarSozinho(pnImpostos, 4);
    TGradeCampos impostos(pnImpostos, 6);
    impostos.grade()->setContentsMargins(0, 0, 0, 0);
    for (const TGrupoImposto& grupoImposto : kImpostos) {
        TGradeCampos campos = grupo(impostos, QString::fromUtf8(grupoImposto.titulo), grupoImposto.nome, grupoImposto.pares,
                                    grupoImposto.largura);
        for (const TCampoImposto& c : grupoImposto.campos)
            if (c.coluna)
                Numero(campos, QString::fromUtf8(c.rotulo), c.nome, QString::fromLatin1(c.coluna), c.casas);
    }

    for (const auto& vincular : vincularTextos)
        vincular();

    ckEfetuarCalculos = new QCheckBox(QStringLiteral("Efetuar cálculos de bases e impostos automaticamente"), pnPrincipal);
    ckEfetuarCalculos->setObjectName(QStringLiteral("ckEfetuarCalculos"));
    g.NovaLinha();
    g.ColocarSozinho(ckEfetuarCalculos, 4);
    VincularCampo(QStringLiteral("efetuar_calculos"), ckEfetuarCalculos, QStringLiteral("Efetuar cálculos"), false,
                  TTipoValor::Logico);
    EditsValidacao << btBuscaProduto;

    // Qt sends editingFinished when the field is left or Enter is pressed, even with the text
    // untouched, so CampoMudou has to find out for itself whether something changed. Text set by
    // code does not send it, which is why Definir calls CampoMudou directly.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QString coluna = it.key();
        connect(it.value(), &QLineEdit::editingFinished, this,
                [this, coluna] { plat::ExecutarComando([this, coluna] { CampoMudou(coluna); }); });
    }
    // Unlike editingFinished, toggled also fires when code changes the box. If that happens while
    // the record is being shown inside a recalculation, flag_calculando stops the second round.
    connect(ckEfetuarCalculos, &QCheckBox::toggled, this, [this] {
        plat::ExecutarComando([this] { CampoMudou(QStringLiteral("efetuar_calculos")); });
    });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaProdutoClick(); }); });
    Montado();
    // Only shows the product of an opened line. The rule for a changed product would copy prices,
    // codes and rates again over the ones saved.
    MostrarProduto();
    MostrarDescricoes();
    qrCadastroCalcFields();
    // What the record holds now counts as already handled. Without this, merely leaving the
    // product field of a saved line would look like a change and replace its values with the
    // product's.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        m_vistos.insert(it.key(), TemRegistro() ? qrCadastro->valor(it.key()) : QVariant());
}

void TfrmDetalheNotaSaidaItem::NovoRegistro()
{
    // The quantity is among these columns, so its 1 has to be set after the loop.
    for (const char* c : kColunasNumero)
        qrCadastro->definir(QString::fromLatin1(c), QVariant::fromValue(Decimal()));
    qrCadastro->definir(QStringLiteral("quantidade"), QVariant::fromValue(Decimal(1)));
    qrCadastro->definir(QStringLiteral("efetuar_calculos"), true);
    qrCadastro->definir(QStringLiteral("b_icms_retido"), false);
}

// Creates a decimal editor, places it and binds it. Registering it in m_edits under its column is
// what gets it connected to CampoMudou, refreshed in m_vistos and found again when a check must
// point at it. Quantity, unit price and total are the required ones.
QLineEdit* TfrmDetalheNotaSaidaItem::Numero(TGradeCampos& g, const QString& rotulo, const char* nome,
                                            const QString& coluna, int casas, bool somenteLeitura)
{
    auto* e = new TEdicaoNumero(g.grade()->parentWidget(), casas, false);
    g.Colocar(rotulo, e, nome);
    e->setReadOnly(somenteLeitura);
    m_edits.insert(coluna, e);
    const bool obrigatoria = coluna == QLatin1String("quantidade") || coluna == QLatin1String("valor_unitario")
                             || coluna == QLatin1String("valor_total");
    VincularCampo(coluna, e, rotulo, obrigatoria, TTipoValor::Decimal, casas);
    return e;
}

void TfrmDetalheNotaSaidaItem::LerContexto(int id_nota)
{
    plat::Consulta q;
    // The left joins keep the note when the company's city or the customer is missing. States are
    // compared without regard to case, with a missing one as empty text: SP and sp match, SP and a
    // missing state do not, and two missing ones do.
    q.definirSQL(QStringLiteral(
        "select coalesce(e.crt_codigo, 0) as regime, n.cfop, n.finalidade, "
        "upper(coalesce(est.est_003, '')) = upper(coalesce(c.uf, '')) as mesma_uf "
        "from nota_saida n join empresas e on e.emp_001 = n.id_empresa "
        "left join cidades cid on cid.cid_001 = e.cid_001 left join estados est on est.est_001 = cid.est_001 "
        "left join clientes c on c.emp_001 = n.id_empresa and c.cli_001 = n.id_cliente "
        "where n.id_nota_saida = :id and n.id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // Without a row the members keep the values they had before the call.
    if (q.vazia())
        return;
    regime_empresa = q.inteiro(QStringLiteral("regime"));
    cfop_nota = q.texto(QStringLiteral("cfop")).trimmed();
    finalidade_nota = q.inteiro(QStringLiteral("finalidade"));
    mesma_uf_cliente = q.logico(QStringLiteral("mesma_uf"));
}

QVariant TfrmDetalheNotaSaidaItem::Valor(const QString& coluna) const
{
    return TemRegistro() ? qrCadastro->valor(coluna) : QVariant();
}

// Puts a value into the record as if the user had typed it, so the column's rule and the
// recalculation follow. Outside editing it does nothing.
void TfrmDetalheNotaSaidaItem::Definir(const QString& coluna, const QVariant& valor)
{
    if (!EmEdicao())
        return;
    // Saves what is typed in the other editors first, since showing the record below would
    // overwrite it.
    LerEditores();
    qrCadastro->definir(coluna, valor);
    // Has to come before CampoMudou, which reads the editors again: with the old text still on
    // screen, that reading would undo the value just set.
    MostrarRegistro();
    CampoMudou(coluna);
}

// The single entry for a changed column. The rule runs only on a real change, but the
// recalculation runs each time and comes last, so it works with whatever the rule copied or
// erased. A new product, for example, first brings its price and rates, and then the taxes are
// calculated from them.
void TfrmDetalheNotaSaidaItem::CampoMudou(const QString& coluna)
{
    if (!EmEdicao())
        return;
    LerEditores();
    const QVariant agora = qrCadastro->valor(coluna);
    // The texts are compared, and emptiness besides, so that a null and a value with the same text
    // still count as different.
    const bool mudou = plat::VariantTexto(agora) != plat::VariantTexto(m_vistos.value(coluna))
                       || vazio(agora) != vazio(m_vistos.value(coluna));
    // Noted before the rule runs, so that the same column coming round again during the rule is
    // not seen as another change.
    m_vistos.insert(coluna, agora);
    if (mudou) {
        if (coluna == QLatin1String("id_material"))
            qrCadastroid_materialChange();
        else if (coluna == QLatin1String("cfop"))
            qrCadastrocfopChange();
        else if (tabelaDe(coluna))
            CodigoMudou(coluna);
    }
    qrCadastroCalcFields();
}

// Shows the record and marks its values as handled. Columns set by code therefore never start
// their own rules, and whoever sets a code column must refresh its description too. The record
// must already hold what was typed, or showing it discards the typing.
void TfrmDetalheNotaSaidaItem::Aplicar()
{
    MostrarRegistro();
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        m_vistos.insert(it.key(), qrCadastro->valor(it.key()));
}

// The subtotal is worked out for a line that is only being viewed as well; taxes, total and
// discount percentage only while editing. A quantity of 3 at 19.99 shows 59.97, before discount
// and expenses.
void TfrmDetalheNotaSaidaItem::qrCadastroCalcFields()
{
    if (!TemRegistro())
        return;
    const auto dec = [this](const char* c) { return plat::VariantDecimal(qrCadastro->valor(QString::fromLatin1(c))); };
    m_subtotal = notasaida::Moeda(dec("quantidade") * dec("valor_unitario"));
    edSubtotal->setText(m_subtotal.paraTextoBrasil(2, false));
    // Showing the record at the end of a calculation can set off signals that lead back here; the
    // flag ends that circle.
    if (flag_calculando)
        return;
    flag_calculando = true;
    try {
        if (EmEdicao()) {
            notasaida::TValoresItem v;
            v.quantidade = dec("quantidade");
            v.valor_unitario = dec("valor_unitario");
            v.valor_desconto = dec("valor_desconto");
            v.valor_despesas = dec("valor_despesas");
            v.cst = qrCadastro->valor(QStringLiteral("cst"));
            v.csosn = qrCadastro->valor(QStringLiteral("csosn"));
            v.cfop = qrCadastro->valor(QStringLiteral("cfop"));
            v.efetuar_calculos = plat::VariantLogico(qrCadastro->valor(QStringLiteral("efetuar_calculos")));
            v.icms_aliq = dec("icms_aliq");
            v.icms_aliq_reducao = dec("icms_aliq_reducao");
            v.pis_aliq = dec("pis_aliq");
            v.cofins_aliq = dec("cofins_aliq");
            v.ipi_aliq = dec("ipi_aliq");
            v.cst_pis = qrCadastro->valor(QStringLiteral("cst_pis"));
            v.cst_cofins = qrCadastro->valor(QStringLiteral("cst_cofins"));
            v.cst_ipi = qrCadastro->valor(QStringLiteral("cst_ipi"));
            // The substitution values go in as well as come out: what the calculation leaves alone
            // returns to the record unchanged.
            v.valor_base_icms_sub = dec("valor_base_icms_sub");
            v.icms_aliq_sub = dec("icms_aliq_sub");
            v.valor_icms_sub = dec("valor_icms_sub");
            notasaida::RecalcularItem(v, regime_empresa);
            const auto d = [this](const char* c, const Decimal& x) {
                qrCadastro->definir(QString::fromLatin1(c), QVariant::fromValue(x));
            };
            // With automatic calculation off, the bases and taxes in the record stay as typed, and
            // only the total and the discount percentage are renewed.
            if (v.efetuar_calculos) {
                d("valor_base_icms", v.valor_base_icms);
                d("valor_base_pis_cofins", v.valor_base_pis_cofins);
                d("valor_icms", v.valor_icms);
                d("valor_pis", v.valor_pis);
                d("valor_cofins", v.valor_cofins);
                d("valor_ipi", v.valor_ipi);
                d("valor_base_icms_sub", v.valor_base_icms_sub);
                d("valor_icms_sub", v.valor_icms_sub);
            }
            d("valor_total", v.valor_total);
            m_descontoPerc = v.valor_desconto_perc;
            edDescontoPerc->setText(m_descontoPerc.paraTextoBrasil(2, false));
            Aplicar();
        }
    } catch (...) {
        // Left set, the flag would make later recalculations stop at the guard, with the taxes and
        // total frozen for the rest of the form's life.
        flag_calculando = false;
        throw;
    }
    flag_calculando = false;
}

// Replaces the line's unit, codes, rates and price with the product's, then chooses the CFOP. It
// does not calculate: CampoMudou does that right after. An emptied product field leaves the other
// values alone.
void TfrmDetalheNotaSaidaItem::qrCadastroid_materialChange()
{
    const QVariant id = qrCadastro->valor(QStringLiteral("id_material"));
    if (vazio(id))
        return;
    plat::Consulta q;
    // The inner join makes a product without its unit count as not found. Stock is that of the
    // product's own sector, and a product with no stock row there shows 0.
    q.definirSQL(QStringLiteral(
        "select m.mat_003, m.mat_004, m.sit_001, u.uni_003, m.ncm, m.cst_consumidor, m.cest, m.cso_codigo, "
        "m.pis_codigo_saida, m.cof_codigo_saida, coalesce(m.icms, 0) as icms, coalesce(m.ipi, 0) as ipi, "
        "coalesce(m.pis, 0) as pis, coalesce(m.cofins, 0) as cofins, coalesce(m.mat_008, 0) as mat_008, m.codigo_anp, "
        "m.cfop_consumidor, m.cfop_venda_outra_uf, m.cfop_devolucao, m.cfop_devolucao_outra_uf, m.cfop_garantia, "
        "m.cfop_garantia_outra_uf, coalesce(s.quantidade, 0) as estoque "
        "from materiais m join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001 "
        "left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001 "
        "and s.id_setor = m.id_setor where m.mat_001 = :id and m.emp_001 = :emp"));
    q.parametro(QStringLiteral("id"), plat::VariantInteiro(id));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // The record is cleared and shown before Recusar, because the code after the calls counts on
    // Recusar not coming back. Aplicar also notes the empty product as handled, so typing the same
    // wrong number again is a change and is checked again.
    const auto limpar = [this](const QString& texto) {
        qrCadastro->definir(QStringLiteral("id_material"), QVariant());
        edDescricaoProduto->clear();
        edCodigoProduto->clear();
        Aplicar();
        Recusar(texto, edProduto);
    };
    if (q.vazia())
        limpar(QStringLiteral("Produto não encontrado!"));
    if (q.inteiro(QStringLiteral("sit_001")) == 3)
        limpar(QStringLiteral("Não é possível adicionar estes item pois o produto encontra-se inativo!"));
    // Nulls are copied too: a product without a CEST clears the one left by the product before it.
    // The rates and the price arrive as 0 instead, through the query's coalesce.
    const auto copiar = [&](const char* coluna, const char* campo) {
        qrCadastro->definir(QString::fromLatin1(coluna), q.valor(QString::fromLatin1(campo)));
    };
    edDescricaoProduto->setText(q.texto(QStringLiteral("mat_003")));
    edCodigoProduto->setText(q.texto(QStringLiteral("mat_004")));
    edEstoque->setText(q.decimal(QStringLiteral("estoque")).paraTextoBrasil(3, false));
    copiar("unidade", "uni_003");
    copiar("ncm", "ncm");
    copiar("cst", "cst_consumidor");
    copiar("cest", "cest");
    copiar("csosn", "cso_codigo");
    copiar("cst_pis", "pis_codigo_saida");
    copiar("cst_cofins", "cof_codigo_saida");
    copiar("icms_aliq", "icms");
    copiar("ipi_aliq", "ipi");
    copiar("pis_aliq", "pis");
    copiar("cofins_aliq", "cofins");
    copiar("valor_unitario", "mat_008");
    copiar("codigo_anp", "codigo_anp");
    notasaida::TCfopsProduto p;
    p.consumidor = q.texto(QStringLiteral("cfop_consumidor"));
    p.venda_outra_uf = q.texto(QStringLiteral("cfop_venda_outra_uf"));
    p.devolucao = q.texto(QStringLiteral("cfop_devolucao"));
    p.devolucao_outra_uf = q.texto(QStringLiteral("cfop_devolucao_outra_uf"));
    p.garantia = q.texto(QStringLiteral("cfop_garantia"));
    p.garantia_outra_uf = q.texto(QStringLiteral("cfop_garantia_outra_uf"));
    // The choice depends on the note's purpose and on whether company and customer share a state,
    // with the line's present CFOP and the note's also handed over. An empty answer is stored as
    // null.
    const QString cfop = notasaida::CfopDoProduto(finalidade_nota, mesma_uf_cliente, p,
                                                  plat::VariantTexto(qrCadastro->valor(QStringLiteral("cfop"))), cfop_nota);
    qrCadastro->definir(QStringLiteral("cfop"), cfop.isEmpty() ? QVariant() : QVariant(cfop));
    Aplicar();
    // The codes were set by code and marked as handled, so CodigoMudou will not run for them and
    // their descriptions are fetched here.
    MostrarDescricoes();
    // Must follow the copies above: for a CFOP without ICMS it replaces the CST and CSOSN just
    // taken from the product.
    if (notasaida::CfopSemICMS(cfop))
        qrCadastrocfopChange();
}

void TfrmDetalheNotaSaidaItem::MostrarProduto()
{
    const QVariant id = Valor(QStringLiteral("id_material"));
    if (vazio(id))
        return;
    plat::Consulta q;
    q.definirSQL(QStringLiteral(
        "select m.mat_003, m.mat_004, coalesce(s.quantidade, 0) as estoque from materiais m "
        "left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001 "
        "and s.id_setor = m.id_setor where m.mat_001 = :id and m.emp_001 = :emp"));
    q.parametro(QStringLiteral("id"), plat::VariantInteiro(id));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return;
    edDescricaoProduto->setText(q.texto(QStringLiteral("mat_003")));
    edCodigoProduto->setText(q.texto(QStringLiteral("mat_004")));
    edEstoque->setText(q.decimal(QStringLiteral("estoque")).paraTextoBrasil(3, false));
}

// Fetches the description of each code in the record and changes only the screen. An empty or
// unknown code shows a blank description, while CodigoMudou would erase the unknown code.
void TfrmDetalheNotaSaidaItem::MostrarDescricoes()
{
    for (auto it = descricoes.cbegin(); it != descricoes.cend(); ++it) {
        const QVariant v = TemRegistro() ? qrCadastro->valor(it.key()) : QVariant();
        QString descricao;
        if (!vazio(v)) {
            if (it.key() == QLatin1String("cfop")) {
                RetornaValorSQLTexto(descricao, QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :c"),
                                     {}, false, {plat::VariantTexto(v).trimmed()});
            } else if (const TTabelaCodigo* t = tabelaDe(it.key())) {
                RetornaValorSQLTexto(descricao,
                                     QStringLiteral("select %1 from %2 where %3 = :c")
                                         .arg(QLatin1String(t->campoDescricao), QLatin1String(t->tabela),
                                              QLatin1String(t->campoCodigo)),
                                     {}, false, {t->texto ? QVariant(plat::VariantTexto(v)) : QVariant(plat::VariantInteiro(v))});
            }
        }
        it.value()->setText(descricao);
    }
}

// Checks a code the user changed. If its table does not have it, the code is erased from the
// record, and Aplicar notes the empty value so that the same code typed again is looked up again.
void TfrmDetalheNotaSaidaItem::CodigoMudou(const QString& coluna)
{
    const TTabelaCodigo* t = tabelaDe(coluna);
    const QVariant v = qrCadastro->valor(coluna);
    if (!t || vazio(v)) {
        if (QLineEdit* d = descricoes.value(coluna))
            d->clear();
        return;
    }
    QString descricao;
    const bool achou = RetornaValorSQLTexto(
        descricao,
        QStringLiteral("select %1 from %2 where %3 = :c")
            .arg(QLatin1String(t->campoDescricao), QLatin1String(t->tabela), QLatin1String(t->campoCodigo)),
        QString::fromLatin1(t->nome), true, {t->texto ? QVariant(plat::VariantTexto(v)) : QVariant(plat::VariantInteiro(v))});
    if (!achou) {
        qrCadastro->definir(coluna, QVariant());
        descricoes.value(coluna)->clear();
        Aplicar();
        return;
    }
    descricoes.value(coluna)->setText(descricao);
}

// The CFOP is looked up as trimmed text and erased when unknown, in the same way as the other
// codes.
void TfrmDetalheNotaSaidaItem::qrCadastrocfopChange()
{
    const QString cfop = plat::VariantTexto(qrCadastro->valor(QStringLiteral("cfop"))).trimmed();
    QLineEdit* d = descricoes.value(QStringLiteral("cfop"));
    if (cfop.isEmpty()) {
        d->clear();
        return;
    }
    QString descricao;
    if (!RetornaValorSQLTexto(descricao, QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :c"),
                              QStringLiteral("CFOP"), true, {cfop})) {
        qrCadastro->definir(QStringLiteral("cfop"), QVariant());
        d->clear();
        Aplicar();
        return;
    }
    d->setText(descricao);
    // Both codes are set whatever the company's regime. This happens only when the CFOP or the
    // product changes, so a CST typed afterwards stays.
    if (notasaida::CfopSemICMS(cfop)) {
        qrCadastro->definir(QStringLiteral("cst"), 40);
        qrCadastro->definir(QStringLiteral("csosn"), 400);
        Aplicar();
        MostrarDescricoes();
    }
}

void TfrmDetalheNotaSaidaItem::btBuscaProdutoClick()
{
    if (!EmEdicao())
        return;
    const QVariant id = notasaida::BuscarProduto(this);
    // An invalid value means nothing was chosen, and the line stays as it is.
    if (id.isValid())
        Definir(QStringLiteral("id_material"), id);
}

void TfrmDetalheNotaSaidaItem::Buscar(const QString& coluna)
{
    if (!EmEdicao())
        return;
    const QVariant v = notasaida::BuscarCodigo(this, coluna);
    if (v.isValid())
        Definir(coluna, v);
}

// Recalculates first, so that the values about to be saved agree with the fields. Then an IPI rate
// of 5 with no CST IPI is refused, while a CST IPI of 0 is accepted because zero is not empty.
void TfrmDetalheNotaSaidaItem::AntesSalvar()
{
    qrCadastroCalcFields();
    const auto dec = [this](const char* c) { return plat::VariantDecimal(qrCadastro->valor(QString::fromLatin1(c))); };
    if (dec("ipi_aliq") > Decimal() && vazio(qrCadastro->valor(QStringLiteral("cst_ipi"))))
        Recusar(QStringLiteral("valores informado em ipi, cst_ipi precisa ser prenchido!"), m_edits.value(QStringLiteral("cst_ipi")));
}

void TfrmDetalheNotaSaidaItem::AntesGravar()
{
    const auto dec = [this](const char* c) { return plat::VariantDecimal(qrCadastro->valor(QString::fromLatin1(c))); };
    // Equal weights pass: net 1.000 with gross 1.000 is accepted, net 1.200 with gross 1.000 is
    // not.
    if (dec("peso_unitario_liquido") > dec("peso_unitario_bruto"))
        Recusar(QStringLiteral("O peso líquido informado deve ser menor que o peso bruto!"),
                m_edits.value(QStringLiteral("peso_unitario_liquido")));
    // A line may carry a discount or extra expenses, but not both above zero.
    if (dec("valor_desconto") > Decimal() && dec("valor_despesas") > Decimal())
        Recusar(QStringLiteral("Não é possível informar desconto e acréscimo simultâneamente no item!"),
                m_edits.value(QStringLiteral("valor_desconto")));
}
