#pragma once
// The SAT component as the utilities menu uses it for the device query, and the SAT settings it is
// given. The program installs the real SAT component behind this interface, configured from the
// terminal's SAT settings of the fiscal route; tests install a recording fake, and without either the
// stand-in below refuses.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The network settings of the device.
struct TRedeSAT {
    int tipoInter = 0;  // 0 Ethernet, 1 Wi-Fi
    QString SSID;
    int seg = 0;        // 0 none
    QString codigo;
    int tipoLan = 0;    // 0 DHCP
    QString lanIP, lanMask, lanGW, lanDNS1, lanDNS2;
    QString usuario, senha;
    int proxy = 0;      // 0 none
    QString proxy_ip;
    int proxy_porta = 0;
    QString proxy_user, proxy_senha;
};

// What the settings loader keeps for the whole run. The secrets are kept in clear, in memory only.
struct TConfiguracaoSAT {
    QString swhCnpj;        // EDSWHCNPJ
    QString caminhoDll;     // EDCAMINHODLLSAT
    QString versaoLayout;   // EDSATVERSAOLAYOUT, as typed
    QString codigoAtivacao; // EDSATCODATIVACAO
    QString assinaturaAC;   // EDASSSWH
    TRedeSAT rede;
    QString pastaLog;       // the program folder's Log/LogVoza/
};

// Reads the settings file once; a protected secret that does not open throws plat::Erro. The
// program itself reads the fiscal route's settings instead (its component takes them from there).
void CarregarConfiguracaoConsultaSAT(const QString& arquivo);
const TConfiguracaoSAT& ConfiguracaoSAT();

enum class TModeloConsultaSAT { satNenhum, satDinamico_cdecl, satDinamico_stdcall };

struct TRespostaSAT {
    int codigoDeRetorno = 0;
    QString mensagemRetorno;
};

class IVOZaSAT {
public:
    virtual ~IVOZaSAT() = default;

    // Settings written before use.
    QString ArqLOG;
    TModeloConsultaSAT Modelo = TModeloConsultaSAT::satNenhum;
    QString NomeDLL;
    struct {
        bool EhUTF8 = false;
        double infCFe_versaoDadosEnt = 0;
        QString ide_CNPJ;
        QString ide_tpAmb = QStringLiteral("taProducao");
        QString emit_cRegTrib = QStringLiteral("RTSimplesNacional");
        QString emit_cRegTribISSQN = QStringLiteral("RTISSNenhum");
        QString emit_indRatISSQN = QStringLiteral("irNao");
    } Config;
    QString ArqPrefixoCFe = QStringLiteral("AD");
    QString ArqPrefixoCanc = QStringLiteral("ADC");
    TRedeSAT Rede;
    bool IdentarXML = false;
    int TamanhoIdentacao = 0;
    // The requests of the device's activation code and of the AC signature.
    std::function<void(QByteArray& Chave)> OnGetcodigoDeAtivacao;
    std::function<void(QByteArray& Chave)> OnGetsignAC;

    TRespostaSAT Resposta;

    // Device errors are thrown as plat::Erro with their message.
    virtual void DesInicializar() = 0;
    virtual void Inicializar() = 0;
    virtual void InicializaCFe() = 0;
    virtual void ConsultarSAT() = 0;
};

// A new component; null when the program installed none.
std::unique_ptr<IVOZaSAT> CriarVOZaSAT();
using FabricaVOZaSAT = std::function<std::unique_ptr<IVOZaSAT>()>;
// Installs the maker of components; returns the previous one.
FabricaVOZaSAT DefinirFabricaVOZaSAT(FabricaVOZaSAT fabrica);

// The component for a program without the SAT library: every operation refuses.
class TVOZaSATProvisorio : public IVOZaSAT {
public:
    static QString MensagemIndisponivel();  // "Biblioteca SAT não disponível nesta versão."
    void DesInicializar() override {}
    void Inicializar() override;
    void InicializaCFe() override;
    void ConsultarSAT() override;
};
