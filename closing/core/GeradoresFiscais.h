#pragma once
// The fiscal generators of a closing: the three that issue a recorded sale's fiscal document. They
// belong to the fiscal route, built later in the order, so the closing reaches them through these
// interfaces and the program installs them (RotaFiscal.h). Every generator reads the sale back from
// the database: the caller commits the closing first.
#include <QString>
#include <memory>

namespace fechamento {

// GerarNFCe: Autorizar(id_venda, id_empresa, em_contingencia). On success it has written back the
// number, key and tipofiscal "NFCE"; on false codigoRet and mensagem describe the refusal. May throw.
class IGerarNFCe {
public:
    virtual ~IGerarNFCe() = default;
    virtual bool Autorizar(int id_venda, int id_empresa, bool em_contingencia) = 0;
    // The sale's pending key (a note whose answer was lost) asked of the authority, nothing issued:
    // 1 the sale has its NFC-e (written back), 0 none is pending, -1 not resolved now (mensagem says
    // why). A generator that cannot ask leaves it unresolved.
    virtual int ResolverPendente(int /*id_venda*/, int /*id_empresa*/)
    {
        codigoRet = -1;
        mensagem = QStringLiteral("A NFC-e deste terminal não consulta notas pendentes.");
        return -1;
    }
    int codigoRet = 0;
    QString mensagem;
    // With a false: the sale's note went out without an answer and could not be resolved now; it may
    // be authorised, so no other note for the sale, offline either, may be issued until it is.
    bool notaPendente = false;

protected:
    // f(g) on a GerarNFCe-like generator g, its results taken as this one's.
    template <class Gerador, class F>
    auto Repassa(Gerador& g, F f)
    {
        codigoRet = -1;
        mensagem.clear();
        notaPendente = false;
        const auto r = f(g);
        codigoRet = g.codigoRet;
        mensagem = g.mensagem;
        notaPendente = g.notaPendente;
        return r;
    }
};

// GerarCFe: Autorizar(Ven_001, Emp_001), on the SAT or MF-e device; the same results. May throw.
class IGerarCFe {
public:
    virtual ~IGerarCFe() = default;
    virtual bool Autorizar(int Ven_001, int Emp_001) = 0;
    // The sale's pending session (a CF-e whose answer was lost) looked up on the device, nothing
    // issued: 1 the sale has its CF-e (written back), 0 none is pending, -1 not resolved now
    // (mensagem says why). A generator that cannot look a session up leaves it unresolved.
    virtual int ResolverPendente(int /*Ven_001*/, int /*Emp_001*/)
    {
        codigoRet = -1;
        mensagem = QStringLiteral("O SAT deste terminal não consulta sessões pendentes.");
        return -1;
    }
    int codigoRet = 0;
    QString mensagem;

protected:
    // f(g) on a GerarCFe-like generator g, its codigoRet and mensagem taken as this one's.
    template <class Gerador, class F>
    auto Repassa(Gerador& g, F f)
    {
        codigoRet = -1;
        mensagem.clear();
        const auto r = f(g);
        codigoRet = g.codigoRet;
        mensagem = g.mensagem;
        return r;
    }
};

// GerarECF: Emitir(id_venda, id_empresa) on the fiscal printer; on false mensagem says why. May throw.
class IGerarECF {
public:
    virtual ~IGerarECF() = default;
    virtual bool Emitir(int id_venda, int id_empresa) = 0;
    QString mensagem;
};

// Where the closing takes its generators from: one per call, freed after its results were read.
// Null: the route is not available.
class IGeradoresFiscais {
public:
    virtual ~IGeradoresFiscais() = default;
    virtual std::unique_ptr<IGerarNFCe> CriarNFCe() = 0;
    virtual std::unique_ptr<IGerarCFe> CriarCFe() = 0;
    virtual std::unique_ptr<IGerarECF> CriarECF() = 0;
};

}  // namespace fechamento
