#pragma once
// The supplier's NF-e XML as an incoming invoice: the document read into four in-memory datasets,
// the supplier, carrier and lines matched against the registers, the missing registers created, and
// the invoice written and posted in one transaction. No widgets: the import form shows these
// datasets and asks the questions. Everything runs for the logged-in company (Projeto.iEmp) on the
// main connection unless another is given.
#include "LancamentoNotaEntrada.h"

#include <Abortar.h>
#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class TNFe;

namespace plat {
class Conexao;
}

namespace nfentrada {

// cdsNotaEntrada: the document's header (one row).
struct TNotaImportada {
    int numero = 0;
    int serie = 0;
    QString fornecedor_cnpj, fornecedor_razao, fornecedor_nome_fantasia;
    QDateTime data_emissao;
    QString cfop, natureza_operacao;
    plat::Decimal valor_icms, valor_base_icms, valor_icms_sub, valor_base_icms_sub, valor_frete, valor_seguro, valor_ipi,
        valor_despesas, valor_desconto, valor_total, valor_produtos, valor_pis, valor_cofins;
    QString chave_autorizacao, info_complementar, cnpj_destinatario;
    QString transportador_cnpj, transportador_razao, transportador_ie, transportador_endereco, transportador_cidade,
        transportador_uf;
    std::optional<int> transp_quantidade_volumes;
    QString transp_numero_volumes, transp_especie, transp_marca;
    std::optional<plat::Decimal> transp_peso_liquido, transp_peso_bruto;
    int transp_modalidade = 0;
    QString transp_placa, transp_placa_uf, transp_rntc;
    QString fornecedor_ie, fornecedor_telefone, fornecedor_cep, fornecedor_logradouro, fornecedor_end_numero,
        fornecedor_end_complemento, fornecedor_bairro, fornecedor_cidade;
    int fornecedor_cod_ibge = 0;
    QString fornecedor_uf, numero_fatura;
    int tipo_pagamento = 0;
    std::optional<int> id_fornecedor_interno, id_transportador_interno;
};

// cdsNotaEntradaItem: one row per line.
struct TItemImportado {
    int item = 0;
    QString codigo, codigo_ean, descricao, ncm, cfop, unidade;
    plat::Decimal quantidade, valor_unitario, valor_total, valor_despesas, valor_seguro, valor_desconto, valor_frete;
    QString cest, complemento_descricao;
    int icms_origem = 0, cst_icms = 0;
    plat::Decimal icms_aliq, valor_icms;
    int cst_pis = 0;
    plat::Decimal valor_base_pis_cofins, pis_aliq, valor_pis;
    int cst_cofins = 0;
    plat::Decimal cofins_aliq, valor_cofins, valor_base_icms, mvast, valor_base_icms_sub, icms_aliq_sub, valor_icms_sub,
        icms_aliq_reducao;
    int csosn = 0;
    QString cod_ref_interno;  // empty for null
    std::optional<int> id_produto_interno;
    bool flag_encontrado = false;
    QString descricao_interna;
    plat::Decimal valor_ipi, valor_base_ipi, ipi_aliq, margem, valor_venda;
    QString tipo_item = QStringLiteral("M");  // "M" product, "C" raw material
    std::optional<int> id_categoria;
};

// cdsDocRef and cdsDuplicata.
struct TDocRefImportado {
    QString tipo_doc;  // "NFE" or "ECF"
    QString chave_nfe;
    std::optional<int> numero_ecf, numero_cupom_ecf;
};
struct TDuplicataImportada {
    QString numero_duplicata;
    QDate data_vencimento;
    plat::Decimal valor;
};

// The limits of a file the import reads.
constexpr qint64 kTamanhoMaximoXML = 10 * 1024 * 1024;

// What a line's code resolves to in the registers; the lookups of one import are kept here.
struct TCacheCadastros {
    struct Registro {
        int id = 0;
        QString descricao;
        plat::Decimal margem;
    };
    QHash<QString, std::optional<Registro>> produtos;     // by mat_004
    QHash<QString, std::optional<Registro>> composicoes;  // by codigo_ref
    QHash<QString, std::optional<QString>> codigos_fornecedor;  // by supplier code: the product's mat_004
    int fornecedor_codigos = -1;  // the supplier the supplier codes were read for
};

class TImportacaoNFeEntrada {
public:
    explicit TImportacaoNFeEntrada(int id_usuario_nota, plat::Conexao* conexao = nullptr);

    int id_usuario_nota = 0;
    bool inserir_custos_impostos_importacao_nfe = false;
    bool CalculandoMargemValorVenda = false;
    int id_nota = 0;

    bool carregada = false;  // a whole document is held
    TNotaImportada cdsNotaEntrada;
    QList<TItemImportado> cdsNotaEntradaItem;
    QList<TDocRefImportado> cdsDocRef;
    QList<TDuplicataImportada> cdsDuplicata;

    // Reads the file into fresh datasets that replace these only when the whole read succeeded;
    // otherwise the error propagates and no document is held. Refuses a missing, empty or too large
    // file, one with a DOCTYPE, and anything but a supplier's NF-e: a root other than NFe or nfeProc
    // of the NF-e namespace, or a model other than 55 (an NFC-e is a consumer's receipt). Of a file
    // of several documents only the first is read.
    void CarregarArquivo(const QString& caminho);
    // The same from the file's bytes.
    void CarregarBytes(const QByteArray& xml);
    // Fills the datasets from a document (the datasets are emptied first). Every text has its
    // control characters made blanks (plat::SemCaracteresControle) and is cut to its column.
    void CarregarNFe(const TNFe& nfe);
    void VerificaFornecedorTransportador();
    void VerificaProdutos(bool ignora_preenchido, TCacheCadastros* cache = nullptr);
    bool CadastrosPendentes(bool& flag_fornecedor, bool& flag_transportador, bool& flag_produtos);

    // Setting a line's register code resolves it (an empty code clears the match).
    void DefinirCodRefInterno(int linha, const QString& codigo, TCacheCadastros* cache = nullptr);
    void DefinirTipoItem(int linha, const QString& tipo);
    // The margin and the sale value of a line, each recomputing the other; false with the message
    // when the value is refused.
    bool DefinirMargem(int linha, const plat::Decimal& margem, QString* erro = nullptr);
    bool DefinirValorVenda(int linha, const plat::Decimal& valor_venda, QString* erro = nullptr);
    // Every line gets the margin of line `linha`; nothing happens when it is zero.
    void AplicarMargemTodos(int linha);
    // An active category of the company, or false (the field is then cleared).
    bool DefinirCategoria(int linha, int id_categoria);
    // The company's active categories by key: a new product whose line names none gets the first.
    QMap<int, QString> CategoriasAtivas() const;
    // Whether the line becomes a new product when the registers are imported.
    static bool ProdutoNovo(const TItemImportado& i) { return !i.flag_encontrado && i.tipo_item == QLatin1String("M"); }

    // Each in one transaction.
    void ImportaFornecedorTransportador();
    void ImportaProdutos();

    // The unit cost stored for a line: valor_unitario, or with the setting valor_unitario + IPI and
    // ICMS-ST per unit, to the cent (halves to even).
    plat::Decimal CustoUnitario(const TItemImportado& i, int linha) const;
    // Another invoice of the matched supplier with this number and series in the year.
    bool NotaDuplicada();
    // Writes the invoice, its lines (numbered 1..n), references and instalments, and posts it, in
    // one transaction; the instalments become payables of `conta` (see LancarNota). The new key
    // (also id_nota). Throws when the note turned out to be a duplicate inside the transaction
    // (ENotaDuplicada), when it has instalments and no account is given nor set as the default
    // (ESemContaPagar), or anything failed; nothing is written then.
    int GravarNota(TResultadoLancamento* lancamento = nullptr, const TContaLancamento& conta = {});

private:
    plat::Conexao* m_conexao;
    void resolver(TItemImportado& i, const QString& codigo, TCacheCadastros& cache);
    // A line matched with what `cache` holds: by its EAN, else (a product of a known supplier) by its
    // supplier code.
    void casar(TItemImportado& i, const std::optional<int>& fornecedor, TCacheCadastros& cache);
    void aplicarMargem(TItemImportado& i, const plat::Decimal& margem);
};

class ENotaDuplicada : public plat::Erro {
public:
    ENotaDuplicada();
};

class ESemContaPagar : public plat::Erro {
public:
    ESemContaPagar();
};

// The line's text cut to a dataset field's size.
QString Cortar(const QString& texto, int tamanho);

}  // namespace nfentrada
