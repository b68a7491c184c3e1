/*
 * Writes the small request messages of the NF-e services and reads the status and voiding answers.
 * Each GerarXML empties its writer's text, opens the root with Raiz, adds fields in schema order,
 * closes the root and reports whether the alert list is empty. The answer classes read through a
 * lambda given to TLeitorResposta::LerSemErros. TinutNFe does both: it writes a voiding request
 * and can load one back, passing the same text to a TRetInutNFe for the answer part.
 */
#include "vovConsultasNFe.h"

#include <Arquivos.h>
#include <Relogio.h>

#include <vovAuxiliar.h>


QString NameSpaceNFe() { return QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""); }

namespace {

const QString kAmbiente = QStringLiteral("Identificação do Ambiente");
const QString kCodigoUF = QStringLiteral("Código do UF (Unidade da Federação)");
const QString kServico = QStringLiteral("Descrição do serviço");

// Gives the root's opening text without angle brackets, in the form name xmlns="..."
// versao="4.00". The closing wGrupo call takes just a slash and the name, so callers keep the name
// apart from this string.
QString Raiz(const QString& elemento, const QString& nameSpace, const QString& versao)
{
    return elemento + QLatin1Char(' ') + nameSpace + QStringLiteral(" versao=\"") + versao + QLatin1Char('"');
}

}  // namespace

TConsStatServ::TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg, bool AGerarcUF)
    : Versao(AVersao), NameSpace(ANameSpace), tagGrupoMsg(AtagGrupoMsg), GerarcUF(AGerarcUF)
{
}

bool TConsStatServ::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    // Kept in a variable because the same suffixed name has to open and close the root; an empty
    // suffix leaves plain consStatServ.
    const QString raiz = QStringLiteral("consStatServ") + tagGrupoMsg;
    Gerador.wGrupo(Raiz(raiz, NameSpace, Versao));
    Gerador.wCampo(tcStr, QStringLiteral("FP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb), kAmbiente);
    if (GerarcUF)
        Gerador.wCampo(tcInt, QStringLiteral("FP04"), QStringLiteral("cUF"), 2, 2, 1, cUF, kCodigoUF);
    Gerador.wCampo(tcStr, QStringLiteral("FP05"), QStringLiteral("xServ"), 6, 6, 1, QStringLiteral("STATUS"), kServico);
    Gerador.wGrupo(QLatin1Char('/') + raiz);
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TConsStatServ::ObterNomeArquivo() const
{
    return plat::Agora().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("-ped-sta.xml");
}

bool TRetConsStatServ::LerXml()
{
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        l.Documento();
        // The suffix must equal the one used in the request; with another one the root is not
        // found and the reading returns false with the fields untouched.
        if (!l.Extrai(1, QStringLiteral("retConsStatServ") + tagGrupoMsg))
            return false;
        // The whole object is handed over because cStat, xMotivo and the other header fields are
        // not assigned below.
        l.LerCabecalho(*this);
        dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
        tMed = l.Int(QStringLiteral("tMed"));
        dhRetorno = l.DatHor(QStringLiteral("dhRetorno"));
        xObs = l.Str(QStringLiteral("xObs"));
        return true;
    });
}

bool TConsSitNFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.wGrupo(Raiz(QStringLiteral("consSitNFe"), NameSpaceNFe(), Versao));
    Gerador.wCampo(tcStr, QStringLiteral("EP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb), kAmbiente);
    Gerador.wCampo(tcStr, QStringLiteral("EP04"), QStringLiteral("xServ"), 9, 9, 1, QStringLiteral("CONSULTAR"), kServico);
    // The key is reduced to its digits before the 44-character limits apply, so a key typed in
    // spaced groups is measured without the spaces.
    Gerador.wCampo(tcEsp, QStringLiteral("EP05"), QStringLiteral("chNFe"), 44, 44, 1, SoDigitos(chNFe),
                   QStringLiteral("Chave da NFe"));
    Gerador.wGrupo(QStringLiteral("/consSitNFe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TConsSitNFe::ObterNomeArquivo() const { return SoDigitos(chNFe) + QStringLiteral("-ped-sit.xml"); }

TConsReciDFe::TConsReciDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg)
    : Versao(AVersao), NameSpace(ANameSpace), tagGrupoMsg(AtagGrupoMsg)
{
}

bool TConsReciDFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    const QString raiz = QStringLiteral("consReci") + tagGrupoMsg;
    Gerador.wGrupo(Raiz(raiz, NameSpace, Versao));
    Gerador.wCampo(tcStr, QStringLiteral("BP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb), kAmbiente);
    Gerador.wCampo(tcEsp, QStringLiteral("BP04"), QStringLiteral("nRec"), 15, 15, 1, nRec, QStringLiteral("Numero do recibo"));
    Gerador.wGrupo(QLatin1Char('/') + raiz);
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TConsReciDFe::ObterNomeArquivo() const { return SoDigitos(nRec) + QStringLiteral("-ped-rec.xml"); }

bool TConsCad::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.wGrupo(Raiz(QStringLiteral("ConsCad"), NameSpaceNFe(), Versao));
    Gerador.wGrupo(QStringLiteral("infCons"));
    Gerador.wCampo(tcStr, QStringLiteral("GP04"), QStringLiteral("xServ"), 8, 8, 1, QStringLiteral("CONS-CAD"), kServico);
    Gerador.wCampo(tcStr, QStringLiteral("GP05"), QStringLiteral("UF"), 2, 2, 1, UF, QStringLiteral("Sigla da UF"));
    // The tests ignore surrounding blanks, so an IE of spaces falls through to CNPJ, but the value
    // is passed on as it stands. With all three blank, infCons carries just xServ and UF, and no
    // alert is raised here.
    if (!IE.trimmed().isEmpty())
        Gerador.wCampo(tcStr, QStringLiteral("GP06"), QStringLiteral("IE"), 2, 14, 1, IE, QStringLiteral("Inscrição Estadual"));
    else if (!CNPJ.trimmed().isEmpty())
        Gerador.wCampoCNPJCPF(QStringLiteral("GP07"), QStringLiteral("GP08"), CNPJ);
    else if (!CPF.trimmed().isEmpty())
        Gerador.wCampoCNPJCPF(QStringLiteral("GP07"), QStringLiteral("GP08"), CPF);
    Gerador.wGrupo(QStringLiteral("/infCons"));
    Gerador.wGrupo(QStringLiteral("/ConsCad"));
    return Gerador.ListaDeAlertas.isEmpty();
}

// Copies the message fields and leaves Leitor, UsarArvore and the tree flag of the target alone. A
// field added to the class has to be added here too, or it is lost on the way into TinutNFe's
// RetInutNFe.
void TRetInutNFe::Assign(const TRetInutNFe& o)
{
    versao = o.versao;
    Id = o.Id;
    tpAmb = o.tpAmb;
    verAplic = o.verAplic;
    cStat = o.cStat;
    xMotivo = o.xMotivo;
    xJust = o.xJust;
    cUF = o.cUF;
    ano = o.ano;
    CNPJ = o.CNPJ;
    Modelo = o.Modelo;
    Serie = o.Serie;
    nNFIni = o.nNFIni;
    nNFFin = o.nNFFin;
    dhRecbto = o.dhRecbto;
    nProt = o.nProt;
}

bool TRetInutNFe::LerXml()
{
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        l.Documento();
        // The request's Id is taken first, while its element is the current group; a text without
        // inutNFe leaves Id as it was.
        if (l.Extrai(1, QStringLiteral("inutNFe")))
            Id = l.Atributo(QStringLiteral("Id"), QStringLiteral("infInut"));
        // The answer element is preferred. A bare infInut is the fallback that lets a request or a
        // processed voiding be read with the same fields; with neither, the reading fails.
        const bool resposta = l.Extrai(1, QStringLiteral("retInutNFe"));
        if (!resposta && !l.Extrai(1, QStringLiteral("infInut")))
            return false;
        l.LerCabecalho(*this);
        ano = l.Int(QStringLiteral("ano"));
        CNPJ = l.Str(QStringLiteral("CNPJ"));
        Modelo = l.Int(QStringLiteral("mod"));
        Serie = l.Int(QStringLiteral("serie"));
        nNFIni = l.Int(QStringLiteral("nNFIni"));
        nNFFin = l.Int(QStringLiteral("nNFFin"));
        dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
        nProt = l.Str(QStringLiteral("nProt"));
        // Comes last because it moves the reader to another group, while the fields above must
        // come from the one chosen earlier.
        if (l.Extrai(1, QStringLiteral("infInut")))
            xJust = l.Str(QStringLiteral("xJust"));
        return true;
    });
}

// The answer object exists from construction on, so RetInutNFe() can be used before a reading and
// then shows defaults. Holding it by unique_ptr also makes the class non-copyable.
TinutNFe::TinutNFe() : m_retInutNFe(std::make_unique<TRetInutNFe>()) {}

bool TinutNFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    // Changes the public field itself: 2024 becomes 24 and stays so after the call. A second call
    // finds 24 and leaves it.
    if (ano > 2000)
        ano -= 2000;
    const QString cnpj = SoDigitos(CNPJ);
    // Fixed widths joined in order: "ID", state 2, year 2, CNPJ 14, model 2, series 3, first and
    // last number 9 each. State 35, year 24, model 55, series 1 and numbers 1 to 10 give ID3524,
    // the CNPJ, 55001, 000000001 and 000000010.
    IDInutilizacao = QStringLiteral("ID") + IntToStrComZeros(cUF, 2) + IntToStrComZeros(ano, 4).right(2) + cnpj
                     + IntToStrComZeros(modelo, 2) + IntToStrComZeros(serie, 3) + IntToStrComZeros(nNFIni, 9)
                     + IntToStrComZeros(nNFFin, 9);
    Gerador.wGrupo(Raiz(QStringLiteral("inutNFe"), NameSpaceNFe(), Versao));
    Gerador.wGrupo(QStringLiteral("infInut Id=\"") + IDInutilizacao + QLatin1Char('"'));
    // 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43. The other parts are padded, so a short ID means missing
    // CNPJ digits: 13 digits give 42 and the alert. Writing goes on regardless.
    if (IDInutilizacao.size() < 43)
        Gerador.wAlerta(QStringLiteral("DP04"), QStringLiteral("ID"), QString(), QStringLiteral("ID de inutilização inválido"));
    Gerador.wCampo(tcStr, QStringLiteral("DP05"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb), kAmbiente);
    Gerador.wCampo(tcStr, QStringLiteral("DP06"), QStringLiteral("xServ"), 10, 10, 1, QStringLiteral("INUTILIZAR"), kServico);
    Gerador.wCampo(tcInt, QStringLiteral("DP07"), QStringLiteral("cUF"), 2, 2, 1, cUF, kCodigoUF);
    // wCampo receives only size limits here, so the content has its own check. The same holds for
    // the CNPJ below.
    if (!ValidarCodigoUF(cUF))
        Gerador.wAlerta(QStringLiteral("DP07"), QStringLiteral("cUF"), kCodigoUF, QStringLiteral("Conteúdo inválido"));
    Gerador.wCampo(tcInt, QStringLiteral("DP08"), QStringLiteral("ano"), 2, 2, 1, ano, QStringLiteral("Ano"));
    Gerador.wCampo(tcStr, QStringLiteral("DP09"), QStringLiteral("CNPJ"), 14, 14, 1, cnpj, QStringLiteral("CNPJ(MF)"));
    if (!CNPJEhValido(cnpj))
        Gerador.wAlerta(QStringLiteral("DP09"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), QStringLiteral("Conteúdo inválido"));
    Gerador.wCampo(tcInt, QStringLiteral("DP10"), QStringLiteral("mod"), 2, 2, 1, modelo, QStringLiteral("Modelo"));
    Gerador.wCampo(tcInt, QStringLiteral("DP11"), QStringLiteral("serie"), 1, 3, 1, serie, QStringLiteral("Série do Documento Fiscal"));
    Gerador.wCampo(tcInt, QStringLiteral("DP12"), QStringLiteral("nNFIni"), 1, 9, 1, nNFIni, QStringLiteral("Numero inicial"));
    Gerador.wCampo(tcInt, QStringLiteral("DP13"), QStringLiteral("nNFFin"), 1, 9, 1, nNFFin, QStringLiteral("Numero final"));
    // Equal numbers are accepted and void a single one: 10 to 10 passes, 10 to 9 raises the alert.
    if (nNFFin < nNFIni)
        Gerador.wAlerta(QStringLiteral("DP13"), QStringLiteral("nNFFin"), QStringLiteral("Numero final"),
                        QStringLiteral("O numero final não pode ser menor que o inicial"));
    // The limits of 15 to 255 characters are applied to the treated text, not to the justification
    // as typed.
    Gerador.wCampo(tcStr, QStringLiteral("CP14"), QStringLiteral("xJust"), 15, 255, 1,
                   TratarTextoXML(Gerador.Opcoes.RetirarEspacos, xJust, Gerador.Opcoes.RetirarAcentos, true, QStringLiteral(";")),
                   QStringLiteral("Justificativa"), false);
    Gerador.wGrupo(QStringLiteral("/infInut"));
    // The signature has its own writer, so the indent option is handed over before it generates
    // and its text is then inserted between the closing of infInut and that of the root. Alerts in
    // that other writer do not count in the result below.
    if (!signature.URI.isEmpty()) {
        signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        signature.GerarXML();
        Gerador.wTexto(signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo(QStringLiteral("/inutNFe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

// Needs an ID that GerarXML computed or a reading filled; before that the name is just the suffix.
// A full 43-character ID leaves 41 digits.
QString TinutNFe::ObterNomeArquivo() const { return SoDigitos(IDInutilizacao) + QStringLiteral("-ped-inu.xml"); }

bool TinutNFe::LerXML(const QString& CaminhoArquivo)
{
    // Runs outside the try of LerXMLFromString, so the exception for an oversized file reaches the
    // caller instead of turning into false.
    const std::optional<QByteArray> bytes = plat::LerArquivoAte(CaminhoArquivo, TLeitor::kTamanhoMaximoArquivo);
    if (!bytes)
        return false;
    return LerXMLFromString(TextoDoDocumentoXML(*bytes));
}

// Three steps over the same text: the request's fields, the signature, then the answer through a
// separate TRetInutNFe. A part that is absent is skipped, and its fields keep what they held
// before. An exception in the first two steps returns false without touching RetInutNFe, though
// fields already read stay changed.
bool TinutNFe::LerXMLFromString(const QString& AXML)
{
    try {
        Leitor.Arquivo = AXML;
        Leitor.Grupo = AXML;
        if (!Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty()) {
            bool ok = false;
            IDInutilizacao = Leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infInut"));
            // The group is set back to the whole text because the extraction above narrowed it to
            // infInut, while versao belongs to the enclosing inutNFe.
            Leitor.Grupo = AXML;
            Leitor.rExtrai(1, QStringLiteral("inutNFe"));
            Versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("inutNFe"));
            // Returns to infInut, since the rCampo calls below read from the current group.
            Leitor.rExtrai(1, QStringLiteral("infInut"));
            tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
            cUF = Leitor.rCampo(tcInt, QStringLiteral("cUF")).toInt();
            ano = Leitor.rCampo(tcInt, QStringLiteral("ano")).toInt();
            CNPJ = Leitor.rCampo(tcStr, QStringLiteral("CNPJ")).toString();
            modelo = Leitor.rCampo(tcInt, QStringLiteral("mod")).toInt();
            serie = Leitor.rCampo(tcInt, QStringLiteral("serie")).toInt();
            nNFIni = Leitor.rCampo(tcInt, QStringLiteral("nNFIni")).toInt();
            nNFFin = Leitor.rCampo(tcInt, QStringLiteral("nNFFin")).toInt();
            xJust = Leitor.rCampo(tcStr, QStringLiteral("xJust")).toString();
        }
        if (!Leitor.rExtrai(1, QStringLiteral("Signature")).isEmpty()) {
            signature.URI = Leitor.rAtributo(QStringLiteral("URI"), QStringLiteral("Reference"));
            signature.DigestValue = Leitor.rCampo(tcStr, QStringLiteral("DigestValue")).toString();
            signature.SignatureValue = Leitor.rCampo(tcStr, QStringLiteral("SignatureValue")).toString();
            signature.X509Certificate = Leitor.rCampo(tcStr, QStringLiteral("X509Certificate")).toString();
        }
    } catch (const std::exception&) {
        return false;
    }
    TRetInutNFe resposta;
    resposta.Leitor.Arquivo = AXML;
    const bool ok = resposta.LerXml();
    // Covers a text whose infInut is missing or has no Id, such as an answer alone: the ID and
    // environment then come from what the answer's reader found.
    if (IDInutilizacao.isEmpty()) {
        IDInutilizacao = resposta.Id;
        tpAmb = resposta.tpAmb;
    }
    // Done even when the reading failed, so an old answer is not left behind; RetInutNFe then
    // shows what was read up to that point.
    m_retInutNFe->Assign(resposta);
    return ok;
}
