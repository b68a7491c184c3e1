#include "VOZaDFeCapicom.h"

#include "VOZaDFeException.h"

void TDFeCapicom::ErroCOM() { throw EVOZaDFeException(QStringLiteral("Erro ao inicializar biblioteca COM")); }

void TDFeCapicom::CarregarCertificado()
{
    // The store load runs first, as it would before the CAPICOM step: its own failures come first.
    TDFeWinCrypt::CarregarCertificado();
    DescarregarCertificado();
    ErroCOM();
}

QString TDFeCapicom::SelecionarCertificado() { ErroCOM(); }
