#pragma once
// The CF-e receipt on the report layer: the full and the summary sale receipts and the cancellation
// receipt, printed on a roll queue, previewed through the handler the program installs, or written
// as a PDF (or a plain HTML page) file. The SAT route links it to the SAT component when the
// terminal does not print its receipts on the POS printer.
#include "VOZaSATExtratoReportClass.h"

class TVOZaSATExtratoFortes : public TVOZaSATExtratoReportClass {
    Q_OBJECT
public:
    explicit TVOZaSATExtratoFortes(QObject* AOwner = nullptr);

    void ImprimirExtrato(vovCFe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoResumido(vovCFe::TCFe* ACFe = nullptr) override;
    // A sale that could not be found (an empty document: no key) prints the cancellation
    // document's part only.
    void ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe = nullptr, vovCFeCanc::TCFeCanc* ACFeCanc = nullptr) override;

private:
    void Imprimir();
};
