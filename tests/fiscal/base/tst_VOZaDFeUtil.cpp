// Access keys, the number checks, the signature template, the signed element's Id, the
// municipality files, the technician's hash and the fiscal exception.
#include <CaminhosTeste.h>
#include <VOZaDFeException.h>
#include <VOZaDFeUtil.h>
#include <vovAuxiliar.h>

#include <PastaPrograma.h>

#include <QDate>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

const QDateTime kJunho2018(QDate(2018, 6, 15), QTime(10, 0));

QString Pasta() { return CaminhoTeste("/dados/MunIBGE"); }

// The modulo-11 rule written apart from the code under test, for numbers that carry the year.
int Modulo11(const QString& d)
{
    // Weights run 2 to 9 from the right and then start again at 2. For "35" the sum is 5*2 + 3*3 =
    // 19, remainder 8, digit 3.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        soma += (d.at(i).unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    // The input must hold digits only, since nothing here checks it.
    return soma % 11 <= 1 ? 0 : 11 - soma % 11;
}

// The checks below judge a number by how far its year is from the current one, so a fixed year
// would stop passing. Modulo 100 and the zero fill keep two digits: 2099 with a delta of 1 gives
// "00".
QString Ano2(int delta) { return QStringLiteral("%1").arg((QDate::currentDate().year() + delta) % 100, 2, 10, QLatin1Char('0')); }

}  // namespace

// The check digits of these keys were worked by hand (see the key digit test of the auxiliary
// routines): the builder's modulo-11 from the right must give the same.
TEST(VOZaDFeUtil, ChaveMontadaPorPartes)
{
    // The code's last digit weighs 2, so these cases move the remainder through each branch of the
    // digit rule. With 12345670 the 43 digits sum to 515, remainder 9, digit 2; ending in 1 the
    // sum is 517, remainder 0, digit 0; ending in 7 it is 529, remainder 1, digit 0; ending in 6
    // it is 527, remainder 10, digit 1.
    const struct {
        int codigo;
        const char* chave;
    } casos[] = {
        {12345670, "35180611222333000181550010000001231123456702"},
        {12345671, "35180611222333000181550010000001231123456710"},
        {12345677, "35180611222333000181550010000001231123456770"},
        {12345676, "35180611222333000181550010000001231123456761"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(GerarChaveAcesso(35, QStringLiteral(" 11.222.333/0001-81 "), 1, 55, c.codigo, 1, 123, kJunho2018),
                  QString::fromLatin1(c.chave))
            << c.codigo;

    // A CPF issuer: three zeros before its eleven digits; numbers too long keep their leftmost digits.
    const QString cpf = GerarChaveAcesso(35, QStringLiteral("529.982.247-25"), 920, 65, 7, 9, 1234567890, kJunho2018);
    // The offsets follow the key's layout: 2 digits of state, 4 of year and month, 14 of issuer, 2
    // of model, 3 of series, 9 of number, 1 of emission type, 8 of code and the check digit, 44 in
    // all.
    EXPECT_EQ(cpf.mid(6, 14), QStringLiteral("00052998224725"));
    EXPECT_EQ(cpf.mid(20, 2), QStringLiteral("65"));
    EXPECT_EQ(cpf.mid(22, 3), QStringLiteral("920"));
    // The tenth digit of 1234567890 is dropped; kept, it would shift the emission type, the code
    // and the check digit after it.
    EXPECT_EQ(cpf.mid(25, 9), QStringLiteral("123456789"));
    EXPECT_EQ(cpf.mid(34, 1), QStringLiteral("9"));
    EXPECT_EQ(cpf.mid(35, 8), QStringLiteral("00000007"));
    EXPECT_EQ(FormatarChaveAcesso(cpf).size(), 54);
    EXPECT_EQ(FormatarChaveAcesso(QStringLiteral("123456")), QStringLiteral("1234 56"));
}

TEST(VOZaDFeUtil, CodigoNumericoSorteadoOuZerado)
{
    // A negative code asks for a field of zeros, while the 0 passed in the loop below asks for a
    // drawn code.
    for (const int codigo : {-1, -2, -5}) {
        const QString chave = GerarChaveAcesso(35, QStringLiteral("11222333000181"), 1, 55, codigo, 1, 123, kJunho2018);
        EXPECT_EQ(chave.mid(35, 8), QStringLiteral("00000000")) << codigo;
    }
    for (int i = 0; i < 50; ++i) {
        const QString chave = GerarChaveAcesso(35, QStringLiteral("11222333000181"), 1, 55, 0, 1, 123, kJunho2018);
        ASSERT_EQ(chave.size(), 44);
        const int sorteado = ExtrairCodigoNumericoChave(chave);
        EXPECT_TRUE(ValidarCodigoNumerico(sorteado, 123)) << sorteado;
        EXPECT_LE(sorteado, 99999998);
        int digito = -1;
        // The drawn code is among the 43 digits the check digit covers, so the digit must be
        // worked out after the draw. The starting -1 can match no real digit.
        ASSERT_TRUE(CalcularDigitoChave(chave.left(43), digito));
        EXPECT_EQ(digito, ExtrairDigitoChave(chave));
    }
    // The document number itself is never drawn.
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(SortearCodigoNumerico(12345), 12345);
}

TEST(VOZaDFeUtil, DigitoDaChaveConcordaComModulo11)
{
    // The fixed seed gives the same 200 numbers on each run, so a failure can be repeated.
    QRandomGenerator gerador(2018);
    for (int i = 0; i < 200; ++i) {
        QString corpo;
        for (int j = 0; j < 43; ++j)
            corpo += QChar(u'0' + gerador.bounded(10));
        int digito = -1;
        ASSERT_TRUE(CalcularDigitoChave(corpo, digito));
        EXPECT_EQ(digito, DigitoModulo11DFe(corpo, 2, 9)) << corpo.toStdString();
    }
}

TEST(VOZaDFeUtil, ChecagensDeNumeros)
{
    const QString di = QStringLiteral("2") + Ano2(0) + QStringLiteral("1234567");
    // The table gives this number a correct check digit, so its refusal comes from the digits
    // before it, whose year is two years back.
    const QString diVelha = QStringLiteral("4") + Ano2(-2) + QStringLiteral("1234567");
    // A year two ahead passes here, although ValidarNumeroDI refuses it. With "20" in front the
    // check digit is still the one worked from these eight digits, so the century takes no part in
    // the sum.
    const QString dbk = Ano2(2) + QStringLiteral("123456");
    const struct {
        QString numero;
        // One table drives several checks through this pointer. Wrong digits are made with (digit
        // + 1) % 10, which turns 9 into 0, so the number keeps its length and only the digit can
        // be at fault.
        bool (*checagem)(const QString&);
        bool valido;
    } casos[] = {
        {di + QString::number(Modulo11(di)), ValidarNumeroDIComDigito, true},
        {di + QString::number((Modulo11(di) + 1) % 10), ValidarNumeroDIComDigito, false},
        {QStringLiteral("3") + di.mid(1) + QString::number(Modulo11(QStringLiteral("3") + di.mid(1))), ValidarNumeroDIComDigito, false},
        {diVelha + QString::number(Modulo11(diVelha)), ValidarNumeroDIComDigito, false},
        {Ano2(1) + QStringLiteral("0000000000"), ValidarNumeroDI, true},
        {Ano2(-1) + QStringLiteral("/000000000"), ValidarNumeroDI, false},
        {Ano2(2) + QStringLiteral("0000000000"), ValidarNumeroDI, false},
        {Ano2(0) + QStringLiteral("0000000001"), ValidarNumeroRE, true},
        {Ano2(0) + QStringLiteral("0000000000"), ValidarNumeroRE, false},
        {dbk + QString::number(Modulo11(dbk)), ValidarNumeroDrawback, true},
        {QStringLiteral("20") + dbk + QString::number(Modulo11(dbk)), ValidarNumeroDrawback, true},
        {dbk + QString::number((Modulo11(dbk) + 1) % 10), ValidarNumeroDrawback, false},
        // 18 digits ending in 1 weigh 1: remainder 1, digit 0; then the 19 weigh 2 on that 1: digit 9.
        {QStringLiteral("00000000000000000109"), ValidarNumeroRECOPI, true},
        // A leading 1 weighs 18 (remainder 7, digit 4), then 19 + 4 = 23 (remainder 1, digit 0).
        {QStringLiteral("10000000000000000040"), ValidarNumeroRECOPI, true},
        {QStringLiteral("10000000000000000041"), ValidarNumeroRECOPI, false},
        {QStringLiteral("1000000000000000004"), ValidarNumeroRECOPI, false},
        {QStringLiteral("AB1234"), ValidarNVE, true},
        {QStringLiteral("ab1234"), ValidarNVE, true},
        {QStringLiteral("A12345"), ValidarNVE, false},
        {QStringLiteral("AB123"), ValidarNVE, false},
        {QStringLiteral("ÁB1234"), ValidarNVE, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.checagem(c.numero), c.valido) << c.numero.toStdString();
}

TEST(VOZaDFeUtil, ModeloDeAssinatura)
{
    // The whole text is compared, so a blank, an attribute or an element out of place fails the
    // test.
    const auto esperado = [](const char* metodo, const char* resumo, const char* certificado) {
        return QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Ass1\"><SignedInfo>"
                              "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                              "<SignatureMethod Algorithm=\"%1\" />"
                              "<Reference URI=\"#NFe123\"><Transforms>"
                              "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                              "</Transforms><DigestMethod Algorithm=\"%2\" /><DigestValue></DigestValue></Reference>"
                              "</SignedInfo><SignatureValue></SignatureValue><KeyInfo>%3</KeyInfo></Signature>")
            .arg(QLatin1String(metodo), QLatin1String(resumo), QLatin1String(certificado));
    };
    // The attribute brings its own leading blank because the template puts it straight after the
    // xmlns value. The URI comes without "#", which the template adds.
    const QString id = QStringLiteral(" Id=\"Ass1\"");
    const QString uri = QStringLiteral("NFe123");
    EXPECT_EQ(MontarSignatureTemplate(uri, true, id, dgstSHA1),
              esperado("http://www.w3.org/2000/09/xmldsig#rsa-sha1", "http://www.w3.org/2000/09/xmldsig#sha1",
                       "<X509Data><X509Certificate></X509Certificate></X509Data>"));
    // Without certificate data KeyInfo stays, but empty.
    EXPECT_EQ(MontarSignatureTemplate(uri, false, id, dgstSHA256),
              esperado("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256", ""));
    EXPECT_EQ(MontarSignatureTemplate(uri, true, id, dgstSHA512),
              esperado("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512",
                       "<X509Data><X509Certificate></X509Certificate></X509Data>"));
    EXPECT_EQ(MontarSignatureTemplate(uri, true, id, dgstMD5), MontarSignatureTemplate(uri, true, id, dgstSHA1));
    // With no Id the reference is an empty URI without "#", which in XML signatures stands for the
    // whole document.
    EXPECT_TRUE(MontarSignatureTemplate(QString(), false).contains(QLatin1String("<Reference URI=\"\">")));
    EXPECT_TRUE(XmlEstaAssinado(QStringLiteral("<NFe><SIGNATURE/></NFe>")));
    EXPECT_FALSE(XmlEstaAssinado(QStringLiteral("<NFe/>")));
}

TEST(VOZaDFeUtil, IdDoElementoAssinado)
{
    const QString id = QStringLiteral("NFe35180611222333000181550010000001231123456702");
    const QString xml = QStringLiteral("<NFe><infNFe versao=\"4.00\" Id=\"") + id + QStringLiteral("\"><ide/></infNFe></NFe>");
    EXPECT_EQ(ExtrairURI(xml, QStringLiteral("infNFe")), id);
    EXPECT_EQ(ExtrairURI(xml), id);
    EXPECT_EQ(ExtrairURI(QStringLiteral("<a versao=\"1\"/>"), QStringLiteral("a"), QStringLiteral("versao")), QStringLiteral("1"));
    // A missing element or attribute gives an empty text. The exception is for an attribute that
    // is there but lacks a quote, as in the two texts below.
    EXPECT_EQ(ExtrairURI(xml, QStringLiteral("evento")), QString());
    EXPECT_EQ(ExtrairURI(xml, QStringLiteral("infNFe"), QStringLiteral("Nada")), QString());
    const struct {
        const char* xml;
        const char* mensagem;
    } falhas[] = {
        {"<infNFe Id=NFe1>", "Não encontrei inicio do URI: aspas inicial"},
        {"<infNFe Id=\"NFe1>", "Não encontrei inicio do URI: aspas final"},
    };
    for (const auto& f : falhas) {
        try {
            ExtrairURI(QString::fromUtf8(f.xml), QStringLiteral("infNFe"));
            ADD_FAILURE() << f.xml;
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(f.mensagem));
        }
    }
}

TEST(VOZaDFeUtil, ArquivosDeMunicipios)
{
    EXPECT_EQ(ObterNomeMunicipio(QStringLiteral("SP"), 3550308, Pasta()), QString::fromUtf8("São Paulo"));
    EXPECT_EQ(ObterNomeMunicipio(QStringLiteral("SP"), 1234567, Pasta()), QString());
    EXPECT_EQ(ObterNomeMunicipio(QStringLiteral("RJ"), 3304557, Pasta()), QString());
    // Names are matched from their start, ignoring case and accents: "sao paulo" finds São Paulo,
    // while "Paulo", which only occurs inside it, gives 0. An empty name also gives 0 instead of
    // matching the first entry.
    const struct {
        const char* nome;
        int codigo;
    } nomes[] = {
        {"SANTA", 3547809}, {"Santa Bra", 3547908}, {"sao paulo", 3550308}, {"São Bernardo", 3548708},
        {"Paulo", 0}, {"", 0}, {"Curitiba", 0},
    };
    for (const auto& n : nomes)
        EXPECT_EQ(ObterCodigoMunicipio(QString::fromUtf8(n.nome), QStringLiteral("SP"), Pasta()), n.codigo) << n.nome;
    // An older file in single-byte text with CR LF lines.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("ACEGUA"), QStringLiteral("RS"), Pasta()), 4300109);
    EXPECT_EQ(ObterNomeMunicipio(QStringLiteral("RS"), 4300109, Pasta()), QString::fromUtf8("Aceguá"));
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Santa"), QStringLiteral("RJ"), Pasta()), 0);

    // Without a folder: "MunIBGE" under the program folder.
    plat::DefinirPastaPrograma(CaminhoTeste("/dados"));
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Adamantina"), QStringLiteral("SP")), 3500105);
    // The program folder outlives this test, so it is put back for the tests that follow. The
    // EXPECT above does not leave the test when it fails, so this line is still reached.
    plat::DefinirPastaPrograma(QString());
}

TEST(VOZaDFeUtil, HashDoCSRT)
{
    const QString chave = QStringLiteral("35180611222333000181550010000001231123456702");
    // SHA-1 of the CSRT and the key, Base64, from a separate tool.
    EXPECT_EQ(CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), chave),
              QStringLiteral("+NxllFvyWlmDgoR9AE8mtRBVuyQ="));
    // Two empty parts give the hash of zero bytes, not an empty text. The 28 characters are Base64
    // of the 20 raw bytes of SHA-1, not of its hexadecimal digits.
    const QString vazio = CalcularHashCSRT(QString(), QString());
    EXPECT_EQ(vazio, QStringLiteral("2jmj7l5rSw0yVb/vlWAYkK/YBwk="));
}

TEST(VOZaDFeUtil, ExcecoesDaCamadaFiscal)
{
    // The handler names the general type, so this passes only while the thrown type can be caught
    // as EVOZaDFeException; otherwise the exception leaves the test and fails it.
    try {
        throw ZIZOrUDiZavirevir(QStringLiteral("Erro na nota"));
    } catch (const EVOZaDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro na nota"));
    }
    try {
        throw EVOZaDFeExceptionNoPrivateKey(QStringLiteral("Sem chave"));
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem chave"));
    }
}

// The same answer as the lower-case copy searched, for every character whose case could matter.
TEST(VOZaDFeUtil, ContemEmMinusculasComoACopiaEmMinusculas)
{
    // Several texts hold characters whose lower case is not a simple swap. U+0130 becomes "i" plus
    // a combining dot, so it does not spell "<signature" and it shifts what follows; U+017F is
    // already lower case and stays, though it is a form of "s". "<<signature" and
    // "<signa<signature" need the search to start again inside a partial match.
    const char16_t* textos[] = {
        u"<NFe><Signature xmlns=\"x\">", u"<nfe><signature>", u"<NFE><SIGNATURE>", u"<nfe></nfe>", u"",
        u"<Signatur", u"xx<SiGnAtUrE", u"<s\u0130gnature>", u"<\u017Fignature>", u"<signatur\u00C9>",
        u"\u0130\u212A<Signature", u"<<signature", u"<signa<signature", u"<si\u0307gnature", u"<signature", u"x<", u"<",
        u"<NFe><signaturE", u"<NFe><signatur\u0000e>",
    };
    for (const char16_t* t : textos) {
        const QString texto = QString::fromUtf16(t);
        SCOPED_TRACE(texto.toStdString());
        EXPECT_EQ(ContemEmMinusculas(texto, QLatin1StringView("<signature")), texto.toLower().contains(QLatin1String("<signature")));
        EXPECT_EQ(XmlEstaAssinado(texto), texto.toLower().contains(QLatin1String("<signature")));
    }
    EXPECT_TRUE(ContemEmMinusculas(u"abc", QLatin1StringView("")));
    EXPECT_TRUE(ContemEmMinusculas(u"ABC", QLatin1StringView("bc")));
    EXPECT_FALSE(ContemEmMinusculas(u"AB", QLatin1StringView("abc")));
}
