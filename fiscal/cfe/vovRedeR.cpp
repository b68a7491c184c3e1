/*
 * Fills a TRede from the XML text in Leitor.Arquivo: the config group is extracted first and the
 * fields are then looked up by tag name, whatever their order in the text.
 */
#include "vovRedeR.h"

namespace vovRedeR {

using namespace vovRede;

TRedeR::TRedeR(TRede& AOwner) : m_rede(AOwner) {}

bool TRedeR::LerXml()
{
    m_rede.Clear();
    // The model is already cleared here, so a text without a config group leaves the defaults and
    // not the former values, and the result is still true. The field lookups below need this
    // extraction to have succeeded.
    if (Leitor.rExtrai(1, QStringLiteral("config")).isEmpty())
        return true;
    const auto str = [this](const QString& tag) { return Leitor.rCampo(tcStr, tag).toString(); };
    const auto inteiro = [this](const QString& tag) { return Leitor.rCampo(tcInt, tag).toInt(); };
    TRede& r = m_rede;
    r.tipoInter = StrToTipoInterface(str(QStringLiteral("tipoInter")));
    r.SSID = str(QStringLiteral("SSID"));
    r.seg = StrToSegSemFio(str(QStringLiteral("seg")));
    r.codigo = str(QStringLiteral("codigo"));
    r.tipoLan = StrToTipoLan(str(QStringLiteral("tipoLan")));
    r.lanIP = str(QStringLiteral("lanIP"));
    r.lanMask = str(QStringLiteral("lanMask"));
    r.lanGW = str(QStringLiteral("lanGW"));
    r.lanDNS1 = str(QStringLiteral("lanDNS1"));
    r.lanDNS2 = str(QStringLiteral("lanDNS2"));
    r.usuario = str(QStringLiteral("usuario"));
    r.senha = str(QStringLiteral("senha"));
    r.proxy = inteiro(QStringLiteral("proxy"));
    r.proxy_ip = str(QStringLiteral("proxy_ip"));
    r.proxy_porta = inteiro(QStringLiteral("proxy_porta"));
    r.proxy_user = str(QStringLiteral("proxy_user"));
    r.proxy_senha = str(QStringLiteral("proxy_senha"));
    return true;
}

}  // namespace vovRedeR
