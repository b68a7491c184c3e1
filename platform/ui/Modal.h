#pragma once
// The modal seam: every modal dialog of the program is shown through ExecModal, so a test can
// register a handler per dialog class that fills the dialog's fields and confirms or cancels it.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace plat {

// Base of the program's dialogs. A dialog tells its caller it was confirmed by setting Tag to 1
// before it closes; the caller then reads its public fields.
class TDialogo : public QDialog {
    Q_OBJECT
public:
    explicit TDialogo(QWidget* parent = nullptr);
    int Tag = 0;
    // Confirms: Tag 1, result Accepted.
    void Confirmar();
    // Cancels: result Rejected, Tag unchanged.
    void Cancelar();

    // Runs once, when the dialog is first shown (or handed to a test's handler in its place).
    virtual void FormShow() {}
    void executarFormShow();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_formShowExecutado = false;
};

// Where a window of the geometry `janela` (its frame) goes so that it lies inside `area` (a screen's
// available geometry): moved back as little as needed; one larger than the area keeps its top-left
// corner inside.
QPoint PosicaoDentroDaArea(const QRect& janela, const QRect& area);

// A handler gets the dialog and returns the dialog's result (QDialog::Accepted or Rejected).
// It typically fills fields and calls the dialog's own confirm handler.
using ManipuladorModal = std::function<int(QDialog*)>;

// Shows the dialog modally (or hands it to the handler registered for its class) and returns its
// result code.
int ExecModal(QDialog* dialogo);

// Handlers, by the dialog's class name (its metaObject's className, e.g. "TfrmLogin").
void RegistrarManipuladorModal(const QString& classe, ManipuladorModal m);
void LimparManipuladoresModais();

// In strict mode (tests) a dialog without a handler is not shown: the callback is told its class
// and the dialog is treated as cancelled.
void DefinirModoEstrito(std::function<void(const QString& classe)> aoDialogoInesperado);

}  // namespace plat
