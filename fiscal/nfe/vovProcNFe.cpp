/*
 * Joins a signed note and its protNFe into the nfeProc text held by Gerador. GerarXML uses XML_NFe
 * and XML_prot when either is filled; otherwise it reads the note from PathNFe and takes the
 * protocol from the batch receipt, the situation answer or the object's own fields.
 * Gerador.ListaDeAlertas steers the run: a missing piece adds an alert, and the envelope is
 * written only while the list is empty. The file route overwrites chNFe, may set nProt and leaves
 * both halves in XML_NFe and XML_prot, so once either is filled a later call no longer looks at
 * the paths.
 */
#include "vovProcNFe.h"

#include <VOZaDFeXsLibXml2.h>
#include <vovAuxiliar.h>
#include <vovLeitor.h>

#include <QFile>

namespace {

const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The text after the first `inicio` up to the next `fim` after it (both kept with `comMarcas`);
// empty when either is missing.
QString TextoEntreMarcas(const QString& texto, const QString& inicio, const QString& fim, bool comMarcas = false)
{
    // The search for `fim` starts after `inicio`, so marks that share a character do not meet. For
    // Id="NFe3512" with Id="NFe and a quote as marks, i is 0, corpo 7 and f 11, which gives
    // "3512".
    const qsizetype i = texto.indexOf(inicio);
    if (i < 0)
        return QString();
    const qsizetype corpo = i + inicio.size();
    const qsizetype f = texto.indexOf(fim, corpo);
    if (f < 0)
        return QString();
    return comMarcas ? texto.mid(i, f + fim.size() - i) : texto.mid(corpo, f - corpo);
}

// Finds the bare opening tag only: an element written with attributes or a prefix gives an empty
// text. The first occurrence in `texto` wins, so the caller narrows the text when a tag can appear
// more than once.
QString Conteudo(const QString& texto, const QString& tag)
{
    return TextoEntreMarcas(texto, QLatin1Char('<') + tag + QLatin1Char('>'), QLatin1String("</") + tag + QLatin1Char('>'));
}

// The content goes in as it is, so plain text must be escaped by the caller first. Empty content
// still produces the pair of tags.
QString Elemento(const QString& tag, const QString& conteudo)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + conteudo + QLatin1String("</") + tag + QLatin1Char('>');
}

QString CarregarTexto(const QString& caminho)
{
    TLeitor leitor;
    leitor.CarregarArquivo(caminho);
    return leitor.Arquivo;
}

}  // namespace

// With the copy operations deleted, this list is the only copy there is: a field added to the
// class has to be added here too. The alerts and output of this object's Gerador stay untouched.
void TProcNFe::Assign(const TProcNFe& Source)
{
    if (this == &Source)
        return;
    PathNFe = Source.PathNFe;
    PathRetConsReciNFe = Source.PathRetConsReciNFe;
    PathRetConsSitNFe = Source.PathRetConsSitNFe;
    tpAmb = Source.tpAmb;
    verAplic = Source.verAplic;
    chNFe = Source.chNFe;
    dhRecbto = Source.dhRecbto;
    nProt = Source.nProt;
    digVal = Source.digVal;
    cStat = Source.cStat;
    xMotivo = Source.xMotivo;
    Versao = Source.Versao;
    cMsg = Source.cMsg;
    xMsg = Source.xMsg;
    XML_NFe = Source.XML_NFe;
    XML_prot = Source.XML_prot;
}

// Rebuilds the protocol from the fields when no answer file was given. Empty fields still produce
// their elements, and Versao decides both the attribute and whether the reception time carries an
// offset.
QString TProcNFe::ProtocoloDasPropriedades() const
{
    // The authorities that serve several states (SVAN, SVRS ...) sign with "SV": the state is then
    // the note's own, from its key.
    QString uf = verAplic.left(2);
    // The state serves only to find the time offset. A verAplic starting with "SVRS" and a key
    // starting with 35 give "SP".
    if (uf == QLatin1String("SV"))
        uf = CodigoUFToUF(chNFe.left(2).toInt());

    // The Id attribute needs the "ID" prefix exactly once, while the nProt element below keeps the
    // field as it came.
    const QString id = nProt.contains(QLatin1String("ID")) ? nProt : QLatin1String("ID") + nProt;
    QString recebimento = dhRecbto.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Layouts before 3.10 carry no zone.
    if (QString::compare(Versao, QLatin1String("3.10")) >= 0)
        recebimento += ObterFusoHorarioUF(uf, dhRecbto);

    // The authority's texts are plain text here: an "&" in a reason would otherwise corrupt the stored
    // document.
    return QLatin1String("<protNFe versao=\"") + Versao + QLatin1String("\">") + QLatin1String("<infProt Id=\"")
           + EscaparXML(id) + QLatin1String("\">") + Elemento(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb))
           + Elemento(QStringLiteral("verAplic"), EscaparXML(verAplic)) + Elemento(QStringLiteral("chNFe"), EscaparXML(chNFe))
           + Elemento(QStringLiteral("dhRecbto"), recebimento) + Elemento(QStringLiteral("nProt"), EscaparXML(nProt))
           + Elemento(QStringLiteral("digVal"), EscaparXML(digVal))
           + Elemento(QStringLiteral("cStat"), QString::number(cStat))
           + Elemento(QStringLiteral("xMotivo"), EscaparXML(xMotivo))
           + Elemento(QStringLiteral("cMsg"), QString::number(cMsg)) + Elemento(QStringLiteral("xMsg"), EscaparXML(xMsg))
           + QLatin1String("</infProt></protNFe>");
}

bool TProcNFe::GerarXML()
{
    // The result is judged by this list being empty, so an alert left from an earlier call would
    // block a good document.
    Gerador.ListaDeAlertas.clear();
    Gerador.TagNivel.clear();
    // Nothing from an earlier call survives a failed one: the authorisation step stores whatever
    // this leaves as the note's XML.
    Gerador.ArquivoFormatoXML.clear();

    // One text alone is enough to skip the files; the missing half is then reported by the checks
    // near the end.
    if (XML_NFe.isEmpty() && XML_prot.isEmpty()) {
        QString nota;
        // A missing note does not stop the run: `nota` stays empty, the key comes out empty and
        // both problems land in the same list.
        if (QFile::exists(PathNFe)) {
            nota = CarregarTexto(PathNFe);
        } else {
            Gerador.wAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"),
                            QStringLiteral("Arquivo não encontrado"));
        }
        // The key is taken from the note's own Id attribute and replaces whatever the caller had
        // put in chNFe.
        chNFe = TextoEntreMarcas(nota, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
        if (chNFe.trimmed().isEmpty()) {
            Gerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("ID/NFE"), QStringLiteral("Numero da chave da NFe"),
                            QStringLiteral("Nenhum valor informado"));
        }

        QString protocolo;
        bool dasPropriedades = false;
        if (PathRetConsReciNFe.isEmpty() && PathRetConsSitNFe.isEmpty()) {
            dasPropriedades = !chNFe.isEmpty() || !nProt.isEmpty();
            if (!dasPropriedades) {
                Gerador.wAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                                QStringLiteral("RECIBO/SITUAÇÃO"), QStringLiteral("Arquivo não encontrado"));
            }
        }

        // This block and the next each need their own path filled and the other empty. With both
        // filled neither runs, the protocol stays empty and is reported as missing.
        if (!dasPropriedades && !PathRetConsReciNFe.isEmpty() && PathRetConsSitNFe.isEmpty()) {
            if (!QFile::exists(PathRetConsReciNFe)) {
                Gerador.wAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"), QStringLiteral("PROTOCOLO"),
                                QStringLiteral("Arquivo não encontrado"));
            } else {
                TLeitor leitor;
                leitor.CarregarArquivo(PathRetConsReciNFe);
                for (int n = 1;; ++n) {
                    const QString elemento = leitor.rExtrai(1, QStringLiteral("protNFe"), QString(), n);
                    if (elemento.isEmpty())
                        break;
                    if (leitor.rCampo(tcStr, QStringLiteral("chNFe")).toString() == chNFe)
                        nProt = leitor.rCampo(tcStr, QStringLiteral("nProt")).toString();
                    if (!nProt.trimmed().isEmpty()) {
                        protocolo = elemento;
                        // Protocols of other notes in the batch leave an alert each as they are
                        // passed over; without this clearing, a match on the third protNFe would
                        // fail because of the first two. An absent note is still caught, since its
                        // element is checked again below.
                        Gerador.ListaDeAlertas.clear();
                        break;
                    }
                    Gerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"),
                                    QStringLiteral("Numero do protocolo"), QStringLiteral("Nenhum valor informado"));
                }
            }
        }

        if (!dasPropriedades && PathRetConsReciNFe.isEmpty() && !PathRetConsSitNFe.isEmpty()) {
            if (!QFile::exists(PathRetConsSitNFe)) {
                Gerador.wAlerta(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"), QStringLiteral("SITUAÇÃO"),
                                QStringLiteral("Arquivo não encontrado"));
            } else {
                const QString resposta = CarregarTexto(PathRetConsSitNFe);
                const int status = Conteudo(resposta, QStringLiteral("cStat")).trimmed().toInt();
                // These statuses mean a cancelled note, whose date and protocol number come from
                // infCanc instead of infProt. A status that is not numeric reads as 0 and follows
                // the infProt path.
                const bool cancelada = status == 101 || status == 151 || status == 155;
                // The opening marks lack the ">" so that an element with an Id attribute is found
                // too.
                const QString parte = cancelada
                                          ? TextoEntreMarcas(resposta, QStringLiteral("<infCanc"),
                                                             QStringLiteral("</infCanc>"), true)
                                          : TextoEntreMarcas(resposta, QStringLiteral("<infProt"),
                                                             QStringLiteral("</infProt>"), true);
                // Cut from the answer, the values are XML already.
                protocolo = QLatin1String("<protNFe versao=\"") + Versao + QLatin1String("\">")
                            + QLatin1String("<infProt Id=\"ID") + Conteudo(parte, QStringLiteral("nProt"))
                            + QLatin1String("\">");
                // The table order is the output order. `daParte` picks the fields that infProt and
                // infCanc can both carry, so they must come from the chosen block; the others take
                // their first occurrence in the whole answer.
                const struct {
                    const char* tag;
                    bool daParte;
                } campos[] = {{"tpAmb", false},  {"verAplic", false}, {"chNFe", false}, {"dhRecbto", true},
                              {"nProt", true},   {"digVal", false},   {"cStat", false}, {"xMotivo", false},
                              {"cMsg", false},   {"xMsg", false}};
                for (const auto& campo : campos) {
                    const QString tag = QString::fromLatin1(campo.tag);
                    protocolo += Elemento(tag, Conteudo(campo.daParte ? parte : resposta, tag));
                }
                protocolo += QLatin1String("</infProt></protNFe>");
            }
        }

        // Runs after the note was read, because the key found there goes into the protocol.
        if (dasPropriedades)
            protocolo = ProtocoloDasPropriedades();

        XML_NFe = nota;
        XML_prot = protocolo;
    }

    // A note without its protocol (or the reverse) is no authorised document: said, not assembled.
    const QString elementoNFe = ElementoNFe(XML_NFe);
    // Checked only when nothing was reported yet, so that one gap does not yield two alerts. For
    // the text route this is the first check of either half.
    if (Gerador.ListaDeAlertas.isEmpty()) {
        if (XML_prot.isEmpty()) {
            Gerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"), QStringLiteral("Numero do protocolo"),
                            QStringLiteral("Nenhum valor informado"));
        }
        if (elementoNFe.isEmpty()) {
            Gerador.wAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"),
                            QStringLiteral("Nenhum valor informado"));
        }
    }

    if (Gerador.ListaDeAlertas.isEmpty()) {
        Gerador.wGrupo(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"), QString(), false);
        // The namespace sits on the wrapper, and a protNFe built in the code above declares none
        // and inherits it from here.
        Gerador.wGrupo(QLatin1String("nfeProc versao=\"") + Versao + QLatin1String("\" xmlns=\"") + kNamespaceNFe
                       + QLatin1Char('"'));
        Gerador.wTexto(elementoNFe);
        Gerador.wTexto(XML_prot);
        Gerador.wGrupo(QStringLiteral("/nfeProc"));
    }
    Gerador.TagNivel.clear();
    return Gerador.ListaDeAlertas.isEmpty();
}

QString ElementoNFe(const QString& xml)
{
    static const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString semDeclaracao = RemoverDeclaracaoXml(xml).trimmed();
    // A text that already is the note, with xmlns as its first attribute, comes back character for
    // character, which keeps the signed content unaltered. Anything else goes through the search
    // by name and namespace.
    if (semDeclaracao.startsWith(QStringLiteral("<NFe xmlns=\"") + ns + QLatin1Char('"'))
        && semDeclaracao.endsWith(QLatin1String("</NFe>")))
        return semDeclaracao;
    return ElementoXml(xml, QStringLiteral("NFe"), ns);
}
