/*
 * Collects the customer of a sale in three results, id_cliente, cpf and nome_cliente. The sale's
 * existing customer, a typed code, the search and a new registration all put the code in
 * edIDCliente and run edIdClienteExit. That method calls abrirCliente, which sets or empties
 * qrCliente and refreshes the address labels. The CPF and name fields can also be filled by hand
 * with no customer at all. btConfirmaClick builds the results from qrCliente and those two fields,
 * so the lookup must have run before it.
 */
#include "frmPDVCliente.h"

#include "ApoioFormularios.h"
#include "DetalheCliente.h"
#include "Projeto.h"
#include "Utilitarios.h"

#include <frmBuscaRegistro.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString cAtencao = QStringLiteral("Atenção");
}

// The arguments are stored as results at once, but the lookup can already change id_cliente, and a
// failed one also clears cpf and nome_cliente. The caller should therefore read the three values
// only after a confirmed close, not after a cancel.
TfrmPDVCliente::TfrmPDVCliente(QWidget* sender, int idcliente, const QString& cpfcliente, const QString& nomecliente)
    : TfrmModelo(sender), id_cliente(idcliente), cpf(cpfcliente), nome_cliente(nomecliente)
{
    setObjectName(QStringLiteral("frmPDVCliente"));
    setWindowTitle(QStringLiteral("Venda - Cliente"));
    DefinirTamanho(560, 380);
    auto* form = new QFormLayout(pnPrincipal);
    auto edicao = [this](const char* nome) { return apoio::NovoNomeado<QLineEdit>(pnPrincipal, nome); };
    auto rotulo = [this](const char* nome) { return apoio::NovoNomeado<QLabel>(pnPrincipal, nome); };
    edIDCliente = edicao("edIDCliente");
    btBuscaCliente = new QPushButton(QStringLiteral("..."), pnPrincipal);
    btBuscaCliente->setObjectName(QStringLiteral("btBuscaCliente"));
    // Without focus the button leaves the cursor in the code field, so clicking it does not
    // trigger editingFinished there, and a half-typed code is not looked up before the search
    // opens.
    btBuscaCliente->setFocusPolicy(Qt::NoFocus);
    btBuscaCliente->setToolTip(QStringLiteral("Buscar cliente [F2]"));
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(edIDCliente, 1);
    linhaCodigo->addWidget(btBuscaCliente);
    form->addRow(QStringLiteral("Cliente"), linhaCodigo);
    edCPF = edicao("edCPF");
    // The sale keeps what is typed, a CNPJ or a punctuated CPF included: the columns' widths.
    edCPF->setMaxLength(TamanhoCPF);
    form->addRow(QStringLiteral("CPF / CNPJ"), edCPF);
    edNomeCliente = edicao("edNomeCliente");
    edNomeCliente->setMaxLength(TamanhoNome);
    form->addRow(QStringLiteral("Nome"), edNomeCliente);
    lbEndereco = rotulo("lbEndereco");
    lbNumero = rotulo("lbNumero");
    lbComplemento = rotulo("lbComplemento");
    lbBairro = rotulo("lbBairro");
    lbCidade = rotulo("lbCidade");
    lbCep = rotulo("lbCep");
    lbReferencia = rotulo("lbReferencia");
    form->addRow(QStringLiteral("Endereço"), lbEndereco);
    form->addRow(QStringLiteral("Número"), lbNumero);
    form->addRow(QStringLiteral("Complemento"), lbComplemento);
    form->addRow(QStringLiteral("Bairro"), lbBairro);
    form->addRow(QStringLiteral("Cidade"), lbCidade);
    form->addRow(QStringLiteral("CEP"), lbCep);
    form->addRow(QStringLiteral("Ponto de referência"), lbReferencia);

    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCadastraCliente = NovoBotao(QStringLiteral("btCadastraCliente"), QStringLiteral("Cadastra Cliente"));
    setTabOrder(edIDCliente, edCPF);
    setTabOrder(edCPF, edNomeCliente);
    setTabOrder(edNomeCliente, btConfirma);

    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(btCadastraCliente, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btCadastraClienteClick(); }); });
    connect(btBuscaCliente, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { acBuscaClienteExecute(); }); });
    // editingFinished comes when the field loses focus, not when setText changes it. Code that
    // fills this field itself must therefore call edIdClienteExit afterwards.
    connect(edIDCliente, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { edIdClienteExit(); }); });
    connect(edCPF, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCPFExit(); }); });
    // Leaving the name runs the CPF check again, so an invalid number is reported once more before
    // the cashier reaches the confirm button.
    connect(edNomeCliente, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { edCPFExit(); }); });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    // The sale's CPF and name go in before the lookup, because abrirCliente decides by the CPF
    // field whether to fill both from the registration. In the reverse order these two lines would
    // overwrite the registered data, for example with blanks when the sale had only a customer
    // code.
    edCPF->setText(cpf.left(TamanhoCPF));
    edNomeCliente->setText(nome_cliente.left(TamanhoNome));
    if (id_cliente > 0) {
        edIDCliente->setText(QString::number(id_cliente));
        edIdClienteExit();
    }
}

TfrmPDVCliente::~TfrmPDVCliente() = default;

// The column aliases are the names abrirCliente reads, so both must change together. The left
// joins keep a customer who has no district, and the fee then falls to the company's default and
// finally to 0. nro_vendas counts the customer's sales with sit_001=1 and adds one: 4 such sales
// give 5, and a customer with none gets 1.
QString TfrmPDVCliente::SqlCliente()
{
    return QStringLiteral(
        "select c.cli_001 as id_cliente, c.emp_001 as id_empresa, c.cli_002 as nome, c.cli_012 as telefone1, "
        " c.cli_013 as telefone2, c.cli_004 as cpf, c.celular1, c.celular2, c.cli_014 as celular3, "
        " c.cep_004 as endereco, c.cli_008 as endereco_numero, c.cli_009 as endereco_complemento, "
        " c.cep_003 as bairro, c.cidade_desc as cidade, c.cep_002 as cep, c.cli_007 as endereco_referencia, "
        " c.pontos_atuais, "
        " (select count(*) from venda v where v.emp_001=c.emp_001 and v.cli_001=c.cli_001 and v.sit_001=1)+1 "
        "   as nro_vendas, "
        " coalesce(b.bai_003, e.taxadeliverypadrao, 0) as taxa_delivery "
        "from clientes c "
        "left join bairro b on b.emp_001=c.emp_001 and b.bai_001=c.bai_001 "
        "left join empresas e on e.emp_001=c.emp_001 "
        "where c.cli_001=:id_cliente and c.emp_001=:id_empresa");
}

// Looks the code up within the current company only, so a code that exists just in another company
// counts as not found. Callers learn the outcome from qrCliente, which is empty after a failed
// lookup.
void TfrmPDVCliente::abrirCliente(int id)
{
    plat::Consulta q;
    q.definirSQL(SqlCliente());
    q.parametro(QStringLiteral("id_cliente"), id);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    // Emptied before the result is examined, so a failed lookup cannot leave the previous customer
    // in place for btConfirmaClick.
    qrCliente.reset();
    if (q.vazia()) {
        id_cliente = 0;
        mostrarEndereco();
        return;
    }
    TClientePDV c;
    c.id_cliente = q.inteiro(QStringLiteral("id_cliente"));
    c.nome = q.texto(QStringLiteral("nome"));
    c.telefone1 = q.texto(QStringLiteral("telefone1"));
    c.telefone2 = q.texto(QStringLiteral("telefone2"));
    c.cpf = q.texto(QStringLiteral("cpf"));
    c.celular1 = q.texto(QStringLiteral("celular1"));
    c.celular2 = q.texto(QStringLiteral("celular2"));
    c.celular3 = q.texto(QStringLiteral("celular3"));
    c.endereco = q.texto(QStringLiteral("endereco"));
    c.endereco_numero = q.texto(QStringLiteral("endereco_numero"));
    c.endereco_complemento = q.texto(QStringLiteral("endereco_complemento"));
    c.bairro = q.texto(QStringLiteral("bairro"));
    c.cidade = q.texto(QStringLiteral("cidade"));
    c.cep = q.texto(QStringLiteral("cep"));
    c.endereco_referencia = q.texto(QStringLiteral("endereco_referencia"));
    c.pontos_atuais = q.inteiro(QStringLiteral("pontos_atuais"));
    c.nro_vendas = q.inteiro(QStringLiteral("nro_vendas"));
    c.taxa_delivery = q.decimal(QStringLiteral("taxa_delivery")).paraTextoBrasil(2);
    qrCliente = c;
    // A CPF already typed is the customer's wish for this receipt: neither it nor the name is replaced.
    if (edCPF->text().trimmed().isEmpty()) {
        edCPF->setText(c.cpf.left(TamanhoCPF));
        edNomeCliente->setText(c.nome.left(TamanhoNome));
    }
    id_cliente = c.id_cliente;
    mostrarEndereco();
}

// Runs after a successful lookup, a failed one and a blanked code alike, so the labels never keep
// the address of an earlier customer. Without a customer the default-built record supplies empty
// texts.
void TfrmPDVCliente::mostrarEndereco()
{
    const TClientePDV vazio;
    const TClientePDV& c = qrCliente ? *qrCliente : vazio;
    lbEndereco->setText(c.endereco);
    lbNumero->setText(c.endereco_numero);
    lbComplemento->setText(c.endereco_complemento);
    lbBairro->setText(c.bairro);
    lbCidade->setText(c.cidade);
    lbCep->setText(c.cep);
    lbReferencia->setText(c.endereco_referencia);
}

void TfrmPDVCliente::FormShow()
{
    TfrmModelo::FormShow();
    // The constructor has normally done this lookup already. It is needed here only when
    // id_cliente was set after construction; a code the constructor failed to find was reset to 0
    // and is not queried again.
    if (id_cliente > 0 && !qrCliente)
        abrirCliente(id_cliente);
    edIDCliente->setFocus(Qt::OtherFocusReason);
}

// A blank code is a valid choice meaning no registered customer: it drops qrCliente without a
// message and leaves the CPF and name fields as typed. Text that is not a number, or is too large
// for an int, is looked up as 0.
void TfrmPDVCliente::edIdClienteExit()
{
    const QString texto = edIDCliente->text().trimmed();
    if (texto.isEmpty()) {
        qrCliente.reset();
        mostrarEndereco();
        return;
    }
    bool ok = false;
    const int id = texto.toInt(&ok);
    abrirCliente(ok ? id : 0);
    if (!qrCliente) {
        id_cliente = 0;
        cpf.clear();
        nome_cliente.clear();
        // Clearing the code makes the next exit from the field take the blank branch, so the same
        // warning does not come back. The CPF and name fields keep their text, and confirming
        // reads them from there.
        edIDCliente->clear();
        plat::MostrarMensagem(cAtencao, QStringLiteral("Cliente não encontrado!"), plat::Icone::Aviso);
    }
}

// Only warns: the text stays and the cashier can go on. A blank field passes silently, since the
// CPF is optional.
void TfrmPDVCliente::edCPFExit()
{
    const QString texto = edCPF->text().trimmed();
    if (!texto.isEmpty() && !CPFValido(texto) && !CNPJValido(texto))
        plat::MostrarMensagem(cAtencao, QStringLiteral("CPF/CNPJ inválido"), plat::Icone::Informacao);
}

void TfrmPDVCliente::acBuscaClienteExecute()
{
    auto busca = TfrmBuscaRegistro::ClientesAtivos(this);
    // Both the accepted dialog and Tag 1 are required. Otherwise the code, the customer and the
    // labels stay as they were.
    if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1) {
        edIDCliente->setText(plat::VariantTexto(busca->valor_retorno));
        edIdClienteExit();
    }
}

// Does nothing when no customer registration is available. A result above 0 is the new customer's
// code and takes the same lookup as a typed one, so the address and empty CPF field are filled
// from the stored row.
void TfrmPDVCliente::btCadastraClienteClick()
{
    IDetalheCliente* registro = DetalheCliente();
    if (!registro)
        return;
    const int novo = registro->NovoCliente(this);
    if (novo > 0) {
        edIDCliente->setText(QString::number(novo));
        edIdClienteExit();
    }
}

void TfrmPDVCliente::btConfirmaClick()
{
    // The code comes from the record found, not from the text in the field. With only a CPF and a
    // name typed, the result is id 0 plus those two texts, just as entered.
    id_cliente = qrCliente ? qrCliente->id_cliente : 0;
    cpf = edCPF->text();
    nome_cliente = edNomeCliente->text();
    Confirmar();
}

void TfrmPDVCliente::btCancelaClick()
{
    Tag = 0;
    reject();
}

// Enter moves to the next field instead of confirming, and leaving the code or CPF field this way
// triggers its check. Returning false lets other keys reach the field as normal typing.
bool TfrmPDVCliente::FormKeyDown(QWidget*, QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        btCancelaClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        apoio::FocarProximoCampo(this);
        return true;
    case Qt::Key_F2:
        plat::ExecutarComando([this] { acBuscaClienteExecute(); });
        return true;
    default:
        return false;
    }
}
