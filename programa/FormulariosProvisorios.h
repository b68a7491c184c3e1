#pragma once
// The forms and operations the ribbon opens that are not written yet. Each makes the checks its own
// constructor will make (the user's right, an authorisation, an open cash register) and then says the
// module is not available; what it was opened with is kept, so the wiring can be read back.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

namespace programa {

// One check of a module's construction.
struct TVerificacao {
    enum class Tipo { Direito, Autorizacao, Caixa };
    Tipo tipo = Tipo::Caixa;
    // Direito: the logged-in user must hold one column of every group. Autorizacao: one column, which
    // a user who holds it confirms with login and password.
    QList<QStringList> colunas;

    static TVerificacao Direito(const QStringList& umaDelas);
    static TVerificacao Direitos(const QList<QStringList>& grupos);
    static TVerificacao Autorizacao(const QString& coluna);
    static TVerificacao Caixa();

    // "direito b_x", "direito b_x ou b_y", "direito b_t e (b_m ou b_c)", "autorização b_x", "caixa aberto".
    QString texto() const;
    bool operator==(const TVerificacao&) const = default;
};

// Runs the checks in order; the first refused one shows its message (an authorisation refused shows
// none) and ends the action with a silent abort. `feitas` receives the text of each check as it runs.
void Verificar(const QList<TVerificacao>& verificacoes, QStringList* feitas = nullptr);

// What a stand-in was opened with and the checks it ran (the last one refused, when one did).
struct TAberturaProvisoria {
    QString formulario;
    QVariantList argumentos;
    QStringList verificacoes;
    bool aprovado = false;  // every check passed: the notice was shown
};
// The stand-ins opened in this run (the latest 200), oldest first.
const QList<TAberturaProvisoria>& AberturasProvisorias();
void LimparAberturasProvisorias();

// Records the opening of a stand-in and runs its checks; a refused check ends the action.
void RegistrarEVerificar(const QString& formulario, const QVariantList& argumentos, const QList<TVerificacao>& verificacoes);

// A form or operation not written yet: its checks, then "Módulo ainda não disponível nesta versão."
// (caption "Atenção") and a silent abort.
[[noreturn]] void AbrirProvisorio(QWidget* dono, const QString& formulario, const QVariantList& argumentos,
                                  const QList<TVerificacao>& verificacoes);

// The settings form's own check: the authorisation b_acesso_configuracao, unless ASenha or AVisivel.
QList<TVerificacao> VerificacoesConfiguracao(bool ASenha, bool AVisivel);

}  // namespace programa
