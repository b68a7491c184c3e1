#pragma once
// The company's outgoing notes as a plain list (number, series, issue date, customer, total, status):
// "Novo" and "Abrir" open the note's editor for the user who confirmed the access, and "Imprimir
// DANFE de um XML" previews the DANFE of an NF-e file. It stands in for the full list of the outgoing
// notes with their tax-authority operations.
#include <frmModeloConsultaTabelaUnica.h>

class QPushButton;

class TfrmControleNotaFiscalSaida : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    // id_usuario: the user who confirmed the access; the notes created here are his.
    TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario);

    int id_usuario;
    QPushButton* btImprimirDANFEXML;

    void btNovoClick() override;
    void btAbrirRegistroClick() override;
    void btImprimirDANFEXMLClick();

private:
    void AbrirNota(int id);
};

// Asks for an NF-e file and previews its A4 DANFE (printed from the preview); a file that is no NF-e
// says so and prints nothing.
void ImprimirDANFEDeXML(QWidget* dono = nullptr);
