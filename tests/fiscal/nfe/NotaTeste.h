#pragma once
// What the NF-e tests share: the test certificates (made once per run by the certificate script),
// the official schemas when ../shared/testdata has them, a component configured to sign, a small
// note of the certificate's company, and xmlsec1's verdict on a signed text.
#include <CaminhosTeste.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <Decimal.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

// The certificates of the tests' certificate script (a test CA and, signed by it, the company's
// certificate for CNPJ 11222333000181), made once per run into a temporary folder.
inline QString Certificados()
{
    static QTemporaryDir dir;
    static bool feito = false;
    if (!feito) {
        QProcess p;
        p.start(QStringLiteral("bash"), {CaminhoTeste("/../base/ssl/dados/certificados.sh"), dir.path()});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        feito = true;
    }
    return dir.path() + QLatin1Char('/');
}

inline QString PastaSchemas() { return qEnvironmentVariable("KESTRUNOVA_TEST_SCHEMAS_NFE"); }
inline bool TemSchemas() { return !PastaSchemas().isEmpty() && QFileInfo::exists(PastaSchemas() + QStringLiteral("/nfe_v4.00.xsd")); }

inline const QString kCSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");

inline plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

// A component for the state RS signing through OpenSSL and libxml2; the test certificate (slow to
// make) only for the tests that sign.
inline void Configurar(TVOZaNFe& nfe, TvovModeloDF modelo, bool comIdCSC = true, bool comCertificado = true)
{
    TConfiguracoesNFe& c = nfe.Configuracoes();
    c.Geral().SetModeloDF(modelo);
    c.Geral().SetVersaoDF(ve400);
    c.Geral().SetSSLCryptLib(cryOpenSSL);
    c.Geral().SetSSLXmlSignLib(xsLibXml2);
    c.Geral().VersaoQRCode = veqr200;
    if (comIdCSC)
        c.Geral().SetIdCSC(QStringLiteral("1"));
    c.Geral().SetCSC(kCSC);
    c.Geral().RetirarAcentos = false;
    if (comCertificado) {
        c.Certificados().SetArquivoPFX(Certificados() + QStringLiteral("empresa.pfx"));
        c.Certificados().SetSenha(QByteArrayLiteral("Senha-Teste-1"));
    }
    c.WebServices().SetUF(QStringLiteral("RS"));
    if (TemSchemas())
        c.Arquivos().SetPathSchemas(PastaSchemas() + QLatin1Char('/'));
}

// A small sale of the certificate's company: one item under Simples Nacional, paid in cash.
inline void Preencher(TNFe& nfe, TvovTipoEmissao tpEmis = teNormal)
{
    TIde& ide = nfe.Ide;
    ide.cUF = 43;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA");
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    ide.cMunFG = 4314902;
    ide.tpImp = ide.modelo == 65 ? tiNFCe : tiRetrato;
    ide.tpAmb = taHomologacao;
    ide.tpEmis = tpEmis;
    if (tpEmis == teOffLine) {
        ide.dhCont = ide.dEmi;
        ide.xJust = QStringLiteral("SEM CONEXAO COM A INTERNET NO MOMENTO DA VENDA");
    }
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    ide.verProc = QStringLiteral("Kestrunova 1.0");
    TEmit& e = nfe.Emit;
    e.CNPJCPF = QStringLiteral("11222333000181");
    e.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    e.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    e.EnderEmit.nro = QStringLiteral("700");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    e.EnderEmit.cMun = 4314902;
    e.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    e.EnderEmit.UF = QStringLiteral("RS");
    e.EnderEmit.CEP = 90020000;
    e.IE = QStringLiteral("0960123456");
    e.CRT = crtSimplesNacional;
    if (ide.modelo == 55) {
        TDest& d = nfe.Dest;
        d.CNPJCPF = QStringLiteral("11144477735");
        d.xNome = QStringLiteral("CLIENTE EXEMPLO");
        d.EnderDest.xLgr = QStringLiteral("AV BORGES DE MEDEIROS");
        d.EnderDest.nro = QStringLiteral("1501");
        d.EnderDest.xBairro = QStringLiteral("PRAIA DE BELAS");
        d.EnderDest.cMun = 4314902;
        d.EnderDest.xMun = QStringLiteral("PORTO ALEGRE");
        d.EnderDest.UF = QStringLiteral("RS");
        d.EnderDest.CEP = 90110150;
        d.indIEDest = inNaoContribuinte;
    }
    TDetCollectionItem* det = nfe.Det.New();
    TProd& p = det->Prod;
    p.nItem = 1;
    p.cProd = QStringLiteral("1");
    p.cEAN = QStringLiteral("SEM GTIN");
    p.xProd = QStringLiteral("REFRIGERANTE LATA 350ML");
    p.NCM = QStringLiteral("22021000");
    p.CFOP = QStringLiteral("5102");
    p.uCom = QStringLiteral("UN");
    p.qCom = D("2");
    p.vUnCom = 5.5;
    p.vProd = D("11");
    p.cEANTrib = p.cEAN;
    p.uTrib = QStringLiteral("UN");
    p.qTrib = D("2");
    p.vUnTrib = 5.5;
    det->Imposto.ICMS.CSOSN = csosn102;
    det->Imposto.PIS.CST = pis49;
    det->Imposto.COFINS.CST = cof49;
    nfe.Total.ICMSTot.vProd = D("11");
    nfe.Total.ICMSTot.vNF = D("11");
    TpagCollectionItem* pg = nfe.pag.New();
    pg->tPag = fpDinheiro;
    pg->vPag = D("11");
    nfe.Transp.modFrete = mfSemFrete;
}

// xmlsec1's verdict on a signed text, trusting only the test CA: empty when it verifies.
inline QString XmlSec(const QString& xml, const char* elemento = "infNFe", QString ca = QString())
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nota.xml"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("sem arquivo");
    f.write(xml.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"), QString::fromLatin1(elemento),
                                        QStringLiteral("--trusted-pem"), ca.isEmpty() ? Certificados() + QStringLiteral("ca.pem") : ca, arquivo});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmlsec1 não terminou");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : QStringLiteral("xmlsec1: ") + err;
}

}  // namespace testsupport
