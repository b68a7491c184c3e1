#pragma once
// The non-fiscal receipt and the table bill: the sale's copy for the customer, laid out in the POS
// printer's tag markup for a 42-column (narrow) or 48-column (wide) printer. Only builds the text;
// the main window prints it or shows it.
#include <Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace plat {
class Consulta;
}

// What the receipt reads of a caller's dataset: a cursor over rows and fields by name (names
// compared without case). Reading a field the dataset lacks throws plat::Erro
// ("Campo \"x\" não encontrado.").
class TConjuntoDados {
public:
    virtual ~TConjuntoDados() = default;
    virtual void primeiro() = 0;
    virtual void proximo() = 0;
    // Past the last row (an empty dataset is at its end at once).
    virtual bool fim() const = 0;
    // The field of the current row; an invalid QVariant past the end.
    virtual QVariant valor(const QString& campo) const = 0;
    virtual QStringList campos() const = 0;

    // True when the dataset has a row; leaves it on its first row.
    bool temLinhas();
};

// An open query of the caller (not owned); the cursor is the query's own.
class TConjuntoConsulta : public TConjuntoDados {
public:
    explicit TConjuntoConsulta(plat::Consulta& consulta) : m_q(consulta) {}
    void primeiro() override;
    void proximo() override;
    bool fim() const override;
    QVariant valor(const QString& campo) const override;
    QStringList campos() const override;

private:
    plat::Consulta& m_q;
};

// Rows held in memory (payment lines being keyed in, a header record built by a screen). Money
// goes in as plat::Decimal, never as double.
class TConjuntoMemoria : public TConjuntoDados {
public:
    explicit TConjuntoMemoria(const QStringList& campos) : m_campos(campos) {}
    // One row, a value per field in the order of the fields (missing values are null).
    void adicionar(const QVariantList& valores);
    int quantidade() const { return int(m_linhas.size()); }

    void primeiro() override { m_linha = 0; }
    void proximo() override;
    bool fim() const override { return m_linha >= m_linhas.size(); }
    QVariant valor(const QString& campo) const override;
    QStringList campos() const override { return m_campos; }

private:
    QStringList m_campos;
    QList<QVariantList> m_linhas;
    qsizetype m_linha = 0;
};

// The rows of another dataset that belong to the current row of a master dataset: those whose
// detail fields equal the master's fields of the same position (numbers compared as numbers). The
// add-ons of the current item follow the item this way. Neither dataset is owned.
class TConjuntoDetalhe : public TConjuntoDados {
public:
    TConjuntoDetalhe(TConjuntoDados& detalhe, TConjuntoDados& mestre, const QStringList& camposDetalhe,
                     const QStringList& camposMestre);
    void primeiro() override;
    void proximo() override;
    bool fim() const override { return m_detalhe.fim(); }
    QVariant valor(const QString& campo) const override { return m_detalhe.valor(campo); }
    QStringList campos() const override { return m_detalhe.campos(); }

private:
    void pularOutros();
    TConjuntoDados& m_detalhe;
    TConjuntoDados& m_mestre;
    QStringList m_camposDetalhe;
    QStringList m_camposMestre;
    QVariantList m_chave;
};

// The company row printed in the receipt's header.
struct TEmpresaCupom {
    QString fantasia;  // emp_003
    QString endereco;  // cep_004
    QString numero;    // emp_007
    QString bairro;    // cep_003
    QString telefone;  // emp_013
};

// Everything one receipt is made of. The datasets are the caller's, read where they stand (dsVenda
// from its current row) and left at their ends.
struct TCupomNaoFiscal {
    TConjuntoDados* dsVenda = nullptr;                // the sale; a pre-closing bill has a row per waiter
    TConjuntoDados* dsDadosCliente = nullptr;         // optional
    TConjuntoDados* dsVendaItem = nullptr;            // items that are not split
    TConjuntoDados* dsVendaItemOpcional = nullptr;    // add-ons of the current item
    TConjuntoDados* dsVendaItemFracionadoRep = nullptr;       // parts of split items, by split group
    TConjuntoDados* dsVendaItemFracionadoOpcional = nullptr;  // add-ons of the current part
    TConjuntoDados* dsParcelasPagamentos = nullptr;   // payment lines
    TConjuntoDados* dsCreceberFiado = nullptr;        // optional: store-credit instalments of the sale
    int variacao_relatorio = 1;  // 1: item lines begin with the description; else with the quantity
    QString mensagem_couvert;
    QString mensagem_final;
    QString mensagem_comanda;
    bool suprimir_cabecalho_rodape_cupom = false;
    QString entregador_delivery;
    bool Pre_Fechamento = false;
    bool finaliza = true;  // false: the sums run over every row of dsVenda (a row per waiter)
    // The record's total, value per person and payment lines hold the cover already (a closing's):
    // it is shown on its own line and added nowhere.
    bool couvert_no_total = false;

    // Supplied by the main window.
    int colunas = 48;
    TEmpresaCupom empresa;
    QString operador;            // the open register's user (OperadorCaixa)
    QString infoDevSistema;      // the software-house line
    QString versao;              // the program's version text
    // sfi_codigo of a payment form of the company (0 when unknown); store-credit is 10.
    std::function<int(int id_formapgto)> codigoFiscalFormaPgto;
};

// The receipt's text, every line ended by CR LF; empty for a width other than 42 or 48. A field
// missing from a dataset throws plat::Erro.
QString MontarCupomNaoFiscal(const TCupomNaoFiscal& cupom);

// The fiscal kind of payment that makes instalments store credit.
inline constexpr int kSfiCrediarioLoja = 10;

// What a preview shows of a text in the tag markup: the markup's tags removed (an unknown tag stays,
// as the printer prints it; text inside "<ignorar_tags>" stays as written), the single and double
// line tags drawn as `colunas` "-" and "=" characters. `tags` are the printer's tag names
// ("<n>", "</linha_simples>" ...).
QString TextoVisualizacaoCupom(const QString& texto, int colunas, const QStringList& tags);
