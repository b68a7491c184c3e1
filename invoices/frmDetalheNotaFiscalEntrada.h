#pragma once
// The header editor of an incoming invoice ("Nota Fiscal de Entrada"): header, supplier, values,
// lines, referenced documents, instalments, additional information and carrier. The freight and
// insurance are apportioned over the lines and the header's totals follow the lines. A posted
// invoice (state 1) opens read-only.
#include "NotaEntrada.h"

#include "ModeloDetalheNota.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;
class TEdicaoNumero;

class TfrmDetalheNotaFiscalEntrada : public TfrmModeloDetalheNota {
    Q_OBJECT
public:
    TfrmDetalheNotaFiscalEntrada(QWidget* sender, int id_usuario_nota, int id_nota_entrada);

    int id_usuario_nota = 0;

    QLineEdit* edChave = nullptr;
    QLineEdit* edCfop = nullptr;
    QLabel* lbCfop = nullptr;
    QLineEdit* edNumero = nullptr;
    QDateEdit* edEmissao = nullptr;
    QDateEdit* edEntrada = nullptr;
    QLineEdit* edFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLabel* lbCnpjFornecedor = nullptr;
    QLabel* lbEnderecoFornecedor = nullptr;
    QHash<QString, TEdicaoNumero*> valores;  // the header's money columns
    QTabWidget* pcPaginas = nullptr;
    QTableWidget* grdItens = nullptr;
    QTableWidget* grdDocReferenciados = nullptr;
    QTableWidget* grdDuplicatas = nullptr;
    QLineEdit* edNumeroFatura = nullptr;
    QComboBox* cbTipoPagamento = nullptr;
    QPlainTextEdit* meInfoComplementar = nullptr;
    QLineEdit* edTransportador = nullptr;
    QLabel* lbTransportador = nullptr;
    QLabel* lbCnpjTransportador = nullptr;
    QLabel* lbIeTransportador = nullptr;
    QComboBox* cbModalidade = nullptr;
    QLineEdit* edQtdVolumes = nullptr;
    QLineEdit* edNumeroVolumes = nullptr;
    QLineEdit* edEspecie = nullptr;
    QLineEdit* edMarca = nullptr;
    TEdicaoNumero* edPesoLiquido = nullptr;
    TEdicaoNumero* edPesoBruto = nullptr;
    QLineEdit* edPlaca = nullptr;
    QLineEdit* edPlacaUF = nullptr;
    QLineEdit* edRntc = nullptr;
    QList<QWidget*> botoesFilhos;

    // The key of the header; 0 before its first save.
    int IdNota() const;
    void RateiaFreteSeguro();
    void AtualizaTotalNota();
    void ReordenaItensNf(nfentrada::TTabelaNota tabela);
    void FornecedorMudou();
    void TransportadorMudou();
    void CfopMudou();
    void NumeroMudou();
    // The three lists, re-read for the header.
    void AbrirFilhos();
    // "Adicionar", "Alterar" and "Remover" of a list.
    void Adicionar(nfentrada::TTabelaNota tabela);
    void Alterar(nfentrada::TTabelaNota tabela);
    void Remover(nfentrada::TTabelaNota tabela);

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void EstadoMudou() override;

private:
    QTableWidget* grade(nfentrada::TTabelaNota tabela) const;
    int itemAtual(nfentrada::TTabelaNota tabela) const;
    bool gravarParaFilhos(nfentrada::TTabelaNota tabela);
    void abrirEditor(nfentrada::TTabelaNota tabela, int item);
    nfentrada::TCabecalhoRateio cabecalho() const;
    void duplicado();
    bool m_lendo = false;
};
