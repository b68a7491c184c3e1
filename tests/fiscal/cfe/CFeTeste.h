/*
 * Builds the sale documents that the CF-e tests share, in three layers that call each other:
 * Autorizada starts from Venda, which starts from Configuracao. A test picks the layer it needs
 * and passes a fresh TCFe, because Venda appends items and payments to what is already there. The
 * small helpers turn literals into decimals and text and read expected files from the test data
 * folder.
 */
#pragma once
// A typical counter sale as the SAT component and the issuing code fill it: the settings part, two
// items, two payments, the consumer's CPF and an additional text.
#include <CaminhosTeste.h>
#include <vovCFe.h>

#include <Decimal.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>
#include <gtest/gtest.h>

// Texts readable in failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// GoogleTest finds PrintTo through the namespace of the argument's type, so the overloads stand
// between the Qt namespace macros, which matter when Qt is built inside a namespace of its own. An
// empty list prints nothing.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    for (const QString& s : l)
        *os << "\n  " << s.toStdString();
}
QT_END_NAMESPACE

namespace cfeteste {

// Goes through text, so that a value such as 4.21 never passes through a binary double.
inline plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }
inline QString S(const char* texto) { return QString::fromUtf8(texto); }

inline QString CaminhoDados(const char* nome)
{
    return CaminhoTeste("/dados/") + QString::fromLatin1(nome);
}

// Returns raw bytes, with no decoding or trimming. If the file does not open, the failure is
// recorded and the caller gets an empty array.
inline QByteArray LerDados(const char* nome)
{
    QFile f(CaminhoDados(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// What InicializaCFe puts in from the settings.
inline void Configuracao(vovCFe::TCFe& cfe)
{
    cfe.infCFe.versaoDadosEnt = D("0.07");
    cfe.ide.CNPJ = QStringLiteral("16716114000172");
    cfe.ide.signAC = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT");
    cfe.ide.numeroCaixa = 1;
    cfe.ide.modelo = 59;
    cfe.ide.tpAmb = taHomologacao;
    cfe.Emit.CNPJ = QStringLiteral("11222333000181");
    cfe.Emit.IE = QStringLiteral("111.111.111.111");
    cfe.Emit.IM = QStringLiteral("123123");
    cfe.Emit.cRegTrib = RTSimplesNacional;
    cfe.Emit.cRegTribISSQN = RTISSMicroempresaMunicipal;
    cfe.Emit.indRatISSQN = irNao;
}

// Leaves the line values and the total unset; Autorizada adds them. The punctuation in the CPF and
// in one CFOP, the doubled spaces and the line break are part of the test input, so tidying them
// changes what the tests feed in.
inline void Venda(vovCFe::TCFe& cfe)
{
    Configuracao(cfe);
    cfe.Dest.CNPJCPF = QStringLiteral("111.444.777-35");
    cfe.Dest.xNome = S("José da Silva");

    vovCFe::TDetCollectionItem* a = cfe.Det.Add();
    // Read after Add, so the count already includes this item and numbering starts at 1.
    a->nItem = cfe.Det.Count();
    a->Prod.cProd = QStringLiteral("101");
    a->Prod.xProd = S("X-SALADA  ESPECIAL");
    a->Prod.NCM = QStringLiteral("21069090");
    a->Prod.CFOP = QStringLiteral("5.102");
    a->Prod.uCom = QStringLiteral("UN");
    a->Prod.qCom = D("2");
    a->Prod.vUnCom = 18.5;
    a->Prod.vDesc = D("1.00");
    a->Imposto.vItem12741 = D("4.21");
    a->Imposto.ICMS.orig = oeNacional;
    a->Imposto.ICMS.CSOSN = csosn102;
    a->Imposto.PIS.CST = pis49;
    a->Imposto.COFINS.CST = cof49;

    vovCFe::TDetCollectionItem* b = cfe.Det.Add();
    b->nItem = cfe.Det.Count();
    b->Prod.cProd = QStringLiteral("205");
    b->Prod.cEAN = QStringLiteral("7891000100103");
    b->Prod.xProd = S("REFRIGERANTE LATA 350ML");
    b->Prod.NCM = QStringLiteral("22021000");
    b->Prod.CFOP = QStringLiteral("5405");
    b->Prod.uCom = QStringLiteral("LT");
    b->Prod.qCom = D("1.5");
    b->Prod.vUnCom = 6;
    b->infAdProd = QStringLiteral("GELADO");
    b->Imposto.ICMS.orig = oeNacional;
    b->Imposto.ICMS.CSOSN = csosn500;
    b->Imposto.PIS.CST = pis49;
    b->Imposto.COFINS.CST = cof49;

    cfe.Total.vCFeLei12741 = D("5.02");
    // 20.00 in cash and 25.00 by card make 45.00, the total that Autorizada sets, which is why its
    // change is 0.00.
    vovCFe::TMPCollectionItem* dinheiro = cfe.Pagto.Add();
    dinheiro->cMP = mpDinheiro;
    dinheiro->vMP = D("20.00");
    vovCFe::TMPCollectionItem* cartao = cfe.Pagto.Add();
    cartao->cMP = mpCartaodeCredito;
    cartao->vMP = D("25.00");
    cartao->cAdmC = 4;
    cfe.InfAdic.infCpl = S("Mesa 12  garçom Ana\r\nVolte sempre");
}

// The device's part of the same sale, for the full document.
inline void Autorizada(vovCFe::TCFe& cfe)
{
    Venda(cfe);
    cfe.infCFe.versao = D("0.07");
    cfe.infCFe.versaoSB = 10000;
    // The key repeats the state 35, year and month 1508, the issuer's CNPJ, model 59, device
    // serial 123456789 and number 000168, so a change to one of those fields has to be made here
    // too.
    cfe.infCFe.ID = QStringLiteral("CFe35150811222333000181591234567890001684429520");
    cfe.ide.cUF = 35;
    cfe.ide.cNF = 842952;
    cfe.ide.nserieSAT = 123456789;
    cfe.ide.nCFe = 168;
    cfe.ide.SetdEmi(QDate(2015, 8, 19));
    cfe.ide.SethEmi(QTime(15, 20, 35));
    cfe.ide.cDV = 0;
    cfe.ide.assinaturaQRCODE = QString(344, QLatin1Char('Q'));
    cfe.Emit.xNome = S("RESTAURANTE SABOR & ARTE LTDA");
    cfe.Emit.xFant = QStringLiteral("SABOR E ARTE");
    cfe.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    cfe.Emit.EnderEmit.nro = QStringLiteral("7");
    cfe.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    cfe.Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    cfe.Emit.EnderEmit.CEP = 1001000;
    // Worked from the items of Venda: 2 x 18.50 = 37.00, less the 1.00 discount gives 36.00; 1.5 x
    // 6 = 9.00. The totals follow: 46.00 in products less 1.00 is 45.00. The indexes hold only if
    // the list was empty before Venda.
    cfe.Det[0].Prod.vProd = D("37.00");
    cfe.Det[0].Prod.vItem = D("36.00");
    cfe.Det[1].Prod.vProd = D("9.00");
    cfe.Det[1].Prod.vItem = D("9.00");
    cfe.Total.ICMSTot.vProd = D("46.00");
    cfe.Total.ICMSTot.vDesc = D("1.00");
    cfe.Total.vCFe = D("45.00");
    cfe.Pagto.vTroco = D("0.00");
}

}  // namespace cfeteste
