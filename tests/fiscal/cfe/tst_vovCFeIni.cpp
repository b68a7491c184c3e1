// The CF-e filled from an INI text or file: the second key names and which one wins, the sections
// that end the lists, what an absent or unreadable key leaves, and a file name that is no file.
#include "CFeTeste.h"

#include <VOZaDFeException.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

using namespace cfeteste;
using vovCFe::TCFe;

namespace {

// The literals hold accented letters, so they are decoded as UTF-8.
QString Ini(const char* texto) { return QString::fromUtf8(texto); }

// One row of the table: the name shown on failure, the INI text, an optional preparation of the
// document and the checks made after loading.
struct Caso {
    const char* nome;
    const char* ini;
    // May be null when the preset values are enough; the loop tests it before calling, because
    // calling an empty std::function throws.
    std::function<void(TCFe&)> antes;
    std::function<void(const TCFe&)> verificar;
};

// The moment every case starts with. It is fixed, and no INI text in the table uses it, so finding
// it after the load means the keys were ignored.
const QDate kHoje(2024, 7, 9);
const QTime kAgora(8, 30, 0);

}  // namespace

// Runs each row on a new document, so that neither lists nor values pass from one case to the
// next.
TEST(vovCFeIni, CasosDasChavesESecoes)
{
    // Where two key names are given for one field, the rows give them different values, so the
    // result tells which one won.
    const Caso casos[] = {
        {"a chave longa vence a curta", "[Produto001]\ncProd=20\nCodigo=10\nxProd=A\nDescricao=B\n", nullptr,
         [](const TCFe& c) {
             // ASSERT protects the access to item 0 that follows. It leaves only this lambda, so
             // the remaining cases still run.
             ASSERT_EQ(c.Det.Count(), 1);
             // cProd=20 and Codigo=10 are both present, and the 10 wins.
             EXPECT_EQ(c.Det.Items(0)->Prod.cProd, QStringLiteral("10"));
             EXPECT_EQ(c.Det.Items(0)->Prod.xProd, QStringLiteral("B"));
             EXPECT_EQ(c.Det.Items(0)->nItem, 1);
         }},
        {"de três chaves da data a última vence", "[Identificacao]\ndhEmi=01/02/2020\ndEmi=03/04/2021\nEmissao=05/06/2022\nhEmi=13:14:15\n",
         nullptr,
         [](const TCFe& c) {
             // All three keys are valid dates, so position decides: Emissao beats dEmi, which
             // beats dhEmi. Dates are day first, so 05/06/2022 is 5 June.
             EXPECT_EQ(c.ide.dEmi(), QDate(2022, 6, 5));
             EXPECT_EQ(c.ide.hEmi(), QTime(13, 14, 15));
         }},
        {"sem a terceira, a do meio", "[Identificacao]\ndhEmi=01/02/2020\ndEmi=03/04/2021\n", nullptr,
         [](const TCFe& c) { EXPECT_EQ(c.ide.dEmi(), QDate(2021, 4, 3)); }},
        {"data e hora ilegíveis mantêm as atuais", "[Identificacao]\ndEmi=2020-13-45\nEmissao=amanha\nhEmi=25:99\n",
         nullptr,
         [](const TCFe& c) {
             // Month 13, a word and 25:99 cannot be read, and each leaves the value set before the
             // load instead of clearing it.
             EXPECT_EQ(c.ide.dEmi(), kHoje);
             EXPECT_EQ(c.ide.hEmi(), kAgora);
         }},
        {"Produto003 sem Produto002 não conta",
         "[Produto001]\ncProd=1\n[Produto003]\ncProd=3\n[ICMS003]\nCST=40\n", nullptr,
         [](const TCFe& c) {
             // Reading stops at the first missing number: without Produto002, neither Produto003
             // nor its ICMS003 is looked at.
             ASSERT_EQ(c.Det.Count(), 1);
             // No ICMS001: the item's ICMS stays as a new item's.
             const vovCFe::TICMS& icms = c.Det.Items(0)->Imposto.ICMS;
             EXPECT_EQ(icms.orig, oeNacional);
             EXPECT_EQ(icms.CST, cst00);
             EXPECT_EQ(icms.CSOSN, csosnVazio);
             EXPECT_EQ(icms.vICMS, D("0"));
         }},
        {"ICMS, PIS e COFINS com os nomes longos",
         "[Produto001]\nCodigo=1\nQuantidade=2,5\nValorUnitario=3.25\nindRegra=T\nvTotTrib=1,10\n"
         "[ICMS001]\nOrigem=2\nCSOSN=102\nAliquota=18\nValor=1,5\n[PIS001]\nCST=49\nValorBase=10\n"
         "[COFINS001]\nCST=99\nValor=0,76\n[ISSQN001]\ncNatOp=abc\nCodigoServico=14.01\n",
         nullptr,
         [](const TCFe& c) {
             ASSERT_EQ(c.Det.Count(), 1);
             const vovCFe::TDetCollectionItem& i = *c.Det.Items(0);
             // Both decimal marks are accepted: 2,5 here and 3.25 in the next line.
             EXPECT_EQ(i.Prod.qCom, D("2.5"));
             EXPECT_DOUBLE_EQ(i.Prod.vUnCom, 3.25);
             EXPECT_EQ(i.Prod.indRegra, irTruncamento);
             // vTotTrib is another name for the item's approximate tax, so 1,10 lands in
             // vItem12741.
             EXPECT_EQ(i.Imposto.vItem12741, D("1.10"));
             EXPECT_EQ(i.Imposto.ICMS.orig, oeEstrangeiraAdquiridaBrasil);
             EXPECT_EQ(i.Imposto.ICMS.CSOSN, csosn102);
             EXPECT_EQ(i.Imposto.ICMS.pICMS, D("18"));
             EXPECT_EQ(i.Imposto.ICMS.vICMS, D("1.5"));
             EXPECT_EQ(i.Imposto.PIS.CST, pis49);
             EXPECT_EQ(i.Imposto.PIS.vBC, D("10"));
             EXPECT_EQ(i.Imposto.COFINS.CST, cof99);
             EXPECT_EQ(i.Imposto.COFINS.vCOFINS, D("0.76"));
             // An unreadable operation code becomes 0, unlike the cash register number in a later
             // case, which keeps its current value.
             EXPECT_EQ(i.Imposto.ISSQN.cNatOp, 0);
             EXPECT_EQ(i.Imposto.ISSQN.cListServ, QStringLiteral("14.01"));
             // "0" is no incentive code: the converter's first member.
             EXPECT_EQ(i.Imposto.ISSQN.indIncFisc, iiSim);
         }},
        {"PIS-ST e COFINS-ST só com base ou quantidade",
         "[Produto001]\ncProd=1\n[PISST001]\npPis=1\nAliquotaPerc=2\n[COFINSST001]\nValorCOFINSST=3\n"
         "[Produto002]\ncProd=2\n[PISST002]\nQuantidade=4\nAliquotaPerc=2\npPis=5\nValorPISST=6\n"
         "[COFINSST002]\nvBC=7\nAliquotaValor=8\n",
         nullptr,
         [](const TCFe& c) {
             ASSERT_EQ(c.Det.Count(), 2);
             const vovCFe::TImposto& a = c.Det.Items(0)->Imposto;
             // The first item gives rates and a value but neither base nor quantity, so the whole
             // group is skipped and even pPis=1 is not taken.
             EXPECT_EQ(a.PISST.pPis, D("0"));
             EXPECT_EQ(a.COFINSST.vCOFINS, D("0"));
             const vovCFe::TImposto& b = c.Det.Items(1)->Imposto;
             // A quantity alone is enough to have the group read, just as a base alone is for
             // COFINSST002.
             EXPECT_EQ(b.PISST.qBCProd, D("4"));
             // AliquotaPerc=2 wins over pPis=5.
             EXPECT_EQ(b.PISST.pPis, D("2"));
             EXPECT_EQ(b.PISST.vPIS, D("6"));
             EXPECT_EQ(b.COFINSST.vBC, D("7"));
             EXPECT_EQ(b.COFINSST.vAliqProd, D("8"));
         }},
        {"observações do item até o primeiro campo vazio",
         "[Produto001]\ncProd=1\n[OBSFISCODET001001]\nxCampoDet=A\nxTextoDet=1\n[OBSFISCODET001002]\nxCampoDet=B\n"
         "[OBSFISCODET001003]\nxCampoDet=\n[OBSFISCODET001004]\nxCampoDet=D\n",
         nullptr,
         [](const TCFe& c) {
             ASSERT_EQ(c.Det.Count(), 1);
             const vovCFe::TobsFiscoDetCollection& o = c.Det.Items(0)->Prod.obsFiscoDet;
             // The section name joins the item number and the observation number. Number 003 has
             // an empty field name and ends the list, so 004 is never reached although it is
             // filled.
             ASSERT_EQ(o.Count(), 2);
             EXPECT_EQ(o.Items(0)->xTextoDet, QStringLiteral("1"));
             EXPECT_EQ(o.Items(1)->xCampoDet, QStringLiteral("B"));
         }},
        {"ObsFisco no documento em 0.08", "[infCFe]\nversao=0.08\n[ObsFisco001]\nCampo=X\nxTexto=T\n[ObsFisco002]\nxCampo=\n",
         nullptr,
         [](const TCFe& c) {
             EXPECT_EQ(c.infCFe.versaoDadosEnt, D("0.08"));
             // Layout 0.08 puts the observations on the document itself and leaves the infAdic
             // list empty; the next case shows 0.07 doing the reverse. The empty xCampo in the
             // second section ends the list.
             ASSERT_EQ(c.obsFisco.Count(), 1);
             EXPECT_EQ(c.obsFisco.Items(0)->xCampo, QStringLiteral("X"));
             EXPECT_EQ(c.obsFisco.Items(0)->xTexto, QStringLiteral("T"));
             EXPECT_EQ(c.InfAdic.obsFisco.Count(), 0);
         }},
        {"ObsFisco em infAdic em 0.07", "[infCFe]\nversao=0,07\n[ObsFisco001]\nxCampo=X\nTexto=T\n", nullptr,
         [](const TCFe& c) {
             EXPECT_EQ(c.obsFisco.Count(), 0);
             ASSERT_EQ(c.InfAdic.obsFisco.Count(), 1);
             EXPECT_EQ(c.InfAdic.obsFisco.Items(0)->xTexto, QStringLiteral("T"));
         }},
        {"numeroCaixa com letras e CEP ilegível mantêm os atuais", "[Identificacao]\nnumeroCaixa=CX1\n[Emitente]\nCEP=01310-100\n",
         [](TCFe& c) { c.Emit.EnderEmit.CEP = 1310100; },
         [](const TCFe& c) {
             // CX1 is not a number, so the 7 set by the loop stays.
             EXPECT_EQ(c.ide.numeroCaixa, 7);
             EXPECT_EQ(c.Emit.EnderEmit.CEP, 1310100);
         }},
        {"o estado do emitente dá cUF", "[Emitente]\nUF=PR\n", nullptr,
         [](const TCFe& c) { EXPECT_EQ(c.ide.cUF, 41); }},
        {"cUF vence o estado", "[Identificacao]\ncUF=35\n[Emitente]\nUF=PR\n", nullptr,
         [](const TCFe& c) { EXPECT_EQ(c.ide.cUF, 35); }},
        {"sem nada o estado atual", "[Identificacao]\nCNPJ=1\n", [](TCFe& c) { c.ide.cUF = 33; },
         [](const TCFe& c) { EXPECT_EQ(c.ide.cUF, 33); }},
        {"Total vence ISSQNtot e DescAcrEntr",
         "[ISSQNtot]\nvBC=10\nvISS=2\n[DescAcrEntr]\nvDescSubtot=1\nvAcresSubtot=4\n"
         "[Total]\nValorBaseISS=30\nvDescSubtot=3\nValorNota=12,34\nvTotTrib=1\nvTroco=0,66\n",
         nullptr,
         [](const TCFe& c) {
             // [Total] has the last word, but only for the keys it holds: base 30 replaces 10 and
             // discount 3 replaces 1, while vISS=2 and the surcharge of 4 from the other sections
             // remain.
             EXPECT_EQ(c.Total.ISSQNtot.vBC, D("30"));
             EXPECT_EQ(c.Total.ISSQNtot.vISS, D("2"));
             EXPECT_EQ(c.Total.DescAcrEntr.vDescSubtot, D("3"));
             EXPECT_EQ(c.Total.DescAcrEntr.vAcresSubtot, D("4"));
             EXPECT_EQ(c.Total.vCFe, D("12.34"));
             EXPECT_EQ(c.Total.vCFeLei12741, D("1"));
             // The change is given in [Total] but belongs to the payments in the model.
             EXPECT_EQ(c.Pagto.vTroco, D("0.66"));
         }},
        {"Pagto quando pag não tem cMP",
         "[pag001]\ncMP=\n[Pagto001]\ncMP=03\nvMP=5\ncAdmC=x\n[pag002]\ncMP=01\nvPag=2\nvMP=7\ncAdmC=4\n[Pagto003]\nvMP=1\n",
         nullptr,
         [](const TCFe& c) {
             // For each number pag is tried first and Pagto takes over when pag has no cMP. Number
             // 1 comes from Pagto001 and number 2 from pag002; number 3 has no cMP in either,
             // which ends the list, so its vMP=1 is dropped.
             ASSERT_EQ(c.Pagto.Count(), 2);
             EXPECT_EQ(c.Pagto.Items(0)->cMP, mpCartaodeCredito);
             EXPECT_EQ(c.Pagto.Items(0)->vMP, D("5"));
             // An administrator code that is no number gives 0.
             EXPECT_EQ(c.Pagto.Items(0)->cAdmC, 0);
             EXPECT_EQ(c.Pagto.Items(1)->cMP, mpDinheiro);
             // vMP=7 wins over vPag=2.
             EXPECT_EQ(c.Pagto.Items(1)->vMP, D("7"));
             EXPECT_EQ(c.Pagto.Items(1)->cAdmC, 4);
         }},
        {"\\x3D num texto é o sinal de igual", "[DadosAdicionais]\nComplemento=a\\x3Db\n[Entrega]\nxLgr=\nUF=SP\n", nullptr,
         [](const TCFe& c) {
             // The doubled backslash in the literal is a single one in the INI text, where the
             // escape is decoded. A file behaves differently, as the last test shows.
             EXPECT_EQ(c.InfAdic.infCpl, QStringLiteral("a=b"));
             // Without a street the delivery place is not read.
             EXPECT_TRUE(c.Entrega.Vazia());
         }},
        {"ausentes mantêm os atuais, o destinatário vazio", "[Entrega]\nxLgr=Rua A\nUF=SP\n",
         [](TCFe& c) {
             // Both names are set before the load and neither has a section in the INI, so the
             // checks can tell the group that is reset from the one that is kept.
             c.Dest.xNome = QStringLiteral("Antigo");
             c.Emit.xNome = QStringLiteral("Loja");
         },
         [](const TCFe& c) {
             // The consumer is emptied when the INI does not name one, so the buyer of an earlier
             // sale does not carry over. The issuer in the next line stays.
             EXPECT_EQ(c.Dest.xNome, QString());
             EXPECT_EQ(c.Emit.xNome, QStringLiteral("Loja"));
             EXPECT_EQ(c.ide.numeroCaixa, 7);
             EXPECT_EQ(c.Entrega.xLgr, QStringLiteral("Rua A"));
             EXPECT_EQ(c.Entrega.UF, QStringLiteral("SP"));
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCFe cfe;
        // The presets come before the optional preparation, so a case may override them, and both
        // come before the load, because the checks on kept values depend on them.
        cfe.ide.SetdEmi(kHoje);
        cfe.ide.SethEmi(kAgora);
        cfe.ide.numeroCaixa = 7;
        if (caso.antes)
            caso.antes(cfe);
        EXPECT_TRUE(cfe.LoadFromIni(Ini(caso.ini)));
        caso.verificar(cfe);
    }
}

// Loading appends to the lists and does not clear them first. A caller that reuses a document must
// clear it between imports.
TEST(vovCFeIni, DuasImportacoesDobramAsListas)
{
    const QString ini = Ini("[Produto001]\ncProd=1\n[Produto002]\ncProd=2\n[pag001]\ncMP=01\nvMP=3\n[ObsFisco001]\nxCampo=A\n");
    TCFe cfe;
    ASSERT_TRUE(cfe.LoadFromIni(ini));
    ASSERT_TRUE(cfe.LoadFromIni(ini));
    EXPECT_EQ(cfe.Det.Count(), 4);
    // Items are numbered from their sections, not from their place in the list, so the third one
    // is number 1 again.
    EXPECT_EQ(cfe.Det.Items(2)->nItem, 1);
    EXPECT_EQ(cfe.Pagto.Count(), 2);
    // No version was given, and the observations go to infAdic, as they do for 0.07.
    EXPECT_EQ(cfe.InfAdic.obsFisco.Count(), 2);
}

// The typical counter sale of the writer's tests, described as INI with a mix of both key names,
// gives the same device request.
TEST(vovCFeIni, AVendaTipicaDaARequisicaoDoArquivoDeReferencia)
{
    // Besides both key names, the text mixes decimal marks, punctuated document numbers and a cash
    // register number with leading zeros; all of these have to end up in the form the request
    // uses.
    const QString ini = Ini(
        "[infCFe]\nversao=0.07\n"
        "[Identificacao]\nCNPJ=16716114000172\nsignAC=SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT\nnumeroCaixa=001\n"
        "Modelo=59\ntpAmb=2\n"
        "[Emitente]\nCNPJ=11222333000181\nIE=111.111.111.111\nIM=123123\ncRegTrib=1\ncRegTribISSQN=1\nindRatISSQN=N\n"
        "[Destinatario]\nCNPJCPF=111.444.777-35\nNomeRazao=José da Silva\n"
        "[Produto001]\nCodigo=101\nDescricao=X-SALADA  ESPECIAL\nNCM=21069090\nCFOP=5.102\nUnidade=UN\nQuantidade=2\n"
        "ValorUnitario=18,50\nValorDesconto=1.00\nvItem12741=4.21\n"
        "[ICMS001]\norig=0\nCSOSN=102\n[PIS001]\nCST=49\n[COFINS001]\nCST=49\n"
        "[Produto002]\ncProd=205\ncEAN=7891000100103\nxProd=REFRIGERANTE LATA 350ML\nNCM=22021000\nCFOP=5405\nuCom=LT\n"
        "qCom=1,5\nvUnCom=6\ninfAdProd=GELADO\n"
        "[ICMS002]\nOrigem=0\nCSOSN=500\n[PIS002]\nCST=49\n[COFINS002]\nCST=49\n"
        "[Total]\nvTotTrib=5,02\n"
        "[pag001]\ncMP=01\nvMP=20.00\n[Pagto002]\ncMP=03\nvPag=25,00\ncAdmC=4\n"
        "[DadosAdicionais]\ninfCpl=Mesa 12  garçom Ana;Volte sempre\n");
    TCFe cfe;
    ASSERT_TRUE(cfe.LoadFromIni(ini));
    // Compared byte for byte with the reference request, so a key that is lost or put in the wrong
    // field shows up if it changes the request.
    EXPECT_EQ(cfe.GerarXML(true), LerDados("CFe-requisicao.xml"));
}

// A folder, a pipe and a missing path all have to give the same "not found" error and leave the
// document as it was.
TEST(vovCFeIni, UmNomeQueNaoEArquivoNaoLeNada)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pasta = dir.path();
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    // Opening a pipe for reading normally waits until someone writes to it, so a loader that
    // opened it without checking the file type could hang here instead of failing.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString ausente = dir.filePath(QStringLiteral("nada.ini"));
    for (const QString& nome : {pasta, fifo, ausente}) {
        SCOPED_TRACE(nome.toStdString());
        TCFe cfe;
        cfe.ide.numeroCaixa = 7;
        try {
            cfe.LoadFromIni(nome);
            // ADD_FAILURE records the failure and goes on, so the other names are still tried;
            // FAIL would end the test.
            ADD_FAILURE() << "no error";
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Arquivo: %1 não encontrado.").arg(nome));
        }
        // The value set before the failed load must still be there.
        EXPECT_EQ(cfe.ide.numeroCaixa, 7);
    }
}

// The counterpart of the escape case in the table: the same characters read from a file are not
// decoded.
TEST(vovCFeIni, UmArquivoGuardaOsEscapesComoEscritos)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath(QStringLiteral("cfe.ini"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes Windows line ends. The checks compare whole values, so a carriage return left at the
    // end of one would fail them.
    f.write("[DadosAdicionais]\r\ninfCpl=a\\x3Db\r\n[Produto001]\r\ncProd=9\r\n");
    // Closing flushes the buffered text; without it the loader could find an empty file.
    f.close();
    TCFe cfe;
    ASSERT_TRUE(cfe.LoadFromIni(arquivo));
    EXPECT_EQ(cfe.InfAdic.infCpl, QStringLiteral("a\\x3Db"));
    ASSERT_EQ(cfe.Det.Count(), 1);
    EXPECT_EQ(cfe.Det.Items(0)->Prod.cProd, QStringLiteral("9"));
}
