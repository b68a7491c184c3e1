/*
 * Edits an account whose active flag lives in a status column but is shown as a tick box. The
 * other controls are bound to their columns; ckAtivo is not, so EstadoMudou() sets it from the
 * record and AntesGravar() turns it back into a status just before the save.
 */
#include "frmDetalheConta.h"

#include "GradeCampos.h"

#include <QCheckBox>
#include <QLineEdit>

TfrmDetalheConta::TfrmDetalheConta(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("conta"), QStringLiteral("id_empresa"),
                                   QStringLiteral("id_conta"), QStringLiteral("id_situacao"), id)
{
    setObjectName(QStringLiteral("frmDetalheConta"));
    setWindowTitle(QStringLiteral("Cadastro de Contas"));
    DefinirTamanho(560, 260);
    TGradeCampos g(pnPrincipal, 1);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    edDescricao = g.Texto(QStringLiteral("Descrição"), "edDescricao");
    edSigla = g.Texto(QStringLiteral("Sigla"), "edSigla");
    edNivel = g.Texto(QStringLiteral("Nível"), "edNivel");
    ckPagar = new QCheckBox(QStringLiteral("Utiliza em contas a Pagar"), pnPrincipal);
    ckReceber = new QCheckBox(QStringLiteral("Utiliza em contas a Receber"), pnPrincipal);
    ckAtivo = new QCheckBox(QStringLiteral("Ativo"), pnPrincipal);
    ckPagar->setObjectName(QStringLiteral("ckPagar"));
    ckReceber->setObjectName(QStringLiteral("ckReceber"));
    ckAtivo->setObjectName(QStringLiteral("ckAtivo"));
    g.ColocarSozinho(ckPagar);
    g.ColocarSozinho(ckReceber);
    g.ColocarSozinho(ckAtivo);
    edDescricao->setMaxLength(100);
    edSigla->setMaxLength(10);
    edNivel->setMaxLength(100);
    VincularCampo(QStringLiteral("descricao"), edDescricao, QStringLiteral("Descrição"), true);
    VincularCampo(QStringLiteral("sigla"), edSigla, QStringLiteral("Sigla"));
    VincularCampo(QStringLiteral("nivel"), edNivel, QStringLiteral("Nível"));
    VincularCampo(QStringLiteral("b_pagar"), ckPagar, QStringLiteral("Utiliza em contas a Pagar"), false,
                  TTipoValor::Logico);
    VincularCampo(QStringLiteral("b_receber"), ckReceber, QStringLiteral("Utiliza em contas a Receber"), false,
                  TTipoValor::Logico);
    EditsValidacao << ckAtivo;
    Montado();
}

void TfrmDetalheConta::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("b_pagar"), true);
    qrCadastro->definir(QStringLiteral("b_receber"), true);
    // The unbound box has to be ticked here: EstadoMudou() sets it for a row being browsed, not
    // for a new one, and AntesGravar() would save an unticked entry as 0.
    ckAtivo->setChecked(true);
}

// Status 4 alone ticks the box; 0 and 3 both show it empty.
void TfrmDetalheConta::EstadoMudou()
{
    TfrmModeloCadastroBackoffice::EstadoMudou();
    // The box shows the stored status whenever a row is read; while editing it keeps the user's choice.
    if (EstaMontado() && Estado() == TEstado::Navegando && TemRegistro())
        ckAtivo->setChecked(plat::VariantInteiro(qrCadastro->valor(campo_status)) == 4);
}

// A value of 3 counts only when alterado() says it was set during this edit, not when it was
// merely read from the table. Returning then keeps the box's 4 or 0 from overwriting it.
void TfrmDetalheConta::AntesGravar()
{
    // The inactivation of a refused delete has set 3 already, whatever the box says.
    if (qrCadastro->alterado(campo_status) && plat::VariantInteiro(qrCadastro->valor(campo_status)) == 3)
        return;
    qrCadastro->definir(campo_status, ckAtivo->isChecked() ? 4 : 0);
}
