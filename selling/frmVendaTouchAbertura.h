#pragma once
// The touch screen's one question of who is acting: the waiter and the covers of an opening (mode 1),
// a waiter with password before items are entered (mode 2), or any user holding a right, with his
// password, to authorise a command (mode 3). Nothing is written here: confirmed (Tag 1), the caller
// reads id_garcom and the counts.
#include <Modal.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmVendaTouchAbertura : public plat::TDialogo {
    Q_OBJECT
public:
    // An empty list shows "Não foi encontrado nenhum garçom!" and aborts the creation silently; a
    // mode-3 right that is not one of DireitosUsuario() is refused before anything is read.
    TfrmVendaTouchAbertura(QWidget* sender, bool b_exige_senha_garcom, bool b_exige_couvert, int modo_tela,
                           const QString& campo_permissao_usuario);

    // The usuarios right columns a mode-3 prompt may name.
    static const QStringList& DireitosUsuario();
    // The list's statement as opened: active users not inactivated, waiters only in modes 1 and 2.
    static QString SqlGarcom(int modo_tela);

    // Results.
    int id_garcom = 0;
    int qtd_pessoas = 0;
    int qtd_couvert_m = 0;
    int qtd_couvert_f = 0;

    struct TGarcom {
        int id_garcom = 0;
        QString nome_gacom;
        QHash<QString, bool> direitos;
    };
    QList<TGarcom> qrGarcom;
    int GarcomAtual() const { return m_atual; }
    // Touching a user's tile: chooses him and moves the focus to the password when it can take it.
    void TocarGarcom(int linha);

    QLabel* lbSenha = nullptr;
    QLineEdit* edSenha = nullptr;
    QGroupBox* grCouvert = nullptr;
    QLineEdit* edCouvertMasculino = nullptr;
    QLineEdit* edCouvertFeminino = nullptr;
    QList<QPushButton*> tilesGarcom;

    // The keypad: the key's text goes to the focused edit as typed keys.
    void TeclarNumero(const QString& tecla);
    void btConfirmaClick();
    void btCancelaClick();

    bool ExigeSenha() const { return m_exigeSenha; }
    int ModoTela() const { return m_modo; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    [[noreturn]] void recusar(const QString& texto, int icone);
    void montarTela();
    void destacarAtual();

    bool m_exigeSenha = false;
    bool m_exigeCouvert = false;
    int m_modo = 1;
    QString m_campo;
    int m_atual = -1;
};
