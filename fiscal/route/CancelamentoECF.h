#pragma once
// The cancellation of a fiscal-printer receipt (GerarECF.Cancelar). The fiscal-printer route is not
// built yet: the installed one refuses every cancellation with its message until it is.
#include <QString>

class ICancelamentoECF {
public:
    virtual ~ICancelamentoECF() = default;
    // True when the receipt was cancelled; on false mensagem says why.
    virtual bool Cancelar(int id_venda, int id_empresa) = 0;
    QString mensagem;
};

class TCancelamentoECFProvisorio : public ICancelamentoECF {
public:
    bool Cancelar(int id_venda, int id_empresa) override;
};

// The installed one (the stand-in above when none is).
ICancelamentoECF& CancelamentoECF();
// Installs one (the caller keeps it alive); nullptr puts the stand-in back. Returns the previous.
ICancelamentoECF* DefinirCancelamentoECF(ICancelamentoECF* c);
