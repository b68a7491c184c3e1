#pragma once
// The schema of db/schema as the program carries it: its tables with their columns and keys, the named
// constraints, indexes, extended statistics, functions and sequences, each with the text that creates
// it, and the extensions of the server it uses. The schema updater compares a shop's database with it; the tests check a fresh database against it.
#include <QList>
#include <QString>
#include <QStringList>

struct TColunaEsquema {
    QString nome;
    QString definicao;  // type, default and not null as the schema writes them
    bool obrigatoria = false;
    int tamanhoTexto = 0;  // the n of a varchar(n); 0 for any other type
};

struct TRestricaoEsquema {
    QString tabela;
    QString nome;
    QString definicao;  // what follows the name: "foreign key (…) references …"
    QStringList colunas;  // the table's own columns it is made of
};

struct TTabelaEsquema {
    QString nome;
    QString criacao;  // the table's create statement
    QList<TColunaEsquema> colunas;  // those of the create statement, then those added later
    QStringList chave;  // primary key columns in order

    const TColunaEsquema* coluna(const QString& nome) const;
};

// An index, extended statistics, a function, a sequence or an extension: its name and the statement
// that creates it.
struct TObjetoEsquema {
    QString nome;
    QString sql;
    // The extensions it cannot be made without: those created earlier in its own file (a file that
    // creates an extension holds what needs it).
    QStringList extensoes = {};
};

struct TEsquemaBanco {
    QList<TTabelaEsquema> tabelas;  // in the order they are created
    QList<TRestricaoEsquema> restricoes;  // the named ones, in order
    QList<TObjetoEsquema> indices, estatisticas, funcoes, sequencias;
    // "create extension [if not exists] name" with a plain name, nothing else of that statement.
    QList<TObjetoEsquema> extensoes;

    const TTabelaEsquema* tabela(const QString& nome) const;
};

// Reads the schema files in the order given; a file that cannot be read or a statement of a kind the
// reader does not know throws plat::Erro naming it.
TEsquemaBanco LerEsquemaBanco(const QStringList& arquivos);

// The program's own copy of db/schema, in file-name order.
QStringList ArquivosEsquemaBanco();

// The statements of an SQL text, without their comments (the bodies of quoted texts kept whole).
QStringList ComandosSQL(const QString& texto);
