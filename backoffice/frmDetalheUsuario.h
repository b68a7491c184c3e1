#pragma once
// The user register: name, login, password and the rights and functions, one check box each. Only a
// user with the right b_acesso_usuarios, confirmed by password, opens it.
#include "ModeloCadastroBackoffice.h"

#include <QHash>
#include <QVariantMap>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The rights and functions by the groups of the form, with their captions.
struct TPermissaoUsuario {
    const char* coluna;
    const char* legenda;
};
struct TGrupoPermissoes {
    const char* titulo;
    QList<TPermissaoUsuario> permissoes;
};
const QList<TGrupoPermissoes>& GruposPermissoes();

// Every boolean column of the user (the rights and functions), as stored; empty when there is none.
QVariantMap PermissoesUsuario(int id_usuario, plat::Conexao* conexao = nullptr);

class TfrmDetalheUsuario : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_usuario 0: a new user.
    TfrmDetalheUsuario(QWidget* sender, int id_usuario);

    int id_usuario_confirmacao = 0;  // the user who confirmed the right to open the register
    QLineEdit* edNome;
    QLineEdit* edLogin;
    QLineEdit* edSenha;  // masked; starts empty, and left empty it keeps the stored password
    QLineEdit* edDesconto;
    QPushButton* btCopiarPermissoes;
    QHash<QString, QCheckBox*> ckPermissoes;

    void btCopiarPermissoesClick();
    // Copies the other user's rights and functions into the record being edited.
    void CopiarPermissoes(int id_origem);

protected:
    void AntesGravar() override;
    void EstadoMudou() override;
};
