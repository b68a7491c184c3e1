/*
 * Adds a "Testes" group to the settings page and drives a TEF component of the panel's own from
 * it. A button click goes through Executar to an action method, which calls the component for the
 * manager chosen in the combo. The component answers through the callbacks set in LigarEventos,
 * and these log steps in the memo, move the simulated printer's state in m_estado and show
 * messages. The constructor creates the widgets before it connects anything, because the callbacks
 * and the status refresh write to them.
 */
#include "PainelTesteTEF.h"

#include "frmConfiguracao.h"

#include <VOZaTEFD.h>

#include <Mensagens.h>
#include <Relogio.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Ties a manager to the caption of its status light.
struct Marcado {
    TVOZaTEFDTipo tipo;
    const char* rotulo;
};
// The position here is the index into ckStatus and lbStatus, so TEF_DISC, at 1, is shown by
// ckStatus[1]. The size 6 is repeated in those arrays and in the loops over them, and a new row
// must change them together.
const Marcado kMarcados[6] = {
    {TVOZaTEFDTipo::gpTefDial, "TEF_DIAL"},   {TVOZaTEFDTipo::gpTefDisc, "TEF_DISC"},
    {TVOZaTEFDTipo::gpHiperTef, "HIPER_TEF"}, {TVOZaTEFDTipo::gpCliSiTef, "CliSiTef"},
    {TVOZaTEFDTipo::gpVeSPague, "VeSPague"},  {TVOZaTEFDTipo::gpTefAuttar, "Auttar"},
};

}  // namespace

TPainelTesteTEF::TPainelTesteTEF(QGroupBox* grupo, QComboBox* gps, QWidget* dono)
    : QObject(dono), m_tefd(std::make_unique<TVOZaTEFD>()), m_gps(gps)
{
    // Without a group to follow, the panel is built directly on the owner.
    QWidget* pagina = grupo ? grupo->parentWidget() : dono;
    gbTestes = new QGroupBox(QStringLiteral("Testes"), pagina);
    gbTestes->setObjectName(QStringLiteral("gbTestesTEF"));
    auto* l = new QVBoxLayout(gbTestes);

    auto* botoes = new QHBoxLayout;
    btInicializar = new QPushButton(QStringLiteral("Inicializar"), gbTestes);
    btInicializar->setObjectName(QStringLiteral("btInicializarTEF"));
    btAtivarGP = new QPushButton(QStringLiteral("Ativar GP"), gbTestes);
    btAtivarGP->setObjectName(QStringLiteral("btAtivarGP"));
    btADM = new QPushButton(QStringLiteral("Administrativo TEF (ADM)"), gbTestes);
    btADM->setObjectName(QStringLiteral("btADM"));
    botoes->addWidget(btInicializar);
    botoes->addWidget(btAtivarGP);
    botoes->addWidget(btADM);
    botoes->addStretch();
    l->addLayout(botoes);

    auto* status = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        lbStatus[i] = new QLabel(gbTestes);
        lbStatus[i]->setFixedSize(12, 12);
        ckStatus[i] = new QCheckBox(QString::fromLatin1(kMarcados[i].rotulo), gbTestes);
        // Disabled because the box is an indicator: AtualizarStatus ticks it and the user cannot.
        ckStatus[i]->setEnabled(false);
        status->addWidget(lbStatus[i]);
        status->addWidget(ckStatus[i]);
    }
    status->addStretch();
    l->addLayout(status);

    // Both message rows sit inside one outer widget, so that MostrarPaineis can also hide the area
    // around them when neither has text.
    pnMensagens = new QWidget(gbTestes);
    auto* lm = new QVBoxLayout(pnMensagens);
    pnOperador = new QWidget(pnMensagens);
    auto* lo = new QHBoxLayout(pnOperador);
    lo->addWidget(new QLabel(QStringLiteral("Mensagem Operador"), pnOperador));
    lbOperador = new QLabel(pnOperador);
    lo->addWidget(lbOperador, 1);
    pnCliente = new QWidget(pnMensagens);
    auto* lc = new QHBoxLayout(pnCliente);
    lc->addWidget(new QLabel(QStringLiteral("Mensagem Cliente"), pnCliente));
    lbCliente = new QLabel(pnCliente);
    lc->addWidget(lbCliente, 1);
    lm->addWidget(pnOperador);
    lm->addWidget(pnCliente);
    l->addWidget(pnMensagens);

    l->addWidget(new QLabel(QStringLiteral("Testes"), gbTestes));
    mmTestes = new QPlainTextEdit(gbTestes);
    mmTestes->setObjectName(QStringLiteral("mmTestesTEF"));
    mmTestes->setReadOnly(true);
    l->addWidget(mmTestes);

    // A group at position 2 puts the panel at 3. If the group is null or not directly in this
    // layout, the index is -1 and the panel goes to the end. A page whose layout is not a box
    // layout gets no insertion.
    if (auto* lp = pagina ? qobject_cast<QBoxLayout*>(pagina->layout()) : nullptr) {
        const int i = grupo ? lp->indexOf(grupo) : -1;
        lp->insertWidget(i >= 0 ? i + 1 : lp->count(), gbTestes);
    }

    connect(btInicializar, &QPushButton::clicked, this, [this] { Executar([](TPainelTesteTEF* p) { p->InicializarOuDesInicializar(); }); });
    connect(btAtivarGP, &QPushButton::clicked, this, [this] { Executar([](TPainelTesteTEF* p) { p->AtivarGP(); }); });
    connect(btADM, &QPushButton::clicked, this, [this] {
        Executar([](TPainelTesteTEF* p) { p->ADM(); });
    });
    if (m_gps)
        connect(m_gps, &QComboBox::currentIndexChanged, this, [this] {
            // This slot does not pass through Executar, so it catches its own errors. They are
            // logged without a message box, and the lights are refreshed either way.
            try {
                m_tefd->SetGPAtual(GPEscolhido());
            } catch (const std::exception& e) {
                Registrar(QString::fromUtf8(e.what()));
            }
            AtualizarStatus();
        });
    // The callbacks are set before the component is given its first manager, so anything it raises
    // from then on finds a handler.
    LigarEventos();
    if (m_gps && m_gps->currentIndex() > 0)
        m_tefd->SetGPAtual(GPEscolhido());
    AtualizarStatus();
    // Both labels are still empty here, so this hides the message area until a message arrives.
    MostrarPaineis();
}

// Defined here because the header only forward-declares TVOZaTEFD, and unique_ptr needs the
// complete type to delete it.
TPainelTesteTEF::~TPainelTesteTEF() = default;

// Keeps an action's exception from leaving the Qt slot: it is logged in the memo first and then
// shown in a box. Anything not derived from std::exception still passes through.
void TPainelTesteTEF::Executar(const std::function<void(TPainelTesteTEF*)>& acao)
{
    try {
        acao(this);
    } catch (const std::exception& e) {
        Registrar(QString::fromUtf8(e.what()));
        plat::MostrarMensagem(QStringLiteral("Erro"), QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
}

// Gives the component its answer to ineEstadoECF. The state values have gaps, so a 2 set through
// SetEstadoSimulado yields "O".
QString TPainelTesteTEF::LetraEstado() const
{
    switch (m_estado) {
    case EstadoLivre: return QStringLiteral("L");
    case EstadoVenda: return QStringLiteral("V");
    case EstadoPagamento: return QStringLiteral("P");
    case EstadoRelatorio: return QStringLiteral("R");
    default: return QStringLiteral("O");
    }
}

// The combo index is cast straight to the enum, so the items must stand in the order of
// TVOZaTEFDTipo: index 3 becomes the enumerator with value 3. No combo, no selection, index 0 or
// an index past gpCappta gives gpNenhum.
TVOZaTEFDTipo TPainelTesteTEF::GPEscolhido() const
{
    const int i = m_gps ? m_gps->currentIndex() : 0;
    if (i <= 0 || i > int(TVOZaTEFDTipo::gpCappta))
        return TVOZaTEFDTipo::gpNenhum;
    return TVOZaTEFDTipo(i);
}

void TPainelTesteTEF::Registrar(const QString& linha)
{
    mmTestes->appendPlainText(linha);
}

void TPainelTesteTEF::AtualizarStatus()
{
    for (int i = 0; i < 6; ++i) {
        // A manager for which the component returns no client counts as inactive and is shown red.
        TVOZaTEFDClass* c = m_tefd->Cliente(kMarcados[i].tipo);
        const bool ativo = c && c->Habilitado();
        ckStatus[i]->setChecked(ativo);
        // A radius of 6 on the 12 by 12 label draws a round light.
        lbStatus[i]->setStyleSheet(ativo ? QStringLiteral("background: #2e9d3a; border-radius: 6px;")
                                         : QStringLiteral("background: #c0392b; border-radius: 6px;"));
    }
}

// The button's caption is the record of whether the component is initialised, so changing that
// text means changing this comparison too.
void TPainelTesteTEF::InicializarOuDesInicializar()
{
    const TVOZaTEFDTipo gp = GPEscolhido();
    if (btInicializar->text() == QLatin1String("Inicializar")) {
        m_estado = EstadoLivre;
        // The guard refreshes the lights on leaving the block, even when Inicializar throws. The
        // caption is changed after the call, so a failure leaves "Inicializar" in place and the
        // next click tries again.
        const auto atualizar = qScopeGuard([this] { AtualizarStatus(); });
        m_tefd->Inicializar(gp);
        Registrar(QStringLiteral("Inicializar"));
        btInicializar->setText(QStringLiteral("Desinicializar"));
    } else {
        // Same order for the way back: if DesInicializar throws, the caption stays
        // "Desinicializar". The simulated state is not touched here.
        const auto atualizar = qScopeGuard([this] { AtualizarStatus(); });
        m_tefd->DesInicializar(gp);
        Registrar(QStringLiteral("VOZaTEFD.Desinicializar Executado"));
        btInicializar->setText(QStringLiteral("Inicializar"));
    }
}

void TPainelTesteTEF::AtivarGP()
{
    // Declared before the call so that the lights are also refreshed when AtivarGP throws.
    const auto atualizar = qScopeGuard([this] { AtualizarStatus(); });
    m_tefd->AtivarGP(GPEscolhido());
    Registrar(QStringLiteral("AtivarGP"));
}

// Checks the state before the component is touched. A closed report leaves m_estado at 5, which is
// refused here; initialising or a closed coupon sets it back to 0.
bool TPainelTesteTEF::ADM()
{
    if (m_estado != EstadoLivre)
        throw EVOZaTEFDErro(QStringLiteral("Estado do Simulador ECF deve ser Livre"));
    return m_tefd->ADM(GPEscolhido());
}

// Visibility is derived from the label texts, so code that changes a label has to call this
// afterwards.
void TPainelTesteTEF::MostrarPaineis()
{
    const bool operador = !lbOperador->text().isEmpty();
    const bool cliente = !lbCliente->text().isEmpty();
    pnOperador->setVisible(operador);
    pnCliente->setVisible(cliente);
    pnMensagens->setVisible(operador || cliente);
}

// Returns the modal code the component receives as its answer: mrOk, mrYes or mrNo for the two
// boxes, and mrNone for messages that ask nothing.
int TPainelTesteTEF::ExibirMensagem(TVOZaTEFDOperacaoMensagem op, const QString& texto)
{
    using Msg = TVOZaTEFDOperacaoMensagem;
    int r = VOZaTEFDModal::mrNone;
    switch (op) {
    case Msg::opmOK:
        plat::MostrarMensagem(QStringLiteral("Informação"), texto, plat::Icone::Informacao);
        r = VOZaTEFDModal::mrOk;
        break;
    case Msg::opmYesNo:
        r = plat::PerguntarSimNao(QStringLiteral("Confirmação"), texto) ? VOZaTEFDModal::mrYes : VOZaTEFDModal::mrNo;
        break;
    case Msg::opmExibirMsgOperador: lbOperador->setText(texto); break;
    case Msg::opmRemoverMsgOperador: lbOperador->clear(); break;
    case Msg::opmExibirMsgCliente: lbCliente->setText(texto); break;
    case Msg::opmRemoverMsgCliente: lbCliente->clear(); break;
    case Msg::opmDestaqueVia: {
        // The operator line is lent to the message for 3 seconds, with the seconds counted.
        const QString anterior = lbOperador->text();
        const QDateTime inicio = plat::Agora();
        // The limit is measured on the clock, not by counting passes. The integer division shows
        // 0, 1 and 2: at 1400 ms the line ends in " 1".
        for (qint64 passados = 0; passados < 3000; passados = inicio.msecsTo(plat::Agora())) {
            lbOperador->setText(texto + QLatin1Char(' ') + QString::number(passados / 1000));
            MostrarPaineis();
            // The loop holds the event loop, so without this call the changed label would not be
            // repainted until the end.
            QCoreApplication::processEvents();
            plat::Esperar(200);
        }
        // If the line was empty before, restoring it lets the MostrarPaineis call below hide the
        // row again.
        lbOperador->setText(anterior);
        break;
    }
    }
    MostrarPaineis();
    return r;
}

// The callbacks hold a bare pointer to the panel, which works because the component is a member of
// the panel and is destroyed with it.
void TPainelTesteTEF::LigarEventos()
{
    using Op = TVOZaTEFDOperacaoECF;
    TVOZaTEFD* t = m_tefd.get();
    // Every answer is a success unless answering fails.
    const auto responder = [this](int& r, const std::function<void()>& f) {
        // The 1 is set after f has returned. An exception is logged and turned into 0, so it does
        // not travel through the component's code.
        try {
            f();
            r = 1;
        } catch (const std::exception& e) {
            Registrar(QString::fromUtf8(e.what()));
            r = 0;
        }
    };
    // The helper is captured by copy because it is a local of LigarEventos, while this callback is
    // called after that method has returned.
    t->OnComandaECF = [this, responder](Op op, TVOZaTEFDResp*, int& r) {
        responder(r, [this, op] {
            switch (op) {
            case Op::opeAbreGerencial: Registrar(QStringLiteral("Abre Gerencial")); break;
            case Op::opeFechaGerencial:
            // Closing either kind of report leaves the simulated printer in state "R".
            case Op::opeFechaVinculado: m_estado = EstadoRelatorio; break;
            case Op::opePulaLinhas:
                Registrar(QStringLiteral("PulaLinhas"));
                plat::Esperar(200);
                break;
            case Op::opeSubTotalizaCupom: Registrar(QStringLiteral("Sub Totaliza")); break;
            // Back to the state that ADM requires.
            case Op::opeFechaCupom: m_estado = EstadoLivre; break;
            case Op::opeCancelaCupom: break;
            case Op::opeImprimePagamentos: Registrar(QStringLiteral("ImprimePagamentos")); break;
            }
        });
    };
    t->OnComandaECFSubtotaliza = [this, responder](const plat::Decimal&, int& r) {
        // After a subtotal the simulated printer reports "P".
        responder(r, [this] { m_estado = EstadoPagamento; });
    };
    // Payments and the opening of a linked receipt have no simulated effect: the empty step makes
    // the answer 1.
    t->OnComandaECFPagamento = [responder](const QString&, const plat::Decimal&, int& r) { responder(r, [] {}); };
    t->OnComandaECFAbreVinculado = [responder](const QString&, const QString&, const plat::Decimal&, int& r) {
        responder(r, [] {});
    };
    t->OnComandaECFImprimeVia = [this, responder](TVOZaTEFDTipoRelatorio tipo, int, const QStringList& linhas, int& r) {
        // Capturing the lines by reference is enough, since responder runs the step before this
        // callback returns.
        responder(r, [this, tipo, &linhas] {
            Registrar(tipo == TVOZaTEFDTipoRelatorio::trGerencial ? QStringLiteral("GERENCIAL:")
                                                                  : QStringLiteral("VINCULADO:"));
            Registrar(linhas.join(QLatin1Char('\n')));
        });
    };
    // The answer is text, not a success code. The amounts are fixed at zero and the state is read
    // from m_estado at the moment of the question.
    t->OnInfoECF = [this](TVOZaTEFDInfoECF op, QString& r) {
        switch (op) {
        case TVOZaTEFDInfoECF::ineSubTotal: r = QStringLiteral("0,00"); break;
        case TVOZaTEFDInfoECF::ineEstadoECF: r = LetraEstado(); break;
        case TVOZaTEFDInfoECF::ineTotalAPagar: r = QStringLiteral("0"); break;
        }
    };
    t->OnExibeMsg = [this](TVOZaTEFDOperacaoMensagem op, const QString& m, int& r) { r = ExibirMensagem(op, m); };
}

TPainelTesteTEF* LigarTesteTEF(TfrmConfiguracao& form)
{
    // A null result is accepted: the constructor then builds the panel on the form itself.
    auto* grupo = form.findChild<QGroupBox*>(QStringLiteral("gbTEF"));
    return new TPainelTesteTEF(grupo, form.Controle<QComboBox>(QStringLiteral("CBXGP")), &form);
}
