#pragma once
// The record dialogs of an incoming invoice (header, line, referenced document, instalment): the
// single-record register without its own "Novo", "Editar" and "Excluir", where "Salvar" writes and
// closes and "Cancelar" discards and closes. A row given by its item opens in edit state.
#include <frmModeloCadastroSimples.h>

class TfrmModeloDetalheNota : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmModeloDetalheNota(QWidget* sender, const QString& tabela, const QString& nome_campo_chave, int id_tabela,
                          const QString& nome_campo_chave2 = QString(), int id_tabela2 = 0);

    // "Salvar": writes (a refusal aborts) and closes confirmed.
    virtual void Salvar();
    // "Cancelar": discards and closes.
    void Sair();

protected:
    // Ends the heir's constructor: the new row gets the heir's values, an existing one is edited
    // when `editar`.
    void Montar(bool editar);
};
