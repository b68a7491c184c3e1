// The waiter of a working list: identification by id or login and password, as the login checks it;
// the waiter look-up, the search, the waiter put on an item and the default waiter of a sale.
#include "../app/FixtureApp.h"
#include "IdentificacaoGarcom.h"

#include <frmBuscaRegistro.h>

#include <QLineEdit>
#include <QWidget>
#include <memory>

namespace {

// The fixture holds one window, its two edits and the object under test; identificacoes counts the
// calls of aposIdentificacao. The tests call edSenhaExit and edCodGarcomExit directly instead of
// moving the focus, so no window has to be shown.
class IdentificacaoGarcom : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE"));
        Projeto.iEmp = 1;
        // Ids 12 to 17, 20 and -1 each stand for one way an identification can end. User 14 is
        // inactivated, user 15 has status 3 instead of 4, and user 17 has its password stored in
        // clear; the other passwords are stored as the fixture writes them by default.
        inserirUsuario(12, QStringLiteral("joao"), QStringLiteral("SENHA12"));
        inserirUsuario(13, QStringLiteral("maria"), QStringLiteral("MARIA"));
        inserirUsuario(14, QStringLiteral("pedro"), QStringLiteral("PEDRO"), 4, true);
        inserirUsuario(15, QStringLiteral("ana"), QStringLiteral("ANA"), 3);
        inserirUsuario(16, QStringLiteral("caixa"), QStringLiteral("CAIXA"));
        inserirUsuario(17, QStringLiteral("antigo"), QStringLiteral("ANTIGO"), 4, false, true);
        // An id below 1 is needed for the refusal that has its own message, the last row of the
        // table of cases.
        inserirUsuario(-1, QStringLiteral("sistema"), QStringLiteral("SISTEMA"));
        // The login is the text "0", which also reads as a number. It has to be found as a login,
        // giving user 20, and not be taken for an id.
        inserirUsuario(20, QStringLiteral("0"), QStringLiteral("ZERO"));
        // Users 16 and 17 stay out of the waiters. Identification accepts them all the same, while
        // the waiter look-up has to refuse 16.
        banco->executar(QStringLiteral("update usuarios set b_funcao_garcom = true where usu_001 in (12, 13, 14, 15, 20)"));
        janela = std::make_unique<QWidget>();
        edCodGarcom = new QLineEdit(janela.get());
        edSenha = new QLineEdit(janela.get());
        // The last argument true leaves the two edits enabled; with false the constructor disables
        // both, as EditsDesabilitadosForaDoModoTemporario checks.
        ident = std::make_unique<TIdentificacaoGarcom>(janela.get(), edCodGarcom, edSenha, true);
        ident->aposIdentificacao = [this] { ++identificacoes; };
    }

    void TearDown() override
    {
        // The edits are children of janela and are deleted with it. The object that was given raw
        // pointers to them goes first, and both go before the base fixture is torn down.
        ident.reset();
        janela.reset();
        TesteApp::TearDown();
    }

    std::unique_ptr<QWidget> janela;
    QLineEdit* edCodGarcom = nullptr;
    QLineEdit* edSenha = nullptr;
    std::unique_ptr<TIdentificacaoGarcom> ident;
    int identificacoes = 0;
};

TEST_F(IdentificacaoGarcom, TabelaDeCasos)
{
    struct Caso {
        const char* nome;
        QString codigo;
        QString senha;
        int id;   // the identified user; 0 when refused
        int tag;
        QString mensagem;  // empty: no box
    };
    const QString invalidos = QStringLiteral("Usuário ou senha inválidos!");
    const Caso casos[] = {
        {"id de um garçom ativo", QStringLiteral("12"), QStringLiteral("SENHA12"), 12, 1, {}},
        {"login", QStringLiteral("maria"), QStringLiteral("MARIA"), 13, 1, {}},
        {"login com espaços e outra caixa", QStringLiteral(" Maria "), QStringLiteral("MARIA"), 13, 1, {}},
        {"senha em minúsculas", QStringLiteral("12"), QStringLiteral("senha12"), 12, 1, {}},
        {"usuário que não é garçom", QStringLiteral("caixa"), QStringLiteral("CAIXA"), 16, 1, {}},
        {"senha antiga em claro", QStringLiteral("17"), QStringLiteral("antigo"), 17, 1, {}},
        {"0 é um login", QStringLiteral("0"), QStringLiteral("ZERO"), 20, 1, {}},
        {"inativado", QStringLiteral("14"), QStringLiteral("PEDRO"), 0, 0, invalidos},
        {"inativado pelo login", QStringLiteral("pedro"), QStringLiteral("PEDRO"), 0, 0, invalidos},
        {"situação diferente de 4", QStringLiteral("15"), QStringLiteral("ANA"), 0, 0, invalidos},
        {"senha errada", QStringLiteral("12"), QStringLiteral("MARIA"), 0, 0, invalidos},
        {"senha vazia", QStringLiteral("12"), QString(), 0, 0, invalidos},
        {"código desconhecido", QStringLiteral("99"), QStringLiteral("SENHA12"), 0, 0, invalidos},
        {"login desconhecido", QStringLiteral("jose"), QStringLiteral("SENHA12"), 0, 0, invalidos},
        {"id abaixo de 1", QStringLiteral("-1"), QStringLiteral("SISTEMA"), 0, 0,
         QStringLiteral("Usuário Usuário sistema não permitido!")},
    };
    // The rows share one object and one pair of edits, so each pass puts the state back before
    // typing. The responder is created inside the loop, so r.textos() holds the boxes of the
    // current row alone.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar(1);
        // A refusal leaves the previous id in place, so the id has to be cleared here. Without it
        // the first inactivated row would still read 20, left by the "0" row before it, and not
        // the expected 0.
        ident->id_usuario_retorno_garcom = 0;
        ident->Tag = 0;
        identificacoes = 0;
        edCodGarcom->setText(c.codigo);
        edSenha->setText(c.senha);
        ident->edSenhaExit();
        EXPECT_EQ(ident->id_usuario_retorno_garcom, c.id);
        EXPECT_EQ(ident->Tag, c.tag);
        // The callback runs once per attempt, accepted or refused; whoever listens has to look at
        // the id or at Tag to tell the two apart.
        EXPECT_EQ(identificacoes, 1);
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
            // A refused password never stays in the edit.
            EXPECT_TRUE(edSenha->text().isEmpty());
        }
    }
    // The old clear password was replaced by its hash once proved.
    plat::Consulta q(&banco->conexao());
    // User 17 typed "antigo" against the stored "ANTIGO" in the loop above and was accepted. That
    // success is what rewrites usu_004, so this query has to come after the loop.
    q.definirSQL(QStringLiteral("select usu_004 from usuarios where usu_001 = 17"));
    q.abrir();
    EXPECT_TRUE(plat::EhHashSenha(q.texto(QStringLiteral("usu_004"))));
}

TEST_F(IdentificacaoGarcom, UmaRecusaMantemOGarcomAnteriorEAsInsercoesNaoOApagam)
{
    testsupport::RespondedorTeste r;
    edCodGarcom->setText(QStringLiteral("12"));
    edSenha->setText(QStringLiteral("SENHA12"));
    ident->edSenhaExit();
    ASSERT_EQ(ident->id_usuario_retorno_garcom, 12);
    // Clearing the edits is separate from forgetting the waiter: both texts go, but id 12 stays
    // for the items entered next.
    ident->LimparCampos();
    EXPECT_TRUE(edCodGarcom->text().isEmpty());
    EXPECT_TRUE(edSenha->text().isEmpty());
    EXPECT_EQ(ident->id_usuario_retorno_garcom, 12);

    r.esperar(1);
    edCodGarcom->setText(QStringLiteral("13"));
    edSenha->setText(QStringLiteral("ERRADA"));
    ident->edSenhaExit();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Usuário ou senha inválidos!")});
    // The failed attempt was for user 13. The id is neither set to 13 nor reset to 0, so a caller
    // that reads only the id still sees 12.
    EXPECT_EQ(ident->id_usuario_retorno_garcom, 12);
}

TEST_F(IdentificacaoGarcom, EditsDesabilitadosForaDoModoTemporario)
{
    // These edits live on the stack although janela is their parent. They are destroyed at the end
    // of the test, before TearDown deletes janela, and Qt takes them off the parent's list then,
    // so they are not deleted twice.
    QLineEdit codigo(janela.get());
    QLineEdit senha(janela.get());
    senha.setText(QStringLiteral("resto"));
    TIdentificacaoGarcom direto(janela.get(), &codigo, &senha, false);
    EXPECT_FALSE(codigo.isEnabled());
    EXPECT_FALSE(senha.isEnabled());
    EXPECT_TRUE(senha.text().isEmpty());
    EXPECT_EQ(senha.echoMode(), QLineEdit::Password);
    // The second object touches just the edits it was given; those of the fixture, built with
    // true, stay enabled.
    EXPECT_TRUE(edCodGarcom->isEnabled());
    EXPECT_TRUE(edSenha->isEnabled());
}

TEST_F(IdentificacaoGarcom, SaidaDoCodigoBuscaGarcomAtivoOuAbreAPesquisa)
{
    EXPECT_EQ(garcom::BuscarGarcomAtivo(QStringLiteral("12")), 12);
    EXPECT_EQ(garcom::BuscarGarcomAtivo(QStringLiteral("maria")), 13);
    EXPECT_EQ(garcom::BuscarGarcomAtivo(QStringLiteral("0")), 20);
    EXPECT_EQ(garcom::BuscarGarcomAtivo(QStringLiteral("15")), 0);  // not active
    EXPECT_EQ(garcom::BuscarGarcomAtivo(QStringLiteral("16")), 0);  // not a waiter
    // The quotes have to be compared as part of the typed text. If they reached the statement as
    // SQL, the condition would hold for every row and some id would come back instead of 0.
    EXPECT_EQ(garcom::BuscarGarcomAtivo(QStringLiteral("x' or '1'='1")), 0);

    int pesquisas = 0;
    QString filtro;
    QStringList ids;
    QVariant retorno;
    // This handler answers in place of the user whenever the search dialog would run. It records
    // what the dialog was given, then accepts with retorno, or rejects when retorno holds no
    // value, so each step below sets retorno before leaving the code edit.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        ++pesquisas;
        filtro = b->filtro;
        EXPECT_EQ(b->caption_campos, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Usuário")}));
        EXPECT_EQ(b->iretorno, 0);
        ids.clear();
        for (int i = 0; i < b->dsBusca->linhas(); ++i)
            ids << plat::VariantTexto(b->dsBusca->valor(i, 0));
        if (!retorno.isValid())
            return int(QDialog::Rejected);
        b->valor_retorno = retorno;
        b->Tag = 1;
        return int(QDialog::Accepted);
    });

    // A known waiter: no search.
    edCodGarcom->setText(QStringLiteral("maria"));
    ident->edCodGarcomExit();
    EXPECT_EQ(pesquisas, 0);
    EXPECT_EQ(edCodGarcom->text(), QStringLiteral("maria"));

    // An unknown code opens the search over the active waiters; the chosen id is written back.
    retorno = 13;
    edCodGarcom->setText(QStringLiteral("caixa"));
    ident->edCodGarcomExit();
    EXPECT_EQ(pesquisas, 1);
    // The handler collects the ids in the order of the list. Sorting them keeps the check to which
    // waiters are offered, not to their order.
    ids.sort();
    // Status 4 is what the list asks; an inactivated waiter is refused only at the identification.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("20")}));
    EXPECT_EQ(edCodGarcom->text(), QStringLiteral("13"));

    // Cancelled: the code edit is emptied.
    retorno = QVariant();
    edCodGarcom->setText(QStringLiteral("99"));
    ident->edCodGarcomExit();
    EXPECT_EQ(pesquisas, 2);
    EXPECT_TRUE(edCodGarcom->text().isEmpty());

    // An empty code finds nobody either.
    edCodGarcom->clear();
    ident->edCodGarcomExit();
    EXPECT_EQ(pesquisas, 3);

    // With a password typed, leaving the code identifies at once.
    edCodGarcom->setText(QStringLiteral("caixa"));
    edSenha->setText(QStringLiteral("caixa"));
    ident->edCodGarcomExit();
    // "caixa" without a password opened the search above, as user 16 is no waiter. With a password
    // the look-up is skipped and the identification accepts the same login, so the count stays at
    // 3.
    EXPECT_EQ(pesquisas, 3);
    EXPECT_EQ(ident->id_usuario_retorno_garcom, 16);
    EXPECT_EQ(ident->Tag, 1);
}

TEST_F(IdentificacaoGarcom, GarcomDoItemEGarcomPadrao)
{
    EXPECT_EQ(garcom::NomeGarcomDoItem(12), std::optional<QString>(QStringLiteral("Usuário joao")));
    {
        testsupport::RespondedorTeste r;
        r.esperar(1);
        // User 16 exists but is not a waiter: the function shows its own box and returns no value,
        // so a caller needs no message of its own.
        EXPECT_EQ(garcom::NomeGarcomDoItem(16), std::nullopt);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Garçom não encontrado!")});
    }

    // No item: the active waiter with the lowest id.
    EXPECT_EQ(garcom::GarcomPadraoVenda(1, 5), 12);
    // Item 2 has waiter 20 and item 3 has none. An answer of 12 therefore shows that the search
    // stops at item 3 and falls back to the default; skipping items without a waiter would give
    // 20.
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, sit_001) values (1, 5, 8);"
        "insert into vendaitem (emp_001, ven_001, ite_001, gar_001, sit_001) values (1, 5, 1, 13, 4), (1, 5, 2, 20, 4), "
        "(1, 5, 3, null, 2);"));
    // The highest-numbered item decides; without a waiter of its own, the default one stands.
    EXPECT_EQ(garcom::GarcomPadraoVenda(1, 5), 12);
    // Item 3 has status 2, unlike the other two, and its waiter still decides, so the status of
    // the last item plays no part here.
    banco->executar(QStringLiteral("update vendaitem set gar_001 = 20 where ite_001 = 3"));
    EXPECT_EQ(garcom::GarcomPadraoVenda(1, 5), 20);
}

}  // namespace
