/*
 * Holds one request in two forms: typed members that the getters return, and an owned set of lines
 * that the setters update in step. The caller fills the fields, adds lines that have no setter
 * through GravaInformacao, and takes the result from Conteudo(). Clear empties the lines but
 * leaves most members as they were, so a request that is reused must have its fields set again: a
 * getter's value alone does not prove that its line exists.
 */
#pragma once
// The request being built: setting a field writes its line into the exchange file held in memory,
// which the client writes to disk.
#include "VOZaTEFDArquivo.h"

#include <Decimal.h>

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <memory>

class TVOZaTEFDReq {
public:
    TVOZaTEFDReq();
    ~TVOZaTEFDReq();
    // The request is the sole owner of its content and its converter, so it is passed by reference
    // or pointer.
    TVOZaTEFDReq(const TVOZaTEFDReq&) = delete;
    TVOZaTEFDReq& operator=(const TVOZaTEFDReq&) = delete;

    // Empties the content; ID back to 0 and Header empty (the other stored values stay).
    void Clear();
    // Any other line, written directly.
    void GravaInformacao(int AIdentificacao, int ASequencia, const QString& AInformacao);

    // The request keeps ownership: the pointer is valid while the request lives. Lines changed
    // through it do not update the members behind the getters.
    TVOZaTEFDArquivo* Conteudo() const { return m_conteudo.get(); }

    QString Agencia() const { return m_agencia; }
    void SetAgencia(const QString& v);          // 034-000
    QString AgenciaDC() const { return m_agenciaDC; }
    void SetAgenciaDC(const QString& v);        // 035-000
    QString Banco() const { return m_banco; }
    void SetBanco(const QString& v);            // 033-000
    QString Cheque() const { return m_cheque; }
    void SetCheque(const QString& v);           // 038-000
    QString ChequeDC() const { return m_chequeDC; }
    void SetChequeDC(const QString& v);         // 039-000
    QString CMC7() const { return m_cmc7; }
    void SetCMC7(const QString& v);             // 005-000
    QString Conta() const { return m_conta; }
    void SetConta(const QString& v);            // 036-000
    QString ContaDC() const { return m_contaDC; }
    void SetContaDC(const QString& v);          // 037-000
    QDate DataCheque() const { return m_dataCheque; }
    void SetDataCheque(const QDate& v);         // 008-000
    QDateTime DataHoraTransacaoComprovante() const { return m_dataHoraTransacaoComprovante; }
    void SetDataHoraTransacaoComprovante(const QDateTime& v);  // 022-000 date, 023-000 time
    QString DocumentoPessoa() const { return m_documentoPessoa; }
    void SetDocumentoPessoa(const QString& v);  // 007-000
    QString Finalizacao() const { return m_finalizacao; }
    void SetFinalizacao(const QString& v);      // 027-000
    QString Header() const { return m_header; }
    void SetHeader(const QString& v);           // 000-000
    int ID() const { return m_id; }
    void SetID(int v);                          // 001-000 (0 writes no line)
    int Moeda() const { return m_moeda; }
    void SetMoeda(int v);                       // 004-000, "0" written too
    QString NSU() const { return m_nsu; }
    void SetNSU(const QString& v);              // 012-000, trimmed
    QString Rede() const { return m_rede; }
    void SetRede(const QString& v);             // 010-000
    QChar TipoPessoa() const { return m_tipoPessoa; }
    void SetTipoPessoa(QChar v);                // 006-000
    plat::Decimal ValorTotal() const { return m_valorTotal; }
    void SetValorTotal(const plat::Decimal& v); // 003-000, digits in cents
    // Returns the filtered digits, which may differ from the text given to the setter.
    QString DocumentoVinculado() const { return m_documentoVinculado; }
    void SetDocumentoVinculado(const QString& v);  // 002-000, digits only

private:
    // Writes v as the line of field id with sequence 0; the setters share it.
    void texto(int id, const QString& v);

    QString m_agencia, m_agenciaDC, m_banco, m_cheque, m_chequeDC, m_cmc7, m_conta, m_contaDC;
    std::unique_ptr<TVOZaTEFDArquivo> m_conteudo;
    QDate m_dataCheque;
    QDateTime m_dataHoraTransacaoComprovante;
    QString m_documentoPessoa, m_finalizacao;
    // Working converter for dates, times, amounts and the ID. It keeps no state of the request:
    // each setter loads it and reads its text straight away.
    std::unique_ptr<TVOZaInformacao> m_informacao;
    QString m_header;
    int m_id = 0;
    int m_moeda = 0;
    QString m_nsu, m_rede;
    // A blank means not set; this default is in the member alone, with no line written for it.
    QChar m_tipoPessoa = QLatin1Char(' ');
    plat::Decimal m_valorTotal;
    QString m_documentoVinculado;
};
