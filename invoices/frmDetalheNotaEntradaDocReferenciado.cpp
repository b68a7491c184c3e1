/*
 * Edits one row of nota_entrada_doc_referenciado, numbered by item within its id_nota_entrada. The
 * constructor creates the widgets and ties each to a column of qrCadastro, then hands over to the
 * base form through Montar. NovoRegistro puts the starting values of a new row into qrCadastro,
 * and AntesGravar tests the values held there, sending the user back to the field at fault.
 */
#include "frmDetalheNotaEntradaDocReferenciado.h"

#include "ApoioFormularios.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Ends in plat::Abort, so callers put no return after it; the focus has to be set before that
// call.
void avisar(const QString& texto, QWidget* foco)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, plat::Icone::Informacao);
    if (foco)
        foco->setFocus();
    plat::Abort();
}

}  // namespace

TfrmDetalheNotaEntradaDocReferenciado::TfrmDetalheNotaEntradaDocReferenciado(QWidget* sender, int nota, int id_tabela)
    : TfrmModeloDetalheNota(sender, QStringLiteral("nota_entrada_doc_referenciado"), QStringLiteral("item"), id_tabela,
                            QStringLiteral("id_nota_entrada"), nota),
      id_nota(nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaEntradaDocReferenciado"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada - Documento Referenciado"));
    DefinirTamanho(560, 220);
    auto* f = new QFormLayout(pnPrincipal);
    cbTipoDoc = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbTipoDoc");
    // The item data, not the label, holds the codes that NovoRegistro sets and AntesGravar
    // compares, so change them together.
    cbTipoDoc->addItem(QStringLiteral("SAT / NFe"), QStringLiteral("NFE"));
    cbTipoDoc->addItem(QStringLiteral("Cupom fiscal (ECF)"), QStringLiteral("ECF"));
    edChave = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edChave");
    edChave->setMaxLength(100);
    edNumeroEcf = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNumeroEcf");
    edNumeroCupom = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNumeroCupom");
    edItem = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edItem");
    edItem->setReadOnly(true);
    f->addRow(QStringLiteral("Tipo de documento refrenciado"), cbTipoDoc);
    f->addRow(QStringLiteral("Chave SAT / NFe / NFCe"), edChave);
    f->addRow(QStringLiteral("Número do ECF"), edNumeroEcf);
    f->addRow(QStringLiteral("Número do Cupom (COO)"), edNumeroCupom);
    f->addRow(QStringLiteral("Item"), edItem);
    // Whether the key or the two receipt numbers are needed depends on the type, so AntesGravar
    // decides that.
    VincularCampo(QStringLiteral("tipo_doc"), cbTipoDoc, QStringLiteral("Tipo de documento refrenciado"), true);
    VincularCampo(QStringLiteral("chave_nfe"), edChave, QStringLiteral("Chave SAT / NFe / NFCe"));
    VincularCampo(QStringLiteral("numero_ecf"), edNumeroEcf, QStringLiteral("Número do ECF"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("numero_cupom_ecf"), edNumeroCupom, QStringLiteral("Número do Cupom (COO)"), false,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("item"), edItem, QStringLiteral("Item"), false, TTipoValor::Inteiro);
    // Runs last, once every field exists and is bound; an id_tabela of 7 passes true, 0 passes
    // false.
    Montar(id_tabela > 0);
}

void TfrmDetalheNotaEntradaDocReferenciado::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("id_nota_entrada"), id_nota);
    qrCadastro->definir(QStringLiteral("tipo_doc"), QStringLiteral("NFE"));
}

// Only the fields of the chosen type are tested: for NFE a key of 43 characters is refused and one
// of 44 passes, while for ECF both numbers must be above zero.
void TfrmDetalheNotaEntradaDocReferenciado::AntesGravar()
{
    const QString tipo = plat::VariantTexto(qrCadastro->valor(QStringLiteral("tipo_doc")));
    if (tipo == QLatin1String("NFE")) {
        if (plat::VariantTexto(qrCadastro->valor(QStringLiteral("chave_nfe"))).size() < 44)
            avisar(QStringLiteral("A chave da NFe/SAT é inválida!"), edChave);
    } else if (tipo == QLatin1String("ECF")) {
        if (plat::VariantInteiro(qrCadastro->valor(QStringLiteral("numero_ecf"))) <= 0)
            avisar(QStringLiteral("Informe o número do ECF!"), edNumeroEcf);
        if (plat::VariantInteiro(qrCadastro->valor(QStringLiteral("numero_cupom_ecf"))) <= 0)
            avisar(QStringLiteral("Informe o número do cupom!"), edNumeroCupom);
    }
}
