// The POS printer on a real device port (a file, or a hook port whose callbacks the test holds):
// code page before tags, the initialise prefix, copies, the buffer, refusals and retries, the log.
#include <VOZaDevice.h>
#include <VOZaPosPrinter.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include <Bytes.h>

namespace {

using F = TVOZaPosTipoFonte;
using S = TVOZaPosTipoStatus;
using PC = TVOZaPosPaginaCodigo;

using testsupport::Dump;

class TImpressoraTeste;

// A dialect with an initialise command and a bold command holding a byte above 127, so that code-page
// conversion of command bytes would show.
class TDialetoTeste : public TVOZaPosPrinterClass {
public:
    explicit TDialetoTeste(TVOZaPosPrinter* AOwner) : TVOZaPosPrinterClass(AOwner)
    {
        fpModeloStr = QStringLiteral("Teste");
        Cmd.EspacoEntreLinhasPadrao = QByteArray("\x1B" "2");
        Cmd.LigaNegrito = QByteArray("\x1B" "E" "\xC9");
        Cmd.DesligaNegrito = QByteArray("\x1B" "F");
        Cmd.Zera = QByteArray("\x1B" "@");
    }
    QByteArray ComandoPaginaCodigo(TVOZaPosPaginaCodigo pc) override
    {
        return QByteArray("\x1B" "t") + char('0' + int(pc));
    }
    void LerStatus(TVOZaPosPrinterStatus& AStatus) override;
};

class TImpressoraTeste : public TVOZaPosPrinter {
public:
    TVOZaPosPrinterStatus statusLido;

protected:
    std::unique_ptr<TVOZaPosPrinterClass> CriarDialeto(TVOZaPosPrinterModelo AModelo) override
    {
        if (AModelo == TVOZaPosPrinterModelo::ppEscPosEpson)
            return std::make_unique<TDialetoTeste>(this);
        return TVOZaPosPrinter::CriarDialeto(AModelo);
    }
};

void TDialetoTeste::LerStatus(TVOZaPosPrinterStatus& AStatus)
{
    AStatus = static_cast<TImpressoraTeste*>(PosPrinter())->statusLido;
}

// The initialise command of the test dialect with the default spacing and a code page.
QByteArray Ini(PC pc = PC::pc850)
{
    return QByteArray("\x1B" "2" "\x1B" "t") + char('0' + int(pc));
}

class PosPrinter : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TImpressoraTeste p;
    QList<QByteArray> enviados;  // every transmission, as handed to the device

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("saida"));
        p.SetPorta(QStringLiteral("FILE:") + arquivo());
        p.OnEnviarStringDevice = [this](const QByteArray& s, bool&) { enviados.append(s); };
    }

    QString arquivo() const { return dir.path() + QStringLiteral("/saida/impressao.bin"); }

    QByteArray conteudo() const
    {
        QFile f(arquivo());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    void usarDialetoTeste() { p.SetModelo(TVOZaPosPrinterModelo::ppEscPosEpson); }
};

}  // namespace

TEST_F(PosPrinter, ValoresIniciais)
{
    EXPECT_EQ(p.Colunas(), 48);
    EXPECT_EQ(p.ColunasFonteCondensada(), 64);
    EXPECT_EQ(p.ColunasFonteExpandida(), 24);
    EXPECT_EQ(p.PaginaDeCodigo, PC::pc850);
    EXPECT_EQ(p.LinhasEntreCupons, 0);
    EXPECT_TRUE(p.CortaPapel);
    EXPECT_EQ(p.Modelo(), TVOZaPosPrinterModelo::ppTexto);
    EXPECT_EQ(p.PosPrinter().ModeloStr(), QStringLiteral("Texto"));
    EXPECT_EQ(p.Device()->Name(), QStringLiteral("VOZaDevice"));
    EXPECT_EQ(p.FonteStatus, TVOZaPosFonte{F::ftNormal});
    EXPECT_FALSE(p.Ativo());

    QStringList tags;
    p.RetornarTags(tags, true);
    ASSERT_EQ(tags.size(), 77);
    EXPECT_EQ(tags[0], QStringLiteral("<e> - Liga Expandido"));
    EXPECT_EQ(tags[33], QStringLiteral("<ad> - Bloco - Texto Alinhado a Direita"));
    EXPECT_EQ(tags.filter(QStringLiteral("<qrcode> - Bloco")).size(), 2);
    EXPECT_EQ(tags.last(), QStringLiteral("<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco"));
}

// Printing while inactive is refused without touching the buffer; with ControlePorta it activates.
TEST_F(PosPrinter, InativoRecusaEGuardaOBuffer)
{
    p.Buffer().Add(QByteArray("Linha 1"));
    try {
        p.Imprimir("Total");
        FAIL() << "printed while inactive";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não está Ativo"));
    }
    EXPECT_EQ(p.Buffer().Count(), 1);
    EXPECT_TRUE(enviados.isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo()));

    p.ControlePorta = true;
    p.Imprimir("Total");
    EXPECT_TRUE(p.Ativo());
    EXPECT_FALSE(p.Device()->Ativo());  // the port is closed after each transmission
    EXPECT_BYTES(conteudo(), QByteArray("Linha 1\r\nTotal"));
    EXPECT_EQ(p.Buffer().Count(), 0);
}

// The text is converted to the printer's code page before the tags are translated: the bold command
// of the dialect (1B 45 C9) reaches the printer unchanged on every page.
TEST_F(PosPrinter, PaginaDeCodigoAntesDasTags)
{
    const struct {
        PC pagina;
        QByteArray texto;  // "AÇÃO é€" in the page
    } casos[] = {
        {PC::pc850, QByteArray("A\x80\xC7O \x82?")},
        {PC::pc437, QByteArray("A\x80?O \x82?")},
        {PC::pc860, QByteArray("A\x80\x8EO \x82?")},
        {PC::pc852, QByteArray("A\x80?O \x82?")},
        {PC::pcUTF8, QByteArray("A\xC3\x87\xC3\x83O \xC3\xA9\xE2\x82\xAC")},
        {PC::pc1252, QByteArray("A\xC7\xC3O \xE9\x80")},
        {PC::pcNone, QByteArray("ACAO e\x80")},
    };
    for (const auto& c : casos) {
        TImpressoraTeste imp;
        imp.SetModelo(TVOZaPosPrinterModelo::ppEscPosEpson);
        imp.PaginaDeCodigo = c.pagina;
        imp.SetPorta(QStringLiteral("FILE:") + arquivo());
        imp.Ativar();
        imp.Imprimir(QStringLiteral("AÇÃO é€<n>x</n>"));
        SCOPED_TRACE(NumeroPaginaCodigo(c.pagina));
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_BYTES(f.readAll(), Ini(c.pagina) + c.texto + QByteArray("\x1B" "E" "\xC9" "x" "\x1B" "F"));
    }
}

// Alignment counts the bytes of the converted text: "É" is two bytes in UTF-8, one in 850.
TEST_F(PosPrinter, AlinhamentoContaOsBytesDaPagina)
{
    p.Ativar();
    p.PaginaDeCodigo = PC::pcUTF8;
    p.Imprimir(QStringLiteral("<ce>É</ce>"));
    p.PaginaDeCodigo = PC::pc850;
    p.Imprimir(QStringLiteral("<ce>É</ce>"));
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_BYTES(enviados[0], QByteArray(23, ' ') + "\xC3\x89" + QByteArray(23, ' '));
    EXPECT_BYTES(enviados[1], QByteArray(23, ' ') + "\x90" + QByteArray(24, ' '));
}

// An accented Portuguese text goes to each page and comes back whole through the page's own table;
// what a page lacks is one "?".
TEST(PosPrinterPaginas, ConverterPaginaCodigoIdaEVolta)
{
    const QString texto = QStringLiteral("AÇÃO ação é ê í ó ô õ ú ü À");
    const QByteArray ansi = TVOZaPosPrinter::TextoParaAnsi(texto);
    for (int pagina : {437, 850, 852, 860, 1252, 28591}) {
        SCOPED_TRACE(pagina);
        const QByteArray convertido = TVOZaPosPrinter::ConverterPaginaCodigo(ansi, pagina);
        ASSERT_EQ(convertido.size(), ansi.size());
        const plat::TPaginaCodigo* t = plat::PaginaCodigo(pagina);
        QString volta;
        for (char c : convertido)
            volta += QChar(char32_t(t->paraUnicode[(unsigned char)c]));
        // 437 and 852 have no Ã, õ or À; the others have every letter of the text
        if (pagina == 437 || pagina == 852)
            EXPECT_TRUE(convertido.contains('?'));
        else
            EXPECT_EQ(volta, texto);
    }
    // Latin-1 and Windows-1252 agree on the letters; the euro sign and the curly quotes are
    // Windows-1252's own
    EXPECT_BYTES(TVOZaPosPrinter::ConverterPaginaCodigo(ansi, 28591), ansi);
    EXPECT_BYTES(TVOZaPosPrinter::ConverterPaginaCodigo(TVOZaPosPrinter::TextoParaAnsi(QStringLiteral("“R$ 5” €")), 28591),
                 QByteArray("?R$ 5? ?"));
    EXPECT_THROW(TVOZaPosPrinter::ConverterPaginaCodigo(ansi, 28592), EPosPrinterException);
}

TEST_F(PosPrinter, SemPaginaDeCodigoTiraOsAcentos)
{
    p.PaginaDeCodigo = PC::pcNone;
    p.Ativar();
    p.Imprimir(QStringLiteral("AÇÃO ação Ñandú Über ÿ º ª æ"));
    EXPECT_BYTES(conteudo(), QByteArray("ACAO acao Nandu Uber y \xBA \xAA \xE6"));
}

// The initialise command goes in front of the first transmission after the port was opened, and
// again after a new activation; a text that holds it, or the reset command alone, goes as it is.
TEST_F(PosPrinter, InicializaUmaVezPorAtivacao)
{
    usarDialetoTeste();
    p.Ativar();
    p.Imprimir("a");
    p.Imprimir("b");
    EXPECT_BYTES(conteudo(), Ini() + "ab");
    EXPECT_TRUE(p.Inicializada());

    p.Desativar();
    EXPECT_FALSE(p.Inicializada());
    p.Ativar();
    p.Imprimir("c");
    EXPECT_BYTES(conteudo(), Ini() + "c");  // the file port starts a new file at activation

    p.Desativar();
    p.Ativar();
    p.ImprimirCmd(QByteArray("\x1B" "@"));      // exactly the reset command
    p.ImprimirCmd(QByteArray("x") + Ini() + "y");  // already holds the initialise command
    p.Imprimir("z");
    ASSERT_EQ(enviados.size(), 6);
    EXPECT_BYTES(enviados[3], QByteArray("\x1B" "@"));
    EXPECT_BYTES(enviados[4], QByteArray("x") + Ini() + "y");
    EXPECT_BYTES(enviados[5], QByteArray("z"));
}

TEST_F(PosPrinter, CopiasRepetemOMesmoTexto)
{
    usarDialetoTeste();
    p.Ativar();
    p.Buffer().Add(QByteArray("Pedido 12"));
    p.Imprimir("<n>Mesa 4</n>", true, true, true, 3);
    const QByteArray texto = QByteArray("Pedido 12\r\n" "\x1B" "E" "\xC9" "Mesa 4" "\x1B" "F" "\r\n");
    ASSERT_EQ(enviados.size(), 3);
    EXPECT_BYTES(enviados[0], Ini() + texto);
    EXPECT_BYTES(enviados[1], texto);
    EXPECT_BYTES(enviados[2], texto);
    EXPECT_BYTES(conteudo(), Ini() + texto + texto + texto);
    EXPECT_EQ(p.Buffer().Count(), 0);

    p.Imprimir("nada", false, true, true, 0);
    EXPECT_EQ(enviados.size(), 3);
}

// A send that fails keeps the buffered lines; the retry prints the whole receipt, initialise
// command included.
TEST_F(PosPrinter, FalhaNoEnvioGuardaOBufferEARepeticaoImprimeTudo)
{
    usarDialetoTeste();
    p.Ativar();
    p.Buffer().Add(QByteArray("Linha 1"));
    p.Buffer().Add(QStringLiteral("Linha 2 ç"));
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/saida")).removeRecursively());

    EXPECT_THROW(p.Imprimir("Total"), plat::Erro);
    EXPECT_EQ(p.Buffer().Count(), 2);

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("saida")));
    p.Imprimir("Total");
    EXPECT_BYTES(conteudo(), Ini() + "Linha 1\r\nLinha 2 \x87\r\nTotal");
    EXPECT_EQ(p.Buffer().Count(), 0);
}

// The buffer is emptied by the first copy: a failure on a later copy does not print it again.
TEST_F(PosPrinter, FalhaNaSegundaCopiaNaoRepeteOBuffer)
{
    p.SetPorta(QStringLiteral("DLL"));
    int chamadas = 0;
    QByteArray recebido;
    p.Device()->HookEnviaString = [&](const QByteArray& b) {
        if (++chamadas == 2)
            throw std::runtime_error("sem resposta");
        recebido += b;
    };
    p.Ativar();
    p.Buffer().Add(QByteArray("Linha 1"));
    EXPECT_THROW(p.Imprimir("Total", false, true, true, 2), std::runtime_error);
    EXPECT_EQ(p.Buffer().Count(), 0);
    EXPECT_BYTES(recebido, QByteArray("Linha 1\r\nTotal"));
}

// With VerificarImpressora a fault refuses the print (first fault in priority order) and keeps the
// buffer; the next print after the fault is gone prints it.
TEST_F(PosPrinter, VerificarImpressoraRecusaEGuardaOBuffer)
{
    const struct {
        TVOZaPosPrinterStatus status;
        const char* mensagem;  // empty: prints
    } casos[] = {
        {{S::stSemPapel, S::stTampaAberta, S::stErro}, "Impressora com Tampa Aberta"},
        {{S::stSemPapel, S::stOffLine}, "Impressora Sem Papel"},
        {{S::stOffLine, S::stErro}, "Impressora Desligada"},
        {{S::stErro}, "Impressora em Erro"},
        {{S::stPoucoPapel, S::stGavetaAberta, S::stImprimindo}, ""},
        {{}, ""},
    };
    for (const auto& c : casos) {
        TImpressoraTeste imp;
        QByteArray recebido;
        imp.SetPorta(QStringLiteral("DLL"));
        imp.Device()->HookEnviaString = [&](const QByteArray& b) { recebido += b; };
        imp.VerificarImpressora = true;
        imp.SetModelo(TVOZaPosPrinterModelo::ppEscPosEpson);
        imp.statusLido = c.status;
        imp.Ativar();
        imp.Buffer().Add(QByteArray("Linha 1"));
        SCOPED_TRACE(c.mensagem);
        if (*c.mensagem) {
            try {
                imp.Imprimir("Total");
                ADD_FAILURE() << "printed with a fault";
            } catch (const EPosPrinterException& e) {
                EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
            }
            EXPECT_TRUE(recebido.isEmpty());
            EXPECT_EQ(imp.Buffer().Count(), 1);
            imp.statusLido = {};
        }
        imp.Imprimir("Total");
        EXPECT_BYTES(recebido, Ini() + "Linha 1\r\nTotal");
        EXPECT_EQ(imp.Buffer().Count(), 0);
    }
}

// Without a serial, TCP or hook port the status cannot be read and does not stop printing.
TEST_F(PosPrinter, StatusSemPortaSerial)
{
    usarDialetoTeste();
    p.statusLido = {S::stSemPapel};
    EXPECT_EQ(p.LerStatusImpressora(0), TVOZaPosPrinterStatus{S::stNaoSerial});
    p.VerificarImpressora = true;
    p.Ativar();
    p.Imprimir("ok");
    EXPECT_BYTES(conteudo(), Ini() + "ok");
}

TEST_F(PosPrinter, LinhasBufferImprimeAoPassarDoLimite)
{
    p.LinhasBuffer = 2;
    p.Ativar();
    p.Buffer().Add(QByteArray("1"));
    p.Buffer().Add(QByteArray("2"));
    EXPECT_TRUE(enviados.isEmpty());
    p.Buffer().Add(QByteArray("3"));
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_BYTES(conteudo(), QByteArray("1\r\n2\r\n3\r\n"));
    EXPECT_EQ(p.Buffer().Count(), 0);
}

// With ControlePorta the port is opened and closed around each transmission, and a file port is
// initialised again each time.
TEST_F(PosPrinter, ControlePortaAbreEFechaACadaEnvio)
{
    usarDialetoTeste();
    p.ControlePorta = true;
    p.Imprimir("a");
    EXPECT_FALSE(p.Device()->Ativo());
    p.Imprimir("b");
    EXPECT_FALSE(p.Device()->Ativo());
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_BYTES(enviados[0], Ini() + "a");
    EXPECT_BYTES(enviados[1], Ini() + "b");
}

// Line breaks become the dialect's line feed, unless the text holds only blanks and control bytes.
TEST_F(PosPrinter, QuebrasDeLinha)
{
    p.Ativar();
    p.Imprimir("a\rb\nc\r\nd");
    p.Imprimir(" \n\r ");
    p.ImprimirLinha("e");
    ASSERT_EQ(enviados.size(), 3);
    EXPECT_BYTES(enviados[0], QByteArray("a\r\nb\r\nc\r\nd"));
    EXPECT_BYTES(enviados[1], QByteArray(" \n\r "));
    EXPECT_BYTES(enviados[2], QByteArray("e\r\n"));
}

// The text model: commands it lacks give nothing, the text tags still work.
TEST_F(PosPrinter, TagsNoModeloTexto)
{
    const struct {
        const char* entrada;
        QByteArray saida;
    } casos[] = {
        {"<c></linha_simples>", QByteArray(64, '-')},
        {"<e><c></linha_dupla>", QByteArray(64, '=')},
        {"<e><c></c></e></linha_simples>", QByteArray(48, '-')},
        {"<e></linha_simples>", QByteArray(24, '-')},
        {"<ce>ab</ce>|", QByteArray(23, ' ') + "ab" + QByteArray(23, ' ') + "|"},
        {"<AD>ab</ad>", QByteArray(46, ' ') + "ab"},
        {"<ae>123456789012345678901234567890123456789012345678901234567890</ae>",
         "123456789012345678901234567890123456789012345678"},
        {"<ean13>1-2-3-4-5-6-7-8-9-0-1-2-3</ean13>", "123456789012"},
        {"<inter>123</inter>", "0123"},
        {"<upca>12345</upca>", "00000012345"},
        {"<n>x</n><xyz><ce>resto", "x<xyz>resto"},
        {"<ignorar_tags><n></linha_simples></ignorar_tags>", "<n></linha_simples>"},
        {"</corte_total></abre_gaveta></beep><qrcode>abc</qrcode>", ""},
        {"a</cr>b</lf>", "a\rb \r\n"},
    };
    for (const auto& c : casos) {
        TImpressoraTeste imp;
        QByteArray saida;
        imp.OnEnviarStringDevice = [&](const QByteArray& s, bool& tratado) {
            saida = s;
            tratado = true;
        };
        imp.SetPorta(QStringLiteral("DLL"));
        imp.Ativar();
        imp.Imprimir(c.entrada);
        EXPECT_BYTES(saida, c.saida) << c.entrada;
    }
}

TEST_F(PosPrinter, CorteEBlocosDeConfiguracao)
{
    p.Ativar();
    p.LinhasEntreCupons = 2;
    p.CortaPapel = false;
    p.Imprimir("</corte_total>");
    p.TipoCorte = TVOZaPosTipoCorte::ctParcial;
    p.Imprimir("</corte>");
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_BYTES(enviados[0], QByteArray(" \r\n \r\n"));
    EXPECT_BYTES(enviados[1], QByteArray(" \r\n \r\n"));

    p.Imprimir("<qrcode_largura>40</qrcode_largura><qrcode_tipo>x</qrcode_tipo><mp_direcao>3</mp_direcao>"
               "<logo_imprimir>0</logo_imprimir><barra_mostrar>TRUE</barra_mostrar><logo_kc1>49</logo_kc1>");
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 16);
    EXPECT_EQ(p.ConfigQRCode.Tipo(), 2);
    EXPECT_EQ(p.ConfigModoPagina.Direcao, TVOZaPosDirecao::dirBaixoParaTopo);
    EXPECT_TRUE(p.ConfigLogo.IgnorarLogo);
    EXPECT_TRUE(p.ConfigBarras.MostrarCodigo);
    EXPECT_EQ(p.ConfigLogo.KeyCode1, 49);
    p.Imprimir("<mp_direcao>x</mp_direcao>");
    EXPECT_EQ(p.ConfigModoPagina.Direcao, TVOZaPosDirecao::dirEsquerdaParaDireita);
}

TEST_F(PosPrinter, TraduzirEIgnorarTags)
{
    p.Ativar();
    p.SetTraduzirTags(false);
    p.Imprimir("<n>palavra</n>");
    p.SetTraduzirTags(true);
    p.SetIgnorarTags(true);
    p.Imprimir("<n>palavra</n><ce>x</ce>");
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_BYTES(enviados[0], QByteArray("<n>palavra</n>"));
    EXPECT_BYTES(enviados[1], QByteArray("palavrax"));
}

TEST_F(PosPrinter, ModeloTrocaODialetoEDesativa)
{
    p.Ativar();
    usarDialetoTeste();
    EXPECT_FALSE(p.Ativo());
    EXPECT_EQ(p.PosPrinter().ModeloStr(), QStringLiteral("Teste"));
    p.SetModelo(TVOZaPosPrinterModelo::ppEscBematech);
    EXPECT_EQ(p.PosPrinter().ModeloStr(), QStringLiteral("EscBematech"));
}

// The log names control bytes, carries the time, and OnGravarLog can take lines over.
TEST_F(PosPrinter, LogComBytesDeControle)
{
    const QString log = dir.path() + QStringLiteral("/pos.log");
    p.ArqLOG = log;
    p.Ativar();
    p.Imprimir(QByteArray("\x02" "A" "\x0F" "\x1B"));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    f.close();
    EXPECT_TRUE(texto.contains("ATIVAR - ")) << texto.constData();
    EXPECT_TRUE(texto.contains("  - Modelo.: Texto\r\n"));
    EXPECT_TRUE(texto.contains("  - Arquivo: FILE:" + arquivo().toUtf8() + "\r\n"));
    EXPECT_TRUE(texto.contains(" - Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM\r\n"));
    EXPECT_TRUE(texto.contains(" - [STX]A[15][ESC]\r\n"));
    EXPECT_TRUE(texto.contains(" - EnviarStringDevice( [STX]A[15][ESC])\r\n"));
    EXPECT_TRUE(texto.startsWith("\r\n" + QByteArray(80, '-') + "\r\n"));

    QList<QByteArray> linhas;
    p.OnGravarLog = [&](const QByteArray& l, bool& tratado) {
        linhas.append(l);
        tratado = true;
    };
    p.Desativar();
    EXPECT_EQ(QFile(log).size(), texto.size());
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].contains("DESATIVAR - "));
}

// The log takes the program's clock, and a log file made here is its owner's alone: it holds every
// receipt sent, customers' data among them.
TEST_F(PosPrinter, LogNoRelogioDoProgramaEArquivoSoDoDono)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(23, 59, 58, 7)));
    plat::DefinirRelogio(&relogio);
    const auto restaurar = qScopeGuard([] { plat::DefinirRelogio(nullptr); });
    const QString log = dir.path() + QStringLiteral("/pos.log");
    p.ArqLOG = log;
    p.Ativar();
    p.Imprimir(QByteArray("Mesa 4"));

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    EXPECT_TRUE(texto.contains("\r\nATIVAR - 20/12/26 23:59:58:007\r\n")) << texto.constData();
    EXPECT_TRUE(texto.contains("\r\n-- 20/12 23:59:58:007 - Imprimir, Copias:1,")) << texto.constData();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PosPrinter, ImprimirTagsListaTudoSemTraduzir)
{
    p.Ativar();
    p.ImprimirTags();
    ASSERT_EQ(enviados.size(), 1);
    const QByteArray s = enviados[0];
    EXPECT_TRUE(s.startsWith("\r\n<e> - Liga Expandido\r\n")) << Dump(s.left(60));
    EXPECT_TRUE(s.contains("<ce> - Bloco - Texto Centralizado\r\n"));
    EXPECT_TRUE(s.contains("Imprime Logotipo j\xA0 gravado"));  // the help texts in page 850
    EXPECT_TRUE(s.endsWith("\r\n\r\n"));
    EXPECT_EQ(p.Buffer().Count(), 0);
    EXPECT_TRUE(p.FonteStatus.Contem(F::ftCondensado));
}

TEST_F(PosPrinter, CalculosDeModoPagina)
{
    EXPECT_EQ(p.ConfigurarRegiaoModoPagina(1, 2, 3, 4),
              QByteArray("<mp_esquerda>1</mp_esquerda><mp_topo>2</mp_topo><mp_altura>3</mp_altura>"
                         "<mp_largura>4</mp_largura><mp_espaco>0</mp_espaco></mp_configurar>"));
    EXPECT_EQ(p.CalcularAlturaTexto(5), 10);
    EXPECT_EQ(p.CalcularLinhasAltura(5), 2);  // 2.5 to the even neighbour
    EXPECT_EQ(p.CalcularLinhasAltura(7), 4);  // 3.5
    EXPECT_EQ(TVOZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QByteArray(19, 'x')), 248);
    EXPECT_EQ(TVOZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QByteArray(20, 'x')), 280);
    EXPECT_EQ(TVOZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QByteArray(599, 'x')), 696);
    EXPECT_THROW(TVOZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QByteArray(600, 'x')), EPosPrinterException);
}
