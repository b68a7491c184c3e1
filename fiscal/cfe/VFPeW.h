#pragma once
// The writers of the VFP-e requests. Each writes the Integrador's envelope for the component
// "VFP-e": the session number, the method, a constructor carrying the validator access key, then the
// method's parameters in the validator's order. Texts are mandatory fields of 1 to 99 characters for
// the writer base's checks; bad data only adds alerts, the request is still written whole.
#include "VFPe.h"

#include <vovGerador.h>

// The constructor element of a VFP-e method: one parameter, named and valued, inside "Parametros".
class TConstrutor {
public:
    explicit TConstrutor(TGerador& AGerador) : m_gerador(AGerador) {}
    void GerarConstructor(const QString& Nome, const QString& Valor);

private:
    TGerador& m_gerador;
};

// What the four writers share: the writer base and the envelope around their parameters.
class TVFPeW {
public:
    virtual ~TVFPeW() = default;
    TVFPeW(const TVFPeW&) = delete;
    TVFPeW& operator=(const TVFPeW&) = delete;

    TGerador Gerador;
    TGeradorOpcoes& Opcoes() { return Gerador.Opcoes; }

    // The request into Gerador.ArquivoFormatoXML (emptied first); true when no alert was collected.
    bool GerarXml();

protected:
    TVFPeW() = default;

    virtual QString NomeMetodo() const = 0;
    virtual int Identificador() const = 0;
    virtual QString ChaveAcessoValidador() const = 0;
    virtual void GerarParametros() = 0;

    void Texto(const QString& Nome, const QString& valor);
    void Inteiro(const QString& Nome, qint64 valor);
    void Numero(const QString& Nome, const plat::Decimal& valor);
    void Logico(const QString& Nome, bool valor);
};

class TEnviarPagamentoW final : public TVFPeW {
public:
    // The request is the caller's and must outlive the writer.
    explicit TEnviarPagamentoW(const TEnviarPagamento& AOwner) : m_pagamento(AOwner) {}

private:
    const TEnviarPagamento& m_pagamento;
    QString NomeMetodo() const override { return QStringLiteral("EnviarPagamento"); }
    int Identificador() const override { return m_pagamento.Identificador; }
    QString ChaveAcessoValidador() const override { return m_pagamento.ChaveAcessoValidador; }
    void GerarParametros() override;
};

class TStatusPagamentoW final : public TVFPeW {
public:
    explicit TStatusPagamentoW(const TStatusPagamento& AOwner) : m_status(AOwner) {}

private:
    const TStatusPagamento& m_status;
    QString NomeMetodo() const override { return QStringLiteral("EnviarStatusPagamento"); }
    int Identificador() const override { return m_status.Identificador; }
    QString ChaveAcessoValidador() const override { return m_status.ChaveAcessoValidador; }
    void GerarParametros() override;
};

class TVerificarStatusValidadorW final : public TVFPeW {
public:
    explicit TVerificarStatusValidadorW(const TVerificarStatusValidador& AOwner) : m_verificar(AOwner) {}

private:
    const TVerificarStatusValidador& m_verificar;
    QString NomeMetodo() const override { return QStringLiteral("VerificarStatusValidador"); }
    int Identificador() const override { return m_verificar.Identificador; }
    QString ChaveAcessoValidador() const override { return m_verificar.ChaveAcessoValidador; }
    void GerarParametros() override;
};

class TRespostaFiscalW final : public TVFPeW {
public:
    explicit TRespostaFiscalW(const TRespostaFiscal& AOwner) : m_resposta(AOwner) {}

private:
    const TRespostaFiscal& m_resposta;
    QString NomeMetodo() const override { return QStringLiteral("RespostaFiscal"); }
    int Identificador() const override { return m_resposta.Identificador; }
    QString ChaveAcessoValidador() const override { return m_resposta.ChaveAcessoValidador; }
    void GerarParametros() override;
};

// The sale total as the validator's own text takes it: the shortest decimal form, "," before the
// decimals, no thousands separator ("12,5", "12", "-0,75").
QString ValorVFPeTexto(const plat::Decimal& valor);
