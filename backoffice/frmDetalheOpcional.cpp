/*
 * Edits an optional item's description and price on top of the simple register base. The
 * constructor builds and binds the two fields, and AntesGravar refuses a negative price before the
 * base goes on to save.
 */
#include "frmDetalheOpcional.h"

#include "ApoioCadastros.h"

#include <Abortar.h>
#include <Decimal.h>
#include <Mensagens.h>

#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>

TfrmDetalheOpcional::TfrmDetalheOpcional(QWidget* sender, int id_tabela)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("opcional"), QStringLiteral("id_empresa"),
                                QStringLiteral("id_opcional"), QStringLiteral("id_situacao"), id_tabela, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalheOpcional"));
    setWindowTitle(QStringLiteral("Cadastro de Opcional"));
    auto* layout = new QFormLayout(pnPrincipal);
    edDescricao = cadastros::NovoCampo(layout, QStringLiteral("edDescricao"), QStringLiteral("Descrição"));
    edValor = cadastros::NovoCampo(layout, QStringLiteral("edValor"), QStringLiteral("Valor"));
    edDescricao->setMaxLength(100);
    usos = {{QStringLiteral("vendaitemopcional"), QStringLiteral("id_opcional"), QStringLiteral("id_empresa")}};
    VincularCampo(QStringLiteral("descricao"), edDescricao, QStringLiteral("Descrição"));
    // Bound as Decimal, so the record holds a number that AntesGravar can compare.
    VincularCampo(QStringLiteral("valor"), edValor, QStringLiteral("Valor"), false, TTipoValor::Decimal);
    DefinirTamanho(480, 140);
}

void TfrmDetalheOpcional::AntesGravar()
{
    // Zero passes, so an optional may be free of charge; -1 warns, returns the focus to Valor and
    // aborts the save.
    if (plat::VariantDecimal(qrCadastro->valor(QStringLiteral("valor"))) < plat::Decimal(0)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("O valor do campo Valor não é válido!"),
                              plat::Icone::Aviso);
        edValor->setFocus();
        plat::Abort();
    }
}
