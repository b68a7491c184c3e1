// The SAT network document: the elements per interface, address and proxy mode, codes read in any
// case, an unknown code, pass phrases kept as typed, and the saved file readable by its owner only.
#include "CFeTeste.h"

#include <vovRede.h>

#include <VOZaDFeException.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

using namespace cfeteste;
using vovRede::TRede;

namespace {

// The element names of the document, in order.
QStringList Elementos(const QByteArray& xml)
{
    QStringList nomes;
    // Matches leaf elements only: a start tag without attributes, text holding no further tag, and
    // the same name again in the end tag through the back reference. The enclosing config element
    // has children, so it is skipped and the list holds just the fields in document order.
    static const QRegularExpression re(QStringLiteral("<([A-Za-z_0-9]+)>[^<]*</\\1>"));
    for (auto it = re.globalMatch(QString::fromUtf8(xml)); it.hasNext();)
        nomes << it.next().captured(1);
    return nomes;
}

}  // namespace

TEST(vovRede, ElementosPorModo)
{
    // One row of the table: the changes made to a default TRede and the leaf elements expected
    // from it. The lists are compared whole, so a wrong order fails as well as a missing name.
    struct Caso {
        const char* nome;
        std::function<void(TRede&)> ajustar;
        QStringList elementos;
    };
    const std::vector<Caso> casos = {
        {"cabo, DHCP, sem proxy", [](TRede&) {}, {"tipoInter", "tipoLan", "proxy"}},
        {"sem fio sem segurança",
         [](TRede& r) {
             r.tipoInter = vovRede::infWIFI;
             r.SSID = QStringLiteral("LOJA");
             r.codigo = QStringLiteral("segredo");
         },
         {"tipoInter", "SSID", "codigo", "tipoLan", "proxy"}},
        {"sem fio WPA2",
         [](TRede& r) {
             r.tipoInter = vovRede::infWIFI;
             r.SSID = QStringLiteral("LOJA");
             // Here seg is set and codigo stays empty, so only seg is expected; the row before has
             // codigo set, seg at its default, and expects the reverse.
             r.seg = vovRede::segWPA2;
         },
         {"tipoInter", "SSID", "seg", "tipoLan", "proxy"}},
        {"PPPoE",
         [](TRede& r) {
             r.tipoLan = vovRede::lanPPPoE;
             r.usuario = QStringLiteral("u");
             r.senha = QStringLiteral("s");
         },
         {"tipoInter", "tipoLan", "usuario", "senha", "proxy"}},
        {"credenciais PPPoE não saem com DHCP",
         [](TRede& r) {
             r.usuario = QStringLiteral("u");
             r.senha = QStringLiteral("s");
             // The object holds these three values, but the mode is still the default DHCP, so
             // none of them may reach the document.
             r.lanIP = QStringLiteral("10.0.0.2");
         },
         {"tipoInter", "tipoLan", "proxy"}},
        {"IP fixo com proxy transparente sem porta",
         [](TRede& r) {
             r.tipoLan = vovRede::lanIPFIX;
             r.lanIP = QStringLiteral("10.0.0.2");
             r.lanMask = QStringLiteral("255.255.255.0");
             r.lanGW = QStringLiteral("10.0.0.1");
             r.lanDNS1 = QStringLiteral("8.8.8.8");
             r.lanDNS2 = QStringLiteral("1.1.1.1");
             r.proxy = 2;
             // Only the address goes with mode 2 here; the port keeps its default and no
             // proxy_porta element is expected.
             r.proxy_ip = QStringLiteral("10.0.0.9");
         },
         {"tipoInter", "tipoLan", "lanIP", "lanMask", "lanGW", "lanDNS1", "lanDNS2", "proxy", "proxy_ip"}},
        {"proxy configurado",
         [](TRede& r) {
             r.proxy = 1;
             r.proxy_ip = QStringLiteral("10.0.0.9");
             r.proxy_porta = 3128;
             r.proxy_user = QStringLiteral("p");
             r.proxy_senha = QStringLiteral("q");
         },
         {"tipoInter", "tipoLan", "proxy", "proxy_ip", "proxy_porta", "proxy_user", "proxy_senha"}},
    };
    for (const Caso& caso : casos) {
        // Adds the row's name to a failure message, since all rows share the same assertions.
        SCOPED_TRACE(caso.nome);
        TRede r;
        caso.ajustar(r);
        const QByteArray xml = r.AsXMLString();
        EXPECT_EQ(Elementos(xml), caso.elementos) << xml.toStdString();
        // Reading back and writing again must give the same bytes. This checks just what the mode
        // writes: a value left out of the document, such as lanIP under DHCP, is not compared.
        TRede lido;
        lido.SetXMLString(xml);
        EXPECT_EQ(lido.AsXMLString(), xml);
    }
}

TEST(vovRede, DocumentoIndentado)
{
    TRede r;
    // Fixes the exact layout byte for byte: CRLF line ends, three spaces before each field, and a
    // line end after the closing tag. It also pins the defaults: ETHE, DHCP and proxy 0.
    EXPECT_EQ(r.AsXMLString(), QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config>\r\n"
                                                 "   <tipoInter>ETHE</tipoInter>\r\n   <tipoLan>DHCP</tipoLan>\r\n"
                                                 "   <proxy>0</proxy>\r\n</config>\r\n"));
}

TEST(vovRede, LeituraDeCodigos)
{
    TRede r;
    // The codes are in lower case, and lanIP is given although PPPoE mode does not write it.
    r.SetXMLString(QByteArrayLiteral("<config><tipoInter>wifi</tipoInter><seg>wpa2</seg><tipoLan>pppoe</tipoLan>"
                                     "<usuario>u</usuario><senha>s1</senha><lanIP>10.0.0.2</lanIP><proxy>1</proxy>"
                                     "<proxy_porta>8080</proxy_porta></config>"));
    EXPECT_EQ(r.tipoInter, vovRede::infWIFI);
    EXPECT_EQ(r.seg, vovRede::segWPA2);
    EXPECT_EQ(r.tipoLan, vovRede::lanPPPoE);
    // Read whatever the modes.
    EXPECT_EQ(r.senha, QStringLiteral("s1"));
    EXPECT_EQ(r.lanIP, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(r.proxy_porta, 8080);

    // The same object is read a second time. Unknown codes must fall back to ETHE, no security and
    // DHCP instead of keeping the earlier WIFI, WPA2 and PPPoE, and the absent senha must be
    // cleared of its old s1.
    r.SetXMLString(QByteArrayLiteral("<config><tipoInter>FIBRA</tipoInter><seg>WPA3</seg><tipoLan>X</tipoLan></config>"));
    EXPECT_EQ(r.tipoInter, vovRede::infETHE);
    EXPECT_EQ(r.seg, vovRede::segNONE);
    EXPECT_EQ(r.tipoLan, vovRede::lanDHCP);
    EXPECT_TRUE(r.senha.isEmpty());
    EXPECT_EQ(vovRede::SegSemFioToStr(vovRede::segWPA_ENTERPRISE), QStringLiteral("WPAENTERPRISE"));
    EXPECT_EQ(vovRede::TipoLanToStr(vovRede::lanPPPoE), QStringLiteral("PPPoE"));
}

// Network names and pass phrases reach the device as typed.
TEST(vovRede, SenhasComoDigitadas)
{
    TRede r;
    r.tipoInter = vovRede::infWIFI;
    // The two spaces in a row would be lost if the writer or the reader collapsed white space.
    r.SSID = S("Café  do João");
    r.codigo = S("ção&<x>  y");
    const QByteArray xml = r.AsXMLString();
    EXPECT_TRUE(xml.contains(S("<SSID>Café  do João</SSID>").toUtf8()));
    // The markup characters are escaped in the document, while the accents stay as plain UTF-8;
    // reading must undo the escapes.
    EXPECT_TRUE(xml.contains(S("<codigo>ção&amp;&lt;x&gt;  y</codigo>").toUtf8()));
    TRede lido;
    lido.SetXMLString(xml);
    EXPECT_EQ(lido.codigo, r.codigo);
    EXPECT_EQ(lido.SSID, r.SSID);
}

TEST(vovRede, ArquivoSoDoDono)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("rede.xml"));
    {
        // An older file readable by all is replaced by one readable by its owner only.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("velho");
        f.close();
        // Gives the old file mode 0644, so the 0600 checked below can't come from the file as it
        // was.
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    }
    TRede r;
    // The password is written in PPPoE mode only, and the read at the end needs it in the file.
    r.tipoLan = vovRede::lanPPPoE;
    r.senha = QStringLiteral("s");
    EXPECT_TRUE(r.SaveToFile(arquivo, true));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(arquivo).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TRede lido;
    EXPECT_TRUE(lido.LoadFromFile(arquivo));
    EXPECT_EQ(lido.senha, QStringLiteral("s"));
    // A file that does not exist must raise an exception, not return false.
    EXPECT_THROW(lido.LoadFromFile(pasta.filePath(QStringLiteral("x.xml"))), EVOZaDFeException);
}
