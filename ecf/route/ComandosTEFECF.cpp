/*
 * Answers the TEF component's events by driving the fiscal printer, and loads the settings that
 * the printer, its serial line and the TEF component start with. The configuring functions only
 * call setters, and TECF runs the printer's two before it activates the port. Printer commands go
 * through Comandar, which turns an exception into 0, while InfoECF lets a failure reach its
 * caller. Commands that differ for a non-fiscal receipt ask the printer's state each time, since
 * no state is kept here between calls.
 */
#include "ComandosTEFECF.h"

#include <ConfigArquivo.h>
#include <VOZaDevice.h>
#include <Projeto.h>

#include <Mensagens.h>
#include <Relogio.h>

#include <QCoreApplication>

namespace ecftef {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// ExibeMsg recognises this question by comparing the whole text, so one changed letter or space,
// even the one before the question mark, would bring up the box instead of the automatic No.
const QString kContinuarComOutraForma =
    QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?");

// How long a copy is given to be torn off, in steps that keep the screen painted.
constexpr int kDestaqueVia = 3000;
constexpr int kPassoDestaque = 200;

// Queued events are dispatched here, so a click or timer handler may run before the caller
// continues.
void ProcessarEventos()
{
    QCoreApplication::processEvents();
}

}  // namespace

TVOZaTEFDTipo GerenciadorConfigurado(const QString& arquivo)
{
    const int ultimo = int(TVOZaTEFDTipo::gpCappta);
    // The -1 given for an absent key fails the range test below, which passes the choice on to the
    // project's setting. A stored 0 passes the test and is taken as it is.
    const int configurado = LerConfigInteiro(QStringLiteral("cbTEFGP"), arquivo, -1);
    if (configurado >= 0 && configurado <= ultimo)
        return TVOZaTEFDTipo(configurado);
    const int projeto = Projeto.dTEF_TIPO;
    if (projeto > int(TVOZaTEFDTipo::gpNenhum) && projeto <= ultimo)
        return TVOZaTEFDTipo(projeto);
    return TVOZaTEFDTipo::gpTefDial;
}

// A number the terminal does not have is handed to its setter as 0 and a flag as false; unlike
// ConfigurarLinhaECF, no key is skipped to keep the component's own value.
void ConfigurarECF(TVOZaECF& ecf, const QString& arquivo)
{
    const auto texto = [&](const char* chave) { return LerConfigTexto(QString::fromLatin1(chave), arquivo); };
    const auto inteiro = [&](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    const auto logico = [&](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), arquivo, false); };

    ecf.SetPorta(texto("CBECFPORTA"));
    ecf.SetModelo(TVOZaECFModelo(inteiro("CBECFMODELO")));
    ecf.SetReTentar(logico("CKECFTENTARNOVAMENTE"));
    ecf.SetExibeMensagem(logico("ckECFExibeMsg"));
    ecf.SetArredondaPorQtd(logico("ckECFArredondaPorQtd"));
    ecf.SetArredondaItemMFD(logico("ckECFArredondamentoItemMFD"));
    ecf.SetTimeOut(inteiro("edECFTimeOut"));
    ecf.SetIntervaloAposComando(inteiro("edECFIntervaloAposComando"));
    ecf.SetMaxLinhasBuffer(inteiro("edECFLinBuf"));
    ecf.SetPaginaDeCodigo(quint16(inteiro("edECFPaginaCodigo")));
    ecf.SetMsgTrabalhando(texto("edECFMsgTrabalhando"));
    ecf.SetMsgAguarde(texto("edECFMsgAguarde"));
}

void ConfigurarLinhaECF(TVOZaECF& ecf, const QString& arquivo, LinhaAusente ausente)
{
    // One load serves both the presence tests and the values, so the two cannot disagree.
    TConfigMemoria config(arquivo);
    config.carregar();
    // Decides whether a setter is called at all. Without CBECFBAUD, LinhaComum calls SetBaud with
    // 9600, while DoDriver does not call it and the driver's speed stays.
    const auto ler = [&](const char* chave) {
        return ausente == LinhaAusente::LinhaComum || config.contem(QString::fromLatin1(chave));
    };
    const auto inteiro = [&](const char* chave) { return config.inteiro(QString::fromLatin1(chave), 0); };
    TVOZaDevice& linha = *ecf.Device();
    if (ler("CBECFBAUD"))
        linha.SetBaud(config.texto(QStringLiteral("CBECFBAUD"), QStringLiteral("9600")).toInt());
    if (ler("CBECFDATABITS"))
        linha.SetData(config.texto(QStringLiteral("CBECFDATABITS"), QStringLiteral("8")).toInt());
    if (ler("CBECFPARITY"))
        linha.SetParity(TVOZaSerialParity(inteiro("CBECFPARITY")));
    if (ler("CBECFSTOPBITS"))
        linha.SetStop(TVOZaSerialStop(inteiro("CBECFSTOPBITS")));
    if (ler("CBECFHANDSHAKING"))
        linha.SetHandShake(TVOZaHandShake(inteiro("CBECFHANDSHAKING")));
}

// The first four choices are fixed in code and no terminal setting changes them; the two waits
// fall back to 250 and 7 when their keys are absent.
void ConfigurarTEF(TVOZaTEFD& tef, const QString& arquivo)
{
    tef.SetMultiplosCartoes(true);
    tef.SetAutoAtivarGP(true);
    tef.SetCHQEmGerencial(true);
    tef.SetAutoEfetuarPagamento(false);

    tef.SetEsperaSleep(LerConfigInteiro(QStringLiteral("edTEFEsperaSleep"), arquivo, 250));
    tef.SetEsperaSTS(LerConfigInteiro(QStringLiteral("edTEFEsperaSTS"), arquivo, 7));
    tef.SetTrocoMaximo(LerConfigDinheiro(QStringLiteral("edTEFValorMaxSaque"), arquivo));
}

// The exception's text is dropped, so the caller learns only that the command failed. Anything not
// derived from std::exception still passes through.
int Comandar(const std::function<void()>& comando)
{
    try {
        comando();
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

int ComandaECF(TVOZaECF& ecf, TVOZaTEFDOperacaoECF Operacao, const std::function<void()>& cancelarCupom)
{
    return Comandar([&] {
        // Read inside Comandar, so a printer that cannot tell its state also answers 0, and read
        // before the command, which may change it.
        const bool naoFiscal = ecf.Estado() == estNaoFiscal;
        switch (Operacao) {
        case TVOZaTEFDOperacaoECF::opeAbreGerencial: ecf.AbreRelatorioGerencial(0); break;
        // Both kinds of report close through one call; the driver sorts out what is open, as
        // Yanco's does from its status.
        case TVOZaTEFDOperacaoECF::opeFechaGerencial:
        case TVOZaTEFDOperacaoECF::opeFechaVinculado: ecf.FechaRelatorio(); break;
        case TVOZaTEFDOperacaoECF::opePulaLinhas:
            // The feed comes before the cut so that the last printed lines are past the blade, and
            // 1 is returned only after the wait.
            ecf.PulaLinhas(ecf.LinhasEntreCupons());
            ecf.CortaPapel(true);
            plat::Esperar(200);
            break;
        // The empty Decimal is a zero adjustment: a discount or surcharge comes through
        // ComandaECFSubtotaliza instead.
        case TVOZaTEFDOperacaoECF::opeSubTotalizaCupom:
            if (naoFiscal)
                ecf.SubtotalizaNaoFiscal(plat::Decimal(), Projeto.sInfoDevSistema1.toUtf8());
            else
                ecf.SubtotalizaCupom(plat::Decimal(), Projeto.sInfoDevSistema1);
            break;
        case TVOZaTEFDOperacaoECF::opeFechaCupom:
            if (naoFiscal)
                ecf.FechaNaoFiscal(Projeto.sInfoDevSistema1.toUtf8(), 0);
            else
                ecf.FechaCupom(Projeto.sInfoDevSistema1, 0);
            break;
        case TVOZaTEFDOperacaoECF::opeCancelaCupom:
            if (naoFiscal)
                ecf.CancelaNaoFiscal();
            else
                cancelarCupom();
            // An exception from the host's own cancelling is caught too and becomes 0.
            break;
        // Nothing is sent to the printer, yet the answer is 1, so the component goes on.
        case TVOZaTEFDOperacaoECF::opeImprimePagamentos: break;
        }
    });
}

int ComandaECFSubtotaliza(TVOZaECF& ecf, const plat::Decimal& DescAcre, const QString& rodape)
{
    return Comandar([&] {
        if (ecf.Estado() == estNaoFiscal)
            ecf.SubtotalizaNaoFiscal(DescAcre, rodape.toUtf8());
        else
            ecf.SubtotalizaCupom(DescAcre, rodape);
    });
}

// A driver may refuse the payment index: Yanco's throws when it is not registered, which arrives
// here as 0.
int ComandaECFAbreVinculado(TVOZaECF& ecf, const QString& COO, const QString& IndiceECF, const plat::Decimal& Valor)
{
    return Comandar([&] { ecf.AbreCupomVinculado(COO, IndiceECF, Valor); });
}

int ComandaECFImprimeVia(TVOZaECF& ecf, TVOZaTEFDTipoRelatorio TipoRelatorio, const QStringList& ImagemComprovante)
{
    const QByteArray texto = ImagemComprovante.join(QStringLiteral("\r\n")).toUtf8();
    return Comandar([&] {
        // Every report type other than trVinculado is printed as a management report.
        if (TipoRelatorio == TVOZaTEFDTipoRelatorio::trVinculado)
            ecf.LinhaCupomVinculado(texto);
        else
            ecf.LinhaRelatorioGerencial(texto, 0);
    });
}

void InfoECF(TVOZaECF& ecf, TVOZaTEFD& tef, TVOZaTEFDInfoECF Operacao, QString& RetornoECF)
{
    if (!ecf.Ativo()) {
        try {
            ecf.Ativar();
        } catch (const std::exception&) {
            // A manager that asks for the printer's state before its own start-up is told the
            // printer is busy printing, and asks again later.
            const TVOZaTEFDTipo gp = tef.GPAtual();
            if (Operacao == TVOZaTEFDInfoECF::ineEstadoECF && !tef.Inicializado() &&
                (gp == TVOZaTEFDTipo::gpCliSiTef || gp == TVOZaTEFDTipo::gpVeSPague)) {
                // The same letter as an open report gets below, so the manager cannot tell the two
                // apart.
                RetornoECF = QStringLiteral("R");
                return;
            }
            throw;
        }
    }
    switch (Operacao) {
    case TVOZaTEFDInfoECF::ineSubTotal:
        // What is still owed, not the receipt's total: a subtotal of 100.00 with 30.00 already
        // paid gives 70.00.
        RetornoECF = (ecf.Subtotal() - ecf.TotalPago()).paraTextoBrasil(2, false);
        break;
    case TVOZaTEFDInfoECF::ineEstadoECF:
        switch (ecf.Estado()) {
        case estLivre: RetornoECF = QStringLiteral("L"); break;
        case estVenda: RetornoECF = QStringLiteral("V"); break;
        case estPagamento: RetornoECF = QStringLiteral("P"); break;
        case estRelatorio: RetornoECF = QStringLiteral("R"); break;
        case estNaoFiscal: RetornoECF = QStringLiteral("N"); break;
        // Any other state, estDesconhecido included, is reported as "O".
        default: RetornoECF = QStringLiteral("O"); break;
        }
        break;
    case TVOZaTEFDInfoECF::ineTotalAPagar: RetornoECF = QStringLiteral("0"); break;
    }
}

// AModalResult is written only for opmOK and opmYesNo; the other operations leave the caller's
// value as it was.
void ExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, int& AModalResult, MensagensTEF quais)
{
    const bool todas = quais == MensagensTEF::Todas;
    switch (Operacao) {
    case TVOZaTEFDOperacaoMensagem::opmOK:
        plat::MostrarMensagem(kAtencao, Mensagem, plat::Icone::Informacao);
        AModalResult = VOZaTEFDModal::mrOk;
        break;
    case TVOZaTEFDOperacaoMensagem::opmYesNo:
        if (Mensagem == kContinuarComOutraForma)
            AModalResult = VOZaTEFDModal::mrNo;
        else
            AModalResult = plat::PerguntarSimNao(kAtencao, Mensagem) ? VOZaTEFDModal::mrYes : VOZaTEFDModal::mrNo;
        break;
    case TVOZaTEFDOperacaoMensagem::opmDestaqueVia: {
        // Time to tear off the copy; the screen stays painted meanwhile. The menu says so once: the
        // box is modal, and shown again it would have to be closed again at every step.
        const QDateTime inicio = plat::Agora();
        // The clock started before this box, so the time it stays open counts: closed after 1
        // second, about 2 seconds of steps remain; closed after 4, the loop does not run.
        if (todas)
            plat::MostrarMensagem(kAtencao, Mensagem, plat::Icone::Informacao);
        while (inicio.msecsTo(plat::Agora()) < kDestaqueVia) {
            plat::Esperar(kPassoDestaque);
            ProcessarEventos();
        }
        break;
    }
    case TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador:
    case TVOZaTEFDOperacaoMensagem::opmRemoverMsgOperador:
    case TVOZaTEFDOperacaoMensagem::opmExibirMsgCliente:
    case TVOZaTEFDOperacaoMensagem::opmRemoverMsgCliente:
        // With SoAvisosEPerguntas these lines are dropped without a trace, and only the pending
        // events are processed.
        if (todas)
            plat::MostrarMensagem(kAtencao, Mensagem, plat::Icone::Informacao);
        break;
    }
    ProcessarEventos();
}

}  // namespace ecftef
