// The request builders without a device: the sale request's keys, their order and when each is
// written; the cancellation and query requests; the rounding of the generator; the receipt's
// temporary file named from a 44-digit key only, readable by its owner only.
#include <AutorizarCFe.h>
#include <CancelarCFe.h>
#include <ConsultarCFe.h>
#include <GerarCFe.h>

#include <PastaPrograma.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using plat::Decimal;

// GoogleTest prints a std::string as readable text when a comparison fails, and it compares
// directly with a literal.
std::string s(const QString& t)
{
    return t.toStdString();
}

// Built from text because the number of decimals matters: D("0.00") is written to the request as
// 0.00, a default Decimal as 0.
Decimal D(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

// The program folder is a process-wide setting, so it is pointed at a temporary folder for each
// test and cleared afterwards.
class ConstrutoresCFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
    }
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }
    QTemporaryDir pasta;
};

// A product with its texts filled and its amounts left at zero. Tests of the optional keys start
// from here and set only the amounts they want to see written.
TProdutoCFe Produto()
{
    TProdutoCFe p;
    p.codigo = QStringLiteral("7");
    p.descricao = QStringLiteral("SUCO DE LARANJA");
    p.NCM = QStringLiteral("20091200");
    p.CFOP = QStringLiteral("5102");
    p.unidade = QStringLiteral("UN");
    p.arredTrunc = QStringLiteral("A");
    p.ICMS_Origem = QStringLiteral("0");
    p.ICMS_CSTCSOSN = QStringLiteral("102");
    p.PIS_CST = QStringLiteral("49");
    p.COFINS_CST = QStringLiteral("49");
    return p;
}

}  // namespace

// Empty texts and zero amounts drop out of the request, with exceptions the expected text pins
// down: the total, the quantity and the unit price are written even at zero, and codigo_anp even
// when empty.
TEST_F(ConstrutoresCFe, PedidoDeVendaSoComOQueTemValor)
{
    AutorizarCFe b;
    b.addGeral(1, QStringLiteral("P"), QString());
    b.addEmitente(QStringLiteral("11222333000181"), QStringLiteral("111222333444"), QString(), 1);
    b.addDestinatario(QString(), QString());
    // No number: no delivery at all.
    b.addLocalEntrega(QStringLiteral("RUA A"), QStringLiteral(" "), QStringLiteral("FUNDOS"), QStringLiteral("CENTRO"),
                      QStringLiteral("SAO PAULO"), QStringLiteral("SP"));
    // The first three are zero and leave no key, while the total stays and keeps its two decimals.
    b.addTotais(Decimal(), Decimal(), Decimal(), D("0.00"));
    b.addProduto(Produto());
    // A payment of zero is still listed; only its presence counts, not its value.
    b.addFormasPagto(1, D("0.00"), 999);
    b.gerarJson();
    EXPECT_EQ(s(b.Json().ToJSON()),
              "{\"NumeroCaixa\":1,\"Ambiente\":\"P\",\"Emit_CNPJ\":\"11222333000181\",\"Emit_InscEst\":\"111222333444\","
              "\"Emit_RegTrib\":1,\"totCFe\":0.00,\"SecProdutos\":[{\"Prod_Codigo\":\"7\",\"Prod_Descricao\":\"SUCO DE LARANJA\","
              "\"Prod_NCM\":\"20091200\",\"Prod_CFOP\":\"5102\",\"Prod_Unidade\":\"UN\",\"Prod_Quantidade\":0,"
              "\"Prod_Unitario\":0,\"Prod_ArredTrunc\":\"A\",\"ICMS_Origem\":\"0\",\"ICMS_CSTCSOSN\":\"102\",\"PIS_CST\":\"49\","
              "\"COFINS_CST\":\"49\",\"codigo_anp\":\"\"}],\"SecFormasPagtos\":[{\"formaPagto\":1,\"valor\":0.00,"
              "\"admCartao\":999}]}");
}

// The request built before sending is sent as it is; a value added after it is in the request sent.
TEST_F(ConstrutoresCFe, PedidoRefeitoQuandoMudaDepoisDeGerado)
{
    AutorizarCFe b;
    b.addGeral(1, QStringLiteral("P"), QString());
    b.addTotais(Decimal(), Decimal(), Decimal(), D("5.00"));
    b.gerarJson();
    // Kept for comparison: at this point the request has no payment.
    const QString gerado = b.Json().ToJSON();
    b.addFormasPagto(1, D("5.00"), 999);
    int sessao = 0, codigo = 0, numero = 0;
    QString mensagem, chave, serie, xml, tipo;
    QDateTime emissao;
    // No device in these tests: the request is made and the device is not reached.
    try {
        // The outcome of the call does not matter, so any exception is swallowed. What is checked
        // is the request the builder holds afterwards, which must have been built again before the
        // device was tried.
        b.transmitir(sessao, codigo, mensagem, chave, serie, numero, emissao, xml, tipo);
    } catch (const std::exception&) {
    }
    EXPECT_NE(s(b.Json().ToJSON()), s(gerado));
    // The payments close the request, so checking its end is enough to show that the late one got
    // in.
    EXPECT_TRUE(b.Json().ToJSON().endsWith(QStringLiteral("\"SecFormasPagtos\":[{\"formaPagto\":1,\"valor\":5.00,\"admCartao\":999}]}")))
        << s(b.Json().ToJSON());
}

// The key order is fixed by the builder and not by the calls: the issuer is added before the
// consumer here, yet the Dest_ keys come first. The whole text is compared, so a key that moves,
// appears or vanishes fails the test.
TEST_F(ConstrutoresCFe, PedidoDeVendaCompletoNaOrdemDasChaves)
{
    AutorizarCFe b;
    b.addGeral(1, QStringLiteral("P"), QStringLiteral("Obs"));
    b.addEmitente(QStringLiteral("11222333000181"), QStringLiteral("111222333444"), QStringLiteral("12345"), 3);
    b.addDestinatario(QStringLiteral("11144477735"), QStringLiteral("MARIA"));
    b.addLocalEntrega(QStringLiteral("RUA A"), QStringLiteral("10"), QString(), QStringLiteral("CENTRO"),
                      QStringLiteral("SAO PAULO"), QStringLiteral("SP"));
    b.addTotais(D("1.00"), D("0.50"), D("3.15"), D("20.00"));
    TProdutoCFe p = Produto();
    // Each amount keeps the decimals it was given: the quantity appears as 2.000 and the price as
    // 10.00.
    p.quantidade = D("2.000");
    p.unitario = D("10.00");
    p.descto = D("0.10");
    p.vTrib12741 = D("3.15");
    p.ICMS_Perc = D("18.00");
    p.ICMS_Valor = D("3.60");
    // Only the PIS base is set, so PIS_vBC appears alone, with no rate or value beside it.
    p.PIS_vBC = D("20.00");
    p.codigo_anp = QStringLiteral("210203001");
    b.addProduto(p);
    // No payment was added: the list is written as [] and its key is not dropped.
    b.gerarJson();
    EXPECT_EQ(s(b.Json().ToJSON()),
              "{\"NumeroCaixa\":1,\"Ambiente\":\"P\",\"InfAdicCFe\":\"Obs\",\"Dest_CNPJCPF\":\"11144477735\",\"Dest_Nome\":\"MARIA\","
              "\"Emit_CNPJ\":\"11222333000181\",\"Emit_InscMun\":\"12345\",\"Emit_InscEst\":\"111222333444\",\"Emit_RegTrib\":3,"
              "\"Logradouro\":\"RUA A\",\"Numero\":\"10\",\"Bairro\":\"CENTRO\",\"Municipio\":\"SAO PAULO\",\"Estado\":\"SP\","
              "\"DescSubtotal\":1.00,\"AcrescSubtotal\":0.50,\"vLei12741\":3.15,\"totCFe\":20.00,\"SecProdutos\":[{"
              "\"Prod_Codigo\":\"7\",\"Prod_Descricao\":\"SUCO DE LARANJA\",\"Prod_NCM\":\"20091200\",\"Prod_CFOP\":\"5102\","
              "\"Prod_Unidade\":\"UN\",\"Prod_Quantidade\":2.000,\"Prod_Unitario\":10.00,\"Prod_ArredTrunc\":\"A\","
              "\"Prod_Descto\":0.10,\"Prod_Trib12741\":3.15,\"ICMS_Origem\":\"0\",\"ICMS_CSTCSOSN\":\"102\",\"ICMS_Perc\":18.00,"
              "\"ICMS_Valor\":3.60,\"PIS_CST\":\"49\",\"PIS_vBC\":20.00,\"COFINS_CST\":\"49\",\"codigo_anp\":\"210203001\"}],"
              "\"SecFormasPagtos\":[]}");
}

TEST_F(ConstrutoresCFe, PedidosDeCancelamentoEDeConsulta)
{
    // The hour, minute and second 9, 7 and 3 show the zero padding of the day-first date,
    // 05/03/2026 09:07:03. The empty consumer document is written here as "", whereas the sale
    // request leaves its key out.
    CancelarCFe c;
    c.addGeral(1, QStringLiteral("P"), QStringLiteral("11222333000181"), QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)),
               QStringLiteral("35260311222333000181599000040190000011248101"), QString());
    c.gerarJson();
    EXPECT_EQ(s(c.Json().ToJSON()),
              "{\"Ambiente\":\"P\",\"NumeroCaixa\":1,\"Emit_CNPJ\":\"11222333000181\",\"DataHoraEmissao\":\"05/03/2026 09:07:03\","
              "\"ChaveAut\":\"35260311222333000181599000040190000011248101\",\"Dest_CNPJCPF\":\"\"}");
    // The session goes out as a number, without quotes.
    ConsultarCFe q;
    q.addGeral(QStringLiteral("P"), 4321);
    q.gerarJson();
    EXPECT_EQ(s(q.Json().ToJSON()), "{\"Ambiente\":\"P\",\"numSessao\":4321}");
}

TEST(ArredondarValorCFe, MeiosParaLongeDoZero)
{
    // The halves tell the rule apart from others: rounding to even would turn 0.125 into 0.12, and
    // truncation would turn 2.675 into 2.67. The negative case shows that halves move away from
    // zero and not upwards, -0.125 becoming -0.13. 0.004 and 12.0006 lie below the half and keep
    // two decimals in the result.
    struct Caso {
        const char* valor;
        const char* esperado;
    };
    for (const Caso& c : {Caso{"0.125", "0.13"}, Caso{"-0.125", "-0.13"}, Caso{"2.675", "2.68"}, Caso{"0.004", "0.00"},
                          Caso{"12.0006", "12.00"}, Caso{"0.055", "0.06"}}) {
        // Names the value in the failure message, since all cases share one assertion.
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(s(ArredondarValor(2, D(c.valor)).paraTexto()), c.esperado);
    }
    // With zero places the text has no decimal point; rounding to even would give 2.
    EXPECT_EQ(s(ArredondarValor(0, D("2.5")).paraTexto()), "3");
}

TEST(ArquivoTemporarioCFe, SoComChaveDe44DigitosEPrivado)
{
    QTemporaryDir pasta;
    // In order: a path, a key one digit short, a full key with the CFe prefix still on it, and an
    // empty text. The key becomes the file name, so anything but exactly 44 digits has to be
    // refused before a file is written.
    for (const char* chave : {"../../etc/passwd", "3526031122233300018159900004019000001124810", "CFe35260311222333000181599000040190000011248101", ""}) {
        SCOPED_TRACE(chave);
        try {
            GravarCFeTemporario(pasta.path(), QString::fromLatin1(chave), QStringLiteral("<CFe/>"));
            // Reached only if the call did not throw; the failure is recorded and the remaining
            // keys are still tried.
            ADD_FAILURE() << "gravado";
        } catch (const std::exception& e) {
            // The message repeats the refused key unchanged, even when it is empty.
            EXPECT_EQ(s(QString::fromUtf8(e.what())), s(QStringLiteral("Chave de acesso inválida: ") + QString::fromLatin1(chave)));
        }
    }
    const QString arquivo =
        GravarCFeTemporario(pasta.path(), QStringLiteral("35260311222333000181599000040190000011248101"), QStringLiteral("<CFe/>"));
    // The name is the bare key plus .xml, inside the folder passed in.
    EXPECT_EQ(s(arquivo), s(pasta.filePath(QStringLiteral("35260311222333000181599000040190000011248101.xml"))));
    // Masks out the owner's bits: an empty result means that neither the group nor others can read
    // or write the file.
    EXPECT_EQ(QFile::permissions(arquivo) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}
