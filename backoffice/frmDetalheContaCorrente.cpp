/*
 * Edits a bank account through bound controls; the form itself adds the list of banks and a zero
 * balance for new records, and leaves reading and saving to its base class.
 */
#include "frmDetalheContaCorrente.h"

#include "GradeCampos.h"

#include <QComboBox>
#include <QLineEdit>

TfrmDetalheContaCorrente::TfrmDetalheContaCorrente(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("contacorrente"), QStringLiteral("id_empresa"),
                                   QStringLiteral("id_contacorrente"), QStringLiteral("id_situacao"), id)
{
    setObjectName(QStringLiteral("frmDetalheContaCorrente"));
    setWindowTitle(QStringLiteral("Cadastro de Conta Corrente"));
    DefinirTamanho(560, 260);
    TGradeCampos g(pnPrincipal, 1);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    edAgencia = g.Texto(QStringLiteral("Agência"), "edAgencia");
    edConta = g.Texto(QStringLiteral("Conta"), "edConta");
    cbBanco = g.Campo<QComboBox>(QStringLiteral("Banco"), "cbBanco");
    edSaldo = g.Texto(QStringLiteral("Saldo"), "edSaldo");
    edObservacao = g.Texto(QStringLiteral("Observação"), "edObservacao");
    edAgencia->setMaxLength(20);
    edConta->setMaxLength(20);
    edObservacao->setMaxLength(100);
    // Banks are read without a company filter, unlike the account itself, whose table is keyed by
    // id_empresa as well. They are loaded before cbBanco is bound, each item carrying id_banco as
    // its data.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select id_banco, banco_descricao from banco order by banco_descricao"));
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        cbBanco->addItem(q.texto(QStringLiteral("banco_descricao")), q.inteiro(QStringLiteral("id_banco")));
    VincularCampo(QStringLiteral("agencia"), edAgencia, QStringLiteral("Agência"), true);
    VincularCampo(QStringLiteral("conta"), edConta, QStringLiteral("Conta"), true);
    VincularCampo(QStringLiteral("id_banco"), cbBanco, QStringLiteral("Banco"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("saldo"), edSaldo, QStringLiteral("Saldo"), true, TTipoValor::Decimal);
    VincularCampo(QStringLiteral("observacao"), edObservacao, QStringLiteral("Observação"));
    Montado();
}

void TfrmDetalheContaCorrente::NovoRegistro()
{
    // The balance is a required field, so a new account starts at a Decimal zero and not at null.
    // fromValue() is needed because Decimal is not one of the types QVariant has a constructor
    // for.
    qrCadastro->definir(QStringLiteral("saldo"), QVariant::fromValue(plat::Decimal()));
}
