#pragma once
// A stand-in for the MF-e Integrador, for the tests of the fiscal documents that travel through it:
// it keeps every request it was given and answers, in order, the answers a test scripted; with none
// left, a request fails as the Integrador does when nothing comes back. (The real exchange through
// the folders is TVOZaIntegrador, of the CF-e layer.)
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
    // With AdicionarNumeroSessao the session goes first among the parameters, as the real one puts it.
    // Throws EVOZaDFeException "Sem resposta do Integrador" when nothing is scripted.
    QString Enviar(bool AdicionarNumeroSessao) override;
    const QStringList& Respostas() const override { return m_respostas; }

private:
    QStringList m_parametros;
    QStringList m_respostas;
};
