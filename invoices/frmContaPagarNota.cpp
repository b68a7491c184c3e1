/*
 * Settles the account an invoice's instalments are posted to. ContaDasDuplicatas returns the
 * company's default at once when there is one and otherwise opens the dialog, whose constructor
 * fills the combo through CarregarContas. btNovaContaClick opens the account form and loads the
 * combo again; btConfirmarClick copies the choice into `conta`, which ContaDasDuplicatas reads
 * before the form is destroyed.
 */
#include "frmContaPagarNota.h"

#include "ApoioFormularios.h"
#include "frmDetalheConta.h"

#include <Mensagens.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmContaPagarNota::TfrmContaPagarNota(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmContaPagarNota"));
    setWindowTitle(QStringLiteral("Conta das contas a pagar"));
    DefinirTamanho(620, 230);
    auto* layout = new QVBoxLayout(pnPrincipal);
    lbExplicacao = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbExplicacao");
    lbExplicacao->setWordWrap(true);
    layout->addWidget(lbExplicacao);
    auto* linha = new QHBoxLayout();
    layout->addLayout(linha);
    linha->addWidget(new QLabel(QStringLiteral("Conta:"), pnPrincipal));
    cbConta = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbConta");
    linha->addWidget(cbConta, 1);
    btNovaConta = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btNovaConta");
    btNovaConta->setText(QStringLiteral("Nova conta..."));
    // Qt makes the buttons of a dialog auto-default, so without this Enter could open the account
    // form.
    btNovaConta->setAutoDefault(false);
    linha->addWidget(btNovaConta);
    ckGravarPadrao = apoio::NovoNomeado<QCheckBox>(pnPrincipal, "ckGravarPadrao");
    ckGravarPadrao->setText(QStringLiteral("Gravar como conta padrão da empresa para as notas de fornecedor"));
    ckGravarPadrao->setChecked(true);
    layout->addWidget(ckGravarPadrao);
    layout->addStretch(1);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirmar);
    connect(btNovaConta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btNovaContaClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, &TfrmContaPagarNota::Cancelar);
    CarregarContas();
}

void TfrmContaPagarNota::CarregarContas(int id_conta)
{
    cbConta->clear();
    for (const nfentrada::TContaPagar& c : nfentrada::ContasPagarAtivas())
        cbConta->addItem(QStringLiteral("%1 - %2").arg(c.id_conta).arg(c.descricao), c.id_conta);
    // A key that is not listed gives -1 and the first account is selected instead; with no
    // accounts the index stays -1, which btConfirmarClick refuses. With the keys 4, 7 and 9
    // listed, id_conta 7 selects index 1 and id_conta 5 selects index 0.
    const int i = cbConta->findData(id_conta);
    cbConta->setCurrentIndex(i >= 0 ? i : (cbConta->count() > 0 ? 0 : -1));
    const QString falta = QStringLiteral(
        "Não foi definida nas configurações a conta padrão para lançamento das contas a pagar. Escolha a conta do plano de "
        "contas em que as duplicatas desta nota serão lançadas.");
    lbExplicacao->setText(cbConta->count() > 0
                              ? falta
                              : falta + QStringLiteral(" O plano de contas ainda não tem nenhuma conta ativa de contas a pagar: "
                                                       "cadastre a primeira em \"Nova conta...\"."));
}

void TfrmContaPagarNota::btNovaContaClick()
{
    int nova = 0;
    {
        // The key has to be read while the form still exists; the inner block then destroys the
        // form before the combo is loaded again with that key.
        TfrmDetalheConta f(this, 0);
        plat::ExecModal(&f);
        nova = f.ChaveAtual();
    }
    CarregarContas(nova);
}

void TfrmContaPagarNota::btConfirmarClick()
{
    if (cbConta->currentIndex() < 0) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Não foi informada a conta!"), plat::Icone::Informacao);
        cbConta->setFocus();
        return;
    }
    // Both fields are filled before Confirmar, because the caller reads `conta` once the dialog
    // has closed.
    conta.id_conta = cbConta->currentData().toInt();
    conta.gravar_padrao = ckGravarPadrao->isChecked();
    Confirmar();
}

std::optional<nfentrada::TContaLancamento> ContaDasDuplicatas(QWidget* dono)
{
    // The default is passed on by its key: the posting then needs nothing more from the settings.
    if (const int padrao = nfentrada::ContaPadraoContasPagar(); padrao != 0)
        return nfentrada::TContaLancamento{padrao, false};
    TfrmContaPagarNota f(dono);
    plat::ExecModal(&f);
    // A Tag other than 1 means the dialog was not confirmed, so `conta` holds no choice to pass
    // on.
    if (f.Tag != 1)
        return std::nullopt;
    return f.conta;
}
