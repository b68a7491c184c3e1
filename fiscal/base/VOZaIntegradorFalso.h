#pragma once
// The MF-e Integrador's stand-in until the SAT side brings the real exchange: it keeps every request
// it was given and answers, in order, the answers a test scripted; with none left, a request that
// waits for its answer fails as the Integrador does when nothing comes back.
#include "VOZaDFe.h"

#include <QList>
#include <QStringList>

class TVOZaIntegradorFalso : public TVOZaIntegradorBase {
public:
    // The answers still to come, one list of lines per request.
    QList<QStringList> Roteiro;
    // The parameters of every request sent, in order, and the session number of the last one.
    QList<QStringList> Enviados;
    int Sessao = 0;
    // The component and method of the request being prepared, and "component|method|homologacao"
    // ("1" or "0") of every request sent, in order.
    QString NomeComponente;
    QString Metodo;
    bool Homologacao = false;
    QStringList Metodos;

    void Clear() override;
    QStringList& Parametros() override { return m_parametros; }
    void SetNomeComponente(const QString& nome) override { NomeComponente = nome; }
    void SetMetodo(const QString& metodo, bool homologacao) override
    {
        Metodo = metodo;
        Homologacao = homologacao;
    }
    // Throws EVOZaDFeException "Sem resposta do Integrador" when it waits and nothing is scripted.
    void Enviar(bool aguardarResposta) override;
    const QStringList& Respostas() const override { return m_respostas; }

private:
    QStringList m_parametros;
    QStringList m_respostas;
};
