/*
 * Keeps the SAT settings and the maker of SAT components for the whole process, and supplies the
 * component that refuses to work. The loader fills the settings that ConfiguracaoSAT hands out,
 * while CriarVOZaSAT asks the installed maker for a new component at each call. Settings and maker
 * are independent: creating a component here does not configure it.
 */
#include "ConsultaSAT.h"

#include "ConfigArquivo.h"

#include <Abortar.h>
#include <PastaPrograma.h>

namespace {

TConfiguracaoSAT g_configuracao;
FabricaVOZaSAT g_fabrica;

}  // namespace

void CarregarConfiguracaoConsultaSAT(const QString& arquivo)
{
    auto texto = [&arquivo](const char* chave) { return LerConfigTexto(QString::fromLatin1(chave), arquivo); };
    auto inteiro = [&arquivo](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    auto segredo = [&arquivo](const char* chave) { return LerConfigSegredo(QString::fromLatin1(chave), arquivo); };
    // Everything is read into a local copy and published by the last assignment, so an exception
    // on the way leaves the previous settings whole.
    TConfiguracaoSAT c;
    c.swhCnpj = texto("EDSWHCNPJ");
    c.caminhoDll = texto("EDCAMINHODLLSAT");
    c.versaoLayout = texto("EDSATVERSAOLAYOUT");
    c.codigoAtivacao = segredo("EDSATCODATIVACAO");
    c.assinaturaAC = segredo("EDASSSWH");
    c.rede.tipoInter = inteiro("RGSATREDETIPOINTER");
    c.rede.tipoLan = inteiro("RGSATREDETIPOLAN");
    c.rede.SSID = texto("EDSATREDESSID");
    c.rede.seg = inteiro("CBSATREDESEG");
    c.rede.codigo = segredo("EDSATREDECODIGO");
    c.rede.lanIP = texto("EDSATREDEIP");
    c.rede.lanMask = texto("EDSATREDEMASK");
    c.rede.lanGW = texto("EDSATREDEGW");
    c.rede.lanDNS1 = texto("EDSATREDEDNS1");
    c.rede.lanDNS2 = texto("EDSATREDEDNS2");
    c.rede.usuario = texto("EDSATREDEUSUARIO");
    c.rede.senha = segredo("EDSATREDESENHA");
    c.rede.proxy = inteiro("CBSATREDEPROXY");
    c.rede.proxy_ip = texto("EDSATREDEPROXYIP");
    c.rede.proxy_porta = inteiro("EDSATREDEPROXYPORTA");
    c.rede.proxy_user = texto("EDSATREDEPROXYUSER");
    c.rede.proxy_senha = segredo("EDSATREDEPROXYSENHA");
    c.pastaLog = plat::CaminhoPrograma(QStringLiteral("Log/LogVoza/"));
    g_configuracao = c;
}

// The reference is to the shared object itself: before a load it shows the defaults, and a later
// load changes what its holders see.
const TConfiguracaoSAT& ConfiguracaoSAT()
{
    return g_configuracao;
}

std::unique_ptr<IVOZaSAT> CriarVOZaSAT()
{
    // An empty std::function tests false, and calling it would throw std::bad_function_call, hence
    // the check.
    return g_fabrica ? g_fabrica() : nullptr;
}

// Handing the returned maker back to this function restores it, and an empty one uninstalls the
// current maker.
FabricaVOZaSAT DefinirFabricaVOZaSAT(FabricaVOZaSAT fabrica)
{
    FabricaVOZaSAT anterior = std::move(g_fabrica);
    g_fabrica = std::move(fabrica);
    return anterior;
}

QString TVOZaSATProvisorio::MensagemIndisponivel()
{
    return QStringLiteral("Biblioteca SAT não disponível nesta versão.");
}

// The refusing operations throw, but DesInicializar does nothing, so a caller can still shut the
// component down after a refusal.
void TVOZaSATProvisorio::Inicializar()
{
    throw plat::Erro(MensagemIndisponivel());
}

void TVOZaSATProvisorio::InicializaCFe()
{
    throw plat::Erro(MensagemIndisponivel());
}

void TVOZaSATProvisorio::ConsultarSAT()
{
    throw plat::Erro(MensagemIndisponivel());
}
