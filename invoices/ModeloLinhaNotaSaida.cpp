/*
 * Adapts the single-record register to one line of an outgoing note. The constructor replaces the
 * base's button handlers, Montado puts an existing line into edit, and a save passes through the
 * heir's AntesSalvar and then the base's save before the dialog accepts. A failed check goes
 * through Recusar, whose abort ends the save.
 */
#include "ModeloLinhaNotaSaida.h"

#include <ApoioFormularios.h>

#include <Abortar.h>
#include <Mensagens.h>

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

void LigarEnterComoTab(QWidget* janela)
{
    new apoio::TTeclasJanela(janela, [janela](QWidget* campo, QKeyEvent* e) {
        if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || campo == janela
            || qobject_cast<QPushButton*>(campo) || qobject_cast<QPlainTextEdit*>(campo)
            || qobject_cast<QAbstractItemView*>(campo))
            return false;
        return apoio::FocarProximoCampo(janela);
    });
}

TfrmModeloLinhaNotaSaida::TfrmModeloLinhaNotaSaida(QWidget* sender, const QString& tabela, int id_nota, int id_tabela)
    : TfrmModeloCadastroSimples(sender, tabela, QStringLiteral("id_empresa"), QStringLiteral("item"),
                                QStringLiteral("id_situacao"), id_tabela, false, false, false,
                                QStringLiteral("id_nota_saida"), id_nota),
      m_nota(id_nota),
      m_linha(id_tabela)
{
    disconnect(btSalvar, &QPushButton::clicked, this, nullptr);
    disconnect(btCancelar, &QPushButton::clicked, this, nullptr);
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btCancelarClick(); }); });
    LigarEnterComoTab(this);
}

void TfrmModeloLinhaNotaSaida::Montado()
{
    RegistroMontado();
    // A line number above 0 means an existing line. The state test leaves a row that is already
    // being inserted or edited as it is.
    if (m_linha > 0 && Estado() == TEstado::Navegando && TemRegistro()) {
        qrCadastro->editar();
        MudouEstado();
    }
}

void TfrmModeloLinhaNotaSaida::Recusar(const QString& texto, QWidget* foco)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, plat::Icone::Informacao);
    if (foco && foco->isEnabled() && foco->isVisible())
        foco->setFocus(Qt::OtherFocusReason);
    plat::Abort();
}

void TfrmModeloLinhaNotaSaida::btSalvarClick()
{
    if (!EmEdicao())
        return;
    LerEditores();
    // Comes before the base's save, so an abort from Recusar in here leaves the row unsaved.
    AntesSalvar();
    TfrmModeloCadastroSimples::btSalvarClick();
    // Only a return to browsing counts as saved; in another state the dialog stays open. Tag is
    // set before accept so the caller finds it when the dialog returns.
    if (Estado() == TEstado::Navegando) {
        Tag = 1;
        accept();
    }
}

void TfrmModeloLinhaNotaSaida::btCancelarClick()
{
    if (EmEdicao())
        qrCadastro->cancelar();
    reject();
}
