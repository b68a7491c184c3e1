/*
 * Collects card payment details in five text fields and inserts them as one row of
 * PagamentoRealizadoVFPe. InformarCartaoVFPe is the entry point: it hands the payment's id and
 * amount to Definir, runs the dialog modally and reports whether it was accepted. The fields come
 * from the local helper Campo, which ties a label to its edit through a dynamic property, and
 * Rotulo follows that tie back when Colocar lays them out. The insert happens inside btnOkClick,
 * before the dialog closes.
 */
#include "frmPagamentoVFPe.h"

#include <PagamentoVFPe.h>
#include <Sql.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The card row's text columns hold 20 characters; a longer entry could never be recorded.
constexpr int kLarguraTexto = 20;

// Creates an edit and its label. somenteDigitos, when given, is the regular expression that limits
// typing; without it any text up to maximo characters is accepted.
QLineEdit* Campo(QWidget* pai, const char* nome, const QString& rotulo, const QString& dica, int maximo,
                 const char* somenteDigitos = nullptr)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setToolTip(dica);
    e->setMaxLength(maximo);
    // The patterns used here start at zero repetitions, so an empty field stays acceptable. The
    // validator is a child of the edit and is deleted with it.
    if (somenteDigitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(somenteDigitos)), e));
    auto* l = new QLabel(rotulo, pai);
    l->setObjectName(QString::fromLatin1(nome) + QStringLiteral("Rotulo"));
    l->setBuddy(e);
    // Stored as QObject* because Rotulo reads the property back with that exact type; storing a
    // QLabel* would need both sides changed. The name "rotulo" must match there as well.
    e->setProperty("rotulo", QVariant::fromValue(static_cast<QObject*>(l)));
    return e;
}

// Puts the label directly above its edit in one grid cell. The edit must come from Campo,
// otherwise Rotulo has no label to return.
void Colocar(QGridLayout* g, QLineEdit* e, int linha, int coluna)
{
    auto* caixa = new QVBoxLayout;
    caixa->setSpacing(2);
    caixa->addWidget(TfmPagamentoVFPe::Rotulo(e));
    caixa->addWidget(e);
    g->addLayout(caixa, linha, coluna);
}

}  // namespace

TfmPagamentoVFPe::TfmPagamentoVFPe(QWidget* owner) : plat::TDialogo(owner)
{
    setObjectName(QStringLiteral("fmPagamentoVFPe"));
    setWindowTitle(QStringLiteral("Informações do cartão"));
    // Replaces the whole set of window flags, so just the title bar and close button named here
    // are asked for.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edCodigoAutorizacao = Campo(this, "edCodigoAutorizacao", QStringLiteral("Autorização"),
                                QStringLiteral("Informe o código de autorização"), kLarguraTexto);
    edFinanceira = Campo(this, "edFinanceira", QStringLiteral("Instituição Financeira"),
                         QStringLiteral("Informe a instuição financeira"), kLarguraTexto);
    edDocumento = Campo(this, "edDocumento", QStringLiteral("NSU Documento"), QStringLiteral("Digite o código do documento."),
                        kLarguraTexto);
    edBinCartao = Campo(this, "edBinCartao", QStringLiteral("Bin do cartão"), QStringLiteral("Informe os 4 dígitos do cartão"),
                        4, "[0-9]{0,4}");
    edParcelas = Campo(this, "edParcelas", QStringLiteral("Parcelas"), QStringLiteral("Informe o número de parcelas."), 2,
                       "[0-9]{0,2}");

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* grade = new QGridLayout;
    Colocar(grade, edCodigoAutorizacao, 0, 0);
    Colocar(grade, edFinanceira, 1, 0);
    Colocar(grade, edDocumento, 2, 0);
    Colocar(grade, edBinCartao, 0, 1);
    Colocar(grade, edParcelas, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);
    // A dialog border: the window keeps the size of its fields.
    tudo->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btnOkClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

// Gives null for an edit that Campo did not create: the missing property converts to a null
// QObject*, and the cast passes it on.
QLabel* TfmPagamentoVFPe::Rotulo(QLineEdit* edit)
{
    return qobject_cast<QLabel*>(edit->property("rotulo").value<QObject*>());
}

// Must be called before OK can be pressed; until then the id is 0 and would be written as such.
void TfmPagamentoVFPe::Definir(qint64 respostaPagamentoVFPeID, const plat::Decimal& valor)
{
    RespostaPagamentoVFPeID = respostaPagamentoVFPeID;
    Valor = valor;
}

void TfmPagamentoVFPe::btnOkClick()
{
    bool ok = false;
    int parcelas = edParcelas->text().trimmed().toInt(&ok);
    // An empty field makes toInt fail, so the payment counts as 1 instalment; "03" parses to 3.
    if (!ok)
        parcelas = 1;
    plat::Consulta q;
    // The inner cast rounds the amount to two decimals before it becomes money, so 12.345 would be
    // stored as 12.35.
    q.definirSQL(QStringLiteral(
        "insert into PagamentoRealizadoVFPe (RespostaPagamentoVFPeID, CodigoAutorizacao, BinDoCartao, "
        "InstituicaoFinanceira, Parcelas, NSUPagamento, ValorPagamento, Tipo) values (:resposta, :autorizacao, :bin, "
        ":financeira, :parcelas, :nsu, cast(cast(:valor as numeric(15,2)) as money), :tipo)"));
    q.parametro(QStringLiteral("resposta"), RespostaPagamentoVFPeID);
    q.parametro(QStringLiteral("autorizacao"), edCodigoAutorizacao->text());
    // Keeps to the same 4 characters as the field's maximum length.
    q.parametro(QStringLiteral("bin"), edBinCartao->text().left(4));
    q.parametro(QStringLiteral("financeira"), edFinanceira->text());
    q.parametro(QStringLiteral("parcelas"), parcelas);
    q.parametro(QStringLiteral("nsu"), edDocumento->text());
    q.parametro(QStringLiteral("valor"), QVariant::fromValue(Valor));
    q.parametro(QStringLiteral("tipo"), QString());
    // Confirmar comes after the insert, so an exception thrown here leaves the dialog unconfirmed
    // and the typed data in place.
    q.executar();
    Confirmar();
}

void TfmPagamentoVFPe::btnCancelarClick()
{
    Cancelar();
}

// The dialog lives on the stack for one payment, so nothing typed carries over to the next call.
// Closing the window without OK gives false.
bool InformarCartaoVFPe(qint64 RespostaPagamentoVFPeID, const plat::Decimal& Valor)
{
    TfmPagamentoVFPe f(nullptr);
    f.Definir(RespostaPagamentoVFPeID, Valor);
    return plat::ExecModal(&f) == QDialog::Accepted;
}
