#include "LigacaoProdutos.h"

#include "ListasCadastro.h"
#include "TelaEtiquetaProduto.h"
#include "ImportacaoNotaEntrada.h"
#include "MovimentoEstoque.h"
#include "frmConsProduto.h"
#include "frmDetalheCategoria.h"
#include "frmDetalheComposicao.h"
#include "frmDetalheOpcional.h"
#include "frmDetalhePromocao.h"
#include "frmDetalheSetor.h"
#include "frmMovimentoEstoque.h"
#include "frmDetalheUnidade.h"
#include "frmDetalhencm.h"
#include "frmEtiquetaProduto.h"

#include <frmControleNotaFiscalEntradaImportacao.h>

#include <Abortar.h>
#include <Modal.h>

namespace programa {

namespace {

const char* const kRegistros[] = {"TfrmDetalheUnidade", "TfrmDetalheCategoria", "TfrmDetalheComposicao",
                                  "TfrmDetalheOpcional", "TfrmDetalhePromocao", "TfrmDetalheSetor"};

template <class F>
void abrirRegistro(QWidget* dono, int id)
{
    F f(dono, id);
    plat::ExecModal(&f);
}

}  // namespace

struct TLigacaoProdutos::Provisorios {
    struct Movimento : IMovimentoEstoque {
        void Abrir(QWidget* sender, int id, const QString& modo) override
        {
            plat::ExecutarComando([&] { AbrirMovimentoEstoque(sender, id, modo); });
        }
    } movimento;
    // The supplier NF-e import lives with the invoices; the movement screen calls it through its
    // interface.
    struct Importacao : IImportacaoNotaEntrada {
        void Abrir(QWidget* sender, int id_usuario) override
        {
            plat::ExecutarComando([&] {
                TfrmControleNotaFiscalEntradaImportacao f(sender, id_usuario);
                plat::ExecModal(&f);
            });
        }
    } importacao;
    // The label printing of the reports.
    struct Etiqueta : IEtiquetaProduto {
        void Abrir(QWidget* sender) override
        {
            plat::ExecutarComando([&] {
                TfrmEtiquetaProduto f(sender);
                plat::ExecModal(&f);
            });
        }
    } etiqueta;
};

void AbrirListaProdutos(QWidget* dono)
{
    TfrmConsProduto f(dono);
    plat::ExecModal(&f);
}

void AbrirMovimentoEstoque(QWidget* dono, int id, const QString& tipo)
{
    TfrmMovimentoEstoque f(dono, id, tipo);
    plat::ExecModal(&f);
}

void AbrirCadastroNcm(QWidget* dono)
{
    TfrmDetalhencm f(dono);
    plat::ExecModal(&f);
}

TLigacaoProdutos::TLigacaoProdutos() : d(new Provisorios)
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
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalhePromocao"), [](QWidget* dono, const TListaCadastro&, int id) {
        TfrmDetalhePromocao f(dono, QStringLiteral("id_promocao"), QStringLiteral("id_situacao"), id, true, true, true);
        plat::ExecModal(&f);
    });
    A::DefinirAbrirRegistro(QStringLiteral("TfrmDetalheSetor"), [](QWidget* dono, const TListaCadastro&, int id) {
        abrirRegistro<TfrmDetalheSetor>(dono, id);
    });
    if (!MovimentoEstoque())
        DefinirMovimentoEstoque(&d->movimento);
    if (!EtiquetaProduto())
        DefinirEtiquetaProduto(&d->etiqueta);
    if (!ImportacaoNotaEntrada())
        DefinirImportacaoNotaEntrada(&d->importacao);
}

TLigacaoProdutos::~TLigacaoProdutos()
{
    for (const char* registro : kRegistros)
        TfrmConsCadastro::DefinirAbrirRegistro(QString::fromLatin1(registro), {});
    if (MovimentoEstoque() == &d->movimento)
        DefinirMovimentoEstoque(nullptr);
    if (EtiquetaProduto() == &d->etiqueta)
        DefinirEtiquetaProduto(nullptr);
    if (ImportacaoNotaEntrada() == &d->importacao)
        DefinirImportacaoNotaEntrada(nullptr);
    delete d;
}

}  // namespace programa
