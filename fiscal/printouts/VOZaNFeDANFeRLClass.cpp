/*
 * Turns a request to print or save notes, events and number voidings into calls on the printout
 * forms. The note operations resolve which notes are meant, take a form factory chosen by
 * TipoDANFE and pass both to the form's class operations; events and voidings use the two
 * replaceable factories set in the constructor. The PDF operations name their files from PathPDF
 * and the digits of the document's identifier, and leave the paths in m_arquivoPDF, a line per
 * file. ImprimirDANFECancelado is an ordinary print with Cancelada raised around it.
 */
#include "VOZaNFeDANFeRLClass.h"

#include "VOZaNFeDAInutRL.h"
#include "VOZaNFeDAInutRLRetrato.h"
#include "VOZaNFeDANFeEventoRL.h"
#include "VOZaNFeDANFeEventoRLRetrato.h"
#include "VOZaNFeDANFeRL.h"
#include "VOZaNFeDANFeRLRetrato.h"
#include "VOZaNFeDANFeRLPaisagem.h"
#include "VOZaNFeDANFeRLSimplificado.h"

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovConsultasNFe.h>
#include <vovEnvEventoNFe.h>
#include <vovEventoNFe.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

#include <Abortar.h>

TFonte::TFonte(QObject* AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("Fonte"));
}

// Times New Roman is returned after the switch, so a Nome outside the enumeration gets it as well.
QString TFonte::NomeDaFace() const
{
    switch (Nome) {
    case nfCourierNew: return QStringLiteral("Courier New");
    case nfArial: return QStringLiteral("Arial");
    case nfTimesNewRoman: break;
    }
    return QStringLiteral("Times New Roman");
}

TVOZaNFeDANFeRL::TVOZaNFeDANFeRL(QObject* AOwner)
    : TVOZaNFeDANFEClass(AOwner),
      FormularioEvento([] { return std::make_unique<TfrlDANFeEventoRLRetrato>(); }),
      FormularioInutilizacao([] { return std::make_unique<TfrmNFeDAInutRLRetrato>(); }),
      m_fonte(new TFonte(this))
{
}

void TVOZaNFeDANFeRL::SetExibeEAN(bool Value)
{
    // A true given while the type is tiRetrato is dropped, not remembered: after a change to
    // landscape the EAN column stays off until it is set again, so set TipoDANFE first.
    m_exibeEAN = TipoDANFE == tiRetrato ? false : Value;
}

void TVOZaNFeDANFeRL::SetTipoDANFE(TvovTipoImpressao Value)
{
    TVOZaNFeDANFEClass::SetTipoDANFE(Value);
    if (Value == tiRetrato)
        m_exibeEAN = false;
}

TVOZaNFe& TVOZaNFeDANFeRL::Componente() const
{
    TVOZaNFe* componente = VOZaNFe();
    if (!componente)
        throw plat::Erro(QStringLiteral("Componente VOZaNFe não atribuído"));
    return *componente;
}

void TVOZaNFeDANFeRL::AcrescentarArquivoPDF(const QString& arquivo)
{
    // The break goes before each path but the first, so callers that start a new list must clear
    // m_arquivoPDF beforehand.
    if (!m_arquivoPDF.isEmpty())
        m_arquivoPDF += QLatin1Char('\n');
    m_arquivoPDF += arquivo;
}

QList<const TNFe*> TVOZaNFeDANFeRL::Notas(const TNFe* ANFe) const
{
    // A note passed in is used without a linked component; the exception of Componente can arise
    // only when the loaded notes are needed. The list holds borrowed pointers.
    if (ANFe)
        return {ANFe};
    const TVOZaNFe& componente = Componente();
    QList<const TNFe*> notas;
    for (int i = 0; i < componente.NotasFiscais().Count(); ++i)
        notas.append(&componente.NotasFiscais().Items(i)->NFe());
    return notas;
}

TfrlDANFeRL::TClasse TVOZaNFeDANFeRL::Formulario() const
{
    if (TipoDANFE == tiSimplificado)
        return [] { return std::make_unique<TfrlDANFeRLSimplificado>(); };
    if (TipoDANFE == tiPaisagem)
        return [] { return std::make_unique<TfrlDANFeRLPaisagem>(); };
    return [] { return std::make_unique<TfrlDANFeRLRetrato>(); };
}

void TVOZaNFeDANFeRL::ImprimirDANFE(const TNFe* ANFe)
{
    const QList<const TNFe*> notas = Notas(ANFe);
    if (notas.isEmpty())
        return;
    TfrlDANFeRL::Imprimir(Formulario(), *this, notas);
}

void TVOZaNFeDANFeRL::ImprimirDANFECancelado(const TNFe* ANFe)
{
    Cancelada = true;
    try {
        // The flag must be lowered on an exception too, or the next ordinary print would come out
        // as cancelled.
        ImprimirDANFE(ANFe);
    } catch (...) {
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void TVOZaNFeDANFeRL::ImprimirDANFEPDF(const TNFe* ANFe)
{
    m_arquivoPDF.clear();
    for (const TNFe* nota : Notas(ANFe)) {
        const QString arquivo = PathPDF() + SoDigitos(nota->infNFe.ID) + QStringLiteral("-nfe.pdf");
        TfrlDANFeRL::SalvarPDF(Formulario(), *this, *nota, arquivo);
        // Recorded after SalvarPDF returns: if a later note throws, the list still names the files
        // already written.
        AcrescentarArquivoPDF(arquivo);
    }
}

const TNFe* TVOZaNFeDANFeRL::NotaDoEvento(const TInfEventoCollectionItem& evento, const TNFe* ANFe) const
{
    if (ANFe)
        return ANFe;
    // Asks VOZaNFe() directly, since an event can print without its note: no component gives null
    // here, not the exception of Componente.
    TVOZaNFe* componente = VOZaNFe();
    if (!componente)
        return nullptr;
    // Both sides are cut to digits because the note's ID carries the prefix "NFe" before the 44
    // digits of the key.
    const QString chave = SoDigitos(evento.InfEvento.chNFe);
    for (int i = 0; i < componente->NotasFiscais().Count(); ++i) {
        const TNFe& nota = componente->NotasFiscais().Items(i)->NFe();
        if (SoDigitos(nota.infNFe.ID) == chave)
            return &nota;
    }
    return nullptr;
}

void TVOZaNFeDANFeRL::ImprimirEVENTO(const TNFe* ANFe)
{
    if (!FormularioEvento)
        NaoImplementado("ImprimirEVENTO");
    const TInfEventoCollection& eventos = Componente().EventoNFe().Evento;
    for (int i = 0; i < eventos.Count(); ++i)
        TfrlDANFeEventoRL::Imprimir(FormularioEvento, *this, *eventos.Items(i), NotaDoEvento(*eventos.Items(i), ANFe));
}

void TVOZaNFeDANFeRL::ImprimirEVENTOPDF(const TNFe* ANFe)
{
    if (!FormularioEvento)
        NaoImplementado("ImprimirEVENTOPDF");
    TVOZaNFe* componente = VOZaNFe();
    if (!componente)
        throw plat::Erro(QStringLiteral("Componente VOZaNFe não atribuído"));
    m_arquivoPDF.clear();
    const TInfEventoCollection& eventos = componente->EventoNFe().Evento;
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem& evento = *eventos.Items(i);
        const QString arquivo = PathPDF() + SoDigitos(evento.InfEvento.id) + QStringLiteral("-procEventoNFe.pdf");
        TfrlDANFeEventoRL::SalvarPDF(FormularioEvento, *this, evento, arquivo, NotaDoEvento(evento, ANFe));
        AcrescentarArquivoPDF(arquivo);
    }
}

void TVOZaNFeDANFeRL::ImprimirINUTILIZACAO(const TNFe* ANFe)
{
    if (!FormularioInutilizacao)
        NaoImplementado("ImprimirINUTILIZACAO");
    TfrmNFeDAInutRL::Imprimir(FormularioInutilizacao, *this, Componente().InutNFe(), ANFe);
}

void TVOZaNFeDANFeRL::ImprimirINUTILIZACAOPDF(const TNFe* ANFe)
{
    if (!FormularioInutilizacao)
        NaoImplementado("ImprimirINUTILIZACAOPDF");
    const TinutNFe& inutilizacao = Componente().InutNFe();
    m_arquivoPDF = PathPDF() + SoDigitos(inutilizacao.IDInutilizacao) + QStringLiteral("-procInutNFe.pdf");
    TfrmNFeDAInutRL::SalvarPDF(FormularioInutilizacao, *this, inutilizacao, m_arquivoPDF, ANFe);
}
