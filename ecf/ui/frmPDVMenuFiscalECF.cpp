/*
 * Builds the menu window in code and turns each button into a printer or payment operation. The
 * reading and Z buttons go through OperarECF, which wraps the operation between activating and
 * deactivating the printer. The administrative button hands control to the TEF component instead,
 * which calls back into the VOZaTEFD1 handlers, and those work on the same printer object. Both
 * components are made in FormCreate from one settings file and live as long as the form. The
 * destructor releases the TEF component before the printer its handlers use.
 */
#include "frmPDVMenuFiscalECF.h"

#include <ComandosTEFECF.h>
#include <GeradorECF.h>

#include <ApoioFormularios.h>
#include <ConfigArquivo.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <exception>

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kPerguntaZ =
    QStringLiteral("A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?");

void MostrarErro(const QString& mensagem)
{
    plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao completar o procedimento:\r\n") + mensagem,
                          plat::Icone::Aviso);
}

// The text is decoded as UTF-8, so accented Portuguese messages keep their letters in the warning
// box.
QString TextoDe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

QPushButton* NovoBotaoMenu(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* b = apoio::NovoNomeado<QPushButton>(pai, nome);
    b->setText(legenda);
    b->setMinimumHeight(44);
    return b;
}

// The format affects only what the cashier sees: 5 March 2024 shows as 05/03/2024, while
// LeituraMemoriaFiscal reads the QDate itself.
QDateEdit* NovaData(QWidget* pai, const char* nome)
{
    auto* d = apoio::NovoNomeado<QDateEdit>(pai, nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// Starts at 1 with the range opened to the whole int. Qt's own default stops at 99, so without
// that a counter such as 150 could not be entered.
QSpinBox* NovoContador(QWidget* pai, const char* nome)
{
    auto* s = apoio::NovoNomeado<QSpinBox>(pai, nome);
    // The menu does not check the range: the printer does.
    s->setRange(INT_MIN, INT_MAX);
    s->setValue(1);
    return s;
}

}  // namespace

// The settings path is fixed here, before the body runs, because FormCreate at the end of the
// constructor reads every printer and TEF setting through it.
TfrmPDVMenuFiscalECF::TfrmPDVMenuFiscalECF(QWidget* owner, const QString& arquivoConfig)
    : TfrmModelo(owner), m_arquivoConfig(arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig)
{
    setObjectName(QStringLiteral("frmPDVMenuFiscalECF"));
    setWindowTitle(QStringLiteral("Menu Fiscal - ECF"));

    auto* coluna = new QVBoxLayout(pnPrincipal);
    auto* topo = apoio::NovoNomeado<QFrame>(pnPrincipal, "pnTopo");
    topo->setAutoFillBackground(true);
    // The selector matches the object name, so the name given to the frame and this text must
    // change together. Naming the frame also keeps the dark background from spreading to the
    // widgets inside it.
    topo->setStyleSheet(QStringLiteral("QFrame#pnTopo { background-color: #2b2b2b; }"));
    auto* linhaTopo = new QHBoxLayout(topo);
    lbTitulo = apoio::NovoNomeado<QLabel>(topo, "lbTitulo");
    lbTitulo->setText(QStringLiteral("Menu Fiscal - ECF"));
    lbTitulo->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; font-weight: bold;"));
    linhaTopo->addWidget(lbTitulo);
    coluna->addWidget(topo);

    auto* botoes = new QGridLayout;
    btLeituraX = NovoBotaoMenu(pnPrincipal, "btLeituraX", QStringLiteral("Leitura X"));
    btLeituraMF = NovoBotaoMenu(pnPrincipal, "btLeituraMF", QStringLiteral("Leitura MF"));
    btReducaoZ = NovoBotaoMenu(pnPrincipal, "btReducaoZ", QStringLiteral("Redução Z"));
    btLeituraMFS = NovoBotaoMenu(pnPrincipal, "btLeituraMFS", QStringLiteral("Leitura MFS"));
    botoes->addWidget(btLeituraX, 0, 0);
    botoes->addWidget(btLeituraMF, 0, 1);
    botoes->addWidget(btReducaoZ, 1, 0);
    botoes->addWidget(btLeituraMFS, 1, 1);
    coluna->addLayout(botoes);

    gbIntervalo = apoio::NovoNomeado<QGroupBox>(pnPrincipal, "gbIntervalo");
    gbIntervalo->setTitle(QStringLiteral("Intervalo para leitura de Memória Fiscal"));
    gbIntervalo->setStyleSheet(QStringLiteral("QGroupBox#gbIntervalo { border: 1px solid gray; border-radius: 8px; "
                                              "margin-top: 0.7em; padding-top: 0.6em; } "
                                              "QGroupBox#gbIntervalo::title { subcontrol-origin: margin; left: 10px; "
                                              "padding: 0 4px; }"));
    auto* grade = new QGridLayout(gbIntervalo);
    // Both radio buttons have the group box as parent, which makes Qt treat them as exclusive.
    // That is why LeituraMemoriaFiscal can test the date button alone and take the counters
    // otherwise.
    rbIntervaloData = apoio::NovoNomeado<QRadioButton>(gbIntervalo, "rbIntervaloData");
    rbIntervaloData->setText(QStringLiteral("Emissão por intervalo de data"));
    rbIntervaloData->setChecked(true);
    rbIntervaloCOO = apoio::NovoNomeado<QRadioButton>(gbIntervalo, "rbIntervaloCOO");
    rbIntervaloCOO->setText(QStringLiteral("Emissão por intervalo de COO"));
    edtDtInicial = NovaData(gbIntervalo, "edtDtInicial");
    edtDtFinal = NovaData(gbIntervalo, "edtDtFinal");
    edtCOOInicial = NovoContador(gbIntervalo, "edtCOOInicial");
    edtCOOFinal = NovoContador(gbIntervalo, "edtCOOFinal");
    grade->addWidget(rbIntervaloData, 0, 0, 1, 4);
    grade->addWidget(new QLabel(QStringLiteral("De:"), gbIntervalo), 1, 0);
    grade->addWidget(edtDtInicial, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Até:"), gbIntervalo), 1, 2);
    grade->addWidget(edtDtFinal, 1, 3);
    grade->addWidget(rbIntervaloCOO, 2, 0, 1, 4);
    grade->addWidget(new QLabel(QStringLiteral("De:"), gbIntervalo), 3, 0);
    grade->addWidget(edtCOOInicial, 3, 1);
    grade->addWidget(new QLabel(QStringLiteral("Até:"), gbIntervalo), 3, 2);
    grade->addWidget(edtCOOFinal, 3, 3);
    coluna->addWidget(gbIntervalo);

    btTransacoesADMTEF =
        NovoBotaoMenu(pnPrincipal, "btTransacoesADMTEF", QStringLiteral("Ações Administrativas TEF"));
    coluna->addWidget(btTransacoesADMTEF);
    coluna->addStretch();

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Sair"));
    AdicionarBotao(btCancelar);
    DefinirTamanho(440, 420);

    using F = TfrmPDVMenuFiscalECF;
    // Takes a button and a member function and runs the click inside plat::ExecutarComando. The
    // inner lambdas copy the member pointer, since the parameters of this helper are gone by the
    // time a click arrives.
    const auto ligar = [this](QPushButton* botao, void (F::*clique)()) {
        connect(botao, &QPushButton::clicked, this,
                [this, clique] { plat::ExecutarComando([this, clique] { (this->*clique)(); }); });
    };
    ligar(btLeituraX, &F::btLeituraXClick);
    ligar(btLeituraMF, &F::btLeituraMFClick);
    ligar(btLeituraMFS, &F::btLeituraMFSClick);
    ligar(btReducaoZ, &F::btReducaoZClick);
    ligar(btTransacoesADMTEF, &F::btTransacoesADMTEFClick);
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    // Comes last because it fills the date fields, which must already exist.
    FormCreate();
}

// The TEF component goes first: its callbacks hold this form and reach the printer through it, so
// it must not outlive the printer. A failure while deactivating is swallowed, because an exception
// leaving a destructor ends the program.
TfrmPDVMenuFiscalECF::~TfrmPDVMenuFiscalECF()
{
    // An administrative transaction may have left the printer active.
    VOZaTEFD1.reset();
    if (VOZaECF1 && VOZaECF1->Ativo()) {
        try {
            VOZaECF1->Desativar();
        } catch (...) {
        }
    }
}

void TfrmPDVMenuFiscalECF::FormCreate()
{
    VOZaECF1 = std::make_unique<TVOZaECF>();
    ecftef::ConfigurarECF(*VOZaECF1, m_arquivoConfig);
    // The line the terminal gives its printer, as the route takes it: left at the driver's, a
    // printer set up at another speed or without the handshake (a cable without those lines, a
    // pseudo-terminal) would print the route's receipts but none of the menu's readings.
    ecftef::ConfigurarLinhaECF(*VOZaECF1, m_arquivoConfig, ecftef::LinhaAusente::DoDriver);
    VOZaECF1->SetBloqueiaMouseTeclado(
        LerConfigLogico(QStringLiteral("ckECFBloqueiaMouseTeclado"), m_arquivoConfig, false));

    // The clock is read once, so both ends come from the same day even around midnight. Opened on
    // 17 March, the form proposes 1 March to 17 March.
    const QDate hoje = plat::Agora().date();
    edtDtInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    edtDtFinal->setDate(hoje);

    VOZaTEFD1 = std::make_unique<TVOZaTEFD>();
    // Kept for the administrative button, which initialises and calls this manager later; until
    // here the member holds only its default.
    tipo_tef = ecftef::GerenciadorConfigurado(m_arquivoConfig);
    ecftef::ConfigurarTEF(*VOZaTEFD1, m_arquivoConfig);

    TVOZaTEFD& t = *VOZaTEFD1;
    // The handlers capture the bare form pointer, which stays valid because the form owns the
    // component and destroys it first. Each result goes back to the component through the
    // reference argument.
    t.OnComandaECF = [this](TVOZaTEFDOperacaoECF o, TVOZaTEFDResp* r, int& ret) { VOZaTEFD1ComandaECF(o, r, ret); };
    t.OnComandaECFSubtotaliza = [this](const plat::Decimal& d, int& ret) { VOZaTEFD1ComandaECFSubtotaliza(d, ret); };
    t.OnComandaECFAbreVinculado = [this](const QString& coo, const QString& i, const plat::Decimal& v, int& ret) {
        VOZaTEFD1ComandaECFAbreVinculado(coo, i, v, ret);
    };
    t.OnComandaECFImprimeVia = [this](TVOZaTEFDTipoRelatorio tipo, int via, const QStringList& img, int& ret) {
        VOZaTEFD1ComandaECFImprimeVia(tipo, via, img, ret);
    };
    t.OnInfoECF = [this](TVOZaTEFDInfoECF o, QString& ret) { VOZaTEFD1InfoECF(o, ret); };
    t.OnExibeMsg = [this](TVOZaTEFDOperacaoMensagem o, const QString& m, int& r) { VOZaTEFD1ExibeMsg(o, m, r); };
}

// Runs one printer operation and reports its outcome only after deactivation has been tried. An
// abort is kept apart from ordinary errors: it shows no box and is thrown again to the caller,
// while an error ends here as a message.
void TfrmPDVMenuFiscalECF::OperarECF(const std::function<void()>& operacao)
{
    QString erro;
    std::exception_ptr abortado;
    try {
        // Activation is inside the try, so a printer that fails halfway through it still gets the
        // Desativar call below.
        VOZaECF1->Ativar();
        operacao();
    } catch (const plat::EAbort&) {
        abortado = std::current_exception();
    } catch (const std::exception& e) {
        erro = TextoDe(e);
    }
    try {
        VOZaECF1->Desativar();
    } catch (const std::exception& e) {
        // The first failure wins. If a reading fails and closing the printer then fails as well,
        // the cashier sees the reading's error, which is the cause, and not the one that followed.
        if (erro.isEmpty() && !abortado)
            erro = TextoDe(e);
    }
    // Rethrown only now, so that an aborted operation does not leave the printer active.
    if (abortado)
        std::rethrow_exception(abortado);
    if (!erro.isEmpty())
        MostrarErro(erro);
}

void TfrmPDVMenuFiscalECF::btLeituraXClick()
{
    OperarECF([this] { VOZaECF1->PafMF_LX_Impressao(); });
}

// Serves both memory buttons: the flag picks the LMFS or LMFC call, and the radio button picks the
// overload, by dates or by counters. The fields are read inside the operation, after the printer
// has been activated.
void TfrmPDVMenuFiscalECF::LeituraMemoriaFiscal(bool simplificada)
{
    OperarECF([this, simplificada] {
        TVOZaECF& ecf = *VOZaECF1;
        if (rbIntervaloData->isChecked()) {
            // Both ends are passed as the start of their day, so a range of 1 to 31 March goes out
            // as the first moment of the 1st and the first moment of the 31st.
            const QDateTime inicial = edtDtInicial->date().startOfDay();
            const QDateTime final = edtDtFinal->date().startOfDay();
            if (simplificada)
                ecf.PafMF_LMFS_Impressao(inicial, final);
            else
                ecf.PafMF_LMFC_Impressao(inicial, final);
        } else {
            // The counters are the first and last Z reductions (CRZ).
            if (simplificada)
                ecf.PafMF_LMFS_Impressao(edtCOOInicial->value(), edtCOOFinal->value());
            else
                ecf.PafMF_LMFC_Impressao(edtCOOInicial->value(), edtCOOFinal->value());
        }
    });
}

void TfrmPDVMenuFiscalECF::btLeituraMFClick()
{
    LeituraMemoriaFiscal(false);
}

void TfrmPDVMenuFiscalECF::btLeituraMFSClick()
{
    LeituraMemoriaFiscal(true);
}

void TfrmPDVMenuFiscalECF::btReducaoZClick()
{
    // The state is read inside the operation because the printer has to be active to answer.
    // Saying no returns from this lambda only, so OperarECF still deactivates the printer.
    OperarECF([this] {
        // A printer that demands its Z makes it without asking: the day is already closed.
        if (VOZaECF1->Estado() != estRequerZ && !plat::PerguntarSimNao(kAtencao, kPerguntaZ))
            return;
        // A null date and time is passed, so the menu imposes no movement date of its own.
        VOZaECF1->ReducaoZ(QDateTime());
    });
}

void TfrmPDVMenuFiscalECF::btTransacoesADMTEFClick()
{
    // What the manager prints comes through the menu's handlers, which activate the printer; it
    // stays active until the next printer button is done or the menu is closed.
    try {
        // The manager is initialised on the first use, so opening the menu just for a reading does
        // not depend on it.
        if (!VOZaTEFD1->Inicializado(tipo_tef))
            VOZaTEFD1->Inicializar(tipo_tef);
        VOZaTEFD1->ADM(tipo_tef);
    } catch (const plat::EAbort&) {
        // Passed on to the command wrapper around the click, so a cancelled transaction is not
        // shown as an error.
        throw;
    } catch (const std::exception& e) {
        MostrarErro(TextoDe(e));
    }
}

void TfrmPDVMenuFiscalECF::btCancelarClick()
{
    Cancelar();
}

// The cancelling step is handed over as a callback, so the shared ecftef code needs to know
// nothing of this form. The response argument is not used.
void TfrmPDVMenuFiscalECF::VOZaTEFD1ComandaECF(TVOZaTEFDOperacaoECF Operacao, TVOZaTEFDResp*, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECF(*VOZaECF1, Operacao, [this] { VOZaECF1->CancelaCupom(0); });
}

void TfrmPDVMenuFiscalECF::VOZaTEFD1ComandaECFSubtotaliza(const plat::Decimal& DescAcre, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECFSubtotaliza(*VOZaECF1, DescAcre, QString());
}

void TfrmPDVMenuFiscalECF::VOZaTEFD1ComandaECFAbreVinculado(const QString& COO, const QString& IndiceECF,
                                                            const plat::Decimal& Valor, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECFAbreVinculado(*VOZaECF1, COO, IndiceECF, Valor);
}

// The copy number is ignored: the same image is printed whichever copy the component asks for.
void TfrmPDVMenuFiscalECF::VOZaTEFD1ComandaECFImprimeVia(TVOZaTEFDTipoRelatorio TipoRelatorio, int,
                                                         const QStringList& ImagemComprovante, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECFImprimeVia(*VOZaECF1, TipoRelatorio, ImagemComprovante);
}

void TfrmPDVMenuFiscalECF::VOZaTEFD1InfoECF(TVOZaTEFDInfoECF Operacao, QString& RetornoECF)
{
    ecftef::InfoECF(*VOZaECF1, *VOZaTEFD1, Operacao, RetornoECF);
}

void TfrmPDVMenuFiscalECF::VOZaTEFD1ExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem,
                                             int& AModalResult)
{
    ecftef::ExibeMsg(Operacao, Mensagem, AModalResult, ecftef::MensagensTEF::Todas);
}

// The form is built on the stack, so its destructor, which releases the TEF component and the
// printer, runs as soon as ExecModal returns.
void ExecutarPDVMenuFiscalECF(QWidget* owner)
{
    TfrmPDVMenuFiscalECF f(owner);
    plat::ExecModal(&f);
}
