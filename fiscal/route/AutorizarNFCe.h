#pragma once
// The NFC-e builder and transmitter: the sale's data in plain fields and entries, then the note of its
// own NFC-e component filled from them, generated, signed and sent (or, in contingency, signed and
// stored offline), and printed.
#include "NFCe.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class NotaFiscal;

// The wall time, in milliseconds, of each stage of this process's last issue, and the database round
// trips of the stages that talk to it, for the benchmark. `reserva` is the company's lock taken, the
// pending notes resolved, the number drawn and the key put on the sale; `impressao` the receipt;
// `releitura` the authorised text read back for the write-back, before its transaction.
struct TTemposNFCe {
    double carga = 0, reserva = 0, montagem = 0, assinatura = 0, validacao = 0, troca = 0, gravacao = 0, impressao = 0,
           releitura = 0;
    long long idasCarga = 0, idasReserva = 0, idasGravacao = 0;
};
TTemposNFCe& TemposNFCe();

struct TProdutoNFCe {
    QString codigo;
    QString EAN;
    QString descricao;
    QString NCM;
    QString CFOP;
    QString CEST;
    QString unidade;
    plat::Decimal quantidade;
    plat::Decimal unitario;
    QString arredTrunc;
    plat::Decimal descto;
    plat::Decimal outros;
    plat::Decimal total_item;
    plat::Decimal vTrib12741;
    QString infAdic;
    QString ICMS_Origem;
    QString ICMS_CSTCSOSN;
    // What the code's ICMS group carries, as the generator made it: the base (reduced by ICMS_pRedBC
    // where the group has a reduction), the rate and the ICMS on it; a Simples Nacional credit apart.
    plat::Decimal ICMS_vBC, ICMS_Perc, ICMS_Valor, ICMS_pRedBC, ICMS_pCredSN, ICMS_vCredICMSSN;
    QString PIS_CST;
    plat::Decimal PIS_vBC, PIS_Perc, PIS_Valor, PIS_qBC, PIS_vAliqProd;
    plat::Decimal PISST_vBC, PISST_Perc, PISST_Valor, PISST_qBC, PISST_vAliqProd;
    QString COFINS_CST;
    plat::Decimal COFINS_vBC, COFINS_Perc, COFINS_Valor, COFINS_qBC, COFINS_vBCProd, COFINS_vAliqProd;
    plat::Decimal COFINSST_vBC, COFINSST_Perc, COFINSST_Valor, COFINSST_qBC, COFINSST_vAliqProd;
};

struct TPagamentoNFCe {
    int formaPagto = 0;  // the payment form's fiscal code (formapgto.sfi_codigo)
    plat::Decimal valor;
    int admCartao = 999;
    // The payment form's own description (formapgto.for_002), which names a card's brand.
    QString descricaoForma;
};

class AutorizarNFCe {
public:
    // Creates its NFC-e component (and throws what its set-up throws).
    AutorizarNFCe();
    ~AutorizarNFCe();
    AutorizarNFCe(const AutorizarNFCe&) = delete;
    AutorizarNFCe& operator=(const AutorizarNFCe&) = delete;

    TNFCe& NFCe() const { return *FVOZaNFe; }

    QString emit_CNPJ, emit_uf, emit_cod_municip, emit_InscMun, emit_InscEst, emit_razao_social, emit_fantasia, emit_fone;
    int emit_RegTrib = 0;
    int numero_nfce = 0;
    int serie_nfce = 0;
    QString emit_cep, emit_logradouro, emit_numero, emit_complemento, emit_bairro, emit_cidade;
    QString dest_CNPJCPF, dest_Nome;
    QString logradouro, numero, complemento, bairro, municipio, cod_municipio, estado;
    QString cep;  // the consumer's postal code, as typed
    int numeroCaixa = 1;
    QString ambiente = QStringLiteral("P");
    QString infAdicCFe;

    // The consumer's address: all its fields (the postal code with them), or none when logradouro,
    // numero, bairro, municipio or estado is blank; an empty state then takes the company's.
    bool addLocalEntrega(const QString& logradouro, const QString& numero, const QString& complemento, const QString& bairro,
                         const QString& municipio, const QString& estado, const QString& cod_municipio,
                         const QString& cep = {});
    // Refuses (false) a product whose codes the layout does not know, before anything is built; the
    // reason is in Erro().
    bool addProduto(const TProdutoNFCe& produto);
    bool addFormasPagto(const TPagamentoNFCe& pagamento);
    bool addTotais(const plat::Decimal& descSubtotal, const plat::Decimal& acrescSubtotal, const plat::Decimal& vLei12741,
                   const plat::Decimal& totalVenda, const plat::Decimal& TotalEstadual, const plat::Decimal& TotalFederal,
                   const plat::Decimal& TotalMunicipal);
    plat::Decimal TotalProdutos() const;
    const QString& Erro() const { return m_erro; }

    QList<TProdutoNFCe>& Produtos() { return aProdutos; }
    const QList<TPagamentoNFCe>& Pagamentos() const { return aPagto; }
    plat::Decimal totalNotaValor() const { return totalNota; }

    // Fills the note and generates its XML; the access key comes back. Nothing is signed, sent or
    // stored yet.
    QString Montar(bool em_contingencia);
    // In contingency signs, validates and stores the document offline; otherwise signs and validates
    // it and sends it synchronously as batch "1". Throws what the component throws.
    void Transmitir();
    // The authority answered the batch (its status is known), whatever it said.
    bool AutoridadeRespondeu() const;
    // The document went out to the authority (it may hold it).
    bool Enviado() const { return m_enviado; }
    // The note built: after Transmitir its XML is the processed document.
    NotaFiscal& Nota() const;
    // Prints the receipt of the component's note (the one built, or the sale's note found by its
    // query) numero_vias_impressao times, with the tax estimates of the sale this builder was given,
    // stopping silently at the first failure.
    void Imprimir();
    // Empties the component's note list.
    void Limpar();

    QString Chave;
    QString XML;
    int codigoRetorno = -1;
    QString Mensagem;

private:
    std::unique_ptr<TNFCe> FVOZaNFe;
    QList<TProdutoNFCe> aProdutos;
    QList<TPagamentoNFCe> aPagto;
    plat::Decimal descSubtotal, acrescSubtotal, vLei12741, vTribEst, vTribFed, vTribMun, totalVenda, totalNota;
    bool m_contingencia = false;
    bool m_enviado = false;
    QString m_erro;
};
