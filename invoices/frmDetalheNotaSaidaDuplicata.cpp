/*
 * Edits one instalment of an outgoing note. A new one starts due today with the part of the note's
 * total that no stored instalment covers, and AntesGravar lets through only a value above zero.
 * The proposal is read from the database, so the note's total and the other instalments count as
 * stored there.
 */
#include "frmDetalheNotaSaidaDuplicata.h"

#include <EdicaoNumero.h>
#include <GradeCampos.h>
#include <Projeto.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QLineEdit>
#include <QPushButton>

using plat::Decimal;

TfrmDetalheNotaSaidaDuplicata::TfrmDetalheNotaSaidaDuplicata(QWidget* sender, int id_nota, int id_tabela)
    : TfrmModeloLinhaNotaSaida(sender, QStringLiteral("nota_saida_duplicata"), id_nota, id_tabela)
{
    setObjectName(QStringLiteral("frmDetalheNotaSaidaDuplicata"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída - Duplicata"));
    DefinirTamanho(560, 160);
    TGradeCampos g(pnPrincipal, 2);
    edNumeroDuplicata = g.Texto(QStringLiteral("Número Duplicata"), "edNumeroDuplicata");
    edNumeroDuplicata->setMaxLength(50);
    edItem = g.Leitura(QStringLiteral("Item"), "edItem");
    edDataVencimento = g.Texto(QStringLiteral("Data Vencimento"), "edDataVencimento");
    edValor = new TEdicaoNumero(pnPrincipal, 2, false);
    g.Colocar(QStringLiteral("Valor"), edValor, "edValor");
    VincularCampo(QStringLiteral("numero_duplicata"), edNumeroDuplicata, QStringLiteral("Número Duplicata"), true);
    VincularCampo(QStringLiteral("item"), edItem, QStringLiteral("Item"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("data_vencimento"), edDataVencimento, QStringLiteral("Data Vencimento"), true,
                  TTipoValor::Data);
    VincularCampo(QStringLiteral("valor"), edValor, QStringLiteral("Valor"), true, TTipoValor::Decimal);
    edItem->setReadOnly(true);
    Montado();
}

void TfrmDetalheNotaSaidaDuplicata::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("data_vencimento"), plat::Hoje());
    // The rest of the note's total not yet in instalments.
    plat::Consulta q;
    // Both coalesces turn a null into 0: without the inner one a note with no instalments would
    // give a null rest, since a sum over no rows is null. A total of 1000.00 with instalments of
    // 300.00 and 300.00 proposes 400.00; a note already covered proposes 0.
    q.definirSQL(QStringLiteral(
        "select coalesce(n.valor_total, 0) - coalesce((select sum(d.valor) from nota_saida_duplicata d "
        "where d.id_nota_saida = n.id_nota_saida and d.id_empresa = n.id_empresa), 0) as resto "
        "from nota_saida n where n.id_nota_saida = :id and n.id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id_nota());
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    qrCadastro->definir(QStringLiteral("valor"), QVariant::fromValue(q.vazia() ? Decimal() : q.decimal(QStringLiteral("resto"))));
}

void TfrmDetalheNotaSaidaDuplicata::AntesGravar()
{
    // A proposed rest of zero or below is stopped here unless the user types another value.
    if (plat::VariantDecimal(qrCadastro->valor(QStringLiteral("valor"))) > Decimal())
        return;
    Recusar(QStringLiteral("Valor inválido"), edValor);
}
