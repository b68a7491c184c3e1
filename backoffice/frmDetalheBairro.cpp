/*
 * Builds the form for one row of the bairro table and binds the name and the fee to the record
 * kept by the base form. A new record is stamped with the current user and moment in
 * NovoRegistro(). AntesGravar() then checks the record rather than the editors and stops a save
 * that lacks the name or the fee, while AntesExcluir() stops the removal of a district that
 * customers use.
 */
#include "frmDetalheBairro.h"

#include "GradeCampos.h"
#include "RegrasCadastro.h"

#include <Projeto.h>

#include <Abortar.h>

#include <QDateTime>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TfrmDetalheBairro::TfrmDetalheBairro(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("bairro"), QStringLiteral("emp_001"),
                                   QStringLiteral("bai_001"), QStringLiteral("sit_001"), id)
{
    setObjectName(QStringLiteral("frmDetalheBairro"));
    setWindowTitle(QStringLiteral("Cadastro de Bairros"));
    DefinirTamanho(520, 200);
    TGradeCampos g(pnPrincipal, 1);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    edBairro = g.Texto(QStringLiteral("Bairro"), "edBairro");
    edTaxa = g.Texto(QStringLiteral("Taxa"), "edTaxa");
    edBairro->setMaxLength(60);
    // A fee is never negative: the editor takes no minus sign.
    edTaxa->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edTaxa));
    VincularCampo(QStringLiteral("bai_002"), edBairro, QStringLiteral("Bairro"));
    VincularCampo(QStringLiteral("bai_003"), edTaxa, QStringLiteral("Taxa"), false, TTipoValor::Decimal);
    FecharAposExcluir();
    Montado();
}

void TfrmDetalheBairro::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("usu_001_1"), Projeto.iUsuario);
    qrCadastro->definir(QStringLiteral("dat_001_1"), QDateTime::currentDateTime());
}

void TfrmDetalheBairro::AntesGravar()
{
    // A name made only of spaces counts as blank, because the text is trimmed before the test.
    if (plat::VariantTexto(qrCadastro->valor(QStringLiteral("bai_002"))).trimmed().isEmpty()) {
        Avisar(QStringLiteral("Descrição não informada!"));
        edBairro->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    // Only a missing fee is refused: the test is for null, so a fee of 0 passes.
    const QVariant taxa = qrCadastro->valor(QStringLiteral("bai_003"));
    if (!taxa.isValid() || taxa.isNull()) {
        Avisar(QStringLiteral("Taxa não informada!"));
        edTaxa->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
}

// 23503 is the SQLSTATE for a foreign key violation, so this error carries the code the server
// itself would send.
void TfrmDetalheBairro::AntesExcluir()
{
    // No foreign key guards the customers' district: the register refuses as the database would.
    if (cadastro::BairroEmUso(Projeto.iEmp, ChaveAtual()))
        throw plat::ErroBanco(QStringLiteral("O bairro é usado por clientes."), QStringLiteral("23503"));
}
