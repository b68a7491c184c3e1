#pragma once
// What every fiscal printout drawn on the report layer shares: the output settings taken from the
// printout (printer, copies, preview), its margins, the PDF file it writes, the logo, and the
// fitting of texts to their room (a font shrunk until the text fits, "|" columns spread to a width).
// Geometry is in report units of 1/96 inch, as the printouts' settings give it.
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

class TVOZaDFeReport;

namespace plat {
class TRelatorio;
class TFormularioRelatorio;
}

// Where a printout goes: a queue (empty: the one chosen last, else the default one), the copies, or
// the preview first; whether the printer dialog comes first and a progress window while it prints.
struct TSaidaRelatorio {
    QString impressora;
    int copias = 1;
    bool preview = false;
    bool escolherImpressora = false;
    bool progresso = false;
};

// The text S spread over W columns at its "|" separators, as the tag-text receipts lay a label and
// its amount out: S is cut to W characters; without "|" it is filled with blanks on the right to W;
// otherwise it is trimmed and every "|" becomes blanks so the line is exactly W long, the free
// columns shared equally and the rest going one each to the last separators.
QString EspacejarTexto(const QString& texto, int colunas);

// Millimetres of a length in report units.
double UnidadesParaMm(double unidades);

class TDFeReportFortes {
public:
    // The printer, copies and preview of the printout; progress with MostraStatus, the printer
    // dialog with MostraSetup when there is no preview. Both reach the screen through the handler
    // the program installed.
    static void AjustarReport(TSaidaRelatorio& saida, const TVOZaDFeReport& AConfig);
    static void AjustarMargem(plat::TRelatorio& FReport, const TVOZaDFeReport& AConfig);
    static void AjustarMargem(plat::TFormularioRelatorio& FReport, const TVOZaDFeReport& AConfig);
    // The PDF file to write: a name without folder goes to the program folder; the folder is made
    // when missing. Raises EVOZaDFeException "Erro ao gerar PDF. Arquivo não informado" for an empty
    // name, and "Erro ao gerar PDF. Diretório: " + folder + " não pode ser criado".
    static QString AjustarFiltroPDF(const QString& AFile);
    // The logo: a file of that name, or the picture's bytes held in the text itself. False (and an
    // empty picture) when there is no logo or it is not a picture.
    static bool CarregarLogo(QImage& ALogoImage, const QString& ALogo);
    // Shrinks the font one point at a time while the text is wider than `largura` units and the
    // size is above the minimum (at least 1). The size found is kept for the process per text,
    // font, room and minimum: the texts shrunk are the same on every receipt.
    static void DiminuirFonteSeNecessario(const QString& texto, QFont& fonte, double largura, int TamanhoMinimo);
    // AText spread (EspacejarTexto) over the largest column count, from its own length up, whose
    // text measured in AFonte stays narrower than AWidth units.
    static QString EspacejarTextoGrafico(const QString& AText, double AWidth, const QFont& AFonte);
    // EspacejarTextoGrafico of a text every receipt prints alike (a column caption), kept for the
    // process per text, width and font; the item lines, which change, are measured each time.
    static QString EspacejarLegenda(const QString& AText, double AWidth, const QFont& AFonte);
    // The largest count in [desde, ate] for which `cabe` holds, for a test that holds up to some
    // count and never after it, `desde` known to hold: the guess and its neighbour are tried first,
    // then the rest of the range is galloped and halved.
    static int UltimaContagemQueCabe(const std::function<bool(int)>& cabe, int desde, int ate, int palpite);
    // The width in report units of a text in a font.
    static double LarguraTexto(const QString& texto, const QFont& fonte);
    // Prints or previews through the handler the program installed, after the printer dialog when
    // asked (nothing prints when it is cancelled) and inside the progress window when asked.
    static void Imprimir(const plat::TRelatorio& relatorio, const TSaidaRelatorio& saida);
};
