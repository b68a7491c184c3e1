#include "VOZaPosPrinterClass.h"

#include "VOZaPosPrinter.h"

TVOZaPosPrinterClass::TVOZaPosPrinterClass(TVOZaPosPrinter* AOwner) : fpPosPrinter(AOwner) {}

TVOZaPosPrinterClass::~TVOZaPosPrinterClass() = default;

QByteArray TVOZaPosPrinterClass::TraduzirTagBloco(const QByteArray&, const QByteArray& ConteudoBloco)
{
    return ConteudoBloco;
}

QByteArray TVOZaPosPrinterClass::ComandoCodBarras(const QByteArray&, const QByteArray& ACodigo)
{
    return ACodigo;  // the code prints as text
}

QByteArray TVOZaPosPrinterClass::ComandoQrCode(const QByteArray&)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoEspacoEntreLinhas(quint8 Espacos)
{
    if (Espacos == 0)
        return Cmd.EspacoEntreLinhasPadrao;
    if (Cmd.EspacoEntreLinhas.isEmpty())
        return {};
    return Cmd.EspacoEntreLinhas + char(Espacos);
}

QByteArray TVOZaPosPrinterClass::ComandoPaginaCodigo(TVOZaPosPaginaCodigo)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoGaveta(int)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoInicializa()
{
    return ComandoEspacoEntreLinhas(fpPosPrinter->EspacoEntreLinhas) +
           ComandoPaginaCodigo(fpPosPrinter->PaginaDeCodigo);
}

QByteArray TVOZaPosPrinterClass::ComandoPuloLinhas(int NLinhas)
{
    QByteArray r;
    for (int i = 0; i < NLinhas; ++i)
        r += ' ' + Cmd.PuloDeLinha;
    return r;
}

QByteArray TVOZaPosPrinterClass::ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar)
{
    using F = TVOZaPosTipoFonte;
    switch (TipoFonte) {
    case F::ftCondensado:
        return Ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
    case F::ftExpandido:
        return Ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
    case F::ftNegrito:
        return Ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
    case F::ftSublinhado:
        return Ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
    case F::ftInvertido:
        return Ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
    case F::ftItalico:
        return Ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
    case F::ftFonteB:
        return Ligar ? Cmd.FonteB : Cmd.FonteA;
    case F::ftAlturaDupla:
        return Ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
    case F::ftNormal:
        break;
    }
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoConfiguraModoPagina()
{
    return {};
}

void TVOZaPosPrinterClass::Configurar() {}

void TVOZaPosPrinterClass::LerStatus(TVOZaPosPrinterStatus&) {}

QString TVOZaPosPrinterClass::LerInfo()
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoImprimirImagemRasterStr(const QByteArray&, int, int)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoLogo()
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoGravarLogoRasterStr(const QByteArray&, int, int)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoApagarLogo()
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoImprimirImagemArquivo(const QString&)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoImprimirImagemStream(const QByteArray&)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoGravarLogoArquivo(const QString&)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoGravarLogoStream(const QByteArray&)
{
    return {};
}
