/*
 * Holds the current fiscal route and the two small dialogs the closing screen uses, the route
 * chooser and the copies question. RotaFiscal falls back to a built-in route when no other is
 * installed, so callers always get a usable reference. The dialogs only collect an answer in their
 * public members, and the caller reads it after the modal run.
 */
#include "RotaFiscal.h"

#include <ConfigArquivo.h>
#include <PastaPrograma.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace fechamento {

namespace {
IRotaFiscal*& instalada()
{
    static IRotaFiscal* r = nullptr;
    return r;
}
}  // namespace

IRotaFiscal& RotaFiscal()
{
    static TRotaSomenteNaoFiscal propria;
    IRotaFiscal* r = instalada();
    return r ? *r : propria;
}

IRotaFiscal* DefinirRotaFiscal(IRotaFiscal* rota)
{
    // Swaps the pointer without deleting the old route, so a caller can put the returned one back
    // later.
    return std::exchange(instalada(), rota);
}

TfrmChamaFiscal::TfrmChamaFiscal(QWidget* owner) : plat::TDialogo(owner)
{
    setObjectName(QStringLiteral("frmChamaFiscal"));
    setWindowTitle(QStringLiteral("Menu fiscal"));
    auto* raiz = new QVBoxLayout(this);
    btNFCe = new QPushButton(QStringLiteral("NFC-e"), this);
    btNFCe->setObjectName(QStringLiteral("btNFCe"));
    btNFCe->setMinimumHeight(44);
    // The setting is read each time the chooser is built, so a change shows at the next opening.
    // The button exists even when hidden.
    btNFCe->setVisible(LerConfigLogico(QStringLiteral("CKUTILIZANFE"), plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"))));
    raiz->addWidget(btNFCe);
    connect(btNFCe, &QPushButton::clicked, this, [this] { btNFCeClick(); });
    btNaoFiscal = new QPushButton(QStringLiteral("Cupom não fiscal"), this);
    btNaoFiscal->setObjectName(QStringLiteral("btNaoFiscal"));
    btNaoFiscal->setMinimumHeight(44);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    raiz->addWidget(btNaoFiscal);
    raiz->addWidget(btCancelar);
    connect(btNaoFiscal, &QPushButton::clicked, this, [this] { btNaoFiscalClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        // Tag 0 is what EscolheRota reads as no route chosen.
        Tag = 0;
        Cancelar();
    });
    // Enter picks the non-fiscal receipt.
    btNaoFiscal->setDefault(true);
}

void TfrmChamaFiscal::btNFCeClick()
{
    // Stored before Confirmar, because ChamaFiscal reads it as soon as the dialog ends.
    forma_selecionada = QStringLiteral("NFCE");
    Confirmar();
}

void TfrmChamaFiscal::btNaoFiscalClick()
{
    forma_selecionada = QStringLiteral("IMP");
    Confirmar();
}

TEscolhaRotaFiscal TRotaSomenteNaoFiscal::ChamaFiscal(QWidget* owner)
{
    TfrmChamaFiscal f(owner);
    plat::ExecModal(&f);
    // Copies the answer out while the local dialog still exists; after a cancel the route text is
    // still empty.
    return {f.Tag, f.forma_selecionada};
}

TfrmNumeroVias::TfrmNumeroVias(QWidget* owner) : plat::TDialogo(owner)
{
    setObjectName(QStringLiteral("frmNumeroVias"));
    setWindowTitle(QStringLiteral("Informe o número de vias a imprimir"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Número de vias:"), this));
    // The text is not checked here: NumeroVias converts it and enforces the range of 1 to 3.
    edVias = new QLineEdit(QStringLiteral("2"), this);
    edVias->setObjectName(QStringLiteral("edVias"));
    raiz->addWidget(edVias);
    auto* barra = new QHBoxLayout;
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    barra->addWidget(btOk);
    barra->addWidget(btCancelar);
    raiz->addLayout(barra);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

}  // namespace fechamento
