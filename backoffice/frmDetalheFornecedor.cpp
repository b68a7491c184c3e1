/*
 * Edits a supplier, checking its documents and completing its address as the edits are left. The
 * two document rules share RegraDocumento(), which may ask the user; the postal code fills blank
 * address fields, and the city code overwrites the city's name, state and IBGE code. The search
 * buttons put a value in the edit and then call the same rule. Saving strips the documents to
 * digits, demands the one that fits the person type, and hands the address to the postal code
 * table. A free function opens the form and returns the supplier's id.
 */
#include "frmDetalheFornecedor.h"

#include "Enderecos.h"
#include "GradeCampos.h"
#include "RegrasCadastro.h"

#include <Projeto.h>
#include <Utilitarios.h>

#include <Abortar.h>
#include <Modal.h>

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>


TfrmDetalheFornecedor::TfrmDetalheFornecedor(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("fornecedor"), QStringLiteral("id_empresa"),
                                   QStringLiteral("id_fornecedor"), QStringLiteral("id_situacao"), id)
{
    setObjectName(QStringLiteral("frmDetalheFornecedor"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedor"));
    DefinirTamanho(900, 560);
    TGradeCampos g(pnPrincipal, 3);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    // The name says radio group, but it is a combo; its data letters J and F are what tipo_pessoa
    // stores and what the rules below compare.
    cxDBRadioGroup1 = g.Campo<QComboBox>(QStringLiteral("Tipo"), "cxDBRadioGroup1");
    cxDBRadioGroup1->addItem(QStringLiteral("Jurídica"), QStringLiteral("J"));
    cxDBRadioGroup1->addItem(QStringLiteral("Física"), QStringLiteral("F"));
    g.NovaLinha();
    edFornecedor = g.Texto(QStringLiteral("Fornecedor"), "edFornecedor", 2);
    edRazaoSocial = g.Texto(QStringLiteral("Razão social"), "edRazaoSocial", 2);
    edCNPJ = g.Texto(QStringLiteral("CNPJ"), "edCNPJ");
    edCPF = g.Texto(QStringLiteral("CPF"), "edCPF");
    edInscricaoEstadual = g.Texto(QStringLiteral("Inscrição estadual"), "edInscricaoEstadual");
    edInscricaoMunicipal = g.Texto(QStringLiteral("Inscrição municipal"), "edInscricaoMunicipal");
    edCEP = g.TextoComBusca(QStringLiteral("CEP"), "edCEP", btBuscaCEP, "btBuscaCEP");
    edLogradouro = g.Texto(QStringLiteral("Endereço"), "edLogradouro", 2);
    edNumero = g.Texto(QStringLiteral("Número"), "edNumero");
    edComplemento = g.Texto(QStringLiteral("Complemento"), "edComplemento");
    edBairro = g.Texto(QStringLiteral("Bairro"), "edBairro");
    edIdCidade = g.TextoComBusca(QStringLiteral("Cód. cidade"), "edIdCidade", btBuscaCidade, "btBuscaCidade");
    edCidade = g.Texto(QStringLiteral("Cidade"), "edCidade");
    edUF = g.Texto(QStringLiteral("UF"), "edUF");
    edTelefone1 = g.Texto(QStringLiteral("Telefone 1"), "edTelefone1");
    edTelefone2 = g.Texto(QStringLiteral("Telefone 2"), "edTelefone2");
    edCelular1 = g.Texto(QStringLiteral("Celular 1"), "edCelular1");
    edCelular2 = g.Texto(QStringLiteral("Celular 2"), "edCelular2");
    edEmail = g.Texto(QStringLiteral("E-mail"), "edEmail");
    edSite = g.Texto(QStringLiteral("Site"), "edSite");
    edContato1 = g.Texto(QStringLiteral("Contato 1"), "edContato1");
    edContato2 = g.Texto(QStringLiteral("Contato 2"), "edContato2");
    edBanco = g.Texto(QStringLiteral("Banco"), "edBanco");
    edAgencia = g.Texto(QStringLiteral("Agência"), "edAgencia");
    edConta = g.Texto(QStringLiteral("Conta"), "edConta");
    edCodigoMunicipio = g.Texto(QStringLiteral("Código município"), "edCodigoMunicipio");
    edCodigoIBGE = g.Texto(QStringLiteral("Código IBGE"), "edCodigoIBGE");
    edCNAE = g.Texto(QStringLiteral("CNAE"), "edCNAE");
    edObservacoes = g.Campo<QPlainTextEdit>(QStringLiteral("Observações"), "edObservacoes", 3);
    // Room for the punctuated forms, 00.000.000/0000-00 with 18 characters and 000.000.000-00 with
    // 14; the document rules cut them to digits.
    edCNPJ->setMaxLength(18);
    edCPF->setMaxLength(14);

    VincularCampo(QStringLiteral("tipo_pessoa"), cxDBRadioGroup1, QStringLiteral("Tipo"), true);
    VincularCampo(QStringLiteral("nome_fantasia"), edFornecedor, QStringLiteral("Fornecedor"), true);
    VincularCampo(QStringLiteral("razao_social"), edRazaoSocial, QStringLiteral("Razão social"), true);
    VincularCampo(QStringLiteral("cnpj"), edCNPJ, QStringLiteral("CNPJ"));
    VincularCampo(QStringLiteral("cpf"), edCPF, QStringLiteral("CPF"));
    VincularCampo(QStringLiteral("inscricao_estadual"), edInscricaoEstadual, QStringLiteral("Inscrição estadual"));
    VincularCampo(QStringLiteral("inscricao_municipal"), edInscricaoMunicipal, QStringLiteral("Inscrição municipal"));
    VincularCampo(QStringLiteral("endereco_cep"), edCEP, QStringLiteral("CEP"));
    VincularCampo(QStringLiteral("endereco_logradouro"), edLogradouro, QStringLiteral("Endereço"));
    VincularCampo(QStringLiteral("endereco_numero"), edNumero, QStringLiteral("Número"));
    VincularCampo(QStringLiteral("endereco_complemento"), edComplemento, QStringLiteral("Complemento"));
    VincularCampo(QStringLiteral("endereco_bairro"), edBairro, QStringLiteral("Bairro"));
    VincularCampo(QStringLiteral("id_cidade"), edIdCidade, QStringLiteral("Cidade"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("endereco_cidade"), edCidade, QStringLiteral("Cidade"));
    VincularCampo(QStringLiteral("endereco_uf"), edUF, QStringLiteral("UF"));
    VincularCampo(QStringLiteral("telefone1"), edTelefone1, QStringLiteral("Telefone 1"));
    VincularCampo(QStringLiteral("telefone2"), edTelefone2, QStringLiteral("Telefone 2"));
    VincularCampo(QStringLiteral("celular1"), edCelular1, QStringLiteral("Celular 1"));
    VincularCampo(QStringLiteral("celular2"), edCelular2, QStringLiteral("Celular 2"));
    VincularCampo(QStringLiteral("email"), edEmail, QStringLiteral("E-mail"));
    VincularCampo(QStringLiteral("site"), edSite, QStringLiteral("Site"));
    VincularCampo(QStringLiteral("nome_contato1"), edContato1, QStringLiteral("Contato 1"));
    VincularCampo(QStringLiteral("nome_contato2"), edContato2, QStringLiteral("Contato 2"));
    VincularCampo(QStringLiteral("banco"), edBanco, QStringLiteral("Banco"));
    VincularCampo(QStringLiteral("agencia"), edAgencia, QStringLiteral("Agência"));
    VincularCampo(QStringLiteral("conta"), edConta, QStringLiteral("Conta"));
    VincularCampo(QStringLiteral("codigo_municipio"), edCodigoMunicipio, QStringLiteral("Código município"));
    VincularCampo(QStringLiteral("codigo_ibge"), edCodigoIBGE, QStringLiteral("Código IBGE"));
    VincularCampo(QStringLiteral("cnae"), edCNAE, QStringLiteral("CNAE"));
    VincularCampo(QStringLiteral("observacoes"), edObservacoes, QStringLiteral("Observações"));
    EditsValidacao << btBuscaCEP << btBuscaCidade;

    // Ties a rule to the end of editing, on Enter or on leaving the edit, so that its questions do
    // not come in the middle of typing. One helper serves all four because the rules share a
    // signature without arguments.
    const auto ligar = [this](QLineEdit* e, void (TfrmDetalheFornecedor::*regra)()) {
        connect(e, &QLineEdit::editingFinished, this, [this, regra] {
            plat::ExecutarComando([this, regra] { (this->*regra)(); });
        });
    };
    ligar(edCNPJ, &TfrmDetalheFornecedor::qrCadastrocnpjChange);
    ligar(edCPF, &TfrmDetalheFornecedor::qrCadastrocpfChange);
    ligar(edCEP, &TfrmDetalheFornecedor::qrCadastroendereco_cepChange);
    ligar(edIdCidade, &TfrmDetalheFornecedor::qrCadastroid_cidadeChange);
    cidadePorNome = CidadePorNome(edCidade, edIdCidade, {edUF, edCodigoIBGE}, [this] { qrCadastroid_cidadeChange(); });
    // activated is raised by the user's choice and not by a change from code, which is why
    // EstadoMudou() calls the same method itself.
    connect(cxDBRadioGroup1, &QComboBox::activated, this, [this] { cxDBRadioGroup1Click(); });
    connect(btBuscaCEP, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { acBuscaCEPExecute(); }); });
    connect(btBuscaCidade, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { acBuscaCidadeExecute(); }); });
    Montado();
}

void TfrmDetalheFornecedor::NovoRegistro()
{
    // The user and the date of registration have no control on this form, so a new record gets
    // them here.
    qrCadastro->definir(QStringLiteral("id_usuario_cadastro"), Projeto.iUsuario);
    qrCadastro->definir(QStringLiteral("tipo_pessoa"), QStringLiteral("J"));
    qrCadastro->definir(QStringLiteral("data_cadastro"), QDateTime::currentDateTime());
}

void TfrmDetalheFornecedor::EstadoMudou()
{
    TfrmModeloCadastroBackoffice::EstadoMudou();
    if (EstaMontado())
        cxDBRadioGroup1Click();
}

// Opens the document edit that fits the person type: J gives CNPJ on and CPF off, F the reverse.
// Outside editing it leaves the enabled state as it finds it. The closed edit keeps its text.
void TfrmDetalheFornecedor::cxDBRadioGroup1Click()
{
    if (!EmEdicao())
        return;
    const QString tipo = cxDBRadioGroup1->currentData().toString();
    edCNPJ->setEnabled(tipo == QLatin1String("J"));
    edCPF->setEnabled(tipo == QLatin1String("F"));
}

// The steps run from cheap to costly: digits, the check by valido, then the query for a supplier
// with the same document. An invalid or duplicate number is the user's decision: answering no
// clears the edit, answering yes keeps it.
void TfrmDetalheFornecedor::RegraDocumento(QLineEdit* edit, const QString& coluna, bool (*valido)(const QString&),
                                           const QString& invalido, const QString& duplicado)
{
    if (!EmEdicao())
        return;
    const QString digitos = ApenasDigitos(edit->text());
    // Both sides are compared as digits, so 123.456.789-09 stored and 12345678909 shown count as
    // equal. Such an edit, left without typing, asks nothing again.
    if (digitos == ApenasDigitos(plat::VariantTexto(qrCadastro->valor(coluna))) && !edit->isModified())
        return;
    edit->setModified(false);
    edit->setText(digitos);
    // An empty document passes here; AntesGravar() is what demands it.
    if (digitos.isEmpty())
        return;
    if (!valido(digitos) && !Perguntar(invalido)) {
        edit->clear();
        return;
    }
    // Reached too when the user chose to keep an invalid number, so one document can bring two
    // questions.
    const QString achado = cadastro::FornecedorComDocumento(coluna, digitos, Projeto.iEmp);
    if (!achado.isEmpty()
        && !Perguntar(duplicado + achado + QStringLiteral("\r\nDeseja continuar com o registro mesmo assim?")))
        edit->clear();
}

void TfrmDetalheFornecedor::qrCadastrocnpjChange()
{
    RegraDocumento(edCNPJ, QStringLiteral("cnpj"), CNPJValido,
                   QStringLiteral("O CNPJ informado é inválido! Deseja continuar com o registro mesmo assim?"),
                   QStringLiteral("O CNPJ informado já está cadastrado para o fornecedor: \r\n"));
}

void TfrmDetalheFornecedor::qrCadastrocpfChange()
{
    RegraDocumento(edCPF, QStringLiteral("cpf"), CPFValido,
                   QStringLiteral("O CPF informado é inválido! Deseja continuar com o registro mesmo assim?"),
                   QStringLiteral("O CPF informado já está cadastrado para o fornecedor: \r\n"));
}

void TfrmDetalheFornecedor::qrCadastroendereco_cepChange()
{
    if (!EmEdicao())
        return;
    const QString cep = cadastro::FormatarCEP(edCEP->text());
    if (cep != edCEP->text())
        edCEP->setText(cep);
    const cadastro::TEnderecoCEP e = cadastro::BuscarCEP(cep);
    if (!e.achado)
        return;
    // Only blank fields are filled, so a street already typed stays when the postal code is
    // changed.
    const auto preencher = [](QLineEdit* campo, const QString& valor) {
        if (campo->text().trimmed().isEmpty())
            campo->setText(valor);
    };
    // The city code goes first: its rule sets name and state from the city table, and the
    // blank-only filling below then leaves them alone. If the code is not in that table, the rule
    // clears it, and the postal code's own city and state fill whatever is blank.
    if (edIdCidade->text().trimmed().isEmpty() && e.id_cidade > 0) {
        edIdCidade->setText(QString::number(e.id_cidade));
        qrCadastroid_cidadeChange();
    }
    preencher(edLogradouro, e.logradouro);
    preencher(edCidade, e.cidade);
    preencher(edBairro, e.bairro);
    preencher(edUF, e.uf);
}

// Unlike the postal code, a known city code overwrites name, state and IBGE code, since these
// three must describe the same city. An unknown one is cleared while the three keep their text. A
// blank code returns early, so emptying the edit gives no message.
void TfrmDetalheFornecedor::qrCadastroid_cidadeChange()
{
    if (!EmEdicao() || edIdCidade->text().trimmed().isEmpty())
        return;
    const cadastro::TCidade c = cadastro::BuscarCidade(NumeroDoEditor(edIdCidade));
    if (!c.achada) {
        Avisar(QStringLiteral("Cidade") + QStringLiteral(" não encontrada(o)!"));
        edIdCidade->clear();
        return;
    }
    edCidade->setText(c.nome);
    edUF->setText(c.uf);
    edCodigoIBGE->setText(c.ibge);
}

void TfrmDetalheFornecedor::acBuscaCEPExecute()
{
    if (!EmEdicao())
        return;
    const QVariant cep = EscolherCEP(edCEP->text());
    if (!cep.isValid())
        return;
    // setText() raises no editingFinished, so the rule is run by hand, as for the city below.
    edCEP->setText(plat::VariantTexto(cep));
    qrCadastroendereco_cepChange();
}

void TfrmDetalheFornecedor::acBuscaCidadeExecute()
{
    if (!EmEdicao())
        return;
    const QVariant id = EscolherCidade();
    if (!id.isValid())
        return;
    edIdCidade->setText(plat::VariantTexto(id));
    qrCadastroid_cidadeChange();
}

// Checks the record and not the edits. The person type picks the document that must be present: F
// asks for the CPF, anything else for the CNPJ. The other may be filled or empty.
void TfrmDetalheFornecedor::AntesGravar()
{
    // The documents are kept as digits, whatever punctuation was typed.
    for (const QString& coluna : {QStringLiteral("cnpj"), QStringLiteral("cpf")}) {
        // 12.345.678/0001-95 becomes 12345678000195. A value that already is digits is not written
        // again, and one left with no digits, such as a lone dash, becomes null and not an empty
        // text.
        const QString digitos = ApenasDigitos(plat::VariantTexto(qrCadastro->valor(coluna)));
        if (digitos != plat::VariantTexto(qrCadastro->valor(coluna)))
            qrCadastro->definir(coluna, digitos.isEmpty() ? QVariant() : QVariant(digitos));
    }
    const bool fisica = plat::VariantTexto(qrCadastro->valor(QStringLiteral("tipo_pessoa"))) == QLatin1String("F");
    const QString coluna = fisica ? QStringLiteral("cpf") : QStringLiteral("cnpj");
    if (!plat::VariantTexto(qrCadastro->valor(coluna)).trimmed().isEmpty())
        return;
    Avisar(fisica ? QStringLiteral("O CPF não foi informado!") : QStringLiteral("O CNPJ não foi informado!"));
    QLineEdit* e = fisica ? edCPF : edCNPJ;
    if (e->isEnabled())
        e->setFocus(Qt::OtherFocusReason);
    plat::Abort();
}

void TfrmDetalheFornecedor::DentroDaGravacao()
{
    // A postal code the table lacks is kept with the street, district and city typed here.
    const auto texto = [this](const char* coluna) { return plat::VariantTexto(qrCadastro->valor(QString::fromLatin1(coluna))); };
    // The values come from the record being saved, and the city goes by its code, not by the name
    // in edCidade.
    cadastro::GuardarCEP(*plat::Conexao::principal(),
                         {texto("endereco_cep"), texto("endereco_logradouro"), texto("endereco_bairro"),
                          plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_cidade")))});
}

// Blocks until the form closes. The form lives on the stack, so its id is read while it still
// exists, just before the return destroys it.
int AbrirDetalheFornecedor(QWidget* sender, int id_fornecedor)
{
    TfrmDetalheFornecedor f(sender, id_fornecedor);
    plat::ExecModal(&f);
    return f.id_fornecedor();
}
