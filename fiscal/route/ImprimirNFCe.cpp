/*
 * Loads a stored NFC-e file into its own component and prints its receipt, or writes it as a PDF
 * under the name the caller chose. Failures of loading, printing and PDF creation are turned into
 * a false result with code -1 and a message.
 */
#include "ImprimirNFCe.h"

#include <VOZaNFeNotasFiscais.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

ImprimirNFCe::ImprimirNFCe() : FVOZaNFe(std::make_unique<TNFCe>())
{
    FVOZaNFe->Recibo().MostraPreview = true;
}

ImprimirNFCe::~ImprimirNFCe() = default;

bool ImprimirNFCe::imprimir(const QString& path_xml, bool imprimir_pdf, const QString& caminho_pdf, int& codigoRetorno,
                            QString& Mensagem)
{
    TNFCe& nfce = *FVOZaNFe;
    // Clearing first makes index 0 below the note of this file, not one left by an earlier call on
    // the same object.
    nfce.NotasFiscais().Clear();
    if (!QFile::exists(path_xml)) {
        Mensagem = QStringLiteral("Arquivo XML não encontrado! Caminho: ") + path_xml;
        codigoRetorno = -1;
        return false;
    }
    bool carregado = false;
    try {
        // An exception, a false result and a file that holds no note all end in the same message;
        // the count also guards the access to index 0.
        carregado = nfce.NotasFiscais().LoadFromFile(path_xml) && nfce.NotasFiscais().Count() > 0;
    } catch (...) {
        carregado = false;
    }
    if (!carregado) {
        Mensagem = QStringLiteral("Erro ao abrir o arquivo XML! Caminho: ") + path_xml;
        codigoRetorno = -1;
        return false;
    }
    try {
        NotaFiscal& nota = nfce.NotasFiscais()[0];
        if (imprimir_pdf) {
            TVOZaNFeDANFCeFortes& recibo = nfce.Recibo();
            const QFileInfo destino(caminho_pdf);
            // The receipt takes only a folder, so the PDF is written beside the wanted file and
            // renamed afterwards.
            recibo.SetPathPDF(destino.absolutePath() + QLatin1Char('/'));
            recibo.MostraPreview = false;
            nota.ImprimirPDF();
            // The receipt names its file after the key and writes nothing when it cannot be prepared.
            const QString gerado = recibo.ArquivoPDF().section(QLatin1Char('\n'), 0, 0);
            if (gerado.isEmpty() || !QFile::exists(gerado)) {
                Mensagem = QStringLiteral("PDF não gerado: ") + caminho_pdf;
                codigoRetorno = -1;
                return false;
            }
            // When the receipt already chose the wanted path there is nothing to move, and
            // removing caminho_pdf would delete the PDF just written. Otherwise the old file must
            // go first, because QFile::rename does not overwrite.
            if (QFileInfo(gerado).absoluteFilePath() != destino.absoluteFilePath()) {
                QFile::remove(caminho_pdf);
                if (!QFile::rename(gerado, caminho_pdf)) {
                    Mensagem = QStringLiteral("PDF não gerado: ") + caminho_pdf;
                    codigoRetorno = -1;
                    return false;
                }
            }
        } else {
            nota.Imprimir();
        }
    } catch (const std::exception& e) {
        codigoRetorno = -1;
        Mensagem = QString::fromUtf8(e.what());
        return false;
    }
    codigoRetorno = 1;
    return true;
}
