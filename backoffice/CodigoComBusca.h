#pragma once
// The code edit with a lookup of the payables screens (supplier, account, bank account): leaving it
// looks the name up, the "..." button and F2 open the record picker; a code that is not found is
// told ("<what> não encontrada(o)!"), and the edit emptied.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

class TCodigoComBusca : public QObject {
    Q_OBJECT
public:
    // sql_nome: one text column for the bound :id and :emp. sql_busca, colunas, legendas, filtro: the
    // picker's query (its first column is the code, the second the preselected search column).
    TCodigoComBusca(QLineEdit* edit, QLabel* rotulo, QPushButton* botao, const QString& oque, const QString& sql_nome,
                    const QString& sql_busca, const QStringList& legendas, const QString& filtro, int largura = 800,
                    int altura = 500);

    QLineEdit* edit;
    QLabel* rotulo;
    int codigo = 0;  // the code found; 0 for none

    // The leave-edit rule; true when a code is remembered afterwards.
    bool Sair();
    // Puts a code into the edit and runs the leave-edit rule.
    bool Definir(int id);
    void Buscar();
    // Empties the edit, the name and the code.
    void Limpar();

signals:
    void mudou();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_oque;
    QString m_sqlNome;
    QString m_sqlBusca;
    QStringList m_legendas;
    QString m_filtro;
    int m_largura;
    int m_altura;
};

// The three lookups of the payables: suppliers (every status with `todos`, else active ones), active
// payable accounts, active bank accounts; each owned by its edit.
TCodigoComBusca* BuscaFornecedor(QLineEdit* edit, QLabel* rotulo, QPushButton* botao, bool todos);
TCodigoComBusca* BuscaConta(QLineEdit* edit, QLabel* rotulo, QPushButton* botao);
TCodigoComBusca* BuscaContaCorrente(QLineEdit* edit, QLabel* rotulo, QPushButton* botao);
