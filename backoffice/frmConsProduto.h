#pragma once
// The product list ("Consulta de produtos"): the company's products searched by description or code,
// with the register ("Novo", "Abrir"), the duplication, the label printing and the export of the grid.
// Inactive products are drawn in red.
#include <ApoioFormularios.h>
#include <frmModeloConsulta.h>

#include <QBrush>
#include <QStringList>
#include <QVariantMap>

class QCheckBox;
class QPushButton;

class TfrmConsProduto : public TfrmModeloConsulta {
    Q_OBJECT
public:
    explicit TfrmConsProduto(QWidget* sender);

    QCheckBox* ckTermoParcial = nullptr;  // "Busca por termo parcial"
    QPushButton* btDuplicar = nullptr;
    QPushButton* btEtiqueta = nullptr;
    QPushButton* btExcel = nullptr;
    // The line of the query where the search filter goes.
    int i_where = 0;

    // Pattern (with "%" in front for a partial search) + the trimmed text + "%", matched against the
    // description and the code without regard to case; an empty text lists every product.
    void btPesquisarClick() override;
    void btNovoClick() override;
    void btAbrirRegistroClick() override;
    void btDuplicarClick();
    void btEtiquetaClick();
    // Asks for the file ("Exportar Produtos") and exports the grid by its extension.
    void btExcelClick();
    // Writes the grid to the file by its extension and opens it with the desktop's opener; another
    // extension writes nothing and says "Formato de arquivo não suportado!".
    void Exportar(const QString& caminho);

    // The row stands for an inactive product (status 3).
    bool Inativo(int linha) const;
    // The background the grid draws the row with: the red style for an inactive product.
    QBrush FundoLinha(int linha) const;

    const QStringList& linhasSQL() const { return m_linhas; }
    const QVariantMap& parametrosBusca() const { return m_parametros; }

    void FormShow() override;

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e) override;

private:
    void Abrir();
    void Atualizar();

    QStringList m_linhas;
    QVariantMap m_parametros;
    QList<apoio::TipoCampo> m_tipos;
};
