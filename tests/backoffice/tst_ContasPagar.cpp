// Payables on the real database, with today set to 14/12/2026: the instalments of a bill, the
// inclusion in one transaction, the list's filter and display status, the cancellation, the editor,
// and the payment and reversal from the cash register and a bank account, with two terminals paying
// one instalment and a failure in the middle.
#include "CodigoComBusca.h"
#include "ContasPagar.h"
#include "FixtureCaixa.h"
#include "PostagensVenda.h"
#include "frmContasPagarInclusao.h"
#include "frmContasPagarPagamento.h"
#include "frmControleContasPagar.h"
#include "frmControleContasPagarEditar.h"

#include <Abortou.h>
#include <DecimalTeste.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <EdicaoNumero.h>

namespace {

using plat::Decimal;
using testsupport::D;

QDate dia(const char* texto)
{
    // The format needs two digits for day and month; a text in another form gives an invalid
    // QDate, not an error.
    return QDate::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy"));
}

// The user entering a field, as the focus moving into it tells the form.
void entrar(QWidget* w)
{
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the form has already reacted when the caller checks the field.
    QFocusEvent e(QEvent::FocusIn);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST(ContasPagarRegras, Parcelas)
{
    // The last instalment takes what rounding leaves: 100.00 in 3 gives 33.33, 33.33 and 33.34,
    // and 0.02 in 3 gives 0.01, 0.01 and 0.00. Due dates are counted from the issue date, not from
    // the previous instalment, so 31/01 gives 28/02 and then 31/03, not 28/03. The note is trimmed
    // and goes before the slash; without a note the document is just the instalment's number.
    const struct {
        const char* emissao;
        const char* nota;
        const char* valor;
        int quantidade;
        const char* esperado;  // "vencimento documento valor" per instalment, " | " between them
    } casos[] = {
        {"10/03/2026", "123", "100.00", 3, "10/04/2026 123/1 33.33 | 10/05/2026 123/2 33.33 | 10/06/2026 123/3 33.34"},
        {"10/03/2026", "", "100.00", 1, "10/04/2026 1 100.00"},
        {"31/01/2026", "", "90.00", 3, "28/02/2026 1 30.00 | 31/03/2026 2 30.00 | 30/04/2026 3 30.00"},
        {"15/01/2026", " 7 ", "0.02", 3, "15/02/2026 7/1 0.01 | 15/03/2026 7/2 0.01 | 15/04/2026 7/3 0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        QStringList obtido;
        for (const cpagar::TParcelaPagar& p :
             cpagar::GerarParcelas(dia(c.emissao), QString::fromLatin1(c.nota), 5, D(c.valor), c.quantidade, QStringLiteral("H"))) {
            EXPECT_EQ(p.especie, 5);
            EXPECT_EQ(p.descricao, QStringLiteral("H"));
            obtido << QStringLiteral("%1 %2 %3").arg(p.data_vencimento.toString(QStringLiteral("dd/MM/yyyy")), p.documento,
                                                    p.valor.arredondado(2).paraTexto());
        }
        EXPECT_EQ(obtido.join(QStringLiteral(" | ")), QString::fromLatin1(c.esperado));
    }
    // A quantity of zero gives an empty list, which the inclusion form reports as no instalment
    // generated.
    EXPECT_TRUE(cpagar::GerarParcelas(dia("10/03/2026"), QString(), 0, D("10"), 0, QString()).isEmpty());
}

TEST(ContasPagarRegras, ValorPagoDescontoEAcrescimo)
{
    cpagar::TPagamentoConta p;
    p.valor = D("100.00");
    // The difference from the bill's value becomes a discount or interest, never both: 90.00
    // against 100.00 is a discount of 10.00.
    ASSERT_TRUE(cpagar::AjustarValorPago(p, D("90.00")));
    EXPECT_EQ(p.valor_desconto, D("10.00"));
    EXPECT_EQ(p.valor_acrescimo, D("0"));
    // Paying 105.00 now must also clear the earlier discount of 10.00; left in place it would no
    // longer add up with the interest of 5.00.
    ASSERT_TRUE(cpagar::AjustarValorPago(p, D("105.00")));
    EXPECT_EQ(p.valor_desconto, D("0"));
    EXPECT_EQ(p.valor_acrescimo, D("5.00"));
    EXPECT_FALSE(cpagar::AjustarValorPago(p, D("-1")));
    // A discount may not exceed the value of the bill, so one cent above 100.00 is refused, as are
    // negative amounts.
    EXPECT_FALSE(cpagar::AjustarDesconto(p, D("100.01")));
    EXPECT_FALSE(cpagar::AjustarDesconto(p, D("-0.01")));
    EXPECT_FALSE(cpagar::AjustarAcrescimo(p, D("-0.01")));
    // Works from the state before the refused calls: 100.00 - 20.00 + 5.00 = 85.00, which also
    // shows that the refusals changed nothing.
    ASSERT_TRUE(cpagar::AjustarDesconto(p, D("20.00")));
    EXPECT_EQ(p.valor_pago, D("85.00"));  // the interest of 5.00 stays
    EXPECT_EQ(cpagar::EspecieTexto(7), QStringLiteral("Promissória"));
    EXPECT_EQ(cpagar::EspecieTexto(8), QStringLiteral("Não informado"));
}

TEST(ContasPagarRegras, LinhaDoFiltroNoRelatorio)
{
    cpagar::TFiltroContasPagar f;
    f.situacao = cpagar::TFiltroContasPagar::Pagas;
    f.coluna_data = cpagar::TFiltroContasPagar::Vencimento;
    EXPECT_EQ(cpagar::InfoFiltro(f), QStringLiteral("Situação: Pagas | Período de Vencimento: TODOS"));
    f.intervalo = true;
    f.inicio = dia("01/12/2026");
    f.fim = dia("14/12/2026");
    EXPECT_EQ(cpagar::InfoFiltro(f), QStringLiteral("Situação: Pagas | Período de Vencimento: 01/12/2026 a 14/12/2026"));
}

class ContasPagar : public CaixaTeste {
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        // The register has to be open before carregaCaixaUsuario loads it, because doCaixa() takes
        // its number from Projeto.iIDCaixa.
        abrirCaixa(1, 1, NomeComputador());
        menu->carregaCaixaUsuario();
        // Account 1 accepts payables and account 2 does not, which the inclusion test relies on.
        // The bank account starts with a balance of 0, so saldo() later equals the net of the
        // movements made by the test.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_cpagar_creceber = true;"
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, id_situacao) values "
            "(1, 1, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', 4), (1, 2, 'HORTIFRUTI SA', 'HORTIFRUTI', 4), "
            "(1, 3, 'ANTIGO LTDA', 'ANTIGO', 3);"
            "insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao) values "
            "(1, 1, 'MERCADORIAS', true, false, 4), (1, 2, 'VENDAS', false, true, 4);"
            "insert into banco (id_banco, cod_banco, banco_descricao) values (1, 1, '001 - BANCO');"
            "insert into contacorrente (id_empresa, id_contacorrente, id_banco, banco, agencia, conta, saldo, id_situacao) "
            "values (1, 1, 1, 'BB', '1234', '5678-9', 0, 4);"));
    }

    // An instalment of company 1; returns its key.
    int conta(const char* valor, const char* vencimento, int situacao = 4, const char* data = "2026-12-01",
              int fornecedor = 1, const char* documento = "10/1")
    {
        // Writes straight to the table, past the checks of the inclusion. Situation 4 is open, 7
        // paid and 2 cancelled. valor_pago is 0 even for a row created as paid, so such a row adds
        // nothing to a total of paid values. The value serves as the note's value as well, since
        // %3 appears twice.
        return banco
            ->valor(QStringLiteral("insert into cpagar (id_empresa, id_fornecedor, id_conta, data, nota, valor_nota, descricao, "
                                   "valor, data_vencimento, documento, especie, parcela_nota, id_usuario, valor_pago, id_situacao) "
                                   "values (1, %1, 1, '%2', 10, %3, 'COMPRA', %3, '%4', '%5', 0, 1, 1, 0, %6) returning id_cpagar")
                        .arg(fornecedor)
                        .arg(QString::fromLatin1(data), QString::fromLatin1(valor), QString::fromLatin1(vencimento),
                             QString::fromLatin1(documento))
                        .arg(situacao))
            .toInt();
    }

    QString linha(int id)
    {
        // Eight fields in one string: situation, paid value, discount, interest, register,
        // register item, bank movement and paying user, with '-' for a null link.
        // "7|50.00|0.00|0.00|1|2|-|2" is an instalment paid in full by user 2 as item 2 of
        // register 1, with no bank movement.
        return banco->valor(QStringLiteral("select id_situacao || '|' || coalesce(valor_pago, 0.00) || '|' || coalesce(valor_desconto, 0.00) "
                                           "|| '|' || coalesce(valor_acrescimo, 0.00) || '|' || coalesce(id_caixa::text, '-') || '|' || "
                                           "coalesce(itemcaixaitem::text, '-') || '|' || coalesce(id_movimentocc::text, '-') || '|' "
                                           "|| coalesce(id_usuario_pagamento::text, '-') from cpagar where id_cpagar = %1")
                                .arg(id));
    }

    QString caixa(int id_caixa = 1)
    {
        // Item 1 is left out, so the payments in these tests start at item 2. With no further item
        // string_agg gives null, which the tests compare as an empty string. An entry reads item,
        // type with classification, value, payable and note, as in "2:SD:40.00:" followed by the
        // key and ":PAGO".
        return banco->valor(QStringLiteral("select string_agg(item || ':' || tipo_movimento || classificacao || ':' || valor || ':' "
                                           "|| coalesce(id_cpagar, 0) || ':' || observacao, ' ' order by item) from caixaitem "
                                           "where item > 1 and id_caixa = %1")
                                .arg(id_caixa));
    }

    QString saldo() { return banco->valor(QStringLiteral("select saldo from contacorrente where id_contacorrente = 1")); }

    cpagar::TPagamentoConta pagamento(int id, const char* valor)
    {
        // A payment in full: paid value and value are equal, so discount and interest stay out of
        // it. Account and description repeat what conta() inserts.
        cpagar::TPagamentoConta p;
        p.id_cpagar = id;
        p.id_conta = 1;
        p.descricao = QStringLiteral("COMPRA");
        p.valor = D(valor);
        p.valor_pago = D(valor);
        p.data_pagamento = plat::Agora();
        return p;
    }

    cpagar::TOrigemPagamento doCaixa()
    {
        cpagar::TOrigemPagamento o;
        o.caixa = true;
        // Read at the time of the call, so the origin follows whichever register is loaded then.
        o.id_caixa = Projeto.iIDCaixa;
        o.id_formapgto = 1;
        // User 2 is the one linha() shows in its last field after a payment.
        o.id_usuario = 2;
        o.observacao = QStringLiteral("PAGO");
        return o;
    }
};

TEST_F(ContasPagar, InclusaoConfereEGravaTodasAsParcelas)
{
    TfrmContasPagarInclusao f(nullptr, 2, 1, D("100.00"), 0);
    EXPECT_EQ(f.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA"));
    EXPECT_EQ(f.edValorNota->valor(), D("100.00"));
    // Presses confirm and expects exactly one message. The steps below correct one field at a
    // time, so each call reaches the next check: instalments, supplier, account, missing note,
    // note that is no number, and total.
    const auto confirmar = [&](const QString& mensagem) {
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{mensagem});
    };
    confirmar(QStringLiteral("Não foi gerada nenhuma parcela!"));
    f.edEmissao->setDate(dia("31/01/2026"));
    f.edQtdPrestacoes->setValue(3);
    f.edHistorico->setText(QStringLiteral("COMPRA DE BEBIDAS"));
    f.btGerarClick();
    ASSERT_EQ(f.cdsParcelas.size(), 3);
    // Generated before a note was typed, so the document has no prefix yet.
    EXPECT_EQ(f.cdsParcelas.at(0).documento, QStringLiteral("1"));
    f.buscaFornecedor->Limpar();
    confirmar(QStringLiteral("Não foi informado o fornecedor!"));
    f.buscaFornecedor->Definir(1);
    confirmar(QStringLiteral("Não foi informada a conta!"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // Account 2 exists but has b_pagar false, so the search treats it as not found and the
        // form still has no account.
        EXPECT_FALSE(f.buscaConta->Definir(2));  // not a payable account
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Conta não encontrada(o)!")});
    }
    f.buscaConta->Definir(1);
    confirmar(QStringLiteral("Não foi informado o número da nota!"));
    f.edNota->setText(QStringLiteral("12A"));
    confirmar(QStringLiteral("Número da nota inválido!"));
    f.edNota->setText(QStringLiteral("123"));
    // 33.33 + 33.33 + 33.35 = 100.01, one cent away from the note's 100.00.
    f.cdsParcelas[2].valor = D("33.35");
    confirmar(QStringLiteral("O valor informado é diferente do total das parcelas!"));
    // None of the refusals above may have written an instalment.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from cpagar")), QStringLiteral("0"));
    // Generating again replaces the instalments: the altered 33.35 is gone, and the documents now
    // carry the note typed in the meantime.
    f.btGerarClick();
    EXPECT_EQ(f.cdsParcelas.at(1).documento, QStringLiteral("123/2"));
    f.btConfirmaClick();
    EXPECT_EQ(f.Tag, 1);
    // One row per instalment, in the order generated. The header fields repeat in each row, while
    // value, due date, document and instalment number vary; all three start open with nothing
    // paid.
    EXPECT_EQ(banco->valor(QStringLiteral(
                  "select string_agg(id_fornecedor || ' ' || id_conta || ' ' || to_char(data, 'DD/MM/YYYY') || ' ' || nota || ' ' "
                  "|| valor_nota || ' ' || descricao || ' ' || valor || ' ' || to_char(data_vencimento, 'DD/MM/YYYY') || ' ' || "
                  "documento || ' ' || especie || ' ' || parcela_nota || ' ' || id_usuario || ' ' || valor_pago || ' ' || "
                  "id_situacao, ' | ' order by id_cpagar) from cpagar")),
              QStringLiteral("1 1 31/01/2026 123 100.00 COMPRA DE BEBIDAS 33.33 28/02/2026 123/1 0 1 2 0.00 4 | "
                             "1 1 31/01/2026 123 100.00 COMPRA DE BEBIDAS 33.33 31/03/2026 123/2 0 2 2 0.00 4 | "
                             "1 1 31/01/2026 123 100.00 COMPRA DE BEBIDAS 33.34 30/04/2026 123/3 0 3 2 0.00 4"));
}

TEST_F(ContasPagar, InclusaoQueFalhaNaSegundaParcelaNaoGravaNenhuma)
{
    cpagar::TContaPagarInclusao c;
    c.id_fornecedor = 1;
    c.id_conta = 1;
    c.data = plat::Agora();
    c.nota = 5;
    c.valor_nota = D("20.00");
    c.id_usuario = 2;
    QList<cpagar::TParcelaPagar> parcelas = cpagar::GerarParcelas(dia("01/12/2026"), QStringLiteral("5"), 0, D("20.00"), 2, {});
    // The first instalment is valid, so the error comes after one insert has succeeded. The count
    // of 0 below therefore proves a rollback and not just a refusal up front.
    parcelas[1].documento = QString(21, QLatin1Char('X'));  // longer than the column
    EXPECT_THROW(cpagar::IncluirContasPagar(c, parcelas), plat::ErroBanco);
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from cpagar")), QStringLiteral("0"));
}

TEST_F(ContasPagar, ImagemDaContaVerificada)
{
    EXPECT_EQ(cpagar::VerificarImagem(QByteArray("nada disso")), QStringLiteral("O arquivo selecionado não é uma imagem válida!"));
    // These bytes are no image either, yet the message is the one about size: the limit is checked
    // before the content is decoded. One byte over the limit is enough.
    EXPECT_EQ(cpagar::VerificarImagem(QByteArray(cpagar::kTamanhoMaximoImagem + 1, 'x')),
              QStringLiteral("A imagem selecionada é maior que 5 MB!"));
    // A real PNG encoded in memory. An accepted image gives an empty message.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    EXPECT_EQ(cpagar::VerificarImagem(png), QString());
}

TEST_F(ContasPagar, FiltroEStatus)
{
    // The launch times sit on both sides of midnight, the last second of 15/12 and the first of
    // 16/12, to test the end of an interval. The due dates sit around today, 14/12, to test the
    // status.
    const int pago = conta("10.00", "2026-12-10", 7, "2026-12-15 23:59:59");
    const int vencido = conta("11.00", "2026-12-13", 4, "2026-12-16 00:00:00");
    // The one row with another supplier and an underscore in its document; the supplier and
    // wildcard cases below depend on it.
    const int hoje = conta("12.00", "2026-12-14", 4, "2026-12-01", 2, "XY_1");
    const int pendente = conta("13.00", "2026-12-15");
    const int cancelado = conta("14.00", "2026-12-12", 2);
    // Builds the SQL and binds its parameters from the same filter; the two must match, because
    // the filter decides which conditions the statement contains. Returns keys and status texts in
    // the order of the query.
    const auto ids = [&](const cpagar::TFiltroContasPagar& f) {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(cpagar::SQLContasPagar(f));
        cpagar::VincularFiltro(q, f, plat::Hoje());
        q.abrir();
        QList<int> r;
        QStringList status;
        for (q.primeiro(); !q.fim(); q.proximo()) {
            r << q.inteiro(QStringLiteral("id_cpagar"));
            status << cpagar::StatusTexto(q.inteiro(QStringLiteral("cod_status_pag")));
        }
        return std::pair{r, status};
    };
    using F = cpagar::TFiltroContasPagar;
    F todas;
    todas.situacao = F::Todas;
    const auto [lista, status] = ids(todas);
    // Ordered by due date: the cancelled row, due on 12/12, comes second although it was inserted
    // last.
    EXPECT_EQ(lista, (QList<int>{pago, cancelado, vencido, hoje, pendente}));
    // The three rows in situation 4 get different texts from their due date alone: 13/12 is
    // overdue, 14/12 is due today and 15/12 is pending.
    EXPECT_EQ(status, (QStringList{QStringLiteral("PAGO"), QStringLiteral("CANCELADO"), QStringLiteral("VENCIDO"),
                                   QStringLiteral("VENCE HOJE"), QStringLiteral("PENDENTE")}));
    // A default filter lists the unpaid rows. Vencidas includes the row due today, although its
    // status text is VENCE HOJE. A note that is no number, here "1O" with a letter, finds nothing
    // instead of failing. The document search matches inside the text, as "0/" does in "10/1", and
    // takes an underscore literally: as a wildcard, "_1" would also match every "10/1". The last
    // position of the aggregate is the supplier.
    const struct {
        const char* nome;
        F filtro;
        QList<int> esperado;
    } casos[] = {
        {"não pagas", F{}, {vencido, hoje, pendente}},
        {"vencidas", F{false, 0, {}, {}, 0, {}, F::Vencidas}, {vencido, hoje}},
        {"pagas", F{false, 0, {}, {}, 0, {}, F::Pagas}, {pago}},
        {"canceladas", F{false, 0, {}, {}, 0, {}, F::Canceladas}, {cancelado}},
        {"o dia final inteiro, o seguinte fora", F{true, F::Lancamento, dia("02/12/2026"), dia("15/12/2026"), 0, {}, F::Todas},
         {pago}},
        {"o dia seguinte", F{true, F::Lancamento, dia("16/12/2026"), dia("16/12/2026"), 0, {}, F::Todas}, {vencido}},
        {"nota", F{false, 0, {}, {}, F::Nota, QStringLiteral("10"), F::Todas}, {pago, cancelado, vencido, hoje, pendente}},
        {"nota que não é número", F{false, 0, {}, {}, F::Nota, QStringLiteral("1O"), F::Todas}, {}},
        {"documento com curinga escapado", F{false, 0, {}, {}, F::Documento, QStringLiteral("_1"), F::Todas}, {hoje}},
        {"documento", F{false, 0, {}, {}, F::Documento, QStringLiteral("0/"), F::NaoPagas}, {vencido, pendente}},
        {"fornecedor", F{false, 0, {}, {}, 0, {}, F::Todas, 2}, {hoje}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ids(c.filtro).first, c.esperado);
    }
}

TEST_F(ContasPagar, ListaCancelaSemTocarPagasERelatorio)
{
    // The list is ordered by due date, so the rows come out as 0, 1 and 2 in the order created
    // here, and marcar() relies on that.
    const int pago = conta("10.00", "2026-12-10", 7);
    const int aberto = conta("20.00", "2026-12-20");
    const int outro = conta("30.00", "2026-12-21");
    TfrmControleContasPagar f(nullptr);
    EXPECT_EQ(f.id_usuario_contas_pagar, 1);
    f.cbSituacao->setCurrentIndex(cpagar::TFiltroContasPagar::Todas);
    f.btFiltrarClick();
    ASSERT_EQ(f.qrContasPagar.size(), 3);
    f.marcar(0, true);  // the paid one
    f.marcar(1, true);
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // One paid row among the marked ones refuses the whole selection, so the open row is not
        // cancelled either.
        f.btCancelarClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!")});
    }
    // Even when called with a paid one, the cancellation leaves it alone.
    EXPECT_EQ(cpagar::CancelarContasPagar({pago, aberto}, 2), 1);
    // The result of 1 above counts the rows changed, not the keys passed. The cancelled row also
    // records user 2, while the other two keep no cancelling user.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(id_situacao || ':' || coalesce(id_usuario_cancelamento, 0), ' ' "
                                          "order by id_cpagar) from cpagar")),
              QStringLiteral("7:0 2:2 4:0"));
    // Reloads after the direct call. The earlier marks no longer count, or the paid row would
    // bring the refusal again instead of the question.
    f.btFiltrarClick();
    f.marcar(2, true);
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        f.btCancelarClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Confirma o cancelamento da(s) conta(s) selecionada(s)?")});
    }
    EXPECT_EQ(banco->valor(QStringLiteral("select id_situacao from cpagar where id_cpagar = %1").arg(outro)), QStringLiteral("2"));
    f.btRelatorioClick();
    ASSERT_EQ(previas.size(), 1);
    // With "Todas" the report includes the cancelled rows, so the total is 10.00 + 20.00 + 30.00.
    // The paid total is 0,00 because conta() stores no paid value.
    EXPECT_EQ(previas.first().registros.size(), 3);
    EXPECT_EQ(previas.first().variaveis.value(QStringLiteral("sInfoFiltro")).toString(),
              QStringLiteral("Situação: Todas | Período de Lançamento: TODOS"));
    EXPECT_EQ(previas.first().variaveis.value(QStringLiteral("total")).toString(), QStringLiteral("60,00"));
    EXPECT_EQ(previas.first().variaveis.value(QStringLiteral("total_pago")).toString(), QStringLiteral("0,00"));
    // By now one row is paid and two are cancelled, so the unpaid list is empty and the report is
    // refused before a preview is made.
    f.cbSituacao->setCurrentIndex(cpagar::TFiltroContasPagar::NaoPagas);
    f.btFiltrarClick();
    testsupport::RespondedorTeste r;
    r.esperar();
    f.btRelatorioClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Sem dados para exibir no relatório!")});
}

TEST_F(ContasPagar, EditorConfereEGuardaSoContaAberta)
{
    const int id = conta("20.00", "2026-12-20");
    {
        TfrmControleContasPagarEditar f(nullptr, id);
        f.btEditarClick();
        EXPECT_EQ(f.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA"));
        f.edValor->setText(QStringLiteral("0"));
        testsupport::RespondedorTeste r;
        r.esperar(2);
        // A failed check tells the user and aborts Salvar, so neither Tag nor the row changes.
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        f.edValor->setText(QStringLiteral("25,00"));
        // One day before the launch date of 01/12, the earliest the due date may be.
        f.edVencimento->setDate(dia("30/11/2026"));
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Valor inválido!"),
                                           QStringLiteral("A data de vencimento não pode ser inferior à data do lançamento da conta!")}));
        f.edVencimento->setDate(dia("22/12/2026"));
        f.edFornecedor->setText(QStringLiteral("2"));
        f.Salvar();
        EXPECT_EQ(f.Tag, 1);
    }
    EXPECT_EQ(banco->valor(QStringLiteral("select valor || ' ' || data_vencimento || ' ' || id_fornecedor from cpagar")),
              QStringLiteral("25.00 2026-12-22 2"));
    // Paid by another terminal while it was open here: nothing of the edit is written.
    TfrmControleContasPagarEditar f(nullptr, id);
    f.btEditarClick();
    f.edValor->setText(QStringLiteral("99,00"));
    // Changes the row after the form has loaded it, so what the form holds is out of date. Salvar
    // has to go by the row's situation at the time of writing.
    banco->executar(QStringLiteral("update cpagar set id_situacao = 7, valor_pago = 25.00"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // Not wrapped in Aborta: this refusal tells the user and returns normally, unlike the field
    // checks above.
    f.Salvar();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Conta já paga ou cancelada por outro usuário!")});
    EXPECT_EQ(banco->valor(QStringLiteral("select valor || ' ' || id_situacao from cpagar")), QStringLiteral("25.00 7"));
}

TEST_F(ContasPagar, PagamentoPeloCaixaConfereOTotal)
{
    const int a = conta("50.00", "2026-12-20");
    const int b = conta("50.00", "2026-12-21");
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // With no key the constructor itself tells the user and aborts, so there is no form to
        // work with.
        EXPECT_TRUE(testsupport::Aborta([&] { TfrmContasPagarPagamento(nullptr, {}, 2); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhum item selecionado!")});
    }
    // The keys go in as b, a and come out with a first: the order passed in does not decide the
    // order of the list or of the register items.
    TfrmContasPagarPagamento f(nullptr, {b, a}, 2);
    ASSERT_EQ(f.cdsContasPagar.size(), 2);
    EXPECT_EQ(f.cdsContasPagar.at(0).pagamento.id_cpagar, a);
    EXPECT_EQ(f.edValorBanco->valor(), D("0"));
    EXPECT_EQ(f.edValorCaixa->valor(), D("0"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // The limit is per instalment: 50.01 exceeds this one's 50.00 even though the two together
        // come to 100.00.
        EXPECT_FALSE(f.alterarConta(0, TfrmContasPagarPagamento::Campo::Desconto, D("50.01")));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor inválido!")});
    }
    // Choosing the register fills its value with the total of the listed accounts, 50.00 + 50.00.
    f.rbCaixa->setChecked(true);
    EXPECT_EQ(f.edValorCaixa->valor(), D("100.00"));
    // Entering the value fills it with the total only while it is not above 0.
    f.edValorCaixa->definirValor(D("0"));
    entrar(f.edValorCaixa);
    EXPECT_EQ(f.edValorCaixa->valor(), D("100.00"));
    f.edValorCaixa->definirValor(D("90.00"));
    entrar(f.edValorCaixa);
    EXPECT_EQ(f.edValorCaixa->valor(), D("90.00"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(),
                  QStringList{QStringLiteral("O valor informado para pagamento é diferente do total informado nas contas a pagar!")});
    }
    // The refused confirmation left no item in the register.
    EXPECT_EQ(caixa(), QString());
    f.edValorCaixa->definirValor(D("100.00"));
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    f.btConfirmaClick();
    EXPECT_EQ(f.Tag, 1);
    // One register item per instalment rather than one for the sum, so each payable can be linked
    // to its own item: a to 2 and b to 3. The note is empty because none was typed.
    EXPECT_EQ(caixa(), QStringLiteral("2:SD:50.00:%1: 3:SD:50.00:%2:").arg(a).arg(b));
    EXPECT_EQ(linha(a), QStringLiteral("7|50.00|0.00|0.00|1|2|-|2"));
    EXPECT_EQ(linha(b), QStringLiteral("7|50.00|0.00|0.00|1|3|-|2"));
}

TEST_F(ContasPagar, PagamentoEEstornoPelaContaBancaria)
{
    const int id = conta("100.00", "2026-12-20");
    {
        TfrmContasPagarPagamento f(nullptr, {id}, 2);
        testsupport::RespondedorTeste r;
        r.esperar();
        // No origin was chosen, and the message asks for a bank account: the form starts in bank
        // mode.
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi informada a conta corrente!")});
        f.buscaContaCorrente->Definir(1);
        EXPECT_EQ(f.lbContaCorrente->text(), QStringLiteral("AG: 1234 | CC: 5678-9 | BB"));
        f.alterarConta(0, TfrmContasPagarPagamento::Campo::ValorPago, D("100.00"));
        // The bank value follows the same rule as the register's: entering it at 0 fills it with
        // the total, without which the confirmation would find a difference.
        entrar(f.edValorBanco);
        r.responderProxima(true);
        f.btConfirmaClick();
        EXPECT_EQ(f.Tag, 1);
    }
    // The account started at 0, so the payment takes it below zero; the balance does not limit it.
    EXPECT_EQ(saldo(), QStringLiteral("-100.00"));
    const QString movimento = banco->valor(QStringLiteral("select max(id_movimento) from movimentocontacorrente"));
    // A bank payment fills the movement link and leaves register and item null, the reverse of a
    // register payment.
    EXPECT_EQ(linha(id), QStringLiteral("7|100.00|0.00|0.00|-|-|%1|2").arg(movimento));
    // The result is the number of accounts reversed. A register is passed as well, but the origin
    // stored in the payable decides where the opposite entry goes, here the bank account.
    EXPECT_EQ(cpagar::EstornarContas({id}, Projeto.iIDCaixa, 2, plat::Agora()), 1);
    EXPECT_EQ(saldo(), QStringLiteral("0.00"));
    // The reversal opens the payable again and clears paid value, links and paying user, so it can
    // be paid afresh.
    EXPECT_EQ(linha(id), QStringLiteral("4|0.00|0.00|0.00|-|-|-|-"));
    // The original movement stays and an opposite one is added: -100.00 + 100.00 brings the
    // balance back to 0.00.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(tipo_movimento || ':' || valor || ':' || id_cpagar || ':' || observacao, "
                                          "' ' order by id_movimento) from movimentocontacorrente")),
              QStringLiteral("S:100.00:%1: E:100.00:%1:Estorno de conta a pagar 10/1").arg(id));
}

TEST_F(ContasPagar, EstornoDeCaixaAnteriorEPagarDeNovo)
{
    const int id = conta("40.00", "2026-12-20");
    cpagar::PagarContas({pagamento(id, "40.00")}, doCaixa());
    EXPECT_EQ(linha(id), QStringLiteral("7|40.00|0.00|0.00|1|2|-|2"));
    // Reversed in the same register: its opposite item; paid again: the last item is the link.
    EXPECT_EQ(cpagar::EstornarContas({id}, 1, 2, plat::Agora()), 1);
    cpagar::PagarContas({pagamento(id, "40.00")}, doCaixa());
    EXPECT_EQ(caixa(), QStringLiteral("2:SD:40.00:%1:PAGO 3:EC:40.00:%1:Estorno do movimento 2 4:SD:40.00:%1:PAGO").arg(id));
    EXPECT_EQ(linha(id), QStringLiteral("7|40.00|0.00|0.00|1|4|-|2"));
    // The register closes and another opens: the reversal is an entry of the open one.
    banco->executar(QStringLiteral("update caixa set id_situacao = 1 where id_caixa = 1"));
    // The new register must be loaded again, since Projeto.iIDCaixa would otherwise still hold the
    // closed one.
    abrirCaixa(2, 1, NomeComputador());
    menu->carregaCaixaUsuario();
    ASSERT_EQ(Projeto.iIDCaixa, 2);
    TfrmControleContasPagar lista(nullptr);
    lista.cbSituacao->setCurrentIndex(cpagar::TFiltroContasPagar::Pagas);
    lista.btFiltrarClick();
    ASSERT_EQ(lista.qrContasPagar.size(), 1);
    lista.marcar(0, true);
    {
        // Zero stands for no open register. The account was paid from a register, so the reversal
        // has nowhere to go and is refused before the confirmation is asked. The value is restored
        // below for the reversal that succeeds.
        Projeto.iIDCaixa = 0;
        testsupport::RespondedorTeste r;
        r.esperar();
        lista.btEstornoClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possivel estornar a(s) conta(s) pois o método de pagamento "
                                                         "selecionado de uma das conta foi CAIXA e não existe caixa aberto para "
                                                         "receber o estorno!")});
        Projeto.iIDCaixa = 2;
    }
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    r.esperar();
    lista.btEstornoClick();
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma o estono da(s) conta(s) selecionada(s)?"),
                                       QStringLiteral("Conta(s) estornada(s) com sucesso!")}));
    // The payment is an item of register 1, so the entry in register 2 names the document; in the
    // same register it named the item, "Estorno do movimento 2".
    EXPECT_EQ(caixa(2), QStringLiteral("2:EC:40.00:%1:Estorno de conta a pagar 10/1").arg(id));
    EXPECT_EQ(linha(id), QStringLiteral("4|0.00|0.00|0.00|-|-|-|-"));
}

TEST_F(ContasPagar, DoisTerminaisPagamUmaContaUmaVez)
{
    const int id = conta("40.00", "2026-12-20");
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    // The first payment runs on a second connection, as another terminal would. The next one, on
    // the default connection, finds the account already paid and must throw before it adds a
    // register item.
    cpagar::PagarContas({pagamento(id, "40.00")}, doCaixa(), outro.get());
    EXPECT_THROW(cpagar::PagarContas({pagamento(id, "40.00")}, doCaixa()), cpagar::EContaAlterada);
    EXPECT_EQ(caixa(), QStringLiteral("2:SD:40.00:%1:PAGO").arg(id));
    // The second key is an open account created in the call itself, so there is nothing to reverse
    // in it. One such account rejects the whole set, and the paid one keeps its payment.
    EXPECT_THROW(cpagar::EstornarContas({id, conta("1.00", "2026-12-20")}, 1, 2, plat::Agora()), cpagar::EContaAlterada);
    EXPECT_EQ(linha(id), QStringLiteral("7|40.00|0.00|0.00|1|2|-|2"));
}

TEST_F(ContasPagar, FalhaNoMeioDoPagamentoNaoDeixaNada)
{
    const int a = conta("40.00", "2026-12-20");
    const int b = conta("60.00", "2026-12-21");
    // The trigger raises an error when b is set to paid. a comes first in the list, so the failure
    // strikes with a payment already under way, and the checks below show whether it was undone.
    banco->executar(QStringLiteral(
        "create function falha_cpagar() returns trigger language plpgsql as $$ begin "
        "if new.id_cpagar = %1 and new.id_situacao = 7 then raise exception 'falha injetada'; end if; return new; end $$;"
        "create trigger falha_cpagar before update on cpagar for each row execute function falha_cpagar();")
                        .arg(b));
    // A copy of the register origin switched to the bank account, so the same failure is tried on
    // both routes.
    cpagar::TOrigemPagamento banco_ = doCaixa();
    banco_.caixa = false;
    banco_.id_contacorrente = 1;
    EXPECT_THROW(cpagar::PagarContas({pagamento(a, "40.00"), pagamento(b, "60.00")}, banco_), plat::ErroBanco);
    EXPECT_THROW(cpagar::PagarContas({pagamento(a, "40.00"), pagamento(b, "60.00")}, doCaixa()), plat::ErroBanco);
    EXPECT_EQ(caixa(), QString());
    EXPECT_EQ(saldo(), QStringLiteral("0.00"));
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from movimentocontacorrente")), QStringLiteral("0"));
    // a goes back to open with its links null: its update and the entries made for it are undone
    // together with the failed one.
    EXPECT_EQ(linha(a), QStringLiteral("4|0.00|0.00|0.00|-|-|-|-"));
}
