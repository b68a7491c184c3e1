#pragma once
// The stand-ins of the NF-e services until the real ones exist: each answers, in order, the answers a
// test scripted for it, and with none left reports, as a refused call, that the service is not
// available in this version. Nothing leaves the machine.
#include "VOZaNFeWebServices.h"

#include <QList>
#include <QString>

// One scripted answer. A non-empty `erro` makes Executar throw it as a transport failure.
struct TRespostaWebServiceFalsa {
    bool resultado = true;
    int cStat = 0;
    QString xMotivo;
    QString RetWS;
    QString erro;
};

class TNFeWebServiceFalso : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    QList<TRespostaWebServiceFalsa> Respostas;
    // Calls of Executar so far.
    int Execucoes = 0;

    // Msg is the answer's reason; "Serviço <name> não disponível nesta versão." when nothing is left.
    bool Executar() override;
};

class TWebServicesFalsos : public TWebServices {
public:
    TWebServicesFalsos();

    TNFeWebServiceFalso& StatusServico() override { return m_status; }
    TNFeWebServiceFalso& Enviar() override { return m_enviar; }
    TNFeWebServiceFalso& Retorno() override { return m_retorno; }
    TNFeWebServiceFalso& Consulta() override { return m_consulta; }
    TNFeWebServiceFalso& Inutilizacao() override { return m_inutilizacao; }
    TNFeWebServiceFalso& ConsultaCadastro() override { return m_cadastro; }
    TNFeWebServiceFalso& EnvEvento() override { return m_evento; }
    TNFeWebServiceFalso& AdministrarCSCNFCe() override { return m_csc; }
    TNFeWebServiceFalso& DistribuicaoDFe() override { return m_distribuicao; }

private:
    TNFeWebServiceFalso m_status;
    TNFeWebServiceFalso m_enviar;
    TNFeWebServiceFalso m_retorno;
    TNFeWebServiceFalso m_consulta;
    TNFeWebServiceFalso m_inutilizacao;
    TNFeWebServiceFalso m_cadastro;
    TNFeWebServiceFalso m_evento;
    TNFeWebServiceFalso m_csc;
    TNFeWebServiceFalso m_distribuicao;
};
