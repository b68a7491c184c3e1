/*
 * Connects the record forms of six catalogue lists to TfrmConsCadastro, and opens the product list
 * and the NCM register directly. The openers go into the table shared by all lists, keyed by form
 * class name, and stay there from the constructor to the destructor of TLigacaoProdutos.
 */
#include "LigacaoProdutos.h"

#include "ListasCadastro.h"
#include "frmConsProduto.h"
#include "frmDetalheCategoria.h"
#include "frmDetalheComposicao.h"
#include "frmDetalheOpcional.h"
#include "frmDetalhePromocao.h"
#include "frmDetalheSetor.h"
#include "frmDetalheUnidade.h"
#include "frmDetalhencm.h"

#include <Modal.h>

namespace programa {

namespace {

// The destructor walks this array, so each name installed in the constructor must also stand here,
// spelled the same.
const char* const kRegistros[] = {"TfrmDetalheUnidade", "TfrmDetalheCategoria", "TfrmDetalheComposicao",
                                  "TfrmDetalheOpcional", "TfrmDetalhePromocao", "TfrmDetalheSetor"};

// Serves the forms built from an owner and a key alone; the form lives on the stack and is gone
// when its modal run ends.
template <class F>
void abrirRegistro(QWidget* dono, int id)
{
    F f(dono, id);
    plat::ExecModal(&f);
}

}  // namespace

void AbrirListaProdutos(QWidget* dono)
{
    TfrmConsProduto f(dono);
    plat::ExecModal(&f);
}

void AbrirCadastroNcm(QWidget* dono)
{
    TfrmDetalhencm f(dono);
    plat::ExecModal(&f);
}

TLigacaoProdutos::TLigacaoProdutos()
{
    using A = TfrmConsCadastro;
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalheUnidade"),
                            [](QWidget* dono, const TListaCadastro&, int id) { abrirRegistro<TfrmDetalheUnidade>(dono, id); });
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalheCategoria"), [](QWidget* dono, const TListaCadastro&, int id) {
        abrirRegistro<TfrmDetalheCategoria>(dono, id);
    });
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalheComposicao"), [](QWidget* dono, const TListaCadastro&, int id) {
        abrirRegistro<TfrmDetalheComposicao>(dono, id);
    });
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalheOpcional"), [](QWidget* dono, const TListaCadastro&, int id) {
        abrirRegistro<TfrmDetalheOpcional>(dono, id);
    });
    // The promotion form takes more constructor arguments than abrirRegistro passes, so it is
    // built in place.
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalhePromocao"), [](QWidget* dono, const TListaCadastro&, int id) {
        TfrmDetalhePromocao f(dono, QStringLiteral("id_promocao"), QStringLiteral("id_situacao"), id, true, true, true);
        plat::ExecModal(&f);
    });
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalheSetor"), [](QWidget* dono, const TListaCadastro&, int id) {
        abrirRegistro<TfrmDetalheSetor>(dono, id);
    });
}

TLigacaoProdutos::~TLigacaoProdutos()
{
    for (const char* registro : kRegistros)
        TfrmConsCadastro::DefinirAbrirRegistro(QString::fromLatin1(registro), {});
}

}  // namespace programa
