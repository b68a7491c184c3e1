// The items: det with its product group and the product's specific groups.
#include "vovNFeW.h"

#include <VOZaDFeUtil.h>
#include <VOZaValidador.h>
#include <vovAuxiliar.h>

namespace {

// Default-constructed value that the tests below take as zero. They compare with > and <=, so a
// negative amount counts as absent, just as zero does.
const plat::Decimal kZero;
// Alert text for the validators that return a bool. GTIN errors carry the message of their own
// validator instead, and the ANVISA check has its own wording.
const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");
// Passed by every list-limit alert here, whichever list is too long, so it is the tag and the
// limit in the same call that tell one alert from another.
const QString kNumeroDoItem = QStringLiteral("Numero do item");

// The ANVISA code of a medicine: six characters can only be the exemption word.
bool CodigoANVISAAceito(const QString& codigo) { return !(codigo.size() == 6 && codigo != QLatin1String("ISENTO")); }

}  // namespace

// Writes one det group per item: product first, then taxes, then the optional returned-tax group
// and the free text. The order matters because the NF-e layout is a fixed sequence of elements.
// Nothing is written for an empty list, and the data in m_nfe is only read.
void TNFeW::GerarItens()
{
    const TDetCollection& itens = m_nfe.Det;
    for (qsizetype i = 0; i < itens.Count(); ++i) {
        const TDetCollectionItem& det = itens[i];
        // The attribute travels inside the group name, so item 3 opens as det nItem="3", while the
        // closing call names just /det. The number comes from the product data and not from the
        // loop index, so the two can differ.
        Gerador.wGrupo(QStringLiteral("det nItem=\"%1\"").arg(det.Prod.nItem), QStringLiteral("H01"));
        GerarProduto(det);
        GerarImpostos(det);
        // A returned percentage of zero or below leaves the whole group out.
        if (det.pDevol > kZero)
            GerarImpostoDevolvido(det);
        // infAdProd lies directly under det, but the calls above have opened groups with other
        // ids, so the item's own id is set again before the field is written.
        Gerador.IDNivel = QStringLiteral("H01");
        Gerador.wCampo(tcStr, QStringLiteral("V01"), QStringLiteral("infAdProd"), 1, 500, 0, det.infAdProd,
                       QStringLiteral("Informações adicionais do Produto"));
        Gerador.wGrupo(QStringLiteral("/det"));
    }
    // Tested after the loop, so the limit does not cut the output: with 991 items all 991 are
    // written and a single alert is raised. The other list limits in this code work the same way.
    if (itens.Count() > 990)
        AlertaOcorrencias(QStringLiteral("H02"), QStringLiteral("nItem"), kNumeroDoItem, 990);
}

// Writes the prod group from its opening to its closing tag, calling the helpers at the point
// where their elements belong. Moving a call changes the element order of the XML. Which fields
// appear, and some of their precisions, depend on the layout version.
void TNFeW::GerarProduto(const TDetCollectionItem& det)
{
    const TProd& prod = det.Prod;
    // Read once and compared with 2.00 and 4.00 below. Whole numbers are exact in a double, so >=
    // needs no tolerance at these limits.
    const double versao = VersaoDF();
    // Shared by the commercial and the taxable bar code, which follow the same rule. The field is
    // written first and checked afterwards, so a bad code raises an alert but still goes through
    // the writer. Blank codes and the exact text SEM GTIN skip the check; the comparison is
    // case-sensitive, so "sem gtin" would be checked as a code.
    const auto gtin = [&](const char16_t* id, const char16_t* tag, const QString& codigo, const char16_t* descricao) {
        Gerador.wCampo(tcStr, Literal(id), Literal(tag), 0, 14, 1, codigo, Literal(descricao));
        if (!codigo.isEmpty() && codigo != QLatin1String("SEM GTIN")) {
            const QString erro = ValidarGTIN(codigo);
            // This validator reports by text: an empty result means the code was accepted. The
            // other validators used here return a bool, so the sense of the test differs.
            if (!erro.isEmpty())
                Gerador.wAlerta(Literal(id), Literal(tag), Literal(descricao), erro);
        }
    };
    Gerador.wGrupo(QStringLiteral("prod"), QStringLiteral("I01"));
    Gerador.wCampo(tcStr, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1, prod.cProd, QStringLiteral("Código do produto ou serviço"));
    gtin(u"I03", u"cEAN", prod.cEAN, u"Código de Barra do Item");
    // All three conditions must hold: item number 1, model 65 (the consumer invoice, NFC-e) and
    // the test environment. Item 2 of the same invoice keeps its own description, and so does item
    // 1 of a model 55 invoice. The replacement affects just the text written, not prod.xProd.
    const bool descricaoDeTeste = prod.nItem == 1 && m_nfe.Ide.modelo == 65 && m_nfe.Ide.tpAmb == taHomologacao;
    Gerador.wCampo(tcStr, QStringLiteral("I04"), QStringLiteral("xProd"), 1, 120, 1,
                   descricaoDeTeste ? QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL") : prod.xProd,
                   QStringLiteral("Descrição do Produto ou Serviço"));
    // The flag before the value goes from 0 to 1 at version 2.00, which makes the NCM mandatory
    // from there on.
    Gerador.wCampo(tcStr, QStringLiteral("I05"), QStringLiteral("NCM"), 2, 8, versao >= 2.00 ? 1 : 0, prod.NCM, QStringLiteral("Código NCM"));
    GerarNVE(prod);
    // Reduced to digits before the test below, so a CEST holding nothing but punctuation counts as
    // absent.
    const QString cest = SoDigitos(prod.CEST);
    if (versao >= 4.00) {
        // The scale indicator and the manufacturer's CNPJ depend on the CEST: if it is absent they
        // are not written, even when the item has values for them.
        if (!cest.isEmpty()) {
            Gerador.wCampo(tcStr, QStringLiteral("I05c"), QStringLiteral("CEST"), 7, 7, 1, cest,
                           QStringLiteral("Código Identificador da Substitução Tributária"));
            Gerador.wCampo(tcStr, QStringLiteral("I05d"), QStringLiteral("indEscala"), 1, 1, 0, IndEscalaToStr(prod.indEscala),
                           QStringLiteral("Indicador de Escala de Produção"));
            Gerador.wCampo(tcStr, QStringLiteral("I05e"), QStringLiteral("CNPJFab"), 14, 14, 0, prod.CNPJFab,
                           QStringLiteral("CNPJ do Fabricante da Mercadoria"));
        }
        // Outside the CEST test on purpose of the layout: the benefit code is written for items
        // without a CEST too, but not before version 4.00.
        Gerador.wCampo(tcStr, QStringLiteral("I05f"), QStringLiteral("cBenef"), 8, 10, 0, prod.cBenef,
                       QStringLiteral("Código de Benefício Fiscal na UF aplicado ao item"));
    } else {
        // Older layouts take the CEST under another id and without the two fields that go with it.
        // The flag is 0, so no outer test for an empty value is made here.
        Gerador.wCampo(tcStr, QStringLiteral("I05w"), QStringLiteral("CEST"), 7, 7, 0, cest, QStringLiteral("Código Identificador da Substitução Tributária"));
    }
    Gerador.wCampo(tcStr, QStringLiteral("I06"), QStringLiteral("EXTIPI"), 2, 3, 0, prod.EXTIPI, QStringLiteral("EX_TIPI"));
    Gerador.wCampo(tcEsp, QStringLiteral("I08"), QStringLiteral("CFOP"), 4, 4, 1, SoDigitos(prod.CFOP), QStringLiteral("CFOP"));
    Gerador.wCampo(tcStr, QStringLiteral("I09"), QStringLiteral("uCom"), 1, 6, 1, prod.uCom, QStringLiteral("Unidade Comercial"));
    wValor(tcDe4, QStringLiteral("I10"), QStringLiteral("qCom"), 0, 15, 1, prod.qCom, QStringLiteral("Quantidade Comercial"));
    // One choice serves both unit prices, so the commercial and the taxable price keep the same
    // precision. A price of 0.0123456789 has room for its ten decimals from version 2.00 on, but
    // for just four before that.
    const TvovTipoCampo unitario = versao >= 2.00 ? tcDe10 : tcDe4;
    Gerador.wCampo(unitario, QStringLiteral("I10a"), QStringLiteral("vUnCom"), 0, 21, 1, prod.vUnCom, QStringLiteral("Valor Unitário de Comercialização"));
    wValor(tcDe2, QStringLiteral("I11"), QStringLiteral("vProd"), 0, 15, 1, prod.vProd, QStringLiteral("Valor Total Bruto dos Produtos ou Serviços"));
    gtin(u"I12", u"cEANTrib", prod.cEANTrib, u"Código de Barra do Item Tributação");
    Gerador.wCampo(tcStr, QStringLiteral("I13"), QStringLiteral("uTrib"), 1, 6, 1, prod.uTrib, QStringLiteral("Unidade Tributável"));
    wValor(tcDe4, QStringLiteral("I14"), QStringLiteral("qTrib"), 0, 15, 1, prod.qTrib, QStringLiteral("Quantidade Tributável"));
    Gerador.wCampo(unitario, QStringLiteral("I14a"), QStringLiteral("vUnTrib"), 0, 21, 1, prod.vUnTrib, QStringLiteral("Valor unitário de Tributação"));
    wValor(tcDe2, QStringLiteral("I15"), QStringLiteral("vFrete"), 0, 15, 0, prod.vFrete, QStringLiteral("Valor Total do Frete"));
    wValor(tcDe2, QStringLiteral("I16"), QStringLiteral("vSeg"), 0, 15, 0, prod.vSeg, QStringLiteral("Valor Total do Seguro"));
    wValor(tcDe2, QStringLiteral("I17"), QStringLiteral("vDesc"), 0, 15, 0, prod.vDesc, QStringLiteral("Valor do desconto"));
    wValor(tcDe2, QStringLiteral("I17a"), QStringLiteral("vOutro"), 0, 15, 0, prod.vOutro, QStringLiteral("Outras Despesas Acessórias"));
    // The indicator has no place in layouts before 2.00, so the call is skipped there instead of
    // being made with an empty value.
    if (versao >= 2.00)
        Gerador.wCampo(tcStr, QStringLiteral("I17b"), QStringLiteral("indTot"), 1, 1, 1, IndicadorTotalToStr(prod.IndTot),
                       QStringLiteral("Indicador de soma no total da NFe"));
    // Import declarations come before export details, and both stand between the totals and the
    // purchase order fields. Each call writes nothing when its list is empty.
    GerarDeclaracoesImportacao(prod);
    GerarDetalhesExportacao(prod);
    Gerador.wCampo(tcStr, QStringLiteral("I30"), QStringLiteral("xPed"), 1, 15, 0, prod.xPed, QStringLiteral("Pedido"));
    Gerador.wCampo(tcStr, QStringLiteral("I31"), QStringLiteral("nItemPed"), 1, 6, 0, SoDigitos(prod.nItemPed),
                   QStringLiteral("Item do Pedido de Compra da DI – adição"));
    Gerador.wCampo(tcStr, QStringLiteral("I70"), QStringLiteral("nFCI"), 36, 36, 0, prod.nFCI, QStringLiteral("Número de Controle da FCI"));
    // Batch tracking is a group of its own from version 4.00 on. Before that, batch number,
    // quantity and dates are written inside the med group by GerarMedicamentos, so a batch must be
    // filled in the structure that matches the version.
    if (versao >= 4.00)
        GerarRastros(prod);
    // The four specific groups are called without a condition because each decides for itself: the
    // vehicle by its chassis, medicines and weapons by their lists, fuel by its ANP code. An
    // ordinary product passes through all four without output.
    GerarVeiculo(prod);
    GerarMedicamentos(prod);
    GerarArmas(prod);
    GerarCombustivel(prod);
    Gerador.wCampo(tcStr, QStringLiteral("L109"), QStringLiteral("nRECOPI"), 20, 20, 0, prod.nRECOPI, QStringLiteral("Número do RECOPI"));
    // The number is optional, so a blank one raises no alert. Surrounding spaces are removed for
    // the check.
    if (!prod.nRECOPI.trimmed().isEmpty() && !ValidarNumeroRECOPI(prod.nRECOPI.trimmed()))
        Gerador.wAlerta(QStringLiteral("L109"), QStringLiteral("nRECOPI"), QStringLiteral("Número do RECOPI"), kConteudoInvalido);
    Gerador.wGrupo(QStringLiteral("/prod"));
}

// Writes one NVE element per entry, with no enclosing group, directly inside prod.
void TNFeW::GerarNVE(const TProd& prod)
{
    const QString descricao = QStringLiteral("Nomenclatura de Valor Aduaneiro e Estatística");
    for (qsizetype i = 0; i < prod.NVE.Count(); ++i) {
        const QString nve = prod.NVE[i].NVE;
        Gerador.wCampo(tcStr, QStringLiteral("I05a"), QStringLiteral("NVE"), 6, 6, 0, nve, descricao);
        // Unlike the optional fields guarded by a blank test, each entry in the list goes to the
        // validator, even an empty one: adding an entry means supplying a code.
        if (!ValidarNVE(nve))
            Gerador.wAlerta(QStringLiteral("I05a"), QStringLiteral("NVE"), descricao, kConteudoInvalido);
    }
    // Eight entries pass silently; with nine, all nine have been written and one alert follows.
    if (prod.NVE.Count() > 8)
        AlertaOcorrencias(QStringLiteral("I05a"), QStringLiteral("NVE"), kNumeroDoItem, 8);
}

// Writes one DI group per import declaration, with its additions nested inside. Checks run right
// after the field they concern and only raise alerts, so a declaration with a bad number or state
// is still written to its end.
void TNFeW::GerarDeclaracoesImportacao(const TProd& prod)
{
    const double versao = VersaoDF();
    for (qsizetype i = 0; i < prod.DI.Count(); ++i) {
        const TDICollectionItem& di = prod.DI[i];
        Gerador.wGrupo(QStringLiteral("DI"), QStringLiteral("I18"));
        const QString descricaoDI = QStringLiteral("Numero do Documento de Importação DI/DSI/DA");
        Gerador.wCampo(tcStr, QStringLiteral("I19"), QStringLiteral("nDI"), 1, 12, 1, di.nDi, descricaoDI);
        // Two number formats are accepted, and a match with either is enough. The alert is raised
        // only when both validators refuse the number.
        if (!ValidarNumeroDI(di.nDi) && !ValidarNumeroDIComDigito(di.nDi))
            Gerador.wAlerta(QStringLiteral("I19"), QStringLiteral("nDI"), descricaoDI, kConteudoInvalido);
        Gerador.wCampo(tcDat, QStringLiteral("I20"), QStringLiteral("dDI"), 10, 10, 1, di.dDi, QStringLiteral("Data de registro da DI/DSI/DA"));
        Gerador.wCampo(tcStr, QStringLiteral("I21"), QStringLiteral("xLocDesemb"), 1, 60, 1, di.xLocDesemb, QStringLiteral("Local de Desembaraço"));
        const QString descricaoUF = QStringLiteral("Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
        Gerador.wCampo(tcStr, QStringLiteral("I22"), QStringLiteral("UFDesemb"), 2, 2, 1, di.UFDesemb, descricaoUF);
        if (!ValidarUF(di.UFDesemb))
            Gerador.wAlerta(QStringLiteral("I22"), QStringLiteral("UFDesemb"), descricaoUF, kConteudoInvalido);
        Gerador.wCampo(tcDat, QStringLiteral("I23"), QStringLiteral("dDesemb"), 10, 10, 1, di.dDesemb, QStringLiteral("Data do Desembaraço Aduaneiro"));
        // These fields belong to layouts from 3.00 on; the older DI group goes straight from the
        // clearance date to the exporter code.
        if (versao >= 3.00) {
            Gerador.wCampo(tcStr, QStringLiteral("I23a"), QStringLiteral("tpViaTransp"), 1, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
                           QStringLiteral("Via de Transporte Internacional"));
            // AFRMM is a charge on sea freight, so the flag is 1 for maritime transport and 0 for
            // other routes.
            wValor(tcDe2, QStringLiteral("I23b"), QStringLiteral("vAFRMM"), 0, 15, di.tpViaTransp == tvMaritima ? 1 : 0, di.vAFRMM,
                   QStringLiteral("Valor da AFRMM"));
            Gerador.wCampo(tcStr, QStringLiteral("I23c"), QStringLiteral("tpIntermedio"), 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
                           QStringLiteral("Forma de Importação"));
            Gerador.wCampo(tcStr, QStringLiteral("I23d"), QStringLiteral("CNPJ"), 14, 14, 0, di.CNPJ, QStringLiteral("CNPJ(MF)"));
            Gerador.wCampo(tcStr, QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), 2, 2, 0, di.UFTerceiro, QStringLiteral("Sigla da UF"));
            // The third party's state is optional, so the validator sees it only when filled. The
            // clearance state above is mandatory and is checked without this guard.
            if (!di.UFTerceiro.isEmpty() && !ValidarUF(di.UFTerceiro))
                Gerador.wAlerta(QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
        }
        Gerador.wCampo(tcStr, QStringLiteral("I24"), QStringLiteral("cExportador"), 1, 60, 1, di.cExportador, QStringLiteral("Código do exportador"));
        // Must stay before the closing tag below, since the additions are children of this
        // declaration.
        GerarAdicoes(di);
        Gerador.wGrupo(QStringLiteral("/DI"));
    }
    if (prod.DI.Count() > 100)
        AlertaOcorrencias(QStringLiteral("I18"), QStringLiteral("DI"), kNumeroDoItem, 100);
}

// Writes the adi groups of one declaration. The DI group must already be open, and the caller
// closes it.
void TNFeW::GerarAdicoes(const TDICollectionItem& di)
{
    for (qsizetype i = 0; i < di.adi.Count(); ++i) {
        const TAdiCollectionItem& adi = di.adi[i];
        Gerador.wGrupo(QStringLiteral("adi"), QStringLiteral("I25"));
        Gerador.wCampo(tcInt, QStringLiteral("I26"), QStringLiteral("nAdicao"), 1, 3, 1, adi.nAdicao, QStringLiteral("Numero da Adição"));
        Gerador.wCampo(tcInt, QStringLiteral("I27"), QStringLiteral("nSeqAdic"), 1, 3, 1, adi.nSeqAdi,
                       QStringLiteral("Numero seqüencial do item dentro da adição"));
        Gerador.wCampo(tcStr, QStringLiteral("I28"), QStringLiteral("cFabricante"), 1, 60, 1, adi.cFabricante, QStringLiteral("Fabricante"));
        wValor(tcDe2, QStringLiteral("I29"), QStringLiteral("vDescDI"), 0, 15, 0, adi.vDescDI, QStringLiteral("Valor do desconto do item da DI – adição"));
        Gerador.wCampo(tcStr, QStringLiteral("I29a"), QStringLiteral("nDraw"), 9, 11, 0, adi.nDraw, QStringLiteral("Número do Drawback"));
        // A blank drawback number is allowed and skips the check; a filled one is checked without
        // its surrounding spaces.
        if (!adi.nDraw.trimmed().isEmpty() && !ValidarNumeroDrawback(adi.nDraw.trimmed()))
            Gerador.wAlerta(QStringLiteral("I29a"), QStringLiteral("nDraw"), QStringLiteral("Número do Drawback"), kConteudoInvalido);
        Gerador.wGrupo(QStringLiteral("/adi"));
    }
    // The limit applies to each declaration and not to the item: two declarations with 60
    // additions each make 120 for the item and raise no alert, while one with 101 does.
    if (di.adi.Count() > 100)
        AlertaOcorrencias(QStringLiteral("I25"), QStringLiteral("adi"), kNumeroDoItem, 100);
}

// Writes one detExport group per entry. Both the drawback number and the nested exportInd group
// are optional, so an entry with neither still produces its enclosing group.
void TNFeW::GerarDetalhesExportacao(const TProd& prod)
{
    for (qsizetype i = 0; i < prod.detExport.Count(); ++i) {
        const TdetExportCollectionItem& ex = prod.detExport[i];
        Gerador.wGrupo(QStringLiteral("detExport"), QStringLiteral("I50"));
        Gerador.wCampo(tcStr, QStringLiteral("I51"), QStringLiteral("nDraw"), 9, 11, 0, ex.nDraw, QStringLiteral("Número do Drawback"));
        if (!ex.nDraw.trimmed().isEmpty() && !ValidarNumeroDrawback(ex.nDraw.trimmed()))
            Gerador.wAlerta(QStringLiteral("I51"), QStringLiteral("nDraw"), QStringLiteral("Número do Drawback"), kConteudoInvalido);
        // Either the export registration or the access key opens the group. Once it is open, both
        // are written as mandatory and both are checked, so filling one of them calls for the
        // other. A quantity alone does not open it and is then not written.
        if (!ex.nRE.isEmpty() || !ex.chNFe.isEmpty()) {
            Gerador.wGrupo(QStringLiteral("exportInd"), QStringLiteral("I52"));
            Gerador.wCampo(tcStr, QStringLiteral("I53"), QStringLiteral("nRE"), 12, 12, 1, ex.nRE, QStringLiteral("Número do Registro de Exportação"));
            if (!ValidarNumeroRE(ex.nRE))
                Gerador.wAlerta(QStringLiteral("I53"), QStringLiteral("nRE"), QStringLiteral("Número do Registro de Exportação"), kConteudoInvalido);
            // Reduced to digits so that a key typed with separators can meet the fixed length of
            // 44.
            Gerador.wCampo(tcEsp, QStringLiteral("I54"), QStringLiteral("chNFe"), 44, 44, 1, SoDigitos(ex.chNFe),
                           QStringLiteral("Chave de acesso das NF-e referenciadas"));
            if (!ValidarChaveAcesso(ex.chNFe))
                Gerador.wAlerta(QStringLiteral("I54"), QStringLiteral("chNFe"), QStringLiteral("Chave de acesso das NF-e referenciadas"), kConteudoInvalido);
            wValor(tcDe4, QStringLiteral("I55"), QStringLiteral("qExport"), 0, 15, 1, ex.qExport, QStringLiteral("Qtde Exportada"));
            Gerador.wGrupo(QStringLiteral("/exportInd"));
        }
        Gerador.wGrupo(QStringLiteral("/detExport"));
    }
    if (prod.detExport.Count() > 500)
        AlertaOcorrencias(QStringLiteral("I50"), QStringLiteral("detExport"), kNumeroDoItem, 500);
}

// Writes one rastro group per batch. The caller makes the version test, so a new call from
// elsewhere would have to repeat it.
void TNFeW::GerarRastros(const TProd& prod)
{
    for (qsizetype i = 0; i < prod.rastro.Count(); ++i) {
        const TRastroCollectionItem& r = prod.rastro[i];
        Gerador.wGrupo(QStringLiteral("rastro"), QStringLiteral("I80"));
        Gerador.wCampo(tcStr, QStringLiteral("I81"), QStringLiteral("nLote"), 1, 20, 1, r.nLote, QStringLiteral("Número do Lote do medicamento"));
        // Batch quantities use three decimals, while the product quantities in GerarProduto use
        // four.
        wValor(tcDe3, QStringLiteral("I82"), QStringLiteral("qLote"), 0, 11, 1, r.qLote, QStringLiteral("Quantidade de produto no Lote do medicamento"));
        Gerador.wCampo(tcDat, QStringLiteral("I83"), QStringLiteral("dFab"), 10, 10, 1, r.dFab, QStringLiteral("Data de fabricação"));
        Gerador.wCampo(tcDat, QStringLiteral("I84"), QStringLiteral("dVal"), 10, 10, 1, r.dVal, QStringLiteral("Data de validade"));
        Gerador.wCampo(tcStr, QStringLiteral("I85"), QStringLiteral("cAgreg"), 1, 20, 0, r.cAgreg, QStringLiteral("Código de Agregação"));
        Gerador.wGrupo(QStringLiteral("/rastro"));
    }
    if (prod.rastro.Count() > 500)
        AlertaOcorrencias(QStringLiteral("I80"), QStringLiteral("rastro"), kNumeroDoItem, 500);
}

// Writes the vehicle group. A product has at most one vehicle, held as a plain structure and not
// as a list, so its presence has to be read from a field.
void TNFeW::GerarVeiculo(const TProd& prod)
{
    const TveicProd& v = prod.veicProd;
    // The chassis number marks the presence of a vehicle. With a chassis that is empty or just
    // spaces the group is left out, even if colour, engine or year are filled.
    if (v.chassi.trimmed().isEmpty())
        return;
    // Decides two things: the tag names of displacement (cilin or CM3) and towing capacity (CMT or
    // CMKG), and whether the three fields at the end of the group exist. The ids J07 and J13 stay
    // the same under either name.
    const bool desde200 = VersaoDF() >= 2.00;
    Gerador.wGrupo(QStringLiteral("veicProd"), QStringLiteral("J01"));
    Gerador.wCampo(tcStr, QStringLiteral("J02"), QStringLiteral("tpOp"), 1, 1, 1, TipoOperacaoToStr(v.tpOP), QStringLiteral("Tipo da operação"));
    Gerador.wCampo(tcStr, QStringLiteral("J03"), QStringLiteral("chassi"), 17, 17, 1, v.chassi, QStringLiteral("Número do chassi"));
    Gerador.wCampo(tcStr, QStringLiteral("J04"), QStringLiteral("cCor"), 4, 4, 1, v.cCor, QStringLiteral("Cor do Veículo"));
    Gerador.wCampo(tcStr, QStringLiteral("J05"), QStringLiteral("xCor"), 1, 40, 1, v.xCor, QStringLiteral("Descrição da Cor"));
    Gerador.wCampo(tcStr, QStringLiteral("J06"), QStringLiteral("pot"), 1, 4, 1, v.pot, QStringLiteral("Potência Motor"));
    Gerador.wCampo(tcStr, QStringLiteral("J07"), desde200 ? QStringLiteral("cilin") : QStringLiteral("CM3"), 4, 4, 1, v.Cilin, QStringLiteral("Cilindradas"));
    Gerador.wCampo(tcStr, QStringLiteral("J08"), QStringLiteral("pesoL"), 0, 9, 1, v.pesoL, QStringLiteral("Peso Líquido (em kg)"));
    Gerador.wCampo(tcStr, QStringLiteral("J09"), QStringLiteral("pesoB"), 0, 9, 1, v.pesoB, QStringLiteral("Peso Bruto (em kg)"));
    Gerador.wCampo(tcStr, QStringLiteral("J10"), QStringLiteral("nSerie"), 0, 9, 1, v.nSerie, QStringLiteral("Número de série"));
    Gerador.wCampo(tcStr, QStringLiteral("J11"), QStringLiteral("tpComb"), 2, 2, 1, v.tpComb, QStringLiteral("Tipo de combustível"));
    Gerador.wCampo(tcStr, QStringLiteral("J12"), QStringLiteral("nMotor"), 0, 21, 1, v.nMotor, QStringLiteral("Número de Motor"));
    Gerador.wCampo(tcStr, QStringLiteral("J13"), desde200 ? QStringLiteral("CMT") : QStringLiteral("CMKG"), 9, 9, 1, v.CMT,
                   QStringLiteral("Capacidade Máxima de Tração"));
    Gerador.wCampo(tcStr, QStringLiteral("J14"), QStringLiteral("dist"), 0, 4, 1, v.dist, QStringLiteral("Distância entre os eixos"));
    Gerador.wCampo(tcInt, QStringLiteral("J16"), QStringLiteral("anoMod"), 0, 4, 1, v.anoMod, QStringLiteral("Ano do Modelo de Fabricação"));
    Gerador.wCampo(tcInt, QStringLiteral("J17"), QStringLiteral("anoFab"), 0, 4, 1, v.anoFab, QStringLiteral("Ano de Fabricação"));
    Gerador.wCampo(tcStr, QStringLiteral("J18"), QStringLiteral("tpPint"), 0, 1, 1, v.tpPint, QStringLiteral("Tipo de Pintura"));
    Gerador.wCampo(tcInt, QStringLiteral("J19"), QStringLiteral("tpVeic"), 0, 2, 1, v.tpVeic, QStringLiteral("Tipo de Veículo"));
    Gerador.wCampo(tcInt, QStringLiteral("J20"), QStringLiteral("espVeic"), 0, 1, 1, v.espVeic, QStringLiteral("Espécie de veículo"));
    Gerador.wCampo(tcStr, QStringLiteral("J21"), QStringLiteral("VIN"), 0, 1, 1, v.VIN, QStringLiteral("Condição do VIN"));
    Gerador.wCampo(tcStr, QStringLiteral("J22"), QStringLiteral("condVeic"), 0, 1, 1, CondicaoVeiculoToStr(v.condVeic), QStringLiteral("Condições do Veículo"));
    Gerador.wCampo(tcStr, QStringLiteral("J23"), QStringLiteral("cMod"), 0, 6, 1, v.cMod, QStringLiteral("Modelo do Veículo"));
    // Colour code, capacity and restriction entered the group with layout 2.00 and must stay
    // behind cMod, at its end.
    if (desde200) {
        Gerador.wCampo(tcStr, QStringLiteral("J24"), QStringLiteral("cCorDENATRAN"), 0, 2, 1, v.cCorDENATRAN, QStringLiteral("Código da Cor DENATRAN"));
        Gerador.wCampo(tcInt, QStringLiteral("J25"), QStringLiteral("lota"), 1, 3, 1, v.lota, QStringLiteral("Indicador de lotação"));
        Gerador.wCampo(tcInt, QStringLiteral("J26"), QStringLiteral("tpRest"), 1, 1, 1, v.tpRest, QStringLiteral("Restrição"));
    }
    Gerador.wGrupo(QStringLiteral("/veicProd"));
}

// Writes one med group per entry in one of two forms. From 4.00 on it identifies the product by
// its ANVISA code; before that it describes the batch. The maximum consumer price closes both
// forms.
void TNFeW::GerarMedicamentos(const TProd& prod)
{
    const bool desde400 = VersaoDF() >= 4.00;
    for (qsizetype i = 0; i < prod.med.Count(); ++i) {
        const TmedCollectionItem& m = prod.med[i];
        Gerador.wGrupo(QStringLiteral("med"), QStringLiteral("K01"));
        if (desde400) {
            Gerador.wCampo(tcStr, QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), 6, 13, 1, m.cProdANVISA,
                           QStringLiteral("Código de Produto da ANVISA"));
            // ISENTO passes, "123456" raises the alert, and a code of 13 characters passes this
            // test. Lower-case "isento" also raises it, since the comparison is case-sensitive.
            // Codes of other lengths are left to the bounds 6 and 13 given to the field above.
            if (!CodigoANVISAAceito(m.cProdANVISA))
                Gerador.wAlerta(QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), QStringLiteral("Código de Produto da ANVISA"), QStringLiteral("Valor inválido."));
            Gerador.wCampo(tcStr, QStringLiteral("K01b"), QStringLiteral("xMotivoIsencao"), 1, 255, 0, m.xMotivoIsencao,
                           QStringLiteral("Motivo da isenção da ANVISA"));
        } else {
            // The same batch data that GerarRastros writes from version 4.00 on, read here from
            // the medicine entry itself.
            Gerador.wCampo(tcStr, QStringLiteral("K02"), QStringLiteral("nLote"), 1, 20, 1, m.nLote, QStringLiteral("Número do Lote do medicamento"));
            wValor(tcDe3, QStringLiteral("K03"), QStringLiteral("qLote"), 0, 11, 1, m.qLote, QStringLiteral("Quantidade de produto no Lote do medicamento"));
            Gerador.wCampo(tcDat, QStringLiteral("K04"), QStringLiteral("dFab"), 10, 10, 1, m.dFab, QStringLiteral("Data de fabricação"));
            Gerador.wCampo(tcDat, QStringLiteral("K05"), QStringLiteral("dVal"), 10, 10, 1, m.dVal, QStringLiteral("Data de validade"));
        }
        wValor(tcDe2, QStringLiteral("K06"), QStringLiteral("vPMC"), 0, 15, 1, m.vPMC, QStringLiteral("Preço Máximo ao Consumidor"));
        Gerador.wGrupo(QStringLiteral("/med"));
    }
    // With the batches moved to their own group, one med per item is the limit from 4.00 on. Two
    // entries therefore raise an alert there, while under 3.10 up to 500 are accepted; either way
    // they have been written by then.
    const int limite = desde400 ? 1 : 500;
    if (prod.med.Count() > limite)
        AlertaOcorrencias(QStringLiteral("K01"), QStringLiteral("med"), kNumeroDoItem, limite);
}

// Writes one arma group per weapon, so two weapons of the same model need two entries, each with
// its own serial and barrel number.
void TNFeW::GerarArmas(const TProd& prod)
{
    for (qsizetype i = 0; i < prod.arma.Count(); ++i) {
        const TarmaCollectionItem& a = prod.arma[i];
        Gerador.wGrupo(QStringLiteral("arma"), QStringLiteral("L01"));
        Gerador.wCampo(tcStr, QStringLiteral("L02"), QStringLiteral("tpArma"), 1, 1, 1, TipoArmaToStr(a.tpArma),
                       QStringLiteral("Indicador do tipo de arma de fogo"));
        Gerador.wCampo(tcStr, QStringLiteral("L03"), QStringLiteral("nSerie"), 1, 15, 1, a.nSerie, QStringLiteral("Número de série"));
        Gerador.wCampo(tcStr, QStringLiteral("L04"), QStringLiteral("nCano"), 1, 15, 1, a.nCano, QStringLiteral("Numero de série do cano"));
        Gerador.wCampo(tcStr, QStringLiteral("L05"), QStringLiteral("descr"), 1, 256, 1, a.descr, QStringLiteral("Descrição completa"));
        Gerador.wGrupo(QStringLiteral("/arma"));
    }
    if (prod.arma.Count() > 500)
        AlertaOcorrencias(QStringLiteral("L01"), QStringLiteral("arma"), kNumeroDoItem, 500);
}

// Writes the fuel group. The version selects the product description or the gas mixture, then the
// version and the old tax amounts together select a short or a long ending. The nested groups
// written by the helpers must stay between the opening and closing comb tags.
void TNFeW::GerarCombustivel(const TProd& prod)
{
    const TComb& comb = prod.comb;
    // The ANP code marks the presence of fuel data: with zero or a negative code, nothing of comb
    // is written, whatever else is filled.
    if (comb.cProdANP <= 0)
        return;
    const double versao = VersaoDF();
    Gerador.wGrupo(QStringLiteral("comb"), QStringLiteral("L01"));
    Gerador.wCampo(tcInt, QStringLiteral("L102"), QStringLiteral("cProdANP"), 9, 9, 1, comb.cProdANP, QStringLiteral("Código do produto ANP"));
    if (versao >= 4.00) {
        Gerador.wCampo(tcStr, QStringLiteral("LA03"), QStringLiteral("descANP"), 2, 95, 1, comb.descANP, QStringLiteral("Descrição do produto conforme ANP"));
        // The percentages and the starting value are written for this product code alone; other
        // fuels go from the description straight to the CODIF.
        if (comb.cProdANP == 210203001) {
            // 100 does not fit four decimals in seven characters: it goes out as 100.00.
            const auto parcela = [&](const char16_t* id, const char16_t* tag, const plat::Decimal& valor, const char16_t* descricao) {
                // 99.9999 takes exactly seven characters, 100.0000 would take eight, and 100.00
                // takes six. Zero goes through the four-decimal branch, where the flag is 1.
                if (valor == plat::Decimal(100))
                    wValor(tcDe2, Literal(id), Literal(tag), 1, 7, 0, valor, Literal(descricao));
                else
                    wValor(tcDe4, Literal(id), Literal(tag), 1, 7, 1, valor, Literal(descricao));
            };
            parcela(u"LA03a", u"pGLP", comb.pGLP, u"Percentual do GLP derivado do petróleo no produto GLP");
            parcela(u"LA03b", u"pGNn", comb.pGNn, u"Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            parcela(u"LA03c", u"pGNi", comb.pGNi, u"Percentual de Gás Natural Importado – GLGNi para o produto GLP");
            wValor(tcDe2, QStringLiteral("LA03d"), QStringLiteral("vPart"), 1, 15, 1, comb.vPart, QStringLiteral("Valor de partida"));
        }
    } else {
        wValor(tcDe4, QStringLiteral("L102a"), QStringLiteral("pMixGN"), 0, 6, 0, comb.pMixGN, QStringLiteral("Percentual de Gás Natural"));
    }
    // The presence test is made here, so the field itself can be passed as mandatory.
    if (!comb.CODIF.trimmed().isEmpty())
        Gerador.wCampo(tcEsp, QStringLiteral("L103"), QStringLiteral("CODIF"), 0, 21, 1, comb.CODIF, QStringLiteral("Código de autorização / registro do CODIF"));
    // Tests for non-zero and not for positive, so a negative quantity would be written too, unlike
    // the amounts compared with kZero.
    if (!comb.qTemp.ehZero())
        wValor(tcDe4, QStringLiteral("L104"), QStringLiteral("qTemp"), 1, 16, 1, comb.qTemp,
               QStringLiteral("Quantidade de combustível faturada à temperatura ambiente."));
    // True only when none of the eight amounts is positive. A single one, such as vICMS = 50.00,
    // makes it false.
    const bool semValoresAntigos = comb.ICMS.vBCICMS <= kZero && comb.ICMS.vICMS <= kZero && comb.ICMS.vBCICMSST <= kZero
                                   && comb.ICMS.vICMSST <= kZero && comb.ICMSInter.vBCICMSSTDest <= kZero
                                   && comb.ICMSInter.vICMSSTDest <= kZero && comb.ICMSCons.vBCICMSSTCons <= kZero
                                   && comb.ICMSCons.vICMSSTCons <= kZero;
    // Versions from 2.00 on take the short form whatever the amounts hold, so the old amounts are
    // not written there. Version 1.10 takes it too when no amount is positive; with vICMS = 50.00
    // it takes the long form.
    if (versao >= 2.00 || semValoresAntigos) {
        Gerador.wCampo(tcStr, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, comb.UFcons, QStringLiteral("Sigla da UF de consumo"));
        // The consumption state is mandatory in this form, so it is checked without a blank test
        // first.
        if (!ValidarUF(comb.UFcons))
            Gerador.wAlerta(QStringLiteral("L120"), QStringLiteral("UFcons"), QStringLiteral("Sigla da UF de consumo"), kConteudoInvalido);
        GerarCIDE(comb);
        // A positive nozzle number marks the presence of pump readings. They are written in the
        // short form only.
        if (comb.encerrante.nBico > 0)
            GerarEncerrante(comb);
    } else {
        // In the long form CIDE comes first and the consumption state moves to the end, inside the
        // ICMSCons group.
        GerarCIDE(comb);
        GerarICMSCombustivel(comb);
        GerarICMSInterestadual(comb);
        GerarICMSConsumo(comb);
    }
    Gerador.wGrupo(QStringLiteral("/comb"));
}

// Writes the CIDE group, used by both forms of the fuel group.
void TNFeW::GerarCIDE(const TComb& comb)
{
    const TCIDE& c = comb.CIDE;
    // One positive value is enough to open the group, and then all three fields are written as
    // mandatory. With just vCIDE = 10.00, the base and the rate go out with whatever they hold,
    // zero included.
    if (!(c.qBCProd > kZero || c.vAliqProd > kZero || c.vCIDE > kZero))
        return;
    Gerador.wGrupo(QStringLiteral("CIDE"), QStringLiteral("L105"));
    wValor(tcDe4, QStringLiteral("L106"), QStringLiteral("qBCProd"), 1, 16, 1, c.qBCProd, QStringLiteral("BC da CIDE"));
    wValor(tcDe4, QStringLiteral("L107"), QStringLiteral("vAliqProd"), 1, 15, 1, c.vAliqProd, QStringLiteral("Valor da alíquota (em reais)"));
    wValor(tcDe2, QStringLiteral("L108"), QStringLiteral("vCIDE"), 1, 15, 1, c.vCIDE, QStringLiteral("Valor da CIDE"));
    Gerador.wGrupo(QStringLiteral("/CIDE"));
}

// Writes the pump readings without testing for their presence; the caller has already required a
// positive nozzle number. The pump number is the one optional field, with flag 0.
void TNFeW::GerarEncerrante(const TComb& comb)
{
    const Tencerrante& e = comb.encerrante;
    Gerador.wGrupo(QStringLiteral("encerrante"), QStringLiteral("LA11"));
    Gerador.wCampo(tcInt, QStringLiteral("LA12"), QStringLiteral("nBico"), 1, 3, 1, e.nBico, QStringLiteral("Número de identificação do bico"));
    Gerador.wCampo(tcInt, QStringLiteral("LA13"), QStringLiteral("nBomba"), 1, 3, 0, e.nBomba, QStringLiteral("Número de identificação da bomba"));
    Gerador.wCampo(tcInt, QStringLiteral("LA14"), QStringLiteral("nTanque"), 1, 3, 1, e.nTanque, QStringLiteral("Número de identificação do tanque"));
    wValor(tcDe3, QStringLiteral("LA15"), QStringLiteral("vEncIni"), 1, 15, 1, e.vEncIni, QStringLiteral("Valor do Encerrante no início do abastecimento"));
    wValor(tcDe3, QStringLiteral("LA16"), QStringLiteral("vEncFin"), 1, 15, 1, e.vEncFin, QStringLiteral("Valor do Encerrante no final do abastecimento"));
    Gerador.wGrupo(QStringLiteral("/encerrante"));
}

// Has no presence test, unlike the two groups that follow it. The caller arrives here when at
// least one of the eight old amounts is positive, but that may be an interstate or consumption
// amount, so these four can all be zero.
void TNFeW::GerarICMSCombustivel(const TComb& comb)
{
    const TICMSComb& c = comb.ICMS;
    Gerador.wGrupo(QStringLiteral("ICMSComb"), QStringLiteral("L109"));
    wValor(tcDe2, QStringLiteral("L110"), QStringLiteral("vBCICMS"), 1, 15, 1, c.vBCICMS, QStringLiteral("BC do ICMS"));
    wValor(tcDe2, QStringLiteral("L111"), QStringLiteral("vICMS"), 1, 15, 1, c.vICMS, QStringLiteral("Valor do ICMS"));
    wValor(tcDe2, QStringLiteral("L112"), QStringLiteral("vBCICMSST"), 1, 15, 1, c.vBCICMSST, QStringLiteral("BC do ICMS ST retido"));
    wValor(tcDe2, QStringLiteral("L113"), QStringLiteral("vICMSST"), 1, 15, 1, c.vICMSST, QStringLiteral("Valor do ICMS Substituição Tributaria"));
    Gerador.wGrupo(QStringLiteral("/ICMSComb"));
}

void TNFeW::GerarICMSInterestadual(const TComb& comb)
{
    const TICMSInter& c = comb.ICMSInter;
    // Either amount opens the group, and both fields are then written.
    if (!(c.vBCICMSSTDest > kZero || c.vICMSSTDest > kZero))
        return;
    Gerador.wGrupo(QStringLiteral("ICMSInter"), QStringLiteral("L114"));
    wValor(tcDe2, QStringLiteral("L115"), QStringLiteral("vBCICMSSTDest"), 1, 15, 1, c.vBCICMSSTDest, QStringLiteral("BC do ICMS ST da UF de destino"));
    wValor(tcDe2, QStringLiteral("L116"), QStringLiteral("vICMSSTDest"), 1, 15, 1, c.vICMSSTDest,
           QStringLiteral("Valor do ICMS Substituição Tributaria da UF de Destino"));
    Gerador.wGrupo(QStringLiteral("/ICMSInter"));
}

// Writes the consumption group that closes the long form, and with it the state that the short
// form writes directly under comb.
void TNFeW::GerarICMSConsumo(const TComb& comb)
{
    const TICMSCons& c = comb.ICMSCons;
    // A filled state opens the group even when both amounts are zero. The state is not among the
    // eight amounts that choose the long form, though, so by itself it does not bring control
    // here.
    if (!(c.vBCICMSSTCons > kZero || c.vICMSSTCons > kZero || !c.UFcons.trimmed().isEmpty()))
        return;
    Gerador.wGrupo(QStringLiteral("ICMSCons"), QStringLiteral("L117"));
    wValor(tcDe2, QStringLiteral("L118"), QStringLiteral("vBCICMSSTCons"), 1, 15, 1, c.vBCICMSSTCons, QStringLiteral("Valor do ICMS ST da UF de consumo"));
    wValor(tcDe2, QStringLiteral("L119"), QStringLiteral("vICMSSTCons"), 1, 15, 1, c.vICMSSTCons,
           QStringLiteral("Valor do ICMS Substituição Tributaria da UF de Consumo"));
    Gerador.wCampo(tcStr, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, c.UFcons, QStringLiteral("Sigla da UF de consumo"));
    // Checks the state held in ICMSCons, which is a different field from the comb.UFcons checked
    // by the short form.
    if (!ValidarUF(c.UFcons))
        Gerador.wAlerta(QStringLiteral("L120"), QStringLiteral("UFcons"), QStringLiteral("Sigla da UF de consumo"), kConteudoInvalido);
    Gerador.wGrupo(QStringLiteral("/ICMSCons"));
}
