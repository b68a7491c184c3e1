#pragma once
// The company's incoming invoices as a plain list (number, supplier, issue date, total, posted or
// not), "Novo" and "Abrir" opening the header editor with the user who confirmed b_acesso_nfe. The
// posting and the XML import of the full invoice list come later.
#include <frmModeloConsultaTabelaUnica.h>

class TfrmControleNotaFiscalEntrada : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    TfrmControleNotaFiscalEntrada(QWidget* sender, int id_usuario_nota);

    int id_usuario_nota = 0;

    void btNovoClick() override;
    void btAbrirRegistroClick() override;
    void AbrirNota(int id_nota_entrada);
};

// The ribbon's "NFE ENTRADA": asks for b_acesso_nfe and shows the list modally; a refusal ends quietly.
void ExecutarControleNotaFiscalEntrada(QWidget* owner);
