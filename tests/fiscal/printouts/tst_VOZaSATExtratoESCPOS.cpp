// The CF-e receipts as POS-printer tag text: whole receipts against golden buffers (files beside
// dados/extrato_escpos; KESTRUNOVA_GRAVAR_DADOS=1 rewrites them), and the layout rules one by one: item
// lines, numbers, the header's parts, barcodes by printer, the summary's notes, the end, document
// texts that look like tags, and the MF-e's plain text.
#include <CaminhosTeste.h>
#include <VOZaSATExtratoESCPOS.h>

#include <VOZaSATErro.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>

#include "TextoTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <Dourado.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString S(const char* texto) { return QString::fromUtf8(texto); }
plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

QString Pasta() { return CaminhoTeste(); }

QString MensagemDe(const std::function<void()>& chamar)
{
    try {
        chamar();
    } catch (const EVOZaSATErro& e) {
        return e.mensagem();
    }
    ADD_FAILURE() << "no EVOZaSATErro raised";
    return QString();
}

// One buffer line a text line; the line breaks inside a buffer line shown as "↵" and bare line
// feeds as "␊", so the file reads as the receipt.
QString Legivel(const QStringList& linhas)
{
    QString r;
    for (QString l : linhas) {
        l.replace(S("\r\n"), S("↵\n    "));
        l.replace(QLatin1Char('\n'), QLatin1Char('\x01'));
        l.replace(S("\x01    "), S("\n    "));
        l.replace(QLatin1Char('\x01'), S("␊"));
        r += l + QLatin1Char('\n');
    }
    return r;
}

const QString CHAVE = S("35180811222333000181590001234560000420012345");
const QString CHAVE_CANC = S("35180811222333000181590001234560000430012340");

class ExtratoESCPOS : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        UsarModelo(TVOZaPosPrinterModelo::ppEscPosEpson);
        ASSERT_TRUE(cfe.LoadFromFile(Pasta() + S("/../cfe/dados/CFe-autorizado.xml")));
        cfe.ide.tpAmb = taProducao;
        Cancelamento(canc);
        extrato.SetPosPrinter(&printer);
        extrato.SetVOZaSAT(&sat);
        extrato.Site = S("www.kestrunova.com.br");
    }

    void UsarModelo(TVOZaPosPrinterModelo modelo)
    {
        printer.SetModelo(modelo);
        printer.SetPorta(S("FILE:") + m_pasta.filePath(S("impressora.prn")));
        printer.OnEnviarStringDevice = [this](const QByteArray& s, bool& tratado) {
            enviado += s;
            tratado = true;
        };
        // The buffer as it stood last before the print emptied it.
        printer.Buffer().OnMudou = [this, seguinte = printer.Buffer().OnMudou] {
            if (printer.Buffer().Count() > 0) {
                buffer.clear();
                for (const QByteArray& l : printer.Buffer().Linhas())
                    buffer << TVOZaPosPrinter::AnsiParaTexto(l);
            }
            if (seguinte)
                seguinte();
        };
    }

    static void Cancelamento(vovCFeCanc::TCFeCanc& c)
    {
        c.infCFe.ID = CHAVE_CANC;
        c.infCFe.chCanc = S("CFe") + CHAVE;
        c.ide.cUF = 35;
        c.ide.nserieSAT = 123456;
        c.ide.nCFe = 43;
        c.ide.SetdEmi(QDate(2018, 8, 21));
        c.ide.SethEmi(QTime(19, 40, 5));
        c.ide.assinaturaQRCODE = S("QRCANC==");
        c.Emit.CNPJ = S("11222333000181");
        c.Emit.xNome = S("RESTAURANTE SABOR & ARTE LTDA");
        c.Emit.xFant = S("SABOR E ARTE");
        c.Emit.EnderEmit.xLgr = S("RUA DAS FLORES");
        c.Emit.EnderEmit.nro = S("007");
        c.Emit.EnderEmit.xBairro = S("CENTRO");
        c.Emit.EnderEmit.xMun = S("SAO PAULO");
        c.Emit.EnderEmit.CEP = 1001000;
        c.Emit.IE = S("111111111111");
        c.Emit.IM = S("123123");
        c.Dest.CNPJCPF = S("11144477735");
        c.Total.vCFe = D("93.39");
    }

    void Normal()
    {
        extrato.ImprimeQRCodeLateral = false;
        extrato.ImprimeLogoLateral = false;
    }

    QString Completo()
    {
        buffer.clear();
        extrato.ImprimirExtrato(&cfe);
        return Legivel(buffer);
    }
    QString Resumido()
    {
        buffer.clear();
        extrato.ImprimirExtratoResumido(&cfe);
        return Legivel(buffer);
    }
    QString Cancelado()
    {
        buffer.clear();
        extrato.ImprimirExtratoCancelamento(&cfe, &canc);
        return Legivel(buffer);
    }
    // The buffer line that starts with the text, or empty.
    QString LinhaQueComeca(const QString& inicio) const
    {
        for (const QString& l : buffer)
            if (l.startsWith(inicio))
                return l;
        return QString();
    }
    bool Contem(const QString& trecho) const
    {
        for (const QString& l : buffer)
            if (l.contains(trecho))
                return true;
        return false;
    }

    QTemporaryDir m_pasta;
    TVOZaPosPrinter printer;
    TVOZaSAT sat;
    TVOZaSATExtratoESCPOS extrato;
    vovCFe::TCFe cfe;
    vovCFeCanc::TCFeCanc canc;
    QStringList buffer;
    QByteArray enviado;
};

}  // namespace

// ---- Whole receipts -------------------------------------------------------------------------------

TEST_F(ExtratoESCPOS, GoldenCompletoNormal)
{
    Normal();
    EXPECT_DOURADO(Completo(), "extrato_escpos/completo_normal.txt");
    EXPECT_EQ(printer.Buffer().Count(), 0) << "the buffer was printed";
    EXPECT_TRUE(enviado.contains("SABOR E ARTE"));
}

TEST_F(ExtratoESCPOS, GoldenCompletoLateral)
{
    EXPECT_DOURADO(Completo(), "extrato_escpos/completo_lateral.txt");
}

TEST_F(ExtratoESCPOS, GoldenResumido)
{
    Normal();
    EXPECT_DOURADO(Resumido(), "extrato_escpos/resumido_normal.txt");
    extrato.ImprimeQRCodeLateral = true;
    extrato.ImprimeLogoLateral = true;
    EXPECT_DOURADO(Resumido(), "extrato_escpos/resumido_lateral.txt");
}

TEST_F(ExtratoESCPOS, GoldenCancelamento)
{
    Normal();
    EXPECT_DOURADO(Cancelado(), "extrato_escpos/cancelamento_normal.txt");
    extrato.ImprimeQRCodeLateral = true;
    extrato.ImprimeLogoLateral = true;
    EXPECT_DOURADO(Cancelado(), "extrato_escpos/cancelamento_lateral.txt");
}

TEST_F(ExtratoESCPOS, GoldenHomologacao)
{
    Normal();
    cfe.ide.tpAmb = taHomologacao;
    EXPECT_DOURADO(Completo(), "extrato_escpos/completo_homologacao.txt");
    // The number is zeros on the cancellation too, the banner from the sale's environment.
    Cancelado();
    EXPECT_EQ(LinhaQueComeca(S("</ce><c><n>EXTRATO No.")),
              S("</ce><c><n>EXTRATO No. <e>000000</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>"));
    EXPECT_TRUE(buffer.contains(S(" = T E S T E =")));
    cfe.ide.tpAmb = taProducao;
    Cancelado();
    EXPECT_EQ(LinhaQueComeca(S("</ce><c><n>EXTRATO No.")),
              S("</ce><c><n>EXTRATO No. <e>000043</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>"));
    EXPECT_FALSE(buffer.contains(S(" = T E S T E =")));
}

// A printer without page mode nor Code 128 C: no lateral modes whatever the options, barcodes in
// two "<code128>" lines; items in two lines with their GTIN, and no cut.
TEST_F(ExtratoESCPOS, GoldenBematechDuasLinhas)
{
    UsarModelo(TVOZaPosPrinterModelo::ppEscBematech);
    extrato.ImprimeEmUmaLinha = false;
    extrato.ImprimeCodigoEan = true;
    printer.CortaPapel = false;
    EXPECT_DOURADO(Completo(), "extrato_escpos/bematech_duas_linhas.txt");
}

// The sale's file was lost: the header from the cancellation, then its own data and the end.
TEST_F(ExtratoESCPOS, GoldenCancelamentoSemVenda)
{
    Normal();
    vovCFe::TCFe vazia;
    buffer.clear();
    extrato.ImprimirExtratoCancelamento(&vazia, &canc);
    EXPECT_DOURADO(Legivel(buffer), "extrato_escpos/cancelamento_sem_venda.txt");
}

// ---- Layout rules ---------------------------------------------------------------------------------

TEST_F(ExtratoESCPOS, CabecalhoDosItensEspalhado)
{
    Normal();
    Completo();
    // 42 characters and 7 separators over 64 columns: 22 blanks, the last separator one more.
    EXPECT_EQ(LinhaQueComeca(S("</ae><c>#")),
              S("</ae><c>#   COD   DESC   QTD   UN   VL UN R$   (VL TR R$)*    VL ITEM R$"));
    const int C = printer.ColunasFonteCondensada();
    ASSERT_EQ(C, 64);
    // Label flush left, amount flush right.
    EXPECT_EQ(LinhaQueComeca(S("Dinheiro")), S("Dinheiro") + QString(48 - 8 - 5, QLatin1Char(' ')) + S("50,00"));
}

TEST_F(ExtratoESCPOS, ItemEmUmaLinhaTemAsColunasDaFonte)
{
    Normal();
    const int C = printer.ColunasFonteCondensada();
    const struct {
        const char* caso;
        const char* descricao;
        int colunasDeCodigo;
        bool exato;
    } casos[] = {
        {"curta, completada com brancos", "PAO", 3, true},
        {"longa, cortada", "DESCRICAO MUITO MAIS LONGA DO QUE CABE NA LINHA DO CUPOM", 3, true},
        // The fixed parts alone pass the width: no description and a longer line.
        {"sem espaco", "PAO", 60, false},
    };
    for (const auto& c : casos) {
        cfe.Det[0].Prod.xProd = S(c.descricao);
        cfe.Det[0].Prod.cProd = QString(c.colunasDeCodigo, QLatin1Char('7'));
        Completo();
        const QString linha = LinhaQueComeca(S("</ae><c>001 ")).mid(8);
        if (c.exato) {
            EXPECT_EQ(linha.size(), C) << c.caso;
            EXPECT_TRUE(linha.contains(S(c.descricao).left(10))) << c.caso;
        } else {
            EXPECT_GT(linha.size(), C) << c.caso;
            EXPECT_FALSE(linha.contains(S(c.descricao))) << c.caso;
        }
    }
}

TEST_F(ExtratoESCPOS, QuantidadesEPrecos)
{
    Normal();
    const struct {
        const char* quantidade;
        double preco;
        bool combustivel;
        const char* esperado;
    } casos[] = {
        {"2", 18.5, false, " 2 UN X 18,50 "},
        {"2.5", 18.5, false, " 2,50 UN X 18,50 "},
        {"1", 5.899, true, " 1 UN X 5,899 "},
        {"1", 1234.5, false, " 1 UN X 1.234,50 "},
    };
    for (const auto& c : casos) {
        cfe.Det[0].Prod.qCom = D(c.quantidade);
        cfe.Det[0].Prod.vUnCom = c.preco;
        cfe.Det[0].Prod.EhCombustivel = c.combustivel;
        Completo();
        EXPECT_TRUE(LinhaQueComeca(S("</ae><c>001 ")).contains(S(c.esperado)))
            << c.esperado << " in " << LinhaQueComeca(S("</ae><c>001 ")).toStdString();
    }
}

TEST_F(ExtratoESCPOS, InscricaoMunicipal)
{
    Normal();
    const struct {
        const char* im;
        const char* esperado;
    } casos[] = {
        {"0", "</ce><c>CNPJ:11.222.333/0001-81 IE:111111111111"},
        {"", "</ce><c>CNPJ:11.222.333/0001-81 IE:111111111111"},
        {"0 ", "</ce><c>CNPJ:11.222.333/0001-81 IE:111111111111 IM:0"},
        {" 123 ", "</ce><c>CNPJ:11.222.333/0001-81 IE:111111111111 IM:123"},
    };
    for (const auto& c : casos) {
        cfe.Emit.IM = S(c.im);
        Completo();
        EXPECT_EQ(LinhaQueComeca(S("</ce><c>CNPJ:")), S(c.esperado)) << "IM \"" << c.im << "\"";
    }
}

TEST_F(ExtratoESCPOS, CodigoDeBarrasPorImpressora)
{
    Normal();
    const QString umaLinha = S("<code128c>") + CHAVE + S("</code128c>");
    const QString primeira = S("<code128c>") + CHAVE.left(22) + S("</code128c>");
    const QString umaCanc = S("<code128c>") + CHAVE_CANC + S("</code128c>");
    // 48 columns leave room for 44 digits.
    Cancelado();
    EXPECT_TRUE(buffer.contains(umaLinha));
    EXPECT_TRUE(buffer.contains(umaCanc));

    // 40 columns don't: the sale's barcode goes in two lines, the cancellation's stays in one.
    printer.ColunasFonteNormal = 40;
    Cancelado();
    EXPECT_TRUE(buffer.contains(primeira));
    EXPECT_TRUE(buffer.contains(S("<code128c>") + CHAVE.mid(22) + S("</code128c>")));
    EXPECT_TRUE(buffer.contains(umaCanc));
    extrato.ImprimeChaveEmUmaLinha = rSim;
    Cancelado();
    EXPECT_TRUE(buffer.contains(umaLinha));
    extrato.ImprimeChaveEmUmaLinha = rNao;
    printer.ColunasFonteNormal = 48;
    Cancelado();
    EXPECT_TRUE(buffer.contains(primeira));
    EXPECT_TRUE(buffer.contains(S("<code128c>") + CHAVE_CANC.left(22) + S("</code128c>")));

    // The key in groups of four while it fits the condensed columns, else its bare digits.
    EXPECT_TRUE(buffer.contains(S("</ce><c>3518 0811 2223 3300 0181 5900 0123 4560 0004 2001 2345")));
    printer.ColunasFonteNormal = 32;
    Cancelado();
    EXPECT_TRUE(buffer.contains(S("</ce><c>") + CHAVE));
    EXPECT_TRUE(buffer.contains(S("<c>") + CHAVE_CANC));

    // Without Code 128 C: "<code128>", and automatic means two lines.
    UsarModelo(TVOZaPosPrinterModelo::ppEscDaruma);
    extrato.ImprimeChaveEmUmaLinha = rAuto;
    Cancelado();
    EXPECT_TRUE(buffer.contains(S("<code128>") + CHAVE.left(22) + S("</code128>")));
    EXPECT_TRUE(buffer.contains(S("<code128>") + CHAVE_CANC.left(22) + S("</code128>")));
    EXPECT_FALSE(Contem(S("<code128c>")));
}

TEST_F(ExtratoESCPOS, ResumidoSoCitaOsTributosDoItemAoLadoDoQRCode)
{
    const QString nota = S("*Valor aproximado dos tributos do item");
    Normal();
    Resumido();
    EXPECT_FALSE(Contem(nota));
    Completo();
    EXPECT_TRUE(buffer.contains(S("<c>") + nota));
    extrato.ImprimeQRCodeLateral = true;
    Resumido();
    EXPECT_FALSE(buffer.contains(S("<c>") + nota));
    EXPECT_TRUE(Contem(S("*Valor aproximado dos tributos"))) << "beside the QR code";
}

TEST_F(ExtratoESCPOS, LogoLateralTemAoMenos230Pontos)
{
    extrato.ImprimeQRCodeLateral = false;
    cfe.Emit.xFant.clear();
    cfe.Emit.xNome = S("A");
    cfe.Emit.EnderEmit = vovCFe::TenderEmit();
    Completo();
    const QString primeira = LinhaQueComeca(S("</zera><mp>"));
    EXPECT_TRUE(primeira.contains(S("<mp_altura>230</mp_altura>"))) << primeira.toStdString();
    // The logo off in the printer: the plain header.
    printer.ConfigLogo.IgnorarLogo = true;
    Completo();
    EXPECT_EQ(buffer.first(), S("</zera></ce></logo>"));
}

TEST_F(ExtratoESCPOS, FimSemSistemaNemSite)
{
    Normal();
    extrato.Sistema.clear();
    extrato.Site.clear();
    Completo();
    EXPECT_EQ(buffer.last(), S("</corte>"));
    EXPECT_NE(buffer[buffer.size() - 2], S("</linha_simples>"));
    printer.CortaPapel = false;
    Completo();
    EXPECT_EQ(buffer.last(), S("</pular_linhas>"));
    extrato.Site = S("www.exemplo.com");
    Completo();
    EXPECT_EQ(buffer[buffer.size() - 2], S("</ce><c>www.exemplo.com"));
    EXPECT_EQ(buffer[buffer.size() - 3], S("</linha_simples>"));
}

TEST_F(ExtratoESCPOS, ConsumidorSemDocumentoNemNome)
{
    Normal();
    cfe.Dest.CNPJCPF.clear();
    cfe.Dest.xNome.clear();
    Completo();
    EXPECT_TRUE(buffer.contains(S("CPF/CNPJ do Consumidor: CONSUMIDOR NÃO IDENTIFICADO")));
    extrato.ImprimeCPFNaoInformado = false;
    Completo();
    EXPECT_FALSE(Contem(S("Consumidor")));
    // The closing rule of the consumer part is gone too: the items' header follows the number.
    const qsizetype numero = buffer.indexOf(LinhaQueComeca(S("</ce><c><n>EXTRATO")));
    EXPECT_EQ(buffer[numero + 1], S("</ae><c>#   COD   DESC   QTD   UN   VL UN R$   (VL TR R$)*    VL ITEM R$"));
}

TEST_F(ExtratoESCPOS, QuebraDeTextoLongo)
{
    Normal();
    // A word longer than the width is cut at it; ";" breaks the line.
    cfe.InfAdic.infCpl = QString(70, QLatin1Char('A')) + S(";fim  da linha");
    Completo();
    EXPECT_EQ(LinhaQueComeca(S("<c>AAAA")), S("<c>") + QString(64, QLatin1Char('A')) + S("\r\nAAAAAA\r\nfim  da linha"));
}

// ---- Document texts that look like tags ------------------------------------------------------------

TEST_F(ExtratoESCPOS, ProdutoComNomeDeTagNaoCorta)
{
    Normal();
    cfe.Det[0].Prod.xProd = S("</corte>");
    cfe.Det[1].Prod.xProd = S("A</ignorar_tags><n>B");
    cfe.Det[2].Prod.uCom = S("U|N");
    Completo();
    const QString item1 = LinhaQueComeca(S("</ae><c>001 "));
    EXPECT_TRUE(item1.contains(S("<<ignorar_tags>/corte></ignorar_tags>"))) << item1.toStdString();
    // The block's own closing tag in a text: the block closes, the "<" stands alone, a new one opens.
    const QString item2 = LinhaQueComeca(S("</ae><c>002 "));
    EXPECT_TRUE(item2.contains(S("<ignorar_tags>A</ignorar_tags><<ignorar_tags>/ignorar_tags><n>B")))
        << item2.toStdString();
    // Widths count what prints: the one-line item is still exactly C long once the markup is out.
    QString impresso = item1.mid(8);
    impresso.remove(S("<ignorar_tags>")).remove(S("</ignorar_tags>"));
    EXPECT_EQ(impresso.size(), 64) << impresso.toStdString();
    // A "|" in a document text never spreads the line.
    EXPECT_TRUE(LinhaQueComeca(S("</ae><c>003 ")).contains(S(" U|N X ")));

    // What the printer made of it: one cut (the receipt's), the texts printed as they are.
    const QByteArray corte = printer.PosPrinter().Cmd.CorteTotal;
    ASSERT_FALSE(corte.isEmpty());
    EXPECT_EQ(enviado.count(corte), 1);
    EXPECT_TRUE(enviado.contains("</corte>"));
    EXPECT_TRUE(enviado.contains("A</ignorar_tags><n>B"));
}

// ---- Printer, copies and failures ------------------------------------------------------------------

TEST_F(ExtratoESCPOS, SemImpressoraNadaEEscrito)
{
    TVOZaSATExtratoESCPOS semImpressora;
    for (const auto& chamar : std::initializer_list<std::function<void()>>{
             [&] { semImpressora.ImprimirExtrato(&cfe); },
             [&] { semImpressora.ImprimirExtratoResumido(&cfe); },
             [&] { semImpressora.ImprimirExtratoCancelamento(&cfe, &canc); },
             [&] { semImpressora.GerarImpressaoFiscalMFe(&cfe); }})
        EXPECT_EQ(MensagemDe(chamar), S("Componente PosPrinter não associado"));
    // No document and no SAT component: the base's message, before the printer is looked at.
    EXPECT_EQ(MensagemDe([&] { semImpressora.ImprimirExtratoCancelamento(&cfe); }), S("Componente VOZaSAT não atribuído"));

    // The printer gone, the link is cleared.
    auto outra = std::make_unique<TVOZaPosPrinter>();
    semImpressora.SetPosPrinter(outra.get());
    EXPECT_EQ(semImpressora.PosPrinter(), outra.get());
    outra.reset();
    EXPECT_EQ(semImpressora.PosPrinter(), nullptr);
}

TEST_F(ExtratoESCPOS, CopiasEDocumentoDoComponente)
{
    Normal();
    extrato.SetNumCopias(2);
    sat.CFe().SetXMLString(cfe.AsXMLString());
    sat.CFe().ide.tpAmb = taProducao;
    // The component prints through its receipt with no document: its own sale.
    sat.Extrato()->ImprimirExtrato();
    EXPECT_EQ(extrato.CFe(), &sat.CFe());
    EXPECT_EQ(enviado.count("3518 0811 2223 3300 0181 5900 0123 4560 0004 2001 2345"), 2) << "two copies";
    EXPECT_EQ(printer.Buffer().Count(), 0);
}

// ---- MF-e plain text -------------------------------------------------------------------------------

TEST_F(ExtratoESCPOS, GoldenTextoMFe)
{
    cfe.Det[0].Prod.xProd = S("X-SALADA <ESPECIAL>");
    printer.Buffer().Add(QByteArray("linha de outro cupom"));
    const QString texto = extrato.GerarImpressaoFiscalMFe(&cfe);
    EXPECT_TRUE(texto.endsWith(S("\r\n")));
    EXPECT_DOURADO(QString(texto).replace(S("\r\n"), S("\n")), "extrato_escpos/texto_mfe.txt");
    EXPECT_TRUE(extrato.ImprimeQRCode) << "restored";
    EXPECT_EQ(printer.Buffer().Count(), 1) << "the buffer is left as it was";
    EXPECT_TRUE(enviado.isEmpty()) << "nothing printed";
    EXPECT_TRUE(texto.contains(S("X-SALADA <ESPECIAL>")));
    EXPECT_FALSE(texto.contains(S("</"))) << "no tag left";
}

TEST_F(ExtratoESCPOS, TextoMFeSemCFe)
{
    vovCFe::TCFe vazia;
    EXPECT_EQ(MensagemDe([&] { extrato.GerarImpressaoFiscalMFe(&vazia); }), S("Nenhum CFe carregado na memória"));
    EXPECT_TRUE(extrato.ImprimeQRCode);
    EXPECT_EQ(extrato.LayOut(), lCompleto);
    // The linked component's sale, empty too.
    EXPECT_EQ(MensagemDe([&] { extrato.GerarImpressaoFiscalMFe(); }), S("Nenhum CFe carregado na memória"));
    extrato.ImprimeQRCode = false;
    extrato.GerarImpressaoFiscalMFe(&cfe);
    EXPECT_FALSE(extrato.ImprimeQRCode) << "restored to what it was";
}

// ---- Optional parts -------------------------------------------------------------------------------

TEST_F(ExtratoESCPOS, AjustesDoItemEDoTotal)
{
    Normal();
    vovCFe::TProd& p = cfe.Det[0].Prod;
    p.vDesc = D("0");
    p.vOutro = D("1.5");
    p.vRatDesc = D("0.25");
    p.vRatAcr = D("0.1");
    cfe.Det[2].Imposto.ISSQN.vDeducISSQN = D("0.4");
    cfe.Total.ICMSTot.vDesc = D("0");
    cfe.Total.ICMSTot.vOutro = D("1.5");
    cfe.Total.DescAcrEntr.vDescSubtot = D("0");
    cfe.Total.DescAcrEntr.vAcresSubtot = D("2");
    Completo();
    const QStringList esperadas = {
        S("</ae><c>001 101 X-SALADA ESPECIAL              2 UN X 18,50 (4,21) 37,00"),
        S("</ae><c>acréscimo sobre item                                       +1,50"),
        S("</ae><c>rateio de desconto sobre subtotal                          -0,25"),
        S("</ae><c>rateio de acréscimo sobre subtotal                         +0,10"),
        S(" "),
    };
    const qsizetype i = buffer.indexOf(esperadas.first());
    ASSERT_GE(i, 0);
    EXPECT_EQ(buffer.mid(i, esperadas.size()), esperadas);
    // The ISSQN deduction prints whatever the option says; the last item has no blank after it.
    extrato.ImprimeDescAcrescItem = false;
    Completo();
    const qsizetype servico = buffer.indexOf(LinhaQueComeca(S("</ae><c>003 ")));
    EXPECT_EQ(buffer.mid(servico + 1, 3),
              QStringList({S("</ae><c>dedução para ISSQN                                         -0,40"),
                           S("</ae><c>base de cálculo ISSQN                                       8,40"),
                           S("</ae><c> ")}));
    EXPECT_FALSE(Contem(S("acréscimo sobre item")));
    EXPECT_TRUE(buffer.contains(S("Total de descontos/acréscimos sobre item                   +1,50")));
    EXPECT_TRUE(buffer.contains(S("Acréscimo sobre subtotal                                   +2,00")));
    EXPECT_FALSE(Contem(S("Desconto sobre subtotal")));

    // Nothing to adjust: no gross total.
    cfe.Total.ICMSTot.vOutro = D("0");
    cfe.Total.DescAcrEntr.vAcresSubtot = D("0");
    Completo();
    EXPECT_FALSE(Contem(S("Total Bruto de Itens")));
}

TEST_F(ExtratoESCPOS, EntregaSimplesENotas)
{
    Normal();
    cfe.Entrega.xLgr = S(" AVENIDA PAULISTA ");
    cfe.Entrega.nro = S("1000");
    cfe.Entrega.xCpl = S("CONJ 12");
    cfe.Entrega.xBairro = S("BELA VISTA");
    cfe.Entrega.xMun = S("SAO PAULO");
    cfe.Entrega.UF = S("SP");
    cfe.Emit.cRegTrib = RTSimplesNacional;
    cfe.obsFisco.Clear();
    cfe.InfAdic.infCpl.clear();
    extrato.ImprimeMsgOlhoNoImposto = false;
    Completo();
    const qsizetype troco = buffer.indexOf(LinhaQueComeca(S("Troco R$")));
    EXPECT_EQ(buffer.mid(troco + 1, 4),
              QStringList({S("</ae><c> "), S("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional"), S("</ae><c> "),
                           S("<n>ENDEREÇO DE ENTREGA:</n> AVENIDA PAULISTA , 1000 CONJ 12 BELA VISTA\r\nSAO PAULO-SP")}));
    // No notes and no taxes to show: no observations block.
    EXPECT_FALSE(Contem(S("OBSERVAÇÕES DO CONTRIBUINTE")));

    // Nothing of the address filled: no block.
    cfe.Entrega = vovCFe::TEntrega();
    cfe.Entrega.UF = S("SP");
    Completo();
    EXPECT_FALSE(Contem(S("ENTREGA")));
}

TEST_F(ExtratoESCPOS, ConsumidorAoLadoDoQRCode)
{
    const struct {
        const char* documento;
        const char* nome;
        bool naoInformado;
        const char* esperado;
    } casos[] = {
        {"11144477735", "", true, "<n>Consumidor:</n> 111.444.777-35↵"},
        {"", "", true, "<n>Consumidor:</n> NÃO IDENTIFICADO↵"},
        {"", "ANA", false, "<n>Consumidor:</n> ANA↵"},
        {"", "", false, "<n>No.Série do SAT:</n>"},
    };
    for (const auto& c : casos) {
        cfe.Dest.CNPJCPF = S(c.documento);
        cfe.Dest.xNome = S(c.nome);
        extrato.ImprimeCPFNaoInformado = c.naoInformado;
        const QString texto = Completo();
        EXPECT_TRUE(texto.contains(S("</ce><c>") + S(c.esperado))) << c.esperado << "\n" << texto.toStdString();
    }
}
