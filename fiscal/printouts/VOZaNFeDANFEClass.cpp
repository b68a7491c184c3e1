/*
 * Builds the text blocks and small figures that the printed NF-e and NFC-e receipts show, reading
 * them from a TNFe without changing it. On the item side, ManterinfAdProd strings together the
 * approximate tax and the vehicle, medicine, lot, weapon and fuel details. On the document side,
 * ManterInformacoesDadosAdicionais joins nine parts and turns semicolons into line breaks. A block
 * with no data comes back empty, and the joining code relies on that to leave it out. The option
 * sets and flags of the report object decide what prints; of these, the tax percentage mode must
 * be set before its custom value.
 */
#include "VOZaNFeDANFEClass.h"

#include <VOZaDFeUtil.h>
#include <VOZaValidador.h>
#include <vovAuxiliar.h>
#include <vovConversaoNFe.h>

namespace {

// Dates and times print day first whatever the machine's locale.
QString Data(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// A null or invalid date gives an empty string, so a label in front of it prints with nothing
// after it.
QString DataHora(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

// Works on its own copy: the caller uses the trimmed text only to look at the last visible
// character and keeps the original blanks.
QString SemBrancosAoFim(QString t)
{
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

plat::Decimal DeDouble(double v) { return plat::Decimal::deVariant(QVariant(v)); }

// Percentages keep enough places for any printed rounding.
constexpr int kCasasPercentual = 10;

// Multiplies before dividing so that the rounding happens once, at the end: 18 of 120 is 1800 /
// 120 = 15. The divisor must not be zero; callers test their base, or its factors, first.
plat::Decimal Percentual(const plat::Decimal& parte, const plat::Decimal& todo)
{
    return (parte * plat::Decimal(100)).dividido(todo, kCasasPercentual);
}

}  // namespace

// ---- TVOZaNFeDANFEClass -------------------------------------------------------------------------

TVOZaNFeDANFEClass::TVOZaNFeDANFEClass(QObject* AOwner) : TVOZaDFeDANFeReport(AOwner) {}

// Leaving ptPersonalizado clears the custom percentage, so a non-zero custom value exists only
// while that mode is on.
void TVOZaNFeDANFEClass::SetTributosPercentual(TvovPercentualTributos Value)
{
    m_tributosPercentual = Value;
    if (Value != ptPersonalizado)
        m_tributosPercentualPersonalizado = 0;
}

// Takes the value only when the mode is already ptPersonalizado. Setting 12.5 while the mode is
// ptValorNF stores 0, and switching the mode afterwards doesn't bring the 12.5 back.
void TVOZaNFeDANFEClass::SetTributosPercentualPersonalizado(double Value)
{
    m_tributosPercentualPersonalizado = m_tributosPercentual == ptPersonalizado ? Value : 0;
}

// The added parts need no glue between them: each is either empty or opens with its own separator.
// The approximate tax follows its own flag, ExibeTotalTributosItem, and doesn't depend on
// ImprimeDetalhamentoEspecifico.
QString TVOZaNFeDANFEClass::ManterinfAdProd(const TNFe& aNFE, int inItem) const
{
    QString r = TVOZaDFeDANFeReport::ManterinfAdProd(aNFE, inItem) + ManterValAprox(aNFE, inItem);
    if (ImprimeDetalhamentoEspecifico)
        r += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem) + ManterRastro(aNFE, inItem)
             + ManterArma(aNFE, inItem) + ManterCombustivel(aNFE, inItem);
    return r;
}

QString TVOZaNFeDANFEClass::ManterValAprox(const TNFe& aNFE, int inItem) const
{
    // ItemValido has to pass before Det is indexed; the other item methods keep the same order.
    if (!ExibeTotalTributosItem || !ItemValido(aNFE, inItem))
        return QString();
    const TDetCollectionItem& item = aNFE.Det[inItem];
    const plat::Decimal& tributos = item.Imposto.vTotTrib;
    if (tributos.ehZero())
        return QString();
    QString r = SeparadorDetalhamentos() + QStringLiteral("Val Aprox Tributos: ") + FormatarNumeroBrasil(tributos);
    plat::Decimal base;
    // With ptValorNF the base is the item's share of the note total. For vProd 100, freight 10,
    // IPI 5 and ICMS ST 5 it is 120, so a tax of 18 shows as 15 percent; in the other modes the
    // base is vProd alone and the same tax shows as 18 percent. ptPersonalizado also lands there,
    // since the custom percentage is applied in ManterVTribPerc and not here.
    if (m_tributosPercentual == ptValorNF) {
        const TProd& p = item.Prod;
        base = TvovMoeda(p.vProd + p.vFrete + p.vOutro + p.vSeg + item.Imposto.IPI.vIPI + item.Imposto.ICMS.vICMSST);
    } else {
        base = item.Prod.vProd;
    }
    // A zero base would mean dividing by zero, so the amount then prints without a percentage.
    if (!base.ehZero())
        r += QStringLiteral(" (") + FormatarNumeroBrasil(Percentual(tributos, base)) + QStringLiteral("%)");
    return r;
}

// A filled chassis number is what marks the item as a vehicle; without it the other vehicle fields
// are ignored.
QString TVOZaNFeDANFEClass::ManterVeiculos(const TNFe& aNFE, int inItem) const
{
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TveicProd& v = aNFE.Det[inItem].Prod.veicProd;
    if (v.chassi.trimmed().isEmpty())
        return QString();
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    // Appends one field if the set DetVeiculos holds it, so the order of the calls below is the
    // printed order. The value is worked out before the set is tested, which means the conversions
    // run for unselected fields too. An empty value still prints its label. The labels hold
    // accented letters, hence fromUtf8.
    auto campo = [&](TDetVeiculo membro, const char* rotulo, const QString& valor) {
        if (DetVeiculos.Contem(membro))
            r += QString::fromUtf8(rotulo) + valor + sep;
    };
    campo(dv_tpOp, "TIPO DA OPERAÇÃO: ", TipoOperacaoVeiculoToDescricao(v.tpOP));
    campo(dv_chassi, "CHASSI: ", v.chassi);
    campo(dv_cCor, "CÓDIGO DA COR: ", v.cCor);
    campo(dv_xCor, "NOME DA COR: ", v.xCor);
    campo(dv_pot, "POTÊNCIA DO MOTOR: ", v.pot);
    campo(dv_cilin, "CILINDRADAS: ", v.Cilin);
    campo(dv_pesoL, "PESO LÍQUIDO: ", v.pesoL);
    campo(dv_pesoB, "PESO BRUTO: ", v.pesoB);
    campo(dv_nSerie, "NÚMERO DE SÉRIE: ", v.nSerie);
    campo(dv_tpComb, "COMBUSTÍVEL: ", CombustivelVeiculoToDescricao(v.tpComb));
    campo(dv_nMotor, "NÚMERO DO MOTOR: ", v.nMotor);
    campo(dv_CMT, "CAP. MÁX. TRAÇÃO: ", v.CMT);
    campo(dv_dist, "DISTÂNCIA ENTRE EIXOS: ", v.dist);
    campo(dv_anoMod, "ANO DO MODELO: ", QString::number(v.anoMod));
    campo(dv_anoFab, "ANO DE FABRICAÇÃO: ", QString::number(v.anoFab));
    campo(dv_tpPint, "TIPO DE PINTURA: ", v.tpPint);
    campo(dv_tpVeic, "TIPO DE VEÍCULO: ", TipoVeiculoToDescricao(v.tpVeic));
    campo(dv_espVeic, "ESPÉCIE DO VEÍCULO: ", EspecieVeiculoToDescricao(v.espVeic));
    campo(dv_VIN, "VIN (CHASSI): ", VINVeiculoToDescricao(v.VIN));
    campo(dv_condVeic, "CONDIÇÃO DO VEÍCULO: ", CondicaoVeiculoToDescricao(v.condVeic));
    campo(dv_cMod, "CÓDIGO MARCA MODELO: ", v.cMod);
    campo(dv_cCorDENATRAN, "CÓDIGO COR DENATRAN: ", CorVeiculoToDescricao(v.cCorDENATRAN));
    campo(dv_lota, "CAPACIDADE MÁXIMA DE LOTAÇÃO: ", QString::number(v.lota));
    campo(dv_tpRest, "RESTRIÇÃO: ", RestricaoVeiculoToDescricao(v.tpRest));
    return r;
}

QString TVOZaNFeDANFEClass::ManterMedicamentos(const TNFe& aNFE, int inItem) const
{
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TmedCollection& medicamentos = aNFE.Det[inItem].Prod.med;
    if (medicamentos.Count() == 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    // From layout 4.0 on, a medicine shows its ANVISA code in place of lot, quantity and dates;
    // lots held in the item's rastro list print through ManterRastro.
    const bool soAnvisa = aNFE.infNFe.Versao() >= 4.0;
    QString r = sep;
    auto campo = [&](TDetMedicamento membro, const char* rotulo, const QString& valor) {
        if (DetMedicamentos.Contem(membro))
            r += QString::fromUtf8(rotulo) + valor + sep;
    };
    for (qsizetype i = 0; i < medicamentos.Count(); ++i) {
        const TmedCollectionItem& m = medicamentos[i];
        if (soAnvisa) {
            // Doesn't go through campo, so the code prints whatever DetMedicamentos holds.
            r += QStringLiteral("C.P. ANVISA ") + m.cProdANVISA + sep;
        } else {
            campo(dm_nLote, "LOTE: ", m.nLote);
            campo(dm_qLote, "QTD: ", FormatarNumeroBrasil(m.qLote, 3));
            campo(dm_dFab, "FAB: ", Data(m.dFab));
            campo(dm_dVal, "VAL: ", Data(m.dVal));
        }
        // The maximum price belongs to both layouts, so it stands outside the version choice; zero
        // counts as not informed.
        if (m.vPMC.sinal() > 0)
            campo(dm_vPMC, "PMC: R$", FormatarNumeroBrasil(m.vPMC));
    }
    return r;
}

QString TVOZaNFeDANFEClass::ManterRastro(const TNFe& aNFE, int inItem) const
{
    // Leaving early on an empty set keeps a lone opening separator from being returned when no
    // field could print.
    if (DetRastros.Vazio() || !ItemValido(aNFE, inItem))
        return QString();
    const TRastroCollection& lotes = aNFE.Det[inItem].Prod.rastro;
    if (lotes.Count() == 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    auto campo = [&](TDetRastro membro, const char* rotulo, const QString& valor) {
        if (DetRastros.Contem(membro))
            r += QString::fromUtf8(rotulo) + valor + sep;
    };
    for (qsizetype i = 0; i < lotes.Count(); ++i) {
        const TRastroCollectionItem& l = lotes[i];
        campo(dr_nLote, "LOTE: ", l.nLote);
        campo(dr_qLote, "QTD: ", FormatarNumeroBrasil(l.qLote));
        campo(dr_dFab, "FAB: ", Data(l.dFab));
        campo(dr_dVal, "VAL: ", Data(l.dVal));
        campo(dr_cAgreg, "C.AGREGAÇÃO: ", l.cAgreg);
    }
    return r;
}

// The list shares one opening separator and each field closes with its own, so a second weapon
// follows the first with no extra mark between them.
QString TVOZaNFeDANFEClass::ManterArma(const TNFe& aNFE, int inItem) const
{
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TarmaCollection& armas = aNFE.Det[inItem].Prod.arma;
    if (armas.Count() == 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    auto campo = [&](TDetArmamento membro, const char* rotulo, const QString& valor) {
        if (DetArmamentos.Contem(membro))
            r += QString::fromUtf8(rotulo) + valor + sep;
    };
    for (qsizetype i = 0; i < armas.Count(); ++i) {
        const TarmaCollectionItem& a = armas[i];
        campo(da_tpArma, "TIPO DE ARMA: ", TipoArmaToDescricao(a.tpArma));
        campo(da_nSerie, "No. SÉRIE ARMA: ", a.nSerie);
        campo(da_nCano, "No. SÉRIE CANO: ", a.nCano);
        campo(da_descr, "DESCRIÇÃO ARMA: ", a.descr);
    }
    return r;
}

// A positive ANP product code marks the item as fuel; zero, the value for other goods, gives an
// empty text.
QString TVOZaNFeDANFEClass::ManterCombustivel(const TNFe& aNFE, int inItem) const
{
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TComb& c = aNFE.Det[inItem].Prod.comb;
    if (c.cProdANP <= 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    auto campo = [&](TDetCombustivel membro, const char* rotulo, const QString& valor) {
        if (DetCombustiveis.Contem(membro))
            r += QString::fromUtf8(rotulo) + valor + sep;
    };
    campo(dc_cProdANP, "CÓD. PRODUTO ANP: ", QString::number(c.cProdANP));
    if (!c.CODIF.isEmpty())
        campo(dc_CODIF, "AUTORIZAÇÃO/CODIF: ", c.CODIF);
    if (c.qTemp.sinal() > 0)
        campo(dc_qTemp, "QTD. FATURADA TEMP. AMBIENTE: ", FormatarNumeroBrasil(c.qTemp, 4));
    campo(dc_UFCons, "UF DE CONSUMO: ", c.UFcons);
    // The three CIDE fields stand or fall together on the base quantity; the set then picks among
    // them.
    if (c.CIDE.qBCProd.sinal() > 0) {
        campo(dc_qBCProd, "BASE DE CÁLCULO CIDE: ", FormatarNumeroBrasil(c.CIDE.qBCProd, 4));
        campo(dc_vAliqProd, "ALÍQUOTA CIDE: ", FormatarNumeroBrasil(c.CIDE.vAliqProd, 4));
        campo(dc_vCIDE, "VALOR CIDE: ", FormatarNumeroBrasil(c.CIDE.vCIDE));
    }
    // The pump reading prints whatever the set holds.
    const Tencerrante& e = c.encerrante;
    if (e.nBico > 0) {
        r += QStringLiteral("ENCERRANTE") + sep;
        r += QStringLiteral("BICO: ") + QString::number(e.nBico) + sep;
        // The pump number is left out when it isn't positive, while the tank prints even at zero.
        if (e.nBomba > 0)
            r += QStringLiteral("BOMBA: ") + QString::number(e.nBomba) + sep;
        r += QStringLiteral("TANQUE: ") + QString::number(e.nTanque) + sep;
        r += QStringLiteral("NO INÍCIO: ") + FormatarNumeroBrasil(e.vEncIni, 3) + sep;
        r += QStringLiteral("NO FINAL: ") + FormatarNumeroBrasil(e.vEncFin, 3) + sep;
    }
    return r;
}

// Returns one of two units: the discount amount as given, or, with ImprimeDescPorPercentual, its
// share of the gross price. A discount of 5 on 2 units at 10 gives 5 / 20, so 25. The caller has
// to label the column to match.
plat::Decimal TVOZaNFeDANFEClass::ManterVDesc(const plat::Decimal& dvDesc, double dVUnCom, const plat::Decimal& dQCom) const
{
    if (!ImprimeDescPorPercentual)
        return dvDesc;
    // Each factor is tested because a zero price or quantity would make the divisor zero; such
    // items show 0.
    if (dvDesc.sinal() > 0 && dVUnCom > 0 && dQCom.sinal() > 0)
        return Percentual(dvDesc, DeDouble(dVUnCom) * dQCom);
    return plat::Decimal(0);
}

// Tells whether a discount or surcharge column shows for this value. With idaiComValor zero and
// negative values hide it; idaiSempre leaves the switch and reaches the final true.
bool TVOZaNFeDANFEClass::ManterColunaDesconto(const plat::Decimal& Value) const
{
    switch (ImprimeDescAcrescItem) {
    case idaiNunca:
        return false;
    case idaiComValor:
        return Value.sinal() > 0;
    case idaiSempre:
        break;
    }
    return true;
}

// Gives the tax share of the base that the mode names: 30 of tax on products of 200 gives 15. A
// base of zero or less gives 0 instead of a division. In ptPersonalizado the three amounts are
// ignored and the stored percentage is returned as it is.
plat::Decimal TVOZaNFeDANFEClass::ManterVTribPerc(const plat::Decimal& dVTotTrib, const plat::Decimal& dVProd,
                                                  const plat::Decimal& dVNF) const
{
    switch (m_tributosPercentual) {
    case ptValorProdutos:
        return dVProd.sinal() > 0 ? Percentual(dVTotTrib, dVProd) : plat::Decimal(0);
    case ptValorNF:
        return dVNF.sinal() > 0 ? Percentual(dVTotTrib, dVNF) : plat::Decimal(0);
    case ptPersonalizado:
        break;
    }
    return DeDouble(m_tributosPercentualPersonalizado);
}

// The protocol joins the additional data only for the teContingencia and teFSDA emission types,
// and only once cStat is 100; otherwise the text is empty and the joiner skips it.
QString TVOZaNFeDANFEClass::ManterProtocolo(const TNFe& aNFE) const
{
    const bool contingencia = aNFE.Ide.tpEmis == teContingencia || aNFE.Ide.tpEmis == teFSDA;
    if (!contingencia || aNFE.procNFe.cStat != 100)
        return QString();
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + aNFE.procNFe.nProt + QLatin1Char(' ')
           + DataHora(aNFE.procNFe.dhRecbto);
}

QString TVOZaNFeDANFEClass::ManterSuframa(const TNFe& aNFE) const
{
    // Trimming serves the test only; the registration prints as stored.
    return aNFE.Dest.ISUF.trimmed().isEmpty() ? QString() : QStringLiteral("INSCRIÇÃO SUFRAMA: ") + aNFE.Dest.ISUF;
}

QString TVOZaNFeDANFEClass::ManterDocreferenciados(const TNFe& aNFE) const
{
    const TNFrefCollection& referencias = aNFE.Ide.NFref;
    if (!ExibeDadosDocReferenciados || referencias.Count() == 0)
        return QString();
    // Consecutive references of one kind come out as "NFe Ref.:(A), (B)". The label is looked up
    // in the text built so far, so no label may be contained in another one.
    QString r;
    // References of one kind share their label.
    auto adicionar = [&r](const QString& rotulo, const QString& valor) {
        if (r.isEmpty())
            r = rotulo + QLatin1Char('(') + valor + QLatin1Char(')');
        else if (!r.contains(rotulo))
            r += QStringLiteral(", ") + rotulo + QLatin1Char('(') + valor + QLatin1Char(')');
        else
            r += QStringLiteral(", (") + valor + QLatin1Char(')');
    };
    for (qsizetype i = 0; i < referencias.Count(); ++i) {
        const TNFrefCollectionItem& ref = referencias[i];
        // The tests that follow are independent, not alternatives: an entry with more than one
        // kind of reference filled adds a piece for each.
        if (!ref.refNFe.isEmpty()) {
            // In an access key the model follows the state (2 digits), year and month (4) and CNPJ
            // (14), so it starts at index 20. A model other than 59 or 65 is labelled NFe.
            const QString modelo = ref.refNFe.mid(20, 2);
            const QString rotulo = modelo == QLatin1String("59")   ? QStringLiteral("CFe-SAT Ref.:")
                                   : modelo == QLatin1String("65") ? QStringLiteral("NFCe Ref.:")
                                                                   : QStringLiteral("NFe Ref.:");
            adicionar(rotulo, FormatarChaveAcesso(ref.refNFe));
        }
        if (!ref.refCTe.isEmpty())
            adicionar(QStringLiteral("CTe Ref.:"), FormatarChaveAcesso(ref.refCTe));
        if (ref.RefECF.modelo != ECFModRefVazio)
            adicionar(QStringLiteral("ECF Ref.:"), QStringLiteral("modelo: ") + ECFModRefToStr(ref.RefECF.modelo)
                                                       + QStringLiteral(" ECF: ") + ref.RefECF.nECF
                                                       + QStringLiteral(" COO: ") + ref.RefECF.nCOO);
        if (!ref.RefNF.CNPJ.isEmpty())
            adicionar(QStringLiteral("NF Ref.:"),
                      QStringLiteral("série: ") + QString::number(ref.RefNF.serie) + QStringLiteral(" número: ")
                          + QString::number(ref.RefNF.nNF) + QStringLiteral(" emit: ") + FormatarCNPJouCPF(ref.RefNF.CNPJ)
                          + QStringLiteral(" modelo: ") + QString::number(ref.RefNF.modelo));
        if (ref.RefNFP.nNF > 0)
            adicionar(QStringLiteral("NFP Ref.:"),
                      QStringLiteral("série: ") + QString::number(ref.RefNFP.serie) + QStringLiteral(" número: ")
                          + QString::number(ref.RefNFP.nNF) + QStringLiteral(" modelo: ") + ref.RefNFP.modelo
                          + QStringLiteral(" emit: ") + FormatarCNPJouCPF(ref.RefNFP.CNPJCPF) + QStringLiteral(" IE: ")
                          + ref.RefNFP.IE + QStringLiteral(" UF: ") + CodigoUFToUF(ref.RefNFP.cUF));
    }
    // An empty result stays empty, without a separator, so that ManterInformacoesDadosAdicionais
    // can skip it. Otherwise the closing separator tells that method that no semicolon is needed.
    return r.isEmpty() ? r : r + SeparadorDetalhamentos();
}

// Semicolons here stand for line breaks, which ManterInformacoesDadosAdicionais puts in. Normal
// emission prints nothing, DPEC gives its start time and reason, and the other types share the
// general sentence.
QString TVOZaNFeDANFEClass::ManterContingencia(const TNFe& aNFE) const
{
    switch (aNFE.Ide.tpEmis) {
    case teNormal:
        return QString();
    case teDPEC:
        // A missing date or reason prints as a blank, so both labels keep their lines.
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;")
               + QStringLiteral("DATA/HORA INÍCIO: ")
               + (aNFE.Ide.dhCont.isNull() ? QStringLiteral(" ") : DataHora(aNFE.Ide.dhCont)) + QLatin1Char(';')
               + QStringLiteral("MOTIVO CONTINGÊNCIA: ")
               + (aNFE.Ide.xJust.isEmpty() ? QStringLiteral(" ") : aNFE.Ide.xJust) + QLatin1Char(';');
    case teContingencia:
    case teSCAN:
    case teFSDA:
    case teSVCAN:
    case teSVCRS:
    case teSVCSP:
    case teOffLine:
        break;
    }
    return QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
}

QString TVOZaNFeDANFEClass::ManterInformacoesDadosAdicionais(const TNFe& aNFE) const
{
    // The array order is the printed order. All nine are built first, and the empty ones drop out
    // in the loop.
    const QString partes[] = {ManterProtocolo(aNFE),    ManterSuframa(aNFE),         ManterDocreferenciados(aNFE),
                              ManterInfAdFisco(aNFE),   ManterObsFisco(aNFE),        ManterProcreferenciado(aNFE),
                              ManterInfContr(aNFE),     ManterInfCompl(aNFE),        ManterContingencia(aNFE)};
    const QString sep = SeparadorDetalhamentos();
    QString r;
    for (const QString& parte : partes) {
        if (parte.isEmpty())
            continue;
        // A part that doesn't close its own text (the protocol, the SUFRAMA registration, the
        // complementary information) is closed before the next one, so two never run together.
        if (!r.isEmpty() && !SemBrancosAoFim(r).endsWith(QLatin1Char(';')) && !r.endsWith(sep))
            r += QLatin1Char(';');
        r += parte;
    }
    // Runs once over the joined text, so a semicolon inside any part, such as the taxpayer's own
    // information, also becomes a line break. It must stay last, because the loop recognises a
    // closed part by its semicolon.
    return r.replace(QLatin1Char(';'), QuebraLinha());
}

// ---- TVOZaNFeDANFCEClass ------------------------------------------------------------------------

TVOZaNFeDANFCEClass::TVOZaNFeDANFCEClass(QObject* AOwner) : TVOZaDFeDANFeReport(AOwner) {}

// One line and two lines exclude each other: turning one on turns the other off. Turning one off
// leaves the other as it was, so both can be off.
void TVOZaNFeDANFCEClass::SetImprimeEmUmaLinha(bool Value)
{
    m_emUmaLinha = Value;
    if (Value)
        m_emDuasLinhas = false;
}

void TVOZaNFeDANFCEClass::SetImprimeEmDuasLinhas(bool Value)
{
    m_emDuasLinhas = Value;
    if (Value)
        m_emUmaLinha = false;
}

// Builds type, brand and authorisation in that fixed order, each only if DescricaoPagamentos holds
// it. An integrated card payment with all three selected reads as type, brand and "- Aut: 123456".
// The type and the brand each add a blank after them, even when the brand is empty, so the result
// can end in blanks.
QString TVOZaNFeDANFCEClass::ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const
{
    QString bandeira, autorizacao;
    const bool cartao = aPagto.tPag == fpCartaoCredito || aPagto.tPag == fpCartaoDebito;
    // Brand and authorisation are filled only for credit or debit cards with integrated payment;
    // for the rest both stay empty and just the type carries text.
    if (cartao && aPagto.tpIntegra == tiPagIntegrado) {
        bandeira = BandeiraCartaoToDescricao(aPagto.tBand);
        autorizacao = QStringLiteral("- Aut: ") + aPagto.cAut;
    }
    QString r;
    if (DescricaoPagamentos.Contem(icaTipo))
        r += FormaPagamentoToDescricao(aPagto.tPag) + QLatin1Char(' ');
    if (DescricaoPagamentos.Contem(icaBandeira))
        r += bandeira + QLatin1Char(' ');
    if (DescricaoPagamentos.Contem(icaAutorizacao))
        r += autorizacao;
    return r;
}
