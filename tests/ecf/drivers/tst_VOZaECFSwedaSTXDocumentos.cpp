// The Sweda STX documents on the emulated printer: management reports by index, report text in
// parts (embedded bar codes on their own, long texts at a line feed, "|" kept in the line), the
// bar-code and formatting tags, the Z with a clock limited to the printer's and its one retry after
// a receipt left open, the cheque fields, the paper cut by protocol letter and the cheque reader's
// line, whole for the caller and masked in the log.
#include "BancadaSwedaSTX.h"

#include <Bytes.h>
#include <VOZaECFTabelas.h>
#include <VOZaPosPrinterTipos.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

namespace tst_swedastx_documentos {

using ecfteste::BancadaSwedaSTX;

class SwedaSTXDocumentos : public ::testing::Test {
protected:
    SwedaSTXDocumentos() { b.ativar(); }
    // The commands carried out since the last call, without the register and status queries.
    std::vector<QByteArray> enviados()
    {
        std::vector<QByteArray> r;
        for (const QByteArray& c : b.comandos())
            if (!c.startsWith("34"))
                r.push_back(c);
        b.emu.limparComandos();
        return r;
    }
    BancadaSwedaSTX b;
};

TEST_F(SwedaSTXDocumentos, RelatorioGerencialPeloIndice)
{
    b.emu.registrador("F1", QByteArray("LEITURA X").leftJustified(26, ' ') +
                                QByteArray("FECHAMENTO DE CAIXA").leftJustified(26, ' ') +
                                QByteArray("TEF").leftJustified(26, ' '));
    for (int indice : {0, 1}) {
        b.ecf.AbreRelatorioGerencial(indice);
        EXPECT_EQ(enviados(), std::vector<QByteArray>{"43|FECHAMENTO DE C"}) << indice;
        b.ecf.FechaRelatorio();
        EXPECT_EQ(enviados(), std::vector<QByteArray>{"07|"});
    }
    // Index 05 is not in the printer's table: refused before anything is sent.
    try {
        b.ecf.AbreRelatorioGerencial(5);
        ADD_FAILURE();
    } catch (const EVOZaECFErro& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Relatório Gerencial: 05 não foi cadastrado."));
    }
    EXPECT_TRUE(enviados().empty());
    // With no report open the closing only asks the state.
    b.ecf.FechaRelatorio();
    EXPECT_TRUE(enviados().empty());
}

TEST_F(SwedaSTXDocumentos, TextoDoRelatorioEmPartes)
{
    b.emu.registrador("F1", QByteArray("LEITURA X").leftJustified(26, ' ') + QByteArray("TEF").leftJustified(26, ' '));
    b.ecf.AbreRelatorioGerencial(2);
    b.emu.textosRelatorio();

    // Three lines go as one text; a "|" of the slip is printed as "/", not taken as a field's end.
    b.ecf.LinhaRelatorioGerencial("LINHA 1\nCARTAO|1234\nLINHA 3", 0);
    EXPECT_EQ(b.emu.textosRelatorio(), std::vector<QByteArray>{"25|LINHA 1\nCARTAO/1234\nLINHA 3\n"});

    // A bar code between two paragraphs: text, the bar-code command alone, text.
    const QByteArray barras = b.ecf.TraduzirTagBloco("<ean13>", "789");
    b.ecf.LinhaRelatorioGerencial("ANTES\n" + barras + "DEPOIS\n", 0);
    EXPECT_EQ(b.emu.textosRelatorio(),
              (std::vector<QByteArray>{"25|ANTES\n", "10|C|000000000789|1|16|2|0|A|0", "25|DEPOIS\n"}));

    // 30 lines of 48 characters: the first part ends at the last line feed within 1190 characters.
    QByteArray longo;
    for (int i = 0; i < 30; ++i)
        longo += QByteArray(47, char('A' + i % 26)) + '\n';
    b.emu.limparComandos();
    b.ecf.LinhaRelatorioGerencial(longo, 0);
    const auto partes = b.emu.textosRelatorio();
    ASSERT_EQ(partes.size(), 2u);
    EXPECT_EQ(partes[0], "25|" + longo.left(24 * 48));
    EXPECT_EQ(partes[1], "25|" + longo.mid(24 * 48));
    // 24 line feeds take six seconds to print: the driver waits for the end of printing (status
    // polls after the part); 6 line feeds do not.
    const auto quadros = b.quadros();
    const auto primeiro = std::find(quadros.begin(), quadros.end(), partes[0]);
    ASSERT_NE(primeiro, quadros.end());
    EXPECT_EQ(*(primeiro + 1), "34");
    const auto segundo = std::find(quadros.begin(), quadros.end(), partes[1]);
    EXPECT_TRUE(segundo + 1 == quadros.end() || *(segundo + 1) != "34");
}

TEST_F(SwedaSTXDocumentos, EtiquetasECodigosDeBarras)
{
    const struct {
        const char* tag;
        const char* conteudo;
        QByteArray esperado;
    } casos[] = {
        {"<ean13>", "789", "\x02" "10|C|000000000789|1|16|2|0|A|0\x03"},
        {"<ean8>", " 12 ", "\x02" "10|D|0000012|1|16|2|0|A|0\x03"},
        {"<upca>", "1", "\x02" "10|A|00000000001|1|16|2|0|A|0\x03"},
        {"<code39>", "ABC", "\x02" "10|E|ABC|1|16|2|0|A|0\x03"},
        {"<code128>", "ABC", "\x02" "10|J|ABC|1|16|2|0|A|0\x03"},
        {"<qualquer>", "ABC", "ABC"},
    };
    for (const auto& c : casos)
        EXPECT_BYTES(b.ecf.TraduzirTagBloco(c.tag, c.conteudo), c.esperado) << c.tag;
    // Height 50 is limited to 32, width 0 is 2; the code printed under the bars is "2".
    b.dono.barras.Altura = 50;
    b.dono.barras.LarguraLinha = 0;
    b.dono.barras.MostrarCodigo = true;
    EXPECT_BYTES(b.ecf.TraduzirTagBloco("<inter>", "12"), "\x02" "10|F|12|1|32|2|2|A|0\x03");
    b.dono.barras.Altura = 1;
    b.dono.barras.LarguraLinha = 9;
    EXPECT_BYTES(b.ecf.TraduzirTagBloco("<inter>", "12"), "\x02" "10|F|12|1|3|5|2|A|0\x03");

    EXPECT_BYTES(b.ecf.TraduzirTag("<e>"), "\x16\xAB");
    EXPECT_BYTES(b.ecf.TraduzirTag("<N>"), "\x16\xA7");
    EXPECT_BYTES(b.ecf.TraduzirTag("<s>"), "\x16\xA3");
    EXPECT_BYTES(b.ecf.TraduzirTag("<c>"), "\x16\x41");
    EXPECT_BYTES(b.ecf.TraduzirTag("</s>"), "\x16\xAF");
    EXPECT_BYTES(b.ecf.TraduzirTag("<i>"), "");
}

TEST(SwedaSTXProtocoloE, Code128ECorteSoPelaLetra)
{
    BancadaSwedaSTX d('D');
    d.ativar();
    d.ecf.CortaPapel(true);
    EXPECT_EQ(d.comandos(), std::vector<QByteArray>{"62"});

    BancadaSwedaSTX e('E');
    e.ativar();
    EXPECT_BYTES(e.ecf.TraduzirTagBloco("<code128>", "ABC"), "");
    EXPECT_BYTES(e.ecf.TraduzirTagBloco("<code93>", "ABC"), "");
    e.ecf.CortaPapel(true);
    e.ecf.CortaPapel(false);
    EXPECT_EQ(e.comandos(), (std::vector<QByteArray>{"62|1", "62|2"}));
}

TEST_F(SwedaSTXDocumentos, ReducaoZComRelogioLimitado)
{
    b.emu.registrador("I8", "25/12/2024 13:45:10 ");
    b.ecf.ReducaoZ(QDateTime(QDate(2024, 12, 25), QTime(13, 55, 10)));
    EXPECT_EQ(enviados(), std::vector<QByteArray>{"16|25/12/2024|13:50:10"});
}

TEST_F(SwedaSTXDocumentos, ReducaoZSemData)
{
    b.ecf.ReducaoZ(QDateTime());
    EXPECT_EQ(enviados(), std::vector<QByteArray>{"16"});
}

TEST_F(SwedaSTXDocumentos, ReducaoZComCupomAbertoTentaUmaVez)
{
    // The receipt left open is cancelled and the Z asked again.
    b.ecf.AbreCupom();
    enviados();
    b.ecf.ReducaoZ(QDateTime());
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"16", "08", "16"}));

    // Refused again after the cancellation: the second refusal ends it, no third try.
    b.ecf.AbreCupom();
    b.emu.quandoChegar("16", [&] {});
    b.emu.quandoChegar("16", [&] { b.emu.erro("0058"); });
    enviados();
    EXPECT_THROW(b.ecf.ReducaoZ(QDateTime()), EVOZaECFSemResposta);
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"16", "08"}));
}

TEST_F(SwedaSTXDocumentos, RelogioAcertadoNoCodigo216)
{
    // A state the driver does not know: the X reading is refused with code 216 (the printer's date
    // far ahead of its last document), so the printer takes the computer's clock.
    b.emu.statusDados(QByteArray("XA") + QByteArray(5, '\0'));
    b.emu.quandoChegar("15", [&] { b.emu.erro("0216"); });
    b.emu.quandoChegar("23|", [&] { b.emu.statusDados(QByteArray()); });
    b.ecf.CorrigeEstadoErro(false);
    // The refused X is no command carried out: every frame that came in, without the queries.
    std::vector<QByteArray> c;
    for (const QByteArray& q : b.quadros())
        if (!q.startsWith("34"))
            c.push_back(q);
    const auto x = std::find(c.begin(), c.end(), QByteArray("15"));
    ASSERT_NE(x, c.end());
    ASSERT_NE(x + 1, c.end());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^23\\|\\d\\d/\\d\\d/\\d{4}\\|\\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromLatin1(*(x + 1)))
                    .hasMatch())
        << (x + 1)->constData();
}

TEST_F(SwedaSTXDocumentos, ChequeComBancoNaoNumerico)
{
    b.ecf.ImprimeCheque(QStringLiteral("BB"), plat::Decimal::deMantissa(1250, 2), QStringLiteral("JOSÉ DA SILVA"),
                        QStringLiteral("SÃO PAULO"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QStringLiteral("OBS"));
    const auto c = enviados();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_BYTES(c[0], "14|001|12,50|" + QByteArray("Real").leftJustified(20, ' ') + '|' +
                           QByteArray("Reais").leftJustified(20, ' ') + '|' +
                           QByteArray("JOS\xC9 DA SILVA").leftJustified(80, ' ') + '|' +
                           QByteArray("S\xC3O PAULO").leftJustified(30, ' ') + "|05/03/2024|N|N|OBS");
}

TEST_F(SwedaSTXDocumentos, LeituraCMC7)
{
    b.emu.cmc7("<00100010<0010000015>000000000001");
    EXPECT_BYTES(b.ecf.LeituraCMC7(), "<00100010<0010000015>000000000001");
    EXPECT_EQ(enviados(), std::vector<QByteArray>{"24|1|0|1000"});
    // The log keeps the line's shape, not the customer's account.
    const QByteArray log = b.log();
    EXPECT_FALSE(log.contains("0010000015"));
    EXPECT_TRUE(log.contains("<********<**********>************"));
}

TEST_F(SwedaSTXDocumentos, NaoFiscalGavetaEVerao)
{
    b.emu.registrador("C4", " " + QByteArray("SANGRIA").leftJustified(19, ' ') + " " +
                                QByteArray("SUPR|IMENTO").leftJustified(19, ' '));
    b.ecf.AbreNaoFiscal(QString(), QString(), QString());
    b.ecf.RegistraItemNaoFiscal(QStringLiteral("02"), plat::Decimal::deMantissa(500, 2), QByteArray());
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"20", "21|SUPR/IMENTO|5,00"}));
    try {
        b.ecf.RegistraItemNaoFiscal(QStringLiteral("07"), plat::Decimal(1), QByteArray());
        ADD_FAILURE();
    } catch (const EVOZaECFErro& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Indice não encontrado!"));
    }
    EXPECT_TRUE(enviados().empty());
    b.ecf.FechaNaoFiscal(QByteArray(), 0);
    enviados();

    b.emu.registrador("I8", "25/12/2024 13:45:10V");
    b.ecf.MudaHorarioVerao();
    b.ecf.MudaHorarioVerao(true);
    b.ecf.CancelaImpressaoCheque();
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"35|N", "35|S", "47"}));
}

}  // namespace tst_swedastx_documentos
