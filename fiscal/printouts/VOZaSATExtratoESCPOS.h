#pragma once
// The three CF-e receipts (full sale, summary sale, cancellation) written as lines of tag text into
// the buffer of a POS printer, which translates the tags into its model's commands and prints. Also
// the full receipt as plain text, for the MF-e.
#include "VOZaSATExtratoClass.h"

#include <VOZaPosPrinter.h>

#include <QPointer>
#include <QString>
#include <QStringList>

// Print the access-key barcode in one line, in two, or let the printer's width decide.
enum TAutoSimNao { rAuto, rSim, rNao };

class TVOZaSATExtratoESCPOS : public TVOZaSATExtratoClass {
    Q_OBJECT
public:
    explicit TVOZaSATExtratoESCPOS(QObject* AOwner = nullptr);
    ~TVOZaSATExtratoESCPOS() override;

    // Null once the printer is gone.
    TVOZaPosPrinter* PosPrinter() const { return m_posPrinter.data(); }
    void SetPosPrinter(TVOZaPosPrinter* Value) { m_posPrinter = Value; }

    TAutoSimNao ImprimeChaveEmUmaLinha = rAuto;

    // Each selects the documents as the base does, activates the printer, writes its receipt into
    // the printer's buffer and prints it NumCopias times. Without a printer "Componente PosPrinter
    // não associado" is raised before anything is written; the lines go into the buffer only once
    // the whole receipt is written, so a failure half-way leaves none behind, and a print the
    // printer refuses takes them back out (what was waiting there before stays).
    void ImprimirExtrato(vovCFe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoResumido(vovCFe::TCFe* ACFe = nullptr) override;
    // A sale without its key (its file wasn't found) prints the header from the cancellation.
    void ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe = nullptr, vovCFeCanc::TCFeCanc* ACFeCanc = nullptr) override;

    // The full receipt without QR code as plain text (lines ended by CR LF, tags removed, document
    // texts as they are); nothing is printed and the buffer is left as it was. A sale without key
    // raises EVOZaSATErro "Nenhum CFe carregado na memória".
    QString GerarImpressaoFiscalMFe(vovCFe::TCFe* ACFe = nullptr);

private:
    class TEscritor;
    void VerificarImpressora() const;
    void ImprimirBuffer();
    // Adds the receipt's lines and prints the buffer; a refused print takes them back out.
    void ImprimirLinhas(const QStringList& linhas);

    QPointer<TVOZaPosPrinter> m_posPrinter;
};
