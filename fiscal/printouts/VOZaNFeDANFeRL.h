#pragma once
// The base of the A4 DANFE forms: the report page (A4 at 96 dpi), the fields the forms share and the
// class operations that print a set of notes as one job or save one note as a PDF.
#include <RelatorioControles.h>

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TNFe;
class TTransp;
class TVOZaNFeDANFeRL;
class TVolCollectionItem;
struct TSaidaRelatorio;

// What the three form bases share: their forms prepared into one report (page numbers restarting per
// form) and printed or previewed as the printout says, or saved as a PDF file with its title and
// keywords.
void ImprimirFormularios(const QList<plat::TFormularioRelatorio*>& formularios, TVOZaNFeDANFeRL& ADANFe);
void SalvarFormularioPDF(plat::TFormularioRelatorio& formulario, TVOZaNFeDANFeRL& ADANFe, const QString& AFile,
                         const QString& titulo, const QString& palavrasChave);

class TfrlDANFeRL : public plat::TFormularioRelatorio {
public:
    TfrlDANFeRL();
    ~TfrlDANFeRL() override = default;

    static QString Criador() { return QStringLiteral("Projeto VOZa (Componente NF-e)"); }

    const TNFe* fpNFe = nullptr;
    TVOZaNFeDANFeRL* fpDANFe = nullptr;
    QColor fpCorDestaqueProdutos{0xE5, 0xE5, 0xE5};
    int fpLinhasUtilizadas = 0;
    int fpAuxDiferencaPDF = 0;
    int fpQuantItens = 0;
    int fpItemAtual = 0;

    using TClasse = std::function<std::unique_ptr<TfrlDANFeRL>()>;

    // One form a note, chained into one job (each note numbered from page 1), previewed or printed.
    static void Imprimir(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const QList<const TNFe*>& ANotas);
    static void SalvarPDF(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const TNFe& ANFe, const QString& AFile);

    // "000.000.123": nNF in nine digits, grouped by three.
    static QString NumeroFormatado(int nNF);
    // "Número:…; Data de emissão: …; Destinatário: …; CNPJ: …" and, with the total, "; Valor total: …".
    static QString PalavrasChave(const TNFe& ANFe, bool comTotal);

    // Fills the cells the A4 forms' item rows share, from the description to the rates (the ICMS ST
    // cells where the row has them), from item `i` as the printout's settings print it: with the net
    // total the total cell holds the discount and the discount cell the net value. Returns the item's
    // additional information, a line per ";".
    static QString PreencherItemA4(TVOZaNFeDANFeRL& ADANFe, const TNFe& ANFe, int i, bool totalLiquido, plat::TBandaControles& b);

    // The carrier box's volumes after the first: each on a line of its own, one label height below the
    // one before, its labels copies of the first line's `nomes` filled with `textos` of the volume. The
    // frame `quadro`, its title column line and turned title, and the dividers of its volume row grow
    // with them. Returns the height added (0 for one volume or none).
    static double VolumesSeguintesA4(const TTransp& ATransp, plat::TBandaControles& b, const QString& quadro,
                                     const QStringList& nomes,
                                     const std::function<QStringList(const TVolCollectionItem&)>& textos);
};
