// Writing an NFC-e as the counter issues it (Simples Nacional, items with PIS and COFINS, cash
// payment, QR code and signature element), with 1 and with 10 items. Needs no database.
//
//   EscreverNFCe/1    one document of one item, key and all
//   EscreverNFCe/10   one document of ten items
//   EscreverTXT/99    the same note with its TXT form, 99 items
//   EscreverTXT/990   and 990 items: ten times the items should take about ten times as long
#include <vovAuxiliar.h>
#include <vovNFeW.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Fills an NFC-e with the given number of items. Items are appended, so it expects a note that has
// none yet: a second call on the same note would add to the first call's items.
void Preencher(TNFe& nfe, int itens)
{
    nfe.infNFe.SetVersao(4.00);
    nfe.Ide.cUF = 43;
    nfe.Ide.cNF = 12345678;
    nfe.Ide.natOp = QStringLiteral("VENDA");
    nfe.Ide.modelo = 65;
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = 1234;
    nfe.Ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.cMunFG = 4314902;
    nfe.Ide.tpImp = tiNFCe;
    nfe.Ide.indFinal = cfConsumidorFinal;
    nfe.Ide.indPres = pcPresencial;
    nfe.Ide.verProc = QStringLiteral("Kestrunova 1.0");
    nfe.Emit.CNPJCPF = QStringLiteral("12345678000195");
    nfe.Emit.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    nfe.Emit.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    nfe.Emit.EnderEmit.nro = QStringLiteral("7");
    nfe.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    nfe.Emit.EnderEmit.cMun = 4314902;
    nfe.Emit.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    nfe.Emit.EnderEmit.UF = QStringLiteral("RS");
    nfe.Emit.EnderEmit.CEP = 90020000;
    nfe.Emit.IE = QStringLiteral("0960123456");
    nfe.Emit.CRT = crtSimplesNacional;
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem* det = nfe.Det.New();
        det->Prod.nItem = i;
        // The code grows with the item number, from one digit at item 1 to three at item 990, so
        // later items are slightly longer than early ones.
        det->Prod.cProd = QString::number(i);
        det->Prod.cEAN = QStringLiteral("7891000315507");
        det->Prod.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA COM SALADA");
        det->Prod.NCM = QStringLiteral("21069090");
        det->Prod.CFOP = QStringLiteral("5102");
        det->Prod.uCom = QStringLiteral("UN");
        det->Prod.qCom = plat::Decimal(2);
        det->Prod.vUnCom = 27.9;
        det->Prod.vProd = plat::Decimal::deTexto(u"55.80");
        det->Prod.cEANTrib = det->Prod.cEAN;
        det->Prod.uTrib = QStringLiteral("UN");
        det->Prod.qTrib = plat::Decimal(2);
        det->Prod.vUnTrib = 27.9;
        det->Imposto.ICMS.CSOSN = csosn102;
        det->Imposto.PIS.CST = pis49;
        det->Imposto.COFINS.CST = cof49;
    }
    nfe.pag.New()->vPag = plat::Decimal(55 * itens);
    nfe.Transp.modFrete = mfSemFrete;
    // The key inside this address is constant text: changing the issuer, date or number above does
    // not change it. The forty letters at the end keep the length the same in every run.
    nfe.infNFeSupl.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43240312345678000195650010000012341123456780|2|1|1|")
                            + QString(40, QLatin1Char('A'));
    nfe.infNFeSupl.urlChave = QStringLiteral("www.sefaz.rs.gov.br/nfce/consulta");
    // The signature fields are set as plain text, so no signing enters the measured time.
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = QStringLiteral("BBBB");
    nfe.signature.X509Certificate = QStringLiteral("CCCC");
}

// Note and writer are built once, and the same writer is used on every pass, so the time is that
// of GerarXml alone.
void EscreverNFCe(benchmark::State& state)
{
    TNFe nfe;
    Preencher(nfe, int(state.range(0)));
    TNFeW w(nfe);
    for (auto _ : state) {
        w.GerarXml();
        benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.size());
    }
    // Taken after the loop, from the text the last pass left in the writer. The conversion to
    // UTF-8 gives the size in bytes and is not timed.
    state.counters["bytes"] = double(w.Gerador.ArquivoFormatoXML.toUtf8().size());
}
BENCHMARK(EscreverNFCe)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The option has to be set before the loop, since GerarXml is what fills the TXT form too. The
// time is that of the whole call, not of the TXT alone.
void EscreverTXT(benchmark::State& state)
{
    TNFe nfe;
    Preencher(nfe, int(state.range(0)));
    TNFeW w(nfe);
    w.Opcoes.GerarTXTSimultaneamente = true;
    for (auto _ : state) {
        w.GerarXml();
        benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoTXT.size());
    }
    // Line breaks plus one: a text with two breaks counts as three lines, even when the last is
    // empty.
    state.counters["linhas"] = double(w.Gerador.ArquivoFormatoTXT.count(QLatin1Char('\n')) + 1);
}
BENCHMARK(EscreverTXT)->Arg(99)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

// The time zone mode is set before the benchmarks run, as they build and write their notes only
// then.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
