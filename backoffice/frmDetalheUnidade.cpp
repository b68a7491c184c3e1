/*
 * Shows a unit's name and symbol and ties them to one row of the unidades table, with the row
 * handling left to the base form. The constructor passes the table and its columns to the base,
 * creates the two fields and then binds them, while NovoRegistro() stamps a new row.
 */
#include "frmDetalheUnidade.h"

#include "ApoioCadastros.h"
#include "Projeto.h"

#include <QDateTime>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

TfrmDetalheUnidade::TfrmDetalheUnidade(QWidget* sender, int id_tabela)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("unidades"), QStringLiteral("emp_001"), QStringLiteral("uni_001"),
                                QStringLiteral("sit_001"), id_tabela, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalheUnidade"));
    setWindowTitle(QStringLiteral("Cadastro de Unidade"));
    auto* layout = new QFormLayout(pnPrincipal);
    edUnidade = cadastros::NovoCampo(layout, QStringLiteral("edUnidade"), QStringLiteral("Unidade"));
    edSigla = cadastros::NovoCampo(layout, QStringLiteral("edSigla"), QStringLiteral("Sigla"));
    edUnidade->setMaxLength(15);
    edSigla->setMaxLength(3);
    connect(edUnidade, &QLineEdit::returnPressed, edSigla, [this] { edSigla->setFocus(); });
    // A disabled button cannot take the focus, so Enter on the symbol moves on only while Salvar
    // is enabled.
    connect(edSigla, &QLineEdit::returnPressed, this, [this] {
        if (btSalvar->isEnabled())
            btSalvar->setFocus();
    });
    // The tables that hold a unit's number, each with its own names for the unit and company
    // columns. A new table that stores a unit needs an entry here.
    usos = {{QStringLiteral("materiais"), QStringLiteral("uni_001"), QStringLiteral("emp_001")},
            {QStringLiteral("composicao"), QStringLiteral("id_unidade"), QStringLiteral("id_empresa")}};
    VincularCampo(QStringLiteral("uni_002"), edUnidade, QStringLiteral("Unidade"), true);
    VincularCampo(QStringLiteral("uni_003"), edSigla, QStringLiteral("Sigla"), true);
    DefinirTamanho(420, 140);
    RegistroMontado();
}

void TfrmDetalheUnidade::NovoRegistro()
{
    // The user and time are set only as the row is started; the time is this computer's clock.
    qrCadastro->definir(QStringLiteral("usu_001_1"), Projeto.iUsuario);
    qrCadastro->definir(QStringLiteral("dat_001_1"), QDateTime::currentDateTime());
}

void TfrmDetalheUnidade::FormShow()
{
    TfrmModeloCadastroSimples::FormShow();
    edUnidade->setFocus();
}
