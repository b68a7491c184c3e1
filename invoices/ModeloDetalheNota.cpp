/*
 * Turns the register's two remaining buttons into save-and-close and discard-and-close, each run
 * through plat::ExecutarComando. An heir ends its constructor with Montar, which starts the edit
 * only when asked to and when a row exists.
 */
#include "ModeloDetalheNota.h"

#include <Abortar.h>

#include <QPushButton>

TfrmModeloDetalheNota::TfrmModeloDetalheNota(QWidget* sender, const QString& tabela, const QString& nome_campo_chave,
                                             int id_tabela, const QString& nome_campo_chave2, int id_tabela2)
    : TfrmModeloCadastroSimples(sender, tabela, QStringLiteral("id_empresa"), nome_campo_chave, QStringLiteral("id_situacao"),
                                id_tabela, false, true, false, nome_campo_chave2, id_tabela2)
{
    btNovo->hide();
    btEditar->hide();
    btExcluir->hide();
    // Whatever the base connected from these buttons to this object goes first; left in place it
    // would run besides the closing handlers below.
    disconnect(btSalvar, nullptr, this, nullptr);
    disconnect(btCancelar, nullptr, this, nullptr);
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { Salvar(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { Sair(); }); });
}

void TfrmModeloDetalheNota::Montar(bool editar)
{
    RegistroMontado();
    if (editar && TemRegistro())
        btEditarClick();
}

void TfrmModeloDetalheNota::Salvar()
{
    // An abort in here skips Confirmar, so a refused save does not close the dialog.
    btSalvarClick();
    Confirmar();
}

void TfrmModeloDetalheNota::Sair()
{
    btCancelarClick();
    Cancelar();
}
