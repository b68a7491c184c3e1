#include "vovDistDFeInt.h"

#include "vovRotinasDFe.h"

#include <Relogio.h>

#include <vovAuxiliar.h>

TDistDFeInt::TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                         const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor)
    : m_versao(AVersao), m_nameSpace(ANameSpace), m_tagGrupoMsg(AtagGrupoMsg), m_tagconsChDFe(AtagconsChDFe),
      m_tagchDFe(AtagchDFe), m_gerarcUFAutor(AGerarcUFAutor)
{
}

bool TDistDFeInt::GerarXML()
{
    const auto numero = [](const QString& texto) {
        bool ok = false;
        const long long n = texto.trimmed().toLongLong(&ok);
        return IntToStrComZeros(ok ? n : 0, 15);
    };
    Gerador.ArquivoFormatoXML.clear();
    if (!m_tagGrupoMsg.isEmpty())
        Gerador.wGrupo(m_tagGrupoMsg);
    const QString ns = m_nameSpace.trimmed();
    Gerador.wGrupo(QStringLiteral("distDFeInt ") + (ns.isEmpty() ? QString() : ns + QLatin1Char(' ')) +
                   QStringLiteral("versao=\"") + m_versao + QLatin1Char('"'));
    Gerador.wCampo(tcStr, QStringLiteral("A03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    if (m_gerarcUFAutor)
        Gerador.wCampo(tcInt, QStringLiteral("A04"), QStringLiteral("cUFAutor"), 2, 2, 0, cUFAutor, QStringLiteral("Sigla da UF"));
    Gerador.wCampoCNPJCPF(QStringLiteral("A05"), QStringLiteral("A06"), CNPJCPF);
    if (!NSU.isEmpty()) {
        Gerador.wGrupo(QStringLiteral("consNSU"));
        Gerador.wCampo(tcStr, QStringLiteral("A10"), QStringLiteral("NSU"), 1, 15, 1, numero(NSU), QStringLiteral("NSU específico"));
        Gerador.wGrupo(QStringLiteral("/consNSU"));
    } else if (!Chave.isEmpty()) {
        Gerador.wGrupo(m_tagconsChDFe);
        Gerador.wCampo(tcStr, QStringLiteral("A12"), m_tagchDFe, 44, 44, 1, Chave, QStringLiteral("Chave do DFe"));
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

TdocZipCollectionItem* TdocZipCollection::New()
{
    m_itens.push_back(std::make_unique<TdocZipCollectionItem>());
    return m_itens.back().get();
}

TdocZipCollectionItem* TdocZipCollection::Items(qsizetype Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_itens[std::size_t(Index)].get();
}

TRetDistDFeInt::TRetDistDFeInt(const QString& AtpDFe) : m_tpDFe(AtpDFe) {}

namespace {

QString Texto(TLeitor& l, const QString& tag) { return l.rCampo(tcStr, tag).toString(); }
QString Texto(TLeitor& l, const char* tag) { return Texto(l, QString::fromLatin1(tag)); }
// The free texts, with what the reader left of their entities undone.
QString Livre(TLeitor& l, const char* tag) { return DecodificarTextoLido(Texto(l, tag), true, false); }
int Inteiro(TLeitor& l, const char* tag) { return l.rCampo(tcInt, QString::fromLatin1(tag)).toInt(); }
QDateTime DataHora(TLeitor& l, const char* tag) { return l.rCampo(tcDatHor, QString::fromLatin1(tag)).toDateTime(); }
TvovMoeda Valor(TLeitor& l, const char* tag)
{
    return TvovMoeda(l.rCampo(tcDe2, QString::fromLatin1(tag)).value<plat::Decimal>());
}

}  // namespace

void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item, const QString& grupo)
{
    item.NSU = Leitor.rAtributo(QStringLiteral("NSU"));
    const QString nomeSchema = Leitor.rAtributo(QStringLiteral("schema"));
    item.InfZip = TextoEntreMarcas(grupo, QStringLiteral(">"), QStringLiteral("</docZip"));
    item.schema = StrToSchemaDFe(nomeSchema);
    const QString documento = DecodificarUTF8(Descompactar(DecodificarBase64(item.InfZip)));

    const QString T = m_tpDFe;
    const QString t = T.toLower();
    bool ok = false;
    TLeitor l;
    l.Arquivo = documento;

    if (const QString res = l.rExtrai(1, QStringLiteral("res") + T); !res.isEmpty()) {
        item.XML = ComDeclaracaoXml(res);
        TresDFe& r = item.resDFe;
        r.chDFe = Texto(l, QStringLiteral("ch") + T);
        r.CNPJCPF = l.rCampoCNPJCPF();
        r.xNome = Livre(l, "xNome");
        r.IE = Texto(l, "IE");
        r.dhEmi = DataHora(l, "dhEmi");
        r.tpNF = StrToTipoNFe(ok, Texto(l, "tpNF"));
        r.vNF = Valor(l, "vNF");
        r.digVal = Texto(l, "digVal");
        r.dhRecbto = DataHora(l, "dhRecbto");
        r.nProt = Texto(l, "nProt");
        r.cSitDFe = StrToSituacaoDFe(ok, Texto(l, QStringLiteral("cSit") + T));
    }
    if (const QString res = l.rExtrai(1, QStringLiteral("resEvento")); !res.isEmpty()) {
        item.XML = ComDeclaracaoXml(res);
        TresEvento& r = item.resEvento;
        r.cOrgao = Inteiro(l, "cOrgao");
        r.CNPJCPF = l.rCampoCNPJCPF();
        r.chDFe = Texto(l, QStringLiteral("ch") + T);
        r.dhEvento = DataHora(l, "dhEvento");
        r.tpEvento = StrToTpEventoPorDFe(ok, Texto(l, "tpEvento"), T);
        r.nSeqEvento = short(Inteiro(l, "nSeqEvento"));
        r.xEvento = Livre(l, "xEvento");
        r.dhRecbto = DataHora(l, "dhRecbto");
        r.nProt = Texto(l, "nProt");
    }
    QString proc = l.rExtrai(1, t + QStringLiteral("Proc"));
    if (proc.isEmpty())
        proc = l.rExtrai(1, t + QStringLiteral("OSProc"));
    if (!proc.isEmpty()) {
        item.XML = ComDeclaracaoXml(proc);
        TresDFe& r = item.resDFe;
        const QString inf = QStringLiteral("<inf") + (T == QLatin1String("CTe") ? QStringLiteral("Cte") : T);
        const qsizetype i = documento.indexOf(inf);
        if (i >= 0) {
            const QString marca = QStringLiteral("Id=\"") + T;
            const qsizetype j = documento.indexOf(marca, i);
            if (j >= 0)
                r.chDFe = documento.mid(j + marca.size(), 44);
        }
        if (!l.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
            r.CNPJCPF = l.rCampoCNPJCPF();
            r.xNome = Livre(l, "xNome");
            r.IE = Texto(l, "IE");
        }
        if (!l.rExtrai(1, QStringLiteral("ide")).isEmpty()) {
            r.dhEmi = DataHora(l, "dhEmi");
            if (!r.dhEmi.isValid())
                r.dhEmi = l.rCampo(tcDat, QStringLiteral("dEmi")).toDateTime();
            r.tpNF = StrToTipoNFe(ok, Texto(l, "tpNF"));
        }
        if (!l.rExtrai(1, QStringLiteral("total")).isEmpty()) {
            r.vNF = Valor(l, "vNF");
            if (r.vNF.ehZero() && !l.rExtrai(1, QStringLiteral("vPrest")).isEmpty())
                r.vNF = Valor(l, "vTPrest");
        }
        if (!l.rExtrai(1, QStringLiteral("infProt")).isEmpty()) {
            r.digVal = Texto(l, "digVal");
            r.dhRecbto = DataHora(l, "dhRecbto");
            r.nProt = Texto(l, "nProt");
            switch (Inteiro(l, "cStat")) {
            case 100: r.cSitDFe = snAutorizado; break;
            case 101: r.cSitDFe = snCancelado; break;
            case 110: r.cSitDFe = snDenegado; break;
            case 132: r.cSitDFe = snEncerrado; break;
            default: break;
            }
        }
    }
    if (const QString ev = l.rExtrai(1, QStringLiteral("procEvento") + T); !ev.isEmpty()) {
        item.XML = ComDeclaracaoXml(ev);
        TprocEvento& p = item.procEvento;
        p.Id = l.rAtributo(QStringLiteral("Id"));
        p.cOrgao = Inteiro(l, "cOrgao");
        p.tpAmb = Texto(l, "tpAmb");
        p.CNPJ = Texto(l, "CNPJ");
        p.chDFe = Texto(l, QStringLiteral("ch") + T);
        p.dhEvento = DataHora(l, "dhEvento");
        p.tpEvento = StrToTpEventoPorDFe(ok, Texto(l, "tpEvento"), T);
        p.nSeqEvento = Inteiro(l, "nSeqEvento");
        p.verEvento = Texto(l, "verEvento");
        if (!l.rExtrai(2, QStringLiteral("detEvento")).isEmpty()) {
            TprocEvento_DetEvento& d = p.detEvento;
            d.versao = l.rAtributo(QStringLiteral("versao"));
            d.nProt = Texto(l, "nProt");
            d.xJust = Livre(l, "xJust");
            d.xCorrecao = Livre(l, "xCorrecao");
            d.descEvento = Livre(l, "descEvento");
            d.tpAutor = Inteiro(l, "tpAutor");
            d.verAplic = Texto(l, "verAplic");
            if (!l.rExtrai(3, QStringLiteral("CTe")).isEmpty()) {
                d.CTe.chCTe = Texto(l, "chCTe");
                d.CTe.modal = StrToModalCTe(ok, Texto(l, "modal"));
                d.CTe.dhEmi = DataHora(l, "dhEmi");
                d.CTe.nProt = Texto(l, "nProt");
                d.CTe.dhRecbto = DataHora(l, "dhRecbto");
            }
            if (!l.rExtrai(3, QStringLiteral("emit")).isEmpty()) {
                d.Emit.CNPJ = Texto(l, "CNPJ");
                d.Emit.IE = Texto(l, "IE");
                d.Emit.xNome = Livre(l, "xNome");
            }
            for (int n = 1;; ++n) {
                if (l.rExtrai(3, QStringLiteral("itensAverbados"), QString(), n).isEmpty())
                    break;
                TitensAverbadosCollectionItem& a = *d.itensAverbados.New();
                a.dhEmbarque = DataHora(l, "dhEmbarque");
                a.dhAverbacao = DataHora(l, "dhAverbacao");
                a.nDue = Texto(l, "nDue");
                a.nItem = Inteiro(l, "nItem");
                a.nItemDue = Inteiro(l, "nItemDue");
                a.qItem = Inteiro(l, "qItem");
                a.motAlteracao = Inteiro(l, "motAlteracao");
            }
        }
        QString ret = l.rExtrai(2, QStringLiteral("retEvento"));
        if (ret.isEmpty())
            ret = l.rExtrai(2, QStringLiteral("retEvento") + T);
        if (!ret.isEmpty()) {
            TprocEvento_RetInfEvento& r = p.RetinfEvento;
            r.Id = l.rAtributo(QStringLiteral("Id"));
            r.tpAmb = Texto(l, "tpAmb");
            r.verAplic = Texto(l, "verAplic");
            r.cOrgao = Inteiro(l, "cOrgao");
            r.cStat = Inteiro(l, "cStat");
            r.xMotivo = Livre(l, "xMotivo");
            r.chDFe = Texto(l, QStringLiteral("ch") + T);
            r.tpEvento = StrToTpEventoPorDFe(ok, Texto(l, "tpEvento"), T);
            r.xEvento = Livre(l, "xEvento");
            r.nSeqEvento = Inteiro(l, "nSeqEvento");
            r.CNPJDest = Texto(l, "CNPJDest");
            r.dhRegEvento = DataHora(l, "dhRegEvento");
            r.nProt = Texto(l, "nProt");
        }
    }
}

bool TRetDistDFeInt::LerXml()
{
    try {
        XML = Leitor.Arquivo.toUtf8();
        Leitor.Grupo = Leitor.Arquivo;
        const QString raiz = Leitor.rExtrai(1, QStringLiteral("retDistDFeInt"));
        if (raiz.isEmpty())
            return false;
        bool ok = false;
        versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("retDistDFeInt"));
        tpAmb = StrToTipoAmbiente(ok, Texto(Leitor, "tpAmb"));
        verAplic = Texto(Leitor, "verAplic");
        cStat = Inteiro(Leitor, "cStat");
        xMotivo = Livre(Leitor, "xMotivo");
        dhResp = DataHora(Leitor, "dhResp");
        ultNSU = Texto(Leitor, "ultNSU");
        maxNSU = Texto(Leitor, "maxNSU");

        // Each docZip is cut from what follows the one before, so an answer is walked once.
        const QString inicioDoc = QStringLiteral("<docZip");
        const QString fimDoc = QStringLiteral("</docZip>");
        qsizetype pos = raiz.indexOf(QLatin1Char('>'));
        int lidos = 0;
        for (;;) {
            const qsizetype i = raiz.indexOf(inicioDoc, pos);
            if (i < 0)
                break;
            const qsizetype f = raiz.indexOf(fimDoc, i);
            if (f < 0)
                break;
            const QString grupo = raiz.mid(i, f + fimDoc.size() - i);
            pos = f + fimDoc.size();
            Leitor.Grupo = grupo;
            if (lidos == kMaximoDocZip) {
                int restantes = 1;
                for (qsizetype k = raiz.indexOf(inicioDoc, pos); k >= 0; k = raiz.indexOf(inicioDoc, k + 1))
                    ++restantes;
                Falhas.append({Leitor.rAtributo(QStringLiteral("NSU")),
                               QStringLiteral("%1 documentos além do limite de %2 por resposta não foram lidos")
                                   .arg(restantes)
                                   .arg(kMaximoDocZip)});
                break;
            }
            ++lidos;
            TdocZipCollectionItem& item = *docZip.New();
            try {
                LerDocumento(item, grupo);
            } catch (const std::exception& e) {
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
    } catch (const std::exception&) {
        return false;
    }
}

bool TRetDistDFeInt::LerXMLFromFile(const QString& CaminhoArquivo)
{
    Leitor.CarregarArquivo(CaminhoArquivo);
    return LerXml();
}
