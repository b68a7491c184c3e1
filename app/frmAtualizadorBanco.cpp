/*
 * A two-button dialog runs the database updates and reports how they ended. The first run uses the
 * program's main connection; when that role lacks the privilege, the same list is run again over a
 * temporary connection as the schema's owner. Both runs share the answers the user has given. The
 * dialog is confirmed only after a completed update; after a failure it stays open for another
 * try.
 */
#include "frmAtualizadorBanco.h"

#include "ConfigArquivo.h"

#include <EntradaTexto.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QPushButton>

TfrmAtualizadorBanco::TfrmAtualizadorBanco(QWidget* parent) : plat::TDialogo(parent)
{
    // The frameless window shows no title bar, but the title set here is still used as the caption
    // of the password prompt.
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
    // A list supplied through atualizacoes replaces the one built from the installation's data.
    const QList<TAtualizacaoBanco> lista =
        atualizacoes ? *atualizacoes : AtualizacoesBanco(TDadosAtualizacao::DaInstalacao());
    // The override cursor belongs to the GUI application, so each cursor call depends on this
    // test.
    const bool comTela = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // A check that needs the user's word asks it with the usual cursor, once: the run again as the
    // owner takes the answer the first run got.
    QHash<QString, bool> respostas;
    // Holds respostas by reference, so it must not outlive this method. Answers are keyed by the
    // exact question text.
    const auto perguntar = [comTela, &respostas](const QString& texto) {
        const auto dada = respostas.constFind(texto);
        if (dada != respostas.constEnd())
            return *dada;
        // Override cursors form a stack: this restore and the set after the question keep it
        // balanced with the pair around AtualizarBanco.
        if (comTela)
            QApplication::restoreOverrideCursor();
        const bool sim = plat::PerguntarSimNao(QStringLiteral("Atenção"), texto);
        if (comTela)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        respostas.insert(texto, sim);
        return sim;
    };
    if (comTela)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    TResultadoAtualizacao r = AtualizarBanco(*c, lista, esperaOutroTerminal, perguntar);
    if (comTela)
        QApplication::restoreOverrideCursor();
    if (r.semPrivilegio) {
        // The program's role changes rows only: the run starts again as the schema's owner, whose
        // password is never kept with the terminal's connection.
        plat::MostrarMensagem(QStringLiteral("Atenção"), r.mensagem(), plat::Icone::Aviso);
        plat::Conexao dono(QStringLiteral("atualizador_dono"));
        // Same server, port and database as the main connection; only the role and its password
        // differ.
        dono.servidor = c->servidor;
        dono.porta = c->porta;
        dono.banco = c->banco;
        dono.usuario = r.papelDono;
        dono.senha = LerConfigSegredo(QStringLiteral("EDSENHADONOBANCO"), plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
        // The prompt appears only when the configuration holds no password. If it is still empty
        // afterwards, the method ends without a second run.
        if (dono.senha.isEmpty())
            dono.senha = plat::CaixaEntradaSenha(windowTitle(),
                                                 QStringLiteral("Senha do papel dono do banco de dados (%1):").arg(r.papelDono));
        if (dono.senha.isEmpty())
            return;
        QString erro;
        if (!dono.conectar(&erro)) {
            plat::MostrarMensagem(QStringLiteral("Atenção"),
                                  QStringLiteral("Não foi possível conectar como %1: %2").arg(r.papelDono, erro),
                                  plat::Icone::Erro);
            return;
        }
        if (comTela)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        r = AtualizarBanco(dono, lista, esperaOutroTerminal, perguntar);
        if (comTela)
            QApplication::restoreOverrideCursor();
    }
    // r comes from the owner's run if there was one, otherwise from the first.
    if (!r.concluida) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), r.mensagem(),
                              r.outroTerminal ? plat::Icone::Aviso : plat::Icone::Erro);
        return;
    }
    // Done, but with checks this server could not take: said as a warning.
    if (r.avisos.isEmpty())
        plat::MostrarMensagem(QString(), r.mensagem());
    else
        plat::MostrarMensagem(QStringLiteral("Atenção"), r.mensagem(), plat::Icone::Aviso);
    Confirmar();
}

void TfrmAtualizadorBanco::btFecharClick()
{
    Cancelar();
}
