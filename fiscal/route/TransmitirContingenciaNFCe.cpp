#include "TransmitirContingenciaNFCe.h"

#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <QFile>

TransmitirContingenciaNFCe::TransmitirContingenciaNFCe() : FVOZaNFe(std::make_unique<TNFCe>()) {}

TransmitirContingenciaNFCe::~TransmitirContingenciaNFCe() = default;

bool TransmitirContingenciaNFCe::transmitir(const QString& path_xml, int& codigoRetorno, QString& Mensagem)
{
    TNFCe& nfce = *FVOZaNFe;
    Mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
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
            Mensagem = QStringLiteral("%1 - %2").arg(nota.cStat()).arg(nota.NFe().procNFe.xMotivo);
        }
    } catch (const std::exception& e) {
        Mensagem = QString::fromUtf8(e.what());
    }
    nfce.NotasFiscais().Clear();
    return ok;
}
