#pragma once
// The driver base's waiting window: borderless, always on top, in the component's colour and font,
// sized by the message it shows and centred on the main window. Every key goes to the driver (which
// may take one as "abort"); it closes only when the driver is done. Shown modally through the modal
// seam, so a test runs it as the program does.
#include <VOZaECFJanelaMsg.h>

#include <QColor>
#include <QDialog>
#include <QFont>

class TfrmMsgAguardeECF : public QDialog {
    Q_OBJECT
public:
    TfrmMsgAguardeECF(const QColor& cor, const QFont& fonte, const QColor& corFonte, TVOZaECFJanelaMsgEventos eventos);

    // The message as painted (line feeds shown as blanks).
    QString Texto() const { return m_texto; }
    void Pintar(const QString& texto);
    // Closes without asking the driver (it asks to be closed).
    void Fechar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void centrar();

    QColor m_cor, m_corFonte;
    TVOZaECFJanelaMsgEventos m_eventos;
    QString m_texto;
};

namespace ecfui {
// Installs the waiting window of the fiscal-printer drivers (once, by the program).
void InstalarTelasECF();
}  // namespace ecfui
