// The CF-e writer: the application's request and the full document of a typical sale against their
// golden files, then one table over the tax variants, the service items, the registration and
// number forms, the layout-version rules and the count alerts, each case with its exact alerts.
#include "CFeTeste.h"
#include <Dourado.h>

#include <vovCFeW.h>

#include <QFile>
#include <QStringList>
#include <functional>

using namespace cfeteste;
using vovCFe::TCFe;

namespace {

// Builds the whole alert line so that the cases can compare it exactly. The message is passed
// without its full stop, which the pattern adds. All five texts go into one arg call, which fills
// the places in a single pass, so a percent sign inside one of them is not taken for a place
// marker.
QString Alerta(const QString& caminho, const char* id, const char* tag, const QString& descricao, const QString& msg)
{
    return QStringLiteral("TAG:%1 ID:%2/%3(%4) - %5.").arg(caminho, QString::fromLatin1(id), QString::fromLatin1(tag), descricao, msg);
}

// Copies of what the writer produced, needed because the writer itself is gone when Escrever
// returns.
struct Escrita {
    QString xml;
    QStringList alertas;
    bool resultado = false;
};

// Drives the writer directly, since GerarXML hands back the text without the alerts. The model is
// taken by non-const reference because writing may change it, as the fuel case checks.
Escrita Escrever(TCFe& cfe, bool apenasAplicacao)
{
    vovCFeW::TCFeW w(cfe);
    // The writer has its own options, so the accent setting of the document must be carried over
    // before GerarXml runs.
    w.Gerador.Opcoes.RetirarAcentos = cfe.RetirarAcentos;
    Escrita e;
    e.resultado = w.GerarXml(apenasAplicacao);
    e.xml = w.Gerador.ArquivoFormatoXML;
    e.alertas = w.Gerador.ListaDeAlertas;
    return e;
}

}  // namespace

// Checks the two outputs against stored files: the request, which holds only what the application
// supplies, and the full document.
TEST(vovCFeW, RequisicaoECompletoDeUmaVendaTipica)
{
    TCFe requisicao;
    Venda(requisicao);
    EXPECT_DOURADO(requisicao.GerarXML(true), "CFe-requisicao.xml");
    // The same model is written a second time here, and it must raise no alert.
    EXPECT_EQ(Escrever(requisicao, true).alertas, QStringList());

    TCFe completo;
    Autorizada(completo);
    // Has to be set before the generation, because the stored full document is compared with its
    // line breaks and indentation.
    completo.IdentarXML = true;
    EXPECT_DOURADO(completo.GerarXML(false), "CFe-completo.xml");
    // The document keeps what it generated.
    EXPECT_EQ(completo.XMLOriginal(), LerDados("CFe-completo.xml"));
}

// The file name is the key without its CFe prefix, followed by -cfe.xml. The prefix is put in the
// ID on purpose, to show that the writer removes it.
TEST(vovCFeW, ObterNomeArquivo)
{
    TCFe cfe;
    cfe.infCFe.ID = QStringLiteral("CFe35150811111111111111591234567890001684429520");
    EXPECT_EQ(vovCFeW::TCFeW(cfe).ObterNomeArquivo(), QStringLiteral("35150811111111111111591234567890001684429520-cfe.xml"));
}

namespace {

// One row of the table: ajustar changes a typical sale, then the XML must hold each text of contem
// and none of naoContem. alertas is the complete list in order, so a row that leaves it empty
// claims that there are no alerts.
struct Caso {
    const char* nome;
    bool apenasAplicacao;
    std::function<void(TCFe&)> ajustar;
    QStringList contem;
    QStringList naoContem;
    QStringList alertas;
    // Checks what writing leaves behind in the model. The default lets most rows omit it.
    std::function<void(const TCFe&)> depois = nullptr;
};

// Alert paths include the item number, so this start fits the first item only.
const QString kItem1 = QStringLiteral("<CFe><det nItem=\"1\">");

// The limit is reported once, on the root path, and not once for each item beyond it.
QStringList Casos501()
{
    return {Alerta(QStringLiteral("<CFe>"), "H02", "nItem", S("Número do item"),
                   S("Número de ocorrências maior que o máximo permitido - Máximo 500"))};
}

}  // namespace

// Each row starts from the same sale and changes only what its rule needs. Rows with the flag set
// to true write the request, where amounts such as vICMS and vPIS are left out; the others write
// the full document.
TEST(vovCFeW, CasosDoLeiaute)
{
    // 6.48 is 18 percent of 36. The rows capture this lambda by reference, which holds because
    // both the table and the loop that runs it live in this same test.
    const auto normal = [](vovCFe::TICMS& icms, TvovCSTIcms cst) {
        icms.CST = cst;
        icms.pICMS = D("18");
        icms.vICMS = D("6.48");
    };
    const std::vector<Caso> casos = {
        {"ICMS00 no regime normal", false,
         [&](TCFe& c) {
             // cRegTrib chooses the ICMS family. Rows that set RTRegimeNormal get the groups
             // driven by CST, and rows that keep the regime of the sale get those driven by CSOSN.
             c.Emit.cRegTrib = RTRegimeNormal;
             normal(c.Det[0].Imposto.ICMS, cst00);
         },
         {S("<ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS><vICMS>6.48</vICMS></ICMS00></ICMS>")}, {}, {}},
        {"ICMS00 na requisição sem vICMS", true,
         [&](TCFe& c) {
             c.Emit.cRegTrib = RTRegimeNormal;
             // CST 90 shares the ICMS00 group with CST 00. The helper fills vICMS here too, so its
             // absence from the XML comes from the request form and not from an empty field.
             normal(c.Det[0].Imposto.ICMS, cst90);
         },
         {S("<ICMS><ICMS00><Orig>0</Orig><CST>90</CST><pICMS>18.00</pICMS></ICMS00></ICMS>")}, {}, {}},
        {"ICMS40", true,
         [&](TCFe& c) {
             c.Emit.cRegTrib = RTRegimeNormal;
             // CST 60 goes into the ICMS40 group, which carries the origin and the code but no
             // rate or value.
             c.Det[0].Imposto.ICMS.CST = cst60;
             c.Det[0].Imposto.ICMS.orig = oeEstrangeiraImportacaoDireta;
         },
         {S("<ICMS><ICMS40><Orig>1</Orig><CST>60</CST></ICMS40></ICMS>")}, {}, {}},
        {"CST 10 dá ICMS vazio", true,
         [&](TCFe& c) {
             c.Emit.cRegTrib = RTRegimeNormal;
             // A CST without a group of its own still gets an empty ICMS element, and no alert is
             // raised.
             c.Det[0].Imposto.ICMS.CST = cst10;
         },
         {S("<imposto><vItem12741>4.21</vItem12741><ICMS></ICMS><PIS>")}, {}, {}},
        {"ICMSSN900", false,
         [&](TCFe& c) {
             // CSOSN 900 is the one in this table that carries a rate and a value, both written
             // with two decimals: 2.5 becomes 2.50.
             c.Det[0].Imposto.ICMS.CSOSN = csosn900;
             c.Det[0].Imposto.ICMS.pICMS = D("2.5");
             c.Det[0].Imposto.ICMS.vICMS = D("0.9");
         },
         {S("<ICMS><ICMSSN900><Orig>0</Orig><CSOSN>900</CSOSN><pICMS>2.50</pICMS><vICMS>0.90</vICMS></ICMSSN900></ICMS>")}, {}, {}},
        {"CSOSN 101 dá ICMS vazio", true, [](TCFe& c) { c.Det[0].Imposto.ICMS.CSOSN = csosn101; },
         {S("<ICMS></ICMS>")}, {}, {}},
        {"PISAliq e COFINSAliq", false,
         [](TCFe& c) {
             // The rates are fractions written with four decimals, 0.076 as 0.0760. The amounts
             // agree with them: 36 x 0.0165 = 0.594 gives 0.59, and 36 x 0.076 = 2.736 gives 2.74.
             auto& i = c.Det[0].Imposto;
             i.PIS.CST = pis01;
             i.PIS.vBC = D("36");
             i.PIS.pPIS = D("0.0165");
             i.PIS.vPIS = D("0.59");
             i.COFINS.CST = cof02;
             i.COFINS.vBC = D("36");
             i.COFINS.pCOFINS = D("0.076");
             i.COFINS.vCOFINS = D("2.74");
         },
         {S("<PIS><PISAliq><CST>01</CST><vBC>36.00</vBC><pPIS>0.0165</pPIS><vPIS>0.59</vPIS></PISAliq></PIS>"),
          S("<COFINS><COFINSAliq><CST>02</CST><vBC>36.00</vBC><pCOFINS>0.0760</pCOFINS><vCOFINS>2.74</vCOFINS></COFINSAliq></COFINS>")},
         {}, {}},
        {"PISQtde e COFINSNT na requisição", true,
         [](TCFe& c) {
             // CST 03 is charged by quantity, 2 x 0.1 = 0.2, yet that vPIS must not appear in a
             // request. COFINS with CST 06 is reduced to its code.
             auto& i = c.Det[0].Imposto;
             i.PIS.CST = pis03;
             i.PIS.qBCProd = D("2");
             i.PIS.vAliqProd = D("0.1");
             i.PIS.vPIS = D("0.2");
             i.COFINS.CST = cof06;
         },
         {S("<PIS><PISQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.1000</vAliqProd></PISQtde></PIS>"),
          S("<COFINS><COFINSNT><CST>06</CST></COFINSNT></COFINS>")},
         {S("<vPIS>")}, {}},
        {"PISOutr por quantidade", true,
         [](TCFe& c) {
             // With no base or percentage given, the quantity pair is the one written.
             auto& i = c.Det[0].Imposto;
             i.PIS.CST = pis99;
             i.PIS.qBCProd = D("2");
             i.PIS.vAliqProd = D("0.25");
         },
         {S("<PIS><PISOutr><CST>99</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.2500</vAliqProd></PISOutr></PIS>")}, {}, {}},
        {"PISOutr e COFINSOutr com as duas bases", true,
         [](TCFe& c) {
             // Filling both pairs is a conflict: the quantity pair is written, the value pair is
             // dropped, and each tax adds its own alert, PIS first.
             auto& i = c.Det[0].Imposto;
             i.PIS.CST = pis99;
             i.PIS.vBC = D("10");
             i.PIS.pPIS = D("0.65");
             i.PIS.qBCProd = D("2");
             i.PIS.vAliqProd = D("0.25");
             i.COFINS.CST = cof50;
             i.COFINS.vBC = D("10");
             i.COFINS.pCOFINS = D("3");
             i.COFINS.qBCProd = D("1");
             i.COFINS.vAliqProd = D("1");
         },
         {S("<PISOutr><CST>99</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.2500</vAliqProd></PISOutr>"),
          S("<COFINSOutr><CST>50</CST><qBCProd>1.0000</qBCProd><vAliqProd>1.0000</vAliqProd></COFINSOutr>")},
         {},
         {Alerta(kItem1 + QStringLiteral("<imposto><PIS><PISOutr>"), "Q06", "PISOutr", QStringLiteral("PISOutr"),
                 S("As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>")),
          Alerta(kItem1 + QStringLiteral("<imposto><COFINS><COFINSOutr>"), "S06", "COFINSOutr", QStringLiteral("COFINSOutr"),
                 S("As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"))}},
        {"PISOutr por valor, completo", false,
         [](TCFe& c) {
             // PIS with CST 49 goes into PISSN with nothing but its code. COFINS with CST 99 is
             // written by value, 10 x 3 / 100 = 0.30, and keeps vCOFINS because the document is
             // full.
             auto& i = c.Det[0].Imposto;
             i.PIS.CST = pis49;
             i.COFINS.CST = cof99;
             i.COFINS.vBC = D("10");
             i.COFINS.pCOFINS = D("3");
             i.COFINS.vCOFINS = D("0.30");
         },
         {S("<PIS><PISSN><CST>49</CST></PISSN></PIS>"),
          S("<COFINSOutr><CST>99</CST><vBC>10.00</vBC><pCOFINS>3.0000</pCOFINS><vCOFINS>0.30</vCOFINS></COFINSOutr>")},
         {}, {}},
        {"PISST por valor e COFINSST por quantidade, completo", false,
         [](TCFe& c) {
             // PISST goes by value, 10 x 0.65 / 100 = 0.065, rounded to 0.07. COFINSST goes by
             // quantity and its vCOFINS is not filled in, so even the full document omits that
             // tag.
             auto& i = c.Det[0].Imposto;
             i.PISST.vBc = D("10");
             i.PISST.pPis = D("0.65");
             i.PISST.vPIS = D("0.07");
             i.COFINSST.qBCProd = D("3");
             i.COFINSST.vAliqProd = D("0.5");
         },
         {S("<PISST><vBC>10.00</vBC><pPIS>0.6500</pPIS><vPIS>0.07</vPIS></PISST>"),
          S("<COFINSST><qBCProd>3.0000</qBCProd><vAliqProd>0.5000</vAliqProd></COFINSST>")},
         {S("<vCOFINS>")}, {}},
        {"sem PISST nem COFINSST quando zerados", true, [](TCFe&) {}, {}, {S("<PISST>"), S("<COFINSST>")}, {}},
        {"item de serviço com ISSQN", false,
         [](TCFe& c) {
             // The widths are fixed: a rate of 5 becomes 005.00 and cNatOp 1 becomes 01. A
             // deduction of zero is still written. The tax is 36 x 5 / 100 = 1.80, and the ICMS
             // group of the sale disappears because the item is now a service. The next row shows
             // that cNatOp alone is enough to remove it.
             auto& iss = c.Det[0].Imposto.ISSQN;
             iss.cNatOp = 1;
             iss.vDeducISSQN = D("0");
             iss.vBC = D("36");
             iss.vAliq = D("5");
             iss.vISSQN = D("1.80");
             iss.cMunFG = 3550308;
             iss.cListServ = QStringLiteral("01.07");
             iss.indIncFisc = iiNao;
         },
         {S("<ISSQN><vDeducISSQN>0.00</vDeducISSQN><vBC>36.00</vBC><vAliq>005.00</vAliq><vISSQN>1.80</vISSQN>"
            "<cMunFG>3550308</cMunFG><cListServ>01.07</cListServ><cNatOp>01</cNatOp><indIncFisc>2</indIncFisc></ISSQN>")},
         {S("<ICMSSN102><Orig>0</Orig><CSOSN>102")}, {}},
        {"item de serviço sem valores não tem ICMS nem ISSQN", true, [](TCFe& c) { c.Det[0].Imposto.ISSQN.cNatOp = 2; },
         {S("<imposto><vItem12741>4.21</vItem12741><PIS>")}, {S("<ISSQN>")}, {}},
        {"município e lista de serviços inválidos", true,
         [](TCFe& c) {
             // A municipality code that fails its check is reported but still written. The code
             // differs from the valid 3550308 only in its last digit.
             auto& iss = c.Det[0].Imposto.ISSQN;
             iss.cNatOp = 1;
             iss.vAliq = D("2");
             iss.cMunFG = 3550301;
             iss.cListServ = QStringLiteral("99.99");
         },
         {S("<vAliq>002.00</vAliq><cMunFG>3550301</cMunFG>")}, {S("<vBC>"), S("<vISSQN>")},
         {Alerta(kItem1 + QStringLiteral("<imposto><ISSQN>"), "U06", "cMunFG", S("Município de ocorrência do fato gerador"),
                 S("Conteúdo inválido"))}},
        {"IE com pontos e IE vazia", true,
         [](TCFe& c) { c.Emit.IE = QStringLiteral("12.345.678"); },
         {S("<IE>12345678    </IE>")}, {}, {}},
        {"IE vazia são doze brancos sem alerta", true, [](TCFe& c) { c.Emit.IE.clear(); },
         {S("<IE>            </IE>")}, {}, {}},
        {"caixa, credenciadora e regime de ISSQN", true,
         [](TCFe& c) {
             // The cash register number is padded to three digits, 12 to 012. A zero cAdmC and the
             // regime RTISSNenhum mean not informed, so their tags are left out instead of being
             // written as zero.
             c.ide.numeroCaixa = 12;
             c.Pagto[0].cAdmC = 0;
             c.Pagto[1].cAdmC = 123;
             c.Emit.cRegTribISSQN = RTISSNenhum;
         },
         {S("<numeroCaixa>012</numeroCaixa>"), S("<MP><cMP>03</cMP><vMP>25.00</vMP><cAdmC>123</cAdmC></MP>"),
          S("<MP><cMP>01</cMP><vMP>20.00</vMP></MP>")},
         {S("<cRegTribISSQN>")}, {}},
        {"sem IM não há IM nem regime de ISSQN", true, [](TCFe& c) { c.Emit.IM = QStringLiteral("  "); },
         {S("<IE>111111111111</IE><indRatISSQN>N</indRatISSQN>")}, {S("<IM>"), S("<cRegTribISSQN>")}, {}},
        {"combustível", true,
         [](TCFe& c) {
             // The fuel flag decides both the decimals and the rule: this item keeps the three
             // decimals of 5.899 with indRegra T, while the ordinary one has two decimals and A.
             c.Det[1].Prod.EhCombustivel = true;
             c.Det[1].Prod.vUnCom = 5.899;
         },
         {S("<vUnCom>5.899</vUnCom><indRegra>T</indRegra>"), S("<vUnCom>18.50</vUnCom><indRegra>A</indRegra>")}, {}, {},
         [](const TCFe& c) {
             // The rule is also stored in the model during writing, so the caller finds there the
             // same value that went into the XML.
             EXPECT_EQ(c.Det[1].Prod.indRegra, irTruncamento);
             EXPECT_EQ(c.Det[0].Prod.indRegra, irArredondamento);
         }},
        {"comprador sem documento nem nome", true,
         [](TCFe& c) {
             // A buyer who is not identified still needs the dest element, which is written empty
             // and without an alert.
             c.Dest.CNPJCPF.clear();
             c.Dest.xNome.clear();
         },
         {S("<dest></dest>")}, {}, {}},
        {"comprador com CNPJ de treze dígitos", true, [](TCFe& c) { c.Dest.CNPJCPF = QStringLiteral("1222333000181"); },
         {S("<dest><CNPJ>01222333000181</CNPJ>")}, {},
         {Alerta(QStringLiteral("<CFe><dest>"), "E02", "CNPJ", QStringLiteral("CNPJ"), S("Conteúdo inválido"))}},
        {"CNPJ da software house vazio", true, [](TCFe& c) { c.ide.CNPJ.clear(); },
         {S("<ide><CNPJ/><signAC>")}, {S("00000000000000")},
         {Alerta(QStringLiteral("<CFe><ide>"), "B11", "CNPJ", QStringLiteral("CNPJ"), S("Nenhum valor informado"))}},
        {"observações sem texto na requisição", true,
         [](TCFe& c) {
             // An infCpl made of spaces counts as empty, and a request carries no observations.
             // The infAdic element stays even with nothing inside.
             c.InfAdic.infCpl = QStringLiteral("   ");
             c.InfAdic.obsFisco.Add()->xCampo = QStringLiteral("xCampo1");
         },
         {S("<infAdic></infAdic>")}, {S("obsFisco")}, {}},
        {"leiaute 0.07: observações em infAdic, sem CEST", false,
         [](TCFe& c) {
             // The sale is left at its own layout version, below 0.08. Observations then come from
             // the list in infAdic, with the field name trimmed, while the document list and CEST
             // are ignored.
             c.Det[0].Prod.CEST = QStringLiteral("1700700");
             auto* o = c.InfAdic.obsFisco.Add();
             o->xCampo = QStringLiteral(" xCampo1 ");
             o->xTexto = QStringLiteral("texto 1");
             auto* d = c.obsFisco.Add();
             d->xCampo = QStringLiteral("doc");
             d->xTexto = QStringLiteral("documento");
         },
         {S("<obsFisco xCampo=\"xCampo1\"><xTexto>texto 1</xTexto></obsFisco></infAdic></infCFe>")},
         {S("<CEST>"), S("documento")}, {}},
        {"leiaute 0.08: observações do documento e CEST", false,
         [](TCFe& c) {
             // Version 0.08 reverses the previous row: the document list is written, after infAdic
             // closes, and the list inside infAdic is ignored. CEST takes its place between NCM
             // and CFOP.
             c.infCFe.versaoDadosEnt = D("0.08");
             c.Det[0].Prod.CEST = QStringLiteral("1700700");
             auto* o = c.InfAdic.obsFisco.Add();
             o->xCampo = QStringLiteral("xCampo1");
             o->xTexto = QStringLiteral("texto 1");
             auto* d = c.obsFisco.Add();
             d->xCampo = QStringLiteral("doc");
             d->xTexto = QStringLiteral("documento");
         },
         {S("<NCM>21069090</NCM><CEST>1700700</CEST><CFOP>"),
          S("Volte sempre</infCpl></infAdic><obsFisco xCampo=\"doc\"><xTexto>documento</xTexto></obsFisco></infCFe>")},
         {S("texto 1")}, {}},
        {"nomes de observação longos ou vazios e mais de dez", false,
         [](TCFe& c) {
             // Eleven observations pass the limit of ten. The first has a name of 21 characters,
             // the second an empty one, and the rest are c2 to c10. The count alert comes before
             // the two about names, and the entry with the empty name is written all the same.
             for (int i = 0; i < 11; ++i) {
                 auto* o = c.InfAdic.obsFisco.Add();
                 o->xCampo = i == 0 ? QString(21, QLatin1Char('x')) : i == 1 ? QString() : QStringLiteral("c%1").arg(i);
                 o->xTexto = QStringLiteral("t");
             }
         },
         {S("<obsFisco xCampo=\"\"><xTexto>t</xTexto></obsFisco>")}, {},
         {Alerta(QStringLiteral("<CFe><infAdic>"), "Z03", "obsFisco", S("Observação do fisco"),
                 S("Número de ocorrências maior que o máximo permitido - Máximo 10")),
          Alerta(QStringLiteral("<CFe><infAdic>"), "Z04", "xCampo", S("Identificação do campo"),
                 S("Tamanho maior que o máximo permitido")),
          Alerta(QStringLiteral("<CFe><infAdic>"), "Z04", "xCampo", S("Identificação do campo"), S("Nenhum valor informado"))}},
        {"501 itens, todos escritos", true,
         [](TCFe& c) {
             // Count already includes the item just added, so its number equals its position, up
             // to 501. nItem is set after Assign so that a copied number cannot remain.
             while (c.Det.Count() < 501) {
                 auto* d = c.Det.Add();
                 d->Assign(c.Det[0]);
                 d->nItem = int(c.Det.Count());
             }
         },
         {S("<det nItem=\"501\">")}, {}, Casos501()},
        {"11 pagamentos, todos escritos", true,
         [](TCFe& c) {
             // Only vMP is filled in, and the payments added here come out with code 01. The
             // excess is reported once and the eleventh payment is still the last one written.
             while (c.Pagto.Count() < 11)
                 c.Pagto.Add()->vMP = D("1");
         },
         {S("<MP><cMP>01</cMP><vMP>1.00</vMP></MP></pgto>")}, {},
         {Alerta(QStringLiteral("<CFe><pgto>"), "WA02", "MP", S("Meio de pagamento"),
                 S("Número de ocorrências maior que o máximo permitido - Máximo 10"))}},
        {"UF de entrega inválida", true,
         [](TCFe& c) {
             // An unknown state code is written as given, with an alert. The house number is
             // padded to three digits, 5 to 005, and the group stands right before the first item.
             c.Entrega.xLgr = QStringLiteral("RUA A");
             c.Entrega.nro = QStringLiteral("5");
             c.Entrega.xBairro = QStringLiteral("B");
             c.Entrega.xMun = QStringLiteral("SAO PAULO");
             c.Entrega.UF = QStringLiteral("XX");
         },
         {S("<entrega><xLgr>RUA A</xLgr><nro>005</nro><xBairro>B</xBairro><xMun>SAO PAULO</xMun><UF>XX</UF></entrega><det")}, {},
         {Alerta(QStringLiteral("<CFe><entrega>"), "G07", "UF", S("Sigla da UF"), S("Conteúdo inválido"))}},
    };

    // A fresh model for each row keeps one case from leaking into the next.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCFe cfe;
        Venda(cfe);
        // The device's state code, without which a full document has its alert.
        cfe.ide.cUF = 35;
        // Runs after the common setup, so a row can override anything set before it.
        caso.ajustar(cfe);
        const Escrita e = Escrever(cfe, caso.apenasAplicacao);
        for (const QString& trecho : caso.contem)
            EXPECT_TRUE(e.xml.contains(trecho)) << trecho.toStdString() << "\n" << e.xml.toStdString();
        for (const QString& trecho : caso.naoContem)
            EXPECT_FALSE(e.xml.contains(trecho)) << trecho.toStdString();
        // The lists are compared whole, so an extra alert, a missing one or a different order
        // fails the row.
        EXPECT_EQ(e.alertas, caso.alertas);
        // GerarXml returns true only when there are no alerts. A false result does not mean that
        // there is no XML, since the rows with alerts also check the text written.
        EXPECT_EQ(e.resultado, caso.alertas.isEmpty());
        if (caso.depois)
            caso.depois(cfe);
    }
}
