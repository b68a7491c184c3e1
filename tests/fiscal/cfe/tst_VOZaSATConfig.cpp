// The SAT component's settings, status and answer: the device's answer line by field counts, the
// status answer of old and new devices, the state texts, the folder levels of saved files and their
// names, and the settings' coupled switches.
#include "CFeTeste.h"

#include <VOZaSATConfig.h>
#include <VOZaSATErro.h>
#include <VOZaSATResposta.h>
#include <VOZaSATStatus.h>

#include <PastaPrograma.h>
#include <VOZaDFeSSL.h>

#include <QDateTime>
#include <QStringList>
#include <vector>

using namespace cfeteste;

// An answer is split at "|" and read by position: session, return code, an optional four-digit
// error code, message, SEFAZ code and SEFAZ message. The cases show where the shift happens. In
// "123|06000|Mensagem|10|Texto" the third field is the message and five fields are enough, while a
// four-digit third field pushes the rest one place up, so five fields are then too few.
TEST(VOZaSATResposta, CamposDaResposta)
{
    struct Caso {
        const char* resposta;
        int sessao, codigo, erro;
        const char* mensagem;
        int codigoSEFAZ;
        const char* mensagemSEFAZ;
    };
    // In the short answers the session and return code are still taken from the first two fields,
    // as 123 and 9000 show; only the message falls back to the full text. The trailing "|" in the
    // 1099 case counts, since the empty field after it brings the answer to the six that the
    // error-code form needs.
    const std::vector<Caso> casos = {
        // A four-digit error code moves the message one field up.
        {"123|06000|0000|Emitido com sucesso + conteúdo notas.|0000|Autorizado|QUJD|x", 123, 6000, 0,
         "Emitido com sucesso + conteúdo notas.", 0, "Autorizado"},
        {"123|06000|1234| Mensagem |10| Texto SEFAZ |QUJD", 123, 6000, 1234, "Mensagem", 10, "Texto SEFAZ"},
        {"123|06000|Mensagem|10|Texto", 123, 6000, 0, "Mensagem", 10, "Texto"},
        // Five digits are no error code: they are the message.
        {"123|06000|12345|10|Texto", 123, 6000, 0, "12345", 10, "Texto"},
        // An error code surrounded by blanks still counts.
        {"1|08000| 1099 |Msg|0|", 1, 8000, 1099, "Msg", 0, ""},
        // Too few fields: the whole answer is the message.
        {"123|09000|Mensagem", 123, 9000, 0, "123|09000|Mensagem", 0, ""},
        {"123|09000|0000|Mensagem|5", 123, 9000, 0, "123|09000|0000|Mensagem|5", 0, ""},
        // Fields that are no numbers read as 0.
        {"abc|x6000|Msg|SEF|Texto", 0, 0, 0, "Msg", 0, "Texto"},
        // No separators at all.
        {"Erro de comunicação com o equipamento", 0, 0, 0, "Erro de comunicação com o equipamento", 0, ""},
        {"", 0, 0, 0, "", 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        TVOZaSATResposta r;
        r.SetRetornoStr(S("999|1|0000|velho|7|velho"));  // nothing of a previous answer survives
        r.SetRetornoStr(S(c.resposta));
        // The raw text stays as received, blanks included, even where the fields read from it come
        // out trimmed, such as " Mensagem " giving "Mensagem".
        EXPECT_EQ(r.RetornoStr(), S(c.resposta));
        EXPECT_EQ(r.numeroSessao(), c.sessao);
        EXPECT_EQ(r.codigoDeRetorno(), c.codigo);
        EXPECT_EQ(r.codigoDeErro(), c.erro);
        EXPECT_EQ(r.mensagemRetorno(), S(c.mensagem));
        EXPECT_EQ(r.codigoSEFAZ(), c.codigoSEFAZ);
        EXPECT_EQ(r.mensagemSEFAZ(), S(c.mensagemSEFAZ));
    }
}

// The field list keeps empty fields, so positions stay fixed: the text below gives eight entries,
// and the sixth and eighth are empty. Code that reads by index, like the at(6) here, depends on
// this.
TEST(VOZaSATResposta, CamposGuardadosEmOrdem)
{
    TVOZaSATResposta r;
    r.SetRetornoStr(S("123|06000|0000|Msg|0000||QUJD|"));
    EXPECT_EQ(r.RetornoLst(), QStringList({"123", "06000", "0000", "Msg", "0000", "", "QUJD", ""}));
    EXPECT_EQ(r.RetornoLst().at(6), S("QUJD"));
    // A null answer must give a list with no entries. A plain QString split would give one empty
    // entry instead.
    r.SetRetornoStr(QString());
    EXPECT_TRUE(r.RetornoLst().isEmpty());
    r.Clear();
    EXPECT_TRUE(r.RetornoStr().isEmpty());
}

namespace {

// A status answer with every field filled; the list's last entry only on new devices.
QStringList RespostaStatus(bool comListaFinal, const QString& estado)
{
    QStringList c = {"77", "10000", "Resposta com Sucesso.", "0", "", "900004019", "IPFIX", "10.0.0.9",
                     "00:0a:0b:0c:0d:0e", "255.255.255.0", "10.0.0.1", "8.8.8.8", "8.8.4.4", "Conectado", "medio",
                     "4 GBytes", "1 MBytes", "20200305143010", "01.00.00", "00.07",
                     "CFe35200311111111111111591234567890001234567890", "000000", };
    // The optional entry lands at index 22, in the middle of the answer, so the five fields after
    // it move up by one. A reader with fixed indexes would take a date for the list number, or the
    // other way round.
    if (comListaFinal)
        c << "000123";
    // The second date is deliberately ten digits long, so one undecodable date sits between good
    // ones and must not disturb its neighbours.
    c << "20200305120000" << "2020030513" << "20190101000000" << "20240101000000" << estado;
    return c;
}

}  // namespace

// One LerRetorno call fills two objects: the device's state goes to the status, and the LAN type,
// address, mask, gateway and DNS servers go to the network settings. Both answer lengths run
// through the same checks, so a field read one place off in either form shows up as a wrong value.
TEST(VOZaSATStatus, RespostaDeStatusVelhaENova)
{
    struct Caso {
        const char* nome;
        bool comListaFinal;
        const char* estado;
        TVOZaSATEstadoOperacao esperado;
    };
    // The state may come as a number or as a name in either case: "2" gives
    // opBLOQUEIO_CONTRIBUINTE and "bloqueio_sefaz" gives opBLOQUEIO_SEFAZ. An unknown name or a
    // number outside the list gives opDESBLOQUEADO and raises no error.
    const std::vector<Caso> casos = {
        {"27 campos, ordinal", false, "2", opBLOQUEIO_CONTRIBUINTE},
        {"28 campos, texto", true, "BLOQUEIO_AUTONOMO", opBLOQUEIO_AUTONOMO},
        {"28 campos, texto minúsculo", true, "bloqueio_sefaz", opBLOQUEIO_SEFAZ},
        {"estado desconhecido", true, "TRAVADO", opDESBLOQUEADO},
        {"ordinal fora da lista", false, "9", opDESBLOQUEADO},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList campos = RespostaStatus(c.comListaFinal, S(c.estado));
        // The field count is what tells the two forms apart, so a helper that built the wrong
        // length would make the checks below meaningless; the test stops here in that case.
        ASSERT_EQ(campos.size(), c.comListaFinal ? 28 : 27);
        TVOZaSATStatus st;
        // The old value must be wiped by a 27-field answer, which has no such entry, and replaced
        // by a 28-field one.
        st.LISTA_FINAL = S("velho");
        vovRede::TRede rede;
        st.LerRetorno(campos, rede);
        EXPECT_EQ(st.ESTADO_OPERACAO, c.esperado);
        EXPECT_EQ(st.LISTA_FINAL, c.comListaFinal ? S("000123") : QString());
        EXPECT_EQ(st.LISTA_INICIAL, S("000000"));
        EXPECT_EQ(st.DH_CFe, QDateTime(QDate(2020, 3, 5), QTime(12, 0)));
        EXPECT_FALSE(st.DH_ULTIMA.isValid());  // ten digits do not decode
        EXPECT_EQ(st.CERT_EMISSAO, QDateTime(QDate(2019, 1, 1), QTime(0, 0)));
        EXPECT_EQ(st.CERT_VENCIMENTO, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        EXPECT_EQ(st.NSERIE, S("900004019"));
        EXPECT_EQ(st.LAN_MAC, S("00:0a:0b:0c:0d:0e"));
        EXPECT_EQ(st.STATUS_LAN, lanCONECTADO);
        EXPECT_EQ(st.NIVEL_BATERIA, batMEDIO);
        EXPECT_EQ(st.MT_TOTAL, S("4 GBytes"));
        EXPECT_EQ(st.MT_USADA, S("1 MBytes"));
        EXPECT_EQ(st.DH_ATUAL, QDateTime(QDate(2020, 3, 5), QTime(14, 30, 10)));
        EXPECT_EQ(st.VER_SB, S("01.00.00"));
        EXPECT_EQ(st.VER_LAYOUT, S("00.07"));
        EXPECT_EQ(st.ULTIMO_CFe, S("CFe35200311111111111111591234567890001234567890"));
        EXPECT_EQ(rede.tipoLan, vovRede::lanIPFIX);
        EXPECT_EQ(rede.lanIP, S("10.0.0.9"));
        EXPECT_EQ(rede.lanMask, S("255.255.255.0"));
        EXPECT_EQ(rede.lanGW, S("10.0.0.1"));
        EXPECT_EQ(rede.lanDNS1, S("8.8.8.8"));
        EXPECT_EQ(rede.lanDNS2, S("8.8.4.4"));
    }
}

// After trimming, the text must be exactly fourteen digits, yyyyMMddHHmmss, and name a real date
// and time. "2020-12-311200" has fourteen characters but is refused for its dashes, and
// "20201231246000" for hour 24 and minute 60. A refusal is an invalid QDateTime, not an exception.
TEST(VOZaSATStatus, DataHoraDoStatus)
{
    struct Caso {
        const char* texto;
        QDateTime esperado;
    };
    const std::vector<Caso> casos = {
        {"20201231235959", QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59))},
        {" 20200229000000 ", QDateTime(QDate(2020, 2, 29), QTime(0, 0))},
        {"20190229000000", QDateTime()},  // no such day
        {"20201231246000", QDateTime()},
        {"2020123123595", QDateTime()},
        {"2020-12-311200", QDateTime()},
        {"", QDateTime()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(StatusStrToDateTime(S(c.texto)), c.esperado);
    }
}

// Each text goes through all three converters, so a battery text is also an unknown state and an
// unknown LAN text. Unknown input gives batALTO, opDESBLOQUEADO or lanNAO_CONECTADO. For battery
// and state the flag tells a fallback from a real match; the LAN converter reports nothing through
// it.
TEST(VOZaSATStatus, TextosDosEstados)
{
    struct Caso {
        const char* texto;
        bool okBateria;
        TVOZaSATNivelBateria bateria;
        bool okEstado;
        TVOZaSATEstadoOperacao estado;
        TVOZaSATStatusLan lan;
    };
    const std::vector<Caso> casos = {
        {"medio", true, batMEDIO, false, opDESBLOQUEADO, lanNAO_CONECTADO},
        {"BAIXO", true, batBAIXO, false, opDESBLOQUEADO, lanNAO_CONECTADO},
        {"conectado", false, batALTO, false, opDESBLOQUEADO, lanCONECTADO},
        {"NAO_CONECTADO", false, batALTO, false, opDESBLOQUEADO, lanNAO_CONECTADO},
        {"Bloqueio_Desativacao", false, batALTO, true, opBLOQUEIO_DESATIVACAO, lanNAO_CONECTADO},
        {" ALTO", false, batALTO, false, opDESBLOQUEADO, lanNAO_CONECTADO},  // no trimming
        {"", false, batALTO, false, opDESBLOQUEADO, lanNAO_CONECTADO},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        bool ok = true;
        EXPECT_EQ(StrToNivelBateria(ok, S(c.texto)), c.bateria);
        EXPECT_EQ(ok, c.okBateria);
        // Set again because the battery call may have left it false, as it does for
        // "Bloqueio_Desativacao", which is a valid state.
        ok = true;
        EXPECT_EQ(StrToEstadoOperacao(ok, S(c.texto)), c.estado);
        EXPECT_EQ(ok, c.okEstado);
        // Both starting values are tried, since a converter that wrote true or false would pass
        // unnoticed with just one of them.
        bool intocado = true;
        EXPECT_EQ(StrToStatusLan(intocado, S(c.texto)), c.lan);
        EXPECT_TRUE(intocado);
        intocado = false;
        StrToStatusLan(intocado, S(c.texto));
        EXPECT_FALSE(intocado);
    }
    EXPECT_EQ(StatusLanToStr(lanNAO_CONECTADO), S("NAO_CONECTADO"));
    EXPECT_EQ(NivelBateriaToStr(batBAIXO), S("BAIXO"));
    EXPECT_EQ(EstadoOperacaoToStr(opBLOQUEIO_SEFAZ), S("BLOQUEIO_SEFAZ"));
    // A value with no matching state gives empty text.
    EXPECT_TRUE(EstadoOperacaoToStr(static_cast<TVOZaSATEstadoOperacao>(7)).isEmpty());
}

TEST(VOZaSATConfig, PaginaDeCodigoEAssinatura)
{
    struct Caso {
        quint16 antes;
        bool utf8;
        quint16 depois;
    };
    // Switching UTF-8 on sets page 65001. Switching it off changes only 65001, to 0; another page
    // such as 1252 stays as it was.
    const std::vector<Caso> casos = {
        {1252, false, 1252}, {65001, false, 0}, {0, true, 65001}, {1252, true, 65001}, {0, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.antes);
        TVOZaSATConfig cfg;
        cfg.PaginaDeCodigo = c.antes;
        cfg.SetEhUTF8(c.utf8);
        EXPECT_EQ(cfg.PaginaDeCodigo, c.depois);
        EXPECT_EQ(cfg.EhUTF8(), c.depois == 65001);
    }

    // The signing library is passed on to the SSL object, so a change through the settings, Clear
    // included, must show up there too.
    TDFeSSL ssl;
    TVOZaSATConfig cfg(&ssl);
    cfg.SetXmlSignLib(xsLibXml2);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
    cfg.PaginaDeCodigo = 1252;
    cfg.emit_CNPJ = S("11111111111111");
    // Values different from the defaults, so that the checks after Clear can tell a reset from a
    // field left alone.
    cfg.infCFe_versaoDadosEnt = 0.08;
    cfg.ide_tpAmb = taProducao;
    cfg.Clear();
    EXPECT_EQ(cfg.PaginaDeCodigo, 1252);  // the code page survives
    EXPECT_TRUE(cfg.emit_CNPJ.isEmpty());
    EXPECT_EQ(cfg.infCFe_versaoDadosEnt, 0.07);
    EXPECT_EQ(cfg.ide_tpAmb, taHomologacao);
    EXPECT_EQ(cfg.XmlSignLib(), xsNone);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsNone);
}

TEST(VOZaSATConfigArquivos, DonoAusente)
{
    try {
        TVOZaSATConfigArquivos arqs(nullptr);
        // FAIL leaves the test by returning, not by throwing, so the catch below cannot swallow
        // it.
        FAIL() << "sem dono";
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Dono de TVOZaSATConfig deve ser TVOZaSAT"));
    }
}

TEST(VOZaSATConfigArquivos, PastasESeparacoes)
{
    // The program folder is shared by the whole process. It is set here to make the default
    // folders predictable and emptied at the end so that later tests do not inherit it.
    plat::DefinirPastaPrograma(S("/opt/kestrunova"));
    TVOZaSATConfig cfg;
    TVOZaSATConfigArquivos arqs(&cfg);

    // Folders: trimmed, no trailing delimiters, defaults next to the program.
    arqs.SetPastaCFeVenda(S("  /dados/sat/vendas\\//\\  "));
    EXPECT_EQ(arqs.PastaCFeVenda(), S("/dados/sat/vendas"));
    arqs.SetPastaCFeCancelamento(S(" "));
    EXPECT_EQ(arqs.PastaCFeCancelamento(), plat::PastaPrograma() + S("Cancelamentos"));
    // A lone delimiter is stripped down to nothing and so counts as no folder: the default is
    // used, not the root.
    arqs.SetPastaEnvio(S("/"));
    EXPECT_EQ(arqs.PastaEnvio(), plat::PastaPrograma() + S("Enviado"));
    arqs.Clear();
    EXPECT_EQ(arqs.PastaCFeVenda(), plat::PastaPrograma() + S("Vendas"));
    EXPECT_EQ(arqs.PastaEnvio(), plat::PastaPrograma() + S("Enviado"));

    // Coupled switches.
    arqs.SetSepararPorDia(true);
    EXPECT_TRUE(arqs.SepararPorMes());
    arqs.SetSepararPorMes(false);
    EXPECT_FALSE(arqs.SepararPorDia());
    arqs.SetSepararPorAno(true);
    arqs.Clear();
    EXPECT_TRUE(arqs.SepararPorAno());  // kept by Clear
    EXPECT_FALSE(arqs.SepararPorMes());
    EXPECT_EQ(arqs.PrefixoArqCFe, S("AD"));
    EXPECT_EQ(arqs.PrefixoArqCFeCanc, S("ADC"));
    plat::DefinirPastaPrograma(QString());
}

// Levels are added in a fixed order: base, CNPJ digits, "CFe" for the model, then the date. With a
// year level the date is split as 2020/03/05; a month without a year becomes the single folder
// 202003, so that equal months of different years stay apart. The CNPJ passed in comes before the
// issuer's, and with neither the level is left out.
TEST(VOZaSATConfigArquivos, CalcPath)
{
    const QDateTime marco(QDate(2020, 3, 5), QTime(10, 0));
    const QDate hoje = QDate::currentDate();
    const QString mesAtual = hoje.toString(QStringLiteral("yyyyMM"));
    struct Caso {
        const char* nome;
        const char* base;
        bool cnpj, modelo, ano, mes, dia;
        const char* cnpjDado;
        const char* emitCNPJ;
        QDateTime data;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {"CNPJ e mês sem ano", "/b", true, false, false, true, false, "11.222.333/0001-81", "", marco,
         S("/b/11222333000181/202003/")},
        {"CNPJ, ano, mês e dia", "/b/", true, false, true, true, true, "11222333000181", "", marco,
         S("/b/11222333000181/2020/03/05/")},
        {"CNPJ do emitente", "/b", true, false, false, false, false, "", "99.888.777/0001-00", marco,
         S("/b/99888777000100/")},
        {"sem CNPJ nenhum", "/b", true, false, false, false, false, "", "", marco, S("/b/")},
        {"modelo e ano", "/b", false, true, true, false, false, "", "", marco, S("/b/CFe/2020/")},
        {"dia sem mês não vale", "/b", false, false, true, false, false, "", "", marco, S("/b/2020/")},
        {"data zero, mês atual", "/b", false, false, false, true, false, "", "", QDateTime(),
         S("/b/") + mesAtual + S("/")},
        {"pasta vazia: a de vendas", "", false, false, false, false, false, "", "", marco, S("/v/")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaSATConfig cfg;
        cfg.emit_CNPJ = S(c.emitCNPJ);
        TVOZaSATConfigArquivos arqs(&cfg);
        arqs.SetPastaCFeVenda(S("/v"));
        arqs.SepararPorCNPJ = c.cnpj;
        arqs.SepararPorModelo = c.modelo;
        arqs.SetSepararPorAno(c.ano);
        arqs.SetSepararPorMes(c.mes);
        // Called after the month switch, because SetSepararPorMes(false) would also clear the day.
        if (c.dia)
            arqs.SetSepararPorDia(true);
        // The expected month was worked out from the date read at the start. If the day has
        // changed since, an invalid date could lead to another month, so the test is skipped
        // instead of failing.
        if (QDate::currentDate() != hoje)
            GTEST_SKIP() << "meia-noite";
        EXPECT_EQ(arqs.CalcPath(S(c.base), S(c.cnpjDado), c.data), c.esperado);
    }
}

TEST(VOZaSATConfigArquivos, CalcPathComEvento)
{
    TVOZaSATConfig cfg;
    TVOZaSATConfigArquivos arqs(&cfg);
    arqs.SepararPorCNPJ = true;
    QString cnpjVisto;
    // The handler edits the folder by reference once the levels are in place, and the closing
    // slash is added after it has run. It receives the CNPJ as the caller wrote it, punctuation
    // included, although the folder uses digits only.
    arqs.OnCalcPath = [&cnpjVisto](QString& pasta, const QString& cnpj, const QDateTime&) {
        cnpjVisto = cnpj;
        pasta += S("/extra");
    };
    EXPECT_EQ(arqs.CalcPath(S("/b"), S("11.222.333/0001-81"), QDateTime()), S("/b/11222333000181/extra/"));
    EXPECT_EQ(cnpjVisto, S("11.222.333/0001-81"));
}

TEST(VOZaSATConfigArquivos, NomesDeArquivo)
{
    TVOZaSATConfig cfg;
    TVOZaSATConfigArquivos arqs(&cfg);
    const QString chave = S("35200311111111111111591234567890001234567890");
    const QDateTime agora(QDate(2020, 3, 5), QTime(9, 8, 7));
    struct Caso {
        QString obtido;
        QString esperado;
    };
    // A leading "CFe" is dropped from the Id, and the second Id is used when the first is empty:
    // "CFe99" gives ADC99-env.xml. The session is padded to six digits, 42 becoming 000042, and
    // the test mark goes before "-env". Slashes and backslashes are removed but dots stay, so
    // "../../etc/x" becomes "....etcx", a plain name.
    const std::vector<Caso> casos = {
        {arqs.NomeArqCFe(chave), S("AD") + chave + S(".xml")},
        {arqs.NomeArqCFe(chave, true), S("AD") + chave + S("-teste.xml")},
        {arqs.NomeArqCFeCanc(chave, S("CFe111")), S("ADC") + chave + S(".xml")},
        {arqs.NomeArqCFeCanc(QString(), S("CFe35200311")), S("ADC35200311.xml")},
        {arqs.NomeArqEnvio(agora, 42), S("AD20200305090807-000042-env.xml")},
        {arqs.NomeArqEnvio(agora, 42, true), S("AD20200305090807-000042-teste-env.xml")},
        {arqs.NomeArqCFeCancEnvio(QString(), S("CFe99")), S("ADC99-env.xml")},
        {arqs.NomeArqCFeCancEnvio(chave, QString()), S("ADC") + chave + S("-env.xml")},
        // An Id from a device never takes the file out of its folder.
        {arqs.NomeArqCFe(S("../../etc/x")), S("AD....etcx.xml")},
        {arqs.NomeArqCFeCanc(S("..\\y"), QString()), S("ADC..y.xml")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
}
