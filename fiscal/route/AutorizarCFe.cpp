/*
 * Gathers a sale's values, writes them as a JSON request, sends it and keeps the authorised
 * document ready for its receipt. The add methods only store what they are given and lower
 * m_jsonAtual; transmitir calls gerarJson when that flag is down, so a request built earlier is
 * sent again only while no value has changed. An answer of 6000 puts the document into FVozaSAT,
 * and Imprimir prints whatever document is held there. Printing is therefore meant to follow a
 * transmitir that returned true.
 */
#include "AutorizarCFe.h"

#include "ImpressaoCFe.h"
#include "MensagensSAT.h"

#include <Abortar.h>

#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <VOZaSATExtratoESCPOS.h>
#include <VOZaSATExtratoFortes.h>

#include <QDir>
#include <QRegularExpression>

using plat::Decimal;

namespace {

// Built once and returned by reference, so the text outlives the calls that receive it.
const QString& FalhaImpressora()
{
    static const QString m = QStringLiteral("Não foi possível iniciar a impressora! Verifique as configurações, se a "
                                            "impressora está ligada e devidamente conectada.");
    return m;
}

// An empty value leaves its key out of the object altogether instead of sending an empty string.
// Blanks are not trimmed, so a value of one space is still written.
void SeNaoVazio(TObjetoJSON& o, const char* chave, const QString& valor)
{
    if (!valor.isEmpty())
        o.AddPair(QString::fromLatin1(chave), valor);
}

// Zero and negative values leave the key out: 0.00 is omitted, 0.01 is written. A reader of the
// request has to take a missing key as no amount.
void SePositivo(TObjetoJSON& o, const char* chave, const Decimal& valor)
{
    if (valor > Decimal())
        o.AddPair(QString::fromLatin1(chave), valor);
}

}  // namespace

void ConferirChaveCFe(const QString& chave)
{
    // Anchored at both ends, so 43 digits fail, and so does a key that still carries a "CFe"
    // prefix.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{44}$"));
    if (!digitos.match(chave).hasMatch())
        throw plat::Erro(QStringLiteral("Chave de acesso inválida: ") + chave);
}

QString GravarCFeTemporario(const QString& pastaPrivada, const QString& chave, const QString& xml)
{
    // The key becomes the file name, so it is checked before the path is built: digits cannot
    // bring in a folder separator or a parent folder.
    ConferirChaveCFe(chave);
    const QString arquivo = QDir(pastaPrivada).filePath(chave + QStringLiteral(".xml"));
    vovCFe::GravarArquivoDocumento(arquivo, xml.toUtf8(), true);
    return arquivo;
}

AutorizarCFe::AutorizarCFe()
    : objJson(std::make_unique<TObjetoJSON>()),
      FVozaSAT(std::make_unique<TVOZaSAT>()),
      FVOZaIntegrador(std::make_unique<TVOZaIntegrador>()),
      FExtrato(std::make_unique<TVOZaSATExtratoFortes>()),
      FExtratoPOS(std::make_unique<TVOZaSATExtratoESCPOS>())
{
    // Has to come before the POS receipt is set up, because Site and Sistema are copied from this
    // one below.
    ConfigurarExtratoFortesCFe(*FExtrato);
    TVOZaSATExtratoESCPOS& pos = *FExtratoPOS;
    pos.MostraPreview = false;
    pos.MostraSetup = false;
    pos.ImprimeQRCode = true;
    pos.MsgAppQRCode = MsgAppQRCodeCFe();
    pos.Site = FExtrato->Site;
    pos.Sistema = FExtrato->Sistema;
    LigarExtratoPOS(pos);
    // Last, since it chooses between the two receipts and both must be configured by then.
    PrepararImpressao();
}

// Members are destroyed in the reverse of their declaration, so both receipts go before FVozaSAT.
// Without the detaching here the component would still point at a destroyed receipt during its own
// destruction.
AutorizarCFe::~AutorizarCFe()
{
    // The receipts let the component go before it goes.
    FVozaSAT->SetExtrato(nullptr);
}

// Returns the sale's values to their initial state for the next sale. The last request in objJson
// and the document held in FVozaSAT stay, so the previous receipt can still be printed afterwards.
void AutorizarCFe::clear()
{
    m_jsonAtual = false;
    numeroCaixa = 0;
    ambiente = QStringLiteral("H");
    infAdicCFe.clear();
    emit_CNPJ.clear();
    emit_InscMun.clear();
    emit_InscEst.clear();
    emit_RegTrib = 1;
    dest_CNPJCPF.clear();
    dest_Nome.clear();
    logradouro.clear();
    numero.clear();
    complemento.clear();
    bairro.clear();
    municipio.clear();
    estado.clear();
    descSubtotal = acrescSubtotal = vLei12741 = totalVenda = Decimal();
    aProdutos.clear();
    aPagto.clear();
}

bool AutorizarCFe::addGeral(int numCaixa, const QString& amb, const QString& infAdic)
{
    // Each method that changes a value has to lower this flag; otherwise transmitir would send the
    // request made from the earlier values.
    m_jsonAtual = false;
    numeroCaixa = numCaixa;
    ambiente = amb;
    infAdicCFe = infAdic;
    return true;
}

// The state registration comes before the municipal one here, the reverse of their order in clear
// and gerarJson. Both are strings, so swapped arguments would compile.
bool AutorizarCFe::addEmitente(const QString& cpfCnpj, const QString& inscEstadual, const QString& inscMunicipal, int regimeTrib)
{
    m_jsonAtual = false;
    emit_CNPJ = cpfCnpj;
    emit_InscEst = inscEstadual;
    emit_InscMun = inscMunicipal;
    emit_RegTrib = regimeTrib;
    return true;
}

bool AutorizarCFe::addDestinatario(const QString& cpfCnpj, const QString& nome)
{
    m_jsonAtual = false;
    dest_CNPJCPF = cpfCnpj;
    dest_Nome = nome;
    return true;
}

bool AutorizarCFe::addLocalEntrega(const QString& l, const QString& n, const QString& c, const QString& b, const QString& m,
                                   const QString& e)
{
    m_jsonAtual = false;
    if (l.trimmed().isEmpty() || n.trimmed().isEmpty() || b.trimmed().isEmpty() || m.trimmed().isEmpty()
        || e.trimmed().isEmpty()) {
        // An incomplete address also wipes one given earlier, and true tells the caller that this
        // is no error. gerarJson then leaves the address keys out.
        logradouro = numero = complemento = bairro = municipio = estado = QString();
        return true;
    }
    logradouro = l;
    numero = n;
    complemento = c;
    bairro = b;
    municipio = m;
    estado = e;
    return true;
}

// The total is kept as given and not worked out from discount and surcharge; gerarJson sends it as
// totCFe.
bool AutorizarCFe::addTotais(const Decimal& desc, const Decimal& acresc, const Decimal& lei, const Decimal& total)
{
    m_jsonAtual = false;
    descSubtotal = desc;
    acrescSubtotal = acresc;
    vLei12741 = lei;
    totalVenda = total;
    return true;
}

bool AutorizarCFe::addProduto(const TProdutoCFe& produto)
{
    m_jsonAtual = false;
    aProdutos.append(produto);
    return true;
}

bool AutorizarCFe::addFormasPagto(int formaPagto, const Decimal& valor, int admCartao)
{
    m_jsonAtual = false;
    aPagto.append({formaPagto, valor, admCartao});
    return true;
}

// Builds the request in a local object and moves it into objJson only when complete, so an
// exception halfway leaves the earlier request whole and the flag down.
void AutorizarCFe::gerarJson()
{
    TObjetoJSON o;
    o.AddPair(QStringLiteral("NumeroCaixa"), numeroCaixa);
    o.AddPair(QStringLiteral("Ambiente"), ambiente);
    SeNaoVazio(o, "InfAdicCFe", infAdicCFe);
    SeNaoVazio(o, "Dest_CNPJCPF", dest_CNPJCPF);
    SeNaoVazio(o, "Dest_Nome", dest_Nome);
    // The issuer's CNPJ, state registration and tax regime are written even when blank, while the
    // municipal registration is optional.
    o.AddPair(QStringLiteral("Emit_CNPJ"), emit_CNPJ);
    SeNaoVazio(o, "Emit_InscMun", emit_InscMun);
    o.AddPair(QStringLiteral("Emit_InscEst"), emit_InscEst);
    o.AddPair(QStringLiteral("Emit_RegTrib"), emit_RegTrib);
    SeNaoVazio(o, "Logradouro", logradouro);
    SeNaoVazio(o, "Numero", numero);
    SeNaoVazio(o, "Complemento", complemento);
    SeNaoVazio(o, "Bairro", bairro);
    SeNaoVazio(o, "Municipio", municipio);
    SeNaoVazio(o, "Estado", estado);
    SePositivo(o, "DescSubtotal", descSubtotal);
    SePositivo(o, "AcrescSubtotal", acrescSubtotal);
    SePositivo(o, "vLei12741", vLei12741);
    // Written even when zero, unlike the three amounts above it.
    o.AddPair(QStringLiteral("totCFe"), totalVenda);

    std::vector<TValorJSON> itens;
    // Items keep the order in which addProduto received them.
    for (const TProdutoCFe& p : aProdutos) {
        TObjetoJSON i;
        i.AddPair(QStringLiteral("Prod_Codigo"), p.codigo);
        SeNaoVazio(i, "Prod_EAN", p.EAN);
        i.AddPair(QStringLiteral("Prod_Descricao"), p.descricao);
        i.AddPair(QStringLiteral("Prod_NCM"), p.NCM);
        i.AddPair(QStringLiteral("Prod_CFOP"), p.CFOP);
        i.AddPair(QStringLiteral("Prod_Unidade"), p.unidade);
        i.AddPair(QStringLiteral("Prod_Quantidade"), p.quantidade);
        i.AddPair(QStringLiteral("Prod_Unitario"), p.unitario);
        i.AddPair(QStringLiteral("Prod_ArredTrunc"), p.arredTrunc);
        SePositivo(i, "Prod_Descto", p.descto);
        SePositivo(i, "Prod_Outros", p.outros);
        SePositivo(i, "Prod_Trib12741", p.vTrib12741);
        SeNaoVazio(i, "Prod_InfAdic", p.infAdic);
        i.AddPair(QStringLiteral("ICMS_Origem"), p.ICMS_Origem);
        i.AddPair(QStringLiteral("ICMS_CSTCSOSN"), p.ICMS_CSTCSOSN);
        SePositivo(i, "ICMS_Perc", p.ICMS_Perc);
        SePositivo(i, "ICMS_Valor", p.ICMS_Valor);
        i.AddPair(QStringLiteral("PIS_CST"), p.PIS_CST);
        // Only the filled way of taxing appears. With PIS_vBC 10.00 and PIS_Perc 1.65 but PIS_qBC
        // and PIS_vAliqProd at zero, the first two keys are written and the quantity pair is left
        // out. The groups below work alike.
        SePositivo(i, "PIS_vBC", p.PIS_vBC);
        SePositivo(i, "PIS_Perc", p.PIS_Perc);
        SePositivo(i, "PIS_Valor", p.PIS_Valor);
        SePositivo(i, "PIS_qBC", p.PIS_qBC);
        SePositivo(i, "PIS_vAliqProd", p.PIS_vAliqProd);
        SePositivo(i, "PISST_vBC", p.PISST_vBC);
        SePositivo(i, "PISST_Perc", p.PISST_Perc);
        SePositivo(i, "PISST_Valor", p.PISST_Valor);
        SePositivo(i, "PISST_qBC", p.PISST_qBC);
        SePositivo(i, "PISST_vAliqProd", p.PISST_vAliqProd);
        i.AddPair(QStringLiteral("COFINS_CST"), p.COFINS_CST);
        SePositivo(i, "COFINS_vBC", p.COFINS_vBC);
        SePositivo(i, "COFINS_Perc", p.COFINS_Perc);
        SePositivo(i, "COFINS_Valor", p.COFINS_Valor);
        SePositivo(i, "COFINS_qBC", p.COFINS_qBC);
        SePositivo(i, "COFINS_vBCProd", p.COFINS_vBCProd);
        SePositivo(i, "COFINS_vAliqProd", p.COFINS_vAliqProd);
        SePositivo(i, "COFINSST_vBC", p.COFINSST_vBC);
        SePositivo(i, "COFINSST_Perc", p.COFINSST_Perc);
        SePositivo(i, "COFINSST_Valor", p.COFINSST_Valor);
        SePositivo(i, "COFINSST_qBC", p.COFINSST_qBC);
        SePositivo(i, "COFINSST_vAliqProd", p.COFINSST_vAliqProd);
        i.AddPair(QStringLiteral("codigo_anp"), p.codigo_anp);
        itens.emplace_back(i);
    }
    // Present even for a sale without items, as SecFormasPagtos is for one without payments.
    o.AddPair(QStringLiteral("SecProdutos"), itens);

    std::vector<TValorJSON> pagamentos;
    for (const TPagamentoCFe& p : aPagto) {
        TObjetoJSON j;
        j.AddPair(QStringLiteral("formaPagto"), p.formaPagto);
        j.AddPair(QStringLiteral("valor"), p.valor);
        j.AddPair(QStringLiteral("admCartao"), p.admCartao);
        pagamentos.emplace_back(j);
    }
    o.AddPair(QStringLiteral("SecFormasPagtos"), pagamentos);
    *objJson = std::move(o);
    m_jsonAtual = true;
}

bool AutorizarCFe::transmitir(int& numeroSessao, int& codigoRetorno, QString& Mensagem, QString& Chave, QString& serieSAT,
                              int& numCFe, QDateTime& DataHoraEmissao, QString& XML, QString& tipo)
{
    // Set before anything can raise, so a caller that catches an exception finds a failure here
    // and not values left from an earlier sale.
    Mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
    codigoRetorno = -1;
    if (!m_jsonAtual)
        gerarJson();
    // Transmitir may fill this with the document it has already read; it stays null otherwise, and
    // the XML is then parsed below.
    std::unique_ptr<vovCFe::TCFe> lido;
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, *objJson, observador, lido, sorteio);
    numeroSessao = InteiroJSON(LerValorJSON(r, QStringLiteral("numeroSessao")));
    codigoRetorno = InteiroJSON(LerValorJSON(r, QStringLiteral("codigoDeRetorno")));
    Mensagem = LerValorJSON(r, QStringLiteral("mensagem"));
    Chave = LerValorJSON(r, QStringLiteral("Chave"));
    serieSAT = LerValorJSON(r, QStringLiteral("serieSAT"));
    tipo = LerValorJSON(r, QStringLiteral("tipo_fiscal"));
    // Kept in the member as well, and before the code is tested, so it is also known for a refused
    // sale.
    tipo_fiscal = tipo;
    // On this return XML, numCFe and DataHoraEmissao keep whatever the caller had in them.
    if (codigoRetorno != 6000)
        return false;
    XML = LerValorJSON(r, QStringLiteral("XML"));
    // Read from the answer itself, as a file of it would be read back: a copy through a temporary
    // file cost a write flushed to the disk and a read at every sale for the same bytes.
    ConferirChaveCFe(Chave);
    // The byte order mark is dropped first because the bytes are compared with those of the
    // document already read; a mark on one side only would make equal documents differ.
    QByteArray bytes = XML.toUtf8();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The device's component read these very bytes into a whole document (an authorised CF-e
    // replaces the model as a whole): that document is taken instead of reading them again.
    if (lido && lido->XMLOriginal() == bytes && bytes.contains("<nserieSAT>"))
        FVozaSAT->TrocarCFe(std::move(lido));
    else
        FVozaSAT->CFe().SetXMLString(bytes);
    // Taken after the document is replaced, since a reference obtained earlier could belong to the
    // old one.
    const vovCFe::TCFe& cfe = FVozaSAT->CFe();
    // Number and issue time come from the document itself, not from separate fields of the answer.
    numCFe = cfe.ide.nCFe;
    DataHoraEmissao = QDateTime(cfe.ide.dEmi(), cfe.ide.hEmi());
    return true;
}

void AutorizarCFe::PrepararImpressao()
{
    PrepararImpressaoCFe(*FVozaSAT, *FExtrato, *FExtratoPOS, FalhaImpressora());
}

// Prepares again, although the constructor did, so that a printer or print mode changed in the
// settings since then is respected.
void AutorizarCFe::Imprimir()
{
    PrepararImpressao();
    FVozaSAT->ImprimirExtrato();
}
