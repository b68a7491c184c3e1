#pragma once
// A closed budget made an outgoing note being typed: the header, one line per budget line with the
// product's fiscal presets, the taxes of each line and the note's totals computed by the item and
// header editors run hidden, and the note's total brought to the budget's by a discount or expenses
// apportioned over the lines. All of it in one transaction, with the budget locked first: two
// terminals never make two notes of one budget, and a refusal of an editor leaves nothing.
#include <QString>
#include <QList>
#include <QStringList>

class QWidget;

struct TResultadoImportacao {
    // The new note's id; 0 when nothing was made.
    int id_nota = 0;
    // What the import or its editors had to say, shown after the transaction ended.
    struct TAviso {
        QString texto;
        int icone = 0;
    };
    QList<TAviso> avisos;
    void Mostrar() const;
};

// id_usuario: the user of the new note.
TResultadoImportacao ImportarOrcamentoNotaSaida(QWidget* dono, int id_orcamento, int id_usuario);
