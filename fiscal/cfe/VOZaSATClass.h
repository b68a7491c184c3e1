#pragma once
// The SAT driver contract: the fifteen commands of a SAT or MF-e device, each returning the device's
// answer line (8-bit text, decoded by the component with its code page). The base driver is what a
// component without a model holds: every command tells that it is not implemented. Drivers belong
// to one TVOZaSAT and read from it the library file (NomeDLL), the activation code (asked of its
// event at each call) and the session number of the command under way.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TVOZaSAT;

enum TVOZaSATModelo { satNenhum, satDinamico_cdecl, satDinamico_stdcall, mfe_Integrador_XML };

class TVOZaSATClass {
public:
    // Null raises EVOZaSATErro "Essa Classe deve ser instanciada por TVOZaSAT".
    explicit TVOZaSATClass(TVOZaSAT* AOwner);
    TVOZaSATClass(const TVOZaSATClass&) = delete;
    TVOZaSATClass& operator=(const TVOZaSATClass&) = delete;
    // A driver that binds something releases it in its own destructor (UnLoadDLLFunctions).
    virtual ~TVOZaSATClass();

    QString ModeloStr() const { return GetModeloStr(); }
    TVOZaSAT* Owner() const { return fpOwner; }

    virtual QString GetModeloStr() const;
    virtual void LoadDLLFunctions();
    virtual void UnLoadDLLFunctions();
    // Binds one entry point of the owner's NomeDLL into FuncPtr; nothing when already bound. A
    // NomeDLL with a folder must exist ("Arquivo não encontrado: "); a library that does not load
    // or lacks the name leaves FuncPtr null and raises "Erro ao carregar a função: %s na
    // Biblioteca: %s".
    virtual void BindDLLFunction(const QString& FuncName, void*& FuncPtr);
    virtual void Inicializar();
    virtual void DesInicializar();

    virtual QByteArray AssociarAssinatura(const QByteArray& CNPJvalue, const QByteArray& assinaturaCNPJs);
    virtual QByteArray AtivarSAT(int subComando, const QByteArray& CNPJ, int cUF);
    virtual QByteArray AtualizarSoftwareSAT();
    virtual QByteArray BloquearSAT();
    virtual QByteArray CancelarUltimaVenda(const QByteArray& chave, const QByteArray& dadosCancelamento);
    virtual QByteArray ComunicarCertificadoICPBRASIL(const QByteArray& certificado);
    virtual QByteArray ConfigurarInterfaceDeRede(const QByteArray& dadosConfiguracao);
    virtual QByteArray ConsultarNumeroSessao(int cNumeroDeSessao);
    virtual QByteArray ConsultarSAT();
    virtual QByteArray ConsultarStatusOperacional();
    virtual QByteArray DesbloquearSAT();
    virtual QByteArray EnviarDadosVenda(const QByteArray& dadosVenda);
    virtual QByteArray ExtrairLogs();
    virtual QByteArray TesteFimAFim(const QByteArray& dadosVenda);
    virtual QByteArray TrocarCodigoDeAtivacao(const QByteArray& codigoDeAtivacaoOuEmergencia, int opcao,
                                              const QByteArray& novoCodigo);

protected:
    // Raises "Procedure: <operation> \n não implementada para o SAT: <ModeloStr>".
    [[noreturn]] void NaoImplementada(const char* operacao) const;

    TVOZaSAT* fpOwner;
    QString fpModeloStr;

private:
    struct Bibliotecas;
    std::unique_ptr<Bibliotecas> m_bibliotecas;
};

// Makes the driver of a model for its component. The component knows the library drivers; other
// drivers (the MF-e one over the Integrador) register theirs, once, before the model is chosen. A
// registration replaces the one before; an empty function takes it away.
using TVOZaSATFabricaDriver = std::function<std::unique_ptr<TVOZaSATClass>(TVOZaSAT* AOwner)>;
void RegistrarDriverSAT(TVOZaSATModelo modelo, TVOZaSATFabricaDriver fabrica);
// The registered maker; empty when none.
TVOZaSATFabricaDriver FabricaDriverSAT(TVOZaSATModelo modelo);
