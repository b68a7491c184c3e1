/*
 * Adapts the Epson command set to Custom printers by changing what the base constructor has
 * prepared. Commands the printer lacks are emptied in the Cmd table and their tags are added to
 * the unsupported list. Font styles go through a combined mode command, and logo storage is
 * refused with an exception. LerInfo identifies the model by a chain of requests in which each
 * reply decides the next.
 */
#include "VOZaEscCustomPos.h"

#include "VOZaDevice.h"
#include "VOZaPosPrinter.h"

TVOZaEscCustomPos::TVOZaEscCustomPos(TVOZaPosPrinter* AOwner) : TVOZaEscPosEpson(AOwner)
{
    fpModeloStr = QStringLiteral("EscCustomPos");
    Cmd.CorteTotal = QByteArray::fromHex("1B 69");
    Cmd.CorteParcial = QByteArray::fromHex("1B 6D");
    // The list holds pointers so that clear acts on the Cmd entries themselves; a list of values
    // would empty copies.
    for (QByteArray* c : {&Cmd.Beep, &Cmd.ImprimePagina, &Cmd.LigaModoPagina, &Cmd.DesligaModoPagina,
                          &Cmd.LigaItalico, &Cmd.DesligaItalico, &Cmd.LigaCondensado, &Cmd.DesligaCondensado})
        c->clear();
    // Appended rather than assigned, so tags already listed by the base class stay listed.
    TagsNaoSuportadas.append({
        QStringLiteral("</beep>"),
        QStringLiteral("<mp>"),
        QStringLiteral("</mp>"),
        QStringLiteral("</mp_imprimir>"),
        QStringLiteral("<mp_direcao>"),
        QStringLiteral("<mp_esquerda>"),
        QStringLiteral("<mp_topo>"),
        QStringLiteral("<mp_largura>"),
        QStringLiteral("<mp_altura>"),
        QStringLiteral("<mp_espaco>"),
        QStringLiteral("</mp_configurar>"),
    });
}

QByteArray TVOZaEscCustomPos::ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar)
{
    using F = TVOZaPosTipoFonte;
    switch (TipoFonte) {
    case F::ftCondensado:
    case F::ftExpandido:
    case F::ftNegrito:
    case F::ftSublinhado:
    case F::ftItalico:
    case F::ftAlturaDupla: {
        // ESC ! n sets its styles together in one byte, so switching one must restate the others;
        // f is therefore the whole set of styles, not just TipoFonte.
        const TVOZaPosFonte f = FonteCom(TipoFonte, Ligar);
        QByteArray r = ComandoModoImpressao(f, true);
        // Inverted print has a command of its own, so it is added after the mode command whenever
        // the set contains it.
        if (f.Contem(F::ftInvertido))
            r += Cmd.LigaInvertido;
        return r;
    }
    default:
        return TVOZaEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    }
}

QByteArray TVOZaEscCustomPos::ComandoConfiguraModoPagina()
{
    // Matches the page mode commands emptied in the constructor: no page area is sent for a mode
    // that is never entered.
    return {};
}

void TVOZaEscCustomPos::VerificarKeyCodes()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    if (l.KeyCode1 != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(QStringLiteral("Custom apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TVOZaEscCustomPos::ComandoQrCode(const QByteArray& ACodigo)
{
    const TVOZaConfigQRCode& q = PosPrinter()->ConfigQRCode;
    // The three bytes 31 50 31 count towards the length along with the code: 300 bytes give 303,
    // sent as 2F 01.
    const int n = int(ACodigo.size()) + 3;
    // The order matters: model, module width and error level are set first, then the code is
    // stored, and the last command prints what was stored. A module width below 2 is raised to 2.
    return QByteArray::fromHex("1D 28 6B 03 00 31 41") + char(q.Tipo() == 1 ? 1 : 0) +
           QByteArray::fromHex("1D 28 6B 03 00 31 42") + char(qMax(2, q.LarguraModulo())) +
           QByteArray::fromHex("1D 28 6B 03 00 31 45") + char(q.ErrorLevel()) + QByteArray::fromHex("1D 28 6B") +
           char(n & 0xFF) + char((n >> 8) & 0xFF) + QByteArray::fromHex("31 50 31") + ACodigo +
           QByteArray::fromHex("1D 28 6B 03 00 31 51 31");
}

QByteArray TVOZaEscCustomPos::ComandoGravarLogoRasterStr(const QByteArray&, int, int)
{
    // Raises instead of returning empty bytes, so a caller cannot mistake the refusal for a stored
    // logo.
    throw EPosPrinterException(QStringLiteral("Comando GravarLogoRasterStr ainda não suportado na CustomPos"));
}

QByteArray TVOZaEscCustomPos::ComandoApagarLogo()
{
    throw EPosPrinterException(QStringLiteral("Comando ApagarLogo ainda não suportado na CustomPos"));
}

QByteArray TVOZaEscCustomPos::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight)
{
    return ComandoImprimirImagemColumnStr(RasterStr, AWidth, AHeight);
}

QString TVOZaEscCustomPos::LerInfo()
{
    TVOZaPosPrinter& p = *PosPrinter();
    auto H = [](const char* hex) { return QByteArray::fromHex(hex); };
    auto linha = [](const char* nome, const QString& v) { return QString::fromLatin1(nome) + '=' + v + "\r\n"; };
    QString info = linha("Fabricante", QStringLiteral("CUSTOM"));
    info += linha("Firmware", TVOZaPosPrinter::AnsiParaTexto(p.TxRx(H("1D 49 03"), 4, 500)));

    // ultima is overwritten by each follow-up request, so it ends up holding the last reply of
    // whichever branch was taken.
    QByteArray ultima = p.TxRx(H("1D 49 01"), 1, 500);
    QString modelo;
    // These two replies do not settle the model; a second request with a two-byte answer does.
    if (ultima == H("8E") || ultima == H("FF")) {
        ultima = p.TxRx(H("1D 49 FF"), 2, 500);
        if (ultima == H("02 0A"))
            modelo = QStringLiteral("K3");
        else if (ultima == H("02 29"))
            modelo = QStringLiteral("Q3X");
        else if (ultima == H("02 4F"))
            modelo = QStringLiteral("Q3X ETH");
    } else if (ultima == "_" || ultima == "e") {
        ultima = p.TxRx(H("1D 49 05"), 1, 500);
        if (ultima == H("BC"))
            modelo = QStringLiteral("KUBE II");
        else if (ultima == H("A6"))
            modelo = QStringLiteral("KUBE II ETH");
    }
    // An unmatched reply is shown as it came: 8E followed by 02 41 gives "Modelo=[STX]A". A new
    // model can be recognised from that text and added to the chain.
    if (modelo.isEmpty())
        modelo = QString::fromLatin1(TVOZaDevice::TraduzirBytes(ultima));
    info += linha("Modelo", modelo);

    const QByteArray guilhotina = p.TxRx(H("1D 49 02"), 1, 500);
    // Without a reply the cutter line is left out, so its absence means unknown and "0" means the
    // bit was clear.
    if (!guilhotina.isEmpty())
        info += linha("Guilhotina", (quint8(guilhotina[0]) & 0x02) ? QStringLiteral("1") : QStringLiteral("0"));
    return info;
}
