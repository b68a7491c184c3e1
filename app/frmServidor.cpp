/*
 * Builds a three-field prompt on the base form's content panel and lets it be accepted only when
 * no field is blank. Nothing is stored here: the typed values stay in the line edits, where
 * whoever opened the form can read them.
 */
#include "frmServidor.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmServidor::TfrmServidor(QWidget* parent) : TfrmPadrao(parent)
{
    // A settings form, as the others are: Enter moves on to the next field, and the tool bar's
    // confirm and cancel actions answer the prompt.
    setObjectName(QStringLiteral("frmServidor"));
    setWindowTitle(QStringLiteral("Informe o Servidor"));
    edServidor = new QLineEdit(pnConteudo);
    edServidor->setObjectName(QStringLiteral("edServidor"));
    edBancoDados = new QLineEdit(pnConteudo);
    edBancoDados->setObjectName(QStringLiteral("edBancoDados"));
    edSenha = new QLineEdit(pnConteudo);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(pnConteudo);
    form->addRow(QStringLiteral("Servidor"), edServidor);
    form->addRow(QStringLiteral("Nome Banco de Dados"), edBancoDados);
    form->addRow(QStringLiteral("Nome senha banco de dados"), edSenha);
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
    // Fields are tested in the order of the array and the first blank one ends the check. With a
    // server typed and the other two empty, the database name message appears, edBancoDados takes
    // the focus and the return skips Confirmar. Trimming serves the test only; the edit keeps its
    // text.
    for (const auto& v : verificacoes)
        if (v.edit->text().trimmed().isEmpty()) {
            plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(v.mensagem), plat::Icone::Informacao);
            v.edit->setFocus();
            return;
        }
    Confirmar();
}

void TfrmServidor::act_cancelarExecute()
{
    Cancelar();
}
