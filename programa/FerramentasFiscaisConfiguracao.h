#pragma once
// The fiscal tools of the settings form: "Selecionar Certificado" in the certificate group (the
// serial picked from the certificate store goes into the serial-number field) and "Extrair Log" in
// the SAT group (the device's log saved as logSAT.txt in the program folder, then shown).
class QPushButton;
class TfrmConfiguracao;

namespace programa {

struct TFerramentasFiscais {
    QPushButton* btnSelecionarCertificado = nullptr;
    QPushButton* btnExtrairLog = nullptr;
};

// Places the buttons on the form's groups; a group the form lacks leaves its button out.
TFerramentasFiscais LigarFerramentasFiscais(TfrmConfiguracao& form);

// The picker on the store back-end, opened with the password on the form at the click; confirmed, the
// serial goes into EDNFCENUMSERIECERTIFICADO.
void SelecionarCertificadoConfiguracao(TfrmConfiguracao& form);
// ExtrairLogs of the program's SAT component (the terminal's saved SAT settings) into logSAT.txt, then
// the log viewer.
void ExtrairLogSAT();

}  // namespace programa
