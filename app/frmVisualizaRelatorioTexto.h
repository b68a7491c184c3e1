#pragma once
// The preview of a receipt in the POS printer's tag markup: the text as plain lines of the printer's
// width, with a button that prints it once on the printer of its role.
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

    // Sets the role's printer up and prints the text once with its tags translated; the window closes
    // in any case (a failed set-up or print is told by its message).
    void btImprimirClick();

    // The plain text of the preview: the single and double line tags as numero_colunas '-' or '='
    // (any letter case), every other "<...>" dropped; a "<" with no ">" after it stays, as the
    // printer prints it.
    QString removeTagsVOZA(const QString& str_imp) const;

    const QString& impressora() const { return m_impressora; }
    const QString& textoImpressao() const { return m_texto; }
    // COLUNAS of the role's printer file: 0 when the file lacks the key, 48 when there is no file.
    int colunas() const { return m_colunas; }

    // The focus on "Imprimir".
    void FormShow() override;

private:
    QString m_impressora;
    QString m_texto;
    int m_colunas = 48;
};
