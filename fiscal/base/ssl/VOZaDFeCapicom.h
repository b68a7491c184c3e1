#pragma once
// The CAPICOM certificate back-end. CAPICOM is a Windows COM component with no counterpart on this
// platform: the choice keeps its class (and the stored ordinal its meaning), but every step that
// would start COM is refused, leaving nothing loaded. The store back-end it builds on does the work.
#include "VOZaDFeWinCrypt.h"

class TDFeCapicom : public TDFeWinCrypt {
public:
    using TDFeWinCrypt::TDFeWinCrypt;

    QString NomeClasse() const override { return QStringLiteral("TDFeCapicom"); }
    void CarregarCertificado() override;
    QString SelecionarCertificado() override;

    // The message of a COM start that fails.
    [[noreturn]] static void ErroCOM();
};
