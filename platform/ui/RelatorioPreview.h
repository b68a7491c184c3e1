#pragma once
// The report preview: the pages as images, with "Imprimir", "Salvar PDF" and "Fechar".
#include "Modal.h"
#include "Relatorio.h"

#include <QImage>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

// A form of the program like the others, so tests answer it by its bare class name.
class TfrmPreviewRelatorio : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmPreviewRelatorio(const plat::TRelatorio& relatorio, QWidget* parent = nullptr);

    // Where "Imprimir" prints: the caller's own routine when given, else the queue `impressora`
    // (the default queue when empty), `copias` copies.
    std::function<void(const plat::TRelatorio&)> aoImprimir;
    QString impressora;
    int copias = 1;

    const plat::TRelatorio& relatorio() const { return m_relatorio; }
    int paginas() const { return int(m_imagens.size()); }
    const QImage& imagemPagina(int i) const { return m_imagens.at(i); }

    QPushButton* btnImprimir = nullptr;
    QPushButton* btnPdf = nullptr;
    QPushButton* btnFechar = nullptr;

    // "Imprimir": prints and closes confirmed (Tag 1); an error is reported and the preview stays.
    void btnImprimirClick();
    // "Salvar PDF": asks for a file (through the file seam) and writes the report there; the preview
    // stays open, an error is reported.
    void btnPdfClick();
    void btnFecharClick();

private:
    plat::TRelatorio m_relatorio;
    QList<QImage> m_imagens;
    QScrollArea* m_rolagem = nullptr;
    QLabel* m_lblPaginas = nullptr;
};

namespace plat {

// Shows the preview modally; true when it was printed from there.
bool VisualizarRelatorio(const TRelatorio& r, const QString& impressora = QString(), int copias = 1,
                         QWidget* parent = nullptr);
// The same, where "Imprimir" runs the caller's routine.
bool VisualizarRelatorio(const TRelatorio& r, const std::function<void(const TRelatorio&)>& imprimir,
                         QWidget* parent = nullptr);

}  // namespace plat
