/*
 * Supplies the derived values and the copying for one event and its answer. TInfEvento works out
 * on request what the batch writer needs: the authority from the key when none was set, the type
 * code and the description. The detail part guards two fields with setters, the condition-of-use
 * text and the list of order items, which is never left null. The Assign methods copy field by
 * field and call those of the nested objects, so a field added to a class must be added to its
 * Assign as well.
 */
#include "vovEventoNFe.h"

// The pieces join into one line without breaks; the space at the end of a piece belongs to the
// text.
const QString kCondicaoUsoCCe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 "
    "e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

void TDestinatario::Assign(const TDestinatario& o)
{
    UF = o.UF;
    CNPJCPF = o.CNPJCPF;
    idEstrangeiro = o.idEstrangeiro;
    IE = o.IE;
}

void TitemPedidoCollectionItem::Assign(const TitemPedidoCollectionItem& o)
{
    numItem = o.numItem;
    qtdeItem = o.qtdeItem;
}

// The list exists from the start because itemPedido() dereferences the pointer without a test.
TDetEvento::TDetEvento() : m_itemPedido(std::make_unique<TitemPedidoCollection>()) {}

// The fixed text is stored only when this is called; a new TDetEvento has an empty xCondUso. Code
// that builds a correction letter by hand must call it, and an empty argument is enough.
void TDetEvento::SetxCondUso(const QString& valor)
{
    m_xCondUso = valor.isEmpty() ? kCondicaoUsoCCe : valor;
}

// A null list is replaced by an empty one, which keeps the pointer valid. The former list is
// destroyed, so references obtained earlier from itemPedido() must not be used afterwards.
void TDetEvento::SetitemPedido(std::unique_ptr<TitemPedidoCollection> lista)
{
    m_itemPedido = lista ? std::move(lista) : std::make_unique<TitemPedidoCollection>();
}

// Needed because the unique_ptr member rules out the compiler's own copy.
void TDetEvento::Assign(const TDetEvento& o)
{
    versao = o.versao;
    descEvento = o.descEvento;
    xCorrecao = o.xCorrecao;
    // Copied directly, not through SetxCondUso, so an empty text stays empty in the copy.
    m_xCondUso = o.m_xCondUso;
    nProt = o.nProt;
    xJust = o.xJust;
    cOrgaoAutor = o.cOrgaoAutor;
    tpAutor = o.tpAutor;
    verAplic = o.verAplic;
    chNFeRef = o.chNFeRef;
    dhEmi = o.dhEmi;
    tpNF = o.tpNF;
    IE = o.IE;
    dest.Assign(o.dest);
    vNF = o.vNF;
    vICMS = o.vICMS;
    vST = o.vST;
    // Copies into this object's own list; the two details never share one.
    m_itemPedido->Assign(*o.m_itemPedido);
    idPedidoCancelado = o.idPedidoCancelado;
}

// A key starting with 35 gives 35, while one stored with a prefix, such as "NFe35...", gives 0.
int TInfEvento::cOrgao() const
{
    if (m_cOrgao != 0)
        return m_cOrgao;
    const QString uf = chNFe.left(2);
    // Both characters are tested because toInt alone would accept a sign and read "-5" as a
    // number.
    bool ok = uf.size() == 2 && uf.at(0).isDigit() && uf.at(1).isDigit();
    const int codigo = ok ? uf.toInt(&ok) : 0;
    return ok ? codigo : 0;
}

// These texts go into the message as descEvento, and DescricaoTipoEvento reuses many of them as
// titles, so changing one here alters both.
QString TInfEvento::DescEvento() const
{
    switch (tpEvento) {
    case teCCe: return QStringLiteral("Carta de Correcao");
    case teCancelamento: return QStringLiteral("Cancelamento");
    case teManifDestConfirmacao: return QStringLiteral("Confirmacao da Operacao");
    case teManifDestCiencia: return QStringLiteral("Ciencia da Operacao");
    case teManifDestDesconhecimento: return QStringLiteral("Desconhecimento da Operacao");
    case teManifDestOperNaoRealizada: return QStringLiteral("Operacao nao Realizada");
    case teEncerramento: return QStringLiteral("Encerramento");
    case teEPEC:
    case teEPECNFe: return QStringLiteral("EPEC");
    case teInclusaoCondutor: return QStringLiteral("Inclusao Condutor");
    case teMultiModal: return QStringLiteral("Registro Multimodal");
    case teRegistroPassagem: return QStringLiteral("Registro de Passagem");
    case teRegistroPassagemBRId: return QStringLiteral("Registro de Passagem BRId");
    case teRegistroCTe: return QStringLiteral("CT-e Autorizado para NF-e");
    case teRegistroPassagemNFeCancelado: return QStringLiteral("Registro de Passagem para NF-e Cancelado");
    case teRegistroPassagemNFeRFID: return QStringLiteral("Registro de Passagem para NF-e RFID");
    case teCTeCancelado: return QStringLiteral("CT-e Cancelado");
    case teMDFeCancelado:
    case teMDFeCancelado2: return QStringLiteral("MDF-e Cancelado");
    case teVistoriaSuframa: return QStringLiteral("Vistoria SUFRAMA");
    case tePedProrrog1:
    case tePedProrrog2: return QStringLiteral("Pedido de Prorrogacao");
    case teCanPedProrrog1:
    case teCanPedProrrog2: return QStringLiteral("Cancelamento de Pedido de Prorrogacao");
    case teEventoFiscoPP1:
    case teEventoFiscoPP2:
    case teEventoFiscoCPP1:
    case teEventoFiscoCPP2: return QStringLiteral("Evento Fisco");
    case teRegistroPassagemNFe: return QStringLiteral("Registro de Passagem NF-e");
    case teConfInternalizacao: return QStringLiteral("Confirmacao de Internalizacao da Mercadoria na SUFRAMA");
    case teCTeAutorizado: return QStringLiteral("CT-e Autorizado");
    case teMDFeAutorizado:
    case teMDFeAutorizado2: return QStringLiteral("MDF-e Autorizado");
    case teCancSubst: return QStringLiteral("Cancelamento por substituicao");
    default: return QString();
    }
}

// Titles for people to read. The types in the long group have no title of their own and return the
// message description instead, as teCancSubst does with "Cancelamento por substituicao".
QString TInfEvento::DescricaoTipoEvento(TvovTpEvento TipoEvento)
{
    switch (TipoEvento) {
    case teCCe: return QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA");
    case teCancelamento: return QStringLiteral("CANCELAMENTO DE NF-e");
    case teManifDestConfirmacao: return QStringLiteral("CONFIRMAÇÃO DA OPERAÇÃO");
    case teManifDestCiencia: return QStringLiteral("CIÊNCIA DA OPERAÇÃO");
    case teManifDestDesconhecimento: return QStringLiteral("DESCONHECIMENTO DA OPERAÇÃO");
    case teManifDestOperNaoRealizada: return QStringLiteral("OPERAÇÃO NÃO REALIZADA");
    case teEncerramento: return QStringLiteral("ENCERRAMENTO");
    case teEPEC:
    case teEPECNFe: return QStringLiteral("EPEC");
    case teInclusaoCondutor: return QStringLiteral("INCLUSAO CONDUTOR");
    case teMultiModal: return QStringLiteral("REGISTRO MULTIMODAL");
    case teRegistroPassagem: return QStringLiteral("REGISTRO DE PASSAGEM");
    case teRegistroPassagemBRId: return QStringLiteral("REGISTRO DE PASSAGEM BRId");
    case teRegistroPassagemNFe: return QStringLiteral("REGISTRO DE PASSAGEM NF-e");
    case teRegistroCTe:
    case teRegistroPassagemNFeCancelado:
    case teRegistroPassagemNFeRFID:
    case teCTeCancelado:
    case teMDFeCancelado:
    case teMDFeCancelado2:
    case teVistoriaSuframa:
    case tePedProrrog1:
    case tePedProrrog2:
    case teCanPedProrrog1:
    case teCanPedProrrog2:
    case teEventoFiscoPP1:
    case teEventoFiscoPP2:
    case teEventoFiscoCPP1:
    case teEventoFiscoCPP2:
    case teConfInternalizacao:
    case teCTeAutorizado:
    case teMDFeAutorizado:
    case teMDFeAutorizado2:
    case teCancSubst: {
        // DescEvento is not static, so a temporary event carries the type to it.
        TInfEvento e;
        e.tpEvento = TipoEvento;
        return e.DescEvento();
    }
    default: return QStringLiteral("Não Definido");
    }
}

// GerarEvento uses this both inside the id and as tpEvento, which keeps the two in agreement.
QString TInfEvento::TipoEvento() const
{
    return TpEventoToStr(tpEvento);
}

// Copies the stored authority, not the result of cOrgao(): an unset one stays 0 and the copy goes
// on deriving it from its own key.
void TInfEvento::Assign(const TInfEvento& o)
{
    id = o.id;
    m_cOrgao = o.m_cOrgao;
    tpAmb = o.tpAmb;
    CNPJ = o.CNPJ;
    chNFe = o.chNFe;
    dhEvento = o.dhEvento;
    tpEvento = o.tpEvento;
    nSeqEvento = o.nSeqEvento;
    versaoEvento = o.versaoEvento;
    detEvento.Assign(o.detEvento);
}

// The collection items' Assign copies chNFePend and NomeArquivo itself after calling this. A
// caller that uses it directly, as LerXMLFromString does, leaves those two fields of the target as
// they were.
void TRetInfEvento::Assign(const TRetInfEvento& o)
{
    Id = o.Id;
    tpAmb = o.tpAmb;
    verAplic = o.verAplic;
    cOrgao = o.cOrgao;
    cStat = o.cStat;
    xMotivo = o.xMotivo;
    chNFe = o.chNFe;
    tpEvento = o.tpEvento;
    xEvento = o.xEvento;
    nSeqEvento = o.nSeqEvento;
    CNPJDest = o.CNPJDest;
    emailDest = o.emailDest;
    cOrgaoAutor = o.cOrgaoAutor;
    dhRegEvento = o.dhRegEvento;
    nProt = o.nProt;
    XML = o.XML;
}
