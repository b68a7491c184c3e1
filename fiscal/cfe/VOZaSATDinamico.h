#pragma once
// The drivers of the SAT device library: its fifteen entry points bound by name from the owner's
// NomeDLL. On x86-64 there is one calling convention, so the two historical drivers (C and Windows
// standard convention) share this one implementation and differ only in the name they show.
#include "VOZaSATClass.h"

class TVOZaSATDinamico : public TVOZaSATClass {
public:
    using TVOZaSATClass::TVOZaSATClass;
    ~TVOZaSATDinamico() override;

    void LoadDLLFunctions() override;
    void UnLoadDLLFunctions() override;

    QByteArray AssociarAssinatura(const QByteArray& CNPJvalue, const QByteArray& assinaturaCNPJs) override;
    QByteArray AtivarSAT(int subComando, const QByteArray& CNPJ, int cUF) override;
    QByteArray AtualizarSoftwareSAT() override;
    QByteArray BloquearSAT() override;
    QByteArray CancelarUltimaVenda(const QByteArray& chave, const QByteArray& dadosCancelamento) override;
    QByteArray ComunicarCertificadoICPBRASIL(const QByteArray& certificado) override;
    QByteArray ConfigurarInterfaceDeRede(const QByteArray& dadosConfiguracao) override;
    QByteArray ConsultarNumeroSessao(int cNumeroDeSessao) override;
    QByteArray ConsultarSAT() override;
    QByteArray ConsultarStatusOperacional() override;
    QByteArray DesbloquearSAT() override;
    QByteArray EnviarDadosVenda(const QByteArray& dadosVenda) override;
    QByteArray ExtrairLogs() override;
    QByteArray TesteFimAFim(const QByteArray& dadosVenda) override;
    QByteArray TrocarCodigoDeAtivacao(const QByteArray& codigoDeAtivacaoOuEmergencia, int opcao,
                                      const QByteArray& novoCodigo) override;

    // Entry points of the library: each returns the library's own buffer, copied at once.
    using TSessao = const char* (*)(int);
    using TSessaoCodigo = const char* (*)(int, const char*);
    using TSessaoCodigoTexto = const char* (*)(int, const char*, const char*);
    using TSessaoCodigoTextoTexto = const char* (*)(int, const char*, const char*, const char*);
    using TAtivarSAT = const char* (*)(int, int, const char*, const char*, int);
    using TConsultarNumeroSessao = const char* (*)(int, const char*, int);
    using TTrocarCodigo = const char* (*)(int, const char*, int, const char*, const char*);

    TSessaoCodigoTextoTexto xSAT_AssociarAssinatura = nullptr;
    TAtivarSAT xSAT_AtivarSAT = nullptr;
    TSessaoCodigo xSAT_AtualizarSoftwareSAT = nullptr;
    TSessaoCodigo xSAT_BloquearSAT = nullptr;
    TSessaoCodigoTextoTexto xSAT_CancelarUltimaVenda = nullptr;
    TSessaoCodigoTexto xSAT_ComunicarCertificadoICPBRASIL = nullptr;
    TSessaoCodigoTexto xSAT_ConfigurarInterfaceDeRede = nullptr;
    TConsultarNumeroSessao xSAT_ConsultarNumeroSessao = nullptr;
    TSessao xSAT_ConsultarSAT = nullptr;
    TSessaoCodigo xSAT_ConsultarStatusOperacional = nullptr;
    TSessaoCodigo xSAT_DesbloquearSAT = nullptr;
    TSessaoCodigoTexto xSAT_EnviarDadosVenda = nullptr;
    TSessaoCodigo xSAT_ExtrairLogs = nullptr;
    TSessaoCodigoTexto xSAT_TesteFimAFim = nullptr;
    TTrocarCodigo xSAT_TrocarCodigoDeAtivacao = nullptr;

private:
    template <typename F>
    void Ligar(const char* nome, F& ponteiro);
    // The session of the command under way and the activation code the owner's event supplies.
    int Sessao() const;
    QByteArray Codigo() const;
};

// The wall time this process has spent inside the device library's entry points so far, in
// nanoseconds: the device's own time, which the benchmark shows apart from the program's.
qint64 TempoNaBibliotecaSATNs();

class TVOZaSATDinamico_cdecl : public TVOZaSATDinamico {
public:
    explicit TVOZaSATDinamico_cdecl(TVOZaSAT* AOwner);
};

class TVOZaSATDinamico_stdcall : public TVOZaSATDinamico {
public:
    explicit TVOZaSATDinamico_stdcall(TVOZaSAT* AOwner);
};
