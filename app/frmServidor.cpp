#include "frmServidor.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

TfrmServidor::TfrmServidor(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmServidor"));
    setWindowTitle(QStringLiteral("Informe o Servidor"));
    auto* barra = new QToolBar(this);
    act_confirmar = barra->addAction(QStringLiteral("Confirmar"));
    act_cancelar = barra->addAction(QStringLiteral("Cancelar"));
    edServidor = new QLineEdit(this);
    edServidor->setObjectName(QStringLiteral("edServidor"));
    edBancoDados = new QLineEdit(this);
    edBancoDados->setObjectName(QStringLiteral("edBancoDados"));
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Servidor"), edServidor);
    form->addRow(QStringLiteral("Nome Banco de Dados"), edBancoDados);
    form->addRow(QStringLiteral("Nome senha banco de dados"), edSenha);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(barra);
    layout->addLayout(form);
    connect(act_confirmar, &QAction::triggered, this, [this] { plat::ExecutarComando([this] { act_confirmarExecute(); }); });
    connect(act_cancelar, &QAction::triggered, this, [this] { act_cancelarExecute(); });
}

void TfrmServidor::act_confirmarExecute()
{
    const struct {
        QLineEdit* edit;
        const char* mensagem;
    } verificacoes[] = {
        {edServidor, "É necessário informar um Servidor."},
        {edBancoDados, "É necessário informar o nome do banco de dados."},
        {edSenha, "É necessário informar senha do banco de dados."},
    };
    for (const auto& v : verificacoes)
        if (v.edit->text().trimmed().isEmpty()) {
            plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(v.mensagem), plat::Icone::Informacao);
            v.edit->setFocus();
            return;
        }
    accept();
}

void TfrmServidor::act_cancelarExecute()
{
    reject();
}
