// One terminal of the load run: a process of its own, with its connection, its program folder (its
// CONF/CONFIGURACAO.XML, printer files and kitchen journal) and its computer name, that walks the
// sale road through the routines the screens call, drawing each step from a seeded generator. Every
// operation is written to the terminal's log before it starts and again once it is known: confirmed
// (its transaction committed), failed (it said so and should have left nothing), or unknown (the
// connection died under it, so the commit may or may not have happened).
//
// Started by the load driver; started again on the same folder after it was killed.
//
// Aimed faults: the driver arms a pause point (SIGUSR2 queued with the point's number, 0 for the next
// one of any name); when the program reaches it inside its transaction, the terminal writes a "P" line
// with the point's name and waits for SIGUSR1 (at most a few seconds). The driver kills it there, or
// ends its backend and lets it go on into the dead connection.
#include "AberturaVenda.h"
#include "AutoridadeFalsa.h"
#include "ConfigSAT.h"
#include "GerarCFe.h"
#include "GerarNFCe.h"
#include "NFCe.h"
#include "ServidorHttpsTeste.h"
#include "JuntarTransferir.h"
#include "ArquivoServidor.h"
#include "CaixaOperacoes.h"
#include "ConfigArquivo.h"
#include "ItemFracionado.h"
#include "PedidoProducao.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "RotaFiscal.h"
#include "Utilitarios.h"
#include "VendaBalcao.h"
#include "frmControleMesaFechamento.h"
#include "frmLancamentosProdutos.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <DataSetXML.h>
#include <Decimal.h>
#include <ImpressaoRelatorio.h>
#include <Mensagens.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <PontoPausa.h>
#include <Relogio.h>
#include <Sql.h>
#include <VOZaPosPrinter.h>

#include <SATFalso.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <random>

using plat::Decimal;

namespace {

// ---- Arguments ----

struct TArgumentos {
    QString servidor = QStringLiteral("127.0.0.1");
    int porta = 5432;
    QString usuario = QStringLiteral("postgres");
    QString banco;
    QString pasta;
    QString nome;
    int indice = 0;        // the terminal's number, from 1
    int usuarioId = 1;
    quint64 semente = 1;
    int geracao = 0;       // how many times it was started before on this folder
    qint64 fimMs = 0;      // the run ends at this moment (ms since the epoch)
    qint64 partidaMs = 0;  // this process started at this moment
    int operacoes = 0;     // or after this many operations (0: no bound)
    bool despacha = false; // runs the kitchen dispatch
    bool apenasDespacho = false;  // the final dispatch: prints what is still owed, then ends
    QStringList impressoras;      // the loopback printers' ports of BALCAO, COZINHA, BAR
    int primeiraMesa = 1;
    int mesas = 4;
    QString log;
    QString esquemas;  // the NF-e schemas' folder: with it the closings take the NFC-e route too
    bool sat = false;  // the closings take the SAT route too, on a fake device of the terminal's own
};

TArgumentos lerArgumentos(const QStringList& a)
{
    TArgumentos r;
    for (int i = 1; i + 1 < a.size(); i += 2) {
        const QString& k = a.at(i);
        const QString& v = a.at(i + 1);
        if (k == QLatin1String("--servidor")) r.servidor = v;
        else if (k == QLatin1String("--porta")) r.porta = v.toInt();
        else if (k == QLatin1String("--usuario-banco")) r.usuario = v;
        else if (k == QLatin1String("--banco")) r.banco = v;
        else if (k == QLatin1String("--pasta")) r.pasta = v;
        else if (k == QLatin1String("--nome")) r.nome = v;
        else if (k == QLatin1String("--indice")) r.indice = v.toInt();
        else if (k == QLatin1String("--usuario")) r.usuarioId = v.toInt();
        else if (k == QLatin1String("--semente")) r.semente = v.toULongLong();
        else if (k == QLatin1String("--geracao")) r.geracao = v.toInt();
        else if (k == QLatin1String("--fim")) r.fimMs = v.toLongLong();
        else if (k == QLatin1String("--operacoes")) r.operacoes = v.toInt();
        else if (k == QLatin1String("--despacha")) r.despacha = v == QLatin1String("1");
        else if (k == QLatin1String("--apenas-despacho")) r.apenasDespacho = v == QLatin1String("1");
        else if (k == QLatin1String("--impressoras")) r.impressoras = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (k == QLatin1String("--primeira-mesa")) r.primeiraMesa = v.toInt();
        else if (k == QLatin1String("--mesas")) r.mesas = v.toInt();
        else if (k == QLatin1String("--log")) r.log = v;
        else if (k == QLatin1String("--esquemas")) r.esquemas = v;
        else if (k == QLatin1String("--sat")) r.sat = v == QLatin1String("1");
    }
    return r;
}

// ---- The log ----

// One line per state of an operation, written at once with one write(2): a kill loses nothing that
// was written, and a line is never half there.
class TLog {
public:
    explicit TLog(const QString& caminho)
    {
        m_fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    ~TLog()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // estado: I (started), OK, ERRO, INCERTO.
    void escrever(int geracao, int seq, const QString& estado, const QString& tipo, const QString& chave,
                  const QString& assinatura, qint64 micros, int tentativas, const QString& detalhe)
    {
        QString d = detalhe;
        d.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        acrescentar(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                        .arg(geracao)
                        .arg(seq)
                        .arg(estado, tipo, chave, assinatura)
                        .arg(micros)
                        .arg(tentativas)
                        .arg(d.left(300))
                        .toUtf8());
    }
    // Any whole line (from any thread).
    void acrescentar(const QByteArray& linha)
    {
        if (m_fd >= 0 && ::write(m_fd, linha.constData(), size_t(linha.size())) < 0)
            std::perror("log");
    }

private:
    int m_fd = -1;
};

// Every box is recorded (its text becomes the failure's detail) and every question answered No: the
// load walks the road without the optional turns the questions offer.
class TRespondedor : public plat::IRespondedorMensagens {
public:
    plat::Resposta responder(const plat::Mensagem& m) override
    {
        textos << m.texto;
        // The closing offers the NFC-e in contingency when the authority failed it: the cashier takes
        // it when the authority was out of reach, not when it refused the note.
        if (m.pergunta && contingencia && m.texto.contains(QStringLiteral("Emitir em contingência?")))
            return plat::Resposta::Sim;
        return m.pergunta ? plat::Resposta::Nao : plat::Resposta::Ok;
    }
    QStringList textos;
    bool contingencia = false;
};

// The NFC-e of the closing, on the terminal's connection.
struct TNFCeCarga : fechamento::IGerarNFCe {
    plat::Conexao* conexao = nullptr;
    bool Autorizar(int id_venda, int id_empresa, bool em_contingencia) override
    {
        GerarNFCe g(conexao);
        return Repassa(g, [&](GerarNFCe& x) { return x.Autorizar(id_venda, id_empresa, em_contingencia); });
    }
    int ResolverPendente(int id_venda, int id_empresa) override
    {
        GerarNFCe g(conexao);
        return Repassa(g, [&](GerarNFCe& x) { return x.ResolverPendente(id_venda, id_empresa); });
    }
};

// The CF-e of the closing, on the terminal's connection and its device.
struct TCFeCarga : fechamento::IGerarCFe {
    plat::Conexao* conexao = nullptr;
    bool Autorizar(int Ven_001, int Emp_001) override
    {
        GerarCFe g(conexao);
        return Repassa(g, [&](GerarCFe& x) { return x.Autorizar(Ven_001, Emp_001); });
    }
    int ResolverPendente(int Ven_001, int Emp_001) override
    {
        GerarCFe g(conexao);
        return Repassa(g, [&](GerarCFe& x) { return x.ResolverPendente(Ven_001, Emp_001); });
    }
};

// The route the cashier picks for the closing at hand: the non-fiscal receipt, the NFC-e or the SAT.
struct TRotaCarga : fechamento::IRotaFiscal {
    QString rota = QStringLiteral("IMP");
    plat::Conexao* conexao = nullptr;
    bool sat = false;
    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override { return {1, rota}; }
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override
    {
        auto g = std::make_unique<TNFCeCarga>();
        g->conexao = conexao;
        return g;
    }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override
    {
        if (!sat)
            return nullptr;
        auto g = std::make_unique<TCFeCarga>();
        g->conexao = conexao;
        return g;
    }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return nullptr; }
};

// Receipts and fiscal printouts go nowhere: the kitchen's printers are the ones the load checks.
struct TImpressaoNula : plat::IImpressaoRelatorio {
    void imprimir(const plat::TRelatorio&, const QString&, int) override {}
    bool visualizar(const plat::TRelatorio&, const QString&, int) override { return false; }
};

// The pause points the driver can aim at, by number from 1 (the numbers the driver queues).
// The dispatch's is the last: only a dispatching terminal reaches it.
const char* const kPontos[] = {"fechamento.gravacao", "fechamento.conclusao", "cancelamento", "juncao",
                               "transferencia", "fiscal.retorno", "despacho.marcacao"};

// The armed point's number (0: the next point reached), -1 when none is armed.
volatile sig_atomic_t g_alvo = -1;

void armar(int, siginfo_t* info, void*)
{
    g_alvo = info->si_code == SI_QUEUE ? info->si_value.sival_int : 0;
}

// The terminal that logs a pause (one per process).
class TTerminal;
TTerminal* g_terminal = nullptr;
void pausar(const char* ponto);

// A database error that is not a lost connection: a fault of the program, which ends the run.
struct EErroBanco {
    QString texto;
};

// The connection died under an operation: its outcome is unknown and the terminal ends, to be
// started again as a cashier restarts the program.
struct EConexaoPerdida {};

// An operation that did not happen, with why.
struct EFalhou {
    QString motivo;
};

// The catalogue the driver writes (CatalogoCarga): product, price, printer code, sold by weight.
struct TProduto {
    int id;
    const char* preco;
    int impressora;
    bool pesado;
};
const TProduto kProdutos[] = {
    {1, "8.50", 3, false},  {2, "32.90", 2, false}, {3, "6.00", 3, false}, {4, "24.00", 2, false},
    {5, "59.90", 2, true},  {6, "12.00", 1, false}, {7, "4.50", 0, false}, {8, "18.75", 2, false},
};

struct TVendaLocal {
    int id = 0;
    QString tipo;   // M, C, B
    int mesa = 0;
    int ordinal = 0;  // the n-th sale this terminal opened in this start (a key the runs share)
    int itens = 0;
    int alvo = 0;   // the items it is meant to get (1 to 10)
    bool enviada = false;
    bool prefechada = false;
    int falhas = 0;  // operations on it that failed one after the other
    bool cortada = false;  // found after a restart with a closing a fault cut off (a live one, sale open)
    // The NFC-e route, when a closing of it failed there: the cashier tries that one again (a note
    // whose answer was late stays pending on the sale until an issue of the company resolves it). A
    // failed SAT closing is followed by any route: the closing resolves the sale's pending session
    // first.
    QString rotaFalhou;
};

class TTerminal {
public:
    explicit TTerminal(const TArgumentos& a) : m_a(a), m_log(a.log), m_rng(semente(a)) {}

    int executar();

private:
    static quint64 semente(const TArgumentos& a)
    {
        return a.semente * 1000003ULL + quint64(a.indice) * 7919ULL + quint64(a.geracao) * 104729ULL;
    }
    int sorteio(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }

    bool conectar();
    void prepararPasta();
    void abrirCaixa();
    void recuperarVendas();
    void retomarCortadas();
    void configurarDespacho();
    void despachar();

    // One operation of the mix: draws what to do, does it and logs it.
    void passo();
    // `chave`, when known before the operation starts, is logged with its start.
    template <typename F>
    bool operacao(const QString& tipo, const QString& assinatura, F&& corpo, const QString& chave = QString());
    // A sale whose operations keep failing is left as it stands (the map would show it so).
    void resultadoVenda(int id, bool ok);

    void abrirVenda(const QString& assinatura, const QString& tipo, int mesa, int comanda, QString& chave);
    struct TItemSorteado {
        const TProduto* produto = nullptr;
        Decimal quantidade;
        int forma = 0;  // 0-1 with an add-on, 2 split in two (counter), else plain
        QString assinatura() const
        {
            return QStringLiteral("mat=%1 q=%2 f=%3").arg(produto->id).arg(quantidade.paraTexto()).arg(forma);
        }
    };
    TItemSorteado sortearItem();
    void lancarItem(TVendaLocal& v, const TItemSorteado& s, const QString& obs);
    void fechar(TVendaLocal& v, const QList<std::pair<int, Decimal>>& pagamentos, bool aPrazo);
    // Two of its open tables (or tabs) joined into the older one, or one line moved between them.
    void juntarOuTransferir(bool juntar);
    int itensVivos(int venda);
    int contarItens(int venda);

    QString tag() const { return QStringLiteral("K%1.%2.%3").arg(m_a.indice).arg(m_a.geracao).arg(m_seq); }

public:
    // The pause: logged as a "P" line of the operation in flight, then held until the driver lets
    // it go (or kills it).
    void pausa(const char* ponto)
    {
        // A release left over from a pause the driver came to late is not this pause's.
        {
            sigset_t u;
            sigemptyset(&u);
            sigaddset(&u, SIGUSR1);
            timespec nada{0, 0};
            while (sigtimedwait(&u, nullptr, &nada) == SIGUSR1) {
            }
        }
        m_log.escrever(m_a.geracao, m_seq, QStringLiteral("P"), m_tipo, QString(), QString(), 0, 0, QString::fromLatin1(ponto));
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGUSR1);
        timespec espera{4, 0};
        sigtimedwait(&s, nullptr, &espera);
    }

private:
    TArgumentos m_a;
    TLog m_log;
    QString m_tipo;  // the kind of the operation in flight
    std::mt19937_64 m_rng;
    std::unique_ptr<TfrmMenu> m_menu;
    plat::Conexao& conexao() { return m_menu->conexao; }
    TRespondedor m_respondedor;
    // The closing at hand issues its NFC-e offline.
    bool m_offline = false;
    // No NFC-e closing yet in this run of the terminal.
    bool m_primeiraNFCe = true;
    TRotaCarga m_rota;
    TImpressaoNula m_impressaoNula;
    // The note of the operation in flight, read by the authority's thread, and the notes it authorised
    // (before the authority: its thread writes them until it stops).
    std::mutex m_travaEtiqueta;
    QByteArray m_etiqueta;
    std::unique_ptr<TLog> m_autorizadas;
    // The state authority of this terminal's NFC-e (a loopback HTTPS server of its own, whose notes
    // outlive the terminal's restarts).
    std::unique_ptr<testsupport::AutoridadeFalsa> m_autoridade;
    QStringList m_servicos;
    QString m_ca;
    void prepararNFCe();
    // The terminal's SAT: the fake device whose state lives in its folder (it outlives a kill, as a
    // device outlives the program).
    std::unique_ptr<satfalso::TSATFalso> m_sat;
    void prepararSAT();
    void reenviarContingencia();
    QList<TVendaLocal> m_vendas;
    QList<int> m_fechadas;  // closed tab and counter sales, the newest last: what a cancellation picks
    int m_seq = 0;
    int m_passos = 0;  // the steps drawn (the dispatch's runs are not)
    int m_ordinal = 0;
    int m_proximaComanda = 0;
    TTerminalProducao m_producao;
    std::unique_ptr<TVOZaPosPrinter> m_impressora;
    QElapsedTimer m_ultimoDespacho;
};

bool TTerminal::conectar()
{
    // The program's start: the connection file of the folder (written on the first start, with a
    // password of its own that the trusted throwaway cluster never asks for), then the main window,
    // which connects, checks the version record and opens the settings store.
    qputenv("KESTRUNOVA_KEY_FILE", QFile::encodeName(plat::CaminhoPrograma(QStringLiteral("CONF/chave/machine.key"))));
    TArquivoServidor::DefinirPadroes(m_a.usuario, m_a.porta);
    if (!QFile::exists(TArquivoServidor::Caminho())) {
        QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("CONF")));
        TArquivoServidor a;
        a.servidor = m_a.servidor;
        a.banco = m_a.banco;
        a.senha = QString::number(QRandomGenerator::system()->generate64(), 36);
        plat::TDataSetXML d(TArquivoServidor::Campos());
        a.gravar(d, TArquivoServidor::Caminho());
    }
    // While the server restarts the cashier tries again: a start waits for it to answer.
    for (int vez = 0; vez < 100; ++vez) {
        plat::Conexao sonda(QStringLiteral("sonda"));
        sonda.servidor = m_a.servidor;
        sonda.porta = m_a.porta;
        sonda.usuario = m_a.usuario;
        sonda.banco = m_a.banco;
        if (sonda.conectar(nullptr))
            break;
        QThread::msleep(200);
    }
    m_menu = std::make_unique<TfrmMenu>();
    m_menu->aoEncerrarPrograma = [] {};
    if (!m_menu->conexao.conectado()) {
        std::fprintf(stderr, "%s: sem conexão\n", qPrintable(m_a.nome));
        return false;
    }
    return true;
}

void TTerminal::prepararPasta()
{
    QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("CONF")));
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // Written at every start: a kill may have cut the first one short.
    GravarConfigTexto(QStringLiteral("CAMIMPBALCAO"), QStringLiteral("Balcao_Termica"), cfg);
    GravarConfigTexto(QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("Cozinha_Termica"), cfg);
    GravarConfigTexto(QStringLiteral("CAMIMPBAR1"), QStringLiteral("Bar_Termica"), cfg);
    for (const char* modo : {"CXMODOIMPBALCAO", "CXMODOIMPCOZINHA", "CXMODOIMPBAR"})
        GravarConfigInteiro(QString::fromLatin1(modo), 1, cfg);
    GravarConfigLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), m_a.despacha, cfg);
    const QStringList papeis = {QStringLiteral("BALCAO"), QStringLiteral("COZINHA"), QStringLiteral("BAR")};
    for (int i = 0; i < papeis.size() && i < m_a.impressoras.size(); ++i) {
        const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/IMP_%1.xml").arg(papeis.at(i)));
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
        GravarConfigTexto(QStringLiteral("PORTA"), m_a.impressoras.at(i), arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
    }
}

void TTerminal::prepararNFCe()
{
    // The shop's NFC-e settings, with the tests' certificate; the component is pointed at this
    // terminal's authority, its certificate authority and the schemas, and gives up on an answer
    // after 3 s (the late answers are the ones that never come).
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    const testsupport::CertificadosHttps& c = testsupport::CertificadosHttps::doProcesso();
    GravarConfigTexto(QStringLiteral("EDNFCECAMINHOCERTIFICADO"), c.arquivo(QStringLiteral("cliente.pfx")), cfg);
    GravarConfigTexto(QStringLiteral("EDNFCESENHACERTIFICADO"), QString::fromLatin1(testsupport::CertificadosHttps::senhaPFX()), cfg);
    GravarConfigTexto(QStringLiteral("CBNFCEUF"), QStringLiteral("SP"), cfg);
    GravarConfigInteiro(QStringLiteral("RGNFCETIPOAMB"), 1, cfg);
    GravarConfigInteiro(QStringLiteral("CBNFCEVERSAODF"), 3, cfg);
    GravarConfigTexto(QStringLiteral("EDNFCEIDTOKEN"), QStringLiteral("1"), cfg);
    GravarConfigTexto(QStringLiteral("EDNFCETOKEN"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123"), cfg);
    GravarConfigLogico(QStringLiteral("CKNFCESUGERIRCONTINGENCIA"), true, cfg);
    GravarConfigLogico(QStringLiteral("CKEMITEFISCALBALCAO"), true, cfg);
    m_autoridade = std::make_unique<testsupport::AutoridadeFalsa>();
    // The notes it authorised live in the terminal's folder: a restarted terminal's authority still
    // knows them, as the state's one does, and the pending key of a note it authorised is found.
    m_autoridade->GuardarNotasEm(plat::CaminhoPrograma(QStringLiteral("CONF/AUTORIDADE_FALSA.notas")));
    // Each note it authorises, with the note of the operation that sent it, for the run's check of the
    // documents: written before the answer goes, whatever becomes of the answer.
    m_autorizadas = std::make_unique<TLog>(plat::CaminhoPrograma(QStringLiteral("CONF/AUTORIDADE_FALSA.autorizadas")));
    m_autoridade->aoAutorizar([this](const QString& chave) {
        QByteArray linha;
        {
            std::lock_guard<std::mutex> g(m_travaEtiqueta);
            linha = m_etiqueta;
        }
        m_autorizadas->acrescentar(linha + '\t' + chave.toLatin1() + '\n');
    });
    m_servicos = m_autoridade->TabelaServicos();
    m_ca = c.arquivo(QStringLiteral("ca.pem"));
    DefinirAjusteNFCe([this](TNFCe& n) {
        n.Configuracoes().WebServices().SetArquivoCA(m_ca);
        n.Configuracoes().WebServices().SetParams(m_servicos);
        n.Configuracoes().WebServices().SetTimeOut(3000);
        n.Configuracoes().Arquivos().SetPathSchemas(m_a.esquemas + QLatin1Char('/'));
        n.CarregarParams(false);
    });
    plat::DefinirImpressaoRelatorio(&m_impressaoNula);
}

void TTerminal::prepararSAT()
{
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    m_sat = std::make_unique<satfalso::TSATFalso>(
        QFile::encodeName(plat::CaminhoPrograma(QStringLiteral("CONF/SAT_FALSO.estado"))).toStdString(), true);
    // Its clock is the day's: the program refuses a device whose date is another.
    m_sat->DefinirRelogio(plat::Agora().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString());
    GravarConfigLogico(QStringLiteral("CKUTILIZASAT"), true, cfg);
    GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 0, cfg);
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0.08"), cfg);
    GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"), cfg);
    GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(satfalso::CaminhoBiblioteca()), cfg);
    GravarConfigTexto(QStringLiteral("EDASSSWH"), QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"), cfg);
    GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"), cfg);
    GravarConfigLogico(QStringLiteral("CKEMITEFISCALBALCAO"), true, cfg);
    IniciarConfiguracaoSAT();
    m_rota.sat = true;
    plat::DefinirImpressaoRelatorio(&m_impressaoNula);
}

void TTerminal::reenviarContingencia()
{
    // The NFC-e issued offline by this terminal go to the authority once it answers again.
    int venda = 0;
    {
        plat::Consulta q(&conexao());
        q.definirSQL(QStringLiteral("select coalesce(min(ven_001), 0) from venda where emp_001 = 1 and terminal_abertura = :t "
                                    "and tipofiscal = 'NFCE' and coalesce(nfce_contingencia, false) "
                                    "and not coalesce(nfce_contingencia_enviada, false) and sit_001 = 1"));
        q.parametro(QStringLiteral("t"), m_a.nome);
        q.abrir();
        venda = q.valor(0).toInt();
    }
    if (venda == 0)
        return;
    operacao(QStringLiteral("reenvio"), QStringLiteral("reenvio"), [&](QString&) {
        GerarNFCe g(&conexao());
        if (!g.TransmitirContingencia(venda, 1))
            throw EFalhou{QStringLiteral("%1 %2").arg(g.codigoRet).arg(g.mensagem)};
    }, QString::number(venda));
}

void TTerminal::abrirCaixa()
{
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("select coalesce(max(id_caixa), 0) from caixa where id_empresa = 1 and id_situacao = 4 "
                                "and terminal = :terminal"));
    q.parametro(QStringLiteral("terminal"), m_a.nome);
    q.abrir();
    int caixa = q.valor(0).toInt();
    if (caixa == 0) {
        caixa::TAbertura a;
        a.id_empresa = 1;
        a.id_usuario = m_a.usuarioId;
        a.valor_inicial = Decimal::deTexto(QStringLiteral("100.00"));
        a.periodo = 1;
        a.terminal = m_a.nome;
        a.observacao = QStringLiteral("CARGA");
        caixa = caixa::AbrirCaixa(conexao(), a).id_caixa;
    }
    Projeto.iIDCaixa = caixa;
}

void TTerminal::recuperarVendas()
{
    // A restart finds the sales it left open, as the map shows them to the cashier again.
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral(
        "select v.ven_001, v.ven_024, v.sit_001, coalesce(v.ven_025, 0) as mesa, "
        "       (select count(*) from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.sit_001 = 4) as itens, "
        "       exists (select 1 from encerravenda e where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 and e.sit_001 = 1) as cortada "
        "  from venda v where v.emp_001 = 1 and v.terminal_abertura = :terminal and v.sit_001 in (0, 8, 21) "
        " order by v.ven_001"));
    q.parametro(QStringLiteral("terminal"), m_a.nome);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TVendaLocal v;
        v.id = q.inteiro(QStringLiteral("ven_001"));
        v.tipo = q.texto(QStringLiteral("ven_024"));
        v.mesa = q.inteiro(QStringLiteral("mesa"));
        v.ordinal = -v.id;
        v.itens = q.inteiro(QStringLiteral("itens"));
        v.alvo = std::max(v.itens, 1);
        v.prefechada = q.inteiro(QStringLiteral("sit_001")) == 21;
        // What was sent is not known any more: a pre-closed sale was, an open one is sent again.
        v.enviada = v.prefechada;
        v.cortada = q.logico(QStringLiteral("cortada"));
        m_vendas << v;
    }
    plat::Consulta c(&conexao());
    c.definirSQL(QStringLiteral("select coalesce(max(ven_026), 0) from venda where emp_001 = 1 and terminal_abertura = :terminal"));
    c.parametro(QStringLiteral("terminal"), m_a.nome);
    c.abrir();
    // Tabs are numbered apart per terminal, so no two terminals ever ask for one tab.
    m_proximaComanda = std::max(c.valor(0).toInt(), m_a.indice * 100000);
}

void TTerminal::retomarCortadas()
{
    // The cashier back at the terminal first confirms again the closings the fault cut off (the
    // closing resumes or undoes what is left of each), whatever time is left of the run: a sale is
    // not left half closed because the run ended before the draw came back to it.
    for (int i = 0; i < m_vendas.size(); ++i) {
        if (!m_vendas.at(i).cortada)
            continue;
        m_vendas[i].cortada = false;
        const int id = m_vendas.at(i).id;
        bool fechada = false;
        // The session of the terminal that was cut off may still hold the sale for a while: on a busy
        // machine its backend can take seconds to see its client gone and end.
        for (int vez = 0; vez < 20 && !fechada; ++vez) {
            if (vez > 0)
                QThread::msleep(500);
            fechada = operacao(QStringLiteral("fechamento"), QStringLiteral("fechamento v#%1 3:0 retomada").arg(m_vendas.at(i).ordinal),
                               [&](QString& chave) {
                                   chave = QString::number(id);
                                   fechar(m_vendas[i], {{3, Decimal()}}, false);
                               }, QString::number(id));
            if (!m_respondedor.textos.join(QLatin1Char(' ')).contains(QStringLiteral("sendo fechada em outro terminal")))
                break;
        }
        if (fechada) {
            m_vendas.removeAt(i--);
            m_fechadas << id;
        }
    }
}

void TTerminal::configurarDespacho()
{
    m_impressora = std::make_unique<TVOZaPosPrinter>();
    m_producao.conexao = &conexao();
    m_producao.empresa = 1;
    m_producao.terminal = m_a.nome;
    m_producao.arquivoConfig = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    m_producao.arquivoDiario = plat::CaminhoPrograma(QStringLiteral("CONF/PEDIDOS_PRODUCAO.json"));
    m_producao.arquivoImpressora = [](const QString& papel) {
        return plat::CaminhoPrograma(QStringLiteral("CONF/IMP_%1.xml").arg(papel));
    };
    m_producao.prepararImpressora = [this](const QString& papel) -> TVOZaPosPrinter* {
        const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/IMP_%1.xml").arg(papel));
        if (!QFile::exists(arquivo))
            return nullptr;
        m_impressora->Desativar();
        m_impressora->SetModelo(TVOZaPosPrinterModelo::ppTexto);
        m_impressora->SetPorta(LerConfigTexto(QStringLiteral("PORTA"), arquivo));
        m_impressora->ColunasFonteNormal = LerConfigInteiro(QStringLiteral("COLUNAS"), arquivo);
        m_impressora->SetTraduzirTags(true);
        m_impressora->PaginaDeCodigo = TVOZaPosPaginaCodigo::pc1252;
        m_impressora->Ativar();
        return m_impressora.get();
    };
    m_producao.imprimirRelatorio = [](const plat::TRelatorio&, const QString&) {
        throw plat::Erro(QStringLiteral("a carga imprime só nas impressoras POS"));
    };
    m_ultimoDespacho.start();
}

void TTerminal::despachar()
{
    m_ultimoDespacho.restart();
    operacao(QStringLiteral("despacho"), QStringLiteral("despacho"), [&](QString&) {
        DespacharPedidosProducao(m_producao, 1);
        m_impressora->Desativar();
    });
}

bool conexaoViva(plat::Conexao& c)
{
    try {
        plat::Consulta q(&c);
        q.definirSQL(QStringLiteral("select 1"));
        q.abrir();
        return true;
    } catch (...) {
        return false;
    }
}

bool repetivel(const QString& codigo)
{
    // Deadlock and serialisation failures: the server undid the whole transaction.
    return codigo == QLatin1String("40P01") || codigo == QLatin1String("40001");
}

void TTerminal::resultadoVenda(int id, bool ok)
{
    for (int i = 0; i < m_vendas.size(); ++i) {
        TVendaLocal& v = m_vendas[i];
        if (v.id != id)
            continue;
        v.falhas = ok ? 0 : v.falhas + 1;
        if (v.falhas >= 3)
            m_vendas.removeAt(i);
        return;
    }
}

template <typename F>
bool TTerminal::operacao(const QString& tipo, const QString& assinatura, F&& corpo, const QString& chaveInicial)
{
    ++m_seq;
    m_tipo = tipo;
    QString chave = chaveInicial;
    m_log.escrever(m_a.geracao, m_seq, QStringLiteral("I"), tipo, chave, assinatura, 0, 0, tag());
    // The fiscal documents made from here on name this operation: the device's answers and the
    // authority's notes.
    {
        std::lock_guard<std::mutex> g(m_travaEtiqueta);
        m_etiqueta = tag().toLatin1();
    }
    if (m_sat && (tipo == QLatin1String("fechamento") || tipo == QLatin1String("cancelamento")))
        m_sat->DefinirEtiqueta(tag().toStdString());
    QElapsedTimer relogio;
    relogio.start();
    int tentativas = 0;
    for (;;) {
        m_respondedor.textos.clear();
        try {
            corpo(chave);
            m_log.escrever(m_a.geracao, m_seq, QStringLiteral("OK"), tipo, chave, assinatura, relogio.nsecsElapsed() / 1000,
                           tentativas, m_respondedor.textos.join(QStringLiteral(" | ")));
            return true;
        } catch (const EFalhou& e) {
            m_log.escrever(m_a.geracao, m_seq, QStringLiteral("ERRO"), tipo, chave, assinatura, relogio.nsecsElapsed() / 1000,
                           tentativas, e.motivo + QStringLiteral(" | ") + m_respondedor.textos.join(QStringLiteral(" | ")));
            return false;
        } catch (const plat::EAbort&) {
            m_log.escrever(m_a.geracao, m_seq, QStringLiteral("ERRO"), tipo, chave, assinatura, relogio.nsecsElapsed() / 1000,
                           tentativas, QStringLiteral("abortada: ") + m_respondedor.textos.join(QStringLiteral(" | ")));
            return false;
        } catch (const plat::ErroBanco& e) {
            if (!conexaoViva(conexao())) {
                m_log.escrever(m_a.geracao, m_seq, QStringLiteral("INCERTO"), tipo, chave, assinatura,
                               relogio.nsecsElapsed() / 1000, tentativas, e.mensagem());
                throw EConexaoPerdida{};
            }
            if (repetivel(e.codigo()) && tentativas < 5 && !conexao().emTransacao()) {
                ++tentativas;
                continue;
            }
            // Anything else the server refused is the program's fault, not the load's.
            const QString texto = e.codigo() + QStringLiteral(" ") + e.mensagem();
            m_log.escrever(m_a.geracao, m_seq, QStringLiteral("ERRO"), tipo, chave, assinatura, relogio.nsecsElapsed() / 1000,
                           tentativas, QStringLiteral("erro de banco: ") + texto);
            throw EErroBanco{QStringLiteral("operação %1 %2: %3").arg(m_seq).arg(tipo, texto)};
        } catch (const std::exception& e) {
            if (!conexaoViva(conexao())) {
                m_log.escrever(m_a.geracao, m_seq, QStringLiteral("INCERTO"), tipo, chave, assinatura,
                               relogio.nsecsElapsed() / 1000, tentativas, QString::fromUtf8(e.what()));
                throw EConexaoPerdida{};
            }
            m_log.escrever(m_a.geracao, m_seq, QStringLiteral("ERRO"), tipo, chave, assinatura, relogio.nsecsElapsed() / 1000,
                           tentativas, QString::fromUtf8(e.what()));
            return false;
        }
    }
}

void TTerminal::abrirVenda(const QString& assinatura, const QString& tipo, int mesa, int comanda, QString& chave)
{
    Q_UNUSED(assinatura);
    int id = 0;
    if (tipo == QLatin1String("B")) {
        // The counter numbers its sales per register, as the counter screen is set up here.
        id = balcao::NovoRegistro(m_a.usuarioId, true, &conexao());
    } else if (!AbrirVenda(tipo, tipo == QLatin1String("C") ? QVariant(comanda) : QVariant(),
                           tipo == QLatin1String("M") ? QVariant(mesa) : QVariant(), 0, id, &conexao())) {
        throw EFalhou{MensagemVendaAtiva()};
    }
    chave = QString::number(id);
    TVendaLocal v;
    v.id = id;
    v.tipo = tipo;
    v.mesa = mesa;
    v.ordinal = ++m_ordinal;
    v.alvo = 1 + sorteio(10);
    m_vendas << v;
}

TTerminal::TItemSorteado TTerminal::sortearItem()
{
    TItemSorteado s;
    s.produto = &kProdutos[sorteio(int(std::size(kProdutos)))];
    // Weighed items come in grams off the scale; the rest in whole units.
    s.quantidade = s.produto->pesado ? Decimal::deMantissa(150 + 50 * sorteio(15), 3) : Decimal(1 + sorteio(3));
    s.forma = sorteio(10);
    return s;
}

void TTerminal::lancarItem(TVendaLocal& v, const TItemSorteado& s, const QString& obs)
{
    const TProduto& p = *s.produto;
    const Decimal preco = Decimal::deTexto(QString::fromLatin1(p.preco));
    const Decimal& quantidade = s.quantidade;
    const int forma = s.forma;
    if (v.tipo == QLatin1String("B")) {
        if (forma == 2 && !p.pesado) {
            QList<TItemFracionado> partes;
            const Decimal metade = Decimal::deMantissa(500, 3);
            const Decimal parte = (preco * metade).arredondado(2);
            for (int n = 1; n <= 2; ++n) {
                TItemFracionado f;
                f.nro_item = n;
                f.id_material = p.id;
                f.quantidade = metade;
                f.valor_unit = preco;
                // The second half takes the odd cent, so the parts add up to the price.
                f.valor_fracionado = n == 1 ? parte : preco - parte;
                f.cod_impressora = p.impressora;
                f.observacao = obs + QStringLiteral("p%1").arg(n);
                f.valor_unit_ref = preco;
                partes << f;
            }
            if (balcao::InsereItensFracionados(1, v.id, partes, nullptr, &conexao()) != balcao::TResultado::Gravado)
                throw EFalhou{QStringLiteral("venda fechada")};
            v.itens += 2;
            return;
        }
        balcao::TItem item;
        item.id_material = p.id;
        item.quantidade = quantidade;
        item.valor_unit = preco;
        item.valor_total = (quantidade * preco).arredondado(2);
        item.observacao = obs;
        item.cod_impressora = p.impressora;
        if (forma <= 1) {
            item.opcionais = {1 + forma};
            item.acrescimo = (quantidade * Decimal::deTexto(forma == 0 ? QStringLiteral("3.00") : QStringLiteral("5.00"))).arredondado(2);
            item.valor_total += item.acrescimo;
        }
        int nro = 0;
        if (balcao::InsereVendaItem(1, v.id, item, &nro, &conexao()) != balcao::TResultado::Gravado)
            throw EFalhou{QStringLiteral("venda fechada")};
        ++v.itens;
        return;
    }
    lancamento::TNovoItem item;
    item.emp = 1;
    item.id_venda = v.id;
    item.id_material = p.id;
    item.quantidade = quantidade;
    item.valor_unit = preco;
    item.valor_total = (quantidade * preco).arredondado(2);
    item.observacao = obs;
    item.cod_impressora = p.impressora;
    item.computador = m_a.nome;
    const lancamento::TGravacao g = lancamento::GravarItemDireto(item, false, &conexao());
    if (g.resultado == lancamento::TResultado::VendaFechada)
        throw EFalhou{QStringLiteral("venda fechada")};
    ++v.itens;
}

void TTerminal::fechar(TVendaLocal& v, const QList<std::pair<int, Decimal>>& pagamentos, bool aPrazo)
{
    fechamento::TfrmControleMesaFechamento f(nullptr, v.id, 0, false);
    f.conexao = &conexao();
    // As the shop's setting to issue every NFC-e offline, while its internet is down.
    f.nfce_contingencia = m_offline;
    f.executarFormShow();
    f.aoImprimirRelatorio = [](const plat::TRelatorio&, const QString&, int) {};
    if (aPrazo)
        f.definirCliente(QVariant(7));
    // The payments as the cashier keys them: all but the last a share of the total, the last what is
    // left (cash may be over it, and the change comes back).
    Decimal resta = f.cdsVendaMesa.valor_total_venda.arredondado(2);
    for (int i = 0; i < pagamentos.size(); ++i) {
        const auto& [forma, parte] = pagamentos.at(i);
        const bool ultimo = i == pagamentos.size() - 1;
        Decimal valor = ultimo ? resta + parte : (resta * parte).arredondado(2);
        if (valor <= Decimal())
            continue;
        resta -= valor;
        f.insereParcela(forma, QStringLiteral("F%1").arg(forma), valor, QString(), forma == 3, false, false, forma == 8);
    }
    f.btConfirmaClick();
    if (f.Tag != 1)
        throw EFalhou{QStringLiteral("não fechou")};
}

int TTerminal::contarItens(int venda)
{
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("select count(*) from vendaitem where emp_001 = 1 and ven_001 = :v"));
    q.parametro(QStringLiteral("v"), venda);
    q.abrir();
    return q.valor(0).toInt();
}

int TTerminal::itensVivos(int venda)
{
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("select count(*) from vendaitem where emp_001 = 1 and ven_001 = :v and sit_001 = 4"));
    q.parametro(QStringLiteral("v"), venda);
    q.abrir();
    return q.valor(0).toInt();
}

void TTerminal::juntarOuTransferir(bool juntar)
{
    // Open ones only (the screens list those): a pre-closed table is neither joined nor given lines.
    QList<int> candidatas;
    for (int i = 0; i < m_vendas.size(); ++i) {
        const TVendaLocal& v = m_vendas.at(i);
        if (!v.prefechada && v.tipo != QLatin1String("B"))
            candidatas << i;
    }
    int a = -1, b = -1;
    for (int i = 0; i < candidatas.size() && a < 0; ++i)
        for (int j = i + 1; j < candidatas.size(); ++j)
            if (m_vendas.at(candidatas.at(i)).tipo == m_vendas.at(candidatas.at(j)).tipo
                && m_vendas.at(candidatas.at(i)).id != m_vendas.at(candidatas.at(j)).id) {
                a = candidatas.at(i);
                b = candidatas.at(j);
                break;
            }
    if (a < 0)
        return;
    TVendaLocal& principal = m_vendas[a];
    TVendaLocal& outra = m_vendas[b];
    const int idPrincipal = principal.id;
    const int idOutra = outra.id;
    const QString tipo = principal.tipo;
    // A table join drops the cancelled lines of the sale it empties (a table reopened by a
    // cancellation holds only those): such a sale is left out, or its lines would be gone.
    if (juntar && itensVivos(idOutra) != contarItens(idOutra))
        return;
    if (juntar) {
        const QString assinatura = QStringLiteral("juncao %1 v#%2<v#%3").arg(tipo).arg(principal.ordinal).arg(outra.ordinal);
        const bool ok = operacao(QStringLiteral("juncao"), assinatura, [&](QString&) {
            const TResultadoMesa r = tipo == QLatin1String("M")
                                         ? JuntarVendas(conexao(), 1, idPrincipal, tipo, {idOutra}, m_a.nome)
                                         : JuntarComandas(conexao(), 1, idPrincipal, {idOutra}, m_a.nome);
            if (r == TResultadoMesa::ItensEmImpressao)
                throw EFalhou{MensagemItensEmImpressao()};
            if (r == TResultadoMesa::DocumentoPendente)
                throw EFalhou{MensagemDocumentoPendente()};
            if (r != TResultadoMesa::Feito)
                throw EFalhou{MensagemVendaAlterada()};
        }, QStringLiteral("%1<%2").arg(idPrincipal).arg(idOutra));
        resultadoVenda(idPrincipal, ok);
        if (ok) {
            principal.enviada = principal.enviada && outra.enviada;
            principal.itens = itensVivos(idPrincipal);
            principal.alvo = std::max(principal.alvo, principal.itens);
            m_vendas.removeAt(b);
        }
        return;
    }
    // One line of the newer sale, drawn among its live ones, to the older.
    QList<int> linhas;
    QStringList marcas;
    {
        plat::Consulta q(&conexao());
        q.definirSQL(QStringLiteral("select ite_001, coalesce(ite_006, '') from vendaitem where emp_001 = 1 and ven_001 = :v "
                                    "and sit_001 = 4 order by ite_001"));
        q.parametro(QStringLiteral("v"), idOutra);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            linhas << q.valor(0).toInt();
            marcas << q.valor(1).toString();
        }
    }
    if (linhas.size() < 2)
        return;
    const int n = sorteio(int(linhas.size()));
    const QString assinatura = QStringLiteral("transferencia %1 v#%2>v#%3 linha %4").arg(tipo).arg(outra.ordinal).arg(principal.ordinal).arg(n);
    const bool ok = operacao(QStringLiteral("transferencia"), assinatura, [&](QString&) {
        Decimal antecipado;
        const TResultadoMesa r = TransferirItens(conexao(), 1, idOutra, idPrincipal, {linhas.at(n)}, m_a.nome, antecipado);
        if (r == TResultadoMesa::ItensEmImpressao)
            throw EFalhou{MensagemItensEmImpressao()};
        if (r != TResultadoMesa::Feito)
            throw EFalhou{MensagemVendaAlterada()};
    }, QStringLiteral("%1>%2:%3").arg(idOutra).arg(idPrincipal).arg(marcas.at(n)));
    resultadoVenda(idOutra, ok);
    if (ok) {
        principal.enviada = principal.enviada && outra.enviada;
        principal.itens = itensVivos(idPrincipal);
        outra.itens = itensVivos(idOutra);
    }
}

void TTerminal::passo()
{
    // The sales still on the road; a sale that got all its items is sent, pre-closed and closed.
    // The 15 s timer of the kitchen, made shorter; it draws nothing, so the operations drawn stay
    // the same however the clock falls.
    if (m_a.despacha && m_ultimoDespacho.elapsed() > 700) {
        despachar();
        return;
    }
    ++m_passos;
    if (Projeto.iIDCaixa == 0)
        abrirCaixa();  // a shift change that closed the register and could not open the next
    const int abertas = int(m_vendas.size());
    const int r = sorteio(100);
    if (abertas >= 2 && r >= 90 && r < 96) {
        juntarOuTransferir(r < 93);
        return;
    }
    if (m_autoridade && r >= 96) {
        reenviarContingencia();
        return;
    }
    if (abertas < 3 && (abertas == 0 || r < 25)) {
        const int t = sorteio(10);
        const QString tipo = t < 5 ? QStringLiteral("M") : t < 8 ? QStringLiteral("C") : QStringLiteral("B");
        int mesa = 0, comanda = 0;
        if (tipo == QLatin1String("M")) {
            QList<int> livres;
            for (int m = m_a.primeiraMesa; m < m_a.primeiraMesa + m_a.mesas; ++m)
                livres << m;
            for (const TVendaLocal& v : std::as_const(m_vendas))
                livres.removeAll(v.mesa);
            if (livres.isEmpty())
                return;
            mesa = livres.at(sorteio(int(livres.size())));
        } else if (tipo == QLatin1String("C")) {
            comanda = ++m_proximaComanda;
        }
        const QString assinatura = QStringLiteral("abrir %1 mesa=%2 comanda=%3").arg(tipo).arg(mesa).arg(comanda - m_a.indice * 100000);
        operacao(QStringLiteral("abertura"), assinatura, [&](QString& chave) { abrirVenda(assinatura, tipo, mesa, comanda, chave); });
        return;
    }
    if (r < 4 && !m_fechadas.isEmpty()) {
        const int id = m_fechadas.takeAt(sorteio(int(m_fechadas.size())));
        const QString assinatura = QStringLiteral("cancelar");
        QString tipo;
        int mesa = 0;
        operacao(QStringLiteral("cancelamento"), assinatura, [&](QString& chave) {
            chave = QString::number(id);
            RetornaValorSQLTexto(tipo, QStringLiteral("select ven_024 from venda where emp_001 = 1 and ven_001 = :v"), {}, false,
                                 {id});
            RetornaValorSQLInteiro(mesa, QStringLiteral("select coalesce(ven_025, 0) from venda where emp_001 = 1 and ven_001 = :v"),
                                   {}, false, {id});
            QString tipofiscal;
            RetornaValorSQLTexto(tipofiscal, QStringLiteral("select coalesce(tipofiscal, '') from venda where emp_001 = 1 and ven_001 = :v"),
                                 {}, false, {id});
            auto inativar = [&] {
                return InativarVenda(id, m_a.usuarioId, QStringLiteral("carga: cliente desistiu"), true, true, true, tipo, &conexao());
            };
            if (tipofiscal == QLatin1String("SAT")) {
                // The device's cancellation CF-e first.
                GerarCFe g(&conexao());
                if (!g.Cancelar(id, 1))
                    throw EFalhou{QStringLiteral("CF-e não cancelado: %1 %2").arg(g.codigoRet).arg(g.mensagem)};
                if (!inativar())
                    throw EFalhou{QStringLiteral("não cancelou")};
            } else if (tipofiscal == QLatin1String("NFCE")) {
                // The note's cancellation event first; the sale is cancelled once it is registered.
                GerarNFCe g(&conexao());
                if (!g.CancelarVenda(id, 1, QStringLiteral("carga: o cliente desistiu da compra"), inativar))
                    throw EFalhou{QStringLiteral("não cancelou: %1 %2").arg(g.codigoRet).arg(g.mensagem)};
            } else if (!inativar()) {
                throw EFalhou{QStringLiteral("não cancelou")};
            }
        }, QString::number(id));
        // A cancelled table opens again with a new sale that took its lines: the waiter goes on with it.
        if (tipo == QLatin1String("M") && mesa > 0) {
            plat::Consulta q(&conexao());
            q.definirSQL(QStringLiteral(
                "select v.ven_001, (select count(*) from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 "
                "and i.sit_001 = 4) as itens from venda v where v.emp_001 = 1 and v.ven_024 = 'M' and v.ven_025 = :mesa "
                "and v.sit_001 in (8, 21) order by v.ven_001 desc limit 1"));
            q.parametro(QStringLiteral("mesa"), mesa);
            q.abrir();
            bool conhecida = false;
            for (const TVendaLocal& w : std::as_const(m_vendas))
                conhecida = conhecida || (!q.vazia() && w.id == q.inteiro(QStringLiteral("ven_001")));
            if (!q.vazia() && !conhecida) {
                TVendaLocal v;
                v.id = q.inteiro(QStringLiteral("ven_001"));
                v.tipo = tipo;
                v.mesa = mesa;
                v.ordinal = ++m_ordinal;
                v.itens = q.inteiro(QStringLiteral("itens"));
                // The lines it took over are cancelled ones: the customer orders again.
                v.alvo = v.itens + 1 + sorteio(3);
                m_vendas << v;
            }
        }
        return;
    }
    if (r == 9 && sorteio(8) == 0) {
        // The shift changes: the register is closed with what it recorded, and a new one opened.
        operacao(QStringLiteral("turno"), QStringLiteral("turno"), [&](QString& chave) {
            const int antigo = Projeto.iIDCaixa;
            chave = QString::number(antigo);
            caixa::TFechamento f;
            f.id_caixa = antigo;
            f.id_empresa = 1;
            f.periodo = 1;
            f.id_usuario_fechamento = m_a.usuarioId;
            f.contados = caixa::SomarContados(caixa::MovimentosForma(conexao(), 1, antigo, 1));
            const caixa::TResultadoFechamento fechamento = caixa::FecharCaixa(conexao(), f);
            if (!fechamento.fechado)
                throw EFalhou{fechamento.mensagem};
            Projeto.iIDCaixa = 0;
            abrirCaixa();
        });
        return;
    }
    if (r < 9) {
        const bool suprimento = sorteio(2) == 0;
        const Decimal valor = Decimal::deMantissa(500 + 100 * sorteio(50), 2);
        const QString assinatura = QStringLiteral("caixa %1 %2").arg(suprimento ? QStringLiteral("S") : QStringLiteral("R"), valor.paraTexto());
        const QString obs = QStringLiteral("K%1.%2.%3").arg(m_a.indice).arg(m_a.geracao).arg(m_seq + 1);
        operacao(QStringLiteral("caixa"), assinatura, [&](QString& chave) {
            const int item = LancarItemCaixa(Projeto.iIDCaixa, 3, suprimento ? QStringLiteral("E") : QStringLiteral("S"), 0, 0,
                                             suprimento ? QStringLiteral("S") : QStringLiteral("R"), false, 0, 0, 0, obs, valor,
                                             &conexao(), m_a.usuarioId);
            chave = QStringLiteral("%1/%2").arg(Projeto.iIDCaixa).arg(item);
        });
        return;
    }
    if (abertas == 0)
        return;
    TVendaLocal& v = m_vendas[sorteio(abertas)];
    const QString ordinal = QStringLiteral("v#%1").arg(v.ordinal);
    if (v.itens < v.alvo && !v.prefechada) {
        // The item's own draws come first, so the signature is the same whatever happens next.
        const TItemSorteado s = sortearItem();
        const QString obs = QStringLiteral("K%1.%2.%3").arg(m_a.indice).arg(m_a.geracao).arg(m_seq + 1);
        const int id = v.id;
        resultadoVenda(id, operacao(QStringLiteral("item"), QStringLiteral("item ") + ordinal + QLatin1Char(' ') + s.assinatura(),
                                    [&](QString& chave) {
                                        chave = QString::number(v.id);
                                        lancarItem(v, s, obs);
                                    }, QString::number(id)));
        return;
    }
    if (!v.enviada) {
        const int id = v.id;
        const bool despachar_ = m_a.despacha;
        const bool ok = operacao(QStringLiteral("envio"), QStringLiteral("envio ") + ordinal, [&](QString& chave) {
            chave = QString::number(v.id);
            if (v.tipo == QLatin1String("B")) {
                balcao::MarcarCozinha(1, v.id, &conexao());
            } else {
                lancamento::TEnvioPedido e;
                e.emp = 1;
                e.id_venda = v.id;
                if (!lancamento::EnviarPedido(e, &conexao()).enviado)
                    throw EFalhou{QStringLiteral("venda fechada")};
            }
            v.enviada = true;
        }, QString::number(id));
        resultadoVenda(id, ok);
        if (despachar_)
            despachar();
        return;
    }
    if (!v.prefechada && v.tipo != QLatin1String("B")) {
        const int id = v.id;
        const bool ok = operacao(QStringLiteral("prefechamento"), QStringLiteral("prefechamento ") + ordinal, [&](QString& chave) {
            chave = QString::number(v.id);
            if (!PreFecharVenda(v.id, &conexao()))
                throw EFalhou{QStringLiteral("não pré-fechou")};
            v.prefechada = true;
        }, QString::number(id));
        resultadoVenda(id, ok);
        return;
    }
    // 1 to 3 payments: cash (with change on the last), card, on account.
    QList<std::pair<int, Decimal>> pagamentos;
    const int n = 1 + sorteio(3);
    bool aPrazo = false;
    QStringList descricao;
    for (int i = 0; i < n; ++i) {
        const int k = sorteio(10);
        const int forma = k < 5 ? 3 : k < 9 ? 8 : 9;
        aPrazo = aPrazo || forma == 9;
        const bool ultimo = i == n - 1;
        // A share of what is left for the first ones; the change the cash over the last.
        const Decimal parte = ultimo ? (forma == 3 ? Decimal::deMantissa(100 * sorteio(3), 2) : Decimal())
                                     : Decimal::deMantissa(20 + 10 * sorteio(5), 2);
        pagamentos.append({forma, parte});
        descricao << QStringLiteral("%1:%2").arg(forma).arg(parte.paraTexto());
    }
    // The route: half of the closings make an NFC-e when the terminal has one; of those, some meet
    // an authority that takes the note and answers too late or not at all (the cashier asks for
    // contingency, and the note's query finds it authorised), some are issued offline while the
    // authority is out of reach, and some the authority refuses (the closing is undone).
    QString rota = QStringLiteral("IMP");
    int cenario = 0;
    const int fiscais = (m_a.esquemas.isEmpty() ? 0 : 1) + (m_a.sat ? 1 : 0);
    if (fiscais > 0) {
        const int k = sorteio(2 * fiscais);
        if (k >= fiscais)
            rota = (k == fiscais && !m_a.esquemas.isEmpty()) || !m_a.sat ? QStringLiteral("NFCE") : QStringLiteral("SAT");
        if (rota != QLatin1String("IMP"))
            cenario = sorteio(10);
    }
    if (!v.rotaFalhou.isEmpty())
        rota = v.rotaFalhou;
    // A terminal's first NFC-e goes out offline: however few closings a short run makes, the offline
    // road and the later send are walked (the draws stay the seed's).
    if (rota == QLatin1String("NFCE") && m_primeiraNFCe) {
        m_primeiraNFCe = false;
        cenario = 8;
    }
    // The SAT's: the answer lost on the way back (the device made the CF-e), or the command never
    // reaching it.
    const char* const nomes[] = {"normal", "normal", "normal", "normal", "normal", "normal", "lenta", "fora", "offline", "recusa"};
    const char* const nomesSAT[] = {"normal", "normal", "normal", "normal", "normal", "normal", "normal", "perdida", "perdida", "muda"};
    const int id = v.id;
    const QString tipo = v.tipo;
    QString assinatura = QStringLiteral("fechamento %1 %2").arg(ordinal, descricao.join(QLatin1Char(',')));
    if (rota != QLatin1String("IMP"))
        assinatura += QStringLiteral(" rota=%1/%2").arg(rota, QString::fromLatin1(rota == QLatin1String("SAT") ? nomesSAT[cenario]
                                                                                                             : nomes[cenario]));
    const bool fechada = operacao(QStringLiteral("fechamento"), assinatura, [&](QString& chave) {
        chave = QString::number(id);
        m_rota.rota = rota;
        m_respondedor.contingencia = rota == QLatin1String("NFCE") && cenario >= 6 && cenario <= 8;
        m_offline = rota == QLatin1String("NFCE") && cenario == 8;
        if (m_sat && rota == QLatin1String("SAT") && cenario >= 7) {
            satfalso::TFalha falha;
            falha.comando = "EnviarDadosVenda";
            falha.tipo = satfalso::TTipoFalha::SemResposta;
            falha.processar = cenario <= 8;
            m_sat->LimparFalhas();
            m_sat->AgendarFalha(falha);
        }
        if (m_autoridade && rota == QLatin1String("NFCE") && cenario >= 6) {
            testsupport::AutoridadeFalsa::Cenario c;
            if (cenario == 6)
                c.transporte = testsupport::AutoridadeFalsa::Transporte::Lento;
            else if (cenario == 7)
                c.transporte = testsupport::AutoridadeFalsa::Transporte::Fechado;
            else {
                c.cStat = 104;
                c.cStatProt = {999};
            }
            if (cenario != 8)
                m_autoridade->roteirizar(testsupport::AutoridadeFalsa::Servico::Autorizacao, c);
        }
        struct Voltar {
            TTerminal* t;
            ~Voltar()
            {
                t->m_rota.rota = QStringLiteral("IMP");
                t->m_respondedor.contingencia = false;
                t->m_offline = false;
            }
        } voltar{this};
        fechar(v, pagamentos, aPrazo);
    }, QString::number(id));
    for (TVendaLocal& w : m_vendas)
        if (w.id == id)
            w.rotaFalhou = !fechada && rota == QLatin1String("NFCE") ? rota : QString();
    resultadoVenda(id, fechada);
    if (fechada) {
        for (int i = 0; i < m_vendas.size(); ++i)
            if (m_vendas.at(i).id == id)
                m_vendas.removeAt(i--);
        m_fechadas << id;
    }
}

int TTerminal::executar()
{
    plat::definirRespondedor(&m_respondedor);
    plat::DefinirModoEstrito([this](const QString& classe) { m_respondedor.textos << QStringLiteral("diálogo ") + classe; });
    fechamento::DefinirRotaFiscal(&m_rota);
    try {
        if (!conectar())
            return 3;
        // The login's result: this terminal's user in company 1.
        Projeto.iEmp = 1;
        Projeto.iUsuario = m_a.usuarioId;
        Projeto.sUsuario = QStringLiteral("Usuário T%1").arg(m_a.indice);
        prepararPasta();
        m_rota.conexao = &conexao();
        if (!m_a.esquemas.isEmpty() && !m_a.apenasDespacho)
            prepararNFCe();
        if (m_a.sat && !m_a.apenasDespacho)
            prepararSAT();
        if (m_a.despacha || m_a.apenasDespacho)
            configurarDespacho();
        if (m_a.apenasDespacho) {
            despachar();
            return 0;
        }
        abrirCaixa();
        recuperarVendas();
        retomarCortadas();
        // On a busy machine a start takes seconds (a short run's whole length, once): the terminal
        // works as long after its start as the run gave it, the driver's grace after the end allowing.
        m_a.fimMs += std::min<qint64>(60000, QDateTime::currentMSecsSinceEpoch() - m_a.partidaMs);
        while (QDateTime::currentMSecsSinceEpoch() < m_a.fimMs && (m_a.operacoes == 0 || m_passos < m_a.operacoes)) {
            passo();
            QCoreApplication::processEvents();
        }
    } catch (const EConexaoPerdida&) {
        return 3;
    } catch (const EErroBanco& e) {
        std::fprintf(stderr, "%s: erro de banco com a conexão viva: %s\n", qPrintable(m_a.nome), qPrintable(e.texto));
        return 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(m_a.nome), e.what());
        // Cut off while starting (outside any operation): as lost as in one.
        return m_menu && !conexaoViva(conexao()) ? 3 : 4;
    }
    return 0;
}

void pausar(const char* ponto)
{
    const int alvo = g_alvo;
    if (alvo < 0 || !g_terminal)
        return;
    if (alvo > 0 && (alvo > int(std::size(kPontos)) || qstrcmp(kPontos[alvo - 1], ponto) != 0))
        return;
    g_alvo = -1;
    g_terminal->pausa(ponto);
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 partida = QDateTime::currentMSecsSinceEpoch();
    // SIGUSR1 only ever reaches the pause's wait, in every thread (so before any is started); SIGUSR2
    // arms a point.
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGUSR1);
    sigprocmask(SIG_BLOCK, &s, nullptr);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TArgumentos a = lerArgumentos(app.arguments());
    a.partidaMs = partida;
    plat::DefinirPastaPrograma(a.pasta);
    DefinirNomeComputador(a.nome);
    struct sigaction sa {};
    sa.sa_sigaction = armar;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR2, &sa, nullptr);
    TTerminal t(a);
    g_terminal = &t;
    plat::DefinirTratadorPontoPausa(pausar);
    return t.executar();
}
