#pragma once
// The SAT tools of the settings form: the group "Controles Aparelho SAT" of the "SAT / MFE" tab
// ("Ativar SAT", "Atualizar SW Básico", "Consultar SAT", "Status Operacional", "Teste Fim a Fim",
// "Extrair Log") and "Imprimir Extrato" on the hidden receipt panel. They talk to the terminal's SAT
// device or MF-e through a SAT component the form owns (made a child of the form, it goes with it).
//
// Every button first sets the component up: the saved SAT settings are loaded again, so a value
// typed on the tab and not yet confirmed is not used, except the choice "Sistema utilizado" (SAT, or
// else the MF-e through the run's Integrador, with the saved MF-e folders) and the company row as
// the form shows it. The activation code and the AC signature are the saved ones, handed to the
// component at each command and never shown. Errors of the component reach the program's error
// report; the form stays usable.
#include <QObject>
#include <QString>

#include <memory>

class QGroupBox;
class QPushButton;
class TfrmConfiguracao;
class TVOZaPosPrinter;
class TVOZaSAT;
class TVOZaSATExtratoESCPOS;
class TVOZaSATExtratoFortes;
class TVOZaSATStatus;
namespace vovCFe {
class TCFe;
}

namespace programa {

class TFerramentasSATConfiguracao : public QObject {
    Q_OBJECT
public:
    // Places the buttons: the group inside the form's gbSAT, "Imprimir Extrato" in gbExtratoSAT.
    explicit TFerramentasSATConfiguracao(TfrmConfiguracao& form);
    ~TFerramentasSATConfiguracao() override;

    TVOZaSAT& SAT() const { return *m_sat; }
    TVOZaPosPrinter& PosPrinter() const { return *m_posPrinter; }
    TVOZaSATExtratoESCPOS& ExtratoESCPOS() const { return *m_extratoESCPOS; }
    TVOZaSATExtratoFortes& ExtratoFortes() const { return *m_extratoFortes; }

    // The set-up every button runs first.
    void ConfigurarSAT();

    // What each button shows (each runs the set-up first).
    // "Ativar SAT": sub-command 1, the company's CNPJ, state 35; the device's answer.
    QString AtivarSAT();
    // "Atualizar SW Básico": the device's answer.
    QString AtualizarSoftwareSAT();
    // "Consultar SAT": the return message, whatever the return code.
    QString ConsultarSAT();
    // "Status Operacional": TextoStatusSAT of the status read.
    QString StatusOperacional();
    // "Teste Fim a Fim" with the sample CF-e: the return message, or "Erro: " + it for a code other
    // than 9000.
    QString TesteFimAFim();
    // "Imprimir Extrato": the end-to-end test; at 9000 the receipt of the sale the device returned is
    // printed and nothing is shown (empty text); otherwise the text of TesteFimAFim.
    QString ImprimirExtrato();
    // "Extrair Log": the device's log into logSAT.txt in the program folder, then the log viewer.
    void ExtrairLog();

    // The sample sale of the end-to-end test on a CF-e started by the component (its issuer's
    // regime decides the tax groups).
    static void PreencherCFeTeste(vovCFe::TCFe& cfe);
    // The sample's test customer (a valid test CNPJ).
    static QString CNPJClienteTeste();

    QGroupBox* gbControlesSAT = nullptr;
    QPushButton* btnAtivarSAT = nullptr;
    QPushButton* btnAtualizarSWBasico = nullptr;
    QPushButton* btnConsultarSAT = nullptr;
    QPushButton* btnStatusOperacional = nullptr;
    QPushButton* btnTesteFimAFim = nullptr;
    QPushButton* btnExtrairLog = nullptr;
    QPushButton* btnImprimirExtrato = nullptr;

private:
    // The end-to-end test's send; true at return code 9000.
    bool EnviarTesteFimAFim();
    QString TextoTesteFimAFim() const;
    // Links the receipt the saved settings choose, set up from them.
    void PrepararExtrato();
    QString CampoEmpresa(const char* coluna) const;

    TfrmConfiguracao& m_form;
    std::unique_ptr<TVOZaSAT> m_sat;
    std::unique_ptr<TVOZaPosPrinter> m_posPrinter;
    std::unique_ptr<TVOZaSATExtratoESCPOS> m_extratoESCPOS;
    std::unique_ptr<TVOZaSATExtratoFortes> m_extratoFortes;
};

}  // namespace programa
