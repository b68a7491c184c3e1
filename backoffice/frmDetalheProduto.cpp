/*
 * Edits a product: its data, prices, tax codes, image and composition. MontarTela builds the
 * editors and binds them to columns of the record qrDetalhe. A finished edit goes to
 * EditorAlterado, which converts and compares it, then to DefinirCampo, which writes the record,
 * repaints the column and lets CampoAlterado run the price rule and the column's own check.
 * MudouEstado repaints the form and resets the buttons whenever the record opens, closes or
 * changes mode. The size names sit in a second record, qrTamanhos, which is edited and saved
 * together with the product. Composition lines do not wait for Salvar, so they need a product that
 * already exists.
 */
#include "frmDetalheProduto.h"

#include "ApoioCadastros.h"
#include "ApoioFormularios.h"
#include "frmDetalheFornecedor.h"
#include "Estoque.h"
#include "frmMovimentoEstoque.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmDetalheCategoria.h"
#include "frmDetalheUnidade.h"

#include <Abortar.h>
#include <Decimal.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>

using plat::Decimal;

namespace {

const char* const kTipos[][2] = {{"P", "Produto"},         {"I", "Insumo"},     {"S", "Serviço"},
                                 {"G", "Taxa de Entrega"}, {"X", "Taxa de Serviço"}, {"F", "Fabricação"},
                                 {"C", "Composição"},      {"B", "Beneficiamento"},  {"R", "Perda"},
                                 {"T", "Patrimônio"},      {"E", "Material de expediente"}};
// The position is the stored value: "Cozinha" is saved as 2 in mat_021. A new name belongs at the
// end, since one put in the middle would shift the meaning of products already saved, and the loop
// in MontarTela counts to 6 by hand.
const char* const kImpressoras[] = {"Nenhum", "Balcão", "Cozinha", "Bar", "Salao", "Ambiente"};
// This array and the two below run in parallel: index 2 is the name column tamanho_g, the code G
// and the price column valor_tam_g. Their order is also the column order on the form, and the
// loops over them count to 5.
const char* const kColunasTamanho[] = {"tamanho_p", "tamanho_m", "tamanho_g", "tamanho_gg", "tamanho_extra"};
const char* const kCodigosTamanho[] = {"P", "M", "G", "GG", "E"};
const char* const kPrecosTamanho[] = {"valor_tam_p", "valor_tam_m", "valor_tam_g", "valor_tam_gg", "valor_tam_extra"};

// A null column gives an empty text instead of a zero, so a price that was not filled in looks
// different from a price of zero. EditorAlterado keeps the same distinction on the way back.
QString textoDecimal(const QVariant& v, int casas)
{
    return v.isNull() ? QString() : plat::VariantDecimal(v).paraTextoBrasil(casas, false);
}

// The decimal pattern lets dots through as well and does not judge the shape of the number:
// "1,2,3" can be typed, and it is the conversion in EditorAlterado that decides. Both patterns
// match an empty text, so a field can be cleared.
void validadorNumerico(QLineEdit* e, bool decimais)
{
    // Digits and the decimal comma only: the minus key does nothing.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimais ? QStringLiteral("[0-9.,]*") : QStringLiteral("[0-9]*")), e));
}

QPushButton* botao(const QString& nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda);
    b->setObjectName(nome);
    return b;
}

}  // namespace

// The order of the steps matters: records and rule hooks first, then the widgets, then the lists,
// and the product last, because showing a record looks up editors and selects among combo entries
// that must already be there.
TfrmDetalheProduto::TfrmDetalheProduto(QWidget* sender, int id_material) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmDetalheProduto"));
    setWindowTitle(QStringLiteral("Cadastro de produtos"));
    cadastros::VerificarDireito(QStringLiteral("b_acesso_produtos"));

    // Two key columns, product and company. The abrir calls pass their values in this same order,
    // {id, Projeto.iEmp}.
    qrDetalhe = std::make_unique<plat::RegistroEditavel>(QStringLiteral("materiais"),
                                                         QStringList{QStringLiteral("mat_001"), QStringLiteral("emp_001")});
    // Keyed by company alone: there is one set of size names for the company, so renaming a size
    // while editing one product renames it for the others too.
    qrTamanhos = std::make_unique<plat::RegistroEditavel>(QStringLiteral("desc_tamanho_material"),
                                                          QStringList{QStringLiteral("id_empresa")});
    regra.ler = [this](const QString& coluna) { return plat::VariantDecimal(Valor(coluna)); };
    regra.lerTexto = [this](const QString& coluna) { return plat::VariantTexto(Valor(coluna)); };
    // The rule writes through DefinirCampo, so a computed price is shown at once in its editors.
    // That call also ends in regra.CampoAlterado, so the rule is entered again for the column it
    // has just written.
    regra.escrever = [this](const QString& coluna, const Decimal& valor) {
        DefinirCampo(coluna, QVariant::fromValue(valor));
    };
    regra.custoComposicao = [this] { return CustoComposicaoProduto(plat::VariantInteiro(Valor(QStringLiteral("mat_001")))); };
    regra.editando = [this] { return Editando(); };

    plat::Consulta empresa;
    empresa.definirSQL(QStringLiteral("select ramo_atividade, b_utiliza_margem_preco_prazo, margem_preco_prazo "
                                      "from empresas where emp_001 = :emp"));
    empresa.parametro(QStringLiteral("emp"), Projeto.iEmp);
    empresa.abrir();
    // Without a company row the members keep the values they had before.
    if (!empresa.vazia()) {
        exibe_atacado = empresa.inteiro(QStringLiteral("ramo_atividade")) != 0;
        regra.b_calcula_margem_preco_prazo = empresa.logico(QStringLiteral("b_utiliza_margem_preco_prazo"));
        regra.d_calculo_margem_prazo = empresa.decimal(QStringLiteral("margem_preco_prazo"));
    }

    // Combos are found through the bindings MontarTela makes, so the lists can be filled only
    // after it.
    MontarTela();
    PreencherListas();
    lbAtacado->setVisible(exibe_atacado);
    Edit(QStringLiteral("valor_atacado"))->setVisible(exibe_atacado);

    // The size names have to be loaded before the default-size combo, which shows them as its
    // captions.
    qrTamanhos->abrir({Projeto.iEmp});
    AtualizaComboTamamhoPadrao();
    if (id_material != 0) {
        Abrir(id_material);
        // Abrir has already set the buttons through MudouEstado, so passing true skips a second
        // ValidaBotoes; what remains is the composition page and the stock button of type C.
        AtualizarTipo(true);
    } else {
        m_aberto = true;
        btNovoClick();
    }
    bNovoReg = id_material == 0;
    regra.bDescCalculado = false;
}

// Qt deletes the child widgets in the QWidget base destructor, which runs after this class's
// members are destroyed. The slots connected to this object use those members, so the connections
// are cut here while both sides still exist.
TfrmDetalheProduto::~TfrmDetalheProduto()
{
    // The editors go after the record: freeing them takes the focus out of the one being typed in,
    // which finishes its editing, and its field rules would then read a record that is gone.
    for (QObject* filho : findChildren<QObject*>())
        disconnect(filho, nullptr, this, nullptr);
}

plat::Conexao& TfrmDetalheProduto::Conexao() const
{
    return *plat::Conexao::ouPrincipal(nullptr);
}

// Builds the pages and binds the editors with Vincular. The change signals are connected in one
// loop near the end that walks m_campos, so an editor bound after that loop would be shown but its
// changes would not reach the record.
void TfrmDetalheProduto::MontarTela()
{
    auto* raiz = new QVBoxLayout(pnPrincipal);
    pcPrincipal = new QTabWidget;
    raiz->addWidget(pcPrincipal);

    const auto edit = [](const QString& nome, int largura = 0) {
        auto* e = new QLineEdit;
        e->setObjectName(nome);
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    const auto combo = [](const QString& nome) {
        auto* c = new QComboBox;
        c->setObjectName(nome);
        return c;
    };
    const auto caixa = [](const QString& nome, const QString& legenda) {
        auto* c = new QCheckBox(legenda);
        c->setObjectName(nome);
        return c;
    };
    // Adds a decimal field with its caption and binds it. The suffix keeps object names distinct
    // when a column has a second editor: mat_012 gives ed_mat_012 and ed_mat_012_composicao. The
    // editor is returned so that the caller can make it read-only or find its label.
    const auto decimal = [&](QFormLayout* l, const char* coluna, const char* rotulo, int casas = 2,
                             const QString& sufixo = QString()) {
        QLineEdit* e = edit(QStringLiteral("ed_") + QString::fromLatin1(coluna) + sufixo, 120);
        validadorNumerico(e, true);
        l->addRow(QString::fromUtf8(rotulo), e);
        Vincular(QString::fromLatin1(coluna), e, TTipoCampo::Decimal, QString::fromUtf8(rotulo), casas);
        return e;
    };

    // Page "Dados cadastrais".
    tsDados = new QWidget;
    pcPrincipal->addTab(tsDados, QStringLiteral("Dados cadastrais"));
    auto* dados = new QGridLayout(tsDados);
    auto* gbId = new QGroupBox;
    auto* fid = new QFormLayout(gbId);
    // Read-only, since the key comes from the record and not from typing; LerEditores leaves
    // read-only editors out when it collects the form.
    QLineEdit* edId = edit(QStringLiteral("ed_mat_001"), 90);
    edId->setReadOnly(true);
    fid->addRow(QStringLiteral("ID"), edId);
    Vincular(QStringLiteral("mat_001"), edId, TTipoCampo::Inteiro, QStringLiteral("ID"));
    QLineEdit* edCodigo = edit(QStringLiteral("ed_mat_004"));
    edCodigo->setMaxLength(50);
    fid->addRow(QStringLiteral("Código"), edCodigo);
    // Maiusculas converts when the editing ends, not at each key: "ab12" turns into "AB12" once
    // the field is left.
    Vincular(QStringLiteral("mat_004"), edCodigo, TTipoCampo::Maiusculas, QStringLiteral("Código"));
    QLineEdit* edDescricao = edit(QStringLiteral("ed_mat_003"));
    edDescricao->setMaxLength(100);
    fid->addRow(QStringLiteral("Descrição"), edDescricao);
    Vincular(QStringLiteral("mat_003"), edDescricao, TTipoCampo::Maiusculas, QStringLiteral("Descrição"));
    QComboBox* cbTipo = combo(QStringLiteral("cb_tipo"));
    for (const auto& t : kTipos)
        cbTipo->addItem(QString::fromUtf8(t[1]), QString::fromLatin1(t[0]));
    fid->addRow(QStringLiteral("Tipo"), cbTipo);
    Vincular(QStringLiteral("tipo"), cbTipo, TTipoCampo::Lista, QStringLiteral("Tipo"));
    auto* linhaUnidade = new QHBoxLayout;
    QComboBox* cbUnidade = combo(QStringLiteral("cb_uni_001"));
    btIncluirUnidade = botao(QStringLiteral("btIncluirUnidade"), QStringLiteral("Incluir unidade de medida"));
    linhaUnidade->addWidget(cbUnidade, 1);
    linhaUnidade->addWidget(btIncluirUnidade);
    fid->addRow(QStringLiteral("Unidade"), linhaUnidade);
    Vincular(QStringLiteral("uni_001"), cbUnidade, TTipoCampo::Lista, QStringLiteral("Unidade"));
    auto* linhaCategoria = new QHBoxLayout;
    QComboBox* cbCategoria = combo(QStringLiteral("cb_cat_001"));
    btIncluirCategoria = botao(QStringLiteral("btIncluirCategoria"), QStringLiteral("Incluir categoria"));
    linhaCategoria->addWidget(cbCategoria, 1);
    linhaCategoria->addWidget(btIncluirCategoria);
    fid->addRow(QStringLiteral("Categoria"), linhaCategoria);
    Vincular(QStringLiteral("cat_001"), cbCategoria, TTipoCampo::Lista, QStringLiteral("Categoria"));
    QComboBox* cbSetor = combo(QStringLiteral("cb_id_setor"));
    fid->addRow(QStringLiteral("Setor de estoque"), cbSetor);
    Vincular(QStringLiteral("id_setor"), cbSetor, TTipoCampo::Lista, QStringLiteral("Setor"));
    auto* linhaFornecedor = new QHBoxLayout;
    QLineEdit* edFornecedor = edit(QStringLiteral("ed_id_fornecedor"), 80);
    // Digits alone can still be too large for an integer; EditorAlterado catches that case when it
    // converts the text.
    validadorNumerico(edFornecedor, false);
    btBuscaFornecedor = botao(QStringLiteral("btBuscaFornecedor"), QStringLiteral("..."));
    lbFornecedor = new QLabel;
    btIncluirFornecedor = botao(QStringLiteral("btIncluirFornecedor"), QStringLiteral("Incluir fornecedor"));
    linhaFornecedor->addWidget(edFornecedor);
    linhaFornecedor->addWidget(btBuscaFornecedor);
    linhaFornecedor->addWidget(lbFornecedor, 1);
    linhaFornecedor->addWidget(btIncluirFornecedor);
    fid->addRow(QStringLiteral("Fornecedor"), linhaFornecedor);
    Vincular(QStringLiteral("id_fornecedor"), edFornecedor, TTipoCampo::Inteiro, QStringLiteral("Fornecedor"));
    QLineEdit* edGtin = edit(QStringLiteral("ed_gtin"));
    edGtin->setMaxLength(50);
    fid->addRow(QStringLiteral("Gtin"), edGtin);
    Vincular(QStringLiteral("gtin"), edGtin, TTipoCampo::Maiusculas, QStringLiteral("Gtin"));
    QComboBox* cbImpressora = combo(QStringLiteral("cb_mat_021"));
    for (int i = 0; i < 6; ++i)
        cbImpressora->addItem(QString::fromUtf8(kImpressoras[i]), i);
    fid->addRow(QStringLiteral("Impressora de produção"), cbImpressora);
    Vincular(QStringLiteral("mat_021"), cbImpressora, TTipoCampo::Lista, QStringLiteral("Impressora de produção"));
    QLineEdit* edTempo = edit(QStringLiteral("ed_tempo_producao"), 80);
    validadorNumerico(edTempo, false);
    fid->addRow(QStringLiteral("Tempo de preparo"), edTempo);
    Vincular(QStringLiteral("tempo_producao"), edTempo, TTipoCampo::Inteiro, QStringLiteral("Tempo de preparo"));
    QComboBox* cbProducao = combo(QStringLiteral("cb_tipo_producao"));
    cbProducao->addItem(QStringLiteral("Próprio"), QStringLiteral("P"));
    cbProducao->addItem(QStringLiteral("Terceiros"), QStringLiteral("T"));
    fid->addRow(QStringLiteral("Produção"), cbProducao);
    Vincular(QStringLiteral("tipo_producao"), cbProducao, TTipoCampo::Lista, QStringLiteral("Produção"));
    for (const auto& [coluna, legenda] : {std::pair{"b_exige_alterar_preco_venda", "Altera valor do produto"},
                                          std::pair{"b_exige_70pc_valor_unit", "Mínimo de 70% do valor unitário na venda"},
                                          std::pair{"disponivel", "Disponível para venda"},
                                          std::pair{"naocobrar10porcento", "Não Cobrar 10%"}}) {
        QCheckBox* c = caixa(QStringLiteral("ck_") + QString::fromLatin1(coluna), QString::fromUtf8(legenda));
        fid->addRow(QString(), c);
        Vincular(QString::fromLatin1(coluna), c, TTipoCampo::Logico, QString::fromUtf8(legenda));
    }
    // Left out of Vincular on purpose of its behaviour: the column sit_001 holds 4 or 3 rather
    // than true or false, and switching off asks a question first. ckSituacaoClick and
    // AtualizarSituacao handle it instead.
    ckSituacao = caixa(QStringLiteral("ckSituacao"), QStringLiteral("Produto Ativo"));
    fid->addRow(QStringLiteral("Situação do produto"), ckSituacao);
    dados->addWidget(gbId, 0, 0, 3, 1);

    auto* gbPreco = new QGroupBox(QStringLiteral("Composição do preço"));
    auto* fpreco = new QFormLayout(gbPreco);
    decimal(fpreco, "mat_012", "Valor de custo");
    decimal(fpreco, "mat_018", "Lucro (%)");
    decimal(fpreco, "mat_008", "Valor de venda");
    decimal(fpreco, "mat_006", "Custo ingr.")->setReadOnly(true);
    decimal(fpreco, "valor_tabela2", "Valor a prazo");
    decimal(fpreco, "valor_atacado", "Valor Atacado");
    // Kept so that the constructor can hide the caption along with the field when the company does
    // not use the wholesale price; hiding the editor by itself would leave the caption standing in
    // the form layout.
    lbAtacado = qobject_cast<QLabel*>(fpreco->labelForField(Edit(QStringLiteral("valor_atacado"))));
    dados->addWidget(gbPreco, 0, 1);

    auto* gbEstoque = new QGroupBox(QStringLiteral("Estoque"));
    auto* festoque = new QFormLayout(gbEstoque);
    // Stock quantities carry three decimals, prices the default two.
    decimal(festoque, "mat_014", "Estoque Mínimo", 3);
    decimal(festoque, "mat_015", "Estoque Máximo", 3);
    lbEstoque = new QLabel;
    lbEstoque->setObjectName(QStringLiteral("lbEstoque"));
    festoque->addRow(QStringLiteral("Estoque no Setor"), lbEstoque);
    decimal(festoque, "rendimento", "Rendimento %")->setReadOnly(true);
    dados->addWidget(gbEstoque, 1, 1);

    QCheckBox* ckTamanho = caixa(QStringLiteral("ck_b_venda_tamanho"), QStringLiteral("Habilita venda por tamanho"));
    Vincular(QStringLiteral("b_venda_tamanho"), ckTamanho, TTipoCampo::Logico, QStringLiteral("Venda por tamanho"));
    gbTamanhos = new QGroupBox;
    auto* gtam = new QGridLayout(gbTamanhos);
    for (int i = 0; i < 5; ++i) {
        QLineEdit* nome = edit(QStringLiteral("ed_") + QString::fromLatin1(kColunasTamanho[i]));
        nome->setMaxLength(100);
        // The names belong to qrTamanhos and not to the product record, so they are kept in their
        // own list and have their own handler instead of a binding. The list index matches
        // kColunasTamanho.
        edNomesTamanho << nome;
        // Writes a size name when the field is left, provided the size record is open for editing.
        connect(nome, &QLineEdit::editingFinished, this, [this, i] {
            if (qrTamanhos->estado() == plat::RegistroEditavel::Estado::Editando
                || qrTamanhos->estado() == plat::RegistroEditavel::Estado::Inserindo) {
                const QString coluna = QString::fromLatin1(kColunasTamanho[i]);
                // Comparing first leaves the record untouched when the name did not change, which
                // matters because LerEditores fires this handler for all five names at every save.
                if (edNomesTamanho.at(i)->text() != plat::VariantTexto(qrTamanhos->valor(coluna)))
                    qrTamanhos->definir(coluna, edNomesTamanho.at(i)->text());
            }
        });
        QLineEdit* preco = edit(QStringLiteral("ed_") + QString::fromLatin1(kPrecosTamanho[i]), 100);
        validadorNumerico(preco, true);
        // The size code serves as the label, so a bad price under G is reported as "O valor do
        // campo G não é válido!".
        Vincular(QString::fromLatin1(kPrecosTamanho[i]), preco, TTipoCampo::Decimal, QString::fromLatin1(kCodigosTamanho[i]));
        gtam->addWidget(nome, 0, i);
        gtam->addWidget(preco, 1, i);
    }
    QComboBox* cbTamanho = combo(QStringLiteral("cb_tamanho_padrao"));
    gtam->addWidget(new QLabel(QStringLiteral("Tamanho padrão")), 2, 0);
    gtam->addWidget(cbTamanho, 2, 1, 1, 2);
    // Bound without entries; AtualizaComboTamamhoPadrao fills it from the size names.
    Vincular(QStringLiteral("tamanho_padrao"), cbTamanho, TTipoCampo::Lista, QStringLiteral("Tamanho padrão"));
    auto* vtam = new QVBoxLayout;
    vtam->addWidget(ckTamanho);
    vtam->addWidget(gbTamanhos);
    dados->addLayout(vtam, 2, 1);

    auto* gbBalanca = new QGroupBox(QStringLiteral("Informações Para Balança"));
    auto* fbal = new QFormLayout(gbBalanca);
    for (const auto& [coluna, legenda] : {std::pair{"b_peso_balanca", "Habilita venda por peso na balança"},
                                          std::pair{"b_exporta_peso_balanca", "Exporta peso para balança"}}) {
        QCheckBox* c = caixa(QStringLiteral("ck_") + QString::fromLatin1(coluna), QString::fromUtf8(legenda));
        fbal->addRow(QString(), c);
        Vincular(QString::fromLatin1(coluna), c, TTipoCampo::Logico, QString::fromUtf8(legenda));
    }
    QLineEdit* edValidade = edit(QStringLiteral("ed_dias_validade"), 60);
    // At most three digits, so the range is 0 to 999 days, or empty.
    edValidade->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edValidade));
    fbal->addRow(QStringLiteral("Dias de validade:"), edValidade);
    Vincular(QStringLiteral("dias_validade"), edValidade, TTipoCampo::Inteiro, QStringLiteral("Dias de validade"));
    decimal(fbal, "tara_balanca", "Tara:", 3);
    dados->addWidget(gbBalanca, 0, 2);

    auto* gbImagem = new QGroupBox(QStringLiteral("Imagem"));
    auto* limg = new QVBoxLayout(gbImagem);
    imgProduto = new QLabel;
    imgProduto->setObjectName(QStringLiteral("imgProduto"));
    imgProduto->setFixedSize(120, 120);
    imgProduto->setScaledContents(true);
    btImagem = botao(QStringLiteral("btImagem"), QStringLiteral("Carregar imagem"));
    limg->addWidget(imgProduto);
    limg->addWidget(btImagem);
    dados->addWidget(gbImagem, 1, 2, 2, 1);

    // Page "Informações Fiscais".
    tsFiscal = new QWidget;
    pcPrincipal->addTab(tsFiscal, QStringLiteral("Informações Fiscais"));
    auto* fiscal = new QGridLayout(tsFiscal);
    auto* gbIcms = new QGroupBox(QStringLiteral("ICMS"));
    auto* ficms = new QFormLayout(gbIcms);
    for (const auto& [coluna, legenda] : {std::pair{"orm_codigo", "Origem"}, std::pair{"cst_consumidor", "CFT (CST)"},
                                          std::pair{"cso_codigo", "CSOSN"}, std::pair{"pis_codigo_saida", "CST PIS"},
                                          std::pair{"cof_codigo_saida", "CST COFINS"}}) {
        QComboBox* c = combo(QStringLiteral("cb_") + QString::fromLatin1(coluna));
        ficms->addRow(QString::fromUtf8(legenda), c);
        Vincular(QString::fromLatin1(coluna), c, TTipoCampo::Lista, QString::fromUtf8(legenda));
    }
    // The three rates under one caption that gives their unit; a message still names each in full.
    auto* gbAliquotas = new QGroupBox(QStringLiteral("Alíquotas (%)"));
    gbAliquotas->setObjectName(QStringLiteral("gbAliquotas"));
    auto* faliq = new QFormLayout(gbAliquotas);
    // The full name goes in as the caption and is kept by Vincular for messages; the visible label
    // is then shortened. So the form shows "ICMS" under the group's "(%)" while an error still
    // says "ICMS (%)".
    for (const auto& [coluna, legenda, nome] : {std::tuple{"icms", "ICMS", "ICMS (%)"}, std::tuple{"pis", "PIS", "PIS (%)"},
                                                std::tuple{"cofins", "COFINS", "COFINS (%)"}})
        qobject_cast<QLabel*>(faliq->labelForField(decimal(faliq, coluna, nome)))->setText(QString::fromLatin1(legenda));
    ficms->addRow(gbAliquotas);
    decimal(ficms, "redbasecalcicms", "Red. Base de Calculo");
    auto* gbClass = new QGroupBox(QStringLiteral("Classificação"));
    auto* fclass = new QFormLayout(gbClass);
    auto* linhaNcm = new QHBoxLayout;
    QLineEdit* edNcm = edit(QStringLiteral("ed_ncm"), 120);
    edNcm->setMaxLength(10);
    validadorNumerico(edNcm, false);
    btBuscaNcm = botao(QStringLiteral("btBuscaNcm"), QStringLiteral("..."));
    linhaNcm->addWidget(edNcm);
    linhaNcm->addWidget(btBuscaNcm);
    fclass->addRow(QStringLiteral("NCM"), linhaNcm);
    // Digits but bound as text, because a leading zero counts: as an integer "01012100" would come
    // back as "1012100" and no longer match the NCM table.
    Vincular(QStringLiteral("ncm"), edNcm, TTipoCampo::Texto, QStringLiteral("NCM"));
    auto* linhaCest = new QHBoxLayout;
    QLineEdit* edCest = edit(QStringLiteral("ed_cest"), 120);
    edCest->setMaxLength(7);
    btBuscaCest = botao(QStringLiteral("btBuscaCest"), QStringLiteral("..."));
    linhaCest->addWidget(edCest);
    linhaCest->addWidget(btBuscaCest);
    fclass->addRow(QStringLiteral("CEST"), linhaCest);
    Vincular(QStringLiteral("cest"), edCest, TTipoCampo::Texto, QStringLiteral("CEST"));
    ficms->addRow(gbClass);
    fiscal->addWidget(gbIcms, 0, 0, 2, 1);
    auto* presets = new QVBoxLayout;
    btIsento = botao(QStringLiteral("btIsento"), QStringLiteral("Definir como Isento"));
    btTributado = botao(QStringLiteral("btTributado"), QStringLiteral("Definir como Tributado"));
    btST = botao(QStringLiteral("btST"), QStringLiteral("Definir como ST"));
    presets->addWidget(btIsento);
    presets->addWidget(btTributado);
    presets->addWidget(btST);
    presets->addStretch();
    fiscal->addLayout(presets, 0, 1);
    auto* gbCfop = new QGroupBox(QStringLiteral("CFOP"));
    auto* fcfop = new QFormLayout(gbCfop);
    for (const auto& [coluna, legenda] : {std::pair{"cfop_consumidor", "Venda"},
                                          std::pair{"cfop_venda_outra_uf", "Venda interestadual"},
                                          std::pair{"cfop_devolucao", "Devolução"},
                                          std::pair{"cfop_devolucao_outra_uf", "Devolução interestadual"},
                                          std::pair{"cfop_garantia", "Garantia"},
                                          std::pair{"cfop_garantia_outra_uf", "Garantia interestadual"}}) {
        QComboBox* c = combo(QStringLiteral("cb_") + QString::fromLatin1(coluna));
        fcfop->addRow(QString::fromUtf8(legenda), c);
        Vincular(QString::fromLatin1(coluna), c, TTipoCampo::Lista, QString::fromUtf8(legenda));
    }
    fiscal->addWidget(gbCfop, 0, 2);
    auto* gbOutros = new QGroupBox(QStringLiteral("Outros"));
    auto* foutros = new QFormLayout(gbOutros);
    QLineEdit* edAnp = edit(QStringLiteral("ed_codigo_anp"), 160);
    edAnp->setMaxLength(20);
    foutros->addRow(QStringLiteral("Código ANP"), edAnp);
    Vincular(QStringLiteral("codigo_anp"), edAnp, TTipoCampo::Texto, QStringLiteral("Código ANP"));
    fiscal->addWidget(gbOutros, 1, 2);

    // Page "Composição".
    tsComposicao = new QWidget;
    pcPrincipal->addTab(tsComposicao, QStringLiteral("Composição"));
    auto* comp = new QVBoxLayout(tsComposicao);
    // The six columns follow the order of the texts that CarregarGradeComposicao builds, so a
    // change here has to be made there too.
    grComposicao = new QTableWidget(0, 6);
    grComposicao->setObjectName(QStringLiteral("grComposicao"));
    grComposicao->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                             QStringLiteral("Quantidade"), QStringLiteral("Unidade"),
                                             QStringLiteral("Custo unit."), QStringLiteral("Custo total")});
    grComposicao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grComposicao->setSelectionBehavior(QAbstractItemView::SelectRows);
    grComposicao->horizontalHeader()->setStretchLastSection(true);
    comp->addWidget(grComposicao, 1);
    auto* gbBusca = new QGroupBox(QStringLiteral("Busca Ingrediente / Item de Composição"));
    auto* lbusca = new QHBoxLayout(gbBusca);
    edCodigoItem = edit(QStringLiteral("edCodigoItem"), 100);
    validadorNumerico(edCodigoItem, false);
    btBuscaItem = botao(QStringLiteral("btBuscaItem"), QStringLiteral("..."));
    lbItem = new QLabel;
    lbUnidadeItem = new QLabel;
    lbCustoItem = new QLabel;
    edQuantidade = edit(QStringLiteral("edQuantidade"), 100);
    validadorNumerico(edQuantidade, true);
    btInserirItem = botao(QStringLiteral("btInserirItem"), QStringLiteral("Inserir item"));
    btExcluirItem = botao(QStringLiteral("btExcluirItem"), QStringLiteral("Excluir item"));
    lbusca->addWidget(new QLabel(QStringLiteral("Código")));
    lbusca->addWidget(edCodigoItem);
    lbusca->addWidget(btBuscaItem);
    lbusca->addWidget(new QLabel(QStringLiteral("Item")));
    lbusca->addWidget(lbItem, 1);
    lbusca->addWidget(new QLabel(QStringLiteral("Unidade")));
    lbusca->addWidget(lbUnidadeItem);
    lbusca->addWidget(new QLabel(QStringLiteral("Custo unit.")));
    lbusca->addWidget(lbCustoItem);
    lbusca->addWidget(new QLabel(QStringLiteral("Quantidade")));
    lbusca->addWidget(edQuantidade);
    lbusca->addWidget(btInserirItem);
    lbusca->addWidget(btExcluirItem);
    comp->addWidget(gbBusca);
    auto* gbPrecoComposicao = new QGroupBox(QStringLiteral("Composição do preço"));
    auto* fprecoComp = new QFormLayout(gbPrecoComposicao);
    // The price block appears a second time on this page, bound to the same columns under other
    // object names. MostrarColuna repaints both editors of a column, so a price typed on one page
    // is also right on the other.
    const QString sufixo = QStringLiteral("_composicao");
    decimal(fprecoComp, "mat_012", "Valor de custo", 2, sufixo);
    decimal(fprecoComp, "mat_006", "Custo ingr. (composição)", 2, sufixo)->setReadOnly(true);
    decimal(fprecoComp, "mat_018", "Lucro (%)", 2, sufixo);
    decimal(fprecoComp, "mat_008", "Valor de venda", 2, sufixo);
    decimal(fprecoComp, "valor_tabela2", "Valor a prazo", 2, sufixo);
    comp->addWidget(gbPrecoComposicao);

    // Buttons, right to left.
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"));
    btEditar = NovoBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"));
    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"));
    btMovEstoque = NovoBotao(QStringLiteral("btMovEstoque"), QStringLiteral("Mov. Estoque"));

    // Handlers run inside plat::ExecutarComando because they can leave through plat::Abort or an
    // exception, as btSalvarClick does, and Qt does not support exceptions passing through its
    // signal delivery.
    const auto ligar = [this](QPushButton* b, std::function<void()> acao) {
        connect(b, &QPushButton::clicked, this, [acao = std::move(acao)] { plat::ExecutarComando(acao); });
    };
    ligar(btNovo, [this] { btNovoClick(); });
    ligar(btEditar, [this] { btEditarClick(); });
    ligar(btExcluir, [this] { btExcluirClick(); });
    ligar(btSalvar, [this] { btSalvarClick(); });
    ligar(btCancelar, [this] { btCancelarClick(); });
    ligar(btMovEstoque, [this] { btMovEstoqueClick(); });
    ligar(btIncluirCategoria, [this] { btIncluirCategoriaClick(); });
    ligar(btIncluirUnidade, [this] { btIncluirUnidadeClick(); });
    ligar(btIncluirFornecedor, [this] { btIncluirFornecedorClick(); });
    ligar(btBuscaFornecedor, [this] { btBuscaFornecedorClick(); });
    ligar(btBuscaNcm, [this] { btBuscaNcmClick(); });
    ligar(btBuscaCest, [this] { btBuscaCestClick(); });
    ligar(btIsento, [this] { AplicarPreset(produto::TPresetFiscal::Isento); });
    ligar(btTributado, [this] { AplicarPreset(produto::TPresetFiscal::Tributado); });
    ligar(btST, [this] { AplicarPreset(produto::TPresetFiscal::ST); });
    ligar(btImagem, [this] { btImagemClick(); });
    ligar(btInserirItem, [this] { btInserirItemClick(); });
    ligar(btBuscaItem, [this] { btBuscaItemClick(); });
    ligar(btExcluirItem, [this] { ExcluirItemComposicao(grComposicao->currentRow()); });
    // Connected to clicked, which setChecked does not emit. With toggled, the repaint in
    // AtualizarSituacao would call the handler again and could repeat its question.
    connect(ckSituacao, &QCheckBox::clicked, this, [this] { plat::ExecutarComando([this] { ckSituacaoClick(); }); });
    // Leaving the code field looks the component up, so the user needs no extra button after
    // typing a code.
    connect(edCodigoItem, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { CarregarComponente(); }); });

    // The handlers capture the index and not a reference, so they do not depend on where the list
    // keeps its elements.
    for (int i = 0; i < m_campos.size(); ++i) {
        QWidget* w = m_campos.at(i).editor;
        // While MostrarCampo fills an editor, m_mostrando holds this back. Check boxes need it:
        // toggled also fires on setChecked, and painting a record would otherwise count as the
        // user editing it.
        const auto alterado = [this, i] {
            if (!m_mostrando)
                plat::ExecutarComando([this, i] { EditorAlterado(m_campos.at(i)); });
        };
        if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::editingFinished, this, alterado);
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            connect(c, &QCheckBox::toggled, this, alterado);
        else if (auto* cb = qobject_cast<QComboBox*>(w))
            connect(cb, &QComboBox::activated, this, alterado);
    }
    // Enter moves to the next field, as Tab does; on a button it presses it.
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) {
        // Buttons keep Enter for pressing, and the composition grid and the form itself handle the
        // key on their own.
        if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || qobject_cast<QPushButton*>(campo)
            || campo == grComposicao || campo == this)
            return false;
        // Moving on takes the focus out of the field, which is what makes a line edit emit
        // editingFinished and so commits the typed value.
        focusNextChild();
        return true;
    });
    DefinirTamanho(1180, 700);
}

// Ties an editor to a column of the product record. The label is the field's name in error
// messages, and casas counts for decimals alone. The call order is also the order in which
// LerEditores checks the fields, so it decides which error the user meets first.
void TfrmDetalheProduto::Vincular(const QString& coluna, QWidget* editor, TTipoCampo tipo, const QString& rotulo,
                                  int casas)
{
    TCampo c;
    c.coluna = coluna;
    c.editor = editor;
    c.tipo = tipo;
    c.casas = casas;
    c.rotulo = rotulo;
    // The first editor of a column is the one its messages focus; a column shown twice has both kept alike.
    if (!m_indice.contains(coluna))
        m_indice.insert(coluna, m_campos.size());
    m_campos << c;
}

// Also called after a category or unit was added from this form. Refilling loses the selection, so
// those callers run MostrarCampos next. Units and categories are limited to situation 4: a product
// that still points to an inactive one finds no entry and shows a blank combo, while its record
// keeps the old value.
void TfrmDetalheProduto::PreencherListas()
{
    const QVariantList emp = {Projeto.iEmp};
    cadastros::PreencherCombo(Combo(QStringLiteral("uni_001")),
                              QStringLiteral("select uni_001, uni_003 || ' - ' || uni_002 from unidades "
                                             "where emp_001 = :emp and sit_001 = 4 order by uni_002"),
                              emp, false);
    cadastros::PreencherCombo(Combo(QStringLiteral("cat_001")),
                              QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :emp and sit_001 = 4 "
                                             "order by cat_002"),
                              emp, false);
    cadastros::PreencherCombo(Combo(QStringLiteral("id_setor")),
                              QStringLiteral("select id_setor, descricao from setor_estoque where id_empresa = :emp "
                                             "order by id_setor"),
                              emp, false);
    // Each code as the notes print it (a CST with its two digits, "00"), " - " and its description.
    const auto codigos = [](const char* tabela, const char* codigo, const char* descricao, int digitos = 0) {
        const QString c = QString::fromLatin1(codigo);
        // Pads just the printed code: with two digits, code 0 prints as "00 - " and its
        // description, while the first selected column stays the plain 0 that the product record
        // stores.
        const QString impresso = digitos > 0 ? QStringLiteral("lpad(%1::text, %2, '0')").arg(c).arg(digitos) : c;
        // The coalesce is needed because joining a null to a text gives null in SQL, and a code
        // without a description would lose its whole caption. Passing the four texts in one arg
        // call keeps a % inside one of them from being taken for a marker.
        return QStringLiteral("select %2, %4 || ' - ' || coalesce(%3, '') from %1 order by %2")
            .arg(QString::fromLatin1(tabela), c, QString::fromLatin1(descricao), impresso);
    };
    cadastros::PreencherCombo(Combo(QStringLiteral("orm_codigo")), codigos("origem_mercadoria", "orm_codigo", "orm_descricao"),
                              {}, true);
    cadastros::PreencherCombo(Combo(QStringLiteral("cst_consumidor")), codigos("cst_icms", "icm_codigo", "icm_descricao", 2),
                              {}, true);
    cadastros::PreencherCombo(Combo(QStringLiteral("cso_codigo")), codigos("csosn_icms", "cso_codigo", "cso_descricao"), {},
                              true);
    cadastros::PreencherCombo(Combo(QStringLiteral("pis_codigo_saida")), codigos("cst_pis", "pis_codigo", "pis_descricao", 2),
                              {}, true);
    cadastros::PreencherCombo(Combo(QStringLiteral("cof_codigo_saida")),
                              codigos("cst_cofins", "cof_codigo", "cof_descricao", 2), {}, true);
    for (const char* coluna : {"cfop_consumidor", "cfop_venda_outra_uf", "cfop_devolucao", "cfop_devolucao_outra_uf",
                               "cfop_garantia", "cfop_garantia_outra_uf"})
        cadastros::PreencherCombo(Combo(QString::fromLatin1(coluna)), codigos("cfop", "cfop_codigo", "cfop_descricao"), {},
                                  true);
}

// Returns the first editor bound to the column, or null when there is none. Edit, Combo and Caixa
// build on it and also give null when the editor is of another kind; callers that use the result
// directly rely on the column being bound in MontarTela.
QWidget* TfrmDetalheProduto::Editor(const QString& coluna) const
{
    const auto i = m_indice.constFind(coluna);
    return i == m_indice.constEnd() ? nullptr : m_campos.at(*i).editor;
}

QLineEdit* TfrmDetalheProduto::Edit(const QString& coluna) const
{
    return qobject_cast<QLineEdit*>(Editor(coluna));
}

QComboBox* TfrmDetalheProduto::Combo(const QString& coluna) const
{
    return qobject_cast<QComboBox*>(Editor(coluna));
}

QCheckBox* TfrmDetalheProduto::Caixa(const QString& coluna) const
{
    return qobject_cast<QCheckBox*>(Editor(coluna));
}

// m_aberto comes before the record's own state, so the form can count as closed while qrDetalhe
// still holds a row, as btExcluirClick needs.
TfrmDetalheProduto::TEstado TfrmDetalheProduto::Estado() const
{
    if (!m_aberto)
        return TEstado::Fechado;
    switch (qrDetalhe->estado()) {
    case plat::RegistroEditavel::Estado::Editando:
        return TEstado::Editando;
    case plat::RegistroEditavel::Estado::Inserindo:
        return TEstado::Inserindo;
    // A record that is itself closed ends up here as well, which is why ValidaBotoes checks for
    // that separately before it offers Editar or Excluir.
    default:
        return TEstado::Navegando;
    }
}

bool TfrmDetalheProduto::Editando() const
{
    const TEstado e = Estado();
    return e == TEstado::Editando || e == TEstado::Inserindo;
}

// Gives a null value while nothing is open, so the painting methods can run on an empty form
// without each testing the state first.
QVariant TfrmDetalheProduto::Valor(const QString& coluna) const
{
    if (!m_aberto || qrDetalhe->estado() == plat::RegistroEditavel::Estado::Fechado)
        return {};
    return qrDetalhe->valor(coluna);
}

// Loads a product and repaints the form around it. The page and button rules that depend on the
// type are not applied here; the constructor runs AtualizarTipo after this call.
void TfrmDetalheProduto::Abrir(int id)
{
    m_aberto = true;
    // 0 stands for no product found. btCancelarClick reopens the record from this id, and so does
    // the return from the stock movement.
    m_idAberto = qrDetalhe->abrir({id, Projeto.iEmp}) ? id : 0;
    MudouEstado();
    CarregarGradeComposicao();
}

// The single way in for a changed value, whether typed, picked in a search or computed by the
// price rule. The record is written first because the rule and the checks in CampoAlterado read it
// back through Valor; outside editing the call does nothing.
void TfrmDetalheProduto::DefinirCampo(const QString& coluna, const QVariant& valor)
{
    if (!Editando())
        return;
    qrDetalhe->definir(coluna, valor);
    MostrarColuna(coluna);
    CampoAlterado(coluna);
}

void TfrmDetalheProduto::CampoAlterado(const QString& coluna)
{
    // The price rule sees the change before the column's own check, which may end in plat::Abort
    // and leave the rest undone. Those checks clear a bad value straight in the record, not
    // through DefinirCampo, so they do not come back here for the same column.
    regra.CampoAlterado(coluna);
    if (coluna == QLatin1String("mat_004"))
        VerificarCodigo();
    else if (coluna == QLatin1String("ncm"))
        VerificarNcm();
    else if (coluna == QLatin1String("id_fornecedor"))
        AtualizarFornecedor();
    else if (coluna == QLatin1String("id_setor"))
        AtualizarEstoque();
    else if (coluna == QLatin1String("b_venda_tamanho"))
        gbTamanhos->setEnabled(plat::VariantLogico(Valor(coluna)));
    else if (coluna == QLatin1String("tipo"))
        AtualizarTipo(false);
}

// Turns the content of an editor into a value and passes it on if it differs from the record.
// Empty text becomes null. Unchanged values stop here, so leaving a field without typing does not
// run the price rule or a lookup such as the NCM check.
void TfrmDetalheProduto::EditorAlterado(const TCampo& c)
{
    if (!Editando())
        return;
    const QVariant atual = qrDetalhe->valor(c.coluna);
    QVariant novo;
    if (auto* e = qobject_cast<QLineEdit*>(c.editor)) {
        QString texto = e->text();
        if (c.tipo == TTipoCampo::Maiusculas)
            texto = texto.toUpper();
        const QString t = texto.trimmed();
        bool ok = true;
        if (!t.isEmpty()) {
            // Each kind converts in its own way: "3000000000" passes a digits-only validator but
            // fails toInt, and ok turns false. Plain text, in the default branch, keeps its outer
            // spaces; the other kinds work on the trimmed text.
            switch (c.tipo) {
            case TTipoCampo::Inteiro:
                novo = t.toInt(&ok);
                break;
            case TTipoCampo::Decimal:
                novo = QVariant::fromValue(Decimal::deTextoBrasil(t, &ok));
                break;
            case TTipoCampo::Maiusculas:
                novo = t;
                break;
            default:
                novo = texto;
            }
        }
        // The old value goes back into the field before the message appears, so if losing the
        // focus ends the editing again, the text matches the record and no second error follows.
        // The abort also stops a save that called this through LerEditores.
        if (!ok) {
            MostrarCampo(c);
            plat::MostrarMensagem(QStringLiteral("Atenção"),
                                  QStringLiteral("O valor do campo ") + c.rotulo + QStringLiteral(" não é válido!"),
                                  plat::Icone::Aviso);
            plat::Abort();
        }
        // Null equals null alone, so clearing a price of 0,00 is a change. Decimals compare as
        // numbers: "10" against a stored 10,00 is no change, whereas comparing the texts would
        // make it one.
        const bool igual = c.tipo == TTipoCampo::Decimal
                               ? (novo.isNull() == atual.isNull()
                                  && plat::VariantDecimal(novo) == plat::VariantDecimal(atual))
                               : (novo.isNull() == atual.isNull()
                                  && plat::VariantTexto(novo).trimmed() == plat::VariantTexto(atual).trimmed());
        if (igual) {
            // Repaints although nothing changed, to bring the typed text into its usual form: "10"
            // becomes "10,00".
            MostrarCampo(c);
            return;
        }
    } else if (auto* cx = qobject_cast<QCheckBox*>(c.editor)) {
        novo = cx->isChecked();
        // A null column does not count as false, so a box toggled to unchecked over a null still
        // writes an explicit false.
        if (!atual.isNull() && plat::VariantLogico(atual) == cx->isChecked())
            return;
    } else if (auto* cb = qobject_cast<QComboBox*>(c.editor)) {
        // No selection gives null, and so does an entry without data, such as the one for none.
        novo = cb->currentIndex() >= 0 ? cb->currentData() : QVariant();
        if (novo.isNull() == atual.isNull() && plat::VariantTexto(novo) == plat::VariantTexto(atual))
            return;
    }
    DefinirCampo(c.coluna, novo);
}

// Commits what is still in the line edits before a save; check boxes and combos have already done
// so when the user changed them. A value that does not convert aborts in EditorAlterado, and with
// it the save.
void TfrmDetalheProduto::LerEditores()
{
    for (const TCampo& c : std::as_const(m_campos))
        if (qobject_cast<QLineEdit*>(c.editor) && !qobject_cast<QLineEdit*>(c.editor)->isReadOnly())
            EditorAlterado(c);
    for (int i = 0; i < edNomesTamanho.size(); ++i)
        emit edNomesTamanho.at(i)->editingFinished();
}

// Paints one editor from the record. The flag is put back to its former value rather than to
// false, so a caller that had set it stays protected after the call.
void TfrmDetalheProduto::MostrarCampo(const TCampo& c)
{
    const QVariant v = Valor(c.coluna);
    const bool antes = m_mostrando;
    m_mostrando = true;
    if (auto* e = qobject_cast<QLineEdit*>(c.editor)) {
        // Trimming drops the padding a fixed-width column may carry.
        e->setText(c.tipo == TTipoCampo::Decimal ? textoDecimal(v, c.casas) : plat::VariantTexto(v).trimmed());
        // Moves a long text back to its beginning, since setText leaves the cursor at the end.
        e->setCursorPosition(0);
    } else if (auto* cx = qobject_cast<QCheckBox*>(c.editor)) {
        cx->setChecked(plat::VariantLogico(v));
    } else if (auto* cb = qobject_cast<QComboBox*>(c.editor)) {
        // Looks for the value among the item data, compared as text so that a number in the record
        // matches an entry of another type. Without a match the index stays -1 and the combo is
        // blank, which does not alter the record.
        int achado = -1;
        const QString texto = plat::VariantTexto(v).trimmed();
        for (int i = 0; i < cb->count() && achado < 0 && !v.isNull(); ++i)
            if (cb->itemData(i).isValid() && plat::VariantTexto(cb->itemData(i)) == texto)
                achado = i;
        // A null selects the first entry when that entry carries no data; in lists without such an
        // entry the combo stays blank.
        if (achado < 0 && v.isNull() && cb->count() > 0 && !cb->itemData(0).isValid())
            achado = 0;  // "(Nenhum)"
        cb->setCurrentIndex(achado);
    }
    m_mostrando = antes;
}

// Goes through all bindings instead of using m_indice, which knows a column's first editor alone;
// the prices repeated on the composition page would otherwise fall behind.
void TfrmDetalheProduto::MostrarColuna(const QString& coluna)
{
    for (const TCampo& c : std::as_const(m_campos))
        if (c.coluna == coluna)
            MostrarCampo(c);
}

// Repaints the whole form from the two records, including the parts without a binding: size names,
// supplier name, stock, situation and image. Needed after any step that writes the record
// directly, such as a fiscal preset or a save.
void TfrmDetalheProduto::MostrarCampos()
{
    for (const TCampo& c : std::as_const(m_campos))
        MostrarCampo(c);
    for (int i = 0; i < 5; ++i)
        edNomesTamanho.at(i)->setText(qrTamanhos->estado() == plat::RegistroEditavel::Estado::Fechado
                                          ? QString()
                                          : plat::VariantTexto(qrTamanhos->valor(QString::fromLatin1(kColunasTamanho[i]))));
    gbTamanhos->setEnabled(plat::VariantLogico(Valor(QStringLiteral("b_venda_tamanho"))));
    AtualizarFornecedor();
    AtualizarEstoque();
    AtualizarSituacao();
    MostrarImagem();
}

// To be called after the record opens, closes or changes mode. It lifts the stock block of type C,
// so a caller that may be left showing such a product runs AtualizarTipo afterwards to set it
// again.
void TfrmDetalheProduto::MudouEstado()
{
    m_movBloqueado = false;
    MostrarCampos();
    ValidaBotoes();
}

// Sets what can be clicked and typed from the state alone. The click handlers test these enabled
// flags or the state again, so calling a handler directly obeys the same limits as the button.
void TfrmDetalheProduto::ValidaBotoes()
{
    const TEstado e = Estado();
    const bool editando = e == TEstado::Editando || e == TEstado::Inserindo;
    // Estado gives Navegando for a closed record too, so the second test is what keeps Editar and
    // Excluir off when no row was found.
    const bool comLinha = e == TEstado::Navegando && qrDetalhe->estado() != plat::RegistroEditavel::Estado::Fechado;
    btNovo->setEnabled(!editando);
    btEditar->setEnabled(comLinha);
    btExcluir->setEnabled(comLinha);
    btSalvar->setEnabled(editando);
    btCancelar->setEnabled(editando);
    btMovEstoque->setEnabled(comLinha && !m_movBloqueado);
    btIncluirCategoria->setEnabled(editando);
    btIncluirUnidade->setEnabled(editando);
    btIncluirFornecedor->setEnabled(editando);
    // Composition needs Editando and not Inserindo: its lines are stored under the product's id,
    // and a new product has just a proposed one until it is saved.
    btInserirItem->setEnabled(e == TEstado::Editando);
    btExcluirItem->setEnabled(e == TEstado::Editando && grComposicao->rowCount() > 0);
    edCodigoItem->setEnabled(e == TEstado::Editando);
    edQuantidade->setEnabled(e == TEstado::Editando);
    btBuscaItem->setEnabled(e == TEstado::Editando);
    for (QPushButton* b : {btBuscaFornecedor, btBuscaNcm, btBuscaCest, btIsento, btTributado, btST, btImagem})
        b->setEnabled(editando);
    ckSituacao->setEnabled(editando);
    for (const TCampo& c : std::as_const(m_campos))
        c.editor->setEnabled(editando);
    for (QLineEdit* n : std::as_const(edNomesTamanho))
        n->setEnabled(editando);
    // Qt disables the children of a disabled group whatever their own flag, so the names and
    // prices enabled above stay blocked until the sale by size is ticked.
    gbTamanhos->setEnabled(plat::VariantLogico(Valor(QStringLiteral("b_venda_tamanho"))));
}

// Rebuilds the default-size list from the company's size names. The caption can change but the
// data stays the fixed code: with tamanho_g set to "Grande" the entry reads "Grande" and stores G;
// with a blank name it reads G.
void TfrmDetalheProduto::AtualizaComboTamamhoPadrao()
{
    QComboBox* cb = Combo(QStringLiteral("tamanho_padrao"));
    const bool antes = m_mostrando;
    m_mostrando = true;
    cb->clear();
    const bool temLinha = qrTamanhos->estado() != plat::RegistroEditavel::Estado::Fechado;
    for (int i = 0; i < 5; ++i) {
        QString nome = temLinha ? plat::VariantTexto(qrTamanhos->valor(QString::fromLatin1(kColunasTamanho[i]))) : QString();
        if (nome.trimmed().isEmpty())
            nome = QString::fromLatin1(kCodigosTamanho[i]);
        cb->addItem(nome, QString::fromLatin1(kCodigosTamanho[i]));
    }
    m_mostrando = antes;
    // Clearing the list dropped the selection, so the record's value is selected again.
    MostrarColuna(QStringLiteral("tamanho_padrao"));
}

void TfrmDetalheProduto::CalculaMargem(const QString& tipo)
{
    regra.CalculaMargem(tipo);
}

void TfrmDetalheProduto::AtualizarTipo(bool aoAbrir)
{
    const QString tipo = plat::VariantTexto(Valor(QStringLiteral("tipo"))).trimmed();
    const bool semComposicao = tipo == QLatin1String("P") || tipo == QLatin1String("I") || tipo.isEmpty();
    pcPrincipal->setTabVisible(pcPrincipal->indexOf(tsComposicao), !semComposicao);
    if (tipo == QLatin1String("C")) {
        // Remembered apart from the button, because a later ValidaBotoes would otherwise enable it
        // again.
        m_movBloqueado = true;
        btMovEstoque->setEnabled(false);
    } else if (!aoAbrir) {
        ValidaBotoes();
    }
}

// Anything but 4 is shown as inactive, a null from a closed form included.
void TfrmDetalheProduto::AtualizarSituacao()
{
    const bool ativo = plat::VariantInteiro(Valor(QStringLiteral("sit_001"))) == 4;
    ckSituacao->setChecked(ativo);
    ckSituacao->setText(ativo ? QStringLiteral("Produto Ativo") : QStringLiteral("Produto Inativo"));
}

// The click has already flipped the box by the time this runs, so each path ends by painting it
// again from the record, which is what counts. The new situation goes into the record and is saved
// with the product.
void TfrmDetalheProduto::ckSituacaoClick()
{
    if (!Editando()) {
        AtualizarSituacao();
        return;
    }
    const int situacao = plat::VariantInteiro(Valor(QStringLiteral("sit_001")));
    // Activating needs no question: 3, or any other value, becomes 4 at once. Going from 4 to 3
    // asks first, and on a No the repaint below ticks the box again.
    if (situacao != 4) {
        qrDetalhe->definir(QStringLiteral("sit_001"), 4);
    } else if (!ckSituacao->isChecked()
               && plat::PerguntarSimNao(QStringLiteral("Atenção"),
                                        QStringLiteral("Deseja realmente inativar o produto? Se inativar não será "
                                                       "possível fazer venda nesse produto."))) {
        qrDetalhe->definir(QStringLiteral("sit_001"), 3);
    }
    AtualizarSituacao();
}

// The constructor may have called btNovoClick before the window was visible, so the page and the
// focus are set once more here.
void TfrmDetalheProduto::FormShow()
{
    TfrmModelo::FormShow();
    pcPrincipal->setCurrentIndex(0);
    if (Estado() == TEstado::Inserindo)
        Edit(QStringLiteral("mat_004"))->setFocus();
}

// Brings the size record into a writable state next to the product. A closed record means the
// company has no size names yet, and a new row is started; one already being edited is left as it
// is.
void TfrmDetalheProduto::EditarTamanhos()
{
    using E = plat::RegistroEditavel::Estado;
    if (qrTamanhos->estado() == E::Navegando)
        qrTamanhos->editar();
    else if (qrTamanhos->estado() == E::Fechado)
        qrTamanhos->novo();
}

// Starts a product with proposed values. m_idAberto is not touched, so cancelling goes back to the
// product shown before, if there was one.
void TfrmDetalheProduto::btNovoClick()
{
    if (!btNovo->isEnabled() && m_aberto)
        return;
    m_aberto = true;
    qrDetalhe->novo();
    // Fills the record before anything is painted, the proposed id included; MudouEstado below
    // then shows the values.
    produto::ValoresNovoProduto(Conexao(), *qrDetalhe);
    // Kept to recognise a code that is still the proposed one in VerificarCodigo, and handed to
    // GravarProduto at the save.
    id_proposto = plat::VariantInteiro(qrDetalhe->valor(QStringLiteral("mat_001")));
    EditarTamanhos();
    MudouEstado();
    CarregarGradeComposicao();
    // Has to follow MudouEstado, which lifts the block this call sets for type C.
    AtualizarTipo(false);
    pcPrincipal->setCurrentIndex(0);
    Edit(QStringLiteral("mat_004"))->setFocus();
}

void TfrmDetalheProduto::btEditarClick()
{
    if (!btEditar->isEnabled())
        return;
    qrDetalhe->editar();
    EditarTamanhos();
    MudouEstado();
}

// Drops the changes of both records and reads them again from the database. A cancelled new
// product returns to the one open before it; with m_idAberto at 0 the form stays without a
// product. Composition lines already inserted or removed are not undone, as they were stored on
// their own.
void TfrmDetalheProduto::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    qrDetalhe->cancelar();
    qrTamanhos->cancelar();
    qrTamanhos->abrir({Projeto.iEmp});
    if (m_idAberto > 0)
        qrDetalhe->abrir({m_idAberto, Projeto.iEmp});
    MudouEstado();
    CarregarGradeComposicao();
    AtualizarTipo(false);
}

// Shows the message, moves to the field at fault and aborts. It does not return to the caller, and
// btSalvarClick depends on that to skip the save. A column without an editor on this form still
// gets its message, only without the focus.
void TfrmDetalheProduto::Falha(const QString& mensagem, const QString& coluna)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), mensagem, plat::Icone::Informacao);
    if (QWidget* w = Editor(coluna)) {
        if (w->isEnabled())
            w->setFocus();
    }
    plat::Abort();
}

// Checks that the typed code is free. An existing product with a code in use aborts here; a new
// one has the code cleared and gets false, so typing can go on.
bool TfrmDetalheProduto::VerificarCodigo()
{
    if (!Editando())
        return true;
    const bool novo = Estado() == TEstado::Inserindo;
    const QString codigo = plat::VariantTexto(Valor(QStringLiteral("mat_004")));
    // The proposed code follows the id the save draws, and is checked then.
    if (novo && codigo.trimmed() == QString::number(id_proposto))
        return true;
    // An existing product passes its own id along so that it is not reported as a duplicate of
    // itself; a new one passes 0.
    const auto outro =
        produto::ProdutoComCodigo(Conexao(), codigo, novo ? 0 : plat::VariantInteiro(Valor(QStringLiteral("mat_001"))));
    if (!outro)
        return true;
    plat::MostrarMensagem(QStringLiteral("Atenção"), produto::MensagemCodigoRepetido(*outro), plat::Icone::Informacao);
    // The duplicate stays in the record in this case, which is why btSalvarClick calls the check
    // again: the field itself no longer differs from the record and would not trigger it.
    if (!novo)
        plat::Abort();
    // Written straight to the record, since going through DefinirCampo would lead back into this
    // check.
    qrDetalhe->definir(QStringLiteral("mat_004"), QVariant());
    MostrarColuna(QStringLiteral("mat_004"));
    return false;
}

// Collects the editors, checks the product and saves it together with the size names. Any check
// that fails leaves through plat::Abort before GravarProduto, so the form stays in edit mode with
// the values typed so far.
void TfrmDetalheProduto::btSalvarClick()
{
    if (!btSalvar->isEnabled())
        return;
    // Takes the focus out of the field being typed in, so its editing ends before the form is
    // read.
    btSalvar->setFocus();
    LerEditores();
    VerificarCodigo();
    if (const auto falha = produto::VerificarProduto(Conexao(), *qrDetalhe))
        Falha(falha->mensagem, falha->coluna);
    // Read before the save, because the record's state may be different afterwards and the error
    // branch still needs to know.
    const bool novo = Estado() == TEstado::Inserindo;
    int id = 0;
    try {
        id = produto::GravarProduto(Conexao(), *qrDetalhe, qrTamanhos.get(), id_proposto);
    } catch (const produto::ECodigoRepetido& e) {
        MostrarCampos();
        plat::MostrarMensagem(QStringLiteral("Atenção"), produto::MensagemCodigoRepetido(e.outro), plat::Icone::Informacao);
        if (novo) {
            qrDetalhe->definir(QStringLiteral("mat_004"), QVariant());
            MostrarColuna(QStringLiteral("mat_004"));
        }
        Edit(QStringLiteral("mat_004"))->setFocus();
        plat::Abort();
    } catch (...) {
        // The attempt may have changed the record, so the editors are painted again before the
        // error goes on to the caller.
        MostrarCampos();
        throw;
    }
    bNovoReg = false;
    // From here on a cancel or a return from the stock form reopens the saved product, a newly
    // created one included.
    m_idAberto = id;
    // The size names may have been changed in this edit, and the combo shows them as captions.
    AtualizaComboTamamhoPadrao();
    MudouEstado();
    CarregarGradeComposicao();
    AtualizarTipo(false);
}

// Deletes the product after a confirmation, or offers to make it inactive when the deletion fails.
// Answering No to the first question closes the product on the form as well.
void TfrmDetalheProduto::btExcluirClick()
{
    if (!btExcluir->isEnabled())
        return;
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                               QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita"))) {
        m_aberto = false;
        MudouEstado();
        return;
    }
    // Read before m_aberto is cleared, since Valor returns null on a closed form and the id would
    // be lost.
    const int id = plat::VariantInteiro(Valor(QStringLiteral("mat_001")));
    // Whatever the answers, the product is closed on the form afterwards.
    m_aberto = false;
    MudouEstado();
    // A false result, as for a product already used elsewhere, leads to the second question; a Yes
    // there keeps the row and makes it inactive.
    if (!produto::ExcluirProduto(Conexao(), id)
        && plat::PerguntarSimNao(QStringLiteral("Atenção"),
                                 QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já "
                                                "tenha sido usado no sistema. Gostaria de inativar o item?"),
                                 plat::Icone::Erro))
        produto::InativarProduto(Conexao(), id);
    // Forgets the id, so a later cancel does not try to reopen a product that was just deleted.
    m_idAberto = 0;
    grComposicao->setRowCount(0);
    ValidaBotoes();
}

void TfrmDetalheProduto::btMovEstoqueClick()
{
    if (!btMovEstoque->isEnabled())
        return;
    AbrirMovimentoEstoque(this, plat::VariantInteiro(Valor(QStringLiteral("mat_001"))), QStringLiteral("M"));
    // Loads the product again, as the movement form may have changed its stock and other values
    // while it was open.
    Abrir(m_idAberto);
}

// The inner block destroys the category form before the lists are read again. The new category
// becomes available in the combo but is not selected: MostrarCampos selects what the product had
// before.
void TfrmDetalheProduto::btIncluirCategoriaClick()
{
    if (!btIncluirCategoria->isEnabled())
        return;
    {
        TfrmDetalheCategoria f(this, 0);
        plat::ExecModal(&f);
    }
    PreencherListas();
    MostrarCampos();
}

// Works like the category button: the unit is added to the list, and the product's own unit stays
// selected.
void TfrmDetalheProduto::btIncluirUnidadeClick()
{
    if (!btIncluirUnidade->isEnabled())
        return;
    {
        TfrmDetalheUnidade f(this, 0);
        plat::ExecModal(&f);
    }
    PreencherListas();
    MostrarCampos();
}

void TfrmDetalheProduto::btIncluirFornecedorClick()
{
    if (!Editando())
        return;
    // 0 means the supplier form was closed without saving, and the product keeps its supplier. A
    // saved id goes through DefinirCampo, which also looks up the name.
    const int id = AbrirDetalheFornecedor(this, 0);
    if (id > 0)
        DefinirCampo(QStringLiteral("id_fornecedor"), id);
}

void TfrmDetalheProduto::btBuscaFornecedorClick()
{
    if (!Editando())
        return;
    // Offers active suppliers of the company, the same condition AtualizarFornecedor uses, so a
    // supplier picked here is found again when its name is looked up.
    const auto escolhido = cadastros::EscolherRegistro(
        this, QStringLiteral("select id_fornecedor, nome_fantasia, razao_social from fornecedor"), {0, 1, 2},
        {QStringLiteral("Código "), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão Social")}, 1,
        QStringLiteral("id_empresa = :id_empresa and id_situacao = 4"));
    if (escolhido)
        DefinirCampo(QStringLiteral("id_fornecedor"), plat::VariantInteiro(*escolhido));
}

// Shows the supplier's name beside its number. If the supplier is inactive or belongs to another
// company, the label stays empty; while merely viewing a product the stored number is left alone.
void TfrmDetalheProduto::AtualizarFornecedor()
{
    const QVariant id = Valor(QStringLiteral("id_fornecedor"));
    if (id.isNull() || plat::VariantInteiro(id) == 0) {
        lbFornecedor->clear();
        return;
    }
    QString nome;
    const bool avisar = Editando() && !m_mostrando;
    if (RetornaValorSQLTexto(nome,
                             QStringLiteral("select nome_fantasia from fornecedor where id_fornecedor = :id and "
                                            "id_empresa = :emp and id_situacao = 4"),
                             QStringLiteral("Fornecedor"), avisar, {plat::VariantInteiro(id), Projeto.iEmp})) {
        lbFornecedor->setText(nome);
    } else {
        lbFornecedor->clear();
        // During editing an unknown number is also removed from the record, straight and without
        // DefinirCampo, so this method is not called again for it.
        if (avisar) {
            qrDetalhe->definir(QStringLiteral("id_fornecedor"), QVariant());
            MostrarColuna(QStringLiteral("id_fornecedor"));
        }
    }
}

// Shows the quantity of the product in the chosen stock sector and is called again when the sector
// changes. Without a sector, or without a row for it, the quantity keeps its initial value; no
// message is shown.
void TfrmDetalheProduto::AtualizarEstoque()
{
    Decimal quantidade;
    const QVariant setor = Valor(QStringLiteral("id_setor"));
    if (!setor.isNull())
        RetornaValorSQLReal(quantidade,
                            QStringLiteral("select quantidade from setor_estoque_material where id_empresa = :emp and "
                                           "id_material = :id and id_setor = :setor"),
                            {}, false, {Projeto.iEmp, Valor(QStringLiteral("mat_001")), setor});
    lbEstoque->setText(quantidade.paraTextoBrasil(3));
}

// Checks the NCM against the table and proposes a CEST for it. An empty code is accepted.
void TfrmDetalheProduto::VerificarNcm()
{
    const QString ncm = plat::VariantTexto(Valor(QStringLiteral("ncm"))).trimmed();
    if (ncm.isEmpty() || !Editando())
        return;
    if (!produto::NcmExiste(Conexao(), ncm)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("NCM não encontrado!"), plat::Icone::Aviso);
        // The bad code is removed before the abort, so neither the record nor the editor keeps it
        // and a later save does not carry it.
        qrDetalhe->definir(QStringLiteral("ncm"), QVariant());
        MostrarColuna(QStringLiteral("ncm"));
        plat::Abort();
    }
    QString cest;
    // The ordering makes the lowest CEST of the NCM the proposal. It replaces the one on the form;
    // when the table has none for this NCM, the CEST stays as it was.
    if (RetornaValorSQLTexto(cest, QStringLiteral("select cest_codigo from cest where ncm_codigo = :ncm order by cest_codigo"),
                             QStringLiteral("CEST para o NCM informado"), true, {ncm}))
        DefinirCampo(QStringLiteral("cest"), cest);
}

void TfrmDetalheProduto::btBuscaNcmClick()
{
    if (!Editando())
        return;
    const auto escolhido =
        cadastros::EscolherRegistro(this, QStringLiteral("select ncm, descricao from ibpt"), {0, 1},
                                    {QStringLiteral("NCM"), QStringLiteral("Descrição")}, 1, QString());
    if (escolhido)
        DefinirCampo(QStringLiteral("ncm"), plat::VariantTexto(*escolhido));
}

void TfrmDetalheProduto::btBuscaCestClick()
{
    if (!Editando())
        return;
    const auto escolhido = cadastros::EscolherRegistro(
        this, QStringLiteral("select cest_codigo, ncm_codigo, cest_descricao from cest"), {0, 1, 2},
        {QStringLiteral("CEST"), QStringLiteral("NCM"), QStringLiteral("Descrição")}, 2, QString());
    if (escolhido)
        DefinirCampo(QStringLiteral("cest"), plat::VariantTexto(*escolhido));
}

// The preset writes several columns directly into the record, without CampoAlterado, so the whole
// form is painted afterwards. Nothing is stored until Salvar.
void TfrmDetalheProduto::AplicarPreset(produto::TPresetFiscal preset)
{
    if (!Editando())
        return;
    produto::AplicarPresetFiscal(*qrDetalhe, preset);
    MostrarCampos();
}

void TfrmDetalheProduto::btImagemClick()
{
    if (!Editando())
        return;
    QFileDialog dialogo(this, QStringLiteral("Imagem do produto"));
    dialogo.setObjectName(QStringLiteral("dlgImagemProduto"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"));
    // An accepted dialog can still come back with no file, and first() must not be called on an
    // empty list.
    if (plat::ExecModal(&dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    DefinirImagem(dialogo.selectedFiles().first());
}

// Decodes the file before accepting it, so a file that is not a readable image leaves the previous
// picture in place. The record receives the path, and MostrarImagem loads the picture from there.
void TfrmDetalheProduto::DefinirImagem(const QString& arquivo)
{
    if (!Editando())
        return;
    if (cadastros::LerImagem(arquivo).isNull()) {
        cadastros::AvisarImagemInvalida();
        plat::Abort();
    }
    qrDetalhe->definir(QStringLiteral("arquivo_img"), arquivo);
    MostrarImagem();
}

void TfrmDetalheProduto::MostrarImagem()
{
    const QImage imagem = cadastros::LerImagem(plat::VariantTexto(Valor(QStringLiteral("arquivo_img"))));
    // No path, or a file that can no longer be read, gives an empty picture box without a message.
    if (imagem.isNull())
        imgProduto->clear();
    else
        imgProduto->setPixmap(QPixmap::fromImage(imagem));
}

// Fills the grid from the database and not from the record, so it shows the stored lines. While
// inserting it stays empty, because mat_001 is then just a proposed number.
void TfrmDetalheProduto::CarregarGradeComposicao()
{
    grComposicao->setRowCount(0);
    const int id = plat::VariantInteiro(Valor(QStringLiteral("mat_001")));
    if (id > 0 && Estado() != TEstado::Inserindo) {
        // Each line is valued at the component product's own cost.
        plat::Consulta q;
        // The left joins keep a line visible even if its component or unit is gone, and the
        // coalesce values it at zero instead of null. A cost of 2.50 with a quantity of 0.400
        // gives a total of 1.00.
        q.definirSQL(QStringLiteral(
            "select mc.id_composicao, m.mat_004, m.mat_003, mc.quantidade, u.uni_003, coalesce(m.mat_012, 0) as custo, "
            "coalesce(m.mat_012, 0) * coalesce(mc.quantidade, 0) as total from materiais_composicao mc "
            "left join materiais m on m.mat_001 = mc.codigo_sistema and m.emp_001 = mc.id_empresa "
            "left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
            "where mc.id_material = :id and mc.id_empresa = :emp order by m.mat_003, mc.id_composicao"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        for (; !q.fim(); q.proximo()) {
            const int linha = grComposicao->rowCount();
            grComposicao->insertRow(linha);
            const QStringList textos = {q.texto(QStringLiteral("mat_004")), q.texto(QStringLiteral("mat_003")),
                                        q.decimal(QStringLiteral("quantidade")).paraTextoBrasil(3),
                                        q.texto(QStringLiteral("uni_003")),
                                        q.decimal(QStringLiteral("custo")).paraTextoBrasil(2),
                                        q.decimal(QStringLiteral("total")).paraTextoBrasil(2)};
            for (int i = 0; i < textos.size(); ++i) {
                auto* item = new QTableWidgetItem(textos.at(i));
                // The first cell carries the line's key; ExcluirItemComposicao reads it from there
                // to know which row to delete.
                if (i == 0)
                    item->setData(Qt::UserRole, q.inteiro(QStringLiteral("id_composicao")));
                grComposicao->setItem(linha, i, item);
            }
        }
    }
    // The row count may have changed since ValidaBotoes last ran, so this one button is decided
    // again here.
    btExcluirItem->setEnabled(Estado() == TEstado::Editando && grComposicao->rowCount() > 0);
}

// Follows an insertion or removal of a line. The lines are already stored, while a price the rule
// changes goes into the record being edited and is saved, or dropped, with the product.
void TfrmDetalheProduto::AtualizarComposicao()
{
    CarregarGradeComposicao();
    CalculaMargem(QStringLiteral("C"));
}

// Runs whenever the code field is left with a code in it, so passing through it again looks the
// component up anew and resets the quantity. An empty code returns early and keeps the component
// already found.
void TfrmDetalheProduto::CarregarComponente()
{
    if (Estado() != TEstado::Editando)
        return;
    const QString codigo = edCodigoItem->text().trimmed();
    if (codigo.isEmpty())
        return;
    // Assigned even when nothing is found, so btInserirItemClick cannot insert the component of an
    // earlier search under a wrong code.
    m_componente = produto::BuscarComponente(Conexao(), codigo);
    if (!m_componente) {
        lbItem->clear();
        lbUnidadeItem->clear();
        lbCustoItem->clear();
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Item não encontrado!"), plat::Icone::Informacao);
        // Once cleared, the field can be left again without repeating the message.
        edCodigoItem->clear();
        edCodigoItem->setFocus();
        plat::Abort();
    }
    lbItem->setText(m_componente->descricao);
    lbUnidadeItem->setText(m_componente->unidade);
    lbCustoItem->setText(m_componente->custo.paraTextoBrasil(2));
    // Proposes one unit, written with the three decimals used for quantities.
    edQuantidade->setText(QStringLiteral("1,000"));
}

void TfrmDetalheProduto::btBuscaItemClick()
{
    if (Estado() != TEstado::Editando)
        return;
    // Lists active products of the company and returns the code, column 0, which is what the code
    // field expects.
    const auto escolhido = cadastros::EscolherRegistro(
        this,
        QStringLiteral("select m.mat_004, m.mat_003, u.uni_003, m.mat_012, m.mat_014, m.tipo from materiais m "
                       "left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"),
        {0, 1, 2, 3, 4, 5},
        {QStringLiteral("Código"), QStringLiteral("Item"), QStringLiteral("Unidade"), QStringLiteral("Valor Custo"),
         QStringLiteral("Estoque Min."), QStringLiteral("Tipo")},
        1, QStringLiteral("m.emp_001 = :id_empresa and m.sit_001 = 4"));
    if (escolhido) {
        edCodigoItem->setText(plat::VariantTexto(*escolhido));
        // Called directly because setText does not emit editingFinished.
        CarregarComponente();
    }
}

// Adds the component found by CarregarComponente to the product. The line is stored at this click,
// without waiting for Salvar.
void TfrmDetalheProduto::btInserirItemClick()
{
    if (!btInserirItem->isEnabled())
        return;
    if (!m_componente) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Não foi informado nenhum item a adicionar!"),
                              plat::Icone::Informacao);
        edCodigoItem->setFocus();
        plat::Abort();
    }
    bool ok = false;
    const Decimal quantidade = Decimal::deTextoBrasil(edQuantidade->text().trimmed(), &ok);
    // A text that is not a number becomes an empty optional, so it gets the same refusal and
    // message as a number the rule does not accept.
    if (!produto::QuantidadeComposicaoValida(ok ? std::optional<Decimal>(quantidade) : std::nullopt)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Quantidade inválida!"), plat::Icone::Informacao);
        edQuantidade->setFocus();
        plat::Abort();
    }
    produto::InserirItemComposicao(Conexao(), plat::VariantInteiro(Valor(QStringLiteral("mat_001"))), *m_componente,
                                   quantidade);
    // Emptied after use, so a second click asks for an item instead of inserting the same one
    // twice.
    m_componente.reset();
    edCodigoItem->clear();
    lbItem->clear();
    lbUnidadeItem->clear();
    lbCustoItem->clear();
    edQuantidade->clear();
    edCodigoItem->setFocus();
    AtualizarComposicao();
}

// currentRow gives -1 when no row is selected, and the range test turns that into no action. The
// deletion takes effect at once, and cancelling the product's edit does not bring the line back.
void TfrmDetalheProduto::ExcluirItemComposicao(int linha)
{
    if (Estado() != TEstado::Editando || linha < 0 || linha >= grComposicao->rowCount())
        return;
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                               QStringLiteral("Deseja excluir o registro? Esta ação não pode ser desfeita!")))
        return;
    produto::ExcluirItemComposicao(Conexao(), plat::VariantInteiro(Valor(QStringLiteral("mat_001"))),
                                   grComposicao->item(linha, 0)->data(Qt::UserRole).toInt());
    AtualizarComposicao();
}
