// The Daruma emulator's further document commands (installed last, over the documents of
// EmuladorDarumaDocumentos.cpp): the linked receipts printed after a fiscal receipt hold its
// cancel back until each is reversed, as the MFD printers do ("Estorne CCDs", extended error 123).
//
// "Daruma.CCDs" keeps the COO of the fiscal receipt they follow and theirs, "cupom:ccd,ccd"; a
// reversal (FS F 0xDA + the linked receipt's COO) takes one off and opens the reversal document,
// which FS F 0xD6 closes. A reversal of a COO not in the list is refused ("CCD não encontrado",
// extended error 137).
#include "EmuladorDaruma.h"

#include <QStringList>

namespace ecfteste {

namespace {

using E = EstadoFiscalEmulado;

// Printer errors of the refusals: a document being issued, none open, nothing to cancel.
constexpr int ErroDocumento = 10, ErroNaoAberto = 11, ErroNadaACancelar = 12;

}  // namespace

void EmuladorDaruma::instalarCupom()
{
    if (!mfd())
        return;
    const QByteArray fsF("\x1C" "F", 2);
    // The linked receipts still to reverse, of the last fiscal receipt only.
    auto pendentes = [this]() {
        const QStringList partes = valor(QStringLiteral("CCDs")).split(QLatin1Char(':'));
        if (partes.size() != 2 || partes.at(0) != valor(QStringLiteral("COOUltimoCF")))
            return QStringList();
        return partes.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    auto guardar = [this](const QStringList& lista) {
        definirValor(QStringLiteral("CCDs"), lista.isEmpty() ? QString()
                                                             : valor(QStringLiteral("COOUltimoCF")) + QLatin1Char(':') +
                                                                   lista.join(QLatin1Char(',')));
    };

    tratarComando(fsF + '\xD4', [this, pendentes, guardar](const PedidoDaruma& p, E& e) {
        if (documento() != 0)
            return RecusaDaruma(ErroDocumento, 81);
        if (p.apos(3).size() < 22)
            return RecusaDaruma(16, 51);
        novoDocumento(e);
        contar("CDC");
        guardar(pendentes() << QString::number(e.COO));
        abrirDocumento(3);
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xDA', [this, pendentes, guardar](const PedidoDaruma& p, E& e) {
        QStringList lista = pendentes();
        const QString coo = QString::number(p.apos(3).left(6).toInt());
        if (documento() != 0 || !lista.contains(coo))
            return RecusaDaruma(ErroNaoAberto, 137);
        lista.removeAll(coo);
        guardar(lista);
        contar("CCDC");
        novoDocumento(e);
        abrirDocumento(3);
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xD3', [this, pendentes](const PedidoDaruma&, E& e) {
        if (documento() == 0 && valor(QStringLiteral("Cancelavel")) == QLatin1String("1") && !pendentes().isEmpty())
            return RecusaDaruma(ErroNadaACancelar, 123);
        definirValor(QStringLiteral("CCDs"), QString());
        return cancelarCupom(e);
    });
}

}  // namespace ecfteste
