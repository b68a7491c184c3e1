// The ECF route with the terminal's fiscal printer set to the NCR 7167/7197, on its emulated printer
// and the test database: a sale with taxed, exempt, non-taxed and substituted items, a discount and
// two payments, what the printer keeps afterwards; its cancellation; and a closing whose reply comes
// garbled, which leaves the sale not recorded as printed.
#include "FixtureECF.h"

#include <EmuladorNCR.h>
#include <RelogioSemPausas.h>

#include <Relogio.h>

namespace {

using testsupport::EmissaoECF;
using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoECFNCR : public EmissaoECF {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        emu.reset();
        plat::DefinirRelogio(&relogio);
        inteiro("CBECFMODELO", int(ecfNCR));
        ecfteste::EstadoFiscalEmulado e;
        e.diaMovimento = QDate::currentDate();
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), D(), false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), D(), true};
        e.formasPagamento[3] = {QStringLiteral("Ticket"), D(), false};
        e.gravar(arquivoNCR());
        ncr = std::make_unique<ecfteste::EmuladorNCR>(kCOM, arquivoNCR());
    }
    void TearDown() override
    {
        ncr.reset();
        plat::DefinirRelogio(nullptr);
        EmissaoECF::TearDown();
    }
    QString arquivoNCR() const { return pasta.filePath(QStringLiteral("ncr.estado")); }
    ecfteste::EstadoFiscalEmulado estadoNCR() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivoNCR());
        return e;
    }
    // The parameter blocks of the receipt's commands, in order: opening, items, subtotal and its
    // discount, payments, closing, cancellation.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const QByteArray& p : ncr->pacotes()) {
            const int c = quint8(p.at(2));
            if (c == 21 || c == 30 || c == 36 || c == 38 || c == 40 || c == 42 || c == 22 || c == 37)
                r << QByteArray::number(c) + ":" + p.mid(4, quint8(p.at(3)));
        }
        return r;
    }
    std::string cancelar(int venda)
    {
        try {
            GerarECF g;
            g.esperaTrava = std::chrono::milliseconds(50);
            const bool ok = g.Cancelar(venda, 1);
            return (ok ? QStringLiteral("true") : QStringLiteral("false ") + g.mensagem).toStdString();
        } catch (const std::exception& e) {
            return std::string("ERRO ") + e.what();
        }
    }

    testsupport::RelogioSemPausas relogio;
    std::unique_ptr<ecfteste::EmuladorNCR> ncr;
};

TEST_F(EmissaoECFNCR, VendaComAliquotasDescontoEDoisPagamentos)
{
    criarVenda(1, {{1, "2", "10.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "4.00"}, {7, "1", "6.00"}},
               {{3, "20.00"}, {1, "6.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    const QList<QByteArray> c = documento();
    ASSERT_EQ(c.size(), 11) << c.join(' ').toStdString();
    EXPECT_EQ(c[0], "21:4\\");
    // Taxed at 18 %, exempt, not taxed, substituted, taxed at 12 %: each at the sale's unit price.
    EXPECT_TRUE(c[1].startsWith("30:1\\REFRIGERANTE LATA\\2\\UN\\5\\10\\1\\18,00\\")) << c[1].toStdString();
    EXPECT_TRUE(c[2].endsWith("\\1\\UN\\3\\3\\2\\0,00\\")) << c[2].toStdString();
    EXPECT_TRUE(c[3].endsWith("\\1\\UN\\5\\5\\4\\0,00\\")) << c[3].toStdString();
    EXPECT_TRUE(c[4].endsWith("\\1\\UN\\4\\4\\3\\0,00\\")) << c[4].toStdString();
    EXPECT_TRUE(c[5].endsWith("\\1\\UN\\6\\6\\1\\12,00\\")) << c[5].toStdString();
    EXPECT_EQ(c[6], "38:2\\");
    EXPECT_EQ(c[7], "36:");
    EXPECT_TRUE(c[8].startsWith("42:03\\1\\20\\")) << c[8].toStdString();
    EXPECT_TRUE(c[9].startsWith("42:01\\1\\6\\")) << c[9].toStdString();
    EXPECT_EQ(c[10], "22:");

    const ecfteste::EstadoFiscalEmulado e = estadoNCR();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.outros.value(QStringLiteral("NCR.Documento")).left(2), QStringLiteral("15"));
    EXPECT_EQ(e.vendaBruta, d("28"));
    EXPECT_EQ(e.descontos, d("2"));
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("8"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("6"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I1")), d("3"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N1")), d("5"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F1")), d("4"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("6"));
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "tipofiscal"), "ECF");

    // And cancelled: the last receipt of this printer.
    ncr->limparPacotes();
    EXPECT_EQ(cancelar(1), "true");
    EXPECT_EQ(documento().value(0), "37:");
    EXPECT_EQ(estadoNCR().cancelamentos, d("26"));
    EXPECT_EQ(estadoNCR().totais.value(QStringLiteral("01")), D());
}

// A serial number shorter than the printer's field comes padded with blanks, and the sale keeps it
// trimmed: the receipt is still this printer's and can be cancelled.
TEST_F(EmissaoECFNCR, SerieComBrancosNoFimAindaCancelaOCupom)
{
    ncr->identidade.numSerie = "NC0107000000001234  ";
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    ncr->limparPacotes();
    EXPECT_EQ(cancelar(1), "true");
    EXPECT_EQ(documento().value(0), "37:");
}

TEST_F(EmissaoECFNCR, FechamentoComRespostaRuimNaoFicaComoImpresso)
{
    criarVenda(1, {{1}}, {{1, "10.00"}});
    ncr->falharConsulta(22, ecfteste::FalhaNCR::corrompida(), 1, 3);
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false ", 0), 0u) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    // The printer closed it once; nothing was printed twice.
    const ecfteste::EstadoFiscalEmulado e = estadoNCR();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.vendaBruta, d("10"));
    EXPECT_EQ(ncr->executados().count(22), 1);
}

}  // namespace
