#pragma once
// The tax-authority services of the NF-e component as the component and its notes use them: one
// object per service, each run by Executar, with the answer fields they all share. The services
// themselves (requests, SOAP envelopes, answers, polling) are built on the web-service base; until
// they are, the component holds the stand-ins of VOZaNFeWebServicesFalsos.h, which answer only what a
// test scripts and otherwise report that the service is not available.
#include "vovConversaoNFe.h"

#include <vovConversao.h>

#include <QString>

class TNFeWebService {
public:
    TNFeWebService(TLayOut layout, TStatusVOZaNFe status) : m_layout(layout), m_status(status) {}
    virtual ~TNFeWebService() = default;
    TNFeWebService(const TNFeWebService&) = delete;
    TNFeWebService& operator=(const TNFeWebService&) = delete;

    // Which service (its name in the service table is LayOutToServico(Layout())) and the component's
    // activity while it runs.
    TLayOut Layout() const { return m_layout; }
    TStatusVOZaNFe Status() const { return m_status; }

    // The answer of the last call: the authority's status code and reason, the answer document, and
    // the message a caller shows or raises when Executar returns false.
    int cStat = 0;
    QString xMotivo;
    QString RetWS;
    QString Msg;

    // Empties the answer before each use.
    virtual void Clear();
    // One exchange: true when the authority processed the request; false, with Msg set, when it
    // refused it or the service could not run. A transport failure throws EVOZaDFeException.
    virtual bool Executar() = 0;

private:
    TLayOut m_layout;
    TStatusVOZaNFe m_status;
};

// One object per service, owned by the container.
class TWebServices {
public:
    virtual ~TWebServices() = default;
    virtual TNFeWebService& StatusServico() = 0;
    // Authorisation of a batch, and the batch receipt's answer.
    virtual TNFeWebService& Enviar() = 0;
    virtual TNFeWebService& Retorno() = 0;
    // The situation of one note.
    virtual TNFeWebService& Consulta() = 0;
    virtual TNFeWebService& Inutilizacao() = 0;
    virtual TNFeWebService& ConsultaCadastro() = 0;
    virtual TNFeWebService& EnvEvento() = 0;
    virtual TNFeWebService& AdministrarCSCNFCe() = 0;
    virtual TNFeWebService& DistribuicaoDFe() = 0;
};
