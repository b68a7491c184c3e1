/*
 * Builds a test panel for a fiscal printer (ECF) and runs its commands through the
 * IVOZaECFServicos object it owns. A click goes to a method that hands its step to Procedimento,
 * which demands an active printer, runs the step, reports a failure and then refreshes the log and
 * the status. Activation has its own path, because it must work while the printer is inactive.
 * LigarTesteECF ties the panel to the settings form: it reads the configuration from the controls
 * on screen, moves two pages into the form's tabs and sets the callbacks.
 */
#include "PainelTesteECF.h"

#include "frmConfiguracao.h"

#include <DialogoArquivo.h>
#include <Mensagens.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>

#include <stdexcept>

namespace {

const QString kSeparador = QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - -");

QString valor(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2);
}

// Creates a named button and adds it to the given layout; the parent is passed separately because
// a nested layout may not belong to a widget yet.
QPushButton* botao(QWidget* pai, QLayout* l, const QString& nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    l->addWidget(b);
    return b;
}

// The service used when there is no ECF module. It reports itself as inactive with model 0, and
// whatever would need a printer throws. Configurar and Desativar do nothing instead of throwing,
// so an activation attempt gets past the configuration and fails at the search or at Ativar, where
// the click handler shows the message.
class ECFIndisponivel : public IVOZaECFServicos {
public:
    // Because it is declared noreturn, the overrides that return a value can end with this call
    // and need no return statement.
    [[noreturn]] static void recusar()
    {
        throw std::runtime_error("Módulo ainda não disponível nesta versão.");
    }
    void Configurar(const TVOZaECFConfiguracao&) override {}
    bool AcharECF(bool, bool, int) override { recusar(); }
    int Modelo() const override { return 0; }
    void Ativar() override { recusar(); }
    void Desativar() override {}
    bool Ativo() const override { return false; }
    TEstadoServicosECF Estado() override { return TEstadoServicosECF::estNaoInicializada; }
    QString ComandoEnviado() const override { return {}; }
    QString RespostaComando() const override { return {}; }
    TVOZaECFDadosReducaoZ DadosReducaoZ() override { recusar(); }
    TVOZaECFDadosReducaoZ DadosUltimaReducaoZ() override { recusar(); }
    void ReducaoZ() override { recusar(); }
    void PafMF_LX_Impressao() override { recusar(); }
    void PafMF_LMFC_Impressao(const QDate&, const QDate&) override { recusar(); }
    void PafMF_LMFC_Espelho(const QString&, const QDate&, const QDate&) override { recusar(); }
    void PafMF_LMFC_Cotepe1704(const QString&, const QDate&, const QDate&) override { recusar(); }
    void PafMF_LMFS_Impressao(const QDate&, const QDate&) override { recusar(); }
    void PafMF_LMFS_Espelho(const QString&, const QDate&, const QDate&) override { recusar(); }
    void PafMF_ArqMF_Binario(const QString&, bool) override { recusar(); }
    void PafMF_RelDAVEmitidos(const QString&, int) override { recusar(); }
    void PafMF_RelMeiosPagamento(const QString&, int) override { recusar(); }
    void PafMF_RelIdentificacaoPafECF(int) override { recusar(); }
    void PafMF_RelParametrosConfiguracao(const QString&, int) override { recusar(); }
};

void mostrarInformacao(const QString& texto)
{
    plat::MostrarMensagem(QStringLiteral("Informação"), texto, plat::Icone::Informacao);
}

}  // namespace

std::unique_ptr<IVOZaECFServicos> NovoECFIndisponivel()
{
    return std::make_unique<ECFIndisponivel>();
}

// The panel is a QObject child of `dono`, which deletes it; the panel in turn owns the printer
// service. `tela` is kept and called at each activation, so it must stay valid for the panel's
// life.
TPainelTesteECF::TPainelTesteECF(std::unique_ptr<IVOZaECFServicos> ecf, std::function<TVOZaECFConfiguracao()> tela,
                                 QGroupBox* grupo, QWidget* dono)
    : QObject(dono), m_ecf(std::move(ecf)), m_tela(std::move(tela))
{
    // The test box goes on the page that holds `grupo`, or on `dono` itself when there is no
    // group.
    QWidget* pagina = grupo ? grupo->parentWidget() : dono;
    gbTeste = new QGroupBox(QStringLiteral("Teste"), pagina);
    gbTeste->setObjectName(QStringLiteral("gbTesteECF"));
    auto* l = new QVBoxLayout(gbTeste);
    btAtivar = new QPushButton(QStringLiteral("Ativar (teste)"), gbTeste);
    btAtivar->setObjectName(QStringLiteral("btAtivarECF"));
    l->addWidget(btAtivar);
    lbStatus = new QLabel(QStringLiteral("Status: Desativado"), gbTeste);
    lbUltimoComando = new QLabel(QStringLiteral("Último comando: Nenhum"), gbTeste);
    l->addWidget(lbStatus);
    l->addWidget(lbUltimoComando);

    abas = new QTabWidget(gbTeste);
    auto* pgResposta = new QWidget(abas);
    auto* lr = new QVBoxLayout(pgResposta);
    lr->addWidget(new QLabel(QStringLiteral("Resposta:"), pgResposta));
    mmResposta = new QPlainTextEdit(pgResposta);
    mmResposta->setReadOnly(true);
    lr->addWidget(mmResposta);
    abas->addTab(pgResposta, QStringLiteral("Resposta"));

    auto* pgRZ = new QWidget(abas);
    auto* lz = new QVBoxLayout(pgRZ);
    auto* bz = new QHBoxLayout;
    btLerRZ = botao(pgRZ, bz, QStringLiteral("btLerDadosRZ"), QStringLiteral("Ler Dados RZ"));
    btLerUltimaRZ = botao(pgRZ, bz, QStringLiteral("btLerDadosUltimaRZ"), QStringLiteral("Ler Dados Última RZ"));
    btReducaoZ = botao(pgRZ, bz, QStringLiteral("btEfetuarReducaoZ"), QStringLiteral("Efetuar Redução Z"));
    lz->addLayout(bz);
    mmReducaoZ = new QPlainTextEdit(pgRZ);
    mmReducaoZ->setReadOnly(true);
    lz->addWidget(mmReducaoZ);
    abas->addTab(pgRZ, QStringLiteral("Redução Z"));
    // Kept so that MoverPaginas can later take this page out of the tab widget.
    pgReducaoZ = pgRZ;

    auto* pgMenu = new QWidget(abas);
    auto* lm = new QVBoxLayout(pgMenu);
    ckGerarArquivo = new QCheckBox(QStringLiteral("Efetuar a geração de arquivo"), pgMenu);
    ckCotepe = new QCheckBox(
        QStringLiteral("Gerar o arquivo no formato do ato Cotepe 17/04 (Somente para os menus: LMFC, Arq.MFD)"), pgMenu);
    lm->addWidget(ckGerarArquivo);
    lm->addWidget(ckCotepe);
    auto* periodo = new QFormLayout;
    edInicio = new QDateEdit(QDate::currentDate(), pgMenu);
    edFim = new QDateEdit(QDate::currentDate(), pgMenu);
    // Both dates start at today, so the period is a single day until the user changes it.
    for (QDateEdit* e : {edInicio, edFim}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    periodo->addRow(QStringLiteral("Data inicial"), edInicio);
    periodo->addRow(QStringLiteral("Data final"), edFim);
    lm->addLayout(periodo);
    auto* bm = new QHBoxLayout;
    btLX = botao(pgMenu, bm, QStringLiteral("btLX"), QStringLiteral("LX"));
    btLMFC = botao(pgMenu, bm, QStringLiteral("btLMFC"), QStringLiteral("LMFC"));
    btLMFS = botao(pgMenu, bm, QStringLiteral("btLMFS"), QStringLiteral("LMFS"));
    btArqMF = botao(pgMenu, bm, QStringLiteral("btArqMF"), QStringLiteral("Arq.MF (novo)"));
    lm->addLayout(bm);
    auto* br = new QHBoxLayout;
    btDAVEmitidos = botao(pgMenu, br, QStringLiteral("btDAVEmitidos"), QStringLiteral("DAV Emitidos"));
    btMeiosPagto = botao(pgMenu, br, QStringLiteral("btMeiosPagto"), QStringLiteral("Meios Pagto."));
    btIdentificacaoPAF =
        botao(pgMenu, br, QStringLiteral("btIdentificacaoPAF"), QStringLiteral("Identificação PAF-ECF"));
    btConfiguracoesPAF =
        botao(pgMenu, br, QStringLiteral("btConfiguracoesPAF"), QStringLiteral("Configurações do PAF-ECF"));
    lm->addLayout(br);
    lm->addStretch();
    abas->addTab(pgMenu, QStringLiteral("Menu Fiscal"));
    pgMenuFiscal = pgMenu;
    l->addWidget(abas);

    if (auto* lp = pagina ? qobject_cast<QBoxLayout*>(pagina->layout()) : nullptr) {
        // A group at position 2 puts the test box at 3, right below it. When the group is absent
        // or not directly in this layout, indexOf gives -1 and the box goes to the end. A page
        // without a box layout gets no insertion at all.
        const int i = grupo ? lp->indexOf(grupo) : -1;
        lp->insertWidget(i >= 0 ? i + 1 : lp->count(), gbTeste);
    }

    // Connects a button to a method without arguments and turns its exceptions into a message box,
    // because an exception must not escape from a slot into Qt's event loop.
    const auto ligar = [this](QPushButton* b, void (TPainelTesteECF::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] {
            try {
                (this->*acao)();
            } catch (const std::exception& e) {
                plat::MostrarMensagem(QStringLiteral("Erro"), QString::fromUtf8(e.what()), plat::Icone::Erro);
            }
        });
    };
    ligar(btAtivar, &TPainelTesteECF::AtivarOuDesativar);
    // The two reading buttons share one method with an argument, which does not fit the pointer
    // type `ligar` takes. Procedimento catches the failures of the reading itself.
    connect(btLerRZ, &QPushButton::clicked, this, [this] { LerDadosRZ(false); });
    connect(btLerUltimaRZ, &QPushButton::clicked, this, [this] { LerDadosRZ(true); });
    ligar(btReducaoZ, &TPainelTesteECF::EfetuarReducaoZ);
    ligar(btLX, &TPainelTesteECF::LX);
    ligar(btLMFC, &TPainelTesteECF::LMFC);
    ligar(btLMFS, &TPainelTesteECF::LMFS);
    ligar(btArqMF, &TPainelTesteECF::ArqMF);
    ligar(btDAVEmitidos, &TPainelTesteECF::DAVEmitidos);
    ligar(btMeiosPagto, &TPainelTesteECF::MeiosPagamento);
    ligar(btIdentificacaoPAF, &TPainelTesteECF::IdentificacaoPAF);
    ligar(btConfiguracoesPAF, &TPainelTesteECF::ConfiguracoesPAF);
    // Sets the report buttons to the printer's state at the start; later AtualizarLog repeats it
    // after each command.
    HabilitarRelatoriosPAF();
}

TPainelTesteECF::~TPainelTesteECF() = default;

QString TPainelTesteECF::NomeEstado(TEstadoServicosECF e)
{
    // Indexed by the numeric value of the state, so these ten names must keep the order of the
    // enum. A value outside 0 to 9 gives an empty string.
    static const char* const nomes[] = {"Não Inicializada", "Desconhecido", "Livre",     "Venda",    "Pagamento",
                                        "Relatório",        "Bloqueada",    "Requer Z", "Requer X", "Nao Fiscal"};
    const int i = int(e);
    return i >= 0 && i < 10 ? QString::fromUtf8(nomes[i]) : QString();
}

// Makes the raw printer traffic visible: control characters and those from 128 up are written as #
// and their decimal code. "OK" followed by carriage return and line feed becomes "OK#13#10", and
// "é" becomes "#233".
QString TPainelTesteECF::Legivel(const QString& s)
{
    QString r;
    for (const QChar c : s) {
        if (c.unicode() < 32 || c.unicode() >= 128)
            r += QLatin1Char('#') + QString::number(c.unicode());
        else
            r += c;
    }
    return r;
}

void TPainelTesteECF::HabilitarRelatoriosPAF()
{
    // Only these four reports are greyed out while inactive; the other command buttons stay
    // enabled and get the notice from VerificarAtivo.
    const bool ativo = m_ecf->Ativo();
    for (QPushButton* b : {btDAVEmitidos, btMeiosPagto, btIdentificacaoPAF, btConfiguracoesPAF})
        b->setEnabled(ativo);
}

void TPainelTesteECF::AtualizarLog()
{
    HabilitarRelatoriosPAF();
    // The command and the reply are taken before Estado is called, since asking for the state may
    // itself talk to the printer and replace them.
    lbUltimoComando->setText(QStringLiteral("Último comando: ") + Legivel(m_ecf->ComandoEnviado()));
    mmResposta->appendPlainText(Legivel(m_ecf->RespostaComando()));
    mmResposta->appendPlainText(kSeparador);
    // A state that can't be read becomes a status text and a log line. Letting it throw would hide
    // the result of the command that has just run.
    try {
        lbStatus->setText(QStringLiteral("Status: ") + NomeEstado(m_ecf->Estado()));
    } catch (const std::exception&) {
        lbStatus->setText(QStringLiteral("Status: Falha ao ler"));
        mmResposta->appendPlainText(QStringLiteral("**** Falha ao ler ESTADO do ECF ****"));
    }
}

void TPainelTesteECF::AtivarOuDesativar()
{
    // The form is locked while the printer works, so the settings can't change under a running
    // command. The callback is optional and is set after construction.
    if (habilitarForm)
        habilitarForm(false);
    // Runs on every way out of the method, including the early return and an exception, so the
    // form is unlocked again in each case.
    const auto fim = qScopeGuard([this] {
        if (habilitarForm)
            habilitarForm(true);
        // Only an activation tells the model (the one found, after a search); a failed one, or a
        // search that found nothing, leaves the shop's choice on screen.
        if (modeloEscolhido && m_ecf->Ativo() && m_ecf->Modelo() != 0)
            modeloEscolhido(m_ecf->Modelo());
    });
    if (!m_ecf->Ativo()) {
        // The configuration is read anew at each activation, so values changed on screen take
        // effect without being saved first.
        TVOZaECFConfiguracao c = m_tela ? m_tela() : TVOZaECFConfiguracao();
        m_ecf->Configurar(c);
        // Model 0 asks for a search, and a model already chosen skips it. When the search finds
        // nothing, the method returns before Ativar, with the button caption and the log
        // unchanged.
        if (c.Modelo == 0 && !m_ecf->AcharECF(true, false, 3)) {
            mostrarInformacao(QStringLiteral("Nenhum ECF encontrado."));
            return;
        }
        m_ecf->Ativar();
        // Reached only when Ativar did not throw; after a failure the button still offers
        // activation.
        btAtivar->setText(QStringLiteral("Desativar (teste)"));
        mmResposta->appendPlainText(QStringLiteral("Ativar"));
    } else {
        m_ecf->Desativar();
        btAtivar->setText(QStringLiteral("Ativar (teste)"));
        mmResposta->appendPlainText(QStringLiteral("Desativar"));
    }
    AtualizarLog();
}

bool TPainelTesteECF::VerificarAtivo()
{
    if (m_ecf->Ativo())
        return true;
    mostrarInformacao(QStringLiteral("ECF não está ativo!"));
    return false;
}

// Runs one printer step with the checks and the reporting that the commands share. The message box
// stays general and the exception's own text goes to the log. AtualizarLog runs after a failure
// too, and also when the step returned early, for example after a cancelled file dialog.
void TPainelTesteECF::Procedimento(const std::function<void()>& passo)
{
    if (!VerificarAtivo())
        return;
    try {
        passo();
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Erro"), QStringLiteral("Erro ao completar o procedimento!"),
                              plat::Icone::Erro);
        mmResposta->appendPlainText(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    }
    AtualizarLog();
}

// Turns the data of a Z reduction into lines of text, section by section, for the read-only memo.
// It touches no control and no printer, so it depends only on `d`.
QStringList TPainelTesteECF::ListagemReducaoZ(const TVOZaECFDadosReducaoZ& d)
{
    QStringList l;
    l << QStringLiteral("Data Impressora    : ") + d.DataImpressora << QStringLiteral("Numero Série       : ") + d.NumSerie
      << QStringLiteral("Numero Série MFD   : ") + d.NumSerieMFD << QStringLiteral("Numero ECF         : ") + d.NumECF
      << QStringLiteral("Numero Loja        : ") + d.NumLoja << QStringLiteral("Numero COO Inicial : ") + d.NumCOOInicial
      << QString() << QStringLiteral("{ REDUÇÃO Z }") << QStringLiteral("Data Movimento  : ") + d.DataMovimento << QString()
      << QStringLiteral("{ CONTADORES }");
    // Names are padded to 15 characters so that the colons line up.
    for (const auto& [nome, n] : d.Contadores)
        l << nome.leftJustified(15, QLatin1Char(' ')) + QStringLiteral(": ") + QString::number(n);
    const auto total = [&l](const char* nome, const plat::Decimal& v) {
        // The name is decoded from UTF-8 before the padding, so an accented letter counts as one
        // character. "Isento" gets 16 spaces to reach 22; a longer name is kept whole.
        l << QString::fromUtf8(nome).leftJustified(22, QLatin1Char(' ')) + QStringLiteral(": ") + valor(v);
    };
    l << QString() << QStringLiteral("{ TOTALIZADORES }");
    total("Grande Total", d.GrandeTotal);
    total("Venda Bruta", d.VendaBruta);
    total("Cancelamento ICMS", d.CancelamentoICMS);
    total("Cancelamento ISSQN", d.CancelamentoISSQN);
    total("Cancelamento NãoFiscal", d.CancelamentoNaoFiscal);
    total("Desconto ICMS", d.DescontoICMS);
    total("Desconto ISSQN", d.DescontoISSQN);
    total("Acréscimo ICMS", d.AcrescimoICMS);
    total("Acréscimo ISSQN", d.AcrescimoISSQN);
    total("Venda Líquida", d.VendaLiquida);
    // Writes one tax section: a title, a line for each rate, then the three totals that have no
    // rate. ICMS and ISSQN share it, so their sections keep the same shape.
    const auto aliquotas = [&](const char* titulo, const QList<TVOZaECFAliquotaRZ>& lista, const plat::Decimal& st,
                               const plat::Decimal& isento, const plat::Decimal& nt) {
        l << QString() << QString::fromUtf8(titulo);
        for (const TVOZaECFAliquotaRZ& a : lista)
            l << a.Indice + QStringLiteral(" ") + a.Tipo + QStringLiteral(" ") + a.Aliquota.paraTextoBrasil(2, false) +
                     QStringLiteral("% ") + valor(a.Total);
        total("Substituição Tributária", st);
        total("Isento", isento);
        total("Não Tributado", nt);
    };
    aliquotas("{ ICMS }", d.ICMS, d.SubstituicaoTributariaICMS, d.IsentoICMS, d.NaoTributadoICMS);
    aliquotas("{ ISSQN }", d.ISSQN, d.SubstituicaoTributariaISSQN, d.IsentoISSQN, d.NaoTributadoISSQN);
    // Used for the three lists of named totals; the payment form is written only when the entry
    // has one, so no double space appears.
    const auto totalizadores = [&l](const char* titulo, const QList<TVOZaECFTotalizadorRZ>& lista) {
        l << QString() << QString::fromUtf8(titulo);
        for (const TVOZaECFTotalizadorRZ& t : lista)
            l << t.Indice + QStringLiteral(" ") + t.Descricao +
                     (t.FormaPagamento.isEmpty() ? QString() : QStringLiteral(" ") + t.FormaPagamento) +
                     QStringLiteral(" ") + valor(t.Total);
    };
    totalizadores("{ TOTALIZADORES NÃO FISCAIS }", d.NaoFiscais);
    total("Total Não Fiscal", d.TotalNaoFiscal);
    totalizadores("{ RELATÓRIO GERENCIAL }", d.RelatoriosGerenciais);
    totalizadores("{ MEIOS DE PAGAMENTO }", d.MeiosDePagamento);
    l << QStringLiteral("Total Troco : ") + valor(d.TotalTroco);
    // The unprocessed reply closes the listing, so the parsed values above can be compared with
    // what the printer sent.
    l << QString() << QStringLiteral("********  Retorno sem tratamento INICIO  ********") << d.Bruto
      << QStringLiteral("********  Retorno sem tratamento FIM  ********");
    return l;
}

void TPainelTesteECF::LerDadosRZ(bool AUltima)
{
    Procedimento([this, AUltima] {
        // When the reading throws, the line below is not reached and the previous listing stays on
        // screen.
        const TVOZaECFDadosReducaoZ d = AUltima ? m_ecf->DadosUltimaReducaoZ() : m_ecf->DadosReducaoZ();
        mmReducaoZ->setPlainText(ListagemReducaoZ(d).join(QLatin1Char('\n')));
    });
}

void TPainelTesteECF::EfetuarReducaoZ()
{
    Procedimento([this] {
        // A printer that already requires the Z reduction gets it without a question; in any other
        // state the user must confirm first. Declining leaves only this step, so Procedimento
        // still refreshes the log.
        if (m_ecf->Estado() != TEstadoServicosECF::estRequerZ &&
            !plat::PerguntarSimNao(QStringLiteral("Confirmação"),
                                   QStringLiteral("A Redução Z vai bloquear o ECF até o próximo dia útil. "
                                                  "Confirma a geração da Redução Z?")))
            return;
        m_ecf->ReducaoZ();
        mmResposta->appendPlainText(QStringLiteral("Reduçao Z"));
    });
}

void TPainelTesteECF::LX()
{
    Procedimento([this] { m_ecf->PafMF_LX_Impressao(); });
}

void TPainelTesteECF::LMFC()
{
    Procedimento([this] {
        // Without the file option the report is printed for the period and the Cotepe box has no
        // effect; with it, that box chooses between the two file formats.
        if (!ckGerarArquivo->isChecked()) {
            m_ecf->PafMF_LMFC_Impressao(edInicio->date(), edFim->date());
            return;
        }
        const QString arq = plat::EscolherArquivoSalvar(QStringLiteral("LMFC"), QStringLiteral("Arquivos texto|*.txt"),
                                                        QStringLiteral("txt"), true);
        // An empty name means that the user cancelled, so neither a file nor a success message
        // follows.
        if (arq.isEmpty())
            return;
        if (ckCotepe->isChecked())
            m_ecf->PafMF_LMFC_Cotepe1704(arq, edInicio->date(), edFim->date());
        else
            m_ecf->PafMF_LMFC_Espelho(arq, edInicio->date(), edFim->date());
        mostrarInformacao(QStringLiteral("Arquivo gerado com sucesso em:\r\n \"%1\"").arg(arq));
    });
}

// Works like LMFC, but with a single file format, so the Cotepe box is not read.
void TPainelTesteECF::LMFS()
{
    Procedimento([this] {
        if (!ckGerarArquivo->isChecked()) {
            m_ecf->PafMF_LMFS_Impressao(edInicio->date(), edFim->date());
            return;
        }
        const QString arq = plat::EscolherArquivoSalvar(QStringLiteral("LMFS"), QStringLiteral("Arquivos texto|*.txt"),
                                                        QStringLiteral("txt"), true);
        if (arq.isEmpty())
            return;
        m_ecf->PafMF_LMFS_Espelho(arq, edInicio->date(), edFim->date());
        mostrarInformacao(QStringLiteral("Arquivo gerado com sucesso em:\r\n \"%1\"").arg(arq));
    });
}

// This one always writes a file: the file option, the Cotepe box and the period are not read.
void TPainelTesteECF::ArqMF()
{
    Procedimento([this] {
        const QString arq = plat::EscolherArquivoSalvar(
            QStringLiteral("Arq.MF"), QStringLiteral("Arquivos binários MF|*.mf"), QStringLiteral("mf"), true);
        if (arq.isEmpty())
            return;
        m_ecf->PafMF_ArqMF_Binario(arq, true);
        mostrarInformacao(QStringLiteral("Arquivo MF gerado com sucesso em:\r\n \"%1\"").arg(arq));
    });
}

void TPainelTesteECF::DAVEmitidos()
{
    Procedimento([this] { m_ecf->PafMF_RelDAVEmitidos(QStringLiteral("REFERENCIA: 00/00/0000 A 00/00/0000"), 0); });
}

void TPainelTesteECF::MeiosPagamento()
{
    Procedimento([this] { m_ecf->PafMF_RelMeiosPagamento(QStringLiteral("PERIODO DE 01/01/2000 A 31/12/2000"), 0); });
}

void TPainelTesteECF::IdentificacaoPAF()
{
    Procedimento([this] { m_ecf->PafMF_RelIdentificacaoPafECF(0); });
}

void TPainelTesteECF::ConfiguracoesPAF()
{
    Procedimento([this] { m_ecf->PafMF_RelParametrosConfiguracao(QStringLiteral("X"), 1); });
}

// Either destination may be null or lack a box layout; that page then stays in the panel's own
// tabs, and the other one is still moved.
void TPainelTesteECF::MoverPaginas(QWidget* reducaoZ, QWidget* menuFiscal)
{
    const auto mover = [this](QWidget* pagina, QWidget* destino) {
        auto* l = destino ? qobject_cast<QBoxLayout*>(destino->layout()) : nullptr;
        if (!l)
            return;
        // removeTab takes away only the tab and does not delete the page, which then gets its new
        // parent.
        abas->removeTab(abas->indexOf(pagina));
        pagina->setParent(destino);
        // before the page's closing stretch
        l->insertWidget(qMax(0, l->count() - 1), pagina, 1);
        // Changing a widget's parent hides it, so it has to be shown again.
        pagina->show();
    };
    mover(pgReducaoZ, reducaoZ);
    mover(pgMenuFiscal, menuFiscal);
}

// Creates the panel as a child of the form, so the form deletes it and the returned pointer must
// not be freed. The small readers below look controls up by key and fall back to a default when
// one is absent, so a form without some of the controls still gives a configuration.
TPainelTesteECF* LigarTesteECF(TfrmConfiguracao& form, std::unique_ptr<IVOZaECFServicos> ecf)
{
    TfrmConfiguracao* f = &form;
    auto texto = [f](const char* chave) {
        auto* c = f->Controle<QComboBox>(QString::fromLatin1(chave));
        return c ? c->currentText() : QString();
    };
    // The position in the list is itself the setting's value, so the order of the combo's items
    // matters.
    auto indice = [f](const char* chave) {
        auto* c = f->Controle<QComboBox>(QString::fromLatin1(chave));
        return c ? c->currentIndex() : 0;
    };
    // `padrao` counts only when the control is absent; a value of 0 on screen is returned as 0.
    auto numero = [f](const char* chave, int padrao) {
        auto* c = f->Controle<QSpinBox>(QString::fromLatin1(chave));
        return c ? c->value() : padrao;
    };
    auto marcado = [f](const char* chave) {
        auto* c = f->Controle<QCheckBox>(QString::fromLatin1(chave));
        return c && c->isChecked();
    };
    auto linha = [f](const char* chave) {
        auto* c = f->Controle<QLineEdit>(QString::fromLatin1(chave));
        return c ? c->text() : QString();
    };
    // Captures copies of the readers, each holding just the form pointer, so it stays usable after
    // this function returns. The controls are read when it is called, not here.
    auto tela = [=] {
        TVOZaECFConfiguracao c;
        c.Porta = texto("CBECFPORTA");
        // Text that is not a whole number, or an absent control, gives 0.
        c.Baud = texto("CBECFBAUD").toInt();
        c.DataBits = texto("CBECFDATABITS").toInt();
        c.Paridade = indice("CBECFPARITY");
        c.StopBits = indice("CBECFSTOPBITS");
        c.HandShake = indice("CBECFHANDSHAKING");
        // The first item, index 0, makes AtivarOuDesativar search for the printer.
        c.Modelo = indice("CBECFMODELO");
        c.ReTentar = marcado("CKECFTENTARNOVAMENTE");
        c.BloqueiaMouseTeclado = marcado("CKECFBLOQUEIAMOUSETECLADO");
        c.ExibeMensagem = marcado("CKECFEXIBEMSG");
        c.ArredondaPorQtd = marcado("CKECFARREDONDAPORQTD");
        c.ArredondaItemMFD = marcado("CKECFARREDONDAMENTOITEMMFD");
        c.TimeOut = numero("EDECFTIMEOUT", 3);
        c.IntervaloAposComando = numero("EDECFINTERVALOAPOSCOMANDO", 100);
        c.MaxLinhasBuffer = numero("EDECFLINBUF", 0);
        c.PaginaDeCodigo = numero("EDECFPAGINACODIGO", 0);
        c.MsgTrabalhando = linha("EDECFMSGTRABALHANDO");
        c.MsgAguarde = linha("EDECFMSGAGUARDE");
        c.PathDLL = linha("EDECFPATHDLL");
        c.ChaveBematech1 = linha("EDECFCHAVEBEMATECH1");
        c.ChaveBematech2 = linha("EDECFCHAVEBEMATECH2");
        return c;
    };
    auto* p = new TPainelTesteECF(std::move(ecf), tela, form.findChild<QGroupBox*>(QStringLiteral("gbECF")), &form);
    // The form's own "Redução Z" and "Menu Fiscal" sub-tabs hold those pages.
    const auto conteudo = [f](const char* pagina) {
        // The target is the page's key plus a suffix: "tsECFReducaoZ" looks for the widget
        // "tsECFReducaoZConteudo". When there is none, null goes to MoverPaginas, which accepts
        // it.
        return f->findChild<QWidget*>(QString::fromLatin1(pagina) + QStringLiteral("Conteudo"));
    };
    p->MoverPaginas(conteudo("tsECFReducaoZ"), conteudo("tsECFMenuFiscal"));
    // Disabling the form disables its child widgets too, the test panel among them.
    p->habilitarForm = [f](bool h) { f->setEnabled(h); };
    // Puts the model reported after an activation back into the combo that `tela` reads, using the
    // same numbering by index.
    p->modeloEscolhido = [f](int m) {
        if (auto* c = f->Controle<QComboBox>(QStringLiteral("CBECFMODELO")))
            c->setCurrentIndex(m);
    };
    return p;
}
