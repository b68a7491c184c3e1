// Budgets on the real database, with today set to 14/12/2026: lines with their discount, re-pricing
// by table, the closing's percentages, the list by destination and validity, the POS text at 48 and
// 42 columns with the copies question, and a budget another terminal imported meanwhile.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "FixtureCaixa.h"
#include "RotaFiscal.h"
#include "frmConsultaorcamento.h"
#include "frmOrcamento.h"
#include "frmOrcamentofechaorcamento.h"

#include <TamanhoTela.h>
#include <Abortou.h>
#include <DecimalTeste.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace {

using testsupport::D;

}  // namespace

// Each test drives the real forms by filling widgets and calling their handlers directly, then
// reads the result back through itens and cabecalho, so what is checked is what reached the
// database and not only what the screen shows.
class Orcamento : public CaixaTeste {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below already use the inherited
        // banco and cfg().
        CaixaTeste::SetUp();
        // Several rows exist to be turned down: customer 9 belongs to company 2, Z0 has no price
        // in any table, B2 has a zero wholesale price, and condition 3 has the lowest key but
        // another status than 5 and 7. Changing one of them changes what the tests prove.
        banco->executar(QStringLiteral(
            "update usuarios set b_permite_acesso_orcamento = true, b_funcao_vendedor = true where usu_001 = 2;"
            "update empresas set emp_003 = 'BAR DO ZE', cep_004 = 'RUA DAS FLORES', emp_007 = '123', cep_003 = 'CENTRO', "
            " emp_013 = '1133334444';"
            "insert into clientes (emp_001, cli_001, cli_002, cli_003, limite_credito, sit_001) values "
            "(1, 1, 'ANA', 'ANA COMPRADORA', 300.00, 4), (1, 2, 'BRUNO', 'BRUNO LTDA', null, 4), (2, 9, 'DE OUTRA', 'OUTRA', 0, 4);"
            "insert into empresas (emp_001, emp_002, sit_001) values (2, 'OUTRA', 4);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_008, valor_tabela2, valor_atacado, sit_001, mat_009) values "
            "(1, 1, 'REFRIGERANTE DE LARANJA 2 LITROS GELADO', 'A1', 10.00, 11.00, 8.00, 4, 0),"
            "(1, 2, 'PASTEL', 'B2', 5.00, 6.00, 0, 4, 0),"
            "(1, 3, 'BRINDE', 'Z0', 0, 0, 0, 4, 0);"
            "insert into condicaopagamento (id_empresa, id_condicaopagamento, descricao, id_situacao) values "
            "(1, 3, 'INATIVA', 3), (1, 5, 'A VISTA', 4), (1, 7, '30 DIAS', 4);"));
        GravarConfigLogico(QStringLiteral("CKPERMITEDESCONTOITEMORCAMENTO"), true, cfg());
        // Opening the editor asks for an authorisation, and this is the answer it gets. An empty
        // answer means refusal, which the last test relies on.
        autorizar(QStringLiteral("GERENTE/G2"));
    }

    // With id 0 no existing budget is loaded. The form is never shown here, so its show handler is
    // called by hand to finish the preparation the tests depend on.
    std::unique_ptr<TfrmOrcamento> editor(int id = 0)
    {
        auto f = std::make_unique<TfrmOrcamento>(nullptr, id);
        f->executarFormShow();
        return f;
    }

    // A new budget of salesperson 2 for customer 1.
    std::unique_ptr<TfrmOrcamento> novo()
    {
        auto f = editor();
        f->acIncluirExecute();
        f->edVendedor->setText(QStringLiteral("2"));
        // Setting the text does not move the focus, so the exit handler that looks the code up
        // must be called explicitly. The same holds for the customer below. When both are done,
        // qrOrcamento already has the positive id that the tests read straight after this helper.
        f->edVendedorExit();
        f->edCliente->setText(QStringLiteral("1"));
        f->edClienteExit();
        return f;
    }

    // Enters one line as a user would: code, lookup, quantity, discount, insert. The messages
    // shown must match the list exactly and in order, so the default empty list also asserts that
    // nothing was shown.
    static void linha(TfrmOrcamento& f, const char* codigo, const char* qtde, const char* desconto = "0,00",
                      const QStringList& mensagens = {})
    {
        // The responder must exist before the code lookup, because an unknown code already shows a
        // message there and not only at the insert.
        testsupport::RespondedorTeste r;
        r.esperar(int(mensagens.size()));
        f.edCodigo->setText(QString::fromLatin1(codigo));
        f.edCodigoExit();
        f.edQtde->setText(QString::fromLatin1(qtde));
        f.edDesconto->setText(QString::fromLatin1(desconto));
        // Quantity and discount were set by code after the lookup, so the entry is recalculated by
        // hand before it is inserted.
        f.recalcularEntrada();
        f.btInserirClick();
        EXPECT_EQ(r.textos(), mensagens);
    }

    // Gives one item:material:quantity:unit price:discount:total group per line, in item order.
    // Numbers keep the scale of their column, hence 3.000 beside 2.00. A null in one of these
    // columns makes the whole group null, and string_agg then leaves that line out.
    QString itens(int id)
    {
        return banco->valor(QStringLiteral("select string_agg(item || ':' || id_material || ':' || quantidade || ':' || valor_unitario "
                                           "|| ':' || valor_desconto || ':' || valor_total, ' ' order by item) from orcamento_item "
                                           "where id_orcamento = %1")
                                .arg(id));
    }

    // Joins total, discount, surcharge, status, destination, condition, parcelado, validity,
    // customer and user with bars. Only destination and condition are protected against null; a
    // null validity, for instance, would turn the whole text into null.
    QString cabecalho(int id)
    {
        return banco->valor(QStringLiteral("select valor_total || '|' || valor_desconto || '|' || valor_acrescimo || '|' || id_situacao "
                                           "|| '|' || coalesce(tipo_fechamento, '') || '|' || coalesce(id_condicaopgto, 0) || '|' || "
                                           "parcelado || '|' || to_char(data_validade, 'DD/MM/YYYY') || '|' || id_cliente || '|' || "
                                           "id_usuario from orcamento where id_orcamento = %1")
                                .arg(id));
    }
};

TEST_F(Orcamento, LinhasComDescontoETotal)
{
    {
        // Without a salesperson the first line asks for one, and nothing is written.
        auto f = editor();
        f->acIncluirExecute();
        f->edCliente->setText(QStringLiteral("1"));
        f->edClienteExit();
        // The customer is filled in and only the salesperson is missing, so the refusal can come
        // from nothing else. The count below shows that not even a header was stored.
        linha(*f, "A1", "1", "0,00", {QStringLiteral("Por favor informe o vendedor")});
        EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from orcamento")), QStringLiteral("0"));
    }
    auto f = novo();
    EXPECT_EQ(f->lbVendedor->text(), QStringLiteral("Usuário GERENTE"));
    EXPECT_EQ(f->lbCliente->text(), QStringLiteral("ANA"));
    EXPECT_EQ(f->lbLimite->text(), QStringLiteral("Limite de crédito: R$300,00"));
    const int id = f->qrOrcamento.id_orcamento;
    ASSERT_GT(id, 0);
    EXPECT_TRUE(f->edDesconto->isEnabled());
    EXPECT_FALSE(f->edPreco->isEnabled());
    linha(*f, "A1", "3", "2,00");
    // The discount belongs to the line and not to the unit: 3 x 10,00 - 2,00 = 28,00, where a
    // discount per unit would give 24,00.
    EXPECT_EQ(itens(id), QStringLiteral("1:1:3.000:10.000:2.00:28.000"));
    // The line's 2,00 is already inside the total, so the header's own discount stays 0.00. The
    // validity is 30 days after the fixed today: 14/12/2026 gives 13/01/2027.
    EXPECT_EQ(cabecalho(id), QStringLiteral("28.00|0.00|0.00|0|P|0|false|13/01/2027|1|2"));
    EXPECT_EQ(f->lbValorTotal->text(), QStringLiteral("Valor total: 28,00"));
    // One cent above the 10,00 of a single unit, the smallest discount that exceeds it.
    linha(*f, "A1", "1", "10,01",
          {QStringLiteral("O valor do desconto permitido é maior que o valor do produto, Por favor informe um valor permitido!")});
    linha(*f, "Z0", "1", "0,00", {QStringLiteral("Preço não selecionado, Por favor informe o preço do produto")});
    linha(*f, "B2", "0", "0,00", {QStringLiteral("Quantidade não selecionado, Por favor informe a quantidade")});
    // Two messages: the lookup finds no product, and the insert then refuses because none is
    // selected.
    linha(*f, "XX", "1", "0,00", {QStringLiteral("Produto não encontrado"), QStringLiteral("Produto não selecionado, Por favor informe o produto")});
    linha(*f, "B2", "2");
    // The refused entries used up no item number: the pastel becomes item 2, directly after the
    // first line.
    EXPECT_EQ(itens(id), QStringLiteral("1:1:3.000:10.000:2.00:28.000 2:2:2.000:5.000:0.00:10.000"));
    EXPECT_EQ(f->lbTotalItens->text(), QStringLiteral("Total itens: 2"));
    // Unknown codes, a number or not.
    for (const char* codigo : {"99", "x1"}) {
        testsupport::RespondedorTeste r;
        r.esperar(2);
        f->edVendedor->setText(QString::fromLatin1(codigo));
        f->edVendedorExit();
        f->edCliente->setText(QString::fromLatin1(codigo));
        f->edClienteExit();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Vendedor não cadastrado"), QStringLiteral("Cliente não cadastrado")}));
        // A failed lookup also clears the field, so the unknown code does not stay on the screen.
        EXPECT_EQ(f->edCliente->text(), QString());
    }
    // The customer of another company is unknown here.
    testsupport::RespondedorTeste r;
    r.esperar();
    f->edCliente->setText(QStringLiteral("9"));
    f->edClienteExit();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cliente não cadastrado")});
    // Deleting the line and the budget.
    f->grdItens->setCurrentCell(0, 0);
    testsupport::RespondedorTeste sim;
    // The answer serves the next question only, which is why it is given again before the budget
    // itself is deleted.
    sim.responderProxima(true);
    f->acExcluirExecute();
    // The remaining line keeps its number 2; deleting does not renumber. The header total is
    // brought down to 10.00 in the same step.
    EXPECT_EQ(itens(id), QStringLiteral("2:2:2.000:5.000:0.00:10.000"));
    EXPECT_EQ(banco->valor(QStringLiteral("select valor_total from orcamento where id_orcamento = %1").arg(id)), QStringLiteral("10.00"));
    sim.responderProxima(true);
    f->acExcluirorcamentoExecute();
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from orcamento")), QStringLiteral("0"));
    // The lines must go together with their header, or they would stay behind without a budget.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from orcamento_item")), QStringLiteral("0"));
    EXPECT_EQ(f->estado, TfrmOrcamento::Estado::Fechado);
}

TEST_F(Orcamento, EditorCabeNasTelas)
{
    auto f = editor();
    // NaoCabe returns a list, joined here and compared with an empty text so that a failure prints
    // each entry along with the screen width.
    for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
        EXPECT_EQ(testsupport::NaoCabe(f.get(), tela).join(QLatin1Char('\n')).toStdString(), "") << tela.width();
}

TEST_F(Orcamento, RecalculoPorTabela)
{
    auto f = novo();
    const int id = f->qrOrcamento.id_orcamento;
    linha(*f, "A1", "3", "2,00");
    linha(*f, "B2", "2");
    f->cbTabelaPreco->setCurrentIndex(2);  // Atacado: the pastel has no wholesale price
    // Changing the table rewrites the stored lines at once and keeps their discount: 3 x 8,00 -
    // 2,00 = 22,00. B2 has 0 as its wholesale price, so it stays at 5,00 instead of becoming free,
    // and the header becomes 22 + 10 = 32.
    EXPECT_EQ(itens(id), QStringLiteral("1:1:3.000:8.000:2.00:22.000 2:2:2.000:5.000:0.00:10.000"));
    EXPECT_EQ(banco->valor(QStringLiteral("select valor_total from orcamento where id_orcamento = %1").arg(id)), QStringLiteral("32.00"));
    f->cbTabelaPreco->setCurrentIndex(1);  // À Prazo
    // Prices come from the product again and not from the previous table: 3 x 11,00 - 2,00 = 31,00
    // and 2 x 6,00 = 12,00.
    EXPECT_EQ(itens(id), QStringLiteral("1:1:3.000:11.000:2.00:31.000 2:2:2.000:6.000:0.00:12.000"));
    // The product being entered follows the table too.
    f->edCodigo->setText(QStringLiteral("A1"));
    f->edCodigoExit();
    EXPECT_EQ(f->edPreco->text(), QStringLiteral("11,00"));
}

TEST_F(Orcamento, FechamentoComPercentuais)
{
    // Discount and surcharge at the closing have their own settings, separate from the line
    // discount enabled in SetUp.
    GravarConfigLogico(QStringLiteral("CKPERMITEDESCONTOFECHAMENTOORCAMENTO"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKPERMITEACRESCIMOFECHAMENTOORCAMENTO"), true, cfg());
    auto f = novo();
    const int id = f->qrOrcamento.id_orcamento;
    linha(*f, "A1", "20");
    TfrmOrcamentofechaorcamento d(nullptr, id, QStringLiteral("O"));
    // 20 units at 10,00, a round base that makes the percentages below easy to follow.
    EXPECT_EQ(d.total_itens, D("200"));
    EXPECT_EQ(d.cbCondicao->currentData().toInt(), 5);  // the first active by key
    EXPECT_TRUE(d.rbPDV->isChecked());
    d.edPercDesconto->setText(QStringLiteral("10"));
    d.edPercDescontoExit();
    // Percentage and value drive each other, depending on which field was left last: 10 % of 200
    // gives 20,00, and 30,00 typed below turns the percentage into 15,00.
    EXPECT_EQ(d.valor_desconto, D("20.00"));
    EXPECT_EQ(d.edValorTotal->text(), QStringLiteral("180,00"));
    d.edValorDesconto->setText(QStringLiteral("30,00"));
    d.edValorDescontoExit();
    EXPECT_EQ(d.edPercDesconto->text(), QStringLiteral("15,00"));
    // The discount of 30,00 is still in place, so this surcharge makes the two collide at
    // confirmation. The refusal leaves Tag at 0 and the dialog usable, and setting the surcharge
    // back to 0 is enough to go on.
    d.edPercAcrescimo->setText(QStringLiteral("2"));
    d.edPercAcrescimoExit();
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        d.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possível aplicar desconto e acréscimo simultaneamente!")});
        EXPECT_EQ(d.Tag, 0);
    }
    d.edPercAcrescimo->setText(QStringLiteral("0"));
    d.edPercAcrescimoExit();
    d.cbCondicao->setCurrentIndex(d.cbCondicao->findData(7));
    d.rbNotaFiscal->setChecked(true);
    d.btConfirmaClick();
    EXPECT_EQ(d.Tag, 1);
    // 200 - 30 = 170. Confirming also moves the status from 0 to 11, the one the list of
    // authorised budgets is opened with, and stores N and condition 7.
    EXPECT_EQ(cabecalho(id), QStringLiteral("170.00|30.00|0.00|11|N|7|false|13/01/2027|1|2"));
    // Opened again: the stored condition and percentages.
    TfrmOrcamentofechaorcamento outra(nullptr, id, QStringLiteral("O"));
    EXPECT_EQ(outra.cbCondicao->currentData().toInt(), 7);
    EXPECT_EQ(outra.edPercDesconto->text(), QStringLiteral("15,00"));
    EXPECT_TRUE(outra.rbNotaFiscal->isChecked());
    // Lines summing to 0 show 0 %.
    EXPECT_EQ(TfrmOrcamentofechaorcamento::Percentual(D("5.00"), D("0")), D("0"));
    // Only the lines are zeroed; the header still holds its discount of 30.00. The percentage is
    // therefore worked out over a base of 0 when the dialog opens, and again when a value is
    // typed, and must show 0,00 rather than divide by zero.
    banco->executar(QStringLiteral("update orcamento_item set valor_total = 0 where id_orcamento = %1").arg(id));
    TfrmOrcamentofechaorcamento zero(nullptr, id, QStringLiteral("O"));
    EXPECT_EQ(zero.edPercDesconto->text(), QStringLiteral("0,00"));
    zero.edValorDesconto->setText(QStringLiteral("5,00"));
    zero.edValorDescontoExit();
    EXPECT_EQ(zero.edPercDesconto->text(), QStringLiteral("0,00"));
}

TEST_F(Orcamento, ListaPorDestinoEValidade)
{
    // Each budget differs in what decides the list: 101 expired yesterday, 102 is valid until
    // today, 103 goes to N, 104 has status 0 and 105 is parcelado. Without a validity date 103 is
    // still listed.
    banco->executar(QStringLiteral(
        "insert into orcamento (id_orcamento, id_empresa, id_cliente, data, id_usuario, valor_total, id_situacao, data_validade, "
        " tipo_fechamento, parcelado) values "
        "(101, 1, 1, '2026-12-01 10:00', 2, 50.00, 11, '2026-12-13', 'P', false),"
        "(102, 1, 2, '2026-12-02 10:00', 2, 60.00, 11, '2026-12-14', 'P', false),"
        "(103, 1, 1, '2026-12-03 10:00', 2, 70.00, 11, null, 'N', false),"
        "(104, 1, 1, '2026-12-04 10:00', 2, 80.00, 0, null, 'P', false),"
        "(105, 1, 1, '2026-12-05 10:00', 2, 90.00, 11, null, 'P', true);"
        "insert into orcamento_item (id_orcamento, item, id_empresa, id_material, quantidade, valor_unitario, valor_total) values "
        "(102, 1, 1, 2, 12, 5, 60);"));
    // Keeps the order of the loaded list, so the comparisons check the sorting as well as the
    // filter.
    const auto ids = [](const TfrmConsultaorcamento& f) {
        QList<int> r;
        for (const TOrcamentoLista& o : f.qrOrcamentos)
            r << o.id_orcamento;
        return r;
    };
    TfrmConsultaorcamento pdv(nullptr, 11, false, QStringLiteral("P"));
    EXPECT_EQ(pdv.lbTitulo->text(), QStringLiteral("ORÇAMENTOS AUTORIZADOS"));
    // The expired 101 is listed too; validity is only tested when a budget is chosen.
    EXPECT_EQ(ids(pdv), (QList<int>{101, 102}));
    TfrmConsultaorcamento nota(nullptr, 11, false, QStringLiteral("N"));
    EXPECT_EQ(ids(nota), QList<int>{103});
    // Expired yesterday: refused; valid today: chosen.
    pdv.grdOrcamentos->setCurrentCell(0, 0);
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        pdv.acAlterarExecute();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Este orçamento já está vencido!")});
        EXPECT_EQ(pdv.Tag, 0);
    }
    pdv.grdOrcamentos->setCurrentCell(1, 0);
    // Moving to row 1 loads the lines of budget 102, which has a single one.
    EXPECT_EQ(pdv.grdItens->rowCount(), 1);
    pdv.acAlterarExecute();
    EXPECT_EQ(pdv.Tag, 1);
    EXPECT_EQ(pdv.id_orcamentoretorno, 102);
    // Searches: by key (not a number finds nothing), by a name with a quote.
    banco->executar(QStringLiteral("update clientes set cli_003 = 'BRUNO D''AVILA' where cli_001 = 2"));
    TfrmConsultaorcamento busca(nullptr, 11, false, QStringLiteral("P"));
    // "1a" must give an empty list and not a failing query, "d'av" checks the quote and that case
    // is ignored, and "%" must be taken literally, since as a wildcard it would match every name.
    // It comes last on purpose: the empty list it leaves is what the check after the loop needs.
    for (const auto& [campo, texto, esperado] :
         {std::tuple{0, "101", QList<int>{101}}, std::tuple{0, "1a", QList<int>{}}, std::tuple{1, "d'av", QList<int>{102}},
          std::tuple{1, "%", QList<int>{}}}) {
        busca.cbCampo->setCurrentIndex(campo);
        busca.edPesquisa->setText(QString::fromLatin1(texto));
        busca.btAtualizarClick();
        EXPECT_EQ(ids(busca), esperado) << texto;
    }
    testsupport::RespondedorTeste r;
    r.esperar();
    busca.acAlterarExecute();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe orçamento para ser alterado")});
    // The PDV's import opens the same list and reports the choice.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConsultaorcamento"), [](QDialog* d) {
        // Runs in place of the user when the modal list opens. The cast relies on the name
        // registered above matching the class of the dialog. Row 1 is budget 102, the one still
        // valid.
        auto* l = static_cast<TfrmConsultaorcamento*>(d);
        l->grdOrcamentos->setCurrentCell(1, 0);
        l->acAlterarExecute();
        return l->result();
    });
    TConsultaOrcamentoPDV tela;
    const pdv::TConsultaOrcamento escolha = tela.Abrir(nullptr, 11, false, QStringLiteral("P"));
    // The list closes with its own Tag and id, and the wrapper must hand both over to the caller.
    EXPECT_EQ(escolha.Tag, 1);
    EXPECT_EQ(escolha.id_orcamentoretorno, 102);
}

TEST_F(Orcamento, TextoPOSE48E42ColunasEVias)
{
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRFANTASIAORCAMENTO"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRVARIASVIASCUPOMORCAMENTO"), true, cfg());
    auto f = novo();
    linha(*f, "A1", "3", "2,00");
    linha(*f, "B2", "2");
    f->meObservacao->setPlainText(QStringLiteral("ENTREGAR NA PORTA"));
    ASSERT_TRUE(f->acSalvarExecute());
    // A number longer than its field is printed whole.
    banco->executar(QStringLiteral("update orcamento_item set valor_unitario = 1234567.5, valor_total = 3703700.5 where item = 1"));
    f->ImprimirOrcamento(QStringLiteral("G"));
    ASSERT_EQ(previas.size(), 1);
    EXPECT_EQ(previas.first().nome, QStringLiteral("repOrcamento"));
    // The argument selects the layout: 0 gives 48 columns and 6 gives 42. Item 1 was changed
    // directly in the database to 3 x 1234567,50 - 2,00 = 3703700,50, far wider than usual
    // amounts.
    QString texto48 = f->TextoPOS(0);
    QString texto42 = f->TextoPOS(6);
    const QString numero = QString::number(f->qrOrcamento.id_orcamento);
    // The budget number comes from the database, so it is replaced by a fixed mark before the text
    // is compared with the stored file.
    texto48.replace(QStringLiteral("Nro.: ") + numero, QStringLiteral("Nro.: {numero}"));
    texto42.replace(QStringLiteral("Nro.: ") + numero, QStringLiteral("Nro.: {numero}"));
    EXPECT_DOURADO(texto48, QStringLiteral("orcamento_pos_48.txt"));
    EXPECT_DOURADO(texto42, QStringLiteral("orcamento_pos_42.txt"));
    // Copies: 4 asks again, 3 is taken; cancelling prints one.
    QStringList respostas{QStringLiteral("4"), QStringLiteral("3"), QString()};
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmNumeroVias"), [&respostas](QDialog* d) {
        auto* v = static_cast<fechamento::TfrmNumeroVias*>(d);
        // One answer is used up per opening of the dialog: 4 and 3 serve the first call of
        // NumeroVias, the empty one serves the second and counts as cancelling. A further opening
        // would find the list empty.
        const QString resposta = respostas.takeFirst();
        if (resposta.isEmpty())
            return int(QDialog::Rejected);
        v->edVias->setText(resposta);
        v->Confirmar();
        return int(QDialog::Accepted);
    });
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_EQ(f->NumeroVias(), 3);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!")});
    EXPECT_EQ(f->NumeroVias(), 1);
}

// Another terminal imported the budget into a PDV sale after this screen loaded it: neither closed,
// saved, extended nor deleted.
TEST_F(Orcamento, ImportadoPorOutraConexaoNaoEAlterado)
{
    auto f = novo();
    const int id = f->qrOrcamento.id_orcamento;
    linha(*f, "A1", "2");
    // Opened before the status changes, so this dialog, like the editor, still holds the old state
    // when it tries to write.
    TfrmOrcamentofechaorcamento d(nullptr, id, QStringLiteral("O"));
    // A second connection plays the other terminal: the row changes without either form being
    // told.
    auto outra = banco->novaConexao(QStringLiteral("pdv"));
    {
        plat::Consulta q(outra.get());
        q.definirSQL(QStringLiteral("update orcamento set id_situacao = 7 where id_orcamento = :id"));
        q.parametro(QStringLiteral("id"), id);
        q.executar();
    }
    // Taken after the other terminal's update, so the comparison at the end shows that the refused
    // operations changed nothing in the header.
    const QString antes = cabecalho(id);
    const QString mensagem = QStringLiteral("A situação deste orçamento foi alterada em outro terminal!");
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        d.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{mensagem});
        EXPECT_EQ(d.Tag, 0);
    }
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        f->meObservacao->setPlainText(QStringLiteral("outra"));
        EXPECT_FALSE(f->acSalvarExecute());
        EXPECT_EQ(r.textos(), QStringList{mensagem});
    }
    // Inserting a line is refused as well, with the same message, and must leave only the first
    // line stored.
    linha(*f, "B2", "1", "0,00", {mensagem});
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        r.esperar();
        f->acExcluirorcamentoExecute();
        // The question is answered with yes, so it is the status check after it that stops the
        // deletion. Both texts are recorded, in that order.
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Deseja realmente excluir esse orçamento?"), mensagem}));
    }
    EXPECT_EQ(cabecalho(id), antes);
    EXPECT_EQ(itens(id), QStringLiteral("1:1:2.000:10.000:0.00:20.000"));
    // The note typed above stayed on the screen only. Null and an empty text both count as no
    // note.
    EXPECT_EQ(banco->valor(QStringLiteral("select coalesce(observacao, '') = '' from orcamento where id_orcamento = %1").arg(id)),
              QStringLiteral("true"));
}

// Without the settings the line discount and the unit price cannot be typed, after every lookup.
TEST_F(Orcamento, SemPermissaoDescontoEPrecoFicamDesligados)
{
    // Turns off what SetUp switched on, and does so before the editor is created.
    GravarConfigLogico(QStringLiteral("CKPERMITEDESCONTOITEMORCAMENTO"), false, cfg());
    auto f = novo();
    // Two lookups in a row, because filling in a product must not enable the fields again.
    for (const char* codigo : {"A1", "B2"}) {
        f->edCodigo->setText(QString::fromLatin1(codigo));
        f->edCodigoExit();
        EXPECT_FALSE(f->edDesconto->isEnabled()) << codigo;
        EXPECT_FALSE(f->edPreco->isEnabled()) << codigo;
    }
    // No quantity was typed: the lookup alone fills the total with one unit of B2, the last code
    // entered.
    EXPECT_EQ(f->edTotal->text(), QStringLiteral("5,00"));
}

TEST_F(Orcamento, AutorizacaoRecusadaNaoAbre)
{
    // Replaces the answer from SetUp with a refusal.
    autorizar(QString());
    // The refusal must abort the constructor itself, so no editor exists afterwards. The prompt
    // list then shows that exactly one permission was asked for.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmOrcamento f(nullptr, 0); }));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("b_permite_acesso_orcamento")});
}
