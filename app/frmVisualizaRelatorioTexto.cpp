#include "frmVisualizaRelatorioTexto.h"

#include "ConfigArquivo.h"
#include "CupomNaoFiscal.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <VOZaPosPrinter.h>

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVisualizaRelatorioTexto::TfrmVisualizaRelatorioTexto(QWidget* sender, const QString& impressora,
                                                         const QString& str_impressao)
    : plat::TDialogo(sender), m_impressora(impressora), m_texto(str_impressao)
{
    setObjectName(QStringLiteral("frmVisualizaRelatorioTexto"));
    setWindowTitle(QStringLiteral("Visualizar Impressão"));

    const QString arquivo = TfrmMenu::ArquivoImpressora(impressora);
    if (QFileInfo::exists(arquivo)) {
        try {
            m_colunas = LerConfigInteiro(QStringLiteral("COLUNAS"), arquivo, 48);
        } catch (const plat::Erro&) {
            m_colunas = 48;  // an unreadable file is reported when printing
        }
    }

    QStringList tags;
    if (frmMenu && frmMenu->VOZaPosPrinter1)
        frmMenu->VOZaPosPrinter1->RetornarTags(tags, false);
    else
        TVOZaPosPrinter().RetornarTags(tags, false);

    mmRelatorio = new QPlainTextEdit(this);
    mmRelatorio->setObjectName(QStringLiteral("mmRelatorio"));
    mmRelatorio->setReadOnly(true);
    mmRelatorio->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mmRelatorio->setFont(fixa);
    QString visivel = TextoVisualizacaoCupom(str_impressao, m_colunas, tags);
    visivel.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    visivel.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mmRelatorio->setPlainText(visivel);

    btImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmRelatorio);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btFechar);
    layout->addLayout(botoes);

    const QFontMetrics fm(fixa);
    resize(fm.horizontalAdvance(QString(m_colunas + 6, QLatin1Char('M'))), 600);

    connect(btImprimir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btImprimirClick(); }); });
    connect(btFechar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

void TfrmVisualizaRelatorioTexto::btImprimirClick()
{
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Janela principal não encontrada."));
    if (!frmMenu->ConfiguraImpressoraPOS(m_impressora))
        return;
    try {
        frmMenu->VOZaPosPrinter1->Imprimir(m_texto, false, true, true, 1);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
        return;
    }
    Confirmar();
}
