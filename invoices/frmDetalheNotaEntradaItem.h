#pragma once
// One line of an incoming invoice ("Nota Fiscal de Entrada - Item"): a product or a raw material with
// its quantity, values, classification and taxes. While the line is edited its total, ICMS, PIS and
// COFINS follow quantity, unit value, discount and expenses; the bases follow too until one is typed
// by hand, and again after a new unit value. "Salvar" and "Cancelar" close it.
#include "NotaEntrada.h"

#include "ModeloDetalheNota.h"

#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class TEdicaoNumero;

class TfrmDetalheNotaEntradaItem : public TfrmModeloDetalheNota {
    Q_OBJECT
public:
    TfrmDetalheNotaEntradaItem(QWidget* sender, int id_nota, int id_tabela);

    int id_nota = 0;
    int regime_empresa = 0;
    QString cfop_nota;
    bool flag_calculando = false;
    bool flag_calcula_bases = false;

    QComboBox* cbTipoItem;
    QLineEdit* edProduto;
    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edEstoque;
    QLineEdit* edMateriaPrima;
    QLineEdit* edUnidade;
    QLineEdit* edSerial;
    QLineEdit* edNumeracao;
    QLineEdit* edNcm;
    QLineEdit* edComplemento;
    QLineEdit* edCst;
    QLineEdit* edCfop;
    QLineEdit* edCsosn;
    QLineEdit* edCstPis;
    QLineEdit* edCstCofins;
    QLineEdit* edCest;
    QLabel* lbCst = nullptr;
    QLabel* lbCfop;
    QLabel* lbCsosn;
    QLabel* lbCstPis;
    QLabel* lbCstCofins;
    QLabel* lbCest;
    QHash<QString, TEdicaoNumero*> numeros;  // by column
    TEdicaoNumero* edSubtotal;
    TEdicaoNumero* edDescontoPerc;

    TEdicaoNumero* numero(const QString& coluna) const { return numeros.value(coluna); }
    // The computation over the editors (only while editing or inserting; the subtotal always).
    void Calcular();
    // A product or raw material chosen by its key (typed or picked).
    void ProdutoMudou();
    void MateriaPrimaMudou();
    void TipoMudou();
    // A code of the classification changed: its description, or the not-found warning.
    void CodigoMudou(QLineEdit* edit);
    void Salvar() override;

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void EstadoMudou() override;

private:
    void mostrarDescricoes();
    void definirTexto(QLineEdit* e, const QString& coluna, const QVariant& v);
    // The columns shown are those from `primeira` on, one per caption; the returned one is the first.
    void buscar(QLineEdit* edit, const QString& sql, const QStringList& legendas, const QString& filtro = {},
                bool produto = false, int primeira = 0);
};
