#pragma once
// The printout as the tests see it: every call recorded as "Operation:key" (no key when no note was
// given); a PDF of one note, and the events' PDF of the linked component, are written in PathPDF, as a
// printout writes them.
#include <VOZaDFeConfiguracoes.h>
#include <VOZaNFe.h>
#include <vovAuxiliar.h>
#include <vovEnvEventoNFe.h>
#include <vovNFe.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace testsupport {

class DANFEFalso : public TVOZaNFeDANFEBase {
public:
    QStringList chamadas;
    // The keys of the notes printed and the PDF files written.
    QStringList impressas;
    QStringList pdfs;

    void ImprimirDANFE(const TNFe* nfe) override
    {
        Registrar("ImprimirDANFE", nfe);
        if (nfe)
            impressas << SoDigitos(nfe->infNFe.ID);
    }
    void ImprimirDANFECancelado(const TNFe* nfe) override { Registrar("ImprimirDANFECancelado", nfe); }
    void ImprimirDANFEResumido(const TNFe* nfe) override { Registrar("ImprimirDANFEResumido", nfe); }
    void ImprimirDANFEPDF(const TNFe* nfe) override
    {
        Registrar("ImprimirDANFEPDF", nfe);
        if (!nfe)
            return;
        Escrever(SoDigitos(nfe->infNFe.ID) + QStringLiteral("-nfe.pdf"));
    }
    void ImprimirDANFEResumidoPDF(const TNFe* nfe) override { Registrar("ImprimirDANFEResumidoPDF", nfe); }
    void ImprimirEVENTO(const TNFe* nfe) override { Registrar("ImprimirEVENTO", nfe); }
    void ImprimirEVENTOPDF(const TNFe* nfe) override
    {
        Registrar("ImprimirEVENTOPDF", nfe);
        if (VOZaNFeLigado() && VOZaNFeLigado()->EventoNFe().Evento.Count() > 0)
            Escrever(SoDigitos(VOZaNFeLigado()->EventoNFe().Evento[0].InfEvento.id) + QStringLiteral("-procEventoNFe.pdf"));
    }
    void ImprimirINUTILIZACAO(const TNFe* nfe) override { Registrar("ImprimirINUTILIZACAO", nfe); }
    void ImprimirINUTILIZACAOPDF(const TNFe* nfe) override { Registrar("ImprimirINUTILIZACAOPDF", nfe); }

private:
    void Escrever(const QString& nome)
    {
        const QString arquivo = CaminhoComBarra(PathPDF()) + nome;
        QDir().mkpath(PathPDF());
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4");
        pdfs << arquivo;
    }
    void Registrar(const char* operacao, const TNFe* nfe)
    {
        chamadas << QString::fromLatin1(operacao) + QLatin1Char(':') + (nfe ? SoDigitos(nfe->infNFe.ID) : QString());
    }
};

}  // namespace testsupport
