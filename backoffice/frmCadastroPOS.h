#pragma once
// "CADASTRO POS": the card-payment POS terminals registered for the MF-e payment messages
// (equipamentospos), one row at a time, read only. The schema updater seeds the first terminal; the
// register adds, changes and deletes none.
#include <frmModelo.h>

#include <Sql.h>

class QLineEdit;
class QPushButton;

class TfrmCadastroPOS : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadastroPOS(QWidget* sender);
    ~TfrmCadastroPOS() override;

    // Every row, by its id.
    plat::Consulta qrPOS;

    QLineEdit* edEquipamentoID;   // "Equipamento ID"
    QLineEdit* edDescricao;       // "Descrição"
    QLineEdit* edEstabelecimento; // "Estabelecimento"
    QLineEdit* edChaveRequisicao; // "Chave Requisição"
    QLineEdit* edEmpresa;         // "Empresa"
    QLineEdit* edSerial;          // "Serial"
    QPushButton* btPrimeiro;
    QPushButton* btAnterior;
    QPushButton* btProximo;
    QPushButton* btUltimo;
    QPushButton* btSair;

    // Moves to the row (clamped to the rows there are) and shows it.
    void IrPara(int linha);
    int Linha() const { return m_linha; }

private:
    void mostrar();
    int m_linha = -1;
};
