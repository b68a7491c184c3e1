// The A4 DANFE's and the NFC-e receipt's texts: the specific item details, the approximate taxes,
// the discount rules, the referenced documents, the contingency and protocol notes of the
// additional data, the receipt's line layout and its payment descriptions.
#include <VOZaNFeDANFEClass.h>

#include <DecimalTeste.h>
#include "TextoTeste.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::D;

namespace {

// Literals with accents pass through fromUtf8, so the comparisons below are between decoded
// strings. The source has to stay saved as UTF-8, or the accented expectations stop matching.
QString S(const char* texto) { return QString::fromUtf8(texto); }
const QString CRLF = S("\r\n");

// A 44-digit key of the given model.
QString Chave(const char* modelo, const char* numero = "000000012")
{
    // The parts add up to 44 digits: 20 before the model, 2 for the model, 3 for the fixed 001, 9
    // for numero and 10 at the end. A numero of another length breaks that sum. The last digit is
    // a constant and isn't computed from the others.
    return S("35190311222333000181") + S(modelo) + S("001") + S(numero) + S("1123456780");
}

QDateTime Dia(int ano, int mes, int dia, QTime hora = QTime(0, 0)) { return QDateTime(QDate(ano, mes, dia), hora); }

using Preparar = std::function<void(TNFe&, TVOZaNFeDANFEClass&)>;
using Texto = std::function<QString(const TNFe&, const TVOZaNFeDANFEClass&)>;

// One row of a table. Verificar calls preparar first, which may change both the note and the
// printout, then texto, which gets them as const, and compares the result with esperado. caso
// names the row when the comparison fails.
struct Caso {
    const char* caso;
    Preparar preparar;
    Texto texto;
    QString esperado;
};

// Each case on a new note of one item and a new printout whose details run on one line.
void Verificar(const std::vector<Caso>& casos)
{
    // Note and printout are built anew for each row, so a setting changed by one preparar can't
    // reach the next. The item exists before preparar runs, which is why rows may write to
    // n.Det[0] without adding one. EXPECT_EQ lets the remaining rows run after a mismatch.
    for (const auto& c : casos) {
        TNFe nfe;
        nfe.Det.Add()->Prod.xProd = S("Item");
        TVOZaNFeDANFEClass danfe;
        // Set before preparar, so a row that wants line breaks can switch them back on, as two
        // rows further down do.
        danfe.QuebraLinhaEmDetalhamentos = false;
        c.preparar(nfe, danfe);
        EXPECT_EQ(c.texto(nfe, danfe), c.esperado) << c.caso;
    }
}

TveicProd& Veiculo(TNFe& n)
{
    // Leaves chassi empty and lota untouched. A vehicle without a chassis prints nothing, so the
    // rows that want text add one through the returned reference; lota then prints as 0 when it is
    // among the chosen fields. The reference points into the note's item and is valid only as long
    // as that item.
    TveicProd& v = n.Det[0].Prod.veicProd;
    v.tpOP = toVendaDireta;
    v.cCor = S("10");
    v.xCor = S("PRATA");
    v.pot = S("110");
    v.nSerie = S("S123");
    v.tpComb = S("2");
    v.nMotor = S("M1");
    v.anoMod = 2026;
    v.anoFab = 2025;
    v.tpVeic = 6;
    return v;
}

}  // namespace

// Some details have a gate that decides whether there is text at all: the chassis for a vehicle,
// the ANP code for fuel, an entry in the list for medicine. Rows with the gate closed expect an
// empty string. The last row joins three calls with indexes 1 and -1 on a one-item note, so its
// empty result needs all three to be empty.
TEST(DANFEClass, DetalhesEspecificosDoItem)
{
    const Texto veiculos = [](auto& n, auto& d) { return d.ManterVeiculos(n, 0); };
    const Texto medicamentos = [](auto& n, auto& d) { return d.ManterMedicamentos(n, 0); };
    const Texto combustivel = [](auto& n, auto& d) { return d.ManterCombustivel(n, 0); };
    const Texto rastro = [](auto& n, auto& d) { return d.ManterRastro(n, 0); };
    const Texto arma = [](auto& n, auto& d) { return d.ManterArma(n, 0); };
    // Fills the fields of both layouts, so the expected text shows which ones the version picks:
    // 4.0 prints the ANVISA code and the price, 3.1 the batch, quantity, dates and price. A price
    // of 0 drops its part, and 12.3 prints as 12,30.
    auto medicamento = [](TNFe& n, double versao, const char* pmc) {
        n.infNFe.SetVersao(versao);
        auto* m = n.Det[0].Prod.med.Add();
        m->cProdANVISA = S("1234567890123");
        m->nLote = S("L1");
        m->qLote = D("10.5");
        m->dFab = Dia(2026, 1, 2);
        m->dVal = Dia(2028, 1, 2);
        m->vPMC = D(pmc);
    };
    // Fills the reading without an ANP code. On its own it yields no text; once a row sets the
    // code, the same reading prints with three decimals, 100.5 as 100,500.
    auto bomba = [](TNFe& n) {
        Tencerrante& e = n.Det[0].Prod.comb.encerrante;
        e.nBico = 2;
        e.nTanque = 3;
        e.vEncIni = D("100.5");
        e.vEncFin = D("150.25");
    };
    Verificar({
        {"vehicle without chassis", [](auto& n, auto&) { Veiculo(n); }, veiculos, QString()},
        {"vehicle, default fields",
         [](auto& n, auto&) { Veiculo(n).chassi = S("9BWZZZ377VT004251"); }, veiculos,
         S(" - CHASSI: 9BWZZZ377VT004251 - NOME DA COR: PRATA - NÚMERO DE SÉRIE: S123 - COMBUSTÍVEL: 02-GASOLINA - "
           "NÚMERO DO MOTOR: M1 - ANO DO MODELO: 2026 - ANO DE FABRICAÇÃO: 2025 - ")},
        {"vehicle, chosen fields",
         [](auto& n, auto& d) {
             // chassi is filled although dv_chassi isn't in the set below. The set chooses which
             // fields print, while a present chassis decides whether the vehicle prints at all.
             Veiculo(n).chassi = S("9BW");
             d.DetVeiculos = TDetVeiculos{dv_tpOp, dv_pot, dv_tpVeic, dv_lota};
         },
         veiculos,
         S(" - TIPO DA OPERAÇÃO: 3-VENDA DIRETA - POTÊNCIA DO MOTOR: 110 - TIPO DE VEÍCULO: 06-AUTOMÓVEL - "
           "CAPACIDADE MÁXIMA DE LOTAÇÃO: 0 - ")},
        {"medicine, layout 4.00", [&](auto& n, auto&) { medicamento(n, 4.0, "12.3"); }, medicamentos,
         S(" - C.P. ANVISA 1234567890123 - PMC: R$12,30 - ")},
        {"medicine, layout 4.00 without price", [&](auto& n, auto&) { medicamento(n, 4.0, "0"); }, medicamentos,
         S(" - C.P. ANVISA 1234567890123 - ")},
        {"medicine, layout 3.10", [&](auto& n, auto&) { medicamento(n, 3.1, "12.3"); }, medicamentos,
         S(" - LOTE: L1 - QTD: 10,500 - FAB: 02/01/2026 - VAL: 02/01/2028 - PMC: R$12,30 - ")},
        {"no medicine", [](auto&, auto&) {}, medicamentos, QString()},
        {"fuel without ANP code, pump read", [&](auto& n, auto&) { bomba(n); }, combustivel, QString()},
        {"fuel with a pump reading",
         [&](auto& n, auto&) {
             n.Det[0].Prod.comb.cProdANP = 210203001;
             n.Det[0].Prod.comb.UFcons = S("SP");
             bomba(n);
         },
         combustivel,
         S(" - CÓD. PRODUTO ANP: 210203001 - UF DE CONSUMO: SP - ENCERRANTE - BICO: 2 - TANQUE: 3 - "
           "NO INÍCIO: 100,500 - NO FINAL: 150,250 - ")},
        {"fuel with CIDE, temperature and CODIF",
         [](auto& n, auto& d) {
             TComb& c = n.Det[0].Prod.comb;
             c.cProdANP = 320102001;
             c.CODIF = S("77");
             c.qTemp = D("1.5");
             c.UFcons = S("RJ");
             c.CIDE.qBCProd = D("1000");
             c.CIDE.vAliqProd = D("0.05");
             c.CIDE.vCIDE = D("50");
             // Takes one field out of the default set, so the state of consumption stays out of
             // the text although UFcons holds RJ.
             d.DetCombustiveis.Excluir(dc_UFCons);
         },
         combustivel,
         S(" - CÓD. PRODUTO ANP: 320102001 - AUTORIZAÇÃO/CODIF: 77 - QTD. FATURADA TEMP. AMBIENTE: 1,5000 - "
           "BASE DE CÁLCULO CIDE: 1.000,0000 - ALÍQUOTA CIDE: 0,0500 - VALOR CIDE: 50,00 - ")},
        {"batch",
         [](auto& n, auto&) {
             auto* l = n.Det[0].Prod.rastro.Add();
             l->nLote = S("A1");
             l->qLote = D("2");
             l->dFab = Dia(2026, 2, 1);
             l->dVal = Dia(2027, 2, 1);
             l->cAgreg = S("99");
         },
         rastro, S(" - LOTE: A1 - QTD: 2,00 - FAB: 01/02/2026 - VAL: 01/02/2027 - C.AGREGAÇÃO: 99 - ")},
        {"batch with no fields chosen",
         [](auto& n, auto& d) {
             n.Det[0].Prod.rastro.Add()->nLote = S("A1");
             // With no field chosen the result is an empty string, without even the opening and
             // closing separators.
             d.DetRastros = TDetRastros();
         },
         rastro, QString()},
        {"arm",
         [](auto& n, auto&) {
             auto* a = n.Det[0].Prod.arma.Add();
             a->tpArma = taUsoRestrito;
             a->nSerie = S("X1");
             a->nCano = S("C2");
             a->descr = S("Pistola");
         },
         arma, S(" - TIPO DE ARMA: 1-USO RESTRITO - No. SÉRIE ARMA: X1 - No. SÉRIE CANO: C2 - DESCRIÇÃO ARMA: Pistola - ")},
        {"index outside the items", [](auto& n, auto&) { Veiculo(n).chassi = S("9BW"); },
         [](auto& n, auto& d) { return d.ManterVeiculos(n, 1) + d.ManterArma(n, -1) + d.ManterValAprox(n, 1); },
         QString()},
    });
}

TEST(DANFEClass, TributosAproximadosEDescricaoCompleta)
{
    const Texto valAprox = [](auto& n, auto& d) { return d.ManterValAprox(n, 0); };
    // Puts taxes of 3 on the item and lets the row choose the product value: 3 over 10 gives
    // 30,00% and 3 over 9 gives 33,33%. With a base of 0 the text keeps the amount and leaves the
    // percentage out.
    auto tributos = [](TNFe& n, TVOZaNFeDANFEClass& d, const char* vProd) {
        d.ExibeTotalTributosItem = true;
        n.Det[0].Imposto.vTotTrib = D("3");
        n.Det[0].Prod.vProd = D(vProd);
    };
    Verificar({
        {"taxes hidden", [&](auto& n, auto& d) {
             tributos(n, d, "10");
             d.ExibeTotalTributosItem = false;
         },
         valAprox, QString()},
        {"no taxes", [&](auto& n, auto& d) {
             tributos(n, d, "10");
             n.Det[0].Imposto.vTotTrib = D("0");
         },
         valAprox, QString()},
        {"share of the products", [&](auto& n, auto& d) { tributos(n, d, "10"); }, valAprox,
         S(" - Val Aprox Tributos: 3,00 (30,00%)")},
        {"share of the products, no value", [&](auto& n, auto& d) { tributos(n, d, "0"); }, valAprox,
         S(" - Val Aprox Tributos: 3,00")},
        {"share of the gross value",
         [&](auto& n, auto& d) {
             // These values tell the two bases apart: 7 + 1 + 0.5 + 0.5 + 0.25 + 0.75 is 10, hence
             // 30,00%, while the product value alone would give 42,86%. Freight, other charges,
             // insurance, IPI and ICMS-ST therefore each count towards the gross value.
             tributos(n, d, "7");
             n.Det[0].Prod.vFrete = D("1");
             n.Det[0].Prod.vOutro = D("0.5");
             n.Det[0].Prod.vSeg = D("0.5");
             n.Det[0].Imposto.IPI.vIPI = D("0.25");
             n.Det[0].Imposto.ICMS.vICMSST = D("0.75");
             d.SetTributosPercentual(ptValorNF);
         },
         valAprox, S(" - Val Aprox Tributos: 3,00 (30,00%)")},
        {"gross value summing to zero",
         [&](auto& n, auto& d) {
             tributos(n, d, "0");
             d.SetTributosPercentual(ptValorNF);
         },
         valAprox, S(" - Val Aprox Tributos: 3,00")},
        {"a third, rounded", [&](auto& n, auto& d) { tributos(n, d, "9"); }, valAprox,
         S(" - Val Aprox Tributos: 3,00 (33,33%)")},
        {"description with everything",
         [&](auto& n, auto& d) {
             // Fixes the order of the full description: name, the item's additional information,
             // approximate taxes, then the specific details.
             tributos(n, d, "10");
             n.Det[0].infAdProd = S("obs");
             Veiculo(n).chassi = S("9BW");
             d.DetVeiculos = TDetVeiculos{dv_chassi};
         },
         [](auto& n, auto& d) { return d.ManterXProd(n, 0); },
         S("Item - obs - Val Aprox Tributos: 3,00 (30,00%) - CHASSI: 9BW - ")},
        {"description without the specific details",
         [&](auto& n, auto& d) {
             Veiculo(n).chassi = S("9BW");
             d.ImprimeDetalhamentoEspecifico = false;
         },
         [](auto& n, auto& d) { return d.ManterXProd(n, 0); }, S("Item")},
    });
}

TEST(DANFEClass, DescontoETributosPercentuais)
{
    TVOZaNFeDANFEClass d;
    // With percentual the discount becomes a share of unit price times quantity: 5 over 10 x 2 is
    // 25, and 1 over 2.5 x 0.4 is 100. A zero quantity, price or discount gives 0, with no
    // division by zero. Without percentual the amount comes back as it went in.
    const struct {
        const char* caso;
        bool percentual;
        const char* desconto;
        double unitario;
        const char* quantidade;
        const char* esperado;
    } descontos[] = {
        {"value", false, "5", 10, "2", "5"},
        {"share", true, "5", 10, "2", "25"},
        {"share of an exact quantity", true, "1", 2.5, "0.4", "100"},
        {"quantity zero", true, "5", 10, "0", "0"},
        {"unit price zero", true, "5", 0, "2", "0"},
        {"no discount", true, "0", 10, "2", "0"},
    };
    for (const auto& c : descontos) {
        d.ImprimeDescPorPercentual = c.percentual;
        EXPECT_EQ(d.ManterVDesc(D(c.desconto), c.unitario, D(c.quantidade)), D(c.esperado)) << c.caso;
    }

    // idaiNunca hides the column even with a discount of 5, idaiComValor shows it for 5 but not
    // for 0, and idaiSempre shows it for 0 too.
    const struct {
        TvovImprimeDescAcrescItem modo;
        const char* valor;
        bool mostra;
    } colunas[] = {{idaiNunca, "5", false}, {idaiComValor, "5", true}, {idaiComValor, "0", false},
                   {idaiSempre, "0", true}};
    for (const auto& c : colunas) {
        d.ImprimeDescAcrescItem = c.modo;
        EXPECT_EQ(d.ManterColunaDesconto(D(c.valor)), c.mostra) << int(c.modo) << " " << c.valor;
    }

    // The same taxes give another share according to the base: 3 over the products' 12 is 25, 3
    // over the note's 15 is 20. A zero in the chosen base gives 0.
    d.SetTributosPercentual(ptValorProdutos);
    EXPECT_EQ(d.ManterVTribPerc(D("3"), D("12"), D("15")), D("25"));
    EXPECT_EQ(d.ManterVTribPerc(D("3"), D("0"), D("15")), D("0"));
    d.SetTributosPercentual(ptValorNF);
    EXPECT_EQ(d.ManterVTribPerc(D("3"), D("12"), D("15")), D("20"));
    EXPECT_EQ(d.ManterVTribPerc(D("3"), D("12"), D("0")), D("0"));

    // The custom percentage is kept only while it is the base.
    d.SetTributosPercentualPersonalizado(7.5);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    // The base has to be chosen before the custom value. In the other order, just above, 7.5 was
    // dropped and read back as 0. Leaving this base clears the value again.
    d.SetTributosPercentual(ptPersonalizado);
    d.SetTributosPercentualPersonalizado(7.5);
    EXPECT_EQ(d.ManterVTribPerc(D("3"), D("12"), D("15")), D("7.5"));
    d.SetTributosPercentual(ptValorNF);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
}

TEST(DANFEClass, DocumentosReferenciados)
{
    const Texto referenciados = [](auto& n, auto& d) { return d.ManterDocreferenciados(n); };
    // Adds one entry per call, holding an NF-e or a CT-e key. The text keeps the order of the
    // entries and writes a label when the kind changes, so the second NF-e key follows as "), ("
    // without repeating it.
    auto chave = [](TNFe& n, const QString& nfe, const QString& cte = QString()) {
        auto* r = n.Ide.NFref.Add();
        r->refNFe = nfe;
        r->refCTe = cte;
    };
    const QString k55a = Chave("55"), k55b = Chave("55", "000000099");
    // Grouped by hand, so the first key checks the grouping itself; the other expectations use
    // FormatarChaveAcesso and would follow a change in it.
    const QString grupo55a = S("3519 0311 2223 3300 0181 5500 1000 0000 1211 2345 6780");
    Verificar({
        {"none", [](auto&, auto&) {}, referenciados, QString()},
        {"two NF-e and a CT-e",
         [&](auto& n, auto&) {
             chave(n, k55a);
             chave(n, k55b);
             chave(n, QString(), Chave("57"));
         },
         referenciados,
         S("NFe Ref.:(") + grupo55a + S("), (") + FormatarChaveAcesso(k55b) + S("), CTe Ref.:(")
             + FormatarChaveAcesso(Chave("57")) + S(") - ")},
        {"NFC-e and CF-e models",
         [&](auto& n, auto&) {
             // Both keys sit in refNFe and still print under different labels: the model inside
             // the key, 65 or 59, chooses between NFCe and CFe-SAT.
             chave(n, Chave("65"));
             chave(n, Chave("59"));
         },
         referenciados,
         S("NFCe Ref.:(") + FormatarChaveAcesso(Chave("65")) + S("), CFe-SAT Ref.:(") + FormatarChaveAcesso(Chave("59"))
             + S(") - ")},
        {"switched off",
         [&](auto& n, auto& d) {
             chave(n, k55a);
             d.ExibeDadosDocReferenciados = false;
         },
         referenciados, QString()},
        {"ECF, paper NF and producer's NF in one entry",
         [](auto& n, auto& d) {
             // With line breaks on, the text closes with CRLF where the rows above close with " -
             // ". One entry may hold several kinds of document, and each kind filled in prints.
             d.QuebraLinhaEmDetalhamentos = true;
             auto* r = n.Ide.NFref.Add();
             r->RefECF.modelo = ECFModRef2D;
             r->RefECF.nECF = S("001");
             r->RefECF.nCOO = S("000123");
             r->RefNF.CNPJ = S("11222333000181");
             r->RefNF.serie = 1;
             r->RefNF.nNF = 55;
             r->RefNF.modelo = 1;
             r->RefNFP.cUF = 35;
             r->RefNFP.CNPJCPF = S("12345678909");
             r->RefNFP.IE = S("ISENTO");
             r->RefNFP.modelo = S("04");
             r->RefNFP.serie = 2;
             r->RefNFP.nNF = 7;
         },
         referenciados,
         S("ECF Ref.:(modelo: 2D ECF: 001 COO: 000123), NF Ref.:(série: 1 número: 55 emit: 11.222.333/0001-81 "
           "modelo: 1), NFP Ref.:(série: 2 número: 7 modelo: 04 emit: 123.456.789-09 IE: ISENTO UF: SP)")
             + CRLF},
    });
}

TEST(DANFEClass, DadosAdicionaisContingenciaEProtocolo)
{
    const Texto contingencia = [](auto& n, auto& d) { return d.ManterContingencia(n); };
    const Texto protocolo = [](auto& n, auto& d) { return d.ManterProtocolo(n); };
    const Texto dados = [](auto& n, auto& d) { return d.ManterInformacoesDadosAdicionais(n); };
    // Semicolons mark line ends in the contingency text; ManterInformacoesDadosAdicionais turns
    // them into CRLF, as the end of the whole-box row shows.
    const QString problemas = S("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    // Gives the note a registered protocol under the chosen emission type. Under teNormal the same
    // data prints no protocol in the additional data, under a contingency type it does.
    auto autorizada = [](TNFe& n, TvovTipoEmissao tipo) {
        n.Ide.tpEmis = tipo;
        n.procNFe.cStat = 100;
        n.procNFe.nProt = S("135260000000001");
        n.procNFe.dhRecbto = Dia(2026, 3, 15, QTime(10, 20, 30));
    };
    std::vector<Caso> casos = {
        {"normal: no contingency text", [](auto& n, auto&) { n.Ide.tpEmis = teNormal; }, contingencia, QString()},
        {"normal: no protocol", [&](auto& n, auto&) { autorizada(n, teNormal); }, protocolo, QString()},
        {"normal: only the complementary information",
         [&](auto& n, auto&) {
             autorizada(n, teNormal);
             n.InfAdic.infCpl = S("Pedido 12;Mesa 3");
         },
         dados, S("Pedido 12") + CRLF + S("Mesa 3")},
        {"DPEC without start and reason", [](auto& n, auto&) { n.Ide.tpEmis = teDPEC; }, contingencia,
         S("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;"
           "DATA/HORA INÍCIO:  ;MOTIVO CONTINGÊNCIA:  ;")},
        {"DPEC with start and reason",
         [](auto& n, auto&) {
             n.Ide.tpEmis = teDPEC;
             n.Ide.dhCont = Dia(2026, 3, 15, QTime(8, 5, 9));
             n.Ide.xJust = S("Sem internet");
         },
         contingencia,
         S("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;"
           "DATA/HORA INÍCIO: 15/03/2026 08:05:09;MOTIVO CONTINGÊNCIA: Sem internet;")},
        {"contingency authorised: protocol", [&](auto& n, auto&) { autorizada(n, teContingencia); }, protocolo,
         S("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135260000000001 15/03/2026 10:20:30")},
        {"contingency not authorised: no protocol",
         [&](auto& n, auto&) {
             autorizada(n, teFSDA);
             // The protocol number and date stay filled, so the empty result comes from the status
             // alone.
             n.procNFe.cStat = 204;
         },
         protocolo, QString()},
        {"SUFRAMA", [](auto& n, auto&) { n.Dest.ISUF = S("123456789"); },
         [](auto& n, auto& d) { return d.ManterSuframa(n); }, S("INSCRIÇÃO SUFRAMA: 123456789")},
        {"no SUFRAMA", [](auto&, auto&) {}, [](auto& n, auto& d) { return d.ManterSuframa(n); }, QString()},
        // Parts that don't close their own text are closed before the next: nothing runs together.
        {"the whole box, in order",
         [&](auto& n, auto& d) {
             d.QuebraLinhaEmDetalhamentos = true;
             autorizada(n, teFSDA);
             n.Dest.ISUF = S("123456789");
             n.Ide.NFref.Add()->refCTe = Chave("57");
             n.InfAdic.infAdFisco = S("Isento");
             // An observation with a name but no text still prints its name and colon, and so
             // takes a line of its own in the box.
             n.InfAdic.obsFisco.Add()->xCampo = S("Lei");
             n.InfAdic.procRef.Add()->nProc = S("0001");
             auto* o = n.InfAdic.obsCont.Add();
             o->xCampo = S("Mesa");
             o->xTexto = S("12");
             n.InfAdic.infCpl = S("Obrigado");
         },
         dados,
         S("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135260000000001 15/03/2026 10:20:30") + CRLF
             + S("INSCRIÇÃO SUFRAMA: 123456789") + CRLF + S("CTe Ref.:(") + FormatarChaveAcesso(Chave("57")) + S(")")
             + CRLF + S("Isento") + CRLF + S(" Lei: ") + CRLF + S(" PROCESSO OU ATO CONCESSÓRIO Nº: 0001 - ORIGEM: SEFAZ")
             + CRLF + S(" Mesa: 12") + CRLF + S(" Obrigado") + CRLF
             + S("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") + CRLF},
    };
    // These types share one text, so their rows are generated. tipo is captured by value because
    // the rows run after the loop, when the loop variable is gone.
    for (TvovTipoEmissao tipo : {teContingencia, teSCAN, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine})
        casos.push_back({"contingency", [tipo](auto& n, auto&) { n.Ide.tpEmis = tipo; }, contingencia, problemas});
    Verificar(casos);
}

TEST(DANFCEClass, LinhasDoItemEPagamentos)
{
    TVOZaNFeDANFCEClass recibo;
    // The two layouts exclude each other: switching one on switches the other off, so the later of
    // these two calls wins. Switching one off leaves the other as it was.
    recibo.SetImprimeEmDuasLinhas(true);
    recibo.SetImprimeEmUmaLinha(true);
    EXPECT_TRUE(recibo.ImprimeEmUmaLinha());
    EXPECT_FALSE(recibo.ImprimeEmDuasLinhas());
    recibo.SetImprimeEmDuasLinhas(false);
    EXPECT_TRUE(recibo.ImprimeEmUmaLinha()) << "turning one off changes nothing else";
    recibo.SetImprimeEmDuasLinhas(true);
    EXPECT_FALSE(recibo.ImprimeEmUmaLinha());

    // The blanks in the expected texts count: type and brand are each followed by one, so a
    // payment without a brand ends in two. Brand and authorisation need an integrated card; cash,
    // even marked as integrated, shows neither.
    const struct {
        const char* caso;
        TvovFormaPagamento tipo;
        TtpIntegra integracao;
        TDescricaoPagamentos partes;
        const char* esperado;
    } casos[] = {
        {"integrated card, default parts", fpCartaoCredito, tiPagIntegrado, {icaTipo, icaBandeira}, "Cartão de Crédito Elo "},
        {"integrated card, every part", fpCartaoDebito, tiPagIntegrado, {icaTipo, icaBandeira, icaAutorizacao},
         "Cartão de Débito Elo - Aut: 0042"},
        {"card not integrated", fpCartaoCredito, tiPagNaoIntegrado, {icaTipo, icaBandeira, icaAutorizacao},
         "Cartão de Crédito  "},
        {"card without integration given", fpCartaoDebito, tiNaoInformado, {icaTipo, icaBandeira}, "Cartão de Débito  "},
        {"cash", fpDinheiro, tiPagIntegrado, {icaTipo, icaBandeira, icaAutorizacao}, "Dinheiro  "},
        {"only the authorisation", fpCartaoCredito, tiPagIntegrado, {icaAutorizacao}, "- Aut: 0042"},
    };
    for (const auto& c : casos) {
        // Brand and authorisation code are filled for each row, cash included, so their absence
        // from a text comes from the method and not from missing data.
        TpagCollectionItem pagamento;
        pagamento.tPag = c.tipo;
        pagamento.tpIntegra = c.integracao;
        pagamento.tBand = bcElo;
        pagamento.cAut = S("0042");
        recibo.DescricaoPagamentos = c.partes;
        EXPECT_EQ(recibo.ManterDescricaoPagamentos(pagamento), S(c.esperado)) << c.caso;
    }
}
