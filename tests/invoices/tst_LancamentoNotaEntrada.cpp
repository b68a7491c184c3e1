// Posting of an incoming invoice on the real database: the stock entries and payables it writes,
// the refusals, a failure half-way and two terminals posting one invoice; the list's filter and its
// deletion.
#include "FixtureBackoffice.h"
#include "LancamentoNotaEntrada.h"
#include "frmContaPagarNota.h"
#include "frmControleNotaFiscalEntrada.h"

#include <Relogio.h>
#include <RespondedorTeste.h>
#include <Terminais.h>

#include <QComboBox>
#include <QDateEdit>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

#include <atomic>

// Drives nfentrada::LancarNota and ExcluirNota, directly and through the buttons of
// TfrmControleNotaFiscalEntrada, against rows seeded in the test database. A test inserts its
// invoices with nota(), posts or deletes them, and then compares what the tables hold with literal
// strings. The readers estoque(), pagar() and situacao() flatten rows into text, so one comparison
// covers the number of rows, their order and their columns. The expected strings depend on the
// figures seeded in SetUp() and nota(), so changing a seed means recalculating them.
class LancamentoNotaEntrada : public TesteBackoffice {
protected:
    // The base SetUp() comes first because the seeding needs the database it prepares. User 1
    // types the invoices and user 7 posts them, so a 7 in an expected string is the user who
    // posted, not the id_usuario stored on the invoice.
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(7, QStringLiteral("GERENTE"), QStringLiteral("G7"));
        // The starting prices and costs (8.50/4.00, 6.00/3.00 and 3.20 for the raw material)
        // differ from the active invoice lines' costs and from product 1's sale value, so an
        // update, or its rollback, shows in the table. Account 9 is the default for payables;
        // tests that need no default set it back to null.
        banco->executar(QStringLiteral(
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, cnpj, id_situacao) values "
            "(1, 3, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', '11222333000181', 4);"
            "insert into conta (id_empresa, id_conta, descricao, b_pagar, id_situacao) values (1, 9, 'MERCADORIAS', true, 4);"
            "update empresas set id_conta_padrao_cpagar_nfe = 9 where emp_001 = 1;"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_008, mat_012, id_setor, uni_001, sit_001) values "
            "(1, 1, 'CERVEJA', 'CERV1', 8.50, 4.00, 1, 1, 4), (1, 2, 'REFRI', 'REF2', 6.00, 3.00, 1, 1, 4);"
            "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, id_unidade, id_setor, id_situacao) "
            "values (1, 5, 'FARINHA', 3.20, 1, 1, 4);"));
    }

    // Invoice 1234 of supplier 3: product 1 (2 × 5.00, sold at 9.00), a cancelled line, raw material 5
    // (10 × 2.50), product 2 (1 × 3.10); three instalments whose items are 2, 5 and 9.
    int nota(bool duplicatas = true, const char* entrada = "2026-12-10")
    {
        // The total 38.10 is the sum of the active lines, 10.00 + 25.00 + 3.10; the cancelled 7.00
        // is left out. Every invoice gets the number 1234, so tests that insert several tell them
        // apart by the returned id only.
        const int id = banco
                           ->valor(QStringLiteral("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero, "
                                                  "data_emissao, data_entrada, cfop, valor_total) values (1, 3, 1, 1234, "
                                                  "'2026-12-09', '%1', '1102', 38.10) returning id_nota_entrada")
                                      .arg(QString::fromLatin1(entrada)))
                           .toInt();
        banco->executar(QStringLiteral(
            "insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, id_composicao, tipo_item, unidade, "
            "quantidade, valor_unitario, valor_total, valor_venda, id_situacao) values "
            "(%1, 1, 1, 1, null, 'M', 'UN', 2, 5.00, 10.00, 9.00, 4), (%1, 1, 2, 2, null, 'M', 'UN', 7, 1.00, 7.00, 0, 2), "
            "(%1, 1, 3, null, 5, 'C', 'KG', 10, 2.50, 25.00, 0, 4), (%1, 1, 4, 2, null, 'M', 'UN', 1, 3.10, 3.10, null, 4)")
                            .arg(id));
        // The instalments are inserted out of order and their items have gaps, so the parcels 1, 2
        // and 3 expected later can come neither from insertion order nor from the item numbers
        // themselves. Three times 12.70 gives the invoice's 38.10.
        if (duplicatas)
            banco->executar(QStringLiteral("insert into nota_entrada_duplicata (id_nota_entrada, id_empresa, item, numero_duplicata, "
                                           "data_vencimento, valor) values (%1, 1, 9, '001-C', '2027-02-09', 12.70), "
                                           "(%1, 1, 2, '001-A', '2026-12-20', 12.70), (%1, 1, 5, '001-B', '2027-01-09', 12.70)")
                                .arg(id));
        return id;
    }

    // Products come first, then raw materials, each group in order of its id. A product reads as
    // M, id, quantity, movement type, sector, destination sector, supplier, cost, sale value, user
    // and note. In SQL, joining a null makes the whole text null and string_agg drops it, hence
    // the coalesce on the destination and the sale value. With both tables empty the result is an
    // empty string.
    QString estoque()
    {
        return valor(QStringLiteral(
            "select coalesce(string_agg(x, ' ' order by o), '') from ("
            "select 1 as o, id_movimentoestoque as n, 'M' || id_material || ':' || quantidade || ':' || tipo_movimento || ':' || "
            "id_setor || ':' || coalesce(id_setor_destino::text, '-') || ':' || id_fornecedor || ':' || valor_custo || ':' || "
            "coalesce(valor_venda::text, '-') || ':' || id_usuario || ':' || observacao as x from movimentoestoque "
            "union all select 2, id_movimento_estoque_composicao, 'C' || id_composicao || ':' || quantidade || ':' || "
            "tipo_movimento || ':' || id_setor || ':' || id_fornecedor || ':' || valor_custo || ':' || id_usuario || ':' || "
            "observacao from movimento_estoque_composicao) t"));
    }

    // Payables appear in the order of their ids. The creation time can't be compared literally, so
    // the last field only says whether it lies within 60 seconds of the database's own clock.
    QString pagar()
    {
        return valor(QStringLiteral(
            "select coalesce(string_agg(id_fornecedor || '|' || id_conta || '|' || nota || '|' || descricao || '|' || valor_nota || "
            "'|' || valor || '|' || data_vencimento || '|' || documento || '|' || parcela_nota || '|' || id_usuario || '|' || "
            "id_situacao || '|' || (abs(extract(epoch from data - localtimestamp)) < 60), ' ; ' order by id_cpagar), '') "
            "from cpagar"));
    }

    // Reads "0" while the invoice is being typed and "1" once posted. The lines use other codes in
    // their own id_situacao: 4 for an active line, 2 for a cancelled one.
    QString situacao(int id)
    {
        return valor(QStringLiteral("select id_situacao from nota_entrada where id_nota_entrada = %1").arg(id));
    }
};

// Covers the complete posting with the default account in place, calling the function without the
// list form.
TEST_F(LancamentoNotaEntrada, LancaEstoqueEContasAPagar)
{
    const int id = nota();
    EXPECT_EQ(nfentrada::LancarNota(id, 7), nfentrada::TResultadoLancamento::Lancada);
    EXPECT_EQ(situacao(id), QStringLiteral("1"));
    const QString obs = QStringLiteral("Nota: %1").arg(id);
    // Three active lines give three entries and the cancelled one gives none. Product 2's null
    // sale value is stored as 0.00, and C5 stands last only because estoque() lists raw materials
    // after products.
    EXPECT_EQ(estoque(), QStringLiteral("M1:2.000:E:1:1:3:5.00:9.00:7:%1 M2:1.000:E:1:1:3:3.10:0.00:7:%1 C5:10.000:E:1:3:2.50:7:%1")
                             .arg(obs));
    // Each row carries the invoice total 38.10 beside its own 12.70. The document is the invoice
    // number and the parcel, so item 5, second in item order, becomes 1234/2.
    EXPECT_EQ(pagar(), QStringLiteral("3|9|1234|Fatura do fornecedor: 001-A|38.10|12.70|2026-12-20|1234/1|1|7|4|true ; "
                                      "3|9|1234|Fatura do fornecedor: 001-B|38.10|12.70|2027-01-09|1234/2|2|7|4|true ; "
                                      "3|9|1234|Fatura do fornecedor: 001-C|38.10|12.70|2027-02-09|1234/3|3|7|4|true"));
    // The sale value above 0 became product 1's price, the costs the products' and the raw material's.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(mat_008 || '/' || mat_012, ' ' order by mat_001) from materiais")),
              QStringLiteral("9.00/5.00 6.00/3.10"));
    // A second posting finds it posted; an unknown invoice is nothing.
    EXPECT_EQ(nfentrada::LancarNota(id, 7), nfentrada::TResultadoLancamento::JaLancada);
    EXPECT_EQ(nfentrada::LancarNota(id + 100, 7), nfentrada::TResultadoLancamento::NaoEncontrada);
    // Still the three rows of the first posting: neither the repeated call nor the unknown id
    // added payables.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from cpagar")), QStringLiteral("3"));
}

// Three invoices share one database here, so the stock counts accumulate from one step to the
// next.
TEST_F(LancamentoNotaEntrada, SemContaPadraoOuSemItens)
{
    banco->executar(QStringLiteral("update empresas set id_conta_padrao_cpagar_nfe = null where emp_001 = 1"));
    TfrmControleNotaFiscalEntrada lista(nullptr, 7);
    const int id = nota();
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // A missing account does not stop the posting: the call returns true, the stock is written
        // and the invoice becomes posted, while the instalments are left out and the user is told
        // so.
        EXPECT_TRUE(lista.LancarNota(id, 0));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi definida nas configurações a conta padrão para lançamento "
                                                         "das contas a pagar, as duplicatas dessa nota não foram lançadas!")});
    }
    EXPECT_EQ(situacao(id), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("2"));
    EXPECT_EQ(pagar(), QString());
    // Without instalments nothing asks for the account.
    const int sem_duplicatas = nota(false);
    EXPECT_TRUE(lista.LancarNota(sem_duplicatas, 0));
    EXPECT_EQ(situacao(sem_duplicatas), QStringLiteral("1"));
    // No active line: refused, still being typed.
    const int vazia = nota(false);
    // Cancels the lines instead of deleting them, so the refusal has to come from counting active
    // lines, not from an empty item table.
    banco->executar(QStringLiteral("update nota_entrada_item set id_situacao = 2 where id_nota_entrada = %1").arg(vazia));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_FALSE(lista.LancarNota(vazia, 0));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta nota não possui itens!")});
    }
    EXPECT_EQ(situacao(vazia), QStringLiteral("0"));
    // Two entries from each of the two posted invoices; the refused one added none.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("4"));
}

// "Lançar Nota" of an invoice with instalments and no default account asks for the account first:
// given up, nothing is posted; chosen (not saved as the default), the payables go to it.
TEST_F(LancamentoNotaEntrada, ListaPerguntaAContaSemPadrao)
{
    // Account 4 is inactive and account 13 does not take payables, so the dialog should offer
    // neither; 9 and 12 remain.
    banco->executar(QStringLiteral("update empresas set id_conta_padrao_cpagar_nfe = null where emp_001 = 1;"
                                   "insert into conta (id_empresa, id_conta, descricao, b_pagar, id_situacao) values "
                                   "(1, 4, 'INATIVA', true, 3), (1, 12, 'DESPESAS', true, 4), (1, 13, 'SO RECEBER', false, 4);"));
    const int id = nota();
    TfrmControleNotaFiscalEntrada lista(nullptr, 7);
    // The button acts on the grid's current row, so one has to be selected before the click.
    lista.grdNotas->setCurrentCell(0, 0);
    QStringList contas;
    bool escolher = false;
    // Stands in for the user whenever the account dialog opens. It captures the locals by
    // reference, so changing escolher between the two clicks changes the answer, and clearing
    // contas keeps the second run from adding to the first.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmContaPagarNota"), [&](QDialog* d) {
        auto* c = static_cast<TfrmContaPagarNota*>(d);
        contas.clear();
        for (int i = 0; i < c->cbConta->count(); ++i)
            contas << c->cbConta->itemText(i);
        if (!escolher)
            return int(QDialog::Rejected);
        // Looks the account up by its id, so the choice does not depend on its position in the
        // combo.
        c->cbConta->setCurrentIndex(c->cbConta->findData(12));
        c->ckGravarPadrao->setChecked(false);
        c->btConfirmarClick();
        return int(QDialog::Accepted);
    });
    {
        testsupport::RespondedorTeste r;
        lista.btLancarNotaClick();
    }
    // The labels are collected before the dialog is rejected, so the run that gives up also proves
    // what was offered.
    EXPECT_EQ(contas, (QStringList{QStringLiteral("9 - MERCADORIAS"), QStringLiteral("12 - DESPESAS")}));
    EXPECT_EQ(situacao(id), QStringLiteral("0"));
    EXPECT_EQ(estoque(), QString());
    escolher = true;
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    r.esperar();
    lista.btLancarNotaClick();
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma o lançamento dos itens em estoque e contas a pagar da nota 1234?"),
                                       QStringLiteral("Nota itens em estoque e contas a pagar lançados com sucesso!")}));
    EXPECT_EQ(situacao(id), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(documento || ':' || id_conta, ' ' order by parcela_nota) from cpagar")),
              QStringLiteral("1234/1:12 1234/2:12 1234/3:12"));
    // The coalesce turns null into 0, so "0" means the company still has no default account.
    EXPECT_EQ(valor(QStringLiteral("select coalesce(id_conta_padrao_cpagar_nfe, 0) from empresas where emp_001 = 1")),
              QStringLiteral("0"));
}

// Injects a database error in the middle of a posting, to prove that stock, payables, prices and
// the invoice's state change together or not at all.
TEST_F(LancamentoNotaEntrada, FalhaNaTerceiraLinhaNaoDeixaNada)
{
    const int id = nota();
    // The third active line is product 2's entry.
    banco->executar(QStringLiteral(
        "create function falha_estoque() returns trigger language plpgsql as $$ begin "
        "if new.id_material = 2 then raise exception 'falha injetada'; end if; return new; end $$;"
        "create trigger falha_estoque before insert on movimentoestoque for each row execute function falha_estoque();"));
    // The error has to reach the caller as an exception, not be turned into one of the result
    // values.
    EXPECT_THROW(nfentrada::LancarNota(id, 7), plat::ErroBanco);
    EXPECT_EQ(situacao(id), QStringLiteral("0"));
    EXPECT_EQ(estoque(), QString());
    EXPECT_EQ(pagar(), QString());
    // Product 1 keeps its seeded 8.50/4.00 instead of the invoice's 9.00/5.00, so price changes
    // are undone along with the entries.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(mat_008 || '/' || mat_012, ' ' order by mat_001) from materiais")),
              QStringLiteral("8.50/4.00 6.00/3.00"));
    EXPECT_EQ(valor(QStringLiteral("select valor_custo from composicao")), QStringLiteral("3.20"));
}

// Two terminals post the same invoice at once; whichever comes second must find it posted and
// write nothing.
TEST_F(LancamentoNotaEntrada, DoisTerminaisLancamUmaVez)
{
    const int id = nota();
    // Atomic because both terminals increment them concurrently; ja counts any result other than
    // Lancada.
    std::atomic<int> lancadas = 0, ja = 0;
    EXPECT_EQ(testsupport::EmTerminais(*banco, 2, QStringLiteral("lancar"),
                                       [&](int, plat::Conexao& c, testsupport::Largada& largada) {
                                           // Both terminals wait here until the other has arrived,
                                           // so the postings overlap instead of running one after
                                           // the other. Passing the terminal's own connection
                                           // keeps the two in separate database sessions.
                                           largada.arrive_and_wait();
                                           const auto r = nfentrada::LancarNota(id, 7, &c);
                                           (r == nfentrada::TResultadoLancamento::Lancada ? lancadas : ja)++;
                                       }),
              0);
    EXPECT_EQ(lancadas, 1);
    EXPECT_EQ(ja, 1);
    // Two stock entries and three payables are the rows of a single posting; a double one would
    // leave four and six.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from cpagar")), QStringLiteral("3"));
}

// Walks one list through its default period, the filters, a posting, the refusals and a deletion.
// Later steps depend on the state the earlier ones leave.
TEST_F(LancamentoNotaEntrada, ListaFiltraExcluiELanca)
{
    // The clock is set before the list is built because the default period, from the 1st to the
    // 18th of December, comes from it.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    plat::DefinirRelogio(&relogio);
    // Puts the clock back however the test ends. Declared after relogio, it is destroyed first, so
    // the global pointer is cleared before the clock it points to goes away.
    struct Restaurar {
        ~Restaurar() { plat::DefinirRelogio(nullptr); }
    } restaurar;
    // The dates sit on the edges of the default period: a on its last day, b one day after, c on
    // its first. c is inserted last yet expected first, so the list's order follows the entry date
    // and not the id.
    const int a = nota(true, "2026-12-18");
    const int b = nota(true, "2026-12-19");
    const int c = nota(true, "2026-12-01");
    TfrmControleNotaFiscalEntrada lista(nullptr, 7);
    QStringList titulos;
    for (int c = 0; c < lista.grdNotas->columnCount(); ++c)
        titulos << lista.grdNotas->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Número"), QStringLiteral("Série"), QStringLiteral("Data Entrada"),
                                    QStringLiteral("Fornecedor"), QStringLiteral("CFOP"), QStringLiteral("Valor Total"),
                                    QStringLiteral("Desconto"), QStringLiteral("Base ICMS"), QStringLiteral("Valor ICMS"),
                                    QStringLiteral("Situação")}));
    // Reads the list's current records through a reference, so the same lambda serves after every
    // new filter.
    const auto ids = [&lista] {
        QList<int> r;
        for (const auto& n : lista.qrNotaEntrada)
            r << n.id_nota_entrada;
        return r;
    };
    // The end day whole, not the day after; the first day of the month.
    EXPECT_EQ(ids(), (QList<int>{c, a}));
    // Text that is not a number must leave the supplier filter at 0, with no attempt to pick the 3
    // out of it.
    lista.edFornecedor->setText(QStringLiteral("x3"));
    lista.edFornecedorExit();
    EXPECT_EQ(lista.cod_fornecedor_filtro, 0);
    // Supplier 4 does not exist, so the filter must give an empty list and not fall back to
    // showing every supplier.
    lista.edFornecedor->setText(QStringLiteral("4"));
    lista.edFornecedorExit();
    lista.btFiltrarClick();
    EXPECT_EQ(ids(), QList<int>{});
    lista.edFornecedor->setText(QStringLiteral("3"));
    lista.edFornecedorExit();
    EXPECT_EQ(lista.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA LTDA"));
    // The filters combine: supplier 3 has invoices, but none with CFOP 5102.
    lista.edCfop->setText(QStringLiteral("5102"));
    lista.edCfopExit();
    lista.btFiltrarClick();
    EXPECT_EQ(ids(), QList<int>{});
    lista.edCfop->setText(QStringLiteral("1102"));
    lista.edCfopExit();
    // Moving the end of the period to the 19th brings b in.
    lista.edFim->setDate(QDate(2026, 12, 19));
    lista.btFiltrarClick();
    EXPECT_EQ(ids(), (QList<int>{c, a, b}));

    // Post the first row, then it can neither be posted again nor deleted.
    lista.grdNotas->setCurrentCell(0, 0);
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        r.esperar();
        lista.btLancarNotaClick();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma o lançamento dos itens em estoque e contas a pagar da nota 1234?"),
                                           QStringLiteral("Nota itens em estoque e contas a pagar lançados com sucesso!")}));
    }
    EXPECT_EQ(situacao(c), QStringLiteral("1"));
    // The enumerator is used as a combo index, so the order of the combo's items has to match
    // TFiltroNotaEntrada.
    lista.cbSituacao->setCurrentIndex(TFiltroNotaEntrada::Lancada);
    lista.btFiltrarClick();
    EXPECT_EQ(ids(), QList<int>{c});
    {
        testsupport::RespondedorTeste r;
        r.esperar(2);
        // Both clicks rely on the grid still having a current row after the refill. No answer is
        // queued because the refusals come instead of the confirmation questions.
        lista.btLancarNotaClick();
        lista.btExcluirClick();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Esta nota já foi lançada!"),
                                           QStringLiteral("Esta nota já foi lançada, não será possível sua exclusão!")}));
    }
    lista.cbSituacao->setCurrentIndex(TFiltroNotaEntrada::EmDigitacao);
    lista.btFiltrarClick();
    EXPECT_EQ(ids(), (QList<int>{a, b}));
    // Row 1 is b, since the list now holds a and b in that order.
    lista.grdNotas->setCurrentCell(1, 0);
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        r.esperar();
        lista.btExcluirClick();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma a exclusão da nota 1234?"),
                                           QStringLiteral("Nota excluída com sucesso!")}));
    }
    // The list is read without filtering again, so the deletion itself must refresh it.
    EXPECT_EQ(ids(), QList<int>{a});
    // The items and instalments must go with the header.
    for (const char* t : {"nota_entrada", "nota_entrada_item", "nota_entrada_duplicata"})
        EXPECT_EQ(valor(QStringLiteral("select count(*) from %1 where id_nota_entrada = %2").arg(QLatin1String(t)).arg(b)),
                  QStringLiteral("0"));
    // A deletion that finds the invoice posted meanwhile deletes nothing.
    banco->executar(QStringLiteral("update nota_entrada set id_situacao = 1 where id_nota_entrada = %1").arg(a));
    // The state was changed behind the form's back, so the refusal depends on ExcluirNota looking
    // at the database and not at what the list loaded.
    EXPECT_EQ(nfentrada::ExcluirNota(a), nfentrada::TResultadoExclusao::JaLancada);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from nota_entrada_item where id_nota_entrada = %1").arg(a)),
              QStringLiteral("4"));
    // An empty list leaves no current row, and changing and deleting must both answer with the
    // same notice.
    lista.edFornecedor->setText(QStringLiteral("4"));
    lista.edFornecedorExit();
    lista.btFiltrarClick();
    testsupport::RespondedorTeste r;
    r.esperar(2);
    lista.btAlterarClick();
    lista.btExcluirClick();
    EXPECT_EQ(r.textos(), QStringList(2, QStringLiteral("Nenhuma nota selecionada!")));
}
