#pragma once
// The NFC-e component: the NF-e component configured entirely from the terminal's settings
// (CONF/CONFIGURACAO.XML), with its folder tree under the program folder. Every NFC-e operation makes
// its own and frees it with itself, so a setting saved meanwhile applies to the next operation.
#include <VOZaNFe.h>
#include <VOZaNFeDANFCeFortes.h>

#include <QString>
#include <functional>
#include <memory>

class TNFCe : public TVOZaNFe {
public:
    // Throws plat::Erro when a folder cannot be created, a numeric setting is not a number, the
    // environment is neither 0 nor 1, or the chosen signing library is not available.
    TNFCe();
    ~TNFCe() override;

    int iAmbiente = 0;
    QString path_cancelamento;
    QString path_contingencia;
    QString justificativa_contingencia;
    int numero_vias_impressao = 1;

    // The receipt linked as the component's printout, owned by it.
    TVOZaNFeDANFCeFortes& Recibo() const { return *m_recibo; }

    // The folders, each with its trailing "/".
    static QString PastaBase();
    static QString PastaSchemas();
    static QString PastaVenda();
    static QString PastaInutilizacao();
    static QString PastaEvento();
    static QString PastaLogs();
    static QString PastaCancelamento();
    static QString PastaContingencia();
    // Where a document of that emission time and key is filed in a folder: <folder>/<yyyyMM>/<key>-nfe.xml.
    static QString ArquivoDocumento(const QString& pasta, const QDateTime& emissao, const QString& chave);

private:
    std::unique_ptr<TVOZaNFeDANFCeFortes> m_recibo;
};

// Applied at the end of every set-up. The tests point the component at their own authority, its
// certificate authority and the schemas with it; the program installs none.
using AjusteNFCe = std::function<void(TNFCe&)>;
AjusteNFCe DefinirAjusteNFCe(AjusteNFCe ajuste);
