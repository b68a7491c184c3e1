#pragma once
// The preview of a receipt in the POS printer's tag markup: the text as it will come out, with a
// button that prints it once on the printer of its role.
#include <Modal.h>

class QPlainTextEdit;
class QPushButton;

class TfrmVisualizaRelatorioTexto : public plat::TDialogo {
    Q_OBJECT
public:
    // impressora: the printer role (the name part of CONF/IMP_<ROLE>.xml); str_impressao: the text.
    TfrmVisualizaRelatorioTexto(QWidget* sender, const QString& impressora, const QString& str_impressao);

    QPlainTextEdit* mmRelatorio;
    QPushButton* btImprimir;
    QPushButton* btFechar;

    // Sets the role's printer up, prints the text once with its tags translated and closes; a failed
    // set-up or print is told by its message and the preview stays open.
    void btImprimirClick();

    const QString& impressora() const { return m_impressora; }
    const QString& textoImpressao() const { return m_texto; }
    // Columns of the role's printer file (48 when there is no file).
    int colunas() const { return m_colunas; }

private:
    QString m_impressora;
    QString m_texto;
    int m_colunas = 48;
};
