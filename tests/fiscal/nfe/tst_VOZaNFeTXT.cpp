// The TXT form of notes, in the layout of their version: every record of a two-item NFC-e worked
// out from the 4.00 table, older versions, and the files the note and the list save.
#include "NotaTeste.h"

#include <PastaPrograma.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovLayoutTXT.h>
#include <vovNFeW.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

class TXT : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
    }
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }
    QTemporaryDir m_pasta;
};

QStringList Linhas(const QString& txt) { return txt.split(QStringLiteral("\r\n")); }

QByteArray LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A second item like the first, with a CEST.
void SegundoItem(TNFe& nfe)
{
    TDetCollectionItem* det = nfe.Det.New();
    det->Prod = nfe.Det[0].Prod;
    det->Prod.nItem = 2;
    det->Prod.cProd = QStringLiteral("2");
    det->Prod.xProd = QStringLiteral("AGUA MINERAL 500ML");
    det->Prod.CEST = QStringLiteral("03.001.00");
    det->Imposto.ICMS.CSOSN = csosn102;
    det->Imposto.PIS.CST = pis49;
    det->Imposto.COFINS.CST = cof49;
    nfe.Total.ICMSTot.vProd = D("22");
    nfe.Total.ICMSTot.vNF = D("22");
    nfe.pag[0].vPag = D("22");
}

}  // namespace

// Each record from the 4.00 table: the fields in the table's order, an empty field for each one not
// written, no record for a group none of whose fields was written (C02a, E), the records of groups
// without fields (N, Q, S, W) alone. The first item has no CEST: its I record keeps the field empty
// and the second item's CEST lands in the second item's record only. The payment is its YA record
// (no change, so no YA09). The writer opens the note as B01, so the layout's B record ("NOTA
// FISCAL") is not written.
TEST_F(TXT, NFCeDeDoisItens)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFCe, true, false);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    Preencher(nota.NFe());
    SegundoItem(nota.NFe());
    const QString txt = nota.GerarTXT();
    const QString id = nota.NFe().infNFe.ID;
    ASSERT_EQ(id.size(), 47);
    const QString impostos = QStringLiteral("M|\nN\nN10d|0|102\nQ\nQ05|49|0.00\nQ07|0.00|0.0000|0.00\nS\nS05|49|0.00\nS07|0.00|0.0000\n");
    const QString esperado =
        QStringLiteral("A|4.00|") + id + QLatin1Char('\n')
        + QStringLiteral("B|43|12345678|VENDA|65|1|1234|2024-03-05T08:07:09+00:00||1|1|4314902|4|1|%1|2|1|1|1|0|Kestrunova 1.0||\n")
              .arg(id.right(1))
        + QStringLiteral("C|EMPRESA TESTE LTDA||0960123456||||1\n"
                         "C02|11222333000181\n"
                         "C05|RUA DOS ANDRADAS|700||CENTRO|4314902|PORTO ALEGRE|RS|90020000|1058|BRASIL|\n"
                         "H|1|\n"
                         "I|1|SEM GTIN|NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL|22021000||||||5102|UN|"
                         "2.0000|5.5000000000|11.00|SEM GTIN|UN|2.0000|5.5000000000|||||1|||\n")
        + impostos
        + QStringLiteral("H|2|\n"
                         "I|2|SEM GTIN|AGUA MINERAL 500ML|22021000|0300100|||||5102|UN|"
                         "2.0000|5.5000000000|11.00|SEM GTIN|UN|2.0000|5.5000000000|||||1|||\n")
        + impostos
        + QStringLiteral("W\n"
                         "W02|0.00|0.00|0.00|0.00||||0.00|0.00|0.00|0.00|22.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|22.00|\n"
                         "X|9\n"
                         "YA||01|22.00||||");
    EXPECT_EQ(txt.toStdString(), QString(esperado).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString());
    // The time zone written is the test's; the rest of the B record does not depend on it.
    EXPECT_TRUE(nota.XMLOriginal().contains(QStringLiteral("<dhEmi>2024-03-05T08:07:09+00:00</dhEmi>")));
}

// The payments (one record YA each, the card's values in it, and YA09 for the change), the
// destination state's ICMS (NA) and the responsible technician (ZD01, with ZD07 for the CSRT) of an
// NFC-e of 4.00 and of 3.10, each record in the shape of its layout line: as many fields as the line
// has placeholders. 3.10 has neither the change nor the technician.
TEST(TXTRegistros, PagamentosICMSDoDestinoEResponsavelTecnico)
{
    const struct {
        double versao;
        const char* registros[6];
    } casos[] = {
        {4.00,
         {"NA|10.00|10.00|2.0000|18.0000|12.00|100.0000|0.20|0.60|0.00", "YA||01|5.00||||",
          "YA||03|6.00||11222333000181|01|AUT1", "YA09|1.50", "ZD01|11222333000181|FULANO DE TAL|suporte@example.com|5130304040",
          "ZD07|01|"}},
        {3.10,
         {"NA|10.00|2.0000|18.0000|12.00|100.0000|0.20|0.60|0.00", "YA|01|5.00||||", "YA|03|6.00||11222333000181|01|AUT1",
          nullptr, nullptr, nullptr}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao);
        TNFe nfe;
        nfe.Ide.modelo = 65;
        Preencher(nfe);
        nfe.infNFe.SetVersao(c.versao);
        TICMSUFDest& uf = nfe.Det[0].Imposto.ICMSUFDest;
        uf.vBCUFDest = D("10");
        uf.vBCFCPUFDest = D("10");
        uf.pFCPUFDest = D("2");
        uf.pICMSUFDest = D("18");
        uf.pICMSInter = D("12");
        uf.pICMSInterPart = D("100");
        uf.vFCPUFDest = D("0.20");
        uf.vICMSUFDest = D("0.60");
        nfe.pag[0].vPag = D("5");
        TpagCollectionItem* cartao = nfe.pag.New();
        cartao->tPag = fpCartaoCredito;
        cartao->vPag = D("6");
        cartao->tpIntegra = tiPagIntegrado;
        cartao->CNPJ = QStringLiteral("11222333000181");
        cartao->tBand = bcVisa;
        cartao->cAut = QStringLiteral("AUT1");
        nfe.pag.vTroco = D("1.50");
        nfe.infRespTec.CNPJ = QStringLiteral("11222333000181");
        nfe.infRespTec.xContato = QStringLiteral("FULANO DE TAL");
        nfe.infRespTec.email = QStringLiteral("suporte@example.com");
        nfe.infRespTec.fone = QStringLiteral("5130304040");
        TNFeW w(nfe);
        w.Opcoes.GerarTXTSimultaneamente = true;
        w.IdCSRT = 1;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        w.GerarXml();
        const QStringList txt = w.Gerador.ArquivoFormatoTXT.split(QStringLiteral("\r\n"));
        const QStringList layout = MontarLayoutTXT(QString::number(c.versao, 'f', 2)).split(QLatin1Char('\n'));
        for (const char* r : c.registros) {
            if (!r)
                continue;
            QString esperado = QString::fromLatin1(r);
            // The CSRT's hash is the XML's.
            if (esperado == QLatin1String("ZD07|01|")) {
                const QString xml = w.Gerador.ArquivoFormatoXML;
                const qsizetype i = xml.indexOf(QLatin1String("<hashCSRT>")) + 10;
                esperado += xml.mid(i, xml.indexOf(QLatin1String("</hashCSRT>")) - i);
            }
            EXPECT_TRUE(txt.contains(esperado)) << esperado.toStdString() << "\n" << txt.join(u'\n').toStdString();
            const QString codigo = esperado.section(QLatin1Char('|'), 0, 0);
            const QStringList linha = layout.filter(QRegularExpression(QStringLiteral("> *%1\\|").arg(codigo.toUpper())));
            ASSERT_EQ(linha.size(), 1) << codigo.toStdString();
            EXPECT_EQ(esperado.count(QLatin1Char('|')), linha.first().count(QChar(0xA8))) << codigo.toStdString();
        }
        EXPECT_EQ(txt.filter(QRegularExpression(QStringLiteral("^YA\\|"))).size(), 2);
        EXPECT_EQ(txt.filter(QRegularExpression(QStringLiteral("^(YA09|ZD01|ZD07)\\|"))).size(), c.versao >= 4.00 ? 3 : 0);
    }
}

// Older layouts: 3.10 with its own A and B records, 2.00 with the header record kept in capitals and
// its dates apart.
TEST_F(TXT, VersoesAnteriores)
{
    const struct {
        TvovVersaoDF versao;
        const char* inicio;
        qsizetype camposB;
    } casos[] = {
        {ve310, "A|3.10|NFe", 23},
        {ve200, "NOTA FISCAL|1\r\nA|2.00|NFe", 21},
    };
    for (const auto& c : casos) {
        TVOZaNFe nfe;
        Configurar(nfe, moNFe, true, false);
        nfe.Configuracoes().Geral().SetVersaoDF(c.versao);
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe());
        const QString txt = nota.GerarTXT();
        EXPECT_TRUE(txt.startsWith(QString::fromLatin1(c.inicio))) << txt.toStdString();
        const QStringList linhas = Linhas(txt);
        ASSERT_GE(linhas.size(), 3);
        const QString b = linhas.filter(QRegularExpression(QStringLiteral("^B\\|"))).value(0);
        EXPECT_TRUE(b.startsWith(QStringLiteral("B|43|12345678|VENDA|"))) << txt.toStdString();
        EXPECT_EQ(b.count(QLatin1Char('|')), c.camposB) << b.toStdString();
        EXPECT_TRUE(linhas.contains(QStringLiteral("E03|11144477735")) || linhas.contains(QStringLiteral("E03|11144477735|")))
            << txt.toStdString();
        EXPECT_FALSE(txt.contains(QStringLiteral("¨")));
    }
}

TEST_F(TXT, ArquivosDaNotaEDaLista)
{
    TVOZaNFe nfe;
    Configurar(nfe, moNFCe, true, false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    nfe.Configuracoes().Arquivos().SetPathSalvar(dir.path() + QLatin1Char('/'));
    for (int i = 0; i < 3; ++i) {
        NotaFiscal& nota = *nfe.NotasFiscais().Add();
        Preencher(nota.NFe());
        nota.NFe().Ide.nNF = 1234 + i;
    }
    NotaFiscal& primeira = *nfe.NotasFiscais().Items(0);
    ASSERT_TRUE(primeira.GravarTXT(QStringLiteral("venda.xml"), dir.path()));
    const QByteArray salvo = LerArquivo(dir.filePath(QStringLiteral("venda.txt")));
    EXPECT_EQ(salvo, primeira.GerarTXT().toUtf8());
    EXPECT_TRUE(salvo.startsWith("A|4.00|NFe"));

    ASSERT_TRUE(nfe.NotasFiscais().GravarTXT());
    const QStringList lista = QString::fromUtf8(LerArquivo(dir.filePath(QStringLiteral("NFe.TXT")))).split(QStringLiteral("\r\n"));
    ASSERT_FALSE(lista.isEmpty());
    EXPECT_EQ(lista.first(), QStringLiteral("NOTA FISCAL|3"));
    EXPECT_EQ(lista.filter(QRegularExpression(QStringLiteral("^A\\|4\\.00\\|NFe"))).size(), 3);
    EXPECT_FALSE(lista.mid(0, lista.size() - 1).contains(QString()));
}
