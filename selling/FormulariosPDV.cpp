#include "FormulariosPDV.h"

#include "ModuloProvisorio.h"
#include "frmMenu.h"

#include <Abortar.h>

namespace pdv {

namespace {

// A refused supervisor password cancels the creation without a further message.
void ConfirmarSenha(const QString& direito)
{
    // Without the main window there is nobody to ask, so this case is an error with a message and
    // not a silent cancel.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    // The prompt fills in who authorised, but only its yes or no matters here.
    int id_usuario = 0;
    if (!frmMenu->ConfirmacaoSenha(direito, id_usuario))
        plat::Abort();
}

class TConsultaOrcamentoProvisoria : public IConsultaOrcamento {
public:
    TConsultaOrcamento Abrir(QWidget*, int, bool, const QString&) override { RecusarModuloIndisponivel(); }
};

class TDevolucaoProvisoria : public IControleDevolucaoConsultaVenda {
public:
    TDevolucaoConsultaVenda Abrir(QWidget*, bool) override
    {
        // The password comes first, so a user who is refused it never sees the unavailable notice.
        ConfirmarSenha(QStringLiteral("b_acesso_devolucao"));
        RecusarModuloIndisponivel();
    }
};

class TContasReceberFiadoProvisoria : public IControleContasReceberFiado {
public:
    void Abrir(QWidget*) override
    {
        ConfirmarSenha(QStringLiteral("b_acesso_cpagar_creceber"));
        RecusarModuloIndisponivel();
    }
};

class TReimpressaoCupomProvisoria : public IReimpressaoCupom {
public:
    void Abrir(QWidget*, const QString&) override { RecusarModuloIndisponivel(); }
};

class TConsVendaSATProvisoria : public IConsVendaSAT {
public:
    void Abrir(QWidget*) override { RecusarModuloIndisponivel(); }
};

class TMenuFiscalECFProvisorio : public IPDVMenuFiscalECF {
public:
    void Abrir(QWidget*) override { RecusarModuloIndisponivel(); }
};

// One installed screen of a kind, with its stand-in behind it.
template <class I, class Provisoria>
struct Instalada {
    I* tela = nullptr;
    I& atual()
    {
        // Built on first use and kept until the program ends, so the returned reference stays
        // valid. Each pair of template arguments has its own.
        static Provisoria provisoria;
        return tela ? *tela : provisoria;
    }
    I* definir(I* nova)
    {
        I* anterior = tela;
        tela = nova;
        return anterior;
    }
};

Instalada<IConsultaOrcamento, TConsultaOrcamentoProvisoria> g_orcamento;
Instalada<IControleDevolucaoConsultaVenda, TDevolucaoProvisoria> g_devolucao;
Instalada<IControleContasReceberFiado, TContasReceberFiadoProvisoria> g_fiado;
Instalada<IReimpressaoCupom, TReimpressaoCupomProvisoria> g_reimpressao;
Instalada<IConsVendaSAT, TConsVendaSATProvisoria> g_consVendaSAT;
Instalada<IPDVMenuFiscalECF, TMenuFiscalECFProvisorio> g_menuFiscal;

}  // namespace

IConsultaOrcamento& ConsultaOrcamento() { return g_orcamento.atual(); }
IConsultaOrcamento* DefinirConsultaOrcamento(IConsultaOrcamento* tela) { return g_orcamento.definir(tela); }

IControleDevolucaoConsultaVenda& ControleDevolucaoConsultaVenda() { return g_devolucao.atual(); }
IControleDevolucaoConsultaVenda* DefinirControleDevolucaoConsultaVenda(IControleDevolucaoConsultaVenda* tela)
{
    return g_devolucao.definir(tela);
}

IControleContasReceberFiado& ControleContasReceberFiado() { return g_fiado.atual(); }
IControleContasReceberFiado* DefinirControleContasReceberFiado(IControleContasReceberFiado* tela)
{
    return g_fiado.definir(tela);
}

IReimpressaoCupom& ReimpressaoCupom() { return g_reimpressao.atual(); }
IReimpressaoCupom* DefinirReimpressaoCupom(IReimpressaoCupom* tela) { return g_reimpressao.definir(tela); }

IConsVendaSAT& ConsVendaSAT() { return g_consVendaSAT.atual(); }
IConsVendaSAT* DefinirConsVendaSAT(IConsVendaSAT* tela) { return g_consVendaSAT.definir(tela); }

IPDVMenuFiscalECF& PDVMenuFiscalECF() { return g_menuFiscal.atual(); }
IPDVMenuFiscalECF* DefinirPDVMenuFiscalECF(IPDVMenuFiscalECF* tela) { return g_menuFiscal.definir(tela); }

}  // namespace pdv
