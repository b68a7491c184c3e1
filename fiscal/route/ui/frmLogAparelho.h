#pragma once
// The SAT device's log as "Extrair Log" has just saved it (logSAT.txt in the program folder): the
// text scrolled to its end, "Copiar Tudo" to the clipboard and "Sair".
#include <Modal.h>

class QPlainTextEdit;
class QPushButton;

class TfrmLogAparelho : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmLogAparelho();

    QPlainTextEdit* mmoLog;
    QPushButton* btnCopiarTudo;
    QPushButton* btnSair;

    // logSAT.txt of the program folder.
    static QString ArquivoLog();
    // Loads the file into the memo and scrolls to its end; throws plat::Erro naming the file when it
    // cannot be read.
    void CarregarLog();
    void FormShow() override;
    void btnCopiarTudoClick();
};

// Loads the log and shows the viewer modally; a file that cannot be read is told in an error message
// captioned "Atenção" and the viewer does not open.
void MostrarLogAparelho();
