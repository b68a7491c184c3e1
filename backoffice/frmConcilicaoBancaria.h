#pragma once
// Bank reconciliation ("Conciliação Bancária"): the transactions of OFX and OFC statements in one
// list (each import adds its file's rows); a double click on a row with a document number opens the
// payables or receivables that may correspond to it. Nothing is written to the database.
#include <frmModelo.h>

#include <QDate>
#include <QList>
#include <QString>

class QPushButton;
class QTableWidget;

struct TLinhaExtrato {
    QString DOCUMENTO;   // 12 characters
    QDate DATA_DO_MOVIMENTO;
    QString TIPO;        // 20
    QString VALOR;       // 30, as the statement writes it
    QString DESCRICAO;   // 78
};

class TfrmConcilicaoBancaria : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmConcilicaoBancaria(QWidget* owner = nullptr);

    QList<TLinhaExtrato> extrato;
    QPushButton* btImportar;
    QPushButton* btSair;
    QTableWidget* DBGrid1;

    void FormCreate();
    void btImportarClick();
    // Reads one statement file into the list; its errors are told and the rows read before stay.
    void ImportarArquivo(const QString& caminho);
    // Opens the detail screen for a row; false when the row does not open (no document, bad value).
    bool DBGrid1DblClick(int linha);

private:
    void preencher();
};

// The ribbon's "CONCILIAÇÃO BANCÁRIA".
void ExecutarConciliacaoBancaria(QWidget* owner);
