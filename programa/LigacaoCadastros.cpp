/*
 * Connects the record forms of nine register lists to TfrmConsCadastro, and opens the user list.
 * The constructor stores one opener per form class name in the table the lists share, and the
 * destructor removes the same names. The object must therefore outlive any use of those lists that
 * is meant to reach the real forms.
 */
#include "LigacaoCadastros.h"

#include "ListasCadastro.h"

#include <frmConsUsuarios.h>
#include <frmDetalheBairro.h>
#include <frmDetalheCliente.h>
#include <frmDetalheCidade.h>
#include <frmDetalheCondicaoPagamento.h>
#include <frmDetalheConta.h>
#include <frmDetalheContaCorrente.h>
#include <frmDetalheFormaPgto.h>
#include <frmDetalheFornecedor.h>
#include <frmDetalheGrupoCliente.h>

#include <Modal.h>

#include <QStringList>

namespace programa {

namespace {

template <class F>
void instalar(const QString& registro)
{
    // The form is a local of the opener, so it is destroyed when the modal run ends, by return or
    // by exception; id 0 asks for a new record.
    TfrmConsCadastro::DefinirAbrirRegistro(registro, [](QWidget* dono, const TListaCadastro&, int id) {
        F f(dono, id);
        plat::ExecModal(&f);
    });
}

const QStringList& registros()
{
    // These names must match the ones the constructor installs: a name missing here would keep its
    // opener after the destructor has run.
    static const QStringList r = {
        QStringLiteral("TfrmDetalheFornecedor"), QStringLiteral("TfrmDetalheBairro"),
        QStringLiteral("TfrmDetalheCidade"),     QStringLiteral("TfrmDetalheConta"),
        QStringLiteral("TfrmDetalheContaCorrente"), QStringLiteral("TfrmDetalheFormaPgto"),
        QStringLiteral("TfrmDetalheCondicaoPagamento"), QStringLiteral("TfrmDetalheCliente"),
        QStringLiteral("TfrmDetalheGrupoCliente")};
    return r;
}

}  // namespace

TLigacaoCadastros::TLigacaoCadastros(TfrmMenu*)
{
    instalar<TfrmDetalheFornecedor>(QStringLiteral("TfrmDetalheFornecedor"));
    instalar<TfrmDetalheBairro>(QStringLiteral("TfrmDetalheBairro"));
    instalar<TfrmDetalheCidade>(QStringLiteral("TfrmDetalheCidade"));
    instalar<TfrmDetalheConta>(QStringLiteral("TfrmDetalheConta"));
    instalar<TfrmDetalheContaCorrente>(QStringLiteral("TfrmDetalheContaCorrente"));
    instalar<TfrmDetalheFormaPgto>(QStringLiteral("TfrmDetalheFormaPgto"));
    instalar<TfrmDetalheCondicaoPagamento>(QStringLiteral("TfrmDetalheCondicaoPagamento"));
    instalar<TfrmDetalheCliente>(QStringLiteral("TfrmDetalheCliente"));
    instalar<TfrmDetalheGrupoCliente>(QStringLiteral("TfrmDetalheGrupoCliente"));
}

TLigacaoCadastros::~TLigacaoCadastros()
{
    // An empty function makes DefinirAbrirRegistro remove the entry.
    for (const QString& r : registros())
        TfrmConsCadastro::DefinirAbrirRegistro(r, {});
}

void AbrirUsuarios(QWidget* dono)
{
    TfrmConsUsuarios f(dono);
    plat::ExecModal(&f);
}

}  // namespace programa
