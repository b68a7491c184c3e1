#pragma once
// What the back-office registers share: the pictures they read, the supervisor and access checks of
// the main window, the lists of codes their choices show, and the labelled fields of their layouts.
#include <QImage>
#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace cadastros {

// Pictures above this size are refused before they are decoded.
constexpr qint64 kTamanhoMaximoImagem = 10 * 1024 * 1024;
// The picture of the file, decoded by the image reader; a null image for a file that is missing,
// larger than the limit or does not decode.
QImage LerImagem(const QString& caminho);
// "Arquivo de imagem inválido!"
void AvisarImagemInvalida();

// The main window's supervisor confirmation of a right; the id of the user who confirmed.
bool ConfirmacaoSenha(const QString& direito, int& id_usuario);
// The logged-in user's right, or "Acesso negado para o usuário %s!" and a silent abort.
void VerificarDireito(const QString& direito);

// Fills the choice from a query whose first column is the value and whose second is the caption;
// with `nenhum`, a first entry "(Nenhum)" without a value. Parameters by position.
void PreencherCombo(QComboBox* combo, const QString& sql, const QVariantList& parametros, bool nenhum);

// The record picker over the SQL, shown modally: the first column of the chosen row, nothing when the
// user closed it without choosing. `where` is program text (":id_empresa" bound to the company).
std::optional<QVariant> EscolherRegistro(QWidget* sender, const QString& sql, const QList<int>& visiveis,
                                         const QStringList& legendas, int filtroPadrao, const QString& where);

// Opens a folder in the desktop's file manager (xdg-open, the folder as its only argument); tests
// replace it.
extern std::function<void(const QString& pasta)> AbrirPastaNoGerenciador;

// A line of a form layout: the caption and the editor.
QLineEdit* NovoCampo(QFormLayout* layout, const QString& nome, const QString& rotulo);

}  // namespace cadastros
