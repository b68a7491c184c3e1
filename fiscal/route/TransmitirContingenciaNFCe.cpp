/*
 * Sends one stored NFC-e: the file is loaded into the component's note list, transmitted, and its
 * status read back from note 0. A refusal as a duplicate, status 204, leads to a query by key that
 * can still turn the result into success. The list is emptied on entry and again once the exchange
 * is over.
 */
#include "TransmitirContingenciaNFCe.h"

#include <VOZaNFeNotasFiscais.h>
#include <VOZaNFeWebServices.h>
#include <vovNFe.h>

#include <QFile>

TransmitirContingenciaNFCe::TransmitirContingenciaNFCe() : FVOZaNFe(std::make_unique<TNFCe>()) {}

TransmitirContingenciaNFCe::~TransmitirContingenciaNFCe() = default;

bool TransmitirContingenciaNFCe::transmitir(const QString& path_xml, int& codigoRetorno, QString& Mensagem)
{
    TNFCe& nfce = *FVOZaNFe;
    Mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
    // The code stays -1 on every failure; only the text is replaced by what went wrong.
    codigoRetorno = -1;
    nfce.NotasFiscais().Clear();
    if (!QFile::exists(path_xml)) {
        Mensagem = QStringLiteral("Arquivo XML não encontrado! Caminho: ") + path_xml;
        return false;
    }
    bool ok = false;
    try {
        nfce.NotasFiscais().LoadFromFile(path_xml);
        nfce.Enviar(QStringLiteral("1"), false, true, false);
        NotaFiscal& nota = nfce.NotasFiscais()[0];
        if (nota.Confirmada()) {
            codigoRetorno = nota.cStat();
            Mensagem = nota.NFe().procNFe.xMotivo;
            ok = true;
        } else {
            // The status goes into the text alone: a cStat of 500 gives "500 - " and the reason.
            Mensagem = QStringLiteral("%1 - %2").arg(nota.cStat()).arg(nota.NFe().procNFe.xMotivo);
        }
    } catch (const std::exception& e) {
        Mensagem = QString::fromUtf8(e.what());
        // Refused as a duplicate, the key is authorised already: an earlier resend whose answer was
        // lost. The note is that one, its protocol asked for.
        if (nfce.WebServices().Enviar().cStat == 204)
            ok = ConsultarAutorizada(codigoRetorno, Mensagem);
    }
    // Emptied only now, because the query above still needs note 0 and its key.
    nfce.NotasFiscais().Clear();
    return ok;
}

// Relies on the note still being loaded and on Mensagem already holding the refusal: a failed
// query is appended to that text, and a key found unauthorised leaves it as it was.
bool TransmitirContingenciaNFCe::ConsultarAutorizada(int& codigoRetorno, QString& Mensagem)
{
    TNFCe& nfce = *FVOZaNFe;
    NotaFiscal& nota = nfce.NotasFiscais()[0];
    try {
        TNFeConsulta& consulta = nfce.WebServices().Consulta();
        consulta.Clear();
        consulta.SetNFeChave(nota.NumID());
        // The loaded note takes the protocol and is filed as the authorised document.
        consulta.Executar();
    } catch (const std::exception& e) {
        Mensagem += QStringLiteral("\r\nConsulta da chave: ") + QString::fromUtf8(e.what());
        return false;
    }
    if (!nota.Confirmada())
        return false;
    codigoRetorno = nota.cStat();
    Mensagem = nota.NFe().procNFe.xMotivo;
    return true;
}
