#pragma once
// The receipt of a stored NFC-e printed again, or made into a PDF file of a given name.
#include "NFCe.h"

#include <QString>
#include <memory>

class ImprimirNFCe {
public:
    // Its component shows the receipt's preview.
    ImprimirNFCe();
    ~ImprimirNFCe();
    ImprimirNFCe(const ImprimirNFCe&) = delete;
    ImprimirNFCe& operator=(const ImprimirNFCe&) = delete;

    // With imprimir_pdf the PDF ends up exactly at caminho_pdf, replacing a file of that name; a PDF
    // the receipt did not write gives false. Every failure is a false result with -1 and its text.
    bool imprimir(const QString& path_xml, bool imprimir_pdf, const QString& caminho_pdf, int& codigoRetorno,
                  QString& Mensagem);

    std::unique_ptr<TNFCe> FVOZaNFe;
};
