// The Epson driver on the fake InterfaceEpson library: the library port's exchange (the command
// line and buffers the library got, the "|:|" reply, a communication error), opening and closing the
// port with the re-activations on the program's clock, the exports with their arguments, files and
// messages, the cheque sequence from the position file and its bounded wait, and the CMC7 line kept
// out of the log. The fake records every call in a file the test reads; its answers to commands come
// from a script.
#include "CaminhosTeste.h"
#include "DonoECFTeste.h"
#include "EmuladorEpson.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "RegistroFalsaTeste.h"

#include <PastaPrograma.h>
#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFEpson.h>
#include <VOZaECFTipos.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using ecfteste::DonoECFTeste;

namespace {

std::string s(const QString& t)
{
    return t.toStdString();
}
std::string s(const QByteArray& t)
{
    return t.toStdString();
}

// The driver with its own fields reachable, and an activation that can be told to fail (the
// re-activations after an export count its attempts).
class EpsonTeste : public TVOZaECFEpson {
public:
    using TVOZaECFEpson::EnviaComandoDLL;
    using TVOZaECFEpson::fpAtivo;
    using TVOZaECFEpson::fsImprimeCheque;
    using TVOZaECFEpson::fsLeituraCMC7;
    using TVOZaECFEpson::fsUsarDLL;
    using TVOZaECFEpson::TVOZaECFEpson;

    // While set, Ativar and Desativar only count and move the flag; falhas attempts fail first.
    bool simular = false;
    int falhas = 0;
    int ativacoes = 0;
    void Ativar() override
    {
        if (!simular)
            return TVOZaECFEpson::Ativar();
        ++ativacoes;
        if (falhas-- > 0)
            throw EVOZaECFSemResposta(QStringLiteral("sem impressora"));
        fpAtivo = true;
    }
    void Desativar() override
    {
        if (!simular)
            return TVOZaECFEpson::Desativar();
        fpAtivo = false;
    }
};

struct Bancada {
    QTemporaryDir pasta;
    DonoECFTeste dono;
    EpsonTeste ecf{&dono};
    QStringList log;

    explicit Bancada(const QString& porta = QStringLiteral("COM3")) : dono(porta)
    {
        dono.driver = &ecf;
        plat::DefinirPastaPrograma(pasta.path());
        QDir().mkpath(caminho("epson"));
        const QString bib = caminho("epson/InterfaceEpson.so");
        EXPECT_TRUE(ecfteste::InstalarFalsa("KESTRUNOVA_EPSON_FALSA", bib));
        ecf.SetPathDLL(caminho("epson"));
        qputenv("KESTRUNOVA_EPSON_REGISTRO", QFile::encodeName(caminho("registro.txt")));
        qputenv("KESTRUNOVA_EPSON_ROTEIRO", QFile::encodeName(caminho("roteiro.txt")));
        ecf.OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
    }
    ~Bancada()
    {
        plat::DefinirPastaPrograma(QString());
        for (const char* v : {"KESTRUNOVA_EPSON_REGISTRO", "KESTRUNOVA_EPSON_ROTEIRO", "KESTRUNOVA_EPSON_SEM_ARQUIVOS",
                              "KESTRUNOVA_EPSON_EPSON_Serial_Abrir_Porta", "KESTRUNOVA_EPSON_EPSON_Config_Habilita_EAD",
                              "KESTRUNOVA_EPSON_EPSON_Obter_Dados_MF_MFD", "KESTRUNOVA_EPSON_EPSON_Send_From_FileEXX"})
            qunsetenv(v);
    }

    QString caminho(const char* nome) const { return pasta.path() + QLatin1Char('/') + QString::fromUtf8(nome); }
    QByteArray arquivo(const char* nome) const { return QFile::encodeName(caminho(nome)); }

    // The calls the library received, one a line, fields split by tabs; read once, then forgotten.
    QList<QStringList> chamadas() { return ecfteste::LerRegistroFalsa(caminho("registro.txt")); }
    QStringList nomesChamadas()
    {
        QStringList r;
        for (const QStringList& c : chamadas())
            r << c.value(0);
        return r;
    }
    void roteiro(const QByteArray& linhas)
    {
        QFile f(caminho("roteiro.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(linhas);
    }
};

template <class F>
QString erroDe(F&& f)
{
    try {
        f();
    } catch (const EVOZaECFErro& e) {
        return e.mensagem();
    }
    return QString();
}

// What the printer answers to an activation through the library, every time it is asked: 48
// columns, 3 and 2 decimals, a cheque printer (P4) and a CMC7 reader (P14), its serial numbers,
// sub-model and version.
const QByteArray ativacao = "!0905\t0\t00000000" "0000" "C000" "0000\t48\n"
                            "!0585\t0\t00000000" "0000" "C000" "0000\t3|2\n"
                            "!090A\t0\t00000000" "0000" "C000" "0000\tN|N|N|N|S|N|N|N|N|N|N|N|N|N|S\n"
                            "!0402\t0\t00000000" "0000" "C000" "0000\tEP1|EP2|TM-T81|TM-T81 FBII|0|01.00.02\n";

const ecfteste::FalhaECF esgotado{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Tempo esgotado aguardando o cheque.")};

const QDateTime dia1(QDate(2026, 12, 1), QTime(10, 0));
const QDateTime dia15(QDate(2026, 12, 15), QTime(18, 30));

// --- the exports ------------------------------------------------------------------------------------

TEST(VOZaECFEpsonBiblioteca, ExportacoesArgumentos)
{
    const struct {
        const char* caso;
        std::function<void(TVOZaECFEpson&, const QByteArray&)> exporta;
        QStringList argumentos;  // start, end, range kind, mask, COTEPE kind, Sintegra/SPED kind
        const char* sufixo;
    } casos[] = {
        {"espelho por datas, CF e CCD",
         [](TVOZaECFEpson& e, const QByteArray& a) { e.EspelhoMFD_DLL(dia1, dia15, a, {docCF, docCCD}); },
         {"01122026", "15122026", "0", "33", "0", "0"}, "ESPELHO"},
        {"espelho por COO, todos",
         [](TVOZaECFEpson& e, const QByteArray& a) { e.EspelhoMFD_DLL(15, 230, a, {docTodos}); },
         {"000015", "000230", "2", "65535", "0", "0"}, "ESPELHO"},
        {"espelho sem documentos",
         [](TVOZaECFEpson& e, const QByteArray& a) { e.EspelhoMFD_DLL(1, 999999, a, {}); },
         {"000001", "999999", "2", "65535", "0", "0"}, "ESPELHO"},
        {"espelho de cada documento",
         [](TVOZaECFEpson& e, const QByteArray& a) {
             e.EspelhoMFD_DLL(7, 8, a, {docCF, docRZ, docLMF, docLX, docRG, docCCD, docCNF, docCNFCancelamento, docSangria});
         },
         {"000007", "000008", "2", "255", "0", "0"}, "ESPELHO"},
        {"SPED por datas",
         [](TVOZaECFEpson& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {docCF}, finSPED); },
         {"01122026", "15122026", "0", "0", "3", "256"}, "COTEPE"},
        {"Sintegra por CRZ",
         [](TVOZaECFEpson& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 12, a, {}, finSintegra, tpcCRZ); },
         {"0001", "0012", "1", "0", "3", "127"}, "COTEPE"},
        {"MF", [](TVOZaECFEpson& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finMF); },
         {"01122026", "15122026", "0", "0", "1", "0"}, "COTEPE"},
        {"MFD", [](TVOZaECFEpson& e, const QByteArray& a) { e.ArquivoMFD_DLL(3, 4, a, {}, finMFD, tpcCRZ); },
         {"0003", "0004", "1", "0", "2", "0"}, "COTEPE"},
        {"NFP TDM", [](TVOZaECFEpson& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finNFPTDM); },
         {"01122026", "15122026", "0", "0", "11", "0"}, "COTEPE"},
    };
    for (const auto& c : casos) {
        Bancada b;
        QDir().mkpath(b.caminho("saida"));
        // The user's own files in the folder asked for, one of them named as the library's.
        QFile outro(b.caminho("saida/VOZa_ABC.txt"));
        ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
        outro.write("do usuário");
        outro.close();
        QFile antigo(b.caminho("saida/ARQUIVO.TXT"));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("versão anterior, mais longa que a nova");
        antigo.close();

        c.exporta(b.ecf, b.arquivo("saida/ARQUIVO.TXT"));

        const QList<QStringList> chamadas = b.chamadas();
        ASSERT_EQ(chamadas.size(), 4) << c.caso;
        EXPECT_EQ(s(chamadas[0].join(' ')), "EPSON_Serial_Abrir_Porta 38400 3") << c.caso;
        EXPECT_EQ(s(chamadas[1].join(' ')), "EPSON_Config_Habilita_EAD 0") << c.caso;
        EXPECT_EQ(s(chamadas[3].join(' ')), "EPSON_Serial_Fechar_Porta") << c.caso;
        const QStringList& dados = chamadas[2];
        ASSERT_EQ(dados.size(), 9) << c.caso;
        EXPECT_EQ(s(dados[0]), "EPSON_Obter_Dados_MF_MFD");
        EXPECT_EQ(s(dados.mid(1, 6).join(' ')), s(c.argumentos.join(' '))) << c.caso;
        // The library's prefix lies in a private folder, not in the user's.
        const QString prefixo = dados[7];
        EXPECT_TRUE(prefixo.endsWith(QLatin1String("/VOZa"))) << s(prefixo);
        EXPECT_NE(s(QFileInfo(prefixo).absolutePath()), s(b.caminho("saida")));
        EXPECT_EQ(s(dados[8]), "0700") << c.caso;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(prefixo).absolutePath())) << "the private folder is removed";

        QFile gerado(b.caminho("saida/ARQUIVO.TXT"));
        ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
        EXPECT_EQ(s(gerado.readAll()), s(QString::fromLatin1(c.sufixo) + QLatin1Char('\t') + c.argumentos[0] +
                                         QLatin1Char('\t') + c.argumentos[1] + QStringLiteral("\r\n")))
            << c.caso;
        EXPECT_EQ(s(QDir(b.caminho("saida")).entryList(QDir::Files, QDir::Name).join(' ')), "ARQUIVO.TXT VOZa_ABC.txt")
            << c.caso;
        ASSERT_TRUE(outro.open(QIODevice::ReadOnly));
        EXPECT_EQ(s(outro.readAll()), "do usuário");
        outro.close();
    }
}

TEST(VOZaECFEpsonBiblioteca, ExportacoesFalhas)
{
    // The library produced nothing: the name between quotes by counter, bare by date; the port is
    // handed back all the same, and the user's file is left as it was.
    const struct {
        const char* caso;
        std::function<void(TVOZaECFEpson&, const QByteArray&)> exporta;
        const char* sufixo;
        bool aspas;
    } semArquivo[] = {
        {"espelho por datas", [](TVOZaECFEpson& e, const QByteArray& a) { e.EspelhoMFD_DLL(dia1, dia15, a, {}); },
         "_ESP.txt", false},
        {"espelho por COO", [](TVOZaECFEpson& e, const QByteArray& a) { e.EspelhoMFD_DLL(1, 2, a, {}); }, "_ESP.txt",
         true},
        {"COTEPE por datas", [](TVOZaECFEpson& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finTDM); },
         "_CTP.txt", false},
        {"COTEPE por CRZ", [](TVOZaECFEpson& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 2, a, {}, finRZ, tpcCRZ); },
         "_CTP.txt", true},
    };
    for (const auto& c : semArquivo) {
        Bancada b;
        qputenv("KESTRUNOVA_EPSON_SEM_ARQUIVOS", "1");
        QFile antigo(b.caminho("ARQ.TXT"));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("anterior");
        antigo.close();
        const QString erro = erroDe([&] { c.exporta(b.ecf, b.arquivo("ARQ.TXT")); });
        const QList<QStringList> chamadas = b.chamadas();
        ASSERT_EQ(chamadas.size(), 4) << c.caso;
        const QString gerado = chamadas[2].value(7) + QString::fromLatin1(c.sufixo);
        EXPECT_EQ(s(erro), s(QStringLiteral("Erro na execução de EPSON_Obter_Dados_MF_MFD.\r\nArquivo: ") +
                             (c.aspas ? QLatin1Char('"') + gerado + QLatin1Char('"') : gerado) +
                             QStringLiteral(" não gerado")))
            << c.caso;
        EXPECT_EQ(s(chamadas[3].value(0)), "EPSON_Serial_Fechar_Porta") << c.caso;
        ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
        EXPECT_EQ(s(antigo.readAll()), "anterior") << c.caso;
    }

    // A result other than 0 at each step, with the port handed back when it was opened.
    const struct {
        const char* funcao;
        const char* mensagem;
        const char* chamadas;
    } resultados[] = {
        {"EPSON_Serial_Abrir_Porta", "Erro: 2 ao abrir a Porta com:\r\nEPSON_Serial_Abrir_Porta(38400, 3)",
         "EPSON_Serial_Abrir_Porta EPSON_Serial_Fechar_Porta"},
        {"EPSON_Config_Habilita_EAD", "Erro ao executar xEPSON_Config_Habilita_EAD.\r\nCod.: 2",
         "EPSON_Serial_Abrir_Porta EPSON_Config_Habilita_EAD EPSON_Serial_Fechar_Porta"},
        {"EPSON_Obter_Dados_MF_MFD", "Erro ao executar EPSON_Obter_Dados_MF_MFD.\r\nCod.: 2",
         "EPSON_Serial_Abrir_Porta EPSON_Config_Habilita_EAD EPSON_Obter_Dados_MF_MFD EPSON_Serial_Fechar_Porta"},
    };
    for (const auto& c : resultados) {
        Bancada b;
        qputenv((QByteArray("KESTRUNOVA_EPSON_") + c.funcao).constData(), "2");
        EXPECT_EQ(s(erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, b.arquivo("ARQ.TXT"), {}); })), c.mensagem) << c.funcao;
        EXPECT_EQ(s(b.nomesChamadas().join(' ')), c.chamadas) << c.funcao;
        EXPECT_FALSE(QFile::exists(b.caminho("ARQ.TXT")));
        qunsetenv((QByteArray("KESTRUNOVA_EPSON_") + c.funcao).constData());
    }

    // By COO the printer has no COTEPE file: refused before the library or any file is touched.
    Bancada b;
    EXPECT_EQ(s(erroDe([&] { b.ecf.ArquivoMFD_DLL(1, 2, b.arquivo("ARQ.TXT"), {}, finMFD, tpcCOO); })),
              "Função não suportada pelo modelo de ECF utilizado");
    EXPECT_TRUE(b.chamadas().isEmpty());
}

TEST(VOZaECFEpsonBiblioteca, ExportacoesBinarias)
{
    Bancada b;
    QFile::remove(b.caminho("MF.bin"));
    b.ecf.ArquivoMF_Binario_DLL(b.arquivo("memoria.mf"));
    QList<QStringList> c = b.chamadas();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(s(c[2].join(' ')), s(QStringLiteral("EPSON_Obter_Arquivo_Binario_MF ") + b.caminho("memoria.mf")));
    EXPECT_TRUE(QFile::exists(b.caminho("memoria.mf")));

    b.ecf.ArquivoMFD_Binario_DLL(tdmfdTotal, b.arquivo("fita.mfd"), "", "");
    c = b.chamadas();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(s(c[2].join(' ')), s(QStringLiteral("EPSON_Obter_Arquivo_Binario_MFD ") + b.caminho("fita.mfd")));

    // The range form writes the fiscal memory's image beside the file; the texts go as given.
    b.ecf.ArquivoMFD_Binario_DLL(tdmfdCOO, b.arquivo("coo.mfd"), "15", "230");
    c = b.chamadas();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(s(c[2].join(' ')), s(QStringLiteral("EPSON_Obter_Arquivos_Binarios 15 230 2 ") + b.caminho("MF.bin") +
                                   QLatin1Char(' ') + b.caminho("coo.mfd")));
    b.ecf.ArquivoMFD_Binario_DLL(tdmfdData, b.arquivo("data.mfd"), "01122026", "15122026");
    c = b.chamadas();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(s(c[2].mid(1, 3).join(' ')), "01122026 15122026 0");

    // An old file of that name is removed first, so one the library did not write is not taken
    // for its work.
    qputenv("KESTRUNOVA_EPSON_SEM_ARQUIVOS", "1");
    EXPECT_EQ(s(erroDe([&] { b.ecf.ArquivoMFD_Binario_DLL(tdmfdCOO, b.arquivo("coo.mfd"), "1", "2"); })),
              s(QStringLiteral("Erro na execução de EPSON_Obter_Arquivo_Binario_MFD.\r\nArquivo: \"") +
                b.caminho("coo.mfd") + QStringLiteral("\" não gerado")));
    EXPECT_EQ(s(erroDe([&] { b.ecf.ArquivoMF_Binario_DLL(b.arquivo("memoria.mf")); })),
              s(QStringLiteral("Erro na execução de EPSON_Obter_Arquivo_Binario_MF.\r\nArquivo: \"") +
                b.caminho("memoria.mf") + QStringLiteral("\" não gerado")));
}

// --- the port handed to the library and back ------------------------------------------------------

TEST(VOZaECFEpsonBiblioteca, ReativacaoDepoisDaExportacao)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
    plat::DefinirRelogio(&relogio);
    const struct {
        int falhas;
        int ativacoes;
        int segundos;  // the pause of 1 s, then i seconds after the i-th failure
        bool falha;
    } casos[] = {
        {0, 1, 1, false},
        {2, 3, 1 + 1 + 2, false},
        {5, 6, 1 + 1 + 2 + 3 + 4 + 5, false},
        {6, 6, 1 + 1 + 2 + 3 + 4 + 5, true},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.ecf.simular = true;
        b.ecf.fpAtivo = true;
        b.ecf.falhas = c.falhas;
        const QDateTime inicio = plat::Agora();
        const QString erro = erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, b.arquivo("ARQ.TXT"), {}); });
        EXPECT_EQ(s(erro), c.falha ? "sem impressora" : "") << c.falhas;
        EXPECT_EQ(b.ecf.ativacoes, c.ativacoes) << c.falhas;
        EXPECT_EQ(inicio.secsTo(plat::Agora()), c.segundos) << c.falhas;
        EXPECT_EQ(b.ecf.Ativo(), !c.falha);
        EXPECT_TRUE(b.log.contains(QStringLiteral("   Ativar VOZa: SIM")));
        if (c.falhas >= 2) {
            EXPECT_TRUE(b.log.contains(QStringLiteral("   - Tentativa: 2")));
            EXPECT_TRUE(b.log.contains(QStringLiteral("     Falha... Aguardando 2 segundo(s)")));
        }
    }
    // A driver that was not active stays closed: nothing is activated, nothing waited.
    Bancada b;
    b.ecf.simular = true;
    const QDateTime inicio = plat::Agora();
    b.ecf.EspelhoMFD_DLL(1, 2, b.arquivo("ARQ.TXT"), {});
    EXPECT_EQ(b.ecf.ativacoes, 0);
    EXPECT_EQ(inicio.secsTo(plat::Agora()), 0);
    EXPECT_TRUE(b.log.contains(QStringLiteral("   Ativar VOZa: NAO")));
    plat::DefinirRelogio(nullptr);
}

// --- the library port's exchange --------------------------------------------------------------------

TEST(VOZaECFEpsonBiblioteca, TrocaPelaBiblioteca)
{
    Bancada b(QStringLiteral("DLL"));
    b.ecf.CarregaFuncoesDLL();
    b.roteiro("0A01\t0\t000000000005C0010000\t\n"
              "0906\t0\t00000000\t\n"
              "0907\t3\t000000010000C0000000\t\n"
              "0908\t3\t000000000000C0000000\t12|34\n");
    b.ecf.EpsonComando()->SetComando("0A01");
    b.ecf.EpsonComando()->AddParamString("");
    b.ecf.EpsonComando()->AddParamString("");
    b.ecf.EnviaComandoDLL();
    EXPECT_EQ(s(b.chamadas().value(0).join(' ')), "EPSON_Send_From_FileEXX 0A01|0000|| vazios");
    EXPECT_EQ(s(b.ecf.ComandoEnviado()), "0A01|0000||");
    EXPECT_EQ(s(b.ecf.RespostaComando()), "000000000005C0010000|:|");

    // A "|" inside a parameter would split it at the library: it goes as "/".
    b.ecf.EpsonComando()->SetComando("0A02");
    b.ecf.EpsonComando()->AddParamString("A|B");
    b.ecf.EnviaComandoDLL();
    EXPECT_EQ(s(b.chamadas().value(0).value(1)), "0A02|0000|A/B");

    // A short status reached no printer; a result with the library's communication error neither.
    const QString comunicacao = QStringLiteral("Erro ao enviar comandos para a Impressora Epson ");
    b.ecf.EpsonComando()->SetComando("0906");
    EXPECT_EQ(s(erroDe([&] { b.ecf.EnviaComandoDLL(); })), s(comunicacao));
    EXPECT_EQ(s(b.ecf.RespostaComando()), "00000000|:|");
    b.ecf.EpsonComando()->SetComando("0907");
    EXPECT_EQ(s(erroDe([&] { b.ecf.EnviaComandoDLL(); })), s(comunicacao));
    // A result without a communication error is the printer's answer, read as any other.
    b.ecf.EpsonComando()->SetComando("0908");
    EXPECT_EQ(s(erroDe([&] { b.ecf.EnviaComandoDLL(); })), "");
    EXPECT_EQ(s(b.ecf.RespostaComando()), "000000000000C0000000|:|12|34");
}

TEST(VOZaECFEpsonBiblioteca, AtivacaoPelaBiblioteca)
{
    for (const char* porta : {"DLL", "USB"}) {
        Bancada b(QString::fromLatin1(porta));
        b.roteiro(ativacao);
        b.ecf.Ativar();
        EXPECT_TRUE(b.ecf.Ativo()) << porta;
        EXPECT_TRUE(b.ecf.UsarDLL()) << porta;
        EXPECT_EQ(b.ecf.PaginaDeCodigo(), 852) << porta;
        const QList<QStringList> chamadas = b.chamadas();
        ASSERT_GE(chamadas.size(), 3) << porta;
        // A port without digits is the library's port 0; the library's own signing is switched off.
        EXPECT_EQ(s(chamadas[0].join(' ')), "EPSON_Serial_Abrir_Porta 38400 0") << porta;
        EXPECT_EQ(s(chamadas[1].join(' ')), "EPSON_Config_Habilita_EAD 0") << porta;
        for (int i = 2; i < chamadas.size(); ++i)
            EXPECT_EQ(s(chamadas[i].value(0)), "EPSON_Send_From_FileEXX") << porta;

        // A command and its reply through the component's exchange, the status words read from
        // the library's status text.
        b.roteiro(ativacao + "0A0A\t0\t00000000" "0005" "C001" "0000\t12|A|B\n"
                  "0A05\t1\t00000000" "0000" "C001" "0A0A\t\n"
                  "0A06\t1\t00000001" "0000" "C001" "0000\t\n");
        b.ecf.EpsonComando()->SetComando("0A0A");
        b.ecf.EnviaComando(QByteArray());
        EXPECT_EQ(s(b.ecf.ComandoEnviado()), "0A0A|0000");
        EXPECT_EQ(b.ecf.EpsonResposta()->StatusPrinter(), 5);
        EXPECT_EQ(b.ecf.EpsonResposta()->StatusFiscal(), 0xC001);
        EXPECT_EQ(s(QByteArrayList(b.ecf.EpsonResposta()->Params()).join(',')), "12,A,B");
        // The printer's refusal, with the library's result but no communication error.
        b.ecf.EpsonComando()->SetComando("0A05");
        EXPECT_EQ(s(erroDe([&] { b.ecf.EnviaComando(QByteArray()); })),
                  "Erro retornado pela Impressora: Epson\r\n\r\nErro: 0A0A - Registro de pagamento finalizado.");
        b.ecf.EpsonComando()->SetComando("0A06");
        EXPECT_EQ(s(erroDe([&] { b.ecf.EnviaComando(QByteArray()); })),
                  "Erro ao enviar comandos para a Impressora Epson ");

        // Deactivation closes the library's port.
        b.chamadas();
        b.ecf.Desativar();
        EXPECT_FALSE(b.ecf.Ativo());
        EXPECT_EQ(s(b.nomesChamadas().join(' ')), "EPSON_Serial_Fechar_Porta") << porta;
    }
}

TEST(VOZaECFEpsonBiblioteca, AtivacaoSemBibliotecaOuFuncao)
{
    // Every entry point is bound before the port is opened: a library without one opens nothing.
    const struct {
        const char* caso;
        const char* falsa;  // null: no library in the folder
        const char* funcao;
    } casos[] = {
        {"sem biblioteca", nullptr, "EPSON_Obter_Dados_MF_MFD"},
        {"sem EPSON_Config_Habilita_EAD", "KESTRUNOVA_EPSON_FALSA_SEM_EAD", "EPSON_Config_Habilita_EAD"},
    };
    for (const auto& c : casos) {
        Bancada b(QStringLiteral("DLL"));
        const QString bib = b.caminho("epson/InterfaceEpson.so");
        QFile::remove(bib);
        if (c.falsa) {
            ASSERT_TRUE(ecfteste::InstalarFalsa(c.falsa, bib));
        }
        EXPECT_EQ(s(erroDe([&] { b.ecf.Ativar(); })),
                  "Erro ao carregar a função:" + std::string(c.funcao) + " de: InterfaceEpson.dll")
            << c.caso;
        EXPECT_FALSE(b.ecf.Ativo()) << c.caso;
        EXPECT_TRUE(b.chamadas().isEmpty()) << c.caso;
    }
}

// --- cheques and CMC7, through the library port --------------------------------------------------------

// A driver activated on the library port, its printer with a cheque printer and a CMC7 reader.
struct BancadaCheque : Bancada {
    // The waits between polls pass on the program's clock, at once.
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 20), QTime(9, 0))};
    plat::IRelogio* relogioAnterior = plat::DefinirRelogio(&relogio);

    BancadaCheque() : Bancada(QStringLiteral("DLL"))
    {
        ecf.SetIntervaloAposComando(0);
        roteiro(ativacao);
        ecf.Ativar();
        EXPECT_TRUE(ecf.fsImprimeCheque && ecf.fsLeituraCMC7);
        chamadas();
        log.clear();
    }
    ~BancadaCheque() { plat::DefinirRelogio(relogioAnterior); }
    void roteiro(const QByteArray& linhas) { Bancada::roteiro(ativacao + linhas); }
    // The command lines the library got, "0001" polls counted apart.
    QStringList comandos(int* consultas = nullptr)
    {
        QStringList r;
        int n = 0;
        for (const QStringList& c : chamadas()) {
            if (c.value(0) != QLatin1String("EPSON_Send_From_FileEXX"))
                continue;
            if (c.value(1) == QLatin1String("0001|0000"))
                ++n;
            else
                r << c.value(1);
        }
        if (consultas)
            *consultas = n;
        return r;
    }
};

// Status answers: the library's 20 characters with the printer and fiscal words.
QByteArray status(const char* impressora, const char* fiscal)
{
    return QByteArray("00000000") + impressora + fiscal + "0000";
}

TEST(VOZaECFEpsonBiblioteca, ChequePosicoes)
{
    const struct {
        const char* caso;
        const char* arquivo;  // the position file in the program folder; null: none
        const char* banco;
        const char* ee18;
        const char* ee1a;
    } casos[] = {
        {"sem arquivo, leiaute padrão", nullptr, "1", "240|150|840|205|840|247", "840|290|500|330|14|19|37|840|476"},
        {"banco 1 é o 001",
         "000=100,100,100,100,10,10,10,100,100,100,100,100,100,100,100\n"
         "001=111,112,113,114,15,16,17,118,119,120,121,122,123,124,125\n",
         " 1 ", "120|121|122|123|124|125", "111|112|113|114|15|16|17|118|119"},
        {"banco sem entrada usa a do 000",
         "000=100,101,102,103,10,11,12,104,105,106,107,108,109,110,111\n", "237",
         "106|107|108|109|110|111", "100|101|102|103|10|11|12|104|105"},
        {"arquivo sem 000 usa o padrão", "001=111,112,113,114,15,16,17,118,119,120,121,122,123,124,125\n", "341",
         "240|150|840|205|840|247", "840|290|500|330|14|19|37|840|476"},
        {"código longo fica com três", "104=111,112,113,114,15,16,17,118,119,120,121,122,123,124,125\n", "1049",
         "120|121|122|123|124|125", "111|112|113|114|15|16|17|118|119"},
    };
    for (const auto& c : casos) {
        BancadaCheque b;
        if (c.arquivo) {
            QFile f(b.caminho("poscheque.dat"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.arquivo);
        }
        b.ecf.ImprimeCheque(QString::fromLatin1(c.banco), plat::Decimal::deTexto(u"1234.5"),
                            QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("São Paulo"), dia15, QStringLiteral("OBS"));
        int consultas = 0;
        const QStringList comandos = b.comandos(&consultas);
        ASSERT_EQ(comandos.size(), 4) << c.caso << s(comandos.join('\n'));
        EXPECT_EQ(s(comandos[0]), "0502|0000") << c.caso;
        EXPECT_EQ(s(comandos[1]), "EE18|0000|01|" + std::string(c.ee18)) << c.caso;
        EXPECT_EQ(s(comandos[2]), "EE1A|0001|01|" + std::string(c.ee1a)) << c.caso;
        EXPECT_TRUE(comandos[3].startsWith(QLatin1String("EE10|0000|01|123450|JOS"))) << s(comandos[3]);
        EXPECT_TRUE(comandos[3].endsWith(QLatin1String("|OBS||15122026"))) << s(comandos[3]);
        EXPECT_EQ(consultas, 1) << c.caso;
    }
}

TEST(VOZaECFEpsonBiblioteca, ChequeEsperaLimitada)
{
    {
        // Printing (printer bit 9) for two polls, then done.
        BancadaCheque b;
        b.roteiro("0001\t0\t" + status("0200", "C060") + "\t\n0001\t0\t" + status("0200", "C060") + "\t\n");
        b.ecf.ImprimeCheque(QStringLiteral("1"), plat::Decimal(10), QStringLiteral("A"), QStringLiteral("B"), dia15,
                            QString());
        int consultas = 0;
        EXPECT_EQ(s(b.comandos(&consultas).last()).substr(0, 4), "EE10");
        EXPECT_EQ(consultas, 3);
    }
    {
        // The cheque never leaves the printer: given up after the bound, the cheque cancelled.
        BancadaCheque b;
        b.ecf.SetTempoLimiteCheque(60);
        b.roteiro("!0001\t0\t" + status("0200", "C060") + "\t\n");
        const QDateTime inicio = plat::Agora();
        EXPECT_EQ(ecfteste::falhaDe([&] {
                      b.ecf.ImprimeCheque(QStringLiteral("1"), plat::Decimal(10), QStringLiteral("A"),
                                          QStringLiteral("B"), dia15, QString());
                  }),
                  esgotado);
        const qint64 segundos = inicio.secsTo(plat::Agora());
        EXPECT_GE(segundos, 60);
        EXPECT_LE(segundos, 61);
        int consultas = 0;
        const QStringList comandos = b.comandos(&consultas);
        EXPECT_EQ(s(comandos.last()), "EE12|0000");
        EXPECT_GE(consultas, 60 * 1000 / 300);
    }
}

TEST(VOZaECFEpsonBiblioteca, ChequeSemImpressoraDeCheque)
{
    BancadaCheque b;
    b.ecf.fsImprimeCheque = false;
    b.ecf.fsLeituraCMC7 = false;
    b.ecf.ImprimeCheque(QStringLiteral("1"), plat::Decimal(10), QStringLiteral("A"), QStringLiteral("B"), dia15,
                        QString());
    b.ecf.CancelaImpressaoCheque();
    EXPECT_EQ(s(b.ecf.LeituraCMC7()), "");
    EXPECT_TRUE(b.chamadas().isEmpty());

    b.ecf.fsImprimeCheque = true;
    b.ecf.CancelaImpressaoCheque();
    EXPECT_EQ(s(b.comandos().join(' ')), "EE12|0000");

    // Ready when printer bits 5 and 6 are both set.
    b.roteiro("0001\t0\t" + status("0060", "C000") + "\t\n0001\t0\t" + status("0020", "C000") + "\t\n");
    EXPECT_TRUE(b.ecf.GetChequePronto());
    EXPECT_FALSE(b.ecf.GetChequePronto());
}

TEST(VOZaECFEpsonBiblioteca, LeituraCMC7)
{
    const QByteArray cmc7 = "<34191234<0012345678>123456789012:";
    {
        BancadaCheque b;
        // Reading (bits 9 and 10) for a poll, then the line is there (bit 4).
        b.roteiro("0001\t0\t" + status("0600", "C000") + "\t\n0001\t0\t" + status("0610", "C000") +
                  "\t\n0724\t0\t" + status("0000", "C000") + "\t" + cmc7 + "\n");
        const QDateTime inicio = plat::Agora();
        EXPECT_EQ(s(b.ecf.LeituraCMC7()), s(cmc7));
        int consultas = 0;
        EXPECT_EQ(s(b.comandos(&consultas).join(' ')), "0721|0000|1|N|N 0724|0000 0722|0000");
        EXPECT_EQ(consultas, 2);
        // Back-to-back polls sleep 100 ms.
        EXPECT_EQ(inicio.msecsTo(plat::Agora()), 100);
        // Nowhere in the log do the digits of the line appear; its shape does.
        const QString log = b.log.join(QLatin1Char('\n'));
        EXPECT_FALSE(log.contains(QStringLiteral("34191234"))) << s(log);
        EXPECT_FALSE(log.contains(QStringLiteral("123456789012"))) << s(log);
        EXPECT_TRUE(log.contains(QStringLiteral("<********<**********>************:"))) << s(log);
    }
    {
        // A reader that never ends its reading: given up after the bound; no cheque to cancel.
        BancadaCheque b;
        b.roteiro("!0001\t0\t" + status("0600", "C000") + "\t\n");
        const QDateTime inicio = plat::Agora();
        EXPECT_EQ(ecfteste::falhaDe([&] { b.ecf.LeituraCMC7(); }), esgotado);
        EXPECT_EQ(inicio.secsTo(plat::Agora()), 60);
        EXPECT_EQ(s(b.comandos().join(' ')), "0721|0000|1|N|N");
    }
}

// --- cheques on the serial line -------------------------------------------------------------------------

// The cheque on the emulated printer: EE10 puts a cheque in the slot, printed while the printer
// answers `polls` status queries (the last one finds it done; printer bit 9 and fiscal bits 5 and 6
// before); `polls` < 0: it never leaves.
void InstalaCheque(ecfteste::EmuladorEpson& emu, int polls)
{
    auto ok = [](const ecfteste::PedidoEpson&, ecfteste::EstadoFiscalEmulado&) { return ecfteste::RespostaEpson(); };
    emu.tratarComando(QStringLiteral("0502"), ok);
    emu.tratarComando(QStringLiteral("EE18"), ok);
    emu.tratarComando(QStringLiteral("EE1A"), ok);
    emu.tratarComando(QStringLiteral("EE10"), [polls](const ecfteste::PedidoEpson&, ecfteste::EstadoFiscalEmulado& e) {
        e.outros.insert(QStringLiteral("Epson.Cheque"), QStringLiteral("imprimindo"));
        e.outros.insert(QStringLiteral("Epson.ChequeFalta"), QString::number(polls));
        return ecfteste::RespostaEpson();
    });
    emu.tratarComando(QStringLiteral("0001"), [](const ecfteste::PedidoEpson&, ecfteste::EstadoFiscalEmulado& e) {
        const int falta = e.outros.value(QStringLiteral("Epson.ChequeFalta")).toInt();
        if (falta > 0) {
            e.outros.insert(QStringLiteral("Epson.ChequeFalta"), QString::number(falta - 1));
            if (falta == 1)
                e.outros.remove(QStringLiteral("Epson.Cheque"));
        }
        return ecfteste::RespostaEpson();
    });
    emu.tratarComando(QStringLiteral("EE12"), [](const ecfteste::PedidoEpson&, ecfteste::EstadoFiscalEmulado& e) {
        e.outros.remove(QStringLiteral("Epson.Cheque"));
        e.outros.remove(QStringLiteral("Epson.ChequeFalta"));
        return ecfteste::RespostaEpson();
    });
}

// The emulated printer, made before the driver that reaches it; it has a cheque printer.
struct ComEmulador {
    ecfteste::PortasCOMIsoladas portas;
    ecfteste::EmuladorEpson emu;
    ComEmulador() { emu.identidade.cheque = true; }
};

// A driver activated on the emulated printer's serial line, with the fake library at hand.
struct BancadaSerial : ComEmulador, Bancada {
    BancadaSerial() : Bancada(emu.porta())
    {
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        EXPECT_TRUE(ecf.fsImprimeCheque);
        emu.limparQuadros();
    }
};

TEST(VOZaECFEpsonBiblioteca, ExportacaoDeDriverSerial)
{
    // The library takes the printer for the export; the serial driver comes back afterwards and
    // its next command works.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    BancadaSerial b;
    const QString coo = b.ecf.GetNumCupom();
    b.ecf.EspelhoMFD_DLL(1, 2, b.arquivo("ESPELHO.TXT"), {});
    const QList<QStringList> chamadas = b.chamadas();
    ASSERT_EQ(chamadas.size(), 4);
    // The library opens the same port ("COM9") at the line's speed.
    EXPECT_EQ(s(chamadas[0].join(' ')), "EPSON_Serial_Abrir_Porta 38400 9");
    EXPECT_EQ(s(chamadas[3].join(' ')), "EPSON_Serial_Fechar_Porta");
    EXPECT_TRUE(b.log.contains(QStringLiteral("   Ativar VOZa: SIM")));
    EXPECT_TRUE(b.ecf.Ativo());
    EXPECT_FALSE(b.ecf.UsarDLL());
    b.ecf.LimpaCache(true);
    EXPECT_EQ(s(b.ecf.GetNumCupom()), s(coo));
    EXPECT_TRUE(QFile::exists(b.caminho("ESPELHO.TXT")));
    plat::DefinirRelogio(anterior);
}

TEST(VOZaECFEpsonBiblioteca, ChequeNaLinhaSerial)
{
    // The pauses between polls pass on the program's clock; the line itself runs in real time.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    {
        BancadaSerial b;
        InstalaCheque(b.emu, 2);
        b.ecf.ImprimeCheque(QStringLiteral("237"), plat::Decimal::deTexto(u"50.1"), QStringLiteral("MARIA"),
                            QStringLiteral("Curitiba"), dia15, QStringLiteral("REF 12"));
        EXPECT_EQ(s(b.emu.nomesComandos().join(' ')), "0502 EE18 EE1A/0001 EE10 0001 0001");
        const QList<ecfteste::PedidoEpson> c = b.emu.comandos();
        ASSERT_GE(c.size(), 4);
        // Without a position file: the default layout.
        EXPECT_EQ(s(QByteArrayList(c[1].params).join(',')), "01,240,150,840,205,840,247");
        EXPECT_EQ(s(QByteArrayList(c[2].params).join(',')), "01,840,290,500,330,14,19,37,840,476");
        EXPECT_EQ(s(QByteArrayList(c[3].params).join(',')), "01,5010,MARIA,Curitiba,REF 12,,15122026");
    }
    {
        BancadaSerial b;
        InstalaCheque(b.emu, -1);
        const QDateTime inicio = plat::Agora();
        EXPECT_EQ(ecfteste::falhaDe([&] {
                      b.ecf.ImprimeCheque(QStringLiteral("1"), plat::Decimal(1), QStringLiteral("A"),
                                          QStringLiteral("B"), dia15, QString());
                  }),
                  esgotado);
        EXPECT_GE(inicio.secsTo(relogio.agora()), 60);
        EXPECT_EQ(s(b.emu.nomesComandos().last()), "EE12");
        EXPECT_FALSE(b.emu.estado().outros.contains(QStringLiteral("Epson.Cheque")));
    }
    plat::DefinirRelogio(anterior);
}

}  // namespace
