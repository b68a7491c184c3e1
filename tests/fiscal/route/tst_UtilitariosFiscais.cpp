// The fiscal utilities on the test database: the fiscal sales list's search and states, its
// cancellation rules, the reprint-and-cancel list, the number-voiding form and the e-mail composer.
#include <CaminhosTeste.h>
#include "FixtureNFCe.h"

#include <ApoioListasFiscais.h>
#include <ConsultaVendasFiscais.h>
#include <frmConsVendaSAT.h>
#include <frmEnvioEmail.h>
#include <frmInutilizacaoNFCe.h>
#include <frmReimpressaoCupom.h>

#include <frmConfirmacaoSenha.h>
#include <frmMemo.h>

#include <Credenciais.h>
#include <Segredos.h>
#include <DialogoArquivo.h>
#include <Modal.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFileInfo>
#include <QProcess>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAction>
#include <QPushButton>
#include <QStandardItemModel>

using namespace testsupport;

namespace {

class UtilitariosFiscais : public EmissaoNFCe {
protected:
    void SetUp() override
    {
        EmissaoNFCe::SetUp();
        // A base that skipped has not prepared the database, so nothing may be inserted; returning
        // here leaves the test marked as skipped.
        if (IsSkipped())
            return;
        // Situation 4 is the open register and 1 a closed one. The names are chosen for the
        // customer filter: "Joana" contains "ana" and "ANA" does not, and the third holds a quote
        // and a percent sign that must be taken literally.
        executar(QStringLiteral("insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1'), (1, 2, 1, 'T1');"
                                "insert into clientes (emp_001, cli_001, cli_002) values (1, 1, 'Joana'), (1, 2, 'ANA'),"
                                " (1, 3, 'O''Brien 100%');"));
        // The forms take company, register and user from this shared object and not from their
        // constructors.
        Projeto.iEmp = 1;
        Projeto.iIDCaixa = 1;
        Projeto.iUsuario = 1;
    }
    void TearDown() override
    {
        // The handlers hold a pointer to this fixture, so they are removed before the base takes
        // it down.
        plat::LimparManipuladoresModais();
        EmissaoNFCe::TearDown();
    }

    // A sale of the register with its fiscal data.
    void venda(int id, const char* tipo, const char* tipofiscal, const QString& emissao, int cliente = 0, int caixa = 1,
               bool contingencia = false, int sit = 1, const QString& chave = QString())
    {
        const QStringList sqls{
            QStringLiteral("insert into venda (emp_001, ven_001, ven_024, tipofiscal, ven_037, ven_038, numero_cupom, ven_009, cli_001,"
                           " sit_001, nfce_contingencia) values (1, :v, :t, :tf, :e::timestamp, :k, :v, 10.00, :c, :s, :cont)"),
            QStringLiteral("insert into caixaitem (id_empresa, id_caixa, item, id_venda) values (1, :cx, :v, :v)"),
            QStringLiteral("insert into encerravenda (emp_001, enc_001, ven_001, enc_002) values (1, :v, :v, :e::timestamp)")};
        // The default key is a 25-digit prefix followed by the sale number padded to 19 digits, so
        // it has the 44 digits of an access key and differs for each sale.
        const QString k = chave.isEmpty() ? QStringLiteral("3524031122233300018165001%1").arg(id, 19, 10, QLatin1Char('0')) : chave;
        for (const QString& sql : sqls) {
            plat::Consulta q(&banco->conexao());
            q.definirSQL(sql);
            // Each statement uses its own subset of the parameters, so they are filled by name.
            // The last branch serves the register number and would take any name not listed, so a
            // new parameter needs a branch of its own.
            for (const QString& p : q.parametros()) {
                const QString n = p.toLower();
                const QVariant valor = n == QLatin1String("v") ? QVariant(id)
                                       : n == QLatin1String("t") ? QVariant(QString::fromLatin1(tipo))
                                       : n == QLatin1String("tf") ? (tipofiscal ? QVariant(QString::fromLatin1(tipofiscal)) : QVariant())
                                       : n == QLatin1String("e") ? QVariant(emissao)
                                       : n == QLatin1String("k") ? (tipofiscal ? QVariant(k) : QVariant())
                                       : n == QLatin1String("c") ? (cliente ? QVariant(cliente) : QVariant())
                                       : n == QLatin1String("s") ? QVariant(sit)
                                       : n == QLatin1String("cont") ? QVariant(contingencia)
                                                                    : QVariant(caixa);
                q.parametro(p, valor);
            }
            q.executar();
        }
    }
    // Keeps the order of the query, so comparing the result checks the sorting as well as the
    // selection.
    static QList<int> ids(const QList<TVendaFiscal>& l)
    {
        QList<int> r;
        for (const TVendaFiscal& v : l)
            r << v.id_venda;
        return r;
    }
    // March 2024 and company 1, the range in which the sales of these tests are placed; each test
    // narrows it from there.
    TFiltroVendasFiscais filtro(TTipoFiscalFiltro tipo = TTipoFiscalFiltro::NFCe)
    {
        TFiltroVendasFiscais f;
        f.data1 = QDate(2024, 3, 1);
        f.data2 = QDate(2024, 3, 31);
        f.tipoFiscal = tipo;
        f.id_empresa = 1;
        return f;
    }
    // The supervisor prompt: records the right asked, confirms as the manager or cancels.
    void supervisor(bool confirmar)
    {
        // The right is noted before the answer, so a refused prompt is recorded too. Confirming
        // uses the user created by gerente(), which must have been called first.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this, confirmar](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            permissoes << c->campo_permissao;
            if (!confirmar) {
                c->btCancelaClick();
                return c->result();
            }
            c->edUsuario->setText(QStringLiteral("GERENTE"));
            c->edSenha->setText(QStringLiteral("G2"));
            c->btConfirmaClick();
            return c->result();
        });
    }
    void justificativa(const QString& texto)
    {
        // The title is checked inside the handler, where the dialog exists; the text then passes
        // through the dialog's own confirmation.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [texto](QDialog* d) {
            auto* m = static_cast<TfrmMemo*>(d);
            EXPECT_EQ(m->windowTitle(), QStringLiteral("Justificativa para cancelamento de Venda"));
            m->Memo1->setPlainText(texto);
            m->btConfirmaClick();
            return m->result();
        });
    }
    // A second user beside the logged-in one, with both cancellation rights. The password is
    // stored as its hash because the prompt receives the plain text and has to match it.
    void gerente()
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_cancelamento_mesa,"
                                    " b_cancelamento_balcao) values (2, 'Usuário GERENTE', 'GERENTE', :s, 4, true, true)"));
        q.parametro(QStringLiteral("s"), plat::GerarHashSenha(QStringLiteral("G2")));
        q.executar();
    }
    // The rights asked for, in order, gathered over the whole test.
    QStringList permissoes;
};

}  // namespace

// The search, filter by filter: the typed texts are parameters, the customer text a case-sensitive
// containment, the last day included, a 'P' sale shown as "Outro".
TEST_F(UtilitariosFiscais, PesquisaPorFiltro)
{
    // The dates sit on the edges of the range: sale 1 at the first instant, sale 3 in the last
    // minute of the last day, and sale 5 just after it, to be left out. Sale 4 is of another
    // fiscal type and sale 6 is in contingency.
    venda(1, "M", "NFCE", QStringLiteral("2024-03-01 00:00:00"), 1);
    venda(2, "B", "NFCE", QStringLiteral("2024-03-15 12:00:00"), 2);
    venda(3, "P", "NFCE", QStringLiteral("2024-03-31 23:59:00"), 3);
    venda(4, "C", "SAT", QStringLiteral("2024-03-10 10:00:00"));
    venda(5, "D", "NFCE", QStringLiteral("2024-04-01 00:00:01"));
    venda(6, "M", "NFCE", QStringLiteral("2024-03-20 10:00:00"), 0, 1, true);
    executar(QStringLiteral("update venda set sit_001 = 2, ven_034 = '135240000000001' where ven_001 = 2"));
    struct Caso {
        const char* nome;
        std::function<void(TFiltroVendasFiscais&)> ajuste;
        QList<int> esperado;
    };
    // The full list comes by emission and not by number, hence 6 (the 20th) before 3 (the 31st). A
    // lone percent sign finds only the customer whose name has one; as a wildcard it would match
    // every named customer. The last case keeps the sale at 23:59 although both dates are the same
    // day.
    const QList<Caso> casos = {
        {"todas", [](TFiltroVendasFiscais&) {}, {1, 2, 6, 3}},
        {"cupom", [](TFiltroVendasFiscais& f) { f.cupom = QStringLiteral("3"); }, {3}},
        {"ana", [](TFiltroVendasFiscais& f) { f.cliente = QStringLiteral("ana"); }, {1}},
        {"aspas e por cento", [](TFiltroVendasFiscais& f) { f.cliente = QStringLiteral("'Brien 100%"); }, {3}},
        {"por cento sozinho", [](TFiltroVendasFiscais& f) { f.cliente = QStringLiteral("%"); }, {3}},
        {"injecao", [](TFiltroVendasFiscais& f) { f.cliente = QStringLiteral("' or ''='"); }, {}},
        {"emitidas", [](TFiltroVendasFiscais& f) { f.situacao = TSituacaoFiltro::Emitidas; }, {1, 6, 3}},
        {"canceladas", [](TFiltroVendasFiscais& f) { f.situacao = TSituacaoFiltro::Canceladas; }, {2}},
        {"contingencia", [](TFiltroVendasFiscais& f) { f.situacao = TSituacaoFiltro::Contingencia; }, {6}},
        {"mesa", [](TFiltroVendasFiscais& f) { f.tipoVenda = TTipoVendaFiltro::Mesa; }, {1, 6}},
        {"balcao", [](TFiltroVendasFiscais& f) { f.tipoVenda = TTipoVendaFiltro::Balcao; }, {2}},
        {"pdv", [](TFiltroVendasFiscais& f) { f.tipoVenda = TTipoVendaFiltro::PDV; }, {3}},
        {"sat", [](TFiltroVendasFiscais& f) { f.tipoFiscal = TTipoFiscalFiltro::SAT; }, {4}},
        {"ultimo dia", [](TFiltroVendasFiscais& f) { f.data1 = f.data2 = QDate(2024, 3, 31); }, {3}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroVendasFiscais f = filtro();
        c.ajuste(f);
        EXPECT_EQ(ids(ConsultarVendasFiscais(banco->conexao(), f)), c.esperado);
    }
    const QList<TVendaFiscal> l = ConsultarVendasFiscais(banco->conexao(), filtro());
    // With the order 1, 2, 6, 3, index 3 is the 'P' sale and index 1 the cancelled one.
    EXPECT_EQ(l[3].tipo_venda, QStringLiteral("Outro"));
    EXPECT_EQ(l[0].tipo_venda, QStringLiteral("Mesa"));
    EXPECT_TRUE(l[1].sat_cancelado);
    EXPECT_EQ(l[1].status_envio_sefaz, seCancelada);
    EXPECT_EQ(TextoStatusEnvio(l[0].status_envio_sefaz), QStringLiteral("ENVIADA"));
}

// The 24 hours of a contingency NFC-e, counted by the database: not sent before, overdue after,
// nothing at exactly 24.
TEST_F(UtilitariosFiscais, PrazoDaContingencia)
{
    // Taken from the database, because the same clock decides the deadline.
    const QString hoje = valor(QStringLiteral("select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"));
    venda(1, "M", "NFCE", hoje, 0, 1, true);
    venda(2, "M", "NFCE", hoje, 0, 1, true);
    venda(3, "M", "NFCE", hoje, 0, 1, true);
    venda(4, "M", "ECF", hoje);
    TFiltroVendasFiscais f = filtro();
    // The range reaches back a few days, since a sale issued 24 hours ago falls on an earlier date
    // than today.
    f.data1 = QDate::currentDate().addDays(-3);
    f.data2 = QDate::currentDate();
    QStringList estados;
    {
        // One transaction: its clock stands still, so "exactly 24 hours" is exact.
        plat::Transacao t(&banco->conexao());
        // The update and the query have to use the transaction's own connection: there
        // localtimestamp gives the same instant to both. Over two transactions the time between
        // them would push sale 3 past 24 hours.
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("update venda set ven_037 = localtimestamp - case ven_001 when 1 then interval '23 hours 59 minutes'"
                                    " when 2 then interval '24 hours 1 minute' else interval '24 hours' end where ven_001 in (1, 2, 3)"));
        q.executar();
        for (const TVendaFiscal& v : ConsultarVendasFiscais(banco->conexao(), f))
            estados << QStringLiteral("%1 %2").arg(v.id_venda).arg(TextoStatusEnvio(v.status_envio_sefaz));
    }
    // Sorted by text to make the result independent of the emission order, which changes with the
    // intervals. Sale 3 keeps its trailing blank because its state has no text.
    estados.sort();
    EXPECT_EQ(estados, (QStringList{QStringLiteral("1 NÃO ENVIADA"), QStringLiteral("2 PRAZO VENCIDO"), QStringLiteral("3 ")}));
    f.tipoFiscal = TTipoFiscalFiltro::ECF;
    EXPECT_EQ(TextoStatusEnvio(ConsultarVendasFiscais(banco->conexao(), f).value(0).status_envio_sefaz),
              QStringLiteral("NÃO SE APLICA"));
}

// The voiding form's checks in their order, each with its message, then a voiding the authority
// homologates (102), which closes the form; a box that is no number is the error message.
TEST_F(UtilitariosFiscais, FormularioDeInutilizacao)
{
    // The document type given to the constructor decides the model: NFCE gives 65 here and NFE
    // gives 55 at the end.
    TfrmInutilizacaoNFCe f(nullptr, QStringLiteral("NFCE"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Inutilizacao de NFe / NFCe"));
    EXPECT_EQ(f.edModelo->text(), QStringLiteral("65"));
    EXPECT_EQ(f.edSerie->text(), QStringLiteral("1"));
    EXPECT_EQ(f.edAno->text(), QStringLiteral("2024"));
    EXPECT_TRUE(f.edModelo->isReadOnly());
    struct Caso {
        const char *ano, *modelo, *serie, *inicial, *final, *justificativa, *mensagem;
    };
    // Each row has one thing wrong, so its message identifies the check. The pair 10 and 9 needs a
    // numeric comparison, since as text "9" comes after "10". The short justification has 16
    // characters with its blanks and 12 without, so the minimum of 15 applies to the trimmed text.
    const Caso casos[] = {
        {"", "65", "1", "1", "2", "Numeracao pulada na emissao", "Preencha o ano!"},
        {"2024", "", "1", "1", "2", "Numeracao pulada na emissao", "Preencha o modelo!"},
        {"2024", "65", "", "1", "2", "Numeracao pulada na emissao", "Preencha a série!"},
        {"2024", "65", "1", "", "2", "Numeracao pulada na emissao", "Preencha o número inicial!"},
        {"2024", "65", "1", "1", "", "Numeracao pulada na emissao", "Preencha o número final!"},
        {"2024", "65", "1", "10", "9", "Numeracao pulada na emissao", "O número final não pode ser menor que o núemro inicial!"},
        {"2024", "65", "1", "1", "2", "  14 caractere  ", "A justificativa deve ter ao menos 15 caracteres!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        f.edAno->setText(QString::fromUtf8(c.ano));
        f.edModelo->setText(QString::fromUtf8(c.modelo));
        f.edSerie->setText(QString::fromUtf8(c.serie));
        f.edNroInicial->setText(QString::fromUtf8(c.inicial));
        f.edNroFinal->setText(QString::fromUtf8(c.final));
        f.edJustificativa->setText(QString::fromUtf8(c.justificativa));
        respondedor.limpar();
        respondedor.esperar();
        f.btnConfirmarClick();
        EXPECT_EQ(respondedor.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(respondedor.mensagens().value(0).icone, plat::Icone::Informacao);
    }
    // Checked once after all the cases: none of them reached the authority.
    EXPECT_TRUE(autoridade.pedidos(S::Inutilizacao).isEmpty());

    // Typed around the validator: the error message, nothing sent.
    f.edModelo->setText(QStringLiteral("65"));
    f.edNroInicial->setText(QStringLiteral("1x"));
    f.edNroFinal->setText(QStringLiteral("2"));
    f.edJustificativa->setText(QStringLiteral(" Numeracao pulada na emissao "));
    respondedor.limpar();
    respondedor.esperar();
    f.btnConfirmarClick();
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_TRUE(respondedor.mensagens()[0].texto.startsWith(QStringLiteral("Erro ao inutilizar NFe! Detalhes do erro:\r\n")));
    EXPECT_EQ(respondedor.mensagens()[0].icone, plat::Icone::Erro);
    EXPECT_TRUE(autoridade.pedidos(S::Inutilizacao).isEmpty());

    // Only the bad number is corrected; the other boxes keep their values, so the form can be
    // confirmed again after an error.
    f.edNroInicial->setText(QStringLiteral("1"));
    respondedor.limpar();
    respondedor.esperar();
    f.btnConfirmarClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Inutilização efetuada com sucesso!")});
    // Tag 1 is how the form reports to its caller that the voiding was done.
    EXPECT_EQ(f.Tag, 1);
    ASSERT_EQ(autoridade.pedidos(S::Inutilizacao).size(), 1);
    // The justification goes as typed, blanks and all, for the service to trim.
    EXPECT_TRUE(autoridade.pedidos(S::Inutilizacao)[0].dados.contains(QStringLiteral("<xJust>Numeracao pulada na emissao</xJust>")));

    TfrmInutilizacaoNFCe nfe(nullptr, QStringLiteral("NFE"));
    EXPECT_EQ(nfe.edModelo->text(), QStringLiteral("55"));
}


namespace {

// Works on notes issued through the fixture's authority instead of rows inserted by hand, because
// cancelling and resending need the real document and its key.
class ConsVendaSAT : public UtilitariosFiscais {
protected:
    // An NFC-e issued for a counter sale of the open register.
    void nfce(int id, bool contingencia = false, const char* tipo = "B")
    {
        // Issued first and adjusted afterwards: the update sets the sale type, situation and value
        // that the list reads, and the added register line ties the sale to register 1, which the
        // cancellation requires to be open.
        criarVenda(id, {{1, "1", "10.00"}}, {{1, "10.00"}});
        ASSERT_EQ(emitir(id, contingencia).left(4), QStringLiteral("true"));
        executar(QStringLiteral("update venda set ven_024 = '%1', sit_001 = 1, ven_009 = 10.00 where ven_001 = %2;"
                                "insert into caixaitem (id_empresa, id_caixa, item, id_venda) values (1, 1, %2, %2)")
                     .arg(QLatin1String(tipo))
                     .arg(id));
    }
    // Opens the list for March 2024 with NFC-e selected. Checking a button from code does not emit
    // its clicked signal, so the click method is called by hand to bring the form into line before
    // the search.
    std::unique_ptr<TfrmConsVendaSAT> lista()
    {
        auto f = std::make_unique<TfrmConsVendaSAT>(nullptr);
        f->dtInicial->setDate(QDate(2024, 3, 1));
        f->dtFinal->setDate(QDate(2024, 3, 31));
        f->rgTipoFiscal->button(int(TTipoFiscalFiltro::NFCe))->setChecked(true);
        f->rgTipoFiscalClick();
        f->Pesquisar();
        return f;
    }
    QString sit(int venda) { return valor(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)); }
};

}  // namespace

// The rules before anything is cancelled: a tab sale asks for the table right, a refused supervisor
// ends silently, a justification of 14 characters is refused with nothing sent. The list is read
// again after each answer but the justification's (the sale's value changed behind it shows).
TEST_F(ConsVendaSAT, CancelamentoRecusas)
{
    gerente();
    // The type 'C' is what makes the prompt ask for the table right; counter sales ask for another
    // one.
    nfce(90, false, "C");
    auto f = lista();
    ASSERT_EQ(f->qrVendasSAT().size(), 1);
    EXPECT_TRUE(f->btnContingencia->isEnabled());
    // Reads the value held by the list, not the database. The test changes the stored value before
    // each attempt: the new one appears here only if the list was read again.
    auto valorListado = [&] { return f->qrVendasSAT().value(0).valor; };
    supervisor(false);
    executar(QStringLiteral("update venda set ven_009 = 11.00 where ven_001 = 90"));
    f->btnCancelarCupomClick();
    EXPECT_EQ(permissoes, QStringList{QStringLiteral("b_cancelamento_mesa")});
    EXPECT_TRUE(respondedor.mensagens().isEmpty());
    EXPECT_EQ(valorListado(), plat::Decimal(11));

    supervisor(true);
    // With its blanks this has 17 characters, more than the minimum, so the refusal shows that
    // they are not counted.
    justificativa(QStringLiteral("  14 caracteres  "));
    respondedor.esperar();
    executar(QStringLiteral("update venda set ven_009 = 12.00 where ven_001 = 90"));
    f->btnCancelarCupomClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!")});
    EXPECT_TRUE(autoridade.pedidos(S::Evento).isEmpty());
    EXPECT_EQ(sit(90), QStringLiteral("1"));
    // Still 11 while the database holds 12, so this refusal did not read the list again.
    EXPECT_EQ(valorListado(), plat::Decimal(11));

    // A register that is not open.
    executar(QStringLiteral("update caixa set id_situacao = 1 where id_caixa = 1"));
    // The list is searched before the value changes, so it starts this step at 12 and the 13 below
    // can come only from the reading that follows the refusal.
    f->Pesquisar();
    executar(QStringLiteral("update venda set ven_009 = 13.00 where ven_001 = 90"));
    respondedor.limpar();
    respondedor.esperar();
    f->btnCancelarCupomClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("O caixa dessa venda não encontra-se aberto!")});
    EXPECT_EQ(valorListado(), plat::Decimal(13));
}

// Cancelled through the list: the event registered, the sale inactivated and painted red; a
// contingency NFC-e never sent is only inactivated, its file kept and named; an ECF receipt gets the
// stand-in's message.
TEST_F(ConsVendaSAT, Cancelamento)
{
    gerente();
    // One note sent, one in contingency and one ECF receipt, which the NFC-e filter keeps out:
    // hence two rows.
    nfce(91);
    nfce(92, true);
    venda(93, "B", "ECF", QStringLiteral("2024-03-05 09:00:00"));
    auto f = lista();
    ASSERT_EQ(f->qrVendasSAT().size(), 2);
    supervisor(true);
    justificativa(QStringLiteral("Cliente desistiu da compra"));
    respondedor.esperar(5);
    f->SelecionarLinha(0);
    f->btnCancelarCupomClick();
    EXPECT_EQ(sit(91), QStringLiteral("2"));
    // The sale keeps the protocol of the cancellation event, and that is what ties it to the
    // authority's answer.
    EXPECT_EQ(valor(QStringLiteral("select ven_034 from venda where ven_001 = 91")), QStringLiteral("135240000100001"));
    EXPECT_EQ(autoridade.pedidos(S::Evento).size(), 1);
    ASSERT_EQ(f->qrVendasSAT().size(), 2);
    EXPECT_TRUE(f->qrVendasSAT()[0].sat_cancelado);
    EXPECT_EQ(f->Modelo()->item(0, 0)->background().color(), kCorCancelada);
    EXPECT_EQ(f->Modelo()->item(0, 8)->text(), QStringLiteral("CANCELADA"));

    // The path is worked out from the row's emission and key before cancelling, to be compared
    // afterwards with the file on disk and with the name in the message.
    const QString copia = TNFCe::ArquivoDocumento(TNFCe::PastaContingencia(), f->qrVendasSAT()[1].emissao,
                                                  f->qrVendasSAT()[1].chave_acesso);
    // Issued on the fixture's clock, long before the database's.
    EXPECT_EQ(f->Modelo()->item(1, 8)->text(), QStringLiteral("PRAZO VENCIDO"));
    respondedor.limpar();
    respondedor.esperar(5);
    f->SelecionarLinha(1);
    f->btnCancelarCupomClick();
    EXPECT_EQ(sit(92), QStringLiteral("2"));
    // Still the single event of sale 91: a note the authority never received has nothing to cancel
    // there, so sale 92 changes only in the database.
    EXPECT_EQ(autoridade.pedidos(S::Evento).size(), 1);
    EXPECT_TRUE(QFile::exists(copia));
    EXPECT_TRUE(respondedor.textos().contains(QStringLiteral("NFC-e em contingência não transmitida. O arquivo foi mantido em: ") + copia))
        << respondedor.textos().join(QLatin1Char('|')).toStdString();

    // Already cancelled.
    respondedor.limpar();
    respondedor.esperar();
    // The second row is still selected after the list was read again, so this click falls on the
    // same sale.
    f->btnCancelarCupomClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Este cupom já foi cancelado!")});

    f->rgTipoFiscal->button(int(TTipoFiscalFiltro::ECF))->setChecked(true);
    f->rgTipoFiscalClick();
    // Resending in contingency does not apply to ECF receipts, and the button follows the type as
    // soon as it is chosen, before any search.
    EXPECT_FALSE(f->btnContingencia->isEnabled());
    f->Pesquisar();
    ASSERT_EQ(f->qrVendasSAT().size(), 1);
    respondedor.limpar();
    respondedor.esperar();
    f->btnCancelarCupomClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Módulo ainda não disponível nesta versão.")});
    // The sale stays active, since the message replaces the cancellation and does not accompany
    // it.
    EXPECT_EQ(sit(93), QStringLiteral("1"));
}

// The resend button over rows already sent: nothing to send and no failure, both messages.
TEST_F(ConsVendaSAT, EnvioSemPendentes)
{
    nfce(94);
    auto f = lista();
    // Yes to the confirmation; the two messages that follow it are the ones declared as expected.
    respondedor.responderProxima(true);
    respondedor.esperar(2);
    f->btnContingenciaClick();
    EXPECT_EQ(respondedor.textos(), (QStringList{QStringLiteral("Confirma o envio das NFCe's em contingência à SEFAZ?"),
                                                 QStringLiteral("Nenhuma nota pendente para envio com esses critérios de busca!"),
                                                 QStringLiteral("Notas enviadas à SEFAZ!")}));
}

// The reprint-and-cancel list: only sales without a fiscal key, the mode's button, a one-character
// justification accepted, the ECF note, and no reprint of a cancelled sale.
TEST_F(UtilitariosFiscais, ReimpressaoCupom)
{
    gerente();
    // Sale 2 has a fiscal key and sale 4 belongs to register 2, so both stay out of the list. Sale
    // 3 is inserted without fiscal data and only then marked as ECF, which gives it the type
    // without a key.
    venda(1, "B", nullptr, QStringLiteral("2024-03-05 09:00:00"));
    venda(2, "M", "NFCE", QStringLiteral("2024-03-05 09:10:00"));
    venda(3, "B", nullptr, QStringLiteral("2024-03-05 09:20:00"), 0, 1, false, 1);
    venda(4, "B", nullptr, QStringLiteral("2024-03-05 09:30:00"), 0, 2);
    executar(QStringLiteral("update venda set tipofiscal = 'ECF' where ven_001 = 3"));

    TfrmReimpressaoCupom i(nullptr, QStringLiteral("I"));
    EXPECT_EQ(i.windowTitle(), QStringLiteral("Reimprimir Cupom (Caixa Atual)"));
    EXPECT_FALSE(i.btnImprimir->isHidden());
    EXPECT_TRUE(i.btnCancelarVenda->isHidden());
    QList<int> vendas;
    for (const TVendaReimpressao& v : i.qrVendas())
        vendas << v.id_venda;
    EXPECT_EQ(vendas, (QList<int>{1, 3}));
    EXPECT_EQ(i.qrVendas()[0].tipo_venda, QStringLiteral("Balcão"));
    TfrmReimpressaoCupom vazio(nullptr, QString());
    EXPECT_TRUE(vazio.btnCancelarVenda->isHidden());

    TfrmReimpressaoCupom c(nullptr, QStringLiteral("C"));
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Cancelar Venda (Caixa Atual)"));
    EXPECT_TRUE(c.btnImprimir->isHidden());
    EXPECT_FALSE(c.btnCancelarVenda->isHidden());
    supervisor(true);
    // One character is enough on this screen, while the fiscal list asks for at least 15: no event
    // goes to the authority here.
    justificativa(QStringLiteral("x"));
    respondedor.esperar(5);
    // Row 1 is sale 3, the ECF one. Being a counter sale, it asks for the counter right.
    c.SelecionarLinha(1);
    c.btnCancelarVendaClick();
    EXPECT_EQ(permissoes, QStringList{QStringLiteral("b_cancelamento_balcao")});
    EXPECT_EQ(valor(QStringLiteral("select sit_001 from venda where ven_001 = 3")), QStringLiteral("2"));
    // Only the last message is compared, because the ECF note comes after the others the
    // cancellation shows.
    EXPECT_EQ(respondedor.textos().last(),
              QStringLiteral("Esta venda foi emitida por meio de ECF. O ECF permite apenas o cancelamento do último cupom emitido, "
                             "se este for o caso, para cancelar o cupom, entre nas configurações do Sistema, na aba ECF e acione "
                             "o botão \"Cancelar Cupom\""));
    EXPECT_TRUE(c.qrVendas()[1].venda_cancelada);
    EXPECT_EQ(c.Modelo()->item(1, 0)->background().color(), kCorCancelada);
    // A refusal reads the list again too.
    executar(QStringLiteral("update venda set ven_009 = 11.00 where ven_001 = 1"));
    respondedor.limpar();
    respondedor.esperar();
    c.btnCancelarVendaClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Esta venda já foi cancelada!")});
    EXPECT_EQ(c.qrVendas()[0].valor, plat::Decimal(11));

    // This form was loaded before the other one cancelled the sale, so it has to search again to
    // know about it.
    i.Pesquisar();
    i.SelecionarLinha(1);
    respondedor.limpar();
    respondedor.esperar();
    i.btnImprimirClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Não é possível reimprimir este cupom pois a venda foi cancelada!")});
}

// The cash closing's resend: the rows it passes are tried and counted; a failure offers the log,
// which is not opened when the operator says no.
TEST_F(ConsVendaSAT, EnvioDoFechamentoDeCaixa)
{
    nfce(95, true);
    nfce(96, true);
    // The rows are handed over ready made, as the closing does, so no list form is opened and no
    // filter applies.
    const QList<TNotaContingencia> linhas{{95, chave(95), 3, false}, {96, chave(96), 3, false}};
    Cenario rejeicao;
    // A single scripted rejection: the first note tried is refused and the second goes through.
    // That is why two are counted as tried while just one ends up marked as sent.
    rejeicao.cStatProt = {539};
    autoridade.roteirizar(S::Autorizacao, rejeicao);
    respondedor.responderProxima(false);
    // Starts at a value no count can have, so the 2 below must have been written by the call.
    int qtde_notas = -1;
    EXPECT_FALSE(TfrmConsVendaSAT::EnviaNFCeContingencia(linhas, qtde_notas));
    EXPECT_EQ(qtde_notas, 2);
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_TRUE(respondedor.mensagens()[0].texto.startsWith(
        QStringLiteral("Erros ao transmitir NFCe's. Foi criado um arquivo  de log contendo os erros encontrados. Gostaria de abrir "
                       "o arquivo a seguir?\r\n")
        + TNFCe::PastaContingencia() + QStringLiteral("log_transmissao")));
    EXPECT_EQ(respondedor.mensagens()[0].icone, plat::Icone::Aviso);
    // The failure of one note did not undo or stop the other.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from venda where nfce_contingencia_enviada")), QStringLiteral("1"));
}

// The CF-e rows read the file the SAT operations filed; a missing one says so.
TEST_F(UtilitariosFiscais, CFeSemArquivo)
{
    venda(7, "B", "SAT", QStringLiteral("2024-03-05 09:00:00"));
    venda(8, "B", "MFE", QStringLiteral("2024-03-05 09:00:00"));
    // The folder depends on the equipment type and on the year and month of the emission, and the
    // key names the file. The K stands for any key; no file is needed to build the path.
    EXPECT_EQ(ArquivoCFe(QStringLiteral("SAT"), QDate(2024, 3, 5), QStringLiteral("K")),
              plat::PastaPrograma() + QStringLiteral("CFeVenda/2024/03/CFeK.xml"));
    EXPECT_EQ(ArquivoCFe(QStringLiteral("MFE"), QDate(2024, 3, 5), QStringLiteral("K")),
              plat::PastaPrograma() + QStringLiteral("MFE/MFEVenda/2024/03/CFeK.xml"));
    for (TTipoFiscalFiltro tipo : {TTipoFiscalFiltro::SAT, TTipoFiscalFiltro::MFE}) {
        TfrmConsVendaSAT f(nullptr);
        f.dtInicial->setDate(QDate(2024, 3, 1));
        f.rgTipoFiscal->button(int(tipo))->setChecked(true);
        f.Pesquisar();
        ASSERT_EQ(f.qrVendasSAT().size(), 1);
        respondedor.limpar();
        respondedor.esperar(2);
        // Printing and e-mailing both need the XML and give the same message without it. No
        // handler is registered for the composer, as it must not open.
        f.btnImprimirClick();
        f.btnEmailClick();
        EXPECT_EQ(respondedor.textos(), (QStringList{QStringLiteral("Não foi possível encontrar o arquivo do CFe!"),
                                                     QStringLiteral("Não foi possível encontrar o arquivo do CFe!")}));
    }
}

// A CF-e row e-mailed from the file the SAT operations filed: the composer gets tmp/cupom.pdf, whose
// text is the CF-e's receipt, as its only attachment, not editable; the PDF is gone afterwards.
TEST_F(UtilitariosFiscais, CFeEnviadoPorEmail)
{
    const QString chaveCFe = QStringLiteral("35180811222333000181590001234560000420012345");
    for (const char* tipo : {"SAT", "MFE"}) {
        SCOPED_TRACE(tipo);
        // The rows that refer to the sale go before the sale itself, and number 9 is free again
        // for the second type.
        executar(QStringLiteral("delete from caixaitem; delete from encerravenda; delete from venda"));
        venda(9, "B", tipo, QStringLiteral("2024-03-05 09:00:00"), 0, 1, false, 1, chaveCFe);
        const QString arquivo = ArquivoCFe(QString::fromLatin1(tipo), QDate(2024, 3, 5), chaveCFe);
        QDir().mkpath(QFileInfo(arquivo).path());
        // QFile::copy does not overwrite, so a file left at this path would make the copy fail.
        QFile::remove(arquivo);
        ASSERT_TRUE(QFile::copy(CaminhoTeste("/../cfe/dados/CFe-autorizado.xml"), arquivo));
        Projeto.sEmp = QStringLiteral("BAR DO TESTE");
        QString texto;
        QStringList anexos;
        bool editavel = true;
        QString mensagem;
        // The PDF exists only while the composer is open, so its text has to be read in here;
        // afterwards the file is gone. Attachments, button state and message are taken out for the
        // checks below.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmEnvioEmail"), [&](QDialog* d) {
            auto* e = static_cast<TfrmEnvioEmail*>(d);
            for (const TfrmEnvioEmail::TAnexo& a : e->cdsAnexos())
                anexos << a.nome_arquivo;
            editavel = e->btnAdicionarAnexo->isEnabled();
            mensagem = e->meMensagem->toPlainText();
            QProcess p;
            // Needs the pdftotext program on the machine. The final "-" sends the text to standard
            // output, and -layout keeps the words of a printed line together so that the key can
            // be searched for.
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), e->cdsAnexos().value(0).caminho, QStringLiteral("-")});
            p.waitForFinished(30000);
            texto = QString::fromUtf8(p.readAllStandardOutput());
            // Rejected closes the composer without sending, and the temporary PDF must still be
            // removed in that case.
            return int(QDialog::Rejected);
        });
        TfrmConsVendaSAT f(nullptr);
        f.dtInicial->setDate(QDate(2024, 3, 1));
        f.rgTipoFiscal->button(QString::fromLatin1(tipo) == QLatin1String("SAT") ? int(TTipoFiscalFiltro::SAT)
                                                                                  : int(TTipoFiscalFiltro::MFE))
            ->setChecked(true);
        f.Pesquisar();
        ASSERT_EQ(f.qrVendasSAT().size(), 1);
        f.btnEmailClick();
        EXPECT_EQ(anexos, QStringList{QStringLiteral("cupom.pdf")});
        EXPECT_FALSE(editavel);
        EXPECT_EQ(mensagem, QStringLiteral("BAR DO TESTE\n\nSegue anexo o arquivo de cupom fiscal referente à venda 9\n\n"
                                           "Mensagem automática, não responda a este email"));
        // The receipt prints the key in groups of four digits, so it is searched for in that form
        // and not as stored.
        EXPECT_TRUE(texto.contains(QStringLiteral("3518 0811 2223 3300 0181 5900 0123 4560 0004 2001 2345"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("GASOLINA COMUM")));
        EXPECT_FALSE(QFile::exists(plat::PastaPrograma() + QStringLiteral("tmp/cupom.pdf")));
        // The handler refers to variables of this iteration, so it is removed before they go out
        // of scope.
        plat::LimparManipuladoresModais();
    }
}
