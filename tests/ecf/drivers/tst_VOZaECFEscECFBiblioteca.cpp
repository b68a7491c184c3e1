// The ESC/ECF exchange through the Epson library on a library port, on the fake InterfaceEpson: the
// command line the library got (CMD in hexadecimal, "|" after each parameter, NUL as "[NULL]"), the
// answer's five status fields and the reply fields after them, the printer's errors and the
// library's own, and the library port opened and closed. The fake records its calls in a file; its
// answers come from a script.
#include "CaminhosTeste.h"
#include "DonoECFTeste.h"
#include "RegistroFalsaTeste.h"

#include <PastaPrograma.h>
#include <VOZaDevice.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFTipos.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tst_escecf_biblioteca {

// Members are built in declaration order and destroyed in reverse. dono must therefore come before
// ecf, which takes its address, and protocolo goes away first, while the driver it was given and
// the folder holding the copied library still exist.
struct Bancada {
    QTemporaryDir pasta;
    ecfteste::DonoECFTeste dono{QStringLiteral("USB")};
    TVOZaECFEscECF ecf{&dono};
    std::unique_ptr<TVOZaECFEscECFProtocoloEpsonDLL> protocolo;

    Bancada()
    {
        // The owner and the driver point at each other. The driver took its owner in its
        // initializer, so this link back can be made only once both exist.
        dono.driver = &ecf;
        plat::DefinirPastaPrograma(pasta.path());
        QDir().mkpath(caminho("epson"));
        const QString bib = caminho("epson/InterfaceEpson.so");
        EXPECT_TRUE(QFile::copy(CaminhoDefinido("KESTRUNOVA_EPSON_FALSA"), bib));
        ::chmod(QFile::encodeName(bib).constData(), 0755);
        // The path must be set before the protocol object is made, because its constructor already
        // looks up the library's functions and throws when they cannot be loaded, as the last test
        // shows.
        ecf.SetPathDLL(caminho("epson"));
        ecf.SetIntervaloAposComando(0);
        // The fake reads both file names from the environment, so each bench directs it to its own
        // temporary folder and no calls or script rows carry over from an earlier bench.
        qputenv("KESTRUNOVA_EPSON_REGISTRO", QFile::encodeName(caminho("registro.txt")));
        qputenv("KESTRUNOVA_EPSON_ROTEIRO", QFile::encodeName(caminho("roteiro.txt")));
        ecf.OnGravarLog = [](const QString&, bool& tratado) { tratado = true; };
        protocolo = std::make_unique<TVOZaECFEscECFProtocoloEpsonDLL>(&ecf);
    }
    // The program folder and the environment belong to the whole process. Without this clean-up a
    // return code forced by one test, such as the failing open, would also hit the next bench.
    ~Bancada()
    {
        plat::DefinirPastaPrograma(QString());
        for (const char* v : {"KESTRUNOVA_EPSON_REGISTRO", "KESTRUNOVA_EPSON_ROTEIRO",
                              "KESTRUNOVA_EPSON_EPSON_Serial_Abrir_Porta", "KESTRUNOVA_EPSON_EPSON_Serial_Fechar_Porta",
                              "KESTRUNOVA_EPSON_EPSON_Send_From_FileEX"})
            qunsetenv(v);
    }

    QString caminho(const char* nome) const { return pasta.path() + QLatin1Char('/') + QString::fromUtf8(nome); }
    // Reading also consumes the record: the activation test reads once after Ativar and then
    // expects a single call after Desativar. A call that a test still needs must be kept from the
    // list returned here.
    QList<QStringList> chamadas() { return ecfteste::LerRegistroFalsa(caminho("registro.txt")); }
    // Truncating replaces the former script instead of adding to it. A failed ASSERT_TRUE leaves
    // just this function, and the calling test goes on.
    void roteiro(const QByteArray& linhas)
    {
        QFile f(caminho("roteiro.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(linhas);
    }
};

struct Erro {
    QString classe, mensagem;
};

// Runs the call and turns what it throws into a class name and message that a table can compare.
// No exception gives two null strings, which is how the tables write success. Exceptions of other
// types pass through and fail the test.
template <class F>
Erro erroDe(F&& f)
{
    try {
        f();
    } catch (const EVOZaECFSemPapel& e) {
        return {QStringLiteral("EVOZaECFSemPapel"), e.mensagem()};
    } catch (const EVOZaECFSemResposta& e) {
        return {QStringLiteral("EVOZaECFSemResposta"), e.mensagem()};
    } catch (const EVOZaECFCMDInvalido& e) {
        return {QStringLiteral("EVOZaECFCMDInvalido"), e.mensagem()};
    } catch (const EVOZaECFErro& e) {
        // This handler has to stay last: handlers are tried in order, and one for a base class
        // placed earlier would also take the classes derived from it and report them under the
        // general name.
        return {QStringLiteral("EVOZaECFErro"), e.mensagem()};
    }
    return {};
}

TEST(EscECFBiblioteca, ALinhaDeComandoQueABibliotecaRecebe)
{
    Bancada b;
    TVOZaECFEscECFComando* c = b.ecf.EscECFComando();
    c->SetCMD(0x1A);
    // The length is given because a QByteArray built from the bare literal would stop at the NUL
    // and hold just "X".
    c->AddParamString(QByteArray("X\0Y", 3));
    // The bar ends a parameter on the command line, so one inside a text must be replaced.
    // "ABC|DEF" goes out as "ABC/DEF|" and still counts as one parameter.
    c->AddParamString("ABC|DEF");
    c->AddParamInteger(12);
    b.protocolo->EnviaComando_ECF(QByteArray());
    const QList<QStringList> ch = b.chamadas();
    ASSERT_EQ(ch.size(), 1);
    EXPECT_EQ(ch[0], (QStringList{QStringLiteral("EPSON_Send_From_FileEX"), QStringLiteral("1A|X[NULL]Y|ABC/DEF|12|"),
                                  QStringLiteral("vazia")}));
    EXPECT_EQ(b.ecf.ComandoEnviado(), QByteArray("1A|X[NULL]Y|ABC/DEF|12|"));
    // A CR LF of a text travels as those bytes.
    c->SetCMD(0x0A);
    c->AddParamString("L1\r\nL2");
    b.protocolo->EnviaComando_ECF(QByteArray());
    EXPECT_EQ(b.ecf.ComandoEnviado(), QByteArray("0A|L1\r\nL2|"));
}

TEST(EscECFBiblioteca, RespostasDaBiblioteca)
{
    // The table fixes the order of the checks. An answer counts before the result code, so result
    // 7 with five zero fields succeeds, while 7 with an empty answer raises the library's error.
    // Fewer than five status fields is an invalid answer, and a first field of 12 gets its own
    // class for lack of paper.
    const struct {
        const char* caso;
        QByteArray roteiro;  // "<result>\t<answer>"
        QList<QByteArray> campos;
        QString classe, mensagem;  // contained in the message
    } casos[] = {
        {"five zero fields", "0\t0|0|0|0|0", {}, {}, {}},
        {"reply fields", "0\t0|0|0|0|0|abc|d|", {"abc", "d"}, {}, {}},
        {"last field without its bar", "0\t0|0|0|0|0|abc|d", {"abc", "d"}, {}, {}},
        {"a code with an answer is the answer's", "7\t0|0|0|0|0|x|", {"x"}, {}, {}},
        {"printer error", "0\t5|1|0|0|0", {}, QStringLiteral("EVOZaECFSemResposta"),
         QStringLiteral("Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 5-Erro em Cupom Fiscal\r\n"
                        "Motivo: 1-Comando enviado não pode ser executado, pois existe um Cupom Fiscal aberto.")},
        {"out of paper", "0\t12|0|0|0|0", {}, QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")},
        {"code without answer", "7\t", {}, QStringLiteral("EVOZaECFErro"),
         QStringLiteral("Erro: 7 ao executar EPSON_Send_From_FileEX")},
        {"four fields", "0\t0|0|0|0", {}, QStringLiteral("EVOZaECFCMDInvalido"),
         QStringLiteral("Resposta Inválida de EPSON_Send_From_FileEX")},
        {"random bytes", "0\t\x01\x7F\xFFzz", {}, QStringLiteral("EVOZaECFCMDInvalido"),
         QStringLiteral("Resposta Inválida de EPSON_Send_From_FileEX")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        // A script row is the command it answers, the result and the answer, parted by tabs. "*"
        // matches whatever command comes, so the printer error case becomes "*\t0\t5|1|0|0|0".
        b.roteiro("*\t" + c.roteiro + "\n");
        b.ecf.EscECFComando()->SetCMD(0x0A);
        const Erro e = erroDe([&] { b.protocolo->EnviaComando_ECF(QByteArray()); });
        EXPECT_EQ(e.classe, c.classe);
        // The expected text is a prefix, so the driver may add to the message. For the successful
        // cases both strings are null, and a null string starts with a null string.
        EXPECT_TRUE(e.mensagem.startsWith(c.mensagem)) << e.mensagem.toStdString();
        if (c.classe.isEmpty()) {
            EXPECT_EQ(b.ecf.EscECFResposta()->Params(), c.campos);
        }
    }
}

TEST(EscECFBiblioteca, ORetornoTrazOsQuatroBytes)
{
    Bancada b;
    b.roteiro("*\t0\t0|1|2|3|4|abc|\n");
    b.ecf.EscECFComando()->SetCMD(0x0A);
    EXPECT_EQ(b.protocolo->EnviaComando_ECF(QByteArray()), QByteArray("0|1|2|3|4|abc|"));
    // The first five fields are status and the rest is the reply. In "0|1|2|3|4|abc|" the category
    // is 0, the four return bytes are 1 to 4, and BRS keeps "abc|" with its closing bar.
    const TVOZaECFEscECFResposta* r = b.ecf.EscECFResposta();
    EXPECT_EQ(r->CAT(), 0);
    EXPECT_EQ(r->RET().ECF(), 1);
    EXPECT_EQ(r->RET().Fisco(), 2);
    EXPECT_EQ(r->RET().SPR(), 3);
    EXPECT_EQ(r->RET().Fabricante(), 4);
    EXPECT_EQ(r->BRS(), QByteArray("abc|"));
    EXPECT_EQ(b.ecf.RespostaComando(), QByteArray("0|1|2|3|4|abc|"));
}

TEST(EscECFBiblioteca, PortaDaBibliotecaAbertaEFechada)
{
    {
        Bancada b;
        // A different code page is set first so that the check after Ativar proves that activation
        // itself changes it to 852.
        b.ecf.SetPaginaDeCodigo(1252);
        b.protocolo->Ativar();
        EXPECT_EQ(b.ecf.PaginaDeCodigo(), 852);
        b.protocolo->Desativar();
        const QList<QStringList> ch = b.chamadas();
        ASSERT_EQ(ch.size(), 2);
        EXPECT_EQ(ch[0], (QStringList{QStringLiteral("EPSON_Serial_Abrir_Porta"), QStringLiteral("115200"),
                                      QStringLiteral("0")}));
        EXPECT_EQ(ch[1], QStringList{QStringLiteral("EPSON_Serial_Fechar_Porta")});
    }
    {
        Bancada b;
        // The fake takes a function's return code from the variable that ends in that function's
        // name. Here the open returns 3, which must reach the message, and the driver must stay
        // inactive.
        qputenv("KESTRUNOVA_EPSON_EPSON_Serial_Abrir_Porta", "3");
        const Erro e = erroDe([&] { b.protocolo->Ativar(); });
        EXPECT_EQ(e.classe, QStringLiteral("EVOZaECFErro"));
        EXPECT_EQ(e.mensagem, QStringLiteral("Erro: 3 ao abrir a Porta: USB, usando: InterfaceEpson.dll"));
        EXPECT_FALSE(b.ecf.Ativo());
    }
}

TEST(EscECFBiblioteca, ODriverAtivoNaPortaDaBibliotecaEDesativadoFechaAPorta)
{
    Bancada b;
    // Register "15|0" of an Epson printer: maker, model, sub-model, serial, ECF number, …, firmware,
    // …, protocol version (20 fields).
    b.roteiro("!1A|15|0|\t0\t0|0|0|0|0|EPSON|TM-T81|FBIII|EP0123456789|001|0|0|0|0|0|0|2|3|01.00.01|"
              "0|0|0|0|0|01.00|\n");
    // This goes through the driver's own activation, not the bench's protocolo. The cast below
    // proves that the driver picked the library protocol by itself for the port named "USB".
    b.ecf.Ativar();
    EXPECT_TRUE(b.ecf.Ativo());
    EXPECT_NE(dynamic_cast<TVOZaECFEscECFProtocoloEpsonDLL*>(b.ecf.EscECFProtocolo()), nullptr);
    EXPECT_EQ(b.ecf.MarcaECF(), QStringLiteral("EPSON"));
    // The brand's settings hold, but the text stays in the library's page 852.
    EXPECT_EQ(b.ecf.Colunas(), 57);
    EXPECT_EQ(b.ecf.PaginaDeCodigo(), 852);
    QStringList nomes;
    for (const QStringList& c : b.chamadas())
        nomes << c.value(0);
    ASSERT_FALSE(nomes.isEmpty());
    // The other calls made during activation are left open. What matters is that the port is
    // opened before the first command is sent through the library.
    EXPECT_EQ(nomes.first(), QStringLiteral("EPSON_Serial_Abrir_Porta"));
    b.ecf.Desativar();
    EXPECT_FALSE(b.ecf.Ativo());
    const QList<QStringList> fim = b.chamadas();
    ASSERT_EQ(fim.size(), 1);
    EXPECT_EQ(fim[0], QStringList{QStringLiteral("EPSON_Serial_Fechar_Porta")});
    // A port the library will not close is logged; the driver ends inactive all the same.
    b.ecf.Ativar();
    b.chamadas();
    qputenv("KESTRUNOVA_EPSON_EPSON_Serial_Fechar_Porta", "4");
    EXPECT_NO_THROW(b.ecf.Desativar());
    EXPECT_FALSE(b.ecf.Ativo());
}

TEST(EscECFBiblioteca, SemABibliotecaOErroDiz)
{
    QTemporaryDir vazia;
    ecfteste::DonoECFTeste dono{QStringLiteral("USB")};
    TVOZaECFEscECF ecf{&dono};
    dono.driver = &ecf;
    ecf.SetPathDLL(vazia.path());
    // Constructing the object is enough to raise the error. The bench cannot be used here, since
    // it copies the library into place and builds its own protocol.
    const Erro e = erroDe([&] { TVOZaECFEscECFProtocoloEpsonDLL p(&ecf); });
    EXPECT_EQ(e.classe, QStringLiteral("EVOZaECFErro"));
    EXPECT_TRUE(e.mensagem.startsWith(QStringLiteral("Erro ao carregar a função:EPSON_Serial_Abrir_Porta de: InterfaceEpson.dll")))
        << e.mensagem.toStdString();
}

}  // namespace tst_escecf_biblioteca
