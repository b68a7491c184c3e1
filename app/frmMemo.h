#pragma once
// The justification dialog: a text that a cancellation or change must carry.
#include <Modal.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmMemo : public plat::TDialogo {
    Q_OBJECT
public:
    // Built without an owner: caption, title and the thing being justified.
    static TfrmMemo* Criar_Justificativa(const QString& Nome_Janela, const QString& Titulo, const QString& Corpo_Titulo);
    TfrmMemo(const QString& Nome_Janela, const QString& Titulo, const QString& Corpo_Titulo);

    QLabel* lbTitulo;
    QLineEdit* edTitulo;
    QLabel* lbObs;
    QPlainTextEdit* Memo1;
    QLabel* lbNumCaracteres;
    QPushButton* btConfirma;
    QPushButton* btCancela;

    void btConfirmaClick();
    void btCancelaClick();
    QString texto() const;
    QWidget* controleFocado() const { return m_foco; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void atualizarContador();
    void focar(QWidget* w);
    QWidget* m_foco = nullptr;
};

// Shows the justification dialog; the typed text when confirmed (never blank), empty when cancelled.
QString SolicitarJustificativa(const QString& Nome_Janela, const QString& Titulo, const QString& Corpo_Titulo);
