/*
 * Adapts the SAT component to the utilities menu's interface. Inicializar stops the component,
 * loads the terminal's settings into it and starts it again, while a query copies the reply into
 * the interface's own Resposta. IniciarSATPrograma gives the shared Integrador the same
 * session-number source as this component.
 */
#include "SATPrograma.h"

#include <AtualizadorBanco.h>
#include <ConfigSAT.h>
#include <IntegradorAplicacao.h>
#include <NumeroSessaoSAT.h>
#include <VFPe.h>
#include <VOZaIntegrador.h>
#include <VOZaSAT.h>

namespace programa {

TVOZaSATPrograma::TVOZaSATPrograma() : m_sat(std::make_unique<TVOZaSAT>())
{
    m_sat->OnGetNumeroSessao = ObterNumeroSessaoSAT;
    // Asked at each command, never kept by the component.
    m_sat->OnGetcodigoDeAtivacao = [](QByteArray& Chave) { Chave = ConfigSAT().CodigoAtivacao.toLatin1(); };
    m_sat->OnGetsignAC = [](QByteArray& Chave) { Chave = ConfigSAT().AssinaturaAC.toLatin1(); };
}

// The component first lets go of the run's Integrador (the MF-e driver gives its handlers back).
TVOZaSATPrograma::~TVOZaSATPrograma() = default;

void TVOZaSATPrograma::DesInicializar()
{
    m_sat->DesInicializar();
}

void TVOZaSATPrograma::Inicializar()
{
    const TConfigSAT& c = ConfigSAT();
    TVOZaSAT& sat = *m_sat;
    // The model cannot change while started.
    sat.DesInicializar();
    sat.ArqLOG = ArqLOG;
    if (c.ModeloSAT == mfe_Integrador_XML) {
        sat.SetIntegrador(c.IntegradorSAT);
        sat.SetModelo(mfe_Integrador_XML);
    } else {
        // Any model other than mfe_Integrador_XML runs on this driver, whatever else the setting
        // names.
        sat.SetModelo(satDinamico_stdcall);
    }
    sat.SetNomeDLL(c.CaminhoDLL);
    sat.Config().SetEhUTF8(Config.EhUTF8);
    sat.Config().infCFe_versaoDadosEnt = VersaoLayoutSAT(c.VersaoLayout);
    sat.Config().ide_CNPJ = c.CNPJSwHouse;
    PreencherRedeSAT(c, sat.Rede());
    sat.Inicializar();
}

void TVOZaSATPrograma::InicializaCFe()
{
    m_sat->InicializaCFe();
    // Set again after InicializaCFe on each new CF-e, from the fields the menu wrote.
    m_sat->CFe().IdentarXML = IdentarXML;
    m_sat->CFe().TamanhoIdentacao = TamanhoIdentacao;
}

void TVOZaSATPrograma::ConsultarSAT()
{
    // Cleared first, so that a query that throws does not leave the previous reply on show.
    Resposta = TRespostaSAT();
    m_sat->ConsultarSAT();
    Resposta.codigoDeRetorno = m_sat->Resposta().codigoDeRetorno();
    Resposta.mensagemRetorno = m_sat->Resposta().mensagemRetorno();
}

void IniciarSATPrograma()
{
    DefinirChaveValidadorSemeada(TDadosAtualizacao::DaInstalacao().chaveValidador);
    // Real() may give null; then there is no component to take the handler and the step is
    // skipped.
    if (TVOZaIntegrador* integrador = IntegradorAplicacao().Real())
        integrador->OnGetNumeroSessao = ObterNumeroSessaoSAT;
}

}  // namespace programa
