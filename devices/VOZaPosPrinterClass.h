#pragma once
// The printer dialect: the command table of one printer family and the operations that build the
// commands with parameters. TVOZaPosPrinterClass is the text-only base (model ppTexto): it has no
// commands but the line break, and every other dialect derives from it and fills what its printers do.
#include "VOZaPosPrinterTipos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TVOZaPosPrinter;

// The 30 fixed command strings. Empty means the printer has no such command.
struct TVOZaPosComandos {
    QByteArray Beep;
    QByteArray AlinhadoCentro;
    QByteArray AlinhadoDireita;
    QByteArray AlinhadoEsquerda;
    QByteArray CorteParcial;
    QByteArray DesligaAlturaDupla;
    QByteArray DesligaInvertido;
    QByteArray DesligaModoPagina;
    QByteArray EspacoEntreLinhasPadrao;
    QByteArray ImprimePagina;
    QByteArray LigaAlturaDupla;
    QByteArray LigaInvertido;
    QByteArray FonteNormal;
    QByteArray LigaCondensado;
    QByteArray CorteTotal;
    QByteArray EspacoEntreLinhas;  // prefix; the spacing byte is appended
    QByteArray LigaExpandido;
    QByteArray DesligaCondensado;
    QByteArray DesligaExpandido;
    QByteArray DesligaItalico;
    QByteArray DesligaNegrito;
    QByteArray DesligaSublinhado;
    QByteArray FonteA;
    QByteArray FonteB;
    QByteArray LigaItalico;
    QByteArray LigaModoPagina;
    QByteArray LigaNegrito;
    QByteArray LigaSublinhado;
    QByteArray PuloDeLinha = QByteArrayLiteral("\r\n");
    QByteArray Zera;
};

// Normal columns divided by these give the condensed and expanded column counts.
struct TVOZaPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

class TVOZaPosPrinterClass {
public:
    explicit TVOZaPosPrinterClass(TVOZaPosPrinter* AOwner);
    virtual ~TVOZaPosPrinterClass();
    TVOZaPosPrinterClass(const TVOZaPosPrinterClass&) = delete;
    TVOZaPosPrinterClass& operator=(const TVOZaPosPrinterClass&) = delete;

    TVOZaPosComandos Cmd;
    TVOZaPosRazaoColunaFonte RazaoColunaFonte;
    QStringList TagsNaoSuportadas;  // informational: tags this family's printers cannot do

    const QString& ModeloStr() const { return fpModeloStr; }
    TVOZaPosPrinter* PosPrinter() const { return fpPosPrinter; }

    virtual QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco);
    virtual QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo);
    virtual QByteArray ComandoQrCode(const QByteArray& ACodigo);
    virtual QByteArray ComandoEspacoEntreLinhas(quint8 Espacos);
    virtual QByteArray ComandoPaginaCodigo(TVOZaPosPaginaCodigo APagCodigo);
    virtual QByteArray ComandoGaveta(int NumGaveta);
    virtual QByteArray ComandoInicializa();
    virtual QByteArray ComandoPuloLinhas(int NLinhas);
    virtual QByteArray ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar);
    virtual QByteArray ComandoConfiguraModoPagina();
    // Called by the printer each time it is activated.
    virtual void Configurar();
    // Adds the printer's conditions to AStatus (handed an empty set).
    virtual void LerStatus(TVOZaPosPrinterStatus& AStatus);
    // Lines "Nome=Valor" ended by CR LF.
    virtual QString LerInfo();
    virtual QByteArray ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight);
    virtual QByteArray ComandoLogo();
    virtual QByteArray ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight);
    virtual QByteArray ComandoApagarLogo();

    // BMP files and streams become raster data and go to the raster operations; a picture that does
    // not decode raises before anything is built, so nothing is printed.
    QByteArray ComandoImprimirImagemArquivo(const QString& ArquivoBMP);
    QByteArray ComandoImprimirImagemStream(const QByteArray& ABMPStream);
    QByteArray ComandoGravarLogoArquivo(const QString& ArquivoBMP);
    QByteArray ComandoGravarLogoStream(const QByteArray& ABMPStream);
    // A picture file of any depth, inverted at threshold 127; a blank name gives no data.
    QByteArray ArquivoImagemToRasterStr(const QString& ArquivoImagem, int& AWidth, int& AHeight);

    // A key-code byte "0" to "9" stands for its digit, any other byte for itself.
    static int KeyCodeNumero(quint8 AKeyCode);

protected:
    // GS w, GS h, GS H, GS k m n: the ESC/POS barcode. Sem128ABC: the printer knows one Code 128 and
    // takes its data without the subset prefix.
    QByteArray ComandoCodBarrasEscPos(const QByteArray& ATag, const QByteArray& ACodigo, bool Sem128ABC);
    // ESC * 33 in stripes of 24 dots, with the line spacing closed up around them.
    QByteArray ComandoImprimirImagemColumnStr(const QByteArray& RasterStr, int AWidth, int AHeight);
    // FS q into the printer's only logo slot; ANumero is the slot asked for.
    QByteArray ComandoGravarLogoColumnStr(const QByteArray& RasterStr, int AWidth, int AHeight, int ANumero);
    QByteArray ComandoApagarLogoColumnStr(int ANumero);
    // FS p n m: the stored logo, doubled where the factors ask for it.
    QByteArray ComandoLogoFSp(int ANumero) const;

    QString fpModeloStr = QStringLiteral("Texto");
    TVOZaPosPrinter* fpPosPrinter;  // not owned
};
