/*
 * Tests the configured scale by taking one weight reading on demand. The constructor sets up the
 * scale component and reads the waiting time from the same settings file. Each click opens the
 * connection, reads, closes it, and then shows the weight, the raw reply and an explanatory
 * message. Failures are reported in a message box and the window stays open for another try.
 */
#include "frmControleMesaUtilitariosBalanca.h"

#include "ConfigArquivo.h"
#include "ConfigBalanca.h"
#include "Utilitarios.h"
#include "VendaBalcao.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>

#include <VOZaBAL.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A shorter wait reads nothing from the slower scales.
constexpr int TempoMinimoLeitura = 1000;
constexpr int TempoLeituraPadrao = 2000;
}  // namespace

TfrmControleMesaUtilitariosBalanca::TfrmControleMesaUtilitariosBalanca(QWidget* owner) : TfrmModelo(owner)
{
    setObjectName(QStringLiteral("frmControleMesaUtilitariosBalanca"));
    setWindowTitle(QStringLiteral("Testar Balança"));
    DefinirTamanho(460, 320);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* grupo = new QGroupBox(pnPrincipal);
    auto* campos = new QFormLayout(grupo);
    sttPeso = new QLabel(grupo);
    sttPeso->setObjectName(QStringLiteral("sttPeso"));
    sttResposta = new QLabel(grupo);
    sttResposta->setObjectName(QStringLiteral("sttResposta"));
    sttResposta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Memo1 = new QPlainTextEdit(grupo);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    campos->addRow(QStringLiteral("Peso Lido:"), sttPeso);
    campos->addRow(QStringLiteral("Resposta"), sttResposta);
    campos->addRow(QStringLiteral("Mensagem"), Memo1);
    btBalancaLerPeso = new QPushButton(QStringLiteral("Testar Leitura de Peso"), grupo);
    btBalancaLerPeso->setObjectName(QStringLiteral("btBalancaLerPeso"));
    campos->addRow(btBalancaLerPeso);
    layout->addWidget(grupo);
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Sair"));
    connect(btBalancaLerPeso, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBalancaLerPesoClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });

    const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    VOZaBAL1 = balcao::ConfigurarBalanca(arquivo, this);
    // A missing setting gives 0, which the first test then replaces with the default wait.
    ItimeOutBalanca = LerConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), arquivo, 0);
}

TfrmControleMesaUtilitariosBalanca::~TfrmControleMesaUtilitariosBalanca() = default;

void TfrmControleMesaUtilitariosBalanca::btBalancaLerPesoClick()
{
    // Disabled while the reading waits, so a second one cannot be started from the button; every
    // way out of the method enables it again.
    btBalancaLerPeso->setEnabled(false);
    try {
        // A test that failed halfway skips the Desativar below and can leave the connection open,
        // so it is closed before being opened again.
        if (VOZaBAL1->Ativo())
            VOZaBAL1->Desativar();
        VOZaBAL1->Ativar();
        // The limit itself counts as too short: 0 and 1000 both become 2000, while 1500 is kept.
        // The new value stays in the field for later tests in this window.
        if (ItimeOutBalanca <= TempoMinimoLeitura)
            ItimeOutBalanca = TempoLeituraPadrao;
        const plat::Decimal peso = VOZaBAL1->LePeso(ItimeOutBalanca);
        VOZaBAL1->Desativar();
        sttPeso->setText(PesoTesteBalanca(peso));
        // Latin-1 maps each byte to one character, so control bytes in the reply survive the
        // conversion and can then be translated into something readable.
        sttResposta->setText(TraduzirNaoImprimiveis(QString::fromLatin1(VOZaBAL1->UltimaResposta())));
        Memo1->setPlainText(MensagemTesteBalanca(peso, VOZaBAL1->UltimoPesoLido(), QStringLiteral("\n")));
    } catch (const plat::EAbort&) {
        // Rethrowing skips the last line of the method, so the button has to be enabled here as
        // well.
        btBalancaLerPeso->setEnabled(true);
        throw;
    } catch (const std::exception& e) {
        // If the reading itself failed, the labels still show the previous test's results.
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n")
                                  + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
    btBalancaLerPeso->setEnabled(true);
}
