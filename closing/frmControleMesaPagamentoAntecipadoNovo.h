#pragma once
// One advance payment of an open sale ("PAGAMENTO ANTECIPADO"): payment form, value and note, posted
// to the open register at once, with a payment receipt on request. Nothing is written before "Salvar".
#include <frmModelo.h>

#include <Decimal.h>
#include <Relatorio.h>

#include <QList>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace apoio {
class TTeclasJanela;
}

namespace fechamento {

struct TFormaPagamentoAntecipado {
    int for_001 = 0;
    QString for_002;
};

class TfrmControleMesaPagamentoAntecipadoNovo : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaPagamentoAntecipadoNovo(QWidget* sender, int id_venda, int id_usuario,
                                            const plat::Decimal& valor_maximo, bool modo_touch);
    ~TfrmControleMesaPagamentoAntecipadoNovo() override;

    int venda = 0;
    int id_usuario = 0;
    plat::Decimal valor_maximo;  // the open balance; refreshed when a write finds it smaller
    bool modo_touch = false;
    QString sCamImpCaixa;
    QString mesa_comanda;  // the sale's label (lbMesa)
    int id_venda_pag_antecipado = 0;  // the row "Salvar" inserted

    // The company's active forms that are neither store credit nor return forms.
    QList<TFormaPagamentoAntecipado> qrListaFormapgto;

    QLabel* lbTitulo;
    QLabel* lbMesa;
    QComboBox* cbFormaPagamento;
    QLineEdit* edValor;
    QLineEdit* edObservacao;
    QWidget* pnTeclado;  // the numeric keypad, in touch mode only
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    void FormShow() override;
    // The value as the field holds it: blank is 0, a negative value its absolute value; false when
    // the text is no number.
    bool valorDigitado(plat::Decimal& valor) const;
    void btSalvarClick();
    void btCancelarClick();
    // A keypad key: its key event goes to the value field.
    void teclaClick(int tecla, const QString& texto);

    // The payment receipt of the sale with the form and value given.
    plat::TRelatorio RepPagAntecipado(const QString& sFormaPag, const plat::Decimal& valor) const;

    // The window's key preview: Enter moves to the next field.
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void montarTeclado();
    void imprimirRecibo(const QString& forma, const plat::Decimal& valor);
    apoio::TTeclasJanela* m_teclas = nullptr;
};

}  // namespace fechamento
