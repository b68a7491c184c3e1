#pragma once
// The readers of the VFP-e answers, and of a payment request kept as a flat XML. Fields are looked
// up anywhere in the text, in any letter case; a field that is missing reads empty or 0. None of
// them fails on what the validator or the Integrador sends.
#include "VFPe.h"

#include <vovLeitor.h>

class TRespostaPagamentoR {
public:
    // The answer is the caller's and must outlive the reader.
    explicit TRespostaPagamentoR(TRespostaPagamento& AOwner) : m_resposta(AOwner) {}
    TRespostaPagamentoR(const TRespostaPagamentoR&) = delete;
    TRespostaPagamentoR& operator=(const TRespostaPagamentoR&) = delete;

    // The caller puts the answer's text into Leitor.Arquivo.
    TLeitor Leitor;
    bool LerXml();

private:
    TRespostaPagamento& m_resposta;
};

class TRespostaVerificarStatusValidadorR {
public:
    explicit TRespostaVerificarStatusValidadorR(TRespostaVerificarStatusValidador& AOwner) : m_resposta(AOwner) {}
    TRespostaVerificarStatusValidadorR(const TRespostaVerificarStatusValidadorR&) = delete;
    TRespostaVerificarStatusValidadorR& operator=(const TRespostaVerificarStatusValidadorR&) = delete;

    TLeitor Leitor;
    bool LerXml();

private:
    TRespostaVerificarStatusValidador& m_resposta;
};

// The validator answers a card report and a fiscal answer either with the Integrador's XML or with
// one plain text (its own identifier of what it recorded): a text naming neither "retorno" nor
// "Integrador" is taken whole.
class TRespostaStatusPagamentoR {
public:
    explicit TRespostaStatusPagamentoR(TRespostaStatusPagamento& AOwner) : m_resposta(AOwner) {}
    TRespostaStatusPagamentoR(const TRespostaStatusPagamentoR&) = delete;
    TRespostaStatusPagamentoR& operator=(const TRespostaStatusPagamentoR&) = delete;

    TLeitor Leitor;
    bool LerXml();

private:
    TRespostaStatusPagamento& m_resposta;
};

class TRetornoRespostaFiscalR {
public:
    explicit TRetornoRespostaFiscalR(TRetornoRespostaFiscal& AOwner) : m_resposta(AOwner) {}
    TRetornoRespostaFiscalR(const TRetornoRespostaFiscalR&) = delete;
    TRetornoRespostaFiscalR& operator=(const TRetornoRespostaFiscalR&) = delete;

    TLeitor Leitor;
    bool LerXml();

private:
    TRetornoRespostaFiscal& m_resposta;
};

// A payment request read back from a flat XML ("identificador", "chaveAcessoValidador", ...): the
// fields it names are replaced, the terminal's payment options keep their values.
class TEnviarPagamentoR {
public:
    explicit TEnviarPagamentoR(TEnviarPagamento& AOwner) : m_pagamento(AOwner) {}
    TEnviarPagamentoR(const TEnviarPagamentoR&) = delete;
    TEnviarPagamentoR& operator=(const TEnviarPagamentoR&) = delete;

    TLeitor Leitor;
    bool LerXml();

private:
    TEnviarPagamento& m_pagamento;
};
