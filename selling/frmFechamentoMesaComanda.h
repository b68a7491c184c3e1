#pragma once
// The chooser of the table or tab to pay or to bill: finds the open (8) or pre-closed (21) sale of a
// table number or a tab number, lets the waiter correct the people and cover counts (stored in the
// sale as they are posted), and returns the sale with the two printing choices. The caller shows it
// modally and reads venda_retorno (above 0: a sale was chosen), Resumido and IsDezPorCento.
#include <Modal.h>

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmFechamentoMesaComanda : public plat::TDialogo {
    Q_OBJECT
public:
    // tipo_venda "M" selects "Mesa", any other value "Comanda"; the sale of nro_mesa is looked up at once.
    TfrmFechamentoMesaComanda(QWidget* Sender, int nro_mesa, const QString& tipo_venda);

    // --- the screen ---------------------------------------------------------------------------------
    QLineEdit* edMesaComanda = nullptr;
    QGroupBox* rgTipoVenda = nullptr;  // disabled: "Mesa" (0), "Comanda" (1)
    QRadioButton* rbMesa = nullptr;
    QRadioButton* rbComanda = nullptr;
    QLineEdit* DBEdit1 = nullptr;         // nro_pessoas, "Clientes à Mesa"
    QLineEdit* dbeditCouvertm = nullptr;  // nro_couvert_m
    QLineEdit* dbeditCouvertf = nullptr;  // nro_couvert_f
    QCheckBox* ckb10 = nullptr;           // "Retirar 10%"
    QCheckBox* chboxResumido = nullptr;   // "Imprime Resumido"
    QPushButton* btImprimir = nullptr;    // "Confirma"
    QPushButton* btFechar = nullptr;      // "Cancelar"

    // --- results --------------------------------------------------------------------------------------
    int venda_retorno = 0;
    bool Resumido = false;
    bool IsDezPorCento = false;

    // --- the found sale (qrVenda's row) ----------------------------------------------------------------
    struct TVendaEncontrada {
        int id_venda = 0;
        QVariant id_mesa;
        int nro_mesa = 0;
        QString descricao_mesa;
        QString usu_002;
    };
    bool qrVendaAberta() const { return m_encontrada; }
    const TVendaEncontrada& qrVenda() const { return m_venda; }
    bool emEdicao() const { return m_editando; }

    // --- handlers ---------------------------------------------------------------------------------------
    void FormShow() override;
    void edMesaComandaEnter();  // posts the pending counts first
    void edMesaComandaExit();   // looks the sale up
    void dbeditCouvertmExit();
    void dbeditCouvertfExit();
    void btImprimirClick();
    void btFecharClick();
    // Writes the pending counts into the sale (people below 1 or empty become 1).
    void Postar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void naoEncontrada();
    bool couvertValido(QLineEdit* campo, const QString& mensagem);

    TVendaEncontrada m_venda;
    bool m_encontrada = false;
    bool m_editando = false;
};
