// The FiscNET link: frames and parameter forms written by hand from the protocol's tables ("{" seq
// ";" name ";" parameters ";" L "}"), the reply's value forms and its errors, the printer's error and
// out-of-paper answers; then the link on the emulated printer over a pseudo-terminal: the line
// settings it reads back, activation with the make, model and paper width, and every fault of the
// line (silence, a reply cut short, garbage, a wrong sequence, extra bytes) ending in a clear error,
// after which the next command works and the printer's state file shows nothing run twice. Silence
// is real time on the line with a TimeOut of 1 second; the pause after a command is 0.
#include "EmuladorFiscNET.h"
#include "FalhaECF.h"
#include "FiscNETRoteirizado.h"

#include <VOZaDevice.h>
#include <VOZaECFFiscNET.h>

#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using ecfteste::falhaDe;
using ecfteste::FalhaECF;

namespace tst_fiscnet_protocolo {

using D = plat::Decimal;

// Takes the number as text with a decimal point, so the expected values are exact decimals that no
// binary floating point has rounded.
D d(const char16_t* t)
{
    return D::deTexto(t);
}

// Naming a command is what advances the sequence, so naming it n times gives a command numbered n:
// three calls give 3. This holds from 1 to 250, after which the count wraps.
TVOZaECFFiscNETComando comandoNumero(int n, const char* nome)
{
    TVOZaECFFiscNETComando c;
    for (int i = 0; i < n; ++i)
        c.SetNomeComando(QString::fromLatin1(nome));
    return c;
}

// --- the frame ---------------------------------------------------------------------------------------

TEST(FiscNETQuadro, EscritoPelaTabela)
{
    // The last field counts the bytes from the sequence up to and including the third semicolon,
    // without the opening brace: "3;AbreGaveta;;" is 14. The two semicolons in a row are the empty
    // parameter field, which is still written.
    EXPECT_EQ(comandoNumero(3, "AbreGaveta").Comando(), "{3;AbreGaveta;;14}");

    // One parameter adds its own bytes to the count: "5;CancelaItemFiscal;" is 20, "NumItem=3" is
    // 9 and the closing semicolon makes 30.
    TVOZaECFFiscNETComando c = comandoNumero(5, "CancelaItemFiscal");
    c.AddParamInteger(QStringLiteral("NumItem"), 3);
    EXPECT_EQ(c.Comando(), "{5;CancelaItemFiscal;NumItem=3;30}");

    // Blanks around the name are dropped before the frame is written and counted. Parameters keep
    // the order in which they were added, with one space between them, and that space counts too:
    // 19 + 10 + 1 + 19 + 1 = 50.
    c = comandoNumero(12, " AcresceSubtotal ");
    c.AddParamBool(QStringLiteral("Cancelar"), false);
    c.AddParamDouble(QStringLiteral("ValorAcrescimo"), d(u"-1.5"));
    EXPECT_EQ(c.Comando(), "{12;AcresceSubtotal;Cancelar=f ValorAcrescimo=-1,5;50}");

    // A new name starts a new command: no parameters, time-out 0.
    c.SetTimeOut(30);
    // The sequence goes on from 12 to 13, since only the parameters and the time-out belong to the
    // previous command.
    c.SetNomeComando(QStringLiteral("AbreGaveta"));
    EXPECT_EQ(c.Params().size(), 0);
    EXPECT_EQ(c.TimeOut(), 0);
    EXPECT_EQ(c.Comando(), "{13;AbreGaveta;;15}");

    // Only empty texts: no parameters at all.
    c.SetNomeComando(QStringLiteral("AbreCupomFiscal"));
    c.AddParamString(QStringLiteral("IdConsumidor"), QByteArray());
    c.AddParamString(QStringLiteral("NomeConsumidor"), QByteArray());
    EXPECT_EQ(c.Comando(), "{14;AbreCupomFiscal;;20}");
}

TEST(FiscNETQuadro, SequenciaDe1A250)
{
    // The count covers the sequence digits as well, so the same command ends in 16 with sequence
    // 250 and in 14 once the sequence has wrapped to 1. Zero is not used after the wrap.
    TVOZaECFFiscNETComando c = comandoNumero(250, "AbreGaveta");
    EXPECT_EQ(c.Comando(), "{250;AbreGaveta;;16}");
    c.SetNomeComando(QStringLiteral("AbreGaveta"));
    EXPECT_EQ(c.Comando(), "{1;AbreGaveta;;14}");
}

TEST(FiscNETQuadro, FormasDosParametros)
{
    // Quotes and lone backslashes get a backslash in front; a tab and an accented letter become \x
    // and two hex digits. A backslash that already starts such an escape is left alone, so a
    // caller can send raw bytes as \x41. Trailing blanks go but leading ones stay, and braces and
    // semicolons pass unchanged because they are inside the quotes.
    const struct {
        const char* nome;
        QByteArray valor;
        QByteArray noFio;
    } textos[] = {
        {"aspas", "a\"b", "T=\"a\\\"b\""},
        {"barra", "a\\b", "T=\"a\\\\b\""},
        {"tabulacao", "a\tb", "T=\"a\\x09b\""},
        {"letra acentuada", "CAF\xC9", "T=\"CAF\\xC9\""},
        {"escape do chamador", "\\x41B", "T=\"\\x41B\""},
        {"brancos ao fim", "  OBS   ", "T=\"  OBS\""},
        {"chaves e ponto e virgula", "{a;b}", "T=\"{a;b}\""},
    };
    for (const auto& k : textos) {
        TVOZaECFFiscNETComando c;
        c.SetNomeComando(QStringLiteral("X"));
        c.AddParamString(QStringLiteral("T"), k.valor);
        ASSERT_EQ(c.Params().size(), 1) << k.nome;
        EXPECT_EQ(c.Params().at(0), k.noFio) << k.nome;
    }

    // Numbers in any locale of the process: a decimal comma, at most four decimals.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The guard lives until the end of the test, so the date and time forms further down are also
    // checked under the American locale, and the default is set to Brazilian Portuguese again even
    // if an assertion leaves the test early.
    const auto volta = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); });
    // The fifth decimal is rounded, not cut: 1.23456 gives 1,2346. Trailing zeros are dropped,
    // thousands get no separator, and a negative value that rounds to zero loses its sign, so
    // -0.00004 is sent as 0 and not -0.
    const struct {
        const char16_t* valor;
        const char* noFio;
    } numeros[] = {{u"1.23456", "N=1,2346"}, {u"100", "N=100"},      {u"-0.5", "N=-0,5"},
                   {u"1.50", "N=1,5"},       {u"0.00004", "N=0"},    {u"-0.00004", "N=0"},
                   {u"1234567.8", "N=1234567,8"}};
    for (const auto& k : numeros) {
        TVOZaECFFiscNETComando c;
        c.SetNomeComando(QStringLiteral("X"));
        c.AddParamDouble(QStringLiteral("N"), d(k.valor));
        EXPECT_EQ(c.Params().at(0), k.noFio);
    }

    TVOZaECFFiscNETComando c;
    c.SetNomeComando(QStringLiteral("X"));
    // Single-digit hour parts show the zero padding: 9:05:07 must come out as 09:05:07. 'H' and
    // 'T' both select the time; 'D' selects the date.
    const QDateTime quando(QDate(2013, 12, 31), QTime(9, 5, 7));
    c.AddParamDateTime(QStringLiteral("Data"), quando, 'D');
    c.AddParamDateTime(QStringLiteral("Hora"), quando, 'H');
    c.AddParamDateTime(QStringLiteral("Hora2"), quando, 'T');
    c.AddParamInteger(QStringLiteral("I"), -7);
    c.AddParamBool(QStringLiteral("B"), true);
    EXPECT_EQ(c.Params(), (QList<QByteArray>{"Data=#31/12/2013#", "Hora=#09:05:07#", "Hora2=#09:05:07#", "I=-7", "B=t"}));
}

TEST(FiscNETQuadro, ComandoCruTomadoComoEscrito)
{
    ecfteste::BancadaFiscNET b;
    // The text before the first semicolon is the name and each following line is one parameter,
    // with either CR LF or LF as the line end. Parameters are kept as written: the quotes around
    // "a b" are neither added nor escaped again.
    b.ecf.AtribuiComandoTexto("AbreGerencial;CodGerencial=2\r\nTexto=\"a b\"\nFim=t");
    EXPECT_EQ(b.ecf.FiscNETComando()->NomeComando(), QStringLiteral("AbreGerencial"));
    EXPECT_EQ(b.ecf.FiscNETComando()->Params(), (QList<QByteArray>{"CodGerencial=2", "Texto=\"a b\"", "Fim=t"}));
    // Without a semicolon there is only a name, and the three parameters of the previous command
    // must not remain.
    b.ecf.AtribuiComandoTexto("AbreGaveta");
    EXPECT_TRUE(b.ecf.FiscNETComando()->Params().isEmpty());
}

// --- the reply ---------------------------------------------------------------------------------------

TEST(FiscNETResposta, FormasDosValores)
{
    // Quoted values keep their inner blanks and lose their quotes and escapes, while unquoted ones
    // end at a blank, however many follow. An escape without valid hex digits, such as \xZZ, stays
    // as text. A length that is not a number reads as 0 and raises nothing, unlike the sequence
    // and the return code.
    const struct {
        const char* nome;
        QByteArray resposta;
        int seq, codigo, tamanho;
        QList<QByteArray> valores;
    } casos[] = {
        {"sem valores", "{7;0;;24}", 7, 0, 24, {}},
        {"texto com brancos e aspas", "{1;0;ValorTexto=\"dois  brancos \\\"x\\\"\" ValorInteiro=5;40}", 1, 0, 40,
         {"ValorTexto=dois  brancos \"x\"", "ValorInteiro=5"}},
        {"data e hora", "{2;0;ValorData=#31/12/2013# ValorHora=#10:20:30#;0}", 2, 0, 0,
         {"ValorData=31/12/2013", "ValorHora=10:20:30"}},
        {"bytes escapados", "{3;0;ValorTexto=\"CAF\\xC9\\x0A2\\xZZ\";0}", 3, 0, 0, {"ValorTexto=CAF\xC9\n2\\xZZ"}},
        {"valores sem aspas", "{4;0;ValorMoeda=1.234,56  ValorInteiro=-3;x}", 4, 0, 0,
         {"ValorMoeda=1.234,56", "ValorInteiro=-3"}},
        {"erro", "{5;8086;NomeErro=\"ErroCMD\" Circunstancia=\"vinculado emitido\";9}", 5, 8086, 9,
         {"NomeErro=ErroCMD", "Circunstancia=vinculado emitido"}},
    };
    for (const auto& k : casos) {
        TVOZaECFFiscNETResposta r;
        r.SetResposta(k.resposta);
        EXPECT_EQ(r.Cont(), k.seq) << k.nome;
        EXPECT_EQ(r.CodRetorno(), k.codigo) << k.nome;
        EXPECT_EQ(r.Tamanho(), k.tamanho) << k.nome;
        EXPECT_EQ(r.Params(), k.valores) << k.nome;
        EXPECT_EQ(r.Resposta(), k.resposta) << k.nome;
    }
    TVOZaECFFiscNETResposta r;
    r.SetResposta("{1;0;ValorTexto=\"A B\";0}");
    EXPECT_EQ(r.Valor("ValorTexto"), "A B");
    EXPECT_EQ(r.Valor("ValorInteiro"), QByteArray()) << "a name the reply did not carry";

    // The sequence and the return code must be numbers, because the link uses them to match the
    // reply to its command and to tell success from error.
    EXPECT_EQ(falhaDe([&] { r.SetResposta("{A;0;;5}"); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Num.Identificação inválido")}));
    EXPECT_EQ(falhaDe([&] { r.SetResposta("{1;X;;5}"); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Cod.Retorno inválido")}));
}

TEST(FiscNETResposta, FimDaLeitura)
{
    ecfteste::BancadaFiscNET b;
    QDateTime limite;
    // Reading ends only when the last byte is a closing brace and the three semicolons have
    // arrived. "{7;0;24}" has the brace but just two semicolons, and "{7;0;;24}x" has a byte after
    // the brace, so both keep the link waiting.
    const struct {
        QByteArray recebido;
        bool completo;
    } casos[] = {{"{7;0;;24}", true}, {"{7;0;24}", false}, {"{7;0;;24", false}, {"{7;0;;24}x", false}, {"", false}};
    for (const auto& k : casos) {
        // The table entries are const, so the check is given a copy.
        QByteArray r = k.recebido;
        EXPECT_EQ(b.ecf.VerificaFimLeitura(r, limite), k.completo) << k.recebido.constData();
    }
}

TEST(FiscNETResposta, ErrosDaImpressoraEFimDePapel)
{
    ecfteste::BancadaFiscNET b;
    b.ecf.ligar();
    // One scripted reply is used per command, in order: a printer error, a reply whose return code
    // is not a number, and a good one. Each GetNumCupom below takes the next.
    b.ecf.roteiro(QStringLiteral("LeInteiro:COO"),
                  {"8086;NomeErro=\"ErroCMDCancelamento\" Circunstancia=\"Vinculado emitido\"", "X;;", "0;ValorInteiro=7"});
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: FiscNET\r\n\r\n"
                                       "Erro: 8086 - ErroCMDCancelamento\nVinculado emitido")}));
    // A reply that cannot be parsed raises EVOZaECFErro in the parser, but the caller of a command
    // sees it wrapped as EVOZaECFSemResposta, with the parser's text at the end.
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: FiscNET\r\n\r\n"
                                       "Resposta do ECF inválida\r\nCod.Retorno inválido")}));
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000007"));

    // These three return codes get an exception class of their own instead of the general printer
    // error, whatever name the printer gives the error.
    for (const char* codigo : {"7003", "7004", "15011"}) {
        b.ecf.roteiro(QStringLiteral("AbreGaveta"), {(QByteArray(codigo) + ";NomeErro=\"ErroFimPapel\"").constData()});
        b.ecf.FiscNETComando()->SetNomeComando(QStringLiteral("AbreGaveta"));
        EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando(QByteArray()); }),
                  (FalhaECF{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}))
            << codigo;
        // With the flag set, the command ends without an exception, which is what an empty
        // FalhaECF stands for. The loop never sets it back to false, yet the next code is expected
        // to raise again, so the expectations hold only if the flag does not outlast the round.
        b.ecf.SetIgnorarErroSemPapel(true);
        b.ecf.FiscNETComando()->SetNomeComando(QStringLiteral("AbreGaveta"));
        EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando(QByteArray()); }), FalhaECF{}) << codigo;
    }
}

// --- the link on the emulated printer ----------------------------------------------------------------

struct Linha {
    explicit Linha(const std::function<void(ecfteste::EmuladorFiscNET&)>& preparar = {})
        : emu(9, dir.filePath(QStringLiteral("fiscnet.estado")))
    {
        if (preparar)
            preparar(emu);
    }
    // The caller owns the driver; dono keeps just a raw pointer to it. Declare dono before the
    // driver, as the tests do, so that the driver is destroyed first.
    std::unique_ptr<TVOZaECFFiscNET> driver(ecfteste::DonoECFTeste& dono)
    {
        auto ecf = std::make_unique<TVOZaECFFiscNET>(&dono);
        dono.driver = ecf.get();
        // The driver selects RTS/CTS handshake, but a pseudo-terminal has no real modem lines
        // behind it, so this is set before any activation.
        dono.device()->LinhasModemAtivas = true;
        ecf->SetTimeOut(1);
        ecf->SetRetentar(false);
        ecf->SetIntervaloAposComando(0);
        ecf->SetArqLOG(dir.filePath(QStringLiteral("ecf.log")));
        return ecf;
    }
    // A log that cannot be opened reads as empty, so a test that looks for text in it fails
    // instead of stopping here.
    QByteArray log() const
    {
        QFile f(dir.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The order matters: emu is built with a path inside dir, so dir must be declared before it.
    // Destruction runs the other way, and the directory is removed only after the emulator is
    // gone.
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    ecfteste::EmuladorFiscNET emu;
};

TEST(FiscNETLinha, AtivacaoLeMarcaModeloELargura)
{
    Linha l;
    ecfteste::DonoECFTeste dono(l.emu.porta());
    auto ecf = l.driver(dono);
    // The device already has these settings before Ativar, so creating the driver is enough to set
    // them. After activation the emulator's own reading shows that they reached the line.
    EXPECT_EQ(dono.device()->Baud(), 115200);
    EXPECT_EQ(dono.device()->Parity(), pEven);
    EXPECT_EQ(dono.device()->HandShake(), hsRTS_CTS);
    ecf->Ativar();
    const ecfteste::LinhaSerial linha = l.emu.linha();
    EXPECT_EQ(linha.baud, 115200);
    EXPECT_TRUE(linha.rtsCts);
    EXPECT_EQ(ecf->ModeloStr(), QStringLiteral("FiscNET: ELGIN - FIT"));
    EXPECT_EQ(ecf->MarcaECF(), QStringLiteral("elgin"));
    EXPECT_EQ(ecf->GetSubModeloECF(), QStringLiteral("FIT"));
    EXPECT_EQ(ecf->GetNumVersao(), QStringLiteral("01.00.02"));
    EXPECT_EQ(ecf->DecimaisQtd(), 3);
    // Checked after GetNumVersao on purpose: had the version been asked of the printer again, a
    // fifth LeTexto would be listed.
    EXPECT_EQ(l.emu.nomes(), (QList<QByteArray>{"LeTexto", "LeTexto", "LeTexto", "LeTexto"}))
        << "version, PAF text, make and model; the version kept";
    EXPECT_EQ(l.emu.quadros().at(0), "{1;LeTexto;NomeTexto=\"VersaoSW\";31}");

    const struct {
        const char* modelo;
        int colunas;
    } larguras[] = {{"OUTRO", 57},         {"TPF2001", 40}, {"ELGIN FIT", 48}, {"X5", 48},
                    {"K", 48},             {"FIT", 48},     {"Simulador FiscNET", 48}};
    // Each round has a new owner and driver, so the width comes from the model read in this
    // activation and not from one kept earlier.
    for (const auto& k : larguras) {
        l.emu.identidade.modelo = k.modelo;
        ecfteste::DonoECFTeste outro(l.emu.porta());
        auto e = l.driver(outro);
        e->Ativar();
        EXPECT_EQ(e->Colunas(), k.colunas) << k.modelo;
        e->Desativar();
    }
}

TEST(FiscNETLinha, AtivacaoRecusada)
{
    // An empty version text makes activation fail, and both the driver and the device must then be
    // left inactive.
    Linha l([](ecfteste::EmuladorFiscNET& e) { e.identidade.versao.clear(); });
    {
        ecfteste::DonoECFTeste dono(l.emu.porta());
        auto ecf = l.driver(dono);
        EXPECT_EQ(falhaDe([&] { ecf->Ativar(); }),
                  (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"),
                            QStringLiteral("Erro inicializando a impressora FiscNET")}));
        EXPECT_FALSE(ecf->Ativo());
        EXPECT_FALSE(dono.device()->Ativo());
    }
    // Clearing first makes the last check meaningful: whatever the emulator has received by then
    // would come from the refused activation.
    l.emu.limparRecebido();
    ecfteste::DonoECFTeste dono(QStringLiteral("TCP:127.0.0.1:9"));
    auto ecf = l.driver(dono);
    EXPECT_EQ(falhaDe([&] { ecf->Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("A impressora: FiscNET requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_EQ(l.emu.recebido(), QByteArray());
}

TEST(FiscNETLinha, ErroDaImpressoraComSeuTexto)
{
    Linha l;
    ecfteste::DonoECFTeste dono(l.emu.porta());
    auto ecf = l.driver(dono);
    ecf->Ativar();
    // The failure hits one command only; the GetNumCupom further down gets its normal answer. The
    // message now carries the make and model, known since activation.
    l.emu.falharComando("LeInteiro", ecfteste::FalhaFiscNET::erro(8031, "ErroCMDDepartamento", "Departamento invalido"));
    EXPECT_EQ(falhaDe([&] { ecf->GetNumCupom(); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: FiscNET: ELGIN - FIT\r\n\r\n"
                                       "Erro: 8031 - ErroCMDDepartamento\nDepartamento invalido")}));
    // The error reply is turned into false and that answer is kept, so the second call sends
    // nothing. Clearing the command list just before lets the count of 1 cover these two calls
    // alone.
    l.emu.removerRegistrador("Arredondamento");
    l.emu.limparComandos();
    EXPECT_FALSE(ecf->GetArredonda()) << "a printer without the register truncates";
    EXPECT_FALSE(ecf->GetArredonda());
    EXPECT_EQ(l.emu.comandos().size(), 1) << "asked once";
    EXPECT_EQ(ecf->GetNumCupom(), QStringLiteral("000000"));
    // A new activation asks again.
    ecf->Desativar();
    l.emu.definirRegistrador("Arredondamento", "2");
    ecf->Ativar();
    EXPECT_TRUE(ecf->GetArredonda());
}

TEST(FiscNETLinha, FalhasDaLinhaTerminamEmErroClaro)
{
    Linha l;
    ecfteste::DonoECFTeste dono(l.emu.porta());
    auto ecf = l.driver(dono);
    ecf->Ativar();
    // A value other than the initial 0 lets the later checks tell a real answer from a default
    // one.
    l.emu.estado().COO = 41;
    const QString semResposta = QStringLiteral("Impressora FiscNET: ELGIN - FIT não está respondendo");
    const QString invalida = QStringLiteral("Erro retornado pela Impressora: FiscNET: ELGIN - FIT\r\n\r\n"
                                            "Resposta do ECF inválida\r\nNum.Identificação inválido");
    // The faults split in two. When no complete frame is recognised, the wait runs out and the
    // error is a time-out; "}{" does this because the last byte is no longer a closing brace. When
    // the frame ends well but its sequence is wrong or unreadable, the error comes at once as an
    // invalid reply. An empty noLog means the log is not checked.
    const struct {
        const char* nome;
        std::function<void(ecfteste::EmuladorFiscNET&)> falha;
        FalhaECF esperada;
        QByteArray noLog;
    } casos[] = {
        {"silencio", [](auto& e) { e.silenciar(); }, {QStringLiteral("EVOZaECFTimeOut"), semResposta}, "RespostaComando: "},
        {"cortada antes do fim", [](auto& e) { e.falharComando("LeInteiro", ecfteste::FalhaFiscNET::cortadaAntesDoFim()); },
         {QStringLiteral("EVOZaECFTimeOut"), semResposta}, "RespostaComando: {"},
        {"bytes ao acaso", [](auto& e) { e.cortarApos(0); e.lixoAntes(QByteArray("\x93\xFF\x00;;Z", 6)); },
         {QStringLiteral("EVOZaECFTimeOut"), semResposta}, "RespostaComando: "},
        {"bytes depois do fim", [](auto& e) { e.extraApos("}{"); }, {QStringLiteral("EVOZaECFTimeOut"), semResposta},
         "RespostaComando: {"},
        {"lixo antes", [](auto& e) { e.lixoAntes("@@"); }, {QStringLiteral("EVOZaECFSemResposta"), invalida}, ""},
        {"letra na sequencia", [](auto& e) { e.falharComando("LeInteiro", ecfteste::FalhaFiscNET::letraNaSequencia()); },
         {QStringLiteral("EVOZaECFSemResposta"), invalida}, ""},
        {"sequencia de outro comando", [](auto& e) { e.trocarByte(1, '9'); }, {QStringLiteral("EVOZaECFSemResposta"), invalida},
         ""},
        // The length field is read but not compared (printers count it their own way).
        {"tamanho errado", [](auto& e) { e.trocarByte(22, '9'); }, FalhaECF{}, ""},
    };
    for (const auto& k : casos) {
        // The log is removed before each case, so the text found in it belongs to this fault and
        // not to an earlier one.
        QFile::remove(l.dir.filePath(QStringLiteral("ecf.log")));
        // Byte positions count from the opening brace at 0, so 1 is the first digit of the
        // sequence. Position 22 is the first digit of the length only while the sequence and the
        // COO have two digits, as in "{19;0;ValorInteiro=41;": four activation commands and two
        // for each of the seven earlier cases make this one 19. Moving cases or changing the COO
        // can shift it.
        k.falha(l.emu);
        EXPECT_EQ(falhaDe([&] { ecf->GetNumCupom(); }), k.esperada) << k.nome;
        if (!k.noLog.isEmpty()) {
            EXPECT_TRUE(l.log().contains(k.noLog)) << k.nome;
        }
        // This second call also proves that the fault was used up and that no late bytes of the
        // previous reply are taken as the answer to this command.
        EXPECT_EQ(ecf->GetNumCupom(), QStringLiteral("000041")) << k.nome << ": the next command works";
    }
    // Nothing ran twice, nothing was lost.
    ecfteste::EstadoFiscalEmulado e;
    // Loaded into a fresh object from the file, so the check covers what the emulator saved and
    // not what it holds in memory.
    e.carregar(l.dir.filePath(QStringLiteral("fiscnet.estado")));
    EXPECT_EQ(e.COO, 41);
    EXPECT_EQ(e.estado, estLivre);
}

}  // namespace tst_fiscnet_protocolo
