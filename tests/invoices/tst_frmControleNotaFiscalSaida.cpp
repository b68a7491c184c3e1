// The outgoing NF-e list: its filter, "Incluir" and "Alterar" opening the editor for the list's user,
// the removal of a note being typed, and the send on the fake authority with its write-back (status,
// key, dates, stock and budget), a rejection, a lost answer, a database failure after the
// authorisation, and two terminals recording one authorisation.
#include "FixtureNFeSaida.h"
#include "OperacoesNotaSaida.h"
#include "frmDetalheNotaSaida.h"

#include <DinheiroTela.h>
#include <GerarNFeSaida.h>

#include <Modal.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

using namespace testsupport;

// An empty fixture that gives the list tests a suite of their own on TesteNFeSaida. Unlike
// EnvioNFe it does not ask for the official schemas, so tests that never transmit belong here and
// still run where the send tests are skipped.
class ListaNotas : public TesteNFeSaida {};

TEST_F(ListaNotas, IncluirEAlterarAbremANotaParaOUsuarioDaLista)
{
    const int id = nota(42);
    // The other company's note is dated today like note 42, so the date cannot be what hides it:
    // the single row expected below proves the condition on the company.
    banco->executar(QStringLiteral("update nota_saida set valor_total = 12.5, data_emissao = current_date where "
                                   "id_nota_saida = %1;"
                                   "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (2, 1, 'OUTRA', 4);"
                                   "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, modelo_especie, "
                                   "data_emissao) values (2, 1, 1, 99, 6, current_date)")
                        .arg(id));
    QList<std::pair<int, QString>> abertas;
    // The handler takes the place of the user in the dialog. It copies the user and the number
    // while the form exists, and answers Rejected so that neither opening saves a note. The
    // static_cast relies on the registered name being that of the form's class.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheNotaSaida"), [&](QDialog* d) {
        auto* f = static_cast<TfrmDetalheNotaSaida*>(d);
        abertas.append({f->id_usuario_nota, f->edNumero->text()});
        return int(QDialog::Rejected);
    });
    RespondedorTeste r;
    TfrmControleNotaFiscalSaida l(nullptr, 7);
    ASSERT_EQ(l.Registros(), 1);  // only the company's
    EXPECT_EQ(l.ValorCampo(QStringLiteral("status")).toString(), QStringLiteral("EM DIGITAÇÃO"));
    EXPECT_EQ(l.ValorCampo(QStringLiteral("nome_cliente")).toString(), QStringLiteral("ANA"));
    // The note's values are shown as money.
    EXPECT_EQ(DinheiroComPonto(&l).join(QLatin1Char('\n')).toStdString(), "");
    // The stored 12.5 must come out with a decimal comma and two places, as text formatted by the
    // model itself.
    EXPECT_EQ(l.dsConsulta->index(0, 5).data().toString().toStdString(), "12,50");
    l.btEditarNFClick();
    l.btIncluirNFClick();
    ASSERT_EQ(abertas.size(), 2);
    // Both entries read 42 for different reasons: this one is the number of the selected note, the
    // next one the number proposed for a new note.
    EXPECT_EQ(abertas.at(0), std::make_pair(7, QStringLiteral("42")));
    EXPECT_EQ(abertas.at(1), std::make_pair(7, QStringLiteral("42")));  // counter 41 + 1
}

// Each condition with bound values; the to-date takes its whole day.
TEST_F(ListaNotas, FiltroPorDataClienteStatusCfopEFinalidade)
{
    // Three notes that differ in CFOP, purpose and client, so that each condition below leaves a
    // different one: 51 is the one with CFOP 5202 and purpose 3, and client 6 is shared by 51 and
    // 52.
    const int a = nota(50, "5102", 0, 5), b = nota(51, "5202", 3, 6), c = nota(52, "5102", 0, 6);
    // Notes 50 and 51 sit on the first and the last day of the range used below. Note 52 is issued
    // one day after it but cancelled inside it, so it shows up only when the filter works on the
    // cancellation date.
    banco->executar(QStringLiteral("update nota_saida set data_emissao = date '2024-03-01' where id_nota_saida = %1;"
                                   "update nota_saida set data_emissao = date '2024-03-31', id_situacao = 11 where "
                                   "id_nota_saida = %2;"
                                   "update nota_saida set data_emissao = date '2024-04-01', data_cancelamento = date "
                                   "'2024-03-15', id_situacao = 2 where id_nota_saida = %3")
                        .arg(a)
                        .arg(b)
                        .arg(c));
    RespondedorTeste r;
    TfrmControleNotaFiscalSaida l(nullptr, 1);
    // Runs the search and reads the numbers row by row. ValorCampo answers for the current row,
    // which is why the grid is moved before each read. An empty list gives an empty string.
    auto numeros = [&] {
        l.btPesquisarClick();
        QStringList n;
        for (int i = 0; i < l.Registros(); ++i) {
            l.cxGrid1->setCurrentIndex(l.dsConsulta->index(i, 0));
            n << l.ValorCampo(QStringLiteral("numero")).toString();
        }
        return n.join(QLatin1Char(' '));
    };
    l.edDataInicial->setDate(QDate(2024, 3, 1));
    l.edDataFinal->setDate(QDate(2024, 3, 31));
    EXPECT_EQ(numeros(), QStringLiteral("50 51"));
    // The range stays 1 to 31 March; just the date being compared changes, from issue to
    // cancellation.
    l.cbFiltroData->setCurrentIndex(2);  // cancellation
    EXPECT_EQ(numeros(), QStringLiteral("52"));
    l.cbFiltroData->setCurrentIndex(0);
    l.edCodCliente->setText(QStringLiteral("6"));
    // setText does not emit editingFinished, so the exit handler is called by hand; it is what
    // turns the typed code into cod_cliente, checked before the search. Note 52 has client 6 too,
    // but its issue date keeps it out.
    l.edCodClienteExit();
    EXPECT_EQ(l.cod_cliente, 6);
    EXPECT_EQ(numeros(), QStringLiteral("51"));
    l.edCodCliente->clear();
    // Leaving the emptied edit must put cod_cliente back to 0. Otherwise client 6 would go on
    // narrowing the searches that follow.
    l.edCodClienteExit();
    EXPECT_EQ(l.cod_cliente, 0);
    l.cbFiltroSituacao->setCurrentIndex(1);  // being typed
    EXPECT_EQ(numeros(), QStringLiteral("50"));
    l.cbFiltroSituacao->setCurrentIndex(0);
    // Pasted into the SQL, the quote would end the literal and the condition after it would hold
    // for rows of any CFOP. As a bound value the whole text is a CFOP that no note has, so the
    // list is empty.
    l.edCFOP->setText(QStringLiteral(" 5202' or '1'='1 "));
    EXPECT_EQ(numeros(), QString());
    // Spaces around the code are ignored, so this finds the same note as a plain 5202.
    l.edCFOP->setText(QStringLiteral(" 5202 "));
    EXPECT_EQ(numeros(), QStringLiteral("51"));
    l.edCFOP->clear();
    l.cbFiltroFinalidade->setCurrentIndex(1);  // normal exit (0)
    EXPECT_EQ(numeros(), QStringLiteral("50"));
}

TEST_F(ListaNotas, ExcluirSoEmDigitacaoEAsQuatroTabelasJuntas)
{
    const int id = nota(60);
    const int enviada = nota(61);
    linha(id, 1, "5.00");
    // Note 61 becomes a sent one. Note 60 gets a duplicata and a referenced document besides the
    // item added above, so it has one row in each of the four tables that the removal must empty.
    banco->executar(QStringLiteral(
        "update nota_saida set data_emissao = current_date;"
        "update nota_saida set id_situacao = 11 where id_nota_saida = %2;"
        "insert into nota_saida_duplicata (id_nota_saida, item, id_empresa, numero_duplicata, data_vencimento, valor) "
        "values (%1, 1, 1, '60/1', current_date, 5);"
        "insert into nota_saida_doc_referenciado (id_nota_saida, item, id_empresa, tipo_doc, numero_ecf, numero_cupom_ecf) "
        "values (%1, 1, 1, 'ECF', 1, 2)")
                        .arg(id)
                        .arg(enviada));
    auto l = lista(enviada);
    {
        RespondedorTeste r;
        r.esperar();
        l->btExcluirNFClick();
        // A sent note is refused with this one message, before the confirmation question is asked.
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!")});
    }
    selecionar(*l, id);
    {
        RespondedorTeste r;
        // The answer is No: the question is the one text shown, and the count of 2 below proves
        // that neither the refusal nor this answer removed a note.
        r.responderProxima(false);
        l->btExcluirNFClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Confirma a exclusão da nota 60?")});
    }
    EXPECT_EQ(valor(QStringLiteral("select count(*) from nota_saida")), QStringLiteral("2"));
    // Another terminal sends it after the question was asked: it stays.
    EXPECT_FALSE(notasaida::ExcluirNota(enviada, 1));
    {
        RespondedorTeste r;
        r.responderProxima(true);
        r.esperar();
        l->btExcluirNFClick();
        EXPECT_EQ(r.textos().last(), QStringLiteral("Nota excluída com sucesso!"));
    }
    // The four counts are added into one number. It would be 4 with nothing removed, and since
    // counts are not negative, 0 means that each table is empty for this note.
    EXPECT_EQ(valor(QStringLiteral("select (select count(*) from nota_saida where id_nota_saida = %1) + (select count(*) "
                                   "from nota_saida_item where id_nota_saida = %1) + (select count(*) from "
                                   "nota_saida_duplicata where id_nota_saida = %1) + (select count(*) from "
                                   "nota_saida_doc_referenciado where id_nota_saida = %1)")
                      .arg(id)),
              QStringLiteral("0"));
    // The list has been read again after the removal: the sent note 61 is what remains.
    EXPECT_EQ(l->Registros(), 1);
}

// ---- Send -------------------------------------------------------------------------------------------

class EnvioNFe : public TesteNFeSaida {
protected:
    // The base fixture is set up first because the skip ends this method. A skip raised in SetUp
    // keeps the test body from running, so no send is tried without the schemas.
    void SetUp() override
    {
        TesteNFeSaida::SetUp();
        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): envio não exercitado";
    }
    // Reads the key from the database, so the tests compare what was recorded and not what the
    // NF-e component still holds in memory.
    QString chave(int id) { return valor(QStringLiteral("select chave_autorizacao from nota_saida where id_nota_saida = %1").arg(id)); }
};

TEST_F(EnvioNFe, AutorizadaGravaStatusChaveDatasEstoquePorFinalidadeEOrcamento)
{
    // The budget starts in status 11. The first note of the loop is linked to it, and its
    // authorisation must leave the budget in status 1, checked after the loop.
    banco->executar(QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao) "
                                   "values (9, 1, 6, 1, 11)"));
    // The purpose of the note and the start of the stock movement it must post: 0 takes the goods
    // out (S), 8 brings them in (E), and 3, 7 and 9 post no movement.
    const struct {
        int finalidade;
        const char* estoque;
    } casos[] = {{0, "S 1.000"}, {8, "E 1.000"}, {3, ""}, {7, ""}, {9, ""}};
    int numero = 70;
    for (const auto& c : casos) {
        // The earlier case's movement is cleared so that estoque() describes this note alone; the
        // cases that expect an empty text depend on it.
        banco->executar(QStringLiteral("delete from movimentoestoque"));
        const int id = notaPronta(numero++, c.finalidade);
        if (c.finalidade == 0)
            banco->executar(QStringLiteral("update nota_saida set id_orcamento = 9 where id_nota_saida = %1").arg(id));
        auto l = lista(id);
        RespondedorTeste r;
        l->btEnviarNFEClick();
        // An authorised send is silent. A message here means that the send took another path, so
        // its text is added to the failure.
        EXPECT_TRUE(r.textos().isEmpty()) << c.finalidade << ": " << r.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(situacao(id), QStringLiteral("11")) << c.finalidade;
        const QString k = chave(id);
        // An NF-e access key has 44 digits.
        EXPECT_EQ(k.size(), 44);
        // Both dates are compared inside the database, against its own current_date, and the
        // boolean is cast to text because valor() returns text.
        EXPECT_EQ(valor(QStringLiteral("select (data_emissao = current_date and data_saida = current_date)::text from "
                                       "nota_saida where id_nota_saida = %1")
                            .arg(id)),
                  QStringLiteral("true"));
        // The movement names the note by its id, not by its number: for purpose 8 and id 5 the
        // expected text would be "E 1.000 Nota: 5". An empty entry in the table expects no text at
        // all.
        const QString esperado = *c.estoque ? QString::fromLatin1(c.estoque) + QStringLiteral(" Nota: %1").arg(id) : QString();
        EXPECT_EQ(estoque(), esperado) << c.finalidade;
        // The authorised XML stays where the list reads it, and the DANFE was previewed.
        EXPECT_TRUE(QFile::exists(TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k))) << c.finalidade;
        EXPECT_FALSE(impressoes.documentos.isEmpty());
    }
    EXPECT_EQ(valor(QStringLiteral("select id_situacao from orcamento where id_orcamento = 9")), QStringLiteral("1"));
}

TEST_F(EnvioNFe, RecusasAntesDoEnvio)
{
    // Each of the three notes meets a different refusal: 80 has no items, 82 is marked as sent
    // just below, and 81 is complete until its client's address is spoiled further down.
    const int semItens = nota(80, "5102", 0, 6);
    const int semBairro = notaPronta(81);
    const int enviada = notaPronta(82);
    banco->executar(QStringLiteral("update nota_saida set data_emissao = current_date; update nota_saida set "
                                   "id_situacao = 11 where id_nota_saida = %1")
                        .arg(enviada));
    auto l = lista(semItens);
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta nota não possui itens!")});
    }
    selecionar(*l, enviada);
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível refazer o envio!")});
    }
    // Done after the first two refusals so that those are not mixed with the address check. The
    // missing value yields the "Bairro" line of the message, one line for each thing missing.
    banco->executar(QStringLiteral("update clientes set cep_003 = null where cli_001 = 6"));
    selecionar(*l, semBairro);
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Erro ao gerar NFe! Detalhes do erro:\r\nDados de endereço do "
                                                         "cliente inválidos ou insuficientes:\r\n- Bairro não informado\r\n")});
    }
    EXPECT_TRUE(autoridade.pedidos(S::Autorizacao).isEmpty());
    // Without a certificate the authority is never asked.
    texto("EDNFCECAMINHOCERTIFICADO", QString());
    RespondedorTeste r;
    // A new list is built after the setting is emptied: b_config_nfe_ok is already false once the
    // constructor returns. The text is read with last() below, so messages shown earlier do not
    // disturb the check.
    TfrmControleNotaFiscalSaida semCertificado(nullptr, 1);
    EXPECT_FALSE(semCertificado.b_config_nfe_ok);
    r.esperar();
    semCertificado.btEnviarNFEClick();
    EXPECT_EQ(r.textos().last(), QStringLiteral("As configurações da NFE não estão corretas, confira a parametrização nas "
                                                "configurações do sistema antes de continuar!"));
}

TEST_F(EnvioNFe, RejeicaoApagaOXmlEFalhaDeTransporteOGuarda)
{
    const int id = notaPronta(90);
    auto l = lista(id);
    // Rejected: status 0 and the file gone, so the note is corrected and sent again.
    autoridade.roteirizar(S::RetAutorizacao, [] {
        // 104 is the status of the batch and 539 that of the note inside it. The batch is
        // processed normally and the note itself is rejected, so the decision has to come from the
        // inner status.
        Cenario c;
        c.cStat = 104;
        c.cStatProt = {539};
        return c;
    }());
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
        ASSERT_EQ(r.textos().size(), 1);
        // Just the fixed start is compared, since the rest carries the detail of this particular
        // rejection.
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("Erro ao transmitir NFe! Detalhes do erro:\r\n")));
    }
    EXPECT_EQ(situacao(id), QStringLiteral("0"));
    // The key is taken from the component, which still holds the note it sent. It is needed to
    // build the path of the file and to compare the key of the next send.
    const QString k = l->VOZaNFe().NotasFiscais()[0].NumID();
    EXPECT_FALSE(QFile::exists(TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k)));
    EXPECT_EQ(estoque(), QString());
    // The key's numeric code was kept: the resend carries the same key.
    const QString codigo = valor(QStringLiteral("select codigo_numerico from nota_saida where id_nota_saida = %1").arg(id));
    EXPECT_FALSE(codigo.isEmpty());
    // No answer: the file stays (the authority may hold the note).
    autoridade.roteirizar(S::Autorizacao, [] {
        Cenario c;
        // Here the connection closes on the authorisation request itself, while the lost-answer
        // test closes it on the later query for the result.
        c.transporte = AutoridadeFalsa::Transporte::Fechado;
        return c;
    }());
    QDir().mkpath(QFileInfo(TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k)).absolutePath());
    {
        // A file is put in place by hand so that its survival can be checked after the failed
        // send. The folder is made first because QFile::open does not create it.
        QFile f(TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<NFe/>");
    }
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
        ASSERT_EQ(r.textos().size(), 1);
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("Erro ao transmitir NFe!")));
    }
    // The second send produced the key of the first one, which shows that the stored numeric code
    // was used again.
    EXPECT_EQ(l->VOZaNFe().NotasFiscais()[0].NumID(), k);
    EXPECT_TRUE(QFile::exists(TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k)));
    EXPECT_EQ(situacao(id), QStringLiteral("0"));
}

// The authorisation whose answer was lost: the resend has the same key, the authority answers 204,
// the note is recorded once with its stock once; a 204 of another key is a transmission error.
TEST_F(EnvioNFe, RespostaPerdidaReenviadaRegistraPelo204UmaVez)
{
    const int id = notaPronta(100);
    auto l = lista(id);
    // The authorisation request goes through and the connection closes on the query for its
    // result, so the terminal cannot know whether the note was authorised. The status must stay 0,
    // which allows the resend.
    autoridade.roteirizar(S::RetAutorizacao, [] {
        Cenario c;
        c.transporte = AutoridadeFalsa::Transporte::Fechado;
        return c;
    }());
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
    }
    ASSERT_EQ(situacao(id), QStringLiteral("0"));
    const QString primeira = l->VOZaNFe().NotasFiscais()[0].NumID();
    autoridade.roteirizar(S::RetAutorizacao, [] {
        Cenario c;
        c.cStat = 104;
        // The answer to the resend: for the authority the note exists already. Since the key sent
        // is the same, this counts as the missing authorisation, and the send ends without a
        // message.
        c.cStatProt = {204};
        return c;
    }());
    {
        RespondedorTeste r;
        l->btEnviarNFEClick();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(l->VerificaNFEEmitidaTimeout(primeira));
    // A key of the right length that was not the one sent must not pass for the note's own.
    EXPECT_FALSE(l->VerificaNFEEmitidaTimeout(QString(44, QLatin1Char('1'))));
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
    EXPECT_EQ(chave(id), primeira);
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1").arg(id));
    // Recording it again (another terminal, another 204) changes nothing.
    EXPECT_FALSE(l->AutorizaNFE(id, 0, 0));
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1").arg(id));
}

TEST_F(EnvioNFe, FalhaDoBancoAposAutorizacaoGuardaOXmlEOProximoEnvioRegistra)
{
    const int id = notaPronta(110);
    // The trigger refuses just the change to status 11. Other updates of the note still pass, so
    // the send reaches the authority and fails where the authorisation is written back.
    banco->executar(QStringLiteral(
        "create function falha_autorizacao() returns trigger language plpgsql as $$ begin "
        "if new.id_situacao = 11 then raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger tg_falha before update on nota_saida for each row execute function falha_autorizacao()"));
    auto l = lista(id);
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
        ASSERT_EQ(r.textos().size(), 1);
        // The message sends the user to the way out, which the second half of the test follows:
        // sending the same note again.
        EXPECT_TRUE(r.textos().first().startsWith(
            QStringLiteral("NF-e autorizada pela SEFAZ, mas não foi possível gravar a autorização. Envie a nota novamente "
                           "para registrá-la. Detalhes do erro:\r\n")));
        EXPECT_TRUE(r.textos().first().contains(QStringLiteral("disco cheio")));
    }
    const QString k = l->VOZaNFe().NotasFiscais()[0].NumID();
    // The write-back leaves no half: with the status refused, the stock movement is not there
    // either. The XML file checked below is what remains of the authorisation on this side.
    EXPECT_EQ(situacao(id), QStringLiteral("0"));
    EXPECT_EQ(estoque(), QString());
    EXPECT_TRUE(QFile::exists(TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k)));
    banco->executar(QStringLiteral("drop trigger tg_falha on nota_saida"));
    // The database works again and the authority answers that it has the note already. This resend
    // must end as the first send should have: status 11, the same key and one movement.
    autoridade.roteirizar(S::RetAutorizacao, [] {
        Cenario c;
        c.cStat = 104;
        c.cStatProt = {204};
        return c;
    }());
    {
        RespondedorTeste r;
        l->btEnviarNFEClick();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
    EXPECT_EQ(chave(id), k);
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1").arg(id));
    EXPECT_TRUE(QFile::exists(TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k)));
}

// Two terminals record one note's authorisation: the second finds it recorded and posts nothing.
TEST_F(ListaNotas, DuasConexoesAutorizamUmaNotaUmMovimento)
{
    const int id = notaPronta(120);
    // The second terminal is a connection of its own, passed explicitly to the second call. The
    // calls run one after the other, so the second meets the status left by the first.
    auto outra = banco->novaConexao(QStringLiteral("segundo_terminal"));
    const QString k(44, QLatin1Char('3'));
    // True means that this call recorded the authorisation, false that it was recorded before. The
    // movement is posted on true alone, which is why one is found at the end.
    EXPECT_TRUE(notasaida::AutorizaNFE(id, 1, 0, 0, k, 1, &banco->conexao()));
    EXPECT_FALSE(notasaida::AutorizaNFE(id, 1, 0, 0, k, 1, outra.get()));
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1").arg(id));
}

}  // namespace
