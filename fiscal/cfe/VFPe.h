#pragma once
// The card-payment validator's messages (VFP-e), carried by the MF-e Integrador: the four requests
// the program sends (announce a payment, report its card, ask the validator's verdict, tell which
// fiscal document settled it) and the four answers it reads back. Amounts are exact decimals; the
// requests' XML is the Integrador's envelope for the component "VFP-e".
#include "VOZaIntegrador.h"

#include <Decimal.h>

#include <QString>

// The validator access key the installation seeds every company row with. A payment announced with
// that key carries its sale total in the validator's own text form ("12,5"), any other key in the
// writer's number form ("12.50"). The program sets it from its installation settings at start-up;
// while it is empty no key counts as the seeded one.
QString ChaveValidadorSemeada();
void DefinirChaveValidadorSemeada(const QString& chave);

// ---- Requests ----------------------------------------------------------------------------------

class TEnviarPagamento {
public:
    TEnviarPagamento() = default;

    // The exchange's session number, set by the call that sends the request.
    int Identificador = 0;
    QString ChaveAcessoValidador;
    QString ChaveRequisicao;
    QString Estabelecimento;
    QString SerialPOS;
    QString CNPJ;
    plat::Decimal IcmsBase;
    plat::Decimal ValorTotalVenda;
    // The terminal's payment options: kept by Clear, so one object serves every payment of a run.
    bool HabilitarMultiplosPagamentos = false;
    bool HabilitarControleAntiFraude = false;
    QString CodigoMoeda;
    bool EmitirCupomNFCE = false;
    QString OrigemPagamento;

    // Empties the payment's own fields; the options above keep their values.
    void Clear();
    // The request's envelope, without indentation.
    QString GetAsXMLString() const;
    // Reads a payment request back from a flat XML (TEnviarPagamentoR).
    void SetAsXMLString(const QString& Value);
};

class TStatusPagamento {
public:
    TStatusPagamento() = default;

    int Identificador = 0;
    QString ChaveAcessoValidador;
    QString CodigoAutorizacao;
    QString Bin;
    QString DonoCartao;
    QString DataExpiracao;
    QString InstituicaoFinanceira;
    int Parcelas = 0;
    QString CodigoPagamento;
    plat::Decimal ValorPagamento;
    qint64 IDFila = 0;
    QString Tipo;
    int UltimosQuatroDigitos = 0;

    void Clear() { *this = TStatusPagamento(); }
    QString GetAsXMLString() const;
};

class TVerificarStatusValidador {
public:
    TVerificarStatusValidador() = default;

    int Identificador = 0;
    QString ChaveAcessoValidador;
    qint64 IDFila = 0;
    QString CNPJ;

    void Clear() { *this = TVerificarStatusValidador(); }
    QString GetAsXMLString() const;
};

class TRespostaFiscal {
public:
    TRespostaFiscal() = default;

    int Identificador = 0;
    QString ChaveAcessoValidador;
    qint64 IDFila = 0;
    QString ChaveAcesso;
    QString Nsu;
    QString NumerodeAprovacao;
    QString Bandeira;
    QString Adquirente;
    QString CNPJ;
    QString ImpressaoFiscal;
    QString NumeroDocumento;

    void Clear() { *this = TRespostaFiscal(); }
    QString GetAsXMLString() const;
};

// ---- Answers -----------------------------------------------------------------------------------
// Each keeps the whole answer text in XML; setting it reads the fields. Clear empties the fields and
// the Integrador's part, never XML.

class TRespostaPagamento {
public:
    TIntegradorResposta IntegradorResposta;
    qint64 IDPagamento = 0;
    QString Mensagem;
    QString StatusPagamento;
    QString Retorno;

    void Clear();
    const QString& XML() const { return m_xml; }
    void SetXML(const QString& Value);

private:
    QString m_xml;
};

class TRespostaVerificarStatusValidador {
public:
    TIntegradorResposta IntegradorResposta;
    QString CodigoAutorizacao;
    QString Bin;
    QString DonoCartao;
    QString DataExpiracao;
    QString InstituicaoFinanceira;
    int Parcelas = 0;
    int UltimosQuatroDigitos = 0;
    QString CodigoPagamento;
    plat::Decimal ValorPagamento;
    qint64 IDFila = 0;
    QString Tipo;
    QString Retorno;

    void Clear();
    const QString& XML() const { return m_xml; }
    void SetXML(const QString& Value);

private:
    QString m_xml;
};

class TRetornoRespostaFiscal {
public:
    TIntegradorResposta IntegradorResposta;
    QString IdRespostaFiscal;

    void Clear();
    const QString& XML() const { return m_xml; }
    void SetXML(const QString& Value);

private:
    QString m_xml;
};

class TRespostaStatusPagamento {
public:
    TIntegradorResposta IntegradorResposta;
    QString Retorno;

    void Clear();
    const QString& XML() const { return m_xml; }
    void SetXML(const QString& Value);

private:
    QString m_xml;
};
