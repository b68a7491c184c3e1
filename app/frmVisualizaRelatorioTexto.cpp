/*
 * Shows a receipt as plain text and prints it on request. The constructor reads the printer's
 * column count first, because both the ruled lines of the preview and the window's width come from
 * it. Two forms of the text are kept apart: the editor holds the stripped copy, while m_texto
 * keeps the tags and is what the printer receives. Printing ends the dialog whatever its result,
 * and the dialog's outcome tells whether the text was printed.
 */
#include "frmVisualizaRelatorioTexto.h"

#include "ConfigArquivo.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <VOZaPosPrinter.h>

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVisualizaRelatorioTexto::TfrmVisualizaRelatorioTexto(QWidget* sender, const QString& impressora,
                                                         const QString& str_impressao)
    : plat::TDialogo(sender), m_impressora(impressora.toUpper()), m_texto(str_impressao)
{
    setObjectName(QStringLiteral("frmVisualizaRelatorioTexto"));
    setWindowTitle(QStringLiteral("Visualização do relatório"));
    setSizeGripEnabled(true);

    const QString arquivo = TfrmMenu::ArquivoImpressora(m_impressora);
    if (QFileInfo::exists(arquivo)) {
        try {
            m_colunas = LerConfigInteiro(QStringLiteral("COLUNAS"), arquivo, 0);
        } catch (const plat::Erro&) {
            // With 0 the preview still opens: the line tags become empty text and the window takes
            // its minimum width.
            m_colunas = 0;  // an unreadable file is reported when printing
        }
    }

    mmRelatorio = new QPlainTextEdit(this);
    mmRelatorio->setObjectName(QStringLiteral("mmRelatorio"));
    mmRelatorio->setReadOnly(true);
    mmRelatorio->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmRelatorio->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixa(QStringLiteral("DejaVu Sans Mono"));
    fixa.setStyleHint(QFont::Monospace);
    fixa.setPixelSize(13);
    mmRelatorio->setFont(fixa);
    QString visivel = removeTagsVOZA(str_impressao);
    // The pair goes first: replacing the lone carriage returns before it would turn "a\r\nb" into
    // "a\n\nb", a blank line too many.
    visivel.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    visivel.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mmRelatorio->setPlainText(visivel);

    btImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btFechar = new QPushButton(QStringLiteral("Sair"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmRelatorio);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btFechar);
    layout->addLayout(botoes);

    const QFontMetrics fm(fixa);
    // 48 columns give a width of 54 "M"s; anything below 40, 0 included, gives 46.
    resize(fm.horizontalAdvance(QString(qMax(m_colunas, 40) + 6, QLatin1Char('M'))), 600);

    connect(btImprimir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btImprimirClick(); }); });
    connect(btFechar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

void TfrmVisualizaRelatorioTexto::FormShow()
{
    btImprimir->setFocus();
}

QString TfrmVisualizaRelatorioTexto::removeTagsVOZA(const QString& str_imp) const
{
    QString t = str_imp;
    // The two line tags must be expanded before the loop below, which would drop them like any
    // other tag. The qMax keeps a negative COLUNAS from being used as a length.
    t.replace(QStringLiteral("</linha_simples>"), QString(qMax(0, m_colunas), QLatin1Char('-')), Qt::CaseInsensitive);
    t.replace(QStringLiteral("</linha_dupla>"), QString(qMax(0, m_colunas), QLatin1Char('=')), Qt::CaseInsensitive);
    QString r;
    r.reserve(t.size());
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype abre = t.indexOf(QLatin1Char('<'), i);
        // No "<" left and a "<" without a later ">" both give -1, so one branch copies the rest
        // and ends. For "a<b>c" the first pass copies "a" and moves i to 4; the second finds no
        // "<" and copies "c", giving "ac".
        const qsizetype fecha = abre < 0 ? -1 : t.indexOf(QLatin1Char('>'), abre + 1);
        if (fecha < 0) {
            r += t.mid(i);
            break;
        }
        r += t.mid(i, abre - i);
        i = fecha + 1;
    }
    return r;
}

void TfrmVisualizaRelatorioTexto::btImprimirClick()
{
    // Printed or not, the preview closes: accepted only when the text went to the printer.
    struct Fechar {
        TfrmVisualizaRelatorioTexto* f;
        bool impresso = false;
        // Runs on every way out of the method, the early return and the throw included, so no path
        // has to close the window itself.
        ~Fechar() { impresso ? f->Confirmar() : f->Cancelar(); }
    } fechar{this};
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Janela principal não encontrada."));
    if (!frmMenu->ConfiguraImpressoraPOS(m_impressora))
        return;
    try {
        frmMenu->VOZaPosPrinter1->Imprimir(m_texto, false, true, true, 1);
        // Reached only if Imprimir did not throw. On an error the flag stays false, the message is
        // shown while the preview is still open, and then the form is cancelled.
        fechar.impresso = true;
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
}
