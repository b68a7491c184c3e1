#pragma once
// The terminal's SAT / MF-e settings for the whole run: read from the settings store at start, before
// the main window, and again whenever the settings form runs a SAT command, so that the command uses
// the values just saved. The CF-e operations, the settings form's SAT page and the utilities menu
// configure their SAT components from them. Main thread only.
//
// Folders are under the program folder and end with exactly one "/" once loaded. The secrets (the
// activation code, the application signature, the Wi-Fi key and the PPPoE and proxy passwords) are
// kept protected in the file and held in clear in memory only; they are handed to the SAT component
// through its events and network model and never logged or shown.
#include <VOZaSATClass.h>

#include <QString>

class TVOZaIntegrador;
namespace vovRede {
class TRede;
}

struct TConfigSAT {
    QString PastaSistema;          // the program folder, with its "/"
    QString PastaLogSAT;           // the route's own daily log: Log/SAT or Log/MFE
    QString PastaVendaSAT;         // authorised CF-e: CFeVenda or MFE/MFEVenda
    QString PastaCancelamentoSAT;  // cancellations: CFeCanc or MFE/MFECancelamento
    QString PastaLogVoza;          // the SAT component's log and the refused documents: Log/LogVoza
    QString ArquivoConfiguracao;   // CONF/CONFIGURACAO.XML

    QString CNPJSwHouse;   // EDSWHCNPJ, "CNPJ Sw. House"
    QString CaminhoDLL;    // EDCAMINHODLLSAT, "Caminho DLL"
    int RedeTipoInter = 0;  // RGSATREDETIPOINTER: 0 ETHE, 1 WIFI
    QString RedeSSID;       // EDSATREDESSID
    int RedeSeg = 0;        // CBSATREDESEG: 0 NONE, 1 WEP, 2 WPA-PERSONAL, 3 WPA-ENTERPRISE
    QString RedeCodigo;     // EDSATREDECODIGO (secret)
    int RedeTipoLan = 0;    // RGSATREDETIPOLAN: 0 DHCP, 1 PPPoE, 2 IPFIX
    QString RedeIP, RedeMask, RedeGW, RedeDNS1, RedeDNS2;  // EDSATREDEIP, MASK, GW, DNS1, DNS2
    QString RedeUsuario;    // EDSATREDEUSUARIO
    QString RedeSenha;      // EDSATREDESENHA (secret)
    int RedeProxy = 0;      // CBSATREDEPROXY: 0 none, 1 configured, 2 transparent
    QString RedeProxyIP;    // EDSATREDEPROXYIP
    int RedeProxyPorta = 0; // EDSATREDEPROXYPORTA
    QString RedeProxyUser;  // EDSATREDEPROXYUSER
    QString RedeProxySenha; // EDSATREDEPROXYSENHA (secret)
    QString VersaoLayout;   // EDSATVERSAOLAYOUT, "Versão Layout", as typed
    QString CodigoAtivacao; // EDSATCODATIVACAO (secret)
    QString AssinaturaAC;   // EDASSSWH (secret)

    // The device's serial number, filled by the run's first sale authorisation.
    QString NumeroSerieSAT;
    // mfe_Integrador_XML when "Sistema utilizado" (RGTIPOSISSAT) is 1 (MFE); the SAT library driver
    // for 0 (SAT) and 2 (NFCe).
    TVOZaSATModelo ModeloSAT = satNenhum;
    // IntegradorGlobal once the MF-e was chosen; kept when the terminal goes back to the SAT.
    TVOZaIntegrador* IntegradorSAT = nullptr;
    // Read only for the MF-e: EDMFEINPUT, EDMFEOUTPUT, EDMFETIMEOUT (seconds, default 30).
    QString MFePastaInput;
    QString MFePastaOutput;
    int MFeTimeout = 0;
};

// The process-wide values.
TConfigSAT& ConfigSAT();

// The process-wide MF-e Integrador, its session numbers drawn from the terminals' shared cycle.
TVOZaIntegrador& IntegradorGlobal();

// Reads every value from the settings file and chooses the SAT or MF-e folders and driver, then
// creates the folders. A missing file shows "Arquivo de configuração não encontrado!" (caption
// "Atenção", warning icon) and changes nothing. A file that cannot be parsed throws plat::Erro.
void CarregarConfiguracaoSAT();

// Creates the route log, sale, cancellation and component log folders, in this order; the first
// that cannot be made shows its message (caption "Atenção", warning icon) and stops the others. All
// four then end with one "/". True when all four exist.
bool CriarPastasSAT();

// The program's start: the serial number emptied, the Integrador created, the program's folders
// computed, the settings loaded (an unreadable file shown, caption "Atenção", warning icon).
void IniciarConfiguracaoSAT();
// The program's end: the values emptied and the Integrador released.
void FinalizarConfiguracaoSAT();

// The device's network configuration as the settings give it (the pass phrases in clear).
void PreencherRedeSAT(const TConfigSAT& c, vovRede::TRede& r);

// The layout version as the CF-e's data-entry version: a decimal number written with "." or ",".
// Anything else throws plat::Erro "Versão do layout do SAT inválida [" + the text + "]".
double VersaoLayoutSAT(const QString& texto);
