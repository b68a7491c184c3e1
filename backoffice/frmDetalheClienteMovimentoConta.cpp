/*
 * Takes a manual credit or debit for a customer's account from a small dialog and posts it. The
 * dialog works with "C" and "D" while the posting function works with "E" and "S", and
 * btConfirmaClick translates between them. The amount and the reason are checked before any
 * database work starts. A refused debit hands back balance and limit through the output arguments,
 * from which the message is built, and the dialog stays open.
 */
#include "frmDetalheClienteMovimentoConta.h"

#include "GradeCampos.h"

#include <PostagensVenda.h>
#include <Projeto.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString dinheiro(const plat::Decimal& v)
{
    // The sign goes before the currency symbol and the number is formatted without it: -12.5
    // becomes "-R$ 12,50".
    return (v.sinal() < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + (v.sinal() < 0 ? -v : v).paraTextoBrasil(2);
}

}  // namespace

bool LancarMovimentoContaCliente(int id_empresa, int id_cliente, int id_usuario, const QString& tipo_movimento,
                                 const plat::Decimal& valor, const QString& observacao, plat::Decimal& saldo,
                                 plat::Decimal& limite, plat::Conexao* conexao)
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    plat::Consulta trava(c);
    // The result is never read; the query runs for its row lock, which lasts until the transaction
    // ends. It must come before the limit check, or two postings could both pass on the same
    // balance.
    trava.definirSQL(QStringLiteral("select cli_001 from clientes where emp_001 = :id_empresa and cli_001 = :id "
                                    "for update"));
    trava.parametro(QStringLiteral("id_empresa"), id_empresa);
    trava.parametro(QStringLiteral("id"), id_cliente);
    trava.abrir();
    // Anything but "E" or "e" counts as a debit, so an unexpected type still goes through the
    // limit check.
    const bool debito = tipo_movimento.toUpper() != QLatin1String("E");
    // A credit skips the check and leaves saldo and limite as the caller passed them. A refusal
    // returns before confirmar().
    if (debito && !VerificarLimiteCredito(saldo, limite, id_cliente, id_empresa, valor, c))
        return false;
    // The same connection c is passed on, which keeps the entry inside the locked transaction.
    MovimentarContaCliente(id_empresa, id_cliente, id_usuario, valor, debito ? QStringLiteral("S") : QStringLiteral("E"),
                           observacao, QDateTime::currentDateTime(), 0, false, 0, true, c);
    t.confirmar();
    return true;
}

QString MensagemSaldoInsuficiente(const plat::Decimal& saldo, const plat::Decimal& limite)
{
    return QStringLiteral("O cliente não possui saldo suficente!\r\nSaldo: ") + dinheiro(saldo)
        + QStringLiteral("\r\nLimite: ") + dinheiro(limite);
}

TfrmDetalheClienteMovimentoConta::TfrmDetalheClienteMovimentoConta(QWidget* sender, int id, const QString& tipo)
    : TfrmModelo(sender), id_cliente(id), tipo_movimento(tipo.toUpper())
{
    setObjectName(QStringLiteral("frmDetalheClienteMovimentoConta"));
    setWindowTitle(QStringLiteral("Cliente - Movimento de Conta"));
    DefinirTamanho(460, 260);
    TGradeCampos g(pnPrincipal, 1);
    cbTipo = g.Campo<QComboBox>(QStringLiteral("Tipo de Movimento"), "cbTipo");
    cbTipo->addItem(QStringLiteral("Débito"), QStringLiteral("D"));
    cbTipo->addItem(QStringLiteral("Crédito"), QStringLiteral("C"));
    // The combo only displays the type: it is disabled, and btConfirmaClick reads tipo_movimento
    // instead.
    cbTipo->setCurrentIndex(tipo_movimento == QLatin1String("C") ? 1 : 0);
    cbTipo->setEnabled(false);
    edValor = g.Texto(QStringLiteral("Valor"), "edValor");
    edObservacoes = g.Campo<QPlainTextEdit>(QStringLiteral("Observações"), "edObservacoes");
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

void TfrmDetalheClienteMovimentoConta::FormShow()
{
    TfrmModelo::FormShow();
    edValor->setFocus(Qt::OtherFocusReason);
}

void TfrmDetalheClienteMovimentoConta::keyPressEvent(QKeyEvent* e)
{
    // Key_Enter is the one on the numeric keypad. In the notes field Qt's editor uses Enter for a
    // new line.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        plat::ExecutarComando([this] { btConfirmaClick(); });
        return;
    }
    TfrmModelo::keyPressEvent(e);
}

void TfrmDetalheClienteMovimentoConta::btConfirmaClick()
{
    bool ok = false;
    // Rounding comes before the sign test, so "0,004" turns into zero and is refused.
    const plat::Decimal valor = plat::Decimal::deTextoBrasil(edValor->text().trimmed(), &ok).arredondado(2);
    if (!ok || valor.sinal() <= 0) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"), plat::Icone::Informacao);
        edValor->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    const QString motivo = edObservacoes->toPlainText();
    // Blanks alone are no reason, but the text is posted as typed, untrimmed.
    if (motivo.trimmed().isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Informe o motivo do lançamento!"),
                              plat::Icone::Informacao);
        edObservacoes->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    plat::Decimal saldo, limite;
    if (!LancarMovimentoContaCliente(Projeto.iEmp, id_cliente, Projeto.iUsuario,
                                     tipo_movimento == QLatin1String("C") ? QStringLiteral("E") : QStringLiteral("S"),
                                     valor, motivo, saldo, limite)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), MensagemSaldoInsuficiente(saldo, limite), plat::Icone::Aviso);
        plat::Abort();
    }
    // Reached only after a successful post, because each failure above ends in Abort.
    Confirmar();
}
