/*
 * Runs the settings form's device tests on the values the caller passes in. Printing goes to a
 * graphic report or, in ESC/POS mode, through the main window's printer, which janela() checks
 * first. The scale object is made at the first reading and reused by later ones. Bytes from the
 * caller-ID line reach receberChamada, which feeds m_coletor; a call's text then leaves through
 * identificar, either when the collector completes it or when m_silencio runs out. The scale and
 * caller-ID tests turn errors into messages, while print and drawer errors go to the caller.
 */
#include "TestesDispositivos.h"

#include "IdentificadorChamada.h"
#include "RegrasConfiguracao.h"
#include "Utilitarios.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relogio.h>
#include <ImpressaoRelatorio.h>
#include <Relatorio.h>

#include <FrmPosPrinterConfig.h>
#include <VOZaBAL.h>
#include <VOZaPosPrinter.h>
#include <VOZaTagProcessor.h>

#include <QTimer>
#include <QWidget>

using delivery::NumeroDaChamada;
using delivery::NumeroPrivado;
using delivery::TColetorChamada;
using delivery::TConfigPortaChamada;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
constexpr int TempoLeituraPadrao = 2000;

// The drawer and ESC/POS tests print on the main window's POS printer.
TfrmMenu& janela(TfrmMenu* menu)
{
    // Checks the window and its printer together, so the tests below can use VOZaPosPrinter1
    // without a check of their own.
    if (!menu || !menu->VOZaPosPrinter1)
        throw plat::Erro(QStringLiteral("A impressora POS da janela principal não está disponível."));
    return *menu;
}

// Re-enables a button however the action ends.
class TBotaoOcupado {
public:
    explicit TBotaoOcupado(QWidget* botao) : m_botao(botao)
    {
        if (m_botao)
            m_botao->setEnabled(false);
    }
    ~TBotaoOcupado()
    {
        if (m_botao)
            m_botao->setEnabled(true);
    }
    // A copy would enable the button again as soon as either object was destroyed, while the
    // action was still running.
    TBotaoOcupado(const TBotaoOcupado&) = delete;
    TBotaoOcupado& operator=(const TBotaoOcupado&) = delete;

private:
    QWidget* m_botao;
};
}  // namespace

TTestesDispositivos::TTestesDispositivos(TfrmMenu* menu, QObject* parent)
    : QObject(parent), m_menu(menu), m_silencio(new QTimer(this))
{
    // Single shot, so one pause ends at most one call; receberChamada starts the timer again while
    // text is pending.
    m_silencio->setSingleShot(true);
    m_silencio->setInterval(TColetorChamada::SilencioMs);
    connect(m_silencio, &QTimer::timeout, this, [this] {
        // A pause on the line ends the call still being collected. When the collector returns no
        // value, nothing is reported.
        if (const std::optional<QString> t = m_coletor.Silencio())
            identificar(*t);
    });
}

TTestesDispositivos::~TTestesDispositivos()
{
    // m_porta is declared before m_coletor, so it would be destroyed after it. Closing the port
    // here keeps its callback, which feeds the collector, from outliving the collector.
    FecharIdentificador();
}

// ---- Printers -------------------------------------------------------------------------------------

QString TTestesDispositivos::PapelDoModo(const QString& papel)
{
    const QString p = papel.trimmed().toUpper();
    return configuracao::PapelImpressora(p) ? p : QStringLiteral("DELIVERY");
}

QString TTestesDispositivos::TextoTesteEscPos(const QString& impressora, const QString& papel)
{
    // The printer's name is typed or comes from the system's queues: it prints as written, never as markup.
    return QStringLiteral("</zera>\r\n</linha_dupla>\r\n</fn></ce>\r\n<n>TESTE DE IMPRESSÃO\r\nImpressora: ")
           + TextoLivre(impressora) + QStringLiteral("\r\n") + QStringLiteral("Local: ") + TextoLivre(papel)
           + QStringLiteral("\r\n")
           + QStringLiteral("Modo ESC/POS ") + QStringLiteral("\r\n") + QStringLiteral("</n></linha_dupla>")
           + QStringLiteral("\r\n") + QStringLiteral("</corte_total>");
}

plat::TRelatorio TTestesDispositivos::RelatorioTeste(const QString& impressora, const QString& papel)
{
    plat::TRelatorio r;
    r.nome = QStringLiteral("TESTE DE IMPRESSÃO");
    r.pagina = plat::TPaginaRelatorio::Bobina();
    // These names must match the bracketed ones in the title's text below, which is where the two
    // values are printed.
    r.variaveis.insert(QStringLiteral("sImpressora"), impressora);
    r.variaveis.insert(QStringLiteral("sImpressoraLocal"), papel);
    r.titulo = {
        plat::TBanda::Linha(),
        plat::TBanda{plat::TCelula(QStringLiteral("TESTE DE IMPRESSÃO\nImpressora: [sImpressora]\nLocal: "
                                                  "[sImpressoraLocal]\nModo Gráfico"),
                                   0, plat::TAlinhamento::Centro)},
        plat::TBanda::Linha(),
    };
    return r;
}

void TTestesDispositivos::TestarImpressao(const QString& papel, const QString& impressora, int modo)
{
    // Modes 0 and 2 both take the graphic page and return before janela(), so they work without
    // the main window's printer.
    if (modo != ModoEscPos) {
        plat::ImprimirRelatorioInstalado(RelatorioTeste(impressora, papel), impressora, 1);
        return;
    }
    TfrmMenu& menu = janela(m_menu);
    // The printer object is shared with the main window, so the role's own settings have to be
    // loaded before the text is sent to it.
    if (!menu.ConfiguraImpressoraPOS(papel))
        return;
    menu.VOZaPosPrinter1->Imprimir(TextoTesteEscPos(impressora, papel), false, true, true, 1);
}

void TTestesDispositivos::ConfigurarImpressora(QWidget* sender, const QString& papel, int modo)
{
    if (modo != ModoEscPos)
        plat::MostrarMensagem(cAtencao,
                              QStringLiteral("As configurações a seguir somente tem efeito para a impressora no modo ESC/POS!"),
                              plat::Icone::Informacao);
    TFrmPosPrinterConfig f(sender, papel);
    plat::ExecModal(&f);
}

// ---- Drawer ---------------------------------------------------------------------------------------

void TTestesDispositivos::TestarGaveta(int modelo, const QString& porta)
{
    janela(m_menu).AbrirGavetaCom(modelo, porta);
}

// ---- Scale ----------------------------------------------------------------------------------------

int TTestesDispositivos::TempoLeituraBalanca(const QString& timeout)
{
    // Blanks around the number are accepted: " 500 " gives 500, while an empty text or "2s" fails
    // the conversion and gives 2000.
    bool ok = false;
    const int ms = timeout.trimmed().toInt(&ok);
    return ok ? ms : TempoLeituraPadrao;
}

TLeituraBalanca TTestesDispositivos::TestarBalanca(const TConfigBalanca& config, const QString& timeout, QWidget* botao)
{
    // Declared outside the try block, so the button stays disabled while an error message is on
    // screen and is enabled again even when an abort leaves the function.
    const TBotaoOcupado ocupado(botao);
    TLeituraBalanca r;
    try {
        if (!m_balanca)
            m_balanca = std::make_unique<TVOZaBAL>();
        // A test that ended in EAbort can leave the scale active. It is deactivated first so that
        // the new settings go to an inactive scale.
        if (m_balanca->Ativo())
            m_balanca->Desativar();
        config.Aplicar(*m_balanca);
        // The file is chosen again at each reading, because the scale object outlives the day on
        // which it was made.
        m_balanca->SetArqLOG(ArquivoLogBalanca(plat::Hoje()));
        m_balanca->Ativar();
        const plat::Decimal peso = m_balanca->LePeso(TempoLeituraBalanca(timeout));
        m_balanca->Desativar();
        // Reached only when the reading and the deactivation raised nothing; an error before this
        // point leaves lido false and the texts empty.
        r.lido = true;
        r.peso = PesoTesteBalanca(peso);
        r.resposta = TraduzirNaoImprimiveis(QString::fromLatin1(m_balanca->UltimaResposta()));
        r.mensagem = MensagemTesteBalanca(peso, m_balanca->UltimoPesoLido(), QStringLiteral("\r\n"));
    } catch (const plat::EAbort&) {
        // An abort goes on to the caller without the error message that the general handler shows.
        throw;
    } catch (const std::exception& e) {
        // A second failure while deactivating is swallowed here; otherwise it would leave the
        // handler and the first error would never be shown.
        try {
            if (m_balanca && m_balanca->Ativo())
                m_balanca->Desativar();
        } catch (const std::exception&) {
        }
        plat::MostrarMensagem(cAtencao,
                              QStringLiteral("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n")
                                  + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
    return r;
}

// ---- Caller ID ------------------------------------------------------------------------------------

QString TTestesDispositivos::TestarIdentificador(const TTextosIdentificador& t)
{
    // Releases the line held by an earlier test before it is opened again with the new texts.
    FecharIdentificador();
    // Kept in a member because calls arrive after this method has returned, when the form's texts
    // are no longer at hand.
    m_ignoraDDD = t.ignora_ddd;
    try {
        const TConfigPortaChamada config =
            TConfigPortaChamada::DeTextos(t.porta, t.baud, t.bits, t.stop, t.paridade, t.fluxo);
        m_porta = delivery::CriarPortaChamada();
        // The callback is set before the port opens, so bytes that arrive at once already have a
        // receiver.
        m_porta->aoReceber = [this](const QByteArray& bytes) { receberChamada(bytes); };
        m_porta->Abrir(config);
    } catch (const std::exception& e) {
        // Drops the port that failed, so FecharIdentificador finds nothing to close later.
        m_porta.reset();
        plat::MostrarMensagem(cAtencao,
                              QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:%1%2")
                                  .arg(QStringLiteral("\r\n"), QString::fromUtf8(e.what())),
                              plat::Icone::Aviso);
        return QStringLiteral("Erro de configuração");
    }
    return QStringLiteral("Configuração OK!\r\nAguardando chamada");
}

QString TTestesDispositivos::TextoChamada(const QString& coletado, bool ignora_ddd)
{
    const QString numero = NumeroDaChamada(coletado, ignora_ddd);
    return QStringLiteral("Chamada identificada\r\n") + (numero.isEmpty() ? NumeroPrivado() : numero);
}

void TTestesDispositivos::FecharIdentificador()
{
    m_silencio->stop();
    // The returned text is ignored: a call still being collected when the line closes is not
    // reported.
    m_coletor.Silencio();
    if (m_porta) {
        m_porta->Fechar();
        m_porta.reset();
    }
}

void TTestesDispositivos::receberChamada(const QByteArray& bytes)
{
    // One block of bytes may complete several calls or none, so each text returned is reported
    // separately.
    for (const QString& t : m_coletor.Receber(bytes))
        identificar(t);
    // Starting a running QTimer restarts its interval, so the silence is counted from the last
    // bytes received and not from the first ones of the call.
    if (m_coletor.pendente())
        m_silencio->start();
    else
        m_silencio->stop();
}

void TTestesDispositivos::identificar(const QString& coletado)
{
    // The handler is optional; without one the call is dropped.
    if (aoIdentificar)
        aoIdentificar(TextoChamada(coletado, m_ignoraDDD));
}
