// The CF-e receipt on the report layer, read back as its user gets it: the PDF's words by
// pdftotext, its QR codes and barcodes by zbarimg, its page size, fonts and word heights by poppler;
// and what goes to the printer or the preview through the handler the program installs.
#include <CaminhosTeste.h>
#include <VOZaSATExtratoFortes.h>
#include <VOZaSATExtratoFortesBarras.h>

#include <VOZaDFeException.h>
#include <VOZaDFeUtil.h>
#include <VOZaSAT.h>
#include <VOZaSATErro.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relatorio.h>

#include "ReciboTeste.h"
#include "TextoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString S(const char* texto) { return QString::fromUtf8(texto); }
plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

const QString kChaveVenda = QStringLiteral("35180811222333000181590001234560000420012345");
const QString kChaveCancelamento = QStringLiteral("35180811222333000181590001234560000430056784");

QByteArray Dados(const char* nome)
{
    QFile f(CaminhoTeste("/dados/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// The codes zbarimg finds on the first page drawn at 300 dpi, of the symbologies asked for. QR
// codes come as their bytes (a byte-order mark kept), read as UTF-8.
QStringList CodigosPdf(const QString& arquivo, const QString& simbologia)
{
    QTemporaryDir pasta;
    testsupport::PaginaPdf(arquivo, pasta);
    QProcess p;
    p.start(S("zbarimg"), {S("-q"), S("--raw"), S("--nodbus"), S("-Sdisable"), S("-S%1.enable").arg(simbologia),
                           S("-Sqrcode.binary"), pasta.filePath(S("pagina.png"))});
    EXPECT_TRUE(p.waitForFinished(120000)) << "zbarimg must be installed";
    // zbarimg ends with 4 when it finds no code.
    EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 4) << "zbarimg: " << p.exitCode();
    QStringList codigos;
    for (const QByteArray& linha : p.readAllStandardOutput().split('\n')) {
        if (linha.isEmpty())
            continue;
        // A mark in front is kept as U+FEFF, not dropped.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        codigos << QString(utf8(linha));
    }
    // Not in the order of the page.
    codigos.sort();
    return codigos;
}

// The height in points of the first word that starts with `inicio`: it grows with the font size.
double AlturaPalavra(const QString& arquivo, const QString& inicio)
{
    const QString xml = testsupport::Executar(S("pdftotext"), {S("-bbox"), arquivo, S("-")});
    const QRegularExpression re(S("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">%1")
                                    .arg(QRegularExpression::escape(inicio.toHtmlEscaped())));
    const QRegularExpressionMatch m = re.match(xml);
    EXPECT_TRUE(m.hasMatch()) << "no word " << inicio.toStdString();
    return m.captured(2).toDouble() - m.captured(1).toDouble();
}

double LarguraPaginaMm(const QString& arquivo)
{
    return testsupport::CampoPdf(arquivo, S("Page size")).section(QLatin1Char(' '), 0, 0).toDouble() * 25.4 / 72;
}

// What would have gone to the printer or the preview.
class ImpressaoFalsa : public plat::IImpressaoRelatorio {
public:
    struct Chamada {
        QString operacao;
        QString relatorio;
        QString impressora;
        int copias = 0;
        double largura = 0;
    };
    QList<Chamada> chamadas;

    void imprimir(const plat::TRelatorio& r, const QString& impressora, int copias) override
    {
        chamadas.append({S("imprimir"), r.nome, impressora, copias, r.pagina.largura});
    }
    bool visualizar(const plat::TRelatorio& r, const QString& impressora, int copias) override
    {
        chamadas.append({S("visualizar"), r.nome, impressora, copias, r.pagina.largura});
        return false;
    }
    // The printer dialog: cancelled unless a queue is to be chosen.
    bool escolherImpressora(QString& impressora, int&) override
    {
        ++escolhas;
        if (escolhida.isEmpty())
            return false;
        impressora = escolhida;
        return true;
    }
    void comProgresso(const QString& texto, const std::function<void()>& trabalho) override
    {
        progressos.append(texto);
        trabalho();
    }
    int escolhas = 0;
    QString escolhida;
    QStringList progressos;
};

enum Operacao { Completo, Resumido, Cancelamento };

class ReciboCFeFortes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.filePath(S("prog")));
        m_anterior = plat::DefinirImpressaoRelatorio(&m_impressao);
        m_venda.SetXMLString(Dados("CFe-venda.xml"));
        m_cancelamento.SetXMLString(Dados("CFeCanc-autorizado.xml"));
        ASSERT_EQ(m_venda.infCFe.ID, kChaveVenda);
        ASSERT_EQ(m_cancelamento.infCFe.ID, kChaveCancelamento);
    }
    void TearDown() override
    {
        plat::DefinirImpressaoRelatorio(m_anterior);
        plat::DefinirPastaPrograma(QString());
    }

    QString PastaPdf() const { return m_pasta.filePath(S("pdf")) + QLatin1Char('/'); }

    // A receipt writing its PDF into the test's folder under a name of its own.
    void Preparar(TVOZaSATExtratoFortes& recibo, const QString& nome = S("recibo"))
    {
        recibo.SetPathPDF(PastaPdf());
        recibo.SetNomeDocumento(nome);
        recibo.Filtro = TVOZaSATExtratoFiltro::fiPDF;
    }

    // Prints the receipt as PDF and gives back the file.
    QString Exportar(TVOZaSATExtratoFortes& recibo, Operacao operacao, vovCFe::TCFe* venda = nullptr,
                     vovCFeCanc::TCFeCanc* cancelamento = nullptr)
    {
        switch (operacao) {
        case Completo: recibo.ImprimirExtrato(venda ? venda : &m_venda); break;
        case Resumido: recibo.ImprimirExtratoResumido(venda ? venda : &m_venda); break;
        case Cancelamento:
            recibo.ImprimirExtratoCancelamento(venda ? venda : &m_venda, cancelamento ? cancelamento : &m_cancelamento);
            break;
        }
        const QString arquivo = recibo.PathPDF() + recibo.NomeDocumento();
        EXPECT_TRUE(QFileInfo(arquivo).isFile()) << arquivo.toStdString();
        EXPECT_TRUE(recibo.ArquivoPDF().isEmpty());
        return arquivo;
    }

    QTemporaryDir m_pasta;
    ImpressaoFalsa m_impressao;
    plat::IImpressaoRelatorio* m_anterior = nullptr;
    vovCFe::TCFe m_venda;
    vovCFeCanc::TCFeCanc m_cancelamento;
};

}  // namespace

// Which bands print, by the words of the PDF: each case one sale (the fixture, changed) and one
// receipt, with what must be there and what must not.
TEST_F(ReciboCFeFortes, BandasVisiveis)
{
    const QString legenda = S("# COD DESC QTD UN VL UN R$ (VLTR R$)* VL ITEM R$");
    const QString notaItens = S("* Valor Aproximado dos Tributos dos Itens");
    using AjusteVenda = std::function<void(vovCFe::TCFe&)>;
    using AjusteRecibo = std::function<void(TVOZaSATExtratoFortes&)>;
    const AjusteRecibo qrAbaixo = [](TVOZaSATExtratoFortes& r) { r.ImprimeQRCodeLateral = false; };
    const AjusteVenda semConsumidor = [](vovCFe::TCFe& c) { c.Dest.Clear(); };
    const struct Caso {
        const char* caso;
        AjusteVenda venda;
        AjusteRecibo recibo;
        Operacao operacao;
        QStringList tem;
        QStringList naoTem;
        int notasItens;  // times the taxes note on items prints; -1 unchecked
    } casos[] = {
        {"full receipt, QR code beside its texts (the defaults)", {}, {}, Completo,
         {legenda, S("001 101 X-SALADA ESPECIAL 2 UN X 18,50 (4,21) 37,00"), S("desconto sobre item -1,00"),
          S("002 900 GASOLINA COMUM 10 L X 4,899 48,99"), S("003 S1 TAXA DE SERVICO 1 UN X 8,40 8,40"),
          S("Total Bruto de Itens 85,99"), S("Total de descontos / acréscimos sobre item -1,00"),
          S("Desconto sobre subtotal -0,50"), S("TOTAL R$ 93,39"), S("Dinheiro 50,00 Cartão de Crédito 50,00 Troco R$ 6,61"),
          S("xCampo1-texto 1 xCampo2-texto 2"), S("OBSERVAÇÕES DO CONTRIBUINTE Mesa 12 garcom Ana Volte sempre"),
          S("Valor aproximado dos Tributos deste Cupom 9,88 (Conforme Lei Fed. 12.741/2012)"),
          S("3518 0811 2223 3300 0181 5900 0123 4560 0004 2001 2345"),
          S("Consumidor 111.444.777-35 - JOSE DA SILVA N° Série SAT 000.123.456 21/08/2018 - 19:35:12"),
          TVOZaSATExtratoClass::MsgAppQRCodePadrao().simplified(), TVOZaDFeReport::SistemaPadrao()},
         {S("CPF/CNPJ Consumidor"), S("SAT N°:"), S("ICMS a ser recolhido"), S("ENDEREÇO DE ENTREGA"), S("ISSQN")}, 1},
        {"QR code under the key: consumer in the header, SAT number and time above the key", {}, qrAbaixo, Completo,
         {S("CPF/CNPJ Consumidor: 111.444.777-35 Razão Social/Nome: JOSE DA SILVA"),
          S("SAT N°: 000.123.456 21/08/2018 - 19:35:12 3518 0811"), notaItens},
         {S("N° Série SAT"), S("Consumidor 111")}, 1},
        {"summary: no legend, items, item adjustments or ISSQN; no taxes note on items",
         [](vovCFe::TCFe& c) { c.Det[2].Imposto.ISSQN.vDeducISSQN = D("1"); }, qrAbaixo, Resumido,
         {S("CPF/CNPJ Consumidor: 111.444.777-35"), S("Total Bruto de Itens 85,99"), S("TOTAL R$ 93,39"),
          S("Dinheiro 50,00"), S("xCampo1-texto 1"), S("OBSERVAÇÕES DO CONTRIBUINTE"), S("SAT N°: 000.123.456")},
         {S("VL ITEM R$"), S("X-SALADA"), S("GASOLINA"), S("desconto sobre item"), S("ISSQN")}, 0},
        {"summary with the QR code beside: the taxes note beside the code only", {}, {}, Resumido,
         {S("N° Série SAT 000.123.456")}, {S("X-SALADA")}, 1},
        {"an unidentified consumer is said so in the header", semConsumidor, qrAbaixo, Completo,
         {S("CPF/CNPJ Consumidor: CONSUMIDOR NÃO IDENTIFICADO")}, {S("Razão Social/Nome")}, -1},
        {"and not at all without ImprimeCPFNaoInformado", semConsumidor,
         [](TVOZaSATExtratoFortes& r) {
             r.ImprimeQRCodeLateral = false;
             r.ImprimeCPFNaoInformado = false;
         },
         Completo, {}, {S("CONSUMIDOR"), S("Consumidor")}, -1},
        {"an unidentified consumer beside the QR code", semConsumidor, {}, Completo,
         {S("Consumidor CONSUMIDOR NÃO IDENTIFICADO N° Série SAT")}, {}, -1},
        {"a name without a document beside the QR code",
         [](vovCFe::TCFe& c) { c.Dest.CNPJCPF.clear(); }, {}, Completo, {S("Consumidor JOSE DA SILVA N° Série SAT")},
         {S("NÃO IDENTIFICADO")}, -1},
        {"the document alone, without ImprimeCPFNaoInformado, in the header",
         [](vovCFe::TCFe& c) {
             c.Dest.xNome.clear();
             c.Dest.CNPJCPF = S("11222333000181");
         },
         [](TVOZaSATExtratoFortes& r) {
             r.ImprimeQRCodeLateral = false;
             r.ImprimeCPFNaoInformado = false;
         },
         Completo, {S("CPF/CNPJ Consumidor: 11.222.333/0001-81")}, {S("Razão Social")}, -1},
        {"every item adjustment, and the sale's",
         [](vovCFe::TCFe& c) {
             c.Det[1].Prod.vOutro = D("0.5");
             c.Det[1].Prod.vRatDesc = D("0.3");
             c.Det[1].Prod.vRatAcr = D("0.2");
             c.Total.ICMSTot.vOutro = D("0.5");
             c.Total.DescAcrEntr.vAcresSubtot = D("1");
         },
         {}, Completo,
         {S("48,99 acréscimo sobre item +0,50 rateio de desconto sobre subtotal -0,30 rateio de acréscimo sobre subtotal +0,20"),
          S("Total de descontos / acréscimos sobre item -0,50"), S("Desconto sobre subtotal -0,50"),
          S("Acréscimo sobre subtotal +1,00")},
         {}, -1},
        {"additions above the discounts on items", [](vovCFe::TCFe& c) { c.Total.ICMSTot.vOutro = D("3.25"); }, {},
         Completo, {S("Total de descontos / acréscimos sobre item +2,25")}, {}, -1},
        {"no item adjustments without ImprimeDescAcrescItem",
         [](vovCFe::TCFe& c) { c.Det[1].Prod.vRatAcr = D("0.2"); },
         [](TVOZaSATExtratoFortes& r) { r.ImprimeDescAcrescItem = false; }, Completo, {S("37,00 002 900")},
         {S("desconto sobre item"), S("rateio")}, -1},
        {"no adjustments at all: no gross total",
         [](vovCFe::TCFe& c) {
             c.Det[0].Prod.vDesc = D("0");
             c.Total.ICMSTot.vDesc = D("0");
             c.Total.DescAcrEntr.vDescSubtot = D("0");
         },
         {}, Completo, {S("TOTAL R$ 93,39")}, {S("Total Bruto"), S("Total de descontos"), S("Desconto sobre")}, -1},
        {"a subtotal discount alone brings the gross total",
         [](vovCFe::TCFe& c) {
             c.Det[0].Prod.vDesc = D("0");
             c.Total.ICMSTot.vDesc = D("0");
         },
         {}, Completo, {S("Total Bruto de Itens 85,99 Desconto sobre subtotal -0,50")}, {S("Total de descontos")}, -1},
        {"ISSQN deduction, also without ImprimeDescAcrescItem",
         [](vovCFe::TCFe& c) {
             c.Det[2].Imposto.ISSQN.vDeducISSQN = D("1");
             c.Det[2].Imposto.ISSQN.vBC = D("7.4");
         },
         [](TVOZaSATExtratoFortes& r) { r.ImprimeDescAcrescItem = false; }, Completo,
         {S("8,40 Dedução para ISSQN -1,00 Base de cálculo ISSQN 7,40")}, {}, -1},
        {"homologation: test banner and number 000000", {}, {}, Completo,
         {S("EXTRATO N° 000000 do CUPOM FISCAL ELETRÔNICO - SAT"), S("TESTE"), QString(45, QLatin1Char('>'))}, {}, -1},
        {"production: the sale's number, no banner", [](vovCFe::TCFe& c) { c.ide.tpAmb = taProducao; }, {}, Completo,
         {S("EXTRATO N° 000042 do CUPOM FISCAL ELETRÔNICO - SAT")}, {S("TESTE"), S(">>>")}, -1},
        {"Simples Nacional's ICMS note", [](vovCFe::TCFe& c) { c.Emit.cRegTrib = RTSimplesNacional; }, {}, Completo,
         {S("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional xCampo1-texto 1")}, {}, -1},
        {"delivery address",
         [](vovCFe::TCFe& c) {
             c.Entrega.xLgr = S("RUA B ");
             c.Entrega.nro = S("20");
             c.Entrega.xCpl = S("FUNDOS");
             c.Entrega.xBairro = S("JARDIM");
             c.Entrega.xMun = S("CAMPINAS");
             c.Entrega.UF = S("SP");
         },
         {}, Completo, {S("ENDEREÇO DE ENTREGA: RUA B, 20 FUNDOS JARDIM CAMPINAS-SP")}, {}, -1},
        {"no contributor notes without text or taxes",
         [](vovCFe::TCFe& c) {
             c.InfAdic.infCpl.clear();
             c.Total.vCFeLei12741 = D("0");
         },
         qrAbaixo, Completo, {}, {S("OBSERVAÇÕES"), S("Valor aproximado dos Tributos deste Cupom"), notaItens}, 0},
        {"the taxes alone bring the notes", [](vovCFe::TCFe& c) { c.InfAdic.infCpl.clear(); }, {}, Completo,
         {S("OBSERVAÇÕES DO CONTRIBUINTE Valor aproximado dos Tributos deste Cupom 9,88")}, {S("Mesa 12")}, -1},
        {"the taxes follow ImprimeMsgOlhoNoImposto also when the text brings the notes", {},
         [](TVOZaSATExtratoFortes& r) { r.ImprimeMsgOlhoNoImposto = false; }, Completo,
         {S("OBSERVAÇÕES DO CONTRIBUINTE Mesa 12")}, {S("Valor aproximado dos Tributos deste Cupom"), S("9,88")}, -1},
        {"two-line items", {}, [](TVOZaSATExtratoFortes& r) { r.ImprimeEmUmaLinha = false; }, Completo,
         {S("001 101 X-SALADA ESPECIAL 2 UN X 18,50 (4,21) 37,00"), S("002 900 GASOLINA COMUM 10 L X 4,899 48,99")}, {},
         -1},
        {"the GTIN in place of the code where it is filled", {}, [](TVOZaSATExtratoFortes& r) { r.ImprimeCodigoEan = true; },
         Completo, {S("001 101 X-SALADA"), S("002 7891000100103 GASOLINA")}, {S("900 GASOLINA")}, -1},
        {"the software house's lines",
         {}, [](TVOZaSATExtratoFortes& r) {
             r.Sistema = S("Sistema de Teste");
             r.Site = S("www.teste.com.br");
             r.MsgAppQRCode.clear();
         },
         Completo, {S("Sistema de Teste www.teste.com.br")}, {S("De olho na nota"), TVOZaDFeReport::SistemaPadrao()}, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        vovCFe::TCFe venda;
        venda.SetXMLString(Dados("CFe-venda.xml"));
        if (c.venda)
            c.venda(venda);
        TVOZaSATExtratoFortes recibo;
        Preparar(recibo);
        if (c.recibo)
            c.recibo(recibo);
        const QString arquivo = Exportar(recibo, c.operacao, &venda);
        const QString texto = testsupport::TextoPdf(arquivo);
        for (const QString& t : c.tem)
            EXPECT_TRUE(texto.contains(t)) << "missing: " << t.toStdString() << "\nin: " << texto.toStdString();
        for (const QString& t : c.naoTem)
            EXPECT_FALSE(texto.contains(t)) << "present: " << t.toStdString() << "\nin: " << texto.toStdString();
        if (c.notasItens >= 0) {
            EXPECT_EQ(texto.count(notaItens), c.notasItens) << texto.toStdString();
        }
        QFile::remove(arquivo);
    }
}

// One-line items have one length: a long description is cut and a short one filled, so the unit
// prices of the two items end in the same place.
TEST_F(ReciboCFeFortes, DescricaoCortadaOuCompletada)
{
    m_venda.Det[0].Prod.xProd = S("X-SALADA ESPECIAL COM BACON OVO E QUEIJO DUPLO NO PAO AUSTRALIANO");
    m_venda.Det[0].Prod.vUnCom = 4.75;
    m_venda.Det[0].Prod.qCom = D("10");
    m_venda.Det[0].Prod.uCom = S("L");
    m_venda.Det[0].Imposto.vItem12741 = D("0");
    TVOZaSATExtratoFortes recibo;
    Preparar(recibo);
    const QString arquivo = Exportar(recibo, Completo);
    const QString texto = testsupport::TextoPdf(arquivo);
    EXPECT_TRUE(texto.contains(S("001 101 X-SALADA ESPECIAL COM"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(S("AUSTRALIANO"))) << texto.toStdString();
    const QString xml = testsupport::Executar(S("pdftotext"), {S("-bbox"), arquivo, S("-")});
    auto fim = [&](const char* palavra) {
        const QRegularExpression re(S("xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">%1</word>").arg(S(palavra)));
        const QRegularExpressionMatch m = re.match(xml);
        EXPECT_TRUE(m.hasMatch()) << palavra;
        return m.captured(1).toDouble();
    };
    EXPECT_NEAR(fim("4,75"), fim("4,899"), 0.3);
    EXPECT_NEAR(fim("4,75"), fim("8,40"), 0.3);
}

// The QR codes read off the page are the key, moment, total, consumer and signature joined by "|",
// in UTF-8 behind a byte-order mark: beside the texts, under them, and none when switched off.
TEST_F(ReciboCFeFortes, TextoDoQRCode)
{
    const QString bom = QString(QChar(0xFEFF));
    // A signature as long as the device's, a total above a thousand.
    const QString assinatura = QString(344, QLatin1Char('A')).replace(0, 4, S("Zx9/"));
    m_venda.ide.assinaturaQRCODE = assinatura;
    m_venda.Total.vCFe = D("1234.5");
    const QString esperado = bom + kChaveVenda + S("|20180821193512|1234.50|11144477735|") + assinatura;
    for (const auto& [lateral, operacao] : {std::pair{true, Completo}, std::pair{false, Resumido}}) {
        SCOPED_TRACE(lateral ? "beside" : "under");
        TVOZaSATExtratoFortes recibo;
        Preparar(recibo);
        recibo.ImprimeQRCodeLateral = lateral;
        EXPECT_EQ(CodigosPdf(Exportar(recibo, operacao), S("qrcode")), QStringList{esperado});
        if (!lateral) {
            recibo.ImprimeQRCode = false;
            EXPECT_EQ(CodigosPdf(Exportar(recibo, Completo), S("qrcode")), QStringList{});
        }
    }
    // No consumer document: two separators in a row.
    m_venda.Dest.Clear();
    TVOZaSATExtratoFortes recibo;
    Preparar(recibo);
    EXPECT_EQ(CodigosPdf(Exportar(recibo, Completo), S("qrcode")),
              QStringList{bom + kChaveVenda + S("|20180821193512|1234.50||") + assinatura});
}

// The key's two halves as Code 128 barcodes, read off the page.
TEST_F(ReciboCFeFortes, BarrasDaChave)
{
    TVOZaSATExtratoFortes recibo;
    Preparar(recibo);
    QStringList venda{kChaveVenda.left(22), kChaveVenda.mid(22)};
    venda.sort();
    EXPECT_EQ(CodigosPdf(Exportar(recibo, Completo), S("code128")), venda);
    // Both keys begin alike (state, month, issuer): zbarimg reports that half once.
    ASSERT_EQ(kChaveVenda.left(22), kChaveCancelamento.left(22));
    QStringList ambos{kChaveVenda.left(22), kChaveVenda.mid(22), kChaveCancelamento.mid(22)};
    ambos.sort();
    EXPECT_EQ(CodigosPdf(Exportar(recibo, Cancelamento), S("code128")), ambos);
}

// Every two-digit value of subset C, in barcodes of 22 digits, reads back as written; the symbol is
// 11 modules a pair plus start, check and stop, and ten blank modules at each end.
TEST_F(ReciboCFeFortes, Code128CDeTodosOsPares)
{
    QString todos;
    for (int i = 0; i < 100; ++i)
        todos += QString::number(i).rightJustified(2, QLatin1Char('0'));
    // 00 to 99 and back again, so every value also stands in another place of the check sum.
    for (int i = 99; i >= 0; --i)
        todos += QString::number(i).rightJustified(2, QLatin1Char('0'));
    todos += todos.left(22 - todos.size() % 22);
    QStringList partes;
    for (qsizetype i = 0; i < todos.size(); i += 22)
        partes << todos.mid(i, 22);
    ASSERT_EQ(partes.last().size(), 22);
    for (const QString& parte : partes) {
        const QImage img = PintarCode128C(parte, 40);
        ASSERT_EQ(img.width(), 10 + 11 + 11 * 11 + 11 + 13 + 10) << parte.toStdString();
        QImage grande = img.convertToFormat(QImage::Format_RGB32).scaled(img.width() * 3, 120);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(S("barras.png"));
        ASSERT_TRUE(grande.save(arquivo));
        const QString lido = testsupport::Executar(S("zbarimg"), {S("-q"), S("--raw"), S("--nodbus"), S("-Sdisable"),
                                                                   S("-Scode128.enable"), arquivo});
        EXPECT_EQ(lido.trimmed(), parte);
    }
    // Nothing drawn for what subset C cannot hold.
    for (const char* invalido : {"", "123", "12a4"})
        EXPECT_TRUE(PintarCode128C(S(invalido), 10).isNull()) << invalido;
}

// The paper is as wide as the roll, in whole millimetres.
TEST_F(ReciboCFeFortes, LarguraDaBobina)
{
    for (const auto& [largura, mm] : {std::pair{302, 80}, std::pair{280, 74}}) {
        SCOPED_TRACE(largura);
        TVOZaSATExtratoFortes recibo;
        Preparar(recibo);
        recibo.LarguraBobina = largura;
        EXPECT_NEAR(LarguraPaginaMm(Exportar(recibo, Completo)), mm, 0.2);
        EXPECT_NEAR(LarguraPaginaMm(Exportar(recibo, Cancelamento)), mm, 0.2);
        recibo.Filtro = TVOZaSATExtratoFiltro::fiNenhum;
        recibo.ImprimirExtrato(&m_venda);
        ASSERT_FALSE(m_impressao.chamadas.isEmpty());
        EXPECT_EQ(m_impressao.chamadas.last().largura, mm);
    }
}

// The printer dialog whenever MostraSetup is set (even before a preview), its choice being where the
// receipt prints and its cancel printing nothing; never a progress window.
TEST_F(ReciboCFeFortes, EscolhaDaImpressoraSemProgresso)
{
    TVOZaSATExtratoFortes recibo;
    Preparar(recibo);
    recibo.Filtro = TVOZaSATExtratoFiltro::fiNenhum;
    recibo.MostraStatus = true;
    recibo.MostraPreview = false;
    recibo.MostraSetup = false;
    recibo.Impressora = S("CAIXA");
    recibo.ImprimirExtrato(&m_venda);
    EXPECT_EQ(m_impressao.escolhas, 0);
    recibo.MostraSetup = true;
    m_impressao.escolhida = S("TERMICA");
    recibo.ImprimirExtrato(&m_venda);
    m_impressao.escolhida.clear();
    recibo.ImprimirExtrato(&m_venda);
    recibo.MostraPreview = true;
    m_impressao.escolhida = S("TERMICA");
    recibo.ImprimirExtrato(&m_venda);
    EXPECT_EQ(m_impressao.escolhas, 3);
    ASSERT_EQ(m_impressao.chamadas.size(), 3);
    EXPECT_EQ(m_impressao.chamadas[0].impressora, S("CAIXA"));
    EXPECT_EQ(m_impressao.chamadas[1].impressora, S("TERMICA"));
    EXPECT_EQ(m_impressao.chamadas[2].operacao, S("visualizar"));
    EXPECT_TRUE(m_impressao.progressos.isEmpty());
}

// The CNPJ line shrinks a point at a time until it fits the roll, never below 6 points; a line
// still too wide then wraps and loses nothing. Measured against the company name at 8 points.
TEST_F(ReciboCFeFortes, FonteDaLinhaDoCNPJ)
{
    const struct {
        const char* IM;
        int largura;
        double pontos;
    } casos[] = {
        {"123123", 302, 8},
        {"1231231231231", 302, 7},
        {"12312312312312312312", 302, 6},
        {"123123123123123123123123123123123", 302, 6},
        {"1231231231", 280, 7},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.IM);
        m_venda.Emit.IM = S(c.IM);
        TVOZaSATExtratoFortes recibo;
        Preparar(recibo);
        recibo.LarguraBobina = c.largura;
        const QString arquivo = Exportar(recibo, Completo);
        const double razao = AlturaPalavra(arquivo, S("CNPJ:11222333000181")) / AlturaPalavra(arquivo, S("RESTAURANTE"));
        EXPECT_NEAR(razao * 8, c.pontos, 0.15);
        EXPECT_TRUE(testsupport::TextoPdf(arquivo).remove(QLatin1Char(' ')).contains(S("IM:") + S(c.IM)));
    }
}

// A cancellation numbered 42 shows 42 (the sale's number nowhere); homologation shows 000000 and the
// banner by the sale's environment. Both documents' parts, each with its own key and QR code.
TEST_F(ReciboCFeFortes, Cancelamento)
{
    m_venda.ide.tpAmb = taProducao;
    m_venda.ide.nCFe = 41;
    TVOZaSATExtratoFortes recibo;
    Preparar(recibo);
    recibo.ImprimeQRCodeLateral = false;
    QString texto = testsupport::TextoPdf(Exportar(recibo, Cancelamento));
    EXPECT_TRUE(texto.contains(S("EXTRATO N° 42 do CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(S("000042")));
    EXPECT_FALSE(texto.contains(S("TESTE")));
    for (const char* trecho :
         {"DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO CPF/CNPJ Consumidor: 111.444.777-35 Razão Social/Nome: JOSE DA SILVA "
          "TOTAL R$ 93,39 SAT N°: 000.123.456 21/08/2018 - 19:35:12 3518 0811 2223 3300 0181 5900 0123 4560 0004 2001 2345",
          "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO SAT N°: 000.123.456 21/08/2018 - 19:40:03 "
          "3518 0811 2223 3300 0181 5900 0123 4560 0004 3005 6784"})
        EXPECT_TRUE(texto.contains(S(trecho))) << trecho << "\nin: " << texto.toStdString();
    const QString bom = QString(QChar(0xFEFF));
    EXPECT_EQ(CodigosPdf(Exportar(recibo, Cancelamento), S("qrcode")),
              (QStringList{bom + kChaveVenda + S("|20180821193512|93.39|11144477735|QRASSINATURA=="),
                           bom + kChaveCancelamento + S("|20180821194003|93.39|11144477735|QRCANCELAMENTO==")}));

    m_venda.ide.tpAmb = taHomologacao;
    recibo.ImprimeQRCodeLateral = true;
    texto = testsupport::TextoPdf(Exportar(recibo, Cancelamento));
    EXPECT_TRUE(texto.contains(S("EXTRATO N° 000000 do CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO =TESTE= >>>")))
        << texto.toStdString();
    // Beside the codes: the sale's consumer and its SAT number and time, then the cancellation's.
    EXPECT_TRUE(texto.contains(S("Consumidor 111.444.777-35 - JOSE DA SILVA N° Série SAT 000.123.456 21/08/2018 - 19:35:12")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(S("N° Série SAT 000.123.456 21/08/2018 - 19:40:03"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(S("CPF/CNPJ Consumidor")));
}

// A cancellation whose sale was not found (an empty sale document) prints what the cancellation
// holds only: its issuer's header and number, the consumer's document, its key, barcodes and QR code;
// none of the sale's total, key or code.
TEST_F(ReciboCFeFortes, CancelamentoSemAVenda)
{
    vovCFe::TCFe vazia;
    for (const bool lateral : {true, false}) {
        SCOPED_TRACE(lateral ? "beside" : "under");
        TVOZaSATExtratoFortes recibo;
        Preparar(recibo);
        recibo.ImprimeQRCodeLateral = lateral;
        const QString arquivo = Exportar(recibo, Cancelamento, &vazia);
        const QString texto = testsupport::TextoPdf(arquivo);
        for (const char* t : {"SABOR E ARTE RESTAURANTE SABOR & ARTE LTDA RUA DAS FLORES, 007 CENTRO - SAO PAULO - 01001-000 "
                              "CNPJ:11222333000181 IE:111111111111 IM:123123 EXTRATO N° 42 do CUPOM FISCAL ELETRÔNICO - SAT "
                              "CANCELAMENTO",
                              "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO",
                              "3518 0811 2223 3300 0181 5900 0123 4560 0004 3005 6784", "21/08/2018 - 19:40:03"})
            EXPECT_TRUE(texto.contains(S(t))) << t << "\nin: " << texto.toStdString();
        // The consumer's document the cancellation holds, under the same rule as the sale's.
        EXPECT_EQ(texto.contains(S("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO CPF/CNPJ Consumidor: 111.444.777-35 ")), !lateral)
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(S("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO")));
        for (const char* t : {"TOTAL R$", "Razão Social", "Consumidor 111", "0004 2001 2345", "TESTE", "19:35:12"})
            EXPECT_FALSE(texto.contains(S(t))) << t << "\nin: " << texto.toStdString();
        EXPECT_EQ(CodigosPdf(arquivo, S("qrcode")),
                  QStringList{QString(QChar(0xFEFF)) + kChaveCancelamento + S("|20180821194003|93.39|11144477735|QRCANCELAMENTO==")});
        QStringList barras{kChaveCancelamento.left(22), kChaveCancelamento.mid(22)};
        barras.sort();
        EXPECT_EQ(CodigosPdf(arquivo, S("code128")), barras);
        EXPECT_EQ(testsupport::CampoPdf(arquivo, S("Title")), S("CFeCan: ") + FormatarChaveAcesso(kChaveCancelamento));
    }
}

// The file of an export: NomeDocumento, else the title's letters and digits; in PathPDF (the program
// folder's "pdf" when not set), its "SAT" sub-folder with UsaSeparadorPathPDF; ".pdf" or ".html".
TEST_F(ReciboCFeFortes, NomeDoArquivo)
{
    const QString programa = plat::PastaPrograma();
    const QString outra = m_pasta.filePath(S("saida")) + QLatin1Char('/');
    const QString venda = S("CFe") + kChaveVenda;
    const QString cancelamento = S("CFeCan") + kChaveCancelamento;
    const struct {
        const char* caso;
        QString pasta;
        QString nome;
        bool separador;
        Operacao operacao;
        TVOZaSATExtratoFiltro filtro;
        QString arquivo;
    } casos[] = {
        {"nothing set", {}, {}, false, Completo, TVOZaSATExtratoFiltro::fiPDF, programa + S("pdf/") + venda + S(".pdf")},
        {"nothing set, with the separator", {}, {}, true, Completo, TVOZaSATExtratoFiltro::fiPDF,
         programa + S("pdf/SAT/") + venda + S(".pdf")},
        {"summary, folder set", outra, {}, false, Resumido, TVOZaSATExtratoFiltro::fiPDF, outra + venda + S(".pdf")},
        {"folder set, with the separator", outra, {}, true, Completo, TVOZaSATExtratoFiltro::fiPDF,
         outra + S("SAT/") + venda + S(".pdf")},
        {"cancellation", {}, {}, false, Cancelamento, TVOZaSATExtratoFiltro::fiPDF,
         programa + S("pdf/") + cancelamento + S(".pdf")},
        {"cancellation, with the separator", outra, {}, true, Cancelamento, TVOZaSATExtratoFiltro::fiPDF,
         outra + S("SAT/") + cancelamento + S(".pdf")},
        {"a name without extension", outra, S("venda-77"), false, Completo, TVOZaSATExtratoFiltro::fiPDF,
         outra + S("venda-77.pdf")},
        {"a name with another extension, with the separator", outra, S("venda-77.xml"), true, Completo,
         TVOZaSATExtratoFiltro::fiPDF, outra + S("SAT/venda-77.pdf")},
        {"a plain page", outra, {}, false, Completo, TVOZaSATExtratoFiltro::fiHTML, outra + venda + S(".html")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TVOZaSATExtratoFortes recibo;
        if (!c.pasta.isEmpty())
            recibo.SetPathPDF(c.pasta);
        recibo.SetNomeDocumento(c.nome);
        recibo.UsaSeparadorPathPDF = c.separador;
        recibo.Filtro = c.filtro;
        switch (c.operacao) {
        case Completo: recibo.ImprimirExtrato(&m_venda); break;
        case Resumido: recibo.ImprimirExtratoResumido(&m_venda); break;
        case Cancelamento: recibo.ImprimirExtratoCancelamento(&m_venda, &m_cancelamento); break;
        }
        ASSERT_TRUE(QFileInfo(c.arquivo).isFile()) << c.arquivo.toStdString();
        if (c.filtro == TVOZaSATExtratoFiltro::fiPDF) {
            const QString titulo = testsupport::CampoPdf(c.arquivo, S("Title"));
            EXPECT_EQ(titulo, c.operacao == Cancelamento ? S("CFeCan: ") + FormatarChaveAcesso(kChaveCancelamento)
                                                         : S("CFe: ") + FormatarChaveAcesso(kChaveVenda));
        } else {
            QFile f(c.arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(html.startsWith(S("<!DOCTYPE html>")));
            for (const char* t : {"EXTRATO N° 000000 do CUPOM FISCAL ELETRÔNICO - SAT", "X-SALADA ESPECIAL", "TOTAL R$", "93,39",
                                  "RESTAURANTE SABOR &amp; ARTE LTDA", "3518 0811 2223 3300 0181 5900 0123 4560 0004 2001 2345",
                                  "data:image/png;base64,"})
                EXPECT_TRUE(html.contains(S(t))) << t;
        }
        QFile::remove(c.arquivo);
    }
    EXPECT_TRUE(m_impressao.chamadas.isEmpty());
}

// An export that cannot be prepared (here a QR code no symbol holds) raises "Erro ao gerar PDF. "
// and the cause, and writes nothing; a folder that cannot be made is refused by name.
TEST_F(ReciboCFeFortes, ErroAoGerarPdf)
{
    m_venda.ide.assinaturaQRCODE = QString(8000, QLatin1Char('Q'));
    QString causa;
    try {
        QImage img;
        PintarQRCode(TVOZaSATExtratoClass::CalcularConteudoQRCode(kChaveVenda, m_venda.ide.Emissao.dhEmi(), m_venda.Total.vCFe,
                                                                  m_venda.Dest.CNPJCPF, m_venda.ide.assinaturaQRCODE),
                     img, qrUTF8BOM);
    } catch (const EVOZaDFeException& e) {
        causa = e.mensagem();
    }
    ASSERT_FALSE(causa.isEmpty());
    for (const auto filtro : {TVOZaSATExtratoFiltro::fiPDF, TVOZaSATExtratoFiltro::fiHTML}) {
        TVOZaSATExtratoFortes recibo;
        recibo.SetPathPDF(PastaPdf());
        recibo.Filtro = filtro;
        try {
            recibo.ImprimirExtrato(&m_venda);
            ADD_FAILURE() << "written";
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(e.mensagem(), S("Erro ao gerar PDF. ") + causa);
        }
        EXPECT_FALSE(QDir(PastaPdf()).exists()) << "nothing written";
    }

    m_venda.ide.assinaturaQRCODE = S("QRASSINATURA==");
    QFile arquivo(m_pasta.filePath(S("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    TVOZaSATExtratoFortes recibo;
    recibo.SetPathPDF(m_pasta.filePath(S("arquivo/pasta")) + QLatin1Char('/'));
    recibo.Filtro = TVOZaSATExtratoFiltro::fiPDF;
    try {
        recibo.ImprimirExtrato(&m_venda);
        ADD_FAILURE() << "written";
    } catch (const EVOZaDFeException& e) {
        EXPECT_EQ(e.mensagem(), S("Erro ao gerar PDF. Diretório: ") + m_pasta.filePath(S("arquivo/pasta")) + S(" não pode ser criado"));
    }
}

// Printing and the preview go through the installed handler with the receipt's printer and copies;
// with no document given, the linked SAT component's current ones print.
TEST_F(ReciboCFeFortes, ImpressaoEPreviewPeloManipulador)
{
    TVOZaSAT sat;
    sat.CFe().SetXMLString(Dados("CFe-venda.xml"));
    sat.CFeCanc().SetXMLString(Dados("CFeCanc-autorizado.xml"));
    TVOZaSATExtratoFortes recibo;
    recibo.SetVOZaSAT(&sat);
    recibo.Impressora = S("CAIXA");
    recibo.SetNumCopias(2);
    recibo.MostraPreview = false;
    sat.Extrato()->ImprimirExtrato();
    recibo.MostraPreview = true;
    sat.Extrato()->ImprimirExtratoCancelamento();
    recibo.SetNumCopias(0);
    recibo.Impressora.clear();
    recibo.MostraPreview = false;
    recibo.ImprimirExtratoResumido();
    ASSERT_EQ(m_impressao.chamadas.size(), 3);
    EXPECT_EQ(m_impressao.chamadas[0].operacao, S("imprimir"));
    EXPECT_EQ(m_impressao.chamadas[0].relatorio, S("CFe: ") + FormatarChaveAcesso(kChaveVenda));
    EXPECT_EQ(m_impressao.chamadas[0].impressora, S("CAIXA"));
    EXPECT_EQ(m_impressao.chamadas[0].copias, 2);
    EXPECT_EQ(m_impressao.chamadas[1].operacao, S("visualizar"));
    EXPECT_EQ(m_impressao.chamadas[1].relatorio, S("CFeCan: ") + FormatarChaveAcesso(kChaveCancelamento));
    // No copies asked for keeps the engine's one.
    EXPECT_EQ(m_impressao.chamadas[2].impressora, QString());
    EXPECT_EQ(m_impressao.chamadas[2].copias, 1);
    EXPECT_TRUE(recibo.ArquivoPDF().isEmpty());

    // A program without a screen has no handler: the print fails with the report's name.
    plat::DefinirImpressaoRelatorio(nullptr);
    EXPECT_THROW(recibo.ImprimirExtrato(), plat::Erro);
    plat::DefinirImpressaoRelatorio(&m_impressao);

    TVOZaSATExtratoFortes solto;
    try {
        solto.ImprimirExtrato();
        ADD_FAILURE() << "printed without a document";
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Componente VOZaSAT não atribuído"));
    }
    EXPECT_EQ(m_impressao.chamadas.size(), 3);
}

// The receipt is set in the two pinned faces: the proportional one and the fixed-width one of the
// item lines.
TEST_F(ReciboCFeFortes, FontesFixadas)
{
    TVOZaSATExtratoFortes recibo;
    Preparar(recibo);
    const QString fontes = testsupport::FontesPdf(Exportar(recibo, Completo));
    EXPECT_TRUE(fontes.contains(S("LiberationSans"))) << fontes.toStdString();
    EXPECT_TRUE(fontes.contains(S("DejaVuSansMono"))) << fontes.toStdString();
}

// The logo, from its file or the picture the program set, on top of the issuer's texts or beside
// them; hidden with LogoVisible off or when there is none.
TEST_F(ReciboCFeFortes, Logo)
{
    QImage logo(154, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString arquivoLogo = m_pasta.filePath(S("logo.png"));
    ASSERT_TRUE(logo.save(arquivoLogo));
    auto executar = [&](const std::function<void(TVOZaSATExtratoFortes&)>& ajustar, bool* vermelho) {
        TVOZaSATExtratoFortes recibo;
        Preparar(recibo);
        ajustar(recibo);
        const QString arquivo = Exportar(recibo, Completo);
        *vermelho = testsupport::TemVermelho(arquivo);
        return testsupport::CampoPdf(arquivo, S("Page size")).section(QLatin1Char(' '), 2, 2).toDouble();
    };
    bool vermelho = false;
    const double semLogo = executar([](TVOZaSATExtratoFortes&) {}, &vermelho);
    EXPECT_FALSE(vermelho);
    const double emCima = executar(
        [&](TVOZaSATExtratoFortes& r) {
            r.Logo = arquivoLogo;
            r.ImprimeLogoLateral = false;
        },
        &vermelho);
    EXPECT_TRUE(vermelho);
    EXPECT_GT(emCima, semLogo + 30);
    const double aoLado = executar([&](TVOZaSATExtratoFortes& r) { r.SetPictureLogo(logo); }, &vermelho);
    EXPECT_TRUE(vermelho);
    EXPECT_LT(aoLado, emCima - 10);
    executar(
        [&](TVOZaSATExtratoFortes& r) {
            r.Logo = arquivoLogo;
            r.LogoVisible = false;
        },
        &vermelho);
    EXPECT_FALSE(vermelho);
    EXPECT_EQ(executar([&](TVOZaSATExtratoFortes& r) { r.Logo = m_pasta.filePath(S("nao-existe.png")); }, &vermelho), semLogo);
}
