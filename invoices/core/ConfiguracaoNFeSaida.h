#pragma once
// The NF-e component of the outgoing invoices, set up for model 55 from the terminal's settings file
// (the NFCE keys the NFC-e shares) and from this screen's own folders, DANFE and fixed values.
#include <QString>

#include <functional>

class TVOZaNFe;

struct TConfiguracaoNFeSaida {
    bool ok = false;
    QString path_cancelamento;
    QString path_correcao;
    int iAmbiente = 0;
    int iFormaEmissao = 0;
    // A certificate is named (a PFX with its password, or a serial number).
    bool certificado = false;
};

namespace notasaida {

// The folders below the program folder, each with a closing "/".
QString PastaNFe();
QString PastaSchemas();
QString PastaVenda();
QString PastaInutilizacao();
QString PastaEvento();
QString PastaLogs();
QString PastaCancelamento();
QString PastaCorrecao();
QString ArquivoLogoDANFE();

}  // namespace notasaida

// Configures the component (and its linked DANFE, when it has one) and creates the folders. An error
// is shown as "Erro ao carregar parâmetros da NFE! …" and gives ok false; then the certificate's
// expiry is checked and warned about (its read errors ignored).
TConfiguracaoNFeSaida ConfiguraVOZaNFE(TVOZaNFe& nfe, const QString& arquivoConfig);

// Applied at the end of every successful configuration. The tests point the component at their own
// authority, its certificate authority and the schemas with it; the program installs none.
using AjusteNFeSaida = std::function<void(TVOZaNFe&)>;
AjusteNFeSaida DefinirAjusteNFeSaida(AjusteNFeSaida ajuste);
