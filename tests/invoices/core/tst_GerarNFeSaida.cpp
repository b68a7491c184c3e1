// An outgoing note as the NF-e document, on database rows: the ICMS code by regime, the GTIN, the
// line's gross value and discount, the payment without instalments, the address check, the entry
// note of a return, the code messages, the destination, the transport mode, the fuel code and the
// tax estimate.
#include "FixtureNFeSaidaNucleo.h"

#include <GerarNFeSaida.h>

#include <functional>

namespace {

using namespace testsupport;

// Runs the generator over rows written by the inherited fixture and turns a refusal into text, so
// that accepted and refused notes can share one table.
class MapeamentoNFe : public TesteNFeSaidaSobre<TesteNucleo> {
protected:
    // The document of the note, or the error's text.
    QString gerar(int id, TVOZaNFe& nfe)
    {
        try {
            // The last argument is the numeric code of the note; 1234 comes back as cNF in the
            // "normal de saída" case.
            notasaida::GerarNFe(nfe, id, 1, 1234);
        } catch (const std::exception& e) {
            // An empty return means success. After an error the component's contents are not to be
            // relied on, so the caller inspects the document just when the text is empty.
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};

TEST_F(MapeamentoNFe, TabelaDeCasos)
{
    using Verificar = std::function<void(const TNFe&)>;
    const struct Caso {
        const char* nome;
        // Runs after the note has been written, so it can change the note, its item or the
        // registers. An empty string leaves the rows as prepared.
        const char* sql;  // %1 is the note's id
        // Compared whole, not by its start. Empty means that the note must be generated.
        QString erro;
        // Left empty in the cases that expect an error.
        Verificar verificar;
    } casos[] = {
        {"regime 3 leva o CST", "update nota_saida_item set cst = 20, csosn = 102 where id_nota_saida = %1", QString(),
         [](const TNFe& d) {
             // The item holds both codes, CST 20 and CSOSN 102, and the company's regime decides
             // which one goes out. Under regime 3 the CSOSN must stay empty.
             EXPECT_EQ(d.Det[0].Imposto.ICMS.CST, cst20);
             EXPECT_EQ(d.Det[0].Imposto.ICMS.CSOSN, csosnVazio);
             EXPECT_EQ(d.Emit.CRT, crtRegimeNormal);
         }},
        {"regime 1 leva o CSOSN",
         "update empresas set crt_codigo = 1; update nota_saida_item set cst = 20, csosn = 102 where id_nota_saida = %1",
         QString(),
         [](const TNFe& d) {
             // The same item codes under regime 1 give the opposite choice, and the ICMS base in
             // the totals is zero.
             EXPECT_EQ(d.Det[0].Imposto.ICMS.CSOSN, csosn102);
             EXPECT_EQ(d.Emit.CRT, crtSimplesNacional);
             EXPECT_TRUE(d.Total.ICMSTot.vBC.ehZero());
         }},
        {"regime 2 leva o CSOSN", "update empresas set crt_codigo = 2", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Det[0].Imposto.ICMS.CSOSN, csosn101); }},
        {"GTIN de 13 guardado com brancos", "", QString(),
         [](const TNFe& d) {
             // This value comes from the reset at the top of the loop. Thirteen digits are
             // accepted; the next two cases show that 12 and 14 digits both become "SEM GTIN".
             EXPECT_EQ(d.Det[0].Prod.cEAN, QStringLiteral("7891234567895"));
             EXPECT_EQ(d.Det[0].Prod.cEANTrib, QStringLiteral("7891234567895"));
         }},
        {"GTIN de 12", "update materiais set gtin = '789123456789'", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Det[0].Prod.cEAN, QStringLiteral("SEM GTIN")); }},
        {"GTIN de 14", "update materiais set gtin = '78912345678951'", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Det[0].Prod.cEAN, QStringLiteral("SEM GTIN")); }},
        {"desconto 5 em 100",
         "update nota_saida_item set valor_unitario = 100, valor_total = 95, valor_desconto = 5 where id_nota_saida = %1",
         QString(),
         [](const TNFe& d) {
             // vProd carries the gross 100, not the net 95 held in valor_total; the discount of 5
             // goes apart in vDesc.
             EXPECT_EQ(d.Det[0].Prod.vProd, D("100"));
             EXPECT_EQ(d.Det[0].Prod.vDesc, D("5"));
             // A note without instalments still carries one payment entry, of the "no payment"
             // kind and with value zero.
             ASSERT_EQ(d.pag.Count(), 1);
             EXPECT_EQ(d.pag[0].tPag, fpSemPagamento);
             EXPECT_TRUE(d.pag[0].vPag.ehZero());
         }},
        {"duplicatas", "insert into nota_saida_duplicata (id_nota_saida, item, id_empresa, numero_duplicata, "
                       "data_vencimento, valor) values (%1, 1, 1, '1/2', date '2030-01-10', 4), (%1, 2, 1, '2/2', "
                       "date '2030-02-10', 6); update nota_saida set numero_fatura = 'F1' where id_nota_saida = %1",
         QString(),
         [](const TNFe& d) {
             // Each instalment becomes both a payment and a Dup entry, and the invoice's net value
             // is their sum: 4 + 6 = 10. The ASSERTs guard the indexing and, inside a lambda,
             // leave just the lambda, so the table goes on.
             ASSERT_EQ(d.pag.Count(), 2);
             EXPECT_EQ(d.pag[1].tPag, fpOutro);
             EXPECT_EQ(d.pag[1].vPag, D("6"));
             ASSERT_EQ(d.Cobr.Dup.Count(), 2);
             EXPECT_EQ(d.Cobr.Dup[0].nDup, QStringLiteral("1/2"));
             EXPECT_EQ(d.Cobr.Fat.nFat, QStringLiteral("F1"));
             EXPECT_EQ(d.Cobr.Fat.vLiq, D("10"));
         }},
        {"sem bairro", "update clientes set cep_003 = null where cli_001 = 6",
         QStringLiteral("Dados de endereço do cliente inválidos ou insuficientes:\r\n- Bairro não informado\r\n"), {}},
        {"devolução de entrada", "update nota_saida set finalidade = 7 where id_nota_saida = %1", QString(),
         [](const TNFe& d) {
             // finalidade 7 changes two fields together: the note becomes an entry and its purpose
             // a return.
             EXPECT_EQ(d.Ide.tpNF, tnEntrada);
             EXPECT_EQ(d.Ide.finNFe, fnDevolucao);
         }},
        {"normal de saída", "", QString(),
         [](const TNFe& d) {
             EXPECT_EQ(d.Ide.tpNF, tnSaida);
             EXPECT_EQ(d.Ide.finNFe, fnNormal);
             EXPECT_EQ(d.Ide.modelo, 55);
             // 130 is the number given to notaPronta() in the loop.
             EXPECT_EQ(d.Ide.nNF, 130);
             EXPECT_EQ(d.Ide.serie, 2);
             EXPECT_EQ(d.Ide.cNF, 1234);
             // Internal because the customer's state equals the company's, SP. The later cases
             // change just the customer's uf: 'MG' gives interstate and 'EX' gives abroad.
             EXPECT_EQ(d.Ide.idDest, doInterna);
             EXPECT_EQ(d.Ide.cMunFG, 3550308);
             // The CEP is an integer here, so a leading zero is lost: 01001000 is compared as
             // 1001000.
             EXPECT_EQ(d.Emit.EnderEmit.CEP, 1001000);
             EXPECT_EQ(d.Dest.EnderDest.CEP, 1002000);
             EXPECT_EQ(d.Dest.indIEDest, inIsento);
             EXPECT_EQ(d.Ide.natOp, QStringLiteral("VENDA"));
             EXPECT_EQ(d.Transp.modFrete, mfSemFrete);
         }},
        {"origem 9", "update materiais set orm_codigo = 9", QStringLiteral("Origem do Produto não cadastrada [9]."), {}},
        {"CST 99", "update nota_saida_item set cst = 99 where id_nota_saida = %1",
         QStringLiteral("CST/CSOSN do Produto não cadastrado [99]."), {}},
        {"IPI 07", "update nota_saida_item set cst_ipi = 7 where id_nota_saida = %1",
         QStringLiteral("IPI CST do Produto não cadastrado [07]."), {}},
        {"PIS 10", "update nota_saida_item set cst_pis = 10 where id_nota_saida = %1",
         QStringLiteral("PIS CST do Produto não cadastrado [10]."), {}},
        {"COFINS 57", "update nota_saida_item set cst_cofins = 57 where id_nota_saida = %1",
         QStringLiteral("COFINS CST do Produto não cadastrado [57]."), {}},
        {"exterior", "update clientes set uf = 'EX' where cli_001 = 6", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Ide.idDest, doExterior); }},
        {"outro estado", "update clientes set uf = 'MG' where cli_001 = 6", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Ide.idDest, doInterestadual); }},
        {"transporte 3", "update nota_saida set transp_modalidade = 3 where id_nota_saida = %1", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Transp.modFrete, mfSemFrete); }},
        {"transporte 2", "update nota_saida set transp_modalidade = 2, id_transportador = 3 where id_nota_saida = %1",
         QString(),
         [](const TNFe& d) {
             // Mode 2 maps to freight on a third party's account and brings in the carrier's name;
             // mode 3, in the case above, falls back to no freight.
             EXPECT_EQ(d.Transp.modFrete, mfContaTerceiros);
             EXPECT_EQ(d.Transp.Transporta.xNome, QStringLiteral("TRANSPORTES"));
         }},
        {"combustível", "update nota_saida_item set codigo_anp = ' 210203001 ' where id_nota_saida = %1", QString(),
         [](const TNFe& d) {
             // The code is stored as text with blanks around it and must still be read as a
             // number. Text that is no number, as in the next case, gives 0 and not an error.
             EXPECT_EQ(d.Det[0].Prod.comb.cProdANP, 210203001);
             EXPECT_EQ(d.Det[0].Prod.comb.UFcons, QStringLiteral("SP"));
         }},
        {"combustível sem número", "update nota_saida_item set codigo_anp = 'GAS' where id_nota_saida = %1", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Det[0].Prod.comb.cProdANP, 0); }},
        {"tributos do ibpt",
         "insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal) values ('22021000', 10, 5, 1)", QString(),
         [](const TNFe& d) {
             // The three rates add up to 10 + 5 + 1 = 16%, which on the item's 10.00 gives 1.60.
             // With a single item, the note's total is the same.
             EXPECT_EQ(d.Det[0].Imposto.vTotTrib, D("1.60"));
             EXPECT_EQ(d.Total.ICMSTot.vTotTrib, D("1.60"));
         }},
        {"tributos padrão da empresa",
         "update empresas set aliqfednacionalpadrao = 20, aliqestadualpadrao = 0, aliqmunicipalpadrao = 0", QString(),
         [](const TNFe& d) { EXPECT_EQ(d.Total.ICMSTot.vTotTrib, D("2.00")); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what an earlier case may have changed, deleting instalments and items before the
        // notes they belong to. The listed columns are those the cases alter on the company,
        // product and customer; a new case that alters another register column must have it reset
        // here too.
        banco->executar(QStringLiteral("delete from nota_saida_duplicata; delete from nota_saida_item; delete from "
                                       "nota_saida; delete from ibpt; update empresas set crt_codigo = 3, "
                                       "aliqfednacionalpadrao = null, aliqestadualpadrao = null, aliqmunicipalpadrao = "
                                       "null; update materiais set orm_codigo = 0, gtin = '7891234567895'; update "
                                       "clientes set cep_003 = 'CENTRO', uf = 'SP' where cli_001 = 6"));
        const int id = notaPronta(130);
        // replace() fills each %1 in the statement, three of them in the instalments case, and
        // leaves statements without a marker as they are.
        if (*c.sql)
            banco->executar(QString::fromUtf8(c.sql).replace(QStringLiteral("%1"), QString::number(id)));
        TVOZaNFe nfe;
        // Model and layout version must be set before the document is generated.
        nfe.Configuracoes().Geral().SetModeloDF(moNFe);
        nfe.Configuracoes().Geral().SetVersaoDF(ve400);
        const QString erro = gerar(id, nfe);
        EXPECT_EQ(erro, c.erro);
        if (erro.isEmpty() && c.verificar) {
            // Unlike those in the lambdas, this ASSERT sits in the test body, so a failure ends
            // the whole table.
            ASSERT_EQ(nfe.NotasFiscais().Count(), 1);
            // An NF-e access key has 44 digits, so this also shows that NumID comes without the
            // "NFe" prefix used in the XML's Id.
            EXPECT_EQ(nfe.NotasFiscais()[0].NumID().size(), 44);
            c.verificar(nfe.NotasFiscais()[0].NFe());
        }
    }
    // Nothing was written.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from nota_saida where codigo_numerico is not null or id_situacao <> 0")),
              QStringLiteral("0"));
}

}  // namespace
