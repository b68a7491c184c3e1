#pragma once
// The waiter who enters items on a waiter's working list: a code (user id or login) and a password,
// checked as the login and the authorisation dialog check them. The item-entry window owns the two
// edits and hands them in; the identified user becomes the waiter of every item entered afterwards,
// until another identification.
#include "GarcomVenda.h"

#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace garcom {

// The user id a code stands for: a whole number other than 0; otherwise (0 included) the code is a
// login and this gives 0.
int IdDoCodigo(const QString& codigo);

// The active waiter (sit_001 4 and b_funcao_garcom) whose id or login is the code; 0 when none.
int BuscarGarcomAtivo(const QString& codigo);

// The user a code and a password identify: active (sit_001 4, dat_001_3 empty) and with the password
// that the login accepts (typed upper-cased). Being a waiter is not required here.
struct TUsuarioIdentificado {
    int id = 0;
    QString nome;
};
std::optional<TUsuarioIdentificado> IdentificarUsuario(const QString& codigo, const QString& senha);

// The name of a waiter put on an item (a user with b_funcao_garcom); none shows "Garçom não
// encontrado!" and gives nothing, and the item then goes without a waiter.
std::optional<QString> NomeGarcomDoItem(int id_garcom);

}  // namespace garcom

class TIdentificacaoGarcom {
public:
    // Both edits belong to the window; `habilitado` is whether the working-list mode is on for the sale
    // type, which enables them. The password edit hides what is typed and starts empty.
    TIdentificacaoGarcom(QWidget* janela, QLineEdit* edCodGarcom, QLineEdit* edSenha, bool habilitado);

    // The identified user; 0 until one is identified or when the one found is refused.
    int id_usuario_retorno_garcom = 0;
    // 1 when a user was identified, 0 when the one found was refused.
    int Tag = 0;
    // Run after every identification attempt (the window sets its quantity and price edits to 0).
    std::function<void()> aposIdentificacao;

    // Leaving the code edit: with a password typed, identifies; otherwise an active waiter with that
    // code moves the focus to the password, and an unknown code opens the waiter search.
    void edCodGarcomExit();
    // Leaving the password edit: the identification.
    void edSenhaExit();
    // The waiter search; the chosen id goes into the code edit, a cancelled search leaves it empty.
    void acPesquisaGarcomExecute();
    // After each insertion: the edits are emptied, the identified user stays.
    void LimparCampos();

    static QString SqlPesquisaGarcom();
    static QString FiltroPesquisaGarcom();

private:
    QWidget* m_janela;
    QLineEdit* m_codigo;
    QLineEdit* m_senha;
};
