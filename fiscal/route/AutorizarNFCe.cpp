/*
 * Builds an NFC-e from a sale's fields, signs it, checks it, sends it to the authority or keeps it
 * as an offline document, and prints it. The add methods validate and collect; Montar turns the
 * collected values into a single note, Transmitir signs and sends that note, and Imprimir prints
 * it. They all reach it through Nota, the first entry of the component's list, so one must exist
 * before Transmitir or Imprimir runs. Montar also resets the result fields and records whether the
 * sale is offline, which decides the path Transmitir takes.
 */
#include "AutorizarNFCe.h"

#include "PagamentoVFPe.h"

#include <VOZaDFeException.h>
#include <VOZaDFeUtil.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaNFeWebServices.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

#include <Relogio.h>

#include <QElapsedTimer>
#include <QFile>

namespace {

// Tax codes of two digits here and of three in the list below. No code is in both, which lets
// Montar pick the CST or the CSOSN field by membership alone.
const QStringList kCSTs = {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                           QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("45"), QStringLiteral("50"),
                           QStringLiteral("51"), QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("80"),
                           QStringLiteral("81"), QStringLiteral("90")};
const QStringList kCSOSNs = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("201"),
                             QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("300"), QStringLiteral("400"),
                             QStringLiteral("500"), QStringLiteral("900")};

// Accepts only two-character codes inside the listed ranges: "07" passes, "7" fails on its length,
// and "57" fails because it falls between 56 and 60.
bool cstPisCofinsValido(const QString& c)
{
    bool ok = false;
    const int n = c.toInt(&ok);
    if (!ok || c.size() != 2)
        return false;
    return (n >= 1 && n <= 9) || (n >= 49 && n <= 56) || (n >= 60 && n <= 67) || (n >= 70 && n <= 75) || n == 98 || n == 99;
}

// A form outside 1 to 9 becomes fpOutro instead of failing the sale.
TvovFormaPagamento meioPagamento(int forma)
{
    switch (forma) {
    case 1: return fpDinheiro;
    case 2: return fpCheque;
    case 3: return fpCartaoCredito;
    case 4: return fpCartaoDebito;
    case 5: return fpCreditoLoja;
    case 6: return fpValeAlimentacao;
    case 7: return fpValeRefeicao;
    case 8: return fpValePresente;
    case 9: return fpValeCombustivel;
    default: return fpOutro;
    }
}

// Compares the whole description, case included, within the list of its own kind. "VISA CREDITO"
// gives bcVisa for credit but bcOutros for debit; "HIPER" and "AMERICAN" are known only as credit,
// "DINERS" only as debit.
TvovBandeiraCartao bandeira(bool credito, const QString& b)
{
    if (credito) {
        if (b == QLatin1String("MASTER CREDITO")) return bcMasterCard;
        if (b == QLatin1String("VISA CREDITO")) return bcVisa;
        if (b == QLatin1String("ELO CREDITO")) return bcElo;
        if (b == QLatin1String("HIPER")) return bcHipercard;
        if (b == QLatin1String("AMERICAN")) return bcAmericanExpress;
        return bcOutros;
    }
    if (b == QLatin1String("MASTER DEBITO")) return bcMasterCard;
    if (b == QLatin1String("VISA DEBITO")) return bcVisa;
    if (b == QLatin1String("ELO DEBITO")) return bcElo;
    if (b == QLatin1String("DINERS")) return bcDinersClub;
    return bcOutros;
}

// Text that is not a number gives 0, without an error.
int inteiroDe(const QString& texto)
{
    return texto.trimmed().toInt();
}

}  // namespace

// One object for the whole process; each Transmitir writes its step times over those of the sale
// before.
TTemposNFCe& TemposNFCe()
{
    static TTemposNFCe t;
    return t;
}

AutorizarNFCe::AutorizarNFCe() : FVOZaNFe(std::make_unique<TNFCe>()) {}

AutorizarNFCe::~AutorizarNFCe() = default;

bool AutorizarNFCe::addLocalEntrega(const QString& l, const QString& n, const QString& c, const QString& b, const QString& m,
                                    const QString& e, const QString& cm, const QString& codigoPostal)
{
    const bool incompleto = l.trimmed().isEmpty() || n.trimmed().isEmpty() || b.trimmed().isEmpty() || m.trimmed().isEmpty()
                            || e.trimmed().isEmpty();
    // The complement is not among the required parts. An incomplete address clears all eight
    // fields, including any given earlier.
    if (incompleto) {
        logradouro = numero = complemento = bairro = municipio = estado = cod_municipio = cep = QString();
    } else {
        cep = codigoPostal;
        logradouro = l;
        numero = n;
        complemento = c;
        bairro = b;
        municipio = m;
        estado = e;
        cod_municipio = cm;
    }
    // Even without a delivery address the state is filled, with the issuer's, and Montar writes it
    // as the recipient's UF.
    if (estado.isEmpty())
        estado = emit_uf;
    return true;
}

// Checks in a fixed order and stops at the first code refused, so m_erro names one problem only. A
// refused item is not added, and m_erro keeps its text when a later item is accepted. Montar
// relies on these checks: it converts the codes without looking at the ok result.
bool AutorizarNFCe::addProduto(const TProdutoNFCe& p)
{
    bool ok = false;
    const int origem = p.ICMS_Origem.toInt(&ok);
    // One digit from 0 to 8; the length test turns away forms such as "00" that would still
    // convert to a valid number.
    if (!ok || p.ICMS_Origem.size() != 1 || origem < 0 || origem > 8) {
        m_erro = QStringLiteral("Origem do Produto não cadastrado [") + p.ICMS_Origem + QStringLiteral("].");
        return false;
    }
    if (!kCSTs.contains(p.ICMS_CSTCSOSN) && !kCSOSNs.contains(p.ICMS_CSTCSOSN)) {
        m_erro = QStringLiteral("CST/CSOSN do Produto não cadastrado [") + p.ICMS_CSTCSOSN + QStringLiteral("].");
        return false;
    }
    if (!cstPisCofinsValido(p.PIS_CST)) {
        m_erro = QStringLiteral("PIS CST do Produto não cadastrado [") + p.PIS_CST + QStringLiteral("].");
        return false;
    }
    if (!cstPisCofinsValido(p.COFINS_CST)) {
        m_erro = QStringLiteral("COFINS CST do Produto não cadastrado [") + p.COFINS_CST + QStringLiteral("].");
        return false;
    }
    aProdutos.append(p);
    return true;
}

bool AutorizarNFCe::addFormasPagto(const TPagamentoNFCe& pagamento)
{
    aPagto.append(pagamento);
    return true;
}

bool AutorizarNFCe::addTotais(const plat::Decimal& desc, const plat::Decimal& acresc, const plat::Decimal& lei,
                              const plat::Decimal& total, const plat::Decimal& est, const plat::Decimal& fed,
                              const plat::Decimal& mun)
{
    descSubtotal = desc;
    acrescSubtotal = acresc;
    vLei12741 = lei;
    totalVenda = total;
    vTribEst = est;
    vTribFed = fed;
    vTribMun = mun;
    // The note's value is derived here, so addTotais must run before Montar. A total of 100.00
    // with a surcharge of 5.00 and a discount of 10.00 gives 95.00.
    totalNota = totalVenda + acrescSubtotal - descSubtotal;
    return true;
}

// Sums the same total_item that Montar writes as each item's vProd, so the note's product total
// agrees with its lines.
plat::Decimal AutorizarNFCe::TotalProdutos() const
{
    plat::Decimal t;
    for (const TProdutoNFCe& p : aProdutos)
        t += p.total_item;
    return t;
}

// Needs a note in the list: after Limpar there is none until another is added.
NotaFiscal& AutorizarNFCe::Nota() const
{
    return FVOZaNFe->NotasFiscais()[0];
}

void AutorizarNFCe::Limpar()
{
    FVOZaNFe->NotasFiscais().Clear();
}

QString AutorizarNFCe::Montar(bool em_contingencia)
{
    // Remembered because Transmitir takes no argument and must follow the mode the note was built
    // in.
    m_contingencia = em_contingencia;
    m_enviado = false;
    Mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
    codigoRetorno = -1;
    TNFCe& c = *FVOZaNFe;
    // Clearing first makes the new note entry 0, the one Nota returns; a note left from an earlier
    // sale would be signed and sent in its place.
    c.NotasFiscais().Clear();
    // Set before the note is generated, so that the offline document's path is worked out from the
    // contingency folder.
    if (em_contingencia)
        c.Configuracoes().Arquivos().PathNFe = c.path_contingencia;

    TNFe& n = c.NotasFiscais().Add()->NFe();
    // Read once, so issue, exit and contingency times in the note are identical.
    const QDateTime agora = plat::Agora();
    TIde& ide = n.Ide;
    ide.cNF = SortearCodigoNumerico(numero_nfce);
    ide.natOp = QStringLiteral("VENDA");
    ide.indPag = ipVista;
    ide.modelo = 65;
    ide.serie = serie_nfce;
    ide.nNF = numero_nfce;
    ide.dEmi = agora;
    ide.dSaiEnt = agora;
    ide.hSaiEnt = agora;
    ide.tpNF = tnSaida;
    // The contingency time and reason are filled only for an offline note, together with its
    // emission type.
    if (em_contingencia) {
        ide.tpEmis = teOffLine;
        ide.dhCont = agora;
        ide.xJust = c.justificativa_contingencia;
    } else {
        ide.tpEmis = teNormal;
    }
    // Only 0 selects production; any other value issues in the test environment.
    ide.tpAmb = c.iAmbiente == 0 ? taProducao : taHomologacao;
    ide.cUF = UFToCodigoUF(emit_uf);
    ide.cMunFG = inteiroDe(emit_cod_municip);
    ide.finNFe = fnNormal;
    ide.tpImp = tiNFCe;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;

    TEmit& e = n.Emit;
    e.CNPJCPF = emit_CNPJ;
    e.IE = emit_InscEst;
    e.xNome = emit_razao_social;
    e.xFant = emit_fantasia;
    e.IEST.clear();
    e.EnderEmit.fone = emit_fone;
    e.EnderEmit.CEP = inteiroDe(SoDigitos(emit_cep));
    e.EnderEmit.xLgr = emit_logradouro;
    e.EnderEmit.nro = emit_numero;
    e.EnderEmit.xCpl = emit_complemento;
    e.EnderEmit.xBairro = emit_bairro;
    e.EnderEmit.cMun = inteiroDe(emit_cod_municip);
    e.EnderEmit.xMun = emit_cidade;
    e.EnderEmit.UF = emit_uf;
    e.EnderEmit.cPais = 1058;
    e.EnderEmit.xPais = QStringLiteral("BRASIL");
    // The regime is shifted down by one for the enumeration: emit_RegTrib 1 becomes the value 0, 3
    // becomes 2.
    e.CRT = static_cast<TvovCRT>(emit_RegTrib - 1);

    TDest& d = n.Dest;
    d.CNPJCPF = dest_CNPJCPF;
    d.xNome = dest_Nome;
    d.indIEDest = inNaoContribuinte;
    d.ISUF.clear();
    d.EnderDest.fone.clear();
    d.EnderDest.xLgr = logradouro;
    d.EnderDest.nro = numero;
    d.EnderDest.xCpl = complemento;
    d.EnderDest.xBairro = bairro;
    // A blank code leaves the field as the new note has it instead of writing 0.
    if (!cod_municipio.trimmed().isEmpty())
        d.EnderDest.cMun = inteiroDe(cod_municipio);
    // Only a code of eight digits is one; anything else is left out of the optional field.
    const QString digitosCep = SoDigitos(cep);
    // The length is tested on the text because the number loses leading zeros: "01234-567" gives
    // eight digits and is stored as 1234567, while "1234-567" has seven and gives 0.
    d.EnderDest.CEP = digitosCep.size() == 8 ? inteiroDe(digitosCep) : 0;
    d.EnderDest.xMun = municipio;
    d.EnderDest.UF = estado;
    d.EnderDest.cPais = 1058;
    d.EnderDest.xPais = QStringLiteral("BRASIL");

    plat::Decimal bcIcms, icms, pis, cofins;
    int item = 0;
    for (const TProdutoNFCe& p : aProdutos) {
        TDetCollectionItem* det = n.Det.New();
        TProd& pr = det->Prod;
        // Numbers start at 1 and follow the order of the addProduto calls.
        pr.nItem = ++item;
        pr.cProd = p.codigo;
        // A blank barcode is replaced by the text "SEM GTIN", and the taxable unit's barcode takes
        // the same value.
        pr.cEAN = p.EAN.trimmed().isEmpty() ? QStringLiteral("SEM GTIN") : p.EAN.trimmed();
        pr.cEANTrib = pr.cEAN;
        pr.xProd = p.descricao;
        pr.NCM = p.NCM;
        pr.EXTIPI.clear();
        pr.CFOP = p.CFOP;
        pr.CEST = p.CEST;
        pr.uCom = p.unidade;
        pr.uTrib = p.unidade;
        pr.qCom = p.quantidade;
        pr.qTrib = p.quantidade;
        // The writer keeps the unit price as a binary fraction and prints it with its own decimals.
        pr.vUnCom = p.unitario.paraDouble();
        pr.vUnTrib = pr.vUnCom;
        pr.vProd = p.total_item;
        pr.vDesc = p.descto;
        pr.vOutro = p.outros;
        pr.vFrete = 0;
        pr.vSeg = 0;

        TImposto& imp = det->Imposto;
        imp.vTotTrib = p.vTrib12741;
        bool ok = false;
        imp.ICMS.orig = StrToOrigemMercadoria(ok, p.ICMS_Origem);
        // The tax code goes into one field only, CST or CSOSN. Because addProduto refused anything
        // outside both lists, whatever is not a CST here is a CSOSN.
        if (kCSTs.contains(p.ICMS_CSTCSOSN))
            imp.ICMS.CST = StrToCSTIcms(ok, p.ICMS_CSTCSOSN);
        else
            imp.ICMS.CSOSN = StrToCSOSNIcms(ok, p.ICMS_CSTCSOSN);
        // The base is the value of the sale's item.
        imp.ICMS.modBC = dbiValorOperacao;
        imp.ICMS.pRedBC = p.ICMS_pRedBC;
        imp.ICMS.vBC = p.ICMS_vBC;
        imp.ICMS.pICMS = p.ICMS_Perc;
        imp.ICMS.vICMS = p.ICMS_Valor;
        imp.ICMS.pCredSN = p.ICMS_pCredSN;
        imp.ICMS.vCredICMSSN = p.ICMS_vCredICMSSN;
        imp.PIS.CST = StrToCstPis(ok, p.PIS_CST);
        imp.PIS.vBC = p.PIS_vBC;
        imp.PIS.pPIS = p.PIS_Perc;
        imp.PIS.vPIS = p.PIS_Valor;
        imp.PIS.qBCProd = p.PIS_qBC;
        imp.PIS.vAliqProd = p.PIS_vAliqProd;
        imp.PISST.vBc = p.PISST_vBC;
        imp.PISST.pPis = p.PISST_Perc;
        imp.PISST.qBCProd = p.PISST_qBC;
        imp.PISST.vAliqProd = p.PISST_vAliqProd;
        imp.PISST.vPIS = p.PISST_Valor;
        imp.COFINS.CST = StrToCstCofins(ok, p.COFINS_CST);
        imp.COFINS.vBC = p.COFINS_vBC;
        imp.COFINS.pCOFINS = p.COFINS_Perc;
        imp.COFINS.vCOFINS = p.COFINS_Valor;
        imp.COFINS.qBCProd = p.COFINS_qBC;
        imp.COFINS.vAliqProd = p.COFINS_vAliqProd;
        imp.COFINSST.vBC = p.COFINSST_vBC;
        imp.COFINSST.pCOFINS = p.COFINSST_Perc;
        imp.COFINSST.vCOFINS = p.COFINSST_Valor;
        imp.COFINSST.qBCProd = p.COFINSST_qBC;
        imp.COFINSST.vAliqProd = p.COFINSST_vAliqProd;

        // Summed from the very values written to the items, so the totals group matches its lines.
        bcIcms += p.ICMS_vBC;
        icms += p.ICMS_Valor;
        pis += p.PIS_Valor;
        cofins += p.COFINS_Valor;
    }

    TICMSTot& t = n.Total.ICMSTot;
    t.vBC = bcIcms;
    t.vICMS = icms;
    t.vProd = TotalProdutos();
    t.vDesc = descSubtotal;
    t.vOutro = acrescSubtotal;
    t.vPIS = pis;
    t.vCOFINS = cofins;
    // The value from addTotais, not a sum of the items above.
    t.vNF = totalNota;
    t.vTotTrib = vLei12741;
    n.Transp.modFrete = mfSemFrete;

    for (const TPagamentoNFCe& pg : aPagto) {
        TpagCollectionItem* it = n.pag.New();
        it->vPag = pg.valor;
        it->tPag = meioPagamento(pg.formaPagto);
        // Card details are given only for credit (3) and debit (4); the other forms carry just
        // value and type.
        if (pg.formaPagto == 3 || pg.formaPagto == 4) {
            it->tpIntegra = tiPagIntegrado;
            it->CNPJ = QStringLiteral("99999999999999");
            it->tBand = bandeira(pg.formaPagto == 3, pg.descricaoForma);
            it->cAut = QString::number(UltimoIdPagamentoVFPe());
            DefinirUltimoIdPagamentoVFPe(0);
        }
    }
    n.InfAdic.infCpl = infAdicCFe;
    n.InfAdic.infAdFisco.clear();

    // 3. The receipt's tax line is given when it prints (Imprimir).

    // 4.
    NotaFiscal& nota = Nota();
    // Must come before the next two reads: the key and the XML are taken from the generated note.
    // The XML is still unsigned here, and Transmitir replaces it.
    nota.GerarXML();
    Chave = nota.NumID();
    XML = nota.XMLOriginal();
    return Chave;
}

// Zero stands for no answer. Transmitir clears Enviar at its start, so the status of an earlier
// sale is not taken for this one's.
bool AutorizarNFCe::AutoridadeRespondeu() const
{
    return FVOZaNFe->WebServices().Enviar().cStat != 0;
}

void AutorizarNFCe::Transmitir()
{
    NotaFiscal& nota = Nota();
    FVOZaNFe->WebServices().Enviar().Clear();
    TTemposNFCe& tempos = TemposNFCe();
    QElapsedTimer relogio;
    relogio.start();
    // Signed and checked here first, so that a document that never left the terminal is told apart
    // from one the authority may hold.
    // Montar wrote the note and nothing touched it since.
    nota.AssinarGerado();
    // Nanoseconds divided by a million, so the times are in milliseconds: 2,500,000 gives 2.5.
    tempos.assinatura = relogio.nsecsElapsed() / 1e6;
    relogio.restart();
    if (m_contingencia) {
        try {
            nota.Validar();
            tempos.validacao = relogio.nsecsElapsed() / 1e6;
            // Nothing is exchanged offline; without this the time of an earlier online sale would
            // remain.
            tempos.troca = 0;
        } catch (...) {
            // An offline document that fails its schema must not be found and sent later.
            QFile::remove(nota.NomeArq().isEmpty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq());
            // Raised again so the caller learns of the failure; codigoRetorno is still the -1 set
            // by Montar.
            throw;
        }
        // No authority has answered an offline note, so success is reported as 0 with an empty
        // message.
        codigoRetorno = 0;
        Mensagem.clear();
    } else {
        // A failure here raises while m_enviado is still false, which shows that the note was not
        // sent.
        nota.Validar();
        tempos.validacao = relogio.nsecsElapsed() / 1e6;
        relogio.restart();
        // Raised before the call, not after it: if Envia fails on the way, the authority may
        // already hold the note, and the flag has to say so.
        m_enviado = true;
        // Straight to the service: the note was signed and checked just above, and signing the same
        // model again gives the same bytes at the cost of a second signature and a second check.
        FVOZaNFe->WebServices().Envia(QStringLiteral("1"), true, false);
        tempos.troca = relogio.nsecsElapsed() / 1e6;
        // The outcome comes from the note's own status and reason. If Envia raises, these lines
        // are skipped and the values set by Montar remain.
        codigoRetorno = nota.cStat();
        Mensagem = nota.NFe().procNFe.xMotivo;
    }
    // Read again because the text Montar stored was taken before signing.
    XML = nota.XMLOriginal();
}

void AutorizarNFCe::Imprimir()
{
    // The receipt's tax line, also for a note this builder did not make (one whose answer was lost,
    // found by its query): the estimates of the sale it was prepared from.
    TNFCe& c = *FVOZaNFe;
    c.Recibo().vTribEst = vTribEst;
    c.Recibo().vTribFed = vTribFed;
    c.Recibo().vTribMun = vTribMun;
    // With numero_vias_impressao at zero or less nothing is printed.
    for (int i = 0; i < FVOZaNFe->numero_vias_impressao; ++i) {
        try {
            Nota().Imprimir();
        } catch (...) {
            // A copy that fails ends the remaining ones, and the exception goes no further, so the
            // caller gets no sign of it.
            return;
        }
    }
}
