/*
 * Writes the request that asks the distribution service for fiscal documents, and reads the
 * answer, in which each document comes compressed inside a docZip element. On the way back, LerXml
 * drives Ler, which reads the answer's header and walks the docZip elements; each is unpacked by
 * one LerDocumento and its fields are picked out by the other. Both the answer and the unpacked
 * documents can be read on a tree or by text rules, and a reading may be run a second time, so
 * whatever a reading appends is first cut back to its earlier size. A document that fails is
 * recorded in Falhas and the rest are still read.
 */
#include "vovDistDFeInt.h"

#include "vovRotinasDFe.h"

#include <Relogio.h>

#include <vovAuxiliar.h>

// The tag names come from the caller, so one class serves several document families. An empty
// AtagGrupoMsg means that no wrapper group is written around distDFeInt.
TDistDFeInt::TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                         const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor)
    : m_versao(AVersao), m_nameSpace(ANameSpace), m_tagGrupoMsg(AtagGrupoMsg), m_tagconsChDFe(AtagconsChDFe),
      m_tagchDFe(AtagchDFe), m_gerarcUFAutor(AGerarcUFAutor)
{
}

// Asks exactly one of three questions, the first that applies: a given NSU, a given key, or
// everything after ultNSU. The XML is completed even when a field is wrong; the result is true
// only if the generator holds no alerts.
bool TDistDFeInt::GerarXML()
{
    // Text that is no number, the empty text included, counts as 0, so a first query with no
    // ultNSU still sends a valid number. The 15 is the field's width: "123" goes out as 123 behind
    // twelve zeros.
    const auto numero = [](const QString& texto) {
        bool ok = false;
        const long long n = texto.trimmed().toLongLong(&ok);
        return IntToStrComZeros(ok ? n : 0, 15);
    };
    // The generator is a member, so text from an earlier call would otherwise stay in front of
    // this request.
    Gerador.ArquivoFormatoXML.clear();
    if (!m_tagGrupoMsg.isEmpty())
        Gerador.wGrupo(m_tagGrupoMsg);
    // The attributes travel inside the group's name, so the namespace needs its own trailing blank
    // to stay apart from versao; when it is empty, neither is written. The closing group below
    // must therefore use the bare name.
    const QString ns = m_nameSpace.trimmed();
    Gerador.wGrupo(QStringLiteral("distDFeInt ") + (ns.isEmpty() ? QString() : ns + QLatin1Char(' ')) +
                   QStringLiteral("versao=\"") + m_versao + QLatin1Char('"'));
    Gerador.wCampo(tcStr, QStringLiteral("A03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    if (m_gerarcUFAutor)
        Gerador.wCampo(tcInt, QStringLiteral("A04"), QStringLiteral("cUFAutor"), 2, 2, 0, cUFAutor, QStringLiteral("Sigla da UF"));
    Gerador.wCampoCNPJCPF(QStringLiteral("A05"), QStringLiteral("A06"), CNPJCPF);
    // NSU wins over Chave when both are filled, and ultNSU is looked at only when both are empty.
    // An object used again must have the earlier choice emptied.
    if (!NSU.isEmpty()) {
        Gerador.wGrupo(QStringLiteral("consNSU"));
        Gerador.wCampo(tcStr, QStringLiteral("A10"), QStringLiteral("NSU"), 1, 15, 1, numero(NSU), QStringLiteral("NSU específico"));
        Gerador.wGrupo(QStringLiteral("/consNSU"));
    } else if (!Chave.isEmpty()) {
        Gerador.wGrupo(m_tagconsChDFe);
        Gerador.wCampo(tcStr, QStringLiteral("A12"), m_tagchDFe, 44, 44, 1, Chave, QStringLiteral("Chave do DFe"));
        // wCampo is given only the length, 44; this adds the check of the key itself. A bad key
        // stays in the XML but makes the method return false through the alert list.
        if (!ValidarChaveAcesso(Chave))
            Gerador.wAlerta(QStringLiteral("A12"), m_tagchDFe, QString(), QStringLiteral("Chave do DFe inválida"));
        Gerador.wGrupo(QLatin1Char('/') + m_tagconsChDFe);
    } else {
        Gerador.wGrupo(QStringLiteral("distNSU"));
        Gerador.wCampo(tcStr, QStringLiteral("A08"), QStringLiteral("ultNSU"), 1, 15, 1, numero(ultNSU),
                       QStringLiteral("Último NSU recebido pela Empresa"));
        Gerador.wGrupo(QStringLiteral("/distNSU"));
    }
    Gerador.wGrupo(QStringLiteral("/distDFeInt"));
    if (!m_tagGrupoMsg.isEmpty())
        Gerador.wGrupo(QLatin1Char('/') + m_tagGrupoMsg);
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TDistDFeInt::ObterNomeArquivo() const
{
    return plat::Agora().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("-con-dist-dfe.xml");
}

// The collection owns the item and hands out a plain pointer. Each item has its own allocation, so
// the pointer survives later additions, but not the removal of the item.
TdocZipCollectionItem* TdocZipCollection::New()
{
    m_itens.push_back(std::make_unique<TdocZipCollectionItem>());
    return m_itens.back().get();
}

// Valid indexes run from 0 to Count() - 1; anything else throws, so an empty collection throws for
// every index.
TdocZipCollectionItem* TdocZipCollection::Items(qsizetype Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_itens[std::size_t(Index)].get();
}

// Builds once the names that vary by family. "NFe" gives resNFe, chNFe, cSitNFe, nfeProc,
// nfeOSProc, <infNFe, Id="NFe, procEventoNFe and retEventoNFe. "CTe" is the exception: its
// information element is spelt infCte, and the search for it is case-sensitive. The values fill
// Nomes by position, so their order must match its fields.
TRetDistDFeInt::TRetDistDFeInt(const QString& AtpDFe)
    : m_tpDFe(AtpDFe),
      m_nomes{QStringLiteral("res") + AtpDFe,
              QStringLiteral("ch") + AtpDFe,
              QStringLiteral("cSit") + AtpDFe,
              AtpDFe.toLower() + QStringLiteral("Proc"),
              AtpDFe.toLower() + QStringLiteral("OSProc"),
              QStringLiteral("<inf") + (AtpDFe == QLatin1String("CTe") ? QStringLiteral("Cte") : AtpDFe),
              QStringLiteral("Id=\"") + AtpDFe,
              QStringLiteral("procEvento") + AtpDFe,
              QStringLiteral("retEvento") + AtpDFe}
{
}

namespace {

// The free texts, with what the reader left of their entities undone.
QString Livre(TLeitorResposta& l, const QString& tag) { return DecodificarTextoLido(l.Str(tag), true, false); }
TvovMoeda Valor(TLeitorResposta& l, const QString& tag) { return TvovMoeda(l.Dec(tag)); }

}  // namespace

// Takes the text between the docZip tags through Base64, decompression and UTF-8, in that order,
// then reads the result as a document of its own. Exceptions are left to Ler, which turns them
// into an entry in Falhas.
void TRetDistDFeInt::LerDocumento(TLeitorArvore& arvore, TdocZipCollectionItem& item, const QString& grupo, const QString& nomeSchema)
{
    item.InfZip = TextoEntreMarcas(grupo, QStringLiteral(">"), QStringLiteral("</docZip"));
    item.schema = StrToSchemaDFe(nomeSchema);
    const QString documento = DecodificarUTF8(Descompactar(DecodificarBase64(item.InfZip)));

    // The document on its own tree, else with the text rules.
    TLeitor leitor;
    leitor.Arquivo = documento;
    TitensAverbadosCollection& averbados = item.procEvento.detEvento.itensAverbados;
    // The callback can run twice for one document. Plain fields are simply assigned again, but
    // itensAverbados grows, so each run first cuts it back to this count; otherwise the second run
    // would double the entries.
    const qsizetype antes = averbados.Count();
    bool naArvore = false;
    TLeitorResposta::Ler(
        leitor, arvore, UsarArvore,
        [&](TLeitorResposta& l) {
            TLeitorResposta::Truncar(averbados, antes);
            LerDocumento(l, item, documento);
            return true;
        },
        &naArvore);
    // One document read off the tree is enough to make this false for the whole answer; only the
    // start of a new reading in LerXml sets it back to true.
    m_documentosNaArvore = m_documentosNaArvore && naArvore;
}

// Tries the four kinds of document in turn: summary, event summary, full document and processed
// event. Each successful Extrai changes the group that the following reads look in, so a group's
// own fields and its text must be taken before the next Extrai.
void TRetDistDFeInt::LerDocumento(TLeitorResposta& l, TdocZipCollectionItem& item, const QString& documento)
{

    const QString& T = m_tpDFe;
    const Nomes& n = m_nomes;
    bool ok = false;

    if (l.Extrai(1, n.res)) {
        item.XML = ComDeclaracaoXml(l.Grupo());
        TresDFe& r = item.resDFe;
        r.chDFe = l.Str(n.ch);
        r.CNPJCPF = l.CNPJCPF();
        r.xNome = Livre(l, QStringLiteral("xNome"));
        r.IE = l.Str(QStringLiteral("IE"));
        r.dhEmi = l.DatHor(QStringLiteral("dhEmi"));
        r.tpNF = StrToTipoNFe(ok, l.Str(QStringLiteral("tpNF")));
        r.vNF = Valor(l, QStringLiteral("vNF"));
        r.digVal = l.Str(QStringLiteral("digVal"));
        r.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
        r.nProt = l.Str(QStringLiteral("nProt"));
        r.cSitDFe = StrToSituacaoDFe(ok, l.Str(n.cSit));
    }
    if (l.Extrai(1, QStringLiteral("resEvento"))) {
        item.XML = ComDeclaracaoXml(l.Grupo());
        TresEvento& r = item.resEvento;
        r.cOrgao = l.Int(QStringLiteral("cOrgao"));
        r.CNPJCPF = l.CNPJCPF();
        r.chDFe = l.Str(n.ch);
        r.dhEvento = l.DatHor(QStringLiteral("dhEvento"));
        r.tpEvento = StrToTpEventoPorDFe(ok, l.Str(QStringLiteral("tpEvento")), T);
        r.nSeqEvento = short(l.Int(QStringLiteral("nSeqEvento")));
        r.xEvento = Livre(l, QStringLiteral("xEvento"));
        r.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
        r.nProt = l.Str(QStringLiteral("nProt"));
    }
    // A full document fills the same resDFe as a summary, so a caller finds key, issuer, value and
    // status in one place for both.
    if (l.Extrai(1, n.proc) || l.Extrai(1, n.osProc)) {
        // Must come before emit, ide and the others are extracted, since Grupo() would then return
        // only that part.
        item.XML = ComDeclaracaoXml(l.Grupo());
        TresDFe& r = item.resDFe;
        // The key is not read from a field but cut from the Id attribute: after "<infNFe", the
        // text Id="NFe is found and the next 44 characters are the key. Starting at the
        // information element keeps an earlier Id from being taken. If either mark is missing,
        // chDFe is left as it was.
        const qsizetype i = documento.indexOf(n.inf);
        if (i >= 0) {
            const qsizetype j = documento.indexOf(n.id, i);
            if (j >= 0)
                r.chDFe = documento.mid(j + n.id.size(), 44);
        }
        if (l.Extrai(1, QStringLiteral("emit"))) {
            r.CNPJCPF = l.CNPJCPF();
            r.xNome = Livre(l, QStringLiteral("xNome"));
            r.IE = l.Str(QStringLiteral("IE"));
        }
        if (l.Extrai(1, QStringLiteral("ide"))) {
            r.dhEmi = l.DatHor(QStringLiteral("dhEmi"));
            // Documents that carry no valid dhEmi may have dEmi instead, which holds a date
            // without a time.
            if (!r.dhEmi.isValid())
                r.dhEmi = l.Campo(tcDat, QStringLiteral("dEmi")).toDateTime();
            r.tpNF = StrToTipoNFe(ok, l.Str(QStringLiteral("tpNF")));
        }
        if (l.Extrai(1, QStringLiteral("total"))) {
            r.vNF = Valor(l, QStringLiteral("vNF"));
            if (r.vNF.ehZero() && l.Extrai(1, QStringLiteral("vPrest")))
                r.vNF = Valor(l, QStringLiteral("vTPrest"));
        }
        if (l.Extrai(1, QStringLiteral("infProt"))) {
            r.digVal = l.Str(QStringLiteral("digVal"));
            r.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
            r.nProt = l.Str(QStringLiteral("nProt"));
            // Only these four codes set the status. Any other leaves cSitDFe at the value it
            // already had, so an unlisted code does not show up as a status here.
            switch (l.Int(QStringLiteral("cStat"))) {
            case 100: r.cSitDFe = snAutorizado; break;
            case 101: r.cSitDFe = snCancelado; break;
            case 110: r.cSitDFe = snDenegado; break;
            case 132: r.cSitDFe = snEncerrado; break;
            default: break;
            }
        }
    }
    if (l.Extrai(1, n.procEvento)) {
        item.XML = ComDeclaracaoXml(l.Grupo());
        TprocEvento& p = item.procEvento;
        p.Id = l.Atributo(QStringLiteral("Id"));
        p.cOrgao = l.Int(QStringLiteral("cOrgao"));
        p.tpAmb = l.Str(QStringLiteral("tpAmb"));
        p.CNPJ = l.Str(QStringLiteral("CNPJ"));
        p.chDFe = l.Str(n.ch);
        p.dhEvento = l.DatHor(QStringLiteral("dhEvento"));
        p.tpEvento = StrToTpEventoPorDFe(ok, l.Str(QStringLiteral("tpEvento")), T);
        p.nSeqEvento = l.Int(QStringLiteral("nSeqEvento"));
        p.verEvento = l.Str(QStringLiteral("verEvento"));
        // Level 2 looks inside the event and level 3 inside detEvento. The fields of detEvento
        // itself are read first, because the level 3 extractions below move the current group.
        if (l.Extrai(2, QStringLiteral("detEvento"))) {
            TprocEvento_DetEvento& d = p.detEvento;
            d.versao = l.Atributo(QStringLiteral("versao"));
            d.nProt = l.Str(QStringLiteral("nProt"));
            d.xJust = Livre(l, QStringLiteral("xJust"));
            d.xCorrecao = Livre(l, QStringLiteral("xCorrecao"));
            d.descEvento = Livre(l, QStringLiteral("descEvento"));
            d.tpAutor = l.Int(QStringLiteral("tpAutor"));
            d.verAplic = l.Str(QStringLiteral("verAplic"));
            if (l.Extrai(3, QStringLiteral("CTe"))) {
                d.CTe.chCTe = l.Str(QStringLiteral("chCTe"));
                d.CTe.modal = StrToModalCTe(ok, l.Str(QStringLiteral("modal")));
                d.CTe.dhEmi = l.DatHor(QStringLiteral("dhEmi"));
                d.CTe.nProt = l.Str(QStringLiteral("nProt"));
                d.CTe.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
            }
            if (l.Extrai(3, QStringLiteral("emit"))) {
                d.Emit.CNPJ = l.Str(QStringLiteral("CNPJ"));
                d.Emit.IE = l.Str(QStringLiteral("IE"));
                d.Emit.xNome = Livre(l, QStringLiteral("xNome"));
            }
            // Occurrences count from 1 and the first one missing ends the loop. This n hides the
            // table of names, so n.ch and its like cannot be used inside the loop.
            for (int n = 1;; ++n) {
                if (!l.Extrai(3, QStringLiteral("itensAverbados"), n))
                    break;
                TitensAverbadosCollectionItem& a = *d.itensAverbados.New();
                a.dhEmbarque = l.DatHor(QStringLiteral("dhEmbarque"));
                a.dhAverbacao = l.DatHor(QStringLiteral("dhAverbacao"));
                a.nDue = l.Str(QStringLiteral("nDue"));
                a.nItem = l.Int(QStringLiteral("nItem"));
                a.nItemDue = l.Int(QStringLiteral("nItemDue"));
                a.qItem = l.Int(QStringLiteral("qItem"));
                a.motAlteracao = l.Int(QStringLiteral("motAlteracao"));
            }
        }
        // The plain name is tried first, and the family's name, such as retEventoNFe, only when
        // that is not found.
        if (l.Extrai(2, QStringLiteral("retEvento")) || l.Extrai(2, n.retEvento)) {
            TprocEvento_RetInfEvento& r = p.RetinfEvento;
            r.Id = l.Atributo(QStringLiteral("Id"));
            r.tpAmb = l.Str(QStringLiteral("tpAmb"));
            r.verAplic = l.Str(QStringLiteral("verAplic"));
            r.cOrgao = l.Int(QStringLiteral("cOrgao"));
            r.cStat = l.Int(QStringLiteral("cStat"));
            r.xMotivo = Livre(l, QStringLiteral("xMotivo"));
            r.chDFe = l.Str(n.ch);
            r.tpEvento = StrToTpEventoPorDFe(ok, l.Str(QStringLiteral("tpEvento")), T);
            r.xEvento = Livre(l, QStringLiteral("xEvento"));
            r.nSeqEvento = l.Int(QStringLiteral("nSeqEvento"));
            r.CNPJDest = l.Str(QStringLiteral("CNPJDest"));
            r.dhRegEvento = l.DatHor(QStringLiteral("dhRegEvento"));
            r.nProt = l.Str(QStringLiteral("nProt"));
        }
    }
}

// Reads what Leitor holds and adds to docZip and Falhas; items from earlier calls stay. With 3
// items at the start and 2 added by a tree reading that is given up, the second reading cuts back
// to 3 before it begins.
bool TRetDistDFeInt::LerXml()
{
    const qsizetype documentos = docZip.Count();
    const qsizetype falhas = Falhas.size();
    XML = Leitor.Arquivo.toUtf8();
    const bool lido = TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        // A second reading (on the text) starts from the items there were.
        docZip.Truncar(documentos);
        Falhas.resize(falhas);
        // Has to be reset for each reading, or a document that left the tree in an abandoned
        // reading would still count in the next.
        m_documentosNaArvore = true;
        return Ler(l);
    });
    // True only if the answer and every document read from it stayed on the tree.
    m_lidoNaArvore = m_lidoNaArvore && m_documentosNaArvore;
    return lido;
}

// False only when there is no retDistDFeInt group. Documents that could not be read do not change
// the result, so callers must also look at Falhas. The header fields are read before the docZip
// loop, which moves the current group.
bool TRetDistDFeInt::Ler(TLeitorResposta& l)
{
    l.Documento();
    if (!l.Extrai(1, QStringLiteral("retDistDFeInt")))
        return false;
    bool ok = false;
    versao = l.Atributo(QStringLiteral("versao"), QStringLiteral("retDistDFeInt"));
    tpAmb = StrToTipoAmbiente(ok, l.Str(QStringLiteral("tpAmb")));
    verAplic = l.Str(QStringLiteral("verAplic"));
    cStat = l.Int(QStringLiteral("cStat"));
    xMotivo = Livre(l, QStringLiteral("xMotivo"));
    dhResp = l.DatHor(QStringLiteral("dhResp"));
    ultNSU = l.Str(QStringLiteral("ultNSU"));
    maxNSU = l.Str(QStringLiteral("maxNSU"));

    // Each docZip in turn. The text cuts each from what follows the one before ("<docZip" on to
    // the next "</docZip>"), so an answer is walked once; the tree walks its docZip elements, which
    // are those pieces when every element named so, or so begun, is a docZip that lines up.
    const QString inicioDoc = QStringLiteral("<docZip");
    const QString fimDoc = QStringLiteral("</docZip>");
    // raiz and pos serve only the text reading; pos starts at the end of the root's opening tag.
    const QString raiz = l.NaArvore() ? QString() : l.Grupo();
    qsizetype pos = raiz.indexOf(QLatin1Char('>'));
    // Gives up the tree before any item has been created, when its elements might not match the
    // pieces the text would give.
    if (l.NaArvore() && !l.SoComEsseNome(QStringLiteral("docZip")))
        throw TLeitorArvore::ForaDoAlcance();
    // A small reader that is handed one docZip at a time, just for its NSU and schema attributes.
    TLeitor atributos;
    // One tree for the answer's documents, each read on it in turn.
    TLeitorArvore documentos;
    int lidos = 0;
    for (int n = 1;; ++n) {
        QString grupo;
        if (l.NaArvore()) {
            if (!l.Extrai(2, QStringLiteral("docZip"), n))
                break;
            grupo = l.Grupo();
        } else {
            const qsizetype i = raiz.indexOf(inicioDoc, pos);
            if (i < 0)
                break;
            const qsizetype f = raiz.indexOf(fimDoc, i);
            if (f < 0)
                break;
            grupo = raiz.mid(i, f + fimDoc.size() - i);
            pos = f + fimDoc.size();
        }
        atributos.Grupo = grupo;
        // Reached with one more piece already in hand, which is why the text count starts at 1.
        // Were the limit 100 and the answer 103 long, the 101st piece would stop here: the tree
        // gives 103 - 100 = 3, the text 1 plus the 2 openings found after pos. The entry carries
        // the NSU of the first piece left unread.
        if (lidos == kMaximoDocZip) {
            int restantes = 1;
            if (l.NaArvore()) {
                restantes = l.Quantos(QStringLiteral("docZip")) - lidos;
            } else {
                for (qsizetype k = raiz.indexOf(inicioDoc, pos); k >= 0; k = raiz.indexOf(inicioDoc, k + 1))
                    ++restantes;
            }
            Falhas.append({atributos.rAtributo(QStringLiteral("NSU")),
                           QStringLiteral("%1 documentos além do limite de %2 por resposta não foram lidos")
                               .arg(restantes)
                               .arg(kMaximoDocZip)});
            break;
        }
        // Counted before the reading, so documents that fail use up the limit too.
        ++lidos;
        TdocZipCollectionItem& item = *docZip.New();
        try {
            // Set before the document is opened, so that a failure can be recorded under its NSU.
            item.NSU = atributos.rAtributo(QStringLiteral("NSU"));
            LerDocumento(documentos, item, grupo, atributos.rAtributo(QStringLiteral("schema")));
        } catch (const std::exception& e) {
            // The item keeps its place in docZip, but fields filled before the failure are wiped
            // so that half a document is never taken for a whole one. NSU and InfZip are not
            // cleared, which leaves the packed content at hand if it had been cut out.
            item.schema = schNaoLido;
            item.XML.clear();
            item.resDFe = TresDFe();
            item.resEvento = TresEvento();
            item.procEvento = TprocEvento();
            item.MensagemErro = QString::fromUtf8(e.what());
            Falhas.append({item.NSU, item.MensagemErro});
        }
    }
    return true;
}

// LerXml works on whatever Leitor holds, so the file must be loaded first.
bool TRetDistDFeInt::LerXMLFromFile(const QString& CaminhoArquivo)
{
    Leitor.CarregarArquivo(CaminhoArquivo);
    return LerXml();
}
