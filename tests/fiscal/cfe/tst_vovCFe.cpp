// The CF-e model: what ClearSessao keeps against Clear, the two views of the emission moment, the
// read bytes kept as they came, and its files (written whole or not at all, errors naming the file).
#include "CFeTeste.h"

#include <VOZaDFeException.h>

#include <QFile>
#include <QDir>
#include <QTemporaryDir>

using namespace cfeteste;
using vovCFe::TCFe;

// One filled document goes through ClearSessao and then Clear, in that order: the second block can
// only show that Clear wipes the configuration because the first has just shown it surviving.
TEST(vovCFe, ClearSessaoGuardaAConfiguracaoEClearLimpaTudo)
{
    TCFe cfe;
    Autorizada(cfe);
    // These members get a value by hand, and GerarXML leaves its text in the document, so the
    // checks for zero and empty further down have something to lose.
    cfe.ide.cUF = 35;
    cfe.obsFisco.Add();
    cfe.signature.DigestValue = QStringLiteral("x");
    cfe.GerarXML(true);
    cfe.NomeArquivo = QStringLiteral("a.xml");

    cfe.ClearSessao();
    EXPECT_EQ(cfe.ide.cUF, 35);
    EXPECT_EQ(cfe.ide.nserieSAT, 123456789);
    EXPECT_EQ(cfe.ide.signAC, QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"));
    EXPECT_EQ(cfe.ide.numeroCaixa, 1);
    EXPECT_EQ(cfe.ide.tpAmb, taHomologacao);
    EXPECT_EQ(cfe.Emit.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(cfe.Emit.xNome, S("RESTAURANTE SABOR & ARTE LTDA"));
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, D("0.07"));
    // The ID survives the session clear together with the layout version; only Clear empties both.
    EXPECT_FALSE(cfe.infCFe.ID.isEmpty());
    // The sale's part is gone.
    EXPECT_EQ(cfe.ide.cNF, 0);
    EXPECT_EQ(cfe.ide.nCFe, 0);
    // A cleared date is the model's zero date, not a null QDate, so code that asks dEmi().isNull()
    // would not notice a cleared document.
    EXPECT_EQ(cfe.ide.dEmi(), vovCFe::TDataHoraCFe::DataZero());
    EXPECT_EQ(cfe.ide.hEmi(), QTime(0, 0));
    EXPECT_TRUE(cfe.ide.assinaturaQRCODE.isEmpty());
    EXPECT_EQ(cfe.Det.Count(), 0);
    EXPECT_EQ(cfe.Pagto.Count(), 0);
    EXPECT_EQ(cfe.Pagto.vTroco, D("0"));
    EXPECT_EQ(cfe.Total.vCFe, D("0"));
    EXPECT_EQ(cfe.Total.ICMSTot.vProd, D("0"));
    EXPECT_TRUE(cfe.Dest.CNPJCPF.isEmpty());
    EXPECT_TRUE(cfe.InfAdic.infCpl.isEmpty());
    EXPECT_EQ(cfe.obsFisco.Count(), 0);
    EXPECT_TRUE(cfe.signature.DigestValue.isEmpty());
    EXPECT_TRUE(cfe.XMLOriginal().isEmpty());
    EXPECT_TRUE(cfe.NomeArquivo.isEmpty());

    // The environment was still taHomologacao after ClearSessao, so it is moved away first;
    // otherwise the same value after Clear would prove nothing.
    cfe.ide.tpAmb = taProducao;
    cfe.Clear();
    EXPECT_EQ(cfe.ide.cUF, 0);
    EXPECT_EQ(cfe.ide.nserieSAT, 0);
    EXPECT_TRUE(cfe.ide.signAC.isEmpty());
    EXPECT_EQ(cfe.ide.tpAmb, taHomologacao);
    EXPECT_TRUE(cfe.Emit.CNPJ.isEmpty());
    EXPECT_TRUE(cfe.Emit.EnderEmit.xLgr.isEmpty());
    // Clear puts the enumerations back to these definite members, so a cleared issuer already has
    // a tax regime and an apportionment answer.
    EXPECT_EQ(cfe.Emit.cRegTrib, RTSimplesNacional);
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSNenhum);
    EXPECT_EQ(cfe.Emit.indRatISSQN, irSim);
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, D("0"));
    EXPECT_TRUE(cfe.infCFe.ID.isEmpty());
}

// Checks the values a fresh item and payment start with, and that the substitution totals have
// storage of their own.
TEST(vovCFe, NovosItensETotaisSeparados)
{
    TCFe cfe;
    vovCFe::TDetCollectionItem* d = cfe.Det.Add();
    // Add does not number the item. The caller has to set nItem, since the writer puts out
    // whatever is there, even 0.
    EXPECT_EQ(d->nItem, 0);
    EXPECT_EQ(d->Imposto.ICMS.CSOSN, csosnVazio);
    EXPECT_EQ(d->Imposto.ISSQN.indIncFisc, iiNao);
    vovCFe::TMPCollectionItem* mp = cfe.Pagto.Add();
    EXPECT_EQ(mp->cMP, mpDinheiro);
    EXPECT_EQ(mp->cAdmC, 0);
    // Only the ST pair is set. The plain PIS and COFINS totals must stay at zero, which would fail
    // if the two pairs shared a field.
    cfe.Total.ISSQNtot.vPISST = D("2");
    cfe.Total.ISSQNtot.vCOFINSST = D("3");
    EXPECT_EQ(cfe.Total.ISSQNtot.vPIS, D("0"));
    EXPECT_EQ(cfe.Total.ISSQNtot.vCOFINS, D("0"));
    // Unnumbered items are written as the caller left them.
    EXPECT_TRUE(QString::fromUtf8(cfe.GerarXML(true)).contains(QStringLiteral("<det nItem=\"0\">")));
}

// Date and time are two views of Emissao.dhEmi: each setter replaces its own half and must leave
// the other half as it was.
TEST(vovCFe, DataEHoraDaEmissaoSaoUmSoMomento)
{
    vovCFe::Tide ide;
    ide.SetdEmi(QDate(2024, 5, 6));
    ide.SethEmi(QTime(14, 30, 0));
    EXPECT_EQ(ide.dEmi(), QDate(2024, 5, 6));
    // Changing the date after the time keeps 14:30, so the joined moment becomes 2024-07-08
    // 14:30:00.
    ide.SetdEmi(QDate(2024, 7, 8));
    EXPECT_EQ(ide.hEmi(), QTime(14, 30, 0));
    EXPECT_EQ(ide.Emissao.dhEmi(), QDateTime(QDate(2024, 7, 8), QTime(14, 30, 0)));
    // The moment is held in whole seconds: 09:01:02.500 comes back as 09:01:02, with the fraction
    // dropped.
    ide.SethEmi(QTime(9, 1, 2, 500));
    EXPECT_EQ(ide.dEmi(), QDate(2024, 7, 8));
    EXPECT_EQ(ide.hEmi(), QTime(9, 1, 2));
    // An invalid date is stored as the zero date, 1899-12-30, and the time of day still stays.
    ide.SetdEmi(QDate());
    EXPECT_EQ(ide.dEmi(), QDate(1899, 12, 30));
    EXPECT_EQ(ide.hEmi(), QTime(9, 1, 2));
}

// SetXMLString must keep the exact bytes beside the parsed fields, because a text generated again
// from the fields need not match them.
TEST(vovCFe, TextoLidoVoltaComoVeio)
{
    QByteArray xml = LerDados("CFe-autorizado.xml");
    TCFe cfe;
    cfe.SetXMLString(xml);
    EXPECT_EQ(cfe.AsXMLString(), xml);
    EXPECT_EQ(cfe.XMLOriginal(), xml);
    // Generating replaces it.
    const QByteArray gerado = cfe.GerarXML(false);
    // The two texts have to differ here, or the last comparison could not tell the kept bytes from
    // the generated ones.
    EXPECT_NE(gerado, xml);
    EXPECT_TRUE(gerado.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versao=\"0.08\""));
    EXPECT_EQ(cfe.AsXMLString(), gerado);
}

TEST(vovCFe, AcentosEmUTF8)
{
    TCFe cfe;
    Venda(cfe);
    // With RetirarAcentos off the accent must reach the output, which is what the UTF-8 comparison
    // needs.
    cfe.RetirarAcentos = false;
    const QByteArray xml = cfe.GerarXML(true);
    EXPECT_TRUE(xml.contains(QStringLiteral("<xNome>José da Silva</xNome>").toUtf8()));
    TCFe lido;
    lido.SetXMLString(xml);
    EXPECT_EQ(lido.Dest.xNome, S("José da Silva"));
    // Without a declaration the bytes are UTF-8 when they are UTF-8, else the Windows code page.
    TCFe semDeclaracao;
    // indexOf gives the position of the two characters that close the declaration; adding 2 skips
    // them, so the text starts at the root element.
    semDeclaracao.SetXMLString(xml.mid(xml.indexOf("?>") + 2));
    EXPECT_EQ(semDeclaracao.Dest.xNome, S("José da Silva"));
    TCFe ansi;
    // A lone E9 byte followed by "<" is not valid UTF-8, so this text must take the code page
    // route, where E9 is é.
    ansi.SetXMLString(QByteArrayLiteral("<CFe><infCFe><dest><xNome>Jos\xe9</xNome></dest></infCFe></CFe>"));
    EXPECT_EQ(ansi.Dest.xNome, S("José"));
}

// The steps build on each other: the file saved first is the one loaded later, and both failing
// cases use paths inside the same temporary folder.
TEST(vovCFe, ArquivosDoDocumento)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("cfe.xml"));

    // No XML yet: the full document is generated, saved and kept.
    TCFe cfe;
    Autorizada(cfe);
    // Makes sure SaveToFile has no text to reuse and must generate one itself.
    ASSERT_TRUE(cfe.XMLOriginal().isEmpty());
    EXPECT_TRUE(cfe.SaveToFile(arquivo));
    EXPECT_EQ(cfe.NomeArquivo, arquivo);
    ASSERT_FALSE(cfe.XMLOriginal().isEmpty());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), cfe.XMLOriginal());
    f.close();
    // The text is written without a line break at its end, so the file and the kept text match
    // byte for byte.
    EXPECT_FALSE(cfe.XMLOriginal().endsWith('\n'));
    // Nothing but the file is left behind.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cfe.xml")});

    TCFe lido;
    EXPECT_TRUE(lido.LoadFromFile(arquivo));
    EXPECT_EQ(lido.NomeArquivo, arquivo);
    EXPECT_EQ(lido.ide.nCFe, 168);
    EXPECT_EQ(lido.AsXMLString(), cfe.XMLOriginal());

    const QString faltando = pasta.filePath(QStringLiteral("nao-existe.xml"));
    try {
        lido.LoadFromFile(faltando);
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no error";
    } catch (const EVOZaDFeException& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(faltando));
    }
    // No folder is made.
    const QString semPasta = pasta.filePath(QStringLiteral("sub/cfe.xml"));
    try {
        cfe.SaveToFile(semPasta);
        FAIL() << "no error";
    } catch (const EVOZaDFeException& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(semPasta));
    }
    // A failed save must not leave the missing folder behind.
    EXPECT_FALSE(QDir(pasta.filePath(QStringLiteral("sub"))).exists());
}
