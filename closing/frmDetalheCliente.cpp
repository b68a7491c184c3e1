/*
 * Adds or edits one customer in a modal window and gives its key back to the caller. The
 * constructor loads an existing customer into qrDetalhe, and MostrarRegistro copies that record to
 * the fields. btSalvarClick reads the fields directly, and only the key goes back into qrDetalhe.
 * m_editando, set once when the window is built, decides between update and insert.
 * TDetalheClienteFormulario::Abrir runs the whole sequence and relies on Tag to tell a save from a
 * cancel.
 */
#include "frmDetalheCliente.h"

#include "ModuloProvisorio.h"
#include "Projeto.h"
#include "RotinasBanco.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relogio.h>
#include <Sql.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmDetalheCliente::TfrmDetalheCliente(QWidget* sender, int id_cliente) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmDetalheCliente"));
    setWindowTitle(QStringLiteral("Cliente"));
    DefinirTamanho(560, 380);
    auto* f = new QFormLayout(pnPrincipal);
    // Takes the member pointer by reference, so each call both creates the field and assigns it.
    // Labels go through fromUtf8 because some have accents, as in "Endereço"; the object names are
    // plain ASCII. The calls below also set the order of the rows on screen.
    auto campo = [this, f](QLineEdit*& e, const char* nome, const char* rotulo, int tamanho) {
        e = new QLineEdit(pnPrincipal);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        f->addRow(QString::fromUtf8(rotulo), e);
    };
    campo(edNome, "edNome", "Nome", 80);
    campo(edTelefone1, "edTelefone1", "Telefone 1", 20);
    campo(edTelefone2, "edTelefone2", "Telefone 2", 20);
    campo(edCelular, "edCelular", "Celular", 20);
    campo(edEndereco, "edEndereco", "Endereço", 125);
    campo(edNumero, "edNumero", "Número", 10);
    campo(edComplemento, "edComplemento", "Complemento", 10);
    campo(edBairro, "edBairro", "Bairro", 125);
    campo(edCEP, "edCEP", "CEP", 9);
    campo(edCidade, "edCidade", "Cidade", 100);
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btSalvar);
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        // Leaves no customer key behind after a cancel. Abrir would return 0 anyway, since Tag is
        // not 1.
        qrDetalhe.cli_001 = 0;
        reject();
    });

    // With id 0 nothing is read: qrDetalhe keeps its defaults and the window opens for a new
    // customer.
    if (id_cliente > 0) {
        plat::Consulta q;
        q.definirSQL(QStringLiteral("select cli_001, cli_002, cli_012, cli_013, celular1, cep_004, cli_008, cli_009, cep_003, "
                                    "cep_002, cidade_desc from clientes where cli_001 = :cli and emp_001 = :emp"));
        q.parametro(QStringLiteral("cli"), id_cliente);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // The query also filters by company, so a key that exists only in another company counts
        // as not found.
        if (q.vazia()) {
            plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Cliente não encontrado!"), plat::Icone::Aviso);
            // Ends the construction, so Abrir never gets to show the window.
            plat::Abort();
        }
        // The values are matched to the members by position, so this order must follow the
        // struct's declaration. The order in the select is free, as the columns are read by name.
        qrDetalhe = {q.inteiro(QStringLiteral("cli_001")), q.texto(QStringLiteral("cli_002")), q.texto(QStringLiteral("cli_012")),
                     q.texto(QStringLiteral("cli_013")),   q.texto(QStringLiteral("celular1")), q.texto(QStringLiteral("cep_004")),
                     q.texto(QStringLiteral("cli_008")),   q.texto(QStringLiteral("cli_009")), q.texto(QStringLiteral("cep_003")),
                     q.texto(QStringLiteral("cep_002")),   q.texto(QStringLiteral("cidade_desc"))};
    }
    // Comes from the row just read, and is 0 for a new customer. A later change to qrDetalhe does
    // not alter which row is saved.
    m_editando = qrDetalhe.cli_001;
    MostrarRegistro();
}

// Copies one way, from the record to the screen, and overwrites whatever was typed. It must be
// called again after qrDetalhe is changed from outside, as Abrir does.
void TfrmDetalheCliente::MostrarRegistro()
{
    edNome->setText(qrDetalhe.cli_002);
    edTelefone1->setText(qrDetalhe.cli_012);
    edTelefone2->setText(qrDetalhe.cli_013);
    edCelular->setText(qrDetalhe.celular1);
    edEndereco->setText(qrDetalhe.cep_004);
    edNumero->setText(qrDetalhe.cli_008);
    edComplemento->setText(qrDetalhe.cli_009);
    edBairro->setText(qrDetalhe.cep_003);
    edCEP->setText(qrDetalhe.cep_002);
    edCidade->setText(qrDetalhe.cidade_desc);
}

// Returns false only when the name is blank, with the window left open; true means the row was
// written and the window accepted. A database error leaves by exception before Tag is set.
bool TfrmDetalheCliente::btSalvarClick()
{
    if (edNome->text().trimmed().isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Informe o nome do cliente!"), plat::Icone::Informacao);
        edNome->setFocus();
        return false;
    }
    // One set of values serves both the update and the insert. The customer key is left out
    // because an insert gets it only when it runs.
    const QVariantMap valores = {{QStringLiteral("nome"), edNome->text().trimmed()},
                                 {QStringLiteral("tel1"), edTelefone1->text().trimmed()},
                                 {QStringLiteral("tel2"), edTelefone2->text().trimmed()},
                                 {QStringLiteral("cel"), edCelular->text().trimmed()},
                                 {QStringLiteral("endereco"), edEndereco->text().trimmed()},
                                 {QStringLiteral("numero"), edNumero->text().trimmed()},
                                 {QStringLiteral("compl"), edComplemento->text().trimmed()},
                                 {QStringLiteral("bairro"), edBairro->text().trimmed()},
                                 {QStringLiteral("cep"), edCEP->text().trimmed()},
                                 {QStringLiteral("cidade"), edCidade->text().trimmed()},
                                 {QStringLiteral("emp"), Projeto.iEmp},
                                 {QStringLiteral("usu"), Projeto.iUsuario},
                                 {QStringLiteral("agora"), plat::Agora()}};
    // Binds just the names the statement contains, so the map may hold more than a statement uses.
    // The key is bound separately, which means each statement passed here needs a :cli parameter.
    auto rodar = [&valores](const QString& sql, int chave) {
        plat::Consulta q;
        q.definirSQL(sql);
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (q.parametros().contains(it.key(), Qt::CaseInsensitive))
                q.parametro(it.key(), it.value());
        q.parametro(QStringLiteral("cli"), chave);
        q.executar();
    };
    if (m_editando > 0) {
        // The user and time go to the columns ending in _2, while the insert fills those ending in
        // _1, so an edit keeps the record of who created the customer and when.
        rodar(QStringLiteral("update clientes set cli_002 = :nome, cli_012 = :tel1, cli_013 = :tel2, celular1 = :cel, "
                             "cep_004 = :endereco, cli_008 = :numero, cli_009 = :compl, cep_003 = :bairro, cep_002 = :cep, "
                             "cidade_desc = :cidade, usu_001_2 = :usu, dat_001_2 = :agora "
                             "where cli_001 = :cli and emp_001 = :emp"),
              m_editando);
        qrDetalhe.cli_001 = m_editando;
    } else {
        // The new key reaches the insert through the callback's argument and is also the return
        // value, which Abrir later hands to its caller.
        qrDetalhe.cli_001 = InserirComProximoCodigo(
            QStringLiteral("clientes"), QStringLiteral("cli_001"), Projeto.iEmp, QStringLiteral("emp_001"), [&](int chave) {
                rodar(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002, cli_012, cli_013, celular1, cep_004, "
                                     "cli_008, cli_009, cep_003, cep_002, cidade_desc, sit_001, saldo_atual, usu_001_1, "
                                     "dat_001_1) values (:emp, :cli, :nome, :tel1, :tel2, :cel, :endereco, :numero, :compl, "
                                     ":bairro, :cep, :cidade, 4, 0, :usu, :agora)"),
                      chave);
            });
    }
    // Set before accept(), because Abrir reads it as soon as the modal run ends.
    Tag = 1;
    accept();
    return true;
}

int TDetalheClienteFormulario::Abrir(QWidget* owner, int id_cliente, const QString& telefone, const QString& nome)
{
    // Checked before the window is built, and so before any customer is read.
    VerificarDireitoUsuario(QStringLiteral("b_acesso_clientes"));
    TfrmDetalheCliente f(owner, id_cliente);
    // Phone and name only prefill a new customer; for an existing one they are ignored and the
    // stored data stands. The constructor has already shown the empty record, so the fields must
    // be filled again.
    if (id_cliente == 0) {
        f.qrDetalhe.cli_012 = telefone;
        f.qrDetalhe.cli_002 = nome;
        f.MostrarRegistro();
    }
    plat::ExecModal(&f);
    // Saving customer 57 returns 57, but cancelling its edit returns 0 and not 57.
    return f.Tag == 1 ? f.qrDetalhe.cli_001 : 0;
}
