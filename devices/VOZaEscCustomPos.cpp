#include "VOZaEscCustomPos.h"

#include "VOZaPosPrinter.h"

TVOZaEscCustomPos::TVOZaEscCustomPos(TVOZaPosPrinter* AOwner) : TVOZaEscPosEpson(AOwner)
{
    fpModeloStr = QStringLiteral("EscCustomPos");
    Cmd.CorteTotal = QByteArray::fromHex("1B 69");
    Cmd.CorteParcial = QByteArray::fromHex("1B 6D");
    for (QByteArray* c : {&Cmd.Beep, &Cmd.ImprimePagina, &Cmd.LigaModoPagina, &Cmd.DesligaModoPagina,
                          &Cmd.LigaItalico, &Cmd.DesligaItalico, &Cmd.LigaCondensado, &Cmd.DesligaCondensado})
        c->clear();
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
        const TVOZaPosFonte f = FonteCom(TipoFonte, Ligar);
        QByteArray r = ComandoModoImpressao(f, true);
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
    return {};
}

void TVOZaEscCustomPos::VerificarKeyCodes()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    if (l.KeyCode1 != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(QStringLiteral("Custom apenas aceitas KeyCode1=1, KeyCode2=0"));
}
