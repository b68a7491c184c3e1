// The Yanco documents besides the receipt on the emulated printer: the managerial report opened by
// the day byte, its lines of 46 (a longer one and one with line breaks each sent a line a command),
// the linked receipt with a slip of five lines handed over at once and an unknown payment refused,
// FechaRelatorio by the document byte, the X by the day byte with the operator, the Z with the
// printer's fiscal memory after it, the drawer, summer time, the operator, and the fiscal-memory
// readings with their time-outs and the serial one that cannot send its range. Each command as the
// printer received it, a literal of the command tables.
#include <DriverComTempos.h>
#include "BancadaYanco.h"

#include <gtest/gtest.h>

namespace tst_yanco_documentos {

using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using yancoteste::erroYanco;
using D = plat::Decimal;

// The Yanco driver noting the time-out each exchange ran with.
using YancoComTempos = ecfteste::DriverComTempos<TVOZaECFYanco>;
using Bancada = yancoteste::BancadaYancoDe<YancoComTempos>;

QByteArray linha(const QByteArray& codigo, const QByteArray& texto)
{
    return codigo + texto.leftJustified(46, ' ');
}

// A receipt of 30.00 paid with the card (payment 02, which allows a linked receipt), closed.
void venderNoCartao(Bancada& b)
{
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PRATO"), QStringLiteral("01"), D(1), D(30), D(),
                    QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 0);
    b.ecf.SubtotalizaCupom(D(), {});
    b.ecf.EfetuaPagamento(QStringLiteral("02"), D(30), {}, false, 0);
    b.ecf.FechaCupom({}, 0);
}

TEST(DocumentosYanco, RelatorioGerencialPeloDiaELinhasDe46)
{
    const struct {
        bool diaPorAbrir;
        QByteArray abertura;
    } casos[] = {{true, "120"}, {false, "240" + QByteArray(13, ' ')}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.abertura.constData());
        Bancada b;
        if (c.diaPorAbrir)
            b.emu.estado().outros.insert(QStringLiteral("Yanco.Dia"), QStringLiteral("3"));
        b.ativar();
        b.ecf.AbreRelatorioGerencial(7);
        EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"25", c.abertura}));
        EXPECT_EQ(b.ecf.tempoDoInicio(c.abertura), 40);
        EXPECT_EQ(b.emu.documento(), '5');

        // 60 characters: the first 46, then the other 14; a text of two lines, a line each.
        b.emu.limparQuadros();
        const QByteArray sessenta = QByteArray("0123456789").repeated(6);
        b.ecf.LinhaRelatorioGerencial(sessenta, 0);
        b.ecf.LinhaRelatorioGerencial("TOTAL DO CAIXA\r\nCONFERIDO\n", 0);
        EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"2A0" + sessenta.left(46), linha("2A0", sessenta.mid(46)),
                                                       linha("2A0", "TOTAL DO CAIXA"), linha("2A0", "CONFERIDO")}));

        b.emu.limparQuadros();
        b.ecf.FechaRelatorio();
        EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"25", "2C"}));
        EXPECT_EQ(b.ecf.tempoDoInicio("2C"), 40);
        EXPECT_EQ(b.emu.documento(), '0');
    }
}

TEST(DocumentosYanco, CupomVinculadoComComprovanteDeCincoLinhas)
{
    Bancada b;
    b.ativar();
    // No payment of that index: refused before the printer is asked to open anything.
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupomVinculado(QString(), QStringLiteral("09"), QString(), D(30)); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de Pagamento: 09 não foi cadastrada.")}));
    EXPECT_FALSE(b.emu.comandos().contains("132"));

    venderNoCartao(b);
    b.emu.limparQuadros();
    b.ecf.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("02"), QString(), D(30));
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"132"});
    EXPECT_EQ(b.ecf.tempoDoInicio("132"), 40);

    // The slip as the card manager gives it, whole in one call.
    b.emu.limparQuadros();
    b.ecf.LinhaCupomVinculado("REDE\nCARTAO 777\nVALOR APROVADO: 30,00\n\nTRANSACAO APROVADA MEDIANTE USO DE SENHA PESSOAL\n");
    EXPECT_EQ(b.emu.comandos(),
              (QList<QByteArray>{linha("2B0", "REDE"), linha("2B0", "CARTAO 777"), linha("2B0", "VALOR APROVADO: 30,00"),
                                 linha("2B0", ""), "2B0" "TRANSACAO APROVADA MEDIANTE USO DE SENHA PESSO",
                                 linha("2B0", "AL")}));
    b.ecf.FechaRelatorio();
    EXPECT_EQ(b.emu.comandos().mid(6), (QList<QByteArray>{"25", "2C"}));
    EXPECT_EQ(b.emu.documento(), '0');
    // The printer links one receipt to a sale.
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("02"), QString(), D(30)); }),
              erroYanco(QStringLiteral("Última função não permite a execução deste comando")));
}

// During a receipt with items (document byte "2") the close is the receipt's, with a blank message;
// the printer refuses it until the receipt is paid.
TEST(DocumentosYanco, FechaRelatorioComCupomAberto)
{
    Bancada b;
    b.ativar();
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PRATO"), QStringLiteral("01"), D(1), D(30), D(),
                    QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 0);
    b.emu.limparQuadros();
    EXPECT_EQ(falhaDe([&] { b.ecf.FechaRelatorio(); }), erroYanco(QStringLiteral("Função não permitida sem totalização")));
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"25", "1600" + QByteArray(168, ' ')}));
    EXPECT_EQ(b.ecf.tempoDoInicio("1600"), 40);
    EXPECT_EQ(b.emu.documento(), '2');
}

TEST(DocumentosYanco, LeituraXPeloDiaEReducaoZ)
{
    const struct {
        bool diaPorAbrir;
        const char* operador;
        QByteArray comando;
    } casos[] = {
        {true, "ANA", "121"},
        {false, "ANA", "241" "ANA          "},
        {false, "", "241" "             "},
        {false, "MARIA APARECIDA", "241" "MARIA APARECI"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando.constData());
        Bancada b;
        if (c.diaPorAbrir)
            b.emu.estado().outros.insert(QStringLiteral("Yanco.Dia"), QStringLiteral("3"));
        b.ativar();
        b.ecf.SetOperador(QString::fromLatin1(c.operador));
        b.ecf.LeituraX();
        EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"25", c.comando}));
        EXPECT_EQ(b.ecf.tempoDoInicio(c.comando.left(3)), 40);
        EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    }

    // The Z: CRZ up, the day's totals into the grand total, kept in the printer's state file.
    Bancada b;
    b.ativar();
    venderNoCartao(b);
    b.emu.limparQuadros();
    b.ecf.SetOperador(QStringLiteral("ANA"));
    b.ecf.ReducaoZ(QDateTime());
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"221" "ANA          "});
    EXPECT_EQ(b.ecf.tempoDoInicio("221"), 40);
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(b.tmp.filePath(QStringLiteral("yanco.estado")));
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.grandeTotal, D(30));
    EXPECT_TRUE(e.outros.contains(QStringLiteral("Yanco.MF.0001")));
    EXPECT_EQ(b.ecf.GetEstado(), estBloqueada);
    EXPECT_EQ(b.ecf.GetGrandeTotal(), D(30));
}

TEST(DocumentosYanco, GavetaHorarioDeVeraoEOperador)
{
    Bancada b;
    b.ativar();
    b.ecf.AbreGaveta();
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"26"});
    EXPECT_EQ(b.relogio.quantas(100), 1);
    EXPECT_TRUE(b.ecf.GetGavetaAberta());

    // Off: "081" turns it on; asked on, nothing more; asked off, "080".
    b.emu.limparQuadros();
    b.ecf.MudaHorarioVerao();
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"34070", "081"}));
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
    b.emu.limparQuadros();
    b.ecf.MudaHorarioVerao(true);
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"34070"});
    b.emu.limparQuadros();
    b.ecf.MudaHorarioVerao(false);
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"34070", "34070", "080"}));
    EXPECT_FALSE(b.ecf.GetHorarioVerao());

    b.emu.limparQuadros();
    b.ecf.IdentificaOperador(QStringLiteral("JOSÉ"));
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"11" "JOS\xC9         "});
    EXPECT_EQ(b.emu.estado().outros.value(QStringLiteral("Yanco.Operador")), QStringLiteral("JOSÉ"));

    b.emu.limparQuadros();
    b.ecf.CancelaImpressaoCheque();
    EXPECT_TRUE(b.emu.comandos().isEmpty());
}

TEST(DocumentosYanco, LeiturasDaMemoriaFiscalETempos)
{
    Bancada b;
    b.ativar();
    const QDateTime de(QDate(2026, 12, 1), QTime(10, 0)), ate(QDate(2026, 12, 20), QTime(8, 0));
    b.ecf.LeituraMemoriaFiscal(1, 50, false);
    b.ecf.LeituraMemoriaFiscal(de, ate, true);
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"28" "000000000000" "0001" "0050" "1",
                                                   "28" "011226" "201226" "00000000" "0"}));
    // 1 to 50: 49 + 10; 1 to 20 December: 19 days + 10.
    EXPECT_EQ(b.ecf.tempoDoInicio("28000000000000"), 59);
    EXPECT_EQ(b.ecf.tempoDoInicio("28011226"), 29);
    EXPECT_EQ(b.ecf.TimeOut(), 1);

    // Reversed dates: the printer's refusal.
    EXPECT_EQ(falhaDe([&] { b.ecf.LeituraMemoriaFiscal(ate, de, false); }), erroYanco(QStringLiteral("Hora / Data inválida")));
}

TEST(DocumentosYanco, LeituraSerialSemFaixa)
{
    Bancada b;
    b.ativar();
    venderNoCartao(b);
    b.ecf.ReducaoZ(QDateTime());
    b.emu.limparQuadros();
    QStringList linhas{QStringLiteral("de antes")};
    b.ecf.LeituraMemoriaFiscalSerial(1, 50, linhas, false);
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"2F"});
    // TimeOut + 49 / 5, truncated.
    EXPECT_EQ(b.ecf.tempoDoInicio("2F"), 10);
    ASSERT_EQ(linhas.size(), 2) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("LEITURA DA MEMORIA FISCAL"));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Z 0001 "))) << linhas[1].toStdString();
    EXPECT_TRUE(b.log().contains("LeituraMemoriaFiscalSerial: a faixa pedida (reduções 1 a 50) não foi enviada"))
        << b.log().toStdString();
}

}  // namespace tst_yanco_documentos
