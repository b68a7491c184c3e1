/*
 * Builds a menu of cashier tasks in which each action is shown as a button and leads to one of
 * four places: the installed external screens, the main menu's cash drawer, the scale test window,
 * or the SAT component. The external screens sit behind one global pointer that the program sets
 * beforehand. Settings are read once, in the constructor, and decide whether the drawer and scale
 * actions are enabled.
 */
#include "frmControleMesaUtilitarios.h"

#include "ConfigArquivo.h"
#include "ConsultaSAT.h"
#include "ModuloProvisorio.h"
#include "frmControleMesaUtilitariosBalanca.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Not owned here: nothing in this code deletes it, so the installed object must outlive its use or
// be replaced first.
IFormulariosUtilitarios* g_formularios = nullptr;

// The way the actions below reach the external screens. It relies on RecusarModuloIndisponivel not
// returning, since the pointer is dereferenced right after it.
IFormulariosUtilitarios& formularios()
{
    if (!g_formularios)
        RecusarModuloIndisponivel();
    return *g_formularios;
}

// The layout version as typed in the settings, with a decimal comma or point.
double versaoLayout(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

}  // namespace

IFormulariosUtilitarios* FormulariosUtilitarios()
{
    return g_formularios;
}

// Hands back the previous screens so that a caller can put them back later; passing null
// uninstalls them.
IFormulariosUtilitarios* DefinirFormulariosUtilitarios(IFormulariosUtilitarios* f)
{
    IFormulariosUtilitarios* anterior = g_formularios;
    g_formularios = f;
    return anterior;
}

TfrmControleMesaUtilitarios::TfrmControleMesaUtilitarios(QWidget* owner) : TfrmModelo(owner)
{
    setObjectName(QStringLiteral("frmControleMesaUtilitarios"));
    setWindowTitle(QStringLiteral("Utilitários"));
    DefinirTamanho(560, 360);

    using F = TfrmControleMesaUtilitarios;
    acConsultarSat = novaAcao("acConsultarSat", QStringLiteral("Consultar aparelho sat"), &F::acConsultarSatExecute);
    acReimpressaosat =
        novaAcao("acReimpressaosat", QStringLiteral("Reimpressão cupom fiscal (SAT)"), &F::acReimpressaosatExecute);
    acCancelarsat = novaAcao("acCancelarsat", QStringLiteral("Cancelar cupom fiscal (SAT)"), &F::acCancelarsatExecute);
    acBalanca = novaAcao("acBalanca", QStringLiteral("Balança de checkout"), &F::acBalancaExecute);
    acGaveta = novaAcao("acGaveta", QStringLiteral("Gaveta dinheiro"), &F::acGavetaExecute);
    acSuprimento = novaAcao("acSuprimento", QStringLiteral("Suprimento (Entrada no caixa)"), &F::acSuprimentoExecute);
    acSangria = novaAcao("acSangria", QStringLiteral("Sangria (Retirada de dinheiro)"), &F::acSangriaExecute);
    acImpressorafiscal =
        novaAcao("acImpressorafiscal", QStringLiteral("Impressora fiscal (ECF)"), &F::acImpressorafiscalExecute);
    acCancelarcupomnaofiscal = novaAcao("acCancelarcupomnaofiscal", QStringLiteral("Cancelar cupom fiscal (ECF)"),
                                        &F::acCancelarcupomnaofiscalExecute);
    acReimpressaonaofiscal = novaAcao("acReimpressaonaofiscal", QStringLiteral("Impressão posição do caixa"),
                                      &F::acReimpressaonaofiscalExecute);
    acReimprimirnaofiscal = novaAcao("acReimprimirnaofiscal", QStringLiteral("Reimprimir cupom não fiscal"),
                                     &F::acReimpressaonaofiscalExecute);
    acSair = new QAction(QStringLiteral("Sair"), this);
    acSair->setObjectName(QStringLiteral("acSair"));
    connect(acSair, &QAction::triggered, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(pnPrincipal);
    gbUtilitarios = new QGroupBox(pnPrincipal);
    auto* grade = new QGridLayout(gbUtilitarios);
    // The order of this list is the order on screen, two buttons to a row. Index 3, the
    // withdrawal, lands in row 1, column 1, counting from zero.
    const QList<QAction*> botoes = {acBalanca,          acGaveta,       acSuprimento,  acSangria,
                                    acReimpressaonaofiscal, acCancelarcupomnaofiscal, acImpressorafiscal,
                                    acConsultarSat,     acReimpressaosat, acCancelarsat};
    for (int i = 0; i < botoes.size(); ++i) {
        auto* b = new QToolButton(gbUtilitarios);
        // The button takes its text and enabled state from the action, so disabling an action
        // further down also greys its button.
        b->setDefaultAction(botoes.at(i));
        // Swaps the two-letter prefix: "acGaveta" gives "btGaveta". Action names must therefore
        // keep a prefix of exactly two letters.
        b->setObjectName(QStringLiteral("bt") + botoes.at(i)->objectName().mid(2));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grade->addWidget(b, i / 2, i % 2);
    }
    layout->addWidget(gbUtilitarios);
    QPushButton* sair = NovoBotao(QStringLiteral("btSair"), acSair->text());
    connect(sair, &QPushButton::clicked, acSair, &QAction::trigger);

    const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // With the setting absent, the default passed here is false, so the drawer stays disabled
    // until it is configured; the scale follows the same rule.
    acGaveta->setEnabled(LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), arquivo, false));
    acBalanca->setEnabled(LerConfigLogico(QStringLiteral("CKUTILIZABALANCA"), arquivo, false));
    // May give null, and then the window still opens; the query action tests the pointer again
    // before using it.
    VOZaSAT = CriarVOZaSAT();
    if (VOZaSAT)
        configurarSAT();
}

// Defined here because the header only declares IVOZaSAT, and the unique_ptr needs the complete
// type to destroy it.
TfrmControleMesaUtilitarios::~TfrmControleMesaUtilitarios() = default;

// Every action made here runs its method through ExecutarComando. The window is the action's
// parent and frees it, and the name given is the one the button's name is later derived from.
QAction* TfrmControleMesaUtilitarios::novaAcao(const char* nome, const QString& legenda,
                                              void (TfrmControleMesaUtilitarios::*executar)())
{
    auto* a = new QAction(legenda, this);
    a->setObjectName(QString::fromLatin1(nome));
    connect(a, &QAction::triggered, this, [this, executar] { plat::ExecutarComando([this, executar] { (this->*executar)(); }); });
    return a;
}

void TfrmControleMesaUtilitarios::configurarSAT()
{
    const TConfiguracaoSAT& c = ConfiguracaoSAT();
    // The secrets reach the component only when it asks for them.
    VOZaSAT->OnGetcodigoDeAtivacao = [](QByteArray& Chave) { Chave = ConfiguracaoSAT().codigoAtivacao.toUtf8(); };
    // Like the activation code above, the signature is read from the settings at the moment of the
    // request, so the callback keeps no copy of it.
    VOZaSAT->OnGetsignAC = [](QByteArray& Chave) { Chave = ConfiguracaoSAT().assinaturaAC.toUtf8(); };
    // One log per day: day 5 of month 3 gives a name beginning LogVoza_0503, followed by the year.
    // The day is taken when the window is created, so a window left open past midnight keeps the
    // earlier name.
    VOZaSAT->ArqLOG = plat::CaminhoPrograma(QStringLiteral("Log/LogVoza/LogVoza_%1.log")
                                                .arg(plat::Hoje().toString(QStringLiteral("ddMMyyyy"))));
    VOZaSAT->Modelo = TModeloConsultaSAT::satDinamico_stdcall;
    VOZaSAT->NomeDLL = c.caminhoDll;
    VOZaSAT->Config.EhUTF8 = true;
    VOZaSAT->Config.infCFe_versaoDadosEnt = versaoLayout(c.versaoLayout);
    VOZaSAT->Config.ide_CNPJ = c.swhCnpj;
    VOZaSAT->Rede = c.rede;
}

void TfrmControleMesaUtilitarios::acConsultarSatExecute()
{
    const QString atencao = QStringLiteral("Atenção");
    if (!VOZaSAT) {
        plat::MostrarMensagem(atencao, TVOZaSATProvisorio::MensagemIndisponivel(), plat::Icone::Erro);
        return;
    }
    try {
        // The component is not shut down after a query, so each new one begins by undoing the last
        // initialisation. The query itself comes last, once the component is set up.
        VOZaSAT->DesInicializar();
        VOZaSAT->Inicializar();
        VOZaSAT->IdentarXML = true;
        VOZaSAT->TamanhoIdentacao = 3;
        VOZaSAT->InicializaCFe();
        VOZaSAT->ConsultarSAT();
    } catch (const plat::EAbort&) {
        // Caught ahead of the general handler so that a silent abort goes on to ExecutarComando
        // instead of being shown as an error.
        throw;
    } catch (const std::exception& e) {
        // Leaves before the device's answer is shown, since after a failure the response could
        // still be that of an earlier query.
        plat::MostrarMensagem(atencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    // The device's own words, whatever its code.
    plat::MostrarMensagem(atencao, VOZaSAT->Resposta.mensagemRetorno, plat::Icone::Informacao);
}

void TfrmControleMesaUtilitarios::acReimpressaosatExecute()
{
    formularios().ConsultaVendaSAT(this);
}

void TfrmControleMesaUtilitarios::acCancelarsatExecute()
{
    // The screen takes no mode, so it opens exactly as it does for the reprint action; nothing is
    // cancelled by this call alone.
    formularios().ConsultaVendaSAT(this);
}

void TfrmControleMesaUtilitarios::acBalancaExecute()
{
    // The method is public and can be called without the action, so the setting is checked here
    // too.
    if (!acBalanca->isEnabled())
        return;
    // Lives on the stack for the length of the modal call, so every opening reads the scale's
    // settings afresh.
    TfrmControleMesaUtilitariosBalanca f(this);
    plat::ExecModal(&f);
}

void TfrmControleMesaUtilitarios::acGavetaExecute()
{
    // The main menu pointer may be null, in which case the command does nothing.
    if (acGaveta->isEnabled() && frmMenu)
        frmMenu->AbrirGaveta(false);
}

void TfrmControleMesaUtilitarios::acSuprimentoExecute()
{
    // Supply and withdrawal share one screen and differ only in the letter passed.
    formularios().MovimentoCaixa(this, QStringLiteral("E"));
}

void TfrmControleMesaUtilitarios::acSangriaExecute()
{
    formularios().MovimentoCaixa(this, QStringLiteral("S"));
}

void TfrmControleMesaUtilitarios::acImpressorafiscalExecute()
{
    formularios().MenuFiscalECF(this);
}

void TfrmControleMesaUtilitarios::acCancelarcupomnaofiscalExecute()
{
    // Cancelling and reprinting also share a screen; the mode letter is what separates them.
    formularios().ReimpressaoCupom(this, QStringLiteral("C"));
}

void TfrmControleMesaUtilitarios::acReimpressaonaofiscalExecute()
{
    formularios().ReimpressaoCupom(this, QStringLiteral("I"));
}
