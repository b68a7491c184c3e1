#pragma once
// The fiscal tools of the settings form: "Selecionar Certificado" in the certificate group (the
// serial picked from the certificate store goes into the serial-number field, and the buttons that
// show the chosen certificate's data or sign the AC-signature input), and the SAT tools of the
// "SAT / MFE" tab (TFerramentasSATConfiguracao), among them "Extrair Log".
class QPushButton;
class QString;
class TVOZaSATStatus;
class TfrmConfiguracao;

namespace programa {

class TFerramentasSATConfiguracao;

struct TFerramentasFiscais {
    QPushButton* btnSelecionarCertificado = nullptr;
    QPushButton* btnExtrairLog = nullptr;
    // Enabled only while "Número de Série" holds a non-blank text.
    QPushButton* btnDataValidade = nullptr;
    QPushButton* btnNumSerie = nullptr;
    QPushButton* btnSubjectName = nullptr;
    QPushButton* btnCNPJ = nullptr;
    QPushButton* btnSHA256 = nullptr;
    // The SAT tools (a child of the form); null when the form has no SAT group.
    TFerramentasSATConfiguracao* sat = nullptr;
};

// Places the buttons on the form's groups; a group the form lacks leaves its button out.
TFerramentasFiscais LigarFerramentasFiscais(TfrmConfiguracao& form);

// The picker on the store back-end, opened with the password on the form at the click; confirmed, the
// serial goes into EDNFCENUMSERIECERTIFICADO.
void SelecionarCertificadoConfiguracao(TfrmConfiguracao& form);
// What a certificate button shows for the certificate of the serial on the form: "Data de Validade"
// (DD/MM/YYYY), "Num.Série", "Subject Name" (+ the company name), "CNPJ".
QString InformacaoCertificado(TfrmConfiguracao& form, const QString& botao);
// The SHA-256 of the "SHA-256" field's text in Base64, signed with the certificate's key when
// "Assinar" is on.
QString SHA256Configuracao(TfrmConfiguracao& form);
// "Status Operacional"'s text: one line per field, the label padded with dots to 15 and ": "
// ("NSERIE.........: 900004019"), CR LF between lines, none after the last.
QString TextoStatusSAT(const TVOZaSATStatus& AStatus);

}  // namespace programa
