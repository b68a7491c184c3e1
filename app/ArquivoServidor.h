#pragma once
// CONF/SERVER.XML: where the shop's database is. One row: server, database name and the password,
// which is kept protected (bound to this machine); user name and port are optional fields with the
// defaults "postgres" and 5432, so older files without them still read.
#include <DataSetXML.h>

#include <QString>

struct TArquivoServidor {
    QString servidor;
    QString banco;
    QString senha;  // in clear, in memory only
    QString usuario = usuarioPadrao();
    int porta = portaPadrao();
    static QString usuarioPadrao();
    static int portaPadrao();
    bool senhaEmClaro = false;  // the file held the password unprotected (an older file)

    static QList<plat::TDataSetXML::TCampo> Campos();
    // The user name and port a file without those fields means (the connection's fixed settings);
    // replaceable for tests whose server runs elsewhere.
    static void DefinirPadroes(const QString& usuario, int porta);
    static QString Caminho();  // CONF/SERVER.XML under the program folder

    // Reads the first row into the fields; false when the file is missing, unreadable or has no row
    // (the fields are then empty).
    bool ler(plat::TDataSetXML& dados, const QString& caminho);
    // Puts the fields into the first row (added when there is none) with the password protected and
    // saves the file atomically.
    void gravar(plat::TDataSetXML& dados, const QString& caminho) const;
};
