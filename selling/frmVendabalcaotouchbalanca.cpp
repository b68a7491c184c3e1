/*
 * Turns a typed gross weight into a net weight and an amount to pay for one product. The
 * constructor builds the fields and keypad, connects them, and then loads price and tare. From
 * there each change of the weight field reruns calculo_balanca, which leaves its results in
 * quantidade and resultado. Confirming recomputes both and checks them in turn, and the dialog
 * closes only when the checks pass.
 */
#include "frmVendabalcaotouchbalanca.h"

#include "ApoioFormularios.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using plat::Decimal;

TfrmVendabalcaotouchbalanca::TfrmVendabalcaotouchbalanca(QWidget* sender, int id_material) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmVendabalcaotouchbalanca"));
    setWindowTitle(QStringLiteral("KESTRUNOVA - SISTEMA PARA RESURARANTE PESO BALANÇA"));
    DefinirTamanho(520, 300);
    auto* form = new QFormLayout(pnPrincipal);
    auto campo = [this](const char* nome, bool somenteLeitura) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(somenteLeitura);
        if (somenteLeitura)
            e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    edValorKg = campo("edValorKg", true);
    edTara = campo("edTara", true);
    edPeso = campo("edPeso", false);
    // Mantissa 9999 with two decimals is 99.99, the same ceiling LerPeso tests, so the two limits
    // must change together.
    edPeso->setValidator(new apoio::TValidadorDecimal(3, plat::Decimal::deMantissa(9999, 2), edPeso));
    edValorTotal = campo("edValorTotal", true);
    form->addRow(QStringLiteral("Preço por kg"), edValorKg);
    form->addRow(QStringLiteral("Tara"), edTara);
    form->addRow(QStringLiteral("Peso"), edPeso);
    form->addRow(QStringLiteral("Valor a pagar"), edValorTotal);
    // The numeric keyboard types into the weight field, which keeps the focus.
    auto* teclado = new QGridLayout;
    const QStringList teclas = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral(","), QStringLiteral("0"), QStringLiteral("⬅")};
    for (int i = 0; i < teclas.size(); ++i) {
        const QString t = teclas.at(i);
        auto* b = new QPushButton(t, pnPrincipal);
        b->setObjectName(QStringLiteral("btNumero_") + t);
        b->setFocusPolicy(Qt::NoFocus);
        // Without this, Enter could press a keypad button as the dialog's default.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, t] {
            if (t == QStringLiteral("⬅"))
                edPeso->backspace();
            else
                edPeso->insert(t);
        });
        // Fills rows of three: "0" is index 10 and lands in row 3, column 1, under the "8-5-2"
        // column.
        teclado->addWidget(b, i / 3, i % 3);
    }
    form->addRow(QString(), teclado);
    // Enter moves to the next field and is reported as handled; other keys return false and are
    // left alone.
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget*, QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        apoio::FocarProximoCampo(this);
        return true;
    });
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    // btConfirmaClick can end in plat::Abort through recusar, so it runs inside ExecutarComando;
    // cancelling only rejects and is called directly.
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // The amount follows the weight as it is typed, so no button press can take a stale amount.
    connect(edPeso, &QLineEdit::textChanged, this, [this] { calculo_balanca(); });

    plat::Consulta q;
    q.definirSQL(QStringLiteral("select mat_001,mat_003, mat_004,mat_008,tara_balanca from materiais "
                                "where sit_001=4 and emp_001=:id_empresa and mat_001=:mat_001"));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.parametro(QStringLiteral("mat_001"), id_material);
    q.abrir();
    encontrado = !q.vazia();
    if (encontrado) {
        preco = q.decimal(QStringLiteral("mat_008"));
        tara = q.decimal(QStringLiteral("tara_balanca"));
        edValorKg->setText(preco.paraTextoBrasil(2));
        edTara->setText(tara.paraTextoBrasil(3));
    }
}

TfrmVendabalcaotouchbalanca::~TfrmVendabalcaotouchbalanca() = default;

// Empty, unreadable, negative or too large text gives false, while zero passes here and is refused
// on confirming. The output may already be overwritten when the result is false, so callers must
// not use it then.
bool TfrmVendabalcaotouchbalanca::LerPeso(Decimal& peso) const
{
    const QString texto = edPeso->text().trimmed();
    if (texto.isEmpty())
        return false;
    bool ok = false;
    peso = Decimal::deTextoBrasil(texto, &ok);
    return ok && peso.sinal() >= 0 && peso <= Decimal::deTexto(u"99.99");
}

void TfrmVendabalcaotouchbalanca::calculo_balanca()
{
    Decimal peso;
    // Drops whatever LerPeso may have stored from a rejected text, such as a value above the
    // limit.
    if (!LerPeso(peso))
        peso = Decimal();
    // A gross weight of 0.455 with a tare of 0.020 nets 0.435, and at 39.90 per kg that is
    // 17.3565, shown as 17,36. A weight below the tare gives a negative amount, which stays
    // visible until confirming refuses it.
    quantidade = (peso - tara).comEscala(3);
    resultado = (quantidade * preco).arredondado(2);
    edValorTotal->setText(resultado.paraTextoBrasil(2));
}

// Never returns: the abort ends the handler, so a check placed after a call to it runs only if the
// earlier ones passed. Clearing the field also fires textChanged, which recomputes the amount.
void TfrmVendabalcaotouchbalanca::recusar(const QString& texto, bool limpar)
{
    plat::MostrarMensagem(QStringLiteral("Alerta"), texto, plat::Icone::Pergunta);
    if (limpar)
        edPeso->clear();
    edPeso->setFocus();
    plat::Abort();
}

void TfrmVendabalcaotouchbalanca::btConfirmaClick()
{
    calculo_balanca();
    Decimal peso;
    if (!LerPeso(peso) || peso.sinal() <= 0)
        recusar(QStringLiteral("VALOR DO PESO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PESO!"), true);
    if (preco.sinal() <= 0)
        recusar(QStringLiteral("VALOR DO PRODUTO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PRODUTO!"),
                false);
    // Catches a weight not above the tare, and also a net weight so small that the amount rounds
    // to zero: 0.001 kg at 3.00 gives 0.003, which becomes 0.00. The typed weight is kept for
    // correction.
    if (resultado.sinal() <= 0)
        recusar(QStringLiteral("VALOR DO TOTAL NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO TOTAL, "
                               "VERIFIQUE SE O VALOR DO PESO É MAIOR QUE O DA TARA!"),
                false);
    Confirmar();
}

void TfrmVendabalcaotouchbalanca::btCancelarClick()
{
    reject();
}

void TfrmVendabalcaotouchbalanca::FormShow()
{
    TfrmModelo::FormShow();
    edPeso->setFocus(Qt::OtherFocusReason);
}
