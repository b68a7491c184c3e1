/*
 * Edits a payment form and guards the two codes it may point to, an account and a supplier. A code
 * reaches its edit by typing or through a search list, and both ways end in RegraCodigo(), which
 * shows the name beside it or refuses the code. The tick box for raising a title decides whether
 * these edits are open and makes the account compulsory on saving. AntesGravar() repeats the code
 * check on changed values, since a save can come before the edit has been left.
 */
#include "frmDetalheFormaPgto.h"

#include "GradeCampos.h"
#include "RegrasCadastro.h"

#include <Projeto.h>

#include <Abortar.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfrmDetalheFormaPgto::TfrmDetalheFormaPgto(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("formapgto"), QStringLiteral("emp_001"),
                                   QStringLiteral("for_001"), QStringLiteral("sit_001"), id)
{
    setObjectName(QStringLiteral("frmDetalheFormaPgto"));
    setWindowTitle(QStringLiteral("Cadastro de Forma de Pagamento"));
    DefinirTamanho(760, 330);
    TGradeCampos g(pnPrincipal, 2);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    edDataCadastro = g.Leitura(QStringLiteral("Data Cadastro"), "edDataCadastro");
    edDescricao = g.Texto(QStringLiteral("Descrição"), "edDescricao", 2);
    cbTipoSAT = g.Campo<QComboBox>(QStringLiteral("Tipo de forma de pagamento (SAT)"), "cbTipoSAT");
    // The stored code is the position plus one: Dinheiro is 1, Cheque 2 and Outros 11. Moving or
    // inserting an entry would change the meaning of codes already saved.
    const QStringList tipos = {QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Cartao de Crédito"),
                               QStringLiteral("Cartao de Débito"), QStringLiteral("Crédito Loja"),
                               QStringLiteral("Vale Alimentação"), QStringLiteral("Vale Refeição"),
                               QStringLiteral("Vale Presente"), QStringLiteral("Vale Combustivel"),
                               QStringLiteral("Vale"), QStringLiteral("Outros")};
    for (int i = 0; i < tipos.size(); ++i)
        cbTipoSAT->addItem(tipos.at(i), i + 1);
    cbBandeira = g.Campo<QComboBox>(QStringLiteral("Bandeira do cartão"), "cbBandeira");
    // Here the letter is stored and not the position, so the order is free. NovoRegistro() relies
    // on O being in the list.
    const QList<QPair<QString, QString>> bandeiras = {
        {QStringLiteral("M"), QStringLiteral("Master Card")}, {QStringLiteral("V"), QStringLiteral("Visa")},
        {QStringLiteral("A"), QStringLiteral("American Express")}, {QStringLiteral("O"), QStringLiteral("Outro")},
        {QStringLiteral("H"), QStringLiteral("HiperCard")}, {QStringLiteral("E"), QStringLiteral("Elo")},
        {QStringLiteral("D"), QStringLiteral("Diners")}};
    for (const auto& [codigo, nome] : bandeiras)
        cbBandeira->addItem(nome, codigo);
    edCodigoECF = g.Texto(QStringLiteral("Código ECF"), "edCodigoECF");
    ckTEF = new QCheckBox(QStringLiteral("Utiliza TEF"), pnPrincipal);
    ckTEF->setObjectName(QStringLiteral("ckTEF"));
    g.ColocarSozinho(ckTEF);
    ckFiado = new QCheckBox(QStringLiteral("Gera título financeiro"), pnPrincipal);
    ckFiado->setObjectName(QStringLiteral("ckFiado"));
    g.ColocarSozinho(ckFiado, 2);
    edConta = g.Texto(QStringLiteral("Conta"), "edConta");
    lbConta = new QLabel(pnPrincipal);
    lbConta->setObjectName(QStringLiteral("lbConta"));
    g.ColocarSozinho(lbConta);
    btBuscaConta = new QPushButton(QStringLiteral("..."), pnPrincipal);
    btBuscaConta->setObjectName(QStringLiteral("btBuscaConta"));
    g.ColocarSozinho(btBuscaConta);
    edFornecedor = g.Texto(QStringLiteral("Fornecedor"), "edFornecedor");
    lbFornecedor = new QLabel(pnPrincipal);
    lbFornecedor->setObjectName(QStringLiteral("lbFornecedor"));
    g.ColocarSozinho(lbFornecedor);
    btBuscaFornecedor = new QPushButton(QStringLiteral("..."), pnPrincipal);
    btBuscaFornecedor->setObjectName(QStringLiteral("btBuscaFornecedor"));
    g.ColocarSozinho(btBuscaFornecedor);
    edDias = g.Texto(QStringLiteral("Dias do cartão"), "edDias");
    edTaxa = g.Texto(QStringLiteral("Taxa"), "edTaxa");
    edDescricao->setMaxLength(40);
    // 0 to 99,99.
    edTaxa->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}([,][0-9]{0,2})?")), edTaxa));

    VincularCampo(QStringLiteral("for_002"), edDescricao, QStringLiteral("Descrição"), true);
    VincularCampo(QStringLiteral("sfi_codigo"), cbTipoSAT, QStringLiteral("Tipo de forma de pagamento (SAT)"), true,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("bandeira_cartao"), cbBandeira, QStringLiteral("Bandeira do cartão"));
    VincularCampo(QStringLiteral("codigo_ecf"), edCodigoECF, QStringLiteral("Código ECF"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("b_tef"), ckTEF, QStringLiteral("Utiliza TEF"), false, TTipoValor::Logico);
    VincularCampo(QStringLiteral("b_fiado"), ckFiado, QStringLiteral("Gera título financeiro"), false,
                  TTipoValor::Logico);
    VincularCampo(QStringLiteral("id_conta"), edConta, QStringLiteral("Conta"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("id_fornecedor"), edFornecedor, QStringLiteral("Fornecedor"), false,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("dias"), edDias, QStringLiteral("Dias do cartão"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("taxa"), edTaxa, QStringLiteral("Taxa"), false, TTipoValor::Decimal);

    // toggled also fires when the box is changed from code, so the edits follow a record being
    // shown as well as a click.
    connect(ckFiado, &QCheckBox::toggled, this, [this] { ckFiadoClick(); });
    // editingFinished comes on Enter or on leaving the edit, so a code is looked up once it is
    // complete and not at every key.
    connect(edConta, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { edContaChange(); }); });
    connect(edFornecedor, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { edFornecedorChange(); }); });
    connect(btBuscaConta, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btBuscaContaClick(); }); });
    connect(btBuscaFornecedor, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btBuscaFornecedorClick(); }); });
    Montado();
}

void TfrmDetalheFormaPgto::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("bandeira_cartao"), QStringLiteral("O"));
    qrCadastro->definir(QStringLiteral("codigo_ecf"), 1);
    qrCadastro->definir(QStringLiteral("b_tef"), false);
    qrCadastro->definir(QStringLiteral("b_fiado"), false);
    // b_devolucao, like the user and date columns below, has no bound control; this is where the
    // form gives it a value.
    qrCadastro->definir(QStringLiteral("b_devolucao"), false);
    qrCadastro->definir(QStringLiteral("dias"), 30);
    qrCadastro->definir(QStringLiteral("taxa"), QVariant::fromValue(plat::Decimal()));
    qrCadastro->definir(QStringLiteral("usu_001_1"), Projeto.iUsuario);
    qrCadastro->definir(QStringLiteral("dat_001_1"), QDateTime::currentDateTime());
}

void TfrmDetalheFormaPgto::EstadoMudou()
{
    TfrmModeloCadastroBackoffice::EstadoMudou();
    if (!EstaMontado())
        return;
    const QVariant data = TemRegistro() ? qrCadastro->valor(QStringLiteral("dat_001_1")) : QVariant();
    edDataCadastro->setText(data.isNull() || !data.isValid()
                                ? QString()
                                : plat::VariantDataHora(data).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // Without a record both codes count as 0, which empties the labels and spares the queries.
    const int conta = TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_conta"))) : 0;
    const int fornecedor = TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_fornecedor"))) : 0;
    lbConta->setText(conta > 0 ? cadastro::DescricaoConta(conta, Projeto.iEmp) : QString());
    lbFornecedor->setText(fornecedor > 0 ? cadastro::NomeFornecedorAtivo(fornecedor, Projeto.iEmp) : QString());
    // Called after the base method so that the state of these four controls is settled here, by
    // the box as well as by the editing state.
    ckFiadoClick();
}

// Both conditions are needed: a ticked box on a record that is only being browsed leaves the edits
// closed. Unticking closes them but keeps the codes they hold.
void TfrmDetalheFormaPgto::ckFiadoClick()
{
    const bool ligado = EmEdicao() && ckFiado->isChecked();
    // The casts give the list one element type; with mixed pointer types the loop could not deduce
    // it.
    for (QWidget* w : {static_cast<QWidget*>(edConta), static_cast<QWidget*>(btBuscaConta),
                       static_cast<QWidget*>(edFornecedor), static_cast<QWidget*>(btBuscaFornecedor)})
        w->setEnabled(ligado);
}

// Judges a code the caller has already looked up: encontrado is the name, or empty when there is
// none. A blank edit is tested first and accepted, because it too comes with an empty name
// although the code is optional. False means that the code was refused, its label cleared and the
// user told.
bool TfrmDetalheFormaPgto::RegraCodigo(QLineEdit* edit, QLabel* rotulo, const QString& nome, const QString& encontrado)
{
    if (edit->text().trimmed().isEmpty()) {
        rotulo->clear();
        return true;
    }
    if (!encontrado.isEmpty()) {
        rotulo->setText(encontrado);
        return true;
    }
    rotulo->clear();
    Avisar(nome + QStringLiteral(" não encontrada(o)!"));
    if (EmEdicao())
        edit->clear();
    return false;
}

// A number of 0 or less skips the query and goes on with an empty name, so a typed 0 gets the
// not-found message while a blank edit passes.
void TfrmDetalheFormaPgto::edContaChange()
{
    const int id = NumeroDoEditor(edConta);
    RegraCodigo(edConta, lbConta, QStringLiteral("Conta"), id > 0 ? cadastro::DescricaoConta(id, Projeto.iEmp) : QString());
}

void TfrmDetalheFormaPgto::edFornecedorChange()
{
    const int id = NumeroDoEditor(edFornecedor);
    RegraCodigo(edFornecedor, lbFornecedor, QStringLiteral("Fornecedor"),
                id > 0 ? cadastro::NomeFornecedorAtivo(id, Projeto.iEmp) : QString());
}

void TfrmDetalheFormaPgto::btBuscaContaClick()
{
    if (!EmEdicao())
        return;
    // The list offers entries with status 4, the value the account form saves for a ticked Ativo.
    const QVariant id = Escolher(QStringLiteral("select id_conta, descricao, sigla from conta"), {0, 1, 2},
                                 {QStringLiteral("Código"), QStringLiteral("Descricao"), QStringLiteral("Sigla")}, 0,
                                 QStringLiteral(" id_empresa=:id_empresa and id_situacao = 4"));
    if (!id.isValid())
        return;
    // setText() does not raise editingFinished, so the rule is called by hand to fill the label.
    edConta->setText(plat::VariantTexto(id));
    edContaChange();
}

void TfrmDetalheFormaPgto::btBuscaFornecedorClick()
{
    if (!EmEdicao())
        return;
    // The search is narrower than the table: this company's suppliers with status 4 that are
    // registered as legal persons, type J.
    const QVariant id = Escolher(QStringLiteral("select id_fornecedor, nome_fantasia, cnpj from fornecedor"), {0, 1, 2},
                                 {QStringLiteral("Código"), QStringLiteral("Razao Social"), QStringLiteral("CNPJ")}, 0,
                                 QStringLiteral(" id_empresa=:id_empresa and tipo_pessoa = 'J' and id_situacao = 4"));
    if (!id.isValid())
        return;
    edFornecedor->setText(plat::VariantTexto(id));
    edFornecedorChange();
}

void TfrmDetalheFormaPgto::AntesGravar()
{
    // An unchanged code is not looked up again below, so a payment form can still be saved when
    // the account it already had has since become inactive.
    const int conta = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_conta")));
    const int fornecedor = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_fornecedor")));
    // A code typed and saved without leaving its edit is checked here as on leaving it.
    if ((conta > 0 && qrCadastro->alterado(QStringLiteral("id_conta")) && !RegraCodigo(edConta, lbConta,
            QStringLiteral("Conta"), cadastro::DescricaoConta(conta, Projeto.iEmp)))
        || (fornecedor > 0 && qrCadastro->alterado(QStringLiteral("id_fornecedor"))
            && !RegraCodigo(edFornecedor, lbFornecedor, QStringLiteral("Fornecedor"),
                            cadastro::NomeFornecedorAtivo(fornecedor, Projeto.iEmp)))) {
        // RegraCodigo() has cleared the refused edit; reading the edits again takes the code out
        // of the record too, so a second save does not meet it.
        LerEditores();
        plat::Abort();
    }
    // A title needs an account to be raised on; the supplier stays optional. With the box ticked,
    // ckFiadoClick() has enabled the account edit, so it can take the focus.
    if (plat::VariantLogico(qrCadastro->valor(QStringLiteral("b_fiado"))) && conta <= 0) {
        Avisar(QStringLiteral("Informe a Conta forma de pagamento!"), plat::Icone::Informacao);
        edConta->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
}
