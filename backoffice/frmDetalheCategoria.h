#pragma once
// The category register ("Cadastro de Categoria"): its name, the scale department, and the icon the
// touch screens show, chosen from the PNG files of Imagens/categoria under the program folder.
#include <frmModeloCadastroSimples.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TfrmDetalheCategoria : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheCategoria(QWidget* sender, int id_tabela);

    QLineEdit* edDescricao = nullptr;
    QLineEdit* edDepartamento = nullptr;
    QCheckBox* ckExibirIcone = nullptr;
    QListWidget* grIcones = nullptr;
    QLabel* imgIcone = nullptr;
    QLabel* lbPastaImagens = nullptr;
    QPushButton* btAbrirPasta = nullptr;
    QString pasta_imagens;

    // The icon folder with its trailing separator.
    static QString PastaIcones();
    // Chooses the icon of that row of the grid (only while editing or inserting).
    void EscolherIcone(int linha);
    void btAbrirPastaClick();

protected:
    void NovoRegistro() override;
    void EstadoMudou() override;

private:
    void MostrarIcone(const QString& arquivo);
};
