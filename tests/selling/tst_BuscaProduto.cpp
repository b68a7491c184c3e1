// The product lookup of the item entry: scale labels, the lookup query with its optional unit and size
// names, sizes, the 70 % rule and the weighing on a scale over a real pseudo-terminal.
#include "../app/FixtureApp.h"
#include "../devices/tst_VOZaBALEmulador.h"
#include "BuscaProdutoLancamento.h"
#include "frmVendaSelecaoTamanho.h"

#include <DecimalTeste.h>
#include <VOZaBAL.h>
#include <frmBuscaRegistro.h>

#include <QDialog>
#include <QLineEdit>
#include <memory>

namespace {

using buscaproduto::TCodigoLido;
using plat::Decimal;
using testsupport::D;

// Reads texts through LerCodigo and checks the three outcomes: a label split into product code and
// quantity, an ordinary code with quantity 1, or an invalid label. The blanks around the third
// text are dropped before the length is compared, so its 15 characters still make a label of 13.
TEST(BuscaProdutoEtiqueta, TabelaDeCasos)
{
    // A label has 13 characters, starts with 2 and carries a product part of 6 digits. In
    // 2000123004507 that is 2, then 000123, then 00450, then a last digit that enters neither
    // result: the code loses its leading zeros and becomes 123, and 00450 divided by 1000 gives
    // 0.45.
    const buscaproduto::TRegraEtiqueta regra{13, 6, 2};
    struct Caso {
        const char* texto;
        TCodigoLido::Tipo tipo;
        const char* codigo;
        const char* quantidade;
    };
    using T = TCodigoLido::Tipo;
    // Length and first digit decide whether a text is a label at all, and only then are its parts
    // parsed. A text that passes both but has a bad part is therefore Invalido and does not fall
    // back to an ordinary code. A sign or a blank inside a part is refused too: -00123 and -0450
    // would otherwise pass as numbers.
    const Caso casos[] = {
        {"2000123004507", T::Etiqueta, "123", "0.45"},
        {"2000123000037", T::Etiqueta, "123", "0.003"},
        {" 2000123012349 ", T::Etiqueta, "123", "1.234"},
        {"2000000004507", T::Etiqueta, "0", "0.45"},
        {"200012300450", T::Codigo, "200012300450", "1"},     // 12 characters: an ordinary code
        {"3000123004507", T::Codigo, "3000123004507", "1"},   // another first digit
        {"7891234567895", T::Codigo, "7891234567895", "1"},   // a GTIN
        {"101", T::Codigo, "101", "1"},
        {"20001X3004507", T::Invalido, "", ""},               // product part not a whole number
        {"2-00123004507", T::Invalido, "", ""},
        {"2 00123004507", T::Invalido, "", ""},
        {"2000123004X07", T::Invalido, "", ""},               // value part not a number
        {"2000123-04507", T::Invalido, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const TCodigoLido r = buscaproduto::LerCodigo(QString::fromLatin1(c.texto), regra);
        EXPECT_EQ(r.tipo, c.tipo);
        // For an invalid label just the type is checked; the empty strings in those rows are
        // fillers, not expected values.
        if (c.tipo == T::Invalido)
            continue;
        EXPECT_EQ(r.codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(r.quantidade, D(c.quantidade));
    }
    // The first digit is one character: a setting of 20 makes no text a label.
    EXPECT_EQ(buscaproduto::LerCodigo(QStringLiteral("2000123004507"), {13, 6, 20}).tipo, T::Codigo);
    // Without a label layout every text is a code.
    EXPECT_EQ(buscaproduto::LerCodigo(QStringLiteral("2000123004507"), {}).tipo, T::Codigo);
}

// A label stores its value in thousandths, so 3 pieces arrive as 0.003. For the units UN and PC,
// in upper or lower case, a value below one is multiplied by 1000: 0.45 PC gives 450. The rows
// with 1 and 1.5 show that values from one upwards stay as they are, and KG or an empty unit
// leaves the value alone.
TEST(BuscaProdutoEtiqueta, QuantidadeContadaEmUnidades)
{
    const struct {
        const char* lida;
        const char* unidade;
        const char* quantidade;
    } casos[] = {
        {"0.003", "UN", "3"},   {"0.45", "PC", "450"}, {"0.003", "un", "3"},    {"0.45", "KG", "0.45"},
        {"0.45", "", "0.45"},   {"1", "UN", "1"},      {"1.5", "UN", "1.5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.lida) + " " + c.unidade);
        EXPECT_EQ(buscaproduto::QuantidadeEtiqueta(D(c.lida), QString::fromLatin1(c.unidade)), D(c.quantidade));
    }
}

// Fixture with two companies that share the product code 101, so a lookup that forgets the company
// returns the wrong product. The tests count on the exact rows inserted here; a changed price,
// status or unit changes their expected values.
class BuscaProduto : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("PIZZARIA"));
        inserirEmpresa(2, QStringLiteral("LANCHONETE"));
        Projeto.iEmp = 1;
        // The rows cover the edge cases of the lookup. Size names exist for company 1 alone;
        // material 7 has a null unit and material 8 points to unit 9, which no company has.
        // Material 2 has 99.00 in mat_008, different from its size prices, so a test can tell
        // which one was used. Materials 4, 5 and 6 differ in sit_001 and disponivel, which decide
        // whether they are found.
        banco->executar(QStringLiteral(
            "insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG'), "
            "  (2, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, gtin, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra, "
            "  b_peso_balanca, tara_balanca, b_exige_alterar_preco_venda, b_exige_70pc_valor_unit) values "
            "(1, 1, 'REFRIGERANTE', '101', '7891234567895', 1, 3, 4, true, 6.50, 2, false, null, null, null, null, null, null, "
            "  false, null, false, false),"
            "(1, 2, 'PORTUGUESA', '201', null, 1, 5, 4, true, 99.00, null, true, 'G', 25.00, 35.50, 45.00, null, 60.00, "
            "  false, 0, true, false),"
            "(1, 3, 'QUEIJO', '123', null, 2, 5, 4, true, 40.00, null, false, null, null, null, null, null, null, "
            "  true, 0.050, false, true),"
            "(1, 4, 'ANTIGO', '104', '7890000000004', 1, 3, 3, true, 1.00, null, false, null, null, null, null, null, null, "
            "  false, 0, false, false),"
            "(1, 5, 'EXCLUIDO', '105', null, 1, 3, 2, true, 1.00, null, false, null, null, null, null, null, null, "
            "  false, 0, false, false),"
            "(1, 6, 'FORA DO CARDAPIO', '106', null, 1, 3, 4, false, 1.00, null, false, null, null, null, null, null, null, "
            "  false, 0, false, false),"
            "(1, 7, 'SEM UNIDADE', '107', null, null, 3, 4, true, 3.00, null, false, null, null, null, null, null, null, "
            "  false, 0, false, false),"
            "(1, 8, 'UNIDADE DE OUTRA EMPRESA', '108', null, 9, 3, 4, true, 3.00, null, false, null, null, null, null, null, "
            "  null, false, 0, false, false),"
            "(2, 9, 'X-TUDO', '101', null, 1, 3, 4, true, 19.00, null, true, 'M', 15.00, 19.00, 23.00, null, null, "
            "  false, 0, false, false);"));
    }
};

// The text may match the code or the GTIN, with blanks around it ignored. Status 4 and status 3
// are both found, and the caller has to tell them apart by situacao; status 2 and a product with
// disponivel false are not found. The row with quotes checks that the typed text is compared as a
// value and does not become part of the SQL condition.
TEST_F(BuscaProduto, AchaPorCodigoOuGtinSomenteDaEmpresaDisponivelEAtivoOuInativo)
{
    const struct {
        int empresa;
        const char* codigo;
        int material;  // 0: not found
        int situacao;
    } casos[] = {
        {1, "101", 1, 4}, {1, " 101 ", 1, 4}, {1, "7891234567895", 1, 4}, {1, "7890000000004", 4, 3},
        {1, "104", 4, 3}, {1, "105", 0, 0},   {1, "106", 0, 0},           {1, "999", 0, 0},
        {2, "101", 9, 4}, {2, "201", 0, 0},   {1, "' or ''='", 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " empresa " + std::to_string(c.empresa));
        const auto p = buscaproduto::BuscarProduto(QString::fromLatin1(c.codigo), c.empresa, 0);
        // A fatal check, because a product found against expectation, or missing, makes the
        // comparisons below meaningless. Rows with material 0 end here, as there is no record to
        // read.
        ASSERT_EQ(p.has_value(), c.material != 0);
        if (p) {
            EXPECT_EQ(p->id_material, c.material);
            EXPECT_EQ(p->situacao, c.situacao);
        }
    }
}

// Checks how the columns land in the record: which price is current, what a null column turns
// into, and how the last item and the waiter follow from the sale number given as third argument.
TEST_F(BuscaProduto, RegistroDaBusca)
{
    const auto p = buscaproduto::BuscarProduto(QStringLiteral("201"), 1, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cod_ref, QStringLiteral("201"));
    EXPECT_EQ(p->descricao, QStringLiteral("PORTUGUESA"));
    // The plain name is kept beside the sized descriptions, so a size can be applied later without
    // stacking one suffix on another.
    EXPECT_EQ(p->descricao_old, QStringLiteral("PORTUGUESA"));
    EXPECT_EQ(p->descricao_p, QStringLiteral("PORTUGUESA (Broto)"));
    EXPECT_EQ(p->descricao_extra, QStringLiteral("PORTUGUESA (Família)"));
    EXPECT_EQ(p->unidade, QStringLiteral("UN"));
    EXPECT_TRUE(p->b_venda_tamanho);
    EXPECT_EQ(p->tamanho_padrao, QStringLiteral("G"));
    EXPECT_EQ(p->valor_unit, D("45.00"));  // the default size's price
    // valor_unit_old holds the price of mat_008, while valor_unit already holds the one of size G.
    // The two differ for a product sold by size.
    EXPECT_EQ(p->valor_unit_old, D("99.00"));
    // A null size price stays absent and does not become zero, so a size without a price cannot be
    // mistaken for a free one.
    EXPECT_EQ(p->valor_tam_gg, std::nullopt);
    EXPECT_EQ(p->quantidade, Decimal(1));
    EXPECT_EQ(p->valor_total(), D("45.00"));
    // The null mat_021 of this product is read as 0; product 101, which has 2 in that column,
    // gives 2 further down.
    EXPECT_EQ(p->cod_impressora, 0);
    EXPECT_EQ(p->id_categoria, 5);
    EXPECT_TRUE(p->b_exige_alterar_preco_venda);
    EXPECT_EQ(p->ultimo_item, 0);
    EXPECT_EQ(p->id_garcom, 0);

    const auto q = buscaproduto::BuscarProduto(QStringLiteral("123"), 1, 0);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->b_peso_balanca);
    EXPECT_EQ(q->tara_balanca, D("0.050"));
    EXPECT_TRUE(q->b_exige_70pc_valor_unit);
    EXPECT_EQ(buscaproduto::BuscarProduto(QStringLiteral("101"), 1, 0)->cod_impressora, 2);

    // The sale's highest item number and the waiter of that item.
    inserirUsuario(12, QStringLiteral("joao"), QStringLiteral("X"));
    inserirUsuario(13, QStringLiteral("maria"), QStringLiteral("X"));
    // Item 3 is inserted before item 1 and has another status, so the expected result needs the
    // highest number and neither the last row inserted nor a filter on status 4. Company 2 has an
    // item 9 in a sale also numbered 5, which must not leak into the result for company 1.
    banco->executar(QStringLiteral(
        "update usuarios set b_funcao_garcom = true;"
        "insert into venda (emp_001, ven_001, sit_001) values (1, 5, 8), (2, 5, 8);"
        "insert into vendaitem (emp_001, ven_001, ite_001, gar_001, sit_001) values (1, 5, 3, 13, 2), (1, 5, 1, 12, 4), "
        "  (2, 5, 9, 12, 4);"));
    const auto v = buscaproduto::BuscarProduto(QStringLiteral("101"), 1, 5);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ultimo_item, 3);
    EXPECT_EQ(v->id_garcom, 13);
    EXPECT_EQ(v->nome_garcom, QStringLiteral("Usuário maria"));
    // Sale 6 has no items to take a waiter from. The lookup then gives user 12, the lower-numbered
    // of the two waiters inserted above; with no such users, as at the start of this test, it gave
    // 0.
    EXPECT_EQ(buscaproduto::BuscarProduto(QStringLiteral("101"), 1, 6)->id_garcom, 12);
}

TEST_F(BuscaProduto, SemUnidadeOuSemNomesDeTamanhoOProdutoEVendido)
{
    // No unit, or a unit code of no unit of the company: found, with no unit (neither "UN" nor "PC").
    for (const char* codigo : {"107", "108"}) {
        SCOPED_TRACE(codigo);
        const auto p = buscaproduto::BuscarProduto(QString::fromLatin1(codigo), 1, 0);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->unidade.isEmpty());
        EXPECT_EQ(p->valor_unit, D("3.00"));
        // With an empty unit the label value is not scaled, so 0.003 stays 0.003 and does not
        // become 3.
        EXPECT_EQ(buscaproduto::QuantidadeEtiqueta(D("0.003"), p->unidade), D("0.003"));
    }
    // The company has no size names: found, the sized descriptions carry an empty name.
    const auto x = buscaproduto::BuscarProduto(QStringLiteral("101"), 2, 0);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->descricao_m, QStringLiteral("X-TUDO ()"));
    EXPECT_EQ(x->valor_unit, D("19.00"));
    // Product 201 depends on size names for its descriptions, yet removing them must not remove
    // the product from the result.
    banco->executar(QStringLiteral("delete from desc_tamanho_material"));
    EXPECT_TRUE(buscaproduto::BuscarProduto(QStringLiteral("201"), 1, 0));
}

// AplicarTamanho takes a size letter and sets description, price and tamanho_padrao together. GG
// has no price in the table, so valor_unit becomes empty and does not keep the 45.00 of size G.
// The unknown letter X gives the plain name with 45.00, and the letter itself is still stored.
TEST_F(BuscaProduto, EscolhaDoTamanho)
{
    const auto base = buscaproduto::BuscarProduto(QStringLiteral("201"), 1, 0);
    ASSERT_TRUE(base);
    const struct {
        const char* letra;
        const char* descricao;
        std::optional<Decimal> valor;
    } casos[] = {
        {"P", "PORTUGUESA (Broto)", D("25.00")},   {"M", "PORTUGUESA (Média)", D("35.50")},
        {"G", "PORTUGUESA (Grande)", D("45.00")},  {"GG", "PORTUGUESA (Gigante)", std::nullopt},
        {"E", "PORTUGUESA (Família)", D("60.00")}, {"X", "PORTUGUESA", D("45.00")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.letra);
        // AplicarTamanho changes the record in place, so each row works on its own copy and does
        // not inherit the size of the row before.
        buscaproduto::TProdutoBusca p = *base;
        buscaproduto::AplicarTamanho(p, QString::fromLatin1(c.letra));
        EXPECT_EQ(p.tamanho_padrao, QString::fromLatin1(c.letra));
        EXPECT_EQ(p.descricao, QString::fromUtf8(c.descricao));
        EXPECT_EQ(p.valor_unit, c.valor);
    }
}

// For a fractional quantity the unit price is raised so that the total reaches 70 % of the full
// price. For 0.3 of 40.00 the target is 28.00, and 28.00 / 0.3 gives 93.33 after rounding; the
// total 27.999 rounds back to 28.00. The rule needs both the setting and the product's own flag,
// and quantity 0 leaves the price alone, which also avoids a division by zero.
TEST_F(BuscaProduto, Regra70pc)
{
    const auto base = buscaproduto::BuscarProduto(QStringLiteral("123"), 1, 0);
    ASSERT_TRUE(base);
    const struct {
        const char* quantidade;
        bool regra;
        bool produto;
        const char* valor;
        const char* total;
    } casos[] = {
        {"0.5", true, true, "56.00", "28.00"},   // 70 % of 40,00
        {"0.3", true, true, "93.33", "28.00"},
        {"0.7", true, true, "40.00", "28.00"},
        {"1", true, true, "40.00", "40.00"},
        {"0", true, true, "40.00", "0.00"},
        {"0.5", false, true, "40.00", "20.00"},
        {"0.5", true, false, "40.00", "20.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade);
        buscaproduto::TProdutoBusca p = *base;
        p.b_exige_70pc_valor_unit = c.produto;
        p.quantidade = D(c.quantidade);
        buscaproduto::Aplicar70pc(p, c.regra);
        EXPECT_EQ(p.valor_unit, D(c.valor));
        EXPECT_EQ(p.valor_total(), D(c.total));
    }
    // The spec's example: base 10,00 and 0,5 give 14,00; a later whole quantity takes the base again.
    buscaproduto::TProdutoBusca p = *base;
    // Both prices are set because the first call overwrites valor_unit with 14.00; the 10.00
    // expected after the second call has to come from a value the record still keeps.
    p.valor_unit = p.valor_unit_old = D("10.00");
    p.quantidade = D("0.5");
    EXPECT_TRUE(buscaproduto::Aplicar70pc(p, true));
    EXPECT_EQ(p.valor_unit, D("14.00"));
    EXPECT_TRUE(p.b_70pc_valor_unit);
    p.quantidade = D("2");
    // The return value and b_70pc_valor_unit agree: both turn false once the quantity no longer
    // calls for the rule, and the raised price goes with them.
    EXPECT_FALSE(buscaproduto::Aplicar70pc(p, true));
    EXPECT_EQ(p.valor_unit, D("10.00"));
    EXPECT_FALSE(p.b_70pc_valor_unit);
}

TEST(BuscaProdutoPeso, QuantidadeDoPesoETextosDaLeitura)
{
    const QString prefixo = QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\n");
    const struct {
        const char* peso;
        const char* tara;
        const char* quantidade;
        QString detalhe;  // empty: no box
    } casos[] = {
        {"0.450", "0.050", "0.400", {}},
        {"0.450", "0.600", "0.450", {}},
        {"0.450", "0", "0.450", {}},
        {"0.450", "0.450", "0", {}},
        {"0", "0.050", "0", QStringLiteral("Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)")},
        {"-1", "0", "0", QStringLiteral("Peso instável. Faça outra leitura")},
        {"-2", "0", "0", QStringLiteral("Peso negativo")},
        {"-9", "0", "0",
         QStringLiteral("Erro de comunicação! Verifique se a balança está ligada e conectada ao computador e se as "
                        "configurações estão corretas.")},
        {"-10", "0", "0", QStringLiteral("Sobrepeso")},
        {"-5", "0", "0",
         QStringLiteral("Erro não identificado! Verifique se a balança está ligada e conectada ao computador e se as "
                        "configurações estão corretas.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.peso);
        testsupport::RespondedorTeste r;
        if (!c.detalhe.isEmpty())
            r.esperar(1);
        EXPECT_EQ(buscaproduto::QuantidadeDoPeso(D(c.peso), D(c.tara), D(c.peso)), D(c.quantidade));
        EXPECT_EQ(r.textos(), c.detalhe.isEmpty() ? QStringList() : QStringList{prefixo + c.detalhe});
        if (!c.detalhe.isEmpty()) {
            // A reading that came back without a usable weight is a warning; the error icon is
            // used when the port cannot be opened, as the test of the missing port shows.
            EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);
        }
    }
}

// Runs the whole weighing against the emulated scale: Pesar opens the port, asks for one reading,
// turns the answer into a quantity and closes the port. The emulator is declared before the scale,
// so it is destroyed after it and the terminal outlives the device that uses it.
TEST(BuscaProdutoPeso, PesagemNaBalancaDoTerminal)
{
    EmuladorBalanca emu;
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetPorta(emu.porta());
    const QString prefixo = QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\n");
    const struct {
        const char* nome;
        std::optional<QByteArray> resposta;
        const char* tara;
        const char* quantidade;
        QString mensagem;
    } casos[] = {
        {"peso menos a tara", QByteArray("\x02" "00450\x03"), "0.050", "0.400", {}},
        {"tara acima do peso", QByteArray("\x02" "00450\x03"), "0.600", "0.450", {}},
        {"negativo", QByteArray("\x02NNNNN\x03"), "0", "0", prefixo + QStringLiteral("Peso negativo")},
        {"sobrepeso", QByteArray("\x02SSSSS\x03"), "0", "0", prefixo + QStringLiteral("Sobrepeso")},
    };
    // The answers are framed by the bytes 02 and 03, with five digits read as thousandths: 00450
    // is 0.450, less 0.050 gives 0.400. The literals with digits are split after \x02 because a
    // hex escape takes in every hex digit that follows; N and S are not hex digits, so those rows
    // need no split.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar(1);
        emu.responder({c.resposta});
        EXPECT_EQ(buscaproduto::Pesar(bal, 2000, D(c.tara)), D(c.quantidade));
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // Read and closed again.
        EXPECT_FALSE(bal.Ativo());
    }
    // An open scale is closed and opened again for the reading.
    bal.Ativar();
    emu.responder({QByteArray("\x02" "01250\x03")});
    EXPECT_EQ(buscaproduto::Pesar(bal, 2000, Decimal()), D("1.25"));
    EXPECT_FALSE(bal.Ativo());
    // Four rows and the reading on the open scale make five requests: one for each weighing, with
    // no repeat after a negative or overweight answer, and none for the opening by itself.
    EXPECT_EQ(emu.pedidos(), 5);
}

// A port that cannot be opened must not let an exception out of Pesar: it shows the error and
// returns zero, the same quantity as a failed reading.
TEST(BuscaProdutoPeso, PortaQueNaoAbreMostraOErroEDaZero)
{
    // COM8 is mapped to a device path that does not exist, so opening fails at once and does not
    // depend on the ports of the machine.
    TVOZaDevice::DefinirCaminhoCOM(8, QStringLiteral("/dev/nao-existe-balanca"));
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetPorta(QStringLiteral("COM8"));
    testsupport::RespondedorTeste r;
    r.esperar(1);
    EXPECT_EQ(buscaproduto::Pesar(bal, 500, Decimal()), Decimal());
    // The mapping is static and outlives this test's scale. It is reset before the ASSERT below,
    // which would leave the function on failure and keep the bad path for later tests.
    TVOZaDevice::DefinirCaminhoCOM(8, QString());
    ASSERT_EQ(r.mensagens().size(), 1);
    // The text joins the general advice, the message of the exception and its class name. It names
    // the configured port COM8, not the device path behind it.
    EXPECT_EQ(r.mensagens().at(0).texto.toStdString(),
              QStringLiteral("Erro ao obter o peso da balança! Verifique se a balança está ligada e conectada ao "
                             "computador e se as configurações estão corretas.\nPorta COM8 não encontrada\nEVOZaDevice")
                  .toStdString());
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
    EXPECT_FALSE(bal.Ativo());
}

TEST(BuscaProdutoStatus, PerguntasDaVendaNaoOcupada)
{
    EXPECT_EQ(buscaproduto::PerguntaStatusVenda(4), QStringLiteral("A mesa ainda não foi aberta, gostaria de abrir a mesa?"));
    EXPECT_EQ(buscaproduto::PerguntaStatusVenda(19),
              QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?"));
    EXPECT_EQ(buscaproduto::PerguntaStatusVenda(21), QStringLiteral("A mesa já encontra-se fechada, gostaria de reabrir?"));
    // Status 8 is an occupied sale; the empty text means there is nothing to ask and the item
    // entry can go on.
    EXPECT_TRUE(buscaproduto::PerguntaStatusVenda(8).isEmpty());
}

}  // namespace

namespace {

using Fim = TBuscaProdutoLancamento::Fim;

// Fixture for the item entry itself. It stands in for the form around it: the callbacks return the
// sale and its status from members, and count how often an order is sent or a sale opened, so a
// test can check the effects without a window.
class BuscaLancamento : public BuscaProduto {
protected:
    void SetUp() override
    {
        BuscaProduto::SetUp();
        // Sale 5 already has item 3, which the tests later expect as ultimo_item.
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, sit_001) values (1, 5, 8);"
                                       "insert into vendaitem (emp_001, ven_001, ite_001, sit_001) values (1, 5, 3, 4);"));
        cfg.emp = 1;
        cfg.etiqueta = {13, 6, 2};
        cfg.legenda = QStringLiteral("Lançamento de Produtos");
    }

    // Builds the object under test from the current cfg. A test sets its options before calling
    // this, and calls it again after changing them. The callbacks capture the fixture, so the
    // object must not outlive it.
    std::unique_ptr<TBuscaProdutoLancamento> nova()
    {
        auto b = std::make_unique<TBuscaProdutoLancamento>(nullptr, cfg);
        b->id_venda = [] { return 5; };
        b->status_venda = [this] { return status; };
        b->enviarPedido = [this] { ++envios; };
        // Opening the sale also sets the status to 8, as the code under test would see it after a
        // real opening.
        b->abrirVenda = [this] {
            ++aberturas;
            status = 8;
        };
        return b;
    }

    // Simulates leaving the code field with a key, 9 for Tab or 13 for Enter. Both the code and
    // the key go in by reference, so a test can check afterwards whether the text was replaced or
    // emptied and whether the key was swallowed.
    Fim sair(TBuscaProdutoLancamento& b, QString& codigo, int tecla = 9)
    {
        akey = tecla;
        return b.edCodProdutoExit(codigo, akey);
    }

    // Counts the rows of the whole table, without a filter on company or sale, so an item written
    // under a wrong number is noticed too.
    int linhasVendaItem()
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("select count(*) as n from vendaitem"));
        q.abrir();
        return q.inteiro(QStringLiteral("n"));
    }

    TBuscaProdutoLancamento::TConfiguracao cfg;
    int status = 8;
    int envios = 0;
    int aberturas = 0;
    int akey = 0;
};

// Blanks alone count as an empty code. Enter on it sends the order, while Tab ends as Vazio,
// clears the key to 0 and sends nothing, so the counter stays at 1.
TEST_F(BuscaLancamento, CodigoVazioEnviaComEnterEEtiquetaInvalidaNaoBuscaNada)
{
    auto b = nova();
    QString codigo = QStringLiteral("  ");
    EXPECT_EQ(sair(*b, codigo, 13), Fim::Enviado);
    EXPECT_EQ(envios, 1);
    EXPECT_EQ(sair(*b, codigo, 9), Fim::Vazio);
    EXPECT_EQ(akey, 0);
    EXPECT_EQ(envios, 1);

    // A product found before, then a label whose product part is not a whole number.
    codigo = QStringLiteral("101");
    // A successful lookup comes first so that the invalid labels have an old record to clear;
    // otherwise the checks for an empty qrBuscaItem would pass without proving anything.
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    const int antes = linhasVendaItem();
    for (const char* texto : {"20001X3004507", "2000123004X07"}) {
        SCOPED_TRACE(texto);
        testsupport::RespondedorTeste r;
        r.esperar(1);
        codigo = QString::fromLatin1(texto);
        EXPECT_EQ(sair(*b, codigo), Fim::Invalido);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Informações inválidas!")});
        // An invalid label stays in the field as typed, unlike the Descartado results, which empty
        // it.
        EXPECT_EQ(codigo, QString::fromLatin1(texto));
        EXPECT_FALSE(b->qrBuscaItem);
        EXPECT_FALSE(b->quantidadeHabilitada);
    }
    EXPECT_EQ(linhasVendaItem(), antes);
}

// Follows a label from the text to the priced record: LerCodigo splits it, the product is looked
// up, the quantity is converted by its unit and the 70 % rule comes last. For 2000123004507 that
// gives 0.45 KG of a 40.00 product: 28.00 / 0.45 = 62.22. The same object serves all rows, so each
// label must replace quantity and price of the one before.
TEST_F(BuscaLancamento, EtiquetasDaBalanca)
{
    cfg.regra_70pc = true;
    auto b = nova();
    const struct {
        const char* texto;
        int material;
        const char* quantidade;
        const char* valor;
    } casos[] = {
        {"2000101000037", 1, "3", "6.50"},       // counted in UN: 0,003 is 3
        {"2000101012349", 1, "1.234", "6.50"},
        {"2000123004507", 3, "0.45", "62.22"},   // KG, under the 70 % rule
        {"2000123010007", 3, "1", "40.00"},
        {"2000107000037", 7, "0.003", "3.00"},   // no unit: neither UN nor PC
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        QString codigo = QString::fromLatin1(c.texto);
        ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
        EXPECT_EQ(b->qrBuscaItem->id_material, c.material);
        EXPECT_EQ(b->qrBuscaItem->quantidade, D(c.quantidade));
        EXPECT_EQ(b->qrBuscaItem->valor_unit, D(c.valor));
    }
    // A typed code takes quantity 1; a typed quantity goes through the 70 % rule.
    QString codigo = QStringLiteral("123");
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    EXPECT_EQ(b->qrBuscaItem->quantidade, Decimal(1));
    // A changed quantity has to go through this handler, which recalculates the price: 28.00 / 0.5
    // = 56.00. Setting the field alone would leave 40.00.
    b->qrBuscaItemquantidadeChange(D("0.5"));
    EXPECT_EQ(b->qrBuscaItem->valor_unit, D("56.00"));
    EXPECT_EQ(b->qrBuscaItem->ultimo_item, 3);
}

// A text that finds no product opens the search window, and the code picked there is looked up in
// turn. An inactive product is found, so it is refused with a message and no search opens.
TEST_F(BuscaLancamento, SemProdutoAbreAPesquisaEInativoERecusado)
{
    QString inicio;
    QStringList codigosVistos;
    QString escolha;
    int pesquisas = 0;
    // Answers the search window in place of a user. It first records the start text and the codes
    // listed, then either cancels, when escolha is empty, or returns the chosen code with Tag set
    // to 1 as the window's result.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        auto* f = static_cast<TfrmBuscaRegistro*>(d);
        ++pesquisas;
        inicio = f->edBusca->text();
        EXPECT_TRUE(f->e_produto);
        EXPECT_EQ(f->iretorno, 1);
        EXPECT_EQ(f->caption_campos.size(), 6);
        codigosVistos.clear();
        for (int i = 0; i < f->dsBusca->linhas(); ++i)
            codigosVistos << plat::VariantTexto(f->dsBusca->valor(i, 1));
        if (escolha.isEmpty())
            return int(QDialog::Rejected);
        f->valor_retorno = escolha;
        f->Tag = 1;
        return int(QDialog::Accepted);
    });
    auto b = nova();
    escolha = QStringLiteral("101");
    // The text is no product code, so it becomes the search text, in upper case, and narrows the
    // list to one product. The picked code 101 then replaces it in the field.
    QString codigo = QStringLiteral("refri");
    EXPECT_EQ(sair(*b, codigo), Fim::Pronto);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(inicio, QStringLiteral("REFRI"));
    EXPECT_EQ(codigosVistos, QStringList{QStringLiteral("101")});
    EXPECT_EQ(codigo, QStringLiteral("101"));
    EXPECT_EQ(b->qrBuscaItem->id_material, 1);

    // Cancelling the search discards the entry: the field is emptied and the record of the product
    // found before is cleared as well.
    escolha.clear();
    codigo = QStringLiteral("999");
    EXPECT_EQ(sair(*b, codigo), Fim::Descartado);
    EXPECT_TRUE(codigo.isEmpty());
    EXPECT_FALSE(b->qrBuscaItem);

    testsupport::RespondedorTeste r;
    r.esperar(1);
    codigo = QStringLiteral("7890000000004");
    EXPECT_EQ(sair(*b, codigo), Fim::Descartado);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi possível fazer a venda desse produto, pois se encontra inativo!")});
    EXPECT_TRUE(codigo.isEmpty());
    // Still 2 after the inactive product: it was recognised by its GTIN and refused without a
    // search.
    EXPECT_EQ(pesquisas, 2);
}

// Covers the answers to the question asked when the sale is not occupied. Yes for status 4 or 19
// opens the sale through the callback and goes on with the product. Yes for 21 returns Reabrir and
// leaves the reopening to the caller, so aberturas stays 0. No discards the entry.
TEST_F(BuscaLancamento, VendaNaoOcupada)
{
    const struct {
        int status;
        bool sim;
        Fim fim;
        int aberturas;
        QString pergunta;
    } casos[] = {
        {4, true, Fim::Pronto, 1, QStringLiteral("A mesa ainda não foi aberta, gostaria de abrir a mesa?")},
        {4, false, Fim::Descartado, 0, QStringLiteral("A mesa ainda não foi aberta, gostaria de abrir a mesa?")},
        {19, true, Fim::Pronto, 1, QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?")},
        {19, false, Fim::Descartado, 0, QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?")},
        {21, true, Fim::Reabrir, 0, QStringLiteral("A mesa já encontra-se fechada, gostaria de reabrir?")},
        {21, false, Fim::Descartado, 0, QStringLiteral("A mesa já encontra-se fechada, gostaria de reabrir?")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.status) + (c.sim ? " sim" : " não"));
        // Status and counter are set again for each row because abrirVenda changes both; without
        // this the row after an opened sale would start at status 8 and get no question.
        status = c.status;
        aberturas = 0;
        auto b = nova();
        testsupport::RespondedorTeste r;
        r.responderProxima(c.sim);
        QString codigo = QStringLiteral("101");
        EXPECT_EQ(sair(*b, codigo), c.fim);
        EXPECT_EQ(aberturas, c.aberturas);
        EXPECT_EQ(r.textos(), QStringList{c.pergunta});
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Lançamento de Produtos"));
        EXPECT_EQ(bool(b->qrBuscaItem), c.fim == Fim::Pronto);
        // Reabrir gives no record but keeps the code, so the text is still there for the caller;
        // just the discarded entries empty it.
        EXPECT_EQ(codigo.isEmpty(), c.fim == Fim::Descartado);
    }
}

// The price can be edited when the setting and the user's right are both on, or when the product
// itself asks for its price, as 201 does whatever the other two say. The second half checks the
// waiter and item number supplied by the callbacks.
TEST_F(BuscaLancamento, EdicaoDoPrecoEGarcomDaListaDoGarcom)
{
    const struct {
        bool chave;
        bool direito;
        const char* codigo;
        bool valor;
    } casos[] = {
        {true, true, "101", true}, {true, false, "101", false}, {false, true, "101", false},
        {false, false, "201", true},  // the product asks for its price
        {true, false, "201", true},
    };
    // Product 201 is sold by size and opens the size window. Rejecting it keeps the default size
    // and lets the entry finish, which is enough for checking the price field.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoTamanho"), [](QDialog*) { return int(QDialog::Rejected); });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        cfg.altera_valor_unitario = c.chave;
        cfg.direito_alterar_preco = c.direito;
        auto b = nova();
        QString codigo = QString::fromLatin1(c.codigo);
        ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
        EXPECT_TRUE(b->quantidadeHabilitada);
        EXPECT_EQ(b->valorHabilitado, c.valor);
    }

    inserirUsuario(12, QStringLiteral("joao"), QStringLiteral("X"));
    inserirUsuario(16, QStringLiteral("caixa"), QStringLiteral("X"));
    // The comparison makes user 12 the one waiter; user 16 exists but is no waiter, so identifying
    // him must end in the message.
    banco->executar(QStringLiteral("update usuarios set b_funcao_garcom = (usu_001 = 12)"));
    auto b = nova();
    int identificado = 16;
    // The variable is captured by reference, so assigning 12 to it below changes the identified
    // waiter for the same object.
    b->garcomIdentificado = [&] { return identificado; };
    b->maiorItemLista = [] { return 7; };
    testsupport::RespondedorTeste r;
    r.esperar(1);
    QString codigo = QStringLiteral("101");
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Garçom não encontrado!")});
    // An unknown waiter does not stop the sale of the product: the entry ends as Pronto with
    // waiter 0.
    EXPECT_EQ(b->qrBuscaItem->id_garcom, 0);
    // The number comes from the list, 7, although the highest item stored for the sale is 3.
    EXPECT_EQ(b->qrBuscaItem->ultimo_item, 7);
    identificado = 12;
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    EXPECT_EQ(b->qrBuscaItem->id_garcom, 12);
    EXPECT_EQ(b->qrBuscaItem->nome_garcom, QStringLiteral("Usuário joao"));
}

// Choosing a size rewrites description, price and size letter of the record; cancelling the window
// still ends as Pronto and sells the product at its default size.
TEST_F(BuscaLancamento, TamanhoEscolhidoOuCancelado)
{
    QString resposta;
    // Works the size window like a user: an empty answer cancels, otherwise the row with the
    // wanted letter is made current before confirming, since the confirmation takes the current
    // row.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoTamanho"), [&](QDialog* d) {
        auto* t = static_cast<TfrmVendaSelecaoTamanho*>(d);
        if (resposta.isEmpty()) {
            t->btCancelarClick();
            return int(QDialog::Rejected);
        }
        for (int i = 0; i < t->qrTamanhoMaterial.size(); ++i)
            if (t->qrTamanhoMaterial.at(i).tamanho == resposta)
                t->DefinirLinhaAtual(i);
        t->btConfirmarClick();
        return int(QDialog::Accepted);
    });
    auto b = nova();
    resposta = QStringLiteral("P");
    QString codigo = QStringLiteral("201");
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    EXPECT_EQ(b->qrBuscaItem->descricao, QStringLiteral("PORTUGUESA (Broto)"));
    EXPECT_EQ(b->qrBuscaItem->valor_unit, D("25.00"));
    EXPECT_EQ(b->qrBuscaItem->tamanho_padrao, QStringLiteral("P"));
    resposta.clear();
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    // After a cancelled window the description is the plain name without a size, although the
    // price is the 45.00 of the default size G.
    EXPECT_EQ(b->qrBuscaItem->descricao, QStringLiteral("PORTUGUESA"));
    EXPECT_EQ(b->qrBuscaItem->valor_unit, D("45.00"));
    EXPECT_EQ(b->qrBuscaItem->tamanho_padrao, QStringLiteral("G"));
}

// With the scale in use, a product marked for weighing takes its quantity from the scale and the
// quantity field is locked. A failed weighing discards the product, so no item with quantity zero
// can follow from it.
TEST_F(BuscaLancamento, ProdutoPesadoNaBalanca)
{
    EmuladorBalanca emu;
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetPorta(emu.porta());
    cfg.utiliza_balanca = true;
    cfg.timeout_balanca = 2000;
    // The configuration holds a plain pointer and does not own the scale. The scale is declared
    // before the lookup object and so is destroyed after it.
    cfg.balanca = &bal;
    auto b = nova();
    emu.responder({QByteArray("\x02" "00450\x03")});
    QString codigo = QStringLiteral("123");
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    EXPECT_EQ(b->qrBuscaItem->quantidade, D("0.400"));  // less the tare of 0,050
    EXPECT_FALSE(b->quantidadeHabilitada);

    // No weight: the product is dropped.
    testsupport::RespondedorTeste r;
    r.esperar(1);
    emu.responder({QByteArray("\x02NNNNN\x03")});
    EXPECT_EQ(sair(*b, codigo), Fim::Descartado);
    EXPECT_TRUE(codigo.isEmpty());
    EXPECT_FALSE(b->qrBuscaItem);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\nPeso negativo")});

    // With the scale off the product takes a typed quantity.
    cfg.utiliza_balanca = false;
    auto c = nova();
    codigo = QStringLiteral("123");
    ASSERT_EQ(sair(*c, codigo), Fim::Pronto);
    EXPECT_TRUE(c->quantidadeHabilitada);
    // The count stays at the two weighings above: with the scale switched off, no request is sent
    // for the third entry.
    EXPECT_EQ(emu.pedidos(), 2);
}

// Limits the text of the quantity field, with a decimal comma, to 999. Anything above it or not a
// number becomes 999, so even 999,001 is cut. An empty text and 12, are left alone, because they
// are steps on the way to a number and replacing them would disturb the typing; 1000, is already
// above the limit.
TEST(BuscaLancamentoQuantidade, LimiteDoEdit)
{
    const struct {
        const char* texto;
        const char* resultado;
    } casos[] = {{"1,5", "1,5"}, {"999", "999"}, {"999,001", "999"}, {"1000", "999"}, {"abc", "999"}, {"0,250", "0,250"},
                 {"", ""},       {"12,", "12,"}, {"1000,", "999"}};
    for (const auto& c : casos)
        EXPECT_EQ(TBuscaProdutoLancamento::LimitarQuantidade(QString::fromLatin1(c.texto)), QString::fromLatin1(c.resultado))
            << c.texto;
}

}  // namespace

namespace {

// A company without size names: the size dialog refuses the product after its message, and the
// product is sold at its default size.
TEST_F(BuscaLancamento, VendidoPorTamanhoSemNomesDeTamanho)
{
    // In company 2 the code 101 is material 9, sold by size with default M, and the fixture gives
    // that company no size names.
    cfg.emp = 2;
    auto b = nova();
    testsupport::RespondedorTeste r;
    r.esperar(1);
    QString codigo = QStringLiteral("101");
    ASSERT_EQ(sair(*b, codigo), Fim::Pronto);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Produto não encontrado!")});
    EXPECT_EQ(b->qrBuscaItem->id_material, 9);
    // The plain name is expected here, not the X-TUDO () that the sized description carries when
    // the size name is missing.
    EXPECT_EQ(b->qrBuscaItem->descricao, QStringLiteral("X-TUDO"));
    EXPECT_EQ(b->qrBuscaItem->valor_unit, D("19.00"));
    EXPECT_EQ(b->qrBuscaItem->tamanho_padrao, QStringLiteral("M"));
}

}  // namespace
