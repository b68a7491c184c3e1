// The single-record register: buttons by state, the required-field message, a new row's key, the row
// lock on saving an edit, and the delete that the database refuses becoming an inactivation.
#include "FixtureApp.h"
#include "frmModeloCadastroSimples.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// A register as the heirs build it: three editors bound to the columns of a unit table.
class TfrmDetalheTeste : public TfrmModeloCadastroSimples {
public:
    // The base class gets the table, company, key and situation column names here, and everything
    // else about the register comes from the bindings below. An id of 0 opens straight into
    // inserting; another id opens on that row. The three flags default to permitted, so a test
    // passes them only to take permissions away.
    TfrmDetalheTeste(int id, bool novo = true, bool editar = true, bool excluir = true)
        : TfrmModeloCadastroSimples(nullptr, QStringLiteral("tst_unidade"), QStringLiteral("emp_001"),
                                    QStringLiteral("uni_001"), QStringLiteral("sit_001"), id, novo, editar, excluir)
    {
        // The base constructor has finished before these editors exist, so a row's values can
        // reach them only from the bindings on. A Qt parent deletes its children, so the plain
        // pointers must not be deleted here.
        edDescricao = new QLineEdit(pnPrincipal);
        edSigla = new QLineEdit(pnPrincipal);
        edFator = new QLineEdit(pnPrincipal);
        // The label is part of the contract: the required-field and invalid-value messages quote
        // it. The final true makes this the one required column, matching the not null of uni_002.
        VincularCampo(QStringLiteral("uni_002"), edDescricao, QStringLiteral("Descrição"), true);
        VincularCampo(QStringLiteral("uni_003"), edSigla, QStringLiteral("Sigla"));
        // Three decimals match numeric(10,3): typed "2,5" is stored as 2.500 and shown again as
        // "2,500".
        VincularCampo(QStringLiteral("fator"), edFator, QStringLiteral("Fator"), false, TTipoValor::Decimal, 3);
    }
    QLineEdit* edDescricao;
    QLineEdit* edSigla;
    QLineEdit* edFator;
};

class CadastroSimples : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        // Rows are looked up within this company. Key 5 exists only under company 2, so opening it
        // must find nothing.
        Projeto.iEmp = 1;
        // Product 10 points at unit 2, so the foreign key blocks deleting unit 2 while unit 1
        // stays free to delete. The rows start with situation 4; an inactivation turns it into 3.
        // Company 1's largest key is 2 and the whole table's is 5, which lets a test tell a key
        // counted per company from one counted over the table.
        banco->executar(QStringLiteral(
            "create table tst_unidade (emp_001 integer not null, uni_001 integer not null, "
            "uni_002 varchar(30) not null, uni_003 varchar(6), fator numeric(10,3), sit_001 integer not null, "
            "primary key (emp_001, uni_001));"
            "create table tst_produto (emp_001 integer not null, mat_001 integer not null, uni_001 integer, "
            "primary key (emp_001, mat_001), "
            "foreign key (emp_001, uni_001) references tst_unidade (emp_001, uni_001));"
            "insert into tst_unidade values (1, 1, 'UNIDADE', 'UN', 1, 4), (1, 2, 'CAIXA', 'CX', 12, 4), "
            "(2, 5, 'OUTRA EMPRESA', 'OE', 1, 4);"
            "insert into tst_produto values (1, 10, 2);"));
    }

    // Enabled buttons as "NEXSC" (Novo, Editar, eXcluir, Salvar, Cancelar), "-" for a disabled one.
    static QString botoes(const TfrmModeloCadastroSimples& f)
    {
        QString s;
        s += f.btNovo->isEnabled() ? QLatin1Char('N') : QLatin1Char('-');
        s += f.btEditar->isEnabled() ? QLatin1Char('E') : QLatin1Char('-');
        s += f.btExcluir->isEnabled() ? QLatin1Char('X') : QLatin1Char('-');
        s += f.btSalvar->isEnabled() ? QLatin1Char('S') : QLatin1Char('-');
        s += f.btCancelar->isEnabled() ? QLatin1Char('C') : QLatin1Char('-');
        return s;
    }

    // The tests compare the result for a row that is gone with an empty string; a null and an
    // empty QString compare equal in Qt.
    QString valor(const QString& sql) { return banco->valor(sql); }
};

TEST_F(CadastroSimples, BotoesPorEstado)
{
    // Declared before the form, so it outlives it: locals are destroyed in reverse order.
    testsupport::RespondedorTeste r;
    auto f = std::make_unique<TfrmDetalheTeste>(1);
    struct Passo {
        const char* descricao;
        std::function<void()> acao;
        const char* botoes;
        TfrmModeloCadastroSimples::TEstado estado;
        const char* descricaoMostrada;
        bool editoresHabilitados;
    };
    using E = TfrmModeloCadastroSimples::TEstado;
    // The steps form one continuous scenario: each starts from the state the previous one left, so
    // they cannot be reordered freely. The lambdas capture f by reference, so after a step
    // replaces the form, later steps act on the new one.
    const std::vector<Passo> passos = {
        {"opened on a row", [] {}, "NEX--", E::Navegando, "UNIDADE", false},
        {"edit", [&] { f->btEditarClick(); }, "---SC", E::Editando, "UNIDADE", true},
        {"typing", [&] { f->edDescricao->setText(QStringLiteral("UNIDADES")); },
         "---SC", E::Editando, "UNIDADES", true},
        {"cancel shows the stored row", [&] { f->btCancelarClick(); }, "NEX--", E::Navegando, "UNIDADE", false},
        {"new", [&] { f->btNovoClick(); }, "---SC", E::Inserindo, "", true},
        {"new is refused silently while inserting", [&] { f->btNovoClick(); }, "---SC", E::Inserindo, "", true},
        {"cancel of a new row goes back to the row", [&] { f->btCancelarClick(); }, "NEX--", E::Navegando, "UNIDADE", false},
        {"a register opened with 0 starts inserting", [&] { f = std::make_unique<TfrmDetalheTeste>(0); }, "---SC",
         E::Inserindo, "", true},
        {"its cancel leaves an open register without a row", [&] { f->btCancelarClick(); }, "N----", E::Navegando, "", false},
        {"edit without a row is refused", [&] { f->btEditarClick(); }, "N----", E::Navegando, "", false},
        {"a key that does not exist", [&] { f = std::make_unique<TfrmDetalheTeste>(99); }, "N----", E::Navegando, "", false},
        {"another company's key is not found", [&] { f = std::make_unique<TfrmDetalheTeste>(5); }, "N----", E::Navegando, "",
         false},
        {"delete closes the register", [&] {
             f = std::make_unique<TfrmDetalheTeste>(1);
             // The answer has to be queued before the click, because the question is asked and
             // answered inside btExcluirClick.
             r.responderProxima(true);
             f->btExcluirClick();
         }, "N----", E::Fechado, "", false},
        {"new on a closed register", [&] { f->btNovoClick(); }, "---SC", E::Inserindo, "", true},
        {"nothing permitted", [&] { f = std::make_unique<TfrmDetalheTeste>(2, false, false, false); }, "-----",
         E::Navegando, "CAIXA", false},
        {"refused silently when not permitted", [&] {
             f->btNovoClick();
             f->btEditarClick();
             f->btExcluirClick();  // no question: the responder would fail the test
         }, "-----", E::Navegando, "CAIXA", false},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.descricao);
        p.acao();
        // f is dereferenced only after the action has run, since the action may have put another
        // form in it.
        EXPECT_EQ(botoes(*f), QString::fromLatin1(p.botoes));
        EXPECT_EQ(f->Estado(), p.estado);
        EXPECT_EQ(f->edDescricao->text(), QString::fromUtf8(p.descricaoMostrada));
        EXPECT_EQ(f->edDescricao->isEnabled(), p.editoresHabilitados);
    }
    // Only permitted buttons are shown.
    EXPECT_FALSE(f->btNovo->isVisibleTo(f.get()));
    // f is still the form opened without permissions by the last steps. isVisibleTo tells whether
    // a button would show if the form did, so the form need not be on screen.
    EXPECT_FALSE(f->btEditar->isVisibleTo(f.get()));
    EXPECT_FALSE(f->btExcluir->isVisibleTo(f.get()));
    EXPECT_TRUE(f->btSalvar->isVisibleTo(f.get()));
    EXPECT_TRUE(f->btCancelar->isVisibleTo(f.get()));
    // Unit 1 was removed by the delete step, so the query finds no row.
    EXPECT_EQ(valor(QStringLiteral("select uni_002 from tst_unidade where emp_001=1 and uni_001=1")), QString());
}

TEST_F(CadastroSimples, CampoObrigatorioVazioParaAGravacao)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheTeste f(0);
    f.edSigla->setText(QStringLiteral("PC"));
    // Text made only of spaces has to count as unfilled, just like an empty one.
    for (const char* texto : {"", "   "}) {
        SCOPED_TRACE(texto);
        // Each round starts with a cleared list, so the size check below counts only this round's
        // message.
        r.limpar();
        r.esperar(1);
        f.edDescricao->setText(QString::fromLatin1(texto));
        EXPECT_FALSE(plat::ExecutarComando([&] { f.btSalvarClick(); }));  // a silent abort after the message
        // An assert rather than an expect: at(0) on an empty list would be out of range.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("O campo obrigatório Descrição não foi preenchido!"));
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);
        EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
        // Still the three seeded rows, so nothing was inserted before the check stopped the save.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from tst_unidade")), QStringLiteral("3"));
    }

    // Filled: the new row of the current company gets the company's largest key plus one and starts active.
    f.edDescricao->setText(QStringLiteral("PACOTE"));
    f.edFator->setText(QStringLiteral("2,5"));
    f.btSalvarClick();
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Navegando);
    EXPECT_EQ(botoes(f), QStringLiteral("NEX--"));
    // Company 1 holds keys 1 and 2, so the new key is 3; a maximum taken over all companies would
    // give 6. The two refused saves did not use up a key.
    EXPECT_EQ(f.ValoresChave().value(0).toInt(), 3);
    // One joined string checks four columns at once. In SQL a null part makes the whole
    // concatenation null, so a column left unset fails the comparison too.
    EXPECT_EQ(valor(QStringLiteral("select uni_002 || '|' || uni_003 || '|' || fator || '|' || sit_001 "
                                   "from tst_unidade where emp_001=1 and uni_001=3")),
              QStringLiteral("PACOTE|PC|2.500|4"));
    EXPECT_EQ(f.edFator->text(), QStringLiteral("2,500"));  // shown as stored

    // A number that does not read stops the save with its own message.
    f.btEditarClick();
    // The text is not a number, so the save must stop before writing and leave the form in
    // editing, where the value can be corrected.
    f.edFator->setText(QStringLiteral("dois"));
    r.limpar();
    r.esperar(1);
    EXPECT_FALSE(plat::ExecutarComando([&] { f.btSalvarClick(); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("O valor do campo Fator não é válido!"));
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
}

TEST_F(CadastroSimples, EdicaoGravaComTravaDaLinha)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheTeste f(2);
    f.btEditarClick();
    f.edSigla->setText(QStringLiteral("CXA"));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select uni_003 from tst_unidade where emp_001=1 and uni_001=2")), QStringLiteral("CXA"));
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Navegando);

    // Another terminal holds the row: the save fails and the edit stays open for another try.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    // The explicit transaction keeps the "for update" lock held after the query has opened, until
    // the rollback further down.
    outro->iniciarTransacao();
    // It uses a raw pointer to the other connection; declared after it, the query is destroyed
    // first.
    plat::Consulta trava(outro.get());
    trava.definirSQL(QStringLiteral("select * from tst_unidade where emp_001=1 and uni_001=2 for update"));
    trava.abrir();
    f.btEditarClick();
    f.edSigla->setText(QStringLiteral("CX12"));
    try {
        // Clicked directly, so that the database error reaches the catch below and its kind can be
        // checked. If nothing is thrown, the next line fails the test.
        f.btSalvarClick();
        ADD_FAILURE() << "the locked row was written";
    } catch (const plat::ErroBanco& e) {
        EXPECT_TRUE(e.registroTravado()) << e.codigo().toStdString();
    }
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
    // The failed save must also end its own transaction, or the form's connection would stay
    // inside it.
    EXPECT_FALSE(banco->conexao().emTransacao());
    // The rollback releases the lock. The next save runs without another btEditarClick and without
    // retyping, which shows that the edit and its text "CX12" survived the failure.
    outro->desfazerTransacao();
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select uni_003 from tst_unidade where emp_001=1 and uni_001=2")), QStringLiteral("CX12"));
}

TEST_F(CadastroSimples, ExclusaoRecusadaPeloBancoViraInativacao)
{
    const QString confirma = QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita");
    const QString inativa = QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                           "sido usado no sistema. Gostaria de inativar o item?");
    const struct {
        const char* descricao;
        int id;
        // Answers in the order the questions come; their number is also the number of questions
        // expected. {true, false} confirms the delete and then declines the inactivation.
        QList<bool> respostas;
        const char* situacao;  // sit_001 afterwards, "" when the row is gone
        const char* botoes;
    } casos[] = {
        {"no to the confirmation", 2, {false}, "4", "NEX--"},
        {"referenced row, no to the inactivation", 2, {true, false}, "4", "NEX--"},
        {"referenced row, yes to the inactivation", 2, {true, true}, "3", "NEX--"},
        {"free row is deleted", 1, {true}, "", "N----"},
    };
    // The cases share one database, so order matters: the two that expect situation 4 for unit 2
    // must run before the one that changes it to 3.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        testsupport::RespondedorTeste r;
        for (bool sim : c.respostas)
            r.responderProxima(sim);
        TfrmDetalheTeste f(c.id);
        f.btExcluirClick();
        ASSERT_EQ(r.mensagens().size(), c.respostas.size());
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(0).texto, confirma);
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Pergunta);
        EXPECT_TRUE(r.mensagens().at(0).pergunta);
        if (c.respostas.size() > 1) {
            EXPECT_EQ(r.mensagens().at(1).legenda, QStringLiteral("Atenção"));
            EXPECT_EQ(r.mensagens().at(1).texto, inativa);
            EXPECT_EQ(r.mensagens().at(1).icone, plat::Icone::Erro);
            EXPECT_TRUE(r.mensagens().at(1).pergunta);
        }
        EXPECT_EQ(valor(QStringLiteral("select sit_001 from tst_unidade where emp_001=1 and uni_001=%1").arg(c.id)),
                  QString::fromLatin1(c.situacao));
        EXPECT_EQ(botoes(f), QString::fromLatin1(c.botoes));
        // Whether the delete was declined, refused by the database or carried out, no transaction
        // may be left open.
        EXPECT_FALSE(banco->conexao().emTransacao());
        // An empty situacao marks the deleted row and skips this check. The remaining cases all
        // open unit 2, hence the fixed "CAIXA".
        if (*c.situacao) {
            EXPECT_EQ(f.edDescricao->text(), QStringLiteral("CAIXA"));  // the row stays shown
        }
    }
    // The referencing row is untouched.
    EXPECT_EQ(valor(QStringLiteral("select uni_001 from tst_produto where mat_001=10")), QStringLiteral("2"));
}

}  // namespace
