#pragma once
// The answer of a payment manager: the raw lines read back (Conteudo) and the fields a dialect's
// mapping (ConteudoToProperty) fills from them. TVOZaTEFDRespTXT maps the plain file dialect of the
// file-exchange managers. Amounts are exact decimals.
#include "VOZaTEFDArquivo.h"
#include "VOZaTEFDTipos.h"

#include <Decimal.h>

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <memory>
#include <vector>

// An owning list of records: Add, Insert, Delete and the indexed Objects.
template <class T>
class TVOZaTEFDListaDona {
public:
    int Count() const { return int(m_itens.size()); }
    T* Objects(int i) const { return m_itens.at(size_t(i)).get(); }
    int Add(std::unique_ptr<T> item)
    {
        m_itens.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int i, std::unique_ptr<T> item) { m_itens.insert(m_itens.begin() + i, std::move(item)); }
    void Delete(int i) { m_itens.erase(m_itens.begin() + i); }
    // Takes the item out of the list, to the caller.
    std::unique_ptr<T> Retirar(int i)
    {
        std::unique_ptr<T> item = std::move(m_itens.at(size_t(i)));
        m_itens.erase(m_itens.begin() + i);
        return item;
    }
    void Clear() { m_itens.clear(); }

protected:
    std::vector<std::unique_ptr<T>> m_itens;
};

struct TVOZaTEFDRespParcela {
    QDate Vencimento;
    plat::Decimal Valor;
    QString NSUParcela;
};
class TVOZaTEFDRespParcelas : public TVOZaTEFDListaDona<TVOZaTEFDRespParcela> {};

// A bank correspondent title (only the CliSiTef dialect fills them).
struct TVOZaTEFDRespCB {
    plat::Decimal Acrescimo;
    QDate DataVencimento;
    QDate DataPagamento;
    plat::Decimal Desconto;
    QString Documento;
    QString NSUCancelamento;
    QString NSUTransacaoCB;
    int TipoDocumento = 0;
    plat::Decimal ValorOriginal;
    plat::Decimal ValorPago;
};
class TVOZaTEFDRespListaCB : public TVOZaTEFDListaDona<TVOZaTEFDRespCB> {
public:
    plat::Decimal TotalTitulos;
    plat::Decimal TotalTitulosNaoPago;
};

// Card data for the fiscal documents.
struct TVOZaTEFDRespNFCeSAT {
    QString CodCredenciadora, Autorizacao, Bandeira, CNPJCredenciadora, DonoCartao, DataExpiracao,
        UltimosQuatroDigitos;
    void Clear() { *this = TVOZaTEFDRespNFCeSAT(); }
};

class TVOZaTEFDResp {
public:
    TVOZaTEFDResp();
    virtual ~TVOZaTEFDResp();
    TVOZaTEFDResp(const TVOZaTEFDResp&) = delete;
    TVOZaTEFDResp& operator=(const TVOZaTEFDResp&) = delete;

    // The most instalments an answer's count field holds (two digits); a count beyond it refuses the
    // whole answer (EVOZaTEFDForaDoLimite) before any instalment is made.
    static constexpr int ParcelasMaximas = 99;

    // Slot 0: the base class approves everything.
    virtual bool GetTransacaoAprovada() const { return true; }
    // Slot 1: the dialect's mapping of Conteudo into the fields; the base maps nothing. A count beyond
    // its field raises EVOZaTEFDForaDoLimite, the fields then half mapped: the answer is of no use.
    virtual void ConteudoToProperty() {}

    bool TransacaoAprovada() const { return GetTransacaoAprovada(); }

    void Clear();
    // Clear, Conteudo.LeArquivo (raises when missing), ConteudoToProperty.
    void LeArquivo(const QString& ANomeArquivo);
    // The source's lines, mapped; then ArqBackup, TipoGP and ViaClienteReduzida of the source.
    void Assign(const TVOZaTEFDResp& ASource);
    TVOZaInformacao* LeInformacao(int AIdentificacao, int ASequencia) { return m_conteudo->LeInformacao(AIdentificacao, ASequencia); }

    TVOZaTEFDArquivo* Conteudo() const { return m_conteudo.get(); }
    TVOZaTEFDRespListaCB* CorrespBancarios() const { return m_correspBancarios.get(); }
    TVOZaTEFDRespParcelas* Parcelas() const { return m_parcelas.get(); }
    QStringList& ImagemComprovante1aVia() { return m_via1; }
    QStringList& ImagemComprovante2aVia() { return m_via2; }
    const QStringList& ImagemComprovante1aVia() const { return m_via1; }
    const QStringList& ImagemComprovante2aVia() const { return m_via2; }
    TVOZaTEFDRespNFCeSAT& NFCeSAT() { return m_nfceSAT; }
    const TVOZaTEFDRespNFCeSAT& NFCeSAT() const { return m_nfceSAT; }

    QString ArqBackup() const { return m_arqBackup; }
    void SetArqBackup(const QString& v) { m_arqBackup = v.trimmed(); }

    // The system's own lines of the content (899-001..003), so that a backup restores them.
    bool CNFEnviado() const { return m_cnfEnviado; }
    void SetCNFEnviado(bool v);
    QString IndiceFPG_ECF() const { return m_indiceFPG_ECF; }
    void SetIndiceFPG_ECF(const QString& v);
    int OrdemPagamento() const { return m_ordemPagamento; }
    void SetOrdemPagamento(int v);

    // Fields filled by the mapping (read by the callers).
    QString Agencia, AgenciaDC, Autenticacao;
    QString ArqRespPendente;
    bool ViaClienteReduzida = false;
    QString Banco, Cheque, ChequeDC, CMC7;
    QString CodigoAutorizacaoTransacao, CodigoOperadoraCelular, Conta, ContaDC;
    QDate DataCheque;
    QDateTime DataHoraTransacaoCancelada, DataHoraTransacaoComprovante, DataHoraTransacaoHost,
        DataHoraTransacaoLocal;
    QDate DataPreDatado;
    QString DocumentoPessoa, Finalizacao, Header;
    int ID = 0;
    int Moeda = 0;
    QString NomeAdministradora, NomeOperadoraCelular, NSU, NSUTransacaoCancelada;
    int NumeroLoteTransacao = 0;
    QString NumeroRecargaCelular;
    int QtdLinhasComprovante = 0;
    int QtdParcelas = 0;
    QString Rede, StatusTransacao, TextoEspecialCliente, TextoEspecialOperador;
    TVOZaTEFDTipo TipoGP = TVOZaTEFDTipo::gpNenhum;
    QChar TipoPessoa = QLatin1Char(' ');
    int TipoTransacao = 0;
    QString Trailer, BIN;
    plat::Decimal ValorTotal, ValorOriginal, ValorRecargaCelular, Saque, Desconto, TaxaServico;
    QString DocumentoVinculado;
    int TipoParcelamento = 0;
    QDate DataVencimento;
    QString Instituicao, ModalidadePagto, ModalidadePagtoDescrita, ModalidadeExtenso, CodigoRedeAutorizada;
    bool Debito = false, Credito = false, Digitado = false;
    TVOZaTEFDRespParceladoPor ParceladoPor = TVOZaTEFDRespParceladoPor::parcNenhum;
    plat::Decimal ValorEntradaCDC;
    QDate DataEntradaCDC;
    TVOZaTEFDRespTipoOperacao TipoOperacao = TVOZaTEFDRespTipoOperacao::opOutras;
    int IdPagamento = 0;
    int IdRespostaFiscal = 0;
    QString SerialPOS, CodigoBandeiraPadrao, Estabelecimento;

protected:
    // For the mappings: the instalment count of the line, bounded by ParcelasMaximas.
    static int ParcelasDe(const TVOZaTEFDLinha& ALinha);
    // For the mappings: the value alone, the content is where it came from.
    void SetCNFEnviadoInterno(bool v) { m_cnfEnviado = v; }
    void SetIndiceFPG_ECFInterno(const QString& v) { m_indiceFPG_ECF = v; }
    void SetOrdemPagamentoInterno(int v) { m_ordemPagamento = v; }

    std::unique_ptr<TVOZaTEFDArquivo> m_conteudo;

private:
    std::unique_ptr<TVOZaTEFDRespListaCB> m_correspBancarios;
    std::unique_ptr<TVOZaTEFDRespParcelas> m_parcelas;
    QStringList m_via1, m_via2;
    TVOZaTEFDRespNFCeSAT m_nfceSAT;
    QString m_arqBackup;
    bool m_cnfEnviado = false;
    QString m_indiceFPG_ECF;
    int m_ordemPagamento = 0;
};

// The plain file dialect of the file-exchange managers.
class TVOZaTEFDRespTXT : public TVOZaTEFDResp {
public:
    // Status 0 (any number of zeros) or "P1" in any case; an empty status is a refusal.
    bool GetTransacaoAprovada() const override;
    void ConteudoToProperty() override;
    bool TrailerOk() const { return !Trailer.isEmpty(); }
};

// The approved responses that wait for their voucher and confirmation.
class TVOZaTEFDRespostasPendentes : public TVOZaTEFDListaDona<TVOZaTEFDResp> {
public:
    // The amount still due on the fiscal receipt, as last computed.
    plat::Decimal SaldoAPagar;
    // Sum of ValorTotal - Saque, to the cent.
    plat::Decimal TotalPago() const;
    // Minus the sum of the discounts, to the cent (the receipt subtotal's discount argument).
    plat::Decimal TotalDesconto() const;
    // SaldoAPagar minus ValorTotal - Saque + Desconto of the responses not yet registered on the
    // fiscal printer (OrdemPagamento 0), to the cent.
    plat::Decimal SaldoRestante() const;
};
