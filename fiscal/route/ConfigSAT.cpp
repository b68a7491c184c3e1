/*
 * Holds the process's single SAT configuration and the single Integrador component, and fills both
 * from the settings file. Starting computes the program folders, then loads; a load reads into a
 * copy, commits it, passes the MFe settings to the Integrador and creates the working folders. The
 * last two functions convert settings for the device: the layout version text to a number, and the
 * network fields to the vovRede structure. The shared state has no lock.
 */
#include "ConfigSAT.h"

#include "NumeroSessaoSAT.h"

#include <Abortar.h>
#include <ConfigArquivo.h>
#include <Decimal.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Utilitarios.h>
#include <VOZaIntegrador.h>
#include <vovRede.h>

#include <QFileInfo>
#include <memory>

namespace {

TConfigSAT g_config;
std::unique_ptr<TVOZaIntegrador> g_integrador;

const QString& Atencao()
{
    static const QString a = QStringLiteral("Atenção");
    return a;
}

// The folders of the program itself, computed once (the start step, or the first load of a run
// that has none).
void CalcularPastasPrograma()
{
    // Must be set first, as the two paths below are built on it; they are joined without a
    // separator, so this one has to end with its own.
    g_config.PastaSistema = plat::PastaPrograma();
    g_config.PastaLogVoza = g_config.PastaSistema + QStringLiteral("Log/LogVoza");
    g_config.ArquivoConfiguracao = g_config.PastaSistema + QStringLiteral("CONF/CONFIGURACAO.XML");
}

}  // namespace

TConfigSAT& ConfigSAT()
{
    return g_config;
}

TVOZaIntegrador& IntegradorGlobal()
{
    // Created on first use and kept until FinalizarConfiguracaoSAT; the session number callback is
    // attached once, at creation.
    if (!g_integrador) {
        g_integrador = std::make_unique<TVOZaIntegrador>();
        g_integrador->OnGetNumeroSessao = ObterNumeroSessaoSAT;
    }
    return *g_integrador;
}

void CarregarConfiguracaoSAT()
{
    TConfigSAT& c = g_config;
    // Empty only when the start step has not run or the configuration was reset since.
    if (c.PastaSistema.isEmpty())
        CalcularPastasPrograma();
    const QString arquivo = c.ArquivoConfiguracao;
    // A missing file is only a warning: the values in force stay and no folder is created.
    if (!QFileInfo::exists(arquivo)) {
        plat::MostrarMensagem(Atencao(), QStringLiteral("Arquivo de configuração não encontrado!"), plat::Icone::Aviso);
        return;
    }
    auto texto = [&arquivo](const char* chave) { return LerConfigTexto(QString::fromLatin1(chave), arquivo, QString()); };
    auto inteiro = [&arquivo](const char* chave, int padrao = 0) {
        return LerConfigInteiro(QString::fromLatin1(chave), arquivo, padrao);
    };
    auto segredo = [&arquivo](const char* chave) { return LerConfigSegredo(QString::fromLatin1(chave), arquivo); };

    // Read in full before anything changes, so a file that cannot be parsed leaves the values as
    // they were.
    TConfigSAT n = c;
    // Starting from a copy carries over what the file does not supply, such as the program folders
    // and NumeroSerieSAT.
    n.CNPJSwHouse = texto("EDSWHCNPJ");
    n.CaminhoDLL = texto("EDCAMINHODLLSAT");
    n.RedeTipoInter = inteiro("RGSATREDETIPOINTER");
    n.RedeTipoLan = inteiro("RGSATREDETIPOLAN");
    n.RedeSSID = texto("EDSATREDESSID");
    n.RedeSeg = inteiro("CBSATREDESEG");
    n.RedeCodigo = segredo("EDSATREDECODIGO");
    n.RedeIP = texto("EDSATREDEIP");
    n.RedeMask = texto("EDSATREDEMASK");
    n.RedeGW = texto("EDSATREDEGW");
    n.RedeDNS1 = texto("EDSATREDEDNS1");
    n.RedeDNS2 = texto("EDSATREDEDNS2");
    n.RedeUsuario = texto("EDSATREDEUSUARIO");
    n.RedeSenha = segredo("EDSATREDESENHA");
    n.RedeProxy = inteiro("CBSATREDEPROXY");
    n.RedeProxyIP = texto("EDSATREDEPROXYIP");
    n.RedeProxyPorta = inteiro("EDSATREDEPROXYPORTA");
    n.RedeProxyUser = texto("EDSATREDEPROXYUSER");
    n.RedeProxySenha = segredo("EDSATREDEPROXYSENHA");
    n.VersaoLayout = texto("EDSATVERSAOLAYOUT");
    n.CodigoAtivacao = segredo("EDSATCODATIVACAO");
    n.AssinaturaAC = segredo("EDASSSWH");

    // Only 1 selects the MFe; a missing key reads as 0 and so takes the SAT branch.
    const bool mfe = inteiro("RGTIPOSISSAT") == 1;
    if (mfe) {
        n.IntegradorSAT = &IntegradorGlobal();
        n.ModeloSAT = mfe_Integrador_XML;
        n.PastaVendaSAT = n.PastaSistema + QStringLiteral("MFE/MFEVenda");
        n.PastaCancelamentoSAT = n.PastaSistema + QStringLiteral("MFE/MFECancelamento");
        n.PastaLogSAT = n.PastaSistema + QStringLiteral("Log/MFE");
        n.MFePastaInput = texto("EDMFEINPUT");
        n.MFePastaOutput = texto("EDMFEOUTPUT");
        n.MFeTimeout = inteiro("EDMFETIMEOUT", 30);
    } else {
        n.ModeloSAT = satDinamico_stdcall;
        n.PastaVendaSAT = n.PastaSistema + QStringLiteral("CFeVenda");
        n.PastaCancelamentoSAT = n.PastaSistema + QStringLiteral("CFeCanc");
        n.PastaLogSAT = n.PastaSistema + QStringLiteral("Log/SAT");
    }
    c = std::move(n);
    // Done after the commit, since the Integrador is live shared state and must not change if the
    // reading above throws.
    if (mfe) {
        // An empty folder leaves the Integrador's own default.
        TVOZaIntegrador& i = IntegradorGlobal();
        i.SetPastaInput(c.MFePastaInput);
        i.SetPastaOutput(c.MFePastaOutput);
        i.SetTimeout(c.MFeTimeout);
    }
    CriarPastasSAT();
}

bool CriarPastasSAT()
{
    TConfigSAT& c = g_config;
    // Pointers to the configuration's own fields, so the second loop rewrites them in place.
    QString* pastas[] = {&c.PastaLogSAT, &c.PastaVendaSAT, &c.PastaCancelamentoSAT, &c.PastaLogVoza};
    bool ok = true;
    try {
        // The first failure ends the loop, leaving the folders after it in the list uncreated: if
        // the sales folder fails, the cancellation and LogVoza ones are not tried.
        for (const QString* p : pastas)
            ForcarDiretorio(*p);
    } catch (const plat::Erro& e) {
        ok = false;
        plat::MostrarMensagem(Atencao(), e.mensagem(), plat::Icone::Aviso);
    }
    // Runs even after a failure, so the paths end in a separator either way. A reload rebuilds the
    // first three without one, while PastaLogVoza comes back already carrying it from the previous
    // pass.
    for (QString* p : pastas)
        *p = IncluirBarraFinal(*p);
    return ok;
}

void IniciarConfiguracaoSAT()
{
    g_config.NumeroSerieSAT.clear();
    IntegradorGlobal();
    CalcularPastasPrograma();
    // A file that cannot be read is reported and the start goes on, with the program folders
    // already computed.
    try {
        CarregarConfiguracaoSAT();
    } catch (const plat::Erro& e) {
        plat::MostrarMensagem(Atencao(), e.mensagem(), plat::Icone::Aviso);
    }
}

void FinalizarConfiguracaoSAT()
{
    // The configuration goes first because its IntegradorSAT may point at the component destroyed
    // next. Its emptied PastaSistema makes a later load compute the folders again.
    g_config = TConfigSAT();
    g_integrador.reset();
}

double VersaoLayoutSAT(const QString& texto)
{
    QString t = texto.trimmed();
    // Accepts either decimal mark: " 0,08 " becomes "0.08" and returns 0.08.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal versao = plat::Decimal::deTexto(t, &ok);
    // The exponent test rejects text such as "1e-1" even where the decimal parser would take it;
    // empty or non-numeric text must fail here too, and the message quotes the text as given.
    if (!ok || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        throw plat::Erro(QStringLiteral("Versão do layout do SAT inválida [") + texto + QStringLiteral("]"));
    return versao.paraDouble();
}

void PreencherRedeSAT(const TConfigSAT& c, vovRede::TRede& r)
{
    // Any value other than 1 means Ethernet, including the 0 read for a missing key.
    r.tipoInter = c.RedeTipoInter == 1 ? vovRede::infWIFI : vovRede::infETHE;
    r.SSID = c.RedeSSID;
    // The settings' list: NONE, WEP, WPA-PERSONAL, WPA-ENTERPRISE.
    switch (c.RedeSeg) {
    case 1: r.seg = vovRede::segWEP; break;
    case 2: r.seg = vovRede::segWPA_PERSONAL; break;
    case 3: r.seg = vovRede::segWPA_ENTERPRISE; break;
    default: r.seg = vovRede::segNONE;
    }
    r.codigo = c.RedeCodigo;
    // 0 and unknown values fall back to DHCP. The address, user and proxy fields below are copied
    // whatever the mode, so a fixed IP left in the settings still travels with a DHCP choice.
    switch (c.RedeTipoLan) {
    case 1: r.tipoLan = vovRede::lanPPPoE; break;
    case 2: r.tipoLan = vovRede::lanIPFIX; break;
    default: r.tipoLan = vovRede::lanDHCP;
    }
    r.lanIP = c.RedeIP;
    r.lanMask = c.RedeMask;
    r.lanGW = c.RedeGW;
    r.lanDNS1 = c.RedeDNS1;
    r.lanDNS2 = c.RedeDNS2;
    r.usuario = c.RedeUsuario;
    r.senha = c.RedeSenha;
    r.proxy = c.RedeProxy;
    r.proxy_ip = c.RedeProxyIP;
    r.proxy_porta = c.RedeProxyPorta;
    r.proxy_user = c.RedeProxyUser;
    r.proxy_senha = c.RedeProxySenha;
}
