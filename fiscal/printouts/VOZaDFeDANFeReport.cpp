/*
 * Ties a printout to one NF-e component and turns the fields of a note into printed texts.
 * SetVOZaNFe checks the new component, unhooks the old one and then lets the new one take this
 * printout. The printing operations raise an error naming the object's own class until a derived
 * printout overrides them; the cancelled variant wraps ImprimirDANFE with a flag. The text rules
 * read the public options and the note passed in, and change neither. CalcularSeparadorPathPDF is
 * reached from the base's PathPDF when sub-folders are on, and reads the linked component.
 */
#include "VOZaDFeDANFeReport.h"

#include <VOZaDFeConfiguracoes.h>
#include <VOZaDFeException.h>
#include <VOZaNFeConfiguracoes.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaValidador.h>

#include <Relogio.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

TVOZaDFeDANFeReport::TVOZaDFeDANFeReport(QObject* AOwner) : TVOZaDFeReport(AOwner)
{
    TipoDANFE = tiRetrato;
}

// The interface's destructor lets the linked component go.
TVOZaDFeDANFeReport::~TVOZaDFeDANFeReport() = default;

TVOZaNFe* TVOZaDFeDANFeReport::VOZaNFe() const { return VOZaNFeLigado(); }

void TVOZaDFeDANFeReport::SetVOZaNFe(TVOZaDFe* Value)
{
    if (Value == FVOZaNFe)
        return;
    TVOZaNFe* novo = nullptr;
    // The type is checked before anything is unhooked, so a refused component throws with the old
    // link still whole.
    if (Value) {
        novo = qobject_cast<TVOZaNFe*>(Value);
        if (!novo)
            throw ZIZOrUDiZavirevir(QStringLiteral("VOZaDANFE.NFE deve ser do tipo TVOZaNFe"));
    }
    // The old component lets go first, so its unlinking can't reach the new link.
    if (TVOZaNFe* antigo = FVOZaNFe) {
        // The old component may hold another printout by now; its link is cleared only if it still
        // points here. FVOZaNFe is then emptied either way.
        if (antigo->DANFE() == this)
            antigo->SetDANFE(nullptr);
        FVOZaNFe = nullptr;
    }
    // The new pointer is not stored here: that side of the link is left to the component's
    // SetDANFE. With a null Value the work ends at the unhooking above.
    if (novo)
        novo->SetDANFE(this);
}

void TVOZaDFeDANFeReport::SetTipoDANFE(TvovTipoImpressao Value) { TipoDANFE = Value; }

// ---- Printing operations ------------------------------------------------------------------------

QString TVOZaDFeDANFeReport::NomeDaClasse() const
{
    // The object's own class, also for a printout declared without Qt's meta-object.
    const char* interno = typeid(*this).name();
    int estado = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. When it fails,
    // the raw type name is used, so the error message still names something.
    std::unique_ptr<char, void (*)(void*)> legivel(abi::__cxa_demangle(interno, nullptr, nullptr, &estado), std::free);
    QString nome = QString::fromLatin1(estado == 0 && legivel ? legivel.get() : interno);
    const qsizetype fim = nome.lastIndexOf(QStringLiteral("::"));
    return fim < 0 ? nome : nome.mid(fim + 2);
}

void TVOZaDFeDANFeReport::NaoImplementado(const char* operacao) const
{
    throw ZIZOrUDiZavirevir(QString::fromLatin1(operacao) + QStringLiteral(" não implementado em: ") + NomeDaClasse());
}

void TVOZaDFeDANFeReport::ImprimirDANFE(const TNFe*) { NaoImplementado("ImprimirDANFE"); }

void TVOZaDFeDANFeReport::ImprimirDANFECancelado(const TNFe* ANFe)
{
    // The destructor runs on a normal return and on an exception alike, so a printout that throws
    // can't leave the mark on for the next one. It sets false, not the value held before the call.
    struct Desmarca {
        bool& cancelada;
        ~Desmarca() { cancelada = false; }
    } desmarca{Cancelada};
    Cancelada = true;
    // A virtual call: a printout that implements ImprimirDANFE gets the cancelled form too,
    // provided it reads Cancelada while drawing.
    ImprimirDANFE(ANFe);
}

void TVOZaDFeDANFeReport::ImprimirDANFEResumido(const TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
void TVOZaDFeDANFeReport::ImprimirDANFEPDF(const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TVOZaDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TVOZaDFeDANFeReport::ImprimirEVENTO(const TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TVOZaDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TVOZaDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TVOZaDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }

QString TVOZaDFeDANFeReport::CalcularSeparadorPathPDF(const QString& APath) const
{
    // Without a component or a loaded note there is nothing to file by, and the folder comes back
    // as it was given.
    TVOZaNFe* voza = VOZaNFe();
    if (!voza || voza->NotasFiscais().Count() == 0)
        return APath;
    // The first note decides for the whole batch: issuer, model and, with EmissaoPathNFe, the
    // issue date instead of the current time.
    const TNFe& nfe = voza->NotasFiscais()[0].NFe();
    TArquivosConfNFe& arquivos = voza->Configuracoes().Arquivos();
    const QDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : plat::Agora();
    QString literal;
    // Models other than 55, 65 and 0 leave the literal empty, as does turning AdicionarLiteral
    // off.
    if (arquivos.AdicionarLiteral) {
        if (nfe.Ide.modelo == 55)
            literal = QStringLiteral("NFe");
        else if (nfe.Ide.modelo == 65)
            literal = QStringLiteral("NFCe");
        else if (nfe.Ide.modelo == 0)
            literal = voza->GetNomeModeloDFe();
    }
    return arquivos.GetPath(APath, literal, nfe.Emit.CNPJCPF, nfe.Emit.IE, data, literal);
}

// ---- Text rules ---------------------------------------------------------------------------------

QString TVOZaDFeDANFeReport::SeparadorDetalhamentos() const
{
    return QuebraLinhaEmDetalhamentos ? QuebraLinha() : QStringLiteral(" - ");
}

// The EAN is trimmed before the tests, so blanks or "SEM GTIN " fall back to the product code. The
// comparison is case-sensitive.
QString TVOZaDFeDANFeReport::ManterCodigo(const QString& scEAN, const QString& scProd) const
{
    const QString ean = scEAN.trimmed();
    if (ImprimeCodigoEan && !ean.isEmpty() && ean != QLatin1String("SEM GTIN"))
        return ean;
    return scProd.trimmed();
}

QString TVOZaDFeDANFeReport::ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const
{
    return ImprimeNomeFantasia && !sXFant.isEmpty() ? sXFant : sXNome;
}

// The second unit goes on a line of its own below the first. ManterQuantidades and
// ManterValoresUnitarios stack their pairs likewise, but each looks at its own second value: here
// it must not be blank, there it must be above zero.
QString TVOZaDFeDANFeReport::ManterUnidades(const QString& sUCom, const QString& sUTrib) const
{
    QString r = sUCom.trimmed();
    const QString trib = sUTrib.trimmed();
    if (!trib.isEmpty())
        r += QuebraLinha() + trib;
    return r;
}

// Decimals are forced, so with two places 2 and 24 give "2,00", a line break and "24,00".
QString TVOZaDFeDANFeReport::ManterQuantidades(const plat::Decimal& dQCom, const plat::Decimal& dQTrib) const
{
    QString r = FormatarQuantidade(dQCom, true);
    if (dQTrib.sinal() > 0)
        r += QuebraLinha() + FormatarQuantidade(dQTrib, true);
    return r;
}

QString TVOZaDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib) const
{
    QString r = FormatarValorUnitario(dVCom);
    if (dVTrib > 0)
        r += QuebraLinha() + FormatarValorUnitario(dVTrib);
    return r;
}

// With complementary text to follow, "A" becomes "A; " while "A;" stays as it is, which avoids a
// doubled separator.
QString TVOZaDFeDANFeReport::ManterInfAdFisco(const TNFe& ANFe) const
{
    const QString& fisco = ANFe.InfAdic.infAdFisco;
    if (fisco.isEmpty())
        return QString();
    // The complementary information printed after it needs a separator.
    if (!ANFe.InfAdic.infCpl.isEmpty() && !fisco.endsWith(QLatin1Char(';')))
        return fisco + QStringLiteral("; ");
    return fisco;
}

// The length is counted on the text as given, so it must come without punctuation: 14 characters
// are labelled CNPJ, any other length CPF. The leading blank lets the result be appended to
// another text.
QString TVOZaDFeDANFeReport::TrataDocumento(const QString& sCNPJCPF) const
{
    if (sCNPJCPF.isEmpty())
        return QString();
    return (sCNPJCPF.size() == 14 ? QStringLiteral(" CNPJ: ") : QStringLiteral(" CPF: ")) + FormatarCNPJouCPF(sCNPJCPF);
}

// Gives text only when the information belongs after the description. "a;b" becomes " - a - b"
// with line breaks off; with them on, a break stands before a and before b. Trimming comes first,
// so blank information yields an empty text and no stray separator.
QString TVOZaDFeDANFeReport::ManterinfAdProd(const TNFe& aNFE, int inItem) const
{
    if (ExibeInforAdicProduto != infDescricao || !ItemValido(aNFE, inItem))
        return QString();
    QString r = aNFE.Det[inItem].infAdProd.trimmed();
    r.replace(QLatin1Char(';'), SeparadorDetalhamentos());
    return r.isEmpty() ? r : SeparadorDetalhamentos() + r;
}

// Not virtual itself, but it calls the virtual ManterinfAdProd, so an override there changes this
// text too. An index outside the items gives an empty text.
QString TVOZaDFeDANFeReport::ManterXProd(const TNFe& aNFE, int inItem) const
{
    if (!ItemValido(aNFE, inItem))
        return QString();
    return aNFE.Det[inItem].Prod.xProd + ManterinfAdProd(aNFE, inItem);
}

QString TVOZaDFeDANFeReport::ManterInfCompl(const TNFe& ANFe) const { return ANFe.InfAdic.infCpl; }

namespace {

// Serves both observation lists. Entries A/1 and B/2 give "A: 1;B: 2; ": the closing "; " parts
// them from whatever is printed next, and an empty list gives no separator at all.
template <typename Lista>
QString CamposETextos(const Lista& lista)
{
    if (lista.Count() == 0)
        return QString();
    QStringList partes;
    for (qsizetype i = 0; i < lista.Count(); ++i)
        partes << lista[i].xCampo + QStringLiteral(": ") + lista[i].xTexto;
    return partes.join(QLatin1Char(';')) + QStringLiteral("; ");
}

}  // namespace

// ImprimeInfContr silences these observations; those of ManterObsFisco have no such switch.
QString TVOZaDFeDANFeReport::ManterInfContr(const TNFe& ANFe) const
{
    return ImprimeInfContr ? CamposETextos(ANFe.InfAdic.obsCont) : QString();
}

QString TVOZaDFeDANFeReport::ManterObsFisco(const TNFe& ANFe) const { return CamposETextos(ANFe.InfAdic.obsFisco); }

// Joined and closed like CamposETextos, so the pieces of the additional-data box can be strung
// together.
QString TVOZaDFeDANFeReport::ManterProcreferenciado(const TNFe& ANFe) const
{
    const TprocRefCollection& processos = ANFe.InfAdic.procRef;
    if (processos.Count() == 0)
        return QString();
    QStringList partes;
    for (qsizetype i = 0; i < processos.Count(); ++i)
        partes << QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + processos[i].nProc + QStringLiteral(" - ORIGEM: ")
                      + IndicadorProcessoToDescricao(processos[i].indProc);
    return partes.join(QLatin1Char(';')) + QStringLiteral("; ");
}

// With ImprimeTotalLiquido on, 100 with a discount of 10 prints "90,00"; off, "100,00".
QString TVOZaDFeDANFeReport::ManterVprod(const plat::Decimal& dVProd, const plat::Decimal& dvDesc) const
{
    return FormatarNumeroBrasil(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd);
}

// Only crtSimplesNacional takes the CSOSN; any other dCRT value prints the CST.
QString TVOZaDFeDANFeReport::ManterCst(TvovCRT dCRT, TvovCSOSNIcms dCSOSN, TvovCSTIcms dCST) const
{
    return dCRT == crtSimplesNacional ? CSOSNIcmsToStr(dCSOSN) : CSTIcmsToStr(dCST);
}

// Turned off, it prints "0,00" and not an empty text.
QString TVOZaDFeDANFeReport::ManterdvTotTrib(const plat::Decimal& dvTotTrib) const
{
    return FormatarNumeroBrasil(ExibeTotalTributosItem ? dvTotTrib : plat::Decimal(0));
}
