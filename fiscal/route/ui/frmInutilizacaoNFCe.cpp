/*
 * Collects a range of note numbers and asks GerarNFCe to void it. The constructor fills in the
 * series from the company's record, the model from the note type and the current year; the
 * operator supplies the rest. Confirming checks the fields in order and stops at the first
 * problem, and the dialog is confirmed only after Inutilizar reports success.
 */
#include "frmInutilizacaoNFCe.h"

#include <GerarNFCe.h>

#include <Projeto.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Converts a field to int, throwing when it is not a whole number or does not fit: "3000000000"
// consists of digits but exceeds 2147483647. Call it inside the try of btnConfirmarClick, which
// turns the exception into a message.
int numero(const QLineEdit* e)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    if (!ok)
        throw plat::Erro(QStringLiteral("'%1' não é um número inteiro válido.").arg(e->text()));
    return n;
}

}  // namespace

TfrmInutilizacaoNFCe::TfrmInutilizacaoNFCe(QWidget* owner, const QString& tipo_nota) : plat::TDialogo(owner)
{
    setObjectName(QStringLiteral("frmInutilizacaoNFCe"));
    setWindowTitle(QStringLiteral("Inutilizacao de NFe / NFCe"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // One validator, owned by the dialog, serves all the numeric fields. It accepts an empty text,
    // so blank fields are caught on confirmation.
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto campo = [&](const QString& rotulo, bool soDigitos) {
        auto* e = new QLineEdit(this);
        if (soDigitos)
            e->setValidator(digitos);
        f->addRow(rotulo, e);
        return e;
    };
    edAno = campo(QStringLiteral("Ano"), true);
    edModelo = campo(QStringLiteral("Modelo"), true);
    // The model follows from tipo_nota and is not for the operator to edit; setText below still
    // works on a read-only field.
    edModelo->setReadOnly(true);
    edSerie = campo(QStringLiteral("Série"), true);
    edNroInicial = campo(QStringLiteral("Número Inicial"), true);
    edNroFinal = campo(QStringLiteral("Número Final"), true);
    edJustificativa = campo(QStringLiteral("Justificativa"), false);
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    b->addStretch();
    b->addWidget(btnCancelar);
    b->addWidget(btnConfirmar);
    l->addLayout(b);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmInutilizacaoNFCe::Cancelar);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmInutilizacaoNFCe::btnConfirmarClick);

    plat::Consulta q;
    q.definirSQL(QStringLiteral("select serie_nfce, serie_nfe from empresas where emp_001 = :e"));
    q.parametro(QStringLiteral("e"), Projeto.iEmp);
    q.abrir();
    // Anything other than exactly "NFCE" is treated as NF-e, which takes serie_nfe and model 55
    // instead of serie_nfce and 65.
    const bool nfce = tipo_nota == QLatin1String("NFCE");
    // Without a company row the series stays blank, and confirming then asks for it.
    if (!q.vazia())
        edSerie->setText(q.texto(nfce ? QStringLiteral("serie_nfce") : QStringLiteral("serie_nfe")));
    edModelo->setText(nfce ? QStringLiteral("65") : QStringLiteral("55"));
    edAno->setText(QString::number(plat::Hoje().year()));
}

void TfrmInutilizacaoNFCe::btnConfirmarClick()
{
    // Shows the reason and puts the cursor in the field concerned; callers return straight after
    // it, so one problem is reported at a time.
    auto recusar = [&](QLineEdit* e, const QString& texto) {
        plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
        e->setFocus();
    };
    if (edAno->text().trimmed().isEmpty())
        return recusar(edAno, QStringLiteral("Preencha o ano!"));
    if (edModelo->text().trimmed().isEmpty())
        return recusar(edModelo, QStringLiteral("Preencha o modelo!"));
    if (edSerie->text().trimmed().isEmpty())
        return recusar(edSerie, QStringLiteral("Preencha a série!"));
    if (edNroInicial->text().trimmed().isEmpty())
        return recusar(edNroInicial, QStringLiteral("Preencha o número inicial!"));
    if (edNroFinal->text().trimmed().isEmpty())
        return recusar(edNroFinal, QStringLiteral("Preencha o número final!"));
    try {
        // Equal numbers are allowed: 120 to 120 voids a single number, while 120 to 119 is
        // refused.
        if (numero(edNroFinal) < numero(edNroInicial))
            return recusar(edNroFinal, QStringLiteral("O número final não pode ser menor que o núemro inicial!"));
        // Counted without blanks at the ends, so 14 characters are refused and 15 pass.
        if (edJustificativa->text().trimmed().size() < 15)
            return recusar(edJustificativa, QStringLiteral("A justificativa deve ter ao menos 15 caracteres!"));
        GerarNFCe g;
        // The series may come from the database, and setText bypasses the validator, so numero can
        // still reject it here.
        if (g.Inutilizar(edJustificativa->text(), numero(edAno), numero(edModelo), numero(edSerie), numero(edNroInicial),
                         numero(edNroFinal))) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Inutilização efetuada com sucesso!"), plat::Icone::Informacao);
            Confirmar();
            return;
        }
        // A refusal leaves the dialog open with its values, so the operator can correct them and
        // confirm again.
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("Erro ao inutilizar! Código erro NFe: %1\r\n%2").arg(g.codigoRet).arg(g.mensagem),
                              plat::Icone::Aviso);
    } catch (const std::exception& e) {
        // Receives both the conversion errors from numero and whatever Inutilizar throws.
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao inutilizar NFe! Detalhes do erro:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
}
