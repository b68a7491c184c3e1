/*
 * Loads a stored CF-e into a component and prints it through a receipt, both local to the call:
 * with dialog and preview, or to a PDF when a path is given.
 */
#include "ReimpressaoCFe.h"

#include "ImpressaoCFe.h"

#include <VOZaSAT.h>
#include <VOZaSATExtratoFortes.h>
#include <vovCFe.h>

#include <QFile>

bool ReimprimirCFe(const QString& arquivo_cfe, const QString& caminho_pdf)
{
    TVOZaSAT sat;
    TVOZaSATExtratoFortes extrato;
    ConfigurarExtratoFortesCFe(extrato);
    extrato.MostraSetup = true;
    extrato.MostraPreview = true;
    sat.SetExtrato(&extrato);
    sat.CFe().LoadFromFile(arquivo_cfe);
    if (caminho_pdf.isEmpty()) {
        extrato.ImprimirExtrato();
        sat.SetExtrato(nullptr);
        return true;
    }
    // An older file left here would make the existence test below true without a new PDF.
    QFile::remove(caminho_pdf);
    extrato.MostraSetup = false;
    extrato.MostraPreview = false;
    extrato.Filtro = TVOZaSATExtratoFiltro::fiPDF;
    extrato.SetNomeDocumento(caminho_pdf);
    extrato.ImprimirExtrato();
    sat.SetExtrato(nullptr);
    return QFile::exists(caminho_pdf);
}
