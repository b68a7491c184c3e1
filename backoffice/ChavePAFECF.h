#pragma once
// "Chave RSA do PAF-ECF" on the settings form's ECF tab: the software house's private key that signs
// the PAF files of the fiscal menu, chosen from a PEM file, checked by the program and kept in the
// terminal's protected setting EDPAFCHAVERSA. A shop installs its key here, in the running program.
// The key itself never reaches a label, a message or the log: the tab tells only whether one is
// installed.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TfrmConfiguracao;

// The protected terminal setting holding the key (PEM text).
extern const QString kChavePAFECF;

// The program's check of a key before it is stored: an empty text when the PEM is a private key the
// fiscal printer's files can be signed with, otherwise the reason, shown to the user (never the key).
using TVerificadorChavePAF = std::function<QString(const QByteArray& pem)>;

class TChavePAFECF : public QObject {
    Q_OBJECT
public:
    // The group goes on the form's ECF tab, below the printer's settings and their test panel.
    TChavePAFECF(TfrmConfiguracao& form, TVerificadorChavePAF verificador);

    // The button: the file chooser (through the platform seam), then ImportarArquivo; the outcome in
    // a message box. A cancelled choice does nothing.
    void Importar();
    // Reads the file, checks the key and stores it protected, both in the settings file at once and
    // in the form's copy (so that confirming the form keeps it). Empty on success; otherwise the
    // message, and nothing was stored.
    QString ImportarArquivo(const QString& arquivo);
    // Whether the settings file holds a key that opens on this machine.
    bool Instalada() const;
    void AtualizarSituacao();

    QGroupBox* gbChave = nullptr;
    QLabel* lbSituacao = nullptr;
    QPushButton* btImportar = nullptr;

private:
    TfrmConfiguracao& m_form;
    TVerificadorChavePAF m_verificador;
};

// Builds the group on the form's ECF tab; owned by the form.
TChavePAFECF* LigarChavePAFECF(TfrmConfiguracao& form, TVerificadorChavePAF verificador);
