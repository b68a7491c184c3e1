// The NFC-e receipt, read back as its user gets it: the PDF's words by pdftotext, its QR code by
// zbarimg, its fonts and fields by poppler, red ink on the drawn page; and what goes to the printer
// or the preview through the handler the program installs.
#include <VOZaNFeDANFCeFortes.h>

#include <VOZaDFeException.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relatorio.h>

#include "NotaTeste.h"
#include "ReciboTeste.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using testsupport::D;

namespace {

QString S(const char* texto) { return QString::fromUtf8(texto); }

// What would have gone to the printer or the preview.
class ImpressaoFalsa : public plat::IImpressaoRelatorio {
public:
    struct Chamada {
        QString operacao;
        QString relatorio;
        QString impressora;
        int copias = 0;
    };
    QList<Chamada> chamadas;

    void imprimir(const plat::TRelatorio& r, const QString& impressora, int copias) override
    {
        chamadas.append({S("imprimir"), r.nome, impressora, copias});
    }
    bool visualizar(const plat::TRelatorio& r, const QString& impressora, int copias) override
    {
        chamadas.append({S("visualizar"), r.nome, impressora, copias});
        return false;
    }
    // The printer dialog answers with `escolhida` (cancelled when empty) and records what it got.
    bool escolherImpressora(QString& impressora, int& copias) override
    {
        escolhas.append(impressora + QLatin1Char('/') + QString::number(copias));
        if (escolhida.isEmpty())
            return false;
        impressora = escolhida;
        copias = 3;
        return true;
    }
    void comProgresso(const QString& texto, const std::function<void()>& trabalho) override
    {
        progressos.append(texto);
        trabalho();
    }
    QStringList escolhas;
    QString escolhida;
    QStringList progressos;
};

class ReciboNFCe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.filePath(S("prog")));
        m_anterior = plat::DefinirImpressaoRelatorio(&m_impressao);
        testsupport::Configurar(m_nfe, moNFCe, true, false);
        m_recibo.SetVOZaNFe(&m_nfe);
        m_recibo.SetPathPDF(m_pasta.filePath(S("pdf")) + QLatin1Char('/'));
    }
    void TearDown() override
    {
        plat::DefinirImpressaoRelatorio(m_anterior);
        plat::DefinirPastaPrograma(QString());
    }

    // A new note of the tests' company, its key made by writing it once.
    NotaFiscal& NovaNota(const std::function<void(TNFe&)>& ajustar = {})
    {
        NotaFiscal& nota = *m_nfe.NotasFiscais().Add();
        testsupport::Preencher(nota.NFe());
        if (ajustar)
            ajustar(nota.NFe());
        nota.GerarXML();
        EXPECT_EQ(nota.NumID().size(), 44);
        return nota;
    }

    static void Autorizar(TNFe& n)
    {
        n.procNFe.cStat = 100;
        n.procNFe.nProt = S("143240000012345");
        n.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 30));
    }

    QString PastaPdf() const { return m_pasta.filePath(S("pdf")) + QLatin1Char('/'); }

    QTemporaryDir m_pasta;
    ImpressaoFalsa m_impressao;
    plat::IImpressaoRelatorio* m_anterior = nullptr;
    TVOZaNFe m_nfe;
    TVOZaNFeDANFCeFortes m_recibo;
};

qsizetype Vezes(const QString& texto, const char* trecho)
{
    return texto.count(S(trecho));
}

}  // namespace

// The receipt's rules, each read from the PDF of one note: what must be there and what must not.
TEST_F(ReciboNFCe, CasosDoRecibo)
{
    enum Operacao { Venda, Resumido, Cancelamento };
    const struct Caso {
        const char* caso;
        std::function<void(TNFe&)> nota;
        std::function<void(TVOZaNFeDANFCeFortes&)> recibo;
        Operacao operacao;
        QStringList tem;
        QStringList naoTem;
        std::function<void(const QString& texto, const QString& arquivo, const QString& chave)> verificar;
    } casos[] = {
        {"authorised: no copy text, no contingency lines",
         [](TNFe& n) { n.Ide.tpAmb = taProducao; Autorizar(n); }, {}, Venda,
         {S("Protocolo de Autorização: 143240000012345"), S("Data de Autorização 05/03/2024 08:07:30"),
          S("NFC-e nº 000001234 Série 001 05/03/2024 08:07:09")},
         {S("Via Consumidor"), S("Via Empresa"), S("CONTINGÊNCIA"), S("Pendente de Autorização"), S("HOMOLOGAÇÃO")}, {}},
        {"offline before authorisation, consumer's copy",
         [](TNFe& n) { n.Ide.tpAmb = taProducao; n.Ide.tpEmis = teOffLine; },
         [](TVOZaNFeDANFCeFortes& r) { r.ViaConsumidor = true; }, Venda,
         {S("NFC-e nº 000001234 Série 001 05/03/2024 08:07:09 Via Consumidor")}, {S("Via Empresa"), S("Protocolo de Autorização")},
         [](const QString& t, const QString&, const QString&) {
             // In the header box and in the consumer band.
             EXPECT_EQ(Vezes(t, "EMITIDA EM CONTINGÊNCIA"), 2);
             EXPECT_EQ(Vezes(t, "Pendente de Autorização"), 2);
         }},
        {"offline before authorisation, the company's copy",
         [](TNFe& n) { n.Ide.tpAmb = taProducao; n.Ide.tpEmis = teOffLine; }, {}, Venda,
         {S("08:07:09 Via Empresa")}, {S("Via Consumidor")},
         [](const QString& t, const QString&, const QString&) { EXPECT_EQ(Vezes(t, "EMITIDA EM CONTINGÊNCIA"), 2); }},
        {"homologation, issued normally and authorised", [](TNFe& n) { Autorizar(n); }, {}, Venda,
         {S("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO SEM VALOR FISCAL")}, {S("CONTINGÊNCIA")}, {}},
        {"normal emission never sent (cStat 0)", [](TNFe& n) { n.Ide.tpAmb = taProducao; }, {}, Venda,
         {S("NFC-E NÃO ENVIADA PARA SEFAZ")}, {},
         [](const QString& t, const QString& arquivo, const QString& chave) {
             EXPECT_FALSE(t.contains(FormatarChaveAcesso(chave)));
             EXPECT_TRUE(testsupport::TemVermelho(arquivo));
         }},
        {"authorised note prints its key in black",
         [](TNFe& n) { n.Ide.tpAmb = taProducao; Autorizar(n); }, {}, Venda, {}, {S("NÃO ENVIADA")},
         [](const QString& t, const QString& arquivo, const QString& chave) {
             EXPECT_TRUE(t.contains(FormatarChaveAcesso(chave))) << t.toStdString();
             EXPECT_FALSE(testsupport::TemVermelho(arquivo));
         }},
        {"surcharge without discount",
         [](TNFe& n) {
             n.Det[0].Prod.vOutro = D("1");
             n.Total.ICMSTot.vOutro = D("1");
             n.Total.ICMSTot.vNF = D("12");
         },
         {}, Venda,
         {S("Desconto -0,00 Acréscimo +1,00 Valor Líquido 12,00"), S("Acréscimos R$ +1,00"), S("VALOR A PAGAR R$ 12,00")}, {},
         [](const QString& t, const QString&, const QString&) { EXPECT_EQ(Vezes(t, "Valor Líquido"), 1); }},
        {"discount without surcharge",
         [](TNFe& n) {
             n.Det[0].Prod.vDesc = D("1.5");
             n.Total.ICMSTot.vDesc = D("1.5");
             n.Total.ICMSTot.vNF = D("9.5");
         },
         {}, Venda, {S("Desconto -1,50 Valor Líquido 9,50"), S("Descontos R$ -1,50"), S("VALOR A PAGAR R$ 9,50")},
         {S("Acréscimo")}, {}},
        {"whole quantity without decimals", {}, {}, Venda, {S("001 1 REFRIGERANTE LATA 350ML 2 UN X 5,50 11,00")}, {S("2,00")}, {}},
        {"fractional quantity with the places of CasasDecimais",
         [](TNFe& n) { n.Det[0].Prod.qCom = D("1.5"); },
         [](TVOZaNFeDANFCeFortes& r) { r.CasasDecimais().SetqCom(3); }, Venda, {S("1,500 UN X 5,50 11,00")}, {}, {}},
        {"short form: no legend, no items, every total and payment", {}, {}, Resumido,
         {S("QTD. TOTAL DE ITENS 001"), S("VALOR TOTAL R$ 11,00"), S("FORMA DE PAGAMENTO Valor Pago"), S("Dinheiro")},
         {S("Descrição"), S("REFRIGERANTE"), S("UN X")}, {}},
        {"separate taxes all 0 fall back to the document's total",
         [](TNFe& n) { n.Total.ICMSTot.vTotTrib = D("1.23"); },
         [](TVOZaNFeDANFCeFortes& r) { r.ImprimeTributos = trbSeparadamente; }, Venda,
         {S("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ 1,23")}, {S("Federal R$")}, {}},
        {"separate taxes given by the caller",
         [](TNFe& n) { n.Total.ICMSTot.vTotTrib = D("1.23"); },
         [](TVOZaNFeDANFCeFortes& r) {
             r.ImprimeTributos = trbSeparadamente;
             r.vTribFed = D("0.3");
             r.vTribEst = D("0.2");
             r.vTribMun = D("0.1");
         },
         Venda, {S("Tributos Incidentes Lei Federal 12.741/12 - Total R$ 0,60 Federal R$ 0,30 Estadual R$ 0,20 Municipal R$ 0,10")},
         {S("Tributos Totais")}, {}},
        {"PDF named after the key", {}, {}, Venda, {}, {},
         [this](const QString&, const QString& arquivo, const QString& chave) {
             EXPECT_EQ(arquivo, PastaPdf() + chave + S("-nfe.pdf"));
         }},
        {"cancellation PDF named after the key", [](TNFe& n) { Autorizar(n); }, {}, Cancelamento,
         {S("DOCUMENTO CANCELADO"), S("CONSUMIDOR NÃO IDENTIFICADO"), S("Número 000001234 - Série 001"),
          S("Emissão 05/03/2024 08:07:09 - Via Estabelecimento"), S("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"),
          S("Protocolo de Autorização: 143240000012345 05/03/2024 08:07:30")},
         {S("NFC-e CANCELADA")},
         [this](const QString& t, const QString& arquivo, const QString& chave) {
             EXPECT_EQ(arquivo, PastaPdf() + chave + S("-cancelado-nfe.pdf"));
             EXPECT_TRUE(t.contains(FormatarChaveAcesso(chave)));
         }},
        {"a CPF typed with its dots and dash is printed by the CNPJ rule",
         [](TNFe& n) {
             n.Dest.CNPJCPF = S("111.444.777-35");
             n.Dest.xNome = S("MARIA DA SILVA");
         },
         {}, Venda, {S("CONSUMIDOR CNPJ:"), S("MARIA DA SILVA")}, {S("CONSUMIDOR CPF")}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        m_nfe.NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota(c.nota);
        TVOZaNFeDANFCeFortes recibo;
        recibo.SetVOZaNFe(&m_nfe);
        recibo.SetPathPDF(PastaPdf());
        if (c.recibo)
            c.recibo(recibo);
        switch (c.operacao) {
        case Venda: recibo.ImprimirDANFEPDF(&nota.NFe()); break;
        case Resumido: recibo.ImprimirDANFEResumidoPDF(&nota.NFe()); break;
        case Cancelamento: recibo.ImprimirEVENTOPDF(&nota.NFe()); break;
        }
        const QString arquivo = recibo.ArquivoPDF();
        ASSERT_TRUE(QFileInfo(arquivo).isFile()) << arquivo.toStdString();
        const QString texto = testsupport::TextoPdf(arquivo);
        for (const QString& t : c.tem)
            EXPECT_TRUE(texto.contains(t)) << "missing: " << t.toStdString() << "\nin: " << texto.toStdString();
        for (const QString& t : c.naoTem)
            EXPECT_FALSE(texto.contains(t)) << "present: " << t.toStdString() << "\nin: " << texto.toStdString();
        if (c.verificar)
            c.verificar(texto, arquivo, nota.NumID());
        QFile::remove(arquivo);
    }
}

// The consumer's line by the document given: none, a CPF, a CNPJ, a foreign id.
TEST_F(ReciboNFCe, LinhaDoConsumidor)
{
    const struct {
        const char* documento;
        const char* estrangeiro;
        const char* linha;
        bool comNome;
    } casos[] = {
        {"", "", "CONSUMIDOR NÃO IDENTIFICADO", false},
        {"11144477735", "", "CONSUMIDOR CPF: 111.444.777-35 JOAO PEREIRA", true},
        {"11222333000181", "", "CONSUMIDOR CNPJ: 11.222.333/0001-81 JOAO PEREIRA", true},
        {"", "AB123456", "CONSUMIDOR Id. Estrangeiro: AB123456 JOAO PEREIRA", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        m_nfe.NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota([&](TNFe& n) {
            n.Dest.CNPJCPF = S(c.documento);
            n.Dest.idEstrangeiro = S(c.estrangeiro);
            n.Dest.xNome = S("JOAO PEREIRA");
            n.Dest.EnderDest.xLgr = S("RUA UM");
            n.Dest.EnderDest.nro = S("10");
            n.Dest.EnderDest.xBairro = S("CENTRO");
            n.Dest.EnderDest.xMun = S("CANOAS");
        });
        m_recibo.ImprimirDANFEPDF(&nota.NFe());
        const QString texto = testsupport::TextoPdf(m_recibo.ArquivoPDF());
        EXPECT_TRUE(texto.contains(S(c.linha))) << texto.toStdString();
        // The name line only for an identified consumer; the address whenever it is there.
        EXPECT_EQ(texto.contains(S("JOAO PEREIRA")), c.comNome);
        EXPECT_TRUE(texto.contains(S("RUA UM 10 CENTRO CANOAS")));
    }
}

// A signed note's QR code, read off the drawn page, is the note's qrCode: beside the texts or under
// them, and on the cancellation receipt.
TEST_F(ReciboNFCe, QRCodeLidoDoPdfEhODaNota)
{
    TVOZaNFe assinante;
    testsupport::Configurar(assinante, moNFCe);
    NotaFiscal& nota = *assinante.NotasFiscais().Add();
    testsupport::Preencher(nota.NFe());
    nota.Assinar();
    const QString qr = nota.NFe().infNFeSupl.qrCode;
    ASSERT_FALSE(qr.isEmpty());
    const struct {
        const char* caso;
        bool lateral;
        bool cancelamento;
    } casos[] = {{"under the texts", false, false}, {"beside the texts", true, false}, {"cancellation", false, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TVOZaNFeDANFCeFortes recibo;
        recibo.SetVOZaNFe(&assinante);
        recibo.SetPathPDF(PastaPdf());
        recibo.ImprimeQRCodeLateral = c.lateral;
        if (c.cancelamento)
            recibo.ImprimirEVENTOPDF(&nota.NFe());
        else
            recibo.ImprimirDANFEPDF(&nota.NFe());
        EXPECT_EQ(testsupport::QRCodesPdf(recibo.ArquivoPDF()), QStringList{qr});
        if (c.lateral) {
            // The number text beside the code is split in three lines, the copy text unauthorised.
            const QString texto = testsupport::TextoPdf(recibo.ArquivoPDF());
            EXPECT_TRUE(texto.contains(S("NFC-e nº 000001234"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(S("Via Empresa"))) << texto.toStdString();
        }
    }
    // Without its own qrCode the note gets the one the component builds from it.
    nota.NFe().infNFeSupl.qrCode.clear();
    m_recibo.SetVOZaNFe(&assinante);
    m_recibo.ImprimirDANFEPDF(&nota.NFe());
    EXPECT_EQ(testsupport::QRCodesPdf(m_recibo.ArquivoPDF()), QStringList{qr});
}

// The receipt has no number-voiding printout: asking for one names the receipt's class.
TEST_F(ReciboNFCe, InutilizacaoRecusadaNomeiaORecibo)
{
    NotaFiscal& nota = NovaNota();
    for (const auto& [operacao, chamar] :
         std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"ImprimirINUTILIZACAO", [&] { m_recibo.ImprimirINUTILIZACAO(&nota.NFe()); }},
             {"ImprimirINUTILIZACAOPDF", [&] { m_recibo.ImprimirINUTILIZACAOPDF(nullptr); }}}) {
        try {
            chamar();
            ADD_FAILURE() << operacao << " printed";
        } catch (const ZIZOrUDiZavirevir& e) {
            EXPECT_EQ(e.mensagem(), S(operacao) + S(" não implementado em: TVOZaNFeDANFCeFortes"));
        }
    }
    EXPECT_TRUE(m_impressao.chamadas.isEmpty());
}

// The PDF's title is the job's, its creator the receipt's, and it is set in the two pinned faces.
TEST_F(ReciboNFCe, PdfComTituloCriadorEFontes)
{
    NotaFiscal& nota = NovaNota();
    m_recibo.ImprimirDANFEPDF(&nota.NFe());
    const QString arquivo = m_recibo.ArquivoPDF();
    EXPECT_EQ(testsupport::CampoPdf(arquivo, S("Title")), nota.NumID() + S("-nfe.xml"));
    EXPECT_EQ(testsupport::CampoPdf(arquivo, S("Creator")), S("Projeto VOZa"));
    const QString fontes = testsupport::FontesPdf(arquivo);
    EXPECT_TRUE(fontes.contains(S("LiberationSans"))) << fontes.toStdString();
    EXPECT_TRUE(fontes.contains(S("DejaVuSansMono"))) << fontes.toStdString();
    // An 80 mm roll.
    const QString pagina = testsupport::CampoPdf(arquivo, S("Page size"));
    EXPECT_NEAR(pagina.section(QLatin1Char(' '), 0, 0).toDouble() * 25.4 / 72, 80, 0.3) << pagina.toStdString();

    m_recibo.SetNomeDocumento(S("venda-77"));
    m_recibo.ImprimirDANFEPDF(&nota.NFe());
    EXPECT_EQ(m_recibo.ArquivoPDF(), PastaPdf() + S("venda-77.pdf"));
    EXPECT_EQ(testsupport::CampoPdf(m_recibo.ArquivoPDF(), S("Title")), S("venda-77.pdf"));
}

// Printing and previewing go through the installed handler, with the receipt's printer and copies;
// with no note given the first one loaded prints; with neither a note nor a component, nothing.
TEST_F(ReciboNFCe, ImpressaoEPreviewPeloManipulador)
{
    NotaFiscal& primeira = NovaNota();
    NovaNota([](TNFe& n) { n.Ide.nNF = 1235; });
    m_recibo.Impressora = S("CAIXA");
    m_recibo.SetNumCopias(2);
    m_recibo.MostraPreview = false;
    m_recibo.ImprimirDANFE();
    m_recibo.MostraPreview = true;
    m_recibo.ImprimirDANFECancelado(&primeira.NFe());
    ASSERT_EQ(m_impressao.chamadas.size(), 2);
    EXPECT_EQ(m_impressao.chamadas[0].operacao, S("imprimir"));
    EXPECT_EQ(m_impressao.chamadas[0].relatorio, primeira.NumID() + S("-nfe.xml"));
    EXPECT_EQ(m_impressao.chamadas[0].impressora, S("CAIXA"));
    EXPECT_EQ(m_impressao.chamadas[0].copias, 2);
    EXPECT_EQ(m_impressao.chamadas[1].operacao, S("visualizar"));
    EXPECT_EQ(m_impressao.chamadas[1].relatorio, primeira.NumID() + S("-cancelado-nfe.xml"));
    EXPECT_FALSE(m_recibo.Cancelada);

    // Only the first of the two loaded notes, also as PDF.
    m_recibo.ImprimirDANFEPDF();
    const QString texto = testsupport::TextoPdf(m_recibo.ArquivoPDF());
    EXPECT_TRUE(texto.contains(S("NFC-e nº 000001234"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(S("000001235")));

    TVOZaNFeDANFCeFortes solto;
    try {
        solto.ImprimirDANFE();
        ADD_FAILURE() << "printed without a note";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), S("Componente VOZaNFe não atribuído"));
    }

    // A program without a screen has no handler: the print fails with the report's name.
    plat::DefinirImpressaoRelatorio(nullptr);
    m_recibo.MostraPreview = false;
    EXPECT_THROW(m_recibo.ImprimirDANFE(&primeira.NFe()), plat::Erro);
    EXPECT_EQ(m_impressao.chamadas.size(), 2);
}

// The printer dialog comes when no printer is named and the receipt goes straight to paper (its
// choice is where it prints, and cancelling it prints nothing); the progress window with
// MostraStatus, for the print and for the PDF.
TEST_F(ReciboNFCe, EscolhaDaImpressoraEProgresso)
{
    NotaFiscal& nota = NovaNota();
    m_recibo.MostraPreview = false;
    m_recibo.Impressora.clear();
    m_impressao.escolhida = S("TERMICA");
    m_recibo.ImprimirDANFE();
    ASSERT_EQ(m_impressao.escolhas, QStringList{S("/1")});
    ASSERT_EQ(m_impressao.chamadas.size(), 1);
    EXPECT_EQ(m_impressao.chamadas[0].impressora, S("TERMICA"));
    EXPECT_EQ(m_impressao.chamadas[0].copias, 3);
    EXPECT_EQ(m_impressao.progressos, QStringList{S("Imprimindo ") + nota.NumID() + S("-nfe.xml...")});

    m_impressao.escolhida.clear();
    m_recibo.ImprimirDANFE();
    EXPECT_EQ(m_impressao.escolhas.size(), 2);
    EXPECT_EQ(m_impressao.chamadas.size(), 1);

    // A named printer, or the preview, asks nothing; without MostraStatus there is no progress.
    m_recibo.Impressora = S("CAIXA");
    m_recibo.MostraStatus = false;
    m_recibo.ImprimirDANFE();
    m_recibo.Impressora.clear();
    m_recibo.MostraPreview = true;
    m_recibo.ImprimirDANFE();
    EXPECT_EQ(m_impressao.escolhas.size(), 2);
    ASSERT_EQ(m_impressao.chamadas.size(), 3);
    EXPECT_EQ(m_impressao.chamadas[1].impressora, S("CAIXA"));
    EXPECT_EQ(m_impressao.chamadas[2].operacao, S("visualizar"));
    EXPECT_EQ(m_impressao.progressos.size(), 1);

    m_recibo.MostraStatus = true;
    m_recibo.ImprimirDANFEPDF();
    ASSERT_EQ(m_impressao.progressos.size(), 2);
    EXPECT_EQ(m_impressao.progressos[1], S("Gerando PDF ") + nota.NumID() + S("-nfe.pdf..."));
    EXPECT_TRUE(QFileInfo::exists(m_recibo.ArquivoPDF()));
}

// The description fitted to the roll by the two-line and one-line layouts: a long one cut so the
// line stays on the roll, a short one padded; the default layout keeps it whole and wraps.
TEST_F(ReciboNFCe, DescricaoAjustadaAoRolo)
{
    const QString longa = S("REFRIGERANTE DE LARANJA COM GAS GARRAFA PET DOIS LITROS SABOR ORIGINAL");
    const struct {
        const char* caso;
        bool umaLinha;
        bool duasLinhas;
        const char* descricao;
        QStringList tem;
        QStringList naoTem;
    } casos[] = {
        {"default layout keeps the whole description", false, false, "longa",
         {S("SABOR ORIGINAL"), S("2 UN X 5,50 11,00")}, {}},
        {"two lines cut a long description", false, true, "longa",
         {S("001 1 REFRIGERANTE DE LARANJA"), S("2 UN X 5,50 11,00")}, {S("SABOR ORIGINAL")}},
        {"one line cuts it further, the values on the same line", true, false, "longa",
         {S("001 1 REFRIGERANTE"), S(" 2 UN X 5,50 11,00")}, {S("LARANJA"), S("SABOR ORIGINAL")}},
        {"one line with a short description", true, false, "AGUA", {S("001 1 AGUA 2 UN X 5,50 11,00")}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        m_nfe.NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota([&](TNFe& n) {
            n.Det[0].Prod.xProd = QString::fromUtf8(c.descricao) == S("longa") ? longa : S(c.descricao);
        });
        TVOZaNFeDANFCeFortes recibo;
        recibo.SetPathPDF(PastaPdf());
        recibo.SetImprimeEmUmaLinha(c.umaLinha);
        recibo.SetImprimeEmDuasLinhas(c.duasLinhas);
        recibo.ImprimirDANFEPDF(&nota.NFe());
        const QString texto = testsupport::TextoPdf(recibo.ArquivoPDF());
        for (const QString& t : c.tem)
            EXPECT_TRUE(texto.contains(t)) << "missing: " << t.toStdString() << "\nin: " << texto.toStdString();
        for (const QString& t : c.naoTem)
            EXPECT_FALSE(texto.contains(t)) << "present: " << t.toStdString() << "\nin: " << texto.toStdString();
    }
}

// The logo, from its file: on top of the issuer's texts, or beside them (a shorter receipt), and no
// room taken when the file is no picture.
TEST_F(ReciboNFCe, LogoEmCimaOuAoLado)
{
    QImage logo(154, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString arquivoLogo = m_pasta.filePath(S("logo.png"));
    ASSERT_TRUE(logo.save(arquivoLogo));
    NotaFiscal& nota = NovaNota([](TNFe& n) { n.Ide.tpAmb = taProducao; Autorizar(n); });
    auto altura = [&](const QString& arquivo, bool lateral, bool* vermelho) {
        TVOZaNFeDANFCeFortes recibo;
        recibo.SetPathPDF(PastaPdf());
        recibo.Logo = arquivo;
        recibo.ImprimeLogoLateral = lateral;
        recibo.ImprimirDANFEPDF(&nota.NFe());
        *vermelho = testsupport::TemVermelho(recibo.ArquivoPDF());
        return testsupport::CampoPdf(recibo.ArquivoPDF(), S("Page size")).section(QLatin1Char(' '), 2, 2).toDouble();
    };
    bool vermelho = false;
    const double semLogo = altura(QString(), false, &vermelho);
    EXPECT_FALSE(vermelho);
    const double emCima = altura(arquivoLogo, false, &vermelho);
    EXPECT_TRUE(vermelho);
    const double aoLado = altura(arquivoLogo, true, &vermelho);
    EXPECT_TRUE(vermelho);
    // 50 units high on top; beside the texts it takes no height of its own.
    EXPECT_NEAR(emCima - semLogo, 50 * 72.0 / 96, 4);
    EXPECT_LT(aoLado, emCima - 10);
    EXPECT_EQ(altura(m_pasta.filePath(S("nao-existe.png")), false, &vermelho), semLogo);
}
