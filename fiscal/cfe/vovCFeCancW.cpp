/*
 * Turns a cancellation model into XML through Gerador, as the short request or as the complete
 * document. GerarXml resets the output, then writes infCFe with ide, emit, dest, total and, when
 * there are observations, infAdic, and after it the signature if the options ask for one. Fields
 * go through wCampo with their size limits, and problems gather in Gerador.ListaDeAlertas, which
 * decides the result. The model is only read, except for its signature, which is updated when it
 * is written.
 */
#include "vovCFeCancW.h"

#include <vovAuxiliar.h>

namespace vovCFeCancW {

using namespace vovCFeCanc;

namespace {

// The accented labels are UTF-8 bytes in the source and have to be decoded as such to stay
// legible.
QString S(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

TCFeCancW::TCFeCancW(TCFeCanc& AOwner) : m_canc(AOwner)
{
    // infCFe is listed twice because its first attribute is versao in the complete document and
    // chCanc in the request. These entries have to stay in step with the tags GerarXml builds.
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|CFeCanc xmlns|infCFe versao|infCFe chCanc|obsFisco|");
}

QString TCFeCancW::ObterNomeArquivo() const
{
    // An ID of "CFe3512" gives "3512-can-cfe.xml"; an empty ID leaves just "-can-cfe.xml".
    return SoDigitos(m_canc.infCFe.ID) + QStringLiteral("-can-cfe.xml");
}

bool TCFeCancW::GerarXml(bool ApenasTagsAplicacao)
{
    const bool completo = !ApenasTagsAplicacao;
    const TCFeCanc& c = m_canc;
    // The writer can be run again, so text and indentation level left by an earlier run must not
    // leak into this document.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.LayoutArquivoTXT.clear();
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;

    Gerador.wTexto(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    if (Gerador.Opcoes.IdentarXML)
        Gerador.wTexto(QStringLiteral("\r\n"));
    Gerador.wGrupo(QStringLiteral("CFeCanc"));
    QString infCFe = QStringLiteral("infCFe");
    // The attributes are part of the tag text, so they are escaped here. Passing all three strings
    // to one arg() call replaces them in a single pass, and a "%1" inside a key is not taken for a
    // placeholder. The version always gets two decimals and a point, whatever the locale: 0.1
    // becomes "0.10".
    if (completo)
        infCFe += QStringLiteral(" versao=\"%1\"  Id=\"%2\"  chCanc=\"%3\"")
                      .arg(QString::number(c.infCFe.versao, 'f', 2), EscaparXML(c.infCFe.ID), EscaparXML(c.infCFe.chCanc));
    else
        infCFe += QStringLiteral(" chCanc=\"%1\"").arg(EscaparXML(c.infCFe.chCanc));
    Gerador.wGrupo(infCFe, QStringLiteral("A01"));
    if (completo) {
        // The date field takes a QDateTime, hence the midnight added to the date; an invalid date
        // still gives an invalid QDateTime.
        Gerador.wCampo(tcDatCFe, QStringLiteral("A04"), QStringLiteral("dEmi"), 8, 8, 0, QDateTime(c.infCFe.dEmi(), QTime(0, 0)),
                       S("Data de emissão do CF-e cancelado"));
        Gerador.wCampo(tcHorCFe, QStringLiteral("A05"), QStringLiteral("hEmi"), 6, 6, 0, c.infCFe.hEmi(),
                       S("Hora de emissão do CF-e cancelado"));
    }

    const Tide& ide = c.ide;
    Gerador.wGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    // Of ide, the request carries only CNPJ, signAC and numeroCaixa.
    if (completo) {
        Gerador.wCampo(tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF, S("Código IBGE do UF"));
        // wCampo is given sizes only, so whether the number is a real state code is tested apart.
        // The field is already written by then and stays in the document.
        if (!ValidarCodigoUF(ide.cUF))
            Gerador.wAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), S("Código IBGE do UF"), S("Conteúdo inválido"));
        Gerador.wCampo(tcInt, QStringLiteral("B03"), QStringLiteral("cNF"), 6, 6, 1, ide.cNF, S("Código numérico"));
        Gerador.wCampo(tcInt, QStringLiteral("B04"), QStringLiteral("mod"), 2, 2, 1, ide.modelo, S("Modelo do documento"));
        Gerador.wCampo(tcInt, QStringLiteral("B05"), QStringLiteral("nserieSAT"), 9, 9, 1, ide.nserieSAT, S("Número de série do SAT"));
        Gerador.wCampo(tcInt, QStringLiteral("B06"), QStringLiteral("nCFe"), 6, 6, 1, ide.nCFe, S("Número do CF-e"));
        Gerador.wCampo(tcDatCFe, QStringLiteral("B07"), QStringLiteral("dEmi"), 8, 8, 1, QDateTime(ide.dEmi(), QTime(0, 0)),
                       S("Data de emissão"));
        Gerador.wCampo(tcHorCFe, QStringLiteral("B08"), QStringLiteral("hEmi"), 6, 6, 0, ide.hEmi(), S("Hora de emissão"));
        Gerador.wCampo(tcInt, QStringLiteral("B09"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV, S("Dígito verificador"));
    }
    Gerador.wCampoCNPJCPF(QStringLiteral("B11"), QStringLiteral("B11"), ide.CNPJ, true, true);
    Gerador.wCampo(tcStr, QStringLiteral("B12"), QStringLiteral("signAC"), 344, 344, 1, ide.signAC,
                   S("Assinatura do Aplicativo Comercial"));
    if (completo)
        Gerador.wCampo(tcStr, QStringLiteral("B13"), QStringLiteral("assinaturaQRCODE"), 441, 441, 1, ide.assinaturaQRCODE,
                       S("Assinatura digital para o QR Code"));
    Gerador.wCampo(tcInt, QStringLiteral("B14"), QStringLiteral("numeroCaixa"), 3, 3, 1, ide.numeroCaixa, S("Número do caixa"));
    Gerador.wGrupo(QStringLiteral("/ide"));

    const TEmit& emitente = c.Emit;
    // The group is opened and closed for the request too, which then carries an empty emit; total
    // is treated the same way.
    Gerador.wGrupo(QStringLiteral("emit"), QStringLiteral("C01"));
    if (completo) {
        Gerador.wCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02"), emitente.CNPJ, true, true);
        Gerador.wCampo(tcStr, QStringLiteral("C03"), QStringLiteral("xNome"), 1, 60, 1, emitente.xNome, S("Razão social do emitente"));
        Gerador.wCampo(tcStr, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, emitente.xFant, S("Nome fantasia"));
        const TenderEmit& e = emitente.EnderEmit;
        Gerador.wGrupo(QStringLiteral("enderEmit"), QStringLiteral("C05"));
        Gerador.wCampo(tcStr, QStringLiteral("C06"), QStringLiteral("xLgr"), 2, 60, 1, e.xLgr, S("Logradouro"));
        Gerador.wCampo(tcStr, QStringLiteral("C07"), QStringLiteral("nro"), 1, 60, 1, AjustarNumeroEndereco(Opcoes.AjustarTagNro, e.nro),
                       S("Número"));
        Gerador.wCampo(tcStr, QStringLiteral("C08"), QStringLiteral("xCpl"), 1, 60, 0, e.xCpl, S("Complemento"));
        Gerador.wCampo(tcStr, QStringLiteral("C09"), QStringLiteral("xBairro"), 2, 60, 1, e.xBairro, S("Bairro"));
        Gerador.wCampo(tcStr, QStringLiteral("C10"), QStringLiteral("xMun"), 2, 60, 1, e.xMun, S("Município"));
        Gerador.wCampo(tcInt, QStringLiteral("C11"), QStringLiteral("CEP"), 8, 8, 1, e.CEP, S("CEP"));
        Gerador.wGrupo(QStringLiteral("/enderEmit"));
        QString ie = SoDigitos(emitente.IE);
        // Short registrations are filled with blanks on the right: nine digits get three blanks,
        // and an IE without digits becomes twelve blanks. Twelve digits or more stay as they are.
        if (ie.size() < 12)
            ie = ie.leftJustified(12, QLatin1Char(' '));
        Gerador.wCampo(tcStrOrig, QStringLiteral("C12"), QStringLiteral("IE"), 2, 14, 1, ie, S("Inscrição estadual"), false);
        Gerador.wCampo(tcStr, QStringLiteral("C13"), QStringLiteral("IM"), 1, 15, 0, emitente.IM, S("Inscrição municipal"));
    }
    Gerador.wGrupo(QStringLiteral("/emit"));

    // Before layout 0.07 the request also names the consumer.
    Gerador.wGrupo(QStringLiteral("dest"), QStringLiteral("E01"));
    // An unset version is 0 and so counts as an old layout, which puts the consumer in the
    // request. The text "0.07" parses to the same double as this literal, so layout 0.07 itself is
    // not below it and its request has an empty dest.
    if (c.infCFe.versao < 0.07 || completo)
        Gerador.wCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), c.Dest.CNPJCPF, false, true);
    Gerador.wGrupo(QStringLiteral("/dest"));

    Gerador.wGrupo(QStringLiteral("total"), QStringLiteral("W01"));
    if (completo)
        Gerador.wCampo(tcDe2, QStringLiteral("W11"), QStringLiteral("vCFe"), 1, 15, 1, QVariant::fromValue<plat::Decimal>(c.Total.vCFe),
                       S("Valor total do CF-e"));
    Gerador.wGrupo(QStringLiteral("/total"));

    const TobsFiscoCollection& obs = c.InfAdic.obsFisco;
    // A request made from a model that holds observations gets an empty infAdic; their content
    // belongs to the complete document.
    if (obs.Count() > 0) {
        Gerador.wGrupo(QStringLiteral("infAdic"), QStringLiteral("Z01"));
        if (completo) {
            // Going over ten raises an alert, yet all the observations are still written.
            if (obs.Count() > 10)
                Gerador.wAlerta(QStringLiteral("Z03"), QStringLiteral("obsFisco"), S("Observação do fisco"),
                                S("Número de ocorrências maior que o máximo permitido - Máximo 10"));
            for (qsizetype i = 0; i < obs.Count(); ++i) {
                const QString campo = obs[i].xCampo.trimmed();
                Gerador.wGrupo(QStringLiteral("obsFisco xCampo=\"%1\"").arg(EscaparXML(campo)), QStringLiteral("Z04"));
                // xCampo is an attribute and does not pass through wCampo, so its size and
                // presence are checked by hand. The trimmed text is measured before escaping: an
                // "&" counts as one character although it is written as "&amp;".
                if (campo.size() > 20)
                    Gerador.wAlerta(QStringLiteral("Z04"), QStringLiteral("xCampo"), S("Identificação do campo"),
                                    S("Tamanho maior que o máximo permitido"));
                if (campo.isEmpty())
                    Gerador.wAlerta(QStringLiteral("Z04"), QStringLiteral("xCampo"), S("Identificação do campo"),
                                    S("Nenhum valor informado"));
                Gerador.wCampo(tcStr, QStringLiteral("Z05"), QStringLiteral("xTexto"), 1, 60, 1, obs[i].xTexto, S("Conteúdo do campo"));
                Gerador.wGrupo(QStringLiteral("/obsFisco"));
            }
        }
        Gerador.wGrupo(QStringLiteral("/infAdic"));
    }
    Gerador.wGrupo(QStringLiteral("/infCFe"));

    const TSignature& s = c.signature;
    // The two flags are not opposites. With only one or two of the three values filled both are
    // false, and neither taSomenteSeAssinada nor taSomenteParaNaoAssinada writes the signature.
    const bool assinada = !s.DigestValue.isEmpty() && !s.SignatureValue.isEmpty() && !s.X509Certificate.isEmpty();
    const bool semAssinatura = s.DigestValue.isEmpty() && s.SignatureValue.isEmpty() && s.X509Certificate.isEmpty();
    bool escrever = false;
    switch (Opcoes.GerarTagAssinatura) {
    case taNunca: escrever = false; break;
    case taSempre: escrever = true; break;
    case taSomenteSeAssinada: escrever = assinada; break;
    case taSomenteParaNaoAssinada: escrever = semAssinatura; break;
    }
    if (escrever) {
        // c is a const view of the same model, so the change goes through m_canc. The URI has to
        // be set before GerarXML builds the text, and the signature has a generator of its own, to
        // which the indentation choice is copied.
        m_canc.signature.URI = SoDigitos(c.infCFe.ID);
        m_canc.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        m_canc.signature.GerarXML();
        Gerador.wTexto(m_canc.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo(QStringLiteral("/CFeCanc"));
    return Gerador.ListaDeAlertas.isEmpty();
}

}  // namespace vovCFeCancW
