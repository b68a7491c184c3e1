/*
 * Edits one existing instalment in a dialog that closes once the save or the cancellation is done.
 * The base class holds the record in qrCadastro and the editors are bound to its columns; this
 * class adds the supplier and account lookups, the checks in AntesGravar and the test in
 * DentroDaGravacao that the instalment is still open. Salvar and Sair wrap the base's button
 * handlers and then close the form. The two lookup methods serve typing, the search buttons and
 * the check before saving alike, so all three accept the same codes.
 */
#include "frmControleContasPagarEditar.h"

#include "ApoioFormularios.h"
#include "ContasPagar.h"
#include "EdicaoNumero.h"
#include "GradeCampos.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// Returns the first column of the row found for this id in the current company. The SQL passed in
// must contain both :id and :emp. An empty result stands for "not found", so a row whose name is
// empty counts as missing too.
QString nome(const QString& sql, int id)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id"), id);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return q.vazia() ? QString() : plat::VariantTexto(q.valor(0));
}

const QString kNomeFornecedor = QStringLiteral("select nome_fantasia from fornecedor where id_fornecedor = :id and id_empresa = :emp");
// Finds only accounts marked b_pagar with id_situacao 4. Any other account has no name here, which
// leaves its label blank and makes edContaChange refuse it.
const QString kNomeConta =
    QStringLiteral("select descricao from conta where b_pagar and id_situacao=4 and id_conta = :id and id_empresa = :emp");

}  // namespace

// Creates the editors, binds each to its column of cpagar and replaces the base's handlers for
// saving and cancelling. The id must be that of an existing instalment, since this form does not
// create one.
TfrmControleContasPagarEditar::TfrmControleContasPagarEditar(QWidget* sender, int id_cpagar)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("cpagar"), QStringLiteral("id_empresa"), QStringLiteral("id_cpagar"),
                                   QStringLiteral("id_situacao"), id_cpagar, false, true, false)
{
    setObjectName(QStringLiteral("frmControleContasPagarEditar"));
    setWindowTitle(QStringLiteral("Editar Conta a Pagar"));
    DefinirTamanho(640, 330);
    gerar_chave = false;
    TGradeCampos g(pnPrincipal, 2);
    edData = g.Campo<QDateEdit>(QStringLiteral("Data de Lançamento"), "edData");
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edData->setCalendarPopup(true);
    edNota = g.Texto(QStringLiteral("Nota"), "edNota");
    edHistorico = g.Texto(QStringLiteral("Histórico"), "edHistorico", 2);
    edHistorico->setMaxLength(150);
    edVencimento = g.Campo<QDateEdit>(QStringLiteral("Data de Vencimento"), "edVencimento");
    edVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edVencimento->setCalendarPopup(true);
    edDocumento = g.Texto(QStringLiteral("Documento"), "edDocumento");
    edDocumento->setMaxLength(20);
    edValor = g.Campo<TEdicaoNumero>(QStringLiteral("Valor"), "edValor");
    cbEspecie = g.Campo<QComboBox>(QStringLiteral("Espécie"), "cbEspecie");
    // Each item carries its position in cpagar::Especies() as data, so the numbering starts at 0
    // and follows the order of that list.
    for (int i = 0; i < cpagar::Especies().size(); ++i)
        cbEspecie->addItem(cpagar::Especies().at(i), i);
    // TextoComBusca fills this pointer with the button it creates next to the editor; the
    // connection further down needs it.
    QPushButton* btBuscaFornecedor = nullptr;
    edFornecedor = g.TextoComBusca(QStringLiteral("Fornecedor"), "edFornecedor", btBuscaFornecedor, "btBuscaFornecedor");
    lbFornecedor = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbFornecedor");
    g.ColocarSozinho(lbFornecedor);
    QPushButton* btBuscaConta = nullptr;
    edConta = g.TextoComBusca(QStringLiteral("Conta"), "edConta", btBuscaConta, "btBuscaConta");
    lbConta = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbConta");
    g.ColocarSozinho(lbConta);
    // The column names given here are the ones AntesGravar and EstadoMudou use to read qrCadastro,
    // so they have to stay the same in all three places.
    VincularCampo(QStringLiteral("data"), edData, QStringLiteral("Data de Lançamento"), true, TTipoValor::Data);
    VincularCampo(QStringLiteral("nota"), edNota, QStringLiteral("Nota"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("descricao"), edHistorico, QStringLiteral("Histórico"));
    VincularCampo(QStringLiteral("data_vencimento"), edVencimento, QStringLiteral("Data de Vencimento"), true, TTipoValor::Data);
    VincularCampo(QStringLiteral("documento"), edDocumento, QStringLiteral("Documento"));
    VincularCampo(QStringLiteral("valor"), edValor, QStringLiteral("Valor"), true, TTipoValor::Decimal);
    VincularCampo(QStringLiteral("especie"), cbEspecie, QStringLiteral("Espécie"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("id_fornecedor"), edFornecedor, QStringLiteral("Fornecedor"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("id_conta"), edConta, QStringLiteral("Conta"), true, TTipoValor::Inteiro);
    EditsValidacao << btBuscaFornecedor << btBuscaConta;
    // editingFinished comes on Enter or when the focus leaves, so the database is asked once per
    // finished entry and not at each key.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edFornecedorChange(); }); });
    connect(edConta, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edContaChange(); }); });
    connect(btBuscaFornecedor, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { buscarFornecedor(); }); });
    connect(btBuscaConta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { buscarConta(); }); });
    // Saving and cancelling close the form.
    disconnect(btSalvar, nullptr, this, nullptr);
    // The null arguments drop every connection from the button to this form. Salvar and Sair call
    // the base's click methods themselves, so a connection left in place would run them a second
    // time.
    disconnect(btCancelar, nullptr, this, nullptr);
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { Salvar(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { Sair(); }); });
    // Comes last, when all the fields are bound and the buttons have their final connections.
    Montado();
}

// Shows the names that belong to the codes in the record, after the base has dealt with the new
// state. Without a record there are no codes to read, so the labels are left as they are.
void TfrmControleContasPagarEditar::EstadoMudou()
{
    TfrmModeloCadastroBackoffice::EstadoMudou();
    if (!TemRegistro())
        return;
    lbFornecedor->setText(nome(kNomeFornecedor, plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_fornecedor")))));
    lbConta->setText(nome(kNomeConta, plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_conta")))));
}

// Checks the typed supplier code and shows its name. The result is true only when a name was
// found; in the other cases the user has been told why and the label is cleared, so it never shows
// the name of an earlier code.
bool TfrmControleContasPagarEditar::edFornecedorChange()
{
    const int id = NumeroDoEditor(edFornecedor);
    if (edFornecedor->text().trimmed().isEmpty()) {
        avisar(QStringLiteral("É necessário informar um fornecedor!"));
        lbFornecedor->clear();
        return false;
    }
    const QString n = nome(kNomeFornecedor, id);
    if (n.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Fornecedor não encontrada(o)!"), plat::Icone::Aviso);
        lbFornecedor->clear();
        return false;
    }
    lbFornecedor->setText(n);
    return true;
}

// Works as edFornecedorChange does, but through kNomeConta, so an account that exists and is not
// payable is also reported as not found.
bool TfrmControleContasPagarEditar::edContaChange()
{
    const int id = NumeroDoEditor(edConta);
    if (edConta->text().trimmed().isEmpty()) {
        avisar(QStringLiteral("É necessário informar uma conta!"));
        lbConta->clear();
        return false;
    }
    const QString n = nome(kNomeConta, id);
    if (n.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Conta não encontrada(o)!"), plat::Icone::Aviso);
        lbConta->clear();
        return false;
    }
    lbConta->setText(n);
    return true;
}

// Lets the user pick a supplier from a list limited to the company and to id_situacao 4. An
// invalid QVariant means that nothing was picked, and the editor keeps its text.
void TfrmControleContasPagarEditar::buscarFornecedor()
{
    const QVariant v = Escolher(
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cast(case when tipo_pessoa='J' then 'Jurídica' "
                       "else 'Física' end as varchar(10)) as tipo_p, cast(fn_situacoes(id_situacao) as varchar(100)) as situacao "
                       "from fornecedor"),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"), QStringLiteral("Tipo"),
         QStringLiteral("Status")},
        0, QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"));
    if (v.isValid()) {
        edFornecedor->setText(plat::VariantTexto(v));
        // setText does not raise editingFinished, so the name has to be looked up explicitly.
        edFornecedorChange();
    }
}

// The list carries the same conditions as kNomeConta, b_pagar and id_situacao 4, so the lookup
// after the choice accepts what the list offers.
void TfrmControleContasPagarEditar::buscarConta()
{
    const QVariant v = Escolher(
        QStringLiteral("select id_conta, descricao, cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from conta"),
        {0, 1, 2}, {QStringLiteral("Código"), QStringLiteral("Conta"), QStringLiteral("Status")}, 0,
        QStringLiteral(" id_situacao=4 and b_pagar and id_empresa=:id_empresa"));
    if (v.isValid()) {
        edConta->setText(plat::VariantTexto(v));
        edContaChange();
    }
}

// Stops the save by raising an abort at the first check that fails, after telling the user the
// reason. Nothing may be written before these checks have passed.
void TfrmControleContasPagarEditar::AntesGravar()
{
    // Both codes are looked up again, since a refused code may still stand in its editor. If the
    // supplier fails, the account is not checked, so only one message appears.
    if (!edFornecedorChange() || !edContaChange())
        plat::Abort();
    // Zero is refused as well as a negative amount: 0,01 passes, 0,00 does not.
    if (plat::VariantDecimal(qrCadastro->valor(QStringLiteral("valor"))).sinal() <= 0) {
        avisar(QStringLiteral("Valor inválido!"));
        edValor->setFocus();
        plat::Abort();
    }
    // Only the days are compared. An instalment entered on 10/03 at 14:30 and due on 10/03 passes,
    // because the time is dropped first; one due on 09/03 is refused.
    if (plat::VariantDataHora(qrCadastro->valor(QStringLiteral("data"))).date()
        > plat::VariantDataHora(qrCadastro->valor(QStringLiteral("data_vencimento"))).date()) {
        avisar(QStringLiteral("A data de vencimento não pode ser inferior à data do lançamento da conta!"));
        edVencimento->setFocus();
        plat::Abort();
    }
}

void TfrmControleContasPagarEditar::DentroDaGravacao()
{
    // The update waited for any other terminal's change of the row and sees its outcome: an
    // instalment no longer open keeps what that terminal wrote.
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select id_situacao from cpagar where id_cpagar = :id and id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), ValoresChave().value(0));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // A row that is gone is treated like one no longer open, with id_situacao other than 4. The
    // exception goes up to Salvar, which turns it into a message.
    if (q.vazia() || q.inteiro(QStringLiteral("id_situacao")) != 4)
        throw cpagar::EContaAlterada(QStringLiteral("Conta já paga ou cancelada por outro usuário!"));
}

// Saves and closes. Confirmar is reached only if btSalvarClick returns normally; an exception
// other than EContaAlterada passes through and leaves the form open.
void TfrmControleContasPagarEditar::Salvar()
{
    try {
        btSalvarClick();
    } catch (const cpagar::EContaAlterada& e) {
        avisar(e.mensagem());
        // The user's changes can no longer be applied, so the edit is cancelled first and the
        // dialog then closed as cancelled, not as confirmed.
        btCancelarClick();
        Cancelar();
        return;
    }
    Confirmar();
}

// Ends the edit in the base class before closing, in the same order as the failed save above.
void TfrmControleContasPagarEditar::Sair()
{
    btCancelarClick();
    Cancelar();
}
