// The A4 DANFE read back as its user gets it: the PDF's words by pdftotext, its barcodes by zbarimg,
// its fonts and metadata by poppler; the geometry of the prepared report; and what goes to the
// printer or the preview through the handler the program installs.
#include <VOZaNFeDANFeRLClass.h>
#include <VOZaNFeDANFeRLRetrato.h>
#include <VOZaNFeDANFeEventoRL.h>
#include <VOZaNFeDANFeEventoRLRetrato.h>
#include <VOZaNFeDAInutRLRetrato.h>
#include <VOZaNFeDANFeRLPaisagem.h>
#include <VOZaNFeDANFeRLSimplificado.h>
#include <vovConsultasNFe.h>

#include <VOZaDFeException.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>
#include <vovEnvEventoNFe.h>
#include <vovEventoNFe.h>
#include <vovNFe.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <RelatorioControles.h>
#include <RelatorioPdf.h>

#include "BarrasImagem.h"
#include "NotaTeste.h"
#include "ReciboTeste.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using testsupport::D;

namespace {

// Used for texts and for control and band names alike. The names are looked up as strings, so
// renaming a control in a form shows up here as a failed lookup at run time, not as a compile
// error.
QString S(const char* texto) { return QString::fromUtf8(texto); }

// What would have gone to the printer or the preview, with the report itself.
class ImpressaoFalsa : public plat::IImpressaoRelatorio {
public:
    // The two lists grow together, one entry per call, so the last operation belongs to the last
    // report. The reports are kept by value and can still be examined, or saved as a PDF, after
    // the printing call has returned.
    QList<plat::TRelatorio> relatorios;
    QStringList operacoes;
    void imprimir(const plat::TRelatorio& r, const QString&, int) override
    {
        relatorios.append(r);
        operacoes.append(S("imprimir"));
    }
    // Records the report like imprimir and returns at once, so a test that asks for the preview
    // opens no window and waits for nobody.
    bool visualizar(const plat::TRelatorio& r, const QString&, int) override
    {
        relatorios.append(r);
        operacoes.append(S("visualizar"));
        return false;
    }
};

// The PDF's pages as text, one string a page.
QStringList PaginasPdf(const QString& arquivo)
{
    // The final "-" sends the text to standard output, where pdftotext ends each page with a form
    // feed. Splitting on it gives one string per page; -layout keeps cells that stand side by side
    // on one line.
    const QString t = testsupport::Executar(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), arquivo, QStringLiteral("-")});
    QStringList paginas = t.split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty piece behind, which would count as a page.
    // One piece is dropped at most, so a blank page earlier in the document still counts.
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    // Runs of blanks and line breaks become one blank, so an expected string may span neighbouring
    // cells or lines, such as a number followed by its date. The price is that double blanks in a
    // printout can't be seen through this function; tests for them read the control's text.
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    for (QString& p : paginas)
        p = p.replace(brancos, QStringLiteral(" ")).trimmed();
    return paginas;
}

// The Code 128 barcodes zbarimg finds on the first page drawn at 300 dpi, as an office printer prints
// it for the carrier's scanner.
QStringList BarrasPdf(const QString& arquivo)
{
    // The picture lives in a folder that is removed when the function returns, so nothing is left
    // behind and runs don't meet each other's files.
    QTemporaryDir pasta;
    const QString prefixo = pasta.filePath(QStringLiteral("pagina"));
    // -singlefile makes pdftoppm write exactly prefixo plus ".png", without a page number, which
    // is the name handed to zbarimg below.
    testsupport::Executar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-gray"),
                                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), arquivo, prefixo});
    int codigo = 0;
    // The settings are read in order: the first -S switches the symbologies off, the second brings
    // Code 128 back. With --raw the output is one line per code with its digits alone.
    const QString saida = testsupport::Executar(QStringLiteral("zbarimg"),
                                                {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("--nodbus"), QStringLiteral("-Sdisable"),
                                                 QStringLiteral("-Scode128.enable"), prefixo + QStringLiteral(".png")},
                                                &codigo);
    // zbarimg ends with 4 when it finds no barcode. That is accepted here so the caller's
    // comparison reports an empty list against the expected digits, while other codes point to the
    // tool or the picture.
    EXPECT_TRUE(codigo == 0 || codigo == 4) << "zbarimg: " << codigo;
    return saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives each test its own folder, component, printout and recording print handler. Google Test
// builds a new object per test, so settings changed on m_danfe reach later blocks of the same test
// but not other tests; tests with several blocks put them back themselves where it matters.
class DANFeA4 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.filePath(S("prog")));
        // The handler is one for the whole program. The previous one is kept so TearDown can put
        // it back.
        m_anterior = plat::DefinirImpressaoRelatorio(&m_impressao);
        testsupport::Configurar(m_nfe, moNFe, false, false);
        m_danfe.SetVOZaNFe(&m_nfe);
        m_danfe.SetPathPDF(PastaPdf());
    }
    void TearDown() override
    {
        // Has to happen before the fixture is destroyed: the installed handler points at
        // m_impressao, a member, and would dangle afterwards. The empty folder name likewise drops
        // the reference to the temporary folder.
        plat::DefinirImpressaoRelatorio(m_anterior);
        plat::DefinirPastaPrograma(QString());
    }

    // Builds an authorised production note number 123, applies ajustar, then generates the XML.
    // The note belongs to the component's list, and the returned reference is valid until that
    // list is cleared, so callers take what they need before NotasFiscais().Clear().
    NotaFiscal& NovaNota(const std::function<void(TNFe&)>& ajustar = {})
    {
        NotaFiscal& nota = *m_nfe.NotasFiscais().Add();
        nota.NFe().Ide.modelo = 55;
        testsupport::Preencher(nota.NFe());
        nota.NFe().Ide.nNF = 123;
        nota.NFe().Ide.tpAmb = taProducao;
        Autorizar(nota.NFe());
        // Runs after the defaults and the authorisation, so a test can override either, and before
        // GerarXML, so the XML and the key are made from the adjusted note. A change made to the
        // note later is not in its XML.
        if (ajustar)
            ajustar(nota.NFe());
        nota.GerarXML();
        EXPECT_EQ(nota.NumID().size(), 44);
        return nota;
    }

    // Status, protocol and receipt time of a plain authorisation. Tests that look for the protocol
    // expect number and time together, as "143240000012345 05/03/2024 08:07:30".
    static void Autorizar(TNFe& n)
    {
        n.procNFe.cStat = 100;
        n.procNFe.xMotivo = S("Autorizado o uso da NF-e");
        n.procNFe.nProt = S("143240000012345");
        n.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 30));
    }

    // quantos is the total, including the item already there: 80 adds 79. The first item keeps its
    // own code and name, the added ones run from "PRODUTO 2" on, which is why the tests never look
    // for "PRODUTO 1".
    static void Itens(TNFe& n, int quantos)
    {
        // A copy, not a reference: New() changes the list inside the loop, and the model must not
        // depend on what that does to its first item.
        const TDetCollectionItem modelo = *n.Det.Items(0);
        for (int i = 1; i < quantos; ++i) {
            TDetCollectionItem* d = n.Det.New();
            d->Assign(modelo);
            d->Prod.nItem = i + 1;
            d->Prod.cProd = QString::number(i + 1);
            d->Prod.xProd = S("PRODUTO %1").arg(i + 1);
        }
    }

    // The note's DANFE as a PDF file.
    QString Pdf(const TNFe& n)
    {
        // Passing the note prints that one alone, even when the list holds others, so ArquivoPDF
        // names a single file and the result can go straight to the tools.
        m_danfe.ImprimirDANFEPDF(&n);
        return m_danfe.ArquivoPDF();
    }

    // The report prepared as it prints, for its geometry.
    plat::TDocumentoControles Preparado(const TNFe& n, TfrlDANFeRL& form)
    {
        // The form gets plain pointers, so note and printout must outlive its preparation. The
        // form itself comes from the caller, who may afterwards read its own controls or fpNFe, as
        // the logo and instalment blocks do.
        form.fpNFe = &n;
        form.fpDANFe = &m_danfe;
        return plat::PrepararFormularios({&form});
    }

    // The closing slash is part of the value: the file name is appended directly to it, and the
    // expected names are built the same way.
    QString PastaPdf() const { return m_pasta.filePath(S("pdf")) + QLatin1Char('/'); }

    // Members are destroyed in reverse order, so the printout goes before the m_nfe it points to,
    // and the folder goes last, after whatever might still write to it.
    QTemporaryDir m_pasta;
    ImpressaoFalsa m_impressao;
    plat::IImpressaoRelatorio* m_anterior = nullptr;
    TVOZaNFe m_nfe;
    TVOZaNFeDANFeRL m_danfe;
};

}  // namespace


// The status of the note as the key box, the banner and the protocol cell show it.
TEST_F(DANFeA4, StatusDaNota)
{
    const QString protocolo = S("143240000012345 05/03/2024 08:07:30");
    // A row describes one status as it appears in the PDF. Denials and the Cancelada flag print
    // their text twice, in the key box and in the banner, while status 101 without the flag prints
    // it once. An empty status means that none of the known status texts may appear.
    const struct Caso {
        const char* caso;
        std::function<void(TNFe&)> nota;
        bool cancelada;
        QString status;    // empty: none
        int vezesStatus;   // the status text with the banner counts twice
        bool comProtocolo;
    } casos[] = {
        {"never sent", [](TNFe& n) { n.procNFe.cStat = 0; n.procNFe.nProt.clear(); }, false, S("NF-E NÃO ENVIADA PARA SEFAZ"), 1, false},
        {"never sent, other emission", [](TNFe& n) { n.procNFe.cStat = 0; n.Ide.tpEmis = teSVCRS; }, false, QString(), 0, true},
        {"100", {}, false, QString(), 0, true},
        {"150 as an authorisation", [](TNFe& n) { n.procNFe.cStat = 150; }, false, QString(), 0, true},
        {"101", [](TNFe& n) { n.procNFe.cStat = 101; }, false, S("NF-e CANCELADA"), 1, true},
        {"110", [](TNFe& n) { n.procNFe.cStat = 110; }, false, S("NF-e DENEGADA"), 2, true},
        {"205", [](TNFe& n) { n.procNFe.cStat = 205; }, false, S("NF-e DENEGADA"), 2, true},
        {"301", [](TNFe& n) { n.procNFe.cStat = 301; }, false, S("NF-e DENEGADA"), 2, true},
        {"302", [](TNFe& n) { n.procNFe.cStat = 302; }, false, S("NF-e DENEGADA"), 2, true},
        {"303 a denial too", [](TNFe& n) { n.procNFe.cStat = 303; }, false, S("NF-e DENEGADA"), 2, true},
        {"another code", [](TNFe& n) { n.procNFe.cStat = 204; n.procNFe.xMotivo = S("Rejeição: Duplicidade de NF-e"); }, false,
         S("Rejeição: Duplicidade de NF-e"), 1, false},
        {"Cancelada", {}, true, S("NF-e CANCELADA"), 2, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        NotaFiscal& nota = NovaNota([&](TNFe& n) { if (c.nota) c.nota(n); });
        // The flag belongs to the printout, not to the note, so it is set for this PDF and cleared
        // straight after; otherwise the next row would print as cancelled too.
        m_danfe.Cancelada = c.cancelada;
        const QString texto = PaginasPdf(Pdf(nota.NFe())).join(QLatin1Char(' '));
        m_danfe.Cancelada = false;
        // Looks for the texts of the other statuses, skipping the one this row expects. For the
        // rejection row "Duplicidade" is part of its own status and is therefore skipped.
        for (const char* s : {"NF-E NÃO ENVIADA PARA SEFAZ", "NF-e CANCELADA", "NF-e DENEGADA", "Duplicidade"})
            if (c.status.isEmpty() || !c.status.contains(S(s))) {
                EXPECT_FALSE(texto.contains(S(s))) << s;
            }
        if (!c.status.isEmpty()) {
            EXPECT_EQ(texto.count(c.status), c.vezesStatus);
        }
        EXPECT_EQ(texto.contains(S("PROTOCOLO DE AUTORIZAÇÃO DE USO")), c.comProtocolo);
        // The caption is checked in each row, the number with its time only for normal emission.
        // The SVC-RS row keeps its protocol number but is compared by the caption alone.
        if (nota.NFe().Ide.tpEmis == teNormal) {
            EXPECT_EQ(texto.contains(protocolo), c.comProtocolo);
        }
        // Leaves the list empty for the next row. The reference taken from NovaNota is dead from
        // here on.
        m_nfe.NotasFiscais().Clear();
    }
}

TEST_F(DANFeA4, CodigoDeBarrasDaChave)
{
    const TNFe& n = NovaNota().NFe();
    // The list must hold this one code and no other, so a second or misread barcode on the first
    // page fails as well as a missing one. SoDigitos strips the letters in front of the key in
    // infNFe.ID.
    EXPECT_EQ(BarrasPdf(Pdf(n)), QStringList{SoDigitos(n.infNFe.ID)});
}

TEST_F(DANFeA4, ContingenciaFSDA)
{
    // In FS-DA contingency page 1 carries two barcodes, the key with 44 digits and the contingency
    // data with 36. The 80 items push the note onto a second page, so the contingency notice can
    // be checked on later pages as well.
    TNFe& n = NovaNota([](TNFe& nota) {
        nota.Ide.tpEmis = teFSDA;
        nota.Ide.dhCont = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
        nota.Ide.xJust = S("SEM CONEXAO COM A SEFAZ");
        Itens(nota, 80);
    }).NFe();
    const QString arquivo = Pdf(n);
    const QString dados = TVOZaNFe::GerarChaveContingencia(n);
    ASSERT_EQ(dados.size(), 36);
    QStringList barras = BarrasPdf(arquivo);
    // Both lists are sorted because the order in which zbarimg reports two codes says nothing
    // about the printout.
    barras.sort();
    QStringList esperado{SoDigitos(n.infNFe.ID), dados};
    esperado.sort();
    EXPECT_EQ(barras, esperado);
    const QStringList paginas = PaginasPdf(arquivo);
    ASSERT_GE(paginas.size(), 2);
    EXPECT_TRUE(paginas.first().contains(S("DADOS DA NF-E")));
    EXPECT_TRUE(paginas.first().contains(FormatarChaveAcesso(dados)));
    for (const QString& p : paginas) {
        EXPECT_TRUE(p.contains(S("DANFE em Contingência - Impresso em decorrência de problemas técnicos")));
        EXPECT_TRUE(p.contains(S("Motivo contingência: SEM CONEXAO COM A SEFAZ")));
    }
}

TEST_F(DANFeA4, NumeroSerieEHoraDeSaida)
{
    // Under layout 2.00 the time part of dSaiEnt isn't taken as the departure time: the date
    // prints, the time cell is placed but empty. The same note switched to 4.00 further down
    // prints 09:30:00, so the version is read when the form is prepared.
    TNFe& n = NovaNota([](TNFe& nota) {
        nota.infNFe.SetVersao(2.0);
        nota.Ide.dSaiEnt = QDateTime(QDate(2024, 3, 6), QTime(9, 30, 0));
    }).NFe();
    const QString texto = PaginasPdf(Pdf(n)).join(QLatin1Char(' '));
    // Number and series are padded to nine and three digits, 123 to 000000123, and each appears
    // twice on the sheet.
    EXPECT_EQ(texto.count(S("Nº 000000123")), 2);
    EXPECT_EQ(texto.count(S("SÉRIE 001")), 2);
    EXPECT_TRUE(texto.contains(S("06/03/2024")));
    EXPECT_FALSE(texto.contains(S("09:30:00")));
    TfrlDANFeRLRetrato form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    ASSERT_EQ(doc.controles(S("rllHoraSaida")).size(), 1);
    EXPECT_EQ(doc.controles(S("rllHoraSaida")).first().texto, QString());
    // From layout 3.10 the time is dSaiEnt's.
    n.infNFe.SetVersao(4.0);
    TfrlDANFeRLRetrato form4;
    EXPECT_EQ(Preparado(n, form4).controles(S("rllHoraSaida")).first().texto, S("09:30:00"));
}

// A note read with the offset it was written with prints its own dates and times: 23:30 at -04:00
// is already the next day in UTC, which the DANFE does not show.
TEST_F(DANFeA4, DatasDaNotaNoFusoEmQueFoiEscrita)
{
    NotaFiscal& escrita = NovaNota([](TNFe& nota) { nota.Ide.dSaiEnt = QDateTime(QDate(2024, 3, 5), QTime(23, 30, 0)); });
    const QString fuso = FusoHorarioSistema();
    QString xml = escrita.XMLOriginal();
    // The XML was written with this machine's offset, so that offset is replaced by a fixed -04:00
    // and the test gives the same result in any time zone. Both the emission time, 08:07:09, and
    // the departure time are rewritten.
    xml.replace(S("T08:07:09") + fuso, S("T08:07:09-04:00")).replace(S("T23:30:00") + fuso, S("T23:30:00-04:00"));
    NotaFiscal& lida = *m_nfe.NotasFiscais().Add();
    ASSERT_TRUE(lida.LerXML(xml));
    // Checks first that reading kept the offset. If it had been converted on the way, the dates
    // below would be wrong for a reason that has nothing to do with the printout.
    ASSERT_EQ(lida.NFe().Ide.dSaiEnt.offsetFromUtc(), -4 * 3600);
    TfrlDANFeRLRetrato form;
    const plat::TDocumentoControles doc = Preparado(lida.NFe(), form);
    EXPECT_EQ(doc.controles(S("rllEmissao")).first().texto, S("05/03/2024"));
    EXPECT_EQ(doc.controles(S("rllSaida")).first().texto, S("05/03/2024"));
    EXPECT_EQ(doc.controles(S("rllHoraSaida")).first().texto, S("23:30:00"));
}

// The geometry of the prepared report.
TEST_F(DANFeA4, Caixas)
{
    // Returns a function for NovaNota that adds the instalments. quantas is captured by value
    // because the inner function runs after this call has ended. Numbers are padded to three
    // digits, and due dates start on 05/04/2024, one month apart, so the second is 05/05/2024.
    auto duplicatas = [](int quantas) {
        return [quantas](TNFe& n) {
            for (int i = 1; i <= quantas; ++i) {
                TDupCollectionItem* d = n.Cobr.Dup.New();
                d->nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
                d->dVenc = QDateTime(QDate(2024, 4, 5).addMonths(i - 1), QTime(0, 0));
                d->vDup = D("10.5");
            }
        };
    };
    {
        // Five instalments need a second row: the frame grows from 27 to 27 + 13 = 40. Cells
        // beyond the last instalment are placed with an empty text.
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(NovaNota(duplicatas(5)).NFe(), form);
        EXPECT_EQ(doc.controles(S("rliFatura")).first().altura, 40);
        EXPECT_EQ(doc.banda(S("rlbFatura"))->altura, 57);
        EXPECT_EQ(doc.controles(S("rllFatNum5")).first().texto, S("005"));
        EXPECT_EQ(doc.controles(S("rllFatValor5")).first().texto, S("10,50"));
        EXPECT_EQ(doc.controles(S("rllFatData2")).first().texto, S("05/05/2024"));
        EXPECT_EQ(doc.controles(S("rllFatNum6")).first().texto, QString());
    }
    {
        // The box holds 60 instalments and the 61st is left out. Four to a row they take 15 rows,
        // so 14 rows beyond the first give 27 + 13 x 14 = 209.
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(NovaNota(duplicatas(61)).NFe(), form);
        EXPECT_EQ(doc.controles(S("rllFatNum60")).first().texto, S("060"));
        EXPECT_EQ(doc.controles(S("rliFatura")).first().altura, 27 + 13 * 14);
        const QString texto = PaginasPdf(Pdf(*form.fpNFe)).join(QLatin1Char(' '));
        EXPECT_TRUE(texto.contains(S("060")));
        EXPECT_FALSE(texto.contains(S("061")));
    }
    {
        // No approximate taxes: four cells over 0-573.
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(NovaNota().NFe(), form);
        EXPECT_TRUE(doc.controles(S("rllTotalTributos")).isEmpty());
        QList<double> divisores;
        // Collects the vertical dividers by the prefix of their names. Their positions on the page
        // include the left margin, which is converted from millimetres to units of 96 to the inch
        // and taken off, so the numbers are those of the layout.
        for (const plat::TControle& c : doc.paginas.first().controles)
            if (c.nome.startsWith(S("RLDraw29_v0_")))
                divisores.append(c.x - plat::TControle().x - m_danfe.MargemEsquerda * 96 / 25.4);
        ASSERT_EQ(divisores.size(), 4);
        EXPECT_NEAR(divisores.at(0), 141, 0.01);
        EXPECT_NEAR(divisores.at(1), 285, 0.01);
        EXPECT_NEAR(divisores.at(2), 429, 0.01);
        EXPECT_NEAR(divisores.at(3), 573, 0.01);
        // With approximate taxes of 2.5 the cell that was absent above appears, showing 2,50.
        TfrlDANFeRLRetrato comTrib;
        const plat::TDocumentoControles doc2 = Preparado(NovaNota([](TNFe& n) { n.Total.ICMSTot.vTotTrib = D("2.5"); }).NFe(), comTrib);
        EXPECT_EQ(doc2.controles(S("rllTotalTributos")).first().texto, S("2,50"));
    }
    {
        // Two volumes: a second line of values one label below the first, the frame one label higher.
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(NovaNota([](TNFe& n) {
            for (int i = 1; i <= 2; ++i) {
                TVolCollectionItem* v = n.Transp.Vol.New();
                v->qVol = i;
                v->esp = S("CAIXA");
                v->pesoB = D("12.5");
            }
        }).NFe(), form);
        const plat::TControle q1 = doc.controles(S("rllTransQTDE")).first();
        const plat::TControle q2 = doc.controles(S("rllTransQTDE1")).first();
        EXPECT_EQ(q1.texto, S("1"));
        EXPECT_EQ(q2.texto, S("2"));
        EXPECT_NEAR(q2.y - q1.y, q1.altura, 0.01);
        EXPECT_NEAR(doc.controles(S("rliTransp")).first().altura, 3 * 30 + 1 + q1.altura, 0.01);
        EXPECT_EQ(doc.controles(S("rllTransPesoBruto1")).first().texto, S("12,500"));
    }
    {
        // The stub can stand at the foot of the page. Its dividing line then comes below the
        // additional data and the stub below the line, while the issuer's band moves up to the
        // top. The position is put back at the end of the block because m_danfe is shared with the
        // next ones.
        m_danfe.PosCanhoto = prRodape;
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(NovaNota().NFe(), form);
        ASSERT_TRUE(doc.banda(S("rlbReciboHeader")));
        EXPECT_GT(doc.banda(S("rlbDivisaoRecibo"))->topo, doc.banda(S("rlbDadosAdicionais"))->topo);
        EXPECT_GT(doc.banda(S("rlbReciboHeader"))->topo, doc.banda(S("rlbDivisaoRecibo"))->topo);
        EXPECT_LT(doc.banda(S("rlbEmitente"))->topo, 40);
        m_danfe.PosCanhoto = prCabecalho;
    }
    {
        // The ISSQN box: by the setting, or when there are service values and a municipal registration.
        TfrlDANFeRLRetrato sem;
        EXPECT_FALSE(Preparado(NovaNota().NFe(), sem).banda(S("rlbISSQN")));
        TfrlDANFeRLRetrato com;
        // Service value and municipal registration are given together, and the box appears without
        // the setting. The block after it shows the other way: the setting alone brings the box up
        // on a note that has neither.
        const plat::TDocumentoControles doc = Preparado(NovaNota([](TNFe& n) {
            n.Emit.IM = S("12345");
            n.Total.ISSQNtot.vServ = D("50");
        }).NFe(), com);
        ASSERT_TRUE(doc.banda(S("rlbISSQN")));
        EXPECT_EQ(doc.controles(S("rllISSQNValorServicos")).first().texto, S("50,00"));
        m_danfe.ExibeDadosISSQN = true;
        TfrlDANFeRLRetrato pedido;
        EXPECT_TRUE(Preparado(NovaNota().NFe(), pedido).banda(S("rlbISSQN")));
        m_danfe.ExibeDadosISSQN = false;
    }
    {
        // With the logo on top its box runs from 16 to 16 + 42 = 58, exactly where the issuer's
        // name begins, and the address follows at 80. The positions are read from the form's own
        // controls, so the page margin doesn't enter into them.
        m_danfe.LogoemCima = true;
        TfrlDANFeRLRetrato form;
        Preparado(NovaNota().NFe(), form);
        const plat::TControle& logo = *form.controle(S("rliLogo"));
        EXPECT_EQ(QRectF(logo.x, logo.y, logo.largura, logo.altura), QRectF(8, 16, 258, 42));
        EXPECT_EQ(form.controle(S("rlmEmitente"))->y, 58);
        EXPECT_EQ(form.controle(S("rlmEndereco"))->y, 80);
        m_danfe.LogoemCima = false;
    }
}

TEST_F(DANFeA4, Fontes)
{
    // The same note is prepared with two faces: Times New Roman prints the value at 8 points,
    // Courier New at 7. The PDF checks look for the Liberation families, which stand in for those
    // faces where fontconfig maps them, so the test depends on the fonts installed.
    const TNFe& n = NovaNota().NFe();
    {
        TfrlDANFeRLRetrato form;
        const plat::TControle v = Preparado(n, form).controles(S("rllDestNome")).first();
        EXPECT_EQ(v.familia, S("Times New Roman"));
        EXPECT_EQ(v.pontos, 8);
        EXPECT_FALSE(v.negrito);
        const QString fontes = testsupport::FontesPdf(Pdf(n));
        EXPECT_TRUE(fontes.contains(S("LiberationSerif"))) << fontes.toStdString();
        EXPECT_FALSE(fontes.contains(S("LiberationMono")));
    }
    m_danfe.Fonte().Nome = nfCourierNew;
    TfrlDANFeRLRetrato form;
    const plat::TControle v = Preparado(n, form).controles(S("rllDestNome")).first();
    EXPECT_EQ(v.familia, S("Courier New"));
    EXPECT_EQ(v.pontos, 7);
    EXPECT_TRUE(testsupport::FontesPdf(Pdf(n)).contains(S("LiberationMono")));
}

// The item grid under the printout's settings: column widths, captions and the row's cells.
TEST_F(DANFeA4, GradeDeItens)
{
    // A row lists only the controls it cares about; an empty map checks nothing. In the percentage
    // row the discount of 1.1 on a total of 11 gives 10,00. In the defaults row 100 less 10 shows
    // the discount under the total's column, 10,00, and the net 90,00 under the discount's column.
    const struct Caso {
        const char* caso;
        std::function<void(TVOZaNFeDANFeRL&)> danfe;
        std::function<void(TNFe&)> nota;
        QMap<QString, QString> textos;    // control → text (captions and the first row's cells)
        QMap<QString, double> larguras;   // control → width
        QMap<QString, double> posicoes;   // control → left edge, less the margin
    } casos[] = {
        {"code column 120 wide", [](TVOZaNFeDANFeRL& d) { d.LarguraCodProd = 120; }, {},
         {{S("rllCabCodigo1"), S("CÓDIGO DO PRODUTO / SERVIÇO")}},
         {{S("txtCodigo"), 120}},
         {{S("LinhaCabDescricao"), 122}, {S("LinhaDescricao"), 122}}},
        {"no discount column", [](TVOZaNFeDANFeRL& d) { d.ImprimeDescAcrescItem = idaiComValor; d.ImprimeTotalLiquido = false; }, {},
         {{S("rllCabQuantidade1"), S("QUANTIDADE")}, {S("rllCabValorUnitario1"), S("VALOR")}, {S("rllCabValorUnitario2"), S("UNITÁRIO")},
          {S("rllCabValorTotal1"), S("VALOR TOTAL")}, {S("txtValorTotal"), S("11,00")}},
         {{S("txtQuantidade"), 60}, {S("txtValorUnitario"), 60}, {S("txtValorTotal"), 66}},
         {{S("txtValorTotal"), 487}}},
        {"discount as a percentage", [](TVOZaNFeDANFeRL& d) { d.ImprimeDescPorPercentual = true; },
         [](TNFe& n) { n.Det.Items(0)->Prod.vDesc = D("1.1"); },
         {{S("rllCabDesconto1"), S("PERC.(%)")}, {S("rllCabDesconto2"), S("DESCONTO")}, {S("txtValorDesconto"), S("10,00")},
          {S("txtValorTotal"), S("11,00")}},
         {}, {}},
        {"defaults: discount and net value", {},
         [](TNFe& n) { n.Det.Items(0)->Prod.vProd = D("100"); n.Det.Items(0)->Prod.vDesc = D("10"); },
         {{S("rllCabValorTotal1"), S("VALOR")}, {S("rllCabValorTotal2"), S("DESCONTO")}, {S("rllCabDesconto1"), S("VALOR")},
          {S("rllCabDesconto2"), S("LÍQUIDO")}, {S("txtValorTotal"), S("10,00")}, {S("txtValorDesconto"), S("90,00")}},
         {}, {}},
        {"net value with the discount column hidden", [](TVOZaNFeDANFeRL& d) { d.ImprimeDescAcrescItem = idaiNunca; },
         [](TNFe& n) { n.Det.Items(0)->Prod.vDesc = D("1"); },
         {{S("rllCabValorTotal1"), S("VALOR TOTAL")}, {S("txtValorTotal"), S("11,00")}},
         {{S("txtValorTotal"), 66}}, {}},
        {"commercial and taxable units", [](TVOZaNFeDANFeRL& d) { d.ImprimeValor = iuComercialETributavel; },
         [](TNFe& n) { TProd& p = n.Det.Items(0)->Prod; p.uCom = S("CX"); p.qCom = D("1"); p.vUnCom = 11; p.qTrib = D("12"); p.vUnTrib = 0.9166; },
         {{S("txtUnidade"), S("CX\r\nUN")}}, {}, {}},
        {"equal units print once", [](TVOZaNFeDANFeRL& d) { d.ImprimeValor = iuComercialETributavel; }, {},
         {{S("txtUnidade"), S("UN")}, {S("txtQuantidade"), S("2,00")}, {S("txtValorUnitario"), S("5,50")}}, {}, {}},
        {"Simples Nacional", {}, {}, {{S("rllCabCST1"), S("CSOSN")}, {S("txtCST"), S("0102")}}, {}, {}},
        {"regular regime", {}, [](TNFe& n) { n.Emit.CRT = crtRegimeNormal; n.Det.Items(0)->Imposto.ICMS.CST = cst00; },
         {{S("rllCabCST1"), S("CST")}, {S("txtCST"), S("000")}}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each row works on a printout of its own instead of m_danfe, so it starts from the
        // default settings and the changes of one row never reach the next.
        TVOZaNFeDANFeRL danfe;
        danfe.SetVOZaNFe(&m_nfe);
        if (c.danfe)
            c.danfe(danfe);
        const TNFe& n = NovaNota(c.nota).NFe();
        TfrlDANFeRLRetrato form;
        form.fpNFe = &n;
        form.fpDANFe = &danfe;
        const plat::TDocumentoControles doc = plat::PrepararFormularios({&form});
        const double margem = danfe.MargemEsquerda * 96 / 25.4;
        // Reports a missing control by name and returns an empty one, so the comparison that
        // follows fails with a message instead of reading the first element of an empty list.
        auto um = [&](const QString& nome) {
            const QList<plat::TControle> cs = doc.controles(nome);
            EXPECT_FALSE(cs.isEmpty()) << nome.toStdString();
            return cs.isEmpty() ? plat::TControle() : cs.first();
        };
        for (auto it = c.textos.begin(); it != c.textos.end(); ++it)
            EXPECT_EQ(um(it.key()).texto, it.value()) << it.key().toStdString();
        for (auto it = c.larguras.begin(); it != c.larguras.end(); ++it)
            EXPECT_NEAR(um(it.key()).largura, it.value(), 0.01) << it.key().toStdString();
        for (auto it = c.posicoes.begin(); it != c.posicoes.end(); ++it)
            EXPECT_NEAR(um(it.key()).x - margem, it.value(), 0.01) << it.key().toStdString();
        // Asking for the discount as a percentage also switches the net total off, and does so on
        // the printout itself: the setting reads false after the form has been prepared.
        if (QString(c.caso).startsWith(S("discount as"))) {
            EXPECT_FALSE(danfe.ImprimeTotalLiquido);
        }
        if (QString(c.caso).startsWith(S("no discount"))) {
            EXPECT_TRUE(doc.controles(S("txtValorDesconto")).isEmpty());
        }
        // Detaches the local printout from the component before it goes out of scope, then empties
        // the notes, so the next row begins with neither.
        danfe.SetVOZaNFe(nullptr);
        m_nfe.NotasFiscais().Clear();
    }
}

// Every second row shaded in the light grey of the form, whatever the component's own colour.
TEST_F(DANFeA4, LinhasAlternadas)
{
    m_danfe.AlternaCoresProdutos = true;
    const TNFe& n = NovaNota([](TNFe& nota) { Itens(nota, 7); }).NFe();
    TfrlDANFeRLRetrato form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    const QList<plat::TControle> fundos = doc.controles(S("FundoItem"));
    // Seven rows have three shaded ones, the second, fourth and sixth; a row without shading gets
    // no background control at all.
    ASSERT_EQ(fundos.size(), 3);
    const QList<plat::TControle> codigos = doc.controles(S("txtCodigo"));
    ASSERT_EQ(codigos.size(), 7);
    // Drawn at 96 dpi, so one unit of the form is one pixel and the controls' positions can be
    // used as picture coordinates without scaling.
    const QImage pagina = plat::RenderizarPaginas(plat::RelatorioDeControles(doc, S("x"), S("y")), 96).first();
    for (int i = 0; i < 7; ++i) {
        const plat::TControle& c = codigos.at(i);
        // A point inside the description cell of the row, away from its text.
        const QColor cor = pagina.pixelColor(int(c.x + 300), int(c.y + 8));
        // i counts from 0, so the odd values are the second, fourth and sixth row. The comparison
        // works in both directions: the grey must be there on those and must not be on the others.
        EXPECT_EQ(cor == QColor(0xE5, 0xE5, 0xE5), i % 2 == 1) << "row " << i + 1 << " " << cor.name().toStdString();
    }
}

TEST_F(DANFeA4, InformacaoAdicionalDoProduto)
{
    // The semicolon in the text becomes a line break, and the blank after it stays at the start of
    // the second line, so the memo reports two lines.
    const TNFe& n = NovaNota([](TNFe& nota) { nota.Det.Items(0)->infAdProd = S("LOTE 12; VALIDADE 10/2025"); }).NFe();
    m_danfe.ExibeInforAdicProduto = infSeparadamente;
    {
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        ASSERT_EQ(doc.controles(S("RLMemoInfAd")).size(), 1);
        EXPECT_EQ(plat::LinhasMemo(doc.controles(S("RLMemoInfAd")).first()), 2);
        EXPECT_EQ(doc.controles(S("RLMemoInfAd")).first().texto, S("LOTE 12\n VALIDADE 10/2025"));
    }
    // With infNenhum the information disappears both from the form's controls and from the PDF, so
    // it hasn't merely moved into the description.
    m_danfe.ExibeInforAdicProduto = infNenhum;
    TfrlDANFeRLRetrato form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    EXPECT_TRUE(doc.controles(S("RLMemoInfAd")).isEmpty());
    EXPECT_FALSE(PaginasPdf(Pdf(n)).join(QLatin1Char(' ')).contains(S("LOTE 12")));
}

TEST_F(DANFeA4, Paginacao)
{
    const TNFe& n = NovaNota([](TNFe& nota) { Itens(nota, 200); }).NFe();
    const QStringList paginas = PaginasPdf(Pdf(n));
    ASSERT_GE(paginas.size(), 3);
    // The total is taken from the pages the PDF has, so the check holds whatever number of items
    // fits on a page and still proves that "FL. 1/n" counts right.
    const QString total = QString::number(paginas.size());
    EXPECT_TRUE(paginas.at(0).contains(S("FL. 1/") + total));
    EXPECT_TRUE(paginas.at(0).contains(S("RECEBEMOS DE")));
    EXPECT_TRUE(paginas.at(0).contains(S("DADOS ADICIONAIS")));
    const QString& p2 = paginas.at(1);
    EXPECT_TRUE(p2.contains(S("FL. 2/") + total));
    EXPECT_TRUE(p2.contains(S("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")));
    EXPECT_TRUE(p2.contains(S("CHAVE DE ACESSO")));
    // These sections belong to the first page. Found on page 2, one of them would mean that its
    // band is repeated on each page and takes the items' room.
    for (const char* fora : {"RECEBEMOS DE", "DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO", "TRANSPORTADOR", "DADOS ADICIONAIS"})
        EXPECT_FALSE(p2.contains(S(fora))) << fora;
    // Every item printed once.
    const QString tudo = paginas.join(QLatin1Char(' '));
    // The blank after the number keeps "PRODUTO 2 " from matching "PRODUTO 20" or "PRODUTO 200". A
    // count of 1 catches an item lost at a page break as well as one printed on both sides of it.
    for (int i : {2, 57, 120, 200})
        EXPECT_EQ(tudo.count(S("PRODUTO %1 ").arg(i)), 1) << i;
}

TEST_F(DANFeA4, ContinuacaoDosDadosAdicionais)
{
    QStringList palavras;
    for (int i = 0; i < 300; ++i)
        palavras << S("palavra%1").arg(i);
    // 300 words overflow the box on page 1. By default the rest opens a second page; with
    // ImprimeContinuacaoDadosAdicionaisPrimeiraPagina it stays on page 1, and its band starts
    // exactly where the items' band ends.
    const TNFe& n = NovaNota([&](TNFe& nota) { nota.InfAdic.infCpl = palavras.join(QLatin1Char(' ')); }).NFe();
    {
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        ASSERT_EQ(doc.paginas.size(), 2);
        EXPECT_TRUE(doc.banda(S("rlbContinuacaoInformacoesComplementares"), 2));
    }
    m_danfe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = true;
    {
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        ASSERT_EQ(doc.paginas.size(), 1);
        const plat::TBandaImpressa* c = doc.banda(S("rlbContinuacaoInformacoesComplementares"), 1);
        ASSERT_TRUE(c);
        const plat::TBandaImpressa* itens = doc.banda(S("rlbItens"), 1);
        EXPECT_NEAR(c->topo, itens->topo + itens->altura, 0.01);
    }
    // A continuation longer than a page keeps all its text.
    palavras.clear();
    for (int i = 0; i < 3000; ++i)
        palavras << S("p%1").arg(i);
    const TNFe& longa = NovaNota([&](TNFe& nota) { nota.InfAdic.infCpl = palavras.join(QLatin1Char(' ')); }).NFe();
    const QStringList paginas = PaginasPdf(Pdf(longa));
    EXPECT_GE(paginas.size(), 3);
    const QStringList lidas = paginas.join(QLatin1Char(' ')).split(QLatin1Char(' '));
    // A set of whole words, so "p1" isn't found merely because "p10" was printed. ASSERT stops at
    // the first missing word instead of reporting thousands.
    const QSet<QString> todas(lidas.begin(), lidas.end());
    for (const QString& p : palavras)
        ASSERT_TRUE(todas.contains(p)) << p.toStdString();
}

// A text without a blank to cut at ends the cutting, with nothing lost or repeated forever.
TEST_F(DANFeA4, DadosAdicionaisSemBranco)
{
    const TNFe& n = NovaNota([](TNFe& nota) { nota.InfAdic.infCpl = QString(4000, QLatin1Char('x')); }).NFe();
    TfrlDANFeRLRetrato form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    // The text is cut at blanks. With none, nothing fits whole in the box on page 1, so the box
    // stays empty and the full text goes to the continuation.
    EXPECT_EQ(doc.controles(S("rlmDadosAdicionais")).first().texto, QString());
    ASSERT_TRUE(doc.banda(S("rlbContinuacaoInformacoesComplementares"), 2));
    QString continuacao;
    // The continuation may take several pages and several controls, so the pieces are joined in
    // page order. The line breaks put in to wrap the text are removed before the comparison with
    // the original 4000 characters.
    for (int p = 2; p <= doc.paginas.size(); ++p)
        for (const plat::TControle& c : doc.controles(S("rlmContinuacaoDadosAdicionais"), p))
            continuacao += c.texto;
    continuacao.remove(QLatin1Char('\n'));
    EXPECT_EQ(continuacao, n.InfAdic.infCpl);
}

TEST_F(DANFeA4, TresNotasNumUnicoTrabalho)
{
    // Three notes in the list go to the printer as one job. The numbering still belongs to each
    // note, so each of the three pages says page 1 of 1.
    for (int i = 0; i < 3; ++i)
        NovaNota([i](TNFe& n) { n.Ide.nNF = 200 + i; });
    m_danfe.MostraPreview = false;
    m_danfe.ImprimirDANFE();
    ASSERT_EQ(m_impressao.relatorios.size(), 1);
    EXPECT_EQ(m_impressao.operacoes, QStringList{S("imprimir")});
    const plat::TRelatorio& r = m_impressao.relatorios.first();
    ASSERT_TRUE(r.controles);
    ASSERT_EQ(r.controles->paginas.size(), 3);
    for (const plat::TPaginaPreparada& p : r.controles->paginas) {
        EXPECT_EQ(p.pagina, 1);
        EXPECT_EQ(p.paginas, 1);
    }
    // The recorded report is saved as a PDF to read the pages as they would have been printed. The
    // function is called on the spot to save the file and pass its path on in one expression.
    const QStringList paginas = PaginasPdf([&] {
        const QString f = m_pasta.filePath(S("job.pdf"));
        plat::SalvarRelatorioPdf(r, f);
        return f;
    }());
    ASSERT_EQ(paginas.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(paginas.at(i).contains(S("FL. 1/1")));
        // The number is put together from seven fixed digits and two from i: 0 gives 000000200,
        // the number of the first note.
        EXPECT_TRUE(paginas.at(i).contains(S("Nº 0000002%1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    // The preview when asked, and nothing for an empty list.
    m_danfe.MostraPreview = true;
    m_danfe.ImprimirDANFE(&m_nfe.NotasFiscais().Items(1)->NFe());
    EXPECT_EQ(m_impressao.operacoes.last(), S("visualizar"));
    m_nfe.NotasFiscais().Clear();
    m_danfe.ImprimirDANFE();
    // Still two reports, the job of three notes and the preview: printing an empty list sends
    // nothing and raises no error.
    EXPECT_EQ(m_impressao.relatorios.size(), 2);
}

TEST_F(DANFeA4, PdfDeDuasNotasComTituloEPalavrasChave)
{
    // The characters < > & in the name check that the keywords are escaped when written into the
    // XML metadata: the expected text has &lt;, &gt; and &amp;.
    const TNFe& a = NovaNota([](TNFe& n) { n.Dest.xNome = S("CLIENTE <A> & FILHOS"); n.Total.ICMSTot.vNF = D("1234.5"); }).NFe();
    const TNFe& b = NovaNota([](TNFe& n) { n.Ide.nNF = 124; }).NFe();
    m_danfe.ImprimirDANFEPDF();
    // ArquivoPDF lists the files one per line in the order of the notes, each named after the
    // digits of its key plus "-nfe.pdf".
    const QStringList arquivos = m_danfe.ArquivoPDF().split(QLatin1Char('\n'));
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_EQ(arquivos.at(0), PastaPdf() + SoDigitos(a.infNFe.ID) + S("-nfe.pdf"));
    EXPECT_EQ(arquivos.at(1), PastaPdf() + SoDigitos(b.infNFe.ID) + S("-nfe.pdf"));
    for (const QString& f : arquivos)
        EXPECT_TRUE(QFileInfo::exists(f));
    EXPECT_EQ(testsupport::CampoPdf(arquivos.at(0), S("Title")), S("DANFE - Nota fiscal nº 000.000.123"));
    EXPECT_EQ(testsupport::CampoPdf(arquivos.at(1), S("Title")), S("DANFE - Nota fiscal nº 000.000.124"));
    EXPECT_EQ(testsupport::CampoPdf(arquivos.at(0), S("Creator")), S("Projeto VOZa (Componente NF-e)"));
    // pdfinfo -meta gives the raw XML metadata, where the keywords can be compared with their
    // escapes; the plain fields above come already decoded.
    const QString meta = testsupport::Executar(S("pdfinfo"), {S("-meta"), arquivos.at(0)});
    EXPECT_TRUE(meta.contains(S("<pdf:Keywords>Número:000.000.123; Data de emissão: 05/03/2024; Destinatário: CLIENTE &lt;A&gt; &amp; "
                                "FILHOS; CNPJ: 11144477735; Valor total: 1.234,50</pdf:Keywords>")))
        << meta.toStdString();
}

TEST_F(DANFeA4, PastaDoPdfQueNaoPodeSerCriada)
{
    const TNFe& a = NovaNota().NFe();
    NovaNota([](TNFe& n) { n.Ide.nNF = 124; });
    Q_UNUSED(a);
    // The first note's file is written; the folder of the second cannot be made.
    QFile bloqueio(m_pasta.filePath(S("bloqueio")));
    // An ordinary file takes the name that the folder would need, so creating a folder below it
    // fails for any user. Taking away write permission wouldn't stop an administrator account.
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // Gives the first call one folder and later calls another, which makes the second note fail
    // after the first has succeeded. It depends on PathPDF being asked once per note. The counter
    // is mutable because the method is const.
    struct PastaPorNota : TVOZaNFeDANFeRL {
        QString pasta1, pasta2;
        mutable int chamadas = 0;
        QString PathPDF() const override { return chamadas++ == 0 ? pasta1 : pasta2; }
    } danfe;
    danfe.SetVOZaNFe(&m_nfe);
    danfe.pasta1 = PastaPdf();
    danfe.pasta2 = m_pasta.filePath(S("bloqueio")) + S("/sub/");
    try {
        danfe.ImprimirDANFEPDF();
        ADD_FAILURE() << "no error";
    } catch (const EVOZaDFeException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(S("Erro ao gerar PDF. Diretório: "))) << e.mensagem().toStdString();
    }
    // The error doesn't wipe out what was done before it: the list still names the first note's
    // file, and that file exists.
    EXPECT_EQ(danfe.ArquivoPDF().split(QLatin1Char('\n')).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(danfe.ArquivoPDF()));
    danfe.SetVOZaNFe(nullptr);
}

TEST_F(DANFeA4, TipoDANFEEExibeEAN)
{
    // The EAN can be switched on only while the type is landscape. A request made in portrait is
    // dropped, not kept for later, since changing to landscape still reads false, and going back
    // to portrait clears it. Code that wants the EAN must therefore set the type first.
    EXPECT_EQ(m_danfe.TipoDANFE, tiRetrato);
    m_danfe.SetExibeEAN(true);
    EXPECT_FALSE(m_danfe.ExibeEAN());
    m_danfe.SetTipoDANFE(tiPaisagem);
    EXPECT_FALSE(m_danfe.ExibeEAN());
    m_danfe.SetExibeEAN(true);
    EXPECT_TRUE(m_danfe.ExibeEAN());
    m_danfe.SetTipoDANFE(tiRetrato);
    EXPECT_FALSE(m_danfe.ExibeEAN());
    EXPECT_EQ(m_danfe.Fonte().objectName(), S("Fonte"));
    EXPECT_EQ(m_danfe.Fonte().parent(), &m_danfe);

    const TNFe& n = NovaNota().NFe();
    // The NFC-e type prints the portrait form here, the simplified and landscape types their own.
    m_danfe.SetTipoDANFE(tiNFCe);
    // The recorded report's name tells the forms apart: the simplified one is called after the
    // note's number, the portrait and landscape ones after the digits of the key.
    m_danfe.ImprimirDANFE(&n);
    ASSERT_EQ(m_impressao.relatorios.size(), 1);
    EXPECT_EQ(m_impressao.relatorios.first().nome, SoDigitos(n.infNFe.ID));
    m_danfe.SetTipoDANFE(tiSimplificado);
    m_danfe.ImprimirDANFE(&n);
    ASSERT_EQ(m_impressao.relatorios.size(), 2);
    EXPECT_EQ(m_impressao.relatorios.last().nome, S("NF-e: 000.000.123"));
    m_danfe.SetTipoDANFE(tiPaisagem);
    m_danfe.ImprimirDANFE(&n);
    ASSERT_EQ(m_impressao.relatorios.size(), 3);
    EXPECT_EQ(m_impressao.relatorios.last().nome, SoDigitos(n.infNFe.ID));
    // Both summary operations refuse with an exception; a loop over the two member functions
    // checks them with the same note.
    for (auto op : {&TVOZaNFeDANFeRL::ImprimirDANFEResumido, &TVOZaNFeDANFeRL::ImprimirDANFEResumidoPDF})
        EXPECT_THROW((m_danfe.*op)(&n), EVOZaDFeException);
    // A printout without a component fails with a message of its own as soon as it is asked to
    // print, before it looks for a note.
    TVOZaNFeDANFeRL solto;
    try {
        solto.ImprimirDANFE();
        ADD_FAILURE() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), S("Componente VOZaNFe não atribuído"));
    }
}

namespace {

// A small event form: what it was given, printed as one line.
class EventoTeste : public TfrlDANFeEventoRL {
public:
    // Static because the forms are made by the printout through FormularioEvento and are gone by
    // the time the test looks. It gathers the note each form was given, so a test must clear it
    // before each print it wants to examine.
    static inline QList<const TNFe*> notas;
    EventoTeste()
    {
        // The band is built when printing starts and not in the constructor, because fpNFe and
        // fpEventoNFe are set after the form has been created. The function captures this, so it
        // is tied to the one form it belongs to.
        antesDeImprimir = [this](plat::TFormularioRelatorio&) {
            notas.append(fpNFe);
            plat::TBandaControles b;
            b.nome = S("rlbEvento");
            b.tipo = plat::TTipoBandaControles::Titulo;
            b.altura = 20;
            b.adicionar(plat::TControle::Rotulo(S("rllEvento"), 0, 0, 700, 12, S("EVENTO ") + fpEventoNFe->InfEvento.chNFe));
            bandas = {b};
        };
    }
};

}  // namespace

TEST_F(DANFeA4, EventosCasadosPelaChave)
{
    const TNFe& a = NovaNota().NFe();
    const TNFe& b = NovaNota([](TNFe& n) { n.Ide.nNF = 124; }).NFe();
    // Without an event form the operation refuses.
    m_danfe.FormularioEvento = nullptr;
    EXPECT_THROW(m_danfe.ImprimirEVENTO(), EVOZaDFeException);
    // A factory rather than a form: each event gets a new one, and so starts without anything left
    // from the event before.
    m_danfe.FormularioEvento = [] { return std::make_unique<EventoTeste>(); };
    auto evento = [&](const QString& chave) {
        TInfEventoCollectionItem* e = m_nfe.EventoNFe().Evento.New();
        e->InfEvento.chNFe = chave;
        e->InfEvento.id = S("ID110111") + SoDigitos(chave) + S("01");
    };
    evento(FormatarChaveAcesso(b.infNFe.ID));  // the key in groups still matches by its digits
    // This key belongs to no note in the list. Its event still prints, with a null note, so an
    // event form has to cope with fpNFe being null.
    evento(S("43240311222333000181550010000009991000000000"));
    EventoTeste::notas.clear();
    m_danfe.MostraPreview = false;
    m_danfe.ImprimirEVENTO();
    EXPECT_EQ(EventoTeste::notas, (QList<const TNFe*>{&b, nullptr}));
    EXPECT_EQ(m_impressao.relatorios.size(), 2);
    EventoTeste::notas.clear();
    // A note passed by the caller is used for both events without comparing keys, even for those
    // whose key is another note's.
    m_danfe.ImprimirEVENTO(&a);
    EXPECT_EQ(EventoTeste::notas, (QList<const TNFe*>{&a, &a}));
    m_danfe.ImprimirEVENTOPDF();
    const QStringList arquivos = m_danfe.ArquivoPDF().split(QLatin1Char('\n'));
    ASSERT_EQ(arquivos.size(), 2);
    // The file is named after the digits of the event's id, not after the note's key, so several
    // events of one note get separate files.
    EXPECT_TRUE(arquivos.at(0).endsWith(SoDigitos(m_nfe.EventoNFe().Evento.Items(0)->InfEvento.id) + S("-procEventoNFe.pdf")));
    EXPECT_EQ(testsupport::CampoPdf(arquivos.at(0), S("Title")), S("Evento - Nota fiscal nº 000.000.124"));
    EXPECT_TRUE(PaginasPdf(arquivos.at(1)).first().contains(S("EVENTO 43240311222333000181550010000009991000000000")));
}

// A missing or unloadable logo or watermark prints the DANFE without it and reports nothing; a real
// watermark lies behind the bands of every page.
TEST_F(DANFeA4, LogoEMarcaDagua)
{
    const TNFe& n = NovaNota([](TNFe& nota) { Itens(nota, 120); }).NFe();
    QFile lixo(m_pasta.filePath(S("lixo.png")));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    // Plain text under a .png name: the file exists and opens but can't be decoded. Together with
    // the path that doesn't exist this covers both ways of failing to load.
    lixo.write("isto nao e uma imagem");
    lixo.close();
    for (const QString& arquivo : {m_pasta.filePath(S("nao-existe.png")), lixo.fileName()}) {
        m_danfe.Logo = arquivo;
        m_danfe.MarcadAgua = arquivo;
        TfrlDANFeRLRetrato form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        EXPECT_TRUE(doc.controles(S("rliMarcaDagua1")).isEmpty());
        // The logo's control stays in place with a null image, while the watermark isn't placed at
        // all.
        EXPECT_TRUE(doc.controles(S("rliLogo")).first().imagem.isNull());
        // Without a logo the address takes the name's place.
        EXPECT_EQ(form.controle(S("rlmEndereco"))->x, form.controle(S("rlmEmitente"))->x);
        EXPECT_TRUE(QFileInfo::exists(Pdf(n)));
    }
    QImage marca(40, 30, QImage::Format_RGB32);
    marca.fill(QColor(0, 0, 255));
    ASSERT_TRUE(marca.save(m_pasta.filePath(S("marca.png"))));
    m_danfe.MarcadAgua = m_pasta.filePath(S("marca.png"));
    m_danfe.Logo = m_danfe.MarcadAgua;
    TfrlDANFeRLRetrato form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    ASSERT_GE(doc.paginas.size(), 2);
    for (int p = 1; p <= doc.paginas.size(); ++p) {
        // Controls are drawn in the order of the list, so being first on the page is what puts the
        // watermark behind the rest.
        EXPECT_EQ(doc.paginas.at(p - 1).controles.first().nome, S("rliMarcaDagua1"));
    }
    // Page 1 centres it in the items' room; later pages put it at 300.
    EXPECT_EQ(doc.controles(S("rliMarcaDagua1"), 2).first().y, 300);
    EXPECT_NE(doc.controles(S("rliMarcaDagua1"), 1).first().y, 300);
    EXPECT_FALSE(doc.controles(S("rliLogo")).first().imagem.isNull());
}

// ---- Event and number-voiding printouts ----

namespace {

// An event of a note as the authority registered it.
TInfEventoCollectionItem& NovoEvento(TVOZaNFe& nfe, TvovTpEvento tipo, const QString& chave)
{
    // Fills the event and the authority's answer without sending anything. The entry belongs to
    // nfe's event list, and the reference is valid until that list is cleared.
    TInfEventoCollectionItem& e = *nfe.EventoNFe().Evento.New();
    e.InfEvento.tpEvento = tipo;
    e.InfEvento.chNFe = chave;
    // tpEvento must be set before this line, because TipoEvento turns it into the code inside the
    // id. For a cancellation that is ID, 110111, the 44 digits of the key and 01.
    e.InfEvento.id = S("ID") + e.InfEvento.TipoEvento() + SoDigitos(chave) + S("01");
    e.InfEvento.tpAmb = taHomologacao;
    e.InfEvento.dhEvento = QDateTime(QDate(2024, 3, 6), QTime(9, 10, 11));
    e.InfEvento.nSeqEvento = 1;
    e.InfEvento.versaoEvento = S("1.00");
    e.RetInfEvento.cStat = 135;
    e.RetInfEvento.xMotivo = S("Evento registrado e vinculado a NF-e");
    e.RetInfEvento.nProt = S("143240000099999");
    e.RetInfEvento.dhRegEvento = QDateTime(QDate(2024, 3, 6), QTime(9, 10, 15));
    return e;
}

// Lists the names of the printed bands, each once, in the order of their first appearance. A band
// repeated on a second page would otherwise show up again.
QStringList BandasImpressas(const plat::TDocumentoControles& doc)
{
    QStringList nomes;
    for (const plat::TBandaImpressa& b : doc.bandas)
        if (!nomes.contains(b.nome))
            nomes << b.nome;
    return nomes;
}

// Returns "(ausente)" for a control that wasn't placed, so a missing control and one with an empty
// text can't be mistaken for each other in a comparison.
QString TextoDe(const plat::TDocumentoControles& doc, const char* nome)
{
    const QList<plat::TControle> c = doc.controles(S(nome));
    return c.isEmpty() ? S("(ausente)") : c.first().texto;
}

}  // namespace

// The event type decides the title and which bands print. Each row fills the event's details,
// names bands that must and must not appear, and may check texts. teEncerramento has no title of
// its own here: it prints the placeholder title with the reason, conditions and correction bands
// shown.
TEST_F(DANFeA4, EventosPorTipo)
{
    const TNFe& n = NovaNota().NFe();
    const QString chave = SoDigitos(n.infNFe.ID);
    const struct {
        TvovTpEvento tipo;
        std::function<void(TDetEvento&)> preencher;
        const char* titulo;
        QStringList bandas;
        QStringList semBandas;
        std::function<void(const plat::TDocumentoControles&)> verificar;
    } casos[] = {
        {teCCe,
         [](TDetEvento& d) {
             // Line breaks are made from the text: the blank after the colon of "14:" and the
             // semicolon each become one, so the conditions print on three lines.
             d.SetxCondUso(S("A Carta de Correcao e disciplinada pelo art. 14: I - as variaveis;II - a correcao"));
             d.xCorrecao = S("Endereco correto;Rua Nova, 10");
         },
         "CARTA DE CORREÇÃO ELETRÔNICA", {S("rlbCondUso"), S("rlbCorrecao")}, {S("rlbJustificativa")},
         [](const plat::TDocumentoControles& doc) {
             EXPECT_EQ(TextoDe(doc, "rlmCondUso"), S("A Carta de Correcao e disciplinada pelo art. 14:\nI - as variaveis\nII - a correcao"));
             EXPECT_EQ(TextoDe(doc, "rlmCorrecao"), S("Endereco correto\nRua Nova, 10"));
             EXPECT_EQ(TextoDe(doc, "rllTituloCondUso"), S("CONDIÇÕES DE USO"));
             EXPECT_FALSE(doc.controles(S("rllTituloCorrecao")).isEmpty());
         }},
        {teCancelamento, [](TDetEvento& d) { d.xJust = S("Pedido cancelado pelo cliente"); }, "CANCELAMENTO DE NF-E",
         {S("rlbJustificativa"), S("rlbEmitente"), S("rlbDestinatario")}, {S("rlbCondUso"), S("rlbCorrecao")},
         [](const plat::TDocumentoControles& doc) { EXPECT_EQ(TextoDe(doc, "rlmJustificativa"), S("Pedido cancelado pelo cliente")); }},
        {teManifDestCiencia, [](TDetEvento& d) { d.xJust = S("nao impressa"); }, "CIÊNCIA DA EMISSÃO/OPERAÇÃO", {S("rlbJustificativa")},
         {S("rlbCondUso"), S("rlbCorrecao")},
         [](const plat::TDocumentoControles& doc) { EXPECT_EQ(TextoDe(doc, "rlmJustificativa"), QString()); }},
        {teManifDestOperNaoRealizada, [](TDetEvento& d) { d.xJust = S("Mercadoria devolvida ao remetente"); }, "OPERAÇÃO NÃO REALIZADA",
         {S("rlbJustificativa")}, {S("rlbCondUso")},
         [](const plat::TDocumentoControles& doc) { EXPECT_EQ(TextoDe(doc, "rlmJustificativa"), S("Mercadoria devolvida ao remetente")); }},
        {teEPECNFe,
         [](TDetEvento& d) {
             // An EPEC uses the band of the conditions of use for a summary of the note, under the
             // title DESCRIÇÃO. The captions are padded so the colons line up, and a zero ST value
             // still prints as 0,00.
             d.dest.CNPJCPF = S("11144477735");
             d.vNF = D("12345.6");
             d.vICMS = D("1.5");
             d.vST = D("0");
         },
         "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC", {S("rlbCondUso")}, {S("rlbJustificativa"), S("rlbCorrecao")},
         [](const plat::TDocumentoControles& doc) {
             EXPECT_EQ(TextoDe(doc, "rllTituloCondUso"), S("DESCRIÇÃO"));
             EXPECT_EQ(TextoDe(doc, "rlmCondUso"), S("Destinatário    : 11144477735\nValor da Nota   : 12.345,60\n"
                                                     "Valor do ICMS   : 1,50\nValor do ICMS ST: 0,00"));
             EXPECT_TRUE(doc.controles(S("rllTituloCorrecao")).isEmpty());
         }},
        {teCancSubst,
         [](TDetEvento& d) {
             // For a cancellation by substitution the key of the replacing note goes on a second
             // line under the reason.
             d.xJust = S("Substituida por NFC-e");
             d.chNFeRef = S("43240311222333000181650010000000011000000019");
         },
         "CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO",
         {S("rlbJustificativa"), S("rlbCondUso"), S("rlbCorrecao"), S("rlbEmitente"), S("rlbDestinatario")}, {},
         [](const plat::TDocumentoControles& doc) {
             EXPECT_EQ(TextoDe(doc, "rlmJustificativa"), S("Substituida por NFC-e\n43240311222333000181650010000000011000000019"));
         }},
        {teEncerramento, nullptr, "NOME DO EVENTO", {S("rlbJustificativa"), S("rlbCondUso"), S("rlbCorrecao")}, {}, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        m_nfe.EventoNFe().Evento.Clear();
        TInfEventoCollectionItem& e = NovoEvento(m_nfe, c.tipo, chave);
        // The row of the untitled type has neither function, and calling an empty std::function
        // would throw, so both are tested before use.
        if (c.preencher)
            c.preencher(e.InfEvento.detEvento);
        TfrlDANFeEventoRLRetrato form;
        form.fpDANFe = &m_danfe;
        form.fpEventoNFe = &e;
        form.fpNFe = &n;
        const plat::TDocumentoControles doc = plat::PrepararFormularios({&form});
        EXPECT_EQ(TextoDe(doc, "rllTituloEvento"), S(c.titulo));
        EXPECT_EQ(TextoDe(doc, "rllTituloEvento2"), S(c.titulo));
        const QStringList bandas = BandasImpressas(doc);
        for (const QString& b : c.bandas)
            EXPECT_TRUE(bandas.contains(b)) << b.toStdString();
        for (const QString& b : c.semBandas)
            EXPECT_FALSE(bandas.contains(b)) << b.toStdString();
        if (c.verificar)
            c.verificar(doc);
    }
}

// The event as its user reads it: the note's fields from the key, the event and its registration, and
// the PDF named after the event's id with the event's title.
TEST_F(DANFeA4, EventoEmPdfComENemNota)
{
    const TNFe& n = NovaNota().NFe();
    const QString chave = SoDigitos(n.infNFe.ID);
    TInfEventoCollectionItem& e = NovoEvento(m_nfe, teCancelamento, chave);
    e.InfEvento.detEvento.xJust = S("Pedido cancelado pelo cliente");
    m_danfe.Sistema = S("Kestrunova PDV");
    m_danfe.Usuario = S("Ana");
    // An event whose note is not loaded: the note's own fields only from the key.
    TVOZaNFe outro;
    // A second component without the note but with the same event, so both passes below print the
    // same data and differ in the loaded note and in the system and user names.
    testsupport::Configurar(outro, moNFe, false, false);
    TInfEventoCollectionItem& solto = NovoEvento(outro, teCancelamento, chave);
    TVOZaNFeDANFeRL danfe;
    danfe.SetVOZaNFe(&outro);
    danfe.SetPathPDF(PastaPdf());
    for (bool comNota : {true, false}) {
        SCOPED_TRACE(comNota);
        TVOZaNFeDANFeRL& d = comNota ? m_danfe : danfe;
        d.ImprimirEVENTOPDF();
        const QString arquivo = d.ArquivoPDF();
        const TInfEventoCollectionItem& ev = comNota ? e : solto;
        EXPECT_TRUE(arquivo.endsWith(SoDigitos(ev.InfEvento.id) + S("-procEventoNFe.pdf"))) << arquivo.toStdString();
        const QString t = PaginasPdf(arquivo).value(0);
        // Expected in both passes. Model, series, number and month of emission are read from the
        // digits of the key, so they print even when the note isn't loaded.
        for (const QString& esperado :
             {S("CANCELAMENTO DE NF-E"), S("Não possui valor fiscal. Simples representação do evento indicado abaixo."),
              S("MODELO SÉRIE NÚMERO MÊS / ANO DA EMISSÃO 55 001 000.000.123 03/24"), FormatarChaveAcesso(chave),
              S("110111 Cancelamento 1 1.00"),
              S("HOMOLOGAÇÃO - SEM VALOR FISCAL"), S("06/03/2024 09:10:11"), S("135 - Evento registrado e vinculado a NF-e"),
              S("143240000099999"), S("06/03/2024 09:10:15")})
            EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << "\n" << t.toStdString();
        // The issuer's and recipient's names need the note. The system name and the time of
        // printing follow Sistema and Usuario, which were set only on the printout of the first
        // pass.
        EXPECT_EQ(t.contains(S("EMPRESA TESTE LTDA")), comNota);
        EXPECT_EQ(t.contains(S("CLIENTE EXEMPLO")), comNota);
        EXPECT_EQ(t.contains(S("Kestrunova PDV")), comNota);
        EXPECT_EQ(t.contains(S("DATA / HORA DA IMPRESSÃO:")), comNota);
        // With the note the title names its number; without it the title of the event takes its
        // place.
        EXPECT_EQ(testsupport::CampoPdf(arquivo, S("Title")),
                  comNota ? S("Evento - Nota fiscal nº 000.000.123") : S("CANCELAMENTO DE NF-E"));
        EXPECT_EQ(BarrasPdf(arquivo), QStringList{chave});
    }
}

TEST_F(DANFeA4, EventoDeChaveCurtaImprimeOQueTem)
{
    // Ten digits reach just past the year and month: after the state, 43, come 24 and 03, hence
    // 03/24. Model, series and number lie beyond the end of the key and stay empty instead of
    // being cut from the wrong place.
    TInfEventoCollectionItem& e = NovoEvento(m_nfe, teCancelamento, S("4324031122"));
    TfrlDANFeEventoRLRetrato form;
    form.fpDANFe = &m_danfe;
    form.fpEventoNFe = &e;
    const plat::TDocumentoControles doc = plat::PrepararFormularios({&form});
    EXPECT_EQ(TextoDe(doc, "rllModelo"), QString());
    EXPECT_EQ(TextoDe(doc, "rllNumNFe"), QString());
    EXPECT_EQ(TextoDe(doc, "rllEmissao"), S("03/24"));
    EXPECT_EQ(TextoDe(doc, "rllSerie"), QString());
    EXPECT_EQ(TextoDe(doc, "rllChave"), FormatarChaveAcesso(S("4324031122")));
    EXPECT_FALSE(BandasImpressas(doc).contains(S("rlbEmitente")));
}

// Negrito makes the values bold or plain; Courier New prints every control one point smaller, in the
// event and in the voiding printouts.
TEST_F(DANFeA4, FontesDoEventoEDaInutilizacao)
{
    TInfEventoCollectionItem& e = NovoEvento(m_nfe, teCancelamento, SoDigitos(NovaNota().NFe().infNFe.ID));
    // Each call prepares a new form, so the result reflects the font settings of that moment and
    // earlier results stay as they were. That is what allows the comparisons between faces at the
    // end.
    auto evento = [&] {
        TfrlDANFeEventoRLRetrato form;
        form.fpDANFe = &m_danfe;
        form.fpEventoNFe = &e;
        return plat::PrepararFormularios({&form});
    };
    auto inutilizacao = [&] {
        TfrmNFeDAInutRLRetrato form;
        form.fpDANFe = &m_danfe;
        form.fpInutNFe = &m_nfe.InutNFe();
        return plat::PrepararFormularios({&form});
    };
    m_danfe.Fonte().Negrito = false;
    const plat::TDocumentoControles arial = evento();
    // Negrito changes the values only: the status is plain without it and bold with it, while the
    // title of the event is bold even when it is off.
    EXPECT_FALSE(arial.controles(S("rllStatus")).first().negrito);
    EXPECT_TRUE(arial.controles(S("rllTituloEvento")).first().negrito);
    m_danfe.Fonte().Negrito = true;
    EXPECT_TRUE(evento().controles(S("rllStatus")).first().negrito);
    const plat::TDocumentoControles times = inutilizacao();
    m_danfe.Fonte().Nome = nfCourierNew;
    const plat::TDocumentoControles courier = evento();
    const plat::TDocumentoControles courierInut = inutilizacao();
    m_danfe.Fonte().Nome = nfTimesNewRoman;
    const plat::TDocumentoControles timesEvento = evento();
    for (const char* nome : {"rllStatus", "rllStatus_Legenda", "rllTituloEvento", "rllLinha1"}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(courier.controles(S(nome)).first().familia, S("Courier New"));
        // Compared with the Times New Roman printout of the same control instead of with fixed
        // sizes, so the check covers captions, titles and values of different sizes with one rule.
        EXPECT_EQ(courier.controles(S(nome)).first().pontos, timesEvento.controles(S(nome)).first().pontos - 1);
        EXPECT_EQ(timesEvento.controles(S(nome)).first().familia, S("Times New Roman"));
    }
    for (const char* nome : {"rllNumeracao", "rllTitulo", "rllSistema"}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(courierInut.controles(S(nome)).first().familia, S("Courier New"));
        EXPECT_EQ(courierInut.controles(S(nome)).first().pontos, times.controles(S(nome)).first().pontos - 1);
    }
}

TEST_F(DANFeA4, InutilizacaoEmPdf)
{
    // The authority's answer is filled in directly, with no service called. The digits of
    // IDInutilizacao, not those of a note's key, give the file its name.
    TRetInutNFe& r = m_nfe.InutNFe().RetInutNFe();
    m_nfe.InutNFe().IDInutilizacao = S("ID43241122233300018155001000000010000000015");
    r.tpAmb = taHomologacao;
    r.cUF = 43;
    r.ano = 24;
    r.Modelo = 55;
    r.Serie = 1;
    r.nNFIni = 10;
    r.nNFFin = 15;
    r.cStat = 102;
    r.xMotivo = S("Inutilização de número homologado");
    r.nProt = S("143240000077777");
    r.dhRecbto = QDateTime(QDate(2024, 3, 7), QTime(14, 15, 16));
    r.xJust = S("Falha no sistema ao emitir as notas");
    // Two passes: with an empty system name the foot of the page prints a built-in one, otherwise
    // the name given. The time of printing appears in both.
    for (const QString& sistema : {QString(), S("Kestrunova Retaguarda")}) {
        SCOPED_TRACE(sistema.toStdString());
        m_danfe.Sistema = sistema;
        m_danfe.Usuario.clear();
        m_danfe.ImprimirINUTILIZACAOPDF();
        const QString arquivo = m_danfe.ArquivoPDF();
        EXPECT_TRUE(arquivo.endsWith(S("43241122233300018155001000000010000000015-procInutNFe.pdf"))) << arquivo.toStdString();
        EXPECT_EQ(testsupport::CampoPdf(arquivo, S("Title")), S("Inutilização"));
        const QString t = PaginasPdf(arquivo).value(0);
        for (const QString& esperado :
             {S("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), S("ORGÃO AMBIENTE 43 HOMOLOGAÇÃO - SEM VALOR FISCAL"),
              S("ANO MODELO SÉRIE NUMERAÇÃO INUTILIZADA 24 55 1 10 a 15"), S("102 - Inutilização de número homologado"), S("143240000077777 07/03/2024 14:15:16"),
              S("Falha no sistema ao emitir as notas"), S("DATA E HORA DA IMPRESSÃO:"),
              sistema.isEmpty() ? S("Kestrunova") : sistema})
            EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << "\n" << t.toStdString();
        // The issuer's band stays hidden.
        EXPECT_FALSE(t.contains(S("EMITENTE")));
    }
    m_danfe.Sistema.clear();
    m_danfe.Usuario = S("Ana");
    TfrmNFeDAInutRLRetrato form;
    form.fpDANFe = &m_danfe;
    form.fpInutNFe = &m_nfe.InutNFe();
    // With no system name but a user, the line holds the user alone, without a separator left over
    // in front.
    EXPECT_EQ(TextoDe(plat::PrepararFormularios({&form}), "rllSistema"), S("Ana"));
}

// ---- Simplified DANFE ----

TEST_F(DANFeA4, SimplificadoNumaPaginaDe90mm)
{
    // Awkward data on purpose: an issuer's street number of "0", an empty one for the recipient, a
    // total of 0 beside taxes of 1.5, and more instalments than the form prints. The zero total
    // must give 0,00% and not a division by zero.
    const TNFe& n = NovaNota([](TNFe& nota) {
        Itens(nota, 40);
        nota.Emit.EnderEmit.nro = S("0");
        nota.Dest.EnderDest.nro.clear();
        nota.Total.ICMSTot.vNF = D("0");
        nota.Total.ICMSTot.vTotTrib = D("1.5");
        for (int i = 1; i <= 20; ++i) {
            TDupCollectionItem* d = nota.Cobr.Dup.New();
            d->nDup = QString::number(i).rightJustified(3, QLatin1Char('0'));
            d->dVenc = QDateTime(QDate(2024, 4, 1).addMonths(i - 1), QTime(0, 0));
            d->vDup = D("10");
        }
    }).NFe();
    m_danfe.SetTipoDANFE(tiSimplificado);
    const QString arquivo = Pdf(n);
    EXPECT_TRUE(arquivo.endsWith(SoDigitos(n.infNFe.ID) + S("-nfe.pdf")));
    // One page 90 mm wide (255 points), as long as the note.
    const QString info = testsupport::Executar(QStringLiteral("pdfinfo"), {arquivo});
    EXPECT_TRUE(info.contains(QRegularExpression(S("Pages:\\s+1\\n")))) << info.toStdString();
    static const QRegularExpression tamanho(S("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = tamanho.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // 90 mm is 90 / 25.4 x 72 = 255.1 points. The height grows with the note: the 40 items make it
    // longer than 280 mm, and still there is just one page.
    EXPECT_NEAR(m.captured(1).toDouble(), 255.1, 0.5);
    EXPECT_GT(m.captured(2).toDouble(), 280 / 25.4 * 72);
    const QStringList paginas = PaginasPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1);
    const QString t = paginas.first();
    EXPECT_EQ(t.count(S("DANFE Simplificado da NF-e")), 1);
    EXPECT_TRUE(t.contains(FormatarChaveAcesso(n.infNFe.ID)));
    EXPECT_TRUE(t.contains(S("Protocolo de Autorização 143240000012345 05/03/2024 08:07:30"))) << t.toStdString();
    EXPECT_TRUE(t.contains(S("Número: 000.000.123 - Série: 001")));
    // A Simples Nacional note reads "Csosn" from the first page.
    EXPECT_TRUE(t.contains(S("Cfop Csosn Qtd")));
    EXPECT_TRUE(t.contains(S("040 40 ")));
    EXPECT_TRUE(t.contains(S("Qtde Total de Itens Valor Total 40 0,00")));
    // Address numbers: "0" is left out, an empty one still followed by ", ".
    EXPECT_TRUE(t.contains(S("RUA DOS ANDRADAS, CENTRO, PORTO ALEGRE/ RS")));
    EXPECT_TRUE(t.contains(S("AV BORGES DE MEDEIROS, , PRAIA DE BELAS")));
    // Fifteen of the 20 instalments print. The fifteenth falls 14 months after 01/04/2024, on
    // 01/06/2025, and the sixteenth must be missing.
    EXPECT_TRUE(t.contains(S("015 01/06/2025 10,00"))) << t.toStdString();
    EXPECT_FALSE(t.contains(S("016 01/07/2025")));
    EXPECT_TRUE(t.contains(S("Valor aprox. dos tributos: 1,50(0,00%)(Fonte: IBPT)")));
    EXPECT_EQ(testsupport::CampoPdf(arquivo, S("Title")), S("DANFE - Nota fiscal nº 000.000.123"));
    EXPECT_EQ(BarrasPdf(arquivo), QStringList{SoDigitos(n.infNFe.ID)});
}

TEST_F(DANFeA4, SimplificadoLinhaDeStatus)
{
    // The rows show which message wins. FS-DA comes before a cancelled status, a cancelled status
    // before the homologation notice, and that notice appears with status 100 or 0. The Cancelada
    // flag changes the status line but not the protocol's description, which depends on the note
    // alone.
    const struct {
        TvovTipoAmbiente ambiente;
        int cStat;
        bool cancelada;
        TvovTipoEmissao emissao;
        const char* status;
        const char* protocolo;
    } casos[] = {
        {taProducao, 100, false, teNormal, "", "Protocolo de Autorização"},
        {taHomologacao, 100, false, teNormal, "HOMOLOGAÇÃO - SEM VALOR FISCAL", "Protocolo de Autorização"},
        {taHomologacao, 101, false, teNormal, "NF-e CANCELADA", "Protocolo de Homologação de Cancelamento"},
        {taProducao, 100, true, teNormal, "NF-e CANCELADA", "Protocolo de Autorização"},
        {taProducao, 155, false, teSCAN, "NF-e CANCELADA", "Protocolo de Homologação de Cancelamento"},
        {taProducao, 110, false, teNormal, "NF-e DENEGADA", "Protocolo de Denegação de Uso"},
        {taProducao, 205, false, teNormal, "NF-e DENEGADA", "Protocolo de Denegação de Uso"},
        {taProducao, 301, false, teNormal, "NF-e DENEGADA", "Protocolo de Denegação de Uso"},
        {taProducao, 302, false, teNormal, "NF-e DENEGADA", "Protocolo de Denegação de Uso"},
        {taProducao, 303, false, teNormal, "NF-e DENEGADA", "Protocolo de Denegação de Uso"},
        {taProducao, 539, false, teNormal, "Duplicidade de NF-e", "Protocolo de Autorização:"},
        {taHomologacao, 101, false, teFSDA, "DANFE em Contingencia - impresso em decorrencia de problemas tecnicos",
         "Protocolo de Autorização:"},
        {taHomologacao, 0, false, teNormal, "HOMOLOGAÇÃO - SEM VALOR FISCAL", "Protocolo de Autorização:"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cStat);
        // Both functions are static and work on a bare note, so no form or printout is needed. The
        // same reason text is set in each row, and it surfaces only for the status the form has no
        // words of its own for.
        TNFe n;
        n.Ide.tpAmb = c.ambiente;
        n.Ide.tpEmis = c.emissao;
        n.procNFe.cStat = c.cStat;
        n.procNFe.xMotivo = S("Duplicidade de NF-e");
        EXPECT_EQ(TfrlDANFeRLSimplificado::TextoStatus(n, c.cancelada), S(c.status));
        EXPECT_EQ(TfrlDANFeRLSimplificado::DescricaoProtocolo(n), S(c.protocolo));
    }
    // The line shows only when it has something to say; ProtocoloNFE replaces the protocol text.
    const TNFe& n = NovaNota([](TNFe& nota) { nota.procNFe.cStat = 301; }).NFe();
    TfrlDANFeRLSimplificado form;
    form.fpNFe = &n;
    form.fpDANFe = &m_danfe;
    // Replaces the protocol text for this form. The note is a denied one, so the status line still
    // reads from the note while the protocol cell shows what was passed in.
    form.ProtocoloNFE(S("PROTOCOLO MANUAL"));
    const plat::TDocumentoControles doc = plat::PrepararFormularios({&form});
    EXPECT_EQ(doc.controles(S("rllMsgTipoEmissao")).value(0).texto, S("NF-e DENEGADA"));
    EXPECT_EQ(doc.controles(S("rllProtocolo")).value(0).texto, S("PROTOCOLO MANUAL"));
    m_danfe.Protocolo.clear();
    const TNFe& normal = NovaNota().NFe();
    TfrlDANFeRLSimplificado outro;
    outro.fpNFe = &normal;
    outro.fpDANFe = &m_danfe;
    // A normal, authorised production note has nothing to say on the status line, and its control
    // isn't placed at all.
    EXPECT_TRUE(plat::PrepararFormularios({&outro}).controles(S("rllMsgTipoEmissao")).isEmpty());
}

namespace {

// A note with many items and instalments, for the landscape form.
void NotaPaisagem(TNFe& nota, int itens, int duplicatas)
{
    // Has to come before modelo is copied below, so the added items carry the EAN too. The same
    // goes for whatever a caller sets on the first item before calling this.
    nota.Det.Items(0)->Prod.cEAN = S("7891234567895");
    for (int i = 1; i <= duplicatas; ++i) {
        TDupCollectionItem* d = nota.Cobr.Dup.New();
        d->nDup = QString::number(i).rightJustified(3, QLatin1Char('0'));
        d->dVenc = QDateTime(QDate(2024, 4, 1).addMonths(i - 1), QTime(0, 0));
        d->vDup = D("10");
    }
    const TDetCollectionItem modelo = *nota.Det.Items(0);
    for (int i = 1; i < itens; ++i) {
        TDetCollectionItem* d = nota.Det.New();
        d->Assign(modelo);
        d->Prod.nItem = i + 1;
        // The added items run from COD2 on, while the first keeps the code it had. The number
        // tells which item opens a page.
        d->Prod.cProd = S("COD%1").arg(i + 1);
        d->Prod.xProd = S("PRODUTO %1").arg(i + 1);
    }
}

}  // namespace

TEST_F(DANFeA4, PaisagemComCanhotoNaPrimeiraPagina)
{
    const TNFe& n = NovaNota([](TNFe& nota) { NotaPaisagem(nota, 80, 16); }).NFe();
    m_danfe.SetTipoDANFE(tiPaisagem);
    // Only after the type above: on a portrait printout this call would have no effect.
    m_danfe.SetExibeEAN(true);
    m_danfe.ImprimeCodigoEan = true;
    const QString arquivo = Pdf(n);
    const QString info = testsupport::Executar(QStringLiteral("pdfinfo"), {arquivo});
    // 842 x 595 points is A4 lying on its side.
    EXPECT_TRUE(info.contains(QRegularExpression(S("Page size:\\s+842 x 595 pts")))) << info.toStdString();
    const QStringList paginas = PaginasPdf(arquivo);
    ASSERT_GE(paginas.size(), 2);
    const QString p1 = paginas.first();
    EXPECT_TRUE(p1.contains(S("Nº 000.000.123"))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(S("SÉRIE 1")));
    EXPECT_TRUE(p1.contains(S("RECEBEMOS DE")));
    EXPECT_TRUE(p1.contains(S("7891234567895")));
    // The landscape box, too, stops at 15 instalments; of the 16 given the last one must not
    // appear.
    EXPECT_TRUE(p1.contains(S("015 01/06/2025 10,00"))) << p1.toStdString();
    EXPECT_FALSE(p1.contains(S("016 01/07/2025")));
    EXPECT_TRUE(p1.contains(S("DADOS ADICIONAIS")) || p1.contains(S("INFORMAÇÕES COMPLEMENTARES")));
    // The stub and the footers only on page 1; the following pages carry the header and the grid.
    const QString p2 = paginas.at(1);
    EXPECT_FALSE(p2.contains(S("RECEBEMOS DE")));
    EXPECT_FALSE(p2.contains(S("INFORMAÇÕES COMPLEMENTARES")));
    EXPECT_TRUE(p2.contains(FormatarChaveAcesso(n.infNFe.ID)));
    EXPECT_TRUE(paginas.join(QLatin1Char(' ')).contains(S("PRODUTO 80")));
    EXPECT_EQ(BarrasPdf(arquivo), QStringList{SoDigitos(n.infNFe.ID)});

    TfrlDANFeRLPaisagem form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    ASSERT_GE(doc.paginas.size(), 2);
    EXPECT_DOUBLE_EQ(doc.largura, 1123);
    // Three rows of instalments: frame 27 + 12 a further row, the band one more.
    EXPECT_EQ(doc.banda(S("rlbFatura"))->altura, 27 + 12 * 2 + 1);
    // Page 1: the strip on the left, the bands beside it; page 2 from the left edge, the key box wider.
    const QList<plat::TControle> canhoto = doc.controles(S("pnlCanhoto"));
    ASSERT_EQ(canhoto.size(), 1);
    EXPECT_TRUE(canhoto.first().visivel);
    const plat::TControle chave1 = doc.controles(S("rliChave")).first();
    const plat::TControle chave2 = doc.controles(S("rliChave"), 2).first();
    // The strip of the stub is 73 wide and stands on page 1 only. On page 2 the key box starts 73
    // further to the left and is 73 wider, so its right edge stays where it was.
    EXPECT_DOUBLE_EQ(chave2.largura - chave1.largura, 73);
    EXPECT_DOUBLE_EQ(chave1.x - chave2.x, 73);
    EXPECT_TRUE(doc.controles(S("pnlCanhoto"), 2).isEmpty() || !doc.controles(S("pnlCanhoto"), 2).first().visivel);
    EXPECT_EQ(doc.controles(S("txtEAN")).first().texto, S("7891234567895"));
    // The code column keeps cProd even when the EAN is asked for in it.
    EXPECT_EQ(doc.controles(S("txtCodigo")).first().texto, n.Det.Items(0)->Prod.cProd);
    // Nine items fit on the first page beside the instalments and the footers, so the second page
    // opens with the tenth.
    EXPECT_EQ(doc.controles(S("txtCodigo"), 2).first().texto, S("COD10"));
}

TEST_F(DANFeA4, PaisagemCanhotoADireitaEStatus)
{
    const TNFe& n = NovaNota([](TNFe& nota) {
        NotaPaisagem(nota, 3, 0);
        nota.procNFe.cStat = 302;
    }).NFe();
    m_danfe.SetTipoDANFE(tiPaisagem);
    // On the landscape form this setting, elsewhere the foot of the page, puts the strip on the
    // right side, and the bands then start at the left margin.
    m_danfe.PosCanhoto = prRodape;
    TfrlDANFeRLPaisagem form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    ASSERT_EQ(doc.paginas.size(), 1);
    // The strip on the right, the bands from the left edge.
    EXPECT_GT(doc.controles(S("pnlCanhoto")).first().x, doc.controles(S("rliChave")).first().x);
    EXPECT_LT(doc.controles(S("rliEmitente")).first().x, 40);
    EXPECT_EQ(doc.controles(S("rllXmotivo")).first().texto, S("NF-e DENEGADA"));
    ASSERT_NE(doc.banda(S("rlbCanceladaDenegada")), nullptr);
    EXPECT_EQ(doc.controles(S("rllCanceladaDenegada")).first().texto, S("NF-e DENEGADA"));
    // No instalments: no instalment band.
    EXPECT_EQ(doc.banda(S("rlbFatura")), nullptr);
    EXPECT_FALSE(doc.banda(S("rlbAvisoContingencia")));
    const QString t = PaginasPdf(Pdf(n)).join(QLatin1Char(' '));
    EXPECT_TRUE(t.contains(S("NF-e DENEGADA")));

    // Printed in contingency: the banner says when and why.
    const TNFe& c = NovaNota([](TNFe& nota) {
        // The contingency notice and the banner for cancelled or denied notes are separate bands.
        // This authorised note shows the first without the second, the denied one above the second
        // without the first.
        nota.Ide.tpEmis = teContingencia;
        nota.Ide.dhCont = QDateTime(QDate(2024, 3, 5), QTime(7, 30));
        nota.Ide.xJust = S("Sem acesso a internet no momento");
    }).NFe();
    TfrlDANFeRLPaisagem outro;
    const plat::TDocumentoControles dc = Preparado(c, outro);
    ASSERT_TRUE(dc.banda(S("rlbAvisoContingencia")));
    EXPECT_EQ(dc.controles(S("rllAvisoContingencia")).first().texto, S("DANFE em Contingência - Impresso em decorrência de problemas técnicos"));
    EXPECT_EQ(dc.controles(S("rllContingencia")).first().texto,
              S("Data / Hora da entrada em contingência: 05/03/2024 07:30:00 Motivo contingência: Sem acesso a internet no momento"));
    EXPECT_FALSE(dc.banda(S("rlbCanceladaDenegada")));
}

// The landscape boxes under the note and the settings: instalment rows, the tax dividers, the fonts.
TEST_F(DANFeA4, PaisagemCaixasEFontes)
{
    m_danfe.SetTipoDANFE(tiPaisagem);
    {
        const TNFe& n = NovaNota([](TNFe& nota) { NotaPaisagem(nota, 1, 3); }).NFe();
        TfrlDANFeRLPaisagem form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        EXPECT_EQ(doc.controles(S("rllTituloFatura")).first().texto, S("DUPL"));
        EXPECT_EQ(doc.controles(S("rliFatura")).first().altura, 27);
        EXPECT_EQ(doc.banda(S("rlbFatura"))->altura, 28);
        // Without approximate taxes the first row's dividers stand at 219, 409 and 599.
        const double x = doc.controles(S("RLDraw29")).first().x;
        EXPECT_EQ(doc.controles(S("RLDraw29_v0_1")).first().x - x, 219);
        EXPECT_EQ(doc.controles(S("RLDraw29_v0_2")).first().x - x, 409);
        EXPECT_EQ(doc.controles(S("RLDraw29_v0_3")).first().x - x, 599);
    }
    {
        // Two volumes: the second on a line of its own, the frame, its title column and the volume
        // row's dividers one label higher.
        const TNFe& n = NovaNota([](TNFe& nota) {
            for (int i = 1; i <= 2; ++i) {
                TVolCollectionItem* v = nota.Transp.Vol.New();
                v->qVol = i;
                v->esp = S("CAIXA");
                v->pesoB = D("12.5");
            }
        }).NFe();
        TfrlDANFeRLPaisagem um, dois;
        // The same form without volumes gives the starting heights. Subtracting them leaves only
        // what the second volume added, which must equal the step between the two lines of values.
        const plat::TDocumentoControles base = Preparado(NovaNota().NFe(), um);
        const plat::TDocumentoControles doc = Preparado(n, dois);
        const plat::TControle q1 = doc.controles(S("rllTransQTDE")).first();
        const plat::TControle q2 = doc.controles(S("rllTransQTDE1")).first();
        EXPECT_EQ(q1.texto, S("1"));
        EXPECT_EQ(q2.texto, S("2"));
        EXPECT_EQ(doc.controles(S("rllTransEspecie1")).first().texto, S("CAIXA"));
        EXPECT_EQ(doc.controles(S("rllTransPesoBruto1")).first().texto, S("12,500"));
        // The step is the line's height as the form lays it out, before the labels are fitted to
        // their font, so it is compared with what the frame and its band grew by.
        const double passo = q2.y - q1.y;
        EXPECT_GT(passo, 5);
        for (const char* nome : {"rliTransp", "rliTransp_titulo", "rliTransp_v2_1", "rliTransp_v2_5"})
            EXPECT_NEAR(doc.controles(S(nome)).first().altura - base.controles(S(nome)).first().altura, passo, 0.01) << nome;
        EXPECT_NEAR(doc.banda(S("rlbTransp"))->altura - base.banda(S("rlbTransp"))->altura, passo, 0.01);
    }
    {
        // The item information line on page 2 spans the strip's width too.
        m_danfe.ExibeInforAdicProduto = infSeparadamente;
        const TNFe& n = NovaNota([](TNFe& nota) {
            // Set before NotaPaisagem copies the item, so the items on page 2 have an information
            // line as well.
            nota.Det.Items(0)->infAdProd = S("SEM CEBOLA");
            NotaPaisagem(nota, 40, 0);
        }).NFe();
        TfrlDANFeRLPaisagem form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        ASSERT_GE(doc.paginas.size(), 2);
        EXPECT_EQ(doc.controles(S("LinhaInfAd")).first().largura, 997);
        // Page 2 has no strip, so the line gains its 73 units, from 997 to 1070.
        EXPECT_EQ(doc.controles(S("LinhaInfAd"), 2).first().largura, 997 + 73);
        m_danfe.ExibeInforAdicProduto = infNenhum;
    }
    // The setting moves the fonts by steps: at 8 the values print at 9 and the instalments at 7,
    // at 4 the values print at 5 and the instalments also at 5, not at 3.
    const struct {
        int demais;
        double valor, parcela;
    } casos[] = {{8, 9, 7}, {4, 5, 5}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.demais);
        m_danfe.Fonte().TamanhoFonteDemaisCampos = c.demais;
        const TNFe& n = NovaNota([](TNFe& nota) { NotaPaisagem(nota, 1, 3); }).NFe();
        TfrlDANFeRLPaisagem form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        EXPECT_EQ(doc.controles(S("rllDestNome")).first().pontos, c.valor);
        EXPECT_EQ(doc.controles(S("rllChave")).first().pontos, c.valor);
        EXPECT_EQ(doc.controles(S("rllFatNum1")).first().pontos, c.parcela);
    }
}

// Long additional data on the landscape form: the rest goes on after the items on page 2 (full
// width, the strip gone), every word printed; or the footer grows to it.
TEST_F(DANFeA4, PaisagemContinuacaoDosDadosAdicionais)
{
    QStringList palavras;
    // 600 words are more than the footer holds. Without the expansion the rest goes to page 2, and
    // the search through the PDF makes sure that no word was lost where the text was cut.
    for (int i = 0; i < 600; ++i)
        palavras << S("palavra%1").arg(i);
    const TNFe& n = NovaNota([&](TNFe& nota) { nota.InfAdic.infCpl = palavras.join(QLatin1Char(' ')); }).NFe();
    m_danfe.SetTipoDANFE(tiPaisagem);
    {
        TfrlDANFeRLPaisagem form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        ASSERT_EQ(doc.paginas.size(), 2);
        EXPECT_FALSE(doc.banda(S("rlbContinuacaoInformacoesComplementares"), 1));
        ASSERT_TRUE(doc.banda(S("rlbContinuacaoInformacoesComplementares"), 2));
        EXPECT_EQ(doc.controles(S("rliContinuacao"), 2).first().largura, 997 + 73);
        const QString pdf = Pdf(n);
        const QStringList lidas = PaginasPdf(pdf).join(QLatin1Char(' ')).split(QLatin1Char(' '));
        const QSet<QString> todas(lidas.begin(), lidas.end());
        for (const QString& p : palavras)
            ASSERT_TRUE(todas.contains(p)) << p.toStdString();
    }
    // With the expansion the footer grows past 130 to take the text in, so the last page has no
    // continuation band.
    m_danfe.ExpandirDadosAdicionaisAuto = true;
    TfrlDANFeRLPaisagem form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    EXPECT_FALSE(doc.banda(S("rlbContinuacaoInformacoesComplementares"), doc.paginas.size()));
    const plat::TBandaImpressa* rodape = doc.banda(S("rlbDadosAdicionais"));
    ASSERT_TRUE(rodape);
    EXPECT_GT(rodape->altura, 130);
}

// The landscape grid's columns under the settings: the discount column's room shared when it is
// hidden (69, 69 and 74), the net total, the taxable units.
TEST_F(DANFeA4, PaisagemColunasDaGrade)
{
    m_danfe.SetTipoDANFE(tiPaisagem);
    // The taxable unit, quantity and price differ from the commercial ones, so the text in the
    // cells tells which set was printed. The discount of 1 serves the two total columns.
    const TNFe& n = NovaNota([](TNFe& nota) {
        TProd& p = nota.Det.Items(0)->Prod;
        p.uTrib = S("CX");
        p.qTrib = D("0.5");
        p.vUnTrib = 22;
        p.vDesc = D("1");
    }).NFe();
    const double painel = 73 + 364;  // the right panel's left edge, the strip on the left
    m_danfe.ImprimeTotalLiquido = false;
    {
        TfrlDANFeRLPaisagem form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        // The left margin is worked out from the issuer's frame, which on page 1 begins right
        // after the strip's 73 units, and is then taken off the columns' positions.
        const double margem = doc.controles(S("rliEmitente")).first().x - 73;
        const plat::TControle q = doc.controles(S("txtQuantidade")).first();
        EXPECT_EQ(q.x - margem - painel, 125);
        EXPECT_EQ(q.largura, 51);
        EXPECT_EQ(doc.controles(S("txtValorUnitario")).first().largura, 62);
        EXPECT_EQ(doc.controles(S("txtValorTotal")).first().largura, 43);
        EXPECT_TRUE(doc.controles(S("txtValorDesconto")).first().visivel);
        EXPECT_EQ(doc.controles(S("txtValorDesconto")).first().texto, S("1,00"));
    }
    m_danfe.ImprimeDescAcrescItem = idaiNunca;
    m_danfe.ImprimeValor = iuTributavel;
    {
        TfrlDANFeRLPaisagem form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        const double margem = doc.controles(S("rliEmitente")).first().x - 73;
        // Without the discount column the other three share its room, with 4 units between them:
        // 128 + 69 + 4 = 201 and 201 + 69 + 4 = 274.
        const struct {
            const char* nome;
            double x, largura;
        } colunas[] = {{"txtQuantidade", 128, 69}, {"txtValorUnitario", 201, 69}, {"txtValorTotal", 274, 74}};
        for (const auto& c : colunas) {
            SCOPED_TRACE(c.nome);
            const plat::TControle k = doc.controles(S(c.nome)).first();
            EXPECT_EQ(k.x - margem - painel, c.x);
            EXPECT_EQ(k.largura, c.largura);
        }
        const QList<plat::TControle> desconto = doc.controles(S("txtValorDesconto"));
        // A hidden control may be left out of the prepared page or be there as invisible; the test
        // accepts either.
        EXPECT_TRUE(desconto.isEmpty() || !desconto.first().visivel);
        EXPECT_EQ(doc.controles(S("txtUnidade")).first().texto, S("CX"));
        EXPECT_EQ(doc.controles(S("txtQuantidade")).first().texto, m_danfe.FormatarQuantidade(D("0.5"), true));
    }
    m_danfe.ImprimeDescAcrescItem = idaiSempre;
    m_danfe.ImprimeValor = iuComercial;
    m_danfe.ImprimeTotalLiquido = true;
    TfrlDANFeRLPaisagem form;
    const plat::TDocumentoControles doc = Preparado(n, form);
    EXPECT_EQ(doc.controles(S("lblValorDesconto")).first().texto, S("VALOR\nLÍQUIDO"));
    // With the net total on, the columns change their meaning: the total's column shows the
    // discount, 1,00, and the discount's column the product value less it.
    EXPECT_EQ(doc.controles(S("txtValorTotal")).first().texto, S("1,00"));
    EXPECT_EQ(doc.controles(S("txtValorDesconto")).first().texto, FormatarNumeroBrasil(n.Det.Items(0)->Prod.vProd - D("1"), 2));
}

// The landscape protocol cell and consultation lines by the emission type and status.
TEST_F(DANFeA4, PaisagemProtocoloPorTipoDeEmissao)
{
    m_danfe.SetTipoDANFE(tiPaisagem);
    // Emission type and status together decide what the protocol cell says. An EPEC without a
    // protocol keeps the cell for its registration number, while a normal note that was never
    // sent, or was rejected, hides it. consulta and barrasFS tell whether the consultation line
    // and the contingency barcode are shown.
    const struct {
        const char* caso;
        TvovTipoEmissao emissao;
        int cStat;
        const char* descricao;  // empty: the cell hidden
        bool consulta, barrasFS;
    } casos[] = {
        {"normal autorizada", teNormal, 100, "PROTOCOLO DE AUTORIZAÇÃO DE USO", true, false},
        {"normal não enviada", teNormal, 0, "", false, false},
        {"rejeitada", teNormal, 539, "", true, false},
        {"FS-DA", teFSDA, 100, "DADOS DA NF-E", false, true},
        {"EPEC sem protocolo", teDPEC, 0, "NÚMERO DE REGISTRO DO EPEC", true, false},
        {"offline", teOffLine, 100, "PROTOCOLO DE AUTORIZAÇÃO DE USO", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TNFe& n = NovaNota([&](TNFe& nota) {
            nota.Ide.tpEmis = c.emissao;
            nota.procNFe.cStat = c.cStat;
            // Status 0 stands for a note without an answer, so the protocol number given by
            // NovaNota is removed as well.
            if (c.cStat == 0)
                nota.procNFe.nProt.clear();
        }).NFe();
        TfrlDANFeRLPaisagem form;
        const plat::TDocumentoControles doc = Preparado(n, form);
        // A hidden control is not placed on the page.
        auto texto = [&](const char* nome) {
            // Gives no value for a control that is missing or invisible and the text otherwise, so
            // a hidden cell isn't confused with a visible but empty one.
            const QList<plat::TControle> l = doc.controles(S(nome));
            return l.isEmpty() || !l.first().visivel ? std::optional<QString>() : std::optional<QString>(l.first().texto);
        };
        if (*c.descricao) {
            EXPECT_EQ(texto("rllProtocolo_Legenda"), S(c.descricao));
        } else {
            EXPECT_FALSE(texto("rllProtocolo_Legenda"));
            EXPECT_FALSE(texto("rllProtocolo"));
        }
        EXPECT_EQ(texto("rllDadosVariaveis1a").has_value(), c.consulta);
        EXPECT_EQ(texto("rlbCodigoBarrasFS").has_value(), c.barrasFS);
        if (c.barrasFS) {
            // In FS-DA the cell shows the 36 digits of the contingency data in groups instead of a
            // protocol, although the note has one.
            EXPECT_EQ(texto("rllProtocolo"), FormatarChaveAcesso(TVOZaNFe::GerarChaveContingencia(n)));
        }
        if (c.emissao == teNormal && c.cStat == 100) {
            EXPECT_EQ(texto("rllProtocolo"), S("143240000012345 05/03/2024 08:07:30"));
        }
    }
}

// ---- The key's barcodes read at 300 dpi, and the printouts' finish ----

namespace {

// What a scanner makes of a barcode on the first page of a PDF drawn at 300 dpi, read in the box the
// layout gives it (alone on white, so the two codes of a page are read apart): the texts zbarimg
// reads and the widths in dots of the bars and spaces along its middle.
struct TLeituraBarras {
    QStringList textos;
    QList<int> larguras;
};

TLeituraBarras LerNaCaixa(const QImage& pagina, const plat::TControle& c)
{
    // The page is drawn at 300 dots to the inch and the form measures 96 units to the inch, so a
    // unit is 3.125 dots.
    const double s = 300.0 / 96;
    // The size is rounded up, so a bar at the right or lower edge of the box isn't cut off by a
    // fraction of a dot.
    const QRect caixa(int(c.x * s), int(c.y * s), int(std::ceil(c.largura * s)), int(std::ceil(c.altura * s)));
    // Leaves 20 white dots on each side of the box. A scanner needs blank space before and after a
    // code, and the neighbouring print is kept out of the picture.
    QImage recorte(caixa.width() + 40, caixa.height() + 40, QImage::Format_Grayscale8);
    recorte.fill(Qt::white);
    {
        QPainter p(&recorte);
        p.drawImage(20, 20, pagina.copy(caixa));
    }
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(S("caixa.png"));
    EXPECT_TRUE(recorte.save(arquivo));
    int codigo = 0;
    const QString saida = testsupport::Executar(S("zbarimg"), {S("-q"), S("--raw"), S("--nodbus"), S("-Sdisable"), S("-Scode128.enable"), arquivo},
                                                &codigo);
    EXPECT_TRUE(codigo == 0 || codigo == 4) << "zbarimg: " << codigo;
    // The widths are measured along one row at half the height, where neither the border nor a
    // text under the bars should interfere.
    return {saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            testsupport::LargurasDasBarras(recorte, recorte.height() / 2, 0, recorte.width())};
}

enum class TLayout { Retrato, Paisagem, Simplificado, Evento };

// The layout's form with the note (and, for the event printout, the event), as the component hands
// them over.
std::unique_ptr<plat::TFormularioRelatorio> Formulario(TLayout layout, TVOZaNFeDANFeRL& danfe, const TNFe& n,
                                                       const TInfEventoCollectionItem* evento = nullptr)
{
    // The event form isn't one of the DANFE forms that share TfrlDANFeRL, so it takes its own
    // branch and needs the event as well. The form stores pointers, so printout, note and event
    // must outlive it.
    if (layout == TLayout::Evento) {
        auto f = std::make_unique<TfrlDANFeEventoRLRetrato>();
        f->fpDANFe = &danfe;
        f->fpEventoNFe = evento;
        f->fpNFe = &n;
        return f;
    }
    std::unique_ptr<TfrlDANFeRL> f;
    if (layout == TLayout::Retrato)
        f = std::make_unique<TfrlDANFeRLRetrato>();
    else if (layout == TLayout::Paisagem)
        f = std::make_unique<TfrlDANFeRLPaisagem>();
    else
        f = std::make_unique<TfrlDANFeRLSimplificado>();
    f->fpNFe = &n;
    f->fpDANFe = &danfe;
    return f;
}

}  // namespace

// Every layout's key barcode as a carrier's or a recipient's scanner reads it from a 300 dpi print:
// each code read in its own box, every bar and space whole modules of 3 dots (0.254 mm), the fewest
// dots of 300 dpi that make a quarter of a millimetre, as wide as the code's modules say (11 a symbol
// for the start, each pair of digits and the check, 13 for the stop).
TEST_F(DANFeA4, CodigosDeBarrasLidosA300dpi)
{
    // An untouched printout from which the margins and the stub's settings are copied back before
    // each row, since m_danfe is reused and a row may change them.
    const TVOZaNFeDANFeRL padrao;
    const auto fsda = [](TNFe& n) {
        n.Ide.tpEmis = teFSDA;
        n.Ide.dhCont = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
        n.Ide.xJust = S("SEM CONEXAO COM A SEFAZ");
    };
    const auto margensDaTela = [](TVOZaNFeDANFeRL& d) {
        d.MargemSuperior = d.MargemInferior = d.MargemEsquerda = d.MargemDireita = 0.7;
    };
    const struct Caso {
        const char* caso;
        TLayout layout;
        std::function<void(TNFe&)> nota;
        std::function<void(TVOZaNFeDANFeRL&)> danfe;
        QStringList barras;  // the controls on page 1; "rlbCodigoBarrasFS" holds the contingency data
    } casos[] = {
        {"portrait", TLayout::Retrato, {}, {}, {S("rlbCodigoBarras")}},
        {"portrait, the outgoing notes' margins", TLayout::Retrato, {}, margensDaTela, {S("rlbCodigoBarras")}},
        {"portrait, stub with the barcode", TLayout::Retrato, {}, [](TVOZaNFeDANFeRL& d) { d.PosCanhotoLayout = prlBarra; },
         {S("RLBarraBarcode"), S("rlbCodigoBarras")}},
        {"portrait, stub with the barcode and no summary", TLayout::Retrato, {},
         [](TVOZaNFeDANFeRL& d) {
             d.PosCanhotoLayout = prlBarra;
             d.ExibeResumoCanhoto = false;
         },
         {S("RLBarraBarcode"), S("rlbCodigoBarras")}},
        {"portrait, FS-DA", TLayout::Retrato, fsda, {}, {S("rlbCodigoBarras"), S("rlbCodigoBarrasFS")}},
        {"landscape", TLayout::Paisagem, {}, {}, {S("rlbCodigoBarras")}},
        {"landscape, FS-DA", TLayout::Paisagem, fsda, {}, {S("rlbCodigoBarras"), S("rlbCodigoBarrasFS")}},
        {"simplified", TLayout::Simplificado, {}, {}, {S("rlbCodigoBarras")}},
        {"simplified, the outgoing notes' margins", TLayout::Simplificado, {}, margensDaTela, {S("rlbCodigoBarras")}},
        {"cancellation event", TLayout::Evento, {}, {}, {S("rlbCodigoBarras")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        m_nfe.NotasFiscais().Clear();
        m_nfe.EventoNFe().Evento.Clear();
        m_danfe.MargemSuperior = padrao.MargemSuperior;
        m_danfe.MargemInferior = padrao.MargemInferior;
        m_danfe.MargemEsquerda = padrao.MargemEsquerda;
        m_danfe.MargemDireita = padrao.MargemDireita;
        m_danfe.PosCanhotoLayout = padrao.PosCanhotoLayout;
        m_danfe.ExibeResumoCanhoto = padrao.ExibeResumoCanhoto;
        if (c.danfe)
            c.danfe(m_danfe);
        const TNFe& n = NovaNota(c.nota).NFe();
        QString arquivo;
        const TInfEventoCollectionItem* evento = nullptr;
        if (c.layout == TLayout::Evento) {
            // The event is created after the lists were cleared, so it is the only one and
            // ArquivoPDF names a single file.
            TInfEventoCollectionItem& e = NovoEvento(m_nfe, teCancelamento, SoDigitos(n.infNFe.ID));
            e.InfEvento.detEvento.xJust = S("Pedido cancelado pelo cliente");
            evento = &e;
            m_danfe.ImprimirEVENTOPDF();
            arquivo = m_danfe.ArquivoPDF();
        } else {
            m_danfe.SetTipoDANFE(c.layout == TLayout::Retrato ? tiRetrato : c.layout == TLayout::Paisagem ? tiPaisagem : tiSimplificado);
            arquivo = Pdf(n);
        }
        // The form is prepared a second time with the settings the PDF was printed with. It only
        // supplies the boxes of the barcodes; the bars themselves are read from the PDF's picture.
        const std::unique_ptr<plat::TFormularioRelatorio> form = Formulario(c.layout, m_danfe, n, evento);
        const plat::TDocumentoControles doc = plat::PrepararFormularios({form.get()});
        QTemporaryDir pasta;
        const QImage pagina = testsupport::PaginaPdf(arquivo, pasta);
        ASSERT_FALSE(pagina.isNull());
        for (const QString& nome : c.barras) {
            SCOPED_TRACE(nome.toStdString());
            const QList<plat::TControle> controles = doc.controles(nome);
            ASSERT_EQ(controles.size(), 1);
            // The contingency barcode holds the 36 digits of the contingency data, the others the
            // 44 digits of the key, and the expected width below follows from that length.
            const QString digitos = nome == QLatin1String("rlbCodigoBarrasFS") ? TVOZaNFe::GerarChaveContingencia(n) : SoDigitos(n.infNFe.ID);
            const TLeituraBarras lidas = LerNaCaixa(pagina, controles.first());
            EXPECT_EQ(lidas.textos, QStringList{digitos});
            ASSERT_FALSE(lidas.larguras.isEmpty());
            int soma = 0;
            for (int l : lidas.larguras) {
                // A width that isn't a multiple of 3 means a bar or space was scaled to a fraction
                // of a dot and rounded, which makes the code harder to read.
                EXPECT_EQ(l % 3, 0) << l;
                soma += l;
            }
            EXPECT_EQ(*std::min_element(lidas.larguras.cbegin(), lidas.larguras.cend()), 3);
            // For 44 digits there are 22 pairs plus start and check, 24 x 11 + 13 = 277 modules or
            // 831 dots; for 36 digits 20 x 11 + 13 = 233 modules or 699 dots.
            EXPECT_EQ(soma, 3 * (11 * (int(digitos.size()) / 2 + 2) + 13)) << [&] { QStringList t; for (int l : lidas.larguras) t << QString::number(l); return t.join(QLatin1Char(' ')).toStdString(); }();
        }
    }
}

// The homologation mark stays over the complementary information, clear of the divider of the
// authority's area, in every face the DANFE prints in.
TEST_F(DANFeA4, MarcaDeHomologacaoNaCelulaDasInformacoes)
{
    for (const bool paisagem : {false, true})
        for (const TNomeFonte face : {nfTimesNewRoman, nfCourierNew, nfArial}) {
            SCOPED_TRACE(paisagem ? "landscape" : "portrait");
            SCOPED_TRACE(int(face));
            // The face changes the width of the text, so the mark is checked again for each one.
            // The same sheet positions have to hold the widest of them.
            m_danfe.Fonte().Nome = face;
            const TNFe& n = NovaNota([](TNFe& nota) { nota.Ide.tpAmb = taHomologacao; }).NFe();
            const auto form = Formulario(paisagem ? TLayout::Paisagem : TLayout::Retrato, m_danfe, n);
            const plat::TDocumentoControles doc = plat::PrepararFormularios({form.get()});
            const QList<plat::TControle> marcas = doc.controles(S("rllHomologacao"));
            ASSERT_EQ(marcas.size(), 1);
            const plat::TControle& m = marcas.first();
            EXPECT_EQ(m.texto, S("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"));
            // The cell: from the frame (the landscape's from its title column) to the divider.
            const double esquerda = doc.controles(S(paisagem ? "rliDadosAdicionais0" : "rliDadosAdicionais")).first().x;
            const double divisor = doc.controles(S("rliDadosAdicionais1")).first().x;
            // The control may be wider than its text, so the width of the text itself is measured
            // and centred in it: in a control of 300 a text of 200 would begin 50 after its left
            // edge. The limits apply to the letters, not to the control.
            const double largura = plat::LarguraTextoUnidades(m, m.texto);
            const double inicio = m.x + (m.largura - largura) / 2;
            EXPECT_GE(inicio, esquerda);
            EXPECT_LE(inicio + largura, divisor);
            // Keeps the mark from being made to fit by shrinking it: at least 13 points in
            // landscape and 10 in portrait.
            EXPECT_GE(m.pontos, paisagem ? 13 : 10);
            m_nfe.NotasFiscais().Clear();
        }
}

// "ALÍQUOTAS" is one caption on one line over both rate columns, with the short rule under it clear
// of its letters and the columns' own captions under the rule.
TEST_F(DANFeA4, AliquotasSobreAsDuasColunas)
{
    // The two forms give different names to the same parts of the heading, so the row maps each
    // part to its control and the checks are written once.
    const struct {
        const char* caso;
        bool paisagem;
        const char *aliquotas, *regua, *icms, *ipi, *divisorIPI;
    } casos[] = {
        {"portrait", false, "rllCabAliqICMS1", "LinhaCabAliquotas", "rllCabAliqICMS2", "rllCabAliqIPI2", "LinhaCabAliqIPI"},
        {"landscape", true, "lblAliquotas", "rliAliquotas", "lblAliqICMS", "lblAliqIPI", "rliAliqIPI"},
    };
    const TNFe& n = NovaNota().NFe();
    for (const auto& c : casos)
        for (const TNomeFonte face : {nfTimesNewRoman, nfCourierNew, nfArial}) {
            SCOPED_TRACE(c.caso);
            SCOPED_TRACE(int(face));
            m_danfe.Fonte().Nome = face;
            const auto form = Formulario(c.paisagem ? TLayout::Paisagem : TLayout::Retrato, m_danfe, n);
            const plat::TDocumentoControles doc = plat::PrepararFormularios({form.get()});
            // A name not found gives an empty control instead of a crash, and the comparison of
            // the captions then reports it.
            auto controle = [&](const char* nome) { return doc.controles(S(nome)).value(0); };
            const plat::TControle aliquotas = controle(c.aliquotas), regua = controle(c.regua);
            const plat::TControle icms = controle(c.icms), ipi = controle(c.ipi);
            EXPECT_EQ(aliquotas.texto, S("ALÍQUOTAS"));
            EXPECT_EQ(plat::LinhasMemo(aliquotas), 1);
            EXPECT_EQ(icms.texto, QStringLiteral("ICMS"));
            EXPECT_EQ(ipi.texto, QStringLiteral("IPI"));
            // Over both columns, the rule under the whole caption.
            EXPECT_LE(aliquotas.x, icms.x);
            EXPECT_GE(aliquotas.direita(), ipi.direita());
            EXPECT_LE(regua.x, aliquotas.x);
            EXPECT_GE(regua.direita(), aliquotas.direita());
            EXPECT_DOUBLE_EQ(regua.altura, 0);
            // Compares the bottom of the caption's single line, its top plus the height of a line
            // in its font, with the rule, so letters can't touch it in any of the three faces.
            EXPECT_LE(aliquotas.y + plat::AlturaLinhaUnidades(aliquotas), regua.y);
            for (const plat::TControle& baixo : {icms, ipi}) {
                EXPECT_GE(baixo.y, regua.y);
                EXPECT_EQ(plat::LinhasMemo(baixo), 1);
            }
            // The divider between the rate columns starts at the rule.
            EXPECT_GE(controle(c.divisorIPI).y, regua.y);
        }
}

// The issuer's address has no double blank, with its complement or without one, on every printout
// that shows it.
TEST_F(DANFeA4, EnderecoDoEmitenteSemBrancoDuplo)
{
    // Each printout puts the address in a control of its own; in the simplified one it is part of
    // the issuer's memo.
    const struct {
        const char* caso;
        TLayout layout;
        const char* controle;
    } layouts[] = {
        {"portrait", TLayout::Retrato, "rlmEndereco"},
        {"landscape", TLayout::Paisagem, "rlmEndereco"},
        {"simplified", TLayout::Simplificado, "rlmEmitente"},
        {"event", TLayout::Evento, "rllEmitEndereco"},
    };
    for (const auto& l : layouts)
        for (const QString& complemento : {QString(), S("SALA 2")}) {
            SCOPED_TRACE(l.caso);
            SCOPED_TRACE(complemento.toStdString());
            const TNFe& n = NovaNota([&](TNFe& nota) { nota.Emit.EnderEmit.xCpl = complemento; }).NFe();
            const TInfEventoCollectionItem* evento =
                l.layout == TLayout::Evento ? &NovoEvento(m_nfe, teCancelamento, SoDigitos(n.infNFe.ID)) : nullptr;
            const auto form = Formulario(l.layout, m_danfe, n, evento);
            const QString t = TextoDe(plat::PrepararFormularios({form.get()}), l.controle);
            EXPECT_TRUE(t.contains(S("RUA DOS ANDRADAS"))) << t.toStdString();
            // Read from the control's text and not from the PDF, because PaginasPdf reduces runs
            // of blanks to one and would hide the very thing looked for.
            EXPECT_FALSE(t.contains(S("  "))) << t.toStdString();
            EXPECT_EQ(t.contains(S("SALA 2")), !complemento.isEmpty()) << t.toStdString();
            // The portrait form is also checked for its exact beginning: without a complement the
            // number is followed directly by the separator, with one a single blank stands between
            // them.
            if (l.layout == TLayout::Retrato) {
                EXPECT_TRUE(t.startsWith(complemento.isEmpty() ? S("RUA DOS ANDRADAS, 700 - CENTRO - CEP:90020-000")
                                                               : S("RUA DOS ANDRADAS, 700 SALA 2 - CENTRO - CEP:90020-000")))
                    << t.toStdString();
            }
            // Notes and events are cleared together, so the next round's event is matched with its
            // own note. The pointers n and evento are not used after this.
            m_nfe.NotasFiscais().Clear();
            m_nfe.EventoNFe().Evento.Clear();
        }
}
