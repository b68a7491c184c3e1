/*
 * Writes a TRede as an indented XML document into Gerador.ArquivoFormatoXML. The constructor sets
 * the formatting options and GerarXml emits the declaration and the config group, leaving out the
 * fields that the chosen interface, address mode or proxy mode does not use. The model is only
 * read.
 */
#include "vovRedeW.h"

namespace vovRedeW {

using namespace vovRede;

namespace {
QString S(const char* texto) { return QString::fromUtf8(texto); }
}  // namespace

TRedeW::TRedeW(const TRede& AOwner) : m_rede(AOwner)
{
    // Set here and not in GerarXml, so a caller can still change them through Opcoes() before
    // generating.
    Gerador.Opcoes.IdentarXML = true;
    Gerador.Opcoes.TamanhoIdentacao = 3;
    Gerador.Opcoes.RetirarAcentos = false;
    Gerador.Opcoes.RetirarEspacos = false;
}

bool TRedeW::GerarXml()
{
    const TRede& r = m_rede;
    // Text, open-tag state and indentation start afresh, so GerarXml can be called again on one
    // writer. The alert list is not emptied: alerts of an earlier run still make the result false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;
    Gerador.wTexto(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    if (Gerador.Opcoes.IdentarXML)
        Gerador.wTexto(QStringLiteral("\r\n"));
    Gerador.wGrupo(QStringLiteral("config"));
    Gerador.wCampo(tcStr, QString(), QStringLiteral("tipoInter"), 1, 4, 1, TipoInterfaceToStr(r.tipoInter), S("Tipo de interface"));
    // A cable network writes none of these three, even when the model still holds values from a
    // wireless setup; saving and loading again therefore loses them.
    if (r.tipoInter == infWIFI) {
        Gerador.wCampo(tcStr, QString(), QStringLiteral("SSID"), 1, 32, 0, r.SSID, S("Nome da rede sem fio"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("seg"), 1, 25, 0, SegSemFioToStr(r.seg), S("Segurança da rede sem fio"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("codigo"), 1, 64, 0, r.codigo, S("Senha da rede sem fio"));
    }
    Gerador.wCampo(tcStr, QString(), QStringLiteral("tipoLan"), 1, 8, 1, TipoLanToStr(r.tipoLan), S("Tipo de rede"));
    if (r.tipoLan == lanPPPoE) {
        Gerador.wCampo(tcStr, QString(), QStringLiteral("usuario"), 1, 64, 0, r.usuario, S("Usuário PPPoE"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("senha"), 1, 64, 0, r.senha, S("Senha PPPoE"));
    }
    if (r.tipoLan == lanIPFIX) {
        Gerador.wCampo(tcStr, QString(), QStringLiteral("lanIP"), 1, 15, 0, r.lanIP, S("Endereço IP"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("lanMask"), 1, 15, 0, r.lanMask, S("Máscara de rede"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("lanGW"), 1, 15, 0, r.lanGW, S("Gateway"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("lanDNS1"), 1, 15, 0, r.lanDNS1, S("DNS preferencial"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("lanDNS2"), 1, 15, 0, r.lanDNS2, S("DNS alternativo"));
    }
    Gerador.wCampo(tcInt, QString(), QStringLiteral("proxy"), 1, 1, 1, r.proxy, S("Proxy"));
    // Modes 1 and 2 both write the proxy fields; 0 writes the mode alone.
    if (r.proxy > 0) {
        Gerador.wCampo(tcStr, QString(), QStringLiteral("proxy_ip"), 1, 15, 0, r.proxy_ip, S("Endereço do proxy"));
        Gerador.wCampo(tcInt, QString(), QStringLiteral("proxy_porta"), 1, 5, 0, r.proxy_porta, S("Porta do proxy"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("proxy_user"), 1, 64, 0, r.proxy_user, S("Usuário do proxy"));
        Gerador.wCampo(tcStr, QString(), QStringLiteral("proxy_senha"), 1, 64, 0, r.proxy_senha, S("Senha do proxy"));
    }
    Gerador.wGrupo(QStringLiteral("/config"));
    return Gerador.ListaDeAlertas.isEmpty();
}

}  // namespace vovRedeW
