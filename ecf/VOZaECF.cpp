/*
 * Gives a program one component for talking to a fiscal printer, whatever its model: fsECF holds
 * the driver of the current model, fsDevice the port, and most methods here set a log label and
 * pass the call to the driver. SetModelo replaces the driver and carries the settings across,
 * which is allowed only while the printer is inactive. Ativar opens the printer and, when no port
 * is named, starts a search: AcharPorta saves and restores the settings, ProcurarPorta probes the
 * ports, and each probe calls Ativar again with a concrete port. AcharECF repeats that search
 * model by model. The searches report through shared state, namely the port text, fsAtivo and the
 * two fsProcurando flags, so the order of their steps matters.
 */
#include "VOZaECF.h"

#include "VOZaECFDadosRZ.h"

#include <Mensagens.h>
#include <Relogio.h>
#include <Segredos.h>
#include <VOZaDevice.h>
#include <VOZaPosPrinterTipos.h>
#include <VOZaTagProcessor.h>

#include <QGuiApplication>
#include <QScopeGuard>
#include <QPalette>

namespace {

// Labels and log lines are bytes, so text that may hold accents is put into them as UTF-8.
QByteArray rotuloUtf8(const QString& s)
{
    return s.toUtf8();
}

}  // namespace

// Finds the component behind a driver through the driver's owner. The result is null for a null
// driver and also for one whose owner is not a TVOZaECF, so callers must test it.
TVOZaECF* ComponenteDonoECF(const TVOZaECFClass* AECF)
{
    return AECF ? dynamic_cast<TVOZaECF*>(AECF->Owner()) : nullptr;
}

// --- construction ------------------------------------------------------------------------------------

TVOZaECF::TVOZaECF(QObject* AOwner) : TVOZaComponent(AOwner)
{
    // fsMemo owns the object; fsBobina is a plain pointer to the same one and must not be deleted.
    fsMemo = std::make_unique<TVOZaECFMemo>(*this);
    fsBobina = fsMemo.get();
    fsDevice = new TVOZaDevice(this);
    fsDevice->SetName(QStringLiteral("VOZaDevice"));
    fsDevice->SetPorta(QStringLiteral("COM1"));

    fsTagProcessor = std::make_unique<TVOZaTagProcessor>();
    RegistrarTagsComuns(*fsTagProcessor, TVOZaGrupoTags::Caracter);
    RegistrarTagsComuns(*fsTagProcessor, TVOZaGrupoTags::Linha);
    RegistrarTagsComuns(*fsTagProcessor, TVOZaGrupoTags::BlocosAlinhamento);
    RegistrarTagsComuns(*fsTagProcessor, TVOZaGrupoTags::BlocosBarras);
    // The printer's own sequences for each tag come from the driver of the model in use.
    fsTagProcessor->OnTraduzirTag = [this](const QByteArray& ATag, QByteArray& TagTraduzida) {
        // The call goes through this component instead of a captured driver pointer, so the
        // processor stays usable after SetModelo has destroyed one driver and installed another.
        TraduzirTag(ATag, TagTraduzida);
    };
    fsTagProcessor->OnTraduzirTagBloco = [this](const QByteArray& ATag, const QByteArray& Conteudo,
                                                QByteArray& BlocoTraduzido) {
        TraduzirTagBloco(ATag, Conteudo, BlocoTraduzido);
    };

    // The system's highlight colour where there is a screen; a program without one never shows the
    // window and keeps the usual highlight blue.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        fsFormMsgColor = QGuiApplication::palette().color(QPalette::Highlight);
        fsFormMsgCorFonte = QGuiApplication::palette().color(QPalette::HighlightedText);
    } else {
        fsFormMsgColor = QColor(0, 120, 215);
        fsFormMsgCorFonte = QColor(Qt::white);
    }

    fsConfigBarras = std::make_unique<TVOZaECFConfigBarras>();
    fsConfigBarras->MostrarCodigo = true;

    // A new component is the bare driver of no model.
    fsECF = std::make_unique<TVOZaECFClass>(this);
}

// The order of the steps matters: closing needs both the driver and the port, so deactivation
// comes first, then the driver is destroyed, and the port object goes last.
TVOZaECF::~TVOZaECF()
{
    // An exception leaving a destructor would end the program, so a failure to close the printer
    // is dropped here.
    try {
        SetAtivo(false);
    } catch (...) {
    }
    plat::ApagarSegredo(fsChaveBiblioteca1);
    plat::ApagarSegredo(fsChaveBiblioteca2);
    // The driver borrows the port object: it goes first.
    fsECF.reset();
    delete fsDevice;
    fsDevice = nullptr;
}

// --- the model factory -------------------------------------------------------------------------------

std::unique_ptr<TVOZaECFClass> TVOZaECF::CriarDriver(TVOZaECFModelo modelo)
{
    // Even "no model" gets a real object of the base class, the same kind the constructor
    // installs, so the other methods can use fsECF without a null test.
    if (modelo == ecfNenhum)
        return std::make_unique<TVOZaECFClass>(this);
    // The lookup gives an empty result for a model that has no driver here. That becomes an
    // exception, raised before SetModelo has touched the driver in use.
    const TVOZaECFFabricaDriver fabrica = FabricaDriverECF(modelo);
    if (!fabrica)
        throw EVOZaECFErro(QStringLiteral("Driver do modelo de ECF não disponível nesta versão: ") +
                           NomeModeloECF(modelo));
    return fabrica(this);
}

// Hands the keys to the current driver and also keeps a copy, because SetModelo builds a fresh
// driver that must be given them again.
void TVOZaECF::SetChavesBiblioteca(const QString& Chave1, const QString& Chave2)
{
    plat::ApagarSegredo(fsChaveBiblioteca1);
    plat::ApagarSegredo(fsChaveBiblioteca2);
    fsChaveBiblioteca1 = Chave1;
    fsChaveBiblioteca2 = Chave2;
    fsECF->SetChavesBiblioteca(Chave1, Chave2);
}

// Swaps the driver in three stages: copy the settings out of the old one, build and install the
// new one, then write the settings back. Asking for the current model does nothing, even while
// active; any other change while active is refused.
void TVOZaECF::SetModelo(TVOZaECFModelo AValue)
{
    // AcharECF makes enum values from plain integers, so the range is tested before the value is
    // used for anything else.
    if (int(AValue) < int(ecfNenhum) || int(AValue) > int(ecfECFVirtual))
        throw EVOZaECFErro(QStringLiteral("Modelo de ECF inválido: ") + QString::number(int(AValue)));
    if (AValue == fsModelo)
        return;
    if (fsAtivo)
        throw EVOZaECFErro(QStringLiteral("Não é possível mudar o Modelo com o ECF Ativo"));
    // This model passes the range test but is refused here. It is also the last candidate of the
    // AcharECF loop, where the exception simply counts as a model not found.
    if (AValue == ecfECFVirtual)
        throw EVOZaECFErro(QStringLiteral("VOZaECF.ECFVirtual não foi atribuido"));
    // What the terminal configured survives the change of driver.
    TVOZaECFClass& velho = *fsECF;
    // These have to be copies, not references: the old driver is gone by the time the values are
    // written back.
    const bool retentar = velho.Retentar();
    const bool controlePorta = velho.ControlePorta();
    const int timeOut = velho.TimeOut();
    const int intervalo = velho.IntervaloAposComando();
    const bool bloqueia = velho.BloqueiaMouseTeclado();
    const QString msgAguarde = velho.MsgAguarde();
    const QString msgTrabalhando = velho.MsgTrabalhando();
    const QString operador = velho.Operador();
    const QString msgRelatorio = velho.MsgRelatorio();
    const int pausaRelatorio = velho.PausaRelatorio();
    const int linhasEntreCupons = velho.LinhasEntreCupons();
    const int maxLinhasBuffer = velho.MaxLinhasBuffer();
    const bool arredondaPorQtd = velho.ArredondaPorQtd();
    const bool arredondaItemMFD = velho.ArredondaItemMFD();
    const int decimaisPreco = velho.DecimaisPreco();
    const QString arqLog = velho.ArqLOG();
    const QString pathDLL = velho.PathDLL();
    const int decimaisQtd = velho.DecimaisQtd();
    const bool exibeMensagem = velho.ExibeMensagem();
    const int tempoInicioMsg = velho.TempoInicioMsg();
    const int msgPoucoPapel = velho.MsgPoucoPapel();
    const TVOZaECFMsgAguarde onMsgAguarde = velho.OnMsgAguarde;
    const TVOZaECFNotificacao onMsgPoucoPapel = velho.OnMsgPoucoPapel;
    const TVOZaECFMsgRetentar onMsgRetentar = velho.OnMsgRetentar;
    const TVOZaECFNotificacao onAguardando = velho.OnAguardandoRespostaChange;
    const TVOZaGravarLog onGravarLog = velho.OnGravarLog;
    const bool descricaoGrande = velho.DescricaoGrande();
    const bool ignorarTags = velho.IgnorarTagsFormatacao();
    // This reference points into the old driver's footer data, so each field is copied out before
    // the driver is replaced.
    const TVOZaECFRodape& rodape = *velho.InfoRodapeCupom();
    const bool cupomMania = rodape.CupomMania;
    const bool minasLegal = rodape.MinasLegal;
    const bool paraibaLegal = rodape.ParaibaLegal;
    const QString md5 = rodape.MD5();
    const bool notaLegalImprimir = rodape.NotaLegalDF.Imprimir;
    const bool notaLegalCredito = rodape.NotaLegalDF.ProgramaDeCredito;
    const bool restauranteImprimir = rodape.Restaurante.Imprimir;

    // The new driver is made before the old one goes, so a failure leaves the old one in place.
    std::unique_ptr<TVOZaECFClass> novo = CriarDriver(AValue);
    // The assignment destroys the old driver. From here on velho and rodape refer to dead objects
    // and must not be read.
    fsECF = std::move(novo);

    SetReTentar(retentar);
    SetControlePorta(controlePorta);
    SetTimeOut(timeOut);
    SetIntervaloAposComando(intervalo);
    // Must come after SetTimeOut, because this setter limits its value to the current time-out.
    // Run earlier, it could cut the saved value down to a limit that is about to change.
    SetTempoInicioMsg(tempoInicioMsg);
    // Goes straight to the driver, since the component's own SetOperador would also mark the
    // operator as still to be announced to the printer when the name differs.
    fsECF->SetOperador(operador);
    SetMsgAguarde(msgAguarde);
    SetMsgTrabalhando(msgTrabalhando);
    SetMsgRelatorio(msgRelatorio);
    SetPausaRelatorio(pausaRelatorio);
    SetLinhasEntreCupons(linhasEntreCupons);
    SetMaxLinhasBuffer(maxLinhasBuffer);
    SetArredondaPorQtd(arredondaPorQtd);
    SetArredondaItemMFD(arredondaItemMFD);
    SetDecimaisPreco(decimaisPreco);
    SetArqLOG(arqLog);
    SetPathDLL(pathDLL);
    fsECF->SetChavesBiblioteca(fsChaveBiblioteca1, fsChaveBiblioteca2);
    SetDecimaisQtd(decimaisQtd);
    SetExibeMensagem(exibeMensagem);
    SetBloqueiaMouseTeclado(bloqueia);
    SetMsgPoucoPapel(msgPoucoPapel);
    fsECF->OnMsgAguarde = onMsgAguarde;
    fsECF->OnMsgPoucoPapel = onMsgPoucoPapel;
    fsECF->OnMsgRetentar = onMsgRetentar;
    fsECF->OnAguardandoRespostaChange = onAguardando;
    fsECF->OnGravarLog = onGravarLog;
    SetDescricaoGrande(descricaoGrande);
    SetIgnorarTagsFormatacao(ignorarTags);
    TVOZaECFRodape& r = *fsECF->InfoRodapeCupom();
    r.CupomMania = cupomMania;
    r.MinasLegal = minasLegal;
    r.ParaibaLegal = paraibaLegal;
    r.SetMD5(md5);
    r.NotaLegalDF.Imprimir = notaLegalImprimir;
    r.NotaLegalDF.ProgramaDeCredito = notaLegalCredito;
    r.Restaurante.Imprimir = restauranteImprimir;

    fsModelo = AValue;
}

// --- activation --------------------------------------------------------------------------------------

void TVOZaECF::SetAtivo(bool AValue)
{
    if (AValue)
        Ativar();
    else
        Desativar();
}

// --- the printer search ------------------------------------------------------------------------------

bool TVOZaECF::AcharECF(bool ProcuraModelo, bool ProcuraPorta, int ATimeOut)
{
    // Searches for the model, the port or both, and refuses to start inside another search. A true
    // result means a printer answered; it is left closed, with the model and port that worked
    // still set.
    if (fsProcurandoECF || (!ProcuraModelo && !ProcuraPorta))
        return false;
    // AcharPorta puts the previous port text back after a failure, so this word is still in place
    // when the next model is tried.
    if (ProcuraPorta)
        SetPorta(QStringLiteral("procurar"));
    fsECF->GravaLog(QByteArrayLiteral("AcharECF: ") + (ProcuraModelo ? " ProcuraModelo" : "") +
                    (ProcuraPorta ? " ProcuraPorta" : ""));
    // Besides blocking a nested search, this flag keeps the model loop going: AcharPorta clears it
    // when the user cancels.
    fsProcurandoECF = true;
    bool achou = false;
    // Runs on every way out, exceptions included. Its own steps are wrapped in try blocks because
    // it executes in a destructor, where an escaping exception would end the program.
    const auto fim = qScopeGuard([&] {
        fsProcurandoECF = false;
        try {
            Desativar();
        } catch (...) {
        }
        // A failed model search ends with no model, not with the one set before. Desativar has to
        // come first, as SetModelo refuses to change an active component.
        if (ProcuraModelo && !achou) {
            try {
                SetModelo(ecfNenhum);
            } catch (...) {
            }
        }
    });
    if (!ProcuraModelo) {
        achou = AcharPorta(ATimeOut);
        return achou;
    }
    // Tries the models in the order of their enum values and stops at the first that answers, or
    // as soon as a cancel has cleared the flag.
    for (int m = int(ecfBematech); m <= int(ecfECFVirtual) && fsProcurandoECF; ++m) {
        // A model this build cannot make is passed over, with whatever its search raised.
        try {
            SetModelo(TVOZaECFModelo(m));
            if (AcharPorta(ATimeOut)) {
                achou = true;
                break;
            }
        } catch (...) {
        }
    }
    return achou;
}

// Compares the port with each excluded entry twice: as trimmed text without regard to case, and as
// device path. With "com3" in the list, "COM3" matches by text, and the path that CaminhoCOM(3)
// returns matches by the second test.
bool TVOZaECF::PortaExcluida(const QString& APorta) const
{
    // "COMn" reaches a device path; either spelling of an excluded port matches either of the port.
    const auto caminho = [](const QString& p) {
        const QString t = p.trimmed();
        if (t.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int n = t.mid(3).toInt(&ok);
            // "COM0", or "COM" followed by something that is not a number, names no numbered port
            // and is compared as plain text.
            if (ok && n > 0)
                return TVOZaDevice::CaminhoCOM(n);
        }
        return t;
    };
    const QString porta = APorta.trimmed();
    const QString caminhoPorta = caminho(porta);
    for (const QString& e : fsPortasExcluidas) {
        // A blank entry would otherwise match a blank port name.
        if (e.trimmed().isEmpty())
            continue;
        if (e.trimmed().compare(porta, Qt::CaseInsensitive) == 0 || caminho(e) == caminhoPorta)
            return true;
    }
    return false;
}

// The body of the search, run by AcharPorta inside the message window. It answers through the port
// text: the port that worked, with the printer left active, an empty text when none did, or
// "abortado" after a cancel.
void TVOZaECF::ProcurarPorta()
{
    // The window leaves this state when the user cancels, so it is polled between steps to end the
    // search early.
    const auto processando = [this] { return fsECF->FormMsgEstado() == fmsProcessando; };
    const auto testar = [&](const QString& porta) {
        try {
            // Ativar returns at once when already active, so without closing first a probe would
            // take the previous connection for a success on the new port.
            Desativar();
            SetPorta(porta);
            // A port that cannot be cleared is not rejected yet; the Ativar below decides.
            try {
                fsDevice->Limpar();
            } catch (...) {
            }
            QString texto = QStringLiteral("Procurando por ECF: %1 na porta: %2 ").arg(ModeloStr(), porta);
            if (ExibeMensagem() || BloqueiaMouseTeclado())
                texto += QStringLiteral(" Pressione <C> para cancelar");
            fsECF->FormMsgPinta(texto);
            // Checked once more after painting, so a cancel is honoured before the printer is
            // tried.
            if (!processando())
                return false;
            // The port now has a concrete name, so this Ativar goes directly to the driver and
            // does not start a second search.
            Ativar();
            return fsAtivo;
        } catch (...) {
            // Any failure only means that this port is not the one, and the search goes on.
            return false;
        }
    };

    bool achou = false;
    const QString atual = Porta().trimmed();
    if (!atual.isEmpty() && atual.compare(QLatin1String("procurar"), Qt::CaseInsensitive) != 0) {
        // A port that is already named is the only one tried, and the exclusion list applies to it
        // too. The serial ports are listed only when the port is empty or "procurar".
        achou = !PortaExcluida(atual) && testar(atual);
    } else {
        QStringList portas;
        fsDevice->AcharPortasSeriais(portas, 64);
        for (const QString& porta : portas) {
            if (!processando())
                break;
            if (PortaExcluida(porta))
                continue;
            if (testar(porta)) {
                achou = true;
                break;
            }
        }
    }
    if (!achou) {
        plat::Esperar(200);
        // The state is read after the wait, so a cancel that arrives meanwhile still counts as
        // one. AcharPorta turns "abortado" into the end of the whole search.
        SetPorta(processando() ? QString() : QStringLiteral("abortado"));
    }
}

// Prepares a port search, runs it and puts the settings back. On success the found port stays set
// and the printer stays active; on failure the printer is closed and the earlier port text
// returns.
bool TVOZaECF::AcharPorta(int ATimeOut)
{
    if (fsProcurandoPorta)
        return false;
    fsECF->GravaLog("AcharPorta( " + QByteArray::number(ATimeOut) + " )");
    if (fsModelo == ecfNenhum)
        throw EVOZaECFErro(QStringLiteral("Modelo não definido"));
    if (fsModelo == ecfNaoFiscal)
        throw EVOZaECFErro(QStringLiteral("Modelo: %1 não consegue efetuar busca automática de Porta\r\n"
                                          "Favor definir a Porta Ex: (COM1, LPT1, /dev/lp0, etc)")
                               .arg(ModeloStr()));

    // Taken after the checks above, so an exception from them leaves nothing to restore.
    const QString portaAnterior = Porta();
    const int timeOutAnterior = TimeOut();
    const bool retentarAnterior = ReTentar();
    const bool controlaAnterior = fsECF->FormMsgControla();
    fsProcurandoPorta = true;
    bool achou = false;
    // Time-out, retry and window control go back on every exit, while the port is put back only
    // when nothing was found. The guard sees the final value of achou because it runs after the
    // return expression has been evaluated.
    const auto fim = qScopeGuard([&] {
        fsECF->SetFormMsgControla(controlaAnterior);
        fsProcurandoPorta = false;
        SetTimeOut(timeOutAnterior);
        SetReTentar(retentarAnterior);
        if (!achou) {
            try {
                Desativar();
            } catch (...) {
            }
            SetPorta(portaAnterior);
        }
    });
    SetReTentar(false);
    // Zero keeps the time-out already set. Ativar asks for 3, which holds only for the duration of
    // the search.
    if (ATimeOut != 0)
        SetTimeOut(ATimeOut);
    // The search paints the window itself; the commands of each probe must not raise one of their own.
    fsECF->SetFormMsgControla(false);

    // The key given here is the one the painted text names for cancelling. The call's outcome is
    // read from Porta() afterwards.
    fsECF->FormMsgDoProcedure([this] { ProcurarPorta(); }, quint16('C'));

    // The marker must not remain as a port name. Emptying the port makes this search fail, and
    // clearing the flag also stops the model loop of AcharECF.
    if (Porta() == QLatin1String("abortado")) {
        SetPorta(QString());
        fsProcurandoECF = false;
    }
    achou = !Porta().isEmpty();
    return achou;
}

// Opens the printer through the driver and brings the component's state in line with it. Calling
// it while active does nothing; calling it without a model raises an error.
void TVOZaECF::Ativar()
{
    if (fsAtivo)
        return;
    if (fsModelo == ecfNenhum)
        throw EVOZaECFErro(QStringLiteral("Modelo não definido"));
    const QString porta = Porta().trimmed();
    // The search activates the printer on the port it finds.
    if (porta.isEmpty() || porta.compare(QLatin1String("procurar"), Qt::CaseInsensitive) == 0) {
        // The probe that succeeded has already run this whole method with the port it found, so
        // nothing is left to do. After a failed search the code falls through, and the driver's
        // own Ativar meets the port as it stands.
        if (AcharPorta(3) && fsAtivo)
            return;
    }

    fsECF->Ativar();
    // Set only after the driver has opened, so a failed opening leaves the component inactive. An
    // exception from the readings below leaves it true; in a search, the Desativar of the next
    // probe then closes the printer.
    fsAtivo = true;
    if (BobinaEmUso())
        fsMemo->LeParams();

    // This reading can already call OnChangeEstado, so a handler may run before Ativar has
    // returned.
    const TVOZaECFEstado estado = Estado();
    if (estado == estVenda || estado == estPagamento) {
        // A receipt was left open: the journal copy goes on from the printer's counters.
        fsMemoItens = NumUltItem();
        fsSubTotalPagto = Subtotal();
        fsTotalPago = TotalPago();
    }

    // SetOperador raises this flag and IdentificaOperador lowers it only after the printer has
    // accepted the name, so a refused name is tried again at the next activation.
    if (fsIdentificarOperador) {
        // A printer that cannot take the operator's name still sells.
        try {
            IdentificaOperador(Operador());
        } catch (...) {
        }
    }
}

void TVOZaECF::Desativar()
{
    if (!fsAtivo)
        return;
    SetComandoLOG(rotuloUtf8(plat::Agora().date().toString(QStringLiteral("dd/MM/yyyy"))) + " Desativar");
    fsECF->Desativar();
    // Reached only when the driver closed without an exception; otherwise the component still
    // counts as active.
    fsAtivo = false;
}

bool TVOZaECF::EmLinha(int lTimeOut)
{
    return fsECF->EmLinha(lTimeOut);
}

// Takes a set of readings and shows them in a message, opening the printer if necessary and
// returning it to its earlier state afterwards. The readings all come before the message, so if
// one fails no partial text appears and the caller gets the exception.
bool TVOZaECF::TestarDialog()
{
    const bool estavaAtivo = fsAtivo;
    bool resultado = false;
    try {
        if (!fsAtivo)
            Ativar();
        const QString serie = NumSerie();
        const QString numECF = NumECF();
        const QDateTime dataHora = DataHora();
        const QString modelo = ModeloStr();
        const QString versao = NumVersao();
        const int colunas = Colunas();
        const QString texto = QStringLiteral("Impressora: ") + modelo + QStringLiteral("\r\nVersão: ") + versao +
                              QStringLiteral("\r\nColunas: ") + QString::number(colunas) +
                              QStringLiteral("\r\n\r\nNumero de Serie: ") + serie +
                              QStringLiteral("\r\nNumero do ECF: ") + numECF + QStringLiteral("\r\nData / Hora: ") +
                              dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss "));
        plat::MostrarMensagem(QStringLiteral("Informação"), texto, plat::Icone::Informacao);
    } catch (...) {
        resultado = fsAtivo;
        SetAtivo(estavaAtivo);
        throw;
    }
    // Read before the earlier state is restored; otherwise a good test of a printer that started
    // closed would return false.
    resultado = fsAtivo;
    SetAtivo(estavaAtivo);
    return resultado;
}

// --- settings with rules -----------------------------------------------------------------------------

QString TVOZaECF::Porta() const
{
    // The port and the time-out live in the device object, which outlasts every change of driver.
    return fsDevice->Porta();
}

void TVOZaECF::SetPorta(const QString& AValue)
{
    fsDevice->SetPorta(AValue);
}

int TVOZaECF::TimeOut() const
{
    return fsDevice->TimeOut();
}

void TVOZaECF::SetTimeOut(int AValue)
{
    fsDevice->SetTimeOut(AValue);
}

// Stores the name without sending it to the printer; the flag makes the next Ativar do that.
// Setting the same name again leaves the flag as it was.
void TVOZaECF::SetOperador(const QString& AValue)
{
    if (AValue == fsECF->Operador())
        return;
    fsECF->SetOperador(AValue);
    fsIdentificarOperador = true;
}

// The message delay cannot exceed the time-out: with a time-out of 3, a value of 10 is stored as
// 3. Lowering the time-out later does not adjust a delay already stored.
void TVOZaECF::SetTempoInicioMsg(int AValue)
{
    fsECF->SetTempoInicioMsg(std::min(AValue, TimeOut()));
}

// A value outside 0 to 3 is refused, not clamped, and the driver keeps the one it had. Quantities
// follow the same rule but allow 4 places.
void TVOZaECF::SetDecimaisPreco(int AValue)
{
    if (AValue < 0 || AValue > 3)
        throw EVOZaECFErro(QStringLiteral("Valor de DecimaisPreco deve estar entre 0-3"));
    fsECF->SetDecimaisPreco(AValue);
}

void TVOZaECF::SetDecimaisQtd(int AValue)
{
    if (AValue < 0 || AValue > 4)
        throw EVOZaECFErro(QStringLiteral("Valor de DecimaisQtd deve estar entre 0-4"));
    fsECF->SetDecimaisQtd(AValue);
}

// A new label also empties the last command and answer, so the data of an earlier operation is not
// left standing under the new name.
void TVOZaECF::SetComandoLOG(const QByteArray& AValue)
{
    fsECF->SetComandoLOG(AValue);
    fsECF->SetComandoEnviado({});
    fsECF->SetRespostaComando({});
}

// Lets a reading that is part of a larger operation keep that operation's label. In that case the
// recorded command and answer are left alone too.
void TVOZaECF::RotuloSeVazio(const QByteArray& r)
{
    if (fsECF->ComandoLOG().isEmpty())
        fsECF->SetComandoLOG(r);
}

// --- readings ----------------------------------------------------------------------------------------

QDateTime TVOZaECF::DataHora()
{
    RotuloSeVazio("DataHora");
    return fsECF->GetDataHora();
}

QString TVOZaECF::NumCupom()
{
    RotuloSeVazio("NumCupom");
    return fsECF->GetNumCupom();
}

QString TVOZaECF::NumECF()
{
    RotuloSeVazio("NumECF");
    return fsECF->GetNumECF();
}

QString TVOZaECF::NumLoja()
{
    RotuloSeVazio("NumLoja");
    return fsECF->GetNumLoja();
}

QString TVOZaECF::NumSerie()
{
    RotuloSeVazio("NumSerie");
    return fsECF->GetNumSerie();
}

bool TVOZaECF::PoucoPapel()
{
    RotuloSeVazio("PoucoPapel");
    return fsECF->GetPoucoPapel();
}

bool TVOZaECF::HorarioVerao()
{
    RotuloSeVazio("HorarioVerao");
    return fsECF->GetHorarioVerao();
}

QString TVOZaECF::UsuarioAtual()
{
    RotuloSeVazio("UsuarioAtual");
    return fsECF->GetUsuarioAtual();
}

QDateTime TVOZaECF::DataMovimento()
{
    RotuloSeVazio("DataMovimento");
    return fsECF->GetDataMovimento();
}

QDateTime TVOZaECF::DataHoraUltimaReducaoZ()
{
    RotuloSeVazio("DataHoraUltimaReducaoZ");
    return fsECF->GetDataHoraUltimaReducaoZ();
}

TVOZaECFTipoDocumento TVOZaECF::TipoUltimoDocumento()
{
    RotuloSeVazio("TipoUltimoDocumento");
    return fsECF->GetTipoUltimoDocumento();
}

QString TVOZaECF::DadosReducaoZ()
{
    RotuloSeVazio("DadosReducaoZ");
    return fsECF->GetDadosReducaoZ();
}

QString TVOZaECF::DadosUltimaReducaoZ()
{
    RotuloSeVazio("DadosUltimaReducaoZ");
    return fsECF->GetDadosUltimaReducaoZ();
}

// The pointer comes from the current driver; do not hold it across SetModelo, which destroys that
// driver.
TVOZaECFDadosRZ* TVOZaECF::DadosReducaoZClass()
{
    RotuloSeVazio("DadosReducaoZClass");
    return fsECF->DadosReducaoZClass();
}

QString TVOZaECF::CNPJ()
{
    RotuloSeVazio("CNPJ");
    return fsECF->GetCNPJ().trimmed();
}

QString TVOZaECF::IE()
{
    RotuloSeVazio("IE");
    return fsECF->GetIE().trimmed();
}

QString TVOZaECF::IM()
{
    Rotulo("IM");
    return fsECF->GetIM().trimmed();
}

bool TVOZaECF::Arredonda()
{
    // The detail memory is asked about only when the driver says it does not round, because the
    // second half of the expression is skipped otherwise.
    RotuloSeVazio("Arredonda");
    // A printer with a detail memory may be told to round each item although it truncates.
    return fsECF->GetArredonda() || (fsECF->MFD() && fsECF->ArredondaItemMFD());
}

// Derives the value from the last character of the serial number, returned as it stands when it is
// an unaccented letter: "AB1234C" gives "C", while "AB1234" gives an empty text.
QString TVOZaECF::MFAdicional()
{
    RotuloSeVazio("MF Adicional");
    const QString serie = fsECF->GetNumSerie();
    // Taking the last character of an empty string is not allowed, so this case has to leave
    // early.
    if (serie.isEmpty())
        return {};
    const QChar c = serie.back();
    const bool letra = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    return letra ? QString(c) : QString();
}

plat::Decimal TVOZaECF::GrandeTotal()
{
    RotuloSeVazio("GrandeTotal");
    const bool ignorar = fsECF->IgnorarErroSemPapel();
    // Out-of-paper errors are ignored for this one reading. The earlier setting is put back on
    // both ways out; otherwise later commands would go on ignoring them.
    fsECF->SetIgnorarErroSemPapel(true);
    plat::Decimal gt;
    try {
        gt = fsECF->GetGrandeTotal();
    } catch (...) {
        fsECF->SetIgnorarErroSemPapel(ignorar);
        throw;
    }
    fsECF->SetIgnorarErroSemPapel(ignorar);
    return CentavosECF(gt);
}

// Ler is given the label and a pointer to the driver's getter, not a finished value, so the driver
// is not asked before Ler itself runs. A further reading can be added in the same form.
QString TVOZaECF::NumCRO()
{
    return Ler("NumCRO", &TVOZaECFClass::GetNumCRO);
}

QString TVOZaECF::NumCCF()
{
    return Ler("NumCCF", &TVOZaECFClass::GetNumCCF);
}

QString TVOZaECF::NumGNFC()
{
    return Ler("NumGNFC", &TVOZaECFClass::GetNumGNFC);
}

QString TVOZaECF::NumGNF()
{
    return Ler("NumGNF", &TVOZaECFClass::GetNumGNF);
}

QString TVOZaECF::NumGRG()
{
    return Ler("NumGRG", &TVOZaECFClass::GetNumGRG);
}

QString TVOZaECF::NumCDC()
{
    return Ler("NumCDC", &TVOZaECFClass::GetNumCDC);
}

QString TVOZaECF::NumCFC()
{
    return Ler("NumCFC", &TVOZaECFClass::GetNumCFC);
}

QString TVOZaECF::NumCFD()
{
    return Ler("NumCFD", &TVOZaECFClass::GetNumCFD);
}

QString TVOZaECF::NumNCN()
{
    return Ler("NumNCN", &TVOZaECFClass::GetNumNCN);
}

QString TVOZaECF::NumCCDC()
{
    return Ler("NumCCDC", &TVOZaECFClass::GetNumCCDC);
}

QString TVOZaECF::NumSerieMFD()
{
    return Ler("NumSerieMFD", &TVOZaECFClass::GetNumSerieMFD);
}

QString TVOZaECF::NumVersao()
{
    return Ler("NumVersao", &TVOZaECFClass::GetNumVersao);
}

QString TVOZaECF::NumReducoesZRestantes()
{
    return Ler("NumReducoesZRestantes", &TVOZaECFClass::GetNumReducoesZRestantes);
}

QDateTime TVOZaECF::DataHoraSB()
{
    return Ler("DataHoraSB", &TVOZaECFClass::GetDataHoraSB);
}

QString TVOZaECF::SubModeloECF()
{
    return Ler("SubModeloECF", &TVOZaECFClass::GetSubModeloECF);
}

QString TVOZaECF::PAF()
{
    return Ler("PAF", &TVOZaECFClass::GetPAF);
}

QString TVOZaECF::NumCOOInicial()
{
    return Ler("NumCOOInicial", &TVOZaECFClass::GetNumCOOInicial);
}

QString TVOZaECF::NumCRZ()
{
    return Ler("NumCRZ", &TVOZaECFClass::GetNumCRZ);
}

bool TVOZaECF::ChequePronto()
{
    return Ler("ChequePronto", &TVOZaECFClass::GetChequePronto);
}

// From here to TotalNaoTributadoISSQN the amounts pass through CentavosECF, as GrandeTotal does. A
// new money reading needs the same step to be comparable with these.
plat::Decimal TVOZaECF::Subtotal()
{
    return CentavosECF(Ler("Subtotal", &TVOZaECFClass::GetSubtotal));
}

plat::Decimal TVOZaECF::TotalPago()
{
    return CentavosECF(Ler("TotalPago", &TVOZaECFClass::GetTotalPago));
}

plat::Decimal TVOZaECF::VendaBruta()
{
    return CentavosECF(Ler("VendaBruta", &TVOZaECFClass::GetVendaBruta));
}

plat::Decimal TVOZaECF::TotalAcrescimos()
{
    return CentavosECF(Ler("TotalAcrescimos", &TVOZaECFClass::GetTotalAcrescimos));
}

plat::Decimal TVOZaECF::TotalCancelamentos()
{
    return CentavosECF(Ler("TotalCancelamentos", &TVOZaECFClass::GetTotalCancelamentos));
}

plat::Decimal TVOZaECF::TotalCancelamentosEmAberto()
{
    return CentavosECF(Ler("TotalCancelamentosEmAberto", &TVOZaECFClass::GetTotalCancelamentosEmAberto));
}

plat::Decimal TVOZaECF::TotalDescontos()
{
    return CentavosECF(Ler("TotalDescontos", &TVOZaECFClass::GetTotalDescontos));
}

plat::Decimal TVOZaECF::TotalTroco()
{
    return CentavosECF(Ler("TotalTroco", &TVOZaECFClass::GetTotalTroco));
}

plat::Decimal TVOZaECF::TotalSubstituicaoTributaria()
{
    return CentavosECF(Ler("TotalSubstituicaoTributaria", &TVOZaECFClass::GetTotalSubstituicaoTributaria));
}

plat::Decimal TVOZaECF::TotalIsencao()
{
    return CentavosECF(Ler("TotalIsencao", &TVOZaECFClass::GetTotalIsencao));
}

plat::Decimal TVOZaECF::TotalNaoFiscal()
{
    return CentavosECF(Ler("TotalNaoFiscal", &TVOZaECFClass::GetTotalNaoFiscal));
}

plat::Decimal TVOZaECF::TotalNaoTributado()
{
    return CentavosECF(Ler("TotalNaoTributado", &TVOZaECFClass::GetTotalNaoTributado));
}

plat::Decimal TVOZaECF::TotalAcrescimosISSQN()
{
    return CentavosECF(Ler("TotalAcrescimosISSQN", &TVOZaECFClass::GetTotalAcrescimosISSQN));
}

plat::Decimal TVOZaECF::TotalCancelamentosISSQN()
{
    return CentavosECF(Ler("TotalCancelamentosISSQN", &TVOZaECFClass::GetTotalCancelamentosISSQN));
}

plat::Decimal TVOZaECF::TotalDescontosISSQN()
{
    return CentavosECF(Ler("TotalDescontosISSQN", &TVOZaECFClass::GetTotalDescontosISSQN));
}

plat::Decimal TVOZaECF::TotalAcrescimosOPNF()
{
    return CentavosECF(Ler("TotalAcrescimosOPNF", &TVOZaECFClass::GetTotalAcrescimosOPNF));
}

plat::Decimal TVOZaECF::TotalCancelamentosOPNF()
{
    return CentavosECF(Ler("TotalCancelamentosOPNF", &TVOZaECFClass::GetTotalCancelamentosOPNF));
}

plat::Decimal TVOZaECF::TotalDescontosOPNF()
{
    return CentavosECF(Ler("TotalDescontosOPNF", &TVOZaECFClass::GetTotalDescontosOPNF));
}

plat::Decimal TVOZaECF::TotalSubstituicaoTributariaISSQN()
{
    return CentavosECF(Ler("TotalSubstituicaoTributariaISSQN", &TVOZaECFClass::GetTotalSubstituicaoTributariaISSQN));
}

plat::Decimal TVOZaECF::TotalIsencaoISSQN()
{
    return CentavosECF(Ler("TotalIsencaoISSQN", &TVOZaECFClass::GetTotalIsencaoISSQN));
}

plat::Decimal TVOZaECF::TotalNaoTributadoISSQN()
{
    return CentavosECF(Ler("TotalNaoTributadoISSQN", &TVOZaECFClass::GetTotalNaoTributadoISSQN));
}

bool TVOZaECF::GavetaAberta()
{
    Rotulo("GavetaAberta");
    const bool aberta = fsECF->GetGavetaAberta();
    // Some drawers wire the sensor the other way round: with the inversion set, a driver answer of
    // false is reported as open.
    return fsGavetaSinalInvertido ? !aberta : aberta;
}

int TVOZaECF::NumUltItem()
{
    Rotulo("NumUltimoItem");
    return fsECF->GetNumUltItem();
}

bool TVOZaECF::ParamDescontoISSQN()
{
    Rotulo("ParamDescontoISSQNClass");
    return fsECF->GetParamDescontoISSQN();
}

TVOZaECFTotalizadoresNaoTributados* TVOZaECF::TotalizadoresNaoTributados()
{
    Rotulo("TotalizadoresNaoTributados");
    return fsECF->TotalizadoresNaoTributados();
}

QString TVOZaECF::Cliche()
{
    Rotulo("Cliche");
    QByteArray c = fsECF->GetCliche();
    // Zero bytes are removed before decoding, since a QString can hold them and they would
    // otherwise remain inside the text.
    c.replace('\0', QByteArray());
    return fsECF->DecodificarPaginaDeCodigoECF(c);
}

// Reads the printer's state with out-of-paper errors ignored, and tells OnChangeEstado only when
// it differs from the last state read.
TVOZaECFEstado TVOZaECF::Estado()
{
    TVOZaECFEstado estado = estDesconhecido;
    const bool ignorar = fsECF->IgnorarErroSemPapel();
    // Called by hand on both paths. The log gets estDesconhecido if the reading itself failed, but
    // the new state if only the handler did, because estado is assigned before the handler runs.
    const auto fim = [&] {
        fsECF->GravaLog("  " + rotuloUtf8(NomeEstadoECF(estado)));
        fsECF->SetIgnorarErroSemPapel(ignorar);
    };
    try {
        Rotulo("Estado");
        fsECF->SetIgnorarErroSemPapel(true);
        estado = fsECF->Estado();
        if (estado != fpUltimoEstadoObtido) {
            // Saved before the field is overwritten, as the handler receives both states. With the
            // field already updated, a handler that calls Estado is not called again unless the
            // state has changed once more.
            const TVOZaECFEstado anterior = fpUltimoEstadoObtido;
            // The new state is the last one read even when the handler fails.
            fpUltimoEstadoObtido = estado;
            if (OnChangeEstado)
                OnChangeEstado(anterior, estado);
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
    return estado;
}

// --- operations --------------------------------------------------------------------------------------

QByteArray TVOZaECF::EnviaComando(const QByteArray& cmd)
{
    // The command goes into the label unchanged, so the label tells one direct command from
    // another.
    Rotulo("EnviaComando( " + cmd + " )");
    return fsECF->EnviaComando(cmd);
}

QByteArray TVOZaECF::EnviaComando(const QByteArray& cmd, int lTimeOut)
{
    Rotulo("EnviaComando( " + cmd + ", " + QByteArray::number(lTimeOut) + " )");
    return fsECF->EnviaComando(cmd, lTimeOut);
}

void TVOZaECF::CorrigeEstadoErro(bool ReducaoZ)
{
    Rotulo("CorrigeEstadoErro");
    fsECF->CorrigeEstadoErro(ReducaoZ);
}

void TVOZaECF::AbreGaveta()
{
    Rotulo("AbreGaveta");
    fsECF->AbreGaveta();
}

void TVOZaECF::CortaPapel(bool CorteParcial)
{
    Rotulo("CortaPapel");
    fsECF->CortaPapel(CorteParcial);
}

void TVOZaECF::ImpactoAgulhas(int NivelForca)
{
    Rotulo("ImpactoAgulhas( " + QByteArray::number(NivelForca) + " )");
    fsECF->ImpactoAgulhas(NivelForca);
}

void TVOZaECF::CancelaImpressaoCheque()
{
    Rotulo("CancelaImpressaoCheque");
    fsECF->CancelaImpressaoCheque();
}

QString TVOZaECF::MontaDadosReducaoZ()
{
    return fsECF->DadosReducaoZClass()->MontaDadosReducaoZ();
}

// The printer is told first; only if that raises no error is the name stored and the pending flag
// lowered. A refusal therefore leaves the old name and the flag as they were.
void TVOZaECF::IdentificaOperador(const QString& Nome)
{
    Rotulo("IdentificaOperador(" + rotuloUtf8(Nome) + ")");
    fsECF->IdentificaOperador(Nome);
    // The driver's setter is used because the component's own would raise the pending flag again
    // for a new name.
    fsECF->SetOperador(Nome);
    fsIdentificarOperador = false;
}

QByteArray TVOZaECF::RetornaInfoECF(const QString& Registrador)
{
    Rotulo("RetornaInfoECF(" + rotuloUtf8(Registrador) + ")");
    return fsECF->RetornaInfoECF(Registrador);
}

plat::Decimal TVOZaECF::CalculaTotalItem(const plat::Decimal& AValorUnitario, const plat::Decimal& AQtd,
                                         int ADecimais, QChar FlagAT)
{
    // The leading :: picks the free function over this method of the same name. Rounding is passed
    // as a callable, so the printer is asked about it only if the calculation needs to know.
    return ::CalculaTotalItem(AValorUnitario, AQtd, ADecimais, FlagAT, [this] { return Arredonda(); },
                              ArredondaPorQtd(), DecimaisQtd());
}

// Changes Qtd in place, using the component's number of quantity decimals; the work is done by the
// free function of the same name.
void TVOZaECF::ArredondarPorQtd(plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, int Precisao)
{
    ::ArredondarPorQtd(Qtd, ValorUnitario, Precisao, DecimaisQtd());
}
