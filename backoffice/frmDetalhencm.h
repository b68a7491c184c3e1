#pragma once
// The NCM register ("CADASTRO DE NCM"): adds codes to the ncm table. Products are checked against
// the tax-rate table, not against this one.
#include <frmModelo.h>

class QLineEdit;
class QPushButton;

class TfrmDetalhencm : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmDetalhencm(QWidget* sender);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edDescricao = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btEditar = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;

    void btNovoClick();
    void btEditarClick();
    void btExcluirClick();
    void btSalvarClick();
    void btCancelarClick();

    // The code saved last since the form opened (what "Excluir" deletes).
    const QString& UltimoSalvo() const { return m_salvo; }

private:
    // Enabled buttons as "NEXSC" (a "-" for a disabled one) and the edits.
    void Botoes(const char* mascara, bool edits);
    void Alerta(const QString& texto);

    QString m_salvo;
};
