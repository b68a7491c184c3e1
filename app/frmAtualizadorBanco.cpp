#include "frmAtualizadorBanco.h"

#include <Mensagens.h>
#include <Sql.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

TfrmAtualizadorBanco::TfrmAtualizadorBanco(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmAtualizadorBanco"));
    setWindowTitle(QStringLiteral("Atualizar Banco de Dados"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    auto* layout = new QHBoxLayout(this);
    btAtualizar = new QPushButton(QStringLiteral("Atualizar Banco"), this);
    btAtualizar->setObjectName(QStringLiteral("btAtualizar"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    for (QPushButton* b : {btAtualizar, btFechar}) {
        b->setMinimumSize(200, 80);
        layout->addWidget(b);
    }
    connect(btAtualizar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAtualizarClick(); }); });
    connect(btFechar, &QPushButton::clicked, this, [this] { btFecharClick(); });
}

void TfrmAtualizadorBanco::btAtualizarClick()
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(nullptr);
    const QList<TAtualizacaoBanco> lista =
        atualizacoes ? *atualizacoes : AtualizacoesBanco(TDadosAtualizacao::DaInstalacao());
    const bool comTela = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (comTela)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const TResultadoAtualizacao r = AtualizarBanco(*c, lista, esperaOutroTerminal);
    if (comTela)
        QApplication::restoreOverrideCursor();
    if (!r.concluida) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), r.mensagem(),
                              r.outroTerminal ? plat::Icone::Aviso : plat::Icone::Erro);
        return;
    }
    plat::MostrarMensagem(QString(), r.mensagem());
    Confirmar();
}

void TfrmAtualizadorBanco::btFecharClick()
{
    Cancelar();
}
