/*
 * Edits one document that an outgoing note refers to, either a 44-character access key or the two
 * numbers of a fiscal-printer receipt. The constructor ties each editor to its column and then
 * calls Montado; NovoRegistro proposes the type, and AntesGravar picks its checks by the type in
 * the record.
 */
#include "frmDetalheNotaSaidaDocReferenciado.h"

#include <GradeCampos.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TfrmDetalheNotaSaidaDocReferenciado::TfrmDetalheNotaSaidaDocReferenciado(QWidget* sender, int id_nota, int id_tabela)
    : TfrmModeloLinhaNotaSaida(sender, QStringLiteral("nota_saida_doc_referenciado"), id_nota, id_tabela)
{
    setObjectName(QStringLiteral("frmDetalheNotaSaidaDocReferenciado"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída - Documento Referenciado"));
    DefinirTamanho(640, 200);
    TGradeCampos g(pnPrincipal, 2);
    edItem = g.Leitura(QStringLiteral("Item"), "edItem");
    cbTipoDoc = g.Campo<QComboBox>(QStringLiteral("Tipo de documento refrenciado"), "cbTipoDoc");
    // The second argument is the code that NovoRegistro writes and AntesGravar compares, so it has
    // to stay in step with both; the first is only the caption.
    cbTipoDoc->addItem(QStringLiteral("SAT / NFe"), QStringLiteral("NFE"));
    cbTipoDoc->addItem(QStringLiteral("Cupom fiscal (ECF)"), QStringLiteral("ECF"));
    edChaveNFe = g.Texto(QStringLiteral("Chave SAT / NFe / NFCe"), "edChaveNFe", 2);
    edChaveNFe->setMaxLength(100);
    edNumeroECF = g.Texto(QStringLiteral("Número do ECF"), "edNumeroECF");
    edNumeroCupom = g.Texto(QStringLiteral("Número do Cupom (COO)"), "edNumeroCupom");
    VincularCampo(QStringLiteral("item"), edItem, QStringLiteral("Item"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("tipo_doc"), cbTipoDoc, QStringLiteral("Tipo de documento refrenciado"), true);
    VincularCampo(QStringLiteral("chave_nfe"), edChaveNFe, QStringLiteral("Chave SAT / NFe / NFCe"));
    VincularCampo(QStringLiteral("numero_ecf"), edNumeroECF, QStringLiteral("Número do ECF"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("numero_cupom_ecf"), edNumeroCupom, QStringLiteral("Número do Cupom (COO)"), false,
                  TTipoValor::Inteiro);
    edItem->setReadOnly(true);
    Montado();
}

void TfrmDetalheNotaSaidaDocReferenciado::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("tipo_doc"), QStringLiteral("NFE"));
}

void TfrmDetalheNotaSaidaDocReferenciado::AntesGravar()
{
    // Only the length is tested, after trimming: 43 characters are refused, 44 pass, and so does a
    // longer text up to the editor's 100. This branch returns before the receipt numbers, which an
    // NFE line may leave empty.
    if (plat::VariantTexto(qrCadastro->valor(QStringLiteral("tipo_doc"))) == QLatin1String("NFE")) {
        if (plat::VariantTexto(qrCadastro->valor(QStringLiteral("chave_nfe"))).trimmed().size() < 44)
            Recusar(QStringLiteral("A chave da NFe/SAT é inválida!"), edChaveNFe);
        return;
    }
    // A type other than NFE needs both numbers above zero.
    if (plat::VariantInteiro(qrCadastro->valor(QStringLiteral("numero_ecf"))) <= 0)
        Recusar(QStringLiteral("Informe o número do ECF!"), edNumeroECF);
    if (plat::VariantInteiro(qrCadastro->valor(QStringLiteral("numero_cupom_ecf"))) <= 0)
        Recusar(QStringLiteral("Informe o número do cupom!"), edNumeroCupom);
}
