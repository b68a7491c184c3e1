// The outgoing note's document as the list's component makes it, signed and checked against the
// NF-e schema (the mapping's table of cases is in core/tst_GerarNFeSaida.cpp).
#include "FixtureNFeSaida.h"

namespace {

using namespace testsupport;

using MapeamentoNFe = TesteNFeSaida;

// The document of the list's component, signed, passes the NF-e 4.00 schema.
TEST_F(MapeamentoNFe, DocumentoAssinadoValidaNoSchema)
{
    if (!TemSchemas())
        GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata)";
    const int id = notaPronta(140);
    banco->executar(QStringLiteral(
        "update nota_saida set transp_modalidade = 2, id_transportador = 3, numero_fatura = 'F9', info_complementar = "
        "'ENTREGAR PELA MANHA' where id_nota_saida = %1;"
        "insert into nota_saida_duplicata (id_nota_saida, item, id_empresa, numero_duplicata, data_vencimento, valor) "
        "values (%1, 1, 1, '001', current_date + 30, 10);"
        "insert into nota_saida_doc_referenciado (id_nota_saida, item, id_empresa, tipo_doc, chave_nfe) values (%1, 1, 1, "
        "'NFE', '35240311222333000181550010000000011000000010')")
                        .arg(id));
    RespondedorTeste r;
    auto l = lista(id);
    ASSERT_TRUE(l->b_config_nfe_ok);
    l->GerarNFe();
    NotaFiscal& n = l->VOZaNFe().NotasFiscais()[0];
    n.Assinar();
    EXPECT_NO_THROW(n.Validar()) << n.ErroValidacao().toStdString();
    EXPECT_EQ(n.NFe().Ide.NFref.Count(), 1);
}

}  // namespace
