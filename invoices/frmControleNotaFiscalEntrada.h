#pragma once
// The company's incoming invoices ("Nota Fiscal de Entrada"): filtered by entry or issue date,
// supplier, CFOP and situation; invoices typed in, changed, deleted while not posted, imported from
// the supplier's XML and posted into stock and payables. The creation asks for b_acesso_nfe and is
// abandoned quietly when nobody confirms; that user is the user of everything done from here.
#include "LancamentoNotaEntrada.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace plat {
class Consulta;
}

struct TNotaEntradaLinha {
    int id_nota_entrada = 0;
    int id_fornecedor = 0;
    QString nome_fornecedor;
    int serie = 0;
    int numero = 0;
    QString cfop;
    plat::Decimal valor_total;
    plat::Decimal valor_desconto;
    plat::Decimal valor_base_icms;
    plat::Decimal valor_icms;
    int id_situacao = 0;
    QDate data_entrada;
};

// The list's filter as its controls give it.
struct TFiltroNotaEntrada {
    enum Data { Entrada, Emissao };
    enum Situacao { Todas, EmDigitacao, Lancada };
    int tipo_data = Entrada;
    QDate inicio;
    QDate fim;
    int cod_fornecedor = 0;
    QString cfop;  // empty for no CFOP filter
    int situacao = Todas;
};

// The list query: fixed fragments for the filter, every value bound by VincularFiltroNotaEntrada.
QString SQLNotaEntrada(const TFiltroNotaEntrada& filtro);
void VincularFiltroNotaEntrada(plat::Consulta& q, const TFiltroNotaEntrada& filtro);

class TfrmControleNotaFiscalEntrada : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleNotaFiscalEntrada(QWidget* sender, int id_usuario_nota);

    int id_usuario_nota = 0;
    int cod_fornecedor_filtro = 0;
    int cfop_filtro = 0;
    int id_setor_estoque = 1;
    QList<TNotaEntradaLinha> qrNotaEntrada;

    QComboBox* cbTipoData;   // "Entrada", "Emissão"
    QDateEdit* edInicio;
    QDateEdit* edFim;
    QLineEdit* edFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edCfop;
    QLabel* lbCfop;
    QComboBox* cbSituacao;   // "Todas", "Em digitação", "Lançada"
    QPushButton* btFiltrar;
    QTableWidget* grdNotas;
    QPushButton* btSair;
    QPushButton* btIncluir;
    QPushButton* btExcluir;
    QPushButton* btAlterar;
    QPushButton* btLancarNota;
    QPushButton* btImportarXML;

    TFiltroNotaEntrada Filtro() const;
    void btFiltrarClick();
    void edFornecedorExit();
    void edCfopExit();
    void btBuscaFornecedorClick();
    void btBuscaCfopClick();
    void btIncluirClick();
    void btAlterarClick();
    void btExcluirClick();
    void btLancarNotaClick();
    void btImportarXMLClick();
    // The row under the cursor; null for none.
    const TNotaEntradaLinha* NotaAtual() const;

    // Posts the invoice and tells the user what only the posting knows (no item, no account). true
    // when it was posted. usuario_mov 0 is id_usuario_nota; `conta` as nfentrada::LancarNota takes it.
    // "Lançar Nota" settles the account first (ContaDasDuplicatas).
    bool LancarNota(int id_nota_entrada, int usuario_mov, const nfentrada::TContaLancamento& conta = {});
    void LancarEstoque(const QList<nfentrada::TItemLancamento>& DataSetItens, const QString& Movimento, int usuario_mov);

private:
    void preencher();
};

// The ribbon's "NFE ENTRADA": the list modally; a refused authorisation ends quietly.
void ExecutarControleNotaFiscalEntrada(QWidget* owner);
