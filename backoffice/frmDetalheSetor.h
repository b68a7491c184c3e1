#pragma once
// The stock sector register ("Setor"): the sector's number and name. Sector 1 of each company is the
// one stock postings use when none is given, and it cannot be deleted.
#include <frmModeloCadastroSimples.h>

class QLineEdit;

class TfrmDetalheSetor : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheSetor(QWidget* sender, int id_setor);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edDescricao = nullptr;

    // Sector 1: "Este registro é reservado pelo sistema e não pode ser excluído!"; any other goes to
    // the register's delete.
    void btExcluirClick();

    void FormShow() override;

protected:
    // The number shown while typing is the next one free; the save draws it again under the
    // company's lock, so two terminals both keep their sectors.
    void NovoRegistro() override;
    void EstadoMudou() override;

private:
    int m_proposto = 0;
};
