/*
 * Turns a batch of NF-e events into the envEvento message and fills the same batch from INI text
 * or a stored event file. GerarXML opens the envelope and calls GerarEvento for each item in list
 * order; that writes the event header, leaves the author to GerarAutor, picks the detEvento body
 * by event type (GerarEPEC for EPEC) and adds the signature last. All of them append to the one
 * Gerador, so the order of the calls is the order of the elements. Checks add to Gerador's alert
 * list and never stop the writing. Of the two readers, LerFromIni replaces the events while
 * LerXMLFromString appends one.
 */
#include "vovEnvEventoNFe.h"

#include "vovConversaoNFe.h"
#include "vovRetEnvEventoNFe.h"
#include "vovRotinasDFe.h"

#include <vovAuxiliar.h>
#include <vovIni.h>

namespace {

// Declared on envEvento and again on each evento, so that an evento taken out of its batch still
// carries its namespace.
const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The four answers a recipient can give about a note. GerarAutor needs them apart because their
// author is not the issuer named in the key.
bool EhManifestacao(TvovTpEvento t)
{
    return t == teManifDestConfirmacao || t == teManifDestCiencia || t == teManifDestDesconhecimento ||
           t == teManifDestOperNaoRealizada;
}

// QVariant::fromValue takes the stored type from its argument, so without the cast the variant
// would hold a TvovMoeda instead of a plat::Decimal.
QVariant Dec(const TvovMoeda& v) { return QVariant::fromValue(static_cast<const plat::Decimal&>(v)); }

}  // namespace

// Writes the clock time as it stands and appends the zone suffix of the state. Nothing is
// converted: 10:00 stays 10:00 whichever state is given, so dh must already be local time there.
QString TEventoNFe::DataHoraComFuso(const QDateTime& dh, int codigoUF) const
{
    // A moment never set is a missing field, not a bare zone suffix the authority would refuse.
    if (!dh.isValid())
        return QString();
    return dh.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + ObterFusoHorarioUF(CodigoUFToUF(codigoUF), dh);
}

void TEventoNFe::GerarAutor(const TInfEvento& ev)
{
    // An author left blank is taken from the key, which names the issuer; a manifestation
    // therefore needs ev.CNPJ filled with the recipient's document.
    QString doc = SoDigitos(ev.CNPJ);
    if (doc.isEmpty())
        doc = ExtrairCNPJCPFChave(ev.chNFe);
    // The series comes from the key even when the document came from ev.CNPJ. In the range below,
    // a 14-digit document loses its first three characters: 00012345678901 becomes 12345678901,
    // and the CPF branch then writes it.
    const int serie = ExtrairSerieChave(ev.chNFe);
    // Notes of series 910 to 969 are issued by people, whose CPF the key carries in its CNPJ field;
    // the recipient who manifests is another person, so the manifestations keep the document.
    if (doc.size() == 14 && serie >= 910 && serie <= 969 && !EhManifestacao(ev.tpEvento))
        doc = doc.mid(3, 11);
    // The element is written before its check digits are tested, so an invalid document still
    // appears in the XML together with its alert.
    if (doc.size() == 11) {
        Gerador.wCampo(tcStr, QStringLiteral("HP11"), QStringLiteral("CPF"), 11, 11, 1, doc, QStringLiteral("CPF"));
        if (!CPFEhValido(doc))
            Gerador.wAlerta(QStringLiteral("HP11"), QStringLiteral("CPF"), QStringLiteral("CPF"), QStringLiteral("Conteúdo inválido"));
    } else if (doc.size() == 14) {
        Gerador.wCampo(tcStr, QStringLiteral("HP10"), QStringLiteral("CNPJ"), 14, 14, 1, doc, QStringLiteral("CNPJ(MF)"));
        if (!CNPJEhValido(doc))
            Gerador.wAlerta(QStringLiteral("HP10"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), QStringLiteral("Conteúdo inválido"));
    }
}

// Writes the EPEC body, which has two layouts. Model 55 has a mandatory dest group with the totals
// inside it, vST included; the other models have an optional dest, the totals after it and no vST.
void TEventoNFe::GerarEPEC(const TInfEvento& ev, const QString& modelo)
{
    const TDetEvento& d = ev.detEvento;
    Gerador.wCampo(tcInt, QStringLiteral("P20"), QStringLiteral("cOrgaoAutor"), 1, 2, 1, d.cOrgaoAutor);
    Gerador.wCampo(tcStr, QStringLiteral("P21"), QStringLiteral("tpAutor"), 1, 1, 1, TipoAutorToStr(d.tpAutor));
    Gerador.wCampo(tcStr, QStringLiteral("P22"), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic);
    // The emission time takes the zone of the authoring authority, d.cOrgaoAutor, not that of
    // ev.cOrgao() as dhEvento does.
    Gerador.wCampo(tcStr, QStringLiteral("P23"), QStringLiteral("dhEmi"), 1, 50, 1, DataHoraComFuso(d.dhEmi, d.cOrgaoAutor));
    Gerador.wCampo(tcStr, QStringLiteral("P24"), QStringLiteral("tpNF"), 1, 1, 1, TipoNFeToStr(d.tpNF));
    Gerador.wCampo(tcStr, QStringLiteral("P25"), QStringLiteral("IE"), 2, 14, 1, d.IE);

    // Shared by both layouts and called right after UF, where the recipient's identification
    // belongs. A foreign identification, or UF "EX", wins over CNPJCPF; with "EX" the
    // idEstrangeiro field is issued even when its text is empty.
    const auto documentoDest = [&] {
        if (!d.dest.idEstrangeiro.isEmpty() || d.dest.UF == QLatin1String("EX")) {
            Gerador.wCampo(tcStr, QStringLiteral("P30"), QStringLiteral("idEstrangeiro"), 5, 20, 1, d.dest.idEstrangeiro);
            return;
        }
        const QString doc = SoDigitos(d.dest.CNPJCPF);
        if (doc.size() == 11) {
            Gerador.wCampo(tcStr, QStringLiteral("P29"), QStringLiteral("CPF"), 11, 11, 1, doc, QStringLiteral("CPF"));
            if (!CPFEhValido(doc))
                Gerador.wAlerta(QStringLiteral("P29"), QStringLiteral("CPF"), QStringLiteral("CPF"), QStringLiteral("Conteúdo inválido"));
        } else if (doc.size() == 14) {
            Gerador.wCampo(tcStr, QStringLiteral("P28"), QStringLiteral("CNPJ"), 14, 14, 1, doc, QStringLiteral("CNPJ(MF)"));
            if (!CNPJEhValido(doc))
                Gerador.wAlerta(QStringLiteral("P28"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), QStringLiteral("Conteúdo inválido"));
        }
    };

    // The early return at the end of this branch matters: without it the totals would be written a
    // second time, outside dest.
    if (modelo == QLatin1String("55")) {
        Gerador.wGrupo(QStringLiteral("dest"));
        Gerador.wCampo(tcStr, QStringLiteral("P27"), QStringLiteral("UF"), 2, 2, 1, d.dest.UF);
        documentoDest();
        if (!d.dest.IE.isEmpty())
            Gerador.wCampo(tcStr, QStringLiteral("P31"), QStringLiteral("IE"), 2, 14, 1, d.dest.IE);
        Gerador.wCampo(tcDe2, QStringLiteral("P32"), QStringLiteral("vNF"), 1, 15, 1, Dec(d.vNF), QStringLiteral("Valor Total do DF-e"));
        Gerador.wCampo(tcDe2, QStringLiteral("P33"), QStringLiteral("vICMS"), 1, 15, 1, Dec(d.vICMS), QStringLiteral("Valor do ICMS"));
        Gerador.wCampo(tcDe2, QStringLiteral("P34"), QStringLiteral("vST"), 1, 15, 1, Dec(d.vST),
                       QStringLiteral("Valor TOTAL Icms substituição Tributária"));
        Gerador.wGrupo(QStringLiteral("/dest"));
        return;
    }
    // A recipient is written only when both its state and some identification are known; otherwise
    // the whole group is left out and no alert is raised.
    if (!d.dest.UF.isEmpty() && (!d.dest.CNPJCPF.isEmpty() || !d.dest.idEstrangeiro.isEmpty())) {
        Gerador.wGrupo(QStringLiteral("dest"));
        Gerador.wCampo(tcStr, QStringLiteral("P27"), QStringLiteral("UF"), 2, 2, 1, d.dest.UF);
        documentoDest();
        Gerador.wGrupo(QStringLiteral("/dest"));
    }
    Gerador.wCampo(tcDe2, QStringLiteral("P32"), QStringLiteral("vNF"), 1, 15, 1, Dec(d.vNF), QStringLiteral("Valor Total do DF-e"));
    Gerador.wCampo(tcDe2, QStringLiteral("P33"), QStringLiteral("vICMS"), 1, 15, 1, Dec(d.vICMS), QStringLiteral("Valor do ICMS"));
}

// Writes one complete evento element and stores the id it builds in the item, which is why the
// item is not const.
void TEventoNFe::GerarEvento(TInfEventoCollectionItem& item)
{
    TInfEvento& ev = item.InfEvento;
    const TDetEvento& d = ev.detEvento;
    const QString digitos = SoDigitos(ev.chNFe);
    // In the key the model follows the state (2 digits), year and month (4) and issuer (14), hence
    // offset 20. A key too short to reach it gives an empty model, which GerarEPEC treats as not
    // 55.
    const QString modelo = digitos.mid(20, 2);

    // The id is "ID", the six-digit type, the 44 digits of the key and the sequence padded to two:
    // 2 + 6 + 44 + 2 = 54 characters, with sequence 1 written as 01. The length test below thus
    // catches a missing type or an incomplete key.
    ev.id = QStringLiteral("ID") + ev.TipoEvento() + digitos + QString::number(ev.nSeqEvento).rightJustified(2, QLatin1Char('0'));
    // The batch's Versao fills this attribute on evento and detEvento and also verEvento;
    // versaoEvento of the event is not used here.
    const QString versao = QStringLiteral("versao=\"") + Versao + QLatin1Char('"');
    Gerador.wGrupo(QStringLiteral("evento xmlns=\"") + kNamespaceNFe + QStringLiteral("\" ") + versao);
    Gerador.wGrupo(QStringLiteral("infEvento Id=\"") + ev.id + QLatin1Char('"'));
    if (ev.id.size() < 54)
        Gerador.wAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(), QStringLiteral("ID de Evento inválido"));

    // cOrgao() falls back on the state in the key when no authority was set, and dhEvento below
    // takes its zone from the same value.
    Gerador.wCampo(tcInt, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, ev.cOrgao());
    Gerador.wCampo(tcStr, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ev.tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    GerarAutor(ev);
    Gerador.wCampo(tcStr, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1, ev.chNFe, QStringLiteral("Chave do DFe"));
    if (!ValidarChaveAcesso(ev.chNFe))
        Gerador.wAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QString(), QStringLiteral("Chave de NFe inválida"));
    Gerador.wCampo(tcStr, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1, DataHoraComFuso(ev.dhEvento, ev.cOrgao()));
    Gerador.wCampo(tcInt, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, ev.TipoEvento());
    Gerador.wCampo(tcInt, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1, ev.nSeqEvento);
    Gerador.wCampo(tcStr, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1, Versao);

    Gerador.wGrupo(QStringLiteral("detEvento ") + versao);
    Gerador.wCampo(tcStr, QStringLiteral("HP19"), QStringLiteral("descEvento"), 4, 60, 1, ev.DescEvento());
    // Each case writes the fields that follow descEvento for its type. Types without a case, such
    // as the confirmation and awareness manifestations, carry descEvento alone.
    switch (ev.tpEvento) {
    case teCCe:
        Gerador.wCampo(tcStr, QStringLiteral("HP20"), QStringLiteral("xCorrecao"), 15, 1000, 1, d.xCorrecao);
        Gerador.wCampo(tcStr, QStringLiteral("HP20a"), QStringLiteral("xCondUso"), 1, 5000, 1, d.xCondUso());
        break;
    case teCancelamento:
        Gerador.wCampo(tcStr, QStringLiteral("HP20"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        Gerador.wCampo(tcStr, QStringLiteral("HP21"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        break;
    case teManifDestOperNaoRealizada:
        Gerador.wCampo(tcStr, QStringLiteral("HP21"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        break;
    case teEPECNFe:
        GerarEPEC(ev, modelo);
        break;
    case tePedProrrog1:
    case tePedProrrog2:
        Gerador.wCampo(tcStr, QStringLiteral("P19"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        // One itemPedido group per list entry; the item number travels as an attribute and only
        // the quantity as an element.
        for (qsizetype i = 0; i < d.itemPedido().Count(); ++i) {
            const TitemPedidoCollectionItem& it = *d.itemPedido().Items(i);
            Gerador.wGrupo(QStringLiteral("itemPedido numItem=\"") + QString::number(it.numItem) + QLatin1Char('"'));
            Gerador.wCampo(tcDe2, QStringLiteral("P22"), QStringLiteral("qtdeItem"), 1, 15, 1, Dec(it.qtdeItem), QStringLiteral("***"));
            Gerador.wGrupo(QStringLiteral("/itemPedido"));
        }
        break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        // Withdrawing an extension request names that request by its event id, so the field takes
        // 54 characters, the length of the ids built above.
        Gerador.wCampo(tcStr, QStringLiteral("P19"), QStringLiteral("idPedidoCancelado"), 54, 54, 1, d.idPedidoCancelado);
        Gerador.wCampo(tcStr, QStringLiteral("P20"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        break;
    case teCancSubst:
        Gerador.wCampo(tcInt, QStringLiteral("HP20"), QStringLiteral("cOrgaoAutor"), 1, 2, 1, d.cOrgaoAutor);
        // The author type is the constant 1 for this event; d.tpAutor is read only by GerarEPEC.
        Gerador.wCampo(tcInt, QStringLiteral("HP21"), QStringLiteral("tpAutor"), 1, 1, 1, 1);
        Gerador.wCampo(tcStr, QStringLiteral("HP22"), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic);
        Gerador.wCampo(tcStr, QStringLiteral("HP23"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        Gerador.wCampo(tcStr, QStringLiteral("HP30"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        Gerador.wCampo(tcStr, QStringLiteral("HP31"), QStringLiteral("chNFeRef"), 44, 44, 1, d.chNFeRef, QStringLiteral("Chave do DFe"));
        if (!ValidarChaveAcesso(d.chNFeRef))
            Gerador.wAlerta(QStringLiteral("HP31"), QStringLiteral("chNFeRef"), QString(),
                            QStringLiteral("Chave de NFe Refenciada inválida"));
        break;
    default:
        break;
    }
    Gerador.wGrupo(QStringLiteral("/detEvento"));
    Gerador.wGrupo(QStringLiteral("/infEvento"));
    // An empty URI marks an event with no signature to write. Otherwise the signature is generated
    // by its own Gerador, which must first get this one's indentation setting, and its text goes
    // in after infEvento, before evento closes.
    if (!item.signature.URI.isEmpty()) {
        item.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        item.signature.GerarXML();
        Gerador.wTexto(item.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo(QStringLiteral("/evento"));
}

bool TEventoNFe::GerarXML()
{
    // Only the text starts afresh. Alerts from an earlier run stay in the list and make this
    // result false, so a caller reusing the object must clear them first.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.wGrupo(QStringLiteral("envEvento xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao + QLatin1Char('"'));
    Gerador.wCampo(tcInt, QStringLiteral("HP03"), QStringLiteral("idLote"), 1, 15, 1, idLote, QStringLiteral("Numero do Lote"));
    for (qsizetype i = 0; i < Evento.Count(); ++i)
        GerarEvento(*Evento.Items(i));
    Gerador.wGrupo(QStringLiteral("/envEvento"));
    return Gerador.ListaDeAlertas.isEmpty();
}

// Names the file by batch number for corrections, cancellations and manifestations, and by key for
// EPEC and extension requests. The key is that of the first event and is empty when the batch has
// none.
QString TEventoNFe::ObterNomeArquivo(TvovTpEvento tpEvento) const
{
    const QString lote = QString::number(idLote);
    const QString chave = Evento.Count() > 0 ? Evento.Items(0)->InfEvento.chNFe : QString();
    switch (tpEvento) {
    case teCCe: return lote + QStringLiteral("-cce.xml");
    case teCancelamento:
    case teCancSubst: return lote + QStringLiteral("-can-eve.xml");
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return lote + QStringLiteral("-man-des.xml");
    case teEPECNFe: return chave + QStringLiteral("-ped-epec.xml");
    case tePedProrrog1:
    case tePedProrrog2: return chave + QStringLiteral("-ped-prorr.xml");
    case teCanPedProrrog1:
    case teCanPedProrrog2: return chave + QStringLiteral("-can-prorr.xml");
    default: throw EventoException(QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
    }
}

// Reads numbered sections, one per event, until the first without a key. With CCe true every event
// becomes a correction letter, whatever tpEvento says.
bool TEventoNFe::LerFromIni(const QString& AIniString, bool CCe)
{
    // The old events go before the text is loaded, so an exception from the loader leaves the list
    // empty.
    Evento.Clear();
    TMemIniFile ini;
    CarregarIniDeArquivoOuTexto(AIniString, ini);

    // The batch number is looked up in EVENTO, then in CCE, and is 0 when neither has it.
    idLote = ini.ReadInteger(QStringLiteral("EVENTO"), QStringLiteral("idLote"),
                             ini.ReadInteger(QStringLiteral("CCE"), QStringLiteral("idLote"), 0));
    const QString dest = QStringLiteral("DEST");
    // Numbering must have no gaps: if the second section lacks chNFe, a third one is not read.
    // "FIM" is the default for a missing key and also ends the list when written as the value.
    for (int n = 1;; ++n) {
        const QString secao = QStringLiteral("EVENTO") + InteiroComZeros(n, 3);
        const QString chave = ini.ReadString(secao, QStringLiteral("chNFe"), QStringLiteral("FIM"));
        if (chave == QLatin1String("FIM") || chave.isEmpty())
            break;
        TInfEvento& ev = Evento.New()->InfEvento;
        const auto texto = [&](const char* k, const QString& padrao = QString()) {
            return ini.ReadString(secao, QString::fromLatin1(k), padrao);
        };
        // A missing cOrgao stores 0, which leaves the authority to be derived from the key.
        ev.SetcOrgao(ini.ReadInteger(secao, QStringLiteral("cOrgao"), 0));
        ev.CNPJ = texto("CNPJ");
        ev.chNFe = chave;
        ev.dhEvento = TextoParaDataHora(texto("dhEvento"));
        bool ok = false;
        ev.tpEvento = CCe ? teCCe : StrToTpEventoNFe(ok, texto("tpEvento"));
        ev.nSeqEvento = ini.ReadInteger(secao, QStringLiteral("nSeqEvento"), 1);
        ev.versaoEvento = texto("versaoEvento", QStringLiteral("1.00"));
        TDetEvento& d = ev.detEvento;
        if (ev.tpEvento == teEPECNFe) {
            d.cOrgaoAutor = ini.ReadInteger(secao, QStringLiteral("cOrgaoAutor"), 0);
            d.tpAutor = StrToTipoAutor(ok, texto("tpAutor", QStringLiteral("1")));
            d.verAplic = texto("verAplic", QStringLiteral("1.0"));
            d.dhEmi = TextoParaDataHora(texto("dhEmi"));
            d.tpNF = StrToTipoNFe(ok, texto("tpNF", QStringLiteral("1")));
            d.IE = texto("IE");
            // The recipient comes from the single DEST section, so all EPEC events of one text
            // share it.
            d.dest.UF = ini.ReadString(dest, QStringLiteral("DestUF"), QString());
            d.dest.CNPJCPF = ini.ReadString(dest, QStringLiteral("DestCNPJCPF"), QString());
            d.dest.IE = ini.ReadString(dest, QStringLiteral("DestIE"), QString());
            d.vNF = TextoParaNumero(texto("vNF"), plat::Decimal(0));
            d.vICMS = TextoParaNumero(texto("vICMS"), plat::Decimal(0));
            d.vST = TextoParaNumero(texto("vST"), plat::Decimal(0));
        } else {
            d.xCorrecao = texto("xCorrecao");
            // Passed through the setter so that a missing xCondUso becomes the fixed text.
            d.SetxCondUso(texto("xCondUso"));
            d.nProt = texto("nProt");
            d.xJust = texto("xJust");
            d.cOrgaoAutor = ini.ReadInteger(secao, QStringLiteral("cOrgaoAutor"), 0);
            d.verAplic = texto("verAplic", QStringLiteral("1.0"));
            d.chNFeRef = texto("chNFeRef");
        }
    }
    return true;
}

bool TEventoNFe::LerXML(const QString& CaminhoArquivo)
{
    TLeitor leitor;
    leitor.CarregarArquivo(CaminhoArquivo);
    return LerXMLFromString(leitor.Arquivo);
}

// Parses first and appends afterwards, so an exception from the reader adds no item, whereas a
// false result still does.
bool TEventoNFe::LerXMLFromString(const QString& AXML)
{
    TRetEventoNFe leitura;
    leitura.Leitor.Arquivo = AXML;
    const bool resultado = leitura.LerXml();

    TInfEventoCollectionItem& item = *Evento.New();
    item.InfEvento.Assign(leitura.InfEvento);
    // Read as the property reads, so an unset authority comes from the key.
    item.InfEvento.SetcOrgao(leitura.InfEvento.cOrgao());
    // The assignment above copies the condition text as it is; going through the setter turns an
    // empty one into the fixed text.
    item.InfEvento.detEvento.SetxCondUso(leitura.InfEvento.detEvento.xCondUso());
    item.signature.URI = leitura.signature.URI;
    item.signature.DigestValue = leitura.signature.DigestValue;
    item.signature.SignatureValue = leitura.signature.SignatureValue;
    item.signature.X509Certificate = leitura.signature.X509Certificate;
    // Only the first answer is kept, because an item holds a single RetInfEvento.
    if (leitura.retEvento.Count() > 0)
        item.RetInfEvento.Assign(leitura.retEvento.Items(0)->RetInfEvento);
    return resultado;
}
