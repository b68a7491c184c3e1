// The groups after the items: totals, transport, billing, payment, additional information, export,
// public purchase, sugar cane and the responsible technician.
#include "vovNFeW.h"

#include <VOZaDFeUtil.h>
#include <vovAuxiliar.h>

namespace {

// Zero for every amount test in these methods. The guards that open a group compare with >, so a
// negative amount counts as absent there; only the change in GerarPagamento is tested with != and
// counts when negative too.
const plat::Decimal kZero;
// Shared text of the alerts raised when a UF, an IE or a municipality code fails its check.
const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");
// Compared with the trimmed, upper-cased IE in GerarTransportador, so this constant has to stay in
// capitals and without outer spaces.
const QString kIsento = QStringLiteral("ISENTO");

// Text made only of spaces counts as not filled in: "   " gives false. The trimming serves the
// test alone; callers still hand the original text to the writer.
bool Preenchido(const QString& texto) { return !texto.trimmed().isEmpty(); }

}  // namespace

// The three subgroups have to be written between the opening and the closing of total, in this
// order. ICMSTot comes out on every call, so total is never empty; the other two return without
// writing when they have no amounts.
void TNFeW::GerarTotais()
{
    Gerador.wGrupo(QStringLiteral("total"), QStringLiteral("W01"));
    GerarTotalICMS();
    GerarTotalISSQN();
    GerarRetencoes();
    Gerador.wGrupo(QStringLiteral("/total"));
}

// There is no guard here, so a document whose amounts are all zero still gets its ICMSTot. The
// amounts are taken as they stand in the model: nothing is summed or checked against the items, so
// they have to be filled in beforehand.
void TNFeW::GerarTotalICMS()
{
    const TICMSTot& t = m_nfe.Total.ICMSTot;
    // Decides which fields exist. Below 3.10 only the base set is written, 3.10 adds W04a to W04g,
    // and 4.00 adds W04h, W06a, W06b and W12a on top of those.
    const double versao = VersaoDF();
    // Fixes what the fields of this group share, type tcDe2 and size 1 to 15. Only ocorrencias
    // varies: 1 for a required field, 0 for an optional one such as vTotTrib.
    const auto v = [&](const char16_t* id, const char16_t* tag, int ocorrencias, const plat::Decimal& valor, const char16_t* descricao) {
        wValor(tcDe2, Literal(id), Literal(tag), 1, 15, ocorrencias, valor, Literal(descricao));
    };
    Gerador.wGrupo(QStringLiteral("ICMSTot"), QStringLiteral("W02"));
    v(u"W03", u"vBC", 1, t.vBC, u"Valor da BC do ICMS");
    v(u"W04", u"vICMS", 1, t.vICMS, u"Valor do ICMS");
    // The version blocks sit between the common fields, not at the end, because the NF-e layout
    // prescribes the order of the elements. A new field belongs at the position of its id.
    if (versao >= 3.10) {
        v(u"W04a", u"vICMSDeson", 1, t.vICMSDeson, u"Valor do ICMS Desoneração");
        v(u"W04c", u"vFCPUFDest", 0, t.vFCPUFDest, u"Valor do ICMS");
        v(u"W04e", u"vICMSUFDest", 0, t.vICMSUFDest, u"Valor do ICMS");
        v(u"W04g", u"vICMSUFRemet", 0, t.vICMSUFRemet, u"Valor do ICMS");
    }
    if (versao >= 4.00)
        v(u"W04h", u"vFCP", 1, t.vFCP, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    v(u"W05", u"vBCST", 1, t.vBCST, u"Valor da BC do ICMS ST");
    v(u"W06", u"vST", 1, t.vST, u"Valor TOTAL Icms substituição Tributária");
    // A second 4.00 block, apart from the one for vFCP, since vBCST and vST have to come between
    // them.
    if (versao >= 4.00) {
        v(u"W06a", u"vFCPST", 1, t.vFCPST, u"Valor do FCP retido por Substituição Tributária");
        v(u"W06b", u"vFCPSTRet", 1, t.vFCPSTRet, u"Valor do FCP retido por Substituição Tributária");
    }
    v(u"W07", u"vProd", 1, t.vProd, u"Valor Total Bruto dos Produtos ou Serviços");
    v(u"W08", u"vFrete", 1, t.vFrete, u"Valor Total do Frete");
    v(u"W09", u"vSeg", 1, t.vSeg, u"Valor Total do Seguro");
    v(u"W10", u"vDesc", 1, t.vDesc, u"Valor do desconto");
    v(u"W11", u"vII", 1, t.vII, u"Valor do Imposto de Importação");
    v(u"W12", u"vIPI", 1, t.vIPI, u"Valor do Imposto sobre Produtos Industrializados");
    if (versao >= 4.00)
        v(u"W12a", u"vIPIDevol", 1, t.vIPIDevol, u"Valor do IPI Devolvido");
    v(u"W13", u"vPIS", 1, t.vPIS, u"Valor do PIS");
    v(u"W14", u"vCOFINS", 1, t.vCOFINS, u"Valor do COFINS");
    v(u"W15", u"vOutro", 1, t.vOutro, u"Outras Despesas Acessórias");
    v(u"W16", u"vNF", 1, t.vNF, u"Valor Total do DF-e");
    v(u"W16a", u"vTotTrib", 0, t.vTotTrib, u"Valor Aproximado Total de Tributos");
    Gerador.wGrupo(QStringLiteral("/ICMSTot"));
}

// Writes the service totals, or nothing at all when the document has none. The caller need not
// test anything first.
void TNFeW::GerarTotalISSQN()
{
    const TISSQNtot& t = m_nfe.Total.ISSQNtot;
    // Any one of these five amounts opens the group. The fields added from 3.10 on are not looked
    // at: with vISSRet at 10.00 and the five at zero, the group is left out.
    if (!(t.vServ > kZero || t.vBC > kZero || t.vISS > kZero || t.vPIS > kZero || t.vCOFINS > kZero))
        return;
    // Unlike its namesake in GerarTotalICMS, this one passes 0 for ocorrencias every time, so each
    // amount in the group is optional.
    const auto v = [&](const char16_t* id, const char16_t* tag, const plat::Decimal& valor, const char16_t* descricao) {
        wValor(tcDe2, Literal(id), Literal(tag), 1, 15, 0, valor, Literal(descricao));
    };
    Gerador.wGrupo(QStringLiteral("ISSQNtot"), QStringLiteral("W17"));
    v(u"W18", u"vServ", t.vServ, u"Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    v(u"W19", u"vBC", t.vBC, u"Valor da BC do ICMS");
    v(u"W20", u"vISS", t.vISS, u"Valor do Imposto sobre Serviço");
    v(u"W21", u"vPIS", t.vPIS, u"Valor do PIS");
    v(u"W22", u"vCOFINS", t.vCOFINS, u"Valor do COFINS");
    if (VersaoDF() >= 3.10) {
        // The one required field of the group: from 3.10 on, a document with service totals also
        // needs its dCompet.
        Gerador.wCampo(tcDat, QStringLiteral("W22a"), QStringLiteral("dCompet"), 10, 10, 1, t.dCompet, QStringLiteral("Data da Prestação do Serviço"));
        v(u"W22b", u"vDeducao", t.vDeducao, u"Valor da Dedução");
        v(u"W22c", u"vOutro", t.vOutro, u"Valor Outras Deduções");
        v(u"W22d", u"vDescIncond", t.vDescIncond, u"Valor Desconto Incondicionado");
        v(u"W22e", u"vDescCond", t.vDescCond, u"Valor Desconto Condicionado");
        v(u"W22f", u"vISSRet", t.vISSRet, u"Valor Retenção ISS");
        // RTISSNenhum means that no regime was chosen, so the field is skipped instead of
        // converting that value to a code.
        if (t.cRegTrib != RTISSNenhum)
            Gerador.wCampo(tcStr, QStringLiteral("W22g"), QStringLiteral("cRegTrib"), 1, 1, 0, RegTribISSQNToStr(t.cRegTrib),
                           QStringLiteral("Código do Regime Especial de Tributação"));
    }
    Gerador.wGrupo(QStringLiteral("/ISSQNtot"));
}

// Writes the withheld taxes when at least one of the seven amounts is above zero. All seven are
// then passed as optional, so one withheld tax does not make the others required.
void TNFeW::GerarRetencoes()
{
    const TretTrib& r = m_nfe.Total.retTrib;
    if (!(r.vRetPIS > kZero || r.vRetCOFINS > kZero || r.vRetCSLL > kZero || r.vBCIRRF > kZero || r.vIRRF > kZero
          || r.vBCRetPrev > kZero || r.vRetPrev > kZero))
        return;
    const auto v = [&](const char16_t* id, const char16_t* tag, const plat::Decimal& valor, const char16_t* descricao) {
        wValor(tcDe2, Literal(id), Literal(tag), 1, 15, 0, valor, Literal(descricao));
    };
    Gerador.wGrupo(QStringLiteral("retTrib"), QStringLiteral("W23"));
    v(u"W24", u"vRetPIS", r.vRetPIS, u"Valor Retido do PIS");
    v(u"W25", u"vRetCOFINS", r.vRetCOFINS, u"Valor Retido do COFINS");
    v(u"W26", u"vRetCSLL", r.vRetCSLL, u"Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO");
    v(u"W27", u"vBCIRRF", r.vBCIRRF, u"Base de Cálculo do IRRF");
    v(u"W28", u"vIRRF", r.vIRRF, u"Valor do Imposto de Renda Retido na Fonte");
    v(u"W29", u"vBCRetPrev", r.vBCRetPrev, u"Base de Cálculo da Retenção da Previdência Social");
    v(u"W30", u"vRetPrev", r.vRetPrev, u"Valor da Retenção da Previdência Social");
    Gerador.wGrupo(QStringLiteral("/retTrib"));
}

// The group and its modFrete are written for every document, even one without a carrier. Each
// helper tests its own data and leaves its subgroup out when there is none, so the calls need no
// conditions; their order is the order of the ids, X03 to X33.
void TNFeW::GerarTransporte()
{
    const TTransp& t = m_nfe.Transp;
    Gerador.wGrupo(QStringLiteral("transp"), QStringLiteral("X01"));
    Gerador.wCampo(tcStr, QStringLiteral("X02"), QStringLiteral("modFrete"), 1, 1, 1, ModalidadeFreteToStr(t.modFrete), QStringLiteral("Modalidade do Frete"));
    GerarTransportador();
    GerarRetencaoTransporte();
    GerarVeiculoTransporte();
    GerarReboques();
    // vagao and balsa belong directly to transp. They stand between the trailers and the volumes
    // because their ids fall between X25 and X26.
    Gerador.wCampo(tcStr, QStringLiteral("X25a"), QStringLiteral("vagao"), 1, 20, 0, t.vagao, QStringLiteral("Identificação do vagão"));
    Gerador.wCampo(tcStr, QStringLiteral("X25b"), QStringLiteral("balsa"), 1, 20, 0, t.balsa, QStringLiteral("Identificação da balsa"));
    GerarVolumes();
    Gerador.wGrupo(QStringLiteral("/transp"));
}

// One filled field out of six is enough to open the group, and what follows is optional. A carrier
// known only by name therefore gives a transporta with just xNome.
void TNFeW::GerarTransportador()
{
    const TTransporta& t = m_nfe.Transp.Transporta;
    if (!(Preenchido(t.CNPJCPF) || Preenchido(t.xNome) || Preenchido(t.IE) || Preenchido(t.xEnder) || Preenchido(t.xMun)
          || Preenchido(t.UF)))
        return;
    Gerador.wGrupo(QStringLiteral("transporta"), QStringLiteral("X03"));
    // This call takes no ocorrencias argument, so whether the document number is optional has to
    // be settled here. Both ids are passed because the one value may be a CNPJ or a CPF.
    if (Preenchido(t.CNPJCPF))
        Gerador.wCampoCNPJCPF(QStringLiteral("X04"), QStringLiteral("X05"), t.CNPJCPF);
    Gerador.wCampo(tcStr, QStringLiteral("X06"), QStringLiteral("xNome"), 1, 60, 0, t.xNome, QStringLiteral("Razão Social ou Nome"));
    // Has to be found out before the IE is reduced to digits, which the word would not survive. "
    // isento " is written as "ISENTO", while "12.345-6" goes out as "123456".
    const bool isento = t.IE.trimmed().toUpper() == kIsento;
    Gerador.wCampo(tcStr, QStringLiteral("X07"), QStringLiteral("IE"), 2, 14, 0, isento ? kIsento : SoDigitos(t.IE), QStringLiteral("Inscrição Estadual"));
    // Runs only with the option on, and never for an exempt or blank IE. It checks the IE against
    // the carrier's UF, so a wrong UF can raise this alert as well. The field has already been
    // written by then; the alert only reports.
    if (!isento && Opcoes.ValidarInscricoes && Preenchido(t.IE) && !IEEhValida(t.IE, t.UF))
        Gerador.wAlerta(QStringLiteral("X07"), QStringLiteral("IE"), QStringLiteral("Inscrição Estadual"), kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("X08"), QStringLiteral("xEnder"), 1, 60, 0, t.xEnder, QStringLiteral("Endereço Completo"));
    Gerador.wCampo(tcStr, QStringLiteral("X09"), QStringLiteral("xMun"), 1, 60, 0, t.xMun, QStringLiteral("Nome do Município"));
    // The UF of a carrier may be missing, so a blank one is skipped along with its check. In the
    // vehicle and the trailers the UF is required and is checked without this test.
    if (Preenchido(t.UF)) {
        Gerador.wCampo(tcStr, QStringLiteral("X10"), QStringLiteral("UF"), 1, 2, 0, t.UF, QStringLiteral("Sigla da UF"));
        if (!ValidarUF(t.UF))
            Gerador.wAlerta(QStringLiteral("X10"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    }
    Gerador.wGrupo(QStringLiteral("/transporta"));
}

// One filled value opens the group, but then every field is required. With only vServ at 100.00,
// the base, the rate, the tax, the CFOP and the municipality are passed as required too.
void TNFeW::GerarRetencaoTransporte()
{
    const TretTransp& r = m_nfe.Transp.retTransp;
    if (!(r.vServ > kZero || r.vBCRet > kZero || r.pICMSRet > kZero || r.vICMSRet > kZero || Preenchido(r.CFOP) || r.cMunFG > 0))
        return;
    Gerador.wGrupo(QStringLiteral("retTransp"), QStringLiteral("X11"));
    wValor(tcDe2, QStringLiteral("X12"), QStringLiteral("vServ"), 1, 15, 1, r.vServ,
           QStringLiteral("Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço"));
    wValor(tcDe2, QStringLiteral("X13"), QStringLiteral("vBCRet"), 1, 15, 1, r.vBCRet, QStringLiteral("BC da Retenção do ICMS"));
    wValor(tcDe2, QStringLiteral("X14"), QStringLiteral("pICMSRet"), 1, 5, 1, r.pICMSRet, QStringLiteral("Alíquota da Retenção"));
    wValor(tcDe2, QStringLiteral("X15"), QStringLiteral("vICMSRet"), 1, 15, 1, r.vICMSRet, QStringLiteral("Valor do ICMS Retido"));
    Gerador.wCampo(tcEsp, QStringLiteral("X16"), QStringLiteral("CFOP"), 4, 4, 1, SoDigitos(r.CFOP), QStringLiteral("CFOP"));
    // The code is an integer in the model and is turned into text for a field of exactly 7
    // characters. A code left at 0 reaches the writer as "0" and still goes through the check
    // below.
    Gerador.wCampo(tcStr, QStringLiteral("X17"), QStringLiteral("cMunFG"), 7, 7, 1, QString::number(r.cMunFG), QStringLiteral("Código do Município FG"));
    if (!ValidarCodigoMunicipio(r.cMunFG))
        Gerador.wAlerta(QStringLiteral("X17"), QStringLiteral("cMunFG"), QStringLiteral("Código do Município FG"), kConteudoInvalido);
    Gerador.wGrupo(QStringLiteral("/retTransp"));
}

// Any of plate, UF or RNTC opens the group, after which plate and UF are required. An RNTC on its
// own thus leads to a group whose plate and UF are blank, and the blank UF goes to the check too.
void TNFeW::GerarVeiculoTransporte()
{
    const TveicTransp& v = m_nfe.Transp.veicTransp;
    if (!(Preenchido(v.placa) || Preenchido(v.UF) || Preenchido(v.RNTC)))
        return;
    Gerador.wGrupo(QStringLiteral("veicTransp"), QStringLiteral("X18"));
    Gerador.wCampo(tcStr, QStringLiteral("X19"), QStringLiteral("placa"), 6, 7, 1, v.placa, QStringLiteral("Placa do Veículo"));
    Gerador.wCampo(tcStr, QStringLiteral("X20"), QStringLiteral("UF"), 2, 2, 1, v.UF, QStringLiteral("Sigla da UF"));
    if (!ValidarUF(v.UF))
        Gerador.wAlerta(QStringLiteral("X20"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("X21"), QStringLiteral("RNTC"), 1, 20, 0, v.RNTC,
                   QStringLiteral("Registro Nacional de Transportador de Carga (ANTT)"));
    Gerador.wGrupo(QStringLiteral("/veicTransp"));
}

void TNFeW::GerarReboques()
{
    const TreboqueCollection& reboques = m_nfe.Transp.Reboque;
    // Exceeding the limit is reported but cuts nothing off: six trailers give one alert and six
    // reboque groups.
    if (reboques.Count() > 5)
        AlertaOcorrencias(QStringLiteral("X22"), QStringLiteral("reboque"), QStringLiteral("Reboque"), 5);
    for (qsizetype i = 0; i < reboques.Count(); ++i) {
        const TreboqueCollectionItem& r = reboques[i];
        Gerador.wGrupo(QStringLiteral("reboque"), QStringLiteral("X22"));
        Gerador.wCampo(tcStr, QStringLiteral("X23"), QStringLiteral("placa"), 6, 7, 1, r.placa, QStringLiteral("Placa do Veículo"));
        Gerador.wCampo(tcStr, QStringLiteral("X24"), QStringLiteral("UF"), 2, 2, 1, r.UF, QStringLiteral("Sigla da UF"));
        if (!ValidarUF(r.UF))
            Gerador.wAlerta(QStringLiteral("X24"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
        Gerador.wCampo(tcStr, QStringLiteral("X25"), QStringLiteral("RNTC"), 1, 20, 0, r.RNTC,
                       QStringLiteral("Registro Nacional de Transportador de Carga (ANTT)"));
        Gerador.wGrupo(QStringLiteral("/reboque"));
    }
}

// One vol group per item. It needs no guard, as an empty collection writes nothing, and no limit
// on the number of volumes is checked.
void TNFeW::GerarVolumes()
{
    const TVolCollection& vols = m_nfe.Transp.Vol;
    for (qsizetype i = 0; i < vols.Count(); ++i) {
        const TVolCollectionItem& v = vols[i];
        Gerador.wGrupo(QStringLiteral("vol"), QStringLiteral("X26"));
        Gerador.wCampo(tcInt, QStringLiteral("X27"), QStringLiteral("qVol"), 1, 15, 1, v.qVol, QStringLiteral("Quantidade de volumes transportados"));
        Gerador.wCampo(tcStr, QStringLiteral("X28"), QStringLiteral("esp"), 1, 60, 0, v.esp, QStringLiteral("Espécie dos volumes transportados"));
        Gerador.wCampo(tcStr, QStringLiteral("X29"), QStringLiteral("marca"), 1, 60, 0, v.marca, QStringLiteral("Marca dos volumes transportados"));
        Gerador.wCampo(tcStr, QStringLiteral("X30"), QStringLiteral("nVol"), 1, 60, 0, v.nVol, QStringLiteral("Numeração dos volumes transportados"));
        // Weights are written as tcDe3, unlike the money amounts of this document, which use
        // tcDe2.
        wValor(tcDe3, QStringLiteral("X31"), QStringLiteral("pesoL"), 1, 15, 0, v.pesoL, QStringLiteral("Peso Líquido (em kg)"));
        wValor(tcDe3, QStringLiteral("X32"), QStringLiteral("pesoB"), 1, 15, 0, v.pesoB, QStringLiteral("Peso Bruto (em kg)"));
        // Each seal gets a lacres group of its own with a single nLacre. The loop has to stay
        // inside the vol group, since the seals belong to that volume: three seals give three
        // lacres groups before /vol.
        for (qsizetype j = 0; j < v.Lacres.Count(); ++j) {
            Gerador.wGrupo(QStringLiteral("lacres"), QStringLiteral("X33"));
            Gerador.wCampo(tcStr, QStringLiteral("X34"), QStringLiteral("nLacre"), 1, 60, 1, v.Lacres[j].nLacre, QStringLiteral("Número dos Lacres"));
            Gerador.wGrupo(QStringLiteral("/lacres"));
        }
        Gerador.wGrupo(QStringLiteral("/vol"));
    }
}

void TNFeW::GerarCobranca()
{
    const TCobr& c = m_nfe.Cobr;
    const TFat& f = c.Fat;
    // Kept in a variable because it serves twice: in the test that leaves cobr out and in the
    // choice to write fat. Two instalments without invoice data give a cobr with two dup groups
    // and no fat.
    const bool temFatura = Preenchido(f.nFat) || f.vOrig > kZero || f.vDesc > kZero || f.vLiq > kZero;
    if (!temFatura && c.Dup.Count() == 0)
        return;
    Gerador.wGrupo(QStringLiteral("cobr"), QStringLiteral("Y01"));
    if (temFatura)
        GerarFatura();
    GerarDuplicatas();
    Gerador.wGrupo(QStringLiteral("/cobr"));
}

// Has no test of its own and writes fat each time it is called. GerarCobranca makes sure there is
// invoice data and has cobr open around the call.
void TNFeW::GerarFatura()
{
    const TFat& f = m_nfe.Cobr.Fat;
    // The fields become required only when the option is set and the layout is 4.00 or later. With
    // the option on in a 3.10 document the result is still 0.
    const int ocorrencias = Opcoes.CamposFatObrigatorios && VersaoDF() >= 4.00 ? 1 : 0;
    Gerador.wGrupo(QStringLiteral("fat"), QStringLiteral("Y02"));
    Gerador.wCampo(tcStr, QStringLiteral("Y03"), QStringLiteral("nFat"), 1, 60, ocorrencias, f.nFat, QStringLiteral("Número da fatura"));
    wValor(tcDe2, QStringLiteral("Y04"), QStringLiteral("vOrig"), 1, 15, ocorrencias, f.vOrig, QStringLiteral("Valor Original da Fatura"));
    wValor(tcDe2, QStringLiteral("Y05"), QStringLiteral("vDesc"), 1, 15, ocorrencias, f.vDesc, QStringLiteral("Valor do desconto"));
    wValor(tcDe2, QStringLiteral("Y06"), QStringLiteral("vLiq"), 1, 15, ocorrencias, f.vLiq, QStringLiteral("Valor Líquido da Fatura"));
    Gerador.wGrupo(QStringLiteral("/fat"));
}

void TNFeW::GerarDuplicatas()
{
    const TDupCollection& dups = m_nfe.Cobr.Dup;
    // Number and due date depend on the version alone, not on the option used for the invoice. The
    // value vDup is required in every version.
    const int ocorrencias = VersaoDF() >= 4.00 ? 1 : 0;
    for (qsizetype i = 0; i < dups.Count(); ++i) {
        const TDupCollectionItem& d = dups[i];
        Gerador.wGrupo(QStringLiteral("dup"), QStringLiteral("Y07"));
        Gerador.wCampo(tcStr, QStringLiteral("Y08"), QStringLiteral("nDup"), 1, 60, ocorrencias, d.nDup, QStringLiteral("Número da duplicata"));
        Gerador.wCampo(tcDat, QStringLiteral("Y09"), QStringLiteral("dVenc"), 10, 10, ocorrencias, d.dVenc, QStringLiteral("Data de vencimento"));
        wValor(tcDe2, QStringLiteral("Y10"), QStringLiteral("vDup"), 1, 15, 1, d.vDup, QStringLiteral("Valor da duplicata"));
        Gerador.wGrupo(QStringLiteral("/dup"));
    }
    // Exactly 120 instalments pass and 121 raise the alert. By then all of them have been written.
    if (dups.Count() > 120)
        AlertaOcorrencias(QStringLiteral("Y07"), QStringLiteral("dup"), QStringLiteral("Numero do item"), 120);
}

// The same payments take two shapes. From 4.00 on, one pag holds a detPag for each payment plus
// the change; before that, each payment is a pag of its own and no change is written. Two payments
// give pag(detPag, detPag) in the first case and pag, pag in the second.
void TNFeW::GerarPagamento()
{
    const TpagCollection& pags = m_nfe.pag;
    const bool desde400 = VersaoDF() >= 4.00;
    // Each payment is one record YA of the TXT, the card's values included; the change, when there
    // is one, a record YA09 of its own.
    const QString registro = QStringLiteral("YA");
    // Writes the part both layouts share. It opens no group for the payment itself, so the caller
    // must have detPag or pag open before the call and close it afterwards.
    const auto entrada = [&](const TpagCollectionItem& p) {
        Gerador.wCampo(tcStr, QStringLiteral("YA02"), QStringLiteral("tPag"), 2, 2, 1, FormaPagamentoToStr(p.tPag), QStringLiteral("Forma de Pagamento"));
        wValor(tcDe2, QStringLiteral("YA03"), QStringLiteral("vPag"), 1, 15, 1, p.vPag, QStringLiteral("Valor do Pagamento"));
        const bool cartao = p.tPag == fpCartaoCredito || p.tPag == fpCartaoDebito;
        // Card data goes out only for credit and debit payments, and only if there is something to
        // tell: a CNPJ or a stated integration type. A cash payment skips the group even when its
        // CNPJ is filled in.
        if (cartao && (!p.CNPJ.isEmpty() || p.tpIntegra != tiNaoInformado)) {
            Gerador.wGrupo(QStringLiteral("card"), QStringLiteral("YA04"));
            // Puts the level back to the payment's record after wGrupo was given YA04, so that the
            // card's fields stay in record YA. It has to come after the group is opened and before
            // its first field.
            Gerador.IDNivel = registro;
            Gerador.wCampo(tcStr, QStringLiteral("YA04a"), QStringLiteral("tpIntegra"), 1, 1, 1, tpIntegraToStr(p.tpIntegra),
                           QStringLiteral("Tipo de Integração para pagamento"));
            // Card brand and authorisation are tied to the CNPJ. When only the integration type is
            // known, card holds tpIntegra and nothing else.
            if (!p.CNPJ.isEmpty()) {
                Gerador.wCampo(tcStr, QStringLiteral("YA05"), QStringLiteral("CNPJ"), 14, 14, 0, p.CNPJ, QStringLiteral("CNPJ(MF)"));
                Gerador.wCampo(tcStr, QStringLiteral("YA06"), QStringLiteral("tBand"), 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                               QStringLiteral("Bandeira da Operadora de Cartão"));
                Gerador.wCampo(tcStr, QStringLiteral("YA07"), QStringLiteral("cAut"), 1, 20, 0, p.cAut, QStringLiteral("Número da Autorização"));
            }
            Gerador.wGrupo(QStringLiteral("/card"));
        }
    };
    // In this layout pag is opened outside the loop, so it is written even with no payments. The
    // older layout writes nothing in that case.
    if (desde400) {
        Gerador.wGrupo(QStringLiteral("pag"), QStringLiteral("YA01"));
        for (qsizetype i = 0; i < pags.Count(); ++i) {
            const TpagCollectionItem& p = pags[i];
            Gerador.wGrupo(QStringLiteral("detPag"), registro);
            // indPag exists only in this branch and goes before the shared fields, which is why it
            // is not part of the lambda. ipNenhum stands for no indicator and is skipped.
            if (p.indPag != ipNenhum)
                Gerador.wCampo(tcStr, QStringLiteral("YA01b"), QStringLiteral("indPag"), 1, 1, 0, IndicadorPagamentoToStr(p.indPag),
                               QStringLiteral("Indicador da forma de pagamento"));
            entrada(p);
            Gerador.wGrupo(QStringLiteral("/detPag"));
        }
        // Starts the change's record before its value is written, and only for a change other than
        // zero, so that no empty YA09 record appears. The value itself is passed as optional.
        if (pags.vTroco != kZero)
            Gerador.gtNivel(QStringLiteral("YA09"));
        wValor(tcDe2, QStringLiteral("YA09"), QStringLiteral("vTroco"), 1, 15, 0, pags.vTroco, QStringLiteral("Valor do Pagamento"));
        Gerador.wGrupo(QStringLiteral("/pag"));
    } else {
        for (qsizetype i = 0; i < pags.Count(); ++i) {
            Gerador.wGrupo(QStringLiteral("pag"), registro);
            entrada(pags[i]);
            Gerador.wGrupo(QStringLiteral("/pag"));
        }
    }
    // Counts payments in both layouts, whether they came out as detPag or as pag, and only
    // reports: the 101st payment has already been written.
    if (pags.Count() > 100)
        AlertaOcorrencias(QStringLiteral("YA01"), QStringLiteral("pag"), QString(), 100);
}

// Two texts and three lists decide whether the group exists, and any one of them is enough. The
// helpers called below rely on infAdic being open.
void TNFeW::GerarInformacoesAdicionais()
{
    const TInfAdic& i = m_nfe.InfAdic;
    if (!(Preenchido(i.infAdFisco) || Preenchido(i.infCpl) || i.obsCont.Count() > 0 || i.obsFisco.Count() > 0 || i.procRef.Count() > 0))
        return;
    Gerador.wGrupo(QStringLiteral("infAdic"), QStringLiteral("Z01"));
    Gerador.wCampo(tcStr, QStringLiteral("Z02"), QStringLiteral("infAdFisco"), 1, 2000, 0, i.infAdFisco,
                   QStringLiteral("Informações adicionais de interesse do Fisco"));
    Gerador.wCampo(tcStr, QStringLiteral("Z03"), QStringLiteral("infCpl"), 1, 5000, 0, i.infCpl,
                   QStringLiteral("Informações complementares de interesse do contribuinte"));
    // The contributor's notes (Z04) go before those for the tax authority (Z07), so the two calls
    // cannot be swapped.
    GerarObservacoes(true);
    GerarObservacoes(false);
    GerarProcessosReferenciados();
    Gerador.wGrupo(QStringLiteral("/infAdic"));
}

// One routine for two lists with the same structure. The flag picks the list, the tag and the
// three ids; true gives obsCont with Z04 to Z06, false gives obsFisco with Z07 to Z09.
void TNFeW::GerarObservacoes(bool contribuinte)
{
    const TInfAdic& inf = m_nfe.InfAdic;
    const qsizetype total = contribuinte ? inf.obsCont.Count() : inf.obsFisco.Count();
    const QString tag = contribuinte ? QStringLiteral("obsCont") : QStringLiteral("obsFisco");
    const QString idGrupo = contribuinte ? QStringLiteral("Z04") : QStringLiteral("Z07");
    const QString idCampo = contribuinte ? QStringLiteral("Z05") : QStringLiteral("Z08");
    const QString idTexto = contribuinte ? QStringLiteral("Z06") : QStringLiteral("Z09");
    if (total > 10)
        AlertaOcorrencias(idGrupo, tag,
                          contribuinte ? QStringLiteral("Observações de interesse do contribuite") : QStringLiteral("Observações de interesse do fisco"), 10);
    for (qsizetype n = 0; n < total; ++n) {
        const QString xCampo = contribuinte ? inf.obsCont[n].xCampo : inf.obsFisco[n].xCampo.trimmed();
        const QString xTexto = contribuinte ? inf.obsCont[n].xTexto : inf.obsFisco[n].xTexto;
        // The attribute is escaped here, since the writer base leaves attribute values to its caller:
        // a quote or an "&" in the field name would otherwise break the document.
        Gerador.wGrupo(tag + QStringLiteral(" xCampo=\"") + EscaparXML(xCampo) + QLatin1Char('"'), idGrupo);
        // The name is an attribute and does not pass through wCampo, so its length is checked by
        // hand. Outer spaces do not count: 20 characters plus a trailing space pass, 21 characters
        // raise the alert. A blank name is reported too, and the note is written in either case.
        const QString aparado = xCampo.trimmed();
        if (aparado.size() > 20)
            Gerador.wAlerta(idCampo, QStringLiteral("xCampo"), QStringLiteral("Identificação do Campo"), QStringLiteral("Tamanho maior que o máximo permitido"));
        else if (aparado.isEmpty())
            Gerador.wAlerta(idCampo, QStringLiteral("xCampo"), QStringLiteral("Identificação do Campo"), QStringLiteral("Nenhum valor informado"));
        Gerador.wCampo(tcStr, idTexto, QStringLiteral("xTexto"), 1, 60, 1, xTexto, QStringLiteral("Conteúdo do Campo"));
        // The closing tag is built from the bare tag, because an end tag in XML cannot carry the
        // attribute added at the opening.
        Gerador.wGrupo(QLatin1Char('/') + tag);
    }
}

// Both fields are required for each process. It writes nothing for an empty list and tests nothing
// else, since GerarInformacoesAdicionais has already opened the parent group.
void TNFeW::GerarProcessosReferenciados()
{
    const TprocRefCollection& procs = m_nfe.InfAdic.procRef;
    for (qsizetype i = 0; i < procs.Count(); ++i) {
        Gerador.wGrupo(QStringLiteral("procRef"), QStringLiteral("Z10"));
        Gerador.wCampo(tcStr, QStringLiteral("Z11"), QStringLiteral("nProc"), 1, 60, 1, procs[i].nProc,
                       QStringLiteral("Identificador do processo ou ato concessório"));
        Gerador.wCampo(tcStr, QStringLiteral("Z12"), QStringLiteral("indProc"), 1, 1, 1, IndicadorProcessoToStr(procs[i].indProc),
                       QStringLiteral("Indicador da origem do processo"));
        Gerador.wGrupo(QStringLiteral("/procRef"));
    }
}

// The layouts before and after 3.10 use the same ids but other tags, filled from other members of
// the model. Each branch looks only at its own members, so a 4.00 document with just UFembarq and
// xLocEmbarq filled in gets no group.
void TNFeW::GerarExportacao()
{
    const TExporta& e = m_nfe.exporta;
    const QString descricaoUF = QStringLiteral("Sigla da UF onde ocorrerá o embarque dos produtos");
    const QString descricaoLocal = QStringLiteral("Local onde ocorrerá o embarque dos produtos");
    if (VersaoDF() < 3.10) {
        if (!(Preenchido(e.UFembarq) || Preenchido(e.xLocEmbarq)))
            return;
        Gerador.wGrupo(QStringLiteral("exporta"), QStringLiteral("ZA01"));
        Gerador.wCampo(tcStr, QStringLiteral("ZA02"), QStringLiteral("UFEmbarq"), 2, 2, 1, e.UFembarq, descricaoUF);
        if (!ValidarUF(e.UFembarq))
            Gerador.wAlerta(QStringLiteral("ZA02"), QStringLiteral("UFEmbarq"), descricaoUF, kConteudoInvalido);
        Gerador.wCampo(tcStr, QStringLiteral("ZA03"), QStringLiteral("xLocEmbarq"), 1, 60, 1, e.xLocEmbarq, descricaoLocal);
    } else {
        // Place or UF alone opens the group, and both are then required. xLocDespacho does not
        // count here, so on its own it is not written.
        if (!(Preenchido(e.UFSaidaPais) || Preenchido(e.xLocExporta)))
            return;
        Gerador.wGrupo(QStringLiteral("exporta"), QStringLiteral("ZA01"));
        Gerador.wCampo(tcStr, QStringLiteral("ZA02"), QStringLiteral("UFSaidaPais"), 2, 2, 1, e.UFSaidaPais, descricaoUF);
        if (!ValidarUF(e.UFSaidaPais))
            Gerador.wAlerta(QStringLiteral("ZA02"), QStringLiteral("UFSaidaPais"), descricaoUF, kConteudoInvalido);
        Gerador.wCampo(tcStr, QStringLiteral("ZA03"), QStringLiteral("xLocExporta"), 1, 60, 1, e.xLocExporta, descricaoLocal);
        Gerador.wCampo(tcStr, QStringLiteral("ZA04"), QStringLiteral("xLocDespacho"), 1, 60, 0, e.xLocDespacho, QStringLiteral("Local de Despacho"));
    }
    // Closes the group opened in either branch. The early returns above leave before anything is
    // opened, so the tags stay in balance.
    Gerador.wGrupo(QStringLiteral("/exporta"));
}

// Any one of the three references opens the group, and each stays optional: a purchase with only a
// contract gives a compra with just xCont.
void TNFeW::GerarCompra()
{
    const TCompra& c = m_nfe.compra;
    if (!(Preenchido(c.xNEmp) || Preenchido(c.xPed) || Preenchido(c.xCont)))
        return;
    Gerador.wGrupo(QStringLiteral("compra"), QStringLiteral("ZB01"));
    Gerador.wCampo(tcStr, QStringLiteral("ZB02"), QStringLiteral("xNEmp"), 1, 22, 0, c.xNEmp, QStringLiteral("Nota de Empenho"));
    Gerador.wCampo(tcStr, QStringLiteral("ZB03"), QStringLiteral("xPed"), 1, 60, 0, c.xPed, QStringLiteral("Pedido"));
    Gerador.wCampo(tcStr, QStringLiteral("ZB04"), QStringLiteral("xCont"), 1, 60, 0, c.xCont, QStringLiteral("Contrato"));
    Gerador.wGrupo(QStringLiteral("/compra"));
}

// Harvest, reference month, daily deliveries or deductions open the group; the totals do not
// count. Once it is open, the six totals are required and are written even when they are zero.
void TNFeW::GerarCana()
{
    const TCana& c = m_nfe.cana;
    if (!(Preenchido(c.safra) || Preenchido(c.ref) || c.fordia.Count() > 0 || c.deduc.Count() > 0))
        return;
    Gerador.wGrupo(QStringLiteral("cana"), QStringLiteral("ZC01"));
    Gerador.wCampo(tcStr, QStringLiteral("ZC02"), QStringLiteral("safra"), 4, 9, 0, c.safra, QStringLiteral("Identificação da safra"));
    Gerador.wCampo(tcStr, QStringLiteral("ZC03"), QStringLiteral("ref"), 4, 9, 0, c.ref, QStringLiteral("Mês e ano de referência"));
    // The same as more than 31, the most days a month can have. As with the other limits, the
    // surplus entries are still written.
    if (c.fordia.Count() >= 32)
        AlertaOcorrencias(QStringLiteral("ZC04"), QStringLiteral("forDia"), QStringLiteral("Grupo de Fornecimento diário de cana"), 31);
    for (qsizetype i = 0; i < c.fordia.Count(); ++i) {
        // The day travels as an attribute inside the group name, so the closing tag below carries
        // only forDia.
        Gerador.wGrupo(QStringLiteral("forDia dia=\"%1\"").arg(c.fordia[i].dia), QStringLiteral("ZC04"));
        wValor(tcDe10, QStringLiteral("ZC06"), QStringLiteral("qtde"), 11, 21, 1, c.fordia[i].qtde, QStringLiteral("Quantidade"));
        Gerador.wGrupo(QStringLiteral("/forDia"));
    }
    // The monthly totals have to come between the daily deliveries and the deductions. They are
    // read from the model and not added up from fordia.
    Gerador.wCampo(tcDe10, QStringLiteral("ZC07"), QStringLiteral("qTotMes"), 1, 21, 1, c.qTotMes, QStringLiteral("Quantidade Total do Mês"));
    Gerador.wCampo(tcDe10, QStringLiteral("ZC08"), QStringLiteral("qTotAnt"), 1, 21, 1, c.qTotAnt, QStringLiteral("Quantidade Total Anterior"));
    Gerador.wCampo(tcDe10, QStringLiteral("ZC09"), QStringLiteral("qTotGer"), 1, 21, 1, c.qTotGer, QStringLiteral("Quantidade Total Geral"));
    if (c.deduc.Count() > 10)
        AlertaOcorrencias(QStringLiteral("ZC10"), QStringLiteral("deduc"), QStringLiteral("Grupo de Deduções – Taxas e Contribuições"), 10);
    for (qsizetype i = 0; i < c.deduc.Count(); ++i) {
        Gerador.wGrupo(QStringLiteral("deduc"), QStringLiteral("ZC10"));
        Gerador.wCampo(tcStr, QStringLiteral("ZC11"), QStringLiteral("xDed"), 1, 60, 1, c.deduc[i].xDed, QStringLiteral("Descrição da Dedução"));
        wValor(tcDe2, QStringLiteral("ZC12"), QStringLiteral("vDed"), 1, 15, 1, c.deduc[i].vDed, QStringLiteral("Valor da Dedução"));
        Gerador.wGrupo(QStringLiteral("/deduc"));
    }
    // These come after the last deduction and are also taken as given: vLiqFor is not worked out
    // here from vFor and vTotDed, so whoever fills the model must keep the three consistent.
    wValor(tcDe2, QStringLiteral("ZC13"), QStringLiteral("vFor"), 1, 15, 1, c.vFor, QStringLiteral("Valor dos Fornecimentos"));
    wValor(tcDe2, QStringLiteral("ZC14"), QStringLiteral("vTotDed"), 1, 15, 1, c.vTotDed, QStringLiteral("Valor Total da Dedução"));
    wValor(tcDe2, QStringLiteral("ZC15"), QStringLiteral("vLiqFor"), 1, 15, 1, c.vLiqFor, QStringLiteral("Valor Líquido dos Fornecimentos"));
    Gerador.wGrupo(QStringLiteral("/cana"));
}

// The CNPJ alone decides whether the group is written. Contact, email and phone without a CNPJ are
// ignored; with one, all three are required.
void TNFeW::GerarResponsavelTecnico()
{
    const TinfRespTec& r = m_nfe.infRespTec;
    if (r.CNPJ.isEmpty())
        return;
    // The TXT's records ZD01 and, for the CSRT, ZD07.
    Gerador.wGrupo(QStringLiteral("infRespTec"), QStringLiteral("ZD01"));
    Gerador.wCampoCNPJ(QStringLiteral("#082"), r.CNPJ, 1058, true);
    Gerador.wCampo(tcStr, QStringLiteral("#083"), QStringLiteral("xContato"), 2, 60, 1, r.xContato, QStringLiteral("Nome do Contato"));
    Gerador.wCampo(tcStr, QStringLiteral("#084"), QStringLiteral("email"), 6, 60, 1, r.email, QStringLiteral("Endereço de Email"));
    Gerador.wCampo(tcStr, QStringLiteral("#085"), QStringLiteral("fone"), 7, 12, 1, r.fone, QStringLiteral("Telefone"));
    // Id and code only make sense as a pair, so if either is missing both fields are left out and
    // the group ends after the phone.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        // Has to come before idCSRT, so that the two fields below fall into the record ZD07 and
        // not into ZD01.
        Gerador.gtNivel(QStringLiteral("ZD07"));
        Gerador.wCampo(tcInt, QStringLiteral("#086"), QStringLiteral("idCSRT"), 2, 2, 1, IdCSRT,
                       QStringLiteral("Identificador CSRT - Código de Segurança do Responsável Técnico"));
        // Only the hash is handed to the writer, not the CSRT itself. It is calculated from the
        // access key as well, so m_chaveNFe must already hold this document's final key when the
        // method runs; a key changed later would no longer match the hash.
        Gerador.wCampo(tcStr, QStringLiteral("#087"), QStringLiteral("hashCSRT"), 28, 28, 1, CalcularHashCSRT(CSRT, m_chaveNFe),
                       QStringLiteral("Hash do CSRT - Código de Segurança do Responsável Técnico"));
    }
    Gerador.wGrupo(QStringLiteral("/infRespTec"));
}
