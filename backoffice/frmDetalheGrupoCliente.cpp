/*
 * Lets the user name a customer group; loading, saving and deleting come from the base register.
 * The constructor binds the single input to its column, and AntesGravar holds back a save without
 * a name.
 */
#include "frmDetalheGrupoCliente.h"

#include "GradeCampos.h"

#include <Abortar.h>

#include <QLineEdit>

TfrmDetalheGrupoCliente::TfrmDetalheGrupoCliente(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("grupocliente"), QStringLiteral("emp_001"),
                                   QStringLiteral("idgrupo"), QStringLiteral("sit_001"), id)
{
    setObjectName(QStringLiteral("frmDetalheGrupoCliente"));
    setWindowTitle(QStringLiteral("Cadastro Grupo de Cliente"));
    DefinirTamanho(520, 170);
    // idgrupo is the table's only key: one numbering for every company.
    chave_por_empresa = false;
    TGradeCampos g(pnPrincipal, 1);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    edNomeGrupo = g.Texto(QStringLiteral("Nome Grupo Cliente"), "edNomeGrupo");
    edNomeGrupo->setMaxLength(60);
    VincularCampo(QStringLiteral("nomegrupo"), edNomeGrupo, QStringLiteral("Nome Grupo Cliente"));
    FecharAposExcluir();
    Montado();
}

void TfrmDetalheGrupoCliente::AntesGravar()
{
    // Trimming makes a name of spaces count as empty, so "   " warns, puts the focus back on the
    // field and aborts the save.
    if (!plat::VariantTexto(qrCadastro->valor(QStringLiteral("nomegrupo"))).trimmed().isEmpty())
        return;
    Avisar(QStringLiteral("Descrição não informada!"));
    edNomeGrupo->setFocus(Qt::OtherFocusReason);
    plat::Abort();
}
