// The Sweda STX sale on the emulated printer: each command of the receipt as the printer got it
// (written from the command table), the checks made before anything is sent, the texts that
// could break a field, the consumer identification, the cancellation with and without credit or
// debit receipts, and the printer's state decoded from its status letters and flag bytes.
#include "BancadaSwedaSTX.h"

#include <Bytes.h>

#include <gtest/gtest.h>

namespace tst_swedastx_cupom {

using ecfteste::BancadaSwedaSTX;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

const FalhaECF nenhuma{};

class SwedaSTXCupom : public ::testing::Test {
protected:
    explicit SwedaSTXCupom(char protocolo = 'F') : b(protocolo)
    {
        b.emu.decimais(3, 2);
        b.ativar();
        b.ecf.CarregaAliquotas();
        b.emu.limparComandos();
    }
    void abrir()
    {
        b.ecf.AbreCupom();
        b.emu.limparComandos();
    }
    void vender(const QString& aliquota, const QString& descricao = QStringLiteral("ARROZ"))
    {
        b.ecf.VendeItem(QStringLiteral("789"), descricao, aliquota, d("1.5"), d("2.99"), plat::Decimal(),
                        QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 0);
    }
    BancadaSwedaSTX b;
};

class SwedaSTXCupomProtocoloC : public SwedaSTXCupom {
protected:
    SwedaSTXCupomProtocoloC() : SwedaSTXCupom('C') {}
};

TEST_F(SwedaSTXCupomProtocoloC, ItemSemCampoDeArredondamento)
{
    b.ecf.SetArredondaItemMFD(true);
    abrir();
    vender(QStringLiteral("T01"));
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"02|1,500|789|2,99|UN|T18,00%|ARROZ"});
    EXPECT_FALSE(b.ecf.ArredondaItemMFD());
}

TEST_F(SwedaSTXCupom, ItensDescontosESubtotal)
{
    abrir();
    vender(QStringLiteral("T01"));
    b.ecf.SetArredondaItemMFD(true);
    vender(QStringLiteral("T02"));
    b.ecf.SetArredondaItemMFD(false);
    // Non-taxed codes go as given.
    vender(QStringLiteral("F1"));
    vender(QStringLiteral("I1"));
    // A "|" in a description would move every later field: it goes as "/", and control bytes as blanks.
    vender(QStringLiteral("T01"), QStringLiteral("FEIJAO|PRETO\x02\x03"));
    b.ecf.DescontoAcrescimoItemAnterior(d("10"), QStringLiteral("A"), QStringLiteral("%"), 0);
    b.ecf.DescontoAcrescimoItemAnterior(d("1.5"), QStringLiteral("D"), QStringLiteral("$"), 3);
    b.ecf.SubtotalizaCupom(d("-5"), QByteArray());
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{
                                "02|1,500|789|2,99|UN|T18,00%|ARROZ|T",
                                "02|1,500|789|2,99|UN|T12,00%|ARROZ|A",
                                "02|1,500|789|2,99|UN|F1|ARROZ|T",
                                "02|1,500|789|2,99|UN|I1|ARROZ|T",
                                "02|1,500|789|2,99|UN|T18,00%|FEIJAO/PRETO|T",
                                "03|10,00%",
                                "04|1,50|3",
                                "55|5,00",
                                "64",
                            }));
    b.emu.limparComandos();
    b.ecf.SubtotalizaCupom(plat::Decimal(), QByteArray());
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"64"});
}

TEST_F(SwedaSTXCupom, RecusadoAntesDeEnviar)
{
    abrir();
    const auto vende = [&](const char* qtd, const QString& aliquota) {
        return falhaDe([&] {
            b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), aliquota, d(qtd), d("1"), plat::Decimal(),
                            QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 0);
        });
    };
    EXPECT_EQ(vende("9999.001", QStringLiteral("T01")),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 9999.")}));
    EXPECT_EQ(vende("1", QStringLiteral("T09")),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota não encontrada: T09")}));
    EXPECT_TRUE(b.comandos().empty());
    EXPECT_EQ(vende("9999", QStringLiteral("T01")), nenhuma);
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"02|9999,000|1|1,00|UN|T18,00%|X|T"});
}

TEST_F(SwedaSTXCupom, ConsumidorSoComDocumento)
{
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678901"), QString(), QString());
    b.ecf.AbreCupom();
    vender(QStringLiteral("T01"));
    b.ecf.SubtotalizaCupom(plat::Decimal(), QByteArray());
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), "OBS|1\r\nDOIS", false, 0);
    b.ecf.FechaCupom("OBRIGADO", 0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"12|12345678901|||0", "01", "02|1,500|789|2,99|UN|T18,00%|ARROZ|T",
                                                     "64", "06|01|10,00|OBS/1\r\nDOIS", "07|OBRIGADO"}));
    EXPECT_EQ(b.emu.estado().COO, 1);

    // Without a document, no identification at either end.
    b.emu.limparComandos();
    b.ecf.Consumidor()->Zera();
    b.ecf.AbreCupom();
    b.ecf.FechaCupom(QByteArray(), 0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"01", "07|"}));
}

TEST_F(SwedaSTXCupom, CancelamentoComESemComprovantesDeCredito)
{
    // The receipt open: register L8 gives 00, so only "08" (the report close before it sends nothing).
    abrir();
    vender(QStringLiteral("T01"));
    b.emu.limparComandos();
    b.ecf.CancelaCupom(0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"34|L8", "08"}));
    EXPECT_EQ(b.emu.estado().cancelamentos, d("4.48"));

    // Two credit receipts after the last sale: each reversed ("52") between two closes, the first
    // close's refusal taken; then the sale itself.
    b.ecf.AbreCupom();
    vender(QStringLiteral("T01"));
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("5"), QByteArray(), false, 0);
    b.ecf.FechaCupom(QByteArray(), 0);
    b.emu.limparComandos();
    b.emu.ccds(2);
    EXPECT_EQ(falhaDe([&] { b.ecf.CancelaCupom(0); }), FalhaECF{});
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"34|L8", "07|", "52", "07|", "07|", "52", "07|", "08"}));
    EXPECT_EQ(b.emu.estado().COO, 5);
}

TEST_F(SwedaSTXCupom, EstadoPelasLetrasEBits)
{
    const struct {
        QByteArray dados;
        TVOZaECFEstado estado;
    } casos[] = {
        {QByteArray("AA") + QByteArray(5, '\0'), estLivre},
        {QByteArray("AC") + '\0' + '\x30' + QByteArray(3, '\0'), estPagamento},
        {QByteArray("AC") + '\0' + '\x10' + QByteArray(3, '\0'), estVenda},
        {QByteArray("AC") + QByteArray(5, '\0'), estDesconhecido},
        {QByteArray("AD") + QByteArray(5, '\0'), estNaoFiscal},
        {QByteArray("AE") + QByteArray(5, '\0'), estRelatorio},
        {QByteArray("AG") + QByteArray(5, '\0'), estRelatorio},
        {QByteArray("AI") + QByteArray(5, '\0'), estRelatorio},
        {QByteArray("AX") + QByteArray(5, '\0'), estDesconhecido},
        {QByteArray("BZ") + QByteArray(5, '\0'), estBloqueada},
        {QByteArray("CA") + QByteArray(5, '\0'), estRequerZ},
        {QByteArray("ZA") + QByteArray(5, '\0'), estDesconhecido},
        // a reply shorter than 18 bytes
        {QByteArray("AA") + QByteArray(4, '\0'), estDesconhecido},
    };
    for (const auto& c : casos) {
        b.emu.statusDados(c.dados);
        EXPECT_EQ(b.ecf.GetEstado(), c.estado) << c.dados.toHex(' ').constData();
    }
    b.ecf.SetMsgPoucoPapel(-1);
    b.emu.statusDados(QByteArray("AA") + '\x24' + QByteArray(4, '\0'));
    EXPECT_TRUE(b.ecf.GetGavetaAberta());
    EXPECT_TRUE(b.ecf.GetPoucoPapel());
    b.emu.statusDados(QByteArray("AA") + QByteArray(5, '\0'));
    EXPECT_FALSE(b.ecf.GetGavetaAberta());
    // Out of paper in the status flags.
    b.emu.statusDados(QByteArray("AA") + '\x40' + QByteArray(4, '\0'));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetEstado(); }), (FalhaECF{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}));

    b.ecf.Desativar();
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
}

TEST_F(SwedaSTXCupom, PapelPoucoEAcabado)
{
    int avisos = 0;
    b.ecf.OnMsgPoucoPapel = [&](TVOZaECFClass*) { ++avisos; };
    b.emu.definirPapel(ecfteste::EmuladorECF::Papel::Pouco);
    EXPECT_TRUE(b.ecf.GetPoucoPapel());
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    EXPECT_EQ(avisos, 1);

    // Out of paper the opening is refused with code 0125, which is the paper error, not another.
    b.emu.definirPapel(ecfteste::EmuladorECF::Papel::Acabou);
    const FalhaECF semPapel{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")};
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupom(); }), semPapel);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetEstado(); }), semPapel);
    EXPECT_EQ(b.emu.estado().COO, 0);
    // Paper errors ignored: the refusal passes as nothing.
    b.ecf.SetIgnorarErroSemPapel(true);
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupom(); }), nenhuma);

    b.emu.definirPapel(ecfteste::EmuladorECF::Papel::Normal);
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupom(); }), nenhuma);
    EXPECT_EQ(b.emu.estado().COO, 1);
}

TEST_F(SwedaSTXCupom, OperadorEAplicativo)
{
    b.ecf.IdentificaOperador(QStringLiteral("MARIA|DA SILVA SANTOS OLIVEIRA"));
    b.ecf.IdentificaPAF(QStringLiteral("PAF 1.0"), QStringLiteral("ABC"));
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"56|MARIA/DA SILVA SANTO",
                                                     "39|D|" + QByteArray("ABC").leftJustified(56) +
                                                         QByteArray("PAF 1.0").leftJustified(56)}));
    // The operator goes through the base's command, logged as every other.
    EXPECT_TRUE(b.log().contains("56|MARIA/DA SILVA SANTO"));
}

}  // namespace tst_swedastx_cupom
