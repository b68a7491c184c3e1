/*
 * Shows a report as page images in a scrolling window, from which it can be printed or saved as
 * PDF. The constructor renders the pages once, and the buttons work on the form's own copy of the
 * report. VisualizarRelatorio sets where printing goes, runs the form through ExecModal and reads
 * Tag: only a print that succeeded sets it to 1, while saving a PDF leaves the form open.
 */
#include "RelatorioPreview.h"

#include "DialogoArquivo.h"
#include "RelatorioImpressora.h"

#include <RelatorioPdf.h>

#include <Abortar.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using plat::TRelatorio;

TfrmPreviewRelatorio::TfrmPreviewRelatorio(const TRelatorio& relatorio, QWidget* parent)
    : TDialogo(parent), m_relatorio(relatorio)
{
    setObjectName(QStringLiteral("frmPreviewRelatorio"));
    setWindowTitle(relatorio.nome.isEmpty() ? QStringLiteral("Visualização do relatório") : relatorio.nome);
    // Rendered at 96 dpi, for the screen only; printing and the PDF start again from m_relatorio,
    // not from these images.
    m_imagens = RenderizarPaginas(m_relatorio, 96);

    auto* paginasWidget = new QWidget;
    paginasWidget->setObjectName(QStringLiteral("pnlPaginas"));
    auto* coluna = new QVBoxLayout(paginasWidget);
    coluna->setSpacing(12);
    for (int i = 0; i < m_imagens.size(); ++i) {
        auto* lbl = new QLabel;
        lbl->setObjectName(QStringLiteral("lblPagina%1").arg(i + 1));
        lbl->setPixmap(QPixmap::fromImage(m_imagens.at(i)));
        lbl->setFrameShape(QFrame::Box);
        coluna->addWidget(lbl, 0, Qt::AlignHCenter);
    }
    m_rolagem = new QScrollArea;
    // The column is filled before this call, so the scroll area takes over a widget whose size
    // already fits all the pages. It also becomes the widget's owner.
    m_rolagem->setWidget(paginasWidget);
    m_rolagem->setAlignment(Qt::AlignHCenter);
    m_rolagem->setBackgroundRole(QPalette::Dark);

    m_lblPaginas = new QLabel(m_imagens.size() == 1 ? QStringLiteral("1 página")
                                                    : QStringLiteral("%1 páginas").arg(m_imagens.size()));
    m_lblPaginas->setObjectName(QStringLiteral("lblPaginas"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnPdf = new QPushButton(QStringLiteral("Salvar PDF"));
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { btnPdfClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_lblPaginas);
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnPdf);
    botoes->addWidget(btnFechar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(m_rolagem, 1);
    principal->addLayout(botoes);

    // Wide enough for the widest page plus 60 pixels, but at least 400, and within 90% of the
    // primary screen. A page 794 pixels wide asks for 854 x 700; with 1366 x 768 available the
    // limit is 1229 x 691, which gives 854 x 691.
    int largura = 400;
    for (const QImage& img : m_imagens)
        largura = qMax(largura, img.width() + 60);
    QSize tamanho(largura, 700);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        tamanho = tamanho.boundedTo(tela->availableSize() * 0.9);
    resize(tamanho);
}

void TfrmPreviewRelatorio::btnImprimirClick()
{
    const bool ok = plat::ExecutarComando([this] {
        if (aoImprimir) {
            aoImprimir(m_relatorio);
            // Leaves only the lambda, so a caller's routine that ends normally still counts as
            // printed and closes the form below.
            return;
        }
        QString fila = impressora;
        if (fila.isEmpty())
            fila = plat::ImpressoraPadrao();
        if (fila.isEmpty())
            throw plat::Erro(QStringLiteral("Nenhuma impressora está instalada."));
        plat::ImprimirRelatorio(m_relatorio, fila, copias);
    });
    if (ok)
        Confirmar();
}

void TfrmPreviewRelatorio::btnPdfClick()
{
    const QString proposto = (m_relatorio.nome.isEmpty() ? QStringLiteral("relatorio") : m_relatorio.nome) + QStringLiteral(".pdf");
    // The chooser asks about overwriting itself, so a path that comes back may be replaced without
    // a further question.
    const QString arquivo = plat::EscolherArquivoSalvar(QStringLiteral("Salvar relatório em PDF"),
                                                        QStringLiteral("Arquivo PDF|*.pdf"), QStringLiteral("pdf"), true, proposto);
    if (arquivo.isEmpty())
        return;
    plat::ExecutarComando([&] { plat::SalvarRelatorioPdf(m_relatorio, arquivo); });
}

void TfrmPreviewRelatorio::btnFecharClick()
{
    Cancelar();
}

namespace plat {

bool VisualizarRelatorio(const TRelatorio& r, const QString& impressora, int copias, QWidget* parent)
{
    TfrmPreviewRelatorio f(r, parent);
    f.impressora = impressora;
    f.copias = copias;
    ExecModal(&f);
    return f.Tag == 1;
}

// Here the queue and the copies keep their defaults and are not used, as long as imprimir holds a
// function; an empty one falls back to the default queue.
bool VisualizarRelatorio(const TRelatorio& r, const std::function<void(const TRelatorio&)>& imprimir,
                         QWidget* parent)
{
    TfrmPreviewRelatorio f(r, parent);
    f.aoImprimir = imprimir;
    ExecModal(&f);
    return f.Tag == 1;
}

}  // namespace plat
