/*
 * Edits one instalment of an incoming invoice, a row of nota_entrada_duplicata numbered by item
 * within its note. The constructor binds the widgets to the columns, NovoRegistro proposes a due
 * date and the amount still to be covered, and AntesGravar refuses an amount that is not positive.
 * Both methods work on qrCadastro rather than on the widgets.
 */
#include "frmDetalheNotaEntradaDuplicata.h"

#include "ApoioFormularios.h"
#include "EdicaoNumero.h"
#include "NotaEntrada.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmDetalheNotaEntradaDuplicata::TfrmDetalheNotaEntradaDuplicata(QWidget* sender, int nota, int id_tabela)
    : TfrmModeloDetalheNota(sender, QStringLiteral("nota_entrada_duplicata"), QStringLiteral("item"), id_tabela,
                            QStringLiteral("id_nota_entrada"), nota),
      id_nota(nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaEntradaDuplicata"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada - Duplicata"));
    DefinirTamanho(480, 200);
    auto* f = new QFormLayout(pnPrincipal);
    edNumero = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNumero");
    edNumero->setMaxLength(50);
    edItem = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edItem");
    edItem->setReadOnly(true);
    edVencimento = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edVencimento");
    edVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edVencimento->setCalendarPopup(true);
    edValor = apoio::NovoNomeado<TEdicaoNumero>(pnPrincipal, "edValor");
    f->addRow(QStringLiteral("Número Duplicata"), edNumero);
    f->addRow(QStringLiteral("Item"), edItem);
    f->addRow(QStringLiteral("Data Vencimento"), edVencimento);
    f->addRow(QStringLiteral("Valor"), edValor);
    VincularCampo(QStringLiteral("numero_duplicata"), edNumero, QStringLiteral("Número Duplicata"), true);
    VincularCampo(QStringLiteral("item"), edItem, QStringLiteral("Item"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("data_vencimento"), edVencimento, QStringLiteral("Data Vencimento"), true, TTipoValor::Data);
    VincularCampo(QStringLiteral("valor"), edValor, QStringLiteral("Valor"), true, TTipoValor::Decimal);
    // Comes after the bindings, so the base form finds every field in place; true means an
    // existing row was asked for.
    Montar(id_tabela > 0);
}

// The proposed amount is the note's total less what SomaDuplicatas gives for it: with a total of
// 1000.00 and 600.00 already entered, 400.00 is offered.
void TfrmDetalheNotaEntradaDuplicata::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("id_nota_entrada"), id_nota);
    qrCadastro->definir(QStringLiteral("data_vencimento"), plat::Hoje());
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select coalesce(valor_total, 0) as total from nota_entrada where id_nota_entrada = :id and "
                                "id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // coalesce covers a null total, this test a note not found for the company; either way the
    // total counts as zero.
    const plat::Decimal total = q.vazia() ? plat::Decimal() : q.decimal(QStringLiteral("total"));
    qrCadastro->definir(QStringLiteral("valor"), QVariant::fromValue(total - nfentrada::SomaDuplicatas(id_nota)));
}

// Zero is refused as well as negatives, so the proposal for a fully covered note, 0.00, must be
// changed before saving.
void TfrmDetalheNotaEntradaDuplicata::AntesGravar()
{
    if (plat::VariantDecimal(qrCadastro->valor(QStringLiteral("valor"))).sinal() <= 0) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Valor inválido"), plat::Icone::Informacao);
        edValor->setFocus();
        plat::Abort();
    }
}
