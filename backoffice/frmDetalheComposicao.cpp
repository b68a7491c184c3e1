/*
 * Edits one ingredient or composition item, with its cost, minimum stock, yield, unit and stock
 * sector. The constructor builds the fields, fills the combos and binds the fields to columns of
 * the record; the overridden methods then add this register's own rules to the base form's
 * handling. The stock in the sector is not part of that record: it is read from its own table and
 * only shown in a label. Stock is changed through the separate movement window, after which the
 * record is read again.
 */
#include "frmDetalheComposicao.h"

#include "ApoioCadastros.h"
#include "Estoque.h"
#include "frmMovimentoEstoque.h"
#include "Projeto.h"
#include "RotinasBanco.h"

#include <Abortar.h>
#include <Decimal.h>
#include <Mensagens.h>

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using plat::Decimal;

TfrmDetalheComposicao::TfrmDetalheComposicao(QWidget* sender, int id_tabela)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("composicao"), QStringLiteral("id_empresa"),
                                QStringLiteral("id_composicao"), QStringLiteral("id_situacao"), id_tabela, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalheComposicao"));
    setWindowTitle(QStringLiteral("Cadastro de Ingrediente/Item de Composição"));
    auto* layout = new QFormLayout(pnPrincipal);
    edDescricao = cadastros::NovoCampo(layout, QStringLiteral("edDescricao"), QStringLiteral("Descrição"));
    edDescricao->setMaxLength(100);
    edCodigoRef = cadastros::NovoCampo(layout, QStringLiteral("edCodigoRef"), QStringLiteral("Código de Referência"));
    edCodigoRef->setMaxLength(50);
    edValorCusto = cadastros::NovoCampo(layout, QStringLiteral("edValorCusto"), QStringLiteral("Valor Custo"));
    edEstoqueMinimo = cadastros::NovoCampo(layout, QStringLiteral("edEstoqueMinimo"), QStringLiteral("Estoque Mínimo"));
    edRendimento = cadastros::NovoCampo(layout, QStringLiteral("edRendimento"), QStringLiteral("Rendimento %"));
    cbUnidade = new QComboBox;
    cbUnidade->setObjectName(QStringLiteral("cbUnidade"));
    layout->addRow(QStringLiteral("Unidade de Medida"), cbUnidade);
    cbSetor = new QComboBox;
    cbSetor->setObjectName(QStringLiteral("cbSetor"));
    layout->addRow(QStringLiteral("Setor de estoque"), cbSetor);
    lbEstoqueSetor = new QLabel;
    lbEstoqueSetor->setObjectName(QStringLiteral("lbEstoqueSetor"));
    layout->addRow(QStringLiteral("Estoque no setor"), lbEstoqueSetor);

    // The first column is the stored key and the second the visible text, built from uni_003 and
    // uni_002. The list is ordered by uni_002, the second half of that text, so it does not look
    // sorted by its beginning.
    cadastros::PreencherCombo(cbUnidade,
                              QStringLiteral("select uni_001, uni_003 || ' - ' || uni_002 from unidades "
                                             "where emp_001 = :emp and sit_001 = 4 order by uni_002"),
                              {Projeto.iEmp}, false);
    cadastros::PreencherCombo(cbSetor,
                              QStringLiteral("select id_setor, descricao from setor_estoque where id_empresa = :emp "
                                             "order by id_setor"),
                              {Projeto.iEmp}, false);
    // Read once, when the form is created; a later change to the company's setting reaches only
    // forms opened after it. DentroDaGravacao depends on this flag.
    RetornaValorSQLLogico(atualiza_custo,
                          QStringLiteral("select b_atualiza_custo_material_composicao from empresas where emp_001 = :emp"),
                          {}, false, {Projeto.iEmp});

    btMovEstoque = NovoBotao(QStringLiteral("btMovEstoque"), QStringLiteral("Mov. Estoque"));
    connect(btMovEstoque, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btMovEstoqueClick(); }); });
    // Connected after the combo was filled, so filling it does not run the stock query. From here
    // on each change of index does, whether made by the user or by code.
    connect(cbSetor, &QComboBox::currentIndexChanged, this, [this] { AtualizarEstoqueSetor(); });

    // Each entry names a table that refers to the item, the column there that holds its id and the
    // column of the company.
    usos = {{QStringLiteral("materiais_composicao"), QStringLiteral("id_composicao"), QStringLiteral("id_empresa")},
            {QStringLiteral("movimento_estoque_composicao"), QStringLiteral("id_composicao"), QStringLiteral("id_empresa")}};
    // The column names used here are the ones the other methods read back through qrCadastro, such
    // as valor_custo and id_composicao, so a renamed column must be changed in both places.
    VincularCampo(QStringLiteral("descricao"), edDescricao, QStringLiteral("Descrição"));
    VincularCampo(QStringLiteral("codigo_ref"), edCodigoRef, QStringLiteral("Código de Referência"));
    VincularCampo(QStringLiteral("valor_custo"), edValorCusto, QStringLiteral("Valor Custo"), false, TTipoValor::Decimal);
    VincularCampo(QStringLiteral("estoque_minimo"), edEstoqueMinimo, QStringLiteral("Estoque Mínimo"), false,
                  TTipoValor::Decimal, 3);
    VincularCampo(QStringLiteral("rendimento"), edRendimento, QStringLiteral("Rendimento %"), false, TTipoValor::Decimal);
    VincularCampo(QStringLiteral("id_unidade"), cbUnidade, QStringLiteral("Unidade de Medida"), true);
    VincularCampo(QStringLiteral("id_setor"), cbSetor, QStringLiteral("Setor de estoque"), true);
    DefinirTamanho(520, 300);
    // Stays last, once the widgets, combo lists and bindings above exist.
    RegistroMontado();
}

void TfrmDetalheComposicao::NovoRegistro()
{
    // A new item starts at a yield of 100 percent. Decimal is not a type QVariant knows by itself,
    // hence fromValue.
    qrCadastro->definir(QStringLiteral("rendimento"), QVariant::fromValue(Decimal(100)));
}

void TfrmDetalheComposicao::AntesGravar()
{
    // Zero is accepted and -0,01 is refused. The value is taken from the record, not from the text
    // in the field, so the typed cost must have reached the record by now.
    if (plat::VariantDecimal(qrCadastro->valor(QStringLiteral("valor_custo"))) < Decimal(0)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("O valor do campo Valor Custo não é válido!"),
                              plat::Icone::Aviso);
        edValorCusto->setFocus();
        plat::Abort();
    }
}

void TfrmDetalheComposicao::DentroDaGravacao()
{
    // Old and new cost are not compared: with the setting on, the products' cost is updated even
    // when only the description was changed. The id comes from the record, not from the
    // constructor's id_tabela.
    if (atualiza_custo)
        AtualizarCustoComposicaoProdutos(plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_composicao"))));
}

void TfrmDetalheComposicao::EstadoMudou()
{
    // Relies on the pointer being null until the constructor has made the button.
    if (!btMovEstoque)
        return;
    // A movement needs a stored item, so the button is off while the record is being inserted or
    // edited.
    btMovEstoque->setEnabled(Estado() == TEstado::Navegando && TemRegistro());
    AtualizarEstoqueSetor();
}

void TfrmDetalheComposicao::AtualizarEstoqueSetor()
{
    if (!lbEstoqueSetor)
        return;
    Decimal quantidade;
    // Uses the sector selected in the combo, even if that choice is not saved yet, so the user can
    // look at the stock of another sector before saving.
    const QVariant setor = cbSetor->currentData();
    // Without a record or a selected sector no query runs and the label shows the initial value of
    // quantidade. Three places are shown, so 2.5 reads "2,500".
    if (TemRegistro() && setor.isValid())
        RetornaValorSQLReal(quantidade,
                            QStringLiteral("select quantidade from setor_estoque_composicao where id_composicao = :id "
                                           "and id_setor = :setor and id_empresa = :emp"),
                            {}, false,
                            {qrCadastro->valor(QStringLiteral("id_composicao")), setor, Projeto.iEmp});
    lbEstoqueSetor->setText(quantidade.paraTextoBrasil(3));
}

void TfrmDetalheComposicao::btMovEstoqueClick()
{
    // Repeats the button's condition for calls that do not come from a click.
    if (!btMovEstoque->isEnabled() || !TemRegistro())
        return;
    AbrirMovimentoEstoque(this, plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_composicao"))), QStringLiteral("C"));
    // Follows the movement window so that the form shows what was changed there.
    Reler();
}
