#pragma once
// "Controle de mesa - Mover": moves an open or pre-closed table sale to a free table. Confirmed, Tag is
// 1 and id_mesa_destino holds the destination's mes_001.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

struct TMesaLivre {
    int id_mesa = 0;  // mes_001
    int nro_mesa = 0; // mes_003
    QString descricao;
};

class TfrmControleMesaJuntarTransferir : public TfrmModelo {
    Q_OBJECT
public:
    // id_usuario_tranferencia: the user who authorised the move (0: the logged-in user). Refuses
    // ("Acesso negado para o usuário %s!", silent abort) unless that user holds b_transferencia_mesa.
    TfrmControleMesaJuntarTransferir(QWidget* sender, int id_venda, int nro_mesa, int modo_tela,
                                     int id_usuario_tranferencia);

    int id_mesa_destino = 0;

    // The origin as read at creation.
    int id_mesa_origem = 0;
    QString nroMesaOrigem;
    QList<TMesaLivre> mesasLivres;

    QLabel* lbMesaOrigem;
    QLabel* lbValorOrigem;
    QLabel* lbStatusOrigem;
    QComboBox* cbMesaDestino;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // The destination chosen in the list (-1: none), as the user picks it.
    void SelecionarDestino(int indice);
    int DestinoSelecionado() const;

    void FormShow() override;
    void btSalvarClick();
    void btCancelarClick();

private:
    void lerOrigem();
    void lerMesasLivres();
    // Reads the free tables again; false (after its message, the dialog closed) when there is none.
    bool carregarMesasLivres();

    int id_venda = 0;
    int nro_mesa = 0;
    int gModoTela = 0;
};
