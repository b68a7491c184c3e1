#pragma once
// The dialogs of one line of an outgoing note (item, referenced document, instalment): the row read by
// note, company and line number, a new line numbered after the note's highest; "Salvar" saves and
// closes, "Cancelar" drops and closes. An existing line opens in editing.
#include <frmModeloCadastroSimples.h>

// Enter moves to the next field of the window, as Tab does; on a button it presses it, and inside a
// memo or a grid it keeps its own meaning.
void LigarEnterComoTab(QWidget* janela);

class TfrmModeloLinhaNotaSaida : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmModeloLinhaNotaSaida(QWidget* sender, const QString& tabela, int id_nota, int id_tabela);

    int id_nota() const { return m_nota; }
    bool EmEdicao() const { return Estado() == TEstado::Editando || Estado() == TEstado::Inserindo; }

    void btSalvarClick();
    void btCancelarClick();

protected:
    // Ends the heir's constructor: a new line gets the heir's defaults, an existing one starts editing.
    void Montado();
    // Checks of the heir before the base's save (required fields and AntesGravar come after).
    virtual void AntesSalvar() {}
    // A check that failed: the message, the focus on the editor and a silent abort.
    static void Recusar(const QString& texto, QWidget* foco);

private:
    int m_nota;
    int m_linha;
};
