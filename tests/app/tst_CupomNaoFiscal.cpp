// The customer's receipt and the table bill: the texts as golden files, the layout rules, and what
// the main window prints of them (copies as separate jobs, the column check, the preview).
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "FixtureApp.h"
#include "ConfigArquivo.h"
#include "CupomNaoFiscal.h"
#include "Utilitarios.h"
#include "frmMenu.h"
#include "frmVisualizaRelatorioTexto.h"

#include <VOZaPosPrinter.h>

#include <Abortar.h>
#include <Decimal.h>
#include <ImpressoraTCP.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using plat::Decimal;

// Amounts are written as text and turned straight into Decimal, so no binary floating point
// touches them on the way to the receipt: 0.700 stays exactly that.
QVariant D(const char* valor)
{
    return QVariant::fromValue(Decimal::deTexto(QString::fromLatin1(valor)));
}

// A fixed day in March 2024, so the golden files do not depend on the clock.
QVariant momento(int dia, int hora, int minuto)
{
    return QDateTime(QDate(2024, 3, dia), QTime(hora, minuto, 37));
}

// ---- Golden texts -------------------------------------------------------------------------------

// ---- Data of one sale ---------------------------------------------------------------------------

const QStringList kCamposVenda = {
    QStringLiteral("tipo_venda"),      QStringLiteral("nro_venda"),          QStringLiteral("data_abertura"),
    QStringLiteral("descricao_mesa"),  QStringLiteral("usu_002"),            QStringLiteral("nome_vendedor"),
    QStringLiteral("nome_cliente"),    QStringLiteral("endereco"),           QStringLiteral("observacoes"),
    QStringLiteral("b_taxa_entrega"),  QStringLiteral("total_itens"),        QStringLiteral("valor_total_venda"),
    QStringLiteral("valor_desconto_itens"), QStringLiteral("desconto"),      QStringLiteral("valor_tx"),
    QStringLiteral("total_couvert"),   QStringLiteral("nro_pessoas"),        QStringLiteral("valor_pessoa"),
    QStringLiteral("nro_itens"),       QStringLiteral("valor_troco")};

// One row of the sale dataset with defaults for a counter sale; a test changes just the fields it
// is about. Amounts stay as text until linha converts them. The same object can be changed and
// added again to make a second row that keeps the untouched fields.
struct Venda {
    QString tipo = QStringLiteral("B");
    int nro = 1234;
    QString mesa;
    QString garcom = QStringLiteral("ANA");
    QString vendedor = QStringLiteral("VENDEDOR PDV");
    QString cliente = QStringLiteral("(GERAL)");
    QString endereco;
    QString observacoes;
    bool taxaEntrega = false;
    const char* totalItens = "0";
    const char* total = "0";
    const char* descontoItens = "0";
    const char* desconto = "0";
    const char* taxa = "0";
    const char* couvert = "0";
    int pessoas = 0;
    const char* porPessoa = "0";
    int itens = 0;
    const char* troco = "0";

    // The values are matched to kCamposVenda by position, twenty of each. A field added or moved
    // in one list has to be added or moved in the other, or the values after it land under the
    // wrong names.
    QVariantList linha() const
    {
        return {tipo, nro, momento(15, 19, 42), mesa, garcom, vendedor, cliente, endereco, observacoes, taxaEntrega,
                D(totalItens), D(total), D(descontoItens), D(desconto), D(taxa), D(couvert), pessoas, D(porPessoa),
                itens, D(troco)};
    }
};

// The datasets of one receipt, with the add-ons linked to their item the way a detail query is.
struct Dados {
    // The member order matters: each detail dataset is built from its list of add-ons and its
    // master, so both must be declared before it. The receipt made by cupom points into this
    // object, which therefore has to outlive it.
    TConjuntoMemoria venda{kCamposVenda};
    TConjuntoMemoria cliente{{QStringLiteral("nome"), QStringLiteral("endereco"), QStringLiteral("endereco_numero"),
                              QStringLiteral("endereco_complemento"), QStringLiteral("bairro"),
                              QStringLiteral("cidade_desc"), QStringLiteral("endereco_referencia"),
                              QStringLiteral("telefone1"), QStringLiteral("telefone2"), QStringLiteral("celular1"),
                              QStringLiteral("cpf")}};
    TConjuntoMemoria itens{{QStringLiteral("nro_item"), QStringLiteral("descricao_item"), QStringLiteral("id_material1"),
                            QStringLiteral("vlrvenda"), QStringLiteral("qtdevenda"), QStringLiteral("valor_total")}};
    TConjuntoMemoria todosOpcionais{{QStringLiteral("nro_item"), QStringLiteral("descricao")}};
    // Shows, out of all the add-ons, those whose nro_item equals that of the current row of itens;
    // moving through itens changes what this dataset contains.
    TConjuntoDetalhe opcionais{todosOpcionais, itens, {QStringLiteral("nro_item")}, {QStringLiteral("nro_item")}};
    // The number in item_fracionado ties together the portions of one split item, and the fraction
    // itself is kept as text, such as 1/2.
    TConjuntoMemoria fracionados{{QStringLiteral("nro_item"), QStringLiteral("item_fracionado"),
                                  QStringLiteral("descricao_item"), QStringLiteral("vlrvenda"),
                                  QStringLiteral("qtd_fracao"), QStringLiteral("valor_total")}};
    TConjuntoMemoria todosOpcionaisFracionados{{QStringLiteral("nro_item"), QStringLiteral("descricao")}};
    TConjuntoDetalhe opcionaisFracionados{todosOpcionaisFracionados, fracionados, {QStringLiteral("nro_item")},
                                          {QStringLiteral("nro_item")}};
    TConjuntoMemoria pagamentos{{QStringLiteral("desc_formapag"), QStringLiteral("valor"), QStringLiteral("id_formapgto")}};
    TConjuntoMemoria parcelas{{QStringLiteral("documento"), QStringLiteral("data_vencimento"), QStringLiteral("valor")}};

    // Adds an item and its add-ons. The add-ons carry the item's number, the sole link between the
    // two, so a number used twice would show the same add-ons under both items.
    void item(int nro, const char* descricao, const char* codigo, const char* vlr, const char* qtd, const char* total,
              const QStringList& adicionais = {})
    {
        itens.adicionar({nro, QString::fromUtf8(descricao), QString::fromLatin1(codigo), D(vlr), D(qtd), D(total)});
        for (const QString& a : adicionais)
            todosOpcionais.adicionar({nro, a});
    }
    // Same as item for a portion of a split item; its add-ons go to a separate list with its own
    // master, so they do not mix with those of whole items.
    void fracionado(int nro, int grupo, const char* descricao, const char* vlr, const char* fracao, const char* total,
                    const QStringList& adicionais = {})
    {
        fracionados.adicionar({nro, grupo, QString::fromUtf8(descricao), D(vlr), QString::fromLatin1(fracao), D(total)});
        for (const QString& a : adicionais)
            todosOpcionaisFracionados.adicionar({nro, a});
    }
    // The id picks the kind of payment form: 7 is store credit in the look-up set by cupom, and
    // the default 1 is an ordinary form.
    void pagamento(const char* forma, const char* valor, int id = 1)
    {
        pagamentos.adicionar({QString::fromUtf8(forma), D(valor), id});
    }

    // The receipt with a fixed company, operator and version, so the texts can be kept as files.
    TCupomNaoFiscal cupom(int colunas, bool comCliente = false, bool comParcelas = false)
    {
        TCupomNaoFiscal c;
        c.dsVenda = &venda;
        // A null pointer stands for a receipt without customer data; the instalments below work
        // the same way.
        c.dsDadosCliente = comCliente ? &cliente : nullptr;
        c.dsVendaItem = &itens;
        c.dsVendaItemOpcional = &opcionais;
        c.dsVendaItemFracionadoRep = &fracionados;
        c.dsVendaItemFracionadoOpcional = &opcionaisFracionados;
        c.dsParcelasPagamentos = &pagamentos;
        c.dsCreceberFiado = comParcelas ? &parcelas : nullptr;
        c.colunas = colunas;
        c.empresa = {QStringLiteral("BAR DO PORTO"), QStringLiteral("RUA DAS FLORES"), QStringLiteral("1200"),
                     QStringLiteral("CENTRO"), QStringLiteral("(11) 3333-4444")};
        c.operador = QStringLiteral("Usuário CAIXA");
        c.infoDevSistema = QStringLiteral("Desenvolvido por Talvora Fones: (11) 4000-0000");
        // A made-up version, so the golden files do not change with each build of the program.
        c.versao = QStringLiteral("9.8.7.6");
        // Stands in for the database look-up of the main window, so the text can be built without
        // a formapgto table.
        c.codigoFiscalFormaPgto = [](int id) { return id == 7 ? kSfiCrediarioLoja : 1; };
        return c;
    }
};

// Splits on the receipt's own line ending and drops one empty piece at the end: text ending in a
// line break gives no extra line, and an empty text gives an empty list. Blank lines inside the
// receipt are kept, as the tests count positions.
QStringList linhasDe(const QString& texto)
{
    QStringList l = texto.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// ---- Fixture ------------------------------------------------------------------------------------

class CupomNaoFiscal : public TesteApp {
protected:
    // The company and the user are stored before the main window starts, and the globals and the
    // company query are filled after it, since the query runs on the window's connection.
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        // The same company data that Dados::cupom sets by hand, so a receipt built through the
        // window can be compared with a golden file too.
        banco->executar(QStringLiteral("update empresas set emp_003 = 'BAR DO PORTO', cep_004 = 'RUA DAS FLORES', emp_007 = '1200', "
                                       "cep_003 = 'CENTRO', emp_013 = '(11) 3333-4444' where emp_001 = 1"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        menu = iniciarMenu();
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário CAIXA");
        Projeto.sInfoDevSistema2 = QStringLiteral("Desenvolvido por Talvora Fones: (11) 4000-0000");
        menu->qrEmpresa = std::make_unique<plat::Consulta>(&menu->conexao);
        // The columns come in the order name, street, number, district and telephone, which is
        // also the order of the company fields in the receipt.
        menu->qrEmpresa->definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = 1"));
        menu->qrEmpresa->abrir();
    }
    void TearDown() override
    {
        // The window owns a connection and an open query on it, so it goes before the base fixture
        // is torn down.
        menu.reset();
        TesteApp::TearDown();
    }

    // The role's printer file: the text dialect on the port, with the column count given.
    void configurarImpressora(const QString& papel, const QString& porta, int colunas, bool controlePorta = true)
    {
        // The file belongs to the role and not to the test, so a second call for the same role
        // changes its settings in place.
        const QString arquivo = TfrmMenu::ArquivoImpressora(papel);
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
        GravarConfigTexto(QStringLiteral("PORTA"), porta, arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), colunas, arquivo);
        // With this on the printer object translates the layout tags itself; the copies test
        // relies on it when it finds no tag in the bytes sent.
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
        GravarConfigLogico(QStringLiteral("CONTROLEPORTA"), controlePorta, arquivo);
        // Code page 1252 makes accented letters one byte each: á goes out as E1, the byte the
        // copies test looks for.
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
    }

    // Calls the main window's print routine with the datasets of one sale and no customer, leaving
    // to the tests the role, the number of copies, the preview and the instalments.
    void imprimir(Dados& d, const QString& papel, int vias, bool visualizar = false, bool comParcelas = false)
    {
        menu->ImprimeCupomPOS(d.venda, nullptr, d.itens, d.opcionais, d.fracionados, d.opcionaisFracionados,
                              d.pagamentos, comParcelas ? &d.parcelas : nullptr, 1, QStringLiteral("Couvert (+)"),
                              QString(), QString(), false, QString(), papel, vias, false, visualizar, true);
    }

    std::unique_ptr<TfrmMenu> menu;
};

// A counter sale with an add-on, a long description and two split items.
void vendaBalcao(Dados& d)
{
    // The amounts agree with each other: 57.80 + 6.00 + 22.50 + 24.00 + 8.00 = 118.30, and 120.00
    // paid leaves 1.70 of change. Changing an item means changing the totals here and the golden
    // file.
    Venda v;
    v.totalItens = "118.30";
    v.total = "118.30";
    v.itens = 5;
    v.troco = "1.70";
    d.venda.adicionar(v.linha());
    d.item(1, "X-BURGUER ESPECIAL DA CASA COM BACON", "101", "28.90", "2", "57.80",
           {QStringLiteral("Opcional: BACON EXTRA (Valor: 6,00)")});
    d.item(2, "REFRIGERANTE LATA", "205", "6.00", "1", "6.00");
    d.fracionado(3, 1, "PIZZA CALABRESA", "45.00", "1/2", "22.50");
    d.fracionado(4, 1, "PIZZA MARGUERITA", "48.00", "1/2", "24.00",
                 {QStringLiteral("Opcional: BORDA RECHEADA (Valor: 8,00)")});
    // A group with a single portion, next to the group of two halves above: a third of 24.00 is
    // 8.00.
    d.fracionado(5, 2, "PIZZA ATUM", "24.00", "1/3", "8.00");
    d.pagamento("DINHEIRO", "120.00");
}

TEST_F(CupomNaoFiscal, BalcaoEstreito)
{
    Dados d;
    vendaBalcao(d);
    // The customer's row is added after the receipt object is made, which works because the
    // receipt keeps a pointer to the dataset.
    TCupomNaoFiscal c = d.cupom(42, true);
    d.cliente.adicionar({QStringLiteral("CONSUMIDOR"), QStringLiteral("RUA A")});  // the walk-in customer: not printed
    c.mensagem_final = QStringLiteral("OBRIGADO PELA PREFERENCIA");
    EXPECT_DOURADO(MontarCupomNaoFiscal(c), QStringLiteral("cupom_balcao_estreito.txt"));
}

// A table bill before payment, one row per waiter: names joined, totals summed; the advance payments
// are shown as paid (the cover is due with the rest, not added to what was paid).
TEST_F(CupomNaoFiscal, PreFechamentoMesaLargoComDoisGarcons)
{
    // Two rows of the same sale, one per waiter. Their totals 66.00 and 44.00 make 110.00, which
    // is the items' 100.00 plus 6.00 and 4.00 of valor_tx; the shares per person, 33.00 and 22.00,
    // make 55.00, half of 110.00 for two people.
    Dados d;
    Venda v;
    v.tipo = QStringLiteral("M");
    v.mesa = QStringLiteral("MESA 12");
    v.couvert = "20.00";
    v.pessoas = 2;
    v.garcom = QStringLiteral("ANA");
    v.total = "66.00";
    v.taxa = "6.00";
    v.itens = 3;
    v.porPessoa = "33.00";
    v.totalItens = "100.00";
    d.venda.adicionar(v.linha());
    // The object is reused, so the table, the cover, the number of people and the items' total are
    // the same in both rows.
    v.garcom = QStringLiteral("BETO");
    v.total = "44.00";
    v.taxa = "4.00";
    v.itens = 2;
    v.porPessoa = "22.00";
    d.venda.adicionar(v.linha());
    d.item(1, "CHOPP PILSEN 500ML", "7", "12.00", "5", "60.00");
    d.item(2, "PORCAO DE FRITAS", "31", "40.00", "1", "40.00",
           {QStringLiteral("Opcional: CHEDDAR E BACON (Valor: 10,00)")});
    d.pagamento("PIX", "30.00");
    d.pagamento("DINHEIRO", "10.00");
    TCupomNaoFiscal c = d.cupom(48);
    c.mensagem_couvert = QStringLiteral("Couvert artistico (+)");
    c.mensagem_final = QStringLiteral("Taxa de serviço não obrigatória");
    // Both flags are needed to describe a bill asked for before the sale is closed; the pick-up
    // test below varies finaliza alone.
    c.Pre_Fechamento = true;
    c.finaliza = false;
    EXPECT_DOURADO(MontarCupomNaoFiscal(c), QStringLiteral("cupom_mesa_prefechamento_largo.txt"));
}

// A delivery order picked up at the counter: the address block comes under the company's header, the
// pick-up line first and again before the notes, the item columns' header once.
TEST_F(CupomNaoFiscal, DeliverySemTaxaEstreito)
{
    // The fee flag keeps its default of false, and that is what makes this delivery a pick-up. The
    // numbers close: 2 x 27.00 = 54.00, and 100.00 paid leaves 46.00.
    Dados d;
    Venda v;
    v.tipo = QStringLiteral("D");
    v.nro = 88;
    v.cliente = QStringLiteral("MARIA DA SILVA");
    v.endereco = QStringLiteral("AV. BRASIL");
    v.observacoes = QStringLiteral("SEM CEBOLA");
    v.totalItens = "54.00";
    v.total = "54.00";
    v.itens = 2;
    v.troco = "46.00";
    d.venda.adicionar(v.linha());
    // The second telephone is left empty between two filled ones, and the names carry accents, so
    // the golden file fixes how both are printed.
    d.cliente.adicionar({QStringLiteral("MARIA DA SILVA"), QStringLiteral("AV. BRASIL"), QStringLiteral("455"),
                         QStringLiteral("APTO 31 BLOCO B"), QStringLiteral("JARDIM AMÉRICA"), QStringLiteral("SÃO PAULO"),
                         QStringLiteral("AO LADO DA PADARIA"), QStringLiteral("(11) 2222-3333"), QString(),
                         QStringLiteral("(11) 98888-7777"), QStringLiteral("123.456.789-09")});
    d.item(1, "MARMITEX GRANDE", "500", "27.00", "2", "54.00");
    d.pagamento("DINHEIRO", "100.00");
    TCupomNaoFiscal c = d.cupom(42, true);
    c.entregador_delivery = QStringLiteral("CARLOS");
    EXPECT_DOURADO(MontarCupomNaoFiscal(c), QStringLiteral("cupom_delivery_sem_taxa_estreito.txt"));
}

// Header and footer left out; items beginning with the quantity.
TEST_F(CupomNaoFiscal, PDVSemCabecalhoERodapeQuantidadePrimeiro)
{
    // The second item is sold by weight: 0.700 x 40.00 = 28.00, which with 3.50 gives the 31.50 of
    // the total. It keeps three decimals of quantity in the golden file's data.
    Dados d;
    Venda v;
    v.tipo = QStringLiteral("P");
    v.totalItens = "31.50";
    v.total = "31.50";
    v.itens = 2;
    d.venda.adicionar(v.linha());
    d.item(1, "AGUA MINERAL SEM GAS 500ML", "3", "3.50", "1", "3.50");
    d.item(2, "QUEIJO MINAS FRESCAL KG", "44", "40.00", "0.700", "28.00");
    d.pagamento("CARTAO DE DEBITO", "31.50");
    TCupomNaoFiscal c = d.cupom(42);
    // Variation 2 begins the items with the quantity; the tests further down use 0 for a layout
    // that does so too, and 1 for the one that begins with the description.
    c.variacao_relatorio = 2;
    c.suprimir_cabecalho_rodape_cupom = true;
    EXPECT_DOURADO(MontarCupomNaoFiscal(c), QStringLiteral("cupom_pdv_sem_cabecalho_estreito.txt"));
}

// Store-credit instalments from the database, the company row and the payment form's kind read by
// the main window.
TEST_F(CupomNaoFiscal, CrediarioLargoComAssinatura)
{
    // Form 7 has sfi_codigo 10 and form 8 has 3. The cases below expect the instalments for the
    // first and not for the second, and id 99 has no row here at all.
    banco->executar(QStringLiteral("insert into formapgto (emp_001, for_001, for_002, sfi_codigo) values "
                                   "(1, 7, 'CREDIARIO', 10), (1, 8, 'CARTAO', 3)"));
    // The row of sale 901 is there to be left out: it would show up in the text if the query
    // stopped filtering by sale.
    banco->executar(QStringLiteral("insert into creceber (id_empresa, id_venda, documento, data_vencimento, valor) values "
                                   "(1, 900, '900/1', '2024-04-15', 60.00), (1, 900, '900/2', '2024-05-15', 60.00), "
                                   "(1, 901, '901/1', '2024-04-15', 5.00)"));
    plat::Consulta qrCreceber(&menu->conexao);
    qrCreceber.definirSQL(QStringLiteral("select documento, data_vencimento, valor from creceber "
                                         "where id_venda = :venda and id_empresa = :emp order by documento"));
    qrCreceber.parametro(QStringLiteral("venda"), 900);
    qrCreceber.parametro(QStringLiteral("emp"), 1);
    qrCreceber.abrir();
    // Lets the receipt walk the open query as it walks the in-memory datasets. The query has to
    // stay alive and open for as long as the wrapper is used.
    TConjuntoConsulta parcelas(qrCreceber);

    Dados d;
    Venda v;
    v.nro = 900;
    v.cliente = QStringLiteral("JOSE PEREIRA");
    v.totalItens = "120.00";
    v.total = "120.00";
    v.itens = 1;
    d.venda.adicionar(v.linha());
    d.cliente.adicionar({QStringLiteral("JOSE PEREIRA"), QStringLiteral("RUA DO COMERCIO 10"), QString(), QString(),
                         QStringLiteral("VILA NOVA"), QStringLiteral("CAMPINAS"), QString(),
                         QStringLiteral("(19) 3232-1010"), QString(), QString(), QStringLiteral("987.654.321-00")});
    d.item(1, "CAIXA DE CERVEJA 12 UN", "900", "120.00", "1", "120.00");
    d.pagamento("CREDIARIO", "120.00", 7);

    const struct {
        const char* forma;
        int id;
        bool parcelas;
    } casos[] = {{"CREDIARIO", 7, true}, {"CARTAO", 8, false}, {"SEM CADASTRO", 99, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.forma);
        // Assigns an empty dataset with the same fields, which drops the payment of the case
        // before. The object stays at its address, so receipts made afterwards find the new rows.
        d.pagamentos = TConjuntoMemoria(d.pagamentos.campos());
        d.pagamento(caso.forma, "120.00", caso.id);
        TCupomNaoFiscal c = d.cupom(48, true);
        c.dsCreceberFiado = &parcelas;
        // An empty function makes MontaCupomPOS use its own look-up in formapgto, the part this
        // test is about; the one set by Dados::cupom would hide it.
        c.codigoFiscalFormaPgto = nullptr;  // the main window's own lookup
        const QString texto = menu->MontaCupomPOS(c);
        EXPECT_EQ(texto.contains(QStringLiteral("Assinatura do Cliente")), caso.parcelas);
        if (caso.id == 7) {
            // The window puts the program's real version into the text. It is swapped for the
            // fixed one before the comparison, and the line break is part of the pattern so that
            // the whole version number is matched.
            QString esperado = texto;
            esperado.replace(QStringLiteral("Versao ") + VersaoArquivoPrograma() + QStringLiteral("\r\n"),
                             QStringLiteral("Versao 9.8.7.6\r\n"));
            EXPECT_DOURADO(esperado, QStringLiteral("cupom_crediario_largo.txt"));
        }
    }
}

// The narrow layout prints the instalments whatever the payment form.
TEST_F(CupomNaoFiscal, ParcelasNoEstreitoSemConsultarAForma)
{
    Dados d;
    vendaBalcao(d);
    d.parcelas.adicionar({QStringLiteral("1234/1"), QDate(2024, 4, 10), D("118.30")});
    TCupomNaoFiscal c = d.cupom(42, false, true);
    // Counts the look-ups and answers with an ordinary form. The instalments must print all the
    // same, and the count must stay at zero: the narrow layout does not ask for the kind of form.
    int consultas = 0;
    c.codigoFiscalFormaPgto = [&](int) { ++consultas; return 1; };
    const QStringList l = linhasDe(MontarCupomNaoFiscal(c));
    // The line fills the 42 columns with dots: 6 characters of document, 12 dots, 10 of date, 8
    // dots and 6 of amount.
    EXPECT_TRUE(l.contains(QStringLiteral("1234/1............10/04/2024........118,30")));
    EXPECT_TRUE(l.contains(QStringLiteral("Assinatura do Cliente")));
    EXPECT_EQ(consultas, 0);

    // a bill before payment never prints them
    c.Pre_Fechamento = true;
    EXPECT_FALSE(MontarCupomNaoFiscal(c).contains(QStringLiteral("Assinatura do Cliente")));
}

// The cover charge is shown once, with the first payment line; delivery never adds it.
TEST_F(CupomNaoFiscal, CouvertSomadoUmaVezAoPrimeiroPagamento)
{
    // The cover is 15.00 in each case. At a table 50.00 is shown as 65.00 and the 20.00 after it
    // stays; a single 85.00 becomes 100.00. The delivery shows 50.00 and 20.00 unchanged, under
    // labels beginning with TOTAL EM.
    const struct {
        const char* tipo;
        QList<QPair<const char*, const char*>> pagamentos;
        QStringList esperadas;
    } casos[] = {
        {"M", {{"CARTAO", "50.00"}, {"DINHEIRO", "20.00"}},
         {QStringLiteral("CARTAO                             65,00"), QStringLiteral("DINHEIRO                           20,00")}},
        {"C", {{"PIX", "85.00"}}, {QStringLiteral("PIX                               100,00")}},
        {"M", {{"A", "1.00"}, {"B", "2.00"}, {"C", "3.00"}},
         {QStringLiteral("A                                  16,00"), QStringLiteral("B                                   2,00"),
          QStringLiteral("C                                   3,00")}},
        {"D", {{"DINHEIRO", "50.00"}, {"PIX", "20.00"}},
         {QStringLiteral("TOTAL EM DINHEIRO                  50,00"), QStringLiteral("TOTAL EM PIX                       20,00")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        Dados d;
        Venda v;
        v.tipo = QString::fromLatin1(caso.tipo);
        v.couvert = "15.00";
        v.total = "70.00";
        d.venda.adicionar(v.linha());
        for (const auto& p : caso.pagamentos)
            d.pagamento(p.first, p.second);
        // The expected lines are found by counting back from the change line: with three payments,
        // the three lines before it. This way the test does not depend on how long the rest of the
        // receipt is.
        const QStringList l = linhasDe(MontarCupomNaoFiscal(d.cupom(42)));
        // the payment lines stand right before the change line
        const qsizetype troco = std::find_if(l.cbegin(), l.cend(), [](const QString& s) {
                                    return s.startsWith(QStringLiteral("<n><e>TROCO"));
                                }) - l.cbegin();
        // If no change line is found the search ends at the size of the list, so the test stops
        // here and does not compare unrelated lines.
        ASSERT_LT(troco, l.size());
        EXPECT_EQ(l.mid(troco - caso.esperadas.size(), caso.esperadas.size()), caso.esperadas);
    }
}

// A delivery receipt on both widths and both item layouts: the company's name, address and telephone
// under the banner as on a table's receipt, and the item columns' header once, the one of the layout.
TEST_F(CupomNaoFiscal, DeliveryComEmpresaECabecalhoDasColunasUmaVez)
{
    // An empty company list means that the header lines are not compared in that row; the order of
    // the columns is still checked. The district is padded to 40 or 48 characters by width, the
    // telephone to 40 on both.
    const struct {
        int colunas;
        int variacao;
        QStringList empresa;
        QString colunasItens;
    } casos[] = {
        {42, 1,
         {QStringLiteral("</ae>BAR DO PORTO"), QStringLiteral("RUA DAS FLORES                    1200    "),
          QStringLiteral("CENTRO").leftJustified(40), QStringLiteral("FONE: ") + QStringLiteral("(11) 3333-4444").leftJustified(40)},
         QStringLiteral("Descricao do item   Valor   Qtde.  Total")},
        {42, 0, {}, QStringLiteral("Qtde.  Descricao do item   Valor   Total")},
        {48, 1,
         {QStringLiteral("</ae>BAR DO PORTO"), QStringLiteral("RUA DAS FLORES                          1200    "),
          QStringLiteral("CENTRO").leftJustified(48), QStringLiteral("FONE: ") + QStringLiteral("(11) 3333-4444").leftJustified(40)},
         QStringLiteral("Descricao do item          Valor  Qtde.    Total")},
        {48, 0, {}, QStringLiteral("Qtde.  Descricao do item          Valor    Total")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 colunas, variação %2").arg(caso.colunas).arg(caso.variacao).toStdString());
        Dados d;
        Venda v;
        v.tipo = QStringLiteral("D");
        v.taxaEntrega = true;
        d.venda.adicionar(v.linha());
        d.cliente.adicionar({QStringLiteral("MARIA")});
        d.item(1, "MARMITEX", "500", "27.00", "1", "27.00");
        TCupomNaoFiscal c = d.cupom(caso.colunas, true);
        c.variacao_relatorio = caso.variacao;
        const QStringList l = linhasDe(MontarCupomNaoFiscal(c));
        // The lines are read by position with at, which needs the index to exist; the check stops
        // a short receipt from reading past the end.
        ASSERT_GE(l.size(), 9);
        if (!caso.empresa.isEmpty()) {
            EXPECT_EQ(l.mid(3, 4), caso.empresa);
            EXPECT_EQ(l.at(7), QStringLiteral("</linha_simples>"));
        }
        // Comparing the filtered list with a list of one line checks two things together: the
        // header appears once, and it is the one of this width and variation.
        EXPECT_EQ(l.filter(QStringLiteral("Descricao do item")), QStringList{caso.colunasItens});
        // If the header is missing the index is -1, and value then gives empty strings, so the
        // checks fail without a crash.
        const qsizetype cabecalho = l.indexOf(caso.colunasItens);
        EXPECT_EQ(l.value(cabecalho - 1), QStringLiteral("</n></linha_simples>"));  // right after the notes
        EXPECT_EQ(l.value(cabecalho + 1), QStringLiteral("</linha_simples>"));
        EXPECT_TRUE(l.value(cabecalho + 2).contains(QStringLiteral("MARMITEX")));
    }
}

// The operator is the open register's user, who may be another than the one logged in: a register
// of this terminal opened by a colleague, or the shop's one shared register opened elsewhere.
TEST_F(CupomNaoFiscal, OperadorEOUsuarioDoCaixa)
{
    // The cases need a colleague: user 2 opens the register while user 1 stays logged in, and the
    // two names tell which of them was printed.
    inserirUsuario(2, QStringLiteral("ANA"), QStringLiteral("A2"));
    const struct {
        const char* caso;
        // The values are company, register, situation, terminal and user, in the order of the
        // insert below. The :terminal mark is replaced by this computer's name; OUTRO stands for
        // another terminal.
        const char* caixa;  // the register row; none for nullptr
        bool coletivo;
        QString operador;
    } casos[] = {
        {"sem caixa aberto", nullptr, false, QStringLiteral("Usuário CAIXA")},
        {"caixa de outro usuário no terminal", "(1, 1, 4, :terminal, 2)", false, QStringLiteral("Usuário ANA")},
        {"caixa do próprio usuário", "(1, 1, 4, :terminal, 1)", false, QStringLiteral("Usuário CAIXA")},
        {"caixa coletivo aberto em outro terminal", "(1, 1, 4, 'OUTRO', 2)", true, QStringLiteral("Usuário ANA")},
        {"caixa de outro terminal sem caixa coletivo", "(1, 1, 4, 'OUTRO', 2)", false, QStringLiteral("Usuário CAIXA")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The register of the case before is deleted first; otherwise a case without a register of
        // its own would still find one.
        banco->executar(QStringLiteral("delete from caixa; update empresas set b_pdv_coletivo = %1 where emp_001 = 1")
                            .arg(caso.coletivo ? QStringLiteral("true") : QStringLiteral("false")));
        if (caso.caixa) {
            plat::Consulta q(&banco->conexao());
            q.definirSQL(QStringLiteral("insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario) values ")
                         + QString::fromLatin1(caso.caixa));
            // The parameter is bound only when the row contains the mark, as the rows with a
            // literal terminal or with OUTRO have no such parameter to fill.
            if (QString::fromLatin1(caso.caixa).contains(QStringLiteral(":terminal")))
                q.parametro(QStringLiteral("terminal"), NomeComputador());
            q.executar();
        }
        // The window keeps the register it loaded, so it has to load again after the rows change
        // and before the receipt is made.
        menu->carregaCaixaUsuario();
        Dados d;
        vendaBalcao(d);
        for (int colunas : {42, 48}) {
            // Dados::cupom sets the operator to CAIXA, so a receipt that shows ANA proves that
            // MontaCupomPOS put the register's user in its place. The list comparison also
            // requires a single operator line per width.
            const QStringList operadores = linhasDe(menu->MontaCupomPOS(d.cupom(colunas))).filter(QStringLiteral("Operador: "));
            EXPECT_EQ(operadores, QStringList{QStringLiteral("Operador: ") + caso.operador}) << colunas;
        }
    }
}

// Lines of the layout that the edge cases of the receipt fix.
TEST_F(CupomNaoFiscal, LinhasDoLayout)
{
    {
        SCOPED_TRACE("quantity first, 42 columns: 7 + 17 + 9 + 9, continued lines indented by 7, broken between words");
        Dados d;
        d.venda.adicionar(Venda().linha());
        d.item(1, "PASTEL DE CARNE COM QUEIJO", "9", "8.50", "3", "25.50");
        TCupomNaoFiscal c = d.cupom(42);
        c.variacao_relatorio = 0;
        const QStringList l = linhasDe(MontarCupomNaoFiscal(c));
        // The name column has 17 characters. A plain cut would leave PASTEL DE CARNE C, so the
        // whole word COM moves to the next line, under the name and not under the quantity.
        const qsizetype i = l.indexOf(QStringLiteral("3,000  PASTEL DE CARNE       8,50    25,50"));
        ASSERT_GE(i, 0) << l.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(l.at(i).size(), 42);
        EXPECT_EQ(l.at(i + 1), QStringLiteral("       COM QUEIJO                         "));
    }
    {
        SCOPED_TRACE("table, 42 columns, nobody counted: the whole total per person");
        Dados d;
        Venda v;
        v.tipo = QStringLiteral("M");
        v.total = "87.35";
        // With zero people the total is not divided, and the count is still printed as 0. The
        // valor_pessoa of the row is 0 here, so the 87,35 is worked out from the total.
        v.pessoas = 0;
        d.venda.adicionar(v.linha());
        const QStringList l = linhasDe(MontarCupomNaoFiscal(d.cupom(42)));
        EXPECT_TRUE(l.contains(QStringLiteral("Total por pessoa: R$87,35")));
        EXPECT_TRUE(l.contains(QStringLiteral("Qtde. de pessoas: 0")));
    }
    {
        SCOPED_TRACE("table, 42 columns, three people: rounded to the cent");
        Dados d;
        Venda v;
        // Type C gets the per-person line just as type M does: 100.00 / 3 = 33.333..., printed as
        // 33,33.
        v.tipo = QStringLiteral("C");
        v.total = "100.00";
        v.pessoas = 3;
        d.venda.adicionar(v.linha());
        EXPECT_TRUE(linhasDe(MontarCupomNaoFiscal(d.cupom(42))).contains(QStringLiteral("Total por pessoa: R$33,33")));
    }
    {
        SCOPED_TRACE("a width other than 42 or 48 lays nothing out");
        Dados d;
        d.venda.adicionar(Venda().linha());
        // The text comes back empty, without an exception; it is the print routine that tells the
        // user, as the test of widths without a layout shows.
        EXPECT_TRUE(MontarCupomNaoFiscal(d.cupom(40)).isEmpty());
        EXPECT_TRUE(MontarCupomNaoFiscal(d.cupom(64)).isEmpty());
    }
}

// The pick-up line of a delivery without fee, by layout and finaliza; with a fee there is none.
TEST_F(CupomNaoFiscal, RetiradaNoBalcao)
{
    // Without a fee the narrow layout names the pick-up whatever finaliza is, and the wide one
    // only while finaliza is false. The two rows with a fee expect none on either width.
    const struct {
        int colunas;
        bool taxa;
        bool finaliza;
        bool retirada;
    } casos[] = {{42, false, true, true}, {42, false, false, true}, {48, false, false, true},
                 {48, false, true, false}, {42, true, false, false}, {48, true, false, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 colunas, taxa %2, finaliza %3").arg(caso.colunas).arg(caso.taxa).arg(caso.finaliza).toStdString());
        Dados d;
        Venda v;
        v.tipo = QStringLiteral("D");
        v.taxaEntrega = caso.taxa;
        v.observacoes = QStringLiteral("TROCO P/ 50");
        d.venda.adicionar(v.linha());
        d.cliente.adicionar({QStringLiteral("X")});
        TCupomNaoFiscal c = d.cupom(caso.colunas, true);
        c.finaliza = caso.finaliza;
        const QStringList l = linhasDe(MontarCupomNaoFiscal(c));
        // Lines are read by position up to index 8, so a receipt that is too short stops the test
        // here.
        ASSERT_GE(l.size(), 10);
        EXPECT_TRUE(l.at(0).startsWith(QStringLiteral("</zera>")));  // the banner opens the receipt
        EXPECT_EQ(l.at(3), QStringLiteral("</ae>BAR DO PORTO"));      // then the company's header
        // Index 8 comes right after the rule that closes the company's header. Without a pick-up
        // that line is still there but blank, so the lines below it do not move.
        EXPECT_EQ(l.at(8), caso.retirada ? QStringLiteral("RETIRADA NO BALCÃO") : QString());
        // The pick-up text is expected a second time within the notes, ahead of what the customer
        // asked for; without a pick-up the notes line has the request alone.
        EXPECT_TRUE(l.contains(QStringLiteral("<n>OBS.: ") + (caso.retirada ? QStringLiteral("RETIRADA NO BALCÃO") : QString())
                               + QStringLiteral("TROCO P/ 50")));
    }
}

// Suppression leaves out the company header and the footer; a delivery keeps its banner.
TEST_F(CupomNaoFiscal, SupressaoDeCabecalhoERodape)
{
    const struct {
        const char* tipo;
        int colunas;
        bool banner;
    } casos[] = {{"B", 42, false}, {"B", 48, false}, {"M", 48, false}, {"D", 48, true}, {"D", 42, true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(caso.tipo)).arg(caso.colunas).toStdString());
        Dados d;
        Venda v;
        v.tipo = QString::fromLatin1(caso.tipo);
        d.venda.adicionar(v.linha());
        d.cliente.adicionar({QStringLiteral("X")});
        TCupomNaoFiscal c = d.cupom(caso.colunas, true);
        // The same receipt object is built twice with the flag changed between the two, so
        // building the text must leave nothing behind that alters the next one.
        for (bool suprimir : {false, true}) {
            c.suprimir_cabecalho_rodape_cupom = suprimir;
            const QString t = MontarCupomNaoFiscal(c);
            const bool empresa = !suprimir;
            EXPECT_EQ(t.contains(QStringLiteral("BAR DO PORTO")), empresa);
            EXPECT_EQ(t.contains(QStringLiteral("FONE: ")), empresa);
            EXPECT_EQ(t.contains(QStringLiteral("Desenvolvido por Talvora")), !suprimir);
            EXPECT_EQ(t.contains(QStringLiteral("Versao 9.8.7.6")), !suprimir);
            // The banner belongs to the header on a counter or table sale and goes away with it;
            // for a delivery it stays with the flag on.
            EXPECT_EQ(t.contains(QStringLiteral("CUPOM PARA SIMPLES CONFERENCIA")), caso.banner || !suprimir);
            // The cut command must remain the last line even when the footer is left out, or the
            // paper would not be cut after a suppressed receipt.
            EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n</corte_total>\r\n")));
        }
    }
}

// Fields are read only where the layout uses them; one it needs and lacks stops the receipt.
TEST_F(CupomNaoFiscal, CampoAusente)
{
    // A sale dataset without the table, waiter, customer, address and people fields. Reading a
    // field that does not exist raises an error, so the test shows which fields each layout really
    // asks for.
    TConjuntoMemoria venda({QStringLiteral("tipo_venda"), QStringLiteral("nro_venda"), QStringLiteral("total_itens"),
                            QStringLiteral("valor_total_venda"), QStringLiteral("valor_desconto_itens"),
                            QStringLiteral("desconto"), QStringLiteral("valor_tx"), QStringLiteral("total_couvert"),
                            QStringLiteral("nro_itens"), QStringLiteral("valor_troco")});
    venda.adicionar({QStringLiteral("B"), 7, D("1"), D("1"), D("0"), D("0"), D("0"), D("0"), 1, D("0")});
    Dados d;
    TCupomNaoFiscal c = d.cupom(42);
    c.dsVenda = &venda;
    EXPECT_NO_THROW(MontarCupomNaoFiscal(c));  // a counter sale needs no table, waiter or delivery fields
    // The same data now fails, and the message names usu_002, the first missing field the wide
    // layout reads. Reading another missing field before it would change the expected text.
    c.colunas = 48;                             // the wide layout names the waiters of every sale
    try {
        MontarCupomNaoFiscal(c);
        ADD_FAILURE() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Campo \"usu_002\" não encontrado."));
    }
}

// A detail follows its master's current row.
TEST_F(CupomNaoFiscal, DetalheSegueOMestre)
{
    TConjuntoMemoria mestre({QStringLiteral("nro_item")});
    // The master has a null key and a key without details, next to two that match. Both must give
    // an empty detail.
    for (const QVariant& v : {QVariant(1), QVariant(2), QVariant(), QVariant(3)})
        mestre.adicionar({v});
    // The key is spelled in capitals here and asked for in small letters below, so field names are
    // matched without regard to case.
    TConjuntoMemoria todos({QStringLiteral("NRO_ITEM"), QStringLiteral("descricao")});
    // The keys are of different types on purpose: Decimal 1.0 and integer 1 both match the
    // master's 1, and the text 2 matches its 2. The row with a null key matches nothing, not even
    // the master's null.
    todos.adicionar({D("1.0"), QStringLiteral("a")});
    todos.adicionar({QStringLiteral("2"), QStringLiteral("b")});
    todos.adicionar({1, QStringLiteral("c")});
    todos.adicionar({QVariant(), QStringLiteral("nulo")});
    TConjuntoDetalhe detalhe(todos, mestre, {QStringLiteral("nro_item")}, {QStringLiteral("nro_item")});
    QStringList vistos;
    for (mestre.primeiro(); !mestre.fim(); mestre.proximo()) {
        QStringList deste;
        // The detail is rewound inside the master's loop, once for each master row, as its rows
        // depend on where the master stands.
        for (detalhe.primeiro(); !detalhe.fim(); detalhe.proximo())
            deste.append(detalhe.valor(QStringLiteral("Descricao")).toString());
        vistos.append(deste.join(QLatin1Char(',')));
    }
    // Row 1 gives a and c in the order they were added, row 2 gives b, and the null and 3 give
    // empty strings.
    EXPECT_EQ(vistos, QStringList({QStringLiteral("a,c"), QStringLiteral("b"), QString(), QString()}));
}

// ---- Printing through the main window -----------------------------------------------------------

// N copies are N separate jobs of the same text, translated by the printer.
TEST_F(CupomNaoFiscal, CopiasSaoTrabalhosSeparados)
{
    for (int vias : {1, 3}) {
        SCOPED_TRACE(vias);
        testsupport::ImpressoraTCP impressora;
        configurarImpressora(QStringLiteral("CAIXA"), impressora.porta(), 42);
        Dados d;
        vendaBalcao(d);
        // No message is expected here, so the responder is there to catch one that should not
        // appear.
        testsupport::RespondedorTeste r;
        imprimir(d, QStringLiteral("caixa"), vias);
        EXPECT_TRUE(r.mensagens().isEmpty());
        // The printer is deactivated before the jobs are collected, so the test does not read them
        // while the port is still held.
        menu->VOZaPosPrinter1->Desativar();
        const QList<QByteArray> trabalhos = impressora.trabalhos(vias);
        // Stops on a wrong count, because the loop takes the first job as the model for the
        // others.
        ASSERT_EQ(trabalhos.size(), vias);
        for (const QByteArray& t : trabalhos) {
            EXPECT_EQ(t, trabalhos.first());
            EXPECT_TRUE(t.contains("*** CUPOM PARA SIMPLES CONFERENCIA ***"));
            // The rule tag has become 42 dashes, the column count written in the printer's file;
            // the tag itself must be gone from the bytes.
            EXPECT_TRUE(t.contains(QByteArray(42, '-')));
            EXPECT_FALSE(t.contains("</linha_simples>"));
            EXPECT_FALSE(t.contains("<n>"));
            EXPECT_TRUE(t.contains("Operador: Usu\xe1rio CAIXA"));  // 8-bit text
        }
    }
}

// A printer file whose width has no layout is named with its width; nothing goes to the printer.
TEST_F(CupomNaoFiscal, ColunasSemLayoutAvisam)
{
    // The widths include 0 as well as one narrower and one wider than the two that have a layout.
    for (int colunas : {40, 0, 64}) {
        SCOPED_TRACE(colunas);
        testsupport::ImpressoraTCP impressora;
        configurarImpressora(QStringLiteral("DELIVERY"), impressora.porta(), colunas);
        Dados d;
        vendaBalcao(d);
        testsupport::RespondedorTeste r;
        // One message for two copies: the width is checked before the copies are sent and not for
        // each of them.
        r.esperar(1);
        // The role is passed in small letters, while the file was written for DELIVERY and the
        // message shows it in capitals.
        imprimir(d, QStringLiteral("delivery"), 2);
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto,
                  QStringLiteral("A impressora DELIVERY está configurada com %1 colunas. O cupom só pode ser impresso "
                                 "em impressoras de 42 ou 48 colunas.")
                      .arg(colunas));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());
        EXPECT_TRUE(impressora.trabalhos(0).isEmpty());
    }
}

// Without a printer file, or with one that cannot be read, the set-up's message is the only output.
TEST_F(CupomNaoFiscal, SemArquivoDaImpressora)
{
    Dados d;
    vendaBalcao(d);
    testsupport::RespondedorTeste r;
    r.esperar(1);
    imprimir(d, QStringLiteral("caixa"), 2);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n"
                                                         "Configuração do modo ESC/POS da impressora CAIXA não encontrada!"));

    // Nothing has written a printer file in this test yet, so the folder may be missing and has to
    // be made before the file.
    QDir().mkpath(QFileInfo(TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"))).absolutePath());
    QFile f(TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The elements are opened and not closed, so the text is not well-formed XML and reading it
    // has to fail.
    f.write("<DATAPACKET><ROWDATA>");
    f.close();
    // Forgets the first message, so the count below refers to the second attempt alone.
    r.limpar();
    r.esperar(1);
    imprimir(d, QStringLiteral("caixa"), 2);
    ASSERT_EQ(r.mensagens().size(), 1);
    // Just the opening of the message is compared, since the rest is the detail of the reading
    // error.
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n")));
    EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());
}

// A print that fails is told once; the copies after it are not tried.
TEST_F(CupomNaoFiscal, FalhaNaImpressaoAvisaUmaVez)
{
    testsupport::ImpressoraTCP impressora;
    configurarImpressora(QStringLiteral("CAIXA"), impressora.porta(), 48);
    int envios = 0;
    // The hook takes the place of the port: setting tratado marks the bytes as handled, and the
    // second send throws as a printer out of paper would. The count goes up before the throw, so
    // it includes the failed send.
    menu->VOZaPosPrinter1->OnEnviarStringDevice = [&](const QByteArray&, bool& tratado) {
        if (++envios == 2)
            throw EPosPrinterException(QStringLiteral("Impressora Sem Papel"));
        tratado = true;
    };
    Dados d;
    vendaBalcao(d);
    testsupport::RespondedorTeste r;
    r.esperar(1);
    imprimir(d, QStringLiteral("caixa"), 3);
    // Three copies were asked for. The first went through, the second failed and the third was not
    // tried, which leaves the count at 2.
    EXPECT_EQ(envios, 2);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Erro ao imprimir o cupom! Detalhes:\r\nImpressora Sem Papel"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
}

// The preview prints nothing by itself; its button prints once.
TEST_F(CupomNaoFiscal, VisualizacaoImprimeSoPeloBotao)
{
    testsupport::ImpressoraTCP impressora;
    configurarImpressora(QStringLiteral("CAIXA"), impressora.porta(), 42);
    Dados d;
    vendaBalcao(d);

    // The pass without the button comes first, because the printer is shared: it must have
    // received nothing before the second pass adds its single job.
    for (bool imprime : {false, true}) {
        SCOPED_TRACE(imprime);
        QString mostrado;
        int colunas = 0;
        // The handler runs in place of the dialog's modal loop, with the dialog already filled, so
        // the text and the width are read there and kept for the checks after it closes.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVisualizaRelatorioTexto"), [&](QDialog* dlg) {
            auto* p = static_cast<TfrmVisualizaRelatorioTexto*>(dlg);
            mostrado = p->mmRelatorio->toPlainText();
            colunas = p->colunas();
            EXPECT_EQ(p->btImprimir->text(), QStringLiteral("Imprimir"));
            if (imprime)
                p->btImprimirClick();
            return p->result();
        });
        testsupport::RespondedorTeste r;
        // Three copies are asked for, yet the button in the preview sends one job.
        imprimir(d, QStringLiteral("caixa"), 3, true);
        EXPECT_TRUE(r.mensagens().isEmpty());
        EXPECT_EQ(colunas, 42);
        const QStringList l = mostrado.split(QLatin1Char('\n'));
        EXPECT_EQ(l.value(0), QString());  // "</zera>" alone on its line
        // The plain text has the tags removed but the layout kept, including the blank at the end
        // of the second banner line.
        EXPECT_EQ(l.value(1), QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA ***"));
        EXPECT_EQ(l.value(2), QStringLiteral("*** NAO E DOCUMENTO FISCAL *** "));
        EXPECT_EQ(l.value(3), QStringLiteral("BAR DO PORTO"));
        EXPECT_TRUE(l.contains(QString(42, QLatin1Char('-'))));
        EXPECT_FALSE(mostrado.contains(QLatin1Char('<')));
        // The printer is active only if something was printed, so it is deactivated under that
        // condition, and before the jobs are counted.
        if (menu->VOZaPosPrinter1->Ativo())
            menu->VOZaPosPrinter1->Desativar();
        EXPECT_EQ(impressora.trabalhos(imprime ? 1 : 0).size(), imprime ? 1 : 0);
    }
}

// What the preview shows of tagged text.
TEST_F(CupomNaoFiscal, TextoDaVisualizacao)
{
    QStringList tags;
    // The list of known tags comes from the printer object, so the preview removes the same tags
    // that the printer would translate.
    menu->VOZaPosPrinter1->RetornarTags(tags, false);
    // Rule tags are drawn to the width given, 10 dashes or 4 equals signs, and tag names ignore
    // case. Formatting tags vanish while their content stays, as with the digits of a barcode.
    // Unknown tags and lone < signs are left as typed, and text inside ignorar_tags keeps its
    // tags.
    const struct {
        const char* texto;
        int colunas;
        const char* visto;
    } casos[] = {
        {"</zera>\r\n</ce><n>TITULO</n>\r\n</linha_simples>", 10, "\r\nTITULO\r\n----------"},
        {"</Linha_Dupla>x", 4, "====x"},
        {"<CE>meio</CE><ad>fim</ad>", 48, "meiofim"},
        {"<ean13>7891234567895</ean13>", 48, "7891234567895"},
        {"<desconhecida>a</desconhecida>", 48, "<desconhecida>a</desconhecida>"},
        {"<ignorar_tags><n>lit</n></ignorar_tags><n>b</n>", 48, "<n>lit</n>b"},
        {"2 < 3 <e>e</e> 5 > 4", 48, "2 < 3 e 5 > 4"},
        {"<ce><e><n>COMANDA 15", 48, "COMANDA 15"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        EXPECT_EQ(TextoVisualizacaoCupom(QString::fromUtf8(caso.texto), caso.colunas, tags), QString::fromUtf8(caso.visto));
    }
}

// The preview of a role without a printer file draws 48-column lines.
TEST_F(CupomNaoFiscal, VisualizacaoSemArquivoUsa48)
{
    // No file is written for the role BAR in this test, so the width falls back to 48.
    TfrmVisualizaRelatorioTexto p(menu.get(), QStringLiteral("BAR"), QStringLiteral("a\r\n</linha_simples>\r\n"));
    EXPECT_EQ(p.colunas(), 48);
    // The text widget gives back its lines separated by a bare line feed, which is why the
    // expected text has no carriage returns.
    EXPECT_EQ(p.mmRelatorio->toPlainText(), QStringLiteral("a\n") + QString(48, QLatin1Char('-')) + QStringLiteral("\n"));
}

}  // namespace
