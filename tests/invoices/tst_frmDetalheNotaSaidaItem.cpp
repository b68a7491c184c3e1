// The outgoing note's item editor: the product's presets by the note's purpose and the customer's
// state, the refused products and codes, the recalculation after every field, the save checks, and
// the editor run hidden.
#include "FixtureNotas.h"
#include "frmDetalheNotaSaidaItem.h"

#include <Legendas.h>
#include <TamanhoTela.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Drives the item editor through its own fields and compares the row it saves, read back as one
// string, with the expected line. Each test creates a note, opens the editor on the note's id with
// item 0 for a new line or an item number for a stored one, enters values, then checks what the
// editor shows, its state and the database. Values go in either as typed text that ends with the
// edit signal, which sets off lookups and recalculation, or straight through `Definir`. A
// `RespondedorTeste` is declared ahead of the editors to collect the messages they raise.
class ItemNota : public TesteNotas {
protected:
    // `setText` alone does not emit `editingFinished`, so the signal is sent by hand to run what
    // leaving the field would run. A failed `ASSERT_NE` returns from this helper only; the calling
    // test goes on.
    static void digitar(TfrmDetalheNotaSaidaItem& f, const char* coluna, const QString& texto)
    {
        QLineEdit* e = f.Edit(QString::fromLatin1(coluna));
        ASSERT_NE(e, nullptr) << coluna;
        e->setText(texto);
        emit e->editingFinished();
    }
    static QString texto(TfrmDetalheNotaSaidaItem& f, const char* coluna) { return f.Edit(QString::fromLatin1(coluna))->text(); }
    // Filters by note and not by item, so it suits notes with a single line. A null in any of the
    // joined columns turns the whole text null, and the comparison fails even if the other columns
    // are right.
    std::string linha(int id)
    {
        return v(QStringLiteral("select item || ' ' || id_material || ' ' || cfop || ' ' || cst || '/' || csosn || ' ' || "
                                "quantidade || 'x' || valor_unitario || '=' || valor_total || ' icms ' || valor_base_icms "
                                "|| '/' || valor_icms || ' pis ' || valor_pis || ' cofins ' || valor_cofins "
                                "from nota_saida_item where id_nota_saida = %1")
                     .arg(id));
    }
};

TEST_F(ItemNota, PresetsDoProdutoPorFinalidadeEEstadoDoCliente)
{
    // Customer 5 is in the company's state and customer 6 is not: for purposes 0, 3 and 9 the
    // expected CFOP starts with 5 for the first and with 6 for the second, as in 5202 and 6202.
    const struct {
        int finalidade;
        int cliente;
        const char* cfopNota;
        const char* digitado;
        const char* esperado;
    } casos[] = {
        {0, 5, "5102", "", "5102"},     {0, 6, "6102", "", "6102"}, {3, 5, "5202", "", "5202"},
        {3, 6, "6202", "", "6202"},     {9, 5, "5949", "", "5949"}, {9, 6, "6949", "", "6949"},
        {7, 5, "1102", "", "1102"},     {8, 6, "1102", "5949", "5949"},
        {8, 5, "1102", "", "1102"},  // entries keep the typed CFOP, else the note's
    };
    // Incremented before use, so the cases get notes 101 to 109 and each `linha` reads only the
    // line its own case saved.
    int numero = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.finalidade) + "/" + std::to_string(c.cliente));
        const int id = nota(++numero, c.cfopNota, c.finalidade, c.cliente);
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
        EXPECT_EQ(f.finalidade_nota, c.finalidade);
        EXPECT_EQ(f.mesma_uf_cliente, c.cliente == 5);
        // The CFOP is typed before the product on purpose: choosing the product applies the
        // presets, and that is the step which must leave the typed 5949 alone.
        if (*c.digitado)
            digitar(f, "cfop", QString::fromLatin1(c.digitado));
        // The product code is the only entry the other presets need. The quantity is never typed
        // either, yet the total comes to 5,00, so a new line starts with quantity 1.
        digitar(f, "id_material", QStringLiteral("1"));
        EXPECT_EQ(texto(f, "cfop"), QString::fromLatin1(c.esperado));
        EXPECT_EQ(f.edDescricaoProduto->text(), QStringLiteral("REFRIGERANTE"));
        EXPECT_EQ(f.edEstoque->text(), QStringLiteral("12,500"));
        EXPECT_EQ(texto(f, "unidade"), QStringLiteral("UN"));
        EXPECT_EQ(texto(f, "ncm"), QStringLiteral("22021000"));
        EXPECT_EQ(texto(f, "valor_unitario"), QStringLiteral("5,00"));
        EXPECT_EQ(f.descricoes.value(QStringLiteral("csosn"))->text(), QStringLiteral("COM CREDITO"));
        // The recalculation follows: 1 × 5.00 at 18 %.
        EXPECT_EQ(texto(f, "valor_total"), QStringLiteral("5,00"));
        EXPECT_EQ(texto(f, "valor_icms"), QStringLiteral("0,90"));
        f.btSalvarClick();
        EXPECT_EQ(f.Tag, 1);
        // The screen shows decimal commas, while the database text has points and the scale of
        // each column, hence 1.000 for the quantity.
        EXPECT_EQ(linha(id), "1 1 " + std::string(c.esperado) + " 0/101 1.000x5.00=5.00 icms 5.00/0.90 pis 0.08 cofins 0.38");
    }
}

TEST_F(ItemNota, ProdutoInativoOuAusenteECodigosDesconhecidos)
{
    // One note serves all the cases, since each editor is dropped without saving.
    const int id = nota(200);
    const struct {
        const char* coluna;
        const char* digitado;
        const char* mensagem;
    } casos[] = {
        {"id_material", "2", "Não é possível adicionar estes item pois o produto encontra-se inativo!"},
        {"id_material", "99", "Produto não encontrado!"},
        {"cst", "99", "CST não encontrada(o)!"},
        {"csosn", "999", "CSOSN não encontrada(o)!"},
        {"cest", "0000000", "CEST não encontrada(o)!"},
        {"cfop", "9999", "CFOP não encontrada(o)!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
        // The message is announced to the responder just before the entry that causes it.
        // Comparing the whole list afterwards also catches a second message from the same entry.
        r.esperar();
        digitar(f, c.coluna, QString::fromLatin1(c.digitado));
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(texto(f, c.coluna).isEmpty());
        // An emptied field may hold an invalid variant or a valid but null one; both count as no
        // value, and only a real value left behind the blank text fails.
        EXPECT_FALSE(f.Valor(QString::fromLatin1(c.coluna)).isValid() && !f.Valor(QString::fromLatin1(c.coluna)).isNull());
    }
}

TEST_F(ItemNota, ChecagensAoSalvar)
{
    const int id = nota(210);
    const struct {
        const char* descricao;
        QList<std::pair<const char*, const char*>> campos;
        const char* mensagem;
    } casos[] = {
        {"IPI without its CST", {{"ipi_aliq", "10"}}, "valores informado em ipi, cst_ipi precisa ser prenchido!"},
        {"net weight above gross", {{"peso_unitario_bruto", "1"}, {"peso_unitario_liquido", "2"}},
         "O peso líquido informado deve ser menor que o peso bruto!"},
        {"discount and expenses", {{"valor_desconto", "1"}, {"valor_despesas", "1"}},
         "Não é possível informar desconto e acréscimo simultâneamente no item!"},
        {"no product", {{"id_material", ""}}, "O campo obrigatório Produto não foi preenchido!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
        // The product goes in first so that its presets fill the rest of the line and the case's
        // own fields are the only reason to refuse it. The last case then overwrites this same
        // field.
        digitar(f, "id_material", QStringLiteral("1"));
        for (const auto& [coluna, valor] : c.campos)
            digitar(f, coluna, QString::fromUtf8(valor));
        r.esperar();
        // A refused save has to leave by the abort, not by a plain return, so that code following
        // the click does not run as if the line were stored.
        EXPECT_TRUE(testsupport::Aborta([&] { f.btSalvarClick(); }));
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        // After the refusal the editor is still inserting and Tag is not 1, the value a successful
        // save sets, so the user can correct the field and try again.
        EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
        EXPECT_NE(f.Tag, 1);
    }
    // Counts the whole table, not just this note, so it also depends on no other test's lines
    // being there.
    EXPECT_EQ(v(QStringLiteral("select count(*) from nota_saida_item")), "0");
    // With the IPI's CST the line saves.
    testsupport::RespondedorTeste r;
    TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
    digitar(f, "id_material", QStringLiteral("1"));
    digitar(f, "ipi_aliq", QStringLiteral("12,5"));
    digitar(f, "cst_ipi", QStringLiteral("50"));
    // 5.00 × 12.5 % is exactly half a cent over 0.62, and the expected text shows that this half
    // is not rounded up to 0,63.
    EXPECT_EQ(texto(f, "valor_ipi"), QStringLiteral("0,62"));  // 0.625
    f.btSalvarClick();
    EXPECT_EQ(f.Tag, 1);
}

TEST_F(ItemNota, Cfop2917ZeraOICMSECalculoDesligadoGuardaOsDigitados)
{
    // Both editors use this note, but the first is never saved, so the second still stores its
    // line as item 1.
    const int id = nota(220);
    {
        testsupport::RespondedorTeste r;
        TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
        digitar(f, "id_material", QStringLiteral("1"));
        // The CFOP is typed after the product, so it has to replace the CST and CSOSN already
        // preset and clear an ICMS of 0,90 already calculated.
        digitar(f, "cfop", QStringLiteral("2917"));
        EXPECT_EQ(texto(f, "cst"), QStringLiteral("40"));
        EXPECT_EQ(texto(f, "csosn"), QStringLiteral("400"));
        EXPECT_EQ(texto(f, "valor_base_icms"), QStringLiteral("0,00"));
        EXPECT_EQ(texto(f, "valor_icms"), QStringLiteral("0,00"));
        // Even with a rate and CST 00 again.
        digitar(f, "cst", QStringLiteral("0"));
        // At 12 % on 5.00 the tax would be 0,60; the zero shows that the CFOP outranks the rate
        // when the line is recalculated.
        digitar(f, "icms_aliq", QStringLiteral("12"));
        EXPECT_EQ(texto(f, "valor_icms"), QStringLiteral("0,00"));
    }
    testsupport::RespondedorTeste r;
    TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
    digitar(f, "id_material", QStringLiteral("1"));
    // Cleared only after the product is chosen, so the line already carries the taxes calculated
    // for 1 × 5.00.
    f.ckEfetuarCalculos->setChecked(false);
    digitar(f, "valor_base_icms", QStringLiteral("3,00"));
    digitar(f, "valor_icms", QStringLiteral("0,54"));
    digitar(f, "quantidade", QStringLiteral("4"));
    digitar(f, "valor_desconto", QStringLiteral("2"));
    EXPECT_EQ(texto(f, "valor_base_icms"), QStringLiteral("3,00"));
    EXPECT_EQ(texto(f, "valor_icms"), QStringLiteral("0,54"));
    // Switching the calculations off freezes the taxes but not the line's own sums: 4 × 5.00 gives
    // the subtotal 20.00, less 2.00 gives 18.00, and 2.00 of 20.00 is 10 %.
    EXPECT_EQ(texto(f, "valor_total"), QStringLiteral("18,00"));
    EXPECT_EQ(f.edSubtotal->text(), QStringLiteral("20,00"));
    EXPECT_EQ(f.edDescontoPerc->text(), QStringLiteral("10,00"));
    f.btSalvarClick();
    // PIS and COFINS are still the 0.08 and 0.38 of the first 5.00, although the total is now
    // 18.00, because nothing recalculated them after the box was cleared.
    EXPECT_EQ(linha(id), "1 1 5102 0/101 4.000x5.00=18.00 icms 3.00/0.54 pis 0.08 cofins 0.38");
}

// A number edit takes no letters: what is not a number never reaches the line.
TEST_F(ItemNota, QuantidadePrecoEPesoSoAceitamNumeros)
{
    const int id = nota(230);
    testsupport::RespondedorTeste r;
    TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
    for (const char* coluna : {"quantidade", "valor_unitario", "peso_unitario_bruto"}) {
        QLineEdit* e = f.Edit(QString::fromLatin1(coluna));
        e->clear();
        // Key by key, the text passes through the edit's input check, which `setText` would
        // bypass. The x and the a are dropped and the comma stays, leaving 2,5.
        QTest::keyClicks(e, QStringLiteral("2x,5a"));
        EXPECT_EQ(e->text(), QStringLiteral("2,5")) << coluna;
    }
}

// The budget import runs the editor hidden: created, given its values, recalculated and saved.
TEST_F(ItemNota, EditorEscondidoGravaComOsMesmosImpostos)
{
    const int id = nota(240);
    testsupport::RespondedorTeste r;
    {
        TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
        // The product comes first because choosing it presets a unit price of 5.00, which the 2.50
        // below must replace.
        f.Definir(QStringLiteral("id_material"), 1);
        f.Definir(QStringLiteral("quantidade"), QVariant::fromValue(testsupport::D("3")));
        f.Definir(QStringLiteral("valor_unitario"), QVariant::fromValue(testsupport::D("2.50")));
        f.Definir(QStringLiteral("valor_desconto"), QVariant::fromValue(testsupport::D("0.50")));
        f.btSalvarClick();
        EXPECT_EQ(f.Tag, 1);
        EXPECT_FALSE(f.isVisible());
    }
    // 3 × 2.50 less 0.50 gives 7.00, and 18 % of that is 1.26, so values set by code reach the
    // same calculation as typed ones.
    EXPECT_EQ(linha(id), "1 1 5102 0/101 3.000x2.50=7.00 icms 7.00/1.26 pis 0.12 cofins 0.53");
    // An existing line opens in editing, recalculates and saves in place.
    TfrmDetalheNotaSaidaItem f(nullptr, id, 1);
    // The item number passed to the constructor decides the state: 0 inserts, while 1 loads the
    // stored line along with the descriptions of its codes.
    EXPECT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
    EXPECT_EQ(f.edDescricaoProduto->text(), QStringLiteral("REFRIGERANTE"));
    EXPECT_EQ(f.descricoes.value(QStringLiteral("cst"))->text(), QStringLiteral("TRIBUTADA"));
    f.Definir(QStringLiteral("valor_desconto"), QVariant::fromValue(testsupport::D("0")));
    f.btSalvarClick();
    // Without the discount the base returns to 7.50 and the ICMS to 1.35. The line keeps item
    // number 1, so it was updated and not added again.
    EXPECT_EQ(linha(id), "1 1 5102 0/101 3.000x2.50=7.50 icms 7.50/1.35 pis 0.12 cofins 0.57");
}

// Every field under its group and caption, and the whole form within its fixed size on the smaller
// screen.
TEST_F(ItemNota, GruposELegendasDoFormulario)
{
    const int id = nota(240);
    testsupport::RespondedorTeste r;
    TfrmDetalheNotaSaidaItem f(nullptr, id, 0);
    // Each pair gives a widget's name and its "group / caption". Nothing before the slash means
    // outside any group, and nothing after it means no caption. The result describes the
    // differences, so an empty text is a full match.
    EXPECT_EQ(testsupport::LegendasDiferentes(&f, {
                  {"edProduto", " / Produto"},
                  {"edCodigoProduto", " / Código"},
                  {"edDescricaoProduto", " / Descrição"},
                  {"edEstoque", " / Estoque"},
                  {"edUnidade", " / Unidade"},
                  {"edNCM", " / NCM"},
                  {"edANP", " / Cód. ANP"},
                  {"edSerial", " / Serial"},
                  {"edNumeracao", " / Numeração"},
                  {"edComplemento", " / Complemento"},
                  {"edQuantidade", "Valores / Quantidade"},
                  {"edValorUnitario", "Valores / Valor unitário"},
                  {"edDesconto", "Valores / Desconto"},
                  {"edDescontoPerc", "Valores / Desconto %"},
                  {"edDespesas", "Valores / Outras Despesas"},
                  {"edSubtotal", "Valores / Subtotal"},
                  {"edTotal", "Valores / Total"},
                  {"edCST", "Classificação / CST"},
                  {"edCFOP", "Classificação / CFOP"},
                  {"edCSOSN", "Classificação / CSOSN"},
                  {"edCSTPIS", "Classificação / CST PIS"},
                  {"edCSTCOFINS", "Classificação / CST COFINS"},
                  {"edCEST", "Classificação / CEST"},
                  {"edCSTIPI", "Classificação / CST IPI"},
                  {"edCSTIPIDescricao", "Classificação / "},
                  {"edAliqICMS", "ICMS / Alíq. ICMS"},
                  {"edBaseICMS", "ICMS / Base ICMS"},
                  {"edReducaoICMS", "ICMS / Redução base"},
                  {"edValorICMS", "ICMS / Valor ICMS"},
                  {"edMVA", "Substituição Tributária / MVA"},
                  {"edAliqST", "Substituição Tributária / Alíq. ST"},
                  {"edBaseST", "Substituição Tributária / Base ST"},
                  {"edValorST", "Substituição Tributária / Valor ST"},
                  {"edIsentas", "Isentas / Isentas"},
                  {"edAliqIPI", "IPI / Alíq. IPI"},
                  {"edBaseIPI", "IPI / Base IPI"},
                  {"edValorIPI", "IPI / Valor IPI"},
                  {"edPesoBruto", "Peso Unitário / Peso bruto"},
                  {"edPesoLiquido", "Peso Unitário / Peso líquido"},
                  {"edBasePisCofins", "PIS / Base PIS/COFINS"},
                  {"edAliqPIS", "PIS / Alíq. PIS"},
                  {"edValorPIS", "PIS / Valor PIS"},
                  {"edAliqCOFINS", "COFINS / Alíq. COFINS"},
                  {"edValorCOFINS", "COFINS / Valor COFINS"},
                  {"ckEfetuarCalculos", " / "},
              }),
              "");
    // A check box carries its own text instead of a separate caption, so the table above lists it
    // blank and the wording is checked here.
    EXPECT_EQ(f.ckEfetuarCalculos->text(), QStringLiteral("Efetuar cálculos de bases e impostos automaticamente"));
    // Both checks return lists, joined into text so that a failure prints the entries that do not
    // fit.
    EXPECT_EQ(testsupport::NaoCabeSalvoBuscas(&f, testsupport::Tela1024).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(testsupport::MolduraNaoCabe(&f, testsupport::Tela1024).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_TRUE(r.mensagens().isEmpty());
}

}  // namespace
