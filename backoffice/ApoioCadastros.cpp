/*
 * Helpers the register screens call for pictures, rights, choice lists and record picking. The two
 * access checks differ in how they refuse: ConfirmacaoSenha returns false and leaves the decision
 * to the caller, while VerificarDireito aborts the caller's command.
 */
#include "ApoioCadastros.h"

#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmBuscaRegistro.h"
#include "frmConfirmacaoSenha.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>

namespace cadastros {

QImage LerImagem(const QString& caminho)
{
    const QFileInfo info(caminho);
    // The limit is inclusive: a file of exactly 10 MiB is still read.
    if (caminho.isEmpty() || !info.isFile() || info.size() > kTamanhoMaximoImagem)
        return {};
    QImageReader leitor(caminho);
    // The format comes from the file's bytes, so a PNG named .jpg still loads.
    leitor.setDecideFormatFromContent(true);
    return leitor.read();
}

void AvisarImagemInvalida()
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Arquivo de imagem inválido!"), plat::Icone::Aviso);
}

bool ConfirmacaoSenha(const QString& direito, int& id_usuario)
{
    if (frmMenu)
        return frmMenu->ConfirmacaoSenha(direito, id_usuario);
    TfrmConfirmacaoSenha dlg(nullptr, direito);
    plat::ExecModal(&dlg);
    // Copied even when the dialog was refused; only the returned bool tells whether the id counts.
    id_usuario = dlg.id_usuario_retorno;
    return dlg.Tag == 1;
}

void VerificarDireito(const QString& direito)
{
    if (DireitoUsuarioLogado(direito))
        return;
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Acesso negado para o usuário %1!").arg(Projeto.sUsuario),
                          plat::Icone::Aviso);
    // There is no result to test, so the call must come before the work it guards.
    plat::Abort();
}

void PreencherCombo(QComboBox* combo, const QString& sql, const QVariantList& parametros, bool nenhum)
{
    combo->clear();
    if (nenhum)
        combo->addItem(QStringLiteral("(Nenhum)"), QVariant());
    plat::Consulta q;
    q.definirSQL(sql);
    for (int i = 0; i < parametros.size(); ++i)
        q.parametro(i, parametros.at(i));
    q.abrir();
    for (; !q.fim(); q.proximo())
        combo->addItem(plat::VariantTexto(q.valor(1)), q.valor(0));
    // Qt selects the first entry added to an empty combo; this undoes it, so even "(Nenhum)" has
    // to be chosen by the user or set by the caller.
    combo->setCurrentIndex(-1);
}

std::optional<QVariant> EscolherRegistro(QWidget* sender, const QString& sql, const QList<int>& visiveis,
                                         const QStringList& legendas, int filtroPadrao, const QString& where)
{
    auto busca = TfrmBuscaRegistro::CreateForm(sender, sql, visiveis, legendas, 0, filtroPadrao, where, 0, 0, false,
                                               QString(), false);
    plat::ExecModal(busca.get());
    if (busca->Tag != 1)
        return std::nullopt;
    // The optional keeps a chosen row whose value is null apart from no choice.
    return busca->valor_retorno;
}

std::function<void(const QString&)> AbrirPastaNoGerenciador = [](const QString& pasta) {
    // No shell is involved, so a folder name with spaces stays one argument.
    QProcess::startDetached(QStringLiteral("xdg-open"), {pasta});
};

QLineEdit* NovoCampo(QFormLayout* layout, const QString& nome, const QString& rotulo)
{
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    layout->addRow(rotulo, e);
    return e;
}

}  // namespace cadastros
