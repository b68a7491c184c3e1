// The FiscNET documents besides the receipt on a scripted printer (FiscNETRoteirizado.h): the
// commands as they travel, a long report in blocks ending at line feeds, the report created when
// missing, the reversals of linked receipts and their bound, the Z repeated once without its time,
// the cheque refused, the recovery's restart, and the formatting and bar-code bytes.
#include "FalhaECF.h"
#include "FiscNETRoteirizado.h"

#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>
#include <VOZaPosPrinterTipos.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ecfteste::BancadaFiscNET;
using ecfteste::falhaDe;
using ecfteste::FiscNETRoteirizado;

namespace tst_fiscnet_documentos {

using D = plat::Decimal;
using V = std::vector<QByteArray>;

// Sends the simple commands one after the other and compares their text, then checks the calls
// that the driver must refuse by itself.
TEST(FiscNETDocumentos, ComandosDoAparelho)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.SetLinhasEntreCupons(7);
    // Zero asks for the distance between receipts, set to 7 lines above. The paper moves 30 units
    // a line: 7 gives 210 and 2 gives 60.
    b.ecf.PulaLinhas(0);
    b.ecf.PulaLinhas(2);
    b.ecf.CortaPapel(true);
    b.ecf.CortaPapel(false);
    b.ecf.MudaHorarioVerao(true);
    b.ecf.AbreGaveta();
    b.ecf.LeituraX();
    // The empty name and address are left out of the command instead of travelling as empty texts.
    b.ecf.AbreNaoFiscal(QStringLiteral("123.456.789-09"), QString(), QString());
    b.ecf.RegistraItemNaoFiscal(QStringLiteral(" 3"), D::deTexto(u"12.5"), QByteArray());
    b.ecf.AbreRelatorioGerencial(2);
    EXPECT_EQ(b.ecf.comandos(), (V{"AvancaPapel;Avanco=210", "AvancaPapel;Avanco=60", "CortaPapel;TipoCorte=1",
                                   "CortaPapel;TipoCorte=0", "AcertaHorarioVerao;EntradaHV=1", "AbreGaveta;",
                                   "EmiteLeituraX;Destino=\"I\"", "AbreCupomNaoFiscal;IdConsumidor=\"123.456.789-09\"",
                                   "EmiteItemNaoFiscal;CodNaoFiscal=3 Valor=12,5", "AbreGerencial;CodGerencial=2"}));

    b.ecf.enviados.clear();
    // Calls refused for their arguments or because the driver has no such routine. Each is kept as
    // a function so that the loop can run it and compare both class and message.
    const struct {
        const char* nome;
        std::function<void()> acao;
        ecfteste::FalhaECF esperada;
    } recusas[] = {
        {"voucher code", [&] { b.ecf.RegistraItemNaoFiscal(QStringLiteral("A1"), D(1), QByteArray()); },
         {QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Comprovante Não Fiscal inválido: A1")}},
        {"payment not loaded", [&] { b.ecf.AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("07"), QString(), D(5)); },
         {QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de Pagamento: 07 não foi cadastrada.")}},
        {"cheque", [&] { b.ecf.ImprimeCheque(QStringLiteral("001"), D(10), QString(), QString(), QDateTime(), QString()); },
         {QStringLiteral("EVOZaECFCMDInvalido"),
          QStringLiteral("Rotina de Impressão de Cheques não implementada para Impressora ") + b.ecf.ModeloStr() +
              QLatin1Char(' ')}},
    };
    for (const auto& k : recusas)
        EXPECT_EQ(falhaDe(k.acao), k.esperada) << k.nome;
    EXPECT_TRUE(b.ecf.comandos().empty()) << "refused before anything is sent";

    // The same call that was refused above goes through once the payment is in the list. Its index
    // 07 then travels as the number 7.
    b.ecf.FormasPagamento()->New()->Indice = QStringLiteral("07");
    b.ecf.AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("07"), QString(), D(5));
    EXPECT_EQ(b.ecf.comandos().back(), QByteArray("AbreCreditoDebito;CodMeioPagamento=7 COO=12 Valor=5"));
}

// A long text is wrapped at the columns of the printer and then split between whole lines, so no
// block ends in the middle of one.
TEST(FiscNETDocumentos, RelatorioEmBlocos)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.definirColunas(48);
    // 1000 characters at 48 columns make 20 full lines and a rest of 40, sent as blocks of 10, 10
    // and 1 lines.
    b.ecf.LinhaRelatorioGerencial(QByteArray(1000, 'A'), 0);
    const V enviados = b.ecf.comandos();
    ASSERT_EQ(enviados.size(), 3u);
    // In the command a line feed is written as the four characters of its escape, but it counts as
    // one: a line is 49 characters and a block 490. An eleventh line would make it 539.
    const QByteArray linha = QByteArray(48, 'A') + "\\x0A";
    EXPECT_EQ(enviados[0], "ImprimeTexto;TextoLivre=\"" + linha.repeated(10) + '"') << "10 lines, 490 characters";
    EXPECT_EQ(enviados[1], "ImprimeTexto;TextoLivre=\"" + linha.repeated(10) + '"');
    EXPECT_EQ(enviados[2], "ImprimeTexto;TextoLivre=\"" + QByteArray(40, 'A') + "\\x0A\"");

    // Time-outs: a second for every four lines; past 3 s the base waits for the printing.
    const struct {
        int linhas;
        int tempo;
        bool aguarda;
    } casos[] = {{20, 5, true}, {12, 3, false}};
    // 20 lines give 20 / 4 = 5 s, which makes the base wait. 12 lines give exactly 3 s, the limit
    // itself, and there is no wait.
    for (const auto& k : casos) {
        BancadaFiscNET c;
        c.ecf.ligar();
        c.ecf.LinhaRelatorioGerencial(QByteArray("L\n").repeated(k.linhas), 0);
        EXPECT_EQ(c.ecf.FiscNETComando()->TimeOut(), k.tempo) << k.linhas;
        EXPECT_EQ(c.ecf.AguardaImpressao(), k.aguarda) << k.linhas;
    }
}

// Report 0 is looked up before it is opened. Error 8053 says it is not defined, so the driver
// defines it and then opens it; without that step the opening would name a report the printer does
// not have.
TEST(FiscNETDocumentos, RelatorioZeroCriado)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.roteiro(QStringLiteral("LeGerencial;CodGerencial=0"),
                  {FiscNETRoteirizado::erro(8053, "ErroCMDGerencialNaoDefinido").constData()});
    b.ecf.AbreRelatorioGerencial(0);
    // Compares enviados and not comandos, because the lookup is a reading and its place before the
    // definition is part of the check.
    EXPECT_EQ(b.ecf.enviados, (V{"LeGerencial;CodGerencial=0",
                                 "DefineGerencial;CodGerencial=0 DescricaoGerencial=\"Relatorio Gerencial\" "
                                 "NomeGerencial=\"Relatorio Gerencial\"",
                                 "AbreGerencial;CodGerencial=0"}));
}

// Reversal depends on the type of the last document: 3 sends nothing, while 12, 13 and 14 start at
// the COO read. Asked for all, the driver goes on until a refusal, which just ends the count, or
// until the bound of 20.
TEST(FiscNETDocumentos, EstornoDosVinculados)
{
    const QByteArray invalido = FiscNETRoteirizado::erro(8088, "ErroCMDCOOInvalido");
    const struct {
        const char* nome;
        bool todos;
        int tipoUltimo;
        // The last reply repeats, so a single acceptance never runs out and only the bound ends
        // that row. In the row of three, the refused attempt is sent but not counted: 3 sent, 2
        // reversed.
        std::vector<QByteArray> estornos;
        int esperado;
        size_t estornosEnviados;
    } casos[] = {
        {"last not a linked receipt", true, 3, {"0;"}, 0, 0},
        {"one", false, 12, {"0;"}, 1, 1},
        {"all: two then refused", true, 13, {"0;", "0;", invalido}, 2, 3},
        {"all, never refused: bound", true, 14, {"0;"}, 20, 20},
    };
    for (const auto& k : casos) {
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QStringLiteral("LeInteiro:TipoUltimoDocEmitido"),
                      {QByteArray("0;ValorInteiro=" + QByteArray::number(k.tipoUltimo)).constData()});
        b.ecf.roteiro(QStringLiteral("LeInteiro:COO"), {"0;ValorInteiro=50"});
        b.ecf.roteiro(QStringLiteral("EstornaCreditoDebito"), k.estornos);
        EXPECT_EQ(b.ecf.EstornaCCD(k.todos), k.esperado) << k.nome;
        size_t estornos = 0;
        for (const QByteArray& c : b.ecf.comandos())
            estornos += c.startsWith("EstornaCreditoDebito;") ? 1 : 0;
        EXPECT_EQ(estornos, k.estornosEnviados) << k.nome;
        // A reversal is a document of its own and has to be closed before anything else is
        // printed.
        if (k.esperado == 1) {
            EXPECT_EQ(b.ecf.comandos(), (V{"EstornaCreditoDebito;COO=50", "EncerraDocumento;"})) << k.nome;
        }
    }
    // With one reversal only, the refusal passes on.
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.roteiro(QStringLiteral("LeInteiro:TipoUltimoDocEmitido"), {"0;ValorInteiro=12"});
    b.ecf.roteiro(QStringLiteral("LeInteiro:COO"), {"0;ValorInteiro=50"});
    // When one reversal is asked for and refused, nothing was done, so the caller gets the error
    // and not a count of 0.
    b.ecf.roteiro(QStringLiteral("EstornaCreditoDebito"), {invalido.constData()});
    EXPECT_TRUE(falhaDe([&] { b.ecf.EstornaCCD(false); }).mensagem.contains(QStringLiteral("ErroCMDCOOInvalido")));
}

// The Z first goes out with the computer's time. If the printer refuses that time, it is sent once
// more without it; a second refusal is final.
TEST(FiscNETDocumentos, ReducaoZRepeteUmaVezSemHora)
{
    const QByteArray recusa = FiscNETRoteirizado::erro(8092, "ErroCMDHoraInvalida");
    const QDateTime hora(QDate(2026, 12, 19), QTime(23, 10, 5));
    {
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QStringLiteral("EmiteReducaoZ"), {recusa.constData(), "0;"});
        b.ecf.ReducaoZ(hora);
        EXPECT_EQ(b.ecf.comandos(), (V{"EmiteReducaoZ;Hora=#23:10:05#", "EmiteReducaoZ;"}));
        // The Z may take long to print, so the driver allows it 900 seconds before giving up.
        EXPECT_EQ(b.ecf.FiscNETComando()->TimeOut(), 900);
    }
    {
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QStringLiteral("EmiteReducaoZ"), {recusa.constData()});
        EXPECT_TRUE(falhaDe([&] { b.ecf.ReducaoZ(hora); }).mensagem.contains(QStringLiteral("8092")));
        EXPECT_EQ(b.ecf.comandos().size(), 2u) << "a printer refusing for ever gets one repetition";
        b.ecf.enviados.clear();
        // A null time leaves Hora out from the start. Repeating would send the very same command,
        // so the first refusal already stands.
        EXPECT_FALSE(falhaDe([&] { b.ecf.ReducaoZ(QDateTime()); }).classe.isEmpty());
        EXPECT_EQ(b.ecf.comandos(), V{"EmiteReducaoZ;"}) << "without a time, no repetition";
    }
}

// The model name selects the set of bytes for a tag. A tag without a translation gives an empty
// result, as does the closing of e on the VX model.
TEST(FiscNETDocumentos, TagsECodigoDeBarras)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // The explicit length of 3 keeps the sequences that end in a zero byte whole. The literals for
    // VX are split because E and F are hexadecimal digits and would be taken into the escape
    // before them.
    const struct {
        const char* modelo;
        const char* tag;
        QByteArray esperado;
    } casos[] = {
        {"ELGIN FIT", "<n>", QByteArray("\x1B\x21\x08", 3)}, {"ELGIN FIT", "</n>", QByteArray("\x1B\x21\x00", 3)},
        {"ELGIN FIT", "<e>", QByteArray("\x1B\x21\x20", 3)}, {"ELGIN FIT", "</e>", QByteArray("\x1B\x21\x00", 3)},
        {"VX 01", "<n>", QByteArray("\x1B" "E")},            {"VX 01", "</n>", QByteArray("\x1B" "F")},
        {"VX 01", "<e>", QByteArray("\x0E")},                {"VX 01", "</e>", QByteArray()},
        {"ELGIN FIT", "<s>", QByteArray()},
    };
    for (const auto& k : casos) {
        b.ecf.definirModelo(QString::fromLatin1(k.modelo));
        EXPECT_EQ(b.ecf.TraduzirTag(k.tag), k.esperado) << k.modelo << ' ' << k.tag;
    }

    // The height of 50 travels as the byte 32 in hexadecimal, and the line width of 1 is raised to
    // 2. The code itself ends with a zero byte.
    b.dono.barras.MostrarCodigo = true;
    b.dono.barras.Altura = 50;
    b.dono.barras.LarguraLinha = 1;
    EXPECT_EQ(b.ecf.TraduzirTagBloco("<ean13>", "7891234567895"),
              QByteArray("\x1DH\x02\x1D" "f", 5) + '\0' + "\x1Dh\x32" "\x1Dw\x02" "\x1Dk\x02" "7891234567895" + '\0');
    // With the settings back at their defaults, the font, height and width commands are left out
    // and the text under the bars is switched off.
    b.dono.barras = {};
    EXPECT_EQ(b.ecf.TraduzirTagBloco("<code39>", "ABC"), QByteArray("\x1DH", 2) + '\0' + "\x1Dk\x04" "ABC" + '\0');
    // A block the driver has no bar code for comes back as its bare text.
    EXPECT_EQ(b.ecf.TraduzirTagBloco("<qrcode>", "ABC"), QByteArray("ABC"));
}

// Each state reading answers 32, so closing the report never helps and the restart must be the
// last command. Its own refusal may not escape from CorrigeEstadoErro, or this test would fail
// with an exception.
TEST(FiscNETDocumentos, CorrigeEstadoReinicia)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // A report the printer will not close: after the base's attempts, the restart (its refusal ignored).
    b.ecf.roteiro(QStringLiteral("LeInteiro:EstadoFiscal"), {"0;ValorInteiro=32"});
    b.ecf.roteiro(QStringLiteral("ReinicializaEquipamento"), {FiscNETRoteirizado::erro(8000, "ErroCMDEstadoInvalido").constData()});
    b.ecf.CorrigeEstadoErro(false);
    EXPECT_EQ(b.ecf.comandos().back(), QByteArray("ReinicializaEquipamento;"));
}

// The caller needs the complete line of the cheque, but the log must not keep it. In the log each
// digit becomes an asterisk while the separators stay, so the length and layout can still be
// checked.
TEST(FiscNETDocumentos, CMC7InteiroParaQuemPedeMascaradoNoLog)
{
    QTemporaryDir dir;
    BancadaFiscNET b;
    b.ecf.ligar();
    const QString log = dir.filePath(QStringLiteral("ecf.log"));
    b.ecf.SetArqLOG(log);
    b.ecf.roteiro(QStringLiteral("LeTexto:CMC7Documento"), {"0;ValorTexto=\"<34191234<0012345678>123456789012:\""});
    EXPECT_EQ(b.ecf.LeituraCMC7(), QByteArray("<34191234<0012345678>123456789012:"));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray gravado = f.readAll();
    EXPECT_TRUE(gravado.contains("ValorTexto=\"<********<**********>************:\"")) << gravado.toStdString();
    // Also searches the whole log for the number, since a second entry, such as the raw reply,
    // could reveal it beside the masked one.
    EXPECT_FALSE(gravado.contains("34191234"));
}

}  // namespace tst_fiscnet_documentos
