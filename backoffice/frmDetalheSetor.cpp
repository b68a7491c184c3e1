/*
 * Runs the small form for one stock sector, a code and a description, on top of the simple
 * register base. The code is read-only and not bound to a column: NovoRegistro works out a number
 * to propose and EstadoMudou decides whether the stored key or that proposal is shown. Deletion
 * passes through a check of its own before the base carries it out.
 */
#include "frmDetalheSetor.h"

#include "ApoioCadastros.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmDetalheSetor::TfrmDetalheSetor(QWidget* sender, int id_setor)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("setor_estoque"), QStringLiteral("id_empresa"),
                                QStringLiteral("id_setor"), QStringLiteral("id_situacao"), id_setor, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalheSetor"));
    setWindowTitle(QStringLiteral("Setor"));
    auto* layout = new QFormLayout(pnPrincipal);
    edCodigo = cadastros::NovoCampo(layout, QStringLiteral("edCodigo"), QStringLiteral("Código"));
    edCodigo->setReadOnly(true);
    edDescricao = cadastros::NovoCampo(layout, QStringLiteral("edDescricao"), QStringLiteral("Descrição"));
    edDescricao->setMaxLength(50);
    connect(edDescricao, &QLineEdit::returnPressed, this, [this] {
        if (btSalvar->isEnabled())
            btSalvar->setFocus();
    });
    VincularCampo(QStringLiteral("descricao"), edDescricao, QStringLiteral("Descrição"), true);
    // Drops the connections from this button's click to the form before adding the new one;
    // otherwise one click would run the earlier handler as well and bypass the check for the
    // reserved sector.
    disconnect(btExcluir, &QPushButton::clicked, this, nullptr);
    connect(btExcluir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btExcluirClick(); }); });
    DefinirTamanho(420, 140);
    RegistroMontado();
}

void TfrmDetalheSetor::NovoRegistro()
{
    // Shown only: the key stays empty so that the save draws it under the lock.
    plat::Consulta q;
    // Counts within the company: with 7 as the highest key it proposes 8, and with no sectors yet
    // the coalesce gives 1.
    q.definirSQL(QStringLiteral("select coalesce(max(id_setor), 0) + 1 from setor_estoque where id_empresa = :emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    m_proposto = plat::VariantInteiro(q.valor(0));
}

void TfrmDetalheSetor::EstadoMudou()
{
    const QVariant chave = TemRegistro() ? qrCadastro->valor(QStringLiteral("id_setor")) : QVariant();
    // A key in the record wins over the proposal, so the number drawn by the save replaces the one
    // shown before it.
    if (!plat::VariantTexto(chave).isEmpty())
        edCodigo->setText(plat::VariantTexto(chave));
    else if (Estado() == TEstado::Inserindo)
        edCodigo->setText(QString::number(m_proposto));
    else
        edCodigo->clear();
}

void TfrmDetalheSetor::btExcluirClick()
{
    if (!btExcluir->isEnabled() || !TemRegistro())
        return;
    // Sector 1 is refused before the base's deletion starts.
    if (qrCadastro->valor(QStringLiteral("id_setor")).toInt() == 1) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Este registro é reservado pelo sistema e não pode ser excluído!"),
                              plat::Icone::Informacao);
        return;
    }
    TfrmModeloCadastroSimples::btExcluirClick();
}

void TfrmDetalheSetor::FormShow()
{
    TfrmModeloCadastroSimples::FormShow();
    edDescricao->setFocus();
}
