// A sale through the fiscal-printer component set to ecfMecaf, on the emulated printer: items at a
// rate and exempt, not taxed and substituted, a discount on the subtotal and two payments; the
// printer's state file afterwards; a receipt cancelled; and a garbled reply to the close never
// taken for a closed receipt.
#include "EmuladorMecaf.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_mecaf_componente {

using ecfteste::EmuladorMecaf;
using ecfteste::falhaDe;

plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

class MecafComponente : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::DefinirRelogio(&relogio);
        ecfteste::EstadoFiscalEmulado e;
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), {}, false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), {}, true};
        e.gravar(arquivo());
        emu = std::make_unique<EmuladorMecaf>(9, arquivo());
        RegistrarDriversECFFamilia2();
        ecf.SetModelo(ecfMecaf);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetReTentar(false);
        ecf.Ativar();
    }
    void TearDown() override
    {
        ecf.Desativar();
        emu.reset();
        plat::DefinirRelogio(nullptr);
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("mecaf.estado")); }
    ecfteste::EstadoFiscalEmulado salvo() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    void vender()
    {
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("REFRIGERANTE LATA"), QStringLiteral("18,00"), d("2"), d("5.00"));
        ecf.VendeItem(QStringLiteral("7"), QStringLiteral("SUCO NATURAL"), QStringLiteral("T2"), d("1"), d("6.00"));
        ecf.VendeItem(QStringLiteral("2"), QStringLiteral("AGUA MINERAL"), QStringLiteral("II"), d("1"), d("3.00"));
        ecf.VendeItem(QStringLiteral("3"), QStringLiteral("CAFE EXPRESSO"), QStringLiteral("NN"), d("1"), d("5.00"));
        ecf.VendeItem(QStringLiteral("4"), QStringLiteral("CERVEJA LONG NECK"), QStringLiteral("FF"), d("1"), d("8.00"));
        ecf.SubtotalizaCupom(d("-2"));
        ecf.EfetuaPagamento(QStringLiteral("02"), d("20.00"));
        ecf.EfetuaPagamento(QStringLiteral("01"), d("10.00"));
    }

    ecfteste::PortasCOMIsoladas portas;
    testsupport::RelogioSemPausas relogio;
    QTemporaryDir dir;
    std::unique_ptr<EmuladorMecaf> emu;
    TVOZaECF ecf;
};

TEST_F(MecafComponente, VendaEmitidaECancelada)
{
    vender();
    ecf.FechaCupom(QStringLiteral("Obrigado"));
    EXPECT_EQ(ecf.NumCupom(), QStringLiteral("000001"));
    EXPECT_EQ(ecf.Estado(), estLivre);

    std::vector<QByteArray> itens;
    for (const QByteArray& c : emu->comandos())
        if (c.startsWith("11"))
            itens.push_back(c.mid(20, 3));
    EXPECT_EQ(itens, (std::vector<QByteArray>{"T01", "T02", "I00", "N00", "F00"}));

    const auto e = salvo();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T02")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I00")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N00")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F00")), d("8.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    EXPECT_EQ(e.grandeTotal, d("30.00"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));

    // The last receipt is cancelled.
    ecf.CancelaCupom();
    EXPECT_EQ(salvo().COO, 2);
    EXPECT_EQ(salvo().cancelamentos, d("30.00"));
}

TEST_F(MecafComponente, FechamentoRuimNaoFechaOCupom)
{
    vender();
    emu->roteirizar("08", ecfteste::EmuladorECF::RespostaRoteiro::com("\x02\x7F\x7F\x03"));
    const auto f = falhaDe([&] { ecf.FechaCupom(); });
    EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(f.mensagem, QStringLiteral("Erro retornado pela Impressora: Mecaf\n\nResposta inválida: [127][127]"));
    // The printer still holds the receipt open, paid, and the close can be sent again.
    EXPECT_EQ(ecf.Estado(), estPagamento);
    EXPECT_EQ(salvo().COO, 1);
    EXPECT_TRUE(salvo().totais.isEmpty());
    ecf.FechaCupom();
    EXPECT_EQ(salvo().grandeTotal, d("30.00"));
}

// The day's other documents: a linked receipt after the card payment, a withdrawal and a supply by
// description, a managerial report, X and Z, and the printer's memory afterwards.
TEST_F(MecafComponente, DocumentosDoDiaEReducaoZ)
{
    vender();
    ecf.FechaCupom();
    ecf.CupomVinculado(QString(), QStringLiteral("02"), d("20.00"), QStringList{QStringLiteral("COMPROVANTE TEF")});
    QString suprimento = QStringLiteral("SUPRIMENTO");
    ecf.ProgramaComprovanteNaoFiscal(suprimento, QString(), QString());
    ecf.Suprimento(d("50.00"), QByteArray(), QStringLiteral("SUPRIMENTO"), QStringLiteral("Dinheiro"));
    ecf.Sangria(d("15.00"), QByteArray(), QStringLiteral("SANGRIA"), QStringLiteral("Dinheiro"));
    ecf.RelatorioGerencial(QStringList{QStringLiteral("Fechamento de caixa")});
    ecf.LeituraX();

    std::vector<QByteArray> docs;
    for (const QByteArray& c : emu->comandos())
        if (c == "20" || c == "22" || c == "21" || c == "151" || c == "150" || c.startsWith("23"))
            docs.push_back(c);
    EXPECT_EQ(docs, (std::vector<QByteArray>{"20", "21", "22", "2317000000000005000&000000000000000", "21", "22",
                                             "2316000000000001500&000000000000000", "21", "151", "21", "150"}));
    auto e = salvo();
    EXPECT_EQ(e.naoFiscais.value(17).total, d("50.00"));
    EXPECT_EQ(e.naoFiscais.value(16).total, d("15.00"));
    EXPECT_EQ(ecf.Estado(), estLivre);

    const int coo = e.COO;
    ecf.ReducaoZ();
    e = salvo();
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_EQ(e.COO, coo + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_TRUE(e.vendaBruta.ehZero());
    EXPECT_TRUE(e.descontos.ehZero());
    EXPECT_EQ(e.grandeTotal, d("30.00"));
    EXPECT_EQ(ecf.Estado(), estBloqueada);
}

// A register 84 that does not read, met by the close that ends a cancellation: the cancellation
// reports it and nothing is taken as closed.
TEST_F(MecafComponente, CancelamentoComRegistro84Ilegivel)
{
    vender();
    ecf.FechaCupom();
    emu->registrador(84, "G7");
    const auto f = falhaDe([&] { ecf.CancelaCupom(); });
    EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(f.mensagem, QStringLiteral("Erro retornado pela Impressora: Mecaf\n\nResposta inválida: G7"));
    EXPECT_EQ(emu->comandos().back(), "34M84");
}

}  // namespace tst_mecaf_componente
