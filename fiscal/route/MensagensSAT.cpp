/*
 * Translates between the route's JSON and the SAT component's models: sale, cancellation and
 * session query requests on the way in, the device's result on the way out. Values are read as
 * text first, then checked as required or converted, and codes are looked up in tables whose
 * positions become enum values. A blank required field or an unknown code throws with the field or
 * value in the message. The models are filled as the reading goes, so after an exception they are
 * partly filled and must not be used.
 */
#include "MensagensSAT.h"

#include <Abortar.h>
#include <Utilitarios.h>

#include <QDateTime>

namespace {

using plat::Erro;

QString L(const char* texto)
{
    return QString::fromUtf8(texto);
}

QString Texto(const TObjetoJSON& o, const char* chave)
{
    return LerValorJSON(o, L(chave));
}

// `nome` replaces the key in the error text where the key alone would be unclear: a blank "valor"
// of a payment is reported as "valor - FormaPagto".
QString Obrigatorio(const TObjetoJSON& o, const char* chave, const char* nome = nullptr)
{
    return ValidarCampoObrigatorio(Texto(o, chave), L(nome ? nome : chave));
}

// An absent key reads as empty text and so as zero, which makes the field optional.
TvovMoeda Numero(const TObjetoJSON& o, const char* chave)
{
    return DecimalJSON(Texto(o, chave));
}

// The route's PIS and COFINS rates are percentages, as the products keep them ("0.65" for 0.65 %);
// the CF-e takes them as fractions ("0.0065"), which is what the device multiplies the base by.
TvovMoeda Fracao(const TObjetoJSON& o, const char* chave)
{
    return TvovMoeda(Numero(o, chave).dividido(plat::Decimal(100), TvovMoeda::Casas));
}

TvovMoeda DecimalObrigatorio(const TObjetoJSON& o, const char* chave)
{
    return DecimalJSON(Obrigatorio(o, chave));
}

[[noreturn]] void NaoCadastrado(const char* mensagem, const QString& valor)
{
    throw Erro(L(mensagem) + QStringLiteral(" [") + valor + QStringLiteral("]."));
}

// The position of the code in the table, -1 when absent; comparisons are exact.
int Posicao(const QString& codigo, std::initializer_list<const char*> tabela)
{
    int i = 0;
    for (const char* c : tabela) {
        if (codigo == QLatin1String(c))
            return i;
        ++i;
    }
    return -1;
}

// The order of the entries is part of the logic: LerItem casts the position to TvovCSTIcms, so
// "20" gives 2. Inserting or sorting codes here without the same change in the enum would silently
// assign a different CST.
const std::initializer_list<const char*> kCstIcms = {"00", "10", "20", "30", "40", "41", "45",
                                                     "50", "51", "60", "70", "80", "81", "90"};
// Positions are added to csosn101, so "300", at position 6, becomes csosn101 + 6; the order must
// follow the enum from that value on.
const std::initializer_list<const char*> kCsosnIcms = {"101", "102", "103", "201", "202",
                                                       "203", "300", "400", "500", "900"};
// Shared by PIS and COFINS, whose positions are cast to two separate enums; both have to follow
// this order.
const std::initializer_list<const char*> kCstPisCofins = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
const std::initializer_list<const char*> kOrigens = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};

// The array under the key; a missing key, or one holding anything but an array, throws the message.
const std::vector<TValorJSON>& Lista(const TObjetoJSON& o, const char* chave, const char* mensagem)
{
    const TValorJSON* v = o.Valor(L(chave));
    if (!v || v->tipo() != TValorJSON::Tipo::Lista)
        throw Erro(L(mensagem));
    return v->lista();
}

// An entry of an array as an object; anything else reads as an empty one, which its required fields
// then refuse.
const TObjetoJSON& Entrada(const TValorJSON& v)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const TObjetoJSON vazio;
    return v.objeto() ? *v.objeto() : vazio;
}

// Fills one CF-e item from one product entry. Identification, quantity, unit value, rounding rule,
// origin and the CST codes are required; the other amounts read as zero when absent.
void LerItem(const TObjetoJSON& p, vovCFe::TDetCollectionItem& item)
{
    vovCFe::TProd& prod = item.Prod;
    prod.cProd = Obrigatorio(p, "Prod_Codigo");
    prod.cEAN = Texto(p, "Prod_EAN");
    prod.xProd = Obrigatorio(p, "Prod_Descricao");
    prod.NCM = Obrigatorio(p, "Prod_NCM");
    prod.CFOP = Obrigatorio(p, "Prod_CFOP");
    prod.uCom = Obrigatorio(p, "Prod_Unidade");
    prod.qCom = DecimalObrigatorio(p, "Prod_Quantidade");
    // The model keeps the unit value as a floating value; read from the same text as a decimal.
    prod.vUnCom = DecimalJSON(Obrigatorio(p, "Prod_Unitario")).paraDouble();
    // Compared exactly: the required-field check returns the text untrimmed, so "A " passes it and
    // is then refused here.
    const QString regra = Obrigatorio(p, "Prod_ArredTrunc");
    if (regra == QLatin1String("A"))
        prod.indRegra = irArredondamento;
    else if (regra == QLatin1String("T"))
        prod.indRegra = irTruncamento;
    else
        NaoCadastrado("Indice de Arredondamento/Truncamento não cadastrado", regra);
    prod.vDesc = Numero(p, "Prod_Descto");
    prod.vOutro = Numero(p, "Prod_Outros");
    item.Imposto.vItem12741 = Numero(p, "Prod_Trib12741");
    item.infAdProd = Texto(p, "Prod_InfAdic");

    vovCFe::TICMS& icms = item.Imposto.ICMS;
    const QString origem = Obrigatorio(p, "ICMS_Origem");
    const int o = Posicao(origem, kOrigens);
    if (o < 0)
        NaoCadastrado("Origem do Produto não cadastrado", origem);
    icms.orig = static_cast<TvovOrigemMercadoria>(o);
    const QString cst = Obrigatorio(p, "ICMS_CSTCSOSN");
    // The two tables share no code, one having two digits and the other three, so at most one
    // matches and only that field is set. "102" is not a CST, is found at position 1 of the CSOSN
    // table and gives csosn101 + 1.
    if (const int c = Posicao(cst, kCstIcms); c >= 0)
        icms.CST = static_cast<TvovCSTIcms>(c);
    else if (const int s = Posicao(cst, kCsosnIcms); s >= 0)
        icms.CSOSN = static_cast<TvovCSOSNIcms>(csosn101 + s);
    else
        NaoCadastrado("CST/CSOSN do Produto não cadastrado", cst);
    // The ICMS rate is stored as received, in percent; only the PIS and COFINS rates below go
    // through Fracao.
    icms.pICMS = Numero(p, "ICMS_Perc");
    icms.vICMS = Numero(p, "ICMS_Valor");

    vovCFe::TPIS& pis = item.Imposto.PIS;
    const QString cstPis = Obrigatorio(p, "PIS_CST");
    const int cp = Posicao(cstPis, kCstPisCofins);
    if (cp < 0)
        NaoCadastrado("PIS CST do Produto não cadastrado", cstPis);
    pis.CST = static_cast<TvovCstPis>(cp);
    pis.vBC = Numero(p, "PIS_vBC");
    pis.pPIS = Fracao(p, "PIS_Perc");
    pis.vPIS = Numero(p, "PIS_Valor");
    pis.qBCProd = Numero(p, "PIS_qBC");
    pis.vAliqProd = Numero(p, "PIS_vAliqProd");

    // The ST groups have no CST and no required field, so a product without them gets zeros.
    vovCFe::TPISST& pisst = item.Imposto.PISST;
    pisst.vBc = Numero(p, "PISST_vBC");
    pisst.pPis = Fracao(p, "PISST_Perc");
    pisst.vPIS = Numero(p, "PISST_Valor");
    pisst.qBCProd = Numero(p, "PISST_qBC");
    pisst.vAliqProd = Numero(p, "PISST_vAliqProd");

    vovCFe::TCOFINS& cofins = item.Imposto.COFINS;
    const QString cstCofins = Obrigatorio(p, "COFINS_CST");
    const int cc = Posicao(cstCofins, kCstPisCofins);
    if (cc < 0)
        NaoCadastrado("COFINS CST do Produto não cadastrado", cstCofins);
    cofins.CST = static_cast<TvovCstCofins>(cc);
    cofins.vBC = Numero(p, "COFINS_vBC");
    cofins.pCOFINS = Fracao(p, "COFINS_Perc");
    cofins.vCOFINS = Numero(p, "COFINS_Valor");
    cofins.qBCProd = Numero(p, "COFINS_qBC");
    cofins.vAliqProd = Numero(p, "COFINS_vAliqProd");

    vovCFe::TCOFINSST& cofinsst = item.Imposto.COFINSST;
    cofinsst.vBC = Numero(p, "COFINSST_vBC");
    cofinsst.pCOFINS = Fracao(p, "COFINSST_Perc");
    cofinsst.vCOFINS = Numero(p, "COFINSST_Valor");
    cofinsst.qBCProd = Numero(p, "COFINSST_qBC");
    cofinsst.vAliqProd = Numero(p, "COFINSST_vAliqProd");

    // Zeroed whatever the request says: the line total and the prorated discount and surcharge are
    // not read from it.
    prod.vProd = TvovMoeda();
    prod.vRatDesc = TvovMoeda();
    prod.vRatAcr = TvovMoeda();
}

void LerPagamento(const TObjetoJSON& p, vovCFe::TMPCollectionItem& pagamento)
{
    const QString forma = Obrigatorio(p, "formaPagto");
    // The default of -1 sends text that is not a number to the same refusal as a code outside 1 to
    // 10. Valid codes are offset from mpDinheiro: 1 gives mpDinheiro itself, 3 gives mpDinheiro +
    // 2.
    const int codigo = InteiroJSON(forma, -1);
    if (codigo < 1 || codigo > 10)
        NaoCadastrado("Forma de Pagamento não cadastrado", forma);
    pagamento.cMP = static_cast<TvovCodigoMP>(mpDinheiro + codigo - 1);
    pagamento.vMP = DecimalJSON(Obrigatorio(p, "valor", "valor - FormaPagto"));
    pagamento.cAdmC = InteiroJSON(Texto(p, "admCartao"));
}

}  // namespace

QString LerValorJSON(const TObjetoJSON& dados, const QString& chave)
{
    const TValorJSON* v = dados.Valor(chave);
    // An absent key and an empty value look the same to the caller.
    return v ? v->texto() : QString();
}

QString ValidarCampoObrigatorio(const QString& valor, const QString& campo)
{
    // The trimmed copy serves only the test; the caller gets the text as it came, spaces included.
    // The word "null" counts as blank too.
    const QString t = valor.trimmed();
    if (t.isEmpty() || t == QLatin1String("null"))
        throw Erro(QStringLiteral("Campo Obrigatório com valor em branco [") + campo + QStringLiteral("]."));
    return valor;
}

plat::Decimal DecimalJSON(const QString& valor)
{
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(valor, &ok);
    // Text that does not parse becomes zero without an error. DecimalObrigatorio therefore refuses
    // a blank value but not an unreadable one.
    return ok ? d : plat::Decimal();
}

int InteiroJSON(const QString& valor, int padrao)
{
    bool ok = false;
    const int i = valor.trimmed().toInt(&ok);
    return ok ? i : padrao;
}

TvovTipoAmbiente AmbienteJSON(const TObjetoJSON& dados)
{
    // Only an exact "P" selects production; a missing field, a lower-case "p" or anything else
    // selects homologation.
    return Texto(dados, "Ambiente") == QLatin1String("P") ? taProducao : taHomologacao;
}

void LerConfigVendaSAT(const TObjetoJSON& dados, TVOZaSATConfig& Config)
{
    Config.ide_numeroCaixa = InteiroJSON(Obrigatorio(dados, "NumeroCaixa"));
    Config.ide_tpAmb = AmbienteJSON(dados);
    Config.emit_CNPJ = ApenasDigitos(Obrigatorio(dados, "Emit_CNPJ"));
    Config.emit_IE = ApenasDigitos(Obrigatorio(dados, "Emit_InscEst"));
    Config.emit_IM = ApenasDigitos(Texto(dados, "Emit_InscMun"));
    // These two ISSQN settings are fixed, not read from the request.
    Config.emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    Config.emit_indRatISSQN = irSim;
    const QString regime = Obrigatorio(dados, "Emit_RegTrib");
    // Codes 1 and 2 both map to the Simples Nacional regime and 3 to the normal one; other numbers
    // are refused with the text received.
    switch (InteiroJSON(regime)) {
    case 1:
    case 2:
        Config.emit_cRegTrib = RTSimplesNacional;
        break;
    case 3:
        Config.emit_cRegTrib = RTRegimeNormal;
        break;
    default:
        NaoCadastrado("Regime Tributário não cadastrado", regime);
    }
}

// Items and payments are appended and nothing is cleared first, so the caller must pass an empty
// CFe; otherwise older items stay and the numbering, which restarts at 1, repeats.
void LerDadosVendaSAT(const TObjetoJSON& dados, vovCFe::TCFe& CFe)
{
    CFe.InfAdic.infCpl = Texto(dados, "InfAdicCFe");
    CFe.Dest.CNPJCPF = ApenasDigitos(Texto(dados, "Dest_CNPJCPF"));
    CFe.Dest.xNome = Texto(dados, "Dest_Nome");
    CFe.Entrega.xLgr = Texto(dados, "Logradouro");
    CFe.Entrega.nro = Texto(dados, "Numero");
    CFe.Entrega.xCpl = Texto(dados, "Complemento");
    CFe.Entrega.xBairro = Texto(dados, "Bairro");
    CFe.Entrega.xMun = Texto(dados, "Municipio");
    CFe.Entrega.UF = Texto(dados, "Estado");

    int n = 0;
    // A missing list throws, but an empty array is accepted and adds no items.
    for (const TValorJSON& v : Lista(dados, "SecProdutos", "Não foi encontrado os produtos.")) {
        vovCFe::TDetCollectionItem* item = CFe.Det.New();
        item->nItem = ++n;
        LerItem(Entrada(v), *item);
    }

    // The totals are copied from the request, not summed from the items, and no check compares the
    // two. Only totCFe is required.
    vovCFe::TTotal& total = CFe.Total;
    total.vCFeLei12741 = Numero(dados, "vLei12741");
    total.vCFe = DecimalObrigatorio(dados, "totCFe");
    total.DescAcrEntr.vDescSubtot = Numero(dados, "DescSubtotal");
    total.DescAcrEntr.vAcresSubtot = Numero(dados, "AcrescSubtotal");
    total.ICMSTot.vICMS = Numero(dados, "totICMS");
    total.ICMSTot.vDesc = Numero(dados, "totDesc");
    total.ICMSTot.vPIS = Numero(dados, "totPIS");
    total.ICMSTot.vCOFINS = Numero(dados, "totCOFINS");
    total.ICMSTot.vPISST = Numero(dados, "totPISST");
    total.ICMSTot.vCOFINSST = Numero(dados, "totCOFINSST");
    total.ICMSTot.vOutro = Numero(dados, "totOutros");

    for (const TValorJSON& v : Lista(dados, "SecFormasPagtos", "Não foi encontrado as formas de pagamento."))
        LerPagamento(Entrada(v), *CFe.Pagto.New());
}

void LerPedidoCancelamentoSAT(const TObjetoJSON& dados, vovCFeCanc::TCFeCanc& CFeCanc, TVOZaSATConfig& Config,
                              const QString& cnpjSoftwareHouse, const QString& assinaturaAC)
{
    // Cleared first so that nothing from an earlier cancellation remains in the request.
    CFeCanc.Clear();
    Config.ide_tpAmb = AmbienteJSON(dados);
    // The key is reduced to its digits before the prefix is added, so one that already starts with
    // "CFe" does not get it twice.
    CFeCanc.infCFe.chCanc = QStringLiteral("CFe") + ApenasDigitos(Obrigatorio(dados, "ChaveAut"));
    const QString emissao = Obrigatorio(dados, "DataHoraEmissao");
    // The text must be day, month, year and a time with seconds; another layout is refused with
    // the value received.
    const QDateTime dh = QDateTime::fromString(emissao.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dh.isValid())
        throw Erro(QStringLiteral("Data e hora de emissão inválida [") + emissao + QStringLiteral("]."));
    CFeCanc.infCFe.SetdEmi(dh.date());
    CFeCanc.infCFe.SethEmi(dh.time());
    CFeCanc.ide.CNPJ = cnpjSoftwareHouse;
    CFeCanc.ide.signAC = assinaturaAC;
    CFeCanc.ide.numeroCaixa = InteiroJSON(Obrigatorio(dados, "NumeroCaixa"));
}

// Returns the number of the session to query and, on the way, sets the environment in Config.
int LerPedidoConsultaSAT(const TObjetoJSON& dados, TVOZaSATConfig& Config)
{
    Config.ide_tpAmb = AmbienteJSON(dados);
    return InteiroJSON(Obrigatorio(dados, "numSessao"));
}

TObjetoJSON MontarRetornoSAT(bool sucesso, const TRetornoSAT& r)
{
    TObjetoJSON o;
    o.AddPair(QStringLiteral("tipo_fiscal"), r.MFe ? QStringLiteral("MFE") : QStringLiteral("SAT"));
    // On failure the session, return code, key and XML are null even if `r` holds values for them;
    // the message and the device's serial still go out. The names stay present, so a reader finds
    // the same fields in both results, except XML_Aut, which appears only on success and only when
    // set.
    if (!sucesso) {
        o.AddPair(QStringLiteral("numeroSessao"), TValorJSON::Nulo());
        o.AddPair(QStringLiteral("codigoDeRetorno"), TValorJSON::Nulo());
        o.AddPair(QStringLiteral("Chave"), TValorJSON::Nulo());
        o.AddPair(QStringLiteral("mensagem"), r.mensagem);
        o.AddPair(QStringLiteral("serieSAT"), r.serieSAT);
        o.AddPair(QStringLiteral("XML"), TValorJSON::Nulo());
        return o;
    }
    o.AddPair(QStringLiteral("numeroSessao"), r.numeroSessao);
    o.AddPair(QStringLiteral("codigoDeRetorno"), r.codigoDeRetorno);
    o.AddPair(QStringLiteral("mensagem"), r.mensagem);
    o.AddPair(QStringLiteral("serieSAT"), r.serieSAT);
    o.AddPair(QStringLiteral("XML"), r.XML);
    if (r.XML_Aut)
        o.AddPair(QStringLiteral("XML_Aut"), *r.XML_Aut);
    o.AddPair(QStringLiteral("Chave"), r.Chave);
    return o;
}

QString MensagemRespostaSAT(const QStringList& campos)
{
    // With four fields or more the fourth is the message: of "a", "b", "c", "d", "e" the result is
    // "d". A shorter answer is returned whole, one field per line, so that its content is not
    // lost.
    if (campos.size() >= 4)
        return campos.at(3);
    return campos.join(QStringLiteral("\r\n"));
}
