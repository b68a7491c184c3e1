#include "VOZaEscPosEpson.h"

#include "VOZaPosPrinter.h"

namespace {

QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Two bytes, least significant first; the region is limited to what the command can carry.
QByteArray LE2(int v)
{
    const int n = qBound(0, v, 0xFFFF);
    return QByteArray(1, char(n & 0xFF)) + char((n >> 8) & 0xFF);
}

}  // namespace

TVOZaEscPosEpson::TVOZaEscPosEpson(TVOZaPosPrinter* AOwner) : TVOZaPosPrinterClass(AOwner)
{
    fpModeloStr = QStringLiteral("EscPosEpson");
    Cmd.Beep = H("1B 28 41 05 00 61 64 01 32 32");
    Cmd.AlinhadoCentro = H("1B 61 01");
    Cmd.AlinhadoDireita = H("1B 61 02");
    Cmd.AlinhadoEsquerda = H("1B 61 00");
    Cmd.CorteParcial = H("1D 56 01");
    Cmd.DesligaAlturaDupla = H("1D 21 00");
    Cmd.DesligaInvertido = H("1D 42 00");
    Cmd.DesligaModoPagina = H("1B 53");
    Cmd.EspacoEntreLinhasPadrao = H("1B 32");
    Cmd.ImprimePagina = H("1B 0C");
    Cmd.LigaAlturaDupla = H("1D 21 01");
    Cmd.LigaInvertido = H("1D 42 01");
    Cmd.FonteNormal = H("1B 21 00");
    Cmd.LigaCondensado = H("0F");
    Cmd.CorteTotal = H("1D 56 00");
    Cmd.EspacoEntreLinhas = H("1B 33");
    Cmd.LigaExpandido = H("1D 21 10");
    Cmd.DesligaCondensado = H("12");
    Cmd.DesligaExpandido = H("1D 21 00");
    Cmd.DesligaItalico = H("1B 35");
    Cmd.DesligaNegrito = H("1B 45 00");
    Cmd.DesligaSublinhado = H("1B 2D 00");
    Cmd.FonteA = H("1B 4D 00");
    Cmd.FonteB = H("1B 4D 01");
    Cmd.LigaItalico = H("1B 34");
    Cmd.LigaModoPagina = H("1B 4C");
    Cmd.LigaNegrito = H("1B 45 01");
    Cmd.LigaSublinhado = H("1B 2D 01");
    Cmd.PuloDeLinha = H("0A");
    Cmd.Zera = H("1B 40");
    TagsNaoSuportadas = {QStringLiteral("<msi>")};
}

QByteArray TVOZaEscPosEpson::ComandoPaginaCodigo(TVOZaPosPaginaCodigo APagCodigo)
{
    using PC = TVOZaPosPaginaCodigo;
    int n;
    switch (APagCodigo) {
    case PC::pc437:
        n = 0;
        break;
    case PC::pc850:
        n = 2;
        break;
    case PC::pc852:
        n = 18;
        break;
    case PC::pc860:
        n = 3;
        break;
    case PC::pc1252:
        n = 16;
        break;
    default:  // no table of the printer for these
        return {};
    }
    return H("1B 74") + char(n);
}

QByteArray TVOZaEscPosEpson::ComandoGaveta(int NumGaveta)
{
    const TVOZaConfigGaveta& g = PosPrinter()->ConfigGaveta;
    return H("1B 70") + char(NumGaveta < 2 ? 0 : 1) + char(g.TempoON) + char(g.TempoOFF);
}

TVOZaPosFonte TVOZaEscPosEpson::FonteCom(TVOZaPosTipoFonte TipoFonte, bool Ligar) const
{
    TVOZaPosFonte f = PosPrinter()->FonteStatus;
    if (Ligar)
        f.Incluir(TipoFonte);
    else
        f.Excluir(TipoFonte);
    return f;
}

QByteArray TVOZaEscPosEpson::ComandoModoImpressao(TVOZaPosFonte AFonte, bool ComItalico)
{
    using F = TVOZaPosTipoFonte;
    unsigned n = 0;
    if (AFonte.Contem(F::ftCondensado))
        n |= 0x01;
    if (AFonte.Contem(F::ftNegrito))
        n |= 0x08;
    if (AFonte.Contem(F::ftAlturaDupla))
        n |= 0x10;
    if (AFonte.Contem(F::ftExpandido))
        n |= 0x20;
    if (ComItalico && AFonte.Contem(F::ftItalico))
        n |= 0x40;
    if (AFonte.Contem(F::ftSublinhado))
        n |= 0x80;
    return H("1B 21") + char(n);
}

QByteArray TVOZaEscPosEpson::ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar)
{
    using F = TVOZaPosTipoFonte;
    switch (TipoFonte) {
    case F::ftCondensado:
    case F::ftExpandido:
    case F::ftNegrito:
    case F::ftSublinhado:
    case F::ftAlturaDupla: {
        const TVOZaPosFonte f = FonteCom(TipoFonte, Ligar);
        QByteArray r = ComandoModoImpressao(f, false);
        // Inverted and italic printing have commands of their own; repeating them keeps every
        // active attribute in the one answer.
        if (f.Contem(F::ftInvertido))
            r += Cmd.LigaInvertido;
        if (f.Contem(F::ftItalico))
            r += Cmd.LigaItalico;
        return r;
    }
    default:
        return TVOZaPosPrinterClass::ComandoFonte(TipoFonte, Ligar);
    }
}

QByteArray TVOZaEscPosEpson::ComandoConfiguraModoPagina()
{
    using D = TVOZaPosDirecao;
    const TVOZaConfigModoPagina& c = PosPrinter()->ConfigModoPagina;
    char n = 0;
    switch (c.Direcao) {
    case D::dirEsquerdaParaDireita:
        n = 0;
        break;
    case D::dirTopoParaBaixo:
        n = 3;
        break;
    case D::dirDireitaParaEsquerda:
        n = 2;
        break;
    case D::dirBaixoParaTopo:
        n = 1;
        break;
    }
    return H("1B 54") + n + ComandoEspacoEntreLinhas(c.EspacoEntreLinhas) + H("1B 57") + LE2(c.Esquerda) +
           LE2(c.Topo) + LE2(c.Largura) + LE2(c.Altura);
}

void TVOZaEscPosEpson::VerificarKeyCodes()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    const QString faixa = QStringLiteral(" deve estar entre 32 a 126");
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode1") + faixa);
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode2") + faixa);
}
