// Reading an NF-e back into the document model, with 1, 10, 50 and 200 items (the layout's largest
// notes carry hundreds): the reader must stay linear in the document's size, so 200 items cost about
// four times 50. Beside it, libxml2's own parse of the same text into its tree, the floor a reader
// of the parsed tree stands on. Needs no database.
//
//   LerNFe/N        one 4.00 NF-e of N items (normal regime, ICMS, PIS and COFINS, billing, signature
//                   element), from its XML text to a filled model
//   ParseLibxml2/N  xmlReadMemory of the same text as UTF-8 (the tree built and freed)
//
// And a supplier's file of many small documents split and read by TNotasFiscais::LoadFromString, at
// the supplier import's cap of 10 MiB and at a tenth of it: one pass over the text makes ten times
// the text cost about ten times (a split that looked for each document's end from the start of the
// rest and copied the rest for each document cost the square: 440 s for 10 MiB).
//
//   LerArquivo/M       every document of a text of M MiB of one-item NF-e, declaration and blanks
//                      between them, into the list
//   PrimeiraDoArquivo  the first document only, of the text at the cap (the supplier import's way)
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>
#include <vovNFeR.h>
#include <vovNFeW.h>

#include "ParseLibxml2.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

QString Documento(int itens)
{
    TNFe nfe;
    nfe.infNFe.SetVersao(4.00);
    nfe.Ide.cUF = 43;
    nfe.Ide.cNF = 12345678;
    nfe.Ide.natOp = QStringLiteral("VENDA");
    nfe.Ide.modelo = 55;
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = 1234;
    nfe.Ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.cMunFG = 4314902;
    nfe.Ide.tpImp = tiRetrato;
    nfe.Ide.verProc = QStringLiteral("Kestrunova 1.0");
    nfe.Emit.CNPJCPF = QStringLiteral("12345678000195");
    nfe.Emit.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    nfe.Emit.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    nfe.Emit.EnderEmit.nro = QStringLiteral("700");
    nfe.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    nfe.Emit.EnderEmit.cMun = 4314902;
    nfe.Emit.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    nfe.Emit.EnderEmit.UF = QStringLiteral("RS");
    nfe.Emit.EnderEmit.CEP = 90020000;
    nfe.Emit.IE = QStringLiteral("0960123456");
    nfe.Emit.CRT = crtRegimeNormal;
    nfe.Dest.CNPJCPF = QStringLiteral("11222333000181");
    nfe.Dest.xNome = QStringLiteral("CLIENTE EXEMPLO S/A");
    static_cast<TEndereco&>(nfe.Dest.EnderDest) = nfe.Emit.EnderEmit;
    nfe.Dest.IE = QStringLiteral("0960654321");
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem* det = nfe.Det.New();
        det->Prod.nItem = i;
        det->Prod.cProd = QString::number(i);
        det->Prod.cEAN = QStringLiteral("SEM GTIN");
        det->Prod.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA COM SALADA");
        det->Prod.NCM = QStringLiteral("21069090");
        det->Prod.CFOP = QStringLiteral("5102");
        det->Prod.uCom = QStringLiteral("UN");
        det->Prod.qCom = plat::Decimal(2);
        det->Prod.vUnCom = 27.9;
        det->Prod.vProd = D("55.80");
        det->Prod.cEANTrib = det->Prod.cEAN;
        det->Prod.uTrib = QStringLiteral("UN");
        det->Prod.qTrib = plat::Decimal(2);
        det->Prod.vUnTrib = 27.9;
        det->infAdProd = QStringLiteral("SEM CEBOLA");
        TICMS& icms = det->Imposto.ICMS;
        icms.CST = cst00;
        icms.modBC = dbiValorOperacao;
        icms.vBC = D("55.80");
        icms.pICMS = D("17");
        icms.vICMS = D("9.49");
        det->Imposto.PIS.CST = pis01;
        det->Imposto.PIS.vBC = D("55.80");
        det->Imposto.PIS.pPIS = D("0.65");
        det->Imposto.PIS.vPIS = D("0.36");
        det->Imposto.COFINS.CST = cof01;
        det->Imposto.COFINS.vBC = D("55.80");
        det->Imposto.COFINS.pCOFINS = D("3");
        det->Imposto.COFINS.vCOFINS = D("1.67");
    }
    nfe.Total.ICMSTot.vProd = D("55.80") * plat::Decimal(itens);
    nfe.Total.ICMSTot.vNF = nfe.Total.ICMSTot.vProd;
    nfe.Cobr.Fat.nFat = QStringLiteral("1234");
    nfe.Cobr.Fat.vOrig = nfe.Total.ICMSTot.vNF;
    nfe.Cobr.Fat.vLiq = nfe.Total.ICMSTot.vNF;
    for (int i = 1; i <= 3; ++i) {
        TDupCollectionItem* dup = nfe.Cobr.Dup.New();
        dup->nDup = QStringLiteral("00%1").arg(i);
        dup->dVenc = QDateTime(QDate(2024, 3 + i, 5), QTime(0, 0));
        dup->vDup = D("1.00");
    }
    TpagCollectionItem* p = nfe.pag.New();
    p->tPag = fpBoletoBancario;
    p->vPag = nfe.Total.ICMSTot.vNF;
    nfe.Transp.modFrete = mfContaDestinatario;
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = QString(344, QLatin1Char('B'));
    nfe.signature.X509Certificate = QString(1800, QLatin1Char('C'));
    TNFeW w(nfe);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

void LerNFe(benchmark::State& state)
{
    const int itens = int(state.range(0));
    const QString xml = Documento(itens);
    for (auto _ : state) {
        TNFe nfe;
        TNFeR r(nfe);
        r.Leitor.Arquivo = xml;
        r.LerXml();
        if (nfe.Det.Count() != itens)
            state.SkipWithError("items lost");
        benchmark::DoNotOptimize(nfe.Det.Count());
    }
    state.counters["bytes"] = double(xml.toUtf8().size());
}
BENCHMARK(LerNFe)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void ParseLibxml2(benchmark::State& state)
{
    MedirParseLibxml2(state, Documento(int(state.range(0))).toUtf8());
}
BENCHMARK(ParseLibxml2)->Arg(200)->Unit(benchmark::kMicrosecond);

constexpr qsizetype kLimiteImportacao = 10 * 1024 * 1024;

// One-item NF-e one after another, blanks between them, as many as fit in `bytes` of UTF-8.
QString Arquivo(qsizetype bytes, qsizetype& documentos)
{
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const QString documento = RemoverDeclaracaoXml(Documento(1)) + QStringLiteral("\r\n");
    const qsizetype tamanho = documento.toUtf8().size();
    documentos = (bytes - declaracao.size()) / tamanho;
    QString texto = declaracao;
    texto.reserve(declaracao.size() + documentos * documento.size());
    for (qsizetype i = 0; i < documentos; ++i)
        texto += documento;
    return texto;
}

void LerArquivo(benchmark::State& state)
{
    qsizetype documentos = 0;
    const QString texto = Arquivo(kLimiteImportacao / 10 * state.range(0), documentos);
    for (auto _ : state) {
        TVOZaNFe nfe;
        nfe.NotasFiscais().LoadFromString(texto);
        if (nfe.NotasFiscais().Count() != documentos)
            state.SkipWithError("documents lost");
    }
    state.counters["documentos"] = double(documentos);
    state.counters["bytes"] = double(texto.toUtf8().size());
}
BENCHMARK(LerArquivo)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void PrimeiraDoArquivo(benchmark::State& state)
{
    qsizetype documentos = 0;
    const QString texto = Arquivo(kLimiteImportacao, documentos);
    for (auto _ : state) {
        TVOZaNFe nfe;
        nfe.NotasFiscais().LoadFromString(texto, false, 1);
        if (nfe.NotasFiscais().Count() != 1)
            state.SkipWithError("no document");
    }
}
BENCHMARK(PrimeiraDoArquivo)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
