// A closed sale made an NFC-e against the fake authority: the document's amounts, codes, consumer and
// payments for the register's edge cases, the rows written back and the document filed, the refusals
// that stop before anything is built, contingency, a denial and the card brands.
#include "FixtureNFCe.h"

#include <AutorizarNFCe.h>
#include <PagamentoVFPe.h>
#include <TiposTrava.h>
#include <VOZaDFeXsLibXml2.h>

using namespace testsupport;

namespace {

// This path holds only for an authorised file, whose root is nfeProc and so wraps the note
// together with its protocol. A contingency file has NFe as its root, so the tests that read one
// spell the path out instead of using this constant.
const QString kNfe = QStringLiteral("/n:nfeProc/n:NFe/n:infNFe");

}  // namespace

// One authorised sale: the document is valid, its signature verifies, the counter is the number used,
// the sale holds the key, the emission time and the number, and its closing rows the document's codes.
TEST_F(EmissaoNFCe, AutorizadaEGravada)
{
    // Items are given as product, quantity and line total, not unit price: 11.00 is the total for
    // 2 units. The lines add up to 19.50, the same amount as the single payment, and that figure
    // is expected later as both vProd and vNF.
    criarVenda(10, {{1, "2", "11.00"}, {2, "1", "8.50"}}, {{1, "19.50"}});
    const QString r = emitir(10);
    // The helper flattens the outcome into one string: success flag, authority status, message. An
    // exception comes back as "ERRO " and its text, so one comparison covers flag, code and
    // wording.
    ASSERT_EQ(r, QStringLiteral("true 100 Autorizado o uso da NF-e"));
    // The counter keeps the last number used, not the next one. It starts at 41 (the refusal test
    // expects that value untouched), so this sale takes 42 and leaves 42 behind.
    EXPECT_EQ(contador(), 42);
    EXPECT_EQ(numeroCupom(10), 42);
    EXPECT_EQ(chave(10).size(), 44);
    // The pending key must be empty once the final key is on the sale. If it stayed, the sale
    // would look as if its document were still awaiting an outcome.
    EXPECT_EQ(pendente(10), QString());
    EXPECT_EQ(valor(QStringLiteral("select tipofiscal || '|' || pdv_codigo || '|' || crt_codigo || '|' || nfce_contingencia "
                                   "from venda where ven_001 = 10")),
              QStringLiteral("NFCE|1|0|false"));
    EXPECT_EQ(valor(QStringLiteral("select ven_satstatus from encerravenda where ven_001 = 10")), QStringLiteral("23"));
    // Each line is folded to item:origin:CST:CSOSN:PIS:COFINS:mod:CFOP. The coalesce matters: in
    // SQL a null operand makes the whole concatenation null, and string_agg skips nulls, so a line
    // without a CST would vanish from the result instead of showing "-".
    EXPECT_EQ(valor(QStringLiteral("select string_agg(ite_001 || ':' || orm_codigo || ':' || coalesce(cst_consumidor::text, '-') "
                                   "|| ':' || cso_codigo || ':' || pis_codigo_saida || ':' || cof_codigo_saida || ':' || "
                                   "mod_codigo || ':' || cfop_consumidor, ',' order by ite_001) from vendaitem where ven_001 = 10")),
              QStringLiteral("1:0:-:102:49:49:0:5102,2:0:-:102:49:49:0:5102"));
    EXPECT_EQ(valor(QStringLiteral("select sfi_codigo from encerravendaitem where enc_001 = 10")), QStringLiteral("1"));
    EXPECT_EQ(ReciboContado::impressos, 1);

    const QString xml = documentoArquivado(10);
    ASSERT_FALSE(xml.isEmpty());
    // Schema and XmlSec both report through their text, and an empty string means success.
    // Comparing with an empty string, rather than testing a flag, puts the validator's own words
    // in the failure output.
    EXPECT_EQ(Schema(xml, QStringLiteral("procNFe_v4.00.xsd")), QString());
    EXPECT_EQ(XmlSec(xml, "infNFe", ca).toStdString(), std::string());
    Documento d(xml);
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:ide/n:mod")), QStringLiteral("65"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:ide/n:nNF")), QStringLiteral("42"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:ide/n:tpEmis")), QStringLiteral("1"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:ide/n:tpAmb")), QStringLiteral("2"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:ide/n:cMunFG")), QStringLiteral("3550308"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:emit/n:CRT")), QStringLiteral("1"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:total/n:ICMSTot/n:vProd")), QStringLiteral("19.50"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:total/n:ICMSTot/n:vNF")), QStringLiteral("19.50"));
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:det[2]/n:prod/n:cEAN")), QStringLiteral("7891234567895"));
    // No tax rates are loaded for these products, so the estimates are printed as zeros; the text
    // is not left out.
    EXPECT_EQ(d.texto(kNfe + QStringLiteral("/n:infAdic/n:infCpl")),
              QStringLiteral("Federal R$ 0,00 ;Estadual R$ 0,00 ;Municipal R$ 0,00"));
    // The protocol is a sibling of NFe under nfeProc, so this path is absolute and cannot start
    // from kNfe.
    EXPECT_EQ(d.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:cStat")), QStringLiteral("100"));
    // The sale that follows takes the next number.
    criarVenda(11, {{1, "1", "5.50"}}, {{1, "5.50"}});
    ASSERT_EQ(emitir(11).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(11), 43);
    EXPECT_EQ(contador(), 43);
}

// The register's edge cases, each a sale and what its document shows.
TEST_F(EmissaoNFCe, CasosDoDocumento)
{
    // Product 20 has a reduced base and percentage PIS/COFINS, 21 a rate low enough to give less
    // than a cent, and 22 an exempt code. Their cso_codigo is null, so they are meant for cases
    // that switch the company to regime 3. Client 1 lacks the district and client 2 the state: one
    // missing address part each.
    executar(QStringLiteral(
        "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor, cso_codigo,"
        " icms, redbasecalcicms, pis_codigo_saida, pis, cof_codigo_saida, cofins, sit_001) values"
        " (1, 20, 'PRATO EXECUTIVO', 1, '21069090', '5102', 0, 20, null, 18, 33.33, 1, 1.65, 1, 7.6, 4),"
        " (1, 21, 'BALA', 1, '17049020', '5102', 0, 0, null, 10, 0, 62, 0, 74, 0, 4),"
        " (1, 22, 'AGUA', 1, '22011000', '5102', 0, 40, null, 18, 0, 49, 0, 49, 0, 4);"
        "insert into clientes (emp_001, cli_001, cli_002, cli_004, cep_004, cli_008, cep_003, cidade_desc, uf, cid_001)"
        " values (1, 1, 'CLIENTE SEM BAIRRO', '11144477735', 'RUA A', '10', null, 'CAMPINAS', 'SP', 2),"
        " (1, 2, 'CLIENTE SEM UF', '11144477735', 'RUA B', '20', 'CENTRO', 'CAMPINAS', null, 2);"));
    // The sale is a function taking the fixture, because some cases must also change the company,
    // the consumer or the tax rates around the creation of the sale. It must leave a sale numbered
    // 1, since the loop issues that number.
    struct Caso {
        const char* nome;
        std::function<void(EmissaoNFCe&)> venda;  // sale 1
        QList<QPair<QString, QString>> esperado;  // XPath below infNFe → text
    };
    auto X = [](const char* a, const char* b) { return QPair<QString, QString>(QString::fromUtf8(a), QString::fromUtf8(b)); };
    // The last two arguments of criarVenda are discount and surcharge, and only their difference
    // reaches the document. 10.00 against 4.00 gives vDesc 6.00 and a note of 20.00 - 6.00 =
    // 14.00; 4.00 against 10.00 gives vOutro 6.00. When they are equal both totals are 0.00 and
    // the items carry no vDesc element at all, which is why that case counts elements instead of
    // reading a text.
    const QList<Caso> casos = {
        {"desconto maior que acréscimo",
         [](EmissaoNFCe& t) { t.criarVenda(1, {{1, "1", "20.00"}}, {{1, "14.00"}}, "10.00", "4.00"); },
         {X("n:total/n:ICMSTot/n:vDesc", "6.00"), X("n:total/n:ICMSTot/n:vOutro", "0.00"), X("n:total/n:ICMSTot/n:vNF", "14.00"),
          X("n:det[1]/n:prod/n:vDesc", "6.00")}},
        {"acréscimo maior que desconto",
         [](EmissaoNFCe& t) { t.criarVenda(1, {{1, "1", "20.00"}}, {{1, "26.00"}}, "4.00", "10.00"); },
         {X("n:total/n:ICMSTot/n:vDesc", "0.00"), X("n:total/n:ICMSTot/n:vOutro", "6.00"), X("n:det[1]/n:prod/n:vOutro", "6.00")}},
        {"iguais", [](EmissaoNFCe& t) { t.criarVenda(1, {{1, "1", "20.00"}}, {{1, "20.00"}}, "5.00", "5.00"); },
         {X("n:total/n:ICMSTot/n:vDesc", "0.00"), X("n:total/n:ICMSTot/n:vOutro", "0.00"), X("count(n:det/n:prod/n:vDesc)", "0")}},
        {"rateio com resto no primeiro",
         [](EmissaoNFCe& t) {
             // 10.00 over three equal items is 3.33 each, which adds up to 9.99. The missing cent
             // goes to the first item, making 3.34, so that the items' discounts add up to the
             // vDesc of the totals.
             t.criarVenda(1, {{1, "1", "10.00"}, {1, "1", "10.00"}, {1, "1", "10.00"}}, {{1, "20.00"}}, "10.00");
         },
         {X("n:det[1]/n:prod/n:vDesc", "3.34"), X("n:det[2]/n:prod/n:vDesc", "3.33"), X("n:det[3]/n:prod/n:vDesc", "3.33"),
          X("n:total/n:ICMSTot/n:vDesc", "10.00")}},
        {"sem GTIN", [](EmissaoNFCe& t) { t.criarVenda(1, {{1, "1", "5.00"}}, {{1, "5.00"}}); },
         {X("n:det[1]/n:prod/n:cEAN", "SEM GTIN"), X("n:det[1]/n:prod/n:cEANTrib", "SEM GTIN")}},
        {"CST 20 com redução (regime normal)",
         [](EmissaoNFCe& t) {
             // Under regime 3 the ICMS comes from the product's CST; under regime 1 it comes from
             // its CSOSN, which is null for this product. The loop's reset puts regime 1 back
             // before the next case.
             t.executar(QStringLiteral("update empresas set crt_codigo = 3"));
             // The base is 100.00 × (1 - 0.3333) = 66.67, and 18 % of it is 12.0006, shown as
             // 12.00. PIS and COFINS ignore the reduction: 1.65 % and 7.6 % are taken on the full
             // 100.00.
             t.criarVenda(1, {{20, "1", "100.00"}}, {{1, "100.00"}});
         },
         {X("n:emit/n:CRT", "3"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS20/n:vICMS", "12.00"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMS20/n:pRedBC", "33.3300"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMS20/n:vBC", "66.67"), X("n:total/n:ICMSTot/n:vBC", "66.67"),
          X("n:det[1]/n:imposto/n:PIS/n:PISAliq/n:vPIS", "1.65"), X("n:det[1]/n:imposto/n:COFINS/n:COFINSAliq/n:vCOFINS", "7.60")}},
        {"ICMS abaixo de um centavo",
         [](EmissaoNFCe& t) {
             t.executar(QStringLiteral("update empresas set crt_codigo = 3"));
             // 10 % of 0.04 is 0.004, which ordinary rounding to the cent would turn into 0.00.
             // The document is expected to show 0.01: a taxed item with a positive ICMS does not
             // drop to zero.
             t.criarVenda(1, {{21, "1", "0.04"}}, {{1, "0.04"}});
         },
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS00/n:vICMS", "0.01"), X("n:det[1]/n:imposto/n:PIS/n:PISOutr/n:CST", "62"),
          X("n:det[1]/n:imposto/n:COFINS/n:COFINSOutr/n:CST", "74")}},
        {"CST 40",
         [](EmissaoNFCe& t) {
             t.executar(QStringLiteral("update empresas set crt_codigo = 3"));
             // The product has a rate of 18, yet the exempt code must keep it out of the totals. A
             // nonzero rate is what gives this case its value, as a rate of 0 would produce the
             // same zeros by arithmetic.
             t.criarVenda(1, {{22, "1", "3.00"}}, {{1, "3.00"}});
         },
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS40/n:CST", "40"), X("n:total/n:ICMSTot/n:vBC", "0.00"),
          X("n:total/n:ICMSTot/n:vICMS", "0.00")}},
        {"consumidor sem bairro",
         [](EmissaoNFCe& t) {
             t.criarVenda(1, {{1, "1", "5.00"}}, {{1, "5.00"}});
             // The client is linked after the sale exists and before it is issued. With the
             // district missing, the whole enderDest group is dropped instead of being written
             // incomplete, while the CPF still identifies the consumer.
             t.executar(QStringLiteral("update venda set cli_001 = 1 where ven_001 = 1"));
         },
         {X("n:dest/n:CPF", "11144477735"), X("count(n:dest/n:enderDest)", "0")}},
        {"consumidor sem estado",
         [](EmissaoNFCe& t) {
             t.criarVenda(1, {{1, "1", "5.00"}}, {{1, "5.00"}});
             // Same outcome as for the missing district, reached through the null state: one
             // absent part is enough to leave out the address group.
             t.executar(QStringLiteral("update venda set cli_001 = 2 where ven_001 = 1"));
         },
         {X("count(n:dest/n:enderDest)", "0")}},
        {"CPF digitado com pontos",
         [](EmissaoNFCe& t) { t.criarVenda(1, {{1, "1", "5.00"}}, {{1, "5.00"}}, "0", "0", QStringLiteral("111.444.777-35")); },
         {X("n:dest/n:CPF", "11144477735"), X("count(n:dest/n:CNPJ)", "0")}},
        {"dois cartões com o código do validador",
         [](EmissaoNFCe& t) {
             // The payment id is held outside the sale, so it has to be set before the issue. It
             // is good for one card only: the first card payment shows 123 and the second shows 0.
             // The check after the loop confirms that nothing is left over for a later sale.
             DefinirUltimoIdPagamentoVFPe(123);
             t.criarVenda(1, {{1, "1", "20.00"}}, {{2, "12.00"}, {2, "8.00"}});
         },
         {X("n:pag/n:detPag[1]/n:card/n:cAut", "123"), X("n:pag/n:detPag[2]/n:card/n:cAut", "0"),
          X("n:pag/n:detPag[1]/n:card/n:CNPJ", "99999999999999"), X("n:pag/n:detPag[1]/n:card/n:tpIntegra", "1")}},
        {"cartões de duas bandeiras",
         [](EmissaoNFCe& t) { t.criarVenda(1, {{1, "1", "30.00"}}, {{3, "10.00"}, {2, "10.00"}, {4, "10.00"}}); },
         {X("n:pag/n:detPag[1]/n:tPag", "03"), X("n:pag/n:detPag[1]/n:card/n:tBand", "02"), X("n:pag/n:detPag[2]/n:tPag", "03"),
          X("n:pag/n:detPag[2]/n:card/n:tBand", "01"), X("n:pag/n:detPag[3]/n:tPag", "04"),
          X("n:pag/n:detPag[3]/n:card/n:tBand", "02")}},
        {"estimativas e parcelas nas informações",
         [](EmissaoNFCe& t) {
             t.executar(QStringLiteral("insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal) values "
                                       "('22021000', 10.00, 18.00, 0)"));
             // At 100.00 the rates read directly as amounts: 10.00 federal plus 18.00 state plus 0
             // municipal gives the vTotTrib of 28.00, on the item and in the totals alike.
             t.criarVenda(1, {{1, "1", "100.00"}}, {{5, "100.00"}});
             // The instalments add up to the sale, 60.50 + 39.50. The document column is 16
             // characters wide: "1-1" is filled with 13 dots, and "DOCUMENTO-LONGO-01" is cut to
             // "DOCUMENTO-LONGO-", losing its final "01".
             t.executar(QStringLiteral("insert into creceber (id_empresa, id_venda, documento, valor, data_vencimento) values "
                                       "(1, 1, '1-1', 60.50, '2024-04-05'), (1, 1, 'DOCUMENTO-LONGO-01', 39.50, '2024-05-05')"));
         },
         {X("n:infAdic/n:infCpl",
            // The writer leaves one blank where the text has several.
            "Documento Vencimento Valor;1-1.............05/04/2024......R$ 60,50;DOCUMENTO-LONGO-05/05/2024......R$ 39,50; ; "
            "Federal R$ 10,00 ;Estadual R$ 18,00 ;Municipal R$ 0,00"),
          X("n:det[1]/n:imposto/n:vTotTrib", "28.00"), X("n:total/n:ICMSTot/n:vTotTrib", "28.00"),
          X("n:pag/n:detPag[1]/n:tPag", "11")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share sale number 1, so the rows of the previous one must go first, with
        // payments and items deleted before the sale they belong to. Rates and regime are reset as
        // well, or the estimates and regime 3 would leak into the cases that follow. The invoice
        // counter is not reset and simply keeps rising.
        executar(QStringLiteral("delete from creceber; delete from encerravendaitem; delete from encerravenda; delete from vendaitem;"
                                "delete from venda; delete from ibpt; update empresas set crt_codigo = 1"));
        c.venda(*this);
        const QString r = emitir(1);
        // A fatal assertion leaves the whole test, not just this round of the loop, so the
        // remaining cases do not run after a failed issue. The checks on the document's values are
        // non-fatal and report independently.
        ASSERT_TRUE(r.startsWith(QLatin1String("true"))) << r.toStdString();
        const QString xml = documentoArquivado(1);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(Schema(xml, QStringLiteral("procNFe_v4.00.xsd")), QString());
        Documento d(xml);
        for (const auto& [caminho, esperado] : c.esperado) {
            // For a count the prefix has to go inside the parentheses. mid(6) strips "count(", so
            // "count(n:dest/n:CNPJ)" becomes "count(", kNfe, "/" and "n:dest/n:CNPJ)", the closing
            // parenthesis coming from the original text. Prefixing the whole string would give an
            // invalid expression.
            const QString xp = caminho.startsWith(QLatin1String("count(")) ? QStringLiteral("count(") + kNfe + QLatin1Char('/')
                                                                                   + caminho.mid(6)
                                                                             : kNfe + QLatin1Char('/') + caminho;
            EXPECT_EQ(d.texto(xp).toStdString(), esperado.toStdString()) << caminho.toStdString();
        }
    }
    EXPECT_EQ(UltimoIdPagamentoVFPe(), 0);
}

// Bad input stops before anything is built, sent or written: the counter and the sale stay as they were.
TEST_F(EmissaoNFCe, RecusasAntesDeMontar)
{
    // The preparation is SQL run after the sale has been created, and the message is kept without
    // the "ERRO " that the helper puts in front.
    struct Caso {
        const char* nome;
        const char* preparo;
        QString mensagem;
    };
    // The CST case must switch to regime 3 as well, because under regime 1 the CSOSN is what gets
    // checked. A null regime is reported as 0. In the two zero-total cases a discount or surcharge
    // of 1 has to be shared in proportion to a total of zero, which has no answer, so the issue
    // stops with a message of its own.
    const QList<Caso> casos = {
        {"origem", "update materiais set orm_codigo = 9", QStringLiteral("Origem do Produto não cadastrado [9].")},
        {"CSOSN", "update materiais set cso_codigo = 104", QStringLiteral("CST/CSOSN do Produto não cadastrado [104].")},
        {"CST", "update empresas set crt_codigo = 3; update materiais set cst_consumidor = 35",
         QStringLiteral("CST/CSOSN do Produto não cadastrado [35].")},
        {"PIS", "update materiais set pis_codigo_saida = 48", QStringLiteral("PIS CST do Produto não cadastrado [48].")},
        {"COFINS", "update materiais set cof_codigo_saida = 57", QStringLiteral("COFINS CST do Produto não cadastrado [57].")},
        {"sem regime", "update empresas set crt_codigo = null", QStringLiteral("Regime Tributário não cadastrado [0].")},
        {"sem itens", "update vendaitem set sit_001 = 2", QStringLiteral("Venda sem itens para emissão de NFC-e.")},
        {"total zero com desconto", "update vendaitem set ite_005 = 0, ite_003 = 0; update encerravenda set enc_007 = 1",
         QStringLiteral("Total da venda inválido para o rateio de desconto/acréscimo.")},
        {"total zero com acréscimo", "update vendaitem set ite_005 = 0, ite_003 = 0; update encerravenda set enc_006 = 1",
         QStringLiteral("Total da venda inválido para o rateio de desconto/acréscimo.")},
    };
    // The company's lock, tried in the sale's read, is given back however the issue stops.
    auto outro = banco->novaConexao(QStringLiteral("outro_recusas"));
    auto livre = [&] { return DetentorDaTrava(*outro, TipoTrava::EmissaoNFCe, 1) == plat::DetentorTrava::Nenhum; };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The preparations change every product, not just the one sold, so the valid codes are
        // restored here before each case. Without this the bad origin of the first case would be
        // reported again in the following ones, hiding the code they are about.
        executar(QStringLiteral("delete from encerravendaitem; delete from encerravenda; delete from vendaitem; delete from venda;"
                                "update empresas set crt_codigo = 1; update materiais set orm_codigo = 0, cso_codigo = 102,"
                                " cst_consumidor = 0, pis_codigo_saida = 49, cof_codigo_saida = 49"));
        criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
        // Running this after the sale is created also shows that the product's codes are read at
        // the time of issue: a change to materiais made now still decides the refusal.
        executar(QString::fromLatin1(c.preparo));
        EXPECT_EQ(emitir(1), QStringLiteral("ERRO ") + c.mensagem);
        EXPECT_TRUE(livre());
        // Still 41, the starting value: a refused sale must not use up a number, or the series
        // would have a gap.
        EXPECT_EQ(contador(), 41);
        EXPECT_EQ(chave(1), QString());
        EXPECT_EQ(pendente(1), QString());
    }
    // A quantity of 0 fails the items' query itself.
    executar(QStringLiteral("update vendaitem set sit_001 = 4, ite_002 = 0"));
    // The error text comes from the database, so only the prefix is compared. The second call to
    // emitir is made only if the expectation fails, to show the message.
    EXPECT_TRUE(emitir(1).startsWith(QLatin1String("ERRO "))) << emitir(1).toStdString();
    EXPECT_TRUE(livre());
    EXPECT_EQ(emitir(99), QStringLiteral("ERRO Venda 99 não encontrada, ou sem fechamento ou sem cidade da empresa, para emissão de NFC-e."));
    EXPECT_TRUE(livre());
    // Never inside a transaction: the key is put, committed on its own, before the document leaves.
    {
        // The session lock is refused while a transaction is open. The inner block ends the
        // transaction before the lock is checked again below.
        plat::Transacao t;
        EXPECT_EQ(emitir(1), QStringLiteral("ERRO Uma trava de sessão com espera não pode ser tomada dentro de uma transação."));
    }
    EXPECT_TRUE(livre());
    // These three checks cover all the attempts above together: nothing was sent, nothing was
    // printed and no month folder was created.
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    EXPECT_EQ(ReciboContado::impressos, 0);
    EXPECT_TRUE(QDir(TNFCe::PastaVenda()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// Offline: never sent, the signed document filed in the contingency folder, the counter advanced.
TEST_F(EmissaoNFCe, Contingencia)
{
    // This setting is the number of printed copies, and the expectation of two receipts below
    // depends on it.
    inteiro("EDNFCENUMEROVIAS", 2);
    criarVenda(5, {{1, "1", "7.00"}}, {{1, "7.00"}});
    // The status is 0 and the message is empty because no authority answered, yet the issue counts
    // as a success and the sale can go on.
    EXPECT_EQ(emitir(5, true), QStringLiteral("true 0 "));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    EXPECT_EQ(contador(), 42);
    EXPECT_EQ(valor(QStringLiteral("select nfce_contingencia from venda where ven_001 = 5")), QStringLiteral("true"));
    // The access key starts with state (2 digits), year and month (4), CNPJ (14), model (2),
    // series (3) and number (9), 34 in all. Index 34 is therefore the emission type, and 9 is the
    // offline contingency of the NFC-e.
    EXPECT_EQ(chave(5).mid(34, 1), QStringLiteral("9"));
    EXPECT_EQ(ReciboContado::impressos, 2);
    const QString xml = documentoArquivado(5, true);
    ASSERT_FALSE(xml.isEmpty());
    // The schema is that of the bare note, not of procNFe: without an answer there is no protocol
    // to wrap it with. The signature must already be valid, since this same document is the one
    // handed to the consumer.
    EXPECT_EQ(Schema(xml, QStringLiteral("nfe_v4.00.xsd")), QString());
    EXPECT_EQ(XmlSec(xml, "infNFe", ca).toStdString(), std::string());
    Documento d(xml);
    EXPECT_EQ(d.texto(QStringLiteral("/n:NFe/n:infNFe/n:ide/n:tpEmis")), QStringLiteral("9"));
    EXPECT_EQ(d.texto(QStringLiteral("/n:NFe/n:infNFe/n:ide/n:xJust")), QStringLiteral("Problemas com a conexão de internet"));
    EXPECT_EQ(d.contar(QStringLiteral("/n:NFe/n:infNFeSupl/n:qrCode")), 1);
}

// Printing failures are silent and stop the copies; the receipt gets the sale's tax estimates.
TEST_F(EmissaoNFCe, ImpressaoDepoisDaGravacao)
{
    inteiro("EDNFCENUMEROVIAS", 3);
    executar(QStringLiteral("insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal) values ('22021000', 4.20, 18.00, 2.00)"));
    criarVenda(6, {{1, "1", "10.00"}}, {{1, "10.00"}});
    // Three copies are configured and printing is made to fail, so a count of 0 shows that the
    // failure reached the printer while the issue still returned true.
    ReciboContado::falhar = true;
    ASSERT_EQ(emitir(6).left(4), QStringLiteral("true"));
    EXPECT_EQ(ReciboContado::impressos, 0);
    // The order is state, federal, municipal, which differs from the column order of the insert.
    // On 10.00 the rates 18.00, 4.20 and 2.00 give 1.80, 0.42 and 0.20.
    EXPECT_EQ(ReciboContado::tributos, (QList<plat::Decimal>{D("1.80"), D("0.42"), D("0.20")}));
    EXPECT_EQ(chave(6).size(), 44);
}

// A denial: the number is used up, the document stays filed, the sale gets no key and nothing prints.
TEST_F(EmissaoNFCe, Denegada)
{
    Cenario c;
    // Two levels of status are scripted: 104 says the batch was processed, and 302 in the protocol
    // says this note was denied. The result must follow the protocol, since 104 alone says nothing
    // about the note.
    c.cStat = 104;
    c.cStatProt = {302};
    c.xMotivo = QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario");
    // The scripted answer serves the first request alone: sale 8 further down is authorised
    // without any new set-up.
    autoridade.roteirizar(S::Autorizacao, c);
    criarVenda(7, {{1, "1", "10.00"}}, {{1, "10.00"}});
    EXPECT_EQ(emitir(7), QStringLiteral("false 302 NFC-e denegada: 302 - Uso Denegado: Irregularidade fiscal do destinatario"));
    // Unlike a refusal before sending, a denial consumes the number: the authority has registered
    // it, so it cannot be given to another note.
    EXPECT_EQ(contador(), 42);
    EXPECT_EQ(chave(7), QString());
    EXPECT_EQ(pendente(7), QString());
    EXPECT_EQ(ReciboContado::impressos, 0);
    // The sale holds no key from which a file name could be built, so the file is found by pattern
    // in the folder of the emission month. Exactly one match is required before its name is used.
    const QStringList filed = QDir(TNFCe::PastaVenda() + QStringLiteral("202403")).entryList({QStringLiteral("*-nfe.xml")});
    ASSERT_EQ(filed.size(), 1);
    QFile f(TNFCe::PastaVenda() + QStringLiteral("202403/") + filed.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(Documento(QString::fromUtf8(f.readAll())).texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:cStat")),
              QStringLiteral("302"));
    // The next sale takes the next number.
    criarVenda(8, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(8).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(8), 43);
}

// The document's emission time is the sale's: issued on 31/01 at 23:59:59, written back after midnight,
// the name rebuilt from the sale finds the file.
TEST_F(EmissaoNFCe, HoraDeEmissao)
{
    relogio.definir(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    // This hook runs on the TNFCe before the issue. Each time the component returns to idle the
    // clock is set to the same moment just after midnight, so repeated status changes do no harm.
    // It puts the month change between the emission and the writing of the sale's rows.
    ajusteExtra = [this](TNFCe& n) {
        n.OnStatusChange = [this](TVOZaNFe& nfe) {
            if (nfe.Status() == stIdle)
                relogio.definir(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 4)));
        };
    };
    criarVenda(9, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(9).left(4), QStringLiteral("true"));
    // Guards the test itself: if the clock had not moved, the checks below would pass without
    // proving anything.
    EXPECT_EQ(plat::Agora().date(), QDate(2024, 2, 1));
    EXPECT_EQ(valor(QStringLiteral("select to_char(ven_037, 'DD/MM/YYYY HH24:MI:SS') from venda where ven_001 = 9")),
              QStringLiteral("31/01/2024 23:59:59"));
    // Characters 3 to 6 of the key are year and month. They must say January, like ven_037 and
    // dhEmi; a second reading of the clock after the answer would give February in one of them,
    // and the file would be sought in the wrong folder.
    EXPECT_EQ(chave(9).mid(2, 4), QStringLiteral("2401"));
    const QString xml = documentoArquivado(9);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_TRUE(Documento(xml).texto(kNfe + QStringLiteral("/n:ide/n:dhEmi")).startsWith(QLatin1String("2024-01-31T23:59:59")));
}

// A sale's note is validated on the tree its signer parsed, its QR code group put in, online and
// offline, not parsed again; the rows it writes back are the document's (the tests above).
TEST_F(EmissaoNFCe, ValidadaNaArvoreDoAssinador)
{
    for (const bool contingencia : {false, true}) {
        SCOPED_TRACE(contingencia);
        // Separate sale numbers let both rounds keep their rows without a reset in between.
        const int venda = contingencia ? 21 : 20;
        criarVenda(venda, {{1, "1", "7.00"}}, {{1, "7.00"}});
        // The count is a running total for the process, so only its difference says anything about
        // this sale. It must be exactly 1: 0 would mean the note was validated some other way, and
        // 2 that it was validated twice.
        const quint64 antes = TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada();
        ASSERT_EQ(emitir(venda, contingencia).left(4), QStringLiteral("true"));
        EXPECT_EQ(TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada() - antes, 1u);
        EXPECT_EQ(chave(venda).size(), 44);
        EXPECT_EQ(valor(QStringLiteral("select nfce_contingencia from venda where ven_001 = %1").arg(venda)),
                  contingencia ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

// Each item's ICMS by its code's group, against the authority's rules on the base, the rate and the
// totals: the base reduced by the product's reduction and the ICMS on that base, the Simples Nacional
// credit apart, nothing for a code whose group has none; the note's totals the sums of its items.
// The figures are worked by hand (the base to four decimals, the ICMS on it to the cent).
TEST_F(EmissaoNFCe, ICMSDoItemPeloGrupoDoCodigo)
{
    // Products 40 to 47 have a CST and no CSOSN, for regime 3; products 50 to 52 are the reverse,
    // for regime 1. Most of the codes that charge nothing still have a rate of 18, so a zero in
    // the document comes from the code's group and not from the rate.
    executar(QStringLiteral(
        "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor, cso_codigo,"
        " icms, redbasecalcicms, pis_codigo_saida, pis, cof_codigo_saida, cofins, sit_001) values"
        " (1, 40, 'TRIBUTADO', 1, '21069090', '5102', 0, 0, null, 18, null, 49, 0, 49, 0, 4),"
        " (1, 41, 'BASE REDUZIDA', 1, '21069090', '5102', 0, 20, null, 12, 41.67, 49, 0, 49, 0, 4),"
        " (1, 42, 'ISENTO', 1, '22011000', '5102', 0, 40, null, 18, null, 49, 0, 49, 0, 4),"
        " (1, 43, 'NAO TRIBUTADO', 1, '22011000', '5102', 0, 41, null, 18, null, 49, 0, 49, 0, 4),"
        " (1, 44, 'ST RETIDA ANTES', 1, '22030000', '5405', 0, 60, null, 18, null, 49, 0, 49, 0, 4),"
        " (1, 45, 'DIFERIDO', 1, '21069090', '5102', 0, 51, null, 18, 20, 49, 0, 49, 0, 4),"
        " (1, 46, 'REDUZIDA COM ST', 1, '21069090', '5102', 0, 70, null, 18, 10, 49, 0, 49, 0, 4),"
        " (1, 47, 'OUTRAS', 1, '21069090', '5102', 0, 90, null, 12, 25, 49, 0, 49, 0, 4),"
        " (1, 50, 'SIMPLES SEM CREDITO', 1, '21069090', '5102', 0, null, 102, 0, null, 49, 0, 49, 0, 4),"
        " (1, 51, 'SIMPLES COM CREDITO', 1, '21069090', '5102', 0, null, 101, 2.5, null, 49, 0, 49, 0, 4),"
        " (1, 52, 'SIMPLES OUTRAS', 1, '21069090', '5102', 0, null, 900, 18, 10, 49, 0, 49, 0, 4);"));
    auto X = [](const char* a, const char* b) { return QPair<QString, QString>(QString::fromUtf8(a), QString::fromUtf8(b)); };
    struct Caso {
        const char* nome;
        int regime;  // the company's crt_codigo
        QList<ItemTeste> itens;
        QList<QPair<QString, QString>> esperado;  // XPath below infNFe → text
        const char* totalBC;
        const char* totalICMS;
        const char* gravado;  // the lines' icms_valor written back, in order
    };
    // The reductions work out as 50.00 × 0.80 = 40.00, 20.00 × 0.90 = 18.00 with 18 % giving 3.24,
    // 40.00 × 0.75 = 30.00 with 12 % giving 3.60, and 10.00 × 0.90 = 9.00 with 18 % giving 1.62.
    // The CSOSN 101 credit is 2.5 % of 40.00 = 1.00 and stays out of the totals.
    const QList<Caso> casos = {
        {"CST 00", 3, {{40, "1", "10.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS00/n:modBC", "3"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS00/n:vBC", "10.00"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMS00/n:pICMS", "18.0000"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS00/n:vICMS", "1.80")},
         "10.00", "1.80", "1.80"},
        // 37.90 × (1 − 0.4167) = 22.1071; 22.1071 × 12 % = 2.6529.
        {"CST 20 com redução", 3, {{41, "1", "37.90"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS20/n:pRedBC", "41.6700"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS20/n:vBC", "22.11"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMS20/n:pICMS", "12.0000"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS20/n:vICMS", "2.65")},
         "22.11", "2.65", "2.65"},
        {"CST 40", 3, {{42, "1", "3.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS40/n:CST", "40"), X("count(n:det[1]/n:imposto/n:ICMS/*/n:vBC)", "0")}, "0.00",
         "0.00", "0.00"},
        {"CST 41", 3, {{43, "1", "3.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS40/n:CST", "41"), X("count(n:det[1]/n:imposto/n:ICMS/*/n:vICMS)", "0")}, "0.00",
         "0.00", "0.00"},
        {"CST 60", 3, {{44, "2", "9.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS60/n:CST", "60"), X("count(n:det[1]/n:imposto/n:ICMS/*/n:vBC)", "0")}, "0.00",
         "0.00", "0.00"},
        // Deferred: the reduced base and the rate, no ICMS charged.
        {"CST 51 com redução", 3, {{45, "1", "50.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS51/n:pRedBC", "20.0000"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS51/n:vBC", "40.00"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMS51/n:pICMS", "18.0000"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS51/n:vICMS", "0.00")},
         "40.00", "0.00", "0.00"},
        {"CST 70 com redução", 3, {{46, "1", "20.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS70/n:pRedBC", "10.0000"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS70/n:vBC", "18.00"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMS70/n:vICMS", "3.24"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS70/n:vICMSST", "0.00")},
         "18.00", "3.24", "3.24"},
        {"CST 90 com redução", 3, {{47, "1", "40.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMS90/n:pRedBC", "25.0000"), X("n:det[1]/n:imposto/n:ICMS/n:ICMS90/n:vBC", "30.00"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMS90/n:vICMS", "3.60")},
         "30.00", "3.60", "3.60"},
        // 10.00 + 22.11 + 0 + 30.00 and 1.80 + 2.65 + 0 + 3.60, each item with its own rounding.
        {"itens de vários códigos", 3, {{40, "1", "10.00"}, {41, "1", "37.90"}, {42, "1", "3.00"}, {47, "1", "40.00"}},
         {X("n:det[2]/n:imposto/n:ICMS/n:ICMS20/n:vBC", "22.11"), X("n:det[4]/n:imposto/n:ICMS/n:ICMS90/n:vBC", "30.00")},
         "62.11", "8.05", "1.80,2.65,0.00,3.60"},
        {"CSOSN 102", 1, {{50, "1", "12.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMSSN102/n:CSOSN", "102"), X("count(n:det[1]/n:imposto/n:ICMS/*/n:vBC)", "0")},
         "0.00", "0.00", "0.00"},
        // The credit on the goods' value, neither a base nor an ICMS of the note.
        {"CSOSN 101", 1, {{51, "1", "40.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMSSN101/n:pCredSN", "2.5000"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMSSN101/n:vCredICMSSN", "1.00"), X("count(n:det[1]/n:imposto/n:ICMS/*/n:vBC)", "0")},
         "0.00", "0.00", "0.00"},
        {"CSOSN 900 com redução", 1, {{52, "1", "10.00"}},
         {X("n:det[1]/n:imposto/n:ICMS/n:ICMSSN900/n:vBC", "9.00"), X("n:det[1]/n:imposto/n:ICMS/n:ICMSSN900/n:pRedBC", "10.0000"),
          X("n:det[1]/n:imposto/n:ICMS/n:ICMSSN900/n:vICMS", "1.62")},
         "9.00", "1.62", "1.62"},
    };
    int venda = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update empresas set crt_codigo = %1").arg(c.regime));
        QList<PagamentoTeste> pagamento;
        plat::Decimal total;
        // The payment is made equal to the sum of the lines, so no discount, surcharge or change
        // enters the figures being checked.
        for (const ItemTeste& i : c.itens)
            total += D(i.total);
        // The bytes need a name of their own: the payment receives a bare pointer, and a temporary
        // would be destroyed before criarVenda reads it.
        const QByteArray pago = total.paraTexto().toLatin1();
        // A new sale number for each case, starting at 101, replaces the deletes used in the other
        // tables of cases: earlier sales may stay because the queries below filter by number.
        criarVenda(++venda, c.itens, {{1, pago.constData()}});
        const QString r = emitir(venda);
        ASSERT_TRUE(r.startsWith(QLatin1String("true 100"))) << r.toStdString();
        const QString xml = documentoArquivado(venda);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(Schema(xml, QStringLiteral("procNFe_v4.00.xsd")), QString());
        Documento d(xml);
        QList<QPair<QString, QString>> esperado = c.esperado;
        // The totals go through the same comparison as the items, so each case proves both that
        // the item is right and that the note sums it.
        esperado << X("n:total/n:ICMSTot/n:vBC", c.totalBC) << X("n:total/n:ICMSTot/n:vICMS", c.totalICMS);
        for (const auto& [caminho, texto] : esperado) {
            const QString xp = caminho.startsWith(QLatin1String("count(")) ? QStringLiteral("count(") + kNfe + QLatin1Char('/')
                                                                                   + caminho.mid(6)
                                                                             : kNfe + QLatin1Char('/') + caminho;
            EXPECT_EQ(d.texto(xp).toStdString(), texto.toStdString()) << caminho.toStdString();
        }
        // The order by inside the aggregate fixes the sequence of the lines; without it the
        // database may join them in any order. The cast keeps the two decimals, so 0.00 is
        // compared as "0.00".
        EXPECT_EQ(valor(QStringLiteral("select string_agg(icms_valor::text, ',' order by ite_001) from vendaitem where ven_001 = %1")
                            .arg(venda))
                      .toStdString(),
                  c.gravado);
    }
}

// The TXT and INI forms of an authorised note carry each item's base, reduction and ICMS and the
// totals as its XML does.
TEST_F(EmissaoNFCe, FormasTXTEINIComAsCifrasDoDocumento)
{
    executar(QStringLiteral(
        "update empresas set crt_codigo = 3;"
        "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor, cso_codigo,"
        " icms, redbasecalcicms, pis_codigo_saida, pis, cof_codigo_saida, cofins, sit_001) values"
        " (1, 41, 'BASE REDUZIDA', 1, '21069090', '5102', 0, 20, null, 12, 41.67, 49, 0, 49, 0, 4)"));
    criarVenda(30, {{41, "1", "37.90"}}, {{1, "37.90"}});
    ASSERT_EQ(emitir(30).left(8), QStringLiteral("true 100"));
    const QString xml = documentoArquivado(30);
    ASSERT_FALSE(xml.isEmpty());
    // The note is loaded into a fresh component from the filed XML, so the TXT and INI are built
    // from what was filed and not from values left over from the issue.
    TVOZaNFe leitor;
    Configurar(leitor, moNFCe, true, false);
    ASSERT_TRUE(leitor.NotasFiscais().LoadFromString(xml));
    NotaFiscal& nota = leitor.NotasFiscais()[0];
    const QString ini = nota.GerarNFeIni();
    // Returns the lines of one section, header included, ending before the next line that opens
    // with a bracket, or at the end of the text for the last section. A missing section gives an
    // empty list, so the contains checks fail instead of reading a neighbouring section.
    const auto secao = [&ini](const QString& nome) {
        const qsizetype i = ini.indexOf(QLatin1Char('[') + nome + QStringLiteral("]\r\n"));
        if (i < 0)
            return QStringList();
        const qsizetype fim = ini.indexOf(QStringLiteral("\r\n["), i);
        return ini.mid(i, fim < 0 ? -1 : fim - i).split(QStringLiteral("\r\n"));
    };
    const QStringList icms = secao(QStringLiteral("ICMS001"));
    // The INI form writes a decimal comma and drops trailing zeros: 41.6700 in the XML is 41,67
    // here and 12.0000 is 12. Whole lines are compared, so vBC=22,11 cannot be satisfied by a
    // longer value.
    for (const char* linha : {"CST=20", "pRedBC=41,67", "vBC=22,11", "pICMS=12", "vICMS=2,65"})
        EXPECT_TRUE(icms.contains(QString::fromLatin1(linha))) << linha << "\n" << icms.join(u'\n').toStdString();
    const QStringList total = secao(QStringLiteral("Total"));
    for (const char* linha : {"vBC=22,11", "vICMS=2,65"})
        EXPECT_TRUE(total.contains(QString::fromLatin1(linha))) << linha << "\n" << total.join(u'\n').toStdString();
    const QStringList txt = nota.GerarTXT().split(QStringLiteral("\r\n"));
    // The TXT form keeps the decimal point and the XML's number of decimals. In order: origin 0,
    // CST 20, base mode 3, reduction, base, rate and ICMS; the fields after that are empty.
    EXPECT_TRUE(txt.contains(QStringLiteral("N04|0|20|3|41.6700|22.11|12.0000|2.65|||||"))) << txt.join(u'\n').toStdString();
    // Only the first two totals are fixed, the base and the ICMS. The bars and points are escaped
    // because they are operators in a regular expression, and exactly one totals line must match.
    EXPECT_EQ(txt.filter(QRegularExpression(QStringLiteral("^W02\\|22\\.11\\|2\\.65\\|"))).size(), 1)
        << txt.join(u'\n').toStdString();
}

// An NFC-e whose item breaks the authority's rule on its ICMS (the base left unreduced beside the
// reduced ICMS) is refused as an NF-e is; with the reduced base the same note is authorised.
TEST_F(EmissaoNFCe, ICMSForaDaBaseVezesAliquotaERecusado)
{
    // The two notes differ in the base alone, so the refusal can only come from it. The lambda
    // returns nothing because a fatal assertion inside it needs a plain return, which leaves the
    // lambda and not the test.
    const auto montar = [](AutorizarNFCe& b, const char* base) {
        b.numero_nfce = 60;
        b.serie_nfce = 1;
        b.emit_CNPJ = QStringLiteral("11222333000181");
        b.emit_uf = QStringLiteral("SP");
        b.emit_cod_municip = QStringLiteral("3550308");
        b.emit_InscEst = QStringLiteral("111222333444");
        b.emit_RegTrib = 3;
        b.emit_razao_social = QStringLiteral("EMPRESA TESTE LTDA");
        b.emit_cep = QStringLiteral("01001000");
        b.emit_logradouro = QStringLiteral("PRACA DA SE");
        b.emit_numero = QStringLiteral("100");
        b.emit_bairro = QStringLiteral("SE");
        b.emit_cidade = QStringLiteral("SAO PAULO");
        b.addLocalEntrega({}, {}, {}, {}, {}, {}, {});
        TProdutoNFCe p;
        p.codigo = QStringLiteral("20");
        p.descricao = QStringLiteral("PRATO EXECUTIVO");
        p.NCM = QStringLiteral("21069090");
        p.CFOP = QStringLiteral("5102");
        p.unidade = QStringLiteral("UN");
        p.quantidade = D("1");
        p.unitario = D("100.00");
        p.total_item = D("100.00");
        p.ICMS_Origem = QStringLiteral("0");
        p.ICMS_CSTCSOSN = QStringLiteral("20");
        p.ICMS_pRedBC = D("33.33");
        // The ICMS below stays at 12.00 for both notes. With a base of 66.67, 18 % is 12.0006 and
        // agrees with it; with 100.00 it would be 18.00, which is the mismatch the rule looks for.
        p.ICMS_vBC = D(base);
        p.ICMS_Perc = D("18.00");
        p.ICMS_Valor = D("12.00");
        p.PIS_CST = QStringLiteral("49");
        p.COFINS_CST = QStringLiteral("49");
        ASSERT_TRUE(b.addProduto(p)) << b.Erro().toStdString();
        b.addTotais({}, {}, {}, D("100.00"), {}, {}, {});
        b.addFormasPagto({1, D("100.00"), 999, QStringLiteral("DINHEIRO")});
        b.Montar(false);
    };
    {
        AutorizarNFCe b;
        montar(b, "100.00");
        QString erro;
        // If nothing is thrown the text stays empty and the comparison below fails, so a note
        // accepted by mistake does not pass unnoticed.
        try {
            b.Transmitir();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        // The text of the authority's rule 528.
        EXPECT_EQ(erro, QStringLiteral("Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: 1]"));
        EXPECT_FALSE(b.Nota().Confirmada());
    }
    // A new object is built instead of correcting the refused one, so no state from the failed
    // attempt can influence the second. It uses number 60 again, which the refusal did not use up.
    AutorizarNFCe b;
    montar(b, "66.67");
    ASSERT_NO_THROW(b.Transmitir());
    EXPECT_EQ(b.Nota().cStat(), 100);
}
